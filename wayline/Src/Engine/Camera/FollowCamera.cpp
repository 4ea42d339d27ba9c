// The following camera of navigation: the vehicle stays under the screen
// pivot, the map turns with its heading, the altitude glides to the wanted
// one along an attenuating curve in log space, and the view tilts flatter
// near manoeuvres. In the augmented-reality view the eye sits at eye height.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "Engine/Camera/MapController.h"
#include "Platform/Logger.h"
#include "Platform/Timers.h"

namespace {
const double kPi = 3.14159265358979323846;
const double kDegToRad = kPi / 180;
const float kMinAltitude = 4.539993e-5f, kMaxAltitude = 485165184.0f;  // e^-10, e^20

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; the cast alone would cut toward
// zero.
int32 RoundHalfAway(double v) { return int32(v > 0 ? v + 0.5 : v - 0.5); }
float ClampAltitude(float a) { return a < kMinAltitude ? kMinAltitude : (a > kMaxAltitude ? kMaxAltitude : a); }
uint64 NowMs() { return tq7PEmulTimer::Now() / 1000; }
}  // namespace

// ---------------------------------------------------------------------------
// Altitude smoother

bool CMapController::TAltitudeSmoother::RetargetKeepingSpeed(float end, float duration, float t) {
  // Bends a running glide to a new end without a visible jerk. The curve's slope at t is kept by
  // solving for the exponent whose starting slope, (end - v) * exponent / duration, equals the
  // present one. A speed of 0.001 per ms, a duration of 1000 and 0.5 left to go give an exponent
  // of 2. False leaves the fields untouched, and SetTarget then begins a fresh glide.
  const float v = GetValue(t);
  if (std::fabs(double(end) - v) < 0.001) return false;
  double u = fDuration != 0 ? (double(t) - fT0) / fDuration : 1;
  u = u < 0 ? 0 : (u > 1 ? 1 : u);
  const double speed =
      fDuration != 0 ? (double(fEnd) - fStart) * fExponent * std::pow(1 - u, double(fExponent) - 1) / fDuration : 0;
  const double exponent = speed * duration / (double(end) - v);
  // An exponent below 1 would speed up toward the end instead of easing out. A reversed direction
  // lands here too, since speed and remaining distance then differ in sign.
  if (exponent < 1) return false;
  fEnd = end;
  fStart = v;
  fT0 = t;
  fDuration = duration;
  fExponent = float(exponent);
  return true;
}

// Takes the wanted altitude w and the current one c, both clamped so that the logarithms stay
// finite.
void CMapController::TAltitudeSmoother::SetTarget(float w, float c) {
  w = ClampAltitude(w);
  c = ClampAltitude(c);
  const float lw = std::log(w), lc = std::log(c);
  // The same wanted altitude may come in with every position, so a repeat must leave the running
  // glide alone. It also holds after the glide has ended, because the chronometer keeps running.
  if (watch.IsRunning() && fEnd == lw) return;
  // The time depends on the ratio of the altitudes, not their difference: 1000 to 2000 is 0.693 in
  // log space and takes about 1,098 ms. Ratios below about 1.56 fall under the 750 ms minimum.
  double duration = 1500 * std::pow(std::fabs(double(lw) - lc), 0.85);
  if (duration < 750) duration = 750;
  fTarget = w;
  fDurationMs = float(duration);
  if (watch.IsRunning()) {
    const float t = Now();
    fStartMs = t;
    if (RetargetKeepingSpeed(lw, float(duration), t)) return;
  }
  // A fresh glide starts at the restarted chronometer's time 0.
  fExponent = 5;
  watch.Reset();
  watch.Start();
  fStartMs = 0;
  Set(lw, lc, float(duration), 0);
}

float CMapController::TAltitudeSmoother::GetAltitude() const {
  // 0 means that there is no glide; FollowPosition then keeps the altitude it has.
  if (!watch.IsRunning()) return 0;
  const float t = Now();
  // Past the end the stored target is returned as it is, free of the rounding of a log and exp
  // round trip.
  if (t > fT0 + fDuration) return fTarget;
  return std::exp(GetValue(t));
}

