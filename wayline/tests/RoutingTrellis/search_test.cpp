// The Trellis search against a plain Dijkstra with the same costs on seeded
// grids, and its start, dead-end, restriction and stop rules on small
// networks.
#include "support/roadnet/GeneratedGrids.h"
#include "RoutingTrellis/trellis_fixture.h"
#include "support/latch_progress.h"

namespace trellis_test {
namespace {

class TrellisSearchTest : public TrellisTest {};

TEST_F(TrellisSearchTest, RoutesOnSeededGridsAreAsCheapAsThePlainDijkstras) {
  // The search stops once both queues' keys reach the meeting estimate
  // widened by twice the detour percentage (10 % in distance mode, 20 % and
  // more in time mode), not when the best total is proven: a meeting far
  // from the middle of a long route can end it a few links over the optimum.
  struct Case {
    uint32 seed;
    uint32 routeType;    // 0 time, 1 distance
    int allowedLonger;   // routes over the optimum the stop rule explains
  } cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 1, 1}};
  for (const Case& c : cases) {
    TownPlan plan = SpeedGrid(c.seed, 10, 100.0, 0.2, 0.08);
    for (auto& l : plan.links)
      if (c.seed % 2) plan.turnTimes[{int32(&l - &plan.links[0]), int32((&l - &plan.links[0]) + 1)}] = 4;
    std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(plan);
    TrellisCosts costs{plan, *net, c.routeType == 1};
    std::mt19937 rng(c.seed);
    const int32 links = int32(plan.links.size());
    int found = 0, exactTotals = 0, longer = 0;
    for (int pair = 0; pair < 40; ++pair) {
      const int32 a = int32(rng() % uint32(links)), b = int32(rng() % uint32(links));
      if (a == b) continue;
      const TWayPoint s = TrellisWaypoint(*net, a, 0.1 + 0.8 * (rng() % 100) / 100.0, 1);
      const TWayPoint t = TrellisWaypoint(*net, b, 0.1 + 0.8 * (rng() % 100) / 100.0, 2);
      const int64 want = OracleCost(costs, s, a, t, b);
      CRoutingDijkstra d;
      info.nError.store(0);
      const bool ok = Search(d, net.get(), s, t, 0, c.routeType);
      if (want < 0) {
        EXPECT_FALSE(ok) << c.seed << ": " << a << " -> " << b;
        EXPECT_EQ(uint32(eRoutingNoRoute), info.nError.load());
        continue;
      }
      ASSERT_TRUE(ok) << c.seed << ": " << a << " -> " << b << " error " << info.nError.load();
      tq7std::deque<SPathEdgeInf> edges;
      ASSERT_TRUE(d.GetRouteEdges(true, edges));
      EXPECT_EQ(a, net->LinkIndex(edges[0].nTileId, edges[0].nLink & 0x7FFFFFFFu));
      EXPECT_EQ(b, net->LinkIndex(edges[edges.size() - 1].nTileId, edges[edges.size() - 1].nLink & 0x7FFFFFFFu));
      const int64 cost = EdgeListCost(costs, edges, s, t);
      EXPECT_GE(cost, want) << c.seed << ": " << a << " -> " << b;
      if (cost > want) {
        ++longer;
        EXPECT_LE(cost, want + want / 50) << c.seed << ": " << a << " -> " << b << " within 2 %";
      }
      // The total is exact unless the forward search settled the
      // destination link before the backward search re-settled it (then
      // it counts the rest of that link once more).
      EXPECT_GE(int64(d.GetBestTotal()), want);
      exactTotals += int64(d.GetBestTotal()) == want;
      ++found;
    }
    std::printf("seed %u: %d routes, %d over the optimum\n", c.seed, found, longer);
    EXPECT_LE(longer, c.allowedLonger) << c.seed;
    EXPECT_GT(found, 20) << c.seed;
    EXPECT_GT(exactTotals, found / 2) << c.seed;
  }
}

// A line A - B - C - D: links 0 (A-B), 1 (B-C), 2 (C-D), 100 m each.
TownPlan Line(uint8 oneWay1 = 0) {
  TownPlan plan;
  plan.tileWidth = 1 << 20;
  int32 n[4];
  for (int i = 0; i < 4; ++i) n[i] = plan.AddNode(100.0 * i, 0);
  for (int i = 0; i < 3; ++i) plan.AddLink(n[i], n[i + 1]);
  for (TownLink& l : plan.links) l.speedAlong = l.speedAgainst = 36;  // 10 m/s: 100 m = 160
  plan.links[1].oneWay = oneWay1;
  return plan;
}

