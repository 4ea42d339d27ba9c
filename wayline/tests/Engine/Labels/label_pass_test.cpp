// The label pass: the order of the walk with the road names, the font
// selection per layer, the mask set-up before the walk (no-label
// rectangles, screen element, route corridor), the draw-order counter,
// world water names, area and settlement bookkeeping, logos and overlays;
// and the point-of-interest icons and names it places.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/label_pass_doubles.h"
#include <BitmapApi.h>
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/NodTileData.h"
#include "support/plain_label.h"
#include "support/plain_source.h"
#include "support/fake_clock.h"
#include "support/test_icons.h"
#include "Platform/TQ7Types.h"
#include "support/label_calls.h"

namespace {

using testing_platform::PlatformTest;
using wayline_test::FakeClock;

// A plain label at (100, 100) unless placed elsewhere.
struct PassLabel : PlainLabel {
  explicit PassLabel(int32 layer, int32 x = 100, int32 y = 100, const wchar* text = nullptr)
      : PlainLabel(layer, x, y, 0, text) {}
};

// A node label whose source record the test holds.
struct NodeLabel : TLabelNode {
  NodeLabel(int32 layer, int32 x, int32 y, uint16 icon = 0) {
    m_nLayer = layer;
    m_WorldPos = vec2i(x, y);
    m_nIconId = icon;
    m_pNode = &record;
  }
  ~NodeLabel() override { m_pNode = nullptr; }
  CNodData record;
};

struct AreaLabel : TLabelArea {
  explicit AreaLabel(int32 layer) {
    m_nLayer = layer;
    m_pArea = &record;
  }
  ~AreaLabel() override { m_pArea = nullptr; }
  CSMPAraData record;
};

using wayline_test::LabelKindRecorder;
using wayline_test::LabelPassHost;

class LabelPassTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    wayline_test::journal::Reset();
    mgr.reset(new CLabelMgr(&pRenderer));
    ASSERT_TRUE(mgr->Init());
    host.events = &events;
    mgr->SetScreenRect(recti(0, 0, 480, 800));
    mgr->SetPoiMetrics(50, 86, 46, 60, 24, 24);
  }
  void TearDown() override {
    mgr->ClearLabels(false);
    mgr.reset();
    for (TLabelItemBase* l : worldLand) delete l;
    FakeClock::Remove();
    PlatformTest::TearDown();
  }
  // The manager owns what it is given but the world land labels, which
  // belong to the world map (here: the test).
  template <class T>
  T* Add(T* l) {
    if (l->m_nLayer == kLayerWLND) worldLand.push_back(l);
    mgr->AddLabel(l);
    return l;
  }
  std::vector<TLabelItemBase*> worldLand;
  void Pass() { mgr->DrawLabels(true, true); }

  wayline_test::LabelScene scene{&host, &source, &icons};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  LabelPassHost host;
  std::vector<std::string> events;  // the steps before the labels
  PlainSource source;
  NumberedIcons icons;
  std::unique_ptr<CLabelMgr> mgr;
};

// The pass with a kind drawer that records what the pass dispatched and
// places labels as the test says.
class KindRecorderPassTest : public LabelPassTest {
 protected:
  void SetUp() override {
    LabelPassTest::SetUp();
    host.events = &drawer.events;
    mgr->SetKindDrawer(&drawer);
  }
  LabelKindRecorder drawer;
};

// ---------------------------------------------------------------------------

