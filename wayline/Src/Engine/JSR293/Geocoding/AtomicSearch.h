// The atomic search objects: one search of the public search services from
// its set-up to its published results. The object fills the search input,
// makes the combined search with its datasets (the map search model, the
// selected landmark stores), watches time and progress, copies the results
// into the caller's list and tells the caller's listener, always with the
// engine's callback flag set.
#pragma once
#include "Engine/ApiImpl/Search.h"
#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/JSR293/Geocoding/AtomicSearchObj.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/Search/SearchInput.h"

#include <atomic>
#include <vector>

#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"

class CEngine;
class CLandmarkStore;
class CZembraLocalSearch;
class COfflineMapLocationsSearchModel;
class COnlineMapLocationsSearchModel;
class CWorldMapLocationsSearchModel;
namespace tq7Api {
class ILandmarkStore;
class ILandmarkStoresSelection;
}
namespace tq7ApiImpl {
class TGeocodingPreferencesImpl;
}

// A persistent landmark store searched as a dataset: by name for a text
// search, around the point within the radius otherwise, among the selected
// categories; the store stays open (through the store manager) as long as
// the dataset lives.
class CLandmarkStoreDataset : public ISearchLocationDataset, public ISearchResultSet, public tq7Alloc {
 public:
  // Opens the store; IsOpen() tells whether it opened as a persistent store.
  CLandmarkStoreDataset(CLandmarkStoreMgr* manager, int32 storeId);
  ~CLandmarkStoreDataset() override;
  CLandmarkStoreDataset(const CLandmarkStoreDataset&) = delete;
  CLandmarkStoreDataset& operator=(const CLandmarkStoreDataset&) = delete;
  bool IsOpen() const { return m_pStore != nullptr; }
  // Only the landmarks of these categories are found.
  void SelectCategories(tq7Api::ILandmarkStoresSelection& selection);

  int32 GetKind() const override { return kKindLandmarkStore; }
  ISearchResultSet* GetResultSet() override { return this; }
  void SetRadius(int32 metres) override { m_radius = metres; }
  void SetMaxResults(int32 value) override { m_maxResults = value; }
  void AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString* text) override;
  void AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32 mask) override;

  int32 Count() const override;
  const CJSRLandmark* GetAt(int32 index) override;
  void CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) override;

 private:
  CLandmarkStoreMgr* m_pManager;
  tq7Api::ILandmarkStore* m_pOpened = nullptr;
  CLandmarkStore* m_pStore = nullptr;
  int32 m_radius = 0;
  int32 m_maxResults = 0;
  CJSRLandmark* m_pScratch = nullptr;
};

// An in-memory landmark store searched as a dataset (kind 6): by the name
// containing the text (exact case) for a text search, within the radius
// around the point otherwise; it finds something only when the selection
// gives it category 0. The store is kept open by the store manager.
class CVirtualStoreDataset : public ISearchLocationDataset,
                             public ISearchResultSet,
                             public ILandmarkSearchListener,
                             public tq7Alloc {
 public:
  CVirtualStoreDataset(CLandmarkStoreMgr* manager, int32 storeId);
  ~CVirtualStoreDataset() override;
  CVirtualStoreDataset(const CVirtualStoreDataset&) = delete;
  CVirtualStoreDataset& operator=(const CVirtualStoreDataset&) = delete;
  bool IsOpen() const { return m_pStore != nullptr; }
  void SelectCategories(tq7Api::ILandmarkStoresSelection& selection);

  int32 GetKind() const override { return kKindVirtualStore; }
  ISearchResultSet* GetResultSet() override { return this; }
  void SetRadius(int32 metres) override;
  void SetMaxResults(int32 value) override { m_maxResults = value; }
  void AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString* text) override;
  void AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32 mask) override;
  void OnDatasetFinished(int32 type) override;

  int32 Count() const override;
  const CJSRLandmark* GetAt(int32 index) override;
  void CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) override;

 private:
  // Tells the listener once.
  void Finished();
  CLandmarkStoreMgr* m_pManager;
  tq7Api::ILandmarkStore* m_pOpened = nullptr;
  CVirtualLandmarkStore* m_pStore = nullptr;
  ISearchListener* m_pListener = nullptr;
  int32 m_maxResults = 0;
  CJSRLandmark m_scratch;
};

