/*
 * Exercises a software drawing context: its stack of drawing states, its clip, filled rectangles,
 * single pixels, stretched blits and the return values of text and shape calls. A test creates a
 * surface, clears it where the pixels matter, draws, and then reads pixels back or compares
 * returned values. TestContext32 has working pixel and rectangle hooks but empty span and line
 * hooks, so shapes that rely on those leave no trace in it. The test with a clip off the surface
 * therefore draws on the library's 16-bit and 32-bit contexts. Failed assertions inside the
 * library are observed through the fixture's log, by counting their expression text.
 */
#include "Platform/DString.h"
#include "Platform/Imaging/SoftDrawContext16.h"
#include "Platform/Imaging/VertexList.h"
#include "imaging_fixture.h"
#include "support/test_context.h"

using namespace imaging_test;

class SoftContextTest : public ImagingTest {
 protected:
  // Pixels of the context that are not zero, and their bounding box.
  int Painted(TestContext32& dc, recti* box = nullptr) {
    int n = 0;
    recti b;
    bool first = true;
    for (int y = 0; y < dc.GetHeight(); ++y)
      for (int x = 0; x < dc.GetWidth(); ++x) {
        // The whole 32-bit word is compared, top byte included, so a test that counts pixels has
        // to paint with a colour word other than zero.
        if (Read32(dc, x, y) == 0) continue;
        ++n;
        // The first hit seeds all four edges. Starting from the zero rectangle instead, left and
        // top could never move up from 0, and a block at columns 5 to 9 would report 0 to 9.
        if (first) b = recti(x, y, x, y);
        first = false;
        if (x < b.left) b.left = x;
        if (x > b.right) b.right = x;
        if (y < b.top) b.top = y;
        if (y > b.bottom) b.bottom = y;
      }
    // The box is inclusive: right and bottom name the last painted column and row. When nothing
    // was painted it is the default rectangle.
    if (box) *box = b;
    return n;
  }
};

TEST_F(SoftContextTest, DefaultStateRecord) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(10, 10, 1));
  EXPECT_EQ(0u, dc.GetStateCount());
  // With an empty stack the default record answers.
  EXPECT_EQ(1, dc.GetBrushStyle());
  // Saving on an empty stack pushes a record with the default values, so the getters must answer
  // the same before and after it.
  ASSERT_EQ(1, dc.SaveState());
  EXPECT_EQ(1u, dc.GetStateCount());
  EXPECT_EQ(1, dc.GetBrushStyle());
  EXPECT_EQ(0xFFFFFFFFu, dc.GetBrushColor());
  EXPECT_EQ(1, dc.GetPenStyle());
  EXPECT_EQ(0u, dc.GetPenColor());
  EXPECT_EQ(1, dc.GetPenWidth());
  EXPECT_EQ(0u, dc.GetAuxValue());
  EXPECT_EQ(1, dc.GetPolyFillMode());
  EXPECT_EQ(vec2i(0, 0), dc.GetRefPoint());
  EXPECT_EQ(0, dc.GetRenderMode());
}

TEST_F(SoftContextTest, EmptyStackActsAsDefaultRecord) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(10, 10, 1));
  Zero(dc);
  // The right and bottom edges are excluded, so 0 to 2 in both directions gives 2 * 2 = 4 pixels.
  EXPECT_EQ(1, dc.FillRect(0, 0, 2, 2));  // the default white brush
  EXPECT_EQ(4, Painted(dc));
  // A setter on an empty stack keeps its value in a first record.
  EXPECT_EQ(1, dc.SetPen(psDash, 4, 0x123));
  EXPECT_EQ(1u, dc.GetStateCount());
  EXPECT_EQ(4, dc.GetPenWidth());
}

