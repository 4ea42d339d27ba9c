// Benchmark of the routing-record reads: ReadLinkRouteData over every link
// of the writer's town (records read from the map through the block cache
// and decoded) against walking the same adjacency from a plain vector graph
// built from the writer's record of the town.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Common/DBReading_3D.h"

namespace {

struct Scope {
  Scope() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    char d[] = "/tmp/wl_links_bench_XXXXXX";
    dir = std::string(mkdtemp(d));
    town.WriteTo(dir);
  }
  ~Scope() {
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
    std::filesystem::remove_all(dir);
  }
  std::string dir;
  mapwriter::Town town;
};

void BM_ReadLinkRouteDataEveryLink(benchmark::State& state) {
  Scope s;
  CMapScene scene(std::u16string(s.dir.begin(), s.dir.end()).c_str());
  IReader* map = scene.GetMultiMapMgr().CreateMap(7);
  C3DFile reader(7, 0);
  if (!map || !reader.InitPrivate(map, nullptr, true)) {
    state.SkipWithError("town map not opened");
    return;
  }
  std::vector<int64> ids;
  for (const auto& st : s.town.streets) ids.push_back(int64((uint64(st.tile) << 32) | st.offset));
  TLinkRoutingData r;
  uint64 connected = 0;
  for (auto _ : state) {
    for (int64 id : ids) {
      reader.ReadLinkRouteData(&r, id, nullptr);
      connected += r.arrConnected.size();
    }
  }
  benchmark::DoNotOptimize(connected);
  state.SetItemsProcessed(int64_t(state.iterations() * ids.size()));
}
BENCHMARK(BM_ReadLinkRouteDataEveryLink)->Unit(benchmark::kMicrosecond);

void BM_VectorGraphEveryLink(benchmark::State& state) {
  Scope s;
  // The writer's record as an adjacency list: per link, its length and the
  // indexes of the links at both ends.
  std::map<std::pair<uint32, uint32>, uint32> index;
  for (const auto& st : s.town.streets) index[{st.tile, st.offset}] = uint32(index.size());
  struct Node {
    uint32 length;
    std::vector<uint32> ends;
  };
  std::vector<Node> graph(index.size());
  for (const auto& st : s.town.streets) {
    Node& n = graph[index[{st.tile, st.offset}]];
    n.length = st.length;
    for (const auto* js : {&st.joinsA, &st.joinsB})
      for (const auto& j : *js) n.ends.push_back(index[{j.tile, j.offset}]);
  }
  uint64 connected = 0;
  for (auto _ : state) {
    for (const Node& n : graph) {
      connected += n.ends.size() + n.length;
      benchmark::DoNotOptimize(n.ends.data());
    }
  }
  benchmark::DoNotOptimize(connected);
  state.SetItemsProcessed(int64_t(state.iterations() * graph.size()));
}
BENCHMARK(BM_VectorGraphEveryLink)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
