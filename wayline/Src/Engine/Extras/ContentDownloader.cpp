#include "Engine/Extras/ContentDownloader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"
#include "Platform/Timers.h"

namespace tq7Extras {

namespace {

bool IsCleanName(const tq7PWString& s) {
  if (s.IsEmpty()) return false;
  for (const wchar* p = s.GetString(); *p; ++p) {
    if (*p < 0x20 || *p == u'/' || *p == u'\\' || *p == 0x7F) return false;
  }
  return s.FindString(u"..") < 0;
}

// The start of the byte range of a "bytes N-M/T" Content-Range; -1 without.
int64 RangeStart(const HttpEngineHeader& header) {
  tq7PAString range = header.GetValue("CONTENT-RANGE");
  const char* p = range.GetString();
  while (*p == ' ') ++p;
  if (std::strncmp(p, "bytes", 5) != 0) return -1;
  p += 5;
  while (*p == ' ') ++p;
  if (*p < '0' || *p > '9') return -1;
  char* end = nullptr;
  long long v = std::strtoll(p, &end, 10);
  return end && *end == '-' ? int64(v) : -1;
}

}  // namespace

class TQ7DownloaderPrivate : public HttpEngineObserver {
 public:
  TQ7DownloaderPrivate(TQ7Downloader* owner, int32 connectTimeout, int32 operationTimeout);
  ~TQ7DownloaderPrivate() override;

  int32 Start(tq7Api::IProgressListener* listener, const tq7PAString& url, const tq7PWString& folder,
              const tq7PWString& fileName, int64 resumeOffset, const tq7PWString& suffix);
  int32 Stop(bool deleteFile, bool wait);
  void BeginRequest();
  void Hold();
  void WaitForTransferEnd();
  void SetQueueState(int32 kind);
  void Destroy();

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

  tq7PCriticalSection m_lock;
  HttpEngine m_http;
  TQ7Downloader* m_pOwner;
  tq7Api::IProgressListener* m_pListener = nullptr;
  tq7PProgressNotifier* m_pNotifier = nullptr;
  std::atomic<DownloaderHandler*> m_pHandler{nullptr};
  std::atomic<int64> m_total{0};
  std::atomic<int64> m_offset{0};
  std::atomic<int32> m_result{0};
  std::atomic<int32> m_state{TQ7Downloader::kIdle};
  std::atomic<int32> m_progress{0};
  std::atomic<bool> m_allowHeld{true};
  int64 m_reserved = 0;       // bytes held in the download manager's reservation
  int64 m_requestOffset = 0;  // the offset the running request asked for
  int32 m_progressStep = 100;
  tq7PAString m_address;
  tq7PWString m_folder;
  tq7PWString m_fileName;
  tq7PWString m_suffix;
  tq7PWString m_filePath;
  tq7PWString m_nameText;
  tq7PBinFile m_file;
  bool m_stopped = true;
  bool m_deleteOnStop = false;
  bool m_transfer = false;  // a request was accepted and has not completed
  bool m_finishPending = false;
  std::atomic<bool> m_destroying{false};
  tq7PEmulTimer m_retryTimer;

