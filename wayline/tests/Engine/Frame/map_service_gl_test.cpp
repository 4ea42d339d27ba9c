// A map service made through the service client lays out its on-map
// elements with the fonts of the engine's GL renderer on a surfaceless
// Mesa context.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/ScaleBar.h"
#include "Engine/Managers/SceneVBOScene.h"
#include "map_service_gl_fixture.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Navigation/FollowCar.h"
#include "Engine/Navigation/NavigationArrow.h"
#include "Engine/Navigation/NavigationSys.h"
#include "support/gps_fix.h"
#include "MapControlsApi.h"
#include "MapCustomizationApi.h"
#include "Platform/Periphery/ApiString.h"
#include "support/car_archive.h"
#include "support/client_bitmap.h"
#include "support/frame_listener.h"
#include "support/generated_icons.h"
#include "support/clock_calls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
  // The compass square: 64 times the renderer's horizontal scale factor,
  // which on this screen is not its font and image density.
  const double scale = double(r.GetSizeUnitX());
  ASSERT_NE(int32(64.0 * density), int32(64.0 * scale));
  s->GetElementArea(CMapService::kCompass, area);
  const int32 side = int32(64.0 * scale);
  EXPECT_EQ((std::vector<int32>{10, 100 + rateHeight + 10 + barHeight + 10, side, side}),
            std::vector<int32>(area, area + 4));
  s->DetachRenderingArea();
}

