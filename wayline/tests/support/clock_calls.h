// Stand-ins for the wall clock of the platform's times and of its timers.
//
// A test program that links the shared test support has the readings of
// tq7PTime::NowMicros (time stamps, stopwatches, the local time) and of
// tq7PEmulTimer::Now (the emulated timers) made from other objects routed
// through these stand-ins by the linker (--wrap): a function a test gave
// answers; without one the system clock does. The two are independent.
#pragma once
#include "Platform/TQ7Types.h"

namespace wayline_test {

// Microseconds since 1970 (UTC); null gives the answer back to the system.
typedef int64 (*TWallClock)();
void SetNowFunction(TWallClock clock);

// Microseconds; null gives the answer back to the system.
typedef uint64 (*TTimerClock)();
void SetTimerClock(TTimerClock clock);

}  // namespace wayline_test
