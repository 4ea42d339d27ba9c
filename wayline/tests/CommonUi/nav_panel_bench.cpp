// The instruction layer's share of a guidance frame on llvmpipe: a frame
// with the guidance panel and its bottom boxes (pieces, icons and texts
// through the GL renderer) against the same frame with the layer off; and
// the layout passes of 1,000 unchanged frames as a counter beside them.
#include <benchmark/benchmark.h>


#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Platform/Imaging/Offscreen.h"
#include "bench_gl_context.h"
#include "support/layout_calls.h"
#include "support/plain_icon_scene.h"

namespace {

TGuidanceFacts Facts() {
  TGuidanceFacts f;
  f.turnIcon = 22032;
  f.distanceValue = tq7PWString("300");
  f.distanceUnit = tq7PWString("M");
  f.nextStreet = tq7PWString("Avinguda Meritxell");
  f.speedValue = tq7PWString("48");
  f.speedUnit = tq7PWString("KM/H");
  f.speedLimit = tq7PWString("50");
  f.arrivalValue = tq7PWString("12:05");
  f.arrivalUnit = tq7PWString("PM");
  f.batteryLevel = 95;
  return f;
}

void Frame(testing_graphics::BenchGL& g, CNavGuidancePanel* panel, const TGuidanceFacts& f, int64 now) {
  g.renderer->BeginFrame();
  glClearColor(0.5f, 0.5f, 0.5f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  g.renderer->Set2DMode(true);
  if (panel) panel->Draw(f, now);
  glFinish();
}

void BM_GuidanceFrameWithLayer(benchmark::State& state) {
  testing_graphics::BenchGL g(480, 800);
  wayline_test::PlainIconScene icons;
  CNavPanelDrawer drawer(g.renderer.get(), &icons);
  CNavGuidancePanel panel(g.renderer.get(), &drawer);
  panel.SetScreen(480, 800, 240);
  panel.SetLayout(CNavGuidancePanel::eLTNavigation, 0);
  const TGuidanceFacts f = Facts();
  int64 now = 1000;
  Frame(g, &panel, f, now);
  for (auto _ : state) Frame(g, &panel, f, now += 16);
  const int32 before = wayline_test::PanelLayoutPasses();
  for (int i = 0; i < 1000; ++i) Frame(g, &panel, f, now += 16);
  state.counters["layout_passes_per_1000_frames"] = double(wayline_test::PanelLayoutPasses() - before);
}
BENCHMARK(BM_GuidanceFrameWithLayer)->Unit(benchmark::kMillisecond);

void BM_GuidanceFrameLayerOff(benchmark::State& state) {
  testing_graphics::BenchGL g(480, 800);
  const TGuidanceFacts f = Facts();
  for (auto _ : state) Frame(g, nullptr, f, 0);
}
BENCHMARK(BM_GuidanceFrameLayerOff)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
