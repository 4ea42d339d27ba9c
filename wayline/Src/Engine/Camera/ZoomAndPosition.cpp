// Moving the camera to a place and an altitude: a ground point under a
// screen point, zoom by altitude, level, keys and pinch, panning keys, and
// fitting map rectangles into the screen.
#include <cfloat>
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Platform/Logger.h"

namespace {
const double kPi = 3.14159265358979323846;
const double kTwoPi = 2 * kPi;
// Stored in both saved altitudes to mean that none is saved; the methods that change the zoom
// reset them to it.
const int32 kNoAltitude = int32(0x80000000);

// 2.5 gives 3 and -2.5 gives -3, so both signs round alike. The result has to fit int32; ClampI32
// is there for sums and products that may not.
int32 RoundHalfAway(double v) { return int32(v > 0 ? v + 0.5 : v - 0.5); }
// Saturates instead of wrapping, so a coordinate pushed past the 32-bit range stops at its end and
// does not jump to the other side of the map.
int32 ClampI32(int64 v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32(v)); }
}  // namespace

float CMapController::ClampToZoomRange(float a) const {
  const float lo = ZoomInLimitAltitude(), hi = ZoomOutLimitAltitude();
  return a < lo ? lo : (a > hi ? hi : a);
}

bool CMapController::GroundUnderS(const vec2i& screen, vec2i& out) const {
  return m_pCamera->TransformToWorldS(vec2(float(screen.x), float(screen.y)), out, 0.f);
}

// Places the camera so that the target lies under screenPt. It first stands the camera right above
// the target with the wanted angles, measures which ground point falls under screenPt, and shifts
// the position by the difference. Positions are in 1/32 units and y is the altitude. Returns 0 for
// an immediate move, otherwise what StartFlyTo returns.
int CMapController::SetCameraPosition(const vec3i& targetIn, const vec2i& screenPt, int iAnimate, const float* pAngles,
                                      bool bForceAnim, bool bUpdateMode) {
  // Only an animated request gives way to a running animation; an immediate one goes ahead.
  if (iAnimate && IsOtherAnimationRunning()) return 0;
  m_bPositioned = true;
  C3DCamera& cam = *m_pCamera;
  vec3i target = targetIn;
  // 1,152,000,000 is 360 degrees in units of 1/32 of 0.00001 degree. A target at 190 degrees,
  // 608,000,000, becomes -544,000,000, which is -170. Only one turn is taken off or added.
  if (GetAltitude() >= m_fGlobeAltitude) {
    if (target.x < -576000000) target.x += 1152000000;
    else if (target.x > 576000000) target.x -= 1152000000;
  }
  const vec3i before = cam.GetPosition();
  const float beforeAngles[3] = {TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ)};
  const float angles[3] = {pAngles ? pAngles[0] : beforeAngles[0], pAngles ? pAngles[1] : beforeAngles[1],
                           pAngles ? pAngles[2] : beforeAngles[2]};
  // A trial placement, needed because the ground lookups below work from the camera as it stands.
  // The trial calls pass false as the last argument, the final one passes true.
  cam.SetPositionS(target.x, target.y, target.z, nullptr, false);
  ApplyOrientation(angles, false, false, false);
  // Where the target lands with these angles, and the move that puts it
  // under the screen point.
  vec2i P, C;
  const int32 w = cam.GetScreenWidth(), h = cam.GetScreenHeight();
  int64 fx = target.x, fz = target.z;
  // With no ground under either point, as when looking above the horizon, the shift is skipped and
  // the camera stays right above the target.
  if (GroundUnderS(screenPt, P) && GroundUnderS(vec2i(w / 2, h / 2), C)) {
    // The latitude in degrees that the screen centre will have after the shift; the longitude
    // scale there differs from the one at the trial position.
    const double lat = (double(target.z) + C.y - P.y) / 32.0 / 100000.0;
    const double q = C3DCamera::ComputeLongitudeScale(lat, GetAltitude(), true);
    // The x shift was measured at the trial latitude, so it is rescaled to cover the same ground
    // at the final one.
    const double ox = q != 0 ? (double(target.x) - P.x) * cam.GetLongitudeScale() / q : double(target.x) - P.x;
    fx = int64(target.x) + RoundHalfAway(ox);
    // Target plus (target minus P): with the target at 1000 and 1200 found under the screen point,
    // the camera goes to 800, and 1000 then falls under the point.
    fz = int64(target.z) + (int64(target.z) - P.y);
  }
  const vec3i F(ClampI32(fx), target.y, ClampI32(fz));
  if (iAnimate) {
    // Takes back the trial placement, so that the flight begins where the camera really was, and a
    // request that changes nothing leaves it there.
    cam.SetPositionS(before.x, before.y, before.z, nullptr, false);
    ApplyOrientation(beforeAngles, false, false, false);
    if (F.x != before.x || F.y != before.y || F.z != before.z) {
      m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
    } else {
      bool differs = false;
      // The angles are compared as plain numbers in radians: 0 and a full turn count as different
      // here.
      for (int32 i = 0; i < 3; ++i) differs = differs || std::fabs(angles[i] - beforeAngles[i]) > 0.0001f;
      // Already there: no flight is started, but the progress report is still sent. bForceAnim
      // starts the flight even so.
      if (!differs && !bForceAnim) {
        ReportProgress(0);
        return 0;
      }
    }
    const double to[3] = {F.x / 32.0, F.y / 32.0, F.z / 32.0};
    return StartFlyTo(to, angles, bForceAnim, iAnimate == 1);
  }
  const float altBefore = float(before.y) / 32.f;
  cam.SetPositionS(F.x, F.y, F.z, nullptr, true);
  // The level is worked out again only when the altitude really changed, so a pure pan keeps it,
  // and the saved altitudes too. An altitude of 0 is replaced by the height above ground.
  if (cam.GetAltitude() != altBefore) {
    const float a = cam.GetAltitude();
    m_iLevel = GetLevelFromAltitude(a != 0 ? a : cam.GetHeightAboveGround());
    m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
  }
  if (bUpdateMode) SetModeFromTilt();
  m_bPivotStale = true;
  return 0;
}

