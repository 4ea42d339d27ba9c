/*
 * Decodes the multilingual, Huffman-coded strings of a map block and picks the name that best fits
 * a wanted language. The reader's constructor parses the block in storage order: limits, language
 * list, character table, dictionary; the later sections depend on the earlier ones, and Decode
 * refuses to work until the last has loaded. Decode then reads a string's header bits, scores its
 * languages and hands the text to DecodeWord. The work buffer and the language mask belong to the
 * reader and are reused, so results returned through them last until the next decode.
 */
#include "Engine/MapRes/StringReader.h"

#include <cstring>

#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {
// Assembling the value from single bytes gives little-endian reading at unaligned addresses,
// whatever the host's byte order.
uint32 LoadU32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
uint16 LoadU16(const uint8* p) { return uint16(p[0] | p[1] << 8); }
// Fixed texts of the two special entries of the language list (UI strings 1
// and 2 of the string resources).
const wchar kUIString1[] = u"Map default";
const wchar kUIString2[] = u"Unknown language";
// Orders by raw code unit, not by locale. When one text is a prefix of the other, its terminating
// 0 makes the shorter one come first.
int32 CompareWide(const wchar* a, const wchar* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}
}  // namespace

// ---- language list ----------------------------------------------------------
CMapLanguagesList::~CMapLanguagesList() {
  // Load returns on failure without freeing, so a partly loaded list is released here too. The
  // name pointers in the records point into m_pNames and have no memory of their own.
  TQ7Free(m_pRecords);
  TQ7Free(m_pSorted);
  TQ7Free(m_pNames);
  TQ7Free(m_flagged);
}

// Moves p to the end of the section on success and leaves it alone on failure. With two languages
// the names start at byte 7 + 32 = 39, so s must be at least 47, which gives an empty names area.
bool CMapLanguagesList::Load(const uint8*& p, const uint8* end) {
  if (end - p < 7) return false;
  uint32 s = LoadU32(p);
  uint32 l = p[4];
  // The section runs S - 8 bytes from its first byte; the names area is
  // S - 15 - 16 L bytes and must not be negative or leave the block.
  if (s < 15 + 16 * l || uint64(s - 8) > uint64(end - p)) return false;
  const uint8* names = p + 7 + 16 * l;
  const uint8* sectionEnd = p + (s - 8);
  m_count = l;
  m_flaggedCapacity = p[5];
  m_namesPerString = p[6];
  m_pRecords = static_cast<TRecord*>(TQ7Alloc((l ? l : 1) * sizeof(TRecord)));
  m_pSorted = static_cast<uint32*>(TQ7Alloc((l ? l : 1) * sizeof(uint32)));
  m_flagged = static_cast<uint8*>(TQ7Alloc(l ? l : 1));
  uint32 nameUnits = uint32(sectionEnd - names) / 2;
  m_pNames = static_cast<wchar*>(TQ7Alloc((nameUnits + 1) * 2));
  if (!m_pRecords || !m_pSorted || !m_flagged || !m_pNames) return false;
  for (uint32 i = 0; i < l; ++i) {
    const uint8* c = p + 7 + 16 * i;
    TRecord& r = m_pRecords[i];
    // The array is raw memory, so the record has to be constructed before its fields are set.
    new (&r) TRecord();
    r.code.language = LoadU32(c);
    r.code.region = LoadU32(c + 4);
    r.code.script = LoadU32(c + 8);
    r.code.variant = LoadU32(c + 12);
    // The three language letters fill the low 24 bits and bit 24 is a separate flag. It is moved
    // to m_flagged, as a zero-based record index, before normalizing; left in place it would break
    // comparisons of the language value.
    if (r.code.language & (1u << 24)) {
      r.code.language &= ~(1u << 24);
      if (m_flaggedCount < l) m_flagged[m_flaggedCount++] = uint8(i);
    }
    r.code.Normalize(TLanguageCode::enLegacy);
  }
  for (uint32 u = 0; u < nameUnits; ++u) m_pNames[u] = LoadU16(names + 2 * u);
  m_pNames[nameUnits] = 0;
  uint32 at = 0;
  // The names area holds the display names of the whole list first and the second names after
  // them: for two languages display 0, display 1, second 0, second 1.
  for (uint32 pass = 0; pass < 2; ++pass)
    for (uint32 i = 0; i < l; ++i) {
      if (at >= nameUnits) return false;
      (pass == 0 ? m_pRecords[i].display : m_pRecords[i].second) = m_pNames + at;
      while (at < nameUnits && m_pNames[at]) ++at;
      if (at >= nameUnits) return false;  // a name without its terminator
      ++at;
    }
  for (uint32 i = 0; i < l; ++i) m_pSorted[i] = i;
  // Insertion sort of indices by display name; equal names keep their storage order. The records
  // themselves must not move, because encoded strings refer to them by storage position.
  for (uint32 i = 1; i < l; ++i)
    for (uint32 j = i; j > 0 && CompareWide(m_pRecords[m_pSorted[j]].display, m_pRecords[m_pSorted[j - 1]].display) < 0; --j) {
      uint32 t = m_pSorted[j];
      m_pSorted[j] = m_pSorted[j - 1];
      m_pSorted[j - 1] = t;
    }
  // Continues at the stored section end, not behind the last name read, so spare bytes in the
  // names area are skipped.
  p = sectionEnd;
  return true;
}

