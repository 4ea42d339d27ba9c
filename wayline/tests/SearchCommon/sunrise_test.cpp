// Night test and sunrise and sunset times: the rules over the calculator's
// answers (a scripted calculator), and the real calculator's times and sun
// positions against PyEphem.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/platform_fixture.h"
#include "SearchSys/inc/Common/SunriseSunset.h"
#include "support/solar_answers.h"
#include "support/run_command.h"
#include "support/sun_place.h"

namespace {

using testing_platform::PlatformTest;

// A calculator that answers from a script and remembers what it was asked.
struct TScript {
  // Hours of the day as fractions, except zenith, which is in degrees. A test changes only the
  // values it is about.
  double sunrise = 6, transit = 12, sunset = 18, zenith = 45;
  // Any value other than zero makes Scripted refuse: it returns this number and writes no answer.
  int32 result = 0;
  // days (month * 100 + day) whose sunrise or sunset is invalid
  std::vector<int32> noRise, noSet;
  // Copies taken on entry, so they hold the request as the caller filled it in, before any
  // scripted answer is written.
  std::vector<TQ7SpaData> asked;
};
// Scripted is installed as a plain function and carries no state of its own, so it reaches the
// running test's script through this pointer. It is set only between SetUp and TearDown.
TScript* g_script = nullptr;

// An entry of -1 matches every day. The year plays no part: 301 means 1 March of whichever year is
// asked for, and 1231 means 31 December.
bool Listed(const std::vector<int32>& days, const TQ7SpaData& s) {
  for (int32 d : days)
    if (d == s.month * 100 + s.day || d == -1) return true;
  return false;
}

int32 Scripted(TQ7SpaData& s) {
  // Recorded before the refusal below, so refused requests are counted in asked as well.
  g_script->asked.push_back(s);
  if (g_script->result) return g_script->result;
  s.zenith = g_script->zenith;
  s.azimuth = 180;
  s.suntransit = g_script->transit;
  // -99999 marks a rise or set that does not exist on that day; the transit stays valid even then.
  s.sunrise = Listed(g_script->noRise, s) ? -99999 : g_script->sunrise;
  s.sunset = Listed(g_script->noSet, s) ? -99999 : g_script->sunset;
  return 0;
}

// gtest builds a new fixture object for each test, so every test starts with the default script
// and an empty record of requests.
class SunTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The pointer has to be in place before Scripted can be called, because Scripted dereferences
    // it without a check.
    g_script = &script;
    wayline_test::AnswerSolarPositionWith(&Scripted);
  }
  void TearDown() override {
    // The reverse of SetUp: Scripted is taken out first, so that no call can reach it once the
    // pointer is null.
    wayline_test::AnswerSolarPositionWith(nullptr);
    g_script = nullptr;
    PlatformTest::TearDown();
  }
  TScript script;
};

using wayline_test::SunPlace;

tq7PTime Utc(int y, int mo, int d, int h, int mi, int s = 0) {
  tq7PTime t;
  t.FromFields(uint32(y), uint32(mo), d, uint32(h), uint32(mi), uint32(s), 0);
  return t;
}

TQ7SystemTime Date(int y, int m, int d) {
  TQ7SystemTime t;
  t.year = int16(y);
  t.month = int16(m);
  t.day = int16(d);
  return t;
}

