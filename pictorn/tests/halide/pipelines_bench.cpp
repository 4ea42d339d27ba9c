// Each pipeline on a 12-megapixel image against its scalar reference and,
// where one exists, the OpenCV routine a user would otherwise pick. After
// the runs the speed ratios are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;
namespace ref = pictorn_halide_ref;

// 4000 * 3000 gives the 12 million pixels that the Mpix/s figures are based on.
constexpr int kW = 4000, kH = 3000;

// Built once, on the first call, and shared by reference between benchmarks, so none of them may
// write to it. The fixed seed gives the pipeline and its scalar reference the same pixels.
Image<uint8_t>& Rgb() {
  static Image<uint8_t> img = [] {
    Image<uint8_t> i({kW, kH, 3});
    i.FillRandom(1);
    return i;
  }();
  return img;
}

// The interleaved counterpart of Rgb() with its own random content. The returned Mat is a new
// header over the same pixels, so callers must treat it as read-only. The upper bound of randu is
// exclusive, which gives bytes from 0 to 255.
cv::Mat RgbChunky() {
  static cv::Mat m = [] {
    cv::Mat mat(kH, kW, CV_8UC3);
    cv::randu(mat, 0, 256);
    return mat;
  }();
  return m;
}

// Call this after the timing loop, when the iteration count is final. The rate flag makes the
// library divide by the elapsed time: 10 iterations in 2 seconds are 120 Mpix / 2 s = 60 Mpix/s.
// It assumes the full-size image, so benchmarks on smaller images leave it out.
void Pixels(benchmark::State& state) {
  state.counters["Mpix/s"] = benchmark::Counter(
      static_cast<double>(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_RgbToYcbcr(benchmark::State& state) {
  // Allocated outside the loop, so that the timing covers the conversion and not the allocation.
  Image<uint8_t> out({kW, kH, 3});
  for (auto _ : state) benchmark::DoNotOptimize(rgb_to_ycbcr(Rgb().buf(), out.buf()));
  Pixels(state);
}
void BM_RgbToYcbcr_Reference(benchmark::State& state) {
  Image<uint8_t> out({kW, kH, 3});
  const Image<uint8_t>& in = Rgb();
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        auto v = ref::Ycbcr(in.at(x, y, 0), in.at(x, y, 1), in.at(x, y, 2));
        for (int c = 0; c < 3; ++c) out(x, y, c) = v[c];
      }
    // Makes the compiler treat the written pixels as observed; without it the stores of an
    // iteration could be optimised away.
    benchmark::ClobberMemory();
  }
  Pixels(state);
}
void BM_RgbToYcbcr_OpenCV(benchmark::State& state) {
  cv::Mat in = RgbChunky(), out;
  // The first iteration allocates `out`; later ones reuse it because size and type stay the same.
  // The result is interleaved and has Cr before Cb.
  for (auto _ : state) cv::cvtColor(in, out, cv::COLOR_RGB2YCrCb);
  Pixels(state);
}
// Planar results as ours are: the conversion, then one plane per channel.
void BM_RgbToYcbcr_OpenCVPlanar(benchmark::State& state) {
  cv::Mat in = RgbChunky(), out;
  std::vector<cv::Mat> planes(3);
  // Created up front, so split() finds planes of the right size and type and allocates nothing
  // while timed.
  for (auto& plane : planes) plane.create(kH, kW, CV_8UC1);
  for (auto _ : state) {
    cv::cvtColor(in, out, cv::COLOR_RGB2YCrCb);
    cv::split(out, planes);
  }
  Pixels(state);
}

void BM_SaturationFromYcbcr(benchmark::State& state) {
  Image<uint8_t> out({kW, kH});
  // The random RGB bytes stand in for a YCbCr image here, and the reference below reads the same
  // ones, using channels 1 and 2 only.
  for (auto _ : state) benchmark::DoNotOptimize(saturation_from_ycbcr(Rgb().buf(), out.buf()));
  Pixels(state);
}
void BM_SaturationFromYcbcr_Reference(benchmark::State& state) {
  Image<uint8_t> out({kW, kH});
  const Image<uint8_t>& in = Rgb();
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out(x, y) = ref::Saturation(in.at(x, y, 1), in.at(x, y, 2));
    benchmark::ClobberMemory();
  }
  Pixels(state);
}