// On a suspend the engine lets go of the fonts that it loaded from below
// the application's resource folder (the font file closed, the faces
// dropped) and stops its updates; a resume loads them again. Fonts read
// from the memory card are kept.
TEST_F(EngineGLTest, ASuspendReleasesTheResourceFoldersFontsAndAResumeLoadsThemAgain) {
  ASSERT_TRUE(StartOverAndorra());
  COpenGLRenderer& gl = glRenderer().GL();
  CFontManagerHW* fonts = gl.GetFontManager();
  ASSERT_NE(nullptr, fonts);
  ASSERT_NE(nullptr, gl.GetFontRenderer());
  ASSERT_FALSE(gl.GetFontRenderer()->LoadedFromResources()) << "read from the card";
  EXPECT_TRUE(engine->Suspend());
  EXPECT_FALSE(fonts->NeedsReload()) << "kept";
  engine->Resume();
  // A device whose second root is its own storage: the fonts come from
  // the resource folder.
  const tq7PWString root(phone.c_str());
  tq7PSystem::Get()->SetPaths(root.GetString(), root.GetLength(), false, root.GetString(), root.GetLength(), false);
  glRenderer().UnloadFonts();
  glRenderer().ReloadFonts();
  ASSERT_TRUE(gl.GetFontRenderer()->LoadedFromResources());
  const int32 width = glRenderer().GetTextWidth(u"9999 km", 7, nullptr, 0);
  ASSERT_GT(width, 0);
  ASSERT_FALSE(fonts->NeedsReload());
  ASSERT_TRUE(engine->IsAutoUpdateRunning());
  EXPECT_TRUE(engine->Suspend());
  EXPECT_TRUE(fonts->NeedsReload()) << "released until the resume";
  EXPECT_FALSE(engine->IsAutoUpdateRunning());
  engine->Resume();
  EXPECT_FALSE(fonts->NeedsReload()) << "loaded again";
  EXPECT_TRUE(engine->IsAutoUpdateRunning());
  EXPECT_EQ(width, glRenderer().GetTextWidth(u"9999 km", 7, nullptr, 0));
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
  // A started service rendering with the point at 1500 m over the middle
  // of the surface (null when it could not start).
  CMapService* RenderingAt(double latitude, double longitude) {
    CMapService* s = StartService();
    if (!s) return nullptr;
    EXPECT_EQ(0, s->StartRendering(false, nullptr));
    s->SetCenterEx(tq7ApiImpl::TCoordinates(latitude, longitude, 1500), nullptr, nullptr, -1,
                   vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    return s;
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
  ASSERT_TRUE(Frame());
  // The map's layers show once the visible tiles are loaded.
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

// Two views on one surface: a view that stops hands its camera, layers and
// styles back to its record and the engine holds none of them; the engine's
// timer runs on without a view; a second view then draws its own place, and
// the first one, started again and later re-attached, shows its place again.
TEST_F(MapServiceGLTest, AStoppedViewLeavesTheEngineWithoutItsCameraAndEachViewDrawsItsOwnPlace) {
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 1500), encamp(42.5347, 1.5804, 1500);
  CMapService* a = RenderingAt(vella.GetLatitude(), vella.GetLongitude());
  ASSERT_NE(nullptr, a);
  ASSERT_TRUE(Frame());
  CMapController* aCamera = engine->GetMapController();
  ASSERT_NE(nullptr, aCamera);
  a->StopRendering();
  EXPECT_EQ(nullptr, engine->GetMapController());
  EXPECT_EQ(nullptr, scene().GetLayerMgr());
  EXPECT_EQ(nullptr, scene().GetRenderStyleMgr());
  EXPECT_EQ(nullptr, scene().GetInfoTool());
  EXPECT_EQ(nullptr, engine->GetJSRServer()->GetCurrentMapService());
  for (int i = 0; i < 5; ++i) Tick(50);

  CMapService* b = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(0, b->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, b->SetMap(kAndorra));
  ASSERT_EQ(0, b->StartRendering(false, nullptr));
  b->SetCenterEx(encamp, nullptr, nullptr, -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  ASSERT_TRUE(Frame());
  EXPECT_NE(aCamera, engine->GetMapController()) << "the second view draws with its own camera";
  vec2i at = OnScreen(b, 158040, 4253470);
  EXPECT_NEAR(kWidth / 2, at.x, 2);
  EXPECT_NEAR(kHeight / 2, at.y, 2);
  int streets = 0;
  EXPECT_GT(StreetInk(b, kWidth, kHeight, streets), 0.7) << streets << " street points";
  EXPECT_GT(streets, 50);
  b->StopRendering();
  EXPECT_EQ(nullptr, engine->GetMapController());
  b->DetachRenderingArea();

  // Started again, the first view has its camera and place back.
  ASSERT_EQ(0, a->StartRendering(false, nullptr));
  EXPECT_EQ(aCamera, engine->GetMapController());
  EXPECT_NE(nullptr, scene().GetLayerMgr());
  ASSERT_TRUE(Frame());
  at = OnScreen(a, 152180, 4250630);
  EXPECT_NEAR(kWidth / 2, at.x, 2);
  EXPECT_NEAR(kHeight / 2, at.y, 2);
  EXPECT_GT(StreetInk(a, kWidth, kHeight, streets), 0.8) << streets << " street points";
  ASSERT_EQ(0, Save(a, Picture("map_service_restarted_view.png"), kWidth, kHeight));

  // Detached while rendering and attached again: the saved view comes back.
  a->DetachRenderingArea();
  EXPECT_EQ(nullptr, engine->GetMapController());
  EXPECT_EQ(nullptr, scene().GetLayerMgr());
  ASSERT_EQ(0, a->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(0, a->StartRendering(false, nullptr));
  ASSERT_TRUE(Frame());
  at = OnScreen(a, 152180, 4250630);
  EXPECT_NEAR(kWidth / 2, at.x, 2);
  EXPECT_NEAR(kHeight / 2, at.y, 2);
  EXPECT_GT(StreetInk(a, kWidth, kHeight, streets), 0.8) << streets << " street points";
  a->StopRendering();
  a->Release();
  b->Release();
  for (int i = 0; i < 3; ++i) Tick(50);
}

// A view detached without having rendered: the scene keeps none of its
// layers, styles or info tool, which go with the service.
TEST_F(MapServiceGLTest, AViewDetachedWithoutRenderingLeavesTheSceneWithoutItsLayers) {
  CMapService* s = StartService();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(s, engine->GetJSRServer()->GetCurrentMapService());
  ASSERT_NE(nullptr, scene().GetLayerMgr());
  s->DetachRenderingArea();
  EXPECT_EQ(nullptr, engine->GetMapController());
  EXPECT_EQ(nullptr, scene().GetLayerMgr());
  EXPECT_EQ(nullptr, scene().GetRenderStyleMgr());
  EXPECT_EQ(nullptr, scene().GetInfoTool());
  EXPECT_EQ(nullptr, engine->GetJSRServer()->GetCurrentMapService());
  s->Release();
  for (int i = 0; i < 3; ++i) Tick(50);
}


// A tap in the navigation view while the navigation engine reads no map
// of the view: the service attached to its surface, the view still and
// centred a few metres beside a named street of the town, the scene's info
// tool lists the address the service finds at the map centre, that street;
// outside the navigation view no address is asked for.
TEST_F(MapServiceGLTest, ATapInTheNavigationViewListsTheAddressAtTheMapCentre) {
  // the world map's land round the principality in the map's country, and
  // the map's entry in the installed maps under it: the service finds the
  // map by position
  wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::AndorraWorld(uint8_t(osmmap::Options().country)));
  CMapService* s = RenderingAt(42.5063, 1.5218);
  ASSERT_NE(nullptr, s);
  ASSERT_TRUE(InstallWrittenMap(kAndorra));
  // the longest piece of a named street within 600 map units of the town's
  // centre, and a point 4 map units to its left at its middle
  double longest = 0;
  std::u16string street;
  vec2i beside;
  for (const osmmap::Record& r : map->records) {
    if (r.name.empty()) continue;
    for (size_t i = 0; i + 1 < r.points.size(); ++i) {
      const double ax = r.points[i].first, ay = r.points[i].second;
      const double bx = r.points[i + 1].first, by = r.points[i + 1].second;
      const double mx = (ax + bx) / 2, my = (ay + by) / 2, length = std::hypot(bx - ax, by - ay);
      if (std::hypot(mx - 152180, my - 4250630) > 600 || length <= longest) continue;
      longest = length;
      street = r.name[0] >= u'0' && r.name[0] <= u'9' ? r.name.substr(1) : r.name;  // after the class digit
      beside = vec2i(int32(std::lround(mx - (by - ay) / length * 4)), int32(std::lround(my + (bx - ax) / length * 4)));
    }
  }
  ASSERT_GT(longest, 40);
  s->SetCenterEx(tq7ApiImpl::TCoordinates(beside.y / 100000.0, beside.x / 100000.0, 1500), nullptr, nullptr, -1,
                 vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  ASSERT_TRUE(Frame());
  for (int i = 0; i < 40 && scene().IsMapAnimating(); ++i) ASSERT_TRUE(Frame());
  ASSERT_FALSE(scene().IsMapAnimating()) << "the view is still";
  // a tap away from the centre
  const vec2i tap(40, kHeight - 40);
  auto tapAt = [&]() -> const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& {
    scene().SetCursorPosition(tap);
    EXPECT_TRUE(scene().CursorMove());
    return scene().GetInfoTool()->Landmarks();
  };
  EXPECT_EQ(0, tapAt().Count()) << "outside the navigation view";
  scene().SetNavigationView(true);
  const auto& picked = tapAt();
  ASSERT_EQ(1, picked.Count()) << "the address at the centre";
  const CJSRLandmark& address = *picked.At(0);
  const std::u16string name(address.GetName().GetBuffer(), address.GetName().GetLength());
  EXPECT_EQ(0u, name.find(street)) << std::string(street.begin(), street.end()) << " / "
                                   << std::string(name.begin(), name.end());
  EXPECT_LT(std::hypot(address.MapPosition().x - beside.x, address.MapPosition().y - beside.y), 30.0)
      << "on the street, a few metres from the centre";
  EXPECT_FALSE(scene().GetInfoTool()->IsStreetPicked()) << "not the navigation engine's street";
  s->StopRendering();
  s->Release();
}

// The cursor's own picture over Andorra la Vella: an icon of the icon
// database set through the view's customisation fills the 100 x 100 square
// round the cursor's place in the frame, and moves with the cursor.
TEST_F(MapServiceGLTest, TheCursorIconIsDrawnOnItsSquareAtTheCursor) {
  // The GL renderer's own screen overlays draw the cursor.
  manager.SetScreenOverlays(nullptr);
  CMapService* s = StartService();
  ASSERT_NE(nullptr, s);
  const uint32 kIcon = 0x32C8;  // drawn as red 0xC8, green 0x32, blue 0
  wayline_test::GeneratedIcons icons({kIcon});
  ASSERT_TRUE(icons.ok);
  const uint32 colour = wayline_test::GeneratedIcons::PixelOf(kIcon) & 0xFFFFFFu;
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  s->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 1500), nullptr, nullptr, -1,
                 vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  scene().ShowCursor(true);
  auto* custom = static_cast<tq7Api::IMapCustomization*>(s->QueryInterface(tq7Api::kMapCustomizationInterfaceId));
  ASSERT_NE(nullptr, custom);
  const tq7Api::TSize size{64, 64};
  custom->SetPositionCursorIcon(tq7Api::IconImpl(kIcon), size);
  auto countIn = [&](const vec2i& c, int32 half) {
    int32 n = 0;
    for (int32 y = c.y - half; y <= c.y + half; ++y)
      for (int32 x = c.x - half; x <= c.x + half; ++x) n += Pixel(x, y) == colour;
    return n;
  };
  for (const vec2i cursor : {vec2i(300, 200), vec2i(560, 330)}) {
    SCOPED_TRACE(cursor.x);
    ASSERT_EQ(0, s->SetCursorScreenPosition(cursor, 0));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(91 * 91, countIn(cursor, 45)) << "the square is the icon's colour";
    for (const vec2i off : {vec2i(-56, 0), vec2i(56, 0), vec2i(0, -56), vec2i(0, 56)})
      EXPECT_NE(colour, Pixel(cursor.x + off.x, cursor.y + off.y)) << off.x << "," << off.y;
  }
  EXPECT_EQ(0, countIn(vec2i(300, 200), 45)) << "the old place shows the map again";
  s->StopRendering();
  s->Release();
}

// The controls an application draws over its map on each frame: a filled
// and an outlined rectangle, a texture and a centred text.
struct ControlsPainter {
  CMapService* service;
  tq7Api::IMapControls* controls;
  uint32 texture;
  std::unique_ptr<wayline_test::FrameListener> frames;
  // The controls of the service with a texture of the bitmap, drawn on each
  // of its frames from now on (false: no controls or no texture).
  bool Hook(wayline_test::ClientBitmap& bitmap) {
    controls = static_cast<tq7Api::IMapControls*>(service->QueryInterface(tq7Api::kMapControlsInterfaceId));
    if (!controls) return false;
    texture = controls->LoadTexture(bitmap);
    frames.reset(new wayline_test::FrameListener(*service, [this] { Paint(this); }));
    return texture != 0xFFFFFFFFu;
  }
  // The drawing stops, the texture goes, the service stops and goes.
  void Unhook() {
    frames.reset();
    EXPECT_EQ(1, controls->DeleteTexture(int32(texture)));
    service->StopRendering();
    service->Release();
  }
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
  CMapService* s = RenderingAt(42.5063, 1.5218);
  ASSERT_NE(nullptr, s);
  wayline_test::ClientBitmap green(16, 16, 1);  // 16 bits (5-6-5) of one colour
  green.Fill(0x07E0);
  ControlsPainter painter{s, nullptr, 0xFFFFFFFFu, nullptr};
  ASSERT_TRUE(painter.Hook(green));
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
  painter.Unhook();
}


// The same controls with the screen turned a quarter (orientation 1): the
// engine's viewport is turned (480 x 800 on the 800 x 480 surface) and its
// renderer turns the map and the screen space onto the surface. The controls
// convert a logical point to the turned viewport's device point, which the
// renderer's turn brings back onto the same surface pixel: the application's
// rectangles stay where it put them, its text's letters turn with the map.
TEST_F(MapServiceGLTest, ControlsFollowAQuarterTurnedScreen) {
  CMapService* s = RenderingAt(42.5063, 1.5218);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->GetPreferences()->SetScreenOrientation(1));
  wayline_test::ClientBitmap green(16, 16, 1);  // 16 bits (5-6-5) of one colour
  green.Fill(0x07E0);
  ControlsPainter painter{s, nullptr, 0xFFFFFFFFu, nullptr};
  ASSERT_TRUE(painter.Hook(green));
  ASSERT_TRUE(Frame());
  // The viewport turned: a logical (x, y) is the device point (y, 800 - x).
  EXPECT_EQ(vec2i(50, 800 - 70), s->RotatePoint(vec2i(70, 50), false));
  struct Probe {
    int x, y;
    uint32 colour;
  };
  for (const Probe& p : {Probe{70, 50, 0x0000FFu}, Probe{21, 21, 0x0000FFu}, Probe{140, 50, 0xFF0000u},
                         Probe{239, 50, 0xFF0000u}, Probe{292, 52, 0x00FF00u}})
    EXPECT_EQ(p.colour, Pixel(p.x, p.y)) << "logical " << p.x << " " << p.y;
  EXPECT_NE(0xFF0000u, Pixel(190, 50)) << "an outline only";
  // The text's letters run down the surface as the map's names do: its
  // dark ink is taller than wide around (420, 50).
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 360; x < 480; ++x)
      if ((Pixel(x, y) & 0xFFFFFF) == 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left) << "no text ink";
  EXPECT_GT(bottom - top, 2 * (right - left));
  EXPECT_NEAR(50, (top + bottom) / 2, 8);
  EXPECT_NEAR(420, (left + right) / 2, 8);
  testing_graphics::DumpFramebuffer(*gl, "map_controls_turned.png");
  painter.Unhook();
}

// The branding watermark over the map: drawn whole three seconds after it
// is shown, at half strength half a second later, gone at four seconds.
TEST_F(MapServiceGLTest, TheWatermarkIsDrawnWholeThenHalfThenNotAtAll) {
  const uint32 variant = tq7Platform::GetAppVariant();
  tq7Platform::SetAppVariant(0);
  wayline_test::SetNowFunction(&wayline_test::FakeClock::ReadSigned);
  CMapService* s = RenderingAt(42.5063, 1.5218);
  ASSERT_NE(nullptr, s);
  ASSERT_TRUE(Frame());
  struct AlphaProbe {
    CMapService* service;
    int32 alpha = -1;
    static void Read(void* p) {
      auto* probe = static_cast<AlphaProbe*>(p);
      probe->alpha = probe->service->GetWatermarkAlpha();
    }
  } probe{s};
  auto frames = std::make_unique<wayline_test::FrameListener>(*s, [&probe] { AlphaProbe::Read(&probe); });
  s->ShowWatermark();
  const uint64 shown = wayline_test::FakeClock::Read() / 1000;
  // One frame drawn exactly msAfter after the show.
  auto FrameAt = [&](uint64 msAfter) {
    const uint64 now = wayline_test::FakeClock::Read() / 1000;
    wayline_test::FakeClock::Advance(shown + msAfter - 1 - now);
    probe.alpha = -1;
    scene().SetRedrawFlags(3);
    Tick(1);
    pixels = gl->readPixels();
    return probe.alpha;
  };
  EXPECT_EQ(255, FrameAt(3000));
  const std::vector<uint8_t> whole = pixels;
  testing_graphics::DumpFramebuffer(*gl, "map_watermark_255.png");
  EXPECT_EQ(127, FrameAt(3500));
  const std::vector<uint8_t> half = pixels;
  testing_graphics::DumpFramebuffer(*gl, "map_watermark_127.png");
  EXPECT_EQ(0, FrameAt(4000));
  testing_graphics::DumpFramebuffer(*gl, "map_watermark_0.png");
  // Against the frame without it: the text's pixels near the bottom middle
  // change, half as much at half strength; nothing changes elsewhere.
  auto Change = [&](const std::vector<uint8_t>& with, int x0, int x1, int y0, int y1) {
    long total = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32 a = testing_graphics::PixelAt(with, kWidth, kHeight, x, y), b = Pixel(x, y);
        for (int shift = 0; shift < 24; shift += 8)
          total += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
      }
    return total;
  };
  const long wholeChange = Change(whole, 200, 600, kHeight - 80, kHeight);
  const long halfChange = Change(half, 200, 600, kHeight - 80, kHeight);
  EXPECT_GT(wholeChange, 2000);
  EXPECT_GT(halfChange, wholeChange * 3 / 10);
  EXPECT_LT(halfChange, wholeChange * 7 / 10);
  EXPECT_EQ(0, Change(whole, 0, kWidth, 0, kHeight - 120)) << "the map itself stays";
  frames.reset();
  s->StopRendering();
  s->Release();
  wayline_test::SetNowFunction(nullptr);
  tq7Platform::SetAppVariant(variant);
}

