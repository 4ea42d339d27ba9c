// Image format codes and their plane geometry.
#pragma once
#include <cstddef>
#include <cstdint>

namespace NSVcam {

enum EImageFormat {
  eImgFmt_UNKNOWN = 0,
  eImgFmt_YUY2 = 0x0100,  // 4:2:2 interleaved Y0 U Y1 V, one plane
  eImgFmt_NV21 = 0x0101,  // 4:2:0 Y plane and interleaved VU plane
  eImgFmt_YV12 = 0x0102,  // 4:2:0 Y, V and U planes
  eImgFmt_RGB565 = 0x0200,
  eImgFmt_RGBA8888 = 0x0201,
};

namespace Utils {
namespace Format {

int queryImageFormat(const char* text);
size_t queryImageBitsPerPixel(int format);
size_t queryPlaneCount(int format);
size_t queryPlaneBitsPerPixel(int format, size_t plane);
size_t queryPlaneWidthInPixels(int format, size_t plane, size_t width);
size_t queryPlaneHeightInPixels(int format, size_t plane, size_t height);
// Bytes of one row of the plane for an image of the width.
size_t queryPlaneWidthInBytes(int format, size_t plane, size_t width);

}  // namespace Format
}  // namespace Utils
}  // namespace NSVcam
