/*
 * Turns the search calls of the public interface into search objects of the geocoding service and
 * starts them. Most calls first build a private copy of the preferences, because its options
 * choose the kind of object to create, then hand the object its listener, result target and
 * preferences, and start it last. Results go either to a list the caller supplies or through a
 * list pointer the search fills in, called the holder here. A start that succeeds leaves the
 * object running; a failed one is turned into an error code, and the object is deleted unless the
 * command queue has already disposed of it.
 */
#include "Engine/JSR293/Geocoding/APISearchImpl.h"

#include "Engine/JSR293/Geocoding/GeocodingService.h"
#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/NavigationService.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "LandmarkApi.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiList.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/Geocoding/AtomicSearchObj.h"
#include "LandmarkSelectionApi.h"
#include "SearchPreferences.h"
#include "ServicesManager.h"

namespace {
const wchar kResultKey[] = u"TQ7_ESD";
const wchar kLevelTag[] = u"_ML";
const wchar kLocationTag[] = u"_MC";

enum : uint32 { kFieldStreet = 5, kFieldCity = 9, kFieldCountryName = 13, kFieldCountryCode = 14 };

bool HasField(const tq7Api::IAddressInfo& address, uint32 index) { return address.GetField(index).GetLength() > 0; }

// The address names a country, and a city and a street (all of them when
// the results go to the caller's own list, one of them otherwise).
bool IsSearchableAddress(const tq7Api::IAddressInfo* address, bool callersList) {
  // With a country code and a city but no street, an address is accepted for a holder and refused
  // for the caller's own list.
  if (!address) return false;
  if (!HasField(*address, kFieldCountryName) && !HasField(*address, kFieldCountryCode)) return false;
  const bool city = HasField(*address, kFieldCity), street = HasField(*address, kFieldStreet);
  return callersList ? city && street : city || street;
}
}  // namespace

// Indexed by the low four bits of a landmark's level tag, so the order of the entries is part of
// the tag's meaning: 0 is eLevel1, 3 is eLevel7, 5 the house number and 6 the crossing.
const CAPISearchImpl::TLevel CAPISearchImpl::kLevels[7] = {
    tq7Api::IGuidedAddressSearch::eLevel1,           tq7Api::IGuidedAddressSearch::eLevel2,
    tq7Api::IGuidedAddressSearch::eLevel5,           tq7Api::IGuidedAddressSearch::eLevel7,
    tq7Api::IGuidedAddressSearch::eLevel8,           tq7Api::IGuidedAddressSearch::eLevelHouseNumber,
    tq7Api::IGuidedAddressSearch::eLevelCrossing};

CAPISearchImpl::~CAPISearchImpl() {
  if (!m_pPreferences) return;
  // The preferences came from the manager's Produce, so they go back through Release as long as a
  // manager exists.
  if (tq7Api::IServicesManager* m = tq7Api::IServicesManager::ServicesManager(false)) {
    m->Release(m_pPreferences);
  } else {
    delete m_pPreferences;  // nobody left to give it back to
  }
}

// Gives every search a fresh preferences object, so nothing set for an earlier search carries
// over. After a false return m_pPreferences is null or not usable for a search, and callers must
// stop there.
bool CAPISearchImpl::ReplacePreferences() {
  tq7Api::IServicesManager* m = tq7Api::IServicesManager::ServicesManager(false);
  if (m_pPreferences && m) m->Release(m_pPreferences);
  // Cleared before Produce is tried, so that a failure leaves null and the destructor does not
  // release the same object a second time.
  m_pPreferences = nullptr;
  tq7Api::ISearchPreferences* p = nullptr;
  if (!m || m->Produce(p) != 0 || !p) return false;
  m_pPreferences = p;
  return true;
}

