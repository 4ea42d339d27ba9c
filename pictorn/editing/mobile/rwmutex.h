// A reader/writer lock over one POSIX rwlock. Any error of the lock is a
// broken invariant: it is logged as fatal and ends the process.
#ifndef PICTORN_EDITING_MOBILE_RWMUTEX_H_
#define PICTORN_EDITING_MOBILE_RWMUTEX_H_

#include <pthread.h>

namespace orvane_editing_mobile {

class RWMutex {
 public:
  RWMutex();
  // The lock must be unlocked.
  ~RWMutex();
  RWMutex(const RWMutex&) = delete;
  RWMutex& operator=(const RWMutex&) = delete;

  void ReaderLock();
  void ReaderUnlock();
  void WriterLock();
  void WriterUnlock();

 private:
  pthread_rwlock_t mutex_;
};

// Holds the lock for reading for the life of the scope.
class ReaderMutexLock {
 public:
  explicit ReaderMutexLock(RWMutex* mutex) : mutex_(mutex) { mutex_->ReaderLock(); }
  ~ReaderMutexLock() { mutex_->ReaderUnlock(); }
  ReaderMutexLock(const ReaderMutexLock&) = delete;
  ReaderMutexLock& operator=(const ReaderMutexLock&) = delete;

 private:
  RWMutex* mutex_;
};

// Holds the lock for writing for the life of the scope.
class WriterMutexLock {
 public:
  explicit WriterMutexLock(RWMutex* mutex) : mutex_(mutex) { mutex_->WriterLock(); }
  ~WriterMutexLock() { mutex_->WriterUnlock(); }
  WriterMutexLock(const WriterMutexLock&) = delete;
  WriterMutexLock& operator=(const WriterMutexLock&) = delete;

 private:
  RWMutex* mutex_;
};

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_RWMUTEX_H_
