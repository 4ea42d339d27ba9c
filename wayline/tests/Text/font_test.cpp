// The glyph renderer over FreeType with DejaVu faces and range files made
// here; drawings are compared with FreeType's own bitmaps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Imaging/Offscreen.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/FontRenderer.h"
#include "png_dump.h"
#include "support/capture_log.h"
#include "support/fake_host.h"

namespace {

const std::string kWork = FONT_WORK_DIR;
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// Copies the bytes unchanged; binary mode matters where text mode would translate line ends.
void Copy(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// The end is exclusive: {0x41, 0x5B} covers A to Z, 26 characters.
struct Range {
  uint16 first, last;
};
// A cached font file: magic, version and up to three range tables.
void WriteChf(const std::string& path, const char* magic, int16 version,
              const std::vector<std::vector<Range>>& styles) {
  // Numbers are written as 16-bit values in the machine's byte order. Each table is a count
  // followed by its pairs, so a file with just kBoldCaps has 4 + 2 + 2 + 4 = 12 bytes. Passing
  // fewer styles simply ends the file earlier.
  std::ofstream f(path, std::ios::binary);
  f.write(magic, 4);
  f.write(reinterpret_cast<const char*>(&version), 2);
  for (auto& s : styles) {
    uint16 n = uint16(s.size());
    f.write(reinterpret_cast<const char*>(&n), 2);
    for (auto& r : s) {
      f.write(reinterpret_cast<const char*>(&r.first), 2);
      f.write(reinterpret_cast<const char*>(&r.last), 2);
    }
  }
}

// Glyph indices run on from range to range. The first range holds 0x5F characters and the second
// 0x37, so the third starts at index 0x96. Changing an early range shifts the indices that the
// tests expect for later ones.
const std::vector<Range> kRegular = {{0x20, 0x7F}, {0x591, 0x5C8}, {0x5D0, 0x5EB}, {0x600, 0x700}, {0xFE70, 0xFF00}};
const std::vector<Range> kBoldCaps = {{0x41, 0x5B}};

// Each test loads its own set of files and draws or measures through the one renderer held here.
// Host and log are members, so they must be detached in TearDown before they are destroyed.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::SetExternalFunctions(&host);
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    struct stat st;
    // TearDown still runs after a skip; the renderer pointer is then null, which delete accepts.
    if (::stat(kDejaVu.c_str(), &st) != 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ::mkdir(kWork.c_str(), 0755);
  }
  void TearDown() override {
    // The renderer goes first, while the logger and the platform it was created under still exist.
    delete fonts;
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::SetExternalFunctions(nullptr);
    tq7Platform::Shutdown(0);
  }
  // A folder with Font.sys (and Font-Bold.sys when bold) and Fonts.chf.
  bool Load(const std::string& dir, bool bold, const std::vector<std::vector<Range>>& styles,
            const char* magic = "CHFF", int16 version = 5) {
    std::string d = kWork + "/" + dir;
    ::mkdir(d.c_str(), 0755);
    Copy(kDejaVu, d + "/Font.sys");
    // The work folder survives between runs, so a bold face left by an earlier one would spoil the
    // test that needs it missing.
    std::remove((d + "/Font-Bold.sys").c_str());
    if (bold) Copy(kDejaVuBold, d + "/Font-Bold.sys");
    WriteChf(d + "/Fonts.chf", magic, version, styles);
    std::u16string chf = W(d + "/Fonts.chf"), font = W(d + "/Font.sys");
    tq7PBinFile file(chf.c_str(), 2);
    // Kept across calls, so a test may load several times into the same renderer, also after a
    // rejected file.
    if (!fonts) fonts = new tq7PFontRenderer();
    return fonts->LoadFont(file, font.c_str(), 0, 1.f);
  }
  // The limit is far above any width used here, and the null pointers leave out the fit count and
  // the single widths.
  int32 Width(const std::u16string& s) {
    return fonts->GetTextWidth(s.c_str(), int32(s.size()), false, 100000, nullptr, nullptr);
  }
  wayline_test::FakeHost host;
  wayline_test::CaptureLog log;
  tq7PFontRenderer* fonts = nullptr;
};

// The log counts add up through the test: one version error, one wrong magic, then two bad tables
// make four lines with the shared words.
TEST_F(FontTest, CacheFileChecks) {
  EXPECT_FALSE(Load("v4", true, {kRegular}, "CHFF", 4));
  EXPECT_EQ(1, log.Count("Invalid cached font file version"));
  EXPECT_FALSE(Load("magic", true, {kRegular}, "CHFX", 5));
  // (the version line contains the same words)
  EXPECT_EQ(2, log.Count("Invalid cached font file"));
  // The first range ends before it starts. The ranges of the second table are fine one by one, but
  // together hold 65,535 + 16 = 65,551 characters, more than a 16-bit index can number.
  EXPECT_FALSE(Load("backwards", true, {{{0x41, 0x30}}}));
  EXPECT_FALSE(Load("wrap", true, {{{0, 0xFFFF}, {0, 0x10}}}));
  EXPECT_EQ(4, log.Count("Invalid cached font file"));
  // The bold and italic tables may be missing.
  EXPECT_TRUE(Load("good", true, {kRegular}));
}

TEST_F(FontTest, MissingBoldFaceFallsBackToRegular) {
  ASSERT_TRUE(Load("nobold", false, {kRegular, kBoldCaps}));
  EXPECT_TRUE(fonts->HasFace(0));
  EXPECT_FALSE(fonts->HasFace(1));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 20, tq7PFontRenderer::fsRegular);
  // Measured before the switch, because Width uses whichever font was selected last.
  const int32 regular = Width(u"ABC abc");
  fonts->SelectFont(m, 20, tq7PFontRenderer::fsBold);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(regular, Width(u"ABC abc"));
}

