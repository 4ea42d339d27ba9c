// Rotation, straightening and crop of the result image: the geometry of the
// stage (output size, crop offset, size of the straightened frame) and its
// driver over the quarter-turn and the affine pipelines. Angles in degrees;
// crop rectangles as fractions of the turned and straightened frame.
#ifndef PICTORN_EDITING_MOBILE_IMAGE_STRAIGHTEN_AND_CROP_UTIL_H_
#define PICTORN_EDITING_MOBILE_IMAGE_STRAIGHTEN_AND_CROP_UTIL_H_

#include <cstdint>

#include "pictorn_halide/buffer_t.h"

namespace orvane_editing_mobile {

struct StraightenCropGeometry {
  int32_t output_width = 0;
  int32_t output_height = 0;
  int32_t crop_x = 0;
  int32_t crop_y = 0;
  float frame_width = 0.0f;
  float frame_height = 0.0f;
};

// Quarter turns 0 .. 3 of a rotation in degrees, taken modulo 360 first, so
// that -90 and 270 are the same turn.
int QuarterTurnsOfDegrees(float degrees);

// The enlargement that keeps a width x height image straightened by
// `radians` covering its frame.
float ScaleForRotation(float width, float height, float radians);

// Per edge: within 0.001 of the stored edge (with a stored crop) it becomes
// that edge, else within 0.001 of the border it becomes the border. True
// when the result is not the full image.
bool SnapCropToStoredCrop(bool has_stored_crop, float stored_left, float stored_top, float stored_right,
                          float stored_bottom, float* left, float* top, float* right, float* bottom);

// False (logged) when the crop rectangle is not inside the frame or leaves
// an empty image.
bool ComputeStraightenCropGeometry(int32_t width, int32_t height, float rotate_degrees, float straighten_degrees,
                                   float crop_left, float crop_top, float crop_right, float crop_bottom,
                                   bool has_stored_crop, float stored_left, float stored_top, float stored_right,
                                   float stored_bottom, StraightenCropGeometry* geometry);

// Row-major 3 x 3 map from an output pixel position to an input position.
void ComputeInverseTransform(int32_t width, int32_t height, float frame_width, float frame_height,
                             float quarter_turn_degrees, float straighten_degrees, int32_t crop_x, int32_t crop_y,
                             float inverse[9]);

// Writes the turned, straightened and cropped `input` into `output`, whose
// size is the geometry's output size.
bool ApplyTransform(buffer_t* input, int32_t width, int32_t height, float frame_width, float frame_height,
                    float rotate_degrees, float straighten_degrees, int32_t crop_x, int32_t crop_y,
                    buffer_t* output);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_IMAGE_STRAIGHTEN_AND_CROP_UTIL_H_
