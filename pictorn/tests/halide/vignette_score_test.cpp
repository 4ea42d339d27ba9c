/*
 * Checks the greyscale, box blur, contrast stretch and weighted mean pipelines against scalar
 * versions and against values worked out by hand. Random images come from fixed seeds, so a
 * failure repeats. The box and contrast tests run twice, first into a separate image and then in
 * place. Their expected planes are computed beforehand, because the in-place run overwrites its
 * source.
 */
#include <gtest/gtest.h>

#include <random>

#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;

// Copies one channel into a dense row-major vector, the form the scalar functions take. It counts
// x and y from 0, so it suits only images whose mins are 0.
std::vector<uint8_t> PlaneOf(const Image<uint8_t>& image, int c = 0) {
  const buffer_t& b = image.desc();
  std::vector<uint8_t> plane;
  for (int y = 0; y < b.extent[1]; ++y) {
    for (int x = 0; x < b.extent[0]; ++x) plane.push_back(image.at(x, y, c));
  }
  return plane;
}

TEST(GrayscaleFilter, MatchesTheScalarGreyAndThePrimaries) {
  std::mt19937 rng(3);
  // Widths start at 8 because an output 7 wide is refused, as tested further down.
  for (auto [w, h] : {std::pair{8, 1}, {9, 7}, {37, 5}, {100, 66}}) {
    Image<uint8_t> in({w, h, 3});
    in.FillRandom(rng());
    Image<uint8_t> out({w, h});
    ASSERT_EQ(grayscale_filter(in.buf(), out.buf()), 0) << w << "x" << h;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(out(x, y), pictorn_halide_ref::Grey(in(x, y, 0), in(x, y, 1), in(x, y, 2))) << x << "," << y;
      }
    }
  }
  Image<uint8_t> primaries({8, 1, 3});
  // Pixel 0 becomes pure red, pixel 1 pure green and pixel 2 pure blue. The three greys add up to
  // 254, not 255.
  for (int c = 0; c < 3; ++c) primaries(c, 0, c) = 255;
  Image<uint8_t> out({8, 1});
  ASSERT_EQ(grayscale_filter(primaries.buf(), out.buf()), 0);
  EXPECT_EQ(out(0), 54);
  EXPECT_EQ(out(1), 182);
  EXPECT_EQ(out(2), 18);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(BoxFilterGrayscale, MatchesTheScalarFilterInPlaceAndApart) {
  std::mt19937 rng(11);
  for (auto [w, h] : {std::pair{16, 5}, {17, 17}, {20, 17}, {33, 40}, {100, 66}}) {
    // The list includes 0 and 1, even and odd diameters, and windows larger than the whole image,
    // where most samples come from the clamped edge.
    for (int diameter : {0, 1, 2, 3, 5, 6, 40, 300}) {
      Image<uint8_t> in({w, h, 1});
      in.FillRandom(rng());
      const auto expected = pictorn_halide_ref::BoxFilter(PlaneOf(in), w, h, diameter);
      Image<uint8_t> out({w, h, 1});
      ASSERT_EQ(box_filter_grayscale(in.buf(), diameter, out.buf()), 0);
      ASSERT_EQ(PlaneOf(out), expected) << w << "x" << h << " d " << diameter;
      // Must come after the run into out, since it replaces the source pixels that run reads.
      ASSERT_EQ(box_filter_grayscale(in.buf(), diameter, in.buf()), 0);
      ASSERT_EQ(PlaneOf(in), expected) << "in place " << w << "x" << h << " d " << diameter;
    }
  }
  EXPECT_EQ(pictorn_halide_ref::BoxDiameter(40, 20, 17), 7);
  EXPECT_EQ(pictorn_halide_ref::BoxDiameter(0, 20, 17), 2);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(BoxFilterGrayscale, WorkedValues) {
  // A single 250 spreads 10 over the 5 x 5 square around it.
  Image<uint8_t> dot({20, 20, 1});
  dot(10, 10) = 250;
  Image<uint8_t> out({20, 20, 1});
  ASSERT_EQ(box_filter_grayscale(dot.buf(), 5, out.buf()), 0);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = std::abs(x - 10) <= 2 && std::abs(y - 10) <= 2;
      ASSERT_EQ(out(x, y), inside ? 10 : 0) << x << "," << y;
    }
  }
  // Diameter 6 on a 240: 6 inside, 3 on the edges, 1 in the corners of 7 x 7.
  Image<uint8_t> dot6({20, 20, 1});
  // An even diameter acts like 7 taps with half weight at both ends, which sum to 6. The centre
  // gets 240 / 36 = 6.67, an edge half of that, 3.33, and a corner a quarter, 1.67. All are cut
  // down to whole numbers.
  dot6(10, 10) = 240;
  ASSERT_EQ(box_filter_grayscale(dot6.buf(), 6, out.buf()), 0);
  EXPECT_EQ(out(10, 10), 6);
  EXPECT_EQ(out(12, 10), 6);
  EXPECT_EQ(out(13, 10), 3);
  EXPECT_EQ(out(10, 7), 3);
  EXPECT_EQ(out(13, 13), 1);
  EXPECT_EQ(out(14, 10), 0);
  // A ramp 0, 10, 20, ... along x: the clamped edge gives 6 and 12 first.
  Image<uint8_t> ramp({20, 20, 1});
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) ramp(x, y) = static_cast<uint8_t>(10 * x);
  }
  ASSERT_EQ(box_filter_grayscale(ramp.buf(), 5, out.buf()), 0);
  // At x = 0 the window reads 0, 0, 0, 10, 20, which averages 6. At x = 1 it reads 0, 0, 10, 20,
  // 30, which averages 12. At x = 5 no clamping occurs and the ramp value 50 is kept.
  EXPECT_EQ(out(0, 5), 6);
  EXPECT_EQ(out(1, 5), 12);
  EXPECT_EQ(out(5, 5), 50);
}

