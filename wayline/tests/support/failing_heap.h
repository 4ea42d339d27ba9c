// Engine allocations of the test's thread that fail while an instance
// lives (other threads allocate as usual).
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdlib>

#include "Platform/TQ7MemMgr.h"

namespace wayline_test {

class FailingHeap {
 public:
  FailingHeap() {
    Tester() = pthread_self();
    tq7PMemMgr::SetHeapFunctions(&Malloc, nullptr);
  }
  ~FailingHeap() { tq7PMemMgr::SetHeapFunctions(nullptr, nullptr); }
  FailingHeap(const FailingHeap&) = delete;
  FailingHeap& operator=(const FailingHeap&) = delete;

 private:
  static std::atomic<pthread_t>& Tester() {
    static std::atomic<pthread_t> tester{};
    return tester;
  }
  static void* Malloc(size_t n) { return pthread_equal(pthread_self(), Tester().load()) ? nullptr : malloc(n); }
};

}  // namespace wayline_test
