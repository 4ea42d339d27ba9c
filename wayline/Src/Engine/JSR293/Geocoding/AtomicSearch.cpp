/*
 * Runs one landmark or address search at a time per search object, from request to published
 * results. A start method fills m_input through BuildInput, sets m_bBusy and calls Execute(0),
 * which queues the object in its container; Execute(1) creates the CSearch, attaches the datasets
 * and starts it. While it runs, Step checks for timeouts, lost connections and progress. Finish
 * turns the search status into an error code, publishes results, deletes the CSearch, closes the
 * stores and tells the listener. Dataset classes wrap the stores and the local search; the offline
 * and online subclasses add a map search model, and their guided versions search an address step
 * by step.
 */
#include "Engine/JSR293/Geocoding/AtomicSearch.h"

#include <cstdio>
#include <string>

#include "Platform/Services/Numeric.h"
#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/ApiImpl/MapLocationsSearchModel.h"
#include "Engine/ApiImpl/OnlineMapLocationsSearchModel.h"
#include "Engine/ApiImpl/SearchWorldData.h"
#include "Engine/ApiImpl/TransferStatistics.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/ZembraSearch/ZembraLocalSearch.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "LandmarkSelectionApi.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "ProgressListener.h"
#include "SearchPreferences.h"
#include "ServicesManager.h"

namespace {
const wchar kResultKey[] = u"TQ7_ESD";

tq7Api::IServicesManager* Manager() { return tq7Api::IServicesManager::ServicesManager(false); }

// A position pair of coordinates in degrees: longitude, latitude, x 100000,
// truncated.
void ToPair(const tq7Api::ICoordinates& c, int32& x, int32& y) {
  // Longitude goes to x and latitude to y: 13.5 east, 52.25 north becomes (1350000, 5225000). Code
  // that goes back to degrees divides by the same 100000 and has to swap the order where latitude
  // comes first.
  x = TQ7SaturateToInt32(c.GetLongitude() * 100000);
  y = TQ7SaturateToInt32(c.GetLatitude() * 100000);
}

std::string Utf8(const tq7Api::IString& s) {
  std::string out;
  const wchar* p = s.GetBuffer();
  const int32 n = s.GetLength();
  if (!p || n <= 0) return out;
  // Three bytes per UTF-16 unit are enough for any text, since a surrogate pair takes four bytes
  // for its two units. The extra byte is held back from the converter's limit.
  out.resize(size_t(n) * 3 + 1);
  const int32 m = TQ7WideToUTF8(p, n, &out[0], int32(out.size()) - 1);
  out.resize(m > 0 ? size_t(m) : 0);
  return out;
}

// TimedOut divides the difference of two of these values by 1000000 to get whole seconds.
int64 NowMicroseconds() {
  tq7PTime t;
  t.SetNowUTC();
  return t.GetValue();
}
}  // namespace

// Two pointers to one store are kept: m_pOpened is what the manager handed out and is needed to
// give it back, m_pStore is the same object as the class used here. A store of another class
// leaves m_pStore null, and the methods then act as on a store without results.
CLandmarkStoreDataset::CLandmarkStoreDataset(CLandmarkStoreMgr* manager, int32 storeId) : m_pManager(manager) {
  m_pOpened = manager ? manager->OpenLandmarkStore(storeId) : nullptr;
  m_pStore = dynamic_cast<CLandmarkStore*>(m_pOpened);
}

CLandmarkStoreDataset::~CLandmarkStoreDataset() {
  delete m_pScratch;
  // Released through m_pOpened, so a store whose cast failed in the constructor is given back too.
  // m_pOpened is set only when there was a manager, so m_pManager needs no check.
  if (m_pOpened) m_pManager->ReleaseLandmarkStore(m_pOpened);
}

void CLandmarkStoreDataset::SelectCategories(tq7Api::ILandmarkStoresSelection& selection) {
  if (!m_pStore) return;
  const int id = m_pStore->GetId();
  tq7ApiImpl::CListImpl<tq7Api::ILandmarkCategory, CJSRLandmarkCategoryRecord> categories;
  for (int i = 0; i < selection.GetCategoryCount(id); ++i) {
    CJSRLandmarkCategoryRecord c;
    // An id the store cannot resolve is left out of the filter and does not stop the others. The
    // filter is set after the loop even when the list stayed empty.
    if (m_pStore->GetCategory(c, selection.GetCategoryId(id, i)) == 0) categories.Add(c);
  }
  m_pStore->SetCategoryFilter(categories);
}

// The search runs inside the call in spite of the name, so the listener is told before this
// returns. It is told without a store as well, or the combined search would wait for a dataset
// that never reports.
void CLandmarkStoreDataset::AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString*) {
  if (m_pStore) {
    m_pStore->SetRadius(m_radius);
    m_pStore->SearchAround(point.x, point.y);
  }
  if (listener) listener->OnSearchFinished(GetKind());
}

void CLandmarkStoreDataset::AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32) {
  if (m_pStore) m_pStore->SearchByName(text.GetBuffer());
  if (listener) listener->OnSearchFinished(GetKind());
}

// A limit of zero or less means no limit: 30 hits with m_maxResults 20 count as 20, with 0 as 30.
// GetAt and CopyAt check against this number, so hits beyond the limit cannot be reached.
int32 CLandmarkStoreDataset::Count() const {
  const int32 n = m_pStore ? int32(m_pStore->GetResultIds().size()) : 0;
  return m_maxResults > 0 && n > m_maxResults ? m_maxResults : n;
}

// The landmark returned is one scratch object, made on first use and overwritten by the next call.
// A caller that needs two results at once has to copy the first.
const CJSRLandmark* CLandmarkStoreDataset::GetAt(int32 index) {
  if (index < 0 || index >= Count()) return nullptr;
  if (!m_pScratch && !(m_pScratch = new CJSRLandmark())) return nullptr;
  CopyAt(index, m_pScratch, 255);
  return m_pScratch;
}

void CLandmarkStoreDataset::CopyAt(int32 index, CJSRLandmark* out, uint32) {
  if (!out || index < 0 || index >= Count()) return;
  // The range check above also covers a missing store: Count is 0 without m_pStore, so no index
  // gets this far.
  m_pStore->GetLandmark(*out, int32(m_pStore->GetResultIds()[uint32(index)]));
}

CVirtualStoreDataset::CVirtualStoreDataset(CLandmarkStoreMgr* manager, int32 storeId) : m_pManager(manager) {
  m_pOpened = manager ? manager->OpenLandmarkStore(storeId) : nullptr;
  m_pStore = dynamic_cast<CVirtualLandmarkStore*>(m_pOpened);
}

CVirtualStoreDataset::~CVirtualStoreDataset() {
  if (m_pOpened) m_pManager->ReleaseLandmarkStore(m_pOpened);
}

void CVirtualStoreDataset::SelectCategories(tq7Api::ILandmarkStoresSelection& selection) {
  if (!m_pStore) return;
  const int id = m_pStore->GetId();
  tq7ApiImpl::CListImpl<tq7Api::ILandmarkCategory, CJSRLandmarkCategoryRecord> categories;
  for (int i = 0; i < selection.GetCategoryCount(id); ++i) {
    CJSRLandmarkCategoryRecord c;
    // The record carries just the id. Unlike CLandmarkStoreDataset, nothing is looked up in the
    // store, so the selected ids reach the filter unchecked.
    c.SetId(uint32(selection.GetCategoryId(id, i)));
    categories.Add(c);
  }
  m_pStore->SetCategoryFilter(categories);
}

void CVirtualStoreDataset::SetRadius(int32 metres) {
  if (m_pStore) m_pStore->SetRadius(metres);
}

void CVirtualStoreDataset::Finished() {
  // The listener is cleared before it is called, so a second call does nothing. AsyncSearchText
  // depends on this: the store may report through OnDatasetFinished, and the method calls Finished
  // itself afterwards, yet the listener hears of the end once.
  ISearchListener* l = m_pListener;
  m_pListener = nullptr;
  if (l) l->OnSearchFinished(GetKind());
}

void CVirtualStoreDataset::AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString*) {
  m_pListener = listener;
  if (m_pStore) m_pStore->SearchAround(point.x, point.y);
  Finished();
}

void CVirtualStoreDataset::AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32) {
  m_pListener = listener;
  if (m_pStore) m_pStore->SearchByName(text.GetBuffer() ? text.GetBuffer() : u"", this);
  // (a store whose filter refuses the search tells nobody)
  Finished();
}

void CVirtualStoreDataset::OnDatasetFinished(int32) { Finished(); }

int32 CVirtualStoreDataset::Count() const {
  const int32 n = m_pStore ? m_pStore->GetResultSet().GetCount() : 0;
  return m_maxResults > 0 && n > m_maxResults ? m_maxResults : n;
}

const CJSRLandmark* CVirtualStoreDataset::GetAt(int32 index) {
  // The test order matters: Count is 0 without a store, so m_pStore is used only for an index in
  // range. The pointer returned leads to m_scratch, which the next call overwrites.
  if (index < 0 || index >= Count() || !m_pStore->GetResultSet().GetAt(index, m_scratch)) return nullptr;
  return &m_scratch;
}

void CVirtualStoreDataset::CopyAt(int32 index, CJSRLandmark* out, uint32) {
  if (out && index >= 0 && index < Count()) m_pStore->GetResultSet().GetAt(index, *out);
}

CLocalSearchDataset::CLocalSearchDataset() : m_pSearch(new CZembraLocalSearch()) {}

