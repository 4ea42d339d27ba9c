/*
 * Keeps downloaded online data in one chosen folder and deletes old files in the background when
 * space runs short. An atomic state drives it: a clean-up moves read/write to read-only, then back
 * to read/write, or to waiting for space when a requested one frees too little. StartCleanUp
 * builds the listing, on a pool thread if it can, and posts AsyncCleanUp, which deletes in short
 * timer slices. TimerEvent starts the limit checks and ends the wait. Until Init succeeds the
 * state blocks both. The lock guards the lists of users and extensions, not the state.
 */
#include "Engine/Utils/OnlineDataStorage.h"

#include <sys/stat.h>

#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/ThreadsPool.h"
#include "Platform/TQ7Platform.h"

namespace {

const wchar kFolder[] = u"Data\\Temporary\\Tiles\\";
const wchar kMarker[] = u"MapsListBackup.txt";

double Megabytes(double bytes) { return bytes * 1.0 / 1048576.0; }

// Uses stat, which follows links and also succeeds for a directory, so this tests that the name
// exists, not what it is.
bool FileExists(const tq7PWString& folder, const wchar* name) {
  tq7PWString path(folder);
  tq7PFiles::AppendPath(path, name);
  tq7PAString narrow(path);
  struct stat st;
  return stat(narrow.GetString(), &st) == 0;
}

// A regular file itself, not a link to one.
bool IsPlainFile(const wchar* path) {
  tq7PAString narrow(path);
  struct stat st;
  return lstat(narrow.GetString(), &st) == 0 && S_ISREG(st.st_mode);
}

// Null when there is no platform object; callers then do the work on their own thread.
tq7PThreadsPool* ThreadsPool() { return tq7Platform::Get() ? tq7Platform::Get()->GetThreadsPool() : nullptr; }

}  // namespace

COnlineDataStorage::COnlineDataStorage() {}

// The pool is waited for first, because a running StartCleanUp still posts a timer call; the
// cancel after it catches that call, and the listing the call would have owned is then deleted.
COnlineDataStorage::~COnlineDataStorage() {
  if (tq7PThreadsPool* pool = ThreadsPool()) pool->Wait(this);
  tq7PEmulTimer::CancelCalls(this);
  delete m_pPending.exchange(nullptr);
  Stop();
}

bool COnlineDataStorage::Init() {
  // A non-empty path doubles as the mark of a finished Init, so a repeated call succeeds without
  // choosing again.
  if (!m_path.IsEmpty()) return true;
  bool external = Host().IsExternalSave();
  int32 mode = Host().GetStartMode();
  bool allowSwitch = mode == 2 || mode == 3 || mode == 4;
  TQ7_LOG(TQ7_LOG_WARNING, "### Init online storage: External save: %d, allow switch: %d", external ? 1 : 0,
          allowSwitch ? 1 : 0);
  tq7PWString ext, in;
  tq7PSystem::GetAppResBasePath(ext, tq7PSystem::ertRootB, false);
  if (!ext.IsEmpty()) tq7PFiles::AppendPath(ext, kFolder);
  tq7PSystem::GetAppResBasePath(in, tq7PSystem::ertRootA, false);
  if (!in.IsEmpty()) tq7PFiles::AppendPath(in, kFolder);
  const tq7PWString& preferred = external ? ext : in;
  const tq7PWString& alternative = external ? in : ext;
  // With equal folders there is nothing to switch to, so the marker and free space checks are
  // skipped.
  if (!TQ7StrCmp(preferred.GetString(), alternative.GetString())) allowSwitch = false;

  const tq7PWString* chosen = &preferred;
  if (preferred.IsEmpty()) {
    if (!allowSwitch) {
      TQ7_LOG(TQ7_LOG_ERROR, "### Init online storage failed: Empty path");
      return false;
    }
    if (alternative.IsEmpty()) {
      TQ7_LOG(TQ7_LOG_ERROR, "### Init online storage failed: Empty paths");
      return false;
    }
    chosen = &alternative;
  } else if (allowSwitch) {
    // A marker outranks free space: a folder that has it is kept even when nearly full. If both
    // have it, the preferred folder wins.
    bool markPreferred = FileExists(preferred, kMarker);
    bool markAlternative = FileExists(alternative, kMarker);
    if (markPreferred || markAlternative) {
      chosen = markPreferred ? &preferred : &alternative;
    } else {
      // The alternative is taken when it has the 100 MB that the preferred folder lacks. With 60
      // MB preferred and 150 MB alternative the choice switches; with 60 and 80 it stays on the
      // preferred folder, as neither has enough.
      uint64 freePreferred = tq7PBinFile::FreeSpaceOf(preferred.GetString());
      if (freePreferred < kSpaceAtStart) {
        tq7PAString name(preferred);
        TQ7_LOG(TQ7_LOG_WARNING, "### Init online storage: Not enough free space on %s ( %.2f MB, needed %.2f MB )",
                name.GetString(), Megabytes(double(freePreferred)), Megabytes(double(kSpaceAtStart)));
        uint64 freeAlternative = tq7PBinFile::FreeSpaceOf(alternative.GetString());
        if (freeAlternative >= kSpaceAtStart) {
          chosen = &alternative;
        } else {
          tq7PAString other(alternative);
          TQ7_LOG(TQ7_LOG_WARNING,
                  "### Init online storage: Not enough free space on %s ( %.2f MB, needed %.2f MB )",
                  other.GetString(), Megabytes(double(freeAlternative)), Megabytes(double(kSpaceAtStart)));
        }
      }
    }
  }
  if (!m_path.Assign(chosen->GetString())) return false;
  tq7PAString name(m_path);
  TQ7_LOG(TQ7_LOG_WARNING, "### Init online storage: select path %s, free space %.2f MB", name.GetString(),
          Megabytes(double(tq7PBinFile::FreeSpaceOf(m_path.GetString()))));
  // The path is set before the timer starts because TimerEvent measures free space there. A tick
  // that comes before the state is set finds kNotInitialised and does nothing.
  Start(kTimerPeriodMs, 0, 0);
  m_state = kReadWrite;
  return true;
}