TEST_F(SoftContextTest, StateStackCopiesAndPops) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(20, 20, 1));
  Zero(dc);
  dc.SaveState();
  dc.SetBrush(bsSolid, 0x00FF0000);
  dc.SetPen(psDash, 3, 0x00112233);
  dc.SetAuxValue(77);
  dc.SetPolyFillMode(0);
  // The new record starts as a copy of the one below it, which is why the values set above are
  // still read here.
  dc.SaveState();
  EXPECT_EQ(0x00FF0000u, dc.GetBrushColor());
  EXPECT_EQ(psDash, dc.GetPenStyle());
  EXPECT_EQ(77u, dc.GetAuxValue());
  EXPECT_EQ(0, dc.GetPolyFillMode());
  dc.SetBrush(bsNull, 0);
  // Popping one record drops the null brush set on the copy and brings back the solid brush of the
  // record beneath.
  EXPECT_EQ(1, dc.RestoreState(1));
  EXPECT_EQ(bsSolid, dc.GetBrushStyle());
  // One record is left, so asking for five empties the stack and still reports success.
  EXPECT_EQ(1, dc.RestoreState(5));
  EXPECT_EQ(0u, dc.GetStateCount());

  // A texture brush stays with the record that made it.
  dc.SaveState();
  // The null bitmap is enough here, because SetTextureBrush of the test context ignores its
  // arguments and makes a counting brush with style 8.
  dc.SetBrushBitmap(nullptr);
  EXPECT_EQ(8, dc.GetBrushStyle());
  EXPECT_EQ(1, dc.brushesAlive);
  // The copy takes over style 8 but not the brush itself. Sharing the pointer would give one brush
  // two owners, and both records would release it when popped.
  dc.SaveState();
  EXPECT_EQ(8, dc.GetBrushStyle());
  EXPECT_EQ(1, dc.brushesAlive);
  // Filling with the texture style but no brush of its own fills nothing.
  dc.FillRect(0, 0, 5, 5);
  EXPECT_EQ(0, Painted(dc));
  // The popped copy owned no brush, so the count stays at 1. Popping the owner further down brings
  // it to 0.
  dc.RestoreState(1);
  EXPECT_EQ(1, dc.brushesAlive);
  // The record with the brush fills with its brush colour word.
  dc.FillRect(0, 0, 5, 5);
  EXPECT_EQ(25, Painted(dc));
  dc.RestoreState(1);
  EXPECT_EQ(0, dc.brushesAlive);
  dc.SaveState();
  dc.SetBrushBitmap(nullptr);
  // Destroying the surface must also release brushes held by records that were never popped.
  dc.Destroy();
  EXPECT_EQ(0, dc.brushesAlive);
}

TEST_F(SoftContextTest, StyleAssertionsStoreTheValueAnyway) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(4, 4, 1));
  dc.SaveState();
  EXPECT_EQ(1, dc.SetPen(2, 1, 0));
  // The log is searched for the text of the asserted expression, so this string has to change
  // together with the assertion in the library.
  EXPECT_EQ(1, log->Count("Style == psSolid || Style == psDash || Style == psNull"));
  EXPECT_EQ(2, dc.GetPenStyle());
  dc.SetPen(psDash, 1, 0);
  dc.SetPen(psNull, 1, 0);
  // The count is still 1, which shows that psDash and psNull pass the assertion and that the one
  // entry came from style 2.
  EXPECT_EQ(1, log->Count("Style == psSolid || Style == psDash || Style == psNull"));
  dc.SetBrush(5, 0);
  EXPECT_EQ(1, log->Count("Style == bsSolid || Style == bsNull"));
  EXPECT_EQ(5, dc.GetBrushStyle());
}