// The scale bar's text as a view's customisation sets it: its own font
// size, and placed at the bar's left end (0, also the default), its right
// end (2) or its middle (other values); it goes with the next set-up.
TEST_F(MapServiceGLTest, TheScaleBarTextTakesTheViewsFontAndPlace) {
  // East of the Andorra map: the world map's plain land around the bar.
  CMapService* s = RenderingAt(42.70, 1.95);
  ASSERT_NE(nullptr, s);
  const recti& v = glRenderer().GetViewportRect();
  const int d = int(glRenderer().GetDensityFactor() + 0.5f);
  const int x0 = v.left + int(CScaleBar::kMargin) * d, barY = v.bottom - int(CScaleBar::kMargin) * d;
  struct Ink {
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
  };
  // The dark text above the bar.
  auto Dark = [](uint32 p) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((p >> shift) & 0xFF) - 0x30) > 48) return false;
    return true;
  };
  auto TextInk = [&] {
    Ink ink;
    for (int y = barY - 80; y < barY - 3 * int(CScaleBar::kBarHeight) * d - 1; ++y)
      for (int x = 0; x < 400; ++x)
        if (Dark(Pixel(x, y))) {
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  };
  ASSERT_TRUE(Frame());
  tq7PAString text;
  uint8 bar = 0;
  ASSERT_TRUE(scene().GetScaleBarText(glRenderer().GetDisplayDensity(), 0, true, text, bar, CScaleBar::kMaxBarPixels));
  const Ink plain = TextInk();
  ASSERT_GE(plain.right, plain.left) << "no scale text";
  EXPECT_NEAR(x0, plain.left, 3) << text.GetString();
  struct Case {
    int32 font, align;
    int place;  // 0 left end, 1 middle, 2 right end
  };
  for (const Case& c : {Case{20, 2, 2}, Case{20, 7, 1}, Case{20, 0, 0}}) {
    s->Customization().SetScaleBarText(c.font, c.align);
    ASSERT_TRUE(Frame());
    const Ink ink = TextInk();
    ASSERT_GE(ink.right, ink.left) << c.align;
    EXPECT_GT(ink.bottom - ink.top, (plain.bottom - plain.top) * 3 / 2) << "the larger font, " << c.align;
    const int expected = c.place == 0 ? x0 : (c.place == 1 ? x0 + bar / 2 : x0 + bar);
    const int measured = c.place == 0 ? ink.left : (c.place == 1 ? (ink.left + ink.right) / 2 : ink.right);
    EXPECT_NEAR(expected, measured, 4) << c.align;
  }
  s->Customization().SetScaleBarText(20, 2);
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "map_scale_bar_text.png");
  s->StopRendering();
  s->Release();
}

