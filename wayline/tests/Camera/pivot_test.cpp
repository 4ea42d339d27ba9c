// Turning the camera: pivot, rotation about it, tilt setting and automatic
// tilt, flat and 3D modes, heading operations, the tilt gesture and the
// accelerating key steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "camera_fixture.h"
#include "platform_fixture.h"
#include "controller_fixture.h"
#include "support/fake_clock.h"

using camera_test::kPi;
using wayline_test::FakeClock;

namespace {

const double kDeg = kPi / 180;

using Pivot = camera_test::ControllerTest;

TEST_F(Pivot, HeadingTurnWrapsAndKeepsTheGroundPointUnderThePivot) {
  Place(1000000, 5000, 4000000, 45, 6.0 / kDeg);
  const vec2i before = Ground(240, 320);
  mc.RotationAround(C3DCamera::eAxeY, 1.0f);
  EXPECT_NEAR(6.0 + 1.0 - 2 * kPi, HeadingRad(), 1e-3);
  const vec2i after = Ground(240, 320);
  EXPECT_LE(std::abs(after.x - before.x) + std::abs(after.y - before.y), 64);
  // A negative turn past north comes round the other way.
  Place(1000000, 5000, 4000000, 45, 10);
  mc.RotationAround(C3DCamera::eAxeY, float(-20 * kDeg));
  EXPECT_NEAR((360 - 10) * kDeg, HeadingRad(), 1e-3);
}

TEST_F(Pivot, TiltTurnStopsAtStraightDownAndRaisesTheEye) {
  Place(0, 10000, 0, 80, 0);
  const int32 h = cam().GetPosition().y;
  mc.RotationAround(C3DCamera::eAxeX, 0.5f);
  EXPECT_NEAR(90, cam().GetTiltAngle(), 1e-3);
  EXPECT_NEAR(h * std::sin(kPi / 2) / std::sin(80 * kDeg), cam().GetPosition().y, 2);
  // At the limit a further turn down does nothing.
  const vec3i p = cam().GetPosition();
  mc.RotationAround(C3DCamera::eAxeX, 0.1f);
  EXPECT_EQ(p, cam().GetPosition());
  // A turn about the view axis is refused and logged.
  mc.RotationAround(C3DCamera::eAxeZ, 0.1f);
  EXPECT_EQ(1, log->Count("Rotation around point in plane 0 by Z axis is not supported."));
  EXPECT_EQ(1, log->Count("CMapController::RotationAround(C3DCamera::TAxe, float)"));
  EXPECT_EQ(p, cam().GetPosition());
}

TEST_F(Pivot, KeyStepsAccelerateUpToTheirLimit) {
  Place(0, 3000, 0, 45, 0);
  std::vector<double> steps;
  for (int i = 0; i < 30; ++i) {
    const double before = HeadingRad();
    mc.HeadingAroundPivotRightStep();
    double d = HeadingRad() - before;
    if (d < 0) d += 2 * kPi;
    steps.push_back(d);
  }
  double want = 0.005;
  for (int i = 0; i < 30; ++i) {
    EXPECT_NEAR(std::min(want, 0.1), steps[i], 2e-4) << i;
    want *= 1.2;
  }
  EXPECT_NEAR(0.1, steps.back(), 2e-4);
  // Tilt steps around the pivot from a fresh accelerator: 0.005, 0.006, 0.0072.
  mc.ResetRotateStep();
  Place(0, 3000, 0, 40, 0);
  double t = cam().GetAngle(C3DCamera::eAxeX);
  const double expect[3] = {0.005, 0.006, 0.0072};
  for (double e : expect) {
    mc.TiltAroundPivotDownStep();
    EXPECT_NEAR(e, cam().GetAngle(C3DCamera::eAxeX) - t, 2e-4);
    t = cam().GetAngle(C3DCamera::eAxeX);
  }
}

TEST_F(Pivot, TiltDownStepEndsExactlyStraightDownInFlatMode) {
  Place(0, 3000, 0, 89.9, 0);
  mc.ResetRotateStep();
  mc.TiltDownStep();
  EXPECT_FLOAT_EQ(1.5707964f, cam().GetAngle(C3DCamera::eAxeX));
  EXPECT_TRUE(cam().IsFlatMode());
  EXPECT_TRUE(mc.IsPivotStale());
  // From straight down the up step leaves the flat mode.
  mc.TiltUpStep();
  EXPECT_FALSE(cam().IsFlatMode());
  EXPECT_LT(cam().GetTiltAngle(), 89.9f);
}

TEST_F(Pivot, AutomaticTiltByAltitude) {
  struct Case {
    double altitude, tilt;
  } cases[] = {
      {100000, 30},
      {1000000, 30 + 60 * 1e12 / (1e12 + 3e11)},
      {3000000, 90},
      {5000000, 90},
  };
  // Off until a zoom-out step switches it on.
  Place(0, 1000000, 0, 30, 0);
  mc.SetTiltAngle(30);
  mc.AutoTilt();
  EXPECT_NEAR(30, cam().GetTiltAngle(), 1e-3);
  mc.ZoomOutStep(1000);
  ASSERT_TRUE(mc.IsAutoTilt());
  for (const Case& c : cases) {
    Place(0, c.altitude, 0, 30, 0);
    mc.SetTiltAngle(30);
    mc.AutoTilt();
    EXPECT_NEAR(c.tilt, cam().GetTiltAngle(), 0.01) << c.altitude;
  }
  EXPECT_NEAR(76.15, 30 + 60 * 1e12 / (1e12 + 3e11), 0.01);
  // A tilt the user sets switches it off again: nothing moves.
  Place(0, 1000000, 0, 30, 0);
  mc.SetTiltSetting(30, false, true, true);
  EXPECT_FALSE(mc.IsAutoTilt());
  mc.AutoTilt();
  EXPECT_NEAR(30, cam().GetTiltAngle(), 1e-3);
}

// The automatic tilt does nothing in the application variant 48, read from
// the variant number in the low half of the host's value (its high half
// carries other flags).
TEST_F(Pivot, NoAutomaticTiltInTheApplicationVariant48) {
  struct Case {
    uint32 variant;
    double tilt;
  } cases[] = {
      {48, 30}, {0x00400030, 30}, {0x00300000, 30 + 60 * 1e12 / (1e12 + 3e11)}, {16, 30 + 60 * 1e12 / (1e12 + 3e11)}};
  for (const Case& c : cases) {
    host.appVariant = c.variant;
    Place(0, 1000000, 0, 30, 0);
    mc.ZoomOutStep(1000);
    ASSERT_TRUE(mc.IsAutoTilt());
    Place(0, 1000000, 0, 30, 0);
    mc.SetTiltAngle(30);
    mc.AutoTilt();
    EXPECT_NEAR(c.tilt, cam().GetTiltAngle(), 0.01) << std::hex << c.variant;
  }
  host.appVariant = 0;
}

TEST_F(Pivot, UserTiltAboveTheBaseAltitudeRaisesTheAutomaticTiltCurve) {
  Place(0, 400000, 0, 50, 0);
  mc.ZoomOutStep(1);
  Place(0, 400000, 0, 50, 0);
  ASSERT_TRUE(mc.IsAutoTilt());
  mc.SetTiltSetting(40, false, true, false);
  EXPECT_FALSE(mc.IsAutoTilt());
  EXPECT_TRUE(mc.IsUserTiltHigh());
  EXPECT_FLOAT_EQ(400000, mc.GetUserTiltAltitude());
  EXPECT_FLOAT_EQ(3000000, mc.GetUserTiltLimit());  // 4 x 400,000 raised to the top altitude
  EXPECT_NEAR(40, cam().GetTiltAngle(), 1e-3);
  // A zoom-out step switches the automatic tilt on again and tilts along
  // the raised curve at its new altitude.
  mc.ZoomOutStep(1);
  ASSERT_TRUE(mc.IsAutoTilt());
  EXPECT_TRUE(mc.IsUserTiltHigh());
  const double a = mc.GetAltitude(), t0 = 40 * kDeg;
  EXPECT_NEAR(400000, a, 1);
  const double want = t0 + (kPi / 2 - t0) * a * a / (a * a + 400000.0 * 3000000.0);
  EXPECT_NEAR(want / kDeg, cam().GetTiltAngle(), 0.01);
}

TEST_F(Pivot, FlatTiltsAndTheGlobe) {
  // 89.9995 counts as straight down: the remembered 3D tilt stays.
  Place(0, 5000, 0, 40, 0);
  mc.SetTiltAngle(40);
  const float down[3] = {float(89.9995 * kDeg), 0, 0};
  EXPECT_TRUE(mc.ApplyOrientation(down, false, true, false));
  EXPECT_FLOAT_EQ(40, mc.GetTiltAngle());
  // SetTilt close to 90 in 3D goes flat at exactly 90.
  Place(0, 5000, 0, 40, 0);
  EXPECT_TRUE(mc.SetTilt(89.995f, false, true));
  EXPECT_TRUE(cam().IsFlatMode());
  EXPECT_NEAR(90, cam().GetTiltAngle(), 1e-3);
  EXPECT_FLOAT_EQ(40, mc.GetTiltAngle());
  // At the globe altitude a tilt request only switches the mode.
  Place(0, 7000000, 0, 60, 0);
  EXPECT_TRUE(mc.SetTilt(90, false, true));
  EXPECT_TRUE(cam().IsFlatMode());
  EXPECT_NEAR(60, cam().GetTiltAngle(), 1e-3);
}

TEST_F(Pivot, ThreeDAndBackRestoresTheFlatAltitude) {
  Place(500000, 10000, 4000000, 90, 0);
  mc.SetTiltAngle(30);
  EXPECT_EQ(int32(0x80000000), mc.GetSavedAltitude2D());
  const vec2i centre = Ground(240, 320);
  EXPECT_TRUE(mc.SetViewMode(true, true, false));
  EXPECT_EQ(10000 * 32, mc.GetSavedAltitude3D());
  EXPECT_EQ(5000 * 32, mc.GetSavedAltitude2D());
  Play();
  // The eye turned about the ground point looked at, at the same distance.
  EXPECT_FALSE(cam().IsFlatMode());
  EXPECT_NEAR(30, cam().GetTiltAngle(), 0.01);
  EXPECT_NEAR(5000, cam().GetAltitude(), 2);
  vec2i g = Ground(240, 320);
  EXPECT_LE(std::abs(g.x - centre.x) + std::abs(g.y - centre.y), 64);
  EXPECT_EQ(0, host.lastProgress);
  EXPECT_TRUE(mc.SetViewMode(false, true, false));
  Play();
  EXPECT_TRUE(cam().IsFlatMode());
  EXPECT_NEAR(90, cam().GetTiltAngle(), 0.01);
  EXPECT_NEAR(10000, cam().GetAltitude(), 2);
  EXPECT_FLOAT_EQ(30, mc.GetTiltAngle());  // the 3D tilt is remembered
  g = Ground(240, 320);
  EXPECT_LE(std::abs(g.x - centre.x) + std::abs(g.y - centre.y), 64);
  // A second start while one runs is refused.
  EXPECT_TRUE(mc.SetViewMode(true, true, false));
  FakeClock::Advance(300);
  mc.UpdateView(false);
  ASSERT_TRUE(mc.IsAnimating());
  EXPECT_FALSE(mc.SetViewMode(false, true, false));
}

TEST_F(Pivot, ViewModeWithoutAnimationKeepsThePivot) {
  Place(500000, 10000, 4000000, 90, 0);
  mc.SetTiltAngle(35);
  const vec2i before = Ground(240, 320);
  EXPECT_TRUE(mc.SetViewMode(true, false, false));
  EXPECT_FALSE(cam().IsFlatMode());
  EXPECT_NEAR(35, cam().GetTiltAngle(), 1e-3);
  const vec2i after = Ground(240, 320);
  EXPECT_LE(std::abs(after.x - before.x) + std::abs(after.y - before.y), 64);
  // The minimum tilt holds for the 3D view.
  mc.SetTiltAngle(5);
  Place(500000, 10000, 4000000, 90, 0);
  EXPECT_TRUE(mc.SetViewMode(true, false, true));
  EXPECT_NEAR(mc.GetMinTiltAngle(), cam().GetTiltAngle(), 1e-3);
}

TEST_F(Pivot, HeadingOperations) {
  Place(0, 5000, 0, 45, 300);
  EXPECT_TRUE(mc.RotateToNorth(false));
  const double h = HeadingRad();
  EXPECT_TRUE(std::fabs(h) < 1e-3 || std::fabs(h - 2 * kPi) < 1e-3) << h;
  // Turning about a screen point keeps its ground point there.
  Place(0, 5000, 0, 45, 0);
  const vec2i pt(100, 500);
  const vec2i before = Ground(pt.x, pt.y);
  mc.SetHeading(pt, 90, 0);
  EXPECT_NEAR(90 * kDeg, HeadingRad(), 1e-3);
  const vec2i after = Ground(pt.x, pt.y);
  EXPECT_LE(std::abs(after.x - before.x) + std::abs(after.y - before.y), 64);
  EXPECT_TRUE(mc.IsPivotStale());
  EXPECT_EQ(int32(CMapController::kUnset), host.pivot.x);  // the scene's pivot point is put back
  // Reset to north animated, played on the clock.
  EXPECT_TRUE(mc.ResetHeading(true));
  Play();
  EXPECT_NEAR(0, std::fabs(std::sin(HeadingRad())), 1e-3);
  EXPECT_NEAR(45, cam().GetTiltAngle(), 0.01);
}

TEST_F(Pivot, TiltGestureTowardsTheHorizonStopsAtTheWantedTilt) {
  Place(0, 5000, 0, 60, 0);
  mc.SetTiltByGesture(10);  // below the 15 degree minimum: rotate to 15, then tilt in place
  EXPECT_NEAR(10, cam().GetTiltAngle(), 0.01);
  EXPECT_NEAR(10, mc.GetTiltAngle(), 0.01);
  EXPECT_FALSE(cam().IsFlatMode());
  // Back down to straight down ends in the flat mode.
  mc.SetTiltByGesture(90);
  EXPECT_NEAR(90, cam().GetTiltAngle(), 0.01);
  EXPECT_TRUE(cam().IsFlatMode());
  EXPECT_FALSE(mc.IsAutoZoom());
}

TEST_F(Pivot, SnapshotRestoresCameraAndViewState) {
  Place(100000, 8000, 200000, 40, 20);
  const CMapController::TCameraSnapshot s = mc.TakeSnapshot();
  const vec3i p = cam().GetPosition();
  const int32 level = mc.GetLevel();
  mc.SetViewMode(false, true, false);  // saves the altitudes and starts an animation
  Place(900000, 90000, 100000, 90, 0);
  mc.UpdateView(false);
  mc.RestoreSnapshot(s);
  EXPECT_EQ(p, cam().GetPosition());
  EXPECT_NEAR(40, cam().GetTiltAngle(), 1e-3);
  EXPECT_NEAR(20, cam().GetAngleDegrees(C3DCamera::eAxeY), 1e-3);
  EXPECT_FALSE(cam().IsFlatMode());
  EXPECT_FALSE(mc.IsAnimating());
  EXPECT_EQ(level, mc.GetLevel());
  EXPECT_EQ(int32(0x80000000), mc.GetSavedAltitude2D());
  // The next update sees the restored camera.
  mc.UpdateView(false);
  EXPECT_NE(0u, cam().GetLastChangeMask());
  Place(100000, 8000, 200000, 40, 20);
  const vec2i direct = Ground(240, 320);
  mc.RestoreSnapshot(s);
  mc.UpdateView(false);
  vec2i centre;
  mc.GetViewCentre(centre);
  EXPECT_NEAR(direct.x / 32.0, centre.x, 2);
  EXPECT_NEAR(direct.y / 32.0, centre.y, 2);
}

}  // namespace
