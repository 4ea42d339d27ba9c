// A fixed set of worker threads running queued jobs (procedures) in order.
// The object a job is bound to is its key: owners wait for their keys before
// they destroy the object.
#pragma once
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/deque.h"
#include "Platform/stl_bind.h"

class tq7PThreadsPool : public tq7PThreadSafe, public tq7Alloc {
 public:
  class PThread : public tq7PThread {
   public:
    explicit PThread(tq7PThreadsPool* pool) : m_pPool(pool), m_startTime(0) {}
    ~PThread() override { Stop(0); }
    void Run() override;

   private:
    friend class tq7PThreadsPool;
    tq7PThreadsPool* m_pPool;
    tq7std::procedure<void> m_current;
    tq7PCriticalSection m_lock;
    tq7PCondition m_done;
    uint64 m_startTime;
  };

  tq7PThreadsPool();
  ~tq7PThreadsPool() override;
  tq7PCriticalSection* GetCriticalSection() override { return &m_lock; }

  // The number of workers afterwards; 0 when the pool has workers already.
  uint32 StartThreads(uint32 count);
  // 1 when queued (or dropped because no worker was ever started), 0 when
  // the queue cannot grow.
  int32 Enqueue(const tq7std::procedure<void>& job);
  // Returns when no queued and no running job has this key.
  void Wait(const void* key);
  // drain: let the queue run empty first; otherwise drop it.
  void Stop(bool drain);

  uint32 GetWorkerCount() const { return m_workers.size(); }
  uint32 GetQueuedCount();

 private:
  tq7std::procedure<void> PopJob();
  void DestroySemaphore();

  tq7std::deque<PThread*> m_workers;
  tq7PSemaphore* m_pJobs;
  tq7PCondition m_queueEmpty;
  tq7std::deque<tq7std::procedure<void>> m_queue;
  tq7PCriticalSection m_lock;
  const void* m_awaitedKey;
  tq7PCondition m_keyCond;
};
