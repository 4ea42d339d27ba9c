// The service host's own costs, each beside what a user would run instead:
// - BM_RouteThroughServiceHost / BM_RouteOnTheRoutingEngine: the Andorra
//   route queued in the command server, started and polled by its 5 ms
//   timer on the wall clock, against the same route started on the
//   instance's routing engine and waited for (about one timer period more);
// - BM_IdleServerStep / BM_BareTimerTick: an idle step of the command
//   server against a bare tick of the timer service;
// - BM_MapServiceScopeSwitch / BM_CopyViewRecordTwice: a scope for a
//   second map service (the engine's view saved and loaded, and back)
//   against a memcpy of the view record's size twice (the size is in the
//   counter "bytes");
// - BM_RedrawWithoutContext / BM_RedrawWithSwitch: a redraw handler of a
//   service without a rendering context (the cheap test) against one that
//   switches to the service first.
// Build and run:
//   cmake --build <build> --target wayline_jsr293_bench && <build>/wayline/tests/support/jsr293_tests/wayline_jsr293_bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>

#include "Engine/Managers/ViewState.h"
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
  using AndorraHost::client;
  using AndorraHost::MakeResourceFiles;
};

// A context that is always usable.
class BenchContext : public tq7Api::IOpenGLContext {
 public:
  int32 GetColorFormat() override { return 2; }
  bool Create(int32) override { return true; }
  bool IsCreated() override { return true; }
  bool MakeCurrent() override { return true; }
  void SwapBuffers() override {}
  int32 GetReadBackState(int32) override { return 0; }
  void SetReadBackState(int32) override {}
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

// Two attached map services, the first one current.
struct TwoViews {
  BenchHost h;
  BenchContext context;
  CMapService* a = nullptr;
  CMapService* b = nullptr;
  bool Make() {
    h.Start();
    h.MakeResourceFiles();
    a = h.client().CreateMapService(nullptr);
    b = h.client().CreateMapService(nullptr);
    if (!a || !b || a->AttachRenderingArea(&context, 0, 480, 800) != 0 ||
        b->AttachRenderingArea(&context, 0, 480, 800) != 0)
      return false;
    a->ActivateView();
    return true;
  }
  ~TwoViews() { h.Finish(); }
};

void BM_MapServiceScopeSwitch(benchmark::State& state) {
  TwoViews v;
  if (!v.Make()) state.SkipWithError("no map services");
  for (auto _ : state) {
    CMapServiceScope scope(v.b);
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = double(sizeof(TMapViewState));
}
BENCHMARK(BM_MapServiceScopeSwitch);

void BM_CopyViewRecordTwice(benchmark::State& state) {
  std::unique_ptr<char[]> from(new char[sizeof(TMapViewState)]()), to(new char[sizeof(TMapViewState)]());
  for (auto _ : state) {
    std::memcpy(to.get(), from.get(), sizeof(TMapViewState));
    benchmark::ClobberMemory();
    std::memcpy(from.get(), to.get(), sizeof(TMapViewState));
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = double(sizeof(TMapViewState));
}
BENCHMARK(BM_CopyViewRecordTwice);

void BM_RedrawWithoutContext(benchmark::State& state) {
  BenchHost h;
  h.Start();
  h.MakeResourceFiles();
  CMapService* s = h.client().CreateMapService(nullptr);
  if (!s) state.SkipWithError("no map service");
  for (auto _ : state) s->OnLandmarkAdded(1, 2);
  h.Finish();
}
BENCHMARK(BM_RedrawWithoutContext);

void BM_RedrawWithSwitch(benchmark::State& state) {
  TwoViews v;
  if (!v.Make()) state.SkipWithError("no map services");
  for (auto _ : state) v.b->OnLandmarkAdded(1, 2);
}
BENCHMARK(BM_RedrawWithSwitch);

}  // namespace

BENCHMARK_MAIN();
