// The position smoother inside the guidance engine over the test town:
// fix checks, the heading window, the accuracy state, the value ramp, and
// the costs with which matching chooses a road segment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "SearchSys/inc/Navigation/MatchInfo.h"
#include "support/run_command.h"
#include "town_engine_fixture.h"

namespace {

class SmootherTest : public nav_test::TownEngineTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    StartEngine(nullptr);
    // On row 0, 100 m east of its first crossing.
    onStreet = net->MapNear(town.grid[0][0], 100, 0);
  }
  // A fix at a map position, driving east at kmh.
  TGpsPositionEx At(const vec2i& map, double kmh = 36.0, double heading = 90.0) {
    TGpsPositionEx l;
    l.latitude = map.y / 100000.0;
    l.longitude = map.x / 100000.0;
    l.fixValid = 1;
    l.fixQuality = 3;
    l.satellites = 6;
    l.speed = float(kmh / 3.6);
    l.speedValid = l.headingValid = 1;
    l.heading = float(heading);
    l.accuracy = accuracy;
    return l;
  }
  // One location 1 s after the last, with a fix time of its own.
  bool Step(TGpsPositionEx l, int64 afterMs = 1000) {
    Now() += afterMs * 1000;
    if (l.fixTime == 0) l.fixTime = Now();
    l.deviceTime = Now();
    TGpsPositionEx out;
    return smoother().ProcessPosition(out, l);
  }
  vec2i Local(const vec2i& map) const { return net->ToLocal(map); }
  // GeodSolve's direct problem on WGS84: the point metres due east
  // (azimuth 90) of the one given, in degrees.
  static bool GeodesicEast(double lat, double lon, double metres, double& lat2, double& lon2) {
    char cmd[160];
    std::snprintf(cmd, sizeof cmd, "echo %.9f %.9f 90 %.4f | /usr/bin/GeodSolve -p 9", lat, lon, metres);
    double azi2 = 0;
    return std::sscanf(wayline_test::RunCommand(cmd).c_str(), "%lf %lf %lf", &lat2, &lon2, &azi2) == 3;
  }

  vec2i onStreet;
  float accuracy = -1.0f;  // of the fixes made by At
};

