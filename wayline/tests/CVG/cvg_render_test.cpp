// CVG renderings compared pixel for pixel with the same cairo calls made
// directly, in every body kind; the renderings are also written as PNG files.
#include <cmath>

#include "cvg_fixture.h"
#include "cvg_scenes.h"

using namespace cvgtest;

namespace {

class CVGRenderTest : public CVGTest {};

// Draws each scene at twice its nominal width in both directions and compares it with the same
// drawing made by cairo at scale 2. The body kinds differ in how the operations are stored, not in
// what they draw, so one reference serves all three.
TEST_F(CVGRenderTest, MatchesDirectCairoInEveryKind) {
  for (const Scene& scene : Scenes()) {
    for (int kind = 0; kind <= 2; ++kind) {
      SCOPED_TRACE(std::string(scene.name) + " kind " + std::to_string(kind));
      Writer w(kind);
      w.Size(scene.w, scene.h);
      scene.write(w);
      if (!scene.ended) w.Eof();
      const int out = 2 * int(scene.w);
      ASSERT_TRUE(Render(w.File(), float(out), float(out)));
      ASSERT_EQ(out, bitmap.GetWidth());
      std::vector<uint8> expect = Reference(out, out, 2, 2, scene.draw);
      std::vector<uint8> got = Pixels();
      ASSERT_EQ(expect.size(), got.size());
      size_t diff = 0;
      for (size_t i = 0; i < got.size(); ++i) diff += got[i] != expect[i];
      EXPECT_EQ(0u, diff);
      // Something was drawn.
      size_t drawn = 0;
      // Starts at the first alpha byte. Two empty pictures would match as well, so more than a
      // tenth of the pixels must have some alpha: 32 by 32 pixels are 4096 bytes, and 4096 / 40 =
      // 102 of 1024 pixels.
      for (size_t i = 3; i < got.size(); i += 4) drawn += got[i] != 0;
      EXPECT_GT(drawn, got.size() / 40);
      if (kind == 1) Dump(std::string("cvg_") + scene.name);
    }
  }
}

// The bitmap's colour type fixes its byte order: a red-first bitmap gets
// the same rendering as a blue-first one with red and blue in its order,
// partly covered and bled pixels and gradients included.
TEST_F(CVGRenderTest, PixelsFollowTheBitmapsColourType) {
  // Red and blue differ in 0xC8280A, so a swap shows. Blue-first memory holds 0A 28 C8 FF and
  // red-first memory C8 28 0A FF, which Pixel gives as 0xFFC8280A and 0xFF0A28C8. At scale 3 the
  // circle's centre 4,4 falls on 12,12.
  Writer w(1);
  w.Size(8, 8).Circle(kFillColor | kStrokeNone | kAllDefaults, 4, 4, 3).U32(0xC8280A).Eof();
  ASSERT_TRUE(Render(w.File(), 24, 24));
  EXPECT_EQ(0xFFC8280Au, Pixel(bitmap, 12, 12)) << "bytes blue, green, red, alpha";
  ASSERT_TRUE(bitmap.Create(24, 24, 32, tq7POffscreen::clrTypeRGB, 4));
  ASSERT_TRUE(Render(w.File(), 24, 24));
  ASSERT_EQ(tq7POffscreen::clrTypeRGB, bitmap.GetColorType());
  EXPECT_EQ(0xFF0A28C8u, Pixel(bitmap, 12, 12)) << "bytes red, green, blue, alpha";

  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.name);
    Writer sw(2);
    sw.Size(scene.w, scene.h);
    scene.write(sw);
    if (!scene.ended) sw.Eof();
    const float side = float(2 * int(scene.w));
    ASSERT_TRUE(bitmap.Create(1, 1, 32, tq7POffscreen::clrTypeBGR, 1));
    ASSERT_TRUE(Render(sw.File(), side, side));
    const std::vector<uint8> blueFirst = Pixels();
    ASSERT_TRUE(bitmap.Create(1, 1, 32, tq7POffscreen::clrTypeRGB, 1));
    ASSERT_TRUE(Render(sw.File(), side, side));
    const std::vector<uint8> redFirst = Pixels();
    ASSERT_EQ(blueFirst.size(), redFirst.size());
    size_t coloured = 0, differ = 0;
    for (size_t i = 0; i < redFirst.size(); i += 4) {
      // Counts the pixels that can reveal a missing swap; black and grey ones look the same in
      // both byte orders.
      coloured += blueFirst[i + 3] != 0 && blueFirst[i] != blueFirst[i + 2];
      const uint8 swapped[4] = {blueFirst[i + 2], blueFirst[i + 1], blueFirst[i], blueFirst[i + 3]};
      differ += std::memcmp(swapped, &redFirst[i], 4) != 0;
    }
    EXPECT_EQ(0u, differ);
    if (std::string(scene.name).find("gradient") != std::string::npos) {
      EXPECT_GT(coloured, 0u) << "red and blue differ somewhere";
    }
  }
}

