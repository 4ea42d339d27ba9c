#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"

#include <algorithm>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"

namespace {

ExtrasDownloadManager*& Singleton() {
  static ExtrasDownloadManager* manager = nullptr;
  return manager;
}

uint32 Addr(const void* p) { return uint32(reinterpret_cast<uintptr_t>(p)); }

tq7Api::TLargeInteger IdOf(CContentStoreItem* item) { return tq7Api::TLargeInteger(item->GetId()); }

void SwitchOnOverlay(CContentStoreItem* item) {
  const std::vector<std::string> countries = item->GetCountries();
  OverlaysController* overlays = OverlaysController::Instance();
  if (!countries.empty() && overlays) overlays->enableOverlayForCountries(OverlaysController::kSafetyOverlay, countries);
}

// The common-UI listener and the UI settings the top-level controller
// holds (none before it exists).
tq7Api::ITQ7CommonUIListener* UiListener() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetUiListener() : nullptr;
}

tq7Api::ITQ7CommonUiSettings* UiSettings() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetSettings() : nullptr;
}

void AppendText(tq7PWString& out, const tq7Api::IString& text) { out.AppendN(text.GetBuffer(), uint32(text.GetLength())); }

}  // namespace

// ---- the manager ----

ExtrasDownloadManager* ExtrasDownloadManager::Instance() {
  if (!Singleton()) Singleton() = new ExtrasDownloadManager();
  return Singleton();
}

ExtrasDownloadManager* ExtrasDownloadManager::Existing() { return Singleton(); }

void ExtrasDownloadManager::Release() {
  delete Singleton();
  Singleton() = nullptr;
}

ExtrasDownloadManager::~ExtrasDownloadManager() { DropDownloads(); }

void ExtrasDownloadManager::SetContentManager(CContentManager* manager) {
  if (manager != m_contentManager && m_contentManager) DropDownloads();
  m_contentManager = manager;
}

void ExtrasDownloadManager::DropDownloads() {
  for (auto& entry : m_active) {
    if (entry.second->wrapper) entry.second->wrapper->SetDownloadInfo(nullptr);
    delete entry.second;
  }
  m_active.clear();
  const std::vector<ProgressListenerWrapper*> wrappers = std::move(m_wrappers);
  m_wrappers.clear();
  for (ProgressListenerWrapper* w : wrappers) {
    w->m_parent = nullptr;
    if (!m_contentManager) continue;
    // Only an item the content manager still has is told (a pointer
    // compared, not followed); an item it no longer has went with its
    // download and holds the wrapper no more.
    CContentStoreItem* item = LocalItem(w->m_id);
    if (item != w->m_item) item = CatalogueItem(w->m_id);
    if (item == w->m_item) item->ReleaseDownloadListener(w);
    delete dynamic_cast<DownloadProgressListener*>(w->m_listener);
    delete w;
  }
}

CContentStoreItem* ExtrasDownloadManager::LocalItem(tq7Api::TLargeInteger id) {
  return m_contentManager ? m_contentManager->FindLocalItem(id) : nullptr;
}

CContentStoreItem* ExtrasDownloadManager::CatalogueItem(tq7Api::TLargeInteger id) {
  if (!m_contentManager || !m_contentManager->GetContentStore()) return nullptr;
  tq7PAutoLock lock(m_contentManager->GetLock());
  return m_contentManager->GetRegistry().GetRegistryItem(id);
}

