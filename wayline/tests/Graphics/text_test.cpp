// Text on the GL renderer: the glyph atlas and its cache (checked against
// FreeType's own metrics), glyph quads read from the open text batch, ink
// boxes on the read-back frame, batching seen through the GL recorder.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "support/call_journal.h"
#include "support/glyph_loads.h"
#include "Platform/StrOps.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/label_calls.h"

using testing_graphics::GraphicsTest;
using testing_graphics::TestFonts;
using testing_platform::FailingHeap;
using testing_support::GLRecorder;
typedef CFontManagerHW::CFontRenderer CFontRendererHW;

namespace {

// FreeType's own answer for one glyph of the test face.
struct FtGlyph {
  // Sizes and bearings are whole pixels, but advance is FreeType's 26.6 fixed point, in 1/64
  // pixel, hence the divisions by 64 in the tests. If loading fails the values stay zero.
  int width = 0, rows = 0, left = 0, top = 0;
  long advance = 0;
};
// Opens its own library and face for each call, so the expected values do not pass through the
// engine's cache or its selected font.
FtGlyph Oracle(uint32 size, uint32 code) {
  FT_Library lib;
  FT_Face face;
  FtGlyph g;
  if (FT_Init_FreeType(&lib) != 0) return g;
  if (FT_New_Face(lib, TestFonts::kRegular, 0, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 0, size);
    // FT_LOAD_RENDER is needed because the bitmap's size and bearings are read; FT_LOAD_NO_BITMAP
    // keeps strikes embedded in the font from replacing the scaled outline.
    if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) == 0) {
      g.width = int(face->glyph->bitmap.width);
      g.rows = int(face->glyph->bitmap.rows);
      g.left = face->glyph->bitmap_left;
      g.top = face->glyph->bitmap_top;
      g.advance = face->glyph->advance.x;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return g;
}

// One glyph quad as the text batch holds it: corners in screen pixels
// (corner 0 is the glyph's top-left, 1 bottom-left, 2 bottom-right,
// 3 top-right before turning) and their texture coordinates.
struct Quad {
  float x[4], y[4], u[4], v[4];
  // The extremes are searched over the four corners because in turned text corner 0 need not be
  // the leftmost or topmost.
  float MinX() const { return *std::min_element(x, x + 4); }
  float MaxX() const { return *std::max_element(x, x + 4); }
  float MinY() const { return *std::min_element(y, y + 4); }
  float MaxY() const { return *std::max_element(y, y + 4); }
};

// A line label as the labellers place it.
TPlacedText Placed(const std::u16string& s, float x, float y, float dirX, float dirY) {
  TPlacedText t;
  // Only the pointer is stored, so the string has to outlive the label; callers keep it in a named
  // variable and not in a temporary.
  t.text = s.c_str();
  t.length = int32(s.size());
  t.x = x;
  t.y = y;
  t.dirX = dirX;
  t.dirY = dirY;
  return t;
}

}  // namespace

// Drives the renderer's text path on a 256 x 128 display and looks at it from three sides: the
// quads waiting in the open batch (Quads, Queue), the cached glyph entries (Entry) and the pixels
// read back (Ink). Quads sees nothing once a batch has been drawn, so tests read it between
// BeginTextBatch and EndTextBatch; Ink needs the drawing finished first, hence the glFinish calls.
class TextTest : public GraphicsTest {
 protected:
  static constexpr int TW = 256, TH = 128;
  void SetUp() override {
    GraphicsTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the code below could use a renderer that was never made.
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseDisplay(TW, TH));
    r = renderer.get();
    fm = r->GetFontManager();
    f = r->GetFontRenderer();
    ASSERT_TRUE(fm && f);
    r->BeginFrame();
    // In 2D mode positions are screen pixels with y growing downwards, which the expected
    // coordinates in the tests rely on.
    r->Set2DMode(true);
    r->SetColor(0xFFFFFFFFu, true);
    wayline_test::journal::Reset();
  }
  // Glyph quads queued in the open text batch.
  std::vector<Quad> Quads() {
    // Buffer 0 holds the text batch; buffer 1 is the icons' batch.
    const THWBatch& b = r->GetHWBuffer(0)->GetBatch();
    std::vector<Quad> out;
    // Batch vertices come as corners 1, 2, 0, 3.
    static const int kCorner[4] = {1, 2, 0, 3};
    // A quad has four corners of three position values, so 12 values a quad; 24 values give two
    // quads.
    for (int q = 0; q + 1 <= b.nPositionValues / 12; ++q) {
      Quad d;
      for (int k = 0; k < 4; ++k) {
        const int c = kCorner[k];
        // Three values a vertex for positions, two for texture coordinates. In the second quad (q
        // = 1) the vertex k = 2 is number 6: its x is value 18, its u is value 12, and it goes to
        // corner 0.
        d.x[c] = b.pPositions[(4 * q + k) * 3];
        d.y[c] = b.pPositions[(4 * q + k) * 3 + 1];
        d.u[c] = b.pTexCoords[(4 * q + k) * 2];
        d.v[c] = b.pTexCoords[(4 * q + k) * 2 + 1];
      }
      out.push_back(d);
    }
    return out;
  }
  // Queues text in a fresh batch and hands back its quads (then drops them).
  std::vector<Quad> Queue(const std::u16string& s, float x, float y, float outline = 0, uint32 outlineColour = 0,
                          int32 length = 0) {
    fm->BeginTextBatch(0);
    f->DrawText(s.c_str(), 0, x, y, 1, 0, outline, outlineColour, length);
    // The quads are copied out here, so the result stays valid after the buffer is emptied below.
    std::vector<Quad> q = Quads();
    r->GetHWBuffer(0)->Begin(4);  // emptied without drawing
    r->GetHWBuffer(0)->Flush();
    return q;
  }
  // Looks the glyph up for the font selected at the moment, so SetFont has to come first. On a
  // miss this rasterises the glyph, uploads it and adds a cache entry, which tests that count
  // loads or uploads have to include.
  CFontRendererHW::TextureCacheData* Entry(uint32 code, bool outline = false) {
    float uv[4];
    bool found = false;
    CFontRendererHW::TextureCacheData* e = nullptr;
    f->GetGlyphTexture(f->GetCurrentMetrics(), int32(code), uv, found, e, outline);
    return e;
  }
  // The ink (pixels brighter than the background) of the last read-back.
  struct Box {
    // The start values lie beyond any pixel, so the first lit pixel sets all four limits, and a
    // maxX still at -1 means no ink.
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    bool Empty() const { return maxX < 0; }
  };
  Box Ink() {
    pixels = gl->readPixels();
    Box b;
    for (int y = 0; y < TH; ++y)
      for (int x = 0; x < TW; ++x) {
        // The read-back begins with the bottom row, so screen row 0 is row 127 of the buffer; each
        // pixel takes four bytes.
        const uint8_t* p = &pixels[(size_t(TH - 1 - y) * TW + x) * 4];
        // Only the red channel is tested, so the text needs a colour with red in it over black.
        // The threshold leaves out the faintest antialiased edge pixels.
        if (p[0] > 40) {
          b.minX = std::min(b.minX, x);
          b.maxX = std::max(b.maxX, x);
          b.minY = std::min(b.minY, y);
          b.maxY = std::max(b.maxY, y);
        }
      }
    return b;
  }
  void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Borrowed from the fixture's renderer, which owns all three; none is deleted here.
  COpenGLRenderer* r = nullptr;
  CFontManagerHW* fm = nullptr;
  CFontRendererHW* f = nullptr;
};

