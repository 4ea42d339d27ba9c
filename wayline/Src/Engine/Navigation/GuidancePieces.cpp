/*
 * Builds guidance pictures out of icon pieces and turns them into textures. A piece is measured,
 * drawn into an image of its own in red, green, blue, alpha order, and laid over the client
 * bitmap, which holds blue first. The finished bitmap is then converted back to red first for the
 * texture host. Red and blue are therefore swapped once in each direction, and a change of byte
 * order in one step must be matched in the other.
 */
#include "Engine/Navigation/GuidancePieces.h"

#include <cstring>
#include <vector>

#include "Icon/IconService.h"

namespace guidance_pieces {

bool PieceSize(tq7Api::Icon::Service& service, uint32 id, tq7Api::TSize& size) {
  // Cleared first, so a size from an earlier call cannot pass for the result of a failed lookup.
  size = tq7Api::TSize{0, 0};
  if (service.GetNaturalSize(size, tq7Api::IconImpl(id)) != 0) return false;
  return size.width > 0 && size.height > 0;
}

int32 DrawPiece(tq7Api::Icon::Service& service, uint32 id, int32 width, int32 height, tq7POffscreen& out) {
  // A size that is not positive and a failed image creation both return -36, before the service is
  // asked to draw.
  if (width <= 0 || height <= 0 || !out.Create(width, height, 32, tq7POffscreen::clrTypeRGB, 4)) return -36;
  for (int32 y = 0; y < height; ++y) {
    // Rows are stepped by the line size, which may exceed width * 4, and the offset is computed in
    // 64 bits.
    uint8* row = out.GetBits() + int64(y) * out.GetLineSize();
    for (int32 x = 0; x < width; ++x) {
      row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0xFF;
      row[4 * x + 3] = 0;
    }
  }
  return service.DrawIcon(out, tq7Api::IconImpl(id));
}

// A rejected bitmap keeps the member defaults, null bits and zero size. ClearTransparentWhite then
// loops over nothing and Over returns at once.
TBitmap32::TBitmap32(tq7Api::IBitmap& bitmap) {
  if (bitmap.GetFormat() != 2 || !bitmap.GetBits() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 ||
      bitmap.GetRowLength() < bitmap.GetWidth() * 4)
    return;
  m_bits = static_cast<uint8*>(bitmap.GetBits());
  m_width = bitmap.GetWidth();
  m_height = bitmap.GetHeight();
  m_row = bitmap.GetRowLength();
}

void TBitmap32::ClearTransparentWhite() {
  for (int32 y = 0; y < m_height; ++y) {
    uint8* p = Pixel(0, y);
    for (int32 x = 0; x < m_width; ++x, p += 4) {
      p[0] = p[1] = p[2] = 0xFF;
      p[3] = 0;
    }
  }
}

// Blends with straight, not premultiplied, alpha. The corner may be negative or beyond the bitmap,
// as each pixel is clipped on its own.
void TBitmap32::Over(const tq7POffscreen& image, int32 x0, int32 y0) {
  if (!IsValid() || image.GetColorDepth() != 32 || !image.GetBits()) return;
  for (int32 j = 0; j < image.GetHeight(); ++j) {
    const int32 y = y0 + j;
    if (y < 0 || y >= m_height) continue;
    const uint8* s = image.GetBits() + int64(j) * image.GetLineSize();
    for (int32 i = 0; i < image.GetWidth(); ++i, s += 4) {
      const int32 x = x0 + i;
      // The source pointer advances in the loop header, so skipping a pixel keeps it in step with
      // i. Skipping alpha 0 also means outA below is at least 1.
      if (x < 0 || x >= m_width || s[3] == 0) continue;
      uint8* d = Pixel(x, y);
      const uint32 sa = s[3], da = d[3];
      // Source 200 at alpha 128 over an opaque 100 gives outA = 128 + 127 = 255 and (25600 + 12700
      // + 127) / 255 = 150. Over a fully transparent pixel the source colour comes out unchanged,
      // so the cleared white does not tint edges.
      const uint32 outA = sa + da * (255 - sa) / 255;
      const uint8 src[3] = {s[2], s[1], s[0]};  // to blue, green, red
      for (int c = 0; c < 3; ++c)
        d[c] = uint8(outA == 0 ? src[c] : (src[c] * sa + d[c] * da * (255 - sa) / 255 + outA / 2) / outA);
      d[3] = uint8(outA);
    }
  }
}

// 100 gives 128, 128 stays 128, and 0 or less gives 1. Above 4096 the result is smaller than n, so
// it does not promise that n fits.
int32 TextureSide(int32 n) {
  int32 side = 1;
  while (side < n && side < 4096) side <<= 1;
  return side;
}

uint32 LoadPictureTexture(ITextureAtlasHost& host, const ITextureAtlasHost::TTextureParam& param,
                          const tq7POffscreen& image) {
  if (param.width <= 0 || param.height <= 0 || image.GetColorDepth() != 32 || !image.GetBits() ||
      image.GetWidth() != param.width || image.GetHeight() != param.height)
    return 0xFFFFFFFFu;
  // The texels are packed without line padding, whatever the line size of the image.
  const size_t row = size_t(param.width) * 4;
  std::vector<uint8> texels(row * size_t(param.height));
  for (int32 y = 0; y < param.height; ++y) {
    const uint8* s = image.GetBits() + int64(y) * image.GetLineSize();
    uint8* d = texels.data() + size_t(y) * row;
    for (size_t i = 0; i < row; i += 4) {
      d[i] = s[i + 2];
      d[i + 1] = s[i + 1];
      d[i + 2] = s[i];
      d[i + 3] = s[i + 3];
    }
  }
  return host.LoadTexture(param, texels.data(), 0);
}

}  // namespace guidance_pieces
