// Calls a generated pipeline on the engine's buffer_t descriptors.
//
// The generated pipelines take halide_buffer_t. LegacyFrame does, in order:
//  1. the null tests of the buffer arguments, in argument order (-12);
//  2. refuses a descriptor with a null host and a device handle (-34), which
//     is neither an image nor a bounds query;
//  3. unless some buffer is a bounds query, the element-size tests in
//     ascending byte order of the argument names (-3);
//  4. builds a halide_buffer_t of the declared type and dimensions for each;
// and, after the generated call, copies bounds-query answers back.
#ifndef PICTORN_HALIDE_RUNTIME_LEGACY_BUFFER_H
#define PICTORN_HALIDE_RUNTIME_LEGACY_BUFFER_H

#include <array>
#include <cstddef>
#include <initializer_list>

#include "HalideRuntime.h"
#include "pictorn_halide/buffer_t.h"

extern "C" int halide_error_bad_elem_size(void* user_context, const char* func_name,
                                          const char* type_name, int elem_size_given,
                                          int correct_elem_size);

namespace pictorn_halide {

enum class ElemType { kUInt8, kInt16, kInt32, kFloat32 };

struct LegacyArg {
  const char* name;
  buffer_t* buffer;
  ElemType type;
  int dimensions;
  bool output;
};

class LegacyFrame {
 public:
  static constexpr size_t kMaxArgs = 8;

  explicit LegacyFrame(std::initializer_list<LegacyArg> args);

  // Steps 1 to 4; 0 when the generated pipeline may be called.
  int Check();
  // The converted descriptor of argument i (argument order).
  halide_buffer_t* operator[](size_t i) { return &converted_[i]; }
  // Copies bounds-query answers back when result is 0; returns result.
  int Finish(int result);

 private:
  bool IsQuery(size_t i) const;

  std::array<LegacyArg, kMaxArgs> args_{};
  std::array<halide_buffer_t, kMaxArgs> converted_{};
  std::array<std::array<halide_dimension_t, 4>, kMaxArgs> dims_{};
  size_t count_ = 0;
  bool any_query_ = false;
};

}  // namespace pictorn_halide

#endif  // PICTORN_HALIDE_RUNTIME_LEGACY_BUFFER_H