TEST_F(SoftContextTest, ClipRectangles) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(100, 50, 1));
  Zero(dc);
  recti clip;
  dc.GetClipRect(clip);
  // GetClipRect names the last column and row for the whole surface: 100 by 50 pixels give 99 and
  // 49.
  EXPECT_EQ(recti(0, 0, 99, 49), clip);
  EXPECT_EQ(1, dc.FillSolidRect(nullptr, 0x00FF00FF));
  EXPECT_EQ(5000, Painted(dc));
  // Red and blue are equal in this colour, so the swap made by the colour conversion cannot affect
  // the comparison.
  EXPECT_EQ(0xFFFF00FFu & 0x00FFFFFF, Read32(dc, 50, 25) & 0x00FFFFFF);

  recti inside(10, 5, 30, 20);
  dc.SetClipRect(&inside);
  dc.GetClipRect(clip);
  EXPECT_EQ(inside, clip);
  EXPECT_EQ(recti(10, 5, 30, 20), dc.GetClipExclusive());
  EXPECT_EQ(1, dc.PtVisible(vec2i(10, 5)));
  // For points the right edge of the clip is already outside, while a rectangle that begins
  // exactly at that edge and corner still counts as visible.
  EXPECT_EQ(0, dc.PtVisible(vec2i(30, 5)));
  EXPECT_EQ(1, dc.RectVisible(recti(30, 20, 40, 30)));  // touching counts
  EXPECT_EQ(0, dc.RectVisible(recti(31, 0, 40, 30)));
  EXPECT_EQ(0, dc.RectVisible(recti(0, 0, 0, 30)));

  recti outside(200, 200, 300, 300);
  dc.SetClipRect(&outside);
  dc.GetClipRect(clip);
  EXPECT_EQ(recti(), clip);
  EXPECT_EQ(recti(), dc.GetClipExclusive());
  int visible = 0;
  // The scan runs two pixels past the 100 by 50 surface on all sides. The sum stays 0 only if no
  // point is visible, the corner (0, 0) included.
  for (int y = -2; y < 52; ++y)
    for (int x = -2; x < 102; ++x) visible += dc.PtVisible(vec2i(x, y));
  EXPECT_EQ(0, visible);

  dc.SetClipRect(nullptr);
  // A rectangle without width (5 to 5) is refused with 0 and must leave the clip as it was, here
  // the whole surface.
  EXPECT_EQ(0, dc.IntersectClipRect(recti(5, 5, 5, 40)));
  dc.GetClipRect(clip);
  EXPECT_EQ(recti(0, 0, 99, 49), clip);
  EXPECT_EQ(1, dc.IntersectClipRect(recti(5, 5, 60, 40)));
  dc.GetClipRect(clip);
  EXPECT_EQ(recti(5, 5, 60, 40), clip);
}

namespace {
uint32 Read32Or16(tq7POffscreen& img, int32 x, int32 y) {
  // The top byte of a 32-bit pixel is masked off, so a shape counts as painted by its colour bytes
  // alone.
  return img.GetColorDepth() == 16 ? Read16(img, x, y) : Read32(img, x, y) & 0x00FFFFFFu;
}
}  // namespace

