// Link costs, turn and ferry costs, traffic, roadblocks, one-way and access
// answers, and restriction entries (multi-link chains, time windows) of the
// Trellis search.
#include "RoutingTrellis/trellis_fixture.h"
#include "support/route_traffic.h"

namespace trellis_test {
namespace {

// Bind puts these options in place of the fixture's plain ones when a case asks for traffic, so
// traffic use is the only setting a test switches.
struct TrafficOptions : routing_test::FixedRouteOptions {
  TrafficOptions() { SetUseTraffic(true); }
};

using SpeedTable = wayline_test::RouteTraffic;

using BlockedSet = wayline_test::OpenRoads;

// The attributes admit cars, the second vehicle, pedestrians and through traffic, so a test has to
// take rights away to see a refusal. The speed against defaults to 0, which leaves the link
// without a usable speed in that direction.
TLinkRoutingData Link(uint32 offset, int32 length, uint8 along, uint8 against = 0) {
  TLinkRoutingData r;
  r.dwLinkOffset = offset;
  r.dwRequestedWord = offset;
  r.nTileId = 0x100000;
  r.nLength = length;
  r.nSpeedAlong = along;
  r.nSpeedAgainst = against;
  r.wAttributes = eRouteAttrCar | eRouteAttrSecondVehicle | eRouteAttrPedestrian | eRouteAttrThroughTraffic;
  return r;
}

class CostModelTest : public TrellisTest {
 protected:
  // Rebuilds both objects for a vehicle and route type, so a test may call it repeatedly. The
  // restrictions are initialised first because the cost model receives a pointer to them. Speeds
  // and roadblocks are also passed by pointer, which lets tests change their contents after Bind
  // and see the effect in the next cost.
  void Bind(uint32 vehicle, uint32 routeType, uint16 format = kTrellisFormat, bool traffic = false) {
    prefs.pOptions = traffic ? &trafficOptions : &options;
    restrictions.Init(vehicle, routeType, FixedNow(), 5000);
    cost.Init(&prefs, vehicle, routeType, &speeds, &blocks, format, &restrictions);
  }
  static int64 FixedNow() { return routing_test::FixedNow(); }
  TrafficOptions trafficOptions;
  SpeedTable speeds;
  BlockedSet blocks;
  CRoutingRestrictions restrictions;
  CRoutingCostModel cost;
};

// Time costs count sixteenths of a second: 200 m at 50 km/h take 14.4 s, and 14.4 * 16 = 230.4 is
// cut to 230. At a traffic speed of 30 km/h the same link takes 24 s and costs 384. Both class
// table rows come out one below the 960 and 480 that exactly 60 km/h would give. Distance mode and
// walkers cost the plain length, and 0x7FFFFF marks a link that cannot be driven.
TEST_F(CostModelTest, LinkCostsBySpeedTrafficAndRoadblocks) {
  struct Case {
    const char* what;
    uint32 vehicle, routeType;
    uint16 format;
    bool traffic;
    TLinkRoutingData link;
    int32 trafficSpeed;  // -2: none known
    bool blocked;
    uint32 want;
  } cases[] = {
      {"200 m at 50 km/h", 0, 0, kTrellisFormat, false, Link(16, 200, 50), -2, false, 230},
      {"the speed against", 0, 0, kTrellisFormat, false, Link(17, 200, 0, 50), -2, false, 0x7FFFFF},
      {"class table: 1000 m at class 3", 0, 0, 360, false, Link(18, 1000, 3), -2, false, 959},
      {"class table above 11", 0, 0, 360, false, Link(19, 500, 12), -2, false, 479},
      {"speed 0", 0, 0, kTrellisFormat, false, Link(20, 200, 0), -2, false, 0x7FFFFF},
      {"distance mode", 0, 1, kTrellisFormat, false, Link(21, 1234, 50), -2, false, 1234},
      {"blocked, no traffic byte", 0, 0, kTrellisFormat, false, Link(22, 200, 50), -2, true, 0x7FFFFF},
      {"traffic 0", 0, 0, kTrellisFormat, true, Link(23, 200, 50), 0, false, 0x7FFFFF},
      {"traffic slower", 0, 0, kTrellisFormat, true, Link(24, 200, 50), 30, false, 384},
      {"traffic faster is ignored", 0, 0, kTrellisFormat, true, Link(25, 200, 50), 80, false, 230},
      {"no traffic for walkers", 2, 0, kTrellisFormat, true, Link(26, 200, 50), 0, false, 200},
  };
  for (Case c : cases) {
    Bind(c.vehicle, c.routeType, c.format, c.traffic);
    speeds.speeds.clear();
    blocks.blocked.clear();
    // A case with -2 leaves the table without an entry, which differs from an entry of 0: the
    // former falls back to the link's own speed, the latter closes the link.
    if (c.trafficSpeed != -2) speeds.speeds[c.link.dwLinkOffset] = c.trafficSpeed;
    if (c.blocked) blocks.blocked.insert(c.link.dwLinkOffset);
    // The 99 is a value no case expects, so the check below also proves that the call writes its
    // output when no traffic applies.
    int32 t = 99;
    EXPECT_EQ(c.want, cost.GetLinkCost(c.link, true, t, true)) << c.what;
    // The reported speed is the table's value even where the cost ignores it: traffic of 80 on a
    // 50 km/h link still reports 80. Walkers get -1 although the table holds an entry.
    EXPECT_EQ(c.traffic && c.vehicle != 2 && c.trafficSpeed != -2 ? c.trafficSpeed : -1, t) << c.what;
  }
  // A blocked link with a traffic byte costs the roadblocks' cost.
  TLinkRoutingData jammed = Link(30, 200, 50);
  // The traffic byte alone turns the blocked link from impassable into a very expensive one: 72000
  // s (20 hours) in sixteenths by time, or a flat 500000 in distance mode.
  jammed.nTraffic = 10;
  blocks.blocked = {30};
  int32 t = 0;
  Bind(0, 0);
  EXPECT_EQ(72000u * 16, cost.GetLinkCost(jammed, true, t, true));
  Bind(0, 1);
  EXPECT_EQ(500000u, cost.GetLinkCost(jammed, true, t, true));
  // Walkers go at the walking speed except on ferries.
  Bind(2, 0);
  TLinkRoutingData ferry = Link(31, 100, 20);
  ferry.wAttributes |= 0xA000;
  EXPECT_EQ(5u, cost.GetSpeed(Link(32, 100, 90), true));
  EXPECT_EQ(20u, cost.GetSpeed(ferry, true));
}

// Each turn is charged once per search direction: forward when the link is queued, backward when
// it is settled. Five seconds make 5 * 16 = 80, and boarding a ferry adds 900 s, or 14400.
// Charging a turn at both steps would count it twice.
TEST_F(CostModelTest, TurnFerryAndTrafficTransitionCosts) {
  Bind(0, 0);
  TConnectedLink c;
  c.nTurnTime = 5;
  EXPECT_EQ(80u, cost.GetQueueTurnCost(true, c));
  EXPECT_EQ(0u, cost.GetQueueTurnCost(false, c));
  EXPECT_EQ(80u, cost.GetSettleTurnCost(false, &c, false, false));
  EXPECT_EQ(0u, cost.GetSettleTurnCost(true, &c, false, false));
  // Boarding: forward from a road onto the ferry, backward from the ferry
  // (driven next) back onto this road.
  EXPECT_EQ(14400u, cost.GetSettleTurnCost(true, &c, false, true));
  EXPECT_EQ(0u, cost.GetSettleTurnCost(true, &c, true, true)) << "already on board";
  // The search runs backward here, so the parent on the ferry is driven after this road. Boarding
  // and the turn onto the ferry therefore both fall due at this step.
  EXPECT_EQ(14400u + 80, cost.GetSettleTurnCost(false, &c, true, false));
  EXPECT_EQ(0u, cost.GetFerryPenalty(true, true, false));
  Bind(0, 1);
  EXPECT_EQ(0u, cost.GetSettleTurnCost(true, &c, false, true)) << "distance mode has no fixed costs";
  // Onto traffic data from a link without: 10 s, or 20 s with the flag.
  Bind(0, 0, kTrellisFormat, true);
  // The fields list self before parent, while the call below takes the parent first. Backward, the
  // parent is driven next, so moving onto traffic data means self is -1 and the parent has a
  // speed; the opposite step costs nothing.
  struct Case {
    bool forward;
    int32 self, parent;
    bool flag;
    uint32 want;
  } cases[] = {{true, 40, -1, false, 160}, {true, 40, -1, true, 320}, {true, 40, 30, true, 0},
               {true, -1, -1, true, 0},    {false, -1, 40, false, 160}, {false, 40, -1, true, 0}};
  for (const Case& k : cases)
    EXPECT_EQ(k.want, cost.GetTrafficTransitionPenalty(k.parent, k.self, k.forward, k.flag))
        << k.forward << " " << k.self << " " << k.parent;
}

// One-way value 1 permits driving along the link and 2 against it. A backward search crosses links
// opposite to the driving direction, so the answers swap: entering along a link with value 1 is
// fine forward and wrong backward.
TEST_F(CostModelTest, OneWayAccessAndAvoidedLinks) {
  Bind(0, 0);
  struct Case {
    uint8 oneWay;
    bool forward, enteredAlong;
    bool wrong, start, end;
  } cases[] = {
      {0, true, true, false, true, true},  {1, true, true, false, false, true}, {1, true, false, true, false, true},
      {2, true, true, true, true, false},  {1, false, true, true, true, false}, {2, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    // Both directions get a speed, so that the one-way bits alone decide the outcome.
    TLinkRoutingData l = Link(40, 100, 50, 50);
    l.wAttributes = uint16(l.wAttributes | c.oneWay);
    EXPECT_EQ(c.wrong, cost.IsWrongWay(c.forward, l, c.enteredAlong)) << int(c.oneWay) << c.forward;
    bool s = false, e = false;
    // The sides depend only on the search direction and the one-way bits, not on how the link was
    // entered. Forward with value 1 leaves only the end to expand; backward leaves only the start.
    cost.GetExpandSides(c.forward, l, s, e);
    EXPECT_EQ(c.start, s) << int(c.oneWay) << c.forward;
    EXPECT_EQ(c.end, e) << int(c.oneWay) << c.forward;
  }
  TLinkRoutingData noCars = Link(41, 100, 50);
  noCars.wAttributes = eRouteAttrPedestrian | eRouteAttrThroughTraffic;
  EXPECT_TRUE(cost.GetAccessFlags(noCars).lacksAccess);
  TLinkRoutingData local = Link(42, 100, 50);
  // Cars are admitted but through traffic is not, which makes the link restricted rather than
  // lacking access.
  local.wAttributes = eRouteAttrCar;
  EXPECT_TRUE(cost.GetAccessFlags(local).restricted);
  EXPECT_FALSE(cost.GetAccessFlags(Link(43, 100, 50)).Any());
  // Walkers ignore one-way rules.
  Bind(2, 0);
  TLinkRoutingData oneWay = Link(44, 100, 50);
  oneWay.wAttributes |= 1;
  EXPECT_FALSE(cost.IsWrongWay(true, oneWay, false));
}

TEST_F(CostModelTest, MultiLinkEntriesLookTheirLengthBackAlongTheParentChain) {
  Bind(0, 0);
  // Settled forward chain E0 <- E1 <- E2 <- E3 (E3 the link being left).
  SSetlEdge e[4];
  for (uint32 i = 0; i < 4; ++i) {
    e[i].nTileId = 7;
    e[i].nLink = (100 + i) | 0x80000000u;
    // Each edge's state holds its parent's address, and the root marker ends the chain. Matches
    // follows these links, so the array must outlive the calls below.
    e[i].state = i ? reinterpret_cast<TEdgeLink>(&e[i - 1]) : kEdgeRoot;
    e[i].nFlags = SSetlEdge::kForwardInline | (10 * i);
  }
  TRestrictionEntry m;
  // Bits 12 and up hold the number of links between the entry's first link and the link being
  // left. With 2, Matches goes three edges back from E3 and compares E0 with words 2 and 3; words
  // 0 and 1 name the target. Links 101 and 102 lie on the chain but at the wrong distance, so they
  // do not match.
  m.wFlags = eRestrLeaving | eRestrClassCar | eRestrMultiLink | (2 << 12);  // two intermediate links
  m.dwWord0 = 200;
  m.dwWord1 = 7;
  struct Case {
    uint32 firstLink;
    bool match;
  } cases[] = {{100, true}, {101, false}, {102, false}};
  for (const Case& c : cases) {
    m.dwWord2 = c.firstLink;
    m.dwWord3 = 7;
    EXPECT_EQ(c.match, restrictions.Matches(m, 7, 200, true, &e[3], true, nullptr, 0, false)) << c.firstLink;
  }
  m.dwWord2 = 100;
  EXPECT_FALSE(restrictions.Matches(m, 7, 200, true, &e[2], true, nullptr, 0, false)) << "the chain ends first";
  EXPECT_FALSE(restrictions.Matches(m, 7, 200, false, &e[3], true, nullptr, 0, false)) << "entering role";
  EXPECT_FALSE(restrictions.Matches(m, 7, 201, true, &e[3], true, nullptr, 0, false)) << "other target";
  // Along a trace: the element k + 1 before the current one.
  const SSetlEdge* before[3] = {&e[2], &e[1], &e[0]};
  EXPECT_TRUE(restrictions.Matches(m, 7, 200, true, nullptr, true, before, 3, false));
  // Two intermediate links need the element at index 2, which a trace of two elements does not
  // have.
  EXPECT_FALSE(restrictions.Matches(m, 7, 200, true, nullptr, true, before, 2, false));
}

TEST_F(CostModelTest, OpposedEntriesBecomePenaltiesAndTimeWindowsFollowThePassingTime) {
  TLinkRoutingData l = Link(50, 100, 50);
  TRestrictionEntry leave, enter, other;
  leave.wFlags = eRestrLeaving | eRestrClassCar;
  leave.dwWord0 = 60;
  leave.dwWord1 = 0x100000;
  enter = leave;
  enter.wFlags = eRestrEntering | eRestrClassCar;
  other = leave;
  other.dwWord0 = 61;
  // The unrelated entry sits between the pair, so pairing cannot rely on neighbours. The list
  // stores copies, which keeps the penalty flag out of the local entries reused below.
  for (const TRestrictionEntry& r : {leave, other, enter}) ASSERT_TRUE(l.arrRestrictions.push_back(r));
  restrictions.PairOpposite(l);
  EXPECT_TRUE(l.arrRestrictions[0].wFlags & eRestrPenalty);
  EXPECT_FALSE(l.arrRestrictions[1].wFlags & eRestrPenalty);
  EXPECT_TRUE(l.arrRestrictions[2].wFlags & eRestrPenalty);
  // A window 10:00-11:00 on Mondays; the departure is Monday 09:20 UTC.
  TRestrictionEntry timed = leave;
  timed.wFlags |= eRestrTimed;
  timed.nWindows = 1;
  timed.arrWindows[0].nStartMinute = 600;
  timed.arrWindows[0].nEndMinute = 660;
  timed.arrWindows[0].nWeekdays = 1 << 1;
  // Costs are sixteenths of a second, so 16 * 60 * 60 is one hour and moves the passing time from
  // 09:20 to 10:20, inside the window; 110 minutes give 11:10. Backward, the cost is not added to
  // the estimated time: 257 s plus an hour would be about 10:24 and active, yet the entry must
  // stay inactive.
  struct Case {
    bool forward;
    uint32 cost;
    bool active;
  } cases[] = {
      {true, 0, false},
      {true, 16 * 60 * 60, true},        // an hour into the trip
      {true, 16 * 60 * 110, false},      // past 11:00
      {false, 0, false},                 // backward: 5000 m / 19.444 m/s ahead = 257 s
      {false, 16 * 60 * 60, false},
  };
  Bind(0, 0);
  for (const Case& c : cases) {
    // IsActive takes no time of its own but uses the elapsed cost stored here, so this call has to
    // come first for every link tested.
    restrictions.SetElapsedCost(c.forward, c.cost);
    EXPECT_EQ(c.active, restrictions.IsActive(timed)) << c.forward << " " << c.cost;
  }
  TRestrictionEntry negated = timed;
  // This kind inverts the window, so the entry applies at 09:20 because that lies outside
  // 10:00-11:00.
  negated.arrWindows[0].nKind = 0x10;
  restrictions.SetElapsedCost(true, 0);
  EXPECT_TRUE(restrictions.IsActive(negated));
  TRestrictionEntry walkers = leave;
  walkers.wFlags = eRestrLeaving | eRestrClassPedestrian;
  EXPECT_FALSE(restrictions.IsActive(walkers)) << "another vehicle class";
}

}  // namespace
}  // namespace trellis_test
