// How the map controller turns the camera: the pivot that keeps a ground
// point under a screen point, rotation about it, the tilt setting with the
// automatic tilt by altitude, flat and 3D view modes, heading operations, the
// tilt gesture and the accelerating key steps.
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Platform/Logger.h"

namespace {
const double kPi = 3.14159265358979323846;
const double kTwoPi = 2 * kPi;
const double kDegToRad = kPi / 180;
// Stands for "no altitude saved". Zero and negative numbers therefore remain usable as real
// altitudes.
const int32 kNoAltitude = int32(0x80000000);

int32 RoundHalfAway(double v) { return int32(v > 0 ? v + 0.5 : v - 0.5); }
bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }
// North lies at both ends of the heading range, so a heading just below a full turn counts as well
// as one just above zero.
bool IsNorth(double heading) { return Near(heading, 0, 1e-5) || Near(heading, kTwoPi, 1e-5); }
}  // namespace

// ---------------------------------------------------------------------------
// Pivot

CMapController::TPivot CMapController::MakePivot() {
  TPivot p;
  const int32 w = m_pCamera->GetScreenWidth(), h = m_pCamera->GetScreenHeight();
  // The first source that applies wins: a forced pivot, the follow mode point, the scene pivot if
  // both coordinates are set, and finally the screen centre.
  if (m_bForcedPivot) p.screen = m_tForcedPivot;
  else if (m_bFollowMode) p.screen = m_tScreenPivot;
  else if (ScenePivot().x != kUnset && ScenePivot().y != kUnset) p.screen = ScenePivot();
  else p.screen = vec2i(w >> 1, h >> 1);
  // The ground point is looked up again only when marked stale or unset; otherwise the cached one
  // is used. Repeated steps thus hold the same ground point instead of picking up a rounding error
  // at each lookup. Code that moves the view without keeping the pivot has to set m_bPivotStale.
  if ((m_bPivotStale || m_tPivotWorld.x == kUnset) && w >= 2 && h >= 2) {
    // At the globe's altitudes the world sphere answers (camera units),
    // below them the camera's ground.
    vec2i g;
    if (GroundPointUnder(p.screen, g)) m_tPivotWorld = g;
    else m_tPivotWorld = vec2i(kUnset, kUnset);
  }
  p.world = m_tPivotWorld;
  p.bGlobe = GetAltitude() >= m_fGlobeAltitude;
  m_bPivotStale = false;
  return p;
}

// Second half of a pair with MakePivot: take the pivot, change the camera, then call this to shift
// the camera until the same ground point is back under the same screen point.
void CMapController::RestorePivot(const TPivot& p) {
  // Applies when the pivot was taken at globe altitude and the camera has since come below it.
  // SetViewMode makes and restores a pivot of its own, but that one is taken below the globe
  // altitude, so its bGlobe is false and this branch is not entered again.
  if (GetAltitude() < m_fGlobeAltitude && p.bGlobe && !(m_pHost && m_pHost->IsGlobeLocked()) && m_pCamera->IsFlatMode()) {
    m_pCamera->Set3DMode();
    SetViewMode(true, false, false);
  }
  // An unset world point means no ground was found under the screen point, and the camera then
  // stays where it is.
  if (p.world.x != kUnset && p.world.y != kUnset) KeepWorldPointAt(p.world.x, p.world.y, p.screen.x, p.screen.y);
}

bool CMapController::GroundPointUnder(const vec2i& screen, vec2i& out) const {
  if (GetAltitude() < m_fGlobeAltitude)
    return m_pCamera->TransformToWorldS(vec2(float(screen.x), float(screen.y)), out, 0.f);
  vec2i map;
  if (!m_pHost || !m_pHost->GlobePointUnder(screen, map)) return false;
  // Map units times 32 give camera units, so 1000 becomes 32000. The product is formed in 64 bits
  // because it can exceed int32.
  out = vec2i(int32(int64(map.x) * 32), int32(int64(map.y) * 32));
  return true;
}

