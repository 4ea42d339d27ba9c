// Camera benchmarks (ratios matter, not absolute times):
//  - ground points through the camera's precomputed screen rows against
//    glm's full 4x4 product and divide per point (ratio of the medians
//    printed at the end);
//  - Update with nothing changed against a full update;
//  - IsRectVisible over tile rectangles against the four corners tested
//    against the four side edges;
//  - IsRectBeyond (precomputed corner choice, integer side test) over tile
//    rectangles against a float test of their four corners against the
//    horizon line.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Camera/ViewFrustum.h"
#include "Platform/Imaging/Geometry2D.h"
#include "support/median_times.h"

namespace {

void SetUp(C3DCamera& cam) {
  const float pos[6] = {-18000000.f, 2.f, -9000000.f, 18000000.f, 60000000.f, 9000000.f};
  const float ang[6] = {-90.f, -360.f, -360.f, 90.f, 360.f, 360.f};
  cam.SetPositionLimits(pos);
  cam.SetAngleLimits(ang);
  cam.Init();
  cam.SetScreenSize(480, 640);
  cam.SetPerspective(22.5f, 22.5f, 17.f, 17.f, 1.f, 1000.f);
  cam.SetPosition(1000000, 3000, 5000000);
  cam.Rotate(-0.6f, C3DCamera::eAxeX);
  cam.Rotate(0.4f, C3DCamera::eAxeY);
  cam.Set3DMode();
  cam.Update();
}

std::vector<vec2i> GroundPoints(int n) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int32> d(-3000 * 32, 3000 * 32);
  std::vector<vec2i> pts(n);
  for (auto& p : pts) p = vec2i(1000000 * 32 + d(rng), 5000000 * 32 + 3000 * 32 + d(rng));
  return pts;
}

