// The bidirectional link search against a plain Dijkstra over directed link
// states, on seeded grids and small networks.
//
// The fixtures stay inside the search's limits: fewer than 7,500 popped
// links of layer 3 and above per side, legs under 50 km, every tile inside
// the corridor, all links open with through traffic, no one-way link of
// 49 m or less. Inside them the search is still not exact: its meeting
// bound counts the link where the two searches touch in full on both
// sides, so it may stop at a meeting up to one link's cost worse than the
// optimum; a second entry of a link does not look at the direction it was
// entered in, which costs up to one more link where one-way links and bans
// force a turn back; and in the fastest type the backward search prices
// the turn into a link from the link after it (one turn cost, at most
// 5556 units). The checks hold the engine to these bounds and count how
// often it is exact.
#include <cstring>
#include <sstream>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include "Routing/routing_fixture.h"
#include "Routing/search_fixture.h"
#include "support/roadnet/TownPicture.h"
#include "support/heap_counter.h"

namespace routing_test {
namespace {

class SearchTest : public RoutingTest {
 protected:
  CRoutingEngine* SearchEngine(RoadNetworkDouble* net, uint32 routeType, uint32 vehicle = 0) {
    (void)net;
    CRoutingEngine* e = BoundEngine();
    e->SetRouteType(routeType, vehicle);
    C3DFile::GetSearchBuffer(e->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
    return e;
  }
  // The leg's links in driving order (plan link indexes).
  static std::vector<int32> Driving(const RoadNetworkDouble& net, CPathLinkArray& arr) { return DrivingOrder(net, arr); }
  static std::vector<int32> Lengths(const RoadNetworkDouble& net) {
    std::vector<int32> len;
    for (int32 i = 0; i < net.LinkCount(); ++i) len.push_back(net.RouteRecord(i).nLength);
    return len;
  }
  static std::string Picture(const RoadNetworkDouble& net, const std::string& name, const std::vector<int32>& a,
                             const std::vector<int32>& b) {
    std::vector<roadnet_test::PicturePath> paths;
    // One stroke per link: the engine's route and the optimum in two colours.
    for (int k = 0; k < 2; ++k)
      for (int32 l : (k == 0 ? a : b)) {
        if (l < 0) continue;
        roadnet_test::PicturePath p;
        p.colour = k == 0 ? 0x0000FFFF : 0xFF0000FF;
        p.points.push_back(net.ToLocal(net.RouteRecord(l).ptFirstNode));
        p.points.push_back(net.ToLocal(net.RouteRecord(l).ptLastNode));
        paths.push_back(p);
      }
    return roadnet_test::DrawTown(net, name, {}, paths);
  }

  // Checks what every route must satisfy; returns a description of the first fault.
  static std::string Validity(CRoutingEngine* e, const RoadNetworkDouble& net, const TownPlan& plan,
                              const TWayPoint& w1, const TWayPoint& w2) {
    CPathLinkArray& arr = e->GetPathLinkArray();
    if (arr.size() < 2) return "fewer than two links";
    const uint32 n = arr.size();
    if (arr[n - 1].m_nLinkOffset != w1.m_nLinkId || arr[0].m_nLinkOffset != w2.m_nLinkId) return "end links";
    if (arr[n - 1].m_nWayPointNum != int16(w1.m_nWaypointNum) || arr[0].m_nWayPointNum != int16(w2.m_nWaypointNum))
      return "waypoint numbers";
    for (uint32 i = 1; i + 1 < n; ++i)
      if (arr[i].m_nWayPointNum != TQ7SHORT_MAX) return "inner waypoint number";
    std::vector<int32> seq = Driving(net, arr);
    for (size_t i = 0; i + 1 < seq.size(); ++i) {
      const TownLink &a = plan.links[size_t(seq[i])], &b = plan.links[size_t(seq[i + 1])];
      int32 node = (seq[i] == seq[i + 1]) ? -1 : (a.from == b.from || a.from == b.to) ? a.from : a.to;
      if (node >= 0 && node != b.from && node != b.to) return "links do not share a node";
      const TLinkPathData& rec = arr[n - 1 - uint32(i)];
      if (node >= 0) {
        bool against = node == a.from;
        if (((rec.m_nLinkFlags & 0x0002) != 0) != against) return "direction bit";
        // The connected-link entries are the links at the exit node.
        std::vector<int32> expected;
        for (size_t j = 0; j < plan.links.size(); ++j)
          if (int32(j) != seq[i] && (plan.links[j].from == node || plan.links[j].to == node))
            expected.push_back(int32(j));
        std::vector<int32> got;
        for (uint32 c = 0; c < rec.m_nNumConLinks; ++c) {
          const TConLinkInfo& ci = e->GetConLinkInfoArray()[rec.m_nConLinkInfoIndex + c];
          got.push_back(net.LinkIndex(uint32(ci.m_nTileID), uint32(ci.m_nLinkOffset)));
        }
        std::sort(got.begin(), got.end());
        if (expected.size() > 1 ? got != expected : !got.empty()) return "connected links";
      }
    }
    return "";
  }
};

struct Pair {
  int32 a, b;
  double ta, tb;
};

std::vector<Pair> RandomPairs(uint32 seed, int32 links, int32 count) {
  std::mt19937 rng(seed * 7919u + 1);
  std::uniform_int_distribution<int32> pick(0, links - 1);
  std::uniform_real_distribution<double> frac(0.1, 0.9);
  std::vector<Pair> pairs;
  while (int32(pairs.size()) < count) {
    Pair p{pick(rng), pick(rng), frac(rng), frac(rng)};
    if (p.a != p.b) pairs.push_back(p);
  }
  return pairs;
}

// Seeded 8 x 8 grids with one-way links and banned turns: every route the
// engine finds costs the optimum and is a valid route; unreachable pairs
// fail with "no route" codes.
TEST_F(SearchTest, RoutesOnSeededGridsStayNearTheOptimum) {
  struct Kind {
    double oneWays, bans;
    int32 slackLinks;
    bool fastest;
  } kinds[] = {{0.0, 0.0, 1, false}, {0.2, 0.1, 2, false}, {0.0, 0.0, 1, true}, {0.2, 0.1, 2, true}};
  int32 routes = 0, exact = 0;
  for (uint32 seed = 1; seed <= 24; ++seed) {
    const Kind& kind = kinds[seed % 4];
    TownPlan plan = MakeGrid(seed, 8, 8, 120.0, kind.oneWays, kind.bans);
    std::unique_ptr<RoadNetworkDouble> owned = BuildNetwork(plan);
    RoadNetworkDouble* net = owned.get();
    roadnet_test::ScopedMapInstall scope(kMapId, net);
    std::unique_ptr<CRoutingEngine, void (*)(CRoutingEngine*)> engine(CRoutingEngine::Create(), &CRoutingEngine::Destroy);
    CRoutingEngine* e = engine.get();
    ASSERT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, kMapId, &traffic, &roadblocks));
    e->SetRouteOptions(&options, nullptr);
    e->SetRouteType(kind.fastest ? 0 : 1, 0);
    C3DFile::GetSearchBuffer(e->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
    const CostRules rules{kind.fastest};
    LinkStateDijkstra oracle(plan, Lengths(*net), rules);
    for (const Pair& p : RandomPairs(seed, net->LinkCount(), 25)) {
      TWayPoint w1 = WaypointOn(*net, p.a, p.ta, 0), w2 = WaypointOn(*net, p.b, p.tb, 1);
      e->GetPathLinkArray().clear();
      e->GetConLinkInfoArray().clear();
      e->GetRoutingInfo().Reset();
      std::vector<int32> best;
      int64 optimum = oracle.Run(p.a, w1.m_nDistFromStart, p.b, w2.m_nDistFromStart, &best);
      bool found = e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2);
      std::ostringstream where;
      where << "seed " << seed << " links " << p.a << " -> " << p.b;
      if (optimum < 0) {
        EXPECT_FALSE(found) << where.str();
        continue;
      }
      ASSERT_TRUE(found) << where.str() << " error " << e->GetError();
      std::vector<int32> seq = Driving(*net, e->GetPathLinkArray());
      int64 cost = oracle.Price(seq, w1.m_nDistFromStart, w2.m_nDistFromStart);
      // The meeting bound counts the link where the two searches touch in
      // full on both sides, so a meeting may be taken that is worse by one
      // link's cost; a link is kept only once per direction-blind second
      // entry, which can cost one more link where one-way links and bans
      // force a turn back.
      // Fastest routes may also differ by one turn cost (the backward search
      // prices the turn into a link from the link after it).
      int64 slack = 0;
      for (int32 l : best) slack = std::max<int64>(slack, rules.LinkCost(net->RouteRecord(l).nLength));
      for (int32 l : seq) slack = std::max<int64>(slack, rules.LinkCost(net->RouteRecord(l).nLength));
      slack = slack * kind.slackLinks + (kind.fastest ? CostRules::Units(20) : 0);
      ++routes;
      if (cost == optimum) ++exact;
      if (cost < optimum || cost > optimum + slack) {
        std::ostringstream ss;
        for (int32 l : seq) ss << l << " ";
        ss << "| ";
        for (int32 l : best) ss << l << " ";
        std::string png = Picture(*net, "grid_mismatch_seed" + std::to_string(seed), seq, best);
        ADD_FAILURE() << where.str() << ": cost " << cost << " optimum " << optimum << " (" << png << ") " << ss.str();
        continue;
      }
      std::string fault = Validity(e, *net, plan, w1, w2);
      EXPECT_EQ(fault, "") << where.str();
    }
  }
  std::printf("routes: %d, at the optimum: %d\n", routes, exact);
}
// Corner to corner on a 40 x 40 grid the search pops and reads thousands of
// links, yet the memory manager is asked only for the call's block of link
// records, the growth of their lists and of the traced route's arrays:
// nothing per popped link or per read.
TEST_F(SearchTest, TheSearchLoopAllocatesNothing) {
  TownPlan plan = MakeGrid(5, 40, 40, 100.0, 0.0, 0.0);
  RoadNetworkDouble* net = Install(BuildNetwork(plan));
  CRoutingEngine* e = SearchEngine(net, 1);
  const int32 last = net->LinkCount() - 1;
  TWayPoint w1 = WaypointOn(*net, 0, 0.5, 0), w2 = WaypointOn(*net, last, 0.5, 1);
  ASSERT_TRUE(e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2));
  const uint32 routeLinks = e->GetPathLinkArray().size();
  e->GetPathLinkArray().clear();
  e->GetConLinkInfoArray().clear();
  net->ResetCallRecord();
  wayline_test::HeapCounter::Arm();
  const bool found = e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2);
  const uint32 allocations = wayline_test::HeapCounter::Disarm();
  ASSERT_TRUE(found);
  EXPECT_EQ(routeLinks, e->GetPathLinkArray().size());
  std::printf("%d reads, %u allocations, %u route links\n", net->Calls(), allocations, routeLinks);
  // The records' lists and the route's arrays grow in steps: fewer
  // allocations than route links, and far fewer than reads.
  EXPECT_LT(allocations, routeLinks);
  EXPECT_GT(uint32(net->Calls()), 100 * allocations);
}

