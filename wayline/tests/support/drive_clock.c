/* The handset clock of a host process: preloaded (LD_PRELOAD), it moves the
 * wall clock that gettimeofday reads so that it starts at the seconds since
 * 1970 given in WAYLINE_DRIVE_CLOCK_START when the process starts, and runs
 * on at the real rate from there. The engine reads its times and timers
 * through gettimeofday; other clocks of the process are left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/time.h>

typedef int (*gettimeofday_fn)(struct timeval*, void*);

static gettimeofday_fn real_gettimeofday;
static int64_t offset_us;

static int64_t micros(const struct timeval* tv) { return (int64_t)tv->tv_sec * 1000000 + tv->tv_usec; }

__attribute__((constructor)) static void start_clock(void) {
  real_gettimeofday = (gettimeofday_fn)dlsym(RTLD_NEXT, "gettimeofday");
  const char* start = getenv("WAYLINE_DRIVE_CLOCK_START");
  struct timeval now;
  if (!real_gettimeofday || !start || real_gettimeofday(&now, NULL) != 0) return;
  offset_us = (int64_t)strtoll(start, NULL, 10) * 1000000 - micros(&now);
}

int gettimeofday(struct timeval* tv, void* tz) {
  if (!real_gettimeofday) real_gettimeofday = (gettimeofday_fn)dlsym(RTLD_NEXT, "gettimeofday");
  int r = real_gettimeofday(tv, tz);
  /* (tv is declared non-null, but a caller may still pass none) */
  struct timeval* volatile out = tv;
  if (r == 0 && out != NULL && offset_us != 0) {
    int64_t us = micros(tv) + offset_us;
    tv->tv_sec = (time_t)(us / 1000000);
    tv->tv_usec = (suseconds_t)(us % 1000000);
  }
  return r;
}