// Night colours through the view's preferences: at once, or over a
// transition the frames advance on the engine's clock; the map's colours
// follow the view's level.
TEST_F(MapServiceGLTest, NightColoursDarkenTheMapAtOnceOrOverTheirTransition) {
  CMapService* s = RenderingAt(42.5063, 1.5218);
  ASSERT_NE(nullptr, s);
  // The mean of the frame's red, green and blue.
  auto Brightness = [&] {
    double sum = 0;
    for (int y = 0; y < kHeight; y += 4)
      for (int x = 0; x < kWidth; x += 4) {
        const uint32 p = Pixel(x, y);
        sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
      }
    return sum / (3.0 * (kWidth / 4) * (kHeight / 4));
  };
  ASSERT_TRUE(Frame());
  const double day = Brightness();
  TLayerHost& host = *scene().GetLayerMgr()->Host();
  s->GetPreferences()->SetNightColors(true, 0);
  EXPECT_EQ(256, host.transition);
  EXPECT_TRUE(host.nightMode);
  ASSERT_TRUE(Frame());
  const double night = Brightness();
  testing_graphics::DumpFramebuffer(*gl, "map_night_colours.png");
  EXPECT_LT(night, day - 30) << "day " << day << " night " << night;
  // Back to day over two seconds: half way after one.
  s->GetPreferences()->SetNightColors(false, 2000);
  EXPECT_TRUE(host.nightTransitionRunning);
  EXPECT_EQ(256, host.transition) << "it starts from where it is";
  Tick(1000);
  scene().SetRedrawFlags(3);
  Tick(1);
  pixels = gl->readPixels();
  EXPECT_NEAR(128, host.transition, 4);
  const double half = Brightness();
  EXPECT_GT(half, night + 10);
  EXPECT_LT(half, day - 10);
  for (int i = 0; i < 100 && host.nightTransitionRunning; ++i) {
    scene().SetRedrawFlags(3);
    Tick(50);
  }
  ASSERT_TRUE(Frame());
  EXPECT_EQ(0, host.transition);
  EXPECT_FALSE(host.nightTransitionRunning);
  EXPECT_NEAR(day, Brightness(), 2.0);
  // Already day with nothing running: no new transition.
  s->GetPreferences()->SetNightColors(false, 2000);
  EXPECT_FALSE(host.nightTransitionRunning);
  s->StopRendering();
  s->Release();
}

