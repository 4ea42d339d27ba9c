#include <vistra/utils/FmtUtils.h>
#include <vistra/vcam/Format.h>

#include <camera/CameraParameters.h>

#include <cstring>

namespace NSVcam {
namespace Utils {
namespace Format {

int queryImageFormat(const char* text) {
  using android::CameraParameters;
  if (!text) return eImgFmt_UNKNOWN;
  if (!std::strcmp(text, CameraParameters::PIXEL_FORMAT_YUV422I)) return eImgFmt_YUY2;
  if (!std::strcmp(text, CameraParameters::PIXEL_FORMAT_YUV420SP)) return eImgFmt_NV21;
  if (!std::strcmp(text, CameraParameters::PIXEL_FORMAT_YUV420P)) return eImgFmt_YV12;
  if (!std::strcmp(text, CameraParameters::PIXEL_FORMAT_RGB565)) return eImgFmt_RGB565;
  if (!std::strcmp(text, CameraParameters::PIXEL_FORMAT_RGBA8888)) return eImgFmt_RGBA8888;
  return eImgFmt_UNKNOWN;
}

size_t queryImageBitsPerPixel(int format) {
  switch (format) {
    case eImgFmt_YUY2: return 16;
    case eImgFmt_NV21: return 12;
    case eImgFmt_YV12: return 12;
    case eImgFmt_RGB565: return 16;
    case eImgFmt_RGBA8888: return 32;
    default: return 0;
  }
}

size_t queryPlaneCount(int format) {
  switch (format) {
    case eImgFmt_YUY2: return 1;
    case eImgFmt_NV21: return 2;
    case eImgFmt_YV12: return 3;
    case eImgFmt_RGB565: return 1;
    case eImgFmt_RGBA8888: return 1;
    default: return 0;
  }
}

size_t queryPlaneBitsPerPixel(int format, size_t plane) {
  if (plane >= queryPlaneCount(format)) return 0;
  switch (format) {
    case eImgFmt_YUY2: return 16;
    case eImgFmt_NV21: return plane == 0 ? 8 : 16;
    case eImgFmt_YV12: return 8;
    case eImgFmt_RGB565: return 16;
    case eImgFmt_RGBA8888: return 32;
    default: return 0;
  }
}

size_t queryPlaneWidthInPixels(int format, size_t plane, size_t width) {
  if (plane >= queryPlaneCount(format)) return 0;
  return plane == 0 ? width : width / 2;
}

size_t queryPlaneHeightInPixels(int format, size_t plane, size_t height) {
  if (plane >= queryPlaneCount(format)) return 0;
  return plane == 0 ? height : height / 2;
}

size_t queryPlaneWidthInBytes(int format, size_t plane, size_t width) {
  return queryPlaneWidthInPixels(format, plane, width) * queryPlaneBitsPerPixel(format, plane) / 8;
}

}  // namespace Format
}  // namespace Utils
}  // namespace NSVcam

namespace android {
namespace QvzCamUtils {
namespace FmtUtils {

uint32_t queryImgBufferSize(const char* format, uint32_t width, uint32_t height) {
  using namespace NSVcam::Utils::Format;
  const int f = queryImageFormat(format);
  const size_t planes = queryPlaneCount(f);
  uint64_t total = 0;
  for (size_t p = 0; p < planes; ++p) {
    const uint64_t row = queryPlaneWidthInBytes(f, p, width);
    total += row * queryPlaneHeightInPixels(f, p, height);
  }
  return total > UINT32_MAX ? 0 : static_cast<uint32_t>(total);
}

}  // namespace FmtUtils
}  // namespace QvzCamUtils
}  // namespace android
