// buffer_t entries of the local-Laplacian members.
//
// The entry works out, from the region of `result` alone, the rows and
// columns every stage computes, answers bounds queries with them and checks
// both buffers before the generated pipeline runs; the pipeline then reads
// `input` only inside the region checked here.
#include <algorithm>
#include <cstdint>

#include "HalideRuntime.h"
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_local_laplacians_0_1.h"
#include "pictorn_halide_gen_local_laplacians_0_10.h"
#include "pictorn_halide_gen_local_laplacians_0_2.h"
#include "pictorn_halide_gen_local_laplacians_0_3.h"
#include "pictorn_halide_gen_local_laplacians_0_4.h"
#include "pictorn_halide_gen_local_laplacians_0_5.h"
#include "pictorn_halide_gen_local_laplacians_0_6.h"
#include "pictorn_halide_gen_local_laplacians_0_7.h"
#include "pictorn_halide_gen_local_laplacians_0_8.h"
#include "pictorn_halide_gen_local_laplacians_0_9.h"
#include "pictorn_halide_gen_local_laplacians_1_10.h"
#include "pictorn_halide_gen_local_laplacians_1_6.h"
#include "pictorn_halide_gen_local_laplacians_1_7.h"
#include "pictorn_halide_gen_local_laplacians_1_8.h"
#include "pictorn_halide_gen_local_laplacians_1_9.h"
#include "pictorn_halide_gen_local_laplacians_2_10.h"
#include "pictorn_halide_gen_local_laplacians_2_7.h"
#include "pictorn_halide_gen_local_laplacians_2_8.h"
#include "pictorn_halide_gen_local_laplacians_2_9.h"
#include "pictorn_halide_gen_local_laplacians_3_10.h"
#include "pictorn_halide_gen_local_laplacians_3_8.h"
#include "pictorn_halide_gen_local_laplacians_3_9.h"
#include "pictorn_halide_gen_local_laplacians_4_10.h"
#include "pictorn_halide_gen_local_laplacians_4_9.h"
#include "pictorn_halide_gen_local_laplacians_5_10.h"
#include "pictorn_halide/local_laplacians_regions.h"
#include "runtime/error_reporting.h"

// Gives each local-Laplacian pipeline a C entry that takes buffer_t images and hands them over as
// halide_buffer_t. The entries are stamped out by a macro and all lead to Run, which derives the
// needed input and result regions once and uses them for three things: answering bounds queries,
// checking coverage, and telling the pipeline which input region to use. Checks run in a fixed
// order and the first failure is returned, so the pipeline starts only after all of them pass. No
// state is kept between calls.
extern "C" int halide_error_bad_elem_size(void* user_context, const char* func_name,
                                          const char* type_name, int elem_size_given,
                                          int correct_elem_size);

