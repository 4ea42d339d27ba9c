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
    auto clamp_to = [](Expr v, Expr size) {
      return cast<int32_t>(clamp(v, cast<int64_t>(0), cast<int64_t>(size - 1)));
    };
    auto weight = [](Expr pos) { return cast<uint16_t>(pos & 0xFFFF) / cast<uint16_t>(257); };
    // The two source columns and the weight of each output column, and the
    // same of each output row, computed once per call rather than per sample.
    Expr sx = cast<int64_t>(x) * kx;
    Expr sy = cast<int64_t>(y) * ky;
    columns(x) = {clamp_to(sx >> 16, src_width), clamp_to((sx >> 16) + 1, src_width), weight(sx)};
    rows(y) = {clamp_to(sy >> 16, src_height), clamp_to((sy >> 16) + 1, src_height), weight(sy)};
    // The tables carry the values; the promises give the source region the
    // same bounds as the positions formed in place, so the input region
    // asked for a sub-rectangle of the output stays the one it needs.
    auto promised = [](Expr value, Expr exact) { return unsafe_promise_clamped(value, exact, exact); };
    Expr xa = promised(columns(x)[0], clamp_to(sx >> 16, src_width));
    Expr xb = promised(columns(x)[1], clamp_to((sx >> 16) + 1, src_width));
    Expr ya = promised(rows(y)[0], clamp_to(sy >> 16, src_height));
    Expr yb = promised(rows(y)[1], clamp_to((sy >> 16) + 1, src_height));
    Expr wx = columns(x)[2], wy = rows(y)[2];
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
    // Rows at the natural width of the target's 16-bit lanes where the
    // output region is at least that wide (never wider than the region, so
    // the source region asked for stays the same); with unit strides the
    // addresses need no multiply and the copy into the output is a vector
    // store, and a strip then covers every channel of its rows.
    const int vec = natural_vector_size<uint16_t>();
    Expr wide = out.output_buffer().dim(0).extent() >= vec && src_width >= 4;
    Expr dense_out = wide && out.output_buffer().dim(0).stride() == 1;
    out.specialize(dst_height >= 5 && dense_out)
        .split(y, yo, yi, 4, TailStrategy::GuardWithIf)
        .reorder(x, yi, c, yo)
        .parallel(yo)
        .vectorize(x, vec);
    out.specialize(dst_height >= 5).split(y, yo, yi, 4, TailStrategy::GuardWithIf).parallel(yo);
    out.split(y, yo, yi, 1);
    columns.compute_root();
    rows.compute_root();
    y_interpolated.compute_at(out, yo);
    y_interpolated.specialize(wide && input.dim(0).stride() == 1).vectorize(x, vec);
    y_interpolated.specialize(wide).vectorize(x, vec);
    y_interpolated.specialize(src_width >= 4 && dst_width >= 4).vectorize(x, 4);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
  Func columns{"columns"}, rows{"rows"};
  Func y_interpolated{"y_interpolated"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::ResizeImageBilinear, resize_image_bilinear)
