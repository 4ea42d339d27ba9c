// buffer_t entry of the skin histogram.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_skin_tone_histogram.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

// Describes both legacy buffers to one frame and runs the generated histogram only if the frame's
// check gives 0; the int returned is a status, while the output goes into hist, a two-dimensional
// int32 buffer.
extern "C" int skin_tone_histogram(buffer_t* input, int32_t min_x, int32_t min_y, int32_t width, int32_t height,
                                   buffer_t* hist) {
  LegacyFrame frame(
      {{"input", input, ElemType::kUInt8, 3, false}, {"hist", hist, ElemType::kInt32, 2, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_skin_tone_histogram(frame[0], min_x, min_y, width, height, frame[1]));
}