// Fills the private copy from the caller's preferences, or with defaults when there are none: the
// map's own points of interest, options 2 and 5, and a reference position at 0, 0 if the new
// object has no valid one. The caller's object is only read, so later changes such as the
// reference position in SearchAddress stay private.
bool CAPISearchImpl::CreateMyPreferences(const tq7Api::ISearchPreferences* prefs) {
  if (!ReplacePreferences()) return false;
  tq7Api::ISearchPreferences& own = *m_pPreferences;
  if (!prefs) {
    const tq7ApiImpl::TCoordinates origin(0, 0, 0);
    if (!own.GetReferencePosition().IsValid()) own.SetReferencePosition(&origin);
    own.GetStoresSelection().AddStore(kMapPoiStore);
    own.SetOption2(true);
    own.SetOption5(true);
    return true;
  }
  own.SetMaxResults(prefs->GetMaxResults());
  own.SetOption1(prefs->GetOption1());
  own.SetNumber1(prefs->GetNumber1());
  own.SetOption2(prefs->GetOption2());
  own.SetSearchContacts(prefs->SearchContacts());
  own.SetOption3(prefs->GetOption3());
  own.SetOption4(prefs->GetOption4());
  own.SetOption5(prefs->GetOption5());
  own.SetReferencePosition(&prefs->GetReferencePosition());
  own.SetOption6(prefs->GetOption6());
  own.SetNumber2(prefs->GetNumber2());
  own.SetNumber3(prefs->GetNumber3());
  tq7ApiImpl::TStringImpl text;
  prefs->GetText(text);
  own.SetText(text);
  own.SetCountryCode(prefs->GetCountryCode());
  tq7Api::ILandmarkStoresSelection& from = prefs->GetStoresSelection();
  for (int i = 0; i < from.GetStoreCount(); ++i) {
    const int store = from.GetStoreId(i);
    for (int c = 0; c < from.GetCategoryCount(store); ++c) {
      const int r = own.GetStoresSelection().AddCategory(store, from.GetCategoryId(store, c));
      // The result -5 is tolerated like 0. Any other result fails the whole copy, so no search
      // starts with only part of the selected categories; the half-filled object is replaced by
      // the next call.
      if (r != 0 && r != -5) {
        TQ7_LOG(TQ7_LOG_ERROR, "CAPISearchImpl::CreateMyPreferences - failed to copy category selection!");
        return false;
      }
    }
  }
  return true;
}

// Takes only the result limit and the offline choice from m_GuidedPreferences and fixes the rest.
// Search uses it because its signature has no preferences parameter.
bool CAPISearchImpl::MakeGuidedPreferences() {
  if (!ReplacePreferences()) return false;
  tq7Api::ISearchPreferences& own = *m_pPreferences;
  own.SetMaxResults(m_GuidedPreferences.GetMaxResults());
  own.SetOption2(true);
  own.SetOption1(false);
  own.SetSearchContacts(false);
  own.SetOption3(false);
  own.SetOption4(false);
  own.SetOption5(false);
  // Option 6 carries the offline choice, and the mode-based searches derive their mode from it in
  // the same way: 1 when set, 0 otherwise.
  own.SetOption6(m_GuidedPreferences.IsOfflineSearch());
  const tq7ApiImpl::TCoordinates origin(0, 0, 0);
  own.SetReferencePosition(&origin);
  return true;
}

// Callers pass either a list or a holder, and the one that is null is left unset on the object.
// m_pPreferences must have been rebuilt for this search before the call.
void CAPISearchImpl::SetUp(IAtomicSearchObj& o, tq7Api::IProgressListener* listener, tq7Api::ILandmarkList* list,
                           tq7Api::ILandmarkList** holder) {
  o.SetProgressListener(listener);
  if (list) o.SetResultList(list);
  if (holder) o.SetResultListHolder(holder);
  o.SetPreferences(m_pPreferences, m_pService ? m_pService->GetLandmarkStoreMgr() : nullptr);
}

// Converts the outcome of a start into the public result and settles who owns the object: after
// success it is left to run and must not be touched here, after an ordinary failure it is deleted.
int32 CAPISearchImpl::Started(IAtomicSearchObj* o, bool ok) {
  if (ok) return 0;
  // A search the command queue refused is gone already.
  if (m_pService && m_pService->TakeRefusal()) return -14;
  // The code is read before the object goes. An error of 0 becomes -1, so a failed start is never
  // reported as success, while a code such as -7 passes through unchanged.
  const int32 code = o->GetError();
  delete o;
  return code ? code : -1;
}