// The online local search as a dataset: its reply's records as the results.
class CLocalSearchDataset : public ISearchLocationDataset,
                            public ISearchResultSet,
                            public ILandmarkSearchListener,
                            public tq7Alloc {
 public:
  CLocalSearchDataset();
  ~CLocalSearchDataset() override;
  CLocalSearchDataset(const CLocalSearchDataset&) = delete;
  CLocalSearchDataset& operator=(const CLocalSearchDataset&) = delete;
  bool IsMade() const { return m_pSearch != nullptr; }
  CZembraLocalSearch* GetSearch() const { return m_pSearch; }

  int32 GetKind() const override { return kKindLocalSearch; }
  ISearchResultSet* GetResultSet() override { return this; }
  void SetRadius(int32 metres) override;
  void SetPosition(const vec2i& p) override;
  void SetMaxResults(int32 value) override;
  void AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString* text) override;
  void AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32 mask) override;
  void Cancel(int32 reason) override;
  bool IsSearchFinished() override;
  int32 GetAlgError(int32* out) override;
  int32 GetAlgHint(int32* out) override;
  void OnDatasetFinished(int32 type) override;

  int32 Count() const override;
  const CJSRLandmark* GetAt(int32 index) override;
  void CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) override;

 private:
  void TakeSettings();
  CZembraLocalSearch* m_pSearch;
  ISearchListener* m_pListener = nullptr;
};

class CAtomicSearchObj : public IAtomicSearchObj, public ISearchAreaOwner {
 public:
  enum TMode : int32 { eModeAddress = 0, eModeText = 1, eModeReverse = 2, eModeAround = 3, eModeLevel = 4,
                       eModeAreas = 5, eModeRoute = 6 };
  enum : int32 { kNoPosition = 0x7FFFFFFF };

  CAtomicSearchObj(CEngine* engine, IAtomicSearchObjContainer* container, int32 priority);
  ~CAtomicSearchObj() override;
  CAtomicSearchObj(const CAtomicSearchObj&) = delete;
  CAtomicSearchObj& operator=(const CAtomicSearchObj&) = delete;

  // IAtomicSearchObj
  bool Init() override;
  bool SetArea(const tq7Api::IGeographicArea* area) override;
  void SetProgressListener(tq7Api::IProgressListener* listener) override { m_pListener = listener; }
  void SetResultListHolder(TLandmarkList** holder) override { m_pHolder = holder; }
  void SetResultList(TLandmarkList* list) override { m_pList = list; }
  void SetPreferences(const tq7Api::ISearchPreferences* preferences, CLandmarkStoreMgr* storeMgr) override;
  void SetRoute(CRoutingEngine*) override {}
  bool SearchText(const tq7Api::IString* text) override;
  bool SearchAddress(const tq7Api::IAddressInfo* address) override;
  bool Search(const tq7Api::IString* text, const CJSRLandmark* parent,
              tq7Api::IGuidedAddressSearch::TAddressDetailLevel& level) override;
  bool SearchAlongRoute(const tq7Api::IRoute* route, const tq7Api::IString* text) override;
  bool SearchAtPosition(int32 x, int32 y, const tq7Api::IString* text, bool withCategories) override;
  bool Cancel() override;
  int32 GetError() const override { return m_nError; }
  bool Execute(int32 step) override;
  void Step() override;
  int32 IsFinished() override;
  void Finish() override;
  int32 GetPriority() const override { return m_nPriority; }
  bool IsInArea(int32 x, int32 y) const override;

  // The online reply streamed into the object (by the HTTP worker): a block,
  // (null, 0) at its end; true when accepted. An offline object takes none.
  virtual bool OnOnlineData(const uint8*, uint32) { return false; }
  // Drops the partial reply and keeps the failure code.
  virtual void SetOnlineError(int32) {}

