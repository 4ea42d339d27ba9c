/*
 * Checks the thick-line engine by drawing polylines and segment parts and comparing the pixels
 * with plain geometry, with worked coverage values or with a second picture. The fixture starts
 * the shared area, and an engine must be linked to it and given a clip before it draws; Make does
 * both for a cleared image. Further tests go through a drawing context, to see that it passes on
 * its clip, locks system surfaces and copes with surfaces the engine refuses. The geometric checks
 * leave a band around the stroke's edge open, and exact edge values have tests of their own.
 */
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Imaging/SoftDrawContext16.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "imaging_fixture.h"
#include "png_dump.h"
#include "support/test_context.h"

using namespace imaging_test;
typedef tq7POffscreen O;

class ThickLineTest : public ImagingTest {
 protected:
  void SetUp() override {
    ImagingTest::SetUp();
    // The shared area is started after the base fixture and shut down before it, so it lives
    // entirely inside the base fixture's lifetime.
    ASSERT_EQ(1, _PThickLineShared::StartUp());
  }
  void TearDown() override {
    _PThickLineShared::ShutDown();
    ImagingTest::TearDown();
  }
  // A zeroed 32-bit image with an engine linked and clipped to all of it.
  void Make(O& img, _PThickLineEngine& engine, int32 w, int32 h, int32 depth = 32) {
    ASSERT_TRUE(img.Create(w, h, depth, O::clrTypeRGB, 1));
    Zero(img);
    ASSERT_TRUE(engine.Link(_PThickLineShared::Get()));
    // The engine's clip is inclusive, hence the last column and row instead of the width and
    // height.
    engine.SetClip(recti(0, 0, w - 1, h - 1));
  }
};

namespace {
double SegmentDistance(double px, double py, const vec2i& a, const vec2i& b) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // t is the position of the nearest point along the segment, 0 at a and 1 at b. A segment without
  // length would divide by zero, so it is treated as the point a.
  double t = len2 == 0 ? 0 : ((px - a.x) * dx + (py - a.y) * dy) / len2;
  // Clamping t makes points beyond an end measure to the end point itself, which is what gives the
  // expected shape its round caps.
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}
double PolylineDistance(double px, double py, const std::vector<vec2i>& pts) {
  double best = 1e300;
  // Writing i + 1 < size rather than i < size - 1 keeps an empty list from wrapping around to a
  // huge count.
  for (size_t i = 0; i + 1 < pts.size(); ++i) best = std::min(best, SegmentDistance(px, py, pts[i], pts[i + 1]));
  if (pts.size() == 1) best = SegmentDistance(px, py, pts[0], pts[0]);
  return best;
}
// Pixels well inside the round-capped stroke must be full, pixels well
// outside untouched; returns the number of violations.
int CheckAgainstStroke(O& img, const std::vector<vec2i>& pts, double half, int32 x0, int32 y0,
                       int32 x1, int32 y1) {
  int bad = 0;
  for (int32 y = y0; y < y1; ++y)
    for (int32 x = x0; x < x1; ++x) {
      // Distances are measured from pixel centres, hence the added 0.5.
      double d = PolylineDistance(x + 0.5, y + 0.5, pts);
      uint8 v = PixelAt(img, x, y)[0];
      // Between half - 1 and half + 1.5 a pixel may be partly covered and is not judged. For width
      // 8, pixels nearer than 3 must be 255 and those farther than 5.5 must be 0. One byte is
      // enough because the strokes are white.
      if (d < half - 1.0 && v != 255) ++bad;
      if (d > half + 1.5 && v != 0) ++bad;
    }
  return bad;
}
}  // namespace

