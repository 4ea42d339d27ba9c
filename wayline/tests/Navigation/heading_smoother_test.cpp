// The compass heading smoother on its emulated timer, ticked by the timer
// service with the test clock: adoption of the first heading, the
// threshold, the short way round north, and the decelerating steps.
#include <gtest/gtest.h>

#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/Gps/HeadingSmoother.h"
#include "Platform/TQ7Platform.h"
#include "support/fake_clock.h"
#include "support/heading_smoother_observer.h"

namespace {

using TQ7::GSensor::HeadingSmoother;
using wayline_test::FakeClock;

using Shown = wayline_test::ShownHeadings;

class HeadingSmootherTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::InstallForStopwatches();
    FakeClock::Advance(1000000);
    tq7Platform::SetExternalFunctions(&host);
  }
  void TearDown() override {
    FakeClock::RemoveAll();
    PlatformTest::TearDown();
  }
  // Ticks the timer service every 20 ms for ms.
  void Run(uint64 ms) {
    for (uint64 t = 0; t < ms; t += 20) {
      FakeClock::Advance(20);
      host.Tick();
    }
  }
  testing_platform::FakeHost host;
  Shown shown;
};

TEST_F(HeadingSmootherTest, FirstHeadingIsAdoptedWithoutRotation) {
  HeadingSmoother s(&shown, HeadingSmoother::kNone);
  EXPECT_FALSE(s.SetHeading(123));
  EXPECT_EQ(123, s.GetShown());
  EXPECT_EQ(123, s.GetTarget());
  EXPECT_FALSE(s.IsRotating());
  Run(500);
  EXPECT_TRUE(shown.headings.empty());
}

TEST_F(HeadingSmootherTest, ChangesOfTenDegreesAreIgnored) {
  struct Case {
    int16 from, to;
    bool rotates;
  } cases[] = {{100, 110, false}, {100, 90, false}, {100, 111, true}, {355, 5, false}, {355, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    HeadingSmoother s(&shown, c.from);
    EXPECT_EQ(c.rotates, s.SetHeading(c.to));
    EXPECT_EQ(c.rotates ? c.to : c.from, s.GetTarget());
    EXPECT_EQ(c.rotates, s.IsRotating());
  }
}

TEST_F(HeadingSmootherTest, NinetyDegreesInDeceleratingSteps) {
  HeadingSmoother s(&shown, 0);
  ASSERT_TRUE(s.SetHeading(90));
  EXPECT_FLOAT_EQ(20.0f, s.GetStep());
  EXPECT_FLOAT_EQ(2.0f, s.GetDeceleration());
  // The 20 ms timer steps at most every 101 ms.
  Run(2000);
  EXPECT_EQ((std::vector<int16>{20, 38, 54, 68, 80, 90}), shown.headings);
  EXPECT_FALSE(s.IsRotating());
  Run(500);
  EXPECT_EQ(6u, shown.headings.size());
}

TEST_F(HeadingSmootherTest, TurnsTheShortWayThroughNorth) {
  HeadingSmoother s(&shown, 350);
  ASSERT_TRUE(s.SetHeading(10));
  Run(3000);
  ASSERT_FALSE(shown.headings.empty());
  EXPECT_EQ(10, shown.headings.back());
  for (int16 h : shown.headings) EXPECT_TRUE(h >= 350 || h <= 10) << h;
  EXPECT_FALSE(s.IsRotating());
}

}  // namespace