// Measures which ground point is now under the screen point, moves the camera horizontally by the
// difference and measures again. The height is left alone, and the loop ends early if the screen
// point has no ground under it.
void CMapController::KeepWorldPointAt(int x, int z, int sx, int sy) {
  C3DCamera& cam = *m_pCamera;
  const vec2 screen{float(sx), float(sy)};
  auto moveBy = [&](int64 dx, int64 dz) {
    const vec3i& p = cam.GetPosition();
    cam.SetPositionS(int32(p.x + dx), p.y, int32(p.z + dz), nullptr, true);
  };
  // On the globe a shift of the camera does not move the point under the screen by the same
  // amount, so a correction can make the error larger. The best position is remembered, and one
  // worse round is tolerated. With errors 100, 40, 60, 50 the fourth round is the second without
  // gain, and the camera returns to where the error was 40.
  if (GetAltitude() >= m_fGlobeAltitude) {
    int64 best = INT64_MAX;
    vec3i bestPos = cam.GetPosition();
    bool improvedBefore = true;
    for (int32 round = 0; round < 6; ++round) {
      vec2i found;
      if (!GroundPointUnder(vec2i(sx, sy), found)) break;
      const int64 dx = int64(x) - found.x, dz = int64(z) - found.y;
      const int64 e = (dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz);
      const bool improved = e < best;
      if (improved) {
        best = e;
        bestPos = cam.GetPosition();
      }
      if (!improved && !improvedBefore) {
        cam.SetPositionS(bestPos.x, bestPos.y, bestPos.z, nullptr, true);
        break;
      }
      improvedBefore = improved;
      if (best < 1) break;
      moveBy(dx, dz);
    }
    return;
  }
  for (int32 round = 0; round < 4; ++round) {
    vec2i found;
    if (!cam.TransformToWorldS(screen, found, 0.f)) break;
    const int64 dx = int64(x) - found.x, dz = int64(z) - found.y;
    // The differences are whole numbers, so a sum below 1 means an exact match.
    if ((dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz) < 1) break;
    moveBy(dx, dz);
  }
}

// ---------------------------------------------------------------------------
// Snapshots

CMapController::TCameraSnapshot CMapController::TakeSnapshot() const {
  TCameraSnapshot s;
  s.animating = m_iAnimating;
  s.pivotStale = m_bPivotStale;
  s.mode3D = !m_pCamera->IsFlatMode();
  s.position = m_pCamera->GetPosition();
  s.tilt = m_pCamera->GetAngle(C3DCamera::eAxeX);
  s.heading = m_pCamera->GetAngle(C3DCamera::eAxeY);
  s.roll = m_pCamera->GetAngle(C3DCamera::eAxeZ);
  s.flags = m_pCamera->GetFlags();
  s.level = m_iLevel;
  s.saved3D = m_iSavedAltitude3D;
  s.saved2D = m_iSavedAltitude2D;
  return s;
}

void CMapController::RestoreSnapshot(const TCameraSnapshot& s) {
  C3DCamera& cam = *m_pCamera;
  // Rotate takes a relative angle, so the turn is the saved angle minus the present one. The flag
  // word is written after the mode calls, so that it replaces whatever they left in it, apart from
  // the change bits.
  cam.Rotate(s.heading - cam.GetAngle(C3DCamera::eAxeY), C3DCamera::eAxeY);
  cam.Rotate(s.tilt - cam.GetAngle(C3DCamera::eAxeX), C3DCamera::eAxeX);
  cam.SetPositionS(s.position.x, s.position.y, s.position.z, nullptr, false);
  if (s.mode3D) cam.Set3DMode();
  else cam.SetFlatMode();
  // The saved flag word comes back; the changes made while the view was
  // tried stay pending so the next update redoes the matrices.
  cam.SetFlags(s.flags | (cam.GetFlags() & C3DCamera::kChangeBits));
  m_iAnimating = s.animating;
  m_bPivotStale = s.pivotStale;
  m_iLevel = s.level;
  m_iSavedAltitude3D = s.saved3D;
  m_iSavedAltitude2D = s.saved2D;
}

// ---------------------------------------------------------------------------
// Rotation and orientation

