// The analysis thread: frames from a fake camera source, one detector step
// or one frame per post, the published result, resets and stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "Engine/Managers/VanishingPointAnalysis.h"
#include "platform_fixture.h"
#include "support/fake_camera.h"
#include "road_frames.h"
#include "support/fake_clock.h"

using namespace augreal_test;
using wayline_test::FakeClock;

namespace {

class AnalysisThread : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    // OpenCV's own worker pool is not instrumented for the thread checker,
    // whose reports would be about that pool: its image operations run on the
    // calling thread here.
    cv::setNumThreads(0);
  }
  void TearDown() override {
    FakeClock::Remove();
    PlatformTest::TearDown();
  }
  // Until the thread has woken `wakes` times and sleeps on its semaphore
  // again (it must, between steps).
  static bool Settle(const CVanishingPointAnalysis& a, uint32 wakes) {
    for (int i = 0; i < 4000; ++i) {
      if (a.GetWakeCount() >= wakes && a.IsWaiting()) return true;
      tq7PThread::Sleep(1);
    }
    return false;
  }
  // One drawn frame: a feed, the thread's step, 600 ms on the clock.
  static CVanishingPointAnalysis::EMode DrawnFrame(CVanishingPointAnalysis& a, FakeCamera& camera, bool turning,
                                                   bool straight) {
    const uint32 wakes = a.GetWakeCount();
    const bool started = a.HasThread();
    const auto mode = a.Feed(&camera, turning, straight);
    EXPECT_TRUE(Settle(a, started ? wakes + 1 : 0));
    FakeClock::Advance(600);
    return mode;
  }
};

std::vector<cv::Mat> Scene(int rotation, float pan) {
  RoadScene scene;
  scene.panPerFrame = pan;
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 12; ++i) frames.push_back(CameraFrame(DrawRoad(scene, i), rotation));
  return frames;
}
std::vector<cv::Mat> Straight(int rotation) { return Scene(rotation, 0); }

TEST_F(AnalysisThread, FindsTheRoadOneStepPerDrawnFrame) {
  for (int rotation : {0, 270}) {
    SCOPED_TRACE(rotation);
    FakeCamera camera(Straight(rotation), Scene(rotation, 30));
    camera.rotation = rotation;
    CVanishingPointAnalysis analysis;
    ASSERT_TRUE(analysis.IsValid());
    // No frame from the camera: nothing starts, a frame is still wanted.
    camera.serving = false;
    EXPECT_EQ(CVanishingPointAnalysis::eModeNone, analysis.Feed(&camera, false, true));
    EXPECT_FALSE(analysis.HasThread());
    EXPECT_TRUE(analysis.IsFrameWanted());
    camera.serving = true;
    // Turning first (the static pillar goes into the mask), then straight on.
    int feeds = 0;
    camera.turning = true;
    for (; feeds < 46; ++feeds) DrawnFrame(analysis, camera, true, false);
    camera.turning = false;
    for (; feeds < 160 && analysis.GetResult().x == 0; ++feeds) DrawnFrame(analysis, camera, false, true);
    const TVanishingPoint r = analysis.GetResult();
    const cv::Point drawn = DisplayToFrame(cv::Point(320, 200), rotation, camera.frames[0].cols, camera.frames[0].rows);
    EXPECT_NEAR(drawn.x, r.x, 4);
    EXPECT_NEAR(drawn.y, r.y, 4);
    EXPECT_GT(r.score, 0);
    // One wake-up per drawn frame; never more frames than drawn frames.
    EXPECT_EQ(uint32(feeds - 1), analysis.GetWakeCount());
    EXPECT_LE(camera.requests, feeds + 1);
    EXPECT_EQ(1, camera.outstanding);
    analysis.StopAnalysis(&camera);
    EXPECT_FALSE(analysis.HasThread());
    EXPECT_EQ(0, camera.outstanding);
  }
}

TEST_F(AnalysisThread, ModesFollowTheMotionAndResetsStartOver) {
  FakeCamera camera(Straight(0), Scene(0, 30));
  CVanishingPointAnalysis analysis;
  DrawnFrame(analysis, camera, false, false);  // starts the thread
  EXPECT_EQ(CVanishingPointAnalysis::eModeMaskLearning, DrawnFrame(analysis, camera, true, true));
  EXPECT_EQ(CVanishingPointAnalysis::eModeLineCollection, DrawnFrame(analysis, camera, false, true));
  EXPECT_EQ(CVanishingPointAnalysis::eModeNone, DrawnFrame(analysis, camera, false, false));
  camera.turning = true;
  for (int i = 0; i < 46; ++i) DrawnFrame(analysis, camera, true, false);
  camera.turning = false;
  for (int i = 0; i < 120 && analysis.GetResult().x == 0; ++i) DrawnFrame(analysis, camera, false, true);
  ASSERT_NE(0, analysis.GetResult().x);
  // A reset is carried out at the next wake-up: the result is gone.
  const uint32 wakes = analysis.GetWakeCount();
  analysis.RequestReset();
  ASSERT_TRUE(Settle(analysis, wakes + 1));
  EXPECT_EQ(0, analysis.GetResult().x);
  EXPECT_EQ(0, analysis.GetResult().score);
}

TEST_F(AnalysisThread, StoppingBeforeTheThreadRuns) {
  FakeCamera camera(Straight(0));
  {
    CVanishingPointAnalysis analysis;
    analysis.StopAnalysis(&camera);  // never started: returns at once
    EXPECT_FALSE(analysis.HasThread());
  }
  // Started and stopped at once, many times: the stop is never lost.
  for (int i = 0; i < 20; ++i) {
    CVanishingPointAnalysis analysis;
    analysis.Feed(&camera, false, true);
    analysis.StopAnalysis(&camera);
    EXPECT_FALSE(analysis.HasThread());
  }
  EXPECT_EQ(0, camera.outstanding);
}

}  // namespace
