/*
 * Finds the language files in a folder, picks the one that best matches a wanted code, loads its
 * strings and answers look-ups for texts, language names and country names. SelectLanguage has
 * FindFile choose a file and LoadLanguageData unpack it; RefreshAvailableLanguages uses the same
 * scan to rebuild the sorted list of installed languages. The open file is handed along with its
 * read position: fixed header, then codes and name, then counts and packed table, so these reads
 * must keep their order. Several getters return references to member strings, which a later call
 * overwrites.
 */
#include "Engine/StringRes/StringResourceManager.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Platform/Files/BuffBinFile.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Engine/ApiImpl/Values/ISOCode.h"

namespace {

// The entry is a raw index into the loaded string table, used with GetString and not with
// GetLocalizedString. The entries below all lie under 1208, inside the engine's own string set.
struct TCodeEntry {
  const char* code;
  uint16 entry;
};

// Language names, by ISO 639-2 letters.
const TCodeEntry kLanguageNames[] = {
    {"afr", 883}, {"ara", 884}, {"bul", 885}, {"cat", 887}, {"ces", 889}, {"cmn", 913}, {"dan", 890},
    {"deu", 899}, {"ell", 900}, {"eng", 892}, {"est", 893}, {"fas", 894}, {"fin", 896}, {"nor", 914},
    {"zsm", 912}, {"fra", 898}, {"heb", 902}, {"hin", 903}, {"hrv", 888}, {"hun", 904}, {"ind", 906},
    {"isl", 905}, {"ita", 907}, {"jpn", 908}, {"kor", 909}, {"lav", 910}, {"lit", 911}, {"nld", 891},
    {"vie", 929}, {"pol", 915}, {"por", 916}, {"ron", 917}, {"rus", 918}, {"slk", 920}, {"slv", 921},
    {"spa", 922}, {"srp", 919}, {"swe", 923}, {"tha", 925}, {"tur", 926}, {"ukr", 927}, {"urd", 928},
    {"yue", 886},
};

// Country names, by ISO 3166 alpha-3 letters (the entries run in the order
// of the English names).
const TCodeEntry kCountryNames[] = {
    {"ABW", 319}, {"AFG", 308}, {"AGO", 313}, {"AIA", 314}, {"ALB", 309}, {"AND", 312}, {"ANT", 461},
    {"ARE", 544}, {"ARG", 317}, {"ARM", 318}, {"ASM", 311}, {"ATA", 315}, {"ATF", 385}, {"ATG", 316},
    {"AUS", 320}, {"AUT", 321}, {"AZE", 322}, {"BDI", 342}, {"BEL", 328}, {"BEN", 330}, {"BFA", 341},
    {"BGD", 325}, {"BGR", 340}, {"BHR", 324}, {"BHS", 323}, {"BIH", 334}, {"BLM", 492}, {"BLR", 327},
    {"BLZ", 329}, {"BMU", 331}, {"BOL", 333}, {"BRA", 337}, {"BRB", 326}, {"BRN", 339}, {"BTN", 332},
    {"BVT", 336}, {"BWA", 335}, {"CAF", 348}, {"CAN", 345}, {"CCK", 353}, {"CHE", 527}, {"CHL", 350},
    {"CHN", 351}, {"CIV", 359}, {"CMR", 344}, {"COD", 364}, {"COG", 356}, {"COK", 357}, {"COL", 354},
    {"COM", 355}, {"CPV", 346}, {"CRI", 358}, {"CUB", 361}, {"CXR", 352}, {"CYM", 347}, {"CYP", 362},
    {"CZE", 363}, {"DEU", 390}, {"DJI", 366}, {"DMA", 367}, {"DNK", 365}, {"DOM", 368}, {"DZA", 310},
    {"ECU", 370}, {"EGY", 371}, {"ERI", 374}, {"ESH", 558}, {"ESP", 520}, {"EST", 375}, {"ETH", 376},
    {"FIN", 380}, {"FJI", 379}, {"FLK", 377}, {"FRA", 381}, {"FRO", 378}, {"FSM", 448}, {"FXX", 382},
    {"GAB", 386}, {"GBR", 545}, {"GEO", 389}, {"GHA", 391}, {"GIB", 392}, {"GIN", 399}, {"GLP", 396},
    {"GMB", 387}, {"GNB", 400}, {"GNQ", 373}, {"GRC", 393}, {"GRD", 395}, {"GRL", 394}, {"GTM", 398},
    {"GUF", 383}, {"GUM", 397}, {"GUY", 401}, {"HKG", 405}, {"HMD", 403}, {"HND", 404}, {"HRV", 360},
    {"HTI", 402}, {"HUN", 406}, {"IDN", 409}, {"IND", 408}, {"IOT", 338}, {"IRL", 412}, {"IRN", 410},
    {"IRQ", 411}, {"ISL", 407}, {"ISR", 413}, {"ITA", 414}, {"JAM", 415}, {"JOR", 417}, {"JPN", 416},
    {"KAZ", 418}, {"KEN", 419}, {"KGZ", 424}, {"KHM", 343}, {"KIR", 420}, {"KNA", 489}, {"KOR", 518},
    {"KOS", 422}, {"KWT", 423}, {"LAO", 425}, {"LBN", 427}, {"LBR", 429}, {"LBY", 430}, {"LCA", 490},
    {"LIE", 431}, {"LKA", 521}, {"LSO", 428}, {"LTU", 432}, {"LUX", 433}, {"LVA", 426}, {"MAC", 434},
    {"MAF", 491}, {"MAR", 454}, {"MCO", 450}, {"MDA", 449}, {"MDG", 436}, {"MDV", 439}, {"MEX", 447},
    {"MHL", 442}, {"MKD", 435}, {"MLI", 440}, {"MLT", 441}, {"MMR", 456}, {"MNE", 452}, {"MNG", 451},
    {"MNP", 469}, {"MOZ", 455}, {"MRT", 444}, {"MSR", 453}, {"MTQ", 443}, {"MUS", 445}, {"MWI", 437},
    {"MYS", 438}, {"MYT", 446}, {"NAM", 457}, {"NCL", 462}, {"NER", 465}, {"NFK", 468}, {"NGA", 466},
    {"NIC", 464}, {"NIU", 467}, {"NLD", 460}, {"NOR", 470}, {"NPL", 459}, {"NRU", 458}, {"NZL", 463},
    {"OMN", 471}, {"PAK", 472}, {"PAN", 474}, {"PCN", 479}, {"PER", 477}, {"PHL", 478}, {"PLW", 473},
    {"PNG", 475}, {"POL", 480}, {"PRI", 482}, {"PRK", 421}, {"PRT", 481}, {"PRY", 476}, {"PSE", 511},
    {"PYF", 384}, {"QAT", 483}, {"REU", 484}, {"ROU", 485}, {"RUS", 486}, {"RWA", 487}, {"SAU", 498},
    {"SDN", 522}, {"SEN", 499}, {"SGP", 503}, {"SGS", 517}, {"SHN", 488}, {"SJM", 524}, {"SLB", 514},
    {"SLE", 502}, {"SLV", 372}, {"SMR", 496}, {"SOM", 515}, {"SPM", 493}, {"SRB", 500}, {"SSD", 519},
    {"STP", 497}, {"SUR", 523}, {"SVK", 512}, {"SVN", 513}, {"SWE", 526}, {"SWZ", 525}, {"SXM", 504},
    {"SYC", 501}, {"SYR", 528}, {"TCA", 540}, {"TCD", 349}, {"TGO", 533}, {"THA", 532}, {"TJK", 530},
    {"TKL", 534}, {"TKM", 539}, {"TLS", 369}, {"TON", 535}, {"TTO", 536}, {"TUN", 537}, {"TUR", 538},
    {"TUV", 541}, {"TWN", 529}, {"TZA", 531}, {"UGA", 542}, {"UKR", 543}, {"UMI", 547}, {"URY", 548},
    {"USA", 546}, {"UZB", 549}, {"VAT", 551}, {"VCT", 494}, {"VEN", 552}, {"VGB", 554}, {"VIR", 555},
    {"VNM", 553}, {"VUT", 550}, {"WLF", 556}, {"WSM", 495}, {"YEM", 559}, {"ZAF", 516}, {"ZMB", 560},
    {"ZWE", 561},
};

// Compares packed letters exactly, so case matters: the language table is in lower case and the
// country table in upper case. Gives -1 for a code without a row.
template <size_t N>
int32 FindEntry(const TCodeEntry (&table)[N], uint32 packed) {
  for (const TCodeEntry& e : table)
    if (TLanguageCode::Letters(e.code) == packed) return e.entry;
  return -1;
}

constexpr size_t kFixedHeaderBytes = 8 + 2 + 4 * 4;
constexpr int16 kMaxNameUnits = 255;
constexpr uint32 kReadBuffer = 1024;

// Code-unit order of two texts.
int32 CompareUnits(const wchar* a, const wchar* b) {
  // Stops at the end of a or at the first difference, which includes the end of a shorter b. The
  // order is by raw value and not by alphabet: a name starting with U+00C9 sorts after one
  // starting with "Z" (0x5A).
  for (; *a && *a == *b; ++a, ++b) {
  }
  return int32(*a) - int32(*b);
}

uint32 LoadU32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }

// FindFile matches excluded files by comparing whole paths as text, so both sides are first
// brought to the same slashes.
void SlashPath(tq7PWString& path) { path.ReplaceChars(u"\\", u'/'); }

std::unique_ptr<tq7PBuffBinFile> OpenForReading(const wchar* path) {
  std::unique_ptr<tq7PBuffBinFile> file(new tq7PBuffBinFile());
  if (!file->Open(path, 2, kReadBuffer, 0)) return nullptr;
  return file;
}

// The language of an interface value, normalised twice.
TLanguageCode CodeOf(const tq7Api::ILanguage& language) {
  TLanguageCode code;
  code.language = language.GetLanguageCode().GetCode();
  code.region = language.GetRegionCode().GetCode();
  code.script = language.GetScriptCode().GetCode();
  code.variant = language.GetVariant();
  code.Normalize(TLanguageCode::enDefaults);
  code.Normalize(TLanguageCode::enDefaults);
  return code;
}

}  // namespace

// ---------------------------------------------------------------------------
// Installed-language code texts

int32 CStringResourceManager::IsoLangStringList::GetCount() const { return m_owner.GetAvailableCount(); }

// The result is one shared string that the next call overwrites. An invalid index gives an empty
// text.
const tq7Api::IString& CStringResourceManager::IsoLangStringList::GetAt(int32 index) {
  m_result.Assign(u"");
  if (!m_owner.IndexValid(index)) return m_result;
  // Language, then "-" and region, then "-" and script when present.
  const TLanguageCode& code = m_owner.m_available[size_t(index)].code;
  std::string text;
  // Parts that are 0 are left out together with their "-". The letters sit lowest byte first:
  // 0x676E65 gives "eng", and with region 0x524247 the text becomes "eng-GBR".
  for (uint32 part : {code.language, code.region, code.script}) {
    if (!part) continue;
    if (!text.empty()) text.push_back('-');
    for (; part; part >>= 8) text.push_back(char(part & 0xFF));
  }
  m_result.Assign(text.c_str());
  return m_result;
}