// A clip that shares no pixel with the surface is held as all zero, which
// in its inclusive form would be the pixel (0, 0): nothing that clips may
// draw there. Every shape below runs through (0, 0), and does paint it once
// the clip is the whole surface again. Filled shapes are drawn with and
// without an outline, so that the fill and the outline are each checked.
TEST_F(SoftContextTest, ClipOffTheSurfaceDrawsNothing) {
  // The kind decides which pens and render modes the loops at the end try for a shape.
  enum Kind { kStroke, kFill, kThickPart };
  struct Shape {
    const char* name;
    Kind kind;
    // A plain function pointer accepts lambdas that capture nothing. The point arrays below are
    // static so that the lambdas can use them without a capture.
    void (*draw)(tq7PSoftDrawContext& dc);
  };
  // The first point is repeated to close the outline. The long side lies on x + y = 6, so (0, 0),
  // with a sum of 0, is well inside.
  static const vec2i kTriangle[4] = {{-6, -6}, {12, -6}, {-6, 12}, {-6, -6}};
  static const vec2i kBend[3] = {{-5, -5}, {5, 5}, {10, 0}};
  static const TVertex kVertices[4] = {
      {-6, -6, 0, 0, 0}, {12, -6, 0, 0, 0}, {-6, 12, 0, 0, 0}, {-6, -6, 0, 0, 0}};
  static const Shape kShapes[] = {
      {"DrawLine", kStroke, [](tq7PSoftDrawContext& dc) { dc.DrawLine(-5, -5, 6, 6); }},
      {"LineTo along the top row", kStroke,
       [](tq7PSoftDrawContext& dc) { dc.MoveTo(0, 0); dc.LineTo(10, 0); }},
      {"Polyline", kStroke, [](tq7PSoftDrawContext& dc) { dc.Polyline(kBend, 3); }},
      {"DrawThickSegmentPart", kThickPart,
       [](tq7PSoftDrawContext& dc) { dc.DrawThickSegmentPart(vec2i(-4, 0), vec2i(8, 0), 1.0f); }},
      {"Polygon", kFill, [](tq7PSoftDrawContext& dc) { dc.Polygon(kTriangle, 4); }},
      {"PolyPolygon", kFill,
       [](tq7PSoftDrawContext& dc) { const int32 n = 4; dc.PolyPolygon(kTriangle, &n, 1); }},
      {"Ellipse", kFill, [](tq7PSoftDrawContext& dc) { dc.Ellipse(-3, -3, 3, 3); }},
      {"Circle", kFill, [](tq7PSoftDrawContext& dc) { dc.Circle(0, 0, 4); }},
      {"Rectangle", kFill, [](tq7PSoftDrawContext& dc) { dc.Rectangle(-3, -3, 3, 3); }},
      {"PolygonV", kFill, [](tq7PSoftDrawContext& dc) { dc.PolygonV(tq7PVertexList(kVertices, 4)); }},
  };
  // The lambda returns nothing because ASSERT_EQ needs a void function. A failed Create then ends
  // this one combination and the loops go on with the next.
  auto run = [&](tq7PSoftDrawContext& dc, const char* depth, int32 mode, int32 pen, int32 width,
                 const Shape& shape) {
    SCOPED_TRACE(testing::Message() << depth << " mode " << mode << " pen " << pen << " width "
                                    << width << ": " << shape.name);
    ASSERT_EQ(1, dc.Create(20, 20, 1));
    dc.SaveState();
    dc.SetRenderMode(mode);
    dc.SetPen(pen, width, 0xFF0000FFu);
    dc.SetBrush(bsSolid, 0xFF00FF00u);
    // Two routes lead to an empty clip: setting one off the surface, and intersecting until
    // nothing is left. Both must keep the corner unpainted.
    for (int32 how = 0; how < 2; ++how) {
      Zero(dc);
      dc.SetClipRect(nullptr);
      if (how == 0) {
        const recti outside(200, 200, 300, 300);
        dc.SetClipRect(&outside);
      } else {
        // First a clip that leaves nothing, then one that meets its
        // all-zero form at the corner.
        EXPECT_EQ(1, dc.IntersectClipRect(recti(50, 50, 60, 60)));
        // An intersection that leaves nothing still returns 1. The answer 0 is for a rectangle
        // that is itself empty, as in the ClipRectangles test.
        EXPECT_EQ(1, dc.IntersectClipRect(recti(-5, -5, 5, 5)));
      }
      shape.draw(dc);
      EXPECT_EQ(0u, Read32Or16(dc, 0, 0)) << (how == 0 ? "SetClipRect" : "IntersectClipRect");
    }
    dc.SetClipRect(nullptr);
    // This is the control: a shape that missed the corner for some other reason would pass the
    // checks above without proving anything about the clip.
    shape.draw(dc);
    EXPECT_NE(0u, Read32Or16(dc, 0, 0)) << "with the whole surface as clip";
  };
  for (const Shape& shape : kShapes)
    for (int32 mode = 0; mode < 3; ++mode)
      for (int32 pen : {psNull, psSolid})
        for (int32 width : {1, 2, 8}) {
          // Without a pen a pure stroke paints nothing, so the control at the end of run could not
          // succeed.
          if (pen == psNull && shape.kind != kFill) continue;
          // Part segments are drawn by the thick-line engine of mode 1 only.
          if (shape.kind == kThickPart && mode != 1) continue;
          // Mode 2 is tried on the 16-bit context alone; modes 0 and 1 run at both depths.
          if (mode < 2) {
            tq7PSoftDrawContext32 dc32;
            run(dc32, "32-bit", mode, pen, width, shape);
          }
          tq7PSoftDrawContext16 dc16;
          run(dc16, "16-bit", mode, pen, width, shape);
        }
}