// Shared by both public overloads, which have already checked the address; it is dereferenced
// below without another test.
int32 CAPISearchImpl::SearchAddress(tq7Api::ILandmarkList* list, tq7Api::ILandmarkList** holder,
                                    tq7Api::IProgressListener* listener, const tq7Api::IAddressInfo* address,
                                    const tq7Api::IGeographicArea* filter, const tq7Api::ISearchPreferences* prefs,
                                    int32 priority) {
  if (!CreateMyPreferences(prefs)) return -14;
  IAtomicSearchObj* o = m_pService->CreateComposedSearchObject(priority, m_pPreferences->GetOption6(), true);
  if (!o) return -14;
  const tq7ApiImpl::TCoordinates origin(0, 0, 0);
  // Overwrites the reference position just copied from the caller, so an address search always
  // runs with 0, 0 whatever position the caller's preferences hold.
  m_pPreferences->SetReferencePosition(&origin);
  o->SetProgressListener(listener);
  o->SetArea(filter);
  if (list) o->SetResultList(list);
  if (holder) o->SetResultListHolder(holder);
  o->SetPreferences(m_pPreferences, m_pService->GetLandmarkStoreMgr());
  tq7ApiImpl::TAddressInfoImpl copy;
  // Copies fields 0 to 18, which include the street, city and country fields tested above. The
  // copy ends with this call, so a search that runs on must not keep a pointer to it.
  for (uint32 f = 0; f < 19; ++f) copy.SetField(f, address->GetField(f));
  return Started(o, o->SearchAddress(&copy));
}

int32 CAPISearchImpl::SearchAddress(tq7Api::ILandmarkList* list, tq7Api::IProgressListener* listener,
                                    const tq7Api::IAddressInfo* address, const tq7Api::IGeographicArea* filter,
                                    const tq7Api::ISearchPreferences* preferences, int32 priority) {
  if (!IsSearchableAddress(address, true)) return -15;
  return SearchAddress(list, nullptr, listener, address, filter, preferences, priority);
}

int32 CAPISearchImpl::SearchAddress(tq7Api::ILandmarkList** list, tq7Api::IProgressListener* listener,
                                    const tq7Api::IAddressInfo* address, const tq7Api::IGeographicArea* filter,
                                    const tq7Api::ISearchPreferences* preferences, int32 priority) {
  if (!IsSearchableAddress(address, false)) return -15;
  return SearchAddress(nullptr, list, listener, address, filter, preferences, priority);
}

int32 CAPISearchImpl::SearchInArea(tq7Api::ILandmarkList* list, tq7Api::ILandmarkList** holder,
                                   tq7Api::IProgressListener* listener, const tq7Api::IString* text,
                                   const tq7Api::IGeographicArea* area, const tq7Api::ISearchPreferences* prefs,
                                   int32 priority) {
  // Without an area the search needs a valid reference position instead. Null preferences
  // therefore work only together with an area, although CreateMyPreferences could supply defaults.
  if (!area && (!prefs || !prefs->GetReferencePosition().IsValid())) return -15;
  if (!CreateMyPreferences(prefs)) return -14;
  IAtomicSearchObj* o = m_pService->CreateSearchObjectByMode(m_pPreferences->GetOption6() ? 1 : 0, priority);
  if (!o) return -14;
  // The area is set before anything else, and an object that rejects it was never started, so it
  // still belongs to this method and is deleted here.
  if (!o->SetArea(area)) {
    delete o;
    return -1;
  }
  SetUp(*o, listener, list, holder);
  return Started(o, o->SearchText(text));
}

int32 CAPISearchImpl::SearchInArea(tq7Api::ILandmarkList* list, tq7Api::IProgressListener* listener,
                                   const tq7Api::IString* text, const tq7Api::IGeographicArea* area,
                                   const tq7Api::ISearchPreferences* preferences, int32 priority) {
  return SearchInArea(list, nullptr, listener, text, area, preferences, priority);
}

int32 CAPISearchImpl::SearchInArea(tq7Api::ILandmarkList** list, tq7Api::IProgressListener* listener,
                                   const tq7Api::IString* text, const tq7Api::IGeographicArea* area,
                                   const tq7Api::ISearchPreferences* preferences, int32 priority) {
  return SearchInArea(nullptr, list, listener, text, area, preferences, priority);
}

