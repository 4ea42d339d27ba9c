// A cached overlay tile of 200 markers read from its file and decoded:
// - BM_CachedTileOnPool: through the cached tile loader's job on the
//   platform's thread pool, waited for as the online overlay's cancel waits
//   (what the overlay does so that the timer thread never reads the disk);
// - BM_CachedTileOnCaller: the same read and decoding on the calling thread.
// The ratio of the two is the cost of the hand-off to the pool.
//   cmake --build <build> --target wayline_overlay_tiles_bench &&
//   <build>/wayline/Src/Engine/MapOverlay/Markers/tests/wayline_overlay_tiles_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"
#include "MarkerApi.h"
#include "Engine/Utils/OverlayTileLoader.h"
#include "Platform/ThreadsPool.h"
#include "support/bench_scope.h"
#include "support/overlay_list_body.h"

namespace {

using wayline_test::OverlayVarint;

const uint16 kOverlay = 7;
const uint32 kTile = 40, kVersion = 5, kMarkers = 200;

std::string Zigzag(int32 v) { return OverlayVarint(uint32((v << 1) ^ (v >> 31))); }
std::string Nested(uint32 field, const std::string& bytes) {
  return OverlayVarint(field << 3 | 2) + OverlayVarint(bytes.size()) + bytes;
}
std::string VarField(uint32 field, uint64_t v) { return OverlayVarint(field << 3) + OverlayVarint(v); }

TSharedPath PathOf(const std::string& p) { return TSharedPath(new tq7PWString(p.c_str())); }

struct Files {
  explicit Files(wayline_test::BenchScope& scope) {
    const std::string info = scope.dir + "/overlay.7.info";
    OverlayInitFileWriter w(kOverlay, PathOf(info));
    w.Begin();
    w.SetVersion(kVersion);
    w.Finish();
    std::shared_ptr<OverlayInitFileStorage> s(new OverlayInitFileStorage(PathOf(info)));
    ok = s->Load();
    init = s;
    std::string items;
    for (uint32 i = 0; i < kMarkers; ++i) {
      const std::string item = VarField(1, i + 1) + OverlayVarint(2 << 3) + Zigzag(int32(4250000 + 37 * i)) +
                               OverlayVarint(3 << 3) + Zigzag(int32(152000 + 53 * i)) + VarField(4, 0) +
                               VarField(5, 2) + Nested(9, "Marker number " + std::to_string(i)) + VarField(12, 24) +
                               VarField(13, 24);
      items += Nested(1, item);
    }
    const std::string reply = "\x03" + VarField(2, kVersion) + Nested(6, Nested(1, "AND") + Nested(2, items)) + "\x04";
    tile = PathOf(scope.dir + "/overlay.7.40.tile");
    OverlayTileFileWriter t(kOverlay, kTile, tile);
    tq7PTime later;
    later.SetNowUTC();
    ok = ok && t.Begin() && t.Write(reply.data(), uint32(reply.size()));
    t.SetVersion(kVersion);
    t.SetExpirationTime(uint32(later.GetValue() / 1000000) + 3600);
    ok = ok && t.Finish();
  }
  OverlayTileLoader::TInputs Inputs(CMarkerOverlayManager::TMarkerList& markers, tq7PTime& expiration) const {
    OverlayTileLoader::TInputs in;
    in.init = init;
    in.path = tile;
    in.tileId = kTile;
    in.defaultWidth = in.defaultHeight = 24;
    in.markerSink = &markers;
    in.expiration = &expiration;
    return in;
  }
  std::shared_ptr<OverlayInit> init;
  TSharedPath tile;
  bool ok = false;
};

void Release(CMarkerOverlayManager::TMarkerList& markers) {
  for (int i = 0; i < markers.Count(); ++i) (*markers.GetAt(i))->Release();
  markers.Clear();
}

void BM_CachedTileOnPool(benchmark::State& state) {
  wayline_test::BenchScope scope("overlay_tiles_bench");
  Files files(scope);
  if (!files.ok) return state.SkipWithError("the tile file could not be written");
  for (auto _ : state) {
    CMarkerOverlayManager::TMarkerList markers;
    tq7PTime expiration;
    OverlayTileLoaderImpl loader(&markers);
    if (loader.Start(files.Inputs(markers, expiration), tq7std::procedure<void>()) != 1)
      return state.SkipWithError("the pool refused the read");
    loader.Cancel();
    if (loader.GetResult() != 0 || uint32(markers.Count()) != kMarkers) return state.SkipWithError("not read");
    state.PauseTiming();
    Release(markers);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kMarkers);
}
BENCHMARK(BM_CachedTileOnPool)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CachedTileOnCaller(benchmark::State& state) {
  wayline_test::BenchScope scope("overlay_tiles_bench");
  Files files(scope);
  if (!files.ok) return state.SkipWithError("the tile file could not be written");
  // A pool without workers takes no job: the loader keeps its inputs and
  // its read runs here.
  tq7PThreadsPool idle;
  for (auto _ : state) {
    CMarkerOverlayManager::TMarkerList markers;
    tq7PTime expiration;
    OverlayTileLoaderImpl loader(&markers, &idle);
    loader.Start(files.Inputs(markers, expiration), tq7std::procedure<void>());
    if (loader.Read() != 0 || uint32(markers.Count()) != kMarkers) return state.SkipWithError("not read");
    state.PauseTiming();
    Release(markers);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kMarkers);
}
BENCHMARK(BM_CachedTileOnCaller)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
