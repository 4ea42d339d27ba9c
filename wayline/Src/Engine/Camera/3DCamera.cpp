/*
 * Holds the map camera and converts between world and screen. The position is kept as integers of
 * 1/32 map unit (a map unit is 1/100000 degree), the direction as a quaternion from which axes and
 * angles are derived. Moving and turning change this state and raise flags; Update then rebuilds
 * clip planes, longitude scale, matrices and pixel size in one go and clears the change flags. The
 * screen conversions and size queries rely on those results, so after a move they need an Update
 * first. Init must run before perspective or orthographic settings take effect, as it creates the
 * frustums.
 */
#include "Engine/Camera/3DCamera.h"

#include <cfloat>
#include <cmath>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Graphics/Quaternion.h"
#include "Platform/Imaging/Plane.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

namespace {
const double kPi = 3.14159265358979323846;
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;

// 2.5 becomes 3 and -2.5 becomes -3, so positions east and west, north and south of zero round
// alike.
int64 RoundHalfAway(double v) { return int64(v > 0 ? v + 0.5 : v - 0.5); }
int32 ClampToInt32(int64 v) { return int32(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); }
// An absolute tolerance: from 128 up neighbouring floats lie further apart than this, so there the
// test amounts to equality.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-5f; }
// The services manager's setting: software rendering when it was created
// without hardware drawing.
bool SoftwareRenderingSetting() {
  // Without static data or a manager the answer is hardware rendering. The constructor asks once,
  // so a camera keeps its mode.
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  return manager && !manager->GetUseHardware();
}
}  // namespace

C3DCamera::C3DCamera()
    : m_scaleVector{1, 1, 1, 1},
      m_orientation(0, 0, 0, 1),
      m_angles{0, 0, 0},
      m_anglesRad{0, 0, 0},
      m_lonScale(1), m_invLonScale(1),
      m_flags(0), m_lastChange(0),
      m_width(0), m_height(0),
      m_frustum(nullptr), m_frustum2(nullptr),
      m_prevOrientation(0, 0, 0, 1),
      m_posLimits{-18000000.f, 1.f, -9000000.f, 18000000.f, 60000000.f, 9000000.f},
      m_angleLimits{-360.f, -360.f, -360.f, 360.f, 360.f, 360.f},
      m_swScale(0), m_invSwScale(0),
      m_flatMode(1),
      m_pixelSize(1), m_scaledPixelSize(1),
      m_fixedScales{-1, -1, -1, -1},
      m_rowK(1), m_row0{0, 0, 0, 0}, m_row1{0, 0, 0, 0}, m_row3{0, 0, 0, 1}, m_halfW(0), m_kHalfH(0),
      m_farFactor(1),
      m_halfWorldWidth(kHalfWorld),
      m_software(SoftwareRenderingSetting()),
      m_cachedHeightAboveGround(-1), m_cachedEyeDistance(-1),
      m_displayScale(1),
      m_terrain(false) {
  // Identity matrices keep the transforms defined until the first Update. The frustums stay null
  // until Init, which is why many methods test for them.
  mat4::SetIdentity(m_projection);
  mat4::SetIdentity(m_view);
  mat4::SetIdentity(m_uniformView);
  mat4::SetIdentity(m_viewProjection);
  m_axes[0] = vec3(1, 0, 0);
  m_axes[1] = vec3(0, 1, 0);
  m_axes[2] = vec3(0, 0, 1);
}

C3DCamera::~C3DCamera() {
  delete m_frustum;
  delete m_frustum2;
}

bool C3DCamera::Init() {
  // Created once; a repeated Init keeps the frustums and resets position and direction.
  if (!m_frustum) m_frustum = new CViewFrustum();
  if (!m_frustum2) m_frustum2 = new CViewFrustum();
  if (!m_frustum || !m_frustum2) return false;
  m_frustum2->SetParams(30, 30, 37, 37, 1, 100, rectf());
  const float xAxis[3] = {1, 0, 0};
  // A quarter turn about the x axis makes the camera look straight down. Axes and angles are
  // derived from it below.
  QuatFromAxisAngle(m_orientation, kPi / 2, xAxis);
  m_anglesRad[0] = float(kPi / 2);
  m_anglesRad[1] = m_anglesRad[2] = 0;
  SetPosition(0, 1000000.f, 0);
  for (float& s : m_scaleVector) s = 1;
  DeriveAxesAndAngles();
  m_flags |= kWrapX;
  return true;
}

void C3DCamera::RebuildProjection() {
  const CViewFrustum& f = *m_frustum;
  const float n = f.GetNear(), fa = f.GetFar();
  // Zero up and down angles are the mark of an orthographic camera, as SetOrthographic stores
  // them.
  if (f.GetUp() == 0 && f.GetDown() == 0) {
    const rectf& r = f.GetRect();
    // An empty rectangle or equal clip planes would divide by zero, so the previous matrix stays
    // in force.
    if (r.right == r.left || r.top == r.bottom || fa == n) return;
    mat4::SetOrtho(m_projection, r.left, r.right, r.bottom, r.top, n, fa, false);
    return;
  }
  // The horizontal pair is exchanged here; the screen mapping mirrors x back.
  mat4::SetFrustum(m_projection, -n * f.GetTanRight(), n * f.GetTanLeft(), -n * f.GetTanDown(), n * f.GetTanUp(),
                   n, fa, false);
}

