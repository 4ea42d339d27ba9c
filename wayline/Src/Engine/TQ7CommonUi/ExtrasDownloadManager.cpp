#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"

#include "Engine/Extras/ContentManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"

namespace tq7CommonUi {
namespace {
ExtrasDownloadManager* g_instance = nullptr;
}

ExtrasDownloadManager* ExtrasDownloadManager::Instance() {
  if (!g_instance) g_instance = new ExtrasDownloadManager();
  return g_instance;
}

void ExtrasDownloadManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

CContentStoreItem* ExtrasDownloadManager::FindItem(int64 id) {
  if (!m_pManager) return nullptr;
  tq7PAutoLock lock(m_pManager->GetLock());
  return m_pManager->GetRegistry().GetRegistryItem(id);
}

int32 ExtrasDownloadManager::StartDownload(CContentStoreItem* item, tq7Api::IProgressListener* listener, bool resume) {
  if (!item || !listener) return -15;
  const int32 code = item->Download(listener, false);
  if (code != 0 && resume) return -9;
  return code;
}

bool ExtrasDownloadManager::HasActiveDownloader(CContentStoreItem* item) { return item && item->IsDownloading(); }

int32 ExtrasDownloadManager::ResumeDownload(int64 id) {
  CContentStoreItem* item = FindItem(id);
  if (!item) return -11;
  return CTQ7CommonUiMapsManager::Current() ? CTQ7CommonUiMapsManager::Current()->StartDownload(item) : -21;
}

int32 ExtrasDownloadManager::PauseDownload(int64 id) {
  CContentStoreItem* item = FindItem(id);
  return item ? item->Pause(true) : -11;
}

int32 ExtrasDownloadManager::CancelDownload(int64 id) {
  CContentStoreItem* item = FindItem(id);
  return item ? item->Cancel() : -11;
}

int32 ExtrasDownloadManager::GetProgress(int64 id) {
  CContentStoreItem* item = FindItem(id);
  return item ? item->GetProgress() : 0;
}

void ExtrasDownloadManager::ResumePausedDownloads() {
  AsyncOpGroup* group = new AsyncOpGroup();
  group->AddOperation(new StartSuspendedDownloadsOp());
  group->Start();
}

}  // namespace tq7CommonUi
