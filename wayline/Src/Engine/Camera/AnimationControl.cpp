// The controller's camera animations: one runs at a time; each start sets
// the animation's tuning and builds its keyframes, UpdateView steps it once
// per frame within the controller's limits, and its end hands the final
// view back to the tilt, follow and progress bookkeeping.
#include <cfloat>
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/Quaternion.h"
#include "Platform/Logger.h"

namespace {
const double kPi = 3.14159265358979323846;
const double kDegToRad = kPi / 180;

// The cast truncates toward zero, so adding half with the sign of v gives the nearest integer,
// ties going outward: 2.5 gives 3 and -2.5 gives -3. The result must fit int32.
int32 RoundHalfAway(double v) { return int32(v > 0 ? v + 0.5 : v - 0.5); }
}  // namespace

// Divides by 32.0, not 32, so the fraction of a map unit survives: 48 camera units give 1.5.
vec3d CMapController::EyeMap() const {
  const vec3i& p = m_pCamera->GetPosition();
  return vec3d(p.x / 32.0, p.y / 32.0, p.z / 32.0);
}

vec3d CMapController::Angles() const {
  return vec3d(TiltRad(), Heading(), m_pCamera->GetAngle(C3DCamera::eAxeZ));
}

// Refuses while an animation runs, leaving that one's tuning untouched. Success only fills in the
// tuning: the controller counts as animating once CommonStart runs, so a caller whose keyframe
// build fails can simply return.
bool CMapController::BeginAnimation(int32 tag, int32 easing, uint32 flags, float threshold, int32 keys,
                                    int32 minFrames, uint32 minMs, uint32 maxMs) {
  if (m_iAnimating || !m_pAnimation) return false;
  CCameraAnimation& a = *m_pAnimation;
  a.m_iTag = tag;
  a.m_iEasing = easing;
  a.m_uFlags = flags;
  a.m_fHeightThreshold = threshold;
  a.m_iKeyframes = keys;
  a.m_iMinFrames = minFrames;
  a.m_uMinDuration = minMs;
  a.m_uMaxDuration = maxMs;
  a.SetLongitudeScale(m_pCamera->GetLongitudeScale());
  return true;
}

// Call last, after the keyframes are built. The flag is set before the layers are notified, so
// they find the animation already running. LeaveFreeViewMode reads the orientation flag to decide
// whether to snap a nearly vertical view to 90 degrees.
void CMapController::CommonStart(bool orientation) {
  m_iAnimating = 1;
  m_bAnimOrientation = orientation;
  m_pAnimation->Start();
  NotifyLayers();
}

// The target is x, height, z in map units and the angles are radians. With a fly-over area set,
// the flight may climb over a peak height instead of going directly.
int CMapController::StartFlyTo(const double* target, const float* pAngles, bool bFollow, bool bShort) {
  if (m_iAnimating || !m_pAnimation) return 0;
  m_fTargetPitch = pAngles[0];
  const vec3d from = EyeMap(), to(target[0], target[1], target[2]);
  float peak = FLT_MAX;
  const bool area = m_bFlyOverArea;
  const bool areaEmpty = m_tFlyOverRect.right <= m_tFlyOverRect.left || m_tFlyOverRect.bottom <= m_tFlyOverRect.top;
  if (area && !areaEmpty) {
    recti span(RoundHalfAway(std::fmin(from.x, to.x)), RoundHalfAway(std::fmin(from.z, to.z)),
               RoundHalfAway(std::fmax(from.x, to.x)), RoundHalfAway(std::fmax(from.z, to.z)));
    // The peak is half the altitude for the box around both ends, but at least 1.6 times the
    // target height: a target at 1000 gives a peak of 1600 or more.
    peak = GetAltitudeForRect(span) / 2;
    if (peak < 1.6 * to.y) peak = float(1.6 * to.y);
  }
  // An empty area rectangle requests the hop whatever the height, with the threshold left at
  // FLT_MAX. Otherwise the eye must start below the peak.
  const bool hop = area && (areaEmpty || from.y < peak);
  const bool globe = GetAltitude() >= m_fGlobeAltitude;
  // The terms are distinct bits, so adding equals combining them: follow plus hop gives 4 + 8 + 32
  // = 44. Bit 8 lets LeaveFreeViewMode stop the automatic zoom.
  const uint32 flags = 4 + (bFollow ? 8 : 0) + (bShort ? 16 : 0) + (hop ? 32 : 0);
  if (!BeginAnimation(area ? 4 : 7, 1, flags, peak, 40, 0, 2400, globe ? 2400 : 8000)) return 0;
  const vec3d toAngles(pAngles[0], pAngles[1], pAngles[2]);
  const vec3d fromAngles = Angles();
  if (!m_pAnimation->BuildFlyTo(from, fromAngles, to, toAngles)) return 0;
  m_tAnimFrom = from;
  m_tAnimTo = to;
  m_tAnimFromAngles = vec3(float(fromAngles.x), float(fromAngles.y), float(fromAngles.z));
  m_tAnimToAngles = vec3(pAngles[0], pAngles[1], pAngles[2]);
  CommonStart(true);
  return 1;
}

