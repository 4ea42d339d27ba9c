/*
 * Lets the user choose the Home or Work place from the favourites or from search results, and can
 * start a route to it. The model has two states, told apart by favouritesShown(): empty text lists
 * the favourites, and a finished search replaces them with its results. Taps and the submit button
 * read the chosen row according to that state and hand it to setPlace, which replaces the stored
 * place. The close then decides about routing, using the flag left by a tap and the renderer's
 * pending choice.
 */
#include "Engine/TQ7CommonUi/mvc/search/HomeAndWork.h"

#include <Coordinates.h>
#include <ServicesManager.h>

#include <cmath>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace mvc {

namespace {

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// Points at a store held by the renderer, so it is fetched anew for each use and not kept. Null
// when there is no renderer.
CTQ7CommonUiLandmarkStore* Store(int32 i) {
  CNavInstructionsRenderer* r = Renderer();
  return r ? &r->GetStore(i) : nullptr;
}

// Null when the renderer or its owned services are missing; the search paths below allow for that.
tq7CommonUi::CTQ7CommonUiSearch* ControllerSearch() {
  CNavInstructionsRenderer* r = Renderer();
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = r ? tq7CommonUi::CTQ7CommonUiOwnedServices::Of(r) : nullptr;
  return owned ? owned->GetSearch() : nullptr;
}

// Carries over the name and position only; an icon or extra texts of the stored place are not
// passed on.
void ToLandmark(const TStoredLandmark& stored, CJSRLandmark& out) {
  out.SetName(tq7ApiImpl::TStringImpl(stored.name.GetString()));
  out.SetPosition(stored.latitude, stored.longitude);
}

// Compares position alone, never the name, with a tolerance for rounding. Latitudes 52.0 and
// 52.0000004 count as the same, 52.0 and 52.000002 do not.
bool SamePlace(const TStoredLandmark& a, const TStoredLandmark& b) {
  return std::fabs(a.latitude - b.latitude) < 1e-6 && std::fabs(a.longitude - b.longitude) < 1e-6;
}

// The recent places lose the place a new Home or Work replaces.
void RemoveFromHistory(const TStoredLandmark& place) {
  CTQ7CommonUiLandmarkStore* history = Store(CNavInstructionsRenderer::kStoreHistory);
  if (!history) return;
  // Runs from the last entry to the first, so a deletion cannot shift entries still to be visited.
  // All matching entries go, not just one.
  for (int32 i = CNavInstructionsRenderer::GetPlaceCount(*history) - 1; i >= 0; --i) {
    TStoredLandmark entry;
    if (CNavInstructionsRenderer::GetPlaceAt(*history, i, entry) && SamePlace(entry, place))
      CNavInstructionsRenderer::DeletePlaceAt(*history, i);
  }
}

}  // namespace

// ---- model ----

SearchHomeAndWorkModel::SearchHomeAndWorkModel(bool isHome) : m_isHome(isHome) {
  setTitle(GetLocalizedString(isHome ? kHomeTitle : kWorkTitle).GetString());
}

bool SearchHomeAndWorkModel::initialize() {
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::SearchHomeAndWorkModel::initialize()");
  // Typed text is searched for only with filtering on; setSearchFilter falls back to the
  // favourites otherwise.
  setFilteringFlag(true);
  update();
  return true;
}

int32 SearchHomeAndWorkModel::favouritesCount() {
  CTQ7CommonUiLandmarkStore* favourites = Store(CNavInstructionsRenderer::kStoreFavourites);
  return favourites ? CNavInstructionsRenderer::GetPlaceCount(*favourites) : 0;
}

bool SearchHomeAndWorkModel::favourite(int32 i, CJSRLandmark& out) {
  CTQ7CommonUiLandmarkStore* favourites = Store(CNavInstructionsRenderer::kStoreFavourites);
  TStoredLandmark stored;
  // An index outside the store or a missing store gives false, and out is left untouched.
  if (!favourites || i < 0 || !CNavInstructionsRenderer::GetPlaceAt(*favourites, i, stored)) return false;
  ToLandmark(stored, out);
  return true;
}