TEST_F(ThickLineTest, FixedPointLengthsAndTheDirectionTable) {
  for (const auto& d : _PThickLineShared::kDirections) {
    // The table holds unit vectors in 16.16 fixed point, where 65536 stands for 1.0; a deviation
    // of 2 allows for rounding.
    EXPECT_NEAR(65536, TQ7FixedLength(d[0], d[1]), 2) << d[0] << "," << d[1];
    // The cosine against the x axis is the table's own first component.
    EXPECT_NEAR(d[0], TQ7FixedCosine(d[0], d[1], 65536, 0), 2);
    // Making the vectors 37 and 5 times as long must not change the cosine, since it depends on
    // direction alone.
    EXPECT_NEAR(d[0], TQ7FixedCosine(d[0] * 37, d[1] * 37, 5 << 16, 0), 2);
  }
  EXPECT_EQ(3 << 16, TQ7FixedLength(0, -(3 << 16)));
  EXPECT_NEAR(5 << 16, TQ7FixedLength(3 << 16, 4 << 16), 8);  // two Newton steps
  // A gentle bend (30 degrees) is joined, a right angle gets caps.
  EXPECT_LT(TQ7FixedCosine(-65536, 0, 56756, 32768), -32767);
  // Both vectors point away from the shared corner. The gentle bend gives about -0.87 and the
  // right angle 0, and the limit of -32767 / 65536, about -0.5, lies between them.
  EXPECT_GE(TQ7FixedCosine(-65536, 0, 0, 65536), -32767);
}

TEST_F(ThickLineTest, NarrowLinesHaveSquareEndsAndNoJoints) {
  O img;
  _PThickLineEngine24 e(&img);
  Make(img, e, 60, 60);
  const vec2i pts[3] = {vec2i(10, 20), vec2i(30, 20), vec2i(30, 40)};
  ASSERT_EQ(1, e.DrawPolyline(pts, 3, 2, 0x00FFFFFF));
  DumpPng("thick_width2_corner", img);
  // The first segment is exactly the rectangle [10, 30) x [19, 21).
  for (int32 y = 17; y < 23; ++y)
    for (int32 x = 5; x < 29; ++x) {
      // The scan stops before column 29, because the second segment, two pixels wide around x =
      // 30, begins there.
      bool in = x >= 10 && x < 30 && y >= 19 && y < 21;
      EXPECT_EQ(in ? 255 : 0, PixelAt(img, x, y)[0]) << x << "," << y;
    }
  EXPECT_EQ(0, PixelAt(img, 30, 18)[0]);  // no joint at the outer corner
  EXPECT_EQ(0, PixelAt(img, 8, 20)[0]);   // no cap
}

TEST_F(ThickLineTest, WideStrokesFollowTheirRoundCappedShape) {
  struct Case {
    const char* name;
    std::vector<vec2i> pts;
    int32 width;
  } cases[] = {
      {"thick_straight", {vec2i(20, 30), vec2i(80, 30)}, 8},
      {"thick_right_angle", {vec2i(20, 20), vec2i(60, 20), vec2i(60, 70)}, 8},
      {"thick_bend30", {vec2i(10, 60), vec2i(50, 60), vec2i(85, 40)}, 8},
      {"thick_zigzag", {vec2i(10, 80), vec2i(30, 20), vec2i(50, 80), vec2i(70, 20), vec2i(90, 80)}, 6},
      {"thick_diagonals", {vec2i(50, 50), vec2i(90, 67), vec2i(78, 90), vec2i(61, 58), vec2i(12, 12)}, 11},
      {"thick_duplicates", {vec2i(20, 50), vec2i(20, 50), vec2i(70, 50), vec2i(70, 50)}, 9},
  };
  // The bends fall on both sides of the limit between joints and caps, and the repeated points
  // give segments without length, for which the distance function falls back to a single point.
  for (const Case& c : cases) {
    O img;
    _PThickLineEngine24 e(&img);
    Make(img, e, 100, 100);
    ASSERT_EQ(1, e.DrawPolyline(c.pts.data(), int32(c.pts.size()), c.width, 0x00FFFFFF)) << c.name;
    DumpPng(c.name, img);
    EXPECT_EQ(0, CheckAgainstStroke(img, c.pts, c.width / 2.0, 0, 0, 100, 100)) << c.name;
  }
}

TEST_F(ThickLineTest, RightAngleGetsTwoCapsAndNoMitre) {
  O img;
  _PThickLineEngine24 e(&img);
  Make(img, e, 60, 60);
  const vec2i pts[3] = {vec2i(10, 10), vec2i(30, 10), vec2i(30, 40)};
  ASSERT_EQ(1, e.DrawPolyline(pts, 3, 8, 0x00FFFFFF));
  // The farthest corner of this pixel, (33, 8), is about 3.6 from the bend at (30, 10), inside the
  // radius of 4, so the pixel is full.
  EXPECT_EQ(255, PixelAt(img, 32, 8)[0]);  // within the rounded corner
  // The nearest corner, (33, 7), is about 4.24 away and so beyond the radius, though a square
  // corner would reach to x = 34 and y = 6.
  EXPECT_EQ(0, PixelAt(img, 33, 6)[0]);    // a mitre would fill this square corner
  // Half discs at both ends.
  EXPECT_EQ(255, PixelAt(img, 7, 10)[0]);
  EXPECT_EQ(0, PixelAt(img, 6, 6)[0]);
}