void CMapController::RotationAround(C3DCamera::TAxe eAxe, float fAngle) {
  C3DCamera& cam = *m_pCamera;
  const vec3i before = cam.GetPosition();
  if (eAxe == C3DCamera::eAxeY) {
    const TPivot p = MakePivot();
    const double heading = Heading();
    double a = fAngle;
    // Keeps the resulting heading within one turn. At heading 6.0 a turn of 0.5 would give 6.5, so
    // the camera turns by -5.783 instead and ends at 0.217, the same direction.
    if (heading + a > kTwoPi) a -= kTwoPi;
    if (heading + a < 0) a += kTwoPi;
    cam.Rotate(float(a), C3DCamera::eAxeY);
    RestorePivot(p);
    return;
  }
  if (eAxe == C3DCamera::eAxeX) {
    const double x = TiltRad();
    const TPivot p = MakePivot();
    const double mx = cam.GetAngleLimit(C3DCamera::eAxeX, true) * kDegToRad;
    const double mn = cam.GetAngleLimit(C3DCamera::eAxeX, false) * kDegToRad;
    if ((fAngle > 0 && x >= mx) || (fAngle < 0 && x <= mn)) return;
    // The turn is cut so that it ends exactly on the limit: at 85 degrees with a limit of 90, a
    // request for 10 turns by 5.
    double a = fAngle;
    if (x + a >= mx) a = mx - x;
    else if (x + a <= mn) a = mn - x;
    cam.Rotate(float(a), C3DCamera::eAxeX);
    // Height divided by the sine of the tilt is the distance to the ground along the view line.
    // Scaling the height by the ratio of the sines keeps that distance: 1000 at 30 degrees becomes
    // 2000 at 90. At tilt 0 there is no such distance, and the height stays.
    const double sx = std::sin(x);
    if (sx != 0) {
      const vec3i& now = cam.GetPosition();
      cam.SetPositionS(now.x, RoundHalfAway(before.y / sx * std::sin(x + a)), now.z, nullptr, true);
    }
    RestorePivot(p);
    return;
  }
  TQ7_LOG(5, "Rotation around point in plane 0 by Z axis is not supported.");
}

void CMapController::RecordUserTilt(float t) {
  // Straight down selects the flat mode and leaves m_fTiltAngle as it was, so that a later return
  // to 3D still finds the tilt used before.
  if (Near(t, 90, 0.001)) {
    m_pCamera->SetFlatMode();
    return;
  }
  // A tilt chosen by the user ends the automatic one. Above the base altitude the place of the
  // choice is kept too, as the parameters of the curve in AutoTilt. The limit is four times the
  // altitude, held between the top and globe altitudes: with 1000 and 10000 for these, 500 gives
  // 2000, 100 gives 1000 and 5000 gives 10000.
  m_bAutoTilt = false;
  const float a = GetAltitude();
  if (a > m_fAutoTiltBaseAltitude) {
    m_bUserTiltHigh = true;
    m_fUserTiltAltitude = a;
    float limit = 4 * a;
    if (limit < m_fAutoTiltTopAltitude) limit = m_fAutoTiltTopAltitude;
    if (limit > m_fGlobeAltitude) limit = m_fGlobeAltitude;
    m_fUserTiltLimit = limit;
  }
  m_fTiltAngle = t;
}

void CMapController::SetModeFromTilt() {
  if (Near(m_pCamera->GetTiltAngle(), 90, 0.001)) m_pCamera->SetFlatMode();
  else m_pCamera->Set3DMode();
}

bool CMapController::IsOtherAnimationRunning() const {
  // An animation with tag 5 does not count as another one, so SwitchToFlatMode still records the
  // tilt while it runs.
  return m_iAnimating != 0 && m_pAnimation && m_pAnimation->m_iTag != 5;
}

bool CMapController::StartFlyTo(const vec3i& to, const float* angles) {
  // The other overload gets the position in map units. Dividing by 32.0 keeps the fraction, so
  // 1000 becomes 31.25.
  const double target[3] = {to.x / 32.0, to.y / 32.0, to.z / 32.0};
  return StartFlyTo(target, angles, false, false) != 0;
}