void SearchHomeAndWorkModel::update() {
  // This flag tells the controller that an item number refers to the favourites store and not to a
  // search result.
  m_favouritesShown = true;
  clear();
  addChapterNamed(tq7ApiImpl::TStringImpl(), -1);
  for (int32 i = 0; i < favouritesCount(); ++i) {
    CJSRLandmark place;
    if (!favourite(i, place)) continue;
    if (LandmarkModelItem* row = LandmarkModelItem::create(place)) addItem(0, row);
  }
}

void SearchHomeAndWorkModel::update(tq7CommonUi::CTQ7CommonUiSearch* search) {
  m_favouritesShown = false;
  clear();
  addChapterNamed(tq7ApiImpl::TStringImpl(), -1);
  // Without a search the count is 0, so the list is emptied and the favourites do not return by
  // themselves.
  const int32 count = search ? search->GetAroundResultCount(0) : 0;
  for (int32 i = 0; i < count; ++i) {
    tq7Api::ILandmark* result = search->GetAroundResultEntry(0, i);
    if (!result) continue;
    if (LandmarkModelItem* row = LandmarkModelItem::create(*result)) addItem(0, row);
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::SearchHomeAndWorkModel::update(): count = %d", count);
}

void SearchHomeAndWorkModel::setSearchFilter(const tq7Api::IString* text) {
  if (text)
    m_searchText = tq7PWString(text->GetBuffer() ? text->GetBuffer() : u"", uint32(text->GetLength()));
  else
    m_searchText = tq7PWString();
  m_searchValue.Assign(m_searchText.GetString(), int32(m_searchText.GetLength()));
  // With text to search for, the present rows stay until searchFinished brings new ones, so the
  // list does not go blank while typing.
  if (isFilteringEnabled() && m_searchText.GetLength() > 0) return;
  if (!m_favouritesShown) {
    update();
    // Tells didChangeFilterValue that the rows were replaced here and need drawing. It is not set
    // when the favourites were already listed.
    m_changed = true;
  }
}

tq7Api::IString* SearchHomeAndWorkModel::getFilterBarButtonLabel(int32) {
  const tq7PWString text = GetLocalizedString(kFilterButton);
  // Kept in a member because the caller gets a pointer to it, which must outlive this call.
  m_buttonLabel.Assign(text.GetString(), int32(text.GetLength()));
  return &m_buttonLabel;
}

// Stores a copy of the landmark as Home or Work and returns whether that worked. favouriteIndex is
// the favourite it came from, or -1 for a search result.
bool SearchHomeAndWorkModel::setPlace(const tq7Api::ILandmark* landmark, int32 favouriteIndex) {
  if (!landmark) return false;
  CTQ7CommonUiLandmarkStore* store = Store(m_isHome ? CNavInstructionsRenderer::kStoreHome : CNavInstructionsRenderer::kStoreWork);
  if (!store) return false;
  // The whole place (its address, icon and texts) under the Home or Work
  // name.
  CJSRLandmark place;
  place.CopyFrom(*landmark);
  const tq7PWString name = GetLocalizedString(m_isHome ? kHomeName : kWorkName);
  // The rename is done on the copy, so the caller's landmark keeps its own name.
  place.SetName(tq7ApiImpl::TStringImpl(name.GetString()));
  TStoredLandmark old;
  if (CNavInstructionsRenderer::GetPlaceCount(*store) > 0 && CNavInstructionsRenderer::GetPlaceAt(*store, 0, old)) {
    RemoveFromHistory(old);
    // The store keeps one place: the old one makes room.
    CNavInstructionsRenderer::DeletePlaceAt(*store, 0);
  }
  // Returning here leaves the favourite in its list, since it may go only once its place is stored
  // as Home or Work.
  if (!CNavInstructionsRenderer::AddLandmarkPlace(*store, place)) return false;
  CTQ7CommonUiLandmarkStore* favourites = Store(CNavInstructionsRenderer::kStoreFavourites);
  // A favourite moves rather than being duplicated. The index -1 of a search result fails the
  // test, so nothing is deleted.
  if (favourites && favouriteIndex >= 0 && favouriteIndex < CNavInstructionsRenderer::GetPlaceCount(*favourites))
    CNavInstructionsRenderer::DeletePlaceAt(*favourites, favouriteIndex);
  // Shows the change on an open favourites list, or else on the shortcuts of an open directions
  // screen.
  if (FavouritesController* list = FavouritesController::getInstance())
    list->didUpdateAllItems();
  else if (DirectionsController::isOpen())
    DirectionsController::refreshShortcuts();
  return true;
}

// ---- controller ----

SearchHomeAndWorkController::SearchHomeAndWorkController(const tq7Api::ILandmark* reference, bool isHome)
    : GenericControllerImpl(nullptr) {
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::SearchHomeAndWorkController::SearchHomeAndWorkController()");
  m_searcher = new FTSSearcher(ControllerSearch());
  // The controller listens to its searcher, and results arrive through searchFinished.
  m_searcher->setListener(this);
  setModel(new SearchHomeAndWorkModel(isHome));
  // Identifies this screen in the renderer's pending choice, which getViewExtraFlag and
  // notifyCloseView compare with it.
  m_featureId = isHome ? kHomeScreen : kWorkScreen;
  if (reference) {
    tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
    // Keeps a copy of its own, so the caller's landmark need not outlive the screen; the
    // destructor gives it back to the manager.
    if (manager && manager->Produce(m_reference) == 0 && m_reference) m_reference->CopyFrom(*reference);
  }
  // The model is filled before the launch so that the view starts with the favourites. The busy
  // indicator follows the launch because it is built on m_view.
  m_model->initialize();
  ControllerLauncher::Instance().Launch(this);
  if (!m_busyIndicator) m_busyIndicator = new BusyIndicatorControllerImpl(m_view);
}

SearchHomeAndWorkController::~SearchHomeAndWorkController() {
  if (m_searcher) m_searcher->release();
  m_searcher = nullptr;
  if (m_reference)
    if (tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false)) manager->Release(m_reference);
  m_reference = nullptr;
}