TEST_F(SoftContextTest, FillRectTakesHalfOpenNormalisedRectangles) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(100, 50, 1));
  Zero(dc);
  dc.SaveState();
  dc.SetBrush(bsSolid, 0x00010203);
  recti box;
  // Left and right are swapped first, giving columns 5 to 10 and rows 10 to 20 with the ends
  // excluded. That is 50 pixels, and the inclusive box ends at 9 and 19.
  dc.FillRect(10, 10, 5, 20);
  EXPECT_EQ(5 * 10, Painted(dc, &box));
  EXPECT_EQ(recti(5, 10, 9, 19), box);
  // A reversed rectangle reaching past the surface stays inside the clip.
  Zero(dc);
  // Swapping gives columns 95 to 120 and rows 48 to 60; the clip cuts them to 95 to 99 and 48 to
  // 49, which leaves 5 * 2 pixels.
  dc.FillRect(120, 48, 95, 60);
  EXPECT_EQ(5 * 2, Painted(dc, &box));
  EXPECT_EQ(recti(95, 48, 99, 49), box);
  Zero(dc);
  dc.SetBrush(bsNull, 0x00010203);
  dc.FillRect(0, 0, 10, 10);
  EXPECT_EQ(0, Painted(dc));
  // A solid fill ignores the brush.
  recti r(1, 1, 3, 4);
  dc.FillSolidRect(&r, 0xFF);
  EXPECT_EQ(6, Painted(dc));
  EXPECT_EQ(0x00FF0000u, Read32(dc, 1, 1));  // converted to the surface order
  recti off(200, 0, 210, 10);
  // The hook counter shows that a rectangle off the surface is dropped before FillRectSpans is
  // reached, which a pixel count could not tell.
  int fills = dc.fills;
  dc.FillSolidRect(&off, 0xFF);
  EXPECT_EQ(fills, dc.fills);
}

TEST_F(SoftContextTest, PixelsAndSystemSurfaces) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(8, 4, 0));
  EXPECT_TRUE(dc.IsSysOffscreen());
  EXPECT_NE(nullptr, dc.GetSysBitmap());
  // The count is taken before any pixel access. If it is unchanged after the calls below, the
  // context locked the system surface itself for them.
  int unlocked = log->Count("!IsSysOffscreen() || IsLocked()");
  EXPECT_EQ(0xFFFFFFFFu, dc.SetPixel(2, 1, 0x00ABCDEF));  // new system pixels are 0xFF
  // Read back as a colour value: red first, top byte 0xFF.
  EXPECT_EQ(0xFFABCDEFu, dc.GetPixel(2, 1));
  // SetPixel returns the former pixel as a colour value, in the same order GetPixel uses.
  EXPECT_EQ(0xFFABCDEFu, dc.SetPixel(vec2i(2, 1), 0));
  dc.FillSolidRect(nullptr, 0x10);
  EXPECT_EQ(unlocked, log->Count("!IsSysOffscreen() || IsLocked()"));
  EXPECT_FALSE(dc.IsLocked());
  // One point just past each side of the 8 by 4 surface: column 8 and row 4 are the first that do
  // not exist.
  const vec2i outside[] = {vec2i(-1, 0), vec2i(0, -1), vec2i(8, 0), vec2i(0, 4)};
  for (const vec2i& p : outside) {
    EXPECT_EQ(0u, dc.SetPixel(p, 0x55));
    EXPECT_EQ(0u, dc.GetPixel(p));
  }
  TestContext32 mem;
  ASSERT_EQ(1, mem.Create(2, 2, 1));
  EXPECT_EQ(nullptr, mem.GetSysBitmap());
  EXPECT_EQ(1, log->Count("m_hBitmap != NULL"));
}

