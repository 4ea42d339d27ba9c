/*
 * Runs a location search over an opened offline map and turns its raw results into landmarks when
 * they are asked for. Initialize() opens the map and binds a location engine to it, Start() hands
 * over a copy of the search input, and the engine reports into m_progress, which callers poll.
 * GetAt() and CopyAt() then convert one result through FillLandmark(), with a level code and
 * location code taken from the request. Results live in the engine, so releasing the search data
 * drops them too. The engine must be destroyed before its map is released.
 */
#include "Engine/ApiImpl/MapLocationsSearchModel.h"

#include <vector>

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Icon/IconHandles.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "SearchSys/inc/Location/LocationEngine.h"

namespace search_results {
namespace {
const wchar kResultKey[] = u"TQ7_ESD";

// Text of nothing but blanks becomes empty; blanks between words stay.
std::u16string Trimmed(const std::u16string& s) {
  const size_t a = s.find_first_not_of(u" \t\r\n");
  if (a == std::u16string::npos) return std::u16string();
  const size_t b = s.find_last_not_of(u" \t\r\n");
  return s.substr(a, b - a + 1);
}

void SetField(CJSRLandmark& out, uint32 index, const std::u16string& text) {
  out.GetAddressInfo().SetField(index, tq7ApiImpl::TStringImpl(text));
}

// The parts of an administrative text ("a; b; c"), smallest area first,
// spread over the address fields: the largest becomes the country name
// (with six or more parts the last the country code, the one before the
// name), the others city, county and state as their number says.
void Distribute(const std::u16string& admin, CJSRLandmark& out) {
  if (admin.empty()) return;
  std::vector<std::u16string> parts;
  size_t from = 0;
  for (;;) {
    const size_t semi = admin.find(u';', from);
    // The last part has no semicolon after it and runs to the end; a text ending in ";" therefore
    // adds an empty last part, which counts as the largest area.
    parts.push_back(Trimmed(admin.substr(from, semi == std::u16string::npos ? std::u16string::npos : semi - from)));
    if (semi == std::u16string::npos) break;
    from = semi + 1;
  }
  size_t rest = parts.size();
  if (parts.size() <= 5) {
    SetField(out, 13, parts.back());
    rest -= 1;
  } else {
    SetField(out, 14, parts.back());
    SetField(out, 13, parts[parts.size() - 2]);
    rest -= 2;
  }
  // The row is the number of parts left, the column the part's place from the smallest. "a; b; c"
  // puts c in field 13 and leaves two, so row 2 sends a to field 8 and b to field 9.
  static const uint32 kFields[5][4] = {{0}, {9}, {8, 9}, {9, 10, 11}, {8, 9, 10, 11}};
  // With seven or more parts at least five are left, which no row covers: only the last two parts
  // are stored then.
  if (rest >= 1 && rest <= 4)
    for (size_t i = 0; i < rest; ++i) SetField(out, kFields[rest][i], parts[i]);
}
}  // namespace

uint32 LevelIndexOfKind(uint8 kind) {
  switch (kind) {
    case 16: return 0;  // country
    case 15: return 1;  // state
    case 18: return 6;  // crossing
    case 14:  // a street with its address points
    case 11:
    case 12:
    case 17:
    case 255: return 4;  // points of interest and streets
    // Kinds 0 to 7 give 2, so kind 7 is a settlement while kind 9 falls to 4.
    default: return kind < 8 ? 2 : 4;  // settlements
  }
}

void FillLandmark(const TLocationData& item, uint32 locationCode, CJSRLandmark& out, uint32 fillFlags,
                  int32 levelCode, bool partTypeDigit) {
  const uint8 kind = item.Type(), sub = item.SubType();
  const uint32 code = levelCode >= 0 ? uint32(levelCode) : LevelIndexOfKind(kind);
  // Only the low four bits choose the flags and the name's field, while "_ML" below keeps the
  // whole code: 0x12 acts as level 2 but is stored as 18.
  const uint32 level = code & 15;
  if (fillFlags & 0x20) {
    out.SetTaggedValue(kResultKey, u"_MA", uint32(item.values[3]));
    // A country carries its own location code.
    out.SetTaggedValue(kResultKey, u"_MC", kind == 16 ? uint32(item.values[4]) : locationCode);
    out.SetTaggedValue(kResultKey, u"_ML", code);
    uint8 flags = 0;
    switch (level) {
      case 0: flags = sub ? 2 : 4; break;
      case 1: flags = 4; break;
      case 2:
      case 3: flags = 8; break;
      // Level 4 holds several kinds, so here the kind decides: 14 gives 16, 255 gives 48 with a
      // subtype and 32 without, and others get no flag.
      case 4: flags = kind == 14 ? 16 : kind == 255 ? (sub ? 48 : 32) : 0; break;
      default: break;
    }
    out.resultFlags = flags;
  }
  if (fillFlags & 0x02) {
    // The icon of the result's kind (for a point of interest, of its type).
    out.value1 = sub;
    out.SetIconId(uint32(tq7Api::IconImpl::GetIconIdForKind(kind, sub)));
  }
  if (fillFlags & 0x01) {
    tq7ApiImpl::TQualifiedCoordinates c;
    // Y goes in before X, and both are stored as whole hundred-thousandths: 5212345 becomes
    // 52.12345.
    c.GetCoordinates().Set(item.Y() / 100000.0, item.X() / 100000.0, 0);
    out.SetQualifiedCoordinates(c);
  }
  if (fillFlags & (0x08 | 0x10)) {
    // A null name is read as empty text, so the steps below need no null check of their own.
    std::u16string text(item.name.GetString() ? item.name.GetString() : u"");
    // Only one leading digit goes, and only for kinds 11 and 12; a name of another kind that
    // starts with a number keeps it.
    if (partTypeDigit && (kind == 11 || kind == 12) && !text.empty() && text[0] >= u'0' && text[0] <= u'9')
      text.erase(0, 1);
    const size_t line = text.find(u'\r');
    const std::u16string first = text.substr(0, line);
    const size_t open = first.find(u'[');
    // "Mill[Town; Land]" has its bracket at index 4 and gives "Mill". A bracket at index 0 or 1
    // leaves too little before it for a name, so the whole first line is kept.
    const std::u16string name = Trimmed(open != std::u16string::npos && open >= 2 ? first.substr(0, open) : first);
    if (fillFlags & 0x10) out.SetName(tq7ApiImpl::TStringImpl(name));
    // Further line breaks become blanks, so the description is a single line. With one line only,
    // the landmark's description is left as it was.
    if ((fillFlags & 0x08) && line != std::u16string::npos) {
      std::u16string rest = text.substr(line + 1);
      for (char16_t& c : rest)
        if (c == u'\r') c = u' ';
      out.SetDescription(tq7ApiImpl::TStringImpl(Trimmed(rest)));
    }
    if (fillFlags & 0x08) {
      // All 19 fields are emptied first, because a reused landmark would otherwise keep address
      // parts that this result does not set.
      for (uint32 f = 0; f < 19; ++f) out.GetAddressInfo().SetField(f, tq7ApiImpl::TStringImpl());
      // a house number's label begins "<number> " before its street
      const size_t gt = name.size() > 2 && name[0] == u'<' ? name.find(u'>') : std::u16string::npos;
      if (gt != std::u16string::npos) {
        // "<12> High Street" puts "12" in field 6 and "High Street" in field 5. Without a closing
        // ">" the name is treated as a plain one.
        SetField(out, 6, name.substr(1, gt - 1));
        SetField(out, 5, Trimmed(name.substr(gt + 1)));
      } else {
        SetField(out, level == 2 ? 9 : 5, name);
      }
      // The search for "]" starts at the opening bracket; when it is missing, the administrative
      // part is skipped rather than cut at a guess.
      const size_t close = open == std::u16string::npos ? open : first.find(u']', open);
      if (close != std::u16string::npos) Distribute(first.substr(open + 1, close - open - 1), out);
    }
  }
}
}  // namespace search_results