// Entries 0 and 1 are the special ones; from 2 on they follow the sorted order, so entry 2 is the
// first name alphabetically by code unit. Past the end the result is null.
const wchar* CMapLanguagesList::GetDisplayName(uint32 entry) const {
  if (entry <= 1) {
    // The two special entries are user-interface strings 1 and 2 of the
    // engine's string resources; the English texts serve only while no
    // table is loaded.
    CStringResourceManager* strings = CStaticData::Exists() ? CStaticData::GetStringTable() : nullptr;
    const wchar* text = strings && strings->IsLoaded() ? strings->GetString(entry + 1) : nullptr;
    if (text && *text) return text;
    return entry == 0 ? kUIString1 : kUIString2;
  }
  if (entry - 2 >= m_count) return nullptr;
  return m_pRecords[m_pSorted[entry - 2]].display;
}

// Uses the same entry numbering as GetDisplayName. Entry 1 yields the language "qaa", which
// Reference treats as a request for the string's own language; an entry past the end yields a
// default code.
TLanguageCode CMapLanguagesList::GetCode(uint32 entry) const {
  TLanguageCode c;
  if (entry == 0) {
    c.Normalize(TLanguageCode::enLegacy);
  } else if (entry == 1) {
    c = TLanguageCode("qaa", TLanguageCode::enLegacy);
  } else if (entry - 2 < m_count) {
    c = m_pRecords[m_pSorted[entry - 2]].code;
  }
  return c;
}

// Takes the one-based storage number found in encoded strings, not a list entry; 0 means no
// language and gives null.
const CMapLanguagesList::TRecord* CMapLanguagesList::GetRecord(uint32 number) const {
  if (number == 0 || number > m_count) return nullptr;
  return &m_pRecords[number - 1];
}

// ---- helper ----------------------------------------------------------------------
CStringReaderHelper::~CStringReaderHelper() {
  TQ7Free(m_pStarts);
  TQ7Free(m_pText);
}

bool CStringReaderHelper::LoadHuffmann(const uint8*& p, const uint8* end) { return m_chars.Load(p, end); }

// Needs the character table first, since the words are coded with it. On success p ends at the
// first whole byte behind the words.
bool CStringReaderHelper::LoadDictionary(const uint8*& p, const uint8* end) {
  if (end - p < 10 || !m_chars.IsLoaded()) return false;
  uint32 textBytes = LoadU32(p + 4);
  int16 n = int16(LoadU16(p + 8));
  if (n < 0) return false;
  p += 10;
  m_words = uint32(n);
  // Finds the bits needed to hold the word count itself, not just the highest index: 5 words take
  // 3 bits, 8 words take 4. DecodeWord reads indices of this width, so both must agree.
  m_dictBits = 0;
  while (m_words >> m_dictBits) ++m_dictBits;
  if (m_dictBits == 0) m_dictBits = 1;
  m_textUnits = textBytes / 2;
  // The stored size is only room: the words can never fill more units than
  // the bits left can give (one bit per character at least; a table of one
  // symbol fills none), so more is not allocated.
  const uint64 most = m_chars.InnerCount() > 0 ? uint64(end - p) * 8 + 1 : 1;
  if (m_textUnits > most) m_textUnits = uint32(most);
  m_pStarts = static_cast<uint32*>(TQ7Alloc((m_words + 1) * 4));
  m_pText = static_cast<wchar*>(TQ7Alloc((m_textUnits + 1) * 2));
  if (!m_pStarts || !m_pText) return false;
  TQ7BitReader bits(p, uint32(end - p));
  uint32 at = 0, words = 0;
  bool fits = true;
  while (words < m_words && fits) {
    m_pStarts[words] = at;
    uint16 s = 0;
    while (true) {
      if (!m_chars.Decode(bits, s)) {
        fits = false;
        break;
      }
      if (s == 0) break;
      // Keeps one unit of the counted room unused: with m_textUnits 10 the ninth character is
      // stored and a tenth fails the load.
      if (at + 1 >= m_textUnits) {
        fits = false;
        break;
      }
      m_pText[at++] = wchar(s);
    }
    if (fits) ++words;
  }
  // The extra start marks the end of the last word, so a length is the difference of two
  // neighbours. Words "ab" and "c" give starts 0, 2, 3.
  m_pStarts[words] = at;
  m_pText[at] = 0;
  if (words != m_words) {
    TQ7_LOG(TQ7_LOG_ERROR, "Loading dictionary: there are too few or too much words created");
    TQ7_ASSERT(false);
    TQ7Free(m_pStarts);
    m_pStarts = nullptr;
    return false;
  }
  // The bit position is rounded up before it becomes bytes: 13 bits used means 2 bytes consumed.
  bits.AlignByte();
  p += bits.pos / 8;
  return true;
}

