// The on-map action buttons and the routing of touches to the map service
// under the finger.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/Logger.h"

namespace {

// Null when no renderer exists; GetInstance is called only after HasInstance says yes, so every
// caller here has to cope with null.
CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

bool HasScene() {
  CNavInstructionsRenderer* c = Controller();
  return c && c->GetScene();
}

}  // namespace

// The fields are reset before the scene check, so after a failure the buttons are still in a
// defined, hidden state; only m_initialized is left as it was.
bool CMapActions::CustomInitialization() {
  m_state = kHidden;
  m_pressed = 0;
  m_actionPending = false;
  if (!HasScene()) {
    TQ7_LOG(TQ7_LOG_ERROR, "CMapActions::InitializeOpenGL - Invalid scene manager!");
    return false;
  }
  m_initialized = true;
  return true;
}

// Release(false) does nothing at all. The full form stops the timer first, so a Tick that still
// comes finds nothing due.
void CMapActions::Release(bool full) {
  if (!full) return;
  StopTimer();
  m_initialized = false;
  m_state = kHidden;
}

void CMapActions::SetButtonRects(const int32 vertical[4], const int32 horizontal[4]) {
  for (int i = 0; i < 4; ++i) m_vertical[i] = vertical[i], m_horizontal[i] = horizontal[i];
}

// Returns 1 or 2 for the left or right half of the horizontal pair, 4 or 3 for the half of the
// vertical pair with the smaller or larger y, and 0 for a miss. Each rectangle is widened by one
// millimetre, or by 10 pixels without a controller. With v = {10, 100, 50, 180}, mid is 100 + 80 /
// 2 = 140: y 139 gives 4, y 141 gives 3, and y 140 itself belongs to neither half. Where the pairs
// overlap, the vertical one wins.
int32 CMapActions::HitTest() {
  CNavInstructionsRenderer* c = Controller();
  const int32 m = c ? c->MmToPx(1.0) : 10;
  const int32 px = m_touch[0], py = m_touch[1];
  const int32* v = m_vertical;
  const int32* h = m_horizontal;
  // A pair not laid out (the all-zero rectangle is empty) has no buttons:
  // the margin around it would otherwise catch touches at the corner.
  const bool hasV = v[0] || v[1] || v[2] || v[3], hasH = h[0] || h[1] || h[2] || h[3];
  const bool inV = hasV && v[0] - m < px && px < v[2] + m && v[1] - m < py && py < v[3] + m;
  const bool inH = hasH && h[0] - m < px && px < h[2] + m && h[1] - m < py && py < h[3] + m;
  if (!inV && !inH) return 0;
  if (hasV && v[0] - m < px && px < v[2] + m) {
    const int32 mid = v[1] + std::abs(v[3] - v[1]) / 2;
    if (v[1] - m < py && py < mid) return 4;
    if (mid < py && py < v[3] + m) return 3;
  }
  if (hasH && h[1] - m < py && py < h[3] + m) {
    const int32 mid = h[0] + std::abs(h[2] - h[0]) / 2;
    if (h[0] - m < px && px < mid) return 1;
    if (mid < px && px < h[2] + m) return 2;
  }
  return 0;
}

// The press time changes only for a non-zero kind, so clearing the mark keeps the time of the last
// press. A render is requested either way.
void CMapActions::SetPressed(int32 kind) {
  m_pressed = kind;
  CNavInstructionsRenderer* c = Controller();
  if (kind != 0 && c) m_pressedTime = c->NowMs();
  if (c) c->RequestRender(m_mapService, 2);
}