TEST_F(ThickLineTest, DuplicatePointsAddNoSegment) {
  O a, b;
  _PThickLineEngine24 ea(&a), eb(&b);
  Make(a, ea, 80, 80);
  Make(b, eb, 80, 80);
  const vec2i with[5] = {vec2i(10, 10), vec2i(10, 10), vec2i(50, 30), vec2i(50, 30), vec2i(20, 70)};
  const vec2i without[3] = {vec2i(10, 10), vec2i(50, 30), vec2i(20, 70)};
  ASSERT_EQ(1, ea.DrawPolyline(with, 5, 7, 0x00FFFFFF));
  ASSERT_EQ(1, eb.DrawPolyline(without, 3, 7, 0x00FFFFFF));
  // Complete rows are compared byte by byte, so even a slightly darker edge from an extra cap at a
  // repeated point would show.
  EXPECT_EQ(0, std::memcmp(PixelAt(a, 0, 0), PixelAt(b, 0, 0), size_t(a.GetLineSize()) * 80));
}

TEST_F(ThickLineTest, CoverageOfPartlyCoveredColumns) {
  O img;
  _PThickLineEngine24 e(&img);
  Make(img, e, 30, 40);
  // Width 5 around x = 10: edges at 7.5 and 12.5 pixels.
  const vec2i pts[2] = {vec2i(10, 5), vec2i(10, 35)};
  // Row 20 is far from both ends, so the caps cannot influence the coverage read below.
  ASSERT_EQ(1, e.DrawPolyline(pts, 2, 5, 0x00FFFFFF));
  // Left cell: 4 sub-rows of c = 15 - 8 -> 28 * 256 / 60 = 119; right cell:
  // carried winding 4 * 64 minus the same 119.
  EXPECT_EQ(255 * 119 / 256, PixelAt(img, 7, 20)[0]);
  // 256 - 119 = 137, so the two half-covered columns differ slightly: 118 on the left and 136 on
  // the right.
  EXPECT_EQ(255 * 137 / 256, PixelAt(img, 12, 20)[0]);
  for (int32 x = 8; x < 12; ++x) EXPECT_EQ(255, PixelAt(img, x, 20)[0]);
  EXPECT_EQ(0, PixelAt(img, 6, 20)[0]);
  EXPECT_EQ(0, PixelAt(img, 13, 20)[0]);
}

TEST_F(ThickLineTest, ColourAlpha) {
  struct Case {
    // The top byte is the alpha, and 0 there means opaque, as 255 does. Over black, 0x80 gives 255
    // * 128 / 256 = 127.
    uint32 color;
    uint8 centre;
  } cases[] = {{0x80FFFFFF, 127}, {0xFFFFFFFF, 255}, {0x00FFFFFF, 255}, {0x40C08040, 0xC0 * 64 / 256}};
  for (const Case& c : cases) {
    O img;
    _PThickLineEngine24 e(&img);
    Make(img, e, 40, 40);
    const vec2i pts[2] = {vec2i(5, 20), vec2i(35, 20)};
    ASSERT_EQ(1, e.DrawPolyline(pts, 2, 8, c.color));
    // Byte 2 holds bits 16 to 23 of the colour, which is 0xC0 in the last case: 192 * 64 / 256 =
    // 48.
    EXPECT_EQ(c.centre, PixelAt(img, 20, 20)[2]) << std::hex << c.color;
    EXPECT_EQ(0, PixelAt(img, 20, 20)[3]);  // the fourth byte of 32-bit pixels is left alone
    if (c.color == 0x80FFFFFF) DumpPng("thick_alpha128", img);
  }
}

