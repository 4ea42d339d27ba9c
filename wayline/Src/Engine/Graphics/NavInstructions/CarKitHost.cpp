/*
 * Answers a car kit's questions about the running navigation and carries out its commands, by
 * passing both on to the controller and the parts it hands out. Those parts are fetched anew at
 * each call and may be null; a query then answers false. The two dialog callbacks are shared by
 * the whole process and have to be set through SetUiModels before AskSuspend or
 * ApplyTrafficToolbarChoice has an effect. The car's place is kept as entry 0 of its store, which
 * saving replaces and clearing removes.
 */
#include "Engine/Graphics/NavInstructions/CarKitHost.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/Navigation/NavigationInstruction.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/Timers.h"
#include "PositionApi.h"

namespace {
// Null until SetUiModels is called; both users test for that.
CControllerCarKitHost::YesNoQuestion s_question = nullptr;
CControllerCarKitHost::TrafficToolbarAnswer s_trafficAnswer = nullptr;
}  // namespace

// A later call replaces both callbacks for every host, and passing null turns the matching command
// into a no-op.
void CControllerCarKitHost::SetUiModels(YesNoQuestion question, TrafficToolbarAnswer trafficAnswer) {
  s_question = question;
  s_trafficAnswer = trafficAnswer;
}

bool CControllerCarKitHost::IsScreenOn() { return m_controller.IsMapScreenShown(); }

bool CControllerCarKitHost::IsInBackground() { return m_controller.IsInBackground(); }

bool CControllerCarKitHost::IsPopoverGridViewVisible() {
  // Tested first so that a mere query does not call GetInstance while there is no controller.
  if (!CTQ7CommonUiAugRealController::HasInstance()) return false;
  tq7Api::IScreen* screen = CTQ7CommonUiAugRealController::GetInstance()->GetScreen();
  return screen && screen->IsPopoverGridViewVisible();
}

bool CControllerCarKitHost::IsCarModeGuidance() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  return navigation && navigation->IsCarModeGuidance();
}

void CControllerCarKitHost::ClearCarModeGuidance() {
  if (tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation()) navigation->ClearCarModeGuidance();
}

bool CControllerCarKitHost::IsRouting() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  return navigation && navigation->IsRouting(false);
}

bool CControllerCarKitHost::IsSimulating() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  return navigation && navigation->IsSimulating(false);
}

bool CControllerCarKitHost::IsSimulationPaused() {
  CTQ7NavLayoutMgr* layout = m_controller.GetNavLayout();
  return layout && layout->IsSimulationPaused();
}

bool CControllerCarKitHost::IsNavigating() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  return navigation && navigation->IsNavigating(false);
}

bool CControllerCarKitHost::IsNavigatingInStatusLayout() {
  INavMapServices* services = m_controller.MapServices();
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  // Guidance alone is not enough: the main map must also be shown in the status layout style, so a
  // missing map service gives false.
  return IsNavigating() && main && m_controller.GetStyleKind(main) == kStatusLayout;
}

bool CControllerCarKitHost::IsGuidanceSuspended() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  return navigation && navigation->IsGuidanceSuspended();
}

bool CControllerCarKitHost::IsBetterRouteOnOverview() {
  CTQ7NavLayoutMgr* layout = m_controller.GetNavLayout();
  return layout && layout->IsBetterRouteOnOverview();
}

bool CControllerCarKitHost::IsTrafficItemReached() {
  IUILayoutRenderer* renderer = m_controller.GetLayoutRenderer();
  // The reached state counts only while an item is ahead, so the order of the two tests matters.
  return renderer && renderer->HasTrafficItemAhead() && renderer->IsTrafficItemReached();
}

bool CControllerCarKitHost::IsRouteOverviewShown() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  return navigation && navigation->IsRouteOverviewShown();
}

bool CControllerCarKitHost::IsStandingStill() {
  const tq7Api::INavigationInstruction* info = m_controller.GetNavigationInfo();
  // The comparison is exact: a speed of 0.1 already counts as moving. With no navigation info the
  // answer is false, so an unknown speed is not taken for a standstill.
  return info && info->GetPositionSpeed() == 0.0;
}

void CControllerCarKitHost::SetScreenState(bool on) {
  if (ITQ7CommonUiHost* host = m_controller.GetHostListener()) host->SetScreenState(on);
}

void CControllerCarKitHost::ExitApplication() {
  if (ITQ7CommonUiHost* host = m_controller.GetHostListener()) host->ExitApplication();
}

void CControllerCarKitHost::ReturnToGuidanceDisplay(bool navigating) {
  // The bars go (full screen where the settings allow it).
  CTQ7NavLayoutMgr* layout = m_controller.GetNavLayout();
  TQ7_ASSERT_TEXT(layout != nullptr, "navLayout");
  if (layout) layout->SetBarsShown(false);
  m_controller.HideBubble(false);
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "commonUiNavigation");
  // By now the bars and the bubble are hidden, even when there is no navigation to resume or
  // start.
  if (!navigation) return;
  if (navigating)
    navigation->ResumeGuidance();
  else
    navigation->StartNavigation();
}

