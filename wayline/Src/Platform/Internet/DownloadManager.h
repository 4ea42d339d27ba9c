// Admission of content downloads: large downloads running at once, the
// network policy (none, unrestricted, metered with a size limit), restarts of
// waiting downloads, and per-storage reservations of free space.
#pragma once
#include "Platform/Internet/Downloader.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

class tq7PDownloadManager : public tq7Alloc {
 public:
  enum { kModeSuspended = 0, kModeUnrestricted = 1, kModeMetered = 2 };
  enum { kRetryMs = 5000 };

  tq7PDownloadManager();
  virtual ~tq7PDownloadManager();

  void SetLargeDownloadLimit(uint64 threshold, uint32 maxRunning);
  void SetRestrictedDownloadLimit(uint64 limit);
  // 0 started; 1 waiting; 2 waiting for the metered-network permission.
  int32 AddOperation(TQ7Downloader* operation);
  void RemoveOperation(TQ7Downloader* operation, bool startNext);
  void SetNetworkMode(int32 mode);
  void SuspendAll();
  void StartPending();

  bool ReserveSpace(const wchar* path, int64 delta);
  int64 GetAvailableSpace(const wchar* path);
  int64 GetAvailableSpaceOnStorage(int32 storage);


 private:
  typedef tq7std::deque<TQ7Downloader*> List;
  bool IsLarge(TQ7Downloader* op) const;
  uint32 CountLargeRunning() const;
  // largeRunning: the large operations counted as running.
  bool CanRun(TQ7Downloader* op, uint32 largeRunning) const;
  bool CanRun(TQ7Downloader* op) const { return CanRun(op, CountLargeRunning()); }
  static bool IsStartable(TQ7Downloader* op);
  void Resume(TQ7Downloader* op);
  void SuspendRunning();
  static int32 IndexOf(const List& list, TQ7Downloader* op);
  static void Erase(List& list, TQ7Downloader* op);
  int32 StorageOf(const wchar* path) const;

  tq7PCriticalSection m_reservationLock;
  tq7PCriticalSection m_queueLock;
  List m_running;
  List m_pending;
  uint64 m_largeThreshold;
  uint32 m_maxLarge;
  uint64 m_meteredLimit;
  int32 m_mode;
  int64 m_reserved0;
  int64 m_reserved1;
};