TEST_F(TextTest, FontsLoadFromTheResourceFolderAndTheCacheHasItsSize) {
  EXPECT_TRUE(fm->IsLoaded());
  EXPECT_EQ(1, log->Count("Memory used by the font renderer: "));
  ASSERT_NE(nullptr, f->GetCurrentMetrics());
  EXPECT_EQ(14, f->GetCurrentMetrics()->size) << "selected after loading";
  EXPECT_EQ(5147u, f->GetCache().BucketCount());
  EXPECT_EQ(4117u, f->GetCache().EntryCount());
  // Styles 1 and 2 pass through and the other values tried become 0, so 3, both bits together,
  // gives the regular style.
  for (uint32 s : {0u, 1u, 2u, 3u, 7u}) EXPECT_EQ(s == 1 || s == 2 ? s : 0u, CFontManagerHW::GetFontStyle(s)) << s;

  f->SetFont(20, tq7PFontRenderer::fsItalic);
  EXPECT_EQ(0, f->GetCurrentMetrics()->style) << "no italic face: the regular one";
  f->SetFont(20, tq7PFontRenderer::fsBold);
  EXPECT_EQ(1, f->GetCurrentMetrics()->style);
  tq7PFontRenderer::TFontMetrics* bold = f->GetCurrentMetrics();
  // The log's length is compared as well as the pointer, so a reload that ended in the same
  // metrics object but logged something would be noticed.
  const size_t lines = log->lines.size();
  f->SetFont(20, tq7PFontRenderer::fsBold);
  EXPECT_EQ(bold, f->GetCurrentMetrics());
  EXPECT_EQ(lines, log->lines.size()) << "selecting the current font does nothing";
  // A size the font cannot have keeps the font drawn with so far.
  f->SetFont(0, tq7PFontRenderer::fsRegular);
  EXPECT_EQ(1, log->Count("Failed to set font 0 0"));
  EXPECT_EQ(bold, f->GetCurrentMetrics());
}

TEST_F(TextTest, MissingFontFilesFailTheStart) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    bool chf, face;
    // Without Fonts.chf the start fails before a face is tried, so there is no "Load font" line;
    // with it, the missing face is tried once and reported.
    int failedLines;
  } cases[] = {{"no cached font file", false, true, 0}, {"no face", true, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name follows from what the folder holds, "fonts_f" and "fonts_c" here, so the cases
    // never share one and a folder left by an earlier run still fits its case.
    const fs::path root = fs::path(TestFonts::TempBase()) / (std::string("fonts_") + (c.chf ? "c" : "") + (c.face ? "f" : ""));
    std::error_code ec;  // other test processes may make the same folder
    fs::create_directories(root / "Data" / "Res", ec);
    if (c.chf) TestFonts::WriteChf((root / "Data" / "Res" / "Fonts.chf").string(), TestFonts::DefaultRanges());
    if (c.face && !fs::exists(root / "Data" / "Res" / "Font.sys"))
      fs::copy_file(TestFonts::kRegular, root / "Data" / "Res" / "Font.sys", ec);
    TestFonts::UseRoot(root.string());
    // Cleared for each case because the counts below are exact and the fixture's own start has
    // logged too.
    log->lines.clear();
    CFontManagerHW m;
    EXPECT_FALSE(m.Init(r));
    // Tells a missing file apart from a lack of memory, the other way a start can fail.
    EXPECT_FALSE(m.OutOfMemory());
    EXPECT_EQ(c.failedLines, log->Count("Load font "));
    if (c.failedLines) {
      EXPECT_EQ(1, log->Count("Load font " + (root / "Data" / "Res" / "Font.sys").string() + " failed!"));
    }
  }
}

TEST_F(TextTest, GlyphCellsAreExactInTheAtlas) {
  f->SetFont(20, tq7PFontRenderer::fsRegular);
  const uint32 size = f->GetCurrentMetrics()->size;
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  // The counter is compared by difference, since glyphs may have been loaded before this point.
  const uint64_t rasterBefore = wayline_test::GlyphLoads();
  CFontRendererHW::TextureCacheData* a = Entry('A');
  ASSERT_NE(nullptr, a);
  const FtGlyph oa = Oracle(size, 'A');
  EXPECT_EQ(oa.width, a->width);
  EXPECT_EQ(oa.rows, a->height);
  EXPECT_EQ(oa.left, a->left);
  EXPECT_EQ(oa.top, a->top);
  EXPECT_EQ(oa.advance, a->advanceX);
  // One border pixel on each side, then rounded up to a multiple of 4: a glyph 14 wide gets a cell
  // of 16, one 15 wide a cell of 20.
  const int cwA = (a->width + 2 + 3) / 4 * 4, chA = (a->height + 2 + 3) / 4 * 4;
  // The rectangle starts at pixel 1 and not 0 because the border comes first; the atlas is 1024
  // pixels wide and high.
  EXPECT_FLOAT_EQ(1.f / 1024, a->uMin);
  EXPECT_FLOAT_EQ(1.f / 1024, a->vMin);
  EXPECT_FLOAT_EQ(float(1 + a->width) / 1024, a->uMax);
  EXPECT_FLOAT_EQ(float(1 + a->height) / 1024, a->vMax);

  const float uMinA = a->uMin;
  CFontRendererHW::TextureCacheData* b = Entry('B');
  ASSERT_NE(nullptr, b);
  const int cwB = (b->width + 2 + 3) / 4 * 4, chB = (b->height + 2 + 3) / 4 * 4;
  EXPECT_FLOAT_EQ(float(cwA + 1) / 1024, b->uMin) << "next cell on the same shelf";
  char up[96];
  std::vector<std::string> uploads = GLRecorder::Get().Matching("glTexSubImage2D(");
  ASSERT_EQ(2u, uploads.size());
  // The whole cell is uploaded, border and rounding included, not just the glyph's rectangle. The
  // first cell goes to (0, 0), the next one to (cwA, 0).
  std::snprintf(up, sizeof up, "glTexSubImage2D(3553,0,0,0,%d,%d,6406,5121,p)", cwA, chA);
  EXPECT_EQ(up, uploads[0]);
  std::snprintf(up, sizeof up, "glTexSubImage2D(3553,0,%d,0,%d,%d,6406,5121,p)", cwA, cwB, chB);
  EXPECT_EQ(up, uploads[1]);

  // The outline of A is another glyph: its own entry and cell, wider.
  CFontRendererHW::TextureCacheData* ao = Entry('A', true);
  ASSERT_NE(nullptr, ao);
  // Entry('A') is a cache hit here, so the counts below stay at three: A, B and the outline of A.
  EXPECT_GT(ao->width, Entry('A')->width);
  EXPECT_EQ(3, GLRecorder::Get().Count("glTexSubImage2D("));
  EXPECT_EQ(rasterBefore + 3, wayline_test::GlyphLoads());
  // Again: from the cache, nothing rasterised or uploaded.
  float uv[4];
  bool found = false;
  CFontRendererHW::TextureCacheData* e = nullptr;
  // The return value is the texture to draw with, and found tells a hit from a glyph made just
  // now.
  EXPECT_EQ(f->GetAtlas()->GetTexture(), f->GetGlyphTexture(f->GetCurrentMetrics(), 'A', uv, found, e, false));
  EXPECT_TRUE(found);
  EXPECT_FLOAT_EQ(uMinA, uv[0]);
  EXPECT_EQ(rasterBefore + 3, wayline_test::GlyphLoads());
  EXPECT_EQ(3, GLRecorder::Get().Count("glTexSubImage2D("));
  EXPECT_EQ(3u, f->GetCache().UsedCount());
}