// Fixed-width text down to the millisecond lets one string comparison cover every field, and a
// failure prints both times in readable form.
std::string Text(const TQ7SystemTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

// Sunrise late in the evening and sunset early in the morning: the spans
// run over midnight.
TEST_F(SunTest, NightTestFollowsSpansOverMidnight) {
  // Day runs from 23:30 through midnight and the transit at 02:15 until 05:00. So 23:29 and 05:01
  // lie just outside it and are night, while 23:45 and 00:30 are day.
  script.sunrise = 23.5;
  script.transit = 2.25;
  script.sunset = 5.0;
  struct Case {
    int h, m;
    bool night;
  } cases[] = {{23, 45, false}, {4, 0, false}, {12, 0, true}, {23, 29, true}, {5, 1, true}, {0, 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h * 100 + c.m);
    EXPECT_EQ(c.night, IsNightAt(47.0, 8.0, 400.0f, Utc(2026, 5, 10, c.h, c.m)));
  }
  // Fatal on purpose, since back() on an empty vector is undefined.
  ASSERT_FALSE(script.asked.empty());
  const TQ7SpaData& s = script.asked.back();
  // The night test asks in UTC. At 8 degrees east GetSunriseSunset would ask in zone 1, because (8
  // + 7.5) / 15 truncates to 1.
  EXPECT_EQ(0.0, s.timezone);
  EXPECT_EQ(SPA_ZA_RTS, s.function);
  EXPECT_DOUBLE_EQ(66.184, s.delta_t);
  EXPECT_DOUBLE_EQ(1013.25, s.pressure);
  EXPECT_DOUBLE_EQ(8.5, s.temperature);
  EXPECT_DOUBLE_EQ(0.5667, s.atmos_refract);
  EXPECT_DOUBLE_EQ(47.0, s.latitude);
  EXPECT_DOUBLE_EQ(400.0, s.elevation);
}

// Without a valid rise or set the zenith decides; a refused computation
// counts as day.
TEST_F(SunTest, PolarCasesAndFailuresUseZenithOrDay) {
  // -1 takes away rise and set on every day, which leaves only the zenith: 80 is above the horizon
  // and so day, 100 is below it and so night.
  script.noRise = {-1};
  script.noSet = {-1};
  script.zenith = 80;
  EXPECT_FALSE(IsNightAt(78.0, 15.0, 0, Utc(2026, 6, 21, 0, 0)));
  script.zenith = 100;
  EXPECT_TRUE(IsNightAt(78.0, 15.0, 0, Utc(2026, 12, 21, 12, 0)));
  // The zenith is still 100, which gave night a line earlier, so the answer "day" can only come
  // from the refusal.
  script.result = 10;
  EXPECT_FALSE(IsNightAt(78.0, 15.0, 0, Utc(2026, 12, 21, 12, 0)));

  TSunRequest r;
  r.withRiseAndSet = true;
  r.time = Utc(2026, 1, 1, 0, 0);
  EXPECT_FALSE(ComputeSunPosition(r));
  // Scripted returned before writing anything, so none of these come from the script. The zenith
  // shows it: it is 0, not the scripted 100.
  EXPECT_EQ(6.0, r.sunrise);
  EXPECT_EQ(12.0, r.transit);
  EXPECT_EQ(18.0, r.sunset);
  EXPECT_EQ(0.0, r.zenith);
  TQ7SystemTime rise, set;
  EXPECT_FALSE(GetSunriseSunset(Date(2026, 1, 1), SunPlace(50, 10), rise, set));
}

// The zone is (|longitude| + 7.5) / 15 truncated, with the sign put back, so halves go away from
// zero. -7.5 gives 15 / 15 = 1 and so zone -1; 22.6 gives 30.1 / 15 and so 2; -180 gives 12.5 and
// so -12.
TEST_F(SunTest, TimeZoneIsTheNearestWholeHourOfTheLongitude) {
  struct Case {
    double lon;
    double zone;
  } cases[] = {{-7.5, -1}, {7.4, 0}, {7.5, 1}, {-7.4, 0}, {22.6, 2}, {179.9, 12}, {-180, -12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lon);
    script.asked.clear();
    TQ7SystemTime rise, set;
    ASSERT_TRUE(GetSunriseSunset(Date(2026, 7, 1), SunPlace(40, c.lon), rise, set));
    // Rise and set are both valid on the day itself, so one request serves both and no
    // neighbouring day is asked for.
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_EQ(c.zone, script.asked[0].timezone);
    EXPECT_EQ(12, script.asked[0].hour);
    EXPECT_EQ(1, script.asked[0].day);
  }
}

// Rise is searched backwards and set forwards, each on its own, so one can move while the other
// keeps the date. With 101 and 1231 invalid, the rise for 1 January 2026 steps over 31 December to
// 30 December 2025. The 1 March rows check the leap years: 2000 and 2024 have a 29 February, 1900
// and 2023 do not.
TEST_F(SunTest, TimesSplitIntoFieldsAndSearchesCrossMonthsAndYears) {
  script.sunrise = 6.5125;   // 06:30:45.000
  script.sunset = 19.25;     // 19:15:00.000
  struct Case {
    int y, m, d;
    std::vector<int32> noRise, noSet;
    const char* rise;
    const char* set;
  } cases[] = {
      {2026, 5, 3, {}, {}, "2026-05-03 06:30:45.000", "2026-05-03 19:15:00.000"},
      {2024, 3, 1, {301}, {}, "2024-02-29 06:30:45.000", "2024-03-01 19:15:00.000"},
      {2023, 3, 1, {301}, {}, "2023-02-28 06:30:45.000", "2023-03-01 19:15:00.000"},
      {1900, 3, 1, {301}, {}, "1900-02-28 06:30:45.000", "1900-03-01 19:15:00.000"},
      {2000, 3, 1, {301}, {}, "2000-02-29 06:30:45.000", "2000-03-01 19:15:00.000"},
      {2026, 1, 1, {101, 1231}, {}, "2025-12-30 06:30:45.000", "2026-01-01 19:15:00.000"},
      {2026, 12, 31, {}, {1231}, "2026-12-31 06:30:45.000", "2027-01-01 19:15:00.000"},
      {2026, 4, 30, {}, {430}, "2026-04-30 06:30:45.000", "2026-05-01 19:15:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rise);
    script.noRise = c.noRise;
    script.noSet = c.noSet;
    TQ7SystemTime rise, set;
    ASSERT_TRUE(GetSunriseSunset(Date(c.y, c.m, c.d), SunPlace(45, 5), rise, set));
    // Text returns a std::string, so this compares the characters and not the pointers.
    EXPECT_EQ(c.rise, Text(rise));
    EXPECT_EQ(c.set, Text(set));
  }
}

// Polar day: the set search moves forward five days and gives midnight of
// the last day tried; the rise search likewise backwards.
TEST_F(SunTest, PolarDaySearchesFiveDaysThenGivesMidnight) {
  script.noRise = {-1};
  script.noSet = {-1};
  TQ7SystemTime rise, set;
  ASSERT_TRUE(GetSunriseSunset(Date(2026, 6, 29), SunPlace(78, 15), rise, set));
  EXPECT_EQ("2026-06-24 00:00:00.000", Text(rise));
  EXPECT_EQ("2026-07-04 00:00:00.000", Text(set));
  // One request for 29 June itself, then five for the rise going back to 24 June, then five for
  // the set going forward to 4 July.
  ASSERT_EQ(11u, script.asked.size());
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(29 - i, script.asked[size_t(i)].day);
  // The forward search starts again from the day asked for, not from where the backward one
  // stopped, and enters July at its second step.
  EXPECT_EQ(30, script.asked[6].day);
  EXPECT_EQ(7, script.asked[7].month);
  EXPECT_EQ(1, script.asked[7].day);
}

// The real calculator against PyEphem (refraction off, upper limb 34' below
// the horizon: the 0.8333 degrees of the calculator's rise and set).
class SunOracleTest : public PlatformTest {
 protected:
  // No scripted function is installed here. The real calculator needs its data loaded first, and a
  // fatal failure in SetUp keeps the test body from running.
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_EQ(1, LoadSpaData());
  }
};

// Prints one line for each input line that is not blank. "rs" gives rise and set as hours after
// local midnight: the start is shifted by the zone, and date differences in days are multiplied by
// 24. "pos" gives refracted altitude, azimuth and unrefracted altitude in degrees. Latitude and
// longitude stay strings because PyEphem reads strings as degrees but numbers as radians.
const char kOracle[] = R"PY(
import ephem, sys
for line in sys.stdin:
    f = line.split()
    if not f: continue
    kind = f[0]
    lat, lon, tz = f[1], f[2], float(f[3])
    o = ephem.Observer(); o.lat = lat; o.lon = lon; o.elevation = 0
    if kind == 'rs':
        o.pressure = 0; o.horizon = '-0:34'
        start = ephem.Date(f[4] + ' 00:00') - tz * ephem.hour
        o.date = start
        try:
            r = (o.next_rising(ephem.Sun()) - start) * 24
            s = (o.next_setting(ephem.Sun()) - start) * 24
            print('%.6f %.6f' % (r, s))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            print('none none')
    else:
        o.pressure = 1013.25; o.temp = 8.5
        o.date = f[4] + ' ' + f[5]
        s = ephem.Sun(o)
        o.pressure = 0
        g = ephem.Sun(o)
        d = 180 / 3.141592653589793
        print('%.6f %.6f %.6f' % (float(s.alt) * d, float(s.az) * d, float(g.alt) * d))
)PY";

