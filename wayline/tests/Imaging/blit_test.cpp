/*
 * Runs the drawing operations of the in-memory image on pictures of a few pixels: plain and keyed
 * blits, opacity blending, colour replacement, stretching and tinting. Each test creates its
 * images, writes raw pixel words through the fixture's helpers, calls the operation and reads
 * single pixels back. The values are chosen so that a shifted column, a swapped channel or a
 * touched alpha byte shows up in the result. Where an error type is expected, ClearError runs
 * first, so that an error left by an earlier call cannot satisfy the check.
 */
#include <cmath>

#include "imaging_fixture.h"

using namespace imaging_test;
typedef tq7POffscreen O;

class BlitTest : public ImagingTest {};

namespace {
// Gives each pixel a value that names its place, so a test can tell which source pixel arrived:
// (7, 2) becomes 0xFF000207. x and y stay apart as long as the width is at most 256.
void Numbered32(O& img) {
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x) Write32(img, x, y, 0xFF000000u | uint32(y << 8 | x));
}
}  // namespace

TEST_F(BlitTest, DestinationClippingMovesTheSource) {
  O src, dst;
  ASSERT_TRUE(src.Create(10, 4, 32, O::clrTypeRGB, 1));
  ASSERT_TRUE(dst.Create(8, 4, 32, O::clrTypeRGB, 1));
  Zero(dst);
  Numbered32(src);
  // Five columns fall off the left edge, so the copy starts at source column 5 and fills target
  // columns 0 to 4 with source columns 5 to 9. Column 5 of the target stays zero.
  ASSERT_TRUE(dst.Blit(-5, 0, 10, 4, src, 0, 0, 0));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Read32(src, x + 5, 2), Read32(dst, x, 2)) << x;
  EXPECT_EQ(0u, Read32(dst, 5, 2));
  // Right and bottom edges are cut; wholly outside is false.
  ASSERT_TRUE(dst.Blit(6, 3, 10, 4, src, 0, 0, 0));
  // Of the 10 by 4 block at (6, 3) only two columns and one row remain, and the last target pixel
  // (7, 3) gets source pixel (1, 0).
  EXPECT_EQ(Read32(src, 1, 0), Read32(dst, 7, 3));
  // The three empty cases: x = 8 is one past the last column, -10 + 10 ends exactly at the left
  // edge, and a width of zero covers nothing.
  EXPECT_FALSE(dst.Blit(8, 0, 2, 2, src, 0, 0, 0));
  EXPECT_FALSE(dst.Blit(-10, 0, 10, 2, src, 0, 0, 0));
  EXPECT_FALSE(dst.Blit(0, 0, 0, 2, src, 0, 0, 0));
}

TEST_F(BlitTest, SourceRectangleIsKeptInsideTheSource) {
  O src, dst;
  ASSERT_TRUE(src.Create(4, 4, 32, O::clrTypeRGB, 1));
  ASSERT_TRUE(dst.Create(8, 8, 32, O::clrTypeRGB, 1));
  Zero(dst);
  Numbered32(src);
  // Four columns from source x = 2: only two exist.
  ASSERT_TRUE(dst.Blit(0, 0, 4, 4, src, 2, 0, 0));
  EXPECT_EQ(Read32(src, 3, 1), Read32(dst, 1, 1));
  EXPECT_EQ(0u, Read32(dst, 2, 1));
  // A source corner left of the image moves the destination right.
  ASSERT_TRUE(dst.Blit(4, 4, 4, 4, src, -1, -2, 0));
  // The source corner (-1, -2) lies one column and two rows outside, so the target corner moves
  // from (4, 4) to (5, 6) and (4, 4) is not written.
  EXPECT_EQ(0u, Read32(dst, 4, 4));
  EXPECT_EQ(Read32(src, 0, 0), Read32(dst, 5, 6));
  // Source x = 4 equals the width and leaves nothing. From (3, 3) a single pixel is left, which is
  // enough for success, while four columns from -4 end before column 0.
  EXPECT_FALSE(dst.Blit(0, 0, 4, 4, src, 4, 0, 0));
  EXPECT_TRUE(dst.Blit32(0, 0, 4, 4, src, 3, 3, 1.0f));
  EXPECT_FALSE(dst.Blit32(0, 0, 4, 4, src, -4, 0, 1.0f));
}

