// The following camera of navigation: the altitude glide, the automatic
// zoom, heading by level, the route tilt near manoeuvres and the eye-height
// view, driven by a scripted navigation system on the fake clock.
#include <gtest/gtest.h>

#include <cmath>

#include "controller_fixture.h"

using camera_test::kPi;
using wayline_test::FakeClock;

namespace {

const double kDeg = kPi / 180;

class Follow : public camera_test::ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    wayline_test::ControllerHost& l = host;
    l.hasMapService = true;
    l.follow = true;
    l.activeMap = true;
  }
  void Drive(double x, double z, double headingDeg, float speedAltitude) {
    const double pos[2] = {x, z};
    mc.FollowPosition(pos, float(headingDeg * kDeg), speedAltitude);
  }
};

TEST(AltitudeGlide, DurationGrowsWithTheLogOfTheChange) {
  CMapController::TAltitudeSmoother s;
  FakeClock::InstallForStopwatches();
  s.SetTarget(10000, 1000);
  EXPECT_NEAR(1500 * std::pow(std::log(10.0), 0.85), s.fDuration, 0.5);
  EXPECT_NEAR(3048, s.fDuration, 1);
  EXPECT_FLOAT_EQ(5, s.fExponent);
  EXPECT_FLOAT_EQ(10000, s.fTarget);
  EXPECT_NEAR(1000, s.GetAltitude(), 0.5);
  FakeClock::Advance(4000);
  EXPECT_FLOAT_EQ(10000, s.GetAltitude());
  CMapController::TAltitudeSmoother t;
  t.SetTarget(1200, 1000);
  EXPECT_NEAR(353, 1500 * std::pow(std::log(1.2), 0.85), 1);
  EXPECT_FLOAT_EQ(750, t.fDuration);
  // Outside e^-10 .. e^20 the altitudes are clamped first.
  CMapController::TAltitudeSmoother u;
  u.SetTarget(1e-9f, 1e12f);
  EXPECT_FLOAT_EQ(4.539993e-5f, u.fTarget);
  EXPECT_NEAR(-10, u.fEnd, 1e-4);
  EXPECT_NEAR(20, u.fStart, 1e-4);
  CMapController::TAltitudeSmoother idle;
  EXPECT_EQ(0, idle.GetAltitude());
  FakeClock::RemoveAll();
}

TEST(AltitudeGlide, APlainRetargetGlidesFromTheValueAtItsTimeOverTheSameDuration) {
  RealSmooth::CAttenuationSmoother<float, float> c;
  c.Set(10, 0, 100, 0);
  const float at40 = c.GetValue(40);
  EXPECT_NEAR(1 - std::pow(0.6, 5.0), at40 / 10, 1e-5);
  c.Retarget(-5, 40);
  EXPECT_FLOAT_EQ(at40, c.GetValue(40));
  EXPECT_FLOAT_EQ(-5, *c.GetEndValue());
  EXPECT_FLOAT_EQ(100, c.fDuration);
  EXPECT_FLOAT_EQ(-5, c.GetValue(140));
  EXPECT_LT(c.GetValue(90), at40);
}

TEST(AltitudeGlide, ANewTargetWhileGlidingKeepsTheSpeed) {
  FakeClock::InstallForStopwatches();
  CMapController::TAltitudeSmoother s;
  s.SetTarget(10000, 1000);
  FakeClock::Advance(300);
  const float t = s.Now();
  const double before = (s.GetValue(t) - s.GetValue(t - 1));
  s.SetTarget(30000, s.GetAltitude());
  EXPECT_NEAR(t, s.fT0, 1e-3);
  EXPECT_GT(s.fExponent, 1);
  const double after = (s.GetValue(t + 1) - s.GetValue(t));
  EXPECT_NEAR(before, after, std::fabs(before) * 0.02);
  // Turning back: the speed points the other way, the exponent would be
  // below 1, so a fresh glide starts now (time 0 of the restarted clock).
  FakeClock::Advance(500);
  s.SetTarget(2000, s.GetAltitude());
  EXPECT_FLOAT_EQ(5, s.fExponent);
  EXPECT_FLOAT_EQ(0, s.fT0);
  EXPECT_NEAR(std::log(2000.0), s.fEnd, 1e-5);
  FakeClock::Advance(10);
  EXPECT_LT(s.GetAltitude(), 30000);
  EXPECT_GT(s.GetAltitude(), 2000);
  FakeClock::RemoveAll();
}

