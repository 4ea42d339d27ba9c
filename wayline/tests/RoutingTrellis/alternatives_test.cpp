// The alternative-route generator of the Trellis search: its limits, the
// order of the meeting candidates, the lookup of the best one in the
// settled-edge table, the unshared cost along marked chains, and the
// generator and collector of a real search choosing and marking routes.
#include "RoutingTrellis/trellis_fixture.h"
#include "SearchSys/RoutingTrellis/SetlEdgeChain.h"

namespace trellis_test {
namespace {

// A settled-edge table of the search with records put in by key.
struct Table {
  CRutHashTable table;
  Table() {
    table.SetInitialSize(200);
    table.SetLoadFactor(0.7);
    EXPECT_TRUE(table.MoveToNextHT());
  }
  SSetlEdge& Put(uint32 tile, uint32 link) {
    bool found = false;
    SSetlEdge* e = table.FindOrInsert(tile, link, found);
    EXPECT_NE(nullptr, e);
    return *e;
  }
};

TEST(TrellisAlternativeGen, RouteCountsAndSearchBound) {
  CRoutingDjkAlternativeGen gen;
  EXPECT_EQ(5u, gen.routeCount);
  EXPECT_EQ(1200u, gen.GetSearchCostBound(1000));
  for (uint32 count : {0u, 1u}) {
    gen.Init(count, false, 0);
    EXPECT_EQ(1u, gen.routeCount);
    EXPECT_FALSE(gen.IsAlternativesRequested());
  }
  gen.Init(3, false, 0);
  EXPECT_TRUE(gen.IsAlternativesRequested());
  gen.routeCount = 0;
  EXPECT_EQ(1000u, gen.GetSearchCostBound(1000));
  // Percentages of costs above 143 million do not wrap.
  EXPECT_EQ(1300000000u, CRoutingDjkAlternativeGen::Percent(1000000000u, 130));
  // The difference two routes must show: 30 % of the length, at most the cap.
  EXPECT_EQ(3000u, gen.GetDiffThreshold(10000));
  EXPECT_EQ(300000u, gen.GetDiffThreshold(5000000));
}

TEST(TrellisAlternativeGen, LimitsFromTheBestCandidate) {
  const struct {
    uint32 costMode;
    bool capVariant;
    uint32 best;
    uint32 minUnshared, maxFirst, maxLater;
  } cases[] = {
      {1, false, 1000, 300, 1200, 1100},
      {0, false, 100000, 2000, 105000, 105000},
      {2, true, 100000, 2000, 105000, 105000},
      {1, false, 2000000, 300000, 2010000, 2010000},
      {1, true, 2000000, 172800, 2028800, 2028800},
      {1, true, 100000, 30000, 120000, 110000},
  };
  for (const auto& c : cases) {
    Table t;
    SSetlEdge& best = t.Put(7, 9);
    CRoutingDjkMeetCollector collector;
    collector.GetCandidates().push_back(SMeetEdge{1, 2, c.best + 500});
    collector.GetCandidates().push_back(SMeetEdge{7, 9, c.best});
    CRoutingDjkAlternativeGen gen;
    gen.Init(3, c.capVariant, c.costMode);
    ASSERT_TRUE(gen.SetSearchData(&t.table, &collector));
    ASSERT_TRUE(gen.GenerateRoutes_Start());
    EXPECT_EQ(c.minUnshared, gen.minUnsharedCost) << c.best;
    EXPECT_EQ(c.maxFirst, gen.maxCostFirst) << c.best;
    EXPECT_EQ(c.maxLater, gen.maxCostLater) << c.best;
    EXPECT_EQ(&best, gen.bestEdge);
    ASSERT_EQ(1u, collector.GetCandidates().size());
    EXPECT_EQ(1u, collector.GetCandidates().front().key0);
  }
}

TEST(TrellisAlternativeGen, EmptyOrUnknownBestCandidate) {
  Table t;
  t.Put(5, 5);
  CRoutingDjkMeetCollector collector;
  CRoutingDjkAlternativeGen gen;
  gen.Init(3, false, 1);
  gen.SetSearchData(&t.table, &collector);
  gen.minUnsharedCost = 77;
  EXPECT_FALSE(gen.GenerateRoutes_Start());
  EXPECT_EQ(77u, gen.minUnsharedCost) << "limits untouched";
  // One candidate whose edge is in no chunk: taken all the same, list emptied.
  collector.GetCandidates().push_back(SMeetEdge{4, 4, 1000});
  EXPECT_FALSE(gen.GenerateRoutes_Start());
  EXPECT_EQ(nullptr, gen.bestEdge);
  EXPECT_TRUE(collector.GetCandidates().empty());
  EXPECT_EQ(300u, gen.minUnsharedCost);
  EXPECT_EQ(nullptr, gen.GenerateRoutes_GetAlt());
}

TEST(TrellisAlternativeGen, HeapSortOrderOfEqualCosts) {
  const struct {
    std::vector<uint32> costs;
    std::vector<uint32> order;  // key0 of the sorted entries (key0 = input position)
  } cases[] = {
      {{5, 5, 5}, {1, 2, 0}},
      {{5, 5}, {1, 0}},
      {{9, 3, 7, 1}, {3, 1, 2, 0}},
      {{2, 1, 2, 1, 2}, {1, 3, 2, 4, 0}},  // traced by hand through the heap
  };
  for (const auto& c : cases) {
    tq7std::deque<SMeetEdge> list;
    for (uint32 i = 0; i < c.costs.size(); ++i) list.push_back(SMeetEdge{i, 0, c.costs[i]});
    SortMeetEdges(list.begin(), list.end(), &MeetEdgeCostLess);
    std::vector<uint32> got;
    for (uint32 i = 0; i < list.size(); ++i) got.push_back(list[i].key0);
    EXPECT_EQ(c.order, got);
  }
}

// In one table: start <- a <- b <- meet -> c -> d -> end (forward parents to
// the left, backward parents to the right); the meeting edge extended.
struct Chains {
  Table t;
  SSetlEdge &start, &a, &b, &meet, &c, &d, &end;
  SSetlEdgeExt meetExt;
  Chains()
      : start(t.Put(1, 1)), a(t.Put(1, 2)), b(t.Put(1, 3)), meet(t.Put(1, 4)), c(t.Put(1, 5)), d(t.Put(1, 6)),
        end(t.Put(1, 7)) {
    Inline(start, nullptr, 0, true);
    Inline(a, &start, 100, true);
    Inline(b, &a, 250, true);
    Inline(end, nullptr, 0, false);
    Inline(d, &end, 120, false);
    Inline(c, &d, 300, false);
    meetExt.forwardPredecessor = reinterpret_cast<TEdgeLink>(&b);
    meetExt.backwardPredecessor = reinterpret_cast<TEdgeLink>(&c);
    meetExt.forwardCost = 400;
    meetExt.backwardCost = 380;
    meetExt.linkCost = 40;
    meet.nFlags = SSetlEdge::kExtended;
    meet.state = reinterpret_cast<TEdgeLink>(&meetExt);
  }
  static void Inline(SSetlEdge& e, SSetlEdge* parent, uint32 cost, bool forward) {
    e.nFlags = (forward ? SSetlEdge::kForwardInline : SSetlEdge::kBackwardInline) | cost;
    e.state = reinterpret_cast<TEdgeLink>(parent);
  }
  static bool Marked(const SSetlEdge& e) { return (e.nFlags & trellis::kUsedFlag) != 0; }
};

TEST(TrellisAlternativeGen, UnsharedCostAlongMarkedChains) {
  CRoutingDjkAlternativeGen gen;
  {
    Chains g;  // nothing marked: forward + backward - own
    EXPECT_EQ(400u + 380u - 40u, gen.GetUnsharedCost(&g.meet));
  }
  {
    Chains g;  // a and d on produced routes: only the stretch between them
    g.a.nFlags |= trellis::kUsedFlag;
    g.d.nFlags |= trellis::kUsedFlag;
    EXPECT_EQ((400u - 100u) + (380u - 120u) - 40u, gen.GetUnsharedCost(&g.meet));
  }
  {
    Chains g;  // the edge itself marked
    g.meet.nFlags |= trellis::kUsedFlag;
    EXPECT_EQ(0u, gen.GetUnsharedCost(&g.meet));
  }
  {
    Chains g;  // total equal to the own cost
    g.meetExt.forwardCost = g.meetExt.backwardCost = 20;
    Chains::Inline(g.b, &g.a, 0, true);
    Chains::Inline(g.c, &g.d, 0, false);
    g.b.nFlags |= trellis::kUsedFlag;
    g.c.nFlags |= trellis::kUsedFlag;
    EXPECT_EQ(0u, gen.GetUnsharedCost(&g.meet));
  }
  {
    Chains g;  // a record without forward state ends the walk there
    g.a.nFlags = 0;
    g.start.nFlags |= trellis::kUsedFlag;
    EXPECT_EQ(400u + 380u - 40u, gen.GetUnsharedCost(&g.meet));
  }
}

TEST(TrellisAlternativeGen, MarkingARouteStopsAtTheRoutesProducedBefore) {
  {
    Chains g;
    CRoutingDjkAlternativeGen gen;
    gen.Init(3, false, 1);
    EXPECT_EQ(1u, gen.Mark(&g.meet));
    for (const SSetlEdge* e : {&g.start, &g.a, &g.b, &g.meet, &g.c, &g.d, &g.end}) EXPECT_TRUE(Chains::Marked(*e));
    EXPECT_EQ(0u, gen.GetUnsharedCost(&g.meet));
  }
  {
    // b and d already on a route: the walks stop there, start and end stay.
    Chains g;
    g.b.nFlags |= trellis::kUsedFlag;
    g.d.nFlags |= trellis::kUsedFlag;
    CRoutingDjkAlternativeGen gen;
    EXPECT_TRUE(gen.GenerateRoutes_GetAlt_MarkWithFlag(&g.meet, trellis::kUsedFlag));
    EXPECT_TRUE(Chains::Marked(g.meet) && Chains::Marked(g.c));
    EXPECT_FALSE(Chains::Marked(g.a) || Chains::Marked(g.start) || Chains::Marked(g.end));
  }
}

class TrellisAlternativeMarking : public testing_platform::PlatformTest {};

// A forward chain running into a record without forward state: the marking
// fails, and since the route is still handed out the line is verbose only.
TEST_F(TrellisAlternativeMarking, ABrokenChainFailsTheMarkingWithAVerboseLine) {
  Chains g;
  g.a.nFlags = SSetlEdge::kBackwardInline;
  CRoutingDjkAlternativeGen gen;
  EXPECT_FALSE(gen.GenerateRoutes_GetAlt_MarkWithFlag(&g.meet, trellis::kUsedFlag));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_VERBOSE, "Found edge which meets but has no forward parent"));
  EXPECT_EQ(0, log->CountLevel(TQ7_LOG_ERROR, "Found edge which meets"));
}

