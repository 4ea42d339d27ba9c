// Timers of the engine. Emulated timers (tq7PEmulTimer) are listed in the
// timer service (tq7PMultiTimer) and fire on the thread that ticks it; the
// host's clock drives the service through the external-functions hook, or a
// system timer does when the host offers none.
#pragma once

#include <atomic>
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/deque.h"
#include "Platform/stl_bind.h"

class tq7PTimer : public tq7Alloc {
 public:
  class PTimerObserver {
   public:
    virtual ~PTimerObserver() {}
    virtual void OnTimer() = 0;
    virtual void OnTimerDestroyed() {}
  };

  tq7PTimer() : m_oneShot(0) {}
  virtual ~tq7PTimer() {}
  virtual int32 Start(uint32 intervalMs, uint32 reserved, uint8 oneShot) = 0;
  virtual int32 Restart(uint32 intervalMs, uint32 reserved, uint8 oneShot) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() = 0;
  // Calls every observer in order.
  virtual void OnTimer();
  virtual void NotifyObserversDestroyed();

  bool AddObserver(PTimerObserver* observer, int32 atFront);
  void RemoveObserver(PTimerObserver* observer);

 protected:
  tq7std::deque<PTimerObserver*> m_observers;
  uint8 m_oneShot;
};

class tq7PMultiTimer;

class tq7PEmulTimer : public tq7PTimer {
 public:
  tq7PEmulTimer();
  ~tq7PEmulTimer() override;

  int32 Start(uint32 intervalMs, uint32 reserved, uint8 oneShot) override;
  int32 Restart(uint32 intervalMs, uint32 reserved, uint8 oneShot) override;
  void Stop() override;
  bool IsActive() override { return m_active != 0; }
  // Observers, then the callback; a self-deleting timer then deletes itself.
  void OnTimer() override;
  virtual void SetCallback(const tq7std::procedure<void>& callback);
  virtual void ClearCallback();

  uint32 GetInterval() const { return m_interval; }

  // Runs procedure once on the ticking thread, in the first tick at least
  // delayMs later. The start result.
  static int32 CallLater(uint32 delayMs, const tq7std::procedure<void>& procedure);
  // Withdraws (and frees) every pending call bound to object.
  static void CancelCalls(const void* object);

  // The wall clock in microseconds.
  static uint64 Now();

 private:
  friend class tq7PMultiTimer;
  uint8 m_active;
  uint8 m_listed;  // in the service's list (guarded by the service lock)
  uint32 m_interval;
  uint64 m_start;
  uint8 m_autoDelete;
  tq7std::procedure<void> m_callback;
  tq7PCriticalSection m_lock;
  bool* m_pDeleted;  // set while the timer fires, to notice its deletion
};

// A clock outside the engine: something outside must call its OnTimer every
// period while it is active.
class tq7PSysTimer : public tq7PTimer {
 public:
  tq7PSysTimer();
  ~tq7PSysTimer() override;
  int32 Start(uint32 periodMs, uint32 reserved, uint8 oneShot) override;
  int32 Restart(uint32 periodMs, uint32 reserved, uint8 oneShot) override;
  void Stop() override { m_active = 0; }
  bool IsActive() override { return m_active != 0; }
  uint32 GetId() const { return m_id; }
  uint32 GetPeriod() const { return m_period; }

 private:
  uint32 m_id;
  uint32 m_period;
  uint8 m_active;
  bool m_inList;
};

class tq7PMultiTimer : public tq7PTimer::PTimerObserver, public tq7PThreadSafe, public tq7Alloc {
 public:
  tq7PMultiTimer();
  ~tq7PMultiTimer() override;

  // Starts the tick source: the host's timer in host mode, else a system timer.
  int32 StartTick(uint32 intervalMs, bool hostMode);
  // The tick: fires every due timer once, in list order.
  void OnTimer() override;
  void OnTimerDestroyed() override {}
  tq7PCriticalSection* GetCriticalSection() override { return &m_lock; }

  // False when the timer list could not be made.
  bool IsValid() const { return !m_list.failed(); }
  bool IsRunning() const { return m_running != 0; }
  tq7PSysTimer* GetSystemTimer() const { return m_pSysTimer; }

 private:
  friend class tq7PEmulTimer;
  void StopTick();
  bool Append(tq7PEmulTimer* timer);
  void Remove(tq7PEmulTimer* timer);
  void RemoveAt(uint32 index);

  tq7std::deque<tq7PEmulTimer*> m_list;
  uint32 m_cursor;
  tq7PSysTimer* m_pSysTimer;
  uint8 m_hostMode;
  // read by any thread that asks for the timer service
  std::atomic<uint8> m_running;
  uint8 m_dispatching;
  tq7PCriticalSection m_lock;
};