CLocalSearchDataset::~CLocalSearchDataset() {
  // The running search holds this dataset as its callback, so it is cancelled before both go away.
  if (m_pSearch && !m_pSearch->IsSearchFinished()) m_pSearch->Cancel(11);
  delete m_pSearch;
}

void CLocalSearchDataset::SetRadius(int32 metres) { m_pSearch->SetRadius(metres); }
void CLocalSearchDataset::SetPosition(const vec2i& p) { m_pSearch->SetPosition(p.x, p.y); }
void CLocalSearchDataset::SetMaxResults(int32 value) { m_pSearch->SetMaxResults(value); }

// Every search asks the service the common settings name at its start, in
// the interface's current language (none while the settings know none: the
// search then does not start, error 13).
void CLocalSearchDataset::TakeSettings() {
  tq7Api::IServicesManager* m = Manager();
  tq7Api::ICommonSettings* settings = m ? m->GetCommonSettings() : nullptr;
  m_pSearch->SetEndpoint(
      settings ? static_cast<CCommonSettingsImpl*>(settings)->GetLocalSearchAddress().c_str() : nullptr);
  tq7Api::ILanguage* language = nullptr;
  if (!settings || settings->GetLanguage(language) != 0 || !language) {
    m_pSearch->SetLanguage(nullptr);
    return;
  }
  m_pSearch->SetLanguage(language->GetLanguageCode().GetStringA());
  // Released last, after the language code read from it has been handed to the search.
  language->Release();
}

void CLocalSearchDataset::AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString* text) {
  // Stored before the search starts, so an end reported during the call already finds its
  // listener. OnDatasetFinished clears it again before passing the news on.
  m_pListener = listener;
  TakeSettings();
  m_pSearch->SearchAround(&point, this, text ? text->GetBuffer() : nullptr);
}

void CLocalSearchDataset::AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32) {
  m_pListener = listener;
  TakeSettings();
  m_pSearch->SearchByName(text.GetBuffer(), this);
}

void CLocalSearchDataset::Cancel(int32 reason) { m_pSearch->Cancel(reason); }
bool CLocalSearchDataset::IsSearchFinished() { return m_pSearch->IsSearchFinished() != 0; }

int32 CLocalSearchDataset::GetAlgError(int32* out) {
  int32 e = 0;
  m_pSearch->GetAlgError(e);
  if (out) *out = e;
  return e;
}

int32 CLocalSearchDataset::GetAlgHint(int32* out) {
  // Starts from 19, as Finish does. MapAlgorithmError singles out only 20 and 22, so a hint the
  // search leaves unset changes nothing.
  int32 h = 19;
  m_pSearch->GetAlgHint(h);
  if (out) *out = h;
  return h;
}

void CLocalSearchDataset::OnDatasetFinished(int32) {
  ISearchListener* l = m_pListener;
  m_pListener = nullptr;
  if (l) l->OnSearchFinished(GetKind());
}

int32 CLocalSearchDataset::Count() const { return m_pSearch->GetResultSet() ? m_pSearch->GetResultSet()->Count() : 0; }

const CJSRLandmark* CLocalSearchDataset::GetAt(int32 index) {
  CZembraLocalSearch::TResults* r = m_pSearch->GetResultSet();
  return r ? r->At(index) : nullptr;
}

void CLocalSearchDataset::CopyAt(int32 index, CJSRLandmark* out, uint32) {
  const CJSRLandmark* l = GetAt(index);
  if (l && out) out->Assign(*l);
}

// ---------------------------------------------------------------------------

CAtomicSearchObj::CAtomicSearchObj(CEngine* engine, IAtomicSearchObjContainer* container, int32 priority)
    : m_pEngine(engine), m_pContainer(container), m_nPriority(priority) {}

CAtomicSearchObj::~CAtomicSearchObj() {
  // The combined search goes first, since it holds plain pointers to the datasets deleted after
  // it.
  delete m_pSearch;
  m_pSearch = nullptr;
  CloseStores();
  delete m_pZembraLocalSearch;
  delete m_pWorldMapCitySearchModel;
  delete m_pArea;
  // The preferences came from the services manager's Produce in Init and go back to it. They are
  // deleted directly only when there is no manager any more.
  if (m_pPreferences) {
    if (tq7Api::IServicesManager* m = Manager()) {
      m->Release(static_cast<tq7Api::ISearchPreferences*>(m_pPreferences));
    } else {
      delete m_pPreferences;
    }
  }
}

// Has to succeed before the object is used: without m_pPreferences the start methods refuse and
// SetPreferences does nothing.
bool CAtomicSearchObj::Init() {
  tq7Api::IServicesManager* m = Manager();
  tq7Api::ISearchPreferences* p = nullptr;
  if (!m || m->Produce(p) != 0 || !p) return false;
  m_pPreferences = static_cast<tq7ApiImpl::TGeocodingPreferencesImpl*>(p);
  m_pSearch = nullptr;
  m_bBusy = false;
  return true;
}

bool CAtomicSearchObj::SetArea(const tq7Api::IGeographicArea* area) {
  // The old area goes before the new one is checked, so after a refusal the object has no area and
  // IsInArea accepts every point. A null area clears it on purpose and counts as success.
  delete m_pArea;
  m_pArea = nullptr;
  if (!area) return true;
  switch (area->GetType()) {
    case 1: {
      const auto* c = dynamic_cast<const tq7Api::ICircleGeographicArea*>(area);
      if (!c) return false;
      tq7ApiImpl::TCoordinates centre;
      c->GetCenter(centre);
      if (!centre.IsValid()) return false;
      m_pArea = new tq7ApiImpl::TCircleGeographicArea(*c);
      break;
    }
    case 2: {
      const auto* r = dynamic_cast<const tq7Api::IRectangleGeographicArea*>(area);
      if (!r) return false;
      tq7ApiImpl::TCoordinates a, b;
      r->GetTopLeft(a);
      r->GetBottomRight(b);
      if (!a.IsValid() || !b.IsValid()) return false;
      m_pArea = new tq7ApiImpl::TRectangleGeographicArea(*r);
      break;
    }
    case 3: {
      const auto* p = dynamic_cast<const tq7Api::IPolygonGeographicArea*>(area);
      if (!p) return false;
      m_pArea = new tq7ApiImpl::TPolygonGeographicArea(*p);
      break;
    }
    default:
      return false;
  }
  return m_pArea != nullptr;
}

bool CAtomicSearchObj::IsInArea(int32 x, int32 y) const {
  if (!m_pArea) return true;
  // TCoordinates takes latitude first, so the pair is swapped: x 1350000, y 5225000 gives latitude
  // 52.25, longitude 13.5.
  const tq7ApiImpl::TCoordinates c(y / 100000.0, x / 100000.0, 0);
  return m_pArea->Contains(c);
}

// Deleting a dataset gives its store back to the manager. Finish and the failure exits of Execute
// delete m_pSearch before they come here, because it points to these datasets. A second call finds
// nothing left to do.
void CAtomicSearchObj::CloseStores() {
  for (CLandmarkStoreDataset* d : m_stores) delete d;
  m_stores.clear();
  delete m_pVirtualStore;
  m_pVirtualStore = nullptr;
}

void CAtomicSearchObj::AddSelectedStore(int index) {
  tq7Api::ILandmarkStoresSelection& selection = m_pPreferences->GetStoresSelection();
  const int id = selection.GetStoreId(index);
  // The top byte of a store id is its kind: 0x01000005 is store 5 of kind 1. The unsigned cast
  // keeps an id with its top bit set from shifting in sign bits.
  switch (uint32(id) >> 24) {
    case 1: {
      if (!m_stores.empty()) return;  // one store of a kind per search
      CLandmarkStoreDataset* d = new CLandmarkStoreDataset(m_pStoreMgr, id);
      if (d && d->IsOpen()) {
        d->SelectCategories(selection);
        m_stores.push_back(d);
      } else {
        delete d;
      }
      break;
    }
    case 13:
      m_bLocalSearch = true;  // its dataset is made with the search's datasets
      break;
    case CVirtualLandmarkStore::kKind: {
      if (m_pVirtualStore) return;  // one store of a kind per search
      CVirtualStoreDataset* d = new CVirtualStoreDataset(m_pStoreMgr, id);
      if (d && d->IsOpen()) {
        d->SelectCategories(selection);
        m_pVirtualStore = d;
      } else {
        delete d;
      }
      break;
    }
    case 6:
      m_bMapPoiStore = true;
      // Nothing is opened for this kind; its categories go into m_poiCategories for the map search
      // to read from the input. Without option 5 they are not collected.
      if (!m_pPreferences->GetOption5()) break;
      for (int c = 0; c < selection.GetCategoryCount(id); ++c)
        if (TSearchInput::SetCategory(m_poiCategories, uint32(selection.GetCategoryId(id, c)))) ++m_nPoiCount;
      break;
    default:
      break;
  }
}

