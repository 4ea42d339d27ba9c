// The information bubble: layout scale, geometry around the anchor, rows
// and their icons, the cached width, taps and the row actions, keeping the
// bubble on the free part of the map.
#include <algorithm>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/UI/Bubble.h"
#include "support/bubble_host.h"

namespace {

using namespace cui;

using FakeHost = testing_support::DrawingBubbleHost;

class BubbleTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    testing_platform::PlatformTest::SetUp();
    bubble.reset(new CBubble(host));
    bubble->CustomInitialization();
    bubble->SetFontSize(20);
  }
  void TearDown() override {
    bubble.reset();
    testing_platform::PlatformTest::TearDown();
  }
  // A landmark with a place on the map.
  TBubbleLandmark Landmark(const char* text) {
    TBubbleLandmark l;
    l.text = tq7PWString(text);
    l.hasPlace = true;
    l.latitude = 42.5, l.longitude = 1.5;
    return l;
  }
  // The shown bubble drawn once (the map brings its place under it), then
  // the map showing the place at (x, y): the next draw puts the arrow there.
  // What the first draw drew is forgotten.
  void PlaceAt(int32 x, int32 y) {
    bubble->Render(recti(0, 0, 480, 800));
    host.placeAt = vec2i(x, y);
    host.bubbles.clear();
    host.arrows.clear();
    host.icons.clear();
    host.texts.clear();
  }
  FakeHost host;
  std::unique_ptr<CBubble> bubble;
};

TEST_F(BubbleTest, LayoutScaleFollowsTheScreenShape) {
  const struct {
    int32 w, h;
    double s;
  } cases[] = {{480, 800, 1.0},         {960, 1600, 2.0},       {800, 480, 1.0},
               {1600, 480, 2.0},        {600, 800, 600.0 / 525}, {1024, 768, 1024.0 / 699},  // 699.99.. cut to 699
               {1200, 800, 1200.0 / 750}, {1600, 0, 2.0},         {1600, 1, 2.0}};           // no height: as 1
  for (auto& c : cases) EXPECT_DOUBLE_EQ(c.s, GetLayoutScale(c.w, c.h)) << c.w << "x" << c.h;
  EXPECT_EQ(6, Scaled(6, 1.0));
  EXPECT_EQ(12, Scaled(6, 2.0));
  EXPECT_EQ(-3, Scaled(-2.5, 1.0));
}

TEST_F(BubbleTest, RowsStackAboveTheArrowAndReachPastTheEdges) {
  bubble->ShowForLandmark(Landmark("Cafe Wayline"), 240, 400, true);
  ASSERT_EQ(3u, bubble->GetRowCount()) << "first row, go-to and add-stop rows";
  // Width: the first row's text (120) + extra margin + action icon (6 + 24)
  // + icon side 32 = 188, plus the margin: 194.
  struct Case {
    int32 x;
    float ppm;
    int32 rowHeight, left, right;
  } cases[] = {
      {0, 6.3f, 40, -22, 184},     // -(a + m) before widening by m
      {480, 6.3f, 40, 296, 502},   // right side at S + a + m, then widened
      {240, 6.3f, 40, 137, 343},   // the anchor divides the bubble as the screen
      {240, 20.0f, 52, 137, 343},  // pixels per millimetre + icon side
  };
  for (const Case& c : cases) {
    host.ppm = c.ppm;
    host.arrows.clear();
    PlaceAt(c.x, 400);
    ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800))) << c.x;
    EXPECT_EQ(6, bubble->GetMargin());
    EXPECT_EQ(20, bubble->GetArrowWidth());
    EXPECT_EQ(17, bubble->GetArrowHeight());
    EXPECT_EQ(c.rowHeight, bubble->GetDefaultRowHeight());
    const recti& r = bubble->GetRect();
    EXPECT_EQ(c.left, r.left) << c.x;
    EXPECT_EQ(c.right, r.right) << c.x;
    EXPECT_EQ(400 - 17, r.bottom);
    EXPECT_EQ(3 * c.rowHeight, r.bottom - r.top);
    ASSERT_EQ(1u, host.arrows.size());
    EXPECT_EQ(recti(c.x - 10, 383, c.x + 10, 400), host.arrows[0]);
    EXPECT_TRUE(bubble->IsShown(true));
  }
  EXPECT_EQ(3, host.lastRows);
  // The first row with an action icon is drawn with its variant icon.
  EXPECT_EQ(22229, host.icons[0]);
  EXPECT_EQ((std::vector<std::string>{"Cafe Wayline", "T58", "T59"}),
            std::vector<std::string>(host.texts.begin(), host.texts.begin() + 3));
}