// The altitude is in camera units, so 3200 becomes 100 map units. Flag 1 makes StepAnimation hold
// the pivot and clamp to the zoom range; flag 2 makes it hold the kept ground point instead.
bool CMapController::StartViewModeAnimation(int32 altitude, double pitch, double heading) {
  const uint32 flags = GetAppVariant() == 48 ? 2 : 1;
  if (!BeginAnimation(1, 1, flags, FLT_MAX, 20, 3, 1000, 1500)) return false;
  vec3d eye = EyeMap();
  eye.y = altitude / 32.0;
  if (!m_pAnimation->BuildTiltAndTurn(eye, Angles(), pitch, heading)) return false;
  CommonStart(true);
  return true;
}

bool CMapController::StartNorthAnimation(double turn) {
  if (!BeginAnimation(7, 1, 1, FLT_MAX, 40, 0, 0, 8000)) return false;
  if (!m_pAnimation->BuildOrbit(EyeMap(), Angles(), turn, true)) return false;
  CommonStart(true);
  return true;
}

// Start and target share one eye position, so the keyframes only turn the view; any shift of the
// eye comes from StepAnimation holding the ground point under ptScreen. Equal duration bounds fix
// the length.
bool CMapController::StartHeadingAnimation(const vec2i& ptScreen, const float* angles, int iDurationMs) {
  if (!BeginAnimation(3, 1, 6, FLT_MAX, 20, 3, uint32(iDurationMs), uint32(iDurationMs))) return false;
  vec2i g;
  // Stored only after BeginAnimation accepts, so a refused start cannot disturb the running
  // animation's point. Where the pixel shows no ground, kUnset makes StepAnimation skip the hold.
  m_tAnimKeepPoint = GroundUnderS(ptScreen, g) ? g : vec2i(kUnset, kUnset);
  m_tAnimKeepScreenPoint = ptScreen;
  const vec3d eye = EyeMap();
  if (!m_pAnimation->BuildFlyTo(eye, Angles(), eye, vec3d(angles[0], angles[1], angles[2]))) return false;
  CommonStart(true);
  return true;
}

int CMapController::StartGlobeFlight() {
  // over the point looked at, or the eye's own ground point before the
  // first view update
  vec2i centre(kUnset, kUnset);
  GetViewCentre(centre);
  const vec3d eye = EyeMap();
  const bool known = centre.x != kUnset && centre.y != kUnset;
  const double target[3] = {known ? double(centre.x) : eye.x, double(ClampToZoomRange(m_fGlobeAltitude)),
                            known ? double(centre.y) : eye.z};
  const float down[3] = {float(kPi / 2), 0, 0};
  return StartFlyTo(target, down, false, false);
}

int CMapController::StartUpFlight(const float* from, const float* to) {
  // Checked here as well as in BeginAnimation, because the camera is moved before that call and
  // must not jump under a running animation.
  if (m_iAnimating) return 0;
  vec2i screen = ScenePivot();
  if (screen.x == kUnset || screen.y == kUnset)
    screen = vec2i(m_pCamera->GetScreenWidth() / 2, m_pCamera->GetScreenHeight() / 2);
  const float down[3] = {float(kPi / 2), 0, 0};
  // Must precede the build, which takes its start from EyeMap, the position the camera really got,
  // rather than from the argument.
  SetCameraPosition(vec3i(RoundHalfAway(from[0] * 32.0), RoundHalfAway(from[1] * 32.0), RoundHalfAway(from[2] * 32.0)),
                    screen, 0, down, false, false);
  if (!BeginAnimation(0, 1, 16, FLT_MAX, 40, 10, 6000, 6000)) return 0;
  const vec3d downAngles(kPi / 2, 0, 0);
  if (!m_pAnimation->BuildDescendingFlight(EyeMap(), downAngles, vec3d(to[0], to[1], to[2]), downAngles)) return 0;
  m_fTargetPitch = float(kPi / 2);
  CommonStart(true);
  return 1;
}

