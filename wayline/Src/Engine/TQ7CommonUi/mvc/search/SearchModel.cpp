/*
 * Holds the rows of the search screen, which are either the menu of actions or results, with
 * m_menuShown telling which. Each fill clears the rows first. setSearchFilter keeps the text,
 * compares it with the shared search text and returns to the menu when the text becomes empty.
 * collectNearby is separate and keeps a list of places sorted by distance.
 */
#include "Engine/TQ7CommonUi/mvc/search/SearchModel.h"

#include <algorithm>

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {
tq7ApiImpl::TStringImpl Localized(int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  return tq7ApiImpl::TStringImpl(text.GetString());
}
// One hook for all models; the search screen sets it on creation and resets it to null on
// destruction.
SearchModel::SharedTextLeft g_sharedTextLeft = nullptr;
}  // namespace

void SearchModel::setSharedTextLeftHook(SharedTextLeft hook) { g_sharedTextLeft = hook; }

tq7Api::IString* SearchModel::getFilterBarButtonLabel(int32) {
  m_buttonLabel = Localized(139);
  return &m_buttonLabel;
}

void SearchModel::showAroundChapters(tq7CommonUi::CTQ7CommonUiSearch* search) {
  m_menuShown = false;
  clear();
  if (!search) return;
  // Each list is filled only if the one before it succeeded; an empty list counts as success and
  // adds no chapter.
  if (fillAroundChapter(0, search) && fillAroundChapter(1, search)) fillAroundChapter(2, search);
}

SearchModel::SearchModel(bool aroundLandmark, bool alerts, bool debug)
    : m_aroundLandmark(aroundLandmark), m_alerts(alerts) {
  tq7PWString title = GetLocalizedString(aroundLandmark ? 67 : 21);
  if (debug) title.Append(u"(debug)");
  setTitle(title.GetString());
}

bool SearchModel::initialize() {
  // Needed for typing: with filtering off, setSearchFilter would go back to the menu even for a
  // non-empty text.
  setFilteringFlag(true);
  TQ7_LOG(TQ7_LOG_INFO, "~~~ initialize Search model");
  update();
  return true;
}

void SearchModel::update() {
  struct Row {
    int32 action, text, icon, aroundIcon;
  };
  // An aroundIcon of -1 leaves the row out around a place, so at most favourites, alerts and
  // points of interest remain there.
  static const Row rows[] = {{kHistory, 41, 22066, -1},   {kFavourites, 39, 22063, 22182},
                             {kContacts, 38, 22062, -1},  {kAlerts, 750, 22190, 22195},
                             {kAddress, 37, 22061, -1},   {kPointsOfInterest, 40, 22065, 22183},
                             {kCoordinates, 530, 22064, -1}};
  m_menuShown = true;
  clear();
  const int32 chapter = addChapterNamed(tq7ApiImpl::TStringImpl(), -1);
  for (const Row& r : rows) {
    if (m_aroundLandmark && r.aroundIcon < 0) continue;
    if (r.action == kAlerts && !m_alerts) continue;
    const tq7ApiImpl::TStringImpl text = Localized(r.text);
    const int32 before = getItemsCount(chapter);
    addItem(chapter, new SimpleModelItem(&text, m_aroundLandmark ? r.aroundIcon : r.icon));
    // The tag is set only if the count grew, as otherwise index before would not be the new row.
    // The controller chooses its action by this tag.
    if (getItemsCount(chapter) == before + 1) getItem(chapter, before)->setTag(r.action);
  }
}

void SearchModel::update(tq7CommonUi::CTQ7CommonUiSearch* search) {
  m_menuShown = false;
  clear();
  const int32 chapter = addChapterNamed(tq7ApiImpl::TStringImpl(), -1);
  auto* shared = tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchResults();
  // The shared results are rebuilt along with the rows, so the next screen can start from the same
  // places.
  if (shared) shared->Clear();
  const int32 count = search ? search->GetAroundResultCount(0) : 0;
  for (int32 i = 0; i < count; ++i) {
    const tq7Api::ILandmark* entry = search->GetAroundResultEntry(0, i);
    if (!entry) continue;
    addItem(chapter, LandmarkModelItem::create(*entry));
    if (shared) shared->Add(*entry);
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "SearchModel - update all times new size = %d", count);
}

