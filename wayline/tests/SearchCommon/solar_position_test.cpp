// The solar position calculator: the tables' set-up, the validation order
// and the worked example of the algorithm's report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SearchSys/inc/Common/SolarPosition.h"

namespace {

// The report's worked example (Golden, Colorado).
TQ7SpaData WorkedExample(int32 function) {
  TQ7SpaData s;
  s.year = 2003;
  s.month = 10;
  s.day = 17;
  s.hour = 12;
  s.minute = 30;
  s.second = 30;
  s.timezone = -7.0;
  s.delta_t = 67;
  s.longitude = -105.1786;
  s.latitude = 39.742476;
  s.elevation = 1830.14;
  s.pressure = 820;
  s.temperature = 11;
  s.slope = 30;
  s.azm_rotation = -10;
  s.atmos_refract = 0.5667;
  s.function = function;
  return s;
}

// Local hours as the report prints them (each part truncated).
std::string Clock(double hours) {
  // Works on the fraction left by the larger unit: 6.2121 h leaves 12.726 minutes, which leaves
  // 43.56 seconds, giving 06:12:43.
  const double minutes = 60.0 * (hours - int(hours));
  const double seconds = 60.0 * (minutes - int(minutes));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(hours), int(minutes), int(seconds));
  return text;
}

// Kept first in this program: nothing before it has set the tables up.
TEST(SolarPositionTest, ACalculationBeforeTheTableSetUpIsRefused) {
  TQ7SpaData s = WorkedExample(SPA_ALL);
  // A marker value: a refused calculation must leave the outputs as they were.
  s.zenith = 123;
  EXPECT_EQ(17, TQ7SolarPosition(s));
  EXPECT_EQ(123, s.zenith);
  EXPECT_EQ(0, s.jd);
  // Every other check comes before the tables' one.
  s.month = 13;
  // The tables are still not set up, yet the bad month is reported with 2 and not 17. Code 17 thus
  // means that the inputs themselves passed.
  EXPECT_EQ(2, TQ7SolarPosition(s));
  ASSERT_EQ(1, LoadSpaData());
  s.month = 10;
  EXPECT_EQ(0, TQ7SolarPosition(s));
  UnloadSpaData();
  EXPECT_EQ(0, TQ7SpaValidate(s));
}