 private:
  void RetryTransfer();
  void FinishWithoutListener() { FinishDownload(0, nullptr); }
  int FinishDownload(int code, tq7Api::IString* message);
  // The reservation made to match remaining bytes; false when refused (the
  // reservation is then the previous one).
  bool Reserve(int64 remaining);
  void ReleaseReservation() { Reserve(0); }
  void Post(int32 code);
  void PostStart();
  void RemoveFromManager(bool startNext);
  tq7PWString PartialPath() const {
    tq7PWString p(m_folder);
    p.Append(m_fileName.GetString());
    p.Append(m_suffix.GetString());
    return p;
  }
  tq7PWString FinalPath() const {
    tq7PWString p(m_folder);
    p.Append(m_fileName.GetString());
    return p;
  }
  bool OnStorage() const {
    tq7PSystem* system = tq7PSystem::Get();
    if (!system) return false;
    tq7PSystem::EResourceType t = system->GetResourceTypeOfPath(m_folder);
    return t == tq7PSystem::ertRootA || t == tq7PSystem::ertRootB;
  }
};

TQ7DownloaderPrivate::TQ7DownloaderPrivate(TQ7Downloader* owner, int32 connectTimeout, int32 operationTimeout)
    : m_pOwner(owner) {
  if (connectTimeout >= 0) m_http.SetConnectTimeout(connectTimeout);
  if (operationTimeout >= 0) m_http.SetOperationTimeout(operationTimeout);
  m_retryTimer.SetCallback(tq7std::procedure<void>(this, &TQ7DownloaderPrivate::RetryTransfer));
}

TQ7DownloaderPrivate::~TQ7DownloaderPrivate() { delete m_pNotifier; }

void TQ7DownloaderPrivate::Destroy() {
  m_destroying = true;
  Stop(false, true);
  tq7PThread::Sleep(50);
  m_retryTimer.Stop();
  m_retryTimer.ClearCallback();
  tq7PEmulTimer::CancelCalls(this);
  tq7PAutoLock lock(m_lock);
  // A completion still queued would call back into this object.
  if (m_finishPending && m_pNotifier) m_pNotifier->Remove();
  m_file.Close();
}

bool TQ7DownloaderPrivate::Reserve(int64 remaining) {
  if (remaining < 0) remaining = 0;
  tq7PDownloadManager* manager = tq7Platform::GetDownloadManager();
  if (!manager || !OnStorage()) {
    // Outside the storages only the volume's free space counts.
    if (remaining > m_reserved && manager) {
      int64 free = manager->GetAvailableSpace(m_folder.GetString());
      if (remaining - m_reserved > free) return false;
    }
    m_reserved = remaining;
    return true;
  }
  int64 delta = remaining - m_reserved;
  if (delta == 0) return true;
  if (!manager->ReserveSpace(m_folder.GetString(), delta) && delta > 0) {
    manager->ReserveSpace(m_folder.GetString(), -delta);
    return false;
  }
  m_reserved = remaining;
  return true;
}

void TQ7DownloaderPrivate::Post(int32 code) {
  if (!m_pNotifier) return;
  m_pNotifier->SetResultFilter(tq7std::function<int, int, tq7Api::IString*>());
  m_pNotifier->NotifyComplete(code, nullptr);
}

void TQ7DownloaderPrivate::PostStart() {
  if (m_pNotifier) m_pNotifier->NotifyStart(false);
}

void TQ7DownloaderPrivate::RemoveFromManager(bool startNext) {
  if (tq7PDownloadManager* manager = tq7Platform::GetDownloadManager()) manager->RemoveOperation(m_pOwner, startNext);
}

int32 TQ7DownloaderPrivate::Start(tq7Api::IProgressListener* listener, const tq7PAString& url,
                                  const tq7PWString& folder, const tq7PWString& fileName, int64 resumeOffset,
                                  const tq7PWString& suffix) {
  {
    tq7PAutoLock lock(m_lock);
    if (m_state != TQ7Downloader::kIdle) return -10;
    if (m_pListener != listener || !m_pNotifier) {
      if (m_finishPending && m_pNotifier) m_pNotifier->Remove();
      delete m_pNotifier;
      m_pNotifier = listener ? new tq7PProgressNotifier(listener, false) : nullptr;
      m_pListener = listener;
    }
    m_finishPending = false;
    m_progressStep = listener ? listener->GetProgressStep() : 100;
    m_offset = resumeOffset < 0 ? 0 : resumeOffset;
    m_result = 0;
    m_folder = folder;
    uint32 n = m_folder.GetLength();
    if (n > 0 && m_folder[n - 1] != u'/') m_folder.AppendChar(u'/');
    if (n > 0 && !tq7PFiles::IsFolder(m_folder.GetString())) tq7PFiles::CreateFolder(m_folder.GetString());
    m_suffix = suffix;
    m_fileName = fileName;
    m_address = url;
    m_progress = 0;
    m_stopped = false;
    m_deleteOnStop = false;
    if (m_offset != 0) m_filePath = PartialPath();
    DownloaderHandler* handler = m_pHandler.load();
    m_total = handler ? handler->GetDownloadTotal() : 0;
    if (m_total != 0 && !Reserve(m_total - m_offset)) {
      ReleaseReservation();
      m_total = 0;
      m_stopped = true;
      return -9;
    }
    // Waiting in the download manager counts as queued until it decides.
    m_state = TQ7Downloader::kQueued;
  }
  tq7PDownloadManager* manager = tq7Platform::GetDownloadManager();
  if (!manager) {
    BeginRequest();
    return 0;
  }
  int32 added = manager->AddOperation(m_pOwner);
  if (added != 0) {
    tq7PAutoLock lock(m_lock);
    if (m_state == TQ7Downloader::kQueued) {
      if (added == 2) m_state = TQ7Downloader::kHeld;
      PostStart();
    }
  }
  return 0;
}

void TQ7DownloaderPrivate::BeginRequest() {
  int32 refused = 0;
  tq7PAString address;
  uint64 offset = 0;
  {
    tq7PAutoLock lock(m_lock);
    if (m_transfer || m_destroying) return;
    m_stopped = false;
    m_result = 0;
    m_state = TQ7Downloader::kRequestSent;
    PostStart();
    m_requestOffset = m_offset;
    m_transfer = true;
    address = m_address;
    offset = uint64(m_offset.load());
  }
  // asked without the lock: the HTTP engine calls back under its own lock,
  // and the callbacks take this one
  const int code = m_http.Get(address, this, offset);
  if (code != 0) {
    tq7PAutoLock lock(m_lock);
    {
      m_transfer = false;
      m_result = code;
      refused = code;
      ReleaseReservation();
      m_total = 0;
      // Nothing would ever run again: the download ends with the code.
      m_state = TQ7Downloader::kIdle;
      m_stopped = true;
      Post(code);
    }
  }
  if (refused) RemoveFromManager(true);
}

void TQ7DownloaderPrivate::RetryTransfer() {
  {
    tq7PAutoLock lock(m_lock);
    if (m_stopped) return;
  }
  BeginRequest();
}

tq7PWString TQ7Downloader::MakeFileName(const tq7PWString& proposed, const tq7PWString& nameText) {
  tq7PWString name(proposed);
  tq7PWString title(name), extension(name);
  tq7PFiles::RemoveExtension(title);
  int32 dot = name.ReverseFind(u'.');
  if (dot < 0) extension.Empty(); else tq7PFiles::GetExtension(extension);
  tq7PWString out;
  if (IsCleanName(name) && IsCleanName(title) && IsCleanName(extension) && IsCleanName(nameText)) {
    out = title;
    out.AppendChar(u'_');
    out.Append(nameText.GetString());
    out.AppendChar(u'.');
    out.Append(extension.GetString());
    return out;
  }
  out = IsCleanName(nameText) ? nameText : tq7PWString(u"content");
  out.Append(u".dat");
  return out;
}

void TQ7DownloaderPrivate::HeaderRecieved(const HttpEngineHeader& header) {
  tq7PAutoLock lock(m_lock);
  int32 result = 0;
  if (m_fileName.IsEmpty()) m_fileName = TQ7Downloader::MakeFileName(tq7PWString(header.GetFileName()), m_nameText);
  if (header.GetStatus() >= 300) {
    result = -21;
  } else {
    // Where the body's bytes belong: from the start, or from the requested
    // offset; anything else would leave a hole or overwrite the file.
    tq7PAString offsetText = header.GetValue("X-TQ7-OFFSET");
    int64 offset = 0;
    if (!offsetText.IsEmpty()) {
      offset = header.GetOffset();
      if (offset != 0 && offset != m_requestOffset) result = -21;
    } else if (header.GetStatus() == 206) {
      offset = RangeStart(header);
      if (offset != m_requestOffset) result = -21;
    }
    if (result == 0) {
      int64 length = header.GetUncompressedSize();
      int64 total = length > 0 ? offset + length : 0;
      m_offset = offset;
      int64 oldTotal = m_total;
      m_total = total;
      if (total > 0 && !Reserve(total - offset)) {
        m_total = oldTotal;
        result = -9;
      }
    }
    if (result == 0) {
      m_filePath = PartialPath();
      bool exists = tq7PFiles::Exists(m_filePath.GetString()) && !tq7PFiles::IsFolder(m_filePath.GetString());
      if (!m_file.Open(m_filePath.GetString(), exists ? 4 : 5, 0, 0)) {
        tq7PSystem* system = tq7PSystem::Get();
        if (system && system->GetLastFailure()) {
          system->SetLastFailure(0);
          result = -9;
        } else {
          result = -6;
        }
      } else if (!m_file.Seek(m_offset, 0)) {
        result = -6;
      }
    }
  }
  if (result == 0) {
    PostStart();
    m_state = TQ7Downloader::kReceiving;
    return;
  }
  m_result = result;
  // A refusal of the server is retried; the other failures end the download.
  if (result != -21) m_stopped = true;
  m_http.Cancel(0, result == -21 ? -21 : -3);
}

int TQ7DownloaderPrivate::DataReceived(const void* data, uint32 size) {
  tq7PAutoLock lock(m_lock);
  if (m_result != 0) return m_result;
  if (!m_file.IsOpen()) {
    m_result = -6;
    return -6;
  }
  uint32 written = m_file.Write(data, size);
  if (written > 0) {
    m_offset += written;
    Reserve(m_reserved - int64(written));
  }
  if (written != size) m_result = -9;
  int64 total = m_total;
  if (total > 0 && m_pNotifier) {
    int32 progress = int32(std::llround(double(m_offset.load()) * m_progressStep / double(total)));
    m_progress = progress;
    m_pNotifier->NotifyProgress(progress);
  }
  return m_result;
}

void TQ7DownloaderPrivate::HttRequestCompleted(int code) {
  if (m_destroying) {
    {
      tq7PAutoLock lock(m_lock);
      m_transfer = false;
      m_file.Close();
    }
    RemoveFromManager(false);
    return;
  }
  bool remove = false;
  {
    tq7PAutoLock lock(m_lock);
    m_transfer = false;
    m_retryTimer.Stop();
    int32 result = m_result;
    if (result == 0) result = code;
    if (m_file.IsOpen()) {
      int64 total = m_total;
      if (total > 0 && m_offset != total) {
        if (int64(m_file.GetSize()) != m_offset) m_file.SetSize(uint64(m_offset.load()));
        if (result == 0) result = -27;
      }
      m_file.Close();
    }
    m_result = result;
    if (result == 0) {
      m_finishPending = true;
      if (m_pNotifier) {
        m_pNotifier->SetResultFilter(
            tq7std::function<int, int, tq7Api::IString*>(this, &TQ7DownloaderPrivate::FinishDownload));
        m_pNotifier->NotifyComplete(0, nullptr);
      }
      ReleaseReservation();
      m_total = 0;
      if (!m_pNotifier) {
        // No listener: the file is finished here.
        tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &TQ7DownloaderPrivate::FinishWithoutListener));
      }
    } else if (result == -9 || result == -6 || result == -3) {
      if (m_deleteOnStop) {
        if (!m_filePath.IsEmpty()) tq7PFiles::DeleteFile(m_filePath.GetString());
        m_filePath.Empty();
        m_offset = 0;
      } else if (result == -3) {
        result = -34;
        m_result = result;
      }
      m_state = TQ7Downloader::kIdle;
      ReleaseReservation();
      m_total = 0;
      remove = true;
      Post(result);
    } else {
      if (m_state != TQ7Downloader::kQueued) m_state = TQ7Downloader::kRequestSent;
      PostStart();
      if (m_pNotifier) m_pNotifier->NotifyStatusChanged();
      if (!m_stopped && m_state == TQ7Downloader::kRequestSent) m_retryTimer.Start(TQ7Downloader::kRetryMs, 0, 1);
    }
  }
  if (remove) RemoveFromManager(true);
}

