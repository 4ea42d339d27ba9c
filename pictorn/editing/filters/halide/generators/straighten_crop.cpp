// Quarter turns with a crop, and the bilinear affine resampling that
// straightens the result image.
#include "Halide.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

// Turns by 0, 90, 180 or 270 degrees and crops at the given offsets; every
// read is clamped to the input, so edges and the last channel repeat. Any
// other angle copies without the offsets.
class CropAndRotateUint8Planar : public Generator<CropAndRotateUint8Planar> {
 public:
  Input<Buffer<uint8_t, 3>> input_crop_and_rotate{"input_crop_and_rotate"};
  Input<int32_t> input_width{"input_width"};
  Input<int32_t> input_height{"input_height"};
  Input<int32_t> post_rotate_crop_left{"post_rotate_crop_left"};
  Input<int32_t> post_rotate_crop_top{"post_rotate_crop_top"};
  Input<float> rotation_angle{"rotation_angle"};
  Output<Buffer<uint8_t, 3>> crop_and_rotate_result{"crop_and_rotate_result"};

  void generate() {
    Expr cx = x + post_rotate_crop_left, cy = y + post_rotate_crop_top;
    Expr w = input_width, h = input_height;
    Expr sx = select(rotation_angle == 0.0f, cx, rotation_angle == 90.0f, cy, rotation_angle == 180.0f,
                     w - 1 - cx, rotation_angle == 270.0f, w - 1 - cy, x);
    Expr sy = select(rotation_angle == 0.0f, cy, rotation_angle == 90.0f, h - 1 - cx,
                     rotation_angle == 180.0f, h - 1 - cy, rotation_angle == 270.0f, cx, y);
    const auto& in = input_crop_and_rotate;
    crop_and_rotate_result(x, y, c) = in(clamp(sx, 0, in.dim(0).extent() - 1), clamp(sy, 0, in.dim(1).extent() - 1),
                                         clamp(c, 0, in.dim(2).extent() - 1));
  }

  void schedule() {
    input_crop_and_rotate.dim(0).set_stride(1);
    crop_and_rotate_result.dim(0).set_stride(1);
    crop_and_rotate_result.reorder(x, y, c).parallel(y);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
};

// Bilinear resampling of three channels through a 2 x 3 inverse transform
// (output pixel to input pixel) in fixed point with 5 fraction bits.
class Affine : public Generator<Affine> {
 public:
  Input<Buffer<uint8_t, 3>> input_image{"input_image"};
  Input<Buffer<float, 2>> inv_transform{"inv_transform"};
  Output<Buffer<uint8_t, 3>> f3{"f3"};

  void generate() {
    const auto& m = inv_transform;
    Expr a = 32.0f * m(0, 0), b = 32.0f * m(1, 0);
    Expr e = 32.0f * ((m(2, 0) + (m(0, 0) + m(1, 0)) / 2.0f) - 0.5f);
    Expr d = 32.0f * m(0, 1), f = 32.0f * m(1, 1);
    Expr g = 32.0f * ((m(2, 1) + (m(0, 1) + m(1, 1)) / 2.0f) - 0.5f);
    Expr w = input_image.dim(0).extent(), h = input_image.dim(1).extent();
    Expr fxf = cast<float>(x), fyf = cast<float>(y);
    sample_x(x, y) = clamp(cast<int32_t>((a * fxf + b * fyf) + e), 0, 32 * w - 33);
    sample_y(x, y) = clamp(cast<int32_t>((d * fxf + f * fyf) + g), 0, 32 * h - 33);

    Expr sx = sample_x(x, y), sy = sample_y(x, y);
    Expr x0 = sx >> 5, fx = sx & 31, y0 = sy >> 5, fy = sy & 31;
    auto p = [&](Expr px, Expr py) { return cast<int32_t>(input_image(px, py, c)); };
    Expr sum = p(x0, y0) * (32 - fx) * (32 - fy) + p(x0 + 1, y0) * fx * (32 - fy) +
               p(x0, y0 + 1) * (32 - fx) * fy + p(x0 + 1, y0 + 1) * fx * fy;
    f3(x, y, c) = cast<uint8_t>(sum >> 10);
  }

  void schedule() {
    input_image.dim(0).set_stride(1);
    inv_transform.dim(0).set_stride(1);
    f3.dim(0).set_stride(1);
    f3.bound(c, 0, 3);
    Var xo{"xo"}, xi{"xi"};
    f3.split(x, xo, xi, 8, TailStrategy::GuardWithIf).reorder(xi, c, xo, y).unroll(c).vectorize(xi).parallel(y);
    sample_x.compute_at(f3, y).vectorize(x, 8);
    sample_y.compute_at(f3, y).vectorize(x, 8);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
  Func sample_x{"sample_x"}, sample_y{"sample_y"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::CropAndRotateUint8Planar, crop_and_rotate_uint8_planar)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::Affine, affine)
