// A log hook as an application installs one: the platform hands it the
// lines from its minimum level up; it writes them to a stream, one a line,
// or drops them when it has none.
#pragma once
#include <cstdio>

#include "Platform/Logger.h"

namespace wayline_test {

class LevelLog : public tq7PLogInterface {
 public:
  explicit LevelLog(int32 minLevel, std::FILE* out = nullptr) : m_minLevel(minLevel), m_out(out) {}
  void Write(int32, const char* text, uint32 length) override {
    if (!m_out) return;
    std::fwrite(text, 1, length, m_out);
    std::fputc('\n', m_out);
  }
  int32 GetMinLevel() override { return m_minLevel; }

 private:
  int32 m_minLevel;
  std::FILE* m_out;
};

}  // namespace wayline_test
