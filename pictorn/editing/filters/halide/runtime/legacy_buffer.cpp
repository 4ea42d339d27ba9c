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

halide_type_t HalideType(ElemType type) {
  switch (type) {
    case ElemType::kUInt8:
      return halide_type_t(halide_type_uint, 8);
    case ElemType::kInt32:
      return halide_type_t(halide_type_int, 32);
    case ElemType::kFloat32:
      return halide_type_t(halide_type_float, 32);
  }
  return halide_type_t(halide_type_uint, 8);
}

const char* TypeName(ElemType type) {
  switch (type) {
    case ElemType::kUInt8:
      return "uint8";
    case ElemType::kInt32:
      return "int32";
    case ElemType::kFloat32:
      return "float32";
  }
  return "uint8";
}

int ElemSize(ElemType type) { return type == ElemType::kUInt8 ? 1 : 4; }

}  // namespace

LegacyFrame::LegacyFrame(std::initializer_list<LegacyArg> args) {
  for (const LegacyArg& arg : args) {
    if (count_ == kMaxArgs) break;
    args_[count_++] = arg;
  }
}

bool LegacyFrame::IsQuery(size_t i) const {
  return args_[i].buffer->host == nullptr && args_[i].buffer->dev == 0;
}

int LegacyFrame::Check() {
  for (size_t i = 0; i < count_; ++i) {
    if (!args_[i].buffer) return halide_error_buffer_argument_is_null(nullptr, args_[i].name);
  }
  for (size_t i = 0; i < count_; ++i) {
    if (args_[i].buffer->host == nullptr && args_[i].buffer->dev != 0) {
      return halide_error_host_is_null(nullptr, args_[i].name);
    }
    any_query_ = any_query_ || IsQuery(i);
  }
  if (!any_query_) {
    std::array<size_t, kMaxArgs> order{};
    for (size_t i = 0; i < count_; ++i) order[i] = i;
    std::sort(order.begin(), order.begin() + count_,
              [this](size_t a, size_t b) { return std::strcmp(args_[a].name, args_[b].name) < 0; });
    for (size_t k = 0; k < count_; ++k) {
      const LegacyArg& arg = args_[order[k]];
      int required = ElemSize(arg.type);
      if (arg.buffer->elem_size != required) {
        char display[128];
        std::snprintf(display, sizeof display, "%s buffer %s", arg.output ? "Output" : "Input",
                      arg.name);
        return halide_error_bad_elem_size(nullptr, display, TypeName(arg.type),
                                          arg.buffer->elem_size, required);
      }
    }
  }
  for (size_t i = 0; i < count_; ++i) {
    const buffer_t& legacy = *args_[i].buffer;
    halide_buffer_t& hb = converted_[i];
    hb = halide_buffer_t{};
    hb.host = legacy.host;
    hb.type = HalideType(args_[i].type);
    hb.dimensions = args_[i].dimensions;
    hb.dim = dims_[i].data();
    for (int d = 0; d < args_[i].dimensions; ++d) {
      dims_[i][d] = halide_dimension_t(legacy.min[d], legacy.extent[d], legacy.stride[d]);
    }
  }
  return 0;
}

int LegacyFrame::Finish(int result) {
  if (result != 0 || !any_query_) return result;
  for (size_t i = 0; i < count_; ++i) {
    if (!IsQuery(i)) continue;
    buffer_t& legacy = *args_[i].buffer;
    const halide_buffer_t& hb = converted_[i];
    for (int d = 0; d < 4; ++d) {
      bool has = d < hb.dimensions;
      legacy.min[d] = has ? hb.dim[d].min : 0;
      legacy.extent[d] = has ? hb.dim[d].extent : 0;
      legacy.stride[d] = has ? hb.dim[d].stride : 0;
    }
    legacy.elem_size = ElemSize(args_[i].type);
  }
  return result;
}

}  // namespace pictorn_halide
