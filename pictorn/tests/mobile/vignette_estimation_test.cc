/*
 * Checks the vignette estimate on synthetic pictures: uniform grey, where the faces decide the
 * result, and a white disc on black, where the score of the picture overrides them. Picture and
 * Face build the inputs, Estimate runs the call and gathers its outputs, and failing cases are
 * told apart by the messages that LogCapture collects. The capture has to be opened before the
 * call whose text is checked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editing/mobile/vignette_parameter_estimation.h"
#include "engine_fixtures.h"
#include "log_capture.h"

namespace orvane_editing_mobile {
namespace {

using orvane_editing_core::CompactFaceParams;

// A planar RGB image; with `spot` a white disc of radius w / 4 in the middle
// of a black picture, else uniform grey.
std::unique_ptr<PixelBytes> Picture(int w, int h, bool spot) {
  auto image = std::make_unique<PixelBytes>();
  EXPECT_TRUE(image->InitFromDimensions(w, h, 3, 1));
  const buffer_t& b = image->buffer;
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const float dx = x - 0.5f * w, dy = y - 0.5f * h;
        const bool inside = std::sqrt(dx * dx + dy * dy) < 0.25f * w;
        b.host[x * b.stride[0] + y * b.stride[1] + c * b.stride[2]] = spot ? (inside ? 255 : 0) : 128;
      }
    }
  }
  return image;
}

CompactFaceParams Face(int x0, int y0, int x1, int y1, int w = 100, int h = 100, bool detector = true) {
  CompactFaceParams face = pictorn_test::DetectorBoxFace(x0, y0, x1, y1);
  // Moves the box to the other field, so the record has only bounding_box and the fallback must
  // read that one.
  if (!detector) {
    *face.mutable_bounding_box() = face.detector_bounding_box();
    face.clear_detector_bounding_box();
  }
  face.set_image_width(w);
  face.set_image_height(h);
  return face;
}

struct Result {
  bool ok;
  float cx, cy, size, strength;
};

Result Estimate(const PixelBytes& image, const FaceList& faces) {
  Result r{};
  // Starts at 1 to prove that the call writes 0 here, also when it fails.
  float reserved = 1.0f;
  r.ok = EstimateVignetteParams(image.buffer, faces, &r.cx, &r.cy, &r.size, &reserved, &r.strength);
  EXPECT_EQ(reserved, 0.0f);
  return r;
}

// Centres are weighted by box area: 400 at x 20 and 196 at x 77 give (8000 + 15092) / 596 =
// 38.745, hence 0.38745. The left face is centred at 0.2 but gives 0.33, the lowest centre
// expected. A box of zero width gives size 0.55, where an empty list gives 0.6.
TEST(VignetteEstimation, CentreSizeAndStrengthFromTheFaces) {
  auto grey = Picture(100, 100, false);
  const struct {
    const char* name;
    FaceList faces;
    float cx, cy, size, strength;
  } cases[] = {
      {"no faces", {}, 0.5f, 0.5f, 0.6f, -0.05f},
      {"one face", {Face(40, 30, 60, 55)}, 0.5f, 0.425f, 0.9f, -0.15f},
      {"two faces", {Face(10, 40, 30, 60), Face(70, 40, 84, 54)}, 0.38745f, 0.49013f, 0.9f, -0.15f},
      {"whole image", {Face(0, 0, 100, 100)}, 0.5f, 0.5f, 1.0f, 0.0f},
      {"left face", {Face(15, 45, 25, 55)}, 0.33f, 0.5f, 0.9f, -0.15f},
      {"small second face left out", {Face(0, 0, 50, 20), Face(80, 80, 86, 85)}, 0.33f, 0.33f, 0.9f, -0.15f},
      {"landmark box when no detector box", {Face(40, 30, 60, 55, 100, 100, false)}, 0.5f, 0.425f, 0.9f, -0.15f},
      {"tiny boxes", {Face(10, 10, 10, 50)}, 0.5f, 0.5f, 0.55f, -0.05f},
  };
  for (const auto& c : cases) {
    const Result r = Estimate(*grey, c.faces);
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_NEAR(r.cx, c.cx, 1e-5f) << c.name;
    EXPECT_NEAR(r.cy, c.cy, 1e-5f) << c.name;
    EXPECT_NEAR(r.size, c.size, 1e-6f) << c.name;
    EXPECT_NEAR(r.strength, c.strength, 1e-6f) << c.name;
  }
}

TEST(VignetteEstimation, BrightMiddleGetsNoVignette) {
  auto spot = Picture(100, 100, true);
  float score = 0.0f;
  ASSERT_TRUE(ComputeVignetteScore(&spot->buffer, nullptr, &score));
  EXPECT_GT(score, 0.3f);
  pictorn_test::LogCapture log;
  // On the grey picture this face moves cy to 0.425; the 0.5 expected here shows that the early
  // return ignores it.
  const Result r = Estimate(*spot, {Face(40, 30, 60, 55)});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.cx, 0.5f);
  EXPECT_EQ(r.cy, 0.5f);
  EXPECT_EQ(r.size, 0.55f);
  EXPECT_EQ(r.strength, 0.0f);
  EXPECT_NE(log.Drain().find("vignette estimation returning early"), std::string::npos);
  auto grey = Picture(100, 100, false);
  ASSERT_TRUE(ComputeVignetteScore(&grey->buffer, nullptr, &score));
  EXPECT_EQ(score, 0.0f);
}

TEST(VignetteEstimation, RecordsWithoutSizeOrBoxAreSkippedWithTheirMessages) {
  auto grey = Picture(100, 100, false);
  FaceList faces = {Face(10, 10, 20, 20, 100, 0), CompactFaceParams()};
  // The second record gets a valid size, so the missing box is the only reason left to skip it.
  faces[1].set_image_width(100);
  faces[1].set_image_height(100);
  pictorn_test::LogCapture log;
  const Result r = Estimate(*grey, faces);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.strength, -0.05f);
  const std::string text = log.Drain();
  EXPECT_NE(text.find("Illegal image size: 0 of 2 image dimension: 100 0"), std::string::npos) << text;
  EXPECT_NE(text.find("No bounding box: 1 of 2"), std::string::npos);
  EXPECT_NE(text.find("No faces found; so returning early from vignette estimation"), std::string::npos);
}

// The width matters and not the smaller side: 1000 x 50 passes and 50 x 1000 does not. Width 120
// gets through the first filter and stops at a later one, so the message shows how far the call
// came.
TEST(VignetteEstimation, WorkingSizesTooNarrowForThePipelinesFail) {
  const struct {
    int w, h;
    bool ok;
    const char* message;
  } cases[] = {{1000, 50, true, nullptr},
               {3000, 2000, true, nullptr},
               {50, 1000, false, "ComputeVignetteScore failed at grayscale_filter."},
               {120, 1000, false, "ComputeVignetteScore failed at box_filter_grayscale."}};
  for (const auto& c : cases) {
    auto image = Picture(c.w, c.h, false);
    pictorn_test::LogCapture log;
    const Result r = Estimate(*image, {Face(10, 10, 40, 40)});
    EXPECT_EQ(r.ok, c.ok) << c.w << "x" << c.h;
    if (c.message) {
      const std::string text = log.Drain();
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
      EXPECT_NE(text.find("EstimateVignetteParams failed at ComputeVignetteScore."), std::string::npos);
    }
  }
  PixelBytes empty;
  // Copies the descriptor, so setting the extent to 0 leaves the one inside empty unchanged.
  buffer_t zero = empty.buffer;
  zero.extent[0] = 0;
  float score = 0.0f;
  pictorn_test::LogCapture log;
  EXPECT_FALSE(ComputeVignetteScore(&zero, nullptr, &score));
  EXPECT_NE(log.Drain().find("ComputeVignetteScore failed: image width or height is zero."), std::string::npos);
}

}  // namespace
}  // namespace orvane_editing_mobile
