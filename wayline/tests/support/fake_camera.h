// A camera source serving synthetic frames: the straight scene, or the
// turning one while `turning` is set; records frames held and crops set.
#pragma once
#include <opencv2/core.hpp>

#include <vector>

#include <CameraApi.h>
#include "Platform/Imaging/Vector.h"

namespace augreal_test {

// Plays back a fixed list of images as camera frames and keeps the switches and counts a test sets
// or checks. A request is counted even when serving is off, but only a frame handed out raises
// outstanding, which falls again on release and so shows frames still held. The pixels are not
// copied: the pointer leads into the stored image.
class FakeCamera : public tq7Api::ICamera {
 public:
  FakeCamera() {}
  explicit FakeCamera(std::vector<cv::Mat> f, std::vector<cv::Mat> t = {})
      : frames(std::move(f)), turningFrames(std::move(t)) {}
  bool IsRunning() override { return running; }
  bool IsCropEnabled() override { return cropEnabled; }
  void EnablePreview(bool on) override { preview = on; }
  bool IsPreviewEnabled() override { return preview; }
  const uint8* RequestFrame(tq7Api::TCameraFrameInfo& info) override {
    ++requests;
    if (!serving) return nullptr;
    const std::vector<cv::Mat>& list = turning && !turningFrames.empty() ? turningFrames : frames;
    // One counter serves both lists and wraps: with three images, next = 5 gives image 2.
    const cv::Mat& f = list[size_t(next++) % list.size()];
    info.width = uint16(f.cols);
    info.height = uint16(f.rows);
    info.rotation = rotation;
    info.horizontalAngle = 60;
    info.verticalAngle = 45;
    ++outstanding;
    return f.data;
  }
  void ReleaseFrame(const uint8*) override { --outstanding; }
  void SetCrop(int32 l, int32 t, int32 w, int32 h) override {
    // Kept as edges: 10, 20, 100, 50 becomes 10, 20, 110, 70.
    crop = recti(l, t, l + w, t + h);
    ++crops;
  }

  std::vector<cv::Mat> frames, turningFrames;
  bool turning = false, serving = true, running = true, cropEnabled = false, preview = false;
  int next = 0, requests = 0, outstanding = 0, crops = 0, rotation = 0;
  recti crop;
};

}  // namespace augreal_test
