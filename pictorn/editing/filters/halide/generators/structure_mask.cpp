// Structure mask: fine oriented texture of a photograph, measured by a bank
// of separable Gabor filters at a reduced mask resolution, lowered inside
// faces, smoothed, and brought back to the image's pixel grid.
#include "Halide.h"
#include "generators/blend8.h"
#include "generators/float_bits.h"
#include "pictorn_halide/structure_mask_tables.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;
using pictorn_halide::kBox15Tap;

// 8-bit weight of a fraction in [0, 1).
Expr Weight8(Expr f) { return cast<uint16_t>(cast<int32_t>(f * 255.0f)); }

// Grid positions are kept to +-1e9 before they are truncated, so that no
// descriptor or size can push a conversion out of the int32 range; every
// position a valid call uses lies well inside.
Expr Position(Expr p) { return clamp(p, -1.0e9f, 1.0e9f); }

class StructureMask : public Generator<StructureMask> {
 public:
  Input<Buffer<uint8_t, 2>> face_mask{"face_mask"};
  Input<Buffer<uint8_t, 3>> input{"input"};
  Input<int32_t> mask_height{"mask_height"};
  Input<int32_t> mask_width{"mask_width"};
  Output<Buffer<uint8_t, 2>> f225{"f225"};

  void generate() {
    Expr mw = mask_width, mh = mask_height;
    Expr fw = face_mask.dim(0).extent(), fh = face_mask.dim(1).extent();
    Expr w = input.dim(0).extent(), h = input.dim(1).extent();
    auto ratio = [](Expr num, Expr den) { return cast<float>(num - 1) / cast<float>(den - 1); };

    // Column tables: source column and fraction of each destination column.
    auto column_tables = [&](Func index, Func weight, Expr factor) {
      Expr pos = Position(cast<float>(x) * factor);
      index(x) = cast<int32_t>(pos);
      weight(x) = pos - cast<float>(index(x));
    };
    column_tables(face_mask_x_index, face_mask_x_weight, ratio(fw, mw));
    column_tables(input_x_index, input_x_weight, ratio(w, mw));
    column_tables(output_x_index, output_x_weight, ratio(mw, w));

    // Face mask down to mask resolution.
    {
      Expr i = face_mask_x_index(x);
      Expr wt = Weight8(face_mask_x_weight(x));
      Expr row = clamp(y, 0, fh - 1);
      face_mask_resampled_x(x, y) =
          Blend8(face_mask(clamp(i, 0, fw - 1), row), face_mask(clamp(i + 1, 0, fw - 1), row), wt);
      Expr pos = Position(ratio(fh, mh) * cast<float>(y));
      Expr r = cast<int32_t>(pos);
      downscaled_face_mask(x, y) =
          Blend8(face_mask_resampled_x(x, r), face_mask_resampled_x(x, r + 1),
                 Weight8(pos - cast<float>(r)));
    }

    // Image luminance down to mask resolution, then to -1 .. 1.
    {
      auto luminance = [&](Expr cx, Expr cy) {
        Expr s = cast<float>(input(cx, cy, 0)) * F32(0x3e59c27fu) +
                 cast<float>(input(cx, cy, 1)) * F32(0x3f371498u);
        s = s + cast<float>(input(cx, cy, 2)) * F32(0x3d93d60bu);
        return cast<uint8_t>(cast<int32_t>(s));
      };
      Expr i = input_x_index(x);
      Expr wt = Weight8(input_x_weight(x));
      Expr row = clamp(y, 0, h - 1);
      input_resampled_x(x, y) =
          Blend8(luminance(clamp(i, 0, w - 1), row), luminance(clamp(i + 1, 0, w - 1), row), wt);
      Expr pos = Position(cast<float>(y) * ratio(h, mh));
      Expr r = cast<int32_t>(pos);
      downscaled(x, y) = Blend8(input_resampled_x(x, r), input_resampled_x(x, r + 1),
                                Weight8(pos - cast<float>(r)));
      downscaled_float(x, y) = -1.0f + cast<float>(downscaled(x, y)) * F32(0x3c008081u);
    }

    // The filter bank: per wavelength, carrier along x and along y, even and
    // odd phase; the carrier pass comes before the Gaussian pass.
    struct Group {
      int taps;
      const float* even;
      const float* odd;
      const float* gauss;
      float weight;
      const char* x_pass1_name;
      const char* y_pass1_name;
    } groups[3] = {{17, pictorn_halide::kEven17, pictorn_halide::kOdd17, pictorn_halide::kGauss17,
                    5.0f, "f34", "f66"},
                   {21, pictorn_halide::kEven21, pictorn_halide::kOdd21, pictorn_halide::kGauss21,
                    6.0f, "f99", "f131"},
                   {23, pictorn_halide::kEven23, pictorn_halide::kOdd23, pictorn_halide::kGauss23,
                    7.0f, "f164", "f196"}};
    Expr weighted[3];
    for (int g = 0; g < 3; ++g) {
      const Group& grp = groups[g];
      const std::string n = std::to_string(grp.taps);
      Func energy_x{"gabor_energy_x" + n}, energy_y{"gabor_energy_y" + n};
      Func resp[2][2];  // [direction][phase]
      for (int phase = 0; phase < 2; ++phase) {
        const float* carrier = phase == 0 ? grp.even : grp.odd;
        const std::string p = phase == 0 ? "even" : "odd";
        // The even pass-1 planes carry the names their size reports use.
        const bool even = phase == 0;
        Func x_pass1{even ? grp.x_pass1_name : "gabor_x" + n + "_odd_pass1"};
        Func y_pass1{even ? grp.y_pass1_name : "gabor_y" + n + "_odd_pass1"};
        resp[0][phase] = Func("gabor_x" + n + "_" + p);
        resp[1][phase] = Func("gabor_y" + n + "_" + p);
        x_pass1(x, y) = RowPass(downscaled_float, carrier, grp.taps, mw);
        resp[0][phase](x, y) = ColumnPass(x_pass1, grp.gauss, grp.taps, mh);
        y_pass1(x, y) = ColumnPass(downscaled_float, carrier, grp.taps, mh);
        resp[1][phase](x, y) = RowPass(y_pass1, grp.gauss, grp.taps, mw);
        stages.insert(stages.end(), {x_pass1, y_pass1, resp[0][phase], resp[1][phase]});
      }
      for (int d = 0; d < 2; ++d) {
        Func& e = d == 0 ? energy_x : energy_y;
        Expr ev = resp[d][0](x, y), od = resp[d][1](x, y);
        e(x, y) = ev * ev + od * od;
        stages.push_back(e);
      }
      weighted[g] = grp.weight * max(energy_x(x, y), energy_y(x, y));
    }
    gabor_response(x, y) = min(max(max(weighted[0], weighted[1]), weighted[2]) * 465000.0f, 255.0f);

    // Faces remove up to their mask value from the response.
    {
      Expr g = gabor_response(x, y);
      Expr m = cast<float>(downscaled_face_mask(x, y));
      gabor_response_without_faces(x, y) = select(m > g, 0.0f, g - m);
    }

    // 15 x 15 mean, horizontal first, then the quadratic contrast step.
    std::vector<float> box(15, kBox15Tap);
    smoothed_x(x, y) = RowPass(gabor_response_without_faces, box.data(), 15, mw);
    smoothed(x, y) = ColumnPass(smoothed_x, box.data(), 15, mh);
    {
      Expr s = smoothed(x, y);
      structure_strength(x, y) = (s * s) * F32(0x3b808081u);
    }

    // Back up to the image's pixel grid: columns with float weights, rows
    // with 8-bit weights; output rows follow the input's height.
    {
      Expr i = output_x_index(x);
      Expr f = output_x_weight(x);
      Expr row = clamp(y, 0, mh - 1);
      Expr a = structure_strength(clamp(i, 0, mw - 1), row);
      Expr b = structure_strength(clamp(i + 1, 0, mw - 1), row);
      Expr v = (1.0f - f) * a + f * b;
      mask_resampled_x(x, y) = cast<uint8_t>(cast<int32_t>(v));
      Expr pos = Position(cast<float>(y) * ratio(mh, h));
      Expr r = cast<int32_t>(pos);
      f225(x, y) =
          Blend8(mask_resampled_x(x, r), mask_resampled_x(x, r + 1), Weight8(pos - cast<float>(r)));
    }
  }