// The last argument of Blit selects the mode: 0 copies, 1 skips pixels equal to the source's
// transparent colour. How the key is compared depends on the depth, so each depth has its own
// block here.
TEST_F(BlitTest, DepthPairsAndColourKeys) {
  // 24-bit source on 32-bit: alpha bytes stay, colour types swap bytes 0 and 2.
  O s24, d32;
  ASSERT_TRUE(s24.Create(2, 1, 24, O::clrTypeRGB, 1));
  ASSERT_TRUE(d32.Create(2, 1, 32, O::clrTypeBGR, 1));
  Zero(d32);
  // The bytes 01 02 03 arrive as 03 02 01 in the blue-green-red target, which reads as 0x010203
  // under the target's own alpha 0x5A.
  Write24(s24, 0, 0, 0x030201);
  Write24(s24, 1, 0, 0x00FF00);
  Write32(d32, 0, 0, 0x5A000000);
  Write32(d32, 1, 0, 0x6B000000);
  s24.SetTransparentColor(0x00FF00);
  ASSERT_TRUE(d32.Blit(0, 0, 2, 1, s24, 0, 0, 1));
  EXPECT_EQ(0x5A010203u, Read32(d32, 0, 0));
  EXPECT_EQ(0x6B000000u, Read32(d32, 1, 0));  // keyed
  s24.SetTransparentColor(0xFF00FF00);  // a key with a top byte never matches 24-bit pixels
  ASSERT_TRUE(d32.Blit(0, 0, 2, 1, s24, 0, 0, 1));
  // Green is byte 1 and stays in place when bytes 0 and 2 are swapped, so the pixel keeps its
  // value below the alpha 0x6B.
  EXPECT_EQ(0x6B00FF00u, Read32(d32, 1, 0));

  // 32 on 32 in mode 1 compares whole words, alpha included.
  O s32, t32;
  ASSERT_TRUE(s32.Create(3, 1, 32, O::clrTypeRGB, 1));
  ASSERT_TRUE(t32.Create(3, 1, 32, O::clrTypeRGB, 1));
  Zero(t32);
  Write32(s32, 0, 0, 0x00FF00FF);
  Write32(s32, 1, 0, 0xFFFF00FF);
  Write32(s32, 2, 0, 0x12345678);
  // Pixel 0 equals the key in all 32 bits and is skipped. Pixel 1 differs from it only in the
  // alpha byte and is copied, alpha included.
  s32.SetTransparentColor(0x00FF00FF);
  ASSERT_TRUE(t32.Blit(0, 0, 3, 1, s32, 0, 0, 1));
  EXPECT_EQ(0u, Read32(t32, 0, 0));
  EXPECT_EQ(0xFFFF00FFu, Read32(t32, 1, 0));
  EXPECT_EQ(0x12345678u, Read32(t32, 2, 0));
  // Another mode copies nothing and still succeeds.
  O u32;
  ASSERT_TRUE(u32.Create(3, 1, 32, O::clrTypeRGB, 1));
  Zero(u32);
  EXPECT_TRUE(u32.Blit(0, 0, 3, 1, s32, 0, 0, 7));
  EXPECT_EQ(0u, Read32(u32, 2, 0));

  // 16 bits: the key is compared before the channel exchange.
  O s16, d16;
  ASSERT_TRUE(s16.Create(2, 1, 16, O::clrTypeRGB, 1));
  ASSERT_TRUE(d16.Create(2, 1, 16, O::clrTypeBGR, 1));
  Zero(d16);
  Write16(s16, 0, 0, 0x001F);
  Write16(s16, 1, 0, 0x07E0);
  s16.SetTransparentColor(0x07E0);
  ASSERT_TRUE(d16.Blit(0, 0, 2, 1, s16, 0, 0, 1));
  // The low five bits of 0x001F move to the top five, giving 0xF800, because source and target
  // have opposite colour types.
  EXPECT_EQ(0xF800, Read16(d16, 0, 0));
  EXPECT_EQ(0, Read16(d16, 1, 0));

  // 8 bits: indices, key on the low byte.
  O s8, d8;
  ASSERT_TRUE(s8.Create(2, 1, 8, O::clrTypeRGB, 1));
  ASSERT_TRUE(d8.Create(2, 1, 8, O::clrTypeRGB, 1));
  Zero(d8);
  *PixelAt(s8, 0, 0) = 9;
  *PixelAt(s8, 1, 0) = 4;
  // 0x104 cut to its low byte is 4, the index of the second pixel, so that pixel is left out.
  s8.SetTransparentColor(0x104);
  ASSERT_TRUE(d8.Blit(0, 0, 2, 1, s8, 0, 0, 1));
  EXPECT_EQ(9, *PixelAt(d8, 0, 0));
  EXPECT_EQ(0, *PixelAt(d8, 1, 0));

  ClearError();
  // Depth pairs that Blit refuses: 16 bits onto 8 here, and 16 onto 32 below. Both return false
  // and set error type 9.
  EXPECT_FALSE(d8.Blit(0, 0, 1, 1, s16, 0, 0, 0));
  EXPECT_EQ(9, LastErrorType());
  ClearError();
  EXPECT_FALSE(d32.Blit(0, 0, 1, 1, s16, 0, 0, 0));
  EXPECT_EQ(9, LastErrorType());
}

