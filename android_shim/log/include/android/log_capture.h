// Host-only addition to the Android log stand-in: an in-process copy of the
// records, so that tests can read back exactly what was logged. While a
// capture runs, every record is still written to standard error (or to
// $ANDROID_LOG_FILE) and is also kept, as the same "<letter>/<tag>: <text>"
// line, until it is drained.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Starts keeping records (lines kept from an earlier capture are dropped).
void android_log_capture_start(void);
// Stops keeping records and drops the lines not yet drained.
void android_log_capture_stop(void);
// Hands over the lines kept since the start or the last drain, concatenated,
// each ending in '\n', and forgets them. The caller frees the result with
// free(); an empty string when nothing was kept, null only when memory
// runs out.
char* android_log_capture_drain(void);

#ifdef __cplusplus
}
#endif