int32 COfflineMapLocationsSearchModel::Progress::Percent() const {
  const int32 total = m_nRangeEnd, current = m_nPosition;
  // A range not yet set counts as 0 percent and keeps the division from a zero total. The result
  // is cut, not rounded: 1 of 3 gives 33.
  if (total < 1 || current < 0) return 0;
  return int32(float(current) / float(total) * 100.0f);
}

COfflineMapLocationsSearchModel::~COfflineMapLocationsSearchModel() {
  ReleaseSearchData();
  // The engine reports into m_progress, so it has to be gone before the members are destroyed.
  if (m_pEngine) CLocationEngine::Destroy(m_pEngine);  // waits for its worker
}

namespace {
CSceneMgr* Scene() {
  // The static data is asked for its engine only when it exists; callers get null when any link of
  // the chain is missing.
  CEngine* e = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  return e ? e->GetSceneMgr() : nullptr;
}
}  // namespace

// A repeated call keeps the engine and map it has. Each failing path ends the progress, so a
// caller that polls for the end does not wait for a search that never starts.
bool COfflineMapLocationsSearchModel::Initialize() {
  if (m_pEngine) return true;
  m_mapId = m_pInput ? uint32(m_pInput->offlineMapId) : 0x7FFFFFFFu;
  CSceneMgr* scene = Scene();
  if (m_mapId == 0x7FFFFFFFu || !scene) {
    TQ7_LOG(TQ7_LOG_ERROR, "COfflineMapLocationsSearchModel::Initialize - no offline map!");
    m_progress.End();
    return false;
  }
  CQTMapMgr* map = scene->GetMultiMapMgr().CreateMap(m_mapId);
  if (!map) {
    TQ7_LOG(TQ7_LOG_ERROR, "COfflineMapLocationsSearchModel::Initialize - CreateMap failed(m_nCachedMapIdx=%d)",
            int32(m_mapId));
    m_progress.End();
    return false;
  }
  // Set before the engine is made, so that ReleaseSearchData() gives the map back if the engine
  // fails.
  m_mapOpen = true;
  m_pEngine = CLocationEngine::Create();
  if (!m_pEngine || !m_pEngine->Init(map, scene, m_mapId, false)) {
    TQ7_LOG(TQ7_LOG_ERROR, "COfflineMapLocationsSearchModel::Initialize - location engine object initialization failed");
    if (m_pEngine) CLocationEngine::Destroy(m_pEngine);
    m_pEngine = nullptr;
    ReleaseSearchData();
    m_progress.End();
    return false;
  }
  // Without a table every category is on. Otherwise each has one bit, lowest bit first: category
  // 13 is bit 5 of byte 1, and the 88 categories take 11 bytes.
  const uint8* table = m_pInput->poiCategories;
  m_pEngine->SetCategoryFilter(0, !table || (table[0] & 1));
  for (uint32 i = 1; i < 88; ++i) m_pEngine->SetCategoryFilter(i, !table || (table[i / 8] >> (i % 8)) & 1);
  return true;
}

