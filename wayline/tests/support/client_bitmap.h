// A client bitmap over its own memory, as an application hands one in:
// format 0 = 24, 1 = 16 (5-6-5), 2 = 32 bits a pixel; rows of rowLength
// bytes (0: the pixels' own width), the memory filled with one byte so that
// what is left untouched shows, and guard bytes after the last row. A
// bitmap without pixels has no memory.
#pragma once
#include <BitmapApi.h>

#include <array>
#include <vector>

#include "Platform/TQ7Types.h"

namespace wayline_test {

class ClientBitmap : public tq7Api::IBitmap {
 public:
  static int32 BytesPerPixel(int32 format) { return format == 1 ? 2 : format == 2 ? 4 : 3; }

  ClientBitmap(int32 width, int32 height, int32 pixelFormat, int32 rowLength = 0, uint8 fill = 0xAB,
               size_t guard = 0)
      : w(width), h(height), format(pixelFormat), row(rowLength ? rowLength : width * BytesPerPixel(pixelFormat)),
        bytes(width > 0 && height > 0 ? size_t(row) * size_t(height) + guard : 0, fill) {}
  int32 GetWidth() const override { return w; }
  int32 GetHeight() const override { return h; }
  int32 GetFormat() const override { return format; }
  int32 GetRowLength() const override { return row; }
  void* GetBits() override { return bytes.empty() ? nullptr : bytes.data(); }

  // Every pixel set to the low bytes of value (least significant first).
  void Fill(uint32 value) {
    const int32 n = BytesPerPixel(format);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x)
        for (int32 k = 0; k < n; ++k) Pixel(x, y)[k] = uint8(value >> (8 * k));
  }
  // The bytes of a pixel, bytesPerPixel apart (0: the format's own size).
  uint8* Pixel(int32 x, int32 y, int32 bytesPerPixel = 0) {
    return &bytes[size_t(y) * size_t(row) + size_t(x) * size_t(bytesPerPixel ? bytesPerPixel : BytesPerPixel(format))];
  }
  const uint8* Pixel(int32 x, int32 y, int32 bytesPerPixel = 0) const {
    return const_cast<ClientBitmap*>(this)->Pixel(x, y, bytesPerPixel);
  }
  // The first three bytes of a pixel as 8-bit values; a 16-bit pixel's
  // red, green and blue widened.
  std::array<int, 3> Rgb(int32 x, int32 y) const {
    const uint8* p = Pixel(x, y);
    if (format == 1) {
      const uint16 v = uint16(p[0] | p[1] << 8);
      return {(v >> 11) * 255 / 31, ((v >> 5) & 63) * 255 / 63, (v & 31) * 255 / 31};
    }
    return {p[0], p[1], p[2]};
  }

  int32 w, h, format, row;
  std::vector<uint8> bytes;
};

}  // namespace wayline_test
