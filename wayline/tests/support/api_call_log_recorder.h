// An application's API call logger: every record it is given, "<level>
// <text>", from any thread; it takes every level.
#pragma once
#include <ApiCallLogger.h>

#include <mutex>
#include <string>
#include <vector>

namespace wayline_test {

// The host's logger behind the engine's log: every record it is given.
class ApiCallLogRecorder : public tq7Api::IApiCallLogger {
 public:
  void Write(int level, const char* text, unsigned length) override {
    std::lock_guard<std::mutex> lock(m);
    records.push_back(std::to_string(level) + " " + std::string(text, length));
  }
  int GetMinLevel() override { return 0; }
  std::mutex m;
  std::vector<std::string> records;
};

}  // namespace wayline_test
