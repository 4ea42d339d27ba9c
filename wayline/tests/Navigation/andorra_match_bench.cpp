// Map matching on the recorded Andorra drive: the guidance engine's matching
// against putting each fix on the nearest street segment, per fix, at 5 m
// and 10 m of seeded position noise; the counter "right" is the fraction of
// fixes on the street driven.
#include <benchmark/benchmark.h>

#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "andorra_replay.h"

namespace {

struct Andorra {
  std::unique_ptr<andorra_drive::Replay> replay;
  Andorra() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    replay.reset(new andorra_drive::Replay);
  }
  ~Andorra() {
    replay.reset();
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
  }
  static Andorra& Get() {
    static Andorra a;
    return a;
  }
};

void BM_AndorraMatching(benchmark::State& state, bool engine) {
  andorra_drive::Replay& r = *Andorra::Get().replay;
  const double sigma = double(state.range(0));
  double right = 0;
  for (auto _ : state) right += engine ? r.Engine(sigma, 7) : r.Nearest(sigma, 7);
  state.counters["right"] = right / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations() * r.track.size()));
}
BENCHMARK_CAPTURE(BM_AndorraMatching, engine, true)->Arg(5)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AndorraMatching, nearest_segment, false)
    ->Arg(5)
    ->Arg(10)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