tq7Api::IString* SearchHomeAndWorkController::getFilter() {
  const tq7Api::IString* text = getSearchFilter();
  // Callers get a usable string even without a model.
  return text ? const_cast<tq7Api::IString*>(text) : &GetSharedEmptyString();
}

const tq7Api::IString* SearchHomeAndWorkController::getSearchFilter() {
  return model() ? &model()->searchTextValue() : nullptr;
}

void SearchHomeAndWorkController::restartBusyDelay() {
  if (m_busyIndicator) m_busyIndicator->restartDelay();
}

// False only while the renderer is waiting for this very screen's place; true for another pending
// choice, for none, and without a renderer.
bool SearchHomeAndWorkController::getViewExtraFlag() {
  CNavInstructionsRenderer* r = Renderer();
  return !(r && r->GetPendingLandmarkChoice() == m_featureId);
}

void SearchHomeAndWorkController::didChangeFilterValue(const tq7Api::IString& text) {
  SearchHomeAndWorkModel* m = model();
  if (!m) return;
  tq7ApiImpl::TStringImpl copy;
  copy.Assign(text.GetBuffer() ? text.GetBuffer() : u"", text.GetLength());
  // The model must have the new text before the search starts. An emptied filter changes the rows
  // at once and is drawn below; other text is drawn when searchFinished comes.
  m->setSearchFilter(&copy);
  if (m_searcher) m_searcher->search();
  if (m->isChanged()) {
    didUpdateAllItems();
    m->clearChanged();
  }
}

void SearchHomeAndWorkController::searchFinished(int reason) {
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::SearchHomeAndWorkController::searchFinished(): reason = %d", reason);
  // Any reason but 0 keeps the rows as they are.
  if (reason != 0 || !model()) return;
  model()->update(m_searcher ? m_searcher->getSearch() : nullptr);
  didUpdateAllItems();
  // The rows have just been drawn, so a leftover change mark would cause a needless second redraw.
  model()->clearChanged();
}