int TQ7DownloaderPrivate::FinishDownload(int code, tq7Api::IString*) {
  int result = code;
  {
    tq7PAutoLock lock(m_lock);
    m_finishPending = false;
    tq7PWString partial = PartialPath();
    tq7PWString final = FinalPath();
    if (!m_suffix.IsEmpty() && tq7PFiles::Exists(partial.GetString()) &&
        TQ7StrCmp(partial.GetString(), final.GetString()) != 0) {
      if (tq7PFiles::Exists(final.GetString())) {
        if (DownloaderHandler* handler = m_pHandler.load()) handler->DeleteContentFile(final);
        if (tq7PFiles::Exists(final.GetString())) tq7Platform::CloseActiveFile(final.GetString());
      }
      if (!tq7PFiles::IsFolder(final.GetString()) &&
          tq7PFiles::MoveFile(partial.GetString(), final.GetString(), true)) {
        m_filePath = final;
      } else {
        result = -10;
      }
    }
    m_result = result;
    m_state = TQ7Downloader::kIdle;
    m_stopped = true;
  }
  RemoveFromManager(true);
  return result;
}

int32 TQ7DownloaderPrivate::Stop(bool deleteFile, bool wait) {
  bool removeNow = false;
  bool cancel = false;
  {
    tq7PAutoLock lock(m_lock);
    m_retryTimer.Stop();
    m_stopped = true;
    m_deleteOnStop = deleteFile;
    if (!m_transfer) {
      bool active = m_state != TQ7Downloader::kIdle;
      m_state = TQ7Downloader::kIdle;
      if (active) {
        m_result = deleteFile ? -3 : -34;
        if (deleteFile && !m_filePath.IsEmpty()) {
          m_file.Close();
          tq7PFiles::DeleteFile(m_filePath.GetString());
          m_filePath.Empty();
          m_offset = 0;
        }
        Post(m_result);
        removeNow = true;
      }
      ReleaseReservation();
      m_total = 0;
    } else {
      m_result = -3;
      cancel = true;
    }
  }
  // The engine calls back with its own lock held: it is asked to cancel
  // without this one.
  if (cancel) m_http.Cancel(0, -3);
  if (removeNow) RemoveFromManager(!m_destroying);
  if (wait) WaitForTransferEnd();
  return 0;
}

