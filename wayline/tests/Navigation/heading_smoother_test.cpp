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
  Run(500);
  EXPECT_TRUE(shown.headings.empty());
  // 123 is the target now: ten degrees from it are ignored, eleven are not.
  EXPECT_FALSE(s.SetHeading(133));
  EXPECT_TRUE(s.SetHeading(134));
}

TEST_F(HeadingSmootherTest, ChangesOfTenDegreesAreIgnored) {
  struct Case {
    int16 from, to;
    bool rotates;
  } cases[] = {{100, 110, false}, {100, 90, false}, {100, 111, true}, {355, 5, false}, {355, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    shown.headings.clear();
    HeadingSmoother s(&shown, c.from);
    EXPECT_EQ(c.rotates, s.SetHeading(c.to));
    Run(2000);
    // A rotation ends on the measurement; an ignored one shows nothing.
    EXPECT_EQ(c.rotates, !shown.headings.empty());
    EXPECT_EQ(c.rotates ? c.to : c.from, s.GetShown());
  }
}

TEST_F(HeadingSmootherTest, NinetyDegreesInDeceleratingSteps) {
  HeadingSmoother s(&shown, 0);
  ASSERT_TRUE(s.SetHeading(90));
  // Steps of 20 degrees shrinking by 2, at most one every 101 ms of the
  // 20 ms timer; the last one lands on the target and the timer stops.
  Run(2000);
  EXPECT_EQ((std::vector<int16>{20, 38, 54, 68, 80, 90}), shown.headings);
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
  const size_t steps = shown.headings.size();
  Run(500);
  EXPECT_EQ(steps, shown.headings.size()) << "the timer stopped at the target";
}

}  // namespace
