/*
 * Carries out the touch handlers' requests by passing them to the screen controller, its
 * navigation layout and control, its settings, or the map service of the touched view. Targets are
 * looked up during the call rather than kept, and an absent one gives a neutral answer or no
 * action. Operations found only on the engine's own map service go through Engine(), so other
 * services skip them. ResetMapInteraction() works the other way round: there the controller clears
 * the state of its main view's handler.
 */
#include "Engine/Graphics/NavInstructions/TouchHost.h"

#include <MapCustomizationApi.h>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"

namespace {
// The controls whose press the controller's element actions carry out.
bool HasElementAction(int32 control) {
  switch (control) {
    case cui::EMICompass: case cui::EMIRouteInstructionBgr: case cui::EMINextStreetName:
    case cui::EMINextStreetNameWhenTraffic: case cui::EMIRouteInstructions: case cui::EMINextTurnMute:
    case cui::EMIArrivalTimeBgr: case cui::EMIDistanceBgrMax: case cui::EMITrafficIncident:
    case cui::EMITrafficDelay: case cui::EMIMenu: case cui::EMIReserved43: case cui::EMILeftArrow:
    case cui::EMIRightArrow:
      return true;
    default:
      return false;
  }
}
}  // namespace

// The cast gives null both for a null service and for one that is not a CMapService, so callers
// test the result before using it.
CMapService* CControllerTouchHost::Engine(tq7Api::IMapService* ms) { return dynamic_cast<CMapService*>(ms); }

int64 CControllerTouchHost::NowMs() { return m_c.NowMs(); }

bool CControllerTouchHost::HasScene() { return m_c.m_services.scene != nullptr; }

// Without a scene the answer is 0, so a caller that divides by it has to check first.
double CControllerTouchHost::GetDpi() { return m_c.m_services.scene ? m_c.m_services.scene->GetDpi() : 0; }

// Both outputs are written in every case, as 0 when the controller has no map services, so callers
// need not preset them.
void CControllerTouchHost::GetViewSize(tq7Api::IMapService* ms, int32& width, int32& height) {
  width = m_c.m_mapServices ? m_c.m_mapServices->GetViewportWidth(ms) : 0;
  height = m_c.m_mapServices ? m_c.m_mapServices->GetViewportHeight(ms) : 0;
}

int32 CControllerTouchHost::GetOrientation(tq7Api::IMapService* ms) {
  CMapService* map = Engine(ms);
  return map ? map->GetScreenRotation() : 0;
}

void CControllerTouchHost::SetLastTouched(tq7Api::IMapService* ms) { (void)ms; }

bool CControllerTouchHost::IsARView(tq7Api::IMapService* ms) { return ms && ms->IsAugmentedRealityMode(); }

// True when the view has a map actions object and actions are not disabled as a whole.
// ClaimsView() asks the narrower question of whether those actions are showing.
bool CControllerTouchHost::HandlesView(tq7Api::IMapService* ms) {
  return !m_c.m_mapActionsDisabled && m_c.GetMapActions(ms) != nullptr;
}

void CControllerTouchHost::ForwardTouch(tq7Api::IMapService* ms, int32 kind, int32 x, int32 y) {
  CMapActions* actions = m_c.GetMapActions(ms);
  if (!actions) return;
  // The point has to be set first, because OnTouch() is given only the kind of touch and no
  // coordinates.
  actions->SetTouchPoint(x, y);
  actions->OnTouch(kind);
}

bool CControllerTouchHost::ClaimsView(tq7Api::IMapService* ms) { return m_c.AreMapActionsShown(ms); }

// Only a timer running for purpose 1 is stopped; one running for another purpose goes on.
void CControllerTouchHost::EndPendingState() {
  // A long press waiting on the controller timer.
  if (m_c.m_timerRunning && m_c.m_timerPurpose == 1) m_c.StopControllerTimer();
}

// The result is -1 when there is no navigation or no layout, and GetTappedElement() is then not
// called.
int32 CControllerTouchHost::HitTest(tq7Api::IMapService* ms, int32 x, int32 y) {
  if (!m_c.GetNavigation() || !m_c.GetNavLayout()) return -1;
  return m_c.GetTappedElement(x, y, ms);
}

void CControllerTouchHost::PressControl(tq7Api::IMapService* ms, int32 control, int32 x, int32 y) {
  // A control outside the list in HasElementAction() is dropped here without a tap being reported.
  if (HasElementAction(control)) m_c.OnLayoutElementTap(control, x, y, false, ms);
}

