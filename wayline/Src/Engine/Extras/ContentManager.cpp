/*
 * Keeps a sorted list of extras per kind and passes settings queries on to the engine, with
 * fallbacks when there is none. GetExtrasList makes a list on first request and fills it from the
 * registry; from then on AddItem and RemoveItem keep it current. The lists hold plain pointers to
 * items the registry owns, so an item has to leave its list before it is deleted. Locks are taken
 * in the order registry, item, list, and a list calls its observer and listener while holding its
 * own lock.
 */
#include "Engine/Extras/ContentManager.h"

#include <algorithm>

#include "Platform/Internet/DownloadManager.h"
#include "Platform/TQ7Platform.h"

// ---------------------------------------------------------------------------
// CExtrasList

bool CExtrasList::Before(const Entry& a, const Entry& b) {
  // Folders come first and ignore their sort numbers. Among the others an item "b" with number 1
  // stands before "a" with number 2; the name decides only between equal numbers. Names compare by
  // code unit, so "Z" comes before "a".
  if (a.folder != b.folder) return a.folder;
  if (!a.folder && a.sortNumber != b.sortNumber) return a.sortNumber < b.sortNumber;
  return a.name < b.name;
}

int32 CExtrasList::Count() {
  tq7PAutoLock lock(m_lock);
  return int32(m_items.size());
}

// Gives null outside the range, so a caller walking up to Count must expect null if the list
// shrinks meanwhile.
CContentStoreItem* CExtrasList::GetAt(int32 index) {
  tq7PAutoLock lock(m_lock);
  return index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)].item : nullptr;
}

int32 CExtrasList::SetObserver(IObserver* observer) {
  tq7PAutoLock lock(m_lock);
  m_pObserver = observer;
  return 0;
}

// Add and Remove call the observer under this same lock, so once this returns, no such call is
// still running on another thread.
int32 CExtrasList::ClearObserver() {
  tq7PAutoLock lock(m_lock);
  m_pObserver = nullptr;
  return 0;
}

// Lets an observer withdraw without taking away another that has replaced it since.
bool CExtrasList::ClearObserverIf(IObserver* observer) {
  tq7PAutoLock lock(m_lock);
  if (m_pObserver != observer) return false;
  m_pObserver = nullptr;
  return true;
}

int32 CExtrasList::SetUpdateListener(tq7Api::IListUpdateListener* listener) {
  tq7PAutoLock lock(m_lock);
  m_pUpdateListener = listener;
  return 0;
}

bool CExtrasList::ClearUpdateListenerIf(tq7Api::IListUpdateListener* listener) {
  tq7PAutoLock lock(m_lock);
  if (m_pUpdateListener != listener) return false;
  m_pUpdateListener = nullptr;
  return true;
}

void CExtrasList::Add(CContentStoreItem* item) {
  if (!item) return;
  // The item's order is read before the list's lock is taken.
  tq7PWString name = item->GetName();
  // The sort keys are copied, so an entry keeps its place even if the item's name or number
  // changes later.
  Entry entry{item, item->IsFolder(), item->GetSortNumber(), std::u16string(name.GetString(), name.GetLength())};
  tq7PAutoLock lock(m_lock);
  // An item can arrive twice, from the filling in GetExtrasList and from AddItem. The second
  // arrival changes nothing and notifies nobody.
  for (const Entry& e : m_items)
    if (e.item == item) return;
  // upper_bound places an entry after those that compare equal, so equal entries keep their order
  // of arrival.
  m_items.insert(std::upper_bound(m_items.begin(), m_items.end(), entry, &CExtrasList::Before), entry);
  if (m_pObserver) m_pObserver->ListChanged(this);
  if (m_pUpdateListener) m_pUpdateListener->OnListUpdated();
}

void CExtrasList::Remove(CContentStoreItem* item) {
  tq7PAutoLock lock(m_lock);
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (it->item == item) {
      m_items.erase(it);
      break;
    }
  }
  if (m_pObserver) m_pObserver->ListChanged(this);
  if (m_pUpdateListener) m_pUpdateListener->OnListUpdated();
}

// ---------------------------------------------------------------------------
// CContentManager

CContentManager::CContentManager(login::ILoginParameters* parameters, IContentItemHost* engine,
                                 HTTPConnectionPool* pool)
    : m_pEngine(engine), m_pParameters(parameters) {
  if (m_pParameters) m_login.reset(new login::CLoginService(this, m_pParameters, pool));
  m_store.reset(new CContentStore(this, pool));
}

CContentManager::~CContentManager() {
  {
    tq7PAutoLock lock(m_listsLock);
    for (auto& entry : m_lists) delete entry.second;
    m_lists.clear();
    // This pointer came with the traffic list deleted above and is not kept beyond it.
    m_pTraffic = nullptr;
  }
  // The items go with the store's registry; the login before its
  // parameters.
  m_store.reset();
  m_login.reset();
  if (m_pParameters) m_pParameters->Release();
}

// Negative limits become 0; a plain cast would turn -1 into the largest unsigned value.
void CContentManager::SetLargeDownloadLimit(int64 size, int32 maxParallel) {
  if (tq7PDownloadManager* manager = tq7Platform::GetDownloadManager())
    manager->SetLargeDownloadLimit(size < 0 ? 0 : uint64(size), maxParallel < 0 ? 0 : uint32(maxParallel));
}

