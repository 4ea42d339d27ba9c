// Log lines and the published progress/result property.
#pragma once
#include <cstdint>

namespace flashferry {

inline constexpr const char* kProgressProperty = "persist.sys.extmddlprogress";
inline constexpr const char* kLogTag = "Quaylift";

// Formats one log line (at most 511 characters) and writes it to the Android
// log at error priority.
void log_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Publishes "<progress>_<result>" when the progress changes; returns the
// property setter's result (0 when nothing was published).
int SetDownloadProgress(int progress);
// Records the result and always publishes it with the last progress.
int SetDownloadResult(int result);

}  // namespace flashferry