void CAtomicSearchObj::SetPreferences(const tq7Api::ISearchPreferences* prefs, CLandmarkStoreMgr* storeMgr) {
  if (!m_pPreferences) return;
  CloseStores();
  m_bLocalSearch = false;
  for (uint8& b : m_poiCategories) b = 0;
  m_nPoiCount = 0;
  m_bMapPoiStore = false;
  m_pStoreMgr = storeMgr;
  tq7ApiImpl::TGeocodingPreferencesImpl& own = *m_pPreferences;
  // Without preferences the search runs on defaults and opens no stores, as the method returns
  // before the store loop. 0x7FFFFFFF for number 1 is a time limit of about 68 years in seconds,
  // so TimedOut does not fire in practice.
  if (!prefs) {
    own.SetOption1(false);
    own.SetMaxResults(tq7ApiImpl::TGeocodingPreferencesImpl::kDefaultMaxResults);
    own.SetNumber1(0x7FFFFFFF);
    own.SetSearchContacts(false);
    own.SetOption2(true);
    own.SetNumber2(0x7FFFFFFF);
    return;
  }
  own.SetOption1(prefs->GetOption1());
  own.SetMaxResults(prefs->GetMaxResults());
  own.SetNumber1(prefs->GetNumber1());
  own.SetOption2(prefs->GetOption2());
  own.SetNumber2(prefs->GetNumber2());
  own.SetOption5(prefs->GetOption5());
  own.CopyStoresSelection(prefs->GetStoresSelection());
  own.SetOption3(prefs->GetOption3());
  own.SetReferencePosition(&prefs->GetReferencePosition());
  own.SetNumber3(prefs->GetNumber3());
  own.SetOption6(prefs->GetOption6());
  own.SetCountryCode(prefs->GetCountryCode());
  TQ7_ASSERT_TEXT(!prefs->SearchContacts(), "false == aPrefSet->SearchContacts()");
  // Comes last, because AddSelectedStore reads the store selection and option 5 from the copied
  // preferences, and m_pStoreMgr to open the stores.
  for (int i = 0; i < own.GetStoresSelection().GetStoreCount(); ++i) AddSelectedStore(i);
}

// The flags choose datasets, the kinds tell which results may come back. Options 2 and 5 together
// give flags 3 (1 + 2) and kinds 15 (7 + 8). AttachDatasets reads the flags: 4 brings the world
// map model, 1, 2 or 32 the offline or online map model.
uint32 CAtomicSearchObj::GetDatasetFlags(int32* resultKinds) const {
  uint32 flags = 0;
  int32 kinds = 0;
  if (m_pPreferences) {
    if (m_pPreferences->GetOption2()) flags |= 1, kinds |= 7;
    if (m_pPreferences->SearchContacts()) flags |= 8, kinds |= 32;
    if (m_pPreferences->GetOption5()) flags |= 2, kinds |= 8;
    if (m_pPreferences->GetOption3()) flags |= 4, kinds |= 16;
  }
  if (resultKinds) *resultKinds = kinds;
  return flags;
}

// Fills m_input for the coming search. The subclasses run this version first and then add their
// own fields. It does not touch addressStep, so callers that use it set it themselves, before or
// after the call.
bool CAtomicSearchObj::BuildInput(int32 type, uint32 datasetFlags, uint32 scenario, const tq7Api::IString* text,
                                  int32 x, int32 y) {
  if (!m_pPreferences) return false;
  TSearchInput& in = m_input;
  in.state = 1;
  in.type = type;
  if (type == 5) in.reverseOptions = m_pPreferences->GetOption2() ? 2 : 4;
  in.datasetFlags = datasetFlags;
  in.datasetLimit = m_pPreferences->GetNumber2();
  in.query.Assign(text && text->GetBuffer() ? text->GetBuffer() : u"");
  // The country code is appended to the query text itself, as a tagged suffix, so it reaches
  // whatever reads the query. SearchText is where m_countryCode is taken from the preferences.
  if (m_countryCode.GetLength() > 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "<ISO>%s<\\ISO>", Utf8(m_countryCode).c_str());
    tq7PWString tail;
    tail.AssignUTF8(buffer);
    in.query.Append(tail.GetString());
  }
  // The scenario moves into bits 4 to 11 and the low four bits stay 0. Scenario 1 gives 0x10, and
  // masking with 15 still yields type 0.
  if (type == 0) in.type = int32((scenario * 16) & 0xFF0);
  in.poiCategories = m_poiCategories;
  in.scenario = uint16(scenario);
  in.options = uint8(0x22 | (m_pPreferences->GetOption1() ? 0x04 : 0));
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  if (scene) {
    scene->GetLanguage(in.languageA, true);
    scene->GetLanguage(in.languageB, false);
  }
  in.owner = this;
  // An x of -1 is the callers' sign that in.position is already set, as Search and the guided
  // searches do with a parent landmark. Any other x overwrites the position.
  if (x != -1) in.position = vec2i(x, y);
  const int32 maximum = m_pPreferences->GetMaxResults();
  // The field has 16 bits, so the limit is clamped: 0x7FFFFFFF becomes 65535 and a negative value
  // 0. A plain cast would turn 65536 into 0.
  in.maxResults = uint16(maximum < 0 ? 0 : maximum > 0xFFFF ? 0xFFFF : maximum);
  if (m_pArea) {
    tq7ApiImpl::TRectangleGeographicArea box;
    // Only the bounding rectangle goes into the input, so a circle or polygon sends a box that
    // reaches beyond the area itself. IsInArea tests the exact shape.
    m_pArea->GetBoundingRectangle(box);
    int32 ax, ay, bx, by;
    ToPair(box.TopLeft(), ax, ay);
    ToPair(box.BottomRight(), bx, by);
    in.areaBox = recti(ax, ay, bx, by);
  }
  in.linkMarker = -1;
  // Both are reset before the lookup, so a position outside the installed maps does not keep the
  // map of an earlier search. The offline subclass and AttachDatasets check for kNoPosition and
  // choose another map.
  in.mapId = kNoPosition;
  in.mapFileNumber = kNoPosition;
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  if (maps && in.position.x != kNoPosition) {
    const int32 index = maps->FindMapAtPosition(in.position, 0);
    if (index >= 0) {
      in.mapId = int32(maps->GetMapId(index));
      // the newest file of that map the list holds
      const int32 file = maps->GetMaxFileNumber(uint32(in.mapId), false);
      if (file >= 0) in.mapFileNumber = file;
    }
  }
  // Along a route: from the link guidance has reached, when it knows one.
  if (type == 2 && scene) {
    const int32 state = scene->GetNavigationSys().GetNavState();
    // With no state from guidance the field keeps its value; AddRouteLinks reads -1 there as the
    // last link of the route.
    if (state != kNoPosition) in.lastLinkIndex = state;
  }
  return true;
}

// Common path of the text, position and route searches. The failure argument is the code left in
// m_nError when the input cannot be built. A true result means the search was accepted for
// running, not that it found something; that comes with NotifyComplete.
bool CAtomicSearchObj::StartSearch(TMode mode, int32 resultKinds, int32 type, uint32 datasetFlags, uint32 scenario,
                                   const tq7Api::IString* text, int32 x, int32 y, int32 failure) {
  if (m_bBusy || !m_pPreferences) return false;
  m_start.SetValue(NowMicroseconds());
  m_nMode = mode;
  m_nResultKinds = resultKinds;
  if (m_pContainer) m_pContainer->OnSearchStarting();
  if (!BuildInput(type, datasetFlags, scenario, text, x, y)) {
    CloseStores();
    m_nError = failure;
    return false;
  }
  // Set before Execute, because the container may refuse the object and delete it, and then no
  // member may be touched after the call.
  m_bBusy = true;
  return Execute(0);
}

// A valid reference position in the preferences wins over the centre of the area. When neither
// exists x and y stay untouched, which SearchText relies on: it presets kNoPosition and tests for
// it instead of the return value.
bool CAtomicSearchObj::ReferencePosition(int32& x, int32& y) const {
  if (m_pPreferences && m_pPreferences->GetReferencePosition().IsValid()) {
    ToPair(m_pPreferences->GetReferencePosition(), x, y);
    return true;
  }
  if (!m_pArea) return false;
  tq7ApiImpl::TCoordinates centre;
  m_pArea->GetCenter(centre);
  ToPair(centre, x, y);
  return true;
}

bool CAtomicSearchObj::SearchText(const tq7Api::IString* text) {
  if (m_bBusy || !m_pPreferences) return false;
  m_countryCode.Assign(m_pPreferences->GetCountryCode().GetBuffer(), m_pPreferences->GetCountryCode().GetLength());
  int32 kinds = 0;
  const uint32 flags = GetDatasetFlags(&kinds);
  const bool empty = !text || text->GetLength() == 0;
  int32 x = kNoPosition, y = kNoPosition;
  ReferencePosition(x, y);
  // Empty text is refused only when map addresses are among the datasets. With other datasets it
  // passes and becomes a type 1 search below, while real text gives type 0.
  if ((empty && (flags & TSearchInput::kMapAddresses)) || x == kNoPosition) {
    TQ7_ASSERT_TEXT(false, "false");
    m_nError = -15;
    return false;
  }
  return StartSearch(eModeText, kinds, empty ? 1 : 0, flags, m_pPreferences->GetNumber3() == 1 ? 1 : 0, text, x,
                     y, -15);
}

// With categories this looks around the point (type 1) and keeps the text; without them it is a
// reverse search (type 5) and the text is dropped. Both end in StartSearchAround. The busy check
// is left to StartSearch.
bool CAtomicSearchObj::SearchAtPosition(int32 x, int32 y, const tq7Api::IString* text, bool withCategories) {
  int32 kinds = 0;
  const uint32 flags = GetDatasetFlags(&kinds);
  if (withCategories) return StartSearch(eModeAround, kinds, 1, flags, 0, text, x, y, -15);
  return StartSearch(eModeReverse, kinds, 5, flags, 0, nullptr, x, y, -15);
}

