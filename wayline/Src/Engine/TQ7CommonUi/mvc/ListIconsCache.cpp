/*
 * Keeps one drawn bitmap per icon id, plus one blank default, and hands out their pixels. A lookup
 * by id fetches the icon from the database only on a miss, then lets getIcon draw and store it.
 * The pixels belong to the cache: a request for the same icon at another size deletes the old
 * bitmap, and pointers to it with it.
 */
#include "Engine/TQ7CommonUi/mvc/ListIconsCache.h"

#include "Engine/TQ7CommonUi/mvc/ModelItem.h"
#include "Icon/IconHandles.h"
#include "Icon/IconService.h"

ListIconsCache* ListIconsCache::create() { return new ListIconsCacheImpl(); }

ListIconsCacheImpl::~ListIconsCacheImpl() {
  delete m_default;
  for (auto& entry : m_entries) delete entry.second;
}

mvc::OffBitmap* ListIconsCacheImpl::sized(mvc::OffBitmap*& bitmap, int32 width, int32 height) {
  if (bitmap && (bitmap->GetWidth() != width || bitmap->GetHeight() != height)) {
    delete bitmap;
    bitmap = nullptr;
  }
  return bitmap;
}

uint32* ListIconsCacheImpl::getIconById(uint32 id, int32 width, int32 height, int32 useDefaultIcon) {
  if (!mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  // A miss leaves a null entry under the id, so an unknown icon is looked up again on the next
  // request.
  mvc::OffBitmap*& entry = m_entries[id];
  if (sized(entry, width, height)) return entry->lock();
  tq7Api::Icon::Service* db = tq7Api::Icon::InstalledService();
  tq7Api::IIcon* icon = nullptr;
  if (!db || db->GetIcon(icon, id) != 0 || !icon) return useDefaultIcon == 1 ? getDefaultIcon(width, height) : nullptr;
  uint32* pixels = getIcon(*icon, width, height, 1);
  // The icon can go now, because the returned pixels lie in the cached bitmap.
  icon->Release();
  return pixels;
}

uint32* ListIconsCacheImpl::getIcon(tq7Api::IIcon& icon, int32 width, int32 height, int32 useDefaultIcon) {
  if (!mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  const uint32 id = icon.GetId();
  mvc::OffBitmap*& entry = m_entries[id];
  if (sized(entry, width, height)) return entry->lock();
  // Icons without an id would all share one entry, so they are not drawn and get the default or
  // null.
  mvc::OffBitmap* bitmap = id == 0xFFFFFFFFu ? nullptr : mvc::OffBitmap::create(width, height);
  if (!bitmap) return useDefaultIcon == 1 ? getDefaultIcon(width, height) : nullptr;
  // (A failed drawing leaves the bitmap blank.)
  ModelItem::drawIcon(&icon, *bitmap);
  entry = bitmap;
  return bitmap->lock();
}

uint32* ListIconsCacheImpl::getDefaultIcon(int32 width, int32 height) {
  if (!mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  if (!sized(m_default, width, height)) {
    m_default = mvc::OffBitmap::create(width, height);
    mvc::OffBitmap::clearPixels(m_default);
  }
  return m_default ? m_default->lock() : nullptr;
}