int CMapController::SetCameraPosition(const vec2i& mapPoint, float fAltitude, const vec2i& screenPt, int iAnimate,
                                      const float* pAngles, bool bForceAnim, bool bUpdateMode) {
  return SetCameraPosition(vec3i(ClampI32(int64(mapPoint.x) * 32), RoundHalfAway(double(fAltitude) * 32),
                                 ClampI32(int64(mapPoint.y) * 32)),
                           screenPt, iAnimate, pAngles, bForceAnim, bUpdateMode);
}

void CMapController::SetCameraPosition(const vec3i& target) {
  const vec2i centre(m_pCamera->GetScreenWidth() / 2, m_pCamera->GetScreenHeight() / 2);
  SetCameraPosition(target, centre, 0, nullptr, false, false);
}

void CMapController::CentreAtPivot(const vec2i& pt, int iAnimate) {
  vec2i screen = ScenePivot();
  // One unset coordinate is enough to fall back to the screen centre.
  if (screen.x == kUnset || screen.y == kUnset)
    screen = vec2i(m_pCamera->GetScreenWidth() / 2, m_pCamera->GetScreenHeight() / 2);
  SetCameraPosition(pt, GetAltitude(), screen, iAnimate, nullptr, false, false);
}

void CMapController::MoveCameraTo(const vec2i& mapPoint, float fAltitude, bool bNorthUp) {
  const float angles[3] = {TiltRad(), bNorthUp ? 0.f : Heading(), m_pCamera->GetAngle(C3DCamera::eAxeZ)};
  const vec2i centre(m_pCamera->GetScreenWidth() / 2, m_pCamera->GetScreenHeight() / 2);
  SetCameraPosition(mapPoint, fAltitude, centre, 0, angles, false, false);
  SetRedrawFlags(3);
}