bool CAtomicSearchObj::SearchAlongRoute(const tq7Api::IRoute*, const tq7Api::IString* text) {
  int32 kinds = 0;
  const uint32 flags = GetDatasetFlags(&kinds);
  // From the route's first waypoint.
  const CRoutingEngine* route = GetRoute();
  // The start point comes from the route GetRoute returns, not from the argument. A missing route,
  // list or first waypoint leaves the pointer null and ends with -15.
  const TWayPoint* first = route && route->GetWaypoints() ? route->GetWaypoints()->GetWaypoint(0) : nullptr;
  if (!first) {
    m_nError = -15;
    return false;
  }
  const vec2i p = first->GetPosition();
  return StartSearch(eModeRoute, kinds, 2, flags, 0, text, p.x, p.y, -15);
}

bool CAtomicSearchObj::SearchAddress(const tq7Api::IAddressInfo*) {
  if (m_bBusy || !m_pPreferences) return false;
  m_start.SetValue(NowMicroseconds());
  m_nMode = eModeAddress;
  GetDatasetFlags(&m_nResultKinds);
  m_bBusy = true;
  return Execute(0);
}

bool CAtomicSearchObj::Search(const tq7Api::IString* text, const CJSRLandmark* parent,
                              tq7Api::IGuidedAddressSearch::TAddressDetailLevel& level) {
  if (m_bBusy || !m_pPreferences) return false;
  TQ7_LOG(TQ7_LOG_VERBOSE, "=====>> CAtomicSearchObj::Search(2) - String[%s], level[%d]",
          text ? Utf8(*text).c_str() : "", int32(level));
  // Each level becomes a single bit, which is why the test for 16 or 32 further down can use a
  // mask: level 5 gives 4, level 12 gives 16. A level that is not listed ends with -15.
  uint32 scenario;
  switch (int32(level)) {
    case 1: scenario = 1; break;
    case 2: scenario = 2; break;
    case 5: scenario = 4; break;
    case 8: scenario = 8; break;
    case 12: scenario = 16; break;
    case 13: scenario = 32; break;
    default:
      m_nError = -15;
      return false;
  }
  TSearchInput& in = m_input;
  in.addressStep[TSearchInput::eLocationCode] = -1;
  int32 x = 0, y = 0;
  if (m_pPreferences->GetReferencePosition().IsValid()) ToPair(m_pPreferences->GetReferencePosition(), x, y);
  // A parent with level 0 and location code -1 names a whole country without a place in a map. It
  // is then found through its ISO code instead of the tagged codes.
  const bool country = parent && parent->GetTaggedValue(kResultKey, u"_ML") == 0 &&
                       parent->GetTaggedValue(kResultKey, u"_MC") == -1;
  std::string iso;
  if (country) {
    const tq7Api::IString& code = parent->GetAddressInfo().GetField(14);
    iso = Utf8(code);
    // Only a three-letter code is looked up. Another length gives -1, and row 0 is turned down
    // like a code that is not found.
    const int32 row = code.GetLength() == 3 ? CountryIndexFromIso3(iso.c_str()) : -1;
    if (row < 1 || !CountryRow(row)) {
      m_nError = -15;
      return false;
    }
    in.addressStep[TSearchInput::eAreaCode] = 0;
    in.addressStep[TSearchInput::eLevel] = 0;
    // The real reference position is put aside while the country's centre goes through BuildInput,
    // so that the installed map is looked up inside the country. It returns to in.position before
    // the search is queued.
    in.savedPosition = vec2i(x, y);
    x = CountryRow(row)->centre[0];
    y = CountryRow(row)->centre[1];
    scenario = uint32(level);
  } else if (parent) {
    // The tags _MC, _MA and _ML on the parent carry its location code, area code and level, so the
    // next step can go on from that result. Setting x to -1 makes BuildInput keep the parent's
    // position.
    in.addressStep[TSearchInput::eLocationCode] = parent->GetTaggedValue(kResultKey, u"_MC");
    in.addressStep[TSearchInput::eAreaCode] = parent->GetTaggedValue(kResultKey, u"_MA");
    in.addressStep[TSearchInput::eLevel] = parent->GetTaggedValue(kResultKey, u"_ML");
    in.position = parent->GetIntCoordinates();
    x = -1;
  }
  m_start.SetValue(NowMicroseconds());
  m_nMode = eModeLevel;
  m_nResultKinds = 256;
  if (m_pContainer) m_pContainer->OnSearchStarting();
  if (!BuildInput(7, 1, scenario, text, x, y)) {
    m_nError = -1;
    return false;
  }
  // Levels 12 and 13 also need the name of the parent. It follows the text after a carriage
  // return: text 12 under Main Street gives 12, a carriage return, then Main Street.
  if (scenario & (16 | 32)) {
    in.query.Append(u"\r");
    in.query.Append(parent ? parent->GetName().GetBuffer() : u"");
  }
  if (country) {
    tq7PWString tail;
    tail.AssignUTF8(("<ISO>" + iso + "<\\ISO>").c_str());
    in.query.Append(tail.GetString());
    in.position = in.savedPosition;
  }
  m_bBusy = true;
  return Execute(0);
}

bool CAtomicSearchObj::SearchAreasNear(int32 x, int32 y) {
  NotifyStart(true);
  if (!BuildInput(1, 32, 0, nullptr, x, y)) {
    CloseStores();
    m_nError = -15;
    m_bBusy = false;
    return false;
  }
  // a refused object is gone when Execute returns: nothing of it is touched after
  m_bBusy = true;
  return Execute(0);
}

// Works in two steps. Anything but 1 tells the listener, clears the error and hands the object to
// the container, whose answer is returned. Step 1 starts the search and returns true even on
// failure: the reason is then in m_nError, and IsFinished answers 1 because m_bBusy is off and
// there is no m_pSearch.
bool CAtomicSearchObj::Execute(int32 step) {
  if (step != 1) {
    NotifyStart(false);
    m_nError = 0;
    return m_pContainer && m_pContainer->AddSearch(this);
  }
  // Cancel clears m_bBusy while the object still waits in the queue, so a search cancelled before
  // its turn is not started here.
  if (!m_bBusy) return true;
  m_pSearch = CSearch::Create(this);
  if (!m_pSearch) {
    CloseStores();
    m_nError = -14;
    m_bBusy = false;
    return true;
  }
  if (!AttachDatasets()) {
    delete m_pSearch;
    m_pSearch = nullptr;
    CloseStores();
    m_nError = -1;
    m_bBusy = false;
    return true;
  }
  // No dataset was attached, for instance because no option was set and no selected store could be
  // opened. This counts as bad input (-15), not as a search without results.
  if (!m_pSearch->HasSearchables()) {
    delete m_pSearch;
    m_pSearch = nullptr;
    CloseStores();
    m_nError = -15;
    m_bBusy = false;
    return true;
  }
  tq7ApiImpl::TStringImpl query(m_input.query.GetString() ? m_input.query.GetString() : u"");
  switch (m_nMode) {
    case eModeAddress:
    case eModeText:
    case eModeLevel:
      m_pSearch->SetPosition(m_input.position);
      m_pSearch->SetRadius(m_input.datasetLimit);
      m_pSearch->SetMaxResults(m_input.maxResults);
      m_pSearch->StartTextSearch(query);
      break;
    case eModeRoute:
      // Along the route from its start: the map search reads the route.
      m_pSearch->SetPosition(m_input.position);
      m_pSearch->SetRadius(m_input.datasetLimit);
      m_pSearch->SetMaxResults(m_input.maxResults);
      m_pSearch->StartTextSearch(query);
      break;
    case eModeAreas:
      // the models run the prepared input: the areas at its position
      m_pSearch->SetPosition(m_input.position);
      m_pSearch->SetMaxResults(m_input.maxResults);
      m_pSearch->StartTextSearch(query);
      break;
    case eModeReverse:
    case eModeAround:
      // Back to degrees with latitude first, so y comes before x: y 5225000 is passed as 52.25.
      m_pSearch->StartSearchAround(m_input.position.y / 100000.0, m_input.position.x / 100000.0, &query);
      break;
    default:
      TQ7_ASSERT_TEXT(false, "false");
      break;
  }
  return true;
}

bool CAtomicSearchObj::TimedOut() const {
  // Whole seconds are compared with a strict greater-than: with a limit of 30, 30.9 seconds count
  // as 30 and the search goes on until 31.
  const int64 elapsed = (NowMicroseconds() - m_start.GetValue()) / 1000000;
  return m_pPreferences && elapsed > m_pPreferences->GetNumber1();
}

// Only asks the search to stop; m_pSearch stays until Finish. The error set here survives, because
// Finish reads the search's own status only while m_nError is 0, and m_bCancelled keeps Step from
// checking again.
void CAtomicSearchObj::CancelSearch(int32 reason, int32 error) {
  if (m_pSearch) m_pSearch->Cancel(reason);
  m_nError = error;
  m_bCancelled = true;
}

void CAtomicSearchObj::Step() {
  if (m_bCancelled || !m_pSearch) return;
  CheckProgress();
}

// Without a CSearch the object either still waits for its turn (busy, 0) or has failed or ended
// (not busy, 1).
int32 CAtomicSearchObj::IsFinished() {
  if (!m_pSearch) return m_bBusy ? 0 : 1;
  return m_pSearch->IsFinished() ? 1 : 0;
}