void CControllerTouchHost::Swipe(tq7Api::IMapService* ms, int32 direction) {
  // The current street's box has no pages to swipe through.
  (void)ms, (void)direction;
}

void CControllerTouchHost::UpdateLayout(tq7Api::IMapService* ms) { m_c.UpdateLayout(ms, true); }

void CControllerTouchHost::Refresh(tq7Api::IMapService* ms) { m_c.RequestRender(ms, 2); }

// The inset comes from the scene, so the answer is the same for whichever view is asked about.
int32 CControllerTouchHost::GetMapTop(tq7Api::IMapService* ms) {
  (void)ms;
  return m_c.m_services.scene ? m_c.m_services.scene->GetTopInset() : 0;
}

void CControllerTouchHost::CloseBubble() { m_c.HideBubble(false); }

void CControllerTouchHost::SetBubbleTouch(int32 x, int32 y, bool pressed) {
  if (!m_c.m_bubble) return;
  m_c.m_bubble->SetPressedPoint(x, y);
  m_c.m_bubble->SetPressed(pressed);
}

// The bubble is tied to the main view, so a tap from another view is ignored even while a bubble
// exists.
void CControllerTouchHost::TapBubble(tq7Api::IMapService* ms, int32 x, int32 y) {
  if (m_c.m_bubble && ms == m_c.Main()) m_c.m_bubble->HandleTap(x, y);
}

void CControllerTouchHost::SelectMapPoint(tq7Api::IMapService* ms, int32 x, int32 y) {
  // What lies under the tap is looked up on the next engine tick.
  (void)x, (void)y;
  if (ms == m_c.Main()) m_c.StartControllerTimer(0, 0);
}

bool CControllerTouchHost::HasNavLayout() { return m_c.GetNavLayout() != nullptr; }

void CControllerTouchHost::SetLayoutTouched() {
  CTQ7NavLayoutMgr* layout = m_c.GetNavLayout();
  // The comparison is touched only while it shows; at other times a map touch leaves the layout as
  // it was.
  if (layout && layout->IsRouteComparisonShown()) layout->SetRouteComparison(1, true);
}

void CControllerTouchHost::DragPanel(int32 offset) {
  if (CTQ7NavLayoutMgr* layout = m_c.GetNavLayout()) layout->OnDrag(offset);
}

void CControllerTouchHost::EndPanelDrag() {
  if (CTQ7NavLayoutMgr* layout = m_c.GetNavLayout()) layout->OnDragEnd(false);
}

void CControllerTouchHost::ResetPanelDrag() {
  if (CTQ7NavLayoutMgr* layout = m_c.GetNavLayout()) layout->ResetDrag();
}

bool CControllerTouchHost::IsPanelDragging() {
  CTQ7NavLayoutMgr* layout = m_c.GetNavLayout();
  return layout && layout->IsDragging();
}

// Without a layout the type is 0, so callers that must tell this from a real type 0 ask
// HasNavLayout() as well.
int32 CControllerTouchHost::GetCurrentItemType() {
  CTQ7NavLayoutMgr* layout = m_c.GetNavLayout();
  return layout ? layout->GetCurrentItemType() : 0;
}

bool CControllerTouchHost::HasNavigation() { return m_c.GetNavigation() != nullptr; }

bool CControllerTouchHost::IsZoomInProgress() {
  tq7Api::ITQ7CommonUiNavigation* n = m_c.GetNavigation();
  return n && n->IsZoomRunning();
}

void CControllerTouchHost::CancelZoom() {
  if (tq7Api::ITQ7CommonUiNavigation* n = m_c.GetNavigation()) n->CancelRunningZoom();
}

void CControllerTouchHost::ClearRoutesShown() {
  if (tq7Api::ITQ7CommonUiNavigation* n = m_c.GetNavigation()) n->ClearRoutesShown();
}

// A simulated drive counts as guidance too, which also decides the branch MakeRotatable() takes.
bool CControllerTouchHost::IsGuiding() {
  tq7Api::ITQ7CommonUiNavigation* n = m_c.GetNavigation();
  return n && (n->IsNavigating(true) || n->IsSimulating(true));
}

bool CControllerTouchHost::IsAutoReturnEnabled() {
  tq7Api::ITQ7CommonUiNavigation* n = m_c.GetNavigation();
  return n && n->ReturnsToPositionAutomatically();
}

