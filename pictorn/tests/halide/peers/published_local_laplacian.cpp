// The local Laplacian filter as published with Halide (Paris, Hasinoff and
// Kautz's algorithm in the form of the Halide paper's application), on one
// 8-bit plane, as the benchmarks' peer of the photo engine's fixed-point
// filter.
//
// Kept as published: float pyramids, the [1 3 3 1] / 8 downsampling and the
// linear upsampling, the processed Gaussian pyramids built from a lookup
// table with 256 entries per intensity level, the per-pixel interpolation
// between the two nearest processed pyramids, and the CPU schedule.
// Changed so that both sides compute the same thing: the input and output are
// one 8-bit plane instead of 16-bit colour (no colour reintroduction), and the
// table holds the engine's tone curve (sigma, alpha, beta) instead of the
// paper application's fx * exp(-fx^2 / 2) detail curve, each processed level
// held to 0 .. 1 as the engine's 8-bit remapping is.
#include "Halide.h"

namespace {

using namespace Halide;

Var x("x"), y("y"), k("k");

Func Downsample(Func f) {
  Func downx("downx"), downy("downy");
  downx(x, y, _) = (f(2 * x - 1, y, _) + 3.0f * (f(2 * x, y, _) + f(2 * x + 1, y, _)) +
                    f(2 * x + 2, y, _)) / 8.0f;
  downy(x, y, _) = (downx(x, 2 * y - 1, _) + 3.0f * (downx(x, 2 * y, _) + downx(x, 2 * y + 1, _)) +
                    downx(x, 2 * y + 2, _)) / 8.0f;
  return downy;
}

Func Upsample(Func f) {
  Func upx("upx"), upy("upy");
  upx(x, y, _) = lerp(f((x + 1) / 2 - 1, y, _), f((x + 1) / 2, y, _), ((x % 2) * 2 + 1) / 4.0f);
  upy(x, y, _) = lerp(upx(x, (y + 1) / 2 - 1, _), upx(x, (y + 1) / 2, _), ((y % 2) * 2 + 1) / 4.0f);
  return upy;
}

class PublishedLocalLaplacian : public Generator<PublishedLocalLaplacian> {
 public:
  static constexpr int kMaxLevels = 12;
  GeneratorParam<int> pyramid_levels{"pyramid_levels", 8, 1, kMaxLevels};

  Input<Buffer<uint8_t, 2>> input{"input"};
  // The number of intensity levels (processed pyramids).
  Input<int> levels{"levels"};
  Input<float> sigma{"sigma"};
  Input<float> alpha{"alpha"};
  Input<float> beta{"beta"};
  Output<Buffer<uint8_t, 2>> output{"output"};

  void generate() {
    const int J = pyramid_levels;

    // The tone curve as a lookup table over the distance to a level, 256
    // entries per intensity level.
    Var t("t");
    {
      Expr d = cast<float>(t) / (256.0f * cast<float>(levels - 1));
      Expr ad = abs(d);
      Expr s = select(d < 0.0f, -1.0f, 1.0f);
      remap(t) = select(ad < sigma, s * sigma * pow(ad / sigma, alpha), s * (sigma + beta * (ad - sigma)));
    }

    Func clamped = BoundaryConditions::repeat_edge(input);
    gray(x, y) = cast<float>(clamped(x, y)) / 255.0f;

    // The processed Gaussian pyramids, one per intensity level.
    Expr level = cast<float>(k) * (1.0f / cast<float>(levels - 1));
    Expr idx = gray(x, y) * cast<float>(levels - 1) * 256.0f;
    idx = clamp(cast<int>(idx), 0, (levels - 1) * 256);
    gPyramid[0](x, y, k) = clamp(level + remap(idx - 256 * k), 0.0f, 1.0f);
    for (int j = 1; j < J; j++) gPyramid[j](x, y, k) = Downsample(gPyramid[j - 1])(x, y, k);

    // Their Laplacian pyramids.
    Func lPyramid[kMaxLevels];
    lPyramid[J - 1](x, y, k) = gPyramid[J - 1](x, y, k);
    for (int j = J - 2; j >= 0; j--)
      lPyramid[j](x, y, k) = gPyramid[j](x, y, k) - Upsample(gPyramid[j + 1])(x, y, k);

    // The Gaussian pyramid of the input.
    inGPyramid[0](x, y) = gray(x, y);
    for (int j = 1; j < J; j++) inGPyramid[j](x, y) = Downsample(inGPyramid[j - 1])(x, y);

    // The output's Laplacian pyramid: per pixel, the two processed pyramids
    // around the input's own value, linearly interpolated.
    Func outLPyramid[kMaxLevels];
    for (int j = 0; j < J; j++) {
      Expr lv = inGPyramid[j](x, y) * cast<float>(levels - 1);
      Expr li = clamp(cast<int>(lv), 0, levels - 2);
      Expr lf = lv - cast<float>(li);
      outLPyramid[j](x, y) = (1.0f - lf) * lPyramid[j](x, y, li) + lf * lPyramid[j](x, y, li + 1);
    }

    // Collapsed into the output's Gaussian pyramid.
    outGPyramid[J - 1](x, y) = outLPyramid[J - 1](x, y);
    for (int j = J - 2; j >= 0; j--)
      outGPyramid[j](x, y) = Upsample(outGPyramid[j + 1])(x, y) + outLPyramid[j](x, y);

    output(x, y) = cast<uint8_t>(clamp(outGPyramid[0](x, y), 0.0f, 1.0f) * 255.0f + 0.5f);
  }

  void schedule() {
    const int J = pyramid_levels;
    // The published CPU schedule.
    remap.compute_root();
    Var yo("yo");
    output.split(y, yo, y, 64).parallel(yo).vectorize(x, 8);
    gray.compute_root().parallel(y, 32).vectorize(x, 8);
    for (int j = 1; j < std::min(5, J); j++) {
      inGPyramid[j].compute_root().parallel(y, 32).vectorize(x, 8);
      gPyramid[j].compute_root().reorder_storage(x, k, y).reorder(k, y).parallel(y, 8).vectorize(x, 8);
      outGPyramid[j].store_at(output, yo).compute_at(output, y).fold_storage(y, 4).vectorize(x, 8);
    }
    outGPyramid[0].compute_at(output, y).vectorize(x, 8);
    for (int j = 5; j < J; j++) {
      inGPyramid[j].compute_root();
      gPyramid[j].compute_root().parallel(k);
      outGPyramid[j].compute_root();
    }
  }

 private:
  Func remap{"remap"}, gray{"gray"};
  Func gPyramid[kMaxLevels], inGPyramid[kMaxLevels], outGPyramid[kMaxLevels];
};

}  // namespace

HALIDE_REGISTER_GENERATOR(PublishedLocalLaplacian, published_local_laplacian)
