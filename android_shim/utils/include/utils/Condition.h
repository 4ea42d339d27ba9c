// Condition variable on the monotonic clock, used with android::Mutex.
#pragma once
#include <pthread.h>
#include <utils/Mutex.h>
#include <utils/Timers.h>

namespace android {

class Condition {
 public:
  enum { PRIVATE = 0, SHARED = 1 };
  Condition();
  explicit Condition(int) : Condition() {}
  ~Condition() { pthread_cond_destroy(&mCond); }
  status_t wait(Mutex& mutex) { return -pthread_cond_wait(&mCond, &mutex.mMutex); }
  // Waits at most reltime nanoseconds; TIMED_OUT when the time passed.
  status_t waitRelative(Mutex& mutex, nsecs_t reltime);
  void signal() { pthread_cond_signal(&mCond); }
  void broadcast() { pthread_cond_broadcast(&mCond); }

  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

 private:
  pthread_cond_t mCond;
};

}  // namespace android
