// The directions screen's list and search: the screen's own search of the
// focused field's text (one search at a time, a newer text restarting it
// 1 ms after the running one ended), the tentative first result, the taps
// on results and shortcuts, the mode buttons (on its own: the search's list
// templates and the landmark stores' do not meet in one file).
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/directions/DirectionsModels.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Platform/Logger.h"

namespace mvc {

class DirectionsController::SearchSide : public FTSSearcherListener {
 public:
  SearchSide(DirectionsController& owner, tq7CommonUi::CTQ7CommonUiSearch* main)
      : m_owner(owner), m_searcher(new FTSSearcher(main)) {}
  ~SearchSide() override { m_searcher->release(); }
  bool attach() { return m_searcher->setListener(this); }
  FTSSearcher& searcher() { return *m_searcher; }

  void searchFinished(int reason) override { m_owner.searchFinished(reason); }
  void setBusy(bool busy) override { m_owner.setBusy(busy); }
  void restartBusyDelay() override {
    if (m_owner.m_busyIndicator) m_owner.m_busyIndicator->restartDelay();
  }
  const tq7Api::IString* getSearchFilter() override {
    Waypoint* f = m_owner.focused();
    return f ? &f->text : nullptr;
  }
  // Around the current position when there is a fix.
  tq7Api::ILandmark* getReferenceLandmark() override {
    double lat = 0, lon = 0;
    DirectionsServices* s = DirectionsController::getServices();
    if (!s || !s->GetCurrentPosition(lat, lon)) return nullptr;
    m_around.SetPosition(lat, lon);
    return &m_around;
  }