// Separates two failures: -15 when the index leads to no route or there is no navigation service,
// and -7 when the route exists but is not available. A result of 0 also guarantees the caller that
// navigation is not null.
int32 CAPISearchImpl::CheckRouteValidity(int32 routeIndex, CNavigationService* navigation) {
  // The sign is tested before the cast, since -1 would turn into 4294967295 as an unsigned index.
  CRoutingEngine* route = navigation && routeIndex >= 0 ? navigation->GetRouteInstanceData(uint32(routeIndex)) : nullptr;
  if (!route) {
    TQ7_LOG(TQ7_LOG_ERROR, "CAPISearchImpl::SearchAlongRoute - route is not available (nRouteIndex:%d)", routeIndex);
    return -15;
  }
  if (route->IsRouteAvailable(false)) return 0;
  TQ7_LOG(TQ7_LOG_ERROR, "CAPISearchImpl::SearchAlongRoute - route is not valid (nRouteIndex:%d)", routeIndex);
  return -7;
}

int32 CAPISearchImpl::SearchAlongRoute(tq7Api::ILandmarkList* list, tq7Api::ILandmarkList** holder,
                                       tq7Api::IProgressListener* listener, const tq7Api::IRoute* route,
                                       const tq7Api::IString* text, const tq7Api::ISearchPreferences* prefs,
                                       int32 priority) {
  // A null route, or one of another implementation, gives a null cast and index -1, which
  // CheckRouteValidity answers with -15.
  const tq7ApiImpl::CRouteImpl* r = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(route);
  const int32 routeIndex = r ? int32(r->GetRouteIndex()) : -1;
  CJSRClient* client = m_pService ? m_pService->GetClient() : nullptr;
  CNavigationService* navigation = client ? client->GetNavigationService(false) : nullptr;
  // Unlike the other searches, this one does not fall back to default preferences, and the missing
  // preferences are reported before the route is looked at.
  if (!prefs) return -1;
  const int32 valid = CheckRouteValidity(routeIndex, navigation);
  if (valid != 0) return valid;
  if (!CreateMyPreferences(prefs)) return -14;
  // Online only if the engine is online and option 6 is not set; either condition alone is enough
  // to keep the search offline.
  const bool online = CGeocodingService::IsEngineOnline() && !m_pPreferences->GetOption6();
  IAtomicSearchObj* o = m_pService->CreateSearchObject(priority, true, online);
  if (!o) return -14;
  // The route data goes to the object before the start. The index and navigation can be used
  // unchecked because the validity test above has passed.
  o->SetRoute(navigation->GetRouteInstanceData(uint32(routeIndex)));
  SetUp(*o, listener, list, holder);
  const tq7ApiImpl::TStringImpl empty;
  // A null text is searched as an empty string, so the object does not receive a null pointer from
  // here.
  return Started(o, o->SearchAlongRoute(route, text ? text : &empty));
}

int32 CAPISearchImpl::SearchAlongRoute(tq7Api::ILandmarkList* list, tq7Api::IProgressListener* listener,
                                       const tq7Api::IRoute* route, const tq7Api::IString* text,
                                       const tq7Api::ISearchPreferences* preferences, int32 priority) {
  return SearchAlongRoute(list, nullptr, listener, route, text, preferences, priority);
}

int32 CAPISearchImpl::SearchAlongRoute(tq7Api::ILandmarkList** list, tq7Api::IProgressListener* listener,
                                       const tq7Api::IRoute* route, const tq7Api::IString* text,
                                       const tq7Api::ISearchPreferences* preferences, int32 priority) {
  return SearchAlongRoute(nullptr, list, listener, route, text, preferences, priority);
}

int32 CAPISearchImpl::SearchAround(tq7Api::ILandmarkList* list, tq7Api::ILandmarkList** holder,
                                   tq7Api::IProgressListener* listener, const tq7Api::ICoordinates* position,
                                   const tq7Api::ISearchPreferences* prefs, int32 priority) {
  if (!CreateMyPreferences(prefs)) return -14;
  IAtomicSearchObj* o = m_pService->CreateSearchObject(priority, m_pPreferences->GetOption6(), true);
  if (!o) return -14;
  // Both coordinates stay at the largest int32 when no position is given, which lies far outside
  // the range of real positions: 180 degrees is only 18000000.
  int32 x = 0x7FFFFFFF, y = 0x7FFFFFFF;
  if (position) {
    // The cast cuts off toward zero: 8.123456 degrees becomes 812345, not 812346.
    x = int32(position->GetLongitude() * 100000);
    y = int32(position->GetLatitude() * 100000);
  }
  SetUp(*o, listener, list, holder);
  const tq7ApiImpl::TStringImpl empty;
  // The last argument tells the search whether at least one store is selected, read from the
  // private copy so that the default store counts too.
  return Started(o, o->SearchAtPosition(x, y, &empty, m_pPreferences->GetStoresSelection().GetStoreCount() > 0));
}