TEST_F(SoftContextTest, StretchBlitAndModes) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(8, 8, 1));
  Zero(dc);
  tq7POffscreen src;
  ASSERT_TRUE(src.Create(2, 2, 32, tq7POffscreen::clrTypeBGR, 1));
  const uint32 px[4] = {0x01, 0x02, 0x03, 0x04};
  // The source rows become 1 2 and 3 4, so a value found in the target tells which source pixel it
  // came from.
  for (int i = 0; i < 4; ++i) Write32(src, i % 2, i / 2, px[i]);
  recti narrow(1, 1, 2, 2);
  dc.SetClipRect(&narrow);  // the clip does not limit blits
  EXPECT_EQ(1, dc.StretchBlit(0, 0, 2, 2, src, 0, 0, 2, 2));
  EXPECT_EQ(0x04u, Read32(dc, 1, 1));
  EXPECT_EQ(0x01u, Read32(dc, 0, 0));
  // Doubling the size turns each source pixel into a 2 by 2 block: value 1 fills (2, 2) to (3, 3)
  // and value 4 fills (4, 4) to (5, 5).
  EXPECT_EQ(1, dc.StretchBlit(recti(2, 2, 6, 6), src, recti(0, 0, 2, 2)));
  EXPECT_EQ(0x04u, Read32(dc, 5, 5));
  EXPECT_EQ(0x01u, Read32(dc, 2, 2));
  EXPECT_EQ(0x04u, Read32(dc, 4, 4));  // replicated at quality 0
  EXPECT_EQ(1, dc.SetStretchMode(1));
  // The setter returns the mode now in force, neither the previous one nor a success flag: setting
  // 0 after 1 answers 0.
  EXPECT_EQ(0, dc.SetStretchMode(0));
  EXPECT_EQ(0, dc.GetStretchMode());
  EXPECT_EQ(1, dc.SetRenderMode(1));
  EXPECT_EQ(1, dc.IsAntialiased());
  tq7POffscreen rgb;
  ASSERT_TRUE(rgb.Create(2, 2, 32, tq7POffscreen::clrTypeRGB, 1));
  // The target is in BGR order and the blit does not convert, so a source in RGB order is refused.
  EXPECT_EQ(0, dc.StretchBlit(vec2i(0, 0), vec2i(4, 4), rgb, vec2i(0, 0), vec2i(2, 2)));
}

TEST_F(SoftContextTest, FixedAnswersAndTextSlots) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(4, 4, 1));
  Zero(dc);
  tq7PAString narrow;
  narrow.Assign("abc");
  tq7PWString wide;
  wide.Assign(u"xyz");
  vec2i size;
  int32 widths[4];
  EXPECT_EQ(1, dc.TextOut(0, 0, narrow));
  EXPECT_EQ(1, dc.TextOut(0, 0, wide));
  EXPECT_EQ(1, dc.DrawText(recti(0, 0, 4, 4), narrow, 0));
  EXPECT_EQ(1, dc.GetTextExtent(wide, size));
  EXPECT_EQ(1, dc.GetCharWidths(narrow, widths));
  EXPECT_EQ(0, Painted(dc));
  EXPECT_EQ(0, dc.DrawTriangleStrip(nullptr, 2));
  EXPECT_EQ(0, dc.DrawTriangleFan(nullptr, 2));
  EXPECT_EQ(1, dc.Ellipse(0, 0, 2, 2));
  // Switching shapes off makes Ellipse and Circle answer 0, while Arc goes on answering 1.
  dc.SwitchShapes(false);
  EXPECT_EQ(0, dc.Ellipse(0, 0, 2, 2));
  EXPECT_EQ(0, dc.Circle(1, 1, 1));
  EXPECT_EQ(1, dc.Arc(0, 0, 1, 1, 0, 90));
  EXPECT_EQ(0, dc.Reserved12());
  EXPECT_EQ(1, log->Count("\"false\""));
  dc.MoveTo(1, 2);
  dc.LineTo(3, 3);
  // LineTo moves the current position to its end point even though the line hooks of this context
  // draw nothing.
  EXPECT_EQ(vec2i(3, 3), dc.GetCurrentPosition());
}
