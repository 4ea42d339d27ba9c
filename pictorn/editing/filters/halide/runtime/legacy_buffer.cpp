/*
 * Adapts buffer_t arguments to a generated pipeline that takes halide_buffer_t. The constructor
 * copies the argument list, Check validates it and fills the converted descriptors, the caller
 * passes those to the pipeline, and Finish carries bounds answers back. Check has to run before
 * Finish because it records whether a buffer is a query. The converted descriptors point into the
 * frame's own dimension arrays, so the frame must stay in place until the call is over.
 */
#include "runtime/legacy_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/error_reporting.h"

extern "C" int halide_error_bad_elem_size(void* /*user_context*/, const char* func_name,
                                          const char* type_name, int elem_size_given,
                                          int correct_elem_size) {
  return pictorn_halide::ReportError(
      halide_error_code_bad_type,
      "%s has type %s but elem_size of the buffer passed in is %d instead of %d", func_name,
      type_name, elem_size_given, correct_elem_size);
}

namespace pictorn_halide {
namespace {

// The pipeline type, its name in reports and its size in bytes.
struct ElemInfo {
  halide_type_t type;
  const char* name;
  int size;
};

// kUInt8 leaves the switch so that the last return serves it as well as a value outside the enum.
ElemInfo Info(ElemType type) {
  switch (type) {
    case ElemType::kUInt8:
      break;
    case ElemType::kInt16:
      return {halide_type_t(halide_type_int, 16), "int16", 2};
    case ElemType::kInt32:
      return {halide_type_t(halide_type_int, 32), "int32", 4};
    case ElemType::kFloat32:
      return {halide_type_t(halide_type_float, 32), "float32", 4};
  }
  return {halide_type_t(halide_type_uint, 8), "uint8", 1};
}

}  // namespace

LegacyFrame::LegacyFrame(std::initializer_list<LegacyArg> args) {
  for (const LegacyArg& arg : args) {
    // The arrays have kMaxArgs entries, so count_ stops there and stays a valid bound for every
    // later loop.
    if (count_ == kMaxArgs) break;
    args_[count_++] = arg;
  }
}

bool LegacyFrame::IsQuery(size_t i) const {
  return args_[i].buffer->host == nullptr && args_[i].buffer->dev == 0;
}

int LegacyFrame::Check() {
  // This loop runs to its end before the next one starts, since IsQuery and the host test
  // dereference the buffers.
  for (size_t i = 0; i < count_; ++i) {
    if (!args_[i].buffer) return halide_error_buffer_argument_is_null(nullptr, args_[i].name);
  }
  for (size_t i = 0; i < count_; ++i) {
    if (args_[i].buffer->host == nullptr && args_[i].buffer->dev != 0) {
      return halide_error_host_is_null(nullptr, args_[i].name);
    }
    // One query makes the whole call a query, and then the element sizes of the other buffers go
    // untested too.
    any_query_ = any_query_ || IsQuery(i);
  }
  if (!any_query_) {
    // Indexes are sorted rather than args_, because converted_ and operator[] go by argument
    // position. With arguments "output" and "input" both of a wrong size, "input" is the one
    // reported.
    std::array<size_t, kMaxArgs> order{};
    for (size_t i = 0; i < count_; ++i) order[i] = i;
    std::sort(order.begin(), order.begin() + count_,
              [this](size_t a, size_t b) { return std::strcmp(args_[a].name, args_[b].name) < 0; });
    for (size_t k = 0; k < count_; ++k) {
      const LegacyArg& arg = args_[order[k]];
      const ElemInfo info = Info(arg.type);
      if (arg.buffer->elem_size != info.size) {
        char display[128];
        std::snprintf(display, sizeof display, "%s buffer %s", arg.output ? "Output" : "Input",
                      arg.name);
        return halide_error_bad_elem_size(nullptr, display, info.name, arg.buffer->elem_size,
                                          info.size);
      }
    }
  }
  for (size_t i = 0; i < count_; ++i) {
    const buffer_t& legacy = *args_[i].buffer;
    halide_buffer_t& hb = converted_[i];
    hb = halide_buffer_t{};
    hb.host = legacy.host;
    hb.type = Info(args_[i].type).type;
    hb.dimensions = args_[i].dimensions;
    hb.dim = dims_[i].data();
    for (int d = 0; d < args_[i].dimensions; ++d) {
      // dims_ has four entries per argument, so an argument may declare at most 4 dimensions.
      dims_[i][d] = halide_dimension_t(legacy.min[d], legacy.extent[d], legacy.stride[d]);
    }
  }
  return 0;
}

int LegacyFrame::Finish(int result) {
  if (result != 0 || !any_query_) return result;
  for (size_t i = 0; i < count_; ++i) {
    // The pipeline worked on converted_, so the caller's descriptor still has its null host and is
    // recognised as a query.
    if (!IsQuery(i)) continue;
    buffer_t& legacy = *args_[i].buffer;
    const halide_buffer_t& hb = converted_[i];
    for (int d = 0; d < 4; ++d) {
      // Slots past the declared dimensions are cleared: a 2-dimensional argument gets 0 in slots 2
      // and 3.
      bool has = d < hb.dimensions;
      legacy.min[d] = has ? hb.dim[d].min : 0;
      legacy.extent[d] = has ? hb.dim[d].extent : 0;
      legacy.stride[d] = has ? hb.dim[d].stride : 0;
    }
    legacy.elem_size = Info(args_[i].type).size;
  }
  return result;
}

}  // namespace pictorn_halide
