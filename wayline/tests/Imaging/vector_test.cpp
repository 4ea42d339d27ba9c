/*
 * Checks the vector, rectangle, plane and Bezier helpers against small inputs whose results can be
 * worked out by hand. Integer results are compared exactly, so the tests also fix the rounding,
 * while the fast float variants get a tolerance. Edge cases carry much of the weight: zero
 * vectors, division by zero, empty rectangles, empty point lists and parallel lines. Several
 * functions change their object or an output argument in place, so many steps reuse the value that
 * the step before left behind.
 */
#include <cmath>

#include "Platform/Services/Numeric.h"
#include "Platform/Imaging/Plane.h"
#include "Platform/Imaging/Vector.h"
#include "imaging_fixture.h"

using namespace imaging_test;

class VectorTest : public ImagingTest {};

TEST_F(VectorTest, IntegerVectors) {
  // Integer division cuts towards zero: 7 / 2 gives 3 and -7 / 2 gives -3, not the -4 that
  // rounding down would give.
  EXPECT_EQ(vec2i(3, -3), vec2i(7, -7) / 2);
  EXPECT_EQ(vec2i(-2, 2), vec2i(-5, 5) / 2);
  EXPECT_EQ(vec2i(0, 0), vec2i());
  EXPECT_EQ(vec2i(5, 1), vec2i(2, 3) + vec2i(3, -2));
  EXPECT_EQ(vec2i(6, -9), vec2i(2, -3) * 3);
  EXPECT_EQ(5, vec2i::Distance(vec2i(0, 0), vec2i(3, 4)));
  // The root of 2 is 1.41 and the fraction is dropped.
  EXPECT_EQ(1, vec2i::Distance(vec2i(0, 0), vec2i(1, 1)));
  EXPECT_EQ(25, vec2i::SquaredDistance(vec2i(1, 1), vec2i(4, 5)));
  EXPECT_EQ(4, vec2i(3, 4).Length());  // the fast reciprocal root falls just short of 5
  // The exact length is 100, but Length() answers 99 here, so callers must not rely on exact
  // integer lengths.
  EXPECT_EQ(100, vec2i(60, 80).Length() + 1);
  EXPECT_EQ(0, vec2i().Length());
  EXPECT_NEAR(141, vec2i::FastDistance(vec2i(0, 0), vec2i(100, 100)), 1);
  // Division by zero is reported and saturates.
  int before = log->Count("Scalar");
  vec2i q = vec2i(4, -4) / 0;
  // Both components divide by zero, yet the whole vector adds a single log line.
  EXPECT_EQ(before + 1, log->Count("Scalar"));
  // The sign of the dividend picks the limit: 4 goes to the largest value and -4 to the smallest.
  EXPECT_EQ(INT32_MAX, q.x);
  EXPECT_EQ(INT32_MIN, q.y);
  EXPECT_EQ(3, vec3i::Distance(vec3i(0, 0, 0), vec3i(1, 2, 2)));
  EXPECT_EQ(5, vec2l::Distance(vec2l(0, 0), vec2l(3, 4)));
}