void ExtrasDownloadManager::GetItemInfoText(tq7Api::TExtrasType, tq7Api::TLargeInteger id, int32_t local,
                                            tq7Api::IString& text) {
  text.Assign(u"", 0);
  CContentStoreItem* item = local == 1 ? LocalItem(id) : CatalogueItem(id);
  if (!item) return;
  if ((item->GetType() & ~2) == 101) return;
  const int32 state = item->GetStatus();
  const bool catalogueOnly = !item->IsInstalled();
  const int64 total = catalogueOnly ? item->GetSize(1) : item->GetLocalSize();
  const int32 version = catalogueOnly ? item->GetCatalogueVersion().Word() : item->GetInstalledVersion().Word();
  const int64 downloaded = item->GetDownloadedSize();
  tq7ApiImpl::TStringImpl totalText, downloadedText;
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  if (util) {
    util->FormatFileSize(total, totalText);
    util->FormatFileSize(downloaded, downloadedText);
  }
  // String 545 takes the downloaded and the total size.
  tq7PWString progress = GetLocalizedString(545);
  tq7PWString filled;
  {
    const wchar* p = progress.GetString();
    int32 arg = 0;
    for (uint32 i = 0; i < progress.GetLength(); ++i) {
      if (p[i] == u'%' && i + 1 < progress.GetLength() && p[i + 1] == u's' && arg < 2) {
        AppendText(filled, arg++ == 0 ? static_cast<tq7Api::IString&>(downloadedText) : totalText);
        ++i;
      } else {
        filled.AppendChar(p[i]);
      }
    }
  }
  tq7PWString out;
  if (state == CContentStoreItem::kStatusReceiving) {
    out = filled;
  } else if (state == 2 || state == 3 || state == 4 || state == 5) {
    out = filled;
    out.Append(u" - ");
    out.Append(GetLocalizedString(state <= 3 ? 548 : 549).GetString());
  } else {
    tq7PAString head;
    head.Format("V %d.%d, ", int32(uint32(version) & 0xFFFF), int32(uint32(version) >> 16));
    out.AppendUTF8(head.GetString());
    AppendText(out, totalText);
  }
  text.Assign(out.GetString(), int32(out.GetLength()));
}

bool ExtrasDownloadManager::IsItemPresent(tq7Api::TExtrasType, tq7Api::TLargeInteger id) {
  CContentStoreItem* item = LocalItem(id);
  if (!item) return false;
  const int32 state = item->GetStatus();
  return state >= 1 && state <= 5;
}

// The icon is the host's bitmap; the screen controller's icons draw the
// item's state badge into it.
void ExtrasDownloadManager::DecorateItemIcon(tq7Api::TExtrasType, tq7Api::TLargeInteger id, void* icon) {
  CContentStoreItem* item = LocalItem(id);
  if (!item || !icon || !CNavInstructionsRenderer::HasInstance()) return;
  tq7Api::IBitmap& bitmap = *static_cast<tq7Api::IBitmap*>(icon);
  tq7CommonUi::CTQ7CommonUiIcons& icons = CNavInstructionsRenderer::GetInstance()->GetIcons();
  const int32 state = item->GetStatus();
  if (state == 2 || state == 3) {
    icons.DrawDecorations(bitmap, 2, 0, 0, 0);
  } else if (state == 4 || state == 5) {
    icons.DrawDecorations(bitmap, 3, 0, 0, 0);
  } else if (state == 1) {
    CContentStoreItem* catalogue = CatalogueItem(id);
    const bool newer = catalogue && catalogue->GetInstalledVersion().Word() < catalogue->GetCatalogueVersion().Word();
    icons.DrawDecorations(bitmap, 5, newer ? 1 : 0, 0, 0);
  }
}

int32_t ExtrasDownloadManager::GetDownloadProgress(tq7Api::TExtrasType, tq7Api::TLargeInteger id) {
  CContentStoreItem* item = LocalItem(id);
  if (!item) return 0;
  if (item->GetStatus() == CContentStoreItem::kStatusReceiving) return item->GetProgress();
  const int64 size = item->GetExpectedSize();
  if (size <= 0) return 0;
  return int32(item->GetDownloadedSize() * 100 / size);
}

int32_t ExtrasDownloadManager::StartDownload(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32_t option) {
  CContentStoreItem* item = CatalogueItem(id);
  if (!item) return -11;
  // The listener goes with a download that did not start.
  DownloadProgressListener* listener = new DownloadProgressListener(UiListener(), type, id);
  const int32 result = StartItemDownload(item, listener, 0, option);
  if (result != 0) delete listener;
  return result;
}

int32_t ExtrasDownloadManager::ResumeDownload(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) {
  CContentStoreItem* item = LocalItem(id);
  if (!item) return -11;
  DownloadProgressListener* listener = new DownloadProgressListener(UiListener(), type, id);
  const int32 result = ResumeItemDownload(item, listener, 0);
  if (result != 0) delete listener;
  return result;
}

