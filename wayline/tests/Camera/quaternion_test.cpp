// Quaternion operations: matrices both ways, axis-angle, product, blend and
// Euler angles.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Graphics/Quaternion.h"

namespace {
const double kPi = 3.14159265358979323846;

void ExpectQuat(const vec4& want, const vec4& got, float tol = 1e-6f) {
  EXPECT_NEAR(want.x, got.x, tol);
  EXPECT_NEAR(want.y, got.y, tol);
  EXPECT_NEAR(want.z, got.z, tol);
  EXPECT_NEAR(want.w, got.w, tol);
}

TEST(Quaternion, IdentityGivesIdentityMatrixAndZeroAngles) {
  const vec4 q(0, 0, 0, 1);
  float m[9];
  QuatToMatrix3(q, m);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(i % 4 == 0 ? 1.f : 0.f, m[i]) << i;
  float e[3];
  QuatToEulerDegrees(q, e);
  EXPECT_EQ(0, e[0]);
  EXPECT_EQ(0, e[1]);
  EXPECT_EQ(0, e[2]);
}

TEST(Quaternion, HalfTurnAboutZTakesTheLargestDiagonalPath) {
  const float m[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};  // trace -1
  vec4 q;
  QuatFromMatrix3(q, m, 0);
  EXPECT_NEAR(0, q.x, 1e-7);
  EXPECT_NEAR(0, q.y, 1e-7);
  EXPECT_NEAR(1, std::fabs(q.z), 1e-7);
  EXPECT_NEAR(0, q.w, 1e-7);
}

TEST(Quaternion, MatrixRoundTripsInBothConventions) {
  const float axis[3] = {0.48f, -0.6f, 0.64f};  // unit length
  vec4 q;
  QuatFromAxisAngle(q, 1.1, axis);
  float m[9];
  QuatToMatrix3(q, m);
  vec4 back;
  QuatFromMatrix3(back, m, 1);  // QuatToMatrix3 writes the transposed convention
  ExpectQuat(q, back);
  QuatFromMatrix3Transposed(back, m);
  ExpectQuat(q, back);
  mat4 m4;
  QuatToMatrix4(q, m4, 0);
  QuatFromMatrix4(back, m4, 0);
  ExpectQuat(q, back);
  EXPECT_EQ(1.f, m4[15]);
  EXPECT_EQ(0.f, m4[3]);
  // The platform's rotation matrix is the same rotation.
  mat4 p;
  QuatToMatrix(q, p, false);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], m4[i], 1e-6) << i;
}

TEST(Quaternion, ProductComposesRotations) {
  const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  vec4 a, b, ab;
  QuatFromAxisAngle(a, kPi / 2, y);
  QuatFromAxisAngle(b, kPi / 2, x);
  QuatMultiply(ab, a, b);
  // (a x b) turns a vector by b first: x-axis stays, then the quarter turn
  // about y takes it to -z.
  float m[9];
  QuatToMatrix3(ab, m);  // rows are the images of the unit vectors
  EXPECT_NEAR(0, m[0], 1e-6);
  EXPECT_NEAR(0, m[1], 1e-6);
  EXPECT_NEAR(-1, m[2], 1e-6);
  // unit y -> (b) +z -> (a) +x
  EXPECT_NEAR(1, m[3], 1e-6);
}

TEST(Quaternion, NlerpTakesTheShortArcOnlyWhenAsked) {
  const vec4 q(0.5f, 0.5f, 0.5f, 0.5f), neg(-0.5f, -0.5f, -0.5f, -0.5f);
  vec4 out;
  QuatNlerp(0.5f, q, neg, out, 1);
  ExpectQuat(neg, out);
  QuatNlerp(0.5f, q, neg, out, 0);
  ExpectQuat(vec4(0, 0, 0, 0), out);
  const float z[3] = {0, 0, 1};
  vec4 a, b;
  QuatFromAxisAngle(a, 0, z);
  QuatFromAxisAngle(b, 1.0, z);
  QuatNlerp(0.5f, a, b, out, 1);
  vec4 half;
  QuatFromAxisAngle(half, 0.5, z);  // symmetric ends: nlerp meets slerp midway
  ExpectQuat(half, out);
}

TEST(Quaternion, EulerAnglesAreWithinAFullTurn) {
  struct Case {
    float axis[3];
    double angle;
    int index;
    float degrees;
  } cases[] = {
      {{1, 0, 0}, -kPi / 6, 0, 330},
      {{0, 1, 0}, -kPi / 6, 1, 330},
      {{0, 0, 1}, kPi / 6, 2, 30},
      {{1, 0, 0}, kPi / 2, 0, 90},
  };
  for (const Case& c : cases) {
    vec4 q;
    QuatFromAxisAngle(q, c.angle, c.axis);
    float e[3];
    QuatToEulerDegrees(q, e);
    EXPECT_NEAR(c.degrees, e[c.index], 1e-3) << c.index << " " << c.angle;
    for (int i = 0; i < 3; ++i) {
      if (i == c.index) continue;
      EXPECT_EQ(0, e[i]);
    }
  }
  // Near the pole: x angle 0, z angle 90.
  const float z[3] = {0, 0, 1};
  vec4 q;
  QuatFromAxisAngle(q, kPi / 2, z);
  float e[3];
  QuatToEulerDegrees(q, e);
  EXPECT_EQ(0, e[0]);
  EXPECT_NEAR(90, e[2], 1e-4);
}

}  // namespace
