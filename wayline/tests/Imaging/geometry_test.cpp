/*
 * Tests the plane geometry helpers: distances and projections, sides and crossings, clipping
 * against rectangles and convex shapes, polygon measures, polyline simplification and Bezier
 * curves. Most cases are small figures whose result can be worked out by hand. Others use
 * coordinates at the ends of the int32 range, where products no longer fit into 64 bits.
 * Projection and simplification are also compared with slower reference calculations over
 * generated points. y grows downwards, which decides what the side numbers and the starting angles
 * mean.
 */
#include <cmath>
#include <functional>
#include <random>
#include <set>

#include "Platform/Imaging/Geometry2D.h"
#include "imaging_fixture.h"

using namespace imaging_test;
namespace G = tq7PGeometry2D;

class GeometryTest : public ImagingTest {};

TEST_F(GeometryTest, RoundingAndDistances) {
  // Round1024 divides by 1024 and rounds halves away from zero: 2560 is 2.5 and gives 3, -512
  // gives -1, while 1535 is just under 1.5 and gives 1.
  const int64 in[] = {2560, -2560, 511, 512, -511, -512, 0, 1535};
  const int64 out[] = {3, -3, 0, 1, 0, -1, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], G::Round1024(in[i])) << in[i];
  EXPECT_EQ(5, G::Distance(vec2i(0, 0), vec2i(3, 4)));
  EXPECT_EQ(1, G::Distance(vec2i(0, 0), vec2i(1, 1)));
  EXPECT_EQ(2, G::Distance(vec2i(0, 0), vec2i(1, 2)));  // 2.236
  EXPECT_EQ(0x7fffffff, G::Distance(vec2i(INT32_MIN, INT32_MIN), vec2i(INT32_MAX, INT32_MAX)));
  EXPECT_EQ(0x7fffffff, G::SquaredDistance(vec2i(0, 0), vec2i(50000, 0)));
  EXPECT_EQ(25, G::SquaredDistance(vec2i(0, 0), vec2i(-3, 4)));
}

// Feet of random points on random segments, from short sides to sides
// past 2^17 and points anywhere in the int32 range: each foot lies within a
// unit of the exact projection (clamped to the segment) on both axes, and
// the inside flag tells whether the exact projection falls on the segment.
TEST_F(GeometryTest, ProjectionIsTheExactFootForAnySide) {
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(11);
  const int32 sides[] = {3, 1000, (1 << 17) - 1, 1 << 17, 1 << 20};
  for (int32 side : sides)
    for (int i = 0; i < 4000; ++i) {
      // Segment starts stay within half of the int32 range, so that adding a side, or twice a
      // side, of up to 2^20 cannot overflow. Doubling such a value reaches almost the whole range.
      std::uniform_int_distribution<int32> any(INT32_MIN / 2, INT32_MAX / 2), step(-side, side);
      const vec2i a(any(rng), any(rng)), b(a.x + step(rng), a.y + step(rng));
      // Equal ends would make the reference divide by zero; the next test covers that case.
      if (a == b) continue;
      // the point near the segment or anywhere
      const vec2i p = i % 2 ? vec2i(a.x + step(rng) * 2, a.y + step(rng) * 2) : vec2i(any(rng) * 2, any(rng) * 2);
      vec2i out;
      int32 inside = -1;
      G::ProjectPointOnSegment(out, a, b, p, &inside);
      const long double dx = (long double)b.x - a.x, dy = (long double)b.y - a.y;
      // The position of the perpendicular foot as a fraction of the way from a to b: 0 is a, 1 is
      // b, and values outside that are clamped for the expected point.
      const long double t = (((long double)p.x - a.x) * dx + ((long double)p.y - a.y) * dy) / (dx * dx + dy * dy);
      const long double c = t < 0 ? 0 : (t > 1 ? 1 : t);
      SCOPED_TRACE(testing::Message() << "side " << side << " a " << a.x << "," << a.y << " b " << b.x << "," << b.y
                                      << " p " << p.x << "," << p.y);
      EXPECT_LE(std::fabs((long double)out.x - (a.x + c * dx)), 1.0L);
      EXPECT_LE(std::fabs((long double)out.y - (a.y + c * dy)), 1.0L);
      // Very close to the ends the reference's own rounding could put t on either side, so the
      // flag is left unchecked within 1e-9 of 0 and 1.
      if (t < -1e-9L || t > 1 + 1e-9L) {
        EXPECT_EQ(0, inside);
      }
      if (t > 1e-9L && t < 1 - 1e-9L) {
        EXPECT_EQ(1, inside);
      }
      // Stops at the first bad point, which would otherwise be followed by thousands of similar
      // reports.
      if (HasFailure()) return;
    }
}

