// The route snapshot's draw beside what an application would run instead:
// - BM_DrawRouteSnapshot: the navigation service's DrawRouteSnapshot of the
//   guided Andorra route (Andorra la Vella to Encamp) with a driven track of
//   2,000 points, into a 240 x 240 RGB565 image;
// - BM_CairoSameLines: cairo drawing the same two polylines (the route's
//   points and the track, in the snapshot's screen positions, each as an
//   outline and a line of the snapshot's widths) and the background into a
//   CAIRO_FORMAT_RGB16_565 surface of the same size.
// The counter "ratio" of the first is its time over the second's (the
// second runs first).
// Build and run:
//   cmake --build <build> --target wayline_route_snapshot_bench &&
//   <build>/wayline/tests/support/jsr293_tests/wayline_route_snapshot_bench
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <vector>

#include "Engine/MapRes/RouteSnapshot.h"
#include "routing_service_host.h"
#include "support/rgb565_image.h"

namespace {

// The application's 240 x 240 image of 16-bit pixels, cleared to 0.
struct Bitmap565 : wayline_test::Rgb565Image {
  Bitmap565() : Rgb565Image(0) {}
};

// The guided Andorra route with its track, set up once.
class SnapshotHost : public jsr_test::RoutingServiceHost {
 public:
  void TestBody() override {}
  using RoutingServiceHost::navigation;
  bool Start() {
    SetUp();
    landmarks.Append(jsr_test::At(1.5218, 42.5063));
    landmarks.Append(jsr_test::At(1.5805, 42.5343));
    wayline_test::ProgressRecorder progress;
    if (navigation().CalculateRoute(routes, landmarks, preferences, &progress, 1) != 0) return false;
    Complete(progress);
    if (routes.GetCount() == 0) return false;
    const uint32 id = routes.GetRoute(0)->GetRouteId();
    uint32 shown[] = {id};
    if (!navigation().SyncRouteDrawings(shown, 1, false)) return false;
    if (navigation().StartNavigation(*routes.GetRoute(0), nullptr, nullptr, nullptr, false) != 0) return false;
    CRouteDrawingData* drawing = navigation().GetRoute(id);
    CRoutingEngine* engine = navigation().GetRouteInstanceData(id);
    if (!drawing || !drawing->GetSnapshot() || !engine) return false;
    const int32 links = engine->GetPathLinkSize();
    drawing->SetVehicle(links - 1, 0, vec2i(jsr_test::Units(1.5218), jsr_test::Units(42.5063)));
    if (!drawing->GetRoutePoints(line, links - 1, 0) || line.size() < 2) return false;
    // 2,000 track points along the route's line.
    for (int i = 0; i < 2000; ++i) {
      const double at = double(i) / 1999.0 * double(line.size() - 1);
      const size_t k = std::min(size_t(at), line.size() - 2);
      const double f = at - double(k);
      const vec2i p(int32(line[k].x + (line[k + 1].x - line[k].x) * f),
                    int32(line[k].y + (line[k + 1].y - line[k].y) * f) + 30);
      navigation().AppendDrivenTrack(id, p.y / 100000.0, p.x / 100000.0);
    }
    snapshot = drawing->GetSnapshot();
    return snapshot->GetTrack().size() > 1000;
  }
  void Finish() {
    navigation().StopNavigation();
    routes.Clear();
    TearDown();
  }
  tq7ApiImpl::CLandmarkListImpl landmarks;
  tq7ApiImpl::CRouteListImpl routes;
  std::vector<vec2i> line;
  CRouteSnapshot* snapshot = nullptr;
};

double g_cairoSeconds = 0;

void BM_CairoSameLines(benchmark::State& state) {
  SnapshotHost h;
  if (!h.Start()) {
    state.SkipWithError("no guided route");
    h.Finish();
    return;
  }
  Bitmap565 image;
  // Draw once so that the renderer's layout (its screen positions) is made.
  h.navigation().DrawRouteSnapshot(image);
  std::vector<vec2i> route, track;
  for (const vec2i& p : h.line) route.push_back(h.snapshot->ToScreen(p));
  for (const vec2i& p : h.snapshot->GetTrack()) track.push_back(h.snapshot->ToScreen(p));
  int32 lineWidth = 0, borderWidth = 0;
  h.snapshot->GetLineWidth(lineWidth);
  h.snapshot->GetOutlineWidth(borderWidth);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_RGB16_565, 240, 240,
      cairo_format_stride_for_width(CAIRO_FORMAT_RGB16_565, 240));
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  auto polyline = [&](const std::vector<vec2i>& points, double width, double r, double g, double b) {
    cairo_set_line_width(cr, width);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_stroke(cr);
  };
  const auto start = std::chrono::steady_clock::now();
  int64 runs = 0;
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0.75, 0.5, 0.0);
    cairo_paint(cr);
    polyline(route, lineWidth + borderWidth, 1, 0, 0);
    polyline(route, lineWidth, 1, 0, 0);
    polyline(track, lineWidth + borderWidth, 0, 0, 1);
    polyline(track, lineWidth, 0, 0, 1);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(image.pixels.data());
    ++runs;
  }
  g_cairoSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(runs);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  h.Finish();
}
BENCHMARK(BM_CairoSameLines);

void BM_DrawRouteSnapshot(benchmark::State& state) {
  SnapshotHost h;
  if (!h.Start()) {
    state.SkipWithError("no guided route");
    h.Finish();
    return;
  }
  Bitmap565 image;
  const auto start = std::chrono::steady_clock::now();
  int64 runs = 0;
  for (auto _ : state) {
    h.navigation().DrawRouteSnapshot(image);
    benchmark::DoNotOptimize(image.pixels.data());
    ++runs;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(runs);
  if (g_cairoSeconds > 0) state.counters["ratio"] = seconds / g_cairoSeconds;
  h.Finish();
}
BENCHMARK(BM_DrawRouteSnapshot);

}  // namespace

BENCHMARK_MAIN();
