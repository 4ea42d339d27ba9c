// 4x4 matrices, projections and quaternion rotations, checked against glm.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Platform/Imaging/Matrix.h"
#include "Platform/Imaging/Vector.h"

namespace {

// glm is column-major: its m[c][r] is the transposed store's m[c * 4 + r]
// and the row-major store's m[r * 4 + c].
void ExpectSameAsGlm(const mat4& m, const glm::mat4& g, bool transposed) {
  // The tolerance is absolute near zero and relative for large elements: 1e-5 for an element of 0,
  // about 1e-3 for one of 100.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(g[c][r], m.m[transposed ? c * 4 + r : r * 4 + c], 1e-5f * (1 + std::fabs(g[c][r])))
          << c << "," << r;
}

// The flag decides where the offset goes: the last column of the row-major store (3, 7, 11) or,
// transposed, the last four-float group (12, 13, 14). The zero checks catch an offset written to
// the other place.
TEST(Matrix, TranslateLandsInEitherStorageOrder) {
  mat4 m;
  mat4::SetIdentity(m);
  mat4::Translate(m, vec3(1, 2, 3), false);
  EXPECT_EQ(1.f, m[3]);
  EXPECT_EQ(2.f, m[7]);
  EXPECT_EQ(3.f, m[11]);
  EXPECT_EQ(0.f, m[12]);
  mat4::SetIdentity(m);
  mat4::Translate(m, vec3(1, 2, 3), true);
  EXPECT_EQ(1.f, m[12]);
  EXPECT_EQ(2.f, m[13]);
  EXPECT_EQ(3.f, m[14]);
  EXPECT_EQ(0.f, m[3]);
}

TEST(Matrix, LaterBuildingStepsActFirstLikeGlm) {
  for (bool transposed : {false, true}) {
    mat4 m;
    mat4::SetIdentity(m);
    mat4::Translate(m, vec3(1, 0, 0), transposed);
    mat4::Scale(m, vec3(2, 2, 2), transposed);
    // A quaternion holds the half angle, so this turns by 0.6 radians about z. It is stored x, y,
    // z, w, while glm's constructor below takes w first.
    vec4 q(0, 0, std::sin(0.3f), std::cos(0.3f));
    mat4::Rotate(m, q, transposed);
    glm::mat4 g = glm::translate(glm::mat4(1), glm::vec3(1, 0, 0));
    g = glm::scale(g, glm::vec3(2));
    g = g * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    ExpectSameAsGlm(m, g, transposed);
  }
  // Translate then scale: the scale acts on the point first.
  mat4 m;
  mat4::SetIdentity(m);
  mat4::Translate(m, vec3(1, 0, 0), false);
  mat4::Scale(m, vec3(2, 2, 2), false);
  vec3 out;
  // The point's x of 1 is scaled to 2 and then moved to 3; the opposite order would give 4.
  mat4::TransformPoint(out, m, vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(3.f, out.x);
  EXPECT_FLOAT_EQ(0.f, out.y);
}

TEST(Matrix, ProjectionsMatchGlm) {
  mat4 m;
  for (bool transposed : {false, true}) {
    mat4::SetFrustum(m, -2, 3, -1, 4, 0.5f, 100, transposed);
    glm::mat4 g = glm::frustum(-2.f, 3.f, -1.f, 4.f, 0.5f, 100.f);
    ExpectSameAsGlm(m, g, transposed);
    mat4::SetOrtho(m, -2, 3, -1, 4, 0.5f, 100, transposed);
    g = glm::ortho(-2.f, 3.f, -1.f, 4.f, 0.5f, 100.f);
    ExpectSameAsGlm(m, g, transposed);
    // The field of view is in degrees here and in radians for glm.
    mat4::SetPerspective(m, 60, 1.5f, 1, 500, transposed);
    g = glm::perspective(glm::radians(60.f), 1.5f, 1.f, 500.f);
    ExpectSameAsGlm(m, g, transposed);
  }
  mat4::SetPerspective(m, 90, 1, 1, 10, false);
  // Half of 90 degrees is 45, whose cotangent is 1, and the aspect is 1, so both scale elements
  // are 1.
  EXPECT_NEAR(1.f, m[0], 1e-6f);
  EXPECT_NEAR(1.f, m[5], 1e-6f);
  // Symmetric half-angles of 45 degrees give the same volume.
  mat4 a;
  mat4::SetFrustumFromAngles(a, 45, 45, 45, 45, 1, 10, false);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], a[i], 1e-6f) << i;
}

