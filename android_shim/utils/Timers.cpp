#include <utils/Timers.h>

#include <ctime>

nsecs_t systemTime(int clock) {
  clockid_t id = CLOCK_MONOTONIC;
  switch (clock) {
    case SYSTEM_TIME_REALTIME: id = CLOCK_REALTIME; break;
    case SYSTEM_TIME_PROCESS: id = CLOCK_PROCESS_CPUTIME_ID; break;
    case SYSTEM_TIME_THREAD: id = CLOCK_THREAD_CPUTIME_ID; break;
    case SYSTEM_TIME_BOOTTIME: id = CLOCK_BOOTTIME; break;
    default: break;
  }
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<nsecs_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
