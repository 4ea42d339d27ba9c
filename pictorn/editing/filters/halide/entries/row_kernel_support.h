// What the entries' AVX2 row kernels share: the processor check and the
// buffer sizes the generated pipelines accept.
#ifndef PICTORN_HALIDE_ENTRIES_ROW_KERNEL_SUPPORT_H
#define PICTORN_HALIDE_ENTRIES_ROW_KERNEL_SUPPORT_H

#include <cstdint>

#include "HalideRuntime.h"

namespace pictorn_halide {

inline bool HasAvx2() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return bool(__builtin_cpu_supports("avx2"));
  }();
  return avx2;
}

// The sizes the generated pipelines accept: each dimension's span and the
// element count under 2^31.
inline bool SizeAccepted(const halide_buffer_t* b) {
  int64_t count = 1;
  for (int d = 0; d < b->dimensions; ++d) {
    int64_t span = static_cast<int64_t>(b->dim[d].extent) * b->dim[d].stride;
    if (span > INT32_MAX || span < -static_cast<int64_t>(INT32_MAX)) return false;
    count *= b->dim[d].extent;
    if (count > INT32_MAX) return false;
  }
  return true;
}

}  // namespace pictorn_halide

#endif  // PICTORN_HALIDE_ENTRIES_ROW_KERNEL_SUPPORT_H