void C3DCamera::SetPerspective(float up, float down, float left, float right, float nearDist, float farDist) {
  if (!m_frustum) return;
  // The rectangle is passed through unchanged; the angles alone decide which projection is built.
  m_frustum->SetParams(up, down, left, right, nearDist, farDist, m_frustum->GetRect());
  RebuildProjection();
  m_flags |= kProjectionChanged;
}

void C3DCamera::SetOrthographic(const rectf& rect, float nearDist, float farDist) {
  if (!m_frustum) return;
  m_frustum->SetParams(0, 0, 0, 0, nearDist, farDist, rect);
  RebuildProjection();
  m_flags |= kProjectionChanged;
}

// ---------------------------------------------------------------------------
// Moving and turning

void C3DCamera::ClampPosition(int64& x, int64& h, int64& z) const {
  // Limits are in map units, positions in 1/32 of them. The top height gives 60000000 * 32 =
  // 1920000000, close to the int32 maximum, so the work is done in int64 and narrowed after the
  // clamp.
  int64 lim[6];
  for (int i = 0; i < 6; ++i) lim[i] = RoundHalfAway(double(m_posLimits[i]) * 32);
  // Outside flat mode the north and south limits reach a fifth further: 288000000 becomes
  // 345600000.
  if (!m_flatMode) {
    lim[2] = RoundHalfAway(double(lim[2]) * 1.2);
    lim[5] = RoundHalfAway(double(lim[5]) * 1.2);
  }
  if (m_flags & kWrapX) {
    const int64 range = lim[3] - lim[0];
    // Leaving on one side enters on the other: 576000100 - 1152000000 = -575999900. One turn is
    // applied, which covers moves shorter than the world's width.
    if (x < lim[0]) x += range;
    else if (x > lim[3]) x -= range;
  } else {
    x = x < lim[0] ? lim[0] : (x > lim[3] ? lim[3] : x);
  }
  h = h < lim[1] ? lim[1] : (h > lim[4] ? lim[4] : h);
  z = z < lim[2] ? lim[2] : (z > lim[5] ? lim[5] : z);
}

void C3DCamera::ApplyPosition(int64 x, int64 h, int64 z, bool clamp) {
  // Called while m_position still holds the old place.
  RecordPosition();
  if (clamp) ClampPosition(x, h, z);
  const vec3i p(ClampToInt32(x), ClampToInt32(h), ClampToInt32(z));
  // Compared after the clamp, so pushing against a limit raises no change flag.
  if (p.x != m_position.x) m_flags |= kChangedX;
  if (p.y != m_position.y) m_flags |= kChangedHeight;
  if (p.z != m_position.z) m_flags |= kChangedZ;
  m_position = p;
}

void C3DCamera::SetPosition(float x, float height, float z) {
  ApplyPosition(RoundHalfAway(double(x) * 32), RoundHalfAway(double(height) * 32), RoundHalfAway(double(z) * 32),
                true);
  m_pendingOffset = vec3();
}

// Takes stored 1/32 units rather than map units, and can bypass the limits. A null offset clears
// the pending one, as the other ways of moving do.
void C3DCamera::SetPositionS(int32 x, int32 height, int32 z, const vec3* pendingOffset, bool clamp) {
  ApplyPosition(x, height, z, clamp);
  m_pendingOffset = pendingOffset ? *pendingOffset : vec3();
}

void C3DCamera::MoveAlongVector(float distance, const vec3& direction) {
  const double d = double(distance) * 32;
  // The view shrinks x by the longitude scale, so the step is divided by it. With a scale of 0.5,
  // 10 units along x become 10 * 32 / 0.5 = 640, which is 20 map units.
  const int64 x = m_position.x + RoundHalfAway(direction.x * d / m_lonScale);
  const int64 h = m_position.y + RoundHalfAway(direction.y * d);
  const int64 z = m_position.z + RoundHalfAway(direction.z * d);
  const uint32 before = m_flags;
  ApplyPosition(x, h, z, true);
  // Replaces the per-coordinate flags that ApplyPosition raised by the single one for this kind of
  // move.
  m_flags = before | kMovedAlongVector;
  m_pendingOffset = vec3();
}

void C3DCamera::MoveAlongAxis(float distance, TAxe axis) {
  const uint32 before = m_flags;
  MoveAlongVector(distance, m_axes[axis]);
  // Drops the vector flag in turn and leaves one bit for the axis moved along.
  m_flags = before | (1u << axis);
}

// Builds the quaternion anew from the x and y angles instead of turning the old one, so rounding
// errors do not add up over many turns. The z angle has no part in it.
void C3DCamera::RebuildOrientation() {
  const float xAxis[3] = {1, 0, 0}, yAxis[3] = {0, 1, 0};
  vec4 qx, qy;
  QuatFromAxisAngle(qx, m_anglesRad[0], xAxis);
  QuatFromAxisAngle(qy, m_anglesRad[1], yAxis);
  QuatMultiply(m_orientation, qy, qx);
}