TEST_F(KindRecorderPassTest, RoadNamesComeAfterTheLabelsBelowPriority16) {
  struct Case {
    std::vector<int32> layers;  // in list order
    std::vector<std::string> expected;
    uint32 fontSelections;
  } cases[] = {
      {{}, {"before", "roads"}, 0},
      // priorities 1, 14, 1: all below 16
      {{65, 56, 65}, {"before", "layer 65", "layer 56", "layer 65", "roads"}, 3},
      // 106 (-2) and 65 (1) before, 62 (35) and 105 (101) after
      {{106, 65, 65, 62, 62, 105}, {"before", "layer 106", "layer 65", "layer 65", "roads", "layer 62", "layer 62", "layer 105"}, 4},
      // the first label is already beyond: roads first, one selection for it
      {{62, 62}, {"before", "roads", "layer 62", "layer 62"}, 1},
  };
  for (const Case& c : cases) {
    mgr->ClearLabels(false);
    drawer.events.clear();
    for (int32 layer : c.layers) Add(layer >= 65 && layer <= 71 ? static_cast<TLabelItemBase*>(new NodeLabel(layer, 5, 5))
                                                               : new PassLabel(layer));
    drawer.settlementAnswers.assign(10, 1);
    drawer.settlementCalls.clear();
    const uint32 before = wayline_test::LabelFontSelections();
    Pass();
    EXPECT_EQ(c.expected, drawer.events) << c.layers.size();
    EXPECT_EQ(c.fontSelections, wayline_test::LabelFontSelections() - before) << c.layers.size();
    EXPECT_EQ(0, mgr->GetCurrentLayer());
  }
  // the text batch is ended around the road names and begun again
  const auto& j = wayline_test::journal::Journal();
  int begins = 0, ends = 0;
  for (const std::string& l : j) begins += l == "CFontManagerHW::BeginTextBatch", ends += l == "CFontManagerHW::EndTextBatch";
  EXPECT_EQ(begins, ends);
}

TEST_F(LabelPassTest, NothingIsWalkedWhileMapsOrLabelsAreOff) {
  PassLabel* l = Add(new PassLabel(106, 100, 100, u"Land"));
  l->m_nShown = 7;
  for (int32 i = 0; i < 2; ++i) {
    host.drawing = i != 0;
    host.labels = i == 0;
    events.clear();
    Pass();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(renderer.texts.empty());
    EXPECT_EQ(7, l->m_nShown);
  }
  // both on: the country's name is drawn
  host.drawing = host.labels = true;
  Pass();
  EXPECT_EQ(std::vector<std::string>{"before"}, events);
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(u"Land", renderer.texts[0].text);
  EXPECT_NE(0, l->m_nShown);
}

TEST_F(KindRecorderPassTest, AWholeScreenNoLabelRectangleLeavesOnlyTheLabelsThatSkipTheMask) {
  tq7Api::TRect all;
  all.left = 0, all.top = 0, all.right = 480, all.bottom = 800;
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(&all, 1));
  drawer.testMask = true;
  PassLabel* country = Add(new PassLabel(106, 100, 100));
  NodeLabel* logo = Add(new NodeLabel(92, 200 << 5, 200 << 5, 7));
  NodeLabel* flaggedLogo = Add(new NodeLabel(92, 300 << 5, 300 << 5, 8));
  flaggedLogo->SetObjectFlag();
  PassLabel* overlay = Add(new PassLabel(103, 150, 150));
  PassLabel* flaggedOverlay = Add(new PassLabel(104, 160, 160));
  flaggedOverlay->SetObjectFlag();
  Pass();
  EXPECT_EQ(0, country->m_nShown);
  EXPECT_EQ(0, logo->m_nShown);
  EXPECT_EQ(0, overlay->m_nShown);
  EXPECT_NE(0, flaggedLogo->m_nShown);
  EXPECT_NE(0, flaggedOverlay->m_nShown);
  // without the rectangle the same labels find room
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(nullptr, 0));
  flaggedLogo->ClearObjectFlag();
  Pass();
  EXPECT_NE(0, country->m_nShown);
  EXPECT_NE(0, logo->m_nShown);
  EXPECT_NE(0, overlay->m_nShown);
  EXPECT_NE(0, flaggedLogo->m_nShown);
}

