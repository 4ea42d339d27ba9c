// Small JPEG images of one colour for the world-map tests.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Imaging/Offscreen.h"

namespace worldmap_test {

// A JPEG of one colour (r, g, b), made by the engine's own writer.
inline std::vector<uint8_t> SolidJpeg(int32 w, int32 h, uint8 r, uint8 g, uint8 b) {
  tq7POffscreen img;
  EXPECT_TRUE(img.Create(w, h, 32, tq7POffscreen::clrTypeBGR, 1));
  for (int32 y = 0; y < h; ++y) {
    uint8* row = img.GetBits() + size_t(y) * img.GetLineSize();
    for (int32 x = 0; x < w; ++x) {
      row[4 * x] = b;
      row[4 * x + 1] = g;
      row[4 * x + 2] = r;
      row[4 * x + 3] = 255;
    }
  }
  std::vector<uint8_t> out(size_t(w) * h * 4 + 4096);
  uint32 size = uint32(out.size());
  EXPECT_TRUE(img.SaveJPGToMemory(out.data(), size, 90));
  out.resize(size);
  return out;
}

}  // namespace worldmap_test
