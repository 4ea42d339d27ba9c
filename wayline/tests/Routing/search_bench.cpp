// Route queries on a 40 x 40 grid: the engine's bidirectional link search
// against Boost.Graph's Dijkstra over the same directed link states, and
// whole runs (matching, search and segments) against the search alone.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <chrono>

#include "Platform/TQ7Platform.h"
#include "RoadNetwork/TestStrings.h"
#include "Routing/search_fixture.h"

namespace {

using namespace roadnet_test;
using namespace routing_test;
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_SearchAgainstBoostDijkstra(benchmark::State& state) {
  tq7Platform::Init(0);
  {
    TownPlan spec = MakeGrid(7, 40, 40, 120.0, 0.0, 0.0);
    auto net = BuildNetwork(spec);
    ScopedMapInstall install(5, net.get());
    TestStrings strings;
    CRoutingEngine* engine = CRoutingEngine::Create();
    engine->Init(FakeReader(), &strings, 5, nullptr, nullptr);
    engine->SetRouteType(1, 0);
    engine->GetWorkBuffer()->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 6000000, false);
    std::vector<int32> len;
    for (int32 i = 0; i < net->LinkCount(); ++i) len.push_back(net->RouteRecord(i).nLength);
    LinkStateDijkstra oracle(spec, len, CostRules{false});
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32> pick(0, net->LinkCount() - 1);
    std::vector<std::pair<int32, int32>> pairs = {{0, net->LinkCount() - 1}};
    while (pairs.size() < 20) pairs.push_back({pick(rng), pick(rng)});
    typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                  boost::property<boost::edge_weight_t, int64>>
        Graph;
    double engineSeconds = 0, boostSeconds = 0;
    int32 within = 0;
    for (auto _ : state) {
      for (const auto& p : pairs) {
        if (p.first == p.second) continue;
        TWayPoint w1 = WaypointOn(*net, p.first, 0.5, 0), w2 = WaypointOn(*net, p.second, 0.5, 1);
        engine->GetPathLinkArray().clear();
        engine->GetConLinkInfoArray().clear();
        auto t0 = Clock::now();
        engine->DoSearchPath_Original(0, engine->GetPathLinkArray(), &w1, &w2);
        auto t1 = Clock::now();
        std::vector<LinkStateDijkstra::Edge> edges =
            oracle.Edges(p.first, w1.m_nDistFromStart, p.second, w2.m_nDistFromStart);
        Graph g(size_t(oracle.NodeCount()));
        for (const auto& e : edges) boost::add_edge(size_t(e.from), size_t(e.to), e.cost, g);
        std::vector<int64> dist(size_t(oracle.NodeCount()));
        const size_t source = spec.links.size() * 2;
        auto t2 = Clock::now();
        boost::dijkstra_shortest_paths(
            g, source,
            boost::distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, g))));
        auto t3 = Clock::now();
        engineSeconds += Seconds(t0, t1);
        boostSeconds += Seconds(t2, t3);
        int64 cost = oracle.Price(DrivingOrder(*net, engine->GetPathLinkArray()), w1.m_nDistFromStart,
                                  w2.m_nDistFromStart);
        within += cost >= 0 && cost <= dist[source + 1] + 130 ? 1 : 0;
      }
    }
    double n = double(state.iterations()) * double(pairs.size());
    state.counters["engine_ms_per_query"] = engineSeconds / n * 1e3;
    state.counters["boost_ms_per_query"] = boostSeconds / n * 1e3;
    state.counters["ratio"] = boostSeconds > 0 ? engineSeconds / boostSeconds : 0;
    state.counters["within_one_link"] = within / n;
    CRoutingEngine::Destroy(engine);
  }
  tq7Platform::Shutdown(0);
}
BENCHMARK(BM_SearchAgainstBoostDijkstra)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