// A state machine in which m_state doubles as the number of the touched button, 1 to 4. Events 0
// and 1 pick a button, 5 carries out its action, 2 shows the buttons, hides them or restarts their
// timer, and 4 is the timer running out, sent by Tick. An action needs event 5 to arrive before
// event 2, because event 2 replaces the button number in m_state with kWaiting.
void CMapActions::OnTouch(int32 event) {
  CNavInstructionsRenderer* c = Controller();
  if (!HasScene() || !m_mapService) return;
  if (m_state == kHidden && event != 2) return;
  switch (event) {
    case 0:
    case 1: {
      // Stopped before the state is checked, so a touch that is then ignored still keeps the
      // buttons from timing out under the finger.
      StopTimer();
      if (m_state != kHiding && m_state != kWaiting) return;
      const int32 b = HitTest();
      if (b != 0) {
        m_actionPending = true;
        m_mapService->StopCameraMotion();
        m_state = b;
        m_pressed = 0;
        c->RequestRender(m_mapService, 2);
      } else {
        c->RequestRender(m_mapService, 2);
        // A press beside the buttons leaves them shown with no timer running. The following event
        // 2 then starts a fresh 3.5 s wait instead of hiding them, which it would do in kWaiting.
        if (m_state == kWaiting) m_state = kShown;
      }
      return;
    }
    case 2:
      StopTimer();
      if (m_state == kHidden) {
        // Shown buttons that nobody touches start hiding after 3.5 s.
        m_actionPending = false;
        SetPressed(1);
        m_timerRunning = true;
        m_timerDue = c->NowMs() + 3500;
        m_state = kWaiting;
        return;
      }
      if (m_state == kHiding || m_state == kWaiting) {
        c->RequestRender(m_mapService, 2);
        m_state = kHidden;
        return;
      }
      if (m_state >= 1 && m_state <= 4) {
        m_mapService->StopCameraMotion();
        // Only the tilt buttons change a stored setting. The angle is rounded half away from zero,
        // since the cast alone would cut towards zero: 42.5 becomes 43 and -2.6 becomes -3. The 3D
        // setting is switched off when the tilt has ended in the 2D view, but is not switched on
        // here.
        if (m_state == 3 || m_state == 4) {
          if (CTQ7CommonUiSettings* settings = c->GetSettings()) {
            const double tilt = m_mapService->GetTiltAngle();
            settings->SetInt(CTQ7CommonUiSettings::EUCSMap3DAngle, int32(tilt < 0 ? tilt - 0.5 : tilt + 0.5));
            if (tq7Api::Is2DView(*m_mapService)) settings->SetInt(CTQ7CommonUiSettings::EUCSMap3DView, 0);
          }
        }
      }
      m_timerRunning = true;
      m_timerDue = c->NowMs() + 3500;
      m_state = kWaiting;
      return;
    case 4:
      if (m_state != kWaiting) return;
      m_actionPending = false;
      m_state = kHiding;
      SetPressed(2);
      return;
    case 5: {
      if (m_state == kHidden || (m_pressed == 0 && !m_actionPending)) return;
      c->RequestRender(m_mapService, 2);
      // The flag is cleared before the step, so one press gives one step however often event 5 is
      // repeated.
      if (m_actionPending) {
        m_actionPending = false;
        INavMapServices* services = c->MapServices();
        const int32 w = services ? services->GetViewportWidth(m_mapService) : 0;
        const int32 h = services ? services->GetViewportHeight(m_mapService) : 0;
        // The cursor is put in the middle of the viewport before the step, in the map's own
        // pixels: (400, 240) for a viewport of 800 by 480.
        m_mapService->SetCursorScreenPosition(vec2i(w / 2, h / 2), 0);
        switch (m_state) {
          case 1:
            tq7Api::StepZoomLevel(*m_mapService, true);
            break;
          case 2:
            tq7Api::StepZoomLevel(*m_mapService, false);
            break;
          case 3:
            tq7Api::StepTiltAngle(*m_mapService, false);
            break;
          case 4:
            tq7Api::StepTiltAngle(*m_mapService, true);
            break;
          default:
            break;
        }
      }
      if (m_pressed == 0 && m_state == kHiding) m_state = kHidden;
      return;
    }
    default:
      return;
  }
}

// The timer fires once, at the first tick at or after the due time; a late tick does not make up
// for missed ones. The state is checked again because the buttons may have left kWaiting since the
// timer was set.
void CMapActions::Tick(int64 nowMs) {
  if (!m_timerRunning || nowMs < m_timerDue) return;
  m_timerRunning = false;
  if (HasScene() && m_state == kWaiting) OnTouch(4);
}

CMapActions* CNavInstructionsRenderer::GetMapActions(tq7Api::IMapService* ms) {
  auto it = m_mapActions.find(ms);
  return it == m_mapActions.end() ? nullptr : it->second;
}

bool CNavInstructionsRenderer::AreMapActionsShown(tq7Api::IMapService* ms) {
  CMapActions* a = GetMapActions(ms);
  return a && a->GetState() != CMapActions::kHidden;
}

