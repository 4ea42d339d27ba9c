/*
 * Drives many software timers from one periodic tick. The tick comes from a system timer or from
 * the host's hook and enters tq7PMultiTimer::OnTimer, which walks its list and calls the timers
 * that are due; these tell their observers and then run their callback. Start and Stop take the
 * timer's own lock before the service's, and other code must keep that order. The service lock is
 * released around each timer call, so timers may be started, stopped or deleted from inside one.
 */
#include "Platform/Timers.h"

#include <atomic>

#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace {

// Running system timers, made with the first start and freed with the last.
tq7std::deque<tq7PSysTimer*>* g_sysTimers = nullptr;
// Built on first use, so it is ready even for a timer constructed during static initialization.
tq7PCriticalSection& SysTimersLock() {
  static tq7PCriticalSection lock;
  return lock;
}
std::atomic<uint32> g_sysTimerIds{0};

}  // namespace

// ---- tq7PTimer ----

bool tq7PTimer::AddObserver(PTimerObserver* observer, int32 atFront) {
  if (!observer) {
    TQ7_ASSERT_TEXT(false, "pObserver != NULL");
    return false;
  }
  return atFront == 1 ? m_observers.push_front(observer) : m_observers.push_back(observer);
}

// Takes out the first match; an observer added twice stays registered once.
void tq7PTimer::RemoveObserver(PTimerObserver* observer) {
  for (uint32 i = 0; i < m_observers.size(); ++i) {
    if (m_observers[i] == observer) {
      m_observers.erase(i);
      return;
    }
  }
}

void tq7PTimer::OnTimer() {
  for (uint32 i = 0; i < m_observers.size(); ++i) m_observers[i]->OnTimer();
}

void tq7PTimer::NotifyObserversDestroyed() {
  for (uint32 i = 0; i < m_observers.size(); ++i) m_observers[i]->OnTimerDestroyed();
}

// ---- tq7PEmulTimer ----

tq7PEmulTimer::tq7PEmulTimer()
    : m_active(0), m_listed(0), m_interval(0), m_start(0), m_autoDelete(0), m_pDeleted(nullptr) {}

tq7PEmulTimer::~tq7PEmulTimer() {
  // Tells an OnTimer still running on this object, through a flag on its stack, that the members
  // are gone.
  if (m_pDeleted) *m_pDeleted = true;
  m_active = 0;
  if (m_listed) {
    if (tq7PMultiTimer* service = tq7Platform::GetTimerService()) service->Remove(this);
  }
  m_callback.reset();
}

int32 tq7PEmulTimer::Start(uint32 intervalMs, uint32, uint8 oneShot) {
  tq7PAutoLock own(m_lock);
  tq7PMultiTimer* service = tq7Platform::GetTimerService();
  m_oneShot = oneShot;
  if (!service) {
    m_active = 0;
    return 0;
  }
  tq7PAutoLock listLock(service->m_lock);
  // A timer already listed is just armed again from now and gets no second entry.
  if (m_listed || service->Append(this)) {
    m_interval = intervalMs;
    m_start = Now();
    m_active = 1;
  } else {
    m_active = 0;
  }
  return m_active;
}

int32 tq7PEmulTimer::Restart(uint32 intervalMs, uint32 reserved, uint8 oneShot) {
  Stop();
  return Start(intervalMs, reserved, oneShot);
}

// Does not wait for a call of this timer that is already under way.
void tq7PEmulTimer::Stop() {
  tq7PAutoLock own(m_lock);
  m_active = 0;
  tq7PMultiTimer* service = tq7Platform::GetTimerService();
  if (service && m_listed) service->Remove(this);
}

void tq7PEmulTimer::SetCallback(const tq7std::procedure<void>& callback) {
  tq7PAutoLock own(m_lock);
  m_callback = callback;
}

void tq7PEmulTimer::ClearCallback() {
  tq7PAutoLock own(m_lock);
  m_callback.reset();
}