// Returns the oracle's output line by line, in input order. With no temporary directory the result
// is empty, and the callers' check of the line count then fails.
std::vector<std::string> RunOracle(const std::string& input) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/sun_oracle_XXXXXX";
  if (!mkdtemp(dir)) return {};
  std::string script = std::string(dir) + "/oracle.py", in = std::string(dir) + "/in.txt";
  FILE* f = std::fopen(script.c_str(), "w");
  std::fputs(kOracle, f);
  std::fclose(f);
  f = std::fopen(in.c_str(), "w");
  std::fputs(input.c_str(), f);
  std::fclose(f);
  std::string out = wayline_test::RunCommand("/usr/bin/python3 " + script + " < " + in);
  std::remove(script.c_str());
  std::remove(in.c_str());
  // rmdir removes only an empty directory, so both files have to go first.
  rmdir(dir);
  std::vector<std::string> lines;
  std::istringstream ss(out);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  return lines;
}

struct TRiseSetCase {
  double lat, lon;
  int y, m, d;
};
// The rows at 69.65 N on the two solstices have no rise or set and take the "none none" branch,
// once for polar day and once for polar night.
const TRiseSetCase kRiseSet[] = {
    {52.52, 13.40, 2026, 6, 21},   {52.52, 13.40, 2026, 12, 21},  {-33.87, 151.21, 2026, 1, 15},
    {40.71, -74.01, 2026, 3, 20},  {-0.18, -78.47, 2026, 9, 23},  {64.15, -21.94, 2026, 5, 1},
    {35.68, 139.69, 2024, 2, 29},  {-54.80, -68.30, 2026, 11, 5}, {69.65, 18.96, 2026, 6, 21},
    {69.65, 18.96, 2026, 12, 21},  {1.29, 103.85, 2030, 8, 8},    {60.17, 24.94, 2026, 10, 25},
    {42.5063, 1.5218, 2026, 7, 1}, {42.5063, 1.5218, 2026, 12, 1},  // Andorra la Vella
};