void BM_ImageHistogram(benchmark::State& state) {
  Image<int32_t> hist({256, 3});
  for (auto _ : state) benchmark::DoNotOptimize(image_histogram(Rgb().buf(), kW, kH, hist.buf()));
  Pixels(state);
}
void BM_ImageHistogram_Reference(benchmark::State& state) {
  std::vector<int32_t> hist(768);
  const Image<uint8_t>& in = Rgb();
  for (auto _ : state) {
    // Clearing the bins is part of each timed iteration; otherwise the counts would grow from one
    // iteration to the next. The three histograms lie one after another, so value 10 of channel 2
    // is counted in bin 10 + 512 = 522.
    std::fill(hist.begin(), hist.end(), 0);
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ++hist[in.at(x, y, c) + 256 * c];
    benchmark::DoNotOptimize(hist.data());
  }
  Pixels(state);
}
void BM_ImageHistogram_OpenCV(benchmark::State& state) {
  cv::Mat in = RgbChunky();
  for (auto _ : state) {
    // Each calcHist call builds a one-dimensional histogram of one channel, so three calls are
    // needed to match the pipeline's 256 x 3 output.
    for (int c = 0; c < 3; ++c) {
      cv::Mat hist;
      int channels[] = {c};
      int size[] = {256};
      // The upper limit is exclusive, so 256 is needed for value 255 to be counted.
      float range[] = {0, 256};
      const float* ranges[] = {range};
      cv::calcHist(&in, 1, channels, cv::Mat(), hist, 1, size, ranges);
      benchmark::DoNotOptimize(hist.data);
    }
  }
  Pixels(state);
}

// Twice as wide as the 17-column table that the generator benchmark fills, with the same 289 = 17
// * 17 rows. The two-table pipeline takes the full width, the single-table one only the first 17
// columns.
Image<uint8_t>& LookTable() {
  static Image<uint8_t> t = [] {
    Image<uint8_t> i({34, 289, 3}, Image<uint8_t>::kInterleaved);
    i.FillRandom(2);
    return i;
  }();
  return t;
}

// Copies the shared table element by element into the reference's own type, so both sides look up
// the same values.
ref::Table LookAsTable() {
  ref::Table t;
  t.columns = 34;
  t.values.resize(34 * 289 * 3);
  for (int y = 0; y < 289; ++y)
    for (int x = 0; x < 34; ++x)
      for (int c = 0; c < 3; ++c) t.at(x, y, c) = LookTable().at(x, y, c);
  return t;
}

void BM_Apply3dLookupPlanar(benchmark::State& state) {
  Image<uint8_t> out({kW, kH, 3});
  // A copy of the descriptor that still points at the shared pixels. Narrowing it to 17 columns
  // leaves the strides alone, so rows still step over all 34 columns, and the original descriptor
  // keeps the full width for the two-table benchmark.
  buffer_t lut = *LookTable().buf();
  lut.extent[0] = 17;
  for (auto _ : state)
    benchmark::DoNotOptimize(apply_3d_lookup_planar(Rgb().buf(), &lut, out.buf()));
  Pixels(state);
}
void BM_ApplyTwo3dLookupPlanar(benchmark::State& state) {
  Image<uint8_t> out({kW, kH, 3});
  for (auto _ : state)
    benchmark::DoNotOptimize(
        apply_two_3d_lookup_planar(Rgb().buf(), LookTable().buf(), 0.7f, false, out.buf()));
  Pixels(state);
}
void BM_ApplyTwo3dLookupPlanar_Reference(benchmark::State& state) {
  Image<uint8_t> out({kW, kH, 3});
  const Image<uint8_t>& in = Rgb();
  ref::Table look = LookAsTable();
  for (auto _ : state) {
    // Blended inside the loop because the pipeline also receives the unblended table and the 0.7
    // weight on each call.
    ref::Table blended = ref::BlendLook(look, 0.7f, false);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        auto v = ref::Lookup(blended, in.at(x, y, 0), in.at(x, y, 1), in.at(x, y, 2));
        for (int c = 0; c < 3; ++c) out(x, y, c) = v[c];
      }
    benchmark::ClobberMemory();
  }
  Pixels(state);
}

