// The host's API-call logger, keeping the lines it is given (their level and
// text); the lowest level it wants is the one a test sets (at first: all).
#pragma once
#include <mutex>

#include "ApiCallLogger.h"
#include "support/capture_log.h"

namespace wayline_test {

class HostLog : public tq7Api::IApiCallLogger {
 public:
  // The start-up thread of an asynchronous start logs too.
  void Write(int32 level, const char* text, uint32 length) override {
    std::lock_guard<std::mutex> lock(m_lock);
    capture.Write(level, text, length);
  }
  int32 GetMinLevel() override { return minLevel; }
  CaptureLog capture;
  int32 minLevel = 0;

 private:
  std::mutex m_lock;
};

}  // namespace wayline_test
