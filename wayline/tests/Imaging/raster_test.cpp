// The software rasteriser: polygon fill rules against an exact per-pixel
// oracle, pixel formats, runs and the depth test, anti-aliased edges, lines
// and wide segments, the per-depth contexts and the pipeline flags.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Platform/Imaging/PipelineOperations.h"
#include "Platform/Imaging/SoftDrawContext16.h"
#include "Platform/Imaging/SoftDrawContext24.h"
#include "Platform/Imaging/TextureSpan.h"
#include "Platform/Imaging/VertexList.h"
#include "imaging_fixture.h"
#include "png_dump.h"
#include "support/counting_soft_context.h"
#include "support/saved_word_pipeline.h"
#include "support/soft_dc_owner.h"

using namespace imaging_test;

namespace {

const uint32 kWhite = 0xFFFFFFFFu;

// Pixels that differ from zero, as a row-major mask.
std::vector<uint8> Painted(tq7PSoftDrawContext& dc) {
  std::vector<uint8> m(size_t(dc.GetWidth()) * dc.GetHeight());
  for (int32 y = 0; y < dc.GetHeight(); ++y)
    for (int32 x = 0; x < dc.GetWidth(); ++x) {
      const uint8* p = PixelAt(dc, x, y);
      bool on = false;
      for (int32 i = 0; i < std::min(3, dc.GetColorDepth() / 8); ++i) on |= p[i] != 0;
      m[size_t(y) * dc.GetWidth() + x] = on;
    }
  return m;
}
bool On(tq7PSoftDrawContext& dc, int32 x, int32 y) {
  const uint8* p = PixelAt(dc, x, y);
  return p[0] || p[1] || (dc.GetColorDepth() > 16 && p[2]);
}
int32 Count(const std::vector<uint8>& m) { return int32(std::count(m.begin(), m.end(), 1)); }

// Exact reference of the plain fill: pixel (x, y) is inside when its point
// lies at or right of a crossing that opens a span and left of the one that
// closes it. Horizontal edges are left out (callers avoid them).
std::vector<uint8> Reference(const std::vector<vec2i>& pts, int32 w, int32 h, bool winding) {
  std::vector<uint8> m(size_t(w) * h);
  for (int32 y = 0; y < h; ++y) {
    struct X { double x; int dir; };
    std::vector<X> xs;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      vec2i a = pts[i], b = pts[i + 1];
      if (a.y == b.y) continue;
      const int dir = a.y < b.y ? 1 : -1;
      if (a.y > b.y) std::swap(a, b);
      if (y < a.y || y >= b.y) continue;
      xs.push_back({a.x + double(y - a.y) * (b.x - a.x) / (b.y - a.y), dir});
    }
    std::sort(xs.begin(), xs.end(), [](const X& p, const X& q) { return p.x < q.x; });
    int wind = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      wind += xs[k].dir;
      const bool in = winding ? wind != 0 : (k % 2 == 0);
      if (!in) continue;
      for (int32 x = 0; x < w; ++x) {
        if (x >= xs[k].x - 1e-9 && x < xs[k + 1].x - 1e-9) m[size_t(y) * w + x] = 1;
      }
    }
  }
  return m;
}

using Counting32 = wayline_test::CountingSoftContext32;

// An active edge standing at column x with a sub-pixel position and slope.
TActiveEdge Edge(int32 x, int32 xFixed, int32 slope) {
  TActiveEdge e = {};
  e.x = x;
  e.xFixed = xFixed;
  e.slope = slope;
  e.yEnd = 100;
  e.dy = 1;
  return e;
}

}  // namespace

class RasterTest : public ImagingTest {
 protected:
  template <class C>
  void Make(C& dc, int32 w, int32 h) {
    ASSERT_EQ(1, dc.Create(w, h, 1));
    Zero(dc);
    dc.SaveState();
    dc.SetPen(psNull, 0, 0);
    dc.SetBrush(bsSolid, kWhite);
  }
};

TEST_F(RasterTest, SquareFillRuleInPlainAndSmoothModes) {
  const vec2i sq[5] = {vec2i(0, 0), vec2i(10, 0), vec2i(10, 10), vec2i(0, 10), vec2i(0, 0)};
  tq7PSoftDrawContext32 dc;
  Make(dc, 16, 16);
  ASSERT_EQ(1, dc.Polygon(sq, 5));
  for (int32 y = 0; y < 16; ++y)
    for (int32 x = 0; x < 16; ++x) {
      const bool want = (y == 0 && x <= 10) || (y >= 1 && y <= 9 && x <= 9);
      ASSERT_EQ(want, On(dc, x, y)) << x << "," << y;
    }
  // Smooth mode: the top row comes from the edge spans alone.
  Zero(dc);
  dc.SetRenderMode(1);
  dc.Polygon(sq, 5);
  EXPECT_FALSE(On(dc, 10, 0));
  EXPECT_EQ(0xFFFFFFFFu, dc.GetPixel(0, 0));
  EXPECT_EQ(0xFFFFFFFFu, dc.GetPixel(9, 9));
  EXPECT_FALSE(On(dc, 0, 10));
}

TEST_F(RasterTest, FillsMatchTheExactReference) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32> coord(0, 47);
  tq7PSoftDrawContext32 dc;
  Make(dc, 48, 48);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<vec2i> pts;
    while (pts.size() < 8) {
      vec2i p(coord(rng), coord(rng));
      if (!pts.empty() && pts.back().y == p.y) continue;
      pts.push_back(p);
    }
    if (pts.back().y == pts[0].y) pts.back().y = (pts[0].y + 1) % 48;
    pts.push_back(pts[0]);
    const bool winding = trial % 2;
    dc.SetPolyFillMode(winding ? 1 : 0);
    Zero(dc);
    dc.Polygon(pts.data(), int32(pts.size()));
    const std::vector<uint8> want = Reference(pts, 48, 48, winding), got = Painted(dc);
    for (int32 i = 0; i < 48 * 48 && want != got; ++i) {
      if (want[i] != got[i]) ADD_FAILURE() << "trial " << trial << " pixel " << i % 48 << "," << i / 48;
    }
    if (want != got) {
      for (auto& p : pts) ADD_FAILURE() << p.x << "," << p.y;
      break;
    }
  }
}

