// Error reporting of the image pipelines.
//
// The runtime's own error handler aborts the process; this one writes
// "Error: <message>" to the Android log under the tag "halide" and returns,
// so the pipeline hands its negative code back to the caller.
//
// The reporters below replace the runtime's versions whose texts differ from
// the messages this engine has always logged; the linker takes these strong
// definitions over the runtime's weak ones.
#include "runtime/error_reporting.h"

#include <android/log.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "HalideRuntime.h"

namespace pictorn_halide {

int ReportError(int code, const char* format, ...) {
  char message[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  halide_error(nullptr, message);
  return code;
}

namespace {
thread_local const char* t_nan_scalar = nullptr;
}  // namespace

NanScalarGuard::NanScalarGuard(const char* name, float* value) {
  if (std::isnan(*value)) {
    *value = std::numeric_limits<float>::infinity();
    t_nan_scalar = name;
    active_ = true;
  }
}

NanScalarGuard::~NanScalarGuard() {
  if (active_) t_nan_scalar = nullptr;
}

bool IsNanScalar(const char* name) {
  return t_nan_scalar && name && std::strcmp(t_nan_scalar, name) == 0;
}

namespace {

// Stage names that clash with names the generator made up internally carry a
// "$<n>" suffix in the generated code; the reports use the plain name.
std::string Plain(const char* name) {
  std::string out;
  for (const char* p = name ? name : ""; *p; ++p) {
    if (*p == '$' && p[1] >= '0' && p[1] <= '9') {
      while (p[1] >= '0' && p[1] <= '9') ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

}  // namespace
}  // namespace pictorn_halide

using pictorn_halide::Plain;
using pictorn_halide::ReportError;

extern "C" {

void halide_error(void* /*user_context*/, const char* message) {
  if (!message) message = "";
  char line[4096];
  size_t len = std::strlen(message);
  const char* end = (len > 0 && message[len - 1] == '\n') ? "" : "\n";
  std::snprintf(line, sizeof line, "Error: %s%s", message, end);
  __android_log_write(ANDROID_LOG_INFO, "halide", line);
}

int halide_error_buffer_argument_is_null(void* /*user_context*/, const char* buffer_name) {
  return ReportError(halide_error_code_buffer_argument_is_null, "Buffer argument %s is NULL",
                     Plain(buffer_name).c_str());
}

int halide_error_access_out_of_bounds(void* /*user_context*/, const char* func_name, int dimension,
                                      int min_touched, int max_touched, int min_valid,
                                      int max_valid) {
  if (min_touched < min_valid) {
    return ReportError(halide_error_code_access_out_of_bounds,
                       "%s is accessed at %d, which is before the min (%d) in dimension %d",
                       Plain(func_name).c_str(), min_touched, min_valid, dimension);
  }
  return ReportError(halide_error_code_access_out_of_bounds,
                     "%s is accessed at %d, which is beyond the max (%d) in dimension %d",
                     Plain(func_name).c_str(), max_touched, max_valid, dimension);
}

// The generated code passes the dimension variable first and the stage second.
int halide_error_explicit_bounds_too_small(void* /*user_context*/, const char* var_name,
                                           const char* func_name, int min_bound, int max_bound,
                                           int min_required, int max_required) {
  return ReportError(halide_error_code_explicit_bounds_too_small,
                     "Bounds given for %s in %s (from %d to %d) do not cover required region "
                     "(from %d to %d)",
                     Plain(var_name).c_str(), Plain(func_name).c_str(), min_bound, max_bound,
                     min_required, max_required);
}

int halide_error_buffer_allocation_too_large(void* /*user_context*/, const char* buffer_name,
                                             uint64_t allocation_size, uint64_t max_size) {
  return ReportError(halide_error_code_buffer_allocation_too_large,
                     "Total allocation for buffer %s is %llu, which exceeds the maximum size of "
                     "%llu",
                     Plain(buffer_name).c_str(), static_cast<unsigned long long>(allocation_size),
                     static_cast<unsigned long long>(max_size));
}

int halide_error_buffer_extents_too_large(void* /*user_context*/, const char* buffer_name,
                                          int64_t actual_size, int64_t max_size) {
  return ReportError(halide_error_code_buffer_extents_too_large,
                     "Product of extents for buffer %s is %lld, which exceeds the maximum size "
                     "of %lld",
                     Plain(buffer_name).c_str(), static_cast<long long>(actual_size),
                     static_cast<long long>(max_size));
}

int halide_error_constraint_violated(void* /*user_context*/, const char* var, int val,
                                     const char* constrained_var, int constrained_val) {
  return ReportError(halide_error_code_constraint_violated,
                     "Constraint violated: %s (%d) == %s (%d)", Plain(var).c_str(), val,
                     Plain(constrained_var).c_str(), constrained_val);
}

// The generated code passes the first and last coordinate of the constrained
// and of the required region. Where only the min is fixed, the constrained
// region is reported as ending where the required one ends.
int halide_error_constraints_make_required_region_smaller(void* /*user_context*/,
                                                          const char* buffer_name,
                                                          int /*dimension*/, int constrained_min,
                                                          int constrained_max, int required_min,
                                                          int required_max) {
  if (constrained_max - constrained_min == required_max - required_min) {
    constrained_max = required_max;
  }
  return ReportError(halide_error_code_constraints_make_required_region_smaller,
                     "Applying the constraints on %s to the required region made it smaller. "
                     "Required size: %d to %d. Constrained size: %d to %d.",
                     Plain(buffer_name).c_str(), required_min, required_max, constrained_min,
                     constrained_max);
}

// A NaN scalar must fail its upper bound first; the entry passes +inf in its
// place (see NanScalarGuard) and the report names the value the caller gave.
int halide_error_param_too_large_f64(void* /*user_context*/, const char* param_name, double val,
                                     double max_val) {
  char value[64];
  if (pictorn_halide::IsNanScalar(param_name)) {
    std::snprintf(value, sizeof value, "nan");
  } else {
    std::snprintf(value, sizeof value, "%e", val);
  }
  return ReportError(halide_error_code_param_too_large, "Parameter %s is %s but must be at most %e",
                     Plain(param_name).c_str(), value, max_val);
}

int halide_error_param_too_small_f64(void* /*user_context*/, const char* param_name, double val,
                                     double min_val) {
  return ReportError(halide_error_code_param_too_small,
                     "Parameter %s is %e but must be at least %e", Plain(param_name).c_str(), val,
                     min_val);
}

int halide_error_out_of_memory(void* /*user_context*/) {
  halide_error(nullptr, "Out of memory (halide_malloc returned NULL)");
  return halide_error_code_out_of_memory;
}

}  // extern "C"
