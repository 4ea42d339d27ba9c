// Benchmarks of the online tile store: 5,000 downloaded tiles stored
// through the tile disk cache (start, whole blocks, last piece, table
// entry) against pwrite of the same records into one file; and the zone
// cache's find-or-add and look-up against an unordered_map with a std::list
// LRU of the same capacity.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/MapRes/MapFormat.h"
#include "Engine/Utils/QTreeZones.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Engine/Utils/ZonesCache.h"
#include "Platform/TQ7Platform.h"
#include "support/fileless_zone_owner.h"

namespace {

// Times two pairs of loops that do the same work, so the item rates within a pair compare
// directly: 5,000 records of 1,500 bytes through the disk cache or by plain pwrite, then the same
// 20,000 keys through the zone cache or the standard containers. Setup that must not count is put
// between PauseTiming and ResumeTiming. 1,500 is no multiple of 512, so every record also takes
// the path for an unfinished last block.
constexpr uint32 kTiles = 5000, kRecord = 1500, kLevels = 12;

// Declared first in a benchmark, so it is destroyed last and the platform outlives the caches that
// use it.
struct Scope {
  Scope() {
    tq7Platform::Init(0);
    char d[] = "/tmp/wl_tile_bench_XXXXXX";
    dir = std::string(mkdtemp(d)) + "/";
  }
  ~Scope() {
    tq7Platform::Shutdown(0);
    std::filesystem::remove_all(dir);
  }
  std::string dir;
};

// The 5,000 tiles: level-12 tiles in rows of 100 (zones of 341 tiles).
uint32 TileOf(uint32 i) { return TQ7MakeTileId(i % 100, i / 100, kLevels); }

void BM_StoreThroughTheCache(benchmark::State& state) {
  Scope scope;
  std::string record(kRecord, 'r');
  CQTreeZones zones;
  zones.InitLevels(kLevels);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(scope.dir);
    std::filesystem::create_directory(scope.dir);
    // Widens byte by byte, which is enough because the path is plain ASCII.
    std::u16string wide(scope.dir.begin(), scope.dir.end());
    TTilesDiskCache cache(wide.c_str(), 7, 1);
    cache.SetupIndex(kTiles, 1, 0.7f);
    cache.Init(nullptr, &zones);  // no map to tell
    cache.SetMap(7);
    state.ResumeTiming();
    for (uint32 i = 0; i < kTiles; ++i) {
      uint32 tile = TileOf(i);
      int32 start = cache.NewTileStart(tile, kRecord, false);
      uint32 n = kRecord;
      // n is read and written: 1500 goes in, and the bytes stored in whole blocks come out, here
      // 1024. The -1 says that more of the record follows.
      cache.NewTileData(tile, uint32(start), reinterpret_cast<const uint8*>(record.data()), n, false, -1);
      uint32 rest = kRecord - n;
      // Passing the record's start instead of -1 marks the last piece, here the remaining 476
      // bytes at start + 1024.
      cache.NewTileData(tile, uint32(start) + n, reinterpret_cast<const uint8*>(record.data()) + n, rest, false,
                        start);
    }
    state.PauseTiming();
    cache.ReloadUpdatedZones();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTiles);
}
BENCHMARK(BM_StoreThroughTheCache)->Unit(benchmark::kMillisecond);

void BM_PwriteOneFile(benchmark::State& state) {
  Scope scope;
  std::string record(kRecord, 'r');
  // Rounds up to whole 512-byte blocks: 2011 / 512 gives 3, so records lie 1536 bytes apart.
  const uint32 padded = (kRecord + 511) / 512 * 512;
  for (auto _ : state) {
    int fd = open((scope.dir + "all.bin").c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
    for (uint32 i = 0; i < kTiles; ++i)
      benchmark::DoNotOptimize(pwrite(fd, record.data(), kRecord, off_t(i) * padded));
    close(fd);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTiles);
}
BENCHMARK(BM_PwriteOneFile)->Unit(benchmark::kMillisecond);

constexpr uint32 kZones = 20000;

void BM_ZoneCacheFindOrAddAndLookUp(benchmark::State& state) {
  Scope scope;
  wayline_test::FilelessZoneOwner<uint32, uint32> observer;
  TZoneCache<uint32, uint32, int> cache(&observer);
  cache.Build(kZones, 0.7f);
  for (auto _ : state) {
    for (uint32 k = 0; k < kZones; ++k) {
      TZoneCache<uint32, uint32, int>::TEntry* e = nullptr;
      // The product wraps at 32 bits and scatters the keys: k = 1 gives 165902235, k = 2 gives
      // 63369014. After the shift they stay below 2^28, clear of 0xFFFFFFFF, which the cache
      // cannot store.
      cache.LoadZone(k * 2654435761u >> 4, e);
    }
    for (uint32 k = 0; k < kZones; ++k) benchmark::DoNotOptimize(cache.Lookup(k * 2654435761u >> 4, true));
    state.PauseTiming();
    // Empties the cache but keeps its tables, so the next iteration adds every zone anew without
    // another Build.
    cache.DropAllZones(false);
    state.ResumeTiming();
  }
  cache.DropAllZones(true);
  state.SetItemsProcessed(int64_t(state.iterations()) * kZones * 2);
}
BENCHMARK(BM_ZoneCacheFindOrAddAndLookUp);

void BM_UnorderedMapWithListLru(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_map<uint32, std::list<std::pair<uint32, int>>::iterator> index;
    std::list<std::pair<uint32, int>> lru;
    index.reserve(kZones);
    for (uint32 k = 0; k < kZones; ++k) {
      uint32 key = k * 2654435761u >> 4;
      auto it = index.find(key);
      if (it != index.end()) {
        // Splicing relinks the node without allocating, and the iterator held in the index stays
        // valid.
        lru.splice(lru.begin(), lru, it->second);
        continue;
      }
      lru.emplace_front(key, 1);
      index.emplace(key, lru.begin());
    }
    for (uint32 k = 0; k < kZones; ++k) {
      auto it = index.find(k * 2654435761u >> 4);
      if (it != index.end()) lru.splice(lru.begin(), lru, it->second);
      benchmark::DoNotOptimize(it);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kZones * 2);
}
BENCHMARK(BM_UnorderedMapWithListLru);

}  // namespace

BENCHMARK_MAIN();