TEST_F(BubbleTest, ABubbleOffTheScreenIsNotDrawnNorTapped) {
  bubble->ShowForLandmark(Landmark("Far"), 240, 400, false);
  PlaceAt(240, -100);
  EXPECT_FALSE(bubble->Render(recti(0, 0, 480, 800)));
  EXPECT_TRUE(host.bubbles.empty());
  EXPECT_FALSE(bubble->IsShown(true));
  EXPECT_TRUE(bubble->IsShown(false));
  EXPECT_FALSE(bubble->HitTest(240, -150));
}

// A place the tilted view hides behind its horizon has no bubble over the
// sky: none is drawn or tapped until the place comes back in front of it.
TEST_F(BubbleTest, APlaceBehindTheHorizonHasNoBubble) {
  const recti area(0, 0, 480, 800);
  bubble->ShowForLandmark(Landmark("Far"), 240, 400, false);
  PlaceAt(240, 400);
  ASSERT_TRUE(bubble->Render(area));
  const struct {
    bool behind, drawn;
  } cases[] = {{true, false}, {true, false}, {false, true}};
  for (const auto& c : cases) {
    host.behindHorizon = c.behind;
    host.bubbles.clear();
    EXPECT_EQ(c.drawn, bubble->Render(area)) << c.behind;
    EXPECT_EQ(c.drawn, !host.bubbles.empty()) << c.behind;
    EXPECT_EQ(c.drawn, bubble->IsShown(true)) << c.behind;
    EXPECT_EQ(c.drawn, bubble->HitTest(240, 380)) << c.behind;
    EXPECT_TRUE(bubble->IsShown(false)) << "still the place's bubble";
  }
  // A bubble without a place on the map is not behind anything.
  TBubbleTrafficEvent e;
  e.parts[0] = tq7PWString(u"Jam");
  host.behindHorizon = true;
  bubble->ShowForTrafficEvent(e, 240, 400);
  EXPECT_TRUE(bubble->Render(area));
}

TEST_F(BubbleTest, TheWidthIsCachedUntilItsInputsChange) {
  bubble->ShowForLandmark(Landmark("Cafe"), 240, 400, true);
  PlaceAt(240, 400);
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  const int first = host.widths;
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  EXPECT_EQ(first, host.widths);
  bubble->SetFontSize(24);
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  EXPECT_GT(host.widths, first);
  const int second = host.widths;
  host.screen[0] = 400;  // one side only
  ASSERT_TRUE(bubble->Render(recti(0, 0, 400, 800)));
  EXPECT_GT(host.widths, second);
}

TEST_F(BubbleTest, RowsNeedTheirIcons) {
  host.missingIcon = 22219;
  bubble->ShowForLandmark(Landmark("A"), 240, 400, false);
  EXPECT_EQ(0u, bubble->GetRowCount()) << "an informative row needs its action icon";
  bubble->ShowForLandmark(Landmark("A"), 240, 400, true);
  EXPECT_EQ(3u, bubble->GetRowCount());
  host.missingIcon = 22034;
  bubble->ShowForPoint(5, 1, 2, 240, 400);
  EXPECT_EQ(0u, bubble->GetRowCount());
  host.missingIcon = -1;
  bubble->ShowForPoint(CBubbleItem::kNoPoint, 1, 2, 240, 400);
  EXPECT_EQ(0u, bubble->GetRowCount());
}

