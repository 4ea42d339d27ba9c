// The service host's own costs, each beside what a user would run instead:
// - BM_RouteThroughServiceHost / BM_RouteOnTheRoutingEngine: the Andorra
//   route queued in the command server, started and polled by its 5 ms
//   timer on the wall clock, against the same route started on the
//   instance's routing engine and waited for (about one timer period more);
// - BM_IdleServerStep / BM_BareTimerTick: an idle step of the command
//   server against a bare tick of the timer service;
// - BM_LinkOnDisplayedRoutes / BM_LinkInUnorderedSet: the map content's
//   question whether a link lies on a shown route (the routes of one Andorra
//   request, binary search over each drawing's pairs) against a
//   std::unordered_set of the same 64-bit keys;
// - BM_MapForLandmarksNear / BM_MapForLandmarksFar / BM_OneMapAtPosition:
//   the map of two landmarks on the map and of two 60 km off it (the search
//   widening in 5,000-unit steps) against one installed-list look-up;
// - BM_MapServiceScopeSwitch / BM_CopyViewRecordTwice: a scope for a
//   second map service (the engine's view saved and loaded, and back)
//   against a memcpy of the view record's size twice (the size is in the
//   counter "bytes");
// - BM_RedrawWithoutContext / BM_RedrawWithSwitch: a redraw handler of a
//   service without a rendering context (the cheap test) against one that
//   switches to the service first;
// - BM_RouteLabelsTextsChanged / BM_RouteLabelsTextsKept: the label update
//   of a frame for the routes of one Andorra request whose texts changed
//   against one whose texts did not (their ratio is the cost of finding the
//   candidates, measuring and remaking the textures).
// Build and run:
//   cmake --build <build> --target wayline_jsr293_bench && <build>/wayline/tests/support/jsr293_tests/wayline_jsr293_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_set>

#include "support/sized_gl_context.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/ViewState.h"
#include "routing_service_host.h"
#include "support/bare_timer_bench.h"
#include "support/route_label_host.h"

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
using BenchContext = wayline_test::SizedGLContext;

