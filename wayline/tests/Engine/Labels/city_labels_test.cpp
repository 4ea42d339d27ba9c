// Label fonts by layer, city markers and the labels drawn beside or behind
// a small symbol: settlements with their dot, junction numbers on their
// sign and exit names under their icon.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/plain_label.h"
#include "support/plain_source.h"
#include "support/fake_clock.h"
#include "support/label_font_host.h"
#include "support/test_icons.h"

namespace {

using testing_platform::PlatformTest;
using wayline_test::FakeClock;

// Millimetres that give px pixels at 160 dots per inch.
float Mm(int32 px) { return float(px) * 25.4f / 160.0f; }

class CityLabelTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    wayline_test::journal::Reset();
    renderer.charWidth = 10;
    renderer.textHeight = 16;
    renderer.textDescent = 4;
    mgr.reset(new CLabelMgr(&pRenderer));
    ASSERT_TRUE(mgr->Init());
    mgr->SetScreenRect(recti(0, 0, 480, 800));
    Frame();
  }
  void TearDown() override {
    mgr->ClearLabels(false);
    mgr.reset();
    FakeClock::Remove();
    PlatformTest::TearDown();
  }
  void Frame(uint64 afterMs = 0) {
    FakeClock::Advance(afterMs);
    mgr->DrawLabels(false, false);
    renderer.texts.clear();
    renderer.quads.clear();
    renderer.fills.clear();
  }
  void Block(int32 x1, int32 y1, int32 x2, int32 y2) {
    mgr->GetMask().MarkRect(x1, y1, x2, y2);
    mgr->GetMask().SetDirty();
  }
  int32 Settle(const wchar* name, uint8 kind, bool shown, int32 last, bool capital = false) {
    const tq7PWString text(name);
    return mgr->DrawSettlementLabel(text, vec2i(100, 100), capital, false, true, kind, shown, last, &fadeOut, &fadeIn);
  }
  CRecordingRenderer::TFont Font(int32 layer, uint8 cityKind = 0) {
    TLabelNode node;
    node.m_nLayer = layer;
    node.m_nCityKind = cityKind;
    mgr->SetLabelFont(node);
    return renderer.font;
  }

  wayline_test::LabelFontHost host;
  PlainSource source;
  NumberedIcons icons;
  wayline_test::LabelScene scene{&host, &source, &icons};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  std::unique_ptr<CLabelMgr> mgr;
  int64 fadeOut = -1, fadeIn = -1;
};

TEST_F(CityLabelTest, EachLayerGetsItsFont) {
  mgr->SetDpi(160);
  const int32 kArea = wayline_test::LabelFontHost::eAreaFont, kCity = wayline_test::LabelFontHost::eCityFont,
              kSymbol = wayline_test::LabelFontHost::eSymbolFont;
  host.entries = {{4, 2}, {29, 5}, {66, 3}, {107, 7}};
  host.sizes = {{{kArea, 2}, 2.5f},     {{kArea, 5}, Mm(12)},  {{kSymbol, 23}, Mm(9)}, {{kCity, 0}, Mm(16)},
                {{kCity, 1}, Mm(20)},   {{kCity, 3}, Mm(30)},  {{kArea, 9}, Mm(11)},  {{kArea, 7}, Mm(14)},
                {{kSymbol, 22}, Mm(13)}};
  struct Case {
    int32 layer;
    uint8 cityKind;
    int32 size, face, h, v;
  } cases[] = {
      {4, 0, 18, 302, 4, 32},    // round(2.5 x 160 / 25.4) + 2
      {3, 0, 13, 0, 4, 32},      // an area layer without entry: the default size
      {200, 0, 13, 0, 4, 32},    // unknown: trunc(1.0 x 11) + 2
      {29, 0, 14, 305, 1, 16},   // water lines: left and bottom
      {62, 0, 11, 23, 4, 32},    // house numbers: symbol 23
      {66, 7, 20, 103, 4, 32},   // villages: (20 + 16 + 4) / 2
      {66, 5, 22, 103, 4, 32},   // city index 1
      {66, 8, 13, 103, 4, 32},   // area index 9
      {66, 10, 18, 103, 4, 32},  // city index 0
      {66, 0, 32, 103, 4, 32},   // the entry's own city size
      {99, 0, 15, 22, 4, 32},    // waypoints: symbol 22
      {107, 0, 16, 307, 4, 32},  // world water names: the area entry
  };
  for (const Case& c : cases) {
    const CRecordingRenderer::TFont f = Font(c.layer, c.cityKind);
    EXPECT_EQ(c.size, f.size) << c.layer << " " << int(c.cityKind);
    EXPECT_EQ(c.face, f.face) << c.layer;
    EXPECT_EQ(c.h, f.hAlign) << c.layer;
    EXPECT_EQ(c.v, f.vAlign) << c.layer;
  }
  // area and water lines take the layer manager's text colour of their style
  // (red byte first); other layers black text, all white outlines
  const CRecordingRenderer::TFont park = Font(4);
  EXPECT_EQ(6, park.text[0]);  // "PRK1" style 6
  EXPECT_EQ(3, park.text[1]);  // group 3
  const CRecordingRenderer::TFont way = Font(99);
  EXPECT_EQ(0, way.text[0] | way.text[1] | way.text[2]);
  EXPECT_EQ(255, way.outline[0] & way.outline[1] & way.outline[2] & way.outline[3]);
}