// ---------------------------------------------------------------------------
// Following

float CMapController::GetTiltFactor() const {
  int32 w = 0, h = 0;
  float dpi = 0;
  GetScreen(w, h, dpi);
  const float base = w > h ? 0.12f : 0.2f;
  const float s = float(std::sin(TiltRad()));
  // Grows linearly with the sine from the base to 1 when looking straight down. In portrait a sine
  // of 0.63 gives 0.2 + 0.8 * 0.37 / 0.74 = 0.6.
  return s <= 0.26f ? base : base + (1 - base) * (s - 0.26f) / 0.74f;
}

float CMapController::GetFollowAltitude(float fSpeedAltitude) const {
  const float a = fSpeedAltitude * GetTiltFactor(), lo = ZoomInLimitAltitude();
  return a > lo ? a : lo;
}

// Called for a manual zoom: the time stamp starts the 10,000 ms wait that FollowPosition applies
// for variant 16. Clearing the route tilt time makes the next tilt decision due at once.
void CMapController::StopAutoZoom() {
  m_bAutoZoom = false;
  m_uLastManualZoomMs = NowMs();
  m_tAltitudeSmoother.watch.Reset();
  m_uRouteTiltTimeMs = 0;
}

// Unlike StopAutoZoom this leaves no manual zoom on record and keeps the time of the last route
// tilt decision.
void CMapController::ResetAutoZoom() {
  m_bAutoZoom = false;
  m_uLastManualZoomMs = 0;
  m_tAltitudeSmoother.watch.Reset();
}

