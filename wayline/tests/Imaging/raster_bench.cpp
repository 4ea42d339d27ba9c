// The software rasteriser against cairo: solid and smooth fills of random
// 8-gons and of one long map-like polygon, one-pixel and smooth lines, and
// perspective texture spans with and without subdivision. Prints the time
// ratios of each pair after the run.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Platform/Imaging/SoftDrawContext24.h"
#include "Platform/Imaging/TextureSpan.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/TQ7Platform.h"

namespace {

// Side of the square surfaces in pixels, and also the number and length of the texture spans.
const int32 kSize = 1024;

// The static's initialiser runs on the first call only, so every Soft can call this while the
// platform and then the line engine's shared data start up once.
void StartPlatformOnce() {
  static const bool started = [] {
    tq7Platform::Init(0);
    _PThickLineShared::StartUp();
    return true;
  }();
  (void)started;
}

// 1,000 random closed 8-gons of up to 120 pixels across.
std::vector<std::vector<vec2i>> Octagons() {
  // The fixed seed makes each call return the same polygons, so both sides of a pair draw
  // identical shapes.
  std::mt19937 rng(11);
  // Centres from 60 to 964 with offsets of up to 60 keep every vertex within 0 to 1024.
  std::uniform_int_distribution<int> centre(60, kSize - 60), off(-60, 60);
  std::vector<std::vector<vec2i>> polys(1000);
  for (auto& p : polys) {
    const vec2i c(centre(rng), centre(rng));
    for (int i = 0; i < 8; ++i) p.push_back(vec2i(c.x + off(rng), c.y + off(rng)));
    p.push_back(p[0]);
  }
  return polys;
}

// One 2,000-point outline like a lake or a district: a wobbly ring.
std::vector<vec2i> MapPolygon() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> wobble(-18, 18);
  std::vector<vec2i> p;
  // 1,999 points plus the repeated first one make 2,000. The radius stays between 322 and 478
  // around (512, 512), so the ring never leaves the surface.
  for (int i = 0; i < 1999; ++i) {
    const double a = i * 6.283185307179586 / 1999, r = 400 + 60 * std::sin(7 * a) + wobble(rng);
    p.push_back(vec2i(512 + int32(r * std::cos(a)), 512 + int32(r * std::sin(a))));
  }
  p.push_back(p[0]);
  return p;
}

// 10,000 random segments.
std::vector<vec2i> Segments() {
  std::mt19937 rng(9);
  // Second ends may lie up to 80 pixels outside the surface, so clipping is part of the measured
  // work.
  std::uniform_int_distribution<int> c(0, kSize - 1), d(-80, 80);
  std::vector<vec2i> s;
  for (int i = 0; i < 10000; ++i) {
    const vec2i a(c(rng), c(rng));
    vec2i b(a.x + d(rng), a.y + d(rng));
    // A zero-length segment would draw nothing, so it is stretched by one pixel.
    if (b == a) b.x += 1;
    // Segment i occupies entries 2i and 2i + 1, which is why the line loops step by two.
    s.push_back(a);
    s.push_back(b);
  }
  return s;
}

// A software context set up for white fills without an outline; mode 0 is the solid and 1 the
// smooth rendering. The platform is started before the surface is created.
struct Soft {
  tq7PSoftDrawContext32 dc;
  explicit Soft(int32 mode) {
    StartPlatformOnce();
    dc.Create(kSize, kSize, 1);
    dc.SaveState();
    dc.SetRenderMode(mode);
    dc.SetPen(psNull, 0, 0);
    dc.SetBrush(bsSolid, 0xFFFFFFFF);
  }
};

// The cairo counterpart of Soft, with the same size and colour. Members initialise in declaration
// order, so surface must stay above cr, which is created from it.
struct Cairo {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  explicit Cairo(bool smooth) {
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
  }
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Needs at least one point. It only adds to the current path; the cairo_fill that follows clears
  // it, so the next polygon starts empty.
  void Path(const std::vector<vec2i>& p) {
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
    cairo_close_path(cr);
  }
};

