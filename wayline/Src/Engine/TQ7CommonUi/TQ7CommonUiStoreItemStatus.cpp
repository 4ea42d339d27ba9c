/*
 * Finds a content-store item by key and takes its state icon from the same row class the lists
 * use. The lookup asks the content manager, the browser's catalogue and the store in turn, and the
 * first hit wins. Nothing is cached, so each icon query repeats the lookup.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiStoreItemStatus.h"

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStore.h"
#include "Engine/Extras/ContentStoreBrowser.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"
#include "Platform/ThreadSync.h"

namespace tq7CommonUi {

CContentStoreItem* CTQ7CommonUiStoreItemStatus::FindItem(int64 key) {
  ExtrasDownloadManager* extras = ExtrasDownloadManager::Instance();
  CContentManager* content = extras ? extras->GetContentManager() : nullptr;
  if (!content) return nullptr;
  // Content on the device or downloading first, then the catalogue shown
  // last, then what the shop's replies listed.
  if (CContentStoreItem* local = content->FindLocalItem(key)) return local;
  if (CContentStoreItem* listed = FindInCatalogue(key)) return listed;
  CContentStore* store = content->GetContentStore();
  return store ? store->GetKnownItem(uint64(key)) : nullptr;
}

// A linear search by id; null entries are skipped.
CContentStoreItem* CTQ7CommonUiStoreItemStatus::FindInCatalogue(int64 key) {
  ExtrasDownloadManager* extras = ExtrasDownloadManager::Instance();
  CContentManager* content = extras ? extras->GetContentManager() : nullptr;
  CContentStoreBrowser* browser = content ? content->GetBrowser() : nullptr;
  if (!browser) return nullptr;
  // Held over both the count and the walk, so the indices stay valid. It is released on return, so
  // the returned pointer is used outside the lock.
  tq7PAutoLock lock(browser->GetLock());
  const int32 count = browser->GetItemCount();
  for (int32 i = 0; i < count; ++i) {
    CContentStoreItem* item = browser->GetItem(i);
    if (item && item->GetId() == uint64(key)) return item;
  }
  return nullptr;
}

int32 CTQ7CommonUiStoreItemStatus::StatusIconId(int64 key) {
  CContentStoreItem* item = FindItem(key);
  if (!item) return -1;
  // The picture of the item's list row, unchecked.
  ExtrasModelItem row(item);
  // The row is a temporary built just for this question; an id of -1 passes through as "no icon".
  return row.getStatusImageId();
}

bool CTQ7CommonUiStoreItemStatus::DrawStatusIcon(int64 key, tq7Api::IBitmap& bitmap) const {
  const int32 id = StatusIconId(key);
  // The id is tested first, so the icon database is not asked for -1.
  return id != -1 && ModelItem::drawIconById(bitmap, id) != nullptr;
}

}  // namespace tq7CommonUi