TEST_F(RasterTest, SawtoothWithEveryEdgeOnOneRow) {
  // 64 teeth: 128 edges cross row 10 at once.
  std::vector<vec2i> pts;
  for (int32 i = 0; i <= 128; ++i) pts.push_back(vec2i(i * 2, (i % 2) ? 0 : 20));
  pts.push_back(vec2i(256, 40));
  pts.push_back(vec2i(0, 40));
  pts.push_back(pts[0]);
  tq7PSoftDrawContext32 dc;
  Make(dc, 260, 44);
  dc.SetPolyFillMode(0);
  dc.Polygon(pts.data(), int32(pts.size()));
  // The two horizontal edges are drawn whole in plain mode; the rest matches.
  std::vector<uint8> want = Reference(pts, 260, 44, false);
  for (int32 x = 0; x <= 256; ++x) want[size_t(40) * 260 + x] = 0;
  EXPECT_EQ(want, Painted(dc));
  const uint32 usage = Usage();
  Zero(dc);
  dc.Polygon(pts.data(), int32(pts.size()));
  EXPECT_EQ(usage, Usage()) << "a second identical fill allocates nothing";
}

TEST_F(RasterTest, PolyPolygonFillsPartsTogether) {
  // An outer and an inner square: even-odd leaves the hole, winding (same
  // direction) fills it; no edge joins one part to the next.
  const vec2i pts[10] = {vec2i(2, 2),  vec2i(18, 2),  vec2i(18, 18), vec2i(2, 18),  vec2i(2, 2),
                         vec2i(7, 7),  vec2i(13, 7),  vec2i(13, 13), vec2i(7, 13),  vec2i(7, 7)};
  const int32 counts[2] = {5, 5};
  tq7PSoftDrawContext32 dc;
  Make(dc, 24, 24);
  dc.SetPolyFillMode(0);
  dc.PolyPolygon(pts, counts, 2);
  EXPECT_TRUE(On(dc, 4, 10));
  EXPECT_FALSE(On(dc, 10, 10));
  Zero(dc);
  dc.SetPolyFillMode(1);
  dc.PolyPolygon(pts, counts, 2);
  EXPECT_TRUE(On(dc, 10, 10));
  EXPECT_FALSE(On(dc, 20, 10));
}

TEST_F(RasterTest, PentagramCentreByFillMode) {
  const vec2i star[6] = {vec2i(20, 2), vec2i(32, 38), vec2i(2, 15), vec2i(38, 15), vec2i(8, 38),
                         vec2i(20, 2)};
  tq7PSoftDrawContext32 dc;
  Make(dc, 40, 40);
  dc.SetPolyFillMode(1);
  dc.Polygon(star, 6);
  EXPECT_TRUE(On(dc, 20, 22));
  DumpPng("raster_pentagram_winding", dc);
  Zero(dc);
  dc.SetPolyFillMode(0);
  dc.Polygon(star, 6);
  EXPECT_FALSE(On(dc, 20, 22));
  EXPECT_TRUE(On(dc, 20, 8));
  DumpPng("raster_pentagram_evenodd", dc);
  dc.SetRenderMode(1);
  Zero(dc);
  dc.Polygon(star, 6);
  DumpPng("raster_pentagram_evenodd_smooth", dc);
}

TEST_F(RasterTest, TriangleAboveTheClipStartsOnTheClipRow) {
  const vec2i tri[4] = {vec2i(10, -20), vec2i(30, 20), vec2i(-10, 20), vec2i(10, -20)};
  tq7PSoftDrawContext32 dc;
  Make(dc, 40, 24);
  dc.Polygon(tri, 4);
  // At row 0 the edges stand at x = 0 and x = 20.
  for (int32 x = 0; x < 40; ++x) EXPECT_EQ(x < 20, On(dc, x, 0)) << x;
  const recti clip(0, 5, 39, 23);
  Zero(dc);
  dc.SetClipRect(&clip);
  dc.Polygon(tri, 4);
  EXPECT_FALSE(On(dc, 5, 4));
  // Row 5: the edges are interpolated to -2.5 and 22.5 and truncated; the
  // right end then counts as exactly on its edge.
  for (int32 x = 0; x < 40; ++x) EXPECT_EQ(x <= 21, On(dc, x, 5)) << x;
}

TEST_F(RasterTest, FarOffVerticesAreClippedCheaply) {
  // Map polygons reach far beyond the surface; edges there cost no work per pixel.
  const vec2i tri[4] = {vec2i(-4000000, 3), vec2i(4000000, 5), vec2i(10, 4000000), vec2i(-4000000, 3)};
  for (int32 mode = 0; mode < 2; ++mode) {
    tq7PSoftDrawContext32 dc;
    Make(dc, 20, 20);
    dc.SetRenderMode(mode);
    dc.Polygon(tri, 4);
    EXPECT_FALSE(On(dc, 10, 2));
    EXPECT_TRUE(On(dc, 10, 10));
    EXPECT_TRUE(On(dc, 0, 19));
  }
}

TEST_F(RasterTest, FlatPolygonDrawsNothingInAnyMode) {
  const vec2i flat[4] = {vec2i(2, 5), vec2i(20, 5), vec2i(9, 5), vec2i(2, 5)};
  tq7PSoftDrawContext16 dc;
  Make(dc, 24, 10);
  for (int32 mode = 0; mode < 3; ++mode) {
    dc.SetRenderMode(mode);
    dc.Polygon(flat, 4);
    EXPECT_EQ(0, Count(Painted(dc))) << "mode " << mode;
  }
}

TEST_F(RasterTest, ZeroVertexDepthIsReported) {
  const vec2i tri[4] = {vec2i(1, 1), vec2i(9, 2), vec2i(3, 9), vec2i(1, 1)};
  const int32 depths[4] = {100, 0, 100, 100};
  tq7PSoftDrawContext32 dc;
  Make(dc, 12, 12);
  dc.PolygonZ(tri, 4, depths, nullptr);
  EXPECT_GE(log->Count("pDepths[ eit->nIdx ] > 0") + log->Count("pDepths[ eit->nIdx + 1 ] > 0"), 1);
}

