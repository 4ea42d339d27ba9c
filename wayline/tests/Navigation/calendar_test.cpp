// Calendar rules against Python's date arithmetic, the trip statistics and
// the timed spread on a fixed clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "SearchSys/inc/Navigation/TripStatistics.h"
#include "support/run_command.h"
#include "support/clock_calls.h"

namespace {

std::string RunPython(const std::string& program) {
  return wayline_test::RunCommand("/usr/bin/python3 -c '" + program + "'");
}

TQ7SystemTime Date(int y, int m, int d) {
  TQ7SystemTime t;
  t.year = int16(y);
  t.month = int16(m);
  t.day = int16(d);
  t.dayOfWeek = int16(tq7Calendar::DayOfWeek(d, m, y));
  return t;
}

bool Easter(int y, int m, int d) {
  TQ7SystemTime t = Date(y, m, d);
  return tq7Calendar::IsEasterSunday(tq7Calendar::YearMonthWord(t), tq7Calendar::DayWord(t));
}

// Every year's Easter Sunday as Python's dateutil gives it: the Julian
// computation up to 1752, the Gregorian one afterwards.
TEST(Calendar, EasterSundayAgreesWithDateutil) {
  std::string out = RunPython(
      "from dateutil.easter import easter\n"
      "for y in range(1000, 2401):\n"
      "  e = easter(y, 1 if y <= 1752 else 3)\n"
      "  print(y, e.month, e.day)\n");
  std::istringstream in(out);
  int y, m, d, years = 0;
  while (in >> y >> m >> d) {
    ++years;
    ASSERT_TRUE(Easter(y, m, d)) << y << "-" << m << "-" << d;
    // The days around it are not Easter.
    int before = d - 1, after = d + 1;
    if (before >= 1) {
      EXPECT_FALSE(Easter(y, m, before)) << y;
    }
    if (after <= 31) {
      EXPECT_FALSE(Easter(y, m, after)) << y;
    }
    EXPECT_FALSE(Easter(y, m == 3 ? 4 : 3, d)) << y;
  }
  EXPECT_EQ(years, 1401);
  EXPECT_TRUE(Easter(2024, 3, 31));
}

TEST(Calendar, WeekOfYearIsTheIsoWeekWithinOneToFiftyTwo) {
  std::string out = RunPython(
      "import datetime\n"
      "d = datetime.date(1999, 1, 1)\n"
      "while d.year < 2031:\n"
      "  iy, w, _ = d.isocalendar()\n"
      "  e = 1 if iy < d.year else (52 if iy > d.year else min(w, 52))\n"
      "  print(d.year, d.month, d.day, e, d.isoweekday() % 7)\n"
      "  d += datetime.timedelta(days=1)\n");
  std::istringstream in(out);
  int y, m, d, e, wd, days = 0;
  while (in >> y >> m >> d >> e >> wd) {
    ++days;
    ASSERT_EQ(tq7Calendar::DayOfWeek(d, m, y), wd) << y << "-" << m << "-" << d;
    ASSERT_EQ(tq7Calendar::WeekOfYear(d, m, y), e) << y << "-" << m << "-" << d;
  }
  EXPECT_GT(days, 11000);
  EXPECT_EQ(tq7Calendar::WeekOfYear(1, 1, 2021), 1);
  EXPECT_EQ(tq7Calendar::WeekOfYear(28, 12, 2026), 52);
}

TEST(Calendar, WeekBoundsOfYearAndMonth) {
  struct Case {
    int y, m, d, n;
    bool fromEnd, start, expected;
  } cases[] = {
      // Week of the year 10 (8 March 2024), from the start and the end (53 - 10 = 43).
      {2024, 3, 8, 10, false, true, true},
      {2024, 3, 8, 11, false, true, false},
      {2024, 3, 8, 10, false, false, true},
      {2024, 3, 8, 9, false, false, false},
      {2024, 3, 8, 43, true, true, true},
      {2024, 3, 8, 44, true, true, false},
      // Week of the month from the start: days 1-7 week 1, 8-14 week 2.
      {2024, 5, 7, 1, false, false, true},
      {2024, 5, 8, 1, false, false, false},
      {2024, 5, 8, 2, false, true, true},
      // From the end of a 31-day month: days 25-31 are the last week, 24 is not.
      {2024, 3, 25, 1, true, false, true},
      {2024, 3, 31, 1, true, false, true},
      {2024, 3, 24, 1, true, false, false},
      {2024, 3, 24, 2, true, true, true},
      // February of a common year: 22-28 are its last week.
      {2023, 2, 22, 1, true, false, true},
      {2023, 2, 21, 1, true, false, false},
      // Leap February: 23-29.
      {2024, 2, 23, 1, true, false, true},
      {2024, 2, 22, 1, true, false, false},
  };
  for (const Case& c : cases) {
    TQ7SystemTime t = Date(c.y, c.m, c.d);
    uint32 ym = tq7Calendar::YearMonthWord(t), dd = tq7Calendar::DayWord(t);
    bool got = c.m == 3 && c.d == 8 ? tq7Calendar::MatchesWeekOfYear(c.n, ym, dd, c.fromEnd, c.start)
                                    : tq7Calendar::MatchesWeekOfMonth(c.n, ym, dd, c.fromEnd, c.start);
    EXPECT_EQ(got, c.expected) << c.y << "-" << c.m << "-" << c.d << " n " << c.n;
  }
}

// A "last Sunday of the month" rule holds on exactly one Sunday of every month.
TEST(Calendar, LastWeekOfAMonthHoldsOneSunday) {
  for (int y = 2020; y <= 2030; ++y)
    for (int m = 1; m <= 12; ++m) {
      int sundays = 0;
      for (int d = 1; d <= tq7Calendar::MonthLength(m, y); ++d) {
        TQ7SystemTime t = Date(y, m, d);
        if (t.dayOfWeek == 0 &&
            tq7Calendar::MatchesWeekOfMonth(1, tq7Calendar::YearMonthWord(t), tq7Calendar::DayWord(t), true, false))
          ++sundays;
      }
      EXPECT_EQ(sundays, 1) << y << "-" << m;
    }
}

std::atomic<int64> g_now{0};
int64 Now() { return g_now.load(); }

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1700000000000000ll;
    wayline_test::SetNowFunction(&Now);
  }
  void TearDown() override { wayline_test::SetNowFunction(nullptr); }
  static void AdvanceMs(int64 ms) { g_now += ms * 1000; }
};