bool CMapController::ApplyOrientation(const float* pAngles, bool bAnimate, bool bRecordTilt, bool bForce) {
  // pAngles holds tilt, heading and roll in radians. The animated path hands over all three and
  // records no tilt; the direct path below uses the first two and turns by the differences.
  if (bAnimate) return StartFlyTo(m_pCamera->GetPosition(), pAngles);
  C3DCamera& cam = *m_pCamera;
  cam.Rotate(float(pAngles[1] - Heading()), C3DCamera::eAxeY);
  cam.Rotate(float(pAngles[0] - TiltRad()), C3DCamera::eAxeX);
  if (bRecordTilt) {
    const float t = cam.GetTiltAngle();
    if (Near(t, 90, 0.001)) return true;
    // A tilt equal to the setting is merely stored again. Going through RecordUserTilt would
    // switch the automatic tilt off although nothing was changed.
    if (!bForce && Near(t, m_fTiltAngle, 0.001)) m_fTiltAngle = t;
    else RecordUserTilt(t);
  }
  return true;
}

void CMapController::SetTiltSetting(float fDegrees, bool bAnimate, bool bApply, bool bForce) {
  if (!bForce && Near(fDegrees, m_fTiltAngle, 0.001)) m_fTiltAngle = fDegrees;
  else RecordUserTilt(fDegrees);
  if (bApply) SetTilt(fDegrees, bAnimate, true);
}

bool CMapController::SetTilt(float fDegrees, bool bAnimate, bool bRestorePivot) {
  // At globe altitude the view is flat whatever tilt is asked for, and the call counts as
  // successful.
  if (GetAltitude() >= m_fGlobeAltitude) {
    SwitchToFlatMode();
    return true;
  }
  const TPivot p = MakePivot();
  const double d = double(fDegrees) - 90;
  if (m_pCamera->IsFlatMode() && std::fabs(d) > 0.01) {
    m_pCamera->Set3DMode();
  } else if (!bAnimate && !m_pCamera->IsFlatMode() && std::fabs(d) <= 0.01) {
    // Has to come before ApplyOrientation: SwitchToFlatMode records the tilt the camera has now,
    // and after the turn it would find 90 and record nothing.
    SwitchToFlatMode();
    fDegrees = 90;
  }
  const float angles[3] = {float(fDegrees * kDegToRad), Heading(), m_pCamera->GetAngle(C3DCamera::eAxeZ)};
  const bool ok = ApplyOrientation(angles, bAnimate, true, false);
  if (bRestorePivot) RestorePivot(p);
  else m_bPivotStale = true;
  return ok;
}

void CMapController::SwitchToFlatMode() {
  // While another animation runs, the momentary tilt is not taken for the user's choice. A tilt
  // equal to the setting is skipped as well, which leaves the automatic tilt on.
  if (!IsOtherAnimationRunning()) {
    const float t = m_pCamera->GetTiltAngle();
    if (!Near(t, 90, 0.001) && !Near(t, m_fTiltAngle, 0.001)) RecordUserTilt(t);
  }
  m_pCamera->SetFlatMode();
}

bool CMapController::SetViewMode(bool b3D, bool bAnimate, bool bNorthUp) {
  C3DCamera& cam = *m_pCamera;
  // The setting can be below the minimum, since the gesture records such tilts, so the 3D view
  // takes the larger of the two.
  const float tilt = m_fTiltAngle > m_fMinTiltAngle ? m_fTiltAngle : m_fMinTiltAngle;
  const double p = b3D ? tilt * kDegToRad : kPi / 2;
  const double heading = bNorthUp ? 0 : Heading();
  if (Near(TiltRad(), p, 1e-5) && Near(Heading(), heading, 1e-5)) {
    if (!b3D) {
      if (!IsOtherAnimationRunning() && !Near(cam.GetTiltAngle(), 90, 0.001)) SwitchToFlatMode();
      cam.SetFlatMode();
    }
    return true;
  }
  m_fTargetPitch = float(p);
  if (!bAnimate) {
    const TPivot pv = MakePivot();
    const float angles[3] = {float(p), float(heading), cam.GetAngle(C3DCamera::eAxeZ)};
    ApplyOrientation(angles, false, false, false);
    if (b3D) cam.Set3DMode();
    RestorePivot(pv);
    return true;
  }
  if (m_iAnimating) return false;
  const vec3i& pos = cam.GetPosition();
  int32 target;
  if (b3D) {
    // The two saved altitudes form a pair, so that switching back and forth returns to the same
    // heights. Going to 3D at height 1000 and tilt 30 saves 1000 for 3D and 500 for flat; going
    // flat from the same state saves 1000 for flat and 2000 for 3D. The methods that tilt around
    // the pivot by step or gesture clear both.
    if (m_iSavedAltitude3D != kNoAltitude) {
      target = m_iSavedAltitude3D;
    } else {
      target = pos.y;
      m_iSavedAltitude3D = pos.y;
      m_iSavedAltitude2D = RoundHalfAway(std::sin(p) * m_iSavedAltitude3D);
    }
  } else if (m_iSavedAltitude2D != kNoAltitude) {
    target = m_iSavedAltitude2D;
  } else {
    target = pos.y;
    m_iSavedAltitude2D = pos.y;
    const double s = std::sin(TiltRad());
    m_iSavedAltitude3D = s != 0 ? RoundHalfAway(pos.y / s) : pos.y;
  }
  if (b3D) cam.Set3DMode();
  StartViewModeAnimation(target, p, heading);
  return true;
}