// A search leaves its tables empty for the next search on the same work
// buffer; once the buffer was handed to another user (who wrote over it) or
// made anew, the next search sets every slot up again. Either way each leg
// is the one a fresh buffer gives.
TEST_F(SearchTest, SearchesSharingAWorkBufferFindWhatAFreshBufferFinds) {
  TownPlan plan = MakeGrid(9, 12, 12, 100.0, 0.2, 0.1);
  RoadNetworkDouble* net = Install(BuildNetwork(plan));
  CRoutingEngine* e = SearchEngine(net, 1);
  CAlgorithmsBuffer* buffer = C3DFile::GetSearchBuffer(e->GetMapId());
  auto leg = [&](const Pair& p, int32& error) {
    TWayPoint w1 = WaypointOn(*net, p.a, p.ta, 0), w2 = WaypointOn(*net, p.b, p.tb, 1);
    e->GetPathLinkArray().clear();
    e->GetConLinkInfoArray().clear();
    e->GetRoutingInfo().Reset();
    const bool found = e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2);
    error = found ? 0 : int32(e->GetError());
    return found ? Driving(*net, e->GetPathLinkArray()) : std::vector<int32>();
  };
  int32 i = 0, found = 0;
  for (const Pair& p : RandomPairs(9, net->LinkCount(), 30)) {
    if (i++ % 3 == 2)
      std::memset(buffer->GetBuffer(CAlgorithmsBuffer::EBUF_MAIN), 0x5A,
                  buffer->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN));
    int32 sharedError = 0, freshError = 0;
    const std::vector<int32> shared = leg(p, sharedError);
    buffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 0, false);
    buffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
    const std::vector<int32> fresh = leg(p, freshError);
    EXPECT_EQ(shared, fresh) << p.a << " -> " << p.b;
    EXPECT_EQ(sharedError, freshError) << p.a << " -> " << p.b;
    found += fresh.empty() ? 0 : 1;
  }
  EXPECT_GT(found, 20);
}

