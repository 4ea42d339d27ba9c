// The Android log records captured since the last call, as one text.
#pragma once
#include <android/log_capture.h>
#include <stdlib.h>

#include <string>

inline std::string DrainedLog() {
  char* text = android_log_capture_drain();
  std::string out = text ? text : "";
  free(text);
  return out;
}
