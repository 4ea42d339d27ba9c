/*
 * Converts unit quaternions to and from matrices, axis-angle form and Euler angles, and multiplies
 * and blends them; no state is shared. Matrix reading ends in QuatFromMatrix3 and matrix writing
 * starts from QuatToMatrix3. The latter's plain output is in the transposed convention, so
 * QuatFromMatrix3 needs transposed 1 to read it back, and the 4x4 pair round-trips when both get
 * the same flag.
 */
#include "Engine/Graphics/Quaternion.h"

#include <cmath>

namespace {
const double kRadToDeg = 180.0 / 3.14159265358979323846;
}

void QuatFromMatrix3(vec4& out, const float* m, int32 transposed) {
  float q[4];
  const float t = m[0] + m[4] + m[8];
  const bool flip = transposed == 1;
  if (t > 0) {
    // s is twice w and r is 1 / (4w). The difference of two mirrored entries is 4w times a
    // component, so r times it gives the component. The identity has t = 3, s = 2 and w = 1.
    const double s = std::sqrt(double(t) + 1.0);
    const double r = 0.5 / s;
    q[3] = float(s / 2);
    if (!flip) {
      q[0] = float(r * (m[7] - m[5]));
      q[1] = float(r * (m[2] - m[6]));
      q[2] = float(r * (m[3] - m[1]));
    } else {
      q[0] = float(r * (m[5] - m[7]));
      q[1] = float(r * (m[6] - m[2]));
      q[2] = float(r * (m[1] - m[3]));
    }
  } else {
    // w can be near zero here, so the largest diagonal entry picks the component to divide by.
    // diag(1, -1, -1) has t = -1: i stays 0, s is 2 and q is (1, 0, 0, 0), a half turn about x.
    int i = 0;
    if (m[4] > m[0]) i = 1;
    if (m[8] > m[4 * i]) i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    auto at = [m](int r, int c) { return double(m[3 * r + c]); };
    const double s = std::sqrt(at(i, i) - at(j, j) - at(k, k) + 1.0);
    const double r = 0.5 / s;
    q[i] = float(s / 2);
    q[3] = float(flip ? r * (at(j, k) - at(k, j)) : r * (at(k, j) - at(j, k)));
    q[j] = float(r * (at(j, i) + at(i, j)));
    q[k] = float(r * (at(k, i) + at(i, k)));
  }
  out = vec4(q[0], q[1], q[2], q[3]);
}

void QuatFromMatrix3Transposed(vec4& out, const float* m) {
  const float t[9] = {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
  QuatFromMatrix3(out, t, 0);
}

void QuatFromMatrix4(vec4& out, const mat4& m, int32 transposed) {
  const float b[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
  QuatFromMatrix3(out, b, transposed);
}

void QuatToMatrix3(const vec4& q, float* m) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  m[0] = 1 - 2 * y * y - 2 * z * z;
  m[1] = 2 * x * y + 2 * z * w;
  m[2] = 2 * x * z - 2 * y * w;
  m[3] = 2 * x * y - 2 * z * w;
  m[4] = 1 - 2 * x * x - 2 * z * z;
  m[5] = 2 * y * z + 2 * x * w;
  m[6] = 2 * x * z + 2 * y * w;
  m[7] = 2 * y * z - 2 * x * w;
  m[8] = 1 - 2 * x * x - 2 * y * y;
}

void QuatToMatrix4(const vec4& q, mat4& out, int32 transposed) {
  float b[9];
  QuatToMatrix3(q, b);
  for (int i = 0; i < 16; ++i) out[i] = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[4 * r + c] = transposed == 1 ? b[3 * r + c] : b[3 * c + r];
  out[15] = 1;
}

// The angle is in radians. An axis that is not of unit length gives a quaternion that is not of
// unit length either.
void QuatFromAxisAngle(vec4& out, double angle, const float* axis) {
  const double h = angle / 2;
  const float s = float(std::sin(h));
  out = vec4(axis[0] * s, axis[1] * s, axis[2] * s, float(std::cos(h)));
}

void QuatMultiply(vec4& out, const vec4& a, const vec4& b) {
  const vec4 r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
               a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  out = r;
}

void QuatNlerp(float t, const vec4& a, const vec4& b, vec4& out, int32 shortest) {
  vec4 from = a;
  // q and -q are the same rotation, so negating one end makes the blend take the shorter way
  // round.
  if (shortest == 1 && vec4::Dot(a, b) < 0) vec4::Negate(from, a);
  const float u = 1 - t;
  vec4 r(u * from.x + t * b.x, u * from.y + t * b.y, u * from.z + t * b.z, u * from.w + t * b.w);
  const float len = std::sqrt(vec4::Dot(r, r));
  if (len != 0) r = vec4(r.x / len, r.y / len, r.z / len, r.w / len);
  out = r;
}

void QuatToEulerDegrees(const vec4& q, float* out) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double test = x * y + z * w;
  double a[3];
  // test is half the sine of the third angle. Near its poles the other two angles turn about the
  // same axis, so the whole turn goes into a[1]. The limit 0.499 is about 86.4 degrees.
  if (test > 0.499) {
    a[0] = 0;
    a[1] = 2 * std::atan2(x, w) * kRadToDeg;
    a[2] = 90;
  } else if (test < -0.499) {
    a[0] = 0;
    a[1] = -2 * std::atan2(x, w) * kRadToDeg;
    a[2] = -90;
  } else {
    a[0] = std::atan2(2 * (x * w - y * z), 1 - 2 * x * x - 2 * z * z) * kRadToDeg;
    a[1] = std::atan2(2 * (y * w - x * z), 1 - 2 * y * y - 2 * z * z) * kRadToDeg;
    a[2] = std::asin(2 * test) * kRadToDeg;
  }
  for (int i = 0; i < 3; ++i) {
    // Tiny values are zeroed before the wrap, or -0.000001 would come out as almost 360. An angle
    // of -90 becomes 270.
    if (std::fabs(a[i]) < 0.00001) a[i] = 0;
    if (a[i] < 0) a[i] += 360;
    out[i] = float(a[i]);
  }
}
