// A camera set up as the map controller sets it up, with helpers to place
// and turn it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"

inline bool operator==(const vec3i& a, const vec3i& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

namespace camera_test {

// A base map ten levels deep whose deepest tiles are `side` map units wide,
// for the controller's horizon segments (keep it alive while it is set).
struct BaseTiles {
  explicit BaseTiles(uint32 side) {
    for (int l = 0; l <= 10; ++l) sizes[l] = side << (10 - l);
    base.qtDepth = 10;
    base.tileSizes = sizes;
  }
  uint32 sizes[11];
  CMapController::TBaseMap base;
};

const double kPi = 3.14159265358979323846;

inline void SetUpCamera(C3DCamera& cam, int32 w = 480, int32 h = 640, float minHeight = 2.f) {
  const float pos[6] = {-18000000.f, minHeight, -9000000.f, 18000000.f, 60000000.f, 9000000.f};
  const float ang[6] = {-90.f, -360.f, -360.f, 90.f, 360.f, 360.f};
  cam.SetPositionLimits(pos);
  cam.SetAngleLimits(ang);
  ASSERT_TRUE(cam.Init());
  cam.SetScreenSize(w, h);
  cam.SetPerspective(22.5f, 22.5f, 17.f, 17.f, 1.f, 1000.f);
}

// Tilt (90 = straight down) and heading in degrees, from the current angles.
inline void Turn(C3DCamera& cam, double tiltDeg, double headingDeg) {
  cam.Rotate(float(headingDeg * kPi / 180 - cam.GetAngle(C3DCamera::eAxeY)), C3DCamera::eAxeY);
  cam.Rotate(float(tiltDeg * kPi / 180 - cam.GetAngle(C3DCamera::eAxeX)), C3DCamera::eAxeX);
}

inline void ExpectVec(const vec3& want, const vec3& got, float tol = 1e-6f) {
  EXPECT_NEAR(want.x, got.x, tol);
  EXPECT_NEAR(want.y, got.y, tol);
  EXPECT_NEAR(want.z, got.z, tol);
}

}  // namespace camera_test
