// The common UI's one point for content downloads ("extras": car models,
// colour schemes, maps, recorded and text-to-speech voices): starts, pauses,
// resumes and cancels the content items' downloads, keeps one record per
// running download, fans each item's progress out to the registered list
// models, selects a finished car model, colour scheme or voice in the UI
// settings, and frees space when a download fails for lack of it.
// Everything runs on the thread that ticks the engine; nothing here locks.
#pragma once
#include <CommonUiApi.h>
#include <CommonUiListener.h>
#include <ExtrasManagerApi.h>
#include <ProgressListener.h>
#include <TQ7CommonUiSettings.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CContentManager;
class CContentStoreItem;
namespace tq7Api {
class IMapService;
class IMarkerOverlayInfo;
class IString;
template <class T>
class IList;
}

// The online overlays of the main map service as the downloads switch them
// on for the countries of a new map.
class OverlaysController {
 public:
  enum { kSafetyOverlay = 0x8100 };
  // Told when the list of online overlays changed.
  class UpdateObserver {
   public:
    virtual ~UpdateObserver() {}
    virtual void onOverlaysUpdated() = 0;
  };
  virtual ~OverlaysController() {}
  // 0; -11 when no overlay has that identifier.
  virtual int32 enableOverlayForCountries(int32 overlay, const std::vector<std::string>& countries) = 0;
  virtual void addUpdateObserver(UpdateObserver*) {}
  virtual void removeUpdateObserver(UpdateObserver*) {}
  // Whether the overlay shows on the main map, and its switch.
  virtual bool isOverlayVisible(const tq7Api::IMarkerOverlayInfo*) { return false; }
  virtual void setOverlayVisible(const tq7Api::IMarkerOverlayInfo*, bool) {}
  // The safety overlay's markers fetched again for the map.
  virtual void refreshSafetyOverlay(const tq7Api::IMarkerOverlayInfo*) {}
  // Keeps a map's marker overlays in step with the visibility switches
  // (null: the main map).
  virtual void updateMapOverlays(tq7Api::IMapService*) {}
  // Shows the overlay and hands it its content (the countries whose tiles it
  // fetches): 0; -1 without a main map, -11 for an overlay not offered.
  virtual int32 showOverlayContent(int32, const tq7Api::IList<tq7Api::IString>*) { return -1; }
  // The safety overlay's tiles fetched again: 0; -1 without a main map.
  virtual int32 reloadContentOverlay() { return -1; }
  // The process-wide controller (null: none yet).
  static OverlaysController* Instance();
  static void SetInstance(OverlaysController* controller);
  // The release of the controller the screens made themselves (the
  // application's shutdown runs it; none: nothing to release).
  static void SetRelease(void (*release)());
  static void ReleaseOwned();
};

class ExtrasDownloadManager : public tq7Alloc, public tq7Api::ICUIExtrasManager {
 public:
  enum : int32 { kInterval = 300 };
  enum : int32 { kCarModel = 1, kColorScheme = 2, kMap = 3, kVoice = 4, kTtsVoice = 5 };
  // UI settings the finished downloads select.
  enum : int32 { kSettingColorScheme = 81, kSettingVoiceLanguage = 82, kSettingCar = 89 };