void CControllerTouchHost::StoreTilt(int32 degrees) {
  CTQ7CommonUiSettings* settings = m_c.GetSettings();
  if (!settings) return;
  // Saving at once is turned off around the write and then put back to what it was, so storing a
  // tilt does not change the mode for other settings. FlushSettings() is the separate step that
  // follows a run of changes.
  const bool atOnce = settings->IsSaveAtOnce();
  settings->SetSaveAtOnce(false);
  settings->SetInt(CTQ7CommonUiSettings::EUCSMap3DAngle, degrees);
  settings->SetSaveAtOnce(atOnce);
}

void CControllerTouchHost::FlushSettings() {
  if (CTQ7CommonUiSettings* settings = m_c.GetSettings()) settings->Flush();
}

bool CControllerTouchHost::ScreenToMap(tq7Api::IMapService* ms, int32 x, int32 y, double& latitude,
                                       double& longitude) {
  CMapService* map = Engine(ms);
  if (!map) return false;
  tq7ApiImpl::TCoordinates c;
  // A result of 0 means success. On failure the method returns before writing, so latitude and
  // longitude keep the caller's values.
  if (map->ScreenToWorld(c, vec2i(x, y)) != 0) return false;
  latitude = c.GetLatitude();
  longitude = c.GetLongitude();
  return true;
}

bool CControllerTouchHost::IsFollowingPosition(tq7Api::IMapService* ms) { return ms && ms->IsPositionLocked(); }

// An augmented-reality view is left alone. For others the progress listener is taken off before
// the position is unlocked, so it is no longer attached when following ends. The shared map
// controller is told only about the main view.
void CControllerTouchHost::LeaveFollowing(tq7Api::IMapService* ms) {
  if (!ms || IsARView(ms)) return;
  if (CMapService* map = Engine(ms)) map->SetProgressListener(nullptr);
  ms->UnlockPosition();
  if (ms == m_c.Main())
    if (tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get()) views->StopFollowing();
}

// The heading mode is checked before the map moves back, and only for the main view. The listener
// handed over is a member of the controller, so it lives as long as the controller does.
void CControllerTouchHost::ReturnToPosition(tq7Api::IMapService* ms) {
  if (!ms) return;
  if (ms == m_c.Main())
    if (tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get()) views->CheckHeadingMode();
  ms->ShowCurrentPosition(true, &m_c.m_followGpsListener, -1);
  // Back at the position the step-by-step card gives way to the guidance layout.
  CTQ7NavLayoutMgr* layout = m_c.GetNavLayout();
  // Only the main view in step-by-step style changes the layout; another view returning to the
  // position does not disturb it.
  if (ms == m_c.Main() && layout && m_c.GetStyleKind(ms) == eDSKStepByStep) layout->ShowGuidanceLayout();
}

bool CControllerTouchHost::IsAnimating(tq7Api::IMapService* ms) {
  CMapService* map = Engine(ms);
  return map && map->IsMapAnimationRunning();
}

// This goes through the general interface and so reaches every kind of service, while
// CancelMapOperation() stops the animation of an engine map only.
void CControllerTouchHost::StopAnimation(tq7Api::IMapService* ms) {
  if (ms) ms->StopCameraMotion();
}

void CControllerTouchHost::CancelMapOperation(tq7Api::IMapService* ms) {
  if (CMapService* map = Engine(ms)) map->StopMapAnimation();
}

void CControllerTouchHost::BeginDrag(tq7Api::IMapService* ms) {
  if (CMapService* map = Engine(ms)) map->BeginDrag(true);
}

void CControllerTouchHost::EndDrag(tq7Api::IMapService* ms) {
  if (CMapService* map = Engine(ms)) map->EndDrag(nullptr);
}

void CControllerTouchHost::DragFromTo(tq7Api::IMapService* ms, int32 x0, int32 y0, int32 x1, int32 y1) {
  if (CMapService* map = Engine(ms)) map->DragFromTo(vec2i(x0, y0), vec2i(x1, y1));
}

// Without a service the level is -1, which cannot be mistaken for level 0.
int32 CControllerTouchHost::GetZoomLevel(tq7Api::IMapService* ms) { return ms ? ms->GetZoomLevel() : -1; }

