/*
 * Holds the larger vector operations: lengths, distances, normalising and scaling for several
 * component types, then line and plane crossings and a point on a cubic curve. The functions keep
 * no state between calls. Integer results are worked out in floating point and brought back into
 * range, and the fast variants use an approximate inverse square root in float where the others
 * call std::sqrt.
 */
#include "Platform/Imaging/Vector.h"

#include <climits>

#include "Platform/Services/Numeric.h"
#include "Platform/Imaging/Plane.h"
#include "Platform/System.h"

namespace {
const wchar kVectorFile[] = u"Platform/Vector2";
}  // namespace

vec2i vec2i::operator/(int32 d) const {
  Assert(d != 0, u"Scalar", kVectorFile, __LINE__);
  // Dividing the smallest int32 by -1 gives 2147483648, which an integer division could not hold;
  // the double can, and the conversion limits it.
  double inv = 1.0 / static_cast<double>(d);
  return vec2i(TQ7SaturateToInt32(x * inv), TQ7SaturateToInt32(y * inv));
}

int32 vec2i::Length() const {
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // The squares are summed in float, so large components lose low digits; use Distance where
  // accuracy matters.
  float l = fx * fx + fy * fy;
  // Lengths beyond the int32 range (differences near its ends) saturate.
  return TQ7SaturateToInt32(double(FastInvSqrt(l) * l));
}

int32 vec2i::Distance(const vec2i& a, const vec2i& b) {
  // The unsigned subtraction cannot overflow as a signed one could. The result is the true
  // distance while each difference fits int32.
  double dx = static_cast<double>(int32(uint32(b.x) - uint32(a.x)));
  double dy = static_cast<double>(int32(uint32(b.y) - uint32(a.y)));
  return TQ7SaturateToInt32(std::sqrt(dx * dx + dy * dy));
}

int32 vec2i::FastDistance(const vec2i& a, const vec2i& b) { return (b - a).Length(); }

int32 vec2i::SquaredDistance(const vec2i& a, const vec2i& b) {
  // The arithmetic is modulo 2^32, so the result is the true square while the sum stays below
  // 2^31: differences of 30000 and 30000 give 1800000000 and still fit.
  uint32 dx = uint32(b.x) - uint32(a.x), dy = uint32(b.y) - uint32(a.y);
  return int32(dx * dx + dy * dy);
}

vec2& vec2::operator/=(float s) {
  Assert(s != 0, u"Scalar", kVectorFile, __LINE__);
  double inv = 1.0 / static_cast<double>(s);
  x = static_cast<float>(x * inv);
  y = static_cast<float>(y * inv);
  return *this;
}

float vec2::FastLength() const {
  // The square times its inverse root is the root itself: 25 * 0.2 = 5, within the accuracy of the
  // fast root.
  float l = x * x + y * y;
  return FastInvSqrt(l) * l;
}

void vec2::Normalize() {
  float len = std::sqrt(x * x + y * y);
  // A zero vector has no direction and stays as it is.
  if (len == 0) return;
  double inv = 1.0 / len;
  x = static_cast<float>(x * inv);
  y = static_cast<float>(y * inv);
}

float vec2::FastNormalize() {
  // The factor is returned as well, so the caller can get the old length back as about 1 / r.
  float r = FastInvSqrt(x * x + y * y);
  x *= r;
  y *= r;
  return r;
}