void COnlineDataStorage::CleanUp() {
  int32 expected = kReadWrite;
  // The exchange lets one caller through: a request made during a clean-up, while waiting for
  // space or before Init leaves the state alone and returns.
  if (!m_state.compare_exchange_strong(expected, kReadOnly)) return;
  TQ7_LOG(TQ7_LOG_WARNING, "### Online storage clean-up requested ( switch to read-only )");
  tq7PThreadsPool* pool = ThreadsPool();
  if (!pool || !pool->Enqueue(tq7std::procedure<void>(this, &COnlineDataStorage::StartCleanUp, true)))
    StartCleanUp(true);
}

// Registering the same user twice succeeds and keeps one entry, so one unregister is enough. False
// means the list could not grow.
bool COnlineDataStorage::RegisterStorage(TStorage* user) {
  tq7PAutoLock lock(m_lock);
  for (uint32 i = 0; i < m_users.size(); ++i)
    if (m_users[i] == user) return true;
  m_users.push_back(user);
  return !m_users.failed();
}

// Takes the lock under which users are called, so a callback running on another thread ends before
// the user is removed. A user must unregister before it is destroyed, as the list holds plain
// pointers.
void COnlineDataStorage::UnregisterStorage(TStorage* user) {
  tq7PAutoLock lock(m_lock);
  for (uint32 i = 0; i < m_users.size(); ++i) {
    if (m_users[i] == user) {
      m_users.erase(i);
      return;
    }
  }
}

// Unlike a repeated user, a repeated extension returns false, as null does.
bool COnlineDataStorage::RegisterExtension(const wchar* extension) {
  if (!extension) return false;
  tq7PAutoLock lock(m_lock);
  for (uint32 i = 0; i < m_extensions.size(); ++i)
    if (!TQ7StrCmp(m_extensions[i].GetString(), extension)) return false;
  tq7PWString copy(extension);
  m_extensions.push_back(copy);
  return !m_extensions.failed();
}

// Runs with the state already read-only. A requested clean-up aims at kLeastToFree whatever the
// limit is; a periodic one first compares the folder with the limit. If no listing can be made,
// AsyncCleanUp is still posted with null, so that the state does not stay read-only.
void COnlineDataStorage::StartCleanUp(bool requested) {
  tq7PFolderData* listing = tq7PFolderData::Create(m_path.GetString());
  int64 amount = kLeastToFree;
  if (listing) {
    tq7PWString list;
    {
      tq7PAutoLock lock(m_lock);
      for (uint32 i = 0; i < m_extensions.size(); ++i) {
        const tq7PWString& ext = m_extensions[i];
        int32 dot = ext.ReverseFind(u'.');
        list.AppendChar(u'\n');
        // Takes the part after the last dot and sets it between line feeds, so "a.ext" adds "ext"
        // as an entry of its own.
        list.Append(ext.GetString() + (dot + 1));
        list.AppendChar(u'\n');
      }
    }
    listing->KeepExtensions(list.GetString());
    // Links are neither sized nor deleted: only files of the folder itself.
    for (int32 i = int32(listing->GetEntryCount()) - 1; i >= 0; --i)
      if (!IsPlainFile(listing->GetName(i))) listing->EraseEntry(i);
    listing->Sort(0, 1, 2, false);
    listing->Rewind();
    if (!requested) {
      // The limit is in KiB and is widened before the multiplication, so a large setting cannot
      // overflow 32 bits.
      uint64 limit = uint64(Host().GetOnlineStorageLimit()) * 1024;
      uint64 total = 0;
      for (uint32 i = 0; i < listing->GetEntryCount(); ++i) total += listing->GetSize(int32(i));
      if (limit == 0 || total <= limit) {
        // Nothing to delete: writing is allowed again, and the users hear nothing because they did
        // not ask for this check.
        m_state = kReadWrite;
        Host().SetRedrawFlags(3);
        delete listing;
        return;
      }
      // A small excess is raised to 10 MiB. With a limit of 200 MiB and 203 MiB stored, the excess
      // is 3 MiB but the goal becomes 10 MiB, so the next check does not start over at once.
      amount = int64(total - limit);
      if (amount < kLeastToFree) amount = kLeastToFree;
      listing->Rewind();
    }
  }
  // Stored before the call is posted, so the destructor can find the listing at any moment after
  // that.
  m_pPending = listing;
  tq7PEmulTimer::CallLater(
      0, tq7std::procedure<void>(this, &COnlineDataStorage::AsyncCleanUp, listing, requested, amount, amount));
}