int32 CAPISearchImpl::SearchAround(tq7Api::ILandmarkList* list, tq7Api::IProgressListener* listener,
                                   const tq7Api::ICoordinates* position, const tq7Api::ISearchPreferences* preferences,
                                   int32 priority) {
  return SearchAround(list, nullptr, listener, position, preferences, priority);
}

int32 CAPISearchImpl::SearchAround(tq7Api::ILandmarkList** list, tq7Api::IProgressListener* listener,
                                   const tq7Api::ICoordinates* position, const tq7Api::ISearchPreferences* preferences,
                                   int32 priority) {
  return SearchAround(nullptr, list, listener, position, preferences, priority);
}

void CAPISearchImpl::CancelSearches() {
  // The request goes to the client and names no particular search. Without a service or client
  // nothing happens.
  if (m_pService && m_pService->GetClient()) m_pService->GetClient()->CancelSearches();
}

// Reports 0 in every case, even when there was no client to pass the request to.
int32 CAPISearchImpl::CancelGuidedSearch() {
  CancelSearches();
  return 0;
}

// The service itself is the statistics object, so the caller gets a borrowed pointer and must not
// delete it.
tq7Api::ITransferStatistics* CAPISearchImpl::GetTransferStatistics() { return m_pService; }

// Prepares the pair of objects a guided step works with: atomic takes the listener, preferences
// and result holder, guided the step's own input. Both are set only when the result is 0.
int32 CAPISearchImpl::InitializeGenericGuidedSearchParameters(IAtomicSearchObj*& atomic, CGuidedSearchObj*& guided,
                                                              tq7Api::IProgressListener* listener,
                                                              const tq7Api::ISearchPreferences* prefs) {
  if (!CreateMyPreferences(prefs)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CAPISearchImpl::InitializeGenericGuidedSearchParameters - preferences parameter is NULL!");
    return -15;
  }
  // The service expects the guided pointer first, the reverse of this method's own parameter
  // order.
  if (!m_pService->CreateGuidedSearchObjectByMode(guided, atomic, m_pPreferences->GetOption6() ? 1 : 0, 1)) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CAPISearchImpl::InitializeGenericGuidedSearchParameters - could not create guided search object!");
    return -1;
  }
  atomic->SetArea(nullptr);
  atomic->SetProgressListener(listener);
  atomic->SetPreferences(m_pPreferences, m_pService->GetLandmarkStoreMgr());
  return 0;
}

// The common course of the guided steps: check the result target, create the objects, let context
// add what is particular to the step, then start. The operation name serves the log only.
int32 CAPISearchImpl::GuidedStep(const char* operation, const void* result, tq7Api::IProgressListener* listener,
                                 const tq7Api::ISearchPreferences* prefs, const tq7Api::IString* text, int32 scenario,
                                 const std::function<void(IAtomicSearchObj&, CGuidedSearchObj&)>& context) {
  // The caller's pointer must still be null, so a list left from an earlier step has to be
  // released and cleared before the next one.
  if (result) {
    TQ7_LOG(TQ7_LOG_ERROR, "CAPISearchImpl::%s - the provided list for search result has to be NULL! (instead of:%x)",
            operation, uint32(reinterpret_cast<uintptr_t>(result)));
    return -15;
  }
  IAtomicSearchObj* atomic = nullptr;
  CGuidedSearchObj* guided = nullptr;
  const int32 r = InitializeGenericGuidedSearchParameters(atomic, guided, listener, prefs);
  if (r != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "CAPISearchImpl::%s - initializing generic guided search variables failed!", operation);
    return r;
  }
  // Has to run before the start, because it sets the parent or country and the place for the
  // results. It runs within this call, so the callers' lambdas can capture plain pointers by
  // value.
  context(*atomic, *guided);
  if (guided->GuidedSearch(text, scenario, false)) return 0;
  // Asked before guided is touched, for the same reason as in Started: a refused search no longer
  // exists. Otherwise the error is read first and only then is atomic deleted.
  if (m_pService->TakeRefusal()) return -14;
  const int32 code = guided->GetError();
  delete atomic;
  return code ? code : -1;
}

