// The speed values of the navigation screen: the current speed as text in
// km/h or mph, the stored speeds read back in the display unit.
#include <gtest/gtest.h>

#include <string>

#include "Engine/TQ7CommonUi/TQ7TimeDistanceSpeed.h"
#include "support/speed_host.h"

namespace {

using Speed = wayline_test::SpeedSourceValue;

using Screen = wayline_test::SpeedScreenHost;

// Narrowing each character to char is enough here, since the expected texts hold only ASCII
// digits, a minus sign and letters.
std::string Text(const tq7PWString& s) {
  std::string out;
  for (uint32 i = 0; i < s.GetLength(); ++i) out.push_back(char(s.GetString()[i]));
  return out;
}

TEST(SpeedValues, CurrentSpeedTextInTheDisplayUnit) {
  // Units 0 gives km/h, 1 and 2 both give mph: 10 m/s is 36 km/h or 22.37 mph, shown as 22. A
  // speed of exactly zero gives an empty text, while a small one that rounds to zero still gives
  // "0".
  const struct {
    float metresPerSecond;
    int32 units;
    const char* text;
  } cases[] = {
      {10.0f, 0, "36"},     {10.0f, 1, "22"},  {10.0f, 2, "22"},  {0.0f, 0, ""},
      {0.0f, 2, ""},        {-10.0f, 0, "-36"}, {0.125f, 0, "0"},  // 0.45 km/h: not 0, rounded to 0
      {13.75f, 0, "50"},    {-0.1389f, 0, "-1"},                   // -0.50004 km/h away from zero
      {27.7778f, 1, "62"},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.speed.metresPerSecond = c.metresPerSecond;
    screen.units = c.units;
    CTQ7TimeDistanceSpeed values(&screen);
    // The text starts non-empty so that an empty result proves it was cleared and not merely left
    // alone.
    tq7PWString out("old");
    values.FormatCurrentSpeed(out);
    EXPECT_EQ(c.text, Text(out)) << c.metresPerSecond << " m/s, units " << c.units;
  }
}

TEST(SpeedValues, SpeedLimitTextInTheDisplayUnitAndEmptyWithoutALimit) {
  // Unlike the current speed, a limit is tested after rounding: 0.1 m/s is 0.36 km/h and gives no
  // text, 0.14 m/s is 0.504 km/h and gives "1". Negative limits give no text either.
  const struct {
    float metresPerSecond;
    int32 units;
    const char* text;
  } cases[] = {
      {13.8889f, 0, "50"}, {13.8889f, 1, "31"}, {0.0f, 0, ""}, {-1.0f, 0, ""}, {0.1f, 0, ""},  // 0.36: rounds to none
      {0.14f, 0, "1"},     {36.1111f, 2, "81"},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.hasState = false;  // the limit needs no position
    screen.units = c.units;
    CTQ7TimeDistanceSpeed values(&screen);
    values.SetSpeedLimit(c.metresPerSecond);
    tq7PWString out("old");
    values.FormatSpeedLimit(out);
    EXPECT_EQ(c.text, Text(out)) << c.metresPerSecond << " m/s, units " << c.units;
  }
  CTQ7TimeDistanceSpeed orphan;
  orphan.SetSpeedLimit(25.0f);
  tq7PWString out;
  orphan.FormatSpeedLimit(out);
  EXPECT_EQ("90", Text(out)) << "km/h without a screen";
}

TEST(SpeedValues, WithoutPositionStateOrScreenTheTextIsKept) {
  Screen screen;
  // The 10 m/s set below would read "36", so an unchanged text shows that the missing state stops
  // the formatting.
  screen.hasState = false;
  screen.speed.metresPerSecond = 10.0f;
  CTQ7TimeDistanceSpeed values(&screen);
  tq7PWString out("old");
  values.FormatCurrentSpeed(out);
  EXPECT_EQ("old", Text(out));
  CTQ7TimeDistanceSpeed orphan;
  orphan.FormatCurrentSpeed(out);
  EXPECT_EQ("old", Text(out));
}

TEST(SpeedValues, StoredSpeedsReadBackConverted) {
  Screen screen;
  CTQ7TimeDistanceSpeed values(&screen);
  // The -7 start values reveal a write: a call without a source must return false and leave its
  // outputs alone.
  float current = -7, first = -7, second = -7;
  EXPECT_FALSE(values.GetSpeeds(nullptr, current, first, second));
  EXPECT_EQ(-7.0f, first);

  Speed source;
  source.metresPerSecond = 10.0f;
  ASSERT_TRUE(values.GetSpeeds(&source, current, first, second));
  EXPECT_EQ(36.0f, current);
  EXPECT_EQ(250.0f, first) << "the first speed starts at 250 km/h";
  EXPECT_EQ(0.0f, second);
  // Only the unit changes here, so the same stored speed is converted on reading: 250 km/h is
  // 155.34 mph, read as 155.
  screen.units = 1;
  ASSERT_TRUE(values.GetSpeeds(&source, current, first, second));
  EXPECT_EQ(22.0f, current);
  EXPECT_EQ(155.0f, first);

  values.SetFirstSpeed(-2.5f);   // -5.5925 mph
  values.SetSecondSpeed(13.9f);  // 31.09 mph
  ASSERT_TRUE(values.GetSpeeds(&source, current, first, second));
  EXPECT_EQ(-6.0f, first);
  EXPECT_EQ(31.0f, second);
  screen.units = 0;
  // Exactly half way, where the rounding rule shows: away from zero gives -5, while half-to-even
  // would give -4.
  values.SetFirstSpeed(-1.25f);  // -4.5 km/h
  ASSERT_TRUE(values.GetSpeeds(&source, current, first, second));
  EXPECT_EQ(-5.0f, first);
}

TEST(SpeedValues, ShownValuesAreKeptAsGiven) {
  CTQ7TimeDistanceSpeed values;
  float a = 0, b = 0;
  // The call succeeds before any value has been set, and both values then read -1.
  ASSERT_TRUE(values.GetShownValues(a, b));
  EXPECT_EQ(-1.0f, a);
  EXPECT_EQ(-1.0f, b);
  // Fractions and signs must survive, so these values are neither rounded nor converted, unlike
  // the stored speeds.
  values.SetShownValues(49.6f, -3.25f);
  ASSERT_TRUE(values.GetShownValues(a, b));
  EXPECT_EQ(49.6f, a);
  EXPECT_EQ(-3.25f, b);
}

}  // namespace
