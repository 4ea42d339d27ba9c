// Camera animations: keyframe builders, their durations and spacing, and
// playback on a stopwatch clock the test moves.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Engine/Camera/CameraAnimation.h"
#include "Engine/Graphics/Quaternion.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"

namespace {

// Tests CCameraAnimation without a controller. A test sets the public tuning fields, calls a Build
// method to lay out keyframes, and checks these directly or starts playback and steps through it.
// Time comes from the fake clock, so a step sees exactly the milliseconds the test has added. The
// fields have to be set before the build, which uses them for the number and timing of the
// keyframes.
const double kPi = 3.14159265358979323846;
using wayline_test::FakeClock;

// The test framework makes a new fixture for each test, so tuning and keyframes don't carry over
// between tests.
class Animation : public testing_platform::PlatformTest {
 protected:
  // The platform comes up before the clock is replaced, and TearDown undoes the two in reverse
  // order.
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::InstallForStopwatches();
  }
  void TearDown() override {
    FakeClock::RemoveAll();
    PlatformTest::TearDown();
  }
  // pos goes in as well as out, so a step that leaves the view alone gives the caller's position
  // back. The longitude scale is fixed at 1.
  bool Step(vec3d& pos, bool& finished) {
    double p[3] = {pos.x, pos.y, pos.z};
    vec4 q;
    const bool ok = anim.Step(p, q, finished, 1.0f, false);
    pos = vec3d(p[0], p[1], p[2]);
    return ok;
  }
  CCameraAnimation anim;
};

// Rotation counts for 20 % and travel for 80 %, each running from its share of the minimum to its
// share of the maximum, with full range at pi and at 1000000. Half the rotation range between 1000
// and 5000 gives 0.2 * (1000 + 0.5 * 4000) = 600. A part that is zero adds nothing, not even its
// share of the minimum.
TEST_F(Animation, FlightDurationSplitsRotationAndTravel) {
  struct Case {
    double angles, distance;
    uint32 mn, mx, want;
  } cases[] = {
      {0, 0, 300, 5000, 300},                            // identical ends: the minimum
      {kPi, 1000000, 1000, 5000, 1000 + 4000},           // both parts saturate: 20 % + 80 % of max
      {4, 2000000, 1000, 5000, 5000},
      {kPi / 2, 0, 1000, 5000, 200 + 400},               // half the rotation range; clamped up to min
      {0, 500000, 1000, 5000, 800 + 1600},               // half the travel range
      {kPi / 2, 500000, 1000, 5000, 200 + 400 + 800 + 1600},
      {1e-6, 1e-6, 0, 8000, 0},
  };
  for (const Case& c : cases) {
    uint32 got = CCameraAnimation::FlightDuration(c.angles, c.distance, c.mn, c.mx);
    // The table holds the plain sums, so the 600 of the rotation row is raised to its minimum of
    // 1000 here.
    uint32 want = c.want < c.mn ? c.mn : c.want;
    EXPECT_EQ(want, got) << c.angles << " " << c.distance;
  }
}

// Easing 4 moves by equal ratios. From 1000 to 10 in four steps the first value is 316.23, and
// (1000 - 316.23) / 990 = 0.690679. With equal ends that would divide by zero, so the last row
// expects even spacing.
TEST_F(Animation, EasingSpacingsForFiveKeyframes) {
  struct Case {
    int32 easing;
    double from, to;
    double t[5];
  } cases[] = {
      {0, 1000, 10, {0, 0.25, 0.5, 0.75, 1}},
      {1, 1000, 10, {0, 0.3392226, 0.6501767, 0.8833922, 1}},
      {2, 1000, 10, {0, 0.2123264, 0.4480086, 0.7096159, 1}},
      {3, 1000, 10, {0, 0.2907822, 0.5524862, 0.7880198, 1}},
      {4, 1000, 10, {0, 0.6906790, 0.9090909, 0.9781588, 1}},
      {4, 500, 500, {0, 0.25, 0.5, 0.75, 1}},
  };
  for (const Case& c : cases) {
    anim.m_iEasing = c.easing;
    double t[5];
    anim.Spacing(5, c.from, c.to, t);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(c.t[k], t[k], 1e-6) << "easing " << c.easing << " k " << k;
  }
}

