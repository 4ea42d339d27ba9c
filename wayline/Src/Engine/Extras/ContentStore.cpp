/*
 * Fills the shop's registry at start and stands between the browser and the content manager.
 * Catalogue files are decoded first, then the installed files are scanned again and a refresh
 * drops what the shop alone had listed. Afterwards requests go to the browser or the updater once
 * a session exists. The browser's questions about session, address and policy are passed to the
 * manager, with a neutral answer when there is none.
 */
#include "Engine/Extras/ContentStore.h"

#include "Engine/Extras/ContentManager.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"

CContentStore::CContentStore(CContentManager* manager, HTTPConnectionPool* pool)
    : m_pManager(manager), m_pPool(pool), m_browser(this, pool) {
  LoadCatalogueFiles();
  // The installed files' own values over what the catalogues said.
  m_browser.Registry().ScanInstalledContent();
  m_browser.Refresh();
}

// The updater was given this store, so it goes while the browser and its registry still exist.
CContentStore::~CContentStore() { m_updater.reset(); }

CContentStoreBrowser::IOwner* CContentStore::Manager() { return m_pManager; }

void CContentStore::LoadCatalogueFiles() {
  tq7PWString folder = CContentStoreItem::GetContentFolder(-2, GetDataSavePolicy(), 0);
  if (folder.IsEmpty()) return;
  tq7PFolderData listing(folder.GetString());
  listing.ReadFolder(u"*.cat", false);
  listing.Sort(0, 1, 0, false);
  for (uint32 i = 0; i < listing.GetEntryCount(); ++i) {
    // A record for a key met in an earlier file refills the same registry item, so the file read
    // last has the last word.
    const wchar* path = listing.GetName(int32(i));
    if (!path) continue;
    tq7PBinFile file;
    // One that cannot be read is skipped.
    if (!file.Open(path, 2, 0, 0)) continue;
    LoadCatalogueFile(file);
    file.Close();
  }
}

int32 CContentStore::RequestItem(CContentStoreItem** out, uint64 key, tq7Api::IProgressListener* listener) {
  // Tested ahead of the browser's registry lookup, so without a session even a known item is
  // refused.
  if (GetSessionString().IsEmpty()) return -33;
  return m_browser.RequestItem(int64(key), out, listener);
}

int32 CContentStore::CheckForUpdates(tq7Api::IProgressListener* listener) {
  if (GetSessionString().IsEmpty()) return -33;
  if (!m_updater) m_updater.reset(new AsyncUpdater(this, m_pPool));
  return m_updater->Update(listener);
}

int32 CContentStore::CancelUpdateCheck(tq7Api::IProgressListener* listener) {
  if (!m_updater) return -11;
  return m_updater->Cancel(listener);
}

tq7PAString CContentStore::GetSessionString() {
  return Manager() ? Manager()->GetSessionString() : tq7PAString();
}

tq7PAString CContentStore::GetShopAddress() { return Manager() ? Manager()->GetShopAddress() : tq7PAString(); }

tq7PAString CContentStore::GetLanguageCodeText() {
  return Manager() ? Manager()->GetLanguageCodeText() : tq7PAString();
}

// 3 is also what the browser's CatalogueFilePath takes when it has no owner.
int32 CContentStore::GetDataSavePolicy() { return Manager() ? Manager()->GetDataSavePolicy() : 3; }

void CContentStore::OnItemVanished(CContentStoreItem* item) {
  if (Manager()) Manager()->OnItemVanished(item);
}

bool CContentStore::IsSignedIn() { return Manager() && Manager()->IsSignedIn(); }

void CContentStore::OnItemInstalled(CContentStoreItem* item) {
  if (Manager()) Manager()->OnItemInstalled(item);
}

IContentItemHost* CContentStore::GetItemHost() { return Manager() ? Manager()->GetItemHost() : nullptr; }