// Turns the algorithm's error and hint into the codes the listener gets. Error 15 counts as
// success, and hints 20 and 22 turn a success into -16, with which results are still published. 11
// and 14 give the codes of a user cancel (-3) and a timeout (-37).
int32 CAtomicSearchObj::MapAlgorithmError(int32 error, int32 hint) {
  switch (error) {
    case 0: return hint == 20 || hint == 22 ? -16 : 0;
    case 10: return -11;
    case 11: return -3;
    case 13: return -14;
    case 14: return -37;
    case 15: return 0;
    case 16: return -23;
    case 17: return -24;
    default: return -1;
  }
}

void CAtomicSearchObj::Finish() {
  // An error set earlier, by a cancel, a timeout or a lost connection, wins over the status of the
  // search.
  if (m_pSearch && m_nError == 0) {
    int32 e = 0, h = 19;
    m_pSearch->GetStatus(e, h);
    m_nError = MapAlgorithmError(e, h);
    TQ7_LOG(TQ7_LOG_VERBOSE, "<<===== CAtomicSearchObj::NotifyFinish - AlgError( %d ), AlgHint( %d ) -> Error( %d )", e, h,
            m_nError);
  }
  m_bBusy = false;
  // These codes can come with results worth keeping. With another error nothing is published and
  // the search is simply deleted below.
  if (m_pSearch && (m_nError == 0 || m_nError == -11 || m_nError == -16 || m_nError == -24 || m_nError == -37)) {
    if (m_pSearch->Count() > 0 || GetAreaResultCount() != 0) {
      // Results turn -24 and -11 into success. This has to come before PublishResults, which
      // copies landmarks only for 0 and -16.
      if (m_nError == -24 || m_nError == -11) m_nError = 0;
      PublishResults();
    }
    m_pSearch->ReleaseFinished();
  }
  // The combined search is done with its datasets: the stores close.
  delete m_pSearch;
  m_pSearch = nullptr;
  CloseStores();
  // Told last, when m_bBusy is off, the CSearch is deleted and the stores are closed, so the
  // listener meets an idle object.
  NotifyComplete();
}

int32 CAtomicSearchObj::GetResultCount() { return m_pSearch ? m_pSearch->Count() : 0; }

bool CAtomicSearchObj::CopyResult(int32 index, CJSRLandmark& out) { return m_pSearch && m_pSearch->CopyAt(index, &out); }

// The caller's own list is used when there is one; otherwise the holder's list, which is made here
// on first need. The error check follows that, so the holder may get an empty list from a search
// that copies nothing.
void CAtomicSearchObj::PublishResults() {
  TLandmarkList* list = m_pList;
  if (!list && m_pHolder) {
    if (!*m_pHolder) *m_pHolder = new tq7ApiImpl::CLandmarkListImpl();
    list = *m_pHolder;
  }
  if (!list || (m_nError != 0 && m_nError != -16) || !m_pPreferences) return;
  int32 n = GetResultCount();
  if (n > m_pPreferences->GetMaxResults()) n = m_pPreferences->GetMaxResults();
  // Holds the list entry being filled and stays set while that entry is unused. With three results
  // of which the second has no valid position, the second entry is cleared and takes the third
  // result, and the list ends with two.
  tq7Api::ILandmark* entry = nullptr;
  for (int32 i = 0; i < n; ++i) {
    if (!entry && !(entry = list->AddNew())) break;
    CJSRLandmark* l = dynamic_cast<CJSRLandmark*>(entry);
    if (!l || !CopyResult(i, *l)) continue;
    // An entry without a valid position is used again for the next result.
    if (l->GetQualifiedCoordinates().GetCoordinates().IsValid()) {
      entry = nullptr;
    } else {
      l->Clear();
    }
  }
  // The last entry added found no usable result. It is the newest one, so it is taken from the end
  // of the list.
  if (entry) list->Remove(list->Count() - 1);
}

// True means a running search was asked to stop and its end will come through Finish; a second
// call keeps the first error. False means there was no running search: a waiting object is dropped
// at once, with no NotifyComplete from here.
bool CAtomicSearchObj::Cancel() {
  if (m_pSearch) {
    if (!m_bCancelled) CancelSearch(CSearch::kReasonUser, -3);
    return true;
  }
  CloseStores();
  m_nError = -3;
  m_bBusy = false;
  return false;
}

// Gives the CSearch created just before plain pointers to the datasets; this object stays their
// owner and deletes them after the CSearch. The subclasses call this version first and then add
// their map model.
bool CAtomicSearchObj::AttachDatasets() {
  if (m_input.datasetFlags & 4) {
    TQ7_ASSERT_TEXT(!m_pWorldMapCitySearchModel, "NULL == m_pWorldMapCitySearchModel");
    if (!m_pWorldMapCitySearchModel) {
      // On the map of the search (the offline map when the position names none).
      const int32 mapId = m_input.mapId != kNoPosition ? m_input.mapId : m_input.offlineMapId;
      m_pWorldMapCitySearchModel = new CWorldMapLocationsSearchModel(m_pEngine, m_pPreferences, uint32(mapId));
      if (m_pWorldMapCitySearchModel) {
        // The own limit, or the default one when the own is unbounded.
        typedef tq7ApiImpl::TGeocodingPreferencesImpl TPrefs;
        const int32 own = m_pPreferences ? m_pPreferences->GetMaxResults() : -1;
        m_pWorldMapCitySearchModel->maxResults = own == TPrefs::kNoLimit ? TPrefs::kDefaultMaxResults : own;
        m_pSearch->AddSearchable(m_pWorldMapCitySearchModel);
      }
    }
  }
  if (m_bLocalSearch) {
    TQ7_ASSERT_TEXT(!m_pZembraLocalSearch, "m_pZembraLocalSearch == NULL");
    if (!m_pZembraLocalSearch) m_pZembraLocalSearch = new CLocalSearchDataset();
    if (m_pZembraLocalSearch && m_pZembraLocalSearch->IsMade()) m_pSearch->AddSearchable(m_pZembraLocalSearch);
  }
  for (CLandmarkStoreDataset* d : m_stores) m_pSearch->AddSearchable(d);
  if (m_pVirtualStore) m_pSearch->AddSearchable(m_pVirtualStore);
  return true;
}

void CAtomicSearchObj::NotifyStart(bool value) {
  if (!m_pListener) return;
  navservice::TCallOut call;
  m_pListener->NotifyStart(value);
}

void CAtomicSearchObj::NotifyProgress(int32 percent) {
  if (!m_pListener) return;
  navservice::TCallOut call;
  m_pListener->NotifyProgress(percent);
}

void CAtomicSearchObj::NotifyComplete() {
  if (!m_pListener) return;
  navservice::TCallOut call;
  m_pListener->NotifyComplete(m_nError, nullptr);
}

// ---------------------------------------------------------------------------

CAtomicOfflineSearchObj::~CAtomicOfflineSearchObj() {
  // The combined search reads the model: it goes first.
  delete m_pSearch;
  m_pSearch = nullptr;
  delete m_pOfflineMapLocationsSearchModel;
}

bool CAtomicOfflineSearchObj::BuildInput(int32 type, uint32 datasetFlags, uint32 scenario,
                                         const tq7Api::IString* text, int32 x, int32 y) {
  if (!CAtomicSearchObj::BuildInput(type, datasetFlags, scenario, text, x, y)) return false;
  TSearchInput& in = m_input;
  const int32 kind = type & 15;
  // Types 6 and 7 are address steps, whose map comes from the location code below. The others
  // search the map found at the position.
  if (kind != 6 && kind != 7) in.offlineMapId = in.mapId;
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  if (in.offlineMapId == kNoPosition && scene && scene->GetMultiMapMgr().GetMapCount() == 1) {
    // No installed map names the position: the one open map.
    in.offlineMapId = int32(scene->GetMultiMapMgr().GetMapIdAt(0));
  }
  // From bit 8 upwards a location code holds the map id, with the country in the low byte: 0x1203
  // is country 3 of map 0x12. A complete code therefore overrules the map chosen above. -1 and -2
  // mark values that are not set.
  if ((kind == 6 || kind == 7) && in.addressStep[TSearchInput::eLocationCode] != -1 &&
      in.addressStep[TSearchInput::eParentValue] != -2 && in.addressStep[TSearchInput::eAreaCode] != -2)
    in.offlineMapId = int32(uint32(in.addressStep[TSearchInput::eLocationCode]) >> 8);
  const bool completeCode = in.addressStep[TSearchInput::eLocationCode] != -1 &&
                            in.addressStep[TSearchInput::eParentValue] != -2 &&
                            in.addressStep[TSearchInput::eAreaCode] != -2;
  // Country names are loaded when the search may have to find the country by name: for a free text
  // search, and for an address step without a complete code unless the scenario has bit 0x80 or
  // 0x400.
  if (kind == 0 || ((kind == 6 || kind == 7) && !completeCode && !(in.scenario & 0x480))) CheckCountryNames();
  // The smallest rise in percent that TellProgress reports: 5 points for app variant 32, otherwise
  // 1.
  m_nProgressStep = tq7Platform::GetAppVariant() == 32 ? 5 : 1;
  return true;
}