// Turns the split fields back into hours, so 06:30:45 gives 6.5125. The date is left out, which is
// why the test checks the day separately.
double Hours(const TQ7SystemTime& t) { return t.hour + t.minute / 60.0 + t.second / 3600.0 + t.millisecond / 3.6e6; }

TEST_F(SunOracleTest, SunriseAndSunsetWithinAMinuteOfEphem) {
  std::string input;
  for (const TRiseSetCase& c : kRiseSet) {
    // The same zone rule as GetSunriseSunset, so that both sides count hours from the same
    // midnight. Longitude -74.01 gives 81.51 / 15, truncated to 5, and so zone -5.
    double zone = std::trunc((std::fabs(c.lon) + 7.5) / 15.0) * (c.lon < 0 ? -1 : 1);
    char line[160];
    std::snprintf(line, sizeof line, "rs %.4f %.4f %.0f %04d/%02d/%02d\n", c.lat, c.lon, zone, c.y, c.m, c.d);
    input += line;
  }
  std::vector<std::string> lines = RunOracle(input);
  // Fatal because answers and cases are paired by index; a Python error shows up here as missing
  // lines.
  ASSERT_EQ(std::size(kRiseSet), lines.size()) << "PyEphem did not answer";
  for (size_t i = 0; i < lines.size(); ++i) {
    const TRiseSetCase& c = kRiseSet[i];
    SCOPED_TRACE(lines[i] + " at " + std::to_string(c.lat) + "," + std::to_string(c.lon));
    TQ7SystemTime rise, set;
    ASSERT_TRUE(GetSunriseSunset(Date(c.y, c.m, c.d), SunPlace(c.lat, c.lon), rise, set));
    if (lines[i] == "none none") {
      // polar day or night: midnight five days away on both sides
      EXPECT_EQ(0.0, Hours(rise));
      EXPECT_EQ(0.0, Hours(set));
      // A shift of five days always changes the day of the month, even across a month's end, so
      // the day alone proves that the search moved.
      EXPECT_NE(c.d, rise.day);
      EXPECT_NE(c.d, set.day);
      continue;
    }
    double r = 0, s = 0;
    ASSERT_EQ(2, std::sscanf(lines[i].c_str(), "%lf %lf", &r, &s));
    EXPECT_EQ(c.d, rise.day);
    EXPECT_EQ(c.d, set.day);
    // Far east of its zone's meridian a place's morning falls on the previous
    // UTC day: the calculator then gives the next morning's sunrise, a
    // minute or two off.
    EXPECT_NEAR(r, Hours(rise), 2.0 / 60);
    // Both sides are in hours, so 1.0 / 60 is one minute.
    EXPECT_NEAR(s, Hours(set), 1.0 / 60);
  }
}

