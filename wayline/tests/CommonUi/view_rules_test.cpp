// The view settings' rules: tilt, allowed 3D angle and sort keys.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/TQ7CommonUi/TQ7CommonUiViewRules.h"

using namespace tq7CommonUi;

TEST(CommonUiViewRules, DeviceTiltChoosesTheView) {
  struct Case {
    double pitch, roll;
    bool wide;
    TiltView view;
  };
  // Only the size of the angle counts, not its sign: -24.9 is still Flat and -80 is Upright. Both
  // 25 and 65 themselves leave the view unchanged. A pitch beyond 90 either way, or NaN, changes
  // nothing, even in the wide row whose roll of 80 would otherwise count.
  const Case cases[] = {
      {10.0, 80.0, false, TiltView::Flat},     {-24.9, 0.0, false, TiltView::Flat},
      {25.0, 0.0, false, TiltView::Unchanged}, {65.0, 0.0, false, TiltView::Unchanged},
      {70.0, 0.0, false, TiltView::Upright},   {-80.0, 0.0, false, TiltView::Upright},
      // Wider than high: the roll counts, the pitch only has to be a reading.
      {80.0, 10.0, true, TiltView::Flat},      {5.0, -70.0, true, TiltView::Upright},
      {5.0, 45.0, true, TiltView::Unchanged},
      {95.0, 0.0, false, TiltView::Unchanged}, {-91.0, 80.0, true, TiltView::Unchanged},
      {std::nan(""), 0.0, false, TiltView::Unchanged},
  };
  // All rows share one expectation, so the inputs are printed to tell which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(ViewForTilt(c.pitch, c.roll, c.wide), c.view) << c.pitch << " " << c.roll << " " << c.wide;
}

TEST(CommonUiViewRules, SmallScreenVariantKeepsTheAngleAtForty) {
  // A cap, not a fixed angle: 45 and 41 come down to 40, while 30 passes through.
  EXPECT_EQ(Allowed3DAngle(45, kSmallScreenVariant), 40);
  EXPECT_EQ(Allowed3DAngle(41, kSmallScreenVariant), 40);
  EXPECT_EQ(Allowed3DAngle(40, kSmallScreenVariant), 40);
  EXPECT_EQ(Allowed3DAngle(30, kSmallScreenVariant), 30);
  EXPECT_EQ(Allowed3DAngle(45, 0), 45);
}

TEST(CommonUiViewRules, SortTypesChooseTheKeys) {
  EXPECT_EQ(SortKeysFor(2), (SortKeys{3, 1, 4, true}));
  EXPECT_EQ(SortKeysFor(1), (SortKeys{4, 0, 0, false}));
  EXPECT_EQ(SortKeysFor(0), (SortKeys{1, 2, 3, true}));
  // Types outside 0 to 2, here 3 and -1, fall back to the keys of type 0.
  EXPECT_EQ(SortKeysFor(3), (SortKeys{1, 2, 3, true}));
  EXPECT_EQ(SortKeysFor(-1), (SortKeys{1, 2, 3, true}));
}