// Takes a position in map units (longitude, latitude), a heading in radians and the altitude
// wanted for the speed before the tilt factor. It either redirects a running flight or places the
// camera itself.
void CMapController::FollowPosition(const double* pos, float fHeadingRad, float fSpeedAltitude) {
  C3DCamera& cam = *m_pCamera;
  // The target is stored in 1/32 map units before any early return, so StartFollow,
  // ReturnToFollowed and GetTargetPosition know the latest place even while the camera is not
  // following.
  m_tFollowTarget.x = RoundHalfAway(pos[0] * 32);
  m_tFollowTarget.z = RoundHalfAway(pos[1] * 32);
  const uint32 animFlags = m_pAnimation ? m_pAnimation->m_uFlags : 0;
  // Flag 1 lets following go on beside the animation, flag 8 redirects the animation; with
  // neither, the animation owns the camera.
  if (IsOtherAnimationRunning() && !(animFlags & 1) && !(animFlags & 8)) return;
  if (IsOtherAnimationRunning() && (animFlags & 8)) {
    // A flight that may follow a moving target is rebuilt to the new place.
    const int32 orientation = HasMapService() ? m_pHost->GetOrientationMode() : 0;
    double heading = (orientation == 3 || orientation == 4) ? fHeadingRad : m_tAnimToAngles.y;
    if (LevelIndexOf(float(m_tAnimTo.y)) < 83) heading = 0;
    vec3d toAngles(m_tAnimToAngles.x, heading, m_tAnimToAngles.z);
    vec3d to(pos[0], m_tAnimTo.y, pos[1]);
    if (IsARView()) {
      toAngles = vec3d(m_fFollowPitch * kDegToRad, heading + m_fFollowHeadingOffset * kDegToRad, m_tAnimToAngles.z);
    } else {
      // The eye position that puts the vehicle under the pivot is found by really placing the
      // camera there and reading the eye. The snapshot puts the camera back, otherwise the view
      // would jump to the end of the flight.
      const TCameraSnapshot snap = TakeSnapshot();
      const float angles[3] = {float(toAngles.x), float(toAngles.y), float(toAngles.z)};
      SetCameraPosition(vec3i(m_tFollowTarget.x, RoundHalfAway(m_tAnimTo.y * 32), m_tFollowTarget.z), m_tScreenPivot,
                        0, angles, false, false);
      to = EyeMap();
      RestoreSnapshot(snap);
    }
    const vec3d fromAngles(m_tAnimFromAngles.x, m_tAnimFromAngles.y, m_tAnimFromAngles.z);
    // The flight is rebuilt from its original start, and the stored end changes only on success,
    // so the next position update starts from values that belong to a built flight.
    if (m_pAnimation->BuildFlyTo(m_tAnimFrom, fromAngles, to, toAngles)) {
      m_tAnimTo = to;
      m_tAnimToAngles = vec3(float(toAngles.x), float(toAngles.y), float(toAngles.z));
    }
    if (!HasMapService() || m_pHost->SelectMapAtPosition()) return;
    SelectMapAtView();
    return;
  }
  if (!IsServiceFollowing()) return;
  // The level before the move serves two purposes: it decides on north up below, and it is
  // compared at the end to report a level change to the host.
  const int32 L = GetLevelFromAltitude(cam.GetHeightAboveGround());
  SelectMapAtView();
  if (m_pHost->GetAutoZoomFlag() == 1 && !m_bAutoZoom) {
    if (GetAppVariant() != 16 || NowMs() - m_uLastManualZoomMs > 10000) m_bAutoZoom = true;
  }
  // Heading: north up when zoomed far out.
  const double h = L < 83 ? 0 : fHeadingRad / kDegToRad;
  m_bPivotStale = true;
  double turn = (h + m_fFollowHeadingOffset) * kDegToRad;
  // fmod keeps the sign, so the result is brought into 0 to 2 pi: 370 degrees becomes 10, and -30
  // becomes 330. Rotate takes a difference, hence the current heading is subtracted.
  turn = std::fmod(turn, 2 * kPi);
  if (turn < 0) turn += 2 * kPi;
  cam.Rotate(float(turn - Heading()), C3DCamera::eAxeY);
  // Taken after the heading turn but before the augmented-reality pitch, so the stored tilt is the
  // one from before that pitch is applied.
  m_tFollowAngles = vec3(TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ));
  if (m_pHost->IsAugmentedRealityView()) {
    cam.Rotate(float(m_fFollowPitch * kDegToRad - TiltRad()), C3DCamera::eAxeX);
    cam.Set3DMode();
    m_tFollowTarget.y = RoundHalfAway(double(m_fFollowHeight) * 32);
    cam.SetPositionS(m_tFollowTarget.x, m_tFollowTarget.y, m_tFollowTarget.z, nullptr, true);
  } else {
    float a = GetAltitude();
    if (m_bAutoZoom) {
      const float factor = GetTiltFactor();
      float v = 0;
      if (fSpeedAltitude > 0.001f) {
        // The glide runs on altitudes without the tilt factor, so a change of tilt is not mistaken
        // for a zoom. With a factor of 0.2 a camera at 200 enters as 1000; a glide to 2000 ends at
        // a camera altitude of 400.
        m_tAltitudeSmoother.SetTarget(fSpeedAltitude, a / factor);
        v = m_tAltitudeSmoother.GetAltitude();
      }
      if (!m_pHost->HasActiveMap() || m_pHost->IsPositionLost()) {
        // Without an active map or a known position the speed says nothing useful, so a fixed
        // table altitude is taken without a glide.
        a = m_fZoomAltitudes[80];
      } else if (v > 0.001f) {
        a = v * factor;
        if (a < ZoomInLimitAltitude()) a = ZoomInLimitAltitude();
      }
      if (a != m_fAutoZoomAltitude) {
        // A new automatic altitude outdates the altitudes saved for the 3D and 2D views, so both
        // get the marker for "none".
        m_fAutoZoomAltitude = a;
        m_iSavedAltitude3D = m_iSavedAltitude2D = int32(0x80000000);
      }
    }
    m_tFollowTarget.y = RoundHalfAway(double(a) * 32);
    const float angles[3] = {TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ)};
    SetCameraPosition(m_tFollowTarget, m_tScreenPivot, 0, angles, false, false);
    // Route tilt: flatter near a manoeuvre, decided at most every 5,001 ms.
    if (m_bAutoZoom && !IsOtherAnimationRunning() && m_pHost->IsSpeedKnown()) {
      // The near distance grows with speed and is at least 100. A speed of 90 gives 200: closer
      // than 200 counts as near, beyond 600 as far, and between them the last decision stands, so
      // the tilt does not swing back and forth.
      int32 d = int32(m_pHost->GetSpeed() * 2.2222223f);
      if (d < 100) d = 100;
      const int64 r = m_pHost->GetDistanceToManoeuvre(), three = 3 * int64(d);
      const uint64 now = NowMs();
      const bool decided = m_uRouteTiltTimeMs != 0;
      const bool due = !decided || now - m_uRouteTiltTimeMs >= 5001;
      // Without an earlier decision there is nothing to keep: a distance of exactly three times d
      // then counts as far, and one between d and that as near.
      if (r > three || (r == three && !decided)) {
        if (due) {
          // The time is noted even if no animation starts, so the next attempt also waits the full
          // interval.
          m_uRouteTiltTimeMs = now;
          AnimateTiltForRoute(false);
        }
      } else if (r >= d && decided) {
        // keep the last decision
      } else if (due) {
        m_uRouteTiltTimeMs = now;
        if (!m_pHost->IsAugmentedRealityView() && m_pHost->GetRouteRows() >= 0 && !IsOtherAnimationRunning() &&
            std::fabs(cam.GetTiltAngle() - 55) > 1) {
          m_bRouteTiltClose = true;
          AnimateTiltTo(55);
        }
      }
    }
  }
  const int32 level = GetLevelFromAltitude(cam.GetHeightAboveGround());
  if (level != L) m_pHost->ZoomLevelChanged(level);
}

