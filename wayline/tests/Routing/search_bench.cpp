// Route queries: on a 40 x 40 grid the engine's bidirectional link search
// against Boost.Graph's Dijkstra over the same directed link states, both
// one-to-all and stopping at the destination (the like-for-like pair); corner
// to corner on a 200 x 200 grid with main roads every tenth street against a
// plain bidirectional Dijkstra and Boost.Graph's; and whole runs (matching,
// search and segments) against the search alone.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <chrono>
#include <queue>
#include <thread>

#include "Platform/TQ7Platform.h"
#include "support/roadnet/TestStrings.h"
#include "Routing/search_fixture.h"
#include "support/free_memory.h"

namespace {

using namespace roadnet_test;
using namespace routing_test;
// A monotonic clock, so a change of the system time during a run cannot make an interval negative.
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Vertices kept in a vector have the indexes 0 to n-1, which lets a plain vector of distances
// serve as Boost's distance map. The int64 edge weight is the property Dijkstra picks up by
// default, so the calls below pass no weight map.
typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                              boost::property<boost::edge_weight_t, int64>>
    BoostGraph;

// Stops Boost's Dijkstra when the target leaves its queue: a point-to-point
// search like the engine's, on Boost's prebuilt graph.
struct TargetReached {};
class StopAtTarget : public boost::default_dijkstra_visitor {
 public:
  explicit StopAtTarget(size_t target) : m_target(target) {}
  // Boost calls this when a vertex is taken from the queue. Edge costs are not negative, so the
  // target's distance is final at that moment; stopping earlier, when the target is first reached,
  // could return a longer route. The exception is what breaks out of Boost's loop.
  void examine_vertex(size_t u, const BoostGraph&) const {
    if (u == m_target) throw TargetReached();
  }

 private:
  size_t m_target;
};

// Boost's distance from source to target with the early exit; dist holds
// one entry per vertex.
int64 BoostPointToPoint(const BoostGraph& g, size_t source, size_t target, std::vector<int64>& dist) {
  try {
    // Boost sets every distance to infinity before it starts, so dist needs the right size but no
    // values. Distances are written straight into the caller's vector and therefore survive the
    // exception.
    boost::dijkstra_shortest_paths(
        g, source,
        boost::distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, g)))
            .visitor(StopAtTarget(target)));
  } catch (const TargetReached&) {
  }
  // With an unreachable target nothing is thrown: the queue runs empty and this is the int64
  // maximum.
  return dist[target];
}

// An engine bound to the network under mapId, shortest type, with a work
// buffer of the size (none for 0).
CRoutingEngine* ShortestEngine(uint32 mapId, TestStrings& strings, uint32 buffer) {
  // The caller owns the engine and hands it to CRoutingEngine::Destroy. The callers install their
  // network under mapId before they come here.
  CRoutingEngine* engine = CRoutingEngine::Create();
  engine->Init(FakeReader(), &strings, mapId, nullptr, nullptr);
  // Type 1 prices links in metres, the unit of CostRules{false} and of StateGraph, so costs can be
  // compared directly.
  engine->SetRouteType(1, 0);
  if (buffer) C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, buffer, false);
  return engine;
}

