// Benchmarks of map reads: block-cache reads of scattered and of nearby tile
// ranges against pread of the same ranges, and GetNode with its header read,
// cold and cached.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Platform/BlockAlloc.h"
#include "Engine/MapRes/MultiFileReadCache.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "MapWriter.h"
#ifdef WAYLINE_OSM_DATA
#include "OsmMap.h"
#endif
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "support/bench_scope.h"
#include "support/stream_read_cache.h"

namespace {
// A map written into a temporary folder for the benchmark's run.
struct Scope : wayline_test::BenchScope {
  Scope() : BenchScope("wl_map_bench") {}
};

const uint32 kFileSize = 8u << 20;

// Tile-sized ranges (64..1024 bytes): scattered over the file (mode 0) or
// walking through it in small steps (mode 1).
std::vector<std::pair<uint32, uint32>> Ranges(int64_t mode) {
  std::mt19937 rng(3);
  std::vector<std::pair<uint32, uint32>> v(1 << 14);
  uint32 at = 0;
  for (auto& r : v) {
    uint32 n = 64 + rng() % 960;
    if (mode == 0) {
      at = rng() % (kFileSize - n);
    } else {
      at = (at + rng() % 512) % (kFileSize - 2048);
    }
    r = {at, n};
  }
  return v;
}

std::string MakeFile(const Scope& s) {
  std::string path = s.dir + "/zone.bin";
  std::vector<char> bytes(kFileSize);
  for (uint32 i = 0; i < kFileSize; ++i) bytes[i] = char(i * 2654435761u >> 24);
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

void BM_BlockCacheRead(benchmark::State& state) {
  Scope s;
  std::string path = MakeFile(s);
  tq7PBinFile file;
  file.Open(std::u16string(path.begin(), path.end()).c_str(), 2, 0, 0);
  wayline_test::StreamReadCache cache;
  cache.Resize(50, 1, 4096, 0.5f);
  cache.stream = &file;
  cache.size = kFileSize;
  auto ranges = Ranges(state.range(0));
  std::vector<uint8> buf(2048);
  TReadDescriptor d;
  size_t i = 0;
  for (auto _ : state) {
    auto& r = ranges[i++ & (ranges.size() - 1)];
    benchmark::DoNotOptimize(cache.Read(d, 0, r.first, buf.data(), r.second, false));
  }
  state.SetLabel(state.range(0) == 0 ? "scattered" : "nearby");
}
BENCHMARK(BM_BlockCacheRead)->Arg(0)->Arg(1);

void BM_Pread(benchmark::State& state) {
  Scope s;
  std::string path = MakeFile(s);
  int fd = open(path.c_str(), O_RDONLY);
  auto ranges = Ranges(state.range(0));
  std::vector<uint8> buf(2048);
  size_t i = 0;
  for (auto _ : state) {
    auto& r = ranges[i++ & (ranges.size() - 1)];
    benchmark::DoNotOptimize(pread(fd, buf.data(), r.second, r.first));
  }
  close(fd);
  state.SetLabel(state.range(0) == 0 ? "scattered" : "nearby");
}
BENCHMARK(BM_Pread)->Arg(0)->Arg(1);

// GetNode of the town's detailed tiles: cold (node set up and its header
// read through the block cache each time) or cached.
void BM_GetNode(benchmark::State& state) {
  Scope s;
  mapwriter::Town town;
  town.WriteTo(s.dir);
  CMapScene scene(std::u16string(s.dir.begin(), s.dir.end()).c_str());
  CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(7);
  const uint32 ids[4] = {TQ7MakeTileId(42, 18, 6), TQ7MakeTileId(43, 18, 6), TQ7MakeTileId(42, 19, 6),
                         TQ7MakeTileId(43, 19, 6)};
  bool cold = state.range(0) == 0;
  size_t i = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      map->ResizeTileCache(true, false);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(map->GetNode(ids[i++ & 3], true, false));
  }
  state.SetLabel(cold ? "cold" : "cached");
}
BENCHMARK(BM_GetNode)->Arg(0)->Arg(1);

// The content jobs of the visible tiles one after the other on this thread,
// each tile's contents released first: the reference the pool's pass is
// measured against.
void RedoTilesOnThisThread(CQTMapMgr* map, const CMapController& view, const std::vector<CQTreeNode*>& tiles) {
  for (CQTreeNode* n : tiles) n->ReleaseResources();
  for (CQTreeNode* n : tiles) {
    n->SetJob(map, &view);
    n->Execute(2);
  }
}

std::vector<CQTreeNode*> ReadTiles(CQTMapMgr* map) {
  std::vector<CQTreeNode*> tiles;
  for (CQTreeNode* n : map->GetVisibleTiles())
    if (n->IsHeaderRead()) tiles.push_back(n);
  return tiles;
}

// One culling pass over all detailed tiles of the town that redoes every
// tile's contents (read, decode, cull), its jobs on the platform's pool of 5
// workers (0), against the same jobs one after the other on this thread (1).
void BM_CullingPass(benchmark::State& state) {
  Scope s;
  mapwriter::Town town;
  town.WriteTo(s.dir);
  CMapScene scene(std::u16string(s.dir.begin(), s.dir.end()).c_str());
  CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(7);
  CMapController view;
  view.SetView(recti(1067200, 4928800, 1070400, 4932000), 6);
  bool allLoaded = false;
  for (int pass = 0; pass < 10 && !allLoaded; ++pass) {
    map->Culling(allLoaded, view);
    for (CQTreeNode* n : map->GetVisibleTiles())
      if (!n->IsHeaderRead()) map->GetNode(n->GetTileId(), true, false);
  }
  const std::vector<CQTreeNode*> tiles = ReadTiles(map);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      map->ReleaseVisibleTiles(0);
      map->RequestRefresh();
      map->Culling(allLoaded, view);
    } else {
      RedoTilesOnThisThread(map, view, tiles);
    }
  }
  state.SetLabel(state.range(0) == 0 ? "pool" : "one thread");
}
BENCHMARK(BM_CullingPass)->Arg(0)->Arg(1)->UseRealTime();