float vec2::Distance(const vec2& a, const vec2& b) {
  double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

vec2d& vec2d::operator/=(double s) {
  Assert(s != 0, u"Scalar", kVectorFile, __LINE__);
  double inv = 1.0 / s;
  x *= inv;
  y *= inv;
  return *this;
}

void vec2d::Normalize() {
  double len = std::sqrt(x * x + y * y);
  if (len == 0) return;
  double inv = 1.0 / len;
  x *= inv;
  y *= inv;
}

float vec2d::FastNormalize() {
  // The factor is found in float even for double components, so the new length has float accuracy
  // at best.
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  float r = FastInvSqrt(fx * fx + fy * fy);
  x *= r;
  y *= r;
  return r;
}

double vec2d::Distance(const vec2d& a, const vec2d& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

int64 vec2l::Distance(const vec2l& a, const vec2l& b) {
  double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
  // The fraction is cut off: a difference of (1, 1) gives 1.
  return static_cast<int64>(std::sqrt(dx * dx + dy * dy));
}

int32 vec3i::Distance(const vec3i& a, const vec3i& b) {
  uint32 dx = uint32(b.x) - uint32(a.x), dy = uint32(b.y) - uint32(a.y), dz = uint32(b.z) - uint32(a.z);
  int32 sum = int32(dx * dx + dy * dy + dz * dz);
  return TQ7SaturateToInt32(std::sqrt(static_cast<double>(sum)));
}

namespace {
// The exact length operations of the two 3-D vector types.
template <typename V>
void Normalize3(V& v) {
  // The length takes the type of the components, so one template serves both precisions.
  auto len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len == 0) return;
  v.x /= len;
  v.y /= len;
  v.z /= len;
}
template <typename V>
auto Distance3(const V& a, const V& b) {
  V d = b - a;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
}  // namespace

void vec3::Normalize() { Normalize3(*this); }
float vec3::Distance(const vec3& a, const vec3& b) { return Distance3(a, b); }
void vec3d::Normalize() { Normalize3(*this); }
double vec3d::Distance(const vec3d& a, const vec3d& b) { return Distance3(a, b); }

bool IntersectLinePlane(const plane& pl, const vec3& p1, const vec3& p2, vec3& out) {
  vec3 d = p2 - p1;
  float denom = vec3::Dot(pl.n, d);
  // d is not normalised, so the limit applies to the product of the normal, the segment length and
  // the slope; a very short segment can count as parallel too. out is left untouched then.
  if (std::fabs(denom) < 1e-5f) return false;
  // t is 0 at p1 and 1 at p2 but is not limited to that range, since the line is endless. A
  // distance of 6 with denom = -3 gives t = 2, as far again beyond p2.
  float t = -PlaneDistance(pl, p1) / denom;
  out = p1 + d * t;
  return true;
}

namespace {
bool LinePlaneD(const planed& pl, const vec3d& p1, const vec3d& p2, vec3d& out, double& t) {
  vec3d d = p2 - p1;
  double denom = vec3d::Dot(pl.n, d);
  if (std::fabs(denom) < 1e-9) return false;
  t = -PlaneDistance(pl, p1) / denom;
  out = p1 + d * t;
  return true;
}
}  // namespace

bool IntersectLinePlaneD(const planed& pl, const vec3d& p1, const vec3d& p2, vec3d& out) {
  double t;
  return LinePlaneD(pl, p1, p2, out, t);
}

bool IntersectSegmentPlaneD(const planed& pl, const vec3d& p1, const vec3d& p2, vec3d& out) {
  double t;
  // t is set when the first test succeeds, so the order of the tests matters. Both ends count as
  // hits, and out is written even when the crossing lies outside the segment and the result is
  // false.
  return LinePlaneD(pl, p1, p2, out, t) && t >= 0 && t <= 1;
}

vec3d CubicBezierPoint3D(const vec3d control[4], double t) {
  double u = 1 - t;
  // The weights add up to 1: t = 0.5 gives 0.125, 0.375, 0.375 and 0.125. The curve starts on
  // control[0] at t = 0 and ends on control[3] at t = 1.
  double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
  return vec3d(w0 * control[0].x + w1 * control[1].x + w2 * control[2].x + w3 * control[3].x,
               w0 * control[0].y + w1 * control[1].y + w2 * control[2].y + w3 * control[3].y,
               w0 * control[0].z + w1 * control[1].z + w2 * control[2].z + w3 * control[3].z);
}
