// Neutral stand-in of the pop image's detail layer until it is built: flat
// grey 128, which leaves the photo unchanged.
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "editing/mobile/pop_face_protection.h"

namespace orvane_editing_mobile {

bool ComputePopOnly(const buffer_t& input, bool, int, float, PixelBytes* pop_image) {
  if (!ShapePopImage(input, pop_image)) return false;
  buffer_t rgb;
  if (!GetBufferRGBChannels(pop_image->buffer, &rgb)) {
    PICTORN_LOG_ERROR << "Failed to get pop buffer.";
    return false;
  }
  return FillBufferWithValue(rgb, 128, 0);
}

}  // namespace orvane_editing_mobile
