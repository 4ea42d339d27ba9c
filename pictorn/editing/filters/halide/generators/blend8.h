// The 8-bit blend of the pipelines, in 16-bit lanes.
#ifndef PICTORN_HALIDE_GENERATORS_BLEND8_H
#define PICTORN_HALIDE_GENERATORS_BLEND8_H

#include "Halide.h"

namespace pictorn_halide_generators {

// (a * (255 - w) + b * w) / 255 rounded to nearest, for 8-bit a and b and a
// weight w of 0 .. 255: t = a * (255 - w) + b * w + 128, then
// (t + (t >> 8)) >> 8.
inline Halide::Expr Blend8(Halide::Expr a, Halide::Expr b, Halide::Expr w) {
  using Halide::cast;
  Halide::Expr t =
      cast<uint16_t>(a) * (cast<uint16_t>(255) - w) + cast<uint16_t>(b) * w + cast<uint16_t>(128);
  return cast<uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace pictorn_halide_generators

#endif  // PICTORN_HALIDE_GENERATORS_BLEND8_H