// Unlike SetCameraPosition with a vec2i, pos is already in 1/32 units here, so only the altitude
// is scaled. An altitude of 0 asks for a default: first the automatic zoom's altitude, then table
// entry 105.
void CMapController::ZoomToAltitude(const vec2i& pos, float fAltitude, const float* pAngles, int iAnimate,
                                    bool bUserZoom) {
  float alt = fAltitude;
  if (alt == 0) alt = m_fAutoZoomAltitude;
  if (alt == 0) alt = m_fZoomAltitudes[105];
  alt = ClampToZoomRange(alt);
  float angles[3] = {TiltRad(), Heading(), m_pCamera->GetAngle(C3DCamera::eAxeZ)};
  if (pAngles)
    for (int32 i = 0; i < 3; ++i) angles[i] = pAngles[i];
  // High up the map is shown north up, even against a heading given in pAngles. Entry 82 of the
  // zoom_altitudes table is 70,312.5, and smaller indexes are higher.
  if (LevelIndexOf(alt) <= 82) angles[1] = 0;
  // An animated zoom leaves the end of the automatic zoom to the animation's end; an immediate one
  // stops it now.
  if (iAnimate) m_bAnimEndsAutoZoom = bUserZoom;
  else if (bUserZoom) StopAutoZoom();
  SetCameraPosition(vec3i(pos.x, RoundHalfAway(double(alt) * 32), pos.y), m_tScreenPivot, iAnimate, angles, true,
                    false);
}

void CMapController::ZoomToAltitude(double x, double z, float fAltitude, const float* pAngles, int iAnimate,
                                    bool bUserZoom) {
  ZoomToAltitude(vec2i(RoundHalfAway(x * 32), RoundHalfAway(z * 32)), fAltitude, pAngles, iAnimate, bUserZoom);
}

// With bAlongView the camera travels along its view axis, so the zoom steps' limits, pivot and
// tilt handling apply; otherwise only its y changes.
void CMapController::SetHeightAboveGround(float fHeight, bool bAlongView) {
  C3DCamera& cam = *m_pCamera;
  const float cur = cam.GetHeightAboveGround();
  if (cur == fHeight) return;
  if (bAlongView) {
    const double s = std::sin(TiltRad());
    // Turns a height difference into a path length along the view. From 1000 down to 500 at a tilt
    // of 30 degrees, where the sine is 0.5, the camera travels 1000. The result is negative when
    // going up, hence the sign change for ZoomOutStep.
    const double d = s != 0 ? (double(cur) - fHeight) / s : 0;
    if (cur > fHeight) ZoomInStep(float(d));
    else ZoomOutStep(float(-d));
  } else {
    const vec3i& p = cam.GetPosition();
    cam.SetPositionS(p.x, RoundHalfAway(double(fHeight) * 32), p.z, nullptr, true);
  }
  m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
}

void CMapController::SetZoomValue(float altitude) {
  C3DCamera& cam = *m_pCamera;
  const float a = ClampToZoomRange(altitude);
  const vec2i centre(cam.GetScreenWidth() / 2, cam.GetScreenHeight() / 2);
  vec2i ground;
  // The ground under the screen centre stays in place while the altitude changes; without such a
  // point, the spot right below the camera is used.
  if (!GroundUnderS(centre, ground)) {
    const vec3i& p = cam.GetPosition();
    ground = vec2i(p.x, p.z);
  }
  const float angles[3] = {TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ)};
  SetCameraPosition(vec3i(ground.x, RoundHalfAway(double(a) * 32), ground.y), centre, 0, angles, false, false);
}

// A distance of 0 stands for a key press, any other value is used as it is. At altitude 1000 a key
// step is 251 before limit and scale; the added one keeps it above zero at altitude 0.
float CMapController::ZoomDistance(float d) {
  if (d != 0) return d;
  // A key step: a quarter of the altitude plus one, up to the limit.
  float factor = std::fabs(GetAltitude()) * 0.25f + 1;
  if (factor > m_tZoomStep.fLimit) factor = m_tZoomStep.fLimit;
  // The step is remembered before fScale is applied.
  m_tZoomStep.fCurrent = factor;
  return m_tZoomStep.fScale * factor;
}

