// Everything a user can install: the account login, the content store (the
// shop's browser with the registry of known content items, the catalogue
// files and the update check), and one sorted list of installed items per content kind
// (car models, colour schemes, maps, recorded and synthetic voices). Items
// enter and leave the lists as their files appear and go.
#pragma once
#include <ExtrasManagerApi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentItemRegistry.h"
#include "Engine/Extras/ContentStore.h"
#include "Engine/Extras/ContentStoreBrowser.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Extras/LoginService.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7Types.h"

// The installed items of one kind: folders first, then by sort number
// (not for two folders), then by name in code-unit order. Items are not
// owned. Every operation takes the list's lock; the order is taken from the
// item when it is added, so the list never locks other items.
class CExtrasList : public tq7Alloc {
 public:
  class IObserver {
   public:
    virtual ~IObserver() {}
    // Called with the list's lock held, on the changing thread.
    virtual void ListChanged(CExtrasList* list) = 0;
  };
  virtual ~CExtrasList() {}
  int32 Count();
  // Null when index is outside 0..Count()-1.
  CContentStoreItem* GetAt(int32 index);
  int32 SetObserver(IObserver* observer);
  int32 ClearObserver();
  // Clears the observer only when it is observer: true when it was.
  bool ClearObserverIf(IObserver* observer);
  // The update listener, told after the observer (null removes it): 0.
  int32 SetUpdateListener(tq7Api::IListUpdateListener* listener);
  // Clears the update listener only when it is listener: true when it was.
  bool ClearUpdateListenerIf(tq7Api::IListUpdateListener* listener);
  // -4: the list follows its items, nothing to refresh.
  int32 Refresh() { return -4; }
  // Nothing when the item is in the list; else inserted after the items that
  // do not sort after it, and the observer is told.
  void Add(CContentStoreItem* item);
  // Removes the item when present; the observer is told in both cases.
  void Remove(CContentStoreItem* item);

 private:
  struct Entry {
    CContentStoreItem* item;
    bool folder;
    int32 sortNumber;
    std::u16string name;
  };
  static bool Before(const Entry& a, const Entry& b);
  tq7PCriticalSection m_lock;
  std::vector<Entry> m_items;
  IObserver* m_pObserver = nullptr;
  tq7Api::IListUpdateListener* m_pUpdateListener = nullptr;
};

class CContentManager : public tq7Alloc,
                        public CContentStoreBrowser::IOwner,
                        public login::ILoginOwner,
                        public IContentItemHost {
 public:
  enum : int32 { kCarModels = 1, kColorSchemes = 2, kMaps = 3, kVoices = 4, kTtsVoices = 5, kTraffic = 103 };

  // parameters: the login's (owned, released with the manager); engine: the
  // content server's address, the data save policy and the installed maps
  // (may be null); pool: the shop's connection pool (null: the platform's).
  // The content store scans the installed content and reads the catalogue
  // files at once.
  CContentManager(login::ILoginParameters* parameters, IContentItemHost* engine, HTTPConnectionPool* pool = nullptr);
  ~CContentManager() override;
  CContentManager(const CContentManager&) = delete;
  CContentManager& operator=(const CContentManager&) = delete;

  // Transfers with at least size bytes left run at most maxParallel at once.
  void SetLargeDownloadLimit(int64 size, int32 maxParallel);
  // On a mobile network only transfers allowed while held or with at most
  // size bytes left run (0: all).
  void SetRestrictedModeMaxSize(int64 size);
  login::CLoginService* GetLoginService() { return m_login.get(); }
  // Null only while the store is being made.
  CContentStore* GetContentStore() { return m_store.get(); }
  CContentStoreBrowser* GetBrowser() { return m_store ? m_store->GetBrowser() : nullptr; }
  CContentItemRegistry& GetRegistry() { return m_store->GetRegistry(); }
  // The registry's lock (the browser's).
  tq7PCriticalSection& GetLock() { return m_store->GetBrowser()->GetLock(); }

  CExtrasList* GetMapsList() { return GetExtrasList(kMaps, true); }
  CExtrasList* GetVoicesList() { return GetExtrasList(kVoices, true); }
  CExtrasList* GetTtsVoicesList() { return GetExtrasList(kTtsVoices, true); }
  CExtrasList* GetColorSchemesList() { return GetExtrasList(kColorSchemes, true); }
  CExtrasList* GetCarModelsList() { return GetExtrasList(kCarModels, true); }
  // The live-traffic settings (kind 103), made by the engine on first use;
  // null without an engine that makes them.
  tq7Api::ITraffic* GetTraffic();
  // The list of a kind (1 to 5, 103 the traffic's), made when create is set
  // and handed the installed items of that kind; null otherwise.
  CExtrasList* GetExtrasList(int32 kind, bool create);
  // The registered item of the key when it has a status, else null.
  CContentStoreItem* FindLocalItem(int64 key);
  // Installs the content file at path (the registry's code).
  int32 AddContentFile(const tq7Api::IString* path);
  // Installed items read their files again (names follow the language).
  void RefreshInstalledContent();
  // Items whose files have gone are forgotten.
  void DropVanishedContent();

  // IContentItemHost: the lists are the manager's, the rest the engine's.
  tq7PAString GetContentServiceAddress(const char* country) override;
  int32 GetDataSavePolicy() override;
  bool GetInstalledMapVersion(int32& word) override;
  bool RemoveInstalledMap(int32 id) override;
  void ReloadInstalledMaps() override;
  tq7PCriticalSection* GetMapDataLock() override { return m_pEngine ? m_pEngine->GetMapDataLock() : nullptr; }
  void AddItem(CContentStoreItem* item) override;
  void RemoveItem(CContentStoreItem* item) override;

  // CContentItemRegistry::IOwner
  void OnItemVanished(CContentStoreItem* item) override { RemoveItem(item); }
  bool IsSignedIn() override { return m_login && m_login->IsLoggedIn(); }
  void OnItemInstalled(CContentStoreItem* item) override { AddItem(item); }
  IContentItemHost* GetItemHost() override { return this; }

  // CContentStoreBrowser::IOwner
  tq7PAString GetSessionString() override;
  tq7PAString GetShopAddress() override;
  tq7PAString GetLanguageCodeText() override;

  // login::ILoginOwner: signing out forgets what the shop listed.
  void RefreshContentStore() override;

 private:
  CExtrasList* ExistingList(int32 kind);

  IContentItemHost* m_pEngine;
  login::ILoginParameters* m_pParameters;
  std::unique_ptr<login::CLoginService> m_login;
  // Owns the browser and with it the registry, whose lock is taken before
  // any item's.
  std::unique_ptr<CContentStore> m_store;
  // Guards m_lists only: items take it while they hold their own lock.
  tq7PCriticalSection m_listsLock;
  std::map<int32, CExtrasList*> m_lists;
  tq7Api::ITraffic* m_pTraffic = nullptr;
};