bool CMapController::SetFlatView(bool bAnimate) {
  // SetViewMode turns the camera without recording its tilt, so the recording must happen here,
  // before the turn.
  if (!bAnimate) SwitchToFlatMode();
  return SetViewMode(false, bAnimate, false);
}

void CMapController::AutoTilt() {
  if (GetAppVariant() == 48 || !m_bAutoTilt) return;
  C3DCamera& cam = *m_pCamera;
  const double a = GetAltitude();
  double target = kPi / 2;
  if (a < m_fGlobeAltitude && a < m_fAutoTiltTopAltitude && !cam.IsFlatMode()) {
    const double t0 = m_fTiltAngle * kDegToRad;
    target = t0;
    if (a > m_fAutoTiltBaseAltitude) {
      const double A = m_bUserTiltHigh ? m_fUserTiltLimit : m_fAutoTiltTopAltitude;
      const double B = m_bUserTiltHigh ? m_fUserTiltAltitude : m_fAutoTiltBaseAltitude;
      // The tilt rises from the setting towards 90 degrees with altitude. With setting 30, B 1000
      // and A 4000, altitude 2000 gives a fraction of 4000000 / 8000000, so the target is 60.
      target = t0 + (kPi / 2 - t0) * a * a / (a * a + B * A);
    }
  }
  const double diff = target - TiltRad();
  if (std::fabs(diff) > 1e-5) {
    const TPivot p = MakePivot();
    // Turns the camera directly and not through the recording path, which would overwrite the
    // setting the curve starts from and switch the automatic tilt off.
    cam.Rotate(float(diff), C3DCamera::eAxeX);
    RestorePivot(p);
  }
}

// ---------------------------------------------------------------------------
// Heading

void CMapController::SetHeading(const vec2i& ptScreen, float fDegrees, int iDurationMs) {
  if (iDurationMs <= 0) {
    const vec2i scenePivot = ScenePivot();
    const vec2i keptWorld = m_tPivotWorld;
    const bool keptStale = m_bPivotStale;
    // The override points at the caller's argument, so it must be cleared before returning.
    // Marking the pivot stale forces a fresh ground lookup for this point instead of the cached
    // one.
    m_pPivotOverride = &ptScreen;
    m_bPivotStale = true;
    const TPivot p = MakePivot();
    m_pCamera->Rotate(float(fDegrees * kDegToRad - Heading()), C3DCamera::eAxeY);
    RestorePivot(p);
    m_pPivotOverride = nullptr;
    m_tPivotWorld = keptWorld;
    // After a turn about a different point, the ground under the scene pivot has changed, so the
    // cached point can't be kept. If both points are the same, it still holds.
    m_bPivotStale = keptStale || ptScreen != scenePivot;
    return;
  }
  if (m_iAnimating) return;
  const float angles[3] = {TiltRad(), float(fDegrees * kDegToRad), m_pCamera->GetAngle(C3DCamera::eAxeZ)};
  StartHeadingAnimation(ptScreen, angles, iDurationMs);
}

