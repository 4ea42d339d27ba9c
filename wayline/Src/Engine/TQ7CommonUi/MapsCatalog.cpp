#include "Engine/TQ7CommonUi/MapsCatalog.h"

#include <map>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStore.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"
#include "Platform/Logger.h"

namespace {

void Assert(bool ok, const char* what) {
  if (!ok) TQ7_LOG(TQ7_LOG_ERROR, "Assertion failed: %s (%s:%d)", what, __FILE__, __LINE__);
}

std::map<int64, CContentStoreItemWrapper*>& Registry() {
  static std::map<int64, CContentStoreItemWrapper*> registry;
  return registry;
}

CheckNetworkOp* g_waitingQuestion = nullptr;

}  // namespace

CContentStoreItemWrapper* GetOrCreateItemWrapper(int64 id) {
  auto it = Registry().find(id);
  if (it != Registry().end()) return it->second;
  CContentStoreItemWrapper* wrapper = new CContentStoreItemWrapper();
  wrapper->id = id;
  wrapper->registered = true;
  Registry()[id] = wrapper;
  return wrapper;
}

void RemoveItemWrapper(CContentStoreItemWrapper* wrapper) {
  if (!wrapper || !wrapper->registered) return;
  auto it = Registry().find(wrapper->id);
  if (it != Registry().end() && it->second == wrapper) Registry().erase(it);
  wrapper->registered = false;
}

size_t RegisteredItemWrappers() { return Registry().size(); }

// ---------------------------------------------------------------------------

CContentStoreCatalog::CContentStoreCatalog(int32 k, CContentStoreItem* e, CContentStoreCatalog* p)
    : kind(k), entry(e), parent(p) {}

CContentStoreCatalog::~CContentStoreCatalog() {
  CloseCatalog();
  for (CContentStoreCatalog* c : subcatalogues) delete c;
  for (CContentStoreCatalog* c : retired) delete c;
}

bool& CContentStoreCatalog::UpdateCheckDone() {
  static bool done = false;
  return done;
}

CContentStore* CContentStoreCatalog::Store() { return AsyncCallRunner::ContentStore(); }

AsyncOp* CContentStoreCatalog::CreateOpenOperation() { return new OpenCatalogOp(this); }

AsyncOpGroup* CContentStoreCatalog::OpenCatalog() {
  Assert(Store() != nullptr, "contentStore");
  if (open) {
    NotifyOpened(0);
    return nullptr;
  }
  if (openGroup) return openGroup;
  AsyncOpGroup* group = new AsyncOpGroup();
  openGroup = group;
  for (CContentStoreCatalog* c = this; c; c = c->parent) group->InsertOperation(c->CreateOpenOperation());
  if (checkForUpdates && !UpdateCheckDone()) {
    UpdateCheckDone() = true;
    group->InsertOperation(new CheckForUpdatesOp());
  }
  group->InsertOperation(new CheckNetworkOp());
  group->Start();
  return group;
}

void CContentStoreCatalog::OnOpenCompleted(int32 result) {
  if (result == 0) {
    for (CContentStoreCatalog* c : subcatalogues) retired.push_back(c);
    subcatalogues.clear();
    items.clear();
    CContentStore* store = Store();
    CContentStoreBrowser* browser = store ? store->GetBrowser() : nullptr;
    const int32 count = browser ? browser->GetItemCount() : 0;
    for (int32 i = 0; i < count; ++i) {
      CContentStoreItem* e = browser->GetItem(i);
      if (!e) continue;
      if (e->IsFolder()) {
        subcatalogues.push_back(CreateSubcatalog(e));
        continue;
      }
      CContentStoreItemWrapper* wrapper = GetOrCreateItemWrapper(int64(e->GetId()));
      wrapper->kind = e->GetType();
      // A wrapper a close left to its download is listed again.
      wrapper->orphaned = false;
      if (!wrapper->registered) {
        wrapper->registered = true;
        Registry()[wrapper->id] = wrapper;
      }
      items.push_back(wrapper);
    }
    open = true;
  }
  openGroup = nullptr;
  NotifyOpened(result);
}

