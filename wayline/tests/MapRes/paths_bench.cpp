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
#include "support/path_bench_doubles.h"

namespace {

const int32 kPoints = 100000;

// Each iteration times one frame of each; the iteration time is the stream
// path's, the counter the ratio of the two.
void BM_StreamPathAgainstAllPoints(benchmark::State& state) {
  wayline_test::BenchScope scope("paths_bench");
  wayline_test::EastDriveStream stream(kPoints);
  CPosStreamPath streamPath(&stream);
  wayline_test::CountingPathCanvas streamCanvas;
  streamCanvas.view = recti(450000, 0, 550000, 200);  // a tenth of the drive
  std::vector<vec2d> coords;
  for (const vec2i& p : stream.positions) coords.push_back(vec2d(p.x / 100000.0, p.y / 100000.0));
  CCoordListPath allPath(&coords, nullptr, false);
  wayline_test::CountingPathCanvas allCanvas;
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