// ---------------------------------------------------------------------------
// Life

CStringResourceManager::CStringResourceManager(int32 filter)
    : m_filter(filter), m_isoList(*this) {}

CStringResourceManager::~CStringResourceManager() {}

// Null and repeated listeners are ignored, so a listener is told once per load. The list holds
// plain pointers: a listener has to be removed before it is destroyed.
void CStringResourceManager::AddListener(IStringResourceListener* listener) {
  if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
    m_listeners.push_back(listener);
}

void CStringResourceManager::RemoveListener(IStringResourceListener* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

// ---------------------------------------------------------------------------
// Choice of the language

bool CStringResourceManager::SetLanguageFolder(const wchar* folder) {
  const size_t n = folder ? std::char_traits<wchar>::length(folder) : 0;
  // One unit is needed for the terminator, so a length equal to the buffer size is refused too.
  // The former folder and table then stay in use. A null folder counts as empty and fails later,
  // in FindFile.
  if (n >= kFolderUnits) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid path with installed languages='%s'!", tq7PAString(folder).GetString());
    return false;
  }
  std::copy(folder, folder + n, m_folder);
  m_folder[n] = 0;
  // Without this, SelectLanguage would return early if the wanted language were still loaded from
  // the former folder.
  m_table.Clear();
  // The outcome is not used here: the return value tells whether languages are listed, not whether
  // a table was loaded.
  SelectLanguage(TLanguageCode("eng"));
  RefreshAvailableLanguages();
  return !m_available.empty();
}

bool CStringResourceManager::SelectLanguage(const TLanguageCode& code) {
  // After a load, m_language holds the code of the chosen file and not the one asked for. A
  // request that was met by a near match therefore searches and loads again when repeated.
  if (m_table.HasTable() && m_language.code == code) return true;
  // The old strings go before the search, so if no file is found, look-ups give the placeholder
  // text and listeners are not told.
  m_table.Clear();
  m_language.code = code;
  IResStreamLoader* file = FindFile(&m_language);
  if (!file) return false;
  return LoadLanguageData(file);
}

