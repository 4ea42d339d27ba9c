// The recorded Andorra drive replayed through the guidance engine: the
// fixes matched to the street driven at two noise levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "andorra_replay.h"
#include "platform_fixture.h"
#include "support/heap_counter.h"

namespace {

class AndorraReplayTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    replay.reset(new andorra_drive::Replay);
  }
  void TearDown() override {
    replay.reset();
    PlatformTest::TearDown();
  }
  std::unique_ptr<andorra_drive::Replay> replay;
};

TEST_F(AndorraReplayTest, FixesAreMatchedToTheStreetDriven) {
  ASSERT_GT(replay->track.size(), 50u);  // about 620 m at 10 m a fix
  struct Case {
    double sigma;
    double atLeast;
  } cases[] = {{5.0, 0.9}, {10.0, 0.85}};
  for (const Case& c : cases) {
    int matched = 0;
    const double fraction = replay->Engine(c.sigma, 7, &matched);
    std::printf("andorra replay, noise %.0f m: %d of %zu fixes matched, %.2f on the street driven\n", c.sigma,
                matched, replay->track.size(), fraction);
    EXPECT_EQ(int(replay->track.size()), matched) << "noise " << c.sigma << " m";
    EXPECT_GE(fraction, c.atLeast) << "noise " << c.sigma << " m";
  }
}

// Once the drive's tiles are read, matching a fix allocates nothing: the
// smoother's records and the candidate table are the engine's, the link
// geometry goes into the reader's buffers.
TEST_F(AndorraReplayTest, ASecondPassAllocatesNothing) {
  replay->Engine(5.0, 7);
  wayline_test::HeapCounter::Arm();
  int matched = 0;
  replay->Engine(5.0, 7, &matched);
  const unsigned calls = wayline_test::HeapCounter::Disarm();
  std::printf("andorra replay, second pass: %u heap calls over %zu fixes\n", calls, replay->track.size());
  EXPECT_EQ(int(replay->track.size()), matched);
  EXPECT_EQ(0u, calls);
}

}  // namespace
