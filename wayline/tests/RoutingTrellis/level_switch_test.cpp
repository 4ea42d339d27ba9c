// The level control of the Trellis search: parameter sets by straight-line
// distance (checked against GeodSolve), the direction records, the switch
// rules and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Platform/platform_fixture.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "SearchSys/RoutingTrellis/RoutingLevelSwitch.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "support/run_command.h"

namespace {

// Drives CRoutingLevelSwitch by hand, with no search around it. SetUp builds a one-link network
// whose reader reports three upper levels; a test then calls Init, which fills both direction
// records, and only afterwards writes bounds and counts through the reference that Record returns.
// AdvanceLevels or CountSettled moves the records and IsRefused judges by them, so the order of
// these calls matters. Expected distances come from GeodSolve, run as a separate command.
class LevelSwitchTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    roadnet_test::TownPlan plan;
    plan.AddLink(plan.AddNode(0, 0), plan.AddNode(100, 0));
    net = std::make_unique<roadnet_test::RoadNetworkDouble>(plan, roadnet_test::BuildOptions());
    net->SetUpperLevelCount(3);
  }
  // A waypoint at an absolute map position (degrees x 100000).
  TWayPoint At(int32 lon, int32 lat) const {
    TWayPoint w;
    w.SetPosition(vec2i(lon, lat));
    return w;
  }
  // GeodSolve's geodesic distance in metres between two absolute positions.
  static double GeodMetres(int32 lon1, int32 lat1, int32 lon2, int32 lat2) {
    char cmd[200];
    // GeodSolve reads latitude before longitude, the reverse of this method's parameters, hence
    // the swapped arguments. Five decimals carry a map unit of 0.00001 degrees in full.
    snprintf(cmd, sizeof cmd, "echo %.5f %.5f %.5f %.5f | GeodSolve -i -p 3", lat1 / 1e5, lon1 / 1e5, lat2 / 1e5,
             lon2 / 1e5);
    // If the output cannot be parsed, s12 stays -1, below every metresFrom in the table, and the
    // caller's ASSERT_GE stops the test.
    double azi1 = 0, azi2 = 0, s12 = -1;
    sscanf(wayline_test::RunCommand(cmd).c_str(), "%lf %lf %lf", &azi1, &azi2, &s12);
    return s12;
  }
  // The offset is 0.005 degrees each way, under 1 km, so the settle limit is 300000, or four times
  // that in scaled mode.
  void Init(CRoutingLevelSwitch& s, int32 transport = 0, uint8 levels = 3) {
    const int32 x = int32(net->GetOriginX()), y = int32(net->GetOriginY());
    s.Init(At(x, y), At(x + 500, y + 500), transport, levels, net.get());
  }
  // Keys are level bytes, not array slots: CounterOf turns 255 into slot 5, for example. Slots not
  // listed, the total included, are left at zero.
  static void SetCounts(TDirectionLevels& r, std::initializer_list<std::pair<uint32, uint32>> levelCounts) {
    for (uint32& c : r.arrCounts) c = 0;
    for (auto& lc : levelCounts) r.arrCounts[CRoutingLevelSwitch::CounterOf(lc.first)] = lc.second;
  }
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net;
};