// No speed, a backward speed, or a jerk that doesn't slow the motion: none of these has a stopping
// time, so the duration is 0. The first step then finishes at the start position without the clock
// moving.
TEST_F(Animation, FlingWithoutGlideEndsOnTheFirstStep) {
  const float dir[3] = {1, 0, 0};
  struct Case {
    double v, j;
  } cases[] = {{0, -1}, {-5, -1}, {10, 0}, {10, 2}};
  for (const Case& c : cases) {
    anim.m_iKeyframes = 20;
    ASSERT_TRUE(anim.BuildFling(vec3d(100, 500, 200), dir, vec3d(kPi / 2, 0, 0), c.v, 0, c.j));
    EXPECT_EQ(0u, anim.GetDuration());
    anim.Start();
    vec3d pos;
    bool finished = false;
    ASSERT_TRUE(Step(pos, finished));
    EXPECT_TRUE(finished);
    EXPECT_EQ(vec3d(100, 500, 200), pos);
    EXPECT_FALSE(anim.IsRunning());
  }
  // A real glide: V = 100, J = -50 stops after -(0 + sqrt(0 + 2*100*50))/-50 = 2 s.
  anim.m_iKeyframes = 3;
  ASSERT_TRUE(anim.BuildFling(vec3d(0, 500, 0), dir, vec3d(kPi / 2, 0, 0), 100, 0, -50));
  EXPECT_EQ(2000u, anim.GetDuration());
  // The distance is V * t + J * t^3 / 6 = 200 - 66.67 = 133.33 at t = 2, where the speed 100 - 25
  // * 4 has just reached 0. Keyframe 2 is the last of three.
  EXPECT_NEAR(100 * 2 - 50 * 8 / 6.0, anim.GetKeyframe(2).position.x, 1e-9);
}

TEST_F(Animation, OrbitDurationAndCircle) {
  anim.m_iKeyframes = 40;
  // Looking down at 45 degrees from a height of 1000 meets the ground 1000 ahead, so the circle
  // has its centre at z = 1000 and a radius of 1000. A full turn takes 8000 ms and the quarter
  // turn below 2000 ms; the sign of the angle sets the direction, not the time.
  ASSERT_TRUE(anim.BuildOrbit(vec3d(0, 1000, 0), vec3d(kPi / 4, 0, 0), 2 * kPi, false));
  EXPECT_EQ(8000u, anim.GetDuration());
  // The eye keeps its distance from the point it looked at (1000 north).
  for (int k = 0; k < 40; ++k) {
    const vec3d& p = anim.GetKeyframe(k).position;
    EXPECT_NEAR(1000, std::hypot(p.x, p.z - 1000), 1e-6) << k;
  }
  ASSERT_TRUE(anim.BuildOrbit(vec3d(0, 1000, 0), vec3d(kPi / 4, 0, 0), -kPi / 2, true));
  EXPECT_EQ(2000u, anim.GetDuration());
  const vec3d& last = anim.GetKeyframe(39).position;  // a quarter turn: eye east of the point
  EXPECT_NEAR(1000, last.x, 1e-3);
  EXPECT_NEAR(1000, last.z, 1e-3);
}

TEST_F(Animation, MoveLastsAtLeast100Ms) {
  anim.m_iKeyframes = 20;
  // Below the floor of 100 ms, which wins over the maximum.
  anim.m_uMaxDuration = 40;
  ASSERT_TRUE(anim.BuildMove(vec3d(0, 100, 0), vec3d(5000, 100, 0), vec3d(kPi / 2, 0, 0), vec3d(kPi / 2, 0, 0)));
  EXPECT_EQ(100u, anim.GetDuration());
  anim.Start();
  FakeClock::Advance(50);
  vec3d pos;
  bool finished = true;
  ASSERT_TRUE(Step(pos, finished));
  EXPECT_FALSE(finished);
  // One millisecond of the 100 is worth 50 units, which is the tolerance.
  EXPECT_NEAR(2500, pos.x, 50);  // keyframe times are whole milliseconds
  FakeClock::Advance(60);
  ASSERT_TRUE(Step(pos, finished));
  EXPECT_TRUE(finished);
  EXPECT_EQ(5000, pos.x);
  // The finishing step still returns true; the one after it returns false because nothing is
  // running.
  EXPECT_FALSE(Step(pos, finished));
}

