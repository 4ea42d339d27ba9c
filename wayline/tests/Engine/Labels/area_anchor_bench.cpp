// The area-anchor search over 1,000 irregular polygons on the screen (at
// most three scan lines each) against a plain grid of point-in-polygon tests
// of the same density: every pixel along the same three lines, the widest
// inside run giving the anchor. Run both in one invocation and compare the
// times per polygon.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/TQ7Platform.h"

namespace {

// Star-shaped outlines of 24 corners, closed, inside 480 x 800 pixels.
std::vector<std::vector<vec2i>> Polygons() {
  std::mt19937 rng(1000);
  std::uniform_int_distribution<int32> cx(60, 420), cy(60, 740);
  std::uniform_real_distribution<double> radius(20, 60);
  std::vector<std::vector<vec2i>> out(1000);
  for (std::vector<vec2i>& p : out) {
    const int32 x = cx(rng), y = cy(rng);
    for (int32 k = 0; k < 24; ++k) {
      const double a = k * 2 * 3.14159265358979 / 24, r = radius(rng);
      p.push_back(vec2i(x + int32(r * std::cos(a)), y + int32(r * std::sin(a))));
    }
    p.push_back(p[0]);
  }
  return out;
}

struct Scope {
  Scope() { tq7Platform::Init(0); }
  ~Scope() { tq7Platform::Shutdown(0); }
};

void BM_AreaAnchorSearch(benchmark::State& state) {
  Scope scope;
  {
    CRecordingRenderer renderer(nullptr);
    IEngineRenderer* pr = &renderer;
    CLabelMgr mgr(&pr);
    mgr.SetScreenRect(recti(0, 0, 480, 800));
    const std::vector<std::vector<vec2i>> polys = Polygons();
    std::vector<tq7std::vector<vec2i>> outlines(polys.size());
    for (size_t i = 0; i < polys.size(); ++i) outlines[i].assign(polys[i].data(), polys[i].data() + polys[i].size());
    int64 found = 0;
    for (auto _ : state) {
      for (const tq7std::vector<vec2i>& o : outlines) {
        vec2i a;
        found += mgr.FindAreaAnchor(a, o, int32(o.size())) ? 1 : 0;
        benchmark::DoNotOptimize(a);
      }
    }
    state.counters["found"] = double(found) / double(state.iterations());
    state.SetItemsProcessed(int64(state.iterations()) * int64(polys.size()));
  }
}
BENCHMARK(BM_AreaAnchorSearch);

void BM_PointInPolygonGrid(benchmark::State& state) {
  const std::vector<std::vector<vec2i>> polys = Polygons();
  int64 found = 0;
  for (auto _ : state) {
    for (const std::vector<vec2i>& p : polys) {
      recti box;
      box.SetFromPoints(p.data(), uint32(p.size()));
      int32 widest = -1;
      vec2i anchor;
      for (int32 i = 1; i < 4; ++i) {
        const int32 y = box.top + int32(float(i) * (float(box.Height()) / 4.0f));
        int32 run = -1;
        for (int32 x = box.left; x <= box.right + 1; ++x) {
          const bool in = x <= box.right &&
                          tq7PGeometry2D::IsPointInPolygon(p.data(), int32(p.size()), vec2i(x, y)) != 0;
          if (in && run < 0) run = x;
          if (!in && run >= 0) {
            if (x - run > widest) widest = x - run, anchor = vec2i((run + x) / 2, y);
            run = -1;
          }
        }
      }
      found += widest > 60 ? 1 : 0;
      benchmark::DoNotOptimize(anchor);
    }
  }
  state.counters["found"] = double(found) / double(state.iterations());
  state.SetItemsProcessed(int64(state.iterations()) * int64(polys.size()));
}
BENCHMARK(BM_PointInPolygonGrid);

}  // namespace

BENCHMARK_MAIN();
