// Engine icons for Java's views through one pixel area that Java sees as a
// direct byte buffer: Java sets the area up once, asks the engine to draw
// an icon into it and reads the pixels straight out of it.
#pragma once
#include <jni.h>

#include <BitmapApi.h>
#include "Platform/TQ7Types.h"

namespace tq7Api {
class ITQ7CommonUiIcons;
namespace Icon {
class Service;
}
}  // namespace tq7Api

namespace tq7CommonUi {
class CTQ7CommonUiStoreItemStatus;
}

namespace TQ7 {

class JNIEngine;

class IconsManager {
 public:
  // The drawing target over the manager's pixels: 32 bits a pixel (R, G, B,
  // A), rows of width pixels.
  class DirectBufferBitmap : public tq7Api::IBitmap {
   public:
    enum : int32 { kFormat32 = 2 };
    DirectBufferBitmap(uint8* pixels, int32 width, int32 height) : m_pixels(pixels) { SetSize(width, height); }
    int32 GetWidth() const override { return m_width; }
    int32 GetHeight() const override { return m_height; }
    int32 GetFormat() const override { return kFormat32; }
    int32 GetRowLength() const override { return m_width * 4; }
    void* GetBits() override { return m_pixels; }
    void SetSize(int32 width, int32 height) {
      m_width = width;
      m_height = height;
      m_bounds = tq7Api::TRect{0, 0, width, height};
    }
    const tq7Api::TRect& GetBounds() const { return m_bounds; }
    // Bytes of a pixel of a format (0: 3, 1: 2, 2: 4, others 0).
    static int32 BytesPerPixel(int32 format) { return format == 0 ? 3 : format == 1 ? 2 : format == 2 ? 4 : 0; }

   private:
    uint8* m_pixels;
    int32 m_width = 0, m_height = 0;
    tq7Api::TRect m_bounds;
  };

  // icons: the engine's icon database (null: every draw fails);
  // decorations: the screen controller's icons, which compose the download
  // and badge pictures (null: those draws fail); states: the store items'
  // state pictures (null: those draws fail). None is owned.
  IconsManager(JNIEngine* engine, tq7Api::Icon::Service* icons, tq7Api::ITQ7CommonUiIcons* decorations = nullptr,
               const tq7CommonUi::CTQ7CommonUiStoreItemStatus* states = nullptr);
  ~IconsManager();
  IconsManager(const IconsManager&) = delete;
  IconsManager& operator=(const IconsManager&) = delete;

  // The area for width x height pixels; Java's buffer over it (a global
  // reference, null when it could not be made).
  jobject SetupDirectBuffer(int32 width, int32 height);
  // Draws icon id at width x height; false without set-up, for a size
  // beyond the set-up one, or when the icon gives no picture.
  bool GetIcon(int32 id, int32 width, int32 height);
  // The icon database the draws take their icons from (may be null).
  tq7Api::Icon::Service* GetIconService() const { return m_icons; }
  // The composed picture of a download state (kind dldType: 0 none, 1 a
  // bar at dldValue percent, 2 paused) and a badge (kind bdgType: 0 none,
  // 1 "!", 2 the number bdgValue, 3 a small icon) at width x height; false
  // without set-up, beyond the set-up size or when the controller's icons
  // cannot draw it.
  bool GetLaneIcon(int32 dldType, int32 dldValue, int32 bdgType, int32 bdgValue, int32 width, int32 height);
  // The state icon of the store item of the 64-bit key at width x height;
  // false as above or when the item has none.
  bool GetItemStatusIcon(int64 itemId, int32 width, int32 height);
  // The preview of the car model of the 64-bit key (installed, else in the
  // catalogue shown last) at its own size; false when there is no such car
  // or preview, or the preview is larger than the set-up size.
  bool GetCarPreviewIcon(int64 carId);

  int32 GetSetupWidth() const { return m_setupWidth; }
  int32 GetSetupHeight() const { return m_setupHeight; }

 private:
  bool Fits(int32 width, int32 height) const;
  void Clear(int32 width, int32 height);

  JNIEngine* m_engine;
  tq7Api::Icon::Service* m_icons;
  tq7Api::ITQ7CommonUiIcons* m_decorations;
  const tq7CommonUi::CTQ7CommonUiStoreItemStatus* m_states;
  uint8* m_pixels = nullptr;
  jobject m_buffer = nullptr;
  DirectBufferBitmap* m_bitmap = nullptr;
  int32 m_setupWidth = 0, m_setupHeight = 0;
};

}  // namespace TQ7