TEST_F(LabelPassTest, ScreenElementAndRouteCorridorAreReservedBeforeTheWalk) {
  host.element = true;
  host.elementRect = recti(300, 600, 400, 700);
  host.corridor = true;
  host.route = {vec2i(0, 400), vec2i(480, 400)};
  Pass();
  const TLabelMask& m = mgr->GetMask();
  EXPECT_NE(0, m.TestRect(recti(340, 640, 350, 650)));  // the element
  EXPECT_NE(0, m.TestRect(recti(18, 18, 22, 22)));      // the route's box
  EXPECT_NE(0, m.TestRect(recti(240, 398, 244, 402)));  // along the route line
  EXPECT_EQ(0, m.TestRect(recti(240, 300, 250, 310)));  // away from all three
  EXPECT_EQ(0, m.TestRect(recti(100, 600, 120, 610)));
}

TEST_F(KindRecorderPassTest, TheDrawOrderStopsAtOne) {
  const int32 n = 0x7FFF + 3;
  std::vector<PassLabel*> all;
  for (int32 i = 0; i < n; ++i) all.push_back(Add(new PassLabel(106)));
  Pass();
  EXPECT_EQ(0x7FFF, all[0]->m_nShown);
  EXPECT_EQ(0x7FFE, all[1]->m_nShown);
  EXPECT_EQ(1, all[0x7FFE]->m_nShown);
  EXPECT_EQ(1, all[n - 1]->m_nShown);
  EXPECT_EQ(1, all[n - 2]->m_nShown);
  EXPECT_EQ(1, mgr->GetDrawOrder());
}

TEST_F(LabelPassTest, OneWorldWaterNameIsDrawnAtItsFirstUsableAnchor) {
  renderer.charWidth = 8;
  const int32 none = TLabelItemBase::kNoAnchor;
  PassLabel* a = Add(new PassLabel(107, none, none, u"Sea"));
  PassLabel* b = Add(new PassLabel(107, 0, 0, u"Sea"));
  PassLabel* c = Add(new PassLabel(107, 40, 50, u"Sea"));
  PassLabel* d = Add(new PassLabel(107, 60, 70, u"Sea"));
  PassLabel* e = Add(new PassLabel(107, 80, 90, u"Bay"));
  Pass();
  // each name once, at the anchor of its label
  ASSERT_EQ(2u, renderer.texts.size());
  EXPECT_EQ(u"Sea", renderer.texts[0].text);
  EXPECT_EQ(vec2i(40, 50), renderer.texts[0].pos);
  EXPECT_EQ(u"Bay", renderer.texts[1].text);
  EXPECT_EQ(vec2i(80, 90), renderer.texts[1].pos);
  EXPECT_EQ(0, a->m_nShown);
  EXPECT_EQ(0, b->m_nShown);
  EXPECT_EQ(0x7FFF, c->m_nShown);
  EXPECT_EQ(0, d->m_nShown);
  EXPECT_EQ(0x7FFE, e->m_nShown);
  EXPECT_EQ(vec2i(none, none), b->m_WorldPos);  // (0, 0) is no anchor
  EXPECT_EQ(vec2i(60, 70), d->m_WorldPos);
}

TEST_F(LabelPassTest, ScreenRectangleGrowsUpwardsOnlyFromTheTop) {
  renderer.densityFactor = 1.5;  // margin 20 -> 30 pixels
  struct Case {
    recti view, expected;
  } cases[] = {
      {recti(0, 0, 480, 800), recti(-30, -30, 510, 830)},
      {recti(0, 40, 480, 800), recti(-30, 40, 510, 830)},
  };
  for (const Case& c : cases) {
    mgr->SetScreenRect(c.view);
    EXPECT_EQ(c.expected, mgr->GetScreenRect());
    EXPECT_EQ(c.view, mgr->GetViewRect());
  }
}