void SoftOctagons(benchmark::State& state, int32 mode) {
  Soft s(mode);
  const auto polys = Octagons();
  for (auto _ : state) {
    for (const auto& p : polys) s.dc.Polygon(p.data(), int32(p.size()));
    // Makes the compiler treat the pixels as observed, so it cannot drop the drawing.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64(polys.size()));
}
void CairoOctagons(benchmark::State& state, bool smooth) {
  Cairo c(smooth);
  const auto polys = Octagons();
  // Winding is also cairo's default, which CairoMap relies on.
  cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
  for (auto _ : state) {
    for (const auto& p : polys) {
      c.Path(p);
      cairo_fill(c.cr);
    }
    // Finishes any pending drawing inside the timed loop.
    cairo_surface_flush(c.surface);
  }
  state.SetItemsProcessed(state.iterations() * int64(polys.size()));
}
// The wrappers give each variant a function name, which BENCHMARK registers and main looks up for
// the ratios; renaming one means changing the table there too.
void BM_Octagons_Soft(benchmark::State& s) { SoftOctagons(s, 0); }
void BM_Octagons_Cairo(benchmark::State& s) { CairoOctagons(s, false); }
void BM_OctagonsSmooth_Soft(benchmark::State& s) { SoftOctagons(s, 1); }
void BM_OctagonsSmooth_Cairo(benchmark::State& s) { CairoOctagons(s, true); }
BENCHMARK(BM_Octagons_Soft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Octagons_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctagonsSmooth_Soft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctagonsSmooth_Cairo)->Unit(benchmark::kMillisecond);

void SoftMap(benchmark::State& state, int32 mode) {
  Soft s(mode);
  const auto p = MapPolygon();
  for (auto _ : state) {
    s.dc.Polygon(p.data(), int32(p.size()));
    benchmark::ClobberMemory();
  }
}
void CairoMap(benchmark::State& state, bool smooth) {
  Cairo c(smooth);
  const auto p = MapPolygon();
  for (auto _ : state) {
    c.Path(p);
    cairo_fill(c.cr);
    cairo_surface_flush(c.surface);
  }
}
void BM_MapPolygon_Soft(benchmark::State& s) { SoftMap(s, 0); }
void BM_MapPolygon_Cairo(benchmark::State& s) { CairoMap(s, false); }
void BM_MapPolygonSmooth_Soft(benchmark::State& s) { SoftMap(s, 1); }
void BM_MapPolygonSmooth_Cairo(benchmark::State& s) { CairoMap(s, true); }
BENCHMARK(BM_MapPolygon_Soft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPolygon_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPolygonSmooth_Soft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPolygonSmooth_Cairo)->Unit(benchmark::kMillisecond);

void SoftLines(benchmark::State& state, int32 mode) {
  Soft s(mode);
  // Replaces the null pen that Soft selects.
  s.dc.SetPen(psSolid, 0, 0xFFFFFFFF);
  const auto seg = Segments();
  for (auto _ : state) {
    for (size_t i = 0; i < seg.size(); i += 2) s.dc.DrawLine(seg[i], seg[i + 1]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64(seg.size() / 2));
}
void CairoLines(benchmark::State& state, bool smooth) {
  Cairo c(smooth);
  cairo_set_line_width(c.cr, 1);
  const auto seg = Segments();
  for (auto _ : state) {
    for (size_t i = 0; i < seg.size(); i += 2) {
      // Whole coordinates are pixel corners in cairo. The half-pixel shift makes a horizontal line
      // at y = 10 cover row 10 exactly instead of half of rows 9 and 10.
      cairo_move_to(c.cr, seg[i].x + 0.5, seg[i].y + 0.5);
      cairo_line_to(c.cr, seg[i + 1].x + 0.5, seg[i + 1].y + 0.5);
      // Stroked one by one to match the single DrawLine calls of SoftLines.
      cairo_stroke(c.cr);
    }
    cairo_surface_flush(c.surface);
  }
  state.SetItemsProcessed(state.iterations() * int64(seg.size() / 2));
}
void BM_Lines_Soft(benchmark::State& s) { SoftLines(s, 0); }
void BM_Lines_Cairo(benchmark::State& s) { CairoLines(s, false); }
void BM_LinesSmooth_Soft(benchmark::State& s) { SoftLines(s, 1); }
void BM_LinesSmooth_Cairo(benchmark::State& s) { CairoLines(s, true); }
BENCHMARK(BM_Lines_Soft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesSmooth_Soft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesSmooth_Cairo)->Unit(benchmark::kMillisecond);

// 1,024 spans of 1,024 pixels with depths 100 and 900 at the ends.
void Spans(benchmark::State& state, bool subdivide) {
  TTextureSpan span;
  int64 sum = 0;
  for (auto _ : state) {
    for (int32 row = 0; row < kSize; ++row) {
      // The mode is chosen before SetSpan on every row, so each span is set up under it.
      if (subdivide) span.StartSubdivision(); else span.m_bSubdivide = 0;
      span.SetSpan(0, kSize - 1, 100, 900, 0, row * 16, 4095, row * 16 + 2000);
      int32 u, v;
      for (int32 x = 0; x < kSize; ++x) {
        span.GetUV(x, u, v);
        // Using both coordinates keeps either from being optimised away.
        sum += u ^ v;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64(kSize) * kSize);
}
void BM_PerspectiveSpans_Exact(benchmark::State& s) { Spans(s, false); }
void BM_PerspectiveSpans_Subdivided(benchmark::State& s) { Spans(s, true); }
BENCHMARK(BM_PerspectiveSpans_Exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerspectiveSpans_Subdivided)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The library hands over finished runs here. They are stored by name, a later run replacing an
  // earlier one of the same name, and then passed on for the normal console output.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each row holds the numerator, the denominator and the printed label.
  const char* pairs[][3] = {
      {"BM_Octagons_Soft", "BM_Octagons_Cairo", "8-gons, solid"},
      {"BM_OctagonsSmooth_Soft", "BM_OctagonsSmooth_Cairo", "8-gons, smooth"},
      {"BM_MapPolygon_Soft", "BM_MapPolygon_Cairo", "map polygon, solid"},
      {"BM_MapPolygonSmooth_Soft", "BM_MapPolygonSmooth_Cairo", "map polygon, smooth"},
      {"BM_Lines_Soft", "BM_Lines_Cairo", "one-pixel lines"},
      {"BM_LinesSmooth_Soft", "BM_LinesSmooth_Cairo", "smooth lines"},
      {"BM_PerspectiveSpans_Subdivided", "BM_PerspectiveSpans_Exact", "subdivided / exact spans"},
  };
  for (auto& p : pairs) {
    auto a = reporter.times.find(p[0]), b = reporter.times.find(p[1]);
    // A benchmark left out by a command-line filter has no entry, so its pair is skipped, as is a
    // zero divisor.
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
    // Both times are in milliseconds, so the unit cancels: 3 ms against 6 ms prints 0.50, and
    // below 1 the first is faster.
    std::printf("%-28s time ratio %.2f (%s / %s)\n", p[2], a->second / b->second, p[0], p[1]);
  }
  benchmark::Shutdown();
  return 0;
}
