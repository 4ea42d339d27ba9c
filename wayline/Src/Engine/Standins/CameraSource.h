// Stand-in of the camera source that the Java bridge lends the
// augmented-reality view: frames with their description, the crop shown and
// the preview switch. The Java bridge replaces this file with its own header.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

// A camera frame's description, filled field by field by the camera source
// with each frame (an in-process record): rotation in degrees (0, 90, 180 or
// 270: how the frame is turned relative to the screen), view angles in degrees.
struct TCameraFrameInfo {
  uint16 width = 0;
  uint16 height = 0;
  int32 rotation = 0;
  float horizontalAngle = 0;
  float verticalAngle = 0;
};

class ICamera {
 public:
  virtual ~ICamera() {}
  virtual bool IsRunning() = 0;
  // Whether the shown part of the frame can be cropped.
  virtual bool IsCropEnabled() = 0;
  virtual void EnablePreview(bool on) = 0;
  virtual bool IsPreviewEnabled() = 0;
  // The next 8-bit luma frame (row stride = width) with its description, or null.
  virtual const uint8* RequestFrame(TCameraFrameInfo& info) = 0;
  virtual void ReleaseFrame(const uint8* frame) = 0;
  virtual void SetCrop(int32 left, int32 top, int32 width, int32 height) = 0;
};

}  // namespace tq7Api