TEST_F(BubbleTest, TapsRunTheRowActionAndClose) {
  // One informative row: a tap below it, in the widened icon area, still
  // takes row 0.
  bubble->ShowForLandmark(Landmark("Cafe"), 240, 400, false);
  PlaceAt(240, 400);
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  const recti r = bubble->GetRect(), a = bubble->GetIconArea();
  ASSERT_GT(a.bottom, r.bottom);
  EXPECT_TRUE(bubble->HitTest(a.left + 1, r.bottom + 2));
  EXPECT_TRUE(bubble->HandleTap(a.left + 1, r.bottom + 2));
  EXPECT_EQ((std::vector<std::string>{"route 101", "follow-up"}), host.actions);
  EXPECT_FALSE(bubble->IsShown(false)) << "a tap closes the bubble";
  EXPECT_FALSE(bubble->HandleTap(a.left + 1, r.bottom + 2)) << "nothing to tap";

  host.actions.clear();
  bubble->ShowForLandmark(Landmark("Cafe"), 240, 400, false);
  PlaceAt(240, 400);
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  const recti t = bubble->GetTextArea();
  EXPECT_FALSE(bubble->HandleTap(0, 0));
  EXPECT_TRUE(bubble->HandleTap(t.right - 1, t.top + 1));
  EXPECT_EQ((std::vector<std::string>{"details Cafe"}), host.actions);

  // Several rows: the tapped row's own action; the pressed row is shown.
  host.actions.clear();
  bubble->ShowForLandmark(Landmark("Cafe"), 240, 400, true);
  PlaceAt(240, 400);
  bubble->SetPressed(true);
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  const recti b = bubble->GetRect();
  bubble->SetPressedPoint(240, b.top + 45);
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  EXPECT_EQ(1, host.lastPressed);
  EXPECT_TRUE(bubble->HandleTap(240, b.top + 45));
  EXPECT_EQ((std::vector<std::string>{"route 101", "follow-up"}), host.actions) << "the go-to row";
}

TEST_F(BubbleTest, RouteFlagsByKindIconAndRouteState) {
  const TRouteState none, other{true, 1}, two{true, 2};
  struct Case {
    int32 kind;
    TRouteState made;  // route state when the row was made (chooses its icon)
    TRouteState now;
    const char* flags;
  } cases[] = {
      {0, none, none, "101"},  {0, two, none, "001"},  // icon 22185 without a route
      {0, other, other, "111"}, {0, none, other, "101"}, {0, two, two, "011"}, {0, none, two, "101"},
      {1, none, none, "101"},  {1, two, two, "001"},   // icon 22013 with a route of mode 2
      {1, none, two, "101"},   {1, none, other, "101"},
      {2, none, two, "101"},   {3, two, other, "001"},  {4, none, other, "111"}, {4, none, two, "101"},
      {5, none, two, "011"},   {5, none, other, "001"},
  };
  for (const Case& c : cases) {
    host.route = c.made;
    std::unique_ptr<CBubbleItem> row(CBubbleItem::FromLandmark(host, Landmark("x"), c.kind));
    ASSERT_NE(nullptr, row);
    int32 f[3];
    ASSERT_TRUE(row->RouteFlags(c.now, f));
    EXPECT_EQ(c.flags, std::to_string(f[0]) + std::to_string(f[1]) + std::to_string(f[2]))
        << "kind " << c.kind << " icon " << row->GetIcon() << " mode " << c.now.mode;
  }
}

TEST_F(BubbleTest, TrafficRowsShowTheirPartsOrDots) {
  TBubbleTrafficEvent e;
  e.parts[0] = tq7PWString(u"Jam");
  e.parts[1] = tq7PWString(u"2 km");
  e.parts[2] = tq7PWString(u"A7");
  e.parts[3] = tq7PWString(u"north");
  e.details = tq7PWString(u"<a href='x'>Roadworks</a>");
  e.detailCount = 1;
  bubble->ShowForTrafficEvent(e, 240, 400);
  PlaceAt(240, 400);
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  EXPECT_EQ((std::vector<std::string>{"A7", "north", ",", "Jam", "2 km"}), host.texts);
  // Parts longer than the widest bubble: the second line part gives way to
  // dots after the parts that fit.
  host.texts.clear();
  bubble->Hide(true);
  e.parts[0] = tq7PWString(std::string(40, 'j').c_str());
  e.parts[1] = tq7PWString(std::string(60, 'k').c_str());
  bubble->ShowForTrafficEvent(e, 240, 400);
  PlaceAt(240, 400);
  ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
  EXPECT_EQ(400, bubble->GetRect().right - bubble->GetRect().left - 12) << "the widest bubble";
  EXPECT_EQ((std::vector<std::string>{"A7", "north", ",", "..."}), host.texts);
  // The details go to the web view as text, with the reference point.
  const recti t = bubble->GetRect();
  ASSERT_TRUE(bubble->HandleTap(t.left + 20, t.top + 5));
  EXPECT_EQ((std::vector<std::string>{"web T143 <a href='x'>Roadworks</a> 1000 1000"}), host.actions);
}