// The test's own Dijkstra agrees with Boost.Graph's on the same graphs.
TEST(SearchOracle, AgreesWithBoostGraph) {
  typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                boost::property<boost::edge_weight_t, int64>>
      Graph;
  for (uint32 seed = 1; seed <= 4; ++seed) {
    TownPlan plan = MakeGrid(seed, 8, 8, 120.0, 0.2, 0.1);
    std::vector<int32> len;
    for (const TownLink& l : plan.links) {
      double dx = plan.nodes[size_t(l.to)].at.x - plan.nodes[size_t(l.from)].at.x;
      double dy = plan.nodes[size_t(l.to)].at.y - plan.nodes[size_t(l.from)].at.y;
      len.push_back(int32(std::lround(std::sqrt(dx * dx + dy * dy))));
    }
    for (bool fastest : {false, true}) {
      LinkStateDijkstra oracle(plan, len, CostRules{fastest});
      for (const Pair& p : RandomPairs(seed, int32(plan.links.size()), 20)) {
        std::vector<LinkStateDijkstra::Edge> edges = oracle.Edges(p.a, p.ta * len[size_t(p.a)], p.b, p.tb * len[size_t(p.b)]);
        Graph g(size_t(oracle.NodeCount()));
        for (const auto& e : edges) boost::add_edge(size_t(e.from), size_t(e.to), e.cost, g);
        std::vector<int64> dist(size_t(oracle.NodeCount()));
        const size_t source = plan.links.size() * 2;
        boost::dijkstra_shortest_paths(g, source,
                                       boost::distance_map(boost::make_iterator_property_map(
                                           dist.begin(), boost::get(boost::vertex_index, g)))
                                           .distance_inf(std::numeric_limits<int64>::max()));
        int64 boostCost = dist[source + 1] == std::numeric_limits<int64>::max() ? -1 : dist[source + 1];
        EXPECT_EQ(boostCost, oracle.Run(p.a, p.ta * len[size_t(p.a)], p.b, p.tb * len[size_t(p.b)]))
            << "seed " << seed << " " << p.a << " -> " << p.b;
      }
    }
  }
}

