/*
 * Builds waiting on top of POSIX mutexes and semaphores. A condition is a waiter count plus a
 * semaphore: a waiter counts itself in, and a signaller takes one off the count and posts. The
 * reader/writer lock guards its state with a briefly held critical section and parks blocked
 * threads on two such conditions, one for readers and one for writers.
 */
#include "Platform/ThreadSync.h"

#include <cerrno>

#include "Platform/System.h"

namespace {
const wchar kSyncFile[] = u"Platform/ThreadSync";
const wchar kSemFile[] = u"Platform/SemaphoreP";

inline void RaiseLock(int32 err, int32 line) {
  tq7PException::Raise(tq7PSystem::Get(), tq7PException::excLock, err, line, kSyncFile, nullptr);
}
}  // namespace

void tq7PCriticalSection::Init() {
  int err = pthread_mutexattr_init(&m_attr);
  if (err) RaiseLock(err, __LINE__);
  err = pthread_mutexattr_settype(&m_attr, PTHREAD_MUTEX_RECURSIVE);
  if (err) RaiseLock(err, __LINE__);
  err = pthread_mutex_init(&m_mutex, &m_attr);
  if (err) RaiseLock(err, __LINE__);
  m_initialized = true;
}

void tq7PCriticalSection::Destroy() {
  if (!m_initialized) return;
  m_initialized = false;
  int err = pthread_mutex_destroy(&m_mutex);
  if (err) RaiseLock(err, __LINE__);
  err = pthread_mutexattr_destroy(&m_attr);
  if (err) RaiseLock(err, __LINE__);
}

int32 tq7PCriticalSection::Lock(int32 wait) {
  if (wait == 1) {
    int err = pthread_mutex_lock(&m_mutex);
    if (err) {
      RaiseLock(err, __LINE__);
      return 0;
    }
    return 1;
  }
  return pthread_mutex_trylock(&m_mutex) == 0 ? 1 : 0;
}

int32 tq7PCriticalSection::Unlock() {
  int err = pthread_mutex_unlock(&m_mutex);
  if (err) {
    RaiseLock(err, __LINE__);
    return 0;
  }
  return 1;
}

tq7PSemaphore::tq7PSemaphore() : m_valid(0) {
  if (sem_init(&m_sem, 0, 0) == 0) {
    m_valid = 1;
  } else {
    tq7PException::Raise(tq7PSystem::Get(), tq7PException::excSemaphore, errno, __LINE__, kSemFile,
                         nullptr);
  }
}

tq7PSemaphore::~tq7PSemaphore() {
  if (m_valid) sem_destroy(&m_sem);
}

void tq7PSemaphore::Post() { sem_post(&m_sem); }

int32 tq7PSemaphore::Wait(int32 mode) {
  if (mode == 1) return sem_trywait(&m_sem) == 0 ? 1 : 0;
  for (;;) {
    if (sem_wait(&m_sem) == 0) return 1;
    if (errno != EINTR) return 0;
  }
}

void tq7PCondition::Wait(tq7PCriticalSection* lock) {
  // Counted in before the lock is given back, so a signaller that takes the lock next sees this
  // waiter, and its post stays in the semaphore until the wait begins. Unlock frees one level of
  // the recursive lock: the caller must hold it exactly once.
  m_waiters.fetch_add(1);
  if (lock) {
    lock->Unlock();
    m_sem.Wait(0);
    lock->Lock(1);
  } else {
    m_sem.Wait(0);
  }
}

void tq7PCondition::Signal() {
  for (;;) {
    int32 c = m_waiters.load();
    if (c == 0) return;
    if (c < 0) continue;
    // One waiter off the count pays for one post; if the count changed meanwhile, the loop reads
    // it again.
    if (m_waiters.compare_exchange_weak(c, c - 1)) {
      m_sem.Post();
      return;
    }
  }
}

void tq7PCondition::Broadcast() {
  for (;;) {
    int32 c = m_waiters.load();
    if (c == 0) return;
    if (c < 0) continue;
    if (m_waiters.compare_exchange_weak(c, c - 1)) m_sem.Post();
  }
}

tq7PRWLock::tq7PRWLock(bool readersFirst) : m_writerPreference(readersFirst ? 0 : 1), m_state(0) {}

void tq7PRWLock::LockRead() {
  m_lock.Lock(1);
  // With writer preference a waiting writer holds back new readers. The test repeats after a wake
  // because another thread may have got in first.
  while (m_state < 0 || (m_writerPreference && m_writers.GetWaiterCount() > 0)) {
    m_readers.Wait(&m_lock);
  }
  ++m_state;
  m_lock.Unlock();
}

void tq7PRWLock::LockWrite() {
  m_lock.Lock(1);
  while (m_state != 0) m_writers.Wait(&m_lock);
  m_state = -1;
  m_lock.Unlock();
}

void tq7PRWLock::Unlock() {
  m_lock.Lock(1);
  if (m_state != 0) {
    if (m_state < 0) {
      m_state = 0;
    } else {
      --m_state;
    }
    // Of 3 readers, the first two to unlock leave 2 and 1 and wake nobody; the third reaches 0 and
    // wakes one writer, or the waiting readers if no writer waits.
    if (m_state == 0) {
      if (m_writers.GetWaiterCount() > 0) {
        m_writers.Signal();
      } else if (m_readers.GetWaiterCount() > 0) {
        m_readers.Broadcast();
      }
    }
  }
  m_lock.Unlock();
}