TEST_F(BlitTest, AlphaBlendingWithOpacity) {
  struct Case {
    float opacity;
    uint8 srcAlpha, dstAlpha;
    // The source alpha times the opacity, with the opacity held to 0..1 and the fraction dropped:
    // 0.5 * 255 = 127.5 gives 127 and 0.25 * 200 gives 50. An opacity of 3 acts as 1; -1 and NaN
    // act as 0.
    int32 a;  // expected weight
  } cases[] = {{0.5f, 255, 200, 127}, {1.0f, 255, 200, 255}, {1.0f, 128, 0, 128},
               {0.25f, 200, 90, 50},  {3.0f, 255, 10, 255},  {-1.0f, 255, 10, 0},
               {NAN, 255, 10, 0}};
  for (const Case& c : cases) {
    O src, dst;
    ASSERT_TRUE(src.Create(1, 1, 32, O::clrTypeRGB, 1));
    ASSERT_TRUE(dst.Create(1, 1, 32, O::clrTypeRGB, 1));
  Zero(dst);
    Write32(src, 0, 0, uint32(c.srcAlpha) << 24 | 0x00C86432);
    Write32(dst, 0, 0, uint32(c.dstAlpha) << 24 | 0x00204080);
    ASSERT_TRUE(dst.Blit32(0, 0, 1, 1, src, 0, 0, c.opacity));
    const uint8* d = PixelAt(dst, 0, 0);
    // Colour bytes in memory order, lowest first, of the two words written above: 0xC86432 and
    // 0x204080.
    const int32 s[3] = {0x32, 0x64, 0xC8}, o[3] = {0x80, 0x40, 0x20};
    for (int ch = 0; ch < 3; ++ch) {
      // The weights add up to 256, so even a weight of 255 leaves 1/256 of the old pixel. In the
      // first case byte 0 is (127 * 50 + 129 * 128) >> 8 = 89.
      int32 want = c.a == 0 ? o[ch] : (c.a * s[ch] + (256 - c.a) * o[ch]) >> 8;
      EXPECT_EQ(want, d[ch]) << c.opacity << " ch " << ch;
    }
    // Alpha has three outcomes. Weight 0 leaves it alone, a target alpha of 0 takes the weight
    // itself, and otherwise the two are mixed: (200 * 129 + 127 * 255) >> 8 = 227 in the first
    // case.
    int32 wantAlpha = c.a == 0 ? c.dstAlpha
                               : (c.dstAlpha == 0 ? c.a : (c.dstAlpha * (256 - c.a) + c.a * c.srcAlpha) >> 8);
    EXPECT_EQ(wantAlpha, d[3]) << c.opacity;
  }
  // 16-bit targets blend every pixel on widened channels.
  O src, d16;
  ASSERT_TRUE(src.Create(1, 1, 32, O::clrTypeRGB, 1));
  ASSERT_TRUE(d16.Create(1, 1, 16, O::clrTypeRGB, 1));
  Zero(d16);
  Write32(src, 0, 0, 0xFFFFFFFF);
  Write16(d16, 0, 0, 0);
  ASSERT_TRUE(d16.Blit32(0, 0, 1, 1, src, 0, 0, 0.5f));
  // 248 * 127 >> 8 = 123 -> 15; 252 * 127 >> 8 = 125 -> 31.
  EXPECT_EQ((15 << 11) | (31 << 5) | 15, Read16(d16, 0, 0));
  O s24;
  ASSERT_TRUE(s24.Create(1, 1, 24, O::clrTypeRGB, 1));
  ClearError();
  // Blit32 takes 32-bit sources only, so a 24-bit one is refused although the target is a
  // supported one.
  EXPECT_FALSE(d16.Blit32(0, 0, 1, 1, s24, 0, 0, 1.0f));
  EXPECT_EQ(9, LastErrorType());
}