// The map service's frame-rate text, while shown, keeps its place free of
// labels: the label pass reserves its rectangle in the collision mask.
TEST_F(MapServiceGLTest, TheShownFrameRateTextKeepsLabelsAway) {
  CMapService* s = StartService();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  s->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 1500), nullptr, nullptr, -1, vec2i(kWidth / 2, kHeight / 2),
                 0, nullptr);
  const int32 area[4] = {40, 300, 240, 120};  // x, y, width, height
  s->SetElementArea(2, area);
  TLabelMask& mask = scene().GetLabelMgr()->GetMask();
  auto covered = [&] {
    int cells = 0, marked = 0;
    for (int32 y = area[1]; y < area[1] + area[3]; y += 10)
      for (int32 x = area[0]; x < area[0] + area[2]; x += 10, ++cells) marked += mask.TestRect(recti(x, y, x + 4, y + 4));
    return double(marked) / cells;
  };
  ASSERT_TRUE(Frame());
  const double hidden = covered();
  s->Preferences().SetScreenElementVisible(2, true);
  ASSERT_TRUE(s->IsScreenElementVisible(2));
  ASSERT_TRUE(Frame());
  EXPECT_EQ(1.0, covered()) << hidden;
  EXPECT_LT(hidden, 1.0) << "labels alone do not fill the rectangle";
  s->StopRendering();
  s->Release();
}

