// The content items the shop knows, one object per item key (type in the
// high half, identifier in the low half): the items installed on the
// device, found by scanning the content folders of both storages, and the
// items shop replies describe. It owns them; it runs under its owner's lock.
#pragma once
#include <functional>
#include <map>

#include "Engine/Extras/ContentStoreItem.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7Types.h"

class CContentItemRegistry {
 public:
  // What the registry tells its owner.
  class IOwner {
   public:
    virtual ~IOwner() {}
    // The item's file has gone (the content manager forgets it).
    virtual void OnItemVanished(CContentStoreItem* item) = 0;
    // Whether an account is signed in (then vanished items stay known).
    virtual bool IsSignedIn() = 0;
    // A content file was installed as item (the content manager adds it).
    virtual void OnItemInstalled(CContentStoreItem* item) = 0;
    // The engine's side given to every item the registry makes.
    virtual IContentItemHost* GetItemHost() { return nullptr; }
  };
  // Left to copies a killed move between storages leaves.
  static constexpr const wchar* kMoveSuffix = u".tq7move";
  static constexpr const wchar* kPartSuffix = u"_part";

  // lock: the owner's (held by every operation); owner may be null.
  CContentItemRegistry(tq7PCriticalSection& lock, IOwner* owner);
  ~CContentItemRegistry();
  CContentItemRegistry(const CContentItemRegistry&) = delete;
  CContentItemRegistry& operator=(const CContentItemRegistry&) = delete;

  // Registers every readable content file of the content folders of kinds
  // 1 to 5 on both storages; the same file on both storages is one item.
  // Files a killed move left behind are deleted, never registered.
  void ScanInstalledContent();
  // The registered item when a shop record lists it, else null.
  CContentStoreItem* GetKnownItem(int64 key);
  // The registered item whatever its flags, or null.
  CContentStoreItem* GetRegistryItem(int64 key);
  // No entry under the item's key, or another object.
  bool IsForeignItem(CContentStoreItem* item);
  // Registers item (owned from now on) unless its key is 0 or taken: the
  // registered item, or null (item deleted) for key 0.
  CContentStoreItem* Register(CContentStoreItem* item);
  // Moves the complete content file at path into the content folder of its
  // kind, on the phone when it has room, else on the memory card: 0; -15 the
  // file is no complete content file (or its key is 0); -9 no room (the
  // registered item's own size counts as room); -6 the move failed (the
  // installed content stays). The registered item of the key is kept and
  // reads the moved file; its older file elsewhere is deleted after the move.
  int32 InstallContentFile(const tq7Api::IString& path);
  // Installed items with their versions; true when there was one.
  bool CollectInstalledVersions(std::map<int64, CContentStoreItem::TVersion>& out);
  // Adds the counts to the items of their keys, creating missing items.
  void AddCounts(const std::map<int64, int32>& counts, int32 kind);
  void ClearCounts();
  // Every item with a status reads its content file again.
  void RereadInstalledItems();
  // Items whose content file has gone are reported to the owner and, while
  // no account is signed in, deleted.
  void DropVanishedItems();
  // Keeps the installed items (not folders) and the downloading ones, which
  // pause, all unlisted; deletes the rest.
  void Purge();
  size_t Count();
  // A new item (not registered) with the owner's host.
  CContentStoreItem* CreateItem();
  // Hands every item of a kind with a status to add (in key order).
  void NotifyInstalledOfType(int32 type, const std::function<void(CContentStoreItem*)>& add);
  // Keys in order (signed 64-bit).
  std::map<int64, CContentStoreItem*>& Items() { return m_items; }

 private:
  static int64 KeyOf(CContentStoreItem* item) { return int64(item->GetId()); }

  // Walks the items in key order, deleting those keep refuses.
  void DeleteItemsUnless(const std::function<bool(CContentStoreItem*)>& keep);

  tq7PCriticalSection& m_lock;
  IOwner* m_pOwner;
  std::map<int64, CContentStoreItem*> m_items;
};
