// buffer_t entry of the bilinear resize.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_resize_image_bilinear.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

extern "C" int resize_image_bilinear(buffer_t* input, int32_t src_width, int32_t src_height,
                                     int32_t src_channels, int32_t dst_width, int32_t dst_height,
                                     int32_t dst_channels,
                                     buffer_t* resize_image_bilinear_output) {
  LegacyFrame frame(
      {{"input", input, ElemType::kUInt8, 3, false},
       {"resize_image_bilinear_output", resize_image_bilinear_output, ElemType::kUInt8, 3, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_resize_image_bilinear(frame[0], src_width, src_height,
                                                      src_channels, dst_width, dst_height,
                                                      dst_channels, frame[1]));
}
