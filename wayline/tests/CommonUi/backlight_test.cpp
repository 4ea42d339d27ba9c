// The screen backlight rule over reason, mode and guidance state.
#include <gtest/gtest.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiBacklight.h"

using namespace tq7CommonUi;

TEST(CommonUiBacklight, GuidanceState) {
  EXPECT_EQ(BacklightGuidanceState(0, false, true), -1);
  EXPECT_EQ(BacklightGuidanceState(1, true, true), 1);
  EXPECT_EQ(BacklightGuidanceState(2, true, false), 0);
  EXPECT_EQ(BacklightGuidanceState(3, false, true), 1);  // an operation starting: the route's kind counts
  EXPECT_EQ(BacklightGuidanceState(3, false, false), 0);
  EXPECT_EQ(BacklightGuidanceState(4, true, true), -1);  // an operation stopped: not guiding
}

TEST(CommonUiBacklight, DecisionOverReasonModeAndGuidance) {
  using C = BacklightCall;
  struct Case {
    int32 reason, mode, stored, g;
    C call;
  };
  const Case cases[] = {
      // Explicit modes.
      {1, 7, 0, -1, C::On},
      {1, 0, 7, 1, C::Off},
      {0, 0, 7, 1, C::None},  // not wanted at start-up: the host is not told
      {1, 3, 0, 0, C::On},
      {1, 3, 0, -1, C::Off},
      {1, 1, 0, 1, C::On},
      {1, 1, 0, 0, C::Off},
      {1, 2, 0, 0, C::On},
      {1, 2, 0, 1, C::Off},
      // 4-6, larger values and negatives take the stored mode.
      {1, 4, 7, -1, C::On},
      {1, 6, 3, 1, C::On},
      {1, 8, 7, -1, C::On},
      {1, -1, 7, -1, C::On},
      {1, -5, 0, 1, C::Off},
      {1, -1, 5, 1, C::Off},  // a stored 5 behaves as never
      // Wanted but going to the background (or reason 7): off.
      {5, 7, 0, 1, C::Off},
      {7, 7, 0, 1, C::Off},
      {6, 7, 0, 1, C::On},
      // Start-up with the stored mode.
      {0, -1, 0, -1, C::None},
      {0, -1, 7, -1, C::On},
      {0, -1, 3, -1, C::None},
      {2, 0, 0, -1, C::Off},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideBacklight(c.reason, c.mode, c.stored, c.g), c.call)
        << "reason " << c.reason << " mode " << c.mode << " stored " << c.stored << " g " << c.g;
}
