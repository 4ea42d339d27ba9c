// Settled-edge states, the Dijkstra search's cost estimates and detour
// allowances, and the tile grid distance between links.
#include <gtest/gtest.h>

#include "Engine/MapRes/MapFormat.h"
#include "Platform/platform_fixture.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "SearchSys/inc/Common/RouteEstimates.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {

// The tests check the numbers that steer the route search: the cost still to go from a link, the
// detour allowance, the state kept per settled edge and the distance between links in tiles. A
// small town network is built afresh for each test, and Estimator places a start at the map origin
// with a destination a chosen distance north. Most expected values are worked out by hand, while
// the meeting-edge test compares EstimateEdge with EstimateLink on the same link. The tile
// distance and the edge states need no estimator.
class RouteEstimatesTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    town = roadnet_test::MakeTown();
    // The network is built from the plan, so the town has to be made first. Tests also use the
    // town to name a link.
    net = std::make_unique<roadnet_test::RoadNetworkDouble>(town.plan, roadnet_test::BuildOptions());
  }
  // Start at the map origin, destination north of it by the given map units
  // (waypoint positions in map units).
  CRutCostEstimator Estimator(int32 north, bool distanceMode = false) {
    TWayPoint a, b;
    a.SetPosition(net->ToMap(vec2i(0, 0)));
    // The town's y axis runs southward, so north is negative here and comes out as a larger map y.
    b.SetPosition(net->ToMap(vec2i(0, -north)));
    // Two different tile ids, so that a mix-up of the start and destination references would show.
    a.m_nLinkTileId = 7;
    b.m_nLinkTileId = 9;
    CRutCostEstimator e;
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(e.Init(net.get(), nullptr, a, b, distanceMode));
    return e;
  }
  roadnet_test::Town town;
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net;
};

TEST_F(RouteEstimatesTest, InitTakesTheWaypointsMapPositionsAndMeasuresWholeKilometres) {
  CRutCostEstimator e = Estimator(4600);
  EXPECT_EQ(vec2i(1155000, 4816000), e.GetStart());
  // 4600 units north of the origin: 4816000 + 4600 = 4820600, with x unchanged.
  EXPECT_EQ(vec2i(1155000, 4820600), e.GetDestination());
  EXPECT_EQ(5u, e.GetStraightKm()) << "5.1 km truncated";
  EXPECT_EQ(7u, e.GetStartRef());
  EXPECT_EQ(9u, e.GetDestinationRef());
}

TEST_F(RouteEstimatesTest, DistanceTermIsSixteenthsOfSecondsAt120OrMetres) {
  CRutCostEstimator e = Estimator(100);
  // The seconds are cut to a whole number before the shift by 4, so results go in steps of 16: 29
  // x 16 = 464.
  EXPECT_EQ(464u, e.DistanceTerm(1000.0)) << "(1000 / 33.33) = 29, << 4";
  EXPECT_EQ(464u, e.DistanceTerm(1000.9)) << "metres truncated first";
  EXPECT_EQ(0u, e.DistanceTerm(0.0));
  EXPECT_EQ(1000u, Estimator(100, true).DistanceTerm(1000.9));
}

TEST_F(RouteEstimatesTest, LinkEstimateMeasuresFromTheChosenEndToTheDirectionsTarget) {
  CRutCostEstimator e = Estimator(9000);
  TLinkRoutingData link;
  // The link is laid backwards, first node on the destination and last node on the start. The
  // final argument picks the last node when true; direction 1 measures to the destination and
  // direction 0 to the start. A matching pair thus has no distance left and returns just the 50
  // passed in.
  link.ptFirstNode = e.GetDestination();
  link.ptLastNode = e.GetStart();
  EXPECT_EQ(50u, e.EstimateLink(1, link, 50, false)) << "forward from the start end, at the destination";
  EXPECT_EQ(50u, e.EstimateLink(0, link, 50, true)) << "backward from the last end, at the start";
  // Both mismatched pairs span the whole 9000 units, about 10 km, so they must agree. The window
  // around 50 + 16 x 300 = 4850 leaves room for the distance calculation.
  const uint32 far = e.EstimateLink(1, link, 50, true);
  EXPECT_EQ(far, e.EstimateLink(0, link, 50, false));
  EXPECT_GT(far, 50u + 16 * 290) << "10 km at 120 km/h is 300 s";
  EXPECT_LT(far, 50u + 16 * 310);
}

