// Frames of the product started as the host starts it: the common UI's
// engine initializer with the product's GL renderer, the host's map screen
// (a headless Mesa context of the screen's size) handed to the
// augmented-reality controller, which makes the main map service on it; the
// host's timer drives the frames, which are read back from the context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "common_ui_frame_host.h"

namespace {

class CommonUiFrameTest : public wayline_test::CommonUiFrameHost {
 protected:
  static bool IsRoad(uint32 p) {
    const int r = int(p & 0xFF), g = int(p >> 8 & 0xFF), b = int(p >> 16 & 0xFF);
    return r > 150 && g > 80 && g < 170 && b < 80;
  }
  int RoadPixels() const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += IsRoad(Pixel(x, y));
    return n;
  }
  // Pixels of the map's land colour (each channel within 8).
  int LandPixels() const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32 p = Pixel(x, y);
        n += std::abs(int(p & 0xFF) - 240) <= 8 && std::abs(int(p >> 8 & 0xFF) - 255) <= 8 &&
             std::abs(int(p >> 16 & 0xFF) - 226) <= 8;
      }
    return n;
  }
  int NonBlack() const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += (Pixel(x, y) & 0xFFFFFF) != 0;
    return n;
  }
};

// The engine started without a GL context of the host: the scene draws on
// the rendering area of the main map service, and the first frames of the
// place the view is set to show the map of Andorra la Vella with the layers
// of the camera's altitude (its land and its streets); after an animated
// zoom in, the layers of the altitude the zoom ends at are shown.
TEST_F(CommonUiFrameTest, TheMainMapServiceDrawsAndorraAndItsStreetsAtStartAndAfterAZoom) {
  CMapService* ms = static_cast<CMapService*>(main);
  ASSERT_NE(nullptr, Engine()->GetRenderer());
  EXPECT_EQ(ms->GetRenderingArea(), Scene()->GetGLContext());
  EXPECT_EQ(1, ms->SetMap(20));
  ms->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 1000), nullptr, nullptr, -1, vec2i(kW / 2, kH / 2), 0,
                  nullptr);
  Frames(20);
  testing_graphics::DumpFramebuffer(gl, "commonui_start_frame.png");
  EXPECT_GT(NonBlack(), kW * kH * 9 / 10) << LogText();
  EXPECT_GT(LandPixels(), kW * kH / 2) << "the map's land";
  EXPECT_GT(RoadPixels(), 1000) << "the streets of the start view, before any zoom or drag";

  const int32 level = ms->GetZoomLevel();
  ms->ZoomToLevelAnimated(level + 1, true);
  // (the camera's animation runs on the wall clock)
  for (int i = 0; i < 400 && (ms->GetZoomLevel() != level + 1 || RoadPixels() < 1000); ++i) Frames(1);
  Frames(5);
  testing_graphics::DumpFramebuffer(gl, "commonui_zoomed_frame.png");
  EXPECT_EQ(level + 1, ms->GetZoomLevel());
  EXPECT_GT(RoadPixels(), 1000) << "the streets round the centre are drawn";
}

}  // namespace
