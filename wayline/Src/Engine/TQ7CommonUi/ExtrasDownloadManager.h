// The downloads of content items as the common UI starts, pauses, resumes
// and cancels them: each goes to the item itself (its downloader), items
// are found by id in the content manager's registry.
#pragma once
#include <ProgressListener.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CContentManager;
class CContentStoreItem;

namespace tq7CommonUi {

class ExtrasDownloadManager : public tq7Alloc {
 public:
  static ExtrasDownloadManager* Instance();
  static void Destroy();

  // The content manager whose items are downloaded (not owned).
  void SetContentManager(CContentManager* manager) { m_pManager = manager; }
  CContentManager* GetContentManager() { return m_pManager; }

  // 0 accepted (listener then hears the download); -15 no item or
  // listener; -9 a resume the item refused; else the item's code.
  int32 StartDownload(CContentStoreItem* item, tq7Api::IProgressListener* listener, bool resume);
  bool HasActiveDownloader(CContentStoreItem* item);
  // -11 no such item; else the item's code.
  int32 ResumeDownload(int64 id);
  int32 PauseDownload(int64 id);
  int32 CancelDownload(int64 id);
  // Percent of the item's download; 0 for an unknown item.
  int32 GetProgress(int64 id);
  // Resumes the downloads an earlier run left partial (status 2), one
  // group step on the timer.
  void ResumePausedDownloads();

  CContentStoreItem* FindItem(int64 id);

 private:
  ExtrasDownloadManager() {}
  CContentManager* m_pManager = nullptr;
};

}  // namespace tq7CommonUi
