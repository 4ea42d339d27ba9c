/*
 * Builds and applies 4x4 transformations and projections. Translate, Rotate and Scale each make a
 * small matrix and hand it to Compose, which multiplies it into the caller's; the Set functions
 * overwrite theirs. SetPerspective and SetFrustumFromAngles only work out the near plane's sides
 * for SetFrustum. The transposed flag must stay the same for one matrix, since nothing in it
 * records the layout.
 */
#include "Platform/Imaging/Matrix.h"

#include <cmath>
#include <cstring>

#include "Platform/Imaging/Vector.h"

namespace {
const double kDegToRad = 0.017453292519943295;

// Only cells above the diagonal are visited; going through all of them would swap each pair back.
void Transpose(mat4& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = r + 1; c < 4; ++c) {
      float t = m.m[r * 4 + c];
      m.m[r * 4 + c] = m.m[c * 4 + r];
      m.m[c * 4 + r] = t;
    }
  }
}

// m = m x x (row-major) or m = x x m (transposed storage).
void Compose(mat4& m, const mat4& x, bool transposed) {
  // Transposing a product reverses its factors, hence the swapped order.
  if (transposed) {
    mat4::Multiply(m, x, m);
  } else {
    mat4::Multiply(m, m, x);
  }
}
}  // namespace

void vec4::TimesMatrix(vec4& out, const vec4& v, const mat4& mat) {
  const float* m = mat.m;
  float r[4];
  for (int j = 0; j < 4; ++j) r[j] = v.x * m[j] + v.y * m[4 + j] + v.z * m[8 + j] + v.w * m[12 + j];
  // Written last, so out may be v itself.
  out = vec4(r[0], r[1], r[2], r[3]);
}

void vec4::Negate(vec4& out, const vec4& v) { out = vec4(-v.x, -v.y, -v.z, -v.w); }

void vec4::Normalize(vec4& v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  if (len == 0.f) return;
  v.x /= len;
  v.y /= len;
  v.z /= len;
  v.w /= len;
}

float vec4::Dot(const vec4& a, const vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

void mat4::SetIdentity(mat4& m) {
  std::memset(m.m, 0, sizeof m.m);
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.f;
}

void mat4::FromMat3(mat4& m, const float* a) {
  std::memset(m.m, 0, sizeof m.m);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r * 4 + c] = a[r * 3 + c];
  }
  m.m[15] = 1.f;
}

void mat4::TransformVec4(vec4& out, const mat4& m, const vec4& v) {
  float r[4];
  for (int i = 0; i < 4; ++i) {
    const float* row = m.m + i * 4;
    r[i] = row[0] * v.x + row[1] * v.y + row[2] * v.z + row[3] * v.w;
  }
  out = vec4(r[0], r[1], r[2], r[3]);
}

void mat4::TransformPoint(vec3& out, const mat4& m, const vec3& p) {
  // Expects the untransposed layout, with the translation in row[3]. w is 1 when the fourth row is
  // 0, 0, 0, 1.
  float w = m.m[12] * p.x + m.m[13] * p.y + m.m[14] * p.z + m.m[15];
  float r[3];
  for (int i = 0; i < 3; ++i) {
    const float* row = m.m + i * 4;
    r[i] = (row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3]) / w;
  }
  out.x = r[0];
  out.y = r[1];
  out.z = r[2];
}

void mat4::Translate(mat4& m, const vec3& t, bool transposed) {
  mat4 x;
  SetIdentity(x);
  if (transposed) {
    x.m[12] = t.x;
    x.m[13] = t.y;
    x.m[14] = t.z;
  } else {
    x.m[3] = t.x;
    x.m[7] = t.y;
    x.m[11] = t.z;
  }
  Compose(m, x, transposed);
}

void mat4::Rotate(mat4& m, const vec4& q, bool transposed) {
  mat4 x;
  QuatToMatrix(q, x, transposed);
  Compose(m, x, transposed);
}

// A diagonal matrix is its own transpose, so only the order in Compose depends on the flag.
void mat4::Scale(mat4& m, const vec3& s, bool transposed) {
  mat4 x;
  SetIdentity(x);
  x.m[0] = s.x;
  x.m[5] = s.y;
  x.m[10] = s.z;
  Compose(m, x, transposed);
}

void mat4::SetOrtho(mat4& m, float l, float r, float b, float t, float n, float f,
                    bool transposed) {
  std::memset(m.m, 0, sizeof m.m);
  // Maps l..r to -1..1: with l = 0 and r = 800 the factor is 0.0025 and tx is -1, so 800 lands on
  // 1. Opposite sides must differ.
  m.m[0] = 2.f / (r - l);
  m.m[5] = 2.f / (t - b);
  m.m[10] = -2.f / (f - n);
  m.m[15] = 1.f;
  float tx = -(r + l) / (r - l), ty = -(t + b) / (t - b), tz = -(f + n) / (f - n);
  if (transposed) {
    m.m[12] = tx;
    m.m[13] = ty;
    m.m[14] = tz;
  } else {
    m.m[3] = tx;
    m.m[7] = ty;
    m.m[11] = tz;
  }
}

void mat4::SetFrustum(mat4& m, float l, float r, float b, float t, float n, float f,
                      bool transposed) {
  std::memset(m.m, 0, sizeof m.m);
  m.m[0] = 2.f * n / (r - l);
  m.m[2] = (r + l) / (r - l);
  m.m[5] = 2.f * n / (t - b);
  m.m[6] = (t + b) / (t - b);
  m.m[10] = -(f + n) / (f - n);
  m.m[11] = -2.f * f * n / (f - n);
  // Makes w equal to -z. With n = 1 and f = 3, m[10] is -2 and m[11] is -3, so z = -1 gives -1 / 1
  // and z = -3 gives 3 / 3, the two ends of the depth range.
  m.m[14] = -1.f;
  if (transposed) Transpose(m);
}

void mat4::SetPerspective(mat4& m, float fovY, float aspect, float n, float f, bool transposed) {
  // Half the angle spans the upper half: 90 degrees with n = 1 gives top = 1.
  float top = n * float(std::tan(double(fovY) / 2.0 * kDegToRad));
  float right = aspect * top;
  SetFrustum(m, -right, right, -top, top, n, f, transposed);
}

void mat4::SetFrustumFromAngles(mat4& m, float up, float down, float right, float left, float n,
                                float f, bool transposed) {
  auto tanDeg = [](float a) { return float(std::tan(double(a) * kDegToRad)); };
  // left and down are negated, so all four angles count as positive when they open outwards.
  SetFrustum(m, -n * tanDeg(left), n * tanDeg(right), -n * tanDeg(down), n * tanDeg(up), n, f,
             transposed);
}

void QuatToMatrix(const vec4& q, mat4& out, bool transposed) {
  // q is not normalized here. With z = w = 0.7071 the first row is 0, -1, 0 and the second 1, 0,
  // 0, a quarter turn taking x to y.
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  float a[9] = {
      1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w,     2 * x * z + 2 * y * w,
      2 * x * y + 2 * z * w,     1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w,
      2 * x * z - 2 * y * w,     2 * y * z + 2 * x * w,     1 - 2 * x * x - 2 * y * y,
  };
  mat4::FromMat3(out, a);
  if (transposed) Transpose(out);
}

float CosF(float angle, int32) { return float(std::cos(double(angle))); }
