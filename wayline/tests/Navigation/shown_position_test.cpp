// What the smoother shows between and ahead of fixes, away from any route:
// the turn rate, the acceleration over short fix gaps, the blend from the
// old estimate to the new fix, the heading blend, and the look-ahead push.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "SearchSys/inc/Navigation/Smoother.h"
#include "support/nmea_reader.h"
#include "town_engine_fixture.h"
#include "support/shared_data.h"

namespace {

class ShownPositionTest : public nav_test::TownEngineTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    StartEngine(nullptr);
    start = net->MapNear(town.grid[0][0], 100, 0);  // on row 0, driving east
    metresPerDegreeLon = 111132.94444444444 * std::cos(start.y / 100000.0 * M_PI / 180.0);
  }
  // A fix metres east of start, stamped now (fix time: now, unless given).
  TGpsPositionEx At(double eastMetres, double ms, double heading = 90.0, int64 fixTime = 0) {
    TGpsPositionEx l;
    l.latitude = start.y / 100000.0;
    l.longitude = start.x / 100000.0 + eastMetres / metresPerDegreeLon;
    l.fixValid = 1;
    l.fixQuality = 3;
    l.satellites = 6;
    l.speed = float(ms);
    l.speedValid = l.headingValid = 1;
    l.heading = float(heading);
    l.deviceTime = Now();
    l.fixTime = fixTime ? fixTime : Now();
    return l;
  }
  TGpsPositionEx Process(const TGpsPositionEx& l) {
    TGpsPositionEx out;
    smoother().ProcessPosition(out, l);
    return out;
  }
  // Through the engine (which keeps the heading history matching reads).
  TGpsPositionEx Engine(const TGpsPositionEx& l) {
    TQ7::TAdvancedLocation a = l;
    facade->ProcessLocation(&a);
    return smoother().GetLastOutput();
  }
  double EastOf(const TGpsPositionEx& out) const {
    return (out.longitude - start.x / 100000.0) * metresPerDegreeLon;
  }
  void AdvanceMs(int64 ms) { Now() += ms * 1000; }

  vec2i start;
  double metresPerDegreeLon = 0;
};

