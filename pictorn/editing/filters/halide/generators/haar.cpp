// Two levels of an unscaled Haar transform in quadrant layout.
#include "Halide.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

// One level over the first `w` x `h` values of `src` with the split at
// w / `fraction`, h / `fraction`: block sums in the first quadrant, the
// left-minus-right, upper-minus-lower and diagonal differences in the others.
// Pair indices are clamped to w - 2 and h - 2.
Expr HaarLevel(Func src, Expr w, Expr h, int fraction, Var x, Var y, Var c) {
  Expr half_w = w / fraction, half_h = h / fraction;
  Expr sx = select(x < half_w, 1, -1), sy = select(y < half_h, 1, -1);
  Expr p = clamp(2 * (x - select(x < half_w, 0, half_w)), 0, w - 2);
  Expr q = clamp(2 * (y - select(y < half_h, 0, half_h)), 0, h - 2);
  auto v = [&](Expr i, Expr j) { return cast<int32_t>(src(i, j, c)); };
  return cast<int16_t>(v(p, q) + sy * v(p, q + 1) + sx * (v(p + 1, q) + sy * v(p + 1, q + 1)));
}

class PartialHaarFilter2Levels : public Generator<PartialHaarFilter2Levels> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Output<Buffer<int16_t, 3>> iter2_next_result{"iter2_next_result"};

  void generate() {
    Expr w = input.dim(0).extent(), h = input.dim(1).extent();
    Func in("in");
    in(x, y, c) = input(x, y, c);
    iter1_next_result(x, y, c) = HaarLevel(in, w, h, 2, x, y, c);
    iter2_next_result(x, y, c) = HaarLevel(iter1_next_result, w, h, 4, x, y, c);
  }

  void schedule() {
    input.dim(0).set_stride(Expr());
    iter2_next_result.dim(0).set_stride(Expr());
    iter2_next_result.bound(c, 0, 3);
    iter1_next_result.compute_root().parallel(y);
    iter2_next_result.parallel(y);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
  Func iter1_next_result{"iter1_next_result"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::PartialHaarFilter2Levels, partial_haar_filter_2_levels)
