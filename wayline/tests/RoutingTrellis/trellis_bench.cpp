// Trellis route queries on a 200 x 200 street grid (speeds 30-100 km/h)
// against a plain Dijkstra over directed links with the same costs: time
// per query, settled edges and peak table memory.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Platform/TQ7Platform.h"
#include "RoutingTrellis/trellis_fixture.h"

namespace {

using namespace trellis_test;
// Times the Trellis search and the plain Dijkstra on the same waypoint pairs of one generated
// grid, then reports averages per query as counters. Each pair is searched first and costed by
// OracleCost afterwards, with three clock readings separating the two. The oracle's total also
// decides whether the route found was the cheapest.
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_TrellisAgainstPlainDijkstra(benchmark::State& state) {
  tq7Platform::Init(0);
  {
    // The block ends before Shutdown, so the network and plan are destroyed while the platform is
    // still up.
    const int32 n = int32(state.range(0));
    TownPlan plan = SpeedGrid(3, n, 100.0, 0.1, 0.02);
    std::unique_ptr<RoadNetworkDouble> net = TrellisNetwork(plan);
    TrellisCosts costs{plan, *net, false};
    std::mt19937 rng(5);
    const int32 links = int32(plan.links.size());
    std::vector<std::pair<int32, int32>> pairs = {{0, links - 1}};
    while (pairs.size() < 10) pairs.push_back({int32(rng() % uint32(links)), int32(rng() % uint32(links))});
    TRoutePreferences prefs;
    TRoutingInfo info;
    double trellisSeconds = 0, plainSeconds = 0, settled = 0, tableBytes = 0, peakQueue = 0;
    int32 queries = 0, exact = 0;
    for (auto _ : state) {
      for (const auto& p : pairs) {
        // OracleCost needs two different links. Skipped pairs are not counted in queries, so the
        // averages stay right.
        if (p.first == p.second) continue;
        const TWayPoint s = TrellisWaypoint(*net, p.first, 0.5, 1), t = TrellisWaypoint(*net, p.second, 0.5, 2);
        CRoutingDijkstra d;
        CRoutingDijkstra::TSetup setup;
        setup.start = &s;
        setup.destination = &t;
        setup.prefs = &prefs;
        setup.info = &info;
        setup.reader = net.get();
        info.nError.store(0);
        auto t0 = Clock::now();
        d.Init(setup);
        const bool ok = d.ComputeRoute();
        tq7std::deque<SPathEdgeInf> edges;
        if (ok) d.GetRouteEdges(true, edges);
        auto t1 = Clock::now();
        // OracleCost rebuilds its node-to-link lists on each call, and that work counts toward the
        // plain time.
        const int64 want = OracleCost(costs, s, p.first, t, p.second);
        auto t2 = Clock::now();
        trellisSeconds += Seconds(t0, t1);
        plainSeconds += Seconds(t1, t2);
        settled += d.GetSettledCount();
        tableBytes += double(d.GetTable().GetTableBytes());
        peakQueue += d.GetPeakQueue();
        ++queries;
        // Without ok, an unreachable pair would count as exact: its empty edge list costs -1, the
        // same as the oracle's answer.
        exact += ok && EdgeListCost(costs, edges, s, t) == want;
      }
    }
    state.counters["trellis_ms_per_query"] = trellisSeconds * 1000 / queries;
    state.counters["plain_ms_per_query"] = plainSeconds * 1000 / queries;
    state.counters["time_ratio"] = trellisSeconds / plainSeconds;
    state.counters["settled_edges_per_query"] = settled / queries;
    state.counters["table_MB_per_query"] = tableBytes / queries / 1048576.0;
    state.counters["peak_queue_per_query"] = peakQueue / queries;
    state.counters["exact_share"] = double(exact) / queries;
  }
  tq7Platform::Shutdown(0);
}
// One iteration runs the whole list of pairs. The framework's own time covers both searches, so
// the comparison is in the counters.
BENCHMARK(BM_TrellisAgainstPlainDijkstra)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
