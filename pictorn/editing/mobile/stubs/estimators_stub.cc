// Neutral stand-in of the pop image until it is built: flat grey, no face
// protection.
#include <cstring>

#include "editing/mobile/estimators.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

bool ComputeFaceBoundingBoxes(const orvane_editing_filters::EditListFaceData&, int width, int height,
                              PixelBytes* boxes) {
  if (!boxes->InitFromDimensions(width, height, 1, 1)) return false;
  return FillBufferWithValue(boxes->buffer, 0, 0);
}

bool ComputePopOnly(const buffer_t& input, int, int, float, const PixelBytes&, PixelBytes* pop) {
  if (!pop->InitFromDimensions(input.extent[0], input.extent[1], 4, 1)) return false;
  return FillBufferWithValue(pop->buffer, 128, 0) && FillBufferWithValue(pop->buffer, 255, 3);
}

}  // namespace orvane_editing_mobile
