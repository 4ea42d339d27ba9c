/*
 * Keeps a few process-wide objects behind function-local static pointers and looks up UI texts
 * through the scene manager. The empty string, the bitmap and the value are made on first request
 * and handed to every later caller, so what one caller holds changes when the next one asks. Icon
 * rendering draws into that same bitmap. ReleaseSharedObjects frees these three; the overlays
 * controller is only pointed to, and its release goes through a callback set from outside.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiEngineStrings.h"

#include <string.h>

#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include <IconApi.h>
#include "Icon/IconHandles.h"
#include "Icon/IconService.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace {

// Returns the pointer by reference, so the same accessor serves for reading and for assigning.
OverlaysController*& Overlays() {
  static OverlaysController* controller = nullptr;
  return controller;
}

tq7ApiImpl::TStringImpl*& EmptyText() {
  static tq7ApiImpl::TStringImpl* text = nullptr;
  return text;
}

mvc::SharedBitmap*& Bitmap() {
  static mvc::SharedBitmap* bitmap = nullptr;
  return bitmap;
}

// Keeps the byte count within uint32: 4096 * 4096 * 4 is 67,108,864.
const int32 kLargestSide = 4096;

// The shared bitmap as a drawing target (32-bit pixels, rows unpadded).
class SharedBitmapTarget : public tq7Api::IBitmap {
 public:
  explicit SharedBitmapTarget(mvc::SharedBitmap& bitmap) : m_bitmap(bitmap) {}
  int32 GetWidth() const override { return m_bitmap.width; }
  int32 GetHeight() const override { return m_bitmap.height; }
  int32 GetFormat() const override { return 2; }
  int32 GetRowLength() const override { return m_bitmap.width * 4; }
  void* GetBits() override { return m_bitmap.pixels; }

 private:
  mvc::SharedBitmap& m_bitmap;
};

}  // namespace

// The negative check must come before the cast, which would turn -1 into 4294967295. An unknown
// text gives an empty string, not null.
tq7PWString GetLocalizedString(int32 id) {
  if (!CStaticData::Exists() || !CStaticData::GetSceneMgr() || id < 0) return tq7PWString();
  const wchar* text = CStaticData::GetSceneMgr()->GetUIString(uint32(id));
  return text ? tq7PWString(text) : tq7PWString();
}

tq7PWString GetEngineString(int32 id) {
  if (!CStaticData::Exists() || !CStaticData::GetSceneMgr() || id < 0) return tq7PWString();
  const wchar* text = CStaticData::GetSceneMgr()->GetUIStrings().GetString(uint32(id));
  return text ? tq7PWString(text) : tq7PWString();
}

// Emptied again at each call, because a caller may have written into it; such a text is lost at
// the next call.
tq7Api::IString& GetSharedEmptyString() {
  if (!EmptyText()) EmptyText() = new tq7ApiImpl::TStringImpl();
  EmptyText()->Assign(u"", 0);
  return *EmptyText();
}

mvc::SharedBitmap* GetSharedOffBitmap(int32 width, int32 height) {
  // (The sizes come from the Java views: a negative or huge side must not
  // leave a buffer smaller than the picture drawn into it.)
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return nullptr;
  if (!Bitmap()) Bitmap() = new mvc::SharedBitmap();
  mvc::SharedBitmap& b = *Bitmap();
  const int64 count = int64(width) * int64(height);
  if (count > b.capacity) {
    // The new buffer is obtained before the old one is freed, so a failed allocation leaves the
    // bitmap as it was. The buffer never shrinks: after 100 x 50 (5000 pixels) a 50 x 50 request
    // reuses it. Growth invalidates pixel pointers handed out earlier.
    uint32* grown = static_cast<uint32*>(TQ7Alloc(uint32(count * 4)));
    if (!grown) return nullptr;
    TQ7Free(b.pixels);
    b.pixels = grown;
    b.capacity = count;
  }
  b.width = b.visibleWidth = width;
  b.height = b.visibleHeight = height;
  memset(b.pixels, 0, size_t(count) * 4);
  return &b;
}

// The pixels belong to the shared bitmap: the caller must not free them, and must use them before
// the next bitmap or icon request clears them.
uint32* RenderIconToBitmap(int32 iconId, int32 width, int32 height) {
  tq7Api::Icon::Service* db = tq7Api::Icon::InstalledService();
  if (!db || iconId < 0) return nullptr;
  tq7Api::IIcon* icon = nullptr;
  if (db->GetIcon(icon, uint32(iconId)) != 0 || !icon) return nullptr;
  uint32* pixels = nullptr;
  if (icon->GetIndex() != 0x3FFFFu) {
    if (mvc::SharedBitmap* bitmap = GetSharedOffBitmap(width, height)) {
      SharedBitmapTarget target(*bitmap);
      if (icon->Render(target, false) == 0) pixels = bitmap->pixels;
    }
  }
  icon->Release();
  return pixels;
}

namespace {
mvc::CValue*& SharedValue() {
  static mvc::CValue* value = nullptr;
  return value;
}
}  // namespace

// Unlike the empty string, it is not reset here and still holds what its last user left.
mvc::CValue* GetSharedValue() {
  if (!SharedValue()) SharedValue() = new mvc::CValue();
  return SharedValue();
}

// Nulling each pointer lets a later getter make a fresh object and makes a second call harmless.
void ReleaseSharedObjects() {
  delete SharedValue();
  SharedValue() = nullptr;
  if (Bitmap()) TQ7Free(Bitmap()->pixels);
  delete Bitmap();
  Bitmap() = nullptr;
  delete EmptyText();
  EmptyText() = nullptr;
}

// The online overlays controller is process-wide: the downloads, the show
// menu and the navigation control reach the one the screens installed.
OverlaysController* OverlaysController::Instance() { return Overlays(); }
void OverlaysController::SetInstance(OverlaysController* controller) { Overlays() = controller; }

namespace {
void (*&OverlaysRelease())() {
  static void (*release)() = nullptr;
  return release;
}
}  // namespace

void OverlaysController::SetRelease(void (*release)()) { OverlaysRelease() = release; }
// Does nothing until a callback is set; the callback stays set afterwards, so a second call runs
// it again.
void OverlaysController::ReleaseOwned() {
  if (void (*release)() = OverlaysRelease()) release();
}
