// Shared drawing steps of the guidance pictures (junction and lane icons):
// pieces of the icon database drawn at a size, 32-bit client bitmaps and
// their pixels, clipped copies.
#pragma once
#include <BitmapApi.h>
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/TQ7Types.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7Api {
namespace Icon {
class Service;
}
}  // namespace tq7Api

namespace guidance_pieces {

// The natural size of database icon id; false when the icon service does
// not know it (or it is empty).
bool PieceSize(tq7Api::Icon::Service& service, uint32 id, tq7Api::TSize& size);
// Creates a 32-bit image of width x height cleared to transparent white and
// draws the piece into it; the service's result (0 success).
int32 DrawPiece(tq7Api::Icon::Service& service, uint32 id, int32 width, int32 height, tq7POffscreen& out);

// A 32-bit client bitmap (pixel bytes blue, green, red, alpha); null bits
// or another format give an invalid view.
class TBitmap32 {
 public:
  explicit TBitmap32(tq7Api::IBitmap& bitmap);
  bool IsValid() const { return m_bits != nullptr; }
  int32 Width() const { return m_width; }
  int32 Height() const { return m_height; }
  uint8* Pixel(int32 x, int32 y) const { return m_bits + int64(y) * m_row + int64(x) * 4; }
  // All bytes 0xFF with alpha 0.
  void ClearTransparentWhite();
  // Puts the 32-bit image (bytes red, green, blue, alpha) over the bitmap
  // with its top-left corner at (x, y), clipped to the bitmap.
  void Over(const tq7POffscreen& image, int32 x, int32 y);

 private:
  uint8* m_bits = nullptr;
  int32 m_width = 0, m_height = 0, m_row = 0;
};

// The top-left width x height of a 32-bit image as a client bitmap.
class TImageBitmap : public tq7Api::IBitmap {
 public:
  TImageBitmap(tq7POffscreen& image, int32 width, int32 height) : m_image(image), m_width(width), m_height(height) {}
  int32 GetWidth() const override { return m_width; }
  int32 GetHeight() const override { return m_height; }
  int32 GetFormat() const override { return 2; }
  int32 GetRowLength() const override { return m_image.GetLineSize(); }
  void* GetBits() override { return m_image.GetBits(); }

 private:
  tq7POffscreen& m_image;
  int32 m_width, m_height;
};

// The next power of two of n, at most 4096.
int32 TextureSide(int32 n);

// Makes a texture of the host from a 32-bit image whose pixel bytes are
// blue, green, red, alpha (the pictures' client bitmaps): the renderer's
// textures take red, green, blue, alpha. The host's id (0xFFFFFFFF when the
// image is not a 32-bit image of the texture's size).
uint32 LoadPictureTexture(ITextureAtlasHost& host, const ITextureAtlasHost::TTextureParam& param,
                          const tq7POffscreen& image);

}  // namespace guidance_pieces

// A 32-bit bitmap of the engine that the guidance pictures render into when
// they make textures (pixel bytes blue, green, red, alpha).
class CApiBitmapImpl : public tq7Api::IBitmap, public tq7Alloc {
 public:
  bool Create(int32 width, int32 height) {
    return m_image.Create(width, height, 32, tq7POffscreen::clrTypeBGR, 4);
  }
  int32 GetWidth() const override { return m_image.GetWidth(); }
  int32 GetHeight() const override { return m_image.GetHeight(); }
  int32 GetFormat() const override { return 2; }
  int32 GetRowLength() const override { return m_image.GetLineSize(); }
  void* GetBits() override { return m_image.GetBits(); }
  const tq7POffscreen& GetImage() const { return m_image; }

 private:
  tq7POffscreen m_image;
};
