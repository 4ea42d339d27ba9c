// Pipeline descriptors over memory that the caller owns, and copies and
// resizes through the image pipelines.
#ifndef PICTORN_EDITING_MOBILE_IMAGE_BUFFER_UTIL_H_
#define PICTORN_EDITING_MOBILE_IMAGE_BUFFER_UTIL_H_

#include <cstdint>
#include <vector>

#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

// A descriptor of 8-bit samples over `host` with extent[i] = sizes[i]
// (missing dimensions 0), min 0, host_dirty set, and dense strides in the
// order of `permutation`, innermost first; dimensions it does not name follow
// in increasing order. At most 4 sizes, and a permutation of the same length,
// or the process ends with a fatal log.
buffer_t MakeHalideBuffer(uint8_t* host, const std::vector<int>& sizes,
                          const std::vector<int>& permutation);

// The same rule over int32 samples (element size 4), for the histogram
// views: sizes (n, channels) with permutation (0, 1).
buffer_t MakeHalideBuffer(int32_t* host, const std::vector<int>& sizes, const std::vector<int>& permutation);

// Copies the 8-bit image `input` into `output` over the output's extents
// with the copy pipeline. Both descriptors are used through copies in which
// every zero extent and stride is 1, so two-dimensional images pass through.
// True when the pipeline succeeds.
bool CopyImage(const buffer_t& input, const buffer_t& output);
// The same operation under the name the face detector and auto-crop use.
inline bool CopyHalideBuffer(const buffer_t& input, const buffer_t& output) {
  return CopyImage(input, output);
}

// Resizes the 8-bit image `input` to the size of `output` with the bilinear
// pipeline (a plain CopyImage when width and height already agree). True
// when the copy or the pipeline succeeds.
bool ResizeBilinear(const buffer_t& input, const buffer_t& output);

class PixelBytes;

// Sets every 8-bit sample of channels first_channel .. last to `value`
// through the view's strides. False for a view without data or with samples
// other than bytes; true without writing when first_channel is past the
// channels.
bool FillBufferWithValue(const buffer_t& view, uint8_t value, int first_channel);

// Makes `out` (chunky) a packed RGBA copy of `in`: grey is repeated into
// red, green and blue, and a missing alpha is 255. Inputs of 1, 3 or 4
// channels only.
bool PackedChunkyRGBAPixelBytesFromPixelBytes(const PixelBytes& in, PixelBytes* out);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_IMAGE_BUFFER_UTIL_H_
