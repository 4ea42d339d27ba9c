// One line-collection step of the vanishing-point detector on a 640 x 480
// road frame (edges, blanking around the prior, Hough segments through the
// filters, the least-squares point), against the same work written directly
// with OpenCV's C++ interface.
#include <benchmark/benchmark.h>

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "Engine/Managers/vanishingptapi.h"
#include "Platform/TQ7Platform.h"
#include "road_frames.h"

namespace {

// Both benchmarks share this setup, which runs before their timed loops. The destructor body runs
// before the members are released, so the pixels outlive the detector that was given their
// address.
struct Fixture {
  Fixture() {
    tq7Platform::Init(0);
    frame = augreal_test::DrawRoad(augreal_test::RoadScene(), 3);
    VanishingPoint_Create(&vp);
    VanishingPoint_Init(vp, frame.data, frame.cols, frame.rows);
    vp->flags &= ~uint32(VP_SUBTRACT_MASK);
    // The drawn road meets at (320, 200), so the prior is 40 rows below the true point.
    vp->prior = TVanishingPoint{320, 240, 0};
    vp->AttachFrame(frame.data, frame.cols, frame.rows);
    vp->current = vp->frameHeader;
  }
  ~Fixture() {
    VanishingPoint_Destroy(&vp);
    tq7Platform::Shutdown(0);
  }
  cv::Mat frame;
  VanishingPoint* vp = nullptr;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void DetectorStep(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    // Restarting inside the loop makes its cost part of the measured step.
    f.vp->RestartLineStage();
    f.vp->CollectSegments();
    f.vp->SolveSegments();
    benchmark::DoNotOptimize(f.vp->estimate);
  }
}
BENCHMARK(DetectorStep)->Unit(benchmark::kMicrosecond);

void OpenCvCppStep(benchmark::State& state) {
  Fixture& f = Shared();
  cv::Mat edges;
  std::vector<cv::Vec4i> lines;
  for (auto _ : state) {
    cv::Canny(f.frame, edges, 60, 180, 3);
    // Blanks rows 0 to 240, down to and including the row of the detector's prior.
    edges(cv::Rect(0, 0, edges.cols, 241)).setTo(0);
    cv::HoughLinesP(edges, lines, 1, CV_PI / 180, 80, 30, 10);
    cv::Mat a(int(lines.size()), 2, CV_32F), b(int(lines.size()), 1, CV_32F), x;
    for (int i = 0; i < int(lines.size()); ++i) {
      const cv::Vec4i& l = lines[size_t(i)];
      // Each segment becomes a line equation a0 * x + a1 * y = b. From (100, 400) to (200, 300)
      // this gives -100x - 100y = -50000, or x + y = 500. Rows are not normalised, so longer
      // segments weigh more.
      a.at<float>(i, 0) = float(l[3] - l[1]);
      a.at<float>(i, 1) = float(l[0] - l[2]);
      b.at<float>(i, 0) = float(l[3] * l[0] - l[2] * l[1]);
    }
    // QR gives the least-squares point for more equations than the two unknowns; with fewer than
    // three lines x stays empty.
    if (lines.size() >= 3) cv::solve(a, b, x, cv::DECOMP_QR);
    benchmark::DoNotOptimize(x.data);
  }
}
BENCHMARK(OpenCvCppStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
