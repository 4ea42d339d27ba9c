// buffer_t entries of the colour look-up table pipelines.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_apply_3d_lookup_planar.h"
#include "pictorn_halide_gen_apply_two_3d_lookup_planar.h"
#include "pictorn_halide_gen_color_correction_3dlut_generator.h"
#include "runtime/error_reporting.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

// The four level tables are one-dimensional float inputs and `correct` is a three-dimensional byte
// output. The tables share one type and rank, so swapping two of them in the list would pass the
// same declarations and feed the pipeline the wrong curves.
extern "C" int color_correction_3dlut_generator(float initial_lift, float initial_gain,
                                                float saturation, buffer_t* lut_final_lift,
                                                buffer_t* lut_final_gain,
                                                buffer_t* lut_shadows_level,
                                                buffer_t* lut_highlights_level, buffer_t* correct) {
  LegacyFrame frame({{"lut_final_lift", lut_final_lift, ElemType::kFloat32, 1, false},
                     {"lut_final_gain", lut_final_gain, ElemType::kFloat32, 1, false},
                     {"lut_shadows_level", lut_shadows_level, ElemType::kFloat32, 1, false},
                     {"lut_highlights_level", lut_highlights_level, ElemType::kFloat32, 1, false},
                     {"correct", correct, ElemType::kUInt8, 3, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_color_correction_3dlut_generator(
      initial_lift, initial_gain, saturation, frame[0], frame[1], frame[2], frame[3], frame[4]));
}

// The status is called `code` here because `result` already names the output buffer. Image, table
// and output are all declared as three-dimensional bytes.
extern "C" int apply_3d_lookup_planar(buffer_t* input_image, buffer_t* lut, buffer_t* result) {
  LegacyFrame frame({{"input_image", input_image, ElemType::kUInt8, 3, false},
                     {"lut", lut, ElemType::kUInt8, 3, false},
                     {"result", result, ElemType::kUInt8, 3, true}});
  if (int code = frame.Check()) return code;
  return frame.Finish(generated_apply_3d_lookup_planar(frame[0], frame[1], frame[2]));
}

extern "C" int apply_two_3d_lookup_planar(buffer_t* input_image, buffer_t* lut, float strength,
                                          bool grayscale_base, buffer_t* result) {
  LegacyFrame frame({{"input_image", input_image, ElemType::kUInt8, 3, false},
                     {"lut", lut, ElemType::kUInt8, 3, false},
                     {"result", result, ElemType::kUInt8, 3, true}});
  if (int code = frame.Check()) return code;
  // The guard gets the address of this function's own copy of `strength`, so nothing it writes
  // there reaches the caller. It has to be constructed before the call below reads the value, and
  // as a named object it lives until Finish has returned.
  pictorn_halide::NanScalarGuard nan_guard("strength", &strength);
  return frame.Finish(
      generated_apply_two_3d_lookup_planar(frame[0], frame[1], strength, grayscale_base, frame[2]));
}
