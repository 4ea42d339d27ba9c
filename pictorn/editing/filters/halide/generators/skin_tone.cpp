// Histograms of the skin pixels inside one box of a YCbCr image.
#include "Halide.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

// Row 0 counts the luma of the skin pixels, row 1 twice their chroma radius.
// A pixel is skin when its chroma lies in a ring of hues around orange and
// its luma is neither very dark nor very bright. The box is clipped to the
// image but always keeps at least its first column and row.
class SkinToneHistogram : public Generator<SkinToneHistogram> {
 public:
  Input<Buffer<uint8_t, 3>> input{"input"};
  Input<int32_t> min_x{"min_x"};
  Input<int32_t> min_y{"min_y"};
  Input<int32_t> width{"width"};
  Input<int32_t> height{"height"};
  Output<Buffer<int32_t, 2>> hist{"hist"};

  void generate() {
    Expr w = input.dim(0).extent(), h = input.dim(1).extent();
    auto end_of = [](Expr start, Expr span, Expr limit) {
      Expr end = min(cast<int64_t>(start) + cast<int64_t>(span), cast<int64_t>(limit));
      return cast<int32_t>(max(end, cast<int64_t>(1)));
    };
    Expr x0 = clamp(min_x, 0, w - 1), y0 = clamp(min_y, 0, h - 1);
    Expr x1 = end_of(min_x, width, w), y1 = end_of(min_y, height, h);
    RDom r(x0, x1 - x0, y0, y1 - y0);
    Expr luma = input(r.x, r.y, 0);
    Expr cb = cast<float>(input(r.x, r.y, 1)) - 127.5f;
    Expr cr = cast<float>(input(r.x, r.y, 2)) - 127.5f;
    Expr radius = sqrt(cb * cb + cr * cr);
    Expr angle = atan2(cr, cb);
    angle = select(angle < 0.0f, angle + 6.2831855f, angle);
    r.where(radius > 1.275f && radius < 76.5f && angle > 1.5f && angle < 2.5f && luma >= 39 && luma <= 178);
    hist(v, row) = 0;
    hist(clamp(cast<int32_t>(luma), 0, 255), 0) += 1;
    hist(clamp(cast<int32_t>(min(radius * 2.0f, 255.0f)), 0, 255), 1) += 1;
  }

  void schedule() {
    input.dim(0).set_stride(1);
    hist.dim(0).set_stride(1);
    hist.bound(v, 0, 256).bound(row, 0, 2);
  }

 private:
  Var v{"v"}, row{"row"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::SkinToneHistogram, skin_tone_histogram)