TEST_F(LabelPassTest, PoiMetricsAndLargeSymbols) {
  mgr->SetPoiMetrics(50, 86, 46, 60, 24, 24);
  EXPECT_EQ(50, mgr->GetPlateAnchorX());
  EXPECT_EQ(86, mgr->GetPlateAnchorY());
  EXPECT_EQ(vec2i(46, 60), mgr->GetPlateSize());
  EXPECT_EQ(vec2i(24, 24), mgr->GetIconSize());
  mgr->SetPoiMetrics(49.5f, -2.5f, 46, 60, 24, 24);  // halves away from zero
  EXPECT_EQ(50, mgr->GetPlateAnchorX());
  EXPECT_EQ(-3, mgr->GetPlateAnchorY());
  const bool expected[] = {false, true, true, false};
  for (int32 v = 0; v < 4; ++v) {
    host.largePref = v;
    EXPECT_EQ(expected[v], mgr->IsLargeSymbolMode()) << v;
  }
}

TEST_F(KindRecorderPassTest, AreaNamesKeepTheirRecordsPlacedState) {
  AreaLabel* a = Add(new AreaLabel(5));
  // no anchor: placed and keep bits cleared, not placed
  drawer.anchorFound = false;
  a->record.m_flags = kAF_LabelOnScreen | kAF_HiddenWhileLabelled;
  Pass();
  EXPECT_EQ(0, a->m_nShown);
  EXPECT_EQ(0, a->record.m_flags & (kAF_LabelOnScreen | kAF_HiddenWhileLabelled));
  // an anchor found and placed
  drawer.anchorFound = true;
  Pass();
  EXPECT_EQ(vec2i(200, 200), a->m_WorldPos);
  EXPECT_NE(0, a->m_nShown);
  EXPECT_NE(0, a->record.m_flags & kAF_LabelOnScreen);
  // the source went while shown: the fade-out starts, the record stays as it is
  a->record.m_flags |= kAF_HiddenWhileLabelled;
  host.deadline = -1;
  Pass();
  EXPECT_EQ(mgr->GetFrameTimeMs(), a->m_nFadeOutStart);
  EXPECT_EQ(mgr->GetFrameTimeMs() + 250, host.deadline);
  EXPECT_NE(0, a->record.m_flags & kAF_HiddenWhileLabelled);
  // area names off: not drawn at all
  drawer.pointTexts.clear();
  mgr->DrawLabels(true, false);
  EXPECT_TRUE(drawer.pointTexts.empty());
  EXPECT_EQ(0, a->m_nShown);
}

TEST_F(KindRecorderPassTest, ASettlementThatLostItsPlaceIsTriedOnceMoreAsNew) {
  NodeLabel* s = Add(new NodeLabel(66, 10, 10));
  s->m_nShown = 5;
  s->m_nTextState = 4;
  drawer.settlementAnswers = {0, 3};
  Pass();
  ASSERT_EQ(2u, drawer.settlementCalls.size());
  EXPECT_EQ(std::make_pair(true, 4), drawer.settlementCalls[0]);
  EXPECT_EQ(std::make_pair(false, 0), drawer.settlementCalls[1]);
  EXPECT_EQ(3, s->m_nTextState);
  EXPECT_NE(0, s->m_nShown);
  EXPECT_NE(0, s->record.flags & kNF_LabelPlaced);
  // not placed at all: the fade-in and position are forgotten
  drawer.settlementCalls.clear();
  drawer.settlementAnswers = {0, 0};
  s->m_nFadeInStart = 5;
  Pass();
  EXPECT_EQ(0, s->m_nShown);
  EXPECT_EQ(0, s->m_nTextState);
  EXPECT_EQ(-1, s->m_nFadeInStart);
  EXPECT_EQ(0, s->record.flags & kNF_LabelPlaced);
}

TEST_F(KindRecorderPassTest, OverlayMarkerObjectsAreKeptForTheMarkers) {
  PassLabel* o = Add(new PassLabel(103, 320, 640));
  drawer.overlayFlags = 0x100;
  Pass();
  EXPECT_EQ(o, mgr->GetOverlayMarker(1));
  EXPECT_EQ(nullptr, mgr->GetOverlayMarker(0));
  mgr->DrawOverlayMarkers();  // not the marker application: cleared only
  EXPECT_EQ(nullptr, mgr->GetOverlayMarker(1));
}

