// Reporters of the image pipelines that the pipeline runtime does not have.
#ifndef PICTORN_HALIDE_RUNTIME_ERROR_REPORTING_H
#define PICTORN_HALIDE_RUNTIME_ERROR_REPORTING_H

namespace pictorn_halide {

// Formats a message, hands it to the pipelines' error handler and returns code.
int ReportError(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The generated range tests of float scalars let a NaN pass the upper bound.
// While a guard lives, a NaN scalar is passed on as +inf, so that it fails
// the upper bound first, and its report names the value as "nan".
class NanScalarGuard {
 public:
  NanScalarGuard(const char* name, float* value);
  ~NanScalarGuard();
  NanScalarGuard(const NanScalarGuard&) = delete;
  NanScalarGuard& operator=(const NanScalarGuard&) = delete;

 private:
  bool active_ = false;
};

// True while a guard for the scalar `name` is replacing a NaN on this thread.
bool IsNanScalar(const char* name);

}  // namespace pictorn_halide

#endif  // PICTORN_HALIDE_RUNTIME_ERROR_REPORTING_H
