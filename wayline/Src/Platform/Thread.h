// The base of every engine thread: a POSIX thread with its platform thread
// data, an optional suspended start and polling waits in 100-ms steps.
#pragma once
#include <pthread.h>

#include <atomic>

#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"

class tq7PThread : public tq7PThreadSafe, public tq7Alloc {
 public:
  tq7PThread();
  // Asks the thread to stop and waits until it has ended.
  ~tq7PThread() override;

  tq7PCriticalSection* GetCriticalSection() override { return nullptr; }
  // Default: sets the running flag and priority 0; anything but 1 refuses
  // the start.
  virtual int32 OnBeforeStart();
  virtual void Run() = 0;
  virtual void OnExit() {}

  int32 Start(bool suspended, uint32 reserved, uint8 deleteOnExit);
  // Clears the running flag, wakes a suspended thread and waits at most
  // timeoutMs (0: 5 s) in 100-ms steps; the thread is never forced.
  void Stop(uint32 timeoutMs);
  bool WaitForEnd(uint32 timeoutMs);
  // Waits until the thread has left (at once without one): woken by the
  // leaving thread, not in steps.
  void WaitUntilGone() const;
  void Terminate() { m_running.store(0); }
  // Called by the thread itself: waits until Resume.
  bool Suspend();
  bool Resume();
  static void Sleep(uint32 ms);

  bool IsRunning() const { return m_running.load() != 0; }
  bool IsSuspended() const { return m_suspended.load() != 0; }
  bool HasThread() const { return m_threadId.load() != 0; }
  int32 GetPriority() const { return m_priority; }

 private:
  static void* Entry(void* arg);

  std::atomic<uint64> m_threadId;  // 0 while no thread runs
  class tq7Platform* m_pStartPlatform = nullptr;
  tq7PSemaphore m_start;
  int32 m_priority;
  std::atomic<uint8> m_suspended;
  std::atomic<uint8> m_running;
  std::atomic<uint8> m_deleteOnExit;
};
