// The public search object of the geocoding service: the free-text, area,
// route, position and address searches, the step-by-step address search and
// the search below a found result, with the helpers that read and make
// search results.
#pragma once
#include <functional>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "SearchApi.h"

class CGeocodingService;
class CGuidedSearchObj;
class CNavigationService;
class IAtomicSearchObj;

class CAPISearchImpl : public tq7Api::ISearchService,
                       public tq7Api::IAddressSearchService,
                       public tq7Api::IGuidedAddressSearch,
                       public tq7Alloc {
 public:
  typedef tq7Api::IGuidedAddressSearch::TAddressDetailLevel TLevel;

  // The preferences of the search below a found result.
  class TSearchPreferences : public tq7Api::IGuidedAddressSearch::IPreferences {
   public:
    int32 GetMaxResults() const override { return m_maxResults; }
    void SetMaxResults(int32 value) override { m_maxResults = value; }
    void SetOfflineSearch(bool value) override { m_offline = value; }
    bool IsOfflineSearch() const override { return m_offline; }
    void SetAuxiliaryFlag(bool value) override { m_auxiliary = value; }
    bool GetAuxiliaryFlag() const override { return m_auxiliary; }

   private:
    bool m_offline = false;
    int32 m_maxResults = 40;
    bool m_auxiliary = true;
  };

  explicit CAPISearchImpl(CGeocodingService* service) : m_pService(service) {}
  ~CAPISearchImpl() override;
  CAPISearchImpl(const CAPISearchImpl&) = delete;
  CAPISearchImpl& operator=(const CAPISearchImpl&) = delete;

  // ISearchService.
  int32 SearchAddress(tq7Api::ILandmarkList* list, tq7Api::IProgressListener* listener,
                      const tq7Api::IAddressInfo* address, const tq7Api::IGeographicArea* filter,
                      const tq7Api::ISearchPreferences* preferences, int32 priority) override;
  int32 SearchAddress(tq7Api::ILandmarkList** list, tq7Api::IProgressListener* listener,
                      const tq7Api::IAddressInfo* address, const tq7Api::IGeographicArea* filter,
                      const tq7Api::ISearchPreferences* preferences, int32 priority) override;
  int32 SearchInArea(tq7Api::ILandmarkList* list, tq7Api::IProgressListener* listener, const tq7Api::IString* text,
                     const tq7Api::IGeographicArea* area, const tq7Api::ISearchPreferences* preferences,
                     int32 priority) override;
  int32 SearchInArea(tq7Api::ILandmarkList** list, tq7Api::IProgressListener* listener, const tq7Api::IString* text,
                     const tq7Api::IGeographicArea* area, const tq7Api::ISearchPreferences* preferences,
                     int32 priority) override;
  int32 SearchAlongRoute(tq7Api::ILandmarkList* list, tq7Api::IProgressListener* listener,
                         const tq7Api::IRoute* route, const tq7Api::IString* text,
                         const tq7Api::ISearchPreferences* preferences, int32 priority) override;
  int32 SearchAlongRoute(tq7Api::ILandmarkList** list, tq7Api::IProgressListener* listener,
                         const tq7Api::IRoute* route, const tq7Api::IString* text,
                         const tq7Api::ISearchPreferences* preferences, int32 priority) override;
  int32 SearchAround(tq7Api::ILandmarkList* list, tq7Api::IProgressListener* listener,
                     const tq7Api::ICoordinates* position, const tq7Api::ISearchPreferences* preferences,
                     int32 priority) override;
  int32 SearchAround(tq7Api::ILandmarkList** list, tq7Api::IProgressListener* listener,
                     const tq7Api::ICoordinates* position, const tq7Api::ISearchPreferences* preferences,
                     int32 priority) override;
  void CancelSearches() override;
  tq7Api::ITransferStatistics* GetTransferStatistics() override;
  void Release() override {}

  // IAddressSearchService.
  int32 SearchCountry(tq7Api::IAdminAreaList** countries, const tq7Api::IString* text,
                      tq7Api::IProgressListener* listener, const tq7Api::ISearchPreferences* preferences) override;
  int32 SearchCity(tq7Api::ILandmarkList** cities, const tq7Api::IAdminArea* country, const tq7Api::IString* text,
                   tq7Api::IProgressListener* listener, const tq7Api::ISearchPreferences* preferences) override;
  int32 SearchStreet(tq7Api::ILandmarkList** streets, const tq7Api::ILandmark* city, const tq7Api::IString* text,
                     tq7Api::IProgressListener* listener, const tq7Api::ISearchPreferences* preferences) override;
  int32 SearchHouseNumber(tq7Api::ILandmarkList** houseNumbers, const tq7Api::ILandmark* street,
                          const tq7Api::IString* text, tq7Api::IProgressListener* listener,
                          const tq7Api::ISearchPreferences* preferences) override;
  int32 SearchCrossing(tq7Api::ILandmarkList** crossings, const tq7Api::ILandmark* street,
                       const tq7Api::IString* text, tq7Api::IProgressListener* listener,
                       const tq7Api::ISearchPreferences* preferences) override;

  // IGuidedAddressSearch.
  IPreferences& GetPreferences() override { return m_GuidedPreferences; }
  int32 Search(tq7Api::ILandmarkList** results, const tq7Api::ILandmark* parent, const tq7Api::IString* text,
               TLevel level, tq7Api::IProgressListener* listener) override;
  int32 CancelGuidedSearch() override;
  TLevel GetMatchLevel(const tq7Api::ILandmark* landmark) const override;
  tq7Api::IList<int>* GetAvailableLevels(const tq7Api::ILandmark* landmark) const override;
  tq7Api::ILandmark* CreateCountryLandmark(const tq7Api::IString* isoCode) const override;
  // The countries (administrative areas) at a position into the caller's
  // list (made when null; a list given keeps nothing: its first area is the
  // search's country). Mode 1 searches offline. 0 once started; -15 without
  // valid coordinates, -14 without an object, else the object's error.
  int32 SearchCountriesAt(tq7Api::IAdminAreaList** areas, const tq7Api::ICoordinates* coordinates,
                          tq7Api::IProgressListener* listener, int32 mode);
  // A new empty administrative area, owned by the caller: 0, or -14.
  int32 CreateAdminArea(tq7Api::IAdminArea*& out) const;
  // A new empty list of administrative areas, owned by the caller: 0, or -14.
  int32 CreateAdminAreaList(tq7Api::IAdminAreaList*& out) const;

  // The service's own copy of the last search's preferences (null before).
  const tq7Api::ISearchPreferences* GetOwnPreferences() const { return m_pPreferences; }

  // The detail levels from the broadest to the finest; a result's "_ML"
  // value indexes this table.
  static const TLevel kLevels[7];

 private:
  enum : int32 { kMapPoiStore = 0x6000000 };
  // The service's own copy of the caller's preferences (null: the map-POI
  // store and the POI search); false when none can be made.
  bool CreateMyPreferences(const tq7Api::ISearchPreferences* preferences);
  // The own preferences of a detail-level search, from the guided ones.
  bool MakeGuidedPreferences();
  // Gives the own preferences back and asks for new ones.
  bool ReplacePreferences();
  // Listener, result list or holder and the own preferences on an object.
  void SetUp(IAtomicSearchObj& o, tq7Api::IProgressListener* listener, tq7Api::ILandmarkList* list,
             tq7Api::ILandmarkList** holder);
  // 0 when the object started; else its error, the object destroyed.
  int32 Started(IAtomicSearchObj* o, bool ok);
  int32 SearchInArea(tq7Api::ILandmarkList* list, tq7Api::ILandmarkList** holder, tq7Api::IProgressListener* listener,
                     const tq7Api::IString* text, const tq7Api::IGeographicArea* area,
                     const tq7Api::ISearchPreferences* preferences, int32 priority);
  int32 SearchAddress(tq7Api::ILandmarkList* list, tq7Api::ILandmarkList** holder, tq7Api::IProgressListener* listener,
                      const tq7Api::IAddressInfo* address, const tq7Api::IGeographicArea* filter,
                      const tq7Api::ISearchPreferences* preferences, int32 priority);
  // 0 for a route the navigation service holds and can drive; -15 without
  // it, -7 when it is not available.
  static int32 CheckRouteValidity(int32 routeIndex, CNavigationService* navigation);
  int32 SearchAlongRoute(tq7Api::ILandmarkList* list, tq7Api::ILandmarkList** holder,
                         tq7Api::IProgressListener* listener, const tq7Api::IRoute* route,
                         const tq7Api::IString* text, const tq7Api::ISearchPreferences* preferences, int32 priority);
  int32 SearchAround(tq7Api::ILandmarkList* list, tq7Api::ILandmarkList** holder, tq7Api::IProgressListener* listener,
                     const tq7Api::ICoordinates* position, const tq7Api::ISearchPreferences* preferences,
                     int32 priority);
  // The preferences copied and a guided object made and set up: 0, -15
  // (preferences) or -1 (no object).
  int32 InitializeGenericGuidedSearchParameters(IAtomicSearchObj*& atomic, CGuidedSearchObj*& guided,
                                                tq7Api::IProgressListener* listener,
                                                const tq7Api::ISearchPreferences* preferences);
  // One address step: the result pointer must be null (-15), then the
  // object is made, given its context and started.
  int32 GuidedStep(const char* operation, const void* result, tq7Api::IProgressListener* listener,
                   const tq7Api::ISearchPreferences* preferences, const tq7Api::IString* text, int32 scenario,
                   const std::function<void(IAtomicSearchObj&, CGuidedSearchObj&)>& context);
  // A step below a parent landmark.
  int32 ParentStep(const char* operation, tq7Api::ILandmarkList** results, const tq7Api::ILandmark* parent,
                   const tq7Api::IString* text, tq7Api::IProgressListener* listener,
                   const tq7Api::ISearchPreferences* preferences, int32 scenario);

  CGeocodingService* m_pService;
  tq7Api::ISearchPreferences* m_pPreferences = nullptr;
  TSearchPreferences m_GuidedPreferences;
};
