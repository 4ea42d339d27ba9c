/*
 * Makes, clears and frees the pixel buffer behind a picture: create checks the size and allocates
 * before constructing, and the destructor frees that same buffer.
 */
#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"

#include <stdlib.h>
#include <string.h>

namespace mvc {

OffBitmap* OffBitmap::create(int32 width, int32 height) {
  if (!isAcceptedSize(width, height)) return nullptr;
  // The size check keeps the product below 2^28, so the request stays under 1 GiB.
  uint32* pixels = static_cast<uint32*>(calloc(size_t(width) * size_t(height), 4));
  if (!pixels) return nullptr;
  OffBitmap* bitmap = new OffBitmap(width, height, pixels);
  if (!bitmap) free(pixels);
  return bitmap;
}

uint32* OffBitmap::clearPixels(OffBitmap* bitmap) {
  if (!bitmap) return nullptr;
  memset(bitmap->m_pixels, 0, size_t(bitmap->byteCount()));
  return bitmap->m_pixels;
}

OffBitmap::OffBitmap(int32 width, int32 height, uint32* pixels)
    : m_width(width), m_height(height), m_pixels(pixels) {
  m_bounds.left = 0;
  m_bounds.top = 0;
  m_bounds.right = width;
  m_bounds.bottom = height;
}

OffBitmap::~OffBitmap() { free(m_pixels); }

}  // namespace mvc
