#include <utils/Condition.h>
#include <utils/Thread.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace android {

Condition::Condition() {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&mCond, &attr);
  pthread_condattr_destroy(&attr);
}

status_t Condition::waitRelative(Mutex& mutex, nsecs_t reltime) {
  if (reltime < 0) reltime = 0;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  nsecs_t abs = static_cast<nsecs_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec + reltime;
  ts.tv_sec = static_cast<time_t>(abs / 1000000000LL);
  ts.tv_nsec = static_cast<long>(abs % 1000000000LL);
  return -pthread_cond_timedwait(&mCond, &mutex.mMutex, &ts);
}

Thread::Thread(bool)
    : mStatus(NO_ERROR), mExitPending(false), mRunning(false), mHasThread(false), mThread(),
      mTid(-1) {}

Thread::~Thread() {
  Mutex::Autolock l(mLock);
  if (mHasThread) pthread_detach(mThread);
}

status_t Thread::readyToRun() { return NO_ERROR; }

status_t Thread::run(const char* name, int32_t priority, size_t stack) {
  Mutex::Autolock l(mLock);
  if (mRunning) return INVALID_OPERATION;
  if (mHasThread) {
    // A previous run has ended; reap it before starting again.
    pthread_join(mThread, nullptr);
    mHasThread = false;
  }
  mStatus = NO_ERROR;
  mExitPending = false;
  mTid = -1;
  (void)name;
  (void)priority;
  mHoldSelf = this;
  mRunning = true;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack) pthread_attr_setstacksize(&attr, stack);
  int err = pthread_create(&mThread, &attr, &Thread::entry, this);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    mStatus = -err;
    mRunning = false;
    mHoldSelf.clear();  // the caller still holds its own reference
    return -err;
  }
  mHasThread = true;
  return NO_ERROR;
}

void* Thread::entry(void* arg) {
  Thread* const self = static_cast<Thread*>(arg);
  sp<Thread> strong;
  {
    Mutex::Autolock l(self->mLock);
    strong = self->mHoldSelf;
    self->mHoldSelf.clear();
    self->mTid = static_cast<pid_t>(syscall(SYS_gettid));
  }
  bool first = true;
  for (;;) {
    bool result;
    if (first) {
      first = false;
      status_t st = self->readyToRun();
      {
        Mutex::Autolock l(self->mLock);
        self->mStatus = st;
      }
      result = (st == NO_ERROR) && !self->exitPending() && self->threadLoop();
    } else {
      result = self->threadLoop();
    }
    Mutex::Autolock l(self->mLock);
    if (!result || self->mExitPending) {
      self->mExitPending = true;
      self->mRunning = false;
      self->mThreadExitedCondition.broadcast();
      break;
    }
  }
  strong.clear();  // may destroy the object when nobody else holds it
  return nullptr;
}

void Thread::requestExit() {
  Mutex::Autolock l(mLock);
  mExitPending = true;
}

status_t Thread::requestExitAndWait() {
  requestExit();
  return join();
}

status_t Thread::join() {
  pthread_t ended;
  status_t status;
  {
    Mutex::Autolock l(mLock);
    if (mHasThread && pthread_equal(mThread, pthread_self())) return WOULD_BLOCK;
    while (mRunning) mThreadExitedCondition.wait(mLock);
    status = mStatus;
    if (!mHasThread) return status;
    ended = mThread;
    mHasThread = false;
  }
  // Reaped outside the lock: the ending thread may still drop its reference.
  pthread_join(ended, nullptr);
  return status;
}

bool Thread::isRunning() const {
  Mutex::Autolock l(mLock);
  return mRunning;
}

pid_t Thread::getTid() const {
  Mutex::Autolock l(mLock);
  return mRunning ? mTid : -1;
}

bool Thread::exitPending() const {
  Mutex::Autolock l(mLock);
  return mExitPending;
}

}  // namespace android
