/*
 * Checks how face boxes turn into a protection mask and how that mask is stored beside the detail
 * layer. ComputeFaceBoundingBoxes reduces face data to rows of corner fractions, and
 * ComputePopAndFaceProtectionMask uses them to fill channel 3, with the pipeline's detail in
 * channels 0 to 2. The mask is compared with a distance formula worked out here, the detail with a
 * direct pipeline call. Two tests also require that no pipeline memory stays live.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "editing/mobile/pop_face_protection.h"
#include "engine_fixtures.h"
#include "log_capture.h"
#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {
namespace {

using orvane_editing_filters::EditListFaceData;

// Boxes are pixel corners x0, y0, x1, y1 within a w x h photo. That size belongs to the face and
// need not match the picture being masked, because boxes are later expressed as fractions.
EditListFaceData FacesOf(const std::vector<std::array<int, 4>>& boxes, int w = 100, int h = 100) {
  EditListFaceData data;
  for (const auto& b : boxes) {
    auto* face = data.add_compact_face_params();
    *face = pictorn_test::DetectorBoxFace(b[0], b[1], b[2], b[3]);
    // Set after the assignment above, which replaces the whole face message.
    face->set_image_width(w);
    face->set_image_height(h);
  }
  return data;
}

uint8_t Alpha(const PixelBytes& pop, int x, int y) {
  const buffer_t& b = pop.buffer;
  // Adding three channel strides selects the fourth channel. Samples are single bytes, so strides
  // can be added to the pointer directly.
  return b.host[x * b.stride[0] + y * b.stride[1] + 3 * b.stride[2]];
}

std::unique_ptr<PixelBytes> PopFor(const EditListFaceData& faces, int w = 100, int h = 100) {
  // The photo's samples are never set here, since callers look only at the mask and the channel
  // count.
  auto input = std::make_unique<PixelBytes>();
  EXPECT_TRUE(input->InitFromDimensions(w, h, 3, 1));
  FaceBoundingBoxes boxes;
  EXPECT_TRUE(ComputeFaceBoundingBoxes(&boxes, faces));
  auto pop = std::make_unique<PixelBytes>();
  EXPECT_TRUE(ComputePopAndFaceProtectionMask(input->buffer, true, 7, 2.25f, boxes.boxes->buffer, pop.get()));
  return pop;
}

TEST(PopFaceProtection, AlphaFallsToZeroInsideTheFaces) {
  // Having no faces is valid input and leaves the mask at 255 everywhere.
  auto none = PopFor(EditListFaceData());
  for (int y = 0; y < 100; y += 7) {
    for (int x = 0; x < 100; x += 7) ASSERT_EQ(Alpha(*none, x, y), 255);
  }
  EXPECT_EQ(none->channels(), 4);
  auto one = PopFor(FacesOf({{20, 20, 40, 40}}));
  // Alpha is 255 times ten times the distance to the box, capped at one and truncated. Inside the
  // box and on its edge the distance is 0; at x = 45 it is 0.05, so 127.5 becomes 127; at x = 51
  // the cap applies.
  EXPECT_EQ(Alpha(*one, 30, 30), 0);
  EXPECT_EQ(Alpha(*one, 40, 40), 0);
  EXPECT_EQ(Alpha(*one, 45, 30), 127);  // 0.05 from the box
  EXPECT_EQ(Alpha(*one, 50, 30), 254);  // 0.5f - 0.4f is just below 0.1
  EXPECT_EQ(Alpha(*one, 51, 30), 255);
  EXPECT_EQ(Alpha(*one, 90, 90), 255);
}

TEST(PopFaceProtection, MaskMatchesTheDistanceFormula) {
  std::mt19937 rng(12);
  // Starts up to 60 and spans up to 40 keep each box within the 100 x 100 photo. A span of 0 gives
  // a box without width or height, for which the formula still holds.
  std::uniform_int_distribution<int> coord(0, 60), span(0, 40);
  std::vector<std::array<int, 4>> boxes;
  for (int i = 0; i < 5; ++i) {
    const int x = coord(rng), y = coord(rng);
    boxes.push_back({x, y, x + span(rng), y + span(rng)});
  }
  // Differs from the faces' 100 x 100 size, so pixels and boxes must each be divided by their own
  // dimensions.
  const int w = 97, h = 61;
  auto pop = PopFor(FacesOf(boxes, 100, 100), w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
      float d2 = FLT_MAX;
      for (const auto& b : boxes) {
        const float x0 = b[0] / 100.0f, y0 = b[1] / 100.0f, x1 = b[2] / 100.0f, y1 = b[3] / 100.0f;
        // Clamping finds the nearest point of the box, and the difference is zero for a coordinate
        // inside it.
        const float du = u - std::clamp(u, x0, x1), dv = v - std::clamp(v, y0, y1);
        // Comparing squared distances picks the same nearest box and leaves one square root per
        // pixel.
        d2 = std::min(d2, du * du + dv * dv);
      }
      ASSERT_EQ(Alpha(*pop, x, y), static_cast<uint8_t>(255.0f * std::min(10.0f * std::sqrt(d2), 1.0f)))
          << x << "," << y;
    }
  }
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
}

TEST(PopFaceProtection, TheTenLargestFacesAreProtected) {
  std::vector<std::array<int, 4>> boxes;
  for (int i = 0; i < 12; ++i) boxes.push_back({0, 0, i + 1, 10});  // areas 10, 20, ..., 120
  FaceBoundingBoxes out;
  ASSERT_TRUE(ComputeFaceBoundingBoxes(&out, FacesOf(boxes)));
  ASSERT_EQ(out.num_faces, 10);
  const buffer_t& b = out.boxes->buffer;
  ASSERT_EQ(b.extent[0], 4);
  ASSERT_EQ(b.extent[1], 10);
  const float* rows = reinterpret_cast<const float*>(b.host);
  // Column 2 is the right edge. Rows are ordered from the largest area down, so widths run from 12
  // to 3 and the two smallest boxes are left out.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(rows[i * b.stride[1] + 2], (12 - i) / 100.0f) << i;
  // A second call replaces the boxes.
  ASSERT_TRUE(ComputeFaceBoundingBoxes(&out, FacesOf({{10, 20, 30, 50}}, 200, 100)));
  EXPECT_EQ(out.boxes->buffer.extent[1], 1);
  // The pointer is fetched again because the boxes were replaced. Expected values divide x by 200
  // and y by 100, so 10 becomes 0.05 and 20 becomes 0.2.
  const float* row = reinterpret_cast<const float*>(out.boxes->buffer.host);
  EXPECT_FLOAT_EQ(row[0], 0.05f);
  EXPECT_FLOAT_EQ(row[1], 0.2f);
  EXPECT_FLOAT_EQ(row[2], 0.15f);
  EXPECT_FLOAT_EQ(row[3], 0.5f);
}

TEST(PopFaceProtection, TheDetailLayerIsThePopPipelinesResult) {
  // A textured photo: the RGB channels carry detail around 128, exactly the
  // pipeline's bytes, with the face mask beside them.
  const int w = 160, h = 120;
  PixelBytes input;
  ASSERT_TRUE(input.InitFromDimensions(w, h, 3, 1));
  std::mt19937 rng(4);
  const buffer_t& in = input.buffer;
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // A checkerboard of 8-pixel squares plus noise. The largest value is 120 + 80 + 29 = 229,
        // so nothing wraps.
        in.host[x * in.stride[0] + y * in.stride[1] + c * in.stride[2]] =
            static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 120 + 40 * c + rng() % 30);
      }
    }
  }
  FaceBoundingBoxes boxes;
  ASSERT_TRUE(ComputeFaceBoundingBoxes(&boxes, FacesOf({{20, 20, 40, 40}})));
  PixelBytes pop;
  ASSERT_TRUE(ComputePopAndFaceProtectionMask(in, true, 7, 2.25f, boxes.boxes->buffer, &pop));
  PixelBytes direct;
  ASSERT_TRUE(direct.InitFromDimensions(w, h, 3, 1));
  // The pipeline takes a non-const descriptor, so it gets a copy; the pixels are shared.
  buffer_t image = in;
  ASSERT_EQ(pop_details(&image, true, 7, 2.25f, &direct.buffer), 0);
  const buffer_t& p = pop.buffer;
  const buffer_t& d = direct.buffer;
  int away_from_grey = 0;
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t v = p.host[x * p.stride[0] + y * p.stride[1] + c * p.stride[2]];
        ASSERT_EQ(v, d.host[x * d.stride[0] + y * d.stride[1] + c * d.stride[2]]) << x << "," << y;
        // Guards against a flat grey result passing the comparison: more than 19200 of the 57600
        // samples must differ from 128.
        away_from_grey += v != 128;
      }
    }
  }
  EXPECT_GT(away_from_grey, w * h);
  // The box's centre, 30 of 100, scales to pixel (48, 36) in this photo.
  EXPECT_EQ(Alpha(pop, 30 * w / 100, 30 * h / 100), 0);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  // An offset outside 4 .. 9 fails the pop image, and the mask is not made.
  pictorn_test::LogCapture log;
  EXPECT_FALSE(ComputePopAndFaceProtectionMask(in, true, 3, 2.25f, boxes.boxes->buffer, &pop));
  const std::string lines = log.Drain();
  EXPECT_NE(lines.find("Failed to compute pop image."), std::string::npos) << lines;
  EXPECT_NE(lines.find("ComputePopOnly failed"), std::string::npos) << lines;
}

TEST(PopFaceProtection, ChannelViews) {
  pictorn_test::LogCapture log;
  PixelBytes three, two;
  ASSERT_TRUE(three.InitFromDimensions(4, 4, 3, 1));
  ASSERT_TRUE(two.InitFromDimensions(4, 4, 2, 1));
  buffer_t view;
  EXPECT_FALSE(GetBufferAlphaChannel(three.buffer, &view));
  EXPECT_NE(log.Drain().find("Number of channels != 4 in GetBufferAlphaChannel."), std::string::npos);
  EXPECT_FALSE(GetBufferRGBChannels(two.buffer, &view));
  EXPECT_NE(log.Drain().find("Less than 3 channels in GetBufferRGBChannels."), std::string::npos);
  PixelBytes four;
  ASSERT_TRUE(four.InitFromDimensions(4, 4, 4, 1));
  ASSERT_TRUE(GetBufferAlphaChannel(four.buffer, &view));
  // The view shares the picture's memory: its host is moved on by three channel strides and a
  // single channel is left. Alpha needs exactly four channels, whereas the RGB view asks for at
  // least three.
  EXPECT_EQ(view.extent[2], 1);
  EXPECT_EQ(view.host, four.buffer.host + 3 * four.buffer.stride[2]);
}

}  // namespace
}  // namespace orvane_editing_mobile