int32 CAPISearchImpl::SearchCountry(tq7Api::IAdminAreaList** countries, const tq7Api::IString* text,
                                    tq7Api::IProgressListener* listener, const tq7Api::ISearchPreferences* prefs) {
  // A null countries pointer passes the check as an empty target. Countries are the top step, so
  // no parent is set, and they arrive as administrative areas rather than landmarks.
  return GuidedStep("SearchCountry", countries ? *countries : nullptr, listener, prefs, text, 5,
                    [countries](IAtomicSearchObj&, CGuidedSearchObj& g) { g.SetAdminAreaList(countries); });
}

int32 CAPISearchImpl::SearchCity(tq7Api::ILandmarkList** cities, const tq7Api::IAdminArea* country,
                                 const tq7Api::IString* text, tq7Api::IProgressListener* listener,
                                 const tq7Api::ISearchPreferences* prefs) {
  return GuidedStep("SearchCity", cities ? *cities : nullptr, listener, prefs, text, 8486,
                    [cities, country](IAtomicSearchObj& a, CGuidedSearchObj& g) {
                      // The country narrows the search on the guided object, while the landmark
                      // results are set on the atomic one.
                      g.SetCountry(country);
                      a.SetResultListHolder(cities);
                    });
}

// Serves the three steps below a city or street. They differ only in the parent they expect, the
// scenario number and the name in the log; the parent's kind is not checked here.
int32 CAPISearchImpl::ParentStep(const char* operation, tq7Api::ILandmarkList** results,
                                 const tq7Api::ILandmark* parent, const tq7Api::IString* text,
                                 tq7Api::IProgressListener* listener, const tq7Api::ISearchPreferences* prefs,
                                 int32 scenario) {
  return GuidedStep(operation, results ? *results : nullptr, listener, prefs, text, scenario,
                    [results, parent](IAtomicSearchObj& a, CGuidedSearchObj& g) {
                      g.SetParentLandmark(parent);
                      a.SetResultListHolder(results);
                    });
}

int32 CAPISearchImpl::SearchStreet(tq7Api::ILandmarkList** streets, const tq7Api::ILandmark* city,
                                   const tq7Api::IString* text, tq7Api::IProgressListener* listener,
                                   const tq7Api::ISearchPreferences* prefs) {
  return ParentStep("SearchStreet", streets, city, text, listener, prefs, 8742);
}

int32 CAPISearchImpl::SearchHouseNumber(tq7Api::ILandmarkList** houseNumbers, const tq7Api::ILandmark* street,
                                        const tq7Api::IString* text, tq7Api::IProgressListener* listener,
                                        const tq7Api::ISearchPreferences* prefs) {
  // House numbers and crossings both start from a street landmark, so the scenario number alone
  // tells the two searches apart.
  return ParentStep("SearchHouseNumber", houseNumbers, street, text, listener, prefs, 8372);
}

int32 CAPISearchImpl::SearchCrossing(tq7Api::ILandmarkList** crossings, const tq7Api::ILandmark* street,
                                     const tq7Api::IString* text, tq7Api::IProgressListener* listener,
                                     const tq7Api::ISearchPreferences* prefs) {
  return ParentStep("SearchCrossing", crossings, street, text, listener, prefs, 9270);
}

int32 CAPISearchImpl::Search(tq7Api::ILandmarkList** results, const tq7Api::ILandmark* parent,
                             const tq7Api::IString* text, TLevel level, tq7Api::IProgressListener* listener) {
  if (!MakeGuidedPreferences()) return -14;
  IAtomicSearchObj* o = m_pService->CreateSearchObjectByMode(m_GuidedPreferences.IsOfflineSearch() ? 1 : 0, 1);
  if (!o) return -14;
  // This search has no list form, so its results arrive only through the holder.
  SetUp(*o, listener, nullptr, results);
  // A null parent, or a landmark of another implementation, becomes null here, and the search is
  // started without a parent instead of being refused.
  return Started(o, o->Search(text, dynamic_cast<const CJSRLandmark*>(parent), level));
}