void BM_SearchAgainstBoostDijkstra(benchmark::State& state) {
  // The block below ends before Shutdown, so the network, its installation and the strings are
  // gone while the platform is still up.
  tq7Platform::Init(0);
  {
    // No one-way links and no bans: 2 x 40 x 39 = 3,120 links, all open both ways, so every pair
    // has a route.
    TownPlan plan = MakeGrid(7, 40, 40, 120.0, 0.0, 0.0);
    auto net = BuildNetwork(plan);
    ScopedMapInstall install(5, net.get());
    TestStrings strings;
    CRoutingEngine* engine = ShortestEngine(5, strings, 6000000);
    std::vector<int32> len;
    // Lengths come from the network's records, not from the plan's coordinates, so the oracle
    // prices the same metres the engine reads.
    for (int32 i = 0; i < net->LinkCount(); ++i) len.push_back(net->RouteRecord(i).nLength);
    LinkStateDijkstra oracle(plan, len, CostRules{false});
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32> pick(0, net->LinkCount() - 1);
    // The first pair runs from the first link to the last, which lie at opposite corners; the
    // fixed seed draws the rest.
    std::vector<std::pair<int32, int32>> pairs = {{0, net->LinkCount() - 1}};
    while (pairs.size() < 20) pairs.push_back({pick(rng), pick(rng)});
    typedef BoostGraph Graph;
    double engineSeconds = 0, boostSeconds = 0, pointSeconds = 0, readSeconds = 0;
    int32 within = 0, sameAsBoost = 0;
    int64 reads = 0;
    TLinkRoutingData record;
    for (auto _ : state) {
      for (const auto& p : pairs) {
        // The oracle's graph has no edge for a trip that stays on one link, so such a pair has no
        // cost to compare with.
        if (p.first == p.second) continue;
        TWayPoint w1 = WaypointOn(*net, p.first, 0.5, 0), w2 = WaypointOn(*net, p.second, 0.5, 1);
        // DrivingOrder reads the whole array after the search, so it may hold no links of the
        // previous pair.
        engine->GetPathLinkArray().clear();
        engine->GetConLinkInfoArray().clear();
        // Taken anew for each pair, so the replayed reads further down never count as reads of a
        // search.
        const int32 callsBefore = net->Calls();
        auto t0 = Clock::now();
        engine->DoSearchPath_Original(0, engine->GetPathLinkArray(), &w1, &w2);
        auto t1 = Clock::now();
        // The search's record reads alone: as many reads of the grid's links, in
        // link order (a lower bound: the search reads them scattered).
        const int32 searchReads = net->Calls() - callsBefore;
        auto r0 = Clock::now();
        for (int32 i = 0; i < searchReads; ++i) {
          // The index wraps round when a search reads more than the grid has: with 3,120 links,
          // read 3,120 is link 0 again.
          const TLinkRoutingData& r = net->RouteRecord(i % net->LinkCount());
          // A link id holds the tile in its upper 32 bits and the offset in its lower 32, the
          // layout StateGraph::Entries takes apart.
          net->ReadLinkRouteData(&record, (int64(r.nTileId) << 32) | r.dwLinkOffset, nullptr);
        }
        auto r1 = Clock::now();
        reads += searchReads;
        readSeconds += Seconds(r0, r1);
        // The partial costs at both ends and the edges into the destination link depend on the
        // pair, so the graph is built per query. That work lies outside the timed spans.
        std::vector<LinkStateDijkstra::Edge> edges =
            oracle.Edges(p.first, w1.m_nDistFromStart, p.second, w2.m_nDistFromStart);
        Graph g(size_t(oracle.NodeCount()));
        for (const auto& e : edges) boost::add_edge(size_t(e.from), size_t(e.to), e.cost, g);
        std::vector<int64> dist(size_t(oracle.NodeCount()));
        // With L links the states take 0 to 2L-1, the source is 2L and the target 2L+1: here 6,240
        // and 6,241.
        const size_t source = plan.links.size() * 2;
        auto t2 = Clock::now();
        boost::dijkstra_shortest_paths(
            g, source,
            boost::distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, g))));
        auto t3 = Clock::now();
        std::vector<int64> pointDist(size_t(oracle.NodeCount()));
        auto t4 = Clock::now();
        const int64 pointCost = BoostPointToPoint(g, source, source + 1, pointDist);
        auto t5 = Clock::now();
        // Checks that the early exit did not change the answer of the full search.
        sameAsBoost += pointCost == dist[source + 1] ? 1 : 0;
        engineSeconds += Seconds(t0, t1);
        boostSeconds += Seconds(t2, t3);
        pointSeconds += Seconds(t4, t5);
        // Price walks the engine's links by the oracle's rules and gives -1 for a broken sequence
        // or one of fewer than two links, which the next check then rejects.
        int64 cost = oracle.Price(DrivingOrder(*net, engine->GetPathLinkArray()), w1.m_nDistFromStart,
                                  w2.m_nDistFromStart);
        // Nodes 120 m apart, each moved by up to 3 m per axis, give links of at most about 126 m,
        // so 130 allows for one link: an optimum of 9,000 accepts up to 9,130. The sum relies on a
        // reachable target, since adding to the int64 maximum would overflow.
        within += cost >= 0 && cost <= dist[source + 1] + 130 ? 1 : 0;
      }
    }
    double n = double(state.iterations()) * double(pairs.size());
    state.counters["engine_ms_per_query"] = engineSeconds / n * 1e3;
    state.counters["boost_ms_per_query"] = boostSeconds / n * 1e3;
    state.counters["ratio"] = boostSeconds > 0 ? engineSeconds / boostSeconds : 0;
    // The like-for-like pair: Boost stopping at the destination.
    state.counters["boost_p2p_ms_per_query"] = pointSeconds / n * 1e3;
    state.counters["ratio_to_p2p"] = pointSeconds > 0 ? engineSeconds / pointSeconds : 0;
    state.counters["p2p_same_cost"] = sameAsBoost / n;
    // How much of the engine's time its map reader takes.
    state.counters["reads_per_query"] = double(reads) / n;
    state.counters["read_share_of_engine"] = engineSeconds > 0 ? readSeconds / engineSeconds : 0;
    state.counters["within_one_link"] = within / n;
    // The engine goes while the network and strings it was given still exist.
    CRoutingEngine::Destroy(engine);
  }
  tq7Platform::Shutdown(0);
}
// One iteration already covers the whole list of pairs. The library's own time also includes
// building graphs and checking costs, so the counters are the figures to compare.
BENCHMARK(BM_SearchAgainstBoostDijkstra)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CornerToCornerOnA200Grid(benchmark::State& state) {
  tq7Platform::Init(0);
  {
    TownPlan plan = MainRoadGrid(200);
    auto net = BuildNetwork(plan);
    ScopedMapInstall install(6, net.get());
    TestStrings strings;
    CRoutingEngine* engine = ShortestEngine(6, strings, 10485760);
    // Built once from the network's records, before any timing: 79,600 links make 159,200 states.
    StateGraph graph(*net);
    const int32 a = 0, b = net->LinkCount() - 1;
    std::vector<std::pair<int32, int64>> fwd, bwd;
    // The forward seeds are both directions of link a; the backward seeds are the states from
    // which link b can be entered. Both carry half a link's length.
    graph.Seeds(a, b, fwd, bwd);
    typedef BoostGraph Graph;
    // Boost's graph: the states, a source before the start and a target.
    const size_t source = graph.out.size(), target = source + 1;
    Graph g(source + 2);
    // An edge weighs the length of the link it enters, as in the plain search.
    for (size_t u = 0; u < graph.out.size(); ++u)
      for (const auto& e : graph.out[u]) boost::add_edge(u, size_t(e.first), e.second, g);
    // Source and target edges stand in for the seeds, so a distance to the target is half of a,
    // the links between and half of b, the sum the plain search minimises.
    for (const auto& sd : fwd) boost::add_edge(source, size_t(sd.first), sd.second, g);
    for (const auto& sd : bwd) boost::add_edge(size_t(sd.first), target, sd.second, g);
    double engineSeconds = 0, plainSeconds = 0, boostSeconds = 0, pointSeconds = 0;
    int64 engineCost = -1, plainCost = -1, boostCost = -1, pointCost = -1;
    for (auto _ : state) {
      TWayPoint w1 = WaypointOn(*net, a, 0.5, 0), w2 = WaypointOn(*net, b, 0.5, 1);
      engine->GetPathLinkArray().clear();
      engine->GetConLinkInfoArray().clear();
      auto t0 = Clock::now();
      bool found = engine->DoSearchPath_Original(0, engine->GetPathLinkArray(), &w1, &w2);
      auto t1 = Clock::now();
      // Timed with the allocation of its own distance tables, but not with the building of the
      // graph.
      plainCost = graph.Bidirectional(fwd, bwd);
      auto t2 = Clock::now();
      std::vector<int64> dist(source + 2);
      boost::dijkstra_shortest_paths(
          g, source,
          boost::distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, g))));
      auto t3 = Clock::now();
      boostCost = dist[target];
      std::vector<int64> pointDist(source + 2);
      auto t4 = Clock::now();
      pointCost = BoostPointToPoint(g, source, target, pointDist);
      auto t5 = Clock::now();
      engineSeconds += Seconds(t0, t1);
      plainSeconds += Seconds(t1, t2);
      boostSeconds += Seconds(t2, t3);
      pointSeconds += Seconds(t4, t5);
      engineCost = 0;
      if (found) {
        std::vector<int32> seq = DrivingOrder(*net, engine->GetPathLinkArray());
        // The end links are left out here and added as halves below, each rounded down as in
        // Seeds. Lengths 101, 100, 99 and 100 give 199 + 50 + 50 = 299.
        for (size_t i = 1; i + 1 < seq.size(); ++i) engineCost += graph.Length(seq[i]);
        engineCost += graph.Length(a) / 2 + graph.Length(b) / 2;
      } else {
        // Keeps a failed search apart from a route of cost 0.
        engineCost = -1;
      }
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    state.counters["plain_bidirectional_ms"] = plainSeconds / n * 1e3;
    state.counters["boost_ms"] = boostSeconds / n * 1e3;
    state.counters["ratio_to_plain"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
    state.counters["ratio_to_boost"] = boostSeconds > 0 ? engineSeconds / boostSeconds : 0;
    state.counters["boost_p2p_ms"] = pointSeconds / n * 1e3;
    state.counters["ratio_to_boost_p2p"] = pointSeconds > 0 ? engineSeconds / pointSeconds : 0;
    state.counters["boost_p2p_m"] = double(pointCost);
    // Costs are those of the last iteration, while times are averages over the iterations.
    state.counters["engine_m"] = double(engineCost);
    state.counters["optimum_m"] = double(plainCost);
    state.counters["boost_m"] = double(boostCost);
    CRoutingEngine::Destroy(engine);
  }
  tq7Platform::Shutdown(0);
}
BENCHMARK(BM_CornerToCornerOnA200Grid)->Iterations(2)->Unit(benchmark::kMillisecond);