// Appends one name at out + len. The terminator is written and counted in len but not in
// maxLength, so the caller must keep one unit more than maxLength free.
bool CStringReaderHelper::DecodeWord(TQ7BitReader& bits, wchar* out, uint32& len, uint32 maxLength) const {
  uint32 start = len;
  uint32 d = bits.Bit();
  while (bits.ok) {
    // The first bit tells whether the name may use dictionary words. If so, a further bit precedes
    // each item: 1 for a word index, 0 for a single character. Otherwise no such bits are stored,
    // and the short-circuit keeps them from being read.
    if (d && bits.Bit()) {
      uint32 index = bits.Bits(m_dictBits);
      if (!bits.ok) break;
      if (index >= m_words) {
        TQ7_LOG(TQ7_LOG_ERROR, "Invalid dictionary index (unDictIndex(%i) >= m_nWords(%i))", int(index),
                int(m_words));
        out[len] = 0;
        return false;
      }
      uint32 wlen = m_pStarts[index + 1] - m_pStarts[index];
      // Measured from start, because len may already count earlier names in the same buffer.
      if (len - start + wlen > maxLength) return false;
      std::memcpy(out + len, m_pText + m_pStarts[index], wlen * 2);
      len += wlen;
      // A dictionary word does not end the name; that takes a coded character 0.
      continue;
    }
    if (!bits.ok) break;
    uint16 s = 0;
    if (!m_chars.Decode(bits, s)) return false;
    if (s == 0) {
      out[len++] = 0;
      return true;
    }
    if (len - start + 1 > maxLength) return false;
    out[len++] = wchar(s);
  }
  return false;
}

// ---- reader --------------------------------------------------------------------------
CStringReader::CStringReader(const char* block, const uint32 size) {
  const uint8* p = reinterpret_cast<const uint8*>(block);
  const uint8* end = p + size;
  if (size < 6) return;
  m_maxEncoded = LoadU16(p);
  m_version = LoadU32(p + 2);
  p += 6;
  // From version 202 on the block stores a separate limit for decoded text; earlier ones use the
  // encoded limit for both.
  if (m_version >= 202) {
    if (end - p < 2) return;
    m_maxDecoded = LoadU16(p);
    p += 2;
  } else {
    m_maxDecoded = m_maxEncoded;
  }
  if (!m_languages.Load(p, end)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CStringReader: the language list section is corrupt");
    return;
  }
  uint32 l = m_languages.GetLanguageCount();
  uint32 a = m_languages.GetNamesPerString();
  m_langBits = 0;
  m_countBits = 0;
  if (a != 0) {
    // Language numbers run from 0 (none) to l, so the width must hold l itself: 3 languages take 2
    // bits, 4 take 3. The count field stores the additional names less one, hence a - 1 below.
    m_langBits = 1;
    while ((uint64(1) << m_langBits) <= l) ++m_langBits;
    m_countBits = 1;
    while ((uint64(1) << m_countBits) <= a - 1) ++m_countBits;
  }
  m_bufferSize = (uint32(m_maxDecoded) + 1) * (2 * l + 2);
  if (!m_helper.LoadHuffmann(p, end) || !m_helper.LoadDictionary(p, end)) return;
  m_pBuffer = static_cast<uint8*>(TQ7Alloc(m_bufferSize < uint32(m_maxEncoded) + 2 ? uint32(m_maxEncoded) + 2 : m_bufferSize));
  if (!m_pBuffer) {
    TQ7_LOG(TQ7_LOG_ERROR, "CStringReader failed allocating m_pBuffer[%i]", int(m_bufferSize));
    return;
  }
  m_loaded = true;
}

