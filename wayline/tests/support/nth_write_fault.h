// A watch of the process's file calls that lets the k-th write (counted
// from 1) fail, come out short or end the process, as the action says;
// every other write proceeds.
#pragma once
#include "support/file_calls.h"

namespace wayline_test {

class NthWriteFault : public FileCalls {
 public:
  explicit NthWriteFault(uint64_t k, Action a = kFail) : at(k), action(a) {}
  Action OnWrite(uint64_t) override { return ++count == at ? action : kProceed; }
  uint64_t at, count = 0;
  Action action;
};

}  // namespace wayline_test
