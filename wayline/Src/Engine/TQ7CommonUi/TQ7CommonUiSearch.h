// The common UI's search service behind the search screens: the guided
// address search level by level (country, state, city, street, house number
// or crossing), a whole-address search, the free-text searches around a
// place, around the route's destination and along the route, and the
// free-text state the search screens share. Engine searches start from a
// one-shot timer 1 ms after they were asked for, so a burst of keystrokes
// reaches the engine once; a complete level list answers narrower texts by
// itself (-35).
#pragma once
#include <LandmarkApi.h>
#include <RouteApi.h>
#include <SearchApi.h>
#include <SearchPreferences.h>
#include <ServicesManager.h>

#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPOISearch.h"
#include "Engine/TQ7CommonUi/TQ7EnhancedList.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Timers.h"


namespace tq7CommonUi {

// What the search needs of the screen controller and its services.
class ISearchHost {
 public:
  virtual ~ISearchHost() {}
  // Setting 87, the ISO code of the last search country; false when the
  // settings cannot be read.
  virtual bool ReadSearchCountry(tq7PWString& out) = 0;
  virtual void WriteSearchCountry(const tq7PWString& iso) = 0;
  // The position service's last fix, when it is valid.
  virtual bool GetLastFix(double& latitude, double& longitude) = 0;
  // The network provider's connection flag (0 offline, 1 online).
  virtual int32 GetOperatingMode() = 0;
  // The guidance or simulation position, else the map point under the
  // position marker.
  virtual bool GetCurrentCoordinates(tq7Api::ICoordinates& out) = 0;
  // The navigation control: whether there is one, a route calculation
  // running, guidance running, its active route, its last waypoint.
  virtual bool HasNavigation() = 0;
  virtual bool IsRouting() = 0;
  virtual bool IsNavigating() = 0;
  virtual bool GetActiveRoute(tq7Api::IRoute& out) = 0;
  virtual bool GetDestination(tq7Api::ICoordinates& out) = 0;
  // The main map service's state query (1: the map follows the position).
  virtual int32 GetMainMapServiceState() = 0;
  virtual void FormatDistance(int32 metres, tq7Api::IString& value, tq7Api::IString& unit) = 0;
  virtual void GetUiString(int32 id, tq7Api::IString& out) = 0;
  // Online connection up (the engine's offboard state 2) and installed maps.
  virtual bool IsOnlineConnected() = 0;
  virtual int32 GetInstalledMapCount() = 0;
  // The map POI categories of a UI category group (0 to 14), by the common
  // UI's category helper; none without it.
  virtual std::vector<int32> GetPoiCategoryGroup(int32 group) {
    (void)group;
    return {};
  }
  // A typed latitude or longitude as degrees; false when it does not parse
  // as a valid one (the common UI's coordinate parser).
  virtual bool ParseCoordinate(const tq7Api::IString& text, bool latitude, double& out) {
    (void)text, (void)latitude, (void)out;
    return false;
  }
};

class CTQ7CommonUiSearch : public tq7Api::ITQ7CommonUiSearch,
                           public tq7PTimer::PTimerObserver,
                           public IPOISearchOwner,
                           public tq7Alloc {
 public:
  // The services manager's feature of the engine's POI search service.
  enum : int32 { kPOISearchServiceId = 20091112, kMapPoiStoreId = 0x6000000 };
  // Search kinds (-1 idle).
  enum : int32 {
    kIdle = -1,
    kAround = 0,
    kCountry = 1,
    kState = 2,
    kCity = 3,
    kStreet = 4,
    kHouseNumber = 5,
    kCrossing = 6,
    kAddress = 7,
    kPostalCountry = 8,
    kPostalCodes = 9,
    kReverseGeocode = 10
  };
  // Around sub-kinds.
  enum : int32 { ESTAroundLandmark = 0, ESTAroundDestination = 1, ESTAlongRoute = 2 };
  enum : int32 { kCountryLimit = 250, kLevelLimit = 40, kCompleteCountries = 200, kCompleteLevel = 40 };
  enum : uint32 { kCoordinatesIcon = 22064 };

  // The request in flight: the engine writes its result list here, so the
  // list outlives a search object that went away meanwhile.
  class SearchProgressListener : public tq7Api::IProgressListener, public tq7Alloc {
   public:
    explicit SearchProgressListener(CTQ7CommonUiSearch* owner) : owner(owner) {}
    ~SearchProgressListener() override;
    void NotifyStart(bool) override;
    void NotifyProgress(int value) override;
    void NotifyStatusChanged() override {}
    void NotifyComplete(int code, const tq7Api::IString* text) override;

    CTQ7CommonUiSearch* owner;
    bool cancelled = false;
    tq7Api::ILandmarkList* result = nullptr;
  };

  CTQ7CommonUiSearch(tq7Api::IServicesManager* manager, ISearchHost* host);
  ~CTQ7CommonUiSearch() override;
  CTQ7CommonUiSearch(const CTQ7CommonUiSearch&) = delete;
  CTQ7CommonUiSearch& operator=(const CTQ7CommonUiSearch&) = delete;

  bool Initialize();
  void Uninitialize();
  bool IsInitialized() const { return m_initialized; }

  void SetSearchListener(tq7Api::ITQ7CommonUISearchListener* listener) override { m_listener = listener; }
  tq7Api::ITQ7CommonUISearchListener* GetSearchListener() const { return m_listener; }
  // A further, independent search object (initialised), and its end.
  CTQ7CommonUiSearch* CreateSearch() override;
  void ReleaseSearch(tq7Api::ITQ7CommonUiSearch* search) override;

  // Around a place, the destination and along the route.
  int32 SearchAround(const tq7Api::IString* text, const tq7Api::ILandmark* centre) override;
  int32 SearchPOIsAround(int32 category, const tq7Api::ILandmark* centre) override;
  int32 SearchAllPOIsAround(const tq7Api::ILandmark* centre) override;
  int32 GetAroundResultCount(int32 list) const override;
  int32 GetCurrentSearchKind() const override { return m_kind; }
  bool GetAroundResult(tq7Api::ILandmark& out, int32 list, int32 index) override;
  tq7Api::ILandmark* GetAroundResultEntry(int32 list, int32 index);
  bool GetAroundResultTitle(int32 list, tq7Api::IString& out) override;
  bool GetAroundResultDistance(tq7Api::IString& value, tq7Api::IString& unit, int32 list, int32 index) override;
  int32 GetAroundSubKind() const { return m_subKind; }

  int32 Search(const tq7Api::IAddressInfo& address, bool keep) override;
  bool IsSearchAvailable() override;

  // Postal codes and reverse geocoding (their engine service does not exist
  // here: both end with an error on the timer).
  int32 SearchPostalCodeCountry(const tq7Api::IString* filter) override;
  int32 SearchPostalCodes(const tq7Api::IString* filter) override;
  int32 ReverseGeocode(const tq7Api::ICoordinates& point, int32 value) override;
  int32 GetPostalCodeCount() const override { return 0; }
  bool GetPostalCode(tq7Api::ILandmark&, int32) override { return false; }
  bool GetReverseGeocodeResult(tq7Api::ILandmark&) override { return false; }
  // The country level in postal-code mode: the same list and selection.
  int32 GetPostalCodeCountryCount() const override { return GetCountryCount(); }
  bool SelectPostalCodeCountry(int32 index) override { return SelectCountry(index); }
  bool GetPostalCodeCountry(int32 index, tq7Api::CIconContainer& icon, tq7Api::IString& name) override {
    return GetCountry(index, icon, name);
  }
  bool GetSelectedPostalCodeCountry(tq7Api::CIconContainer& icon, tq7Api::IString& name) override {
    return GetSelectedCountry(icon, name);
  }
  const tq7Api::IString* GetPostalCodeCountryFilter() const override { return GetCountryFilter(); }
  // A place at the typed coordinates (parsed by the host); false when a
  // text does not parse as a valid latitude or longitude (out unchanged).
  bool MakeLandmarkFromCoordinateTexts(const tq7Api::IString& latitude, const tq7Api::IString& longitude,
                                       tq7Api::ILandmark& out) override;

  // The guided levels.
  int32 SearchCountry(const tq7Api::IString* filter) override;
  int32 GetCountryCount() const override { return m_countries.Count(); }
  const tq7Api::ILandmark* GetCountryEntry(int32 index) const { return m_countries.GetAt(index); }
  bool SelectCountry(int32 index) override;
  bool GetCountry(int32 index, tq7Api::IString& name);
  bool GetSelectedCountry(tq7Api::IString& name);
  // With the icon: the default icon (empty), else the entry's own icon.
  bool GetCountry(int32 index, tq7Api::CIconContainer& icon, tq7Api::IString& name) override;
  bool GetSelectedCountry(tq7Api::CIconContainer& icon, tq7Api::IString& name) override;
  const tq7Api::IString* GetCountryFilter() const override { return &m_levels[kCountry].lastFilter; }
  int32 SearchState(const tq7Api::IString* filter) override;
  int32 GetStateCount() const override { return m_states.Count(); }
  bool SelectState(int32 index) override;
  bool GetStateName(tq7Api::IString& out, int32 index) override;
  bool GetStateIcon(tq7Api::CIconContainer& icon, int32 index) override;
  bool GetSelectedStateName(tq7Api::IString& out) override;
  const tq7Api::IString* GetStateFilter() const override { return &m_levels[kState].lastFilter; }
  bool HasStates() const override { return m_hasStates; }
  void UpdateStateSupport() override;
  int32 SearchCity(const tq7Api::IString* filter) override;
  int32 GetCityCount() const override { return m_cities.Count(); }
  bool SelectCity(int32 index) override;
  bool GetCityName(tq7Api::IString& out, int32 index) override;
  bool GetCityIcon(tq7Api::CIconContainer& icon, int32 index) override;
  bool GetSelectedCityName(tq7Api::IString& out) override;
  const tq7Api::IString* GetCityFilter() const override { return &m_levels[kCity].lastFilter; }
  int32 SearchStreet(const tq7Api::IString* filter) override;
  int32 GetStreetCount() const override { return m_streets.Count(); }
  bool SelectStreet(int32 index) override;
  bool GetStreetName(tq7Api::IString& out, int32 index) override;
  bool GetSelectedStreetName(tq7Api::IString& out) override;
  const tq7Api::IString* GetStreetFilter() const override { return &m_levels[kStreet].lastFilter; }
  int32 SearchHouseNumber(const tq7Api::IString* filter) override;
  int32 GetHouseNumberCount() const override { return m_houseNumbers.Count(); }
  bool SelectHouseNumber(int32 index) override;
  int32 GetHouseNumberName(tq7Api::IString& out, int32 index) override;
  bool GetSelectedHouseNumber(tq7Api::IString& out) override;
  const tq7Api::IString* GetHouseNumberFilter() const override { return &m_levels[kHouseNumber].lastFilter; }
  int32 SearchCrossing(const tq7Api::IString* filter) override;
  int32 GetCrossingCount() const override { return m_crossings.Count(); }
  bool SelectCrossing(int32 index) override;
  bool GetCrossingName(tq7Api::IString& out, int32 index) override;
  bool GetSelectedCrossingName(tq7Api::IString& out) override;
  const tq7Api::IString* GetCrossingFilter() const override { return &m_levels[kCrossing].lastFilter; }
  void CancelSearch(bool notify) override;

  bool GetSelectedState(tq7Api::ILandmark& out) const override { return CopySelected(kState, out); }
  bool GetSelectedCity(tq7Api::ILandmark& out) const override { return CopySelected(kCity, out); }
  bool GetSelectedStreet(tq7Api::ILandmark& out) const override { return CopySelected(kStreet, out); }
  bool GetSelectedCrossingLandmark(tq7Api::ILandmark& out) const override;
  bool GetSelectedHouseNumberLandmark(tq7Api::ILandmark& out) const override;

  void EnableSearchAlongRoute(bool on) override;
  bool IsSearchAlongRouteEnabled() const override { return m_alongRoute; }
  bool HasActiveRoute() override;
  void SetOnlineSearch(bool on) override;
  // 0 no country, 1 a country with installed maps, 2 known but its maps not
  // installed; -1 without the map details.
  int32 SetCountry(const tq7Api::IString* iso) override;
  // The guided POI search helper, made on the first call and kept while it
  // is ready (a POI search service exists); null otherwise.
  CPOISearch* GetPOISearchHelper() override;

  // IPOISearchOwner
  void FillSearchPreferences(tq7Api::ISearchPreferences& preferences) override;
  void GetSearchCentre(tq7Api::ICoordinates& centre) override;
  bool IsOnlineSearch() override { return m_online; }
  int32 CancelOwnSearch(tq7Api::IProgressListener* listener) override;
  void SelectPoiCategories(tq7Api::ISearchPreferences& preferences, bool wholeStore,
                           const std::vector<int32>& categories) override;
  std::vector<int32> GetCategoryGroup(int32 group) override;
  int32 GetCountryName(tq7Api::IString& out, const tq7Api::IString& iso) override;
  void MapListChanged() override;
  void OnTimer() override;

  const tq7Api::IString* GetCurrentFilter() const { return &m_filter; }
  void SetFreeTextSearchMode(bool on) { m_freeTextMode = on; }
  // The current position (the host's), for the POI search helper.
  void SetCentreToCurrentPosition(tq7Api::ICoordinates& out) {
    if (m_host) m_host->GetCurrentCoordinates(out);
  }
  bool MakeCoordinatesLandmark(double latitude, double longitude, tq7Api::ILandmark& out);
  void SearchFinished(int32 code, const tq7Api::IString* text, tq7Api::ILandmarkList* result);
  // The area above the level searched (the state for cities, the city for
  // streets, the street for house numbers and crossings) is searched again
  // as an address, silently, when it was loaded under another operating
  // mode; true when that search started (result: its code, -15 for another
  // kind). OnAdminAreaReloaded takes the area from its results and runs the
  // level's step.
  bool ReloadLargerAdminArea(int32& result);
  void OnAdminAreaReloaded();
  bool IsReloadingAdminArea() const { return m_silent; }
  // Whether the level's list was complete when loaded; its partial flag.
  bool IsListComplete(int32 level) const { return m_levels[level].complete; }
  bool IsListPartial(int32 level) const { return m_levels[level].partial; }
  tq7PTimer& GetTimer() { return m_timer; }
  // The road side of an along-route result (1 left, 2 right) in bits 28-31
  // of its icon id, from its last side marker; false without one.
  static bool MarkRoadSide(CJSRLandmark& result);
  // The distance an around result carries in an extra text "~~<metres>".
  static bool ExtraTextDistance(const CJSRLandmark& result, int32& metres);

  // The screens' shared free-text state.
  // The text is kept (an empty text empties the shared results too); with
  // refresh the shown search bar is told (through the hook the bar sets).
  static void SetSharedSearchText(const tq7Api::IString& text, bool refresh, int32 mode);
  static void SetSharedTextRefresh(void (*refresh)());
  static const tq7Api::IString* GetSharedSearchText();
  static int32 GetSharedSearchMode();
  static void SetSharedSearchMode(int32 mode);
  static tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>* GetSharedSearchResults();
  static void ReleaseSharedSearchState();
  // CancelSearch(true) on every initialised search object.
  static void CancelAllSearches();

 private:
  struct Level {
    bool complete = false, criteria = false, partial = false;
    int32 mode = -1;
    tq7ApiImpl::TStringImpl lastFilter, completeFilter;
    CJSRLandmark* selected = nullptr;
  };
  typedef tq7Api::TEnhancedList<tq7Api::ILandmark, CCountryFilter, CountrySortMethod> TCountryList;
  typedef tq7Api::TEnhancedList<tq7Api::ILandmark, CLandmarkFilter, StateSortMethod> TStateList;
  typedef tq7Api::TEnhancedList<tq7Api::ILandmark, CLandmarkFilter, tq7Api::TLandmarkNoSortMethod> TLevelList;

  static const char* LevelName(int32 kind);
  int32 StartLevel(int32 kind, const tq7Api::IString* filter);
  void Defer(int32 kind);
  // reload: a street, house-number or crossing step first reloads its
  // larger area when the operating mode changed since it was loaded.
  void StepLevel(int32 kind, bool reload = true);
  void StartSearch();
  void StartAroundStep();
  void FinishLevel(int32 kind, int32 code, const tq7Api::IString* text, tq7Api::ILandmarkList* result);
  void EndStep();
  void Clear(int32 level, bool cascade);
  void DefaultCountrySelection();
  void SelectCountryCode(const tq7PWString& iso);
  bool Select(int32 level, tq7Api::IList<tq7Api::ILandmark>& list, int32 index);
  bool CopySelected(int32 level, tq7Api::ILandmark& out) const;
  TLevelList* LevelList(int32 level);
  int32 LevelField(int32 level) const;
  SearchProgressListener* NewListener();
  void DropListener();
  void ClearAround(int32 list);
  void FillAddressPreferences(bool keep);
  int32 AddressFallback();
  void Error(int32 code, const tq7Api::IString* text);
  void ToIdle();
  int32 Finish(tq7Api::ILandmarkList*& slot, tq7Api::ILandmarkList* result);
  void ReleasePOIHelper();

  tq7Api::IServicesManager* m_manager;
  ISearchHost* m_host;
  bool m_initialized = false;
  tq7Api::ISearchService* m_search = nullptr;
  tq7Api::IGuidedAddressSearch* m_guided = nullptr;
  tq7Api::ISearchPreferences* m_prefs = nullptr;
  tq7Api::ITQ7CommonUISearchListener* m_listener = nullptr;
  SearchProgressListener* m_inFlight = nullptr;
  tq7Api::IMapDetails* m_details = nullptr;
  // The icon of a country entry: its flag when the map details know one.
  void CountryFlag(const tq7Api::ILandmark& country, tq7Api::CIconContainer& icon);

  TCountryList m_countries;
  TStateList m_states;
  TLevelList m_cities, m_streets, m_houseNumbers, m_crossings;
  Level m_levels[7];
  tq7Api::ILandmarkList* m_around[4] = {nullptr, nullptr, nullptr, nullptr};
  CJSRLandmark* m_countrySelected = nullptr;
  bool m_hasCountry = false;
  bool m_hasStates = false;

  CJSRLandmark m_centre;
  bool m_hasCentre = false;
  double m_centreLat = 0, m_centreLon = 0;
  bool m_centreValid = false;

  tq7ApiImpl::TStringImpl m_filter, m_lastSearched;
  tq7ApiImpl::TTextFilterImpl m_newFilter, m_loadedFilter;
  int32 m_kind = kIdle;
  int32 m_subKind = -1;
  int32 m_category = -1;
  bool m_categoryFlag = false, m_allPois = false;
  bool m_running = false, m_restartPending = false, m_silent = false;
  bool m_alongRoute = false, m_online = false, m_freeTextMode = false;
  bool m_keep = false;
  tq7ApiImpl::TStringImpl m_keptAddress[19];
  int32 m_operatingMode = 0;
  int32 m_reverseValue = 3600;
  bool m_ownsSharedText = false;
  tq7PEmulTimer m_timer;
  CPOISearch* m_poiHelper = nullptr;
  tq7Api::ISearchPreferences* m_poiPrefs = nullptr;
};

}  // namespace tq7CommonUi
