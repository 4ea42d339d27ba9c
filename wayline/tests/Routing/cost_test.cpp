// Link costs, turn costs and time windows of the link search.
#include "Routing/routing_fixture.h"
#include "Routing/search_fixture.h"

namespace routing_test {
namespace {

struct AvoidTolls : FixedRouteOptions {
  AvoidTolls() { SetAvoidTollRoads(true); }
};

class CostTest : public TownEngineTest {
 protected:
  static TLinkRoutingData Link(int32 length, uint8 speedClass, uint8 layer, uint16 extra = 0) {
    TLinkRoutingData r;
    r.dwLinkOffset = 16;
    r.nTileId = 0x100000;
    r.nLength = length;
    r.uiLayer = layer;
    r.wAttributes = uint16(eRouteAttrCar | eRouteAttrThroughTraffic | extra | (speedClass << 12));
    return r;
  }
};

TEST_F(CostTest, FactorsOfTheCostTable) {
  struct Case {
    uint32 routeType, vehicle;
    uint8 speedClass, layer;
    uint16 extra;
    bool avoidTolls;
    float factor;
  } cases[] = {
      {0, 0, 3, 3, 0, false, 1000.0f / 60},            // 60 km/h: 1000 m cost 16667 (60 s)
      {0, 0, 5, 2, 0, false, 25.0f},                   // class 5 on layer 2: 30 + 10 km/h
      {0, 0, 5, 3, 0, false, 1000.0f / 30},            // on layer 3 no bonus
      {0, 0, 8, 1, 0, false, 1000.0f / 30},            // above 6 capped to 6 on layers below 3 (20 + 10)
      {0, 2, 0, 0, 0, false, 1000.0f / 5},             // pedestrian: speed 9, no caps
      {0, 0, 3, 3, eRouteAttrToll, true, 1000.0f},     // avoided toll road, fastest
      {1, 0, 3, 3, eRouteAttrToll, true, 1000.0f},     // avoided toll road, shortest
      {1, 0, 3, 3, eRouteAttrToll, false, 1.0f},       // shortest without the avoid flag
  };
  AvoidTolls avoid;
  for (const Case& c : cases) {
    e->SetRouteOptions(c.avoidTolls ? &avoid : &options, nullptr);
    e->SetRouteType(c.routeType, c.vehicle);
    TLinkRoutingData r = Link(1000, c.speedClass, c.layer, c.extra);
    float f = e->GetLinkCostFactor(r, 1, 0, nullptr, 1);
    EXPECT_FLOAT_EQ(c.factor, f) << int(c.speedClass) << " " << int(c.layer);
  }
  e->SetRouteOptions(&options, nullptr);
  e->SetRouteType(0, 0);
  TLinkRoutingData r = Link(1000, 3, 3);
  EXPECT_EQ(16667, TQ7RoundHalfAway(1000 * e->GetLinkCostFactor(r, 1, 0, nullptr, 1)));
  // Speed mode gives km/h.
  EXPECT_FLOAT_EQ(40.0f, e->GetLinkCostFactor(Link(10, 5, 2), 0, 0, nullptr, 1));
}

// Turn costs at the town's junctions, counted from the connected links.
TEST_F(CostTest, TurnCostsByTheOtherLinksAtTheNode) {
  TLinkRoutingData base = Link(200, 5, 2);
  // A link with two connections at its start node: p (the previous link) and one other.
  auto junction = [&](uint8 otherLayer, int32 others, uint8 leading) {
    TLinkRoutingData r = base;
    r.arrConnected.clear();
    TConnectedLink prev;
    prev.nLinkId = 999;
    prev.uiLayer = leading;
    r.arrConnected.push_back(prev);
    for (int32 i = 0; i < others; ++i) {
      TConnectedLink o;
      o.nLinkId = 1000 + i;
      o.uiLayer = otherLayer;
      r.arrConnected.push_back(o);
    }
    r.nConnectedAtStart = uint8(1 + others);
    r.nConnectedAtEnd = 0;
    return r;
  };
  struct Case {
    uint8 layer, leading, otherLayer;
    int32 others, units;
  } cases[] = {
      {2, 2, 2, 1, 556},   // same layer, one other: 2 s
      {2, 2, 2, 2, 2778},  // same layer, two others: 10 s
      {2, 2, 2, 0, 0},
      {3, 2, 3, 2, 5556},  // onto a less important layer, two other links: 20 s
      {3, 2, 3, 1, 2778},  // one other link: 10 s
      {1, 2, 2, 2, 1111},  // onto a more important layer: 4 s
  };
  for (const Case& c : cases) {
    TLinkRoutingData r = junction(c.otherLayer, c.others, c.leading);
    r.uiLayer = c.layer;
    EXPECT_EQ(c.units, e->GetTurnCost(r, 999, c.leading, 1, 1)) << int(c.layer) << " " << c.others;
  }
  // A turn back on the link itself, and the apply flag.
  EXPECT_EQ(5556, e->GetTurnCost(base, (int64(base.nTileId) << 32) | base.dwLinkOffset, 2, 1, 1));
  EXPECT_EQ(20, e->GetTurnCost(base, (int64(base.nTileId) << 32) | base.dwLinkOffset, 2, 1, 0));
  EXPECT_EQ(0, e->GetTurnCost(base, 999, 2, 0, 1));
}

// The school street's window (07:00-09:00, Monday to Friday) on the test clock
// (Monday 29 December 2025, 09:20 UTC).
TEST_F(CostTest, TimeWindowsOnTheTestClock) {
  const TLinkRoutingData& school = net->RouteRecord(town.schoolStreet);
  ASSERT_FALSE(school.arrRestrictions.empty());
  const TRestrictionEntry& entry = school.arrRestrictions[0];
  e->SetRouteType(0, 0);
  // Now (09:20) the window is over: the street is open.
  EXPECT_FALSE(e->IsTimeConditionActive(entry, 1, 0));
  EXPECT_TRUE(e->IsLinkOpen(school, 1));
  // Without a searched leg the backward search assumes no trip: 09:20.
  TRestrictionEntry later = entry;
  later.arrWindows[0].nStartMinute = 9 * 60 + 30;
  later.arrWindows[0].nEndMinute = 9 * 60 + 40;
  EXPECT_FALSE(e->IsTimeConditionActive(later, 1, 0));
  EXPECT_FALSE(e->IsTimeConditionActive(later, 0, 0)) << "nothing elapsed: now";
  EXPECT_FALSE(e->IsTimeConditionActive(later, 0, 1)) << "no leg: now";
  // Forward: an elapsed cost of 600 s of driving moves 09:20 to 09:30.
  EXPECT_TRUE(e->IsTimeConditionActive(later, 1, TQ7RoundHalfAway(600 * 277.7777777)));
  // Inverted window, and a weekday outside the mask.
  TRestrictionEntry inverted = later;
  inverted.arrWindows[0].nKind |= 0x10;
  EXPECT_TRUE(e->IsTimeConditionActive(inverted, 1, 0));
  TRestrictionEntry weekend = later;
  weekend.arrWindows[0].nWeekdays = 0x41;
  EXPECT_FALSE(e->IsTimeConditionActive(weekend, 1, TQ7RoundHalfAway(600 * 277.7777777)));
  TRestrictionEntry none;
  EXPECT_FALSE(e->IsTimeConditionActive(none, 1, 0));
}

}  // namespace
}  // namespace routing_test