int32_t ExtrasDownloadManager::PauseDownload(tq7Api::TExtrasType, tq7Api::TLargeInteger id) {
  CContentStoreItem* item = LocalItem(id);
  if (!item) return -15;
  const int32 state = item->GetStatus();
  if (state == 4 || state == 7) return PauseItemDownload(item);
  return 0;
}

int32_t ExtrasDownloadManager::CancelDownload(tq7Api::TExtrasType, tq7Api::TLargeInteger id) {
  CContentStoreItem* item = LocalItem(id);
  if (!item) return -15;
  return CancelItemDownload(item);
}

int32 ExtrasDownloadManager::StartItemDownload(CContentStoreItem* item, tq7Api::IProgressListener* listener, int32 a,
                                               int32 b) {
  if (!item) return -15;
  ProgressListenerWrapper* wrapper = new ProgressListenerWrapper(this, item, listener);
  const int32 stateBefore = item->GetStatus();
  const int32 result = item->DownloadContent(wrapper, a, 4, b != 0);
  if (result == 0) {
    if (stateBefore == 0 && item->GetType() == kMap) SwitchOnOverlay(item);
    Register(IdOf(item), wrapper);
  } else {
    delete wrapper;
  }
  return result;
}

int32 ExtrasDownloadManager::ResumeItemDownload(CContentStoreItem* item, tq7Api::IProgressListener* listener,
                                                int32 flag) {
  if (!item) return -15;
  ProgressListenerWrapper* wrapper = new ProgressListenerWrapper(this, item, listener);
  const int32 result = item->Download(wrapper, item->GetType() != kMap);
  if (result == 0) {
    Register(IdOf(item), wrapper);
    return 0;
  }
  if (result == -9) {
    if (flag == 1)
      CancelAllDownloads();
    else
      CancelItemDownload(item);
  }
  delete wrapper;
  return result;
}

int32 ExtrasDownloadManager::PauseItemDownload(CContentStoreItem* item) {
  if (!item) return -15;
  if (!HasActiveDownload(IdOf(item))) return 0;
  return item->Pause(true);
}

int32 ExtrasDownloadManager::CancelItemDownload(CContentStoreItem* item) {
  if (!item) return -15;
  const int32 state = item->GetStatus();
  if (state == 2 || state == 3) {
    item->Delete();
    TQ7_LOG(TQ7_LOG_INFO, "[EXTRAS] cleared the partial data of item 0x%08X", Addr(item));
    if (tq7Api::ITQ7CommonUIListener* ui = UiListener()) {
      DownloadProgressListener status(ui, item->GetType(), IdOf(item));
      status.NotifyStatusChanged();
    }
    return 0;
  }
  if (!HasActiveDownload(IdOf(item))) return -11;
  return item->Cancel();
}

void ExtrasDownloadManager::CancelAllDownloads() {
  if (!m_contentManager) return;
  static const int32 kOrder[] = {kCarModel, kColorScheme, kTtsVoice, kMap, kVoice};
  for (int32 kind : kOrder) {
    CExtrasList* list = m_contentManager->GetExtrasList(kind, true);
    if (!list) continue;
    for (int32 i = list->Count() - 1; i >= 0; --i) {
      CContentStoreItem* item = list->GetAt(i);
      if (!item) continue;
      const int32 state = item->GetStatus();
      if (state != 1 && state != 3) CancelItemDownload(item);
    }
  }
}

bool ExtrasDownloadManager::AnyItemWithStatus(std::initializer_list<int32> statuses) {
  const auto matches = [&statuses](CContentStoreItem* item) {
    if (!item) return false;
    const int32 status = item->GetStatus();
    for (int32 s : statuses)
      if (s == status) return true;
    return false;
  };
  if (m_contentManager)
    for (int32 kind : {CContentManager::kCarModels, CContentManager::kColorSchemes, CContentManager::kMaps,
                       CContentManager::kVoices})
      if (CExtrasList* list = m_contentManager->GetExtrasList(kind, false))
        for (int32 i = 0; i < list->Count(); ++i)
          if (matches(list->GetAt(i))) return true;
  // (Copied: an item's status may end its download.)
  std::vector<tq7Api::TLargeInteger> running;
  for (const auto& a : m_active) running.push_back(a.first);
  for (tq7Api::TLargeInteger id : running)
    if (matches(ItemById(id))) return true;
  return false;
}