TEST_F(VectorTest, FloatAndDoubleVectors) {
  vec2 z;
  z.Normalize();
  EXPECT_EQ(vec2(0, 0), z);
  // The return value is the reciprocal of the length. A zero vector therefore answers a huge
  // number while its components stay 0.
  float r = z.FastNormalize();
  EXPECT_EQ(vec2(0, 0), z);
  EXPECT_GT(r, 1e10f);
  vec2 v(3, 4);
  v.Normalize();
  EXPECT_FLOAT_EQ(0.6f, v.x);
  vec2 f(3, 4);
  // 1 / 5 = 0.2, and x becomes 3 * 0.2 = 0.6.
  EXPECT_NEAR(0.2f, f.FastNormalize(), 1e-5);
  EXPECT_NEAR(0.6f, f.x, 1e-5);
  EXPECT_NEAR(5.0f, vec2(3, 4).FastLength(), 1e-4);
  EXPECT_FLOAT_EQ(5.0f, vec2::Distance(vec2(1, 1), vec2(4, 5)));
  vec2d d(6, 8);
  d /= 2;
  EXPECT_EQ(vec2d(3, 4), d);
  EXPECT_DOUBLE_EQ(5.0, vec2d::Distance(vec2d(), d));
  d.Normalize();
  EXPECT_DOUBLE_EQ(0.8, d.y);
  EXPECT_NEAR(1.0 / 1.4142135, FastInvSqrt(2.0f), 1e-5);

  vec3 a(1, 0, 0), b(0, 1, 0), c;
  vec3::Cross(c, a, b);
  EXPECT_EQ(vec3(0, 0, 1), c);
  // CrossTo takes its output last, Cross takes it first. Swapping the operands flips the sign of
  // z.
  vec3::CrossTo(b, a, c);
  EXPECT_EQ(vec3(0, 0, -1), c);
  EXPECT_FLOAT_EQ(0.0f, vec3::Dot(a, b));
  vec3 n(0, 3, 4);
  n.Normalize();
  EXPECT_FLOAT_EQ(0.8f, n.z);
  n.Negate();
  EXPECT_FLOAT_EQ(-0.8f, n.z);
  EXPECT_EQ(vec3d(0, 0, 1), vec3d::Cross(vec3d(1, 0, 0), vec3d(0, 1, 0)));
  EXPECT_DOUBLE_EQ(3.0, vec3d::Distance(vec3d(), vec3d(1, 2, 2)));
}

TEST_F(VectorTest, Rectangles) {
  recti r(0, 0, 10, 10);
  EXPECT_FALSE(r.Intersect(recti(20, 20, 30, 30)));
  // A failed intersection does not keep the old rectangle but resets it to the default one.
  EXPECT_EQ(recti(), r);
  r = recti(0, 0, 10, 10);
  // Touching edges count as an intersection: the x ranges 0..10 and 10..20 share only 10, which
  // leaves a rectangle of zero width.
  EXPECT_TRUE(r.Intersect(recti(10, 0, 20, 10)));
  EXPECT_EQ(recti(10, 0, 10, 10), r);

  recti u;
  u.Union(recti(5, 5, 6, 6));
  EXPECT_EQ(recti(5, 5, 6, 6), u);
  u.Union(recti());
  // Only an empty target is replaced by the other rectangle. An empty argument still takes part as
  // the point (0, 0), which pulls the top left corner from (5, 5) to (0, 0).
  EXPECT_EQ(recti(0, 0, 6, 6), u);

  // With tolerance 0 the right and bottom edges lie outside, while the left edge at x = 0 lies
  // inside.
  EXPECT_FALSE(recti(0, 0, 10, 10).Contains(vec2i(10, 10), 0));
  EXPECT_TRUE(recti(0, 0, 10, 10).Contains(vec2i(10, 10), 1));
  EXPECT_TRUE(recti(0, 0, 10, 10).Contains(vec2i(0, 9), 0));
  EXPECT_EQ(5, recti(0, 0, 10, 10).DistanceTo(vec2i(15, 3)));
  EXPECT_EQ(7, recti(10, 10, 0, 0).DistanceTo(vec2i(-7, 12)));  // not normalised
  EXPECT_EQ(0, recti(0, 0, 10, 10).DistanceTo(vec2i(5, 5)));

  EXPECT_EQ(recti(1, 2, 5, 6), recti(5, 6, 1, 2, true));
  EXPECT_EQ(recti(5, 6, 1, 2), recti(5, 6, 1, 2, false));
  EXPECT_EQ(rectl(-5, 0, 3, 4), rectl(3, 4, -5, 0, true));
  recti two;
  two.SetFromTwoPoints(vec2i(4, 1), vec2i(-2, 3));
  EXPECT_EQ(recti(-2, 1, 4, 3), two);
  recti around;
  around.SetAround(vec2i(5, 5), 2, 3);
  // The last two arguments are half sizes: x runs from 5 - 2 to 5 + 2 and y from 5 - 3 to 5 + 3.
  EXPECT_EQ(recti(3, 2, 7, 8), around);

  const vec2i pts[3] = {vec2i(3, 4), vec2i(-1, 8), vec2i(2, 2)};
  recti box(9, 9, 9, 9);
  box.SetFromPoints(pts, 0);
  EXPECT_EQ(recti(9, 9, 9, 9), box);
  box.SetFromPoints(pts, 3);
  // The old corner (9, 9) has no influence; only the smallest and largest coordinates of the three
  // points count.
  EXPECT_EQ(recti(-1, 2, 3, 8), box);
  recti grow;
  grow.ExtendByPoints(pts, 3);
  EXPECT_EQ(recti(-1, 2, 3, 8), grow);  // the empty rectangle first becomes the first point
  recti origin;
  origin.ExtendByPoint(vec2i(0, 0));
  EXPECT_TRUE(origin.IsEmpty());  // the bounds of (0, 0) count as empty
  origin.ExtendByPoint(vec2i(4, 4));
  EXPECT_EQ(recti(4, 4, 4, 4), origin);
  rectf rf;
  rf.ExtendByPoint(vec2(1.5f, 2.5f));
  EXPECT_EQ(rectf(1.5f, 2.5f, 1.5f, 2.5f), rf);
}