void BM_ColorCorrection3dLutGenerator(benchmark::State& state) {
  Image<float> lift({256}), gain({256}), shadows({256}), highlights({256});
  // Gain and highlights get a curve of ones; lift and shadows stay as Image creates them. The
  // scalar arguments 1.1 and 1.4 are the ones the reference sets as initial gain and saturation.
  for (int i = 0; i < 256; ++i) gain(i) = highlights(i) = 1.0f;
  Image<uint8_t> table({17, 289, 3}, Image<uint8_t>::kInterleaved);
  for (auto _ : state)
    benchmark::DoNotOptimize(color_correction_3dlut_generator(
        0.0f, 1.1f, 1.4f, lift.buf(), gain.buf(), shadows.buf(), highlights.buf(), table.buf()));
}
// Computes all 17 * 17 * 17 = 4913 grid colours, as many as the 17 x 289 table holds. Each colour
// is handed to DoNotOptimize instead of being stored, which is enough to keep its computation.
void BM_ColorCorrection3dLutGenerator_Reference(benchmark::State& state) {
  ref::LutParams p;
  p.initial_gain = 1.1f;
  p.saturation = 1.4f;
  for (auto _ : state)
    for (int k = 0; k < 17; ++k)
      for (int j = 0; j < 17; ++j)
        for (int i = 0; i < 17; ++i) benchmark::DoNotOptimize(ref::LutGridColour(p, i, j, k));
}

// A quarter of the source in each direction, so one output pixel stands for 16 source pixels.
constexpr int kDw = 1000, kDh = 750;

