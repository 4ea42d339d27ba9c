// Quaternion products and rotation matrices against Eigen for many random
// rotations, after one convention is fixed by round trips; the Euler poles.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <random>

#include "Engine/Graphics/Quaternion.h"

namespace {

Eigen::Quaternionf ToEigen(const vec4& q) { return Eigen::Quaternionf(q.w, q.x, q.y, q.z); }

vec4 RandomUnit(std::mt19937& rng) {
  std::normal_distribution<float> n(0, 1);
  Eigen::Vector4f v(n(rng), n(rng), n(rng), n(rng));
  v.normalize();
  return vec4(v[0], v[1], v[2], v[3]);
}

TEST(QuaternionAgainstEigen, ProductsAndMatricesAgree) {
  std::mt19937 rng(58);
  for (int i = 0; i < 500; ++i) {
    const vec4 a = RandomUnit(rng), b = RandomUnit(rng);
    vec4 ab;
    QuatMultiply(ab, a, b);
    const Eigen::Quaternionf e = ToEigen(a) * ToEigen(b);
    EXPECT_NEAR(e.x(), ab.x, 1e-5f);
    EXPECT_NEAR(e.y(), ab.y, 1e-5f);
    EXPECT_NEAR(e.z(), ab.z, 1e-5f);
    EXPECT_NEAR(e.w(), ab.w, 1e-5f);

    // QuatToMatrix3 writes the transpose of Eigen's rotation matrix (its
    // rows are the images of the unit vectors): QuatFromMatrix3 with flag 1
    // reads it back, the transposed reader with flag 0 likewise.
    float m[9];
    QuatToMatrix3(a, m);
    const Eigen::Matrix3f r = ToEigen(a).toRotationMatrix();
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) EXPECT_NEAR(r(col, row), m[3 * row + col], 1e-5f);
    vec4 back;
    QuatFromMatrix3(back, m, 1);
    const float sign = back.w * a.w + back.x * a.x + back.y * a.y + back.z * a.z < 0 ? -1.f : 1.f;
    EXPECT_NEAR(a.x, sign * back.x, 1e-4f);
    EXPECT_NEAR(a.w, sign * back.w, 1e-4f);

    // Eigen's matrix in the other convention.
    float em[9];
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) em[3 * row + col] = r(row, col);
    QuatFromMatrix3(back, em, 0);
    const Eigen::Quaternionf fromEigen(r);
    const float s2 = fromEigen.w() * back.w + fromEigen.x() * back.x < 0 ? -1.f : 1.f;
    EXPECT_NEAR(fromEigen.y(), s2 * back.y, 1e-4f);
    EXPECT_NEAR(fromEigen.z(), s2 * back.z, 1e-4f);

    // The 4 x 4 forms: flag 1 the block of QuatToMatrix3, else Eigen's.
    mat4 m4;
    QuatToMatrix4(a, m4, 0);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) EXPECT_NEAR(r(row, col), m4[4 * row + col], 1e-5f);
    QuatToMatrix4(a, m4, 1);
    EXPECT_NEAR(m[1], m4[1], 1e-6f);
    EXPECT_EQ(1.f, m4[15]);
    EXPECT_EQ(0.f, m4[12]);
  }
}

TEST(QuaternionAgainstEigen, EulerPolesSwitchAtTheThreshold) {
  // test = xy + zw, with x = y = 0: test = zw. A turn about z by angle a has
  // test = sin(a) / 2.
  struct Case {
    double test;
    float third;  // degrees, after the wrap to [0, 360)
    bool pole;
  } cases[] = {
      {0.4995, 90, true},
      {0.4985, float(std::asin(2 * 0.4985) * 180 / M_PI), false},
      {-0.4995, 270, true},
      {-0.4985, float(360 + std::asin(-2 * 0.4985) * 180 / M_PI), false},
  };
  for (const Case& c : cases) {
    const double a = std::asin(2 * c.test);
    const vec4 q(0, 0, float(std::sin(a / 2)), float(std::cos(a / 2)));
    float e[3];
    QuatToEulerDegrees(q, e);
    EXPECT_NEAR(c.third, e[2], 2e-2) << c.test;
    EXPECT_EQ(0, e[0]) << c.test;
    if (c.pole) {
      EXPECT_EQ(0, e[1]) << "2 atan2(x, w) with x = 0";
    }
  }
}

}  // namespace
