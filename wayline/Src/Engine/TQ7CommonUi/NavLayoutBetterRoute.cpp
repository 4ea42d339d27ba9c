// The navigation layout's better-route choice over the running product: the
// navigation control's offer, routes and requests, the screen controller's
// settings, bubble and map services, the tool bars' refresh and the view
// lock of the map-services controller.
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/ToolbarsController.h"

namespace tq7CommonUi {

// The control is fetched through the controller on each call and not stored here. The assertion
// reports a missing one, but null can still be returned, so each caller below tests the pointer
// and then does nothing or answers false.
tq7Api::ITQ7CommonUiNavigation* CTQ7NavLayoutMgr::Navigation() const {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  return navigation;
}

bool CTQ7NavLayoutMgr::HasMapService() { return MainService() != nullptr; }

bool CTQ7NavLayoutMgr::IsRouteOverviewShown() {
  tq7Api::ITQ7CommonUiNavigation* navigation = Navigation();
  return navigation && navigation->IsRouteOverviewShown();
}

// The plain flags are asked first: HasBetterRoute has a whole route object filled, and the short
// circuit spares that while the overview is hidden or the question is suppressed.
bool CTQ7NavLayoutMgr::IsBetterRouteOnOverview() {
  tq7Api::ITQ7CommonUiNavigation* navigation = Navigation();
  return navigation && navigation->IsRouteOverviewShown() && !navigation->IsBetterRouteQuestionSuppressed() &&
         HasBetterRoute();
}

bool CTQ7NavLayoutMgr::HasBetterRoute() {
  tq7Api::ITQ7CommonUiNavigation* navigation = Navigation();
  // Only a target for GetBetterRoute to write to; the result counts, and the route is dropped on
  // return.
  tq7ApiImpl::CRouteImpl offer;
  return navigation && navigation->GetBetterRoute(&offer, nullptr);
}

// The tool bars' controller refreshes its top bar: 1, or 0 while there is
// no tool bars' controller.
int32 CTQ7NavLayoutMgr::RefreshTopToolbar() {
  mvc::ToolbarsController* toolbars = mvc::ToolbarsController::Live();
  if (!toolbars) return 0;
  toolbars->refresh();
  return 1;
}

bool CTQ7NavLayoutMgr::GetCurrentRouteType(int32& type) {
  tq7Api::ITQ7CommonUiNavigation* navigation = Navigation();
  tq7ApiImpl::CRouteImpl current;
  // Success is exactly 1 here, so another nonzero result also counts as no route. On false, type
  // keeps whatever the caller had put in it.
  if (!navigation || navigation->GetCurrentRoute(&current) != 1) return false;
  type = current.GetCarType();
  return true;
}

// The result is that of GetBool and is separate from the setting, which arrives in value. Without
// a controller or a settings store the answer is false and value stays untouched; ReadInt works
// alike.
bool CTQ7NavLayoutMgr::ReadBool(int32 id, bool& value) {
  CTQ7CommonUiSettings* settings = m_controller ? m_controller->GetSettings() : nullptr;
  return settings && settings->GetBool(id, value);
}

bool CTQ7NavLayoutMgr::ReadInt(int32 id, int32& value) {
  CTQ7CommonUiSettings* settings = m_controller ? m_controller->GetSettings() : nullptr;
  return settings && settings->GetInt(id, value);
}

namespace {

// A pointer to a member function lets ApplyToRoute serve both removing and drawing. An operation
// fits only if it takes the route by const reference and returns nothing.
typedef void (tq7Api::ITQ7CommonUiNavigation::*RouteOperation)(const tq7Api::IRoute&);

// The navigation control's offer or current route, read into a route
// object of the call, handed to one of its route operations; false without
// such a route.
bool ApplyToRoute(tq7Api::ITQ7CommonUiNavigation* navigation, bool offer, RouteOperation operation) {
  tq7ApiImpl::CRouteImpl route;
  // The offer's result is taken as a truth value, while the current route must answer 1. The
  // navigation test comes first, so that neither getter is called on null.
  const bool read =
      navigation && (offer ? navigation->GetBetterRoute(&route, nullptr) : navigation->GetCurrentRoute(&route) == 1);
  // True tells that the operation was called, not what it achieved, since the operations return
  // nothing.
  if (read) (navigation->*operation)(route);
  return read;
}

}  // namespace

// The offer is read again through GetBetterRoute, so it must still be held at this point; without
// one nothing is removed and the result is false.
bool CTQ7NavLayoutMgr::RemoveBetterRouteDrawings() {
  return ApplyToRoute(Navigation(), true, &tq7Api::ITQ7CommonUiNavigation::RemoveRouteFromMaps);
}

bool CTQ7NavLayoutMgr::RemoveCurrentRouteDrawings() {
  return ApplyToRoute(Navigation(), false, &tq7Api::ITQ7CommonUiNavigation::RemoveRouteFromMaps);
}

bool CTQ7NavLayoutMgr::DrawCurrentRouteForGuidance() {
  return ApplyToRoute(Navigation(), false, &tq7Api::ITQ7CommonUiNavigation::DrawRouteForGuidance);
}

void CTQ7NavLayoutMgr::ReleaseBetterRoute() {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation()) navigation->ReleaseBetterRoute();
}

void CTQ7NavLayoutMgr::ReturnToCurrentRoute() {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation()) navigation->ReturnToCurrentRoute();
}

void CTQ7NavLayoutMgr::HideRouteOverview() {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation()) navigation->HideRouteOverview();
}

// Hands over a choice only, where ReturnToCurrentRoute asks for the return itself.
// DeferBetterRoute uses the same setter with the other value.
void CTQ7NavLayoutMgr::DeferReturnToCurrentRoute() {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation())
    navigation->SetDeferredRouteChoice(tq7Api::ITQ7CommonUiNavigation::kDeferReturn);
}

void CTQ7NavLayoutMgr::DeferBetterRoute() {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation())
    navigation->SetDeferredRouteChoice(tq7Api::ITQ7CommonUiNavigation::kDeferBetterRoute);
}

void CTQ7NavLayoutMgr::CloseBubble() {
  TQ7_ASSERT_TEXT(MainService() != nullptr, "mapService");
  if (m_controller) m_controller->HideBubble(false);
}

bool CTQ7NavLayoutMgr::IsSimulating() {
  tq7Api::ITQ7CommonUiNavigation* navigation = Navigation();
  return navigation && navigation->IsSimulating(false);
}

bool CTQ7NavLayoutMgr::IsNavigating() {
  tq7Api::ITQ7CommonUiNavigation* navigation = Navigation();
  return navigation && navigation->IsNavigating(false);
}

// The map-services controller keeps its views while guidance stops for
// the restart: its follow-state updates wait.
void CTQ7NavLayoutMgr::SetViewModeLock(bool on) {
  // Without an instance the request is dropped, not kept for a controller created later. A call
  // with true needs a later one with false, which lifts the suspension.
  if (CTQ7CommonUiAugRealController::HasInstance())
    CTQ7CommonUiAugRealController::GetInstance()->SetStatusUpdatesSuspended(on);
}

void CTQ7NavLayoutMgr::StopNavigation(bool ask) {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation()) navigation->StopNavigation(ask);
}

void CTQ7NavLayoutMgr::RequestNavigation(bool ask) {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation()) navigation->RequestNavigation(ask);
}

void CTQ7NavLayoutMgr::RequestSimulation(bool ask) {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation()) navigation->RequestSimulation(ask);
}

void CTQ7NavLayoutMgr::RequestRouting() {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = Navigation()) navigation->RequestRouting();
}

}  // namespace tq7CommonUi