TEST_F(Animation, MinimumFramesOnASlowDevice) {
  anim.m_iKeyframes = 5;
  // By time alone the 1800 ms would be over at the second frame, after 2000 ms. The minimum
  // stretches playback so that at least five different positions are shown.
  anim.m_iMinFrames = 5;
  anim.m_uMaxDuration = 1800;
  ASSERT_TRUE(anim.BuildMove(vec3d(0, 100, 0), vec3d(1800, 100, 0), vec3d(1, 0, 0), vec3d(1, 0, 0)));
  anim.Start();
  std::set<double> seen;
  bool finished = false;
  int steps = 0;
  while (!finished && steps < 10) {
    FakeClock::Advance(1000);  // one frame per second
    vec3d pos;
    ASSERT_TRUE(Step(pos, finished));
    seen.insert(pos.x);
    ++steps;
  }
  EXPECT_TRUE(finished);
  EXPECT_GE(seen.size(), 5u);
}

// Progress is read from the clock without a step in between. 250 of 1000 ms is 25 percent, and
// 5250 ms is held at 100.
TEST_F(Animation, ProgressStaysWithinZeroAndHundred) {
  EXPECT_EQ(0, anim.GetProgressPercent());
  anim.m_iKeyframes = 10;
  anim.m_uMaxDuration = 1000;
  ASSERT_TRUE(anim.BuildMove(vec3d(0, 100, 0), vec3d(10, 100, 0), vec3d(1, 0, 0), vec3d(1, 0, 0)));
  EXPECT_EQ(0, anim.GetProgressPercent());  // built, not started
  anim.Start();
  FakeClock::Advance(250);
  EXPECT_EQ(25, anim.GetProgressPercent());
  FakeClock::Advance(5000);
  EXPECT_EQ(100, anim.GetProgressPercent());
}