bool CMapController::SetHeadingDegrees(float fDegrees, bool bAnimate, bool bAroundPivot) {
  if (!bAroundPivot) m_bPivotStale = true;
  TPivot p;
  if (bAroundPivot) p = MakePivot();
  const float angles[3] = {TiltRad(), float(fDegrees * kDegToRad), m_pCamera->GetAngle(C3DCamera::eAxeZ)};
  bool ok = true;
  if (!bAnimate) m_pCamera->Rotate(float(angles[1] - Heading()), C3DCamera::eAxeY);
  else ok = StartFlyTo(m_pCamera->GetPosition(), angles);
  if (bAroundPivot) RestorePivot(p);
  return ok;
}

bool CMapController::ResetHeading(bool bAnimate) {
  if (IsNorth(Heading())) return true;
  if (!bAnimate) {
    m_pCamera->Rotate(-Heading(), C3DCamera::eAxeY);
    m_bPivotStale = true;
    return true;
  }
  const float angles[3] = {TiltRad(), 0, m_pCamera->GetAngle(C3DCamera::eAxeZ)};
  StartFlyTo(m_pCamera->GetPosition(), angles);
  return true;
}

bool CMapController::RotateToNorth(bool bAnimate) {
  m_uViewFlags |= 1;
  LeaveFreeViewMode();
  const double h = Heading();
  if (IsNorth(h)) return true;
  // Takes the shorter way round: 350 degrees turns by +10, 200 by +160 and 10 by -10.
  const double turn = h > kPi ? kTwoPi - h : -h;
  if (!bAnimate) {
    RotationAround(C3DCamera::eAxeY, float(turn));
    return true;
  }
  StartNorthAnimation(turn);
  return true;
}

// ---------------------------------------------------------------------------
// Gesture and key steps

void CMapController::Accelerate() {
  // Grows the step by a fifth per call up to the limit: 1, 1.2, 1.44 and so on. The step methods
  // call this after turning, so the growth affects the next step.
  const float next = m_tRotateStep.fCurrent * 1.2f;
  m_tRotateStep.fCurrent = next < m_tRotateStep.fLimit ? next : m_tRotateStep.fLimit;
}

void CMapController::TiltInPlace(float a, bool accelerate) {
  double t = TiltRad() + a;
  // Tilting down stops at straight down. The constant lies a hair above a right angle but within
  // the 0.001 degree tolerance, so ApplyOrientation records no tilt and SetModeFromTilt picks the
  // flat mode.
  if (a > 0 && t >= 1.5707863267951492) t = 1.5707964;
  const float angles[3] = {float(t), Heading(), m_pCamera->GetAngle(C3DCamera::eAxeZ)};
  ApplyOrientation(angles, false, true, false);
  SetModeFromTilt();
  if (accelerate) Accelerate();
  // The camera turned about itself, so other ground now lies under the pivot's screen point.
  m_bPivotStale = true;
}

void CMapController::TiltUpStep() {
  // Up lowers the tilt and down raises it, between -90 and 90. At the stop nothing happens, and
  // the step does not grow either.
  if (m_pCamera->GetTiltAngle() < -89.999f) return;
  TiltInPlace(-RotateStepAngle(), true);
}

void CMapController::TiltDownStep() {
  if (m_pCamera->GetTiltAngle() > 89.999f) return;
  TiltInPlace(RotateStepAngle(), true);
}

void CMapController::TiltUpBy(float a) {
  if (m_pCamera->GetTiltAngle() < -89.999f) return;
  TiltInPlace(-a, false);
}

void CMapController::TiltDownBy(float a) {
  if (m_pCamera->GetTiltAngle() > 89.999f) return;
  TiltInPlace(a, false);
}

void CMapController::HeadingStep(int sign) {
  m_pCamera->Rotate(float(sign * RotateStepAngle()), C3DCamera::eAxeY);
  Accelerate();
  m_bPivotStale = true;
}

void CMapController::HeadingAroundPivotStep(int sign) {
  RotationAround(C3DCamera::eAxeY, float(sign * RotateStepAngle()));
  Accelerate();
}

