// Held zoom, move and camera actions: the bits they set and clear, stops
// that wait for an unfinished step, the per-frame application, and the
// scale animation's duration and retargeting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/MapRes/HeldMapActions.h"
#include "support/held_action_calls.h"

namespace {

using FakeHost = wayline_test::HeldActionCalls;

class HeldActionsTest : public ::testing::Test {
 protected:
  FakeHost host;
  uint32 bits = 0;
  CHeldMapActions actions{&host, &bits};
};

TEST_F(HeldActionsTest, StartsSetTheirModesBits) {
  struct Case {
    char group;
    int32 mode;
    uint32 bit;
  } cases[] = {{'m', 0, 4},   {'m', 1, 8},   {'m', 2, 1},    {'m', 3, 2},    {'m', 9, 0},
               {'z', 0, 16},  {'z', 1, 32},  {'z', 2, 16384}, {'z', 5, 0},   {'c', 0, 64},
               {'c', 3, 512}, {'c', 7, 8192}, {'c', 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.group) + std::to_string(c.mode));
    bits = 0;
    CHeldMapActions a(&host, &bits);
    if (c.group == 'm') a.StartMove(c.mode);
    if (c.group == 'z') a.StartZoom(c.mode);
    if (c.group == 'c') a.StartCamera(c.mode);
    EXPECT_EQ(c.bit, bits);
  }
}

TEST_F(HeldActionsTest, ZoomAtItsLimitSetsNothingAndReachingItStops) {
  host.zoomInLimit = true;
  actions.StartZoom(0);
  EXPECT_EQ(0u, bits);
  EXPECT_FALSE(actions.Zoom().active);
  host.zoomInLimit = false;
  actions.StartZoom(0);
  EXPECT_EQ(16u, bits);
  host.calls.clear();
  EXPECT_TRUE(CHeldMapActions::Apply(bits, true, host, &actions));
  EXPECT_EQ(std::vector<std::string>{"zoom in"}, host.calls);
  host.zoomInLimit = true;
  EXPECT_TRUE(CHeldMapActions::Apply(bits, true, host, &actions));
  EXPECT_EQ(0u, bits);
  EXPECT_FALSE(actions.Zoom().active);
  // zoom out is still possible there
  actions.StartZoom(1);
  EXPECT_EQ(32u, bits);
}

// A stop during an unfinished step waits for two more stops; a finished
// step lets the next stop complete at once. Every stop resets the motion
// parameters.
TEST_F(HeldActionsTest, StopsDuringAStepCountDown) {
  actions.StartMove(0);
  host.stepFinished = false;
  actions.StopMove();
  EXPECT_EQ(2, actions.Move().countdown);
  EXPECT_TRUE(actions.Move().active);
  actions.StopMove();
  EXPECT_EQ(1, actions.Move().countdown);
  EXPECT_EQ(4u, bits);
  EXPECT_TRUE(host.motion.empty());
  actions.StopMove();
  EXPECT_FALSE(actions.Move().active);
  EXPECT_EQ(0, actions.Move().countdown);
  EXPECT_EQ(0u, bits);
  EXPECT_EQ((std::vector<double>{1.0, 1.0, 20.0, 1.0, 1.0, 6000000.0, 0.005, 1.0, 20.0}), host.motion);

  actions.StartCamera(2);
  actions.StopCamera();  // unfinished: waits
  host.stepFinished = true;
  actions.StopCamera();
  EXPECT_FALSE(actions.Camera().active);
  EXPECT_FLOAT_EQ(45.0f, host.tiltSetup);

  // a gesture zoom stops at once even during a step
  host.stepFinished = false;
  actions.StartZoom(2);
  actions.StopZoom();
  EXPECT_FALSE(actions.Zoom().active);
  EXPECT_EQ(0u, bits);
}

