// Engine allocations of the test's thread that fail while an instance
// lives (other threads allocate as usual).
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdlib>

#include "support/heap_calls.h"

namespace wayline_test {

class FailingHeap {
 public:
  FailingHeap() {
    Tester() = pthread_self();
    ReplaceHeap(&Malloc, nullptr);
  }
  ~FailingHeap() { ReplaceHeap(nullptr, nullptr); }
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
