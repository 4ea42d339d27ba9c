/*
 * Holds the replacement pause in one atomic pointer that each call reads once, so clearing it from
 * another thread cannot null the pointer between test and call.
 */
#include "support/thread_pauses.h"

#include <atomic>

// tq7PThread::Sleep(uint32), by its linker name.
extern "C" void __real__ZN10tq7PThread5SleepEj(uint32 ms);

namespace {
std::atomic<wayline_test::TPause> g_pause{nullptr};
}  // namespace

extern "C" void __wrap__ZN10tq7PThread5SleepEj(uint32 ms) {
  if (wayline_test::TPause pause = g_pause.load()) {
    pause(ms);
    return;
  }
  __real__ZN10tq7PThread5SleepEj(ms);
}

namespace wayline_test {

void ReplaceThreadPauses(TPause pause) { g_pause.store(pause); }

}  // namespace wayline_test
