// The map area download's batching, beside fetching the same tiles one
// request each: the test town's area (24 tiles at levels 0 to 6) over the
// loopback map service through the product start, from the map's
// initialisation to the last tile stored.
// - BM_AreaThroughTheDownloader: the downloader's batches of ten;
// - BM_OneRequestPerTile: the map initialised, then HTTPOffboard's tile
//   download asked for each tile alone, the next one after the last ended.
// Both tick the engine as a host does (1 ms of real time between ticks).
// One run (this build, a loaded machine): 12.5 ms wall, 2.48 ms CPU through
// the downloader (3 requests) against 65.6 ms wall, 4.73 ms CPU one tile
// each (24 requests): 0.19 wall, 0.52 CPU.
// Build and run:
//   cmake --build <build> --target wayline_map_downloader_bench &&
//   <build>/wayline/tests/support/apiimpl_tests/wayline_map_downloader_bench
#include <benchmark/benchmark.h>

#include <memory>

#include "Engine/Utils/HTTPOffboard.h"
#include "town_online_host.h"

namespace {

using apiimpl_test::AreaList;

class BenchHost : public apiimpl_test::TownOnlineHost {
 public:
  void TestBody() override {}
  bool Begin() {
    SetUp();
    StartTown();
    if (HasFailure()) return false;
    GoOnline();
    return !HasFailure();
  }
  void End() {
    StopTown();
    TearDown();
  }
  bool ThroughTheDownloader() {
    AreaList areas;
    AddTownArea(areas);
    apiimpl_test::ProgressRecorder heard;
    return downloader->DownloadMaps(&areas, &heard, files) == 0 &&
           TickUntil([&] { return heard.Count("NotifyComplete") == 1; }, 60000);
  }
  bool OneRequestPerTile() {
    HTTPOffboard* offboard = engine->GetOffboard();
    int done = 0;
    HTTPOffboard::TOperationObserver observer;
    observer.success = tq7std::procedure<void>(&Count, &done);
    observer.failure = observer.success;
    if (!scene().InitOnlineMap(town.options.mapId, observer) || !TickUntil([&] { return done == 1; }, 60000))
      return false;
    if (!scene().GetMultiMapMgr().CreateMap(town.options.mapId)) return false;
    for (uint32 id : AreaTiles()) {
      tq7std::vector<uint32> one, none;
      one.push_back(id);
      const int before = done;
      if (!offboard->DownloadTileIds(town.options.mapId, one, none, nullptr, observer) ||
          !TickUntil([&] { return done == before + 1; }, 60000))
        return false;
    }
    scene().GetMultiMapMgr().ReleaseMap(town.options.mapId);
    return true;
  }

 private:
  static void Count(int* n) { ++*n; }
};

void BM_AreaThroughTheDownloader(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BenchHost h;
    if (!h.Begin()) state.SkipWithError("the town did not go online");
    state.ResumeTiming();
    if (!h.ThroughTheDownloader()) state.SkipWithError("the download failed");
    state.PauseTiming();
    h.End();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AreaThroughTheDownloader)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OneRequestPerTile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BenchHost h;
    if (!h.Begin()) state.SkipWithError("the town did not go online");
    state.ResumeTiming();
    if (!h.OneRequestPerTile()) state.SkipWithError("a tile download failed");
    state.PauseTiming();
    h.End();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OneRequestPerTile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