TEST_F(RasterTest, PixelFormatsPerDepth) {
  struct Case { int32 depth; uint32 white; };
  const Case cases[] = {{16, 0xFFF8FCF8u}, {24, 0xFFFFFFFFu}, {32, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    std::unique_ptr<tq7PSoftDrawContext> dc;
    if (c.depth == 16) dc.reset(new tq7PSoftDrawContext16());
    else if (c.depth == 24) dc.reset(new tq7PSoftDrawContext24());
    else dc.reset(new tq7PSoftDrawContext32());
    ASSERT_EQ(1, dc->Create(8, 4, 1));
    Zero(*dc);
    dc->SetPixel(0, 0, 0x00FFFFFF);
    EXPECT_EQ(c.white, dc->GetPixel(0, 0)) << c.depth;
    // Alpha 0 and 255 are both opaque.
    dc->SetPixel(1, 0, 0x00336699);
    dc->SetPixel(2, 0, 0xFF336699);
    EXPECT_EQ(dc->GetPixel(1, 0), dc->GetPixel(2, 0));
    // Blue-green-red order survives the round trip (exactly on 24/32 bits).
    if (c.depth > 16) {
      EXPECT_EQ(0xFF123456u, (dc->SetPixel(3, 0, 0x00123456), dc->GetPixel(3, 0)));
      EXPECT_EQ(0x12, PixelAt(*dc, 3, 0)[0]) << "blue first in memory";
    }
  }
}

TEST_F(RasterTest, AlphaBlendAndTheFourthByte) {
  tq7PSoftDrawContext32 dc;
  Make(dc, 8, 2);
  for (int32 x = 0; x < 8; ++x) PixelAt(dc, x, 0)[3] = 0x42;
  dc.FillHSpan(0, 0, 4, 0x80FFFFFF);
  EXPECT_EQ(0x7F, PixelAt(dc, 0, 0)[0]);
  EXPECT_EQ(0x7F, PixelAt(dc, 3, 0)[2]);
  EXPECT_EQ(0x42, PixelAt(dc, 2, 0)[3]) << "blended runs leave the fourth byte";
  // Only opaque rectangles write it, with the alpha byte.
  dc.FillSolidRect(nullptr, 0xFF000000u);
  EXPECT_EQ(0xFF, PixelAt(dc, 5, 1)[3]);
  dc.FillSolidRect(nullptr, 0x00000000u);
  EXPECT_EQ(0x00, PixelAt(dc, 5, 1)[3]);
  dc.FillSolidRect(nullptr, 0x80000000u);
  EXPECT_EQ(0x00, PixelAt(dc, 5, 1)[3]);
  tq7PSoftDrawContext24 dc24;
  Make(dc24, 4, 1);
  dc24.FillSolidRect(nullptr, 0xFF010203u);
  EXPECT_EQ(4 * 3, dc24.GetRowPitch());
}

TEST_F(RasterTest, SixteenBitOpaqueRunBytes) {
  tq7PSoftDrawContext16 dc;
  Make(dc, 9, 1);
  // Start on an odd pixel of a word-aligned row: pixel 0 alone, then a pair.
  uint8* row = PixelAt(dc, 0, 0);
  const int32 first = (reinterpret_cast<uintptr_t>(row) & 3) ? 0 : 1;
  FillPattern(dc, 3);
  std::vector<uint8> before(row, row + 18);
  dc.FillHSpan(first, 0, 3, 0x1234);
  for (int32 i = 0; i < 18; ++i) {
    const bool inRun = i >= first * 2 && i < first * 2 + 6;
    EXPECT_EQ(inRun ? (i % 2 ? 0x12 : 0x34) : before[i], row[i]) << i;
  }
}

TEST_F(RasterTest, DepthTestOfSpans) {
  SoftDCOwner<tq7PSoftDrawContext32> dc;
  Make(dc, 16, 16);
  dc.SwitchDepthTest(true, false);
  dc.QuantiseDepths(0, 0x10000, 16, 0xFFFF);  // depth d quantises to d
  uint16* zb = static_cast<uint16*>(TQ7Alloc(256 * 2));
  std::fill(zb, zb + 256, 0xFFFF);
  dc.OwnDepthBuffer(zb, 16);
  const vec2i quad[5] = {vec2i(2, 2), vec2i(12, 2), vec2i(12, 12), vec2i(2, 12), vec2i(2, 2)};
  const int32 near[5] = {100, 100, 100, 100, 100};
  dc.PolygonZ(quad, 5, near, nullptr);
  EXPECT_TRUE(On(dc, 5, 5));
  EXPECT_EQ(100, zb[5 * 16 + 5]);
  // Coplanar second pass: equal depths fail.
  dc.SetBrush(bsSolid, 0xFF0000FF);
  dc.PolygonZ(quad, 5, near, nullptr);
  EXPECT_EQ(0xFFFFFFFFu, dc.GetPixel(5, 5));
  // Read-only: drawn, buffer kept.
  const int32 nearer[5] = {50, 50, 50, 50, 50};
  dc.SwitchDepthTest(true, true);
  dc.PolygonZ(quad, 5, nearer, nullptr);
  EXPECT_EQ(0xFF0000FFu, dc.GetPixel(5, 5));
  EXPECT_EQ(100, zb[5 * 16 + 5]);
  // Beyond the far depth: the fallback value never beats a clear buffer.
  dc.SwitchDepthTest(true, false);
  std::fill(zb, zb + 256, 0xFFFF);
  Zero(dc);
  dc.QuantiseDepths(0, 60, 16, 0xFFFF);
  dc.PolygonZ(quad, 5, near, nullptr);
  EXPECT_FALSE(On(dc, 5, 5));
  // 1/z is linear between the run's end pixels 0 (depth 100) and 9 (300).
  dc.QuantiseDepths(0, 0x10000, 16, 0xFFFF);
  const vec2i wide[5] = {vec2i(0, 0), vec2i(10, 0), vec2i(10, 4), vec2i(0, 4), vec2i(0, 0)};
  const int32 ramp[5] = {100, 300, 300, 100, 100};
  dc.PolygonZ(wide, 5, ramp, nullptr);
  EXPECT_EQ(100 * 300 * 9 / (300 * 9 + 5 * (100 - 300)), zb[2 * 16 + 5]);
  dc.SwitchDepthTest(false, false);
}

TEST_F(RasterTest, CrossingDepthTestedPolygons) {
  SoftDCOwner<tq7PSoftDrawContext32> dc;
  Make(dc, 64, 64);
  uint16* zb = static_cast<uint16*>(TQ7Alloc(64 * 64 * 2));
  std::fill(zb, zb + 64 * 64, 0xFFFF);
  dc.OwnDepthBuffer(zb, 64);
  dc.SwitchDepthTest(true, false);
  dc.QuantiseDepths(0, 0x10000, 16, 0xFFFF);
  // Two quads tilted against each other: each is nearer on one side.
  const vec2i a[5] = {vec2i(4, 10), vec2i(60, 10), vec2i(60, 40), vec2i(4, 40), vec2i(4, 10)};
  const int32 za[5] = {100, 900, 900, 100, 100};
  const vec2i b[5] = {vec2i(4, 24), vec2i(60, 24), vec2i(60, 54), vec2i(4, 54), vec2i(4, 24)};
  const int32 zbv[5] = {900, 100, 100, 900, 900};
  dc.SetBrush(bsSolid, 0xFF0000FF);
  dc.PolygonZ(a, 5, za, nullptr);
  dc.SetBrush(bsSolid, 0xFFFF0000);
  dc.PolygonZ(b, 5, zbv, nullptr);
  EXPECT_EQ(0xFF0000FFu, dc.GetPixel(8, 30)) << "the first quad is nearer on the left";
  EXPECT_EQ(0xFFFF0000u, dc.GetPixel(56, 30)) << "the second on the right";
  DumpPng("raster_depth_crossing", dc);
}

TEST_F(RasterTest, MaskedRuns) {
  SoftDCOwner<tq7PSoftDrawContext16> dc;
  Make(dc, 8, 2);
  tq7POffscreen mask;
  ASSERT_TRUE(mask.Create(8, 2, 8, 0, 1));
  for (int32 x = 0; x < 8; ++x) PixelAt(mask, x, 0)[0] = PixelAt(mask, x, 1)[0] = (x % 2) ? 7 : 1;
  dc.UseMask(&mask, mask.GetLineSize(), 7);
  dc.FillHSpanMasked(0, 0, 8, 0xFFFF);
  for (int32 x = 0; x < 8; ++x) EXPECT_EQ(x % 2 == 1, On(dc, x, 0)) << x;
  // The masked edge span leaves every second interior pixel too.
  TActiveEdge l = Edge(0, 0, 0), r = Edge(8, 8 * 1024, 0);
  dc.FillEdgeSpanAAMasked(l, r, 1, recti(0, 0, 7, 1), 0xFFFF);
  for (int32 x = 0; x < 8; ++x) EXPECT_EQ(x % 2 == 1, On(dc, x, 1)) << x;
  dc.UseMask(nullptr, 0, 0);
}

TEST_F(RasterTest, DashedAndDepthVerticalRuns) {
  SoftDCOwner<tq7PSoftDrawContext16> dc;
  Make(dc, 2, 20);
  uint32 phase = 0;
  dc.FillDashedVSpan(0, 0, 10, 0xFFFF, 3, 2, phase);
  for (int32 y = 0; y < 10; ++y) EXPECT_EQ((y <= 2) || (y >= 5 && y <= 7), On(dc, 0, y)) << y;
  EXPECT_EQ(uint32(-1), phase);
  dc.FillDashedVSpan(1, 9, 5, 0xFFFF, 3, 2, phase);
  EXPECT_FALSE(On(dc, 1, 9));
  EXPECT_TRUE(On(dc, 1, 10));
  // Line bias: q becomes q - 20 from 21 up.
  uint16* zb = static_cast<uint16*>(TQ7Alloc(2 * 20 * 2));
  std::fill(zb, zb + 40, 0xFFFF);
  dc.OwnDepthBuffer(zb, 2);
  dc.SwitchDepthTest(true, false);
  dc.QuantiseDepths(0, 0x10000, 16, 0xFFFF);
  dc.FillDepthVSpan(0, 0, 3, 0xFFFF, 500, 500);
  EXPECT_EQ(480, zb[0]);
  dc.FillDepthVSpan(1, 0, 1, 0xFFFF, 20, 20);
  EXPECT_EQ(20, zb[1]);
}

TEST_F(RasterTest, AntialiasedEdgeCoverage) {
  tq7PSoftDrawContext32 dc;
  Make(dc, 16, 2);
  const recti box(0, 0, 15, 1);
  struct Case { TActiveEdge left; int32 x; uint8 value; int32 firstFull; };
  const Case cases[] = {
      {Edge(3, 3 * 1024 + 512, 0), 3, 0x7F, 4},  // half covered
      {Edge(3, 3 * 1024, 0), 3, 0xFF, 4},        // on the pixel's left border
  };
  for (const Case& c : cases) {
    Zero(dc);
    dc.FillEdgeSpanAA(c.left, Edge(12, 12 * 1024, 0), 0, box, 0x00FFFFFF);
    EXPECT_EQ(c.value, PixelAt(dc, c.x, 0)[0]);
    EXPECT_EQ(0xFF, PixelAt(dc, c.firstFull, 0)[0]);
    EXPECT_FALSE(On(dc, c.x - 1, 0));
  }
  // Three borders crossed in one row: four edge pixels with steps of 341.
  Zero(dc);
  dc.FillEdgeSpanAA(Edge(2, 2 * 1024 + 512, 3 * 1024), Edge(14, 14 * 1024, 0), 0, box, 0x00FFFFFF);
  int edgePixels = 0;
  for (int32 x = 2; x <= 5; ++x) edgePixels += PixelAt(dc, x, 0)[0] != 0 && PixelAt(dc, x, 0)[0] != 0xFF;
  EXPECT_EQ(4, edgePixels);
  EXPECT_EQ(0xFF, PixelAt(dc, 6, 0)[0]);
  const int32 d = int32(PixelAt(dc, 4, 0)[0]) - PixelAt(dc, 3, 0)[0];
  EXPECT_NEAR(341 * 255 / 1024, d, 1);
  // Alpha 128 at full coverage weighs 512.
  Zero(dc);
  dc.FillEdgeSpanAA(Edge(3, 3 * 1024, 0), Edge(12, 12 * 1024, 0), 0, box, 0x80FFFFFF);
  EXPECT_EQ(0x7F, PixelAt(dc, 3, 0)[0]);
  // Render mode 2 shifts the left edge one column.
  tq7PSoftDrawContext16 dc16;
  Make(dc16, 16, 1);
  dc16.FillEdgeSpanAA2(Edge(3, 3 * 1024 + 512, 0), Edge(12, 12 * 1024, 0), 0, box, 0xFFFF);
  EXPECT_FALSE(On(dc16, 3, 0));
  EXPECT_EQ(0x7BEFu, Read16(dc16, 4, 0)) << "half of white";
  EXPECT_EQ(0xFFFFu, Read16(dc16, 5, 0));
}

TEST_F(RasterTest, SmoothFillCoversTheShoelaceArea) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> angle(0, 6.283185307179586);
  tq7PSoftDrawContext32 dc;
  Make(dc, 64, 64);
  dc.SetRenderMode(1);
  for (int trial = 0; trial < 10; ++trial) {
    std::vector<double> a(7);
    for (double& v : a) v = angle(rng);
    std::sort(a.begin(), a.end());
    std::vector<vec2i> pts;
    for (double v : a) pts.push_back(vec2i(32 + int32(26 * std::cos(v)), 32 + int32(26 * std::sin(v))));
    pts.push_back(pts[0]);
    Zero(dc);
    dc.Polygon(pts.data(), int32(pts.size()));
    double sum = 0, area = 0;
    for (int32 y = 0; y < 64; ++y)
      for (int32 x = 0; x < 64; ++x) sum += PixelAt(dc, x, y)[1] / 255.0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      area += double(pts[i].x) * pts[i + 1].y - double(pts[i + 1].x) * pts[i].y;
    }
    area = std::fabs(area) / 2;
    EXPECT_NEAR(area, sum, 0.02 * area + 4) << "trial " << trial;
    // cairo's coverage of the same path, pixel corners at integer points as here.
    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_A8, 64, 64);
    cairo_t* cr = cairo_create(cs);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    cairo_fill(cr);
    cairo_surface_flush(cs);
    double cairoSum = 0;
    const uint8* a8 = cairo_image_surface_get_data(cs);
    for (int32 y = 0; y < 64; ++y)
      for (int32 x = 0; x < 64; ++x) cairoSum += a8[y * cairo_image_surface_get_stride(cs) + x] / 255.0;
    cairo_destroy(cr);
    cairo_surface_destroy(cs);
    EXPECT_NEAR(cairoSum, sum, 0.02 * area + 4) << "trial " << trial;
    if (trial == 0) DumpPng("raster_smooth_polygon", dc);
  }
}