void CStringResourceManager::RefreshAvailableLanguages() { FindFile(nullptr); }

// The new values apply to files examined from now on; the loaded table stays as it is. True means
// that a table is loaded and the values found in its file already fit.
bool CStringResourceManager::SetExpectedUIStrings(uint32 count, uint32 check) {
  m_expectedUiCount = count;
  m_expectedUiCheck = check;
  return m_table.HasTable() && m_foundUiCount == count && m_foundUiCheck == check;
}

// Every early return leaves the list empty, which means that no file is excluded.
void CStringResourceManager::CollectExcluded(std::vector<tq7PWString>& out) const {
  tq7PWString base;
  if (tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootA, false) == tq7PSystem::ertNone) return;
  tq7PWString ini(base);
  tq7PFiles::AppendPath(ini, u"Languages.ini");
  if (!tq7PFiles::Exists(ini.GetString())) return;  // nothing excluded
  std::unique_ptr<tq7PBuffBinFile> file = OpenForReading(ini.GetString());
  if (!file) return;
  const uint64 size = file->GetSize();
  if (size > (1u << 20)) return;  // not an exclusion list
  std::vector<uint8> bytes(static_cast<size_t>(size));
  if (!bytes.empty() && file->Read(bytes.data(), uint32(size)) != size) return;
  for (const std::u16string& name : CLanguageFile::ReadExcludedNames(bytes.data(), bytes.size())) {
    // Each name yields two full paths, one in the current language folder and one under
    // Data/StringRes of the base path, since FindFile compares paths and not bare names.
    tq7PWString inFolder(m_folder);
    tq7PFiles::AppendPath(inFolder, name.c_str());
    tq7PWString inBase(base);
    tq7PFiles::AppendPath(inBase, u"Data\\StringRes\\");
    tq7PFiles::AppendPath(inBase, name.c_str());
    SlashPath(inFolder);
    SlashPath(inBase);
    out.push_back(inFolder);
    out.push_back(inBase);
  }
}

// Reads the first 26 bytes and leaves the file at the language codes, where ReadLanguage
// continues. A short read needs no test here: the byte count is passed on and VerifyHeader refuses
// it.
int32 CStringResourceManager::VerifyFile(IResStreamLoader& file, int32 expectedUiCount, uint32 expectedUiCheck,
                                         int32* uiCount, uint32* uiCheck) {
  uint8 header[kFixedHeaderBytes];
  const uint32 got = file.Read(header, uint32(sizeof header));
  return CLanguageFile::VerifyHeader(header, got, expectedUiCount, expectedUiCheck, uiCount, uiCheck);
}

// Must follow VerifyFile on the same file, and on success leaves it at the three table counts for
// LoadLanguageData. On failure the code may already be filled in while the name is unchanged.
bool CStringResourceManager::ReadLanguage(IResStreamLoader& file, TLanguageCode& code, tq7PWString& name) {
  uint8 fields[16 + 2];
  if (file.Read(fields, uint32(sizeof fields)) != sizeof fields) return false;
  const auto u32 = [&fields](int i) { return LoadU32(fields + 4 * i); };
  code.language = u32(0);
  code.region = u32(1);
  code.script = u32(2);
  code.variant = u32(3);
  const int16 n = int16(fields[16] | fields[17] << 8);
  // This range keeps the reads below inside their fixed buffers: 255 units are 510 bytes. Lengths
  // stored as 0x8000 or more are negative here and are refused as well.
  if (n < 1 || n > kMaxNameUnits) return false;
  uint8 units[2 * kMaxNameUnits];
  const uint32 bytes = uint32(n) * 2;
  if (file.Read(units, bytes) != bytes) return false;
  wchar text[kMaxNameUnits];
  for (int16 i = 0; i < n; ++i) text[i] = wchar(units[2 * i] | units[2 * i + 1] << 8);
  // The terminator is part of the stored length; without it, Assign would read past the units that
  // were filled in.
  if (text[n - 1] != 0) return false;
  name.Assign(text);
  return true;
}