TEST_F(ThickLineTest, ClipBordersAndOffscreenCoordinates) {
  O img;
  _PThickLineEngine24 e(&img);
  Make(img, e, 80, 60);
  e.SetClip(recti(20, 10, 69, 49));
  // The line begins left of the clip. Column 20 must be full although the stroke's left end lies
  // outside, so the coverage from there has to be carried in.
  const std::vector<vec2i> line = {vec2i(0, 30), vec2i(60, 30)};
  ASSERT_EQ(1, e.DrawPolyline(line.data(), 2, 8, 0x00FFFFFF));
  DumpPng("thick_clip_left", img);
  for (int32 x = 0; x < 20; ++x) EXPECT_EQ(0, PixelAt(img, x, 30)[0]) << x;
  for (int32 x = 20; x < 60; ++x) EXPECT_EQ(255, PixelAt(img, x, 30)[0]) << x;
  // The comparison is limited to the clip, since the stroke's geometry also covers pixels that
  // must stay untouched outside it.
  EXPECT_EQ(0, CheckAgainstStroke(img, line, 4, 20, 10, 70, 50));

  // Ends a billion pixels above and below the surface: only the visible
  // rows are walked.
  O tall;
  _PThickLineEngine24 t(&tall);
  Make(tall, t, 100, 100);
  const std::vector<vec2i> far = {vec2i(20, -1000000000), vec2i(80, 1000000000)};
  ASSERT_EQ(1, t.DrawPolyline(far.data(), 2, 10, 0x00FFFFFF));
  // Over the hundred visible rows this line is practically vertical at x = 50, so any loss of
  // precision with such large coordinates would shift it visibly.
  EXPECT_EQ(0, CheckAgainstStroke(tall, far, 5, 0, 0, 100, 100));
  EXPECT_EQ(255, PixelAt(tall, 50, 50)[0]);
}

TEST_F(ThickLineTest, LongPolylinesAreDrawnInSeveralPasses) {
  O img;
  _PThickLineEngine24 e(&img);
  Make(img, e, 200, 2000);
  std::vector<vec2i> pts;
  // The zigzag has 23 segments of 1980 rows each, over 45000 segment rows in total. Neighbours
  // touch only near the tips, so rows lost between passes would leave visible gaps.
  for (int i = 0; i < 24; ++i) pts.push_back(vec2i(10 + i * 7, (i % 2) ? 1990 : 10));
  ASSERT_EQ(1, e.DrawPolyline(pts.data(), int32(pts.size()), 4, 0x00FFFFFF));
  EXPECT_EQ(0, CheckAgainstStroke(img, pts, 2, 0, 0, 200, 2000));
}

TEST_F(ThickLineTest, SurfacesTooLargeForTheRecordsAreRefused) {
  O wide, tall, fits;
  _PThickLineEngine16 a(&wide), b(&tall), c(&fits);
  // The first two surfaces exceed the limit in one direction only, so width and height are tested
  // apart.
  Make(wide, a, 4096, 2, 16);
  Make(tall, b, 2, 2048, 16);
  Make(fits, c, 4095, 3, 16);
  const vec2i pts[2] = {vec2i(0, 1), vec2i(4095, 1)};
  EXPECT_EQ(0, a.DrawPolyline(pts, 2, 2, 0xFFFF));
  // A refused drawing must leave the pixels as they were.
  EXPECT_EQ(0u, Read16(wide, 4000, 1));
  EXPECT_EQ(0, b.DrawPolyline(pts, 2, 2, 0xFFFF));
  ASSERT_EQ(1, c.DrawPolyline(pts, 2, 2, 0xFFFF));
  EXPECT_EQ(0xFFFF, Read16(fits, 4094, 1));
  EXPECT_EQ(0xFFFF, Read16(fits, 0, 0));
  // Width 2 around y = 1 covers rows 0 and 1 and nothing of row 2.
  EXPECT_EQ(0, Read16(fits, 100, 2));
}

