// The directions screen's list and search: the screen's own search object
// searching the focused field's text (one search at a time; a newer text
// cancels the running one and is searched by the screen's timer 1 ms after
// it ended), the tentative first result, the taps on results and
// shortcuts, the mode buttons (on its own: the search's list templates and
// the landmark stores' do not meet in one file).
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Engine/TQ7CommonUi/mvc/directions/DirectionsModels.h"
#include "Platform/Logger.h"

namespace mvc {

// ---- buttons ----

void DirectionsButton::push() { m_owner.onPushButton(m_row, m_index); }

// Both mode buttons sit in row 0 and carry an empty text, so their icon alone tells which mode is
// on.
DriveToButton::DriveToButton(DirectionsController& owner) : DirectionsButton(owner, 0, tq7ApiImpl::TStringImpl()) {}
uint32* DriveToButton::getIcon(int32 width, int32 height) {
  return GetIconPixels(m_owner.isWalking() ? DirectionsController::kDriveIcon : DirectionsController::kDriveSelected,
                       width, height);
}
bool DriveToButton::isSelected() { return !m_owner.isWalking(); }

WalkToButton::WalkToButton(DirectionsController& owner) : DirectionsButton(owner, 0, tq7ApiImpl::TStringImpl()) {}
uint32* WalkToButton::getIcon(int32 width, int32 height) {
  return GetIconPixels(m_owner.isWalking() ? DirectionsController::kWalkSelected : DirectionsController::kWalkIcon,
                       width, height);
}
bool WalkToButton::isSelected() { return m_owner.isWalking(); }

RouteButton::RouteButton(DirectionsController& owner)
    : DirectionsButton(owner, 1, tq7ApiImpl::TStringImpl(GetLocalizedString(DirectionsController::kRouteText).GetString())) {}
bool RouteButton::isEnabled() {
  DirectionsModel* m = m_owner.getDirectionsModel();
  return m && m->isRouteEnabled();
}

// Before the model exists the controller's own copy of the flag answers; afterwards the model's
// flag does, which is the one RouteButton reads.
bool DirectionsController::isRouteEnabled() const {
  return m_directionsModel ? m_directionsModel->isRouteEnabled() : m_routeEnabled;
}

// The early return keeps the view quiet while the state is unchanged, so this can be called after
// any change to a field. Both copies of the flag are written before the view is told, because the
// view may ask the button at once.
void DirectionsController::updateRouteButton() {
  const bool enabled = computeRouteEnabled();
  if (enabled == isRouteEnabled()) return;
  m_routeEnabled = enabled;
  if (m_directionsModel) m_directionsModel->setRouteEnabled(enabled);
  if (m_view && m_routeButton) m_view->didUpdateButton(1, m_routeButton->getIndex());
}

// The observer has to be removed here: m_timer is a member and dies after this body, and its
// destructor would call onTimerDestroyed on an observer still set. The search is detached before
// it is released, so that it no longer holds this controller as its listener.
DirectionsController::~DirectionsController() {
  forgetContacts();
  m_timer.Stop();
  m_timer.removeObserver(this);
  detachSearch();
  if (m_search) {
    // The search goes back to the factory that created it; the factory pointer is kept from
    // initialize for this.
    if (m_searchFactory)
      m_searchFactory->ReleaseSearch(m_search);
    else
      delete m_search;
    m_search = nullptr;
  }
  delete m_start;
  delete m_destination;
  delete m_around;
  forgetInstance();
}

// Takes over the button whatever happens: it is deleted here when there is no row to put it in,
// and a caller must not use it after false.
bool DirectionsController::addButton(int32 row, DirectionsButton* button) {
  IGenericButtonsArray* buttons = m_directionsModel ? m_directionsModel->ensureButtons(row) : nullptr;
  if (!button || !buttons) {
    delete button;
    return false;
  }
  const int32 before = buttons->getCount();
  buttons->addButton(button);
  // The count is the evidence that the row took the button. With the row empty the drive button
  // gets index 0 and the walk button then gets 1, the two values selectMode passes as the row's
  // selection.
  if (buttons->getCount() != before + 1) return false;  // (deleted by the row)
  button->setIndex(before);
  m_buttons.push_back(button);
  return true;
}

// Stops with false at the first required part that is missing; what was made by then is left to
// the destructor.
bool DirectionsController::initialize(const tq7Api::ILandmark* destination) {
  DirectionsServices* s = getServices();
  // The screen's own search, made by the controller's search.
  m_searchFactory = s ? s->GetMainSearch() : nullptr;
  m_search = m_searchFactory ? m_searchFactory->CreateSearch() : nullptr;
  if (!m_search) {
    TQ7_LOG(TQ7_LOG_ERROR, "DirectionsController::initialize - no search");
    return false;
  }
  m_search->SetSearchListener(this);
  auto store = [s](int32 which) { return s ? s->GetShortcutStore(which) : nullptr; };
  m_directionsModel = DirectionsModel::create(m_search, store(DirectionsServices::kHomeStore),
                                              store(DirectionsServices::kWorkStore),
                                              store(DirectionsServices::kCarStore), s && s->AlertsSwitchOn());
  if (!m_directionsModel) return false;
  IGenericButtonsArray* modes = m_directionsModel->ensureButtons(0);
  if (!modes) return false;
  // Index 0 is the drive button, added first below, and it matches the model, which starts with
  // walking off.
  modes->setUniqueSelectionIndex(0);
  m_driveButton = new DriveToButton(*this);
  if (!addButton(0, m_driveButton)) return false;
  m_walkButton = new WalkToButton(*this);
  if (!addButton(0, m_walkButton)) return false;
  m_routeButton = new RouteButton(*this);
  if (!addButton(1, m_routeButton)) return false;
  m_start->m_isCurrentLocation = true;
  m_start->m_isFocused = false;
  if (destination) m_destination->setLandmark(*destination, false, true);
  m_destination->m_isFocused = true;
  setModel(m_directionsModel);
  createView();
  // (No view: the screen runs without one, as the platform may show it
  // later; its state is the same.)
  if (m_directionsView) m_busyIndicator = createBusyIndicatorController(m_directionsView);
  m_timer.setObserver(this);
  // Comes last because it writes the flag to the model and tells the view the button's index, so
  // the model, the buttons and both fields must be in place.
  updateRouteButton();
  return true;
}

// The listener is cleared before the cancel, so that the end of the cancelled search is not
// reported to a controller that is going away.
void DirectionsController::detachSearch() {
  if (!m_search) return;
  m_search->SetSearchListener(nullptr);
  if (m_searching) m_search->CancelSearch(false);
  m_searching = false;
}

bool DirectionsController::isShowingResults() const {
  return m_directionsModel && m_directionsModel->isResultsMode();
}

bool DirectionsController::isWalking() const { return m_directionsModel && m_directionsModel->isWalking(); }

// Does nothing when the mode is already the wanted one. Otherwise both buttons are redrawn, since
// one loses the selected icon and the other gains it, while the list is rebuilt only when the car
// row came or went.
void DirectionsController::selectMode(bool walking) {
  if (!m_directionsModel || m_directionsModel->isWalking() == walking) return;
  m_directionsModel->setWalking(walking);
  if (IGenericButtonsArray* modes = m_directionsModel->getButtons(0)) modes->setUniqueSelectionIndex(walking ? 1 : 0);
  if (m_view && m_driveButton && m_walkButton) {
    m_view->didUpdateButton(0, m_driveButton->getIndex());
    m_view->didUpdateButton(0, m_walkButton->getIndex());
  }
  bool changed = false;
  m_directionsModel->getShortcutsModel()->setWalkingMode(walking, changed);
  if (!changed) return;
  m_directionsModel->getShortcutsModel()->update();
  if (m_view) m_view->didUpdateAllItems();
}

// Works on the current instance and does nothing when no directions screen exists, so callers need
// not know whether one is open.
void DirectionsController::refreshShortcuts() {
  DirectionsController* c = instance();
  if (!c || !c->m_directionsModel) return;
  c->m_directionsModel->getShortcutsModel()->update();
  if (c->m_view) c->m_view->didUpdateAllItems();
}

// Picks the list from the focused field. Typed text without a landmark shows results, and so does
// a landmark that came from the results, which keeps the list in place while its first row is
// tentatively chosen. An empty text, the current location or a landmark from elsewhere shows the
// shortcuts.
void DirectionsController::updateListMode() {
  DirectionsWaypoint* f = focused();
  if (!f || !m_directionsModel) return;
  const bool results =
      !IsEmptyText(f->m_text) && !f->m_isCurrentLocation && (!f->m_landmark || f->m_fromResults);
  if (results == m_directionsModel->isResultsMode()) return;
  if (results) {
    m_directionsModel->showResults();
    // A search may still be running from before the switch, so the busy state is taken from
    // m_searching instead of being cleared.
    setBusy(m_searching);
    selectFirstResult();
  } else {
    m_directionsModel->showShortcuts();
    setBusy(false);
  }
  if (m_view) m_view->didUpdateAllItems();
}

// The landmark is made once, moved to the newest position on each call and deleted by the
// destructor; the caller must not delete it. Null means there is no position to search around.
tq7Api::ILandmark* DirectionsController::referenceLandmark() {
  // Around the current position when there is a fix.
  double lat = 0, lon = 0;
  DirectionsServices* s = getServices();
  if (!s || !s->GetCurrentPosition(lat, lon)) return nullptr;
  if (!m_around) m_around = new CJSRLandmark();
  m_around->SetPosition(lat, lon);
  return m_around;
}

// Searches the focused field's text unless it equals the text searched last. It can be called on
// every edit: at most one search runs, and a newer text waits for the running one to end.
void DirectionsController::runSearch() {
  DirectionsWaypoint* f = focused();
  if (!f || !m_directionsModel || !m_directionsModel->isResultsMode()) return;
  // This call does the work a pending timer was set for, so the timer is dropped first.
  if (m_timer.IsActive()) m_timer.Stop();
  m_timerAction = kTimerNothing;
  if (TextsEqual(f->m_text, m_lastSearchText)) return;
  if (!m_searching) {
    if (!m_search || !m_search->IsSearchAvailable()) return;
    // The text is kept in a member because it is both the search's argument and what the next call
    // compares with.
    m_lastSearchText.Assign(f->m_text);
    m_searching = m_search->SearchAround(&m_lastSearchText, referenceLandmark()) == 0;
    setBusy(m_searching);
    return;
  }
  // Suppose "ca" is being searched and "caf", then "cafe" is typed. "caf" cancels the search and
  // sets the flag, "cafe" finds it set and does nothing more, and the run after the timer reads
  // the field afresh and searches "cafe".
  if (!m_restartPending) {
    m_restartPending = true;
    m_search->CancelSearch(true);
  }
}

void DirectionsController::onTimer() {
  m_timer.Stop();
  if (m_timerAction == kTimerRunSearch) runSearch();
}

// Called when a search ends, cancelled ones included. The running flag is cleared first, because
// the later runSearch would otherwise take the cancel path again. With a restart pending the
// result is dropped and the list stays as it was.
void DirectionsController::searchFinished(int32 result) {
  m_searching = false;
  if (m_restartPending) {
    // The newer text is searched 1 ms from now (the busy state stays).
    m_restartPending = false;
    m_timer.Stop();
    m_timerAction = kTimerRunSearch;
    m_timer.Start(1, 0, 1);
    return;
  }
  // The results list is refilled even while the shortcuts are shown, so that a later switch by
  // updateListMode finds it current.
  if (result == 0 && m_directionsModel) {
    m_directionsModel->recreateResults();
    if (m_directionsModel->isResultsMode()) {
      if (m_view) m_view->didUpdateAllItems();
      selectFirstResult();
    }
  }
  setBusy(false);
}

// Puts the first result in the focused field before the user has tapped anything. With no result
// the field's landmark is released, so that a place from an earlier text does not remain as the
// route's end.
void DirectionsController::selectFirstResult() {
  DirectionsWaypoint* f = focused();
  if (!f) return;
  CJSRLandmark first;
  if (!m_search || m_search->GetAroundResultCount(0) < 1 || !m_search->GetAroundResult(first, 0, 0)) {
    f->releaseLandmark();
  } else {
    m_search->ShowResultsOnMap();
    f->setLandmark(first, true, false);
  }
  updateRouteButton();
}

void DirectionsController::OnContactSearchCompleted(const tq7Api::ILandmarkList* places) {
  forgetContacts();
  SearchResultsController::show(places, true);
}

void DirectionsController::didTapItem(int32 chapter, int32 item) {
  if (!m_directionsModel) return;
  if (m_directionsModel->isShortcutsMode())
    onShortcutTapped(chapter, item);
  else
    onResultTapped(item);
}

// The row number is used directly as the result's index, so it is checked against the search's
// present count and not against the rows on show.
void DirectionsController::onResultTapped(int32 item) {
  DirectionsWaypoint* f = focused();
  if (!f || !m_search || item < 0 || item >= m_search->GetAroundResultCount(0)) return;
  m_search->ShowResultsOnMap();
  CJSRLandmark result;
  if (!m_search->GetAroundResult(result, 0, item)) return;
  f->setLandmark(result, true, true);
  // The field is reported before focusNextEmptyField, which can move the focus and so change what
  // focusedNumber returns.
  tellFieldChanged(focusedNumber());
  focusNextEmptyField();
  updateRouteButton();
  updateListMode();
  // Focus and route state are both read after the updates above, so the route starts only if the
  // destination holds the focus once the next empty field has been looked for.
  if (m_destination->m_isFocused && isRouteEnabled()) startRoute();
}

void DirectionsController::onShortcutTapped(int32 chapter, int32 item) {
  DirectionsSearchModel* shortcuts = m_directionsModel ? m_directionsModel->getShortcutsModel() : nullptr;
  if (!shortcuts || chapter < 0 || chapter >= shortcuts->getChaptersCount() || item < 0 ||
      item >= shortcuts->getItemsCount(chapter))
    return;
  const int32 action = shortcuts->getActionId(chapter, item);
  // Ids 0 to 10 pass, 10 being the current location; a row with another id does nothing.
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
      // Without a stored car the tap has no effect; there is no search screen to fall back on as
      // for Home and Work.
      if (place) takeLocation(*place);
      return;
    case DirectionsSearchModel::kCurrentLocation:
      // One field at most may be the current location, so the focused field takes it and the other
      // loses the flag. If the focused field already has it, nothing changes. Both fields are
      // reported afterwards because both may have changed.
      if (m_start->m_isFocused && !m_start->m_isCurrentLocation) {
        m_destination->m_isCurrentLocation = false;
        m_start->becomeCurrentLocation();
      } else if (m_destination->m_isFocused && !m_destination->m_isCurrentLocation) {
        m_start->m_isCurrentLocation = false;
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
    case DirectionsSearchModel::kContacts:
      pickContact();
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
