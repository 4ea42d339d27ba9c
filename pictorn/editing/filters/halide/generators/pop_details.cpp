// The two generated halves of the pop image's detail layer: the luminance of
// the photo, and the blend of each colour channel's detail against the
// smoothed luminance (optionally weighted by the structure mask).
#include "Halide.h"
#include "generators/float_bits.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

class PopLuminance : public Generator<PopLuminance> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Output<Buffer<uint8_t, 2>> luminance{"luminance"};

  void generate() {
    Expr l = (0.299f * cast<float>(input(x, y, 0)) + 0.587f * cast<float>(input(x, y, 1))) +
             0.114f * cast<float>(input(x, y, 2));
    luminance(x, y) = cast<uint8_t>(cast<int32_t>(clamp(l, 0.0f, 255.0f)));
  }

  void schedule() {
    Var yo{"yo"}, yi{"yi"};
    luminance.split(y, yo, yi, 16, TailStrategy::GuardWithIf).parallel(yo);
    luminance.specialize(luminance.dim(0).extent() >= 16).vectorize(x, 16, TailStrategy::ShiftInwards);
  }

 private:
  Var x{"x"}, y{"y"};
};

class PopDetailsBlend : public Generator<PopDetailsBlend> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Input<Buffer<uint8_t, 2>> luminance{"luminance"};
  Input<Buffer<uint8_t, 2>> smoothed_luminance{"smoothed_luminance"};
  Input<Buffer<uint8_t, 2>> mask{"mask"};
  Input<bool> use_structure_mask{"use_structure_mask"};
  Input<float> strength{"strength"};
  Output<Buffer<uint8_t, 3>> result{"result"};

  void generate() {
    // The gain of a pixel's detail by its smoothed and its own luminance.
    auto weight = [](Expr k) {
      Expr d = cast<float>(k) / 255.0f - 0.5f;
      return 0.275f - d * d;
    };
    remapping(s, l) = min((1.2f * weight(l)) / weight(s), 1.25f) - 1.0f;

    Expr lum = luminance(x, y), smooth = smoothed_luminance(x, y);
    Expr li = cast<int16_t>(lum), si = cast<int16_t>(smooth);
    Expr i = cast<int16_t>(input(x, y, c));
    Expr gain = remapping(cast<int32_t>(smooth), cast<int32_t>(lum));
    Expr inner = (li - si) + cast<int16_t>(cast<int32_t>(gain * cast<float>(i - li)));
    Expr plain = strength * cast<float>(inner);
    Expr masked = ((cast<float>(mask(x, y)) * strength) * cast<float>(inner)) * F32(0x3b808081);
    Expr r = select(use_structure_mask, masked, plain);
    // Held to +-1e9 before truncation, so that any strength stays in range;
    // a product that overflowed to infinity times no detail (NaN) is no
    // detail.
    Expr ri = select(is_nan(r), 0, cast<int32_t>(clamp(r, -1.0e9f, 1.0e9f)));
    result(x, y, c) = cast<uint8_t>(clamp(ri + 128, 0, 255));
  }

  void schedule() {
    Var yo{"yo"}, yi{"yi"};
    remapping.compute_root().bound(s, 0, 256).bound(l, 0, 256).vectorize(l, 16).parallel(s, 16);
    result.reorder(x, c, y).split(y, yo, yi, 16, TailStrategy::GuardWithIf).parallel(yo);
    result.specialize(result.dim(0).extent() >= 16).vectorize(x, 16, TailStrategy::ShiftInwards);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"}, s{"s"}, l{"l"};
  Func remapping{"pop_remapping"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::PopLuminance, pop_luminance)
HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::PopDetailsBlend, pop_details_blend)
