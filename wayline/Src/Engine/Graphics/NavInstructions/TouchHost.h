// The map touch handlers' view of the running screen controller: its
// clock, views and controls, the information bubble, the navigation layout
// and control, the settings, and each view's map service (the engine's own
// map services move; other services only answer as services without an
// area).
#pragma once
#include "Engine/TQ7CommonUi/TQ7CommonUiTouchHandler.h"

// Declaring the two names is enough for a pointer and a reference. The cast in Engine() needs the
// full class, which the source file includes.
class CMapService;
class CNavInstructionsRenderer;

// Adapter between the touch handlers and the controller. It owns nothing and keeps no gesture
// state, so all answers reflect the controller at the moment of the call. Most calls name the view
// they concern; those without one act on the shared bubble, layout, navigation or settings.
class CControllerTouchHost : public tq7CommonUi::ITouchHandlerHost, public tq7Alloc {
 public:
  // The controller is kept by reference and must outlive this object.
  explicit CControllerTouchHost(CNavInstructionsRenderer& controller) : m_c(controller) {}

  int64 NowMs() override;
  bool HasScene() override;
  double GetDpi() override;
  void GetViewSize(tq7Api::IMapService* ms, int32& width, int32& height) override;
  int32 GetOrientation(tq7Api::IMapService* ms) override;
  void SetLastTouched(tq7Api::IMapService* ms) override;
  bool IsARView(tq7Api::IMapService* ms) override;
  bool HandlesView(tq7Api::IMapService* ms) override;
  void ForwardTouch(tq7Api::IMapService* ms, int32 kind, int32 x, int32 y) override;
  bool ClaimsView(tq7Api::IMapService* ms) override;
  // This host never holds input back, so handlers are not stopped by this question.
  bool IsInputBlocked() override { return false; }
  void EndPendingState() override;
  int32 HitTest(tq7Api::IMapService* ms, int32 x, int32 y) override;
  // Meant for a control found by HitTest(); controls that have no element action are ignored.
  void PressControl(tq7Api::IMapService* ms, int32 control, int32 x, int32 y) override;
  void Swipe(tq7Api::IMapService* ms, int32 direction) override;
  void UpdateLayout(tq7Api::IMapService* ms) override;
  void Refresh(tq7Api::IMapService* ms) override;
  int32 GetMapTop(tq7Api::IMapService* ms) override;
  void CloseBubble() override;
  void SetBubbleTouch(int32 x, int32 y, bool pressed) override;
  void TapBubble(tq7Api::IMapService* ms, int32 x, int32 y) override;
  void SelectMapPoint(tq7Api::IMapService* ms, int32 x, int32 y) override;
  bool HasNavLayout() override;
  // A touch on the map marks the better-route comparison while it shows.
  void SetLayoutTouched() override;
  // The panel calls do nothing without a layout. A drag is finished by EndPanelDrag() or dropped
  // by ResetPanelDrag().
  void DragPanel(int32 offset) override;
  void EndPanelDrag() override;
  void ResetPanelDrag() override;
  bool IsPanelDragging() override;
  int32 GetCurrentItemType() override;
  bool HasNavigation() override;
  bool IsZoomInProgress() override;
  void CancelZoom() override;
  void ClearRoutesShown() override;
  bool IsGuiding() override;
  bool IsAutoReturnEnabled() override;
  void StoreTilt(int32 degrees) override;
  void FlushSettings() override;
  // The outputs are valid only when the result is true.
  bool ScreenToMap(tq7Api::IMapService* ms, int32 x, int32 y, double& latitude, double& longitude) override;
  bool IsFollowingPosition(tq7Api::IMapService* ms) override;
  // Counterpart of ReturnToPosition(): this unlocks the view from the position, the other brings
  // it back.
  void LeaveFollowing(tq7Api::IMapService* ms) override;
  void ReturnToPosition(tq7Api::IMapService* ms) override;
  bool IsAnimating(tq7Api::IMapService* ms) override;
  void StopAnimation(tq7Api::IMapService* ms) override;
  void CancelMapOperation(tq7Api::IMapService* ms) override;
  // Opens a drag on an engine map, to be closed by EndDrag(); DragFromTo() supplies the movement
  // as a pair of screen points.
  void BeginDrag(tq7Api::IMapService* ms) override;
  void EndDrag(tq7Api::IMapService* ms) override;
  void DragFromTo(tq7Api::IMapService* ms, int32 x0, int32 y0, int32 x1, int32 y1) override;
  int32 GetZoomLevel(tq7Api::IMapService* ms) override;
  int32 GetMaxZoomLevel(tq7Api::IMapService* ms) override;
  // A negative duration leaves the timing to the map.
  void ZoomAt(tq7Api::IMapService* ms, int32 x, int32 y, int32 level, int32 durationMs) override;
  void FollowFingers(tq7Api::IMapService* ms, const int32 previous[4], const int32 current[4]) override;
  int32 GetRotation(tq7Api::IMapService* ms) override;
  void SetRotation(tq7Api::IMapService* ms, int32 x, int32 y, int32 degrees) override;
  // Changes a view mode that fixes the heading into one where SetRotation() can take effect, and
  // may end following when no guidance runs.
  void MakeRotatable(tq7Api::IMapService* ms) override;
  double GetTilt(tq7Api::IMapService* ms) override;
  double GetMinTilt(tq7Api::IMapService* ms) override;
  void SetTilt(tq7Api::IMapService* ms, double degrees) override;
  void SetFocusAtCentre(tq7Api::IMapService* ms) override;

 private:
  // Static because it needs only the service passed in, not the controller.
  static CMapService* Engine(tq7Api::IMapService* ms);
  CNavInstructionsRenderer& m_c;
};
