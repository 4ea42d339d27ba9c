// Counts the memory manager's heap calls while armed: a test seam for
// checks that a piece of work allocates nothing (or only so much).
#pragma once
#include <atomic>
#include <cstdlib>

#include "Platform/TQ7MemMgr.h"
#include "support/heap_calls.h"

namespace wayline_test {

class HeapCounter {
 public:
  // Starts counting from 0.
  static void Arm() {
    Calls() = 0;
    wayline_test::ReplaceHeap(&Malloc, &Realloc);
  }
  // Stops counting; the calls made while armed.
  static unsigned Disarm() {
    wayline_test::ReplaceHeap(nullptr, nullptr);
    return Calls().load();
  }
  // While one lives, the calls of its thread are not counted: a test
  // double's own work inside a counted call (copying the records it hands
  // out, say) is not the code under test's.
  class Pause {
   public:
    Pause() { ++Paused(); }
    ~Pause() { --Paused(); }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
  };

 private:
  static std::atomic<unsigned>& Calls() {
    static std::atomic<unsigned> calls{0};
    return calls;
  }
  static int& Paused() {
    static thread_local int paused = 0;
    return paused;
  }
  static void* Malloc(size_t n) {
    if (!Paused()) ++Calls();
    return std::malloc(n);
  }
  static void* Realloc(void* p, size_t n) {
    if (!Paused()) ++Calls();
    return std::realloc(p, n);
  }
};

}  // namespace wayline_test
