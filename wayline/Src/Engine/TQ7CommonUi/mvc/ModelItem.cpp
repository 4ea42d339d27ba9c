/*
 * Gives list rows their default pictures, sort key and icon drawing. The pixel getters go through
 * cachedPixels, which calls the virtual image getters on a miss, so a derived row overrides only
 * the drawing and gets the caching with it. The two bitmaps belong to the row, and returned
 * pointers last no longer than they do.
 */
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"

#include <stdio.h>
#include <string.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Icon/IconHandles.h"
#include "Icon/IconService.h"

ModelItem::ModelItem(IModelItemObserver* observer) : m_observer(observer) {}

ModelItem::~ModelItem() {
  delete m_contentBitmap;
  delete m_statusBitmap;
}

uint32* ModelItem::getContentImage(tq7Api::IBitmap&) { return nullptr; }

uint32* ModelItem::getStatusImage(tq7Api::IBitmap& bitmap) {
  const int32 id = getStatusImageId();
  return id == -1 ? nullptr : drawIconById(bitmap, id);
}

tq7Api::IString* ModelItem::getActionLabel(int32) { return &GetSharedEmptyString(); }

uint32* ModelItem::cachedPixels(mvc::OffBitmap*& cache, int32 width, int32 height, bool content) {
  if (!mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  // (The caller copies width x height pixels: a picture kept at another size
  // is drawn again at the size asked for.)
  if (cache && (cache->GetWidth() != width || cache->GetHeight() != height)) {
    delete cache;
    cache = nullptr;
  }
  if (!cache) {
    cache = mvc::OffBitmap::create(width, height);
    if (!cache) return nullptr;
    uint32* drawn = content ? getContentImage(*cache) : getStatusImage(*cache);
    // A row without a picture gets a cleared bitmap that is kept as well, so it is not asked again
    // on each request.
    if (!drawn) mvc::OffBitmap::clearPixels(cache);
  }
  return cache->lock();
}

uint32* ModelItem::getContentImagePixels(int32 width, int32 height) {
  return cachedPixels(m_contentBitmap, width, height, true);
}

uint32* ModelItem::getStatusImagePixels(int32 width, int32 height) {
  return cachedPixels(m_statusBitmap, width, height, false);
}

void ModelItem::releaseStatusImage() {
  // Pixels handed out earlier for the status image become invalid here.
  delete m_statusBitmap;
  m_statusBitmap = nullptr;
}

void ModelItem::setSortKey(int32 value, int32 index) {
  char digits[16];
  const int n = snprintf(digits, sizeof digits, "%d", int(value));
  const int taken = n < 15 ? n : 15;
  char16_t key[21];
  for (int i = 0; i < 20; ++i) key[i] = u'0';
  key[20] = 0;
  // The number is right-aligned to end at index 17, with zeros before it, so that text order
  // follows numeric order for values from 0 up. Value 42 with index 13 gives sixteen zeros, then
  // "42", "3" and "R".
  for (int i = 0; i < taken; ++i) key[18 - taken + i] = char16_t(digits[i]);
  char last[4];
  snprintf(last, sizeof last, "%d", int(index % 10));
  key[18] = char16_t(last[0]);
  key[19] = u'R';
  m_sortText.Assign(key, 20);
}

uint32* ModelItem::drawIconById(tq7Api::IBitmap& bitmap, int32 iconId) {
  if (iconId == -1) return nullptr;
  tq7Api::Icon::Service* db = tq7Api::Icon::InstalledService();
  if (!db) return nullptr;
  tq7Api::IIcon* icon = nullptr;
  if (db->GetIcon(icon, uint32(iconId)) != 0 || !icon) return nullptr;
  uint32* pixels = drawIcon(icon, bitmap);
  // The reference from GetIcon is given back whether or not the drawing worked; the pixels belong
  // to the caller's bitmap.
  icon->Release();
  return pixels;
}

uint32* ModelItem::drawIcon(tq7Api::IIcon* icon, tq7Api::IBitmap& bitmap) {
  if (!icon) return nullptr;
  if (icon->Render(bitmap, false) != 0) return nullptr;
  return static_cast<uint32*>(bitmap.GetBits());
}

uint32* ModelItem::drawRenderable(tq7Api::IMarkerIcon* object, tq7Api::IBitmap& bitmap) {
  if (!object || object->Draw(bitmap) != 0) return nullptr;
  return static_cast<uint32*>(bitmap.GetBits());
}