TEST_F(FontTest, CharactersOutsideTheStyleUseTheRegularFace) {
  ASSERT_TRUE(Load("bold", true, {kRegular, kBoldCaps}));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 24, tq7PFontRenderer::fsRegular);
  fonts->SelectFont(m, 24, tq7PFontRenderer::fsBold);
  tq7PFontRenderer::TFontMetrics* regular;
  // Asks for the regular face at the size the bold selection ended up with, so that the pointer
  // can be compared with the one the fallback returns.
  fonts->GetFontMetrics(regular, m->size, tq7PFontRenderer::fsRegular);
  int32 glyph;
  EXPECT_EQ(m, fonts->FindGlyph(u'W', glyph));
  // W is 0x57 and the bold table starts at 0x41, so its index there is 22. The same letter has
  // index 55 in the regular table.
  EXPECT_EQ(22, glyph);
  tq7PFontRenderer::TFontMetrics* lower = fonts->FindGlyph(u'w', glyph);
  ASSERT_NE(nullptr, lower);
  EXPECT_EQ(regular, lower);  // the regular face at the bold size
  // The bold table has no lower case, so the index now counts from the regular table's start at
  // 0x20.
  EXPECT_EQ(0x77 - 0x20, glyph);
  int32 g;
  // Compares four bold letters with four times the regular advance of W; a silent fall back to the
  // regular face would make the two sides equal.
  EXPECT_GT(Width(u"WWWW"), 4 * int32(fonts->GetCharAdvance(regular, u'W', g = 0x57 - 0x20)));  // bold
  // Hebrew letters sit after the points: base = 0x5F + 0x37.
  EXPECT_NE(nullptr, fonts->FindGlyph(0x5D0, glyph));
  EXPECT_EQ(0x5F + 0x37, glyph);
  // No table holds this character, so there is neither a face nor an index.
  EXPECT_EQ(nullptr, fonts->FindGlyph(0x4E00, glyph));
  EXPECT_EQ(-1, glyph);
}

TEST_F(FontTest, WidthsFitCountsAndExtents) {
  ASSERT_TRUE(Load("w", true, {kRegular}));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 30, tq7PFontRenderer::fsRegular);
  int32 widths[4], fit = -1;
  // A length of -1 measures up to the terminator. The limit of 1 pixel affects the fit count, not
  // the total, which still equals the sum of all four widths.
  const int32 total = fonts->GetTextWidth("Wide", -1, true, 1, &fit, widths);
  EXPECT_EQ(0, fit);
  EXPECT_EQ(total, widths[0] + widths[1] + widths[2] + widths[3]);
  // The limit is inclusive: a text that takes up exactly the width of two letters counts both.
  fonts->GetTextWidth("Wide", -1, true, widths[0] + widths[1], &fit, nullptr);
  EXPECT_EQ(2, fit);
  fonts->GetTextWidth("Wide", -1, true, 10000, &fit, nullptr);
  EXPECT_EQ(4, fit);
  // A character no range holds is measured as the digit 0; marks as nothing.
  EXPECT_EQ(Width(u"0"), Width(u"\u4E00"));
  EXPECT_EQ(Width(u"\u05D0"), Width(u"\u05D0\u05B8"));
  int32 w, asc, desc;
  // The unknown character counts as the digit 0 here too, so both ways of measuring agree.
  ASSERT_TRUE(fonts->GetTextExtent(u"Hg\u4E00", w, asc, desc));
  EXPECT_EQ(Width(u"Hg0"), w);
  EXPECT_GT(asc, 10);
  // Descent is measured upwards from the baseline, so letters reaching below it give a negative
  // value.
  EXPECT_LT(desc, 0);
  EXPECT_GT(fonts->GetMemoryUsage(), 6u * 4);
  EXPECT_EQ(fonts->GetStringWidth(u"ab \u05D0\u05D1"), Width(u"ab \u05D1\u05D0"));
}

