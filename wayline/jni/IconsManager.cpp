/*
 * Draws engine icons, download and badge pictures, store item states and car previews into one
 * block of pixels that Java reads directly. SetupDirectBuffer has to come first: it makes the
 * pixels, the bitmap over them and Java's buffer, and the draws are refused without it. A draw
 * checks its size with Fits, zeroes pixels and sizes the bitmap, then hands the bitmap to the
 * service that paints it.
 */
#include "IconsManager.h"

#include <stdlib.h>
#include <string.h>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiIcons.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiStoreItemStatus.h"
#include "Icon/IconService.h"
#include "JNIEngine.h"
#include "Log.h"

namespace TQ7 {
namespace {

// The largest area Java may ask for (pixels).
const int64_t kLargestArea = int64_t(1) << 24;

// The installed car model of the key, else the catalogue shown last's.
CContentStoreItem* FindCar(int64 key) {
  ExtrasDownloadManager* extras = ExtrasDownloadManager::Instance();
  CContentManager* content = extras ? extras->GetContentManager() : nullptr;
  if (!content) return nullptr;
  if (CExtrasList* cars = content->GetCarModelsList()) {
    const int32 count = cars->Count();
    for (int32 i = 0; i < count; ++i) {
      CContentStoreItem* item = cars->GetAt(i);
      // The key is compared as unsigned bits, so a negative Java long still matches: -1 finds the
      // id 0xFFFFFFFFFFFFFFFF.
      if (item && item->GetId() == uint64(key)) return item;
    }
  }
  return tq7CommonUi::CTQ7CommonUiStoreItemStatus::FindInCatalogue(key);
}

}  // namespace

IconsManager::IconsManager(JNIEngine* engine, tq7Api::Icon::Service* icons, tq7Api::ITQ7CommonUiIcons* decorations,
                           const tq7CommonUi::CTQ7CommonUiStoreItemStatus* states)
    : m_engine(engine), m_icons(icons), m_decorations(decorations), m_states(states) {}

IconsManager::~IconsManager() {
  JNI_LOG(kLogDebug, "~IconsManager");
  delete m_bitmap;
  if (m_pixels) {
    free(m_pixels);
    JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
    if (m_buffer && env) env->DeleteGlobalRef(m_buffer);
  }
}

jobject IconsManager::SetupDirectBuffer(int32 width, int32 height) {
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  // The old area is freed even when the new size is refused below, so Java must not touch a buffer
  // from an earlier call once this runs.
  if (m_pixels) {
    delete m_bitmap;
    m_bitmap = nullptr;
    free(m_pixels);
    m_pixels = nullptr;
    if (m_buffer && env) env->DeleteGlobalRef(m_buffer);
    m_buffer = nullptr;
    m_setupWidth = m_setupHeight = 0;
  }
  // The 64-bit product cannot wrap, so the limit holds for large sides: 4096 x 4096 is just
  // allowed and takes 64 MiB at four bytes a pixel.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kLargestArea || !env) return nullptr;
  const int64_t size = int64_t(width) * height * 4;
  m_pixels = static_cast<uint8*>(calloc(size_t(size), 1));
  if (!m_pixels) return nullptr;
  // A direct buffer neither copies nor owns its memory, so freeing the pixels stays with this
  // class.
  jobject direct = env->NewDirectByteBuffer(m_pixels, size);
  if (direct) {
    m_buffer = env->NewGlobalRef(direct);
    env->DeleteLocalRef(direct);
    JNI_LOG(kLogDebug, "Created direct byte buffer with size %d", int(size));
  } else {
    env->ExceptionClear();
    JNI_LOG(kLogError, "Failed to create direct byte buffer with size %d", int(size));
  }
  m_bitmap = new DirectBufferBitmap(m_pixels, width, height);
  m_setupWidth = width;
  m_setupHeight = height;
  return m_buffer;
}

// Compares areas, not sides: after a set-up of 100 x 50 (5000 pixels) a 50 x 100 draw fits, while
// 80 x 70 (5600) does not. Rows are as long as the drawn width, so Java has to read them with that
// width.
bool IconsManager::Fits(int32 width, int32 height) const {
  // The pixels are not reallocated by a draw: it must fit the set-up area.
  return m_bitmap && width > 0 && height > 0 && int64_t(width) * height <= int64_t(m_setupWidth) * m_setupHeight;
}

void IconsManager::Clear(int32 width, int32 height) {
  if (m_pixels && width > 0 && height > 0) memset(m_pixels, 0, size_t(width) * size_t(height) * 4);
}

bool IconsManager::GetIcon(int32 id, int32 width, int32 height) {
  if (!Fits(width, height)) return false;
  // The previous drawing goes first.
  Clear(m_bitmap->GetWidth(), m_bitmap->GetHeight());
  tq7Api::IIcon* icon = nullptr;
  // An icon with the id 0xFFFFFFFF counts as not found. The icon is released on both paths, and a
  // failed lookup leaves the cleared pixels behind.
  if (m_icons && m_icons->GetIcon(icon, uint32(id)) == 0 && icon && icon->GetId() != 0xFFFFFFFFu) {
    m_bitmap->SetSize(width, height);
    m_icons->RenderIcon(*m_bitmap, *icon, false);
    icon->Release();
    return true;
  }
  if (icon) icon->Release();
  JNI_LOG(kLogError, "IconsManager::GetIcon failed!");
  return false;
}

bool IconsManager::GetLaneIcon(int32 dldType, int32 dldValue, int32 bdgType, int32 bdgValue, int32 width,
                               int32 height) {
  if (!Fits(width, height)) return false;
  m_bitmap->SetSize(width, height);
  Clear(width, height);
  // DrawDecorations takes both kinds first and then both values, unlike this method's own
  // parameters.
  if (m_decorations && m_decorations->DrawDecorations(*m_bitmap, dldType, bdgType, dldValue, bdgValue)) {
    JNI_LOG(kLogDebug, "IconsManager::GetLaneIcon; dldType: %d; dldValue: %d; bdgType: %d; bdgValue: %d", dldType,
            dldValue, bdgType, bdgValue);
    return true;
  }
  JNI_LOG(kLogError, "IconsManager::GetLaneIcon failed!");
  return false;
}

bool IconsManager::GetItemStatusIcon(int64 itemId, int32 width, int32 height) {
  if (!Fits(width, height)) return false;
  m_bitmap->SetSize(width, height);
  Clear(width, height);
  // The area is already cleared here, so an item without a state icon leaves zeroed pixels, not
  // the previous picture.
  if (!m_states || m_states->HasStatusIcon(itemId) != 1) return false;
  return m_states->DrawStatusIcon(itemId, *m_bitmap);
}

bool IconsManager::GetCarPreviewIcon(int64 carId) {
  if (!m_bitmap) return false;
  CContentStoreItem* car = FindCar(carId);
  const tq7Api::StreamIconImpl* preview = nullptr;
  if (!car || !car->HasPreview() || car->GetPreview(preview) != 0 || !preview) return false;
  // The preview's own size, within the set-up area.
  const tq7Api::TSize size = preview->GetSize();
  if (!Fits(size.width, size.height)) return false;
  m_bitmap->SetSize(size.width, size.height);
  Clear(size.width, size.height);
  // Drawn from a copy: the item keeps its own image untouched.
  tq7Api::StreamIconImpl image(*preview);
  return image.Render(*m_bitmap, false) == 0;
}

}  // namespace TQ7