void CNavInstructionsRenderer::OnTick() {
  DrainCloudEvents();
  // Read once, after the cloud events are drained, so that all timers of this tick are compared
  // with the same moment.
  const int64 now = NowMs();
  for (auto& a : m_mapActions)
    if (a.second) a.second->Tick(now);
  TickControllerTimer(now);
}

// The service's own flag is not enough: both of the first two map services must also have a
// viewport with some width.
int32 CNavInstructionsRenderer::IsSplitView() const {
  if (!m_mapServices || !m_mapServices->IsSplitView() || m_mapServices->GetMapServiceCount() < 2) return 0;
  for (int32 i = 0; i < 2; ++i)
    if (m_mapServices->GetViewportWidth(m_mapServices->GetMapServiceAt(i)) <= 0) return 0;
  return 1;
}

// Left and right stay untouched outside split view, so the caller has to set them beforehand. The
// order comes from the x origins, not from the index: with origins 400 and 0 the two services are
// swapped.
void CNavInstructionsRenderer::GetSplitViewSizes(int32& left, int32& right) const {
  if (IsSplitView() != 1) return;
  tq7Api::IMapService* a = m_mapServices->GetMapServiceAt(0);
  tq7Api::IMapService* b = m_mapServices->GetMapServiceAt(1);
  int32 ax = 0, bx = 0, y = 0;
  m_mapServices->GetViewportOrigin(a, ax, y);
  m_mapServices->GetViewportOrigin(b, bx, y);
  if (bx < ax) std::swap(a, b);
  left = m_mapServices->GetViewportWidth(a);
  right = m_mapServices->GetViewportWidth(b);
}

void CNavInstructionsRenderer::TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent kind, int32 id, int32 x,
                                          int32 y) {
  if (!m_mapServices) return;
  tq7Api::IMapService* ms = nullptr;
  for (int32 i = 0; i < m_mapServices->GetMapServiceCount() && !ms; ++i) {
    tq7Api::IMapService* each = m_mapServices->GetMapServiceAt(i);
    if (!each) continue;
    int32 ox = 0, oy = 0;
    m_mapServices->GetViewportOrigin(each, ox, oy);
    const int32 w = m_mapServices->GetViewportWidth(each), h = m_mapServices->GetViewportHeight(each);
    // The edges count as inside, so a point on a shared border goes to the map service that comes
    // first. From here on x and y are relative to that viewport: x 450 with an origin of 400
    // becomes 50.
    if (ox <= x && x <= ox + w && oy <= y && y <= oy + h) {
      ms = each;
      x -= ox;
      y -= oy;
    }
  }
  if (!ms) {
    // A finger lifted outside every viewport is still reported, to the main map service, so that a
    // gesture can end. Its coordinates then remain those of the whole screen.
    if (kind != tq7Api::INavInstructionsRenderer::kTouchUp) return;
    ms = Main();
  }
  auto t = m_touchHandlers.find(ms);
  CTQ7CommonUiTouchHandler* handler = t == m_touchHandlers.end() ? nullptr : t->second;
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (!handler || !navigation) return;
  bool onRoute = false;
  if (navigation->IsRouteInfoView() && kind == 0 && !handler->HasTouches() && m_services.scene) {
    int32 ux = x, uy = y;
    // Converted in copies, because the handler must get the unconverted point below.
    handler->ToOriginal(ux, uy);
    onRoute = m_services.scene->IsPointOnRoute(ms, ux, uy);
  }
  // A gesture that begins on a control of the layout has no double tap.
  bool onControl = false;
  if (kind == 0 && !handler->HasTouches() && GetNavLayout()) onControl = HitTestInstructionLayer(x, y, ms) >= 0;
  // Must come before the handler sees the touch, since HasTouches tells the first finger from
  // later ones. A further finger skips both tests and sets the delay back to 400.
  if (kind == 0) handler->SetPressDelay(onRoute || onControl ? 5 : 400);
  handler->TouchEvent(kind, id, x, y);
  // A finger may go down on one map and up on the other; clearing the rest leaves no touch behind
  // on the map where it began.
  if (kind == 2 && m_mapServices->IsSplitView())
    for (auto& other : m_touchHandlers)
      if (other.first != ms && other.second) other.second->ClearTouches();
}
