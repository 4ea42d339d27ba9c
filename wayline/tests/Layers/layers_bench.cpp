// Benchmarks of the map layers: loading a colour scheme of all 1,712
// records beside one fread of the same file (the floor), and colour queries
// over the 72 layers beside reads of a plain colour array.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"

namespace {

// Times loading a colour scheme and querying layer colours, each beside a cheaper baseline that
// does the same amount of work. The benchmarks share one world, built on first use, whose
// constructor saves the scheme file that both file benchmarks then read. The destructor drops the
// manager before the layer table and removes the folder last.
struct World {
  World() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    char d[] = "/tmp/wl_layers_bench_XXXXXX";
    dir = mkdtemp(d);
    TLayerHost::Current() = &host;
    InitLayersDefaultData();
    mgr.reset(new CLayerMgr(&host));
    mgr->Init(true);
    path = dir + "/scheme.lgd";
    mgr->GetColorScheme().Save(tq7ApiImpl::TStringImpl(std::u16string(path.begin(), path.end())), true);
  }
  ~World() {
    mgr.reset();
    ReleaseLayersDefaultData();
    std::filesystem::remove_all(dir);
  }
  TLayerHost host;
  std::unique_ptr<CLayerMgr> mgr;
  std::string dir, path;
};

World& TheWorld() {
  // Built during the first call, which each benchmark makes ahead of its timed loop, so set-up is
  // not measured.
  static World w;
  return w;
}

void BM_LoadScheme(benchmark::State& state) {
  World& w = TheWorld();
  tq7ApiImpl::TStringImpl path(std::u16string(w.path.begin(), w.path.end()));
  for (auto _ : state) benchmark::DoNotOptimize(w.mgr->GetColorScheme().Load(path));
}
BENCHMARK(BM_LoadScheme)->Unit(benchmark::kMicrosecond);

void BM_ReadSchemeBytes(benchmark::State& state) {
  World& w = TheWorld();
  // Allocated outside the timing. One fread takes at most 1,048,576 bytes, so a larger scheme file
  // would be read only in part and the floor would come out too low.
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    FILE* f = std::fopen(w.path.c_str(), "rb");
    size_t n = std::fread(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadSchemeBytes)->Unit(benchmark::kMicrosecond);

void BM_LayerColours(benchmark::State& state) {
  World& w = TheWorld();
  w.host.transition = 100;
  for (auto _ : state) {
    uint32 sum = 0;
    for (uint32 g = 0; g < 7; ++g)
      for (uint32 i = 0; i < kLayersInGroup[g]; ++i) {
        // Starts at 0 for each layer, so a query that writes nothing does not add the previous
        // layer's colour again.
        uint32 c = 0;
        w.mgr->GetLayerColor(CLayerMgr::ELayerGroup(g), i, false, c, CLayer::eColor1);
        sum += c;
      }
    benchmark::DoNotOptimize(sum);
  }
  // Must match the layers visited by the two loops above.
  state.SetItemsProcessed(state.iterations() * 72);
}
BENCHMARK(BM_LayerColours);

void BM_ColourArray(benchmark::State& state) {
  static uint32 colours[72];
  // The product wraps modulo 2^32: n = 2 gives 1013904226.
  for (uint32 n = 0; n < 72; ++n) colours[n] = n * 2654435761u;
  for (auto _ : state) {
    uint32 sum = 0;
    for (uint32 n = 0; n < 72; ++n) {
      // Forces a real read of each element, so the sum cannot be folded away.
      benchmark::DoNotOptimize(colours[n]);
      sum += colours[n];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 72);
}
BENCHMARK(BM_ColourArray);

}  // namespace

BENCHMARK_MAIN();