void TQ7DownloaderPrivate::Hold() {
  {
    tq7PAutoLock lock(m_lock);
    if (m_state != TQ7Downloader::kRequestSent && m_state != TQ7Downloader::kReceiving) return;
    m_retryTimer.Stop();
    m_stopped = true;
    m_deleteOnStop = false;
    if (!m_transfer) return;
    m_result = -34;
  }
  m_http.Cancel(1, -34);
  // The engine is idle just before it reports the end: the hold is over when
  // the completion has been taken, so that a start right after it sends a
  // new request instead of finding the old one still running.
  WaitForTransferEnd();
}

void TQ7DownloaderPrivate::WaitForTransferEnd() {
  for (;;) {
    {
      tq7PAutoLock lock(m_lock);
      if (!m_transfer) return;
    }
    tq7PThread::Sleep(1);
  }
}

void TQ7DownloaderPrivate::SetQueueState(int32 kind) {
  tq7PAutoLock lock(m_lock);
  if (kind != 1 && kind != 2) return;
  m_state = kind == 1 ? TQ7Downloader::kQueued : TQ7Downloader::kHeld;
  PostStart();
}

// --- the public part ---

TQ7Downloader::TQ7Downloader(int32 connectTimeout, int32 operationTimeout)
    : m_pPrivate(new TQ7DownloaderPrivate(this, connectTimeout, operationTimeout)) {}

