/*
 * Turns rotation, straightening and crop settings into pixel geometry and then renders the result
 * image with it. ComputeStraightenCropGeometry produces the output size, the crop offset and the
 * frame size; ApplyTransform expects those same values along with an output buffer of that size.
 * Without straightening it runs the quarter-turn pipeline, otherwise it passes the matrix of
 * ComputeInverseTransform to the affine pipeline. The stages all reduce the rotation through
 * QuarterTurnsOfDegrees, which keeps them agreed on the number of turns.
 */
#include "editing/mobile/image_straighten_and_crop_util.h"

#include <cmath>
#include <cstring>

#include "editing/mobile/editlist/magic_rectangle.h"
#include "editing/mobile/log_message.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

namespace {

constexpr double kPi = 3.14159265358979323846;

float DegreesToRadians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0); }

bool Finite(float v) { return std::isfinite(v); }

// One crop edge of the frame, allowing the snapping tolerance around 0 .. 1.
bool InFrame(float v) { return Finite(v) && v > -0.001f && v < 1.001f; }

}  // namespace

// Rounds to the nearest quarter turn: -90 becomes 270, then 3.5, then 3. The final modulo is for
// angles just below a full turn: 350 gives 4.39, then 4, which wraps to 0. A non-finite angle
// counts as no turn.
int QuarterTurnsOfDegrees(float degrees) {
  if (!Finite(degrees)) return 0;
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  const int q = static_cast<int>(d / 90.0f + 0.5f);
  return q % 4;
}

float ScaleForRotation(float width, float height, float radians) { return ComputeStraightenZoom(width, height, radians); }

// The stored edge is tested first and wins when both it and the border are near: with a stored
// left of 0.0005, a left of 0.0002 becomes 0.0005 and the result still counts as cropped. Snapping
// assigns exact values, which is what makes the exact comparisons in the return statement
// reliable.
bool SnapCropToStoredCrop(bool has_stored_crop, float stored_left, float stored_top, float stored_right,
                          float stored_bottom, float* left, float* top, float* right, float* bottom) {
  auto snap = [&](float* edge, float stored, float border) {
    if (has_stored_crop && NearlyEqual(*edge, stored)) {
      *edge = stored;
    } else if (NearlyEqual(*edge, border)) {
      *edge = border;
    }
  };
  snap(left, stored_left, 0.0f);
  snap(top, stored_top, 0.0f);
  snap(right, stored_right, 1.0f);
  snap(bottom, stored_bottom, 1.0f);
  return *left != 0.0f || *top != 0.0f || *right != 1.0f || *bottom != 1.0f;
}

bool ComputeStraightenCropGeometry(int32_t width, int32_t height, float rotate_degrees, float straighten_degrees,
                                   float crop_left, float crop_top, float crop_right, float crop_bottom,
                                   bool has_stored_crop, float stored_left, float stored_top, float stored_right,
                                   float stored_bottom, StraightenCropGeometry* geometry) {
  if (width < 1 || height < 1 || !Finite(straighten_degrees)) {
    PICTORN_LOG_ERROR << "ComputeStraightenCropGeometry: invalid image size or angle";
    return false;
  }
  // The rectangle is a part of the straightened frame; outside it the
  // output would grow without bound.
  if (!InFrame(crop_left) || !InFrame(crop_top) || !InFrame(crop_right) || !InFrame(crop_bottom) ||
      crop_right <= crop_left || crop_bottom <= crop_top) {
    PICTORN_LOG_ERROR << "ComputeStraightenCropGeometry: crop rectangle is outside the straightened image";
    return false;
  }
  const int k = QuarterTurnsOfDegrees(rotate_degrees);
  const float rotate_radians = DegreesToRadians(static_cast<float>(k * 90));
  const float straighten_radians = DegreesToRadians(straighten_degrees);
  const float w = static_cast<float>(width), h = static_cast<float>(height);

  float left, top, right, bottom;
  // The incoming rectangle lies in the turned and straightened frame. It is mapped back to
  // fractions of the unturned image first, because the stored crop and the size computation below
  // use those coordinates.
  DisplayToUserFriendly(crop_left, crop_top, crop_right, crop_bottom, straighten_radians, rotate_radians, w, h, &left,
                        &top, &right, &bottom);
  SnapCropToStoredCrop(has_stored_crop, stored_left, stored_top, stored_right, stored_bottom, &left, &top, &right,
                       &bottom);
  // The size is truncated, not rounded: a width of 1001 with edges 0.25 and 0.75 gives 500.5 and
  // so 500 pixels.
  const int32_t cw = static_cast<int32_t>(w * right - w * left);
  const int32_t ch = static_cast<int32_t>(h * bottom - h * top);
  if (cw < 1 || ch < 1) {
    PICTORN_LOG_ERROR << "ComputeStraightenCropGeometry: the crop leaves an empty image";
    return false;
  }
  // One or three quarter turns swap the sides, so an uncropped 4000 x 3000 image comes out as 3000
  // x 4000.
  const bool sideways = k == 1 || k == 3;
  geometry->output_width = sideways ? ch : cw;
  geometry->output_height = sideways ? cw : ch;
  // Instead of enlarging the image by `s`, the frame is shrunk by it, which keeps input and output
  // pixels at the same scale. A 1000 x 800 image with a zoom of 1.25 has an 800 x 640 frame.
  const float s = ScaleForRotation(w, h, straighten_radians);
  geometry->frame_width = (sideways ? h : w) / s;
  geometry->frame_height = (sideways ? w : h) / s;
  // The offset uses the caller's crop_left and crop_top, not the snapped edges, since it is
  // measured in the straightened frame. Adding 0.5 rounds to the nearest pixel: 0.25 of a 799 wide
  // frame is 199.75 and gives 200.
  geometry->crop_x = static_cast<int32_t>(0.5f + crop_left * geometry->frame_width);
  geometry->crop_y = static_cast<int32_t>(0.5f + crop_top * geometry->frame_height);
  return true;
}

