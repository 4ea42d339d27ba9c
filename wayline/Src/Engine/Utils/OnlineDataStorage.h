// The folder of everything fetched online: chosen once between the external
// and the internal storage, kept under the configured size limit, and freed
// in the background (oldest files first) when a writer runs out of space.
#pragma once
#include <atomic>

#include "Platform/DString.h"
#include "Platform/ThreadSync.h"
#include "Platform/Timers.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

class tq7PFolderData;

class COnlineDataStorage : public tq7PThreadSafe, public tq7PEmulTimer {
 public:
  // A writer of online data taking part in the clean-up.
  class TStorage {
   public:
    // cont is true on entry; an owner of name sets it false and answers
    // whether it deleted the file.
    virtual bool CanDeleteFile(const tq7PWString& name, bool* cont) = 0;
    // Writable again; bytes freed by a requested clean-up, or the free space
    // found while waiting for space.
    virtual void OnStorageReady(int64* bytes) = 0;

   protected:
    ~TStorage() {}
  };
  // What the storage asks of the rest of the engine: the settings, the
  // scene's redraw and the application's online listener.
  class THost {
   public:
    virtual ~THost() {}
    virtual bool IsExternalSave() { return false; }
    virtual int32 GetStartMode() { return 0; }
    // KiB, 0 none.
    virtual uint32 GetOnlineStorageLimit() { return 0; }
    virtual void SetRedrawFlags(uint32) {}
    virtual void OnOnlineModeFailed(int32) {}
  };

  enum { kNotInitialised = 0, kReadWrite = 1, kReadOnly = 2, kWaitForSpace = 3 };
  enum : uint32 { kTimerPeriodMs = 10000, kSliceMs = 50 };
  static constexpr uint64 kCheckPeriodUs = 60000000ull;
  static constexpr int64 kLeastToFree = 10485760;
  static constexpr int64 kLeastRequested = 8388608;
  static constexpr uint64 kSpaceToReopen = 10485760;
  static constexpr uint64 kSpaceAtStart = 100ull * 1048576;

  COnlineDataStorage();
  ~COnlineDataStorage() override;
  COnlineDataStorage(const COnlineDataStorage&) = delete;
  COnlineDataStorage& operator=(const COnlineDataStorage&) = delete;

  void SetHost(THost* host) { m_pHost = host; }
  tq7PCriticalSection* GetCriticalSection() override { return &m_lock; }

  bool Init();
  void CleanUp();
  bool RegisterStorage(TStorage* user);
  void UnregisterStorage(TStorage* user);
  bool RegisterExtension(const wchar* extension);

  int32 GetState() const { return m_state.load(); }
  const tq7PWString& GetPath() const { return m_path; }

  void OnTimer() override { TimerEvent(); }
  void TimerEvent();

 private:
  void StartCleanUp(bool requested);
  void AsyncCleanUp(tq7PFolderData* listing, bool requested, int64 remaining, int64 target);
  // Offers one file to the users, then deletes it when none owns it; the
  // bytes it freed.
  int64 OfferFile(const wchar* name, uint64 size);
  void Reopen(int64 bytes, bool tellUsers);
  THost& Host() { return m_pHost ? *m_pHost : m_defaultHost; }

  tq7std::deque<TStorage*> m_users;
  tq7std::deque<tq7PWString> m_extensions;
  tq7PWString m_path;
  std::atomic<int32> m_state{kNotInitialised};
  uint64 m_lastCheck = 0;
  bool m_checked = false;
  tq7PCriticalSection m_lock;
  // The listing a posted slice owns (freed here when the slice never runs).
  std::atomic<tq7PFolderData*> m_pPending{nullptr};
  THost m_defaultHost;
  THost* m_pHost = nullptr;
};
