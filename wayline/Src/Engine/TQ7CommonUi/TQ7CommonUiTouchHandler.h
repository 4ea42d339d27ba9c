// The touch handling of one map view: raw touches become map gestures
// (taps on the screen's controls, panning with one finger, double tap to
// zoom in, two-finger double tap to zoom out, pinch zoom, rotation, tilt),
// a tap on the map moves the information bubble 400 ms later, and a timer
// restarted by every touch decides about the return to the GPS position.
// Events wait 100 ms in a queue until it is clear that no second finger
// follows. Everything the handler moves or asks goes through its host: the
// screen controller with its map service, navigation layout, navigation
// control and settings.
#pragma once
#include <map>
#include <vector>

#include <NavInstructionsRendererApi.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

namespace tq7Api {
class IMapService;
}

namespace tq7CommonUi {

// What the touch handler drives. Screen points of the map operations are
// in the view's unrotated coordinates unless said otherwise.
class ITouchHandlerHost {
 public:
  virtual ~ITouchHandlerHost() {}
  // The screen controller: its clock (ms), whether the scene exists, the
  // screen's dots per inch (below 1 read as 96), the view's size and its
  // orientation (0 to 3 quarter turns).
  virtual int64 NowMs() = 0;
  virtual bool HasScene() = 0;
  virtual double GetDpi() = 0;
  virtual void GetViewSize(tq7Api::IMapService* ms, int32& width, int32& height) = 0;
  virtual int32 GetOrientation(tq7Api::IMapService* ms) = 0;
  // The view touched last; whether it shows the augmented-reality view;
  // whether the controller keeps a record (its on-map buttons) for it and
  // the kind (0 down or move, 2 up) handed to that record at a point.
  virtual void SetLastTouched(tq7Api::IMapService* ms) = 0;
  virtual bool IsARView(tq7Api::IMapService* ms) = 0;
  virtual bool HandlesView(tq7Api::IMapService* ms) = 0;
  virtual void ForwardTouch(tq7Api::IMapService* ms, int32 kind, int32 x, int32 y) = 0;
  // The controller claims the view's touches for itself (its on-map
  // buttons are up): no two-finger double tap then.
  virtual bool ClaimsView(tq7Api::IMapService* ms) = 0;
  // The controller's input is blocked (a dialog or a busy controller).
  virtual bool IsInputBlocked() = 0;
  // The pending single-touch state of the controller ended.
  virtual void EndPendingState() = 0;
  // The control of the instruction layer under a point (-1 the bare map).
  virtual int32 HitTest(tq7Api::IMapService* ms, int32 x, int32 y) = 0;
  // A control pressed (its action run).
  virtual void PressControl(tq7Api::IMapService* ms, int32 control, int32 x, int32 y) = 0;
  // A horizontal swipe on the current-street box (1 to the right, 0 left).
  virtual void Swipe(tq7Api::IMapService* ms, int32 direction) = 0;
  // The layout updated; the view redrawn.
  virtual void UpdateLayout(tq7Api::IMapService* ms) = 0;
  virtual void Refresh(tq7Api::IMapService* ms) = 0;
  // The top edge of the map controller's area (points above it are not the map's).
  virtual int32 GetMapTop(tq7Api::IMapService* ms) = 0;
  // The information bubble: closed, its touch point and pressed state,
  // a tap on it, and a map point selected under a tap (the controller then
  // shows what lies there).
  virtual void CloseBubble() = 0;
  virtual void SetBubbleTouch(int32 x, int32 y, bool pressed) = 0;
  virtual void TapBubble(tq7Api::IMapService* ms, int32 x, int32 y) = 0;
  virtual void SelectMapPoint(tq7Api::IMapService* ms, int32 x, int32 y) = 0;

  // The navigation layout: touched; its panel drag (offset in pixels,
  // ended choosing the page, reset, in progress); the type of its current
  // step-by-step item (2 a traffic item).
  virtual bool HasNavLayout() = 0;
  virtual void SetLayoutTouched() = 0;
  virtual void DragPanel(int32 offset) = 0;
  virtual void EndPanelDrag() = 0;
  virtual void ResetPanelDrag() = 0;
  virtual bool IsPanelDragging() = 0;
  virtual int32 GetCurrentItemType() = 0;

  // The navigation control: present, its zoom to the routes, its routes
  // shown flag cleared, guidance running, and the automatic return.
  virtual bool HasNavigation() = 0;
  virtual bool IsZoomInProgress() = 0;
  virtual void CancelZoom() = 0;
  virtual void ClearRoutesShown() = 0;
  virtual bool IsGuiding() = 0;
  virtual bool IsAutoReturnEnabled() = 0;
  // The settings: the 3D angle stored without saving at once; the file written.
  virtual void StoreTilt(int32 degrees) = 0;
  virtual void FlushSettings() = 0;