int32 CControllerTouchHost::GetMaxZoomLevel(tq7Api::IMapService* ms) {
  CMapService* map = Engine(ms);
  return map ? map->GetZoomLevelLimit() : int32(CMapService::kHighestZoomLevel);
}

void CControllerTouchHost::ZoomAt(tq7Api::IMapService* ms, int32 x, int32 y, int32 level, int32 durationMs) {
  CMapService* map = Engine(ms);
  if (!map) return;
  // A negative duration asks the map to work out its own time for the level, so -1 becomes
  // ZoomDurationTo(level). Zero and above are passed on unchanged: 250 stays 250.
  map->ZoomToLevelAt(vec2i(x, y), level, durationMs < 0 ? map->ZoomDurationTo(level) : durationMs);
}

void CControllerTouchHost::FollowFingers(tq7Api::IMapService* ms, const int32 previous[4], const int32 current[4]) {
  // Each array holds two fingers as x, y, x, y, so {100, 200, 300, 400} means one finger at (100,
  // 200) and the other at (300, 400). The finger order must be the same in both arrays, or the
  // pinch would pair the wrong points.
  if (CMapService* map = Engine(ms))
    map->Pinch(vec2i(previous[0], previous[1]), vec2i(previous[2], previous[3]), vec2i(current[0], current[1]),
               vec2i(current[2], current[3]), true);
}

int32 CControllerTouchHost::GetRotation(tq7Api::IMapService* ms) {
  CMapService* map = Engine(ms);
  return map ? map->GetRotation() : 0;
}

void CControllerTouchHost::SetRotation(tq7Api::IMapService* ms, int32 x, int32 y, int32 degrees) {
  if (CMapService* map = Engine(ms)) map->SetRotationAt(vec2i(x, y), degrees, 0);
}

void CControllerTouchHost::MakeRotatable(tq7Api::IMapService* ms) {
  CMapService* map = Engine(ms);
  if (!map) return;
  // Only modes 3 and 4 are changed; in any other mode the map stays as it is.
  const int32 mode = map->GetViewMode();
  if (mode == 3) {
    map->SetViewMode(2);
  } else if (mode == 4) {
    // In guidance the camera keeps following with a free heading; outside
    // it the map lets go of the position.
    if (IsGuiding())
      map->SetViewMode(1);
    else
      map->UnlockPosition();
  }
}

// Without a service this gives 90 and GetMinTilt() gives 15, so the tilt still lies above its
// minimum when callers compare the two.
double CControllerTouchHost::GetTilt(tq7Api::IMapService* ms) { return ms ? ms->GetTiltAngle() : 90.0; }

double CControllerTouchHost::GetMinTilt(tq7Api::IMapService* ms) { return ms ? ms->GetMinimumTiltAngle() : 15.0; }

void CControllerTouchHost::SetTilt(tq7Api::IMapService* ms, double degrees) {
  if (ms) ms->SetTiltAngle(degrees);
}

void CControllerTouchHost::SetFocusAtCentre(tq7Api::IMapService* ms) {
  CMapService* map = Engine(ms);
  if (!map) return;
  int32 w = 0, h = 0;
  // The halves are whole numbers, so a view of 801 by 600 gets its focus at (400, 300). A view of
  // unknown size reports 0 by 0 and gets (0, 0).
  GetViewSize(ms, w, h);
  if (tq7Api::IMapCustomization* custom =
          static_cast<tq7Api::IMapCustomization*>(map->GetInterface(CMapService::kMapCustomizationId))) {
    tq7Api::TXy centre;
    centre.x = w / 2, centre.y = h / 2;
    custom->SetScreenFocusPoint(centre);
  }
}

// Stops the main map's animation even when no handler is registered for that view; the gesture is
// reset only if there is one.
void CNavInstructionsRenderer::ResetMapInteraction() {
  tq7Api::IMapService* ms = Main();
  if (!ms) return;
  if (CMapService* map = dynamic_cast<CMapService*>(ms)) map->StopMapAnimation();
  // find() is used because indexing the map would add an empty entry for a view without a handler.
  auto it = m_touchHandlers.find(ms);
  if (it == m_touchHandlers.end() || !it->second) return;
  CTQ7CommonUiTouchHandler* handler = it->second;
  handler->ResetGesture();
  // The pending tap and the pending return are cleared explicitly after the gesture reset, so
  // neither is carried out later for a gesture that has been dropped.
  handler->tapToProcess = false;
  handler->returnPending = false;
}
