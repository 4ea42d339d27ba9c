// Reads back what the engine wrote to the Android log during a test.
#pragma once

#include <android/log_capture.h>

#include <cstdlib>
#include <string>

namespace pictorn_test {

class LogCapture {
 public:
  LogCapture() { android_log_capture_start(); }
  ~LogCapture() { android_log_capture_stop(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The "<letter>/<tag>: <text>" lines since the start or the last Drain.
  std::string Drain() {
    char* text = android_log_capture_drain();
    std::string out = text ? text : "";
    std::free(text);
    return out;
  }
};

}  // namespace pictorn_test