  // The map service of the view.
  virtual bool ScreenToMap(tq7Api::IMapService* ms, int32 x, int32 y, double& latitude, double& longitude) = 0;
  virtual bool IsFollowingPosition(tq7Api::IMapService* ms) = 0;
  // The map's free view left; following stopped (also the view-mode
  // controller's following) with the map marked as moved by the user.
  virtual void LeaveFollowing(tq7Api::IMapService* ms) = 0;
  // Back to following the position, animated (map action 3's centring).
  virtual void ReturnToPosition(tq7Api::IMapService* ms) = 0;
  virtual bool IsAnimating(tq7Api::IMapService* ms) = 0;
  virtual void StopAnimation(tq7Api::IMapService* ms) = 0;
  virtual void CancelMapOperation(tq7Api::IMapService* ms) = 0;
  virtual void BeginDrag(tq7Api::IMapService* ms) = 0;
  virtual void EndDrag(tq7Api::IMapService* ms) = 0;
  virtual void DragFromTo(tq7Api::IMapService* ms, int32 x0, int32 y0, int32 x1, int32 y1) = 0;
  virtual int32 GetZoomLevel(tq7Api::IMapService* ms) = 0;
  virtual int32 GetMaxZoomLevel(tq7Api::IMapService* ms) = 0;
  virtual void ZoomAt(tq7Api::IMapService* ms, int32 x, int32 y, int32 level, int32 durationMs) = 0;
  // The map following two fingers from their previous to their current points.
  virtual void FollowFingers(tq7Api::IMapService* ms, const int32 previous[4], const int32 current[4]) = 0;
  virtual int32 GetRotation(tq7Api::IMapService* ms) = 0;
  virtual void SetRotation(tq7Api::IMapService* ms, int32 x, int32 y, int32 degrees) = 0;
  // The camera put into a mode that lets the user turn the map.
  virtual void MakeRotatable(tq7Api::IMapService* ms) = 0;
  virtual double GetTilt(tq7Api::IMapService* ms) = 0;
  virtual double GetMinTilt(tq7Api::IMapService* ms) = 0;
  virtual void SetTilt(tq7Api::IMapService* ms, double degrees) = 0;
  virtual void SetFocusAtCentre(tq7Api::IMapService* ms) = 0;
};

class CTQ7CommonUiTouchHandler : public tq7PTimer::PTimerObserver, public tq7Alloc {
 public:
  enum : int32 {
    kDown = tq7Api::INavInstructionsRenderer::kTouchDown,
    kMove = tq7Api::INavInstructionsRenderer::kTouchMove,
    kUp = tq7Api::INavInstructionsRenderer::kTouchUp,
    kCancel = tq7Api::INavInstructionsRenderer::kTouchCancel
  };
  enum : int32 { kNoPoint = -2147483647 - 1 };
  // The windows and delays, in milliseconds.
  enum : int32 { kHoldBackMs = 100, kDoubleTapMs = 400, kControlTapMs = 5, kBubbleMs = 400, kFollowGpsMs = 5000 };

  // One event as queued: its time (the controller's clock), pointer, point
  // in rotated view coordinates, the pointer's previous point, its kind.
  struct TTouchEvent {
    int64 time = 0;
    int32 id = 0;
    int32 x = 0, y = 0;
    int32 px = 0, py = 0;
    int32 kind = 0;
  };
  struct TXy {
    int32 x = 0, y = 0;
  };

  CTQ7CommonUiTouchHandler(tq7Api::IMapService* view, ITouchHandlerHost* host);
  ~CTQ7CommonUiTouchHandler() override;
  CTQ7CommonUiTouchHandler(const CTQ7CommonUiTouchHandler&) = delete;
  CTQ7CommonUiTouchHandler& operator=(const CTQ7CommonUiTouchHandler&) = delete;

  tq7Api::IMapService* GetMapService() const { return m_mapService; }
  // The host is the renderer: without one every event is dropped.
  void SetHost(ITouchHandlerHost* host) { m_host = host; }

  // The entry of every touch of the view (unrotated view coordinates;
  // kinds 0 down, 1 move, 2 up, 3 cancel).
  void TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent kind, int32 id, int32 x, int32 y);
  TXy TransformToRotated(int32 x, int32 y);
  TXy TransformToOriginal(int32 x, int32 y);
  // The same in place (the point kept without the scene).
  void ToOriginal(int32& x, int32& y) {
    if (!m_host || !m_host->HasScene()) return;
    const TXy p = TransformToOriginal(x, y);
    x = p.x, y = p.y;
  }
  // Runs 400 ms after a tap: the bubble moves to the point (kNoPoint: closes).
  void HideBubble(int32 x, int32 y, uint64 time);

