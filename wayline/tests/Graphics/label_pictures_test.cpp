// Pictures of the label kinds drawn by the GL renderer on Mesa's llvmpipe:
// area and water names inside their outlines (a U-shaped lake among them),
// country names at style levels 70 and 71, a route's start, via and
// destination flags with their names, and a cluster of settlements with a
// junction number and an exit. The label manager places the labels of a
// frame (recording what it draws); the frame is then drawn by the GL
// renderer with the DejaVu fonts, written as a PNG file, and every placed
// name is looked for in the pixels read back.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneLabelKinds.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "Platform/LanguageCode.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "support/painted_icon_images.h"
#include "support/plain_label.h"
#include "support/plain_source.h"
#include "support/fake_clock.h"
#include "support/picture_label_host.h"
#include "support/route_fakes.h"
#include "support/picture_country_source.h"

namespace {

using testing_graphics::DumpFramebuffer;
using wayline_test::FakeClock;

const int kW = 480, kH = 400;
const uint32 kLand = 0xFFD8E8E0u, kPark = 0xFF90C890u, kWater = 0xFFE0B090u, kRoad = 0xFF60A0F0u;

// Icons in flat colours with a dark rim: green start, amber via, red
// destination, the blue junction sign, the exit icon and its light plate.
uint32 FlagColour(uint32 id) {
  switch (id) {
    case 6036: return 0xFF30B030u;
    case 6035: return 0xFF20A0E0u;
    case 6034: return 0xFF3030D0u;
    case 10083: return 0xFFB04010u;
    case 10082: return 0xFF207020u;
    case 16000: return 0xFFF0F0F0u;
    default: return 0xFF808080u;
  }
}
uint32 FlagIconPixel(uint32 id, int32 x, int32 y, int32 w, int32 h) {
  const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
  return rim ? 0xFF303030u : FlagColour(id);
}

using CountrySource = wayline_test::PictureCountrySource;

class LabelPictureTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    gl.reset(new testing_support::HeadlessGL(kW, kH));
    ASSERT_TRUE(gl->ok()) << gl->error();
    context.reset(new testing_graphics::HeadlessContext(gl.get()));
    scene.SetGLContext(context.get());
    scene.SetCamera(&camera);
    scene.mapService = &service;
    water.Show(scene, kLand);
    testing_graphics::TestFonts::Install();
    gpu.reset(new COpenGLRenderer(&scene));
    gpu->SetScreen(0, 0, kW, kH, kW, kH);
    ASSERT_TRUE(gpu->InitRenderingAPI());
    gpu->SetFontSize(kFont, true);
    gpu->ApplyFont();
    FakeClock::Install();
    // the recording renderer measures with the GL font's mean advance
    recorder.textHeight = gpu->GetFontHeight();
    recorder.textDescent = gpu->GetFontDescent();
    recorder.charWidth = (gpu->GetTextWidth(u"abcdefghijklmnopqrstuvwxyz", -1, nullptr, false) + 25) / 26;
    labels.reset(new CLabelMgr(&pRecorder));
    ASSERT_TRUE(labels->Init());
    labels->SetScreenRect(recti(0, 0, kW, kH));
    labels->SetPoiMetrics(50, 86, 46, 60, 24, 24);
  }
  void TearDown() override {
    if (labels) labels->RemoveWaypointLabels(nullptr, nullptr);
    if (labels) labels->ClearLabels(false);
    labels.reset();
    gpu.reset();
    context.reset();
    gl.reset();
    FakeClock::Remove();
    PlatformTest::TearDown();
  }

  // One pass over the list, and a second one 400 ms later (every new name
  // faded in); the second pass's drawing is kept.
  void PlaceFrame() {
    labels->SortLabels();
    FakeClock::Advance(1000);
    labels->DrawLabels(false, true);
    FakeClock::Advance(400);
    Forget();
    labels->DrawLabels(false, true);
  }
  void Forget() {
    recorder.texts.clear();
    recorder.quads.clear();
    recorder.fills.clear();
  }

  // The GL frame: the map shapes, then what the label manager drew.
  void DrawFrame(const std::vector<std::pair<recti, uint32>>& shapes) {
    gpu->BeginFrame();
    gpu->Set2DMode(true);
    for (const auto& s : shapes) {
      gpu->SetColor(s.second, true);
      gpu->FillRect(s.first);
    }
    for (const auto& f : recorder.fills) {
      gpu->SetColor(f.color, true);
      gpu->FillRect(recti(int32(std::lround(f.rc.left)), int32(std::lround(f.rc.top)), int32(std::lround(f.rc.right)),
                          int32(std::lround(f.rc.bottom))));
    }
    DrawIcons();
    for (const auto& t : recorder.texts) {
      const uint32 h = t.align & 7 ? t.align & 7 : 4, v = t.align & 56 ? t.align & 56 : 32;
      gpu->SetTextAlign(int32(h), int32(v));
      gpu->SetTextPosition(float(t.pos.x), float(t.pos.y));
      gpu->SetColor(t.color, true);
      const float one = 1.f;
      const int32 outline = t.outline ? int32(std::lround(2 * t.outlineWidth)) : 0;
      gpu->DrawText(t.text.c_str(), &one, nullptr, outline, t.outline, false);
    }
    glFinish();
    pixels = gl->readPixels();
  }
  // The icon quads with the atlas texels the label manager uploaded.
  void DrawIcons() {
    std::map<uint32, uint32> textures;  // recorded texture -> GL texture
    for (const auto& q : recorder.quads) {
      if (textures.count(q.texture)) continue;
      const CTextureAtlas* atlas = labels->GetIconAtlas(0);
      const CTextureAtlas* rgba = labels->GetIconAtlas(1);
      const CTextureAtlas* a = rgba && rgba->GetTexture() == q.texture ? rgba : atlas;
      const int32 w = a->GetWidth(), h = a->GetHeight();
      std::vector<uint8> texels(size_t(w) * size_t(h) * 4, 0);
      for (const auto& u : recorder.uploads) {
        if (u.texture != q.texture) continue;
        const uint32 bytes = u.format == 0x4200 ? 4 : 2;
        for (int32 y = u.rect.top; y < u.rect.bottom; ++y)
          for (int32 x = u.rect.left; x < u.rect.right; ++x) {
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const uint8* p = u.pixels.data() +
                             (size_t(y - u.rect.top) * size_t(u.rect.right - u.rect.left) + size_t(x - u.rect.left)) * bytes;
            uint8* o = &texels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (bytes == 4) {
              std::memcpy(o, p, 4);
            } else {
              const uint16 v = uint16(p[0] | p[1] << 8);
              o[0] = uint8((v >> 12) * 17), o[1] = uint8((v >> 8 & 15) * 17), o[2] = uint8((v >> 4 & 15) * 17),
              o[3] = uint8((v & 15) * 17);
            }
          }
      }
      CRenderer::TTextureParam tp;
      tp.width = w;
      tp.height = h;
      tp.minFilter = tp.magFilter = GL_NEAREST;
      textures[q.texture] = gpu->LoadTexture(tp, texels.data(), ETO_Engine);
    }
    for (const auto& q : recorder.quads) {
      gpu->SetColor(q.color | 0x00FFFFFFu, true);
      gpu->DrawTextureRegionF(q.rc, textures[q.texture], q.uv, true, false);
    }
    gpu->SetColor(0xFFFFFFFFu, true);
  }

  uint32 At(int32 x, int32 y) const {
    const uint8* p = &pixels[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | 0xFF000000u;
  }
  static int32 Distance(uint32 a, uint32 b) {
    int32 d = 0;
    for (int32 s = 0; s < 24; s += 8) d += std::abs(int32(a >> s & 0xFF) - int32(b >> s & 0xFF));
    return d;
  }
  // Pixels of about the colour inside the rectangle.
  int32 Count(const recti& r, uint32 colour, int32 tolerance = 90) const {
    int32 n = 0;
    for (int32 y = std::max(0, r.top); y < std::min(kH, r.bottom); ++y)
      for (int32 x = std::max(0, r.left); x < std::min(kW, r.right); ++x) n += Distance(At(x, y), colour) <= tolerance;
    return n;
  }
  // Where a recorded text lies as the GL font writes it.
  recti TextBox(const CRecordingRenderer::TTextRecord& t) {
    const int32 w = gpu->GetTextWidth(t.text.c_str(), -1, nullptr, false), h = gpu->GetFontHeight();
    int32 x = t.pos.x, y = t.pos.y;
    const uint32 ha = t.align & 7 ? t.align & 7 : 4, va = t.align & 56 ? t.align & 56 : 32;
    if (ha & 2) x -= w;
    if (ha & 4) x -= w / 2;
    if (va & 16) y -= h;
    if (va & 32) y -= h / 2;
    return recti(x, y, x + w, y + h);
  }
  // Every recorded name shows in its colour where it was placed.
  void ExpectNamesInThePicture() {
    ASSERT_FALSE(recorder.texts.empty());
    for (const auto& t : recorder.texts) {
      const recti box = TextBox(t);
      const int32 n = Count(box, t.color);
      EXPECT_GE(n, int32(t.text.size()) * 3)
          << std::string(t.text.begin(), t.text.end()) << " at " << t.pos.x << "," << t.pos.y;
    }
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> out;
    for (const auto& t : recorder.texts) out.push_back(t.text);
    return out;
  }

  static constexpr int32 kFont = 15;
  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<testing_graphics::HeadlessContext> context;
  testing_graphics::TestScene scene;
  C3DCamera camera;
  CMapService service;
  testing_graphics::WaterView water;
  std::unique_ptr<COpenGLRenderer> gpu;
  wayline_test::LabelScene labelScene{&host, &source, &icons};
  CRecordingRenderer recorder{&labelScene};
  IEngineRenderer* pRecorder = &recorder;
  wayline_test::PictureLabelHost host;
  CountrySource source;
  wayline_test::PaintedIconImages icons{FlagIconPixel};
  std::unique_ptr<CLabelMgr> labels;
  std::vector<uint8_t> pixels;
};

