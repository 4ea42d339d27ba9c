/*
 * Turns the touch events of one map view into host calls for control presses, panning, tap
 * bubbles, double-tap zoom, tilt, rotation and pinch. TouchEvent rotates the point to the view's
 * orientation and hands it to Down, Move or Up. A first finger's press waits in m_pending until a
 * timer, a real move or the lift flushes it through ProcessSingle, which gives a second finger
 * time to turn it into a two-finger gesture. Two-finger moves go to TwoFingerAnalysis instead.
 * MapAction opens a map movement, recorded in m_mapMoved and m_dragStarted, and EndMoved closes
 * it.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiTouchHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Platform/Logger.h"

namespace tq7CommonUi {

namespace {
// Exactly two taps with two fingers: two downs and two ups, twice.
const size_t kHistory = 8;
// A tap moves less than this in x and in y (mm).
const double kTapSlopMm = 1.0;
// Two taps of a double tap lie within this of each other (mm).
const double kDoubleTapMm = 10.0;
// A horizontal swipe on the current-street box moves at least this (mm).
const double kSwipeMm = 2.0;
// Zoom levels per double tap: one finger adds them, two fingers take them away.
const int32 kZoomStep = 8;
const double kPi = 3.14159265358979323846;
}  // namespace

CTQ7CommonUiTouchHandler::CTQ7CommonUiTouchHandler(tq7Api::IMapService* view, ITouchHandlerHost* host)
    : m_mapService(view), m_host(host) {
  m_holdBack.AddObserver(this, 0);
}

CTQ7CommonUiTouchHandler::~CTQ7CommonUiTouchHandler() {
  // Delayed HideBubble calls hold a pointer to this object, so they are cancelled before anything
  // is torn down.
  tq7PEmulTimer::CancelCalls(this);
  m_holdBack.Stop();
  m_holdBack.RemoveObserver(this);
  if (m_followTimer) {
    m_followTimer->Stop();
    delete m_followTimer;
  }
  if (LastTouched() == m_mapService) LastTouched() = nullptr;
}

double CTQ7CommonUiTouchHandler::PxToMm(int32 px) {
  double dpi = m_host ? m_host->GetDpi() : 96.0;
  // A missing or senseless resolution counts as 96 dpi, which also keeps the division in range.
  if (dpi < 1.0) dpi = 96.0;
  return px * 25.4 / dpi;
}

int32 CTQ7CommonUiTouchHandler::MmToPx(double mm) {
  double dpi = m_host ? m_host->GetDpi() : 96.0;
  if (dpi < 1.0) dpi = 96.0;
  // Rounded to the nearest pixel: at 96 dpi, 10 mm gives 37.8 and so 38 pixels.
  return int32(std::lround(mm * dpi / 25.4));
}

// Gesture state is kept in rotated coordinates. With a view of 800 by 480 and orientation 1, the
// point (100, 50) becomes (50, 380). Without a scene a default point is returned.
CTQ7CommonUiTouchHandler::TXy CTQ7CommonUiTouchHandler::TransformToRotated(int32 x, int32 y) {
  TXy out;
  if (!m_host || !m_host->HasScene()) return out;
  int32 w = 0, h = 0;
  m_host->GetViewSize(m_mapService, w, h);
  const int32 o = m_host->GetOrientation(m_mapService);
  switch (o) {
    case 0: out.x = x, out.y = y; break;
    case 1: out.x = y, out.y = h - x; break;
    case 2: out.x = w - x, out.y = h - y; break;
    case 3: out.x = w - y, out.y = x; break;
    default:
      TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiTouchHandler::TouchEvent - invalid orientation = %d", o);
      out.x = x, out.y = y;
  }
  return out;
}

// The exact inverse of TransformToRotated, using the same view size: in orientation 1, (50, 380)
// goes back to (100, 50). Hit tests, zooming and dragging take points in this form, so the two
// switches must be changed together.
CTQ7CommonUiTouchHandler::TXy CTQ7CommonUiTouchHandler::TransformToOriginal(int32 x, int32 y) {
  TXy out;
  if (!m_host || !m_host->HasScene()) return out;
  int32 w = 0, h = 0;
  m_host->GetViewSize(m_mapService, w, h);
  const int32 o = m_host->GetOrientation(m_mapService);
  switch (o) {
    case 0: out.x = x, out.y = y; break;
    case 1: out.x = h - y, out.y = x; break;
    case 2: out.x = w - x, out.y = h - y; break;
    case 3: out.x = y, out.y = w - x; break;
    default:
      TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiTouchHandler::TouchEvent - invalid orientation = %d", o);
      out.x = x, out.y = y;
  }
  return out;
}

void CTQ7CommonUiTouchHandler::ClearTouches() {
  m_active.clear();
  m_pointers.clear();
}

bool CTQ7CommonUiTouchHandler::GetTouchDownPosition(double& latitude, double& longitude) const {
  if (!m_hasTouchDown) return false;
  latitude = m_touchDownLatitude, longitude = m_touchDownLongitude;
  return true;
}

bool CTQ7CommonUiTouchHandler::GetPointer(int32 id, TTouchEvent& out) const {
  auto it = m_pointers.find(id);
  if (it == m_pointers.end()) return false;
  out = it->second;
  return true;
}

// Postpones the automatic return on every touch. It does nothing until StartFollowTimer has
// created the timer, which happens when the map first leaves the position.
void CTQ7CommonUiTouchHandler::RestartFollowTimer() {
  if (!m_followTimer || !m_host) return;
  m_followTimer->start = m_host->NowMs();
  if (m_followTimer->IsActive()) m_followTimer->Stop();
  m_followTimer->Start(kFollowGpsMs, 0, 1);
}

bool CTQ7CommonUiTouchHandler::IsFollowTimerRunning() const { return m_followTimer && m_followTimer->IsActive(); }

// The timer is created once and kept until the destructor; afterwards RestartFollowTimer does the
// restarting.
void CTQ7CommonUiTouchHandler::StartFollowTimer() {
  if (m_followTimer || !m_host) return;
  m_followTimer = new StartFollowGPSTimer(*this);
  m_followTimer->start = m_host->NowMs();
  m_followTimer->Start(kFollowGpsMs, 0, 1);
}

void CTQ7CommonUiTouchHandler::StartFollowGPSTimer::OnTimer() {
  Stop();
  ITouchHandlerHost* host = m_owner.m_host;
  // The automatic return is off in this system: the map stays where the
  // user left it.
  if (host && host->HasNavigation() && host->IsAutoReturnEnabled()) m_owner.ReturnToPosition();
}

void CTQ7CommonUiTouchHandler::TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent kind, int32 id, int32 x,
                                          int32 y) {
  if (!m_host) {
    TQ7_LOG(TQ7_LOG_ERROR, "[CTQ7CommonUITouchHandler] renderer not set");
    return;
  }
  // Handled ahead of the rest, so a cancel neither restarts the follow timer nor changes the last
  // touched view.
  if (kind == kCancel) {
    ClearTouches();
    return;
  }
  RestartFollowTimer();
  m_host->SetLastTouched(m_mapService);
  LastTouched() = m_mapService;
  if (!m_mapService) return;
  // Uses the point as it arrived, before rotation, and runs before the finger is processed. The
  // position is later copied into the tap data.
  if (kind == kDown) {
    double lat = 0, lon = 0;
    if (m_host->ScreenToMap(m_mapService, x, y, lat, lon)) {
      m_hasTouchDown = true;
      m_touchDownLatitude = lat, m_touchDownLongitude = lon;
    }
  }
  if (!m_host->HasScene()) return;
  const TXy p = TransformToRotated(x, y);
  TTouchEvent e;
  e.time = m_host->NowMs();
  e.id = id;
  e.x = e.px = p.x;
  e.y = e.py = p.y;
  e.kind = kind;
  if (kind == kUp) {
    Up(e);
  } else if (kind == kMove) {
    // False means that more than one finger is or was involved. Presses still held back are
    // dropped then, or they would act as a tap or pan after the gesture. The AR view gets no
    // two-finger analysis.
    if (!Move(e)) {
      m_pending.clear();
      if (!m_host->IsARView(m_mapService)) TwoFingerAnalysis();
    }
  } else if (kind == kDown) {
    Down(e);
  }
}

void CTQ7CommonUiTouchHandler::AddHistory(const TTouchEvent& e) {
  m_history.push_back(e);
  if (m_history.size() > kHistory) m_history.erase(m_history.begin());
}

void CTQ7CommonUiTouchHandler::Down(const TTouchEvent& ev) {
  TTouchEvent e = ev;
  m_host->SetLayoutTouched();
  // Only a first finger is held back. Any further finger stops the timer, so the first press is
  // not delivered as a single touch while the gesture is forming.
  if (m_active.empty()) {
    m_pending.push_back(e);
    if (m_pending.size() == 1) {
      m_holdBack.Stop();
      m_holdBack.Start(kHoldBackMs, 0, 0);
    }
  } else {
    m_holdBack.Stop();
  }
  // A second down of a finger already known keeps its old position as the previous point, and its
  // id is not listed twice.
  auto it = m_pointers.find(e.id);
  if (it != m_pointers.end()) e.px = it->second.x, e.py = it->second.y;
  m_pointers[e.id] = e;
  if (std::find(m_active.begin(), m_active.end(), e.id) == m_active.end()) m_active.push_back(e.id);
  if (m_active.size() >= 2) {
    m_twoFinger = true;
    SetFingerAnchors();
    // Code 2 is what ProcessSingle forwards for a lift, so a view that saw the first finger go
    // down is told that it ended.
    if (m_host->HandlesView(m_mapService)) m_host->ForwardTouch(m_mapService, 2, e.x, e.y);
    m_host->EndPendingState();
    if (m_host->IsPanelDragging()) m_host->EndPanelDrag();
  }
  AddHistory(e);
  if (m_mapMoved && m_host->HasNavigation()) EndMoved();
}

void CTQ7CommonUiTouchHandler::EndMoved() {
  m_mapMoved = false;
  // Only a drag that began ends (the end of none would stop the map's
  // last turn or zoom step).
  if (m_dragStarted) m_host->EndDrag(m_mapService);
  m_dragStarted = false;
}

// Returns true when the event is used up, either as jitter or as a single-finger move. The jitter
// limit applies while the stored event is still the down: at 96 dpi, 3 pixels (0.79 mm) are
// swallowed and 4 pixels (1.06 mm) pass. After that, small moves pass as well.
bool CTQ7CommonUiTouchHandler::Move(const TTouchEvent& ev) {
  TTouchEvent e = ev;
  auto it = m_pointers.find(e.id);
  if (it != m_pointers.end()) {
    if (it->second.kind == kDown) {
      const double dx = std::fabs(PxToMm(e.x - it->second.x)), dy = std::fabs(PxToMm(e.y - it->second.y));
      if (dx < kTapSlopMm && dy < kTapSlopMm) return true;
    }
    e.px = it->second.x, e.py = it->second.y;
    it->second = e;
  }
  if (m_active.size() == 1 && !m_twoFinger) {
    // The held-back down must come first, because MoveProcessing relies on the control and the
    // start point that DownProcessing records.
    Flush(true);
    ProcessSingle(e);
    return true;
  }
  return false;
}

void CTQ7CommonUiTouchHandler::Up(const TTouchEvent& e) {
  const auto at = std::find(m_active.begin(), m_active.end(), e.id);
  // The finger's place in the order of touching. Only the first two drive a gesture, so lifting a
  // third one leaves the measurements alone.
  const long index = at == m_active.end() ? -1 : long(at - m_active.begin());
  if (at != m_active.end()) m_active.erase(at);
  m_pointers.erase(e.id);
  AddHistory(e);

  // Looks for a two-finger double tap. ProcessSingle clears the history when it handles an event,
  // so single-finger touches in between break the pattern.
  if (m_history.size() == kHistory) {
    static const int32 kinds[kHistory] = {kDown, kDown, kUp, kUp, kDown, kDown, kUp, kUp};
    bool match = true;
    for (size_t i = 0; i < kHistory; ++i) match = match && m_history[i].kind == kinds[i];
    if (match && !m_host->ClaimsView(m_mapService) &&
        m_history.back().time - m_history.front().time < m_doubleTapWindow) {
      // Each tap is placed at the midpoint of its two lift positions, entries 2 and 3 for the
      // first tap and 6 and 7 for the second.
      const int32 x1 = (m_history[2].x + m_history[3].x) / 2, y1 = (m_history[2].y + m_history[3].y) / 2;
      const int32 x2 = (m_history[6].x + m_history[7].x) / 2, y2 = (m_history[6].y + m_history[7].y) / 2;
      const int32 limit = MmToPx(kDoubleTapMm);
      if (std::abs(x1 - x2) < limit && std::abs(y1 - y2) < limit) {
        const int32 level = m_host->GetZoomLevel(m_mapService);
        MapAction(2, x2, y2);
        m_host->UpdateLayout(m_mapService);
        const TXy o = TransformToOriginal(x2, y2);
        // Zooms out around the second tap. From level 12 this goes to 4; from level 5 the result
        // would be -3 and is held at 0.
        m_host->ZoomAt(m_mapService, o.x, o.y, std::max(level - kZoomStep, 0), -1);
      }
      m_pending.clear();
      m_history.clear();
    }
  }

  if (m_active.empty()) {
    // Tilting changes a stored setting at every step; it is flushed once here, when the last
    // finger has left.
    if (m_settingsChanged) {
      m_settingsChanged = false;
      m_host->FlushSettings();
    }
    if (m_twoFinger && m_mapMoved) EndMoved();
    // m_twoFinger stays set until no finger is left, so the finger remaining after a pinch neither
    // pans the map nor counts as a tap. For a plain touch, the waiting down is delivered before
    // its lift.
    if (!m_twoFinger) {
      Flush(true);
      ProcessSingle(e);
    } else {
      m_pending.clear();
    }
    m_twoFinger = false;
    ResetTwoFinger();
  } else if (index == 0 || index == 1) {
    ResetTwoFinger();
  }
}

// Forgets the measurements of a gesture; -1 stands for "not measured yet". The pinch and tilt
// thresholds are in mm, the rotation threshold in degrees. Once one kind of gesture is recognised,
// it changes these values to favour itself.
void CTQ7CommonUiTouchHandler::ResetTwoFinger() {
  m_tiltStartY = -1;
  m_tiltStartAngle = -1;
  m_tiltDirection = 0;
  m_lastDistance = m_referenceDistance = m_referenceAngle = -1;
  m_pinchThreshold = 3.0f, m_tiltThreshold = 3.0f, m_rotationThreshold = 5.0f;
  m_pinchLevel = -1;
  m_pinchStart = -1;
}

void CTQ7CommonUiTouchHandler::OnTimer() { Flush(false); }

// Delivers waiting events in the order they came: all of them, or just those that have waited
// kHoldBackMs. The timer is started again for the rest. During a two-finger gesture the queue is
// left for TouchEvent or Up to discard.
void CTQ7CommonUiTouchHandler::Flush(bool all) {
  if (m_twoFinger) {
    if (all) m_holdBack.Stop();
    return;
  }
  m_holdBack.Stop();
  const int64 now = m_host ? m_host->NowMs() : 0;
  while (!m_pending.empty()) {
    // A copy, because the queue entry is erased before the event is processed.
    const TTouchEvent e = m_pending.front();
    if (!all && now - e.time < kHoldBackMs) break;
    m_pending.erase(m_pending.begin());
    ProcessSingle(e);
  }
  if (!m_pending.empty()) m_holdBack.Start(kHoldBackMs, 0, 0);
}

// Common path of single-finger events. When DownProcessing or UpProcessing returns true, the event
// is used up and is not forwarded to the view; moves always go on to the forwarding test.
void CTQ7CommonUiTouchHandler::ProcessSingle(const TTouchEvent& e) {
  if (m_twoFinger || !m_host || !m_host->HasScene() || !m_mapService || !m_host->HasNavigation() ||
      !m_host->HasNavLayout())
    return;
  m_history.clear();
  m_host->SetBubbleTouch(e.x, e.y, false);
  if (e.kind == kUp) {
    if (UpProcessing(e)) {
      m_lastKind = e.kind;
      return;
    }
  } else if (e.kind == kMove) {
    MoveProcessing(e);
  } else if (e.kind == kDown) {
    if (DownProcessing(e)) {
      m_lastKind = e.kind;
      return;
    }
  }
  // A set bit in forwardingMask withholds that kind of event: 1 for down, 2 for move, 4 for up. A
  // mask of 1 therefore withholds the down alone.
  const int32 bit = e.kind == kDown ? 1 : e.kind == kMove ? 2 : 4;
  if (!(forwardingMask & bit) && !m_host->IsInputBlocked() && m_host->HandlesView(m_mapService))
    m_host->ForwardTouch(m_mapService, e.kind == kUp ? 2 : 0, e.x, e.y);
  m_lastKind = e.kind;
}

bool CTQ7CommonUiTouchHandler::DownProcessing(const TTouchEvent& e) {
  if (m_host->IsFollowingPosition(m_mapService)) m_host->EndPendingState();
  // A first tap time of 0 means that no tap is open. A down within the window counts as the second
  // tap, and the first tap's time and place are kept for the comparison at the lift.
  if (m_firstTapTime == 0 || e.time - m_firstTapTime > m_doubleTapWindow) {
    m_firstTapTime = e.time;
    m_firstTapX = e.x, m_firstTapY = e.y;
    m_secondTap = false;
  } else {
    m_secondTap = true;
  }
  m_lastX = e.x, m_lastY = e.y;
  forwardingMask = m_host->HandlesView(m_mapService) ? 0 : 1;
  const TXy o = TransformToOriginal(e.x, e.y);
  m_downControl = m_host->HitTest(m_mapService, o.x, o.y);
  const bool ar = m_host->IsARView(m_mapService);
  if (ar) {
    if (m_downControl == -1 || m_downControl == 49) return false;
    // A control pressed in the AR view must not count as the first half of a double tap.
    m_firstTapTime = 0;
    m_host->EndPendingState();
  } else if (m_downControl == -1 && m_host->IsZoomInProgress()) {
    // The touch is meant for the running zoom: nothing else reacts to this down, and UpProcessing
    // cancels the zoom when the finger lifts.
    return true;
  }
  if (m_downControl == -1 || m_downControl == 6) {
    if (m_host->IsAnimating(m_mapService)) m_host->CancelMapOperation(m_mapService);
    // Leaves position following as soon as the finger is on the map or on control 6, before any
    // movement.
    MapAction(2, e.x, e.y);
  }
  switch (m_downControl) {
    case 49:
      forwardingMask = 0;
      m_host->CloseBubble();
      break;
    case 4: case 27: case 31: case 41: case 42: case 44: case 45: case 46:
      // Pressed: the action runs when the finger lifts on the same control.
      break;
    case 9: case 19: case 23: case 24: case 37: case 38:
      m_host->ResetPanelDrag();
      break;
    case 0:
      m_host->SetBubbleTouch(e.x, e.y, true);
      m_host->Refresh(m_mapService);
      break;
    case -1:
      forwardingMask = 0;
      if (m_host->IsAnimating(m_mapService)) {
        m_host->CancelMapOperation(m_mapService);
        m_downProcessed = true;
        return false;
      }
      // Arms the tap that UpProcessing turns into a map bubble. The start has to lie below the
      // map's top edge, and a second tap is left to the double-tap test.
      if (!m_secondTap && e.y > m_host->GetMapTop(m_mapService)) {
        m_longPressArmed = true;
      } else {
        m_longPressArmed = false;
        m_host->EndPendingState();
      }
      break;
    default:
      break;
  }
  m_downProcessed = true;
  return false;
}

// Any movement disarms the bubble tap. Panel controls drag their panel, three further controls
// ignore movement, and the others turn into a map pan.
void CTQ7CommonUiTouchHandler::MoveProcessing(const TTouchEvent& e) {
  m_longPressArmed = false;
  if (m_downControl == 0) m_host->Refresh(m_mapService);
  m_downProcessed = false;
  switch (m_downControl) {
    case 9: case 19: case 23: case 24: case 37: case 38:
      // m_lastX is not advanced here, so the panel receives the whole offset since the down, not
      // the step since the last move.
      m_host->DragPanel(e.x - m_lastX);
      m_host->Refresh(m_mapService);
      return;
    case 27: case 31: case 35:
      return;
    default:
      break;
  }
  // The pressed control is given up, so the lift at the end of the pan does not trigger it.
  m_downControl = -1;
  if (m_host->IsARView(m_mapService)) return;
  // Action 2 must precede action 4, which does nothing while the map is not marked as moved. The
  // layout is refreshed at the first step of a drag only.
  MapAction(2, e.x, e.y);
  const bool started = m_dragStarted;
  MapAction(4, e.x, e.y);
  if (!started) m_host->UpdateLayout(m_mapService);
}

// Order matters: a running zoom is cancelled first, then the pressed control gets its lift, and
// only what remains is judged as a map tap. The outcomes all return true, so lifts are not
// forwarded by ProcessSingle.
bool CTQ7CommonUiTouchHandler::UpProcessing(const TTouchEvent& e) {
  m_host->SetBubbleTouch(kNoPoint, kNoPoint, false);
  m_host->EndPendingState();
  if (m_downControl == -1 && m_host->IsZoomInProgress()) {
    m_host->CancelZoom();
    return true;
  }
  const TXy o = TransformToOriginal(e.x, e.y);
  const bool dragging = m_host->IsPanelDragging();
  // While a panel is dragged, the lift counts as being on the pressed control wherever the finger
  // is, so the drag ends in the switch below.
  const int32 upControl = dragging ? m_downControl : m_host->HitTest(m_mapService, o.x, o.y);
  if (m_downControl != -1 && m_downControl == upControl) {
    const int32 c = m_downControl;
    switch (c) {
      case 0:
        m_host->TapBubble(m_mapService, o.x, o.y);
        break;
      case 6: case 7: case 8:
        MapAction(3, e.x, e.y);
        break;
      case 9: case 23: case 24: case 19: case 37: case 38:
        if (dragging) {
          m_host->EndPanelDrag();
        } else if (c == 9 || c == 23 || c == 24) {
          // Without a drag, controls 23 and 24 are reported as 19, and so is 9 unless the current
          // item type is 2, when it is reported as 37.
          m_host->PressControl(m_mapService, c == 9 && m_host->GetCurrentItemType() == 2 ? 37 : 19, o.x, o.y);
        } else {
          m_host->PressControl(m_mapService, c, o.x, o.y);
        }
        break;
      case 36:
        if (std::fabs(PxToMm(e.x - m_lastX)) < kSwipeMm)
          m_host->PressControl(m_mapService, c, o.x, o.y);
        else
          m_host->Swipe(m_mapService, e.x > m_lastX ? 1 : 0);
        break;
      default:
        m_host->PressControl(m_mapService, c, o.x, o.y);
        break;
    }
    m_downControl = -1;
    return true;
  }
  if (dragging) m_host->EndPanelDrag();
  if (m_host->IsARView(m_mapService)) return true;
  m_host->UpdateLayout(m_mapService);
  const bool bubbleAtDown = m_downControl == 0;
  m_downControl = -1;
  if (bubbleAtDown) {
    m_bubblePending = true;
    // The missing point and the largest time both make HideBubble close the bubble instead of
    // moving it.
    PostBubble(kNoPoint, kNoPoint, std::numeric_limits<uint64>::max());
    return true;
  }
  // A lift at or above the map's top edge ends a movement but selects no point.
  if (e.y <= m_host->GetMapTop(m_mapService)) {
    if (m_mapMoved) EndMoved();
    return true;
  }
  if (m_mapMoved) EndMoved();
  if (m_secondTap) {
    const int32 limit = MmToPx(kDoubleTapMm);
    // Compares this lift with the down of the first tap: at 96 dpi both offsets must be below 38
    // pixels. A second tap that is too late or too far away is treated as a new single tap
    // instead.
    if (e.time - m_firstTapTime <= m_doubleTapWindow && std::abs(e.x - m_firstTapX) < limit &&
        std::abs(e.y - m_firstTapY) < limit) {
      m_holdBack.Stop();
      m_host->EndPendingState();
      MapAction(11, e.x, e.y);
      m_firstTapTime = 0;
      m_secondTap = false;
      return true;
    }
    m_longPressArmed = true;
  }
  m_secondTap = false;
  // A bubble needs a lift that follows a down directly.
  if (m_lastKind == kMove || !m_longPressArmed) return true;
  m_longPressArmed = false;
  m_bubblePending = true;
  if (m_doubleTapWindow == kControlTapMs) {
    // The tap began on a control: no double tap follows, the bubble moves now.
    m_bubblePending = false;
    // m_bubbleHoldTime is the time until which a further tap moves no bubble. A tap inside that
    // span resets it to 0, so the next tap works again.
    if (uint64(e.time) > uint64(m_bubbleHoldTime)) {
      const TXy p = TransformToOriginal(e.x, e.y);
      tap.pending = true, tap.x = e.x, tap.y = e.y;
      GetTouchDownPosition(tap.latitude, tap.longitude);
      tapToProcess = true;
      m_host->SelectMapPoint(m_mapService, p.x, p.y);
      m_bubbleHoldTime = e.time + kBubbleMs;
    } else {
      m_bubbleHoldTime = 0;
    }
    return true;
  }
  // The bubble is posted with a delay, so the second tap of a double tap can still withdraw it by
  // clearing m_bubblePending. Within the hold time the posted call closes the bubble instead.
  if (uint64(e.time) > uint64(m_bubbleHoldTime))
    PostBubble(e.x, e.y, uint64(e.time));
  else
    PostBubble(kNoPoint, kNoPoint, uint64(e.time));
  return true;
}

// A posted call is not withdrawn one by one; it finds m_bubblePending cleared and then does
// nothing.
void CTQ7CommonUiTouchHandler::PostBubble(int32 x, int32 y, uint64 time) {
  tq7PEmulTimer::CallLater(kBubbleMs, tq7std::procedure<void>(this, &CTQ7CommonUiTouchHandler::HideBubble, x, y, time));
}

// Despite its name it also moves the bubble: with a valid point and time it selects the map point
// there, otherwise it closes the bubble. The first call to arrive consumes the pending flag.
void CTQ7CommonUiTouchHandler::HideBubble(int32 x, int32 y, uint64 time) {
  if (!m_bubblePending || !m_host) return;
  m_bubblePending = false;
  const bool show = x != kNoPoint && y != kNoPoint && m_mapService && time != std::numeric_limits<uint64>::max();
  if (!show) {
    m_host->CloseBubble();
    return;
  }
  TQ7_LOG(TQ7_LOG_INFO, "CTQ7CommonUiTouchHandler::HideBubble(): newBubbleX = %d, newBubbleY = %d", x, y);
  const TXy o = TransformToOriginal(x, y);
  // The tap data keep the rotated point, whereas the host call below gets the point turned back.
  tap.pending = true, tap.x = x, tap.y = y;
  GetTouchDownPosition(tap.latitude, tap.longitude);
  tapToProcess = true;
  m_host->SelectMapPoint(m_mapService, o.x, o.y);
  if (m_doubleTapWindow == kControlTapMs) m_bubbleHoldTime = int64(time) + kBubbleMs;
}

// Compares the first two fingers with the last recognised step and picks a gesture. Tilt is tested
// first and excludes the others; a rotation and a pinch may both result from one event.
void CTQ7CommonUiTouchHandler::TwoFingerAnalysis() {
  if (m_active.size() < 2) return;
  const auto a = m_pointers.find(m_active[0]), b = m_pointers.find(m_active[1]);
  if (a == m_pointers.end() || b == m_pointers.end()) return;
  const TTouchEvent& p0 = a->second;
  const TTouchEvent& p1 = b->second;
  const int32 cx = (p0.x + p1.x) / 2, cy = (p0.y + p1.y) / 2;
  const int32 dx = p0.x - p1.x, dy = p0.y - p1.y;
  // Screen y grows downwards, hence the minus sign: a first finger straight above the second gives
  // 90 degrees, straight below it -90.
  const int32 angle = dx == 0 && dy == 0 ? 0 : int32(std::lround(std::atan2(-double(dy), double(dx)) * 180.0 / kPi));
  const float distance = float(std::sqrt(double(dx) * dx + double(dy) * dy));
  // Tilt and Pinch set the reference angle back to -1, so the move after them measures angle,
  // distance and zoom level afresh.
  if (m_referenceAngle == -1) {
    m_referenceAngle = float(angle);
    m_referenceDistance = distance;
    m_lastDistance = distance;
    m_pinchLevel = m_host->GetZoomLevel(m_mapService);
  }
  // The fingers' displacements since the last step of the gesture (each
  // event moves one finger).
  const int32 ymove = (p1.y - m_fingers[3]) * (p0.y - m_fingers[1]);
  const int32 xmove = (p1.x - m_fingers[2]) * (p0.x - m_fingers[0]);
  // ymove multiplies both fingers' vertical displacements, so it is positive when they move the
  // same way: 4 and 5 pixels up give 20, opposite directions -20. At 96 dpi the starting threshold
  // of 3 mm is 11, so 20 qualifies, provided the finger spacing has changed by less than 10 mm.
  const bool tiltCandidate =
      ymove >= MmToPx(m_tiltThreshold) && std::fabs(m_referenceDistance - distance) < MmToPx(kDoubleTapMm);
  const int32 dir = (p0.y - m_fingers[1]) < 0 ? -1 : 1;
  // Changing direction restarts the tilt from the current midpoint and angle, so the view reacts
  // at once instead of first undoing the earlier travel.
  if (ymove >= 1 && (m_tiltStartY < 0 || (m_tiltDirection != 0 && dir != m_tiltDirection))) {
    m_tiltStartY = cy;
    m_tiltStartAngle = float(m_host->GetTilt(m_mapService));
    m_tiltDirection = dir;
  }
  if (tiltCandidate && m_tiltStartY >= 0) {
    Tilt(cy, dir);
    SetFingerAnchors();
  } else {
    // Brought into the range -180 to 180: from 170 to -175 degrees the difference is -345, which
    // becomes a turn of 15.
    int32 turn = angle - int32(m_referenceAngle);
    while (turn > 180) turn -= 360;
    while (turn < -180) turn += 360;
    if (std::abs(turn) >= m_rotationThreshold) {
      Rotate(cx, cy, angle);
      SetFingerAnchors();
    }
    // Fingers moving the same way sideways are not pinching, unless their vertical motions oppose
    // each other.
    if ((xmove < 1 || ymove < 0) && std::fabs(m_lastDistance - distance) > MmToPx(m_pinchThreshold))
      Pinch(p0, p1, cx, cy, distance, distance > m_lastDistance);
  }
}

// Stores the positions that the next displacements are measured from. Moves that lead to no
// gesture leave them alone, so slow motion adds up until it passes a threshold.
void CTQ7CommonUiTouchHandler::SetFingerAnchors() {
  if (m_active.size() < 2) return;
  const auto a = m_pointers.find(m_active[0]), b = m_pointers.find(m_active[1]);
  if (a == m_pointers.end() || b == m_pointers.end()) return;
  m_fingers[0] = a->second.x, m_fingers[1] = a->second.y, m_fingers[2] = b->second.x, m_fingers[3] = b->second.y;
}

void CTQ7CommonUiTouchHandler::Tilt(int32 cy, int32 dir) {
  m_host->StopAnimation(m_mapService);
  m_host->CancelMapOperation(m_mapService);
  int32 w = 0, h = 0;
  m_host->GetViewSize(m_mapService, w, h);
  // Guards the division below against a view without height.
  if (h <= 0) h = 1;
  // Fingers moving up tilt the view towards the plan view's 90 degrees
  // less; down towards it.
  const double sign = cy < m_tiltStartY ? -1.0 : 1.0;
  // A move over the full view height would be 90 degrees. With a height of 480, going from 200 up
  // to 120 takes off 15 degrees, so a start at 60 becomes 45.
  double tilt = sign * 90.0 * std::abs(m_tiltStartY - cy) / h + m_tiltStartAngle;
  if (!m_host->IsFollowingPosition(m_mapService)) m_host->SetFocusAtCentre(m_mapService);
  // Moving down past 75 degrees snaps to the plan view. The view's own minimum is applied last.
  if (tilt >= 75.0 && dir > 0) tilt = 90.0;
  if (tilt > 90.0) tilt = 90.0;
  const double lowest = m_host->GetMinTilt(m_mapService);
  if (tilt < lowest) tilt = lowest;
  m_host->SetTilt(m_mapService, tilt);
  m_host->StoreTilt(int32(std::lround(tilt)));
  m_settingsChanged = true;
  // Rotation is measured anew after a tilt and now needs 15 degrees, so that uneven fingers do not
  // turn the map while tilting.
  m_referenceAngle = -1;
  m_rotationThreshold = 15.0f, m_pinchThreshold = 3.0f, m_tiltThreshold = 3.0f;
}

void CTQ7CommonUiTouchHandler::Rotate(int32 cx, int32 cy, int32 angle) {
  m_host->MakeRotatable(m_mapService);
  MapAction(2, cx, cy);
  const TXy o = TransformToOriginal(cx, cy);
  // The unwrapped difference will do here, because the result is reduced to 0 to 359: rotation 10
  // with a change from 170 to -175 gives -335 and then 25, a turn of 15.
  int32 r = m_host->GetRotation(m_mapService) + (angle - int32(m_referenceAngle));
  r %= 360;
  if (r < 0) r += 360;
  m_host->SetRotation(m_mapService, o.x, o.y, r);
  // The reference follows the fingers, so the next step adds just the new part. One degree is
  // enough from now on, while pinch and tilt need 9 mm.
  m_referenceAngle = float(angle);
  m_rotationThreshold = 1.0f, m_pinchThreshold = 9.0f, m_tiltThreshold = 9.0f;
  m_tiltStartY = -1;
}

// Zooms in coarse level steps when the fingers move fast and otherwise lets the map follow them.
// The caller must not move the anchors beforehand, since the old ones are used as the previous
// finger positions.
void CTQ7CommonUiTouchHandler::Pinch(const TTouchEvent& a, const TTouchEvent& b, int32 cx, int32 cy, float distance,
                                     bool apart) {
  m_host->ClearRoutesShown();
  m_host->CancelMapOperation(m_mapService);
  m_pinchThreshold = 1.0f, m_rotationThreshold = 50.0f, m_tiltThreshold = 9.0f;
  m_referenceAngle = -1;
  m_tiltStartY = -1;
  const int64 now = m_host->NowMs();
  if (m_pinchStart < 0) m_pinchStart = now;
  // A pinch begun in this very millisecond counts one.
  const int64 elapsed = std::max<int64>(1, now - m_pinchStart);
  const float dd = std::fabs(distance - m_lastDistance);
  float f = 1.0f;
  // Speed factor, counted from the start of the pinch and related to 15 mm per second. At 96 dpi,
  // a change of 57 pixels after 500 ms gives 2, so two levels are skipped. Changes up to 6 mm keep
  // the factor at 1, and the next line limits it to 5.
  if (dd > MmToPx(6.0)) f = float(dd * 1000.0 / (double(elapsed) * std::max(1, MmToPx(15.0))));
  f = std::min(5.0f, std::max(1.0f, f));
  // With both fingers on one point there was no distance to compare with; only the new values are
  // stored.
  if (m_lastDistance != 0) {
    const int32 step = int32(f);
    const int32 maxLevel = m_host->GetMaxZoomLevel(m_mapService);
    int32 level = apart ? std::min(m_pinchLevel + step, maxLevel) : (m_pinchLevel - step > 0 ? m_pinchLevel - step : 0);
    // Factors below 2 truncate to a step of 1 and take the finger-following branch.
    if (step != 1) {
      const TXy o = TransformToOriginal(cx, cy);
      m_host->ZoomAt(m_mapService, o.x, o.y, level, int32((f - 1) * 250 + 100));
    } else {
      // From the points the map last followed, so that no finger motion
      // between two pinch steps is lost.
      const TXy pa = TransformToOriginal(m_fingers[0], m_fingers[1]), pb = TransformToOriginal(m_fingers[2], m_fingers[3]);
      const TXy ca = TransformToOriginal(a.x, a.y), cb = TransformToOriginal(b.x, b.y);
      const int32 previous[4] = {pa.x, pa.y, pb.x, pb.y};
      const int32 current[4] = {ca.x, ca.y, cb.x, cb.y};
      m_host->FollowFingers(m_mapService, previous, current);
      level = m_host->GetZoomLevel(m_mapService);
    }
    m_pinchLevel = level;
  }
  m_fingers[0] = a.x, m_fingers[1] = a.y, m_fingers[2] = b.x, m_fingers[3] = b.y;
  m_lastDistance = distance;
}

// Does nothing without navigation. Actions 2, 4 and 5 form a sequence: leave following, drag, end.
// Action 3 returns to the position and 11 zooms in around the point.
void CTQ7CommonUiTouchHandler::MapAction(int32 action, int32 x, int32 y) {
  if (!m_host || !m_host->HasNavigation()) return;
  switch (action) {
    case 1:
      m_host->CancelMapOperation(m_mapService);
      return;
    case 2:
      if (m_host->IsARView(m_mapService)) return;
      // Repeated calls during one movement are harmless: following is left once, until EndMoved
      // clears the flag.
      if (m_mapMoved) return;
      m_host->LeaveFollowing(m_mapService);
      m_host->Refresh(m_mapService);
      m_mapMoved = true;
      StartFollowTimer();
      return;
    case 3:
      m_host->CloseBubble();
      if (m_mapMoved) EndMoved();
      m_host->ReturnToPosition(m_mapService);
      m_host->Refresh(m_mapService);
      return;
    case 4: {
      if (!m_mapMoved) return;
      if (!m_dragStarted) {
        m_host->BeginDrag(m_mapService);
        m_dragStarted = true;
        m_host->ClearRoutesShown();
      }
      // Drags from the last point to the new one and then advances the last point, so successive
      // moves join without gaps. Both ends are turned back to the view's own coordinates first.
      const TXy from = TransformToOriginal(m_lastX, m_lastY), to = TransformToOriginal(x, y);
      m_host->DragFromTo(m_mapService, from.x, from.y, to.x, to.y);
      m_lastX = x, m_lastY = y;
      return;
    }
    case 5:
      if (m_mapMoved) EndMoved();
      return;
    case 11: {
      // Withdraws the bubble that the first tap of this double tap has posted.
      m_bubblePending = false;
      const int32 level = m_host->GetZoomLevel(m_mapService), maxLevel = m_host->GetMaxZoomLevel(m_mapService);
      MapAction(2, x, y);
      m_host->UpdateLayout(m_mapService);
      const TXy o = TransformToOriginal(x, y);
      // The level was read before following was left; 10 becomes 18, or the view's highest level
      // if that is lower.
      m_host->ZoomAt(m_mapService, o.x, o.y, std::min(level + kZoomStep, maxLevel), -1);
      m_host->ClearRoutesShown();
      return;
    }
    default:
      return;
  }
}

}  // namespace tq7CommonUi