// The old header has no kind byte and its body is read as kind 1, so the same operations behind
// either header must give equal pixels.
TEST_F(CVGRenderTest, OldHeaderRendersAsLite) {
  Writer old(1, true), lite(1);
  for (Writer* w : {&old, &lite}) {
    w->Size(8, 8).Circle(kFillColor | kStrokeNone | kAllDefaults, 4, 4, 3).U32(0x0080FF).Eof();
  }
  ASSERT_TRUE(Render(lite.File(), 24, 24));
  std::vector<uint8> a = Pixels();
  ASSERT_TRUE(Render(old.File(), 24, 24));
  EXPECT_EQ(a, Pixels());
}

// The scale is 48 / 16 = 3, so the rectangle from 2 to 6 fills pixels 6 to 17 in both directions.
// Its edges fall on pixel borders, so no pixel is partly covered and those outside keep the
// initial white with alpha 0.
TEST_F(CVGRenderTest, LargerSizesScaleTheDrawing) {
  Writer w(1);
  w.Size(16, 16).Rect(kFillBlack | kStrokeNone | kAllDefaults, 2, 2, 4, 4).Eof();
  ASSERT_TRUE(Render(w.File(), 48, 48));
  ASSERT_EQ(48, bitmap.GetWidth());
  ASSERT_EQ(48, bitmap.GetHeight());
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      bool inside = x >= 6 && x < 18 && y >= 6 && y < 18;
      ASSERT_EQ(inside ? 0xFF000000u : 0x00FFFFFFu, Pixel(bitmap, x, y)) << x << "," << y;
    }
  }
  Dump("cvg_scaled_48");
}

// Halves go away from zero on both sides, so -2.5 gives -3, while 0.49 gives 0. The bitmap's size
// follows the same rule: 31.5 makes 32 pixels and 0.5 still makes one.
TEST_F(CVGRenderTest, RequestedSizesRoundHalfAwayFromZero) {
  struct {
    double in;
    int32 out;
  } cases[] = {{31.5, 32}, {31.4, 31}, {0.5, 1}, {0.49, 0}, {-0.5, -1}, {-2.5, -3}, {2.0, 2}};
  for (auto& c : cases) EXPECT_EQ(c.out, TQ7ROUND(c.in)) << c.in;
  Writer w(1);
  w.Size(16, 16).Eof();
  for (float s : {31.5f, 31.4f, 0.5f}) {
    ASSERT_TRUE(Render(w.File(), s, s));
    EXPECT_EQ(TQ7ROUND(s), bitmap.GetWidth());
    EXPECT_EQ(TQ7ROUND(s), bitmap.GetHeight());
  }
}