// A fixed 536,870,912 bytes, so the figure does not vary with the machine.
int64 HostFreeMemory() { return int64(512) << 20; }

// Whole runs (matching of two points, the search, the tracing and the
// segments) against the search alone on the same matched waypoints.
void BM_WholeRunAgainstSearch(benchmark::State& state) {
  tq7Platform::Init(0);
  {
    TownPlan plan = MainRoadGrid(int32(state.range(0)));
    auto net = BuildNetwork(plan);
    ScopedMapInstall install(8, net.get());
    TestStrings strings;
    wayline_test::ReplaceFreeMemory(&HostFreeMemory);
    CRoutingEngine* engine = ShortestEngine(8, strings, 0);
    const int32 n = int32(state.range(0));
    // The first and last node are opposite corners: 0 and 1,599 for n = 40.
    for (int32 node : {0, n * n - 1}) {
      CBaseWaypoint w;
      // The first offset changes sign at the last corner because that node's links run back
      // towards lower columns and rows.
      w.SetPosition(net->MapNear(node, node == 0 ? 50 : -50, 5));
      // Inserting at the current count appends, so waypoint 0 is the start and waypoint 1 the
      // destination.
      engine->GetWaypoints()->InsertWaypoint(w, engine->GetWaypoints()->GetCount(), true);
    }
    double runSeconds = 0, searchSeconds = 0;
    int32 failures = 0;
    for (auto _ : state) {
      auto t0 = Clock::now();
      // The run works on a thread of its own; its error and segments are read once HasThread turns
      // false. Failed checks are counted, not failed runs, so one iteration can add up to three.
      if (!engine->StartRouteComputing(nullptr, false)) ++failures;
      while (engine->HasThread()) std::this_thread::yield();
      auto t1 = Clock::now();
      if (engine->GetError() != 0 || engine->GetPathSegmentSize() == 0) ++failures;
      // The run gave its work buffer back; the search alone gets one of the same size.
      const TRoadNetworkSizes* sizes = net->GetNetworkSizes();
      const uint32 size = CRoutingEngine::WorkBufferSize(sizes ? sizes->nLinksA1 + sizes->nLinksA2 : 0,
                                                         sizes ? sizes->nLinksTotal : 0);
      C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, size, false);
      // Copies of the waypoints the run has matched, so the search alone repeats no matching and
      // cannot alter the engine's own.
      TWayPoint w1 = *engine->GetWaypoints()->GetWaypoint(0), w2 = *engine->GetWaypoints()->GetWaypoint(1);
      // A separate array leaves the path links of the run untouched.
      CPathLinkArray links;
      auto t2 = Clock::now();
      if (!engine->DoSearchPath_Original(0, links, &w1, &w2)) ++failures;
      auto t3 = Clock::now();
      // Given back outside the timed spans, so the next run does not start with this buffer in
      // place.
      C3DFile::GetSearchBuffer(engine->GetMapId())->Release();
      runSeconds += Seconds(t0, t1);
      searchSeconds += Seconds(t2, t3);
    }
    const double k = double(state.iterations());
    state.counters["run_ms"] = runSeconds / k * 1e3;
    state.counters["search_ms"] = searchSeconds / k * 1e3;
    // A run of 30 ms over a search of 20 ms gives 1.5: half a search's time goes to everything
    // else.
    state.counters["run_over_search"] = searchSeconds > 0 ? runSeconds / searchSeconds : 0;
    state.counters["failures"] = failures;
    CRoutingEngine::Destroy(engine);
    wayline_test::ReplaceFreeMemory(nullptr);
  }
  tq7Platform::Shutdown(0);
}
// The argument is the grid's side: 40 gives 3,120 links and 200 gives 79,600, which shows how the
// ratio changes with size.
BENCHMARK(BM_WholeRunAgainstSearch)->Arg(40)->Arg(200)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