// Zenith, azimuth and the night test at moments of the day, in UTC.
TEST_F(SunOracleTest, ZenithAzimuthAndNightMatchEphem) {
  struct Case {
    double lat, lon;
    int y, m, d, h, mi;
  } cases[] = {
      {52.52, 13.40, 2026, 6, 21, 11, 0},  {52.52, 13.40, 2026, 6, 21, 22, 30}, {-33.87, 151.21, 2026, 1, 15, 3, 0},
      {40.71, -74.01, 2026, 3, 20, 15, 0}, {40.71, -74.01, 2026, 3, 21, 3, 0},  {-0.18, -78.47, 2026, 9, 23, 20, 0},
      {69.65, 18.96, 2026, 6, 21, 23, 0},  {69.65, 18.96, 2026, 12, 21, 11, 0}, {35.68, 139.69, 2024, 2, 29, 13, 0},
      {-54.80, -68.30, 2026, 11, 5, 8, 0}, {1.29, 103.85, 2030, 8, 8, 23, 15},  {60.17, 24.94, 2026, 10, 25, 7, 40},
  };
  std::string input;
  for (const Case& c : cases) {
    char line[160];
    // The 0 fills the zone field, which the script parses on every line but does not use for
    // "pos"; the time is in UTC.
    std::snprintf(line, sizeof line, "pos %.4f %.4f 0 %04d/%02d/%02d %02d:%02d\n", c.lat, c.lon, c.y, c.m, c.d, c.h,
                  c.mi);
    input += line;
  }
  std::vector<std::string> lines = RunOracle(input);
  ASSERT_EQ(std::size(cases), lines.size()) << "PyEphem did not answer";
  for (size_t i = 0; i < lines.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(lines[i]);
    double alt = 0, az = 0, geometric = 0;
    ASSERT_EQ(3, std::sscanf(lines[i].c_str(), "%lf %lf %lf", &alt, &az, &geometric));
    TSunRequest r;
    r.latitude = c.lat;
    r.longitude = c.lon;
    r.time = Utc(c.y, c.m, c.d, c.h, c.mi);
    ASSERT_TRUE(ComputeSunPosition(r));
    // below the horizon the calculator refracts nothing; PyEphem still does
    EXPECT_NEAR(90.0 - (geometric < -1 ? geometric : alt), r.zenith, 0.03);
    // Azimuths wrap at 360: 359.98 against 0.01 differ by 359.97, and the smaller of that and its
    // complement is the true 0.03.
    double daz = std::fabs(az - r.azimuth);
    EXPECT_LT(std::min(daz, 360 - daz), 0.05);
    // The upper limb shows while the sun's centre is still slightly below the horizon, so close to
    // it the sign of the altitude and the night test may rightly disagree.
    ASSERT_GT(std::fabs(alt), 1.0) << "pick moments away from the horizon";
    EXPECT_EQ(alt < 0, IsNightAt(c.lat, c.lon, 0, r.time));
  }
}

