// Bilinear resize of an 8-bit image of any layout, corner-aligned, with
// 16.16 fixed-point source positions and 8-bit weights.
#include "Halide.h"
#include "generators/blend8.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

class ResizeImageBilinear : public Generator<ResizeImageBilinear> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Input<int32_t> src_width{"src_width"};
  Input<int32_t> src_height{"src_height"};
  Input<int32_t> src_channels{"src_channels"};
  Input<int32_t> dst_width{"dst_width"};
  Input<int32_t> dst_height{"dst_height"};
  Input<int32_t> dst_channels{"dst_channels"};
  Output<Buffer<uint8_t, 3>> resize_image_bilinear_output{"resize_image_bilinear_output"};

  // Source positions are formed in 64 bits, so sources wider or higher than
  // 32768 and output regions beyond the destination size cannot wrap.
  static Expr Step(Expr src, Expr dst) {
    Expr b = cast<int64_t>(max(dst - 1, 1));
    return (cast<int64_t>(src - 1) * 65536 + b / 2) / b;
  }

  void generate() {
    Expr kx = Step(src_width, dst_width);
    Expr ky = Step(src_height, dst_height);
    Expr sx = cast<int64_t>(x) * kx;
    Expr sy = cast<int64_t>(y) * ky;
    Expr wx = cast<uint16_t>(sx & 0xFFFF) / cast<uint16_t>(257);
    Expr wy = cast<uint16_t>(sy & 0xFFFF) / cast<uint16_t>(257);
    auto clamp_to = [](Expr v, Expr size) {
      return cast<int32_t>(clamp(v, cast<int64_t>(0), cast<int64_t>(size - 1)));
    };
    Expr x0 = sx >> 16, y0 = sy >> 16;
    Expr xa = clamp_to(x0, src_width), xb = clamp_to(x0 + 1, src_width);
    Expr ya = clamp_to(y0, src_height), yb = clamp_to(y0 + 1, src_height);
    Expr sc = clamp(c, 0, src_channels - 1);
    Expr inside = c < src_channels;
    auto sample = [&](Expr i, Expr j) {
      return cast<uint16_t>(select(inside, input(i, j, sc), cast<uint8_t>(255)));
    };
    Expr top = Blend8(sample(xa, ya), sample(xb, ya), wx);
    Expr bottom = Blend8(sample(xa, yb), sample(xb, yb), wx);
    y_interpolated(x, y, c) = Blend8(top, bottom, wy);
    resize_image_bilinear_output(x, y, c) = y_interpolated(x, y, c);
  }

  void schedule() {
    // Any layout: no stride is fixed, not even the innermost one.
    input.dim(0).set_stride(Expr());
    resize_image_bilinear_output.dim(0).set_stride(Expr());
    Func out = resize_image_bilinear_output;
    Var yo{"yo"}, yi{"yi"};
    // From 5 destination rows on, rows go in strips of 4 over the worker
    // pool, and the rows computed end on the output's last row and span at
    // least 4 (an output of fewer rows fails its region test). The strips
    // start at the first of those rows and the last one is cut short rather
    // than shifted back, so no row is written by two tasks. Up to 4
    // destination rows run serially, row by row, over the output's own rows.
    Expr first = out.output_buffer().dim(1).min();
    Expr last = first + out.output_buffer().dim(1).extent() - 1;
    Expr start = select(dst_height >= 5, min(first, last - 3), first);
    out.bound(y, start, last - start + 1);
    out.specialize(dst_height >= 5).split(y, yo, yi, 4, TailStrategy::GuardWithIf).parallel(yo);
    out.split(y, yo, yi, 1);
    y_interpolated.compute_at(out, yo);
    y_interpolated.specialize(src_width >= 4 && dst_width >= 4).vectorize(x, 4);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
  Func y_interpolated{"y_interpolated"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::ResizeImageBilinear, resize_image_bilinear)
