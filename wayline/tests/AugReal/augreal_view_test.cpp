// The augmented-reality view over a map controller, a fake camera source and
// scripted vehicle motion: the speed gate, the crop handed to the camera,
// the field of view and projection given to the map camera, resets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <opencv2/core/utility.hpp>
#include <vector>

#include "Engine/Managers/AugReal.h"
#include "platform_fixture.h"
#include "support/fake_camera.h"
#include "road_frames.h"
#include "support/augreal_motion_host.h"
#include "support/fake_clock.h"

using namespace augreal_test;
using wayline_test::FakeClock;

namespace {

using ScriptedHost = wayline_test::AugRealMotionHost;

class AugRealView : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::InstallForStopwatches();
    cv::setNumThreads(0);
    ASSERT_TRUE(mc.Init(false));
    mc.SetViewport(800, 480, nullptr);
    RoadScene straight, turn;
    turn.panPerFrame = 30;
    for (int i = 0; i < 12; ++i) {
      camera.frames.push_back(DrawRoad(straight, i));
      camera.turningFrames.push_back(DrawRoad(turn, i));
    }
    camera.cropEnabled = true;
    host.controller = &mc;
    ar.SetHost(&host);
    ASSERT_TRUE(ar.Init());
  }
  void TearDown() override {
    ar.Destroy();
    FakeClock::RemoveAll();
    PlatformTest::TearDown();
  }
  static void Until(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i) tq7PThread::Sleep(1);
  }
  // One drawn frame; the analysis thread has finished its step before the
  // next one (as with a map drawn at a camera's pace).
  void Frame(uint64 ms = 100) {
    CVanishingPointAnalysis* a = ar.GetAnalysis();
    if (a->HasThread()) Until([a] { return a->IsWaiting(); });
    const uint32 wakes = a->GetWakeCount();
    const bool posts = a->HasThread() && host.speed > 15;
    ar.Update();
    if (posts) Until([a, wakes] { return a->GetWakeCount() > wakes && a->IsWaiting(); });
    FakeClock::Advance(ms);
  }

  CMapController mc;
  FakeCamera camera;
  ScriptedHost host;
  CAugReal ar{nullptr};
};

TEST_F(AugRealView, NothingWithoutACameraOrBelowTheSpeed) {
  Frame();
  EXPECT_EQ(0, camera.requests);
  ar.SetCamera(&camera);
  host.speed = 15.0f;  // not above 15 km/h: no frames
  Frame();
  EXPECT_EQ(0, camera.requests);
  EXPECT_FALSE(ar.HasVanishingPoint());
  host.speed = 15.5f;
  Frame();
  EXPECT_EQ(1, camera.requests);
  EXPECT_TRUE(ar.IsCameraRunning());
  ar.EnableCameraPreview(true);
  EXPECT_TRUE(ar.IsCameraPreviewEnabled());
}

TEST_F(AugRealView, FirstFrameCropsAroundTheCentre) {
  ar.SetCamera(&camera);
  Frame();
  // 640 x 480 into 800 x 480: scale 0.8, 640 x 384 around the frame centre.
  ASSERT_EQ(1, camera.crops);
  EXPECT_EQ(0, camera.crop.left);
  EXPECT_EQ(48, camera.crop.top);
  EXPECT_EQ(640, camera.crop.right);
  EXPECT_EQ(432, camera.crop.bottom);
  // The map camera spans the crop's rows of a 60-degree-wide frame vertically.
  const double expected = 2 * std::atan(384.0 / 640.0 * std::tan(30 * M_PI / 180)) * 180 / M_PI;
  EXPECT_NEAR(expected, mc.GetForcedFovAngle(), 1e-3);
  // The centre of the crop is the centre of the screen: symmetric angles.
  const CViewFrustum* f = mc.GetCamera().GetFrustum();
  EXPECT_NEAR(f->GetUp(), f->GetDown(), 1e-3);
  EXPECT_NEAR(f->GetLeft(), f->GetRight(), 1e-3);
  // Without cropping the whole frame is shown.
  camera.cropEnabled = false;
  const recti whole = ar.ComputeCropRectangle(vec2i(320, 10));
  EXPECT_EQ(0, whole.top);
  EXPECT_EQ(480, whole.bottom);
}

