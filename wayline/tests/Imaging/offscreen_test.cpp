/*
 * Checks the image class on images of a few pixels, where strides, table entries and blended bytes
 * can be worked out by hand. The tests set up pixels or colour tables directly, make one call, and
 * compare the resulting bytes. Where the result is not in the pixels, they look at the thread's
 * last soft error, the memory manager's usage count or the captured log lines. A soft error stays
 * recorded until it is cleared, so ClearError comes before a failing call whose error type is
 * checked.
 */
#include <cstdlib>

#include "imaging_fixture.h"

using namespace imaging_test;
typedef tq7POffscreen O;

class OffscreenTest : public ImagingTest {};

TEST_F(OffscreenTest, StrideFollowsDepthAndAlignment) {
  // The stride is the row's bits rounded up to whole bytes, then up to the alignment; 0 acts like
  // 1. Nine pixels of 1 bit take 2 bytes, which alignment 4 raises to 4, leaving a padding of 2.
  struct Case {
    int32 w, depth, align, stride, padding;
  } cases[] = {
      {10, 24, 4, 32, 2}, {10, 24, 1, 30, 0}, {10, 24, 0, 30, 0}, {3, 1, 1, 1, 0},
      {9, 1, 1, 2, 0},    {9, 1, 4, 4, 2},    {3, 4, 1, 2, 0},    {5, 16, 4, 12, 2},
      {7, 8, 8, 8, 1},    {3, 32, 16, 16, 4},
  };
  for (const Case& c : cases) {
    O img;
    ASSERT_TRUE(img.Create(c.w, 3, c.depth, O::clrTypeRGB, c.align)) << c.w << "/" << c.depth;
    EXPECT_EQ(c.stride, img.GetLineSize()) << c.w << "x" << c.depth << " align " << c.align;
    EXPECT_EQ(c.padding, img.GetLinePadding()) << c.w << "x" << c.depth << " align " << c.align;
    // The block holds exactly stride times height bytes, and pixel (0, 0) is at its start.
    EXPECT_EQ(uint32(c.stride * 3), tq7PMemMgr::BlockSize(PixelAt(img, 0, 0)));
  }
}

TEST_F(OffscreenTest, SecondIdenticalCreateKeepsPixelsAndAllocatesNothing) {
  O img;
  ASSERT_TRUE(img.Create(8, 4, 32, O::clrTypeBGR, 4));
  Write32(img, 3, 2, 0x11223344);
  uint8* before = PixelAt(img, 0, 0);
  // Taken after the first Create, so a second allocation would show up here, and the unchanged
  // address rules out a free followed by an equal allocation elsewhere.
  uint32 usage = Usage();
  ASSERT_TRUE(img.Create(8, 4, 32, O::clrTypeBGR, 4));
  EXPECT_EQ(usage, Usage());
  EXPECT_EQ(before, PixelAt(img, 0, 0));
  EXPECT_EQ(0x11223344u, Read32(img, 3, 2));
  // Another colour type is another image.
  ASSERT_TRUE(img.Create(8, 4, 32, O::clrTypeRGB, 4));
  EXPECT_EQ(O::clrTypeRGB, img.GetColorType());
}

TEST_F(OffscreenTest, CreateRefusesImpossibleSizes) {
  struct Case {
    // Negative sizes, depths outside 1 to 32, and sizes whose byte count does not fit. A row of
    // 0x40000000 pixels at 32 bits needs 2^32 bytes, which would wrap to 0 in 32-bit arithmetic
    // and look like a tiny image.
    int32 w, h, depth;
  } cases[] = {{-1, 4, 32}, {4, -1, 32}, {100000, 100000, 32}, {0x40000000, 2, 32}, {4, 4, 0}, {4, 4, 33},
               {0x7FFFFFFF, 0x7FFFFFFF, 32}, {0x7FFFFFF0, 0x40000000, 24}};
  for (const Case& c : cases) {
    O img;
    ClearError();
    uint32 usage = Usage();
    EXPECT_FALSE(img.Create(c.w, c.h, c.depth, O::clrTypeRGB, 1)) << c.w << "x" << c.h;
    EXPECT_EQ(9, LastErrorType());
    EXPECT_FALSE(img.HasBits());
    EXPECT_EQ(usage, Usage());
  }
}