// The second and third rows straddle a set boundary: one map unit of latitude takes the distance
// from 49999 to 50000 m, the truncated km from 49 to 50 and the limit from 300000 to 400000. In
// scaled mode 12 km counts as 120, which lands in the 400000 set and gives 1600000.
TEST_F(LevelSwitchTest, TheParameterSetFollowsTheStraightLineDistance) {
  struct Case {
    int32 dx, dy;  // destination offset from the start, map units
    int32 transport;
    double metresFrom, metresTo;  // GeodSolve's distance lies in [from, to)
    uint32 km, settleLimit;
  } cases[] = {
      {0, 0, 0, 0, 1, 0, 300000},
      {300, 44964, 0, 49999, 50000, 49, 300000},
      {300, 44965, 0, 50000, 50001, 50, 400000},
      {0, 10792, 2, 12000, 12001, 120, 1600000},  // scaled: km x 10, limit x 4
      {0, 10792, 0, 12000, 12001, 12, 300000},
      {0, 1795000, 0, 1998000, 1999000, 1998, 1000000},
      {0, 1797000, 0, 2001000, 2002000, 2001, 1400000},
  };
  const int32 lon = int32(net->GetOriginX()), lat = int32(net->GetOriginY());
  for (const Case& c : cases) {
    const double geod = GeodMetres(lon, lat, lon + c.dx, lat + c.dy);
    ASSERT_GE(geod, c.metresFrom) << c.dy;
    ASSERT_LT(geod, c.metresTo) << c.dy;
    CRoutingLevelSwitch s;
    ASSERT_TRUE(s.Init(At(lon, lat), At(lon + c.dx, lat + c.dy), c.transport, 3, net.get()));
    EXPECT_EQ(c.km, s.GetStraightKm()) << c.dy;
    EXPECT_EQ(c.settleLimit, s.GetSettleLimit()) << c.dy;
    EXPECT_EQ(c.transport == 2, s.IsScaled());
    EXPECT_EQ(c.transport == 2 ? 0 : 1, s.IsUFEnabled());
  }
}

// The upper bound starts one below the number of upper levels and falls to 0 for level 255, so
// three levels give 2 (level 253) and none gives -1.
TEST_F(LevelSwitchTest, RecordsStartAtTheMapsUpperLevels) {
  struct Case {
    uint8 levels;
    int16 upper;
  } cases[] = {{3, 2}, {1, 0}, {0, -1}};
  for (const Case& c : cases) {
    CRoutingLevelSwitch s;
    Init(s, 0, c.levels);
    for (bool forward : {true, false}) {
      const TDirectionLevels& r = s.Record(forward);
      EXPECT_EQ(4, r.nLowBound);
      EXPECT_EQ(c.upper, r.nUpperBound);
      EXPECT_EQ(c.upper, r.nSwitchMark);
      for (uint32 n : r.arrCounts) EXPECT_EQ(0u, n);
    }
  }
  // The reader's count is the one taken by default.
  TWayPoint a = At(int32(net->GetOriginX()), int32(net->GetOriginY()));
  TRoutePreferences prefs;
  CRoutingLevelSwitch s;
  ASSERT_TRUE(s.Init(a, a, prefs, net.get()));
  EXPECT_EQ(2, s.Record(true).nUpperBound);
}