TEST_F(ClockTest, TimedSpreadHandsOutTheAmountOverThePeriod) {
  CTimedSpread spread;
  EXPECT_EQ(spread.Step(), 0.0);  // inactive
  spread.Start(10.0, 2000.0);
  AdvanceMs(500);
  EXPECT_DOUBLE_EQ(spread.Step(), 2.5);
  EXPECT_DOUBLE_EQ(spread.GetRemaining(), 7.5);
  AdvanceMs(1500);
  EXPECT_DOUBLE_EQ(spread.Step(), 7.5);
  EXPECT_EQ(spread.Step(), 0.0);  // nothing left

  // A step long after the period hands out only what is left: the shown
  // position never moves further than the correction.
  spread.Start(-10.0, 2000.0);
  AdvanceMs(1000);
  EXPECT_DOUBLE_EQ(spread.Step(), -5.0);
  AdvanceMs(9000);
  EXPECT_DOUBLE_EQ(spread.Step(), -5.0);
  EXPECT_DOUBLE_EQ(spread.GetRemaining(), 0.0);
  EXPECT_EQ(spread.Step(), 0.0);

  // Duration 0: the whole amount per millisecond.
  spread.Start(-4.0, 0.0);
  AdvanceMs(1);
  EXPECT_DOUBLE_EQ(spread.Step(), -4.0);
  EXPECT_DOUBLE_EQ(spread.GetRemaining(), 0.0);
  spread.Reset();
  EXPECT_FALSE(spread.IsActive());
}

TTripSample Sample(int64 ms, float speed) {
  TTripSample s;
  s.fSpeed = speed;
  s.tTime = tq7PTime(1700000000000000ll + ms * 1000);
  return s;
}

TEST(TripStatistics, AccumulatesDistanceTimeAndSpeedsInMetresPerSecond) {
  TTravelStatistics stats;
  stats.AddSample(Sample(0, 10.0f), true);  // not enabled
  EXPECT_EQ(stats.GetMaximumSpeed(), 0.0f);
  stats.Enable();
  stats.AddSample(Sample(0, 10.0f), true);      // first sample: its time only
  stats.AddSample(Sample(2000, 10.0f), true);   // 2 s at 10 m/s: 20 m
  stats.AddSample(Sample(4000, 20.0f), false);  // 2 s at 20 m/s: 40 m, not guided
  EXPECT_FLOAT_EQ(stats.GetTotalDistance(), 60.0f);
  EXPECT_EQ(stats.GetTotalTime(), 4000);
  EXPECT_FLOAT_EQ(stats.GetAverageSpeed(), 15.0f);
  EXPECT_EQ(stats.GetGuidedDistance(), 20);
  EXPECT_EQ(stats.GetGuidedTimeSeconds(), 2);
  EXPECT_FLOAT_EQ(stats.GetGuidedAverageSpeed(), 10.0f);
  EXPECT_FLOAT_EQ(stats.GetMaximumSpeed(), 20.0f);

  // Less than a millisecond apart, or a fix time stepping back: nothing.
  TTripSample close = Sample(4000, 30.0f);
  close.tTime = tq7PTime(close.tTime.GetValue() + 999);
  stats.AddSample(close, true);
  stats.AddSample(Sample(1000, 30.0f), true);
  EXPECT_FLOAT_EQ(stats.GetTotalDistance(), 60.0f);
  EXPECT_EQ(stats.GetTotalTime(), 4000);
  EXPECT_FLOAT_EQ(stats.GetMaximumSpeed(), 30.0f);
  // The clock went back to 1000: the next sample counts from there.
  stats.AddSample(Sample(3000, 5.0f), true);
  EXPECT_FLOAT_EQ(stats.GetTotalDistance(), 70.0f);

  // Invalid locations are ignored, their time too: the next valid sample
  // counts from the last valid one (57 s at 1 m/s from 3000).
  TTripSample invalid = Sample(9000, 100.0f);
  invalid.bValid = false;
  stats.AddSample(invalid, true);
  EXPECT_FLOAT_EQ(stats.GetMaximumSpeed(), 30.0f);
  stats.AddSample(Sample(60000, 1.0f), true);
  EXPECT_FLOAT_EQ(stats.GetTotalDistance(), 127.0f);
  EXPECT_EQ(stats.GetTotalTime(), 4000 + 2000 + 57000);
  stats.ResetGuided();
  EXPECT_EQ(stats.GetGuidedDistance(), 0);
  EXPECT_EQ(stats.GetGuidedTimeSeconds(), 0);
}

}  // namespace