TEST_F(RouteEstimatesTest, DetourPercentFollowsSpeedAndDistance) {
  // At low speeds the straight distance over the given seconds decides: 5 km in 514 s is 35 km/h
  // and gives 30. At high speeds the distance decides, and the percentage falls from 35 at 2 km to
  // 10 at 200 km. Under 1 km the answer is 100 whatever the time.
  struct Case {
    int32 north;
    uint32 seconds;
    uint32 percent;
  } cases[] = {
      {800, 100, 100},      // under 1 km
      {4600, 4500, 100},    // 5 km in 75 min: 4 km/h
      {4600, 3600, 40},     // 5 km/h
      {4600, 514, 30},      // 35 km/h
      {4600, 400, 25},      // 45 km/h
      {1800, 1, 35},        // fast, 2 km
      {4600, 0, 30},        // no time counts as fastest, 5 km
      {18000, 1, 25},       // 20 km
      {54000, 1, 20},       // 60 km
      {108000, 1, 15},      // 120 km
      {180000, 1, 10},      // 200 km
  };
  TLinkRoutingData plain, kind9;
  kind9.wAttributes = 0xA123;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.north);
    CRutCostEstimator e = Estimator(c.north);
    EXPECT_EQ(c.percent, e.GetDetourPercent(c.seconds, plain)) << c.seconds;
    EXPECT_EQ(2 * c.percent, e.GetDetourPercent(c.seconds, kind9)) << "road kinds 9 and 10 double it";
    // Distance mode ignores speed, distance and road kind, so even the link that doubles the
    // percentage gets a flat 10.
    EXPECT_EQ(10u, Estimator(c.north, true).GetDetourPercent(c.seconds, kind9)) << "distance mode";
  }
  // The allowance is added twice over: 1000 + 1000 x 2 x 15 / 100 = 1300. In the next check the
  // doubling comes first and wraps to 0, so nothing is added and the bound equals the estimate.
  EXPECT_EQ(1300u, CRutCostEstimator::Bound(1000, 15));
  EXPECT_EQ(0x80000000u, CRutCostEstimator::Bound(0x80000000u, 1)) << "the product wraps in uint32 (e x 2 = 0)";
}

TEST_F(RouteEstimatesTest, EdgeStatesByForm) {
  SSetlEdgeExt ext;
  // Only the forward half is filled in; the backward half keeps its initial values, which must
  // read as not reached.
  ext.forwardPredecessor = kEdgeRoot;
  ext.forwardCost = 500;
  SSetlEdge inlineF, inlineB, extended, none;
  inlineF.state = kEdgeRoot;
  // The extra high bits stand beside the form bit and must not leak into the cost, which has to
  // read as 77.
  inlineF.nFlags = 0x30000000u | SSetlEdge::kForwardInline | 77;
  inlineB.state = reinterpret_cast<TEdgeLink>(&inlineF);
  // 0xFFFFFF is the largest cost that fits the low 24 bits of the flags. Reading it back whole
  // shows that it is not taken for the unreached value 0xFFFFFFFF.
  inlineB.nFlags = SSetlEdge::kBackwardInline | 0xFFFFFF;
  extended.state = reinterpret_cast<TEdgeLink>(&ext);
  extended.nFlags = SSetlEdge::kExtended;
  struct Case {
    const SSetlEdge* edge;
    uint32 forward, backward;
  } cases[] = {{&inlineF, 77, 0xFFFFFFFFu}, {&inlineB, 0xFFFFFFFFu, 0xFFFFFFu}, {&extended, 500, 0xFFFFFFFFu},
               {&none, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.forward, c.edge->GetCost(1));
    EXPECT_EQ(c.backward, c.edge->GetCost(0));
  }
  // Starts at a value none of the edges holds, so the comparison below proves that GetState wrote
  // it.
  TEdgeLink p = 1;
  uint32 cost = 0;
  ASSERT_TRUE(inlineB.GetState(0, p, cost));
  EXPECT_EQ(reinterpret_cast<TEdgeLink>(&inlineF), p) << "predecessors keep the whole pointer";
  EXPECT_FALSE(none.GetState(1, p, cost));
  // An extended edge answers true even for a direction that was not reached, with kEdgeNone as
  // predecessor. A true result alone therefore does not mean that there is a path.
  ASSERT_TRUE(extended.GetState(0, p, cost));
  EXPECT_EQ(kEdgeNone, p);
}

