// The bilinear resize's AVX2 row kernel: the same bytes as the generated
// pipeline for sources with unit-stride rows, into planar or interleaved
// outputs.
#ifndef PICTORN_HALIDE_ENTRIES_RESIZE_ROWS_H
#define PICTORN_HALIDE_ENTRIES_RESIZE_ROWS_H

#include <cstdint>

#include "HalideRuntime.h"

namespace pictorn_halide {

// Whether the row kernel can compute this call: the processor has AVX2, both
// buffers hold images (not bounds queries), the source's rows have unit
// stride and the output's a positive one, the source is at least 4 columns
// wide and held whole, and the generated pipeline would
// accept the output region (at least 4 rows from 5 destination rows on) and
// the buffers' sizes. Every other call goes to the generated pipeline.
bool ResizeRowsApply(const halide_buffer_t* input, int32_t src_width, int32_t src_height,
                     int32_t src_channels, int32_t dst_height, const halide_buffer_t* output);

// Computes the output region as the generated pipeline does (kx, ky: the
// 16.16 source steps), in strips of 4 rows over the worker pool from 5
// destination rows on. 0, or the out-of-memory error of its tables.
int ResizeRowsRun(const halide_buffer_t* input, int32_t src_width, int32_t src_height,
                  int32_t src_channels, int32_t dst_height, int64_t kx, int64_t ky,
                  const halide_buffer_t* output);

}  // namespace pictorn_halide

#endif  // PICTORN_HALIDE_ENTRIES_RESIZE_ROWS_H