TEST_F(CityLabelTest, MarkersAreSizedByKindAndStyle) {
  struct Case {
    int32 kind;
    float unit, scale;
    bool large;
    recti rc;
  } cases[] = {
      {0, 1, 0, false, {95, 95, 105, 105}},
      {1, 1, 0, false, {96, 96, 104, 104}},
      {6, 1, 0, false, {99, 99, 102, 102}},  // 98.5 and 101.5 rounded half away
      {0, 2, 0, false, {90, 90, 110, 110}},
      {0, 1, 2, false, {90, 90, 110, 110}},
      {0, 1, 0, true, {93, 93, 107, 107}},  // 1.4 times larger
  };
  for (const Case& c : cases) {
    renderer.sizeUnitY = c.unit;
    host.textScale = c.scale;
    host.largeIcons = c.large;
    recti rc;
    uint8 shown = 0;
    mgr->DrawCityMarker(rc, 100, 100, c.kind, false, &shown, false, 255);
    EXPECT_TRUE(rc == c.rc) << c.kind << ": " << rc.left << " " << rc.top << " " << rc.right << " " << rc.bottom;
    EXPECT_EQ(1, shown);
  }
  // measuring draws and marks nothing
  EXPECT_TRUE(renderer.quads.empty());
  EXPECT_EQ(0, mgr->GetMask().TestRect(recti(80, 80, 120, 120)));
}

TEST_F(CityLabelTest, DrawnMarkersAreTintedAndRegistered) {
  recti rc;
  uint8 shown = 0;
  mgr->DrawCityMarker(rc, 100, 100, 0, true, &shown, false, 0x80);
  ASSERT_EQ(1u, renderer.quads.size());
  EXPECT_EQ(0x80FFFFFFu, renderer.quads[0].color);
  EXPECT_NE(0, mgr->GetMask().TestRect(recti(97, 97, 103, 103)));
  // the village marker takes the colour cache's area entry; unregistered
  mgr->DrawCityMarker(rc, 300, 300, 6, true, &shown, true, 0x40);
  ASSERT_EQ(2u, renderer.quads.size());
  EXPECT_EQ(0x40336699u, renderer.quads[1].color);
  EXPECT_EQ(0, mgr->GetMask().TestRect(recti(299, 299, 301, 301)));
}

TEST_F(CityLabelTest, CityNamesLieAroundTheirPoint) {
  // "Abc": 30 wide, font 16 high with descent 4; marker gap 7 for classes below 3
  struct Case {
    int32 position;
    bool bigGap, marker;
    int32 kindClass;
    rectf rc;
  } cases[] = {
      {1, false, true, 0, {83, 88, 115, 110}},
      {2, false, true, 0, {83, 68, 115, 90}},
      {2, true, true, 0, {83, 66, 115, 90}},
      {3, false, true, 0, {83, 112, 115, 134}},
      {4, false, true, 0, {106, 84, 138, 106}},
      {4, false, true, 3, {103, 84, 135, 106}},
      {4, false, false, 0, {99, 84, 131, 106}},
      {5, false, true, 0, {104, 104, 136, 126}},
      {6, false, true, 0, {61, 84, 93, 106}},
      {7, false, true, 0, {61, 104, 93, 126}},
      {8, false, true, 0, {83, 88, 115, 110}},  // reported, the anchor unmoved
      {200, false, true, 0, {83, 88, 115, 110}},  // a stored byte out of range: the same
      {-1, false, true, 0, {83, 88, 115, 110}},
  };
  for (const Case& c : cases) {
    rectf rc;
    mgr->GetCityTextRect(rc, u"Abc", c.position, vec2(100, 100), c.kindClass, c.bigGap, c.marker);
    EXPECT_TRUE(rc == c.rc) << c.position << ": " << rc.left << " " << rc.top << " " << rc.right << " " << rc.bottom;
  }
  EXPECT_EQ(3, log->Count("Engine/Managers/LabelMgr"));
}

