// The public face of the content shop: the content manager, its store and
// browser, the installed-items lists and every item, as the application
// reaches them through the services manager. Each object answers through
// the engine's own shop object it stands for; an item's face lives as long
// as the item.
#pragma once
#include <ExtrasManagerApi.h>

#include <map>
#include <set>
#include <memory>

#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7ApiImpl {

class CContentItemApi;

// The item's public face (made on first request; null for null).
tq7Api::IContentStoreItem* PublicItem(CContentStoreItem* item);
// The engine's item behind a public one; null for null or an item the
// engine did not make.
CContentStoreItem* EngineItem(const tq7Api::IExtrasItem* item);

class CContentItemApi : public tq7Api::IContentStoreItem, public CContentStoreItem::IAttachment, public tq7Alloc {
 public:
  explicit CContentItemApi(CContentStoreItem* item) : m_pItem(item) {}
  CContentStoreItem* Item() const { return m_pItem; }

  const tq7Api::IString* GetName() override;
  tq7Api::TLargeInteger GetId() const override;
  const tq7Api::IString* GetDescription() override;
  const tq7Api::IList<tq7Api::IString>* GetCountries() override;
  const tq7Api::ILanguage* GetLanguage() override;
  tq7Api::TExtrasType GetType() const override;
  const tq7Api::IString* GetFilePath() override;
  const tq7Api::TExtrasVersion* GetInstalledVersion() override;
  bool IsEmpty() override;
  int64_t GetExpectedSize() override;
  int64_t GetDownloadedSize() override;
  bool IsInstalled() override;
  // The engine keeps a whole file beside its update's partial one on one
  // item (the update replaces it when finished): no second item.
  tq7Api::IContentStoreItem* GetUpdateItem() override;
  bool IsNotInstalled() override;
  int Download(tq7Api::IProgressListener* listener, bool allowHeld) override;
  bool IsDownloading() override;
  TItemStatus GetStatus() override;
  int Pause(bool reportAsPaused) override;
  int Cancel() override;
  int GetProgress() override;
  int GetDownloadUrl(tq7Api::IString* url, tq7Api::IString* fileName, int versionKind) override;
  int Delete() override;
  int MoveContent(int storage, tq7Api::IProgressListener* listener) override;
  int CancelMove(tq7Api::IProgressListener* listener) override;
  int GetStorage() override;
  bool HasPreview() override;
  int GetPreview(const tq7Api::IIcon*& out) override;
  tq7Api::IParameters* GetParameters() override;
  bool IsFolder() override;
  tq7Api::TLargeInteger GetParentId() override;
  int GetCount0() override;
  int GetCount1() override;
  int GetCount2() override;
  int GetSortNumber() override;
  const tq7Api::TExtrasVersion* GetVersion(int kind) override;
  int64_t GetSize(int kind) override;
  bool HasPreviewType() override;
  const tq7Api::IPrice* GetPrice() override;
  const tq7Api::IPrice* GetSecondPrice() override;
  int DownloadContent(tq7Api::IProgressListener* listener, int versionKind, int storagePolicy,
                      bool allowHeld) override;
  void Release() override {}
  int GetCount1Entry() override { return GetCount1(); }
  tq7PCriticalSection& GetLock() override;

 private:
  CContentStoreItem* m_pItem;
  TStringImpl m_name, m_description, m_filePath;
  CListImpl<tq7Api::IString, TStringImpl> m_countries;
  CLanguageImpl m_language;
  tq7Api::TExtrasVersion m_installedVersion{0, 0};
  tq7Api::TExtrasVersion m_version{0, 0};
};

// A list of installed items (also the list part of the live-traffic
// settings).
class CExtrasListApi : public tq7Api::IExtrasList, public tq7Alloc, private CExtrasList::IObserver {
 public:
  // self: the public object the observer is told of (null: this one).
  explicit CExtrasListApi(CExtrasList* list, tq7Api::IExtrasList* self = nullptr)
      : m_pList(list), m_pSelf(self ? self : this) {}
  // Leaves the list's observer to whoever set it last.
  ~CExtrasListApi() override { Detach(); }
  CExtrasListApi(const CExtrasListApi&) = delete;
  CExtrasListApi& operator=(const CExtrasListApi&) = delete;
  CExtrasList* List() const { return m_pList; }
  // The list goes: this face stops observing it and answers as empty.
  void Detach();

  int Count() override;
  tq7Api::IExtrasItem* GetAt(int index) override;
  int SetObserver(tq7Api::IExtrasListObserver* observer) override;
  // The list's observer is cleared when it is this face (an engine part
  // that observes the list since keeps it): 0.
  int ClearObserver() override;
  int Refresh() override { return -4; }
  void Add(tq7Api::IExtrasItem* item) override;
  void Remove(tq7Api::IExtrasItem* item) override;
  int SetUpdateListener(tq7Api::IListUpdateListener* listener) override {
    return m_pList ? m_pList->SetUpdateListener(listener) : 0;
  }