namespace {

using pictorn_halide::Range;

using Generated = int (*)(halide_buffer_t*, int32_t, int32_t, int32_t, float, float, float,
                          int32_t, int32_t, int32_t, int32_t, halide_buffer_t*);

// A buffer with a null host but a nonzero dev is not a query; Run has already refused that case by
// the time it asks here.
bool IsQuery(const buffer_t* b) { return b->host == nullptr && b->dev == 0; }

// Overwrites the caller's whole descriptor with a dense one-byte, two-dimensional layout covering
// the inclusive ranges x and y. With x 3..10 and y 0..4 it gives min 3 and 0, extents 8 and 5, and
// strides 1 and 8. Clearing first leaves host null and dev 0, so the buffer still reads as a query
// until the caller attaches memory.
void Answer(buffer_t* b, Range x, Range y) {
  *b = buffer_t{};
  b->elem_size = 1;
  b->min[0] = x.lo;
  b->min[1] = y.lo;
  // Range ends are inclusive, hence the + 1.
  b->extent[0] = x.hi - x.lo + 1;
  b->extent[1] = y.hi - y.lo + 1;
  // Run later insists on a stride of 1 in dimension 0, so memory allocated from this answer meets
  // that rule.
  b->stride[0] = 1;
  b->stride[1] = b->extent[0];
}

// Returns 0 when the buffer's span in dim contains all of need, otherwise the code of the reported
// error. A buffer with min 10 and extent 20 spans 10..29, so a need of 5..29 fails on its lower
// end.
int CheckCovers(const char* name, const buffer_t* b, int dim, Range need) {
  int lo = b->min[dim];
  // The sum is formed in 64 bits because min plus extent can pass the int range before the 1 is
  // taken off. An extent of 0 gives hi = lo - 1, which covers no coordinate.
  int hi = static_cast<int>(static_cast<int64_t>(lo) + b->extent[dim] - 1);
  if (need.lo < lo || need.hi > hi) {
    return halide_error_access_out_of_bounds(nullptr, name, dim, need.lo, need.hi, lo, hi);
  }
  return 0;
}

// Limits both the memory span and the pixel count to 2^31 - 1. They are tested separately because
// row padding makes the span larger than the count, while a small row stride can make it smaller.
int CheckSizes(const char* name, const buffer_t* b) {
  int64_t bytes = static_cast<int64_t>(b->stride[1]) * b->extent[1];
  // Rows may be stored bottom-up with a negative stride, so the magnitude is what counts. A stride
  // of -50000 over 50000 rows gives 2500000000 bytes and is refused.
  if (bytes < 0) bytes = -bytes;
  if (bytes > 0x7fffffff) {
    return halide_error_buffer_allocation_too_large(nullptr, name, bytes, 0x7fffffff);
  }
  int64_t count = static_cast<int64_t>(b->extent[0]) * b->extent[1];
  if (count > 0x7fffffff) {
    return halide_error_buffer_extents_too_large(nullptr, name, count, 0x7fffffff);
  }
  return 0;
}

// Builds a view onto the same pixels without copying them. The returned struct points into dims,
// so the caller must keep that array alive as long as the view is used. Only the host pointer is
// carried over, and the type is fixed to 8-bit unsigned, which is why Run checks host and
// elem_size first.
halide_buffer_t Convert(buffer_t* b, halide_dimension_t* dims) {
  halide_buffer_t hb{};
  hb.host = b->host;
  hb.type = halide_type_t(halide_type_uint, 8);
  hb.dimensions = 2;
  hb.dim = dims;
  for (int d = 0; d < 2; ++d) dims[d] = halide_dimension_t(b->min[d], b->extent[d], b->stride[d]);
  return hb;
}

// Shared body of all the entries. levels only shapes the region computation, so it has to match
// the pipeline passed as generated. Returns 0 for an answered query, an error code for a failed
// check, and otherwise whatever the pipeline returns.
int Run(int levels, Generated generated, buffer_t* input, int32_t width, int32_t height,
        int32_t num_precomputed_pyramids, float sigma, float alpha, float beta,
        buffer_t* result) {
  if (!input) return halide_error_buffer_argument_is_null(nullptr, "input");
  if (!result) return halide_error_buffer_argument_is_null(nullptr, "result");
  // Device-only images are refused, since Convert passes on host memory alone.
  if (input->host == nullptr && input->dev != 0) return halide_error_host_is_null(nullptr, "input");
  if (result->host == nullptr && result->dev != 0) {
    return halide_error_host_is_null(nullptr, "result");
  }
  // The region formulas add up to 2^11 to the result's coordinates.
  for (int d = 0; d < 2; ++d) {
    // This has to precede the region computation, and it therefore applies to bounds queries as
    // well as to real calls.
    if (!pictorn_halide::RegionIsWorkable(result->min[d], result->extent[d])) {
      return pictorn_halide::ReportError(
          halide_error_code_requirement_failed,
          "Requirement Failed: local_laplacians cannot work on result rows or columns from %d "
          "over %d in dimension %d",
          result->min[d], result->extent[d], d);
    }
  }
  // Read before Answer can overwrite the input's extents. A query that arrives with an input width
  // of 0 is thus answered for the form used below 16 columns.
  const bool vector_form = input->extent[0] >= 16;
  pictorn_halide::LocalLaplacianRegions regions(levels, result->min[0], result->extent[0],
                                                result->min[1], result->extent[1], vector_form,
                                                width, height);
  // Either buffer or both may be queries. Each query is filled in from regions already computed, a
  // buffer that has memory is left untouched, and the call ends without computing pixels.
  const bool input_query = IsQuery(input), result_query = IsQuery(result);
  if (input_query) Answer(input, regions.input_x, regions.input_y);
  if (result_query) Answer(result, regions.touched_x, regions.touched_y);
  if (input_query || result_query) return 0;

  // Queries have returned by now, so they may carry any element size.
  if (input->elem_size != 1) {
    return halide_error_bad_elem_size(nullptr, "Input buffer input", "uint8", input->elem_size, 1);
  }
  if (result->elem_size != 1) {
    return halide_error_bad_elem_size(nullptr, "Output buffer result", "uint8", result->elem_size,
                                      1);
  }
  // The result is checked against the touched region rather than its own extent, because the
  // stages can write beyond the region asked for.
  if (int e = CheckCovers("Input buffer input", input, 0, regions.input_x)) return e;
  if (int e = CheckCovers("Input buffer input", input, 1, regions.input_y)) return e;
  if (int e = CheckCovers("Output buffer result", result, 0, regions.touched_x)) return e;
  if (int e = CheckCovers("Output buffer result", result, 1, regions.touched_y)) return e;
  // Pixels within a row must be adjacent. The row stride is free, so padded rows are accepted
  // within the size limits below.
  if (input->stride[0] != 1) {
    return halide_error_constraint_violated(nullptr, "input.stride.0", input->stride[0], "1", 1);
  }
  if (result->stride[0] != 1) {
    return halide_error_constraint_violated(nullptr, "result.stride.0", result->stride[0], "1", 1);
  }
  if (int e = CheckSizes("input", input)) return e;
  if (int e = CheckSizes("result", result)) return e;

  // These arrays back the dim pointers of in and out and must outlive the pipeline call.
  halide_dimension_t input_dims[2], result_dims[2];
  halide_buffer_t in = Convert(input, input_dims);
  halide_buffer_t out = Convert(result, result_dims);
  // The pipeline receives the same input bounds that were checked above, so the two cannot drift
  // apart.
  return generated(&in, width, height, num_precomputed_pyramids, sigma, alpha, beta,
                   regions.input_x.lo, regions.input_x.hi, regions.input_y.lo, regions.input_y.hi,
                   &out);
}

}  // namespace

