// Locks of the engine: recursive critical section, counting semaphore,
// counted condition and the reader/writer lock built on them. Failures are
// recorded in the calling thread's soft error record, never thrown.
#pragma once
#include <pthread.h>
#include <semaphore.h>

#include <atomic>

#include "Platform/TQ7Types.h"

class tq7PCriticalSection {
 public:
  tq7PCriticalSection() { Init(); }
  ~tq7PCriticalSection() { Destroy(); }
  tq7PCriticalSection(const tq7PCriticalSection&) = delete;
  tq7PCriticalSection& operator=(const tq7PCriticalSection&) = delete;

  // Always recursive: the owner may lock again, each lock needs its unlock.
  void Init();
  void Destroy();
  // wait 1 blocks; any other value only tries (0 when not taken, no raise).
  int32 Lock(int32 wait = 1);
  int32 Unlock();

 private:
  pthread_mutex_t m_mutex;
  pthread_mutexattr_t m_attr;
  bool m_initialized = false;
};

// Holds a critical section for a scope.
class tq7PAutoLock {
 public:
  explicit tq7PAutoLock(tq7PCriticalSection& cs) : m_cs(cs) { m_cs.Lock(1); }
  ~tq7PAutoLock() { m_cs.Unlock(); }
  tq7PAutoLock(const tq7PAutoLock&) = delete;
  tq7PAutoLock& operator=(const tq7PAutoLock&) = delete;

 private:
  tq7PCriticalSection& m_cs;
};

class tq7PSemaphore {
 public:
  tq7PSemaphore();
  ~tq7PSemaphore();
  tq7PSemaphore(const tq7PSemaphore&) = delete;
  tq7PSemaphore& operator=(const tq7PSemaphore&) = delete;

  void Post();
  // mode 1: try only; other modes block (retrying on signals).
  int32 Wait(int32 mode = 0);
  bool IsValid() const { return m_valid != 0; }

 private:
  sem_t m_sem;
  uint8 m_valid;
};

// A condition with counted wake-ups: a signal without a waiter is lost, a
// waiter that counted itself in before the signal always receives it.
class tq7PCondition {
 public:
  tq7PCondition() : m_waiters(0) {}
  // The caller holds lock (when given); it is released while waiting.
  void Wait(tq7PCriticalSection* lock);
  void Signal();
  void Broadcast();
  int32 GetWaiterCount() const { return m_waiters.load(); }

 private:
  std::atomic<int32> m_waiters;
  tq7PSemaphore m_sem;
};

class tq7PRWLock {
 public:
  explicit tq7PRWLock(bool readersFirst = false);
  void LockRead();
  void LockWrite();
  void Unlock();
  // 0 free, n > 0 readers, -1 a writer.
  int32 GetState() const { return m_state; }

 private:
  tq7PCriticalSection m_lock;
  tq7PCondition m_readers;
  tq7PCondition m_writers;
  uint8 m_writerPreference;
  int32 m_state;
};

// Base of objects that own a lock.
class tq7PThreadSafe {
 public:
  virtual ~tq7PThreadSafe() {}
  virtual tq7PCriticalSection* GetCriticalSection() = 0;
};