class TrellisAlternativesTest : public TrellisTest {};

// A search on a street grid asked for three routes: the collector's
// candidates, the generator's limits from the best of them, each
// alternative within the limits with enough cost of its own, and every
// route handed out marked along its chains.
TEST_F(TrellisAlternativesTest, ASearchChoosesAndMarksItsRoutes) {
  const struct {
    uint32 vehicle, routeType;
    uint32 unsharedCap, extraCap;
  } cases[] = {
      {0, 0, 172800, 28800},
      {0, 1, 300000, 10000},
      {3, 0, 2000, 5000},
  };
  uint32 alternatives = 0;
  for (const auto& c : cases) {
    for (uint32 seed : {3u, 8u, 21u}) {
      SCOPED_TRACE(testing::Message() << "vehicle " << c.vehicle << ", type " << c.routeType << ", seed " << seed);
      std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(SpeedGrid(seed, 8, 150, 0.0, 0.0));
      const int32 links = int32(net->LinkCount());
      const TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, links - 1, 0.5, 2);
      CRoutingDijkstra d;
      ASSERT_TRUE(Search(d, net.get(), s, t, c.vehicle, c.routeType, 3)) << info.nError.load();
      const CRoutingDjkAlternativeGen& gen = d.GetAlternatives();
      const CRoutingDjkMeetCollector& meet = d.GetMeetCollector();
      EXPECT_EQ(3u, gen.routeCount);
      EXPECT_TRUE(meet.IsAlternativesWanted());
      EXPECT_EQ(c.unsharedCap, gen.unsharedCap);
      EXPECT_EQ(c.extraCap, gen.extraCap);
      // The best candidate was the collector's best total; the rest follow
      // in ascending order, each below the collector's limit.
      const uint32 best = d.GetBestTotal();
      ASSERT_NE(nullptr, gen.bestEdge);
      EXPECT_EQ(std::min(CRoutingDjkAlternativeGen::Percent(best, 30), gen.unsharedCap), gen.minUnsharedCost);
      EXPECT_EQ(best + std::min(CRoutingDjkAlternativeGen::Percent(best, 20), gen.extraCap), gen.maxCostFirst);
      EXPECT_EQ(best + std::min(CRoutingDjkAlternativeGen::Percent(best, 10), gen.extraCap), gen.maxCostLater);
      EXPECT_EQ(gen.GetSearchCostBound(best), meet.GetTotalLimit());
      const tq7std::deque<SMeetEdge>& left = meet.GetCandidates();
      for (uint32 i = 0; i < left.size(); ++i) {
        EXPECT_LE(best, left[i].cost);
        EXPECT_LT(left[i].cost, meet.GetTotalLimit());
        if (i > 0) {
          EXPECT_LE(left[i - 1].cost, left[i].cost);
        }
      }
      tq7std::deque<SPathEdgeInf> edges;
      ASSERT_TRUE(d.GetRouteEdges(true, edges));
      EXPECT_EQ(gen.bestEdge, d.GetLastRouteEdge());
      d.MarkRouteUsed();
      EXPECT_EQ(1u, gen.routesProduced);
      EXPECT_EQ(0u, gen.GetUnsharedCost(gen.bestEdge)) << "the best route is all shared now";
      for (uint32 k = 0; k < 4; ++k) {
        const uint32 produced = gen.routesProduced;
        if (!d.GetRouteEdges(false, edges)) break;
        SSetlEdge* m = const_cast<SSetlEdge*>(d.GetLastRouteEdge());
        ASSERT_NE(nullptr, m);
        EXPECT_LE(trellis::RouteCostOf(m), produced < 2 ? gen.maxCostFirst : gen.maxCostLater);
        EXPECT_GE(gen.GetUnsharedCost(m), gen.minUnsharedCost);
        EXPECT_GE(edges.size(), 2u);
        d.MarkRouteUsed();
        EXPECT_EQ(produced + 1, gen.routesProduced);
        EXPECT_EQ(0u, gen.GetUnsharedCost(m));
        ++alternatives;
      }
    }
  }
  EXPECT_GE(alternatives, 3u) << "some grids give alternatives";
}

}  // namespace
}  // namespace trellis_test
