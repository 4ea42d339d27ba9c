// The globe in the engine's own frame: the engine started with the product's
// GL renderer on a Mesa context over the written Andorra map, a map view
// made through the client and switched to the globe. The earth's texture
// covers the disc under the screen centre, east to the right, the halo's
// (one blue) shows just outside the disc, and the frame's corner shows
// neither.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Camera/ViewFrustum.h"
#include "Engine/JSR293/MapService.h"
#include "WorldMap/jpeg_fixture.h"
#include "gl_frame_host.h"
#include "support/clock_calls.h"

namespace jsr_test {
namespace {

const int kWidth = 320, kHeight = 240;
const double kDegToRad = 3.14159265358979 / 180;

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
  // The earth's texture runs east from longitude 0 at its left edge: the
  // eastern half of the world red, the western green; the halo one blue.
  void SaveTextures() {
    Save(worldmap_test::PatternJpeg(64, 16, [](int32 x, int32, uint8* rgb) {
           const bool east = x < 32;
           rgb[0] = east ? 220 : 0, rgb[1] = east ? 0 : 220, rgb[2] = 0;
         }),
         phone + "Data/Res/earth.stx");
    Save(SolidPng(16, 16, 0, 0, 230), phone + "Data/Res/atm_128.stx");
  }
  // A map view over Andorra switched to the globe, seen from 40,000 km
  // (between the globe altitude and the camera's highest) with the given
  // heading (degrees).
  CMapService* ShowGlobe(double heading) {
    CMapService* service = client().CreateMapService(nullptr);
    EXPECT_NE(nullptr, service);
    if (!service) return nullptr;
    EXPECT_EQ(0, service->AttachRenderingArea(context.get(), 0));
    EXPECT_EQ(1, service->SetMap(kMapId));
    server->SetCurrentMapService(service);
    EXPECT_EQ(0, service->StartRendering(false, nullptr));
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, 2500), nullptr, nullptr, -1,
                         vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(10);
    EXPECT_TRUE(scene().SetGlobeMode(true));
    CMapController* mc = scene().GetMapController();
    EXPECT_NE(nullptr, mc);
    if (!mc) return nullptr;
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, 40000000), &heading, nullptr,
                         -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(5);
    EXPECT_TRUE(mc->IsAboveAltitudeThreshold()) << mc->GetAltitude() << " " << mc->GetGlobeAltitude();
    EXPECT_TRUE(scene().IsGlobeMode());
    return service;
  }
};

