// Colour look-up tables: the colour-and-light table generator and the
// trilinear application of one table or of a look blended at a strength.
#include "Halide.h"
#include "generators/blend8.h"
#include "generators/float_bits.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

// Truncates toward zero into lo .. hi; a NaN gives lo.
Expr TruncToInt(Expr v, int lo, int hi) {
  Expr inside = cast<int32_t>(min(v, static_cast<float>(hi)));
  return clamp(select(v > static_cast<float>(lo), inside, lo), lo, hi);
}

// The colour of each grid point of a 17 x 17 x 17 grid after the colour and
// light edit, written as a 17 x 289 x 3 interleaved 8-bit table.
class ColorCorrection3dLut : public Generator<ColorCorrection3dLut> {
 public:
  Input<float> initial_lift{"initial_lift"};
  Input<float> initial_gain{"initial_gain"};
  Input<float> saturation{"saturation"};
  Input<Buffer<float, 1>> lut_final_lift{"lut_final_lift"};
  Input<Buffer<float, 1>> lut_final_gain{"lut_final_gain"};
  Input<Buffer<float, 1>> lut_shadows_level{"lut_shadows_level"};
  Input<Buffer<float, 1>> lut_highlights_level{"lut_highlights_level"};
  Output<Buffer<uint8_t, 3>> correct{"correct"};

  void generate() {
    // Levels come from the coordinates: column = red, row = green + 17 * blue.
    Expr k = y / 17;
    Expr j = y - 17 * k;
    auto level = [](Expr n) { return cast<float>(min(16 * n, 255)); };
    Expr r = level(x), g = level(j), b = level(k);

    // Luma and chroma of the grid colour (BT.709 weights times 1/255).
    Expr y0 = r * F32(0x3a5aa10fu) + g * F32(0x3b37cc87u) + b * F32(0x399461b9u);
    Expr cb0 = r * F32(0xb9eb904bu) - g * F32(0x3ac61cf0u) + b * F32(0x3b008081u);
    Expr cr0 = r * F32(0x3b008081u) - g * F32(0x3ae9702fu) - b * F32(0x393c8697u);
    Expr h0 = atan2(cr0, cb0);
    Expr c0 = sqrt(cb0 * cb0 + cr0 * cr0);
    const float one = 1.0f, zero = 0.0f;
    Expr l = TruncToInt(255.0f * clamp(initial_lift + initial_gain * y0, zero, one), 0, 255);

    // Stretched colour and its luma and colour differences.
    const float inv255 = F32(0x3b808081u);
    Expr r1 = initial_lift + initial_gain * (r * inv255);
    Expr g1 = initial_lift + initial_gain * (g * inv255);
    Expr b1 = initial_lift + initial_gain * (b * inv255);
    const float wr = F32(0x3e59c66du), wg = F32(0x3f3714bau), wb = F32(0x3d93cd57u);
    Expr y1 = r1 * wr + g1 * wg + b1 * wb;
    Expr cb1 = r1 * F32(0xbdeaa4bau) - g1 * F32(0x3ec556d2u) + b1 * 0.5f;
    Expr cr1 = r1 * 0.5f - g1 * F32(0x3ee886beu) - b1 * F32(0x3d3bca10u);

    // Saturation factor: above 1 shaped by the chroma and held to 1.3 on
    // skin hues.
    Expr s = saturation;
    Expr t1 = select(c0 < F32(0x3d23d70au), zero, min(c0 * 15.0f + F32(0xbf199999u), one));
    Expr f = one + (s + (-1.0f)) * ((c0 * (-2.0f) + one) * t1);
    Expr h = select(h0 < zero, h0 + F32(0x40c90fdbu), h0);
    Expr skin = 1.5f < h && h < 2.5f && F32(0x3ba3d70au) < c0 && c0 < F32(0x3e99999au);
    Expr w = clamp(abs(h + (-2.0f)) * 8.0f + (-3.0f), zero, one);
    Expr skin_f = (one - w) * clamp(f, zero, F32(0x3fa66666u)) + w * f;
    Expr factor = select(s > one, select(skin, skin_f, f), s);

    // Tone mapping, recombination, final lift and gain.
    Expr lum = lut_shadows_level(l) + y1 * lut_highlights_level(l);
    Expr s_cb = factor * cb1, s_cr = factor * cr1;
    Expr r2 = lum + s_cr * F32(0x3fc9930cu);
    Expr g2 = lum - s_cb * F32(0x3e3fd1f1u) - s_cr * F32(0x3eefadfdu);
    Expr b2 = lum + s_cb * F32(0x3fed844du);
    Expr rf = lut_final_lift(l) + lut_final_gain(l) * r2;
    Expr gf = lut_final_lift(l) + lut_final_gain(l) * g2;
    Expr bf = lut_final_lift(l) + lut_final_gain(l) * b2;
    Expr yf = rf * wr + gf * wg + bf * wb;

    // Move all three channels towards the luma by the one fraction that
    // brings the furthest back into 0 .. 1; fade that for dark colours.
    auto widen = [&](Expr t, Expr v) {
      return select(v > one, max(t, (one - v) / (yf - v)), v < zero, max(t, (-v) / (yf - v)), t);
    };
    Expr t = widen(widen(widen(-1.0f, rf), gf), bf);
    Expr fade = clamp(yf * F32(0x3fb33333u), zero, one);
    auto finish = [&](Expr v) {
      Expr compressed = select(t <= zero, v, yf > one, one, yf < zero, zero, v + t * (yf - v));
      Expr faded = v * (one - fade) + fade * compressed;
      Expr byte = TruncToInt(255.0f * clamp(faded, zero, one), 0, 255);
      return cast<uint8_t>(select(yf < one, byte, 255));
    };
    correct(x, y, c) = select(c == 0, finish(rf), c == 1, finish(gf), finish(bf));
  }