TEST_F(GeometryTest, ProjectionAndNearestPoint) {
  vec2i out;
  int32 inside = -1;
  G::ProjectPointOnSegment(out, vec2i(0, 0), vec2i(10, 0), vec2i(5, 7), &inside);
  EXPECT_EQ(vec2i(5, 0), out);
  EXPECT_EQ(1, inside);
  // The foot would be at x = -3, before the start of the segment, so the result is the start
  // itself and the flag is 0.
  G::ProjectPointOnSegment(out, vec2i(0, 0), vec2i(10, 0), vec2i(-3, 2), &inside);
  EXPECT_EQ(vec2i(0, 0), out);
  EXPECT_EQ(0, inside);
  G::ProjectPointOnSegment(out, vec2i(0, 0), vec2i(3, 3), vec2i(0, 1));
  EXPECT_EQ(vec2i(1, 1), out);  // 0.5 rounds away from zero
  // A segment without length has no direction; its single point is the answer.
  G::ProjectPointOnSegment(out, vec2i(4, 4), vec2i(4, 4), vec2i(9, 9));
  EXPECT_EQ(vec2i(4, 4), out);
  EXPECT_EQ(7, G::DistanceToSegment(vec2i(0, 0), vec2i(10, 0), vec2i(5, 7)));
  // A segment across the whole int32 range (a box corner to corner): its
  // squared length passes 63 bits.
  const vec2i lo(-0x7FFF0000, -0x7FFF0000), hi(0x7FFF0000, 0x7FFF0000);
  G::ProjectPointOnSegment(out, lo, hi, vec2i(1000, -1000), &inside);
  // (1000, -1000) is at a right angle to the diagonal as seen from the origin, so its foot is
  // exactly (0, 0) and its distance is the square root of 2000000, about 1414.2.
  EXPECT_EQ(vec2i(0, 0), out);
  EXPECT_EQ(1, inside);
  G::ProjectPointOnSegment(out, lo, hi, vec2i(INT32_MAX, INT32_MAX), &inside);
  EXPECT_EQ(hi, out);
  EXPECT_EQ(0, inside);
  EXPECT_EQ(1414, G::DistanceToSegment(lo, hi, vec2i(1000, -1000)));

  G::PointAlongSegment(out, vec2i(0, 0), vec2i(10, 0), 3, 10);
  EXPECT_EQ(vec2i(3, 0), out);

  const vec2i one[1] = {vec2i(5, 5)};
  out = vec2i(9, 9);
  // One point makes no segment. The output is then set to (0, 0) rather than left at its old value
  // (9, 9).
  G::FindNearestPointOnPolyline(out, one, 1, vec2i(1, 1), nullptr, false);
  EXPECT_EQ(vec2i(0, 0), out);
  const vec2i square[4] = {vec2i(0, 0), vec2i(10, 0), vec2i(10, 10), vec2i(0, 10)};
  int32 seg = -1;
  // Without the closing side, (0, 0) and (0, 10) are equally far from (-2, 5). The tie goes to the
  // segment found first.
  G::FindNearestPointOnPolyline(out, square, 4, vec2i(-2, 5), &seg, false);
  EXPECT_EQ(vec2i(0, 0), out);
  EXPECT_EQ(0, seg);
  // With the last argument true, the side from the last point back to the first is searched as
  // segment 3, and the foot (0, 5) lies on it.
  G::FindNearestPointOnPolyline(out, square, 4, vec2i(-2, 5), &seg, true);
  EXPECT_EQ(vec2i(0, 5), out);
  EXPECT_EQ(3, seg);
  EXPECT_EQ(1, G::IsNearPolyline(square, 4, vec2i(11, 5), 2));
  // Distance 2, but the widened box excludes its right edge.
  EXPECT_EQ(0, G::IsNearPolyline(square, 4, vec2i(12, 5), 2));
  // On the near side the widened box includes its edge, so the same distance of 2 counts above the
  // square but not to its right.
  EXPECT_EQ(1, G::IsNearPolyline(square, 4, vec2i(5, -2), 2));
  // A single point has no side to be near, even for a point at distance zero.
  EXPECT_EQ(0, G::IsNearPolyline(square, 1, vec2i(0, 0), 2));
}

