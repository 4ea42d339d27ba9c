// The dispatcher behind the pop stage's local-Laplacian extern stage.
#ifndef PICTORN_HALIDE_LOCAL_LAPLACIANS_POP_H
#define PICTORN_HALIDE_LOCAL_LAPLACIANS_POP_H

#include <cstdint>

#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_filters {

// About log2 of the image's side length, minus 2.5, rounded: 1 to 10.
void ComputeNumPyramidLevels(int32_t width, int32_t height, int32_t* num_pyramid_levels);

using LocalLaplaciansEntry = int (*)(buffer_t*, int32_t, int32_t, int32_t, float, float, float,
                                     buffer_t*);

// The member's key, remapping level * 256 + levels, and its entry (null for
// a key that is not in the table).
uint16_t LocalLaplaciansKey(int32_t width, int32_t height, int32_t remapping_offset_from_top);
LocalLaplaciansEntry LocalLaplaciansEntryFor(uint16_t key);

int LocalLaplaciansPop(buffer_t* input, int32_t width, int32_t height,
                       int32_t num_precomputed_pyramids, float sigma, float alpha, float beta,
                       int32_t remapping_offset_from_top, buffer_t* result);

}  // namespace orvane_editing_filters

#endif  // PICTORN_HALIDE_LOCAL_LAPLACIANS_POP_H