  void schedule() {
    correct.dim(0).set_stride(3);
    lut_final_gain.dim(0).set_stride(1);
    lut_final_lift.dim(0).set_stride(1);
    lut_highlights_level.dim(0).set_stride(1);
    lut_shadows_level.dim(0).set_stride(1);
    correct.bound(c, 0, 3);
    correct.reorder(c, x, y).unroll(c).vectorize(x, 4).parallel(y);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
};

// Trilinear interpolation of a table with block pitch `pitch` at the colour
// of input pixel (x, y): `table(column, row, c)` reads an entry.
template <typename TableFn>
Expr TrilinearLookup(Func input, Var x, Var y, Var c, Expr pitch, TableFn table) {
  Expr red = cast<uint16_t>(input(x, y, 0));
  Expr green = cast<uint16_t>(input(x, y, 1));
  Expr blue = cast<uint16_t>(input(x, y, 2));
  Expr ri = cast<int32_t>(red >> 4), gi = cast<int32_t>(green >> 4), bi = cast<int32_t>(blue >> 4);
  Expr fr = red & 15, fg = green & 15, fb = blue & 15;
  Expr sixteen = cast<uint16_t>(16);
  Expr sum = cast<uint32_t>(0);
  for (int dr = 0; dr < 2; ++dr) {
    for (int dg = 0; dg < 2; ++dg) {
      for (int db = 0; db < 2; ++db) {
        Expr weight =
            (dr ? fr : sixteen - fr) * (dg ? fg : sixteen - fg) * (db ? fb : sixteen - fb);
        Expr entry = table(ri + dr, gi + dg + pitch * (bi + db), c);
        sum = sum + cast<uint32_t>(weight) * cast<uint32_t>(entry);
      }
    }
  }
  return cast<uint8_t>(min(sum >> 12, 255));
}

class Apply3dLookupPlanar : public Generator<Apply3dLookupPlanar> {
 public:
  Input<Buffer<uint8_t, 3>> input_image{"input_image"};
  Input<Buffer<uint8_t, 3>> lut{"lut"};
  Output<Buffer<uint8_t, 3>> result{"result"};