TEST_F(TextTest, GlyphKeysSeparateSizeFaceOutlineAndSignedCodes) {
  struct Case {
    uint32 size, face;
    bool outline;
    int32 code;
    // The upper half is size + 256 * face + 32768 for an outline, the lower half is the code. The
    // code is added with its sign: -23 borrows one from the upper half, so 14 becomes 13 and the
    // lower half reads 0xFFFFFFE9.
    uint64 key;
  } cases[] = {
      {14, 0, false, 'A', (uint64(14) << 32) + 'A'},
      {14, 1, false, 'A', (uint64(14 + 256) << 32) + 'A'},
      {14, 0, true, 'A', (uint64(14 + 32768) << 32) + 'A'},
      // A negative code lowers the upper half by one.
      {14, 0, false, -23, (uint64(13) << 32) + 0xFFFFFFE9u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, CFontRendererHW::GlyphKey(c.size, c.face, c.outline, c.code)) << c.code;
}

TEST_F(TextTest, CellsRepeatTheGlyphEdgesAndFollowTheRowPitch) {
  const uint8 rows[16] = {1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 4, 5, 6, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  // A 3 x 2 glyph in an 8 x 4 cell: column 0 and column 4 repeat the outer pixels, rows 0 and 3
  // repeat the outer rows, and columns 5 to 7 are zero. A sample just past the glyph's rectangle
  // therefore meets its edge value and not a neighbour's.
  const std::vector<uint8> framed = {1, 1, 2, 3, 3, 0, 0, 0, 1, 1, 2, 3, 3, 0, 0, 0,
                                     4, 4, 5, 6, 6, 0, 0, 0, 4, 4, 5, 6, 6, 0, 0, 0};
  // The filler 0x55 occurs neither in the glyph nor in the expected cell, so a byte left unwritten
  // shows.
  std::vector<uint8> cell(32, 0x55);
  CFontRendererHW::TGlyphBitmap bm;
  bm.buffer = rows;
  bm.width = 3;
  bm.rows = 2;
  bm.pitch = 8;  // wider than the glyph: the padding never shows
  CFontRendererHW::FillCell(bm, cell.data(), 8, 4);
  EXPECT_EQ(framed, cell);
  // Bottom-up rows: the buffer starts at the top row, the next row lies
  // one pitch below it in memory.
  const uint8 flipped[16] = {4, 5, 6, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  bm.buffer = flipped + 8;
  // Each step down the image adds the pitch: from flipped + 8, which holds 1, 2, 3, the next row
  // is at flipped + 0, which holds 4, 5, 6.
  bm.pitch = -8;
  CFontRendererHW::FillCell(bm, cell.data(), 8, 4);
  EXPECT_EQ(framed, cell);
  // One bit a pixel.
  const uint8 mono[2] = {0xA0, 0x40};
  bm.buffer = mono;
  bm.width = 10;
  bm.rows = 1;
  bm.pitch = 2;
  bm.mono = true;
  std::vector<uint8> monoCell(12 * 4, 0x55);
  CFontRendererHW::FillCell(bm, monoCell.data(), 12, 4);
  // Column 0 repeats pixel 0, columns 1 to 10 are the ten pixels and column 11 repeats pixel 9.
  const std::vector<uint8> row = {255, 255, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255};
  // One glyph row with its copies above and below fills three rows of the cell; the fourth must be
  // zero.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(row, std::vector<uint8>(monoCell.begin() + 12 * y, monoCell.begin() + 12 * y + 12)) << y;
  EXPECT_EQ(std::vector<uint8>(12, 0), std::vector<uint8>(monoCell.begin() + 36, monoCell.end()));
}

TEST_F(TextTest, AFullAtlasStartsOverAndDrawsTheQueuedQuadsFirst) {
  // Glyphs this large fill the atlas within the alphabet, which a usual size would not.
  f->SetFont(250, tq7PFontRenderer::fsRegular);
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  fm->BeginTextBatch(1);
  const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  size_t resetAt = 0;
  for (size_t i = 0; i < letters.size() && !resetAt; ++i) {
    const char16_t s[2] = {letters[i], 0};
    // One letter a call, so the loop can stop at the very glyph that made the atlas start over.
    f->DrawText(s, 0, 10, 200, 1, 0, 0, 0, 0);
    if (f->GetAtlas()->WasReset()) resetAt = i;
  }
  ASSERT_GT(resetAt, 0u) << "the atlas filled up";
  const std::vector<std::string> calls = GLRecorder::Get().Calls();
  int lastUpload = -1, draw = -1;
  for (int i = 0; i < int(calls.size()); ++i) {
    if (calls[i].rfind("glTexSubImage2D(", 0) == 0) lastUpload = i;
    if (calls[i].rfind("glDrawElements(", 0) == 0) draw = i;
  }
  ASSERT_GE(draw, 0) << "the queued quads were drawn";
  // The order matters because queued quads hold texture coordinates into the old atlas: drawn
  // after the upload, they would show parts of the new glyph.
  EXPECT_LT(draw, lastUpload) << "before the new glyph overwrote the atlas";
  EXPECT_EQ(0u, calls[lastUpload].find("glTexSubImage2D(3553,0,0,0,")) << "from the top-left corner";
  EXPECT_EQ(1, GLRecorder::Get().Count("glDrawElements(")) << "one flush only";
  // The cache has to be emptied together with the atlas, since the old entries name cells that are
  // about to be overwritten.
  EXPECT_EQ(1u, f->GetCache().UsedCount()) << "only the new glyph is cached";
  EXPECT_TRUE(r->GetHWBuffer(0)->IsOpen()) << "the batch goes on";
  // The option given to BeginTextBatch above survives the flush in the middle of the batch.
  EXPECT_EQ(1, r->GetHWBuffer(0)->GetOption());
  EXPECT_EQ(1u, Quads().size());
  fm->EndTextBatch();
}

TEST_F(TextTest, AGlyphThatCannotBePlacedIsSkippedAndLeavesNoEntry) {
  f->SetFont(30, tq7PFontRenderer::fsRegular);
  fm->BeginTextBatch(0);
  // The argument is the number of allocations to fail, here more than the call can make. DrawText
  // still returns 1, so its result does not tell that glyphs were left out.
  FailingHeap::Install(1 << 30);
  EXPECT_EQ(1, f->DrawText(u"AB", 0, 10, 50, 1, 0, 0, 0, 0));
  FailingHeap::Remove();
  EXPECT_EQ(0u, Quads().size()) << "no quad without a glyph";
  // Once memory is back the glyph is made properly, not taken from a
  // half-filled entry.
  float uv[4];
  // Starts as true so that the check below proves the lookup wrote false: the glyph was made anew
  // and no entry remained from the failed attempt.
  bool found = true;
  CFontRendererHW::TextureCacheData* e = nullptr;
  EXPECT_NE(0xFFFFFFFFu, f->GetGlyphTexture(f->GetCurrentMetrics(), 'A', uv, found, e, false));
  EXPECT_FALSE(found);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(Oracle(f->GetCurrentMetrics()->size, 'A').width, e->width);
  r->GetHWBuffer(0)->Flush();
}

TEST_F(TextTest, FontSizesFollowTheDensity) {
  scene.SetDpi(240, 240);
  // The new dpi takes effect through this call, which renews the density factor.
  ASSERT_TRUE(r->AdjustOnScreenResolution());
  ASSERT_FLOAT_EQ(1.5f, r->GetDensityFactor());
  // With false the size is scaled for the density, 10 becoming 17; with true it is taken as given,
  // which is why tests that need an exact size pass true.
  r->SetFontSize(10, false);
  EXPECT_EQ(17, r->GetFontSize());
  r->SetFontSize(10, true);
  EXPECT_EQ(10, r->GetFontSize());
}

TEST_F(TextTest, AlignedTextBoxesHoldTheirInk) {
  r->SetFontSize(24, true);
  const float X = 128, Y = 64;
  const int32 w = r->GetTextWidth(u"HxH", -1, nullptr, false), h = r->GetFontHeight();
  ASSERT_GT(w, 20);
  ASSERT_GT(h, 10);
  struct Case {
    int32 horizontal, vertical;
    // Horizontally, 1 starts the text at the position, 4 centres it and 2 ends it there.
    // Vertically, 8 puts the baseline a font height below the position, 32 half a height, and 0 on
    // the position itself.
    float dx, dy;
  } cases[] = {{1, 8, 0, float(h)}, {4, 8, -w / 2.f, float(h)}, {2, 8, float(-w), float(h)},
               {1, 32, 0, h / 2.f}, {4, 32, -w / 2.f, h / 2.f}, {2, 32, float(-w), h / 2.f},
               {1, 0, 0, 0},        {4, 0, -w / 2.f, 0},        {2, 0, float(-w), 0}};
  const float k = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alignment " << c.horizontal << " " << c.vertical);
    Clear();
    r->SetTextAlign(c.horizontal, c.vertical);
    r->SetTextPosition(X, Y);
    // The two pointers are the cosine and sine of the text's direction; a cosine of 1 without a
    // sine means level text.
    r->DrawText(u"HxH", &k, nullptr, 0, 0, false);
    glFinish();
    Box ink = Ink();
    ASSERT_FALSE(ink.Empty());
    // The box: x from X + dx to X + dx + w, y from Y + dy - h to Y + dy
    // (the baseline); H stands on the baseline and reaches near the ascent.
    const float left = X + c.dx, base = Y + c.dy;
    // The ink has to stay within the box and also come near both of its ends, so text that is too
    // narrow fails as well as text that is shifted.
    EXPECT_GE(ink.minX, int(left) - 1);
    EXPECT_LE(ink.maxX, int(left + w) + 1);
    EXPECT_LE(ink.minX, int(left) + 4) << "the first H starts near the box's left end";
    EXPECT_GE(ink.maxX, int(left + w) - 5);
    EXPECT_GE(ink.minY, int(base - h) - 1);
    // Rows are counted by their upper edge, so the last inked row above a baseline at y is y - 1.
    EXPECT_NEAR(float(ink.maxY), base - 1, 1.5f) << "standing on the baseline";
  }
  // Centred both ways: the middle of the box is the text position.
  Clear();
  r->SetTextAlign(4, 32);
  r->SetTextPosition(X, Y);
  r->DrawText(u"HxH", &k, nullptr, 0, 0, false);
  glFinish();
  Box ink = Ink();
  // maxX is the last lit pixel and not the edge after it, hence the + 1: ink from 100 to 155 has
  // its middle at 128.
  EXPECT_NEAR((ink.minX + ink.maxX + 1) / 2.f, X, 2.f);
}

TEST_F(TextTest, TextWhollyOffTheScreenIsRejectedBeforeAnyGlyph) {
  r->SetFontSize(33, true);
  r->SetTextAlign(1, 0);
  const int32 w = r->GetTextWidth(u"MW", -1, nullptr, false);
  const float k = 1;
  fm->BeginTextBatch(0);
  // Taken after the width was measured, so whatever the measuring loads is not counted against
  // DrawText.
  const uint64_t before = wayline_test::GlyphLoads();
  r->SetTextPosition(float(-w - 1), 60);
  r->DrawText(u"MW", &k, nullptr, 0, 0, false);
  EXPECT_EQ(0u, Quads().size());
  EXPECT_EQ(before, wayline_test::GlyphLoads()) << "no glyph looked up";
  r->SetTextPosition(float(-w), 60);  // the box ends exactly at x = 0
  r->DrawText(u"MW", &k, nullptr, 0, 0, false);
  EXPECT_EQ(2u, Quads().size());
  // Rotated: the turned box must meet the screen.
  const float c = 0.f, s = 1.f;
  const size_t queued = Quads().size();
  r->SetTextPosition(float(-200), 60);
  r->DrawText(u"MW", &c, &s, 0, 0, false);
  EXPECT_EQ(queued, Quads().size());
  r->SetTextPosition(20, 60);
  r->DrawText(u"MW", &c, &s, 0, 0, false);
  EXPECT_EQ(queued + 2, Quads().size());
  fm->EndTextBatch();
}

TEST_F(TextTest, MeasuringWithoutFontsOrWithoutAManager) {
  EXPECT_GT(r->GetLineHeight(), 0);
  // From here to the next successful InitFontRenderer there is a manager but no metrics, a state
  // apart from having no manager at all, which the end of this test covers.
  EXPECT_TRUE(fm->ReleaseFonts());
  EXPECT_TRUE(fm->NeedsReload());
  // Loading again where there are no fonts leaves no metrics at all.
  const std::filesystem::path empty = std::filesystem::path(TestFonts::TempBase()) / "no_fonts";
  std::filesystem::create_directories(empty);
  TestFonts::UseRoot(empty.string());
  EXPECT_EQ(2, r->InitFontRenderer());
  EXPECT_TRUE(fm->NeedsReload());
  // With a manager but no metrics the answers are negative; a renderer without a manager answers 0
  // further down. Callers that use the height have to expect both.
  EXPECT_EQ(-1, r->GetFontHeight());
  EXPECT_EQ(-1, r->GetFontDescent());
  EXPECT_EQ(-2, r->GetLineHeight());
  fm->BeginTextBatch(0);
  const float k = 1;
  r->SetTextPosition(10, 40);
  r->DrawText(u"AB", &k, nullptr, 0, 0, false);
  EXPECT_EQ(0u, Quads().size()) << "nothing drawn without fonts";
  fm->EndTextBatch();
  // The resource root is shared by everything that loads fonts, so it must point at the real fonts
  // again before the next start.
  TestFonts::Install();
  EXPECT_EQ(0, r->InitFontRenderer());
  EXPECT_FALSE(fm->NeedsReload());
  EXPECT_GT(r->GetLineHeight(), 0);
  int32 fit = -1;
  // The limit is far wider than the text, so all three characters fit and the returned width has
  // to equal the plain measurement.
  const int32 all = r->GetTextFit(u"ABC", 100000, &fit);
  EXPECT_EQ(3, fit);
  EXPECT_EQ(r->GetTextWidth(u"ABC", -1, nullptr, false), all);
  // A renderer not started yet has no font manager: no metrics, and drawing
  // does nothing.
  COpenGLRenderer idle(&scene);
  idle.SetScreen(0, 0, TW, TH, TW, TH);
  ASSERT_EQ(nullptr, idle.GetFontManager());
  EXPECT_EQ(0, idle.GetLineHeight());
  EXPECT_EQ(0, idle.GetFontHeight());
  EXPECT_EQ(0, idle.GetTextWidth(u"ABC", -1, nullptr, false));
  idle.DrawText(u"AB", &k, nullptr, 0, 0, false);
}

TEST_F(TextTest, LengthsAndNarrowBytes) {
  f->SetFont(20, tq7PFontRenderer::fsRegular);
  fm->BeginTextBatch(0);
  // The result is 1 even though nothing is queued. The counts that follow add up in one open
  // batch: 0, then 2, then 2 + 3 = 5.
  EXPECT_EQ(1, f->DrawText(u"ABC", 0, 10, 50, 1, 0, 0, 0, -1));
  EXPECT_EQ(0u, Quads().size()) << "a negative length draws nothing";
  f->DrawText(u"ABC", 0, 10, 50, 1, 0, 0, 0, 2);
  EXPECT_EQ(2u, Quads().size());
  f->DrawText(u"ABC", 0, 10, 50, 1, 0, 0, 0, 0);
  EXPECT_EQ(5u, Quads().size()) << "length 0: up to the terminating zero";
  // Narrow text: bytes from 0x80 up are negative codes.
  f->DrawText("A\xE9", 1, 10, 80, 1, 0, 0, 0, 0);
  const uint32 size = f->GetCurrentMetrics()->size;
  CFontRendererHW::TextureCacheData* e = nullptr;
  // The byte 0xE9 is looked up as -23 and not as 233, so it has its own cache entry, apart from
  // the one for the wide character 0xE9.
  EXPECT_TRUE(f->GetCache().Find((long long)CFontRendererHW::GlyphKey(size, 0, false, -23), e, false));
  EXPECT_FALSE(f->GetCache().Find((long long)CFontRendererHW::GlyphKey(size, 0, false, 0xE9), e, false));
  fm->EndTextBatch();
}

TEST_F(TextTest, ThePenMovesByThePreviousAdvance) {
  f->SetFont(20, tq7PFontRenderer::fsRegular);
  const uint32 size = f->GetCurrentMetrics()->size;
  const float x = 10, y = 50;
  std::vector<Quad> q = Queue(u"AB C", x, y);
  ASSERT_EQ(3u, q.size()) << "a space has no quad";
  const FtGlyph a = Oracle(size, 'A'), b = Oracle(size, 'B'), sp = Oracle(size, ' '), c = Oracle(size, 'C');
  EXPECT_FLOAT_EQ(x + a.left, q[0].x[0]);
  // top is measured upwards from the baseline while y grows downwards, hence the minus.
  EXPECT_FLOAT_EQ(y - a.top, q[0].y[0]);
  EXPECT_FLOAT_EQ(x + a.left + a.width, q[0].x[2]);
  EXPECT_FLOAT_EQ(y - a.top + a.rows, q[0].y[2]);
  EXPECT_FLOAT_EQ(x + a.advance / 64.f + b.left, q[1].x[0]);
  // The space queues no quad, yet its advance still moves the pen, so C stands three advances from
  // the start.
  EXPECT_FLOAT_EQ(x + (a.advance + b.advance + sp.advance) / 64.f + c.left, q[2].x[0]) << "one space advance further";
  // The space's advance is kept with its font: the same text again, and spaces of another size,
  // move the pen as far as FreeType's advance of that size.
  EXPECT_FLOAT_EQ(q[2].x[0], Queue(u"AB C", x, y)[2].x[0]) << "the kept advance";
  f->SetFont(30, tq7PFontRenderer::fsRegular);
  const uint32 large = f->GetCurrentMetrics()->size;
  ASSERT_NE(size, large);
  std::vector<Quad> wide = Queue(u"A  C", x, y);
  ASSERT_EQ(2u, wide.size());
  const FtGlyph la = Oracle(large, 'A'), lsp = Oracle(large, ' '), lc = Oracle(large, 'C');
  EXPECT_FLOAT_EQ(x + (la.advance + 2 * lsp.advance) / 64.f + lc.left, wide[1].x[0]) << "two spaces of the larger size";
  // Back to the first size, because Entry looks glyphs up in the selected font and q was made at
  // size 20.
  f->SetFont(20, tq7PFontRenderer::fsRegular);
  // Texture coordinates of corner 0 and 2 are the glyph's cell corners.
  CFontRendererHW::TextureCacheData* ea = Entry('A');
  EXPECT_FLOAT_EQ(ea->uMin, q[0].u[0]);
  EXPECT_FLOAT_EQ(ea->vMin, q[0].v[0]);
  EXPECT_FLOAT_EQ(ea->uMax, q[0].u[2]);
  EXPECT_FLOAT_EQ(ea->vMax, q[0].v[2]);

  // Outlined (same colour so the batch stays one): outline quad, then the
  // plain quad, per glyph; the pen moves once per glyph.
  const uint32 colour = r->GetColorWord();
  std::vector<Quad> o = Queue(u"AB", x, y, 1.f, colour);
  // Two glyphs of two quads each, in the order outline A, A, outline B, B, so the plain letters
  // are quads 1 and 3.
  ASSERT_EQ(4u, o.size());
  EXPECT_FLOAT_EQ(q[0].x[0], o[1].x[0]) << "plain A where it is without outline";
  EXPECT_FLOAT_EQ(q[1].x[0], o[3].x[0]) << "plain B too";
  EXPECT_LT(o[0].MinX(), o[1].MinX()) << "the outline is wider";
  EXPECT_GT(o[0].MaxX(), o[1].MaxX());
  CFontRendererHW::TextureCacheData* outlineA = Entry('A', true);
  EXPECT_FLOAT_EQ(outlineA->uMin, o[0].u[0]);
}

TEST_F(TextTest, OutlinesTakeTheOutlineColour) {
  f->SetFont(40, tq7PFontRenderer::fsRegular);
  Clear();
  r->SetColor(0xFFFFFFFFu, true);
  // The low byte of a colour word is red, so 0xFF0000FF is opaque red.
  f->DrawText(u"O", 0, 40, 80, 1, 0, 1.f, 0xFF0000FFu, 0);
  glFinish();
  pixels = gl->readPixels();
  int red = 0, white = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] > 200 && pixels[i + 1] < 60 && pixels[i + 2] < 60) ++red;
    if (pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200) ++white;
  }
  EXPECT_GT(red, 20) << "a red rim";
  // White pixels also prove the order: the letter lies over its outline, which would otherwise
  // cover it.
  EXPECT_GT(white, 20) << "a white letter";
  EXPECT_EQ(0xFFFFFFFFu, r->GetColorWord()) << "the text colour comes back";
}

