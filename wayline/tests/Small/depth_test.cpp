// Bits per pixel of a client bitmap's colour-depth code.
#include <gtest/gtest.h>

#include "Engine/Utils/BitmapDepth.h"
#include "support/client_bitmap.h"

namespace {

TEST(BitmapDepth, CodesGiveBitsPerPixel) {
  const struct {
    // Codes above 2 give 0 bits. The last two have the top bit set, so the bitmap holds them as
    // negative int32 values, and 0 is expected there too.
    uint32 code;
    int32 bits;
  } cases[] = {{0, 24}, {1, 16}, {2, 32}, {3, 0}, {0xFFFFFFFFu, 0}, {0x80000000u, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.bits, GetDepthBitsPerPixel(&c.code)) << c.code;
    EXPECT_EQ(c.bits, GetBitmapBitsPerPixel(wayline_test::ClientBitmap(1, 1, int32(c.code)))) << c.code;
  }
}

}  // namespace
