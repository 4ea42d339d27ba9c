// Route queries over the Andorra map written from OpenStreetMap: 100 seeded
// pairs of junction nodes searched by the engine (bidirectional search and
// Trellis leg search, shortest type) against a plain Dijkstra over the
// records the same reader decodes.
#include <benchmark/benchmark.h>

#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "osm_routes.h"

namespace {

struct Andorra {
  osm_routes::Router router;
  std::vector<std::pair<int64_t, int64_t>> pairs;
  Andorra() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    const osm_routes::ExtractMap& m = osm_routes::ExtractMap::Get("andorra.osm.pbf");
    if (!router.Open(m)) throw std::runtime_error("the Andorra map does not open");
    pairs = osm_routes::SeededPairs(*m.map, 100, 100);
  }
  ~Andorra() {
    router.Close();
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
  }
  static Andorra& Get() {
    static Andorra a;
    return a;
  }
};

void BM_AndorraPairsEngine(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  uint32 found = 0;
  for (auto _ : state)
    for (const auto& p : a.pairs) found += a.router.Search(p.first, p.second).found;
  state.counters["routes"] = double(found) / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * a.pairs.size()));
}
BENCHMARK(BM_AndorraPairsEngine)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_AndorraPairsTrellis(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  uint32 found = 0;
  for (auto _ : state)
    for (const auto& p : a.pairs) found += a.router.Search(p.first, p.second, true).found;
  state.counters["routes"] = double(found) / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * a.pairs.size()));
}
BENCHMARK(BM_AndorraPairsTrellis)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_AndorraPairsPlainDijkstra(benchmark::State& state) {
  Andorra& a = Andorra::Get();
  uint32 found = 0;
  for (auto _ : state)
    for (const auto& p : a.pairs) {
      double metres = -1;
      found += a.router.Optimum(p.first, p.second, &metres) && metres >= 0;
    }
  state.counters["routes"] = double(found) / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * a.pairs.size()));
}
BENCHMARK(BM_AndorraPairsPlainDijkstra)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