// The angle is in radians, the limits and m_angles in degrees. A turn past a limit is cut to end
// on it: from 80 with a maximum of 90, 0.5 radians (28.6 degrees) becomes 10 degrees.
void C3DCamera::Rotate(float angle, TAxe axis) {
  RecordOrientation();
  const float cur = m_angles[axis], mn = m_angleLimits[axis], mx = m_angleLimits[axis + 3];
  double a = angle;
  // A span of 720, from -360 to 360 as set at construction, means the axis is unlimited.
  if (mx - mn != 720.f) {
    const double next = cur + a * kRadToDeg;
    if (next < mn) a = (mn - cur) * kDegToRad;
    else if (next > mx) a = (mx - cur) * kDegToRad;
  }
  if (axis != eAxeZ) m_anglesRad[axis] = float(m_anglesRad[axis] + a);
  RebuildOrientation();
  m_flags |= 16u << axis;
  // Also rewrites m_anglesRad from the new quaternion, so the next turn starts from limited
  // angles.
  DeriveAxesAndAngles();
}

void C3DCamera::SetOrientation(const vec4& q) {
  RecordOrientation();
  // The quaternion is kept as given. Limits affect just the angles derived from it, and those take
  // over at the next Rotate.
  m_orientation = q;
  m_flags |= kOrientationSet;
  DeriveAxesAndAngles();
}

// The matrix rows become the camera's right, up and forward axes. Components below 1e-5 are set to
// zero, so that a level or vertical view has exact axes.
void C3DCamera::DeriveAxesAndAngles() {
  float m[9];
  QuatToMatrix3(m_orientation, m);
  for (int r = 0; r < 3; ++r) {
    float* row = &m[3 * r];
    for (int c = 0; c < 3; ++c)
      if (std::fabs(row[c]) < 1e-5f) row[c] = 0;
    m_axes[r] = vec3(row[0], row[1], row[2]);
  }
  float e[3];
  QuatToEulerDegrees(m_orientation, e);
  // Brings the tilt into the range around zero before the limits are applied: 350 becomes -10
  // rather than being cut at a maximum.
  if (e[0] > 180) e[0] -= 360;
  for (int i = 0; i < 3; ++i) {
    const float mn = m_angleLimits[i], mx = m_angleLimits[i + 3];
    if (e[i] < mn) e[i] = mn;
    if (e[i] > mx) e[i] = mx;
    m_angles[i] = e[i];
    m_anglesRad[i] = float(e[i] * kDegToRad);
  }
}

// ---------------------------------------------------------------------------
// Update

void C3DCamera::Update() {
  // Without a change the matrices still hold; m_lastChange is cleared so that it describes this
  // call.
  if (!(m_flags & kChangeBits)) {
    m_lastChange = 0;
    return;
  }
  // The world is 360 * 100000 * 32 = 1152000000 stored units around. This also brings back
  // positions that were set without the clamp: 576000001 becomes -575999999.
  if (m_position.x >= 576000001) m_position.x -= 1152000000;
  else if (m_position.x <= -576000001) m_position.x += 1152000000;
  if (m_frustum) {
    // The clip planes come first, because the longitude scale may cast a ray between them.
    UpdateClipPlanes();
    UpdateLongitudeScale();
  }
  // Needs the new near distance and may raise the camera, so it runs before the height goes into
  // the matrices.
  KeepNearPlaneAboveGround();
  // Relates drawing to a height of 256; a height of 0 would divide by zero and keeps the former
  // scales.
  if (m_software && m_position.y != 0) {
    m_swScale = 256.f / float(m_position.y);
    m_invSwScale = float(m_position.y) / 256.f;
  }
  // View matrices: inverse orientation, minus the height, then the scale.
  mat4 base;
  mat4::SetIdentity(base);
  // The negated vector part gives the inverse of a unit quaternion.
  mat4::Rotate(base, vec4(-m_orientation.x, -m_orientation.y, -m_orientation.z, m_orientation.w), false);
  mat4 translated = base;
  // Only the height is in the matrix. Points come in relative to the camera's x and z, since near
  // 576000000 a float moves in steps of 64 stored units, or two map units.
  mat4::Translate(translated, vec3(0, -float(m_position.y) / 32.f, 0), false);
  m_uniformView = translated;
  mat4::Scale(m_uniformView, vec3(1 / 32.f, 1 / 32.f, 1 / 32.f), false);
  m_view = translated;
  // Same as the uniform view except that x is also shrunk by the longitude scale.
  mat4::Scale(m_view, vec3(m_lonScale / 32.f, 1 / 32.f, 1 / 32.f), false);
  mat4::Multiply(m_viewProjection, m_projection, m_view);
  m_scaleVector[0] = m_lonScale / 32.f;
  m_scaleVector[1] = m_scaleVector[2] = 1 / 32.f;
  m_scaleVector[3] = 1;
  if (m_frustum) {
    const float tu = m_frustum->GetTanUp(), td = m_frustum->GetTanDown();
    // Equal upper and lower tangents give 1, which puts the centre in the middle row. A zero sum,
    // as in orthographic mode, also gives 1.
    m_rowK = (tu + td) != 0 ? 4 * tu / (tu + td) - 1 : 1;
  }
  m_halfW = m_width / 2.f;
  const float halfH = m_height / 2.f;
  // Rows of the combined matrix with half the screen size already multiplied in, which spares that
  // step for each projected point.
  for (int c = 0; c < 4; ++c) {
    m_row0[c] = m_viewProjection[c] * m_halfW;
    m_row1[c] = m_viewProjection[4 + c] * halfH;
    m_row3[c] = m_viewProjection[12 + c];
  }
  m_kHalfH = m_rowK * halfH;
  if (m_frustum) {
    m_frustum->Update(m_axes[0], m_axes[1], m_axes[2],
                      vec3d(m_position.x / 32.0, m_position.y / 32.0, m_position.z / 32.0), 1.0 / m_lonScale);
  }
  m_pixelSize = GetPixelSize(!m_flatMode);
  m_scaledPixelSize = m_pixelSize * m_displayScale;
  // Keeps what this update handled before the bits are cleared; the cleared bits let the next call
  // return at once.
  m_lastChange = m_flags & kChangeBits;
  m_flags = (m_flags & ~kChangeBits) | kUpdated;
}

