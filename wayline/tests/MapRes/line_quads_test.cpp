// Polylines as one quad per segment: vertices beside each segment at half
// the width, in camera units, and texture coordinates that run along the
// line and end on a whole repeat.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/MapRes/LineQuads.h"

namespace {

TEST(LineQuadsTest, FourVerticesASegmentBesideItAtHalfTheWidth) {
  // An east-going then a north-going segment in map units, width 2.
  const vec2i points[] = {vec2i(10, 20), vec2i(14, 20), vec2i(14, 23)};
  std::vector<vec2i> v(8);
  uint32 n = 99;
  BuildLineQuads(points, 3, 2.0f, n, v.data(), nullptr, false);
  ASSERT_EQ(8u, n);
  // Camera units: x 32; one side 32 (half of 2 x 32) to the left, one right.
  const vec2i expected[] = {vec2i(320, 672), vec2i(320, 608), vec2i(448, 672), vec2i(448, 608),
                            vec2i(416, 640), vec2i(480, 640), vec2i(416, 736), vec2i(480, 736)};
  for (uint32 i = 0; i < 8; ++i) {
    EXPECT_EQ(expected[i].x, v[i].x) << i;
    EXPECT_EQ(expected[i].y, v[i].y) << i;
  }
  // Points already in camera units are taken as they are.
  const vec2i camera[] = {vec2i(320, 640), vec2i(448, 640)};
  BuildLineQuads(camera, 2, 2.0f, n, v.data(), nullptr, true);
  ASSERT_EQ(4u, n);
  EXPECT_EQ(vec2i(320, 672).y, v[0].y);
  EXPECT_EQ(448, v[3].x);
  // Fewer than two points make nothing.
  BuildLineQuads(points, 1, 2.0f, n, v.data(), nullptr, false);
  EXPECT_EQ(0u, n);
}

TEST(LineQuadsTest, TextureCoordinatesRunAlongTheLineAndEndWhole) {
  // Width 1: a repeat is 2 x 1 x 32 x 4 = 256 camera units (8 map units).
  const vec2i points[] = {vec2i(0, 0), vec2i(4, 0), vec2i(4, 10)};
  std::vector<vec2i> v(8);
  std::vector<float> t(16, -1.f);
  uint32 n = 0;
  BuildLineQuads(points, 3, 1.0f, n, v.data(), t.data(), false);
  ASSERT_EQ(8u, n);
  const float first[] = {0, 0, 1, 0, 0, 0.5f, 1, 0.5f};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(first[i], t[i]) << i;
  // 0.5 + 10 / 8 = 1.75, rounded to 2 at the last segment.
  const float second[] = {0, 0.5f, 1, 0.5f, 0, 2, 1, 2};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(second[i], t[8 + i]) << i;
  // The view's longitude scale shortens x.
  BuildLineQuads(points, 2, 1.0f, n, v.data(), t.data(), false, 0.5f);
  EXPECT_FLOAT_EQ(0.f, t[5]);  // 0.25 rounded at the (only, last) segment
}

}  // namespace
