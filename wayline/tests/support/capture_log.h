// A log hook that keeps every line it is given, for tests that check what
// the engine logged. Thread-safe.
#pragma once
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Logger.h"

namespace wayline_test {

class CaptureLog : public tq7PLogInterface {
 public:
  void Write(int32 level, const char* text, uint32 length) override {
    std::lock_guard<std::mutex> g(m_mutex);
    lines.emplace_back(level, std::string(text, length));
  }
  int32 GetMinLevel() override { return minLevel; }
  // Lines that contain needle.
  int Count(const std::string& needle) { return CountIf(needle, [](int32) { return true; }); }
  // Lines of the level that contain needle.
  int CountLevel(int32 level, const std::string& needle) {
    return CountIf(needle, [level](int32 l) { return l == level; });
  }

  // Lines from index from on that contain needle, read while other
  // threads may still log.
  int CountSince(size_t from, const std::string& needle) {
    std::lock_guard<std::mutex> g(m_mutex);
    int n = 0;
    for (size_t i = from; i < lines.size(); ++i) n += lines[i].second.find(needle) != std::string::npos;
    return n;
  }

  std::vector<std::pair<int32, std::string>> lines;
  int32 minLevel = 0;

 private:
  template <typename LevelOk>
  int CountIf(const std::string& needle, LevelOk levelOk) {
    std::lock_guard<std::mutex> g(m_mutex);
    int n = 0;
    for (auto& l : lines) n += levelOk(l.first) && l.second.find(needle) != std::string::npos;
    return n;
  }

  std::mutex m_mutex;
};

}  // namespace wayline_test
