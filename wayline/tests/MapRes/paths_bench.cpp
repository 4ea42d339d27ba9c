// A frame of a 100,000-point stream path seen over a tenth of its length:
// culling reads and keeps only the chunks in view, against a coordinate
// path that draws all of the points. The ratio of the two frame times is
// reported as a counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Engine/MapRes/DrawnPaths.h"
#include "support/bench_scope.h"

namespace {

const int32 kPoints = 100000;

struct Canvas : IPathCanvas {
  recti view;
  int64 drawn = 0;
  bool IsRectVisible(const recti& r) override {
    return r.left <= view.right && r.right >= view.left && r.top <= view.bottom && r.bottom >= view.top;
  }
  float GetAltitude() override { return 500; }
  uint32 GetRouteColour(int32) override { return 0xFF00FF00; }
  float GetRouteLineWidth(int32 s) override { return s ? 20.f : 60.f; }
  void BeginBatch() override {}
  void Flush() override {}
  void DrawArea(const vec2i*, int32 count, uint32) override { drawn += count; }
  bool ProjectToScreen(double, double, vec2&) override { return false; }
  void DrawIcon(int32, const rectf&, uint32) override {}
  void DrawNumber(int32, const vec2&, int32, int32, uint32) override {}
  bool AddOccupied(const rectf&) override { return false; }
};

// A drive east in chunks of 100 positions.
struct Stream : IPathPositionStream {
  std::vector<vec2i> positions;
  std::vector<recti> rects;
  Stream() {
    for (int32 i = 0; i < kPoints; ++i) positions.push_back(vec2i(i * 10, (i * 37) % 200));
    for (int32 c = 0; c < GetChunkCount(); ++c) {
      const int32 first = 100 * c, last = std::min(first + 100, kPoints - 1);
      rects.push_back(recti(positions[size_t(first)].x, 0, positions[size_t(last)].x, 200));
    }
  }
  int32 Index() override { return 0; }
  bool AddListener(IListener*) override { return true; }
  void RemoveListener(IListener*) override {}
  int32 GetChunkCount() override { return (kPoints - 2) / 100 + 1; }
  const recti* GetChunkRect(int32 c) override { return &rects[size_t(c)]; }
  bool ReadChunk(int32 c, bool, std::vector<vec2i>& out) override {
    const int32 first = 100 * c, last = std::min(first + 100, kPoints - 1);
    out.assign(positions.begin() + first, positions.begin() + last + 1);
    return true;
  }
};

// Each iteration times one frame of each; the iteration time is the stream
// path's, the counter the ratio of the two.
void BM_StreamPathAgainstAllPoints(benchmark::State& state) {
  wayline_test::BenchScope scope("paths_bench");
  Stream stream;
  CPosStreamPath streamPath(&stream);
  Canvas streamCanvas;
  streamCanvas.view = recti(450000, 0, 550000, 200);  // a tenth of the drive
  std::vector<vec2d> coords;
  for (const vec2i& p : stream.positions) coords.push_back(vec2d(p.x / 100000.0, p.y / 100000.0));
  CCoordListPath allPath(&coords, nullptr, false);
  Canvas allCanvas;
  allCanvas.view = recti(-10, -10, kPoints * 10, 300);
  allPath.Culling(allCanvas);
  double streamTotal = 0, allTotal = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    streamPath.Culling(streamCanvas);
    streamPath.Render(streamCanvas, 0, 0);
    auto t1 = std::chrono::steady_clock::now();
    allPath.Render(allCanvas, 0, 0);
    auto t2 = std::chrono::steady_clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t2 - t1).count();
    streamTotal += a;
    allTotal += b;
    state.SetIterationTime(a);
  }
  state.counters["stream/all"] = allTotal > 0 ? streamTotal / allTotal : 0;
  state.counters["points kept"] = double(streamPath.GetVisibleLinks().size() * 101);
}
BENCHMARK(BM_StreamPathAgainstAllPoints)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
