// A map service made through the service client lays out its on-map
// elements with the fonts of the engine's GL renderer on a surfaceless
// Mesa context.
#include <gtest/gtest.h>

#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneVBOScene.h"
#include "map_service_gl_fixture.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "MapControlsApi.h"
#include "Platform/Periphery/ApiString.h"

#include <cstdio>
#include <fstream>

namespace engine_test {
namespace {

TEST_F(EngineGLTest, AMapServiceLaysOutItsElementsWithTheGLRenderersFonts) {
  ASSERT_TRUE(StartOverAndorra());
  MakeResourceFiles();
  CMapService* s = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0));
  // The same measurements made on the renderer by hand.
  IEngineRenderer& r = glRenderer();
  const double density = r.GetDensityFactor();
  IEngineRenderer::TFont font;
  font.hAlign = 1;
  font.vAlign = 8;
  font.size = CMapService::FontSizeFor(density, 11);
  r.SetFont(font);
  const std::u16string rateText = u"Frame rate 1000.00";
  const int32 rateWidth = r.GetTextWidth(rateText.c_str(), int32(rateText.size()), nullptr, 0);
  const int32 rateHeight = r.GetLineHeight();
  font.size = CMapService::FontSizeFor(density, 9);
  r.SetFont(font);
  const int32 barWidth = r.GetTextWidth(u"9999 km", 7, nullptr, 0);
  const int32 barHeight = int32(double(r.GetLineHeight()) * 1.5);
  ASSERT_GT(rateWidth, 0);
  ASSERT_GT(rateHeight, 0);
  EXPECT_GT(rateWidth, barWidth) << "the longer text in the larger font";
  int32 area[4];
  s->GetElementArea(CMapService::kFrameRate, area);
  EXPECT_EQ((std::vector<int32>{10, 100, rateWidth, rateHeight}), std::vector<int32>(area, area + 4));
  s->GetElementArea(CMapService::kScaleBar, area);
  EXPECT_EQ((std::vector<int32>{10, 100 + rateHeight + 10, barWidth, barHeight}), std::vector<int32>(area, area + 4));
  s->GetElementArea(CMapService::kCompass, area);
  const int32 side = int32(64.0 * density);
  EXPECT_EQ((std::vector<int32>{10, 100 + rateHeight + 10 + barHeight + 10, side, side}),
            std::vector<int32>(area, area + 4));
  s->DetachRenderingArea();
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

// Whether the file begins with the PNG signature and an IHDR of w x h.
bool IsPngOf(const std::string& path, uint32 w, uint32 h) {
  std::ifstream f(path, std::ios::binary);
  unsigned char head[24] = {};
  if (!f.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
  auto be = [&](int at) { return uint32(head[at]) << 24 | uint32(head[at + 1]) << 16 | uint32(head[at + 2]) << 8 | head[at + 3]; };
  return be(16) == w && be(20) == h;
}

class MapServiceGLTest : public MapServiceGLFixture {
 protected:
  // The share of the map's street points inside w x h whose pixel is not
  // the land's colour, and how many there were.
  double StreetInk(CMapService* s, int w, int h, int& count) {
    const uint32 land = scene().GetColorCache()[CSceneVBOScene::kAreaColours] & 0xFFFFFF;
    int ink = 0;
    count = 0;
    for (const osmmap::Record& r : map->records)
      for (const auto& p : r.points) {
        const vec2i q = OnScreen(s, p.first, p.second);
        if (q.x < 2 || q.y < 2 || q.x >= w - 2 || q.y >= h - 2) continue;
        ++count;
        ink += (Pixel(q.x, q.y) & 0xFFFFFF) != land;
      }
    return count ? double(ink) / count : 0;
  }
  std::string Picture(const char* name) {
    return testing_graphics::DumpDir() + name;
  }
  int32 Save(CMapService* s, const std::string& path, int32 w, int32 h) {
    tq7PWString name(path.c_str());
    const int32 rect[4] = {0, 0, w, h};
    const int32 result = s->SaveScreenshot(name.GetString(), rect, nullptr);
    std::printf("picture: %s\n", path.c_str());
    return result;
  }
};

TEST_F(MapServiceGLTest, AServiceDrawsAndorraLaVellaAndKeepsThePlaceUnderTheCursorAcrossAReattach) {
  CMapService* s = StartService();
  ASSERT_NE(nullptr, s);
  // Without the start-up flight from space.
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  EXPECT_TRUE(s->IsRendering());
  // Andorra la Vella at street level under the centre of the surface.
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 1500);
  s->SetCenterEx(vella, nullptr, nullptr, -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  ASSERT_TRUE(Frame());
  // The map's layers show once the visible tiles are loaded.
  scene().UpdateMapLayersShown();
  ASSERT_TRUE(scene().ShowsMapLayers());
  ASSERT_TRUE(Frame());
  const vec2i centre = OnScreen(s, 152180, 4250630);
  EXPECT_NEAR(kWidth / 2, centre.x, 2);
  EXPECT_NEAR(kHeight / 2, centre.y, 2);
  int streets = 0;
  EXPECT_GT(StreetInk(s, kWidth, kHeight, streets), 0.8) << streets << " street points";
  EXPECT_GT(streets, 200);
  const std::string first = Picture("map_service_andorra_800x480.png");
  ASSERT_EQ(0, Save(s, first, kWidth, kHeight));
  EXPECT_TRUE(IsPngOf(first, kWidth, kHeight));

  // Turned by 30 degrees and tilted: the place stays under the pivot.
  const vec2i pivot(kWidth / 2, kHeight / 2);
  ASSERT_EQ(0, s->SetRotationAt(pivot, 30, 0));
  s->SetTiltAngle(60.0);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(30, s->GetRotation());
  EXPECT_NEAR(60.0, s->GetTiltAngle(), 0.01);
  const vec2i turned = OnScreen(s, 152180, 4250630);
  EXPECT_NEAR(pivot.x, turned.x, 3);
  EXPECT_NEAR(pivot.y, turned.y, 3);
  EXPECT_GT(StreetInk(s, kWidth, kHeight, streets), 0.7) << streets << " street points";
  ASSERT_EQ(0, Save(s, Picture("map_service_andorra_turned.png"), kWidth, kHeight));

  // The cursor on a place off the centre; detached, re-attached on a
  // 480 x 480 area of the surface.
  scene().ShowCursor(true);
  const vec2i cursor(560, 150);
  ASSERT_EQ(0, s->SetCursorScreenPosition(cursor, 0));
  tq7ApiImpl::TCoordinates before;
  ASSERT_EQ(0, s->GetCursorPosition(before));
  const int32 level = s->GetZoomLevel();
  s->DetachRenderingArea();
  EXPECT_FALSE(s->IsRendering());
  EXPECT_EQ(-1, s->GetZoomLevel()) << "no area";
  context->area[2] = 480;
  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  tq7ApiImpl::TCoordinates after;
  ASSERT_EQ(0, s->GetCursorPosition(after));
  EXPECT_NEAR(before.GetLatitude(), after.GetLatitude(), 0.00003);
  EXPECT_NEAR(before.GetLongitude(), after.GetLongitude(), 0.00003);
  vec2i at;
  ASSERT_EQ(0, s->GetCursorScreenPosition(at));
  EXPECT_NEAR(480.0 * cursor.x / kWidth, at.x, 1);
  EXPECT_NEAR(480.0 * cursor.y / kHeight, at.y, 1);
  EXPECT_EQ(level, s->GetZoomLevel());
  EXPECT_EQ(30, s->GetRotation());
  EXPECT_NEAR(60.0, s->GetTiltAngle(), 0.5);
  ASSERT_TRUE(Frame());
  EXPECT_GT(StreetInk(s, 480, 480, streets), 0.7) << streets << " street points";
  const std::string again = Picture("map_service_andorra_480x480.png");
  ASSERT_EQ(0, Save(s, again, 480, 480));
  EXPECT_TRUE(IsPngOf(again, 480, 480));
  s->StopRendering();
  s->Release();
}


// A 16-bit bitmap of one colour (5-6-5) in memory.
class Bitmap565 : public tq7Api::IBitmap {
 public:
  Bitmap565(int32 w, int32 h, uint16 colour) : width(w), height(h), bits(size_t(w) * size_t(h), colour) {}
  int32 GetWidth() const override { return width; }
  int32 GetHeight() const override { return height; }
  int32 GetFormat() const override { return 1; }
  int32 GetRowLength() const override { return width * 2; }
  void* GetBits() override { return bits.data(); }
  int32 width, height;
  std::vector<uint16> bits;
};

// The controls an application draws over its map on each frame: a filled
// and an outlined rectangle, a texture and a centred text.
struct ControlsPainter {
  CMapService* service;
  tq7Api::IMapControls* controls;
  uint32 texture;
  static void Paint(void* p) {
    auto* c = static_cast<ControlsPainter*>(p);
    tq7Api::IMapControls& m = *c->controls;
    m.SetScreenSpace(true);
    m.SetBlending(true);
    m.SetColor(0xFF0000FFu);  // red
    m.DrawRectangle(tq7Api::TScreenRect{20, 20, 100, 60}, 1);
    m.SetColor(0xFFFF0000u);  // blue
    m.DrawRectangle(tq7Api::TScreenRect{140, 20, 100, 60}, 0);
    m.SetColor(0xFFFFFFFFu);
    m.DrawTexture(int32(c->texture), tq7Api::TScreenRect{260, 20, 64, 64}, 1.0, 1.0);
    m.DrawText(tq7ApiImpl::TStringImpl("Controls"), 420, 50);
    m.SetBlending(false);
    m.SetScreenSpace(false);
  }
};

TEST_F(MapServiceGLTest, ControlsAreDrawnOverTheMapInTheLogicalScreen) {
  CMapService* s = StartService();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 1500);
  s->SetCenterEx(vella, nullptr, nullptr, -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  auto* controls = static_cast<tq7Api::IMapControls*>(s->QueryInterface(tq7Api::kMapControlsInterfaceId));
  ASSERT_NE(nullptr, controls);
  Bitmap565 green(16, 16, 0x07E0);
  ControlsPainter painter{s, controls, controls->LoadTexture(green)};
  ASSERT_NE(0xFFFFFFFFu, painter.texture);
  s->frameHook = &ControlsPainter::Paint;
  s->frameHookArg = &painter;
  ASSERT_TRUE(Frame());
  // Pixels as 0xBBGGRR: the filled rectangle red inside; the outline blue
  // on its edges and the map inside; the texture green.
  EXPECT_EQ(0x0000FFu, Pixel(70, 50));
  EXPECT_EQ(0x0000FFu, Pixel(21, 21));
  EXPECT_EQ(0xFF0000u, Pixel(140, 50));
  EXPECT_EQ(0xFF0000u, Pixel(190, 20));
  EXPECT_EQ(0xFF0000u, Pixel(239, 50));
  EXPECT_NE(0xFF0000u, Pixel(190, 50)) << "an outline only";
  EXPECT_EQ(0x00FF00u, Pixel(292, 52));
  // The text: dark ink and its red outline around (420, 50).
  int dark = 0, red = 0;
  for (int y = 35; y < 65; ++y)
    for (int x = 360; x < 480; ++x) {
      const uint32 p = Pixel(x, y);
      dark += (p & 0xFFFFFF) == 0;
      red += (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p >> 16) < 0x40;
    }
  EXPECT_GT(dark, 20);
  EXPECT_GT(red, 20);
  // The frame as drawn, controls included (a screenshot is taken before
  // the application's drawing).
  testing_graphics::DumpFramebuffer(*gl, "map_controls.png");
  s->frameHook = nullptr;
  EXPECT_EQ(1, controls->DeleteTexture(int32(painter.texture)));
  s->StopRendering();
  s->Release();
}

}  // namespace
}  // namespace engine_test
