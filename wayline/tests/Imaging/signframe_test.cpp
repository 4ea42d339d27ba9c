// Two-colour frames: the plain fill, the nine recoloured templates and the
// recolouring rules.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Platform/Imaging/SignFrame.h"
#include "imaging_fixture.h"
#include "png_dump.h"
#include "support/sign_template_icons.h"
#include "support/test_context.h"

namespace {
using imaging_test::ImagingTest;
using imaging_test::Read32;
using imaging_test::TestContext32;
using imaging_test::Write32;

const uint8 kMarkerInner[3] = {0x60, 0x28, 0x98};
const uint8 kMarkerOuter[3] = {0xF8, 0xF0, 0x78};

// Templates drawn as a left-to-right blend from the inner marker to the
// outer one, with transparent corners.
uint32 BlendedTemplate(int32 x, int32 y, int32 w, int32 h) {
  const double t = w > 1 ? double(x) / (w - 1) : 0.0;
  uint32 c = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32 v = uint32(kMarkerInner[i] + t * (kMarkerOuter[i] - kMarkerInner[i]) + 0.5);
    c |= v << (8 * i);
  }
  const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1) && w > 2 && h > 2;
  return c | (corner ? 0u : 0xFF000000u);
}

class SignFrameTest : public ImagingTest {
 protected:
  void SetUp() override {
    ImagingTest::SetUp();
    SetSignTemplateIcons(&icons);
  }
  void TearDown() override {
    SetSignTemplateIcons(nullptr);
    ImagingTest::TearDown();
  }
  // A red-green-blue 32-bit context without padding.
  void MakeRgb(TestContext32& ctx, int32 w, int32 h) {
    ASSERT_TRUE(ctx.tq7POffscreen::Create(w, h, 32, tq7POffscreen::clrTypeRGB, 1));
    ctx.ResetSurface();
  }
  wayline_test::PaintedTemplateIcons icons{BlendedTemplate};
};

const uint8 kOuter[4] = {200, 30, 40, 255};
const uint8 kInner[4] = {10, 220, 90, 255};

uint32 Pack(const uint8* c) { return uint32(c[0]) | c[1] << 8 | c[2] << 16 | uint32(c[3]) << 24; }

TEST_F(SignFrameTest, PlainFrameFillsInsideAndOutside) {
  TestContext32 ctx;
  ASSERT_EQ(1, ctx.Create(30, 20, 1));
  struct Case { int32 border; recti frame; };
  for (Case c : {Case{0, recti(5, 4, 25, 16)}, Case{3, recti(5, 4, 25, 16)}, Case{20, recti(0, 0, 30, 20)}}) {
    ASSERT_EQ(0, DrawSignFrame(kOuter, kInner, ctx, c.frame, 0, c.border));
    for (int32 y = 0; y < 20; ++y)
      for (int32 x = 0; x < 30; ++x) {
        bool in = x >= c.frame.left + c.border && x < c.frame.right - c.border &&
                  y >= c.frame.top + c.border && y < c.frame.bottom - c.border;
        ASSERT_EQ(Pack(in ? kInner : kOuter), Read32(ctx, x, y)) << x << "," << y << " b" << c.border;
      }
  }
  EXPECT_TRUE(icons.calls.empty());
}

TEST_F(SignFrameTest, PlainFrameRefusesImagesItCannotFill) {
  // 24-bit, or 32-bit rows with padding: nothing is written.
  TestContext32 ctx;
  ASSERT_TRUE(ctx.tq7POffscreen::Create(10, 4, 24, tq7POffscreen::clrTypeRGB, 1));
  imaging_test::Zero(ctx);
  EXPECT_EQ(kSignFrameFailed, DrawSignFrame(kOuter, kInner, ctx, recti(0, 0, 10, 4), 0, 1));
  EXPECT_EQ(0u, imaging_test::Read24(ctx, 5, 2));
  ASSERT_TRUE(ctx.tq7POffscreen::Create(3, 4, 32, tq7POffscreen::clrTypeRGB, 16));
  imaging_test::Zero(ctx);
  EXPECT_EQ(kSignFrameFailed, DrawSignFrame(kOuter, kInner, ctx, recti(0, 0, 3, 4), 0, 1));
  EXPECT_EQ(0u, Read32(ctx, 1, 1));
}

TEST_F(SignFrameTest, NinePiecesAtTheirSizesAndPlaces) {
  TestContext32 ctx;
  MakeRgb(ctx, 100, 40);
  imaging_test::Zero(ctx);
  ASSERT_EQ(0, DrawSignFrame(kOuter, kInner, ctx, recti(0, 0, 100, 40), 1, 10));
  EXPECT_EQ((std::vector<int32>{24266, 24267, 24260, 24261, 24265, 24259, 24263, 24264, 24262}), icons.calls);
  const std::map<int32, recti> expect = {
      {24266, recti(0, 0, 10, 10)}, {24267, recti(0, 0, 10, 10)}, {24260, recti(0, 0, 10, 10)},
      {24261, recti(0, 0, 10, 10)}, {24265, recti(0, 0, 80, 10)}, {24259, recti(0, 0, 80, 10)},
      {24263, recti(0, 0, 10, 20)}, {24264, recti(0, 0, 10, 20)}, {24262, recti(0, 0, 80, 20)}};
  EXPECT_EQ(expect, icons.sizes);
  EXPECT_EQ(std::set<int32>{1}, icons.bypassDuringDraw);
  EXPECT_EQ(0, icons.bypass);
  // The centre's left column is the inner marker, its right column the outer
  // one: recoloured to the two frame colours.
  EXPECT_EQ(Pack(kInner), Read32(ctx, 10, 15));
  EXPECT_EQ(Pack(kOuter), Read32(ctx, 89, 15));
  // Top-right corner piece at (90, 0): its transparent corner takes the
  // outer colour bytes with alpha 0.
  EXPECT_EQ(Pack(kOuter) & 0xFFFFFFu, Read32(ctx, 90, 0));
  imaging_test::DumpPng("sign_frame_1", ctx);
}

