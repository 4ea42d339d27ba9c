// Overlay icons handed to the label pass, grouped where their screen boxes
// overlap and picked at a touched point with their group and neighbours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "support/overlay_owner.h"
#include "Platform/platform_fixture.h"
#include "support/fake_clock.h"
#include "support/measured_overlay_icon.h"
#include "support/grouping_overlay_owner.h"
#include "support/overlay_label_target.h"

namespace {

using overlay_test::TestOwner;

using overlay_test::BoxIcon;

IOverlayIcon::TScreenBox Box(float x0, float y0, float x1, float y1, uint32 priority = 0) {
  IOverlayIcon::TScreenBox b;
  b.x0 = x0, b.y0 = y0, b.x1 = x1, b.y1 = y1, b.priority = priority;
  return b;
}

using overlay_test::GroupingOwner;

using Labels = overlay_test::OverlayLabelTarget;

class OverlayLabelsTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    controller.SetView(recti(0, 0, 100000, 100000), 0);
  }
  void TearDown() override {
    quadtree.reset();
    owner.reset();
    FakeClockTest::TearDown();
  }
  // Icons at x = 1000, 2000, ... with the given boxes, culled into view.
  void Icons(const std::vector<IOverlayIcon::TScreenBox>& boxes) {
    // a new owner and quadtree (no cached tiles)
    quadtree.reset();
    owner = std::make_shared<GroupingOwner>();
    quadtree = COverlayQuadtreePtr(new COverlayQuadtree());
    TQuadtreeDefinitionPtr grid(new TQuadtreeDefinition());
    ASSERT_TRUE(grid->Init(u"grid", -18000000, -9000000, 16, 8, 2250000 >> 2, 2250000 >> 2, 2, 0));
    ASSERT_TRUE(quadtree->Init(grid, owner));
    owner->target = 2;
    for (size_t i = 0; i < boxes.size(); ++i)
      owner->made.push_back(IOverlayIconPtr(new BoxIcon(int32(1000 * (i + 1)), 5000, boxes[i])));
    bool flag = true;
    ASSERT_TRUE(quadtree->Culling(flag, &controller));
    ASSERT_EQ(boxes.size(), size_t(quadtree->GetVisibleIcons().size()));
  }
  IOverlayIcon& Icon(uint32 i) { return *quadtree->GetVisibleIcons()[i]; }
  std::vector<bool> Heads() {
    std::vector<bool> out;
    for (uint32 i = 0; i < quadtree->GetVisibleIcons().size(); ++i)
      out.push_back((Icon(i).m_Flags & IOverlayIcon::kGroupHead) != 0);
    return out;
  }
  std::shared_ptr<GroupingOwner> owner;
  COverlayQuadtreePtr quadtree;
  CMapController controller;
  Labels labels;
};

TEST_F(OverlayLabelsTest, EveryIconGetsOneLabelAndTheOneShotFlagSkipsTheMark) {
  Icons({Box(0, 0, 10, 10), Box(50, 0, 60, 10)});
  labels.oneShot = true;
  TOverlayLabelView view;
  ASSERT_TRUE(quadtree->AddLabels(labels, view));
  EXPECT_EQ((std::vector<int32>{1000, 2000}), labels.added);
  EXPECT_EQ(103u, labels.styles[0]);
  // the one-shot flag left the first unmarked: it gets a label again
  EXPECT_FALSE(Icon(0).m_Flags & IOverlayIcon::kLabelled);
  EXPECT_TRUE(Icon(1).m_Flags & IOverlayIcon::kLabelled);
  ASSERT_TRUE(quadtree->AddLabels(labels, view));
  EXPECT_EQ((std::vector<int32>{1000, 2000, 1000}), labels.added);
  // a label that goes clears the mark: the next pass makes a new one
  Icon(1).m_Flags &= ~uint32(IOverlayIcon::kLabelled);
  ASSERT_TRUE(quadtree->AddLabels(labels, view));
  EXPECT_EQ(2000, labels.added.back());
}

