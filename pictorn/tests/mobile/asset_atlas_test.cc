/*
 * Checks that looks of equal size are packed left to right into one RGBA atlas, and that a look
 * left out still keeps its slot. Each look is filled with a single value, so one byte of a pixel
 * tells its source.
 */
#include <gtest/gtest.h>

#include <string>

#include "editing/mobile/jni/asset_loader.h"
#include "log_capture.h"

namespace {

using orvane_editing_mobile_jni::BuildLookAtlas;
using orvane_editing_mobile_jni::DecodedLook;
using pictorn_test::LogCapture;

DecodedLook Look(unsigned w, unsigned h, uint8_t value) {
  DecodedLook look;
  look.width = w;
  look.height = h;
  look.rgba.assign(static_cast<size_t>(w) * h * 4, value);
  return look;
}

TEST(LookAtlas, LooksSideBySideAndMisfitsLeftOut) {
  std::vector<DecodedLook> looks = {Look(2, 3, 1), Look(2, 3, 2), Look(5, 3, 3), Look(0, 0, 0), Look(2, 3, 5)};
  int w = 0, h = 0;
  std::vector<uint8_t> atlas;
  LogCapture capture;
  ASSERT_TRUE(BuildLookAtlas(looks, &w, &h, &atlas));
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 3);
  ASSERT_EQ(atlas.size(), 10u * 3 * 4);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Slots are 2 pixels wide, so x / 2 is the slot; slots 2 and 3 stay zero.
      const uint8_t want[] = {1, 2, 0, 0, 5};
      EXPECT_EQ(atlas[(y * 10 + x) * 4], want[x / 2]) << x << "," << y;
    }
  }
  const std::string log = capture.Drain();
  EXPECT_NE(log.find("Look 2 is 5x3, not 2x3"), std::string::npos) << log;
  EXPECT_NE(log.find("Look 3 is 0x0"), std::string::npos) << log;

  // The first look sets the slot size, so an empty one fails the whole atlas.
  looks[0] = Look(0, 0, 0);
  EXPECT_FALSE(BuildLookAtlas(looks, &w, &h, &atlas));
}

}  // namespace
