// The common UI's service for offline map content: the maps on the device,
// the online maps catalogue, map downloads started, paused, resumed and
// cancelled with their events relayed to the host, map-list changes passed
// on; and at start-up the downloads an earlier run left partial resumed.
#pragma once
#include <CommonUiListener.h>
#include <CommonUiMaps.h>

#include <functional>

#include "Engine/Extras/ContentManager.h"
#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CMapsCatalog;
class CStringResourceManager;

namespace tq7CommonUi {
class CTQ7CommonUiNetworkProvider;
class CTQ7CommonUiOnlineHelper;
}

// Told when the list of maps changed (a download ended, a map was deleted).
class IMapListChangeObserver {
 public:
  virtual ~IMapListChangeObserver() {}
  virtual void MapListChanged() = 0;
};

namespace tq7CommonUi {

class CTQ7CommonUiMapsManager : public tq7Api::ITQ7CommonUiMapsManager,
                                public IMapListChangeObserver,
                                public tq7Api::IListUpdateListener {
 public:
  enum : int64 { kLargeDownloadSize = 5242879, kRestrictedModeMaxSize = 52428790 };
  enum : int32 { kLargeDownloads = 2, kMobileRefusedTextId = 12, kAllowMobileDownloadsSetting = 32 };

  CTQ7CommonUiMapsManager();
  ~CTQ7CommonUiMapsManager() override;
  CTQ7CommonUiMapsManager(const CTQ7CommonUiMapsManager&) = delete;
  CTQ7CommonUiMapsManager& operator=(const CTQ7CommonUiMapsManager&) = delete;

  // What the manager works with (not owned): the content manager and the
  // network provider.
  void SetContentManager(CContentManager* manager);
  void SetNetworkProvider(CTQ7CommonUiNetworkProvider* provider) { m_pProvider = provider; }
  void SetMapListObserver(IMapListChangeObserver* observer) { mapListObserver = observer; }
  // The controller's online helper, which downloads expect to exist.
  void SetOnlineHelper(CTQ7CommonUiOnlineHelper* helper) { m_pOnlineHelper = helper; }
  CTQ7CommonUiOnlineHelper* GetOnlineHelper() const { return m_pOnlineHelper; }
  // The interface language's texts (the country names).
  void SetUiStrings(const CStringResourceManager* strings) { m_pStrings = strings; }

  // tq7Api::ITQ7CommonUiMapsManager
  void SetObserver(tq7Api::ITQ7CommonUiMapsManagerObserver* observer) override { m_pObserver = observer; }
  tq7Api::IMapsCatalog* OpenMapsCatalog() override;
  int32_t GetLocalMapsCount() override;
  CContentStoreItem* GetLocalMap(int32_t index) override;
  int32_t GetLocalMapCountryName(int32_t index, tq7Api::IString* out) override;
  int32_t ResumeMapDownload(int64_t id) override;
  int32_t PauseMapDownload(int64_t id) override;
  int32_t CancelMapDownload(int64_t id) override;
  int32_t StartDownload(CContentStoreItem* item) override;

  // IMapListChangeObserver
  void MapListChanged() override;
  // tq7Api::IListUpdateListener: the maps list changed (any thread; the
  // observer hears it on the next tick).
  void OnListUpdated() override;

  // Sets the download limits, follows the maps list and resumes the
  // downloads left partial, once.
  bool Initialize();
  void Uninitialize() { m_initialized = false; }
  void CloseMapsCatalog();
  void OnAvailableMapsChanged();

  tq7Api::ITQ7CommonUiMapsManagerObserver* GetObserver() { return m_pObserver; }
  CContentManager* GetContentManager() { return m_pManager; }
  // The screen controller's host UI listener (messages, the network
  // question, the download events); null without one.
  tq7Api::ITQ7CommonUIListener* GetUiListener();
  // The UI listener hears each map download: the item's kind, id and
  // status as a download record (nothing without a listener).
  void NotifyDownloadStarted(int32 kind, int64 id);
  void NotifyDownloadProgress(int32 kind, int64 id, int32 percent);
  void NotifyDownloadStatus(int32 kind, int64 id, int32 status);
  void NotifyDownloadCompleted(int32 kind, int64 id, int32 error);
  void DisplayMessage(int32 code, const tq7Api::IString* text);
  // 1 the network may be used; 0 it may not (the user has been told why).
  int32 CanUseNetwork();

  // The manager the free functions and the operations work with.
  static CTQ7CommonUiMapsManager* Current();

 private:
  class DownloadProgressListener;
  bool m_initialized = false;
  // Told of map-list changes (the owner's search), not owned.
  IMapListChangeObserver* mapListObserver = nullptr;
  CTQ7CommonUiOnlineHelper* m_pOnlineHelper = nullptr;
  tq7Api::ITQ7CommonUiMapsManagerObserver* m_pObserver = nullptr;
  CMapsCatalog* m_pCatalogue = nullptr;
  CContentManager* m_pManager = nullptr;
  CTQ7CommonUiNetworkProvider* m_pProvider = nullptr;
  const CStringResourceManager* m_pStrings = nullptr;
};

}  // namespace tq7CommonUi

// 1 yes, 0 no (shared with the maps catalogue).
int32 CanUseNetwork();

// Resumes at start-up the downloads of every kind left partial (status 2).
class StartSuspendedDownloadsOp : public AsyncOp {
 public:
  int32 execute(tq7Api::IProgressListener* listener) override;
  int32 Cancel(tq7Api::IProgressListener* listener) override {
    Finish(-3, listener);
    return 0;
  }
  const wchar* GetName() override { return u"StartPausedDownloadsOp"; }

 private:
  class DownloadProgressListener;
  void FindSuspendedItems(CExtrasList* list);
  int32 ResumeDownload(CContentStoreItem* item);
};