TEST_F(RasterTest, TextureSpanCoordinates) {
  TTextureSpan s;
  int32 u, v;
  s.SetSpan(5, 5, 100, 300, 7, 9, 11, 13);
  s.GetUV(5, u, v);
  EXPECT_EQ(11, u);
  EXPECT_EQ(13, v);
  // Affine stepping with equal depths.
  s.SetSpan(0, 10, 50, 50, 0, 0, 7, -3);
  for (int32 x = 0; x < 10; ++x) {
    s.GetUV(x, u, v);
    EXPECT_EQ(int32(((int64(0) << 20) + x * ((int64(7) << 20) / 10)) >> 20), u) << x;
  }
  s.GetUV(10, u, v);
  EXPECT_EQ(7, u);
  EXPECT_EQ(-3, v);
  // Perspective, divided every eighth pixel, over 20 pixels.
  // u(x) = x * (uR * zL) / (W * zR + x * (zL - zR)) with uL = 0.
  auto exact = [](int32 x) { return int32(int64(x) * 1000 * 100 / (19 * 400 + int64(x) * (100 - 400))); };
  s.StartSubdivision();
  s.SetSpan(0, 19, 100, 400, 0, 0, 1000, 1000);
  std::vector<int32> us;
  for (int32 x = 0; x <= 19; ++x) {
    s.GetUV(x, u, v);
    us.push_back(u);
  }
  EXPECT_EQ(exact(0), us[0]);
  EXPECT_EQ(exact(8), us[8]);
  EXPECT_EQ(exact(16), us[16]);
  EXPECT_EQ(1000, us[19]);
  EXPECT_EQ(exact(16) + (1000 - exact(16)) / 3, us[17]) << "the tail runs to the end value";
  EXPECT_TRUE(std::is_sorted(us.begin(), us.end()));
  // The float form sets the perspective numerators only.
  TTextureSpan f;
  f.SetSpanF(0, 10, 100, 300, 2.0f, 4.0f, 12.0f, 14.0f);
  EXPECT_EQ(10 * 300, f.m_nDenom);
  EXPECT_EQ(-200, f.m_nDenomStep);
  EXPECT_EQ(2 * 10 * 300, f.m_nUNum);
  EXPECT_EQ(100 * 12 - 300 * 2, f.m_nUStep);
  f.m_nLastX = 10;
  f.GetUV(5, u, v);
  EXPECT_EQ((6000 + 5 * 600) / (3000 - 5 * 200), u);
  // Wrapping by a period of 128.
  EXPECT_EQ(126, TQ7WrapTexel(-1, 128));
  EXPECT_EQ(0, TQ7WrapTexel(0, 128));
  EXPECT_EQ(2, TQ7WrapTexel(130, 128));
}

