// Reporters of the image pipelines that the pipeline runtime does not have.
#ifndef PICTORN_HALIDE_RUNTIME_ERROR_REPORTING_H
#define PICTORN_HALIDE_RUNTIME_ERROR_REPORTING_H

namespace pictorn_halide {

// Formats a message, hands it to the pipelines' error handler and returns code.
int ReportError(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace pictorn_halide

#endif  // PICTORN_HALIDE_RUNTIME_ERROR_REPORTING_H
