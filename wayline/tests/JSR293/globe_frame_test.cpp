// The globe in the engine's own frame: the engine started with the product's
// GL renderer on a Mesa context over the written Andorra map, a map view
// made through the client and switched to the globe. The earth's texture
// covers the disc under the screen centre, east to the right, the halo's
// (one blue) shows just outside the disc, and the frame's corner shows
// neither.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "WorldMap/jpeg_fixture.h"
#include "gl_frame_host.h"

namespace jsr_test {
namespace {

const int kWidth = 320, kHeight = 240;

int Channel(uint32 c, int k) { return int((c >> (8 * k)) & 0xFF); }
// The channel k clearly above the other two.
bool Dominant(uint32 c, int k) {
  return Channel(c, k) > 60 && Channel(c, k) > 2 * Channel(c, (k + 1) % 3) && Channel(c, k) > 2 * Channel(c, (k + 2) % 3);
}

// A PNG of one colour (r, g, b), opaque.
std::vector<uint8_t> SolidPng(int32 w, int32 h, uint8 r, uint8 g, uint8 b) {
  tq7POffscreen img;
  EXPECT_TRUE(img.Create(w, h, 32, tq7POffscreen::clrTypeBGR, 1));
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x) {
      uint8* p = img.GetBits() + size_t(y) * img.GetLineSize() + 4 * size_t(x);
      p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }
  std::vector<uint8_t> out(size_t(w) * h * 4 + 4096);
  uint32 size = uint32(out.size());
  EXPECT_TRUE(img.SavePNGToMemory(out.data(), size));
  out.resize(size);
  return out;
}

void Save(const std::vector<uint8_t>& bytes, const std::string& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_TRUE(f.good()) << path;
}

class GlobeFrameTest : public GLFrameHost {
 protected:
  GlobeFrameTest() : GLFrameHost(kWidth, kHeight) {}
};

TEST_F(GlobeFrameTest, TheGlobeShowsTheEarthWithItsHaloInSpace) {
  // The textures are read at the globe's first frame.
  // The earth's texture runs east from longitude 0 at its left edge: the
  // eastern half of the world red, the western green.
  Save(worldmap_test::PatternJpeg(64, 16, [](int32 x, int32, uint8* rgb) {
         const bool east = x < 32;
         rgb[0] = east ? 220 : 0, rgb[1] = east ? 0 : 220, rgb[2] = 0;
       }),
       phone + "Data/Res/earth.stx");
  Save(SolidPng(16, 16, 0, 0, 230), phone + "Data/Res/atm_128.stx");
  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, 2500), nullptr, nullptr, -1,
                       vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(10);

  ASSERT_TRUE(scene().SetGlobeMode(true));
  CMapController* mc = scene().GetMapController();
  ASSERT_NE(nullptr, mc);
  // The view rises above the globe altitude.
  service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, mc->GetGlobeAltitude() * 1.5), nullptr, nullptr,
                       -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(5);
  ASSERT_TRUE(mc->IsAboveAltitudeThreshold()) << mc->GetAltitude() << " " << mc->GetGlobeAltitude();
  ASSERT_TRUE(scene().IsGlobeMode());
  Frames(5);
  testing_graphics::DumpFramebuffer(*gl, "globe_frame.png");
  const CWorldSphere& globe = scene().GetWorldMap().sphere;
  const int r = globe.ScreenRadius();
  ASSERT_GT(r, 20) << "the globe is seen";
  ASSERT_LT(r + 6, kWidth / 2) << "and its rim lies inside the frame";
  const int cx = kWidth / 2, cy = kHeight / 2;
  // Seen from above Andorra (longitude 1.5), longitude 0 runs just west of
  // the centre: east of it lies to the right.
  for (const vec2i& p : {vec2i(cx + r / 2, cy), vec2i(cx + r / 3, cy - r / 2), vec2i(cx + r / 3, cy + r / 2)})
    EXPECT_TRUE(Dominant(Pixel(p.x, p.y), 0)) << "east at " << p.x << "," << p.y << ": " << std::hex << Pixel(p.x, p.y);
  for (const vec2i& p : {vec2i(cx - r / 2, cy), vec2i(cx - r / 3, cy - r / 2), vec2i(cx - r / 3, cy + r / 2)})
    EXPECT_TRUE(Dominant(Pixel(p.x, p.y), 1)) << "west at " << p.x << "," << p.y << ": " << std::hex << Pixel(p.x, p.y);
  EXPECT_TRUE(Dominant(Pixel(cx + r + 3, cy), 2)) << "halo: " << std::hex << Pixel(cx + r + 3, cy);
  EXPECT_FALSE(Dominant(Pixel(2, 2), 0) || Dominant(Pixel(2, 2), 1) || Dominant(Pixel(2, 2), 2)) << "space: " << std::hex << Pixel(2, 2);
}

}  // namespace
}  // namespace jsr_test