typedef std::vector<vec2i> Poly;
// A screen outline in the map units of the picture.
tq7std::vector<vec2i> Outline(const Poly& screen, const vec2i& origin) {
  tq7std::vector<vec2i> v;
  for (const vec2i& p : screen) v.push_back(vec2i(p.x + origin.x, origin.y - p.y));
  return v;
}

TEST_F(LabelPictureTest, AreaAndWaterNamesInsideTheirOutlines) {
  host.origin = vec2i(0, kH);
  // two parks, a sea and a U-shaped lake whose wider arm takes the name
  const Poly park = {{20, 20}, {220, 20}, {220, 170}, {20, 170}, {20, 20}};
  const Poly wood = {{250, 30}, {460, 30}, {460, 120}, {250, 120}, {250, 30}};
  const Poly lake = {{40, 210}, {100, 210}, {100, 350}, {190, 350}, {190, 210}, {300, 210},
                     {300, 380}, {40, 380}, {40, 210}};
  const Poly sea = {{320, 150}, {470, 150}, {470, 390}, {320, 390}, {320, 150}};
  struct Area {
    int32 layer;
    const wchar* name;
    const Poly* outline;
  } areas[] = {{4, u"Riverside Park", &park}, {4, u"Old Wood", &wood}, {kLayerWWAT, u"Blue Lake", &lake},
               {kLayerWWAT, u"Northern Sea", &sea}};
  labels->DrawLabels(false, true);  // the pass state: frame time, mask
  Forget();
  for (const Area& a : areas) {
    labels->SetCurrentLayer(a.layer, 0);
    EXPECT_TRUE(labels->PlaceNameInArea(a.layer, a.name, Outline(*a.outline, host.origin), int32(a.outline->size()),
                                        false))
        << std::string(a.name, a.name + 4);
  }
  // the lake's anchor: its scan lines cross both arms (60 and 110 wide)
  // above the bottom bar; the middle of the wider right arm wins
  vec2i anchor;
  ASSERT_TRUE(labels->FindAreaAnchor(anchor, Outline(lake, host.origin), int32(lake.size())));
  EXPECT_EQ(245, anchor.x - host.origin.x);
  DrawFrame({{recti(20, 20, 220, 170), kPark},
             {recti(250, 30, 460, 120), kPark},
             {recti(40, 210, 100, 380), kWater},
             {recti(100, 350, 190, 380), kWater},
             {recti(190, 210, 300, 380), kWater},
             {recti(320, 150, 470, 390), kWater}});
  DumpFramebuffer(*gl, "area_labels.png");
  EXPECT_EQ(6u, recorder.texts.size());  // "Riverside Park" and "Northern Sea" on two lines
  ExpectNamesInThePicture();
  // water names in their colour with a white halo, inside the water
  for (const auto& t : recorder.texts)
    if (t.text == u"Lake") {
      EXPECT_EQ(0xFFA04010u, t.color);
    }
}

