// The camera the host lends the augmented-reality view: frames with their
// description, the crop shown and the preview switch.
#pragma once
#include <stdint.h>

namespace tq7Api {

// A camera frame's description, filled field by field by the camera source
// with each frame (an in-process record): rotation in degrees (0, 90, 180 or
// 270: how the frame is turned relative to the screen), view angles in degrees.
struct TCameraFrameInfo {
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t rotation = 0;
  float horizontalAngle = 0;
  float verticalAngle = 0;
};

// What every camera of the augmented-reality view is: the follow-me
// camera's interface, which the host's cameras extend.
class IFollowMeCamera {
 public:
  virtual ~IFollowMeCamera() {}
};

class ICamera : public IFollowMeCamera {
 public:
  ~ICamera() override {}
  virtual bool IsRunning() = 0;
  // Whether the shown part of the frame can be cropped.
  virtual bool IsCropEnabled() = 0;
  virtual void EnablePreview(bool on) = 0;
  virtual bool IsPreviewEnabled() = 0;
  // The next 8-bit luma frame (row stride = width) with its description, or null.
  virtual const uint8_t* RequestFrame(TCameraFrameInfo& info) = 0;
  virtual void ReleaseFrame(const uint8_t* frame) = 0;
  virtual void SetCrop(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
};

}  // namespace tq7Api
