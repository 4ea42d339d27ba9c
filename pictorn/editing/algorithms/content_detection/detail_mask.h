// The detail measure of an image: per cell of a quarter-size mask, the sum
// over three channels of the second-level Haar detail magnitudes / 16.
#ifndef PICTORN_EDITING_ALGORITHMS_CONTENT_DETECTION_DETAIL_MASK_H_
#define PICTORN_EDITING_ALGORITHMS_CONTENT_DETECTION_DETAIL_MASK_H_

#include <cstdint>
#include <vector>

#include "editing/mobile/pixel_bytes.h"
#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

// The second Haar level of `input` into `storage` (w / 2 x h / 2 x channels,
// dense) described by `coefficients`.
bool RunPartialHaar2Levels(const buffer_t* input, buffer_t* coefficients, std::vector<int16_t>* storage);

// Adds the detail of `image` to every cell of `mask`; cells wrap modulo 256.
bool AccumulateDetailMask(const buffer_t* image, const buffer_t* mask);

// `mask` becomes (w / 4) x (h / 4) cells, row-major, with the detail added.
bool ComputeDetailMask(const PixelBytes& image, std::vector<uint8_t>* mask);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_ALGORITHMS_CONTENT_DETECTION_DETAIL_MASK_H_
