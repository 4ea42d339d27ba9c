// The wall clock the platform's times and timers read.
#include <sys/time.h>

#include "Platform/TQ7Time.h"
#include "Platform/Timers.h"

namespace {

uint64 SystemMicros() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return uint64(tv.tv_sec) * 1000000u + uint64(tv.tv_usec);
}

}  // namespace

int64 tq7PTime::NowMicros() { return int64(SystemMicros()); }

uint64 tq7PEmulTimer::Now() { return SystemMicros(); }