void tq7PEmulTimer::OnTimer() {
  bool deleted = false;
  // The destructor sets this local flag, so the code after a call can tell whether the timer still
  // exists without reading its members.
  m_pDeleted = &deleted;
  uint32 count = m_observers.size();
  if (count == 1) {
    m_observers[0]->OnTimer();
  } else {
    for (uint32 i = 0; i < m_observers.size() && !deleted; ++i) m_observers[i]->OnTimer();
  }
  if (deleted) return;
  if (!m_callback.empty()) {
    // A reference of our own keeps the call alive even when the callback
    // deletes this timer.
    tq7std::procedure<void> call = m_callback;
    call();
    if (deleted) return;
  }
  // The flag is about to go out of scope, so the destructor must not find a pointer to it.
  m_pDeleted = nullptr;
  if (m_autoDelete) delete this;
}

// Once started, the timer owns itself: it is deleted after its call, by CancelCalls, or with the
// service. The caller gets no pointer to it.
int32 tq7PEmulTimer::CallLater(uint32 delayMs, const tq7std::procedure<void>& procedure) {
  tq7PEmulTimer* timer = new tq7PEmulTimer();
  if (!timer) return 0;
  timer->SetCallback(procedure);
  timer->m_autoDelete = 1;
  int32 started = timer->Start(delayMs, 0, 1);
  if (!started) delete timer;
  return started;
}

// Deletes the listed timers whose callback is bound to object. As the service's destructor also
// deletes listed timers that have a callback, such a timer must have been made with new.
void tq7PEmulTimer::CancelCalls(const void* object) {
  if (!object) return;
  tq7PMultiTimer* service = tq7Platform::GetTimerService();
  if (!service) return;
  tq7PAutoLock listLock(service->m_lock);
  for (uint32 i = 0; i < service->m_list.size();) {
    tq7PEmulTimer* t = service->m_list[i];
    if (!t->m_callback.empty() && t->m_callback.GetKey() == object) {
      // The next timer moves into this index, so i stays. Unlisting first spares the destructor
      // its own search.
      service->RemoveAt(i);
      delete t;
    } else {
      ++i;
    }
  }
}

// ---- tq7PSysTimer ----

tq7PSysTimer::tq7PSysTimer()
    : m_id(++g_sysTimerIds), m_period(0), m_active(0), m_inList(false) {}

tq7PSysTimer::~tq7PSysTimer() {
  m_active = 0;
  tq7PAutoLock lock(SysTimersLock());
  if (m_inList && g_sysTimers) {
    for (uint32 i = 0; i < g_sysTimers->size(); ++i) {
      if ((*g_sysTimers)[i] == this) {
        g_sysTimers->erase(i);
        break;
      }
    }
    // The last timer to go frees the list; a later Start makes a new one.
    if (g_sysTimers->empty()) {
      delete g_sysTimers;
      g_sysTimers = nullptr;
    }
  }
}

int32 tq7PSysTimer::Start(uint32 periodMs, uint32, uint8 oneShot) {
  TQ7_ASSERT_TEXT(periodMs != 0, "nPeriod");
  Stop();
  m_active = 1;
  m_period = periodMs;
  m_oneShot = oneShot;
  tq7PAutoLock lock(SysTimersLock());
  // Keeps a timer that is started again from getting a second entry.
  if (!m_inList) {
    if (!g_sysTimers) g_sysTimers = new tq7std::deque<tq7PSysTimer*>();
    if (g_sysTimers && g_sysTimers->push_back(this)) m_inList = true;
  }
  return 1;
}

int32 tq7PSysTimer::Restart(uint32 periodMs, uint32 reserved, uint8 oneShot) {
  tq7Platform* platform = tq7Platform::Get();
  // Works on the main thread alone; elsewhere, or without a platform, it returns 0 and changes
  // nothing.
  if (!platform || !pthread_equal(pthread_self(), platform->GetMainThreadId())) return 0;
  return Start(periodMs, reserved, oneShot);
}

// ---- tq7PMultiTimer ----

tq7PMultiTimer::tq7PMultiTimer()
    : m_cursor(0), m_pSysTimer(nullptr), m_hostMode(0), m_running(0), m_dispatching(0) {}

tq7PMultiTimer::~tq7PMultiTimer() {
  // The tick is stopped before the list it walks is taken apart.
  StopTick();
  m_running = 0;
  m_lock.Lock(1);
  for (uint32 i = 0; i < m_list.size();) {
    tq7PEmulTimer* t = m_list[i];
    if (!t->m_callback.empty()) {
      RemoveAt(i);
      delete t;
    } else {
      ++i;
    }
  }
  // Timers still listed outlive the service: they are no longer listed.
  for (uint32 i = 0; i < m_list.size(); ++i) {
    m_list[i]->m_listed = 0;
    m_list[i]->m_active = 0;
  }
  m_list.clear();
  m_lock.Unlock();
  delete m_pSysTimer;
  m_pSysTimer = nullptr;
}