TEST_F(TrellisSearchTest, WaypointsOnOneLinkMeetOnItOrLeaveAndComeBack) {
  {
    std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(Line());
    const TWayPoint s = TrellisWaypoint(*net, 1, 0.3, 1), t = TrellisWaypoint(*net, 1, 0.7, 2);
    CRoutingDijkstra d;
    ASSERT_TRUE(Search(d, net.get(), s, t));
    tq7std::deque<SPathEdgeInf> edges;
    ASSERT_TRUE(d.GetRouteEdges(true, edges));
    EXPECT_EQ((std::vector<int32>{2, 2}), Links(*net, edges)) << "the link twice, driven along";
  }
  {
    // One way along; the destination lies behind the start.
    TownPlan plan = Line(1);
    // A loop back: D - E - A.
    const int32 e = plan.AddNode(150, 150);
    plan.AddLink(3, e);
    plan.AddLink(e, 0);
    for (TownLink& l : plan.links) l.speedAlong = l.speedAgainst = 36;
    std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(plan);
    const TWayPoint s = TrellisWaypoint(*net, 1, 0.7, 1), t = TrellisWaypoint(*net, 1, 0.3, 2);
    CRoutingDijkstra d;
    ASSERT_TRUE(Search(d, net.get(), s, t));
    tq7std::deque<SPathEdgeInf> edges;
    ASSERT_TRUE(d.GetRouteEdges(true, edges));
    EXPECT_EQ((std::vector<int32>{2, 3, 4, 5, 1, 2}), Links(*net, edges)) << "round the loop";
  }
}

TEST_F(TrellisSearchTest, TheStartDirectionChoosesTheQueuedEdges) {
  std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(Line());
  const TWayPoint s = TrellisWaypoint(*net, 1, 0.5, 1), t = TrellisWaypoint(*net, 0, 0.5, 2);
  struct Case {
    uint8 dir;
    uint32 vehicle;
    bool found;
    std::vector<int32> links;
  } cases[] = {
      {0, 0, true, {-2, -1}},
      {1, 0, true, {2, 3, -3, -2, -1}},  // along first: on to the dead end, back, and on
      {2, 0, true, {-2, -1}},
      {3, 0, false, {}},      // nothing queued for the start
      {3, 2, true, {-2, -1}},  // walking queues both directions
  };
  for (const Case& c : cases) {
    CRoutingDijkstra d;
    info.nError.store(0);
    info.nStartDir = c.dir;
    const bool ok = Search(d, net.get(), s, t, c.vehicle);
    EXPECT_EQ(c.found, ok) << int(c.dir);
    if (!c.found) {
      EXPECT_EQ(uint32(eRoutingNoRoute), info.nError.load());
      continue;
    }
    tq7std::deque<SPathEdgeInf> edges;
    ASSERT_TRUE(d.GetRouteEdges(true, edges));
    EXPECT_EQ(c.links, Links(*net, edges)) << int(c.dir);
  }
  info.nStartDir = 0;
}

TEST_F(TrellisSearchTest, ADeadEndTurnsBackOnTheSameLinkAtFiveMinutes) {
  std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(Line());
  // Start on link 1 heading for B; beyond B only the dead end link 0.
  const TWayPoint s = TrellisWaypoint(*net, 1, 0.5, 1), t = TrellisWaypoint(*net, 2, 0.5, 2);
  info.nStartDir = 2;
  CRoutingDijkstra d;
  ASSERT_TRUE(Search(d, net.get(), s, t));
  info.nStartDir = 0;
  tq7std::deque<SPathEdgeInf> edges;
  ASSERT_TRUE(d.GetRouteEdges(true, edges));
  EXPECT_EQ((std::vector<int32>{-2, -1, 1, 2, 3}), Links(*net, edges));
  // Half of link 1 (80), links 0, 0, 1 (160 each), half of link 2 and the
  // turn back: 300 s, plus its 20 s turn time when the forward search made
  // it (the backward search charges turn times only at junctions).
  const uint32 base = 80 + 3 * 160 + 80 + 4800;
  EXPECT_TRUE(d.GetBestTotal() == base || d.GetBestTotal() == base + 320) << d.GetBestTotal();
}