void CMapController::ZoomInStep(float fDistance) {
  C3DCamera& cam = *m_pCamera;
  StopAutoZoom();
  // Taken before the camera moves and given to RestorePivot after the altitude limit has been
  // applied; the pivot has to be restored for the final altitude, not for one the limit still
  // changes.
  const TPivot p = MakePivot();
  const float d = ZoomDistance(fDistance);
  cam.MoveAlongAxis(d, C3DCamera::eAxeZ);
  const float lo = ZoomInLimitAltitude();
  // A long step can pass the limit; only the altitude is put back, x and z stay where the step
  // led.
  if (GetAltitude() < lo) {
    const vec3i& q = cam.GetPosition();
    cam.SetPositionS(q.x, RoundHalfAway(double(lo) * 32), q.z, nullptr, true);
  }
  RestorePivot(p);
  if (!IsGlobeState()) SelectMapAtView();
  UpdateGlobeMode(true, false);
  // Cleared before AutoTilt runs, so that AutoTilt already works with the new state.
  m_bUserTiltHigh = false;
  m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
  AutoTilt();
  SetRedrawFlags(3);
}

void CMapController::ZoomOutStep(float fDistance) {
  C3DCamera& cam = *m_pCamera;
  StopAutoZoom();
  const TPivot p = MakePivot();
  // The level is tested before the move, so the turn to north depends on where the step starts.
  if (m_bFollowMode && LevelIndexOf(cam.GetHeightAboveGround()) <= 82) {
    const double h = Heading();
    // Headings near 0 and near a full turn are both north; without the second test, a heading just
    // below a full turn would cause a needless rotation.
    if (!(std::fabs(h) <= 1e-5 || std::fabs(h - kTwoPi) <= 1e-5)) cam.Rotate(float(-h), C3DCamera::eAxeY);
  }
  const float d = ZoomDistance(fDistance);
  cam.MoveAlongAxis(-d, C3DCamera::eAxeZ);
  const float hi = ZoomOutLimitAltitude();
  if (GetAltitude() > hi) {
    const vec3i& q = cam.GetPosition();
    cam.SetPositionS(q.x, RoundHalfAway(double(hi) * 32), q.z, nullptr, true);
  }
  RestorePivot(p);
  UpdateGlobeMode(false, false);
  // Zooming out switches the automatic tilt back on, just ahead of the AutoTilt call that uses it.
  m_bAutoTilt = true;
  m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
  AutoTilt();
  SetRedrawFlags(3);
}

// Turns a zoom that has already been carried out into an animated one: the camera must stand at
// the end of the move when this is called. That position becomes the goal and the camera goes back
// to from, where it also stands when false is returned.
bool CMapController::StartZoomMove(const vec3i& from, bool keepPivot, int iDurationMs) {
  C3DCamera& cam = *m_pCamera;
  const vec3i to = cam.GetPosition();
  cam.SetPositionS(from.x, from.y, from.z, nullptr, false);
  if (!BeginAnimation(7, 4, keepPivot ? 1 : 0, FLT_MAX, keepPivot ? 20 : 32, 4, uint32(iDurationMs),
                      uint32(iDurationMs)))
    return false;
  const vec3d a = Angles();
  const vec3d f(from.x / 32.0, from.y / 32.0, from.z / 32.0), t(to.x / 32.0, to.y / 32.0, to.z / 32.0);
  // Both ends get the same angles, so the animation changes the position only.
  if (!m_pAnimation->BuildMove(f, t, a, a)) return false;
  m_tAnimFrom = f;
  m_tAnimTo = t;
  CommonStart(false);
  return true;
}

void CMapController::YieldZoomMove() {
  // The running move would carry the camera back to its own end: it ends
  // where it stands, and the new request goes on from there.
  if (IsTag(7)) LeaveFreeViewMode();
}

void CMapController::ZoomToLevel(int iLevel, int iDurationMs) {
  // Must come before the position is read, as the new zoom starts from where the old one is
  // stopped.
  YieldZoomMove();
  const vec3i before = m_pCamera->GetPosition();
  SetHeightAboveGround(GetLevelValue(iLevel), true);
  // The zoom has been applied by now. Without a duration, or while another animation is running,
  // it simply stays as an immediate jump.
  if (iDurationMs > 0 && !m_iAnimating) StartZoomMove(before, true, iDurationMs);
  m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
}