// The two colours are given with red in the low byte whatever the image's order, so a
// blue-green-red image is searched with bytes 0 and 2 exchanged. The last argument leaves alpha
// out: false compares and writes the whole word, true matches the three colour bytes and keeps the
// pixel's alpha.
TEST_F(BlitTest, ReplaceColor) {
  O img;
  ASSERT_TRUE(img.Create(2, 1, 32, O::clrTypeBGR, 1));
  Write32(img, 0, 0, 0xFF332211);  // colour 0x112233 in blue-green-red order, alpha FF
  Write32(img, 1, 0, 0x80332211);
  ASSERT_TRUE(img.ReplaceColor(0, 0, 2, 1, 0xFF112233, 0xFFAABBCC, false));
  EXPECT_EQ(0xFFCCBBAAu, Read32(img, 0, 0));
  EXPECT_EQ(0x80332211u, Read32(img, 1, 0));  // alpha differs
  ASSERT_TRUE(img.ReplaceColor(0, 0, 2, 1, 0x00112233, 0x00445566, true));
  EXPECT_EQ(0x80665544u, Read32(img, 1, 0));  // alpha kept

  O i16;
  ASSERT_TRUE(i16.Create(2, 1, 16, O::clrTypeRGB, 1));
  Write16(i16, 0, 0, 0x001F);  // red in bits 0-4
  ASSERT_TRUE(i16.ReplaceColor(0, 0, 2, 1, 0x0000FF, 0xFF0000, false));
  // Red 0x0000FF matches the 16-bit word 0x001F, and 0xFF0000 is written as the top five bits,
  // 0xF800.
  EXPECT_EQ(0xF800, Read16(i16, 0, 0));

  O i8;
  ASSERT_TRUE(i8.Create(2, 1, 8, O::clrTypeRGB, 1));
  *PixelAt(i8, 0, 0) = 10;
  *PixelAt(i8, 1, 0) = 11;
  ASSERT_TRUE(i8.ReplaceColor(0, 0, 2, 1, 0x0A0A0A, 0xFAFAFA, false));
  EXPECT_EQ(250, *PixelAt(i8, 0, 0));
  EXPECT_EQ(11, *PixelAt(i8, 1, 0));
  // The rectangle starts at x = 5 in an image two pixels wide, so nothing is left to replace and
  // the call returns false.
  EXPECT_FALSE(i8.ReplaceColor(5, 0, 2, 1, 0, 0, false));
}

TEST_F(BlitTest, StretchQualities) {
  O src, dst;
  ASSERT_TRUE(src.Create(2, 2, 32, O::clrTypeRGB, 1));
  ASSERT_TRUE(dst.Create(4, 4, 32, O::clrTypeRGB, 1));
  Zero(dst);
  const uint32 px[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80808080};
  for (int i = 0; i < 4; ++i) Write32(src, i % 2, i / 2, px[i]);
  // The last argument is the quality: 0 nearest, 1 bilinear, 2 cubic, and 3 is refused below. At
  // twice the size each source pixel covers a block of 2 by 2.
  ASSERT_TRUE(dst.Stretch(0, 0, 4, 4, src, 0, 0, 2, 2, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px[(y / 2) * 2 + x / 2], Read32(dst, x, y)) << x << "," << y;

  // Bilinear: the second column sits halfway between source columns 0 and 1.
  ASSERT_TRUE(dst.Stretch(0, 0, 4, 4, src, 0, 0, 2, 2, 1));
  EXPECT_EQ(px[0], Read32(dst, 0, 0));
  // Byte 0 falls from 255 to 0 and byte 1 rises from 0 to 255 between the two columns. Both halves
  // are 127.5 and are cut to 127.
  EXPECT_EQ(127u, PixelAt(dst, 1, 0)[0]);
  EXPECT_EQ(127u, PixelAt(dst, 1, 0)[1]);
  EXPECT_EQ(px[1], Read32(dst, 2, 0));  // clamped at the last column
  EXPECT_EQ(px[1], Read32(dst, 3, 0));

  // Cubic B-spline of a flat image stays flat.
  O flat, big;
  ASSERT_TRUE(flat.Create(3, 3, 24, O::clrTypeRGB, 1));
  ASSERT_TRUE(big.Create(7, 7, 24, O::clrTypeRGB, 1));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) Write24(flat, x, y, 0x605040);
  ASSERT_TRUE(big.Stretch(0, 0, 7, 7, flat, 0, 0, 3, 3, 2));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      uint32 v = Read24(big, x, y);
      // The weights of a cubic B-spline add up to one, so a flat colour is kept apart from
      // rounding, for which one step is allowed.
      EXPECT_NEAR(0x40, int(v & 0xFF), 1);
      EXPECT_NEAR(0x60, int(v >> 16), 1);
    }

  // 8 bits: nearest palette entry of the mixed colour.
  O s8, d8;
  ASSERT_TRUE(s8.Create(2, 1, 8, O::clrTypeRGB, 1));
  ASSERT_TRUE(d8.Create(4, 1, 8, O::clrTypeRGB, 1));
  Zero(d8);
  *PixelAt(s8, 0, 0) = 0;
  *PixelAt(s8, 1, 0) = 200;
  ASSERT_TRUE(d8.Stretch(0, 0, 4, 1, s8, 0, 0, 2, 1, 1));
  EXPECT_EQ(0, *PixelAt(d8, 0, 0));
  // The mix of 0 and 200 is 100, but the palette search works in cells, so the index may be a few
  // steps off.
  EXPECT_NEAR(100, *PixelAt(d8, 1, 0), 4);
  EXPECT_EQ(206, *PixelAt(d8, 2, 0));  // grey 200 lies in the cell whose centre is 206

  // Colour types must match; bad depth pairs and qualities are refused.
  O bgr;
  ASSERT_TRUE(bgr.Create(2, 2, 32, O::clrTypeBGR, 1));
  ClearError();
  EXPECT_FALSE(dst.Stretch(0, 0, 4, 4, bgr, 0, 0, 2, 2, 0));
  EXPECT_EQ(9, LastErrorType());
  ClearError();
  EXPECT_FALSE(dst.Stretch(0, 0, 4, 4, src, 0, 0, 2, 2, 3));
  EXPECT_EQ(9, LastErrorType());
  // A source rectangle beyond the source never reads outside it.
  ASSERT_TRUE(dst.Stretch(0, 0, 4, 4, src, 1, 1, 4, 4, 1));
  // The rectangle from (1, 1) holds just one real pixel, and the edge is repeated from there on.
  EXPECT_EQ(px[3], Read32(dst, 3, 3));
}