TEST(SolarPositionTest, TheFirstFailingCheckGivesItsCode) {
  // Without the tables, the rows that expect 0 would get 17 from TQ7SolarPosition.
  ASSERT_EQ(1, LoadSpaData());
  struct Case {
    const char* what;
    // Changes a fresh copy of the worked example. Rows that spoil two fields at once show which
    // check runs first: year 7000 with month 13 gives 1, and pressure 5001 with 24:05 gives 12
    // because the hour-24 rule comes after the pressure check.
    void (*spoil)(TQ7SpaData&);
    int32 code;
  } cases[] = {
      {"midnight as hour 24", [](TQ7SpaData& s) { s.hour = 24, s.minute = 0, s.second = 0; }, 0},
      {"24:01", [](TQ7SpaData& s) { s.hour = 24, s.minute = 1, s.second = 0; }, 5},
      {"24:00:01", [](TQ7SpaData& s) { s.hour = 24, s.minute = 0, s.second = 1; }, 6},
      {"year before month", [](TQ7SpaData& s) { s.year = 7000, s.month = 13; }, 1},
      {"year -2001", [](TQ7SpaData& s) { s.year = -2001; }, 1},
      {"day 0", [](TQ7SpaData& s) { s.day = 0; }, 3},
      {"hour 25", [](TQ7SpaData& s) { s.hour = 25; }, 4},
      {"minute 60", [](TQ7SpaData& s) { s.minute = 60; }, 5},
      {"second 60", [](TQ7SpaData& s) { s.second = 60; }, 6},
      {"pressure before the hour-24 rule", [](TQ7SpaData& s) { s.hour = 24, s.minute = 5, s.pressure = 5001; }, 12},
      {"temperature -273", [](TQ7SpaData& s) { s.temperature = -273; }, 13},
      {"temperature above 6000", [](TQ7SpaData& s) { s.temperature = 6000.5; }, 13},
      {"delta T", [](TQ7SpaData& s) { s.delta_t = -8000.5; }, 7},
      {"zone 12 is the last", [](TQ7SpaData& s) { s.timezone = 12; }, 0},
      {"zone 12.5", [](TQ7SpaData& s) { s.timezone = 12.5; }, 8},
      {"longitude", [](TQ7SpaData& s) { s.longitude = -180.1; }, 9},
      {"latitude", [](TQ7SpaData& s) { s.latitude = 90.5; }, 10},
      {"elevation", [](TQ7SpaData& s) { s.elevation = -6500001; }, 11},
      {"slope, code 0", [](TQ7SpaData& s) { s.slope = 400, s.function = SPA_ZA; }, 0},
      {"rotation, code 2", [](TQ7SpaData& s) { s.azm_rotation = -400, s.function = SPA_ZA_RTS; }, 0},
      {"slope, code 1", [](TQ7SpaData& s) { s.slope = 400, s.function = SPA_ZA_INC; }, 14},
      {"rotation, code 3", [](TQ7SpaData& s) { s.azm_rotation = -400, s.function = SPA_ALL; }, 15},
      {"refraction, code 1", [](TQ7SpaData& s) { s.atmos_refract = 11, s.function = SPA_ZA_INC; }, 0},
      {"refraction, code 2", [](TQ7SpaData& s) { s.atmos_refract = 11, s.function = SPA_ZA_RTS; }, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the plain zenith function, which skips the slope, rotation and refraction
    // checks. Rows about those fields choose the function code themselves, since slope 400 is
    // accepted with code 0 but gives 14 with code 1.
    TQ7SpaData s = WorkedExample(SPA_ZA);
    c.spoil(s);
    s.zenith = 123;
    EXPECT_EQ(c.code, TQ7SpaValidate(s));
    // The calculation must report the same code as the separate check, so callers may use either
    // to learn what is wrong.
    EXPECT_EQ(c.code, TQ7SolarPosition(s));
    if (c.code) {
      EXPECT_EQ(123, s.zenith);
    }
  }
}

TEST(SolarPositionTest, TheWorkedExampleGivesTheReportsDigits) {
  ASSERT_EQ(1, LoadSpaData());
  TQ7SpaData s = WorkedExample(SPA_ALL);
  ASSERT_EQ(0, TQ7SolarPosition(s));
  // The tolerances down to the incidence are half a unit of the last digit given, so six decimals
  // allow 5e-7.
  EXPECT_NEAR(2452930.312847, s.jd, 5e-7);
  EXPECT_NEAR(24.0182616917, s.l, 5e-11);
  EXPECT_NEAR(-0.0001011219, s.b, 5e-11);
  EXPECT_NEAR(0.9965422974, s.r, 5e-11);
  EXPECT_NEAR(11.105902, s.h, 5e-7);
  EXPECT_NEAR(-0.00399840, s.del_psi, 5e-9);
  EXPECT_NEAR(0.00166657, s.del_epsilon, 5e-9);
  EXPECT_NEAR(23.440465, s.epsilon, 5e-7);
  EXPECT_NEAR(202.22741, s.alpha, 5e-6);
  EXPECT_NEAR(-9.31434, s.delta, 5e-6);
  EXPECT_NEAR(50.11162, s.zenith, 5e-6);
  EXPECT_NEAR(194.34024, s.azimuth, 5e-6);
  EXPECT_NEAR(25.18700, s.incidence, 5e-6);
  // minutes: the sun runs ahead of the mean sun in October
  EXPECT_NEAR(14.6415, s.eot, 1e-4);
  // Compared as clock text because the report gives whole seconds; fractions are cut, not rounded.
  EXPECT_EQ("06:12:43", Clock(s.sunrise));
  EXPECT_EQ("11:46:04", Clock(s.suntransit));
  EXPECT_EQ("17:20:19", Clock(s.sunset));

  // Each code fills only its own outputs.
  TQ7SpaData za = WorkedExample(SPA_ZA);
  ASSERT_EQ(0, TQ7SolarPosition(za));
  // Exact equality is meant: the function code chooses which outputs are filled, not how the
  // shared ones are calculated.
  EXPECT_EQ(s.zenith, za.zenith);
  EXPECT_EQ(0, za.incidence);
  // The outputs that were not asked for keep the 0 of a fresh structure.
  EXPECT_EQ(0, za.sunrise);
  TQ7SpaData rts = WorkedExample(SPA_ZA_RTS);
  ASSERT_EQ(0, TQ7SolarPosition(rts));
  EXPECT_EQ(0, rts.incidence);
  EXPECT_EQ(s.sunset, rts.sunset);
}

TEST(SolarPositionTest, PolarNightHasNoRiseTransitOrSet) {
  ASSERT_EQ(1, LoadSpaData());
  TQ7SpaData s = WorkedExample(SPA_ZA_RTS);
  s.month = 12;
  s.day = 21;
  // In late December the sun stands about 23.4 degrees south of the equator, so at 78.2 degrees
  // north its noon height is about 90 - 78.2 - 23.4 = -11.6 degrees, and it stays below the
  // horizon all day.
  s.latitude = 78.2;
  s.longitude = 15.6;
  s.timezone = 1;
  // Polar night is not an error: the call returns 0 and the zenith is valid. Callers have to look
  // for -99999 before they use the times, transit included.
  ASSERT_EQ(0, TQ7SolarPosition(s));
  EXPECT_GT(s.zenith, 90);
  EXPECT_EQ(-99999, s.sunrise);
  EXPECT_EQ(-99999, s.suntransit);
  EXPECT_EQ(-99999, s.sunset);
  EXPECT_EQ(-99999, s.srha);
}

}  // namespace