void CMapController::ZoomToLevelAt(const vec2i& screenPt, int iLevel, int iDurationMs) {
  C3DCamera& cam = *m_pCamera;
  vec2i P;
  // Checked first, so that a point without ground leaves a running move alone.
  if (!GroundUnderS(screenPt, P)) return;
  YieldZoomMove();
  const vec3i before = cam.GetPosition();
  SetHeightAboveGround(GetLevelValue(iLevel), true);
  vec2i now;
  // The zoom steps keep their own pivot, not this screen point, so the camera is slid back. With
  // 5000 wanted and 5300 now under the point, x moves by -300.
  if (GroundUnderS(screenPt, now)) {
    const vec3i& c = cam.GetPosition();
    cam.SetPositionS(ClampI32(int64(c.x) + P.x - now.x), c.y, ClampI32(int64(c.z) + P.y - now.y), nullptr, true);
  }
  if (iDurationMs < 1) m_bPivotStale = true;
  else if (!m_iAnimating) StartZoomMove(before, false, iDurationMs);
}

// Directions 0 and 1 go forward and back over the ground, 2 and 3 along the negative and positive
// x axis; other values are ignored.
void CMapController::PanStep(int iDirection) {
  if (iDirection < 0 || iDirection > 3) return;
  C3DCamera& cam = *m_pCamera;
  // Only the first step of a series notes the centre point; later ones leave it alone while it is
  // pending.
  if (!m_tKeepPoint.pending) {
    vec2i g;
    if (GroundUnderS(vec2i(cam.GetScreenWidth() / 2, cam.GetScreenHeight() / 2), g)) m_tKeepPoint.world = g;
    m_tKeepPoint.offset = vec2i(0, 0);
    m_tKeepPoint.pending = true;
  }
  StopAutoZoom();
  const float a = GetAltitude();
  // Repeated steps speed up by 1.5 percent of the altitude, to 7.5 percent at most. From rest at
  // altitude 1000 they are 15, 30, 45, 60, 75 and then stay at 75.
  float step = m_tPanStep.fCurrent + a * 0.015f;
  if (step > a * 0.075f) step = a * 0.075f;
  m_tPanStep.fCurrent = step;
  m_tPanStep.fLimit = a * 0.075f;
  const float d = m_tPanStep.fScale * step;
  vec3 forward;
  cam.GetGroundForward(forward);
  switch (iDirection) {
    case 0: cam.MoveAlongVector(d, forward); break;
    case 1: cam.MoveAlongVector(-d, forward); break;
    case 2: cam.MoveAlongAxis(-d, C3DCamera::eAxeX); break;
    default: cam.MoveAlongAxis(d, C3DCamera::eAxeX); break;
  }
  m_bPivotStale = true;
}