TEST_F(RasterTest, TexturedFillsReadTheRightTexels) {
  // Texels carry their own coordinates: red = u, green = v.
  tq7PSoftDrawContext32 dc;
  Make(dc, 32, 32);
  tq7POffscreen tex;
  ASSERT_TRUE(tex.Create(8, 8, 32, tq7POffscreen::clrTypeBGR, 1));
  for (int32 y = 0; y < 8; ++y)
    for (int32 x = 0; x < 8; ++x) Write32(tex, x, y, 0xFF000000u | (uint32(x * 16) << 16) | (uint32(y * 16) << 8));
  ASSERT_EQ(1, dc.SetBrushBitmap(&tex));
  EXPECT_EQ(bsTexture, dc.GetBrushStyle());
  const vec2i quad[5] = {vec2i(0, 0), vec2i(32, 0), vec2i(32, 32), vec2i(0, 32), vec2i(0, 0)};
  dc.Polygon(quad, 5);
  // Screen-tiled: pixel (x, y) shows texel (x mod 8, y mod 8).
  for (int32 y = 1; y < 31; y += 3)
    for (int32 x = 1; x < 31; x += 5) ASSERT_EQ(Read32(tex, x % 8, y % 8) & 0xFFFFFF, Read24(dc, x, y)) << x << "," << y;
  DumpPng("raster_tiled_quad", dc);
  // A texture of the other colour type is refused and the style kept.
  tq7POffscreen rgb;
  ASSERT_TRUE(rgb.Create(4, 4, 32, tq7POffscreen::clrTypeRGB, 1));
  dc.SetBrush(bsSolid, 1);
  EXPECT_EQ(0, dc.SetTextureBrush(&rgb, 0, 0, 256, 0));
  EXPECT_EQ(bsSolid, dc.GetBrushStyle());
  EXPECT_EQ(0, dc.SetTextureBrush(&tex, 2, 0, 256, 0));
  // The 24/32-bit perspective lookup wraps the span's coordinates.
  tq7PSoftDrawContext24::PPerspectiveTextureBrush brush;
  brush.Init(&tex, 0, 256, 0, 0);
  ASSERT_TRUE(brush.Prepare(nullptr, 0));
  brush.SetSpan(0, 4, 50, 50, 9, 2, 13, 2);
  uint8 out[3];
  ASSERT_EQ(1, brush.GetPerspectiveTexel(0, 0, out));
  EXPECT_EQ(1 * 16, out[2]) << "u 9 wraps to column 1";
  EXPECT_EQ(2 * 16, out[1]);
}

