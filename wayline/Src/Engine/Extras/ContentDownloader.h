// The downloader of one content file: an HTTP transfer into a partial file
// ("<name><suffix>") that resumes from the bytes already there, retries a
// failed transfer every 20 seconds until it is stopped, renames the partial
// file to its final name when complete and reports start, progress and
// completion through the notifications manager. It takes part in the
// platform download manager (queued, running, held) and keeps that
// manager's free-space reservation of the destination storage.
#pragma once
#include <atomic>

#include "Platform/DString.h"
#include "Platform/Internet/Downloader.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// What the owner of a download (the content item) does for it.
class DownloaderHandler {
 public:
  virtual ~DownloaderHandler() {}
  // The old content at path goes before the finished file takes its place.
  virtual void DeleteContentFile(const tq7PWString& path) = 0;
  // The size of the complete file as the catalogue gives it; 0 unknown.
  virtual int64 GetDownloadTotal() = 0;
};

namespace tq7Extras {

class TQ7DownloaderPrivate;

// The download manager's operation (the platform's TQ7Downloader view) of
// one content file.
class TQ7Downloader : public ::TQ7Downloader, public tq7Alloc {
 public:
  enum { kIdle = 0, kQueued = 1, kRequestSent = 2, kHeld = 3, kReceiving = 4 };
  enum : uint32 { kRetryMs = 20000 };

  // Time-outs in seconds, applied to the transfer channel when not negative.
  explicit TQ7Downloader(int32 connectTimeout = -1, int32 operationTimeout = -1);
  ~TQ7Downloader() override;
  TQ7Downloader(const TQ7Downloader&) = delete;
  TQ7Downloader& operator=(const TQ7Downloader&) = delete;

  // 0 started (or waiting in the download manager); -10 not idle; -9 not
  // enough space for what the handler announces. An empty fileName takes the
  // server's proposed name with the name text. A resumeOffset other than 0
  // continues the partial file from there.
  int32 Start(tq7Api::IProgressListener* listener, const tq7PAString& url, const tq7PWString& folder,
              const tq7PWString& fileName, int64 resumeOffset, const tq7PWString& suffix);
  // deleteFile: the partial file goes and the listener gets -3; else it
  // stays and the listener gets -34. wait: returns once the transfer ended.
  int32 Stop(bool deleteFile, bool wait);
  // Sends the request now (a held or queued download).
  void Resume();
  // Ends a running transfer without completing it; it waits to be resumed.
  void Hold();
  // 1 queued, 2 held; other values change nothing.
  void SetQueueState(int32 kind);

  int32 GetState() override;
  int32 GetProgress();
  int64 GetOffset() const;
  tq7PWString GetFilePath() const;
  // The code of the running or last transfer (a server refusal waiting for
  // its retry is readable here).
  int32 GetResult() const;
  // Total size minus offset (the handler's total while the server gave none);
  // 0 without a handler.
  int64 GetRemainingSize() override;
  void SetAllowHeld(bool allow);
  bool IsAllowHeld() const;
  void SetHandler(DownloaderHandler* handler);
  void SetName(const tq7PWString& text);

  // The file name for a server's proposal: "<title>_<nameText>.<extension>"
  // when title and extension are there and free of folders, "..", "\" and
  // control characters; else "<nameText>.dat".
  static tq7PWString MakeFileName(const tq7PWString& proposed, const tq7PWString& nameText);

  // The download manager's view.
  bool HasMeteredPermission() override { return IsAllowHeld(); }
  void SetSuspensionReason(int32 reason) override { SetQueueState(reason); }
  void Pause() override { Hold(); }
  void Start() override { Resume(); }

 private:
  TQ7DownloaderPrivate* m_pPrivate;
};

}  // namespace tq7Extras