TEST_F(OffscreenTest, SystemImages) {
  O img;
  ASSERT_TRUE(img.Create(4, 4, 8, O::clrTypeRGB, 1));
  // Taken while the 8-bit image still holds its 16 pixel bytes and 256 table entries; the sum
  // below subtracts these.
  uint32 usage = Usage();
  ASSERT_TRUE(img.CreateSys(5, 3, 16));
  EXPECT_TRUE(img.IsSysOffscreen());
  EXPECT_EQ(O::clrTypeBGR, img.GetColorType());
  TSysBitmap* bm = img.GetSysBitmapHandle();
  // Five pixels of 2 bytes make 10 with no padding, so three rows are the 30 bytes checked below,
  // which start out as 0xFF.
  EXPECT_EQ(10, bm->stride);
  EXPECT_EQ(4, bm->format);
  EXPECT_EQ(16, bm->bitsPerPixel);
  EXPECT_EQ(1, bm->refCount);
  const uint8* px = static_cast<const uint8*>(bm->pixels);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(0xFF, px[i]);
  // Pixels from the C heap are counted beside the manager's blocks (the
  // 8-bit pixels went, the 16-bit masks table replaced the 8-bit one).
  EXPECT_EQ(usage - 16 - 256 * 4 + 3 * 4 + 30, Usage());
  // Reading an unlocked system image is reported.
  int before = log->Count("!IsSysOffscreen() || IsLocked()");
  // GetBits on a system image expects a surrounding Lock. The call without one adds one log line,
  // and the locked call after it adds none.
  img.GetBits();
  EXPECT_EQ(before + 1, log->Count("!IsSysOffscreen() || IsLocked()"));
  img.Lock();
  img.GetBits();
  img.Unlock();
  EXPECT_EQ(before + 1, log->Count("!IsSysOffscreen() || IsLocked()"));
  EXPECT_FALSE(img.IsLocked());

  ClearError();
  // A refused depth does not bring back the previous image: the object ends up empty, with width
  // 0.
  EXPECT_FALSE(img.CreateSys(5, 3, 12));
  EXPECT_EQ(9, LastErrorType());
  EXPECT_FALSE(img.HasBits());
  EXPECT_FALSE(img.IsSysOffscreen());
  EXPECT_EQ(0, img.GetWidth());
}

TEST_F(OffscreenTest, FormatNumbersOfSystemBitmaps) {
  const int32 bits[] = {32, 24, 8, 16, 16, 16};
  // The position in the array is the format number; format 4, seen in the system image test, is
  // one of the three with 16 bits.
  for (int32 f = 0; f < 6; ++f) EXPECT_EQ(bits[f], TSysBitmap::FormatBits(f));
}

