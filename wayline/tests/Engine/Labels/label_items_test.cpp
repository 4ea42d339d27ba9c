// Label items: fades, removal rules, collected marks and the tile arena
// reference that keeps a tile's records alive.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Engine/Managers/LabelItems.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/BlockAlloc.h"
#include "support/label_ext_recorder.h"

namespace {

// Builds an arena as a tile would hold it. The count starts at 1 for the tile's own reference,
// which the test gives back with TQ7ReleaseTileArena; every item that calls HoldTile adds one
// more.
TTileArena* NewArena() {
  void* mem = TQ7Alloc(sizeof(TTileArena));
  TTileArena* a = new (mem) TTileArena();
  a->arena = new tq7PBlockAlloc(uint8(0));
  a->refs.store(1);
  return a;
}

// A view low enough for house numbers: its eye height of 120 lies below the limit of 300 tested
// further down. Each call returns a fresh copy, so a test can change one value and start again.
TLabelView HouseNumberView() {
  TLabelView v;
  v.eyeHeight = 120.0f;
  v.tilt = 60.0f;
  return v;
}

using FakeExt = wayline_test::LabelExtRecorder;

}  // namespace

// Fresh items carry marker values: -1 for a fade that is not running, and kNoAnchor for a link
// without a place. A node starts at x = 0 instead.
TEST(LabelItems, CreationValues) {
  TLabelLink link;
  EXPECT_EQ(TLabelItemBase::kNoAnchor, link.m_WorldPos.x);
  EXPECT_EQ(-1, link.m_nFadeOutStart);
  EXPECT_EQ(-1, link.m_nFadeInStart);
  EXPECT_EQ(0x7FFFFFFF, link.m_nMapId);
  EXPECT_EQ(0xFFFF, link.m_nIndex);
  EXPECT_EQ(-1, link.m_nRoadDataId);
  TLabelNode node;
  EXPECT_EQ(2, node.m_nGroupCount);
  EXPECT_EQ(-1, node.m_nGroupIndex);
  EXPECT_EQ(0, node.m_WorldPos.x);
  // Kinds 1 to 3 have their own layers; 0 and the unlisted 9 both fall back to 61.
  const std::pair<uint32, int32> kinds[] = {{1, 58}, {2, 59}, {3, 60}, {0, 61}, {9, 61}};
  for (auto& k : kinds) EXPECT_EQ(k.second, TLabelLink::LayerOfNameKind(k.first)) << k.first;
}

// Fading out takes 250 time units and fading in 350. Each start moves the caller's deadline to the
// end of its fade if that is later: 1000 + 250 gives 1250, then 1100 + 350 gives 1450.
TEST(LabelItems, FadesRunTheirTimeAndPushTheDeadline) {
  TLabelNode item;
  int64 deadline = 0;
  item.StartFadeOut(1000, deadline);
  EXPECT_EQ(1250, deadline);
  EXPECT_EQ(255, item.FadeOutAlpha(1000));
  // Half-way the exact value is 127.5, so either rounding is accepted.
  EXPECT_NEAR(127, item.FadeOutAlpha(1125), 1);
  // Asking for the alpha at or after the end also resets the start to -1, so this query changes
  // the item.
  EXPECT_EQ(0, item.FadeOutAlpha(1250));
  EXPECT_EQ(-1, item.m_nFadeOutStart);  // over: hidden
  item.StartFadeIn(1100, deadline);
  EXPECT_EQ(1450, deadline);
  EXPECT_EQ(0, item.FadeInAlpha(1100));
  EXPECT_EQ(255, item.FadeInAlpha(1450));
  // a later deadline is never moved back
  deadline = 5000;
  item.StartFadeOut(1000, deadline);
  EXPECT_EQ(5000, deadline);
}

TEST(LabelItems, RoadNumberKeptWhileFadingOut) {
  CLink link;
  TLabelLink item;
  item.m_pLink = &link;
  TLabelView view;
  link.m_flags = kLF_Visible;
  EXPECT_FALSE(item.CanBeRemoved(view));
  link.m_flags = 0;
  EXPECT_TRUE(item.CanBeRemoved(view));  // bit 0 of the second flags clear
  // With this flag a link that is no longer visible keeps its label as long as the label is shown
  // or a fade out is running.
  link.m_extFlags = kLX_HiddenAfterLabel;
  item.m_nShown = 3;
  EXPECT_FALSE(item.CanBeRemoved(view));
  item.m_nShown = 0;
  item.m_nFadeOutStart = 100;
  EXPECT_FALSE(item.CanBeRemoved(view));  // still fading out
  // The fade begun at 100 ended at 350. This call at 400 notices that and clears the start, and
  // without it the removal test below would still see a running fade.
  EXPECT_EQ(0, item.FadeOutAlpha(400));
  EXPECT_TRUE(item.CanBeRemoved(view));
  item.SetCollectedMark();
  EXPECT_TRUE(link.m_flags & kLF_NamesLabelled);
  item.ClearCollectedMark();
  EXPECT_FALSE(link.m_flags & kLF_NamesLabelled);
}

