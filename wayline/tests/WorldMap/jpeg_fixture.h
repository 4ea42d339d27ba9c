// Small JPEG images of one colour for the world-map tests.
#pragma once
#include <functional>
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Imaging/Offscreen.h"

namespace worldmap_test {

// A JPEG of one colour (r, g, b), made by the engine's own writer.
// A JPEG whose pixel (x, y) has the colour `at` gives (bytes red, green, blue).
inline std::vector<uint8_t> PatternJpeg(int32 w, int32 h, const std::function<void(int32, int32, uint8*)>& at) {
  tq7POffscreen img;
  EXPECT_TRUE(img.Create(w, h, 32, tq7POffscreen::clrTypeBGR, 1));
  for (int32 y = 0; y < h; ++y) {
    uint8* row = img.GetBits() + size_t(y) * img.GetLineSize();
    for (int32 x = 0; x < w; ++x) {
      uint8 rgb[3];
      at(x, y, rgb);
      row[4 * x] = rgb[2];
      row[4 * x + 1] = rgb[1];
      row[4 * x + 2] = rgb[0];
      row[4 * x + 3] = 255;
    }
  }
  std::vector<uint8_t> out(size_t(w) * h * 4 + 4096);
  uint32 size = uint32(out.size());
  EXPECT_TRUE(img.SaveJPGToMemory(out.data(), size, 90));
  out.resize(size);
  return out;
}

inline std::vector<uint8_t> SolidJpeg(int32 w, int32 h, uint8 r, uint8 g, uint8 b) {
  return PatternJpeg(w, h, [=](int32, int32, uint8* rgb) { rgb[0] = r, rgb[1] = g, rgb[2] = b; });
}

}  // namespace worldmap_test