TEST_F(Follow, VehicleStaysUnderThePivotAndTurnsTheMapByLevel) {
  const float* z = mc.GetZoomAltitudes();
  struct Case {
    int level;
    double heading;
  } cases[] = {{82, 0}, {83, 70}};
  for (const Case& c : cases) {
    Place(1000000, z[c.level], 4500000, 50, 0);
    Drive(1000100, 4500200, 70, 0);
    EXPECT_NEAR(c.heading, cam().GetAngleDegrees(C3DCamera::eAxeY), 1e-2) << c.level;
    EXPECT_NEAR(z[c.level], cam().GetAltitude(), 0.5) << c.level;  // no automatic zoom
    // The placement counts on the longitude scale of the new view centre,
    // which the next view update takes.
    mc.UpdateView(false);
    const vec2i s = mc.GetScreenPivot();
    const vec2i g = Ground(s.x, s.y);
    EXPECT_NEAR(1000100, g.x / 32.0, 20) << c.level;
    EXPECT_NEAR(4500200, g.y / 32.0, 20) << c.level;
  }
  // Not following: only the target is kept.
  host.follow = false;
  const vec3i p = cam().GetPosition();
  Drive(1005000, 4505000, 10, 0);
  EXPECT_EQ(p, cam().GetPosition());
  EXPECT_EQ(1005000 * 32, mc.GetFollowTarget().x);
}