// Needs a successful Initialize(), since the engine and the input are used unchecked. A search
// that does not start is recorded as an internal error and ended at once.
void COfflineMapLocationsSearchModel::Start() {
  CLocationEngine::TRequest request;
  static_cast<TSearchInput&>(request) = *m_pInput;
  if (!m_pEngine->StartSearch(request, &m_progress)) {
    m_pEngine->SetErrorCode(CLocationEngine::eErrInternal);
    m_progress.End();
  }
}

// The point, listener and text are not used; what to search for comes from the input record.
void COfflineMapLocationsSearchModel::AsyncSearchAround(const vec2i&, ISearchListener*, tq7Api::IString*) {
  TQ7_ASSERT_TEXT(!m_pRoute, "NULL == m_pRoutingObj");
  if (Initialize()) Start();
}

void COfflineMapLocationsSearchModel::AsyncSearchText(const tq7ApiImpl::TStringImpl&, ISearchListener*, int32 mask) {
  TQ7_ASSERT_TEXT(mask == 0, "0 == a_nSearchTypeMask");
  if (!Initialize()) return;
  // The route has to reach the engine before the search starts.
  if (m_pRoute) m_pEngine->SetRoutingObj(m_pRoute);
  Start();
}

void COfflineMapLocationsSearchModel::Cancel(int32) {
  if (m_pEngine) m_pEngine->StopSearch(true);
}

