/*
 * Checks the skin tone histogram pipeline against a scalar count of the same pixels. The random
 * test builds an image together with a plain copy of its planes, runs the pipeline on the image
 * and the reference on the copy, and compares all the bins. Further tests pin down which pixels
 * count as skin, what an empty box does and which buffers are refused.
 */
#include <gtest/gtest.h>

#include <random>

#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;

// Holds the same pixels twice, as the pipeline's image and as the reference's flat vectors. The
// two must stay equal, or the comparison means nothing.
struct Planes {
  Image<uint8_t> image;
  pictorn_halide_ref::Ycbcr8 ref;
};

Planes RandomYcbcr(int w, int h, uint32_t seed) {
  Planes p{Image<uint8_t>({w, h, 3}), {w, h, {}, {}, {}}};
  std::mt19937 rng(seed);
  // Chroma near the skin hues so that both outcomes occur often.
  std::uniform_int_distribution<int> luma(20, 200), cb(95, 135), cr(120, 175);
  // The rows must form the outer loop, because push_back lays the reference planes out row by row.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      p.image(x, y, 0) = static_cast<uint8_t>(luma(rng));
      p.image(x, y, 1) = static_cast<uint8_t>(cb(rng));
      p.image(x, y, 2) = static_cast<uint8_t>(cr(rng));
      p.ref.y.push_back(p.image(x, y, 0));
      p.ref.cb.push_back(p.image(x, y, 1));
      p.ref.cr.push_back(p.image(x, y, 2));
    }
  }
  return p;
}

// Runs the pipeline and returns its 512 bins in one vector: the luma counts at 0 to 255, then the
// chroma radius counts from 256 on. The pipeline's return code goes out through result.
std::vector<int32_t> CountSkin(Image<uint8_t>* image, int x, int y, int w, int h, int* result) {
  Image<int32_t> hist({256, 2});
  *result = skin_tone_histogram(image->buf(), x, y, w, h, hist.buf());
  return hist.data();
}

TEST(SkinToneHistogram, MatchesTheScalarCountsOnRandomImagesAndBoxes) {
  std::mt19937 rng(59);
  const int sizes[][2] = {{1, 1}, {1, 37}, {37, 1}, {17, 9}, {64, 48}, {101, 77}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    Planes p = RandomYcbcr(w, h, rng());
    // The ranges reach outside the image on all sides and include empty and negative sizes, so
    // clipping is tested along with counting.
    std::uniform_int_distribution<int> coord(-20, 120), span(-5, 140);
    for (int k = 0; k < 12; ++k) {
      const int bx = coord(rng), by = coord(rng), bw = span(rng), bh = span(rng);
      int result = -1;
      const auto got = CountSkin(&p.image, bx, by, bw, bh, &result);
      ASSERT_EQ(result, 0);
      EXPECT_EQ(got, pictorn_halide_ref::SkinToneHistogram(p.ref, bx, by, bw, bh))
          << w << "x" << h << " box " << bx << "," << by << " " << bw << "x" << bh;
    }
    // A box far outside and a box of huge size still clip into the image.
    int result = -1;
    // The left edge plus the width would be 4000000000, more than a 32-bit int holds, so the
    // clipping must give the right box for such values too.
    EXPECT_EQ(CountSkin(&p.image, 2000000000, -2000000000, 2000000000, 2000000000, &result),
              pictorn_halide_ref::SkinToneHistogram(p.ref, 2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(SkinToneHistogram, WhichPixelsCountAsSkin) {
  // Luma counts from 39 to 178 inclusive, which the cases on both sides of each limit show. The
  // radius is measured from 127.5: Cb 119 and Cr 146 are -8.5 and 18.5 away, which gives 20.4,
  // doubled 40.7 and cut to bin 40.
  struct Case {
    uint8_t y, cb, cr;
    bool skin;
  };
  // Cb 119 / Cr 146 lies at about 2 rad and radius 20.4 (twice: bin 40).
  const Case cases[] = {
      {100, 119, 146, true}, {39, 119, 146, true},  {178, 119, 146, true}, {38, 119, 146, false},
      {179, 119, 146, false}, {100, 128, 128, false},  // grey: radius 0.71
      {100, 146, 119, false},                         // hue opposite to skin
  };
  for (const Case& c : cases) {
    Image<uint8_t> image({1, 1, 3});
    image(0, 0, 0) = c.y;
    image(0, 0, 1) = c.cb;
    image(0, 0, 2) = c.cr;
    int result = -1;
    const auto hist = CountSkin(&image, 0, 0, 1, 1, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(hist[c.y], c.skin ? 1 : 0) << int(c.y) << " " << int(c.cb) << " " << int(c.cr);
    if (c.skin) {
      // The second row of the histogram starts at 256, so this is its bin 40.
      EXPECT_EQ(hist[256 + 40], 1);
    }
  }
}

TEST(SkinToneHistogram, EmptyBoxAtTheLeftEdgeStillSamplesColumnZero) {
  Image<uint8_t> image({4, 2, 3});
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      image(x, y, 0) = 100;
      image(x, y, 1) = 119;
      image(x, y, 2) = 146;
    }
  }
  int result = -1;
  // The box has width 0 but height 2, and the pipeline still counts one column over both rows.
  const auto hist = CountSkin(&image, 0, 0, 0, 2, &result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(hist[100], 2);  // column 0 of both rows
}

TEST(SkinToneHistogram, RefusesBadDescriptors) {
  Image<uint8_t> image({8, 8, 3});
  Image<int32_t> hist({256, 2});
  EXPECT_EQ(skin_tone_histogram(nullptr, 0, 0, 8, 8, hist.buf()), -12);
  EXPECT_EQ(skin_tone_histogram(image.buf(), 0, 0, 8, 8, nullptr), -12);
  // The shape is right but the elements are bytes instead of 32-bit counts, which has its own
  // code, -3.
  Image<uint8_t> wrong_hist({256, 2});
  EXPECT_EQ(skin_tone_histogram(image.buf(), 0, 0, 8, 8, wrong_hist.buf()), -3);
  Image<uint8_t> interleaved({8, 8, 3}, Image<uint8_t>::kInterleaved);
  EXPECT_NE(skin_tone_histogram(interleaved.buf(), 0, 0, 8, 8, hist.buf()), 0);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

}  // namespace
