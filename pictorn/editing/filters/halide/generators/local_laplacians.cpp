// Local Laplacian detail filter of an 8-bit plane, in fixed point.
//
// One definition for every member of the family: `levels` pyramid levels
// (level 0 is the full resolution) and the tone remapping applied at level
// `remap_level`. The input is read at clamped coordinates only; every other
// stage reads inside what its producer computed.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Halide.h"
#include "generators/blend8.h"
#include "generators/float_bits.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

// The single-precision value nearest to 1/255, always used as a factor.
const float kInv255 = F32(0x3b808081);

// half_lerp(a, b): 128 on a, 127 on b, rounded.
Expr HalfLerp(Expr a, Expr b) { return Blend8(a, b, cast<uint16_t>(127)); }
// The upsampling blend: 191 on the nearer sample a, 64 on b, rounded.
Expr UpBlend(Expr a, Expr b) { return Blend8(a, b, cast<uint16_t>(64)); }

// The copy index and the two weights of an 8-bit value among n copies.
struct ToneSplit {
  Expr i, w8, w16;
};

ToneSplit Split(Expr g, Expr n) {
  // n - 1 and n - 2 are formed in 64 bits: no count can overflow them.
  Expr n1 = cast<int64_t>(n) - 1;
  Expr f = (cast<float>(n1) * cast<float>(g)) * kInv255;
  Expr fi = cast<int32_t>(clamp(f, -2147483648.0f, 2147483520.0f));
  Expr n2 = cast<int32_t>(clamp(cast<int64_t>(n) - 2, cast<int64_t>(INT32_MIN),
                                cast<int64_t>(INT32_MAX)));
  Expr i = max(min(fi, n2), 0);
  Expr fraction = f - cast<float>(i);
  // Weights are held to their types' ranges: the 16-bit weight of 255 would
  // reach 65536 from 131 copies on.
  Expr w8 = cast<uint16_t>(cast<int32_t>(clamp(fraction * 255.0f, 0.0f, 255.0f)));
  Expr w16 = cast<uint32_t>(cast<int32_t>(clamp(fraction * 65535.0f, 0.0f, 65535.0f)));
  return {i, w8, w16};
}

// Natural logarithm by a polynomial on the mantissa reduced to [0.75, 1.5):
// NaN below 0, minus infinity at 0; every step rounded in single precision.
Expr PolyLog(Expr u) {
  Expr b = reinterpret<uint32_t>(u);
  Expr m = b & Internal::make_const(UInt(32), 0x807fffff);
  Expr e = cast<int32_t>(b >> 23);
  Expr a = 127 - cast<int32_t>((m >> 22) & 1);
  Expr r = reinterpret<float>((cast<uint32_t>(a) << 23) | m);
  Expr scale = cast<float>(e - a);
  Expr x = r - 1.0f;
  Expr x2 = x * x;
  Expr even = x2 * F32(0xbdf18a20);
  even = x2 * (even + F32(0xbe2caabc));
  even = x2 * (even + F32(0xbe7fe8f6));
  even = x2 * (even + F32(0xbf000012));
  Expr odd = x2 * F32(0x3d5162f5);
  odd = x2 * (odd + F32(0x3e19502f));
  odd = x2 * (odd + F32(0x3e4c9a1f));
  odd = x2 * (odd + F32(0x3eaaaacd));
  odd = odd + 1.0f;
  Expr value = scale * F32(0x3f317218) + (even + x * odd);
  return select(u < 0.0f, F32(0x7fc00000), u == 0.0f, F32(0xff800000), value);
}

// Exponential by a polynomial after splitting off the power of two: 0 and
// infinity beyond the exponent range, NaN for NaN.
Expr PolyExp(Expr y) {
  Expr kr = floor(y * F32(0x3fb8aa3b));
  Expr x = (y - kr * F32(0x3f317200)) - kr * F32(0x35bfbe8e);
  Expr x2 = x * x;
  Expr even = x2 * F32(0x3a9c2e66);
  even = x2 * (even + F32(0x3d2a66bc));
  even = x2 * (even + F32(0x3effffde));
  even = even + 1.0f;
  Expr odd = x2 * F32(0x39a797f3);
  odd = x2 * (odd + F32(0x3c0b192a));
  odd = x2 * (odd + F32(0x3e2aae1f));
  odd = odd + 1.0f;
  Expr p = even + x * odd;
  // The power converted with saturation (NaN gives 0), biased in wrapping
  // 32-bit arithmetic.
  Expr j = select(is_nan(kr), 0, cast<int32_t>(clamp(kr, -2147483648.0f, 2147483520.0f)));
  Expr biased = cast<int32_t>(cast<uint32_t>(j) + cast<uint32_t>(127));
  Expr scaled = p * reinterpret<float>(cast<uint32_t>(clamp(biased, 0, 255)) << 23);
  return select(biased >= 255, F32(0x7f800000), biased <= 0, 0.0f, scaled);
}