  // Slots kept for the search models; no caller in the engine.
  virtual int32 GetReservedValue() { return 0; }
  virtual void OnReserved() {}
  // The administrative areas around a position (no start time, mode or
  // result kinds of its own); false when it cannot start (error -15).
  virtual bool SearchAreasNear(int32 x, int32 y);
  // A search model's location store; the models may call it.
  virtual bool OnLocationStorage(int32, int32) = 0;

  // The error a finished search reports for the algorithm's error and hint.
  static int32 MapAlgorithmError(int32 error, int32 hint);
  const TSearchInput& GetInput() const { return m_input; }
  int32 GetMode() const { return m_nMode; }
  tq7ApiImpl::TGeocodingPreferencesImpl* GetOwnPreferences() const { return m_pPreferences; }

 protected:
  virtual int32 GetResultCount();
  virtual bool CopyResult(int32 index, CJSRLandmark& out);
  virtual uint32 GetAreaResultCount() { return 0; }
  virtual bool IsOnline() const = 0;
  virtual void CheckProgress() = 0;
  virtual bool BuildInput(int32 type, uint32 datasetFlags, uint32 scenario, const tq7Api::IString* text,
                          int32 x, int32 y);
  virtual bool AttachDatasets();
  // The routing engine of an along-route search (null without).
  virtual const CRoutingEngine* GetRoute() const { return nullptr; }
  virtual void PublishResults();
  // The search's datasets by the preferences (and the result kinds).
  uint32 GetDatasetFlags(int32* resultKinds) const;
  bool TimedOut() const;
  // The preferences' reference position, else the area's centre; false
  // without both.
  bool ReferencePosition(int32& x, int32& y) const;
  void CancelSearch(int32 reason, int32 error);
  // The common start of the search operations; false when it cannot start.
  bool StartSearch(TMode mode, int32 resultKinds, int32 type, uint32 datasetFlags, uint32 scenario,
                   const tq7Api::IString* text, int32 x, int32 y, int32 failure);
  void NotifyStart(bool value);
  void NotifyProgress(int32 percent);
  void NotifyComplete();
  // Opens the selection's index-th store for the search.
  void AddSelectedStore(int index);
  void CloseStores();

  CEngine* m_pEngine;
  IAtomicSearchObjContainer* m_pContainer;
  int32 m_nPriority;
  int32 m_nResultKinds = 0;
  // The world map's cities (dataset bit 2), made for the search.
  CWorldMapLocationsSearchModel* m_pWorldMapCitySearchModel = nullptr;
  tq7ApiImpl::TGeocodingPreferencesImpl* m_pPreferences = nullptr;
  TLandmarkList* m_pList = nullptr;
  TLandmarkList** m_pHolder = nullptr;
  CLandmarkStoreMgr* m_pStoreMgr = nullptr;
  tq7Api::IGeographicArea* m_pArea = nullptr;
  tq7Api::IProgressListener* m_pListener = nullptr;
  friend class CAtomicGuidedSearchOffObj;
  uint8 m_poiCategories[TSearchInput::kCategoryBytes] = {};
  int32 m_nPoiCount = 0;
  bool m_bMapPoiStore = false;
  int32 m_nMode = eModeText;
  TSearchInput m_input;
  bool m_bCancelled = false;
  CSearch* m_pSearch = nullptr;
  bool m_bBusy = false;
  int32 m_nError = 0;
  tq7PTime m_start;
  tq7ApiImpl::TStringImpl m_countryCode;
  // The persistent stores opened for this search (one per search: the
  // combined search tells its datasets apart by kind).
  std::vector<CLandmarkStoreDataset*> m_stores;
  // The in-memory store opened for this search (the first one selected).
  CVirtualStoreDataset* m_pVirtualStore = nullptr;
  // The local-search store is selected; its dataset, made for the search.
  bool m_bLocalSearch = false;
  CLocalSearchDataset* m_pZembraLocalSearch = nullptr;
};

