#include <gtest/gtest.h>

#include <pthread.h>

#include "editing/algorithms/content_detection/auto_crop.h"
#include "editing/algorithms/content_detection/detail_mask.h"
#include "editing/mobile/pixel_bytes.h"
#include "engine_fixtures.h"
#include "log_capture.h"

namespace orvane_editing_mobile {
namespace {

using orvane_editing_core::CompactFaceParams;

struct Cell {
  int x, y;
};

// A grey planar RGB image whose listed mask cells (4 x 4 pixel blocks) hold
// a vertical edge: black/white in all channels (detail 381, stored 125), or
// with `weak` a step of 20 in channel 0 only (detail 10).
std::unique_ptr<PixelBytes> TexturedCells(int w, int h, const std::vector<Cell>& cells, bool weak = false) {
  auto image = std::make_unique<PixelBytes>();
  EXPECT_TRUE(image->InitFromDimensions(w, h, 3, 1));
  const buffer_t& b = image->buffer;
  auto at = [&](int x, int y, int c) -> uint8_t& { return b.host[x * b.stride[0] + y * b.stride[1] + c * b.stride[2]]; };
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) at(x, y, c) = 128;
    }
  }
  for (const Cell& cell : cells) {
    for (int c = 0; c < (weak ? 1 : 3); ++c) {
      for (int y = 4 * cell.y; y < 4 * cell.y + 4; ++y) {
        for (int x = 4 * cell.x; x < 4 * cell.x + 4; ++x) {
          const bool right = x >= 4 * cell.x + 2;
          at(x, y, c) = weak ? (right ? 148 : 128) : (right ? 255 : 0);
        }
      }
    }
  }
  return image;
}

std::vector<Cell> Row(int y, std::vector<int> xs) {
  std::vector<Cell> cells;
  for (int x : xs) cells.push_back({x, y});
  return cells;
}

std::vector<int> Box(const ContentBox& b) { return {b.left, b.top, b.right, b.bottom}; }

std::vector<int> SingleBox(const PixelBytes& image, const std::vector<CompactFaceParams>& faces = {}) {
  std::vector<ContentBox> boxes;
  EXPECT_TRUE(AutoCropHaar(&image.buffer, faces, true, &boxes));
  EXPECT_EQ(boxes.size(), 1u);
  return boxes.empty() ? std::vector<int>{} : Box(boxes[0]);
}

TEST(DetailMask, ThreeChannelSumsWrap) {
  auto image = TexturedCells(4, 4, {{0, 0}});
  std::vector<uint8_t> mask;
  ASSERT_TRUE(ComputeDetailMask(*image, &mask));
  ASSERT_EQ(mask.size(), 1u);
  EXPECT_EQ(mask[0], 125);  // 3 x 127 = 381 modulo 256
  auto weak = TexturedCells(8, 4, {{1, 0}}, true);
  mask.clear();  // the detail adds to what the mask holds
  ASSERT_TRUE(ComputeDetailMask(*weak, &mask));
  EXPECT_EQ(mask, (std::vector<uint8_t>{0, 10}));
}

// In a mask one cell high (images 4 pixels high) a region can bridge at
// most five cells at or below the threshold.
TEST(AutoCrop, RegionsArePrunedJoinedAndPadded) {
  const std::vector<int> full = {0, 0, 199, 3};
  const struct {
    const char* name;
    std::vector<int> xs;
    std::vector<int> box;
  } cases[] = {
      {"no detail", {}, full},
      {"three cells are pruned", {10, 14, 18}, full},
      {"four cells are kept and padded by 3", {10, 14, 18, 22}, {28, 0, 103, 3}},
      {"a gap of 5 joins", {10, 11, 17, 18}, {28, 0, 87, 3}},
      {"a gap of 6 splits into two small regions", {10, 11, 18, 19}, full},
  };
  for (const auto& c : cases) {
    auto image = TexturedCells(200, 4, Row(0, c.xs));
    EXPECT_EQ(SingleBox(*image), c.box) << c.name;
  }
  // Without single_box the full image comes first.
  auto image = TexturedCells(200, 4, Row(0, {10, 14, 18, 22}));
  std::vector<ContentBox> boxes;
  ASSERT_TRUE(AutoCropHaar(&image->buffer, {}, false, &boxes));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Box(boxes[0]), full);
  EXPECT_EQ(boxes[0].pixel_count, 0);
  EXPECT_EQ(boxes[1].pixel_count, 4);
}

