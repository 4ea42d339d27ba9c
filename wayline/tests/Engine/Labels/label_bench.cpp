// Label texture cache look-ups against a std::unordered_map + std::list LRU of
// the same capacity, and mask box tests against a byte-per-cell mask tested on the same rows.
#include <benchmark/benchmark.h>

#include <algorithm>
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
  int32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const recti& b : boxes) hits += mask.TestRect(b);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_MaskTestRect);

// The same work on a byte per cell: the label mask's cells (half the screen
// resolution, offset by a quarter of the screen) marked the same way, and a
// box tested on the same sampled rows (every row step, then the last row),
// so both sides must report the same hit count.
void BM_ByteMaskTestRect(benchmark::State& state) {
  TLabelMask sampling;
  sampling.SetSampling(240);
  const int32 step = sampling.GetRowStep() > 0 ? sampling.GetRowStep() : 1;
  const int32 offsetX = (2 * kW) >> 3, offsetY = (2 * kH) >> 3;
  auto cell = [&](int32 x, int32 y) { return vec2i(offsetX + (x >> 1), offsetY + (y >> 1)); };
  auto clip = [&](const recti& box, recti& r) {
    const vec2i a = cell(box.left, box.top), b = cell(box.right, box.bottom);
    r = recti(std::max(a.x, 0), std::max(a.y, 0), std::min(b.x, kW), std::min(b.y, kH));
    return r.right > r.left && r.bottom > r.top;
  };
  std::vector<uint8> mask(size_t(kW) * kH, 0);
  std::vector<recti> boxes = Boxes();
  for (uint32 i = 0; i < 200; ++i) {
    recti r;
    if (!clip(boxes[i], r)) continue;
    for (int32 y = r.top; y < r.bottom; ++y)
      for (int32 x = r.left; x < r.right; ++x) mask[size_t(y) * kW + x] = 1;
  }
  auto rowHit = [&](int32 y, int32 left, int32 right) {
    const uint8* row = mask.data() + size_t(y) * kW;
    for (int32 x = left; x < right; ++x)
      if (row[x]) return true;
    return false;
  };
  int32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const recti& b : boxes) {
      recti r;
      if (!clip(b, r)) continue;
      const int32 last = r.bottom - 1;
      int32 y = r.top;
      bool hit = false;
      for (; y <= last && !hit; y += step) hit = rowHit(y, r.left, r.right);
      if (!hit && y - step != last) hit = rowHit(last, r.left, r.right);
      hits += hit ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_ByteMaskTestRect);

}  // namespace
BENCHMARK_MAIN();
