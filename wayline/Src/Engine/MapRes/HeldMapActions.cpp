/*
 * Switches held zoom, move and camera actions on and off in a shared bit set, and turns the set
 * bits into controller steps. Starting one group first asks conflicting groups to stop. A stop
 * picks the bits to clear from the mode stored in its group, so that mode must stay unchanged
 * until the stop is done. The scale animator at the end stands apart: Request sets up a curve in
 * log scale, and Value and Slope read it at a given time.
 */
#include "Engine/MapRes/HeldMapActions.h"

#include <algorithm>
#include <cmath>

const double CHeldMapActions::kMotionDefaults[9] = {1.0, 1.0, 20.0, 1.0, 1.0, 6000000.0, 0.005, 1.0, 20.0};

namespace {

uint32 MoveBit(int32 mode) {
  static const uint32 kBits[4] = {eHA_Move0, eHA_Move1, eHA_Move2, eHA_Move3};
  return mode >= 0 && mode < 4 ? kBits[mode] : 0;
}

uint32 CameraBit(int32 mode) { return mode >= 0 && mode < 8 ? uint32(eHA_Camera0) << mode : 0; }

uint32 ZoomBit(int32 mode) {
  switch (mode) {
    case 0: return eHA_ZoomIn;
    case 1: return eHA_ZoomOut;
    case 2: return eHA_GestureZoom;
    default: return 0;
  }
}

}  // namespace

// While a step is in progress the first stop sets the count to 2, the second to 1, and the third
// finishes. A caller that sets the count to 1 beforehand finishes at once, as does a gesture.
bool CHeldMapActions::StopMayFinish(TGroup& g, bool gesture) {
  if (!m_pHost->IsStepFinished() && g.countdown != 1 && !gesture) {
    g.countdown = g.countdown == 0 ? 2 : 1;
    return false;
  }
  return true;
}

void CHeldMapActions::FinishStop(TGroup& g) {
  m_pHost->SetMotionParameters(kMotionDefaults);
  g.active = false;
  g.countdown = 0;
  m_pHost->RequestFullRedraw();
  if (m_pHost->HasMapAndRenderer()) m_pHost->UpdateVisibility();
}

void CHeldMapActions::StartZoom(int32 mode) {
  if (m_pHost->IsAnimating()) return;
  if ((mode == 0 && m_pHost->AtZoomInLimit()) || (mode == 1 && m_pHost->AtZoomOutLimit())) return;
  if (m_move.active) StopMove();
  if (m_camera.active) StopCamera();
  // The count of 1 lets the stop finish even in mid-step. It has to run before the mode is
  // overwritten, or the old mode's bit would stay set.
  if (m_zoom.active && m_zoom.mode != mode) {
    m_zoom.countdown = 1;
    StopZoom();
  }
  if (mode == 2) m_pHost->BeginGestureZoom();
  // the limits are asked again: the stops above may have moved the view
  if ((mode == 0 && m_pHost->AtZoomInLimit()) || (mode == 1 && m_pHost->AtZoomOutLimit())) {
    if (m_zoom.active) StopZoom();
    return;
  }
  Set(ZoomBit(mode));
  m_zoom.active = true;
  m_zoom.mode = mode;
  // Drops a stop still counting down, so an action started again in the same mode keeps running.
  m_zoom.countdown = 0;
}

void CHeldMapActions::StopZoom() {
  if (!m_zoom.active) return;
  // During an animation a stop ends only the animation; the group stays active and its bit set
  // until a later stop.
  if (m_pHost->IsAnimating()) {
    m_pHost->StopAnimation();
    return;
  }
  if (!StopMayFinish(m_zoom, m_zoom.mode == 2)) return;
  Clear(ZoomBit(m_zoom.mode));
  FinishStop(m_zoom);
}

void CHeldMapActions::StartMove(int32 mode) {
  if (m_pHost->IsAnimating()) return;
  if (m_zoom.active) StopZoom();
  if (m_camera.active) StopCamera();
  if (m_move.active && m_move.mode != mode) {
    m_move.countdown = 1;
    StopMove();
  }
  Set(MoveBit(mode));
  m_move.active = true;
  m_move.mode = mode;
  m_move.countdown = 0;
  m_pHost->UpdateVisibility();
}

void CHeldMapActions::StopMove() {
  if (!m_move.active || m_pHost->IsAnimating()) return;
  if (!StopMayFinish(m_move, false)) return;
  // MoveBit gives 0 for mode 4, so that mode needs the whole mask to clear anything.
  Clear(m_move.mode == 4 ? uint32(eHA_AllMoves) : MoveBit(m_move.mode));
  FinishStop(m_move);
}

