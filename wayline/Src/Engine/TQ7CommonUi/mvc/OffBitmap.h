// A zero-filled 32-bit picture in memory, through which row, button and
// status images reach the Java screens: width x height pixels of 4 bytes,
// rows top to bottom without padding, in the byte order the icon database
// writes (R, G, B, A).
#pragma once
#include <BitmapApi.h>
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace mvc {

class OffBitmap : public tq7Api::IBitmap, public tq7Alloc {
 public:
  // The largest picture made: below 2^28 pixels (its byte count fits in 32
  // bits with room to spare).
  static const int64 kMaxPixels = int64(1) << 28;

  // A new zero-filled bitmap; null for a side of 0 or less, a pixel count of
  // kMaxPixels or more, or when memory runs out (no bitmap without pixels is
  // handed out).
  static OffBitmap* create(int32 width, int32 height);
  // Zero-fills the pixels; the pixel pointer (null for a null bitmap).
  static uint32* clearPixels(OffBitmap* bitmap);
  // True for a size create accepts.
  static bool isAcceptedSize(int32 width, int32 height) {
    return width > 0 && height > 0 && int64(width) * int64(height) < kMaxPixels;
  }

  ~OffBitmap() override;
  OffBitmap(const OffBitmap&) = delete;
  OffBitmap& operator=(const OffBitmap&) = delete;

  // tq7Api::IBitmap
  int32 GetWidth() const override { return m_width; }
  int32 GetHeight() const override { return m_height; }
  int32 GetFormat() const override { return 2; }
  int32 GetRowLength() const override { return m_width * 4; }
  void* GetBits() override { return m_pixels; }

  uint32* lock() { return m_pixels; }
  void unlock() {}
  int32 getColorType() const { return 1; }
  const tq7Api::TRect& getBounds() const { return m_bounds; }
  // Bytes of the pixel buffer.
  int64 byteCount() const { return int64(m_width) * m_height * 4; }
  // Deletes the bitmap (a null bitmap is ignored).
  static void release(OffBitmap* bitmap) { delete bitmap; }

 private:
  OffBitmap(int32 width, int32 height, uint32* pixels);

  int32 m_width, m_height;
  tq7Api::TRect m_bounds;
  uint32* m_pixels;
};

}  // namespace mvc
