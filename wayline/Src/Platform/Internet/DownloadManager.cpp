/*
 * Decides which downloads run and which wait, and keeps account of promised disk space. An
 * operation is in m_running or m_pending; AddOperation places it, CanRun applies the network mode
 * and the limit on large downloads, and StartPending later moves a waiting one across.
 * SetNetworkMode sorts both lists again after a change of policy. The lists and limits are guarded
 * by m_queueLock, the reserved byte counts by m_reservationLock. The manager does not own the
 * operations, so they have to be removed before it is destroyed.
 */
#include "Platform/Internet/DownloadManager.h"

#include "Platform/DString.h"
#include "Platform/System.h"
#include "Platform/Timers.h"
#include "Platform/stl_bind.h"

tq7PDownloadManager::tq7PDownloadManager()
    : m_largeThreshold(0), m_maxLarge(0), m_meteredLimit(0), m_mode(kModeSuspended), m_reserved0(0),
      m_reserved1(0) {}

tq7PDownloadManager::~tq7PDownloadManager() {
  // Timer calls are bound to this object, so they are cancelled before the members they would use
  // go away.
  tq7PEmulTimer::CancelCalls(this);
  TQ7_ASSERT_TEXT(m_running.size() == 0, "m_runningOperations.size()==0");
  TQ7_ASSERT_TEXT(m_pending.size() == 0, "m_pendingOperations.size()==0");
}

void tq7PDownloadManager::SetLargeDownloadLimit(uint64 threshold, uint32 maxRunning) {
  tq7PAutoLock lock(m_queueLock);
  m_largeThreshold = threshold;
  m_maxLarge = maxRunning;
}

void tq7PDownloadManager::SetRestrictedDownloadLimit(uint64 limit) {
  tq7PAutoLock lock(m_queueLock);
  m_meteredLimit = limit;
}

int32 tq7PDownloadManager::IndexOf(const List& list, TQ7Downloader* op) {
  for (uint32 i = 0; i < list.size(); ++i)
    if (list[i] == op) return static_cast<int32>(i);
  return -1;
}

void tq7PDownloadManager::Erase(List& list, TQ7Downloader* op) {
  int32 i = IndexOf(list, op);
  if (i >= 0) list.erase(static_cast<uint32>(i));
}

bool tq7PDownloadManager::IsLarge(TQ7Downloader* op) const {
  int64 remaining = op->GetRemainingSize();
  // An unknown remaining size (0) is never large, and a size equal to the threshold is.
  return remaining > 0 && static_cast<uint64>(remaining) >= m_largeThreshold;
}

uint32 tq7PDownloadManager::CountLargeRunning() const {
  uint32 n = 0;
  // Judged by what is left, not by the total: with a threshold of 100, a download of 150 stops
  // counting once 60 have arrived, since 90 remain.
  for (uint32 i = 0; i < m_running.size(); ++i) n += IsLarge(m_running[i]) ? 1 : 0;
  return n;
}

bool tq7PDownloadManager::CanRun(TQ7Downloader* op, uint32 largeRunning) const {
  // The limit on large downloads is off while either the threshold or the maximum is 0.
  if (m_largeThreshold && m_maxLarge && IsLarge(op) && largeRunning >= m_maxLarge) return false;
  switch (m_mode) {
    case kModeUnrestricted:
      return true;
    case kModeMetered: {
      if (op->HasMeteredPermission() || m_meteredLimit == 0) return true;
      int64 remaining = op->GetRemainingSize();
      // Unknown sizes are let through. With a limit of 50, a remaining 50 may run and 51 may not,
      // unless the operation has permission.
      return remaining <= 0 || static_cast<uint64>(remaining) <= m_meteredLimit;
    }
    default:
      return false;
  }
}

bool tq7PDownloadManager::IsStartable(TQ7Downloader* op) {
  int32 state = op->GetState();
  return state >= 1 && state <= 3;
}

void tq7PDownloadManager::Resume(TQ7Downloader* op) {
  op->SetSuspensionReason(TQ7Downloader::kReasonNone);
  op->Start();
}

int32 tq7PDownloadManager::AddOperation(TQ7Downloader* operation) {
  if (!operation) return 1;
  tq7PAutoLock lock(m_queueLock);
  if (CanRun(operation)) {
    // Listed before it starts, so that code running inside Start already finds the operation in
    // m_running.
    if (!m_running.push_back(operation)) return 1;
    Resume(operation);
    return 0;
  }
  m_pending.push_back(operation);
  return m_mode == kModeMetered && !operation->HasMeteredPermission() ? 2 : 1;
}

void tq7PDownloadManager::RemoveOperation(TQ7Downloader* operation, bool startNext) {
  tq7PAutoLock lock(m_queueLock);
  Erase(m_running, operation);
  if (startNext) {
    // The successor is started from a timer call and not inside this one, so the caller finishes
    // its removal first.
    tq7PEmulTimer::CallLater(1, tq7std::procedure<void>(this, &tq7PDownloadManager::StartPending));
  }
  Erase(m_pending, operation);
}

// Starts at most one pending operation, the first that is both allowed and in a startable state.
void tq7PDownloadManager::StartPending() {
  tq7PAutoLock lock(m_queueLock);
  if (m_largeThreshold && m_maxLarge && CountLargeRunning() >= m_maxLarge) return;
  bool skipped = false;
  for (uint32 i = 0; i < m_pending.size(); ++i) {
    TQ7Downloader* op = m_pending[i];
    if (!CanRun(op)) continue;
    if (!IsStartable(op)) {
      skipped = true;
      continue;
    }
    m_pending.erase(i);
    m_running.push_back(op);
    Resume(op);
    return;
  }
  if (skipped) {
    // Reached when nothing was started but some allowed operation was not in a startable state;
    // its state may change, so the list is looked at again after kRetryMs.
    tq7PEmulTimer::CallLater(kRetryMs, tq7std::procedure<void>(this, &tq7PDownloadManager::StartPending));
  }
}