// The zenith over one day at Andorra la Vella every ten minutes beside
// PyEphem's (refraction on), and a plot of both curves: PyEphem's thick red,
// the calculator's thin blue over it, the horizon grey.
TEST_F(SunOracleTest, TheZenithOverADayAtAndorraLaVellaFollowsEphem) {
  const double lat = 42.5063, lon = 1.5218;
  // 144 steps of ten minutes make 24 hours. Step i is hour i / 6 and minute i % 6 * 10, so step 71
  // is 11:50.
  const int steps = 144;
  std::string input;
  for (int i = 0; i < steps; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "pos %.4f %.4f 0 2026/06/21 %02d:%02d\n", lat, lon, i / 6, i % 6 * 10);
    input += line;
  }
  std::vector<std::string> lines = RunOracle(input);
  ASSERT_EQ(size_t(steps), lines.size()) << "PyEphem did not answer";
  std::vector<double> ours(steps), theirs(steps);
  for (int i = 0; i < steps; ++i) {
    double alt = 0, az = 0, geometric = 0;
    ASSERT_EQ(3, std::sscanf(lines[size_t(i)].c_str(), "%lf %lf %lf", &alt, &az, &geometric));
    TSunRequest r;
    r.latitude = lat;
    r.longitude = lon;
    r.time = Utc(2026, 6, 21, i / 6, i % 6 * 10);
    ASSERT_TRUE(ComputeSunPosition(r));
    ours[size_t(i)] = r.zenith;
    // The same choice of altitude as in the test above: below -1 degree the unrefracted one
    // counts, so -20 becomes a zenith of 110.
    theirs[size_t(i)] = 90.0 - (geometric < -1 ? geometric : alt);
    EXPECT_NEAR(theirs[size_t(i)], ours[size_t(i)], 0.03) << lines[size_t(i)];
  }
  // Midsummer noon near 11:56 UTC: the zenith is the latitude less the
  // declination (23.44).
  size_t noon = 0;
  for (size_t i = 1; i < ours.size(); ++i)
    if (ours[i] < ours[noon]) noon = i;
  // Step 72 is 12:00, four minutes from the true noon, while step 71 at 11:50 is six minutes away.
  EXPECT_EQ(72u, noon);
  // About 19.07 degrees. The tolerance leaves room for the small refraction at that height and for
  // sampling four minutes off noon.
  EXPECT_NEAR(lat - 23.44, ours[noon], 0.05);

  // 3 px per step; zenith 0 at the top, 180 at the bottom, 2 px per degree.
  const int w = steps * 3, h = 360;
  // Three bytes per pixel, row after row without padding; 255 everywhere makes the background
  // white.
  std::vector<uint8_t> rgb(size_t(w) * h * 3, 255);
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Points outside the picture are dropped, so the callers need not clip the edges of a band.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  };
  // Rounds to the nearest row: the horizon at 90 lands on row 180, and the noon zenith of about
  // 19.07 on row 38.
  auto rowOf = [](double zenith) { return int(zenith * 2.0 + 0.5); };
  // The drawing order matters, as later pixels replace earlier ones: grey horizon, then the red
  // band five rows high, then the single blue row.
  for (int x = 0; x < w; ++x) put(x, rowOf(90), 160, 160, 160);
  for (int i = 0; i < steps; ++i)
    for (int dx = 0; dx < 3; ++dx)
      for (int dy = -2; dy <= 2; ++dy) put(i * 3 + dx, rowOf(theirs[size_t(i)]) + dy, 230, 40, 40);
  for (int i = 0; i < steps; ++i)
    for (int dx = 0; dx < 3; ++dx) put(i * 3 + dx, rowOf(ours[size_t(i)]), 30, 60, 230);
  // The calculator's blue lies inside PyEphem's red band at every step.
  for (int i = 0; i < steps; ++i) {
    const int y = rowOf(ours[size_t(i)]);
    // Blue has covered its own row, so the rows next to it are tested, in the middle column of the
    // step. A red component of 230 occurs only in PyEphem's colour: white has 255, grey 160 and
    // blue 30. At this latitude the zenith stays far from 0 and 180, so y - 1 and y + 1 are inside
    // the picture.
    const uint8_t* above = &rgb[(size_t(y - 1) * w + i * 3 + 1) * 3];
    const uint8_t* below = &rgb[(size_t(y + 1) * w + i * 3 + 1) * 3];
    EXPECT_TRUE(above[0] == 230 || below[0] == 230) << "step " << i;
  }
  const std::string dir = PICTURES_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/sun_zenith_andorra_la_vella.png";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  // Eight-bit RGB matches the layout of the buffer, so rows can be passed on without conversion.
  // libpng needs the header set before png_write_info, and that before the first row.
  png_set_IHDR(png, info, uint32(w), uint32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rgb[size_t(y) * w * 3]);
  png_write_end(png, info);
  // Frees both structures. The file is closed only afterwards, since png_write_end still writes
  // the closing chunk to it.
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  std::printf("picture: %s\n", path.c_str());
}

}  // namespace