// Advances of 256 pixels and more are kept whole.
TEST_F(FontTest, WideAdvancesAreNotCutToAByte) {
  std::vector<Range> ranges = kRegular;
  ranges.push_back({0x2030, 0x2031});  // per mille sign, about 1.5 em wide
  ASSERT_TRUE(Load("wide", true, {ranges}));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 340, tq7PFontRenderer::fsRegular);
  ASSERT_NE(nullptr, m);
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(0, FT_Init_FreeType(&lib));
  ASSERT_EQ(0, FT_New_Face(lib, kDejaVu.c_str(), 0, &face));
  // Uses the size stored in the metrics rather than the 340 asked for, so both sides measure the
  // same face size.
  FT_Set_Pixel_Sizes(face, 0, m->size);
  ASSERT_EQ(0, FT_Load_Char(face, 0x2030, FT_LOAD_DEFAULT));
  // Advances are in 1/64 pixel; adding 32 rounds to the nearest. An advance of 6440 is 100.625
  // pixels and gives 6472 >> 6 = 101.
  const int32 expect = int32((face->glyph->advance.x + 32) >> 6);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // Checks the premise: a narrower glyph would fit into a byte and the test would prove nothing.
  ASSERT_GT(expect, 256);
  EXPECT_EQ(expect, Width(u"\u2030"));
  EXPECT_EQ(expect, Width(u"\u2030"));  // from the cache the second time
}

// A text measured by its extent first measures the same the second time,
// when its glyphs' extents come from the cache.
TEST_F(FontTest, ExtentOfATextMeasuredAgainKeepsItsWidth) {
  ASSERT_TRUE(Load("extent", true, {kRegular}));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 30, tq7PFontRenderer::fsRegular);
  ASSERT_NE(nullptr, m);
  int32 w1, a1, d1, w2, a2, d2;
  ASSERT_TRUE(fonts->GetTextExtent(u"Kqy", w1, a1, d1));
  ASSERT_TRUE(fonts->GetTextExtent(u"Kqy", w2, a2, d2));
  // Rules out two equal but empty results.
  EXPECT_GT(w1, 30);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(Width(u"Kqy"), w2);
}

