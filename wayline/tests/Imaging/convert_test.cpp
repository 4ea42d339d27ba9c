/*
 * Checks the change of pixel format through CopyFrom, from 1 to 32 bits and in both colour orders,
 * together with rectangle copies, flips, system images and the bilinear samplers. A source gets
 * known raw bytes, is copied into a target of the wanted depth, order and line alignment, and the
 * target's bytes are compared. CopyFrom sets up the target itself and reuses it when the geometry
 * is unchanged. Refused conversions return false and set error type 9, which is cleared before
 * each such call.
 */
#include "imaging_fixture.h"

using namespace imaging_test;
typedef tq7POffscreen O;

class ConvertTest : public ImagingTest {};

namespace {
// One row of the conversion table: the raw bytes of a single pixel before and after. Only the
// first depth / 8 bytes of src and out count; the rest are zero-filled.
struct PixelCase {
  const char* name;
  int32 srcDepth, srcType;
  uint8 src[4];
  int32 dstDepth, dstType;
  uint8 out[4];
};
}  // namespace

TEST_F(ConvertTest, OnePixelBetweenDepthsAndOrders) {
  const int32 RGB = O::clrTypeRGB, BGR = O::clrTypeBGR;
  // 16-bit pixels are listed low byte first, so {0x1F, 0x00} is the word 0x001F. From 24 bits,
  // {255, 128, 8} becomes 31, 32 and 1, packed as 31 | 32 << 5 | 1 << 11 = 0x0C1F; the other order
  // gives 0xFC01. Going up, the low bits stay zero: 31 becomes 0xF8, not 0xFF.
  const PixelCase cases[] = {
      {"24rgb->32bgr", 24, RGB, {10, 20, 30}, 32, BGR, {30, 20, 10, 255}},
      {"24rgb->32rgb", 24, RGB, {10, 20, 30}, 32, RGB, {10, 20, 30, 255}},
      {"32rgb->24bgr", 32, RGB, {10, 20, 30, 77}, 24, BGR, {30, 20, 10}},
      {"32rgb->32rgb", 32, RGB, {10, 20, 30, 77}, 32, RGB, {10, 20, 30, 77}},
      {"32->8 alpha", 32, RGB, {10, 20, 30, 77}, 8, RGB, {77}},
      {"8->8 index", 8, RGB, {200}, 8, BGR, {200}},
      {"16 swap red", 16, RGB, {0x1F, 0x00}, 16, BGR, {0x00, 0xF8}},
      {"16 swap keeps green", 16, RGB, {0xE0, 0x07}, 16, BGR, {0xE0, 0x07}},
      {"16 same order", 16, RGB, {0x1F, 0x00}, 16, RGB, {0x1F, 0x00}},
      {"16->24 rgb", 16, RGB, {0x1F, 0x00}, 24, RGB, {0xF8, 0, 0}},
      {"16->24 bgr", 16, RGB, {0x1F, 0x00}, 24, BGR, {0, 0, 0xF8}},
      {"16 white->32", 16, RGB, {0xFF, 0xFF}, 32, RGB, {0xF8, 0xFC, 0xF8, 255}},
      {"24->16 rgb", 24, RGB, {255, 128, 8}, 16, RGB, {0x1F, 0x0C}},
      {"24->16 bgr", 24, RGB, {255, 128, 8}, 16, BGR, {0x01, 0xFC}},
      {"8 palette->24 bgr", 8, RGB, {5}, 24, BGR, {3, 2, 1}},
  };
  for (const PixelCase& c : cases) {
    O src, dst;
    ASSERT_TRUE(src.Create(1, 1, c.srcDepth, c.srcType, 1));
    // Entry 5 is the colour that the palette case looks up; the bytes 1 2 3 come out as 3 2 1 in
    // the blue-green-red target. The cast is needed because the table is handed out read-only.
    if (c.srcDepth == 8) const_cast<uint32*>(src.GetColorTable())[5] = 0x030201;
    std::memcpy(PixelAt(src, 0, 0), c.src, size_t(c.srcDepth / 8));
    ASSERT_TRUE(dst.CopyFrom(src, O::ptMemory, c.dstDepth, false, nullptr, c.dstType, 1)) << c.name;
    EXPECT_EQ(0, std::memcmp(c.out, PixelAt(dst, 0, 0), size_t(c.dstDepth / 8))) << c.name;
  }
}