TEST_F(LabelPassTest, LogosReserveTheirIconAndNameTheirPoint) {
  renderer.charWidth = 8;
  NodeLabel* logo = Add(new NodeLabel(92, 240 << 5, 400 << 5, 12));
  logo->m_pText = u"Museum";
  PassLabel* after = Add(new PassLabel(106, 240, 400, u"Land"));  // on the icon: finds it taken
  Pass();
  EXPECT_NE(0, logo->m_nShown);
  EXPECT_EQ(1, logo->m_nGroupCount);
  EXPECT_NE(0, logo->m_nTextState);  // the name found a side
  EXPECT_LT(logo->m_rcText[0], logo->m_rcText[2]);
  EXPECT_EQ(0, after->m_nShown);
  bool named = false;
  for (const auto& t : renderer.texts) named = named || t.text == u"Museum";
  EXPECT_TRUE(named);
  // the icon quad came from the batch-0 atlas
  ASSERT_FALSE(renderer.quads.empty());
  EXPECT_EQ(mgr->GetIconAtlas(0)->GetTexture(), renderer.quads[0].texture);
}

}  // namespace

// ---------------------------------------------------------------------------
// Point-of-interest icons

namespace {

class PoiTest : public LabelPassTest {
 protected:
  void SetUp() override {
    LabelPassTest::SetUp();
    mgr->SetPoiMetrics(50, 86, 46, 60, 24, 24);
    Frame();
  }
  // A new frame: the pass with an empty list sets the frame time and empties the mask.
  void Frame(uint64 afterMs = 0) {
    FakeClock::Advance(afterMs);
    Pass();
  }
  static CLabelMgr::PoiDrawStructure Point(int32 x, int32 y, int32 icon = 40) {
    CLabelMgr::PoiDrawStructure s;
    s.m_x = x << 5;
    s.m_y = y << 5;
    s.m_iconId = icon;
    s.m_layer = 92;
    return s;
  }
  void Block(int32 x, int32 y) {
    mgr->GetMask().MarkRect(x - 20, y - 20, x + 20, y + 20);
    mgr->GetMask().SetDirty();
  }
};

TEST_F(PoiTest, ACollidingPointFadesOutOnlyWhenItWasShown) {
  // not shown before: hidden at once
  CLabelMgr::PoiDrawStructure s = Point(100, 100);
  Block(100, 100);
  EXPECT_FALSE(mgr->DrawPoi(s, nullptr, true, false));
  EXPECT_EQ(-1, s.m_fadeOutStart);
  EXPECT_TRUE(renderer.quads.empty());
  // shown before: fades out over 250 ms
  s.m_bWasShown = 1;
  EXPECT_FALSE(mgr->DrawPoi(s, nullptr, true, false));
  EXPECT_EQ(mgr->GetFrameTimeMs(), s.m_fadeOutStart);
  EXPECT_EQ(mgr->GetFrameTimeMs() + 250, host.deadline);
  EXPECT_EQ(255, s.m_alpha);
  const size_t drawn = renderer.quads.size();
  EXPECT_GT(drawn, 0u);
  // halfway, with the obstacle gone, the fade goes on
  Frame(125);
  EXPECT_FALSE(mgr->DrawPoi(s, nullptr, true, false));
  EXPECT_EQ(127, s.m_alpha);
  EXPECT_EQ(0, mgr->GetMask().TestRect(recti(95, 95, 105, 105)));  // fading: not registered
  // after 251 ms: hidden for this frame
  Frame(126);
  const size_t before = renderer.quads.size();
  EXPECT_FALSE(mgr->DrawPoi(s, nullptr, true, false));
  EXPECT_EQ(-1, s.m_fadeOutStart);
  EXPECT_EQ(before, renderer.quads.size());
  // the next frame it may come back
  Frame(16);
  s.m_bWasShown = 0;
  EXPECT_TRUE(mgr->DrawPoi(s, nullptr, true, false));
  EXPECT_NE(0, mgr->GetMask().TestRect(recti(95, 95, 105, 105)));
}

TEST_F(PoiTest, WithFadingOffAShownPointGoesAtOnce) {
  host.noFading = true;
  Frame();
  CLabelMgr::PoiDrawStructure s = Point(100, 100);
  s.m_bWasShown = 1;
  Block(100, 100);
  EXPECT_FALSE(mgr->DrawPoi(s, nullptr, true, false));
  EXPECT_EQ(-1, s.m_fadeOutStart);
  EXPECT_TRUE(renderer.quads.empty());
}

TEST_F(PoiTest, ANewPointFadesIn) {
  CLabelMgr::PoiDrawStructure s = Point(100, 100);
  EXPECT_TRUE(mgr->DrawPoi(s, nullptr, true, false));
  EXPECT_EQ(0, s.m_alpha);
  EXPECT_EQ(mgr->GetFrameTimeMs(), s.m_fadeInStart);
  EXPECT_EQ(mgr->GetFrameTimeMs() + 350, host.deadline);
  Frame(175);
  s.m_bWasShown = 1;
  EXPECT_TRUE(mgr->DrawPoi(s, nullptr, true, false));
  EXPECT_EQ(128, s.m_alpha);
  EXPECT_EQ(uint32(128) << 24 | 0xFFFFFFu, renderer.quads.back().color);
}

TEST_F(PoiTest, ASelectedPointIsDrawnOnATakenPlaceAndPartlyOffScreen) {
  CLabelMgr::PoiDrawStructure s = Point(2, 100);  // half of it left of the screen
  s.m_bSelected = 1;
  Block(2, 100);
  rectf rc;
  EXPECT_TRUE(mgr->DrawPoi(s, &rc, true, false));
  EXPECT_LT(rc.left, 0.0f);
  ASSERT_EQ(1u, mgr->GetSelectedPoiPositions().size());
  EXPECT_EQ(vec2i(2, 100), mgr->GetSelectedPoiPositions()[0]);
  // not selected: off screen hides it
  CLabelMgr::PoiDrawStructure t = Point(-100, 100);
  int32 hidden = 0;
  t.m_pHidden = &hidden;
  EXPECT_FALSE(mgr->DrawPoi(t, nullptr, true, false));
  EXPECT_EQ(1, hidden);
}

TEST_F(PoiTest, SidesPlaceTheIconAroundItsPoint) {
  struct Case {
    int32 side;
    rectf expected;
  } cases[] = {
      {0, rectf(88, 188, 112, 212)},
      {1, rectf(100, 176, 124, 200)},
      {2, rectf(88, 176, 112, 200)},
      // plate 46 x 60 hanging at 50 % across, 86 % down
      {3, rectf(77, 148, 123, 208)},
  };
  for (const Case& c : cases) {
    CLabelMgr::PoiDrawStructure s = Point(100, 200);
    s.m_side = c.side;
    rectf rc;
    EXPECT_TRUE(mgr->DrawPoi(s, &rc, false, false)) << c.side;
    EXPECT_EQ(c.expected, rc) << c.side;
  }
  CLabelMgr::PoiDrawStructure bad = Point(100, 200);
  bad.m_side = 4;
  EXPECT_FALSE(mgr->DrawPoi(bad, nullptr, true, false));
  EXPECT_EQ(1, log->Count("Invalid side!"));
}

TEST_F(PoiTest, AWaypointOfAKindTwoRouteGetsPlateIconAndBadge) {
  struct Case {
    int32 kind;
    size_t quads;
    bool badge;
  } cases[] = {{2, 3, true}, {1, 2, false}};
  for (const Case& c : cases) {
    renderer.quads.clear();
    renderer.texts.clear();
    CLabelMgr::PoiDrawStructure s = Point(200, 300);
    s.m_layer = 99;
    s.m_routeKind = c.kind;
    s.m_badgeNumber = 7;
    EXPECT_TRUE(mgr->DrawPoi(s, nullptr, true, true)) << c.kind;
    EXPECT_EQ(3, s.m_side);
    EXPECT_EQ(c.quads, renderer.quads.size()) << c.kind;
    EXPECT_EQ(c.badge ? 1u : 0u, renderer.texts.size()) << c.kind;
    if (c.badge && !renderer.texts.empty()) {
      EXPECT_EQ(u"7", renderer.texts[0].text);
      // the badge sits over the icon's top-right corner
      const rectf& icon = renderer.quads[1].rc;
      const rectf& b = renderer.quads[2].rc;
      EXPECT_GE(b.right, icon.right);
      EXPECT_LE(b.top, icon.top);
    }
  }
}

TEST_F(PoiTest, NamesKeepShortWordsTogetherAndRefuseTooManyLines) {
  struct Case {
    const wchar* text;
    int32 count;
  } split[] = {{u"Bad Ems", 1}, {u"Ems Badeanstalt", 1}, {u"Grand Hotel", 2}, {u"One", 1}, {u"a b c", 3}};
  for (const Case& c : split) EXPECT_EQ(c.count, CLabelMgr::SplitWords(c.text, nullptr)) << c.count;

  renderer.charWidth = 10;
  tq7std::vector<tq7PWString> words, lines;
  CLabelMgr::SplitWords(u"ab cd ef gh ij kl mn op", &words);
  mgr->WrapLines(230, words, lines);
  EXPECT_EQ(1u, lines.size());  // no word of 4 characters or more: never broken
  CLabelMgr::SplitWords(u"Grand Hotel Royal Palace", &words);
  mgr->WrapLines(200, words, lines);  // target 200 x 1.4 / 2
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(std::u16string(u"Grand Hotel"), std::u16string(lines[0].GetString()));
  EXPECT_EQ(std::u16string(u"Royal Palace"), std::u16string(lines[1].GetString()));

  // more than five lines (every word as wide as the whole name): not drawn
  renderer.charWidth = 0;
  CLabelMgr::PoiDrawStructure s = Point(240, 400);
  const rectf icon(228, 388, 252, 412);
  EXPECT_EQ(0, mgr->DrawPoiText(u"Aaaa Bbbb Cccc Dddd Eeee Ffff", s, 0, -1, icon, nullptr, 0, false));
  EXPECT_TRUE(renderer.texts.empty());
  // one line below the icon, marked in the mask
  rectf out;
  EXPECT_EQ(1, mgr->DrawPoiText(u"Museum", s, 0, -1, icon, &out, 0, false));
  EXPECT_GT(out.top, icon.bottom);
  EXPECT_NE(0, mgr->GetMask().TestRect(recti(int32(out.left) + 2, int32(out.top) + 2, int32(out.left) + 4, int32(out.top) + 4)));
  // the same place again is taken: the next free side
  EXPECT_EQ(2, mgr->DrawPoiText(u"Museum", s, 0, -1, icon, &out, 0, false));
  EXPECT_LT(out.bottom, icon.top);
}

}  // namespace