TEST_F(SmootherTest, FixChecks) {
  struct Case {
    const char* name;
    void (*change)(TGpsPositionEx&);
    bool taken;
  } cases[] = {
      {"three satellites", [](TGpsPositionEx& l) { l.satellites = 3; }, true},
      {"two satellites", [](TGpsPositionEx& l) { l.satellites = 2; }, false},
      {"latitude 0.0000005", [](TGpsPositionEx& l) { l.latitude = 0.0000005; }, false},
      {"longitude -0.000001", [](TGpsPositionEx& l) { l.longitude = -0.000001; }, false},
      {"latitude 90.000001", [](TGpsPositionEx& l) { l.latitude = 90.000001; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGpsPositionEx l = At(onStreet);
    c.change(l);
    Step(l);
    const TGpsPositionEx& r = smoother().GetCurrentRecord();
    EXPECT_EQ(c.taken, r.fixValid == 1 && r.fixTime == Now());
  }
  // An equal fix time is a repeat: nothing new comes out.
  TGpsPositionEx l = At(onStreet);
  ASSERT_TRUE(Step(l));
  l.fixTime = smoother().GetCurrentRecord().fixTime;
  l.longitude += 0.0001;
  EXPECT_FALSE(Step(l));
}

// The same fix delivered again and again: valid for 2000 ms in total,
// invalid after that.
TEST_F(SmootherTest, FrozenFixTurnsInvalidAfterTwoSeconds) {
  TGpsPositionEx l = At(onStreet);
  l.fixTime = Now() + 1;
  Step(l, 0);
  for (int i = 0; i < 4; ++i) Step(l, 500);  // 2000 ms frozen
  EXPECT_EQ(1, smoother().GetCurrentRecord().fixValid);
  Step(l, 1);
  EXPECT_EQ(0, smoother().GetLastOutput().fixValid) << "falls back without a fix";
}

TEST_F(SmootherTest, HeadingsAverageAcrossNorth) {
  struct Case {
    double h[4], mean;
  } cases[] = {{{350, 355, 5, 10}, 0.0}, {{10, 20, 30, 40}, 25.0}, {{170, 190, 170, 190}, 180.0},
               {{359, 1, 359, 1}, 0.0}};
  for (const Case& c : cases) {
    double m = CSmoother::AverageHeadings(c.h);
    EXPECT_NEAR(c.mean, m < 359.999 ? m : m - 360.0, 1e-9) << c.h[0];
  }
  // Through the pipeline (away from the streets, so no match turns it):
  // the fourth heading of the window is replaced by the mean.
  double headings[] = {350, 355, 5, 10};
  for (double h : headings) Step(At(net->MapNear(town.grid[0][0], 5000, 5000), 36.0, h));
  EXPECT_NEAR(0.0, std::fmod(smoother().GetCurrentRecord().heading, 360.0f), 1e-3);
}

// Off the streets (no match, no spline) the output is carried ahead of the
// last fix along its heading by the fix's age. A location source whose
// clock runs ahead of the device's stamps its fixes in the future: the
// output stays at the fix then, never behind it (carried back by the
// negative age the car would show kilometres away, where the map follows
// it).
TEST_F(SmootherTest, OutputNeverCarriedBehindAFixStampedAhead) {
  struct Case {
    const char* what;
    int64 aheadMs;  // the fixes' stamps ahead of the device clock
  } cases[] = {{"stamped now", 0}, {"stamped 10 min ahead", 600000}, {"stamped 1 s ahead", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smoother().Reset();
    TGpsPositionEx l;
    // East at 36 km/h, a fix a second, 10 m apart.
    for (int i = 0; i < 5; ++i) {
      l = At(net->MapNear(town.grid[0][0], 5000 + 10 * i, 5000));
      Now() += 1000 * 1000;
      l.fixTime = l.deviceTime = Now() + c.aheadMs * 1000;
      TGpsPositionEx out;
      smoother().ProcessPosition(out, l);
    }
    // Half a second later, the same fix again (no new one has come).
    Now() += 500 * 1000;
    TGpsPositionEx out;
    smoother().ProcessPosition(out, l);
    const double lat = l.latitude * M_PI / 180.0, perDegree = 6378137.0 * M_PI / 180.0;
    const double east = (out.longitude - l.longitude) * perDegree * std::cos(lat);
    const double north = (out.latitude - l.latitude) * perDegree;
    EXPECT_GE(east, -1.0) << "behind the fix";
    EXPECT_LE(east, 10.0) << "half a second at 10 m/s at most";
    EXPECT_NEAR(0.0, north, 1.0);
  }
}

TEST_F(SmootherTest, AccuracyStateSetsCostLimitAndThreshold) {
  struct Case {
    float accuracies[4];
    bool poor;
    int32 limit, threshold;
  } cases[] = {{{5, 25, 25, 25}, true, 60, 75},
               {{25, 25, 25, 5}, false, 10, 50},  // mean of the last three 18.3
               {{5, 5, 5, 5}, false, 10, 50},
               {{30, 30, 30, -1}, false, 10, 75}};  // unknown: history cleared, threshold kept
  for (const Case& c : cases) {
    for (float a : c.accuracies) {
      TGpsPositionEx l = At(onStreet);
      l.accuracy = a;
      Step(l);
    }
    EXPECT_EQ(c.poor, smoother().IsFlagSet(CSmoother::ePoorAccuracy)) << c.accuracies[0];
    EXPECT_EQ(c.limit, smoother().GetCostLimit()) << c.accuracies[0];
    EXPECT_EQ(c.threshold, progress().nReliableCost) << c.accuracies[0];
  }
}

TEST_F(SmootherTest, ValueRampTakesTwiceTheFixRateSteps) {
  EXPECT_EQ(5.0, smoother().GetFixRate());
  smoother().StartValueTransition(100.0f, 200.0f);
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(100.0f + 10.0f * i, smoother().NextTransitionValue()) << i;
  EXPECT_FLOAT_EQ(200.0f, smoother().NextTransitionValue());
  // A new start within 5 s of the last is ignored.
  Now() += 4999 * 1000;
  smoother().StartValueTransition(200.0f, 300.0f);
  EXPECT_FLOAT_EQ(200.0f, smoother().NextTransitionValue());
  Now() += 1000;
  smoother().StartValueTransition(200.0f, 300.0f);
  EXPECT_FLOAT_EQ(200.0f, smoother().NextTransitionValue());
  EXPECT_FLOAT_EQ(210.0f, smoother().NextTransitionValue());
}

// The offsets of fix to match are kept for the latest five matches: the
// first four fill the window, each one after that pushes the oldest out
// (a slot still at (0, 0) leaves in turn), and the spread is that of the
// five slots, once four offsets are known.
TEST_F(SmootherTest, OffsetWindowKeepsTheLastFive) {
  const vec2i far(100, 100), near(10, -5);
  auto ramp = [](int n) {
    std::vector<vec2i> v;
    for (int i = 1; i <= n; ++i) v.push_back(vec2i(i, -2 * i));
    return v;
  };
  auto repeat = [](vec2i first, vec2i then, int n) {
    std::vector<vec2i> v{first};
    v.insert(v.end(), size_t(n), then);
    return v;
  };
  struct Case {
    const char* name;
    std::vector<vec2i> pushed;
    std::vector<vec2i> window;  // empty: no statistics yet
  } cases[] = {
      {"three: too few", {near, near, near}, {}},
      {"four: the fifth slot at (0, 0)", {near, near, near, near}, {near, near, near, near, vec2i(0, 0)}},
      {"an early outlier leaves with the fifth", repeat(far, near, 4), {near, near, near, vec2i(0, 0), near}},
      {"after nine only real offsets", repeat(far, near, 8), {near, near, near, near, near}},
      {"twelve in turn: the last five", ramp(12), {{8, -16}, {9, -18}, {10, -20}, {11, -22}, {12, -24}}},
  };
  for (const Case& c : cases) {
    smoother().Reset();
    for (const vec2i& o : c.pushed) smoother().PushOffset(o);
    vec2d mean, deviation;
    smoother().GetOffsetStatistics(mean, deviation);
    EXPECT_EQ(-1.0, deviation.x) << c.name << ": a push leaves the spread to be computed";
    EXPECT_EQ(-1.0, deviation.y) << c.name;
    const bool known = smoother().UpdateOffsetStatistics();
    smoother().GetOffsetStatistics(mean, deviation);
    if (c.window.empty()) {
      EXPECT_FALSE(known) << c.name;
      EXPECT_EQ(-1.0, mean.x) << c.name;
      continue;
    }
    ASSERT_TRUE(known) << c.name;
    double mx = 0, my = 0, vx = 0, vy = 0;
    for (const vec2i& o : c.window) mx += o.x / 5.0, my += o.y / 5.0;
    for (const vec2i& o : c.window) vx += (o.x - mx) * (o.x - mx) / 5.0, vy += (o.y - my) * (o.y - my) / 5.0;
    EXPECT_DOUBLE_EQ(mx, mean.x) << c.name;
    EXPECT_DOUBLE_EQ(my, mean.y) << c.name;
    EXPECT_NEAR(std::sqrt(vx), deviation.x, 1e-9) << c.name;
    EXPECT_NEAR(std::sqrt(vy), deviation.y, 1e-9) << c.name;
  }
}

// Fixes along row 0 are matched to it, snapped onto it and published in
// the match view; a move of 100 m only refreshes the table, 101 m
// rebuilds it, and more than 1000 m raises the jump flag.
TEST_F(SmootherTest, FixesAreMatchedToTheStreetAndSnapped) {
  vec2i north = net->MapNear(town.grid[0][0], 100, -12);  // 12 m off the street
  Step(At(north));
  Step(At(net->MapNear(town.grid[0][0], 110, -12)));
  const TLinkMapMatchInfo& m = progress().match;
  ASSERT_NE(-1, m.nLinkID);
  EXPECT_EQ(0, m.nFlags & eMatchNotGood);
  EXPECT_NEAR(90.0, m.dHeading, 0.5);
  EXPECT_TRUE(smoother().IsFlagSet(CSmoother::eGoodMatch));
  EXPECT_EQ(Local(net->MapNear(town.grid[0][0], 0, 0)).y, m.ptProjection.y);
  // Snapped onto the street's line.
  EXPECT_NEAR(net->MapNear(town.grid[0][0], 0, 0).y / 100000.0, smoother().GetCurrentRecord().latitude, 1e-7);
  IMatchInfo* view = facade->GetMatchInfo();
  EXPECT_LT(0, view->GetCount());
  EXPECT_EQ(smoother().GetSelectedCandidate(), view->GetSelectedIndex());
  EXPECT_EQ(view->GetItem(0), view->GetItem(1));

  // Table refresh or rebuild, by the distance from the point of the last
  // rebuild (100 m east): a planted entry survives only a refresh.
  double mpu = net->GetMetresPerUnit() * std::cos(town.plan.originY / 100000.0 * M_PI / 180.0);
  auto plantAndMove = [&](double metresEast) {
    progress().arrCandidates[progress().nFreeMatchLinkID - 1].nLinkID = 4242;
    Step(At(net->MapNear(town.grid[0][0], 100 + metresEast, -12)));
    for (int32 i = 0; i < progress().nFreeMatchLinkID; ++i)
      if (progress().arrCandidates[i].nLinkID == 4242) return true;
    return false;
  };
  // Whole frame units east: just under 100.5 m and just over.
  EXPECT_TRUE(plantAndMove(std::floor(100.4 / mpu) * mpu));
  EXPECT_FALSE(plantAndMove(std::ceil(100.6 / mpu) * mpu));
  // The same two distances on the ellipsoid, placed east of a fresh
  // rebuild by GeodSolve: 100 m keeps the table, 101 m rebuilds it.
  const TGpsPositionEx base = At(net->MapNear(town.grid[0][0], 0, -12));
  Step(base);
  auto plantAndMoveGeodesic = [&](double metres) {
    progress().arrCandidates[progress().nFreeMatchLinkID - 1].nLinkID = 4242;
    TGpsPositionEx l = base;
    EXPECT_TRUE(GeodesicEast(base.latitude, base.longitude, metres, l.latitude, l.longitude)) << metres;
    Step(l);
    for (int32 i = 0; i < progress().nFreeMatchLinkID; ++i)
      if (progress().arrCandidates[i].nLinkID == 4242) return true;
    return false;
  };
  EXPECT_TRUE(plantAndMoveGeodesic(100.0));
  EXPECT_FALSE(plantAndMoveGeodesic(101.0));
  EXPECT_EQ(0, smoother().TakeJumpFlag());
  Step(At(net->MapNear(town.grid[0][0], 100, 1100)));
  EXPECT_EQ(1, smoother().TakeJumpFlag());
  EXPECT_EQ(0, smoother().TakeJumpFlag());
  facade->ResetMatching();
  EXPECT_EQ(0, view->GetCount());
}

// Matching allocates nothing per location: a drive along row 0 and back,
// the second time with every heap call counted.
TEST_F(SmootherTest, MatchingAllocatesNothingPerLocation) {
  std::vector<TGpsPositionEx> drive;
  for (int i = 0; i < 30; ++i) drive.push_back(At(net->MapNear(town.grid[0][0], 20.0 * i, -5), 72.0));
  for (const TGpsPositionEx& l : drive) Step(l);
  ASSERT_NE(-1, progress().match.nLinkID);
  testing_platform::FailingHeap::Install(0);
  for (const TGpsPositionEx& l : drive) Step(l);
  int calls = testing_platform::FailingHeap::Calls();
  testing_platform::FailingHeap::Remove();
  EXPECT_EQ(0, calls);
  EXPECT_NE(-1, progress().match.nLinkID);
}

// Candidate costs, planted into a refreshed table: every candidate is a
// segment running past the fix at a chosen distance north; cost minus
// distance is what heading, road class and route place add.
class CandidateCostTest : public SmootherTest {
 protected:
  struct Planted {
    double metresNorth;
    double heading;
    int32 pathLink = TQ7INT_MAX;
    bool alongRoute = true;
    uint8 roadClass = 2;
  };
  // Plants the candidates, runs one fix at kmh and answers the costs.
  // With warmup fixes before, the offsets of their matches are known.
  std::vector<int32> Costs(const std::vector<Planted>& planted, double kmh, int32 previousPathLink = TQ7INT_MAX,
                           int warmup = 0) {
    smoother().Reset();  // no offsets recorded
    for (int i = 0; i < warmup; ++i) Step(At(onStreet, kmh));
    Step(At(onStreet, kmh));
    Step(At(onStreet, kmh));  // moving: two valid records above 5 km/h
    CGPSInfo& g = progress();
    vec2i p = Local(onStreet);
    double mpu = net->GetMetresPerUnit();
    for (size_t i = 0; i < planted.size(); ++i) {
      TLinkMapMatchInfo& c = g.arrCandidates[i];
      int32 dy = int32(std::lround(planted[i].metresNorth / mpu));
      c.ptStart = vec2i(p.x - 60, p.y - dy);
      c.ptEnd = vec2i(p.x + 60, p.y - dy);
      c.dHeading = planted[i].heading;
      c.nPathLinkID = planted[i].pathLink;
      c.nFlags = planted[i].alongRoute ? eMatchOnRouteForward : 0;
      c.nRoadClass = planted[i].roadClass;
      c.nLinkID = 1000 + int32(i);
      c.nTileID = 5;
    }
    g.nFreeMatchLinkID = int32(planted.size());
    g.match.nLinkID = -1;  // no relation to a previous match
    g.match.nPathLinkID = previousPathLink;
    Step(At(onStreet, kmh));
    std::vector<int32> extra;
    for (size_t i = 0; i < planted.size(); ++i) {
      // Find the planted entry again (the near ones are sorted forward).
      for (int32 k = 0; k < g.nFreeMatchLinkID; ++k)
        if (g.arrCandidates[k].nLinkID == 1000 + int32(i)) {
          const TLinkMapMatchInfo& c = g.arrCandidates[k];
          extra.push_back(c.nCost == TQ7INT_MAX ? -1 : c.nCost - c.nDistance);
        }
    }
    return extra;
  }
};

TEST_F(CandidateCostTest, HeadingRoadClassAndRoutePlace) {
  struct Case {
    const char* name;
    Planted c;
    double kmh;
    int32 previousPathLink;
    int32 extra;  // -1: never costed
  } cases[] = {
      {"same heading", {10, 90}, 36, TQ7INT_MAX, 0},
      {"12 degrees", {10, 102}, 36, TQ7INT_MAX, 1},
      {"24 degrees", {10, 66}, 36, TQ7INT_MAX, 4},
      {"170 degrees while moving", {10, 260}, 36, TQ7INT_MAX, -1},
      {"class 4 at 75 km/h", {10, 90, TQ7INT_MAX, true, 4}, 75, TQ7INT_MAX, 20},
      {"class 4 at 50 km/h", {10, 90, TQ7INT_MAX, true, 4}, 50, TQ7INT_MAX, 0},
      {"class 3 at 75 km/h", {10, 90, TQ7INT_MAX, true, 3}, 75, TQ7INT_MAX, 0},
      {"route: 10 to 9", {10, 90, 9}, 36, 10, 0},
      {"route: 10 to 8", {10, 90, 8}, 36, 10, 20},
      {"route: 10 back to 11", {10, 90, 11}, 36, 10, 20},
      {"route: against its direction", {10, 90, 9, false}, 36, 10, 40},
  };
  for (const Case& c : cases) {
    std::vector<int32> extra = Costs({c.c}, c.kmh, c.previousPathLink);
    ASSERT_EQ(1u, extra.size()) << c.name;
    EXPECT_EQ(c.extra, extra[0]) << c.name;
  }
}

// Once four offsets of fix to match are known, a candidate outside twice
// their spread costs half its distance more.
TEST_F(CandidateCostTest, OffsetsOutsideTheSpreadCostHalfTheDistance) {
  std::vector<int32> extra = Costs({{10, 90}, {30, 90}}, 36, TQ7INT_MAX, 4);
  ASSERT_EQ(2u, extra.size());
  const CGPSInfo& g = progress();
  for (int32 k = 0; k < 2; ++k) EXPECT_EQ(g.arrCandidates[k].nDistance / 2, extra[size_t(k)]) << k;
}

TEST_F(CandidateCostTest, SelectionGoodMatchAndTies) {
  // Two equal candidates: the higher table index wins.
  Costs({{10, 90}, {10, 90}}, 36);
  EXPECT_EQ(1000 + 1, progress().match.nLinkID);
  // A best cost of 99 is a good match, 100 is not.
  double mpu = net->GetMetresPerUnit();
  struct Case {
    int32 units;
    bool good;
  } cases[] = {{88, true}, {89, false}};  // 98 m and 99 m, each +1 for 12 degrees
  for (const Case& c : cases) {
    Costs({{c.units * mpu, 102}}, 36);
    EXPECT_EQ(c.good, smoother().IsFlagSet(CSmoother::eGoodMatch)) << c.units;
    EXPECT_EQ(c.good ? 0 : eMatchNotGood, progress().match.nFlags & eMatchNotGood) << c.units;
  }
  // 150 m away: ignored, unless the accuracy is poor.
  std::vector<int32> far = Costs({{150, 90}}, 36);
  EXPECT_TRUE(far.empty() || far[0] == -1);
  accuracy = 25.0f;
  far = Costs({{150, 90}}, 36);
  ASSERT_TRUE(smoother().IsFlagSet(CSmoother::ePoorAccuracy));
  ASSERT_EQ(1u, far.size());
  EXPECT_EQ(0, far[0]);
}

}  // namespace

namespace {

// The overlay's markers: an arrow 20 m long along a valid heading with
// wings 6 m to either side at its base, else a closed square 20 m wide,
// in camera units (map units x 32) around the record.
TEST_F(SmootherTest, OverlayMarkersOfTheFixAndTheOutput) {
  // Metres east and south of the fix of a camera point.
  const vec2i fixMap = onStreet;
  auto metres = [&](const vec2i& camera) {
    const double lat = fixMap.y / 100000.0;
    const double perDegree = 6378137.0 * M_PI / 180.0;
    return vec2d((camera.x / 32.0 - fixMap.x) / 100000.0 * perDegree * std::cos(lat * M_PI / 180.0),
                 (fixMap.y - camera.y / 32.0) / 100000.0 * perDegree);
  };
  struct Case {
    const char* what;
    bool headingValid;
    double heading;
    vec2d expected[5];  // metres east, south
  } cases[] = {
      {"east", true, 90.0, {{0, 6}, {0, 0}, {20, 0}, {0, 0}, {0, -6}}},
      {"north", true, 0.0, {{6, 0}, {0, 0}, {0, -20}, {0, 0}, {-6, 0}}},
      {"no heading", false, 90.0, {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}, {-10, -10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGpsPositionEx l = At(fixMap, 36.0, c.heading);
    l.headingValid = c.headingValid;
    Step(l);
    ISmootherVisualInfo& overlay = smoother();
    ISmootherVisualInfo::TBuffPoints pts;
    ASSERT_TRUE(overlay.GetChainPts(ISmootherVisualInfo::eRawFixMarker, 0, &pts));
    ASSERT_EQ(5u, pts.count);
    for (uint32 i = 0; i < 5; ++i) {
      const vec2d m = metres(pts.points[i]);
      // a frame unit is about a metre; camera units round to 1/32 of one
      EXPECT_NEAR(c.expected[i].x, m.x, 1.2) << i;
      EXPECT_NEAR(c.expected[i].y, m.y, 1.2) << i;
    }
    // the last output is a marker of its own, near the fix
    ASSERT_TRUE(overlay.GetChainPts(ISmootherVisualInfo::eLastOutputMarker, 0, &pts));
    ASSERT_EQ(5u, pts.count);
    EXPECT_LT(std::hypot(metres(pts.points[1]).x, metres(pts.points[1]).y), 30.0);
  }
  // One marker of each kind; without a route no chains nor spline.
  struct Count {
    uint32 type, count;
  } counts[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 0}};
  ISmootherVisualInfo& overlay = smoother();
  for (const Count& c : counts)
    EXPECT_EQ(c.count, overlay.GetChainCount(ISmootherVisualInfo::TChainType(c.type))) << c.type;
  ISmootherVisualInfo::TBuffPoints pts;
  EXPECT_FALSE(overlay.GetChainPts(ISmootherVisualInfo::TChainType(5), 0, &pts));
  EXPECT_FALSE(overlay.GetChainPts(ISmootherVisualInfo::eRawFixMarker, 0, nullptr));
  EXPECT_FALSE(overlay.IsPathLinkInChain(0));
}

}  // namespace
