// The scratch-buffer pool against the C library's allocator and the
// standard pool resource, and the combined search's merge against a stable
// sort of the same results by the same key. Build and run once:
//   cmake --build <build> --target wayline_search_pool_bench &&
//   <build>/wayline/tests/support/apiimpl_tests/wayline_search_pool_bench
// Compare the times of each pair (pool : malloc : pmr, merge : sort).
// The merge's samples are mostly the landmark copies that fill each list's
// head and the chosen result (a clear and a whole copy each, strings and
// address fields), the key comparisons about a tenth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory_resource>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Search.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/BuffSystem/BufferPool.h"
#include "Platform/TQ7Platform.h"
#include "support/ready_searchable.h"

namespace {

struct PlatformScope {
  PlatformScope() { tq7Platform::Init(0); }
  ~PlatformScope() { tq7Platform::Shutdown(0); }
};
PlatformScope& Platform() {
  static PlatformScope* scope = new PlatformScope();
  return *scope;
}

const int kPairs = 1000000;

// Sizes from 100 to 9000 bytes, spread by a fixed generator.
const std::vector<int>& Sizes() {
  static const std::vector<int> sizes = [] {
    std::vector<int> s(4096);
    uint32_t x = 12345;
    for (int& v : s) {
      x = x * 1103515245u + 12345u;
      v = 100 + int((x >> 8) % 8901);
    }
    return s;
  }();
  return sizes;
}

void BM_PoolGetRelease(benchmark::State& state) {
  Platform();
  tq7PBufferPool pool;
  pool.Init(5, 8192, 1024, 1);
  const std::vector<int>& sizes = Sizes();
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      void* p = pool.Get(sizes[size_t(i) & 4095]);
      benchmark::DoNotOptimize(p);
      pool.Release(p);
    }
  }
}
BENCHMARK(BM_PoolGetRelease)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MallocFree(benchmark::State& state) {
  const std::vector<int>& sizes = Sizes();
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      void* p = std::malloc(size_t(sizes[size_t(i) & 4095]));
      benchmark::DoNotOptimize(p);
      std::free(p);
    }
  }
}
BENCHMARK(BM_MallocFree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PmrPoolAllocateDeallocate(benchmark::State& state) {
  std::pmr::unsynchronized_pool_resource pool;
  const std::vector<int>& sizes = Sizes();
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      const size_t n = size_t(sizes[size_t(i) & 4095]);
      void* p = pool.allocate(n);
      benchmark::DoNotOptimize(p);
      pool.deallocate(p, n);
    }
  }
}
BENCHMARK(BM_PmrPoolAllocateDeallocate)->Unit(benchmark::kMillisecond)->Iterations(1);

bool KeyBefore(const CJSRLandmark& a, const CJSRLandmark& b) {
  return search_order::Before(a.resultClass, a.GetName(), b.resultClass, b.GetName());
}

// Three searchables of 1000 results each, each sorted by the merge's key.
std::vector<CJSRLandmark> Results(int seed) {
  std::vector<CJSRLandmark> out(1000);
  uint32_t x = uint32_t(seed);
  for (CJSRLandmark& l : out) {
    x = x * 1103515245u + 12345u;
    const std::string name = "Carrer " + std::to_string((x >> 8) % 100000);
    tq7PWString w;
    w.AssignUTF8(name.c_str());
    l.SetName(w.GetString());
    l.resultClass = uint8((x >> 4) % 3);
    l.SetPosition(42.5, 1.5);
  }
  std::stable_sort(out.begin(), out.end(), KeyBefore);
  return out;
}

void BM_MergeThreeSearchables(benchmark::State& state) {
  Platform();
  // Three searchables whose sorted results are handed over at once.
  wayline_test::SearchArea area;
  wayline_test::ReadySearchable sets[3] = {wayline_test::ReadySearchable(ISearchLocationDataset::kKindMapLocations),
                                           wayline_test::ReadySearchable(ISearchLocationDataset::kKindLandmarkStore),
                                           wayline_test::ReadySearchable(ISearchLocationDataset::kKindLocalSearch)};
  for (int k = 0; k < 3; ++k) sets[k].results = Results(k + 1);
  const tq7ApiImpl::TStringImpl text("carrer");
  for (auto _ : state) {
    CSearch* search = CSearch::Create(&area);
    for (wayline_test::ReadySearchable& s : sets) search->AddSearchable(&s);
    search->StartTextSearch(text);
    search->Poll();
    benchmark::DoNotOptimize(search->MergeIfComplete());
    search->Release();
  }
}
BENCHMARK(BM_MergeThreeSearchables)->Unit(benchmark::kMillisecond);

void BM_StableSortOfTheConcatenation(benchmark::State& state) {
  Platform();
  std::vector<CJSRLandmark> all;
  for (int k = 0; k < 3; ++k) {
    const std::vector<CJSRLandmark> part = Results(k + 1);
    all.insert(all.end(), part.begin(), part.end());
  }
  std::vector<const CJSRLandmark*> order(all.size());
  for (auto _ : state) {
    for (size_t i = 0; i < all.size(); ++i) order[i] = &all[i];
    std::stable_sort(order.begin(), order.end(), [](const CJSRLandmark* a, const CJSRLandmark* b) {
      return KeyBefore(*a, *b);
    });
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_StableSortOfTheConcatenation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
