// Taking and giving back 1,000,000 database records in lists of 50: the
// chain cache against the engine memory manager and against malloc/free.
// Every side builds the same doubly linked lists of the same cells (the new
// record, its offset, two links) and gives each list back whole; the
// allocators take and free each cell. Each side runs for at least half a
// second, five times; the ratios of the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/Database/ChainCache.h"
#include "Platform/Periphery/DbNode.h"
#include "Platform/TQ7Platform.h"
#include "support/median_times.h"

namespace {

constexpr uint32 kRecords = 1000000;
constexpr uint32 kListLength = 50;  // records per node list
typedef ChainCache<TDbRecord> TDbRecordCache;
typedef TDbRecordCache::Cell Cell;

struct Scope {
  Scope() { tq7Platform::Init(0); }
  ~Scope() { tq7Platform::Shutdown(0); }
};

void BM_ChainCache(benchmark::State& state) {
  Scope scope;
  TDbRecordCache cache(128, _db_gnode::kNewRecord);
  int64 sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (uint32 n = 0; n < kRecords / kListLength; ++n) {
      Cell* list = nullptr;
      for (uint32 i = 0; i < kListLength; ++i) {
        Cell* c = cache.Take();
        c->value.offset = int32(i);
        cache.Append(list, c);
      }
      benchmark::DoNotOptimize(list);
      sum += list->prev->value.offset;
      cache.GiveList(list, kListLength);
    }
  }
  state.counters["offsets"] = double(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

// The same list built from cells taken one by one and freed one by one.
template <typename Alloc, typename Free>
void Individually(benchmark::State& state, Alloc alloc, Free release) {
  int64 sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (uint32 n = 0; n < kRecords / kListLength; ++n) {
      Cell* list = nullptr;
      for (uint32 i = 0; i < kListLength; ++i) {
        Cell* c = static_cast<Cell*>(alloc(sizeof(Cell)));
        c->value = _db_gnode::kNewRecord;
        c->value.offset = int32(i);
        if (!list) {
          c->prev = c;
          list = c;
        } else {
          c->prev = list->prev;
          list->prev->next = c;
          list->prev = c;
        }
        c->next = nullptr;
      }
      benchmark::DoNotOptimize(list);
      sum += list->prev->value.offset;
      for (Cell* c = list; c;) {
        Cell* next = c->next;
        release(c);
        c = next;
      }
    }
  }
  state.counters["offsets"] = double(sum);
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

BENCHMARK(BM_ChainCache)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineMemoryManager)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return wayline_test::RunWithMedians(argc, argv, [](const wayline_test::MedianTimes& times) {
    const double chain = times.Seconds("BM_ChainCache");
    if (chain <= 0) return;
    if (const double mm = times.Seconds("BM_EngineMemoryManager"))
      std::printf("chain cache / engine memory manager (medians): %.3f\n", chain / mm);
    if (const double m = times.Seconds("BM_Malloc")) std::printf("chain cache / malloc (medians): %.3f\n", chain / m);
  });
}