  class DownloadListener {
   public:
    virtual ~DownloadListener() {}
    virtual void OnItemDownloadStarted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, bool value) = 0;
    virtual void OnItemProgressUpdated(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32 percent) = 0;
    virtual void OnItemDownloadCompleted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32 reason) = 0;
    virtual void OnItemStatusChanged(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) = 0;
  };

  class ProgressListenerWrapper;
  struct TActiveDownloadInfo : public tq7Alloc {
    ProgressListenerWrapper* wrapper;
  };

  // One per started download; deletes itself on completion. The manager
  // knows every wrapper it made: when it goes, or leaves its content
  // manager, it takes them back from their items (see DropDownloads).
  class ProgressListenerWrapper : public tq7Api::IProgressListener, public tq7Alloc {
   public:
    ProgressListenerWrapper(ExtrasDownloadManager* parent, CContentStoreItem* item, tq7Api::IProgressListener* listener);
    ~ProgressListenerWrapper() override;
    ProgressListenerWrapper(const ProgressListenerWrapper&) = delete;
    ProgressListenerWrapper& operator=(const ProgressListenerWrapper&) = delete;
    void SetDownloadInfo(TActiveDownloadInfo* info);
    TActiveDownloadInfo* GetDownloadInfo() const { return m_info; }
    void NotifyStart(bool value) override;
    int GetProgressInterval() override { return kInterval; }
    void NotifyProgress(int value) override;
    void NotifyStatusChanged() override;
    void NotifyComplete(int code, const tq7Api::IString* message) override;

   private:
    friend class ExtrasDownloadManager;
    ExtrasDownloadManager* m_parent;
    CContentStoreItem* m_item;
    tq7Api::TLargeInteger m_id;
    tq7Api::TExtrasType m_type;
    tq7Api::IProgressListener* m_listener;
    TActiveDownloadInfo* m_info = nullptr;
    int32 m_lastProgress = -1;
  };

  // The process-wide manager, made on first use.
  static ExtrasDownloadManager* Instance();
  // Null until Instance made it.
  static ExtrasDownloadManager* Existing();
  static void Release();

  // The services the manager works over (not owned; null: none).
  // Another content manager (or none): the downloads begun over the one
  // before are dropped first.
  void SetContentManager(CContentManager* manager);
  CContentManager* GetContentManager() const { return m_contentManager; }

  // tq7Api::ICUIExtrasManager
  void GetItemInfoText(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32_t local,
                       tq7Api::IString& text) override;
  bool IsItemPresent(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) override;
  void DecorateItemIcon(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, void* icon) override;
  int32_t GetDownloadProgress(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) override;
  int32_t StartDownload(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32_t option) override;
  int32_t ResumeDownload(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) override;
  int32_t PauseDownload(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) override;
  int32_t CancelDownload(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) override;

  int32 StartItemDownload(CContentStoreItem* item, tq7Api::IProgressListener* listener, int32 a, int32 b);
  int32 ResumeItemDownload(CContentStoreItem* item, tq7Api::IProgressListener* listener, int32 flag);
  int32 PauseItemDownload(CContentStoreItem* item);
  int32 CancelItemDownload(CContentStoreItem* item);
  void CancelAllDownloads();
  // True while the item's download runs (its downloader or a record here).
  bool HasActiveDownloader(CContentStoreItem* item) const;
  // Whether an installed item of the car-model, colour-scheme, map or voice
  // list, or the item of a running download, has one of the statuses.
  bool AnyItemWithStatus(std::initializer_list<int32> statuses);

  // The item operations by identifier (the catalogue's item, else the
  // local one): -11 for an unknown identifier; resume -15 without a
  // listener.
  int32 ResumeDownloadById(tq7Api::TLargeInteger id, tq7Api::IProgressListener* listener);
  int32 PauseDownloadById(tq7Api::TLargeInteger id);
  int32 CancelDownloadById(tq7Api::TLargeInteger id);
  // Percent of the item's running download; 0 for an unknown identifier.
  int32 GetDownloadProgress(tq7Api::TLargeInteger id);
  // Resumes, one timer step later, the downloads an earlier run left
  // partial (status 2); -21 while no maps manager exists, else 0.
  int32 ResumePausedDownloads();

  void AddDownlodListener(DownloadListener* listener);
  void RemoveDownlodListener(DownloadListener* listener);
  uint32 GetListenersCount() const { return uint32(m_listeners.size()); }
  bool HasActiveDownload(tq7Api::TLargeInteger id) const { return m_active.count(id) != 0; }

  void NotifyOnItemDownloadStarted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, bool value);
  void NotifyOnItemProgressUpdated(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32 percent);
  void NotifyOnItemDownloadCompleted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32 reason);
  void NotifyOnItemStatusChanged(tq7Api::TExtrasType type, tq7Api::TLargeInteger id);

  // The content manager's item with a state, or null.
  CContentStoreItem* LocalItem(tq7Api::TLargeInteger id);
  // The content store's item, or null.
  CContentStoreItem* CatalogueItem(tq7Api::TLargeInteger id);

 private:
  ExtrasDownloadManager() {}
  ~ExtrasDownloadManager() override;

  void Register(tq7Api::TLargeInteger id, ProgressListenerWrapper* wrapper);
  // Erases the entry while it still holds the wrapper's record.
  void Unregister(tq7Api::TLargeInteger id, ProgressListenerWrapper* wrapper);
  // Every wrapper the manager made is taken back: an item of the content
  // manager that still reports to one forgets it (its transfer goes on and
  // ends unreported), and the wrapper goes with the listener of its own
  // that the manager made for it; the records go too. A wrapper whose item
  // cannot be told (no content manager) stays with its item, reporting to
  // its caller only, and deletes itself when the item completes.
  void DropDownloads();
  void SelectInstalledItem(tq7Api::TExtrasType type, CContentStoreItem* item);
  // The catalogue's item of that identifier, else the local one, or null.
  CContentStoreItem* ItemById(tq7Api::TLargeInteger id);

  CContentManager* m_contentManager = nullptr;
  std::map<tq7Api::TLargeInteger, TActiveDownloadInfo*> m_active;
  std::vector<ProgressListenerWrapper*> m_wrappers;
  std::vector<DownloadListener*> m_listeners;
};