TEST_F(OverlayLabelsTest, OverlappingBoxesFormGroupsWithOneRepresentative) {
  struct Case {
    const char* name;
    int32 mode;
    std::vector<IOverlayIcon::TScreenBox> boxes;
    std::vector<bool> heads;
    std::vector<uint32> groups;
  } cases[] = {
      {"touching on an edge", 0, {Box(0, 0, 10, 10, 1), Box(10, 0, 20, 10, 9)}, {true, false}, {1, 1}},
      {"apart", 0, {Box(0, 0, 10, 10), Box(11, 0, 20, 10)}, {true, true}, {1, 2}},
      {"mode 1: the higher priority", 1, {Box(0, 0, 10, 10, 1), Box(5, 5, 15, 15, 9)}, {false, true}, {1, 1}},
      {"mode 1, lower priority", 1, {Box(0, 0, 10, 10, 9), Box(5, 5, 15, 15, 1)}, {true, false}, {1, 1}},
      {"a chain joins the first's group",
       0,
       {Box(0, 0, 10, 10), Box(30, 0, 40, 10), Box(9, 0, 31, 10)},
       {true, true, false},
       {1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Icons(c.boxes);
    TOverlayLabelView view;
    view.mode = c.mode;
    view.altitude = 100;
    ASSERT_TRUE(quadtree->AddLabels(labels, view));
    EXPECT_EQ(c.heads, Heads());
    for (uint32 i = 0; i < c.groups.size(); ++i) EXPECT_EQ(c.groups[i], Icon(i).GetGroup()) << i;
    const bool grouped = c.groups.size() != std::set<uint32>(c.groups.begin(), c.groups.end()).size();
    EXPECT_EQ(grouped, (Icon(0).m_Flags & IOverlayIcon::kOverlapping) != 0);
  }
}

TEST_F(OverlayLabelsTest, GroupsKeepTheirRepresentativesWhileTheMapAnimates) {
  Icons({Box(0, 0, 10, 10, 1), Box(5, 0, 15, 10, 9), Box(100, 0, 110, 10)});
  TOverlayLabelView view;
  view.altitude = 100;
  ASSERT_TRUE(quadtree->AddLabels(labels, view));
  EXPECT_EQ((std::vector<bool>{true, false, true}), Heads());
  EXPECT_EQ(2u, quadtree->GetGroupCounter());
  // the same view: the groups stay; an icon that overlaps none now (its
  // box moved) gets a number no group holds
  static_cast<BoxIcon&>(Icon(1)).measured = Box(50, 0, 60, 10, 9);
  ASSERT_TRUE(quadtree->AddLabels(labels, view));
  EXPECT_EQ((std::vector<bool>{true, true, true}), Heads());
  EXPECT_EQ(3u, Icon(1).GetGroup());
  static_cast<BoxIcon&>(Icon(1)).measured = Box(5, 0, 15, 10, 9);
  // a changed view numbers from 1 again
  view.altitude = 150;
  ASSERT_TRUE(quadtree->AddLabels(labels, view));
  EXPECT_EQ((std::vector<bool>{true, false, true}), Heads());
  EXPECT_EQ(2u, quadtree->GetGroupCounter());
  // while the map animates (the altitude changing) the representatives
  // stay and the numbering goes on
  view.animating = true;
  view.altitude = 200;
  ASSERT_TRUE(quadtree->AddLabels(labels, view));
  EXPECT_EQ((std::vector<bool>{true, false, true}), Heads());
  EXPECT_EQ(2u, quadtree->GetGroupCounter());
  EXPECT_EQ(Icon(0).GetGroup(), Icon(1).GetGroup());
  // the animation over, the view has changed: regrouped
  view.animating = false;
  EXPECT_FALSE(quadtree->IsViewUnchanged(view));
  EXPECT_TRUE(quadtree->IsViewUnchanged(view));
  // camera mode 1: every pass regroups
  view.mode = 1;
  EXPECT_FALSE(quadtree->IsViewUnchanged(view));
  EXPECT_FALSE(quadtree->IsViewUnchanged(view));
}

TEST_F(OverlayLabelsTest, APickedRepresentativeComesFirstWithItsGroupAfter) {
  GroupingOwner::withItems = true;
  Icons({Box(0, 0, 10, 10), Box(5, 0, 15, 10), Box(8, 0, 18, 10), Box(200, 0, 210, 10)});
  TOverlayLabelView view;
  view.altitude = 100;
  ASSERT_TRUE(quadtree->AddLabels(labels, view));
  // the representatives were drawn
  for (uint32 i = 0; i < 4; ++i)
    if (Icon(i).m_Flags & IOverlayIcon::kGroupHead) Icon(i).m_Flags |= IOverlayIcon::kDrawn;
  // a box around the first icon (camera units)
  const recti box(1000 * 32 - 100, 5000 * 32 - 100, 1000 * 32 + 100, 5000 * 32 + 100);
  ASSERT_TRUE(quadtree->Pick(nullptr, box, 1));
  EXPECT_EQ((std::vector<std::string>{"1000 primary", "2000", "3000"}), owner->picked);
  // no drawn icon in the square: the items' answer
  owner->picked.clear();
  owner->itemsResult = false;
  const recti empty(9000 * 32, 5000 * 32 - 100, 9000 * 32 + 100, 5000 * 32 + 100);
  EXPECT_FALSE(quadtree->Pick(nullptr, empty, 1));
  EXPECT_TRUE(owner->picked.empty());
  // without grouping only the nearest
  owner->itemsResult = true;
  owner->grouping = false;
  ASSERT_TRUE(quadtree->Pick(nullptr, box, 1));
  EXPECT_EQ((std::vector<std::string>{"1000 primary"}), owner->picked);
  GroupingOwner::withItems = false;
}

}  // namespace