TEST_F(RouteEstimatesTest, MeetingEdgeCostsLessHalfTheLinkAndZeroWhenTooLarge) {
  SSetlEdgeExt ext;
  ext.forwardCost = 1000;
  ext.backwardCost = 0x7FFFFF00u;
  ext.linkCost = 300;
  SSetlEdge edge;
  const int64 id = net->LinkId(town.avenueWest);
  // The 64-bit link id is split: the upper half is the tile, the lower half the link number, which
  // shares its word with the direction bit.
  edge.nTileId = uint32(uint64(id) >> 32);
  edge.nLink = uint32(id) | SSetlEdge::kDirectionBit;
  edge.state = reinterpret_cast<TEdgeLink>(&ext);
  edge.nFlags = SSetlEdge::kExtended;
  CRutCostEstimator e = Estimator(4600);
  // Along the digitisation: forward from the link's end to the destination,
  // backward from its start to the start point.
  TLinkRoutingData link;
  ASSERT_TRUE(net->ReadLinkRouteData(&link, edge.LinkId(), nullptr));
  uint32 f = 1, b = 1;
  ASSERT_TRUE(e.EstimateEdge(edge, f, b));
  // Half the link's cost is taken off before the distance is added: 1000 - 300 / 2 = 850.
  EXPECT_EQ(e.EstimateLink(1, link, 850, true), f);
  EXPECT_GT(f, 850u) << "the distance term to the destination is added";
  ext.backwardCost = 2000;
  ASSERT_TRUE(e.EstimateEdge(edge, f, b));
  EXPECT_EQ(e.EstimateLink(0, link, 1850, false), b);
  EXPECT_GT(b, 1850u);
  // Taking off 150 leaves exactly 0x7FFFFFFF, the smallest value that is treated as too large.
  ext.backwardCost = 0x7FFFFFFFu + 150;
  ASSERT_TRUE(e.EstimateEdge(edge, f, b));
  EXPECT_EQ(0u, b) << "0x7FFFFFFF or more counts as 0";
  // Makes the next read of route data fail. Both outputs must then be 0 and not keep results of
  // the previous call; f still held a non-zero cost.
  net->FailNext(roadnet_test::RoadNetworkDouble::kReadRoute);
  EXPECT_FALSE(e.EstimateEdge(edge, f, b));
  EXPECT_EQ(0u, f);
  EXPECT_EQ(0u, b);
}

TEST_F(RouteEstimatesTest, TileGridDistanceBetweenLinks) {
  // The tile id goes into the upper half of the link id; the link number 5 is the same throughout,
  // since only tiles matter here.
  auto id = [](uint32 c, uint32 r, uint32 l) { return int64(uint64(TQ7MakeTileId(c, r, l)) << 32 | 5); };
  struct Case {
    int64 a, b;
    bool euclidean;
    uint32 distance;
  } cases[] = {
      {id(3, 4, 6), id(3, 4, 6), false, 1}, {id(3, 4, 6), id(4, 4, 6), false, 2}, {id(3, 4, 6), id(4, 5, 6), false, 3},
      {id(3, 4, 6), id(6, 8, 6), false, 8}, {id(3, 4, 6), id(3, 4, 6), true, 1},
  };
  for (const Case& c : cases) {
    uint32 d = 0;
    EXPECT_TRUE(TQ7TileGridDistance(c.a, c.b, d, c.euclidean));
    EXPECT_EQ(c.distance, d);
    // The arguments are swapped on purpose: the distance must be the same in both directions.
    EXPECT_EQ(c.distance, TQ7EstimateTileDistance(c.b, c.a, c.euclidean));
  }
  uint32 d = 0;
  // The Euclidean form takes the platform's fast length (about 5 for 3, 4).
  EXPECT_TRUE(TQ7TileGridDistance(id(3, 4, 6), id(6, 8, 6), d, true));
  // 1 + 5 = 6, with a tolerance of 1 because the fast length is only approximate.
  EXPECT_NEAR(6.0, double(d), 1.0);
  // Tiles of different levels cannot be compared. The checked form returns false and sets the
  // distance to 0xFFFFFFFF, while the estimate returns 0x7FFFFFFF, so callers must not test both
  // for the same value.
  EXPECT_FALSE(TQ7TileGridDistance(id(3, 4, 6), id(3, 4, 5), d, false));
  EXPECT_EQ(0xFFFFFFFFu, d);
  EXPECT_EQ(0x7FFFFFFFu, TQ7EstimateTileDistance(id(3, 4, 6), id(3, 4, 5), true));
}

}  // namespace