// Builds no keyframes: the whole duration is handed over as a pause. The duration must not be
// negative, since it is converted to unsigned.
int CMapController::StartRouteAnimation(int iRouteId, int iDurationMs, int iMinFrames) {
  if (!BeginAnimation(5, 0, 0, FLT_MAX, 3, iMinFrames, uint32(iDurationMs), uint32(iDurationMs))) return 0;
  m_pAnimation->SetPause(uint32(iDurationMs));
  m_iRouteAnimationId = iRouteId;
  CommonStart(true);
  return 1;
}

// pts holds n pairs of x and z, so 2n doubles, and at least two points are needed. The flight
// starts from the current eye height and angles.
int CMapController::FlyAlongPoints(const double* pts, int n, double length, float fAltitude, const float* pAngles) {
  if (m_iAnimating || !m_pAnimation || !pts || n < 2) return 0;
  if (!BeginAnimation(7, 1, 0, FLT_MAX, 40, 5, 1800, 10000)) return 0;
  const vec3d toAngles(pAngles[0], pAngles[1], pAngles[2]);
  static_assert(sizeof(vec2d) == 2 * sizeof(double), "a point is an x, z pair");
  const vec2d* points = reinterpret_cast<const vec2d*>(pts);
  if (!m_pAnimation->BuildRouteFlyOver(points, n, length, EyeMap().y, fAltitude, Angles(), toAngles)) return 0;
  m_fTargetPitch = pAngles[0];
  m_tAnimFromAngles = vec3(float(Angles().x), float(Angles().y), float(Angles().z));
  m_tAnimToAngles = vec3(pAngles[0], pAngles[1], pAngles[2]);
  CommonStart(true);
  return 1;
}

void CMapController::Fling(int dx, int dy) {
  // A new fling replaces a running one, while any other animation makes it return below. Ending
  // the old fling marks the keep point pending, so the point already held is not picked again.
  if (IsTag(2)) LeaveFreeViewMode();
  if (m_iAnimating) return;
  C3DCamera& cam = *m_pCamera;
  const vec2i centre(cam.GetScreenWidth() / 2, cam.GetScreenHeight() / 2);
  if (!m_tKeepPoint.pending) {
    vec2i g;
    if (GroundUnderS(centre, g)) m_tKeepPoint.world = g;
    m_tKeepPoint.offset = vec2i(0, 0);
  }
  const double upp = cam.GetCachedPixelSize() > 0 ? cam.GetCachedPixelSize() : 1;
  const double vx = dx * upp, vy = dy * upp, speed = std::sqrt(vx * vx + vy * vy);
  double dir[2] = {0, 0};
  // Close to the horizon the ground under a pixel is far off or missing, so the direction comes
  // from the camera's axes. The eye moves against dx, and x is stretched by the inverse longitude
  // scale.
  if (TiltRad() <= 0.1) {
    vec3 fw;
    cam.GetGroundForward(fw);
    const vec3& right = *cam.GetAxis(C3DCamera::eAxeX);
    dir[0] = (right.x * -dx + fw.x * dy) * cam.GetInverseLongitudeScale();
    dir[1] = right.z * -dx + fw.z * dy;
  } else {
    vec2i a, b;
    // The eye heads for the ground that lies opposite the drag: with the centre at x 400 and dx
    // 30, the pixel at 370 is sampled.
    if (!GroundUnderS(centre, a) || !GroundUnderS(vec2i(centre.x - dx, centre.y - dy), b)) return;
    dir[0] = double(b.x) - a.x;
    dir[1] = double(b.y) - a.y;
  }
  const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
  // A zero length has no direction and would divide by zero below.
  if (len == 0 || speed == 0) return;
  const float direction[3] = {float(dir[0] / len), 0, float(dir[1] / len)};
  m_fTargetPitch = TiltRad();
  if (!BeginAnimation(2, 0, 0, FLT_MAX, 20, 0, 0, 0)) return;
  // Speed and the last argument both scale with upp, so their ratio depends on the pixel speed
  // alone and not on the zoom: dx 300 and dy 400 give 500 to -40000.
  if (!m_pAnimation->BuildFling(EyeMap(), direction, Angles(), speed, 0, -40000 * upp)) return;
  CommonStart(true);
}

