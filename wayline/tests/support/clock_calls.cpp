/*
 * Each wrapped clock reading calls the function stored in its own atomic pointer, or the real
 * clock while that pointer is null; the setters swap the pointers.
 */
#include "support/clock_calls.h"

#include <atomic>

// tq7PTime::NowMicros() and tq7PEmulTimer::Now(), by their linker names.
extern "C" int64 __real__ZN8tq7PTime9NowMicrosEv();
extern "C" uint64 __real__ZN13tq7PEmulTimer3NowEv();

namespace {
std::atomic<wayline_test::TWallClock> g_wallClock{nullptr};
std::atomic<wayline_test::TTimerClock> g_timerClock{nullptr};
}  // namespace

extern "C" int64 __wrap__ZN8tq7PTime9NowMicrosEv() {
  // Loaded once into a local, so a reset to null from another thread cannot fall between the check
  // and the call.
  if (wayline_test::TWallClock clock = g_wallClock.load()) return clock();
  return __real__ZN8tq7PTime9NowMicrosEv();
}

extern "C" uint64 __wrap__ZN13tq7PEmulTimer3NowEv() {
  if (wayline_test::TTimerClock clock = g_timerClock.load()) return clock();
  return __real__ZN13tq7PEmulTimer3NowEv();
}

namespace wayline_test {

void SetNowFunction(TWallClock clock) { g_wallClock.store(clock); }

void SetTimerClock(TTimerClock clock) { g_timerClock.store(clock); }

}  // namespace wayline_test
