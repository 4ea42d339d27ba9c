// The instruction layer's per-frame rules: visibility and icons rebuilt
// each frame (four ids kept on a secondary view), the mute icon, lanes and
// the current street, the five-second street and demo-panel switch of a
// simulation, the top tool bar, the full-screen gate, and the bounded font
// fitting and lane-icon box.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/TQ7CommonUi/NavLayoutRules.h"
#include "support/full_screen_host.h"

namespace {

using namespace NavLayout;

TFrameFacts Guidance() {
  TFrameFacts f;
  f.styleMode = 2;
  f.hasNavigationInfo = true;
  f.navigating = true;
  return f;
}

TEST(NavLayoutRulesTest, UnsetIdsAndTheFrameReset) {
  CNavLayoutRules rules;
  EXPECT_FALSE(rules.IsElementVisible(12));
  EXPECT_EQ(-1, rules.GetElementIcon(12));
  for (int32 id : {4, 6, 8, 42, 25, 30}) rules.SetVisible(id, true), rules.SetIcon(id, 100 + id);
  TFrameFacts f;  // a map layout on a secondary view
  f.mainService = false;
  f.styleMode = 0;
  f.twoViews = true;
  rules.ResetVisibility(false);
  rules.ResetIcons(false);
  for (int32 id : {4, 6, 8, 42}) {
    EXPECT_TRUE(rules.IsElementVisible(id)) << id;
    EXPECT_EQ(100 + id, rules.GetElementIcon(id)) << id;
  }
  EXPECT_FALSE(rules.IsElementVisible(25));
  EXPECT_EQ(-1, rules.GetElementIcon(30));
  rules.ResetVisibility(true);
  rules.ResetIcons(true);
  for (int32 id : {4, 6, 8, 42}) EXPECT_FALSE(rules.IsElementVisible(id)) << id;
  EXPECT_EQ(-1, rules.GetElementIcon(42));
}

TEST(NavLayoutRulesTest, MuteIconFollowsTheLayoutAndTheDrag) {
  struct Case {
    int32 mode;
    bool dragging, visible;
  } cases[] = {{2, false, true}, {2, true, true}, {3, false, true}, {3, true, false}, {0, false, false}, {1, false, false}};
  for (const Case& c : cases) {
    CNavLayoutRules rules;
    TFrameFacts f = Guidance();
    f.muted = true;
    f.styleMode = c.mode;
    f.draggingToNeighbour = c.dragging;
    rules.Update(f);
    EXPECT_EQ(c.visible, rules.IsElementVisible(kMute)) << c.mode << " " << c.dragging;
    EXPECT_EQ(c.visible ? kMuteIcon : -1, rules.GetElementIcon(kMute));
  }
}

TEST(NavLayoutRulesTest, GuidanceElementsWithTrafficSignpostAndLanes) {
  CNavLayoutRules rules;
  TFrameFacts f = Guidance();
  rules.Update(f);
  for (int32 id : {27, 28, 29, 30, 31, 32, 18, 19, 23, 24, 35}) EXPECT_TRUE(rules.IsElementVisible(id)) << id;
  for (int32 id : {21, 22, 37, 38, 16, 17, 47}) EXPECT_FALSE(rules.IsElementVisible(id)) << id;
  f.traffic = true;
  f.signpost = true;
  f.betterRouteGain = true;
  rules.Update(f);
  for (int32 id : {22, 37, 39, 40, 41}) EXPECT_TRUE(rules.IsElementVisible(id)) << id;
  EXPECT_FALSE(rules.IsElementVisible(19));
  EXPECT_FALSE(rules.IsElementVisible(38));
  // Lanes hide the current street in orientations 1 and 3 only.
  for (int32 orientation = 0; orientation < 4; ++orientation) {
    f.lanes = true;
    f.orientation = orientation;
    rules.Update(f);
    EXPECT_TRUE(rules.IsElementVisible(kLanes));
    EXPECT_EQ(orientation == 0 || orientation == 2, rules.IsElementVisible(kCurrentStreet)) << orientation;
  }
  // The status layout shows the status text only.
  f.styleMode = 1;
  rules.Update(f);
  EXPECT_TRUE(rules.IsElementVisible(kStatusText));
  EXPECT_TRUE(rules.IsElementVisible(kStatusTextBgr));
  EXPECT_FALSE(rules.IsElementVisible(23));
  // Without an instruction nothing of guidance.
  f.styleMode = 2;
  f.hasNavigationInfo = false;
  rules.Update(f);
  EXPECT_FALSE(rules.IsElementVisible(23));
}

TEST(NavLayoutRulesTest, StepByStepShowsTheItemUnlessMoving) {
  CNavLayoutRules rules;
  TFrameFacts f = Guidance();
  f.styleMode = 3;
  rules.Update(f);
  for (int32 id : {10, 23, 24, 27, 32}) EXPECT_TRUE(rules.IsElementVisible(id)) << id;
  f.stepIsInstruction = false;
  rules.Update(f);
  for (int32 id : {13, 14, 15}) EXPECT_TRUE(rules.IsElementVisible(id)) << id;
  EXPECT_FALSE(rules.IsElementVisible(10));
  f.draggingToNeighbour = true;
  rules.Update(f);
  for (int32 id : {13, 14, 15}) EXPECT_FALSE(rules.IsElementVisible(id)) << id;
  EXPECT_TRUE(rules.IsElementVisible(27));
}

// Beside a view in augmented mode: the status shows only on that view; the
// step-by-step layout on it asks for guidance and shows the guidance
// elements, on the other view nothing; guidance on the main view hides its
// elements while the second view is in augmented mode.
TEST(NavLayoutRulesTest, AugmentedViewsChooseWhereStatusAndGuidanceShow) {
  struct Case {
    const char* what;
    int32 mode;
    bool inAR, twoViews, secondAR;
    bool status, turn, step, wantsGuidance;
  } cases[] = {
      {"status, another view in AR", 1, false, true, true, false, false, false, false},
      {"status on the AR view", 1, true, true, false, true, false, false, false},
      {"status, nothing in AR", 1, false, false, false, true, false, false, false},
      {"step by step on the AR view", 3, true, false, false, false, true, false, true},
      {"step by step, another view in AR", 3, false, true, true, false, false, false, false},
      {"step by step, nothing in AR", 3, false, false, false, false, true, true, false},
      {"guidance on the main view, the second in AR", 2, false, true, true, false, false, false, false},
      {"guidance on the AR view", 2, true, false, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    CNavLayoutRules rules;
    TFrameFacts f = Guidance();
    f.styleMode = c.mode;
    f.inAR = c.inAR;
    f.twoViews = c.twoViews;
    f.secondViewAR = c.secondAR;
    f.anyInAR = c.inAR || c.secondAR;
    rules.Update(f);
    EXPECT_EQ(c.status, rules.IsElementVisible(26) && rules.IsElementVisible(34)) << c.what;
    EXPECT_EQ(c.turn, rules.IsElementVisible(23)) << c.what;
    EXPECT_EQ(c.step, rules.IsElementVisible(10)) << c.what;
    EXPECT_EQ(c.wantsGuidance, rules.IsGuidanceLayoutWanted()) << c.what;
  }
}

TEST(NavLayoutRulesTest, SimulationSwitchesStreetAndDemoPanelEveryFiveSeconds) {
  CNavLayoutRules rules;
  TFrameFacts f = Guidance();
  f.navigating = false;
  f.simulating = true;
  auto frame = [&](int64 now) {
    f.nowMs = now;
    rules.Update(f);
    rules.UpdateDemoPanelAlpha(now);
    rules.Animate();
  };
  frame(10000);
  EXPECT_TRUE(rules.IsElementVisible(kCurrentStreet));
  EXPECT_EQ(10000, rules.GetDemoToggleTime());
  frame(14999);
  EXPECT_TRUE(rules.IsElementVisible(kCurrentStreet)) << "4999 ms: no switch yet";
  EXPECT_FALSE(rules.IsElementVisible(kDemoPanel));
  frame(15000);
  EXPECT_TRUE(rules.IsElementVisible(kDemoPanel));
  EXPECT_FALSE(rules.IsElementVisible(kCurrentStreet));
  EXPECT_EQ(15000, rules.GetDemoToggleTime());
  frame(15000 + 2499);
  EXPECT_EQ(254, rules.GetDemoPanelAlpha());
  frame(19999);
  EXPECT_TRUE(rules.IsElementVisible(kDemoPanel));
  EXPECT_EQ(0, rules.GetDemoPanelAlpha());
  frame(20000);
  EXPECT_TRUE(rules.IsElementVisible(kCurrentStreet));
  EXPECT_EQ(0, rules.GetDemoPanelAlpha()) << "the panel gone";
  // Guidance without simulation: the street stays, no toggling.
  f.simulating = false;
  frame(30000);
  EXPECT_TRUE(rules.IsElementVisible(kCurrentStreet));
  EXPECT_EQ(0, rules.GetDemoToggleTime());
}

TEST(NavLayoutRulesTest, TopToolbar) {
  struct Case {
    bool overview, better;
    int32 mode;
    bool navigating, simulating;
    int32 bar;
  } cases[] = {
      {true, true, 2, true, false, kToolbarTraffic},   {true, false, 2, true, false, kToolbarRouteOverview},
      {false, true, -1, false, false, kToolbarMapBrowsing}, {false, false, 2, true, false, kToolbarNone},
      {false, false, 0, false, false, kToolbarMapBrowsing}, {false, false, 0, true, false, kToolbarNone},
      {false, false, 0, false, true, kToolbarNone},    {false, false, 4, false, false, kToolbarMapBrowsing},
  };
  for (const Case& c : cases) {
    TFrameFacts f;
    f.routeOverview = c.overview;
    f.betterRouteOnOverview = c.better;
    f.styleMode = c.mode;
    f.navigating = c.navigating;
    f.simulating = c.simulating;
    EXPECT_EQ(c.bar, SelectTopToolbar(f)) << c.overview << c.better << c.mode << c.navigating << c.simulating;
  }
}

using Host = wayline_test::FullScreenHostRecorder;

TEST(NavLayoutRulesTest, FullScreenSettingGatesTheBars) {
  CNavLayoutRules rules;
  Host host;
  host.allowed = false;
  rules.EnterFullScreen(host);
  rules.SetBarsShown(host, false);
  EXPECT_TRUE(rules.AreBarsShown());
  EXPECT_TRUE(host.calls.empty());
  host.allowed = true;
  rules.EnterFullScreen(host);
  EXPECT_FALSE(rules.AreBarsShown());
  EXPECT_EQ(0, host.barFlagClears) << "hidden bars keep the flag";
  rules.SetBarsShown(host, true);
  EXPECT_TRUE(rules.AreBarsShown());
  EXPECT_EQ((std::vector<bool>{true, false}), host.calls);
  EXPECT_EQ(1, host.barFlagClears) << "shown bars clear it";
}

// The host that shows the bars again while it answers the full-screen
// request: the bars stay and the bar flag is cleared by the sequence too.
TEST(NavLayoutRulesTest, BarsShownAgainDuringTheFullScreenRequestClearTheBarFlag) {
  CNavLayoutRules rules;
  Host host;
  host.rules = &rules;
  host.reshow = true;
  rules.EnterFullScreen(host);
  EXPECT_TRUE(rules.AreBarsShown());
  EXPECT_EQ((std::vector<bool>{true, false}), host.calls);
  EXPECT_EQ(2, host.barFlagClears) << "once by the bars shown, once by the sequence that saw them";
  host.reshow = false;
  rules.EnterFullScreen(host);
  EXPECT_FALSE(rules.AreBarsShown());
  EXPECT_EQ(2, host.barFlagClears);
}

TEST(NavLayoutRulesTest, FontFittingStopsAtOnePoint) {
  // A text 10 px wide per point never fits an empty rectangle: the fit
  // ends at size 1 instead of running on.
  int measured = 0;
  EXPECT_EQ(1, FitFontSize(24, [&](int32 size) { ++measured; return size * 10 < 0; }));
  EXPECT_EQ(23, measured);
  EXPECT_EQ(12, FitFontSize(24, [](int32 size) { return size * 10 < 125; }));
  EXPECT_EQ(24, FitFontSize(24, [](int32) { return true; }));
  EXPECT_EQ(1, FitFontSize(0, [](int32) { return false; }));
  EXPECT_EQ(1, FitFontSize(-5, [](int32) { return true; }));
}

TEST(NavLayoutRulesTest, LaneIconBoxNeedsBothSides) {
  EXPECT_EQ(-1, LaneIconBoxWidth(40, 0, 56, 8));
  EXPECT_EQ(-1, LaneIconBoxWidth(0, 40, 56, 8));
  EXPECT_EQ(2 * 40 + 1 + 16, LaneIconBoxWidth(80, 40, 56, 8));
}

}  // namespace
