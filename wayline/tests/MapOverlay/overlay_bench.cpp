// Pooled overlay pointers against std::make_shared (10,000 tile pointers
// made and dropped per iteration; heap calls per iteration counted through
// the memory manager), a 256-entry tile cache in the traffic rule against
// std::unordered_map with a std::list LRU, and one culling of a view of 60
// tiles against the bare walk over the same tiles.
//   <build>/wayline/Src/Engine/MapOverlay/tests/wayline_mapoverlay_bench
#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/MapOverlay/OverlayTile.h"
#include "support/bare_overlay_icon.h"
#include "support/overlay_owner.h"
#include "Platform/TQ7Platform.h"
#include "support/heap_counter.h"

namespace {

struct Platform {
  Platform() { tq7Platform::Init(0); }
};

TQuadtreeDefinition& Grid() {
  static Platform platform;
  static TQuadtreeDefinition d;
  static bool once = (d.Init(u"Traffic quadtree", -18000000, -9000000, 16, 8, 2197, 2197, 11, 0), true);
  (void)once;
  return d;
}

// The tile's pointer copied around as a frame does: listed, culled, dropped.
void BM_PooledTilePointers(benchmark::State& state) {
  TQuadtreeDefinition& d = Grid();
  COverlayQuadtreeTilePtr tile = MakeOverlayTile(d, 1, 1, 5);
  std::vector<COverlayQuadtreeTilePtr> v(10000);
  unsigned calls = 0;
  for (auto _ : state) {
    wayline_test::HeapCounter::Arm();
    for (auto& p : v) p = tile;
    for (auto& p : v) p.reset();
    calls += wayline_test::HeapCounter::Disarm();
  }
  state.counters["heap_calls_per_frame"] = double(calls) / double(state.iterations());
}
BENCHMARK(BM_PooledTilePointers);

void BM_PooledTilesMadeAndDropped(benchmark::State& state) {
  TQuadtreeDefinition& d = Grid();
  std::vector<TOverlayPtr<IOverlayIcon>> v(10000);
  (void)d;
  for (auto _ : state) {
    for (auto& p : v) p = TOverlayPtr<IOverlayIcon>(new wayline_test::BareOverlayIcon());
    for (auto& p : v) p.reset();
  }
}
BENCHMARK(BM_PooledTilesMadeAndDropped);

void BM_StdSharedMadeAndDropped(benchmark::State& state) {
  struct Icon {
    int32 x = 0, y = 0;
    uint32 flags = 0;
    void* box = nullptr;
    virtual ~Icon() {}
  };
  std::vector<std::shared_ptr<Icon>> v(10000);
  for (auto _ : state) {
    for (auto& p : v) p = std::make_shared<Icon>();
    for (auto& p : v) p.reset();
  }
}
BENCHMARK(BM_StdSharedMadeAndDropped);

// Lookups and insertions over 1024 keys, three quarters of them repeats.
void BM_TileCacheTrafficRule(benchmark::State& state) {
  TQuadtreeDefinition& d = Grid();
  TOverlayTilesCache cache(256, 0.5f, TOverlayTilesCache::eTrafficRule);
  std::vector<COverlayQuadtreeTilePtr> tiles;
  for (int32 i = 0; i < 1024; ++i) tiles.push_back(MakeOverlayTile(d, i % 32, i / 32, 5));
  uint32 k = 1;
  for (auto _ : state) {
    k = k * 1103515245u + 12345u;
    const COverlayQuadtreeTilePtr& t = tiles[(k >> 8) % ((k & 3) ? 200 : 1024)];
    if (!cache.Lookup(t->m_Id)) cache.Insert(t);
  }
}
BENCHMARK(BM_TileCacheTrafficRule);

void BM_UnorderedMapListLru(benchmark::State& state) {
  TQuadtreeDefinition& d = Grid();
  std::vector<COverlayQuadtreeTilePtr> tiles;
  for (int32 i = 0; i < 1024; ++i) tiles.push_back(MakeOverlayTile(d, i % 32, i / 32, 5));
  std::list<std::pair<uint32, COverlayQuadtreeTilePtr>> lru;
  std::unordered_map<uint32, decltype(lru)::iterator> map;
  uint32 k = 1;
  for (auto _ : state) {
    k = k * 1103515245u + 12345u;
    const COverlayQuadtreeTilePtr& t = tiles[(k >> 8) % ((k & 3) ? 200 : 1024)];
    auto it = map.find(t->m_Id);
    if (it != map.end()) {
      lru.splice(lru.begin(), lru, it->second);
      continue;
    }
    if (lru.size() >= 260) {
      map.erase(lru.back().first);
      lru.pop_back();
    }
    lru.emplace_front(t->m_Id, t);
    map[t->m_Id] = lru.begin();
  }
}
BENCHMARK(BM_UnorderedMapListLru);


// A view over 60 deepest-level tiles (10 x 6) of the world grid.
const int32 kDeep = 2250000 >> 5;
recti SixtyTiles() { return recti(10 * kDeep + 1, 10 * kDeep + 1, 20 * kDeep - 1, 16 * kDeep - 1); }

// One culling of the view: tiles from the owner's cache, loaded, their
// items culled into the frame's lists.
void BM_CullingSixtyTiles(benchmark::State& state) {
  Grid();
  CMapController controller;
  controller.SetView(SixtyTiles(), 0);
  auto owner = std::make_shared<overlay_test::TestOwner>(256, TOverlayTilesCache::eTrafficRule);
  owner->target = 5;
  TQuadtreeDefinitionPtr d(new TQuadtreeDefinition());
  d->Init(u"Traffic quadtree", 0, 0, 16, 8, kDeep, kDeep, 5, 5);
  COverlayQuadtree quadtree;
  quadtree.Init(d, owner);
  bool flag = true;
  quadtree.Culling(flag, &controller);
  if (quadtree.GetVisibleTiles().size() != 60) state.SkipWithError("not 60 tiles");
  unsigned calls = 0;
  for (auto _ : state) {
    wayline_test::HeapCounter::Arm();
    quadtree.Culling(flag, &controller);
    calls += wayline_test::HeapCounter::Disarm();
    owner->journal.clear();
  }
  // the engine heap's calls of a frame's culling (its new tile vector)
  state.counters["heap_calls_per_frame"] = double(calls) / double(state.iterations());
}
BENCHMARK(BM_CullingSixtyTiles);

// The bare walk: the same descent and rectangle tests, nothing listed.
int32 BareWalk(const CMapController& c, const TQuadtreeDefinition& d, int32 x, int32 y, uint32 level) {
  recti r;
  if (!d.GetTileRect(x, y, level, r) || !c.IsRectVisible(r, false)) return 0;
  if (level == d.m_MaxLevel) return 1;
  int32 n = 0;
  for (uint32 q = 0; q < 4; ++q) {
    int32 cx, cy;
    TQuadtreeDefinition::GetChildTile(x, y, q, cx, cy);
    n += BareWalk(c, d, cx, cy, level + 1);
  }
  return n;
}

void BM_BareWalkSixtyTiles(benchmark::State& state) {
  Grid();
  CMapController controller;
  controller.SetView(SixtyTiles(), 0);
  TQuadtreeDefinition d;
  d.Init(u"Traffic quadtree", 0, 0, 16, 8, kDeep, kDeep, 5, 5);
  int32 n = 0;
  for (auto _ : state) {
    n = 0;
    for (int32 y = 0; y < 8; ++y)
      for (int32 x = 0; x < 16; ++x) n += BareWalk(controller, d, x, y, 0);
    benchmark::DoNotOptimize(n);
  }
  if (n != 60) state.SkipWithError("not 60 tiles");
}
BENCHMARK(BM_BareWalkSixtyTiles);

}  // namespace

BENCHMARK_MAIN();
