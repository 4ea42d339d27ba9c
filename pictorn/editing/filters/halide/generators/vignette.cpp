// The vignette of the result render: the luma of each pixel scaled by a
// smooth falloff mask around a centre, the chroma pulled less towards
// neutral, in fixed integer arithmetic.
#include "Halide.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

// floor((u + floor(u / 2^24)) / 2^24) for u in [0, 2^32).
Expr To8(Expr u) {
  // Widened because the sum can pass 2^32. The result fits 8 bits only while u stays below about
  // 2^32 - 255, which the callers' ranges and clamps ensure.
  u = cast<uint64_t>(u);
  return cast<uint8_t>((u + (u >> 24)) >> 24);
}

class VignetteV2Filter : public Generator<VignetteV2Filter> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Input<float> center_x{"center_x", 0.5f, 0.0f, 1.0f};
  Input<float> center_y{"center_y", 0.5f, 0.0f, 1.0f};
  Input<float> diameter{"diameter", 1.0f, 0.2f, 2.0f};
  Output<Buffer<uint8_t, 3>> f1{"f1"};

  void generate() {
    Expr iw = input.dim(0).extent(), ih = input.dim(1).extent();
    Expr cx = center_x * cast<float>(iw), cy = center_y * cast<float>(ih);
    Expr diag = sqrt(cast<float>(iw * iw + ih * ih));

    // Falloff constants; exp(2.5 d - 3) by its own polynomial so that the
    // value does not depend on the math library.
    Expr dm = clamp(diameter, 0.2f, 2.0f);
    Expr radius = max(dm * 0.5f, 0.0001f);
    // Splits the exponent into k * ln 2 + t with t in [0, ln 2). Diameter 1 gives -0.5, so k = -1,
    // t = 0.193 and ex = 0.5 * 1.213 = 0.607.
    Expr k = cast<int32_t>(floor(dm * 3.6067376f - 4.328085f));
    Expr t = (2.5f * dm - 3.0f) - cast<float>(k) * 0.6931472f;
    Expr t2 = t * t;
    Expr poly = (t2 * (t2 * 0.03668965f + 0.49970514f) + t * (t2 * (t2 * 0.0131435f + 0.1687389f) + 1.0f)) + 1.0f;
    // Builds 2^k from float exponent bits; the clamped diameter keeps k within -4 to 2, so neither
    // guard triggers.
    Expr two_k = select(k <= -127, 0.0f, reinterpret<float>(cast<uint32_t>(min(k + 127, 255)) << 23));
    Expr ex = two_k * poly;
    Expr sa = (ex + 1.25f) / (radius * 1.4142135f);
    Expr sb = 2.0f / (diag * radius);
    Expr p = sb / sa;
    Expr q = (sa + 1.0f) / sb;

    Expr dy = cast<float>(y) - cy;
    Expr dx = cast<float>(x) - cx;
    Expr dist = sqrt(dx * dx + dy * dy);
    // Equals (sa + 1 - sb * dist) / sa: 1 up to dist = 1 / sb, then falling linearly to 0 at q.
    // Diameter 1 keeps full brightness out to a quarter of the diagonal.
    Expr v = max(min(p * (q - dist), 1.0f), 0.0f);
    Expr s = (v * v) * (3.0f - 2.0f * v);
    mask(x, y) = cast<uint8_t>((s * s) * 255.0f + 0.5f);

    // RGB to YCbCr.
    Expr r16 = cast<uint32_t>(input(x, y, 0)) * 257;
    Expr g16 = cast<uint32_t>(input(x, y, 1)) * 257;
    Expr b16 = cast<uint32_t>(input(x, y, 2)) * 257;
    // The weights add up to 65535, so white gives 65535 * 65535 and the rounding term still fits
    // 32 bits.
    Expr y32 = r16 * 19595 + g16 * 38469 + b16 * 7471;
    Expr ri = cast<int32_t>(r16), gi = cast<int32_t>(g16), bi = cast<int32_t>(b16);
    Expr cb32 = -11075 * ri - 21692 * gi + 32768 * bi;
    Expr cr32 = 32768 * ri - 27459 * gi - 5308 * bi;
    Expr y8 = cast<int32_t>(To8(y32 + 32768));
    // The offset is 32768 * 65535; unsigned wraparound brings negative sums back into range.
    Expr cb8 = cast<int32_t>(To8(cast<uint32_t>(cb32) + Expr(uint32_t{2147450880})));
    Expr cr8 = cast<int32_t>(To8(cast<uint32_t>(cr32) + Expr(uint32_t{2147450880})));

    // The mask on luma in full, on chroma about 70 %.
    Expr m = cast<int32_t>(mask(x, y));
    Expr ym = (y8 * m) / 255;
    auto chroma = [&](Expr c8) {
      // Blends towards 127.5 as the mask falls. With m = 0 and c8 = 200, pulled is 127 and the
      // result 149.
      Expr pulled = (2 * c8 * m - 255 * m + 65025) / 510;
      return (2 * (179 * pulled + 76 * c8) + 255) / 510;
    };
    Expr y16 = cast<int64_t>(ym) * 257;
    Expr cb16 = cast<int64_t>(chroma(cb8)) * 257 - 32768;
    Expr cr16 = cast<int64_t>(chroma(cr8)) * 257 - 32768;

    // The upper clamp keeps To8's argument below 2^32, so overshoot saturates at 255 instead of
    // wrapping.
    Expr zero = Expr(int64_t{0}), top = Expr(int64_t{65535 * 65535LL});
    Expr rv = clamp(65535 * y16 + 91880 * cr16 + 61 * cb16, zero, top);
    Expr gv = clamp(65535 * y16 - 22544 * cb16 - 46792 * cr16, zero, top);
    Expr bv = clamp(65535 * y16 + 116128 * cb16 + 65 * cr16, zero, top);
    rgb(x, y) = Tuple(To8(rv + 32768), To8(gv + 32768), To8(bv + 32768));
    f1(x, y, c) = select(c == 0, rgb(x, y)[0], c == 1, rgb(x, y)[1], rgb(x, y)[2]);
  }

  void schedule() {
    input.dim(0).set_stride(1).set_min(0);
    input.dim(1).set_min(0);
    f1.dim(0).set_stride(1).set_min(0);
    f1.bound(c, 0, 3);
    Var xo{"xo"}, xi{"xi"};
    // The last block of a row shifts back to end on its last pixel, so rows need at least 16
    // pixels.
    f1.reorder(c, x, y).unroll(c).split(x, xo, xi, 16, TailStrategy::ShiftInwards).vectorize(xi).parallel(y);
    // Computed once per block of 16 and shared by the three unrolled channels.
    rgb.compute_at(f1, xo).vectorize(x);
    mask.compute_at(f1, y).vectorize(x, 16);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
  Func mask{"mask"}, rgb{"rgb"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::VignetteV2Filter, vignette_v2_filter)
