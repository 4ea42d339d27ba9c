#include "Platform/Internet/NotificationsManager.h"

#include <pthread.h>

#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"

tq7PNotificationsManager* tq7PNotificationsManager::s_pInstance = nullptr;

namespace {
bool OnMainThread() {
  tq7Platform* p = tq7Platform::Get();
  return p && pthread_equal(pthread_self(), p->GetMainThreadId());
}
}  // namespace

tq7PNotificationsManager::tq7PNotificationsManager()
    : m_state(kIdle), m_shuttingDown(false), m_lastScheduling(tq7PEmulTimer::Now()), m_lastDelay(0) {}

tq7PNotificationsManager::~tq7PNotificationsManager() {
  Clear();
  if (s_pInstance == this) s_pInstance = nullptr;
}

uint32 tq7PNotificationsManager::MsSinceScheduling() const {
  uint64 now = tq7PEmulTimer::Now();
  return now > m_lastScheduling ? static_cast<uint32>((now - m_lastScheduling) / 1000) : 0;
}

tq7PProgressRecord* tq7PNotificationsManager::Open(tq7Api::IProgressListener* listener) {
  m_lock.Lock();
  if (m_shuttingDown || !listener) {
    m_lock.Unlock();
    return nullptr;
  }
  if (tq7PProgressRecord** held = m_pending.lookup(listener)) return *held;
  tq7PProgressRecord* record = new tq7PProgressRecord();
  if (record && !m_pending.insert(listener, record).second) {
    delete record;
    record = nullptr;
  }
  if (!record) m_lock.Unlock();
  return record;
}

void tq7PNotificationsManager::ScheduleAfter(uint32 delay) {
  tq7PEmulTimer::CallLater(delay, tq7std::procedure<void>(this, &tq7PNotificationsManager::Deliver));
  m_lastDelay = delay;
  m_lastScheduling = tq7PEmulTimer::Now();
  m_state = kScheduled;
}

void tq7PNotificationsManager::Schedule(tq7PProgressRecord* record, bool synchronous) {
  if (synchronous) ++record->synchronous;
  bool sooner = false;
  if (m_state == kScheduled) {
    uint32 since = MsSinceScheduling();
    uint32 left = m_lastDelay > since ? m_lastDelay - since : 0;
    sooner = left > record->delay;
  }
  if (!OnMainThread()) {
    if (m_state == kScheduled && sooner) {
      tq7PEmulTimer::CancelCalls(this);
      ScheduleAfter(record->delay);
    } else if (m_state == kIdle) {
      ScheduleAfter(record->delay);
    }
    m_lock.Unlock();
    if (synchronous) {
      record->delivered.Wait();
      record->released.Post();
    }
    return;
  }
  if (record->synchronous) {
    // On the main thread nobody needs to wait: deliver now. Only this
    // caller's wait is taken back; workers waiting on the same record are
    // let go by this delivery.
    if (synchronous) --record->synchronous;
    m_lock.Unlock();
    Deliver();
    return;
  }
  if (m_state != kScheduled) {
    ScheduleAfter(record->delay);
  } else if (sooner) {
    tq7PEmulTimer::CancelCalls(this);
    ScheduleAfter(record->delay);
  }
  m_lock.Unlock();
}

void tq7PNotificationsManager::ReleaseWaiters(tq7PProgressRecord* record) {
  for (uint8 i = 0; i < record->synchronous; ++i) {
    record->delivered.Post();
    record->released.Wait();
  }
  record->synchronous = 0;
}

void tq7PNotificationsManager::DeliverRecord(tq7Api::IProgressListener* listener,
                                             tq7PProgressRecord* r) {
  if (r->events & tq7PProgressRecord::kStatus) listener->NotifyStatusChanged();
  if (r->events & tq7PProgressRecord::kStart) listener->NotifyStart(r->startValue != 0);
  if (r->events & tq7PProgressRecord::kProgress) listener->NotifyProgress(r->progress);
  if (r->events & tq7PProgressRecord::kComplete) {
    tq7Api::IString* message = const_cast<tq7Api::IString*>(r->message);
    int32 code = r->resultCode;
    if (r->resultFilter) code = r->resultFilter(code, message);
    listener->NotifyComplete(code, message);
  }
}

