// buffer_t entries of the colour-statistics pipelines.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_image_histogram.h"
#include "pictorn_halide_gen_rgb_to_ycbcr.h"
#include "pictorn_halide_gen_saturation_from_ycbcr.h"
#include "pictorn_halide_gen_shadows_saturation_from_ycbcr.h"
#include "pictorn_halide_gen_single_channel_image_histogram.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

// The position in the frame's list is the index used below: frame[0] is `input`, frame[1] is `f1`.
// Reordering the list means reordering the call's arguments too.
extern "C" int rgb_to_ycbcr(buffer_t* input, buffer_t* f1) {
  LegacyFrame frame(
      {{"input", input, ElemType::kUInt8, 3, false}, {"f1", f1, ElemType::kUInt8, 3, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_rgb_to_ycbcr(frame[0], frame[1]));
}

// Takes three-dimensional bytes but declares a two-dimensional output, so the result is a single
// plane without a channel dimension.
extern "C" int saturation_from_ycbcr(buffer_t* input, buffer_t* saturation) {
  LegacyFrame frame({{"input", input, ElemType::kUInt8, 3, false},
                     {"saturation", saturation, ElemType::kUInt8, 2, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_saturation_from_ycbcr(frame[0], frame[1]));
}

// Declares the same buffer shapes as saturation_from_ycbcr and differs in the generated pipeline
// it runs.
extern "C" int shadows_saturation_from_ycbcr(buffer_t* input, buffer_t* saturation) {
  LegacyFrame frame({{"input", input, ElemType::kUInt8, 3, false},
                     {"saturation", saturation, ElemType::kUInt8, 2, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_shadows_saturation_from_ycbcr(frame[0], frame[1]));
}

// Width and height go straight to the pipeline; the frame is not given them, so Check cannot
// compare them with the buffer. The counts are 32-bit integers in a two-dimensional buffer.
extern "C" int image_histogram(buffer_t* input, int32_t width, int32_t height, buffer_t* hist) {
  LegacyFrame frame(
      {{"input", input, ElemType::kUInt8, 3, false}, {"hist", hist, ElemType::kInt32, 2, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_image_histogram(frame[0], width, height, frame[1]));
}

// The one-plane counterpart of image_histogram: both buffers have one dimension fewer, so a
// three-dimensional image does not match this declaration.
extern "C" int single_channel_image_histogram(buffer_t* input, int32_t width, int32_t height,
                                              buffer_t* hist) {
  LegacyFrame frame(
      {{"input", input, ElemType::kUInt8, 2, false}, {"hist", hist, ElemType::kInt32, 1, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_single_channel_image_histogram(frame[0], width, height, frame[1]));
}
