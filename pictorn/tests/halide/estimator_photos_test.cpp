// The tilt estimate and the Gaussian-weighted mean on the sample photos: the
// pipelines against their plain scalar forms (the C library's atan2f and expf
// for every value, the sums in row order), bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "photo_io.h"
#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using pictorn_halide_test::Image;
namespace ref = pictorn_halide_ref;

const char* const kPhotos[] = {"astronaut", "coffee", "chelsea", "camera", "brick", "page", "grass"};

struct Photo {
  std::string name;
  int w = 0, h = 0;
  std::vector<std::vector<uint8_t>> planes;
};

std::vector<Photo> SamplePhotos() {
  std::vector<Photo> photos;
  const std::string dir = pictorn_halide_test::PhotoDir();
  for (const char* name : kPhotos) {
    Photo p;
    p.name = name;
    if (pictorn_halide_test::LoadPlanes(dir + "/" + name + ".png", &p.w, &p.h, &p.planes)) photos.push_back(p);
  }
  return photos;
}

Image<uint8_t> ImageOf(const Photo& p, int channels) {
  Image<uint8_t> image({p.w, p.h, channels});
  const size_t n = static_cast<size_t>(p.w) * p.h;
  for (int c = 0; c < channels; ++c) std::copy(p.planes[c].begin(), p.planes[c].end(), image.data().begin() + c * n);
  return image;
}

TEST(EstimatorPhotos, TiltOfTheSamplePhotosMatchesTheScalarEstimate) {
  const std::vector<Photo> photos = SamplePhotos();
  if (photos.empty()) GTEST_SKIP() << "no sample photos";
  for (const Photo& p : photos) {
    for (int channels : {1, 3}) {
      Image<uint8_t> image = ImageOf(p, channels);
      Image<float> out({1, 1});
      ASSERT_EQ(auto_rotate_no_resampling(image.buf(), out.buf()), 0) << p.name;
      const std::vector<std::vector<uint8_t>> planes(p.planes.begin(), p.planes.begin() + channels);
      EXPECT_EQ(out(0, 0), ref::AutoRotateAngle(planes, p.w, p.h)) << p.name << ", " << channels << " channels";
    }
  }
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(EstimatorPhotos, WeightedMeanOfTheSamplePhotosMatchesTheScalarMean) {
  const std::vector<Photo> photos = SamplePhotos();
  if (photos.empty()) GTEST_SKIP() << "no sample photos";
  for (const Photo& p : photos) {
    Image<uint8_t> image = ImageOf(p, 3);
    const float w1 = static_cast<float>(p.w - 1), h1 = static_cast<float>(p.h - 1);
    // The centre (the vignette's default), a whole-pixel centre, whole and half pixels off the
    // centre (columns and rows on one side only partly mirrored), a point off the centre between
    // pixels, one outside the image and one far away whose weights all vanish.
    const struct {
      float x, y;
    } points[] = {{0.5f * w1, 0.5f * h1}, {static_cast<float>(p.w / 2), static_cast<float>(p.h / 2)},
                  {std::floor(0.2f * w1), std::floor(0.8f * h1) + 0.5f},
                  {0.3f * w1, 0.6f * h1}, {-7.25f, h1 + 3.0f}, {1e6f, -1e6f}};
    for (const auto& pt : points) {
      Image<float> out({1});
      ASSERT_EQ(gaussian_weighted_mean(image.buf(), pt.x, pt.y, out.buf()), 0) << p.name;
      EXPECT_EQ(out(0), ref::GaussianWeightedMean(p.planes, p.w, p.h, pt.x, pt.y))
          << p.name << " at " << pt.x << ", " << pt.y;
    }
  }
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

}  // namespace