class CAtomicOfflineSearchObj : public CAtomicSearchObj {
 public:
  CAtomicOfflineSearchObj(CEngine* engine, IAtomicSearchObjContainer* container, int32 priority)
      : CAtomicSearchObj(engine, container, priority) {}
  ~CAtomicOfflineSearchObj() override;
  void SetRoute(CRoutingEngine* route) override { m_pRoute = route; }
  bool OnLocationStorage(int32, int32) override { return true; }
  // The progress the search reached goes out before its completion.
  void Finish() override;

 protected:
  bool IsOnline() const override { return false; }
  void CheckProgress() override;
  bool BuildInput(int32 type, uint32 datasetFlags, uint32 scenario, const tq7Api::IString* text, int32 x,
                  int32 y) override;
  bool AttachDatasets() override;
  const CRoutingEngine* GetRoute() const override { return m_pRoute; }
  // Opens every installed map in turn and loads its country names.
  void CheckCountryNames();

 private:
  // Tells the map locations' progress when it reached 100 or, unless
  // onlyComplete, moved a whole step since it was last told.
  void TellProgress(bool onlyComplete);

  int32 m_nLastProgress = -1;
  int32 m_nProgressStep = -1;
  COfflineMapLocationsSearchModel* m_pOfflineMapLocationsSearchModel = nullptr;
  CRoutingEngine* m_pRoute = nullptr;
};

// The atomic object over the online map search: the search input goes to
// the online search service, whose reply streams into the object's model
// on the HTTP worker.
class CAtomicOnlineSearchObj : public CAtomicSearchObj {
 public:
  CAtomicOnlineSearchObj(CEngine* engine, IAtomicSearchObjContainer* container, int32 priority)
      : CAtomicSearchObj(engine, container, priority) {}
  ~CAtomicOnlineSearchObj() override;
  void SetRoute(CRoutingEngine* route) override { m_pRoute = route; }
  bool OnLocationStorage(int32, int32) override { return true; }
  // The reply's blocks go to the online model (HTTP worker).
  bool OnOnlineData(const uint8* data, uint32 size) override;
  void SetOnlineError(int32 code) override { m_nOnlineError.store(code); }
  int32 GetOnlineError() const { return m_nOnlineError.load(); }
  // A failed transfer (refused, an error status, a broken connection) ends
  // the search with -1, not as a search that found nothing.
  void Finish() override;

 protected:
  bool IsOnline() const override { return true; }
  void CheckProgress() override;
  bool BuildInput(int32 type, uint32 datasetFlags, uint32 scenario, const tq7Api::IString* text, int32 x,
                  int32 y) override;
  bool AttachDatasets() override;
  const CRoutingEngine* GetRoute() const override { return m_pRoute; }
  // The route-link records of an along-route search: one per path link
  // from the input's last link index down to the start link the route
  // finds for its start argument (-1 for the last index: the route's
  // start; links are stored from the destination, index 0), each with the
  // link's offset and tile (words A and B), its 4-bit class and, packed, its
  // against-direction flag and waypoint index; a link a waypoint cuts
  // (waypoint index not 32767) first adds its six-word detail record.
  // False when the route cannot give them.
  bool AddRouteLinks();

  COnlineMapLocationsSearchModel* m_pOnlineMapLocationsSearchModel = nullptr;

 private:
  CRoutingEngine* m_pRoute = nullptr;
  std::atomic<int32> m_nOnlineError{0};
};

namespace tq7Api {
class IAdminArea;
class ILandmark;
template <class T>
class IList;
}  // namespace tq7Api

