#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;

// Straight edges, turned by `degrees` counter-clockwise on screen (y down)
// from the vertical: with `period` 0 one soft edge through the middle, bright
// on its left, else soft stripes of that period; optional noise on top.
Image<uint8_t> Edge(int w, int h, int channels, float degrees, uint32_t noise_seed = 0, int period = 0) {
  Image<uint8_t> image({w, h, channels});
  const float a = degrees * 3.14159265f / 180.0f;
  std::mt19937 rng(noise_seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int c = 0; c < channels; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const float d = (x - 0.5f * w) * std::cos(a) - (y - 0.5f * h) * std::sin(a);
        int v = period ? static_cast<int>(128.0f + 100.0f * std::sin(6.2831853f * d / period))
                       : static_cast<int>(std::clamp(128.0f - 40.0f * d, 20.0f, 235.0f));
        if (noise_seed) v += noise(rng);
        image(x, y, c) = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
    }
  }
  return image;
}

std::vector<std::vector<uint8_t>> Planes(const Image<uint8_t>& image) {
  const buffer_t& b = image.desc();
  std::vector<std::vector<uint8_t>> planes(b.extent[2]);
  for (int c = 0; c < b.extent[2]; ++c) {
    for (int y = 0; y < b.extent[1]; ++y) {
      for (int x = 0; x < b.extent[0]; ++x) planes[c].push_back(image.at(x, y, c));
    }
  }
  return planes;
}

float Angle(Image<uint8_t>* image, int* result) {
  Image<float> out({2, 3});
  *result = auto_rotate_no_resampling(image->buf(), out.buf());
  for (float v : out.data()) EXPECT_EQ(v, out.data()[0]);  // every element gets the angle
  return out.data()[0];
}

TEST(AutoRotateNoResampling, MatchesTheScalarEstimate) {
  std::mt19937 rng(21);
  const struct {
    int w, h, c;
    float degrees;
  } cases[] = {{1, 8, 3, 0}, {7, 9, 3, 10}, {33, 17, 1, -4}, {64, 48, 3, 3}, {80, 61, 3, -12}, {120, 90, 2, 7}};
  for (const auto& c : cases) {
    Image<uint8_t> image = Edge(c.w, c.h, c.c, c.degrees, rng());
    int result = -1;
    const float angle = Angle(&image, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(angle, pictorn_halide_ref::AutoRotateAngle(Planes(image), c.w, c.h))
        << c.w << "x" << c.h << " at " << c.degrees;
    Image<uint8_t> stripes = Edge(c.w, c.h, c.c, c.degrees, rng(), 9);
    EXPECT_EQ(Angle(&stripes, &result), pictorn_halide_ref::AutoRotateAngle(Planes(stripes), c.w, c.h))
        << "stripes " << c.w << "x" << c.h << " at " << c.degrees;
    Image<uint8_t> noise({c.w, c.h, c.c});
    noise.FillRandom(rng());
    EXPECT_EQ(Angle(&noise, &result), pictorn_halide_ref::AutoRotateAngle(Planes(noise), c.w, c.h));
  }
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(AutoRotateNoResampling, TiltOfOneEdge) {
  const struct {
    float degrees, expected, tolerance;
  } cases[] = {{0, 0, 0.15f}, {3, 3, 0.35f}, {-3, -3, 0.35f}, {8, 8, 0.5f}, {93, 3, 0.35f}};
  for (const auto& c : cases) {
    Image<uint8_t> image = Edge(200, 150, 3, c.degrees, 0, 20);
    int result = -1;
    EXPECT_NEAR(Angle(&image, &result), c.expected, c.tolerance) << c.degrees;
    EXPECT_EQ(result, 0);
  }
  // A single edge: near-vertical counts stay near bin 225, so no tilt.
  Image<uint8_t> edge = Edge(200, 150, 3, 0.0f);
  int single = -1;
  EXPECT_NEAR(Angle(&edge, &single), 0.0f, 0.15f);
  Image<uint8_t> uniform({64, 48, 3});
  for (auto& v : uniform.data()) v = 90;
  int result = -1;
  EXPECT_EQ(Angle(&uniform, &result), 0.0f);
  // Texture whose directions cancel: no tilt whatever the histogram peak.
  Image<uint8_t> noise({128, 96, 3});
  noise.FillRandom(4);
  EXPECT_EQ(Angle(&noise, &result), 0.0f);
}

// Plane ramps whose gradient direction puts four times its angle within 0.0015 of a bin
// boundary (bins 37, 81, 86 and 171: few enough that the histogram of a ramp this small is valid) (the direction of (a, b), through the mean of `channels` integer ramps of slopes close
// to a / channels and b / channels, so that the mean climbs about 7 levels a pixel and no channel
// leaves 0 .. 255): every inner pixel has the same gradient and lands on one side of the
// boundary, and the tilt is that bin's. The bins are those of the C library's atan2f.
TEST(AutoRotateNoResampling, GradientsAtBinBoundariesTakeTheLibrarysBins) {
  const struct {
    int a, b, channels;
  } cases[] = {{74, -19, 11}, {19, 74, 11}, {47, -16, 7}, {16, 47, 7}, {49, 198, 31}, {201, -19, 30}};
  for (const auto& c : cases) {
    auto share = [&](int total, int k) { return total / c.channels + (k < std::abs(total) % c.channels ? (total > 0 ? 1 : -1) : 0); };
    int steepest = 0;
    for (int k = 0; k < c.channels; ++k) steepest = std::max(steepest, std::abs(share(c.a, k)) + std::abs(share(c.b, k)));
    const int size = 255 / steepest + 1;
    Image<uint8_t> ramp({size, size, c.channels});
    for (int k = 0; k < c.channels; ++k) {
      const int sa = share(c.a, k), sb = share(c.b, k);
      const int offset = -std::min(0, sa) * (size - 1) - std::min(0, sb) * (size - 1);
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) ramp(x, y, k) = static_cast<uint8_t>(offset + sa * x + sb * y);
      }
    }
    int result = -1;
    const float angle = Angle(&ramp, &result);
    ASSERT_EQ(result, 0);
    EXPECT_NE(angle, 0.0f) << c.a << ", " << c.b;  // a valid, coherent histogram
    EXPECT_EQ(angle, pictorn_halide_ref::AutoRotateAngle(Planes(ramp), size, size)) << c.a << ", " << c.b;
  }
}

TEST(AutoRotateNoResampling, ShortImagesAndBadDescriptorsAreRefused) {
  Image<uint8_t> short_image({800, 7, 3}), eight({800, 8, 3});
  Image<float> out({1, 1});
  out(0) = 42.0f;
  EXPECT_EQ(auto_rotate_no_resampling(short_image.buf(), out.buf()), -27);
  EXPECT_EQ(out(0), 42.0f);
  EXPECT_EQ(auto_rotate_no_resampling(eight.buf(), out.buf()), 0);
  EXPECT_EQ(out(0), 0.0f);
  EXPECT_EQ(auto_rotate_no_resampling(nullptr, out.buf()), -12);
  EXPECT_EQ(auto_rotate_no_resampling(eight.buf(), nullptr), -12);
  Image<uint8_t> bytes({1, 1});
  EXPECT_EQ(auto_rotate_no_resampling(eight.buf(), bytes.buf()), -3);
  Image<uint8_t> interleaved({16, 16, 3}, Image<uint8_t>::kInterleaved);
  EXPECT_NE(auto_rotate_no_resampling(interleaved.buf(), out.buf()), 0);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

}  // namespace
