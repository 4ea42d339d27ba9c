// The edit processor called from three threads at once, as the Java worker,
// cancel and GL threads do. Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "editing/mobile/edit_processor.h"
#include "engine_fixtures.h"
#include "scripted_toolkit.h"

namespace {

using namespace orvane_editing_mobile;
using pictorn_test::BitmapLikeImage;
using pictorn_test::FourAutoFilters;

TEST(EditProcessorRaces, CancelFromAThirdThreadDuringTheRun) {
  // A face finder of the scripted toolkit that finds nobody.
    EditProcessor::SetFaceModuleData(
        std::make_unique<std::vector<uint8_t>>(pictorn_scripted_toolkit::Blob("module finder\n")));
  auto input = BitmapLikeImage(1200, 900);
  int done = 0, cancelled = 0;
  for (int round = 0; round < 20; ++round) {
    EditProcessor processor;
    ASSERT_TRUE(processor.Initialize(input->buffer));
    std::atomic<bool> go{false};
    bool ok = false;
    std::thread worker([&] {
      while (!go) std::this_thread::yield();
      ok = processor.ComputeEditingData();
    });
    std::thread canceller([&] {
      go = true;
      for (int i = 0; i < round * 50; ++i) std::this_thread::yield();
      processor.CancelComputeEditingData();
    });
    worker.join();
    canceller.join();
    // Either the run finished first, or it noticed the cancel and failed.
    EXPECT_EQ(ok, processor.estimation_state() == kEstimationDone);
    EXPECT_NE(processor.estimation_state(), kEstimationNotDone);
    (ok ? done : cancelled)++;
  }
  EXPECT_EQ(done + cancelled, 20);
  EditProcessor::SetFaceModuleData(nullptr);
}

TEST(EditProcessorRaces, GlThreadReadsParametersWhileAnEditListIsSet) {
  auto input = BitmapLikeImage(320, 240);
  EditProcessor processor;
  ASSERT_TRUE(processor.Initialize(input->buffer));
  std::atomic<bool> stop{false};
  std::thread gl([&] {
    while (!stop) {
      const PipelineParams p = processor.GetPipelineParams();
      // a record is always whole: the crop is the default or the list's
      EXPECT_TRUE(p.cropRight == 1.0f || p.hasStoredCrop) << p.cropRight;
      processor.SetPipelineParams(p);
    }
  });
  std::thread estimator([&] {
    PipelineParams out;
    for (int i = 0; i < 200; ++i) processor.GetAdjustmentsAutoParams(&out);
  });
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(processor.SetEditList(FourAutoFilters(0.01f * (i % 50), 0.1f, 0.2f, -0.2f)));
  }
  stop = true;
  gl.join();
  estimator.join();
}

TEST(EditProcessorRaces, TwoProcessorsInitializeWhileTheLookTableIsReplaced) {
  auto input = BitmapLikeImage(400, 300);
  std::atomic<bool> stop{false};
  std::thread loader([&] {
    while (!stop) EditProcessor::SetLookDefinitions(pictorn_test::IdentityLooks());
  });
  std::vector<std::thread> users;
  for (int t = 0; t < 2; ++t) {
    users.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        EditProcessor processor;
        EXPECT_TRUE(processor.Initialize(input->buffer));
        std::vector<LookThumbnail> thumbnails;
        processor.GetLookThumbnails(16, &thumbnails);
      }
    });
  }
  for (auto& u : users) u.join();
  stop = true;
  loader.join();
  EditProcessor::SetLookDefinitions(nullptr);
}

}  // namespace
