// The face protection of the pop effect: 0 inside the faces' boxes, rising
// with the distance from the nearest box to 255 at a tenth of the image.
#include <cfloat>

#include "Halide.h"

namespace pictorn_halide_generators {
namespace {

using namespace Halide;

class PopFaceProtectionMask : public Generator<PopFaceProtectionMask> {
 public:
  Input<int32_t> width{"width"};
  Input<int32_t> height{"height"};
  Input<Buffer<float, 2>> face_bounding_boxes{"face_bounding_boxes"};
  Input<int32_t> num_faces{"num_faces"};
  Output<Buffer<uint8_t, 2>> mask{"mask"};

  void generate() {
    Expr u = cast<float>(x) / cast<float>(width), v = cast<float>(y) / cast<float>(height);
    RDom f(0, num_faces);
    Expr x0 = face_bounding_boxes(0, f), y0 = face_bounding_boxes(1, f);
    Expr x1 = face_bounding_boxes(2, f), y1 = face_bounding_boxes(3, f);
    Expr du = u - clamp(u, x0, x1), dv = v - clamp(v, y0, y1);
    nearest(x, y) = FLT_MAX;
    nearest(x, y) = min(nearest(x, y), du * du + dv * dv);
    mask(x, y) = cast<uint8_t>(255.0f * min(10.0f * sqrt(nearest(x, y)), 1.0f));
  }

  void schedule() {
    face_bounding_boxes.dim(0).set_stride(1);
    mask.dim(0).set_stride(1);
    nearest.compute_at(mask, y);
    mask.parallel(y);
  }

 private:
  Var x{"x"}, y{"y"};
  Func nearest{"nearest"};
};

}  // namespace
}  // namespace pictorn_halide_generators

HALIDE_REGISTER_GENERATOR(pictorn_halide_generators::PopFaceProtectionMask, pop_face_protection_mask)