// A context whose surface is too large for the engine still draws its wide
// antialiased lines, through its own wide segments: a line along row 10
// covers its middle and stays within its width; a segment part stops at
// its fraction.
TEST_F(ThickLineTest, ContextsTooLargeForTheEngineDrawTheirOwnWideLines) {
  struct Size {
    int32 w, h;
    bool engine;
  };
  // 4095 by 2047 is the largest size the engine takes; one more column or one more row makes it
  // decline.
  const Size sizes[] = {{64, 32, true}, {4095, 2047, true}, {4096, 32, false}, {64, 2048, false}, {5000, 40, false}};
  enum Op { kLine, kPolyline, kRectangle, kPart };
  for (const Size& size : sizes)
    for (int32 depth : {16, 32})
      for (Op op : {kLine, kPolyline, kRectangle, kPart}) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << " at " << depth << " bits, op " << op);
        std::unique_ptr<tq7PSoftDrawContext> dc;
        if (depth == 16) dc.reset(new tq7PSoftDrawContext16());
        else dc.reset(new tq7PSoftDrawContext32());
        ASSERT_EQ(1, dc->Create(size.w, size.h, 1));
        Zero(*dc);
        // This confirms which of the two paths the case takes. Without it, both kinds of surface
        // might run through the same code unnoticed.
        ASSERT_EQ(size.engine, dc->GetThickLineEngine()->CanDraw());
        dc->SaveState();
        dc->SetRenderMode(1);
        // The null brush matters for the rectangle: (20, 15) lies inside it and would be painted
        // by a fill.
        dc->SetBrush(bsNull, 0);
        dc->SetPen(psSolid, 6, 0xFFFFFFFFu);
        const vec2i line[2] = {vec2i(4, 10), vec2i(44, 10)};
        switch (op) {
          case kLine: dc->DrawLine(line[0], line[1]); break;
          case kPolyline: dc->Polyline(line, 2); break;
          case kRectangle: dc->Rectangle(4, 10, 44, 20); break;
          // Half of the way from 4 to 44 ends at x = 24. Even with a cap of radius 3 that stays
          // well short of the pixel tested at 36.
          case kPart: dc->DrawThickSegmentPart(line[0], line[1], 0.5f); break;
        }
        auto painted = [&](int32 x, int32 y) {
          return depth == 16 ? Read16(*dc, x, y) != 0 : (Read32(*dc, x, y) & 0xFFFFFF) != 0;
        };
        EXPECT_TRUE(painted(20, 10)) << "on the line";
        EXPECT_FALSE(painted(20, 4)) << "beyond its width";
        EXPECT_FALSE(painted(20, 15)) << "beyond its width";
        if (op == kPart) {
          EXPECT_FALSE(painted(36, 10)) << "past the part's end";
        } else {
          EXPECT_TRUE(painted(36, 10)) << "on the line";
        }
        // The corner farthest from the drawing must stay empty, which catches writes that land on
        // a wrong row or column of a large surface.
        EXPECT_FALSE(painted(size.w - 1, size.h - 1));
      }
}

TEST_F(ThickLineTest, SixteenBitBlending) {
  O img;
  _PThickLineEngine16 e(&img);
  Make(img, e, 40, 40, 16);
  // Row 20 starts with only its low field set, so the blended pixel shows in one value how much of
  // the new and the old colour remains.
  for (int32 x = 0; x < 40; ++x) Write16(img, x, 20, 0x001F);
  const vec2i pts[2] = {vec2i(5, 20), vec2i(35, 20)};
  ASSERT_EQ(1, e.DrawPolyline(pts, 2, 8, 0x8000F800));
  // Alpha 128 of 0xF800 over 0x001F: high field 248 * 128 / 256 = 124 -> 15,
  // low field 248 * 128 / 256 = 124 -> 15.
  EXPECT_EQ((15 << 11) | 15, Read16(img, 20, 20));
  // Row 18 was black, so only the high field is present: 15 << 11 = 0x7800.
  EXPECT_EQ(0x7800, Read16(img, 20, 18));
  // No alpha bits are set here, which means opaque, so the earlier blend is replaced entirely.
  ASSERT_EQ(1, e.DrawPolyline(pts, 2, 8, 0x07E0));
  EXPECT_EQ(0x07E0, Read16(img, 20, 20));
  DumpPng("thick_16bit", img);
}

TEST_F(ThickLineTest, SegmentPartsAndNoAllocationWhileDrawing) {
  O img;
  _PThickLineEngine24 e(&img);
  Make(img, e, 60, 30);
  // Half of the way from 10 to 50 ends at x = 30, and the round cap adds the radius of 4.
  ASSERT_EQ(1, e.DrawSegmentPart(vec2i(10, 15), vec2i(50, 15), 0.5f, 8, 0x00FFFFFF));
  EXPECT_EQ(255, PixelAt(img, 32, 15)[0]);  // the end cap reaches x = 34
  EXPECT_EQ(0, PixelAt(img, 35, 15)[0]);
  EXPECT_EQ(255, PixelAt(img, 7, 15)[0]);
  // A negative fraction and a segment without length are both accepted with 1 rather than reported
  // as failures.
  EXPECT_EQ(1, e.DrawSegmentPart(vec2i(10, 15), vec2i(50, 15), -0.5f, 8, 0x00FF0000));
  EXPECT_EQ(1, e.DrawSegmentPart(vec2i(10, 15), vec2i(10, 15), 1.0f, 8, 0x00FF0000));
  EXPECT_EQ(255, PixelAt(img, 12, 15)[2]);

  const vec2i pts[4] = {vec2i(5, 5), vec2i(40, 25), vec2i(55, 5), vec2i(20, 20)};
  ASSERT_EQ(1, e.DrawPolyline(pts, 4, 5, 0x00808080));
  // Usage is read after an identical first drawing, so buffers obtained once do not count and only
  // a lasting allocation by the repeat would show.
  uint32 usage = Usage();
  ASSERT_EQ(1, e.DrawPolyline(pts, 4, 5, 0x00808080));
  EXPECT_EQ(usage, Usage());
}

