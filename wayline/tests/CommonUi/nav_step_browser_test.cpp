// The step-by-step card's browsing: the item of the guidance position and
// the first upcoming traffic item, the base item chosen elsewhere, paging,
// the sideways panel drag (half the screen or a flick turns a page, the
// guidance layout first switches to step by step) and the panels' slide-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/NavStepBrowser.h"
#include "support/step_browser_host_calls.h"

namespace {

using namespace NavLayout;

using RecordingHost = wayline_test::StepBrowserHostCalls;

TBrowseItem Instruction(int32 index) {
  TBrowseItem item;
  item.type = kItemInstruction;
  item.index = index;
  return item;
}

TBrowseItem Traffic(int32 position, int32 length) {
  TBrowseItem item;
  item.type = kItemTraffic;
  item.position = position;
  item.length = length;
  return item;
}

TEST(NavStepBrowserTest, AnEmptyListHasNoItemsToFindOrPage) {
  RecordingHost host;
  CStepBrowser browser(host);
  browser.SetNavigationInfo(true, 500);
  EXPECT_EQ(0, browser.FindCurrentItem(true));
  EXPECT_EQ(-1, browser.FindUpcomingTrafficItem());
  EXPECT_FALSE(browser.ShowNextItem(true));
  EXPECT_FALSE(browser.ShowPreviousItem());
  EXPECT_EQ(-1, browser.FindItem(kItemInstruction, 0));
  EXPECT_EQ(0, browser.GetCurrentItemType());
  for (int32 offset : {-40, 40}) {
    browser.OnDrag(offset);
    EXPECT_FALSE(browser.IsDraggingToNeighbour()) << offset;
    browser.ResetDrag();
  }
  // A base past the end of an empty list is -2 and reads as 0.
  browser.SetCurrentItem(3);
  EXPECT_EQ(-2, browser.GetCurrentItem());
  browser.SetItems({Instruction(0), Instruction(1)});
  EXPECT_TRUE(browser.ShowNextItem(true));
  EXPECT_EQ(1, browser.GetShownItem());
}

TEST(NavStepBrowserTest, TheCurrentAndUpcomingTrafficItemsUseOppositeTests) {
  struct Case {
    double distance;
    bool current, upcoming;
  } cases[] = {
      {1000, true, false},  // d = -500, then 300 - 500 = -200
      {2000, false, true},  // d = 500
      {1300, false, true},  // d = -200, then 300 - 200 = 100
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.instructions = {5000};  // not reached yet
    CStepBrowser browser(host);
    browser.SetItems({Instruction(0), Traffic(1500, 300)});
    browser.SetNavigationInfo(true, c.distance);
    EXPECT_EQ(c.current ? 1 : 0, browser.FindCurrentItem(true)) << c.distance;
    EXPECT_EQ(c.upcoming ? 1 : -1, browser.FindUpcomingTrafficItem()) << c.distance;
  }
  // Without navigation information the first traffic item matches both.
  RecordingHost host;
  host.instructions = {5000};
  CStepBrowser browser(host);
  browser.SetItems({Instruction(0), Traffic(1500, 300), Traffic(3000, 10)});
  browser.SetNavigationInfo(false, 0);
  EXPECT_EQ(1, browser.FindUpcomingTrafficItem());
  // (A null argument itself answers 0.)
  EXPECT_EQ(0, browser.FindCurrentItem(false));
}

TEST(NavStepBrowserTest, TheCurrentInstructionIsTheFirstReached) {
  RecordingHost host;
  host.instructions = {100, 400, 900};
  CStepBrowser browser(host);
  // An item whose instruction the controller cannot return never matches.
  browser.SetItems({Instruction(7), Instruction(0), Instruction(1), Instruction(2)});
  browser.SetNavigationInfo(true, 50);
  EXPECT_EQ(0, browser.FindCurrentItem(true));
  browser.SetNavigationInfo(true, 450);
  EXPECT_EQ(1, browser.FindCurrentItem(true));
  host.navigation = false;
  EXPECT_EQ(0, browser.FindCurrentItem(true));
  host.navigation = true;
  // In the guidance layout the navigation information moves the base item.
  host.mode = 2;
  browser.SetNavigationInfo(true, 450);
  EXPECT_EQ(1, browser.GetCurrentItem());
  host.mode = 3;
  browser.SetNavigationInfo(true, 1000);
  EXPECT_EQ(1, browser.GetCurrentItem());
}

TEST(NavStepBrowserTest, SetCurrentItemClampsAndPagingStopsAtTheEnds) {
  RecordingHost host;
  host.instructions = {0, 0, 0};
  CStepBrowser browser(host);
  browser.SetItems({Instruction(0), Traffic(800, 50), Instruction(2)});
  browser.SetCurrentItem(3);
  EXPECT_EQ(2, browser.GetCurrentItem());
  EXPECT_EQ(2, host.shown);
  EXPECT_FALSE(browser.ShowNextItem(true));
  EXPECT_TRUE(browser.ShowPreviousItem());
  EXPECT_EQ(1, host.shown);
  EXPECT_EQ(kItemTraffic, browser.GetCurrentItemType());
  EXPECT_TRUE(browser.ShowPreviousItem());
  EXPECT_TRUE(browser.IsCurrentItemInstruction());
  EXPECT_FALSE(browser.ShowPreviousItem());
  EXPECT_EQ((std::vector<std::string>{"traffic 800", "select 0"}), host.calls);
  browser.SetCurrentItem(-5);
  EXPECT_EQ(0, browser.GetCurrentItem());
  EXPECT_EQ(0, browser.GetBrowseOffset());
  // Outside the guidance layouts the renderer is left alone.
  host.mode = 0;
  host.shown = -100;
  browser.SetCurrentItem(1);
  EXPECT_EQ(-100, host.shown);
  // An instruction item without an instruction gives false once stepped.
  host.mode = 3;
  browser.SetItems({Instruction(0), Instruction(-1)});
  browser.SetCurrentItem(0);
  EXPECT_FALSE(browser.ShowNextItem(true));
  EXPECT_EQ(1, browser.GetShownItem());
}

TEST(NavStepBrowserTest, ADragTurnsAPageWhenLongOrQuick) {
  struct Case {
    int32 offset;
    int64 heldMs;
    int32 shownAfter;
  } cases[] = {
      {-200, 500, 0},  // short and slow: no page
      {-200, 250, 1},  // a flick
      {-250, 900, 1},  // more than half of 480 px
      {-240, 900, 0},  // exactly half is not more
      {200, 250, 0},   // back from the first item: none there
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.instructions = {0, 0, 0};
    CStepBrowser browser(host);
    browser.SetItems({Instruction(0), Instruction(1), Instruction(2)});
    browser.OnDrag(c.offset / 2);
    host.nowMs += c.heldMs / 2;
    browser.OnDrag(c.offset);
    EXPECT_EQ(c.offset, host.rendererOffset);
    EXPECT_TRUE(browser.IsDragging());
    host.nowMs += c.heldMs - c.heldMs / 2;
    browser.OnDragEnd(false);
    EXPECT_EQ(c.shownAfter, browser.GetShownItem()) << c.offset << " " << c.heldMs;
    EXPECT_FALSE(browser.IsDragging());
    EXPECT_EQ(0, host.rendererOffset);
  }
}

TEST(NavStepBrowserTest, InTheGuidanceLayoutAPageTurnFirstShowsStepByStep) {
  RecordingHost host;
  host.instructions = {0, 0};
  host.mode = 2;
  host.following = true;
  CStepBrowser browser(host);
  browser.SetItems({Instruction(0), Instruction(1)});
  browser.OnDrag(-300);
  browser.OnDragEnd(false);
  EXPECT_FALSE(host.following);
  EXPECT_EQ((std::vector<std::string>{"step-by-step layout", "select 1"}), host.calls);
  // A drag toward no neighbour does not switch the layout.
  host.mode = 2;
  host.calls.clear();
  browser.OnDrag(-300);
  browser.OnDragEnd(false);
  EXPECT_TRUE(host.calls.empty());
}

TEST(NavStepBrowserTest, RouteChoiceAndAugmentedViewsTurnNoPage) {
  RecordingHost host;
  host.instructions = {0, 0, 0};
  CStepBrowser browser(host);
  browser.SetItems({Instruction(0), Instruction(1), Instruction(2)});
  browser.SetCurrentItem(1);
  browser.OnDrag(300);
  browser.OnDragEnd(true);
  browser.OnDrag(-300);
  browser.OnDragEnd(true);
  EXPECT_EQ((std::vector<std::string>{"previous route", "next route"}), host.calls);
  EXPECT_EQ(1, browser.GetShownItem());
  host.ar = true;
  browser.OnDrag(-300);
  EXPECT_FALSE(browser.IsDragging());
  host.ar = false;
  browser.OnDrag(-300);
  host.ar = true;
  browser.OnDragEnd(false);
  EXPECT_FALSE(browser.IsDragging());
  EXPECT_EQ(-300, host.rendererOffset);  // the renderer keeps its offset
  EXPECT_EQ(1, browser.GetShownItem());
}

TEST(NavStepBrowserTest, TheNeighbourRuleFollowsTheDragDirection) {
  RecordingHost host;
  CStepBrowser browser(host);
  browser.SetItems({Instruction(0), Instruction(1)});
  EXPECT_FALSE(browser.IsDraggingToNeighbour());
  browser.OnDrag(-10);
  EXPECT_TRUE(browser.IsDraggingToNeighbour());
  browser.OnDrag(10);
  EXPECT_FALSE(browser.IsDraggingToNeighbour());
  browser.SetCurrentItem(1);
  EXPECT_TRUE(browser.IsDraggingToNeighbour());
}

TEST(NavStepBrowserTest, ThePanelsSlideInLinearlyWithin1400Ms) {
  RecordingHost host;
  host.mode = 2;
  CStepBrowser browser(host);
  browser.StartSlideIn();
  EXPECT_EQ(140, browser.GetNextStreetSlideIn());
  EXPECT_EQ(70, browser.GetArrivalSlideIn());
  host.nowMs += 700;
  browser.SlideInStep();
  EXPECT_EQ(70, browser.GetNextStreetSlideIn());
  EXPECT_EQ(35, browser.GetArrivalSlideIn());
  host.nowMs += 700;
  browser.SlideInStep();
  EXPECT_EQ(0, browser.GetNextStreetSlideIn());
  EXPECT_EQ(0, browser.GetArrivalSlideIn());
  // A frame in the start's own millisecond ends the slide-in at once.
  browser.StartSlideIn();
  browser.SlideInStep();
  EXPECT_EQ(0, browser.GetNextStreetSlideIn());
  // Outside the guidance layouts the offsets stay where they are.
  browser.StartSlideIn();
  host.mode = 0;
  host.nowMs += 700;
  browser.SlideInStep();
  EXPECT_EQ(140, browser.GetNextStreetSlideIn());
}

}  // namespace
