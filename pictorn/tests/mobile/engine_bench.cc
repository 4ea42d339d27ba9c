// Taking a 12-megapixel photo and estimating its editing data against the
// floor a user would write with OpenCV (an area resize to 800 pixels and a
// histogram of the result), and reading an edit list (parse, validate,
// convert) against protobuf parsing alone.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <memory>
#include <string>

#include "editing/mobile/auto_enhance_pipeline.h"
#include "editing/mobile/edit_processor.h"
#include "editing/mobile/editlist/edit_list_conversion.h"
#include "editing/mobile/editlist/edit_list_validator.h"
#include "engine_fixtures.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"

namespace {

using namespace orvane_editing_mobile;

// Both sides are five times those of the 800 x 600 image in the OpenCV benchmark, so that resize
// keeps the 4:3 shape.
constexpr int kWidth = 4000, kHeight = 3000;

// The photo and the face record are built once, outside the timing, while creating and destroying
// the processor is part of each measured run.
void BM_InitializeAndComputeEditingData(benchmark::State& state) {
  auto input = pictorn_test::BitmapLikeImage(kWidth, kHeight);
  orvane_editing_filters::EditList faces;
  // Calling the mutable accessor is enough to make the empty face record present in the list. No
  // face modules are handed to the processor, so the list has to bring its own face data.
  faces.mutable_edit_list_data()->mutable_face_data();
  for (auto _ : state) {
    EditProcessor processor;
    processor.Initialize(input->buffer);
    processor.SetEditList(faces);
    if (!processor.ComputeEditingData()) state.SkipWithError("estimation failed");
  }
}
BENCHMARK(BM_InitializeAndComputeEditingData)->Unit(benchmark::kMillisecond);

void BM_OpenCvResizeAndHistogram(benchmark::State& state) {
  auto input = pictorn_test::BitmapLikeImage(kWidth, kHeight);
  // The Mat only wraps the photo's memory, so input must outlive it. Without a step argument
  // OpenCV takes rows to be packed at 4 x 4000 bytes.
  const cv::Mat rgba(kHeight, kWidth, CV_8UC4, input->buffer.host);
  for (auto _ : state) {
    cv::Mat small, rgb, hist;
    // INTER_AREA averages here: each output pixel is the mean of a 5 x 5 block of the photo.
    cv::resize(rgba, small, cv::Size(800, 600), 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, rgb, cv::COLOR_RGBA2RGB);
    const int channels[] = {0, 1, 2};
    for (int c : channels) {
      const int size = 256;
      // The upper bound is exclusive, so 256 is needed for the value 255 to land in the last of
      // the 256 one-wide bins.
      const float range[] = {0, 256};
      const float* ranges[] = {range};
      cv::calcHist(&rgb, 1, &c, cv::Mat(), hist, 1, &size, ranges);
    }
    benchmark::DoNotOptimize(hist.data);
  }
}
BENCHMARK(BM_OpenCvResizeAndHistogram)->Unit(benchmark::kMillisecond);

// The bytes come from the engine's own conversion, and both reading benchmarks use them, so the
// difference between their times is the cost of validation and conversion.
std::string EngineWrittenList() {
  float auto_values[kAutoFilterValueCount] = {0.2f, 0.1f, 0.3f, -0.2f, 0.5f, 0.5f};
  PipelineParams params;
  params.lightStrength = 0.4f;
  params.straightenAngle = 0.05f;
  params.cropLeft = 0.1f;
  params.look = 4;
  orvane_editing_filters::EditList list;
  ConvertPipelineParamsToEditList(auto_values, params, 4000, 3000, &list);
  // Added after the conversion so that the serialized list also carries a face record, if an empty
  // one.
  list.mutable_edit_list_data()->mutable_face_data();
  return list.SerializeAsString();
}

void BM_ParseValidateConvert(benchmark::State& state) {
  const std::string bytes = EngineWrittenList();
  for (auto _ : state) {
    // The message is built anew in each iteration, so its allocations and its destruction are
    // measured too, just as in the benchmark that only parses.
    orvane_editing_filters::EditList list;
    list.ParseFromString(bytes);
    if (ValidateEditList(list) != kEditListValid) state.SkipWithError("not valid");
    float auto_values[kAutoFilterValueCount] = {};
    PipelineParams params;
    ConvertEditListToPipelineParams(list, 4000, 3000, auto_values, &params);
    benchmark::DoNotOptimize(params);
  }
}
BENCHMARK(BM_ParseValidateConvert);

void BM_ParseOnly(benchmark::State& state) {
  const std::string bytes = EngineWrittenList();
  for (auto _ : state) {
    orvane_editing_filters::EditList list;
    list.ParseFromString(bytes);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ParseOnly);

// The result render of a 12-megapixel photo with every stage on; each run's
// report (every stage's seconds and MPix/s, then the total) goes to stderr.
void BM_ResultRenderAllStages(benchmark::State& state) {
  using namespace orvane_editing_mobile;
  constexpr int kW = 4000, kH = 3000;
  PixelBytes photo;
  photo.InitFromDimensions(kW, kH, 3, 1);
  // With the planes stored one after another, stride[2] is the byte size of one plane, so three
  // times that covers the whole image including any row padding. The cast keeps i * 7 modulo 256.
  for (int64_t i = 0; i < photo.buffer.stride[2] * 3; ++i) photo.buffer.host[i] = static_cast<uint8_t>(i * 7);
  PixelBytes pop;
  pop.InitFromDimensions(kW, kH, 4, 1);
  for (int64_t i = 0; i < pop.buffer.stride[2] * 4; ++i) pop.buffer.host[i] = static_cast<uint8_t>(100 + i % 57);
  const auto looks = pictorn_test::IdentityLooks();
  ColorSmartSlidersData sliders;
  sliders.valid = true;
  PipelineParams p;
  p.lightStrength = 0.4f;
  p.colorStrength = 0.3f;
  p.popStrength = 0.8f;
  p.straightenAngle = 0.08f;
  p.look = 3;
  p.vignetteStrength = -0.3f;
  for (auto _ : state) {
    // The manager takes ownership of the image it is given, so every run needs a fresh deep copy;
    // that preparation is kept out of the measured time.
    state.PauseTiming();
    AutoEnhanceBufferManager manager;
    auto copy = std::make_unique<PixelBytes>();
    copy->InitFromPixelBytes(photo, true);
    manager.Initialize(std::move(copy));
    state.ResumeTiming();
    benchmark::DoNotOptimize(auto_enhance_pipeline(pop.buffer, sliders, p, looks.get(), &manager));
  }
  // The counter holds the total megapixels, 12 times the iteration count, and kIsRate divides it
  // by the elapsed seconds.
  state.counters["Mpix/s"] =
      benchmark::Counter(static_cast<double>(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
// Wall-clock time is used because CPU time would by default count the main thread alone and leave
// out work done on other threads.
BENCHMARK(BM_ResultRenderAllStages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