TEST_F(TrellisSearchTest, OneLinkRoutesGoTheWayTheDestinationLies) {
  std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(Line());
  struct Case {
    double from, to;
    int32 link;  // 0: either way (both meetings cost nothing, the candidates' sort picks one)
    uint32 total;
  } cases[] = {{0.25, 0.75, 2, 80}, {0.75, 0.25, -2, 80}, {0.5, 0.5, 0, 0}};
  for (const Case& c : cases) {
    CRoutingDijkstra d;
    ASSERT_TRUE(Search(d, net.get(), TrellisWaypoint(*net, 1, c.from, 1), TrellisWaypoint(*net, 1, c.to, 2)));
    tq7std::deque<SPathEdgeInf> edges;
    ASSERT_TRUE(d.GetRouteEdges(true, edges));
    const std::vector<int32> got = Links(*net, edges);
    if (c.link)
      EXPECT_EQ((std::vector<int32>{c.link, c.link}), got) << c.from;
    else
      EXPECT_TRUE(got == (std::vector<int32>{2, 2}) || got == (std::vector<int32>{-2, -2})) << c.from;
    EXPECT_EQ(c.total, d.GetBestTotal()) << c.from;
  }
}

TEST_F(TrellisSearchTest, BannedTurnsAreNeverTakenAndOpposedPairsCostThreeMinutes) {
  struct Case {
    bool banForward, banBackward;
    bool found;
    uint32 extra;
  } cases[] = {{false, false, true, 0}, {true, false, false, 0}, {true, true, true, 2880}};
  for (const Case& c : cases) {
    TownPlan plan = Line();
    if (c.banForward) routing_test::BanTurn(plan, 0, 1);
    if (c.banBackward) routing_test::BanTurn(plan, 1, 0);
    std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(plan);
    const TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, 1, 0.5, 2);
    CRoutingDijkstra d;
    info.nError.store(0);
    info.nStartDir = 1;
    EXPECT_EQ(c.found, Search(d, net.get(), s, t)) << c.banForward << c.banBackward;
    info.nStartDir = 0;
    if (c.found) {
      EXPECT_EQ(80u + 80 + c.extra, d.GetBestTotal());
    }
  }
}

TEST_F(TrellisSearchTest, MissingTilesCancelAndNoRouteEndTheSearchWithTheirCodes) {
  TownPlan plan = Line();
  plan.links[1].tile = 1;  // the middle link in a tile of its own
  std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(plan);
  const TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, 2, 0.5, 2);
  net->SetTileMissing(net->TileOfLink(1), true);
  struct Case {
    bool missingTileFails;
    bool cancel;
    uint32 code;
  } cases[] = {{true, false, eRoutingTileMissing}, {false, false, eRoutingTileMissing},
               {false, true, eRoutingCancelledTrellis}};
  for (const Case& c : cases) {
    CRoutingDijkstra d;
    missingTileFails = c.missingTileFails;
    info.nError.store(0);
    info.bUserExit.store(c.cancel ? 1 : 0);
    log->lines.clear();
    EXPECT_FALSE(Search(d, net.get(), s, t));
    EXPECT_EQ(c.code, info.nError.load());
    EXPECT_EQ(0, log->Count("Routing: No Path Found")) << "only when the stop rule ends without candidates";
  }
  info.bUserExit.store(0);
  missingTileFails = false;
  // A link no search can enter: the queues run empty, code 1.
  net->SetTileMissing(net->TileOfLink(1), false);
  TownPlan cut = Line(0);
  cut.links[1].speedAlong = cut.links[1].speedAgainst = 0;
  std::unique_ptr<RoadNetworkDouble> closed = TrellisNetwork(cut);
  CRoutingDijkstra d;
  info.nError.store(0);
  EXPECT_FALSE(Search(d, closed.get(), TrellisWaypoint(*closed, 0, 0.5, 1), TrellisWaypoint(*closed, 2, 0.5, 2)));
  EXPECT_EQ(uint32(eRoutingNoRoute), info.nError.load());
}

