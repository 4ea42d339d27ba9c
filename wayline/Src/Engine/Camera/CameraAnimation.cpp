/*
 * Moves a camera over time. A builder turns two views, an orbit, a fling or a route into keyframes
 * in the shared m_pKeys buffer, and Step then blends the two keys around the watch's current time
 * into an eye position and orientation. The builders run in the same order: Prepare clears the
 * previous animation, the keys are filled with rising times, and Finish publishes their number and
 * the duration. Route fly-overs also fill two splines, and their keyframes hold progress and
 * height instead of a place. Start must follow a builder or SetPause, because it restarts only the
 * watch and the frame count.
 */
#include "Engine/Camera/CameraAnimation.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Engine/Graphics/Quaternion.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/stl/vector.h"

namespace {
const double kPi = 3.14159265358979323846;
const float kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// Extrapolates when t lies outside 0..1, so callers clamp t first.
vec3d Lerp(const vec3d& a, const vec3d& b, double t) { return a + (b - a) * t; }
double Clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

// Rows right, up, forward (images of the unit vectors) of a quaternion.
void RowsOf(const vec4& q, vec3* rows) {
  float m[9];
  QuatToMatrix3(q, m);
  for (int r = 0; r < 3; ++r) rows[r] = vec3(m[3 * r], m[3 * r + 1], m[3 * r + 2]);
}
// Inverse of RowsOf: the three vectors must be unit length and perpendicular to each other to form
// a rotation.
void QuatFromRows(vec4& q, const vec3& right, const vec3& up, const vec3& forward) {
  const float m[9] = {right.x, right.y, right.z, up.x, up.y, up.z, forward.x, forward.y, forward.z};
  QuatFromMatrix3(q, m, 1);
}
void TiltOnly(double tilt, vec4& q) { QuatFromAxisAngle(q, tilt, kX); }
// Length with x shrunk by the longitude scale, so that x and y steps count in the same unit.
double ScaledDistance(const vec2d& a, const vec2d& b, double xs) {
  const double dx = (b.x - a.x) * xs, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

// ---------------------------------------------------------------------------
// Spline

void TCameraSpline::Free() {
  TQ7Free(points);
  TQ7Free(lengths);
  points = nullptr;
  lengths = nullptr;
  count = 0;
}

// Leaves lengths null, so Evaluate returns -1 until ComputeLengths has run. The points are set one
// by one because the allocator returns raw memory.
bool TCameraSpline::Allocate(int32 n) {
  Free();
  points = static_cast<vec2d*>(TQ7Alloc(uint32(n) * sizeof(vec2d)));
  if (!points) return false;
  for (int32 i = 0; i < n; ++i) points[i] = vec2d();
  count = n;
  return true;
}

// Builds the table that maps progress to a segment. The first and last points only shape the end
// tangents, so the table is shifted and scaled to give points[1] the value 0 and points[count - 2]
// the value 1. With raw sums 0, 10, 30, 50, 60 it becomes -0.25, 0, 0.5, 1, 1.25. Must run again
// whenever a point or xScale changes.
bool TCameraSpline::ComputeLengths() {
  TQ7Free(lengths);
  // Asks for at least one element, so an empty spline does not request zero bytes and mistake a
  // null result for failure.
  lengths = static_cast<double*>(TQ7Alloc(uint32(count > 0 ? count : 1) * sizeof(double)));
  if (!lengths) return false;
  double acc = 0;
  for (int32 i = 0; i < count; ++i) {
    if (i > 0) acc += ScaledDistance(points[i - 1], points[i], xScale);
    lengths[i] = acc;
  }
  if (count < 4) return true;
  const double base = lengths[1];
  double span = lengths[count - 2] - base;
  // When the inner points all coincide, dividing by 1 keeps the table finite.
  if (span <= 0) span = 1;
  for (int32 i = 0; i < count; ++i) lengths[i] = (lengths[i] - base) / span;
  return true;
}

// Places the two outer control points so that the curve leaves points[1] along startDir and
// reaches points[count - 2] along endDir. The slope at a point follows the difference of its
// neighbours, so points[0] is set to make points[2] - points[0] equal twice the first segment's
// length along the wanted direction. The inner points must already be filled in.
void TCameraSpline::SetEndTangents(const vec2d& startDir, const vec2d& endDir) {
  if (count < 4) return;
  // The directions come in scaled space; dividing x by xScale brings them back to the units of the
  // points.
  vec2d u(startDir.x / xScale, startDir.y);
  u.FastNormalize();
  const double l0 = ScaledDistance(points[1], points[2], xScale);
  points[0] = points[2] - u * (2 * l0);
  vec2d w(endDir.x / xScale, endDir.y);
  w.FastNormalize();
  const double l1 = ScaledDistance(points[count - 3], points[count - 2], xScale);
  points[count - 1] = points[count - 3] + w * (2 * l1);
  // The outer points moved, so their table entries are stale.
  ComputeLengths();
}

// Finds the point at progress u and returns the zero-based index of its inner segment, or -1 with
// out untouched when the spline is not ready. Progress outside 0..1 is held at the first or last
// inner point.
int32 TCameraSpline::Evaluate(double u, vec2d& out) const {
  if (count < 4 || !points || !lengths) return -1;
  int32 lo = 0, hi = count - 1;
  while (lo < hi) {  // last index whose length <= u
    const int32 mid = (lo + hi + 1) / 2;
    if (lengths[mid] <= u) lo = mid;
    else hi = mid - 1;
  }
  int32 i = lo;
  // lengths[1] is 0, so u = 0 gives t = 0 and yields exactly points[1].
  if (i == 0) { i = 1; u = 0; }
  // Segment i reads points up to i + 2, so count - 3 is the last usable one; u = 1 gives t = 1
  // there, which is points[count - 2].
  if (i > count - 3) { i = count - 3; u = 1; }
  const double span = lengths[i + 1] - lengths[i];
  const double t = span != 0 ? (u - lengths[i]) / span : 0;
  const double s = tension, t2 = t * t, t3 = t2 * t;
  // Cardinal spline weights. At t = 0 only b1 is 1 and at t = 1 only b2 is 1, so the curve passes
  // through its inner points; tension scales the slope there.
  const double b0 = s * (-t3 + 2 * t2 - t), b1 = (2 - s) * t3 + (s - 3) * t2 + 1;
  const double b2 = (s - 2) * t3 + (3 - 2 * s) * t2 + s * t, b3 = s * (t3 - t2);
  out = points[i - 1] * b0 + points[i] * b1 + points[i + 1] * b2 + points[i + 2] * b3;
  return i - 1;
}

// ---------------------------------------------------------------------------
// Store and playback

CCameraAnimation::CCameraAnimation() : m_fHeightThreshold(FLT_MAX) {}

CCameraAnimation::~CCameraAnimation() { TQ7Free(m_pKeys); }

// Grows by doubling below 1000 entries and by 1000 from then on: from 600 entries, a request for
// 1500 goes to 1200, then 2200. On failure the pointer and capacity keep their old values and
// m_bAllocFailed is set.
bool CCameraAnimation::ReserveKeyframes(uint32 count) {
  if (count <= m_uCapacity) return true;
  uint32 cap = m_uCapacity == 0 ? count : m_uCapacity;
  while (cap < count) cap = cap < 1000 ? cap * 2 : cap + 1000;
  void* p = TQ7Realloc(m_pKeys, cap * uint32(sizeof(TKeyframe)));
  if (!p) {
    m_bAllocFailed = true;
    return false;
  }
  m_pKeys = static_cast<TKeyframe*>(p);
  m_uCapacity = cap;
  return true;
}

// Reserves the full kMaxKeyframes once, so builders can write any index below Keys() without
// checking. Clearing m_iBuilt first means a builder that fails later leaves no old keys to play.
bool CCameraAnimation::Prepare() {
  if (!m_bReady) {
    if (!ReserveKeyframes(kMaxKeyframes)) {
      TQ7_LOG(TQ7_LOG_ERROR, "no memory for %d camera keyframes", int(kMaxKeyframes));
      m_iBuilt = 0;
      m_uDuration = 0;
      return false;
    }
    for (int32 i = 0; i < kMaxKeyframes; ++i) m_pKeys[i] = TKeyframe{vec3d(), vec4(0, 0, 0, 1), 0};
    m_bReady = true;
  }
  m_iBuilt = 0;
  m_iSegment = 0;
  m_iLastTime = 0;
  return true;
}

// The lower bound of 2 keeps the builders' divisions by n - 1 valid; the upper bound matches both
// m_pKeys and the local t arrays.
int32 CCameraAnimation::Keys() const {
  return m_iKeyframes < 2 ? 2 : (m_iKeyframes > kMaxKeyframes ? kMaxKeyframes : m_iKeyframes);
}

void CCameraAnimation::Finish(int32 built, uint32 duration) {
  m_iBuilt = built;
  m_uDuration = duration;
  m_iSegment = 0;
  m_iLastTime = 0;
}

// m_iSegment and m_iLastTime are left alone here; Finish or SetPause has to have zeroed them.
void CCameraAnimation::Start() {
  m_watch.Reset();
  m_watch.Start();
  m_iFramesShown = 0;
}

void CCameraAnimation::Reset() {
  m_watch.Reset();
  m_iFramesShown = 0;
  m_iBuilt = 0;
  m_uDuration = 0;
}

// A pause is an animation with a duration but no keys: Step leaves the caller's view untouched
// until the time is up.
void CCameraAnimation::SetPause(uint32 durationMs) {
  m_iBuilt = 0;
  m_uDuration = durationMs;
  m_iSegment = 0;
  m_iLastTime = 0;
}

// Turns a fly-over key into a view. The key's x is progress along the splines, its y the eye
// height, and q holds tilt only; the heading comes from the look spline. The eye is set back from
// the path point so that the view axis meets the ground there.
void CCameraAnimation::FlyOverView(const vec3d& lerped, const vec4& q, float xs, double* position,
                                   vec4& orientation) const {
  const double e = lerped.x, height = lerped.y;
  vec2d A, a, b;
  m_tPath.Evaluate(e, A);
  // One unit of playback time as progress; sampling the look spline this far on either side gives
  // its direction at e.
  const double step = m_uDuration ? 1.0 / m_uDuration : 0;
  m_tLook.Evaluate(e - step, a);
  m_tLook.Evaluate(e + step, b);
  vec2d dir(xs * (b.x - a.x), b.y - a.y);
  dir.Normalize();
  vec3 rows[3];
  RowsOf(q, rows);
  const double u = rows[1].y, w = rows[2].y;
  // For a downward tilt this is height / tan(tilt): at 45 degrees the eye trails the path point by
  // exactly its height.
  const double back = w != 0 ? u * (height / -w) : 0;
  // dir is in scaled space, so its x part is divided by xs to return to the position's units.
  position[0] = A.x - dir.x * back / xs;
  position[1] = height;
  position[2] = A.y - dir.y * back;
  const vec3 right(float(dir.y), 0, float(-dir.x));
  const vec3 forward(float(dir.x * u), float(w), float(dir.y * u));
  QuatFromRows(orientation, right, vec3::Cross(forward, right), forward);
}

// Advances playback by one frame and returns false, writing nothing, when no animation runs. On
// the last frame, or with finishNow, it writes the final key exactly, clears the state and sets
// finished.
bool CCameraAnimation::Step(double* position, vec4& orientation, bool& finished, float xScale, bool finishNow) {
  if (!IsRunning()) return false;
  // The eye is placed with the camera's longitude scale of this frame (the
  // one it is drawn with); the build's when none is given.
  const float xs = xScale > 0 ? xScale : m_tPath.xScale;
  int32 now = int32(m_watch.GetCurrent(1));
  if (!finishNow) {
    // Keeps a slow device from skipping most of the motion: the time left is shared among the
    // frames still owed, and the clock may not run ahead of that share. With a duration of 1000,
    // 10 minimum frames and none shown, a clock reading of 300 is cut to 100. When one frame is
    // owed the share reaches the full duration, so the animation can end.
    if (m_iMinFrames > m_iFramesShown) {
      const int32 paced = (int32(m_uDuration) - m_iLastTime) / (m_iMinFrames - m_iFramesShown) + m_iLastTime;
      if (paced < now) now = paced;
    }
    m_iLastTime = now;
  }
  const bool flyOver = (m_uFlags & kFlagFlyOver) != 0 && m_tPath.count >= 4 && m_tLook.count >= 4;
  if (!finishNow && now < int32(m_uDuration)) {
    finished = false;
    ++m_iFramesShown;
    // A pause (no keyframes) keeps the view as it is until its time is up.
    if (m_iBuilt < 2) return true;
    while (m_iSegment < m_iBuilt && m_pKeys[m_iSegment].time <= now) ++m_iSegment;
    // m_iSegment is the first key later than now and only moves forward, which relies on now never
    // decreasing. The blend runs from the key before it, limited to a pair that exists.
    int32 seg = m_iSegment - 1;
    if (seg > m_iBuilt - 2) seg = m_iBuilt - 2;
    if (seg < 0) seg = 0;
    const TKeyframe &k0 = m_pKeys[seg], &k1 = m_pKeys[seg + 1];
    const int32 span = k1.time - k0.time;
    // Keys that share a time have no span to blend over, so the later one is taken.
    const double s = span > 0 ? Clamp01(double(now - k0.time) / span) : 1;
    const vec3d p = Lerp(k0.position, k1.position, s);
    vec4 q;
    QuatNlerp(float(s), k0.orientation, k1.orientation, q, 1);
    if (flyOver) {
      FlyOverView(p, q, xs, position, orientation);
    } else {
      position[0] = p.x;
      position[1] = p.y;
      position[2] = p.z;
      orientation = q;
    }
    return true;
  }
  if (m_iBuilt > 0) {
    const TKeyframe& last = m_pKeys[m_iBuilt - 1];
    if (flyOver) {
      const int32 n = m_tPath.count;
      const vec2d& P = m_tPath.points[n - 2];
      // At the end, the neighbours of the last path point give the heading set by SetEndTangents,
      // since sampling past progress 1 would be held at the end point.
      vec2d dir(xs * (m_tPath.points[n - 1].x - m_tPath.points[n - 3].x),
                m_tPath.points[n - 1].y - m_tPath.points[n - 3].y);
      dir.Normalize();
      vec3 rows[3];
      RowsOf(last.orientation, rows);
      const double u = rows[1].y, w = rows[2].y, height = last.position.y;
      const double back = w != 0 ? u * (height / -w) : 0;
      position[0] = P.x - dir.x * back / xs;
      position[1] = height;
      position[2] = P.y - dir.y * back;
      const vec3 right(float(dir.y), 0, float(-dir.x));
      const vec3 forward(float(dir.x * u), float(w), float(dir.y * u));
      QuatFromRows(orientation, right, vec3::Cross(forward, right), forward);
    } else {
      position[0] = last.position.x;
      position[1] = last.position.y;
      position[2] = last.position.z;
      orientation = last.orientation;
    }
  }
  // The splines belong to one flight only. They are released after the final view has been read
  // from them.
  if (flyOver) {
    m_tPath.Free();
    m_tLook.Free();
  }
  m_watch.Reset();
  m_iFramesShown = 0;
  m_iBuilt = 0;
  m_uDuration = 0;
  finished = true;
  return true;
}

// While the frame minimum holds playback behind the clock, progress is counted in frames, such as
// 4 of 10 shown giving 0.4; otherwise it is elapsed time over duration. It uses the same pacing
// formula as Step, so the two must change together.
float CCameraAnimation::GetProgress() const {
  if (!IsRunning()) return 0;
  const double elapsed = m_watch.GetCurrent(1);
  if (m_iMinFrames > m_iFramesShown) {
    const int32 paced = (int32(m_uDuration) - m_iLastTime) / (m_iMinFrames - m_iFramesShown) + m_iLastTime;
    if (elapsed > paced) return float(m_iFramesShown) / float(m_iMinFrames);
  }
  return m_uDuration ? float(elapsed / m_uDuration) : 1.0f;
}

int32 CCameraAnimation::GetProgressPercent() const {
  // Truncates, so 0.999 reads 99 and 100 appears only once progress reaches 1.
  const double p = std::trunc(double(GetProgress()) * 100);
  return int32(p < 0 ? 0 : (p > 100 ? 100 : p));
}

// ---------------------------------------------------------------------------
// Builders

void CCameraAnimation::OrientationOf(const vec3d& angles, vec4& out) {
  vec4 qx, qy, qz, t;
  QuatFromAxisAngle(qx, angles.x, kX);
  QuatFromAxisAngle(qy, angles.y, kY);
  QuatFromAxisAngle(qz, angles.z, kZ);
  QuatMultiply(t, qx, qz);
  QuatMultiply(out, qy, t);
}

// Gives a fifth of the time range to rotation A and four fifths to distance D, each growing
// linearly up to half a turn and 1000000. With limits 1000 and 3000, a quarter turn adds about 400
// and a distance of 500000 adds 1600, about 2000 in all. A part below 1e-5 adds nothing, and the
// sum is held within the limits.
uint32 CCameraAnimation::FlightDuration(double A, double D, uint32 mn, uint32 mx) {
  const double rMin = std::trunc(mn * 0.2), rMax = std::trunc(mx * 0.2);
  const double tMin = std::trunc(mn * 0.8), tMax = std::trunc(mx * 0.8);
  double rot = 0, travel = 0;
  if (A >= kPi) rot = rMax;
  else if (A >= 1e-5) rot = rMin + std::trunc(A * (rMax - rMin) / kPi);
  if (D >= 1000000) travel = tMax;
  else if (D >= 1e-5) travel = tMin + std::trunc(D * (tMax - tMin) / 1000000);
  double d = rot + travel;
  if (d < mn) d = mn;
  if (d > mx) d = mx;
  return uint32(d);
}

// Fills t[0..n-1] with the share of the way covered at each key, from 0 to 1. Key times stay
// evenly spaced, so uneven shares are what make the motion speed up or slow down. n must not
// exceed kMaxKeyframes.
void CCameraAnimation::Spacing(int32 n, double fromHeight, double toHeight, double* t) const {
  t[0] = 0;
  if (n < 2) return;
  const int32 steps = n - 1;
  double stepsBuf[kMaxKeyframes];
  switch (m_iEasing) {
    case 1: {
      // Each step is a shrinking fraction of the one before, and the last is half its predecessor.
      // For n = 4, c is 1/6 and the weights 1, 5/6, 5/12 give t = 0, 0.444, 0.815, 1.
      const double c = n > 2 ? 1.0 / (double(n - 1) * (n - 2)) : 0;
      double w = 1, sum = 1;
      for (int32 j = 1; j < steps; ++j) {
        w *= 1 - c * (j * (j + 1) / 2.0);
        sum += w;
      }
      double step = 1 / sum;
      for (int32 j = 0; j < steps; ++j) {
        if (j > 0) step *= 1 - c * (j * (j + 1) / 2.0);
        stepsBuf[j] = step;
      }
      break;
    }
    case 2:
    case 3: {
      // Each step is 11 percent longer (speeding up) or 10 percent shorter (slowing down) than the
      // last; dividing by the sum makes them total 1.
      const double r = m_iEasing == 2 ? 1.11 : 0.9;
      double v = 1, sum = 0;
      for (int32 j = 0; j < steps; ++j, v *= r) sum += (stepsBuf[j] = v);
      for (int32 j = 0; j < steps; ++j) stepsBuf[j] /= sum;
      break;
    }
    case 4:
      if (fromHeight != toHeight && fromHeight > 0 && toHeight > 0) {
        // Multiplies the height by the same ratio at each key, so zooming looks even. From 1000 to
        // 250 in two steps r is 0.5, the middle height is 500 and t is 0, 0.667, 1.
        const double r = std::pow(toHeight / fromHeight, 1.0 / steps);
        for (int32 k = 0; k < steps; ++k) {
          const double h = fromHeight + (toHeight - fromHeight) * Clamp01(t[k]);
          t[k + 1] = (fromHeight - r * h) / (fromHeight - toHeight);
        }
        for (int32 k = 0; k < n; ++k) t[k] = Clamp01(t[k]);
        return;
      }
      // equal heights are spaced evenly
      [[fallthrough]];
    default:
      for (int32 k = 0; k < n; ++k) t[k] = double(k) / steps;
      return;
  }
  for (int32 k = 1; k < n; ++k) t[k] = t[k - 1] + stepsBuf[k - 1];
  // Rounding in the running sum can pass 1 slightly.
  for (int32 k = 0; k < n; ++k) t[k] = Clamp01(t[k]);
}

// Common builder for flights between two views. fromDir and toDir point from each end towards its
// Bezier control point and matter only when kFlagCurved is set; otherwise the eye moves in a
// straight line.
bool CCameraAnimation::BuildFlight(const vec3d& from, const vec3d& fromAngles, const vec3d& fromDir,
                                   const vec3d& to, const vec3d& toAngles, const vec3d& toDir) {
  if (!Prepare()) return false;
  const int32 n = Keys();
  const double D = vec3d::Distance(from, to);
  const vec3d B[4] = {from, from + fromDir * (0.6 * D), to + toDir * (0.6 * D), to};
  vec4 qs, qe;
  OrientationOf(fromAngles, qs);
  OrientationOf(toAngles, qe);
  // Aiming at a moving ground point needs both views tilted more than 15 degrees down, so that
  // their axes meet the ground, and at least one not beyond 89 degrees. Other flights blend the
  // orientations directly.
  const bool lookAt = fromAngles.x > 0.2617994 && toAngles.x > 0.2617994 && !(fromAngles == toAngles) &&
                      (fromAngles.x <= 1.553343 || toAngles.x <= 1.553343) && !(from == to);
  vec3d targetFrom, targetTo;
  if (lookAt) {
    auto target = [this](const vec3d& p, const vec4& q) {
      vec3 rows[3];
      RowsOf(q, rows);
      const vec3& f = rows[2];
      // Scales the view axis to reach height 0: p.y - f.y * k is zero. The x part is converted
      // from scaled space to position units.
      const double k = p.y / f.y;
      return p - vec3d(f.x * m_fInvLonScale, f.y, f.z) * k;
    };
    targetFrom = target(from, qs);
    targetTo = target(to, qe);
  }
  const double A = vec3d::Distance(fromAngles, toAngles);
  const uint32 duration = FlightDuration(A, D, m_uMinDuration, m_uMaxDuration);
  double t[kMaxKeyframes];
  Spacing(n, from.y, to.y, t);
  for (int32 k = 0; k < n - 1; ++k) {
    TKeyframe& kf = m_pKeys[k];
    kf.position = (m_uFlags & kFlagCurved) ? CubicBezierPoint3D(B, t[k]) : from + (to - from) * t[k];
    if (lookAt) {
      // The aim point slides between the two ground targets with the same share as the eye, so the
      // view stays on the line between them.
      const vec3d tk = targetFrom + (targetTo - targetFrom) * t[k];
      vec3d d = tk - kf.position;
      d.x *= m_fLonScale;
      d.Normalize();
      const vec3 fw(float(d.x), float(d.y), float(d.z));
      vec3 right;
      // A level right vector comes from the horizontal part of the view. Looking almost straight
      // down that part is too short to give a stable direction, so the blended orientation
      // supplies it.
      if (d.y >= -0.99) {
        right = vec3(float(d.z), 0, float(-d.x));
        right.Normalize();
      } else {
        vec4 q;
        QuatNlerp(float(t[k]), qs, qe, q, 1);
        vec3 rows[3];
        RowsOf(q, rows);
        right = rows[0];
      }
      QuatFromRows(kf.orientation, right, vec3::Cross(fw, right), fw);
    } else {
      QuatNlerp(float(t[k]), qs, qe, kf.orientation, 1);
    }
    kf.time = int32(double(k) / (n - 1) * duration);
  }
  // The last key is written from the inputs, so the flight ends on the requested view, roll
  // included, without rounding error.
  m_pKeys[n - 1] = TKeyframe{to, qe, int32(duration)};
  Finish(n, duration);
  return true;
}

// Picks the curve's shape before calling BuildFlight. By default both ends pull back against their
// view direction. Adjustments may overwrite m_iEasing, m_uMaxDuration and m_uFlags, which stay
// changed after the call, so callers have to set them again for the next flight.
bool CCameraAnimation::BuildFlyTo(const vec3d& from, const vec3d& fromAngles, const vec3d& to,
                                  const vec3d& toAngles) {
  auto reverseView = [](const vec3d& a) {
    return vec3d(-std::sin(a.y) * std::cos(a.x), std::sin(a.x), -std::cos(a.y) * std::cos(a.x));
  };
  vec3d fromDir = reverseView(fromAngles), toDir = reverseView(toAngles);
  if ((m_uFlags & kFlagCurved) && !(m_uFlags & kFlagKeepPath)) {
    vec3d v = to - from;
    v.Normalize();
    const double a = vec3d::Dot(v, fromDir), b = vec3d::Dot(v, toDir);
    // The threshold starts at FLT_MAX, which keeps this branch off until one is set. It leaves the
    // start almost level towards the destination.
    if (m_iTag == 4 && from.y >= m_fHeightThreshold && to.y < from.y) {
      fromDir = vec3d(v.x, -0.01, v.z);
      fromDir.Normalize();
    } else {
      const double dy = std::fabs(to.y - from.y);
      const double hx = 0.8 * (to.x - from.x), hz = to.z - from.z;
      const double dh = std::sqrt(hx * hx + hz * hz);
      // Nearly level moves, with a climb of at most 8 percent, keep the default curve. Testing dh
      // > 0 first avoids dividing by zero for a purely vertical move.
      if (!(dh > 0 && dy / dh <= 0.08)) {
        if (std::fabs(v.y) > 0.75) m_uMaxDuration = m_uMinDuration;
        // When the move runs mostly along a view axis or vertically, a curve would double back on
        // itself, so it becomes a straight zoom with even height ratios.
        if (std::fabs(a) > 0.75 || std::fabs(b) > 0.75 || std::fabs(v.y) > 0.75) {
          m_iEasing = 4;
          m_uFlags &= ~uint32(kFlagCurved);
        } else if (std::fabs(a) > 0.5 || std::fabs(b) > 0.5) {
          fromDir = vec3d(v.x, 0.2 * v.y, v.z);
          fromDir.Normalize();
        }
      }
    }
  }
  return BuildFlight(from, fromAngles, fromDir, to, toAngles, toDir);
}

bool CCameraAnimation::BuildDescendingFlight(const vec3d& from, const vec3d& fromAngles, const vec3d& to,
                                             const vec3d& toAngles) {
  const vec3d toDir(-std::sin(toAngles.y) * std::cos(toAngles.x), std::sin(toAngles.x),
                    -std::cos(toAngles.y) * std::cos(toAngles.x));
  return BuildFlight(from, fromAngles, vec3d(0, -1, 0), to, toAngles, toDir);
}

// Straight move with a fixed time: equal limits, at least 100, force FlightDuration to return that
// value. Both positions come before both angles here, unlike in the other flight builders.
bool CCameraAnimation::BuildMove(const vec3d& from, const vec3d& to, const vec3d& fromAngles,
                                 const vec3d& toAngles) {
  m_uFlags &= ~uint32(kFlagCurved);
  m_uMinDuration = m_uMaxDuration = m_uMaxDuration > 100 ? m_uMaxDuration : 100;
  return BuildFlight(from, fromAngles, vec3d(), to, toAngles, vec3d());
}

// Circles the ground point in the centre of the view at constant height and tilt. A full turn
// takes 8000, so a quarter turn takes 2000, whatever the duration limits are. Roll is dropped.
bool CCameraAnimation::BuildOrbit(const vec3d& eye, const vec3d& angles, double angle, bool decelerating) {
  if (!Prepare()) return false;
  const int32 n = Keys();
  const uint32 duration = uint32(std::fabs(angle / (2 * kPi)) * 8000);
  const double tilt = angles.x, h = angles.y;
  const double tn = std::tan(tilt);
  // Ground distance from eye to pivot; a level view has none, and the camera then turns on the
  // spot.
  const double d = tn != 0 ? eye.y / tn : 0;
  const double px = eye.x + d * std::sin(h), pz = eye.z + d * std::cos(h);
  double t[kMaxKeyframes];
  if (decelerating) {
    // Spacing reads the easing from the member, so it is borrowed for the call and then restored.
    const int32 saved = m_iEasing;
    m_iEasing = 1;
    Spacing(n, 0, 0, t);
    m_iEasing = saved;
  }
  vec4 qx;
  QuatFromAxisAngle(qx, tilt, kX);
  for (int32 k = 0; k < n; ++k) {
    double a = decelerating ? angle * t[k] : k * angle / (n - 1);
    // The angle may be negative, so the bounds swap with its sign.
    if (decelerating) a = angle >= 0 ? (a < 0 ? 0 : (a > angle ? angle : a)) : (a > 0 ? 0 : (a < angle ? angle : a));
    const double hk = h + a;
    TKeyframe& kf = m_pKeys[k];
    kf.position = vec3d(px - d * std::sin(hk), eye.y, pz - d * std::cos(hk));
    vec4 qy;
    QuatFromAxisAngle(qy, hk, kY);
    QuatMultiply(kf.orientation, qy, qx);
    kf.time = int32(double(k) / (n - 1) * duration);
  }
  Finish(n, duration);
  return true;
}

// Keeps the eye at a fixed distance from the ground point it looks at while the view changes, so
// the height changes too: from height 100 at 45 degrees the distance is 141.4, which becomes the
// height when looking straight down.
bool CCameraAnimation::BuildTiltAndTurn(const vec3d& eye, const vec3d& angles, double targetTilt,
                                        double targetHeading) {
  if (!Prepare()) return false;
  const int32 n = Keys();
  const double tn = std::tan(angles.x);
  const double d = tn != 0 ? eye.y / tn : 0;
  const vec3d pivot(eye.x + d * std::sin(angles.y), 0, eye.z + d * std::cos(angles.y));
  const double r = vec3d::Distance(eye, pivot);
  vec4 qs, qe;
  OrientationOf(angles, qs);
  OrientationOf(vec3d(targetTilt, targetHeading, 0), qe);
  const double dt = std::fabs(targetTilt - angles.x);
  uint32 duration = m_uMaxDuration;
  // Time grows with the tilt change up to 1 radian: with limits 500 and 1500, a change of 0.5
  // takes 1000. The heading change is not counted.
  if (dt < 1) duration = uint32(m_uMinDuration + (double(m_uMaxDuration) - m_uMinDuration) * dt);
  m_pKeys[0] = TKeyframe{eye, qs, 0};
  for (int32 k = 1; k < n; ++k) {
    TKeyframe& kf = m_pKeys[k];
    if (k == n - 1) kf.orientation = qe;
    else QuatNlerp(float(double(k) / (n - 1)), qs, qe, kf.orientation, 1);
    vec3 rows[3];
    RowsOf(kf.orientation, rows);
    // Stepping back from the pivot along the key's own view axis keeps the pivot centred.
    kf.position = pivot - vec3d(rows[2].x, rows[2].y, rows[2].z) * r;
    kf.time = int32(double(k) / (n - 1) * duration);
  }
  Finish(n, duration);
  return true;
}

// Glides along direction with speed V, acceleration A and jerk J until the speed drops to zero.
// The vector's length scales the distance covered.
bool CCameraAnimation::BuildFling(const vec3d& start, const float* direction, const vec3d& angles, double V,
                                  double A, double J) {
  if (!Prepare()) return false;
  const int32 n = Keys();
  // Positive root of V + A*t + J*t*t/2 = 0, in seconds. V > 0 and J < 0 make the square root real
  // and larger than |A|. With V = 100, A = 0, J = -200 it is 1 second. Other inputs give T = 0,
  // and all keys stay at start.
  const double T = (V > 0 && J < 0) ? -(A + std::sqrt(A * A - 2 * V * J)) / J : 0;
  vec4 q;
  OrientationOf(angles, q);
  const vec3d dir(direction[0], direction[1], direction[2]);
  for (int32 k = 0; k < n; ++k) {
    const double t = k * T / (n - 1);
    m_pKeys[k] = TKeyframe{start + dir * (V * t + A * t * t / 2 + J * t * t * t / 6), q,
                           int32(std::floor(t * 1000 + 0.5))};
  }
  Finish(n, uint32(m_pKeys[n - 1].time));
  return true;
}

// ---------------------------------------------------------------------------
// Route fly-over

bool CCameraAnimation::ResampleRoute(const vec2d* route, int32 m, vec2d* out, int32 c, double L, bool forceSimple) {
  if (m <= 0 || c <= 0) return false;
  if (m == 1 || c == 1) {
    for (int32 j = 0; j < c; ++j) out[j] = route[0];
    if (c == 1 && m > 1) out[0] = route[0];
    return true;
  }
  // L only sets this nominal spacing, which scales the simplification tolerances; the actual
  // spacing uses the length of the simplified line.
  const double s = L / (c - 1);
  // The first 90 percent of the points are simplified coarsely and the rest ten times finer, so
  // the arrival follows the route closely. Both parts share point head - 1: with m = 100 they
  // cover 0..89 and 89..99.
  const int32 head = int32(0.9 * m), rest = m - head + 1;
  tq7std::vector<int32> kept;
  if (forceSimple || head < 2 || rest < 2) {
    if (!tq7PGeometry2D::SimplifyPolyline(route, m, 0.15 * s, kept)) return false;
  } else {
    tq7std::vector<int32> tail;
    if (!tq7PGeometry2D::SimplifyPolyline(route, head, 0.8 * s, kept)) return false;
    if (!tq7PGeometry2D::SimplifyPolyline(route + head - 1, rest, 0.08 * s, tail)) return false;
    for (uint32 i = 0; i < tail.size(); ++i) {
      const int32 idx = tail[i] + head - 1;
      // The shared point closes one part and opens the other; it is kept once.
      if (kept.size() && kept.back() == idx) continue;
      if (!kept.push_back(idx)) return false;
    }
  }
  const uint32 nk = kept.size();
  double total = 0;
  for (uint32 i = 1; i < nk; ++i) total += ScaledDistance(route[kept[i - 1]], route[kept[i]], m_fLonScale);
  out[0] = route[kept[0]];
  out[c - 1] = route[kept[nk - 1]];
  uint32 seg = 1;
  double acc = 0;
  // seg and acc carry over between output points because the wanted distance only grows, so the
  // line is walked once.
  for (int32 j = 1; j < c - 1; ++j) {
    const double want = total * j / (c - 1);
    while (seg < nk) {
      const double len = ScaledDistance(route[kept[seg - 1]], route[kept[seg]], m_fLonScale);
      if (acc + len >= want || seg == nk - 1) {
        const double f = len > 0 ? (want - acc) / len : 0;
        const vec2d &a = route[kept[seg - 1]], &b = route[kept[seg]];
        out[j] = a + (b - a) * (f < 0 ? 0 : (f > 1 ? 1 : f));
        break;
      }
      acc += len;
      ++seg;
    }
  }
  return true;
}

// Builds a flight along a route with two splines: a dense one for the path and a sparse one for
// the heading, which turns the view more gently than the path bends. H0 and H1 are the eye heights
// at the ends.
bool CCameraAnimation::BuildRouteFlyOver(const vec2d* route, int32 m, double L, double H0, double H1,
                                         const vec3d& startAngles, const vec3d& endAngles) {
  if (!route || m < 2) {
    TQ7_ASSERT_TEXT(false, "pRoutePoints && nRoutePoints >= 2");
    return false;
  }
  if (!Prepare()) return false;
  const int32 n = Keys();
  const double C = ScaledDistance(route[0], route[m - 1], m_fLonScale);
  // Averaging the route length with its end-to-end distance shortens the time for winding routes.
  // A ratio M / Ha of 32 adds 960, since 32 to the power 0.6 is 8.
  const double M = (L + C) / 2, Ha = (H0 + H1) / 2;
  double duration = m_uMinDuration + std::trunc(120 * std::pow(Ha > 0 ? M / Ha : 0, 0.6));
  const double dH = std::fabs(H0 - H1);
  if (H1 > 0 && dH / H1 > 1) duration += std::trunc(1000 * std::log(dH / H1) / 2.772588722239781);
  if (duration > m_uMaxDuration) duration = m_uMaxDuration;
  const uint32 dur = uint32(duration);
  // Asks for at least one frame per 400 of duration, and never lowers a higher minimum.
  if (int32(dur / 400) > m_iMinFrames) m_iMinFrames = int32(dur / 400);
  // About one path point per 150 of duration and one look point per 2000, each at least 2: a
  // duration of 3000 gives 21 and 2.
  const int32 nA = dur + 75 < 150 ? 2 : int32(1 + (dur + 75) / 150);
  const int32 nB = int32(dur / 2000) > 2 ? int32(dur / 2000) : 2;
  m_tPath.xScale = m_tLook.xScale = m_fLonScale;
  // Two extra points hold the end tangents; the route samples go in from index 1.
  if (!m_tPath.Allocate(nA + 2) || !m_tLook.Allocate(nB + 2)) {
    m_tPath.Free();
    m_tLook.Free();
    return false;
  }
  if (!ResampleRoute(route, m, m_tPath.points + 1, nA, L, nA < 15) ||
      !ResampleRoute(route, m, m_tLook.points + 1, nB, L, true) || !m_tPath.ComputeLengths() ||
      !m_tLook.ComputeLengths()) {
    m_tPath.Free();
    m_tLook.Free();
    return false;
  }
  const vec2d sd(std::sin(startAngles.y), std::cos(startAngles.y)), ed(std::sin(endAngles.y), std::cos(endAngles.y));
  m_tPath.SetEndTangents(sd, ed);
  m_tLook.SetEndTangents(sd, ed);
  m_uFlags |= kFlagFlyOver;
  // Only long routes rise and fall on a cubic curve; others change height linearly. With both
  // heights 500, M = 2000 and both views straight down, c1 and c2 are 1700 and the middle height
  // is 1400.
  const bool hop = L >= Ha * dur / 3000 && M >= 1200 && L >= dH / 2;
  const double c1 = H0 + 0.6 * M * std::fmax(std::sin(startAngles.x), 0.25);
  const double c2 = H1 + 0.6 * M * std::fmax(std::sin(endAngles.x), 0.25);
  auto height = [&](double e) {
    if (!hop) return (1 - e) * H0 + e * H1;
    const double u = 1 - e;
    return u * u * u * H0 + 3 * e * u * u * c1 + 3 * e * e * u * c2 + e * e * e * H1;
  };
  vec4 q0, q1;
  TiltOnly(startAngles.x, q0);
  TiltOnly(endAngles.x, q1);
  for (int32 k = 0; k < n - 1; ++k) {
    const double t = double(k) / (n - 1);
    double e = t;
    switch (m_iEasing) {
      // Starts fast and settles: at t = 0.5 the exponent is about 0.342 and e about 0.79. Spacing
      // is not used here, so easing 4 runs evenly.
      case 1: e = std::pow(t, (1.17 - 1.17 * t) * (1.17 - 1.17 * t)); break;
      case 2: e = t * t; break;
      case 3: e = std::sqrt(t); break;
      default: break;
    }
    e = Clamp01(e);
    TKeyframe& kf = m_pKeys[k];
    // Stores progress and height, not a place; kFlagFlyOver makes Step pass the blended key to
    // FlyOverView.
    kf.position = vec3d(e, height(e), 0);
    QuatNlerp(float(e), q0, q1, kf.orientation, 1);
    kf.time = int32(t * dur);
  }
  m_pKeys[n - 1] = TKeyframe{vec3d(1, H1, 0), q1, int32(dur)};
  Finish(n, dur);
  return true;
}