void CControllerCarKitHost::ApplyTrafficToolbarChoice() {
  if (s_trafficAnswer) s_trafficAnswer();
}

void CControllerCarKitHost::RerouteRemaining() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "commonUiNavigation");
  if (navigation) navigation->RouteThroughRemainingWaypoints();
}

void CControllerCarKitHost::AskSuspend() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "commonUiNavigation");
  // Without a registered question nothing is asked and guidance goes on. SuspendGuidance is called
  // only from the callback handed to the question, not from here.
  if (!navigation || !s_question) return;
  // (The navigation control lives as long as the controller, longer than
  // any of its dialogs.)
  s_question(m_controller.GetUIString(kSuspendText), [navigation] { navigation->SuspendGuidance(); });
}

// Every check that can fail before the store is touched comes first: a valid fix, valid
// coordinates, a current map and a landmark found there. A false from one of these leaves the
// earlier car place as it was.
bool CControllerCarKitHost::SaveCarPlace() {
  // Where the vehicle stands: the position service's last known fix.
  CTQ7CommonUiPositionService* positions = m_controller.GetPositionService();
  const tq7Api::IPosition* position = positions ? positions->GetLastKnownPosition() : nullptr;
  if (!position || !position->IsValid()) return false;
  const tq7Api::ICoordinates& at = position->GetQualifiedCoordinates().GetCoordinates();
  if (!at.IsValid()) return false;
  // Its address: the first landmark the scene's map finds there.
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CMapService* map = scene ? scene->GetCurrentMapService() : nullptr;
  if (!map) return false;
  // The map fills in this pointer and the list is deleted below, so no return may be put between
  // the lookup and that delete.
  tq7Api::IList<tq7Api::ILandmark>* found = nullptr;
  map->GetLandmarksAt(found, tq7ApiImpl::TCoordinates(at.GetLatitude(), at.GetLongitude(), 0));
  // A null list and an empty one are treated alike, as nothing found.
  const tq7Api::ILandmark* first = found && found->GetCount() > 0 ? found->GetAt(0) : nullptr;
  CJSRLandmark place;
  if (first) {
    place.CopyFrom(*first);
    // (The landmark found stands on the street or, away from the streets,
    // at the country's place: the car is where the fix is.)
    place.SetPosition(at.GetLatitude(), at.GetLongitude());
    // CopyFrom also brought the landmark's own name; the car place's text takes over, while the
    // other copied details stay.
    place.SetName(tq7ApiImpl::TStringImpl(m_controller.GetUIString(kCarPlaceText).GetString()));
  }
  delete found;
  // The list is gone here, so first serves merely as a found flag and must not be dereferenced any
  // more.
  if (!first) return false;
  CTQ7CommonUiLandmarkStore& car = m_controller.GetCarStore();
  const int32 store = CNavInstructionsRenderer::kStoreCar;
  TStoredLandmark previous;
  // The old entry is read and given to DeleteCustomPlace while the store still holds it; after the
  // update its data would be the new place's.
  if (m_controller.GetPlaceCount(store) > 0 && m_controller.GetPlaceAt(store, 0, previous)) {
    m_controller.DeleteCustomPlace(&previous, true);
    // The one car place replaced where it stands.
    const tq7Api::ILandmark* stored = car.GetLandmarkAt(0);
    // Reusing the stored id makes this an update rather than an addition, so a store with one
    // place still has one afterwards. A result of 0 from the store means success.
    return stored && car.UpdateLandmark(place, stored->GetId()) == 0;
  }
  // Reached when the store is empty or its first entry could not be read.
  return car.AddLandmark(place, -1) == 0;
}

void CControllerCarKitHost::ClearCarPlace() {
  const int32 car = CNavInstructionsRenderer::kStoreCar;
  TStoredLandmark previous;
  // An empty store or an unreadable entry ends the call with nothing changed.
  if (m_controller.GetPlaceCount(car) < 1 || !m_controller.GetPlaceAt(car, 0, previous)) return;
  // This needs the entry's data, so it goes before the deletion by index.
  m_controller.DeleteCustomPlace(&previous, true);
  m_controller.DeletePlaceAt(car, 0);
}

bool CControllerCarKitHost::HasResumeQuestion() { return m_controller.HasResumeQuestion(); }

void CControllerCarKitHost::ShowResumeQuestion() { m_controller.ShowResumeQuestion(); }

namespace {
// (through the scene of the controller still running at the tick)
void LaunchGridMenu() {
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  if (INavInstructionsScene* scene = controller ? controller->GetScene() : nullptr)
    scene->LaunchScreen(CControllerCarKitHost::kGridMenuScreen, -1, -1);
}
}  // namespace

void CControllerCarKitHost::OpenGridMenu() {
  // Back to the map first; the grid opens over it on the next tick.
  if (mvc::GenericViewFactory* views = mvc::GetViewFactory()) views->popToMap();
  // The callback is a free function that holds no pointer to this host, so the host may be gone by
  // the tick. It is scheduled even when there is no view factory to return to the map.
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&LaunchGridMenu));
}
