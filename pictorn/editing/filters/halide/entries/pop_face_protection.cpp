// buffer_t entry of the pop face protection mask.
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_pop_face_protection_mask.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;

// Fills a two-dimensional 8-bit mask from a two-dimensional float buffer of face boxes; width,
// height and num_faces go to the pipeline unchanged, after Check has accepted both buffers and
// before Finish takes the result.
extern "C" int pop_face_protection_mask(int32_t width, int32_t height, buffer_t* face_bounding_boxes,
                                        int32_t num_faces, buffer_t* mask) {
  LegacyFrame frame({{"face_bounding_boxes", face_bounding_boxes, ElemType::kFloat32, 2, false},
                     {"mask", mask, ElemType::kUInt8, 2, true}});
  if (int result = frame.Check()) return result;
  return frame.Finish(generated_pop_face_protection_mask(width, height, frame[0], num_faces, frame[1]));
}