void BM_ResizeImageBilinear(benchmark::State& state) {
  Image<uint8_t> out({kDw, kDh, 3});
  for (auto _ : state)
    benchmark::DoNotOptimize(resize_image_bilinear(Rgb().buf(), kW, kH, 3, kDw, kDh, 3, out.buf()));
}
void BM_ResizeImageBilinear_Reference(benchmark::State& state) {
  Image<uint8_t> out({kDw, kDh, 3});
  const Image<uint8_t>& in = Rgb();
  // The steps depend only on the two sizes, so they are worked out once and only the sampling is
  // timed.
  ref::ResizeSteps k = ref::ResizeStepsFor(kW, kH, kDw, kDh);
  auto sample = [&](int x, int y, int c) { return in.at(x, y, c); };
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < kDh; ++y)
        for (int x = 0; x < kDw; ++x)
          out(x, y, c) = ref::ResizeSample(sample, kW, kH, 3, k, x, y, c);
    benchmark::ClobberMemory();
  }
}
// Both sides reduce a random 4000 x 3000 colour image (each its own draw) to 1000 x 750 with the
// bilinear rule over their worker threads: ours from planar channels into a planar
// output, OpenCV's resize from interleaved colour (its own layout) into a reused Mat.
// Planar rows go through the entry's AVX2 row kernel (the generated pipeline's bytes,
// in strips of four rows over the same worker pool): one 16-byte load per four output
// columns and source row holds their column pairs, a byte shuffle and a multiply-add
// blend them, 16 outputs at a time.
void BM_ResizeImageBilinear_OpenCV(benchmark::State& state) {
  cv::Mat in = RgbChunky(), out;
  // The zero scale factors tell OpenCV to derive them from the given size, which is width first.
  for (auto _ : state) cv::resize(in, out, cv::Size(kDw, kDh), 0, 0, cv::INTER_LINEAR);
}
// cv::resize samples at half-pixel centres; the pipeline maps corner pixels
// onto corner pixels. The same corner-aligned sampling through cv::remap,
// with its fixed-point maps (5 fraction bits against our 8), is the like
// for like (interleaved, as OpenCV keeps colour).
void BM_ResizeImageBilinear_OpenCVRemap(benchmark::State& state) {
  cv::Mat in = RgbChunky(), out;
  cv::Mat fx(kDh, kDw, CV_32FC1), fy(kDh, kDw, CV_32FC1), map_xy, map_frac;
  for (int y = 0; y < kDh; ++y)
    for (int x = 0; x < kDw; ++x) {
      // Maps corners onto corners: x = 0 reads column 0 and x = 999 reads 999 * 3999 / 999 = 3999.
      // Half-pixel centres would put x = 0 at column 1.5 instead.
      fx.at<float>(y, x) = static_cast<float>(x) * (kW - 1) / (kDw - 1);
      fy.at<float>(y, x) = static_cast<float>(y) * (kH - 1) / (kDh - 1);
    }
  // Converted once, before the loop, so that only the sampling is timed. map_xy receives the whole
  // source coordinates and map_frac the index of the interpolation weights for the fraction.
  cv::convertMaps(fx, fy, map_xy, map_frac, CV_16SC2);
  for (auto _ : state) cv::remap(in, out, map_xy, map_frac, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
}

void BM_CopyImageUint8Filter_PlanarToChunky4(benchmark::State& state) {
  Image<uint8_t> in({kW, kH, 3, 1}), out({kW, kH, 4, 1}, Image<uint8_t>::kInterleaved);
  for (auto _ : state) benchmark::DoNotOptimize(copy_image_uint8_filter(in.buf(), out.buf()));
  Pixels(state);
}
void BM_CopyImageUint8Filter_PlanarToChunky4_Reference(benchmark::State& state) {
  Image<uint8_t> in({kW, kH, 3, 1}), out({kW, kH, 4, 1}, Image<uint8_t>::kInterleaved);
  for (auto _ : state) {
    // The source has only three channels, so the fourth is filled with 255 and never read from the
    // input. With the channel loop outermost, each pass writes every fourth byte of the
    // interleaved output.
    for (int c = 0; c < 4; ++c)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out(x, y, c) = c < 3 ? in.at(x, y, c) : 255;
    benchmark::ClobberMemory();
  }
  Pixels(state);
}
void BM_CopyImageUint8Filter_Planar(benchmark::State& state) {
  Image<uint8_t> in({kW, kH, 3, 1}), out({kW, kH, 3, 1});
  for (auto _ : state) benchmark::DoNotOptimize(copy_image_uint8_filter(in.buf(), out.buf()));
  Pixels(state);
}
// The baseline for a planar copy: one block of 4000 * 3000 * 3 = 36,000,000 bytes. A single memcpy
// is enough because both images have the same extents and layout.
void BM_CopyImageUint8Filter_Planar_Memcpy(benchmark::State& state) {
  Image<uint8_t> in({kW, kH, 3, 1}), out({kW, kH, 3, 1});
  for (auto _ : state) {
    std::memcpy(out.data().data(), in.data().data(), in.data().size());
    benchmark::ClobberMemory();
  }
  Pixels(state);
}

// The structure mask at the engine's mask size for a 4000 x 3000 image.
constexpr int kMw = 400, kMh = 300;

Image<uint8_t>& FaceMask() {
  static Image<uint8_t> img = [] {
    Image<uint8_t> i({kW, kH});
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        i(x, y) = (x - 2000) * (x - 2000) + (y - 1200) * (y - 1200) < 500 * 500 ? 220 : 0;
    return i;
  }();
  return img;
}

// The pipeline takes the mask height before its width, while the reference below takes the width
// first; keep the two orders apart when changing either call.
void BM_StructureMask(benchmark::State& state) {
  Image<uint8_t> out({kW, kH});
  for (auto _ : state)
    benchmark::DoNotOptimize(structure_mask(FaceMask().buf(), Rgb().buf(), kMh, kMw, out.buf()));
  Pixels(state);
}
void BM_StructureMask_Reference(benchmark::State& state) {
  Image<uint8_t> out({kW, kH});
  const Image<uint8_t>& in = Rgb();
  const Image<uint8_t>& face = FaceMask();
  for (auto _ : state) {
    // Constructed anew in each iteration, so the work of its constructor is timed together with
    // the per-pixel output, as one pipeline call does the whole job.
    ref::StructureMaskReference r([&](int x, int y) { return face.at(x, y); }, kW, kH,
                                  [&](int x, int y, int c) { return in.at(x, y, c); }, kW, kH, kMw,
                                  kMh);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out(x, y) = r.Output(x, y);
    benchmark::ClobberMemory();
  }
  Pixels(state);
}

// Wall-clock time is used because work on other threads would not show up in the CPU time of the
// calling thread. It also adds "/real_time" to the reported name, which RatioReporter has to allow
// for when it pairs runs.
BENCHMARK(BM_RgbToYcbcr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgbToYcbcr_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgbToYcbcr_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgbToYcbcr_OpenCVPlanar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaturationFromYcbcr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaturationFromYcbcr_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageHistogram_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageHistogram_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Apply3dLookupPlanar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyTwo3dLookupPlanar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyTwo3dLookupPlanar_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
// Shown in microseconds. A pipeline and its alternatives must use the same unit, because the
// ratios are formed from the times as displayed.
BENCHMARK(BM_ColorCorrection3dLutGenerator)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ColorCorrection3dLutGenerator_Reference)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ResizeImageBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeImageBilinear_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeImageBilinear_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeImageBilinear_OpenCVRemap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyImageUint8Filter_PlanarToChunky4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyImageUint8Filter_PlanarToChunky4_Reference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CopyImageUint8Filter_Planar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyImageUint8Filter_Planar_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StructureMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StructureMask_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

// The estimators' pipelines on the sizes the engine gives them: the
// low-resolution copy (800 x 600) and the vignette's grey image (100 x 66),
// and on the 12-megapixel image for the box filter.
constexpr int kLowW = 800, kLowH = 600;

Image<uint8_t>& LowRes() {
  static Image<uint8_t> img = [] {
    Image<uint8_t> i({kLowW, kLowH, 3});
    i.FillRandom(5);
    return i;
  }();
  return img;
}

// Copies each channel into its own vector, the form the references take. A channel is read as one
// run of width * height bytes from c * stride[2], so the image must be planar with no gaps between
// rows. A channel of the 800 x 600 image gives 480000 bytes.
std::vector<std::vector<uint8_t>> PlanesOf(const Image<uint8_t>& image) {
  const buffer_t& b = image.desc();
  std::vector<std::vector<uint8_t>> planes(b.extent[2]);
  for (int c = 0; c < b.extent[2]; ++c) {
    planes[c].assign(image.data().begin() + static_cast<size_t>(c) * b.stride[2],
                     image.data().begin() + static_cast<size_t>(c) * b.stride[2] + b.extent[0] * b.extent[1]);
  }
  return planes;
}

void BM_AutoRotateNoResampling(benchmark::State& state) {
  Image<float> out({1, 1});
  for (auto _ : state) benchmark::DoNotOptimize(auto_rotate_no_resampling(LowRes().buf(), out.buf()));
}
void BM_AutoRotateNoResampling_Reference(benchmark::State& state) {
  // The planes are split off before the loop, so the copying is not charged to the reference.
  const auto planes = PlanesOf(LowRes());
  for (auto _ : state) benchmark::DoNotOptimize(ref::AutoRotateAngle(planes, kLowW, kLowH));
}
// Runs the usual steps for a histogram of edge directions (grey, blur, gradients, angle, bins) on
// its own random image. It ends at the histogram and picks no angle from it.
void BM_AutoRotateNoResampling_OpenCV(benchmark::State& state) {
  cv::Mat rgb(kLowH, kLowW, CV_8UC3), grey, blurred, gx, gy, angle;
  cv::randu(rgb, 0, 256);
  for (auto _ : state) {
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, blurred, cv::Size(7, 7), 1.0);
    cv::Sobel(blurred, gx, CV_32F, 1, 0);
    cv::Sobel(blurred, gy, CV_32F, 0, 1);
    cv::phase(gx, gy, angle);
    cv::Mat hist;
    const int bins = 900;
    // The limit lies just above 2 * pi (6.28319), because calcHist excludes the upper end. Over
    // 900 bins this makes each about 0.4 degrees wide.
    const float range[] = {0.0f, 6.2832f};
    const float* ranges[] = {range};
    cv::calcHist(&angle, 1, nullptr, cv::Mat(), hist, 1, &bins, ranges);
    benchmark::DoNotOptimize(hist.data);
  }
}