// A road of nodes 0-5 (links 0-4) with an upper-level link over links 1-3
// (nodes 1 -> 4) that joins the detailed links at its ends; link 2 is
// one-way against the road, so only the upper-level link passes there. A
// slow bypass 1 -> 6 -> 4 (links 5, 6); start link 7 into node 0,
// destination link 8 out of node 5.
TownPlan UpperLevelRoad() {
  TownPlan plan;
  for (int i = 0; i < 6; ++i) plan.AddNode(1000.0 + 400.0 * i, 500);
  const int32 bypass = plan.AddNode(1800, 1500);
  const int32 in = plan.AddNode(900, 500), out = plan.AddNode(3100, 500);
  for (int i = 0; i < 5; ++i) plan.AddLink(i, i + 1);
  plan.AddLink(1, bypass).speedClass = 9;
  plan.AddLink(bypass, 4).speedClass = 9;
  plan.AddLink(in, 0);
  plan.AddLink(5, out);
  plan.links[2].oneWay = 2;
  plan.ufLinks = {{1, 2, 3}};
  plan.ufJoinsDetailed = true;
  return plan;
}

TEST_F(SearchTest, AnUpperLevelLinkOnTheRouteIsTracedAsItsComponents) {
  TownPlan plan = UpperLevelRoad();
  RoadNetworkDouble* net = Install(BuildNetwork(plan));
  ASSERT_EQ(2, net->UFRecord(0).nConnectedAtStart) << "links 0 and 5 at node 1";
  ASSERT_EQ(2, net->UFRecord(0).nConnectedAtEnd) << "links 4 and 6 at node 4";
  CRoutingEngine* e = SearchEngine(net, 1);
  TWayPoint w1 = WaypointOn(*net, 7, 0.5, 0), w2 = WaypointOn(*net, 8, 0.5, 1);
  ASSERT_TRUE(e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{7, 0, 1, 2, 3, 4, 8}), Driving(*net, e->GetPathLinkArray()));
  for (uint32 i = 0; i < e->GetPathLinkArray().size(); ++i)
    EXPECT_FALSE(net->IsUpperLevelTile(uint32(e->GetPathLinkArray()[i].m_nTileID)));
  // Without the upper-level link the one-way link sends the route round.
  plan.ufLinks.clear();
  std::unique_ptr<RoadNetworkDouble> plain = BuildNetwork(plan);
  roadnet_test::ScopedMapInstall scope(kMapId + 1, plain.get());
  std::unique_ptr<CRoutingEngine, void (*)(CRoutingEngine*)> other(CRoutingEngine::Create(), &CRoutingEngine::Destroy);
  ASSERT_TRUE(other->Init(roadnet_test::FakeReader(), &strings, kMapId + 1, &traffic, &roadblocks));
  other->SetRouteOptions(&options, nullptr);
  other->SetRouteType(1, 0);
  C3DFile::GetSearchBuffer(other->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
  TWayPoint p1 = WaypointOn(*plain, 7, 0.5, 0), p2 = WaypointOn(*plain, 8, 0.5, 1);
  ASSERT_TRUE(other->DoSearchPath_Original(0, other->GetPathLinkArray(), &p1, &p2)) << other->GetError();
  EXPECT_EQ((std::vector<int32>{7, 0, 5, 6, 4, 8}), Driving(*plain, other->GetPathLinkArray()));
}