// An 8-bit target has no colour search: it takes indices from an 8-bit source or the alpha byte of
// a 32-bit one. Other depths are refused.
TEST_F(ConvertTest, EightBitTargetsTakeOnlyIndexOrAlphaSources) {
  const int32 depths[] = {1, 4, 16, 24};
  for (int32 d : depths) {
    O src, dst;
    ASSERT_TRUE(src.Create(2, 2, d, O::clrTypeRGB, 1));
    ClearError();
    EXPECT_FALSE(dst.CopyFrom(src, O::ptMemory, 8, false, nullptr, O::clrTypeRGB, 1)) << d;
    EXPECT_EQ(9, LastErrorType());
  }
  O src, dst;
  ASSERT_TRUE(src.Create(2, 2, 32, O::clrTypeRGB, 1));
  ASSERT_TRUE(dst.CopyFrom(src, O::ptMemory, 8, false, nullptr, O::clrTypeRGB, 1));
  EXPECT_EQ(255u * 0x010101u, dst.GetColorTable()[255]);  // the grey ramp stays
}

TEST_F(ConvertTest, PackedSourcesStepByBitsAndSkipThePartialByte) {
  // 1 bit, width 10: two bytes per row.
  O one, out;
  ASSERT_TRUE(one.Create(10, 2, 1, O::clrTypeRGB, 1));
  // Ten bits need two bytes, which leaves six unused bits at the end of each row. A reader that
  // ran on through them would start row 1 at the wrong pixel.
  ASSERT_EQ(2, one.GetLineSize());
  uint8* b = PixelAt(one, 0, 0);
  // The highest bit is the leftmost pixel: 0xA0 is 1010 0000 in binary, so pixels 0 and 2 are set.
  b[0] = 0xA0;  // row 0: pixels 0 and 2 set
  b[1] = 0x40;  // row 0: pixel 9 set
  b[2] = 0x01;  // row 1: pixel 7 set
  b[3] = 0x80;  // row 1: pixel 8 set
  ASSERT_TRUE(out.CopyFrom(one, O::ptMemory, 24, false, nullptr, O::clrTypeRGB, 1));
  std::string row0, row1;
  for (int x = 0; x < 10; ++x) {
    row0 += Read24(out, x, 0) ? '#' : '.';
    row1 += Read24(out, x, 1) ? '#' : '.';
  }
  EXPECT_EQ("#.#......#", row0);
  EXPECT_EQ(".......##.", row1);

  // 4 bits, width 3: high nibble first, two bytes per row.
  O four;
  ASSERT_TRUE(four.Create(3, 2, 4, O::clrTypeRGB, 1));
  uint8* f = PixelAt(four, 0, 0);
  // 0x12 holds pixels 0 and 1 as indices 1 and 2. The high nibble of 0x30 is pixel 2, and its low
  // nibble is padding.
  f[0] = 0x12;
  f[1] = 0x30;
  f[2] = 0x32;
  f[3] = 0x10;
  ASSERT_TRUE(out.CopyFrom(four, O::ptMemory, 32, false, nullptr, O::clrTypeRGB, 1));
  // The greys that indices 0 to 3 stand for in the table that Create gives a 4-bit image.
  const uint8 grey[4] = {0, 64, 128, 255};
  const int idx[2][3] = {{1, 2, 3}, {3, 2, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(grey[idx[y][x]], PixelAt(out, x, y)[0]) << x << "," << y;
}

TEST_F(ConvertTest, ShortPaletteReadsAsBlack) {
  // An attached 8-bit image whose table has only two entries.
  uint8 pixels[4] = {0, 1, 200, 255};
  uint32 table[2] = {0x112233, 0x445566};
  TOffscreenInfo info{4, 1, 8, 2, 1, table, nullptr, 0};
  O src, out;
  src.Attach(pixels, info);
  ASSERT_TRUE(out.CopyFrom(src, O::ptMemory, 24, false, nullptr, O::clrTypeRGB, 1));
  EXPECT_EQ(0x112233u, Read24(out, 0, 0));
  EXPECT_EQ(0x445566u, Read24(out, 1, 0));
  // Indices 200 and 255 lie past the two entries, so they must come out as black rather than as
  // whatever follows the table in memory.
  EXPECT_EQ(0u, Read24(out, 2, 0));
  EXPECT_EQ(0u, Read24(out, 3, 0));
  src.ReleaseColorTable(true);

  TPixelConversion c{pixels, 8, 1, 0, nullptr, pixels, 24, 3, 0, 1, 1, 0, false};
  ClearError();
  // 8-bit pixels with no colour table cannot be turned into 24-bit colours, so the conversion is
  // refused.
  EXPECT_FALSE(ConvertPixels(c));
  EXPECT_EQ(9, LastErrorType());
}

TEST_F(ConvertTest, CopyFromRectanglesAndFlip) {
  O src;
  ASSERT_TRUE(src.Create(10, 10, 32, O::clrTypeRGB, 1));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) Write32(src, x, y, uint32(y * 16 + x) | 0xFF000000u);

  O part;
  // Right and bottom are exclusive: columns 2 to 5 and rows 3 to 4 give an image of 4 by 2, whose
  // last pixel (3, 1) is source pixel (5, 4).
  recti r(2, 3, 6, 5);
  ASSERT_TRUE(part.CopyFrom(src, O::ptMemory, 32, false, &r, O::clrTypeRGB, 1));
  EXPECT_EQ(4, part.GetWidth());
  EXPECT_EQ(2, part.GetHeight());
  EXPECT_EQ(Read32(src, 2, 3), Read32(part, 0, 0));
  EXPECT_EQ(Read32(src, 5, 4), Read32(part, 3, 1));

  // A reversed rectangle is the same rectangle.
  O reversed;
  recti rr(6, 5, 2, 3);
  ASSERT_TRUE(reversed.CopyFrom(src, O::ptMemory, 32, false, &rr, O::clrTypeRGB, 1));
  // 32 bytes are the whole image: 4 * 2 pixels of 4 bytes with no row padding.
  EXPECT_EQ(0, std::memcmp(PixelAt(part, 0, 0), PixelAt(reversed, 0, 0), 32));

  // Outside the source: false, the target untouched.
  const recti bad[] = {recti(2, 3, 11, 5), recti(-1, 0, 3, 3), recti(0, 0, 3, 11), recti(11, 0, 4, 3)};
  // Each rectangle leaves the 10 by 10 source on one side: right 11, left -1, bottom 11. The last
  // one is reversed and reaches from 4 to 11 once its sides are put in order.
  for (const recti& b : bad) {
    EXPECT_FALSE(part.CopyFrom(src, O::ptMemory, 32, false, &b, O::clrTypeRGB, 1));
    EXPECT_EQ(4, part.GetWidth());
    EXPECT_EQ(Read32(src, 2, 3), Read32(part, 0, 0));
  }

  O flipped;
  // The fourth argument turns the rows over, so source row y ends up in row 9 - y.
  ASSERT_TRUE(flipped.CopyFrom(src, O::ptMemory, 24, true, nullptr, O::clrTypeRGB, 4));
  for (int y = 0; y < 10; ++y) EXPECT_EQ(Read32(src, 7, y) & 0xFFFFFF, Read24(flipped, 7, 9 - y));

  // Same geometry again: the target is reused, nothing is allocated.
  uint32 usage = Usage();
  ASSERT_TRUE(flipped.CopyFrom(src, O::ptMemory, 24, false, nullptr, O::clrTypeRGB, 4));
  // An unchanged memory count shows that the buffer was kept. The copy is not flipped this time,
  // so row 0 must now hold source row 0.
  EXPECT_EQ(usage, Usage());
  EXPECT_EQ(Read32(src, 7, 0) & 0xFFFFFF, Read24(flipped, 7, 0));
}

TEST_F(ConvertTest, CopyToSystemImage) {
  O src, sys;
  ASSERT_TRUE(src.Create(3, 2, 24, O::clrTypeRGB, 4));
  Write24(src, 1, 1, 0x0A141E);
  ASSERT_TRUE(sys.CopyFrom(src, O::ptSystem, 32, false, nullptr, O::clrTypeBGR, 1));
  EXPECT_TRUE(sys.IsSysOffscreen());
  EXPECT_FALSE(sys.IsLocked());
  // The copy leaves the system image unlocked, so the pixels are read between Lock and Unlock.
  sys.Lock();
  // System images are blue-green-red: bytes 0 and 2 change places.
  EXPECT_EQ(0x0A, PixelAt(sys, 1, 1)[0]);
  EXPECT_EQ(0x1E, PixelAt(sys, 1, 1)[2]);
  EXPECT_EQ(0xFF, PixelAt(sys, 1, 1)[3]);
  sys.Unlock();
}

TEST_F(ConvertTest, CopyBitsAndFlipVertical) {
  O a, b, c;
  ASSERT_TRUE(a.Create(5, 3, 16, O::clrTypeRGB, 4));
  ASSERT_TRUE(b.Create(5, 3, 16, O::clrTypeRGB, 4));
  FillPattern(a, 7);
  ASSERT_TRUE(b.CopyBits(a));
  // Whole lines are compared, padding included: five 16-bit pixels take 10 bytes and the alignment
  // of 4 makes them 12.
  EXPECT_EQ(0, std::memcmp(PixelAt(a, 0, 0), PixelAt(b, 0, 0), size_t(a.GetLineSize() * 3)));
  ASSERT_TRUE(c.Create(5, 3, 16, O::clrTypeBGR, 4));
  // Only the colour type differs here. That is enough to refuse a raw copy, and the failed
  // condition is logged once.
  EXPECT_FALSE(c.CopyBits(a));
  EXPECT_EQ(1, log->Count("m_Info.nData == Screen.m_Info.nData"));

  // The rows are saved first because the flip works in place. With three rows the outer two change
  // places and the middle one stays.
  std::vector<uint8> rows(PixelAt(a, 0, 0), PixelAt(a, 0, 0) + a.GetLineSize() * 3);
  ASSERT_TRUE(a.FlipVertical(nullptr));
  const int32 s = a.GetLineSize();
  EXPECT_EQ(0, std::memcmp(PixelAt(a, 0, 0), rows.data() + 2 * s, size_t(s)));
  EXPECT_EQ(0, std::memcmp(PixelAt(a, 0, 1), rows.data() + 1 * s, size_t(s)));
  EXPECT_EQ(0, std::memcmp(PixelAt(a, 0, 2), rows.data(), size_t(s)));
  O empty;
  ClearError();
  // An image that was never created has no rows to turn, which counts as an error rather than as
  // an empty success.
  EXPECT_FALSE(empty.FlipVertical(nullptr));
  EXPECT_EQ(9, LastErrorType());
}

// Sample positions are in sixteenths of a pixel, so x * 16 hits a pixel exactly and 8 is halfway
// to the next. The last two arguments are the bytes per line and per pixel, here 3 * 4 = 12 and 4.
TEST_F(ConvertTest, BilinearSamplers) {
  O img;
  ASSERT_TRUE(img.Create(3, 2, 32, O::clrTypeRGB, 1));
  const uint32 px[2][3] = {{0xFF000000, 0x80FF0000, 0x40201008}, {0x00000000, 0x10101010, 0xFFFFFFFF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) Write32(img, x, y, px[y][x]);
  const uint8* bits = PixelAt(img, 0, 0);
  // With no fraction the neighbours have no weight and the stored word comes back unchanged, alpha
  // included.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px[y][x], SampleBilinear32(img, bits, x * 16, y * 16, 12, 4));
  // Halfway between (0,0) and (1,0): byte 2 is 0 and 255 -> 127; alpha 255 and 128 -> 191.
  uint32 mid = SampleBilinear32(img, bits, 8, 0, 12, 4);
  EXPECT_EQ(127u, (mid >> 16) & 0xFF);
  EXPECT_EQ(191u, mid >> 24);
  // Past the last column and row the edge pixels are used themselves.
  EXPECT_EQ(px[1][2], SampleBilinear32(img, bits, 2 * 16 + 15, 16 + 15, 12, 4));

  O rgb;
  ASSERT_TRUE(rgb.Create(2, 1, 24, O::clrTypeRGB, 1));
  Write24(rgb, 1, 0, 0x302010);
  // 24-bit pixels have no alpha, so the sampler fills in 0xFF. Column 1 is the last one, and the
  // fraction 9 in the next line has no neighbour to mix with.
  EXPECT_EQ(0xFF302010u, SampleBilinear24(rgb, PixelAt(rgb, 0, 0), 16, 0, 6, 3));
  EXPECT_EQ(0xFF302010u, SampleBilinear24(rgb, PixelAt(rgb, 0, 0), 16 + 9, 0, 6, 3));

  uint16 w565[2] = {0x001F, 0x0000};
  O i565;
  TOffscreenInfo info{2, 1, 16, 0, 1, nullptr, nullptr, 0};
  i565.Attach(w565, info);
  EXPECT_EQ(0x001F, SampleBilinear565(i565, w565, 0, 0, 2, 2));
  EXPECT_EQ(15, SampleBilinear565(i565, w565, 8, 0, 2, 2));  // 248 / 2 = 124 -> 15
  uint16 w5551[2] = {0xF801, 0x0000};
  i565.Attach(w5551, info);
  // The top five bits are halved from 31 to 15, which gives 0x7800. The low bit stays set although
  // the neighbour's is clear.
  EXPECT_EQ(0x7801, SampleBilinear5551(i565, w5551, 8, 0, 2, 2));
  i565.ReleaseColorTable(true);
}
