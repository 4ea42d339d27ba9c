// The pause of the engine's threads.
#include "Platform/Thread.h"

#include <time.h>

void tq7PThread::Sleep(uint32 ms) {
  timespec t{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}