bool ExtrasDownloadManager::HasActiveDownloader(CContentStoreItem* item) const {
  return item && (HasActiveDownload(IdOf(item)) || item->IsDownloading());
}

CContentStoreItem* ExtrasDownloadManager::ItemById(tq7Api::TLargeInteger id) {
  CContentStoreItem* item = CatalogueItem(id);
  return item ? item : LocalItem(id);
}

int32 ExtrasDownloadManager::ResumeDownloadById(tq7Api::TLargeInteger id, tq7Api::IProgressListener* listener) {
  CContentStoreItem* item = ItemById(id);
  if (!item) return -11;
  if (!listener) return -15;
  return ResumeItemDownload(item, listener, 0);
}

int32 ExtrasDownloadManager::PauseDownloadById(tq7Api::TLargeInteger id) {
  CContentStoreItem* item = ItemById(id);
  return item ? PauseItemDownload(item) : -11;
}

int32 ExtrasDownloadManager::CancelDownloadById(tq7Api::TLargeInteger id) {
  CContentStoreItem* item = ItemById(id);
  return item ? CancelItemDownload(item) : -11;
}

int32 ExtrasDownloadManager::GetDownloadProgress(tq7Api::TLargeInteger id) {
  CContentStoreItem* item = ItemById(id);
  return item ? item->GetProgress() : 0;
}

int32 ExtrasDownloadManager::ResumePausedDownloads() {
  // (Needs the top-level controller, whose services the resumed downloads
  // report through.)
  if (!CNavInstructionsRenderer::HasInstance()) return -21;
  TQ7_LOG(TQ7_LOG_INFO, "[ExtrasDownloadManager] Resuming suspended downloads");
  AsyncOpGroup* group = new AsyncOpGroup();
  group->AddOperation(new StartSuspendedDownloadsOp());
  group->Start();
  return 0;
}

void ExtrasDownloadManager::AddDownlodListener(DownloadListener* listener) {
  const bool found = std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] AddDownlodListener: 0x%08X (found=%s)", Addr(listener), found ? "YES" : "NO");
  if (!found) m_listeners.push_back(listener);
}

void ExtrasDownloadManager::RemoveDownlodListener(DownloadListener* listener) {
  auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  const uint32 removed = it != m_listeners.end() ? 1 : 0;
  if (removed) m_listeners.erase(it);
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] RemoveDownlodListener: 0x%08X (count=%u)", Addr(listener), removed);
}

void ExtrasDownloadManager::NotifyOnItemDownloadStarted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id,
                                                        bool value) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] ExtrasDownloadManager::NotifyOnItemDownloadStarted(0x%08X) count=%d", Addr(this),
          int32(m_listeners.size()));
  const std::vector<DownloadListener*> listeners = m_listeners;
  for (DownloadListener* l : listeners) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] =>OnItemDownloadStarted: 0x%08X", Addr(l));
    l->OnItemDownloadStarted(type, id, value);
  }
}

void ExtrasDownloadManager::NotifyOnItemProgressUpdated(tq7Api::TExtrasType type, tq7Api::TLargeInteger id,
                                                        int32 percent) {
  const std::vector<DownloadListener*> listeners = m_listeners;
  for (DownloadListener* l : listeners) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] =>OnItemProgressUpdated: 0x%08X", Addr(l));
    l->OnItemProgressUpdated(type, id, percent);
  }
}

void ExtrasDownloadManager::NotifyOnItemDownloadCompleted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id,
                                                          int32 reason) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] ExtrasDownloadManager::NotifyOnItemDownloadCompleted(0x%08X) count=%d", Addr(this),
          int32(m_listeners.size()));
  CContentStoreItem* item = reason == 0 ? CatalogueItem(id) : nullptr;
  if (item) {
    if (type == kMap)
      SwitchOnOverlay(item);
    else if (type == kCarModel || type == kColorScheme || type == kVoice || type == kTtsVoice)
      SelectInstalledItem(type, item);
  }
  const std::vector<DownloadListener*> listeners = m_listeners;
  for (DownloadListener* l : listeners) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] =>OnItemDownloadCompleted: 0x%08X", Addr(l));
    l->OnItemDownloadCompleted(type, id, reason);
  }
  if (reason == -9) ExtrasDownloadManager::Instance()->CancelAllDownloads();
}

