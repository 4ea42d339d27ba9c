// The path this file's log records name.
#define PICTORN_LOG_SOURCE "orvane/editing/mobile/rwmutex"

#include "editing/mobile/rwmutex.h"

#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

namespace {

constexpr int kNoError = 0;

// The message names the call as written in the source, as a CHECK would.
#define RWMUTEX_CHECK_OK(call, text) \
  if ((call) == kNoError) {          \
  } else                             \
    PICTORN_LOG_FATAL << "Check failed: " text " == kNoError "

}  // namespace

RWMutex::RWMutex() {
  RWMUTEX_CHECK_OK(pthread_rwlock_init(&mutex_, nullptr), "pthread_rwlock_init(&mutex_, __null)");
}

RWMutex::~RWMutex() {
  RWMUTEX_CHECK_OK(pthread_rwlock_destroy(&mutex_), "pthread_rwlock_destroy(&mutex_)");
}

void RWMutex::ReaderLock() {
  RWMUTEX_CHECK_OK(pthread_rwlock_rdlock(&mutex_), "pthread_rwlock_rdlock(&mutex_)");
}

void RWMutex::ReaderUnlock() {
  RWMUTEX_CHECK_OK(pthread_rwlock_unlock(&mutex_), "pthread_rwlock_unlock(&mutex_)");
}

void RWMutex::WriterLock() {
  RWMUTEX_CHECK_OK(pthread_rwlock_wrlock(&mutex_), "pthread_rwlock_wrlock(&mutex_)");
}

void RWMutex::WriterUnlock() {
  RWMUTEX_CHECK_OK(pthread_rwlock_unlock(&mutex_), "pthread_rwlock_unlock(&mutex_)");
}

#undef RWMUTEX_CHECK_OK

}  // namespace orvane_editing_mobile