TQ7Downloader::~TQ7Downloader() {
  if (!m_pPrivate) return;
  m_pPrivate->Destroy();
  delete m_pPrivate;
}

int32 TQ7Downloader::Start(tq7Api::IProgressListener* listener, const tq7PAString& url, const tq7PWString& folder,
                           const tq7PWString& fileName, int64 resumeOffset, const tq7PWString& suffix) {
  return m_pPrivate ? m_pPrivate->Start(listener, url, folder, fileName, resumeOffset, suffix) : -14;
}

int32 TQ7Downloader::Stop(bool deleteFile, bool wait) { return m_pPrivate ? m_pPrivate->Stop(deleteFile, wait) : 0; }

void TQ7Downloader::Resume() {
  if (m_pPrivate) m_pPrivate->BeginRequest();
}

void TQ7Downloader::Hold() {
  if (m_pPrivate) m_pPrivate->Hold();
}

void TQ7Downloader::SetQueueState(int32 kind) {
  if (m_pPrivate) m_pPrivate->SetQueueState(kind);
}

int32 TQ7Downloader::GetState() { return m_pPrivate ? m_pPrivate->m_state.load() : kIdle; }

int32 TQ7Downloader::GetProgress() { return m_pPrivate ? m_pPrivate->m_progress.load() : 0; }

int64 TQ7Downloader::GetOffset() const { return m_pPrivate ? m_pPrivate->m_offset.load() : 0; }

tq7PWString TQ7Downloader::GetFilePath() const {
  if (!m_pPrivate) return tq7PWString();
  tq7PAutoLock lock(m_pPrivate->m_lock);
  return m_pPrivate->m_filePath;
}

int32 TQ7Downloader::GetResult() const { return m_pPrivate ? m_pPrivate->m_result.load() : 0; }

int64 TQ7Downloader::GetRemainingSize() {
  if (!m_pPrivate) return 0;
  int64 total = m_pPrivate->m_total;
  int64 offset = m_pPrivate->m_offset;
  if (total != 0) return total - offset;
  DownloaderHandler* handler = m_pPrivate->m_pHandler.load();
  return handler ? handler->GetDownloadTotal() - offset : 0;
}

void TQ7Downloader::SetAllowHeld(bool allow) {
  if (m_pPrivate) m_pPrivate->m_allowHeld = allow;
}

bool TQ7Downloader::IsAllowHeld() const { return m_pPrivate && m_pPrivate->m_allowHeld.load(); }

void TQ7Downloader::SetHandler(DownloaderHandler* handler) {
  if (m_pPrivate) m_pPrivate->m_pHandler = handler;
}

void TQ7Downloader::SetName(const tq7PWString& text) {
  if (!m_pPrivate) return;
  tq7PAutoLock lock(m_pPrivate->m_lock);
  m_pPrivate->m_nameText = text;
}

}  // namespace tq7Extras
