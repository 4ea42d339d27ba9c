/*
 * Maps 64-bit keys to content items and owns the objects behind them. Files enter through the
 * folder scan or InstallContentFile: both make an item, let it read the file and then look up its
 * key, and an object already held under that key is kept and updated, not replaced. Methods that
 * hold the lock call others that take it again, so it must be a lock the same thread can re-enter.
 * The owner and the callbacks are also called with the lock held.
 */
#include "Engine/Extras/ContentItemRegistry.h"

#include <functional>
#include <set>
#include <string>

#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Logger.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "Platform/System.h"

namespace {

bool EndsWith(const std::u16string& s, const std::u16string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

CContentItemRegistry::CContentItemRegistry(tq7PCriticalSection& lock, IOwner* owner)
    : m_lock(lock), m_pOwner(owner) {}

CContentStoreItem* CContentItemRegistry::CreateItem() {
  CContentStoreItem* item = new CContentStoreItem();
  if (item && m_pOwner) item->SetHost(m_pOwner->GetItemHost());
  return item;
}

// The callback runs in the middle of the walk with the lock held, so it must not erase entries
// from the map.
void CContentItemRegistry::NotifyInstalledOfType(int32 type,
                                                 const std::function<void(CContentStoreItem*)>& add) {
  tq7PAutoLock lock(m_lock);
  for (auto& entry : m_items) {
    CContentStoreItem* item = entry.second;
    if (item->GetType() == type && item->GetStatus() != CContentStoreItem::kStatusNone) add(item);
  }
}

CContentItemRegistry::~CContentItemRegistry() {
  tq7PAutoLock lock(m_lock);
  for (auto& entry : m_items) delete entry.second;
  m_items.clear();
}

void CContentItemRegistry::ScanInstalledContent() {
  tq7PAutoLock lock(m_lock);
  // A set, so that a folder reached through more than one type or base is read once.
  std::set<std::u16string> folders;
  for (int32 type = 1; type <= 5; ++type) {
    for (tq7PSystem::EResourceType base : {tq7PSystem::ertRootA, tq7PSystem::ertRootB}) {
      tq7PWString folder;
      if (tq7PSystem::GetAppResBasePath(folder, base, false) == tq7PSystem::ertNone || folder.IsEmpty()) continue;
      tq7PFiles::AppendPath(folder, CContentStoreItem::ContentFolderOfType(type));
      folders.insert(std::u16string(folder.GetString()));
    }
  }
  for (const std::u16string& folder : folders) {
    tq7PFolderData listing(folder.c_str());
    listing.ReadFolder(u"*.*", false);
    for (uint32 i = 0; i < listing.GetEntryCount(); ++i) {
      const wchar* path = listing.GetName(int32(i));
      if (!path) continue;
      if (EndsWith(path, kMoveSuffix)) {
        // The unfinished copy of a move: the source is still in place.
        TQ7_LOG(TQ7_LOG_WARNING, "CContentItemRegistry: deleting an unfinished move");
        tq7PFiles::DeleteFile(path);
        continue;
      }
      CContentStoreItem* item = CreateItem();
      if (!item) return;
      if (item->UpdateItemFromFile(path, true) != 0) {
        delete item;
        continue;
      }
      if (EndsWith(path, kPartSuffix) && item->IsInstalled()) {
        // A whole download whose rename was cut short (a killed engine):
        // finished now, over the older file of the same name.
        tq7PWString final(path);
        // "map_part" has 8 characters, loses the 5 of the suffix and becomes "map".
        final.SetLength(final.GetLength() - uint32(std::char_traits<wchar>::length(kPartSuffix)));
        // If the move fails, the item is still registered, with its partial path. If it succeeds,
        // the item has to read the file again to take on the new path.
        if (tq7PFiles::MoveFile(path, final.GetString(), true)) {
          TQ7_LOG(TQ7_LOG_WARNING, "CContentItemRegistry: finishing a whole download");
          item->UpdateItemFromFile(final.GetString(), true);
        }
      }
      Register(item);
    }
  }
}

// Callers must go on with the returned pointer, since item may have been deleted in favour of the
// one already held. item must not be null, as KeyOf calls it at once.
CContentStoreItem* CContentItemRegistry::Register(CContentStoreItem* item) {
  tq7PAutoLock lock(m_lock);
  const int64 key = KeyOf(item);
  if (key == 0) {
    delete item;
    return nullptr;
  }
  auto it = m_items.find(key);
  if (it == m_items.end()) {
    m_items[key] = item;
    return item;
  }
  // Without this test, registering an item a second time would delete the object the map still
  // points to.
  if (it->second == item) return item;
  // The same content again (the other storage, or a partial update beside
  // the installed file): the registered item takes it.
  const tq7PWString path = item->GetFilePath();
  if (!path.IsEmpty()) it->second->AdoptSecondFile(path.GetString());
  delete item;
  return it->second;
}

CContentStoreItem* CContentItemRegistry::GetKnownItem(int64 key) {
  tq7PAutoLock lock(m_lock);
  auto it = m_items.find(key);
  return it != m_items.end() && it->second->IsListed() ? it->second : nullptr;
}

CContentStoreItem* CContentItemRegistry::GetRegistryItem(int64 key) {
  tq7PAutoLock lock(m_lock);
  auto it = m_items.find(key);
  return it != m_items.end() ? it->second : nullptr;
}

// The key is read from the item itself, so a pointer that is not null must still lead to a live
// object.
bool CContentItemRegistry::IsForeignItem(CContentStoreItem* item) {
  tq7PAutoLock lock(m_lock);
  if (!item) return true;
  auto it = m_items.find(KeyOf(item));
  return it == m_items.end() || it->second != item;
}

// Reading the file, choosing the storage, building the name and moving all come before the
// registered item is changed. Each failure on the way deletes the new item, which is not in the
// map yet.
int32 CContentItemRegistry::InstallContentFile(const tq7Api::IString& path) {
  tq7PAutoLock lock(m_lock);
  const tq7PWString source(path.GetBuffer(), uint32(path.GetLength()));
  CContentStoreItem* item = CreateItem();
  if (!item) return -14;
  if (item->UpdateItemFromFile(source.GetString(), true) != 0 || KeyOf(item) == 0 || !item->IsInstalled()) {
    delete item;
    return -15;
  }
  const int64 key = KeyOf(item);
  CContentStoreItem* registered = GetRegistryItem(key);
  const int64 room = registered ? registered->GetLocalSize() : 0;
  const int64 size = item->GetLocalSize();

  // The first storage with room for the file.
  tq7PWString destination;
  for (tq7PSystem::EResourceType base : {tq7PSystem::ertRootA, tq7PSystem::ertRootB}) {
    tq7PWString folder;
    if (tq7PSystem::GetAppResBasePath(folder, base, false) == tq7PSystem::ertNone || folder.IsEmpty()) continue;
    tq7PFiles::AppendPath(folder, CContentStoreItem::ContentFolderOfType(item->GetType()));
    const uint64 free = tq7PSystem::Get() ? tq7PSystem::Get()->GetFreeDiskSpace(folder.GetString()) : 0;
    // Free space and room together must exceed the size: for a file of 500 bytes and a registered
    // item of 200, 300 free bytes are refused and 301 pass. The all-ones value is turned away
    // first, because the cast would make it -1.
    if (free == ~uint64(0) || int64(free) + room <= size) continue;
    destination = folder;
    break;
  }
  const tq7PWString name = item->GetFileName();
  if (destination.IsEmpty()) {
    delete item;
    return -9;
  }
  if (!tq7PFiles::AppendName(destination, name.GetString())) {
    delete item;
    return -15;
  }
  tq7PWString folder(destination);
  tq7PFiles::GetParentFolder(folder);
  tq7PFiles::CreateFolder(folder.GetString());
  // A stream still open on the file it replaces is closed first. Moved over
  // the destination first: a failed move leaves the installed content as it
  // was.
  if (tq7PFiles::Exists(destination.GetString())) tq7Platform::CloseActiveFile(destination.GetString());
  if (!tq7PFiles::MoveFile(source.GetString(), destination.GetString(), true)) {
    delete item;
    return -6;
  }
  CContentStoreItem* keep = item;
  if (registered) {
    // Taken before the update below gives the registered item its new path. The comparison keeps
    // the file just moved from being deleted when the old and new paths are the same.
    const tq7PWString old = registered->GetFilePath();
    if (!old.IsEmpty() && TQ7StrCmp(old.GetString(), destination.GetString()) != 0 &&
        tq7PFiles::Exists(old.GetString()))
      tq7PFiles::DeleteFile(old.GetString());
    delete item;
    keep = registered;
  } else {
    m_items[key] = item;
  }
  // Up to here a new item has read the source path and a registered one its older file, so either
  // must read the destination before the owner hears of it.
  keep->UpdateItemFromFile(destination.GetString(), true);
  if (m_pOwner) m_pOwner->OnItemInstalled(keep);
  return 0;
}

bool CContentItemRegistry::CollectInstalledVersions(std::map<int64, CContentStoreItem::TVersion>& out) {
  tq7PAutoLock lock(m_lock);
  bool any = false;
  for (auto& entry : m_items) {
    if (entry.first == 0 || entry.second->GetStatus() != CContentStoreItem::kStatusInstalled) continue;
    out[entry.first] = entry.second->GetInstalledVersion();
    any = true;
  }
  return any;
}

void CContentItemRegistry::AddCounts(const std::map<int64, int32>& counts, int32 kind) {
  tq7PAutoLock lock(m_lock);
  for (const auto& c : counts) {
    // A reference into the map: for an unknown key the brackets add a null slot, and the
    // assignment below fills that same slot.
    CContentStoreItem*& item = m_items[c.first];
    if (!item) item = CreateItem();
    if (item) item->AddCount(c.second, kind);
  }
}

void CContentItemRegistry::ClearCounts() {
  tq7PAutoLock lock(m_lock);
  for (auto& entry : m_items) entry.second->ClearCounts();
}

void CContentItemRegistry::RereadInstalledItems() {
  tq7PAutoLock lock(m_lock);
  for (auto& entry : m_items)
    if (entry.second->GetStatus() != CContentStoreItem::kStatusNone) entry.second->Reread();
}

// The predicate runs with the lock held and must neither delete the item nor change the map. erase
// returns the next position; stepping on from the erased one would be invalid.
void CContentItemRegistry::DeleteItemsUnless(const std::function<bool(CContentStoreItem*)>& keep) {
  tq7PAutoLock lock(m_lock);
  for (auto it = m_items.begin(); it != m_items.end();) {
    if (keep(it->second)) {
      ++it;
    } else {
      delete it->second;
      it = m_items.erase(it);
    }
  }
}

void CContentItemRegistry::DropVanishedItems() {
  DeleteItemsUnless([this](CContentStoreItem* item) {
    if (item->GetStatus() == CContentStoreItem::kStatusNone || item->ForgetVanishedFile() != 0) return true;
    // The owner is told while the item still exists, as it may be deleted right after this
    // returns. Without an owner the result is false and the item goes.
    if (m_pOwner) m_pOwner->OnItemVanished(item);
    return m_pOwner && m_pOwner->IsSignedIn();
  });
}

// The download test comes first, so a running download stays even if the later tests would have
// refused it. Kept items are unlisted, which hides them from GetKnownItem but not from
// GetRegistryItem. Unlike DropVanishedItems, this does not call the owner for the items it
// deletes.
void CContentItemRegistry::Purge() {
  DeleteItemsUnless([](CContentStoreItem* item) {
    // A running download stops, keeping its partial file.
    if (item->IsDownloading()) {
      item->Pause(false);
      item->SetListed(false);
      return true;
    }
    if (item->IsFolder() || item->GetStatus() == CContentStoreItem::kStatusNone) return false;
    item->SetListed(false);
    return true;
  });
}

// Counts every entry, including the items AddCounts made for unknown keys.
size_t CContentItemRegistry::Count() {
  tq7PAutoLock lock(m_lock);
  return m_items.size();
}
