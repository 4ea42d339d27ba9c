// The look-up of a live displayable over 10,000 live ones (a binary search
// of the sorted list) against the same look-up in a hash set.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "support/level_log.h"
#include "support/plain_screen.h"

namespace {

struct Screens {
  Screens() {
    tq7Platform::Init(0);
    // The debug lines of the look-up stay out of the measurement.
    tq7Platform::Get()->GetLogger()->SetHook(new wayline_test::LevelLog(TQ7_LOG_INFO));
    for (int i = 0; i < 10000; ++i) {
      screens.emplace_back(new wayline_test::PlainScreen());
      set.insert(screens.back().get());
    }
  }
  ~Screens() {
    screens.clear();
    tq7Platform::Shutdown(0);
  }
  std::vector<std::unique_ptr<wayline_test::PlainScreen>> screens;
  std::unordered_set<const mvc::Displayable*> set;
};

void BM_IsValidDisplayable(benchmark::State& state) {
  Screens s;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mvc::Displayable::isValidDisplayable(s.screens[i].get()));
    i = (i + 7919) % s.screens.size();
  }
}
BENCHMARK(BM_IsValidDisplayable);

void BM_HashSetLookup(benchmark::State& state) {
  Screens s;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.set.count(s.screens[i].get()));
    i = (i + 7919) % s.screens.size();
  }
}
BENCHMARK(BM_HashSetLookup);

}  // namespace

BENCHMARK_MAIN();