// Blend16 of two biased details, giving the biased result (uint16).
Expr BlendDetails(Expr a, Expr b, Expr w16) {
  Expr s = cast<uint32_t>(a) * (cast<uint32_t>(65535) - w16) + cast<uint32_t>(b) * w16 +
           cast<uint32_t>(32768);
  return cast<uint16_t>((s + (s >> 16)) >> 16);
}

class LocalLaplacians : public Generator<LocalLaplacians> {
 public:
  GeneratorParam<int> levels{"levels", 1, 1, 10};
  GeneratorParam<int> remap_level{"remap_level", 0, 0, 5};

  Input<Buffer<uint8_t, 2>> input{"input"};
  Input<int32_t> width{"width"};
  Input<int32_t> height{"height"};
  Input<int32_t> num_precomputed_pyramids{"num_precomputed_pyramids"};
  Input<float> sigma{"sigma"};
  Input<float> alpha{"alpha"};
  Input<float> beta{"beta"};
  // The input region the caller checked; reads never leave it.
  Input<int32_t> read_x0{"read_x0"};
  Input<int32_t> read_x1{"read_x1"};
  Input<int32_t> read_y0{"read_y0"};
  Input<int32_t> read_y1{"read_y1"};
  Output<Buffer<uint8_t, 2>> result{"result"};

  void generate() {
    const int t = levels - 1;
    const int r = remap_level;
    if (r != 0 && r >= t) {
      throw std::invalid_argument("local_laplacians: remap_level must lie below the top level");
    }
    Expr n = num_precomputed_pyramids;
    planes_ = max(n, 2);

    Expr cx = min(max(min(max(x, 0), width - 1), read_x0), read_x1);
    Expr cy = min(max(min(max(y, 0), height - 1), read_y0), read_y1);
    clamped(x, y) = input(cx, cy);

    // The tone-remapping curve around reference level k, per 8-bit value v.
    {
      Expr g = cast<float>(k) / cast<float>(cast<int64_t>(n) - 1);
      Expr f = cast<float>(v) * kInv255;
      Expr s = select(g > f, -1.0f, 1.0f);
      Expr d = (f - g) * s;
      Expr p = PolyExp(alpha * PolyLog(d / sigma));
      Expr detail = (sigma * s) * p;
      Expr edge = s * (sigma + beta * (d - sigma));
      Expr rv = select(sigma > d, detail, edge);
      Expr value = (g + rv) * 255.0f;
      // Held to 0 .. 255 and truncated; NaN stores 0.
      remapping_lookup(v, k) =
          cast<uint8_t>(cast<int32_t>(select(value > 0.0f, min(value, 255.0f), 0.0f)));
    }

    if (t == 0) {
      Expr g = clamped(x, y);
      ToneSplit ts = Split(g, n);
      result(x, y) =
          Blend8(remapping_lookup(cast<int32_t>(g), ts.i), remapping_lookup(cast<int32_t>(g), ts.i + 1),
                 ts.w8);
      return;
    }

    auto reduce = [](Func p, Expr px, Expr py, std::vector<Expr> rest) {
      auto at = [&](Expr a, Expr b) {
        std::vector<Expr> args{a, b};
        args.insert(args.end(), rest.begin(), rest.end());
        return p(args);
      };
      Expr e = HalfLerp(at(2 * px, 2 * py), at(2 * px, 2 * py + 1));
      Expr o = HalfLerp(at(2 * px + 1, 2 * py), at(2 * px + 1, 2 * py + 1));
      return HalfLerp(e, o);
    };

    gaussian_input.resize(levels);
    precomputed.resize(levels);
    output.resize(levels);
    gaussian_input[0] = clamped;
    for (int j = 1; j <= t; ++j) {
      gaussian_input[j] = Func("gaussian_input_pyramid" + std::to_string(j));
      gaussian_input[j](x, y) = reduce(gaussian_input[j - 1], x, y, {});
    }
    // The copies at the remapping level are looked up per pixel, never
    // stored; one level below, every copy stands for the input's own level.
    precomputed[r] = Func("remapped_level" + std::to_string(r));
    precomputed[r](x, y, k) = remapping_lookup(cast<int32_t>(gaussian_input[r](x, y)), k);
    if (r >= 1) {
      precomputed[r - 1] = Func("unremapped_level" + std::to_string(r - 1));
      precomputed[r - 1](x, y, k) = gaussian_input[r - 1](x, y);
    }
    for (int j = r + 1; j <= t; ++j) {
      precomputed[j] = Func("precomputed_gaussian_pyramids" + std::to_string(j));
      precomputed[j](x, y, k) = reduce(precomputed[j - 1], x, y, {k});
    }

    // 2x upsampling of f at (x, y): y pass first, each pass rounded.
    auto up = [](std::function<Expr(Expr, Expr)> f, Expr px, Expr py) {
      Expr xs = px >> 1, xn = (px >> 1) - 1 + 2 * (px & 1);
      Expr ys = py >> 1, yn = (py >> 1) - 1 + 2 * (py & 1);
      Expr vs = UpBlend(f(xs, ys), f(xs, yn));
      Expr vn = UpBlend(f(xn, ys), f(xn, yn));
      return UpBlend(vs, vn);
    };
    // Saturation of a signed 16-bit sum to 8 bits.
    auto sat8 = [](Expr sum) {
      return cast<uint8_t>(clamp(sum, cast<int16_t>(0), cast<int16_t>(255)));
    };

    {
      Func top = Func("gaussian_output_pyramid" + std::to_string(t));
      ToneSplit ts = Split(gaussian_input[t](x, y), n);
      top(x, y) = Blend8(precomputed[t](x, y, ts.i), precomputed[t](x, y, ts.i + 1), ts.w8);
      output[t] = top;
    }
    for (int j = t - 1; j >= 0; --j) {
      Func coarse = output[j + 1];
      Expr base = up([&](Expr a, Expr b) { return coarse(a, b); }, x, y);
      Expr value;
      if (j >= r - 1) {
        // The blend of the details of the two copies around the pixel's
        // own value.
        Func coarse_copies = precomputed[j + 1];
        Func fine_copies = precomputed[j];
        ToneSplit ts = Split(gaussian_input[j](x, y), n);
        auto detail = [&](Expr copy) {
          Expr upsampled =
              up([&](Expr a, Expr b) { return coarse_copies(a, b, copy); }, x, y);
          return cast<uint16_t>(fine_copies(x, y, copy)) + cast<uint16_t>(32768) -
                 cast<uint16_t>(upsampled);
        };
        Expr rd = BlendDetails(detail(ts.i), detail(ts.i + 1), ts.w16);
        value = sat8(cast<int16_t>(cast<uint16_t>(base) + rd - cast<uint16_t>(32768)));
      } else {
        // Below the remapping the input's own detail is kept.
        Func fine = gaussian_input[j], coarse_in = gaussian_input[j + 1];
        Expr upsampled = up([&](Expr a, Expr b) { return coarse_in(a, b); }, x, y);
        value = sat8(cast<int16_t>(fine(x, y)) + cast<int16_t>(base) - cast<int16_t>(upsampled));
      }
      if (j == 0) {
        result(x, y) = value;
      } else {
        output[j] = Func("gaussian_output_pyramid" + std::to_string(j));
        output[j](x, y) = value;
      }
    }
  }