TEST(LabelItems, HouseNumbers) {
  CLink link;
  link.m_flags = kLF_Visible;
  THouseNumberLabel item;
  item.SetLink(&link);
  TLabelView view = HouseNumberView();
  EXPECT_FALSE(item.CanBeRemoved(view));
  view.eyeHeight = 300.0f;  // from 300 on no house numbers are shown
  EXPECT_TRUE(item.CanBeRemoved(view));
  // Back to the low view, so that the cleared link flag alone can cause the removal.
  view = HouseNumberView();
  link.m_flags = 0;
  EXPECT_TRUE(item.CanBeRemoved(view));
  item.SetCollectedMark();
  EXPECT_TRUE(link.m_extFlags & kLX_HouseNumbersLabelled);
  // without a link the second object decides; with neither there is no object
  THouseNumberLabel alone;
  EXPECT_EQ(nullptr, alone.GetMapObject());
  alone.SetCollectedMark();  // nothing to mark, no crash
  // The item lives on the stack, so a drop, which deletes its item, must not happen here.
  EXPECT_FALSE(TQ7DropLabelItem(&alone, view));
  THouseNumberLabel::TAltObject alt;
  alt.flags = 1;
  alone.m_pAltObject = &alt;
  EXPECT_EQ(&alt, alone.GetMapObject());
  EXPECT_FALSE(alone.CanBeRemoved(view));
  alt.flags = 0;
  EXPECT_TRUE(alone.CanBeRemoved(view));
}

// Each kind of item asks its own record whether it may go, and a keep flag on the record outweighs
// the other reasons for removal.
TEST(LabelItems, NodesAreasAndExtensions) {
  TLabelView view;
  CNodData node;
  TLabelNode n;
  n.m_pNode = &node;
  node.flags = kNF_Visible;  // keep bit clear, but visible and group flag 0
  EXPECT_FALSE(n.CanBeRemoved(view));
  n.m_bGroupFlag2 = 1;
  EXPECT_TRUE(n.CanBeRemoved(view));
  // The keep flag wins although the group flag, still 1, made the visible node's label removable a
  // moment ago.
  node.flags = kNF_Visible | kNF_HiddenWhilePlaced;
  EXPECT_FALSE(n.CanBeRemoved(view));
  n.SetObjectFlag();
  EXPECT_TRUE(n.TestObjectFlag());
  n.ClearObjectFlag();
  EXPECT_FALSE(n.TestObjectFlag());
  // a world-map city has no node record
  TLabelNode city;
  city.m_nLayer = kLayerWCIT;
  EXPECT_EQ(nullptr, city.GetMapObject());
  EXPECT_FALSE(TQ7DropLabelItem(&city, view));

  CSMPAraData area;
  TLabelArea a;
  a.m_pArea = &area;
  a.m_nSubType = 4;
  area.m_flags = kAF_Visible;
  EXPECT_FALSE(a.CanBeRemoved(view));
  // One bit per area type: clearing bit 4 hides this area's type and leaves the others shown.
  view.shownAreaTypes = ~(1u << 4);  // type 4 not drawn at this level
  EXPECT_TRUE(a.CanBeRemoved(view));
  area.m_flags = kAF_Visible | kAF_HiddenWhileLabelled;
  EXPECT_FALSE(a.CanBeRemoved(view));

  FakeExt ext;
  TLabelExt e;
  e.m_pExtItem = &ext;
  // An extension label has no record of its own; mark and visibility are passed through to the
  // item behind it.
  e.SetCollectedMark();
  EXPECT_TRUE(ext.collected);
  EXPECT_FALSE(e.CanBeRemoved(view));
  ext.visible = false;
  EXPECT_TRUE(e.CanBeRemoved(view));
}

TEST(LabelItems, DroppingClearsTheMarkAndDeletes) {
  CNodData node;
  // Made on the heap because a successful drop deletes it; n must not be used after the second
  // call.
  TLabelNode* n = new TLabelNode();
  n->m_pNode = &node;
  n->SetCollectedMark();
  EXPECT_TRUE(node.flags & kNF_Labelled);
  node.flags |= kNF_Visible;
  EXPECT_FALSE(TQ7DropLabelItem(n, TLabelView()));  // still wanted
  node.flags = kNF_Labelled;
  EXPECT_TRUE(TQ7DropLabelItem(n, TLabelView()));
  EXPECT_FALSE(node.flags & kNF_Labelled);
}

// The tile's reference and two items make three. Releasing the tile leaves 2, and deleting the
// items brings it to 1 and then to 0, where the arena's memory goes back and the usage returns to
// its starting value.
TEST(LabelItems, LastItemOfATileFreesItsArena) {
  uint32 start = tq7PMemMgr::Get()->GetUsage();
  TTileArena* arena = NewArena();
  TLabelNode* a = new TLabelNode();
  TLabelArea* b = new TLabelArea();
  a->HoldTile(arena);
  b->HoldTile(arena);
  TQ7ReleaseTileArena(arena);  // the tile lets go; the items keep it
  EXPECT_EQ(2u, arena->refs.load());
  delete a;
  EXPECT_EQ(1u, arena->refs.load());
  delete b;
  EXPECT_EQ(start, tq7PMemMgr::Get()->GetUsage());

  // items of one tile deleted on two threads: freed once, nothing left
  for (int round = 0; round < 20; ++round) {
    arena = NewArena();
    std::vector<TLabelItemBase*> items[2];
    for (int i = 0; i < 200; ++i) {
      TLabelNode* it = new TLabelNode();
      it->HoldTile(arena);
      // Alternate items go to the two threads, so both count down the same arena's references at
      // the same time.
      items[i & 1].push_back(it);
    }
    // With the tile's reference gone first, the last deletion, on whichever thread it falls, has
    // to free the arena.
    TQ7ReleaseTileArena(arena);
    std::thread t0([&] { for (auto* it : items[0]) delete it; });
    std::thread t1([&] { for (auto* it : items[1]) delete it; });
    t0.join();
    t1.join();
    EXPECT_EQ(start, tq7PMemMgr::Get()->GetUsage());
  }
}