// Looks for the camera that puts the ground points first touched back under the moved fingers. The
// altitude is found by repeated measuring, as tilt and longitude scale make it depend on the view;
// the turn comes last. If only one finger has ground, the distance on the screen sets the zoom
// instead.
void CMapController::PinchZoom(const vec2i& old1, const vec2i& old2, const vec2i& new1, const vec2i& new2,
                               bool bRotate) {
  C3DCamera& cam = *m_pCamera;
  // A screen point above the horizon row has no ground point.
  auto ground = [&](const vec2i& s, vec2i& out) { return s.y >= m_iHorizonRow && GroundUnderS(s, out); };
  // Kept between 1 and the int32 maximum, so that two fingers on one pixel cannot cause a division
  // by zero.
  auto squared = [](const vec2i& a, const vec2i& b) {
    const int64 dx = int64(a.x) - b.x, dy = int64(a.y) - b.y, d = dx * dx + dy * dy;
    return double(d > 0x7FFFFFFF ? 0x7FFFFFFF : (d < 1 ? 1 : d));
  };
  vec2i A, B;
  // Measured before the camera moves; A and B stay the fixed goals of all rounds.
  const bool hasA = ground(old1, A), hasB = ground(old2, B);
  // Used only when one finger lacks ground. Fingers going from 100 to 200 pixels apart give 2,
  // which halves the altitude; one pinch changes it fourfold at most.
  double scale = std::sqrt(squared(new1, new2) / squared(old1, old2));
  scale = scale < 0.25 ? 0.25 : (scale > 4 ? 4 : scale);
  const double y0 = cam.GetPosition().y;
  double lo = double(ZoomInLimitAltitude()) * 32, hi = double(ZoomOutLimitAltitude()) * 32;
  // A camera already below the limit is not pushed up by the clamp.
  if (y0 < lo) lo = y0;
  const double lon = cam.GetLongitudeScale();
  auto length = [&](const vec2i& a, const vec2i& b) {
    const double dx = (double(a.x) - b.x) * lon, dy = double(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  // Reads lo and hi anew at each call, so it follows the narrowing done in the rounds below.
  auto clampAlt = [&](double v) { return double(RoundHalfAway(v < lo ? lo : (v > hi ? hi : v))); };
  const float keep[3] = {TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ)};
  bool twoPoint = false;
  vec2i A2, B2;
  double previous = -1;
  for (int32 round = 0; round < 10; ++round) {
    const bool hasA2 = ground(new1, A2), hasB2 = ground(new2, B2);
    if ((!hasA || !hasA2) && hasB && hasB2) {
      SetCameraPosition(vec3i(B.x, int32(clampAlt(y0 / scale)), B.y), new2, 0, keep, false, false);
      UpdateView(false);
      twoPoint = false;
      break;
    }
    if ((!hasB || !hasB2) && hasA && hasA2) {
      SetCameraPosition(vec3i(A.x, int32(clampAlt(y0 / scale)), A.y), new1, 0, keep, false, false);
      UpdateView(false);
      twoPoint = false;
      break;
    }
    if (!(hasA && hasA2 && hasB && hasB2)) break;
    twoPoint = true;
    const double cur = cam.GetPosition().y;
    const double r = length(A, B) / std::fmax(length(A2, B2), 1);
    // The square root damps the correction. If the fingers should span 1000 on the ground but span
    // 4000, the ratio is 0.25 and the altitude is halved; the next round measures again.
    const double sr = std::sqrt(r);
    const double wanted = clampAlt(cur * sr);
    // Ends when the limits or rounding allow no further change, when the same altitude comes up
    // twice, or when the spans agree.
    if (wanted == cur || wanted == previous || std::fabs(sr - 1) <= 1e-5) break;
    previous = wanted;
    // The altitude just left becomes a bound, so later rounds cannot swing back past it.
    if (wanted < cur) hi = cur;
    else lo = cur;
    // Each round sets the angles from before the pinch again, and AutoTilt then adjusts them for
    // the new altitude.
    SetCameraPosition(vec3i(A.x, int32(wanted), A.y), new1, 0, keep, false, false);
    UpdateView(false);
    if (wanted < cur) m_bUserTiltHigh = false;
    else m_bAutoTilt = true;
    AutoTilt();
  }
  // Read again, as AutoTilt may have changed the tilt since keep was taken.
  const float tilt[3] = {TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ)};
  // While the map follows the position, the followed point goes back to the screen pivot: the
  // pinch keeps its zoom but does not pan or turn.
  if (HasMapService() && m_pHost->IsFollowingPosition() && m_tFollowTarget.x != kUnset) {
    SetCameraPosition(vec3i(m_tFollowTarget.x, cam.GetPosition().y, m_tFollowTarget.z), m_tScreenPivot, 0, tilt, false,
                      false);
  } else if (bRotate && twoPoint && ground(new1, A2) && ground(new2, B2)) {
    // The bearing of the goal line minus that of the line now under the fingers: 0.5 against 0.3
    // turns the heading by 0.2. A2 and B2 are measured again because the last round moved the
    // camera.
    const double turn = std::atan2((double(A.x) - B.x) * lon, double(A.y) - B.y) -
                        std::atan2((double(A2.x) - B2.x) * lon, double(A2.y) - B2.y);
    float angles[3] = {tilt[0], float(tilt[1] + turn), tilt[2]};
    // One correction is enough, since the turn itself is less than a full circle.
    if (angles[1] < 0) angles[1] += float(kTwoPi);
    if (angles[1] >= kTwoPi) angles[1] -= float(kTwoPi);
    SetCameraPosition(vec3i(A.x, cam.GetPosition().y, A.y), new1, 0, angles, false, false);
  }
  m_bPivotStale = true;
  m_iSavedAltitude3D = m_iSavedAltitude2D = kNoAltitude;
  const double y1 = cam.GetPosition().y;
  if (y1 == y0) return;
  if (y1 > y0) {
    UpdateGlobeMode(false, false);
  } else {
    if (!IsGlobeState()) SelectMapAtView();
    UpdateGlobeMode(true, false);
  }
  SetRedrawFlags(3);
  StopAutoZoom();
}