TEST_F(TextTest, RightToLeftMarksFollowTheirLetter) {
  // In display order the two points stand before their letter. They have to be drawn after it,
  // because their place depends on the letter's advance.
  const std::u16string display = {0x5B4, 0x5BC, 0x5D1, u'A'};
  ASSERT_TRUE(TQ7IsRightToLeftChar(0x5B4) && TQ7IsRightToLeftRange(0x5B4));
  ASSERT_TRUE(TQ7IsRightToLeftChar(0x5BC) && TQ7IsRightToLeftRange(0x5BC));
  // The letter is right-to-left too but lies outside the range of marks, and this is what
  // separates it from its points.
  ASSERT_FALSE(TQ7IsRightToLeftRange(0x5D1));
  f->SetFont(30, tq7PFontRenderer::fsRegular);
  const uint32 size = f->GetCurrentMetrics()->size;
  const float x = 20, y = 60;
  std::vector<Quad> q = Queue(display, x, y);
  ASSERT_EQ(4u, q.size()) << "the letter once, both points, then A";
  EXPECT_FLOAT_EQ(Entry(0x5D1)->uMin, q[0].u[0]);
  EXPECT_FLOAT_EQ(Entry(0x5B4)->uMin, q[1].u[0]);
  EXPECT_FLOAT_EQ(Entry(0x5BC)->uMin, q[2].u[0]);
  EXPECT_FLOAT_EQ(Entry('A')->uMin, q[3].u[0]);
  const FtGlyph bet = Oracle(size, 0x5D1), a = Oracle(size, 'A'), hiriq = Oracle(size, 0x5B4);
  EXPECT_FLOAT_EQ(x + bet.left, q[0].x[0]);
  // 128 is 64 units a pixel times two, so this is half the letter's advance.
  EXPECT_FLOAT_EQ(x + bet.advance / 128.f + hiriq.left, q[1].x[0]) << "the first point over the letter's middle";
  // The points do not move the pen: A follows after one advance of the letter.
  EXPECT_FLOAT_EQ(x + bet.advance / 64.f + a.left, q[3].x[0]) << "A after the letter";
}