TEST_F(ShownPositionTest, TurnRateFromTheLastTwoHeadings) {
  struct Case {
    const char* name;
    double from, to;
    int32 kind;
    double rate;
  } cases[] = {
      {"30 degrees in a second", 90, 120, TQ7::kLocationSatellite, 4.5},
      {"30 degrees, flown over", 90, 120, TQ7::kLocationEmulator, 15.0},
      {"back across north", 10, 350, TQ7::kLocationSatellite, -3.0},
      {"50 degrees is no turn", 90, 140, TQ7::kLocationSatellite, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smoother().Reset();
    smoother().ResetMatch(0);  // also empties the heading window
    AdvanceMs(10001);  // past the last three-satellite fix of the reset
    // Far from the town's streets, so that no street's heading is taken.
    TGpsPositionEx a = At(0, 10, c.from), b = At(10, 10, c.to);
    a.latitude += 0.05;
    b.latitude += 0.05;
    a.locationKind = b.locationKind = c.kind;
    TGpsPositionEx before = a;
    before.longitude -= 10 / metresPerDegreeLon;
    before.fixTime -= 1000000;
    Process(before);
    AdvanceMs(1000);
    a.deviceTime = a.fixTime = Now();
    Process(a);
    AdvanceMs(1000);
    b.deviceTime = b.fixTime = Now();
    Process(b);
    ASSERT_NEAR(c.to, smoother().GetCurrentRecord().heading, 1e-3);
    EXPECT_NEAR(c.rate, smoother().GetCurrentRecord().turnRate, 1e-4);
  }
}

TEST_F(ShownPositionTest, AccelerationUsesAtLeastAQuarterSecond) {
  struct Case {
    int64 gapMs;
    double acceleration;
  } cases[] = {{100, 4.0}, {250, 4.0}, {500, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gapMs);
    smoother().Reset();
    AdvanceMs(10001);
    Process(At(0, 10));
    AdvanceMs(c.gapMs);
    TGpsPositionEx out = Process(At(1, 11));
    EXPECT_NEAR(c.acceleration, smoother().GetCurrentRecord().acceleration, 1e-4);
    EXPECT_NEAR(c.acceleration, out.acceleration, 1e-4);
  }
  // Within ten seconds of a three-satellite fix nothing is accelerating.
  smoother().Reset();
  Process(At(0, 10));
  AdvanceMs(500);
  Process(At(1, 11));
  EXPECT_EQ(0.0f, smoother().GetCurrentRecord().acceleration);
}

// A fix 20 m ahead of where the last one was carried: the shown position
// starts near the old estimate and reaches the new fix's track after 1 s;
// the heading closes over 2 s.
TEST_F(ShownPositionTest, ShownPositionBlendsToTheNewFix) {
  Process(At(0, 10));
  // The display asks every 100 ms; the location repeats the fix.
  const int64 firstFixTime = Now();
  for (int i = 1; i < 10; ++i) {
    AdvanceMs(100);
    Process(At(0, 10, 90.0, firstFixTime));
  }
  AdvanceMs(100);
  // Estimate now: 10 m along; the new fix says 30 m.
  TGpsPositionEx out = Process(At(30, 10, 90.0));
  EXPECT_NEAR(10.0 + 0.1 * 20.0, EastOf(out), 0.5);
  const int64 secondFixTime = Now();
  AdvanceMs(500);
  out = Process(At(30, 10, 90.0, secondFixTime));
  EXPECT_NEAR(35.0 - 0.4 * 20.0, EastOf(out), 0.5);
  AdvanceMs(500);
  out = Process(At(30, 10, 90.0, secondFixTime));
  EXPECT_NEAR(40.0, EastOf(out), 0.5);
}

TEST_F(ShownPositionTest, HeadingBlendsOverTwoSeconds) {
  // Along row 0 the matched heading is the street's, so the fixes turn on
  // the spot: 0 km/h keeps the fix's heading.
  Process(At(0, 0, 90.0));
  AdvanceMs(1000);
  TGpsPositionEx out = Process(At(0, 0, 90.0));
  const double before = out.heading;
  const double shownAfter = smoother().GetCurrentRecord().heading;
  EXPECT_NEAR(before, shownAfter, 1e-3);
  // A fix with 20 degrees more: half-way after 1 s, all of it after 2 s.
  AdvanceMs(1000);
  const int64 fixTime = Now();
  smoother().GetProcessor();
  TGpsPositionEx turned = At(0, 0, before + 20.0);
  Process(turned);
  const double target = smoother().GetCurrentRecord().heading;
  const double offset = target - before;
  AdvanceMs(1000);
  out = Process(At(0, 0, before + 20.0, fixTime));
  EXPECT_NEAR(target - offset * 0.5, out.heading, 0.6);
  AdvanceMs(1001);
  out = Process(At(0, 0, before + 20.0, fixTime));
  EXPECT_NEAR(target, out.heading, 1e-3);
}

TEST_F(ShownPositionTest, PredictionPushesTheShownPositionAhead) {
  smoother().SetPredictionTime(500);
  // A second after the engine's start the first push has waited long
  // enough: all of 500 ms at 20 m/s.
  AdvanceMs(1000);
  TGpsPositionEx out = Process(At(0, 20));
  EXPECT_FLOAT_EQ(10.0f, smoother().GetLookAheadDistance());
  EXPECT_NEAR(10.0, EastOf(out), 0.2);
  // 100 ms later at 10 m/s the push closes a tenth of the gap to 5 m.
  AdvanceMs(100);
  Process(At(1, 10));
  EXPECT_NEAR(9.5, smoother().GetLookAheadDistance(), 1e-4);
  // An engine reset drops the push: 100 ms later it has closed a tenth of
  // the way from nothing to the 10 m of 20 m/s.
  smoother().Reset();
  AdvanceMs(100);
  Process(At(2, 20));
  EXPECT_NEAR(1.0, smoother().GetLookAheadDistance(), 1e-4);
  // Without a prediction time nothing is pushed.
  smoother().SetPredictionTime(0);
  AdvanceMs(1000);
  out = Process(At(11, 10));
  EXPECT_EQ(0.0f, smoother().GetLookAheadDistance());
}

// Fixes stop at 50 km/h on a reliably matched street: 2 s later dead
// reckoning starts with the trusted speed, the shown position goes on along
// the street, and 5 s after the start it expires and falls back to no fix.
TEST_F(ShownPositionTest, DeadReckoningThroughADropout) {
  const double v = 50.0 / 3.6;
  double east = 0;
  AdvanceMs(10001);
  for (int i = 0; i < 8; ++i, east += v) {
    Engine(At(east, v));
    AdvanceMs(1000);
  }
  east -= v;
  const double lastFix = east;
  ASSERT_TRUE(progress().bHeadingStable);
  TGpsPositionEx lost = At(0, 0);
  lost.fixValid = 0;
  lost.speedValid = 0;
  // 1 s and 1.999 s after the last fix: nothing yet; 2.001 s: started.
  TGpsPositionEx out = Engine(lost);
  EXPECT_FALSE(smoother().IsFlagSet(CSmoother::eDeadReckoning));
  AdvanceMs(999);
  out = Engine(lost);
  EXPECT_FALSE(smoother().IsFlagSet(CSmoother::eDeadReckoning));
  AdvanceMs(2);
  out = Engine(lost);
  ASSERT_TRUE(smoother().IsFlagSet(CSmoother::eDeadReckoning));
  EXPECT_EQ(1, log->Count("Entered EGPS mode!"));
  // Synthetic fixes every second carry the shown position along the street.
  double previous = EastOf(out);
  for (int i = 0; i < 4; ++i) {
    AdvanceMs(1000);
    out = Engine(lost);
    EXPECT_EQ(1, out.fixValid) << i;
    EXPECT_NEAR(v, EastOf(out) - previous, 1.5) << i;
    previous = EastOf(out);
  }
  EXPECT_GT(EastOf(out), lastFix + 4 * v);
  EXPECT_FALSE(smoother().IsFlagSet(CSmoother::eDeadReckoningExpired));
  // More than 5000 ms after the start: expired, the output has no fix.
  AdvanceMs(1100);
  out = Engine(lost);
  EXPECT_TRUE(smoother().IsFlagSet(CSmoother::eDeadReckoningExpired));
  EXPECT_EQ(0, smoother().GetCurrentRecord().fixValid);
  // A good fix with 4 or more satellites ends it.
  AdvanceMs(1000);
  Engine(At(EastOf(out), v));
  EXPECT_FALSE(smoother().IsFlagSet(CSmoother::eDeadReckoning));
  EXPECT_EQ(1, log->Count("Exit EGPS mode 1!"));
}

TEST_F(ShownPositionTest, FollowCarWithoutSplineIsParked) {
  TFollowCar car;
  car.nLookAheadKind = 0;
  car.dLookAhead = 2.0;
  EXPECT_TRUE(smoother().ComputeFollowCarInfo(&car));
  EXPECT_EQ(1, car.nLookAheadKind);
  EXPECT_EQ(0.0, car.dLookAhead);
  EXPECT_EQ(2147483647.0, car.ptPosition.x);
}

// A receiver's log that starts with 37 epochs without a fix and then stands
// still: nothing is shown before the first fix, dead reckoning never starts
// and the shown position keeps to the fixes, adding no motion of its own.
TEST_F(ShownPositionTest, AStandingReceiverLogIsShownWhereItStands) {
  SKIP_WITHOUT_SHARED_DATA(std::string(NMEA_DATA_DIR) + "/telit-he910.log");
  std::ifstream in(std::string(NMEA_DATA_DIR) + "/telit-he910.log", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  wayline_test::NmeaReader reader;
  reader.FeedText(text.str());
  ASSERT_GT(reader.fixes.size(), 100u);
  // The epochs without a fix carry no time either: the reader keeps none.
  int lostFirst = 0;
  for (size_t at = text.str().find("$GPRMC,,V"); at != std::string::npos; at = text.str().find("$GPRMC,,V", at + 1))
    ++lostFirst;
  ASSERT_EQ(37, lostFirst) << "the log's epochs without a fix";
  ASSERT_TRUE(reader.fixes.front().Valid());
  std::vector<wayline_test::NmeaFix> epochs(static_cast<size_t>(lostFirst));
  for (wayline_test::NmeaFix& e : epochs) e.timeMs = reader.fixes.front().timeMs - 1000;
  epochs.insert(epochs.end(), reader.fixes.begin(), reader.fixes.end());
  auto metres = [&](double lat1, double lon1, double lat2, double lon2) {
    const double dx = (lon2 - lon1) * 111132.94444444444 * std::cos(lat1 * M_PI / 180.0);
    const double dy = (lat2 - lat1) * 111132.94444444444;
    return std::sqrt(dx * dx + dy * dy);
  };
  int previousMs = epochs.front().timeMs - 1000;
  double rawPath = 0, shownPath = 0, worst = 0;
  const wayline_test::NmeaFix* lastRaw = nullptr;
  TGpsPositionEx lastShown;
  bool shownBefore = false;
  for (size_t i = 0; i < epochs.size(); ++i) {
    const wayline_test::NmeaFix& f = epochs[i];
    AdvanceMs(f.timeMs > previousMs ? f.timeMs - previousMs : 1000);
    previousMs = f.timeMs;
    TGpsPositionEx l;
    l.fixValid = f.Valid() ? 1 : 0;
    if (f.hasPosition) {
      l.latitude = f.lat;
      l.longitude = f.lon;
    }
    l.fixQuality = f.mode;
    l.satellites = f.satellites;
    l.speed = float(f.speedMs);
    l.speedValid = f.hasSpeed ? 1 : 0;
    l.heading = float(f.track);
    l.headingValid = f.hasTrack ? 1 : 0;
    l.deviceTime = l.fixTime = Now();
    const TGpsPositionEx out = Engine(l);
    ASSERT_FALSE(smoother().IsFlagSet(CSmoother::eDeadReckoning)) << i;
    if (int(i) < lostFirst) {
      EXPECT_NE(1, out.fixValid) << "no position before the first fix, " << i;
      continue;
    }
    if (lastRaw) rawPath += metres(lastRaw->lat, lastRaw->lon, f.lat, f.lon);
    if (shownBefore) shownPath += metres(lastShown.latitude, lastShown.longitude, out.latitude, out.longitude);
    worst = std::fmax(worst, metres(f.lat, f.lon, out.latitude, out.longitude));
    lastRaw = &f;
    lastShown = out;
    shownBefore = true;
  }
  EXPECT_EQ(0, log->Count("Entered EGPS mode!"));
  EXPECT_LT(worst, 5.0) << "the shown position keeps to the fixes";
  EXPECT_LE(shownPath, rawPath + 1.0) << "no motion of its own";
}

}  // namespace
