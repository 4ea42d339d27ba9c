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

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_IMAGE_BUFFER_UTIL_H_
