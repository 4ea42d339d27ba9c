// buffer_t entry of the two-level Haar transform.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_partial_haar_filter_2_levels.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

// Turns a three-dimensional 8-bit image into 16-bit signed coefficients: the frame describes both
// buffers, a nonzero Check code ends the call, and Finish receives the generated pipeline's
// result.
extern "C" int partial_haar_filter_2_levels(buffer_t* input, buffer_t* iter2_next_result) {
  LegacyFrame frame({{"input", input, ElemType::kUInt8, 3, false},
                     {"iter2_next_result", iter2_next_result, ElemType::kInt16, 3, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_partial_haar_filter_2_levels(frame[0], frame[1]));
}