// Works in two modes. With null it rebuilds the list of installed languages and returns null. With
// a wanted language it returns the best matching file, still open and positioned at the table
// counts; the caller then owns it, and the wanted record takes over that file's code, name and
// path. Files that are unreadable, excluded or filtered out are passed over in both modes.
IResStreamLoader* CStringResourceManager::FindFile(TLanguage* wanted) {
  std::vector<tq7PWString> excluded;
  CollectExcluded(excluded);
  tq7PWString folder(m_folder);
  if (!m_folder[0] || !tq7PFiles::IsFolder(m_folder)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid path with installed languages='%s'!", tq7PAString(folder).GetString());
    return nullptr;
  }
  // The test above has ruled out an empty folder, so reading the last character is valid.
  if (folder[folder.GetLength() - 1] != u'/' && folder[folder.GetLength() - 1] != u'\\') folder.AppendChar(u'/');
  SlashPath(folder);
  tq7PFolderData listing(folder.GetString());
  listing.ReadFolder(u"*.langz", false);
  if (!wanted) m_available.clear();

  std::unique_ptr<tq7PBuffBinFile> chosen;
  TLanguage best;
  int32 bestScore = -1;
  for (uint32 i = 0; i < listing.GetEntryCount(); ++i) {
    tq7PWString path(listing.GetName(int32(i)));
    SlashPath(path);
    bool skip = false;
    for (const tq7PWString& x : excluded) skip = skip || TQ7StrCmp(x.GetString(), path.GetString()) == 0;
    if (skip) continue;
    const tq7PAString narrowPath(path);
    std::unique_ptr<tq7PBuffBinFile> file = OpenForReading(path.GetString());
    int32 uiCount = 0;
    uint32 uiCheck = 0;
    if (!file || !VerifyFile(*file, int32(m_expectedUiCount), m_expectedUiCheck, &uiCount, &uiCheck)) {
      TQ7_LOG(TQ7_LOG_ERROR, "while reading %s", narrowPath.GetString());
      continue;
    }
    TLanguage record;
    if (!ReadLanguage(*file, record.code, record.name)) {
      TQ7_LOG(TQ7_LOG_ERROR, "while reading %s", narrowPath.GetString());
      continue;
    }
    record.code.Normalize(TLanguageCode::enAliases);
    // Filter 1 drops right-to-left languages, filter 2 drops the others, and any other value keeps
    // both. It applies to the list as well as to the choice.
    if ((m_filter == 1 && record.code.IsRightToLeft()) || (m_filter == 2 && !record.code.IsRightToLeft())) continue;
    record.path = path;
    if (!wanted) {
      // Inserting after equal names keeps the list sorted at each step and leaves files with the
      // same name in folder order.
      auto at = std::upper_bound(m_available.begin(), m_available.end(), record,
                                 [](const TLanguage& a, const TLanguage& b) {
                                   return CompareUnits(a.name.GetString(), b.name.GetString()) < 0;
                                 });
      m_available.insert(at, record);
      continue;
    }
    const int32 score = TLanguageCode::GetMatchScore(wanted->code, record.code);
    // The first usable file is taken whatever its score, so a poor match is preferred to none.
    // Ties keep the earlier file: with scores 4, 7 and 7 the second one stays.
    if (chosen && score <= bestScore) continue;
    // Moving the pointer keeps this file open and closes the previous choice; files not chosen
    // close at the end of their pass.
    chosen = std::move(file);
    best = record;
    bestScore = score;
    // Kept for SetExpectedUIStrings, which compares them with the values it is given.
    m_foundUiCount = uint32(uiCount);
    m_foundUiCheck = uiCheck;
    wanted->name = record.name;
    m_lastChosen = record.path;
    // A score of 12 ends the scan, so the remaining files are not opened.
    if (score == 12) break;
  }
  if (!wanted || !chosen) return nullptr;
  // The wanted code is replaced only after the loop, because every file in it was scored against
  // the code originally asked for.
  wanted->code = best.code;
  wanted->name = best.name;
  wanted->path = best.path;
  return chosen.release();
}

