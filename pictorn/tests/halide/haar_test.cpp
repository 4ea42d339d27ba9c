/*
 * Compares partial_haar_filter_2_levels with a scalar reference, value for value, on random
 * three-channel images of even and odd sizes in both memory layouts. A hand-worked 4 x 4 edge then
 * pins down sign and scale, and malformed buffers must come back with a nonzero code. The random
 * and refusal tests also require that no pipeline memory is left live at their end.
 */
#include <gtest/gtest.h>

#include <random>

#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;

TEST(PartialHaarFilter2Levels, MatchesTheScalarTransform) {
  std::mt19937 rng(13);
  for (auto [w, h] : {std::pair{2, 2}, {3, 5}, {9, 7}, {10, 6}, {17, 33}, {64, 48}, {101, 66}}) {
    for (auto layout : {Image<uint8_t>::kPlanar, Image<uint8_t>::kInterleaved}) {
      Image<uint8_t> in({w, h, 3}, layout);
      in.FillRandom(rng());
      // Read through the accessor, so the reference gets row-by-row planes whichever layout the
      // input has.
      std::vector<std::vector<uint8_t>> planes(3);
      for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) planes[c].push_back(in(x, y, c));
        }
      }
      // Halves round down: 3 x 5 gives a 1 x 2 result.
      Image<int16_t> out({w / 2, h / 2, 3});
      ASSERT_EQ(partial_haar_filter_2_levels(in.buf(), out.buf()), 0) << w << "x" << h;
      EXPECT_EQ(out.data(), pictorn_halide_ref::PartialHaar2Levels(planes, w, h)) << w << "x" << h;
    }
  }
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(PartialHaarFilter2Levels, BlockSumsAndDetailOfAnEdge) {
  // 4 x 4, left half black, right half white: block sum 8 x 255, horizontal
  // detail -2040, no vertical or diagonal detail.
  Image<uint8_t> in({4, 4, 3});
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 2; x < 4; ++x) in(x, y, c) = 255;
    }
  }
  Image<int16_t> out({2, 2, 3});
  ASSERT_EQ(partial_haar_filter_2_levels(in.buf(), out.buf()), 0);
  EXPECT_EQ(out(0, 0, 1), 8 * 255);
  // Left minus right: 0 - 8 x 255 = -2040, so a flipped sign would fail here.
  EXPECT_EQ(out(1, 0, 1), -2040);
  EXPECT_EQ(out(0, 1, 1), 0);
  EXPECT_EQ(out(1, 1, 1), 0);
}

TEST(PartialHaarFilter2Levels, RefusesBadDescriptors) {
  Image<uint8_t> in({8, 8, 3}), in4({8, 8, 4});
  Image<int16_t> out4({4, 4, 4}), out({4, 4, 3});
  EXPECT_NE(partial_haar_filter_2_levels(in4.buf(), out4.buf()), 0);  // at most channels 0 to 2
  EXPECT_EQ(partial_haar_filter_2_levels(nullptr, out.buf()), -12);
  // The extents are right, so the one-byte elements alone must bring the -3.
  Image<uint8_t> bytes({4, 4, 3});
  EXPECT_EQ(partial_haar_filter_2_levels(in.buf(), bytes.buf()), -3);
  Image<uint8_t> two({8, 8, 2});
  EXPECT_NE(partial_haar_filter_2_levels(two.buf(), out.buf()), 0);  // input without channel 2
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

}  // namespace