void ExtrasDownloadManager::NotifyOnItemStatusChanged(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] ExtrasDownloadManager::NotifyOnItemStatusChanged(0x%08X) count=%d", Addr(this),
          int32(m_listeners.size()));
  const std::vector<DownloadListener*> listeners = m_listeners;
  for (DownloadListener* l : listeners) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] =>OnItemStatusChanged: 0x%08X", Addr(l));
    l->OnItemStatusChanged(type, id);
  }
}

void ExtrasDownloadManager::SelectInstalledItem(tq7Api::TExtrasType type, CContentStoreItem* item) {
  tq7Api::ITQ7CommonUiSettings* settings = UiSettings();
  if (!settings) return;
  const int32 key = type == kCarModel ? kSettingCar : type == kColorScheme ? kSettingColorScheme : kSettingVoiceLanguage;
  tq7ApiImpl::TStringImpl value;
  if (!settings->GetString(key, value)) return;
  const tq7PWString path = item->GetFilePath();
  tq7ApiImpl::TStringImpl pathText;
  pathText.Assign(path.GetString(), int32(path.GetLength()));
  tq7ApiImpl::TStringImpl automatic("Automatic");
  if (value.GetLength() == 0 || value.CompareNoCase(automatic) == 0) {
    settings->SetString(key, pathText);
  } else if (!settings->SetString(key, value)) {
    settings->SetString(key, pathText);
  }
}

void ExtrasDownloadManager::Register(tq7Api::TLargeInteger id, ProgressListenerWrapper* wrapper) {
  TActiveDownloadInfo* info = new TActiveDownloadInfo();
  info->wrapper = wrapper;
  wrapper->SetDownloadInfo(info);
  auto it = m_active.find(id);
  if (it != m_active.end()) {
    // The earlier wrapper keeps running without a record of its own.
    if (it->second->wrapper) it->second->wrapper->SetDownloadInfo(nullptr);
    delete it->second;
    it->second = info;
  } else {
    m_active[id] = info;
  }
}

void ExtrasDownloadManager::Unregister(tq7Api::TLargeInteger id, ProgressListenerWrapper* wrapper) {
  TActiveDownloadInfo* info = wrapper->GetDownloadInfo();
  if (!info) return;
  auto it = m_active.find(id);
  if (it != m_active.end() && it->second == info) m_active.erase(it);
  wrapper->SetDownloadInfo(nullptr);
  delete info;
}

// ---- the wrapper ----

ExtrasDownloadManager::ProgressListenerWrapper::ProgressListenerWrapper(ExtrasDownloadManager* parent,
                                                                        CContentStoreItem* item,
                                                                        tq7Api::IProgressListener* listener)
    : m_parent(parent), m_item(item), m_id(IdOf(item)), m_type(item->GetType()), m_listener(listener) {
  if (m_parent) m_parent->m_wrappers.push_back(this);
}

ExtrasDownloadManager::ProgressListenerWrapper::~ProgressListenerWrapper() {
  if (!m_parent) return;
  std::vector<ProgressListenerWrapper*>& all = m_parent->m_wrappers;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ExtrasDownloadManager::ProgressListenerWrapper::SetDownloadInfo(TActiveDownloadInfo* info) {
  if (info)
    TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] ProgressListenerWrapper(0x%08X) SetDownloadInfo: m_listener=0x%08X, m_parent=0x%08X ",
            Addr(this), Addr(m_listener), Addr(m_parent));
  m_info = info;
}

void ExtrasDownloadManager::ProgressListenerWrapper::NotifyStart(bool value) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] ProgressListenerWrapper(0x%08X) NotifyStart: m_listener=0x%08X, m_parent=0x%08X ",
          Addr(this), Addr(m_listener), Addr(m_parent));
  if (m_listener) m_listener->NotifyStart(value);
  if (m_parent) m_parent->NotifyOnItemDownloadStarted(m_type, m_id, value);
}

