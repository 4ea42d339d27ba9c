/*
 * Turns the places a search found, or a ready list of them, into landmark rows and opens a screen
 * over them, or a message when there are no rows. Both show functions build a model, fill it and
 * pass it to open, which takes it over. A tap reads the row back from the model, sends its text to
 * the open search screen or the shared search text, then shows its place. Two file-wide pointers,
 * neither owned, carry state between calls: the last search shown and the open search screen.
 */
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

tq7CommonUi::CTQ7CommonUiSearch* g_lastSearch = nullptr;
ResultsSearchScreen* g_searchScreen = nullptr;

// Indexed by around list number, so the order must stay place, destination, route, although the
// text ids run the other way.
const int32 kAroundTitles[3] = {SearchResultsModel::kAroundPlaceTitle, SearchResultsModel::kAroundDestinationTitle,
                                SearchResultsModel::kAlongRouteTitle};

void EmptySharedText(int32 mode) {
  const tq7ApiImpl::TStringImpl empty(u"");
  tq7CommonUi::CTQ7CommonUiSearch::SetSharedSearchText(empty, true, mode);
}

}  // namespace

void SetOpenSearchScreen(ResultsSearchScreen* screen) { g_searchScreen = screen; }
ResultsSearchScreen* GetOpenSearchScreen() { return g_searchScreen; }

SearchResultsModel::SearchResultsModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

// An empty list counts as success, so the later lists are still tried. The first failing list
// stops the filling, and rows added before it stay.
bool SearchResultsModel::update(tq7CommonUi::CTQ7CommonUiSearch* search) {
  if (!search) search = ControllerMainSearch();
  bool ok = fillAroundChapter(0, search);
  if (ok) ok = fillAroundChapter(1, search);
  if (ok) ok = fillAroundChapter(2, search);
  return ok;
}

bool SearchResultsModel::fillAroundChapter(int32 list, tq7CommonUi::CTQ7CommonUiSearch* search) {
  if (!search || list < 0 || list > 2) return false;
  const int32 count = search->GetAroundResultCount(list);
  if (count <= 0) return true;
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  // One landmark serves as the buffer for all results of the list: each read refills it and a row
  // is made from it before the next read.
  tq7Api::ILandmark* landmark = nullptr;
  if (!manager || manager->Produce(landmark) != 0 || !landmark) return false;
  tq7PWString title;
  if (search->IsSearchAlongRouteEnabled()) title = GetLocalizedString(kAroundTitles[list]);
  // Empty lists add no chapter, so list and chapter numbers can differ: with only lists 0 and 2
  // filled, list 2 becomes chapter 1. Rows must go to the returned index.
  const int32 chapter = addChapterNamed(tq7ApiImpl::TStringImpl(title.GetString()), -1);
  // A failure ends the loop through this flag instead of returning, so that the landmark is still
  // released below.
  bool ok = true;
  for (int32 i = 0; i < count && ok; ++i) {
    LandmarkModelItem* row = search->GetAroundResult(*landmark, list, i) ? LandmarkModelItem::create(*landmark) : nullptr;
    if (row)
      addItem(chapter, row, -1);
    else
      ok = false;
  }
  manager->Release(landmark);
  return ok;
}

bool SearchResultsModel::update(const tq7Api::ILandmarkList* list) {
  // Added before the list is looked at, so a null or empty list leaves a chapter without rows.
  // That is why open tests countRows and not the number of chapters.
  const int32 chapter = addChapterNamed(tq7ApiImpl::TStringImpl(u""), -1);
  for (int32 i = 0; list && i < list->Count(); ++i) {
    const tq7Api::ILandmark* entry = list->GetAt(i);
    LandmarkModelItem* row = entry ? LandmarkModelItem::create(*entry) : nullptr;
    if (!row) return false;
    addItem(chapter, row, -1);
  }
  return true;
}

int32 SearchResultsModel::countRows() {
  int32 rows = 0;
  for (int32 c = 0; c < getChaptersCount(); ++c) rows += getItemsCount(c);
  return rows;
}

tq7CommonUi::CTQ7CommonUiSearch* SearchResultsController::getLastSearch() { return g_lastSearch; }
void SearchResultsController::clearLastSearch() { g_lastSearch = nullptr; }
void SearchResultsController::forgetSearch(const tq7CommonUi::CTQ7CommonUiSearch* search) {
  // The pointer is only compared, not followed.
  if (search && g_lastSearch == search) g_lastSearch = nullptr;
}

void SearchResultsController::open(SearchResultsModel* model, bool alongRoute, bool takeText) {
  if (model->countRows() == 0) {
    model->release();
    MessageDialog::show(nullptr, GetLocalizedString(kNothingFoundText).GetString(), false);
    return;
  }
  SearchResultsController* c = new SearchResultsController(alongRoute, takeText);
  c->setModel(model);
  ControllerLauncher::Instance().Launch(c);
  // Without a view nobody could close the screen.
  if (!c->m_view) delete c;
}

void SearchResultsController::show(tq7CommonUi::CTQ7CommonUiSearch* search) {
  const tq7Api::IString* shared = tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchText();
  // Mode 1 marks a text that didTapItem stored while no search screen was open. New results drop
  // such a text; a text in another mode stays.
  if (shared && shared->GetLength() != 0 && tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchMode() == 1)
    EmptySharedText(0);
  g_lastSearch = search;
  // The controller's services forget it before they go.
  tq7CommonUi::CTQ7CommonUiOwnedServices::AddReleaseHook(&SearchResultsController::clearLastSearch);
  SearchResultsModel* model = new SearchResultsModel();
  // The answer is not needed: rows filled before a failure are still shown, and open handles the
  // case of none.
  model->update(search);
  // Same fallback as in update, so the along-route flag comes from the search that supplied the
  // rows.
  tq7CommonUi::CTQ7CommonUiSearch* shown = search ? search : ControllerMainSearch();
  open(model, shown && shown->IsSearchAlongRouteEnabled(), true);
}

void SearchResultsController::show(const tq7Api::ILandmarkList* list, bool takeText) {
  SearchResultsModel* model = new SearchResultsModel();
  model->update(list);
  open(model, false, takeText);
}

void SearchResultsController::didTapItem(int32 chapter, int32 item) {
  // The cast relies on both fill functions adding nothing but LandmarkModelItem rows.
  LandmarkModelItem* row = m_model ? static_cast<LandmarkModelItem*>(m_model->getItem(chapter, item)) : nullptr;
  if (!row) return;
  if (!g_searchScreen) {
    tq7CommonUi::CTQ7CommonUiSearch::SetSharedSearchText(*row->getSimpleText(), true, 1);
  } else if (m_takeText) {
    g_searchScreen->setFilterFromResult(*row->getSimpleText(), true);
  } else {
    // The search screen is open but these results are not meant to supply its text, so the shared
    // text is emptied instead.
    EmptySharedText(0);
  }
  ShowResultOnMap(row->getLandmark(), kDetailsOrigin);
}

}  // namespace mvc
