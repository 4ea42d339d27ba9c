// The recorded Andorra drive replayed through the guidance engine: the
// fixes matched to the street driven at two noise levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "andorra_replay.h"
#include "platform_fixture.h"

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

}  // namespace