TEST(AutoCrop, FacesWeighFiveTimesAndArePreferred) {
  // Four weak cells (10 each, below 24) count only inside a face box; the
  // detector box grows by a quarter on each side.
  auto weak = TexturedCells(200, 4, Row(0, {10, 14, 18, 22}), true);
  EXPECT_EQ(SingleBox(*weak), (std::vector<int>{0, 0, 199, 3}));
  EXPECT_EQ(SingleBox(*weak, {pictorn_test::DetectorBoxFace(45, 0, 85, 4)}), (std::vector<int>{28, 0, 103, 3}));
  // Two regions: both without faces, only the one touching the face with.
  std::vector<Cell> cells = Row(0, {2, 6, 10, 14, 30, 34, 38, 42});
  auto two = TexturedCells(200, 4, cells);
  EXPECT_EQ(SingleBox(*two), (std::vector<int>{0, 0, 183, 3}));
  CompactFaceParams landmark_face;
  auto* box = landmark_face.mutable_bounding_box();
  box->mutable_corner1()->set_x(150);
  box->mutable_corner1()->set_y(1);
  box->mutable_corner2()->set_x(160);
  box->mutable_corner2()->set_y(2);
  EXPECT_EQ(SingleBox(*two, {landmark_face}), (std::vector<int>{108, 0, 183, 3}));
}

TEST(AutoCrop, SizesFacesWithoutBoxesAndUnusableBoxes) {
  auto thin = TexturedCells(1, 1000, {});
  std::vector<ContentBox> boxes = {ContentBox{1, 2, 3, 4, 5}};
  EXPECT_FALSE(AutoCropHaar(&thin->buffer, {}, true, &boxes));
  EXPECT_EQ(boxes[0].pixel_count, 5);  // untouched
  auto tiny = TexturedCells(3, 2, {});
  EXPECT_EQ(SingleBox(*tiny), (std::vector<int>{0, 0, 2, 1}));
  auto large = TexturedCells(1000, 600, Row(20, {10, 14, 18, 22}));
  EXPECT_EQ(SingleBox(*large).size(), 4u);  // analysed at 800 x 480
  pictorn_test::LogCapture log;
  auto image = TexturedCells(64, 64, {});
  CompactFaceParams huge = pictorn_test::DetectorBoxFace(-2000000000, -2000000000, 2000000000, 2000000000);
  CompactFaceParams inverted = pictorn_test::DetectorBoxFace(60, 60, 2, 2);
  EXPECT_EQ(SingleBox(*image, {CompactFaceParams(), huge, inverted}), (std::vector<int>{0, 0, 63, 63}));
  EXPECT_NE(log.Drain().find("No bounding box: 0 of 3"), std::string::npos);
}

TEST(AutoCrop, LargeRegionsNeedNoDeepStack) {
  // Every one of the 100 x 100 mask cells is textured: one region of 10,000
  // cells, grown on a thread with a 64 KiB stack.
  std::vector<Cell> cells;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) cells.push_back({x, y});
  }
  auto image = TexturedCells(400, 400, cells);
  struct Job {
    PixelBytes* image;
    std::vector<ContentBox> boxes;
    bool ok = false;
  } job{image.get(), {}, false};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr,
                           [](void* arg) -> void* {
                             Job* j = static_cast<Job*>(arg);
                             j->ok = AutoCropHaar(&j->image->buffer, {}, false, &j->boxes);
                             return nullptr;
                           },
                           &job),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  ASSERT_TRUE(job.ok);
  ASSERT_EQ(job.boxes.size(), 1u);  // the region duplicates the full box
  EXPECT_EQ(Box(job.boxes[0]), (std::vector<int>{0, 0, 399, 399}));
}

}  // namespace
}  // namespace orvane_editing_mobile
