// buffer_t entries of the result render's own pipelines: pop blend,
// quarter turn and crop, affine straightening, vignette.
#include "pictorn_halide/pipelines.h"
#include "entries/affine_rows.h"
#include "pictorn_halide_gen_affine.h"
#include "pictorn_halide_gen_crop_and_rotate_uint8_planar.h"
#include "pictorn_halide_gen_pop_blender.h"
#include "pictorn_halide_gen_vignette_v2_filter.h"
#include "runtime/error_reporting.h"
#include "runtime/legacy_buffer.h"

using pictorn_halide::ElemType;
using pictorn_halide::LegacyFrame;
using pictorn_halide::NanScalarGuard;

// Exposes four render steps as C entries over buffer_t images. Each wraps its buffers in a
// LegacyFrame, stops on a nonzero Check code, runs its pipeline on the frame's converted buffers
// and returns through Finish. Two entries depart from this path: affine may choose a row kernel
// instead of the pipeline, and the vignette answers bounds queries itself before a frame exists.
// Some float parameters are placed under a NanScalarGuard between the check and the pipeline call.
extern "C" int pop_blender(buffer_t* input, buffer_t* pop_and_face_mask, float max_face_strength, float strength,
                           buffer_t* result) {
  LegacyFrame frame({{"input", input, ElemType::kUInt8, 3, false},
                     {"pop_and_face_mask", pop_and_face_mask, ElemType::kUInt8, 3, false},
                     {"result", result, ElemType::kUInt8, 3, true}});
  if (int code = frame.Check()) return code;
  // The guards hold the addresses of the local parameters and are built before the call reads
  // them, so they must stay ahead of it. They live until the return value has been formed.
  NanScalarGuard max_guard("max_face_strength", &max_face_strength);
  NanScalarGuard strength_guard("strength", &strength);
  return frame.Finish(generated_pop_blender(frame[0], frame[1], max_face_strength, strength, frame[2]));
}

// The size, crop offsets and angle are handed to the pipeline as given; Check sees only the two
// buffers.
extern "C" int crop_and_rotate_uint8_planar(buffer_t* input_crop_and_rotate, int32_t input_width,
                                            int32_t input_height, int32_t post_rotate_crop_left,
                                            int32_t post_rotate_crop_top, float rotation_angle,
                                            buffer_t* crop_and_rotate_result) {
  LegacyFrame frame({{"input_crop_and_rotate", input_crop_and_rotate, ElemType::kUInt8, 3, false},
                     {"crop_and_rotate_result", crop_and_rotate_result, ElemType::kUInt8, 3, true}});
  if (int code = frame.Check()) return code;
  return frame.Finish(generated_crop_and_rotate_uint8_planar(frame[0], input_width, input_height,
                                                             post_rotate_crop_left, post_rotate_crop_top,
                                                             rotation_angle, frame[1]));
}

// inv_transform is itself a buffer, a two-dimensional float one, and is checked along with the
// images before either path reads it.
extern "C" int affine(buffer_t* input_image, buffer_t* inv_transform, buffer_t* f3) {
  LegacyFrame frame({{"input_image", input_image, ElemType::kUInt8, 3, false},
                     {"inv_transform", inv_transform, ElemType::kFloat32, 2, false},
                     {"f3", f3, ElemType::kUInt8, 3, true}});
  if (int code = frame.Check()) return code;
  // Three-channel sources with unit-stride rows go through the row kernel on
  // a processor with AVX2, which gives the same bytes; every other layout
  // through the pipeline.
  if (pictorn_halide::AffineRowsApply(frame[0], frame[1], frame[2])) {
    // The kernel's code goes through Finish just as the pipeline's does, so callers see no
    // difference between the paths.
    return frame.Finish(pictorn_halide::AffineRowsRun(frame[0], frame[1], frame[2]));
  }
  return frame.Finish(generated_affine(frame[0], frame[1], frame[2]));
}

namespace {

// A bounds query of the vignette: whole 16-pixel blocks of three planar
// channels from the origin, for the output and the input alike.
void AnswerVignetteQuery(const buffer_t& f1, buffer_t* b) {
  // The width is raised to at least 16 and otherwise kept: 10 becomes 16, while 20 stays 20. The
  // height is taken as it is.
  const int32_t width = f1.extent[0] > 16 ? f1.extent[0] : 16, height = f1.extent[1];
  // The region starts at the origin whatever min the caller had set in f1.
  for (int d = 0; d < 4; ++d) b->min[d] = 0;
  b->extent[0] = width;
  b->extent[1] = height;
  b->extent[2] = 3;
  // A zero extent in the last slot marks it as unused, leaving three dimensions.
  b->extent[3] = 0;
  b->stride[0] = 1;
  b->stride[1] = width;
  // Each channel is a full plane, so a 20 by 10 answer has strides 1, 20 and 200.
  b->stride[2] = width * height;
  b->stride[3] = 0;
}

bool IsQuery(const buffer_t* b) { return b->host == nullptr && b->dev == 0; }

}  // namespace

// If either buffer is a query, the call only fills in shapes and returns 0, even when the other
// one has memory. A null pointer skips that branch and is left to the frame's Check.
extern "C" int vignette_v2_filter(buffer_t* input, float center_x, float center_y, float diameter, buffer_t* f1) {
  if (input && f1 && (IsQuery(input) || IsQuery(f1))) {
    // Both answers derive from the output's requested shape. The copy keeps that shape fixed while
    // the descriptors are being overwritten.
    const buffer_t shape = *f1;
    if (IsQuery(input)) AnswerVignetteQuery(shape, input);
    if (IsQuery(f1)) AnswerVignetteQuery(shape, f1);
    return 0;
  }
  LegacyFrame frame({{"input", input, ElemType::kUInt8, 3, false}, {"f1", f1, ElemType::kUInt8, 3, true}});
  if (int code = frame.Check()) return code;
  // Set up only after the buffers pass, and before the pipeline call reads the three scalars.
  NanScalarGuard diameter_guard("diameter", &diameter);
  NanScalarGuard y_guard("center_y", &center_y);
  NanScalarGuard x_guard("center_x", &center_x);
  return frame.Finish(generated_vignette_v2_filter(frame[0], center_x, center_y, diameter, frame[1]));
}