TEST_F(TextTest, AScreenLabelAlongTheVerticalIsTurnedAQuarter) {
  f->SetFont(20, tq7PFontRenderer::fsRegular);
  const uint32 size = f->GetCurrentMetrics()->size;
  const std::u16string s = u"AB";
  const TPlacedText t = Placed(s, 100, 20, 0, 1);
  fm->BeginTextBatch(0);
  f->DrawScreenLabel(t, 0, 0);
  std::vector<Quad> q = Quads();
  fm->EndTextBatch();
  ASSERT_EQ(2u, q.size());
  const FtGlyph a = Oracle(size, 'A'), b = Oracle(size, 'B');
  EXPECT_NEAR(a.rows, q[0].MaxX() - q[0].MinX(), 1e-3) << "the glyph's height lies across";
  EXPECT_NEAR(a.width, q[0].MaxY() - q[0].MinY(), 1e-3);
  // The text's own x axis now runs along the screen's y, so the left bearing and the advance are
  // added to t.y.
  EXPECT_NEAR(t.y + a.left, q[0].MinY(), 1e-3) << "the text runs down the screen";
  EXPECT_NEAR(t.y + a.advance / 64.f + b.left, q[1].MinY(), 1e-3);
  // Up in the text is right on the screen, so the glyph's top bearing is added to t.x.
  EXPECT_NEAR(t.x + a.top, q[0].MaxX(), 1e-3) << "its top faces right";
}