// What the common UI's listener is handed of a download: its kind, key and
// last status; nothing else of the item is known there.
class CDownloadEventItem : public tq7Api::IExtrasItem {
 public:
  CDownloadEventItem() {}
  CDownloadEventItem(tq7Api::TExtrasType kind, tq7Api::TLargeInteger key, int32_t status)
      : type(kind), id(key), state(status) {}
  const tq7Api::IString* GetName() override { return nullptr; }
  tq7Api::TLargeInteger GetId() const override { return id; }
  const tq7Api::IString* GetDescription() override { return nullptr; }
  const tq7Api::IList<tq7Api::IString>* GetCountries() override { return nullptr; }
  const tq7Api::ILanguage* GetLanguage() override { return nullptr; }
  tq7Api::TExtrasType GetType() const override { return type; }
  const tq7Api::IString* GetFilePath() override { return nullptr; }
  const tq7Api::TExtrasVersion* GetInstalledVersion() override { return nullptr; }
  bool IsEmpty() override { return false; }
  int64_t GetExpectedSize() override { return 0; }
  int64_t GetDownloadedSize() override { return 0; }
  bool IsInstalled() override { return state == EInstalled; }
  tq7Api::IContentStoreItem* GetUpdateItem() override { return nullptr; }
  bool IsNotInstalled() override { return state != EInstalled; }
  int Download(tq7Api::IProgressListener*, bool) override { return -4; }
  bool IsDownloading() override { return state >= EQueued; }
  TItemStatus GetStatus() override { return TItemStatus(state); }
  int Pause(bool) override { return -4; }
  int Cancel() override { return -4; }
  int GetProgress() override { return 0; }
  int GetDownloadUrl(tq7Api::IString*, tq7Api::IString*, int) override { return -4; }
  int Delete() override { return -4; }
  int MoveContent(int, tq7Api::IProgressListener*) override { return -4; }
  int CancelMove(tq7Api::IProgressListener*) override { return -4; }
  int GetStorage() override { return 0; }
  bool HasPreview() override { return false; }
  int GetPreview(const tq7Api::IIcon*& out) override {
    out = nullptr;
    return -11;
  }
  tq7Api::IParameters* GetParameters() override { return nullptr; }
  bool IsFolder() override { return false; }
  tq7Api::TLargeInteger GetParentId() override { return 0; }
  int GetCount0() override { return 0; }
  int GetCount1() override { return 0; }
  int GetCount2() override { return 0; }
  int GetSortNumber() override { return -1; }
  const tq7Api::TExtrasVersion* GetVersion(int) override { return nullptr; }
  int64_t GetSize(int) override { return 0; }
  bool HasPreviewType() override { return false; }
  const tq7Api::IPrice* GetPrice() override { return nullptr; }
  const tq7Api::IPrice* GetSecondPrice() override { return nullptr; }
  tq7Api::TExtrasType type = 0;
  tq7Api::TLargeInteger id = 0;
  int32_t state = 0;
};

// The caller's listener that the manager's own start and resume make: it
// reports to the common UI's listener and deletes itself on completion.
class DownloadProgressListener : public tq7Api::IProgressListener, public tq7Alloc {
 public:
  DownloadProgressListener(tq7Api::ITQ7CommonUIListener* target, tq7Api::TExtrasType type, tq7Api::TLargeInteger id);
  void NotifyStart(bool value) override;
  int GetProgressInterval() override { return ExtrasDownloadManager::kInterval; }
  void NotifyProgress(int value) override;
  void NotifyStatusChanged() override;
  void NotifyComplete(int code, const tq7Api::IString* message) override;

 private:
  tq7Api::ITQ7CommonUIListener* m_target;
  CDownloadEventItem m_item;
  int32 m_lastProgress = -1;
};

// Starts one item's download for a caller, at once or once the user
// confirmed a large download.
class CTQ7CommonUiContentDownloader {
 public:
  class LargeDownloadConfirmationListener : public tq7Api::ITQ7CommonUiConfirmationListener {
   public:
    explicit LargeDownloadConfirmationListener(CTQ7CommonUiContentDownloader* owner) : m_owner(owner) {}
    void OnConfirmation(int answer) override;

   private:
    CTQ7CommonUiContentDownloader* m_owner;
  };

  CTQ7CommonUiContentDownloader() : m_confirmation(this) {}
  virtual ~CTQ7CommonUiContentDownloader() {}
  virtual int32 AsyncDownload(CContentStoreItem* item, tq7Api::IProgressListener* listener, bool flag);
  // The question's answer starts (or refuses) the item and listener the
  // last AsyncDownload kept.
  LargeDownloadConfirmationListener* GetConfirmationListener() { return &m_confirmation; }
  int32 GetLastResult() const { return m_lastResult; }

 private:
  CContentStoreItem* m_item = nullptr;
  tq7Api::IProgressListener* m_listener = nullptr;
  LargeDownloadConfirmationListener m_confirmation;
  int32 m_lastResult = 0;
};