// The crossing of a slanted edge is found exactly whether the polygon spans
// a few units or the whole integer range: the same triangle at both sizes,
// with the points on either side of its long edge.
TEST_F(GeometryTest, PointsBesideASlantedEdgeOfSmallAndHugePolygons) {
  // Written as a subtraction because 2147483648 does not fit into an int and cannot be negated as
  // one.
  const int32 lo = -2147483647 - 1, hi = 2147483647;
  // In both triangles the long edge lies on x + y = -1, which is why one table of answers serves
  // for both. (-2, 0) has the sum -2 and is inside; (-1, 0) is on the edge and counts as outside.
  const vec2i small[3] = {vec2i(-1000, -1000), vec2i(999, -1000), vec2i(-1000, 999)};
  const vec2i huge[3] = {vec2i(lo, lo), vec2i(hi, lo), vec2i(lo, hi)};
  const struct {
    vec2i p;
    int32 inside;
  } cases[] = {{vec2i(-2, 0), 1}, {vec2i(-1, 0), 0}, {vec2i(0, -1), 0}, {vec2i(-1, -1), 1}, {vec2i(-3, 2), 0},
               {vec2i(-4, 2), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(c.inside, G::IsPointInPolygon(small, 3, c.p));
    EXPECT_EQ(c.inside, G::IsPointInPolygon(huge, 3, c.p));
  }
}

TEST_F(GeometryTest, SidesAndIntersections) {
  // Side 1 is below a line that runs to the right, side 2 above it. 0 means on the line through
  // the two points, even beyond them, as with (20, 0).
  EXPECT_EQ(1, G::GetSide(vec2i(0, 0), vec2i(10, 0), vec2i(5, 5)));
  EXPECT_EQ(2, G::GetSide(vec2i(0, 0), vec2i(10, 0), vec2i(5, -5)));
  EXPECT_EQ(0, G::GetSide(vec2i(0, 0), vec2i(10, 0), vec2i(20, 0)));
  // points across the whole integer range: the products need more than 64 bits
  const int32 lo = -2147483647 - 1, hi = 2147483647;
  EXPECT_EQ(1, G::GetSide(vec2i(lo, lo), vec2i(hi, lo), vec2i(lo, hi)));
  EXPECT_EQ(2, G::GetSide(vec2i(lo, hi), vec2i(hi, hi), vec2i(hi, lo)));
  EXPECT_EQ(0, G::GetSide(vec2i(lo, lo), vec2i(hi, hi), vec2i(0, 0)));
  const vec2i square[4] = {vec2i(lo, lo), vec2i(hi, lo), vec2i(hi, hi), vec2i(lo, hi)};
  EXPECT_EQ(1, G::IsPointInPolygon(square, 4, vec2i(0, 0)));
  // A point on the right side of the polygon is not inside it.
  EXPECT_EQ(0, G::IsPointInPolygon(square, 4, vec2i(hi, 0)));
  EXPECT_EQ(1, G::GetSide(vec2(0, 0), vec2(10, 0), vec2(5, 5)));
  EXPECT_EQ(2, G::GetSide(vec2(0, 0), vec2(10, 0), vec2(5, -5)));
  int before = log->Count("vec1 != vec2");
  // Two equal points give no line. The call logs the failed condition once, and its result is not
  // looked at.
  G::GetSide(vec2(1, 1), vec2(1, 1), vec2(5, 5));
  EXPECT_EQ(before + 1, log->Count("vec1 != vec2"));

  vec2i p;
  EXPECT_EQ(1, G::LineIntersection(vec2i(0, 0), vec2i(10, 10), vec2i(0, 10), vec2i(10, 0), p));
  EXPECT_EQ(vec2i(5, 5), p);
  EXPECT_EQ(0, G::LineIntersection(vec2i(0, 0), vec2i(10, 0), vec2i(0, 1), vec2i(10, 1), p));
  // The code tells where the lines meet: 6 on both segments, 4 on the second but not the first, 8
  // for parallel lines. In the second case the crossing (5, 5) lies beyond the end (2, 2).
  EXPECT_EQ(6, G::SegmentIntersection(vec2i(0, 0), vec2i(10, 10), vec2i(0, 10), vec2i(10, 0), p));
  EXPECT_EQ(4, G::SegmentIntersection(vec2i(0, 0), vec2i(2, 2), vec2i(0, 10), vec2i(10, 0), p));
  EXPECT_EQ(8, G::SegmentIntersection(vec2i(0, 0), vec2i(1, 0), vec2i(0, 1), vec2i(1, 1), p));
  vec2 f;
  EXPECT_EQ(6, G::SegmentIntersection(vec2(0, 0), vec2(2, 2), vec2(0, 2), vec2(2, 0), f));
  EXPECT_EQ(vec2(1, 1), f);
}

TEST_F(GeometryTest, SegmentsAgainstRectangles) {
  const recti r(0, 0, 10, 10);
  vec2i c[2];
  bool in1, in2;
  // Returns the number of border crossings, while the two flags tell whether each end lies inside.
  // No crossing can therefore mean wholly inside or wholly outside, and only the flags tell these
  // apart.
  EXPECT_EQ(2, G::IntersectSegmentWithRect(r, vec2i(-5, 5), vec2i(15, 5), c, &in1, &in2));
  EXPECT_EQ(vec2i(0, 5), c[0]);
  EXPECT_EQ(vec2i(10, 5), c[1]);
  EXPECT_EQ(2, G::IntersectSegmentWithRect(r, vec2i(15, 5), vec2i(-5, 5), c));
  EXPECT_EQ(vec2i(10, 5), c[0]);  // ordered from the first end
  EXPECT_EQ(0, G::IntersectSegmentWithRect(r, vec2i(2, 2), vec2i(8, 8), c, &in1, &in2));
  EXPECT_TRUE(in1 && in2);
  EXPECT_EQ(0, G::IntersectSegmentWithRect(r, vec2i(-5, 0), vec2i(-1, 10), c));
  // Through a corner: the second crossing equals the first and is dropped.
  EXPECT_EQ(1, G::IntersectSegmentWithRect(r, vec2i(-2, 12), vec2i(2, 8), c));
  EXPECT_EQ(vec2i(0, 10), c[0]);

  vec2i a(5, 5), b(15, 5);
  // The ends are changed in place. 0 means both ends were inside and nothing changed, 1 that a
  // part in the rectangle is left, and 2 that none of the segment is in it.
  EXPECT_EQ(1, G::ClipSegmentToRect(r, a, b));
  EXPECT_EQ(vec2i(5, 5), a);
  EXPECT_EQ(vec2i(10, 5), b);
  a = vec2i(-5, 5);
  b = vec2i(15, 5);
  EXPECT_EQ(1, G::ClipSegmentToRect(r, a, b));
  EXPECT_EQ(vec2i(0, 5), a);
  EXPECT_EQ(vec2i(10, 5), b);
  a = vec2i(2, 2);
  b = vec2i(3, 3);
  EXPECT_EQ(0, G::ClipSegmentToRect(r, a, b));
  a = vec2i(-5, -5);
  b = vec2i(-1, 20);
  EXPECT_EQ(2, G::ClipSegmentToRect(r, a, b));

  // Segments on the border belong to the rectangle: ends on a side stay, and
  // only an end outside moves to the crossing.
  struct Border {
    const char* what;
    vec2i a, b;
    int32 result;
    vec2i wantA, wantB;
  } border[] = {
      {"along the left side, out below", {0, 2}, {0, 15}, 1, {0, 2}, {0, 10}},
      {"along the top side, out to the left", {-4, 0}, {6, 0}, 1, {0, 0}, {6, 0}},
      {"along the bottom side between the corners", {2, 10}, {8, 10}, 1, {2, 10}, {8, 10}},
      {"from a side out and away", {0, 5}, {-5, 5}, 1, {0, 5}, {0, 5}},
      {"from a side across and out", {0, 5}, {15, 5}, 1, {0, 5}, {10, 5}},
      {"along a side's line beyond the corner", {0, 12}, {0, 20}, 2, {0, 12}, {0, 20}},
  };
  for (const Border& k : border) {
    // Copies, because the clipping overwrites its end points and the table holds the originals.
    vec2i p = k.a, q = k.b;
    EXPECT_EQ(k.result, G::ClipSegmentToRect(r, p, q)) << k.what;
    EXPECT_EQ(k.wantA, p) << k.what;
    EXPECT_EQ(k.wantB, q) << k.what;
  }

  // A segment wholly inside does not touch the border and gives 0, the same answer as one that
  // passes by outside.
  EXPECT_EQ(0, G::SegmentCrossesRect(r, vec2i(1, 1), vec2i(9, 9)));
  EXPECT_EQ(1, G::SegmentCrossesRect(r, vec2i(5, 5), vec2i(20, 5)));
  EXPECT_EQ(1, G::SegmentCrossesRect(r, vec2i(-5, 5), vec2i(20, 5)));
  EXPECT_EQ(0, G::SegmentCrossesRect(r, vec2i(-5, -5), vec2i(-1, 20)));
}

TEST_F(GeometryTest, PolygonsAndCircles) {
  const vec2i sq[4] = {vec2i(0, 0), vec2i(10, 0), vec2i(10, 10), vec2i(0, 10)};
  EXPECT_EQ(1, G::IsPointInPolygon(sq, 4, vec2i(5, 5)));
  EXPECT_EQ(0, G::IsPointInPolygon(sq, 4, vec2i(15, 5)));
  // A polygon without points contains nothing, and two points below enclose no area.
  EXPECT_EQ(0, G::IsPointInPolygon(sq, 0, vec2i(5, 5)));
  EXPECT_DOUBLE_EQ(100.0, G::PolygonArea(sq, 4));
  EXPECT_DOUBLE_EQ(0.0, G::PolygonArea(sq, 2));
  const vec2d sqd[4] = {vec2d(0, 0), vec2d(2, 0), vec2d(2, 2), vec2d(0, 2)};
  EXPECT_EQ(1, G::IsPointInPolygon(sqd, 4, vec2d(1, 1)));
  vec2d centre;
  ASSERT_EQ(1, G::PolygonCentroid(sqd, 4, centre));
  EXPECT_DOUBLE_EQ(1.0, centre.x);
  EXPECT_DOUBLE_EQ(1.0, centre.y);
  const vec2d line[3] = {vec2d(0, 0), vec2d(1, 1), vec2d(2, 2)};
  // Points on one line enclose no area to divide by, so no centroid is returned.
  EXPECT_EQ(0, G::PolygonCentroid(line, 3, centre));

  vec2i p(10, 0);
  // The numbers are the sine and the cosine of the turn, in that order: a quarter turn takes (10,
  // 0) to (0, 10).
  G::RotatePoint(p, 1.0, 0.0, vec2i(0, 0));
  EXPECT_EQ(vec2i(0, 10), p);
  G::PointOnEllipse(p, recti(0, 0, 10, 20), 0.0);
  EXPECT_EQ(vec2i(5, 20), p);  // angle 0 is the bottom centre
  // The rectangle is given with its sides reversed and must act like (0, 0, 10, 20); a quarter
  // turn from the bottom centre leads to the right centre.
  G::PointOnEllipse(p, recti(10, 20, 0, 0), 3.14159265358979 / 2);
  EXPECT_EQ(vec2i(10, 10), p);

  vec2i circle[25];
  // The count includes the closing point: 25 points are 24 different corners and the first one
  // again, so the closed outline needs no extra step.
  G::CircleToPolygon(vec2i(100, 50), 20, circle, 25);
  EXPECT_EQ(vec2i(120, 50), circle[0]);
  EXPECT_EQ(circle[0], circle[24]);
  std::set<std::pair<int, int>> distinct;
  for (int i = 0; i < 24; ++i) distinct.insert({circle[i].x, circle[i].y});
  EXPECT_EQ(24u, distinct.size());
  vec2i ell[9];
  G::EllipseToPolygon(recti(0, 0, 10, 20), ell, 9);
  EXPECT_EQ(vec2i(5, 20), ell[0]);
  EXPECT_EQ(ell[0], ell[8]);
}

TEST_F(GeometryTest, PolygonClipping) {
  const vec2i inside[5] = {vec2i(2, 2), vec2i(8, 2), vec2i(8, 8), vec2i(2, 8), vec2i(2, 2)};
  vec2i a[32], b[32];
  const vec2i* result = nullptr;
  recti bounds;
  bounds.SetFromPoints(inside, 5);
  const recti clip(0, 0, 10, 10);
  // If the bounding box lies inside the clip rectangle, nothing is copied and the result points to
  // the caller's own array. Otherwise it points into one of the two work buffers, so these must
  // live as long as the result is in use.
  EXPECT_EQ(5, G::ClipPolygonToRect(inside, 5, bounds, a, b, 32, clip, &result, true));
  EXPECT_EQ(inside, result);
  EXPECT_EQ(0, G::ClipPolygonToRect(inside, 5, bounds, a, b, 32, recti(20, 20, 30, 30), &result, true));

  const vec2i half[5] = {vec2i(-10, 2), vec2i(5, 2), vec2i(5, 8), vec2i(-10, 8), vec2i(-10, 2)};
  bounds.SetFromPoints(half, 5);
  int32 n = G::ClipPolygonToRect(half, 5, bounds, a, b, 32, clip, &result, true);
  ASSERT_EQ(5, n);
  std::set<std::pair<int, int>> got;
  // The corners are collected in a set because the clipping may begin the outline at another
  // corner. Five points are four corners and the closing one.
  for (int i = 0; i < n; ++i) got.insert({result[i].x, result[i].y});
  EXPECT_EQ((std::set<std::pair<int, int>>{{0, 2}, {5, 2}, {5, 8}, {0, 8}}), got);
  EXPECT_EQ(result[0], result[n - 1]);
  // Too small a buffer: no result instead of an overrun.
  EXPECT_EQ(0, G::ClipPolygonToRect(half, 5, bounds, a, b, 3, clip, &result, true));

  // An open polyline leaving the rectangle.
  const vec2i path[3] = {vec2i(5, 5), vec2i(15, 5), vec2i(15, 8)};
  bounds.SetFromPoints(path, 3);
  // The last argument says whether the figure is closed. An open path gets no closing point: what
  // is left is the piece from (5, 5) to the crossing at (10, 5).
  n = G::ClipPolygonToRect(path, 3, bounds, a, b, 32, clip, &result, false);
  ASSERT_EQ(2, n);
  EXPECT_EQ(vec2i(5, 5), result[0]);
  EXPECT_EQ(vec2i(10, 5), result[1]);

  // Against a convex triangle (clockwise on screen: inner side 1).
  const vec2i tri[4] = {vec2i(0, 0), vec2i(20, 0), vec2i(0, 20), vec2i(0, 0)};
  recti triBounds;
  triBounds.SetFromPoints(tri, 4);
  const vec2i big[5] = {vec2i(5, 5), vec2i(30, 5), vec2i(30, 6), vec2i(5, 6), vec2i(5, 5)};
  bounds.SetFromPoints(big, 5);
  // Clipping needs to know which side of the triangle's edges is outside. The point (50, -50) lies
  // above the top edge, so its side number serves for that.
  const int32 outer = G::GetSide(tri[0], tri[1], vec2i(50, -50));
  n = G::ClipPolygonToConvex(big, 5, bounds, a, b, 32, tri, 4, triBounds, &result, true, outer);
  ASSERT_GE(n, 4);
  // The slanted edge of the triangle is x + y = 20, so no remaining corner may have a larger sum.
  for (int i = 0; i < n; ++i) EXPECT_LE(result[i].x + result[i].y, 20) << i;
  EXPECT_EQ(0, G::ClipPolygonToConvex(big, 5, bounds, a, b, 2, tri, 4, triBounds, &result, true, outer));
  const vec2i far[5] = {vec2i(40, 40), vec2i(50, 40), vec2i(50, 50), vec2i(40, 50), vec2i(40, 40)};
  bounds.SetFromPoints(far, 5);
  // The figure starts at 40 and the triangle's box ends at 20, so nothing is left.
  EXPECT_EQ(0, G::ClipPolygonToConvex(far, 5, bounds, a, b, 32, tri, 4, triBounds, &result, true, outer));
}

namespace {
// The textbook recursive form, on the same working list.
void ReferenceSimplify(const std::vector<std::pair<int32, vec2d>>& w, size_t first, size_t last,
                       double tol, std::set<int32>& out) {
  // Neighbouring entries have no point between them, which ends the recursion.
  if (last <= first + 1) return;
  vec2 dir(float(w[last].second.x - w[first].second.x), float(w[last].second.y - w[first].second.y));
  dir.Normalize();
  // For a direction of length one, the cross product differs between two points by their distance
  // across the line. Taking off the value of the first point leaves the distance from the chord.
  double base = double(dir.x) * w[first].second.y - double(dir.y) * w[first].second.x;
  // Starting below zero makes the first inner point a candidate even if it lies exactly on the
  // chord.
  double best = -1;
  size_t chosen = first;
  for (size_t i = first + 1; i < last; ++i) {
    double d = std::fabs(double(dir.x) * w[i].second.y - double(dir.y) * w[i].second.x - base);
    if (d > best) {
      best = d;
      chosen = i;
    }
  }
  if (best < tol) return;
  // The index stored is that of the original point, not its place in the thinned list. The chosen
  // point then becomes an end of both halves.
  out.insert(w[chosen].first);
  ReferenceSimplify(w, first, chosen, tol, out);
  ReferenceSimplify(w, chosen, last, tol, out);
}
}  // namespace

TEST_F(GeometryTest, SimplifyPolylineMatchesTheRecursiveForm) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> step(-3.0, 3.0);
  std::vector<vec2d> pts(3000);
  vec2d at(0, 0);
  for (auto& p : pts) {
    at = at + vec2d(std::fabs(step(rng)), step(rng));
    p = at;
  }
  const double tol = 2.0;
  // The thinned list that the simplification works on: a point is taken only if it is farther than
  // the tolerance from the last one taken. The final point is added in any case, so that the line
  // keeps its end.
  std::vector<std::pair<int32, vec2d>> work{{0, pts[0]}};
  for (int32 i = 1; i < int32(pts.size()); ++i)
    if (vec2d::Distance(work.back().second, pts[i]) > tol) work.push_back({i, pts[i]});
  if (work.back().first != int32(pts.size()) - 1) work.push_back({int32(pts.size()) - 1, pts.back()});
  std::set<int32> expect{0, int32(pts.size()) - 1};
  ReferenceSimplify(work, 0, work.size() - 1, tol, expect);

  tq7std::vector<int32> got;
  ASSERT_EQ(1, G::SimplifyPolyline(pts.data(), int32(pts.size()), tol, got));
  std::vector<int32> gotv(got.begin(), got.end());
  // A set runs in ascending order, so this comparison also demands sorted indices without repeats.
  EXPECT_EQ(std::vector<int32>(expect.begin(), expect.end()), gotv);

  // Indices already in the list are not added twice.
  tq7std::vector<int32> pre;
  // The last index is one that the call would add itself. An equal size afterwards shows that it
  // was recognised.
  pre.push_back(int32(pts.size()) - 1);
  ASSERT_EQ(1, G::SimplifyPolyline(pts.data(), int32(pts.size()), tol, pre));
  EXPECT_EQ(got.size(), pre.size());
}