TEST_F(TrellisSearchTest, WalkingIgnoresOneWayRulesAndCountsMetres) {
  std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(Line(2));  // link 1 against only
  const TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, 2, 0.5, 2);
  CRoutingDijkstra car;
  info.nError.store(0);
  EXPECT_FALSE(Search(car, net.get(), s, t, 0));
  CRoutingDijkstra walk;
  info.nError.store(0);
  ASSERT_TRUE(Search(walk, net.get(), s, t, 2));
  EXPECT_NEAR(200.0, double(walk.GetBestTotal()), 2.0) << "metres";
  EXPECT_EQ(1200000u, walk.GetLevels().GetSettleLimit()) << "four times the set's limit";
}

// Two generated street grids of 440 x 440 nodes, 5 m apart, that do not
// meet: a walk from one into the other settles both whole (386,320 links
// each, both directions), more than the table's three chunks hold
// (1,200,000 edges for a walk under 5 km): code 6, the three chunks open.
TEST_F(TrellisSearchTest, AWalkThatFillsTheTableEndsWithCodeSix) {
  roadnet_test::GeneratedGrids net(2, 440, 5.0, 50);
  net.formatVersion = kTrellisFormat;
  auto on = [&net](int32 link) {
    const TLinkRoutingData r = net.Generated(link);
    TWayPoint w;
    w.m_nLinkId = int32(r.dwLinkOffset);
    w.m_nLinkTileId = int32(r.nTileId);
    w.m_nDistTotal = r.nLength;
    w.m_nDistFromStart = w.m_nDistToEnd = 0.5 * r.nLength;
    w.m_vLocalPos = w.m_vMatchPos = net.ToLocal(r.ptFirstNode);
    w.m_bRoutingPossible = 1;
    w.SetPosition(r.ptFirstNode);
    return w;
  };
  // The last link of the first grid and the first of the second: 55 m apart.
  TWayPoint s = on(net.LinksPerGrid() - 1), t = on(net.LinksPerGrid());
  s.m_nWaypointNum = 1;
  t.m_nWaypointNum = 2;
  CRoutingDijkstra walk;
  info.nError.store(0);
  EXPECT_FALSE(Search(walk, &net, s, t, 2));
  EXPECT_EQ(uint32(eRoutingGaveUp), info.nError.load()) << walk.GetSettledCount() << " settled, chunks " << walk.GetTable().GetChunkCount();
  EXPECT_EQ(1, log->Count("Failed To Insert Edge - Aborting route"));
  EXPECT_EQ(3u, walk.GetTable().GetChunkCount());
  EXPECT_EQ(1200000u, walk.GetTable().GetInitialSize());
}

// (never armed: it records the values and lets the search on)
using RecordingProgress = wayline_test::LatchProgress;

TEST_F(TrellisSearchTest, ProgressComesEveryTwelveHundredSettledEdgesWithinTheLegsShare) {
  TownPlan plan = SpeedGrid(9, 40, 100.0, 0.0, 0.0);
  for (TownLink& l : plan.links) l.layer = 0;  // no level control in the way
  std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(plan);
  RecordingProgress listener;
  TRoutingProgress record;
  record.pListener = &listener;
  record.nSearchShare = 80;
  record.nPairs = 4;
  progress = &record;
  const int32 last = int32(plan.links.size()) - 1;
  CRoutingDijkstra d;
  const TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, last, 0.5, 2);
  ASSERT_TRUE(Search(d, net.get(), s, t));
  progress = nullptr;
  EXPECT_EQ(1200u, record.nPeriod);
  EXPECT_EQ(80, record.nPass1Share);
  EXPECT_EQ(10, record.nPass2Share);
  ASSERT_GT(d.GetSettledCount(), 2400u);
  EXPECT_LE(listener.values.size(), size_t(d.GetSettledCount() / 1200));
  ASSERT_FALSE(listener.values.empty());
  // Leg 0 of four: 0 .. 20 (80 / 4), rising.
  for (size_t i = 0; i < listener.values.size(); ++i) {
    EXPECT_GE(listener.values[i], 0);
    EXPECT_LE(listener.values[i], 20);
    if (i > 0) {
      EXPECT_GE(listener.values[i], listener.values[i - 1]);
    }
  }
}

}  // namespace
}  // namespace trellis_test