 private:
  DirectionsController& m_owner;
  FTSSearcher* m_searcher;
  CJSRLandmark m_around;
};

bool DirectionsController::initialize(const tq7Api::ILandmark* destination) {
  DirectionsServices* s = getServices();
  tq7CommonUi::CTQ7CommonUiSearch* main = s ? s->GetMainSearch() : nullptr;
  if (main) {
    m_searchSide = new SearchSide(*this, main);
    if (!m_searchSide->attach()) {
      delete m_searchSide;
      m_searchSide = nullptr;
    }
  }
  // (Without a search the screen still routes; the list stays on the
  // shortcuts.)
  auto store = [s](int32 which) { return s ? s->GetShortcutStore(which) : nullptr; };
  m_directionsModel =
      DirectionsModel::create(m_searchSide ? m_searchSide->searcher().getSearch() : nullptr, store(DirectionsServices::kHomeStore),
                              store(DirectionsServices::kWorkStore), store(DirectionsServices::kCarStore),
                              s && s->AlertsSwitchOn());
  if (!m_directionsModel) return false;
  IGenericButtonsArray* modes = m_directionsModel->ensureButtons(0);
  IGenericButtonsArray* route = m_directionsModel->ensureButtons(1);
  if (!modes || !route) return false;
  modes->setUniqueSelectionIndex(0);
  const tq7ApiImpl::TStringImpl none;
  const tq7ApiImpl::TStringImpl routeLabel(GetLocalizedString(kRouteText).GetString());
  m_buttons.push_back(createGenericButton(none, kDriveIcon, kDriveSelected));
  m_buttons.push_back(createGenericButton(none, kWalkIcon, kWalkSelected));
  m_buttons.push_back(createGenericButton(routeLabel, -1, -1));
  for (IGenericButton* b : m_buttons)
    if (!b) return false;
  m_buttons[0]->setSelected(true);
  m_buttons[2]->setEnabled(false);
  modes->addButton(m_buttons[0]);
  modes->addButton(m_buttons[1]);
  route->addButton(m_buttons[2]);
  m_start->isCurrentLocation = true;
  if (destination) m_destination->setLandmark(*destination, false, true);
  m_destination->isFocused = true;
  setModel(m_directionsModel);
  createView();
  if (m_directionsView) m_busyIndicator = createBusyIndicatorController(m_directionsView);
  // (No view: the screen runs without one, as the platform may show it
  // later; its state is the same.)
  updateRouteButton();
  return true;
}

void DirectionsController::dropSearch() {
  detachSearch();
  delete m_searchSide;
  m_searchSide = nullptr;
}

void DirectionsController::detachSearch() {
  if (m_searchSide && m_searchSide->searcher().isSearching()) m_searchSide->searcher().cancel();
}

bool DirectionsController::isSearching() const { return m_searchSide && m_searchSide->searcher().isSearching(); }

bool DirectionsController::isShowingResults() const {
  return m_directionsModel && m_directionsModel->isResultsMode();
}

bool DirectionsController::isWalking() const { return m_directionsModel && m_directionsModel->isWalking(); }

void DirectionsController::selectMode(bool walking) {
  if (!m_directionsModel || m_directionsModel->isWalking() == walking) return;
  m_directionsModel->setWalking(walking);
  if (m_buttons.size() > 1) {
    m_buttons[0]->setSelected(!walking);
    m_buttons[1]->setSelected(walking);
  }
  if (IGenericButtonsArray* modes = m_directionsModel->getButtons(0)) modes->setUniqueSelectionIndex(walking ? 1 : 0);
  if (m_view) {
    m_view->didUpdateButton(0, 0);
    m_view->didUpdateButton(0, 1);
  }
  bool changed = false;
  m_directionsModel->getShortcutsModel()->setWalkingMode(walking, changed);
  if (!changed) return;
  m_directionsModel->getShortcutsModel()->update();
  if (m_view) m_view->didUpdateAllItems();
}

void DirectionsController::refreshShortcuts() {
  DirectionsController* c = instance();
  if (!c || !c->m_directionsModel) return;
  c->m_directionsModel->getShortcutsModel()->update();
  if (c->m_view) c->m_view->didUpdateAllItems();
}

void DirectionsController::updateListMode() {
  Waypoint* f = focused();
  if (!f || !m_directionsModel) return;
  const bool results =
      !IsEmptyText(f->text) && !f->isCurrentLocation && (!f->landmark || f->fromResults);
  if (results == m_directionsModel->isResultsMode()) return;
  if (results) {
    m_directionsModel->showResults();
    setBusy(isSearching());
    selectFirstResult();
  } else {
    m_directionsModel->showShortcuts();
    setBusy(false);
  }
  if (m_view) m_view->didUpdateAllItems();
}

void DirectionsController::runSearch() {
  if (!focused() || !m_directionsModel || !m_directionsModel->isResultsMode() || !m_searchSide) return;
  m_searchSide->searcher().search();
}

void DirectionsController::searchFinished(int32 result) {
  if (result != 0 || !m_directionsModel) return;
  m_directionsModel->recreateResults();
  if (!m_directionsModel->isResultsMode()) return;
  if (m_view) m_view->didUpdateAllItems();
  selectFirstResult();
}

void DirectionsController::selectFirstResult() {
  Waypoint* f = focused();
  tq7CommonUi::CTQ7CommonUiSearch* search = m_directionsModel ? m_directionsModel->getSearch() : nullptr;
  if (!f) return;
  CJSRLandmark first;
  if (!search || search->GetAroundResultCount(0) < 1 || !search->GetAroundResult(first, 0, 0)) {
    f->releaseLandmark();
  } else {
    f->setLandmark(first, true, false);
  }
  updateRouteButton();
}

void DirectionsController::didTapItem(int32 chapter, int32 item) {
  if (!m_directionsModel) return;
  if (m_directionsModel->isShortcutsMode())
    onShortcutTapped(chapter, item);
  else
    onResultTapped(item);
}

void DirectionsController::onResultTapped(int32 item) {
  Waypoint* f = focused();
  tq7CommonUi::CTQ7CommonUiSearch* search = m_directionsModel ? m_directionsModel->getSearch() : nullptr;
  if (!f || !search || item < 0 || item >= search->GetAroundResultCount(0)) return;
  CJSRLandmark result;
  if (!search->GetAroundResult(result, 0, item)) return;
  f->setLandmark(result, true, true);
  tellFieldChanged(focusedNumber());
  focusNextEmptyField();
  updateRouteButton();
  updateListMode();
  if (m_destination->isFocused && m_routeEnabled) startRoute();
}

void DirectionsController::onShortcutTapped(int32 chapter, int32 item) {
  DirectionsSearchModel* shortcuts = m_directionsModel ? m_directionsModel->getShortcutsModel() : nullptr;
  if (!shortcuts || chapter < 0 || chapter >= shortcuts->getChaptersCount() || item < 0 ||
      item >= shortcuts->getItemsCount(chapter))
    return;
  const int32 action = shortcuts->getActionId(chapter, item);
  if (action < 0 || action > DirectionsSearchModel::kCurrentLocation) return;
  DirectionsServices* s = getServices();
  const tq7Api::ILandmark* place = nullptr;
  switch (action) {
    case DirectionsSearchModel::kHome:
      place = shortcuts->getHomeLocation();
      break;
    case DirectionsSearchModel::kWork:
      place = shortcuts->getWorkLocation();
      break;
    case DirectionsSearchModel::kCar:
      place = shortcuts->getCarLocation();
      if (place) takeLocation(*place);
      return;
    case DirectionsSearchModel::kCurrentLocation:
      if (m_start->isFocused && !m_start->isCurrentLocation) {
        m_destination->isCurrentLocation = false;
        m_start->becomeCurrentLocation();
      } else if (m_destination->isFocused && !m_destination->isCurrentLocation) {
        m_start->isCurrentLocation = false;
        m_destination->becomeCurrentLocation();
      } else {
        return;
      }
      tellFieldChanged(kStartField);
      tellFieldChanged(kDestinationField);
      focusNextEmptyField();
      updateRouteButton();
      updateListMode();
      return;
    default:
      if (s) s->OpenShortcutScreen(action);
      return;
  }
  // Home and Work: the stored place, else its search screen.
  if (place)
    takeLocation(*place);
  else if (s)
    s->OpenShortcutScreen(action);
}

}  // namespace mvc
