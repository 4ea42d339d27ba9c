// buffer_t entry of the structure mask.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_structure_mask.h"
#include "runtime/error_reporting.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

extern "C" int structure_mask(buffer_t* face_mask, buffer_t* input, int32_t mask_height,
                              int32_t mask_width, buffer_t* f225) {
  LegacyFrame frame({{"face_mask", face_mask, ElemType::kUInt8, 2, false},
                     {"input", input, ElemType::kUInt8, 3, false},
                     {"f225", f225, ElemType::kUInt8, 2, true}});
  if (!face_mask || !input || !f225) return frame.Check();
  // The scale factors between the grids divide by (side - 1); a side of one
  // pixel or less, at mask or at image resolution, is refused.
  if (mask_width < 2 || mask_height < 2 || input->extent[0] < 2 || input->extent[1] < 2) {
    return pictorn_halide::ReportError(
        halide_error_code_requirement_failed,
        "Requirement Failed: structure_mask needs at least 2 x 2 pixels, got a mask of %d x %d "
        "for an input of %d x %d",
        mask_width, mask_height, input->extent[0], input->extent[1]);
  }
  if (int result = frame.Check()) return result;
  return frame.Finish(
      generated_structure_mask(frame[0], frame[1], mask_height, mask_width, frame[2]));
}