void ComputeInverseTransform(int32_t width, int32_t height, float frame_width, float frame_height,
                             float quarter_turn_degrees, float straighten_degrees, int32_t crop_x, int32_t crop_y,
                             float inverse[9]) {
  const int k = QuarterTurnsOfDegrees(quarter_turn_degrees);
  // Both rotations turn about the image centre, so their angles simply add up.
  const float theta = DegreesToRadians(straighten_degrees + static_cast<float>(k * 90));
  const float c = std::cos(theta), s = std::sin(theta);
  // T = translate(frame / 2 - crop) x rotate(theta) x translate(-size / 2).
  const float cx = -static_cast<float>(width) / 2.0f, cy = -static_cast<float>(height) / 2.0f;
  const float tx = frame_width / 2.0f - static_cast<float>(crop_x);
  const float ty = frame_height / 2.0f - static_cast<float>(crop_y);
  const float a = c, b = -s, d = s, e = c;
  const float f02 = (a * cx + b * cy) + tx;
  const float f12 = (d * cx + e * cy) + ty;
  // For a rotation this is cos² + sin², so the divisions below only even out float rounding.
  const float det = a * e - b * d;
  const float ia = e / det, ib = -b / det, id = -d / det, ie = a / det;
  inverse[0] = ia;
  inverse[1] = ib;
  // The translation of the inverse is the negated forward translation taken through the inverted
  // rotation. For a 100 x 50 image turned by 90 degrees into a 50 x 100 frame without crop, the
  // forward translation is (50, 0), and output (x, y) reads input (y, 50 - x).
  inverse[2] = -(ia * f02 + ib * f12);
  inverse[3] = id;
  inverse[4] = ie;
  inverse[5] = -(id * f02 + ie * f12);
  inverse[6] = 0.0f;
  inverse[7] = 0.0f;
  inverse[8] = 1.0f;
}

bool ApplyTransform(buffer_t* input, int32_t width, int32_t height, float frame_width, float frame_height,
                    float rotate_degrees, float straighten_degrees, int32_t crop_x, int32_t crop_y,
                    buffer_t* output) {
  const float quarter = static_cast<float>(QuarterTurnsOfDegrees(rotate_degrees) * 90);
  // With exactly zero degrees only whole quarter turns remain, so no matrix and no frame size is
  // needed.
  if (straighten_degrees == 0.0f) {
    if (crop_and_rotate_uint8_planar(input, width, height, crop_x, crop_y, quarter, output) != 0) {
      PICTORN_LOG_ERROR << "crop_and_rotate failed.";
      return false;
    }
    return true;
  }
  float inverse[9];
  ComputeInverseTransform(width, height, frame_width, frame_height, quarter, straighten_degrees, crop_x, crop_y,
                          inverse);
  buffer_t transform;
  std::memset(&transform, 0, sizeof(transform));
  // The descriptor points at the local array and is valid only during this call. It exposes the
  // first two rows as 3 columns by 2 rows with a row stride of 3; the third row is the constant 0
  // 0 1.
  transform.host = reinterpret_cast<uint8_t*>(inverse);
  transform.extent[0] = 3;
  transform.extent[1] = 2;
  transform.stride[0] = 1;
  transform.stride[1] = 3;
  transform.elem_size = sizeof(float);
  if (affine(input, &transform, output) != 0) {
    PICTORN_LOG_ERROR << "Applying rotation, straightening and cropping failed.";
    return false;
  }
  return true;
}

}  // namespace orvane_editing_mobile
