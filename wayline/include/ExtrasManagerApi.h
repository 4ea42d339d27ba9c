// Installable content as the application reaches it: an item (car model,
// colour scheme, map, recorded or synthetic voice, other extras, or a
// folder of the shop's catalogue) named by its 64-bit key, the lists of
// installed items per kind, the shop's browser and store, and the content
// manager that holds them. Every object here belongs to the engine; items
// and lists are reached through the content manager, which the services
// manager hands out.
#pragma once
#include <stdint.h>

#include "ApiList.h"
#include "ApiString.h"
#include "ContentStoreApi.h"

class tq7PCriticalSection;

namespace tq7Api {

class IContentStoreItem;
class IIcon;
class ILanguage;
class ILoginService;
class IProgressListener;
class ITraffic;

// 0 a folder of the catalogue, 1 car model, 2 colour scheme, 3 map, 4
// recorded voice, 5 text-to-speech voice; 101, 103 and others: other
// content kinds.
typedef int32_t TExtrasType;
// A content key: the kind in the high 32 bits, the item's identifier in the
// low 32 bits.
typedef int64_t TLargeInteger;

// A content version: major and minor number.
struct TExtrasVersion {
  uint16_t major;
  uint16_t minor;
};

class IExtrasItem {
 public:
  enum TItemStatus {
    ENotPresent = 0,   // nothing local, no download
    EInstalled = 1,    // the whole file is there
    EPartial = 2,      // an interrupted download left partial data
    EPaused = 3,       // paused by the user
    EQueued = 4,       // queued by the download manager
    ERequestSent = 5,  // the request went out, no data yet
    EHeld = 6,         // held by the download manager
    EReceiving = 7,    // data being received
  };