int64 COnlineDataStorage::OfferFile(const wchar* name, uint64 size) {
  // Checked again here, because the entry may have changed or gone since the listing was made.
  if (!IsPlainFile(name)) return 0;
  tq7PWString file(name);
  int64 freed = 0;
  bool cont = true;
  {
    tq7PAutoLock lock(m_lock);
    // Stops at the first user that clears cont. That user's answer decides whether the size counts
    // as freed, and the file is not deleted below.
    for (uint32 i = 0; i < m_users.size() && cont; ++i) {
      cont = true;
      if (m_users[i]->CanDeleteFile(file, &cont)) freed += int64(size);
    }
  }
  if (cont && tq7PFiles::DeleteFile(name)) freed += int64(size);
  return freed;
}

void COnlineDataStorage::AsyncCleanUp(tq7PFolderData* listing, bool requested, int64 remaining, int64 target) {
  if (listing && listing->GetCurrentName() && remaining > 0) {
    uint64 start = tq7PEmulTimer::Now();
    while (true) {
      // Timer values are in microseconds. The check comes before a file is handled, so a slice can
      // overrun its 50 ms by the last file. The rest continues 50 ms later with the same target,
      // which keeps the freed total right across slices.
      if (tq7PEmulTimer::Now() - start > uint64(kSliceMs) * 1000) {
        tq7PEmulTimer::CallLater(kSliceMs, tq7std::procedure<void>(this, &COnlineDataStorage::AsyncCleanUp,
                                                                    listing, requested, remaining, target));
        return;
      }
      remaining -= OfferFile(listing->GetCurrentName(), listing->GetCurrentSize());
      listing->Next();
      if (!listing->GetCurrentName() || remaining <= 0) break;
    }
  }
  // Example: a target of 10 MiB with 3 MiB remaining at the end of the list gives 7 MiB freed.
  // That is below the 8 MiB a requested clean-up needs, so the storage waits for space; a periodic
  // one would reopen.
  int64 freed = target - remaining;
  if (requested && freed < kLeastRequested) {
    tq7PAString name(m_path);
    TQ7_LOG(TQ7_LOG_ERROR,
            "### Online data storage ran out of disk space on %s ( freed %.2f MB ) ! Set \"wait for space\" mode",
            name.GetString(), Megabytes(double(freed)));
    Host().OnOnlineModeFailed(1);
    m_state = kWaitForSpace;
  } else {
    TQ7_LOG(TQ7_LOG_WARNING, "### Online storage cleaned-up ( freed %.2f MB ). Set read/write mode",
            Megabytes(double(freed)));
    Reopen(freed, requested);
  }
  m_pPending = nullptr;
  delete listing;
}

void COnlineDataStorage::Reopen(int64 bytes, bool tellUsers) {
  // The state changes before the users are told, so a user that checks it in its callback finds
  // the storage writable.
  m_state = kReadWrite;
  Host().SetRedrawFlags(3);
  if (!tellUsers) return;
  tq7PAutoLock lock(m_lock);
  for (uint32 i = 0; i < m_users.size(); ++i) {
    // A fresh copy for every user, so one that writes through the pointer does not change what the
    // next one reads.
    int64 value = bytes;
    m_users[i]->OnStorageReady(&value);
  }
}

void COnlineDataStorage::TimerEvent() {
  int32 state = m_state.load();
  if (state == kReadWrite) {
    uint64 now = tq7PEmulTimer::Now();
    // The timer ticks every 10 seconds but the limit is checked once a minute; m_checked lets the
    // first check run without that delay.
    if (!m_checked || now - m_lastCheck >= kCheckPeriodUs) {
      m_checked = true;
      m_lastCheck = now;
      if (Host().GetOnlineStorageLimit() != 0) {
        int32 expected = kReadWrite;
        if (m_state.compare_exchange_strong(expected, kReadOnly)) {
          tq7PThreadsPool* pool = ThreadsPool();
          if (!pool || !pool->Enqueue(tq7std::procedure<void>(this, &COnlineDataStorage::StartCleanUp, false)))
            StartCleanUp(false);
        }
      }
    }
  } else if (state == kWaitForSpace) {
    uint64 space = tq7PBinFile::FreeSpaceOf(m_path.GetString());
    // All bits set is excluded explicitly, since as an unsigned number it would pass the
    // comparison and reopen the storage.
    if (space != ~uint64(0) && space > kSpaceToReopen) {
      TQ7_LOG(TQ7_LOG_WARNING, "### Online storage detected free space %.2f MB. Set read/write mode",
              Megabytes(double(space)));
      Reopen(int64(space), true);
    }
  }
}
