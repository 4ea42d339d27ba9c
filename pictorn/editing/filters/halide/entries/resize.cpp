// buffer_t entry of the bilinear resize.
#include <cstdint>

#include "pictorn_halide/pipelines.h"
#include "entries/resize_rows.h"
#include "pictorn_halide_gen_resize_image_bilinear.h"
#include "runtime/error_reporting.h"
#include "runtime/legacy_buffer.h"

namespace {

// The 16.16 source step: (src - 1) / (dst - 1), rounded to nearest.
int64_t Step(int32_t src, int32_t dst) {
  int64_t b = dst - 1 > 1 ? dst - 1 : 1;
  int64_t num = (static_cast<int64_t>(src) - 1) * 65536 + b / 2;
  int64_t q = num / b;
  return (num % b != 0 && num < 0) ? q - 1 : q;
}

}  // namespace

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

extern "C" int resize_image_bilinear(buffer_t* input, int32_t src_width, int32_t src_height,
                                     int32_t src_channels, int32_t dst_width, int32_t dst_height,
                                     int32_t dst_channels, buffer_t* resize_image_bilinear_output) {
  LegacyFrame frame(
      {{"input", input, ElemType::kUInt8, 3, false},
       {"resize_image_bilinear_output", resize_image_bilinear_output, ElemType::kUInt8, 3, true}});
  if (!input || !resize_image_bilinear_output) return frame.Check();
  // Positions are formed in 64 bits as coordinate times step; a step of 2^31
  // or more (a source over 32768 pixels into an output of one or two) could
  // overflow them for far-off output coordinates, so it is refused.
  const int64_t kx = Step(src_width, dst_width), ky = Step(src_height, dst_height);
  if (kx > INT32_MAX || kx < INT32_MIN || ky > INT32_MAX || ky < INT32_MIN) {
    return pictorn_halide::ReportError(
        halide_error_code_requirement_failed,
        "Requirement Failed: resize_image_bilinear cannot step %d source pixels over %d by %d "
        "source pixels over %d",
        src_width, dst_width, src_height, dst_height);
  }
  if (int result = frame.Check()) return result;
  // Sources with unit-stride rows, into outputs whose rows step forward
  // (planar or interleaved), go through the row kernel on a processor with
  // AVX2, which gives the same bytes; every other layout through the
  // pipeline.
  if (pictorn_halide::ResizeRowsApply(frame[0], src_width, src_height, src_channels, dst_height,
                                      frame[1])) {
    return frame.Finish(pictorn_halide::ResizeRowsRun(frame[0], src_width, src_height,
                                                      src_channels, dst_height, kx, ky, frame[1]));
  }
  return frame.Finish(generated_resize_image_bilinear(frame[0], src_width, src_height, src_channels,
                                                      dst_width, dst_height, dst_channels,
                                                      frame[1]));
}