TEST_F(GeometryTest, SimplifyPolylineOfAnOutwardSpiralRunsWithoutDeepRecursion) {
  // Each split of this curve keeps almost all points on one side, so a
  // recursive form would nest once per point.
  const int32 n = 200000;
  std::vector<vec2d> pts(n);
  for (int32 i = 0; i < n; ++i) {
    double t = double(i) / n;
    pts[size_t(i)] = vec2d(t * 1e6, t * t * t * t * 1e6);
  }
  tq7std::vector<int32> out;
  ASSERT_EQ(1, G::SimplifyPolyline(pts.data(), n, 0.01, out));
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(n - 1, out[out.size() - 1]);
  // Strictly rising indices rule out both repeats and points stored in the order in which the
  // splits found them.
  for (uint32 i = 1; i < out.size(); ++i) EXPECT_LT(out[i - 1], out[i]);
}

TEST_F(GeometryTest, BezierHalves) {
  const vec2 ctrl[4] = {vec2(0, 0), vec2(0, 4), vec2(4, 4), vec2(4, 0)};
  vec2 left[4], right[4];
  // Repeated halving between neighbouring control points gives the point on the curve and, on the
  // way, the control points of both halves. x is (3 * 4 + 4) / 8 = 2 and y is (3 * 4 + 3 * 4) / 8
  // = 3; left[1] is the middle of the first two control points.
  vec2 p = G::BezierPoint(ctrl, 3, 0.5, left, right);
  EXPECT_EQ(vec2(2, 3), p);
  EXPECT_EQ(ctrl[0], left[0]);
  EXPECT_EQ(p, left[3]);
  EXPECT_EQ(p, right[0]);
  EXPECT_EQ(ctrl[3], right[3]);
  EXPECT_EQ(vec2(0, 2), left[1]);
  EXPECT_EQ(vec2(4, 2), right[2]);
  EXPECT_EQ(p, G::CubicBezierPoint(ctrl, 0.5));
  EXPECT_DOUBLE_EQ(0.25, G::ProjectionParameter(vec2d(0, 0), vec2d(4, 0), vec2d(1, 3)));
  EXPECT_DOUBLE_EQ(9.0, G::SquaredDistanceToSegment(vec2d(0, 0), vec2d(4, 0), vec2d(1, 3)));
  // The distance is exactly 5, so the radius itself still counts as within.
  EXPECT_TRUE(G::IsWithinRadius(vec2d(0, 0), vec2d(3, 4), 5));
  // This overload measures to the endless line: (7, 3) is far past the end (1, 0), yet the result
  // is 3 and not the distance to that end, about 6.7.
  EXPECT_FLOAT_EQ(3.0f, G::DistanceToSegment(vec2(0, 0), vec2(1, 0), vec2(7, 3)));  // unclamped line
}