TEST_F(LabelPictureTest, CountryNamesAtStyleLevelsSeventyAndSeventyOne) {
  host.origin = vec2i(0, kH);
  // rows of the country table: positions in map units (x, y), string ids
  source.names = {u"Portugal", u"Espa\u00F1a", u"France", u"ERROR"};
  const int32 at[4][2] = {{70, kH - 200}, {230, kH - 230}, {300, kH - 90}, {400, kH - 330}};
  for (int32 i = 0; i < 4; ++i) {
    TCountryTableEntry row = {};
    row.nameStringId = uint16(i + 1);
    row.centre[0] = at[i][0];
    row.centre[1] = at[i][1];
    source.rows.push_back(row);
  }
  labels->CollectCountryLabels();
  ASSERT_EQ(3u, labels->GetCountryLabels().size());  // the placeholder name gives none
  PlaceFrame();
  const std::vector<std::pair<recti, uint32>> lands = {{recti(10, 140, 130, 280), 0xFFA8D0E8u},
                                                       {recti(130, 160, 360, 300), 0xFF98C8F0u},
                                                       {recti(180, 30, 430, 160), 0xFFD0C0A8u}};
  DrawFrame(lands);
  DumpFramebuffer(*gl, "country_labels_70.png");
  EXPECT_EQ((std::vector<std::u16string>{u"PORTUGAL", u"ESPA\u00D1A", u"FRANCE"}), Texts());
  ExpectNamesInThePicture();
  const recti france = TextBox(recorder.texts[2]);
  const uint32 colour = recorder.texts[2].color;

  // level 71: the labels are destroyed, the frame shows no name
  source.level = 71;
  labels->CollectCountryLabels();
  EXPECT_TRUE(labels->GetCountryLabels().empty());
  PlaceFrame();
  DrawFrame(lands);
  DumpFramebuffer(*gl, "country_labels_71.png");
  EXPECT_TRUE(recorder.texts.empty());
  EXPECT_EQ(0, Count(france, colour, 40));
}