TEST_F(LevelSwitchTest, SwitchesApplyTheFirstMatchingRowOfTheLevelGivenUp) {
  struct Case {
    const char* what;
    uint8 levels;
    int16 low, upper;  // record before
    std::initializer_list<std::pair<uint32, uint32>> counts;
    // The test does not set nSwitchMark, so it starts at levels - 1. With three levels, 2 here
    // means nothing switched and 0 means a switch; in the one-level row 0 is merely the starting
    // value.
    int16 lowAfter, upperAfter, markAfter;
  } cases[] = {
      {"level 4 given up for 3", 3, 4, 2, {{4, 2500}, {3, 1000}}, 3, 2, 0},
      {"one link short", 3, 4, 2, {{4, 2499}, {3, 1000}}, 4, 2, 2},
      {"second row of group 4", 3, 4, 2, {{4, 4000}, {3, 20}, {2, 480}}, 3, 2, 0},
      {"level 3 straight to the lowest upper level", 3, 3, 2, {{3, 15000}, {253, 2500}}, -1, 2, 0},
      {"level 1 to one upper level higher", 3, 1, 2, {{1, 3000}, {254, 1500}}, -1, 1, 0},
      {"upper level 253 given up for 254", 3, -1, 2, {{253, 15000}, {254, 3000}}, -1, 1, 0},
      {"upper level 254 given up for 255", 3, -1, 1, {{254, 16000}, {255, 2500}}, -1, 0, 0},
      {"the top level is never given up", 3, -1, 0, {{255, 90000}}, -1, 0, 2},
      // One upper level: levels 0 and 1 would climb above 255 (in a byte:
      // level 0), which the map does not have; they are skipped.
      {"no target above the top", 1, 1, 0, {{1, 3000}, {0, 1500}}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    CRoutingLevelSwitch s;
    Init(s, 0, c.levels);
    // The backward record is used because the first advance after Init examines that one.
    TDirectionLevels& r = s.Record(false);
    r.nLowBound = c.low;
    r.nUpperBound = c.upper;
    SetCounts(r, c.counts);
    s.AdvanceLevels();
    EXPECT_EQ(c.lowAfter, r.nLowBound) << c.what;
    EXPECT_EQ(c.upperAfter, r.nUpperBound) << c.what;
    EXPECT_EQ(c.markAfter, r.nSwitchMark) << c.what;
  }
}

TEST_F(LevelSwitchTest, EveryHundredTwentyEighthLinkAdvancesTheRecordsInTurnBackwardFirst) {
  CRoutingLevelSwitch s;
  Init(s);
  SetCounts(s.Record(true), {{4, 2500}, {3, 1000}});
  SetCounts(s.Record(false), {{4, 2500}, {3, 1000}});
  // Both records are due for a switch; only the calls decide which moves.
  for (int i = 0; i < 127; ++i) s.CountSettled(false, 2);
  EXPECT_EQ(4, s.Record(false).nLowBound);
  s.CountSettled(false, 2);
  EXPECT_EQ(128u, s.GetSettleCount());
  EXPECT_EQ(3, s.Record(false).nLowBound) << "the 128th link examines the backward record";
  EXPECT_EQ(4, s.Record(true).nLowBound);
  // A switch does not clear the counters: the 128 links still stand in their own slot and in the
  // total, which SetCounts had zeroed.
  EXPECT_EQ(128u, s.Record(false).arrCounts[2]);
  EXPECT_EQ(128u, s.Record(false).arrCounts[TDirectionLevels::kTotal]);
  for (int i = 0; i < 128; ++i) s.CountSettled(true, 255);
  EXPECT_EQ(3, s.Record(true).nLowBound) << "the 256th the forward one";
  EXPECT_EQ(128u, s.Record(true).arrCounts[5]);
}

TEST_F(LevelSwitchTest, LinksAboveTheBoundsOrPastTheSettleLimitAreRefusedExceptInScaledMode) {
  CRoutingLevelSwitch s;
  Init(s);
  TDirectionLevels& f = s.Record(true);
  // Low bound 2 admits levels 0 to 2 and upper bound 1 admits 255 and 254. Level 253 needs an
  // upper bound of 2, which the backward record still has from Init.
  f.nLowBound = 2;
  f.nUpperBound = 1;
  struct Case {
    uint8 level;
    bool refused;
  } cases[] = {{0, false}, {2, false}, {3, true}, {4, true}, {255, false}, {254, false}, {253, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.refused, s.IsRefused(true, c.level)) << int(c.level);
    EXPECT_FALSE(s.IsRefused(false, c.level)) << "the backward record is untouched";
  }
  CRoutingLevelSwitch scaled;
  Init(scaled, 2);
  scaled.Record(true) = f;
  // With f's bounds copied and the count driven up to the limit, both grounds for refusal are
  // present, and scaled mode has to ignore them.
  for (uint32 i = 0; i < scaled.GetSettleLimit(); i += 1) scaled.CountSettled(true, 0);
  for (const Case& c : cases) EXPECT_FALSE(scaled.IsRefused(true, c.level)) << int(c.level);
  EXPECT_EQ(0, scaled.IsUFEnabled());
  // Outside scaled mode the limit refuses every level.
  for (uint32 i = 0; i < s.GetSettleLimit(); ++i) s.CountSettled(false, 0);
  // These links were all counted backward, yet forward is refused too: the limit covers both
  // directions together and applies once the count equals it.
  EXPECT_TRUE(s.IsRefused(true, 0));
  EXPECT_TRUE(s.IsRefused(false, 0));
}

}  // namespace
