// The info tool: what a tap picks (labelled landmarks only, the nearest
// first, routes, the street and house number at the centre), the house
// number's place beside the road, and what it shows (pulse, bubble lines,
// highlights over the map's own labels, the selection rectangle).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "support/test_icons.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/MapRes/Link.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/fake_clock.h"
#include "support/info_tool_scene.h"

namespace {

using testing_platform::PlatformTest;
using wayline_test::FakeClock;
using wayline_test::InfoToolScene;

std::string Utf8(const tq7PWString& s) { return tq7PAString(s.GetString()).GetString(); }
std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

CJSRLandmark Landmark(const char* name, int32 mapX, int32 mapY, int32 store = 7) {
  CJSRLandmark l;
  l.SetName(tq7PWString(name).GetString());
  l.SetPosition(mapY / 100000.0, mapX / 100000.0);
  l.SetStoreId(store);
  l.SetIconId(40);
  return l;
}

// A label the pick and the highlights look at: a node label with a text box.
// The label manager does not own its labels (tiles do): the test keeps every
// label it makes and frees them after the manager.
struct ShownLabel;
std::vector<std::unique_ptr<ShownLabel>>& MadeLabels() {
  static std::vector<std::unique_ptr<ShownLabel>> labels;
  return labels;
}
struct ShownLabel : TLabelNode {
  ShownLabel(int32 layer, vec2i anchor, uint16 shown, const wchar* text = nullptr) {
    m_nLayer = layer;
    m_WorldPos = anchor;
    m_nShown = shown;
    m_pText = text;
    MadeLabels().emplace_back(this);
  }
};

class InfoToolTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::InstallForStopwatches();
    tool.reset(new CInfoToolMgr(nullptr));
    tool->SetHost(&scene);
  }
  void TearDown() override {
    tool.reset();
    labels.reset();
    MadeLabels().clear();
    FakeClock::RemoveAll();
    PlatformTest::TearDown();
  }
  // A label manager over the recording renderer, for labels and drawing.
  void WithLabels() {
    labels.reset(new CLabelMgr(&pRenderer));
    ASSERT_TRUE(labels->Init());
    labels->SetScreenRect(recti(0, 0, 480, 800));
    labels->SetPoiMetrics(50, 86, 46, 60, 24, 24);
    labels->DrawLabels(false, false);  // a frame: frame time and an empty mask
    scene.labels = labels.get();
  }
  std::vector<std::string> PickedNames() {
    std::vector<std::string> n;
    for (uint32 i = 0; i < tool->Landmarks().GetCount(); ++i) n.push_back(Utf8(tool->Landmarks().GetAt(i)->GetName()));
    return n;
  }

  InfoToolScene scene;
  std::unique_ptr<CInfoToolMgr> tool;
  wayline_test::LabelScene labelScene{nullptr, nullptr, &icons};
  CRecordingRenderer renderer{&labelScene};
  IEngineRenderer* pRenderer = &renderer;
  NumberedIcons icons;
  std::unique_ptr<CLabelMgr> labels;
};

TEST_F(InfoToolTest, APickKeepsOnlyLandmarksWhoseLabelIsShownThere) {
  WithLabels();
  labels->AddLabel(new ShownLabel(kLayerLMK, vec2i(100, 100), 1));                       // map units
  labels->AddLabel(new ShownLabel(kLayerLMK, vec2i(120, 100), 0));                       // not shown
  ShownLabel* world = new ShownLabel(kLayerLMKS, vec2i(140 << 5, 100 << 5), 2);          // world units
  world->m_bWorldUnits = 1;
  labels->AddLabel(world);
  labels->AddLabel(new ShownLabel(kLayerLOGO, vec2i(160, 100), 1));                      // not a landmark layer
  scene.extensions = {Landmark("shown", 100, 100), Landmark("hidden", 120, 100), Landmark("world", 140, 100),
                      Landmark("elsewhere", 101, 100), Landmark("logo", 160, 100),
                      Landmark("registry", 300, 300, 9)};
  scene.registryStore = 9;
  EXPECT_EQ(1, tool->PickObjects(nullptr));
  EXPECT_EQ((std::vector<std::string>{"shown", "world", "registry"}), PickedNames());
  EXPECT_EQ(1, scene.notified);
  // the box around the cursor: 4 pixels each way, in map units
  ASSERT_EQ(1u, scene.poiBoxes.size());
  EXPECT_EQ(recti(96, 96, 104, 104), scene.poiBoxes[0]);
  // the picked box covers the picked positions
  EXPECT_EQ(recti(100, 100, 301, 301), tool->GetPickedRect());
  // a pick with nothing found after one that found something tells the listener too
  scene.extensions.clear();
  tool->PickObjects(nullptr);
  EXPECT_EQ(2, scene.notified);
  tool->PickObjects(nullptr);
  EXPECT_EQ(2, scene.notified);
}