TEST_F(OffscreenTest, DefaultColourTables) {
  O img;
  ASSERT_TRUE(img.Create(2, 2, 1, O::clrTypeRGB, 1));
  ASSERT_EQ(2, img.GetColorTableSize());
  EXPECT_EQ(0u, img.GetColorTable()[0]);
  EXPECT_EQ(0x00FFFFFFu, img.GetColorTable()[1]);
  ASSERT_TRUE(img.Create(2, 2, 4, O::clrTypeRGB, 1));
  ASSERT_EQ(16, img.GetColorTableSize());
  // The default 4-bit table fills four entries and leaves the other twelve black.
  const uint32 greys[4] = {0, 0x404040, 0x808080, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(i < 4 ? greys[i] : 0u, img.GetColorTable()[i]) << i;
  ASSERT_TRUE(img.Create(2, 2, 8, O::clrTypeRGB, 1));
  ASSERT_EQ(256, img.GetColorTableSize());
  for (uint32 i = 0; i < 256; ++i) EXPECT_EQ(i * 0x010101u, img.GetColorTable()[i]);
  ASSERT_TRUE(img.Create(2, 2, 16, O::clrTypeRGB, 1));
  // At 16 bits the table holds three channel masks, not colours: the top 5 bits, the middle 6 and
  // the low 5.
  ASSERT_EQ(3, img.GetColorTableSize());
  EXPECT_EQ(0xF800u, img.GetColorTable()[0]);
  EXPECT_EQ(0x07E0u, img.GetColorTable()[1]);
  EXPECT_EQ(0x001Fu, img.GetColorTable()[2]);
  ASSERT_TRUE(img.Create(2, 2, 24, O::clrTypeRGB, 1));
  EXPECT_EQ(0, img.GetColorTableSize());
}

TEST_F(OffscreenTest, NearestColourCache) {
  O img;
  ASSERT_TRUE(img.Create(1, 1, 8, O::clrTypeRGB, 1));
  // Lookups work on cells of 5 bits per channel, so close colours share an answer. 130 >> 3 is
  // cell 16, whose centre 132 is an exact grey entry.
  EXPECT_EQ(255, img.GetNearestColorIndex(255, 255, 255));
  EXPECT_EQ(0, img.GetNearestColorIndex(0, 0, 0));
  // Cell centres: 31 -> 255, 16 -> 132 (16 * 8 + 4).
  EXPECT_EQ(132, img.GetNearestColorIndex(130, 130, 130));

  // A palette of pure colours: channel weights 299/587/114, red in byte 0.
  uint32* t = const_cast<uint32*>(img.GetColorTable());
  for (int i = 0; i < 256; ++i) t[i] = 0x808080;
  t[3] = 0x0000FF;   // red
  t[7] = 0x00FF00;   // green
  t[9] = 0xFF0000;   // blue
  t[10] = 0xFF0000;  // the same blue again: the lower index wins
  O fresh;
  ASSERT_TRUE(fresh.Create(1, 1, 8, O::clrTypeRGB, 1));
  fresh.CopyColorTable(img);
  // 250 falls in cell 31, whose centre is 255, so this is an exact match with the pure red entry.
  EXPECT_EQ(3, fresh.GetNearestColorIndex(250, 0, 0));
  EXPECT_EQ(7, fresh.GetNearestColorIndex(0, 250, 0));
  EXPECT_EQ(9, fresh.GetNearestColorIndex(0, 0, 250));
  EXPECT_EQ(0, fresh.GetNearestColorIndex(128, 128, 128));  // all greys alike: the lowest
  // The same table read as blue-green-red swaps red and blue.
  O bgr;
  ASSERT_TRUE(bgr.Create(1, 1, 8, O::clrTypeBGR, 1));
  // Filled before the first lookup on bgr. Here byte 0 is blue, so entry 3, red in the other
  // order, answers for blue.
  uint32* tb = const_cast<uint32*>(bgr.GetColorTable());
  for (int i = 0; i < 256; ++i) tb[i] = t[i];
  EXPECT_EQ(9, bgr.GetNearestColorIndex(250, 0, 0));
  EXPECT_EQ(3, bgr.GetNearestColorIndex(0, 0, 250));
}

TEST_F(OffscreenTest, ExactColourIndexSearchOrder) {
  O img;
  ASSERT_TRUE(img.Create(1, 1, 8, O::clrTypeRGB, 1));
  uint32* t = const_cast<uint32*>(img.GetColorTable());
  t[5] = 0x123456;
  t[6] = 0x123456;
  // The top byte of the wanted colour does not take part in the comparison.
  EXPECT_EQ(5, img.GetColorIndex(0xFF123456, true));  // first of two identical, alpha ignored
  t[1] = 0xABCDEF;
  t[255] = 0xABCDEF;
  // The search tries entry 0, then the last entry, then the rest upwards from 1. That is why 255
  // wins over 1 here, and 0 wins once it holds the colour too.
  EXPECT_EQ(255, img.GetColorIndex(0xABCDEF, true));  // the last entry is tried before 1
  t[0] = 0xABCDEF;
  EXPECT_EQ(0, img.GetColorIndex(0xABCDEF, true));
  // Not exact: the nearest entry.
  EXPECT_EQ(206, img.GetColorIndex(0xC8C8C8, false));  // the centre of cell 25
}

TEST_F(OffscreenTest, BlendColors) {
  // Each colour channel is c0 + (c1 - c0) * percent / 100, and the top byte is taken from c0. At
  // 33 percent, 255 * 33 / 100 is 84, or 0x54.
  struct Case {
    uint32 c0, c1;
    int32 percent;
    uint32 out;
  } cases[] = {
      {0x80102030, 0x00FFFFFF, 0, 0x80102030},
      {0x80102030, 0x00A0B0C0, 100, 0x80A0B0C0},
      {0x000000FF, 0x00000000, 50, 0x00000080},  // 255 - 127 (truncated toward zero)
      {0x00000000, 0x000000FF, 33, 0x00000054},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, O::BlendColors(c.c0, c.c1, c.percent)) << c.percent;
}

TEST_F(OffscreenTest, AlphaFromMask) {
  O src, mask, out;
  ASSERT_TRUE(src.Create(3, 3, 24, O::clrTypeRGB, 1));
  FillPattern(src);
  ASSERT_TRUE(mask.Create(3, 3, 8, O::clrTypeRGB, 1));
  // Entry 7 is the first black entry after 0, so the black index is 0 here;
  // make entry 0 non-black to move it to 7.
  uint32* t = const_cast<uint32*>(mask.GetColorTable());
  t[0] = 0x010101;
  t[7] = 0;
  // Laid out row by row. Index 0 becomes alpha 255, the black index 7 becomes 0, and other indices
  // are used as the alpha itself.
  const uint8 values[9] = {0, 7, 100, 0, 0, 0, 0, 0, 200};
  for (int i = 0; i < 9; ++i) *PixelAt(mask, i % 3, i / 3) = values[i];
  ASSERT_TRUE(out.CreateAlphaFromMask(src, mask, O::ptMemory, false));
  EXPECT_EQ(32, out.GetColorDepth());
  EXPECT_EQ(255, PixelAt(out, 0, 0)[3]);
  EXPECT_EQ(0, PixelAt(out, 1, 0)[3]);
  EXPECT_EQ(100, PixelAt(out, 2, 0)[3]);
  EXPECT_EQ(200, PixelAt(out, 2, 2)[3]);
  EXPECT_EQ(PixelAt(src, 2, 1)[0], PixelAt(out, 2, 1)[0]);
  // Smoothed: mean over the window pixels inside the mask.
  ASSERT_TRUE(out.CreateAlphaFromMask(src, mask, O::ptMemory, true));
  // The corner's 3 x 3 window has four pixels inside the mask, so the divisor is 4 and not 9: 765
  // / 4 = 191. The centre uses all nine: 1830 / 9 = 203.
  EXPECT_EQ((255 + 0 + 255 + 255) / 4, PixelAt(out, 0, 0)[3]);
  EXPECT_EQ((255 + 0 + 100 + 255 * 5 + 200) / 9, PixelAt(out, 1, 1)[3]);

  // A mask of another size or depth is refused.
  O small;
  ASSERT_TRUE(small.Create(2, 3, 8, O::clrTypeRGB, 1));
  ClearError();
  EXPECT_FALSE(out.CreateAlphaFromMask(src, small, O::ptMemory, false));
  EXPECT_EQ(9, LastErrorType());
  ClearError();
  // src matches in size but has 24 bits, so the depth alone gets it refused as a mask.
  EXPECT_FALSE(out.CreateAlphaFromMask(src, src, O::ptMemory, false));
  EXPECT_EQ(9, LastErrorType());
}

TEST_F(OffscreenTest, SplitAlpha) {
  O img, colour, alpha;
  ASSERT_TRUE(img.Create(2, 1, 32, O::clrTypeBGR, 1));
  Write32(img, 0, 0, 0xFFFFFFFF);
  Write32(img, 1, 0, 0x40FF8000);  // byte 0 = 0x00, byte 1 = 0x80, byte 2 = 0xFF
  ASSERT_TRUE(img.SplitAlpha(colour, alpha, false, false));
  EXPECT_EQ(16, colour.GetColorDepth());
  EXPECT_EQ(8, alpha.GetColorDepth());
  EXPECT_EQ(0xFFFF, Read16(colour, 0, 0));
  // Red 0xFF keeps its top 5 bits, 0xF800. Green 0x80 >> 2 is 32, shifted to 0x0400, and blue is
  // 0, so the pixel is 0xFC00.
  EXPECT_EQ(0xF800 | (0x80 >> 2) << 5, Read16(colour, 1, 0));
  EXPECT_EQ(255, *PixelAt(alpha, 0, 0));
  EXPECT_EQ(0x40, *PixelAt(alpha, 1, 0));
  // The last argument inverts the alpha: 255 - 0x40 = 0xBF.
  ASSERT_TRUE(img.SplitAlpha(colour, alpha, false, true));
  EXPECT_EQ(0, *PixelAt(alpha, 0, 0));
  EXPECT_EQ(0xBF, *PixelAt(alpha, 1, 0));
  O notAlpha;
  ASSERT_TRUE(notAlpha.Create(2, 1, 24, O::clrTypeBGR, 1));
  EXPECT_FALSE(notAlpha.SplitAlpha(colour, alpha, false, false));
}

TEST_F(OffscreenTest, AttachedMemoryIsNeverFreedByTheImage) {
  uint8* pixels = static_cast<uint8*>(std::malloc(64));
  uint32* table = static_cast<uint32*>(std::malloc(256 * 4));
  TOffscreenInfo info{8, 8, 8, 256, 1, table, nullptr, 0};
  {
    O img;
    // The image works on the caller's memory. The table is filled after this call, and the lookup
    // below still sees its values.
    img.Attach(pixels, info);
    EXPECT_EQ(8, img.GetWidth());
    EXPECT_EQ(pixels, PixelAt(img, 0, 0));
    // A cache built by the image is the image's own.
    for (int i = 0; i < 256; ++i) table[i] = uint32(i) * 0x010101u;
    EXPECT_EQ(255, img.GetNearestColorIndex(255, 255, 255));
    img.Destroy();
    EXPECT_FALSE(img.HasBits());
  }
  pixels[63] = 1;  // still ours
  table[255] = 1;
  std::free(pixels);
  std::free(table);

  // The old way to detach still works and frees a table handed over.
  O img;
  // Allocated from the manager, unlike the malloc table above, so its release can be seen in Usage
  // as 256 * 4 = 1024 bytes. The pixels are on the stack and must not be freed.
  uint32* owned = static_cast<uint32*>(TQ7Alloc(256 * 4));
  uint8 stack[16];
  TOffscreenInfo info2{4, 4, 8, 256, 1, owned, nullptr, 0};
  uint32 usage = Usage();
  img.Attach(stack, info2);
  img.ReleaseColorTable(false);
  EXPECT_EQ(usage - 1024, Usage());
  EXPECT_EQ(0, img.GetWidth());
}

TEST_F(OffscreenTest, SwapResizeDuplicateAndCopyConstructor) {
  O a, b;
  ASSERT_TRUE(a.Create(4, 2, 8, O::clrTypeRGB, 1));
  // The transparent colour moves with Swap but is not taken over by the copy constructor, which
  // leaves it at 0.
  a.SetTransparentColor(0x12);
  const_cast<uint32*>(a.GetColorTable())[1] = 0x0000FF;
  FillPattern(a);
  a.Swap(b);
  EXPECT_FALSE(a.HasBits());
  EXPECT_EQ(4, b.GetWidth());
  EXPECT_EQ(0x12u, b.GetTransparentColor());

  O copy(b);
  EXPECT_EQ(4, copy.GetWidth());
  EXPECT_EQ(0, std::memcmp(PixelAt(copy, 0, 0), PixelAt(b, 0, 0), 8));
  EXPECT_EQ(0x0000FFu, copy.GetColorTable()[1]);
  EXPECT_EQ(0u, copy.GetTransparentColor());

  O shell;
  // The copy has the other channel order, so its table entries are converted as well: 0x0000FF
  // becomes 0xFF0000.
  ASSERT_TRUE(shell.Duplicate(b, nullptr, false, O::clrTypeBGR, 4));
  EXPECT_EQ(4, shell.GetLineSize());
  EXPECT_EQ(0xFF0000u, shell.GetColorTable()[1]);  // swapped into the other order

  EXPECT_TRUE(b.Resize(7, 3));
  EXPECT_EQ(7, b.GetWidth());
  EXPECT_EQ(8, b.GetColorDepth());
  // After the swap a holds no image, so Resize has no depth or type to keep and fails.
  EXPECT_FALSE(a.Resize(7, 3));
}
