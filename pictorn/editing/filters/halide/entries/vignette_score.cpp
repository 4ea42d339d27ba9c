// buffer_t entries of the vignette score pipelines.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_box_filter_grayscale.h"
#include "pictorn_halide_gen_gaussian_weighted_mean.h"
#include "pictorn_halide_gen_grayscale_filter.h"
#include "pictorn_halide_gen_normalize_filter.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

// The entries here share one path: describe the buffer_t arguments to a LegacyFrame, return at
// once on a nonzero Check, then run the generated pipeline on the frame's elements and pass its
// status through Finish. Frame indices follow the order of the descriptor list, so frame[0] is the
// input and frame[1] the output; a reordered list needs the call changed with it.
extern "C" int grayscale_filter(buffer_t* input, buffer_t* grayscale) {
  LegacyFrame frame({{"input", input, ElemType::kUInt8, 3, false},
                     {"grayscale", grayscale, ElemType::kUInt8, 2, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_grayscale_filter(frame[0], frame[1]));
}

extern "C" int box_filter_grayscale(buffer_t* input, int32_t diameter, buffer_t* vert) {
  LegacyFrame frame(
      {{"input", input, ElemType::kUInt8, 3, false}, {"vert", vert, ElemType::kUInt8, 3, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_box_filter_grayscale(frame[0], diameter, frame[1]));
}

extern "C" int normalize_filter(buffer_t* input, buffer_t* result) {
  LegacyFrame frame(
      {{"input", input, ElemType::kUInt8, 3, false}, {"result", result, ElemType::kUInt8, 3, true}});
  // Called code, not result as in the entries above, because result is the output buffer's
  // parameter here.
  if (int code = frame.Check()) return code;
  return frame.Finish(generated_normalize_filter(frame[0], frame[1]));
}

// The float output arrives in the one-dimensional buffer result; the int returned carries only the
// status.
extern "C" int gaussian_weighted_mean(buffer_t* input, float mean_x, float mean_y, buffer_t* result) {
  LegacyFrame frame({{"input", input, ElemType::kUInt8, 3, false},
                     {"result", result, ElemType::kFloat32, 1, true}});
  if (int code = frame.Check()) return code;
  return frame.Finish(generated_gaussian_weighted_mean(frame[0], mean_x, mean_y, frame[1]));
}