// A landmark's bubble asks the map to bring the place under it and is not
// drawn until the map reports the move's end, cut short or not; a bubble
// whose map move nobody reports, or that moves nothing, is drawn at once.
TEST_F(BubbleTest, ALandmarksBubbleWaitsUntilTheMapHasBroughtItsPlace) {
  const recti area(0, 0, 480, 800);
  for (int code : {0, -3}) {
    host.moveGoesOn = true;
    host.moves.clear();
    host.bubbles.clear();
    bubble->ShowForLandmark(Landmark("Cafe"), 240, 400, false);
    EXPECT_FALSE(bubble->Render(area)) << code;
    ASSERT_EQ(1u, host.moves.size());
    EXPECT_EQ(vec2i(240, 399), host.moves[0]) << "to the anchor it keeps on the screen";
    ASSERT_EQ(static_cast<tq7Api::IProgressListener*>(bubble.get()), host.moveListener);
    EXPECT_FALSE(bubble->Render(area)) << "still moving";
    EXPECT_TRUE(host.bubbles.empty());
    EXPECT_TRUE(bubble->IsShown(false));
    EXPECT_FALSE(bubble->IsShown(true));
    EXPECT_FALSE(bubble->HitTest(240, 380));
    const int redraws = host.redraws;
    host.moveListener->NotifyComplete(code, nullptr);
    EXPECT_EQ(redraws + 1, host.redraws) << "the map view is drawn again";
    EXPECT_TRUE(bubble->Render(area)) << code;
    EXPECT_EQ(1u, host.bubbles.size());
    EXPECT_EQ(399 - 17, bubble->GetRect().bottom) << "over the place where the map brought it";
    EXPECT_EQ(1u, host.moves.size()) << "one move";
    bubble->Hide(true);
  }
  // A move that ends at once, a landmark without a place, a traffic event
  // and a route point: nothing to wait for.
  host.moveGoesOn = false;
  bubble->ShowForLandmark(Landmark("Cafe"), 240, 400, false);
  EXPECT_TRUE(bubble->Render(area));
  host.moveGoesOn = true;
  TBubbleLandmark nowhere = Landmark("Cafe");
  nowhere.hasPlace = false;
  bubble->ShowForLandmark(nowhere, 240, 400, false);
  EXPECT_TRUE(bubble->Render(area));
  TBubbleTrafficEvent e;
  e.parts[0] = tq7PWString(u"Jam");
  bubble->ShowForTrafficEvent(e, 240, 400);
  EXPECT_TRUE(bubble->Render(area));
  bubble->ShowForPoint(5, 1, 2, 240, 400);
  EXPECT_TRUE(bubble->Render(area));
}

TEST_F(BubbleTest, KeepOnScreenMovesTheAnchorIntoTheFreeSpace) {
  struct Case {
    int32 x, y;
    bool actions, in3D;
    int32 wantX, wantY;
  } cases[] = {
      {0, 50, false, false, 70, 167},      // one row: a + 3m + icon side; sky, D and one row height
      {0, 50, true, false, 26, 247},       // three rows: a + m
      {480, 800, false, false, 454, 673},  // right and bottom: a + m and D
      {240, 400, false, false, 240, 399},  // one pixel up: the next draw moves the map
      {0, 50, false, true, 70, 187},       // the 3D view keeps 20 more below its top
      {0, 50, true, true, 26, 267},
      {480, 800, false, true, 454, 673},   // the bottom is the same
  };
  for (const Case& c : cases) {
    bubble->Hide(true);
    host.in3D = c.in3D;
    bubble->ShowForLandmark(Landmark("Cafe"), c.x, c.y, c.actions);
    EXPECT_EQ(vec2i(c.wantX, c.wantY), bubble->GetAnchor()) << c.x << "," << c.y << (c.in3D ? " 3D" : "");
  }
}

}  // namespace

