/*
 * Checks the crop and straighten geometry against values worked out by hand or by a separate
 * formula. Rectangles are fractions of the frame, angles are in radians, and most cases use a 400
 * x 300 image so that mixing up the axes changes the result. The zoom is pinned down first,
 * because later tests use it to compute what they expect from the conversions between stored and
 * displayed crops. The rest covers changes of aspect, dragged edges and limited motion, including
 * the input for which a rectangle must come back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editing/mobile/editlist/magic_rectangle.h"

namespace {

using namespace orvane_editing_mobile;

constexpr float kPi = 3.14159265f;

// A tolerance of 0 asks for exactly equal edges, which the tests use where a rectangle must be
// returned untouched.
void ExpectRect(const CropRect& r, float l, float t, float rr, float b, float tol = 1e-5f) {
  EXPECT_NEAR(r.left, l, tol);
  EXPECT_NEAR(r.top, t, tol);
  EXPECT_NEAR(r.right, rr, tol);
  EXPECT_NEAR(r.bottom, b, tol);
}

TEST(StraightenZoom, KnownValuesSymmetryAndContinuityAtQuarterPi) {
  for (float angle : {0.0f}) EXPECT_FLOAT_EQ(ComputeStraightenZoom(640, 480, angle), 1.0f);
  // Up to an eighth of a turn the zoom is cos + r * sin, with r the long side over the short one:
  // 0.8660 + 2 * 0.5 = 1.8660.
  EXPECT_NEAR(ComputeStraightenZoom(200, 100, kPi / 6), std::cos(kPi / 6) + 2 * std::sin(kPi / 6), 1e-5);
  EXPECT_NEAR(ComputeStraightenZoom(200, 100, kPi / 6), 1.8660f, 1e-4);
  // The first formula would give 0 + 1 = 1 for a square here. Beyond pi/4 another one applies, and
  // the result is 1.8284.
  EXPECT_NEAR(ComputeStraightenZoom(100, 100, kPi / 2), 2 * std::sqrt(2.0f) - 1, 1e-5);
  // sign of the angle and order of the sides do not matter
  EXPECT_FLOAT_EQ(ComputeStraightenZoom(200, 100, -0.3f), ComputeStraightenZoom(100, 200, 0.3f));
  // both branches meet at pi/4 in (1 + r) / sqrt(2)
  const float r = 2.0f;
  // (1 + 2) / 1.4142 = 2.1213.
  const float at = (1 + r) / std::sqrt(2.0f);
  EXPECT_NEAR(ComputeStraightenZoom(200, 100, 0.7853982f), at, 1e-5);
  // The next float above the one just tested, so a jump between the two formulas would show.
  EXPECT_NEAR(ComputeStraightenZoom(200, 100, std::nextafter(0.7853982f, 1.0f)), at, 1e-5);
  EXPECT_NEAR(ComputeStraightenZoom(200, 100, -0.7853982f), at, 1e-5);
  // increasing past the quarter turn
  EXPECT_GT(ComputeStraightenZoom(200, 100, 1.0f), ComputeStraightenZoom(200, 100, 0.8f));
}

TEST(CropSpaces, StoredAndDisplayRoundTripInEveryTurn) {
  const float angles[] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f, 2 * kPi};
  // The last two rectangles have no symmetry, so an edge that is swapped or mirrored cannot pass
  // unnoticed.
  const CropRect rects[] = {{0, 0, 1, 1}, {0.1f, 0.2f, 0.7f, 0.9f}, {0.25f, 0.05f, 0.5f, 0.5f}};
  for (float rotate : angles) {
    for (float straighten : {0.0f, 0.1f, -0.2f}) {
      for (const CropRect& in : rects) {
        CropRect d, back;
        UserFriendlyToDisplay(in.left, in.top, in.right, in.bottom, straighten, rotate, 400, 300, &d.left, &d.top,
                              &d.right, &d.bottom);
        // A round trip cannot reveal a mistake that both directions share, so the next test checks
        // actual positions. The wider tolerance below leaves room for rounding in the zoom and the
        // turn.
        DisplayToUserFriendly(d.left, d.top, d.right, d.bottom, straighten, rotate, 400, 300, &back.left,
                              &back.top, &back.right, &back.bottom);
        SCOPED_TRACE(testing::Message() << "rotate " << rotate << " straighten " << straighten);
        ExpectRect(back, in.left, in.top, in.right, in.bottom, 2e-5f);
      }
    }
  }
}

TEST(CropSpaces, QuarterTurnMapsLeftHalfToTopHalfAndFullTurnIsNoTurn) {
  CropRect d;
  UserFriendlyToDisplay(0, 0, 0.5f, 1, 0, 1.5707964f, 400, 300, &d.left, &d.top, &d.right, &d.bottom);
  ExpectRect(d, 0, 0, 1, 0.5f);
  UserFriendlyToDisplay(0.1f, 0.2f, 0.3f, 0.4f, 0, 2 * kPi, 400, 300, &d.left, &d.top, &d.right, &d.bottom);
  ExpectRect(d, 0.1f, 0.2f, 0.3f, 0.4f);
  // The count does not wrap, so code that branches on it has to treat 4 like 0.
  EXPECT_EQ(QuarterTurns(2 * kPi), 4);
  // the straighten zoom enlarges the display rectangle about the frame centre
  const float z = ComputeStraightenZoom(400, 300, 0.1f);
  UserFriendlyToDisplay(0.25f, 0.25f, 0.75f, 0.75f, 0.1f, 0, 400, 300, &d.left, &d.top, &d.right, &d.bottom);
  ExpectRect(d, 0.5f - 0.25f * z, 0.5f - 0.25f * z, 0.5f + 0.25f * z, 0.5f + 0.25f * z);
  // the zoom-free display rectangle keeps the turn
  CropRect u;
  // Takes the zoomed rectangle left in d by the call above and has to undo the zoom.
  ComputeUserFriendlyCropCoordinates(d.left, d.top, d.right, d.bottom, 0.1f, 0, 400, 300, &u.left, &u.top,
                                     &u.right, &u.bottom);
  ExpectRect(u, 0.25f, 0.25f, 0.75f, 0.75f);
}

TEST(ChangeToDesiredCropRect, AspectFlipAreaAndUnchangedCases) {
  const float aspect = 4.0f / 3.0f;  // landscape, no turn
  const CropRect square = {0.25f, 0.2f, 0.625f, 0.7f};  // 0.375 * 4/3 = 0.5 frame heights wide
  // Widths are fractions of the frame width and heights of its height, so the width is multiplied
  // by the aspect to bring both to one unit.
  auto frame_ratio = [&](const CropRect& r, float a) { return (r.right - r.left) * a / (r.bottom - r.top); };
  auto area = [&](const CropRect& r, float a) { return (r.right - r.left) * a * (r.bottom - r.top); };

  // Asking for 3:4 gives 4:3, because without a flip the ratio follows the orientation of the
  // frame. The area of 0.5 * 0.5 = 0.25 is kept, so the new width is sqrt(0.25 * 4/3) = 0.577
  // frame heights and the height 0.433.
  const CropRect no_flip = ChangeToDesiredCropRect(aspect, 0, false, 3.0f / 4.0f, square);
  EXPECT_NEAR(frame_ratio(no_flip, aspect), 4.0f / 3.0f, 1e-4);
  EXPECT_NEAR(area(no_flip, aspect), area(square, aspect), 1e-5);
  EXPECT_NEAR((no_flip.left + no_flip.right) / 2, (square.left + square.right) / 2, 1e-6);
  const CropRect flip = ChangeToDesiredCropRect(aspect, 0, true, 3.0f / 4.0f, square);
  EXPECT_NEAR(frame_ratio(flip, aspect), 3.0f / 4.0f, 1e-4);
  // Starts from the previous result, so the area must also survive a chain of changes.
  const CropRect one = ChangeToDesiredCropRect(aspect, 0, false, 1.0f, no_flip);
  EXPECT_NEAR(frame_ratio(one, aspect), 1.0f, 1e-4);
  EXPECT_NEAR(area(one, aspect), area(square, aspect), 1e-5);
  // turned sideways the frame is portrait: 4:3 asked without flip gives 3:4
  const CropRect sideways = ChangeToDesiredCropRect(aspect, 1.5707964f, false, 4.0f / 3.0f, square);
  // After the quarter turn the frame is 3/4 as wide as it is high, hence the inverse aspect.
  EXPECT_NEAR(frame_ratio(sideways, 1 / aspect), 3.0f / 4.0f, 1e-4);
  // unchanged: already that ratio, missing aspect, negative ratio
  ExpectRect(ChangeToDesiredCropRect(aspect, 0, false, 4.0f / 3.0f, no_flip), no_flip.left, no_flip.top,
             no_flip.right, no_flip.bottom, 0);
  ExpectRect(ChangeToDesiredCropRect(0, 0, false, 2, square), square.left, square.top, square.right, square.bottom, 0);
  // NaN makes every ordered comparison false, so a test such as aspect <= 0 would not catch it; it
  // needs a case of its own.
  ExpectRect(ChangeToDesiredCropRect(NAN, 0, false, 2, square), square.left, square.top, square.right, square.bottom,
             0);
  ExpectRect(ChangeToDesiredCropRect(aspect, 0, false, -1, square), square.left, square.top, square.right,
             square.bottom, 0);
}

TEST(FollowCrop, EqualAnglesKeepTheRectangleAndTheFullFrameScalesAboutTheCentre) {
  float l = 0.1f, t = 0.2f, r = 0.6f, b = 0.9f;
  FollowCrop(0, 0.1f, 0.1f, 400, 300, &l, &t, &r, &b);
  ExpectRect({l, t, r, b}, 0.1f, 0.2f, 0.6f, 0.9f);
  // The four edges are both input and output, so they are set again before the second call.
  l = 0, t = 0, r = 1, b = 1;
  FollowCrop(0, 0.0f, 0.2f, 400, 300, &l, &t, &r, &b);
  // About 0.9801 + 4/3 * 0.1987 = 1.2450, so the expected edges are about -0.122 and 1.122. The
  // result is not clamped to the frame.
  const float s = ComputeStraightenZoom(400, 300, 0.2f);
  ExpectRect({l, t, r, b}, 0.5f - 0.5f * s, 0.5f - 0.5f * s, 0.5f + 0.5f * s, 0.5f + 0.5f * s);
}

TEST(FitAndRotateRect, InsideRectangleKeptFullFrameShrinksIntoTheTurnedImage) {
  const CropRect inside = {0.4f, 0.4f, 0.6f, 0.6f};
  ExpectRect(FitAndRotateRect(400, 300, 0.1f, 0.1f, inside), 0.4f, 0.4f, 0.6f, 0.6f);
  const float theta = 0.2f;
  const CropRect fit = FitAndRotateRect(400, 300, 0, theta, {0, 0, 1, 1});
  // centred, frame-shaped, and its corners lie inside the image turned by theta
  EXPECT_NEAR(fit.left + fit.right, 1.0f, 1e-5);
  EXPECT_NEAR(fit.top + fit.bottom, 1.0f, 1e-5);
  // Equal fractions of width and height mean the same shape as the frame.
  EXPECT_NEAR(fit.right - fit.left, fit.bottom - fit.top, 1e-5);
  EXPECT_LT(fit.right - fit.left, 1.0f);
  const float a = 4.0f / 3.0f;
  for (float x : {fit.left, fit.right}) {
    for (float y : {fit.top, fit.bottom}) {
      // Turning a point is only right when both axes share a unit, so x is scaled to frame
      // heights. Turning back by theta then allows a comparison with the upright image, whose half
      // sizes are 0.667 and 0.5.
      float px = (x - 0.5f) * a, py = y - 0.5f;
      RotatePoint(px, py, -theta, 0, 0, &px, &py);
      EXPECT_LE(std::fabs(px), 0.5f * a + 1e-4f);
      EXPECT_LE(std::fabs(py), 0.5f + 1e-4f);
    }
  }
  // the largest such rectangle: one corner touches an image edge
  float px = (fit.right - 0.5f) * a, py = fit.bottom - 0.5f;
  RotatePoint(px, py, -theta, 0, 0, &px, &py);
  float qx = (fit.left - 0.5f) * a, qy = fit.bottom - 0.5f;
  RotatePoint(qx, qy, -theta, 0, 0, &qx, &qy);
  // Below 1 the rectangle could still grow, and above 1 a corner would lie outside. With these
  // numbers the top and bottom edges are the limit, at a size of 1 / 1.2450 = 0.803.
  EXPECT_NEAR(std::max({std::fabs(px) / (0.5f * a), std::fabs(py) / 0.5f, std::fabs(qx) / (0.5f * a),
                        std::fabs(qy) / 0.5f}),
              1.0f, 1e-3);
}

TEST(ResizeCropRectWithForcedAspectRatio, PreconditionsAndSymmetricGrowth) {
  // 400 x 300 image; previous rectangle 1:1 in frame units, centred
  const float a = 4.0f / 3.0f;
  // 0.3 frame heights on each side: left 0.3875, right 0.6125, top 0.35, bottom 0.65.
  const CropRect prev = {0.5f - 0.15f / a, 0.35f, 0.5f + 0.15f / a, 0.65f};
  auto same = [&](const CropRect& r) { ExpectRect(r, prev.left, prev.top, prev.right, prev.bottom, 0); };
  // No edge moved, two edges moved, and a ratio that the previous rectangle does not have: each of
  // these returns the previous rectangle exactly.
  same(ResizeCropRectWithForcedAspectRatio(1, 0, 400, 300, prev, prev));
  same(ResizeCropRectWithForcedAspectRatio(1, 0, 400, 300, prev, {prev.left - 0.01f, prev.top - 0.01f, prev.right, prev.bottom}));
  same(ResizeCropRectWithForcedAspectRatio(2, 0, 400, 300, prev, {prev.left, prev.top, prev.right + 0.05f, prev.bottom}));
  // right edge dragged out by dW: height grows by dW (ratio 1), split above and below
  const float d = 0.06f;
  const CropRect grown = ResizeCropRectWithForcedAspectRatio(1, 0, 400, 300, prev,
                                                             {prev.left, prev.top, prev.right + d, prev.bottom});
  // 0.06 * 4/3 = 0.08, so the top goes to 0.31 and the bottom to 0.69, and both sides measure
  // 0.38.
  const float dw = d * a;  // in frame heights
  ExpectRect(grown, prev.left, prev.top - dw / 2, prev.right + d, prev.bottom + dw / 2, 1e-5f);
  // dragged far out: the image stops it and it shrinks toward the middle of the left edge
  const CropRect stopped = ResizeCropRectWithForcedAspectRatio(1, 0, 400, 300, prev,
                                                               {prev.left, prev.top, prev.right + 0.5f, prev.bottom});
  EXPECT_NEAR(stopped.left, prev.left, 1e-5);
  EXPECT_NEAR(stopped.top + stopped.bottom, 1.0f, 1e-5);
  EXPECT_NEAR(stopped.right, 1.0f, 1e-5);
  EXPECT_NEAR((stopped.right - stopped.left) * a, stopped.bottom - stopped.top, 1e-4);
}

TEST(CropPrimitives, RelativelyEqualIntersectAndLimitMotion) {
  EXPECT_EQ(RelativelyEqual(1.0f, 1.0005f, 0), NearlyEqual(1.0f, 1.0005f));
  EXPECT_FALSE(RelativelyEqual(1.0f, 1.01f, 0));
  EXPECT_TRUE(RelativelyEqual(1.0f, 1.02f, 0.04f));
  // One percent apart and still unequal, so the relative tolerance does not help negative values.
  EXPECT_FALSE(RelativelyEqual(-1.0f, -1.01f, 0.04f));
  Point2f x{7, 7};
  EXPECT_FALSE(IntersectLines({0, 0}, {1, 0}, {0, 1}, {1, 1}, &x));
  // Parallel lines leave the output point as it was.
  EXPECT_EQ(x.x, 7);
  ASSERT_TRUE(IntersectLines({0, 0}, {2, 2}, {0, 2}, {2, 0}, &x));
  EXPECT_NEAR(x.x, 1, 1e-6);
  EXPECT_NEAR(x.y, 1, 1e-6);

  Polygon boundary, from, target;
  AppendRectCorners(&boundary, {0, 0, 1, 1});
  AppendRectCorners(&from, {0.2f, 0.2f, 0.4f, 0.4f});
  AppendRectCorners(&target, {0.3f, 0.3f, 0.5f, 0.5f});
  Polygon to = target;
  // The last argument holds the wanted corners on entry and the allowed ones on return, so target
  // keeps a copy for the comparison.
  LimitMotionInsidePolygon(boundary, from, from, &to);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(to[i].x, target[i].x, 1e-6);
  // moving right by 0.8: every corner stops at the fraction the right edge allows
  to.clear();
  AppendRectCorners(&to, {1.0f, 0.2f, 1.2f, 0.4f});
  // The right corners may travel 0.6 of the wanted 0.8, a fraction of 0.75, and the left ones are
  // held to the same fraction: 0.2 + 0.6 = 0.8. The shape is thus kept.
  LimitMotionInsidePolygon(boundary, from, from, &to);
  EXPECT_NEAR(to[1].x, 1.0f, 1e-5);
  EXPECT_NEAR(to[0].x, 0.8f, 1e-5);
  EXPECT_NEAR(to[0].y, 0.2f, 1e-5);
  // a start corner on the right edge's line moving outward: not stopped, fallback
  Polygon on_edge;
  AppendRectCorners(&on_edge, {0.8f, 0.2f, 1.0f, 0.4f});
  // AppendRectCorners adds to what is there, so without this the polygon would have eight corners.
  to.clear();
  AppendRectCorners(&to, {0.9f, 0.2f, 1.1f, 0.4f});
  Polygon fallback;
  AppendRectCorners(&fallback, {0.1f, 0.1f, 0.2f, 0.2f});
  LimitMotionInsidePolygon(boundary, on_edge, fallback, &to);
  // One value from the first corner and one from the third show that the fallback replaces the
  // whole polygon and not a single corner.
  EXPECT_FLOAT_EQ(to[0].x, 0.1f);
  EXPECT_FLOAT_EQ(to[2].y, 0.2f);
}

}  // namespace
