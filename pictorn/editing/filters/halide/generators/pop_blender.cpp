// The pop adjustment of the result render: the prepared pop image, centred
// on 128, added to the input with a strength that is lower on faces.
#include "Halide.h"
#include "generators/float_bits.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

class PopBlender : public Generator<PopBlender> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  // Channels 0 to 2: the pop image; channel 3: the face weight (0 on faces).
  Input<Buffer<uint8_t, 3>> pop_and_face_mask{"pop_and_face_mask"};
  Input<float> max_face_strength{"max_face_strength", 0.0f, 0.0f, 2.0f};
  Input<float> strength{"strength", 0.0f, 0.0f, 2.0f};
  Output<Buffer<uint8_t, 3>> result{"result"};

  void generate() {
    Expr a = cast<float>(pop_and_face_mask(x, y, 3));
    Expr t = a * (strength - max_face_strength);
    t = t * F32(0x3b808081u);  // 1 / 255
    t = t + max_face_strength;
    Expr k = min(t, strength);
    Expr u = cast<float>(input(x, y, c)) + k * (cast<float>(pop_and_face_mask(x, y, c)) - 128.0f);
    result(x, y, c) = cast<uint8_t>(clamp(u, 0.0f, 255.0f));
  }

  void schedule() {
    input.dim(0).set_stride(1);
    pop_and_face_mask.dim(0).set_stride(1);
    result.dim(0).set_stride(1);
    // The whole input, exactly three channels.
    result.bound(x, 0, input.dim(0).extent())
        .bound(y, 0, input.dim(1).extent())
        .bound(c, 0, 3);
    Var xo{"xo"}, xi{"xi"};
    result.reorder(x, y, c)
        .split(x, xo, xi, 4, TailStrategy::ShiftInwards)
        .vectorize(xi)
        .parallel(y);
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::PopBlender, pop_blender)