// Both sides give the point's screen x and y, rounded half away from zero,
// and skip points on the eye plane; both sum x + y of every point (the sums
// agree within a pixel per point) and run five times for the median.
void BM_ProjectRows(benchmark::State& state) {
  C3DCamera cam;
  SetUp(cam);
  const std::vector<vec2i> pts = GroundPoints(1000000);
  int64 sum = 0;
  for (auto _ : state) {
    sum = 0;
    vec2i s;
    for (const vec2i& p : pts) {
      if (cam.TransformToScreenS(p, s)) sum += s.x + s.y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["xy_sum"] = double(sum);
  state.SetItemsProcessed(int64(state.iterations()) * int64(pts.size()));
}
BENCHMARK(BM_ProjectRows)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The view-projection matrix as glm's (column-major) matrix, a full 4x4
// product per point, the divide by w and the viewport mapping.
void BM_ProjectFullMatrix(benchmark::State& state) {
  C3DCamera cam;
  SetUp(cam);
  const std::vector<vec2i> pts = GroundPoints(1000000);
  const glm::mat4 m = glm::transpose(glm::make_mat4(cam.GetViewProjection().m));
  const vec3i eye = cam.GetPosition();
  const CViewFrustum* f = cam.GetFrustum();
  const float tu = f ? f->GetTanUp() : 0, td = f ? f->GetTanDown() : 0;
  const float k = (tu + td) != 0 ? 4 * tu / (tu + td) - 1 : 1;
  const float halfW = float(cam.GetScreenWidth()) / 2, halfH = float(cam.GetScreenHeight()) / 2;
  int64 sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (const vec2i& p : pts) {
      const glm::vec4 r = m * glm::vec4(float(int64(p.x) - eye.x), 0.f, float(int64(p.y) - eye.z), 1.f);
      if (r.w == 0) continue;
      const float x = (1 - r.x / r.w) * halfW, y = (r.y / r.w + k) * halfH;
      sum += int32(x + std::copysign(0.5f, x)) + int32(y + std::copysign(0.5f, y));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["xy_sum"] = double(sum);
  state.SetItemsProcessed(int64(state.iterations()) * int64(pts.size()));
}
BENCHMARK(BM_ProjectFullMatrix)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_UpdateUnchanged(benchmark::State& state) {
  C3DCamera cam;
  SetUp(cam);
  for (auto _ : state) {
    cam.Update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UpdateUnchanged);

void BM_UpdateFull(benchmark::State& state) {
  C3DCamera cam;
  SetUp(cam);
  int32 i = 0;
  for (auto _ : state) {
    cam.SetPositionS(32000000 + (i++ & 1), 96000, 160000000, nullptr, false);
    cam.Update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UpdateFull);

struct ViewFixture {
  CMapController mc;
  std::vector<recti> tiles;
  uint32 sizes[11];
  CMapController::TBaseMap base;
  ViewFixture() {
    for (int l = 0; l <= 10; ++l) sizes[l] = 1000u << (10 - l);
    base.qtDepth = 10;
    base.tileSizes = sizes;
    mc.SetBaseMap(&base);
    mc.Init(false);
    mc.SetViewport(480, 640, nullptr);
    C3DCamera& cam = mc.GetCamera();
    cam.SetPosition(1000000, 3000, 5000000);
    cam.Rotate(-0.6f, C3DCamera::eAxeX);
    cam.Rotate(0.4f, C3DCamera::eAxeY);
    cam.Set3DMode();
    mc.UpdateView(false);
    const recti& f = mc.GetFootprint().rect;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32> x(f.left - 5000, f.right + 5000), y(f.top - 5000, f.bottom + 5000);
    for (int i = 0; i < 10000; ++i) {
      const int32 a = x(rng), b = y(rng);
      tiles.push_back(recti(a, b, a + 400, b + 400));
    }
  }
};

void BM_RectVisible(benchmark::State& state) {
  ViewFixture v;
  for (auto _ : state) {
    int n = 0;
    for (const recti& r : v.tiles) n += v.mc.IsRectVisible(r, false);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_RectVisible)->Unit(benchmark::kMicrosecond);

void BM_RectVisibleNaive(benchmark::State& state) {
  ViewFixture v;
  const auto& fp = v.mc.GetFootprint();
  for (auto _ : state) {
    int n = 0;
    for (const recti& r : v.tiles) {
      const vec2i c[4] = {vec2i(r.left, r.top), vec2i(r.right, r.top), vec2i(r.right, r.bottom),
                          vec2i(r.left, r.bottom)};
      bool in = true;
      for (int e = 0; e < 4 && in; ++e) {
        bool allOut = true;
        for (const vec2i& p : c) allOut = allOut && tq7PGeometry2D::GetSide(fp.pts[e], fp.pts[e + 1], p) == 2;
        in = !allOut;
      }
      n += in;
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_RectVisibleNaive)->Unit(benchmark::kMicrosecond);

void BM_RectBeyondHorizon(benchmark::State& state) {
  ViewFixture v;
  const CMapController::TTileDisplayController& t = v.mc.GetTileDisplay();
  for (auto _ : state) {
    int n = 0;
    for (const recti& r : v.tiles) n += t.IsRectBeyond(0, r, CMapController::THorizonType(4), true);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_RectBeyondHorizon)->Unit(benchmark::kMicrosecond);

void BM_RectBeyondHorizonFloat(benchmark::State& state) {
  ViewFixture v;
  const auto& s = v.mc.GetTileDisplay().GetSegment(CMapController::THorizonType(4), 0);
  const vec2 a(float(s.S[3].x), float(s.S[3].y)), b(float(s.S[2].x), float(s.S[2].y));
  for (auto _ : state) {
    int n = 0;
    for (const recti& r : v.tiles) {
      const vec2 c[4] = {vec2(float(r.left), float(r.top)), vec2(float(r.right), float(r.top)),
                         vec2(float(r.right), float(r.bottom)), vec2(float(r.left), float(r.bottom))};
      bool all = true;
      for (const vec2& p : c) all = all && tq7PGeometry2D::GetSide(a, b, p) == 1;
      n += all;
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_RectBeyondHorizonFloat)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return wayline_test::RunWithMedians(argc, argv, [](const wayline_test::MedianTimes& times) {
    const double rows = times.Seconds("BM_ProjectRows"), full = times.Seconds("BM_ProjectFullMatrix");
    if (rows > 0 && full > 0) std::printf("screen rows / glm full matrix (medians): %.3f\n", rows / full);
  });
}
