/*
 * Measures local detail by running a two-level Haar pipeline and folding three quadrants of its
 * output into one byte per cell. ComputeDetailMask sizes and wraps the caller's vector,
 * AccumulateDetailMask adds to it plane by plane, and RunPartialHaar2Levels supplies the
 * coefficients. A pipeline failure returns false before any cell is changed.
 */
#include "editing/algorithms/content_detection/detail_mask.h"

#include <cstdlib>
#include <cstring>

#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

// The descriptor points into `storage`, which must therefore outlive it and not be resized while
// it is in use. Strides count elements, not bytes.
bool RunPartialHaar2Levels(const buffer_t* input, buffer_t* coefficients, std::vector<int16_t>* storage) {
  const int hw = input->extent[0] / 2, hh = input->extent[1] / 2, channels = input->extent[2];
  storage->resize(static_cast<size_t>(hw) * hh * channels, 0);
  std::memset(coefficients, 0, sizeof(*coefficients));
  coefficients->host = reinterpret_cast<uint8_t*>(storage->data());
  coefficients->extent[0] = hw;
  coefficients->extent[1] = hh;
  coefficients->extent[2] = channels;
  coefficients->stride[0] = 1;
  coefficients->stride[1] = hw;
  coefficients->stride[2] = hw * hh;
  coefficients->elem_size = 2;
  // The pipeline takes a non-const pointer, so it gets a copy of the descriptor.
  buffer_t in = *input;
  if (partial_haar_filter_2_levels(&in, coefficients) != 0) {
    PICTORN_LOG_ERROR << "partial_haar_filter failed.";
    return false;
  }
  return true;
}

bool AccumulateDetailMask(const buffer_t* image, const buffer_t* mask) {
  buffer_t coefficients;
  std::vector<int16_t> storage;
  if (!RunPartialHaar2Levels(image, &coefficients, &storage)) {
    PICTORN_LOG_ERROR << "RunPartialHaar2Levels failed";
    return false;
  }
  // The mask may be at most a quarter of the image each way, or the quadrant offsets would leave
  // the plane. For 800 x 600 the plane is 400 x 300 and cell (0, 0) reads (200, 0), (0, 150) and
  // (200, 150).
  const int hw = image->extent[0] / 2, hh = image->extent[1] / 2;
  const int mw = mask->extent[0], mh = mask->extent[1];
  for (int c = 0; c < image->extent[2]; ++c) {
    const int16_t* k = storage.data() + static_cast<size_t>(c) * hw * hh;
    auto at = [&](int u, int v) { return std::abs(static_cast<int>(k[static_cast<size_t>(v) * hw + u])); };
    for (int y = 0; y < mh; ++y) {
      for (int x = 0; x < mw; ++x) {
        uint8_t* cell = mask->host + (static_cast<int64_t>(x) * mask->stride[0] +
                                      static_cast<int64_t>(y) * mask->stride[1]) * mask->elem_size;
        // Shifting after the sum keeps small values: 10 + 10 + 10 gives 1, while shifting each one
        // first would give 0.
        const int detail = (at(x + mw, y) + at(x, y + mh) + at(x + mw, y + mh)) >> 4;
        *cell = static_cast<uint8_t>(*cell + detail);  // modulo 256
      }
    }
  }
  return true;
}

bool ComputeDetailMask(const PixelBytes& image, std::vector<uint8_t>* mask) {
  const int mw = image.buffer.extent[0] / 4, mh = image.buffer.extent[1] / 4;
  // Zeroes newly added cells only; values already in the vector stay and are added to.
  mask->resize(static_cast<size_t>(mw) * mh, 0);
  const buffer_t wrapped = MakeHalideBuffer(mask->data(), {mw, mh}, {0, 1});
  return AccumulateDetailMask(&image.buffer, &wrapped);
}

}  // namespace orvane_editing_mobile