// Expects the file positioned at the three counts, just behind the name. It takes ownership: on
// every normal path the file is deleted and the caller's pointer set to null, whether or not a
// table results.
bool CStringResourceManager::LoadLanguageData(IResStreamLoader*& file) {
  m_table.Clear();
  uint8 counts[12];
  if (file->Read(counts, uint32(sizeof counts)) == sizeof counts) {
    const auto u32 = [&counts](int i) { return LoadU32(counts + 4 * i); };
    const uint64 size = file->GetStream()->GetSize();
    const uint64 position = file->GetPosition();
    // Everything after the counts is the packed stream: size 5000 at position 72 leaves 4928
    // bytes. The comparison avoids a wrapped difference when nothing is left; 0 gives no table and
    // no log line.
    const uint64 packed = size > position ? size - position : 0;
    // The limit bounds the buffer allocated below and also keeps the narrowing to 32 bits for Read
    // exact.
    if (packed > TQ7::TTS::kMaxLanguageTableBytes) {
      TQ7_LOG(TQ7_LOG_ERROR, "while uncompressing data");
    } else if (packed != 0) {
      std::vector<uint8> bytes(static_cast<size_t>(packed));
      if (file->Read(bytes.data(), uint32(packed)) == packed)
        m_table.LoadTable(u32(0), u32(1), u32(2), bytes.data(), bytes.size());
      else
        TQ7_LOG(TQ7_LOG_ERROR, "while uncompressing data");
    }
  } else {
    TQ7_LOG(TQ7_LOG_ERROR, "while uncompressing data");
  }
  delete file;
  file = nullptr;
  // Listeners are told after a failed unpacking too, so they must not assume that strings exist.
  // The loop runs over a copy, so a listener may add or remove itself during the call; one removed
  // by another listener in this round is still called.
  for (IStringResourceListener* listener : std::vector<IStringResourceListener*>(m_listeners))
    listener->OnStringsLoaded();
  return m_table.HasTable();
}

// ---------------------------------------------------------------------------
// Look-ups

const wchar* CStringResourceManager::GetLocalizedString(uint32 id) const { return m_table.GetLocalizedString(id); }

// Gives the name in the words of the loaded language. A code without a row gives "Unknown", while
// a known code without a loaded table gives the placeholder "ERROR".
const tq7Api::IString& CStringResourceManager::GetLanguageName(const tq7Api::ILanguage& language) {
  const TLanguageCode code = CodeOf(language);
  m_nameResult.Assign(u"Unknown");
  const int32 entry = FindEntry(kLanguageNames, code.language);
  if (entry >= 0) m_nameResult.Assign(m_table.GetString(uint32(entry)));
  return m_nameResult;
}

// Prefers the name an installed file gives itself in its header. A best score under 6 falls back
// to GetLanguageName, which overwrites whatever the loop left in the shared result. On equal
// scores the language listed first wins.
const tq7Api::IString& CStringResourceManager::GetLanguageDisplayName(const tq7Api::ILanguage& language) {
  const TLanguageCode code = CodeOf(language);
  int32 bestScore = 0;
  for (const TLanguage& installed : m_available) {
    const int32 score = TLanguageCode::GetMatchScore(code, installed.code);
    if (score > bestScore) {
      bestScore = score;
      m_nameResult.Assign(installed.name.GetString());
    }
  }
  if (bestScore >= 6) return m_nameResult;
  return GetLanguageName(language);
}

// Takes three capital letters packed into an integer: those of "DEU" lead to entry 390. An unknown
// code gives null, unlike the language names, so callers have to test for it. The text belongs to
// the table and is gone after the next language change.
const wchar* CStringResourceManager::GetCountryName(int32 alpha3) const {
  const int32 entry = FindEntry(kCountryNames, uint32(alpha3));
  if (entry < 0) return nullptr;
  return m_table.GetString(uint32(entry));
}

// With an empty list every index is refused. The assertion reports the wrong index, and callers
// still handle the false result.
bool CStringResourceManager::IndexValid(int32 index) const {
  const bool ok = index >= 0 && index < int32(m_available.size());
  if (!ok) TQ7_ASSERT_TEXT(false, "aIndex >= 0 && aIndex < (int32)iAvailableLanguages.size()");
  return ok;
}

// On an invalid index the caller's code is left unchanged.
bool CStringResourceManager::GetAvailableLanguage(TLanguageCode& code, int32 index) const {
  if (!IndexValid(index)) return false;
  code = m_available[size_t(index)].code;
  return true;
}

// The returned string belongs to the manager and changes with the next call, so a caller that
// needs two names has to copy the first. An invalid index gives null, where the code-text list
// gives an empty text.
tq7Api::IString* CStringResourceManager::GetAvailableLanguageName(int32 index) {
  if (!IndexValid(index)) return nullptr;
  m_indexedName.Assign(m_available[size_t(index)].name.GetString());
  return &m_indexedName;
}