void CAtomicOfflineSearchObj::CheckCountryNames() {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  CInstalledMapsList* list = scene ? scene->GetInstalledMaps() : nullptr;
  if (!list) return;
  CQTMultiMapMgr& maps = scene->GetMultiMapMgr();
  bool opened = false;
  uint32 previous = 0;
  for (uint32 i = 0; i < list->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* entry = list->GetEntry(i);
    // Skips repeats of a map only when its entries follow one another. The opened flag is needed
    // because previous starts at 0, and a first map with id 0 would otherwise be passed over.
    if (!entry || (opened && entry->mapId == previous)) continue;  // one opening for one map's entries
    previous = entry->mapId;
    opened = true;
    CQTMapMgr* map = maps.CreateMap(entry->mapId);
    if (!map) continue;
    // the names of every country block of the map's regions
    for (uint32 b = 0; b < list->GetCountryBlockCount(); ++b) {
      const CInstalledMapsList::TCountryBlock* block = list->GetCountryBlock(b);
      const CInstalledMapsList::TRegion* owner =
          block && block->owner >= 0 ? list->GetRegion(uint32(block->owner), false) : nullptr;
      // The block has to be selected right before FillAdmCtryNames, which takes no argument saying
      // which block it should read. A block whose region belongs to another map is passed over.
      if (!owner || owner->mapId != entry->mapId || !list->SelectCountryBlock(int32(b))) continue;
      map->GetMapDB().FillAdmCtryNames();
    }
    maps.ReleaseMap(entry->mapId);
  }
}

bool CAtomicOfflineSearchObj::AttachDatasets() {
  if (!CAtomicSearchObj::AttachDatasets()) return false;
  if (!(m_input.datasetFlags & (1 | 2 | 32))) return true;
  // The model is made once and kept for later searches. It holds a pointer to m_input, so it sees
  // each new input without being told.
  if (!m_pOfflineMapLocationsSearchModel && !(m_pOfflineMapLocationsSearchModel = new COfflineMapLocationsSearchModel(&m_input))) return false;
  if (m_pRoute) m_pOfflineMapLocationsSearchModel->SetRoute(m_pRoute);
  m_pSearch->AddSearchable(m_pOfflineMapLocationsSearchModel);
  return true;
}

void CAtomicOfflineSearchObj::Finish() {
  // A search that ends between two progress checks still tells its last
  // progress (100 once it has finished) before the completion.
  if (!m_bCancelled && m_pSearch) TellProgress(true);
  CAtomicSearchObj::Finish();
}

void CAtomicOfflineSearchObj::CheckProgress() {
  if (TimedOut()) {
    CancelSearch(CSearch::kReasonTimeout, -37);
    return;
  }
  TellProgress(false);
}

// Reports a change once, and only when it reaches the step: with a step of 5 and 10 told last, 14
// stays silent and 15 is told. 100 is told whatever the difference. Finish passes true, so that
// only a missing 100 is made up for.
void CAtomicOfflineSearchObj::TellProgress(bool onlyComplete) {
  if (!m_pOfflineMapLocationsSearchModel) return;
  const int32 percent = m_pOfflineMapLocationsSearchModel->GetProgressPercent();
  if (percent == m_nLastProgress) return;
  if (percent == 100 || (!onlyComplete && percent - m_nLastProgress >= m_nProgressStep)) {
    m_nLastProgress = percent;
    NotifyProgress(percent);
  }
}

// ---------------------------------------------------------------------------

bool CAtomicGuidedSearchOffObj::GuidedSearch(const tq7Api::IString* text, int32 scenario, bool immediate) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "=====>> CAtomicGuidedSearchOffObj::GuidedSearch - String[%s], scenario[%d]",
          text ? Utf8(*text).c_str() : "", scenario);
  if (!m_pPreferences || m_bBusy) return false;
  m_start.SetValue(NowMicroseconds());
  m_nMode = eModeLevel;
  m_nResultKinds = 8;
  m_nScenario = scenario;
  if (m_pContainer) m_pContainer->OnSearchStarting();
  int32 x = kNoPosition, y = kNoPosition;
  if (!(scenario & kNoPositionNeeded) && !ReferencePosition(x, y)) {
    m_nError = -15;
    return false;
  }
  // A guided step uses one map dataset. Flag 2 is taken only when option 5 is on and option 2 is
  // off; in the other cases it is 1.
  uint32 kind = m_pPreferences->GetOption2() ? 1 : m_pPreferences->GetOption5() ? 2 : 1;
  TSearchInput& in = m_input;
  in.addressStep[TSearchInput::eLocationCode] = -1;
  bool fallback = false;
  vec2i saved(x, y);
  if (m_pCountry) {
    // A country with a usable location code is addressed by that code. Only without one is its ISO
    // code used, through the country table.
    if (m_pCountry->GetAreaValue() != -2 && m_pCountry->GetLocationId() >= 0) {
      in.addressStep[TSearchInput::eLocationCode] = m_pCountry->GetLocationId();
    } else if (m_pCountry->GetCountryCode().GetCode() != 0) {
      const int32 row = CountryIndexFromIso3(m_pCountry->GetCountryCode().GetStringA());
      if (row < 1 || !CountryRow(row)) {
        m_nError = -15;
        return false;
      }
      fallback = true;
      // The country's centre stands in for the reference position, so BuildInput looks up the map
      // that covers the country. The saved position goes back into the input after PrepareContext.
      x = CountryRow(row)->centre[0];
      y = CountryRow(row)->centre[1];
    }
  }
  const CJSRLandmark* parent = dynamic_cast<const CJSRLandmark*>(m_pParent);
  TQ7_ASSERT_TEXT(!((scenario & kCountryContext) && parent), "false");
  if ((scenario & kParentContext) && parent) {
    in.addressStep[TSearchInput::eAreaCode] = parent->GetTaggedValue(kResultKey, u"_MA");
    in.addressStep[TSearchInput::eLocationCode] = parent->GetTaggedValue(kResultKey, u"_MC");
    in.addressStep[TSearchInput::eLevel] = parent->GetTaggedValue(kResultKey, u"_ML");
  }
  if ((scenario & kCountryCodes) && m_pCountry) {
    in.addressStep[TSearchInput::eAreaCode] = m_pCountry->GetAreaValue();
    in.addressStep[TSearchInput::eLocationCode] = m_pCountry->GetLocationId();
    in.addressStep[TSearchInput::eLevel] = m_pCountry->GetLevel();
    in.addressStep[TSearchInput::eCountryValue] = m_pCountry->GetCountryValue();
  }
  if (scenario & kAnyParent) {
    if (!parent) {
      m_nError = -15;
      return false;
    }
    // The step searches from the parent, so its position is set here and x becomes -1 to make
    // BuildInput leave it alone. Option 5 no longer counts: the dataset is 1.
    in.position = parent->GetIntCoordinates();
    x = -1;
    kind = 1;
  }
  // The offline keyword search refuses the guided type (6) as obsolete: the
  // step goes to it as an address step (7) with the bit of the level it
  // asks for; the step's own scenario stays the object's context.
  if (!BuildInput(7, kind, OfflineStepScenario(scenario), text, x, y)) {
    CloseStores();
    m_nError = -1;
    m_bBusy = false;
    return false;
  }
  if (scenario & kStreetParent) {
    in.query.Append(u"\r");
    // The parent is used without a check, so kStreetParent has to be covered by kAnyParent, whose
    // branch above has already returned when there is no parent.
    in.query.Append(parent->GetName().GetBuffer() ? parent->GetName().GetBuffer() : u"");
  }
  PrepareContext();
  // Has to follow PrepareContext, which may put the centre of the country into in.position.
  if (fallback) in.position = saved;
  m_bBusy = true;
  return Execute(immediate ? 1 : 0);
}

// Translates guided scenarios into the same single bits Search uses for its levels, so 294 becomes
// 4, like level 5. Pairs such as 294 and 8486 differ only in bit 0x2000, which does not change the
// step. A value not listed passes unchanged.
uint32 CAtomicGuidedSearchOffObj::OfflineStepScenario(int32 scenario) {
  switch (scenario) {
    case 5:
    case 0x2005: return 1;  // countries (no context)
    case 8486:
    case 294: return 4;     // cities
    case 8742:
    case 550:
    case 34: return 8;      // streets
    case 8372:
    case 180: return 16;    // house numbers
    case 9270: return 32;   // crossings
    default: return uint32(scenario);
  }
}

int32 CAtomicGuidedSearchOffObj::PrepareContext() {
  TSearchInput& in = m_input;
  // Reads the object's own scenario, not in.scenario: that one holds the translated level bit and
  // has lost the context bits tested here.
  const int32 scenario = m_nScenario;
  const CJSRLandmark* parent = dynamic_cast<const CJSRLandmark*>(m_pParent);
  if (!(scenario & kAnyParent)) {
    if ((scenario & kCountryContext) && m_pCountry) {
      int32 x, y;
      ToPair(m_pCountry->GetCentre(), x, y);
      in.position = vec2i(x, y);
    }
    if (!m_pCountry || m_pCountry->GetLocationId() < 0) {
      in.addressStep[TSearchInput::eLocationCode] = -1;
    } else {
      in.addressStep[TSearchInput::eLocationCode] = m_pCountry->GetLocationId();
      in.addressStep[TSearchInput::eAreaCode] = m_pCountry->GetAreaValue();
      in.addressStep[TSearchInput::eCountryValue] = m_pCountry->GetCountryValue();
      in.addressStep[TSearchInput::eLevel] = m_pCountry->GetLevel();
    }
  } else if (parent) {
    in.addressStep[TSearchInput::eAreaCode] = parent->GetTaggedValue(kResultKey, u"_MA");
    in.addressStep[TSearchInput::eLocationCode] = parent->GetTaggedValue(kResultKey, u"_MC");
    in.addressStep[TSearchInput::eLevel] = parent->GetTaggedValue(kResultKey, u"_ML");
    in.position = parent->GetIntCoordinates();
  }
  return 0;
}

