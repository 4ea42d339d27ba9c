// A progress listener that records what it is told, in order, as text:
// "start 1" (or "start 0"), "progress N", "status", "complete N"; the
// percentages, the last completion code (1 until one comes) and whether
// it carried a message apart. Its progress interval is the interface's
// own (200 ms) until a test sets `interval`. Called on one thread at a time.
#pragma once
#include <string>
#include <vector>

#include "Platform/Internet/ProgressListener.h"

namespace wayline_test {

class ProgressCalls : public tq7Api::IProgressListener {
 public:
  void NotifyStart(bool value) override { calls.push_back(value ? "start 1" : "start 0"); }
  int GetProgressInterval() override { return interval; }
  void NotifyProgress(int value) override {
    calls.push_back("progress " + std::to_string(value));
    percents.push_back(value);
  }
  void NotifyStatusChanged() override { calls.push_back("status"); }
  void NotifyComplete(int code, const tq7Api::IString* message) override {
    calls.push_back("complete " + std::to_string(code));
    result = code;
    hadMessage = message != nullptr;
  }
  // The calls but those whose text begins with the word ("progress", ...).
  std::vector<std::string> Without(const std::string& word) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.compare(0, word.size(), word) != 0) out.push_back(c);
    return out;
  }

  std::vector<std::string> calls;
  std::vector<int> percents;
  int result = 1;
  bool hadMessage = false;
  int interval = 200;
};

}  // namespace wayline_test