TEST_F(RasterTest, PerspectiveQuadOnSixteenBits) {
  SoftDCOwner<tq7PSoftDrawContext16> dc;
  Make(dc, 64, 64);
  tq7POffscreen tex;
  ASSERT_TRUE(tex.Create(8, 8, 16, tq7POffscreen::clrTypeBGR, 1));
  for (int32 y = 0; y < 8; ++y)
    for (int32 x = 0; x < 8; ++x) Write16(tex, x, y, uint16(((x * 4) << 11) | ((y * 8) << 5) | 1));
  ASSERT_EQ(1, dc.SetTextureBrush(&tex, 1, 0, 256, 0));
  dc.SwitchPerspective(true);
  const vec2i quad[5] = {vec2i(8, 4), vec2i(56, 4), vec2i(62, 60), vec2i(2, 60), vec2i(8, 4)};
  const int32 z[5] = {400, 400, 100, 100, 400};
  const vec2i uv[5] = {vec2i(0, 0), vec2i(8 * 16 - 1, 0), vec2i(8 * 16 - 1, 8 * 16 - 1),
                       vec2i(0, 8 * 16 - 1), vec2i(0, 0)};
  dc.PolygonZ(quad, 5, z, uv);
  // Near the bottom (near) rows the texture's last row shows, at the top its first.
  EXPECT_EQ(0u, (Read16(dc, 30, 5) >> 5) & 63);
  EXPECT_EQ(56u, (Read16(dc, 30, 58) >> 5) & 63);
  // 1/z is linear: the far half of the texture is squeezed into the upper
  // half of the screen, so the middle row shows texel row 6.
  EXPECT_EQ(48u, (Read16(dc, 30, 32) >> 5) & 63);
  DumpPng("raster_perspective_quad", dc);
  // A tiled brush on 16 bits draws its texels by screen position.
  SoftDCOwner<tq7PSoftDrawContext16> tiled;
  Make(tiled, 16, 16);
  ASSERT_EQ(1, tiled.SetTextureBrush(&tex, 0, 0, 256, 0));
  EXPECT_EQ(1, tiled.SetTextureBrush(&tex, 1, 0, 256, 0)) << "re-initialises the tiled brush";
  const vec2i sq[5] = {vec2i(0, 0), vec2i(16, 0), vec2i(16, 16), vec2i(0, 16), vec2i(0, 0)};
  tiled.SwitchPerspective(true);
  tiled.Polygon(sq, 5);
  EXPECT_EQ(Read16(tex, 3, 5), Read16(tiled, 11, 13));
}

TEST_F(RasterTest, ThinLines) {
  tq7PSoftDrawContext32 dc;
  Make(dc, 8, 8);
  struct Case { vec2i a, b; std::vector<vec2i> pixels; };
  const Case cases[] = {
      {vec2i(0, 0), vec2i(3, 3), {vec2i(0, 0), vec2i(1, 1), vec2i(2, 2), vec2i(3, 3)}},
      {vec2i(0, 0), vec2i(4, 1), {vec2i(0, 0), vec2i(1, 0), vec2i(2, 1), vec2i(3, 1), vec2i(4, 1)}},
  };
  for (const Case& c : cases) {
    Zero(dc);
    dc.DrawThinLine(c.a, c.b, 0xFFFFFF);
    std::vector<uint8> want(64);
    for (const vec2i& p : c.pixels) want[p.y * 8 + p.x] = 1;
    EXPECT_EQ(want, Painted(dc));
  }
  // A smooth line on an integer row leaves the row below alone.
  Zero(dc);
  dc.DrawLineAA(vec2i(0, 3), vec2i(7, 3), 0xFFFFFF);
  for (int32 x = 0; x < 8; ++x) {
    EXPECT_EQ(0xFF, PixelAt(dc, x, 3)[0]);
    EXPECT_FALSE(On(dc, x, 4));
  }
  // The 24/32-bit dashed and depth forms draw nothing and keep the phase.
  Zero(dc);
  uint32 phase = 2;
  dc.DrawDashedLine(vec2i(0, 0), vec2i(7, 7), 0xFFFFFF, 3, 2, phase);
  dc.DrawDashedLineAA(vec2i(0, 0), vec2i(7, 7), 0xFFFFFF, 3, 2, phase);
  dc.DrawDepthLine(vec2i(0, 0), vec2i(7, 7), 0xFFFFFF, 1, 2);
  EXPECT_EQ(2u, phase);
  EXPECT_EQ(0, Count(Painted(dc)));
}

TEST_F(RasterTest, ThirdModeLinesRunFromTheirFirstEnd) {
  tq7PSoftDrawContext16 dc;
  Make(dc, 8, 8);
  dc.DrawLineAA2(vec2i(7, 3), vec2i(0, 3), 0xFFFF);
  for (int32 x = 0; x < 8; ++x) {
    EXPECT_EQ(0xFFFFu, Read16(dc, x, 3)) << x;
    EXPECT_FALSE(On(dc, x, 4));
  }
  // A vertical one draws only when its column is inside the clip.
  dc.DrawLineAA2(vec2i(9, 0), vec2i(9, 7), 0xFFFF);
  dc.DrawLineAA2(vec2i(5, -4), vec2i(5, 20), 0xFFFF);
  for (int32 y = 0; y < 8; ++y) EXPECT_TRUE(On(dc, 5, y)) << y;
}

TEST_F(RasterTest, SteepSmoothLineAtTheRightClipStaysInItsRow) {
  tq7PSoftDrawContext32 dc;
  Make(dc, 8, 12);
  dc.DrawLineAA(vec2i(7, 0), vec2i(6, 11), 0xFFFFFF);
  for (int32 y = 1; y < 12; ++y) EXPECT_FALSE(On(dc, 0, y)) << "no wrap to the next row at " << y;
}

TEST_F(RasterTest, PenRouting) {
  Counting32 dc;
  Make(dc, 64, 64);
  const vec2i line[4] = {vec2i(5, 5), vec2i(40, 5), vec2i(40, 30), vec2i(5, 5)};
  // Width 1: the wide hook with half width 0 for DrawLine, one-pixel hooks for Polyline.
  dc.SetPen(psSolid, 1, kWhite);
  dc.DrawLine(5, 5, 30, 9);
  EXPECT_EQ(1, dc.wide);
  EXPECT_EQ(0, dc.halfWidth);
  dc.Polyline(line, 4);
  EXPECT_EQ(3, dc.thin);
  EXPECT_EQ(1, dc.wide);
  // Smooth mode, width 4: polylines go to the thick-line engine, polygon
  // outlines to the smooth wide hook.
  dc.SetRenderMode(1);
  dc.SetPen(psSolid, 4, kWhite);
  dc.Polyline(line, 4);
  EXPECT_EQ(0, dc.wideAA);
  dc.SetBrush(bsNull, 0);
  dc.Polygon(line, 4);
  EXPECT_EQ(3, dc.wideAA);
  // Smooth fills use the smooth edge hook only without a pen.
  dc.SetBrush(bsSolid, kWhite);
  dc.Polygon(line, 4);
  EXPECT_EQ(0, dc.edgeAA);
  dc.SetPen(psNull, 0, 0);
  dc.Polygon(line, 4);
  EXPECT_GT(dc.edgeAA, 0);
  // A same-point line draws nothing and keeps the position.
  dc.MoveTo(1, 2);
  dc.SetPen(psSolid, 1, kWhite);
  dc.DrawLine(5, 5, 5, 5);
  EXPECT_EQ(vec2i(1, 2), dc.GetCurrentPosition());
}

