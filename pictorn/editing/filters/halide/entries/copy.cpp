// buffer_t entry of the image copy.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_copy_image_uint8_filter.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

// Copies a four-dimensional 8-bit image by wrapping both buffers in a LegacyFrame, returning early
// with any nonzero Check code, and passing the pipeline's own code through Finish.
extern "C" int copy_image_uint8_filter(buffer_t* copy_input, buffer_t* copy_output) {
  LegacyFrame frame({{"copy_input", copy_input, ElemType::kUInt8, 4, false},
                     {"copy_output", copy_output, ElemType::kUInt8, 4, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_copy_image_uint8_filter(frame[0], frame[1]));
}