namespace {

TEST_F(PoiTest, AnIconThatCannotBePackedIsSkippedWhilePlateAndBadgeDraw) {
  icons.missing.insert(41);
  CLabelMgr::PoiDrawStructure s = Point(200, 300, 41);
  s.m_side = 3;
  s.m_badgeNumber = 12;
  EXPECT_TRUE(mgr->DrawPoi(s, nullptr, true, false));
  ASSERT_EQ(2u, renderer.quads.size());  // plate and badge
  EXPECT_EQ(46.f, renderer.quads[0].rc.right - renderer.quads[0].rc.left);
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(u"12", renderer.texts[0].text);
}

}  // namespace

namespace {

TEST_F(LabelPassTest, MissingPoiNamesAreReadWithTheirMapsLanguage) {
  renderer.charWidth = 8;
  const int32 maps[] = {1, 1, 2, 1};
  int32 x = 60;
  for (int32 m : maps) {
    NodeLabel* l = Add(new NodeLabel(92, x << 5, 300 << 5, 9));
    l->m_nMapId = m;
    x += 110;
  }
  Pass();
  const std::vector<std::pair<int32, bool>> expected = {{1, true}, {1, false}, {2, true}, {1, true}};
  EXPECT_EQ(expected, host.nameReads);
  for (TLabelItemBase* l : mgr->GetLabels()) {
    ASSERT_NE(nullptr, l->m_pText);
    EXPECT_EQ(std::u16string(u"Kiosk"), std::u16string(l->m_pText));
  }
}

}  // namespace