void CHeldMapActions::StartCamera(int32 mode) {
  if (m_pHost->IsAnimating() || m_pHost->GetAltitude() >= m_pHost->GetAltitudeThreshold()) return;
  if (mode == 0 && m_pHost->GetTilt() > 89.999f) return;
  if (mode == 1 && m_pHost->GetTilt() < m_pHost->GetMinTilt() + 0.001f) return;
  if (m_zoom.active && m_zoom.mode != 2) StopZoom();
  if (m_move.active) StopMove();
  if (m_camera.active && m_camera.mode != mode) {
    m_camera.countdown = 1;
    StopCamera();
  }
  Set(CameraBit(mode));
  m_camera.active = true;
  m_camera.mode = mode;
  m_camera.countdown = 0;
  m_pHost->UpdateVisibility();
}

void CHeldMapActions::StopCamera() {
  if (!m_camera.active || m_pHost->IsAnimating()) return;
  if (!StopMayFinish(m_camera, false)) return;
  Clear(m_camera.mode == 8 ? uint32(eHA_AllCameras) : CameraBit(m_camera.mode));
  const float tilt = m_pHost->GetTilt();
  if (std::fabs(tilt - 90.0f) > 0.001f) m_pHost->SetTiltSetup(tilt);
  FinishStop(m_camera);
}

bool CHeldMapActions::Apply(uint32 bits, bool viewReady, IHeldActionHost& host, CHeldMapActions* actions) {
  if (!viewReady || host.IsAnimating() || !bits) return false;
  bool changed = false;
  static const int32 kMoveModes[4] = {2, 3, 0, 1};  // bits 1, 2, 4, 8
  for (int32 i = 0; i < 4; ++i) {
    if (!(bits & (1u << i))) continue;
    host.ViewMove(kMoveModes[i]);
    // the move group follows a move started by other means (modes 2, 3)
    if (i < 2 && actions && !actions->m_move.active) {
      // Without this StopMove would return early and leave the bit set.
      actions->m_move.active = true;
      actions->m_move.mode = kMoveModes[i];
    }
    changed = true;
  }
  for (int32 i = 0; i < 2; ++i) {
    if (!(bits & (uint32(eHA_ZoomIn) << i))) continue;
    const bool in = i == 0;
    if (in ? host.AtZoomInLimit() : host.AtZoomOutLimit()) {
      if (actions) actions->StopZoom();
    } else {
      host.ZoomStep(in);
    }
    changed = true;
  }
  // The gesture zoom bit (16384) lies above the last camera bit (8192) and has no step here, so
  // alone it yields false.
  for (int32 mode = 0; mode < 8; ++mode) {
    if (!(bits & CameraBit(mode))) continue;
    host.CameraStep(mode);
    host.RequestRedraw();
    changed = true;
  }
  return changed;
}

double CScaleAnimator::Duration(double target, double current) {
  // Clamping keeps the logarithms finite for a zero or negative scale. Doubling the scale gives
  // 0.693^0.85 = 0.73, about 1098 ms; ratios below about 1.56 get the 750 ms floor.
  const double a = std::clamp(target, kMinScale, kMaxScale), b = std::clamp(current, kMinScale, kMaxScale);
  return std::max(750.0, 1500.0 * std::pow(std::fabs(std::log(a) - std::log(b)), 0.85));
}

double CScaleAnimator::Value(double now) const {
  if (!m_running) return m_to;
  const double t = m_duration > 0 ? std::clamp((now - m_t0) / m_duration, 0.0, 1.0) : 1.0;
  // With k = 5, half the time covers 1 - 0.5^5, about 97% of the way.
  return m_from + (m_to - m_from) * (1.0 - std::pow(1.0 - t, m_k));
}

double CScaleAnimator::Slope(double now) const {
  if (!m_running || m_duration <= 0) return 0;
  const double t = std::clamp((now - m_t0) / m_duration, 0.0, 1.0);
  return (m_to - m_from) * m_k * std::pow(1.0 - t, m_k - 1.0) / m_duration;
}

void CScaleAnimator::Request(double target, double current, double now) {
  const double a = std::log(std::clamp(target, kMinScale, kMaxScale));
  if (IsRunning(now)) {
    if (a == m_to) return;
    const double v = Value(now);
    // Keeps the division for k away from a distance near zero.
    if (std::fabs(a - v) < 0.001) return;
    const double duration = Duration(target, std::exp(v));
    // Picks k so that the new curve starts at the old one's speed: a slope of 0.002 per ms over
    // 1500 ms and a distance of 1 gives k = 3. A reversed direction makes k negative, and below 1
    // the curve would speed up towards its end; both take the fresh start with k = 5.
    const double k = Slope(now) * duration / (a - v);
    if (k >= 1.0) {
      m_from = v;
      m_to = a;
      m_t0 = now;
      m_duration = duration;
      m_k = k;
      return;
    }
  }
  m_from = std::log(std::clamp(current, kMinScale, kMaxScale));
  m_to = a;
  m_t0 = now;
  m_duration = Duration(target, current);
  m_k = 5;
  m_running = true;
}
