// A preview of a label frame for a person to look at, drawn by the label
// manager straight through the engine's GL renderer on Mesa's llvmpipe:
// points of interest named beside their icons, plates with badges, road
// number shields of five countries, the names in the DejaVu glyphs of the
// font manager; the frame's collision mask beside it. The pixels read back
// are checked where each icon, name and shield number was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Managers/LabelMgr.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "support/plain_label.h"
#include "support/fake_clock.h"
#include "support/road_shape_host.h"
#include "support/test_icons.h"
#include "support/text_keeping_renderer.h"

namespace {

using testing_graphics::DumpFramebuffer;
using testing_graphics::PixelAt;
using wayline_test::FakeClock;

const int32 kW = 480, kH = 800;  // the label screen; the mask is drawn to its right

using KeepingRenderer = wayline_test::TextKeepingRenderer;

struct PoiLabel : TLabelNode {
  PoiLabel(int32 x, int32 y, uint16 icon, const wchar* name) {
    m_nLayer = kLayerLOGO;
    m_WorldPos = vec2i(x << 5, y << 5);
    m_nIconId = icon;
    m_pText = name;
  }
};

class LabelPreviewTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    gl.reset(new testing_support::HeadlessGL(2 * kW, kH));
    ASSERT_TRUE(gl->ok()) << gl->error();
    context.reset(new testing_graphics::HeadlessContext(gl.get()));
    scene.SetGLContext(context.get());
    scene.SetCamera(&camera);
    scene.mapService = &service;
    water.Show(scene, kPaper);
    testing_graphics::TestFonts::Install();
    renderer.reset(new KeepingRenderer(&scene));
    ASSERT_TRUE(renderer->Start());
    pRenderer = renderer.get();
    renderer->SetViewport(0, 0, 2 * kW, kH, 2 * kW, kH);
    FakeClock::Install();
    host.altitude = 800;
    host.badge.textColor = 0xFFFFFFFFu;  // white numbers on the (dark) badges of the test icons
    scene.labelHost = &host;
    scene.iconPictures = &icons;
    mgr.reset(new CLabelMgr(&pRenderer));
    ASSERT_TRUE(mgr->Init());
    mgr->SetScreenRect(recti(0, 0, kW, kH));
    mgr->SetPoiMetrics(50, 86, 46, 60, 24, 24);
  }
  void TearDown() override {
    if (mgr) {
      for (TLabelItemBase* l : mgr->GetLabels()) delete l;
      mgr.reset();
    }
    renderer.reset();
    context.reset();
    gl.reset();
    FakeClock::Remove();
    PlatformTest::TearDown();
  }
  // Where a kept text lies: the font's box at its aligned position.
  static recti TextBox(const KeepingRenderer::TText& t) {
    int32 x = t.pos.x, y = t.pos.y;
    if (t.align & 2) x -= t.width;
    if (t.align & 4) x -= t.width / 2;
    if (t.align & 16) y -= t.height;
    if (t.align & 32) y -= t.height / 2;
    return recti(x, y, x + t.width, y + t.height);
  }
  uint32 Pixel(int32 x, int32 y) const { return PixelAt(pixels, 2 * kW, kH, x, y); }
  // Whether a drawn channel shows the texel's value, as 8 bits or in the
  // 16-bit atlas's 4 bits.
  static bool Spells(uint32 texel, uint32 drawn) {
    return std::abs(int32(texel) - int32(drawn)) <= 3 || std::abs(int32(texel >> 4) * 17 - int32(drawn)) <= 3;
  }
  static int32 Distance(uint32 a, uint32 b) {
    int32 d = 0;
    for (int32 s = 0; s < 24; s += 8) d += std::abs(int32(a >> s & 0xFF) - int32(b >> s & 0xFF));
    return d;
  }

  static constexpr uint32 kPaper = 0xFFECECECu;
  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<testing_graphics::HeadlessContext> context;
  testing_graphics::TestScene scene;
  C3DCamera camera;
  CMapService service;
  testing_graphics::WaterView water;
  std::unique_ptr<KeepingRenderer> renderer;
  IEngineRenderer* pRenderer = nullptr;
  NumberedIcons icons;
  wayline_test::RoadShapeHost host;
  std::unique_ptr<CLabelMgr> mgr;
  std::vector<uint8_t> pixels;
};