TEST_F(CityLabelTest, MinorSettlementsAreGreyOnTheirPoint) {
  mgr->SetCurrentLayer(kLayerURB9, 0);
  EXPECT_EQ(1, Settle(u"Abc", 10, false, 0));
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(0x808080u, renderer.texts[0].color & 0xFFFFFFu);
  EXPECT_EQ(0u, renderer.texts[0].outline);
  EXPECT_TRUE(renderer.quads.empty());  // no dot
  // position 1 taken: no other position is tried
  Frame();
  Block(95, 95, 105, 105);
  EXPECT_EQ(0, Settle(u"Abc", 10, false, 0));
}

TEST_F(CityLabelTest, AVillageKeepsItsPositionOrFadesThere) {
  mgr->SetCurrentLayer(kLayerURB9, 0);
  // position 4 (right) is taken, 2 (above) is free
  Block(112, 94, 130, 100);
  EXPECT_EQ(0, Settle(u"Abc", 7, true, 4));
  EXPECT_EQ(mgr->GetFrameTimeMs(), fadeOut);  // fading out where it was
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(122, renderer.texts[0].pos.x);
  // without fading it is dropped there, and found again elsewhere
  host.noFading = true;
  Frame();
  fadeOut = -1;
  Block(112, 94, 130, 100);
  EXPECT_EQ(0, Settle(u"Abc", 7, true, 4));
  EXPECT_EQ(-1, fadeOut);
  EXPECT_TRUE(renderer.texts.empty());
  EXPECT_EQ(2, Settle(u"Abc", 7, false, 0));
  EXPECT_EQ(1u, renderer.quads.size());  // the dot
  // a new label fades in
  EXPECT_EQ(mgr->GetFrameTimeMs(), fadeIn);
  EXPECT_EQ(0u, renderer.texts.back().color >> 24);
}

TEST_F(CityLabelTest, GlobeCitiesKeepTheirTextOnTheGlobeWithHalfHalos) {
  // World-sphere cities: positions in 16.16 screen units, white on a dark
  // halo; the text's grown rectangle keeps both corners on the globe, so
  // near the rim the name moves to a side that stays on it.
  host.worldView = true;
  host.globeX = 240, host.globeY = 400, host.globeRadius = 100;
  struct Case {
    int32 x, y;
    int32 placed;
  } cases[] = {
      {240, 400, 2},  // the middle of the globe: above the dot
      {240, 310, 3},  // above would cross the top of the rim: below
      {330, 400, 6},  // right of the middle near the rim: left of the dot
      {335, 400, 0},  // no side stays on the globe
  };
  for (const Case& c : cases) {
    Frame();
    mgr->SetCurrentLayer(kLayerSCIT, 0);
    fadeOut = fadeIn = -1;
    const tq7PWString text(u"Abc");
    const int32 got = mgr->DrawSettlementLabel(text, vec2i(c.x << 16, c.y << 16), false, true, true, 0, true, 0,
                                               &fadeOut, &fadeIn);
    EXPECT_EQ(c.placed, got) << c.x << "," << c.y;
    if (!got) continue;
    ASSERT_EQ(1u, renderer.texts.size());
    EXPECT_EQ(0xFFFFFFFFu, renderer.texts[0].color);
    EXPECT_EQ(0xFF181818u, renderer.texts[0].outline);
    EXPECT_EQ(0.5f, renderer.texts[0].outlineWidth);
  }
  // without a globe (and in the map view) the name stays above, with the
  // whole halo
  host.worldView = false;
  host.globeRadius = 0;
  Frame();
  mgr->SetCurrentLayer(kLayerSCIT, 0);
  EXPECT_EQ(2, mgr->DrawSettlementLabel(tq7PWString(u"Abc"), vec2i(240 << 16, 310 << 16), false, true, true, 0, true,
                                        0, &fadeOut, &fadeIn));
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(1.0f, renderer.texts[0].outlineWidth);
}

