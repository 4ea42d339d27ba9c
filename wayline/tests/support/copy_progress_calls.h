// A file copy's progress listener: records each (copied, total) it is told
// and stops the copy after `stopAfter` reports.
#pragma once
#include <vector>

#include "Platform/Files/FileUtils.h"

namespace wayline_test {

struct CopyProgressCalls : tq7PFiles::PCopyFileListener {
  bool OnCopyProgress(uint32 copied, uint32 total) override {
    calls.emplace_back(copied, total);
    return int(calls.size()) < stopAfter;
  }
  std::vector<std::pair<uint32, uint32>> calls;
  int stopAfter = 1 << 30;
};

}  // namespace wayline_test