// FreeType's own bitmaps of a text at the renderer's current size, placed
// at bitmap_left / top: copy drawing must reproduce them exactly.
void ReferenceText(const std::string& font, uint32 size, const std::u16string& text, int32 x, int32 y,
                   tq7POffscreen& img, uint32 color) {
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(0, FT_Init_FreeType(&lib));
  ASSERT_EQ(0, FT_New_Face(lib, font.c_str(), 0, &face));
  FT_Set_Pixel_Sizes(face, 0, size);
  // FreeType's y axis points up and its unit is 1/64 pixel. Baseline 30 in an image 40 high lies
  // 10 pixels above the bottom, so the pen's y is 640.
  FT_Vector pen{x * 64, (img.GetHeight() - y) * 64};
  FT_Matrix id{0x10000, 0, 0, 0x10000};
  for (char16_t c : text) {
    // The transform is applied when a glyph is loaded, so it has to be set again for each new pen
    // position.
    FT_Set_Transform(face, &id, &pen);
    ASSERT_EQ(0, FT_Load_Char(face, c, FT_LOAD_RENDER));
    FT_GlyphSlot g = face->glyph;
    for (uint32 r = 0; r < g->bitmap.rows; ++r)
      for (uint32 k = 0; k < g->bitmap.width; ++k) {
        uint8 a = g->bitmap.buffer[r * uint32(g->bitmap.pitch) + k];
        // Turns the upward axis back into rows. With the pen at 10 and a letter 20 pixels tall,
        // bitmap_top is 30 and the first row is 40 - 30 = 10.
        int32 px = g->bitmap_left + int32(k), py = img.GetHeight() - g->bitmap_top + int32(r);
        // Pixels without coverage are left out, so the box of one glyph cannot wipe out part of
        // its neighbour.
        if (!a || px < 0 || py < 0 || px >= img.GetWidth() || py >= img.GetHeight()) continue;
        uint8* p = img.GetBits() + py * img.GetLineSize() + px * 4;
        p[0] = uint8(color);
        p[1] = uint8(color >> 8);
        p[2] = uint8(color >> 16);
        // Alpha is scaled by coverage with a shift: 0xC0 at full coverage 0xFF becomes 48960 >> 8
        // = 191, one below 0xC0. An exact comparison needs this same rounding.
        p[3] = uint8(((color >> 24) * a) >> 8);
      }
    pen.x += g->advance.x;
    pen.y += g->advance.y;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

// A cleared 32-bit image.
bool Blank(tq7POffscreen& img, int32 w, int32 h, int32 type = tq7POffscreen::clrTypeRGB) {
  if (!img.Create(w, h, 32, type, 1)) return false;
  // Comparisons run over whole rows, so each byte must start out the same in every image.
  std::memset(img.GetBits(), 0, size_t(img.GetLineSize()) * img.GetHeight());
  return true;
}

TEST_F(FontTest, CopyDrawingEqualsFreeTypesBitmaps) {
  ASSERT_TRUE(Load("draw", true, {kRegular}));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 28, tq7PFontRenderer::fsRegular);
  tq7POffscreen got, want;
  ASSERT_TRUE(Blank(got, 160, 40));
  ASSERT_TRUE(Blank(want, 160, 40));
  // The channels all differ, so a swapped byte order shows up. In memory the colour bytes are F0,
  // 80, 10.
  const uint32 color = 0xC01080F0u;
  ASSERT_TRUE(fonts->DrawText(u"Hgly, Wq!", false, 3, 30, 1.f, 0.f, got, color, 0, 0, recti(), true));
  ReferenceText(kDejaVu, m->size, u"Hgly, Wq!", 3, 30, want, color);
  EXPECT_EQ(0, std::memcmp(got.GetBits(), want.GetBits(), size_t(got.GetLineSize()) * 40));
  // Blue-green-red images get the colour's bytes exchanged.
  tq7POffscreen bgr;
  ASSERT_TRUE(Blank(bgr, 160, 40, tq7POffscreen::clrTypeBGR));
  // Red and blue trade places in this colour, so after the exchange the bytes are F0, 80, 10 again
  // and the same reference serves.
  ASSERT_TRUE(fonts->DrawText(u"Hgly, Wq!", false, 3, 30, 1.f, 0.f, bgr, 0xC0F08010u, 0, 0, recti(), true));
  EXPECT_EQ(0, std::memcmp(bgr.GetBits(), want.GetBits(), size_t(got.GetLineSize()) * 40));
}

TEST_F(FontTest, OutlinePassesSitOnePixelAround) {
  ASSERT_TRUE(Load("outline", true, {kRegular}));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 24, tq7PFontRenderer::fsRegular);
  tq7POffscreen plain, lined;
  ASSERT_TRUE(Blank(plain, 60, 34));
  ASSERT_TRUE(Blank(lined, 60, 34));
  // With an outline width of 0 the outline colour has no effect, so this image gives the bare
  // shape of the letter.
  ASSERT_TRUE(fonts->DrawText(u"l", false, 20, 26, 1.f, 0.f, plain, 0xFF0000FFu, 0, 0xFF00FF00u, recti(), true));
  ASSERT_TRUE(fonts->DrawText(u"l", false, 20, 26, 1.f, 0.f, lined, 0xFF0000FFu, 1, 0xFF00FF00u, recti(), true));
  // Positions outside the image count as not covered, so the neighbour tests below need no edge
  // handling.
  auto covered = [&](int32 x, int32 y) {
    return x >= 0 && y >= 0 && x < 60 && y < 34 && plain.GetBits()[y * plain.GetLineSize() + x * 4 + 3] != 0;
  };
  int outlinePixels = 0;
  for (int32 y = 0; y < 34; ++y)
    for (int32 x = 0; x < 60; ++x) {
      const uint8* p = lined.GetBits() + y * lined.GetLineSize() + x * 4;
      // Just the four direct neighbours count; a pixel touching the letter at a corner alone must
      // stay empty.
      bool near = covered(x - 1, y) || covered(x + 1, y) || covered(x, y - 1) || covered(x, y + 1);
      if (covered(x, y)) {
        // Text and outline colours use different bytes: the text fills byte 0 and the outline byte
        // 1, so each pixel tells which pass wrote it last.
        EXPECT_EQ(0xFF, p[0]) << x << "," << y;  // the text pass comes last
      } else if (near) {
        EXPECT_EQ(0xFF, p[1]) << x << "," << y;
        ++outlinePixels;
      } else {
        EXPECT_EQ(0, p[3]) << x << "," << y;
      }
    }
  // Without this, a letter that drew nothing would satisfy every pixel check above.
  EXPECT_GT(outlinePixels, 20);
}

