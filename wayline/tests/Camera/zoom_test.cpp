// Zoom and positioning: a ground point under a screen point, zoom by
// altitude, level, keys and pinch, panning keys and fitting rectangles.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "controller_fixture.h"

using camera_test::kPi;

namespace {

using Zoom = camera_test::ControllerTest;
const double kDeg = kPi / 180;

int Manhattan(const vec2i& a, const vec2i& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

TEST_F(Zoom, GroundPointLandsUnderTheScreenPoint) {
  Place(1000000, 4000, 4500000, 40, 30);
  const vec3i target(1000000 * 32 + 50000, 6000 * 32, 4500000 * 32 - 30000);
  const float angles[3] = {float(50 * kDeg), float(100 * kDeg), 0};
  const vec2i pt(100, 500);
  mc.SetCameraPosition(target, pt, 0, angles, false, true);
  EXPECT_NEAR(50, cam().GetTiltAngle(), 1e-3);
  EXPECT_NEAR(6000, cam().GetAltitude(), 0.1);
  EXPECT_LE(Manhattan(vec2i(target.x, target.z), Ground(pt.x, pt.y)), 3 * 32);
  EXPECT_TRUE(mc.IsPivotStale());
  EXPECT_FALSE(cam().IsFlatMode());
}

TEST_F(Zoom, AnimatedMoveOnlyWhenSomethingChanges) {
  Place(1000000, 4000, 4500000, 90, 0);
  const vec3i here = cam().GetPosition();
  const float down[3] = {float(kPi / 2), 0, 0};
  const vec2i centre(240, 320);
  // The centre's ground point is the eye's own in a flat view: nothing moves.
  EXPECT_EQ(0, mc.SetCameraPosition(vec3i(here.x, here.y, here.z), centre, 2, down, false, false));
  EXPECT_FALSE(mc.IsAnimating());
  EXPECT_EQ(1, host.progressReports);
  EXPECT_EQ(0, host.lastProgress);
  // Somewhere else: a fly-to plays there on the clock.
  const vec3i there(here.x + 20000 * 32, 3000 * 32, here.z - 10000 * 32);
  EXPECT_EQ(1, mc.SetCameraPosition(there, centre, 2, down, false, false));
  EXPECT_TRUE(mc.IsAnimating());
  EXPECT_TRUE(mc.IsFreeViewMode());
  EXPECT_EQ(here, cam().GetPosition());  // nothing moves before the first frame
  Play();
  EXPECT_LE(Manhattan(vec2i(there.x, there.z), Ground(240, 320)), 64);
  EXPECT_NEAR(3000, cam().GetAltitude(), 1);
  EXPECT_EQ(0, host.lastProgress);
  EXPECT_FALSE(mc.IsFreeViewMode());
}

TEST_F(Zoom, ZoomToAltitudeDefaultsAndFarOutIsNorthUp) {
  Place(1000000, 4000, 4500000, 90, 45);
  mc.ZoomToAltitude(vec2i(1000000 * 32, 4500000 * 32), 0, nullptr, 0, true);
  EXPECT_FLOAT_EQ(488.28125f, cam().GetAltitude());
  EXPECT_NEAR(45, cam().GetAngleDegrees(C3DCamera::eAxeY), 1e-3);  // level 105 keeps the heading
  const float* z = mc.GetZoomAltitudes();
  mc.ZoomToAltitude(vec2i(1000000 * 32, 4500000 * 32), z[70], nullptr, 0, true);
  EXPECT_NEAR(z[70], cam().GetAltitude(), 1);
  EXPECT_NEAR(0, std::sin(cam().GetAngle(C3DCamera::eAxeY)), 1e-4);
}

TEST_F(Zoom, AcceleratedKeyZoom) {
  struct Case {
    double altitude, moved;
  } cases[] = {{1000, 251}, {10000, 2501}, {50000000, 6000000}};
  for (const Case& c : cases) {
    Place(0, c.altitude, 0, 90, 0);
    mc.ZoomInStep(0);
    EXPECT_NEAR(c.altitude - c.moved, cam().GetAltitude(), 1) << c.altitude;
    EXPECT_NEAR(c.moved, mc.GetZoomStep().fCurrent, 0.5) << c.altitude;
  }
  // The near limit holds.
  Place(0, 100, 0, 90, 0);
  mc.ZoomInStep(0);
  EXPECT_NEAR(mc.ZoomInLimitAltitude(), cam().GetAltitude(), 0.1);
  // Out by the same rule, and the automatic tilt is turned on.
  Place(0, 1000, 0, 90, 0);
  mc.ZoomOutStep(0);
  EXPECT_NEAR(1251, cam().GetAltitude(), 1);
  EXPECT_TRUE(mc.IsAutoTilt());
}

TEST_F(Zoom, TwoFingerPinchKeepsTheFirstFingersGroundPoint) {
  Place(1000000, 8000, 4500000, 90, 0);
  const vec2i o1(140, 320), o2(340, 320), n1(90, 330), n2(490, 330);  // twice as far apart
  const vec2i a = Ground(o1.x, o1.y);
  mc.PinchZoom(o1, o2, n1, n2, false);
  EXPECT_NEAR(4000, cam().GetAltitude(), 40);
  EXPECT_LE(Manhattan(a, Ground(n1.x, n1.y)), 3 * 32);
  EXPECT_TRUE(mc.IsPivotStale());
}

TEST_F(Zoom, PinchWithOneFingerInTheSkyIsClampedToFourTimes) {
  Place(1000000, 2000, 4500000, 10, 0);
  ASSERT_TRUE(mc.IsHorizonVisible());
  const int32 hr = mc.GetHorizonRow();
  ASSERT_GT(hr, 110);
  ASSERT_LT(hr, 320);
  // The first finger starts and ends above the horizon row; the distance
  // between the fingers grows eightfold.
  const vec2i o1(240, hr - 30), o2(240, hr + 10), n1(240, hr - 100), n2(240, hr - 100 + 320);
  const vec2i b = Ground(o2.x, o2.y);
  const int32 y0 = cam().GetPosition().y;
  mc.PinchZoom(o1, o2, n1, n2, false);
  EXPECT_NEAR(y0 / 4.0, cam().GetPosition().y, 1);
  EXPECT_LE(Manhattan(b, Ground(n2.x, n2.y)), 3 * 32);
}

TEST_F(Zoom, AltitudeForATurnedSquare) {
  const recti square(0, 0, 10000, 10000);
  Place(0, 5000, 0, 90, 0);
  const float straight = mc.GetAltitudeForRect(square, recti(0, 0, 480, 640), 0);
  const float turned = mc.GetAltitudeForRect(square, recti(0, 0, 480, 640), float(kPi / 4));
  EXPECT_GT(turned, straight * 1.2f);
  EXPECT_FLOAT_EQ(straight, mc.GetAltitudeForRect(square));
  // A huge rectangle is capped one level below the globe.
  EXPECT_FLOAT_EQ(mc.GetLevelValue(mc.LevelIndexOf(mc.GetGlobeAltitude()) + 1),
                  mc.GetAltitudeForRect(recti(-17000000, -8000000, 17000000, 8000000)));
}

TEST_F(Zoom, FittedRectangleIsOnScreen) {
  const recti r(1000000, 4500000, 1030000, 4520000);
  for (double tilt : {90.0, 40.0}) {
    Place(900000, 3000, 4400000, tilt, 20);
    mc.ZoomToRect(r, FLT_MAX, nullptr);
    mc.UpdateView(false);
    const vec2i corners[4] = {vec2i(r.left, r.top), vec2i(r.right, r.top), vec2i(r.right, r.bottom),
                              vec2i(r.left, r.bottom)};
    // Corners pulled in by 1 %: the flat fit is exact at the screen edge.
    const vec2i m((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (const vec2i& c : corners) {
      const vec2i in(m.x + (c.x - m.x) * 99 / 100, m.y + (c.y - m.y) * 99 / 100);
      EXPECT_TRUE(mc.IsPointVisible(in)) << tilt << " " << c.x << "," << c.y;
    }
    // Not wildly too high: the footprint is at most a few times the rectangle.
    recti f;
    mc.GetFootprintRect(f);
    if (tilt == 90) {
      EXPECT_LT(double(f.right) - f.left, 1.1 * (r.right - r.left)) << tilt;
    }
  }
  // The flat fit is north up.
  Place(900000, 3000, 4400000, 90, 20);
  mc.ZoomToRect(r, FLT_MAX, nullptr);
  EXPECT_NEAR(0, std::sin(cam().GetAngle(C3DCamera::eAxeY)), 1e-4);
  // A cap holds.
  mc.ZoomToRect(r, 2000, nullptr);
  EXPECT_NEAR(2000, cam().GetAltitude(), 1);
}

TEST_F(Zoom, PanKeysAccelerateWithTheAltitude) {
  Place(1000000, 1000, 4500000, 90, 0);
  const double k = cam().GetLongitudeScale();
  auto moved = [k](const vec3i& a, const vec3i& b) { return std::hypot((a.x - b.x) * k, double(a.z - b.z)) / 32.0; };
  const vec3i p0 = cam().GetPosition();
  mc.PanStep(0);
  const vec3i p1 = cam().GetPosition();
  EXPECT_NEAR(16, moved(p1, p0), 0.5);
  EXPECT_GT(p1.z, p0.z);  // forward is north in a north-up view
  EXPECT_TRUE(mc.GetKeepPoint().pending);
  mc.PanStep(3);
  const vec3i p2 = cam().GetPosition();
  EXPECT_NEAR(31, moved(p2, p1), 0.5);
  mc.PanStep(3);
  mc.PanStep(3);
  mc.PanStep(3);
  const vec3i p3 = cam().GetPosition();
  mc.PanStep(3);
  EXPECT_NEAR(75, moved(cam().GetPosition(), p3), 0.5);
  const vec3i p4 = cam().GetPosition();
  mc.PanStep(4);
  EXPECT_EQ(p4, cam().GetPosition());
}

TEST_F(Zoom, LevelZoomKeepsTheFingersGroundPoint) {
  Place(1000000, 20000, 4500000, 90, 0);
  const float* z = mc.GetZoomAltitudes();
  const vec2i finger(100, 200);
  const vec2i g = Ground(finger.x, finger.y);
  mc.ZoomToLevelAt(finger, 95, 0);
  EXPECT_NEAR(z[95], cam().GetAltitude(), 1);
  EXPECT_LE(Manhattan(g, Ground(finger.x, finger.y)), 3 * 32);
  // Animated: nothing moves at once, the move ends at the level.
  Place(1000000, 20000, 4500000, 90, 0);
  mc.ZoomToLevel(100, 500);
  EXPECT_TRUE(mc.IsAnimating());
  EXPECT_NEAR(20000, cam().GetAltitude(), 1);
  Play();
  EXPECT_NEAR(z[100], cam().GetAltitude(), 1);
}

}  // namespace