// Leaves the shared results untouched, so the shared list itself may be passed in.
void SearchModel::update(const tq7Api::IList<tq7Api::ILandmark>* list) {
  m_menuShown = false;
  clear();
  const int32 chapter = addChapterNamed(tq7ApiImpl::TStringImpl(), -1);
  for (int32 i = 0; list && i < list->Count(); ++i)
    if (const tq7Api::ILandmark* l = list->GetAt(i)) addItem(chapter, LandmarkModelItem::create(*l));
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::SearchModel::update(tq7Api::ILandmarkList* landmarks): update all, new size = %d",
          list ? list->Count() : 0);
}

const tq7Api::IString* SearchModel::getSearchFilter() {
  TQ7_LOG(TQ7_LOG_DEBUG, "Addr search -- FILTER: %s",
          tq7PAString(m_searchFilter.GetBuffer(), m_searchFilter.GetLength()).GetString());
  return &m_searchFilter;
}

// Accepts null as empty and also its own m_searchFilter, which is then not assigned to itself.
void SearchModel::setSearchFilter(const tq7Api::IString* text) {
  if (!text)
    m_searchFilter.Assign(u"");
  else if (text != &m_searchFilter)
    m_searchFilter.Assign(*text);
  const tq7Api::IString* shared = tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchText();
  // A text that differs from the shared one no longer belongs to the stored search, so the
  // screen's flags and the shared mode are reset.
  if (g_sharedTextLeft && (!shared || shared->Compare(m_searchFilter) != 0)) {
    g_sharedTextLeft();
    tq7CommonUi::CTQ7CommonUiSearch::SetSharedSearchMode(0);
  }
  if (isFilteringEnabled() && m_searchFilter.GetLength() > 0) return;
  // If the menu is already up nothing is rebuilt and m_changed stays as it was, which spares a
  // redraw.
  if (!m_menuShown) {
    update();
    m_changed = true;
  }
}

// Returns false only when a result cannot be read; rows added before that stay. Along a route
// lists 0, 1 and 2 get the titles 45, 44 and 43, otherwise the title is empty.
bool SearchModel::fillAroundChapter(int32 list, tq7CommonUi::CTQ7CommonUiSearch* search) {
  if (!search) return true;
  const int32 count = search->GetAroundResultCount(list);
  if (count == 0) return true;
  static const int32 titles[3] = {45, 44, 43};
  const tq7ApiImpl::TStringImpl title =
      search->IsSearchAlongRouteEnabled() && list >= 0 && list < 3 ? Localized(titles[list]) : tq7ApiImpl::TStringImpl();
  const int32 chapter = addChapterNamed(title, -1);
  CJSRLandmark landmark;
  for (int32 i = 0; i < count; ++i) {
    if (!search->GetAroundResult(landmark, list, i)) return false;
    addItem(chapter, LandmarkModelItem::create(landmark));
  }
  return true;
}

int32 SearchModel::getActionId(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row ? row->getTag() : -1;
}

void collectNearby(const tq7Api::ILandmark& landmark, tq7Api::IList<tq7Api::ILandmark>& list,
                   std::vector<double>& distances, const tq7Api::ILandmark& reference,
                   const tq7Api::ICoordinates& current) {
  if (size_t(list.Count()) != distances.size()) return;
  const tq7Api::ICoordinates& at = landmark.GetQualifiedCoordinates().GetCoordinates();
  const tq7Api::ICoordinates& ref = reference.GetQualifiedCoordinates().GetCoordinates();
  // Written as a negated "less than" so that a distance that is not a number is refused too;
  // exactly 250000 is also out.
  if (!at.IsValid() || !ref.IsValid() || !(ref.DistanceTo(at) < 250000.0)) return;
  if (!current.IsValid()) return;
  const double d = current.DistanceTo(at);
  // The first position whose distance is not below d: with distances 100 and 300, a place at 200
  // goes to index 1. A place at an equal distance goes before the earlier one.
  const size_t index = size_t(std::lower_bound(distances.begin(), distances.end(), d) - distances.begin());
  // The list comes first: if its insert fails, distances is still unchanged and both keep the same
  // size.
  if (list.Insert(landmark, int(index)) != 0) return;
  distances.insert(distances.begin() + long(index), d);
}

}  // namespace mvc