TEST_F(InfoToolTest, TheNearerOfTwoPointsIsListedFirst) {
  WithLabels();
  labels->AddLabel(new ShownLabel(kLayerLMK, vec2i(110, 100), 1));
  labels->AddLabel(new ShownLabel(kLayerLMK, vec2i(102, 101), 1));
  labels->AddLabel(new ShownLabel(kLayerLMK, vec2i(95, 108), 1));
  scene.pois = {Landmark("far", 110, 100), Landmark("near", 102, 101), Landmark("middle", 95, 108)};
  tool->PickObjects(nullptr);
  EXPECT_EQ("near", PickedNames().at(0));
  EXPECT_EQ(3u, PickedNames().size());
}

TEST_F(InfoToolTest, NothingIsPickedWhileTheMapAnimatesOrTheSceneBlocks) {
  scene.extensions = {Landmark("x", 100, 100, 9)};
  scene.registryStore = 9;
  TPickRoute r;
  r.index = 2, r.distance = 10;
  scene.routes = {r};
  for (int which = 0; which < 2; ++which) {
    scene.animating = which == 0;
    scene.blocked = which == 1;
    tool->PickObjects(nullptr);
    EXPECT_EQ(0u, tool->Landmarks().GetCount());
    EXPECT_EQ(0u, tool->Routes().GetCount());
    EXPECT_TRUE(scene.poiBoxes.empty());
  }
  EXPECT_EQ(2, tool->GetPickCount());
  EXPECT_EQ(0, scene.notified);
  // the switch off: routes are still picked
  scene.animating = scene.blocked = false;
  scene.picking = false;
  tool->PickObjects(nullptr);
  EXPECT_EQ(0u, tool->Landmarks().GetCount());
  EXPECT_EQ(1u, tool->Routes().GetCount());
}

TEST_F(InfoToolTest, ARouteLabelSelectsThatRouteAloneAndEmptiesTheOtherLists) {
  scene.extensions = {Landmark("x", 100, 100, 9)};
  scene.registryStore = 9;
  TPickRoute near, far, labelled;
  near.index = 1, near.distance = 50, near.foot = vec2i(5, 5), near.position = 700, near.instruction = 4;
  far.index = 3, far.distance = 20, far.foot = vec2i(6, 6), far.position = 2000, far.instruction = 8;
  labelled.index = 2, labelled.distance = -1, labelled.labelShown = 1, labelled.labelBox = recti(90, 90, 98, 98);
  scene.routes = {near, far, labelled};
  // the cursor 2 pixels from the label box (within 3): that route alone
  scene.cursor = vec2i(100, 95);
  tool->PickObjects(nullptr);
  EXPECT_EQ(0u, tool->Landmarks().GetCount());
  ASSERT_EQ(1u, tool->Routes().GetCount());
  EXPECT_EQ(2, tool->Routes().GetAt(0)->index);
  EXPECT_FALSE(tool->Routes().GetAt(0)->hasPoint);
  CRouteInstructionImpl out;
  EXPECT_EQ(-11, tool->GetPickedInstruction(2, out));
  scene.extensions.clear();
  // away from the label: the routes near the centre, nearest first; the
  // threshold is 40 + 32 x 3 = 136, the far one lies beyond the navigation state
  scene.cursor = vec2i(200, 200);
  scene.notified = 0;
  tool->PickObjects(nullptr);
  ASSERT_EQ(2u, tool->Routes().GetCount());
  EXPECT_EQ(3, tool->Routes().GetAt(0)->index);
  EXPECT_FALSE(tool->Routes().GetAt(0)->hasPoint);
  EXPECT_EQ(1, tool->Routes().GetAt(1)->index);
  EXPECT_TRUE(tool->Routes().GetAt(1)->hasPoint);
  EXPECT_EQ(vec2i(5, 5), tool->Routes().GetAt(1)->point);
  EXPECT_EQ(700, tool->Routes().GetAt(1)->position);
  EXPECT_EQ(0, tool->Routes().GetAt(0)->position) << "no point, no route position";
  EXPECT_EQ(1, scene.notified);
  // the last candidate in the service's order gives the instruction
  EXPECT_EQ(0, tool->GetPickedInstruction(3, out));
  EXPECT_EQ(8, out.instruction);
  // the same routes again: only the points change, nobody is told
  scene.routes[0].foot = vec2i(7, 7);
  tool->PickObjects(nullptr);
  EXPECT_EQ(vec2i(7, 7), tool->Routes().GetAt(1)->point);
  EXPECT_EQ(1, scene.notified);
  tool->RemoveRoute(tool->Routes().GetAt(0));
  ASSERT_EQ(1u, tool->Routes().GetCount());
  EXPECT_EQ(1, tool->Routes().GetAt(0)->index);
  tool->RemoveRoute(nullptr);
  EXPECT_EQ(0u, tool->Routes().GetCount());
}

