// The small value types of the public interface that drawing calls take:
// a client's bitmap, a rectangle and a size in screen pixels, and a font
// item.
#pragma once
#include <cstdint>

namespace tq7Api {

// A rectangle of the map view (screen pixels: left, top, right, bottom).
struct TRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct TSize {
  int32_t width, height;
};

// One font item: size and zoom level.
struct TFont {
  float size;
  int32_t level;
};

// A bitmap handed in by a client: pixel format 0 24 bits per pixel, 1 16, 2 32.
class IBitmap {
 public:
  virtual ~IBitmap() {}
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual int32_t GetFormat() const = 0;
  virtual int32_t GetRowLength() const = 0;
  virtual void* GetBits() = 0;
};

}  // namespace tq7Api