TEST_F(Animation, PauseWithoutKeyframesRunsItsTimeThenFinishes) {
  anim.m_iMinFrames = 3;
  anim.SetPause(500);
  anim.Start();
  double p[3] = {7, 8, 9};
  vec4 q(0, 0, 0, 1);
  bool finished = true;
  FakeClock::Advance(100);
  ASSERT_TRUE(anim.Step(p, q, finished, 1.f, false));
  EXPECT_FALSE(finished);
  EXPECT_EQ(7, p[0]);  // the view is left as it is
  // 1100 ms is past the pause of 500, but this is just the second step and the minimum is three
  // frames.
  FakeClock::Advance(1000);
  ASSERT_TRUE(anim.Step(p, q, finished, 1.f, false));  // paced by the minimum frames
  EXPECT_FALSE(finished);
  int guard = 0;
  while (!finished && guard++ < 5) {
    FakeClock::Advance(1000);
    ASSERT_TRUE(anim.Step(p, q, finished, 1.f, false));
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(7, p[0]);
  EXPECT_FALSE(anim.IsRunning());
}

TEST_F(Animation, FlightLooksAtItsGroundTargets) {
  anim.m_iKeyframes = 10;
  // Even spacing, which the fraction 4 / 9 below relies on: ten keyframes have nine gaps.
  anim.m_iEasing = 0;
  anim.m_uMinDuration = 1000;
  anim.m_uMaxDuration = 3000;
  const vec3d from(0, 1000, 0), to(4000, 1000, 0), a(kPi / 4, 0, 0), b(kPi / 3, kPi / 2, 0);
  ASSERT_TRUE(anim.BuildFlight(from, a, vec3d(), to, b, vec3d()));
  EXPECT_EQ(anim.GetKeyframe(9).position, to);
  EXPECT_EQ(int32(anim.GetDuration()), anim.GetKeyframe(9).time);
  // Equal times are allowed, since rounding to whole milliseconds can make neighbours meet.
  for (int k = 1; k < 10; ++k) EXPECT_GE(anim.GetKeyframe(k).time, anim.GetKeyframe(k - 1).time);
  // Halfway the eye looks at the point between the two ground targets.
  const vec3d mid = anim.GetKeyframe(0).position + (to - from) * (4.0 / 9);
  EXPECT_NEAR(mid.x, anim.GetKeyframe(4).position.x, 1e-6);
}

TEST_F(Animation, FlyOverWithoutHop) {
  const vec2d route[3] = {vec2d(0, 0), vec2d(300, 100), vec2d(500, 400)};
  anim.m_iKeyframes = 40;
  anim.m_iMinFrames = 5;
  anim.m_uMinDuration = 1800;
  anim.m_uMaxDuration = 10000;
  ASSERT_TRUE(anim.BuildRouteFlyOver(route, 3, 700, 300, 300, vec3d(0.6, 0, 0), vec3d(0.6, 0.5, 0)));
  for (int k = 0; k < 40; ++k) EXPECT_NEAR(300, anim.GetKeyframe(k).position.y, 1e-9) << k;
  EXPECT_GE(anim.GetDuration(), 1800u);
  anim.Start();
  bool finished = false;
  double p[3];
  vec4 q;
  FakeClock::Advance(anim.GetDuration() / 2);
  ASSERT_TRUE(anim.Step(p, q, finished, 1.f, false));
  EXPECT_NEAR(300, p[1], 1e-9);
  FakeClock::Advance(anim.GetDuration());
  // With true as the last argument the second step finishes although m_iMinFrames is 5; the steps
  // with false are held to the minimum.
  ASSERT_TRUE(anim.Step(p, q, finished, 1.f, true));
  EXPECT_TRUE(finished);
  // The eye stands behind the end of the route, looking along it.
  EXPECT_LT(p[2], 400);
  // A long route flies over in a hop.
  const vec2d longRoute[2] = {vec2d(0, 0), vec2d(0, 50000)};
  anim.m_uFlags = 0;
  ASSERT_TRUE(anim.BuildRouteFlyOver(longRoute, 2, 50000, 300, 300, vec3d(0.6, 0, 0), vec3d(0.6, 0, 0)));
  // Keyframe 20 is near the middle of the 40, where the hop is well above the 300 at both ends.
  EXPECT_GT(anim.GetKeyframe(20).position.y, 1000);
}

// The fly-over's eye is placed for the camera it is drawn with: the frame's
// longitude scale, given to each step, turns the look along the route into
// map units, so the point looked at lies on the route whatever scale the
// flight was built with.
TEST_F(Animation, FlyOverLooksAtTheRouteWithTheScaleOfTheFrame) {
  // A diagonal, so a point lies on the route when its x equals its z. The length 28284 is 20000
  // times the square root of 2.
  const vec2d route[2] = {vec2d(0, 0), vec2d(20000, 20000)};
  anim.m_iKeyframes = 40;
  anim.m_uMinDuration = 1800;
  anim.m_uMaxDuration = 10000;
  ASSERT_TRUE(anim.BuildRouteFlyOver(route, 2, 28284, 300, 300, vec3d(0.8, 0, 0), vec3d(0.8, 0, 0)));
  anim.Start();
  FakeClock::Advance(anim.GetDuration() / 2);
  double p[3];
  vec4 q;
  bool finished = false;
  const float scale = 0.5f;
  ASSERT_TRUE(anim.Step(p, q, finished, scale, false));
  float m[9];
  QuatToMatrix3(q, m);
  // The third row of the matrix is the direction of view; fy has to be negative for the view to
  // meet the ground, and the next step divides by it.
  const double fx = m[6], fy = m[7], fz = m[8];
  ASSERT_LT(fy, 0);
  const double reach = p[1] / -fy;
  // Follows the view down to height 0: from 300 with fy = -0.6 that is 500 along it. The x part is
  // divided by the scale because at 0.5 a distance of 100 covers 200 map units.
  const double x = p[0] + fx * reach / scale, z = p[2] + fz * reach;
  // Keeps the point away from the origin, where x and z would agree whatever the scale.
  EXPECT_GT(x, 1000);
  EXPECT_NEAR(x, z, 1e-3 * x) << "the looked-at point is off the route";
}

TEST_F(Animation, BuildFailsCleanlyWithoutMemory) {
  testing_platform::FailingHeap::Install(1000);
  anim.m_iKeyframes = 10;
  EXPECT_FALSE(anim.BuildMove(vec3d(), vec3d(1, 1, 1), vec3d(), vec3d()));
  // The heap has to work again before the second build, which shows that a failed build leaves the
  // object usable.
  testing_platform::FailingHeap::Remove();
  EXPECT_EQ(0, anim.GetKeyframeCount());
  EXPECT_FALSE(anim.IsRunning());
  EXPECT_TRUE(anim.BuildMove(vec3d(), vec3d(1, 1, 1), vec3d(), vec3d()));
  EXPECT_EQ(10, anim.GetKeyframeCount());
}

}  // namespace
