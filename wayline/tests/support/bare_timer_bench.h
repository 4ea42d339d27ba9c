// The bare cost of one tick of the timer service with one empty repeating
// timer, the yardstick of the engine's and the command server's own cost
// per tick (BENCHMARK(BM_BareTimerTick) in the bench that compares).
#pragma once
#include <benchmark/benchmark.h>

#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"
#include "support/fake_clock.h"
#include "support/fake_host.h"

namespace wayline_test {

// The platform with its timer service ticked by the host double on the
// fake clock.
struct BenchPlatform {
  BenchPlatform() {
    CStaticData::Create(nullptr);
    tq7Platform::SetExternalFunctions(&host);
    FakeClock::Install();
    tq7Platform::GetTimerService()->StartTick(5, true);
  }
  ~BenchPlatform() {
    CStaticData::Destroy();
    tq7Platform::SetExternalFunctions(nullptr);
    FakeClock::Remove();
  }
  FakeHost host;
};

class EmptyObserver : public tq7PTimer::PTimerObserver {
 public:
  void OnTimer() override { benchmark::DoNotOptimize(++fired); }
  int fired = 0;
};

inline void BM_BareTimerTick(benchmark::State& state) {
  BenchPlatform platform;
  tq7PEmulTimer timer;
  EmptyObserver observer;
  timer.AddObserver(&observer, 0);
  timer.Start(5, 0, 0);
  for (auto _ : state) {
    FakeClock::Advance(5);
    platform.host.Tick();
  }
  if (observer.fired == 0) state.SkipWithError("the timer never fired");
  timer.Stop();
}

}  // namespace wayline_test
