#include "Engine/Graphics/NavInstructions/CarKitHost.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Navigation/NavigationInstruction.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "PositionApi.h"

namespace {
CControllerCarKitHost::YesNoQuestion s_question = nullptr;
CControllerCarKitHost::TrafficToolbarAnswer s_trafficAnswer = nullptr;
}  // namespace

void CControllerCarKitHost::SetUiModels(YesNoQuestion question, TrafficToolbarAnswer trafficAnswer) {
  s_question = question;
  s_trafficAnswer = trafficAnswer;
}

bool CControllerCarKitHost::IsScreenOn() { return m_controller.IsMapScreenShown(); }

bool CControllerCarKitHost::IsInBackground() { return m_controller.IsInBackground(); }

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
  return renderer && renderer->HasTrafficItemAhead() && renderer->IsTrafficItemReached();
}

bool CControllerCarKitHost::IsRouteOverviewShown() {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller.GetNavigation();
  return navigation && navigation->IsRouteOverviewShown();
}

bool CControllerCarKitHost::IsStandingStill() {
  const tq7Api::INavigationInstruction* info = m_controller.GetNavigationInfo();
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
  if (!navigation || !s_question) return;
  // (The navigation control lives as long as the controller, longer than
  // any of its dialogs.)
  s_question(m_controller.GetUIString(kSuspendText), [navigation] { navigation->SuspendGuidance(); });
}

bool CControllerCarKitHost::SaveCarPlace() {
  // The place of the standing vehicle: the live guidance instruction's
  // position when it is a fix.
  const tq7Api::INavigationInstruction* info = m_controller.GetNavigationInfo();
  const tq7Api::IPosition* position = info ? info->GetInstructionPosition() : nullptr;
  if (!position || !position->IsValid()) return false;
  const tq7Api::ICoordinates& at = position->GetQualifiedCoordinates().GetCoordinates();
  if (!at.IsValid()) return false;
  TStoredLandmark place;
  place.latitude = at.GetLatitude();
  place.longitude = at.GetLongitude();
  place.name = m_controller.GetUIString(kCarPlaceText);
  const int32 car = CNavInstructionsRenderer::kStoreCar;
  TStoredLandmark previous;
  if (m_controller.GetPlaceCount(car) > 0 && m_controller.GetPlaceAt(car, 0, previous)) {
    m_controller.DeleteCustomPlace(&previous, true);
    return m_controller.StorePlace(car, 0, place);
  }
  return m_controller.AddPlace(car, place);
}

void CControllerCarKitHost::ClearCarPlace() {
  const int32 car = CNavInstructionsRenderer::kStoreCar;
  TStoredLandmark previous;
  if (m_controller.GetPlaceCount(car) < 1 || !m_controller.GetPlaceAt(car, 0, previous)) return;
  m_controller.DeleteCustomPlace(&previous, true);
  m_controller.DeletePlaceAt(car, 0);
}

bool CControllerCarKitHost::HasResumeQuestion() { return m_controller.HasResumeQuestion(); }

void CControllerCarKitHost::ShowResumeQuestion() { m_controller.ShowResumeQuestion(); }

void CControllerCarKitHost::OpenGridMenu() {
  if (INavInstructionsScene* scene = m_controller.GetScene()) scene->LaunchScreen(kGridMenuScreen, -1, -1);
}
