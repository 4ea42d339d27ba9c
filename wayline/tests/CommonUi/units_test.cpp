// The common UI's display units: what a settings screen sets, what the
// settings file keeps and what the screen shows again.
#include <gtest/gtest.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiUnits.h"

using namespace tq7CommonUi;

TEST(CommonUiUnits, SafetyDistanceIsKeptInMetresAndShownWhole) {
  struct Case {
    int32 units;
    double shown, stored, shownAgain;
  };
  const Case cases[] = {
      {2, 3281.0, 1000.0, 3281.0},  // 3281 ft is 1000.05 m, kept at the upper bound
      {2, 100.0, 50.0, 164.0},      // 30.48 m raised to the lower bound
      {2, 500.0, 152.4, 500.0},
      {1, 1000.0, 914.4, 1000.0},
      {1, 20.0, 50.0, 55.0},
      {0, 333.4, 333.4, 333.0},
      {0, 2000.0, 1000.0, 1000.0},
      {0, 10.0, 50.0, 50.0},
  };
  for (const Case& c : cases) {
    const double metres = SafetyDistanceToMetres(c.units, c.shown);
    EXPECT_NEAR(metres, c.stored, 1e-9) << c.units << " " << c.shown;
    EXPECT_EQ(SafetyDistanceForDisplay(c.units, metres), c.shownAgain) << c.units << " " << c.shown;
  }
  EXPECT_EQ(SafetyDistanceForDisplay(0, 100.5), 101.0);
}

TEST(CommonUiUnits, CameraHeightIsKeptWithinHalfAMetreAndFourMetres) {
  EXPECT_DOUBLE_EQ(CameraHeightToMetres(0, 0.2), 0.5);
  EXPECT_DOUBLE_EQ(CameraHeightToMetres(0, 9.0), 4.0);
  EXPECT_DOUBLE_EQ(CameraHeightToMetres(2, 5.0), 5.0 * 0.3048);
  EXPECT_DOUBLE_EQ(CameraHeightToMetres(1, 2.0), 2.0 * 0.9144);
  // Shown not rounded, with the rounded factors.
  EXPECT_DOUBLE_EQ(CameraHeightForDisplay(2, 1.2), 1.2 * 3.2808);
  EXPECT_DOUBLE_EQ(CameraHeightForDisplay(1, 1.2), 1.2 * 1.0936);
  EXPECT_DOUBLE_EQ(CameraHeightForDisplay(0, 1.25), 1.25);
}

TEST(CommonUiUnits, SpeedToleranceIsKeptInKmhAndShownWhole) {
  struct Case {
    int32 units;
    double shown, stored, shownAgain;
  };
  const Case cases[] = {
      {0, 7.5, 7.5, 8.0},  {0, -2.5, -2.5, -3.0},  // half away from zero
      {0, 30.0, 20.0, 20.0}, {0, -9.0, -5.0, -5.0},
      {2, 5.0, 5.0 * 1.6093, 5.0}, {1, 12.0, 12.0 * 1.6093, 12.0},
      {2, 20.0, 20.0, 12.0},  // 32 km/h kept at 20, shown as 12.428 mph
      {2, -4.0, -5.0, -3.0},
  };
  for (const Case& c : cases) {
    const double kmh = SpeedToleranceToKmh(c.units, c.shown);
    EXPECT_NEAR(kmh, c.stored, 1e-9) << c.units << " " << c.shown;
    EXPECT_EQ(SpeedToleranceForDisplay(c.units, kmh), c.shownAgain) << c.units << " " << c.shown;
  }
}

TEST(CommonUiUnits, ScreenBoundsFollowTheUnitSystem) {
  struct Case {
    int32 units, minDistance, maxDistance;
    double minHeight, maxHeight;
  };
  const Case cases[] = {{0, 50, 1000, 0.5, 4.0}, {1, 55, 1094, 0.5468, 4.3744}, {2, 164, 3281, 1.6404, 13.1232}};
  for (const Case& c : cases) {
    EXPECT_EQ(MinSafetyDistance(c.units), c.minDistance) << c.units;
    EXPECT_EQ(MaxSafetyDistance(c.units), c.maxDistance) << c.units;
    EXPECT_DOUBLE_EQ(MinCameraHeight(c.units), c.minHeight) << c.units;
    EXPECT_DOUBLE_EQ(MaxCameraHeight(c.units), c.maxHeight) << c.units;
  }
  // The bounds are the stored bounds shown: what the screen offers is kept.
  for (int32 u : {0, 1, 2}) {
    EXPECT_EQ(SafetyDistanceForDisplay(u, SafetyDistanceToMetres(u, MaxSafetyDistance(u))), MaxSafetyDistance(u)) << u;
    EXPECT_NEAR(CameraHeightForDisplay(u, CameraHeightToMetres(u, MinCameraHeight(u))), MinCameraHeight(u), 1e-3) << u;
  }
}