  virtual ~IExtrasItem() {}                                                         // 0, 1
  // Texts stay valid until the next call of the same getter.
  virtual const IString* GetName() = 0;                                             // 2
  virtual TLargeInteger GetId() const = 0;                                          // 3
  virtual const IString* GetDescription() = 0;                                      // 4
  // ISO country codes the content covers.
  virtual const IList<IString>* GetCountries() = 0;                                 // 5
  virtual const ILanguage* GetLanguage() = 0;                                       // 6
  virtual TExtrasType GetType() const = 0;                                          // 7
  virtual const IString* GetFilePath() = 0;                                         // 8
  virtual const TExtrasVersion* GetInstalledVersion() = 0;                          // 9
  // The catalogue gives no size.
  virtual bool IsEmpty() = 0;                                                       // 10
  virtual int64_t GetExpectedSize() = 0;                                            // 11
  virtual int64_t GetDownloadedSize() = 0;                                          // 12
  virtual bool IsInstalled() = 0;                                                   // 13
  // The item of the other file while a partial update sits beside a whole
  // file of the same content; null otherwise.
  virtual IContentStoreItem* GetUpdateItem() = 0;                                   // 14
  virtual bool IsNotInstalled() = 0;                                                // 15
  // DownloadContent(listener, 0, 4, allowHeld).
  virtual int Download(IProgressListener* listener, bool allowHeld) = 0;            // 16
  virtual bool IsDownloading() = 0;                                                 // 17
  virtual TItemStatus GetStatus() = 0;                                              // 18
  // The running download stops keeping its partial file: 0; -15 none runs.
  virtual int Pause(bool reportAsPaused) = 0;                                       // 19
  // The running download stops deleting its partial file: 0; -15 none runs.
  virtual int Cancel() = 0;                                                         // 20
  virtual int GetProgress() = 0;                                                    // 21
  // The content file's address and file name: 0; -24 no content server;
  // -35 nothing newer; -15 without url.
  virtual int GetDownloadUrl(IString* url, IString* fileName, int versionKind) = 0;  // 22
  // 0; -8 a read-only whole file; -10 not deleted; -11 no local file.
  virtual int Delete() = 0;                                                         // 23
  // storage 1 the phone, 2 the memory card.
  virtual int MoveContent(int storage, IProgressListener* listener) = 0;            // 24
  virtual int CancelMove(IProgressListener* listener) = 0;                          // 25
  // 0 unknown or one storage, 1 the phone, 2 the memory card.
  virtual int GetStorage() = 0;                                                     // 26
  virtual bool HasPreview() = 0;                                                    // 27
  // 0 and the preview (valid while the item keeps it); -11 none usable.
  virtual int GetPreview(const IIcon*& out) = 0;                                    // 28
  virtual IParameters* GetParameters() = 0;                                         // 29
  virtual bool IsFolder() = 0;                                                      // 30
  // The type in the low word, the catalogue's parent number in the high
  // word (not a content key); 0 without a parent number.
  virtual TLargeInteger GetParentId() = 0;                                          // 31
  virtual int GetCount0() = 0;                                                      // 32
  virtual int GetCount1() = 0;                                                      // 33
  virtual int GetCount2() = 0;                                                      // 34
  virtual int GetSortNumber() = 0;                                                  // 35
  // kind 2 the catalogue's version, others the version downloads compare
  // with.
  virtual const TExtrasVersion* GetVersion(int kind) = 0;                           // 36
  // kind 2 the catalogue's full size, others its update size.
  virtual int64_t GetSize(int kind) = 0;                                            // 37
  virtual bool HasPreviewType() = 0;                                                // 38
  virtual const IPrice* GetPrice() = 0;                                             // 39
  virtual const IPrice* GetSecondPrice() = 0;                                       // 40
};

class IContentStoreItem : public IExtrasItem {
 public:
  // versionKind 0 the update fitting the item, 1 the update of the
  // reference version, 2 the catalogue's; storagePolicy as the data save
  // policy, 4 the engine's.
  virtual int DownloadContent(IProgressListener* listener, int versionKind, int storagePolicy,
                              bool allowHeld) = 0;                                  // 41
  // The engine keeps every item it knows: nothing is freed.
  virtual void Release() = 0;                                                       // 42
  // The counter of kind 1, as GetCount1.
  virtual int GetCount1Entry() = 0;                                                 // 43
  // The item's recursive lock.
  virtual tq7PCriticalSection& GetLock() = 0;                                       // 44
};

class IExtrasList;

class IExtrasListObserver {
 public:
  virtual ~IExtrasListObserver() {}                 // 0, 1
  // On the changing thread, with the list's lock held.
  virtual void OnListChanged(IExtrasList* list) = 0;  // 2
};

// Told that a list changed, without the list: one per list, beside its
// observer.
class IListUpdateListener {
 public:
  virtual ~IListUpdateListener() {}  // 0, 1
  // On the changing thread, with the list's lock held.
  virtual void OnListUpdated() = 0;  // 2
};

// Installed items of one kind: folders first, then by sort number, then by
// name.
class IExtrasList {
 public:
  virtual ~IExtrasList() {}                                  // 0, 1
  virtual int Count() = 0;                                   // 2
  // Null when index is outside 0..Count()-1.
  virtual IExtrasItem* GetAt(int index) = 0;                 // 3
  // One observer (a later one replaces it): 0.
  virtual int SetObserver(IExtrasListObserver* observer) = 0;  // 4
  virtual int ClearObserver() = 0;                           // 5
  // -4: the list follows its items.
  virtual int Refresh() = 0;                                 // 6
  // Nothing for an item in the list already or one the engine did not make.
  virtual void Add(IExtrasItem* item) = 0;                   // 7
  virtual void Remove(IExtrasItem* item) = 0;                // 8
  // One update listener (a later one replaces it, null removes it), told
  // of every change as the observer is: 0.
  virtual int SetUpdateListener(IListUpdateListener* listener) = 0;  // 9
};

// The shop's catalogues. Every operation that asks the server needs a
// signed-in account (-33 otherwise); notices reach the listener on the
// engine thread.
class IContentStoreBrowser {
 public:
  virtual ~IContentStoreBrowser() {}  // 0, 1
  // kind 1 cars, 2 colour schemes, 3 maps, 4 human voices, 5 computer
  // voices, 101, 103, 100001; other: the root. A filter always asks the
  // server.
  virtual int OpenRootCatalog(int kind, IProgressListener* listener, const IList<IString>* filter) = 0;  // 2
  virtual int OpenChildCatalog(int index, IProgressListener* listener) = 0;                            // 3
  virtual bool IsCatalogOpen() = 0;                                                                    // 4
  virtual bool IsTopLevel() = 0;                                                                       // 5
  virtual int OpenParentCatalog(IProgressListener* listener) = 0;                                      // 6
  virtual int Search(uint32_t number, const IString& text, const IString& secondText,
                     IProgressListener* listener) = 0;                                                 // 7
  virtual int SearchRelated(IContentStoreItem* item, IProgressListener* listener) = 0;                 // 8
  virtual int OpenOverlayCatalog(int overlay, IProgressListener* listener) = 0;                        // 9
  // 0 the running listing of listener ends (-3); -11 none runs; -15
  // another listener.
  virtual int Cancel(IProgressListener* listener) = 0;                                                 // 10
  virtual int GetItemCount() = 0;                                                                      // 11
  // Null outside 0..GetItemCount()-1.
  virtual IContentStoreItem* GetItem(int index) = 0;                                                   // 12
};

class IContentStore {
 public:
  virtual ~IContentStore() {}                                                                     // 0, 1
  virtual IContentStoreBrowser* GetBrowser() = 0;                                                 // 2
  // *out is set when the listener hears of the completion (-11: the shop
  // does not know the key).
  virtual int RequestItem(IContentStoreItem** out, uint64_t key, IProgressListener* listener) = 0;  // 3
  virtual int Cancel(IProgressListener* listener) = 0;                                            // 4
  virtual int CheckForUpdates(IProgressListener* listener) = 0;                                   // 5
  // -11 no check was started.
  virtual int CancelUpdateCheck(IProgressListener* listener) = 0;                                 // 6
  // The item of the key while a shop reply lists it, else null.
  virtual IContentStoreItem* GetKnownItem(uint64_t key) = 0;                                      // 7
  virtual void Refresh() = 0;                                                                     // 8
};

class IContentManager {
 public:
  virtual ~IContentManager() {}                                              // 0, 1
  // Transfers with at least size bytes left run at most maxParallel at once.
  virtual void SetLargeDownloadLimit(int64_t size, int maxParallel) = 0;     // 2
  // On a mobile network only transfers allowed while held or with at most
  // size bytes left run (0: all).
  virtual void SetRestrictedDownloadLimit(int64_t size) = 0;                 // 3
  virtual ILoginService* GetLoginService() = 0;                              // 4
  virtual IContentStore* GetContentStore() = 0;                              // 5
  // The live-traffic settings (kind 103).
  virtual ITraffic* GetTraffic() = 0;                                        // 6
  virtual IExtrasList* GetMapsList() = 0;                                    // 7
  virtual IExtrasList* GetVoicesList() = 0;                                  // 8
  virtual IExtrasList* GetTtsVoicesList() = 0;                               // 9
  virtual IExtrasList* GetColorSchemesList() = 0;                            // 10
  virtual IExtrasList* GetCarModelsList() = 0;                               // 11
  // The item of the key when something of it is on the device or
  // downloading, else null.
  virtual IContentStoreItem* FindLocalItem(TLargeInteger key) = 0;           // 12
  // Installs the content file at path: 0, or the failure's code.
  virtual int AddContentFile(const IString* path) = 0;                       // 13
  // The engine lets go of the content manager (the services manager makes a
  // new one when asked again).
  virtual void Release() = 0;                                                // 14
};

// The common UI's download requests by kind and key (the list screens' and
// the host's view of the content downloads).
class ICUIExtrasManager {
 public:
  virtual ~ICUIExtrasManager() {}
  // The item's version, size and progress text (empty for other kinds).
  virtual void GetItemInfoText(TExtrasType type, TLargeInteger id, int32_t local, IString& text) = 0;
  virtual bool IsItemPresent(TExtrasType type, TLargeInteger id) = 0;
  virtual void DecorateItemIcon(TExtrasType type, TLargeInteger id, void* icon) = 0;
  virtual int32_t GetDownloadProgress(TExtrasType type, TLargeInteger id) = 0;
  virtual int32_t StartDownload(TExtrasType type, TLargeInteger id, int32_t option) = 0;
  virtual int32_t ResumeDownload(TExtrasType type, TLargeInteger id) = 0;
  virtual int32_t PauseDownload(TExtrasType type, TLargeInteger id) = 0;
  virtual int32_t CancelDownload(TExtrasType type, TLargeInteger id) = 0;
};

}  // namespace tq7Api
