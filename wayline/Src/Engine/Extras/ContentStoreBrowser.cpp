/*
 * Runs one shop transfer at a time and turns its reply into registry items and a listing. A
 * request method checks and sets m_state under m_lock, builds the body, and posts it after letting
 * the lock go; if the post fails it takes the lock again and undoes its changes. The HTTP engine
 * then calls back with header, data and completion, and the decoder hands complete records to
 * OnRecord. m_state decides there whether a record joins m_list, and at the completion whether the
 * listing is cached. m_path holds the identifiers from the root to the current catalogue.
 */
#include "Engine/Extras/ContentStoreBrowser.h"

#include <algorithm>
#include <cmath>

#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"

namespace {

// Pushed on the path as the level of a search result. With "Maps" open, a search makes the path
// Maps, Root; OpenParentCatalog then drops Root and opens Maps again.
const char kSearchRoot[] = "Root";

tq7PAString Utf8(const tq7PWString& text) { return tq7PAString(text); }

// Folders first; two folders by name, other items by sort number, then name.
bool ListedBefore(CContentStoreItem* a, CContentStoreItem* b) {
  const bool fa = a->IsFolder(), fb = b->IsFolder();
  if (fa != fb) return fa;
  if (!fa) {
    const int32 sa = a->GetSortNumber(), sb = b->GetSortNumber();
    if (sa != sb) return sa < sb;
  }
  // Items equal in everything compare false both ways, the strict order that std::upper_bound in
  // OnRecord relies on.
  return TQ7StrCmp(a->GetName().GetString(), b->GetName().GetString()) < 0;
}

}  // namespace

CContentStoreBrowser::CContentStoreBrowser(IOwner* owner, HTTPConnectionPool* pool)
    : m_pOwner(owner), m_pPool(pool ? pool : tq7Platform::GetConnectionPool()), m_registry(m_lock, owner) {
  // OnRecord runs inside the decoder's Feed. Both callers of Feed hold m_lock, so OnRecord may use
  // the registry and the list without taking it.
  m_decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(this, &CContentStoreBrowser::OnRecord);
  m_registry.ScanInstalledContent();
  if (m_pPool) m_pPool->RegisterOwner(kOwnerId);
}