TEST_F(ThickLineTest, RecordBuffersAreNotTheScratchBuffer) {
  tq7PScratchHandle h1, h2;
  void* p1;
  void* p2;
  // Both scratch areas are held and filled with patterns while the engine draws, so any byte it
  // borrowed from them would be found changed.
  tq7Platform::AcquireScratchBuffer(h1, p1, 1);
  tq7Platform::AcquireScratchBuffer(h2, p2, 1);
  ASSERT_NE(nullptr, p1);
  ASSERT_NE(nullptr, p2);
  const uint32 half = tq7Platform::GetScratchBufferSize(1);
  std::memset(p1, 0x5A, half);
  std::memset(p2, 0xA5, half);
  O img;
  _PThickLineEngine24 e(&img);
  Make(img, e, 300, 300);
  const vec2i pts[3] = {vec2i(0, 0), vec2i(299, 150), vec2i(0, 299)};
  ASSERT_EQ(1, e.DrawPolyline(pts, 3, 30, 0x00FFFFFF));
  int changed = 0;
  for (uint32 i = 0; i < half; ++i) {
    changed += static_cast<uint8*>(p1)[i] != 0x5A;
    changed += static_cast<uint8*>(p2)[i] != 0xA5;
  }
  EXPECT_EQ(0, changed);
  // The areas are released only after the comparison, because their pointers are good only while
  // the handles are held.
  tq7Platform::ReleaseScratchBuffer(h1);
  tq7Platform::ReleaseScratchBuffer(h2);
}

TEST_F(ThickLineTest, ContextHandsItsClipToTheEngine) {
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(50, 40, 1));
  Zero(dc);
  // The line starts at x = 0, so columns 0 to 9 would be painted if the context kept this clip to
  // itself.
  recti clip(10, 0, 49, 39);
  dc.SetClipRect(&clip);
  const vec2i pts[2] = {vec2i(0, 20), vec2i(40, 20)};
  // an engine the context did not link to its shared area draws nothing
  ASSERT_EQ(1, dc.Engine().DrawPolyline(pts, 2, 6, 0x00FFFFFF));
  EXPECT_EQ(0, PixelAt(dc, 9, 20)[0]);
  EXPECT_EQ(255, PixelAt(dc, 10, 20)[0]);
  ASSERT_EQ(1, dc.IntersectClipRect(recti(0, 0, 30, 39)));
  // Clearing is needed because the first drawing already painted column 31, which the narrower
  // clip must now leave empty.
  Zero(dc);
  ASSERT_EQ(1, dc.Engine().DrawPolyline(pts, 2, 6, 0x00FFFFFF));
  EXPECT_EQ(255, PixelAt(dc, 30, 20)[0]);
  EXPECT_EQ(0, PixelAt(dc, 31, 20)[0]);
}

