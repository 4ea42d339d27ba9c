// Neutral stand-ins of the estimators not built yet: the full crop and a
// flat grey pop image.
#include <cstring>

#include "editing/mobile/estimators.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

bool AutoCropHaar(const buffer_t& low_res, const FaceList&, int, std::vector<CropCandidate>* crops) {
  crops->assign(1, CropCandidate{0, 0, low_res.extent[0], low_res.extent[1], 0});
  return true;
}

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
