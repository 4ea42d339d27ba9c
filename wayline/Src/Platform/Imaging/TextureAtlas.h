// Shelf packing of small images into one texture of the renderer.
#pragma once
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/Vector.h"

// What the atlas uses of the renderer's texture manager.
class ITextureAtlasHost {
 public:
  // Texture creation parameters; the atlas keeps the defaults apart from
  // the size and the pixel format.
  struct TTextureParam {
    int32 width = 0;
    int32 height = 0;
    int32 format = 0x4200;
    int32 levels = 1;
    int32 minFilter = 0x2601;  // linear
    int32 magFilter = 0x2601;
    int32 wrapS = 3;
    int32 wrapT = 3;
  };
  virtual ~ITextureAtlasHost() {}
  // A texture from the pixels; the id, or all ones on failure.
  virtual uint32 LoadTexture(const TTextureParam& param, const void* pixels, int32 kind) = 0;
  virtual void DeleteTexture(uint32& id) = 0;
  virtual void SetActiveTexture(uint32 id) = 0;
  // Replaces the texels of rectangle r of texture id with pixels (rows of
  // r's width in the texture's format, tightly packed); false when the host
  // cannot update part of a texture.
  virtual bool UpdateTexture(uint32 id, const recti& r, int32 format, const void* pixels) {
    (void)id, (void)r, (void)format, (void)pixels;
    return false;
  }
};

class CTextureAtlas : public tq7Alloc {
 public:
  enum : uint32 { kNoTexture = 0xFFFFFFFFu };

  CTextureAtlas(ITextureAtlasHost* renderer, int32 width, int32 height, int32 format);
  ~CTextureAtlas();

  // Reserves a w x h rectangle (left, top, right, bottom in texture pixels).
  // When the texture is full the atlas starts over from the top-left corner
  // and raises the reset flag: every earlier rectangle is then lost.
  bool Allocate(int32 width, int32 height, recti& out);
  void Reset();
  void GetTexCoords(const vec2i& origin, float out[4], int32 padding, int32 width,
                    int32 height) const;
  bool CreateTexture();
  // Forgets the renderer and the texture (a lost context took it, or the
  // renderer is gone): nothing is deleted later.
  void DetachRenderer() {
    m_renderer = nullptr;
    m_texture = kNoTexture;
  }
  bool CreateBitmap();

  int32 GetWidth() const { return m_width; }
  int32 GetHeight() const { return m_height; }
  int32 GetCount() const { return m_count; }
  bool WasReset() const { return m_reset != 0; }
  uint32 GetTexture() const { return m_texture; }
  int32 GetFormat() const { return m_format; }
  ITextureAtlasHost* GetHost() const { return m_renderer; }

 private:
  int32 m_format;
  int32 m_width, m_height;
  int32 m_rowTop, m_nextX, m_rowHeight;
  int32 m_count;
  int32 m_reset;
  uint32 m_texture;
  tq7POffscreen m_bitmap;
  ITextureAtlasHost* m_renderer;
};
