// The logger's hook that captures every line and, when the logger deletes
// it, tells the test so together with the last line it captured.
#pragma once
#include <string>

#include "support/capture_log.h"

namespace wayline_test {

struct DeletionTrackedLog : CaptureLog {
  bool* deleted = nullptr;
  std::string* last = nullptr;
  ~DeletionTrackedLog() override {
    if (deleted) *deleted = true;
    if (last) *last = lines.empty() ? std::string() : lines.back().second;
  }
};

}  // namespace wayline_test