TEST_F(GlobeFrameTest, TheGlobeShowsTheEarthWithItsHaloInSpace) {
  // The textures are read at the globe's first frame.
  SaveTextures();
  ASSERT_NE(nullptr, ShowGlobe(0.0));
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

namespace jsr_test {
namespace {

// The wall clock at a chosen instant (microseconds since 1970, UTC) from
// the moment it is set, going on in real time; put back when it goes.
class WallClockAt {
 public:
  explicit WallClockAt(int64 instant) {
    Base() = instant;
    Start() = std::chrono::steady_clock::now();
    wayline_test::SetNowFunction(&Read);
  }
  ~WallClockAt() { wayline_test::SetNowFunction(nullptr); }

 private:
  static int64 Read() {
    return Base() + std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Start()).count();
  }
  static int64& Base() {
    static int64 base = 0;
    return base;
  }
  static std::chrono::steady_clock::time_point& Start() {
    static std::chrono::steady_clock::time_point start;
    return start;
  }
};

// The globe is lit by the sun of the hour over Andorra: at noon (UTC, the
// sun in the south) the southern half of the disc is bright and the
// northern dark; at 6 in the morning of the same January day (the sun
// still below the eastern horizon) the eastern rim is bright and the
// western dark. Both halves carry the same brightness in the texture (the
// east red, the west green).
TEST_F(GlobeFrameTest, TheGlobeIsLitByTheSunOfTheHour) {
  SaveTextures();
  const struct {
    int64 instant;
    const char* picture;
  } hours[] = {{1799064000000000, "globe_frame_noon.png"}, {1799042400000000, "globe_frame_morning.png"}};
  int32 lit[2][2] = {};
  for (int k = 0; k < 2; ++k) {
    WallClockAt clock(hours[k].instant);
    CMapService* service = ShowGlobe(0.0);
    ASSERT_NE(nullptr, service);
    Frames(5);
    testing_graphics::DumpFramebuffer(*gl, hours[k].picture);
    const int r = scene().GetWorldMap().sphere.ScreenRadius();
    ASSERT_GT(r, 20);
    const int cx = kWidth / 2, cy = kHeight / 2;
    if (k == 0) {
      // On the eastern (red) side: south below the centre, north above.
      lit[k][0] = Channel(Pixel(cx + r / 4, cy + 3 * r / 5), 0);
      lit[k][1] = Channel(Pixel(cx + r / 4, cy - 3 * r / 5), 0);
    } else {
      lit[k][0] = Channel(Pixel(cx + 4 * r / 5, cy), 0);
      lit[k][1] = Channel(Pixel(cx - 4 * r / 5, cy), 1);
    }
    client().ReleaseMapService(service);
  }
  EXPECT_GT(lit[0][0], lit[0][1] * 3 / 2) << "noon: south " << lit[0][0] << ", north " << lit[0][1];
  EXPECT_GT(lit[1][0], lit[1][1] * 3 / 2) << "morning: east " << lit[1][0] << ", west " << lit[1][1];
}

// The globe turns with the map's heading: looking east, east is at the top.
TEST_F(GlobeFrameTest, TheGlobeTurnsWithTheMapHeading) {
  SaveTextures();
  ASSERT_NE(nullptr, ShowGlobe(90.0));
  ASSERT_NEAR(90.0, scene().GetMapController()->GetCamera().GetAngle(C3DCamera::eAxeY) / kDegToRad, 0.5);
  testing_graphics::DumpFramebuffer(*gl, "globe_frame_east_up.png");
  const int r = scene().GetWorldMap().sphere.ScreenRadius();
  ASSERT_GT(r, 20);
  const int cx = kWidth / 2, cy = kHeight / 2;
  for (const vec2i& p : {vec2i(cx, cy - r / 2), vec2i(cx - r / 2, cy - r / 3), vec2i(cx + r / 2, cy - r / 3)})
    EXPECT_TRUE(Dominant(Pixel(p.x, p.y), 0)) << "east at " << p.x << "," << p.y << ": " << std::hex << Pixel(p.x, p.y);
  for (const vec2i& p : {vec2i(cx, cy + r / 2), vec2i(cx - r / 2, cy + r / 3), vec2i(cx + r / 2, cy + r / 3)})
    EXPECT_TRUE(Dominant(Pixel(p.x, p.y), 1)) << "west at " << p.x << "," << p.y << ": " << std::hex << Pixel(p.x, p.y);
}

// The globe's eye distance follows the map camera: its own field of view,
// the altitude above the globe altitude against the camera's highest.
TEST_F(GlobeFrameTest, TheGlobeEyeFollowsTheMapCamerasViewAndAltitudeRange) {
  SaveTextures();
  ASSERT_NE(nullptr, ShowGlobe(0.0));
  CMapController& mc = *scene().GetMapController();
  const CViewFrustum* frustum = mc.GetCamera().GetFrustum();
  ASSERT_NE(nullptr, frustum);
  const double T = mc.GetGlobeAltitude(), A = mc.GetAltitude(), top = mc.GetCamera().GetPositionLimit(4);
  ASSERT_GT(top, A);
  const double f = (frustum->GetUp() + frustum->GetDown()) / 2 * kDegToRad;
  const double a = 3.14159265358979 * (2 * T * std::tan(f)) / 36000000.0, R = 50.0;
  const double expected = R * std::cos(a) + R * std::sin(a) / std::tan(f) + (A - T) / (top - T) * 400.0;
  EXPECT_NEAR(expected, scene().GetWorldMap().sphere.EyeDistance(), 1e-3 * expected);
}

}  // namespace
}  // namespace jsr_test
