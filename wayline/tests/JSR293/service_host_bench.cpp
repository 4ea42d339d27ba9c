// The service host's own costs, each beside what a user would run instead:
// - BM_RouteThroughServiceHost / BM_RouteOnTheRoutingEngine: the Andorra
//   route queued in the command server, started and polled by its 5 ms
//   timer on the wall clock, against the same route started on the
//   instance's routing engine and waited for (about one timer period more);
// - BM_IdleServerStep / BM_BareTimerTick: an idle step of the command
//   server against a bare tick of the timer service.
// Build and run:
//   cmake --build <build> --target wayline_jsr293_bench && <build>/wayline/tests/support/jsr293_tests/wayline_jsr293_bench
#include <benchmark/benchmark.h>

#include <thread>

#include "andorra_host.h"
#include "support/bare_timer_bench.h"

namespace {

using wayline_test::BM_BareTimerTick;

// The Andorra host outside a test: set up and torn down by hand.
class BenchHost : public jsr_test::AndorraHost {
 public:
  void TestBody() override {}
  void Start() { SetUp(); }
  void Finish() { TearDown(); }
  using AndorraHost::AndorraRoute;
  using AndorraHost::host;
  using AndorraHost::navigation;
  using AndorraHost::server;
};

void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

void BM_RouteThroughServiceHost(benchmark::State& state) {
  BenchHost h;
  h.Start();
  wayline_test::FakeClock::Remove();  // the timers run on the wall clock
  wayline_test::ProgressRecorder progress;
  const uint32 id = h.AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  CNavigationService& nav = h.navigation();
  for (auto _ : state) {
    const size_t done = progress.Count("NotifyComplete");
    nav.GetRouteInstanceData(id)->GetWaypoints()->SetChanged(true);
    if (nav.RouteCalculation(id, 0, 1, false, false) != 0) state.SkipWithError("not queued");
    while (progress.Count("NotifyComplete") == done) {
      h.host.Tick();
      Pause();
    }
  }
  h.Finish();
}
BENCHMARK(BM_RouteThroughServiceHost)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RouteOnTheRoutingEngine(benchmark::State& state) {
  BenchHost h;
  h.Start();
  wayline_test::FakeClock::Remove();
  const uint32 id = h.AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  CRoutingEngine* engine = h.navigation().GetRouteInstanceData(id);
  for (auto _ : state) {
    engine->GetWaypoints()->SetChanged(true);
    if (!engine->StartRouteComputing(&h.navigation().GetRouteProgress(), false)) state.SkipWithError("no start");
    while (engine->HasThread()) Pause();
  }
  h.Finish();
}
BENCHMARK(BM_RouteOnTheRoutingEngine)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_IdleServerStep(benchmark::State& state) {
  BenchHost h;
  h.Start();
  for (auto _ : state) h.server->TimerEvent();
  h.Finish();
}
BENCHMARK(BM_IdleServerStep);
BENCHMARK(BM_BareTimerTick);

}  // namespace

BENCHMARK_MAIN();
