/*
 * Runs the guided address, around-a-place and whole-address searches as one state machine, with
 * m_kind naming the current search and m_inFlight its engine request. Guided and around searches
 * are put off with Defer, and OnTimer then sends them through StepLevel or StartSearch. The
 * engine's completion reaches SearchFinished by way of the request's listener; there the result is
 * stored, the UI listener is told and the state goes back to idle, unless a follow-up step starts.
 * Initialize must succeed before a search can reach an engine. The free-text state and the
 * registry of objects are shared by the process.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <LandmarkSelectionApi.h>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace tq7CommonUi {

namespace {

using tq7Api::ILandmark;
using tq7Api::ILandmarkList;
using tq7Api::IString;

// Process-wide state: the registry of initialised objects and the shared
// free-text state of the search screens.
std::vector<CTQ7CommonUiSearch*>* m_searchers = nullptr;
// Made by the first object that is initialised and deleted by that same object's destructor, which
// m_ownsSharedText records. It is null before and after that.
tq7ApiImpl::TStringImpl* g_sharedText = nullptr;
int32 g_sharedMode = 0;
// Made on first use and freed with the shared state, never by a static
// destructor: its storage comes from the platform's memory manager, which is
// gone by the time the process's statics are destroyed.
tq7ApiImpl::CListImpl<ILandmark, CJSRLandmark>* g_sharedResults = nullptr;

// The string lives in a function static, so its address can be handed on without thought for its
// lifetime.
const IString& Empty() {
  static const tq7ApiImpl::TStringImpl empty;
  return empty;
}

std::string Narrow(const IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

bool EqualNoCase(const IString& a, const IString& b) { return a.CompareNoCase(b) == 0; }

// Adding an object twice leaves one entry, so CancelAllSearches reaches it once.
void Register(CTQ7CommonUiSearch* s) {
  if (!m_searchers) m_searchers = new std::vector<CTQ7CommonUiSearch*>();
  for (CTQ7CommonUiSearch* o : *m_searchers)
    if (o == s) return;
  m_searchers->push_back(s);
}

// The vector is freed with its last entry. The null test also covers an object that is
// uninitialised after ReleaseSharedSearchState has removed the registry.
void Unregister(CTQ7CommonUiSearch* s) {
  if (!m_searchers) return;
  for (size_t i = 0; i < m_searchers->size(); ++i)
    if ((*m_searchers)[i] == s) {
      m_searchers->erase(m_searchers->begin() + long(i));
      break;
    }
  if (m_searchers->empty()) {
    delete m_searchers;
    m_searchers = nullptr;
  }
}

// Copies into the slot's existing landmark when there is one. The selection is thus independent of
// the result list it came from and survives when that list is replaced.
CJSRLandmark* Keep(CJSRLandmark*& slot, const ILandmark& from) {
  if (!slot) slot = new CJSRLandmark();
  slot->CopyFrom(from);
  return slot;
}

// The null left behind matters, because a null slot is how the rest of the code recognises that
// nothing is selected.
void Drop(CJSRLandmark*& slot) {
  delete slot;
  slot = nullptr;
}

bool ValidPosition(const ILandmark& l) { return l.GetQualifiedCoordinates().GetCoordinates().IsValid(); }

// "%.6f" without trailing zeros and then without a trailing point.
std::string Degrees(double v) {
  // The sign is dropped because the caller writes the hemisphere instead. 45.5 becomes "45.500000"
  // and then "45.5"; -12 becomes "12.000000", then "12." and then "12".
  char text[64];
  snprintf(text, sizeof text, "%.6f", std::fabs(v));
  std::string s(text);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The decimal sign stops the removal of zeros, so 10 does not shrink to 1. The comma is tested
  // too because snprintf takes its decimal sign from the locale.
  if (!s.empty() && (s.back() == '.' || s.back() == ',')) s.pop_back();
  return s;
}

}  // namespace

// ---- the request in flight ----

CTQ7CommonUiSearch::SearchProgressListener::~SearchProgressListener() {
  // A list is still here when it was not handed to SearchFinished, as after a cancelled or refused
  // request.
  if (result) result->Release();
}

void CTQ7CommonUiSearch::SearchProgressListener::NotifyStart(bool) {
  if (owner && !cancelled) owner->m_running = true;
}

void CTQ7CommonUiSearch::SearchProgressListener::NotifyProgress(int value) {
  if (owner && !cancelled && owner->m_listener) owner->m_listener->OnSearchProgress(value);
}

void CTQ7CommonUiSearch::SearchProgressListener::NotifyComplete(int code, const IString* text) {
  // Cleared before SearchFinished runs, since a follow-up search started from there is turned away
  // or cancels while a request counts as in flight. The comparison protects a newer request that
  // has taken the slot meanwhile.
  if (owner && owner->m_inFlight == this) owner->m_inFlight = nullptr;
  if (owner && !cancelled) {
    // Taking the list off the listener passes its ownership to SearchFinished; otherwise the
    // destructor below would release it a second time.
    ILandmarkList* list = result;
    result = nullptr;
    owner->SearchFinished(code, text, list);
  }
  // The listener ends itself with its completion, so nothing may use it after this call.
  delete this;
}

// ---- life ----

CTQ7CommonUiSearch::CTQ7CommonUiSearch(tq7Api::IServicesManager* manager, ISearchHost* host)
    : m_manager(manager),
      m_host(host),
      m_countries(CCountryFilter(manager)),
      m_states(CLandmarkFilter(manager, 11)),
      m_cities(CLandmarkFilter(manager, 9)),
      m_streets(CLandmarkFilter(manager, 5)),
      m_houseNumbers(CLandmarkFilter(manager, 6)),
      m_crossings(CLandmarkFilter(manager, 16)) {}

// Uninitialize drops the selections of the levels below the country but keeps the country itself,
// so that one is freed here. The shared text goes only with the object that made it.
CTQ7CommonUiSearch::~CTQ7CommonUiSearch() {
  Uninitialize();
  m_timer.Stop();
  Drop(m_countrySelected);
  for (Level& l : m_levels) Drop(l.selected);
  if (m_ownsSharedText) {
    delete g_sharedText;
    g_sharedText = nullptr;
  }
}

bool CTQ7CommonUiSearch::Initialize() {
  if (m_initialized) return true;
  if (!g_sharedText) {
    g_sharedText = new tq7ApiImpl::TStringImpl();
    m_ownsSharedText = true;
  }
  if (!m_manager) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSearch::Initialize() - Invalid services manager!");
    return false;
  }
  // Services are requested only where the pointer is still null, so a service that is already held
  // is kept.
  if (!m_search && m_manager->Produce(m_search) != 0) m_search = nullptr;
  if (!m_guided && m_manager->Produce(m_guided) != 0) m_guided = nullptr;
  if (m_guided) m_guided->GetPreferences().SetMaxResults(kCountryLimit);
  if (!m_prefs && m_manager->Produce(m_prefs) != 0) m_prefs = nullptr;
  m_details = m_manager->GetMapDetails();
  m_timer.AddObserver(this, 0);
  // Set before the check below because Uninitialize returns at once while the flag is false, and
  // it has to release whatever was obtained when one of the services is missing.
  m_initialized = true;
  if (!m_search || !m_guided || !m_prefs) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSearch::Initialize() - Memory!");
    Uninitialize();
    return false;
  }
  Register(this);
  // Needs the guided engine, which makes the country's landmark from its code.
  DefaultCountrySelection();
  return m_initialized;
}

// Does nothing on an object that is not initialised, so a second call has no effect. The shared
// text and the selected country are left for the destructor.
void CTQ7CommonUiSearch::Uninitialize() {
  if (!m_initialized) return;
  ReleasePOIHelper();
  ReleaseResultsOverlay();
  // Has to come before the services are released, as it asks them to cancel. With false the
  // listener also loses its owner, so a late completion no longer reaches this object.
  CancelSearch(false);
  m_timer.Stop();
  Clear(kCountry, true);
  for (int32 i = 0; i < 4; ++i) ClearAround(i);
  if (m_prefs) m_manager->Release(m_prefs);
  m_prefs = nullptr;
  if (m_search) m_manager->Release(m_search);
  m_search = nullptr;
  m_guided = nullptr;  // the same engine object as the search service
  m_timer.RemoveObserver(this);
  m_initialized = false;
  m_kind = kIdle;
  Unregister(this);
}

// The new object uses the same manager and host as this one and is given back through
// ReleaseSearch, which deletes it.
CTQ7CommonUiSearch* CTQ7CommonUiSearch::CreateSearch() {
  CTQ7CommonUiSearch* s = new CTQ7CommonUiSearch(m_manager, m_host);
  s->Initialize();
  return s;
}

void CTQ7CommonUiSearch::ReleaseSearch(tq7Api::ITQ7CommonUiSearch* other) {
  // Only this service's own objects can be taken back.
  CTQ7CommonUiSearch* search = dynamic_cast<CTQ7CommonUiSearch*>(other);
  if (!search) return;
  search->Uninitialize();
  delete search;
}

// ---- requests ----

CTQ7CommonUiSearch::SearchProgressListener* CTQ7CommonUiSearch::NewListener() {
  // The listener also holds the result list while the request runs. After the engine has accepted
  // the request, the listener is deleted by its own NotifyComplete.
  m_inFlight = new SearchProgressListener(this);
  return m_inFlight;
}

// For a request the engine refused with an error code. The code counts on no completion following
// such a refusal, because the listener is gone after this.
void CTQ7CommonUiSearch::DropListener() {
  delete m_inFlight;
  m_inFlight = nullptr;
}

// Moves the engine request out of the caller's stack into OnTimer, so the starting method returns
// before the engine is asked. A second call restarts the timer with the new kind, so several quick
// keystrokes end in one request with the latest filter.
void CTQ7CommonUiSearch::Defer(int32 kind) {
  if (m_timer.IsActive()) m_timer.Stop();
  m_kind = kind;
  m_timer.Start(1, 0, 1);
}

void CTQ7CommonUiSearch::Error(int32 code, const IString* text) {
  if (m_listener) m_listener->OnSearchError(code, text);
}

// Also forgets the category choice, where -1 stands for none. m_keep, the centre and the result
// lists are left alone; AddressFallback relies on setting m_keep after this call.
void CTQ7CommonUiSearch::ToIdle() {
  m_kind = kIdle;
  m_running = false;
  m_categoryFlag = m_allPois = false;
  m_category = -1;
  m_silent = false;
}

// Handles two situations: a search still waiting on the timer is just stopped, and one already
// with the engine is cancelled there. With notify false the listener is cut off from this object
// entirely.
void CTQ7CommonUiSearch::CancelSearch(bool notify) {
  if (m_kind != kIdle && m_timer.IsActive()) {
    m_timer.Stop();
    // A free-text search withdrawn before it reached the engine still ends
    // for its screen, which would wait for it otherwise.
    const bool around = m_kind == kAround;
    ToIdle();
    if (around && notify) Error(-3, nullptr);
    return;
  }
  // The slot is freed at once so that a new request can start without waiting for the old one's
  // completion.
  SearchProgressListener* l = m_inFlight;
  m_inFlight = nullptr;
  // A larger area being reloaded is an address search of the search service.
  const bool reloading = m_silent;
  m_silent = false;
  if (!l) return;
  TQ7_LOG(TQ7_LOG_INFO, "~~~CANCEL SEARCH");
  // A cancelled guided or address request ends silently. An around search is not marked, so its
  // completion still passes through SearchFinished and its screen hears of the end.
  if (m_kind != kAround) l->cancelled = true;
  if (!notify) l->owner = nullptr;
  // The engine ends the request with its cancellation; the listener goes
  // with that completion.
  if (m_kind == kAround || m_kind == kAddress || reloading) {
    if (m_search) m_search->CancelSearches();
  } else if (m_guided) {
    m_guided->CancelGuidedSearch();
  }
}

// ---- the guided levels ----

const char* CTQ7CommonUiSearch::LevelName(int32 kind) {
  switch (kind) {
    case kCountry:
    case kPostalCountry:
      return "SearchCountry";
    case kState:
      return "SearchState";
    case kCity:
      return "SearchCity";
    case kStreet:
      return "SearchStreet";
    case kHouseNumber:
      return "SearchHouseNumber";
    default:
      return "SearchCrossing";
  }
}

// Countries and states are kept in members of their own and give null here. Callers branch on
// those two levels first and use the result without a test.
CTQ7CommonUiSearch::TLevelList* CTQ7CommonUiSearch::LevelList(int32 level) {
  switch (level) {
    case kCity:
      return &m_cities;
    case kStreet:
      return &m_streets;
    case kHouseNumber:
      return &m_houseNumbers;
    case kCrossing:
      return &m_crossings;
    default:
      return nullptr;
  }
}

int32 CTQ7CommonUiSearch::LevelField(int32 level) const {
  // Indexed by level, from country at 1 to crossing at 6. The address fields must agree with those
  // given to the filters in the constructor: state 11, city 9, street 5, house number 6 and
  // crossing 16.
  static const int32 fields[7] = {0, 0, 11, 9, 5, 6, 16};
  return fields[level];
}

int32 CTQ7CommonUiSearch::SearchCountry(const IString* filter) { return StartLevel(kCountry, filter); }
int32 CTQ7CommonUiSearch::SearchPostalCodeCountry(const IString* filter) { return StartLevel(kPostalCountry, filter); }
int32 CTQ7CommonUiSearch::SearchState(const IString* filter) { return StartLevel(kState, filter); }
int32 CTQ7CommonUiSearch::SearchCity(const IString* filter) { return StartLevel(kCity, filter); }
int32 CTQ7CommonUiSearch::SearchStreet(const IString* filter) { return StartLevel(kStreet, filter); }
int32 CTQ7CommonUiSearch::SearchHouseNumber(const IString* filter) { return StartLevel(kHouseNumber, filter); }
int32 CTQ7CommonUiSearch::SearchCrossing(const IString* filter) { return StartLevel(kCrossing, filter); }

// Returns -15 when the level above has no selection, -35 when the list already held answers the
// filter, and 0 when a request is on its way. After -35 no finish callback follows from here, so
// the caller shows the filtered list directly.
int32 CTQ7CommonUiSearch::StartLevel(int32 kind, const IString* filter) {
  if (kind == kStreet && !m_levels[kCity].selected) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSearch::SearchStreet - city is not selected yet!");
    return -15;
  }
  if ((kind == kHouseNumber || kind == kCrossing) && !m_levels[kStreet].selected) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiSearch::%s - street is not selected yet!", LevelName(kind));
    return -15;
  }
  const bool countryKind = kind == kCountry || kind == kPostalCountry;
  if (m_inFlight) {
    // The same country search is already running and is left to finish.
    if (countryKind && m_kind == kind) return 0;
    m_restartPending = true;
    CancelSearch(true);
    // The cancelled request does not come back: this search goes on itself.
    m_restartPending = false;
  }
  m_filter.Assign(filter ? *filter : Empty());
  m_newFilter.SetText(m_filter);
  // Both kinds of country search share one level and one list.
  const int32 level = kind == kPostalCountry ? kCountry : kind;
  Level& lv = m_levels[level];
  // The text for which the held list is known to be complete; the new filter is compared with it
  // below.
  m_loadedFilter.SetText(lv.completeFilter);
  // Decides whether the held list can answer. A complete country list can do so for any filter and
  // a complete state list for a non-empty one. For the deeper levels the filter must also equal or
  // refine the loaded one, and the local filter must have agreed with the engine. With a complete
  // list for "Ber", "Berl" can be filtered locally, while "Be" has to go to the engine because it
  // may match more.
  bool fromList = false;
  if (countryKind)
    fromList = lv.complete;
  else if (kind == kState)
    fromList = lv.complete && m_filter.GetLength() > 0;
  else
    fromList = lv.complete && m_filter.GetLength() > 0 &&
               (m_newFilter.IsSameAs(m_loadedFilter) || m_newFilter.IsRefinementOf(m_loadedFilter)) && lv.criteria;
  if (fromList) {
    if (countryKind)
      TQ7_LOG(TQ7_LOG_INFO, "~~~ CTQ7CommonUiSearch::SearchCountry SEARCH IN PREVIOUS RESULT LIST FROM ENGINE");
    else
      TQ7_LOG(TQ7_LOG_INFO, "~~~CTQ7CommonUiSearch::%s SEARCH IN PREVIOUS RESULT LIST FROM ENGINE", LevelName(kind));
    int32 shown = 0;
    if (countryKind) {
      CCountryFilter f(m_manager, m_details);
      f.SetFilterText(m_filter);
      m_countries.SetFilter(f);
      shown = m_countries.Count();
    } else {
      CLandmarkFilter f(m_manager, LevelField(level));
      f.SetFilterText(m_filter);
      if (kind == kState) {
        m_states.SetFilter(f);
        shown = m_states.Count();
      } else {
        LevelList(level)->SetFilter(f);
        shown = LevelList(level)->Count();
      }
    }
    // A filter that leaves nothing does not become the last filter, and the house numbers and
    // crossings stay. With streets shown, both are cleared, as they belong to a street chosen
    // earlier.
    if (shown > 0) {
      lv.lastFilter.Assign(m_filter);
      if (kind == kStreet) Clear(kHouseNumber, true);
    }
    return -35;
  }
  if (kind == kHouseNumber)
    TQ7_LOG(TQ7_LOG_INFO, "~~~CTQ7CommonUiSearch::SearchHouseNumber DELEGATE SEAAARCH TO ENGINE");
  else
    TQ7_LOG(TQ7_LOG_INFO, "~~~CTQ7CommonUiSearch::%s DELEGATE SEARCH TO ENGINE", LevelName(kind));
  Defer(kind);
  switch (kind) {
    case kCountry:
    case kPostalCountry:
      // 8 is Clear's value for the country list alone: the levels below and their selections stay.
      Clear(8, false);
      break;
    case kState:
      Clear(kState, true);
      break;
    case kCity:
      // With a named state selected only the city list is emptied. Without one the clearing
      // cascades and also drops the selected city, street, house number and crossing.
      Clear(kCity, !(m_levels[kState].selected && m_levels[kState].selected->GetName().GetLength() > 0));
      break;
    default: {
      // Searching again for the text of the current selection keeps that selection and what hangs
      // below it. With "Main Street" selected, the filter "main street" clears just the list,
      // while "Main" drops the street and its house numbers and crossings too. Streets are
      // compared by name, the other two by their address field.
      const CJSRLandmark* sel = m_levels[kind].selected;
      const IString* text = nullptr;
      if (sel) text = kind == kStreet ? &sel->GetName() : &sel->GetAddressInfo().GetField(uint32(LevelField(kind)));
      Clear(kind, !(text && EqualNoCase(*text, m_filter)));
      break;
    }
  }
  return 0;
}

// Sends the request for one guided level: first the preferences and the parent area are settled,
// then the engine is asked. Each failure is told through Error and followed by ToIdle, because the
// method that started the search has long returned 0.
void CTQ7CommonUiSearch::StepLevel(int32 kind, bool reload) {
  m_running = false;
  if (kind == kPostalCountry) {
    Error(-28, nullptr);
    ToIdle();
    return;
  }
  if (!m_guided) return;
  const ILandmark* parent = nullptr;
  tq7Api::IGuidedAddressSearch::TAddressDetailLevel detail = tq7Api::IGuidedAddressSearch::eLevel1;
  m_guided->GetPreferences().SetOfflineSearch(!m_online);
  switch (kind) {
    case kCountry:
      m_guided->GetPreferences().SetMaxResults(kCountryLimit);
      break;
    case kState:
    case kCity:
      // The country was determined under another operating mode. Clearing m_hasCountry makes
      // DefaultCountrySelection go back to the stored code instead of reusing the current
      // selection.
      if (m_levels[kCountry].mode != m_operatingMode) {
        m_hasCountry = false;
        Drop(m_countrySelected);
        DefaultCountrySelection();
      }
      // States and cities cannot be searched without a country, so the search ends with -24 and a
      // text for the user.
      if (!m_countrySelected) {
        tq7ApiImpl::TStringImpl text;
        if (m_host) m_host->GetUiString(490, text);
        Error(-24, &text);
        ToIdle();
        return;
      }
      if (kind == kState) {
        parent = m_countrySelected;
        detail = tq7Api::IGuidedAddressSearch::eLevel2;
        m_guided->GetPreferences().SetMaxResults(kCountryLimit);
      } else {
        // Cities are looked up inside the selected state where the country has states, otherwise
        // in the whole country.
        parent = m_hasStates && m_levels[kState].selected ? static_cast<const ILandmark*>(m_levels[kState].selected)
                                                          : m_countrySelected;
        detail = tq7Api::IGuidedAddressSearch::eLevel5;
        m_guided->GetPreferences().SetMaxResults(kLevelLimit);
      }
      break;
    default:
      break;
  }
  // The parent area may stem from another operating mode. When a reload starts, this step ends
  // here and OnAdminAreaReloaded calls it again with reload false, which prevents an endless loop.
  // When none is needed or it cannot start, the search goes on with the area as it is.
  if (reload && (kind == kStreet || kind == kHouseNumber || kind == kCrossing)) {
    int32 reloadCode = 0;
    if (ReloadLargerAdminArea(reloadCode)) return;
  }
  switch (kind) {
    case kStreet:
      parent = m_levels[kCity].selected;
      detail = tq7Api::IGuidedAddressSearch::eLevel8;
      m_guided->GetPreferences().SetMaxResults(kLevelLimit);
      break;
    case kHouseNumber:
      parent = m_levels[kStreet].selected;
      detail = tq7Api::IGuidedAddressSearch::eLevelHouseNumber;
      break;
    case kCrossing:
      parent = m_levels[kStreet].selected;
      detail = tq7Api::IGuidedAddressSearch::eLevelCrossing;
      break;
    default:
      break;
  }
  // The engine writes its list into the listener's result, so the list has an owner for as long as
  // the request runs.
  SearchProgressListener* l = NewListener();
  const int32 code = m_guided->Search(&l->result, parent, &m_filter, detail, l);
  if (code != 0) {
    DropListener();
    Error(code, nullptr);
    ToIdle();
    return;
  }
  if (m_listener) m_listener->OnSearchStarted(false);
}

// Returns true when an address search for the area above is under way, in which case the caller
// has to stop. It returns false when the modes agree or the search could not start. A street
// search reloads the city; house number and crossing searches reload the street.
bool CTQ7CommonUiSearch::ReloadLargerAdminArea(int32& result) {
  int32 level = -1;
  switch (m_kind) {
    case kCity:
      level = kState;
      break;
    case kStreet:
      level = kCity;
      break;
    case kHouseNumber:
    case kCrossing:
      level = kStreet;
      break;
    default:
      TQ7_LOG(TQ7_LOG_ERROR, "~~~. CTQ7CommonUiSearch Reload called for invalid area type (currentSearchType = %d)",
              m_kind);
      result = -15;
      return false;
  }
  if (m_levels[level].mode == m_operatingMode) {
    m_silent = false;
    return false;
  }
  tq7ApiImpl::TAddressInfoImpl address;
  tq7ApiImpl::TStringImpl country;
  // Field 14 holds a country's ISO code: the engine matches no country by
  // its name there. The name goes to the country name's field 13.
  if (m_countrySelected) {
    address.SetField(14, m_countrySelected->GetAddressInfo().GetField(14));
    address.SetField(13, CountryNames(m_details).NameOf(*m_countrySelected, country));
  }
  if (m_levels[kState].selected) address.SetField(11, m_levels[kState].selected->GetName());
  // The address is filled down to the area being reloaded and no further: a street search sends
  // country, state and city, a house number search adds the street.
  if (m_kind != kCity && m_levels[kCity].selected) address.SetField(9, m_levels[kCity].selected->GetName());
  if ((m_kind == kHouseNumber || m_kind == kCrossing) && m_levels[kStreet].selected)
    address.SetField(5, m_levels[kStreet].selected->GetName());
  // Must be set before Search, which reads it to leave m_kind on the waiting level and to keep the
  // UI from being told of an address search.
  m_silent = true;
  TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch Operating mode for admin area changed. Try to reload (currentSearchType = %d)",
          m_kind);
  // The area is loaded under the current mode from now on (no second
  // reload for the next keystroke).
  m_levels[level].mode = m_operatingMode;
  result = Search(address, false);
  if (result == 0) return true;
  m_silent = false;
  return false;
}

namespace {
// Whether a result of the reload is the kept area: its name or its address
// field of that level is the same (letter case ignored).
bool SameArea(const ILandmark& entry, const ILandmark& kept, uint32 field) {
  // An empty text does not count as equal, or two areas that both lack it would be taken for the
  // same one.
  if (entry.GetName().GetLength() > 0 && EqualNoCase(entry.GetName(), kept.GetName())) return true;
  const IString& a = entry.GetAddressInfo().GetField(field);
  const IString& b = kept.GetAddressInfo().GetField(field);
  return a.GetLength() > 0 && EqualNoCase(a, b);
}
}  // namespace

// Continues the guided search that waited for the reload. The selected area is replaced by its
// counterpart from the new results, and then the step is sent with that area as the parent.
void CTQ7CommonUiSearch::OnAdminAreaReloaded() {
  m_silent = false;
  CJSRLandmark* kept = nullptr;
  uint32 field = 0;
  switch (m_kind) {
    case kCity:
      kept = m_levels[kState].selected, field = 11;
      break;
    case kStreet:
      kept = m_levels[kCity].selected, field = 9;
      break;
    case kHouseNumber:
    case kCrossing:
      kept = m_levels[kStreet].selected, field = 5;
      break;
    default:
      break;
  }
  // SearchFinished has put the reload's list into this slot just before the call.
  ILandmarkList* results = m_around[0];
  if (!kept) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CTQ7CommonUiSearch::OnAdminAreaReloaded() [LargerAdminArea == %p] [RestartPendingSearch = %p] "
            "[currentSearchType_ = (%d)]",
            static_cast<void*>(kept), static_cast<void*>(results), m_kind);
    return;
  }
  bool matched = false;
  for (int32 i = 0; results && i < results->Count(); ++i) {
    const ILandmark* entry = results->GetAt(i);
    // The loop does not stop at a match, so the last matching entry is the one that remains.
    if (entry && SameArea(*entry, *kept, field)) {
      kept->CopyFrom(*entry);
      matched = true;
    }
  }
  // Without a match the first result takes the area's place; with an empty list the area stays
  // unchanged.
  if (!matched && results && results->Count() > 0 && results->GetAt(0)) kept->CopyFrom(*results->GetAt(0));
  StepLevel(m_kind, false);
}

// Carries out what Defer put off, with m_kind telling which search it is.
void CTQ7CommonUiSearch::OnTimer() {
  m_timer.Stop();
  switch (m_kind) {
    case kAround:
      StartSearch();
      break;
    case kCountry:
    case kState:
    case kCity:
    case kStreet:
    case kHouseNumber:
    case kCrossing:
    case kPostalCountry:
      StepLevel(m_kind);
      break;
    case kPostalCodes:
    case kReverseGeocode:
      // No service does these searches here: the failure is told (a
      // reverse geocoding's through its own completion, as every ending of
      // one), and the search is idle again.
      m_running = false;
      if (m_kind == kReverseGeocode && m_listener)
        m_listener->OnReverseGeocodeSearchFinished(-21, nullptr);
      else
        Error(-21, nullptr);
      ToIdle();
      break;
    default:
      break;
  }
}

// Stores the result of a guided level and works out whether later keystrokes can be answered from
// it. The list is handed to the level's filter list, so SearchFinished does not release it after
// this call.
void CTQ7CommonUiSearch::FinishLevel(int32 kind, int32 code, const IString* text, ILandmarkList* result) {
  const int32 level = kind == kPostalCountry ? kCountry : kind;
  Level& lv = m_levels[level];
  const int32 count = result ? result->Count() : 0;
  static const char* const names[7] = {"", "ECSTCountry", "ECSTState", "ECSTCity", "ECSTStreet", "ECSTHouseNo",
                                       "ECSTCrossing"};
  // Puts an entry for the whole street in front of the crossings: a copy of the selected street
  // whose field 16 carries a UI text, since that is the field GetCrossingName shows. The list then
  // has at least one entry, even when the engine found no crossing.
  if (kind == kCrossing && result && m_levels[kStreet].selected) {
    CJSRLandmark whole;
    whole.CopyFrom(*m_levels[kStreet].selected);
    tq7ApiImpl::TStringImpl s54;
    if (m_host) m_host->GetUiString(54, s54);
    whole.GetAddressInfo().SetField(16, s54);
    result->Insert(whole, 0);
  }
  // Counts the added street entry too, unlike count, which is the engine's own number and goes to
  // the log.
  const int32 total = result ? result->Count() : 0;
  // A result that reaches the limit may have been cut off, so it does not count as complete;
  // neither does one the engine reported as partial. States are judged by the partial flag alone.
  if (level == kCountry)
    lv.complete = !lv.partial && total < kCompleteCountries;
  else if (level == kState)
    lv.complete = !lv.partial;
  else
    lv.complete = !lv.partial && total < kCompleteLevel;
  lv.mode = m_operatingMode;
  TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::NotifyComplete - %s (%d)", names[level], count);
  // An empty result leaves the last filter that found something.
  if (total > 0) lv.lastFilter.Assign(m_filter);
  if (lv.complete && total > 0)
    lv.completeFilter.Assign(m_filter);
  else if (!lv.complete)
    lv.completeFilter.Assign(Empty());
  lv.criteria = false;
  if (result && level == kCountry) {
    // Offline country results name their country by its index only.
    for (int32 i = 0; i < result->Count(); ++i) {
      // The tagged value is read from the concrete landmark class, and its low byte is the country
      // index. Field 14 has to be filled before the list is used, because selection, flags and the
      // stored country all go by that code. Entries that already have one are skipped.
      CJSRLandmark* e = dynamic_cast<CJSRLandmark*>(result->GetAt(i));
      if (!e || e->GetAddressInfo().GetField(14).GetLength() > 0) continue;
      const char* iso = CountryIso3FromIndex(e->GetTaggedValue(u"TQ7_ESD", u"_MC") & 0xFF);
      if (iso && *iso) e->GetAddressInfo().SetField(14, tq7ApiImpl::TStringImpl(iso));
    }
  }
  if (result) {
    if (level == kCountry) {
      m_countries.Reset();
      m_countries.SetSource(result);
      CountrySortMethod sort(m_details);
      m_countries.Sort(sort, true);
      // Runs after the new list is in place, because it looks there for the entry of the default
      // country.
      DefaultCountrySelection();
      lv.criteria = true;
      CCountryFilter f(m_manager, m_details);
      f.SetFilterText(m_filter);
      m_countries.SetFilter(f);
      if (lv.complete && kind == kCountry) {
        // Compares the local filter with the engine, and then an empty filter brings the engine's
        // whole result back into view. A partial list or a postal country search keeps the filter
        // on.
        lv.criteria = m_countries.Count() == total;
        CCountryFilter none(m_manager, m_details);
        m_countries.SetFilter(none);
      }
    } else if (level == kState) {
      m_states.Reset();
      m_states.SetSource(result);
      if (lv.complete) lv.criteria = true;
    } else {
      TLevelList& list = *LevelList(level);
      list.Reset();
      list.SetSource(result);
      if (lv.complete) {
        CLandmarkFilter f(m_manager, LevelField(level));
        f.SetFilterText(m_filter);
        list.SetFilter(f);
        // If the engine returned 12 entries and the local filter keeps 12, both match alike and
        // the next keystroke can be filtered here. If it keeps 10, criteria turns false and
        // StartLevel asks the engine again.
        lv.criteria = list.Count() == total;
        CLandmarkFilter none(m_manager, LevelField(level));
        list.SetFilter(none);
      }
    }
    if (lv.complete && !lv.criteria)
      TQ7_LOG(TQ7_LOG_WARNING, "~~~. CTQ7CommonUiSearch::NotifyComplete - %s Different matching criteria",
              names[level]);
  }
  typedef void (tq7Api::ITQ7CommonUISearchListener::*TFinished)(int, const IString*);
  // Indexed by level, like the names above; entry 0 is a placeholder. A postal country search ends
  // through the country callback because it shares that level.
  static const TFinished finished[7] = {nullptr,
                                        &tq7Api::ITQ7CommonUISearchListener::OnCountrySearchFinished,
                                        &tq7Api::ITQ7CommonUISearchListener::OnStateSearchFinished,
                                        &tq7Api::ITQ7CommonUISearchListener::OnCitySearchFinished,
                                        &tq7Api::ITQ7CommonUISearchListener::OnStreetSearchFinished,
                                        &tq7Api::ITQ7CommonUISearchListener::OnHouseNumberSearchFinished,
                                        &tq7Api::ITQ7CommonUISearchListener::OnCrossingSearchFinished};
  if (m_listener) (m_listener->*finished[level])(code, text);
}

// Takes over the result list, so each way out must store or release it. Paths that start a
// follow-up step return without EndStep, which could otherwise reset the state that step needs.
void CTQ7CommonUiSearch::SearchFinished(int32 code, const IString* text, ILandmarkList* result) {
  // The partial mark belongs to the latest request: it is removed from the six levels and set
  // again on the current one when the code is -16.
  for (int32 i = 1; i <= 6; ++i) m_levels[i].partial = false;
  if (code == -16) {
    const int32 level = m_kind == kPostalCountry ? kCountry : m_kind;
    if (level >= 1 && level <= 6) m_levels[level].partial = true;
  }
  // A partial result and an empty one are normal endings from here on and reach the finish
  // callbacks with code 0.
  if (code == -16 || code == -11) code = 0;
  // The silent reload of a larger area that found nothing.
  if (m_silent && code == 0 && (!result || result->Count() == 0)) code = -11;
  if (!m_listener) {
    if (result) result->Release();
    EndStep();
    return;
  }
  // While searching online, -24 does not take the error path; the finish callbacks receive it
  // together with whatever was found.
  if (code != 0 && !(code == -24 && m_online)) {
    if (result) result->Release();
    if (code == -3 && m_restartPending) {
      m_restartPending = false;
      // Copied because the search methods below assign m_filter from their argument. The centre is
      // copied for the same reason, as SearchAround clears m_centre before it reads the one passed
      // in.
      tq7ApiImpl::TStringImpl filter(m_filter);
      switch (m_kind) {
        case kAround: {
          CJSRLandmark centre(m_centre);
          m_kind = kIdle;
          SearchAround(&filter, m_hasCentre ? &centre : nullptr);
          break;
        }
        case kPostalCountry:
          SetOnlineSearch(true);
          SearchPostalCodeCountry(&filter);
          break;
        default:
          StartLevel(m_kind, &filter);
          break;
      }
      return;
    }
    // The whole-address search failed but may be repeated as free text. The fallback waits on the
    // timer by the time this returns, so the failure is told only if the fallback could not start.
    if (m_kind == kAddress && m_keep) {
      const int32 fallback = AddressFallback();
      if (fallback != 0) Error(fallback, nullptr);
      return;
    }
    TQ7_LOG(TQ7_LOG_ERROR, "~~~. CTQ7CommonUiSearch::NotifyComplete - Search error (%d)", code);
    m_silent = m_keep = false;
    Error(code, text);
    EndStep();
    return;
  }
  if (m_silent) {
    // The reload's list goes where OnAdminAreaReloaded expects it, and the UI hears nothing of
    // this intermediate request.
    Finish(m_around[0], result);
    OnAdminAreaReloaded();
    return;
  }
  switch (m_kind) {
    case kAround: {
      // The sub kind doubles as the index of the result list; a negative one uses list 0.
      const int32 list = m_subKind < 0 ? 0 : m_subKind;
      Finish(m_around[list], result);
      if (m_subKind == ESTAlongRoute) {
        TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::NotifyComplete - ESTAlongRoute (%d)", GetAroundResultCount(2));
        m_listener->OnFreeTextSearchFinished(code, text);
      } else if (m_subKind == ESTAroundDestination) {
        m_subKind = ESTAlongRoute;
        TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::NotifyComplete - ESTAroundDestination (%d)",
                GetAroundResultCount(1));
        // With an active route the search goes on along it and the UI is told after that step. The
        // return skips EndStep, because going idle would lose the category choice the next step
        // still needs.
        if (m_host && m_host->HasNavigation() && m_alongRoute && HasActiveRoute()) {
          StartAroundStep();
          return;
        }
        m_listener->OnFreeTextSearchFinished(code, text);
      } else {
        TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::NotifyComplete - ESTAroundLandmark (%d)",
                GetAroundResultCount(0));
        // Going on to the destination is meant for a search without a place of its own. A valid
        // centre given by the caller, or a repeated address search, ends the search here.
        if (!(m_hasCentre && ValidPosition(m_centre)) && !m_keep && m_host && m_host->HasNavigation() &&
            m_alongRoute && HasActiveRoute()) {
          m_subKind = ESTAroundDestination;
          StartAroundStep();
          return;
        }
        // With m_keep set, this was the free-text repeat of an address search. The caller asked
        // for an address, so the answer goes through the address callback, or as -11 when nothing
        // was found.
        if (!m_keep) {
          m_listener->OnFreeTextSearchFinished(code, text);
        } else if (GetAroundResultCount(0) > 0) {
          m_listener->OnAddressSearchFinished(code, text);
        } else {
          tq7ApiImpl::TStringImpl s476;
          if (m_host) m_host->GetUiString(476, s476);
          Error(-11, &s476);
        }
        m_keep = false;
      }
      break;
    }
    case kCountry:
    case kState:
    case kCity:
    case kStreet:
    case kHouseNumber:
    case kCrossing:
    case kPostalCountry:
      FinishLevel(m_kind, code, text, result);
      break;
    case kAddress: {
      Finish(m_around[0], result);
      TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::NotifyComplete - ECSTAddress (%d)", GetAroundResultCount(0));
      // Cleared before the callback so that a search started from there does not inherit it. An
      // address search that found nothing goes on to the free-text fallback.
      const bool keep = m_keep;
      m_keep = false;
      if (GetAroundResultCount(0) > 0 || !keep) {
        m_listener->OnAddressSearchFinished(code, text);
      } else {
        m_keep = true;
        const int32 fallback = AddressFallback();
        if (fallback != 0) Error(fallback, nullptr);
        return;
      }
      break;
    }
    default:
      if (result) result->Release();
      break;
  }
  EndStep();
}

// The slot becomes the owner of the new list and gives up the old one. A null result empties the
// slot and gives 0.
int32 CTQ7CommonUiSearch::Finish(ILandmarkList*& slot, ILandmarkList* result) {
  if (slot) slot->Release();
  slot = result;
  return slot ? slot->Count() : 0;
}

void CTQ7CommonUiSearch::EndStep() {
  m_lastSearched.Assign(m_filter);
  // A running timer means that a callback has already started another search; resetting the state
  // now would wipe out its kind before OnTimer sees it.
  if (!m_timer.IsActive()) ToIdle();
}

// Empties the list of a level and, with cascade, its selection and everything below.
// Clear(kStreet, true) empties streets, house numbers and crossings and leaves the city. The
// country selection is not touched for any value; 8 stops after the country list.
void CTQ7CommonUiSearch::Clear(int32 level, bool cascade) {
  if (level == 8 || level == kCountry) {
    m_countries.Reset();
    m_levels[kCountry].complete = false;
    if (level == 8) return;
    level = kState;
    if (!cascade) return;
  }
  for (; level >= kState && level <= kCrossing; ++level) {
    Level& lv = m_levels[level];
    if (level == kState)
      m_states.Reset();
    else
      LevelList(level)->Reset();
    lv.lastFilter.Assign(Empty());
    lv.completeFilter.Assign(Empty());
    lv.complete = false;
    // Without cascade the list and its filters go, but the selection stays.
    if (!cascade) break;
    Drop(lv.selected);
    if (level == kHouseNumber) {
      // House numbers and crossings both refine the street.
      Clear(kCrossing, true);
      break;
    }
  }
}

// The index counts in the list as it is filtered at the moment. The entry is copied, so later
// filters and searches do not disturb the selection.
bool CTQ7CommonUiSearch::Select(int32 level, tq7Api::IList<ILandmark>& list, int32 index) {
  const ILandmark* entry = list.GetAt(index);
  if (!entry) return false;
  Keep(m_levels[level].selected, *entry);
  return true;
}

bool CTQ7CommonUiSearch::SelectCountry(int32 index) {
  const ILandmark* entry = m_countries.GetAt(index);
  if (!entry) return false;
  Keep(m_countrySelected, *entry);
  // Marks the country as chosen, so DefaultCountrySelection keeps it rather than reading the
  // stored code.
  m_hasCountry = true;
  if (m_host) m_host->WriteSearchCountry(tq7PWString(entry->GetAddressInfo().GetField(14).GetBuffer()));
  // Each change of country has to be followed by this, as it decides whether cities are searched
  // within a state.
  UpdateStateSupport();
  return true;
}

bool CTQ7CommonUiSearch::GetCountry(int32 index, IString& name) {
  const ILandmark* entry = m_countries.GetAt(index);
  if (!entry) return false;
  tq7ApiImpl::TStringImpl scratch;
  // NameOf may use scratch for its answer, so the name is copied while scratch still exists.
  name.Assign(CountryNames(m_details).NameOf(*entry, scratch));
  return true;
}

bool CTQ7CommonUiSearch::GetSelectedCountry(IString& name) {
  if (!m_countrySelected) DefaultCountrySelection();
  if (!m_countrySelected) return false;
  tq7ApiImpl::TStringImpl scratch;
  name.Assign(CountryNames(m_details).NameOf(*m_countrySelected, scratch));
  return true;
}

void CTQ7CommonUiSearch::CountryFlag(const ILandmark& country, tq7Api::CIconContainer& icon) {
  // The flag of the country's ISO code; without one the default icon stays.
  tq7Api::IconImpl flag;
  if (m_details && m_details->GetCountryFlag(flag, country.GetAddressInfo().GetField(14)) == 0) icon.CopyFrom(flag);
}

bool CTQ7CommonUiSearch::GetCountry(int32 index, tq7Api::CIconContainer& icon, IString& name) {
  icon.Attach(nullptr);
  const ILandmark* entry = m_countries.GetAt(index);
  if (!entry) return false;
  CountryFlag(*entry, icon);
  return GetCountry(index, name);
}

bool CTQ7CommonUiSearch::GetSelectedCountry(tq7Api::CIconContainer& icon, IString& name) {
  icon.Attach(nullptr);
  if (!GetSelectedCountry(name)) return false;
  CountryFlag(*m_countrySelected, icon);
  return true;
}

bool CTQ7CommonUiSearch::SelectState(int32 index) { return Select(kState, m_states, index); }
bool CTQ7CommonUiSearch::SelectCity(int32 index) { return Select(kCity, m_cities, index); }
bool CTQ7CommonUiSearch::SelectStreet(int32 index) { return Select(kStreet, m_streets, index); }
bool CTQ7CommonUiSearch::SelectHouseNumber(int32 index) { return Select(kHouseNumber, m_houseNumbers, index); }
bool CTQ7CommonUiSearch::SelectCrossing(int32 index) { return Select(kCrossing, m_crossings, index); }

bool CTQ7CommonUiSearch::GetStateName(IString& out, int32 index) {
  const ILandmark* e = m_states.GetAt(index);
  if (!e) return false;
  // Field 12 is preferred when it is filled; the landmark's own name is the substitute.
  const IString& state = e->GetAddressInfo().GetField(12);
  out.Assign(state.GetLength() > 0 ? state : e->GetName());
  return true;
}

bool CTQ7CommonUiSearch::GetStateIcon(tq7Api::CIconContainer& icon, int32 index) {
  const ILandmark* e = m_states.GetAt(index);
  if (!e) return false;
  icon.CopyFrom(e->GetIcon());
  return true;
}

bool CTQ7CommonUiSearch::GetSelectedStateName(IString& out) {
  if (!m_levels[kState].selected) return false;
  out.Assign(m_levels[kState].selected->GetName());
  return true;
}

bool CTQ7CommonUiSearch::GetCityIcon(tq7Api::CIconContainer& icon, int32 index) {
  const ILandmark* e = m_cities.GetAt(index);
  if (!e) return false;
  icon.CopyFrom(e->GetIcon());
  return true;
}

namespace {
void CityName(const ILandmark& l, IString& out) {
  const tq7Api::IAddressInfo& a = l.GetAddressInfo();
  std::u16string text(l.GetName().GetBuffer(), size_t(l.GetName().GetLength()));
  const IString* extra = nullptr;
  // For the USA the state is added when known: "Springfield" with "Illinois" in field 11 becomes
  // "Springfield, Illinois".
  if (a.GetField(14).Compare("USA") == 0) {
    if (a.GetField(11).GetLength() > 0) extra = &a.GetField(11);
  } else {
    // Elsewhere the first filled field up to 11 is added, starting at 9 if field 8 is filled and
    // at 10 if not. "Mitte" with field 8 filled and "Berlin" in field 9 becomes "Mitte, Berlin".
    // If the text found equals the name, nothing is added and no further field is tried.
    for (uint32 f = a.GetField(8).GetLength() > 0 ? 9 : 10; f <= 11 && !extra; ++f)
      if (a.GetField(f).GetLength() > 0) extra = &a.GetField(f);
    if (extra && extra->Compare(l.GetName()) == 0) extra = nullptr;
  }
  if (extra) {
    text += u", ";
    text.append(extra->GetBuffer(), size_t(extra->GetLength()));
  }
  out.Assign(text.c_str(), int(text.size()));
}
}  // namespace

bool CTQ7CommonUiSearch::GetCityName(IString& out, int32 index) {
  const ILandmark* e = m_cities.GetAt(index);
  if (!e) return false;
  CityName(*e, out);
  return true;
}

bool CTQ7CommonUiSearch::GetSelectedCityName(IString& out) {
  if (!m_levels[kCity].selected) return false;
  CityName(*m_levels[kCity].selected, out);
  return true;
}

bool CTQ7CommonUiSearch::GetStreetName(IString& out, int32 index) {
  const ILandmark* e = m_streets.GetAt(index);
  if (!e) return false;
  std::u16string text(e->GetName().GetBuffer(), size_t(e->GetName().GetLength()));
  // Tells streets of one name apart: "Main Street" with "Soho" in field 8 is shown as "Main
  // Street, Soho".
  const IString& city = e->GetAddressInfo().GetField(8);
  if (city.GetLength() > 0) {
    text += u", ";
    text.append(city.GetBuffer(), size_t(city.GetLength()));
  }
  out.Assign(text.c_str(), int(text.size()));
  return true;
}

bool CTQ7CommonUiSearch::GetSelectedStreetName(IString& out) {
  if (!m_levels[kStreet].selected) return false;
  out.Assign(m_levels[kStreet].selected->GetName());
  return true;
}

int32 CTQ7CommonUiSearch::GetHouseNumberName(IString& out, int32 index) {
  const ILandmark* e = m_houseNumbers.GetAt(index);
  if (!e) return 0;
  out.Assign(e->GetAddressInfo().GetField(6));
  return 1;
}

bool CTQ7CommonUiSearch::GetSelectedHouseNumber(IString& out) {
  if (!m_levels[kHouseNumber].selected) return false;
  out.Assign(m_levels[kHouseNumber].selected->GetAddressInfo().GetField(6));
  return true;
}

bool CTQ7CommonUiSearch::GetCrossingName(IString& out, int32 index) {
  const ILandmark* e = m_crossings.GetAt(index);
  if (!e) return false;
  out.Assign(e->GetAddressInfo().GetField(16));
  return true;
}

bool CTQ7CommonUiSearch::GetSelectedCrossingName(IString& out) {
  if (!m_levels[kCrossing].selected) return false;
  out.Assign(m_levels[kCrossing].selected->GetAddressInfo().GetField(16));
  return true;
}

bool CTQ7CommonUiSearch::CopySelected(int32 level, ILandmark& out) const {
  if (!m_levels[level].selected) return false;
  out.CopyFrom(*m_levels[level].selected);
  return true;
}

bool CTQ7CommonUiSearch::GetSelectedCrossingLandmark(ILandmark& out) const {
  if (!m_levels[kCrossing].selected) return false;
  out.CopyFrom(*m_levels[kCrossing].selected);
  if (m_levels[kStreet].selected) {
    // Field 16 is saved first because SetAddressInfo replaces the whole address with the street's.
    // The result keeps the crossing's position and carries the street's name and address, with the
    // crossing put back into field 16.
    const tq7ApiImpl::TStringImpl crossing(
        std::u16string(out.GetAddressInfo().GetField(16).GetBuffer(), size_t(out.GetAddressInfo().GetField(16).GetLength())));
    out.SetAddressInfo(m_levels[kStreet].selected->GetAddressInfo());
    out.GetAddressInfo().SetField(16, crossing);
    out.SetName(m_levels[kStreet].selected->GetName());
  }
  return true;
}

bool CTQ7CommonUiSearch::GetSelectedHouseNumberLandmark(ILandmark& out) const {
  if (!m_levels[kHouseNumber].selected) return false;
  out.CopyFrom(*m_levels[kHouseNumber].selected);
  const std::u16string name(out.GetName().GetBuffer(), size_t(out.GetName().GetLength()));
  // A part in angle brackets is cut off together with whatever stands before it: "<12> Main
  // Street" becomes "Main Street". The closing bracket is looked for from the opening one onwards,
  // and a name without such a pair stays as it is.
  const size_t open = name.find(u'<');
  const size_t close = name.find(u'>', open == std::u16string::npos ? 0 : open);
  if (open != std::u16string::npos && close != std::u16string::npos) {
    std::u16string rest = name.substr(close + 1);
    while (!rest.empty() && rest.front() == u' ') rest.erase(rest.begin());
    while (!rest.empty() && rest.back() == u' ') rest.pop_back();
    out.SetName(tq7ApiImpl::TStringImpl(rest));
  }
  return true;
}

// ---- countries ----

void CTQ7CommonUiSearch::SelectCountryCode(const tq7PWString& iso) {
  if (!m_guided) return;
  const tq7ApiImpl::TStringImpl code(iso.GetString());
  ILandmark* country = m_guided->CreateCountryLandmark(&code);
  if (!country) return;
  // The engine's landmark is copied and then deleted here, as this caller owns it. When the engine
  // makes none, the earlier selection stays.
  Keep(m_countrySelected, *country);
  delete country;
  m_hasCountry = true;
}

// Settles the country in a fixed order: the one already chosen, the stored code, the country of
// the last position fix, and finally a built-in default. When the host is missing or cannot read
// the setting, no new country is chosen.
void CTQ7CommonUiSearch::DefaultCountrySelection() {
  tq7PWString iso;
  bool chosen = false;
  if (m_hasCountry && m_countrySelected) {
    iso.Assign(m_countrySelected->GetAddressInfo().GetField(14).GetBuffer());
  } else {
    bool readable = m_host && m_host->ReadSearchCountry(iso);
    if (readable && iso.GetLength() == 0) {
      double lat = 0, lon = 0;
      tq7ApiImpl::TStringImpl found;
      if (m_host->GetLastFix(lat, lon) && m_details) {
        m_details->GetCountryIso3(found, tq7ApiImpl::TCoordinates(lat, lon, 0));
        iso.Assign(found.GetBuffer());
      }
      if (iso.GetLength() == 0) iso.Assign(u"ROU");
    }
    if (readable && iso.GetLength() > 0) {
      SelectCountryCode(iso);
      chosen = m_countrySelected != nullptr;
    }
  }
  // The landmark made from the code is replaced by the matching entry of the loaded country list,
  // provided that list belongs to the current operating mode.
  if (chosen && m_countries.GetSource() && m_levels[kCountry].mode == m_operatingMode) {
    const tq7ApiImpl::TStringImpl code(iso.GetString());
    for (int32 i = 0; i < m_countries.Count(); ++i) {
      const ILandmark* e = m_countries.GetAt(i);
      if (e && e->GetAddressInfo().GetField(14).CompareNoCase(code) == 0) {
        Keep(m_countrySelected, *e);
        break;
      }
    }
  }
  // Stores the outcome, so a country found through the position fix or the default is the stored
  // one next time.
  if (m_countrySelected && m_host)
    m_host->WriteSearchCountry(tq7PWString(m_countrySelected->GetAddressInfo().GetField(14).GetBuffer()));
  UpdateStateSupport();
}

// Sets m_hasStates, which StepLevel uses to choose the parent of a city search. Level 2 is the one
// searched for states. When the engine gives no levels, the USA and Canada are taken to have them.
void CTQ7CommonUiSearch::UpdateStateSupport() {
  m_hasStates = false;
  if (!m_countrySelected || !m_guided) return;
  tq7Api::IList<int>* levels = m_guided->GetAvailableLevels(m_countrySelected);
  if (levels && levels->Count() > 0) {
    for (int32 i = 0; i < levels->Count(); ++i)
      if (levels->GetAt(i) && *levels->GetAt(i) == 2) m_hasStates = true;
  } else {
    const IString& code = m_countrySelected->GetAddressInfo().GetField(14);
    m_hasStates = code.Compare("USA") == 0 || code.Compare("CAN") == 0;
  }
  if (levels) levels->Release();
}

// Returns -1 without map details, 0 when no country could be selected, 1 when the country's map
// status is 0, and 2 for the other usable states. A null iso means the stored country or, failing
// that, the one at the last position fix.
int32 CTQ7CommonUiSearch::SetCountry(const IString* iso) {
  if (!m_details) return -1;
  tq7PWString code;
  bool stored = false;
  if (iso) {
    code.Assign(iso->GetBuffer());
  } else if (m_host) {
    if (m_host->ReadSearchCountry(code) && code.GetLength() > 0) {
      stored = true;
    } else {
      double lat = 0, lon = 0;
      tq7ApiImpl::TStringImpl found;
      if (m_host->GetLastFix(lat, lon)) m_details->GetCountryIso3(found, tq7ApiImpl::TCoordinates(lat, lon, 0));
      code.Assign(found.GetBuffer());
      stored = code.GetLength() > 0;
    }
  }
  if (code.GetLength() == 0) return 0;
  const tq7ApiImpl::TStringImpl text(code.GetString());
  const int state = m_details->GetCountryMapStatus(text);
  if (state == tq7Api::IMapDetails::eNoMap || state < 0) return 0;
  const int32 result = state == 0 ? 1 : 2;
  SelectCountryCode(code);
  if (m_host) m_operatingMode = m_host->GetOperatingMode();
  m_levels[kCountry].mode = m_operatingMode;
  // For result 2 the entry of the loaded list replaces the landmark made from the code.
  if (result != 1 && m_countries.GetSource()) {
    for (int32 i = 0; i < m_countries.Count(); ++i) {
      const ILandmark* e = m_countries.GetAt(i);
      if (e && e->GetAddressInfo().GetField(14).CompareNoCase(text) == 0) {
        Keep(m_countrySelected, *e);
        break;
      }
    }
  }
  if (!m_countrySelected) return 0;
  // A code passed in by the caller is not stored; one that was read from the setting or found
  // through the position is.
  if (stored && m_host) m_host->WriteSearchCountry(code);
  UpdateStateSupport();
  return result;
}

// The set of countries may have changed, so the held list no longer counts as complete and the
// next country search asks the engine. The flags are updated even before Initialize, while the new
// country selection needs the engine and waits for it.
void CTQ7CommonUiSearch::MapListChanged() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::MapListChanged");
  if (m_host) m_operatingMode = m_host->GetOperatingMode();
  m_hasCountry = false;
  m_levels[kCountry].complete = false;
  if (!m_initialized) return;
  DefaultCountrySelection();
  if (!m_countrySelected) CancelSearch(true);
}

void CTQ7CommonUiSearch::SetOnlineSearch(bool on) {
  // Results and selections of one source do not carry over to the other, so a real change cancels
  // the search and empties every level. Setting the same value again just renews the preference.
  if (on != m_online) {
    CancelSearch(true);
    Clear(kCountry, true);
    if (m_poiHelper) m_poiHelper->ResetLevels();
  }
  m_online = on;
  if (m_prefs) m_prefs->SetOption6(on);
}

// ---- the guided POI search helper ----

CPOISearch* CTQ7CommonUiSearch::GetPOISearchHelper() {
  // The helper is made on first use and kept. If it is not ready, ReleasePOIHelper also resets the
  // pointer, so the return below gives null and a later call tries again.
  if (m_poiHelper) return m_poiHelper;
  if (!m_manager) return nullptr;
  if (m_manager->Produce(m_poiPrefs) != 0) m_poiPrefs = nullptr;
  if (!m_poiPrefs) return nullptr;
  auto* service = static_cast<IPOISearchService*>(m_manager->GetFeature(kPOISearchServiceId));
  m_poiHelper = new CPOISearch(this, service, m_poiPrefs);
  if (!m_poiHelper->IsReady()) ReleasePOIHelper();
  return m_poiHelper;
}

void CTQ7CommonUiSearch::ReleasePOIHelper() {
  // The helper was given the preferences, so it has to go before they are released.
  delete m_poiHelper;
  m_poiHelper = nullptr;
  if (m_poiPrefs && m_manager) m_manager->Release(m_poiPrefs);
  m_poiPrefs = nullptr;
}

void CTQ7CommonUiSearch::FillSearchPreferences(tq7Api::ISearchPreferences& preferences) {
  preferences.SetMaxResults(kLevelLimit);
  preferences.SetSearchContacts(false);
  preferences.SetOption2(false);
  preferences.SetOption5(true);
  preferences.SetNumber1(3600);
  preferences.SetOption6(m_online);
}

// A valid centre given to the last around search comes before the current position. Without a host
// the caller's coordinates stay unchanged.
void CTQ7CommonUiSearch::GetSearchCentre(tq7Api::ICoordinates& centre) {
  if (m_hasCentre && ValidPosition(m_centre)) {
    centre.Assign(m_centre.GetQualifiedCoordinates().GetCoordinates());
  } else if (m_host) {
    m_host->GetCurrentCoordinates(centre);
  }
}

int32 CTQ7CommonUiSearch::CancelOwnSearch(tq7Api::IProgressListener* listener) {
  (void)listener;
  // A first-level request is never handed to this object's engine search,
  // so there is nothing of it to withdraw there (and cancelling every
  // search of the service would end this object's own requests too).
  return m_search ? 0 : -21;
}

void CTQ7CommonUiSearch::SelectPoiCategories(tq7Api::ISearchPreferences& preferences, bool wholeStore,
                                             const std::vector<int32>& categories) {
  tq7Api::ILandmarkStoresSelection& selection = preferences.GetStoresSelection();
  // Starting without the store keeps the categories of an earlier search from adding up with the
  // new ones.
  selection.RemoveStore(kMapPoiStoreId);
  if (wholeStore) {
    selection.AddStore(kMapPoiStoreId);
    return;
  }
  for (int32 id : categories) selection.AddCategory(kMapPoiStoreId, id);
}

std::vector<int32> CTQ7CommonUiSearch::GetCategoryGroup(int32 group) {
  return m_host ? m_host->GetPoiCategoryGroup(group) : std::vector<int32>();
}

int32 CTQ7CommonUiSearch::GetCountryName(tq7Api::IString& out, const tq7Api::IString& iso) {
  return m_details ? m_details->GetCountryName(out, iso) : -21;
}

bool CTQ7CommonUiSearch::IsSearchAvailable() {
  return m_host && (m_host->IsOnlineConnected() || m_host->GetInstalledMapCount() > 0);
}

// ---- around a place, the destination and the route ----

void CTQ7CommonUiSearch::ClearAround(int32 list) {
  // The index must be between 0 and 3; callers ensure that.
  if (m_around[list]) m_around[list]->Release();
  m_around[list] = nullptr;
}

// Answers -4 while a request is in flight, as it does not cancel the old one. The category flags
// are left as found, which is why the two methods below set them before calling.
int32 CTQ7CommonUiSearch::SearchAround(const IString* text, const ILandmark* centre) {
  if (m_inFlight) return -4;
  m_filter.Assign(text ? *text : Empty());
  m_centreValid = false;
  m_hasCentre = false;
  m_centre.Clear();
  const bool routeWork = m_host && (m_host->IsNavigating() || m_host->IsRouting());
  // Picks the first step. With the along-route option on and no navigation or routing under way it
  // starts at the destination, otherwise around the given place or the current position.
  m_subKind = m_alongRoute && !routeWork ? ESTAroundDestination : ESTAroundLandmark;
  if (centre && ValidPosition(*centre)) {
    m_centre.CopyFrom(*centre);
    m_hasCentre = true;
  }
  for (int32 i = 0; i < 3; ++i) ClearAround(i);
  StartAroundStep();
  return 0;
}

int32 CTQ7CommonUiSearch::SearchPOIsAround(int32 category, const ILandmark* centre) {
  m_categoryFlag = true;
  m_allPois = false;
  m_category = category;
  return SearchAround(nullptr, centre);
}

int32 CTQ7CommonUiSearch::SearchAllPOIsAround(const ILandmark* centre) {
  m_allPois = true;
  m_categoryFlag = false;
  return SearchAround(nullptr, centre);
}

// Settles the centre and empties the list of the next step, then leaves the request to StartSearch
// by way of the timer.
void CTQ7CommonUiSearch::StartAroundStep() {
  switch (m_subKind) {
    case ESTAlongRoute:
      ClearAround(2);
      break;
    case ESTAroundDestination: {
      tq7ApiImpl::TCoordinates destination;
      // Without a valid destination the centre of the step before remains in force.
      if (m_host && m_host->GetDestination(destination) && destination.IsValid()) {
        m_centreLat = destination.GetLatitude();
        m_centreLon = destination.GetLongitude();
        m_centreValid = true;
      }
      ClearAround(1);
      break;
    }
    default: {
      ClearAround(0);
      ClearAround(3);
      tq7ApiImpl::TCoordinates here;
      // The caller's place comes first, then the current position. If neither is valid,
      // m_centreValid turns false and StartSearch sets no reference position.
      if (m_hasCentre && ValidPosition(m_centre)) {
        here.Assign(m_centre.GetQualifiedCoordinates().GetCoordinates());
      } else if (m_host) {
        m_host->GetCurrentCoordinates(here);
      }
      m_centreValid = here.IsValid();
      m_centreLat = here.GetLatitude();
      m_centreLon = here.GetLongitude();
      break;
    }
  }
  Defer(kAround);
}

// The route object is made just to receive the host's answer and is released before returning.
bool CTQ7CommonUiSearch::HasActiveRoute() {
  if (!m_host || !m_manager) return false;
  tq7Api::IRoute* route = nullptr;
  if (m_manager->Produce(route) != 0 || !route) return false;
  const bool has = m_host->GetActiveRoute(*route);
  m_manager->Release(route);
  return has;
}

void CTQ7CommonUiSearch::EnableSearchAlongRoute(bool on) {
  TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::EnableSearchAlongRoute (%d)", on ? 1 : 0);
  m_alongRoute = on;
}

// Fills the preferences for the current sub kind and sends the request. It runs from the timer, so
// errors go to the listener and not to a caller.
void CTQ7CommonUiSearch::StartSearch() {
  if (!m_prefs || !m_search) return;
  m_prefs->SetMaxResults(40);
  m_prefs->SetSearchContacts(false);
  m_prefs->SetOption2(!m_categoryFlag && !m_allPois);
  if (m_centreValid) {
    const tq7ApiImpl::TCoordinates centre(m_centreLat, m_centreLon, 0);
    m_prefs->SetReferencePosition(&centre);
  }
  m_prefs->SetOption1(false);
  m_prefs->SetOption5(true);
  m_prefs->SetNumber1(3600);
  m_prefs->SetOption6(m_online);
  // Every point of interest of the map unless a category is asked for
  // below (a category of an earlier search does not stay selected).
  SelectPoiCategories(*m_prefs, true, {});
  if (m_subKind == ESTAlongRoute) {
    const bool routeWork = m_host && (m_host->IsNavigating() || m_host->IsRouting());
    if (!routeWork) {
      CancelSearch(true);
    } else if (!HasActiveRoute()) {
      // The route is still being worked out, so the step is put on the timer again and looks anew
      // each time until a route exists or the routing ends.
      Defer(kAround);
      TQ7_LOG(TQ7_LOG_DEBUG, "Search along route is waiting for a valid route");
      return;
    }
  }
  int32 mode = 0;
  // Searching for all points of interest, or with an active route and the along-route option, uses
  // mode 1 with options 3 and 4 off. Other searches follow the free-text setting.
  if ((m_alongRoute && HasActiveRoute()) || m_allPois) {
    mode = 1;
    m_prefs->SetOption3(false);
    m_prefs->SetOption4(false);
  } else {
    m_prefs->SetOption4(!m_categoryFlag);
    mode = m_freeTextMode ? 1 : 0;
    m_prefs->SetOption3(true);
  }
  m_prefs->SetNumber3(mode);
  // The category asked for (each member of a category group) among the
  // map's points of interest.
  if (m_categoryFlag && m_category != -1) {
    // An id without a group stands for itself: 7 with an empty group selects category 7, while a
    // group of 3 and 4 selects both.
    const std::vector<int32> group = GetCategoryGroup(m_category);
    SelectPoiCategories(*m_prefs, false, group.empty() ? std::vector<int32>{m_category} : group);
  }
  // The closest limit applies along the route. Outside mode 1 it is the largest int32, which
  // amounts to no limit.
  const int32 radius = m_subKind == ESTAlongRoute ? 200 : (mode == 1 ? 5000000 : 0x7FFFFFFF);
  m_prefs->SetNumber2(radius);
  m_running = false;
  SearchProgressListener* l = NewListener();
  int32 code = 0;
  if (m_subKind == ESTAlongRoute) {
    m_prefs->SetOption3(false);
    TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::StartSearch - ESTAlongRoute");
    if (!m_host || !m_host->HasNavigation()) {
      // Goes through the common error handling below, which also drops the listener made above.
      code = -18;
    } else {
      tq7Api::IRoute* route = nullptr;
      if (m_manager->Produce(route) == 0 && route && m_host->GetActiveRoute(*route)) {
        code = m_search->SearchAlongRoute(&l->result, l, route, &m_filter, m_prefs, 1);
      } else {
        TQ7_LOG(TQ7_LOG_INFO,
                "~~~. CTQ7CommonUiSearch No active route to perfom search along it. Skiping search along route");
        if (route) m_manager->Release(route);
        route = nullptr;
        // The request was never sent, so no completion will delete the listener. Finishing with an
        // empty result ends the chain normally, and the UI still gets its free-text callback with
        // the lists found so far.
        delete l;
        m_inFlight = nullptr;
        SearchFinished(0, nullptr, nullptr);
        return;
      }
      if (route) m_manager->Release(route);
    }
  } else if (m_subKind == ESTAroundDestination) {
    TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::StartSearch - ESTAroundDestination");
    code = m_search->SearchInArea(&l->result, l, &m_filter, nullptr, m_prefs, 1);
  } else {
    TQ7_LOG(TQ7_LOG_INFO, "~~~. CTQ7CommonUiSearch::StartSearch - ESTAroundLandmark");
    // A search for all points of interest sends an empty text.
    code = m_search->SearchInArea(&l->result, l, m_allPois ? &Empty() : &m_filter, nullptr, m_prefs, 1);
  }
  if (code != 0) {
    DropListener();
    Error(code, nullptr);
    // Not a plain ToIdle, because the error callback may already have started another search.
    EndStep();
    return;
  }
  // The steps around the destination and along the route give no start message of their own.
  if (m_subKind == ESTAroundLandmark && m_listener) m_listener->OnSearchStarted(false);
}

// An index outside 0 to 3 and a list that was not filled both count as empty, so
// GetAroundResultEntry needs no further test.
int32 CTQ7CommonUiSearch::GetAroundResultCount(int32 list) const {
  if (list < 0 || list > 3 || !m_around[list]) return 0;
  return m_around[list]->Count();
}

ILandmark* CTQ7CommonUiSearch::GetAroundResultEntry(int32 list, int32 index) {
  if (index < 0 || index >= GetAroundResultCount(list)) return nullptr;
  return m_around[list]->GetAt(index);
}

bool CTQ7CommonUiSearch::GetAroundResult(ILandmark& out, int32 list, int32 index) {
  ILandmark* entry = GetAroundResultEntry(list, index);
  if (!entry) return false;
  out.CopyFrom(*entry);
  CJSRLandmark* jsr = dynamic_cast<CJSRLandmark*>(&out);
  // For results along the route, the side of the road is added to the caller's copy; the stored
  // entry stays unchanged.
  if (list == 2 && jsr) MarkRoadSide(*jsr);
  return true;
}

// ---- the results overlay ----

int32 CTQ7CommonUiSearch::ShowResultsOnMap() {
  tq7Api::ILandmarkStoreManager* stores = m_manager ? m_manager->GetLandmarkStoreManager() : nullptr;
  if (!stores) return 0;
  // The store is made once and reused by later calls until ReleaseResultsOverlay.
  if (!m_resultsStore) {
    const int32 id = stores->CreateVirtualLandmarkStore(tq7ApiImpl::TStringImpl(u"Search results"), -1);
    if (id <= 0) return 0;
    m_resultsStore = stores->OpenLandmarkStore(id);
    if (!m_resultsStore) {
      // Removes the store just created, as its id would otherwise be lost.
      stores->DeleteLandmarkStore(id);
      return 0;
    }
    m_resultsStoreId = id;
  }
  // The in-memory store is at the same time the list of its landmarks.
  auto* shown = dynamic_cast<tq7Api::IList<ILandmark>*>(m_resultsStore);
  if (!shown) return 0;
  // Takes out the landmarks of the previous call.
  shown->Clear();
  const int32 count = GetAroundResultCount(0);
  CJSRLandmark result;
  // Each result one landmark of the store (the map keeps one item per store
  // and landmark id; the results of a search carry none of their own).
  for (int32 i = 0; i < count; ++i) {
    if (!GetAroundResult(result, 0, i)) continue;
    result.SetStoreId(m_resultsStoreId);
    result.SetId(i + 1);
    shown->Add(result);
  }
  if (m_host) m_host->ShowStoreOnMap(m_resultsStoreId, *shown);
  return shown->Count();
}

void CTQ7CommonUiSearch::ReleaseResultsOverlay() {
  if (!m_resultsStore) return;
  // The map stops showing the store before it is released and deleted.
  if (m_host) m_host->HideStoreOnMap(m_resultsStoreId);
  if (tq7Api::ILandmarkStoreManager* stores = m_manager ? m_manager->GetLandmarkStoreManager() : nullptr) {
    stores->ReleaseLandmarkStore(m_resultsStore);
    stores->DeleteLandmarkStore(m_resultsStoreId);
  }
  m_resultsStore = nullptr;
  m_resultsStoreId = 0;
}

bool CTQ7CommonUiSearch::MarkRoadSide(CJSRLandmark& result) {
  const auto& texts = result.GetExtraTextList();
  // Runs from the end, so the last text that names a side decides.
  for (int32 i = texts.Count() - 1; i >= 0; --i) {
    const IString* t = texts.GetAt(i);
    if (!t) continue;
    uint32 side = 0;
    if (t->Compare(">>Left side") == 0) side = 1;
    if (t->Compare(">>Right side") == 0) side = 2;
    if (side) {
      // The side goes into the top four bits and the rest of the icon id is kept: 0x00000123 with
      // side 2 becomes 0x20000123. Masking first removes an earlier mark.
      result.SetIconId((uint32(result.GetIconId()) & 0x0FFFFFFFu) | (side << 28));
      return true;
    }
  }
  return false;
}

// Reads the distance from the first extra text that starts with "~~": "~~350 m" gives 350. Without
// a digit after the marks the distance is 0 and the method still returns true.
bool CTQ7CommonUiSearch::ExtraTextDistance(const CJSRLandmark& result, int32& metres) {
  const auto& texts = result.GetExtraTextList();
  for (int32 i = 0; i < texts.Count(); ++i) {
    const IString* t = texts.GetAt(i);
    if (!t || t->GetLength() < 2 || t->GetBuffer()[0] != u'~' || t->GetBuffer()[1] != u'~') continue;
    int64 value = 0;
    // The cap is applied at each digit, so neither the int64 sum nor the cast to int32 can
    // overflow, however long the number is.
    for (int32 k = 2; k < t->GetLength() && t->GetBuffer()[k] >= u'0' && t->GetBuffer()[k] <= u'9'; ++k)
      value = std::min<int64>(value * 10 + (t->GetBuffer()[k] - u'0'), 0x7FFFFFFF);
    metres = int32(value);
    return true;
  }
  return false;
}

bool CTQ7CommonUiSearch::GetAroundResultTitle(int32 list, IString& out) {
  static const int32 ids[4] = {46, 44, 43, 39};
  if (list < 0 || list > 3) return false;
  int32 id = ids[list];
  // List 0 gets another title when the along-route option is on, a route is active and the main
  // map service reports state 1.
  if (list == 0 && m_alongRoute && HasActiveRoute() && m_host && m_host->GetMainMapServiceState() == 1) id = 45;
  if (m_host)
    m_host->GetUiString(id, out);
  else
    out.Assign(Empty());
  return true;
}

// A distance that came with the result is preferred. Otherwise it is measured in a straight line,
// for list 1 from the destination and for the others from the search centre.
bool CTQ7CommonUiSearch::GetAroundResultDistance(IString& value, IString& unit, int32 list, int32 index) {
  const ILandmark* entry = GetAroundResultEntry(list, index);
  if (!entry || !m_host) return false;
  const CJSRLandmark* jsr = dynamic_cast<const CJSRLandmark*>(entry);
  int32 metres = 0;
  if (jsr && ExtraTextDistance(*jsr, metres)) {
    m_host->FormatDistance(metres, value, unit);
    return true;
  }
  tq7ApiImpl::TCoordinates reference;
  if (list == 1) {
    // An unusable destination is reset, so the test below falls back to the search centre.
    if (!m_host->GetDestination(reference) || !reference.IsValid()) reference.Reset();
  }
  if (!reference.IsValid()) {
    if (m_hasCentre && ValidPosition(m_centre))
      reference.Assign(m_centre.GetQualifiedCoordinates().GetCoordinates());
    else if (m_centreValid)
      reference.Set(m_centreLat, m_centreLon, 0);
  }
  const tq7Api::ICoordinates& at = entry->GetQualifiedCoordinates().GetCoordinates();
  if (!reference.IsValid() || !at.IsValid()) return false;
  m_host->FormatDistance(int32(std::lround(reference.DistanceTo(at))), value, unit);
  return true;
}

// ---- the whole-address search ----

void CTQ7CommonUiSearch::FillAddressPreferences(bool keep) {
  m_prefs->SetMaxResults(40);
  m_prefs->SetOption6(m_online);
  m_prefs->SetOption2(true);
  m_prefs->SetSearchContacts(false);
  m_prefs->SetOption4(false);
  m_prefs->SetOption3(false);
  m_prefs->SetOption1(false);
  m_prefs->SetOption5(!keep);
  m_prefs->SetNumber1(3600);
}

// With keep set, an address that cannot be found is searched again as free text. The fields are
// copied because that happens at completion, when the caller's address may be gone.
int32 CTQ7CommonUiSearch::Search(const tq7Api::IAddressInfo& address, bool keep) {
  if (!m_search || !m_prefs) return -14;
  m_keep = keep;
  if (keep)
    for (uint32 f = 0; f < 19; ++f) m_keptAddress[f].Assign(address.GetField(f));
  // A silent reload keeps the kind of the guided level that waits for it.
  if (!m_silent) m_kind = kAddress;
  for (int32 i = 0; i < 3; ++i) ClearAround(i);
  FillAddressPreferences(keep);
  TQ7_LOG(TQ7_LOG_INFO, "~~~ Addr search country=[%s]", Narrow(address.GetField(13)).c_str());
  TQ7_LOG(TQ7_LOG_INFO, "~~~ Addr search country code =[%s]", Narrow(address.GetField(14)).c_str());
  TQ7_LOG(TQ7_LOG_INFO, "~~~ Addr search city=[%s]", Narrow(address.GetField(9)).c_str());
  TQ7_LOG(TQ7_LOG_INFO, "~~~ Addr search street=[%s]", Narrow(address.GetField(5)).c_str());
  TQ7_LOG(TQ7_LOG_INFO, "~~~ Addr search street number=[%s]", Narrow(address.GetField(6)).c_str());
  TQ7_LOG(TQ7_LOG_INFO, "~~~ Addr search postal code=[%s]", Narrow(address.GetField(7)).c_str());
  SearchProgressListener* l = NewListener();
  const int32 code = m_search->SearchAddress(&l->result, l, &address, nullptr, m_prefs, 1);
  if (code == 0) {
    if (!m_silent && m_listener) m_listener->OnSearchStarted(false);
    return 0;
  }
  DropListener();
  // The reload's caller deals with the failure itself, so there is neither a log entry nor a
  // fallback.
  if (m_silent) return code;
  TQ7_LOG(TQ7_LOG_INFO, "~~~ Addr search return code=[%d]", code);
  return keep ? AddressFallback() : code;
}

// Joins the filled fields with spaces, in the order 5, 6, 9, 8, 7, 13: "Main Street", "12" and
// "Berlin" become "Main Street 12 Berlin". Returns 0 when the free-text search was started.
int32 CTQ7CommonUiSearch::AddressFallback() {
  // Forgets a category choice, so the repeat runs as a text search.
  ToIdle();
  std::u16string text;
  for (uint32 f : {5u, 6u, 9u, 8u, 7u, 13u}) {
    const IString& v = m_keptAddress[f];
    if (v.GetLength() == 0) continue;
    if (!text.empty()) text += u' ';
    text.append(v.GetBuffer(), size_t(v.GetLength()));
  }
  const tq7ApiImpl::TStringImpl joined(text);
  // Lets SearchFinished report the repeat as an address search.
  m_keep = true;
  return SearchAround(&joined, nullptr);
}

int32 CTQ7CommonUiSearch::SearchPostalCodes(const IString* filter) {
  if (m_inFlight) {
    m_restartPending = true;
    CancelSearch(true);
    m_restartPending = false;
  }
  m_filter.Assign(filter ? *filter : Empty());
  m_newFilter.SetText(m_filter);
  // OnTimer answers this kind with -21, so the caller gets 0 here and the failure follows through
  // the listener.
  Defer(kPostalCodes);
  return 0;
}

int32 CTQ7CommonUiSearch::ReverseGeocode(const tq7Api::ICoordinates& point, int32 value) {
  if (m_inFlight) {
    m_restartPending = true;
    CancelSearch(true);
    m_restartPending = false;
  }
  m_reverseValue = value;
  m_centreLat = point.GetLatitude();
  m_centreLon = point.GetLongitude();
  m_centreValid = point.IsValid();
  // Ends in OnTimer as well, but through the reverse geocoding callback.
  Defer(kReverseGeocode);
  return 0;
}

bool CTQ7CommonUiSearch::MakeLandmarkFromCoordinateTexts(const IString& latitude, const IString& longitude,
                                                         ILandmark& out) {
  double lat = 0, lon = 0;
  // Both texts must be readable; otherwise out stays untouched.
  if (!m_host || !m_host->ParseCoordinate(latitude, true, lat) || !m_host->ParseCoordinate(longitude, false, lon))
    return false;
  return MakeCoordinatesLandmark(lat, lon, out);
}

bool CTQ7CommonUiSearch::MakeCoordinatesLandmark(double latitude, double longitude, ILandmark& out) {
  // Written as negated ranges so that NaN, for which every comparison is false, is refused as
  // well. The limits themselves are accepted.
  if (!(latitude >= -90.0 && latitude <= 90.0) || !(longitude >= -180.0 && longitude <= 180.0)) return false;
  out.Clear();
  out.GetQualifiedCoordinates().GetCoordinates().Set(latitude, longitude, 0);
  tq7ApiImpl::TStringImpl north, south, east, west;
  if (m_host) {
    m_host->GetUiString(280, north);
    m_host->GetUiString(282, south);
    m_host->GetUiString(281, east);
    m_host->GetUiString(283, west);
  }
  // 45.5 and -12.25 become "45.5 N, 12.25 W" when the UI texts are N and W. Zero counts as north
  // and east, and without a host the direction texts stay empty.
  const std::string name = Degrees(latitude) + " " + Narrow(latitude < 0 ? south : north) + ", " +
                           Degrees(longitude) + " " + Narrow(longitude < 0 ? west : east);
  out.SetName(tq7ApiImpl::TStringImpl(name.c_str()));
  if (CJSRLandmark* jsr = dynamic_cast<CJSRLandmark*>(&out)) jsr->SetIconId(kCoordinatesIcon);
  return true;
}

// ---- the shared free-text state ----

namespace {
void (*g_sharedTextRefresh)() = nullptr;
}

void CTQ7CommonUiSearch::SetSharedTextRefresh(void (*refresh)()) { g_sharedTextRefresh = refresh; }

// An empty text also empties the shared results, which belonged to the old one. The refresh
// function comes last so that it finds the new text and mode.
void CTQ7CommonUiSearch::SetSharedSearchText(const IString& text, bool refresh, int32 mode) {
  if (g_sharedText) g_sharedText->Assign(text);
  g_sharedMode = mode;
  if (text.GetLength() == 0 && g_sharedResults) g_sharedResults->Clear();
  if (refresh && g_sharedTextRefresh) g_sharedTextRefresh();
}

// Null until an object has been initialised, and again once the object that made the text is
// destroyed.
const IString* CTQ7CommonUiSearch::GetSharedSearchText() { return g_sharedText; }
int32 CTQ7CommonUiSearch::GetSharedSearchMode() { return g_sharedMode; }
void CTQ7CommonUiSearch::SetSharedSearchMode(int32 mode) { g_sharedMode = mode; }
tq7ApiImpl::CListImpl<ILandmark, CJSRLandmark>* CTQ7CommonUiSearch::GetSharedSearchResults() {
  if (!g_sharedResults) g_sharedResults = new tq7ApiImpl::CListImpl<ILandmark, CJSRLandmark>();
  return g_sharedResults;
}

// Deletes the registry but not the objects in it. The shared text stays with the object that owns
// it.
void CTQ7CommonUiSearch::ReleaseSharedSearchState() {
  delete g_sharedResults;
  g_sharedResults = nullptr;
  delete m_searchers;
  m_searchers = nullptr;
}

void CTQ7CommonUiSearch::CancelAllSearches() {
  if (!m_searchers) return;
  // Works on a copy, because a listener called during the cancelling may create or release search
  // objects and so change the registry under the loop.
  const std::vector<CTQ7CommonUiSearch*> all(*m_searchers);
  for (CTQ7CommonUiSearch* s : all) s->CancelSearch(true);
}

}  // namespace tq7CommonUi
