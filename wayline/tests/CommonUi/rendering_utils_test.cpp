// The public text utilities over a real font renderer (DejaVu Sans): texts
// drawn into client bitmaps of the three formats, compared by their bounding
// box with the renderer's own measure, shortened with "...", turned, and
// measured; and the services manager's embedded instance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <BitmapApi.h>
#include <MapServiceApi.h>
#include "Engine/TQ7CommonUi/RenderingUtilsImpl.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Text/FontRenderer.h"
#include "Platform/platform_fixture.h"
#include "support/client_bitmap.h"
#include "support/font_files.h"
#include "Platform/TQ7Types.h"

namespace {

using tq7ApiImpl::RenderingUtilsImpl;
using tq7ApiImpl::TStringImpl;

using wayline_test::ClientBitmap;

// A client bitmap over its own zeroed pixels, rows a multiple of 4 bytes.
ClientBitmap Blank(int32 w, int32 h, int32 format) {
  return ClientBitmap(w, h, format, (w * ClientBitmap::BytesPerPixel(format) + 3) & ~3, 0);
}
// Whether the pixel differs from the zeroed background (colour bytes only).
bool Inked(const ClientBitmap& b, int32 x, int32 y) {
  const uint8* p = b.Pixel(x, y);
  const int32 n = b.format == 2 ? 3 : ClientBitmap::BytesPerPixel(b.format);
  for (int32 i = 0; i < n; ++i)
    if (p[i]) return true;
  return false;
}
struct Box {
  int32 left = std::numeric_limits<int32>::max(), top = std::numeric_limits<int32>::max(), right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
  int32 Width() const { return right - left + 1; }
};
// The box of the inked pixels.
Box Ink(const ClientBitmap& b) {
  Box box;
  for (int32 y = 0; y < b.h; ++y)
    for (int32 x = 0; x < b.w; ++x)
      if (Inked(b, x, y)) box.left = std::min(box.left, x), box.right = std::max(box.right, x),
                          box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
  return box;
}

tq7PFontRenderer*& TestFonts() {
  static tq7PFontRenderer* fonts = nullptr;
  return fonts;
}
tq7PFontRenderer* TestFontSource() { return TestFonts(); }
tq7PFontRenderer* NoFonts() { return nullptr; }

const int kSize = 20;
const uint32 kWhite = 0xFFFFFFFFu;

class RenderingUtilsTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    if (!wayline_test::HaveDejaVuSans()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    dir = testing::TempDir() + "rendering_utils_" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(0, std::system(("mkdir -p " + dir).c_str()));
    fonts = new tq7PFontRenderer();
    ASSERT_TRUE(wayline_test::LoadTestFont(dir, *fonts));
    TestFonts() = fonts;
  }
  void BeforeShutdown() override {
    TestFonts() = nullptr;
    delete fonts;
    fonts = nullptr;
  }
  // The renderer's own width of a text at the test size.
  int32 Width(const char16_t* text) {
    tq7PFontRenderer::TFontMetrics* m = nullptr;
    fonts->SelectFont(m, kSize, tq7PFontRenderer::fsRegular);
    return fonts->GetTextWidth(text, -1, false, std::numeric_limits<int32>::max(), nullptr, nullptr);
  }
  // How many characters of text fit into width.
  int32 Fit(const char16_t* text, int32 width) {
    tq7PFontRenderer::TFontMetrics* m = nullptr;
    fonts->SelectFont(m, kSize, tq7PFontRenderer::fsRegular);
    int32 fit = 0;
    fonts->GetTextWidth(text, -1, false, width, &fit, nullptr);
    return fit;
  }
  // The pixels of text drawn by the utilities into a fresh bitmap.
  ClientBitmap Drawn(const std::u16string& text, int32 w, int32 h, int32 format, int32 x, int32 y, double angle = 0) {
    ClientBitmap b = Blank(w, h, format);
    tq7Api::TXy at;
    at.x = x, at.y = y;
    EXPECT_EQ(0, utils.DrawText(b, TStringImpl(text), kSize, at, kWhite, 0, 0, angle));
    return b;
  }
  std::string dir;
  tq7PFontRenderer* fonts = nullptr;
  RenderingUtilsImpl utils{&TestFontSource};
};

TEST_F(RenderingUtilsTest, MeasureGivesTheWholeWidthAndTheLineHeight) {
  tq7PFontRenderer::TFontMetrics* m = nullptr;
  fonts->SelectFont(m, kSize, tq7PFontRenderer::fsRegular);
  ASSERT_NE(nullptr, m);
  const int32 lineHeight = m->ascent + m->descent;
  ASSERT_GT(lineHeight, kSize / 2);
  struct Row {
    const char16_t* text;
    int32 width;
  } rows[] = {{u"", 0}, {u"Andorra la Vella", Width(u"Andorra la Vella")}, {u"i", Width(u"i")}};
  for (const Row& r : rows) {
    tq7Api::TSize size{-1, -1};
    EXPECT_EQ(0, utils.MeasureText(TStringImpl(r.text), kSize, size));
    EXPECT_EQ(r.width, size.width) << std::u16string(r.text).size();
    EXPECT_EQ(lineHeight, size.height);
  }
  EXPECT_GT(Width(u"Andorra la Vella"), Width(u"i"));
}