// The caller must hold m_queueLock. Paused operations stay in m_running, where SetNetworkMode
// finds them and resumes or requeues them.
void tq7PDownloadManager::SuspendRunning() {
  m_mode = kModeSuspended;
  for (uint32 i = 0; i < m_running.size(); ++i) m_running[i]->Pause();
}

void tq7PDownloadManager::SuspendAll() {
  tq7PAutoLock lock(m_queueLock);
  SuspendRunning();
}

void tq7PDownloadManager::SetNetworkMode(int32 mode) {
  tq7PAutoLock lock(m_queueLock);
  // Suspending goes through SuspendAll; here that mode, like an unchanged one, has no effect.
  if (mode == kModeSuspended || mode == m_mode) return;
  if (m_mode != kModeSuspended) SuspendRunning();
  m_mode = mode;
  // Running operations: the first ones that fit resume; the others wait at
  // the front of the pending list.
  uint32 largeCounted = 0;
  // m_running is rebuilt from a copy, in the old order, so the earlier downloads get the first
  // chance at the large slots.
  List previous = m_running;
  m_running.clear();
  List moved;
  for (uint32 i = 0; i < previous.size(); ++i) {
    TQ7Downloader* op = previous[i];
    if (CanRun(op, largeCounted) && IsStartable(op)) {
      m_running.push_back(op);
      Resume(op);
      if (m_largeThreshold && op->GetRemainingSize() > 0 &&
          static_cast<uint64>(op->GetRemainingSize()) > m_largeThreshold)
        ++largeCounted;
    } else {
      op->SetSuspensionReason(TQ7Downloader::kReasonWaiting);
      moved.push_back(op);
    }
  }
  // Pushed in reverse to keep their order: moved A, B ahead of pending C gives A, B, C.
  for (uint32 i = moved.size(); i > 0; --i) m_pending.push_front(moved[i - 1]);
  for (uint32 i = 0; i < m_pending.size();) {
    TQ7Downloader* op = m_pending[i];
    if (CanRun(op) && IsStartable(op)) {
      m_pending.erase(i);
      m_running.push_back(op);
      Resume(op);
      // No increment here, because erase has moved the next operation into position i.
      continue;
    }
    if (mode == kModeUnrestricted && op->GetState() == 3) {
      op->SetSuspensionReason(TQ7Downloader::kReasonWaiting);
    } else if (mode == kModeMetered && !op->HasMeteredPermission() && m_meteredLimit &&
               op->GetRemainingSize() > 0 && static_cast<uint64>(op->GetRemainingSize()) > m_meteredLimit) {
      op->SetSuspensionReason(TQ7Downloader::kReasonMetered);
    }
    ++i;
  }
  if (largeCounted == 0 && m_maxLarge == 0) {
    // StartPending takes m_queueLock again while it is held here, so the lock must be re-entrant.
    // These calls can also book the retry timer for operations that are not startable yet.
    StartPending();
  } else {
    for (uint32 slot = largeCounted; slot < m_maxLarge; ++slot) StartPending();
  }
}

int32 tq7PDownloadManager::StorageOf(const wchar* path) const {
  tq7PSystem* system = tq7PSystem::Get();
  if (!system || !path) return -1;
  return system->GetResourceTypeOfPath(tq7PWString(path));
}

// The delta is booked before the check and stays booked when the answer is false; a negative delta
// takes it back. With 300 reserved, 200 more and 400 free, the total of 500 gives false.
bool tq7PDownloadManager::ReserveSpace(const wchar* path, int64 delta) {
  int32 storage = StorageOf(path);
  if (storage != 0 && storage != 1) return false;
  int64 reserved;
  {
    tq7PAutoLock lock(m_reservationLock);
    int64& slot = storage == 0 ? m_reserved0 : m_reserved1;
    slot += delta;
    reserved = slot;
  }
  uint64 free = tq7PSystem::Get()->GetFreeSpaceOfResourceType(static_cast<tq7PSystem::EResourceType>(storage));
  // The all-ones value is handled as a failed query, not as a huge amount of space.
  if (free == ~0ull) return false;
  return reserved <= 0 || static_cast<uint64>(reserved) <= free;
}

int64 tq7PDownloadManager::GetAvailableSpaceOnStorage(int32 storage) {
  tq7PSystem* system = tq7PSystem::Get();
  if (!system) return 0;
  uint64 free = system->GetFreeSpaceOfResourceType(static_cast<tq7PSystem::EResourceType>(storage));
  if (free == ~0ull) free = 0;
  if (storage != 0 && storage != 1) return static_cast<int64>(free);
  tq7PAutoLock lock(m_reservationLock);
  // Can be negative when more is reserved than is free: 100 free with 300 reserved gives -200.
  // Storages other than 0 and 1 have no reservations and returned above.
  return static_cast<int64>(free) - (storage == 0 ? m_reserved0 : m_reserved1);
}

int64 tq7PDownloadManager::GetAvailableSpace(const wchar* path) {
  int32 storage = StorageOf(path);
  if (storage == 0 || storage == 1) return GetAvailableSpaceOnStorage(storage);
  tq7PSystem* system = tq7PSystem::Get();
  uint64 free = system && path ? system->GetFreeDiskSpace(path) : 0;
  return free == ~0ull ? 0 : static_cast<int64>(free);
}
