// The result render's pipelines on a 12-megapixel image: the pop blend
// against OpenCV's weighted sum of the same planes, the affine straightening
// against cv::warpAffine (bilinear), the vignette against its scalar
// reference. After the runs the speed ratios are printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;

// 4000 by 3000 is 12 million pixels. Record counts throughput from these two constants, so the
// affine runs, which write 3600 by 2700 pixels, are also rated by their input size.
constexpr int kW = 4000, kH = 3000;

// Record fills this map and main reads it after the runs, with the benchmark's name as the key.
// The library may call a benchmark several times while it looks for an iteration count. Each call
// overwrites the entry, so the last run's time remains.
std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}

using Clock = std::chrono::steady_clock;

// Seconds per iteration since `start`, and the throughput counter.
void Record(benchmark::State& state, const std::string& name, Clock::time_point start) {
  // kIsRate divides the value by the run's elapsed time, so the total of megapixels over the
  // iterations turns into megapixels per second.
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(kW) * kH * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A run that ends without an iteration would divide by zero here, so it leaves no entry and main
  // skips its ratio.
  if (state.iterations() > 0) Times()[name] = seconds / static_cast<double>(state.iterations());
}

// Builds an image on the first request for a channel count and seed and returns the same one
// afterwards, so benchmarks with equal arguments share their pixels. A std::map does not move its
// elements on insertion, so references handed out earlier stay valid when another image is added.
Image<uint8_t>& Planes(int channels, uint32_t seed) {
  static std::map<std::pair<int, uint32_t>, Image<uint8_t>> images;
  auto it = images.find({channels, seed});
  if (it == images.end()) {
    Image<uint8_t> image({kW, kH, channels});
    image.FillRandom(seed);
    it = images.emplace(std::pair{channels, seed}, std::move(image)).first;
  }
  return it->second;
}

void BM_PopBlender(benchmark::State& state) {
  Planes(3, 1), Planes(4, 2);  // made before the timing
  Image<uint8_t> out({kW, kH, 3});
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pop_blender(Planes(3, 1).buf(), Planes(4, 2).buf(), 0.4f, 0.8f, out.buf()));
  }
  Record(state, "pop_blender", start);
}
BENCHMARK(BM_PopBlender)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddWeightedPlanes(benchmark::State& state) {
  Image<uint8_t>& in = Planes(3, 1);
  Image<uint8_t>& pop = Planes(4, 2);
  cv::Mat out(kH, kW, CV_8UC1);
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c) {
      // The Mat headers wrap the planes without copying. They pass no row step, so the samples of
      // a plane must lie packed, kW bytes to a row.
      cv::Mat a(kH, kW, CV_8UC1, &in(0, 0, c)), b(kH, kW, CV_8UC1, &pop(0, 0, c));
      // a + 0.8 * b - 102.4 equals a + 0.8 * (b - 128), the blend at one fixed strength. For a =
      // 165 and b = 132 it gives 168.2, stored as 168. The face weights in the fourth plane of pop
      // are not read.
      cv::addWeighted(a, 1.0, b, 0.8, -0.8 * 128, out);
    }
    benchmark::ClobberMemory();
  }
  Record(state, "addWeighted", start);
}
BENCHMARK(BM_AddWeightedPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AffineStraighten(benchmark::State& state) {
  const float r = 5.0f * 3.14159265f / 180.0f;
  // The first index of t is the column and the second the row. Each row holds two factors and a
  // shift, and the matrix leads from an output pixel to its place in the input.
  Image<float> t({3, 2});
  t(0, 0) = std::cos(r), t(1, 0) = std::sin(r), t(2, 0) = -100.0f;
  t(0, 1) = -std::sin(r), t(1, 1) = std::cos(r), t(2, 1) = 150.0f;
  Image<uint8_t> out({kW * 9 / 10, kH * 9 / 10, 3});
  const Clock::time_point start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(affine(Planes(3, 1).buf(), t.buf(), out.buf()));
  Record(state, "affine", start);
}
BENCHMARK(BM_AffineStraighten)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarpAffine(benchmark::State& state) {
  const double r = 5.0 * 3.14159265358979 / 180.0;
  cv::Mat in(kH, kW, CV_8UC3);
  cv::randu(in, 0, 256);
  cv::Mat m = (cv::Mat_<double>(2, 3) << std::cos(r), std::sin(r), -100.0, -std::sin(r), std::cos(r), 150.0);
  cv::Mat out;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    // WARP_INVERSE_MAP makes OpenCV take m as leading from output to input, the direction affine
    // uses. Without it m would be inverted first and the two benchmarks would turn opposite ways.
    cv::warpAffine(in, out, m, cv::Size(kW * 9 / 10, kH * 9 / 10), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    benchmark::ClobberMemory();
  }
  Record(state, "warpAffine", start);
}
BENCHMARK(BM_WarpAffine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Vignette(benchmark::State& state) {
  Image<uint8_t> out({kW, kH, 3});
  const Clock::time_point start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(vignette_v2_filter(Planes(3, 1).buf(), 0.5f, 0.5f, 0.8f, out.buf()));
  Record(state, "vignette", start);
}
BENCHMARK(BM_Vignette)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VignetteScalar(benchmark::State& state) {
  Image<uint8_t>& in = Planes(3, 1);
  Image<uint8_t> out({kW, kH, 3});
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) {
      // The mask depends on the row and the settings but not on the pixel values, so one call
      // serves all pixels of the row.
      const std::vector<int> mask = pictorn_halide_ref::VignetteRow(kW, y, kW, kH, 0.5f, 0.5f, 0.8f);
      for (int x = 0; x < kW; ++x) {
        const auto p = pictorn_halide_ref::VignettePixel(in(x, y, 0), in(x, y, 1), in(x, y, 2), mask[x]);
        for (int c = 0; c < 3; ++c) out(x, y, c) = p[c];
      }
    }
    benchmark::ClobberMemory();
  }
  Record(state, "vignette scalar", start);
}
// Two fixed iterations keep the slow scalar loop from being repeated while the library searches
// for a count.
BENCHMARK(BM_VignetteScalar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Prints how many times faster a is than b. Times of 10 ms for a and 25 ms for b give 2.50. A
  // pair is skipped when either name has no time, as after a filtered run.
  auto ratio = [](const char* a, const char* b) {
    const auto& t = Times();
    if (t.count(a) && t.count(b) && t.at(a) > 0) {
      std::printf("%s is %.2f x the speed of %s\n", a, t.at(b) / t.at(a), b);
    }
  };
  ratio("pop_blender", "addWeighted");
  ratio("affine", "warpAffine");
  ratio("vignette", "vignette scalar");
  return 0;
}
