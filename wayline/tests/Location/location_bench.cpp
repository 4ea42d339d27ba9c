// The search for places around a point over one tile of many places:
// - BM_PlacesAroundAPoint: the location engine's search, as the product runs
//   it: a search thread started for the search, the tile's point-of-interest
//   block read from the map file, every record's position decoded, the
//   places walked nearest first, each taken one filtered and decoded in full
//   with its name, the results ordered;
// - BM_PlainDistanceFilter: the same places as an in-memory array of points
//   filtered by their flat distance, the fifteen nearest kept (no file, no
//   records, no thread): the floor of the work, not its equal;
// - BM_PlainDecodeOfTheTileRecords: the fair pair of the first: the same
//   block's bytes read from a file each time and every record decoded to its
//   position and class by a plain loop, then the same distance filter and
//   partial sort, on the caller's thread (no names, no thread start).
// The engine's information lines are kept out of the measurement, as an
// application's log keeps warnings and errors only.
// Of the search thread's samples, listing every record (its start, position
// and class, its distance to the point measured in the same loop) is about
// three fifths, the block's read through the map reader's block cache and
// the nearest-first walk (the keys formed in the listed distances, the
// nearest rings taken and sorted) about a tenth each. The thread per search,
// the block's read and the decode of every record are the engine's own steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "Platform/Logger.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "support/bench_scope.h"
#include "support/installed_maps.h"
#include "support/level_log.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "support/cache_sizes_reader.h"
#include "poi_blocks.h"

namespace {

// Places in the tile: the engine's work area holds a tile of this many.
const uint32 kPlaces = 30000;

// A map written into a temporary folder for the benchmark's run; the log
// keeps warnings and errors.
struct Scope : wayline_test::BenchScope {
  Scope() : BenchScope("wl_location_bench") {
    tq7Platform::Get()->GetLogger()->SetHook(new wayline_test::LevelLog(TQ7_LOG_WARNING, stderr));
  }
};

using CachesMap = wayline_test::CacheSizesReader;

std::vector<wayline_test::PoiSpec> Places() {
  std::mt19937 random(5);
  std::vector<wayline_test::PoiSpec> out;
  for (uint32 i = 0; i < kPlaces; ++i) out.push_back(wayline_test::At(random() % 1000, random() % 1000, int(random() % 80)));
  return out;
}

// The tile's point-of-interest block: the first half of the places in
// class 11, the second in class 12.
wayline_test::Bytes TileBlock() {
  const std::vector<wayline_test::PoiSpec> places = Places();
  std::vector<wayline_test::PoiSpec> half1(places.begin(), places.begin() + kPlaces / 2),
      half2(places.begin() + kPlaces / 2, places.end());
  return wayline_test::PoiBlock({{11, half1}, {12, half2}});
}

void BM_PlacesAroundAPoint(benchmark::State& state) {
  Scope s;
  // the town's first collected detailed tile, then the town again with the
  // places in that tile
  uint32 tile = 0;
  recti r, t;
  {
    mapwriter::Town town;
    town.WriteTo(s.dir);
    CMapScene scene(std::u16string(s.dir.begin(), s.dir.end()).c_str());
    IReader* source = scene.GetMultiMapMgr().CreateMap(town.options.mapId);
    if (!source) return state.SkipWithError("map not opened");
    C3DFile probe(source->GetMapId(), 0);
    if (!probe.InitPrivate(source, nullptr, false)) return state.SkipWithError("reader not bound");
    uint32 count = 0;
    r = probe.GetMapRect();
    source->ClearCollectedTiles();
    source->CollectVisibleTiles(recti(r.left, std::min(r.top, r.bottom), r.right, std::max(r.top, r.bottom), true),
                                count, false, true);
    if (!count) return state.SkipWithError("no tiles");
    tile = source->GetTileData(0, true)->GetTileId();
    t = source->GetTileData(0, true)->GetRect();
  }
  const vec2i corner(t.left - r.left, r.top - t.top);
  mapwriter::TownOptions o;
  o.nodeBlocks[tile] = TileBlock();
  mapwriter::Town town(o);
  town.WriteTo(s.dir);
  CMapScene scene(std::u16string(s.dir.begin(), s.dir.end()).c_str());
  IReader* source = scene.GetMultiMapMgr().CreateMap(town.options.mapId);
  if (!source) return state.SkipWithError("map not opened");
  CachesMap map(source);
  const uint32 mapId = source->GetMapId();
  C3DFile reader(mapId, 0);
  if (!reader.InitPrivate(&map, nullptr, false) || !wayline_test::InstallMapReader(mapId, &reader))
    return state.SkipWithError("reader not installed");
  CLocationEngine* engine = CLocationEngine::Create();
  if (!engine->Init(nullptr, nullptr, mapId, false)) return state.SkipWithError("engine not bound");
  engine->SetCategoryFilter(0xFFFFFFFFu, true);
  CLocationEngine::TRequest q;
  q.type = CLocationEngine::eKindAroundPoint;
  q.position = vec2i(r.left + corner.x + 500, r.top - corner.y - 500);
  q.areaBox = recti(r.left + corner.x, r.top - corner.y, r.left + corner.x + 1000, r.top - corner.y - 1000, true);
  int64 found = 0;
  for (auto _ : state) {
    engine->StartSearch(q, nullptr);
    while (engine->IsSearching()) std::this_thread::yield();
    found += engine->GetResults()->GetPOICount();
  }
  CLocationEngine::Destroy(engine);
  wayline_test::RemoveMapReader(mapId);
  if (found == 0) state.SkipWithError("nothing found");
  state.SetItemsProcessed(int64(state.iterations()) * kPlaces);
}
BENCHMARK(BM_PlacesAroundAPoint)->Unit(benchmark::kMillisecond);

// The same places filtered by their flat distance and the fifteen nearest
// kept (no tiles, texts or records).
void BM_PlainDistanceFilter(benchmark::State& state) {
  const std::vector<wayline_test::PoiSpec> places = Places();
  const double metresPerUnit = 0.72;
  std::vector<std::pair<double, uint32>> near;
  near.reserve(places.size());
  for (auto _ : state) {
    near.clear();
    for (uint32 i = 0; i < places.size(); ++i) {
      const double dx = (double(places[i].x) - 500) * metresPerUnit, dy = (double(places[i].y) - 500) * 1.11;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d <= 100000) near.emplace_back(d, i);
    }
    std::partial_sort(near.begin(), near.begin() + 15, near.end());
    benchmark::DoNotOptimize(near.data());
  }
  state.SetItemsProcessed(int64(state.iterations()) * int64(places.size()));
}
BENCHMARK(BM_PlainDistanceFilter)->Unit(benchmark::kMillisecond);