// The guided part of a search object: the context of one address step (a
// country, or the parent landmark of the step) and the caller's list of
// administrative areas.
class CGuidedSearchObj {
 public:
  typedef tq7Api::IList<tq7Api::IAdminArea> TAdminAreaList;
  // Context bits of a step's scenario.
  enum : int32 { kNoPositionNeeded = 0x4, kStreetNumbers = 0x80, kCountryContext = 0x100, kParentContext = 0x200,
                 kStreetCrossings = 0x400, kCountryCodes = 0x4000, kAnyParent = 0x680, kStreetParent = 0x480 };
  virtual ~CGuidedSearchObj() {}
  // Starts the step (immediate: at once, else queued); false when it did not.
  virtual bool GuidedSearch(const tq7Api::IString* text, int32 scenario, bool immediate) = 0;
  // The administrative areas (countries) at a position pair; false when
  // the search did not start.
  virtual bool SearchCountries(int32 x, int32 y) = 0;
  virtual void SetAdminAreaList(TAdminAreaList** holder) {
    m_pAdminAreas = holder;
    m_pCountry = nullptr;
  }
  virtual int32 PrepareContext() = 0;
  virtual void SetCountry(const tq7Api::IAdminArea* country) { m_pCountry = country; }
  // Keeps a copy of the country as the context (for a country whose list
  // the caller reuses).
  void KeepCountry(const tq7Api::IAdminArea& country) {
    m_keptCountry.Assign(country);
    m_pCountry = &m_keptCountry;
  }
  virtual void SetParentLandmark(const tq7Api::ILandmark* parent) { m_pParent = parent; }
  virtual int32 GetError() const = 0;

 protected:
  TAdminAreaList** m_pAdminAreas = nullptr;
  const tq7Api::IAdminArea* m_pCountry = nullptr;
  const tq7Api::ILandmark* m_pParent = nullptr;
  tq7ApiImpl::TAdminAreaImpl m_keptCountry;
};

// The guided object over the offline map search.
class CAtomicGuidedSearchOffObj : public CAtomicOfflineSearchObj, public CGuidedSearchObj {
 public:
  CAtomicGuidedSearchOffObj(CEngine* engine, IAtomicSearchObjContainer* container, int32 priority)
      : CAtomicOfflineSearchObj(engine, container, priority) {}
  bool SearchAtPosition(int32, int32, const tq7Api::IString*, bool) override { return false; }
  bool GuidedSearch(const tq7Api::IString* text, int32 scenario, bool immediate) override;
  bool SearchCountries(int32 x, int32 y) override;
  int32 PrepareContext() override;
  int32 GetError() const override { return m_nError; }
  // Refused: error -1.
  bool RefuseSearch() {
    m_nError = -1;
    return false;
  }

 protected:
  void PublishResults() override;
  uint32 GetAreaResultCount() override;
  // The administrative area at index of the model's results; false when
  // there is none.
  // (name: the result's name, which the item points into).
  bool GetAreaResult(int32 index, tq7ApiImpl::TAdminAreaResult& out, tq7PWString& name);

 private:
  // The level bit of the address step the offline search runs for a
  // guided scenario.
  static uint32 OfflineStepScenario(int32 scenario);
  // A country step's results are administrative areas.
  bool IsCountryStep() const { return m_nScenario == 5 || m_nScenario == 0x2005; }
  int32 m_nScenario = 0;
};

// The guided object over the online map search: the step's input goes to
// the online search service; its landmarks and administrative areas are
// read from the online model.
class CAtomicGuidedSearchOnlineObj : public CAtomicOnlineSearchObj, public CGuidedSearchObj {
 public:
  CAtomicGuidedSearchOnlineObj(CEngine* engine, IAtomicSearchObjContainer* container, int32 priority)
      : CAtomicOnlineSearchObj(engine, container, priority) {}
  bool SearchAtPosition(int32, int32, const tq7Api::IString*, bool) override { return false; }
  bool GuidedSearch(const tq7Api::IString* text, int32 scenario, bool immediate) override;
  bool SearchCountries(int32 x, int32 y) override;
  int32 PrepareContext() override;
  int32 GetError() const override { return m_nError; }
  // Refused: error -1.
  bool RefuseSearch() {
    m_nError = -1;
    return false;
  }

 protected:
  int32 GetResultCount() override;
  bool CopyResult(int32 index, CJSRLandmark& out) override;
  void PublishResults() override;
  uint32 GetAreaResultCount() override;
  bool GetAreaResult(int32 index, tq7ApiImpl::TAdminAreaResult& out, tq7PWString& name, tq7PWString& second);
};

