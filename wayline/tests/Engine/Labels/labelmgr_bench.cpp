// Label collection of about 2,000 labels from 64 tiles: the tile jobs on the
// platform's pool workers against the same jobs run in turn on one thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "support/label_bench_doubles.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "Platform/TQ7Platform.h"

namespace {

using wayline_test::BenchSource;
using wayline_test::BenchTile;

// Argument 1: the collection on the platform's workers; 0: the tile jobs run
// in turn on the calling thread, then the list sorted.
void BM_CollectLabels(benchmark::State& state) {
  tq7Platform::Init(0);
  {
    BenchSource source;
    wayline_test::LabelScene scene{nullptr, &source};
    CRecordingRenderer renderer(&scene);
    IEngineRenderer* pr = &renderer;
    CLabelMgr mgr(&pr);
    source.tiles.resize(64);
    for (uint32 i = 0; i < 64; ++i) source.tiles[i] = BenchTile{&mgr, int32(i * 31)};
    const bool pool = state.range(0) != 0;
    for (auto _ : state) {
      if (pool) {
        mgr.CollectLabels();
      } else {
        for (BenchTile& t : source.tiles) t.Execute(3);
        mgr.SortLabels();
      }
      benchmark::DoNotOptimize(mgr.GetLabels().size());
      mgr.ClearLabels(false);
    }
  }
  tq7Platform::Shutdown(0);
}
BENCHMARK(BM_CollectLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