CAPISearchImpl::TLevel CAPISearchImpl::GetMatchLevel(const tq7Api::ILandmark* landmark) const {
  const CJSRLandmark* l = dynamic_cast<const CJSRLandmark*>(landmark);
  if (!l) return tq7Api::IGuidedAddressSearch::eLevelNone;
  // Only the low four bits count: 0x25 gives 5, the house number level. Values 7 to 15 have no
  // entry in kLevels and give eLevelNone.
  const uint32 index = uint32(l->GetTaggedValue(kResultKey, kLevelTag)) & 0xF;
  return index < 7 ? kLevels[index] : tq7Api::IGuidedAddressSearch::eLevelNone;
}

// Returns a new list that the caller has to release. A null or foreign landmark gives an empty
// list, not null; null means the list could not be built.
tq7Api::IList<int>* CAPISearchImpl::GetAvailableLevels(const tq7Api::ILandmark* landmark) const {
  tq7ApiImpl::TSimpleTypeList<int>* levels = new tq7ApiImpl::TSimpleTypeList<int>();
  if (!levels) return nullptr;
  const CJSRLandmark* l = dynamic_cast<const CJSRLandmark*>(landmark);
  // Flag bits 0 to 5 name the levels 1, 2, 5, 8, 12 and 13.
  static const int kFlagLevels[6] = {1, 2, 5, 8, 12, 13};
  // Flags of 0x13 have bits 0, 1 and 4 set and give the levels 1, 2 and 12.
  for (uint32 bit = 0; l && bit < 6; ++bit)
    if ((l->resultFlags & (1u << bit)) && levels->Add(kFlagLevels[bit]) != 0) {
      delete levels;
      return nullptr;
    }
  return levels;
}

// Builds a starting point for a guided search without running one. Level tag 0 makes GetMatchLevel
// answer eLevel1, and the cleared flags make GetAvailableLevels return an empty list. The new
// landmark belongs to the caller.
tq7Api::ILandmark* CAPISearchImpl::CreateCountryLandmark(const tq7Api::IString* isoCode) const {
  CJSRLandmark* l = new CJSRLandmark();
  if (!l) return nullptr;
  l->SetTaggedValue(kResultKey, kLocationTag, uint32(-1));
  l->SetTaggedValue(kResultKey, kLevelTag, 0);
  l->resultFlags = 0;
  if (isoCode) l->GetAddressInfo().SetField(kFieldCountryCode, *isoCode);
  return l;
}

// Finds the countries at a position. It builds no preferences, so the mode comes straight from the
// caller, and unlike the guided steps it accepts a list that already exists and reuses it.
int32 CAPISearchImpl::SearchCountriesAt(tq7Api::IAdminAreaList** areas, const tq7Api::ICoordinates* coordinates,
                                        tq7Api::IProgressListener* listener, int32 mode) {
  if (!coordinates || !coordinates->IsValid()) return -15;
  IAtomicSearchObj* atomic = nullptr;
  CGuidedSearchObj* guided = nullptr;
  if (!m_pService->CreateGuidedSearchObjectByMode(guided, atomic, mode, 1)) return -14;
  // Longitude first, in 1e-5 degree, truncated.
  const int32 x = int32(coordinates->GetLongitude() * 100000.0);
  const int32 y = int32(coordinates->GetLatitude() * 100000.0);
  atomic->SetArea(nullptr);
  atomic->SetProgressListener(listener);
  guided->SetAdminAreaList(areas);
  if (areas && *areas) {
    // The list is emptied: the search keeps its own copy of the country.
    if ((*areas)->Count() > 0 && (*areas)->GetAt(0)) guided->KeepCountry(*(*areas)->GetAt(0));
    (*areas)->Clear();
  }
  // Follows the same order as the other starts: a refusal is asked for first, then the error is
  // read, then the object is deleted.
  if (guided->SearchCountries(x, y)) return 0;
  if (m_pService->TakeRefusal()) return -14;
  const int32 code = atomic->GetError();
  delete atomic;
  return code ? code : -1;
}

// The pointer is overwritten without being read, so an object it held before remains the caller's
// to release, as does the new one.
int32 CAPISearchImpl::CreateAdminArea(tq7Api::IAdminArea*& out) const {
  out = new tq7ApiImpl::TAdminAreaImpl();
  return out ? 0 : -14;
}

int32 CAPISearchImpl::CreateAdminAreaList(tq7Api::IAdminAreaList*& out) const {
  out = new tq7ApiImpl::TAdminAreaList();
  return out ? 0 : -14;
}