TEST_F(RasterTest, DashesRunOnAcrossVertices) {
  tq7PSoftDrawContext16 dc;
  Make(dc, 16, 8);
  dc.SetPen(psDash, 1, kWhite);
  const vec2i pl[3] = {vec2i(0, 0), vec2i(6, 0), vec2i(6, 6)};
  dc.Polyline(pl, 3);
  // 3 on, 2 off along the row, and on down the column from the shared corner.
  const char* row = "1110011";
  for (int32 x = 0; x < 7; ++x) EXPECT_EQ(row[x] == '1', On(dc, x, 0)) << x;
  const char* col = "1100111";  // rows 0..6 of column 6
  for (int32 y = 0; y < 7; ++y) EXPECT_EQ(col[y] == '1', On(dc, 6, y)) << y;
  // DrawLine does not dash.
  Zero(dc);
  dc.DrawLine(0, 4, 10, 4);
  for (int32 x = 0; x <= 10; ++x) EXPECT_TRUE(On(dc, x, 4)) << x;
  DumpPng("raster_dashes", dc);
}

TEST_F(RasterTest, WideSegmentsAndEndPatches) {
  SoftDCOwner<tq7PSoftDrawContext32> dc;
  Make(dc, 32, 32);
  recti clip(-6, -6, 37, 37);
  int32 orientation = 1;
  dc.DrawWideSegment(vec2i(10, 10), vec2i(10, 20), 3, 0xFFFFFF, clip, orientation);
  EXPECT_EQ(0, orientation);
  for (int32 y = 7; y <= 23; ++y)
    for (int32 x = 4; x <= 16; ++x) {
      const bool run = y >= 10 && y <= 20 && x >= 7 && x <= 13;
      const bool diamond = std::abs(x - 10) + std::abs(y - 10) < 3 || (y == 10 && x >= 7 && x <= 13);
      if (run || diamond) {
        EXPECT_TRUE(On(dc, x, y)) << x << "," << y;
      }
    }
  EXPECT_TRUE(On(dc, 10, 8)) << "the diamond above the first end";
  // Width 6 gets a radius-3 diamond at the end of DrawLine, width 5 none.
  for (int32 width : {5, 6}) {
    Zero(dc);
    dc.SetPen(psSolid, width, kWhite);
    dc.DrawLine(4, 16, 20, 16);
    EXPECT_EQ(width == 6, On(dc, 22, 16)) << width;
  }
  // Wide segments near the surface's top edge stay inside it.
  Zero(dc);
  dc.SetPen(psSolid, 9, kWhite);
  dc.DrawLine(2, 0, 30, 1);
  dc.DrawLine(0, 2, 1, 30);
  DumpPng("raster_wide_lines", dc);
  dc.SetRenderMode(1);
  dc.SwitchThickEngine(false);
  Zero(dc);
  const vec2i pl[4] = {vec2i(3, 3), vec2i(28, 8), vec2i(20, 28), vec2i(4, 20)};
  dc.SetPen(psSolid, 7, kWhite);
  dc.Polyline(pl, 4);
  EXPECT_TRUE(On(dc, 15, 5));
  DumpPng("raster_wide_smooth_lines", dc);
}

TEST_F(RasterTest, DashedDepthLineWritesDepthInItsGaps) {
  SoftDCOwner<tq7PSoftDrawContext16> dc;
  Make(dc, 12, 2);
  uint16* zb = static_cast<uint16*>(TQ7Alloc(12 * 2 * 2));
  std::fill(zb, zb + 24, 0xFFFF);
  dc.OwnDepthBuffer(zb, 12);
  dc.SwitchDepthTest(true, false);
  dc.QuantiseDepths(0, 0x10000, 16, 0xFFFF);
  uint32 phase = 0;
  dc.DrawDashedDepthLine(vec2i(0, 0), vec2i(9, 0), 0xFFFF, 1000, 1000, 3, 2, phase);
  for (int32 x = 0; x <= 9; ++x) {
    EXPECT_EQ(980, zb[x]) << x;
    EXPECT_EQ(x % 5 < 3, On(dc, x, 0)) << x;
  }
  // Far-off ends are clipped first; the visible pixels keep their depth.
  std::fill(zb, zb + 24, 0xFFFF);
  dc.DrawDepthLine(vec2i(-1000000, 1), vec2i(1000000, 1), 0xFFFF, 500, 500);
  for (int32 x = 0; x < 12; ++x) EXPECT_EQ(480, zb[12 + x]) << x;
}

TEST_F(RasterTest, ShapesAndTheirResults) {
  SoftDCOwner<tq7PSoftDrawContext32> dc;
  Make(dc, 40, 40);
  EXPECT_EQ(1, dc.Circle(20, 20, 10));
  EXPECT_TRUE(On(dc, 20, 20));
  EXPECT_FALSE(On(dc, 20, 31));
  dc.SwitchShapes(false);
  EXPECT_EQ(0, dc.Ellipse(0, 0, 10, 10));
  EXPECT_EQ(0, dc.Circle(5, 5, 2));
  dc.SwitchShapes(true);
  const vec2i two[2] = {vec2i(0, 0), vec2i(3, 3)};
  EXPECT_EQ(0, dc.DrawTriangleStrip(two, 2));
  EXPECT_EQ(0, dc.DrawTriangleFan(two, 2));
  // Rectangle: outline on the far column and row, fill one short of them.
  Zero(dc);
  dc.SetBrush(bsSolid, 0x000000FF);
  dc.SetPen(psSolid, 0, 0x0000FF00);
  dc.Rectangle(2, 2, 8, 6);
  EXPECT_EQ(0xFF00FF00u, dc.GetPixel(8, 4));
  EXPECT_EQ(0xFF0000FFu, dc.GetPixel(7, 4));
}

