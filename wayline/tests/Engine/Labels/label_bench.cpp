// Label texture cache look-ups against a std::unordered_map + std::list LRU of
// the same capacity, and mask box tests against a full-resolution byte mask.
#include <benchmark/benchmark.h>

#include <list>
#include <unordered_map>
#include <vector>

#include "Engine/Managers/Labeller.h"
#include "Platform/stl/lru_data_cache.h"

namespace {

struct Place {
  float rc[4] = {0, 0, 0, 0};
};

uint64 KeyAt(uint32 i) { return (uint64(i) * 2654435761u) % 220; }  // about a third misses

void BM_LabelCache(benchmark::State& state) {
  tq7std_ex::data_cache<Place, 1, uint64> cache(150, 1, 0.6f);
  uint32 i = 0;
  for (auto _ : state) {
    Place* out;
    if (!cache.Find(KeyAt(i++), out, true) && out) out->rc[0] = 1.0f;
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_LabelCache);

void BM_StdLruCache(benchmark::State& state) {
  typedef std::list<std::pair<uint64, Place>> Lru;
  Lru lru;
  std::unordered_map<uint64, Lru::iterator> map;
  uint32 i = 0;
  for (auto _ : state) {
    uint64 k = KeyAt(i++);
    auto it = map.find(k);
    Place* out;
    if (it != map.end()) {
      lru.splice(lru.begin(), lru, it->second);
      out = &it->second->second;
    } else {
      if (lru.size() == 150) {
        map.erase(lru.back().first);
        lru.pop_back();
      }
      lru.emplace_front(k, Place());
      map[k] = lru.begin();
      out = &lru.front().second;
      out->rc[0] = 1.0f;
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_StdLruCache);

const int32 kW = 800, kH = 480;

std::vector<recti> Boxes() {
  std::vector<recti> boxes;
  for (uint32 i = 0; i < 10000; ++i) {
    int32 x = int32((i * 7919u) % (kW - 60)), y = int32((i * 104729u) % (kH - 20));
    boxes.push_back(recti(x, y, x + 60, y + 16));
  }
  return boxes;
}

void BM_MaskTestRect(benchmark::State& state) {
  TLabelMask mask;
  mask.Resize(recti(0, 0, kW, kH));
  mask.SetSampling(240);
  mask.Clear();
  std::vector<recti> boxes = Boxes();
  for (uint32 i = 0; i < 200; ++i) mask.MarkRect(boxes[i].left, boxes[i].top, boxes[i].right, boxes[i].bottom);
  for (auto _ : state) {
    int32 hits = 0;
    for (const recti& b : boxes) hits += mask.TestRect(b);
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_MaskTestRect);

void BM_ByteMaskTestRect(benchmark::State& state) {
  std::vector<uint8> mask(size_t(kW) * kH, 0);
  std::vector<recti> boxes = Boxes();
  for (uint32 i = 0; i < 200; ++i)
    for (int32 y = boxes[i].top; y < boxes[i].bottom; ++y)
      for (int32 x = boxes[i].left; x < boxes[i].right; ++x) mask[size_t(y) * kW + x] = 1;
  for (auto _ : state) {
    int32 hits = 0;
    for (const recti& b : boxes) {
      int32 hit = 0;
      for (int32 y = b.top; y < b.bottom && !hit; ++y)
        for (int32 x = b.left; x < b.right; ++x)
          if (mask[size_t(y) * kW + x]) {
            hit = 1;
            break;
          }
      hits += hit;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ByteMaskTestRect);

}  // namespace
BENCHMARK_MAIN();