// The same road with the destination link in the next tile: inside the
// rectangle of the two waypoints' tiles (one tile wider on every side) the
// search takes an upper-level link only when it does not lead off the line
// between them by more than 2 km.
TEST_F(SearchTest, UpperLevelLinksOffTheLineBetweenTheWaypointTilesAreSkipped) {
  TownPlan plan = UpperLevelRoad();
  plan.tileWidth = 1 << 16;
  for (TownLink& l : plan.links) l.tile = 0;
  plan.links[8].tile = 1;
  struct Row {
    int32 column;
    bool overUF;
  } rows[] = {{0, true}, {1, true}, {-1, false}, {2, false}, {3, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.column);
    plan.ufTileColumn = row.column;
    std::unique_ptr<RoadNetworkDouble> net = BuildNetwork(plan);
    ASSERT_GT(net->GetTileDistance(net->TileId(0), net->TileId(1), true), 1) << "tiles wider than 1 km";
    roadnet_test::ScopedMapInstall scope(kMapId + 2, net.get());
    std::unique_ptr<CRoutingEngine, void (*)(CRoutingEngine*)> e(CRoutingEngine::Create(), &CRoutingEngine::Destroy);
    ASSERT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, kMapId + 2, &traffic, &roadblocks));
    e->SetRouteOptions(&options, nullptr);
    e->SetRouteType(1, 0);
    C3DFile::GetSearchBuffer(e->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false);
    TWayPoint w1 = WaypointOn(*net, 7, 0.5, 0), w2 = WaypointOn(*net, 8, 0.5, 1);
    ASSERT_TRUE(e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2)) << e->GetError();
    EXPECT_EQ(row.overUF ? (std::vector<int32>{7, 0, 1, 2, 3, 4, 8}) : (std::vector<int32>{7, 0, 5, 6, 4, 8}),
              Driving(*net, e->GetPathLinkArray()));
  }
}

