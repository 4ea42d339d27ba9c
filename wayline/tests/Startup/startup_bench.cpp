// Benchmarks of platform start-up and shutdown. Build and run:
//   cmake --build <build> --target wayline_startup_bench && <build>/wayline/Src/Platform/Startup/tests/wayline_startup_bench
#include <benchmark/benchmark.h>

#include "Platform/Startup/PlatformMembers.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"

namespace {

// The whole engine start-up and shutdown, as the services manager runs them;
// reports the memory manager's peak of one start-up.
void BM_StaticDataCreateDestroy(benchmark::State& state) {
  uint32 peak = 0;
  for (auto _ : state) {
    if (CStaticData::Create(nullptr) != 1) {
      state.SkipWithError("start-up failed");
      break;
    }
    peak = tq7Platform::Get()->GetMemMgr()->GetPeak();
    CStaticData::Destroy();
  }
  state.counters["peak_bytes"] = peak;
}
BENCHMARK(BM_StaticDataCreateDestroy)->Unit(benchmark::kMicrosecond);

// The spine alone (no members of the layers above it), for comparison.
void BM_SpineInitShutdown(benchmark::State& state) {
  for (uint32 m = 0; m < TQ7_MEMBER_COUNT; ++m) tq7Platform::SetMemberHooks(m, {nullptr, nullptr});
  uint32 peak = 0;
  for (auto _ : state) {
    if (tq7Platform::Init(0) != 1) {
      state.SkipWithError("start-up failed");
      break;
    }
    peak = tq7Platform::Get()->GetMemMgr()->GetPeak();
    tq7Platform::Shutdown(0);
  }
  state.counters["peak_bytes"] = peak;
}
BENCHMARK(BM_SpineInitShutdown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