void CContentManager::SetRestrictedModeMaxSize(int64 size) {
  if (tq7PDownloadManager* manager = tq7Platform::GetDownloadManager())
    manager->SetRestrictedDownloadLimit(size < 0 ? 0 : uint64(size));
}

CExtrasList* CContentManager::ExistingList(int32 kind) {
  tq7PAutoLock lock(m_listsLock);
  auto it = m_lists.find(kind);
  return it == m_lists.end() ? nullptr : it->second;
}

CExtrasList* CContentManager::GetExtrasList(int32 kind, bool create) {
  CExtrasList* list = nullptr;
  {
    tq7PAutoLock lock(m_listsLock);
    auto it = m_lists.find(kind);
    if (it != m_lists.end()) return it->second;
    if (!create) return nullptr;
    if (kind == kTraffic) {
      tq7Api::ITraffic* traffic = nullptr;
      list = m_pEngine ? m_pEngine->MakeTrafficList(traffic) : nullptr;
      if (!list) return nullptr;
      m_pTraffic = traffic;
    } else {
      if (kind < kCarModels || kind > kTtsVoices) return nullptr;
      list = new CExtrasList();
    }
    // Entered in the map before it is filled: an item installed from here on finds the list
    // through AddItem, and one that comes both ways is dropped by Add. Another thread may
    // therefore get the list while it is still filling.
    m_lists[kind] = list;
  }
  // Handed over without the lists' lock: the registry's and the items' locks
  // come first.
  GetBrowser()->Registry().NotifyInstalledOfType(kind, [list](CContentStoreItem* item) { list->Add(item); });
  return list;
}

tq7Api::ITraffic* CContentManager::GetTraffic() {
  // Making the traffic list is also what sets m_pTraffic, so it has to happen before the pointer
  // is read.
  if (!GetExtrasList(kTraffic, true)) return nullptr;
  tq7PAutoLock lock(m_listsLock);
  return m_pTraffic;
}

CContentStoreItem* CContentManager::FindLocalItem(int64 key) {
  // Held over both the lookup and the status test, so that the registry can't delete the item
  // between them.
  tq7PAutoLock lock(GetBrowser()->GetLock());
  CContentStoreItem* item = GetBrowser()->Registry().GetRegistryItem(key);
  return item && item->GetStatus() != CContentStoreItem::kStatusNone ? item : nullptr;
}

int32 CContentManager::AddContentFile(const tq7Api::IString* path) {
  if (!path) return -15;
  return GetBrowser()->Registry().InstallContentFile(*path);
}

void CContentManager::RefreshInstalledContent() { GetBrowser()->Registry().RereadInstalledItems(); }

void CContentManager::DropVanishedContent() { GetBrowser()->Registry().DropVanishedItems(); }

void CContentManager::RefreshContentStore() {
  if (m_store) m_store->Refresh();
}

tq7PAString CContentManager::GetSessionString() {
  return m_login ? m_login->GetSessionString() : tq7PAString();
}

tq7PAString CContentManager::GetShopAddress() {
  if (m_pParameters) {
    const char* shop = m_pParameters->GetShopUrl();
    if (shop && *shop) return tq7PAString(shop);
  }
  return m_pEngine ? m_pEngine->GetShopAddress() : tq7PAString();
}

tq7PAString CContentManager::GetLanguageCodeText() {
  return m_pEngine ? m_pEngine->GetLanguageCodeText() : tq7PAString();
}

tq7PAString CContentManager::GetContentServiceAddress(const char* country) {
  return m_pEngine ? m_pEngine->GetContentServiceAddress(country) : tq7PAString();
}

int32 CContentManager::GetDataSavePolicy() {
  // The qualified name runs the interface's own default; a plain call would come back to this
  // method without end.
  return m_pEngine ? m_pEngine->GetDataSavePolicy() : IContentItemHost::GetDataSavePolicy();
}

bool CContentManager::GetInstalledMapVersion(int32& word) {
  if (m_pEngine && m_pEngine->GetInstalledMapVersion(word)) return true;
  // Else the first installed map item's version: a partial file's header
  // is no installed version (its own paused download would count as newer
  // than the catalogue and never resume).
  CExtrasList* maps = ExistingList(kMaps);
  // Only a list that already exists is searched, so without one the answer is false. The version
  // is that of the first fitting item in list order, not the highest one.
  for (int32 i = 0; maps && i < maps->Count(); ++i) {
    CContentStoreItem* item = maps->GetAt(i);
    if (!item || item->IsFolder() || !item->IsInstalled()) continue;
    word = item->GetInstalledVersion().Word();
    return true;
  }
  return false;
}

bool CContentManager::RemoveInstalledMap(int32 id) { return m_pEngine && m_pEngine->RemoveInstalledMap(id); }

void CContentManager::ReloadInstalledMaps() {
  if (m_pEngine) m_pEngine->ReloadInstalledMaps();
}

void CContentManager::AddItem(CContentStoreItem* item) {
  if (!item) return;
  // No list is made here: one made later picks the item up from the registry, provided the item
  // has a status by then.
  if (CExtrasList* list = ExistingList(item->GetType())) list->Add(item);
}

// The item is asked for its type, so this must be called before the item is deleted.
void CContentManager::RemoveItem(CContentStoreItem* item) {
  if (!item) return;
  if (CExtrasList* list = ExistingList(item->GetType())) list->Remove(item);
}