// The routing-service host outside a test.
class RoutingBenchHost : public jsr_test::RoutingServiceHost {
 public:
  void TestBody() override {}
  void Start() { SetUp(); }
  void Finish() { TearDown(); }
  using RoutingServiceHost::Complete;
  using RoutingServiceHost::navigation;
  using RoutingServiceHost::preferences;
  using RoutingServiceHost::scene;
  using RoutingServiceHost::server;
  using RoutingServiceHost::client;
  using RoutingServiceHost::kMapId;
  using RoutingServiceHost::MakeResourceFiles;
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

// The keys of every path link of the routes of one request, shown on the
// current map service; half the probes are on a route.
struct TShownRoutes {
  RoutingBenchHost h;
  tq7ApiImpl::CRouteListImpl routes;
  CMapService* service = nullptr;
  std::vector<std::pair<uint32, int32>> probes;
  TShownRoutes() {
    h.Start();
    tq7ApiImpl::CLandmarkListImpl landmarks;
    landmarks.Append(jsr_test::At(1.5218, 42.5063));
    landmarks.Append(jsr_test::At(1.5805, 42.5343));
    wayline_test::ProgressRecorder progress;
    h.navigation().CalculateRoute(routes, landmarks, h.preferences, &progress, 1);
    h.Complete(progress);
    // a map service starts only with its resource files in place
    h.MakeResourceFiles();
    service = h.client().CreateMapService(nullptr);
    if (!service) return;
    service->SetMap(20);  // the written Andorra map
    h.server->SetCurrentMapService(service);
    for (uint32 i = 0; i < routes.GetCount(); ++i) {
      service->GetRoutesCollection()->AddRoute(*routes.GetRoute(i), 0, 0, 0, 0, -1, nullptr, 0, 0, 0);
      CRoutingEngine* engine = h.navigation().GetRouteInstanceData(routes.GetRoute(i)->GetRouteId());
      for (int32 k = 0; k < engine->GetPathLinkSize(); ++k) {
        probes.push_back({uint32(engine->GetPathLink(k).m_nLinkOffset), engine->GetPathLink(k).m_nTileID});
        probes.push_back({uint32(engine->GetPathLink(k).m_nLinkOffset) + 7777777u, engine->GetPathLink(k).m_nTileID});
      }
    }
  }
  ~TShownRoutes() {
    h.server->SetCurrentMapService(nullptr);
    if (service) service->GetRoutesCollection()->Clear();
    routes.Clear();
    h.Finish();
  }
};

void BM_LinkOnDisplayedRoutes(benchmark::State& state) {
  TShownRoutes r;
  if (r.probes.empty()) {
    state.SkipWithError("no routes shown");
    return;
  }
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& p = r.probes[i++ % r.probes.size()];
    hits += r.h.navigation().IsLinkOnDisplayedRoute(p.first, p.second);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_LinkOnDisplayedRoutes);

void BM_LinkInUnorderedSet(benchmark::State& state) {
  TShownRoutes r;
  if (r.probes.empty()) {
    state.SkipWithError("no routes shown");
    return;
  }
  std::unordered_set<uint64> keys;
  for (size_t k = 0; k < r.probes.size(); k += 2)
    keys.insert(uint64(uint32(r.probes[k].second)) << 32 | r.probes[k].first);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& p = r.probes[i++ % r.probes.size()];
    hits += keys.count(uint64(uint32(p.second)) << 32 | p.first);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_LinkInUnorderedSet);

void MapForLandmarks(benchmark::State& state, double latitudeShift) {
  RoutingBenchHost h;
  h.Start();
  tq7ApiImpl::CLandmarkListImpl landmarks;
  landmarks.Append(jsr_test::At(1.5218, 42.5063 + latitudeShift));
  landmarks.Append(jsr_test::At(1.5805, 42.5343 + latitudeShift));
  for (auto _ : state) benchmark::DoNotOptimize(CNavigationService::FindMapForLandmarks(landmarks));
  h.Finish();
}
void BM_MapForLandmarksNear(benchmark::State& state) { MapForLandmarks(state, 0.0); }
void BM_MapForLandmarksFar(benchmark::State& state) { MapForLandmarks(state, 0.6); }
BENCHMARK(BM_MapForLandmarksNear);
BENCHMARK(BM_MapForLandmarksFar);

void BM_OneMapAtPosition(benchmark::State& state) {
  RoutingBenchHost h;
  h.Start();
  CInstalledMapsList* maps = h.scene().GetInstalledMaps();
  const vec2i p(152180, 4250630);
  for (auto _ : state) benchmark::DoNotOptimize(maps->FindMapAtPosition(p, 5000));
  h.Finish();
}
BENCHMARK(BM_OneMapAtPosition);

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
    if (!a || !b || a->AttachRenderingArea(&context, 0) != 0 ||
        b->AttachRenderingArea(&context, 0) != 0)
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

// The routes of one Andorra request (up to three) shown with labels on a
// recording host; one label update a frame.
struct TLabelledRoutes {
  explicit TLabelledRoutes(RoutingBenchHost& h) : h(h) {
    h.Start();
    tq7ApiImpl::CLandmarkListImpl landmarks;
    landmarks.Append(jsr_test::At(1.5218, 42.5063));
    landmarks.Append(jsr_test::At(1.5805, 42.5343));
    wayline_test::ProgressRecorder progress;
    h.navigation().CalculateRoute(routes, landmarks, h.preferences, &progress, 1);
    h.Complete(progress);
    h.navigation().GetRouteLabels().SetHost(&host);
    host.mapId = int32(RoutingBenchHost::kMapId);
    host.width = 700;
    host.height = 400;
    const char* names[] = {"Fastest", "Other", "Third"};
    for (uint32 i = 0; i < routes.GetCount() && i < 3; ++i) {
      tq7ApiImpl::TStringImpl label;
      label.SetUTF8(names[i]);
      host.routes.AddRoute(*routes.GetRoute(i), 0xFF0000FFu, 0xFF00FF00u, 0, 0, -1, &label, 0xFF000000u, 0xFFFFFFFFu,
                           0xFF000000u);
    }
    const CPathLinkArray& links = h.navigation().GetRouteInstanceData(routes.GetRoute(0)->GetRouteId())->GetPathLinkArray();
    recti box = links[0].m_rcLinkBounds;
    for (uint32 i = 0; i < links.size(); ++i) box.Union(links[i].m_rcLinkBounds);
    host.centre = vec2i((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    host.unitsPerPixel = std::max(1, std::max(box.Width() / 700, (box.bottom - box.top) / 400));
    h.navigation().GetRouteLabels().Update();
  }
  ~TLabelledRoutes() {
    h.navigation().GetRouteLabels().SetHost(CNavigationService::CRouteLabelMgr::SceneHost());
    host.routes.Clear();
    routes.Clear();
    h.Finish();
  }
  RoutingBenchHost& h;
  tq7ApiImpl::CRouteListImpl routes;
  wayline_test::RouteLabelHost host;
};

// A frame whose label texts changed (candidates found again, labels
// measured, textures remade) against one whose texts did not (the previous
// candidates and places kept).
void BM_RouteLabelsTextsChanged(benchmark::State& state) {
  RoutingBenchHost h;
  TLabelledRoutes shown(h);
  int flip = 0;
  for (auto _ : state) {
    tq7ApiImpl::TStringImpl text;
    text.SetUTF8((flip++ & 1) ? "Fastest" : "Fastest way");
    shown.host.routes.UpdateRoute(*shown.host.routes.Route(0), false, 0xFF0000FFu, 0xFF00FF00u, 0, 0, -1, &text,
                                  0xFF000000u, 0xFFFFFFFFu, 0xFF000000u);
    h.navigation().GetRouteLabels().Update();
  }
  state.counters["labels"] = double(shown.host.routes.GetCount());
}
BENCHMARK(BM_RouteLabelsTextsChanged);

void BM_RouteLabelsTextsKept(benchmark::State& state) {
  RoutingBenchHost h;
  TLabelledRoutes shown(h);
  for (auto _ : state) h.navigation().GetRouteLabels().Update();
  state.counters["labels"] = double(shown.host.routes.GetCount());
}
BENCHMARK(BM_RouteLabelsTextsKept);

}  // namespace

BENCHMARK_MAIN();