void tq7PMultiTimer::StopTick() {
  if (m_hostMode) {
    if (tq7PExternalFunctions* hook = tq7Platform::GetExternalFunctions()) hook->StopHostTimer(this);
  } else if (m_pSysTimer) {
    m_pSysTimer->Stop();
  }
}

int32 tq7PMultiTimer::StartTick(uint32 intervalMs, bool hostMode) {
  // Must come before m_hostMode changes, because StopTick uses the old mode to choose which source
  // to stop.
  StopTick();
  m_running = 0;
  m_hostMode = hostMode ? 1 : 0;
  int32 started = 0;
  if (!hostMode) {
    // The system timer is kept between starts and observed once, at creation, so a restart does
    // not double the ticks.
    if (!m_pSysTimer) {
      m_pSysTimer = new tq7PSysTimer();
      if (m_pSysTimer) m_pSysTimer->AddObserver(this, 0);
    }
    started = m_pSysTimer ? m_pSysTimer->Start(intervalMs, 1, 0) : 0;
  } else {
    delete m_pSysTimer;
    m_pSysTimer = nullptr;
    tq7PExternalFunctions* hook = tq7Platform::GetExternalFunctions();
    started = hook ? hook->StartHostTimer(intervalMs, this) : 0;
  }
  m_running = started ? 1 : 0;
  return started;
}

bool tq7PMultiTimer::Append(tq7PEmulTimer* timer) {
  tq7PAutoLock lock(m_lock);
  if (!m_list.push_back(timer)) return false;
  timer->m_listed = 1;
  return true;
}

// The caller holds m_lock. With the cursor at 3, removing index 1 moves it to 2, while removing
// index 3 leaves it at 3, now the following timer.
void tq7PMultiTimer::RemoveAt(uint32 index) {
  m_list[index]->m_listed = 0;
  m_list.erase(index);
  // The cursor stays on the same element; removing the element under it
  // leaves it on the following one.
  if (m_dispatching && index < m_cursor) --m_cursor;
}

void tq7PMultiTimer::Remove(tq7PEmulTimer* timer) {
  tq7PAutoLock lock(m_lock);
  for (uint32 i = 0; i < m_list.size(); ++i) {
    if (m_list[i] == timer) {
      RemoveAt(i);
      return;
    }
  }
}

void tq7PMultiTimer::OnTimer() {
  tq7PAutoLock lock(m_lock);
  // The lock is recursive and is also released during calls, so another tick can arrive in
  // mid-walk; it is dropped.
  if (m_dispatching) return;
  m_dispatching = 1;
  m_cursor = 0;
  while (m_cursor < m_list.size()) {
    uint64 now = tq7PEmulTimer::Now();
    tq7PEmulTimer* t = m_list[m_cursor];
    if (!t->m_active) {
      ++m_cursor;
      continue;
    }
    // Now counts in thousandths of the interval's unit: for 250, a difference of 249999 gives 249
    // and waits, 250000 is due. If the clock has gone back behind m_start, the timer fires at
    // once.
    if (now >= t->m_start && int64(now - t->m_start) / 1000 < int64(t->m_interval)) {
      ++m_cursor;
      continue;
    }
    if (t->m_oneShot) {
      // Stopped here under the service lock alone: taking the timer's own
      // lock now would invert the order Start uses (timer, then service).
      t->m_active = 0;
      RemoveAt(m_cursor);
    }
    // Holding the lock here could deadlock with a thread that has a timer's own lock and waits for
    // this one.
    m_lock.Unlock();
    t->OnTimer();
    m_lock.Lock(1);
    if (m_cursor >= m_list.size()) break;
    // The call may have deleted t, so its address is compared first and its members are read only
    // if it is still listed here.
    if (m_list[m_cursor] != t) continue;
    if (!t->m_active) continue;
    // Counts from this tick, not from the due time: an interval of 250 ms on a 100 ms tick fires
    // at 300 and 600.
    t->m_start = now;
    ++m_cursor;
  }
  m_dispatching = 0;
}