TEST_F(CityLabelTest, UnderlinedCapitals) {
  host.underline = true;
  mgr->SetCurrentLayer(kLayerURB9, 0);
  // kind 0: position 2 with the capital's bigger gap, (83, 66) .. (115, 90)
  EXPECT_EQ(2, Settle(u"Abc", 0, false, 0, true));
  ASSERT_EQ(1u, renderer.fills.size());
  EXPECT_TRUE(renderer.fills[0].rc == rectf(85, 88, 113, 89));
  Frame();
  EXPECT_EQ(2, Settle(u"Abc", 0, true, 2, false));
  EXPECT_TRUE(renderer.fills.empty());  // not a capital
}

TEST_F(CityLabelTest, JunctionSignsFitTheirNumber) {
  struct Case {
    const wchar* text;
    rectf rc;
  } cases[] = {
      {u"1 2", {86, 88, 114, 112}},  // pad 4, spaces dropped
      {u"7", {88, 89, 112, 111}},    // pad 3, widened to the height + 2
  };
  for (const Case& c : cases) {
    Frame();
    PlainLabel j(56, 100, 100, 0, c.text);
    ASSERT_TRUE(mgr->DrawJunctionLabel(&j, true));
    ASSERT_EQ(1u, renderer.quads.size());
    const rectf& rc = renderer.quads[0].rc;
    EXPECT_TRUE(rc == c.rc) << rc.left << " " << rc.top << " " << rc.right << " " << rc.bottom;
    EXPECT_EQ(std::u16string(c.text).size() > 1 ? u"12" : u"7", renderer.texts.back().text);
    EXPECT_NE(0, mgr->GetMask().TestRect(recti(95, 95, 105, 105)));
    // a new sign needs its margin free as well
    EXPECT_FALSE(mgr->DrawJunctionLabel(&j, false));
  }
}

TEST_F(CityLabelTest, ExitNamesHangUnderTheirIcon) {
  PlainLabel two(97, 200, 300, 0, u"Exit 5");
  ASSERT_TRUE(mgr->DrawExitLabel(&two, false));
  EXPECT_EQ(2u, renderer.quads.size());  // icon and plate
  ASSERT_EQ(1u, renderer.texts.size());
  Frame();
  PlainLabel four(97, 200, 300, 0, u"Exit to the airport");
  ASSERT_TRUE(mgr->DrawExitLabel(&four, false));
  EXPECT_EQ(1u, renderer.quads.size());  // the icon only
  ASSERT_EQ(2u, renderer.texts.size());
  EXPECT_LT(renderer.texts[0].pos.y, renderer.texts[1].pos.y);
  EXPECT_GT(renderer.texts[0].pos.y, 303);  // under the icon
  // no room: not placed
  Frame();
  Block(0, 0, 480, 800);
  EXPECT_FALSE(mgr->DrawExitLabel(&two, true));
}

TEST_F(CityLabelTest, ThePassDrawsSettlementsJunctionsAndCountries) {
  // map positions kept in world units (x 32)
  TLabelNode* town = new TLabelNode;
  town->m_nLayer = kLayerURB9;
  town->m_WorldPos = vec2i(100 * 32, 100 * 32);
  town->m_pText = u"Abc";
  town->m_nIconId = 1;
  town->m_nCityKind = 7;
  mgr->AddLabel(town);
  PlainLabel* sign = new PlainLabel(56, 300, 500, 0, u"12");
  mgr->AddLabel(sign);
  PlainLabel* country = new PlainLabel(kLayerWLND, 240, 700, 0, u"FRANCE");
  mgr->AddLabel(country);
  mgr->SortLabels();
  mgr->DrawLabels(false, false);
  EXPECT_NE(0, town->m_nShown);
  EXPECT_EQ(2, town->m_nTextState);  // above its dot
  EXPECT_NE(0, sign->m_nShown);
  EXPECT_NE(0, country->m_nShown);
  std::vector<std::u16string> texts;
  for (const auto& t : renderer.texts) texts.push_back(t.text);
  EXPECT_EQ((std::vector<std::u16string>{u"FRANCE", u"Abc", u"12"}), texts);  // by layer priority
  mgr->ClearLabels(false);
  delete country;  // the country list would own it
}

}  // namespace
