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

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

}  // namespace pictorn_halide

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
  return pictorn_halide::ReportError(halide_error_code_buffer_argument_is_null,
                                     "Buffer argument %s is NULL", buffer_name);
}

int halide_error_constraints_make_required_region_smaller(
    void* /*user_context*/, const char* buffer_name, int /*dimension*/, int constrained_min,
    int constrained_extent, int required_min, int required_extent) {
  int required_max = required_min + required_extent - 1;
  int constrained_max = constrained_min + constrained_extent - 1;
  return pictorn_halide::ReportError(
      halide_error_code_constraints_make_required_region_smaller,
      "Applying the constraints on %s to the required region made it smaller. "
      "Required size: %d to %d. Constrained size: %d to %d.",
      buffer_name, required_min, required_max, constrained_min, constrained_max);
}

int halide_error_out_of_memory(void* /*user_context*/) {
  halide_error(nullptr, "Out of memory (halide_malloc returned NULL)");
  return halide_error_code_out_of_memory;
}

}  // extern "C"
