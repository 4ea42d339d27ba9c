// The navigation service's traffic pass beside the event build it runs per
// route:
// - BM_TrafficPassTenRoutes: one pass of the map's traffic manager over ten
//   shown Andorra routes (each walked against its traffic into its events,
//   tiles and delays, the events compared and kept), a closure served by
//   the loopback traffic service on the first route;
// - BM_EventBuildTenRoutes: the same ten routes' event builds alone
//   (`BuildRouteTrafficEvents`), what a caller doing without the pass would
//   run; the ratio of the two is the pass's own share.
// Build and run:
//   cmake --build <build> --target wayline_traffic_pass_bench && <build>/wayline/tests/support/jsr293_tests/wayline_traffic_pass_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

#include "Engine/MapOverlay/Traffic/RouteTraffic.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "routing_service_host.h"
#include "traffic_service_host.h"

namespace {

using tq7ApiImpl::CLandmarkListImpl;
using tq7ApiImpl::CRouteListImpl;

// The loopback traffic host outside a test: set up and torn down by hand.
class BenchHost : public jsr_test::TrafficServiceHost<jsr_test::RoutingServiceHost> {
 public:
  using RoutingServiceHost::navigation;
  void TestBody() override {}
  bool Start() {
    SetUpTestSuite();
    SetUp();
    if (HasFatalFailure()) return false;
    traffic = TrafficOn();
    return traffic && MakeRoutes() && !HasFatalFailure();
  }
  void Finish() {
    lists.clear();
    TearDown();
    TearDownTestSuite();
  }

  CTrafficManager* TrafficOn() {
    ScriptEnglishTexts({{401, "Closed"}});
    scene().GetMultiMapMgr().SetTraffic(true);
    CTrafficManager* t = map->GetTrafficManager();
    if (!t || !t->IsActive()) return nullptr;
    if (!TickUntil([&] { return t->GetTranslations()->GetPendingLanguage().language == 0; }, 5000)) return nullptr;
    online->Clear();
    const recti all(0, 0, 1 << 20, 1 << 20);
    t->SetRoutingAreaRanges(true, all, all, all);
    t->SetRoutingAreaRanges(false, all, all, all);
    preferences.SetUseTraffic(1);
    return t;
  }

  // Ten routes from points along Andorra la Vella up the valley, each
  // calculated, shown, and a closure served on the first one.
  bool MakeRoutes() {
    CNavigationService& nav = navigation();
    for (int i = 0; i < 10; ++i) {
      wayline_test::ProgressRecorder progress;
      CLandmarkListImpl landmarks;
      landmarks.Append(jsr_test::At(1.5218 + 0.0008 * i, 42.5063 + 0.0003 * i));
      landmarks.Append(jsr_test::At(1.5805, 42.5343));
      lists.emplace_back(new CRouteListImpl());
      if (nav.CalculateRoute(*lists.back(), landmarks, preferences, &progress, 1) != 0) return false;
      const uint32 id = nav.GetRouteInstances()->GetNewestId() - 2;
      Complete(progress);
      CRoutingEngine* e = nav.GetRouteInstanceData(id);
      if (!e || !e->IsRouteAvailable(false)) return false;
      ids.push_back(id);
    }
    if (!nav.SyncRouteDrawings(ids.data(), uint32(ids.size()), false)) return false;
    CRoutingEngine* first = nav.GetRouteInstanceData(ids[0]);
    const CPathLinkArray links = first->GetPathLinkArray();
    const std::vector<uint32> stretch = Stretch(links, 3);
    if (stretch.size() != 3) return false;
    Serve(traffic, links, stretch, false, 0, 1);
    return true;
  }

  CTrafficManager* traffic = nullptr;
  std::vector<uint32> ids;
  std::vector<std::unique_ptr<CRouteListImpl>> lists;
};

void BM_TrafficPassTenRoutes(benchmark::State& state) {
  BenchHost host;
  if (!host.Start()) {
    state.SkipWithError("no Andorra routes with traffic");
    host.Finish();
    return;
  }
  CNavigationService& nav = host.navigation();
  for (auto _ : state) {
    nav.CheckTrafficOnAllRoutes(host.traffic, true);
    host.traffic->ClearRoutingData();
  }
  state.counters["routes"] = double(host.ids.size());
  host.Finish();
}
BENCHMARK(BM_TrafficPassTenRoutes)->Unit(benchmark::kMicrosecond);

void BM_EventBuildTenRoutes(benchmark::State& state) {
  BenchHost host;
  if (!host.Start()) {
    state.SkipWithError("no Andorra routes with traffic");
    host.Finish();
    return;
  }
  CNavigationService& nav = host.navigation();
  size_t events = 0;
  for (auto _ : state) {
    for (uint32 id : host.ids) {
      TRouteTrafficEvents found;
      TRouteDelays delays;
      tq7std::set<uint32> items;
      int32 total = 0;
      BuildRouteTrafficEvents(&found, nav.GetRouteInstanceData(id), host.traffic, nav.GetRoute(id), total, 30,
                              &items, &delays, -1);
      events += found.size();
    }
    host.traffic->ClearRoutingData();
  }
  benchmark::DoNotOptimize(events);
  state.counters["routes"] = double(host.ids.size());
  // (Events found per pass over the ten routes: the closure's.)
  state.counters["events"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
  host.Finish();
}
BENCHMARK(BM_EventBuildTenRoutes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
