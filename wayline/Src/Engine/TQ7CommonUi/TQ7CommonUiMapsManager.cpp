/*
 * Serves offline map content to the host: it lists the maps on the device, opens the catalogue,
 * and starts, resumes, pauses and cancels downloads through the shared ExtrasDownloadManager.
 * StartDownload, ResumeMapDownload and the start-up operation each hand a heap listener to the
 * download; it turns progress calls into download records for the host's UI listener and deletes
 * itself at completion. The free CanUseNetwork and the start-up operation reach the manager
 * through g_current. SetContentManager has to come before Initialize, which returns false without
 * a content manager.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"

#include <string>

#include "Engine/Extras/ContentManager.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/MapsCatalog.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Timers.h"

namespace tq7CommonUi {
namespace {

// Not owned. The last manager constructed wins; an older one destroyed later leaves the pointer
// alone, since the destructor clears it only when it still points to itself.
CTQ7CommonUiMapsManager* g_current = nullptr;

// Logs and carries on: execution does not stop here, so the code after a call has to handle the
// bad value itself.
void Assert(bool ok, const char* what) {
  if (!ok) TQ7_LOG(TQ7_LOG_ERROR, "Assertion failed: %s (%s:%d)", what, __FILE__, __LINE__);
}

// The result is a std::string of its own, so it outlives the temporary tq7PAString; the log calls
// use its c_str() within the same statement.
std::string Narrow(const tq7PWString& text) { return tq7PAString(text).GetString(); }

}  // namespace

// Follows one download that StartDownload began; deletes itself at its end.
class CTQ7CommonUiMapsManager::DownloadProgressListener : public tq7Api::IProgressListener, public tq7Alloc {
 public:
  // Keeps the item's id and kind, not the item itself. The owner is used unchecked in each event,
  // so it must outlive the download.
  DownloadProgressListener(CTQ7CommonUiMapsManager* owner, int64 id, int32 kind)
      : m_pOwner(owner), m_id(id), m_kind(kind) {}
  void NotifyStart(bool value) override {
    TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] CTQ7CommonUiMapsManager::DownloadProgressListener::NotifyStart(0x%08X): 0x%08X",
            unsigned(uintptr_t(this)), unsigned(uintptr_t(Events())));
    (void)value;
    m_pOwner->NotifyDownloadStarted(m_kind, m_id);
  }
  void NotifyProgress(int value) override {
    m_pOwner->NotifyDownloadProgress(m_kind, m_id, value);
  }
  void NotifyStatusChanged() override {
    TQ7_LOG(TQ7_LOG_DEBUG,
            "[EXTRAS] CTQ7CommonUiMapsManager::DownloadProgressListener::NotifyStatusChanged(0x%08X): 0x%08X",
            unsigned(uintptr_t(this)), unsigned(uintptr_t(Events())));
    // The item is looked up by id at every change, so the status reported is the one the local
    // item has now.
    CContentManager* manager = m_pOwner->GetContentManager();
    CContentStoreItem* item = manager ? manager->FindLocalItem(m_id) : nullptr;
    // An item no longer found is not reported.
    if (item) m_pOwner->NotifyDownloadStatus(m_kind, m_id, item->GetStatus());
  }
  void NotifyComplete(int code, const tq7Api::IString*) override {
    TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] CTQ7CommonUiMapsManager::DownloadProgressListener::NotifyComplete(0x%08X): 0x%08X",
            unsigned(uintptr_t(this)), unsigned(uintptr_t(Events())));
    m_pOwner->NotifyDownloadCompleted(m_kind, m_id, code);
    // Has to stay the last statement, as no member may be touched after it. A listener whose
    // download could not be started never relies on this: the method that created it deletes it.
    delete this;
  }

 private:
  tq7Api::ITQ7CommonUIListener* Events() { return m_pOwner->GetUiListener(); }
  CTQ7CommonUiMapsManager* m_pOwner;
  int64 m_id;
  int32 m_kind;
};

CTQ7CommonUiMapsManager::CTQ7CommonUiMapsManager() { g_current = this; }

CTQ7CommonUiMapsManager::~CTQ7CommonUiMapsManager() {
  // Drops a call to OnAvailableMapsChanged that OnListUpdated may have queued; it would otherwise
  // run on a destroyed object.
  tq7PEmulTimer::CancelCalls(this);
  if (m_pManager) {
    // Undoes the registration made in Initialize. The content manager is not owned but is used
    // here, so it must still be alive when this object is destroyed.
    if (CExtrasList* maps = m_pManager->GetExtrasList(CContentManager::kMaps, false)) maps->ClearUpdateListenerIf(this);
  }
  delete m_pCatalogue;
  if (g_current == this) g_current = nullptr;
}

CTQ7CommonUiMapsManager* CTQ7CommonUiMapsManager::Current() { return g_current; }

// Hands the same manager to the download manager and its store to the async calls, so that all of
// them work on the same content. Null is passed on as well, with a null store.
void CTQ7CommonUiMapsManager::SetContentManager(CContentManager* manager) {
  m_pManager = manager;
  ExtrasDownloadManager::Instance()->SetContentManager(manager);
  AsyncCallRunner::SetContentStore(manager ? manager->GetContentStore() : nullptr);
}

// True also when already initialized. Without a content manager the flag stays unset, so the call
// can be repeated later; after Uninitialize the whole sequence runs again.
bool CTQ7CommonUiMapsManager::Initialize() {
  if (m_initialized) return true;
  if (!m_pManager) return false;
  // Both limits are in place before any partial download is resumed below.
  m_pManager->SetLargeDownloadLimit(kLargeDownloadSize, kLargeDownloads);
  m_pManager->SetRestrictedModeMaxSize(kRestrictedModeMaxSize);
  if (CExtrasList* maps = m_pManager->GetMapsList()) maps->SetUpdateListener(this);
  m_initialized = true;
  ExtrasDownloadManager::Instance()->ResumePausedDownloads();
  return true;
}

// The catalogue is created at the first opening and kept until the destructor, so later calls
// return the same object and the caller must not delete it.
tq7Api::IMapsCatalog* CTQ7CommonUiMapsManager::OpenMapsCatalog() {
  if (!m_pCatalogue) {
    m_pCatalogue = new CMapsCatalog(this, nullptr, nullptr);
    // Reset only together with a new catalogue; reopening the existing one leaves the flag as it
    // stands.
    CContentStoreCatalog::UpdateCheckDone() = false;
  }
  m_pCatalogue->SetCheckForUpdates(true);
  return m_pCatalogue;
}

void CTQ7CommonUiMapsManager::CloseMapsCatalog() {
  if (m_pCatalogue) m_pCatalogue->Close();
}

// Counts with the same filter as GetLocalMap (null items and status 0 are passed over), so indexes
// 0 to count - 1 are valid there as long as the list does not change in between.
int32_t CTQ7CommonUiMapsManager::GetLocalMapsCount() {
  CExtrasList* maps = m_pManager ? m_pManager->GetMapsList() : nullptr;
  if (!maps) return 0;
  int32 count = 0;
  const int32 n = maps->Count();
  for (int32 i = 0; i < n; ++i) {
    CContentStoreItem* item = maps->GetAt(i);
    if (item && item->GetStatus() != 0) ++count;
  }
  return count;
}

CContentStoreItem* CTQ7CommonUiMapsManager::GetLocalMap(int32_t index) {
  CExtrasList* maps = m_pManager ? m_pManager->GetMapsList() : nullptr;
  if (maps && index >= 0) {
    int32 seen = 0;
    const int32 n = maps->Count();
    for (int32 i = 0; i < n; ++i) {
      CContentStoreItem* item = maps->GetAt(i);
      if (!item || item->GetStatus() == 0) continue;
      // The index counts only accepted items. With statuses nonzero, 0, nonzero, index 1 gives the
      // third item: the first raises seen to 1, the second is skipped, the third matches.
      if (seen++ == index) return item;
    }
  }
  // Reached with a negative index, one past the last accepted item, or no maps list: logged, and
  // null is returned.
  Assert(false, "result");
  return nullptr;
}

// Names only the item's first country. Gives -15 without an item or an output, -11 when no name is
// found, and 0 with the output untouched when the item has no country code of at least three
// characters.
int32_t CTQ7CommonUiMapsManager::GetLocalMapCountryName(int32_t index, tq7Api::IString* out) {
  CContentStoreItem* item = GetLocalMap(index);
  if (!item || !out) return -15;
  const std::vector<std::string> countries = item->GetCountries();
  if (countries.empty() || countries.front().size() < 3) return 0;
  const std::string& code = countries.front();
  // The first letter goes into the lowest byte: "DEU" (0x44, 0x45, 0x55) becomes 0x554544. The
  // uint8 casts keep a character above 127 from spreading sign bits over the other bytes.
  const int32 packed = int32(uint8(code[0])) | int32(uint8(code[1])) << 8 | int32(uint8(code[2])) << 16;
  const wchar* name = m_pStrings ? m_pStrings->GetCountryName(packed) : nullptr;
  if (!name) return -11;
  out->Assign(name, int(std::char_traits<char16_t>::length(name)));
  return 0;
}

int32_t CTQ7CommonUiMapsManager::ResumeMapDownload(int64_t id) {
  ExtrasDownloadManager* downloads = ExtrasDownloadManager::Instance();
  // The catalogue's item is preferred, the local one is the fallback. The item is needed only for
  // its type, which the listener reports as the kind.
  CContentStoreItem* item = downloads->CatalogueItem(id);
  if (!item) item = downloads->LocalItem(id);
  if (!item) return -11;
  DownloadProgressListener* listener = new DownloadProgressListener(this, id, item->GetType());
  const int32 code = downloads->ResumeDownloadById(id, listener);
  // With code 0 the listener belongs to the download and deletes itself in NotifyComplete; with
  // any other code it has to be deleted here.
  if (code != 0) delete listener;
  return code;
}

int32_t CTQ7CommonUiMapsManager::PauseMapDownload(int64_t id) {
  return ExtrasDownloadManager::Instance()->PauseDownloadById(id);
}

int32_t CTQ7CommonUiMapsManager::CancelMapDownload(int64_t id) {
  return ExtrasDownloadManager::Instance()->CancelDownloadById(id);
}

void CTQ7CommonUiMapsManager::DisplayMessage(int32 code, const tq7Api::IString* text) {
  if (tq7Api::ITQ7CommonUIListener* ui = GetUiListener()) ui->DisplayMessage(code, text);
}

int32 CTQ7CommonUiMapsManager::CanUseNetwork() {
  // A missing provider counts as no connection.
  if (!m_pProvider || !m_pProvider->HasConnection()) {
    DisplayMessage(-24, nullptr);
    return 0;
  }
  // "AllowDownloadUsing3G" of the UI settings store.
  tq7Api::ITQ7CommonUiSettings* store = GetCommonUiSettingsStore();
  bool allowMobile = false;
  // The setting has to be read successfully to permit mobile data: a failed read, like a missing
  // store, means not allowed.
  if (store && !store->GetBool(kAllowMobileDownloadsSetting, allowMobile)) allowMobile = false;
  if (m_pProvider->IsMobile() && !allowMobile) {
    const wchar* text = GetUiString(kMobileRefusedTextId);
    // This object lives on the stack, so the UI listener may use it only during the DisplayMessage
    // call.
    tq7ApiImpl::TStringImpl message(text ? text : u"");
    DisplayMessage(-1, &message);
    return 0;
  }
  return 1;
}

}  // namespace tq7CommonUi

using namespace tq7CommonUi;

// For callers that hold no manager. Without a current manager the answer is 0, the same as a
// refusal, but then the user sees no message.
int32 CanUseNetwork() {
  CTQ7CommonUiMapsManager* manager = CTQ7CommonUiMapsManager::Current();
  Assert(manager != nullptr, "renderer");
  return manager ? manager->CanUseNetwork() : 0;
}

// The record lives only for the duration of the call. Start, progress and completion records carry
// 0 as their status; the item's real status travels only through NotifyDownloadStatus.
void CTQ7CommonUiMapsManager::NotifyDownloadStarted(int32 kind, int64 id) {
  CDownloadEventItem item(kind, id, 0);
  if (tq7Api::ITQ7CommonUIListener* ui = GetUiListener()) ui->OnItemDownloadStarted(&item);
}

void CTQ7CommonUiMapsManager::NotifyDownloadProgress(int32 kind, int64 id, int32 percent) {
  CDownloadEventItem item(kind, id, 0);
  if (tq7Api::ITQ7CommonUIListener* ui = GetUiListener()) ui->OnItemDownloadProgress(&item, percent);
}

void CTQ7CommonUiMapsManager::NotifyDownloadStatus(int32 kind, int64 id, int32 status) {
  CDownloadEventItem item(kind, id, status);
  if (tq7Api::ITQ7CommonUIListener* ui = GetUiListener()) ui->OnItemStatusChanged(&item);
}

void CTQ7CommonUiMapsManager::NotifyDownloadCompleted(int32 kind, int64 id, int32 error) {
  CDownloadEventItem item(kind, id, 0);
  if (tq7Api::ITQ7CommonUIListener* ui = GetUiListener()) ui->OnItemDownloadCompleted(&item, error);
}

// Fetched anew for every event instead of being stored, so a renderer that appears or goes away
// during a download is taken into account.
tq7Api::ITQ7CommonUIListener* CTQ7CommonUiMapsManager::GetUiListener() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetUiListener() : nullptr;
}

int32_t CTQ7CommonUiMapsManager::StartDownload(CContentStoreItem* item) {
  if (!item) return -15;
  Assert(m_pOnlineHelper != nullptr, "pOnlineHelper");
  const int32 status = item->GetStatus();
  // Refused before the network question, so a repeated request for a running or queued item brings
  // up no message.
  if (status == CContentStoreItem::kStatusReceiving || status == CContentStoreItem::kStatusQueued) return -10;
  // CanUseNetwork has already told the user why, so nothing is displayed here. The code is -24 for
  // both refusals, even when the message shown was the mobile one with -1.
  if (CanUseNetwork() <= 0) return -24;
  DownloadProgressListener* listener = new DownloadProgressListener(this, int64(item->GetId()), item->GetType());
  const int32 code = ExtrasDownloadManager::Instance()->StartItemDownload(item, listener, 0, 0);
  if (code != 0) {
    // The download did not take the listener, so it is deleted here; this failure has not been
    // shown yet, hence the message.
    delete listener;
    DisplayMessage(code, nullptr);
    return code;
  }
  return 0;
}

void CTQ7CommonUiMapsManager::MapListChanged() {
  if (mapListObserver) mapListObserver->MapListChanged();
}

void CTQ7CommonUiMapsManager::OnListUpdated() {
  // (The list's lock is held, maybe on a download thread: the observer
  // hears it on the next tick.)
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &CTQ7CommonUiMapsManager::OnAvailableMapsChanged));
}

// Runs from the timer call that OnListUpdated queues. The observer is read only now, so one
// removed since the list changed is not called.
void CTQ7CommonUiMapsManager::OnAvailableMapsChanged() {
  TQ7_LOG(TQ7_LOG_VERBOSE, "~~~ OnAvailableMapsChanged - notification");
  if (m_pObserver) m_pObserver->OnAvailableMapsChanged();
}

// ---------------------------------------------------------------------------

class StartSuspendedDownloadsOp::DownloadProgressListener : public tq7Api::IProgressListener, public tq7Alloc {
 public:
  // Keeps the item itself and reads its kind and id at each event, so the item must stay alive
  // until NotifyComplete. The manager is looked up each time; an event arriving without one is
  // logged and dropped.
  explicit DownloadProgressListener(CContentStoreItem* item) : m_pItem(item) {}
  void NotifyStart(bool value) override {
    TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] StartSuspendedDownloadsOp::DownloadProgressListener::NotifyStart(0x%08X): 0x%08X",
            unsigned(uintptr_t(this)), unsigned(uintptr_t(Events())));
    (void)value;
    if (CTQ7CommonUiMapsManager* m = Manager()) m->NotifyDownloadStarted(m_pItem->GetType(), int64(m_pItem->GetId()));
  }
  void NotifyProgress(int value) override {
    if (CTQ7CommonUiMapsManager* m = Manager())
      m->NotifyDownloadProgress(m_pItem->GetType(), int64(m_pItem->GetId()), value);
  }
  void NotifyStatusChanged() override {
    TQ7_LOG(TQ7_LOG_DEBUG,
            "[EXTRAS] StartSuspendedDownloadsOp::DownloadProgressListener::NotifyStatusChanged(0x%08X): 0x%08X",
            unsigned(uintptr_t(this)), unsigned(uintptr_t(Events())));
    if (CTQ7CommonUiMapsManager* m = Manager())
      m->NotifyDownloadStatus(m_pItem->GetType(), int64(m_pItem->GetId()), m_pItem->GetStatus());
  }
  void NotifyComplete(int code, const tq7Api::IString*) override {
    TQ7_LOG(TQ7_LOG_DEBUG,
            "[EXTRAS] StartSuspendedDownloadsOp::DownloadProgressListener::NotifyComplete(0x%08X): 0x%08X",
            unsigned(uintptr_t(this)), unsigned(uintptr_t(Events())));
    if (CTQ7CommonUiMapsManager* m = Manager())
      m->NotifyDownloadCompleted(m_pItem->GetType(), int64(m_pItem->GetId()), code);
    delete this;
  }

 private:
  static CTQ7CommonUiMapsManager* Manager() {
    CTQ7CommonUiMapsManager* manager = CTQ7CommonUiMapsManager::Current();
    Assert(manager != nullptr, "renderer");
    return manager;
  }
  // Serves the log lines only, and so accepts a missing manager without an assertion, unlike
  // Manager().
  static tq7Api::ITQ7CommonUIListener* Events() {
    CTQ7CommonUiMapsManager* manager = CTQ7CommonUiMapsManager::Current();
    return manager ? manager->GetUiListener() : nullptr;
  }
  CContentStoreItem* m_pItem;
};

// Ends with 0 whether or not anything was resumed, and does not wait for the resumed downloads:
// these report through their own listeners, not through l.
int32 StartSuspendedDownloadsOp::execute(tq7Api::IProgressListener* l) {
  listener = l;
  CContentManager* manager = ExtrasDownloadManager::Instance()->GetContentManager();
  Assert(manager != nullptr, "contentManager");
  if (manager) {
    for (int32 kind = 1; kind <= 5; ++kind) FindSuspendedItems(manager->GetExtrasList(kind, true));
  }
  Finish(0, l);
  return 0;
}

void StartSuspendedDownloadsOp::FindSuspendedItems(CExtrasList* list) {
  CContentManager* manager = ExtrasDownloadManager::Instance()->GetContentManager();
  Assert(manager && manager->GetContentStore(), "store");
  Assert(list != nullptr, "list");
  if (!list) return;
  // (A resumed download may reorder the list: the items are taken first.)
  std::vector<CContentStoreItem*> items;
  for (int32 i = 0, n = list->Count(); i < n; ++i) items.push_back(list->GetAt(i));
  for (CContentStoreItem* item : items) {
    Assert(item != nullptr, "extrasItem");
    // The status is read when the item's turn comes, so an item changed by an earlier resume is
    // judged by its present state.
    if (!item || item->GetStatus() != CContentStoreItem::kStatusPartial) continue;
    TQ7_LOG(TQ7_LOG_VERBOSE, "[StartSuspendedownloadsOp] Found suspended download item name=%s type=%d id=%lld",
            Narrow(item->GetName()).c_str(), item->GetType(), (long long)item->GetId());
    // Code -9 is shown to the user and ends this list; execute still goes on to the next kind.
    // After any other failure the next item is tried.
    if (ResumeDownload(item) == -9) {
      if (CTQ7CommonUiMapsManager* maps = CTQ7CommonUiMapsManager::Current()) maps->DisplayMessage(-9, nullptr);
      return;
    }
  }
}

int32 StartSuspendedDownloadsOp::ResumeDownload(CContentStoreItem* item) {
  Assert(item != nullptr, "item");
  ExtrasDownloadManager* downloads = ExtrasDownloadManager::Instance();
  // An item that already has an active downloader counts as success, so it gets no second listener
  // and the caller moves on.
  if (!item || downloads->HasActiveDownloader(item)) return 0;
  DownloadProgressListener* l = new DownloadProgressListener(item);
  const int32 code = downloads->ResumeItemDownload(item, l, 0);
  if (code == 0) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "[StartSuspendedDownloadsOp] Resumed download for item name=%s type=%d",
            Narrow(item->GetName()).c_str(), item->GetType());
  } else {
    // A failed resume leaves the listener with this method, so it is deleted here; after success
    // it deletes itself at completion.
    delete l;
    TQ7_LOG(TQ7_LOG_ERROR, "[StartSuspendedDownloadsOp] Could not resume download for item name=%s type=%d",
            Narrow(item->GetName()).c_str(), item->GetType());
  }
  return code;
}