  void schedule() {
    face_mask.dim(0).set_stride(1);
    input.dim(0).set_stride(1);
    f225.dim(0).set_stride(1);
    for (Func f : {face_mask_x_index, face_mask_x_weight, input_x_index, input_x_weight,
                   output_x_index, output_x_weight}) {
      f.compute_root().vectorize(x, 4);
    }
    std::vector<Func> planes = {face_mask_resampled_x,
                                downscaled_face_mask,
                                input_resampled_x,
                                downscaled,
                                downscaled_float,
                                gabor_response,
                                gabor_response_without_faces,
                                smoothed_x,
                                smoothed,
                                structure_strength,
                                mask_resampled_x};
    planes.insert(planes.end(), stages.begin(), stages.end());
    for (Func f : planes) f.compute_root().vectorize(x, 4).parallel(y);
    f225.vectorize(x, 4).parallel(y);
  }

 private:
  // sum_k src(clamp(x + k - r, 0, len - 1), y) * taps[k], taps in order.
  Expr RowPass(Func src, const float* taps, int n, Expr len) {
    int r = n / 2;
    Expr acc = 0.0f;
    for (int k = 0; k < n; ++k) acc = acc + src(clamp(x + (k - r), 0, len - 1), y) * taps[k];
    return acc;
  }
  Expr ColumnPass(Func src, const float* taps, int n, Expr len) {
    int r = n / 2;
    Expr acc = 0.0f;
    for (int k = 0; k < n; ++k) acc = acc + src(x, clamp(y + (k - r), 0, len - 1)) * taps[k];
    return acc;
  }

  Var x{"x"}, y{"y"};
  Func face_mask_x_index{"f11"}, face_mask_x_weight{"face_mask_x_weight"};
  Func input_x_index{"f2"}, input_x_weight{"input_x_weight"};
  Func output_x_index{"f227"}, output_x_weight{"output_x_weight"};
  Func face_mask_resampled_x{"f17"}, downscaled_face_mask{"downscaled_face_mask"};
  Func input_resampled_x{"f8"}, downscaled{"downscaled"}, downscaled_float{"f19"};
  Func gabor_response{"gabor_response"};
  Func gabor_response_without_faces{"gabor_response_without_faces"};
  Func smoothed_x{"f219"}, smoothed{"f223"}, structure_strength{"f224"};
  Func mask_resampled_x{"f233"};
  std::vector<Func> stages;
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::StructureMask, structure_mask)