// A map number of the point-of-interest records: one byte, or two with the
// low bit set.
uint32 PlainShort(const uint8*& p) {
  if (!(p[0] & 1)) return uint32(*p++) >> 1;
  const uint32 v = uint32(p[0] | p[1] << 8) >> 1;
  p += 2;
  return v;
}

void BM_PlainDecodeOfTheTileRecords(benchmark::State& state) {
  Scope s;
  const std::vector<wayline_test::PoiSpec> places = Places();
  const wayline_test::Bytes block = TileBlock();
  const std::string path = s.dir + "/block";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return state.SkipWithError("block not written");
  std::vector<uint8> bytes(block.size());
  std::vector<std::pair<double, uint32>> near;
  near.reserve(places.size());
  uint32 decoded = 0;
  for (auto _ : state) {
    if (::pread(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) return state.SkipWithError("short read");
    near.clear();
    decoded = 0;
    const uint8* p = bytes.data();
    for (uint32 cls = 0; cls <= 12; ++cls) {
      const uint32 n = PlainShort(p);
      for (uint32 k = 0; k < n; ++k, ++decoded) {
        const uint32 x = PlainShort(p), y = PlainShort(p);
        p += (x & 1) + (y & 1);
        const uint32 further = (p[0] >> 2) & 3u;
        for (uint32 f = 0; f <= further; ++f) p += (p[0] & 3u) + 1;
        const uint32 v = PlainShort(p);
        const bool place = cls == 11 || cls == 12;
        if (place && (v & 1)) {
          PlainShort(p);
          PlainShort(p);
        }
        if (!place) continue;
        const double dx = (double(x >> 1) - 500) * 0.72, dy = (double(y >> 1) - 500) * 1.11;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d <= 100000) near.emplace_back(d, decoded);
      }
    }
    std::partial_sort(near.begin(), near.begin() + std::min<size_t>(15, near.size()), near.end());
    benchmark::DoNotOptimize(near.data());
  }
  ::close(fd);
  if (decoded != kPlaces) state.SkipWithError("not every record decoded");
  state.SetItemsProcessed(int64(state.iterations()) * kPlaces);
}
BENCHMARK(BM_PlainDecodeOfTheTileRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