TEST_F(BlitTest, TintAndColorize) {
  O img;
  ASSERT_TRUE(img.Create(2, 1, 32, O::clrTypeRGB, 1));
  Write32(img, 0, 0, 0x7F0A141E);
  Write32(img, 1, 0, 0x00FFFFFF);
  img.Tint(0x00FF0000, 0.0f);
  const int32 s = 0x0A + 0x14 + 0x1E;
  // The mean of the three channels, rounded to nearest: 21845 is about 65536 / 3, and 60 * 21845 +
  // 0x8000, shifted right by 16, gives 20. Strength 0 leaves that grey, and white stays white.
  const int32 grey = int32((int64(s) * 21845 + 0x8000) >> 16);
  EXPECT_EQ(uint32(0x7F000000 | grey * 0x010101), Read32(img, 0, 0));
  EXPECT_EQ(0x00FFFFFFu, Read32(img, 1, 0));
  img.Tint(0x00804020, 1.0f);
  // At full strength the colour replaces the pixel's own, while the alpha byte 0x7F stays.
  EXPECT_EQ(0x7F804020u, Read32(img, 0, 0));
  img.Tint(0x00804020, 7.0f);  // clamped to 1
  EXPECT_EQ(0x00804020u, Read32(img, 1, 0));

  O black;
  ASSERT_TRUE(black.Create(3, 2, 24, O::clrTypeRGB, 1));
  Zero(black);
  // An all-black image has a brightest channel of zero, which cannot serve as a divisor. The call
  // still succeeds and the pixels stay black.
  EXPECT_TRUE(black.Colorize(0xFF00FF));
  EXPECT_EQ(0u, Read24(black, 2, 1));

  // The brightest channel scales the colour.
  O shade;
  ASSERT_TRUE(shade.Create(2, 1, 24, O::clrTypeBGR, 1));
  Write24(shade, 0, 0, 0x000080);  // byte 0 = 128 is the maximum, channel 0
  Write24(shade, 1, 0, 0x000040);
  ASSERT_TRUE(shade.Colorize(0x0000FF));  // pure red: byte 2 in blue-green-red order
  EXPECT_EQ(0xFF0000u, Read24(shade, 0, 0));
  // Half of the maximum gives half of the colour, in ten-bit fixed point: (64 << 10) / 128 = 512,
  // and 512 * 255 >> 10 = 127.
  EXPECT_EQ(uint32(((64 << 10) / 128 * 255) >> 10) << 16, Read24(shade, 1, 0));
  O i8;
  ASSERT_TRUE(i8.Create(2, 1, 8, O::clrTypeRGB, 1));
  EXPECT_FALSE(i8.Colorize(0));
}
