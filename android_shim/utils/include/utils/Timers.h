// Nanosecond clocks.
#pragma once
#include <cstdint>

typedef int64_t nsecs_t;

enum {
  SYSTEM_TIME_REALTIME = 0,
  SYSTEM_TIME_MONOTONIC = 1,
  SYSTEM_TIME_PROCESS = 2,
  SYSTEM_TIME_THREAD = 3,
  SYSTEM_TIME_BOOTTIME = 4,
};

nsecs_t systemTime(int clock = SYSTEM_TIME_MONOTONIC);

inline constexpr nsecs_t ns2ms(nsecs_t v) { return v / 1000000; }
inline constexpr nsecs_t ns2us(nsecs_t v) { return v / 1000; }
inline constexpr nsecs_t ms2ns(nsecs_t v) { return v * 1000000; }
inline constexpr nsecs_t us2ns(nsecs_t v) { return v * 1000; }