float CMapController::GetAltitudeForRect(const recti& r) const {
  return GetAltitudeForRect(r, recti(0, 0, m_pCamera->GetScreenWidth(), m_pCamera->GetScreenHeight()), 0);
}

// The altitude at which a camera looking straight down sees the whole map rectangle inside the
// screen rectangle, never more than the level below the globe. Tilt is not considered; FitRect
// corrects for it.
float CMapController::GetAltitudeForRect(const recti& r, const recti& screen, float fHeading) const {
  const CViewFrustum* fr = m_pCamera->GetFrustum();
  // The mean tangent of half the vertical view angle: at altitude a, a times f of ground is seen
  // on each side of the centre.
  const double f = fr ? (double(fr->GetTanUp()) + fr->GetTanDown()) / 2 : 0.4;
  const double sh = std::fabs(double(screen.bottom) - screen.top), sw = std::fabs(double(screen.right) - screen.left);
  double aspect = 1, k = f != 0 ? 1 / f : 1;
  if (sh > 0 && f != 0) {
    aspect = sw / sh;
    // A screen rectangle lower than the screen needs more altitude. With f 0.4, a full height of
    // 800 gives 2.5, a part 400 high gives 5.
    k = m_pCamera->GetScreenHeight() / (f * sh);
  }
  const double c = fHeading == 0 ? 1 : std::fabs(std::cos(fHeading)), s = fHeading == 0 ? 0 : std::fabs(std::sin(fHeading));
  const double H = std::fabs(double(r.bottom) - r.top) / 2, W = std::fabs(double(r.right) - r.left);
  double alt = 1.0;
  // The longitude scale depends on the altitude being sought, so the result is fed back until it
  // changes by 1 or less, ten times at most.
  for (int32 round = 0; round < 10; ++round) {
    const double q = C3DCamera::ComputeLongitudeScale((double(r.top) + r.bottom) / 2 * 0.00001, float(alt), true);
    const double w = W * 0.5 * q;
    // The half extents of the rectangle as seen turned by the heading; dividing by the aspect lets
    // the width be compared with the height.
    const double vertical = c * H + s * w, horizontal = (s * H + c * w) / (aspect != 0 ? aspect : 1);
    const double next = k * std::fmax(vertical, horizontal);
    const bool done = std::fabs(next - alt) <= 1;
    alt = next;
    if (done) break;
  }
  const float cap = LevelBelowGlobeAltitude();
  return float(alt > cap ? cap : alt);
}

float CMapController::LevelBelowGlobeAltitude() const {
  const int32 L = LevelIndexOf(m_fGlobeAltitude);
  // Higher indexes mean lower altitudes, so L + 1 is the next level down.
  return L < kMinLevel ? m_fZoomAltitudes[18] : GetLevelValue(L + 1);
}