#ifdef WAYLINE_OSM_DATA
// The same pass over every detailed tile of the map written from the Andorra
// extract (the whole map in view): pool (0) against the jobs on this thread (1).
void BM_AndorraCullingPass(benchmark::State& state) {
  Scope s;
  const osmmap::OsmMap osm(osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf"));
  osm.WriteTo(s.dir);
  CMapScene scene(std::u16string(s.dir.begin(), s.dir.end()).c_str());
  CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(osm.options.mapId);
  if (!map) {
    state.SkipWithError("the Andorra map does not open");
    return;
  }
  int32 l = INT32_MAX, b = INT32_MAX, r = INT32_MIN, t = INT32_MIN;
  for (const osmmap::Record& rec : osm.records)
    for (const auto& p : rec.points) {
      l = std::min(l, p.first), r = std::max(r, p.first);
      b = std::min(b, p.second), t = std::max(t, p.second);
    }
  const int32 side = std::max(r - l, t - b) + 2;
  CMapController view;
  view.SetView(recti(l - 1, b - 1, l - 1 + side, b - 1 + side), 6);
  view.unitsPerPixel = double(side) / 256;
  bool allLoaded = false;
  for (int pass = 0; pass < 20 && !allLoaded; ++pass) {
    map->Culling(allLoaded, view);
    for (CQTreeNode* n : map->GetVisibleTiles())
      if (!n->IsHeaderRead()) map->GetNode(n->GetTileId(), true, false);
  }
  const std::vector<CQTreeNode*> tiles = ReadTiles(map);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      map->ReleaseVisibleTiles(0);
      map->RequestRefresh();
      map->Culling(allLoaded, view);
    } else {
      RedoTilesOnThisThread(map, view, tiles);
    }
  }
  state.counters["detailed tiles"] = double(std::count_if(map->GetVisibleTiles().begin(), map->GetVisibleTiles().end(),
                                                        [](CQTreeNode* n) { return n->GetLevelKind() == 2; }));
  state.SetLabel(state.range(0) == 0 ? "pool" : "one thread");
  map->ReleaseVisibleTiles(0);
  scene.GetMultiMapMgr().Release();
}
BENCHMARK(BM_AndorraCullingPass)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// Decoding the detailed streets of one tile against a plain copy of the
// same section bytes.
void BM_StreetSection(benchmark::State& state) {
  Scope s;
  mapwriter::Town town;
  town.WriteTo(s.dir);
  CMapScene scene(std::u16string(s.dir.begin(), s.dir.end()).c_str());
  CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(7);
  CQTreeNode* n = map->GetNode(TQ7MakeTileId(42, 19, 6), true, false);
  std::vector<uint8> data(n->m_detailedSize), copy(data.size());
  map->GetMapDB().ReadMapData_Offbrd(n->GetTileId(), data.data(), 0, uint32(data.size()), kMDT_DetailedLinks, false,
                                     true, nullptr);
  const bool decode = state.range(0) == 0;
  tq7PBlockAlloc arena(uint8(0));
  for (auto _ : state) {
    if (decode) {
      CRoaTileData roads(&arena);
      benchmark::DoNotOptimize(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), true));
      state.PauseTiming();
      arena.Reset();
      state.ResumeTiming();
    } else {
      std::memcpy(copy.data(), data.data(), data.size());
      benchmark::DoNotOptimize(copy.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  state.SetLabel(decode ? "decode" : "copy");
}
BENCHMARK(BM_StreetSection)->Arg(0)->Arg(1);
}  // namespace

BENCHMARK_MAIN();