// Call before StartFlyTo, which reads the area. It serves one animation, as LeaveFreeViewMode
// clears the flag when that ends.
void CMapController::SetFlyOverArea(bool bOn, const recti& rect, const vec2i& screenPt) {
  m_bFlyOverArea = bOn;
  m_tFlyOverRect = rect;
  m_tFlyOverScreenPoint = screenPt;
}

int CMapController::StepAnimation(bool bFinish) {
  if (!m_iAnimating || !m_pAnimation) return 0;
  C3DCamera& cam = *m_pCamera;
  CCameraAnimation& anim = *m_pAnimation;
  // Copied because LeaveFreeViewMode resets the animation, yet the tag is still needed after it.
  const int32 tag = anim.m_iTag;
  const uint32 flags = anim.m_uFlags;
  double pos[3];
  vec4 q;
  bool finished = false;
  if (!anim.Step(pos, q, finished, cam.GetLongitudeScale(), bFinish)) {
    LeaveFreeViewMode();
    return 0;
  }
  // A fling can cross the date line, so x is brought back into one world width, from -18000000 up
  // to but not including 18000000: 18000005 becomes -17999995. Times 32 this is the camera's half
  // world, which fits int32.
  if (tag == 2) {
    while (pos[0] >= 18000000) pos[0] -= 36000000;
    while (pos[0] < -18000000) pos[0] += 36000000;
  }
  float e[3];
  QuatToEulerDegrees(q, e);
  // Turns a tilt just below zero back into a negative angle, 350 into -10, so that the difference
  // taken below stays small.
  if (e[0] > 180) e[0] -= 360;
  const bool following = IsServiceFollowing();
  if ((tag == 1 || tag == 6) && following) {
    // Only the tilt changes; the altitude follows the automatic zoom.
    const TPivot p = MakePivot();
    // Rotate takes a difference, not a target: from 45 to 60 degrees it turns by 15, in radians.
    cam.Rotate(float(e[0] * kDegToRad - TiltRad()), C3DCamera::eAxeX);
    double alt = pos[1];
    if (m_bAutoZoom) {
      // The smoothed altitude wins while its smoother runs, then the host's speed altitude. Zero
      // means neither applies, and the animated height stays.
      const double v = m_tAltitudeSmoother.IsRunning() ? m_tAltitudeSmoother.GetAltitude() : (m_pHost ? m_pHost->GetSpeedAltitude() : 0.f);
      if (v != 0) alt = std::fmax(v * GetTiltFactor(), ZoomInLimitAltitude());
    }
    alt = ClampToZoomRange(float(alt));
    const vec3i& c = cam.GetPosition();
    cam.SetPositionS(c.x, RoundHalfAway(alt * 32), c.z, nullptr, true);
    // Comes last, since both the turn and the new height shift what lies under the pivot.
    RestorePivot(p);
  } else {
    const bool globe = GetAltitude() >= m_fGlobeAltitude;
    if (globe) {
      // The animated position is the point looked at: step back along the
      // view of the animated angles to the animated height.
      vec3 rows[3];
      float m[9];
      QuatToMatrix3(q, m);
      rows[2] = vec3(m[6], m[7], m[8]);
      if (rows[2].y < 0) {
        // Height over the downward part of the view direction is the distance along the view: at
        // height 1000 and a y of -0.5 it is 2000. The test above keeps level and upward views out
        // of the division.
        const double back = pos[1] / -rows[2].y;
        pos[0] -= rows[2].x * back * cam.GetInverseLongitudeScale();
        pos[2] -= rows[2].z * back;
      }
    }
    // Keeps the eye at least one map unit, 32 camera units, above zero height.
    const int32 h = pos[1] <= 1 ? 32 : RoundHalfAway(pos[1] * 32);
    // Taken before the camera moves, so that RestorePivot can bring the old pivot back after the
    // new position, angles and height clamp.
    const TPivot p = (flags & 1) ? MakePivot() : TPivot();
    cam.SetPositionS(RoundHalfAway(pos[0] * 32), h, RoundHalfAway(pos[2] * 32), nullptr, true);
    cam.SetOrientation(q);
    // The globe is shown from straight above. The animated tilt has already served to place the
    // eye, so it can be replaced here.
    if (globe) cam.Rotate(float(kPi / 2 - TiltRad()), C3DCamera::eAxeX);
    if (flags & 1) {
      const float a = ClampToZoomRange(GetAltitude());
      if (a != GetAltitude()) {
        const vec3i& c = cam.GetPosition();
        cam.SetPositionS(c.x, RoundHalfAway(double(a) * 32), c.z, nullptr, true);
      }
      RestorePivot(p);
    } else {
      if ((flags & 2) && m_tAnimKeepPoint.x != kUnset) {
        vec2i s = m_tAnimKeepScreenPoint;
        if (GetAppVariant() == 48 && tag == 1) {
          s = ScenePivot();
          if (s.x == kUnset || s.y == kUnset) s = vec2i(cam.GetScreenWidth() / 2, cam.GetScreenHeight() / 2);
        }
        KeepWorldPointAt(m_tAnimKeepPoint.x, m_tAnimKeepPoint.y, s.x, s.y);
      }
      const vec2i centre(cam.GetScreenWidth() / 2, cam.GetScreenHeight() / 2);
      vec2i g;
      // Shifts the view so the ground now at the screen centre appears at the fly-over point,
      // keeping height and angles. Nothing is needed when that point is the centre itself.
      if (m_bFlyOverArea && (flags & 64) && m_tFlyOverScreenPoint != centre && GroundUnderS(centre, g)) {
        const float angles[3] = {TiltRad(), Heading(), cam.GetAngle(C3DCamera::eAxeZ)};
        SetCameraPosition(vec3i(g.x, cam.GetPosition().y, g.y), m_tFlyOverScreenPoint, 0, angles, false, false);
      }
    }
    m_bPivotStale = true;
  }
  if (std::fabs(cam.GetTiltAngle() - 90) > 0.001) cam.Set3DMode();
  if (finished) {
    LeaveFreeViewMode();
    if (tag == 2) m_tKeepPoint.pending = true;
  }
  return 1;
}

