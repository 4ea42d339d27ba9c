// Camera benchmarks (ratios matter, not absolute times):
//  - ground points through the camera's precomputed screen rows against a
//    full 4x4 multiply and divide per point;
//  - Update with nothing changed against a full update;
//  - IsRectVisible over tile rectangles against the four corners tested
//    against the four side edges;
//  - IsRectBeyond (precomputed corner choice, integer side test) over tile
//    rectangles against a float test of their four corners against the
//    horizon line.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Platform/Imaging/Geometry2D.h"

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

void BM_ProjectRows(benchmark::State& state) {
  C3DCamera cam;
  SetUp(cam);
  const std::vector<vec2i> pts = GroundPoints(1000000);
  for (auto _ : state) {
    int64 sum = 0;
    vec2i s;
    for (const vec2i& p : pts) {
      cam.TransformToScreenS(p, s);
      sum += s.x;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ProjectRows)->Unit(benchmark::kMillisecond);

void BM_ProjectFullMatrix(benchmark::State& state) {
  C3DCamera cam;
  SetUp(cam);
  const std::vector<vec2i> pts = GroundPoints(1000000);
  const mat4& m = cam.GetViewProjection();
  const vec3i& eye = cam.GetPosition();
  for (auto _ : state) {
    int64 sum = 0;
    for (const vec2i& p : pts) {
      vec4 r;
      mat4::TransformVec4(r, m, vec4(float(p.x - eye.x), 0, float(p.y - eye.z), 1));
      sum += int32((1 - r.x / r.w) * 240 + 0.5f);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ProjectFullMatrix)->Unit(benchmark::kMillisecond);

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
    mc.Setup(false);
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

BENCHMARK_MAIN();