void C3DCamera::UpdateClipPlanes() {
  CViewFrustum& f = *m_frustum;
  const float tu = f.GetTanUp(), td = f.GetTanDown(), tl = f.GetTanLeft(), tr = f.GetTanRight();
  const vec3 &right = m_axes[0], &up = m_axes[1], &fw = m_axes[2];
  // Height components of the four corner rays, for a forward length of 1. The ray meets the ground
  // at -1 / y camera heights along the view: straight down y is -1 and the factor 1.
  const float ys[4] = {fw.y + up.y * tu + right.y * tl, fw.y + up.y * tu - right.y * tr,
                       fw.y - up.y * td - right.y * tr, fw.y - up.y * td + right.y * tl};
  float factor = 0;
  for (float y : ys) {
    const float g = y < -0.001f ? -1 / y : 0;
    // A corner at or above the horizon has no ground point, and one near it lies very far away, so
    // the factor stops at 6.
    if (y >= -0.001f || g < 0 || g > 6) {
      factor = 6;
      break;
    }
    if (g > factor) factor = g;
  }
  // A tenth more than the height, so that ground seen from straight above lies inside the far
  // plane.
  const float h = std::fabs(m_position.y / 32.f) * 1.1f;
  float farDist = m_farFactor * factor * h;
  if (farDist < h) farDist = h;
  if (farDist > 1e9f) farDist = 1e9f;
  float nearDist = farDist * 0.01f;
  // Close to the ground the far plane is held at 1200 and the near plane at no less than 2.4: a
  // far distance of 200 would give a near distance of 2.
  if (farDist < 1200) {
    nearDist = farDist * 0.01f > 2.4f ? farDist * 0.01f : 2.4f;
    farDist = 1200;
  }
  // Below 5 map units (160 / 32) fixed planes replace the computed ones.
  if (m_position.y < 160) {
    nearDist = 0.5f;
    farDist = 800;
  }
  // Spares the projection when nothing moved noticeably.
  if (Near(nearDist, f.GetNear()) && Near(farDist, f.GetFar())) return;
  f.SetParams(f.GetUp(), f.GetDown(), f.GetLeft(), f.GetRight(), nearDist, farDist, f.GetRect());
  RebuildProjection();
}

// A degree of longitude shrinks with the cosine of the latitude, held at 0.34 towards the poles.
// From height 500000 to 1000000 it blends to a fixed 0.8: at latitude 60 and height 750000 it is
// 0.5 + 250000 * 0.3 / 500000 = 0.65.
float C3DCamera::ComputeLongitudeScale(const double& latitudeDegrees, float height, bool round) {
  double c = std::cos(latitudeDegrees * kDegToRad);
  if (c < 0.34) c = 0.34;
  double v = c;
  if (height > 1000000) v = 0.8;
  else if (height > 500000) v = c + (double(height) - 500000) * (0.8 - c) / 500000;
  if (round) {
    // Picks the nearer hundredth: 0.707 lies between 0.70 and 0.71 and becomes 0.71. A steady
    // scale keeps the picture from changing with tiny moves.
    const double n = std::trunc(v * 100);
    const double lo = n * 0.01, hi = (n + 1) * 0.01;
    v = std::fabs(hi - v) < std::fabs(v - lo) ? hi : lo;
  }
  return float(v);
}

