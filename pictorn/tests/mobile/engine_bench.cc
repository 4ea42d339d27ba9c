// Taking a 12-megapixel photo and estimating its editing data against the
// floor a user would write with OpenCV (an area resize to 800 pixels and a
// histogram of the result), and reading an edit list (parse, validate,
// convert) against protobuf parsing alone.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "editing/mobile/edit_processor.h"
#include "editing/mobile/editlist/edit_list_conversion.h"
#include "editing/mobile/editlist/edit_list_validator.h"
#include "engine_fixtures.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"

namespace {

using namespace orvane_editing_mobile;

constexpr int kWidth = 4000, kHeight = 3000;

void BM_InitializeAndComputeEditingData(benchmark::State& state) {
  auto input = pictorn_test::BitmapLikeImage(kWidth, kHeight);
  orvane_editing_filters::EditList faces;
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
  const cv::Mat rgba(kHeight, kWidth, CV_8UC4, input->buffer.host);
  for (auto _ : state) {
    cv::Mat small, rgb, hist;
    cv::resize(rgba, small, cv::Size(800, 600), 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, rgb, cv::COLOR_RGBA2RGB);
    const int channels[] = {0, 1, 2};
    for (int c : channels) {
      const int size = 256;
      const float range[] = {0, 256};
      const float* ranges[] = {range};
      cv::calcHist(&rgb, 1, &c, cv::Mat(), hist, 1, &size, ranges);
    }
    benchmark::DoNotOptimize(hist.data);
  }
}
BENCHMARK(BM_OpenCvResizeAndHistogram)->Unit(benchmark::kMillisecond);

std::string EngineWrittenList() {
  float auto_values[kAutoFilterValueCount] = {0.2f, 0.1f, 0.3f, -0.2f, 0.5f, 0.5f};
  PipelineParams params;
  params.lightStrength = 0.4f;
  params.straightenAngle = 0.05f;
  params.cropLeft = 0.1f;
  params.look = 4;
  orvane_editing_filters::EditList list;
  ConvertPipelineParamsToEditList(auto_values, params, 4000, 3000, &list);
  list.mutable_edit_list_data()->mutable_face_data();
  return list.SerializeAsString();
}

void BM_ParseValidateConvert(benchmark::State& state) {
  const std::string bytes = EngineWrittenList();
  for (auto _ : state) {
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

}  // namespace

BENCHMARK_MAIN();