struct TestLink {
  CLink link;
  TestLink(std::initializer_list<vec2i> pts) {
    link.SetMidVerticesBuffer(int32(pts.size()));
    int32 i = 0;
    for (const vec2i& p : pts) link.GetPoints()[i++] = p;
    link.Create(1, int32(pts.size()));
  }
};

TEST_F(InfoToolTest, TheHouseNumberEntryLiesBesideTheRoad) {
  TestLink east({vec2i(0, 0), vec2i(1000, 0)});
  TestLink north60({vec2i(0, 6000000), vec2i(0, 6001000)});  // latitude 60: longitudes count half
  struct Case {
    const CLink* link;
    bool left;
    vec2i expected;
  } cases[] = {
      {&east.link, false, vec2i(500, -384)},   // 1.2 x 10 x 32 to the right of an eastward road
      {&east.link, true, vec2i(500, 384)},
      {&north60.link, false, vec2i(500 + 768, 0)},
      {&north60.link, true, vec2i(500 - 768, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, CInfoToolMgr::ComputeHouseNoWorldPos(c.link, vec2i(500, 0), 0, 2, c.left, 10))
        << c.left;
  }
  // the last point has no next point: the foot point as it is, reported
  EXPECT_EQ(vec2i(500, 0), CInfoToolMgr::ComputeHouseNoWorldPos(&east.link, vec2i(500, 0), 1, 2, false, 10));
  EXPECT_EQ(1, log->Count("NULL != pLink && (int32)nFootSeg < pLink->GetNumPoints()-1"));
  EXPECT_EQ(vec2i(7, 9), CInfoToolMgr::ComputeHouseNoWorldPos(nullptr, vec2i(7, 9), 0, 2, false, 10));
  EXPECT_EQ(2, log->Count("NULL != pLink && (int32)nFootSeg < pLink->GetNumPoints()-1"));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Pointer to the link is NULL!"));
}

TEST_F(InfoToolTest, TheStreetAtTheCentreGivesAnAddressEntry) {
  TestLink east({vec2i(0, 0), vec2i(1000, 0)});
  scene.streets = true;
  scene.linkFound = true;
  scene.hit.link = &east.link;
  scene.hit.names.push_back(tq7PWString("Main Street"));
  scene.hit.names.push_back(tq7PWString("B 27"));
  scene.centre = vec2i(16000, 0);
  const vec2i beside = CInfoToolMgr::ComputeHouseNoWorldPos(&east.link, vec2i(16000, 100), 0, 0, false, 10);
  struct Case {
    vec2i foot;
    const char* number;
    const char* field6;  // null: none
    bool moved;
  } cases[] = {
      {vec2i(16000, 100), "<12> ", "12", true},
      {vec2i(16000, 100), "<?> ", nullptr, false},
      {vec2i(16000, 100), "", nullptr, false},
      {vec2i(16000, 25601), "<12> ", nullptr, false},  // 25,601 from the centre: no number
      {vec2i(16000, 25600), "<12> ", "12", true},
  };
  for (const Case& c : cases) {
    scene.hit.foot = c.foot;
    scene.hit.distance = 100;
    std::snprintf(scene.hit.houseNumber, sizeof(scene.hit.houseNumber), "%s", c.number);
    tool->PickObjects(nullptr);
    ASSERT_EQ(1u, tool->Landmarks().GetCount()) << c.number;
    const CJSRLandmark& l = *static_cast<const CJSRLandmark*>(tool->Landmarks().GetAt(0));
    EXPECT_TRUE(tool->IsStreetPicked());
    EXPECT_EQ(6008, l.GetIconId());
    EXPECT_EQ(266 - 256, l.poiType);
    EXPECT_EQ(7, l.GetStoreId());
    EXPECT_EQ("Main Street, B 27", Utf8(l.GetAddressInfo().GetField(5)));
    EXPECT_EQ(c.field6 ? c.field6 : "", Utf8(l.GetAddressInfo().GetField(6))) << c.number << " " << c.foot.y;
    const vec2i at(int32(std::lround(l.GetQualifiedCoordinates().GetCoordinates().GetLongitude() * 100000.0 * 32.0)),
                   int32(std::lround(l.GetQualifiedCoordinates().GetCoordinates().GetLatitude() * 100000.0 * 32.0)));
    const vec2i expect = c.moved ? vec2i(c.foot.x + beside.x - 16000, c.foot.y + beside.y - 100) : c.foot;
    EXPECT_EQ(expect, at) << c.number << " " << c.foot.y;
  }
  // a link as far as the largest pick distance (600 map units) gives nothing
  scene.hit.distance = 600 * 32;
  tool->PickObjects(nullptr);
  EXPECT_EQ(0u, tool->Landmarks().GetCount());
  EXPECT_FALSE(tool->IsStreetPicked());
  // the search radius: 100 x (2W/100)^0.76 with the 8-unit box, d = 1 below 100
  EXPECT_EQ(100, scene.radii.back());
}

TEST_F(InfoToolTest, ThePulseShrinksToSixtyPercentAndGrowsBack) {
  EXPECT_EQ(100u, tool->GetPulsePercent());  // off
  tool->StartPulse(1000, true);
  EXPECT_TRUE(tool->IsPulsing());
  struct Step {
    uint64 advance;
    uint32 percent;
  } steps[] = {{0, 100}, {110, 86}, {110, 60}, {280, 60}, {280, 60}, {110, 86}, {220, 100}};
  uint64 t = 0;
  for (const Step& s : steps) {
    FakeClock::Advance(s.advance);
    t += s.advance;
    EXPECT_EQ(s.percent, tool->GetPulsePercent()) << t;
  }
  EXPECT_FALSE(tool->IsPulsing());  // run once
  tool->StartPulse(500, false);
  EXPECT_EQ(100u, tool->GetPulsePercent());
}

TEST_F(InfoToolTest, TheIconOfAnObjectOfTheLastPickIsDrawnAtThePulsesSize) {
  WithLabels();
  labels->SetInfoTool(tool.get());
  // the objects a pick chooses carry its pick number
  tool->PickObjects(nullptr);
  const int32 earlier = tool->GetPickedObject();
  tool->PickObjects(nullptr);
  const int32 last = tool->GetPickedObject();
  ASSERT_EQ(last, tool->GetPickCount());
  ASSERT_NE(earlier, last);
  // the drawn height of a point-of-interest icon of the given object
  auto height = [&](int32 objectId) {
    labels->DrawLabels(false, false);  // a new frame: an empty mask
    renderer.quads.clear();
    CLabelMgr::PoiDrawStructure s;
    s.m_x = 100 << 5;
    s.m_y = 100 << 5;
    s.m_iconId = 40;
    s.m_layer = kLayerLOGO;
    s.m_objectId = objectId;
    EXPECT_TRUE(labels->DrawPoi(s, nullptr, true, false)) << objectId;
    return renderer.quads.empty() ? -1.0f : renderer.quads.back().rc.bottom - renderer.quads.back().rc.top;
  };
  const float full = height(last);  // no pulse yet
  ASSERT_GT(full, 10.0f);
  tool->StartPulse(1000, true);
  FakeClock::Advance(500);
  struct Case {
    const char* what;
    int32 object;
    float percent;
  } cases[] = {
      {"chosen by the last pick", last, 60},
      {"chosen by an earlier pick", earlier, 100},
      {"chosen by no pick", -1, 100},
  };
  for (const Case& c : cases) EXPECT_NEAR(full * c.percent / 100, height(c.object), 1.0f) << c.what;
  // after the pulse the object of the last pick is back at its size
  FakeClock::Advance(600);
  EXPECT_EQ(full, height(last));
  EXPECT_FALSE(tool->IsPulsing());
}

TEST_F(InfoToolTest, TheBubbleHasOneLinePerField) {
  CJSRLandmark plain = Landmark("Plain", 1, 1);
  CJSRLandmark described = Landmark("", 1, 1);
  described.SetDescription(u"a\nb");
  CJSRLandmark full = Landmark("Cafe", 1, 1);
  full.Address().Field(8).Set(u"Mitte");
  full.Address().Field(9).Set(u"Mitte");  // the same as the line before: left out
  full.Address().Field(10).Set(u"Berlin");
  full.Address().Field(6).Set(u"12");
  full.Address().Field(1).Set(u"3rd floor");
  full.Address().Field(5).Set(u"Main Street");
  full.Address().Field(7).Set(u"10115");
  full.GetContactInfo().AddField(tq7ApiImpl::TStringImpl(u"Tel"), tq7ApiImpl::TStringImpl(u""), 0);
  full.GetContactInfo().AddField(tq7ApiImpl::TStringImpl(u"Tel"), tq7ApiImpl::TStringImpl(u"123"), 0);
  full.GetContactInfo().AddField(tq7ApiImpl::TStringImpl(u"Fax"), tq7ApiImpl::TStringImpl(u"456"), 0);
  full.GetContactInfo().AddField(tq7ApiImpl::TStringImpl(u""), tq7ApiImpl::TStringImpl(u"www"), 2);
  full.SetDescription(u"open\n");
  struct Case {
    const CJSRLandmark* l;
    std::vector<std::string> lines;
  } cases[] = {
      {&plain, {"Plain", ""}},
      {&described, {"", "a", "b"}},
      {&full, {"Cafe", "Mitte", "Berlin", "<12, 3rd floor> Main Street (10115)", "Tel 123", "www", "open", ""}},
  };
  for (const Case& c : cases) {
    tool->SetSelectedLandmark(c.l);
    EXPECT_TRUE(tool->HasSelectedLandmark());
    std::vector<std::string> got;
    for (const tq7PWString& s : tool->BubbleLines()) got.push_back(Utf8(s));
    EXPECT_EQ(c.lines, got);
  }
  tool->SetSelectedLandmark(nullptr);
  EXPECT_FALSE(tool->HasSelectedLandmark());
}

TEST_F(InfoToolTest, AHiddenHighlightFadesOutAndGivesTheMapLabelBack) {
  WithLabels();
  ShownLabel* label = new ShownLabel(kLayerLOGO, vec2i(200 << 5, 300 << 5), 1, u"Cafe");
  label->m_nTextState = 3;
  labels->AddLabel(label);
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> list;
  list.Add(Landmark("Cafe", 200, 300));
  list.Add(Landmark("Other store", 210, 300, 8));  // not the picked objects' store: left out
  tool->SetHighlightedLandmarks(list, 0);
  ASSERT_EQ(1u, tool->Highlights().size());
  tool->DrawHighlights(nullptr);
  // the icon takes the label's place: drawn at once, the label marked
  EXPECT_TRUE(label->TestObjectFlag());
  EXPECT_EQ(1, tool->Highlights()[0].m_bLabelMarked);
  EXPECT_EQ(3, tool->Highlights()[0].m_nTextPos);
  EXPECT_EQ(-1, tool->Highlights()[0].m_nFadeInStart);
  EXPECT_FALSE(renderer.quads.empty());
  EXPECT_NE(0, labels->GetMask().TestRect(recti(198, 298, 202, 302)));  // reserved
  // hidden: the fade-out starts, the label is given back
  tool->HideHighlights();
  FakeClock::Advance(16);
  labels->DrawLabels(false, false);
  tool->DrawHighlights(nullptr);
  EXPECT_FALSE(label->TestObjectFlag());
  ASSERT_EQ(1u, tool->Highlights().size());
  EXPECT_EQ(labels->GetFrameTimeMs(), tool->Highlights()[0].m_nFadeOutStart);
  EXPECT_EQ(labels->GetFrameTimeMs() + 250, scene.deadline);
  FakeClock::Advance(125);
  labels->DrawLabels(false, false);
  tool->DrawHighlights(nullptr);
  EXPECT_EQ(1u, tool->Highlights().size());
  FakeClock::Advance(126);
  labels->DrawLabels(false, false);
  tool->DrawHighlights(nullptr);
  EXPECT_TRUE(tool->Highlights().empty());
}

TEST_F(InfoToolTest, TheSelectionRectangleTakesItsSizeFromTheIconName) {
  WithLabels();
  CJSRLandmark l = Landmark("Museum", 200, 300, 9);
  scene.registryStore = 9;
  scene.extensions = {l};
  struct Case {
    const char* iconName;
    int32 size;
  } cases[] = {{"TQ7IFT__3__0__", 30}, {"TQ7IFT__5__1__", 24}, {"museum", 24}, {"", 24}};
  for (const Case& c : cases) {
    if (c.iconName[0])
      scene.extensions[0].SetIconFile(tq7PWString(c.iconName).GetString());
    else
      scene.extensions[0].SetIconId(40);
    tool->PickObjects(nullptr);
    recti rc;
    tool->GetSelectionRect(rc);
    EXPECT_EQ(recti(200 - 1 - c.size / 2, 300 - 1 - c.size / 2, 200 + c.size / 2 + 1, 300 + c.size / 2 + 1), rc)
        << c.iconName;
  }
  // the selection is drawn there with its bubble
  scene.extensions[0].SetIconFile(u"TQ7IFT__3__0__");
  tool->PickObjects(nullptr);
  tool->SetSelectedLandmark(&l);
  tool->DrawSelection(nullptr);
  ASSERT_EQ(1u, scene.bubbles.size());
  EXPECT_EQ((std::vector<std::string>{"Museum", ""}), scene.bubbles[0]);
  EXPECT_EQ(vec2i(200, 300), scene.bubbleAt);
  EXPECT_EQ(recti(200, 300, 250, 320), tool->GetBubbleRect());
}

}  // namespace

namespace {

TEST_F(InfoToolTest, ATapOnARouteOrItsLabelIsTold) {
  TPickRoute labelled, near;
  labelled.index = 1, labelled.labelShown = 1, labelled.labelBox = recti(50, 50, 90, 60);
  near.index = 2, near.distance = 319;  // below 10 x 1 x 32 = 320 world units
  scene.routes = {labelled};
  struct Case {
    vec2i at;
    bool hit;
  } cases[] = {{vec2i(92, 55), true}, {vec2i(94, 55), false}, {vec2i(70, 47), true}};  // within 3 pixels
  for (const Case& c : cases) EXPECT_EQ(c.hit, tool->IsOnRouteOrRouteLabel(c.at)) << c.at.x << " " << c.at.y;
  scene.routes = {near};
  EXPECT_TRUE(tool->IsOnRouteOrRouteLabel(vec2i(300, 300)));
  scene.routes[0].distance = 320;
  EXPECT_FALSE(tool->IsOnRouteOrRouteLabel(vec2i(300, 300)));
  scene.routes[0].distance = -1;  // not measured
  EXPECT_FALSE(tool->IsOnRouteOrRouteLabel(vec2i(300, 300)));
}

}  // namespace