// A flight that may follow a moving target is rebuilt to each new vehicle
// position; it ends turned to the vehicle's heading only while the map
// service turns its map with the vehicle (orientation modes 3 and 4).
TEST_F(Follow, AFollowingFlightEndsOnTheVehiclesHeadingInTheHeadingUpModes) {
  const float* z = mc.GetZoomAltitudes();
  struct Case {
    int32 mode;
    double heading;
  } cases[] = {{0, 0}, {2, 0}, {3, 70}, {4, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    host.orientationMode = c.mode;
    Place(1000000, z[95], 4500000, 50, 0);
    const double to[3] = {1000300, z[95], 4500300};
    const float angles[3] = {float(50 * kDeg), 0, 0};
    ASSERT_EQ(1, mc.StartFlyTo(to, angles, true, false));
    Drive(1000400, 4500400, 70, 0);
    Play();
    EXPECT_NEAR(c.heading, std::remainder(cam().GetAngleDegrees(C3DCamera::eAxeY), 360.0), 0.05);
  }
}

TEST_F(Follow, AutomaticZoomGlidesToTheSpeedAltitude) {
  host.autoZoomFlag = 1;
  Place(1000000, 3000, 4500000, 50, 0);
  const float factor = mc.GetTiltFactor();
  Drive(1000000, 4500000, 0, 20000);
  EXPECT_TRUE(mc.IsAutoZoom());
  const double start = cam().GetAltitude();
  EXPECT_NEAR(3000, start, 2);
  double last = start;
  for (int i = 0; i < 10; ++i) {
    FakeClock::Advance(500);
    Drive(1000000, 4500000 + 10 * i, 0, 20000);
    EXPECT_GE(cam().GetAltitude(), last - 0.5);
    last = cam().GetAltitude();
  }
  EXPECT_NEAR(20000 * factor, last, 20000 * factor * 0.01);
  EXPECT_FLOAT_EQ(cam().GetAltitude(), mc.GetAutoZoomAltitude());
  // No active map: the altitude of level 80.
  host.activeMap = false;
  Drive(1000000, 4500100, 0, 20000);
  EXPECT_FLOAT_EQ(93750, cam().GetAltitude());
  // Position lost: the same.
  host.activeMap = true;
  host.positionLost = true;
  Place(1000000, 3000, 4500000, 50, 0);
  Drive(1000000, 4500100, 0, 20000);
  EXPECT_FLOAT_EQ(93750, cam().GetAltitude());
}

TEST_F(Follow, ManualZoomHoldsTheAutomaticZoomOffForTenSecondsInOneVariant) {
  host.autoZoomFlag = 1;
  host.appVariant = 16;
  Place(1000000, 3000, 4500000, 50, 0);
  mc.ZoomInStep(0);
  EXPECT_FALSE(mc.IsAutoZoom());
  FakeClock::Advance(5000);
  Drive(1000000, 4500000, 0, 20000);
  EXPECT_FALSE(mc.IsAutoZoom());
  FakeClock::Advance(5500);
  Drive(1000000, 4500000, 0, 20000);
  EXPECT_TRUE(mc.IsAutoZoom());
  // Other variants turn it on at once.
  host.appVariant = 0;
  mc.ZoomInStep(0);
  Drive(1000000, 4500000, 0, 20000);
  EXPECT_TRUE(mc.IsAutoZoom());
}

TEST_F(Follow, TiltFactorKnee) {
  struct Case {
    double tilt;
    int32 w, h;
    double factor;
  } cases[] = {
      {10, 480, 640, 0.2},
      {10, 640, 480, 0.12},
      {30, 480, 640, 0.2 + 0.8 * (0.5 - 0.26) / 0.74},
      {90, 640, 480, 1.0},
  };
  for (const Case& c : cases) {
    host.screenWidth = c.w;
    host.screenHeight = c.h;
    Place(0, 3000, 0, c.tilt, 0);
    EXPECT_NEAR(c.factor, mc.GetTiltFactor(), 1e-4) << c.tilt << " " << c.w;
  }
  EXPECT_NEAR(std::max(5000 * 1.0f, mc.ZoomInLimitAltitude()), mc.GetFollowAltitude(5000), 0.5);
  EXPECT_FLOAT_EQ(mc.ZoomInLimitAltitude(), mc.GetFollowAltitude(1));
}

TEST_F(Follow, RouteTiltNearAManoeuvreAtMostEveryFiveSeconds) {
  wayline_test::ControllerHost& l = host;
  l.autoZoomFlag = 1;
  l.speedKnown = true;
  l.speedKmh = 50;  // d = 111
  l.routeRows = 40;
  Place(1000000, 3000, 4500000, 30, 0);
  l.distanceToManoeuvre = 50;
  Drive(1000000, 4500000, 0, 0);
  EXPECT_TRUE(mc.IsRouteTiltClose());
  ASSERT_TRUE(mc.IsAnimating());
  EXPECT_EQ(6, mc.GetAnimation()->m_iTag);
  Play();
  EXPECT_NEAR(55, cam().GetTiltAngle(), 0.05);
  // Far from the manoeuvre again, within 5 s: the decision stands.
  l.distanceToManoeuvre = 2000;
  FakeClock::Advance(1000);
  Drive(1000000, 4500000, 0, 0);
  EXPECT_TRUE(mc.IsRouteTiltClose());
  EXPECT_FALSE(mc.IsAnimating());
  // After 5,001 ms a new decision: the route tilt for the far view.
  FakeClock::Advance(4001);
  Drive(1000000, 4500000, 0, 0);
  EXPECT_FALSE(mc.IsRouteTiltClose());
}

TEST_F(Follow, EyeHeightInTheAugmentedRealityView) {
  host.follow = false;
  host.augmentedReality = true;
  mc.SetFollowHeight(3);
  // The follow pitch starts at 0: the eye looks at the horizon.
  Place(1000000, 3000, 4500000, 90, 0);
  Drive(1000100, 4500200, 45, 0);
  EXPECT_FALSE(cam().IsFlatMode());
  EXPECT_NEAR(0, cam().GetTiltAngle(), 1e-3);
  EXPECT_EQ(vec3i(1000100 * 32, 96, 4500200 * 32), cam().GetPosition());
}

}  // namespace