// A path an application put on the map service is drawn into the frame as
// a fill between two border edges, in the colours it was added with, while
// it is in view; out of view its link is dropped and nothing of it drawn.
TEST_F(MapServiceGLTest, APathOfTheServiceIsDrawnInItsColoursWhileInView) {
  CMapService* s = StartService();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  // street level over a latitude at the middle of the surface
  auto centreAt = [&](double latitude) {
    s->SetCenterEx(tq7ApiImpl::TCoordinates(latitude, 1.5218, 1500), nullptr, nullptr, -1,
                   vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  };
  centreAt(42.5063);
  // west to east through the centre of the surface (longitude, latitude)
  std::vector<vec2d> coordinates{{1.5150, 42.5063}, {1.5290, 42.5063}};
  CCoordListPath path(&coordinates, nullptr, false);
  const uint32 fill = 0xFFFF00FFu, border = 0xFF00FFFFu;  // magenta, yellow (red in the low byte)
  ASSERT_EQ(0, s->GetPaths().Add(&path, border, fill));
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "drawn_path_andorra.png");
  EXPECT_EQ(1u, path.GetVisibleLinks().size());
  // Across the line at points along it: the fill on the line, the border
  // on both sides of it, the map beyond.
  const vec2i west = OnScreen(s, 151500, 4250630), east = OnScreen(s, 152900, 4250630);
  ASSERT_NEAR(west.y, east.y, 1) << "the line runs across the screen";
  int filled = 0, bordered = 0, probes = 0;
  for (int x = 100; x < kWidth - 100; x += 50) {
    ++probes;
    const int y = west.y;
    filled += (Pixel(x, y) & 0xFFFFFF) == (fill & 0xFFFFFF);
    int above = 0, below = 0;
    for (int d = 1; d < 30; ++d) {
      above += (Pixel(x, y - d) & 0xFFFFFF) == (border & 0xFFFFFF);
      below += (Pixel(x, y + d) & 0xFFFFFF) == (border & 0xFFFFFF);
    }
    bordered += above > 0 && below > 0;
    EXPECT_NE(fill & 0xFFFFFF, Pixel(x, y - 60) & 0xFFFFFF) << x;
  }
  // (a label may lie over a few of them)
  EXPECT_GE(filled, probes - 2);
  EXPECT_GE(bordered, probes - 2);

  // The view moved away, north by 0.05 degrees: the link is dropped and no
  // pixel has the path's colours.
  centreAt(42.5563);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(path.GetVisibleLinks().empty());
  int coloured = 0;
  for (int y = 0; y < kHeight; y += 2)
    for (int x = 0; x < kWidth; x += 2) {
      const uint32 p = Pixel(x, y) & 0xFFFFFF;
      coloured += p == (fill & 0xFFFFFF) || p == (border & 0xFFFFFF);
    }
  EXPECT_EQ(0, coloured);
  // Back over it: taken into view again.
  centreAt(42.5063);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(1u, path.GetVisibleLinks().size());
  // (probes along the line: a road number's shield may stand on one of them)
  const int32 lineY = OnScreen(s, 151500, 4250630).y;
  int back = 0;
  for (int k = -5; k <= 5; ++k) back += (Pixel(kWidth / 2 + 20 + 20 * k, lineY) & 0xFFFFFF) == (fill & 0xFFFFFF);
  EXPECT_GE(back, 9);
  s->StopRendering();
  s->Release();
}


