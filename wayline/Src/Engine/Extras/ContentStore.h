// The shop as the content manager holds it: the browser with its registry
// of items, the catalogue files that keep the shop's listings from one run
// to the next (so installed content keeps its name, prices and parameters
// offline), and the update check of the installed content.
#pragma once
#include <memory>

#include "Engine/Extras/CatalogueUpdater.h"
#include "Engine/Extras/ContentStoreBrowser.h"
#include "Platform/DString.h"
#include "Platform/Streams/Stream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CContentManager;
class HTTPConnectionPool;

class CContentStore : public tq7Alloc, public CContentStoreBrowser::IOwner {
 public:
  // The browser scans the installed content; the catalogue files of the
  // temporary content folder are read in name order; the installed files
  // are read again (their own values win) and the registry is refreshed, so
  // nothing counts as listed. pool null: the platform's.
  CContentStore(CContentManager* manager, HTTPConnectionPool* pool = nullptr);
  ~CContentStore() override;
  CContentStore(const CContentStore&) = delete;
  CContentStore& operator=(const CContentStore&) = delete;

  CContentStoreBrowser* GetBrowser() { return &m_browser; }
  CContentManager* GetContentManager() { return m_pManager; }
  CContentItemRegistry& GetRegistry() { return m_browser.Registry(); }

  // -33 nobody signed in; else the browser's single-item request.
  int32 RequestItem(CContentStoreItem** out, uint64 key, tq7Api::IProgressListener* listener);
  int32 Cancel(tq7Api::IProgressListener* listener) { return m_browser.Cancel(listener); }
  // -33 nobody signed in; else the updater's check (made on first use).
  int32 CheckForUpdates(tq7Api::IProgressListener* listener);
  // -11 no check was ever started; else the updater's cancel.
  int32 CancelUpdateCheck(tq7Api::IProgressListener* listener);
  // The registry's item of the key while a shop reply lists it, else null.
  CContentStoreItem* GetKnownItem(uint64 key) { return m_browser.Registry().GetKnownItem(int64(key)); }
  void Refresh() { m_browser.Refresh(); }

  // Reads one catalogue file (blocks of at most 1024 bytes) into the
  // registry: the records before a cut or damage count.
  int32 LoadCatalogueFile(tq7PStream& stream) { return m_browser.LoadCatalogue(stream); }

  // CContentStoreBrowser::IOwner: the content manager's answers.
  tq7PAString GetSessionString() override;
  tq7PAString GetShopAddress() override;
  tq7PAString GetLanguageCodeText() override;
  int32 GetDataSavePolicy() override;
  void OnItemVanished(CContentStoreItem* item) override;
  bool IsSignedIn() override;
  void OnItemInstalled(CContentStoreItem* item) override;
  IContentItemHost* GetItemHost() override;

 private:
  void LoadCatalogueFiles();

  CContentStoreBrowser::IOwner* Manager();

  CContentManager* m_pManager;
  HTTPConnectionPool* m_pPool;
  CContentStoreBrowser m_browser;
  std::unique_ptr<AsyncUpdater> m_updater;
};