TEST_F(LabelPictureTest, StartViaAndDestinationFlagsOfARoute) {
  using namespace route_fakes;
  // the route's map units: x from kOx, y upwards from kOy
  host.origin = vec2i(kOx - 40, kOy + 250);
  FakeRoute route;
  FakeMap map;
  FakeView view;
  StraightRoute(route, map, 4, 100, 50);
  route.links[0].m_rcLinkBounds.bottom = Local(vec2i(0, kOy - 100)).y;
  auto wp = [](int32 x, int32 y, const char16_t* name) {
    IRouteSource::TWaypoint w;
    w.position = w.matchedPosition = vec2i(x, y);
    w.matched = true;
    w.displayName = name;
    return w;
  };
  route.waypoints = {wp(kOx, kOy + 50, u"Home"), wp(kOx + 200, kOy + 50, u"Bakery"),
                     wp(kOx + 400, kOy + 50, u"Office")};
  CRouteDrawingData data(&route, &map);
  ASSERT_TRUE(data.Create());
  int routeService = 0;
  data.SetCurrentState(&routeService);
  CRouteWaypointLabels relay(labels.get());
  ASSERT_TRUE(data.UpdateWaypoints(0, &relay));
  data.Culling(&view);
  source.route = &data;
  labels->CollectWaypointLabels();
  ASSERT_EQ(3u, labels->GetLabels().size());
  PlaceFrame();
  DrawFrame({{recti(40, 195, 440, 205), kRoad}});
  DumpFramebuffer(*gl, "waypoint_labels.png");
  EXPECT_EQ(3u, recorder.quads.size());
  ExpectNamesInThePicture();
  // each flag in its colour: start green, via amber, destination red
  const int32 xs[3] = {40, 240, 440};
  const uint32 colours[3] = {FlagColour(6036), FlagColour(6035), FlagColour(6034)};
  for (int32 i = 0; i < 3; ++i) {
    int32 best = 0;
    for (const auto& q : recorder.quads)
      if (std::fabs((q.rc.left + q.rc.right) / 2 - float(xs[i])) < 20)
        best = std::max(best, Count(recti(int32(q.rc.left), int32(q.rc.top), int32(q.rc.right), int32(q.rc.bottom)),
                                    colours[i], 30));
    EXPECT_GT(best, 40) << i;
  }
  // the labels refer to the route's waypoint records: they go before the route does
  labels->RemoveWaypointLabels(nullptr, nullptr);
  source.route = nullptr;
}