CStringReader::~CStringReader() {
  TQ7Free(m_pBuffer);
  TQ7Free(m_pOffBuffer);
}

// Allocates on first use and keeps the buffer for the reader's life. The size is in 16-bit units,
// not bytes.
bool CStringReader::EnsureWorkBuffer() {
  if (m_pOffBuffer) return true;
  uint32 units = (m_maxEncoded > m_bufferSize ? m_maxEncoded : m_bufferSize) + 17;
  m_pOffBuffer = static_cast<wchar*>(TQ7Alloc(units * 2));
  if (!m_pOffBuffer) {
    TQ7_LOG(TQ7_LOG_ERROR, "Failed to allocate m_pOffBuffer!");
    return false;
  }
  m_offUnits = units;
  return true;
}

int32 CStringReader::Score(const TLanguageCode& wanted, uint32 record) const {
  const CMapLanguagesList::TRecord* r = m_languages.GetRecord(record);
  if (!r) return 0;
  return TLanguageCode::GetMatchScore(wanted, r->code);
}

// Also passes the code of the string's main language to the match; a main number without a record
// is replaced by a normalized default code.
int32 CStringReader::Score(const TLanguageCode& wanted, uint32 record, uint32 mainRecord) const {
  const CMapLanguagesList::TRecord* r = m_languages.GetRecord(record);
  if (!r) return 0;
  const CMapLanguagesList::TRecord* m = m_languages.GetRecord(mainRecord);
  TLanguageCode main;
  if (m)
    main = m->code;
  else
    main.Normalize(TLanguageCode::enLegacy);
  return TLanguageCode::GetMatchScore(wanted, r->code, main);
}

bool CStringReader::DecodeString(const uint8* data, uint32 size, const TLanguageCode& wanted, wchar* out,
                                 uint32 capacity, bool voice, uint8 country) {
  return Decode(data, size, wanted, kBest, voice, country, out, capacity, nullptr);
}

// Leaves the names one after another in the work buffer, each with its terminator, and count tells
// how many. The caller must not free the buffer or the mask; the next decode of whatever kind
// overwrites the mask.
bool CStringReader::DecodeAllNames(const uint8* data, uint32 size, const TLanguageCode& wanted, wchar** out,
                                   uint8* count, uint8** mask) {
  if (!EnsureWorkBuffer()) return false;
  *out = m_pOffBuffer;
  m_pOffBuffer[0] = 0;
  bool ok = Decode(data, size, wanted, kAll, false, 255, m_pOffBuffer, m_offUnits, count);
  if (mask) *mask = m_mask;
  return ok;
}

bool CStringReader::DecodeToBuffer(const uint8* data, uint32 size, const TLanguageCode& wanted, wchar** out,
                                   bool voice, uint8 country) {
  if (!EnsureWorkBuffer()) return false;
  *out = m_pOffBuffer;
  return Decode(data, size, wanted, kBest, voice, country, m_pOffBuffer, m_offUnits, nullptr);
}

static void AppendAscii(wchar* out, uint32& len, const char* s) {
  while (*s) out[len++] = wchar(uint8(*s++));
}
// Takes the letters from the low byte up and turns a zero byte into a space, so the field keeps
// its width: 0x6564 with n = 3 gives "de ". Decode relies on tags of fixed length.
static void AppendLetters(wchar* out, uint32& len, uint32 v, int n) {
  for (int i = 0; i < n; ++i) {
    char c = char((v >> (8 * i)) & 0xFF);
    out[len++] = wchar(uint8(c ? c : ' '));
  }
}