// The engine's start makes the arrow's following car; the scene's GL side
// hands it the renderer it draws with, on which the car makes the meshes of
// the archive it is given; the arrow then reports its own kind.
TEST_F(EngineGLTest, TheFollowingCarMakesItsModelOnTheScenesRenderer) {
  ASSERT_TRUE(StartOverAndorra());
  CNavigationArrow* arrow = scene().GetNavigationSys().GetArrow();
  auto* follow = dynamic_cast<CArrowFollowCar*>(arrow->GetFollowCar());
  ASSERT_NE(nullptr, follow);
  ASSERT_TRUE(Frame());
  CFollowCar* car = follow->GetCar();
  EXPECT_EQ(&glRenderer().GL(), car->GetRenderer());
  EXPECT_EQ(2, arrow->GetArrowKind()) << "no model yet";
  const std::string path = phone + "car.bundle";
  const car_archive::Bytes archive = car_archive::Bundle(car_archive::Archive(car_archive::Properties(car_archive::kCar)));
  wayline_test::WriteFile(path, std::vector<uint8>(archive.begin(), archive.end()));
  car->SetArchivePath(tq7PWString(path.c_str()));
  ASSERT_TRUE(car->Load());
  EXPECT_EQ(CFollowCar::kParts, car->GetMeshCount());
  EXPECT_TRUE(follow->IsModelLoaded());
  EXPECT_EQ(0, arrow->GetArrowKind()) << "the arrow's own kind";
  // Without a place from guidance the car is not moved and draws no part.
  follow->Update(vec2i(CNavigationArrow::kNone, CNavigationArrow::kNone));
  EXPECT_EQ(0, car->GetPartCount());
}