TEST_F(CVGRenderTest, HalfCoverageIsUnpremultipliedAndBled) {
  // A black rectangle over the left half of the first of three pixels.
  Writer w(1);
  w.Size(3, 2).Rect(kFillBlack | kStrokeNone | kAllDefaults, 0, 0, 0.5, 1).Eof();
  ASSERT_TRUE(Render(w.File(), 3, 2));
  EXPECT_EQ(0x80000000u, Pixel(bitmap, 0, 0));  // colour (255*127 + 255*128 + 64 - 65025)/128 = 0
  EXPECT_EQ(0x00000000u, Pixel(bitmap, 1, 0));  // neighbours: black, alpha 0
  EXPECT_EQ(0x00000000u, Pixel(bitmap, 0, 1));
  EXPECT_EQ(0x00FFFFFFu, Pixel(bitmap, 2, 0));  // untouched
  // Colour bleeds left, right, up and down; this pixel touches the half-covered one just at a
  // corner and stays white.
  EXPECT_EQ(0x00FFFFFFu, Pixel(bitmap, 1, 1));
}

// FinishPixels turns a colour c mixed with the white background into the plain one: (255c + 255a +
// a/2 - 65025) / a for alpha a. In half red a is 128, so 255 gives 32704 / 128 = 255 and 127 gives
// 64 / 128 = 0, and 0x80FF7F7F becomes 0x80FF0000. The transparent neighbours then take that
// colour and keep alpha 0; an opaque pixel passes nothing on.
TEST_F(CVGRenderTest, FinishPassTable) {
  struct Case {
    const char* what;
    std::vector<uint32_t> in;  // a row of pixels
    std::vector<uint32_t> out;
  } cases[] = {
      {"opaque bleeds nothing", {0xFF102030, 0x00FFFFFF}, {0xFF102030, 0x00FFFFFF}},
      {"transparent stays", {0x00FFFFFF, 0x00FFFFFF}, {0x00FFFFFF, 0x00FFFFFF}},
      {"half black", {0x807F7F7F, 0x00FFFFFF}, {0x80000000, 0x00000000}},
      {"half red", {0x80FF7F7F, 0x00FFFFFF}, {0x80FF0000, 0x00FF0000}},
      // Premultiplied values below the white background clamp to 0 instead
      // of wrapping.
      {"below the background", {0x0A000000, 0xFF000000}, {0x0A000000, 0xFF000000}},
      {"last neighbour wins", {0x80FF7F7F, 0x00FFFFFF, 0x807F7FFF},
       {0x80FF0000, 0x000000FF, 0x800000FF}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> px = c.in;
    // A single row, with a stride of four bytes per pixel. Pixels are finished from left to right
    // and a later one overwrites: in the last case the middle pixel first takes red from its left,
    // then blue from its right.
    CCVGRenderer::FinishPixels(reinterpret_cast<uint8*>(px.data()), int32(px.size()), 1,
                               int32(px.size() * 4));
    EXPECT_EQ(c.out, px);
  }
  // Above and below.
  uint32_t col[3] = {0x00FFFFFF, 0x807F7F7F, 0x00FFFFFF};
  CCVGRenderer::FinishPixels(reinterpret_cast<uint8*>(col), 1, 3, 4);
  EXPECT_EQ(0u, col[0]);
  EXPECT_EQ(0u, col[2]);
}

// The numbers in the records are operation codes, such as 21 for Rect and 22 for Circle. An image
// that just stops after its rectangle fails too, because the end operation is required, and the
// record then names the rectangle.
TEST_F(CVGRenderTest, BadImagesFailWithTheirRecords) {
  struct Case {
    const char* what;
    std::function<void(Writer&)> ops;
    const char* record;
  } cases[] = {
      {"no end operation", [](Writer& w) { w.Rect(kFillBlack | kAllDefaults, 0, 0, 1, 1); },
       "Error parsing operation type: 21"},
      {"operation code 40", [](Writer& w) { w.Op(40).Eof(); },
       "File Platform/CVGRenderer, Func"},
      {"path command in the sequence", [](Writer& w) { w.Op(7).Eof(); },
       "Error handling operation type 7"},
      {"truncated shape", [](Writer& w) { w.Op(22).U16(kAllDefaults).Num(1); },
       "Error parsing operation type: 22"},
      {"sub-command 21 in a path",
       [](Writer& w) { w.Path(kAllDefaults).U8(7).Nums({1, 1}).U8(21).Eof(); },
       "Error handling operation type 21"},
      {"unknown paint reference",
       [](Writer& w) { w.Rect(kFillRef | kStrokeNone | kAllDefaults, 0, 0, 4, 4).U32(23).Eof(); },
       "File Platform/IGraphicsElement"},
      {"paint reference past the image",
       [](Writer& w) { w.Rect(kFillRef | kStrokeNone | kAllDefaults, 0, 0, 4, 4).U32(5000).Eof(); },
       "Error parsing operation type: 21"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(1);
    w.Size(8, 8);
    c.ops(w);
    log->lines.clear();
    EXPECT_FALSE(Render(w.File(), 8, 8));
    EXPECT_EQ(1, log->Count(c.record));
  }
  log->lines.clear();
  Writer w(1);
  // Code 40 leaves a second record as well; a table entry checks one, so the image is rendered
  // again for the other.
  w.Size(8, 8).Op(40).Eof();
  EXPECT_FALSE(Render(w.File(), 8, 8));
  EXPECT_EQ(1, log->Count("Error reading (handeling )operation type 40"));
}

TEST_F(CVGRenderTest, UnusableInputsFail) {
  Writer good(1);
  good.Size(8, 8).Eof();
  // Unknown body kind.
  Bytes file = good.File();
  // The kind is the last of the 23 header bytes, at offset 22. ReadCVGHeader lets unknown kinds
  // through, so the refusal comes from the renderer, which has no image stream afterwards.
  file[22] = 5;
  EXPECT_FALSE(Render(file, 8, 8));
  EXPECT_EQ(nullptr, renderer->GetImageStream());
  // Not a CVG file.
  EXPECT_FALSE(Render(Bytes{1, 2, 3}, 8, 8));
  // Bitmaps of another depth.
  ASSERT_TRUE(bitmap.Create(4, 4, 16, 0, 1));
  EXPECT_FALSE(Render(good.File(), 8, 8));
  ASSERT_TRUE(bitmap.Create(4, 4, 32, 0, 1));
  EXPECT_TRUE(Render(good.File(), 8, 8));
  // Too wide for cairo's 16-bit sizes, or no size at all.
  EXPECT_FALSE(Render(good.File(), 9000, 1));
  // 1e10 and NaN have no int32 value, and converting such a float is undefined in C++, so they
  // can't be judged after rounding.
  EXPECT_FALSE(Render(good.File(), 1e10f, 8));
  EXPECT_FALSE(Render(good.File(), 8, std::nanf("")));
  EXPECT_FALSE(Render(good.File(), -4, 8));
}

// Images whose numbers would take cairo beyond its fixed-point device space
// (or nowhere at all) fail the rendering instead of crashing or hanging.
TEST_F(CVGRenderTest, ShapesBeyondCairosRangeFailTheRendering) {
  // Cairo's 24.8 fixed-point coordinates end near 8388608. A radius of 1e7 is already past that;
  // the ellipse gets there by scaling, 300 * 30000 = 9e6, since the compact numbers of kind 1 end
  // at 41943.03. The raw floats of kind 0 carry the larger values, infinity and NaN. A nominal
  // size of 1.2e-25 makes the scale itself huge, 16 / 1.2e-25 or about 1.3e26.
  struct Case {
    const char* what;
    int kind;
    double w, h;
    std::function<void(Writer&)> ops;
    const char* record;  // null: any failure
  } cases[] = {
      {"circle of radius 1e7", 0, 8, 8, [](Writer& w) { w.Circle(kFillBlack | kStrokeNone | kAllDefaults, 0, 0, 1e7).Eof(); },
       "Error parsing operation type: 22"},
      {"ellipse scaled far out", 1, 8, 8,
       [](Writer& w) { w.Op(2).Nums({30000, 30000}).Ellipse(kFillBlack | kStrokeNone | kAllDefaults, 4, 4, 300, 2).Eof(); },
       "Error parsing operation type: 23"},
      {"polygon point of 1e21", 0, 32, 32,
       [](Writer& w) { w.Poly(25, kFillBlack | kStrokeNone | kAllDefaults, {{8, 1e21f}, {1.16e27f, 0}}).Eof(); },
       "Error parsing operation type: 25"},
      {"infinite line end", 0, 8, 8,
       [](Writer& w) { w.Line(kFillNone | kStrokeNone | kAllDefaults, 0, 0, INFINITY, 1).Eof(); },
       "Error parsing operation type: 24"},
      {"relative curve out of range", 0, 8, 8,
       [](Writer& w) { w.Path(kFillBlack | kStrokeNone | kAllDefaults).U8(7).Nums({1, 1}).U8(16).Count(1).Nums({0, 0, 0, 0, 9e6, 0}).PathEnd().Eof(); },
       "Error parsing operation type: 30"},
      {"stroke wider than the device space", 0, 8, 8,
       [](Writer& w) { w.Line(kFillNone | kStrokeBlack | (kAllDefaults & ~kDefStrokeWidth), 0, 0, 4, 4).Num(3e6).Eof(); },
       "Error parsing operation type: 24"},
      {"path count not a number", 0, 8, 8,
       [](Writer& w) { w.Path(kFillBlack | kStrokeNone | kAllDefaults).U8(7).Nums({1, 1}).U8(9).Num(NAN).Nums({2, 2}).PathEnd().Eof(); },
       nullptr},
      {"path count beyond the image", 0, 8, 8,
       [](Writer& w) { w.Path(kFillBlack | kStrokeNone | kAllDefaults).U8(7).Nums({1, 1}).U8(9).Num(3.4e10).Nums({2, 2}).PathEnd().Eof(); },
       nullptr},
      {"nominal size 1.2e-25", 0, 1.2e-25, 1.2e-25, [](Writer& w) { w.Circle(kFillBlack | kStrokeNone | kAllDefaults, 4, 4, 2).Eof(); },
       nullptr},
      {"negative nominal width", 1, -8, 8, [](Writer& w) { w.Eof(); }, nullptr},
      {"zero nominal height", 1, 8, 0, [](Writer& w) { w.Eof(); }, nullptr},
      {"infinite nominal width", 0, INFINITY, 8, [](Writer& w) { w.Eof(); }, nullptr},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(c.kind);
    w.Size(c.w, c.h);
    c.ops(w);
    log->lines.clear();
    EXPECT_FALSE(Render(w.File(), 16, 16));
    if (c.record) {
      EXPECT_EQ(1, log->Count(c.record));
    }
  }
  // Large shapes within the range are drawn as before; a negative path
  // count draws no segments.
  Writer big(0);
  // The rectangle runs from -1000 to 2000 and is scaled by 1000, so it ends at 2e6 device units,
  // inside cairo's range. A range check set too tight would fail here.
  big.Size(8, 8).Op(2).Nums({1000, 1000}).Rect(kFillBlack | kStrokeNone | kAllDefaults, -1000, -1000, 3000, 3000);
  big.Path(kFillBlack | kStrokeNone | kAllDefaults).U8(7).Nums({1, 1}).U8(9).Num(-5).PathEnd().Eof();
  ASSERT_TRUE(Render(big.File(), 8, 8));
  EXPECT_EQ(255u, Pixels()[3]);
  // The inputs a fuzzer found (hex; rendered at the sizes it used).
  struct Found {
    const char* hex;
    float size;
  } found[] = {
      {"10000000517569626c6f2e637667207665722e318c808c8019090002000000000000415a005a626c6f6f6c6f0c00001f", 32},
      {"0a000000517569626c6f2e637667020000000000002500018e16161616161616161616163b517569626c6f2e6376", 16},
      {"0a000000517569626c6f2e6376670200000000ed0000000000018c00006150160000000f640202020202ffff0f64", 16},
      {"0a000000517569626c6f2e637667020000000099000000000000018c808c801e9c030781517516dc0980d010000000517569637667"
       "207660a5000020766572808c8019",
       16},
  };
  for (const Found& f : found) {
    SCOPED_TRACE(f.hex);
    Bytes file;
    // Takes two digits for each byte; testing h[1] as well ends the loop at the terminator even
    // after an odd digit.
    for (const char* h = f.hex; h[0] && h[1]; h += 2) file.push_back(uint8(std::stoi(std::string(h, 2), nullptr, 16)));
    EXPECT_FALSE(Render(file, f.size, f.size));
  }
}

TEST_F(CVGRenderTest, LaterRenderingsReuseStreamAndMemory) {
  Writer w(2);
  w.Size(16, 16).Path(kFillColor | kStrokeBlack | kAllDefaults)
      .U8(7).Nums({2, 2}).U8(9).Count(2).Nums({14, 2, 8, 14}).U8(19).PathEnd()
      .U32(0x00FF00).Eof();
  // The first rendering may create the stream and grow buffers, so memory usage is read after it;
  // from then on the same image must add nothing. Render deletes its input stream before it
  // returns, so that one is in neither figure.
  ASSERT_TRUE(Render(w.File(), 32, 32));
  ICVGImageStream* stream = renderer->GetImageStream();
  tq7PMemMgr* mm = tq7Platform::Get()->GetMemMgr();
  uint32 before = mm->GetUsage();
  std::vector<uint8> first = Pixels();
  ASSERT_TRUE(Render(w.File(), 32, 32));
  EXPECT_EQ(before, mm->GetUsage());
  EXPECT_EQ(stream, renderer->GetImageStream());
  EXPECT_EQ(first, Pixels());
  // The surface over the bitmap is gone once the call returns.
  EXPECT_FALSE(renderer->GetContext().IsReady());
}

// CCVGMgr draws with the renderer given to SetShared and fails while there is none.
TEST_F(CVGRenderTest, ManagerUsesTheSharedRenderer) {
  Writer w(1);
  w.Size(4, 4).Rect(kFillBlack | kStrokeNone | kAllDefaults, 0, 0, 4, 4).Eof();
  tq7PBinMem* s = NewStream(w.File());
  const float size[2] = {4, 4};
  CCVGMgr none;
  CCVGRenderer::SetShared(nullptr);
  EXPECT_FALSE(none.RenderCVG(bitmap, *s, size));
  CCVGRenderer::SetShared(renderer);
  // The refused call may have moved the read position, and the header has to be read from the
  // start.
  s->SeekToBegin();
  EXPECT_TRUE(none.RenderCVG(bitmap, *s, size));
  EXPECT_EQ(0xFF000000u, Pixel(bitmap, 3, 3));
  // TearDown deletes the renderer, so the shared pointer must not outlive this test.
  CCVGRenderer::SetShared(nullptr);
  delete s;
}

}  // namespace

namespace {

// The target is a system image here and must still be one afterwards, resized to 8 by 8. At scale
// 2 the rectangle covers columns 0 to 3, so column 1 is blue and column 6 stays white with alpha
// 0.
TEST_F(CVGRenderTest, SystemImagesAreDrawnToo) {
  Writer w(1);
  w.Size(4, 4).Rect(kFillColor | kStrokeNone | kAllDefaults, 0, 0, 2, 4).U32(0x0000FF).Eof();
  tq7POffscreen sys;
  ASSERT_TRUE(sys.CreateSys(1, 1, 32));
  tq7PBinMem* s = NewStream(w.File());
  const float size[2] = {8, 8};
  ASSERT_TRUE(renderer->RenderCVG(sys, *s, size));
  delete s;
  ASSERT_TRUE(sys.IsSysOffscreen());
  ASSERT_EQ(8, sys.GetWidth());
  sys.Lock();
  EXPECT_EQ(0xFF0000FFu, Pixel(sys, 1, 1));
  EXPECT_EQ(0x00FFFFFFu, Pixel(sys, 6, 1));
  sys.Unlock();
}

}  // namespace
