/*
 * Packs rectangles into one fixed-size texture, in rows filled from left to right, each as high as
 * its tallest entry. The texture is created through the host on the first allocation, from a
 * zeroed bitmap that is dropped after the upload. When no row is left, packing restarts at the top
 * and m_reset reports it until a later allocation clears it.
 */
#include "Platform/Imaging/TextureAtlas.h"

#include <cstring>

#include "Platform/Services/Numeric.h"

CTextureAtlas::CTextureAtlas(ITextureAtlasHost* renderer, int32 width, int32 height, int32 format)
    : m_format(format),
      m_width(width),
      m_height(height),
      m_rowTop(0),
      m_nextX(0),
      m_rowHeight(0),
      m_count(0),
      m_reset(0),
      m_texture(kNoTexture),
      m_renderer(renderer) {}

CTextureAtlas::~CTextureAtlas() {
  // The host is not owned but is used here, so it must outlive the atlas.
  if (m_texture != kNoTexture && m_renderer) m_renderer->DeleteTexture(m_texture);
}

void CTextureAtlas::Reset() {
  m_rowTop = m_nextX = m_rowHeight = m_count = m_reset = 0;
}

bool CTextureAtlas::Allocate(int32 w, int32 h, recti& out) {
  if (w > m_width || h > m_height) return false;
  if (m_texture == kNoTexture && !CreateTexture()) return false;
  m_reset = 0;
  if (m_nextX + w > m_width) {
    m_rowTop += m_rowHeight;
    m_nextX = 0;
    m_rowHeight = 0;
  }
  if (m_rowTop + h > m_height) {
    Reset();
    // Recurses once at most, since the size was checked and the atlas is now empty. The flag is
    // set afterwards because the inner call clears it.
    bool ok = Allocate(w, h, out);
    m_reset = 1;
    return ok;
  }
  if (h > m_rowHeight) m_rowHeight = h;
  out = recti(m_nextX, m_rowTop, m_nextX + w, m_rowTop + h);
  m_nextX += w;
  ++m_count;
  return true;
}

void CTextureAtlas::GetTexCoords(const vec2i& origin, float out[4], int32 padding, int32 width,
                                 int32 height) const {
  // Padding shifts both corners: origin 64, width 30 and padding 1 span 65 to 95.
  out[0] = float(origin.x + padding) / float(m_width);
  out[1] = float(origin.y + padding) / float(m_height);
  out[2] = float(origin.x + width + padding) / float(m_width);
  out[3] = float(origin.y + height + padding) / float(m_height);
}

bool CTextureAtlas::CreateBitmap() {
  uint32 bytes = 0;
  if (!TQ7GetPixelFormatBytes(m_format, bytes)) bytes = 0;
  if (!m_bitmap.Create(m_width, m_height, int32(bytes * 8), tq7POffscreen::clrTypeBGR, 1)) {
    return false;
  }
  m_bitmap.Lock();
  std::memset(m_bitmap.GetBits(), 0, size_t(int64(m_bitmap.GetLineSize()) * m_height));
  m_bitmap.Unlock();
  return true;
}

bool CTextureAtlas::CreateTexture() {
  if (!m_renderer) return false;
  if (m_texture != kNoTexture) m_renderer->DeleteTexture(m_texture);
  // Cleared before the steps that can fail, so a failure leaves no stale id and the next Allocate
  // tries again.
  m_texture = kNoTexture;
  if (!CreateBitmap()) return false;
  ITextureAtlasHost::TTextureParam param;
  param.width = m_width;
  param.height = m_height;
  param.format = m_format;
  m_bitmap.Lock();
  m_texture = m_renderer->LoadTexture(param, m_bitmap.GetBits(), 8);
  m_bitmap.Unlock();
  m_bitmap.Destroy();
  if (m_texture == kNoTexture) return false;
  m_renderer->SetActiveTexture(m_texture);
  return true;
}