TEST_F(LabelPictureTest, SettlementsWithAJunctionAndAnExit) {
  host.origin = vec2i(0, kH);
  struct Town {
    int32 layer;
    int32 x, y;
    uint8 kind;
    bool capital;
    const wchar* name;
  } towns[] = {{kLayerURB9, 120, 110, 0, true, u"Capital City"},
               {69, 300, 90, 7, false, u"Millbrook"},
               {70, 340, 120, 7, false, u"Ashford"},
               {68, 90, 250, 6, false, u"Eastwick"},
               {kLayerURB0, 200, 330, 10, false, u"Hamlet"}};
  for (const Town& t : towns) {
    TLabelNode* node = new TLabelNode;
    node->m_nLayer = t.layer;
    node->m_WorldPos = vec2i(t.x * 32, (kH - t.y) * 32);
    node->m_pText = t.name;
    node->m_nIconId = 1;
    node->m_nCityKind = t.kind;
    node->m_bCapital = t.capital ? 1 : 0;
    labels->AddLabel(node);
  }
  labels->AddLabel(new PlainLabel(56, 380, kH - 250, 0, u"12"));
  labels->AddLabel(new PlainLabel(97, 300, kH - 330, 0, u"Exit to Old Harbour"));
  PlaceFrame();
  DrawFrame({{recti(370, 0, 390, kH), kRoad}});
  DumpFramebuffer(*gl, "settlement_labels.png");
  std::vector<std::u16string> texts = Texts();
  for (const wchar* name : {u"Capital City", u"Millbrook", u"Eastwick", u"Hamlet", u"12"})
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), std::u16string(name))) << "missing";
  ExpectNamesInThePicture();
  // the hamlet's name is grey, without halo
  for (const auto& t : recorder.texts)
    if (t.text == u"Hamlet") {
      EXPECT_EQ(0x808080u, t.color & 0xFFFFFFu);
    }
}

}  // namespace