// n supplies both the level count for Run and part of the pipeline's name, which keeps the regions
// in step with the pipeline; r only selects the name. For example, (2, 7) defines
// local_laplacians_2_7, which calls Run with 7 and generated_local_laplacians_2_7.
#define PICTORN_LOCAL_LAPLACIANS_MEMBER(r, n)                                                   \
  extern "C" int local_laplacians_##r##_##n(buffer_t* input, int32_t width, int32_t height,     \
                                            int32_t num_precomputed_pyramids, float sigma,      \
                                            float alpha, float beta, buffer_t* result) {        \
    return Run(n, generated_local_laplacians_##r##_##n, input, width, height,                  \
               num_precomputed_pyramids, sigma, alpha, beta, result);                           \
  }

// A pair listed here also needs its generated header included above, since the macro names that
// function directly.
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 1)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 2)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 3)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 4)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 5)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 6)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 7)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 8)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 9)
PICTORN_LOCAL_LAPLACIANS_MEMBER(0, 10)
PICTORN_LOCAL_LAPLACIANS_MEMBER(1, 6)
PICTORN_LOCAL_LAPLACIANS_MEMBER(1, 7)
PICTORN_LOCAL_LAPLACIANS_MEMBER(1, 8)
PICTORN_LOCAL_LAPLACIANS_MEMBER(1, 9)
PICTORN_LOCAL_LAPLACIANS_MEMBER(1, 10)
PICTORN_LOCAL_LAPLACIANS_MEMBER(2, 7)
PICTORN_LOCAL_LAPLACIANS_MEMBER(2, 8)
PICTORN_LOCAL_LAPLACIANS_MEMBER(2, 9)
PICTORN_LOCAL_LAPLACIANS_MEMBER(2, 10)
PICTORN_LOCAL_LAPLACIANS_MEMBER(3, 8)
PICTORN_LOCAL_LAPLACIANS_MEMBER(3, 9)
PICTORN_LOCAL_LAPLACIANS_MEMBER(3, 10)
PICTORN_LOCAL_LAPLACIANS_MEMBER(4, 9)
PICTORN_LOCAL_LAPLACIANS_MEMBER(4, 10)
PICTORN_LOCAL_LAPLACIANS_MEMBER(5, 10)