void BM_PartialHaarFilter2Levels(benchmark::State& state) {
  // Half the input size in each direction. The elements are signed because Haar details are
  // differences and can be negative.
  Image<int16_t> out({kLowW / 2, kLowH / 2, 3});
  for (auto _ : state) benchmark::DoNotOptimize(partial_haar_filter_2_levels(LowRes().buf(), out.buf()));
}
void BM_PartialHaarFilter2Levels_Reference(benchmark::State& state) {
  const auto planes = PlanesOf(LowRes());
  for (auto _ : state) benchmark::DoNotOptimize(ref::PartialHaar2Levels(planes, kLowW, kLowH));
}

void BM_BoxFilterGrayscale(benchmark::State& state) {
  Image<uint8_t> grey({kW, kH, 1}), out({kW, kH, 1});
  grey.FillRandom(6);
  for (auto _ : state) benchmark::DoNotOptimize(box_filter_grayscale(grey.buf(), 5, out.buf()));
  Pixels(state);
}
void BM_BoxFilterGrayscale_Reference(benchmark::State& state) {
  Image<uint8_t> grey({kW, kH, 1});
  // The same seed and size as in the pipeline's benchmark, so both filter identical pixels.
  grey.FillRandom(6);
  for (auto _ : state) benchmark::DoNotOptimize(ref::BoxFilter(grey.data(), kW, kH, 5));
  Pixels(state);
}
void BM_BoxFilterGrayscale_OpenCV(benchmark::State& state) {
  cv::Mat grey(kH, kW, CV_8UC1), out;
  cv::randu(grey, 0, 256);
  for (auto _ : state) {
    // Depth -1 keeps the output 8-bit, anchor (-1, -1) centres the 5 x 5 window, and `true`
    // divides by its area.
    cv::boxFilter(grey, out, -1, cv::Size(5, 5), cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(out.data);
  }
  Pixels(state);
}

void BM_GaussianWeightedMean(benchmark::State& state) {
  Image<uint8_t> grey({100, 66, 1});
  grey.FillRandom(7);
  Image<float> out({1});
  // The point (49.5, 32.5) is the centre of the pixel grid: (100 - 1) / 2 and (66 - 1) / 2.
  for (auto _ : state) benchmark::DoNotOptimize(gaussian_weighted_mean(grey.buf(), 49.5f, 32.5f, out.buf()));
  // Published as a counter so that it can be compared with the OpenCV run, which fills its image
  // from the same seed.
  state.counters["mean"] = out.data()[0];
}
void BM_GaussianWeightedMean_Reference(benchmark::State& state) {
  Image<uint8_t> grey({100, 66, 1});
  grey.FillRandom(7);
  const std::vector<std::vector<uint8_t>> planes = {grey.data()};
  for (auto _ : state) benchmark::DoNotOptimize(ref::GaussianWeightedMean(planes, 100, 66, 49.5f, 32.5f));
}
// OpenCV at the point: the same separable Gaussian weights (sigma = width / 4 and
// height / 4 about the mean) built with cv::exp, their outer product dotted with the
// image and divided by the weights' sum; the mean is reported beside ours.
void BM_GaussianWeightedMean_OpenCV(benchmark::State& state) {
  Image<uint8_t> grey({100, 66, 1});
  grey.FillRandom(7);
  const std::vector<uint8_t> pixels = grey.data();
  cv::Mat image;
  // The inner Mat only wraps the bytes of `pixels`, and convertTo reads them without writing.
  // `image` owns a float copy, which dot() needs because both operands must have the same type.
  cv::Mat(66, 100, CV_8UC1, const_cast<uint8_t*>(pixels.data())).convertTo(image, CV_32F);
  const float mean_x = 49.5f, mean_y = 32.5f, sx = 100 / 4.0f, sy = 66 / 4.0f;
  cv::Mat wx(1, 100, CV_32F), wy(66, 1, CV_32F), weight;
  float mean = 0.0f;
  for (auto _ : state) {
    // Writes the exponents, which cv::exp then replaces in place. They must be refilled in each
    // iteration, or the next one would take the exponential of finished weights. For x = 0 the
    // exponent is -0.5 * 49.5 * 49.5 / (25 * 25), about -1.96, giving a weight of about 0.14.
    for (int x = 0; x < 100; ++x) wx.at<float>(0, x) = -0.5f * (x - mean_x) * (x - mean_x) / (sx * sx);
    for (int y = 0; y < 66; ++y) wy.at<float>(y, 0) = -0.5f * (y - mean_y) * (y - mean_y) / (sy * sy);
    cv::exp(wx, wx);
    cv::exp(wy, wy);
    // A 66 x 1 column times a 1 x 100 row gives the full 66 x 100 weight image, the same shape as
    // `image`.
    weight = wy * wx;
    const double total = cv::sum(weight)[0];
    // A total of zero is replaced by 1, so the division gives 0 rather than NaN.
    mean = static_cast<float>(weight.dot(image) / (total == 0.0 ? 1.0 : total));
    benchmark::DoNotOptimize(mean);
  }
  state.counters["mean"] = mean;
}

BENCHMARK(BM_AutoRotateNoResampling)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoRotateNoResampling_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoRotateNoResampling_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartialHaarFilter2Levels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartialHaarFilter2Levels_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoxFilterGrayscale)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoxFilterGrayscale_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoxFilterGrayscale_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianWeightedMean)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GaussianWeightedMean_Reference)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GaussianWeightedMean_OpenCV)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Console output plus, at the end, each pipeline's speed against its
// reference ("_Reference", "_OpenCV", "_OpenCVRemap", "_Memcpy" runs of the
// same name).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Notes the time per iteration of each run before passing the batch on to the normal console
  // output. Runs without iterations, such as those that failed, are left out, and a later run of
  // the same name replaces the earlier time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The ratios can only be formed here, after the last batch, because a pipeline and its
  // alternatives arrive in separate reports.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nSpeed of each pipeline relative to the alternative (higher is faster):\n");
    for (const auto& [name, t] : seconds_) {
      for (const char* suffix : {"_Reference", "_OpenCV", "_OpenCVPlanar", "_OpenCVRemap", "_Memcpy"}) {
        std::string other = name;
        // The suffix belongs before the first slash: "BM_RgbToYcbcr/real_time" splits into
        // "BM_RgbToYcbcr" and "/real_time", and the partner looked up is
        // "BM_RgbToYcbcr_OpenCV/real_time".
        size_t at = other.find('/');
        std::string base = other.substr(0, at),
                    rest = at == std::string::npos ? "" : other.substr(at);
        auto it = seconds_.find(base + suffix + rest);
        // A partner can be absent, for example when a filter on the command line excluded it or
        // when the entry is itself an alternative; nothing is printed then. An alternative at 30
        // ms against a pipeline at 10 ms prints 3.00x.
        if (it != seconds_.end() && t > 0) {
          std::printf("  %-45s vs %-10s %8.2fx\n", base.c_str(), suffix + 1, it->second / t);
        }
      }
    }
  }

 private:
  // Keyed by the full run name. The values are in the display unit of each benchmark, milliseconds
  // or microseconds, so only entries of the same unit may be divided by each other.
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so it has to come before the benchmarks are run.
  benchmark::Initialize(&argc, argv);
  // Build the shared source images before anything is timed.
  Rgb();
  // Only the side effect counts: the first call fills the static image, and later calls return at
  // once.
  RgbChunky();
  LookTable();
  FaceMask();
  RatioReporter reporter;
  // Passing the reporter here puts it in place of the default console output, which it still
  // produces through its base class.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