uint32 CAtomicGuidedSearchOffObj::GetAreaResultCount() {
  return IsCountryStep() && m_pSearch ? uint32(m_pSearch->Count()) : 0;
}

bool CAtomicGuidedSearchOffObj::SearchCountries(int32 x, int32 y) {
  if (m_bBusy || !m_pPreferences) return false;
  m_start.SetValue(NowMicroseconds());
  m_nMode = eModeAreas;
  m_nResultKinds = 512;
  // Stays with the object as its context, while the input gets 1 from OfflineStepScenario.
  // PrepareContext and PublishResults go by the object's own step.
  m_nScenario = 5;
  if (m_pContainer) m_pContainer->OnSearchStarting();
  // The offline keyword search lists the countries of the map at the
  // position as the country step of an address (no text, no context).
  m_input.addressStep[TSearchInput::eLocationCode] = -1;
  if (!BuildInput(7, 32, OfflineStepScenario(5), nullptr, x, y)) {
    CloseStores();
    m_nError = -15;
    m_bBusy = false;
    return false;
  }
  // a refused object is gone when Execute returns: nothing of it is touched after
  m_bBusy = true;
  return Execute(0);
}

bool CAtomicGuidedSearchOffObj::GetAreaResult(int32 index, tq7ApiImpl::TAdminAreaResult& item,
                                              tq7PWString& name) {
  CJSRLandmark country;
  if (!m_pSearch || !m_pSearch->CopyAt(index, &country)) return false;
  // A country of the map search: its location code, its centre and name.
  const vec2i p = country.GetIntCoordinates();
  item.x = p.x;
  item.y = p.y;
  item.values[1] = country.GetTaggedValue(kResultKey, u"_MC");
  item.area = 0;
  item.level = 0;
  // The low byte of the location code is the country's row: 0x1203 gives 3. The bits above it are
  // the map id.
  item.country = item.values[1] & 0xFF;
  const std::u16string plain(country.GetName().GetBuffer() ? country.GetName().GetBuffer() : u"");
  const char* iso = CountryIso3FromIndex(item.country);
  // The name is prefixed with the ISO code in brackets, as in [DEU]Deutschland. A country without
  // a code keeps its plain name.
  const std::u16string tagged = iso ? u"[" + std::u16string(iso, iso + 3) + u"]" + plain : plain;
  name.Assign(tagged.c_str());
  // Points into the buffer of name, so name must live and stay unchanged for as long as item is
  // read. PublishResults declares both in the same loop body for that reason.
  item.name = name.GetString();
  return true;
}

void CAtomicGuidedSearchOffObj::PublishResults() {
  if (!IsCountryStep()) {
    // Landmark results go to the holder's list only.
    m_pList = nullptr;
    CAtomicSearchObj::PublishResults();
    return;
  }
  if (!m_pAdminAreas || GetAreaResultCount() < 1) return;
  if (!*m_pAdminAreas) *m_pAdminAreas = new tq7ApiImpl::TAdminAreaList();
  TAdminAreaList* list = *m_pAdminAreas;
  if (!list) return;
  for (uint32 i = 0; i < GetAreaResultCount(); ++i) {
    tq7ApiImpl::TAdminAreaResult item;
    tq7PWString name;
    if (!GetAreaResult(int32(i), item, name)) break;
    tq7ApiImpl::TAdminAreaImpl area;
    tq7ApiImpl::FillAdminArea(item, area);
    if (list->Add(area) != 0) break;
  }
}

// ---------------------------------------------------------------------------

CAtomicOnlineSearchObj::~CAtomicOnlineSearchObj() {
  // No reply may stream into the object once it is gone.
  HTTPOffboard* client = m_pEngine ? m_pEngine->GetOffboard() : nullptr;
  if (client && m_pOnlineMapLocationsSearchModel) client->CancelSearch(this);
  // The combined search reads the model: it goes first.
  delete m_pSearch;
  m_pSearch = nullptr;
  delete m_pOnlineMapLocationsSearchModel;
}

// Takes a piece of the service's reply. False means that there is no model to take it or that the
// model refused it.
bool CAtomicOnlineSearchObj::OnOnlineData(const uint8* data, uint32 size) {
  return m_pOnlineMapLocationsSearchModel && m_pOnlineMapLocationsSearchModel->FeedReply(data, size);
}

bool CAtomicOnlineSearchObj::BuildInput(int32 type, uint32 datasetFlags, uint32 scenario,
                                        const tq7Api::IString* text, int32 x, int32 y) {
  // An along-route search sends the route's links: without a route there
  // is nothing to send.
  if ((type & 15) == 2 && !m_pRoute) return false;
  if (!CAtomicSearchObj::BuildInput(type, datasetFlags, scenario, text, x, y)) return false;
  // The links come after the base version, because that is what sets lastLinkIndex from guidance.
  return (type & 15) != 2 || AddRouteLinks();
}

// Writes the links still ahead into the input, from lastLinkIndex down to the link where the
// backward walk ended. With lastLinkIndex 6 and start 3 the records are 6, 5, 4 and 3, which is
// the 6 - 3 + 1 reserved. A false result makes BuildInput fail, so no search is started.
bool CAtomicOnlineSearchObj::AddRouteLinks() {
  TSearchInput& in = m_input;
  in.routeLinks.clear();
  in.linkDetails.clear();
  CPathLinkArray& links = m_pRoute->GetPathLinkArray();
  const int32 n = int32(links.size());
  // -1 stands for the whole route. On an empty route this gives -1 again, and the check below
  // refuses it.
  if (in.lastLinkIndex == -1) in.lastLinkIndex = n - 1;
  if (n == 0 || in.lastLinkIndex < 0 || in.lastLinkIndex >= n) return false;
  int32 start = -1;
  if (!m_pRoute->FindLinkBackwards(uint32(in.lastLinkIndex), in.startArgument, start) || start > in.lastLinkIndex)
    return false;
  // A walk that ends on the destination's link answers -1: the records run
  // to the destination.
  if (start < 0) start = 0;
  if (!in.routeLinks.reserve(uint32(in.lastLinkIndex - start + 1))) return false;
  for (int32 k = in.lastLinkIndex; k >= start; --k) {
    const TLinkPathData& l = links[uint32(k)];
    TSearchLinkRecord r;
    r.wordA = l.m_nLinkOffset;
    r.wordB = l.m_nTileID;
    r.linkClass = uint8(l.m_nLinkType & 0x0F);
    r.packedValue = TSearchLinkRecord::Pack((l.m_nLinkFlags & ePathLinkAgainst) != 0, l.m_nWayPointNum);
    // A link a waypoint cuts carries where it is cut.
    if (l.m_nWayPointNum != TQ7SHORT_MAX) {
      TSearchGeometryRecord g;
      if (!m_pRoute->GetPathLinkDetails(k, g.values)) return false;
      // Read before push_back, so it is the index the new detail record is about to get: 0 for the
      // first link that a waypoint cuts.
      r.detailIndex = uint8(in.linkDetails.size() % 256);
      if (!in.linkDetails.push_back(g)) return false;
    }
    if (!in.routeLinks.push_back(r)) return false;
  }
  return true;
}

bool CAtomicOnlineSearchObj::AttachDatasets() {
  if (!CAtomicSearchObj::AttachDatasets()) return false;
  if (!(m_input.datasetFlags & (1 | 2 | 32))) return true;
  if (m_pOnlineMapLocationsSearchModel) {
    TQ7_ASSERT_TEXT(false, "NULL == m_pOnlineMapLocationsSearchModel");
    return false;
  }
  HTTPOffboard* client = m_pEngine ? m_pEngine->GetOffboard() : nullptr;
  // the geocoding service counts the transfer
  TOffboardDataTransferStatistics* statistics = dynamic_cast<TOffboardDataTransferStatistics*>(m_pContainer);
  // The model gets this object to pass reply data to and the address of m_input, so both have to
  // outlive it. The destructor cancels the client's search first for the same reason.
  m_pOnlineMapLocationsSearchModel = new COnlineMapLocationsSearchModel(client, statistics, this, &m_input);
  if (!m_pOnlineMapLocationsSearchModel) return false;
  // The model joins the combined search only once it is initialized. After a failure it is deleted
  // and the pointer cleared, and Execute ends the search with -1.
  if (!m_pOnlineMapLocationsSearchModel->Initialize()) {
    delete m_pOnlineMapLocationsSearchModel;
    m_pOnlineMapLocationsSearchModel = nullptr;
    return false;
  }
  m_pSearch->AddSearchable(m_pOnlineMapLocationsSearchModel);
  return true;
}

void CAtomicOnlineSearchObj::CheckProgress() {
  // The connection is checked before the time, so a search that has lost its connection and is
  // also over its limit ends with -23.
  if (!m_pEngine || !m_pEngine->IsOffboardConnected()) {
    CancelSearch(CSearch::kReasonNoConnection, -23);
    return;
  }
  if (TimedOut()) CancelSearch(CSearch::kReasonTimeout, -37);
}

// ---------------------------------------------------------------------------

