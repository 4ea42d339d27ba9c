// Buffer sizes of format texts.
#pragma once
#include <cstdint>

namespace android {
namespace QvzCamUtils {
namespace FmtUtils {

// Bytes of an image of the format text and size; 0 for an unknown format or
// a size beyond 32 bits.
uint32_t queryImgBufferSize(const char* format, uint32_t width, uint32_t height);

}  // namespace FmtUtils
}  // namespace QvzCamUtils
}  // namespace android
