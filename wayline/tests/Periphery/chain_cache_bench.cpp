// Taking and giving back 1,000,000 database records: the chain cache
// against the engine memory manager and against malloc/free. One run each;
// the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Platform/Periphery/DbNode.h"
#include "Platform/TQ7Platform.h"

namespace {

constexpr uint32 kRecords = 1000000;
constexpr uint32 kListLength = 50;  // records per node list
std::map<std::string, double> g_seconds;

struct Scope {
  Scope() { tq7Platform::Init(0); }
  ~Scope() { tq7Platform::Shutdown(0); }
};

void BM_ChainCache(benchmark::State& state) {
  Scope scope;
  TDbRecordCache cache(128, _db_gnode::kNewRecord);
  for (auto _ : state) {
    for (uint32 n = 0; n < kRecords / kListLength; ++n) {
      TDbRecordCache::Cell* list = nullptr;
      for (uint32 i = 0; i < kListLength; ++i) {
        TDbRecordCache::Cell* c = cache.Take();
        c->value.offset = int32(i);
        cache.Append(list, c);
      }
      benchmark::DoNotOptimize(list);
      cache.GiveList(list, kListLength);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

template <typename Alloc, typename Free>
void Individually(benchmark::State& state, Alloc alloc, Free release) {
  std::vector<TDbRecord*> list(kListLength);
  for (auto _ : state) {
    for (uint32 n = 0; n < kRecords / kListLength; ++n) {
      for (uint32 i = 0; i < kListLength; ++i) {
        list[i] = static_cast<TDbRecord*>(alloc(sizeof(TDbRecordCache::Cell)));
        *list[i] = _db_gnode::kNewRecord;
      }
      benchmark::DoNotOptimize(list.data());
      for (uint32 i = 0; i < kListLength; ++i) release(list[i]);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

void BM_EngineMemoryManager(benchmark::State& state) {
  Scope scope;
  tq7PMemMgr* mm = tq7Platform::Get()->GetMemMgr();
  Individually(state, [mm](size_t n) { return mm->Alloc(uint32(n)); }, [mm](void* p) { mm->Free(p); });
}

void BM_Malloc(benchmark::State& state) {
  Individually(state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

BENCHMARK(BM_ChainCache)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineMemoryManager)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps each run's real time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) g_seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double chain = g_seconds["BM_ChainCache/iterations:1"];
  if (chain > 0) {
    std::printf("engine memory manager / chain cache: %.2f\n", g_seconds["BM_EngineMemoryManager/iterations:1"] / chain);
    std::printf("malloc / chain cache: %.2f\n", g_seconds["BM_Malloc/iterations:1"] / chain);
  }
  return 0;
}
