// Bits per pixel of a client bitmap's colour-depth code.
#include <gtest/gtest.h>

#include "Engine/Utils/BitmapDepth.h"

namespace {

class CodeBitmap : public tq7Api::IBitmap {
 public:
  explicit CodeBitmap(int32 code) : m_code(code) {}
  int32 GetWidth() const override { return 1; }
  int32 GetHeight() const override { return 1; }
  int32 GetFormat() const override { return m_code; }
  int32 GetRowLength() const override { return 4; }
  void* GetBits() override { return nullptr; }

 private:
  int32 m_code;
};

TEST(BitmapDepth, CodesGiveBitsPerPixel) {
  const struct {
    uint32 code;
    int32 bits;
  } cases[] = {{0, 24}, {1, 16}, {2, 32}, {3, 0}, {0xFFFFFFFFu, 0}, {0x80000000u, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.bits, GetDepthBitsPerPixel(&c.code)) << c.code;
    EXPECT_EQ(c.bits, GetBitmapBitsPerPixel(CodeBitmap(int32(c.code)))) << c.code;
  }
}

}  // namespace