TEST_F(FontTest, BlendingDepthsAndAlpha) {
  ASSERT_TRUE(Load("blend", true, {kRegular}));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 20, tq7PFontRenderer::fsRegular);
  tq7POffscreen grey;
  ASSERT_TRUE(grey.Create(40, 30, 8, tq7POffscreen::clrTypeRGB, 1));
  std::memset(grey.GetBits(), 7, size_t(grey.GetLineSize()) * 30);
  // An 8-bit image is refused, and the sampled byte in row 10 keeps its fill value.
  EXPECT_FALSE(fonts->DrawText(u"A", false, 2, 20, 1.f, 0.f, grey, 0xFFFFFFFFu, 0, 0, recti(), false));
  EXPECT_EQ(7, grey.GetBits()[10 * 40 + 8]);
  // Alpha 0 draws like an opaque colour.
  tq7POffscreen a, b;
  for (tq7POffscreen* img : {&a, &b}) {
    // The grey fill makes blending visible, because the result depends on what was there before.
    ASSERT_TRUE(img->Create(40, 30, 24, tq7POffscreen::clrTypeRGB, 4));
    std::memset(img->GetBits(), 0x40, size_t(img->GetLineSize()) * 30);
  }
  ASSERT_TRUE(fonts->DrawText(u"Ab", false, 2, 20, 1.f, 0.f, a, 0x0030E0A0u, 0, 0, recti(), false));
  ASSERT_TRUE(fonts->DrawText(u"Ab", false, 2, 20, 1.f, 0.f, b, 0xFF30E0A0u, 0, 0, recti(), false));
  EXPECT_EQ(0, std::memcmp(a.GetBits(), b.GetBits(), size_t(a.GetLineSize()) * 30));
  // Two images that were both left alone would also be equal, so one is compared with the plain
  // fill.
  std::vector<uint8> untouched(size_t(a.GetLineSize()) * 30, 0x40);
  EXPECT_NE(0, std::memcmp(a.GetBits(), untouched.data(), untouched.size()));
  // 16-bit images are blended too; the clip rectangle keeps the rest.
  tq7POffscreen s16;
  ASSERT_TRUE(s16.Create(40, 30, 16, tq7POffscreen::clrTypeRGB, 2));
  std::memset(s16.GetBits(), 0, size_t(s16.GetLineSize()) * 30);
  // Two wide letters reach past column 12, where the clip rectangle ends; lit pixels must lie in
  // columns 0 to 11.
  ASSERT_TRUE(fonts->DrawText(u"MM", false, 0, 22, 1.f, 0.f, s16, 0xFFFFFFFFu, 0, 0, recti(0, 0, 12, 30), false));
  int lit = 0, outside = 0;
  for (int32 y = 0; y < 30; ++y)
    for (int32 x = 0; x < 40; ++x) {
      uint16 v = TQ7LoadPixel16(s16.GetBits() + y * s16.GetLineSize() + x * 2);
      (x < 12 ? lit : outside) += v != 0;
    }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(0, outside);
}