void CMapController::TiltAroundPivotDownStep() {
  const float t = m_pCamera->GetTiltAngle();
  if (GetAltitude() >= m_fGlobeAltitude || t > 89.999f) return;
  if (t < m_fMinTiltAngle - 0.001f) {
    TiltDownStep();
    // TiltDownStep marks the pivot stale; taking the mark back keeps the ground point held so far
    // for the steps that follow.
    m_bPivotStale = false;
  } else {
    RotationAround(C3DCamera::eAxeX, RotateStepAngle());
    Accelerate();
    if (!m_pCamera->IsFlatMode() && Near(m_pCamera->GetTiltAngle(), 90, 0.001)) SetTilt(90, false, true);
  }
  m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
}

void CMapController::TiltAroundPivotUpStep() {
  const float t = m_pCamera->GetTiltAngle();
  if (GetAltitude() >= m_fGlobeAltitude || t < m_fMinTiltAngle + 0.001f) return;
  const float step = RotateStepAngle(), room = float((t - m_fMinTiltAngle) * kDegToRad);
  // The turn ends at the minimum tilt. With 2 degrees of room and a step of 5 it turns by 2, and a
  // step cut short does not accelerate.
  RotationAround(C3DCamera::eAxeX, -(step < room ? step : room));
  if (step <= room) Accelerate();
  if (m_pCamera->IsFlatMode() && m_pCamera->GetTiltAngle() < 89.999f) m_pCamera->Set3DMode();
  m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
}

void CMapController::SetTiltByGesture(float fDegrees) {
  if (GetAltitude() >= m_fGlobeAltitude) return;
  m_bAutoZoom = false;
  C3DCamera& cam = *m_pCamera;
  const float t = cam.GetTiltAngle();
  double d = (double(fDegrees) - t) * kDegToRad;
  if (d < 0) {
    if (t < m_fMinTiltAngle + 0.001f) return;
    m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
    const double room = TiltRad() - m_fMinTiltAngle * kDegToRad;
    // The turn is split at the minimum tilt: around the pivot above it, in place below it. From 40
    // to 20 with a minimum of 30, the first 10 degrees go around the pivot and the other 10 in
    // place.
    if (room >= -d) {
      RotationAround(C3DCamera::eAxeX, float(d));
    } else {
      RotationAround(C3DCamera::eAxeX, float(-room));
      TiltUpBy(float(-d - room));
    }
    RecordUserTilt(cam.GetTiltAngle());
    if (cam.IsFlatMode() && cam.GetTiltAngle() < 89.999f) cam.Set3DMode();
    return;
  }
  if (d > 0) {
    if (t > 89.999f) return;
    if (t < m_fMinTiltAngle - 0.001f) {
      // The same split on the way down: from 20 to 50 with a minimum of 30, 10 degrees are turned
      // in place and the remaining 20 around the pivot. A target below the minimum is reached in
      // place alone.
      const double g = (m_fMinTiltAngle - t) * kDegToRad;
      if (g > d) {
        TiltDownBy(float(d));
        m_bPivotStale = false;
        return;
      }
      TiltDownBy(float(g));
      m_bPivotStale = false;
      d -= g;
    }
    m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
    RotationAround(C3DCamera::eAxeX, float(d));
    if (!Near(cam.GetTiltAngle(), 90, 0.001)) RecordUserTilt(cam.GetTiltAngle());
    if (!cam.IsFlatMode() && Near(cam.GetTiltAngle(), 90, 0.001)) SetTilt(90, false, true);
  }
}

int CMapController::InitView(const vec2i& pos, float fTiltDegrees, float fHeadingDegrees) {
  // pos supplies x and z in camera units, and the height is kept. The heading is set after
  // SetTilt, which works with the heading the camera already has.
  const vec3i& p = m_pCamera->GetPosition();
  m_pCamera->SetPositionS(pos.x, p.y, pos.y, nullptr, true);
  SetTilt(fTiltDegrees, false, true);
  const float angles[3] = {float(fTiltDegrees * kDegToRad), float(fHeadingDegrees * kDegToRad), 0};
  ApplyOrientation(angles, false, true, false);
  SetViewport(10, 10, nullptr);
  m_bViewInitialised = true;
  return 0;
}