void C3DCamera::UpdateLongitudeScale() {
  double lat = m_position.z / 32.0;
  // A tilted camera looks at a place other than the one below it, so the latitude at the screen
  // centre counts. If the ray finds no ground, the camera's own latitude is used.
  if (m_angles[0] >= 10) {
    vec3 centre;
    if (TransformToWorld(vec2(m_width / 2.f, m_height / 2.f), centre, 0) && centre.z != FLT_MAX) lat = centre.z;
  }
  lat *= 1e-5;
  const float s = ComputeLongitudeScale(lat, m_position.y / 32.f, true);
  // Scales come in hundredths, so this passes a real step and ignores float noise.
  if (std::fabs(s - m_lonScale) > 0.005f) {
    m_lonScale = s;
    m_invLonScale = 1 / s;
  }
  // Fixed-point form that stops at the int32 range. With 24 fractional bits a ratio of 128 or more
  // reaches the maximum; with 19 bits a ratio of 200 still fits as 104857600.
  auto fixed = [](double v, double unit) {
    v *= unit;
    return int32(v > 2147483647.0 ? 2147483647.0 : (v < -2147483648.0 ? -2147483648.0 : v));
  };
  const double ps = m_pixelSize;
  const int32 a = fixed(m_lonScale / ps, 16777216.0), b = fixed(1 / ps, 16777216.0);
  if (a == m_fixedScales[0] && b == m_fixedScales[1]) return;
  m_fixedScales[0] = a;
  m_fixedScales[1] = b;
  m_fixedScales[2] = fixed(m_lonScale / ps, 524288.0);
  m_fixedScales[3] = fixed(1 / ps, 524288.0);
}

void C3DCamera::KeepNearPlaneAboveGround() {
  // Negative means not computed; the queries refill these from the height this update ends with.
  m_cachedHeightAboveGround = m_cachedEyeDistance = -1;
  // Above 8900 map units (284800 / 32) the check is skipped.
  if (!m_terrain || m_position.y > 284800 || !m_frustum) return;
  const CViewFrustum& f = *m_frustum;
  const float n = f.GetNear();
  const vec3 &r = m_axes[0], &u = m_axes[1], &fw = m_axes[2];
  const vec3 base = fw * n;
  vec3 c[4] = {base + u * (n * f.GetTanUp()) + r * (n * f.GetTanRight()),
               base + u * (n * f.GetTanUp()) - r * (n * f.GetTanLeft()),
               base - u * (n * f.GetTanDown()) - r * (n * f.GetTanLeft()),
               base - u * (n * f.GetTanDown()) + r * (n * f.GetTanRight())};
  // Corners, edge midpoints, the centre and the points halfway to it.
  vec3 pts[15];
  // The order matters: corners at 0 to 3, edge midpoints at 4 to 7 (read back below as pts[4 +
  // i]), the centre at 8, then four points halfway from the edges and two halfway from opposite
  // corners, 15 in total.
  int32 k = 0;
  for (int i = 0; i < 4; ++i) pts[k++] = c[i];
  const vec3 centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  for (int i = 0; i < 4; ++i) pts[k++] = (c[i] + c[(i + 1) % 4]) * 0.5f;
  pts[k++] = centre;
  for (int i = 0; i < 4; ++i) pts[k++] = (pts[4 + i] + centre) * 0.5f;
  for (int i = 0; i < 2; ++i) pts[k++] = (c[2 * i] + centre) * 0.5f;
  const double eyeH = m_position.y / 32.0;
  int64 shortfall = 0;
  for (const vec3& p : pts) {
    const int64 v = RoundHalfAway((eyeH + p.y) * 32);
    // Points must stay 10 map units (320) above height 0. With the eye at 12 and a point 5 below
    // it, v is 224 and the shortfall 96; lifting the camera by 3 units puts that point at 10. The
    // largest shortfall serves all points, since they rise together.
    if (v <= 320 && 320 - v > shortfall) shortfall = 320 - v;
  }
  if (shortfall > 0) m_position.y = ClampToInt32(m_position.y + shortfall);
}

// ---------------------------------------------------------------------------
// Queries

vec3 C3DCamera::GetPositionF() const {
  // Floats this large are coarse: near 18000000 they step by 2 map units. GetPositionD gives the
  // exact value.
  return vec3(m_position.x / 32.f, m_position.y / 32.f, m_position.z / 32.f);
}

void C3DCamera::GetPositionD(double* out) const {
  out[0] = m_position.x / 32.0;
  out[1] = m_position.y / 32.0;
  out[2] = m_position.z / 32.0;
}

float C3DCamera::GetHeightAboveGround() const {
  if (!m_terrain) return m_position.y / 32.f;
  // Computed on first use after an Update that had changes and kept until the next one.
  if (m_cachedHeightAboveGround < 0) {
    // No terrain model is attached: the ground lies at height 0.
    float d = m_position.y / 32.f;
    m_cachedHeightAboveGround = d < 0 ? 2.0f : d;
  }
  return m_cachedHeightAboveGround;
}

void C3DCamera::GetGroundForward(vec3& out) const {
  const vec3& r = m_axes[0];
  // The right axis turned a quarter about the vertical. Unlike the forward axis, it still gives a
  // direction when the camera looks straight down.
  out = vec3(-r.z, r.y, r.x);
}