// The rows whose icon has an action variant (a landmark icon with an action
// icon) have their icon on a plate of their own: the host is told which, and
// where the plate lies (after the margin, icon side + margin wide, at the
// second row's icon height).
TEST_F(BubbleTest, RowsWithAnActionVariantHaveTheirOwnIconPlate) {
  const struct {
    bool actions;
    TRouteState route;
    std::vector<int> plates;
  } cases[] = {
      {false, {}, {1}},                   // kind 0: 22000 with its action icon
      {true, {}, {1, 0, 0}},              // kind 1 with its action icon, go-to, add-stop
      {true, {true, 0}, {1, 0, 0, 0}},    // and the 22184 row, which has no action icon
      {true, {true, 2}, {1, 0, 0, 0}},    // kind 1 shows 22013 in mode 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.actions << " " << c.route.active << " " << c.route.mode);
    host.route = c.route;
    bubble->ShowForLandmark(Landmark("Cafe"), 240, 400, c.actions);
    PlaceAt(240, 400);
    ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
    EXPECT_EQ(c.plates, host.iconPlates);
    const recti& b = host.bubbles.back();
    const int32 h = 40, m = 6, side = 32;
    EXPECT_EQ(recti(b.left + m, b.top + h + (h - side) / 2, b.left + m + side + m, b.top + h + (h - side) / 2 + side),
              host.iconPlate);
  }
}

// A tap on several landmarks shows the first with the route row of the
// route state; on several traffic events the first; both anchors are the
// tap. The hides take the bubble away only for their kind of first row.
TEST_F(BubbleTest, ListsShowTheirFirstEntryAndHidesTakeTheirKindAway) {
  const TBubbleLandmark two[2] = {Landmark("First"), Landmark("Second")};
  host.placeAt = vec2i(200, 300);  // where the map shows the tapped place
  const struct {
    bool actions;
    TRouteState route;
    std::vector<int32> kinds;
  } cases[] = {
      {false, {}, {0}}, {true, {}, {1, 3}}, {true, {true, 0}, {1, 4}}, {true, {true, 2}, {1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.actions << " " << c.route.active << " " << c.route.mode);
    host.route = c.route;
    bubble->ShowForLandmarks(two, 2, 200, 300, c.actions);
    ASSERT_TRUE(bubble->IsShown(false));
    std::vector<int32> kinds;
    ASSERT_TRUE(bubble->Render(recti(0, 0, 480, 800)));
    EXPECT_EQ(vec2i(200, 300), bubble->GetAnchor());
    for (uint32 i = 0; i < bubble->GetRowCount(); ++i) kinds.push_back(bubble->GetRow(i).GetKind());
    EXPECT_EQ(c.kinds, kinds);
  }
  EXPECT_TRUE(std::find(host.texts.begin(), host.texts.end(), "First") != host.texts.end());
  EXPECT_TRUE(std::find(host.texts.begin(), host.texts.end(), "Second") == host.texts.end());
  bubble->ShowForLandmarks(two, 0, 200, 300, true);
  EXPECT_EQ(0u, bubble->GetRowCount()) << "an empty list gives no rows";

  // the hides: a landmark row stays, a point row and a traffic row go
  bubble->ShowForLandmarks(two, 1, 200, 300, false);
  bubble->HideIfPointRow();
  bubble->HideIfTrafficRow();
  EXPECT_TRUE(bubble->IsShown(false));
  bubble->ShowForPoint(5, 1, 2, 240, 400);
  ASSERT_EQ(1u, bubble->GetRowCount());
  bubble->HideIfTrafficRow();
  EXPECT_TRUE(bubble->IsShown(false));
  bubble->HideIfPointRow();
  EXPECT_FALSE(bubble->IsShown(false));
  EXPECT_EQ(0u, bubble->GetRowCount());
  TBubbleTrafficEvent events[2];
  events[0].parts[0] = tq7PWString(u"Jam");
  bubble->ShowForTrafficEvents(events, 2, 100, 500);
  ASSERT_EQ(1u, bubble->GetRowCount());
  EXPECT_TRUE(bubble->GetRow(0).IsTraffic());
  EXPECT_EQ(vec2i(100, 500), bubble->GetAnchor());
  bubble->HideIfPointRow();
  EXPECT_TRUE(bubble->IsShown(false));
  bubble->HideIfTrafficRow();
  EXPECT_FALSE(bubble->IsShown(false));
}
