// The host's API-call logger behind the engine's log: it keeps every line it
// is given, with its level, from any thread (the start-up thread of an
// asynchronous start logs too); the lowest level it wants is the one a test
// sets (at first: all).
#pragma once
#include <ApiCallLogger.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/capture_log.h"

namespace wayline_test {

class HostLog : public tq7Api::IApiCallLogger {
 public:
  void Write(int32 level, const char* text, uint32 length) override {
    std::lock_guard<std::mutex> lock(m_lock);
    capture.Write(level, text, length);
  }
  int32 GetMinLevel() override { return minLevel; }
  // Forgets the lines kept so far.
  void Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    capture.lines.clear();
  }
  // The lines kept, each as "<level> <text>".
  std::vector<std::string> Records() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::string> out;
    for (const auto& l : capture.lines) out.push_back(std::to_string(l.first) + " " + l.second);
    return out;
  }
  CaptureLog capture;
  int32 minLevel = 0;

 private:
  std::mutex m_lock;
};

}  // namespace wayline_test