void CContentStoreCatalog::CloseCatalog() {
  if (open) {
    for (CContentStoreItemWrapper* w : items) {
      if (w->group) {
        // Kept for its download, which frees it at its end.
        w->orphaned = true;
        continue;
      }
      RemoveItemWrapper(w);
      delete w;
    }
    items.clear();
    for (CContentStoreCatalog* c : subcatalogues) c->CloseCatalog();
  }
  if (AsyncOpGroup* group = openGroup) {
    // The last step of the opening is this catalogue's: it no longer
    // reports to it.
    if (OpenCatalogOp* last = dynamic_cast<OpenCatalogOp*>(group->Last())) last->Detach();
    group->CancelCurrent();
    openGroup = nullptr;
    OnOpenCompleted(-3);
    return;
  }
  open = false;
}

int32 CContentStoreCatalog::ItemCount() {
  if (!open) {
    TQ7_LOG(TQ7_LOG_ERROR, "[CContentStoreCatalog::GetItemsCount] Catalog is closed");
    return 0;
  }
  return int32(items.size());
}

CContentStoreCatalog* CContentStoreCatalog::GetSubcatalogAt(int32 index) {
  if (!open) TQ7_LOG(TQ7_LOG_ERROR, "[CContentStoreCatalog::GetSubcatalog] Catalog is closed");
  if (index >= 0 && size_t(index) < subcatalogues.size()) return subcatalogues[size_t(index)];
  TQ7_LOG(TQ7_LOG_ERROR, "[CContentStoreCatalog::GetSubcatalog] Invalid index %d", index);
  return nullptr;
}

CContentStoreItemWrapper* CContentStoreCatalog::GetItemWrapper(int32 index) {
  if (!open) {
    TQ7_LOG(TQ7_LOG_ERROR, "[CContentStoreCatalog::GetItem] Catalog is closed");
    return nullptr;
  }
  if (index < 0 || size_t(index) >= items.size()) {
    TQ7_LOG(TQ7_LOG_ERROR, "[CContentStoreCatalog::GetItem] Invalid index %d", index);
    return nullptr;
  }
  return items[size_t(index)];
}

// ---------------------------------------------------------------------------

CMapsCatalog::CMapsCatalog(CTQ7CommonUiMapsManager* manager, CContentStoreItem* e, CMapsCatalog* p)
    : CContentStoreCatalog(3, e, p), m_pManager(manager) {
  UpdateCheckDone() = false;
}

void CMapsCatalog::NotifyOpened(int32 result) {
  if (m_pManager && m_pManager->GetObserver()) m_pManager->GetObserver()->OnCatalogOpened(this, result);
}

CContentStoreCatalog* CMapsCatalog::CreateSubcatalog(CContentStoreItem* e) { return new CMapsCatalog(m_pManager, e, this); }

tq7Api::IMapsCatalog* CMapsCatalog::GetParent() { return static_cast<CMapsCatalog*>(parent); }

tq7Api::IMapsCatalog* CMapsCatalog::GetSubcatalog(int32_t index) {
  return static_cast<CMapsCatalog*>(GetSubcatalogAt(index));
}

CContentStoreItem* CMapsCatalog::ItemOf(const CContentStoreItemWrapper* wrapper) {
  CContentStore* store = Store();
  Assert(store != nullptr, "store");
  if (!wrapper || !store) return nullptr;
  CContentManager* manager = store->GetContentManager();
  tq7PAutoLock lock(manager ? manager->GetLock() : store->GetBrowser()->GetLock());
  return store->GetRegistry().GetRegistryItem(wrapper->id);
}

CContentStoreItem* CMapsCatalog::GetItem(int32_t index) {
  CContentStoreItemWrapper* wrapper = GetItemWrapper(index);
  return wrapper ? ItemOf(wrapper) : nullptr;
}

CContentStoreItemWrapper* CMapsCatalog::Checked(int32 index, const char* name, bool logIndex) {
  if (!open) {
    if (name) TQ7_LOG(TQ7_LOG_ERROR, "[CMapsCatalog::%s] Catalog is closed", name);
    return nullptr;
  }
  if (index < 0 || size_t(index) >= items.size()) {
    if (name && logIndex) TQ7_LOG(TQ7_LOG_ERROR, "[CMapsCatalog::%s] Invalid index", name);
    return nullptr;
  }
  return items[size_t(index)];
}

int32 CMapsCatalog::StatusAt(int32 index, const char* name, bool logIndex) {
  CContentStoreItemWrapper* wrapper = Checked(index, name, logIndex);
  if (!wrapper) return -1;
  CContentStoreItem* item = ItemOf(wrapper);
  return item ? item->GetStatus() : 0;
}

