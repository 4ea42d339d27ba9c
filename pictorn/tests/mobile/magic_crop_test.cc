// The crop tool's gestures: moves, drags, pinches and straightening keep the
// rectangle inside the turned image and at least 32 preview pixels wide.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "editing/mobile/editlist/magic_rectangle.h"
#include "log_capture.h"

namespace {

using namespace orvane_editing_mobile;
using pictorn_test::LogCapture;

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Rect {
  float l, t, r, b;
};

Rect Move(const Rect& current, Rect proposed, int corners, float ratio = 0.0f, bool snap = false,
          float straighten = 0.0f, bool support = true, float zoom = 1.0f) {
  MagicMove(0.0f, straighten, 400, 300, zoom, 1.0f, corners, ratio, snap, support,
            {current.l, current.t, current.r, current.b}, &proposed.l, &proposed.t, &proposed.r, &proposed.b);
  return proposed;
}

// Every corner of the rectangle (display space) lies inside the image turned
// by the straighten angle, within the tolerance of the crop rules.
bool InsideTurnedImage(const Rect& r, float straighten, float w, float h) {
  const float q = h / w, z = ComputeStraightenZoom(w, h, straighten);
  const float corners[4][2] = {{r.l, r.t * q}, {r.r, r.t * q}, {r.r, r.b * q}, {r.l, r.b * q}};
  for (const auto& c : corners) {
    float x, y;
    RotatePoint(c[0], c[1], -straighten, 0.5f, q / 2, &x, &y);
    if (std::fabs(x - 0.5f) > z / 2 + 0.002f || std::fabs(y - q / 2) > z * q / 2 + 0.002f) return false;
  }
  return true;
}

TEST(MagicMove, MovesComeBackByTheOverflowInTheImageAxes) {
  const Rect current{0.1f, 0.2f, 0.5f, 0.6f};
  Rect r = Move(current, {-0.1f, 0.2f, 0.3f, 0.6f}, 15);
  EXPECT_NEAR(r.l, 0.0f, 1e-6f);
  EXPECT_NEAR(r.r, 0.4f, 1e-6f);
  EXPECT_NEAR(r.t, 0.2f, 1e-6f);
  // Straightened, the image's left edge is slanted: the rectangle comes back
  // along the image's x axis, so diagonally in the frame, onto that edge.
  const Rect far_out{-0.3f, 0.2f, 0.1f, 0.6f};
  r = Move(current, far_out, 15, 0.0f, false, 0.1f);
  EXPECT_GT(r.l, far_out.l);
  EXPECT_NE(r.t, 0.2f);
  EXPECT_TRUE(InsideTurnedImage(r, 0.1f, 400, 300));
  EXPECT_NEAR(r.r - r.l, 0.4f, 1e-5f);
}

TEST(MagicMove, CornerDragsKeepTheMinimumSizeOnTheMovingSide) {
  const Rect current{0.2f, 0.2f, 0.6f, 0.6f};
  const float m = 32.0f / 400.0f;
  // Bottom-right corner dragged: the right and bottom edges give way.
  Rect r = Move(current, {0.2f, 0.2f, 0.25f, 0.22f}, 4);
  EXPECT_NEAR(r.r - r.l, m, 1e-5f);
  EXPECT_NEAR(r.l, 0.2f, 1e-6f);
  EXPECT_NEAR((r.b - r.t) * 0.75f, m, 1e-5f);
  EXPECT_NEAR(r.t, 0.2f, 1e-6f);
  // Top-left corner dragged: the left edge gives way, and the bottom since the
  // top-right corner is fixed.
  r = Move(current, {0.58f, 0.59f, 0.6f, 0.6f}, 1);
  EXPECT_NEAR(r.r, 0.6f, 1e-6f);
  EXPECT_NEAR(r.r - r.l, m, 1e-5f);
  EXPECT_NEAR((r.b - r.t) * 0.75f, m, 1e-5f);
}

TEST(MagicMove, FreeEdgeDragsSnapToSquares) {
  const float q = 0.75f;
  struct Case {
    Rect current;
    float height_over_width, zoom;
    bool square;
  };
  const Case cases[] = {
      {{0.2f, 0.2f, 0.6f, 0.5f}, 0.95f, 1.0f, true},
      {{0.2f, 0.2f, 0.6f, 0.5f}, 0.90f, 1.0f, false},  // 0.9 only from a square
      {{0.2f, 0.2f, 0.5f, 0.2f + 0.3f / q}, 0.90f, 1.0f, true},
      {{0.2f, 0.2f, 0.6f, 0.5f}, 0.95f, 2.0f, false},  // the band halves at zoom 2
  };
  for (const Case& k : cases) {
    // Drag the right edge to a width whose height is the given share of it.
    const float height = (k.current.b - k.current.t) * q;
    const float width = height / k.height_over_width;
    const Rect r =
        Move(k.current, {k.current.l, k.current.t, k.current.l + width, k.current.b}, 6, 0.0f, true, 0.0f, true, k.zoom);
    const bool square = std::fabs((r.r - r.l) - (r.b - r.t) * q) < 1e-4f;
    EXPECT_EQ(square, k.square) << k.height_over_width << " zoom " << k.zoom << ": " << r.r - r.l << " x "
                                << (r.b - r.t) * q;
  }
}

TEST(MagicMove, ForcedRatiosAndTheirRefusals) {
  LogCapture log;
  const float q = 0.75f, ratio = 4.0f / 3.0f;
  const Rect current{0.1f, 0.1f, 0.7f, 0.1f + 0.6f / ratio / q};
  // Dragging the right edge inward by 0.1 keeps the left and bottom edges.
  Rect r = Move(current, {0.1f, 0.1f, 0.6f, current.b}, 6, ratio);
  EXPECT_NEAR(r.r - r.l, 0.5f, 1e-5f);
  EXPECT_NEAR((r.b - r.t) * q, 0.5f / ratio, 1e-5f);
  EXPECT_NEAR(r.l, 0.1f, 1e-6f);
  EXPECT_NEAR(r.b, current.b, 1e-5f);
  // Without aspect-ratio support a non-square ratio cannot follow a corner.
  Move(current, {0.1f, 0.1f, 0.65f, 0.5f}, 4, ratio, false, 0.0f, false);
  EXPECT_EQ(Count(log.Drain(), "Dragging edge is forbidden for non square aspect ratio."), 2);
}

TEST(MagicStraighten, TooSmallPreviewsAndNoChange) {
  LogCapture log;
  float l = 0.2f, t = 0.2f, r = 0.7f, b = 0.8f;
  MagicStraighten(0.0f, 0.0f, 0.1f, 40, 300, 0.0f, &l, &t, &r, &b);
  EXPECT_TRUE(log.Drain().find("Image is too small.") != std::string::npos);
  EXPECT_EQ(l, 0.2f);
  EXPECT_EQ(b, 0.8f);
  MagicStraighten(0.0f, 0.05f, 0.05f, 400, 300, 0.0f, &l, &t, &r, &b);
  EXPECT_NEAR(l, 0.2f, 1e-5f);
  EXPECT_NEAR(t, 0.2f, 1e-5f);
  EXPECT_NEAR(r, 0.7f, 1e-5f);
  EXPECT_NEAR(b, 0.8f, 1e-5f);
}

// Random gestures never leave the crop outside the turned image or below the
// minimum size.
TEST(MagicGestures, RandomGesturesKeepTheCropInsideAndLargeEnough) {
  LogCapture log;
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), step(-0.3f, 0.3f), turn(-0.08f, 0.08f);
  const float w = 400, h = 300, m = 32.0f / w, q = h / w;
  Rect crop{0.1f, 0.1f, 0.9f, 0.9f};
  float straighten = 0.0f;
  for (int i = 0; i < 3000; ++i) {
    const int kind = static_cast<int>(rng() % 4);
    Rect next = crop;
    if (kind == 0) {  // drag a corner, an edge or the whole rectangle
      static const int kMasks[] = {1, 2, 4, 8, 3, 6, 12, 9, 15};
      const int corners = kMasks[rng() % 9];
      const float dx = step(rng), dy = step(rng);
      if (corners == 15) {
        next = {crop.l + dx, crop.t + dy, crop.r + dx, crop.b + dy};
      } else {
        if (corners & 9) next.l += dx;
        if (corners & 6) next.r += dx;
        if (corners & 3) next.t += dy;
        if (corners & 12) next.b += dy;
      }
      MagicMove(0.0f, straighten, 400, 300, 1.0f, 1.0f, corners, 0.0f, rng() % 2, true, {crop.l, crop.t, crop.r, crop.b},
                &next.l, &next.t, &next.r, &next.b);
    } else if (kind == 1) {  // pinch about the centre
      const float s = 0.5f + unit(rng) * 1.2f;
      const float cx = (crop.l + crop.r) / 2, cy = (crop.t + crop.b) / 2;
      next = {cx - (cx - crop.l) * s, cy - (cy - crop.t) * s, cx + (crop.r - cx) * s, cy + (crop.b - cy) * s};
      MagicPinch(0.0f, straighten, 400, 300, 1.0f, {crop.l, crop.t, crop.r, crop.b}, &next.l, &next.t, &next.r,
                 &next.b);
    } else {  // straighten change
      const float target = std::max(-0.6f, std::min(0.6f, straighten + turn(rng)));
      MagicStraighten(0.0f, straighten, target, 400, 300, 0.0f, &next.l, &next.t, &next.r, &next.b);
      straighten = target;
    }
    if (next.r < next.l) std::swap(next.l, next.r);
    ASSERT_TRUE(InsideTurnedImage(next, straighten, w, h)) << i << " kind " << kind << ": " << next.l << " " << next.t
                                                           << " " << next.r << " " << next.b << " at " << straighten;
    ASSERT_GE(next.r - next.l, m - 1e-4f) << i << " kind " << kind;
    ASSERT_GE((next.b - next.t) * q, m - 1e-4f) << i << " kind " << kind;
    crop = next;
  }
}

}  // namespace
