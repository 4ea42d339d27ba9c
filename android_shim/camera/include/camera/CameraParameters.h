// Format texts as the camera parameters write them.
#pragma once

namespace android {

struct CameraParameters {
  static const char PIXEL_FORMAT_YUV422SP[];
  static const char PIXEL_FORMAT_YUV420SP[];
  static const char PIXEL_FORMAT_YUV422I[];
  static const char PIXEL_FORMAT_YUV420P[];
  static const char PIXEL_FORMAT_RGB565[];
  static const char PIXEL_FORMAT_RGBA8888[];
};

}  // namespace android