void ExtrasDownloadManager::ProgressListenerWrapper::NotifyProgress(int value) {
  if (value == m_lastProgress) return;
  m_lastProgress = value;
  if (m_listener) m_listener->NotifyProgress(value);
  if (m_parent) m_parent->NotifyOnItemProgressUpdated(m_type, m_id, value);
}

void ExtrasDownloadManager::ProgressListenerWrapper::NotifyStatusChanged() {
  TQ7_LOG(TQ7_LOG_DEBUG,
          "[EXTRAS] ProgressListenerWrapper(0x%08X) NotifyStatusChanged: m_listener=0x%08X, m_parent=0x%08X ",
          Addr(this), Addr(m_listener), Addr(m_parent));
  if (m_listener) m_listener->NotifyStatusChanged();
  if (m_parent) m_parent->NotifyOnItemStatusChanged(m_type, m_id);
}

void ExtrasDownloadManager::ProgressListenerWrapper::NotifyComplete(int code, const tq7Api::IString* message) {
  TQ7_LOG(TQ7_LOG_DEBUG,
          "[EXTRAS] ProgressListenerWrapper(0x%08X) NotifyComplete(reason=%d): m_listener=0x%08X, m_parent=0x%08X ",
          Addr(this), code, Addr(m_listener), Addr(m_parent));
  if (m_listener) m_listener->NotifyComplete(code, message);
  if (m_parent) {
    m_parent->Unregister(m_id, this);
    m_parent->NotifyOnItemDownloadCompleted(m_type, m_id, code);
  }
  delete this;
}

// ---- the common UI's listener ----

DownloadProgressListener::DownloadProgressListener(tq7Api::ITQ7CommonUIListener* target, tq7Api::TExtrasType type,
                                                   tq7Api::TLargeInteger id)
    : m_target(target) {
  m_item.type = type;
  m_item.id = id;
}

void DownloadProgressListener::NotifyStart(bool) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] DownloadProgressListener::NotifyStart(0x%08X): 0x%08X", Addr(this), Addr(m_target));
  if (m_target) m_target->OnItemDownloadStarted(&m_item);
}

void DownloadProgressListener::NotifyProgress(int value) {
  if (value == m_lastProgress) return;
  m_lastProgress = value;
  if (m_target) m_target->OnItemDownloadProgress(&m_item, value);
}

void DownloadProgressListener::NotifyStatusChanged() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] DownloadProgressListener::NotifyStatusChanged(0x%08X): 0x%08X", Addr(this),
          Addr(m_target));
  if (!m_target) return;
  ExtrasDownloadManager* manager = ExtrasDownloadManager::Existing();
  CContentStoreItem* item = manager ? manager->CatalogueItem(m_item.id) : nullptr;
  if (!item) return;
  m_item.state = item->GetStatus();
  m_target->OnItemStatusChanged(&m_item);
}

void DownloadProgressListener::NotifyComplete(int code, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] DownloadProgressListener::NotifyComplete(0x%08X): 0x%08X", Addr(this),
          Addr(m_target));
  if (m_target) m_target->OnItemDownloadCompleted(&m_item, code);
  delete this;
}

// ---- the content downloader ----

int32 CTQ7CommonUiContentDownloader::AsyncDownload(CContentStoreItem* item, tq7Api::IProgressListener* listener, bool) {
  if (!listener) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiContentDownloader::AsyncDownload - invalid listener");
    return -15;
  }
  if (!item) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiContentDownloader::AsyncDownload - invalid item");
    return -15;
  }
  m_listener = listener;
  m_item = item;
  return ExtrasDownloadManager::Instance()->StartItemDownload(item, listener, 0, 0);
}

void CTQ7CommonUiContentDownloader::LargeDownloadConfirmationListener::OnConfirmation(int answer) {
  if (answer == 1) {
    m_owner->m_lastResult = m_owner->AsyncDownload(m_owner->m_item, m_owner->m_listener, false);
  } else if (m_owner->m_listener) {
    m_owner->m_listener->NotifyComplete(-3, nullptr);
  }
}
