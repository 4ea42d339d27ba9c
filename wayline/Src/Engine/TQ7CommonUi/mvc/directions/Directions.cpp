/*
 * Runs the one directions screen, where a start and a destination are typed, chosen or set to the
 * current location and then turned into a route. Field events from the view change a waypoint,
 * then refresh the route button, the list and the search. startRoute() turns the two waypoints
 * into a list for the navigation control and starts routing once the list is accepted. g_open
 * holds the single screen from open() until it is forgotten, and map, position and text services
 * come through Services(), which may be null. Two static helpers start routes without the screen.
 */
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"

#include <cmath>
#include <cstdio>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"

namespace mvc {
namespace {

DirectionsServices* g_set = nullptr;
DirectionsController* g_open = nullptr;

// The set services, else the details' (those over the running screen
// controller unless set).
DirectionsServices* Services() {
  // The cast gives null when the details' services do not offer the directions interface too, so
  // callers test the result before use.
  return g_set ? g_set : dynamic_cast<DirectionsServices*>(LocationDetailsController::getServices());
}

// The limits themselves are valid, and a NaN fails every comparison and so is refused.
bool ValidCoordinates(double lat, double lon) { return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180; }

bool SamePosition(const tq7Api::ILandmark& a, const tq7Api::ILandmark& b) {
  const tq7Api::ICoordinates& x = a.GetQualifiedCoordinates().GetCoordinates();
  const tq7Api::ICoordinates& y = b.GetQualifiedCoordinates().GetCoordinates();
  // A place without valid coordinates equals nothing, not even another such place. For valid ones
  // the tolerance is 0.000001 degree on each axis, about 0.11 m of latitude.
  if (!ValidCoordinates(x.GetLatitude(), x.GetLongitude()) || !ValidCoordinates(y.GetLatitude(), y.GetLongitude()))
    return false;
  return std::fabs(x.GetLatitude() - y.GetLatitude()) <= 1e-6 && std::fabs(x.GetLongitude() - y.GetLongitude()) <= 1e-6;
}

std::u16string UiString(int32 id) { return Services() ? Services()->GetUiString(id) : std::u16string(); }

}  // namespace

// ---- fields ----

void DirectionsWaypoint::setText(const tq7Api::IString& t, bool dropLandmark) {
  m_text.Assign(t);
  m_isCurrentLocation = false;
  if (dropLandmark) releaseLandmark();
}

void DirectionsWaypoint::setLandmark(const tq7Api::ILandmark& place, bool results, bool rewriteText) {
  // The waypoint owns one landmark and overwrites it on later calls; since the place is copied,
  // the caller's object may go afterwards.
  if (!m_landmark) m_landmark = new CJSRLandmark();
  m_landmark->CopyFrom(place);
  m_fromResults = results;
  m_isCurrentLocation = false;
  if (!rewriteText) return;
  // Without the utility the text ends up empty, yet the field still counts as filled because it
  // has a landmark.
  tq7ApiImpl::TStringImpl t;
  if (tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance()) util->FormatLandmarkTitle(t, place, 0, 0);
  m_text.Assign(t);
}

void DirectionsWaypoint::becomeCurrentLocation() {
  // The field's own text is blank in this state; the mark alone keeps isEmpty() false, so
  // focusNextEmptyField() does not send the user here.
  m_text.Assign(tq7ApiImpl::TStringImpl());
  releaseLandmark();
  m_isCurrentLocation = true;
  m_fromResults = false;
}

void DirectionsWaypoint::releaseLandmark() {
  delete m_landmark;
  m_landmark = nullptr;
}

bool DirectionsWaypoint::isEmpty() const { return IsEmptyText(m_text) && !m_isCurrentLocation && !m_landmark; }

// ---- the one screen ----

void DirectionsController::setServices(DirectionsServices* services) { g_set = services; }
DirectionsServices* DirectionsController::getServices() { return Services(); }
bool DirectionsController::isOpen() { return g_open != nullptr; }
DirectionsController* DirectionsController::instance() { return g_open; }
void DirectionsController::forgetInstance() {
  // Only the registered screen clears the pointer, so a screen whose opening failed or which was
  // replaced cannot unregister another.
  if (g_open == this) g_open = nullptr;
}

DirectionsController::DirectionsController(tq7Api::ITQ7CommonUiNavigation* navigation)
    : m_navigation(navigation), m_start(new DirectionsWaypoint()), m_destination(new DirectionsWaypoint()) {}

DirectionsController* DirectionsController::open(const tq7Api::ILandmark* place,
                                                 tq7Api::ITQ7CommonUiNavigation* navigation) {
  // While a screen is open it is returned as it stands, and the new place and navigation are
  // ignored.
  if (g_open) return g_open;
  DirectionsController* c = new DirectionsController(navigation);
  // Registered before initialize(), so that code running inside it can already find the screen
  // through instance(). A failure takes the registration back before the screen is destroyed.
  g_open = c;
  if (!c->initialize(place)) {
    TQ7_LOG(TQ7_LOG_ERROR, "DirectionsController::open - the screen could not be made");
    g_open = nullptr;
    c->destroyNow();
    return nullptr;
  }
  return c;
}

void DirectionsController::close() {
  // The local pointer stays usable even if g_open is cleared while the screen is closing.
  DirectionsController* c = g_open;
  if (!c) return;
  c->closeView(true);
  c->destroyNow();
}

void DirectionsController::closeView(bool animated) {
  // Busy state, timer and search are ended before the base class closes the view, so that none of
  // them reports to a screen on its way out.
  setBusy(false);
  m_timer.Stop();
  m_timerAction = kTimerNothing;
  detachSearch();
  GenericControllerImpl::closeView(animated);
}

void DirectionsController::notifyCloseView() {
  GenericControllerImpl::notifyCloseView();
  m_directionsModel = nullptr;
  m_restartPending = false;
  detachSearch();
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  // A landmark choice still pending for this screen is withdrawn; one that belongs to another
  // screen is left alone.
  if (r && r->GetPendingLandmarkChoice() == kScreenId) r->SetPendingLandmarkChoice(-1);
}

bool DirectionsController::getViewExtraFlag() {
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  return !(r && r->GetPendingLandmarkChoice() == kScreenId);
}

void DirectionsController::createView() {
  // A factory that is not a ScreenViewFactory leaves both view pointers null. Otherwise both name
  // the same view: m_view for the base class, m_directionsView for the calls special to this
  // screen.
  auto* factory = dynamic_cast<ScreenViewFactory*>(GetViewFactory());
  DirectionsView* view = factory ? factory->createDirectionsView(&m_side) : nullptr;
  m_directionsView = view;
  m_view = view;
  if (!view) return;
  view->setDirectionsDelegate(&m_side);
}

tq7Api::IString* DirectionsController::getTitle() {
  // m_text is a buffer shared with the hint, the current-location text and the answer for an
  // unknown field, so the caller has to use or copy the result before asking for the next one.
  m_text.Assign(tq7ApiImpl::TStringImpl(UiString(kTitleText)));
  return &m_text;
}

int32 DirectionsController::setLocation(const tq7Api::ILandmark* place) {
  if (!g_open || !place) return 0;
  g_open->takeLocation(*place);
  // 1 says that an open screen received the place, not that it was used: without a focused field
  // takeLocation() drops it.
  return 1;
}

void DirectionsController::takeLocation(const tq7Api::ILandmark& place) {
  DirectionsWaypoint* f = focused();
  if (!f) return;
  f->setLandmark(place, false, true);
  updateRouteButton();
  // Filling the destination while the start is usable starts the route at once. Filling the start
  // last does not; then the user still presses the button.
  if (m_destination->m_isFocused && isRouteEnabled()) {
    startRoute();
    return;
  }
  if (GenericViewFactory* factory = GetViewFactory())
    if (m_directionsView) factory->popToView(m_directionsView);
  // The focused number is read before focusNextEmptyField(), as that call can move the focus to
  // the other field.
  tellFieldChanged(focusedNumber());
  focusNextEmptyField();
  updateRouteButton();
  updateListMode();
}

bool DirectionsController::setSingleDestination(tq7Api::ITQ7CommonUiNavigation& navigation,
                                                const tq7Api::ILandmark& place, bool car, bool via) {
  // This case adds the place to a trip that already has waypoints and leaves the travel mode as it
  // is, so car is not looked at.
  if (via) {
    auto* control = dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(&navigation);
    if (!control || control->GetWaypointCount() == 0) return false;
    return control->GetWaypointsManager().InsertWaypoint(place, -1);
  }
  // A list with the destination alone stands for a trip from the current position; a chosen start
  // makes a list of two.
  tq7ApiImpl::CLandmarkListImpl list;
  tq7Api::ILandmark* l = list.AddNew();
  if (!l) return false;
  l->CopyFrom(place);
  return navigation.SetRouteWaypoints(&list, car) == 1;
}

bool DirectionsController::routeBetween(const tq7Api::ILandmark* start, const tq7Api::ILandmark* destination,
                                        bool walking, tq7Api::ITQ7CommonUiNavigation* navigation) {
  if (!destination || !navigation) return false;
  // A chosen start is kept: the trip runs from it. Only a missing start, or
  // one at the current fix, means the current position.
  double lat = 0, lon = 0;
  bool fromHere = !start;
  // When no position is available a given start is kept as the start. With a fix at latitude 48.0,
  // a start at 48.0000004 on the same longitude counts as here, while one at 48.00001 differs by
  // more than 0.000001 and goes into the list of two.
  if (start && Services() && Services()->GetCurrentPosition(lat, lon)) {
    const tq7Api::ICoordinates& c = start->GetQualifiedCoordinates().GetCoordinates();
    fromHere = std::fabs(c.GetLatitude() - lat) <= 1e-6 && std::fabs(c.GetLongitude() - lon) <= 1e-6;
  }
  if (fromHere) {
    if (!setSingleDestination(*navigation, *destination, !walking, false)) return false;
  } else {
    tq7ApiImpl::CLandmarkListImpl trip;
    for (const tq7Api::ILandmark* p : {start, destination})
      if (tq7Api::ILandmark* l = trip.AddNew()) l->CopyFrom(*p);
    if (navigation->SetRouteWaypoints(&trip, !walking) != 1) return false;
  }
  navigation->StartRouting(false, true);
  return true;
}

// ---- fields and focus ----

const tq7Api::ILandmark* DirectionsController::getPlace(int32 f) const {
  if (f != kStartField && f != kDestinationField) return nullptr;
  return field(f).m_landmark;
}
bool DirectionsController::isCurrentLocation(int32 f) const {
  return (f == kStartField || f == kDestinationField) && field(f).m_isCurrentLocation;
}

void DirectionsController::setCurrentLocation(int32 f) {
  if (f != kStartField && f != kDestinationField) return;
  // At most one field may stand for the current location. If the start had the mark and the
  // destination takes it, the start is left blank and the route cannot be enabled until it is
  // filled again.
  field(f == kStartField ? kDestinationField : kStartField).m_isCurrentLocation = false;
  field(f).becomeCurrentLocation();
  updateRouteButton();
}

DirectionsWaypoint* DirectionsController::focused() {
  if (m_start->m_isFocused) return m_start;
  if (m_destination->m_isFocused) return m_destination;
  return nullptr;
}

int32 DirectionsController::focusedNumber() const {
  return m_start->m_isFocused ? kStartField : m_destination->m_isFocused ? kDestinationField : kNoField;
}

int32 DirectionsController::getFocusedField() { return focusedNumber(); }

int32 DirectionsController::getFieldForCurrentLocation() {
  return m_start->m_isCurrentLocation ? kStartField
         : m_destination->m_isCurrentLocation ? kDestinationField
                                              : kNoField;
}

tq7Api::IString* DirectionsController::getFieldText(int32 f) {
  if (f != kStartField && f != kDestinationField) {
    m_text.Assign(tq7ApiImpl::TStringImpl());
    return &m_text;
  }
  return &field(f).m_text;
}

tq7Api::IString* DirectionsController::getFieldHint(int32 f) {
  m_text.Assign(tq7ApiImpl::TStringImpl(f == kStartField        ? UiString(kStartHint)
                                        : f == kDestinationField ? UiString(kDestinationHint)
                                                                 : std::u16string()));
  return &m_text;
}

tq7Api::IString* DirectionsController::getCurrentLocationText() {
  m_text.Assign(tq7ApiImpl::TStringImpl(UiString(kCurrentLocationText)));
  return &m_text;
}

uint32* DirectionsController::getSwitchFieldsButtonIcon(int32 width, int32 height) {
  return GetIconPixels(22120, width, height);
}

uint32* DirectionsController::getSwitchButtonIconForState(bool state, int32 width, int32 height) {
  return GetIconPixels(state ? 22116 : 22115, width, height);
}

void DirectionsController::tellFieldChanged(int32 f) {
  if (m_directionsView && f != kNoField) m_directionsView->didChangeFieldValue(f);
}

void DirectionsController::focusNextEmptyField() {
  if (!m_directionsView) return;
  // The focus moves only from a focused field to an empty other one; when both are filled it
  // stays.
  if (m_start->m_isFocused && m_destination->isEmpty())
    m_directionsView->requestFocus(kDestinationField);
  else if (m_destination->m_isFocused && m_start->isEmpty())
    m_directionsView->requestFocus(kStartField);
}

void DirectionsController::onFocusField(int32 f) {
  if (m_busyIndicator) m_busyIndicator->restartDelay();
  // A repeated report for the focused field ends here and does not restart the search. A number
  // that is neither field clears both marks below.
  if ((f == kStartField || f == kDestinationField) && field(f).m_isFocused) return;
  m_start->m_isFocused = f == kStartField;
  m_destination->m_isFocused = f == kDestinationField;
  updateListMode();
  runSearch();
}

void DirectionsController::onChangeFieldValue(int32 f, const tq7Api::IString& text) {
  if (m_busyIndicator) m_busyIndicator->restartDelay();
  // Only emptied text gives up the field's landmark; other typing keeps it but removes the
  // current-location mark.
  if (f == kStartField || f == kDestinationField) field(f).setText(text, text.GetLength() == 0);
  updateRouteButton();
  updateListMode();
  runSearch();
}

void DirectionsController::onPushSwitchFieldsButton() {
  // The focus marks travel with the swapped waypoints, so they are flipped back. With the start
  // focused, the swap leaves the mark on the destination, and the two flips return it to the
  // start. The route button needs no update, because computeRouteEnabled() gives the same result
  // either way round.
  std::swap(m_start, m_destination);
  m_start->m_isFocused = !m_start->m_isFocused;
  m_destination->m_isFocused = !m_destination->m_isFocused;
  tellFieldChanged(kStartField);
  tellFieldChanged(kDestinationField);
  updateListMode();
  runSearch();
}

void DirectionsController::onPushSwitchButton() {
  if (!hasSwitchButton()) return;
  m_switchState = !m_switchState;
  if (m_directionsView) m_directionsView->didUpdateSwitchButton();
}

// ---- route button and request ----

bool DirectionsController::usable(const DirectionsWaypoint& w) const {
  // A landmark is enough by itself, while the current location counts only as long as a position
  // can be had, so the result can change without any input.
  if (w.m_landmark) return true;
  double lat = 0, lon = 0;
  return w.m_isCurrentLocation && Services() && Services()->GetCurrentPosition(lat, lon);
}

bool DirectionsController::computeRouteEnabled() const {
  if (!usable(*m_start) || !usable(*m_destination)) return false;
  // The two places are compared only when both have landmarks; a field standing for the current
  // location is not checked against the other.
  if (m_start->m_landmark && m_destination->m_landmark)
    return m_start->m_landmark != m_destination->m_landmark &&
           !SamePosition(*m_start->m_landmark, *m_destination->m_landmark);
  return true;
}

// On false the landmark passed in has not been changed, as the position is checked before anything
// is written.
bool DirectionsController::makeCurrentPositionLandmark(CJSRLandmark& out) const {
  double lat = 0, lon = 0;
  if (!Services() || !Services()->GetCurrentPosition(lat, lon) || !ValidCoordinates(lat, lon)) return false;
  out.GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  out.SetName(tq7ApiImpl::TStringImpl());
  // The address the map has at the position; a place the map knows no
  // street, settlement, city or county of is named by its coordinates.
  Services()->GetAddressAt(lat, lon, out.GetAddressInfo());
  const tq7Api::IAddressInfo& address = out.GetAddressInfo();
  bool named = false;
  for (uint32 f : {5u, 8u, 9u, 10u}) named = named || address.GetField(f).GetLength() > 0;
  if (!named) {
    // The converted text is copied into a std::string because the temporary tq7PAString is gone at
    // the end of the statement.
    const std::string ns = tq7PAString(UiString(lat >= 0 ? 280 : 282).c_str()).GetString();
    const std::string ew = tq7PAString(UiString(lon >= 0 ? 281 : 283).c_str()).GetString();
    char name[160];
    // The sign is expressed by the word after each number: latitude -33.5 and longitude 151.25
    // give 33.500000 with string 282, then 151.250000 with string 281. A longer name is cut to the
    // buffer.
    std::snprintf(name, sizeof name, "%.6f %s, %.6f %s", std::fabs(lat), ns.c_str(), std::fabs(lon), ew.c_str());
    out.SetName(tq7ApiImpl::TStringImpl(name));
  }
  out.SetIconId(address.GetField(5).GetLength() == 0 ? 22064 : 6008);
  return true;
}

bool DirectionsController::startRoute() {
  // Shows the failure message and yields false in one step. A list that the navigation control
  // turns down returns false further below without this message.
  auto refuse = [] {
    if (Services()) Services()->ShowMessage(UiString(kRouteFailedText));
    return false;
  };
  if (!isRouteEnabled() || !m_navigation) return refuse();
  const bool car = !isWalking();
  CJSRLandmark here, start;
  if (!m_destination->m_landmark) {
    // The current position as the destination: a place of its own.
    if (!makeCurrentPositionLandmark(here)) return refuse();
    // This turns the destination into a fixed place: the current-location mark goes, and the
    // field's text is rewritten from the new landmark.
    m_destination->setLandmark(here, false, true);
  }
  // Read only now, because the step above may just have created the destination's landmark.
  const tq7Api::ILandmark* to = m_destination->m_landmark;
  const tq7Api::ILandmark* from = m_start->m_landmark;
  if (!from) {
    // The position is asked for again here, since it may have been lost after the button was
    // enabled.
    double lat = 0, lon = 0;
    if (!Services() || !Services()->GetCurrentPosition(lat, lon)) return refuse();
    start.SetPosition(lat, lon);
    from = &start;
  }
  // A start at the current location is not sent as a waypoint; the destination goes alone, as in
  // routeBetween().
  if (m_start->m_isCurrentLocation) {
    if (!setSingleDestination(*m_navigation, *to, car, false)) return false;
  } else {
    tq7ApiImpl::CLandmarkListImpl trip;
    for (const tq7Api::ILandmark* p : {from, to})
      if (tq7Api::ILandmark* l = trip.AddNew()) l->CopyFrom(*p);
    if (m_navigation->SetRouteWaypoints(&trip, car) != 1) return false;
  }
  m_navigation->StartRouting(false, true);
  return true;
}

// ---- buttons ----

void DirectionsController::onPushButton(int32 row, int32 index) {
  // The press is checked against the model as it is now, so a row without buttons or an index
  // beyond their count is ignored.
  IGenericButtonsArray* buttons = m_model && m_model->hasButtons(row) ? m_model->getButtons(row) : nullptr;
  if (!buttons || index < 0 || index >= buttons->getCount()) return;
  // Row 0 holds the travel modes, button 0 for driving and button 1 for walking; button 0 of row 1
  // starts the route.
  if (row == 0 && index == 0) selectMode(false);
  if (row == 0 && index == 1) selectMode(true);
  if (row == 1 && index == 0) startRoute();
}

void DirectionsController::selectWalkMode() { selectMode(true); }
void DirectionsController::selectDriveMode() { selectMode(false); }

}  // namespace mvc

namespace mvc {
const tq7Api::ILandmark* FirstStoredLandmark(tq7Api::ITQ7CommonUiLandmarkStore* store) {
  // A missing store and an empty one both give null, so index 0 is read only when an entry exists.
  return store && store->GetLandmarkCount() > 0 ? store->GetLandmarkAt(0) : nullptr;
}
}  // namespace mvc
