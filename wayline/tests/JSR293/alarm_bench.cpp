// The alarm check and the landmark culling beside what a user would write
// instead, over the Andorra host with a store of real places:
// - BM_AlarmCheck / BM_PartialSortNearest: one alarm check of the service
//   over a store of 10,000 landmarks around the vehicle (spatial index,
//   area polygon, ranked table of 20) against a plain pass over the same
//   points measuring each with the same scales and keeping the 20 nearest
//   with std::partial_sort;
// - BM_CullingFirstPass / BM_CullingSecondPass: a culling pass over 5,000
//   visible landmarks that makes every item (the items dropped before each
//   pass) against a pass that finds them all kept.
// Build and run:
//   cmake --build <build> --target wayline_alarm_bench && <build>/wayline/tests/support/jsr293_tests/wayline_alarm_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "landmark_view_host.h"
#include "support/alarm_listener.h"

namespace {

// The host outside a test: set up and torn down by hand.
class BenchHost : public jsr_test::LandmarkViewHost {
 public:
  void TestBody() override {}
  void Start() { SetUp(); }
  void Finish() { TearDown(); }
  using LandmarkViewHost::alarm;
  using LandmarkViewHost::engine;
  using LandmarkViewHost::Fix;
  using LandmarkViewHost::scene;
  using LandmarkViewHost::Store;
  using LandmarkViewHost::view;
};

// n landmarks in a square of half-side units around a point (seeded).
std::vector<CJSRLandmark> Scatter(const vec2i& at, int32 half, int n) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32> d(-half, half);
  std::vector<CJSRLandmark> out;
  for (int i = 0; i < n; ++i) {
    CJSRLandmark l;
    l.SetName(u"Place");
    const vec2i p(at.x + d(random), at.y + d(random));
    l.SetPosition(p.y / 100000.0, p.x / 100000.0);
    out.push_back(l);
  }
  return out;
}

void BM_AlarmCheck(benchmark::State& state) {
  BenchHost host;
  host.Start();
  host.Fix(jsr_test::kLat, jsr_test::kLon);
  host.Fix(jsr_test::kLat + 0.0001, jsr_test::kLon + 0.00013);
  wayline_test::LandmarkAlarmCount quiet;
  host.alarm->SetListener(&quiet);
  host.alarm->SetAlarmDistance(1000);
  const int32 id = host.Store(u"Favourites", Scatter(host.alarm->GetPosition(), 1500, 10000));
  host.alarm->GetLandmarkStoresSelection().AddStore(id);
  for (auto _ : state) {
    host.alarm->OnTimer();
    benchmark::DoNotOptimize(quiet.count);
  }
  state.counters["alarms"] = quiet.count;
  host.Finish();
}
BENCHMARK(BM_AlarmCheck)->Unit(benchmark::kMicrosecond);

void BM_PartialSortNearest(benchmark::State& state) {
  const vec2i at(int32(jsr_test::kLon * 100000), int32(jsr_test::kLat * 100000));
  std::vector<vec2i> points;
  for (const CJSRLandmark& l : Scatter(at, 1500, 10000)) points.push_back(l.GetIntCoordinates());
  CAlarmGeometry geometry;
  geometry.SetLatitude(at.y);
  std::vector<std::pair<int32, int32>> d(points.size());
  for (auto _ : state) {
    for (size_t i = 0; i < points.size(); ++i) d[i] = {geometry.Distance(at, points[i]), int32(i)};
    std::partial_sort(d.begin(), d.begin() + 20, d.end());
    benchmark::DoNotOptimize(d.front());
  }
}
BENCHMARK(BM_PartialSortNearest)->Unit(benchmark::kMicrosecond);

void Culling(benchmark::State& state, bool dropFirst) {
  BenchHost host;
  host.Start();
  const vec2i at(int32(jsr_test::kLon * 100000), int32(jsr_test::kLat * 100000));
  CMapController* mc = host.engine->GetMapController();
  mc->MoveCameraTo(at, 600.0f, true);
  mc->UpdateView(false);
  recti view;
  mc->GetVisibleRect(view, false);
  const int32 half = std::min(view.right - view.left, view.bottom - view.top) / 3;
  const int32 id = host.Store(u"Favourites", Scatter(at, half, 5000));
  host.view->GetLandmarkStores().AddStore(id);
  CMapResExtMgr& mgr = host.scene().GetMapResExtMgr();
  mgr.UpdateVisibility(mc->GetAltitude());
  auto* res = static_cast<CLandmarkRes*>(mgr.GetResource(CLandmarkRes::kKind));
  mgr.Culling();
  for (auto _ : state) {
    if (dropFirst) {
      state.PauseTiming();
      res->ReleaseItems(true);
      state.ResumeTiming();
    }
    mgr.Culling();
  }
  state.counters["items"] = res->GetItemCount();
  host.Finish();
}
void BM_CullingFirstPass(benchmark::State& state) { Culling(state, true); }
void BM_CullingSecondPass(benchmark::State& state) { Culling(state, false); }
BENCHMARK(BM_CullingFirstPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullingSecondPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