bool CAtomicGuidedSearchOnlineObj::GuidedSearch(const tq7Api::IString* text, int32 scenario, bool immediate) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "=====>> CAtomicGuidedSearchOnlineObj::GuidedSearch - String[%s], scenario[%d]",
          text ? Utf8(*text).c_str() : "", scenario);
  if (!m_pPreferences || m_bBusy) return false;
  m_start.SetValue(NowMicroseconds());
  m_nMode = eModeLevel;
  m_nResultKinds = 8;
  if (m_pContainer) m_pContainer->OnSearchStarting();
  int32 x = kNoPosition, y = kNoPosition;
  if (!(scenario & kNoPositionNeeded) && !ReferencePosition(x, y)) {
    m_nError = -15;
    return false;
  }
  NotifyStart(false);
  uint32 kind = m_pPreferences->GetOption2() ? 1 : m_pPreferences->GetOption5() ? 2 : 1;
  TSearchInput& in = m_input;
  in.addressStep[TSearchInput::eLocationCode] = -1;
  bool fallback = false;
  vec2i saved(x, y);
  if (m_pCountry) {
    // Taken as it stands when below -1, that is, with the top bit set; -1 itself means no code.
    // Other countries go through the ISO code and the country table, as in the offline step.
    if (m_pCountry->GetLocationId() < -1) {
      in.addressStep[TSearchInput::eLocationCode] = m_pCountry->GetLocationId();
    } else if (m_pCountry->GetCountryCode().GetCode() != 0) {
      const int32 row = CountryIndexFromIso3(m_pCountry->GetCountryCode().GetStringA());
      if (row < 1 || !CountryRow(row)) {
        m_nError = -15;
        return false;
      }
      fallback = true;
      x = CountryRow(row)->centre[0];
      y = CountryRow(row)->centre[1];
    }
  }
  const CJSRLandmark* parent = dynamic_cast<const CJSRLandmark*>(m_pParent);
  if (scenario & kAnyParent) {
    if (!parent) {
      m_nError = -15;
      return false;
    }
    // The reference position, or the country's centre, is kept beside the parent's position, which
    // becomes the position of the search.
    in.savedPosition = vec2i(x, y);
    in.position = parent->GetIntCoordinates();
    x = -1;
    kind = 1;
  }
  if (!BuildInput(6, kind, uint32(scenario), text, x, y)) {
    CloseStores();
    m_nError = -1;
    m_bBusy = false;
    return false;
  }
  if (scenario & kStreetParent) {
    in.query.Append(u"\r");
    in.query.Append(parent->GetName().GetBuffer() ? parent->GetName().GetBuffer() : u"");
  }
  PrepareContext();
  if (fallback) in.position = saved;
  m_bBusy = true;
  return Execute(immediate ? 1 : 0);
}

int32 CAtomicGuidedSearchOnlineObj::PrepareContext() {
  TSearchInput& in = m_input;
  // Online steps send their scenario untranslated, so the context bits can be read back from the
  // input itself.
  const int32 scenario = in.scenario;
  const CJSRLandmark* parent = dynamic_cast<const CJSRLandmark*>(m_pParent);
  if (!(scenario & kAnyParent)) {
    if ((scenario & kCountryContext) && m_pCountry) {
      int32 x, y;
      ToPair(m_pCountry->GetCentre(), x, y);
      in.position = vec2i(x, y);
    }
    // A non-negative code with an area value other than -2 is not sent: the step then goes out
    // with no location code. This is the reverse of the offline version, which drops negative
    // codes.
    if (!m_pCountry || (m_pCountry->GetAreaValue() != -2 && m_pCountry->GetLocationId() >= 0)) {
      in.addressStep[TSearchInput::eLocationCode] = -1;
    } else {
      in.addressStep[TSearchInput::eLocationCode] = m_pCountry->GetLocationId();
      in.addressStep[TSearchInput::eAreaCode] = m_pCountry->GetAreaValue();
      in.addressStep[TSearchInput::eCountryValue] = m_pCountry->GetCountryValue();
      in.addressStep[TSearchInput::eLevel] = m_pCountry->GetLevel();
      // Takes the map id out of the code and masks off the top bit that online codes carry:
      // 0x80001203 shifted by 8 is 0x800012, and the mask leaves map 0x12.
      const int32 mapId = int32((uint32(in.addressStep[TSearchInput::eLocationCode]) >> 8) & 0x7FFFFF);
      CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
      CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
      if (maps && maps->FindMapIndex(uint32(mapId)) >= 0) {
        // The step asks for the newest file of the country's map.
        in.mapId = mapId;
        const int32 file = maps->GetMaxFileNumber(uint32(mapId), false);
        if (file >= 0) in.mapFileNumber = file;
      }
    }
  } else if (parent) {
    in.addressStep[TSearchInput::eAreaCode] = parent->GetTaggedValue(kResultKey, u"_MA");
    in.addressStep[TSearchInput::eLocationCode] = parent->GetTaggedValue(kResultKey, u"_MC");
    in.addressStep[TSearchInput::eLevel] = parent->GetTaggedValue(kResultKey, u"_ML");
    in.position = parent->GetIntCoordinates();
  }
  return 0;
}

// Asks for the areas at the position with input type 1 and dataset flag 32, without text or
// address step. The offline version sends the same request as an address step of type 7.
bool CAtomicGuidedSearchOnlineObj::SearchCountries(int32 x, int32 y) {
  if (m_bBusy || !m_pPreferences) return false;
  m_start.SetValue(NowMicroseconds());
  m_nMode = eModeAreas;
  m_nResultKinds = 512;
  if (m_pContainer) m_pContainer->OnSearchStarting();
  if (!BuildInput(1, 32, 0, nullptr, x, y)) {
    CloseStores();
    m_nError = -15;
    m_bBusy = false;
    return false;
  }
  // a refused object is gone when Execute returns: nothing of it is touched after
  m_bBusy = true;
  return Execute(0);
}

// Counts the results of the online model alone, where the base class counts the combined search.
// Landmarks from stores are therefore not among the results of an online guided step.
int32 CAtomicGuidedSearchOnlineObj::GetResultCount() {
  if (!m_pOnlineMapLocationsSearchModel) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pOnlineMapLocationsSearchModel");
    return 0;
  }
  return m_pOnlineMapLocationsSearchModel->Count();
}

bool CAtomicGuidedSearchOnlineObj::CopyResult(int32 index, CJSRLandmark& out) {
  if (!m_pOnlineMapLocationsSearchModel) {
    TQ7_ASSERT_TEXT(false, "NULL != m_pOnlineMapLocationsSearchModel");
    return false;
  }
  if (index < 0 || index >= m_pOnlineMapLocationsSearchModel->Count()) return false;
  // CopyAt reports nothing back, so the range check before it is what decides between true and
  // false.
  m_pOnlineMapLocationsSearchModel->CopyAt(index, &out, 255);
  return true;
}

uint32 CAtomicGuidedSearchOnlineObj::GetAreaResultCount() {
  return m_pOnlineMapLocationsSearchModel ? m_pOnlineMapLocationsSearchModel->GetAdminAreaCount() : 0;
}

// item.name and item.second point into the two strings passed in, so these have to outlive item.
// PublishResults fills the area object before they go out of scope.
bool CAtomicGuidedSearchOnlineObj::GetAreaResult(int32 index, tq7ApiImpl::TAdminAreaResult& item, tq7PWString& name,
                                                 tq7PWString& second) {
  if (index < 0 || uint32(index) >= GetAreaResultCount()) return false;
  const TAdminData* a = m_pOnlineMapLocationsSearchModel->GetAdminArea(uint32(index));
  if (!a) return false;
  // The reply's area: its position pair, its three codes, its name and its
  // level, area, country and flags, its level names as the second text.
  item.x = int32(a->first);
  item.y = int32(a->second);
  item.values[0] = int32(a->packed);
  item.values[1] = int32(a->entryOffset);
  item.values[2] = int32(a->recordSize);
  item.level = int32(a->level);
  item.area = int32(a->subValue);
  item.country = int32(a->country);
  item.flags = a->flags;
  name.Assign(a->name);
  second.Assign(a->levelNames);
  item.name = name.GetString();
  item.second = second.GetString();
  return true;
}

void CAtomicGuidedSearchOnlineObj::PublishResults() {
  // Areas are added only if the landmarks went well: either there were none, or at least one new
  // entry reached the holder's list. With three landmarks and an error that blocks copying, the
  // count stays the same and the areas are left out too.
  bool copied = true;
  if (GetResultCount() > 0 && m_pHolder) {
    // A caller's own list is not used by the guided objects.
    m_pList = nullptr;
    const int32 before = *m_pHolder ? (*m_pHolder)->Count() : 0;
    CAtomicSearchObj::PublishResults();
    copied = *m_pHolder && (*m_pHolder)->Count() > before;
  }
  if (!copied || GetAreaResultCount() < 1 || !m_pAdminAreas) return;
  if (!*m_pAdminAreas) *m_pAdminAreas = new tq7ApiImpl::TAdminAreaList();
  TAdminAreaList* list = *m_pAdminAreas;
  if (!list) return;
  for (uint32 i = 0; i < GetAreaResultCount(); ++i) {
    tq7ApiImpl::TAdminAreaResult item;
    tq7PWString name, second;
    if (!GetAreaResult(int32(i), item, name, second)) break;
    tq7ApiImpl::TAdminAreaImpl area;
    tq7ApiImpl::FillAdminArea(item, area);
    if (list->Add(area) != 0) break;
  }
}

void CAtomicOnlineSearchObj::Finish() {
  // Has to run before the base version, which reads the search's status only while m_nError is 0.
  // The -1 set here also keeps the results from being published. An earlier cancel or timeout
  // keeps its own code.
  if (m_pSearch && m_nError == 0 && m_nOnlineError.load() != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "CAtomicOnlineSearchObj::Finish - the online search failed (%d)", m_nOnlineError.load());
    m_nError = -1;
  }
  CAtomicSearchObj::Finish();
}