TEST_F(TextTest, ATextPassIsOneDrawAndInterruptsTheIconBatch) {
  f->SetFont(16, tq7PFontRenderer::fsRegular);
  // Every glyph is made once beforehand, so an upload or bind seen below would belong to the
  // drawing itself.
  Queue(u"Hello world!", 0, 20);  // warm cache
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  fm->BeginTextBatch(0);
  for (int i = 0; i < 20; ++i) f->DrawText(u"Hello world!", 0, float(i * 5), float(20 + i * 4), 1, 0, 0, 0, 0);
  EXPECT_EQ(0, GLRecorder::Get().Count("glBindTexture")) << "no bind per glyph";
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw"));
  EXPECT_EQ(0, GLRecorder::Get().Count("glTexSubImage2D"));
  r->GetHWBuffer(1)->Begin(4);  // the label manager's icons are being queued
  // Cleared after Begin, so the journal holds just what ending the text does to the icon batch.
  wayline_test::ClearIconBatchCalls();
  fm->EndTextBatch();
  // Twelve characters less the space are 11 glyphs; 20 lines make 220, and six indices a glyph
  // make 1320.
  EXPECT_EQ(1, GLRecorder::Get().Count("glDrawElements(4,1320,5123,p)")) << "220 glyphs, one draw";
  EXPECT_FALSE(r->GetHWBuffer(0)->IsOpen());
  EXPECT_EQ("EB", wayline_test::IconBatchCalls()) << "the icon batch was ended for the text and begun again";
  r->GetHWBuffer(1)->Flush();
  glFinish();
  EXPECT_FALSE(Ink().Empty());
}

TEST_F(TextTest, WorldLabelsDrawAQuadPerGlyph) {
  f->SetFont(20, tq7PFontRenderer::fsRegular);
  // (a label manager without a view counts world units as pixels)
  ASSERT_EQ(20.f, labels.PixelToWorld(20));
  r->Set2DMode(false);
  testing_graphics::MapIsScreen(*r, TW, TH);
  const std::u16string s = u"A B";
  const TPlacedText t = Placed(s, 10, 10, 1, 0);
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  EXPECT_EQ(1, f->DrawWorldLabel(t, 0, 0));
  // World labels are not batched: one draw of six indices a glyph, and the space draws nothing.
  EXPECT_EQ(2, GLRecorder::Get().Count("glDrawElements(4,6,"));
  const float view[4] = {0, 0, 0.5f, 0.8f};
  EXPECT_EQ(1, f->DrawTiltedWorldLabel(t, 1.f, 0xFF000000u, view));
  // The count goes on from the 2 above: two glyphs with two quads each add 4.
  EXPECT_EQ(6, GLRecorder::Get().Count("glDrawElements(4,6,")) << "outline and plain quads";
}

TEST_F(TextTest, ContextResetStartsWithAnEmptyCacheAndANewAtlas) {
  f->SetFont(30, tq7PFontRenderer::fsRegular);
  Clear();
  f->DrawText(u"A", 0, 20, 60, 1, 0, 0, 0, 0);
  ASSERT_NE(0xFFFFFFFFu, f->GetAtlas()->GetTexture());
  ASSERT_TRUE(gl->recreate());
  // The texture names belong to the lost context, so the cache and the atlas are dropped before
  // InitRenderingAPI builds anything on the new one.
  EXPECT_TRUE(r->ResetContext());
  EXPECT_EQ(0u, f->GetCache().UsedCount());
  EXPECT_EQ(0xFFFFFFFFu, f->GetAtlas()->GetTexture()) << "made again with the first glyph";
  EXPECT_TRUE(fm->IsLoaded());
  EXPECT_TRUE(r->InitRenderingAPI());
  r->BeginFrame();
  // Mode, colour and font are set again, because the new start must not be expected to keep them.
  r->Set2DMode(true);
  r->SetColor(0xFFFFFFFFu, true);
  f->SetFont(30, tq7PFontRenderer::fsRegular);
  Clear();
  f->DrawText(u"A", 0, 20, 60, 1, 0, 0, 0, 0);
  glFinish();
  Box ink = Ink();
  ASSERT_FALSE(ink.Empty());
  // The baseline is at y = 60, so the lowest inked row is 59.
  EXPECT_NEAR(float(ink.maxY), 59.f, 1.5f);
  // Loading the fonts again replaces the atlas: the old one goes with its
  // texture, deleted once, and the new one has none until its first glyph.
  const uint32 atlas = f->GetAtlas()->GetTexture();
  ASSERT_TRUE(glIsTexture(atlas));
  const int textures = testing_graphics::LiveGLTextures();
  EXPECT_TRUE(fm->ReleaseFonts());
  EXPECT_EQ(0, r->InitFontRenderer());
  // Textures are deleted later than they are released; this call carries out what is pending, and
  // until then the old atlas would still exist.
  r->GetTextureManager()->ReleasePendingObjects();
  EXPECT_FALSE(glIsTexture(atlas));
  // Exactly one texture fewer: the old atlas is gone and the new one has not made its own yet.
  EXPECT_EQ(textures - 1, testing_graphics::LiveGLTextures());
  EXPECT_EQ(0xFFFFFFFFu, f->GetAtlas()->GetTexture());
  EXPECT_EQ(0, log->Count("CTextureManager::DeleteTexture failed"));
}

// ---------------------------------------------------------------------------
// Callout bubbles.