  // What the screen controller asks: the double-tap window (5 on a control,
  // else 400), all pointers forgotten, the gesture reset, the moved mode and
  // the return to the position at the last point, the touch-down position,
  // the pass-through mask, the active pointers.
  void SetPressDelay(int32 ms) { m_doubleTapWindow = ms; }
  int64 GetDoubleTapWindow() const { return m_doubleTapWindow; }
  void ClearTouches();
  void ResetGesture() { ClearTouches(); }
  void EnterMovedMode() { MapAction(2, m_lastX, m_lastY); }
  void ReturnToPosition() { MapAction(3, m_lastX, m_lastY); }
  bool GetTouchDownPosition(double& latitude, double& longitude) const;
  int32 GetPointerCount() const { return int32(m_active.size()); }
  bool HasTouches() const { return !m_active.empty(); }
  // The follow-GPS timer started again (from now) when it exists.
  void RestartFollowTimer();
  bool IsFollowTimerRunning() const;
  bool IsMapMoved() const { return m_mapMoved; }
  bool IsTwoFingerMode() const { return m_twoFinger; }
  bool IsBubblePending() const { return m_bubblePending; }
  float GetPinchThreshold() const { return m_pinchThreshold; }
  float GetRotationThreshold() const { return m_rotationThreshold; }
  // The last event of a pointer (false when it is not down).
  bool GetPointer(int32 id, TTouchEvent& out) const;

  // The tap the controller's tap flow processes: its rotated screen point
  // and its map position, and whether it still waits to be processed.
  struct TTap {
    bool pending = false;
    int32 x = 0, y = 0;
    double latitude = 0, longitude = 0;
  };
  TTap tap;
  bool tapToProcess = false;
  // The controller's own delayed return to the position (not armed by the
  // handler, whose follow-GPS timer decides about the return).
  bool returnPending = false;
  int32 returnDelay = 0;
  // Bit 0 down, bit 1 move, bit 2 up: set bits are not forwarded.
  int32 forwardingMask = 0;

  // The map service touched last, shared by all handlers.
  static tq7Api::IMapService*& LastTouched() {
    static tq7Api::IMapService* ms = nullptr;
    return ms;
  }

  // The hold-back timer's expiry.
  void OnTimer() override;

 private:
  class StartFollowGPSTimer : public tq7PEmulTimer {
   public:
    explicit StartFollowGPSTimer(CTQ7CommonUiTouchHandler& owner) : m_owner(owner) {}
    void OnTimer() override;
    int64 start = 0;

   private:
    CTQ7CommonUiTouchHandler& m_owner;
  };

  double PxToMm(int32 px);
  int32 MmToPx(double mm);
  void Down(const TTouchEvent& e);
  bool Move(const TTouchEvent& e);
  void Up(const TTouchEvent& e);
  void Flush(bool all);
  void ProcessSingle(const TTouchEvent& e);
  bool DownProcessing(const TTouchEvent& e);
  void MoveProcessing(const TTouchEvent& e);
  bool UpProcessing(const TTouchEvent& e);
  void TwoFingerAnalysis();
  void Tilt(int32 cy, int32 dir);
  void Rotate(int32 cx, int32 cy, int32 angle);
  void Pinch(const TTouchEvent& a, const TTouchEvent& b, int32 cx, int32 cy, float distance, bool apart);
  void ResetTwoFinger();
  void SetFingerAnchors();
  void AddHistory(const TTouchEvent& e);
  void MapAction(int32 action, int32 x, int32 y);
  void EndMoved();
  void PostBubble(int32 x, int32 y, uint64 time);
  void StartFollowTimer();

  tq7Api::IMapService* m_mapService;
  ITouchHandlerHost* m_host;
  int64 m_doubleTapWindow = kDoubleTapMs;
  int64 m_bubbleHoldTime = 0;
  tq7PEmulTimer m_holdBack;
  std::vector<TTouchEvent> m_pending;
  std::vector<TTouchEvent> m_history;
  std::vector<int32> m_active;
  std::map<int32, TTouchEvent> m_pointers;
  // Two-finger gesture state.
  int32 m_tiltStartY = -1;
  float m_tiltStartAngle = -1;
  int32 m_tiltDirection = 0;
  bool m_twoFinger = false;
  float m_lastDistance = -1, m_referenceDistance = -1, m_referenceAngle = -1;
  float m_pinchThreshold = 3.0f, m_tiltThreshold = 3.0f, m_rotationThreshold = 5.0f;
  int64 m_firstTapTime = 0;
  int32 m_firstTapX = 0, m_firstTapY = 0;
  int32 m_lastX = 0, m_lastY = 0;
  int32 m_lastKind = -1;
  int32 m_pinchLevel = -1;
  // The two fingers' points the map last followed.
  int32 m_fingers[4] = {0, 0, 0, 0};
  bool m_secondTap = false;
  bool m_longPressArmed = false;
  bool m_mapMoved = false;
  int32 m_downControl = -1;
  bool m_downProcessed = false;
  bool m_dragStarted = false;
  int64 m_pinchStart = -1;
  bool m_hasTouchDown = false;
  double m_touchDownLatitude = 0, m_touchDownLongitude = 0;
  bool m_settingsChanged = false;
  StartFollowGPSTimer* m_followTimer = nullptr;
  bool m_bubblePending = false;
};

}  // namespace tq7CommonUi