namespace {

using testing_platform::FailingHeap;

TEST_F(LabelPassTest, NamingPointsAllocatesNothingOnceWarm) {
  renderer.charWidth = 8;
  const wchar* names[] = {u"Grand Hotel Royal Palace", u"Bad Ems", u"Museum of Modern Art", u"Zoo"};
  for (int32 i = 0; i < 4; ++i) {
    NodeLabel* l = Add(new NodeLabel(92, (80 + (i % 2) * 250) << 5, (150 + (i / 2) * 300) << 5, uint16(20 + i)));
    l->m_pText = names[i];
  }
  Pass();
  std::vector<uint8> states;
  for (TLabelItemBase* l : mgr->GetLabels()) states.push_back(l->AsNode()->m_nTextState);
  const size_t texts = renderer.texts.size();
  ASSERT_GT(texts, 4u);
  // the same frame again with every heap call failing
  renderer.texts.clear();
  wayline_test::journal::Reset();
  FailingHeap::Install(1 << 30);
  Pass();
  const int calls = FailingHeap::Calls().load();
  FailingHeap::Remove();
  EXPECT_EQ(0, calls);
  EXPECT_EQ(texts, renderer.texts.size());
  for (size_t i = 0; i < states.size(); ++i) EXPECT_EQ(states[i], mgr->GetLabels()[uint32(i)]->AsNode()->m_nTextState);
}

}  // namespace