bool CMapsCatalog::IsItemDownloading(int32_t index) {
  return StatusAt(index, "IsItemDownloading", true) == CContentStoreItem::kStatusReceiving;
}
bool CMapsCatalog::IsItemPaused(int32_t index) {
  return StatusAt(index, "IsItemPaused", true) == CContentStoreItem::kStatusPaused;
}
bool CMapsCatalog::IsItemQueued(int32_t index) {
  return StatusAt(index, nullptr, false) == CContentStoreItem::kStatusQueued;
}
bool CMapsCatalog::IsItemStarting(int32_t index) {
  return StatusAt(index, nullptr, false) == CContentStoreItem::kStatusRequestSent;
}

int CMapsCatalog::GetDownloadProgress(int32_t index) {
  CContentStoreItemWrapper* wrapper = Checked(index, "GetDownloadProgress", true);
  if (!wrapper) return -1;
  return ExtrasDownloadManager::Instance()->GetDownloadProgress(wrapper->id);
}

bool CMapsCatalog::StartItemDownload(int32_t index) {
  CContentStoreItemWrapper* wrapper = Checked(index, "StartItemDownload", false);
  if (!wrapper || CanUseNetwork() <= 0) return false;
  Assert(m_pManager != nullptr, "renderer");
  Assert(m_pManager && m_pManager->GetOnlineHelper(), "pOnlineHelper");
  CContentStoreItem* item = ItemOf(wrapper);
  if (!item) return false;
  const int32 status = item->GetStatus();
  if (status == CContentStoreItem::kStatusReceiving || status == CContentStoreItem::kStatusQueued) return false;
  AsyncOpGroup* group = new AsyncOpGroup();
  wrapper->group = group;
  group->AddOperation(new DownloadMapOp(m_pManager, wrapper));
  group->AddOperation(new ActivateMapOp(this, wrapper));
  group->Start();
  return true;
}

bool CMapsCatalog::PauseItemDownload(int32_t index) {
  CContentStoreItemWrapper* wrapper = Checked(index, "PauseItemDownload", false);
  if (!wrapper) return false;
  return ExtrasDownloadManager::Instance()->PauseDownloadById(wrapper->id) == 0;
}

bool CMapsCatalog::CancelItemDownload(int32_t index) {
  CContentStoreItemWrapper* wrapper = Checked(index, "CancelItemDownload", false);
  if (!wrapper) return false;
  int32 code;
  if (AsyncOpGroup* group = wrapper->group) {
    if (group->OperationCount() == 0) return true;
    code = group->CancelCurrent();
  } else {
    code = ExtrasDownloadManager::Instance()->CancelDownloadById(wrapper->id);
  }
  if (code == 0) return true;
  TQ7_LOG(TQ7_LOG_ERROR, "[CMapsCatalog::CancelItemDownload] Error = %d", code);
  return false;
}

bool CMapsCatalog::DeleteItem(int32_t index) {
  CContentStoreItemWrapper* wrapper = Checked(index, "DeleteItem", false);
  if (!wrapper) return false;
  CContentStoreItem* item = ItemOf(wrapper);
  const int32 code = item ? item->Delete() : -11;
  if (m_pManager) m_pManager->MapListChanged();
  if (code == 0) return true;
  TQ7_LOG(TQ7_LOG_ERROR, "[CMapsCatalog::DeleteItem] Error = %d", code);
  return false;
}

// ---------------------------------------------------------------------------

CheckNetworkOp* CheckNetworkOp::Waiting() { return g_waitingQuestion; }

CheckNetworkOp::~CheckNetworkOp() {
  if (g_waitingQuestion == this) g_waitingQuestion = nullptr;
}

int32 CheckNetworkOp::execute(tq7Api::IProgressListener* l) {
  listener = l;
  CTQ7CommonUiMapsManager* manager = CTQ7CommonUiMapsManager::Current();
  tq7Api::ITQ7CommonUIListener* ui = manager ? manager->GetUiListener() : nullptr;
  if (!ui) return -15;
  g_waitingQuestion = this;
  ui->OnNetworkConnectionNeeded(this);
  return 0;
}

void CheckNetworkOp::OnConfirmation(int answer) {
  if (answer != 0 && answer != 1) return;
  if (g_waitingQuestion == this) g_waitingQuestion = nullptr;
  if (listener) listener->NotifyComplete(answer == 1 ? 0 : -24, nullptr);
}

int32 CheckForUpdatesOp::execute(tq7Api::IProgressListener* l) {
  CContentStore* store = CContentStoreCatalog::Store();
  Assert(store != nullptr, "contentStore");
  return store ? store->CheckForUpdates(l) : -21;
}

