// buffer_t entry of the tilt estimate.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_auto_rotate_no_resampling.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

// A non-zero code from Check returns before the generated pipeline runs. Otherwise the pipeline's
// own code goes through Finish, whose return value is the result.
extern "C" int auto_rotate_no_resampling(buffer_t* input_image, buffer_t* f28) {
  LegacyFrame frame({{"input_image", input_image, ElemType::kUInt8, 3, false},
                     {"f28", f28, ElemType::kFloat32, 2, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_auto_rotate_no_resampling(frame[0], frame[1]));
}