bool C3DCamera::IsNorthUp() const { return std::fabs(m_anglesRad[1]) < 1e-5f; }

// Map units covered by one pixel row: at distance 1000 with tangents 0.5 and 0.5 on 500 rows it is
// 2. The correction adds a hundredth per degree away from straight down, so a tilt of 60 gives 2 *
// 1.3 = 2.6. Without a screen height or frustum the answer is 1.
float C3DCamera::GetPixelSizeAt(float distance, bool tiltCorrection) const {
  if (m_height == 0 || !m_frustum) return 1.0f;
  float s = distance * (m_frustum->GetTanUp() + m_frustum->GetTanDown()) / float(m_height);
  if (tiltCorrection) s *= 1 + (90 - m_angles[0]) * 0.01f;
  return s;
}

float C3DCamera::GetPixelSize(bool tiltCorrection) const {
  float d = m_position.y / 32.f;
  if (m_terrain) {
    // With terrain on, a camera at or below the ground counts as 2 units away, so the pixel size
    // cannot become zero or negative.
    if (m_cachedEyeDistance < 0) m_cachedEyeDistance = d <= 0 ? 2.0f : d;
    d = m_cachedEyeDistance;
  }
  return GetPixelSizeAt(d, tiltCorrection);
}

void C3DCamera::ScaleLongitude(vec2i& out, const vec2i& in) const {
  out = vec2i(int32(RoundHalfAway(double(in.x) * m_lonScale)), in.y);
}

// Radians from north, positive to the east. The scale comes from the latitude midway between the
// points, not from the camera: at latitude 60, 1000 east and 500 north give atan2(500, 500), an
// eighth of a turn.
float C3DCamera::ComputeBearing(const vec2i& a, const vec2i& b) const {
  if (a == b) return 0;
  const vec2i d = b - a;
  const vec2i mid = a + d / 2;
  double c = std::cos(mid.y * 1e-5 * kDegToRad);
  if (c < 0.34) c = 0.34;
  return float(std::atan2(double(d.x) * c, double(d.y)));
}

int32 C3DCamera::GetGroundDistance(const vec2i& p) const {
  const int64 ex = m_position.x >> 5, ez = m_position.z >> 5;
  const int64 a = std::llabs(RoundHalfAway(double(p.x - ex) * m_lonScale));
  const int64 b = std::llabs(p.y - ez);
  const int64 mx = a > b ? a : b, mn = a > b ? b : a;
  // Estimates the length without a square root: sides 400 and 300 give 400 - 50 + 150 = 500, sides
  // 1000 and 200 give 1000 + 25 = 1025 (exactly about 1020).
  const int64 r = 3 * mn > mx ? mx - (mx >> 3) + (mn >> 1) : mx + (mn >> 3);
  return ClampToInt32(r);
}

float C3DCamera::GetDepth(const vec3& p) const {
  const vec3& f = m_axes[2];
  // Distance along the viewing direction, negative behind the camera. The differences are taken in
  // double, before precision is lost.
  return float(((p.x * 32.0 - m_position.x) * f.x + (p.y * 32.0 - m_position.y) * f.y +
                (p.z * 32.0 - m_position.z) * f.z) / 32);
}

float C3DCamera::GetDepth(const vec3i& p) const {
  return GetDepth(vec3(float(p.x), float(p.y), float(p.z)));
}

// Input and result are in stored 1/32 units, unlike the two overloads above.
int32 C3DCamera::GetDepthS(const vec3i& p) const {
  const vec3& f = m_axes[2];
  const double d = (double(p.x) - m_position.x) * f.x + (double(p.y) - m_position.y) * f.y +
                   (double(p.z) - m_position.z) * f.z;
  return int32(RoundHalfAway(d));
}

// ---------------------------------------------------------------------------
// Transforms


bool C3DCamera::TransformToScreen(const vec2i& p, vec2i& out) const {
  vec2 f;
  // Made relative to the camera in double, as the matrices expect. On failure out is left
  // untouched.
  if (!ProjectRelative(double(p.x) * 32 - m_position.x, 0, double(p.y) * 32 - m_position.z, f)) return false;
  out = vec2i(int32(RoundHalfAway(f.x)), int32(RoundHalfAway(f.y)));
  return true;
}

bool C3DCamera::TransformToScreen3DS(const vec3i& p, vec2& out) const {
  // Takes stored units, where TransformToScreen3D takes map units. The sign of the height is
  // dropped in both.
  return ProjectRelative(double(p.x) - m_position.x, std::fabs(double(p.y)), double(p.z) - m_position.z, out);
}

bool C3DCamera::TransformToScreen3D(const vec3i& p, vec2i& out) const {
  vec2 f;
  if (!ProjectRelative(double(p.x) * 32 - m_position.x, std::fabs(double(p.y) * 32), double(p.z) * 32 - m_position.z,
                       f))
    return false;
  out = vec2i(int32(RoundHalfAway(f.x)), int32(RoundHalfAway(f.y)));
  return true;
}