// Also called with nothing running, when it only sets the view flag. The animating mark is cleared
// before the other calls, so whatever they trigger no longer finds this animation active.
void CMapController::LeaveFreeViewMode() {
  m_uViewFlags |= 1;
  if (!m_iAnimating || !m_pAnimation) return;
  CCameraAnimation& anim = *m_pAnimation;
  m_iAnimating = 0;
  NotifyLayers();
  if (anim.m_iTag == 2) {
    m_tKeepPoint.pending = true;
  } else {
    // Removes the small error left by interpolation: 89.995 degrees becomes exactly 90.
    if (m_bAnimOrientation && std::fabs(m_pCamera->GetTiltAngle() - 90) <= 0.01) SetTilt(90, false, true);
    const float pitch = float(m_fTargetPitch / kDegToRad);
    // The intended tilt is recorded even if the animation was cut short, but a straight-down
    // target is not, so the earlier user tilt remains.
    if (std::fabs(pitch - 90) > 0.001f) RecordUserTilt(pitch);
    if (m_bAnimEndsAutoZoom && (anim.m_uFlags & 8)) StopAutoZoom();
  }
  const bool follow = m_bFollowAfterAnim;
  // Level 18 becomes 1, while -1 passes through unchanged as its own marker.
  const int32 followLevel = m_iFollowLevel == -1 ? -1 : m_iFollowLevel - 17;
  m_bFollowAfterAnim = false;
  // Must be read before Reset; it decides whether -34 for an interrupted animation or 0 for a
  // completed one is reported.
  const bool cutShort = anim.IsRunning();
  m_bFlyOverArea = false;
  anim.Reset();
  ReportProgress(cutShort ? -34 : 0);
  m_bForcedPivot = false;
  m_bPivotStale = true;
  // Last, as the follow moves the camera again.
  if (follow && m_pHost) m_pHost->StartFollowPosition(followLevel);
}