TEST_F(HeldActionsTest, GroupsStopEachOtherAndKeepForeignBits) {
  actions.StartZoom(0);
  actions.StartMove(1);
  EXPECT_FALSE(actions.Zoom().active);
  EXPECT_EQ(8u, bits);
  // another mode of the same group replaces the held one, even mid-step
  host.stepFinished = false;
  actions.StartMove(2);
  EXPECT_EQ(1u, bits);
  host.stepFinished = true;
  // a camera action started elsewhere keeps its bit when the move stops
  bits |= 64;
  actions.StopMove();
  EXPECT_EQ(64u, bits);
  // a held gesture zoom survives a camera start
  bits = 0;
  actions.StartZoom(2);
  actions.StartCamera(4);
  EXPECT_TRUE(actions.Zoom().active);
  EXPECT_EQ(16384u | 1024u, bits);
}

TEST_F(HeldActionsTest, CameraRefusesAboveThresholdAndAtTiltEnds) {
  struct Case {
    float altitude, tilt;
    int32 mode;
    uint32 bit;
  } cases[] = {{50000, 45, 2, 0}, {49999, 45, 2, 256}, {1000, 89.9995f, 0, 0}, {1000, 89.99f, 0, 64},
               {1000, 10.0005f, 1, 0}, {1000, 10.01f, 1, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    bits = 0;
    host.altitude = c.altitude;
    host.tilt = c.tilt;
    CHeldMapActions a(&host, &bits);
    a.StartCamera(c.mode);
    EXPECT_EQ(c.bit, bits);
  }
}

TEST_F(HeldActionsTest, AnimatingControllerBlocksStartsStopsAndApplying) {
  actions.StartMove(0);
  host.animating = true;
  actions.StartZoom(0);
  EXPECT_EQ(4u, bits);
  actions.StopMove();
  EXPECT_TRUE(actions.Move().active);
  EXPECT_FALSE(CHeldMapActions::Apply(bits, true, host, &actions));
  host.animating = false;
  EXPECT_FALSE(CHeldMapActions::Apply(bits, false, host, &actions));
  host.calls.clear();
  EXPECT_TRUE(CHeldMapActions::Apply(4 | 1 | 128, true, host, &actions));
  EXPECT_EQ((std::vector<std::string>{"move 2", "move 0", "camera 1", "redraw"}), host.calls);
}

TEST(ScaleAnimatorTest, DurationRuleAndClamping) {
  struct Case {
    double a, b, ms;
  } cases[] = {{1000, 1000, 750},
               {1000, 1300, 750},
               {1000, 2000, 1500 * std::pow(std::log(2.0), 0.85)},
               {1000, 1000 * std::exp(2.0), 1500 * std::pow(2.0, 0.85)},
               {1e-9, 1, 1500 * std::pow(std::fabs(std::log(4.539993e-5)), 0.85)},
               {1e12, 1, 1500 * std::pow(std::log(485165184.0), 0.85)}};
  for (const Case& c : cases) EXPECT_NEAR(c.ms, CScaleAnimator::Duration(c.a, c.b), 1e-6) << c.a << " " << c.b;
}

TEST(ScaleAnimatorTest, RetargetKeepsTheSpeedOrStartsAgain) {
  CScaleAnimator s;
  s.Request(100, 10000, 0);
  EXPECT_EQ(5, s.GetExponent());
  const double d = s.GetDuration();
  EXPECT_NEAR(std::log(10000.0), s.Value(0), 1e-12);
  EXPECT_NEAR(std::log(100.0), s.Value(d), 1e-12);
  // same target: unchanged
  s.Request(100, 5000, 100);
  EXPECT_EQ(0, s.Value(0) - std::log(10000.0));
  EXPECT_EQ(d, s.GetDuration());
  // further in the same direction early on: continues with the same slope
  const double now = d * 0.1, v = s.Value(now), slope = s.Slope(now);
  s.Request(10, 1, now);
  EXPECT_NEAR(v, s.GetFrom(), 1e-12);
  EXPECT_GT(s.GetExponent(), 1.0);
  EXPECT_NEAR(slope, s.Slope(now), 1e-9);
  // back the other way: the slope gives k' < 1, a new animation from the
  // current scale
  s.Request(1e6, 50, now + 10);
  EXPECT_EQ(5, s.GetExponent());
  EXPECT_NEAR(std::log(50.0), s.GetFrom(), 1e-12);
}

}  // namespace