void C3DCamera::ProjectWithMatrix(const vec3& p, const mat4& m, vec2i& out) const {
  vec4 r;
  mat4::TransformVec4(r, m, vec4(p.x, p.y, p.z, 1));
  // 1 - x mirrors the horizontal axis, undoing the exchange made in RebuildProjection. The matrix
  // is the caller's, so p must be in the space that matrix expects.
  out = vec2i(int32(RoundHalfAway((1 - r.x / r.w) * 0.5 * m_width)),
              int32(RoundHalfAway((r.y / r.w + m_rowK) * 0.5 * m_height)));
}

// The direction has a forward part of 1, so multiplying it by the near or far distance gives a
// point on that plane. Column 0 maps to the left tangent and row 0 to the upper one. The frustum
// must exist; both callers test for it.
bool C3DCamera::ScreenRay(const vec2& s, vec3d& dir) const {
  const CViewFrustum& f = *m_frustum;
  const double tl = f.GetTanLeft(), tr = f.GetTanRight(), tu = f.GetTanUp(), td = f.GetTanDown();
  const double u = m_width != 0 ? (tl + tr) * s.x / m_width - tl : 0;
  const double v = m_height != 0 ? tu - (tu + td) * s.y / m_height : 0;
  const vec3 &r = m_axes[0], &up = m_axes[1], &fw = m_axes[2];
  dir = vec3d(r.x * u + up.x * v + fw.x, r.y * u + up.y * v + fw.y, r.z * u + up.z * v + fw.z);
  return true;
}

bool C3DCamera::TransformToWorld(const vec2& screen, vec3& out, float groundHeight) const {
  // The marker for no result, which stays in place when the method returns false.
  out = vec3(FLT_MAX, FLT_MAX, FLT_MAX);
  if (!m_frustum || m_position.y / 32.f < groundHeight) return false;
  vec3d dir;
  ScreenRay(screen, dir);
  const double n = m_frustum->GetNear(), fa = m_frustum->GetFar();
  const vec3d eye(m_position.x / 32.0, m_position.y / 32.0, m_position.z / 32.0);
  const vec3d a = dir * n, b = dir * fa;
  // The ray does not descend, so it cannot meet the ground ahead. The far point, held within the
  // map limits, is returned as a success instead.
  if (b.y >= a.y) {
    double x = eye.x + b.x, z = eye.z + b.z;
    double zmin = m_posLimits[2], zmax = m_posLimits[5];
    if (!m_flatMode) { zmin *= 1.2; zmax *= 1.2; }
    x = x < m_posLimits[0] ? m_posLimits[0] : (x > m_posLimits[3] ? m_posLimits[3] : x);
    z = z < zmin ? zmin : (z > zmax ? zmax : z);
    out = vec3(float(x), groundHeight, float(z));
    return true;
  }
  // Relative to the eye, so that the float intersection keeps its precision.
  plane ground;
  ground.n = vec3(0, 1, 0);
  // With the eye as origin the ground lies at minus the camera's height above it.
  ground.d = float(eye.y - groundHeight);
  vec3 hit;
  if (!IntersectLinePlane(ground, vec3(float(a.x), float(a.y), float(a.z)), vec3(float(b.x), float(b.y), float(b.z)),
                          hit)) {
    TQ7_LOG(TQ7_LOG_ERROR, "PlaneIntersectLine failed!");
    return false;
  }
  // The ray lives in the shrunken x of the view, so the offset is divided by the longitude scale
  // to become map units.
  out = vec3(float(eye.x + hit.x / m_lonScale), groundHeight, float(eye.z + hit.z));
  return true;
}

bool C3DCamera::TransformToWorld(const vec2& screen, vec2i& out, float groundHeight) const {
  vec3 p;
  const bool ok = TransformToWorld(screen, p, groundHeight);
  out = ok ? vec2i(int32(RoundHalfAway(p.x)), int32(RoundHalfAway(p.z))) : vec2i(0x7fffffff, 0x7fffffff);
  return ok;
}