// "<open>lng-REG-Scrp<close>"; a region "ZZZ" becomes the country's code.
void CStringReader::AppendTag(wchar* out, uint32& at, const char* open, uint32 record, uint8 country,
                              const char* close) const {
  const CMapLanguagesList::TRecord* rec = m_languages.GetRecord(record);
  TLanguageCode code = rec ? rec->code : TLanguageCode();
  AppendAscii(out, at, open);
  AppendLetters(out, at, code.language, 3);
  AppendAscii(out, at, "-");
  uint32 region = code.region;
  if (country != 255 && region == TLanguageCode::Letters("ZZZ")) {
    const char* iso = CountryIso3FromIndex(country);
    if (iso && *iso) region = TLanguageCode::Letters(iso);
  }
  AppendLetters(out, at, region, 3);
  AppendAscii(out, at, "-");
  AppendLetters(out, at, code.script, 4);
  AppendAscii(out, at, close);
}

// With "qaa" as the current language, a string is judged against the language of its own record i.
TLanguageCode CStringReader::Reference(uint32 i) const {
  if (m_current.language != TLanguageCode::Letters("qaa")) return m_current;
  const CMapLanguagesList::TRecord* r = m_languages.GetRecord(i);
  return r ? r->code : m_current;
}

static bool IsLatin(const CMapLanguagesList::TRecord* r) {
  return r && r->code.script == TLanguageCode::Letters("Latn");
}

// Below a Latin main language i, a score under 3 counts as no match; Decode applies the same rule
// to its additional names.
int32 CStringReader::GetLanguageScore(uint32 i, uint32 j) const {
  int32 s = Score(Reference(i), j, i);
  if (s < 3 && IsLatin(m_languages.GetRecord(i))) s = 0;
  return s;
}

// Ranks 3 when j has the reference's language and script and is i itself, 2 when it is another
// record, 1 when i and j share just the language and i has the reference's script, and 0
// otherwise. For reference and i deu-Latn, j deu-Cyrl gives 1.
int32 CStringReader::CompareLanguages(uint32 i, uint32 j) const {
  const CMapLanguagesList::TRecord* ri = m_languages.GetRecord(i);
  const CMapLanguagesList::TRecord* rj = m_languages.GetRecord(j);
  if (!ri || !rj) return 0;
  TLanguageCode ref = Reference(i);
  if (ref.language == rj->code.language && ref.script == rj->code.script) return i == j ? 3 : 2;
  if (ri->code.language != rj->code.language) return 0;
  return ref.script == ri->code.script ? 1 : 0;
}

bool CStringReader::DiffersInScript(uint32 i, uint32 j) const {
  const CMapLanguagesList::TRecord* rj = m_languages.GetRecord(j);
  uint32 script = rj ? rj->code.script : 0;
  return (script & 0xFFFFFFu) != (Reference(i).script & 0xFFFFFFu);
}

// Returns a one-based record number, or 0 for none. The main language starts as best and a rival
// must score strictly higher, so ties keep it.
uint32 CStringReader::GetBestLanguage(int32 scriptOverride, const uint8* mask) const {
  TLanguageCode wanted = m_current;
  if (scriptOverride > 0) wanted.script = uint32(scriptOverride);
  // the main language of the string whose names the mask lists (the last one read without a mask)
  uint32 mainLang = mask ? mask[11] : m_mask[11];
  const CMapLanguagesList::TRecord* main = m_languages.GetRecord(mainLang);
  uint32 best = main ? mainLang : 0;
  int32 bestScore = main ? Score(wanted, mainLang) : 0;
  uint32 l = m_languages.GetLanguageCount();
  // The mask has 11 bytes of language bits, hence 88 records; byte 11 holds the main language.
  // Record 10 is byte 1, bit 1.
  for (uint32 r = 1; r <= l && r <= 88; ++r) {
    if (mask && !(mask[(r - 1) / 8] & (1u << ((r - 1) % 8)))) continue;
    int32 s = Score(wanted, r);
    if (s > bestScore) {
      bestScore = s;
      best = r;
    }
  }
  if (bestScore < 3 && IsLatin(main)) return 0;
  return best;
}

