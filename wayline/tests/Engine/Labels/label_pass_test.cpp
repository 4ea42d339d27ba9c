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
#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/Managers/OverlayLabel.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"
#include "Engine/MapOverlay/Markers/OnlineMarker.h"
#include "Engine/MapOverlay/Markers/PoiOnlineMarkerOverlayManager.h"
#include "support/silent_marker_overlay.h"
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

// ---------------------------------------------------------------------------

TEST_F(LabelPassTest, RoadNamesComeAfterTheLabelsBelowPriority16) {
  renderer.charWidth = 8;
  struct Case {
    std::vector<int32> layers;  // in list order
    std::vector<std::string> expected;
    uint32 fontSelections;
  } cases[] = {
      {{}, {"roads"}, 0},
      // priorities 1, 14, 1: all below 16
      {{65, 56, 65}, {"A", "B", "C", "roads"}, 3},
      // 106 (-2) and 65 (1) before, 62 (35) and 105 (101) after
      {{106, 65, 65, 62, 62, 105}, {"A", "B", "C", "roads", "D", "E", "F"}, 4},
      // the first label is already beyond: roads first, one selection for it
      {{62, 62}, {"roads", "A", "B"}, 1},
  };
  const wchar* names[] = {u"A", u"B", u"C", u"D", u"E", u"F"};
  for (const Case& c : cases) {
    mgr->ClearLabels(false);
    events.clear();
    renderer.texts.clear();
    wayline_test::journal::Reset();
    // each label named by its place in the list, apart from the others
    for (uint32 i = 0; i < c.layers.size(); ++i) {
      const int32 layer = c.layers[i], x = 60 + int32(i % 3) * 150, y = 100 + int32(i / 3) * 200;
      TLabelItemBase* l = nullptr;
      if ((layer >= 65 && layer <= 71) || layer == kLayerWCIT) {
        l = new NodeLabel(layer, x << 5, y << 5);
      } else {
        l = new PassLabel(layer, x, y);
      }
      l->m_pText = names[i];
      Add(l);
    }
    const uint32 before = wayline_test::LabelFontSelections();
    Pass();
    EXPECT_EQ(std::vector<std::string>{"before"}, events) << c.layers.size();
    // the names drawn and the road names' step (the map's projection
    // between the screen's) in the order they came
    std::vector<std::string> drawn;
    const auto& j = wayline_test::journal::Journal();
    size_t text = 0;
    for (size_t k = 0; k < j.size(); ++k) {
      if (j[k].rfind("CRenderer::DrawText", 0) == 0 && text < renderer.texts.size()) {
        const std::u16string& t = renderer.texts[text++].text;
        drawn.push_back(std::string(t.begin(), t.end()));
      } else if (j[k] == "CRenderer::SetScreenProjection 0" && k + 1 < j.size() &&
                 j[k + 1] == "CRenderer::SetScreenProjection 1") {
        drawn.push_back("roads");
      }
    }
    EXPECT_EQ(c.expected, drawn) << c.layers.size();
    EXPECT_EQ(c.fontSelections, wayline_test::LabelFontSelections() - before) << c.layers.size();
    EXPECT_EQ(0, mgr->GetCurrentLayer());
    // the text batch is ended around the road names and begun again
    int begins = 0, ends = 0;
    for (const std::string& l : j) begins += l == "CFontManagerHW::BeginTextBatch", ends += l == "CFontManagerHW::EndTextBatch";
    EXPECT_EQ(begins, ends);
  }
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

TEST_F(LabelPassTest, AWholeScreenNoLabelRectangleLeavesOnlyTheLabelsThatSkipTheMask) {
  tq7Api::TRect all;
  all.left = 0, all.top = 0, all.right = 480, all.bottom = 800;
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(&all, 1));
  renderer.charWidth = 8;
  PassLabel* country = Add(new PassLabel(106, 100, 100, u"Land"));
  NodeLabel* logo = Add(new NodeLabel(92, 200 << 5, 200 << 5, 7));
  NodeLabel* flaggedLogo = Add(new NodeLabel(92, 300 << 5, 300 << 5, 8));
  flaggedLogo->SetObjectFlag();
  // a traffic icon's label
  CTrafficIcon* icon = new CTrafficIcon();
  icon->m_X = 150, icon->m_Y = 450;
  icon->m_EventType = 5, icon->m_EventCode = 401, icon->m_RoadClass = CTrafficIcon::kNoRoadLayer;
  const uint32 style[2] = {103, 0};
  TOverlayLabel* overlay = Add(new TOverlayLabel(IOverlayIconPtr(icon), style));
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

// A route of 2,000 points (16,000 bytes of screen points) takes a grown
// block of the renderer's point pool, and the pass gives it back.
TEST_F(LabelPassTest, ALongRouteCorridorIsMarkedThroughThePointPool) {
  host.corridor = true;
  for (int32 i = 0; i < 2000; ++i) host.route.push_back(vec2i(i * 480 / 1999, 400));
  Pass();
  const TLabelMask& m = mgr->GetMask();
  EXPECT_NE(0, m.TestRect(recti(20, 398, 24, 402)));
  EXPECT_NE(0, m.TestRect(recti(440, 398, 444, 402)));
  EXPECT_EQ(0, m.TestRect(recti(240, 300, 250, 310)));
  TIndexedBlockPool* pool = renderer.GetPointPool();
  void* out[5];
  for (void*& b : out) {
    b = pool->Alloc(16000);
    EXPECT_NE(nullptr, b);  // every block is back in the pool
  }
  for (void* b : out) pool->Free(b);
}

// With every block of the pool out, the corridor stays unmarked; the box
// is still reserved.
TEST_F(LabelPassTest, NoPointBlockLeavesTheCorridorLineUnmarked) {
  host.corridor = true;
  host.route = {vec2i(0, 400), vec2i(480, 400)};
  TIndexedBlockPool* pool = renderer.GetPointPool();
  void* out[5];
  for (void*& b : out) ASSERT_NE(nullptr, b = pool->Alloc(8));
  Pass();
  const TLabelMask& m = mgr->GetMask();
  EXPECT_NE(0, m.TestRect(recti(18, 18, 22, 22)));
  EXPECT_EQ(0, m.TestRect(recti(240, 398, 244, 402)));
  for (void* b : out) pool->Free(b);
}

TEST_F(LabelPassTest, TheDrawOrderStopsAtOne) {
  const int32 n = 0x7FFF + 3;
  std::vector<PassLabel*> all;
  // overlay objects drawn by their overlay: placed, wherever they are
  for (int32 i = 0; i < n; ++i) {
    all.push_back(Add(new PassLabel(104)));
    all.back()->SetObjectFlag();
  }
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

TEST_F(LabelPassTest, AreaNamesKeepTheirRecordsPlacedState) {
  renderer.charWidth = 8;
  AreaLabel* a = Add(new AreaLabel(5));
  a->m_pText = u"Park";
  // no outline, no anchor: placed and keep bits cleared, not placed
  a->record.m_flags = kAF_LabelOnScreen | kAF_HiddenWhileLabelled;
  Pass();
  EXPECT_EQ(0, a->m_nShown);
  EXPECT_EQ(0, a->record.m_flags & (kAF_LabelOnScreen | kAF_HiddenWhileLabelled));
  EXPECT_TRUE(renderer.texts.empty());
  // an outline on the screen: an anchor inside it, the name placed there
  const std::vector<vec2i> square = {vec2i(100, 100), vec2i(300, 100), vec2i(300, 300), vec2i(100, 300),
                                     vec2i(100, 100)};
  host.outline = &square;
  Pass();
  EXPECT_TRUE(a->m_WorldPos.x > 100 && a->m_WorldPos.x < 300 && a->m_WorldPos.y > 100 && a->m_WorldPos.y < 300)
      << a->m_WorldPos.x << ", " << a->m_WorldPos.y;
  ASSERT_EQ(1u, renderer.texts.size());
  EXPECT_EQ(u"Park", renderer.texts[0].text);
  EXPECT_EQ(a->m_WorldPos, renderer.texts[0].pos);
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
  renderer.texts.clear();
  mgr->DrawLabels(true, false);
  EXPECT_TRUE(renderer.texts.empty());
  EXPECT_EQ(0, a->m_nShown);
}

TEST_F(LabelPassTest, ASettlementThatLostItsPlaceIsTriedOnceMoreAsNew) {
  renderer.charWidth = 8;
  NodeLabel* s = Add(new NodeLabel(66, 240 << 5, 400 << 5));
  s->m_pText = u"Ordino";
  Pass();
  const int32 first = s->m_nTextState;
  ASSERT_NE(0, first);
  ASSERT_EQ(1u, mgr->GetPlacedNameCount());
  // its place taken: placed at another position around its point
  // (the half of its box away from the point, which no other position reaches)
  const recti box = mgr->GetPlacedName(0).box;
  const int32 dx = (box.left + box.right) / 2 - 240, dy = (box.top + box.bottom) / 2 - 400;
  recti taken = box;
  if (std::abs(dx) >= std::abs(dy))
    (dx > 0 ? taken.left : taken.right) = (box.left + box.right) / 2;
  else
    (dy > 0 ? taken.top : taken.bottom) = (box.top + box.bottom) / 2;
  tq7Api::TRect r;
  r.left = taken.left, r.top = taken.top, r.right = taken.right, r.bottom = taken.bottom;
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(&r, 1));
  Pass();
  EXPECT_NE(0, s->m_nTextState);
  EXPECT_NE(first, s->m_nTextState);
  EXPECT_NE(0, s->m_nShown);
  EXPECT_NE(0, s->record.flags & kNF_LabelPlaced);
  // no place at all (and not shown the last frame): the fade-in and the
  // position are forgotten
  tq7Api::TRect all;
  all.left = 0, all.top = 0, all.right = 480, all.bottom = 800;
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(&all, 1));
  s->m_nShown = 0;
  s->m_nFadeInStart = 5;
  Pass();
  EXPECT_EQ(0, s->m_nShown);
  EXPECT_EQ(0, s->m_nTextState);
  EXPECT_EQ(-1, s->m_nFadeInStart);
  EXPECT_EQ(0, s->record.flags & kNF_LabelPlaced);
}