TEST_F(TextTest, RoundedOutlinesHoldTheirCornersAndThePointer) {
  const float rect[4] = {40, 20, 120, 60};
  vec2 out[40];
  const vec2 pointer[3] = {vec2(70, 60), vec2(80, 90), vec2(80, 60)};
  const vec2 none[3] = {vec2(40, 20), vec2(40, 20), vec2(40, 20)};
  struct Case {
    int32 n, side;
    const vec2* pointer;
    // Four corners of n points and one closing point make 4 * 8 + 1 = 33; a pointer adds its three
    // points, 36. Three equal pointer points, or side 4, mean no pointer, and n = 0 gives no
    // outline.
    int32 count;
  } cases[] = {{8, 0, nullptr, 33}, {8, 1, pointer, 36}, {8, 1, none, 33}, {8, 4, pointer, 33}, {0, 0, nullptr, 0},
               {1, 0, nullptr, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << " side " << c.side);
    const int32 k = CRenderer::BuildRoundedRect(rect, out, c.n, 8, c.side, c.pointer);
    ASSERT_EQ(c.count, k);
    if (k == 0) continue;
    EXPECT_FLOAT_EQ(out[0].x, out[k - 1].x) << "closed";
    EXPECT_FLOAT_EQ(out[0].y, out[k - 1].y);
    // Arcs stay inside the rectangle (one point a corner sits on no arc).
    for (int32 i = 0; i < k && c.n > 1; ++i) {
      EXPECT_GE(out[i].x, rect[0] - 1e-3f);
      EXPECT_LE(out[i].x, rect[2] + 1e-3f);
      // With the pointer the tip lies at y = 90, below the rectangle's bottom of 60, so the lower
      // limit does not hold there.
      if (k != 36) {
        EXPECT_LE(out[i].y, rect[3] + 1e-3f);
      }
    }
  }
  // The pointer follows corner 1 (bottom-left), whose arc ends on the
  // bottom edge.
  ASSERT_EQ(36, CRenderer::BuildRoundedRect(rect, out, 8, 8, 1, pointer));
  // Corners 0 and 1 take points 0 to 7 and 8 to 15, so the arc ends at 15 and the pointer follows
  // as 16 to 18 with its tip at 17. The x is the left edge 40 plus the radius 8.
  EXPECT_NEAR(48.f, out[15].x, 1e-3);
  EXPECT_NEAR(60.f, out[15].y, 1e-3);
  EXPECT_FLOAT_EQ(80.f, out[17].x);
  EXPECT_FLOAT_EQ(90.f, out[17].y);
  // Corner 0 starts at the top edge, a radius in from the left.
  EXPECT_NEAR(48.f, out[0].x, 1e-3);
  EXPECT_NEAR(20.f, out[0].y, 1e-3);
}

TEST_F(TextTest, BubblesBlendTheirBodyAndRestoreTheDrawingState) {
  const float rect[4] = {40, 20, 120, 60};
  const vec2 none[3] = {vec2(40, 20), vec2(40, 20), vec2(40, 20)};
  for (bool light : {true, false}) {
    SCOPED_TRACE(light ? "light" : "dark");
    Clear();
    r->SetPenWidth(3);
    r->SetColor(0xFF112233u, true);
    // Texture on and blending off are the opposite of what a translucent plain body needs, so
    // DrawBubble has to change both and put them back.
    r->Enable(PF_Texture);
    r->Disable(PF_Blend);
    r->ApplyState(PF_Texture);
    const tq7PWString lines[2] = {tq7PWString(u"Title"), tq7PWString(u"line")};
    r->DrawBubble(rect, 6, 6, none, 4, lines, 2, 2, 16, light);
    EXPECT_EQ(3, r->GetPenWidth());
    EXPECT_EQ(0xFF112233u, r->GetColorWord());
    EXPECT_TRUE(r->IsEnabled(PF_Texture));
    EXPECT_FALSE(r->IsEnabled(PF_Blend));
    glFinish();
    pixels = gl->readPixels();
    auto at = [&](int x, int y) { return &pixels[(size_t(TH - 1 - y) * TW + x) * 4]; };
    // Body (0xBE or 0x40 at alpha 0xE1) over black, away from text and edges.
    const int body = light ? 0xBE * 0xE1 / 255 : 0x40 * 0xE1 / 255;
    const uint8_t* c = at(110, 50);
    EXPECT_NEAR(body, c[0], 2);
    EXPECT_NEAR(body, c[1], 2);
    EXPECT_EQ(0, at(36, 40)[0]) << "nothing outside";
    EXPECT_EQ(0, at(80, 64)[0]);
    if (!light) {
      // The title band blends over the body.
      EXPECT_NEAR((0x80 * 0xE1 + body * (255 - 0xE1)) / 255, at(110, 24)[0], 2) << "the title band";
    }
  }
}

TEST_F(TextTest, AMapBubbleStandsCentredAboveItsPoint) {
  const float p[2] = {128, 110};
  float rect[4];
  Clear();
  const tq7Api::IconImpl icon(7001), none;
  ASSERT_TRUE(r->DrawMapBubble(p, &icon, &icon, 0.5f, 3, u"3 places", rect));
  EXPECT_FLOAT_EQ(p[0], (rect[0] + rect[2]) / 2);
  const float H = rect[3] - rect[1];
  // The bottom edge is half the bubble's height above the point, and the pointer bridges that gap.
  EXPECT_FLOAT_EQ(p[1] - 0.5f * H, rect[3]) << "its middle lies one height above the point";
  glFinish();
  pixels = gl->readPixels();
  auto red = [&](int x, int y) { return int(pixels[(size_t(TH - 1 - y) * TW + x) * 4]); };
  EXPECT_GT(red(int(p[0]), int(p[1]) - 10), 100) << "the pointer reaches down to the point";
  EXPECT_EQ(0, red(int(p[0]), int(p[1]) + 3));
  EXPECT_FALSE(r->DrawMapBubble(p, &icon, nullptr, 1.f, 0, u"none", rect)) << "no items, no bubble";
  // An icon without an id takes no room.
  float plain[4];
  ASSERT_TRUE(r->DrawMapBubble(p, &none, nullptr, 1.f, 3, u"3 places", plain));
  EXPECT_LT(plain[2] - plain[0], rect[2] - rect[0]);
}

// The bubbles' icons: the scene's image of each icon on its quad, the first
// at 64 x 64 beside the left margin, the second at 64 x (64 x scale) after
// it; the info bubble's 32 x 32 below its title band. The colour is kept.
TEST_F(TextTest, BubbleIconsAreDrawnOnTheirQuads) {
  const tq7Api::IconImpl first(7001), second(7002);
  const uint32 c1 = testing_graphics::TestScene::IconColor(7001), c2 = testing_graphics::TestScene::IconColor(7002);
  auto px = [&](int x, int y) {
    const uint8_t* q = &pixels[(size_t(TH - 1 - y) * TW + x) * 4];
    return uint32(q[0]) | uint32(q[1]) << 8 | uint32(q[2]) << 16 | 0xFF000000u;
  };
  auto count = [&](const recti& in, uint32 colour) {
    int n = 0;
    // Clamped to the view, since callers pass rectangles that may reach beyond it and px does not
    // check its arguments.
    for (int y = std::max(0, in.top); y < std::min(TH, in.bottom); ++y)
      for (int x = std::max(0, in.left); x < std::min(TW, in.right); ++x) n += px(x, y) == colour;
    return n;
  };
  Clear();
  const float p[2] = {128, 127};
  float rect[4];
  ASSERT_TRUE(r->DrawMapBubble(p, &first, &second, 0.5f, 2, nullptr, rect));
  glFinish();
  pixels = gl->readPixels();
  // The icons are centred on the bubble's middle row, so the expected pixels are given relative to
  // cy and to the first icon's left edge x0.
  const int cy = int(rect[1] + rect[3]) / 2, x0 = int(rect[0]) + int(6 * r->GetHorizontalScale()) / 2 + 4;
  // The synthetic icons are their colour with black over the top-left
  // quarter of each side.
  EXPECT_EQ(c1, px(x0 + 48, cy + 16));
  // The first icon reaches from cy - 32 to cy + 32 and its black corner is 16 pixels wide and
  // high, so 8 across and 8 down is black while 48 and 48 is the icon's colour.
  EXPECT_EQ(0xFF000000u, px(x0 + 8, cy - 24));
  EXPECT_EQ(c2, px(x0 + 64 + 4 + 48, cy + 8));
  // The second icon is 64 wide but 32 high, from cy - 16 to cy + 16. Its corner is therefore 16 by
  // 8, and cy - 13 is three rows into it.
  EXPECT_EQ(0xFF000000u, px(x0 + 64 + 4 + 8, cy - 13));
  EXPECT_EQ(0, count(recti(x0 + 68, cy - 32, x0 + 132, cy - 17), c2)) << "the second icon is 32 high";
  EXPECT_EQ(0, count(recti(0, 0, TW, int(rect[1])), c1)) << "nothing above the bubble";

  Clear();
  const tq7PWString lines[2] = {tq7PWString(u"Title"), tq7PWString(u"a line")};
  tq7std::vector<recti> none;
  recti result;
  ASSERT_TRUE(r->DrawInfoBubble(vec2i(128, 64), &first, lines, 2, none, false, result));
  glFinish();
  pixels = gl->readPixels();
  const int inIcon = count(result, c1);
  // 32 x 32 less the 8 x 8 black corner is 960 pixels; up to 39 more may be missing, but none may
  // be added.
  EXPECT_GT(inIcon, 32 * 32 - 8 * 8 - 40);
  EXPECT_LE(inIcon, 32 * 32 - 8 * 8);
  EXPECT_EQ(0, count(recti(result.left + 40, result.top, result.right, result.bottom), c1)) << "at the left";
}