int32 CheckForUpdatesOp::Cancel(tq7Api::IProgressListener* l) {
  CContentStore* store = CContentStoreCatalog::Store();
  return store ? store->CancelUpdateCheck(l) : -21;
}

int32 OpenCatalogOp::execute(tq7Api::IProgressListener* l) {
  CContentStore* store = CContentStoreCatalog::Store();
  Assert(store != nullptr, "contentStore");
  if (!store || !m_pCatalogue) return -15;
  AsyncOpenCatalogCall* call;
  CContentStoreCatalog* parent = m_pCatalogue->GetParentCatalog();
  if (!parent) {
    call = new AsyncOpenCatalogCall(l, 0);
    call->id = m_pCatalogue->GetKind();
    call->flag = 0;
  } else {
    CContentStoreBrowser* browser = store->GetBrowser();
    const int32 count = browser->GetItemCount();
    if (count <= 0 || !m_pCatalogue->GetEntryItem()) return -15;
    const uint64 id = m_pCatalogue->GetEntryItem()->GetId();
    int32 found = -1;
    for (int32 i = 0; i < count && found < 0; ++i) {
      CContentStoreItem* e = browser->GetItem(i);
      if (e && e->IsFolder() && e->GetId() == id) found = i;
    }
    if (found < 0) return -15;
    call = new AsyncOpenCatalogCall(l, 1);
    call->index = found;
  }
  m_pCall = call;
  AsyncCallRunner::Instance()->AppendCall(call);
  return 0;
}

int32 OpenCatalogOp::Cancel(tq7Api::IProgressListener*) {
  cancelled = true;
  // The browser's request is the call's: the call cancels it (or, still
  // queued, ends at once with -3).
  AsyncOpenCatalogCall* call = m_pCall;
  m_pCall = nullptr;
  if (call) call->Abort();
  return 0;
}

void OpenCatalogOp::NotifyComplete(int code, const tq7Api::IString*) {
  m_pCall = nullptr;
  if (!cancelled && m_pCatalogue) m_pCatalogue->OnOpenCompleted(code);
}

int32 DownloadMapOp::execute(tq7Api::IProgressListener* l) {
  listener = l;
  CContentStoreItem* item = CMapsCatalog::ItemOf(m_pWrapper);
  if (!item || !l) return -15;
  return ExtrasDownloadManager::Instance()->StartItemDownload(item, l, 0, 0);
}

int32 DownloadMapOp::Cancel(tq7Api::IProgressListener*) {
  return ExtrasDownloadManager::Instance()->CancelDownloadById(m_pWrapper->id);
}

void DownloadMapOp::NotifyStart(bool value) {
  (void)value;
  tq7Api::ITQ7CommonUIListener* events = m_pManager ? m_pManager->GetUiListener() : nullptr;
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] DownloadMapOp::NotifyStart(0x%08X): 0x%08X", unsigned(uintptr_t(this)),
          unsigned(uintptr_t(events)));
  if (m_pManager) m_pManager->NotifyDownloadStarted(m_pWrapper->kind, m_pWrapper->id);
}

void DownloadMapOp::NotifyProgress(int value) {
  if (m_pManager) m_pManager->NotifyDownloadProgress(m_pWrapper->kind, m_pWrapper->id, value);
}

void DownloadMapOp::NotifyStatusChanged() {
  tq7Api::ITQ7CommonUIListener* events = m_pManager ? m_pManager->GetUiListener() : nullptr;
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] DownloadMapOp::NotifyStatusChanged(0x%08X): 0x%08X", unsigned(uintptr_t(this)),
          unsigned(uintptr_t(events)));
  CContentStoreItem* item = CMapsCatalog::ItemOf(m_pWrapper);
  if (m_pManager) m_pManager->NotifyDownloadStatus(m_pWrapper->kind, m_pWrapper->id, item ? item->GetStatus() : 0);
}

void ActivateMapOp::NotifyComplete(int code, const tq7Api::IString*) {
  Assert(m_pManager != nullptr, "renderer");
  if ((code == 0 || code == -35) && m_pManager) m_pManager->MapListChanged();
  CContentStoreItemWrapper* wrapper = m_pWrapper;
  wrapper->group = nullptr;
  if (m_pManager) m_pManager->NotifyDownloadCompleted(wrapper->kind, wrapper->id, code);
  if (wrapper->orphaned) {
    RemoveItemWrapper(wrapper);
    delete wrapper;
  }
}