// Returns 1 when a tilt was started and also when none is possible now (augmented reality, no
// route rows, another animation). 0 means that the tilt is already within 1 degree of the target
// or that the animation could not be started.
int CMapController::AnimateTiltForRoute(bool bClose) {
  if (IsARView()) return 1;
  const int32 rows = m_pHost ? m_pHost->GetRouteRows() : -1;
  if (rows < 0 || IsOtherAnimationRunning()) return 1;
  float target;
  if (bClose) {
    target = 55;
    if (std::fabs(m_pCamera->GetTiltAngle() - target) <= 1) return 0;
    m_bRouteTiltClose = true;
  } else {
    // At least 10 rows are asked for, and a landscape screen takes a quarter: 10 becomes 2.5 and
    // is rounded to 3.
    int32 n = rows < 10 ? 10 : rows;
    if (m_pCamera->GetScreenWidth() > m_pCamera->GetScreenHeight()) n = RoundHalfAway(n / 4.0);
    target = GetRouteTilt(n, FLT_MAX);
    if (std::fabs(m_pCamera->GetTiltAngle() - target) <= 1) return 0;
    m_bRouteTiltClose = false;
  }
  return AnimateTiltTo(target);
}

int CMapController::AnimateTiltTo(float fDegrees) {
  // The wanted tilt is recorded first, so it is kept even if a running animation prevents the
  // move.
  m_fTiltAngle = fDegrees;
  if (m_iAnimating) return 0;
  if (!BeginAnimation(6, 2, 1, FLT_MAX, 2, 2, 1000, 3000)) return 0;
  const vec3d eye = EyeMap(), from = Angles();
  // Start and end share the eye and the heading; passing from.y as the target heading makes this a
  // pure tilt.
  if (!m_pAnimation->BuildTiltAndTurn(eye, from, fDegrees * kDegToRad, from.y)) return 0;
  m_fTargetPitch = float(fDegrees * kDegToRad);
  m_tAnimFrom = eye;
  m_tAnimTo = eye;
  m_tAnimFromAngles = vec3(float(from.x), float(from.y), float(from.z));
  m_tAnimToAngles = vec3(m_fTargetPitch, float(from.y), float(from.z));
  CommonStart(true);
  return 1;
}