void tq7PNotificationsManager::Deliver() {
  RecordMap taken;
  m_lock.Lock();
  m_state = kDelivering;
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) taken.insert(it->first, it->second);
  m_pending.clear();
  uint32 elapsed = MsSinceScheduling();
  m_lock.Unlock();

  RecordMap kept;
  for (auto it = taken.begin(); it != taken.end(); ++it) {
    tq7PProgressRecord* r = it->second;
    if (!r->synchronous && elapsed < r->delay) {
      r->delay -= elapsed;
      if (kept.insert(it->first, r).second) continue;
    }
    DeliverRecord(it->first, r);
    ReleaseWaiters(r);
    delete r;
  }
  taken.clear();

  m_lock.Lock();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    tq7PProgressRecord* old = it->second;
    tq7PProgressRecord** fresh = m_shuttingDown ? nullptr : m_pending.lookup(it->first);
    if (!fresh) {
      if (m_shuttingDown || !m_pending.insert(it->first, old).second) delete old;
      continue;
    }
    tq7PProgressRecord* n = *fresh;
    n->startValue |= old->startValue;
    if (!n->message) n->message = old->message;
    if (old->progress > n->progress) n->progress = old->progress;
    n->events |= old->events;
    delete old;
  }
  uint32 smallest = 0;
  bool first = true;
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (first || it->second->delay < smallest) smallest = it->second->delay;
    first = false;
  }
  m_lastDelay = smallest;
  m_lastScheduling = tq7PEmulTimer::Now();
  if (m_shuttingDown || (smallest == 0 && m_pending.empty())) {
    m_state = kIdle;
  } else {
    ScheduleAfter(smallest);
  }
  m_lock.Unlock();
}

void tq7PNotificationsManager::RemoveProgress(tq7Api::IProgressListener* listener) {
  tq7PProgressRecord* dropped = nullptr;
  {
    tq7PAutoLock lock(m_lock);
    tq7PProgressRecord** held = m_pending.lookup(listener);
    if (held) {
      TQ7_LOG(TQ7_LOG_DEBUG, "tq7PNotificationsManager::RemoveProgress(): listener found");
      dropped = *held;
      m_pending.erase(listener);
    }
  }
  if (dropped) {
    ReleaseWaiters(dropped);  // a waiting producer must not wait for ever
    delete dropped;
  }
}

void tq7PNotificationsManager::Clear() {
  RecordMap taken;
  {
    tq7PAutoLock lock(m_lock);
    tq7PEmulTimer::CancelCalls(this);
    m_shuttingDown = true;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) taken.insert(it->first, it->second);
    m_pending.clear();
    if (m_state != kDelivering) m_state = kIdle;
  }
  for (auto it = taken.begin(); it != taken.end(); ++it) {
    ReleaseWaiters(it->second);
    delete it->second;
  }
}

void tq7PProgressNotifier::NotifyStart(bool value) {
  if (!m_pManager) return;
  tq7PProgressRecord* r = m_pManager->Open(m_pListener);
  if (!r) return;
  r->startValue = value ? 1 : 0;
  r->events |= tq7PProgressRecord::kStart;
  r->delay = 0;
  m_pManager->Schedule(r, m_synchronous != 0);
}

void tq7PProgressNotifier::NotifyProgress(int32 value) {
  if (!m_pManager) return;
  tq7PProgressRecord* r = m_pManager->Open(m_pListener);
  if (!r) return;
  r->progress = value;
  r->events |= tq7PProgressRecord::kProgress;
  if (r->delay == 0) {
    int32 interval = m_pListener->GetProgressInterval();
    r->delay = interval > 0 ? static_cast<uint32>(interval) : 0;
  }
  m_pManager->Schedule(r, m_synchronous != 0);
}

void tq7PProgressNotifier::NotifyStatusChanged() {
  if (!m_pManager) return;
  tq7PProgressRecord* r = m_pManager->Open(m_pListener);
  if (!r) return;
  r->events |= tq7PProgressRecord::kStatus;
  r->delay = 0;
  m_pManager->Schedule(r, m_synchronous != 0);
}

void tq7PProgressNotifier::NotifyComplete(int32 code, const tq7Api::IString* message) {
  if (!m_pManager) return;
  tq7PProgressRecord* r = m_pManager->Open(m_pListener);
  if (!r) return;
  r->resultCode = code;
  r->message = message;
  r->events |= tq7PProgressRecord::kComplete;
  r->delay = 0;
  r->resultFilter = m_resultFilter;
  m_pManager->Schedule(r, m_synchronous != 0);
}

void tq7PProgressNotifier::Remove() {
  if (m_pManager) m_pManager->RemoveProgress(m_pListener);
}