TEST_F(VectorTest, PlanesAndBezier) {
  plane pl{vec3(0, 0, 1), 0};
  vec3 out;
  // The given points stop at z = 1, but the line goes on: t = 2 / (2 - 1) = 2 reaches z = 0.
  EXPECT_TRUE(IntersectLinePlane(pl, vec3(0, 0, 2), vec3(0, 0, 1), out));
  EXPECT_EQ(vec3(0, 0, 0), out);
  // Both points have z = 2, so the line runs parallel to the plane and has no crossing.
  EXPECT_FALSE(IntersectLinePlane(pl, vec3(0, 0, 2), vec3(1, 0, 2), out));
  planed pd{vec3d(0, 0, 1), 0};
  vec3d od(9, 9, 9);
  EXPECT_FALSE(IntersectSegmentPlaneD(pd, vec3d(0, 0, 2), vec3d(0, 0, 1), od));
  // The crossing lies beyond the end of the segment, so the answer is false, yet the output is
  // overwritten with it.
  EXPECT_EQ(vec3d(0, 0, 0), od);
  EXPECT_TRUE(IntersectSegmentPlaneD(pd, vec3d(0, 0, 2), vec3d(0, 0, -2), od));
  EXPECT_TRUE(IntersectLinePlaneD(planed{vec3d(1, 0, 0), -3}, vec3d(0, 5, 0), vec3d(1, 5, 0), od));
  EXPECT_EQ(vec3d(3, 5, 0), od);
  // The distance is signed: the normal times the origin gives 0, plus the offset -3.
  EXPECT_DOUBLE_EQ(-3.0, PlaneDistance(planed{vec3d(1, 0, 0), -3}, vec3d()));

  const vec3d ctrl[4] = {vec3d(0, 0, 0), vec3d(1, 2, 0), vec3d(3, 2, 1), vec3d(4, 0, 2)};
  EXPECT_EQ(ctrl[0], CubicBezierPoint3D(ctrl, 0));
  EXPECT_EQ(ctrl[3], CubicBezierPoint3D(ctrl, 1));
  vec3d mid = CubicBezierPoint3D(ctrl, 0.5);
  // At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so x = (0 + 3 + 9 + 4) / 8 = 2 and y = (0 + 6 +
  // 6 + 0) / 8 = 1.5.
  EXPECT_DOUBLE_EQ(2.0, mid.x);
  EXPECT_DOUBLE_EQ(1.5, mid.y);
}