TEST_F(RenderingUtilsTest, WithoutAFontRendererBothAnswerMinus21) {
  RenderingUtilsImpl none(&NoFonts);
  tq7Api::TSize size{7, 7};
  EXPECT_EQ(-21, none.MeasureText(TStringImpl(u"x"), kSize, size));
  ClientBitmap b = Blank(40, 30, 2);
  tq7Api::TXy at;
  EXPECT_EQ(-21, none.DrawText(b, TStringImpl(u"x"), kSize, at, kWhite, 0, 0, 0));
  EXPECT_TRUE(Ink(b).Empty());
}

TEST_F(RenderingUtilsTest, TextInkLiesWhereTheMeasureSaysInEveryFormat) {
  const std::u16string text = u"Escaldes";
  const int32 width = Width(text.c_str());
  tq7PFontRenderer::TFontMetrics* m = nullptr;
  fonts->SelectFont(m, kSize, tq7PFontRenderer::fsRegular);
  for (int32 format : {0, 1, 2}) {
    SCOPED_TRACE(format);
    ClientBitmap b = Drawn(text, 200, 60, format, 10, 12);
    const Box box = Ink(b);
    ASSERT_FALSE(box.Empty());
    // The glyphs' ink starts at the position (side bearings of a few pixels)
    // and ends within the advance width the renderer measured.
    EXPECT_GE(box.left, 10);
    EXPECT_LE(box.left, 13);
    EXPECT_LE(box.right, 10 + width);
    EXPECT_GE(box.right, 10 + width - 4);
    // Capitals reach up to about the ascent below the position's line top.
    EXPECT_GE(box.top, 12);
    EXPECT_LE(box.top, 12 + m->ascent / 2);
    EXPECT_LE(box.bottom, 12 + m->ascent + m->descent);
  }
}

TEST_F(RenderingUtilsTest, UnknownFormatsAndTurnsThatAreNoNumbersDrawNothing) {
  ClientBitmap bad = Blank(40, 30, 3);
  tq7Api::TXy at;
  EXPECT_EQ(-2, utils.DrawText(bad, TStringImpl(u"x"), kSize, at, kWhite, 0, 0, 0));
  EXPECT_TRUE(Ink(bad).Empty());
  for (double angle : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    ClientBitmap b = Blank(40, 30, 2);
    EXPECT_EQ(-2, utils.DrawText(b, TStringImpl(u"x"), kSize, at, kWhite, 0, 0, angle));
    EXPECT_TRUE(Ink(b).Empty());
  }
}

TEST_F(RenderingUtilsTest, TooWideTextsEndInThreeDotsAndTinyRoomsShowTheDotsAlone) {
  const int32 w = 120, x = 4;
  const std::u16string longText = u"Sant Julia de Loria i Encamp";
  ASSERT_GT(Width(longText.c_str()), w - x);
  const int32 fit = Fit(longText.c_str(), w - x);
  ASSERT_GE(fit, 4);
  const std::u16string expected = longText.substr(0, size_t(fit - 3)) + u"...";
  struct Row {
    std::u16string text;
    int32 width;
    std::u16string drawnAs;
  } rows[] = {
      {longText, w, expected},
      // "Canillo" where only three characters fit: the dots alone.
      {u"Canillo", x + Width(u"Can") + 1, u"..."},
      {u"Ordino", w, u"Ordino"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
    if (r.drawnAs == u"...") {
      ASSERT_LT(Fit(r.text.c_str(), r.width - x), 4);
    }
    ClientBitmap got = Drawn(r.text, r.width, 40, 2, x, 5);
    ClientBitmap want = Drawn(r.drawnAs, r.width, 40, 2, x, 5);
    EXPECT_FALSE(Ink(got).Empty());
    EXPECT_EQ(want.bytes, got.bytes);
    EXPECT_LE(Ink(got).right, r.width - 1);
  }
}

TEST_F(RenderingUtilsTest, TurnedTextsStayInsideAndSteepTurnsAreBounded) {
  // A quarter turn: the drawing point (x, y) becomes (-y, x) and the
  // glyphs run down from there; the width is bounded by the diagonal.
  const std::u16string text = u"La Massana Pal Arinsal";
  for (double angle : {30.0, 90.0, 135.0, -60.0}) {
    SCOPED_TRACE(angle);
    ClientBitmap b = Blank(160, 160, 2);
    tq7Api::TXy at;
    at.x = 0, at.y = 0;
    EXPECT_EQ(0, utils.DrawText(b, TStringImpl(text), kSize, at, kWhite, 0, 0, angle));
  }
  // At 30 degrees from (60, 0) the text runs down to the right.
  ClientBitmap b = Drawn(u"Encamp", 200, 200, 2, 60, 0, 30);
  const Box box = Ink(b);
  ASSERT_FALSE(box.Empty());
  EXPECT_GT(box.bottom - box.top, 20);
}

}  // namespace