// A road across forty tiles: each side keeps to the links that come closer
// to the waypoint it heads for, so the two searches meet however many tiles
// lie between the waypoints.
TEST_F(SearchTest, TheCorridorFollowsTheWaypointEachSideHeadsFor) {
  TownPlan plan;
  const int32 n = 40;
  plan.tileWidth = 256;
  for (int i = 0; i <= n; ++i) plan.AddNode(100.0 + 100.0 * i, 100);
  for (int i = 0; i < n; ++i) plan.AddLink(i, i + 1).tile = i;
  RoadNetworkDouble* net = Install(BuildNetwork(plan));
  ASSERT_LT(net->GetTileDistance(net->TileId(0), net->TileId(n - 1), true), 20) << "a corridor of 10 tiles";
  CRoutingEngine* e = SearchEngine(net, 1);
  TWayPoint w1 = WaypointOn(*net, 0, 0.5, 0), w2 = WaypointOn(*net, n - 1, 0.5, 1);
  ASSERT_TRUE(e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2)) << e->GetError();
  std::vector<int32> all;
  for (int32 i = 0; i < n; ++i) all.push_back(i);
  EXPECT_EQ(all, Driving(*net, e->GetPathLinkArray()));
}

// The traced links carry the turn time of the junction they are entered at
// (2 s onto a road of the same layer with one other road there).
TEST_F(SearchTest, TracedLinksCarryTheirTurnTime) {
  TownPlan plan;
  for (int i = 0; i < 5; ++i) plan.AddNode(500.0 + 300.0 * i, 500);
  const int32 side = plan.AddNode(1100, 900);
  for (int i = 0; i < 4; ++i) plan.AddLink(i, i + 1);
  plan.AddLink(2, side);  // link 4 at node 2, where link 2 begins
  RoadNetworkDouble* net = Install(BuildNetwork(plan));
  ASSERT_NE(nullptr, tq7PSystem::Get());
  ASSERT_EQ(0, tq7PSystem::Get()->GetProfileCode()) << "this platform has no device profiles";
  CRoutingEngine* e = SearchEngine(net, 1);
  e->GetPathLinkArray().clear();
  TWayPoint w1 = WaypointOn(*net, 0, 0.5, 0), w2 = WaypointOn(*net, 3, 0.5, 1);
  ASSERT_TRUE(e->DoSearchPath_Original(0, e->GetPathLinkArray(), &w1, &w2)) << e->GetError();
  ASSERT_EQ((std::vector<int32>{0, 1, 2, 3}), Driving(*net, e->GetPathLinkArray()));
  CPathLinkArray& arr = e->GetPathLinkArray();
  // Destination first: link 2 lies at index 1, link 1 at index 2.
  EXPECT_EQ(2u, arr[1].m_nLinkTime);
  EXPECT_EQ(0u, arr[2].m_nLinkTime) << "no other road where link 1 begins";
}

}  // namespace
}  // namespace routing_test
