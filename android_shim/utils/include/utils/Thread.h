// A reference-counted thread: run() starts it, readyToRun() runs once on the
// new thread, then threadLoop() is called until it returns false or an exit
// is requested. The thread holds a strong reference to itself while it runs.
#pragma once
#include <pthread.h>
#include <sys/types.h>
#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

enum {
  PRIORITY_DEFAULT = 0,
  PRIORITY_LOWEST = 19,
  PRIORITY_DISPLAY = -4,
  PRIORITY_URGENT_DISPLAY = -8,
};

class Thread : virtual public RefBase {
 public:
  explicit Thread(bool canCallJava = true);
  virtual ~Thread();

  virtual status_t run(const char* name = nullptr, int32_t priority = PRIORITY_DEFAULT,
                       size_t stack = 0);
  virtual void requestExit();
  virtual status_t readyToRun();
  status_t requestExitAndWait();
  // Waits until the thread has ended; WOULD_BLOCK when called from the thread itself.
  status_t join();
  bool isRunning() const;
  pid_t getTid() const;

 protected:
  bool exitPending() const;

 private:
  virtual bool threadLoop() = 0;
  static void* entry(void* self);

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  mutable Mutex mLock;
  Condition mThreadExitedCondition;
  status_t mStatus;
  bool mExitPending;
  bool mRunning;
  bool mHasThread;
  pthread_t mThread;
  pid_t mTid;
  sp<Thread> mHoldSelf;
};

}  // namespace android