TEST_F(LabelPassTest, OverlayMarkerObjectsAreKeptForTheMarkers) {
  // a marker of an overlay that the alarm service marked the second nearest
  wayline_test::SilentMarkerOverlay overlay(7);
  CMarkerOverlayManagerPtr manager = CMarkerOverlayManager::Create(&overlay);
  ASSERT_TRUE(manager);
  OnlineMarker* marker = new OnlineMarker();
  marker->SetName(tq7PAString("Cafe"));
  marker->SetPosition(640, 320);
  // (a point of interest's marker, drawn from its category's icon)
  CPOIOverlayIcon* poi = new CPOIOverlayIcon(marker, manager);
  IOverlayIconPtr icon(poi);
  poi->GetAlarmData().flags = 0x100;
  const uint32 style[2] = {103, 0};
  TOverlayLabel* o = Add(new TOverlayLabel(icon, style));
  Pass();
  EXPECT_EQ(o, mgr->GetOverlayMarker(1));
  EXPECT_EQ(nullptr, mgr->GetOverlayMarker(0));
  mgr->DrawOverlayMarkers();  // not the marker application: cleared only
  EXPECT_EQ(nullptr, mgr->GetOverlayMarker(1));
  mgr->ClearLabels(false);  // before the marker goes
  manager->Shutdown();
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

TEST_F(LabelPassTest, WaypointNamesKeepOffTheIconsOfLaterWaypoints) {
  renderer.charWidth = 8;
  auto waypoint = [&](int32 x, int32 y, const wchar* name) {
    TWaypointLabel* w = new TWaypointLabel();
    w->m_WorldPos = vec2i(x, y);
    w->m_nIconId = 500;
    w->m_name.Assign(name);
    w->m_pText = w->m_name.GetString();
    return Add(w);
  };
  // the second waypoint sits where the first one's name would go (below it)
  TWaypointLabel* a = waypoint(200 << 5, 300 << 5, u"Start");
  TWaypointLabel* b = waypoint(200 << 5, 345 << 5, u"Goal");
  TWaypointLabel* c = waypoint(400 << 5, 600 << 5, u"Start");  // the same name again
  Pass();
  EXPECT_NE(0, a->m_nShown);
  EXPECT_NE(0, b->m_nShown);
  EXPECT_NE(0, c->m_nShown);  // placed by its icon, unnamed
  EXPECT_NE(0, a->m_nTextState);
  EXPECT_NE(1, a->m_nTextState);  // not across the second icon
  EXPECT_EQ(0, c->m_nTextState);
  // the name's rectangle does not reach the second waypoint's icon
  const float* r = a->m_rcText;
  EXPECT_FALSE(r[0] < 212 && r[2] > 188 && r[1] < 345 && r[3] > 320) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
  // a hint limits a new name to the sides it allows: right of the icon only
  mgr->ClearLabels(false);
  TWaypointLabel* d = waypoint(200 << 5, 500 << 5, u"Stop");
  d->m_nHint = 2;
  Pass();
  EXPECT_EQ(3, d->m_nTextState);
}

}  // namespace
