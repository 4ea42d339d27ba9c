// The file calls of the product as a test scripts them: it counts the reads
// and the writes; the failAt-th write (1-based; 0: none) gets the chosen
// action (and, with repeat, every write after it too); it records the fsync
// and rename events; and it answers whether a path may be written.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "support/file_calls.h"

namespace wayline_test {

class ScriptedFileCalls : public FileCalls {
 public:
  Action OnWrite(uint64_t) override {
    ++writes;
    return failAt != 0 && (writes == failAt || (repeat && writes > failAt)) ? action : kProceed;
  }
  void OnRead(uint64_t) override { ++reads; }
  void OnEvent(Event e, const char* path) override { events.emplace_back(e, path); }
  bool AllowWritableOpen(const char*) override { return writable; }

  uint64_t writes = 0;
  uint64_t reads = 0;
  uint64_t failAt = 0;
  bool repeat = false;
  Action action = kFail;
  bool writable = true;
  std::vector<std::pair<Event, std::string>> events;
};

}  // namespace wayline_test