TEST_F(AugRealView, AFeedThatGetsNoFrameKeepsTheModeLastGivenToTheDetector) {
  ar.SetCamera(&camera);
  host.turning = true;
  camera.turning = true;
  CVanishingPointAnalysis* a = ar.GetAnalysis();
  for (int i = 0; i < 20 && !(a->HasThread() && a->IsFrameWanted() &&
                              ar.GetAnalysisMode() == CVanishingPointAnalysis::eModeMaskLearning);
       ++i)
    Frame(600);
  ASSERT_EQ(CVanishingPointAnalysis::eModeMaskLearning, ar.GetAnalysisMode());
  ASSERT_TRUE(a->IsFrameWanted());
  // The camera has no frame this time: the thread is not woken and the
  // detector stays in the mode it was given.
  camera.serving = false;
  const int asked = camera.requests;
  ar.Update();
  EXPECT_EQ(asked + 1, camera.requests);
  EXPECT_EQ(CVanishingPointAnalysis::eModeMaskLearning, ar.GetAnalysisMode());
  camera.serving = true;
}

TEST_F(AugRealView, TheMapsHorizonGlidesToTheRoadsVanishingPoint) {
  ar.SetCamera(&camera);
  host.turning = true;
  camera.turning = true;
  for (int i = 0; i < 46; ++i) Frame(600);
  EXPECT_EQ(CVanishingPointAnalysis::eModeMaskLearning, ar.GetAnalysisMode());
  host.turning = false;
  camera.turning = false;
  for (int i = 0; i < 120 && !ar.HasVanishingPoint(); ++i) Frame(600);
  ASSERT_TRUE(ar.HasVanishingPoint());
  EXPECT_EQ(CVanishingPointAnalysis::eModeLineCollection, ar.GetAnalysisMode());
  host.speed = 0;  // no more frames: the point stays, the glide goes on
  for (int i = 0; i < 40; ++i) Frame(100);
  const TVanishingPoint r = ar.GetAnalysis()->GetResult();
  EXPECT_EQ(vec2i(r.x, r.y), ar.GetGlide().current);
  EXPECT_NEAR(320, r.x, 4);
  EXPECT_NEAR(200, r.y, 4);
  // The crop follows the point, and the projection puts the point at its
  // screen position: the fraction of the image plane above it.
  EXPECT_EQ(camera.crop.top, std::max(0, r.y - 192));
  const double sy = 480.0 / 384.0 * (r.y - camera.crop.top);
  const CViewFrustum* f = mc.GetCamera().GetFrustum();
  const double up = std::tan(f->GetUp() * M_PI / 180), down = std::tan(f->GetDown() * M_PI / 180);
  EXPECT_NEAR(sy / 480.0, up / (up + down), 2e-3);
}

TEST_F(AugRealView, ResetReasons) {
  ar.SetCamera(&camera);
  Frame();
  ASSERT_TRUE(ar.GetGlide().initialised);
  ar.ResetVanishingPoint(CAugReal::eResetARStart);  // only the shown point
  EXPECT_FALSE(ar.GetGlide().initialised);
  EXPECT_EQ(0, log->Count("ResetVanishingPoint"));
  Frame();
  ar.ResetVanishingPoint(CAugReal::eResetViewport);  // cropping: only the shown point
  EXPECT_FALSE(ar.GetGlide().initialised);
  EXPECT_EQ(0, log->Count("ResetVanishingPoint"));
  ar.ResetVanishingPoint(7);
  EXPECT_EQ(0, log->Count("ResetVanishingPoint"));
  ar.ResetVanishingPoint(CAugReal::eResetNewRoute);  // the detector starts over
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_WARNING, "ResetVanishingPoint - reason(1)"));
  camera.cropEnabled = false;
  ar.ResetVanishingPoint(CAugReal::eResetViewport);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_WARNING, "ResetVanishingPoint - reason(2)"));
  // Destroyed: frames go back, resets do nothing.
  ar.Destroy();
  EXPECT_EQ(0, camera.outstanding);
  ar.ResetVanishingPoint(CAugReal::eResetNewRoute);
  EXPECT_EQ(1, log->Count("ResetVanishingPoint - reason(1)"));
  EXPECT_FALSE(ar.HasVanishingPoint());
}

}  // namespace