// The vehicle arrow is drawn with the scene's fade, as the sky and the map
// are: coming back from the camera view with the map faded over the
// camera's picture, the arrow comes in with the map, and is drawn in its
// icon's colour once the fade is over.
TEST_F(EngineGLTest, TheVehicleArrowFadesInWithTheMapAfterTheCameraView) {
  // the arrow's icons (solid colours) with the fixture's
  std::vector<uint32> ids = PoiCategoryIcons();
  for (uint32 id = 6019; id <= 6023; ++id) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (const std::string& base : {phone, card})
    ASSERT_TRUE(apiimpl_test::WriteIconDb(base + "Data/Res/Icon.db", ids));
  ASSERT_TRUE(StartOverAndorra());
  TestView& v = *views.back();
  CNavigationSys& nav = scene().GetNavigationSys();
  ASSERT_TRUE(nav.InitGpsAndNav(kAndorra));
  AttachPositions();
  const int64 t = int64(1554642000) * 1000000;
  positions.Deliver(wayline_test::MovingFix(42.5063, 1.5218, 0.0f, 0.0f, t));
  LookAt(152180, 4250630, 400.0f);
  ASSERT_TRUE(Frame());
  const vec2i at = nav.GetArrow()->GetMapPosition();
  ASSERT_NE(CNavigationArrow::kNone, at.x) << "the vehicle is placed";
  vec2i screen;
  ASSERT_TRUE(controller().GetCamera().TransformToScreenS(vec2i(at.x * 32, at.y * 32), screen));
  ASSERT_TRUE(screen.x > 4 && screen.y > 4 && screen.x < kWidth - 4 && screen.y < kHeight - 4) << screen.x;
  auto channelsApart = [](uint32 a, uint32 b) {
    int d = 0;
    for (int k = 0; k < 24; k += 8) d = std::max(d, std::abs(int(a >> k & 0xFF) - int(b >> k & 0xFF)));
    return d;
  };
  const uint32 icon = wayline_test::GeneratedIcons::PixelOf(nav.GetArrow()->ChooseTexture()) & 0xFFFFFF;
  ASSERT_LE(channelsApart(Pixel(screen.x, screen.y), icon), 8) << "the arrow in its icon's colour";

  // The camera view with the map faded over it, then back.
  engine->SaveViewState(v.record, false);
  v.record.arFade = true;
  engine->LoadViewState(v.record, kAndorra);
  ASSERT_TRUE(scene().GetArFade());
  v.service.m_bAugmentedRealityMode = true;
  for (int i = 0; i < 26; ++i) Tick(40);
  ASSERT_EQ(0, engine->GetCameraFade());
  v.service.m_bAugmentedRealityMode = false;
  struct Case {
    int ticks;
    int alpha;
    bool opaque;
  } cases[] = {{1, 10, false}, {26, 255, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    for (int i = 0; i < c.ticks; ++i) {
      scene().SetRedrawFlags(3);
      Tick(40);
    }
    ASSERT_EQ(c.alpha, int(engine->GetCameraFade()));
    pixels = gl->readPixels();
    const int apart = channelsApart(Pixel(screen.x, screen.y), icon);
    if (c.opaque)
      EXPECT_LE(apart, 8) << "the arrow in its icon's colour again";
    else
      EXPECT_GT(apart, 40) << "the arrow comes in with the map, not at once";
  }
}

// The position cursor a view hides through its preferences is not drawn:
// the cross-hair's pixels in the scene's cursor mode are the map's own again
// once the view hides it, and come back when it shows it.
TEST_F(MapServiceGLTest, ThePositionCursorTheViewHidesIsNotDrawn) {
  // the GL renderer's own screen overlays, which draw the cursor
  manager.SetScreenOverlays(nullptr);
  CMapService* service = RenderingAt(42.5063, 1.5218);
  ASSERT_NE(nullptr, service);
  ASSERT_TRUE(Frame());
  tq7Api::IMapServicePreferences& p = *service->GetPreferences();
  const vec2i at(kWidth / 2, kHeight / 2);
  scene().SetCursorPosition(at);
  ASSERT_TRUE(Frame());
  const std::vector<uint8_t> without = pixels;
  scene().ShowCursor(true);
  recti cursor;
  ASSERT_NE(nullptr, scene().GetScreenOverlays());
  // Pixels of the cursor's rectangle that differ from the frame without it.
  auto changed = [&]() {
    scene().GetScreenOverlays()->GetCursorScreenRect(&scene(), cursor);
    int n = 0;
    for (int y = std::max(0, cursor.top); y < std::min(kHeight, cursor.bottom); ++y)
      for (int x = std::max(0, cursor.left); x < std::min(kWidth, cursor.right); ++x)
        n += Pixel(x, y) != testing_graphics::PixelAt(without, kWidth, kHeight, x, y);
    return n;
  };
  struct Case {
    const char* name;
    bool shown;
  } cases[] = {{"drawn", true}, {"hidden by the view", false}, {"shown again", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.SetPositionCursorVisible(c.shown);
    EXPECT_EQ(c.shown, p.IsPositionCursorVisible());
    ASSERT_TRUE(Frame());
    const int n = changed();
    ASSERT_GT(cursor.right - cursor.left, 8) << "the cross-hair has its size on this display";
    if (c.shown)
      EXPECT_GT(n, 20) << "the cross-hair over the map";
    else
      EXPECT_EQ(0, n) << "pixels of the hidden cross-hair";
  }
  service->StopRendering();
  service->Release();
}

// The car model a view is given through its preferences is the following
// car's archive: the car loads it on the scene's renderer before its next
// update and the arrow then reports its own kind; the same model again asks
// for no new load, and a view without a rendering area changes nothing.
TEST_F(MapServiceGLTest, TheViewsCarModelIsTheArchiveTheFollowingCarLoads) {
  CMapService* s = StartService();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  CNavigationArrow* arrow = scene().GetNavigationSys().GetArrow();
  auto* follow = dynamic_cast<CArrowFollowCar*>(arrow->GetFollowCar());
  ASSERT_NE(nullptr, follow);
  CFollowCar* car = follow->GetCar();
  const std::string path = phone + "Roadster.3dm";
  const car_archive::Bytes archive = car_archive::Bundle(car_archive::Archive(car_archive::Properties(car_archive::kCar)));
  wayline_test::WriteFile(path, std::vector<uint8>(archive.begin(), archive.end()));

  CMapService* detached = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, detached);
  EXPECT_EQ(0, detached->GetPreferences()->SetCarModel(tq7ApiImpl::TStringImpl(path.c_str())));
  EXPECT_TRUE(car->GetArchivePath().IsEmpty()) << "a view without a rendering area";
  detached->Release();

  ASSERT_TRUE(Frame());
  EXPECT_EQ(0, s->GetPreferences()->SetCarModel(tq7ApiImpl::TStringImpl(path.c_str())));
  EXPECT_EQ(path, std::string(tq7PAString(car->GetArchivePath()).GetString()));
  ASSERT_TRUE(car->IsReloadRequested());
  EXPECT_EQ(0, s->Customization().GetNavigationArrowType()) << "no model loaded yet: kind 2";
  // The car's update loads the archive on the scene's renderer.
  TFollowCar info;
  info.ptPosition = vec2d(1.5218, 42.5063);
  car->Update(info, vec2i(CNavigationArrow::kNone, CNavigationArrow::kNone), TFollowCarTurn(), TFollowCarCamera());
  EXPECT_FALSE(car->IsReloadRequested());
  EXPECT_EQ(CFollowCar::kParts, car->GetMeshCount());
  EXPECT_EQ(0, arrow->GetArrowKind());
  EXPECT_EQ(1, s->Customization().GetNavigationArrowType()) << "the loaded model's kind 0";
  s->GetPreferences()->SetCarModel(tq7ApiImpl::TStringImpl(path.c_str()));
  EXPECT_FALSE(car->IsReloadRequested()) << "the same model again";
  s->StopRendering();
  s->Release();
}

}  // namespace
}  // namespace engine_test