namespace {

using wayline_test::WaypointKindRecorder;

TEST_F(KindRecorderPassTest, WaypointNamesKeepOffTheIconsOfLaterWaypoints) {
  WaypointKindRecorder wd;
  mgr->SetKindDrawer(&wd);
  renderer.charWidth = 8;
  // the second waypoint sits where the first one's name would go (below it)
  PassLabel* a = Add(new PassLabel(99, 200 << 5, 300 << 5, u"Start"));
  PassLabel* b = Add(new PassLabel(99, 200 << 5, 345 << 5, u"Goal"));
  PassLabel* c = Add(new PassLabel(99, 400 << 5, 600 << 5, u"Start"));  // the same name again
  Pass();
  EXPECT_NE(0, a->m_nShown);
  EXPECT_NE(0, b->m_nShown);
  EXPECT_NE(0, c->m_nShown);  // placed by its icon, unnamed
  EXPECT_NE(0, wd.states[a].textState);
  EXPECT_NE(1, wd.states[a].textState);  // not across the second icon
  EXPECT_EQ(0, wd.states[c].textState);
  // the name's rectangle does not reach the second waypoint's icon
  const float* r = wd.states[a].rect;
  EXPECT_FALSE(r[0] < 212 && r[2] > 188 && r[1] < 345 && r[3] > 320) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
  // a hint limits a new name to the sides it allows: right of the icon only
  mgr->ClearLabels(false);
  wd.states.clear();
  PassLabel* d = Add(new PassLabel(99, 200 << 5, 500 << 5, u"Stop"));
  wd.states[d].hint = 2;
  Pass();
  EXPECT_EQ(3, wd.states[d].textState);
}

}  // namespace