TEST_F(TextTest, InfoBubbleCandidatesCoverTheView) {
  vec2i out[3000];
  const vec2i p(300, 200);
  // 49 columns times 57 rows are 2793, and the point itself comes last as number 2794, at index
  // 2793.
  ASSERT_EQ(2794, CRenderer::InfoBubbleCandidates(800, 480, p, out, 3000)) << "48 columns and the middle, 57 rows, p";
  EXPECT_EQ(vec2i(21, 13), out[0]);
  EXPECT_EQ(vec2i(400, 13), out[48]) << "each row ends with the view's middle";
  // The second row begins after 49 entries, 8 pixels further down.
  EXPECT_EQ(vec2i(21, 21), out[49]);
  EXPECT_EQ(p, out[2793]);
  // Views too small for the grid have none (no division by zero).
  EXPECT_EQ(0, CRenderer::InfoBubbleCandidates(40, 300, p, out, 3000));
  EXPECT_EQ(0, CRenderer::InfoBubbleCandidates(300, 50, p, out, 3000));
}

TEST_F(TextTest, InfoBubblesAvoidProtectedAreasAndPointAtTheirPoint) {
  const tq7PWString lines[2] = {tq7PWString(u"  Info  "), tq7PWString(u"a line")};
  recti result;
  tq7std::vector<recti> none;
  // Nothing protected: centred on the point, which then needs no pointer.
  const vec2i p(128, 64);
  ASSERT_TRUE(r->DrawInfoBubble(p, nullptr, lines, 2, none, false, result));
  EXPECT_EQ(p.x, (result.left + result.right) / 2);
  EXPECT_EQ(p.y, (result.top + result.bottom) / 2);
  // Side 4 stands for no pointer, as in the rounded outline.
  EXPECT_EQ(4, r->GetInfoBubbleSide());
  // Whole-view protection is given up from the end of the list; the small
  // area first in the list is still kept clear.
  tq7std::vector<recti> prot;
  prot.push_back(recti(100, 40, 160, 90));
  // The whole view is protected, so no place is free until this entry is dropped. DrawInfoBubble
  // removes it from the caller's list, so the list's order is a priority and a caller that needs
  // the list again has to keep a copy.
  prot.push_back(recti(0, 0, TW, TH));
  ASSERT_TRUE(r->DrawInfoBubble(p, nullptr, lines, 2, prot, false, result));
  ASSERT_EQ(1u, prot.size());
  const recti& o = prot[0];
  // Two rectangles are apart when one ends before the other begins on at least one axis.
  EXPECT_TRUE(result.right < o.left || o.right < result.left || result.bottom < o.top || o.bottom < result.top)
      << result.left << "," << result.top << "," << result.right << "," << result.bottom;
  EXPECT_GE(result.left, 5);
  EXPECT_GE(result.top, 5);
  EXPECT_LE(result.right, TW - 5);
  // The margin is 5 pixels at the left, top and right but 10 at the bottom.
  EXPECT_LE(result.bottom, TH - 10);
  EXPECT_NE(4, r->GetInfoBubbleSide()) << "the point lies outside: a pointer";
  // A point at the left edge with its surroundings protected: the bubble
  // goes right of it and points left.
  tq7std::vector<recti> left;
  left.push_back(recti(0, 0, 40, TH));
  const vec2i q(20, 64);
  ASSERT_TRUE(r->DrawInfoBubble(q, nullptr, lines, 2, left, false, result));
  EXPECT_GT(result.left, 40);
  // Side 0 is the left, where the point lies as seen from the bubble.
  EXPECT_EQ(0, r->GetInfoBubbleSide());
  // Every protected area gone: centred on the point.
  tq7std::vector<recti> all;
  all.push_back(recti(0, 0, TW, TH));
  ASSERT_TRUE(r->DrawInfoBubble(p, nullptr, lines, 2, all, false, result));
  EXPECT_TRUE(all.empty());
  EXPECT_EQ(p.x, (result.left + result.right) / 2);
}

TEST_F(TextTest, LongInfoLinesBreakIntoMoreLines) {
  const tq7PWString lines[2] = {tq7PWString(u"Title"),
                                tq7PWString(u"a line far too long for the width of this small view, it goes on")};
  tq7std::vector<recti> none;
  recti one, more;
  const tq7PWString shortLines[2] = {tq7PWString(u"Title"), tq7PWString(u"short")};
  ASSERT_TRUE(r->DrawInfoBubble(vec2i(128, 64), nullptr, shortLines, 2, none, false, one));
  ASSERT_TRUE(r->DrawInfoBubble(vec2i(128, 64), nullptr, lines, 2, none, false, more));
  // The work area leaves 5 pixels on each side of the view, so 246 of the 256 are usable.
  EXPECT_LE(more.right - more.left, TW - 10) << "no wider than the work area";
  EXPECT_GT(more.bottom - more.top, one.bottom - one.top) << "the rest went into new lines";
}

TEST_F(TextTest, WarmTextAllocatesNothing) {
  f->SetFont(16, tq7PFontRenderer::fsRegular);
  fm->BeginTextBatch(0);
  // This first pass makes the glyphs and uses the batch once, so that the counted frames find both
  // ready.
  f->DrawText(u"Warm glyphs 123", 0, 5, 30, 1, 0, 0, 0, 0);
  fm->EndTextBatch();
  FailingHeap::Install(0);  // counts the engine heap's calls, fails none
  for (int frame = 0; frame < 3; ++frame) {
    fm->BeginTextBatch(0);
    for (int i = 0; i < 20; ++i) f->DrawText(u"Warm glyphs 123", 0, 5, float(10 + 5 * i), 1, 0, 0, 0, 0);
    fm->EndTextBatch();
  }
  // Read before Remove, while the counting heap is still installed.
  const int calls = FailingHeap::Calls();
  FailingHeap::Remove();
  EXPECT_EQ(0, calls) << "glyphs from the cache, quads in the batch";
}