TEST_F(FontTest, HeldBackMarksSitOverTheMiddleOfTheirLetter) {
  ASSERT_TRUE(Load("marks", true, {kRegular}));
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 40, tq7PFontRenderer::fsRegular);
  // The point should be centred over half of this advance, which is where the separate drawing
  // below places it.
  const int32 adv = Width(u"\u05D0");
  tq7POffscreen held, apart;
  ASSERT_TRUE(Blank(held, 120, 60));
  ASSERT_TRUE(Blank(apart, 120, 60));
  // Visual order: the point (U+05B8) comes before its letter.
  ASSERT_TRUE(fonts->DrawText(u"\u05B8\u05D0b", false, 10, 45, 1.f, 0.f, held, 0xFFFFFFFFu, 0, 0, recti(), true));
  ASSERT_TRUE(fonts->DrawText(u"\u05D0b", false, 10, 45, 1.f, 0.f, apart, 0xFFFFFFFFu, 0, 0, recti(), true));
  // The point alone at half the letter's advance (26.6 halves may round).
  tq7POffscreen point;
  ASSERT_TRUE(Blank(point, 120, 60));
  ASSERT_TRUE(fonts->DrawText(u"\u05B8", false, 10 + adv / 2, 45, 1.f, 0.f, point, 0xFFFFFFFFu, 0, 0, recti(), true));
  // Where the point landed: pixels of the held drawing that the letter
  // alone does not have, against the point drawn on its own (their centres
  // agree within the sub-pixel half advance).
  double heldX = 0, heldN = 0, pointX = 0, pointN = 0;
  for (int32 y = 0; y < 60; ++y)
    for (int32 x = 0; x < 120; ++x) {
      int32 i = y * 120 + x;
      // The letter's own pixels are taken out, so what is left belongs to the point. The sums over
      // x, divided by the counts, give the horizontal centres.
      if (held.GetBits()[i * 4 + 3] && !apart.GetBits()[i * 4 + 3]) heldX += x, ++heldN;
      if (point.GetBits()[i * 4 + 3]) pointX += x, ++pointN;
    }
  // Enough pixels must remain on both sides, or the averages would mean little or divide by zero.
  ASSERT_GT(pointN, 5);
  ASSERT_GT(heldN, 3);
  EXPECT_NEAR(pointX / pointN, heldX / heldN, 1.5);
  // The letter after the pair is where it is without the point.
  for (int32 y = 0; y < 60; ++y)
    for (int32 x = 10 + 2 * adv; x < 120; ++x)
      ASSERT_EQ(apart.GetBits()[(y * 120 + x) * 4 + 3], held.GetBits()[(y * 120 + x) * 4 + 3]) << x;
}

TEST_F(FontTest, TextSheet) {
  // The bold style gets the full regular ranges here, so the outlined word comes from the bold
  // face.
  ASSERT_TRUE(Load("sheet", true, {kRegular, kRegular}));
  tq7POffscreen sheet;
  ASSERT_TRUE(Blank(sheet, 420, 220));
  // Fills the sheet with a pale opaque background, so that blended edges can be judged by eye.
  for (int32 i = 0; i < 420 * 220; ++i) std::memcpy(sheet.GetBits() + i * 4, "\xF4\xF0\xE8\xFF", 4);
  tq7PFontRenderer::TFontMetrics* m;
  fonts->SelectFont(m, 26, tq7PFontRenderer::fsRegular);
  EXPECT_TRUE(fonts->DrawTextBidi(u"Latin text, 12 km", 10, 32, 1.f, 0.f, sheet, 0xFF202020u, 0, 0, recti(), false));
  EXPECT_TRUE(fonts->DrawTextBidi(u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD road", 10, 72, 1.f, 0.f, sheet, 0xFF803010u, 0, 0, recti(), false));
  EXPECT_TRUE(fonts->DrawTextBidi(u"\u0645\u0631\u062D\u0628\u0627", 10, 112, 1.f, 0.f, sheet, 0xFF106030u, 0, 0, recti(), false));
  fonts->SelectFont(m, 26, tq7PFontRenderer::fsBold);
  EXPECT_TRUE(fonts->DrawTextBidi(u"Outlined", 10, 160, 1.f, 0.f, sheet, 0xFFFFFFFFu, 2, 0xFF000000u, recti(), false));
  // Cosine and sine of 30 degrees. The other calls pass 1 and 0, which is no rotation.
  const float c = 0.8660254f, s = 0.5f;
  EXPECT_TRUE(fonts->DrawTextBidi(u"Rotated", 240, 200, c, s, sheet, 0xFF2040C0u, 0, 0, recti(), false));
  // The checks above ask just whether drawing succeeded; the printed path leads to the picture for
  // looking at shapes and order.
  std::printf("text sheet: %s\n", imaging_test::DumpPng("text_sheet", sheet).c_str());
}

}  // namespace
