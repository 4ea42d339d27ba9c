// Copy of an 8-bit four-dimensional image into another of any layout; every
// output element outside the input's region becomes 255.
#include "Halide.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

class CopyImageUint8Filter : public Generator<CopyImageUint8Filter> {
 public:
  Input<Buffer<uint8_t, 4>> copy_input{"copy_input"};
  Output<Buffer<uint8_t, 4>> copy_output{"copy_output"};

  void generate() {
    // Reads happen at coordinates clamped into the input's region, so the
    // input is never touched outside it; outside elements take 255.
    Func padded = BoundaryConditions::constant_exterior(copy_input, cast<uint8_t>(255));
    copy_output(x, y, c, w) = padded(x, y, c, w);
  }

  void schedule() {
    copy_input.dim(0).set_stride(Expr());
    copy_output.dim(0).set_stride(Expr());
    Expr large = min(copy_input.dim(0).extent(), copy_output.dim(0).extent()) >= 16 &&
                 min(copy_input.dim(1).extent(), copy_output.dim(1).extent()) >= 5;
    Expr in_dense = copy_input.dim(0).stride() == 1;
    Expr out_dense = copy_output.dim(0).stride() == 1;
    Var yo{"yo"}, yi{"yi"};
    // Bands of 4 rows of one plane per task, vectors of 16 columns; planes
    // one after another. The last band is cut short rather than shifted back,
    // so no row is written by two tasks. Narrow or short images are copied
    // serially.
    auto bands = [&](Stage s) {
      s.split(y, yo, yi, 4, TailStrategy::GuardWithIf).parallel(yo).vectorize(x, 16);
    };
    bands(copy_output.specialize(large && in_dense && out_dense));
    bands(copy_output.specialize(large && in_dense));
    bands(copy_output.specialize(large && out_dense));
    bands(copy_output.specialize(large));
  }

 private:
  Var x{"x"}, y{"y"}, c{"c"}, w{"w"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::CopyImageUint8Filter, copy_image_uint8_filter)