TEST_F(SignFrameTest, BlueGreenRedImageGetsTheColoursItAskedFor) {
  TestContext32 ctx;
  ASSERT_EQ(1, ctx.Create(40, 30, 1));  // blue-green-red
  ASSERT_EQ(0, DrawSignFrame(kOuter, kInner, ctx, recti(0, 0, 40, 30), 1, 8));
  EXPECT_EQ(Pack(kInner), Read32(ctx, 8, 15));
  EXPECT_EQ(Pack(kOuter), Read32(ctx, 31, 15));
}

TEST_F(SignFrameTest, MissingTemplateStopsAfterEarlierPieces) {
  TestContext32 ctx;
  MakeRgb(ctx, 50, 30);
  imaging_test::Zero(ctx);
  icons.failing.insert(24265);  // the top edge, fifth in order
  EXPECT_EQ(kSignFrameFailed, DrawSignFrame(kOuter, kInner, ctx, recti(0, 0, 50, 30), 2, 5));
  EXPECT_EQ(5u, icons.calls.size());
  EXPECT_EQ(Pack(kInner), Read32(ctx, 0, 2));  // first corner drawn
  EXPECT_EQ(0u, Read32(ctx, 20, 2));           // top edge not
  EXPECT_EQ(0, icons.bypass);
  SetSignTemplateIcons(nullptr);
  EXPECT_EQ(kSignFrameFailed, DrawSignFrame(kOuter, kInner, ctx, recti(0, 0, 50, 30), 1, 5));
}

TEST_F(SignFrameTest, WideBorderSkipsEmptyPieces) {
  TestContext32 ctx;
  MakeRgb(ctx, 20, 20);
  ASSERT_EQ(0, DrawSignFrame(kOuter, kInner, ctx, recti(0, 0, 20, 20), 1, 10));
  EXPECT_EQ(4u, icons.calls.size());  // only the corners have area
  icons.calls.clear();
  ASSERT_EQ(0, DrawSignFrame(kOuter, kInner, ctx, recti(0, 0, 20, 20), 1, 15));
  EXPECT_EQ(4u, icons.calls.size());
}

TEST_F(SignFrameTest, RecolourRules) {
  const uint8 A[4] = {100, 150, 200, 120};
  const uint8 B[4] = {20, 40, 60, 250};
  SetSignFrameColors(A, B);
  tq7POffscreen img;
  ASSERT_TRUE(img.Create(6, 1, 32, tq7POffscreen::clrTypeRGB, 1));
  Write32(img, 0, 0, 0x00123456);              // transparent
  Write32(img, 1, 0, 0x80982860);              // inner marker, alpha 128
  Write32(img, 2, 0, 0xFF78F0F8);              // outer marker, opaque
  Write32(img, 3, 0, 0x40010203);              // other, alpha 64
  Write32(img, 4, 0, 0xFF00FFFF);              // off-template: t far above 1
  Write32(img, 5, 0, 0xFF982860 + 0x0000004C); // between the markers (b0 = 0xAC)
  RecolorSignTemplate(img);
  EXPECT_EQ(0x00C89664u, Read32(img, 0, 0));
  EXPECT_EQ(0x803C2814u, Read32(img, 1, 0));
  EXPECT_EQ(0x78C89664u, Read32(img, 2, 0));
  EXPECT_EQ(uint32(int(64 / 255.0 * 120)) << 24 | 0xC89664u, Read32(img, 3, 0));
  // Clamped instead of wrapped: byte 2 goes above 255, alpha below 0.
  uint32 off = Read32(img, 4, 0);
  double t = ((0xFF - 0x60) / 152.0 + (0xFF - 0x28) / 200.0 - (0 - 0x98) / 32.0) / 3.0;
  ASSERT_GT(t * 200 + (1 - t) * 60, 255.0);
  ASSERT_LT(t * 120 + (1 - t) * 250, 0.0);
  EXPECT_EQ(uint32(int(t * 100 + (1 - t) * 20)), off & 0xFF);
  EXPECT_EQ(255u, (off >> 16) & 0xFF);
  EXPECT_EQ(0u, off >> 24);
  double t5 = (0x4C / 152.0) / 3.0;
  uint32 mid = Read32(img, 5, 0);
  EXPECT_EQ(uint32(int(t5 * 100 + (1 - t5) * 20)), mid & 0xFF);
  EXPECT_EQ(uint32(int(t5 * 120 + (1 - t5) * 250)), mid >> 24);
}

}  // namespace