TEST_F(LabelPreviewTest, AFrameOfIconsNamesAndShields) {
  const wchar* names[] = {u"Museum", u"Old Town Hall", u"Bad Ems", u"Station", u"Grand Hotel Royal Palace", u"Zoo"};
  struct Poi {
    vec2i at;
    uint16 icon;
  };
  std::vector<Poi> pois;
  int32 n = 0;
  // points on the left, roads with their numbers on the right
  for (int32 y = 80; y < 700; y += 70)
    for (int32 x = 50; x < 300; x += 85, ++n) {
      const vec2i at(x + (n % 3) * 9, y + (n % 4) * 11);
      pois.push_back({at, uint16(1000 + n * 1300)});
      mgr->AddLabel(new PoiLabel(at.x, at.y, pois.back().icon, names[n % 6]));
    }
  struct Shield {
    int32 layer, country, cls;
    const wchar* text;
  } shields[] = {{59, 82, 2, u"B 27a"}, {58, 82, 1, u"A 7"}, {60, 100, 1, u"NH-48"}, {61, 177, 3, u"DN1A"},
                 {60, 141, 4, u"L 12"}, {59, 227, 1, u"I-95"}, {61, 50, 2, u"R 5"}};
  int32 i = 0;
  for (const Shield& s : shields) {
    const int32 y = 90 + i * 90;
    PlainLabel* l = new PlainLabel(s.layer, PlainLabel::kNoAnchor, PlainLabel::kNoAnchor, 0, s.text);
    host.roads[l] = {s.country, s.cls, {vec2i(360, y), vec2i(440, y + 20)}};
    mgr->AddLabel(l);
    ++i;
  }
  mgr->SortLabels();
  FakeClock::Advance(1000);
  renderer->BeginFrame();
  mgr->DrawLabels(true, true);
  renderer->EndFrame();
  FakeClock::Advance(400);  // faded in
  for (TLabelItemBase* l : mgr->GetLabels()) l->m_nFadeInStart = l->m_nShown ? 0 : -1;

  // the frame that is looked at
  renderer->BeginFrame();
  renderer->Forget();
  mgr->DrawLabels(true, true);
  // plates with badges over the frame, on the screen
  renderer->SetLabelProjection(1);
  for (int32 k = 0; k < 3; ++k) {
    CLabelMgr::PoiDrawStructure s;
    s.m_x = (90 + k * 150) << 5;
    s.m_y = 770 << 5;
    s.m_side = 3;
    s.m_iconId = 300 + k;
    s.m_badgeNumber = k + 1;
    s.m_bSelected = 1;
    s.m_bWasShown = 1;
    s.m_layer = kLayerLOGO;
    mgr->DrawPoi(s, nullptr, true, false);
  }
  // the collision mask to the right of the labels, a cell of it 2 x 2 pixels
  const TLabelMask& mask = mgr->GetMask();
  renderer->SetScreenProjection(1);
  renderer->SetColor(0xFF3C3C3Cu, 1);
  int32 marked = 0;
  for (int32 y = 0; y < kH; y += 2)
    for (int32 x = 0; x < kW; x += 2)
      if (mask.IsSet(mask.GetOffsetX() + (x >> 1), mask.GetOffsetY() + (y >> 1))) {
        renderer->FillRect(rectf(float(kW + x), float(y), float(kW + x + 2), float(y + 2)));
        ++marked;
      }
  renderer->EndFrame();
  glFinish();
  pixels = gl->readPixels();
  DumpFramebuffer(*gl, "label_preview.png");
  ASSERT_GT(marked, 1000);

  // every shown point's icon shows its own texels (red and green spell the
  // icon's id) in the middle of the quad drawn over the point
  ASSERT_GT(renderer->quads.size(), 20u);
  int32 icons = 0;
  for (const Poi& p : pois) {
    for (const auto& q : renderer->quads) {
      if ((q.color >> 24) != 255 || float(p.at.x) < q.rc.left || float(p.at.x) >= q.rc.right ||
          float(p.at.y) < q.rc.top - 40 || float(p.at.y) >= q.rc.bottom + 40)
        continue;
      const int32 cx = int32((q.rc.left + q.rc.right) / 2), cy = int32((q.rc.top + q.rc.bottom) / 2);
      if (q.rc.right - q.rc.left < 20 || cx < 0 || cy < 0 || cx >= kW || cy >= kH) continue;
      const uint32 c = Pixel(cx, cy);
      EXPECT_TRUE(Spells(p.icon & 0xFF, c & 0xFF)) << p.at.x << "," << p.at.y << ": red " << (c & 0xFF);
      EXPECT_TRUE(Spells(p.icon >> 8 & 0xFF, c >> 8 & 0xFF)) << p.at.x << "," << p.at.y << ": green " << (c >> 8 & 0xFF);
      ++icons;
      break;
    }
  }
  EXPECT_GT(icons, 10);

  // the names and the shields' numbers: glyphs of their colour inside each
  // text's box, letters with gaps between their strokes, not filled boxes;
  // no two boxes overlap (the mask held)
  ASSERT_GT(renderer->texts.size(), 20u);
  uint32 shieldTexts = 0;
  std::vector<recti> boxes;
  for (const auto& t : renderer->texts) {
    shieldTexts += t.text == u"27" || t.text == u"NH" || t.text == u"1A";
    const recti box = TextBox(t);
    if (box.left < 0 || box.top < 0 || box.right > kW || box.bottom > kH) continue;
    // what the text lies on: the box's edge pixel farthest from its colour
    int32 ground = 0;
    for (int32 x = box.left; x < box.right; ++x)
      ground = std::max({ground, Distance(Pixel(x, box.top), t.color), Distance(Pixel(x, box.bottom - 1), t.color)});
    for (int32 y = box.top; y < box.bottom; ++y)
      ground = std::max({ground, Distance(Pixel(box.left, y), t.color), Distance(Pixel(box.right - 1, y), t.color)});
    int32 ink = 0, paper = 0;
    for (int32 y = box.top; y < box.bottom; ++y)
      for (int32 x = box.left; x < box.right; ++x) {
        const int32 d = Distance(Pixel(x, y), t.color);
        ink += 2 * d < ground;
        paper += 5 * d > 4 * ground;
      }
    const int32 area = (box.right - box.left) * (box.bottom - box.top);
    const std::string name(t.text.begin(), t.text.end());
    EXPECT_GE(ground, 200) << name << ": the text does not stand out";
    EXPECT_GE(ink, int32(t.text.size()) * 5) << name;
    EXPECT_GT(paper, area / 3) << name << ": a box, not letters";
    for (const recti& b : boxes)
      EXPECT_FALSE(b.left + 1 < box.right - 1 && box.left + 1 < b.right - 1 && b.top + 1 < box.bottom - 1 &&
                   box.top + 1 < b.bottom - 1)
          << name << " overlaps another text";
    boxes.push_back(box);
  }
  EXPECT_EQ(3u, shieldTexts);
  std::printf("label preview: %zu icon quads, %zu texts\n", renderer->quads.size(), renderer->texts.size());
}

}  // namespace