// Finds by bisection the tilt at which GetRowsAtTilt gives iRows, between 5 degrees and the
// horizon angle. It relies on the rows shrinking as the tilt grows. If 5 degrees does not give
// more rows than asked for, 5 is the answer. FLT_MAX means to measure at the current altitude.
float CMapController::GetRouteTilt(int iRows, float fMaxAltitude) {
  C3DCamera& cam = *m_pCamera;
  const vec3i saved = cam.GetPosition();
  const bool moved = fMaxAltitude != FLT_MAX;
  if (moved) cam.SetPositionS(saved.x, RoundHalfAway(double(fMaxAltitude) * 32), saved.z, nullptr, true);
  UpdateView(false);
  double lo = 5, hi = HorizonAngle(), m = 5;
  if (iRows < GetRowsAtTilt(5)) {
    for (int32 i = 0; i < 64; ++i) {
      m = (lo + hi) / 2;
      // A range of 85 degrees is below 0.001 after 17 halvings; the 64 rounds are just an upper
      // bound.
      if (hi - lo < 0.001) break;
      const int32 rows = GetRowsAtTilt(float(m));
      if (rows == iRows) break;
      if (rows <= iRows) hi = m;
      else lo = m;
    }
  }
  if (moved) {
    cam.SetPositionS(saved.x, saved.y, saved.z, nullptr, true);
    UpdateView(false);
  }
  return float(m);
}

int CMapController::GetRowsAtTilt(float fDegrees) {
  C3DCamera& cam = *m_pCamera;
  // The 64 bytes are required: GetStateString clears that many. The state goes through text, so
  // the restored angles are rounded to six decimals.
  char state[64];
  GetStateString(state);
  const vec3i before = cam.GetPosition();
  RotationAround(C3DCamera::eAxeX, float(fDegrees * kDegToRad - TiltRad()));
  const vec3i& now = cam.GetPosition();
  // Turning around the pivot also moves the eye up or down. The old altitude is put back so that
  // the counts for different tilts are comparable.
  if (now.y != before.y) cam.SetPositionS(now.x, before.y, now.z, nullptr, true);
  UpdateView(false);
  planed ground;
  ground.n = vec3d(0, 1, 0);
  ground.d = 0;
  vec3d hits[CViewFrustum::kMaxCrossings];
  int32 count = 0;
  cam.GetFrustum()->IntersectPlane(ground, count, hits);
  int32 rows = 0;
  vec2i a, b;
  const vec3d& corner = cam.GetFrustum()->GetCorner(5);
  // The count is the height in pixels between the ground crossing hits[2] and frustum corner 5. If
  // either is missing it stays 0, which makes the search go on toward a flatter view.
  if (count >= 3 &&
      cam.TransformToScreen3D(vec3i(RoundHalfAway(hits[2].x), RoundHalfAway(hits[2].y), RoundHalfAway(hits[2].z)), a) &&
      cam.TransformToScreen3D(vec3i(RoundHalfAway(corner.x), RoundHalfAway(corner.y), RoundHalfAway(corner.z)), b))
    rows = a.y - b.y;
  SetStateString(state);
  UpdateView(false);
  return rows;
}

// ---------------------------------------------------------------------------
// Follow mode

void CMapController::StartFollow() {
  LeaveFreeViewMode();
  // Until a first position has been stored there is nowhere to go. The camera keeps its own
  // altitude here, while ReturnToFollowed prefers the followed one.
  if (m_tFollowTarget.x != kUnset && m_tFollowTarget.z != kUnset) {
    C3DCamera& cam = *m_pCamera;
    const float angles[3] = {TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ)};
    SetCameraPosition(vec3i(m_tFollowTarget.x, cam.GetPosition().y, m_tFollowTarget.z), m_tScreenPivot, 0, angles,
                      false, false);
  }
  if (m_pHost) m_pHost->StartFollowPosition(-1);
}

void CMapController::ReturnToFollowed() {
  EndFreeView();
  if (!m_bFollowMode || m_tFollowTarget.x == kUnset || m_tFollowTarget.z == kUnset) return;
  C3DCamera& cam = *m_pCamera;
  const int32 altitude = m_tFollowTarget.y != kUnset ? m_tFollowTarget.y : cam.GetPosition().y;
  const float angles[3] = {TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ)};
  SetCameraPosition(vec3i(m_tFollowTarget.x, altitude, m_tFollowTarget.z), m_tScreenPivot, 0, angles, false, false);
}