void SearchHomeAndWorkController::didTapItem(int32 chapter, int32 item) {
  SearchHomeAndWorkModel* m = model();
  if (!m) return;
  bool stored = false;
  if (m->favouritesShown()) {
    // The favourites can still be listed while a search runs. It is cancelled so that late results
    // do not replace the rows during the choice.
    if (m_searcher && m_searcher->isSearching()) {
      setBusy(false);
      m_searcher->cancel();
    }
    CJSRLandmark place;
    // A tap outside the favourites keeps the screen open and chooses nothing.
    if (!m->favourite(item, place)) return;
    // The item number doubles as the index in the favourites store, which lets setPlace remove the
    // chosen entry.
    stored = m->setPlace(&place, item);
  } else {
    auto* row = dynamic_cast<LandmarkModelItem*>(m->getItem(chapter, item));
    if (!row || !row->getLandmark()) return;
    stored = m->setPlace(row->getLandmark(), -1);
  }
  closeView(true);
  // Only a place that was stored starts a route at the close.
  m_placeChosen = stored;
}

// Takes the first favourite or, when results are listed, the first result. With no row to take it
// runs the search again, or shows a message if searching is not available.
void SearchHomeAndWorkController::onPushKeyboardSubmitButton() {
  SearchHomeAndWorkModel* m = model();
  if (!m) return;
  if (m->favouritesShown()) {
    CJSRLandmark first;
    if (m->favouritesCount() > 0 && m->favourite(0, first)) {
      m->setPlace(&first, 0);
      closeView(true);
      return;
    }
  } else if (m->getChaptersCount() > 0 && m->getItemsCount(0) > 0) {
    auto* row = dynamic_cast<LandmarkModelItem*>(m->getItem(0, 0));
    if (row && row->getLandmark()) {
      setBusy(false);
      m->setPlace(row->getLandmark(), -1);
      closeView(true);
    }
    // Results are listed, so no new search starts even if the first row holds no landmark.
    return;
  }
  tq7CommonUi::CTQ7CommonUiSearch* search = m_searcher ? m_searcher->getSearch() : nullptr;
  if (!search || !search->IsSearchAvailable()) {
    const tq7PWString title = GetLocalizedString(kNoMapTitle), text = GetLocalizedString(kNoMapText);
    MessageDialog::show(title.GetString(), text.GetString(), false);
    return;
  }
  m->setSearchFilter(&m->searchTextValue());
  if (m_searcher) m_searcher->search();
}

bool SearchHomeAndWorkController::onHardwareButtonPressed(int32 button) {
  // Button 2 acts as the submit key; other buttons are left to the caller.
  if (button != 2 || !model() || !model()->supportsFiltering()) return false;
  onPushKeyboardSubmitButton();
  return true;
}

void SearchHomeAndWorkController::notifyCloseView() {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  tq7Api::ITQ7CommonUiNavigation* navigation = r ? r->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation, "navigation");
  // A search still waiting to start goes with the screen.
  if (m_searcher && m_searcher->isSearching()) m_searcher->cancel();
  setBusy(false);
  if (m_placeChosen && r) {
    // A value of -1 means no screen is waiting for a place, and then no route is started.
    const int32 pending = r->GetPendingLandmarkChoice();
    if (pending != -1) {
      // Cleared only when it names this screen, so a choice awaited from another screen stays
      // pending.
      if (pending == m_featureId) r->SetPendingLandmarkChoice(-1);
      CTQ7CommonUiLandmarkStore* store = Store(model() && model()->isHome() ? CNavInstructionsRenderer::kStoreHome
                                                                            : CNavInstructionsRenderer::kStoreWork);
      TStoredLandmark stored;
      // The destination is read back from the store, so the route leads to the position that was
      // saved, under the Home or Work name.
      if (navigation && store && CNavInstructionsRenderer::GetPlaceAt(*store, 0, stored)) {
        CJSRLandmark place;
        ToLandmark(stored, place);
        // Routing starts only after the destination has been accepted.
        if (DirectionsController::setSingleDestination(*navigation, place, true, false))
          navigation->StartRouting(false, true);
      }
    }
    // Reset so that a further close notification cannot start the route again.
    m_placeChosen = false;
  }
  GenericControllerImpl::notifyCloseView();
}

}  // namespace mvc