// Reads the header (two flags, main language, then count and language of additional names) before
// the texts, so the best name is known when decoding starts. In kBest mode out receives the chosen
// name, in kAll mode the whole row.
bool CStringReader::Decode(const uint8* data, uint32 size, const TLanguageCode& wanted, EMode mode, bool voice,
                           uint8 country, wchar* out, uint32 capacity, uint8* count) {
  // Cleared before the early returns, so a failed call does not leave the languages of the
  // previous string behind.
  std::memset(m_mask, 0, sizeof m_mask);
  if (!m_loaded || capacity == 0) return false;
  out[0] = 0;
  TQ7BitReader bits(data, size);
  bool multi = bits.Bit() != 0;
  bool spoken = bits.Bit() != 0;
  uint32 l = m_languages.GetLanguageCount();
  uint32 mainLang = bits.Bits(m_langBits);
  if (mainLang > l) mainLang = 0;
  bool latin = false;
  int32 best = 0;
  uint32 bestName = 0;
  if (mainLang) {
    best = Score(wanted, mainLang, mainLang);
    latin = m_languages.GetRecord(mainLang)->code.script == TLanguageCode::Letters("Latn");
  }
  enum { kMaxNames = 256 };
  uint8 hasSpoken[kMaxNames + 1] = {};
  uint8 langOf[kMaxNames + 1] = {};
  uint32 names = 0;
  hasSpoken[0] = spoken;
  langOf[0] = uint8(mainLang);
  if (multi) {
    uint32 c = bits.Bits(m_countBits);
    // The value 255 stands for no additional names; otherwise the field is one less than their
    // number.
    if (c != 255) {
      names = c + 1;
      for (uint32 i = 1; i <= names && bits.ok; ++i) {
        uint32 r = bits.Bits(m_langBits);
        if (r >= 1) {
          // Number 89 would set a bit in byte 11, which is kept for the main language.
          if ((r - 1) / 8 >= 11) {
            TQ7_LOG(TQ7_LOG_ERROR, "Invalid language index : unLang( %d )", int(r - 1));
            out[0] = 0;
            return false;
          }
          m_mask[(r - 1) / 8] |= uint8(1u << ((r - 1) % 8));
        }
        langOf[i] = uint8(r);
        int32 s = Score(wanted, r, mainLang);
        if (s < 3 && latin) s = 0;
        const CMapLanguagesList::TRecord* rec = m_languages.GetRecord(r);
        // With a single additional name of no variant, a main name scoring 2 gives up its lead. An
        // additional name scoring 1 then wins, unless the main language is Latin, where that 1 has
        // already become 0.
        if (names == 1 && best == 2 && rec && rec->code.variant == 0) best = 0;
        if (s > best) {
          best = s;
          bestName = i;
        }
        if (spoken) hasSpoken[i] = uint8(bits.Bit());
      }
    }
  }
  if (!bits.ok) return false;
  m_mask[11] = uint8(mainLang);
  uint32 maxLen = m_maxDecoded;
  uint32 len = 0;
  uint32 produced = 0;
  for (uint32 i = 0; i <= names; ++i) {
    bool isBest = i == bestName;
    // Names have no stored length, so those before the best one must be decoded to get past them;
    // in kBest mode they overwrite each other.
    if (mode == kBest) len = 0;
    if (len + 1 > capacity) return false;
    uint32 room = capacity - len - 1;
    if (!m_helper.DecodeWord(bits, out, len, room < maxLen ? room : maxLen)) {
      out[0] = 0;
      return false;
    }
    ++produced;
    if (hasSpoken[i]) {
      // the spoken form follows its name
      wchar* tmp = out + len + 16;
      // The gap of 16 units is exactly the opening tag: "P[" 2, "lng-REG-Scrp" 12, "](" 2.
      // AppendTag can later fill it without moving the spoken text. As len does not grow, in kAll
      // mode the next name overwrites the spoken form, which is read just to advance the bits.
      uint32 slen = 0;
      if (len + 16 + 2 > capacity) return false;
      uint32 sroom = capacity - len - 16 - 2;
      if (!m_helper.DecodeWord(bits, tmp, slen, sroom < maxLen ? sroom : maxLen)) {
        out[0] = 0;
        return false;
      }
      if (mode == kBest && isBest && voice) {
        uint32 at = len;
        AppendTag(out, at, "P[", langOf[i], country, "](");
        // slen counts the terminator, so this lands on it and the closing bracket replaces it. The
        // two units held back from sroom leave room for the new terminator.
        at += slen - 1;  // the spoken form is already in place
        out[at++] = u')';
        out[at] = 0;
        return true;
      }
    }
    if (mode == kBest && isBest) {
      if (voice) {
        uint32 at = len;
        // The tag goes behind the name's terminator, giving two strings in a row. "S[" 2, the code
        // 12 and "]" 1 make 15 units, 16 with the terminator.
        if (at + 16 > capacity) return false;
        AppendTag(out, at, "S[", langOf[i], country, "]");
        out[at] = 0;
      }
      return true;
    }
  }
  if (count) *count = uint8(produced);
  // A successful kBest call has already returned inside the loop, since bestName does not exceed
  // names.
  return mode == kAll;
}