  void generate() {
    result(x, y, c) = TrilinearLookup(
        input_image, x, y, c, 17, [&](Expr col, Expr row, Expr ch) { return lut(col, row, ch); });
  }

  void schedule() {
    input_image.dim(0).set_stride(1).set_min(0);
    input_image.dim(1).set_min(0);
    input_image.dim(2).set_bounds(0, 3);
    lut.dim(0).set_stride(3).set_bounds(0, 17);
    lut.dim(1).set_bounds(0, 289);
    lut.dim(2).set_stride(1).set_bounds(0, 3);
    result.dim(0).set_stride(1).set_min(0);
    result.dim(2).set_bounds(0, 3);
    // The rows computed are always 0 .. H - 1.
    result.bound(y, 0, result.dim(1).extent());
    Var xo{"xo"}, xi{"xi"};
    result.split(x, xo, xi, 8, TailStrategy::ShiftInwards)
        .reorder(xi, c, xo, y)
        .unroll(c)
        .vectorize(xi)
        .parallel(y);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
};

// A look: two tables side by side, applied at a strength between a base
// table (0), the first table (0.5) and the second table (1). The blended
// table is built once per call.
class ApplyTwo3dLookupPlanar : public Generator<ApplyTwo3dLookupPlanar> {
 public:
  Input<Buffer<uint8_t, 3>> input_image{"input_image"};
  Input<Buffer<uint8_t, 3>> lut{"lut"};
  Input<float> strength{"strength", 0.0f, 0.0f, 1.0f};
  Input<bool> grayscale_base{"grayscale_base"};
  Output<Buffer<uint8_t, 3>> result{"result"};

  void generate() {
    Expr h = lut.dim(0).extent() >> 1;
    Expr low = strength < 0.5f;
    Expr twice = strength + strength;
    Expr weight = cast<uint16_t>(TruncToInt(select(low, twice, twice - 1.0f) * 255.0f, 0, 255));

    // Base table: the colour identity or the grey identity, h - 1 steps.
    Expr d = y / h;
    Expr m = y - h * d;
    Expr steps = cast<float>(h - 1);
    Expr qr = cast<float>(x) / steps, qg = cast<float>(m) / steps, qb = cast<float>(d) / steps;
    Expr own = select(c == 0, qr, c == 1, qg, qb);
    Expr grey =
        ((qr * F32(0x3e99999au) + qg * F32(0x3f170a3du)) + qb * F32(0x3de147aeu)) * 255.0f + 0.5f;
    Expr base =
        cast<uint16_t>(TruncToInt(select(grayscale_base, grey, own * 255.0f + 0.5f), 0, 255));

    Expr first = cast<uint16_t>(lut(x, y, c));
    Expr second = cast<uint16_t>(lut(x + h, y, c));
    Expr start = select(low, base, first);
    Expr target = select(low, first, second);
    interpolated_lookup(x, y, c) = Blend8(start, target, weight);

    result(x, y, c) = TrilinearLookup(input_image, x, y, c, h, [&](Expr col, Expr row, Expr ch) {
      return interpolated_lookup(col, row, ch);
    });
  }

  void schedule() {
    input_image.dim(0).set_stride(1);
    input_image.dim(2).set_bounds(0, 3);
    lut.dim(0).set_stride(3);
    result.dim(0).set_stride(1);
    result.dim(2).set_bounds(0, 3);
    interpolated_lookup.compute_root().reorder(x, y, c).vectorize(x, 4).parallel(y);
    result.reorder(x, y, c).vectorize(x, 16).parallel(y);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
  Func interpolated_lookup{"interpolated_lookup"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::ColorCorrection3dLut,
                          color_correction_3dlut_generator)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::Apply3dLookupPlanar, apply_3d_lookup_planar)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::ApplyTwo3dLookupPlanar,
                          apply_two_3d_lookup_planar)