TEST_F(RasterTest, ContextsAndSystemSurfaces) {
  tq7PSoftDrawContext24 dc;
  ASSERT_EQ(1, dc.Create(100, 50, 1));
  EXPECT_EQ(tq7POffscreen::clrTypeBGR, dc.GetColorType());
  recti incl;
  dc.GetClipRect(incl);
  EXPECT_EQ(recti(0, 0, 99, 49), incl);
  EXPECT_EQ(recti(0, 0, 100, 50), dc.GetClipExclusive());
  EXPECT_EQ(300, dc.GetRowPitch());
  // A system surface is locked around every draw.
  tq7PSoftDrawContext16 sys;
  ASSERT_EQ(1, sys.Create(32, 32, 0));
  ASSERT_TRUE(sys.IsSysOffscreen());
  sys.SaveState();
  const int before = log->Count("!IsSysOffscreen() || IsLocked()");
  const vec2i tri[4] = {vec2i(1, 1), vec2i(30, 4), vec2i(8, 28), vec2i(1, 1)};
  for (int32 mode = 0; mode < 3; ++mode) {
    sys.SetRenderMode(mode);
    for (int32 width : {0, 1, 3, 8}) {
      sys.SetPen(psDash, width, 0xFF00FF);
      sys.Polygon(tri, 4);
      sys.DrawLine(0, 0, 31, 17);
      sys.Circle(16, 16, 9);
      sys.Rectangle(3, 3, 20, 12);
    }
  }
  EXPECT_EQ(before, log->Count("!IsSysOffscreen() || IsLocked()"));
  EXPECT_FALSE(sys.IsLocked());
  // The 24-bit class refuses the third render mode's hooks.
  dc.DrawLineAA2(vec2i(0, 0), vec2i(5, 5), 0);
  EXPECT_GE(log->Count("false"), 1);
}

TEST_F(RasterTest, PipelineFlags) {
  tq7IPipelineOperations ops;
  ops.Enable(0x5);
  EXPECT_TRUE(ops.IsEnabled(0x4));
  EXPECT_FALSE(ops.IsEnabled(0x8));
  EXPECT_FALSE(ops.IsEnabled(0));
  ops.PushState();
  ops.ClearAll();
  EXPECT_FALSE(ops.IsAnyEnabled());
  EXPECT_EQ(0x5u, ops.PopState());
  EXPECT_EQ(0x5u, ops.PopState()) << "an empty stack keeps the flags";
  wayline_test::SavedWordPipeline fixed(0x30);
  fixed.Enable(1);
  fixed.PushState();
  EXPECT_EQ(0x30u, fixed.PopState());
}

TEST_F(RasterTest, PipelineStateStackComesFromTheEngineMemoryManager) {
  tq7PMemMgr* mm = tq7PMemMgr::Get();
  const uint32 before = mm->GetUsage();
  {
    tq7IPipelineOperations ops;
    for (uint32 i = 0; i < 64; ++i) {
      ops.Enable(1u << (i % 32));
      ops.PushState();
    }
    EXPECT_GE(mm->GetUsage(), before + 64 * sizeof(uint32)) << "the saved words are engine memory";
    for (uint32 i = 64; i-- > 0;) EXPECT_EQ(i >= 31 ? 0xFFFFFFFFu : (2u << i) - 1, ops.PopState());
  }
  EXPECT_EQ(before, mm->GetUsage()) << "the destructor gives the stack back";
}

TEST_F(RasterTest, VertexListsInterpolateDepthLinearly) {
  SoftDCOwner<tq7PSoftDrawContext16> dc;
  Make(dc, 16, 16);
  const TVertex sq[5] = {{2, 0, 100, 0, 0}, {12, 0, 100, 0, 0}, {12, 10, 300, 0, 0},
                         {2, 10, 300, 0, 0}, {2, 0, 100, 0, 0}};
  tq7PVertexList list(sq, 5);
  // Without the depth test it fills like the point form.
  dc.FillPolygonV(list);
  const std::vector<uint8> viaList = Painted(dc);
  Zero(dc);
  const vec2i pts[5] = {vec2i(2, 0), vec2i(12, 0), vec2i(12, 10), vec2i(2, 10), vec2i(2, 0)};
  dc.Polygon(pts, 5);
  EXPECT_EQ(Painted(dc), viaList);
  uint16* zb = static_cast<uint16*>(TQ7Alloc(16 * 16 * 2));
  std::fill(zb, zb + 256, 0xFFFF);
  dc.OwnDepthBuffer(zb, 16);
  dc.SwitchDepthTest(true, false);
  dc.QuantiseDepths(0, 0x10000, 16, 0xFFFF);
  dc.FillPolygonV(list);
  EXPECT_EQ(200, zb[5 * 16 + 6]) << "halfway down a 100..300 edge, linearly";
  // The point form is 1/z linear along the edge.
  std::fill(zb, zb + 256, 0xFFFF);
  const int32 z[5] = {100, 100, 300, 300, 100};
  dc.PolygonZ(pts, 5, z, nullptr);
  EXPECT_EQ(150, zb[5 * 16 + 6]);
  // One-pixel outlines of vertex lists are depth lines.
  std::fill(zb, zb + 256, 0xFFFF);
  dc.SetPen(psSolid, 0, kWhite);
  dc.SetBrush(bsNull, 0);
  const TVertex edge[2] = {{0, 14, 500, 0, 0}, {15, 14, 500, 0, 0}};
  tq7PVertexList line(edge, 2);
  dc.PolygonV(line);
  EXPECT_EQ(480, zb[14 * 16 + 7]);
  EXPECT_TRUE(On(dc, 7, 14));
  // Parts of a multi-part list are filled together.
  dc.SwitchDepthTest(false, false);
  dc.SetBrush(bsSolid, kWhite);
  Zero(dc);
  const TVertex two[10] = {{0, 0, 1, 0, 0},   {4, 0, 1, 0, 0},   {4, 4, 1, 0, 0},  {0, 4, 1, 0, 0},
                           {0, 0, 1, 0, 0},   {8, 8, 1, 0, 0},   {12, 8, 1, 0, 0}, {12, 12, 1, 0, 0},
                           {8, 12, 1, 0, 0},  {8, 8, 1, 0, 0}};
  const int32 parts[2] = {5, 5};
  tq7PMultiVertexList multi(two, parts, 2);
  dc.FillPolyPolygonV(multi);
  EXPECT_TRUE(On(dc, 2, 2));
  EXPECT_TRUE(On(dc, 10, 10));
  EXPECT_FALSE(On(dc, 6, 6)) << "no edge joins the two parts";
}
