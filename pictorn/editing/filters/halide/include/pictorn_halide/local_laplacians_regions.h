// Rows and columns the local-Laplacian members touch, from the region of
// their result alone.
#ifndef PICTORN_HALIDE_LOCAL_LAPLACIANS_REGIONS_H
#define PICTORN_HALIDE_LOCAL_LAPLACIANS_REGIONS_H

#include <algorithm>
#include <cstdint>

namespace pictorn_halide {

struct Range {
  int32_t lo;
  int32_t hi;
};

// The region arithmetic reaches up to 2^11 beyond the result's first and
// last coordinate; results that close to the int32 limits are refused.
inline bool RegionIsWorkable(int32_t min, int32_t extent) {
  const int64_t margin = int64_t{1} << 11;
  const int64_t lo = min, hi = int64_t{min} + extent - 1;
  auto inside = [&](int64_t v) { return v > INT32_MIN + margin && v < INT32_MAX - margin; };
  return inside(lo) && inside(hi);
}

// The range written when [lo, hi] is computed in blocks of 16 that end at hi.
inline Range Written(Range r) { return {std::min(r.lo, r.hi - 15), r.hi}; }

struct LocalLaplacianRegions {
  // `vector_form`: the result is written in vectors of 16 columns.
  LocalLaplacianRegions(int levels, int32_t x_min, int32_t x_extent, int32_t y_min,
                        int32_t y_extent, bool vector_form, int32_t width, int32_t height) {
    Range rx{x_min, x_min + x_extent - 1}, ry{y_min, y_min + y_extent - 1};
    touched_x = vector_form ? Written(rx) : rx;
    touched_y = Written(ry);
    input_x = Clamp(Read(levels, touched_x), width);
    input_y = Clamp(Read(levels, touched_y), height);
  }

  // Output level j computes [(a - (2^(j+1) - 2)) >> j, (b + 2^(j+1) - 2) >> j].
  static Range OutputLevel(int j, Range touched) {
    const int32_t offset = (2 << j) - 2;
    return {(touched.lo - offset) >> j, (touched.hi + offset) >> j};
  }

  // What the pipeline reads of the input on one axis, before the clamp.
  static Range Read(int levels, Range touched) {
    if (levels <= 1) return touched;
    const int t = levels - 1;
    Range top = OutputLevel(t, touched);
    const int32_t scale = 1 << (t - 1);
    Range first = Written({top.lo * scale, (top.hi + 1) * scale - 1});
    return {2 * first.lo, 2 * first.hi + 1};
  }

  // Lower bound last: an empty image (size 0 or less) leaves coordinate 0.
  static Range Clamp(Range r, int32_t size) {
    auto c = [size](int32_t v) { return std::max(std::min(v, size - 1), 0); };
    return {c(r.lo), c(r.hi)};
  }

  Range touched_x, touched_y;
  Range input_x, input_y;
};

}  // namespace pictorn_halide

#endif  // PICTORN_HALIDE_LOCAL_LAPLACIANS_REGIONS_H
