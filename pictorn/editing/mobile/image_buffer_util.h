// Pipeline descriptors over memory that the caller owns.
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

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_IMAGE_BUFFER_UTIL_H_
