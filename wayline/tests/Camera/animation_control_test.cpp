// The controller's camera animations: tuning per kind, durations, stepping
// on the fake clock, flings across the date line and how animations end.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

#include "controller_fixture.h"

using camera_test::kPi;
using wayline_test::FakeClock;

namespace {

using AnimationControl = camera_test::ControllerTest;
// Runs camera animations through the map controller and checks what they leave in the camera, the
// controller and the host. Place sets the starting view, a controller call starts an animation,
// and then either Play runs it out or the test moves the fake clock and calls UpdateView itself.
// Camera positions are in 1/32 of the units given to Place, hence the divisions by 32. The host
// records progress reports: 0 after an animation that ran out, -34 after one that was cut short.
const double kDeg = kPi / 180;

// Each row starts one kind from the same view and compares the tuning stored in the animation. The
// third argument of StartRouteAnimation, 7, comes back as the minimum number of frames.
TEST_F(AnimationControl, EachStartTunesItsKind) {
  struct Case {
    const char* name;
    int tag, keys, minFrames;
    std::function<void(CMapController&)> start;
    // Null for kinds whose row has no query to check.
    bool (CMapController::*query)() const;
  } cases[] = {
      {"view mode", 1, 20, 3, [](CMapController& m) { m.SetViewMode(false, true, false); },
       &CMapController::IsViewModeAnimation},
      {"heading", 3, 20, 3, [](CMapController& m) { m.SetHeading(vec2i(100, 100), 90, 700); },
       &CMapController::IsHeadingAnimation},
      {"north", 7, 40, 0, [](CMapController& m) { m.RotateToNorth(true); }, nullptr},
      {"tilt", 6, 2, 2, [](CMapController& m) { m.AnimateTiltTo(55); }, nullptr},
      {"fling", 2, 20, 0, [](CMapController& m) { m.Fling(800, 300); }, &CMapController::IsFling},
      {"route", 5, 3, 7, [](CMapController& m) { m.StartRouteAnimation(12, 900, 7); }, nullptr},
      {"fly-over", 4, 40, 0,
       [](CMapController& m) {
         m.SetFlyOverArea(true, recti(0, 0, 0, 0), vec2i(240, 320));
         const double to[3] = {1000500, 3000, 4500500};
         const float a[3] = {float(kPi / 2), 0, 0};
         m.StartFlyTo(to, a, false, false);
       },
       &CMapController::IsFlyOverAnimation},
  };
  for (const Case& c : cases) {
    Place(1000000, 5000, 4500000, 40, 30);
    mc.SetTiltAngle(40);
    c.start(mc);
    // Has to stop the test on failure, since the animation is dereferenced next.
    ASSERT_TRUE(mc.IsAnimating()) << c.name;
    const CCameraAnimation& a = *mc.GetAnimation();
    EXPECT_EQ(c.tag, a.m_iTag) << c.name;
    EXPECT_EQ(c.keys, a.m_iKeyframes) << c.name;
    EXPECT_EQ(c.minFrames, a.m_iMinFrames) << c.name;
    if (c.query) {
      EXPECT_TRUE((mc.*c.query)()) << c.name;
    }
    // The route animation, tag 5, is the one kind here that runs outside free view mode.
    EXPECT_EQ(c.tag != 5, mc.IsFreeViewMode()) << c.name;
    // EndFreeView stops the route animation too. The next row needs a controller with nothing
    // running, as a start can be refused otherwise.
    mc.EndFreeView();
    EXPECT_FALSE(mc.IsAnimating()) << c.name;
  }
  EXPECT_FALSE(mc.IsRouteAnimation(12));
}

TEST_F(AnimationControl, RouteAnimationIsTimedAndNotSteppedByTheView) {
  Place(1000000, 5000, 4500000, 40, 30);
  ASSERT_EQ(1, mc.StartRouteAnimation(12, 900, 3));
  EXPECT_TRUE(mc.IsRouteAnimation(12));
  EXPECT_FALSE(mc.IsRouteAnimation(13));
  const vec3i p = cam().GetPosition();
  // Well past the 900 given at the start, yet UpdateView neither ends the animation nor moves the
  // camera.
  FakeClock::Advance(2000);
  mc.UpdateView(false);
  EXPECT_TRUE(mc.IsRouteAnimation(12));
  EXPECT_EQ(p, cam().GetPosition());
}

TEST_F(AnimationControl, FlyToDurationsAboveAndBelowTheGlobe) {
  const float down[3] = {float(kPi / 2), 0, 0};
  // The two flights differ in height: from 7000000 the longest duration is 2400 ms, from 50000 it
  // is 8000 ms.
  Place(1000000, 7000000, 4500000, 90, 0);
  const double far[3] = {-5000000, 7500000, -2000000};
  ASSERT_EQ(1, mc.StartFlyTo(far, down, false, false));
  EXPECT_EQ(2400u, mc.GetAnimation()->m_uMaxDuration);
  EXPECT_LE(mc.GetAnimation()->GetDuration(), 2400u);
  // A second start is refused while one runs.
  EXPECT_EQ(0, mc.StartFlyTo(far, down, false, false));
  mc.EndFreeView();
  EXPECT_EQ(-34, host.lastProgress);
  Place(1000000, 50000, 4500000, 90, 0);
  const double near[3] = {1400000, 50000, 4700000};
  ASSERT_EQ(1, mc.StartFlyTo(near, down, false, false));
  EXPECT_EQ(8000u, mc.GetAnimation()->m_uMaxDuration);
  Play();
  EXPECT_NEAR(1400000, cam().GetPosition().x / 32.0, 2);
  EXPECT_NEAR(4700000, cam().GetPosition().z / 32.0, 2);
  EXPECT_EQ(0, host.lastProgress);
}

TEST_F(AnimationControl, FlingAcrossTheDateLineWrapsAndLeavesTheKeepPointPending) {
  // 10000 short of the date line at 18000000, close enough for the fling to cross it.
  Place(17990000, 100000, 100000, 90, 0);
  mc.Fling(-2000, 0);  // the map follows the finger west, the eye goes east
  ASSERT_TRUE(mc.IsFling());
  EXPECT_FALSE(mc.GetKeepPoint().pending);
  double lastX = cam().GetPosition().x / 32.0;
  bool wrapped = false;
  // The limit of 100 frames, or 2 seconds of fake time, keeps a fling that doesn't end from
  // hanging the test.
  for (int i = 0; i < 100 && mc.IsAnimating(); ++i) {
    FakeClock::Advance(20);
    mc.UpdateView(false);
    const double x = cam().GetPosition().x / 32.0;
    EXPECT_GE(x, -18000000);
    EXPECT_LT(x, 18000000);
    // A wrap takes 36000000 off x: going from 17999000 to -17999500 is a drop of 35998500. The
    // threshold of 30000000 tells that from ordinary movement.
    wrapped = wrapped || x < lastX - 30000000;
    lastX = x;
  }
  EXPECT_TRUE(wrapped);
  // The fling ends less than 100000 beyond the line, so x wrapped once and did not jump elsewhere.
  EXPECT_LT(lastX, -17900000);
  EXPECT_TRUE(mc.GetKeepPoint().pending);
  // Ended by the user halfway: cut short, keep point pending.
  Place(0, 100000, 100000, 90, 0);
  mc.Fling(1500, 500);
  FakeClock::Advance(20);
  mc.UpdateView(false);
  ASSERT_TRUE(mc.IsAnimating());
  mc.EndFreeView();
  EXPECT_FALSE(mc.IsAnimating());
  EXPECT_TRUE(mc.GetKeepPoint().pending);
  EXPECT_EQ(-34, host.lastProgress);
}

TEST_F(AnimationControl, EndOfAnimationFollowsThePosition) {
  struct Case {
    // The level isn't handed on as given: 90 reaches the host as 73, while -1 arrives unchanged.
    int32 level, want;
  } cases[] = {{90, 73}, {-1, -1}};
  for (const Case& c : cases) {
    Place(1000000, 5000, 4500000, 90, 0);
    // Cleared for each case, so the 1 expected below counts this animation alone.
    host.followStarts = 0;
    mc.SetFollowAfterAnimation(true, c.level);
    mc.ZoomToLevel(95, 300);
    ASSERT_TRUE(mc.IsAnimating());
    Play();
    EXPECT_EQ(1, host.followStarts);
    EXPECT_EQ(c.want, host.followLevel);
    EXPECT_EQ(0, host.lastProgress);
  }
  // Leaving with nothing running only marks the view.
  const int reports = host.progressReports;
  // The report count must stay the same, because no animation was there to be ended.
  mc.LeaveFreeViewMode();
  EXPECT_EQ(reports, host.progressReports);
}

TEST_F(AnimationControl, TiltAnimationEndTakesOverTheTilt) {
  Place(1000000, 5000, 4500000, 30, 0);
  ASSERT_EQ(1, mc.AnimateTiltTo(55));
  // The controller answers with the target as soon as the animation starts; the camera gets there
  // after Play.
  EXPECT_FLOAT_EQ(55, mc.GetTiltAngle());
  Play();
  EXPECT_NEAR(55, cam().GetTiltAngle(), 0.01);
  EXPECT_NEAR(55, mc.GetTiltAngle(), 0.01);
  EXPECT_NEAR(55 * kDeg, mc.GetTargetPitch(), 1e-4);
}

}  // namespace