bool COfflineMapLocationsSearchModel::IsIdle() { return !m_pEngine || m_pEngine->IsSearching() || !m_pEngine->HasThread(); }

void COfflineMapLocationsSearchModel::ReleaseSearchData() {
  // The engine's reader reads the map: it goes first.
  if (m_pEngine && m_mapOpen) {
    CLocationEngine::Destroy(m_pEngine);
    m_pEngine = nullptr;
  }
  CSceneMgr* scene = Scene();
  // The map can be given back only while the scene exists. The flag is cleared either way, so a
  // second call releases nothing twice.
  if (m_mapOpen && scene) scene->GetMultiMapMgr().ReleaseMap(m_mapId);
  m_mapOpen = false;
}

int32 COfflineMapLocationsSearchModel::GetAlgError(int32* out) {
  const int32 e = m_pEngine ? int32(m_pEngine->GetErrorCode()) : 0;
  if (out) *out = e;
  return e;
}

int32 COfflineMapLocationsSearchModel::GetAlgHint(int32* out) {
  if (!m_pEngine) return 19;
  uint32 h = 0;
  m_pEngine->GetStatusCode(h);
  if (out) *out = int32(h);
  return int32(h);
}

uint32 COfflineMapLocationsSearchModel::GetAdminAreaCount() const {
  return m_pEngine ? m_pEngine->GetResults()->GetAdminCount() : 0;
}

int32 COfflineMapLocationsSearchModel::Count() const {
  return m_pEngine ? int32(m_pEngine->GetResults()->GetPOICount()) : 0;
}

// The landmark returned is the shared scratch object, and the next GetAt() overwrites it; CopyAt()
// is for callers that keep one.
const CJSRLandmark* COfflineMapLocationsSearchModel::GetAt(int32 index) {
  if (index < 0 || index >= Count()) return nullptr;
  m_scratch.Clear();
  const TLocationData& item = m_pEngine->GetResults()->results[uint32(index)];
  search_results::FillLandmark(item, LocationCode(), m_scratch, 255, LevelCodeOf(item), HasPartTypeDigit());
  return &m_scratch;
}

// The landmark is not cleared first: parts whose flag is missing keep their old content.
void COfflineMapLocationsSearchModel::CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) {
  if (!out || index < 0 || index >= Count()) return;
  const TLocationData& item = m_pEngine->GetResults()->results[uint32(index)];
  search_results::FillLandmark(item, LocationCode(), *out, fillFlags, LevelCodeOf(item), HasPartTypeDigit());
}

int32 COfflineMapLocationsSearchModel::LevelCodeOf(const TLocationData& item) const {
  const int32 type = m_pInput ? m_pInput->type & 15 : 0;
  // Only the low four bits of the type name the search, so 0x16 counts as 6, and the subtype is
  // then the level code.
  return type == 6 || type == 7 ? int32(item.SubType()) : -1;
}

bool COfflineMapLocationsSearchModel::HasPartTypeDigit() const {
  const int32 type = m_pInput ? m_pInput->type & 15 : 0;
  return type == 1 || type == 2 || type == 5;
}

uint32 COfflineMapLocationsSearchModel::LocationCode() const {
  // The address step of the search writes the country it ran in.
  const int32 code = m_pEngine ? m_pEngine->GetRequest().addressStep[TSearchInput::eLocationCode] : -1;
  // -1 means that no country was written. The map id alone is used then, with the country byte
  // zero: map 3 gives 768.
  return code != -1 ? uint32(code) : m_mapId << 8;
}