 private:
  void ListChanged(CExtrasList* list) override;
  CExtrasList* m_pList;
  tq7Api::IExtrasList* m_pSelf;
  tq7Api::IExtrasListObserver* m_pObserver = nullptr;
};

class CContentStoreBrowserApi : public tq7Api::IContentStoreBrowser, public tq7Alloc {
 public:
  explicit CContentStoreBrowserApi(CContentStoreBrowser* browser) : m_pBrowser(browser) {}
  int OpenRootCatalog(int kind, tq7Api::IProgressListener* listener,
                      const tq7Api::IList<tq7Api::IString>* filter) override;
  int OpenChildCatalog(int index, tq7Api::IProgressListener* listener) override;
  bool IsCatalogOpen() override;
  bool IsTopLevel() override;
  int OpenParentCatalog(tq7Api::IProgressListener* listener) override;
  int Search(uint32_t number, const tq7Api::IString& text, const tq7Api::IString& secondText,
             tq7Api::IProgressListener* listener) override;
  // -15 for an item the engine did not make.
  int SearchRelated(tq7Api::IContentStoreItem* item, tq7Api::IProgressListener* listener) override;
  int OpenOverlayCatalog(int overlay, tq7Api::IProgressListener* listener) override;
  int Cancel(tq7Api::IProgressListener* listener) override;
  int GetItemCount() override;
  tq7Api::IContentStoreItem* GetItem(int index) override;

 private:
  CContentStoreBrowser* m_pBrowser;
};

class CContentStoreApi : public tq7Api::IContentStore, public tq7Alloc {
 public:
  explicit CContentStoreApi(CContentStore* store) : m_pStore(store), m_browser(store->GetBrowser()) {}
  ~CContentStoreApi() override;
  CContentStoreApi(const CContentStoreApi&) = delete;
  CContentStoreApi& operator=(const CContentStoreApi&) = delete;

  tq7Api::IContentStoreBrowser* GetBrowser() override { return &m_browser; }
  int RequestItem(tq7Api::IContentStoreItem** out, uint64_t key, tq7Api::IProgressListener* listener) override;
  int Cancel(tq7Api::IProgressListener* listener) override;
  int CheckForUpdates(tq7Api::IProgressListener* listener) override;
  int CancelUpdateCheck(tq7Api::IProgressListener* listener) override;
  tq7Api::IContentStoreItem* GetKnownItem(uint64_t key) override;
  void Refresh() override;

 private:
  class CRequest;
  friend class CRequest;
  CContentStore* m_pStore;
  CContentStoreBrowserApi m_browser;
  // Single-item requests whose completion has not arrived yet (owned).
  std::set<CRequest*> m_requests;
};

class CContentManagerApi : public tq7Api::IContentManager, public tq7Alloc {
 public:
  explicit CContentManagerApi(CContentManager* manager);
  ~CContentManagerApi() override;
  CContentManagerApi(const CContentManagerApi&) = delete;
  CContentManagerApi& operator=(const CContentManagerApi&) = delete;
  CContentManager* Manager() const { return m_pManager; }

  void SetLargeDownloadLimit(int64_t size, int maxParallel) override;
  void SetRestrictedDownloadLimit(int64_t size) override;
  // Before the manager goes: the lists' faces let go of their lists.
  void DetachLists();
  tq7Api::ILoginService* GetLoginService() override;
  tq7Api::IContentStore* GetContentStore() override;
  tq7Api::ITraffic* GetTraffic() override;
  tq7Api::IExtrasList* GetMapsList() override { return List(CContentManager::kMaps); }
  tq7Api::IExtrasList* GetVoicesList() override { return List(CContentManager::kVoices); }
  tq7Api::IExtrasList* GetTtsVoicesList() override { return List(CContentManager::kTtsVoices); }
  tq7Api::IExtrasList* GetColorSchemesList() override { return List(CContentManager::kColorSchemes); }
  tq7Api::IExtrasList* GetCarModelsList() override { return List(CContentManager::kCarModels); }
  tq7Api::IContentStoreItem* FindLocalItem(tq7Api::TLargeInteger key) override;
  int AddContentFile(const tq7Api::IString* path) override;
  // The services manager keeps the content manager until the engine goes
  // (other parts of the engine hold it too): nothing is freed here.
  void Release() override {}

 private:
  tq7Api::IExtrasList* List(int32 kind);
  CContentManager* m_pManager;
  std::unique_ptr<CContentStoreApi> m_store;
  std::map<int32, std::unique_ptr<CExtrasListApi>> m_lists;
};

}  // namespace tq7ApiImpl