TEST(BoxFilterGrayscale, RefusesNarrowAndMultiChannelOutputs) {
  Image<uint8_t> in({15, 20, 1}), out({15, 20, 1});
  EXPECT_NE(box_filter_grayscale(in.buf(), 5, out.buf()), 0);
  // This image is 16 wide, a width accepted above, so only the three channels can cause the
  // refusal.
  Image<uint8_t> in3({16, 20, 3}), out3({16, 20, 3});
  EXPECT_NE(box_filter_grayscale(in3.buf(), 5, out3.buf()), 0);
  EXPECT_EQ(box_filter_grayscale(nullptr, 5, out3.buf()), -12);
  Image<uint8_t> narrow_in({7, 20, 3}), narrow({7, 20});
  EXPECT_NE(grayscale_filter(narrow_in.buf(), narrow.buf()), 0);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(NormalizeFilter, StretchesEachChannel) {
  std::mt19937 rng(5);
  for (auto [w, h, c] : {std::tuple{1, 1, 1}, {9, 4, 3}, {100, 66, 1}}) {
    Image<uint8_t> in({w, h, c});
    // Values stay within 40 to 200, so there is room to stretch at both ends. The 1 x 1 image has
    // no range at all and takes the flat path.
    std::uniform_int_distribution<int> v(40, 200);
    for (auto& s : in.data()) s = static_cast<uint8_t>(v(rng));
    std::vector<std::vector<uint8_t>> expected;
    for (int k = 0; k < c; ++k) expected.push_back(pictorn_halide_ref::Normalize(PlaneOf(in, k)));
    Image<uint8_t> out({w, h, c});
    ASSERT_EQ(normalize_filter(in.buf(), out.buf()), 0);
    for (int k = 0; k < c; ++k) ASSERT_EQ(PlaneOf(out, k), expected[k]) << w << "x" << h << " channel " << k;
    ASSERT_EQ(normalize_filter(in.buf(), in.buf()), 0);
    for (int k = 0; k < c; ++k) ASSERT_EQ(PlaneOf(in, k), expected[k]) << "in place";
  }
  Image<uint8_t> range({2, 1, 1});
  // With minimum 40 and maximum 200, the ends map to 0 * 255 / 160 = 0 and 160 * 255 / 160 = 255.
  range(0) = 40;
  range(1) = 200;
  ASSERT_EQ(normalize_filter(range.buf(), range.buf()), 0);
  EXPECT_EQ(range(0), 0);
  EXPECT_EQ(range(1), 255);
  Image<uint8_t> flat({3, 3, 1});
  // A flat channel has a range of zero, and the result is 0 instead of a division by it.
  for (auto& s : flat.data()) s = 77;
  ASSERT_EQ(normalize_filter(flat.buf(), flat.buf()), 0);
  for (auto s : flat.data()) EXPECT_EQ(s, 0);
}

TEST(GaussianWeightedMean, MatchesTheScalarMeanAndWorkedValues) {
  std::mt19937 rng(8);
  for (auto [w, h, c] : {std::tuple{1, 1, 1}, {5, 100, 1}, {33, 17, 3}, {100, 66, 1}}) {
    Image<uint8_t> in({w, h, c});
    in.FillRandom(rng());
    std::vector<std::vector<uint8_t>> planes;
    for (int k = 0; k < c; ++k) planes.push_back(PlaneOf(in, k));
    // The centre is off the middle and differs per axis, so swapped or mirrored coordinates would
    // change the result.
    const float mx = 0.3f * (w - 1), my = 0.6f * (h - 1);
    Image<float> out({1});
    ASSERT_EQ(gaussian_weighted_mean(in.buf(), mx, my, out.buf()), 0);
    // Compares floats exactly, so even a different rounding in the pipeline fails here.
    EXPECT_EQ(out(0), pictorn_halide_ref::GaussianWeightedMean(planes, w, h, mx, my)) << w << "x" << h;
  }
  // A constant 255 image gives slightly less than 255. The tolerance of 2e-5 is far smaller than
  // that gap of about 0.0012, so an exact 255 would fail too.
  for (auto [value, expected] : {std::pair{255, 254.99878f}, {128, 128.0f}}) {
    Image<uint8_t> in({100, 66, 1});
    for (auto& s : in.data()) s = static_cast<uint8_t>(value);
    Image<float> out({1});
    ASSERT_EQ(gaussian_weighted_mean(in.buf(), 49.5f, 32.5f, out.buf()), 0);
    EXPECT_NEAR(out(0), expected, 2e-5f) << value;
  }
  Image<uint8_t> in({4, 4, 1});
  Image<float> two({2});
  EXPECT_NE(gaussian_weighted_mean(in.buf(), 1, 1, two.buf()), 0);
  // The output must hold floats; one-byte elements are refused with a code of their own.
  Image<uint8_t> bytes({1});
  EXPECT_EQ(gaussian_weighted_mean(in.buf(), 1, 1, bytes.buf()), -3);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

}  // namespace