CContentStoreBrowser::~CContentStoreBrowser() {
  // Cancelled before the lock is taken, because the completion takes it too. The notices still
  // queued for the listener are removed last, when no callback can add another.
  if (m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  tq7PAutoLock lock(m_lock);
  CloseCacheFile(false);
  if (m_pListener)
    if (tq7PNotificationsManager* n = tq7PNotificationsManager::GetInstance()) n->RemoveProgress(m_pListener);
}

// The name is at once the identifier sent to the shop, the cache key and the source of the
// catalogue file's name, so changing a text also changes the file it is stored in.
const char* CContentStoreBrowser::RootCatalogueName(int32 kind) {
  switch (kind) {
    case 1: return "Cars";
    case 2: return "Color schemes";
    case 3: return "Maps";
    case 4: return "Human voices";
    case 5: return "Computer voices";
    case 101: return "Navigation";
    case 103: return "Traffic information";
    case 100001: return "Contents";
    default: return "Root";
  }
}

// "Cars" (67, 97, 114, 115) gives 67, 2174, 67508, 2092863, so its file is 2092863.cat. A null or
// empty identifier gives 0. A byte above 127 counts as negative: 0xE9 adds -23, and the sum wraps.
uint32 CContentStoreBrowser::CatalogueHash(const char* identifier) {
  uint32 h = 0;
  for (const char* p = identifier; p && *p; ++p) h = h * 31u + uint32(int32(static_cast<signed char>(*p)));
  return h;
}

tq7PWString CContentStoreBrowser::CatalogueFilePath(const char* identifier) {
  const int32 policy = m_pOwner ? m_pOwner->GetDataSavePolicy() : 3;
  tq7PWString path = CContentStoreItem::GetContentFolder(-2, policy, 0);
  // An empty path tells OpenCatalogue to list without keeping a file.
  if (path.IsEmpty()) return path;
  path.AppendFormat(u"%u.cat", unsigned(CatalogueHash(identifier)));
  return path;
}

// The code matters for a completion only; a start ignores it.
void CContentStoreBrowser::Notify(tq7Api::IProgressListener* listener, bool start, int32 code) {
  if (!listener) return;
  tq7PProgressNotifier notifier(listener, false);
  if (start) notifier.NotifyStart(false);
  else notifier.NotifyComplete(code, nullptr);
}

void CContentStoreBrowser::AddCommonFields(ShopRequest& request) {
  if (!m_pOwner) return;
  request.AddText(1, m_pOwner->GetSessionString());
  request.AddText(2, m_pOwner->GetLanguageCodeText());
}

int CContentStoreBrowser::Post(const tq7PAString& address, const char* path,
                               const std::shared_ptr<tq7PBinMemOutputStream>& body) {
  // 0 counts as not started: callers compare with 1 and otherwise undo their state.
  if (!body || !m_pPool) return 0;
  tq7PAString url;
  url.Format("%s/%s", address.GetString(), path);
  tq7PStreamPtr stream = body;
  // Requests go out under kOwnerId, which is how Cancel, Refresh and the destructor reach the
  // running one without keeping a handle.
  return m_pPool->Request(url, stream, this, kOwnerId, 0, false, nullptr, 0, 0, nullptr);
}

void CContentStoreBrowser::CloseCacheFile(bool keep) {
  // Makes a second call harmless. When a failed write has already closed and deleted the file, the
  // completion's call with keep set finds no path and renames nothing.
  if (!m_cacheFile.IsOpen() && m_cacheFilePath.IsEmpty()) return;
  m_cacheFile.Close();
  if (m_cacheFilePath.IsEmpty()) return;
  tq7PWString final(m_cacheFilePath);
  // 2092863.cat.tmp becomes 2092863.cat. Until then the name does not match the *.cat pattern by
  // which the store finds catalogue files at start.
  final.SetLength(final.GetLength() - 4);  // without ".tmp"
  // The previous catalogue file stays whole until the new one is.
  if (!keep || !tq7PFiles::MoveFile(m_cacheFilePath.GetString(), final.GetString(), true))
    tq7PFiles::DeleteFile(m_cacheFilePath.GetString());
  m_cacheFilePath.Empty();
}

int32 CContentStoreBrowser::OpenCatalogue(const std::string& identifier, tq7Api::IProgressListener* listener,
                                          const std::vector<tq7PWString>* filter) {
  std::shared_ptr<tq7PBinMemOutputStream> body;
  tq7PAString address;
  {
    tq7PAutoLock lock(m_lock);
    if (m_state != kIdle) return -10;
    if (!listener) return -15;
    if (!filter) {
      // A cached listing is answered without a transfer: the state stays idle, and start and
      // completion are queued one after the other. A filtered request skips this, since its result
      // depends on the filter as well as the identifier.
      auto cached = m_cache.find(identifier);
      if (cached != m_cache.end()) {
        m_list = cached->second;
        m_pListener = listener;
        m_path.push_back(identifier);
        Notify(listener, true, 0);
        Notify(listener, false, 0);
        return 0;
      }
    }
    address = m_pOwner ? m_pOwner->GetShopAddress() : tq7PAString();
    // The refusals up to here leave listing, listener and path untouched; from the next line on
    // the old listing is gone.
    if (address.IsEmpty()) return -24;
    m_list.clear();
    m_pListener = listener;
    // Pushed before the reply is known, because the completion stores the listing under the last
    // path entry, or takes the entry off again on failure.
    m_path.push_back(identifier);
    if (!filter) {
      // Removes what an earlier listing may have left open, as there is one file object for all of
      // them.
      CloseCacheFile(false);
      tq7PWString path = CatalogueFilePath(identifier.c_str());
      if (!path.IsEmpty()) {
        path.Append(u".tmp");
        tq7PFiles::CreateFolder(path.GetString());
        // A file that cannot be written is no error: the bytes are not kept.
        if (m_cacheFile.Open(path.GetString(), 5, 0, 0)) m_cacheFilePath = path;
      }
    }
    ShopRequest request;
    AddCommonFields(request);
    request.AddText(3, identifier.c_str());
    if (filter) {
      // One field 4 per entry, even for an empty text.
      StructureEncoder entry(&request.Encoder(), 4);
      for (size_t i = 0; i < filter->size(); ++i) {
        ShopPutText(entry, 1, Utf8((*filter)[i]).GetString());
        entry.Close();
      }
    }
    body = request.Finish();
    // A filtered reply keeps the server's order, enters neither cache nor file, and cannot be
    // ended by Cancel.
    m_state = filter ? kFiltered : kListing;
  }
  // The block above has released the lock by now, as Post requires.
  if (Post(address, "shop_list_catalog", body) == 1) return 0;
  tq7PAutoLock lock(m_lock);
  m_state = kIdle;
  if (!m_path.empty()) m_path.pop_back();
  CloseCacheFile(false);
  return -1;
}

int32 CContentStoreBrowser::OpenRootCatalog(int32 kind, tq7Api::IProgressListener* listener,
                                            const std::vector<tq7PWString>* filter) {
  {
    tq7PAutoLock lock(m_lock);
    if (m_state != kIdle) return -10;
    if (!m_pOwner || m_pOwner->GetSessionString().IsEmpty()) return -33;
    // With the path emptied, the root that OpenCatalogue pushes is its single entry and IsTopLevel
    // is true. The lock is let go in between, so OpenCatalogue tests the state again.
    m_path.clear();
  }
  return OpenCatalogue(RootCatalogueName(kind), listener, filter);
}

int32 CContentStoreBrowser::OpenChildCatalog(int32 index, tq7Api::IProgressListener* listener) {
  std::string identifier;
  {
    tq7PAutoLock lock(m_lock);
    if (index < 0 || size_t(index) >= m_list.size()) return -12;
    CContentStoreItem* folder = m_list[size_t(index)];
    if (!folder->IsFolder()) return -15;
    if (!m_pOwner || m_pOwner->GetSessionString().IsEmpty()) return -33;
    // Copied under the lock, because OpenCatalogue replaces the list that index refers to.
    identifier = folder->GetCatalogueId().GetString();
  }
  return OpenCatalogue(identifier, listener, nullptr);
}

int32 CContentStoreBrowser::OpenParentCatalog(tq7Api::IProgressListener* listener) {
  std::string identifier;
  {
    tq7PAutoLock lock(m_lock);
    if (!m_pOwner || m_pOwner->GetSessionString().IsEmpty()) return -33;
    if (m_path.size() < 2) return -15;
    if (m_state != kIdle) return -10;
    if (!listener) return -15;
    // Two entries come off, since OpenCatalogue pushes the one it opens. From Maps, Europe the
    // path goes to Maps, then to empty, and back to Maps.
    m_path.pop_back();
    identifier = m_path.back();
    m_path.pop_back();
  }
  const int32 code = OpenCatalogue(identifier, listener, nullptr);
  if (code != 0) {
    // The navigation stays where it was.
    tq7PAutoLock lock(m_lock);
    if (m_path.empty() || m_path.back() != identifier) m_path.push_back(identifier);
  }
  return code;
}

// Overlay 7 has the identifier "overlay-7". It is opened as a root and is cached and stored like
// any other catalogue.
int32 CContentStoreBrowser::OpenOverlayCatalog(int32 overlay, tq7Api::IProgressListener* listener) {
  {
    tq7PAutoLock lock(m_lock);
    if (!m_pOwner || m_pOwner->GetSessionString().IsEmpty()) return -33;
    if (m_state != kIdle) return -10;
    m_path.clear();
  }
  tq7PAString name;
  name.Format("overlay-%d", int(overlay));
  return OpenCatalogue(name.GetString(), listener, nullptr);
}

bool CContentStoreBrowser::IsCatalogOpen() {
  tq7PAutoLock lock(m_lock);
  return !m_path.empty();
}

bool CContentStoreBrowser::IsTopLevel() {
  tq7PAutoLock lock(m_lock);
  // True as well when no catalogue is open; IsCatalogOpen tells the two cases apart.
  return m_path.size() < 2;
}

int32 CContentStoreBrowser::Search(uint32 number, const tq7PWString& text, const tq7PWString& secondText,
                                   tq7Api::IProgressListener* listener) {
  std::shared_ptr<tq7PBinMemOutputStream> body;
  tq7PAString address;
  bool pushed = false;
  {
    tq7PAutoLock lock(m_lock);
    if (!m_pOwner || m_pOwner->GetSessionString().IsEmpty()) return -33;
    if (m_state != kIdle) return -10;
    if (!listener) return -15;
    address = m_pOwner->GetShopAddress();
    if (address.IsEmpty()) return -24;
    m_state = kFiltered;
    m_pListener = listener;
    m_list.clear();
    // Without an open catalogue there is nothing to return to, so the path stays empty. pushed
    // remembers the choice, so that a failed post takes off only what this call added.
    if (!m_path.empty()) {
      m_path.push_back(kSearchRoot);
      pushed = true;
    }
    ShopRequest request;
    AddCommonFields(request);
    request.AddUInt(3, number);
    // An empty text is left out of the request instead of being sent as an empty field.
    if (text.GetLength() != 0) request.AddText(4, Utf8(text));
    if (secondText.GetLength() != 0) request.AddText(5, Utf8(secondText));
    body = request.Finish();
  }
  if (Post(address, "shop_search", body) == 1) return 0;
  tq7PAutoLock lock(m_lock);
  m_state = kIdle;
  if (pushed && !m_path.empty()) m_path.pop_back();
  return -1;
}

int32 CContentStoreBrowser::SearchRelated(CContentStoreItem* item, tq7Api::IProgressListener* listener) {
  std::shared_ptr<tq7PBinMemOutputStream> body;
  tq7PAString address;
  bool pushed = false;
  {
    tq7PAutoLock lock(m_lock);
    if (!m_pOwner || m_pOwner->GetSessionString().IsEmpty()) return -33;
    if (m_state != kIdle) return -10;
    if (!listener || !item) return -15;
    address = m_pOwner->GetShopAddress();
    if (address.IsEmpty()) return -24;
    m_state = kFiltered;
    m_pListener = listener;
    m_list.clear();
    if (!m_path.empty()) {
      m_path.push_back(kSearchRoot);
      pushed = true;
    }
    const uint64 key = item->GetId();
    ShopRequest request;
    AddCommonFields(request);
    // The 64-bit key travels as two 32-bit fields, the high half first: 0x0000000300000007 is sent
    // as 3 and 7.
    request.AddUInt(3, uint32(key >> 32));
    request.AddUInt(4, uint32(key));
    body = request.Finish();
  }
  if (Post(address, "shop_search_related", body) == 1) return 0;
  tq7PAutoLock lock(m_lock);
  m_state = kIdle;
  if (pushed && !m_path.empty()) m_path.pop_back();
  return -1;
}

int32 CContentStoreBrowser::RequestItem(int64 key, CContentStoreItem** out, tq7Api::IProgressListener* listener) {
  std::shared_ptr<tq7PBinMemOutputStream> body;
  tq7PAString address;
  {
    tq7PAutoLock lock(m_lock);
    if (!m_pOwner || m_pOwner->GetSessionString().IsEmpty()) return -33;
    if (!listener || !out) return -15;
    // A key that a shop record has listed needs no transfer, so it is looked up before the busy
    // test.
    if (CContentStoreItem* known = m_registry.GetKnownItem(key)) {
      *out = known;
      m_pListener = listener;
      Notify(listener, true, 0);
      Notify(listener, false, 0);
      return 0;
    }
    if (m_state != kIdle) return -10;
    address = m_pOwner->GetShopAddress();
    if (address.IsEmpty()) return -24;
    // In this state records fill the registry but leave m_list alone, so the open listing survives
    // the request.
    m_state = kSingleItem;
    m_pListener = listener;
    // Key 0 means that nothing is pending, which is how the completion recognises a single-item
    // request.
    m_pendingKey = key;
    // Written when the transfer completes, so the caller's pointer must stay valid until then.
    m_pendingOut = out;
    *out = nullptr;
    ShopRequest request;
    AddCommonFields(request);
    {
      StructureEncoder entry(&request.Encoder(), 3);
      ShopPutUInt(entry, 1, uint32(uint64(key) >> 32));
      ShopPutUInt(entry, 2, uint32(uint64(key)));
      entry.Close();
    }
    body = request.Finish();
  }
  if (Post(address, "shop_list_items_catalog", body) == 1) return 0;
  tq7PAutoLock lock(m_lock);
  m_state = kIdle;
  m_pendingKey = 0;
  m_pendingOut = nullptr;
  return -1;
}

int32 CContentStoreBrowser::Cancel(tq7Api::IProgressListener* listener) {
  {
    tq7PAutoLock lock(m_lock);
    // Only a plain listing can be ended here. Searches, filtered listings and single-item requests
    // run on until they complete, or until Refresh or the destructor cancels them.
    if (m_state != kListing) return -11;
    if (!listener || listener != m_pListener) return -15;
  }
  // The completion (-3) takes the lock.
  if (m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  return 0;
}

int32 CContentStoreBrowser::GetItemCount() {
  tq7PAutoLock lock(m_lock);
  return int32(m_list.size());
}

CContentStoreItem* CContentStoreBrowser::GetItem(int32 index) {
  tq7PAutoLock lock(m_lock);
  return index >= 0 && size_t(index) < m_list.size() ? m_list[size_t(index)] : nullptr;
}

void CContentStoreBrowser::Refresh() {
  bool running;
  {
    tq7PAutoLock lock(m_lock);
    running = m_state != kIdle;
  }
  // The lock is not held here, because the completion of the cancelled transfer takes it.
  if (running && m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  tq7PAutoLock lock(m_lock);
  m_state = kIdle;
  m_path.clear();
  m_list.clear();
  m_cache.clear();
  CloseCacheFile(false);
  m_pendingKey = 0;
  m_pendingOut = nullptr;
  // Comes last: m_list and m_cache hold plain pointers to registry items, and must be empty before
  // the purge drops any of them.
  m_registry.Purge();
}

// Borrows the state and the decoder that a transfer also uses and leaves the state idle, so it
// must not be called while a transfer runs.
int32 CContentStoreBrowser::LoadCatalogue(tq7PStream& stream) {
  tq7PAutoLock lock(m_lock);
  // Records fill items without joining a list.
  m_state = kSingleItem;
  m_decoder.Reset();
  int32 records = 0;
  uint8 block[1024];
  for (;;) {
    const uint32 n = stream.Read(block, sizeof block);
    // Read's count is unsigned, so a failure given as -1 would appear as a huge number; it ends
    // the loop just as 0 does.
    if (n == 0 || n > sizeof block) break;
    records += m_decoder.Feed(block, n);
    if (m_decoder.HasError()) break;
  }
  // Drops a record cut off at the end of the file, so that its bytes do not run into the next
  // stream.
  m_decoder.Reset();
  m_state = kIdle;
  return records;
}

void CContentStoreBrowser::HeaderRecieved(const HttpEngineHeader& header) {
  tq7Api::IProgressListener* listener;
  uint32 total;
  {
    tq7PAutoLock lock(m_lock);
    m_received = 0;
    const int64 size = header.GetUncompressedSize() > 0 ? header.GetUncompressedSize() : header.GetContentSize();
    // An unknown size, or one that does not fit 32 bits, becomes 0. The start is then announced
    // without a known total and DataReceived sends no progress.
    m_total = size > 0 && size <= int64(0xFFFFFFFFu) ? uint32(size) : 0;
    m_httpStatus = header.GetStatus();
    m_decoder.Reset();
    listener = m_pListener;
    total = m_total;
  }
  // The listener and total were copied under the lock, so the notice goes out without holding it.
  if (listener) tq7PProgressNotifier(listener, false).NotifyStart(total != 0);
}

int CContentStoreBrowser::DataReceived(const void* data, uint32 size) {
  tq7Api::IProgressListener* listener;
  uint32 received, total;
  {
    tq7PAutoLock lock(m_lock);
    m_received += size;
    // A refusal's page is no catalogue: neither decoded nor kept.
    if (m_httpStatus >= 300) return 0;
    // After damage nothing more is decoded, but the records completed before it stay in the
    // registry and the listing.
    if (!m_decoder.HasError()) m_decoder.Feed(data, size);
    if (m_state == kListing && m_cacheFile.IsOpen() && m_cacheFile.Write(data, size) != size) {
      // A catalogue file that cannot be written whole is not kept.
      CloseCacheFile(false);
    }
    listener = m_pListener;
    received = m_received;
    total = m_total;
  }
  if (total != 0 && listener) {
    // Progress is scaled to the listener's own number of steps: 500 of 2000 bytes with 100 steps
    // gives 25. Working in double keeps the product from overflowing 32 bits.
    const int step = listener->GetProgressStep();
    tq7PProgressNotifier(listener, false)
        .NotifyProgress(int32(std::llround(double(received) * double(step) / double(total))));
  }
  return 0;
}

void CContentStoreBrowser::OnRecord(ItemStruct& record) {
  const int64 key = int64(record.GetKey());
  CContentStoreItem* item = m_registry.GetRegistryItem(key);
  if (item) {
    // A known item is refilled in place, so listings and installed content that point to it see
    // the new values.
    item->FillFromRecord(record);
  } else {
    item = m_registry.CreateItem();
    if (!item) return;
    // Filled before registering, because Register is given the item alone and no separate key.
    item->FillFromRecord(record);
    // The item that Register returns is the one to list from here on; null means the record is
    // skipped.
    item = m_registry.Register(item);
    if (!item) return;
  }
  if (m_state == kSingleItem) return;
  if (m_state == kListing && record.type != 3 && record.type != 4) {
    // upper_bound inserts after equal items, so ties stay in the order in which they arrived.
    m_list.insert(std::upper_bound(m_list.begin(), m_list.end(), item, &ListedBefore), item);
  } else {
    m_list.push_back(item);
  }
}

void CContentStoreBrowser::HttRequestCompleted(int result) {
  tq7Api::IProgressListener* listener;
  {
    tq7PAutoLock lock(m_lock);
    // A refusal of the server lists nothing and is cached nowhere.
    if (result == 0 && m_httpStatus >= 300) result = -21;
    if (m_state == kListing && !m_path.empty()) {
      // Success caches the finished list under its identifier, so opening it again needs no
      // transfer. Failure takes off the entry that OpenCatalogue pushed.
      if (result == 0) {
        m_cache[m_path.back()] = m_list;
      } else {
        m_cache.erase(m_path.back());
        m_path.pop_back();
      }
    }
    // Idle before the listener hears of the completion, so it can start its next request from that
    // notice.
    m_state = kIdle;
    if (m_pendingKey != 0) {
      CContentStoreItem* item = m_registry.GetRegistryItem(m_pendingKey);
      // A transfer that succeeded without bringing the wanted key is reported as -11, and the
      // caller's pointer stays null.
      if (item && result == 0 && m_pendingOut) *m_pendingOut = item;
      else if (result == 0) result = -11;
      m_pendingKey = 0;
      m_pendingOut = nullptr;
    }
    // Only a successful listing replaces the stored catalogue file; after a refusal or a cancel
    // the temporary file is deleted and the earlier one remains.
    CloseCacheFile(result == 0);
    m_httpStatus = 0;
    listener = m_pListener;
  }
  if (listener) tq7PProgressNotifier(listener, false).NotifyComplete(result, nullptr);
}
