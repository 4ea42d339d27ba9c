/*
 * Hands queued procedures to worker threads through a shared queue and a semaphore that is posted
 * once per job. A worker moves a job from the queue into its m_current while holding its own lock
 * and then the pool's, in that order. Wait depends on this: it searches the queue first and the
 * workers afterwards. Stop ends the workers before it frees the semaphore they sleep on.
 */
#include "Platform/ThreadsPool.h"

#include "Platform/TQ7Time.h"

tq7PThreadsPool::tq7PThreadsPool() : m_pJobs(nullptr), m_awaitedKey(nullptr) {}

tq7PThreadsPool::~tq7PThreadsPool() {
  Stop(false);
  for (uint32 i = 0; i < m_workers.size(); ++i) delete m_workers[i];
  m_workers.clear();
}

uint32 tq7PThreadsPool::StartThreads(uint32 count) {
  tq7PAutoLock lock(m_lock);
  if (!m_workers.empty()) return 0;
  // Made before any worker starts, because Run reads m_pJobs and leaves when it is null.
  if (!m_pJobs) {
    void* raw = TQ7Alloc(sizeof(tq7PSemaphore));
    if (!raw) return 0;
    m_pJobs = new (raw) tq7PSemaphore();
    if (!m_pJobs->IsValid()) {
      DestroySemaphore();
      return 0;
    }
  }
  for (uint32 i = 0; i < count; ++i) {
    PThread* worker = new PThread(this);
    if (!worker) break;
    if (!m_workers.push_back(worker)) {
      delete worker;
      break;
    }
    if (!worker->Start(false, 0, 0)) {
      m_workers.pop_back();
      delete worker;
      break;
    }
  }
  return m_workers.size();
}

int32 tq7PThreadsPool::Enqueue(const tq7std::procedure<void>& job) {
  tq7PSemaphore* jobs;
  {
    tq7PAutoLock lock(m_lock);
    jobs = m_pJobs;
    if (!jobs) return 1;  // not started or stopped: dropped
    if (!m_queue.push_back(job)) return 0;
  }
  jobs->Post();
  return 1;
}

tq7std::procedure<void> tq7PThreadsPool::PopJob() {
  tq7PAutoLock lock(m_lock);
  tq7std::procedure<void> job;
  if (m_queue.empty()) return job;
  job = m_queue.front();
  m_queue.pop_front();
  if (m_queue.empty()) m_queueEmpty.Signal();
  // Wakes Wait to search again. With two jobs queued for the key, the first pop clears
  // m_awaitedKey, and Wait finds the second and sets it again.
  if (m_awaitedKey && job.GetKey() == m_awaitedKey) {
    m_awaitedKey = nullptr;
    m_keyCond.Broadcast();
  }
  return job;
}

uint32 tq7PThreadsPool::GetQueuedCount() {
  tq7PAutoLock lock(m_lock);
  return m_queue.size();
}

void tq7PThreadsPool::PThread::Run() {
  while (IsRunning()) {
    tq7PSemaphore* jobs = m_pPool->m_pJobs;
    if (!jobs) break;
    jobs->Wait(0);
    tq7std::procedure<void> job;
    {
      // Held across the pop so that Wait cannot find the job in neither the queue nor m_current.
      tq7PAutoLock lock(m_lock);
      job = m_pPool->PopJob();
      if (!job.empty()) {
        m_current = job;
        tq7PTime now;
        now.SetNowUTC();
        m_startTime = uint64(now.GetValue());
      }
    }
    if (job.empty()) continue;
    job();
    // Both copies of the job are dropped before the broadcast, since a woken owner may destroy the
    // bound object.
    job.reset();
    tq7PAutoLock lock(m_lock);
    m_current.reset();
    m_done.Broadcast();
    m_startTime = 0;
  }
}

// Must not be called from a job with the same key, which would wait for its own end.
void tq7PThreadsPool::Wait(const void* key) {
  if (!key) return;
  {
    tq7PAutoLock lock(m_lock);
    while (m_awaitedKey && m_awaitedKey != key) m_keyCond.Wait(&m_lock);
    for (;;) {
      bool queued = false;
      for (uint32 i = 0; i < m_queue.size() && !queued; ++i) queued = m_queue[i].GetKey() == key;
      if (!queued) break;
      m_awaitedKey = key;
      m_keyCond.Wait(&m_lock);
    }
  }
  for (uint32 i = 0; i < m_workers.size(); ++i) {
    PThread* w = m_workers[i];
    tq7PAutoLock lock(w->m_lock);
    if (w->m_current.GetKey() == key) w->m_done.Wait(&w->m_lock);
  }
}

void tq7PThreadsPool::Stop(bool drain) {
  {
    tq7PAutoLock lock(m_lock);
    if (!m_pJobs) return;
    if (!drain) {
      m_queue.clear();
    } else {
      while (!m_queue.empty()) m_queueEmpty.Wait(&m_lock);
    }
    // Waiters for dropped jobs must not wait for ever.
    m_awaitedKey = nullptr;
    m_keyCond.Broadcast();
  }
  // The flags go down before the posts, so a woken worker sees its stop request. The pool lock is
  // free here because PopJob needs it for the workers to finish.
  for (uint32 i = 0; i < m_workers.size(); ++i) m_workers[i]->Terminate();
  for (uint32 i = 0; i < m_workers.size(); ++i) m_pJobs->Post();
  for (uint32 i = 0; i < m_workers.size(); ++i) m_workers[i]->WaitForEnd(0xFFFFFFFFu);
  tq7PAutoLock lock(m_lock);
  // Jobs may have been queued while the lock was free.
  m_queue.clear();
  DestroySemaphore();
}

void tq7PThreadsPool::DestroySemaphore() {
  if (!m_pJobs) return;
  m_pJobs->~tq7PSemaphore();
  TQ7Free(m_pJobs);
  m_pJobs = nullptr;
}
