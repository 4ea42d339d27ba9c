// Thick-line strips, margin points and one-way arrow layout.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/MapRes/LineOutline.h"
#include "platform_fixture.h"

namespace {

class LineOutlineTest : public testing_platform::PlatformTest {
 protected:
  CLineTables t;
  // Side of p relative to the directed line a -> b: > 0 left, < 0 right.
  static int64 Side(const vec2i& a, const vec2i& b, const vec2i& p) {
    return int64(b.x - a.x) * (p.y - a.y) - int64(b.y - a.y) * (p.x - a.x);
  }
};

TEST_F(LineOutlineTest, DirectionsFallIntoSixteenSectors) {
  struct Case {
    int32 mx, dy, sector;
  } cases[] = {
      {0, 0, 0},     {100, 0, 0},    {100, 50, 0},   {100, 51, 1},   {100, 100, 1},  {50, 100, 2},
      {49, 100, 3},  {0, 100, 3},    {-1, 100, 4},   {-100, 100, 5}, {-100, 50, 6},  {-101, 50, 7},
      {-100, 0, 7},  {-100, -1, 8},  {-100, -40, 8}, {-100, -51, 9}, {-100, -90, 9}, {-60, -100, 10}, {-40, -100, 11},
      {0, -100, 12}, {49, -100, 12}, {50, -100, 13}, {100, -90, 14}, {100, -40, 15}, {100, -1, 15},
  };
  // Every sector's centre direction falls into that sector.
  for (int32 k = 0; k < 16; ++k) {
    const double a = (11.25 + 22.5 * k) * M_PI / 180.0;
    EXPECT_EQ(k, CLineTables::Sector(int32(std::lround(1000 * std::cos(a))), int32(std::lround(1000 * std::sin(a)))));
  }
  for (const Case& c : cases) EXPECT_EQ(c.sector, CLineTables::Sector(c.mx, c.dy)) << c.mx << "," << c.dy;
}

TEST_F(LineOutlineTest, MetricUsesTheTableUpTo500AndTheScaledFactorBeyond) {
  t.SetLongitudeScale(0.3333f);
  EXPECT_EQ(167, t.Metric(500)) << "round(500 * s)";
  EXPECT_EQ(-167, t.Metric(-500));
  EXPECT_EQ((501 * 341) >> 10, t.Metric(501)) << "(dx * round(s * 1024)) >> 10, not round(501 * s) = 167";
  EXPECT_EQ(166, t.Metric(501));
}

TEST_F(LineOutlineTest, PointedStripOfATwoPointLine) {
  t.SetWidths(0, 2);
  const vec2i pts[2] = {vec2i(0, 0), vec2i(100, 0)};
  std::vector<vec2i> a(LineOutline::Capacity(2));
  int32 count = 0;
  ASSERT_TRUE(LineOutline::Outline2D(t, pts, 2, count, a.data(), nullptr, false));
  ASSERT_EQ(7, count) << "6 points and the first repeated";
  const vec2i p0(0, 0), p1(3200, 0);  // camera units
  EXPECT_LT(a[0].x, 0) << "cap behind P0";
  EXPECT_LT(Side(p0, p1, a[1]), 0) << "right of P0";
  EXPECT_GT(Side(p0, p1, a[2]), 0) << "left of P0";
  EXPECT_LT(Side(p0, p1, a[3]), 0) << "right of P1";
  EXPECT_GT(Side(p0, p1, a[4]), 0) << "left of P1";
  EXPECT_GT(a[5].x, 3200) << "cap beyond P1";
  EXPECT_EQ(a[0], a[6]);
  // The offsets are the width (2 map units = 64 camera units) across.
  EXPECT_NEAR(64, std::abs(a[1].y), 4);
  EXPECT_NEAR(128, a[2].y - a[1].y, 8);
  // Without widths nothing is filled; too few points fail.
  t.SetWidths(0, 0);
  EXPECT_TRUE(LineOutline::Outline2D(t, pts, 2, count, a.data(), nullptr, false));
  EXPECT_EQ(0, count);
  EXPECT_FALSE(LineOutline::Outline2D(t, pts, 1, count, a.data(), nullptr, false));
}

TEST_F(LineOutlineTest, SharpTurnsAreBevelledWithFourPoints) {
  t.SetWidths(1, 2);
  struct Case {
    std::vector<vec2i> pts;
    int32 count;
  } cases[] = {
      {{vec2i(0, 0), vec2i(100, 0), vec2i(200, 0)}, 3 + 2 + 3 + 1},
      {{vec2i(0, 0), vec2i(100, 0), vec2i(200, 60)}, 3 + 2 + 3 + 1},   // a gentle bend: one miter
      {{vec2i(0, 0), vec2i(100, 0), vec2i(0, 1)}, 3 + 4 + 3 + 1},      // U-turn
      {{vec2i(0, 0), vec2i(100, 0), vec2i(0, 100)}, 3 + 4 + 3 + 1},    // a turn of more than 90 degrees
  };
  for (const Case& c : cases) {
    const int32 n = int32(c.pts.size());
    std::vector<vec2i> a(LineOutline::Capacity(n)), b(LineOutline::Capacity(n));
    int32 count = 0;
    ASSERT_TRUE(LineOutline::Outline2D(t, c.pts.data(), n, count, a.data(), b.data(), false));
    EXPECT_EQ(c.count, count) << c.pts[2].x << "," << c.pts[2].y;
    // The core strip lies within the full one at the middle vertex.
    EXPECT_LE(std::abs(b[3].y), std::abs(a[3].y) + 1);
  }
}

TEST_F(LineOutlineTest, TurnArrowModeHasAFlatTailAndAPointedHead) {
  t.SetWidths(0, 2);
  t.SetTurnArrowMode(true);
  const vec2i pts[3] = {vec2i(0, 0), vec2i(100, 0), vec2i(200, 0)};
  std::vector<vec2i> a(LineOutline::Capacity(3));
  int32 count = 0;
  ASSERT_TRUE(LineOutline::Outline2D(t, pts, 3, count, a.data(), nullptr, false));
  ASSERT_EQ(2 + 2 + 3 + 1, count);
  const vec2i p0(0, 0), p2(6400, 0);
  EXPECT_GT(Side(p0, p2, a[0]), 0) << "left first";
  EXPECT_LT(Side(p0, p2, a[1]), 0);
  EXPECT_GT(Side(p0, p2, a[2]), 0);
  EXPECT_LT(Side(p0, p2, a[3]), 0);
  EXPECT_GT(Side(p0, p2, a[4]), 0);
  EXPECT_LT(Side(p0, p2, a[5]), 0);
  EXPECT_GT(a[6].x, 6400) << "the head's point";
}

// A 3-D line lying in the x/z plane with heights: the plane's 2-D strip
// with each point at the height of its vertex.
TEST_F(LineOutlineTest, StripsOfThreeDimensionalLinesLieInTheGroundPlane) {
  t.SetLongitudeScale(1.f);
  t.SetWidths(1.5f, 3.f);
  // A sharp turn back at vertex 1 (a bevel there), a gentle one at 2.
  const vec2i flat[4] = {vec2i(0, 0), vec2i(100, 0), vec2i(20, 60), vec2i(0, 180)};
  const int32 heights[4] = {7, 8, 9, 10};
  vec3i line[4];
  for (int i = 0; i < 4; ++i) line[i] = vec3i(flat[i].x * 32, heights[i], flat[i].y * 32);
  std::vector<vec2i> a2(LineOutline::Capacity(4)), b2(LineOutline::Capacity(4));
  std::vector<vec3i> a3(LineOutline::Capacity(4)), b3(LineOutline::Capacity(4));
  for (bool arrow : {false, true}) {
    t.SetTurnArrowMode(arrow);
    int32 n2 = 0, n3 = 0;
    ASSERT_TRUE(LineOutline::Outline2D(t, flat, 4, n2, a2.data(), b2.data(), false));
    ASSERT_TRUE(LineOutline::Outline3D(t, line, 4, n3, a3.data(), b3.data(), true));
    ASSERT_EQ(n2 - 1, n3) << "no repeated first point";
    // Which vertex each strip point belongs to: the caps, then pairs.
    std::vector<int32> vertex(arrow ? 2 : 3, 0);
    const int32 interior = n3 - int32(vertex.size()) - 3;
    EXPECT_EQ(6, interior) << "a bevel's two pairs at 1, a pair at 2";
    for (int32 k = 0; k < interior; ++k) vertex.push_back(-1);
    for (int32 k = 0; k < 3; ++k) vertex.push_back(3);
    for (int32 k = 0; k < n3; ++k) {
      EXPECT_EQ(a2[k], vec2i(a3[k].x, a3[k].z)) << arrow << " " << k;
      EXPECT_EQ(b2[k], vec2i(b3[k].x, b3[k].z)) << arrow << " " << k;
      if (vertex[size_t(k)] >= 0) EXPECT_EQ(heights[vertex[size_t(k)]], a3[k].y) << arrow << " " << k;
      else EXPECT_EQ(k < (arrow ? 2 : 3) + 4 ? 8 : 9, a3[k].y) << arrow << " " << k;
    }
  }
  // Without the cap flag the flat start and pointed end of a turn arrow.
  t.SetTurnArrowMode(false);
  int32 flatCount = 0, n2 = 0;
  ASSERT_TRUE(LineOutline::Outline3D(t, line, 4, flatCount, a3.data(), nullptr, false));
  t.SetTurnArrowMode(true);
  ASSERT_TRUE(LineOutline::Outline2D(t, flat, 4, n2, a2.data(), nullptr, false));
  ASSERT_EQ(n2 - 1, flatCount);
  for (int32 k = 0; k < flatCount; ++k) EXPECT_EQ(a2[k], vec2i(a3[k].x, a3[k].z)) << k;
  int32 none = 0;
  EXPECT_FALSE(LineOutline::Outline3D(t, line, 1, none, a3.data(), nullptr, true));
  // End caps: both widths at once, and in 3-D on the plane at P0's height.
  t.SetTurnArrowMode(false);
  vec2i full[3], core[3], one[3];
  LineOutline::EndCaps(t, flat[1], flat[2], false, full, core);
  LineOutline::EndCap(t, flat[1], flat[2], 1, false, one[0], one[1], one[2]);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(one[k], core[k]);
  EXPECT_GT(std::abs(full[0].x - full[1].x), std::abs(core[0].x - core[1].x)) << "the full width is wider";
  vec3i full3[3], core3[3];
  LineOutline::EndCaps3D(t, line[1], line[2], full3, core3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(full[k], vec2i(full3[k].x, full3[k].z)) << k;
    EXPECT_EQ(core[k], vec2i(core3[k].x, core3[k].z)) << k;
    EXPECT_EQ(8, full3[k].y);
  }
}

TEST_F(LineOutlineTest, TexturedQuadsEndOnAWholePeriod) {
  // Width 2.5: one period is 2 * 2.5 * 32 * 4 = 640 camera units; the line
  // is 2.6 periods long.
  const vec2i pts[3] = {vec2i(0, 0), vec2i(0, 832), vec2i(0, 1664)};
  vec2i v[8];
  float tex[16];
  int32 count = 0;
  LineOutline::TexturedQuads(t, pts, 3, 2.5f, count, v, tex, true);
  ASSERT_EQ(8, count);
  EXPECT_FLOAT_EQ(0.f, tex[1]);
  EXPECT_NEAR(1.3f, tex[5], 1e-5);
  EXPECT_NEAR(1.3f, tex[9], 1e-5) << "the second quad starts where the first ended";
  EXPECT_FLOAT_EQ(3.f, tex[13]) << "2.6 rounded";
  EXPECT_EQ(0.f, t.GetCoreWidth());
  EXPECT_EQ(2.5f, t.GetFullWidth());
  // Quad corners: left and right of each end, left first.
  EXPECT_LT(v[0].x, 0);
  EXPECT_GT(v[1].x, 0);
  EXPECT_LT(v[2].x, 0);
  EXPECT_GT(v[3].x, 0);
  EXPECT_NEAR(832, v[2].y, 40);
  LineOutline::TexturedQuads(t, pts, 1, 2.5f, count, v, tex, true);
  EXPECT_EQ(0, count);
}

TEST_F(LineOutlineTest, MarginPointsOfAStraightLine) {
  // s = 0.8: x offsets are stretched by 1.25, halves rounded away from 0.
  const vec2i pts[2] = {vec2i(0, 0), vec2i(1000, 0)};
  std::vector<vec2i> out(13);
  int32 count = 0;
  ASSERT_TRUE(LineOutline::MarginPoints(t, pts, 2, count, 10, out.data(), 0, nullptr, false, true));
  ASSERT_EQ(7, count);
  EXPECT_EQ((std::vector<vec2i>{vec2i(-13, 0), vec2i(0, -10), vec2i(0, 10), vec2i(1000, -10), vec2i(1000, 10),
                                vec2i(1013, 0), vec2i(-13, 0)}),
            std::vector<vec2i>(out.begin(), out.begin() + 7));
  struct Case {
    bool round, strip, arrow;
    int32 count;
  } cases[] = {
      {false, true, true, 2 * 3 + 1 + 1}, {true, true, false, 2 * 3 + 6 + 1}, {true, false, false, 2 * 3 + 6 + 1},
  };
  const vec2i three[3] = {vec2i(0, 0), vec2i(500, 0), vec2i(1000, 300)};
  for (const Case& c : cases) {
    t.SetTurnArrowMode(c.arrow);
    std::vector<vec2i> a(15), b(15);
    ASSERT_TRUE(LineOutline::MarginPoints(t, three, 3, count, 10, a.data(), 4, b.data(), c.round, c.strip));
    EXPECT_EQ(c.count, count) << c.round << c.strip << c.arrow;
    EXPECT_EQ(a[0], a[count - 1]) << "closed with the first point";
    EXPECT_EQ(b[0], b[count - 1]) << "the second output has the same layout";
  }
}

TEST_F(LineOutlineTest, AFoldBackIsCappedInsteadOfShootingAway) {
  const vec2i pts[3] = {vec2i(0, 0), vec2i(1000, 0), vec2i(0, 40)};
  std::vector<vec2i> out(15);
  int32 count = 0;
  ASSERT_TRUE(LineOutline::MarginPoints(t, pts, 3, count, 10, out.data(), 0, nullptr, false, true));
  // The interior pair: offsets limited by the divisor 0.7071066 instead of
  // the small sine of the fold (which would give some 400 units).
  const vec2i r = out[3] - pts[1];
  EXPECT_LT(std::abs(r.x), 40);
  EXPECT_LT(std::abs(r.y), 40);
  EXPECT_GT(std::abs(r.x) + std::abs(r.y), 20);
}

TEST_F(LineOutlineTest, MarginPointsBeyondTheBufferFailBeforeWriting) {
  const vec2i pts[2] = {vec2i(0, 0), vec2i(1000, 0)};
  std::vector<vec2i> out(12, vec2i(7, 7));
  int32 count = 99;
  // Round ends need 10 points and the repeated first; the buffer holds 6.
  EXPECT_FALSE(LineOutline::MarginPoints(t, pts, 2, count, 10, out.data(), 0, nullptr, true, true, 6));
  EXPECT_EQ(0, count);
  EXPECT_EQ(1, log->Count("Pts no. "));
  for (size_t i = 6; i < out.size(); ++i) EXPECT_EQ(vec2i(7, 7), out[i]) << "nothing written past the buffer";
  EXPECT_FALSE(LineOutline::MarginPoints(t, pts, 1, count, 10, out.data(), 0, nullptr, true, true));
}

TEST_F(LineOutlineTest, ArrowCountFollowsTheLinkLength) {
  // Width 64: W = 131072, A = 113984, H = 100864, L = 214848; a northward
  // line of dy map units walks dy * 2048.
  struct Case {
    int32 dy, count;
  } cases[] = {
      {559, 0},    // below 16 L / 3
      {560, 1},    // from 16 L / 3 on, one
      {1678, 1},   // just below 16 L
      {1679, 3},   // N = 1 is raised to 3 as well: never 2
      {3357, 3},   // 32 L: N = 2 becomes 3
      {20000, 8},  // capped
  };
  for (const Case& c : cases) {
    const vec2i pts[2] = {vec2i(0, 0), vec2i(0, c.dy)};
    TStreetArrows a;
    StreetArrows::Layout(pts, 2, true, 64, 0.8f, 1.25f, a);
    EXPECT_EQ(214848, a.shaftLength + a.headLength);
    EXPECT_EQ(c.count, a.count) << c.dy;
    for (int32 k = 0; k < a.count; ++k) EXPECT_TRUE(a.placed[k]) << c.dy << " arrow " << k;
  }
}

TEST_F(LineOutlineTest, ArrowsAreSpacedAlongTheWalkAndPointThatWay) {
  const vec2i pts[2] = {vec2i(0, 0), vec2i(0, 3357)};
  for (bool forward : {true, false}) {
    TStreetArrows a;
    StreetArrows::Layout(pts, 2, forward, 64, 0.8f, 1.25f, a);
    ASSERT_EQ(3, a.count);
    const int32 sign = forward ? 1 : -1;
    // Gap G = (T - 3 L) / 3 = 29 L / 3, in map units 29 * 104.9 / 3.
    const double gap = 29.0 * 214848 / 3 / 2048;
    for (int32 k = 0; k < 3; ++k) {
      const double along = gap / 2 + k * gap;
      EXPECT_NEAR(forward ? along : 3357 - along, a.axis[k].y, 1.0) << k;
      EXPECT_EQ(0, a.axis[k].x);
      // The tip lies A + H = L ahead of the arrow start, in camera units.
      const vec2i& tip = a.shape[k][2];
      EXPECT_NEAR(a.axis[k].y * 32 + sign * 214848 / 64, tip.y, 32) << "the axis point is in whole map units";
      EXPECT_GT(std::abs(a.shape[k][1].x), std::abs(a.shape[k][0].x)) << "the head is wider than the shaft";
    }
  }
}

TEST_F(LineOutlineTest, ArrowWithoutRoomOnItsSegmentIsSkipped) {
  // One arrow (T between 16 L / 3 and 16 L) starts half a gap in; the first
  // segment ends just behind that start, so it has less than 0.6 L left even
  // though the next segment is short.
  // At width 64, L = 214848 (105 map units); the arrow starts at
  // (T - L) / 2, map y 786.5, and the first segment ends 0.3 L after it.
  const vec2i pts[4] = {vec2i(0, 0), vec2i(0, 818), vec2i(0, 868), vec2i(0, 1678)};
  TStreetArrows a;
  StreetArrows::Layout(pts, 4, true, 64, 0.8f, 1.25f, a);
  ASSERT_EQ(1, a.count);
  EXPECT_FALSE(a.placed[0]);
  // The same length in one piece has room.
  const vec2i straight[2] = {vec2i(0, 0), vec2i(0, 1678)};
  StreetArrows::Layout(straight, 2, true, 64, 0.8f, 1.25f, a);
  EXPECT_TRUE(a.placed[0]);
}

TEST_F(LineOutlineTest, ArrowWidthIsClampedToTheDensity) {
  struct Case {
    float w, z, d, want;
  } cases[] = {
      {10, 1, 1, 10}, {30, 1, 1, 20}, {2, 1, 1, 0}, {30, 2, 1, 30}, {50, 2, 1, 40}, {5, 0, 2, 0}, {8, 0, 2, 8},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.want, StreetArrows::Width(c.w, c.z, c.d)) << c.w << " " << c.z;
}

}  // namespace