// The same method in stored units: the points on both planes are rounded to whole 1/32 units
// before the intersection.
bool C3DCamera::TransformToWorldS(const vec2& screen, vec3i& out, float groundHeight) const {
  out = vec3i(0x7fffffff, 0x7fffffff, 0x7fffffff);
  if (!m_frustum || m_position.y / 32.f < groundHeight) return false;
  vec3d dir;
  ScreenRay(screen, dir);
  const double n = m_frustum->GetNear() * 32.0, fa = m_frustum->GetFar() * 32.0;
  auto rounded = [](const vec3d& v) {
    return vec3d(double(RoundHalfAway(v.x)), double(RoundHalfAway(v.y)), double(RoundHalfAway(v.z)));
  };
  const vec3d a = rounded(dir * n), b = rounded(dir * fa);
  const int64 ground = RoundHalfAway(double(groundHeight) * 32);
  if (b.y >= a.y) {
    int64 x = m_position.x + int64(b.x), z = m_position.z + int64(b.z), h = ground;
    int64 lim[6];
    for (int i = 0; i < 6; ++i) lim[i] = RoundHalfAway(double(m_posLimits[i]) * 32);
    if (!m_flatMode) { lim[2] = RoundHalfAway(lim[2] * 1.2); lim[5] = RoundHalfAway(lim[5] * 1.2); }
    x = x < lim[0] ? lim[0] : (x > lim[3] ? lim[3] : x);
    z = z < lim[2] ? lim[2] : (z > lim[5] ? lim[5] : z);
    out = vec3i(ClampToInt32(x), ClampToInt32(h), ClampToInt32(z));
    return true;
  }
  plane pl;
  pl.n = vec3(0, 1, 0);
  pl.d = float(double(m_position.y) - ground);
  vec3 hit;
  if (!IntersectLinePlane(pl, vec3(float(a.x), float(a.y), float(a.z)), vec3(float(b.x), float(b.y), float(b.z)), hit)) {
    TQ7_LOG(TQ7_LOG_ERROR, "PlaneIntersectLine failed!");
    return false;
  }
  out = vec3i(ClampToInt32(m_position.x + RoundHalfAway(hit.x / m_lonScale)), ClampToInt32(ground),
              ClampToInt32(m_position.z + RoundHalfAway(hit.z)));
  return true;
}

bool C3DCamera::TransformToWorldS(const vec2& screen, vec2i& out, float groundHeight) const {
  vec3i p;
  const bool ok = TransformToWorldS(screen, p, groundHeight);
  // Needs no test of ok: after a failure p already holds 0x7fffffff in its parts.
  out = vec2i(p.x, p.z);
  return ok;
}

void C3DCamera::ToCameraRelative(const vec2* in, int32 count, vec3* out, bool inCameraUnits, bool relative) const {
  // Input in map units is multiplied up to stored units; inCameraUnits says it is in them already.
  // Without relative the camera position is not subtracted, and software rendering applies the
  // scale of the last Update.
  const float mul = inCameraUnits ? 1.f : 32.f;
  const double ex = relative ? m_position.x : 0, ez = relative ? m_position.z : 0;
  for (int32 i = 0; i < count; ++i) {
    out[i] = vec3(float(in[i].x * mul - ex), 0, float(in[i].y * mul - ez));
    if (m_software) out[i] = out[i] * m_swScale;
  }
}

void C3DCamera::ToCameraRelative(const vec3* in, int32 count, vec3* out, bool inCameraUnits, bool relative) const {
  const float mul = inCameraUnits ? 1.f : 32.f;
  const double ex = relative ? m_position.x : 0, ez = relative ? m_position.z : 0;
  for (int32 i = 0; i < count; ++i) {
    out[i] = vec3(float(in[i].x * mul - ex), in[i].y * mul, float(in[i].z * mul - ez));
    if (m_software) out[i] = out[i] * m_swScale;
  }
}

void C3DCamera::ToCameraRelative(const vec3i* in, int32 count, vec3* out, bool inCameraUnits, bool relative) const {
  const double mul = inCameraUnits ? 1 : 32;
  // This overload also subtracts the pending offset given to SetPositionS; the float versions
  // leave it out.
  const double ex = relative ? m_position.x + double(m_pendingOffset.x) : 0;
  const double ez = relative ? m_position.z + double(m_pendingOffset.z) : 0;
  for (int32 i = 0; i < count; ++i) {
    out[i] = vec3(float(in[i].x * mul - ex), float(in[i].y * mul), float(in[i].z * mul - ez));
    if (m_software) out[i] = out[i] * m_swScale;
  }
}

void C3DCamera::ToCameraRelative(double& x, double& z) const {
  x -= m_position.x / 32.0;
  z -= m_position.z / 32.0;
}

void C3DCamera::ConvertPoints(const void* points, int32 n, bool int32Points, bool twoD, uint32 flags,
                              float* out) const {
  // Points are packed without gaps, two or three values each, while out receives three floats per
  // point and needs room for 3 * n. Two-value points get height 0.
  const int32 step = twoD ? 2 : 3;
  // Flag 0x200 marks input already in stored units, and 0x2 leaves out the grid offset. The result
  // is relative to m_origin, not to the camera position.
  const float mul = (flags & 0x200) ? 1.f : 32.f;
  const float gx = (flags & 0x2) ? 0.f : float(m_gridOffset.x);
  const float gy = (flags & 0x2) ? 0.f : float(m_gridOffset.y);
  for (int32 i = 0; i < n; ++i) {
    float v[3] = {0, 0, 0};
    for (int32 k = 0; k < step; ++k)
      v[k] = int32Points ? float(static_cast<const int32*>(points)[i * step + k])
                         : static_cast<const float*>(points)[i * step + k];
    const float x = v[0], h = twoD ? 0.f : v[1], y = twoD ? v[1] : v[2];
    float* o = out + 3 * i;
    o[0] = x * mul - gx - m_origin.x;
    o[1] = h * mul;
    o[2] = y * mul - gy - m_origin.y;
    if (m_scaleOn) {
      o[0] *= m_scale;
      o[1] *= m_scale;
      o[2] *= m_scale;
    }
  }
}