TEST(Matrix, TransformPointDividesByW) {
  mat4 m;
  mat4::SetIdentity(m);
  // Element 3 is the x offset in the row-major store, so x becomes 1 + 5 = 6 and w stays 1.
  m[3] = 5;
  vec3 out;
  mat4::TransformPoint(out, m, vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(6.f, out.x);
  EXPECT_FLOAT_EQ(3.f, out.z);
  // Frustum: w = -z, so a point at z = -2 on the near plane's axis keeps
  // x * 2n / (r - l) / 2.
  mat4::SetFrustum(m, -1, 1, -1, 1, 1, 10, false);
  // With n = 1 and r - l = 2, x stays 1 before the divide; w is 2, so x comes out as 0.5.
  mat4::TransformPoint(out, m, vec3(1, 1, -2));
  EXPECT_FLOAT_EQ(0.5f, out.x);
  EXPECT_FLOAT_EQ(0.5f, out.y);
  // The depth row is -(f + n) / (f - n) = -11/9 and -2fn / (f - n) = -20/9. At z = -2 that gives
  // 22/9 - 20/9 = 2/9, and dividing by w = 2 leaves 1/9.
  float zndc = (-(11.f / 9.f) * -2.f + -(20.f / 9.f)) / 2.f;
  EXPECT_NEAR(zndc, out.z, 1e-6f);
}

TEST(Matrix, QuaternionQuarterTurnAboutZ) {
  // Sine and cosine of 45 degrees, the half angle of a 90 degree turn, which carries the x axis
  // onto the y axis.
  const float s = std::sin(float(M_PI) / 4), c = std::cos(float(M_PI) / 4);
  mat4 m;
  mat4::SetIdentity(m);
  mat4::Rotate(m, vec4(0, 0, s, c), false);
  vec4 out;
  mat4::TransformVec4(out, m, vec4(1, 0, 0, 1));
  EXPECT_NEAR(0.f, out.x, 1e-6f);
  EXPECT_NEAR(1.f, out.y, 1e-6f);
  EXPECT_NEAR(1.f, out.w, 1e-6f);
  // A row vector times the transposed store gives the same point.
  mat4 t;
  QuatToMatrix(vec4(0, 0, s, c), t, true);
  vec4::TimesMatrix(out, vec4(1, 0, 0, 1), t);
  EXPECT_NEAR(0.f, out.x, 1e-6f);
  EXPECT_NEAR(1.f, out.y, 1e-6f);
}

// The output may be the left or the right operand, so Multiply must not overwrite an element it
// still has to read. The aliased results are compared exactly with the separate one, since the
// arithmetic is the same.
TEST(Matrix, MultiplyMayWriteIntoItsOperands) {
  mat4 a, b;
  for (int i = 0; i < 16; ++i) {
    a[i] = float(i + 1);
    b[i] = float((i * 7) % 5 - 2);
  }
  mat4 expect;
  mat4::Multiply(expect, a, b);
  mat4 a2 = a, b2 = b;
  mat4::Multiply(a2, a2, b);
  mat4::Multiply(b2, a, b2);
  glm::mat4 ga, gb;
  for (int i = 0; i < 16; ++i) {
    // The row-major element i sits in row i / 4 and column i % 4, and glm takes the column first.
    ga[i % 4][i / 4] = a[i];
    gb[i % 4][i / 4] = b[i];
  }
  glm::mat4 gp = ga * gb;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(expect[i], a2[i]);
    EXPECT_EQ(expect[i], b2[i]);
    EXPECT_FLOAT_EQ(gp[i % 4][i / 4], expect[i]);
  }
}

TEST(Vec4, NormalizeDotNegateAndIntegerSum) {
  vec4 z;
  // A zero vector has no direction; it must stay zero instead of turning into NaN through a
  // division by its length.
  vec4::Normalize(z);
  EXPECT_EQ(0.f, z.x);
  EXPECT_EQ(0.f, z.w);
  // The length is sqrt(1 + 4 + 4 + 16) = 5, so the components become 0.2, 0.4, 0.4 and 0.8.
  vec4 v(1, 2, 2, 4);
  vec4::Normalize(v);
  EXPECT_FLOAT_EQ(0.2f, v.x);
  EXPECT_FLOAT_EQ(0.8f, v.w);
  EXPECT_FLOAT_EQ(1.f, vec4::Dot(v, v));
  vec4 n;
  vec4::Negate(n, v);
  EXPECT_FLOAT_EQ(-0.4f, n.y);
  // The integer sum wraps: 0x7FFFFFFF + 1 is expected to be 0x80000000, the lowest int32.
  vec4i s = vec4i(0x7FFFFFFF, 1, -1, 2) + vec4i(1, 1, 1, 1);
  EXPECT_EQ(int32(0x80000000u), s.x);
  EXPECT_EQ(0, s.z);
  EXPECT_FLOAT_EQ(float(std::cos(1.0)), CosF(1.f, 0));
}

}  // namespace