// Centres the map rectangle and picks an altitude that shows all of it. The altitude for a
// straight-down view is the first guess; for a tilted camera it is tried out, the visible ground
// is measured, and the altitude is raised by the share that is missing.
void CMapController::FitRect(const recti& mapRect, const recti* screenRect, float fMaxAltitude,
                             const vec2i* pScreenPt) {
  C3DCamera& cam = *m_pCamera;
  const int32 w = cam.GetScreenWidth(), h = cam.GetScreenHeight();
  // Summed in 64 bits, since two large coordinates of the same sign can exceed int32.
  const vec2i m(int32((int64(mapRect.left) + mapRect.right) / 2), int32((int64(mapRect.top) + mapRect.bottom) / 2));
  const recti screen = screenRect ? *screenRect : recti(0, 0, w, h);
  float alt = GetAltitudeForRect(mapRect, screen, 0);
  float cap = LevelBelowGlobeAltitude();
  if (fMaxAltitude < cap) cap = fMaxAltitude;
  if (alt > cap) alt = cap;
  alt = ClampToZoomRange(alt);
  if (cam.IsFlatMode() && GetAltitude() >= m_fGlobeAltitude && !(m_pHost && m_pHost->IsGlobeLocked())) {
    cam.Set3DMode();
    SetViewMode(true, false, false);
  }
  vec2i pt(w / 2, h / 2);
  if (pScreenPt) pt = *pScreenPt;
  else if (screenRect) pt = vec2i(int32((int64(screen.left) + screen.right) / 2), int32((int64(screen.top) + screen.bottom) / 2));
  else if (ScenePivot().x != kUnset && ScenePivot().y != kUnset) pt = ScenePivot();
  // The first guess already holds for a view straight down, so no trial is needed.
  if (cam.IsFlatMode()) {
    const float down[3] = {float(kPi / 2), 0, 0};
    SetCameraPosition(m, alt, pt, 0, down, false, false);
    return;
  }
  // The trial below moves the real camera; the snapshot lets it be undone.
  const TCameraSnapshot snap = TakeSnapshot();
  SetCameraPosition(m, alt, pt, 0, nullptr, false, false);
  UpdateView(false);
  // How much of the rectangle the view covers towards its near edge and
  // its first corner.
  vec2i quad[4];
  recti bounds;
  if (screenRect) {
    // Starts with the two left corners, because the edge from quad[0] to quad[1] is used below as
    // the left border.
    const vec2i sc[4] = {vec2i(screen.left, screen.bottom), vec2i(screen.left, screen.top),
                         vec2i(screen.right, screen.top), vec2i(screen.right, screen.bottom)};
    for (int32 i = 0; i < 4; ++i) {
      if (!m_pCamera->TransformToWorld(sc[i], quad[i])) {
        // A corner above the horizon gives nothing to measure, so the camera is put back as it was
        // and no fit is made.
        RestoreSnapshot(snap);
        return;
      }
    }
    bounds.SetFromPoints(quad, 4);
  } else {
    for (int32 i = 0; i < 4; ++i) quad[i] = m_tFootprint.pts[i];
    bounds = m_tFootprint.rect;
  }
  // The covered share of the half height. With the middle at 1000, the rectangle's top at 600 and
  // the visible top at 700, it is 300 / 400 = 0.75, and an altitude of 3000 becomes 4000.
  const double fv = m.y == mapRect.top ? 1 : (double(m.y) - bounds.top) / (double(m.y) - mapRect.top);
  double fh = 1;
  const double cx = double(mapRect.left) - m.x, cy = double(mapRect.top) - m.y, cd = std::sqrt(cx * cx + cy * cy);
  if (cd != 0) {
    const double ex = double(quad[1].x) - quad[0].x, ey = double(quad[1].y) - quad[0].y;
    const double len = std::sqrt(ex * ex + ey * ey);
    // The distance from the middle to the line through the view's left edge, by the cross product;
    // an edge of no length counts as full cover.
    const double dist = len != 0 ? std::fabs(ex * (double(m.y) - quad[0].y) - ey * (double(m.x) - quad[0].x)) / len : cd;
    fh = dist / cd;
  }
  double factor = fv < fh ? fv : fh;
  // Limits the rise to a hundredfold and keeps a zero or negative share out of the division.
  if (factor < 0.01) factor = 0.01;
  double fitted = alt / factor;
  // A share above 1 does not lower the camera below the first guess; the caller's maximum still
  // applies after this.
  if (fitted < alt) fitted = alt;
  if (fitted > fMaxAltitude) fitted = fMaxAltitude;
  // Undone first, so that the final placement starts from the camera's state before the trial.
  RestoreSnapshot(snap);
  SetCameraPosition(m, float(fitted), pt, 0, nullptr, false, false);
}

void CMapController::ZoomToRect(const recti& mapRect, float fMaxAltitude, const vec2i* pScreenPt) {
  FitRect(mapRect, nullptr, fMaxAltitude, pScreenPt);
}

void CMapController::CenterOnRect(const recti& mapRect, const recti& screenRect, float fMaxAltitude) {
  if (screenRect.right == screenRect.left || screenRect.bottom == screenRect.top) {
    const vec2i c(int32((int64(screenRect.left) + screenRect.right) / 2),
                  int32((int64(screenRect.top) + screenRect.bottom) / 2));
    ZoomToRect(mapRect, fMaxAltitude, &c);
  }
  FitRect(mapRect, &screenRect, fMaxAltitude, nullptr);
}