  void schedule() {
    Var yo{"yo"}, yi{"yi"};
    remapping_lookup.compute_root()
        .bound(v, 0, 256)
        .bound(k, 0, planes_)
        .vectorize(v, 16)
        .parallel(k);
    // Strips of 16 rows over the worker pool, and vectors of 16 within a
    // row. The last strip is moved back to end at the last row, as the last
    // vector is moved back to end at the last column: rows written by two
    // tasks get the same values, and a stage of fewer than 16 rows computes
    // the 16 that end at its last one (its producers cover them).
    auto strips = [&](Func f) {
      f.split(y, yo, yi, 16, TailStrategy::ShiftInwards)
          .parallel(yo)
          .vectorize(x, 16, TailStrategy::ShiftInwards);
    };
    for (int j = 1; j < static_cast<int>(gaussian_input.size()); ++j) {
      gaussian_input[j].compute_root();
      strips(gaussian_input[j]);
      if (j > remap_level) {
        precomputed[j].compute_root().bound(k, 0, planes_).reorder(x, y, k).parallel(k);
        strips(precomputed[j]);
      }
      output[j].compute_root();
      strips(output[j]);
    }
    Func out = result;
    // The vector form needs an input of at least 16 columns; narrower
    // inputs take the same arithmetic column by column.
    out.split(y, yo, yi, 16, TailStrategy::ShiftInwards).parallel(yo);
    out.specialize(input.dim(0).extent() >= 16).vectorize(x, 16, TailStrategy::ShiftInwards);
  }

 private:
  Var x{"x"}, y{"y"}, k{"k"}, v{"v"};
  Expr planes_;
  Func clamped{"clamped_input"};
  Func remapping_lookup{"remapping_lookup"};
  std::vector<Func> gaussian_input, precomputed, output;
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::LocalLaplacians, local_laplacians)
