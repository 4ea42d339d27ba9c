// Junction picture of a turn at 128 px (template, arms at 3 and 9 with a
// mark, both rounds, recolouring, measuring passes) against a bare cairo
// composition of pieces of the same sizes at the same scale. The pieces are
// vector records of a real icon database.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

#include "Engine/Navigation/TurnAGIcon.h"
#include "support/bench_scope.h"
#include "support/synthetic_pieces.h"

namespace {

typedef CAbstractGeometryItem Item;
constexpr int32 kSide = 128;

void BM_TurnIconRender(benchmark::State& state) {
  wayline_test::BenchScope scope("turn_icon_bench");
  {
    guidance_test::SyntheticPieces pieces;
    for (int32 d = 0; d < 12; ++d)
      for (int32 v = 0; v < 2; ++v) pieces.Add(CTurnAGIcon::JunctionArmIconNumber(d, v, false), 26, 9);
    for (int32 d = 0; d < 12; ++d)
      for (int32 v = 0; v < 2; ++v) pieces.Add(CTurnAGIcon::JunctionArmIconNumber(d, v, true), 21, 9);
    pieces.Add(CTurnAGIcon::kMark, 10, 10, 0x00FF00FFu);
    for (int32 t = 1; t <= 13; ++t)
      for (bool alternate : {false, true}) pieces.Add(CTurnAGIcon::JunctionArrowIconNumber(t, false, alternate), 32, 32, 0x7F5B00FFu);
    tq7Api::Icon::Service* service = pieces.Open();
    if (!service) {
      state.SkipWithError("the icon file is not written");
      return;
    }
    CAbstractGeometry geometry;
    geometry.AddItem(Item(Item::EStraight, 0, 2, 0, 6, 12, 0));
    geometry.AddItem(Item(Item::EStraight, 1, 0, 1, 3, -1, 0));
    geometry.AddItem(Item(Item::EStraight, 1, 0, 0, 9, -1, 0));
    CTurnAGIcon icon;
    icon.SetIconService(service);
    icon.SetGeometry(&geometry);
    guidance_test::Bitmap32 bitmap(kSide, kSide);
    if (icon.Render(bitmap, true) != 0) state.SkipWithError("the picture is not drawn");
    for (auto _ : state) benchmark::DoNotOptimize(icon.Render(bitmap, true));
  }
}
BENCHMARK(BM_TurnIconRender);

// The same five pieces (two arms in two rounds, a mark, the arrow) at the
// scale the icon picks, painted over one another with cairo.
void BM_BareCairoComposition(benchmark::State& state) {
  const float scale = 2.5f;
  struct Piece {
    int32 w, h, x, y;
    uint32 argb;
  } pieces[] = {{26, 9, 64, 53, 0xFFFFFFFFu}, {26, 9, 0, 53, 0xFFFFFFFFu}, {26, 9, 64, 53, 0xFF996600u},
                {26, 9, 0, 53, 0xFF996600u},  {10, 10, 90, 40, 0xFF00FF00u}, {32, 32, 24, 24, 0xFF7F5B00u}};
  std::vector<cairo_surface_t*> surfaces;
  for (const Piece& p : pieces) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(float(p.w) * scale), int(float(p.h) * scale));
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, ((p.argb >> 16) & 0xFF) / 255.0, ((p.argb >> 8) & 0xFF) / 255.0, (p.argb & 0xFF) / 255.0,
                          1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    surfaces.push_back(s);
  }
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kSide, 2 * kSide);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(canvas);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (size_t i = 0; i < surfaces.size(); ++i) {
      cairo_set_source_surface(cr, surfaces[i], pieces[i].x * scale, pieces[i].y * scale);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_t* copy = cairo_create(out);
    cairo_set_source_surface(copy, canvas, -kSide / 2, -kSide / 2);
    cairo_paint(copy);
    cairo_destroy(copy);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
  }
  for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
  cairo_surface_destroy(canvas);
  cairo_surface_destroy(out);
}
BENCHMARK(BM_BareCairoComposition);

}  // namespace

BENCHMARK_MAIN();