TEST_F(ThickLineTest, TwoThreadsDrawingAtOnceGetTheirOwnPictures) {
  const vec2i a[3] = {vec2i(5, 5), vec2i(120, 60), vec2i(10, 120)};
  const vec2i b[4] = {vec2i(120, 5), vec2i(5, 70), vec2i(125, 125), vec2i(60, 10)};
  // Each picture has its own image and engine, so the area the engines are linked to is what the
  // two threads have in common.
  O refA, refB, imgA, imgB;
  _PThickLineEngine24 ra(&refA), rb(&refB), ea(&imgA), eb(&imgB);
  Make(refA, ra, 128, 128);
  Make(refB, rb, 128, 128);
  Make(imgA, ea, 128, 128);
  Make(imgB, eb, 128, 128);
  ASSERT_EQ(1, ra.DrawPolyline(a, 3, 9, 0x80FFFFFF));
  ASSERT_EQ(1, rb.DrawPolyline(b, 4, 5, 0x00FF8040));
  auto drawMany = [](_PThickLineEngine24& e, const vec2i* pts, int32 n, int32 w, uint32 c) {
    for (int i = 0; i < 40; ++i) e.DrawPolyline(pts, n, w, c);
  };
  // Each picture is drawn 40 times (blended edges build up), so the
  // references get the same number of passes drawn alone.
  for (int i = 1; i < 40; ++i) {
    // The loop starts at 1 because the references were already drawn once above, which makes 40
    // passes in total.
    ra.DrawPolyline(a, 3, 9, 0x80FFFFFF);
    rb.DrawPolyline(b, 4, 5, 0x00FF8040);
  }
  // std::thread copies its arguments, so the engine is wrapped in std::ref to reach the lambda's
  // reference parameter.
  std::thread t1(drawMany, std::ref(ea), a, 3, 9, 0x80FFFFFFu);
  std::thread t2(drawMany, std::ref(eb), b, 4, 5, 0x00FF8040u);
  // Both threads must have finished before the pictures are compared, or half-drawn pixels could
  // be read.
  t1.join();
  t2.join();
  EXPECT_EQ(0, std::memcmp(PixelAt(refA, 0, 0), PixelAt(imgA, 0, 0), size_t(refA.GetLineSize()) * 128));
  EXPECT_EQ(0, std::memcmp(PixelAt(refB, 0, 0), PixelAt(imgB, 0, 0), size_t(refB.GetLineSize()) * 128));
}

// A system surface must be locked while the engine writes its pixels: the
// context locks it around a wide line, a caller drawing straight into an
// unlocked one is reported (and the pixels are still written).
TEST_F(ThickLineTest, SystemSurfacesAreWrittenOnlyWhileLocked) {
  const char* kUnlocked = "!IsSysOffscreen() || IsLocked()";
  const vec2i pts[3] = {vec2i(2, 2), vec2i(28, 10), vec2i(6, 28)};
  TestContext32 dc;
  ASSERT_EQ(1, dc.Create(32, 32, 0));
  ASSERT_TRUE(dc.IsSysOffscreen());
  // Mode 1 together with a wide pen sends the polyline to the engine. The pen needs no SaveState,
  // since a setter on an empty stack creates the first record.
  dc.SetRenderMode(1);
  dc.SetPen(psSolid, 6, 0x00FFFFFF);
  int before = log->Count(kUnlocked);
  ASSERT_EQ(1, dc.Polyline(pts, 3));
  EXPECT_EQ(before, log->Count(kUnlocked)) << "the context locks its surface";
  EXPECT_FALSE(dc.IsLocked());
  struct Case {
    int32 depth;
  } cases[] = {{32}, {16}};
  for (const Case& c : cases) {
    O img;
    ASSERT_TRUE(img.CreateSys(32, 32, c.depth));
    ASSERT_TRUE(img.IsSysOffscreen());
    _PThickLineEngine24 e24(&img);
    _PThickLineEngine16 e16(&img);
    // The two engines have different types, so one is cast to the common base to give the
    // conditional expression a single type.
    _PThickLineEngine& e = c.depth == 16 ? static_cast<_PThickLineEngine&>(e16) : e24;
    ASSERT_TRUE(e.Link(_PThickLineShared::Get()));
    e.SetClip(recti(0, 0, 31, 31));
    before = log->Count(kUnlocked);
    ASSERT_EQ(1, e.DrawPolyline(pts, 3, 6, 0x00FFFFFF));
    // At least one new report is expected; how many the engine makes for one drawing is left open.
    EXPECT_LT(before, log->Count(kUnlocked)) << c.depth;
    img.Lock();
    before = log->Count(kUnlocked);
    // The same drawing with the lock held must add no report, which ties the reports above to the
    // missing lock and not to the drawing.
    ASSERT_EQ(1, e.DrawPolyline(pts, 3, 6, 0x00FFFFFF));
    EXPECT_EQ(before, log->Count(kUnlocked)) << c.depth;
    EXPECT_NE(0, PixelAt(img, 15, 6)[0]) << c.depth;
    img.Unlock();
  }
}
