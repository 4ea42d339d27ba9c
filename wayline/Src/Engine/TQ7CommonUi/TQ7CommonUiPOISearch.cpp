/*
 * Runs a search in three steps, each narrowing the next: the area chosen in the first level's list
 * becomes the parent of the second level, and the chosen sub-area that of the third. A Start call
 * clears the levels it makes stale, makes its own level current and wraps the caller's listener as
 * the pending request. When the timer expires, that request becomes the running one, or completes
 * at once with the error if it is refused. A wrapper unhooks itself from the helper when it
 * completes, tells the caller and deletes itself.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiPOISearch.h"

#include <algorithm>

#include <string>

#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Engine/ApiImpl/Values/Coordinates.h"

namespace tq7CommonUi {

namespace {

std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

}  // namespace

// Releases the lists and forgets the selection and category, but keeps the filter and scenario.
// The pointers are nulled so that a later Reset, or the one in the destructor, does not release a
// list twice.
void CPOISearch::TSearchData::Reset() {
  selected = -1;
  category = -1;
  if (areas) areas->Release();
  if (parents) parents->Release();
  if (landmarks) landmarks->Release();
  areas = nullptr;
  parents = nullptr;
  landmarks = nullptr;
}

void CPOISearch::TSearchData::POISearchProgressListener::NotifyComplete(int reason, const tq7Api::IString* message) {
  TSearchData* l = m_level;
  TQ7_LOG(TQ7_LOG_DEBUG,
          "CPOISearch::NotifyComplete reason=[%d] searchData =%p scenario = 0x%x lmkCount = %d adminCount = %d", reason,
          static_cast<void*>(l), l ? unsigned(l->scenario) : 0xFFFFFFFFu, l && l->landmarks ? l->landmarks->Count() : 0,
          l && l->areas ? l->areas->Count() : 0);
  int mapped = reason;
  // -16 reaches the caller as success whatever the kind of search.
  if (reason == -16) mapped = 0;
  // -24 becomes 0 only while the owner reports an online search; otherwise the caller gets -24
  // itself.
  if (reason == -24 && m_owner && m_owner->m_owner && m_owner->m_owner->IsOnlineSearch()) mapped = 0;
  // The helper lets go first, so a caller that starts a new search from its own NotifyComplete
  // does not find this listener, about to be deleted, still set as the running one.
  if (m_owner) m_owner->Finished(this);
  if (m_caller) m_caller->NotifyComplete(mapped, message);
  delete this;
}

CPOISearch::CPOISearch(IPOISearchOwner* owner, IPOISearchService* service, tq7Api::ISearchPreferences* preferences)
    : m_owner(owner), m_service(service), m_preferences(preferences) {
  m_levels[0] = new TSearchData(kAreaScenario);
  m_levels[1] = new TSearchData(kSubAreaScenario);
  m_levels[2] = new TSearchData(kPoiScenario);
}

CPOISearch::~CPOISearch() {
  Stop();
  // Requests still out are withdrawn; their listeners go with the helper.
  if (m_running && m_service) {
    if (m_running->IsFirstLevel()) {
      if (m_owner) m_owner->CancelOwnSearch(m_running);
    } else {
      m_service->Cancel(m_running);
    }
  }
  // If the cancel completed the request at once, Finished has already cleared m_running and
  // nothing is deleted here. Otherwise the listener goes without its caller being told, as does a
  // pending one.
  delete m_running;
  delete m_pending;
  for (TSearchData::POISearchProgressListener* withdrawn : m_withdrawn) delete withdrawn;
  m_withdrawn.clear();
  for (TSearchData*& l : m_levels) {
    delete l;
    l = nullptr;
  }
}

// Forgets a listener that is about to delete itself. Only the running one clears m_current; a
// withdrawn or replaced one must leave it alone, because it already names the level of the newer
// request.
void CPOISearch::Finished(TSearchData::POISearchProgressListener* listener) {
  m_withdrawn.erase(std::remove(m_withdrawn.begin(), m_withdrawn.end(), listener), m_withdrawn.end());
  if (listener == m_running) {
    m_running = nullptr;
    m_current = nullptr;
  }
}

void CPOISearch::ResetLevels() {
  for (TSearchData* l : m_levels) l->Reset();
}

int32 CPOISearch::StartAreaSearch(tq7Api::IProgressListener* listener, int32 delayed) {
  return StartAreaSearch(tq7ApiImpl::TStringImpl(u""), listener, delayed);
}

int32 CPOISearch::StartAreaSearch(const tq7Api::IString& filter, tq7Api::IProgressListener* listener, int32 delayed) {
  // Sub-areas and places depend on the area, so a new area search empties all the levels,
  // selections included.
  ResetLevels();
  m_current = m_levels[0];
  return ScheduleSearch(filter, listener, delayed);
}

void CPOISearch::AddParent(TSearchData* to, const tq7Api::IAdminArea& area) {
  if (!to->parents && m_service) m_service->MakeList(&to->parents);
  if (to->parents) to->parents->Insert(area, 0);
}

int32 CPOISearch::StartSubAreaSearch(const tq7Api::IString& filter, tq7Api::IProgressListener* listener,
                                     int32 delayed) {
  TSearchData* first = m_levels[0];
  // Checked before anything is reset, so a refusal leaves the earlier results standing. With 3
  // areas the selections 0 to 2 pass, while -1 (nothing chosen) or 3 gives -21.
  if (!first->areas || first->selected < 0 || first->selected >= first->areas->Count()) return -21;
  const tq7Api::IAdminArea* area = first->areas->GetAt(first->selected);
  if (!area) return -21;
  m_levels[1]->Reset();
  // The places found belong to the previous sub-area. The first level is kept, since its list
  // supplied the area that AddParent needs next.
  m_levels[2]->Reset();
  AddParent(m_levels[1], *area);
  m_current = m_levels[1];
  return ScheduleSearch(filter, listener, delayed);
}

int32 CPOISearch::StartPOISearch(const tq7Api::IString& filter, int32 category, tq7Api::IProgressListener* listener,
                                 int32 delayed) {
  TSearchData* second = m_levels[1];
  if (!second->areas || second->selected < 0 || second->selected >= second->areas->Count()) return -21;
  const tq7Api::IAdminArea* area = second->areas->GetAt(second->selected);
  if (!area) return -21;
  m_levels[2]->Reset();
  AddParent(m_levels[2], *area);
  // Must follow the Reset above, which puts the category back to -1.
  m_levels[2]->category = category;
  m_current = m_levels[2];
  return ScheduleSearch(filter, listener, delayed);
}

int32 CPOISearch::ScheduleSearch(const tq7Api::IString& filter, tq7Api::IProgressListener* listener, int32 delayed) {
  if (!m_service || !m_levels[0] || !m_levels[1] || !m_current || !listener) return -21;
  if (m_running) {
    if (m_running->IsFirstLevel()) {
      if (m_owner) m_owner->CancelOwnSearch(m_running);
    } else {
      m_service->Cancel(m_running);
    }
    // It may still complete through its own listener; else it goes with
    // the helper.
    m_withdrawn.push_back(m_running);
    m_running = nullptr;
  }
  m_current->filter.SetN(filter.GetBuffer(), filter.GetLength());
  // Kept aside so that m_pending already names the new request when the old caller is told. If
  // that caller starts a search from its callback, it replaces the new request and not the one
  // being deleted.
  TSearchData::POISearchProgressListener* replaced = m_pending;
  m_pending = new TSearchData::POISearchProgressListener(this, m_current, listener, m_current == m_levels[0]);
  // The caller of a replaced request hears its end.
  if (replaced) replaced->NotifyComplete(-3, nullptr);
  // Only the value 1 selects the 500 ms wait; 0 or 2, for example, gives 1 ms.
  Start(delayed == 1 ? kTypingDelayMs : kDelayMs, 0, 1);
  return 0;
}

void CPOISearch::OnTimer() {
  Stop();
  if (m_current) StartSearch(true);
}

void CPOISearch::StartPendingSearch() {
  Stop();
  if (m_current) StartSearch(true);
}

// Turns the level's category into a store selection. -1 takes the whole store, 0 to 14 are groups
// that the owner expands, and the unsigned comparison sends everything else through as a single
// category: 7 is expanded, 40 goes as {40}, and -2 wraps to 4294967294 and goes as {-2}. Area and
// sub-area requests use the whole store, because Reset leaves their category at -1.
void CPOISearch::ApplyCategorySelection() {
  if (!m_owner || !m_preferences || !m_current) return;
  const int32 category = m_current->category;
  if (category == -1) {
    m_owner->SelectPoiCategories(*m_preferences, true, {});
  } else if (uint32(category) > 14) {
    m_owner->SelectPoiCategories(*m_preferences, false, {category});
  } else {
    m_owner->SelectPoiCategories(*m_preferences, false, m_owner->GetCategoryGroup(category));
  }
}

int32 CPOISearch::StartSearch(bool notifyFailure) {
  if (!m_current) return 0;
  if (m_owner && m_preferences) {
    // Filled when the request is sent and not when it was made, so the preferences and the centre
    // are those at the end of the delay.
    m_owner->FillSearchPreferences(*m_preferences);
    tq7ApiImpl::TCoordinates centre;
    m_owner->GetSearchCentre(centre);
    m_preferences->SetReferencePosition(&centre);
  }
  ApplyCategorySelection();
  TSearchData* level = m_current;
  int32 result = 0;
  if (level != m_levels[0] && m_service)
    result = m_service->Search(&level->landmarks, &level->areas, level->parents, m_pending, level->filter,
                               m_preferences, level->scenario, true);
  TQ7_LOG(TQ7_LOG_DEBUG, "CPOISearch::StartSearch filter=[%s] scenario = %x res = %d", Utf8(level->filter).c_str(),
          unsigned(level->scenario), result);
  TSearchData::POISearchProgressListener* pending = m_pending;
  // Cleared before a failure is reported, so that a caller may schedule its next search from
  // NotifyComplete without that request being overwritten here.
  m_pending = nullptr;
  if (result == 0) {
    m_running = pending;
  } else if (pending) {
    if (notifyFailure)
      pending->NotifyComplete(result, nullptr);
    else
      delete pending;
  }
  return result;
}

// A running request is only asked to stop; its listener stays in m_running until it completes. One
// still waiting for the timer ends here with -3, and with nothing to cancel the answer is 0.
int32 CPOISearch::CancelSearch() {
  if (m_running) {
    if (!m_service) return -21;
    // Of the owner's answers only -21 is passed on; any other counts as success.
    if (m_running->IsFirstLevel()) return m_owner ? (m_owner->CancelOwnSearch(m_running) == -21 ? -21 : 0) : -21;
    m_service->Cancel(m_running);
    return 0;
  }
  if (IsActive()) {
    Stop();
    TSearchData::POISearchProgressListener* pending = m_pending;
    m_pending = nullptr;
    if (pending) pending->NotifyComplete(-3, nullptr);
  }
  return 0;
}

int32 CPOISearch::GetAreaInfo(tq7Api::IString& name, tq7Api::IString& country, int32 index) const {
  const TAdminAreaList* l = m_levels[0]->areas;
  if (!l) return -21;
  if (index < 0 || index >= l->Count() || !l->GetAt(index)) return -15;
  const tq7Api::IAdminArea* area = l->GetAt(index);
  // The name is written before the country is looked up, so a failed lookup returns its error with
  // the name already set.
  const int32 r = name.Assign(area->GetName());
  if (r != 0) return r;
  return m_owner ? m_owner->GetCountryName(country, area->GetCountryCode().GetString()) : -21;
}

int32 CPOISearch::GetAreaName(tq7Api::IString& name, int32 index) const {
  const TAdminAreaList* l = m_levels[0]->areas;
  if (!l) return -21;
  if (index < 0 || index >= l->Count() || !l->GetAt(index)) return -15;
  return name.Assign(l->GetAt(index)->GetName());
}

int32 CPOISearch::GetAreaIsoCode(tq7Api::IISOCode& code, int32 index) const {
  const TAdminAreaList* l = m_levels[0]->areas;
  if (!l) return -21;
  if (index < 0 || index >= l->Count() || !l->GetAt(index)) return -15;
  code.Assign(l->GetAt(index)->GetCountryCode());
  return 0;
}

int32 CPOISearch::GetSubAreaName(tq7Api::IString& text, int32 index) const {
  const TAdminAreaList* l = m_levels[1] ? m_levels[1]->areas : nullptr;
  if (!m_levels[1]) return -21;
  const tq7Api::IAdminArea* a = l && index >= 0 && index < l->Count() ? l->GetAt(index) : nullptr;
  // A missing list or a bad index is no error here, unlike in GetAreaName: the text becomes empty
  // and the answer is 0.
  if (!a) {
    text.Assign(tq7ApiImpl::TStringImpl(u""));
    return 0;
  }
  const tq7Api::IString& name = a->GetName();
  const tq7Api::IString* second = &a->GetText(kLevel2NameText);
  // The level-1 name stands in only when the level-2 name is empty, not when that name merely
  // repeats the area's own.
  if (second->GetLength() == 0) second = &a->GetText(kLevel1NameText);
  std::u16string out(name.GetBuffer(), size_t(name.GetLength()));
  const std::u16string other(second->GetBuffer(), size_t(second->GetLength()));
  // With the name "Altdorf" and the second name "Uri" the text is "Altdorf, Uri"; if both are
  // "Altdorf" it stays "Altdorf".
  if (!other.empty() && other != out) {
    if (!out.empty()) out += u", ";
    out += other;
  }
  text.Assign(tq7ApiImpl::TStringImpl(out.c_str()));
  return 0;
}

// Answers null before any results and for an index out of range. The entry comes straight from the
// third level's list, which the next Start call releases.
tq7Api::ILandmark* CPOISearch::GetPOI(int32 index) {
  TLandmarkList* l = m_levels[2]->landmarks;
  return l && index >= 0 && index < l->Count() ? l->GetAt(index) : nullptr;
}

}  // namespace tq7CommonUi
