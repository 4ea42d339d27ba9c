// A log hook in front of another: it keeps every engine log line (from any
// thread) until drained and passes each on to the hook it replaced, at that
// hook's level; it takes every level.
#pragma once
#include <mutex>
#include <string>

#include "Platform/Logger.h"

namespace wayline_test {

// Keeps every engine log line (from any thread) and passes it on to the
// hook it replaced.
class ChainedEngineLog : public tq7PLogInterface {
 public:
  explicit ChainedEngineLog(tq7PLogInterface* next) : m_next(next) {}
  void Write(int32 level, const char* text, uint32 length) override {
    {
      std::lock_guard<std::mutex> g(m_mutex);
      m_text.append(text, length).append("\n");
    }
    if (m_next && m_next->GetMinLevel() <= level) m_next->Write(level, text, length);
  }
  int32 GetMinLevel() override { return TQ7_LOG_VERBOSE; }
  std::string Drain() {
    std::lock_guard<std::mutex> g(m_mutex);
    std::string out;
    out.swap(m_text);
    return out;
  }
  tq7PLogInterface* next() const { return m_next; }

 private:
  tq7PLogInterface* m_next;
  std::mutex m_mutex;
  std::string m_text;
};

}  // namespace wayline_test
