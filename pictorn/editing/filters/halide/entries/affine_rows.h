// The affine straightening's AVX2 row kernel: the same bytes as the generated
// pipeline for three-channel sources with unit-stride rows.
#ifndef PICTORN_HALIDE_ENTRIES_AFFINE_ROWS_H
#define PICTORN_HALIDE_ENTRIES_AFFINE_ROWS_H

#include "HalideRuntime.h"

namespace pictorn_halide {

// Whether the row kernel can compute this call: the processor has AVX2, the
// buffers hold images (not bounds queries), the source starts at the origin,
// is at least 4 columns and 2 rows wide with unit-stride rows that step
// forward and holds channels 0 to 2, the transform holds its 3 x 2 values,
// the output is three channels with unit-stride rows, and the generated
// pipeline would accept the buffers' sizes. Every other call goes to the
// generated pipeline.
bool AffineRowsApply(const halide_buffer_t* input, const halide_buffer_t* inv_transform,
                     const halide_buffer_t* output);

// Computes the output region as the generated pipeline does, in strips of 4
// rows over the worker pool. 0.
int AffineRowsRun(const halide_buffer_t* input, const halide_buffer_t* inv_transform,
                  const halide_buffer_t* output);

}  // namespace pictorn_halide

#endif  // PICTORN_HALIDE_ENTRIES_AFFINE_ROWS_H
