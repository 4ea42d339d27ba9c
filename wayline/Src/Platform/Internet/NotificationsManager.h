// Progress events of worker threads, merged per listener and delivered on the
// thread that ticks the timer service, at most once per progress interval.
#pragma once
#include "Platform/Internet/ProgressListener.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/tree.h"
#include "Platform/stl_bind.h"

struct tq7PProgressRecord : public tq7Alloc {
  enum : uint8 { kStart = 1, kProgress = 2, kStatus = 4, kComplete = 8 };
  uint8 events = 0;
  uint8 startValue = 0;
  uint8 synchronous = 0;  // number of producers waiting for the delivery
  tq7PSemaphore delivered;
  tq7PSemaphore released;
  int32 progress = 0;
  int32 resultCode = 0;
  uint32 delay = 0;
  const tq7Api::IString* message = nullptr;
  tq7std::function<int, int, tq7Api::IString*> resultFilter;
};

class tq7PNotificationsManager : public tq7Alloc {
 public:
  enum { kIdle = 0, kScheduled = 1, kDelivering = 2 };
  tq7PNotificationsManager();
  ~tq7PNotificationsManager();

  // The platform's manager (set by platform start-up).
  static tq7PNotificationsManager* GetInstance() { return s_pInstance; }
  static void SetInstance(tq7PNotificationsManager* manager) { s_pInstance = manager; }

  void RemoveProgress(tq7Api::IProgressListener* listener);
  // Cancels the scheduled delivery, releases waiting producers, drops every
  // record; later notifications are ignored.
  void Clear();
  int32 GetState() const { return m_state; }

 private:
  friend class tq7PProgressNotifier;
  typedef tq7std::map<tq7Api::IProgressListener*, tq7PProgressRecord*> RecordMap;

  // Finds or makes the listener's record with the lock held; null while
  // shutting down (the lock is then released).
  tq7PProgressRecord* Open(tq7Api::IProgressListener* listener);
  // Schedules delivery of record and releases the lock.
  void Schedule(tq7PProgressRecord* record, bool synchronous);
  void ScheduleAfter(uint32 delay);
  void Deliver();
  static void DeliverRecord(tq7Api::IProgressListener* listener, tq7PProgressRecord* record);
  static void ReleaseWaiters(tq7PProgressRecord* record);
  uint32 MsSinceScheduling() const;

  static tq7PNotificationsManager* s_pInstance;
  int32 m_state;
  bool m_shuttingDown;
  tq7PCriticalSection m_lock;
  uint64 m_lastScheduling;  // microseconds of the timer clock
  uint32 m_lastDelay;
  RecordMap m_pending;
};

// A producer's handle on one listener.
class tq7PProgressNotifier : public tq7Alloc {
 public:
  tq7PProgressNotifier(tq7Api::IProgressListener* listener, bool synchronous,
                       tq7PNotificationsManager* manager = tq7PNotificationsManager::GetInstance())
      : m_synchronous(synchronous ? 1 : 0), m_pManager(manager), m_pListener(listener) {}

  void SetResultFilter(const tq7std::function<int, int, tq7Api::IString*>& filter) { m_resultFilter = filter; }
  void NotifyStart(bool value);
  void NotifyProgress(int32 value);
  void NotifyStatusChanged();
  void NotifyComplete(int32 code, const tq7Api::IString* message);
  void Remove();

 private:
  uint8 m_synchronous;
  tq7std::function<int, int, tq7Api::IString*> m_resultFilter;
  tq7PNotificationsManager* m_pManager;
  tq7Api::IProgressListener* m_pListener;
};
