// The overlay quadtree base and manager: tile ids, the reference pool, the
// tile cache rules, the tile walks, culling and releasing, the timer, the
// online POI countries, the alarm checks, item drawing and the clean-up of
// cached tiles.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Engine/Camera/MapController.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapRes/MapFormat.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/ThreadsPool.h"
#include "support/overlay_owner.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/heap_calls.h"
#include "support/volume_space.h"
#include "support/online_storage_host.h"
#include "support/recording_alarm_query.h"

namespace overlay_test {
namespace {

// A heap without room for a block of the overlay pointers' counts (each
// block holds a link and its counts); smaller requests are served.
void* RefuseCountBlocks(size_t bytes) {
  return bytes >= TSharedPtrRefAllocator_Overlay::kBlockCounts * sizeof(void*) ? nullptr : std::malloc(bytes);
}

// A world grid of 16 x 8 level-0 tiles, three levels below.
const int32 kDeepTile = 281250;

TQuadtreeDefinitionPtr WorldGrid(uint32 maxLevel = 3, uint32 minLevel = 0) {
  TQuadtreeDefinitionPtr d(new TQuadtreeDefinition());
  const int32 size = int32(kDeepTile << 3 >> maxLevel);
  d->Init(u"Traffic quadtree", -18000000, -9000000, 16, 8, size, size, maxLevel, minLevel);
  return d;
}

class OverlayTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  // A flat north-up view of a map rectangle.
  void View(const recti& r) { controller.SetView(r, 0); }
  std::set<uint32> Ids(const TOverlayTileVector& v) {
    std::set<uint32> s;
    for (uint32 i = 0; i < v.size(); ++i) s.insert(v[i]->m_Id);
    return s;
  }
  CMapController controller;
};

TEST_F(OverlayTest, TileIdsOfBothEncodings) {
  TMarkersQTDef marker;
  ASSERT_TRUE(marker.Init(u"Marker quadtree", -18000000, -9000000, 1, 1, 1098, 549, 15, 0));
  EXPECT_EQ(1u, marker.GetTileId(0, 0, 0));
  EXPECT_EQ(7u, marker.GetTileId(1, 1, 1));
  int32 x = -1, y = -1;
  uint32 level = 99;
  marker.DecodeTileId(7, x, y, level);
  EXPECT_EQ(1, x);
  EXPECT_EQ(1, y);
  EXPECT_EQ(1u, level);
  marker.DecodeTileId(marker.GetTileId(32767, 12345, 15), x, y, level);
  EXPECT_EQ(32767, x);
  EXPECT_EQ(12345, y);
  EXPECT_EQ(15u, level);

  TQuadtreeDefinition base;
  // 16 x 8 tiles at level 0 have 32768 columns at level 11 (16-bit columns)
  ASSERT_TRUE(base.Init(u"Traffic quadtree", -18000000, -9000000, 16, 8, 2197, 2197, 11, 0));
  EXPECT_EQ(0xFFu, base.GetTileId(15, 7, 0));
  // the base ids are the map tiles' ids at every level
  for (uint32 l : {0u, 5u, 12u}) {
    const int32 cx = (16 << l) - 1, cy = (8 << l) / 3;
    EXPECT_EQ(TQ7MakeTileId(uint32(cx), uint32(cy), l), base.GetTileId(cx, cy, l)) << l;
    base.DecodeTileId(base.GetTileId(cx, cy, l), x, y, level);
    EXPECT_EQ(cx, x);
    EXPECT_EQ(cy, y);
    EXPECT_EQ(l, level);
  }
  // a value without a marker bit decodes at once, as level 0 of its low bits
  base.DecodeTileId(0x15, x, y, level);
  EXPECT_EQ(0u, level);
  EXPECT_EQ(5, x);
  EXPECT_EQ(1, y);
  marker.DecodeTileId(0, x, y, level);
  EXPECT_EQ(0u, level);
  EXPECT_EQ(0, x);
}

TEST_F(OverlayTest, ChildrenRangesAndRectangles) {
  const int32 children[4][2] = {{7, 11}, {7, 10}, {6, 10}, {6, 11}};
  for (uint32 q = 0; q < 4; ++q) {
    int32 cx, cy;
    TQuadtreeDefinition::GetChildTile(3, 5, q, cx, cy);
    EXPECT_EQ(children[q][0], cx) << q;
    EXPECT_EQ(children[q][1], cy) << q;
  }
  TQuadtreeDefinition d;
  ASSERT_TRUE(d.Init(u"t", 0, 0, 4, 2, 100, 50, 2, 0));
  // signed division truncates toward zero: a rectangle left of the origin
  TTileRange range;
  d.GetTileRange(range, recti(-250, -120, -50, 160));
  EXPECT_EQ(-2, range.x0);
  EXPECT_EQ(1, range.x1);  // (-51) / 100 + 1
  EXPECT_EQ(-2, range.y0);
  EXPECT_EQ(4, range.y1);
  struct Case {
    int32 x, y;
    uint32 level;
    bool ok;
    recti rect;
  } cases[] = {
      {0, 0, 0, true, recti(0, 0, 400, 200)},     {3, 1, 0, true, recti(1200, 200, 1600, 400)},
      {4, 0, 0, false, recti()},                  {0, 2, 0, false, recti()},
      {15, 7, 2, true, recti(1500, 350, 1600, 400)}, {16, 0, 2, false, recti()},
      {0, 0, 3, false, recti()},                  {-1, 0, 1, false, recti()},
  };
  for (const Case& c : cases) {
    recti r;
    EXPECT_EQ(c.ok, d.GetTileRect(c.x, c.y, c.level, r)) << c.x << "," << c.y << "," << c.level;
    if (c.ok) {
      EXPECT_TRUE(r == c.rect) << c.x << "," << c.y << "," << c.level;
    }
  }
}

TEST_F(OverlayTest, GridsOutsideTheEncodingAreRefused) {
  struct Case {
    int32 across, down;
    uint32 maxLevel, minLevel;
    bool ok;
  } cases[] = {{16, 8, 11, 0, true}, {16, 8, 12, 0, false}, {2, 2, 12, 0, true},
               {17, 8, 3, 0, false}, {16, 9, 3, 0, false},
               {2, 2, 13, 0, false}, {2, 2, 3, 4, false},  {0, 2, 3, 0, false}};
  for (const Case& c : cases) {
    TQuadtreeDefinition d;
    EXPECT_EQ(c.ok, d.Init(u"t", 0, 0, c.across, c.down, 10, 10, c.maxLevel, c.minLevel))
        << c.across << "x" << c.down << " " << c.maxLevel;
  }
  TMarkersQTDef m;
  EXPECT_TRUE(m.Init(u"m", 0, 0, 1, 1, 10, 10, 15, 0));
  EXPECT_FALSE(m.Init(u"m", 0, 0, 2, 1, 10, 10, 3, 0));
}

TEST_F(OverlayTest, CountsComeInPooledBlocksAndThePoolGoesWithItsLastUser) {
  ASSERT_FALSE(TSharedPtrRefAllocator_Overlay::Exists());
  {
    std::vector<TOverlayPtr<IOverlayItem>> items;
    for (int i = 0; i < 129; ++i) items.emplace_back(new TestItem(recti(), 0, nullptr));
    EXPECT_EQ(2u, TSharedPtrRefAllocator_Overlay::BlockCount());
    EXPECT_EQ(129u, TSharedPtrRefAllocator_Overlay::UserCount());
    TOverlayPtr<IOverlayItem> copy = items[5];
    EXPECT_EQ(2, copy.use_count());
    items.resize(1);
    EXPECT_EQ(2u, TSharedPtrRefAllocator_Overlay::UserCount());
    // a manager is a user too: the pool outlives the last count
    ASSERT_TRUE(TSharedPtrRefAllocator_Overlay::AddUser());
  }
  EXPECT_TRUE(TSharedPtrRefAllocator_Overlay::Exists());
  EXPECT_EQ(1u, TSharedPtrRefAllocator_Overlay::UserCount());
  TSharedPtrRefAllocator_Overlay::RemoveUser();
  EXPECT_FALSE(TSharedPtrRefAllocator_Overlay::Exists());

  // a count that cannot be taken gives no tile (and the object goes)
  TQuadtreeDefinitionPtr d = WorldGrid();
  std::vector<COverlayQuadtreeTilePtr> keep;
  for (int i = 0; i < 127; ++i) keep.push_back(MakeOverlayTile(*d, 0, 0, 0));
  ASSERT_EQ(1u, TSharedPtrRefAllocator_Overlay::BlockCount());
  wayline_test::ReplaceHeap(&RefuseCountBlocks, nullptr);
  EXPECT_FALSE(MakeOverlayTile(*d, 1, 0, 0)) << "the first block is full and no second one comes";
  wayline_test::ReplaceHeap(nullptr, nullptr);
  EXPECT_TRUE(MakeOverlayTile(*d, 1, 0, 0));
  EXPECT_EQ(2u, TSharedPtrRefAllocator_Overlay::BlockCount());
  keep.clear();
  d.reset();
  EXPECT_FALSE(TSharedPtrRefAllocator_Overlay::Exists());
}

TEST_F(OverlayTest, CacheSizesAndDiscardRules) {
  struct Case {
    uint32 capacity;
    uint32 buckets, entries;
  } sizes[] = {{48, 97, 48}, {256, 521, 260}};
  for (const Case& c : sizes) {
    TOverlayTilesCache cache(c.capacity, 0.5f, TOverlayTilesCache::eMarkerRule);
    EXPECT_EQ(c.buckets, cache.BucketCount());
    EXPECT_EQ(c.entries, cache.EntryCount());
  }
  TQuadtreeDefinitionPtr d = WorldGrid(5);
  // marker rule: with 48 tiles in view the 49th comes back uncached and
  // dies when the view drops it
  {
    TOverlayTilesCache cache(48, 0.5f, TOverlayTilesCache::eMarkerRule);
    std::vector<COverlayQuadtreeTilePtr> view;
    for (int32 i = 0; i < 48; ++i) {
      view.push_back(MakeOverlayTile(*d, i, 0, 5));
      view.back()->m_VisibleRefs = 1;
      ASSERT_TRUE(cache.Insert(view.back())) << i;
    }
    COverlayQuadtreeTilePtr extra = MakeOverlayTile(*d, 48, 0, 5);
    EXPECT_FALSE(cache.Insert(extra));
    EXPECT_TRUE(cache.IsFull());
    EXPECT_EQ(1, extra.use_count());
    extra.reset();
    // a tile that only an area list holds is kept too; a free one may go
    view[0]->m_VisibleRefs = 0;
    view[0]->m_AreaRefs = 1;
    view[7]->m_VisibleRefs = 0;
    EXPECT_TRUE(cache.Insert(MakeOverlayTile(*d, 49, 0, 5)));
    EXPECT_TRUE(cache.Lookup(view[0]->m_Id));
    EXPECT_FALSE(cache.Lookup(view[7]->m_Id));
    EXPECT_TRUE(cache.Lookup(d->GetTileId(49, 0, 5)));
  }
  // traffic rule: the least recently used entry is reused even while its
  // tile is listed; the tile lives on in the list
  {
    TOverlayTilesCache cache(48, 0.5f, TOverlayTilesCache::eTrafficRule);
    std::vector<COverlayQuadtreeTilePtr> view;
    for (int32 i = 0; i < 48; ++i) {
      view.push_back(MakeOverlayTile(*d, i, 1, 5));
      view.back()->m_VisibleRefs = 1;
      ASSERT_TRUE(cache.Insert(view.back()));
    }
    EXPECT_TRUE(cache.Lookup(view[0]->m_Id));  // now the most recent
    EXPECT_TRUE(cache.Insert(MakeOverlayTile(*d, 48, 1, 5)));
    EXPECT_FALSE(cache.Lookup(view[1]->m_Id));
    EXPECT_TRUE(cache.Lookup(view[0]->m_Id));
    EXPECT_EQ(1, view[1].use_count());
  }
}

TEST_F(OverlayTest, VisibleWalkLevelsAndTheWorldEdge) {
  // a view across the corner of four level-1 tiles around (0, 0)
  View(recti(-100000, -100000, 100000, 100000));
  CVisibilityUtil visibility(5, 6, &controller);
  // target = minimum level: exactly the visible tiles of that level
  {
    auto owner = std::make_shared<TestOwner>(256);
    owner->target = 1;
    TQuadtreeDefinitionPtr d = WorldGrid(3, 1);
    TOverlayTileVector out;
    ASSERT_TRUE(owner->CollectVisibleTiles(out, TQuadtreeView{d, &visibility}, owner));
    std::set<uint32> want;
    for (int32 y = 0; y < 16; ++y)
      for (int32 x = 0; x < 32; ++x) {
        recti r;
        d->GetTileRect(x, y, 1, r);
        if (controller.IsRectVisible(r, false)) want.insert(d->GetTileId(x, y, 1));
      }
    EXPECT_EQ(4u, want.size());
    EXPECT_EQ(want, Ids(out));
    for (uint32 i = 0; i < out.size(); ++i) EXPECT_EQ(1, out[i]->m_VisibleRefs);
  }
  // without distance bands (a flat view) coarser tiles stay beside their
  // children: levels 0 to 2 listed, each visible tile once
  {
    auto owner = std::make_shared<TestOwner>(256);
    owner->target = 2;
    TQuadtreeDefinitionPtr d = WorldGrid(3, 0);
    TOverlayTileVector out;
    ASSERT_TRUE(owner->CollectVisibleTiles(out, TQuadtreeView{d, &visibility}, owner));
    std::set<int> levels;
    for (uint32 i = 0; i < out.size(); ++i) levels.insert(out[i]->m_Level);
    EXPECT_EQ((std::set<int>{0, 1, 2}), levels);
    EXPECT_EQ(4u + 4u + 4u, out.size());
  }
  // a tile touching the world's edge only on its border counts
  {
    View(recti(17990000, 8990000, 18000000, 9000000));
    auto owner = std::make_shared<TestOwner>(256);
    owner->target = 3;
    TQuadtreeDefinitionPtr d = WorldGrid(3, 3);
    TOverlayTileVector out;
    ASSERT_TRUE(owner->CollectVisibleTiles(out, TQuadtreeView{d, &visibility}, owner));
    EXPECT_EQ(1u, Ids(out).count(d->GetTileId(127, 63, 3)));
  }
  // a target below the minimum level walks past the deepest level and fails
  {
    View(recti(-100000, -100000, 100000, 100000));
    auto owner = std::make_shared<TestOwner>(256);
    owner->target = 0;
    TQuadtreeDefinitionPtr d = WorldGrid(3, 1);
    TOverlayTileVector out;
    EXPECT_FALSE(owner->CollectVisibleTiles(out, TQuadtreeView{d, &visibility}, owner));
  }
}

TEST_F(OverlayTest, AreaWalkListsDeepestTilesOnly) {
  auto owner = std::make_shared<TestOwner>(256);
  TQuadtreeDefinitionPtr d = WorldGrid(3, 0);
  TOverlayTileVector out;
  // one deepest tile wide from x = 0, a thin strip from y = 0
  ASSERT_TRUE(owner->CollectTilesInArea(out, d, recti(0, 0, kDeepTile, 20)));
  std::set<uint32> want;
  for (int32 x : {63, 64, 65})
    for (int32 y : {31, 32}) want.insert(d->GetTileId(x, y, 3));
  // the touch test is inclusive: the tiles ending at x = 0 or y = 0 and the
  // one starting at x = kDeepTile count
  EXPECT_EQ(want, Ids(out));
  for (uint32 i = 0; i < out.size(); ++i) {
    EXPECT_EQ(3, out[i]->m_Level);
    EXPECT_EQ(1, out[i]->m_AreaRefs);
    EXPECT_EQ(0, out[i]->m_VisibleRefs);
  }
}

class QuadtreeTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    owner = std::make_shared<TestOwner>(256);
    quadtree = COverlayQuadtreePtr(new COverlayQuadtree());
    ASSERT_TRUE(quadtree->Init(WorldGrid(3, 2), owner));
    owner->target = 2;
  }
  void TearDown() override {
    quadtree.reset();
    owner.reset();
    OverlayTest::TearDown();
  }
  bool Cull() {
    bool flag = true;
    const bool ok = quadtree->Culling(flag, &controller);
    EXPECT_TRUE(flag);
    return ok;
  }
  std::shared_ptr<TestOwner> owner;
  COverlayQuadtreePtr quadtree;
};

TEST_F(QuadtreeTest, TilesAreReleasedOnceWhenTheyLeaveTheView) {
  // two level-2 tiles (x 31 and 32 of row 16)
  View(recti(-200000, 10, 200000, 300000));
  ASSERT_TRUE(Cull());
  const std::set<uint32> first = Ids(quadtree->GetVisibleTiles());
  ASSERT_EQ(2u, first.size());
  // sorted by id
  const TOverlayTileVector& v = quadtree->GetVisibleTiles();
  for (uint32 i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1]->m_Id, v[i]->m_Id);
  EXPECT_EQ(2u, quadtree->GetVisibleItems().size());
  // again: nothing released, nothing loaded anew
  ASSERT_TRUE(Cull());
  EXPECT_TRUE(owner->released.empty());
  EXPECT_EQ(2, int(std::count_if(owner->journal.begin(), owner->journal.end(),
                                 [](const std::string& s) { return s.rfind("load ", 0) == 0; })));
  // pan east: the western tile leaves the view and is released once
  View(recti(10, 10, 200000, 300000));
  ASSERT_TRUE(Cull());
  ASSERT_TRUE(Cull());
  const uint32 west = WorldGrid(3, 2)->GetTileId(31, 16, 2);
  EXPECT_EQ((std::vector<uint32>{west}), owner->released);
  EXPECT_EQ(1u, quadtree->GetVisibleTiles().size());
  // invisible: the listed tile is released once, and then nothing happens
  owner->visible = false;
  const size_t asked = owner->journal.size();
  ASSERT_TRUE(Cull());
  ASSERT_TRUE(Cull());
  EXPECT_EQ(2u, owner->released.size());
  EXPECT_TRUE(quadtree->GetVisibleTiles().empty());
  EXPECT_EQ(asked, owner->journal.size());
}

TEST_F(QuadtreeTest, FailingWalkKeepsTheListsAndOthersStillCull) {
  View(recti(-200000, 10, 200000, 300000));
  COverlayQuadtreesManager manager;
  ASSERT_TRUE(manager.Init(nullptr));
  auto other = std::make_shared<TestOwner>(256);
  other->target = 2;
  COverlayQuadtreePtr second(new COverlayQuadtree());
  TQuadtreeDefinitionPtr markers(new TQuadtreeDefinition());
  markers->Init(u"Marker quadtree", -18000000, -9000000, 16, 8, kDeepTile, kDeepTile, 3, 2);
  ASSERT_TRUE(second->Init(markers, other));
  ASSERT_TRUE(manager.AddQuadtree(quadtree));
  ASSERT_TRUE(manager.AddQuadtree(second));
  bool flag = false;
  ASSERT_TRUE(manager.Culling(flag, &controller));
  const std::set<uint32> before = Ids(quadtree->GetVisibleTiles());
  owner->failCollect = true;
  View(recti(10, 10, 200000, 300000));
  EXPECT_FALSE(manager.Culling(flag, &controller));
  EXPECT_EQ(1, log->Count("Culling failed for quadtree Traffic quadtree"));
  EXPECT_EQ(before, Ids(quadtree->GetVisibleTiles()));
  EXPECT_EQ(2u, quadtree->GetVisibleItems().size());
  EXPECT_EQ(1u, second->GetVisibleTiles().size());
  EXPECT_TRUE(owner->released.empty());
  manager.RemoveQuadtree(quadtree);
  manager.RemoveQuadtree(second);
}

TEST_F(QuadtreeTest, ManagerListTimerAndRequests) {
  View(recti(-200000, 10, 200000, 300000));
  COverlayQuadtreesManager manager;
  ASSERT_TRUE(manager.Init(nullptr));
  auto traffic = owner;
  traffic->interval = 30000;
  auto markers = std::make_shared<TestOwner>(48);
  markers->target = 2;
  COverlayQuadtreePtr second(new COverlayQuadtree()), third(new COverlayQuadtree());
  ASSERT_TRUE(second->Init(WorldGrid(3, 2), markers));
  ASSERT_TRUE(third->Init(WorldGrid(3, 2), markers));
  ASSERT_TRUE(manager.AddQuadtree(second));
  // none asking for a timer: it is not started
  bool flag = false;
  ASSERT_TRUE(manager.Culling(flag, &controller));
  EXPECT_FALSE(manager.IsActive());
  ASSERT_TRUE(manager.AddQuadtree(quadtree));
  ASSERT_TRUE(manager.AddQuadtree(quadtree));
  ASSERT_TRUE(manager.AddQuadtree(third));
  EXPECT_EQ(3u, manager.GetQuadtrees().size());
  manager.RemoveQuadtree(second);
  ASSERT_EQ(2u, manager.GetQuadtrees().size());
  EXPECT_TRUE(manager.GetQuadtrees()[0] == quadtree);
  EXPECT_TRUE(manager.GetQuadtrees()[1] == third);
  // 30000 and all bits set: every 30000 ms, re-armed by every culling
  ASSERT_TRUE(manager.Culling(flag, &controller));
  EXPECT_TRUE(manager.IsActive());
  EXPECT_EQ(30000u, manager.GetTimerPeriod());
  const int updates = traffic->updates, requests = traffic->requests;
  TickAfter(20000);
  ASSERT_TRUE(manager.Culling(flag, &controller));
  const int updatesAfterCull = traffic->updates;
  TickAfter(20000);
  EXPECT_EQ(requests, traffic->requests);
  EXPECT_EQ(updatesAfterCull, traffic->updates);
  EXPECT_GT(updatesAfterCull, updates);
  TickAfter(10001);
  EXPECT_EQ(requests + 1, traffic->requests);
  EXPECT_EQ(updatesAfterCull + int(quadtree->GetVisibleTiles().size()), traffic->updates);
  TickAfter(30000);
  EXPECT_EQ(requests + 2, traffic->requests);
  EXPECT_TRUE(manager.RequestMissingData());
  EXPECT_EQ(requests + 3, traffic->requests);
  manager.BeginIconsPass();
  EXPECT_EQ(1, traffic->passes);
  EXPECT_EQ(1, markers->passes);
}

TEST_F(OverlayTest, OnlinePoiCountries) {
  COverlayQuadtreesManager manager;
  ASSERT_TRUE(manager.Init(nullptr));
  auto pack = [](const char* s) { return uint32(uint8(s[0])) | uint32(uint8(s[1])) << 8 | uint32(uint8(s[2])) << 16; };
  EXPECT_EQ(0x554544u, pack("DEU"));
  const uint8 empty[] = {0};
  EXPECT_FALSE(manager.IsOnlinePoiCountry(empty));
  const uint32 codes[] = {pack("FRA"), 0x5A5A5Au /* ZZZ */, pack("DEU"), pack("AND")};
  manager.SetOnlinePoiCountries(7, codes, 4);
  const int32 deu = CountryIndexFromIso3("DEU"), fra = CountryIndexFromIso3("FRA"), andorra = CountryIndexFromIso3("AND");
  std::vector<uint32> want = {uint32(deu), uint32(fra), uint32(andorra)};
  std::sort(want.begin(), want.end());
  const auto& got = manager.GetOnlinePoiCountries();
  EXPECT_EQ(want, std::vector<uint32>(got.begin(), got.end()));
  EXPECT_EQ(7u, manager.GetOnlinePoiVersion());
  const uint8 withDeu[] = {uint8(CountryIndexFromIso3("ITA")), uint8(deu), 0};
  const uint8 withoutAny[] = {uint8(CountryIndexFromIso3("ITA")), 0};
  EXPECT_TRUE(manager.IsOnlinePoiCountry(withDeu));
  EXPECT_FALSE(manager.IsOnlinePoiCountry(withoutAny));
  EXPECT_FALSE(manager.IsOnlinePoiCountry(empty));
  EXPECT_FALSE(manager.IsOnlinePoiCountry(nullptr));
  // without a list the countries stay, only the version changes
  manager.SetOnlinePoiCountries(0, nullptr, 0);
  EXPECT_EQ(0u, manager.GetOnlinePoiVersion());
  EXPECT_EQ(3u, manager.GetOnlinePoiCountries().size());
}

TEST_F(OverlayTest, CleanUpDecidesByName) {
  char dir[] = "/tmp/overlaycleanXXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string folder = std::string(dir) + "/";
  COverlayQuadtreesManager manager;
  struct Case {
    std::string path;
    bool deleted;
  } cases[] = {{folder + "overlay.12.3456.tile", true},
               {folder + "overlay.12.3456.tile.part", true},
               {folder + "overlay.12.info", false},
               {"overlay.12.3456.tile", false},
               {folder + "traffic.tile", false}};
  for (const Case& c : cases) {
    if (c.path.find('/') != std::string::npos) {
      FILE* f = fopen(c.path.c_str(), "w");
      ASSERT_NE(nullptr, f);
      fclose(f);
    }
    bool keep = !c.deleted;
    EXPECT_EQ(c.deleted, manager.CleanUpFile(tq7PWString(tq7PAString(c.path.c_str())), keep)) << c.path;
    EXPECT_EQ(!c.deleted, keep) << c.path;
    struct stat st;
    if (c.path.find('/') != std::string::npos) {
      EXPECT_EQ(!c.deleted, stat(c.path.c_str(), &st) == 0) << c.path;
    }
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

uint64 PlentyOfSpace(const wchar*) { return 4096ull * 1048576; }

// A real clean-up of an online data folder over its limit: the storage
// offers the files of its masks, the manager deletes the overlay tiles.
TEST_F(OverlayTest, StorageCleanUpDeletesOnlyOverlayTiles) {
  char dir[] = "/tmp/overlayrootXXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string root = std::string(dir) + "/";
  wayline_test::ReplaceFreeSpace(&PlentyOfSpace);
  tq7PWString path(root.c_str());
  ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(path.GetString(), path.GetLength(), false, path.GetString(),
                                           path.GetLength(), false));
  wayline_test::OnlineStorageHost host;
  host.limitKiB = 100;
  {
    COnlineDataStorage storage;
    storage.SetHost(&host);
    ASSERT_TRUE(storage.Init());
    const std::string folder(tq7PAString(storage.GetPath()).GetString());
    ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
    const char* names[] = {"overlay.12.3456.tile", "overlay.12.3457.tile.part", "overlay.12.info", "7_1.tile"};
    for (const char* n : names) {
      FILE* f = fopen((folder + n).c_str(), "w");
      ASSERT_NE(nullptr, f);
      ASSERT_EQ(0, ftruncate(fileno(f), 60 * 1024));
      fclose(f);
    }
    COverlayQuadtreesManager manager;
    ASSERT_TRUE(manager.Init(&storage));
    TickAfter(COnlineDataStorage::kTimerPeriodMs);
    tq7Platform::Get()->GetThreadsPool()->Wait(&storage);
    TickAfter(0);
    struct stat st;
    EXPECT_NE(0, stat((folder + "overlay.12.3456.tile").c_str(), &st)) << "deleted by the manager";
    EXPECT_NE(0, stat((folder + "7_1.tile").c_str(), &st)) << "a tile of the mask no one owns goes too";
    // "*.tile" does not reach the partial downloads: only their extension counts
    EXPECT_EQ(0, stat((folder + "overlay.12.3457.tile.part").c_str(), &st));
    EXPECT_EQ(0, stat((folder + "overlay.12.info").c_str(), &st));
  }
  wayline_test::ReplaceFreeSpace(nullptr);
  std::system(("rm -rf '" + root + "'").c_str());
}

using TestQuery = wayline_test::RecordingAlarmQuery;

using TestAlarmContext = wayline_test::RouteAlarmContext;

TEST_F(OverlayTest, HeadingWindows) {
  struct Case {
    int32 heading, bearing;
    bool passes;
  } cases[] = {{10, 325, true}, {10, 359, true}, {10, 0, true},   {10, 54, true},  {10, 55, false},
               {10, 180, false}, {10, 324, false}, {350, 305, true}, {350, 359, true}, {350, 0, true},
               {350, 34, true}, {350, 35, false}, {350, 304, false}};
  for (const Case& c : cases) {
    IOverlayIcon::THeadings h;
    h.values = &c.heading;
    h.count = 1;
    EXPECT_EQ(c.passes, COverlayQuadtree::HeadingMatches(h, c.bearing)) << c.heading << " " << c.bearing;
  }
  EXPECT_EQ(0, COverlayQuadtree::Bearing(vec2i(0, 0), vec2i(0, 100)));
  EXPECT_EQ(90, COverlayQuadtree::Bearing(vec2i(0, 0), vec2i(100, 0)));
  EXPECT_EQ(180, COverlayQuadtree::Bearing(vec2i(0, 0), vec2i(0, -100)));
  EXPECT_EQ(270, COverlayQuadtree::Bearing(vec2i(0, 0), vec2i(-100, 0)));
}

TEST_F(OverlayTest, AlarmChecksOfAnArea) {
  auto owner = std::make_shared<TestOwner>(256);
  owner->itemsPerTile = false;
  // icons north of the reference (ahead), one south (behind), one outside
  owner->iconsAt = {vec2i(1000, 5000), vec2i(2000, 9000), vec2i(3000, -4000), vec2i(4000, 2000000)};
  COverlayQuadtree quadtree;
  ASSERT_TRUE(quadtree.Init(WorldGrid(3, 0), owner));
  TestAlarmContext context;
  TestQuery query;
  query.rect = recti(0, -100000, 100000, 100000);
  quadtree.CollectAreaTiles(query, context);
  EXPECT_EQ((std::vector<std::pair<int32, double>>{{1000, 6000.0}, {2000, 11000.0}}), query.accepted);
  ASSERT_FALSE(quadtree.GetAreaTiles().empty());
  EXPECT_EQ(1, quadtree.GetAreaTiles()[0]->m_AreaRefs);
  // along the route, with the radius cutting the second
  query.accepted.clear();
  query.alongRoute = true;
  context.route = true;
  query.radius = 10000;
  quadtree.CollectAreaTiles(query, context);
  EXPECT_EQ((std::vector<std::pair<int32, double>>{{1000, 10000.0}}), query.accepted);
  EXPECT_EQ(1, quadtree.GetAreaTiles()[0]->m_AreaRefs);
  // no map: the distance is the largest there is, beyond any finite radius
  query.accepted.clear();
  query.alongRoute = false;
  context.map = false;
  query.radius = 1e9;
  quadtree.CollectAreaTiles(query, context);
  EXPECT_TRUE(query.accepted.empty());
  query.radius = 2147483647.0;
  quadtree.CollectAreaTiles(query, context);
  EXPECT_EQ(2u, query.accepted.size());
  EXPECT_EQ(2147483648.0, query.accepted[0].second);  // as a float
  // a refusing query stops the walk
  query.accepted.clear();
  query.acceptLimit = 1;
  quadtree.CollectAreaTiles(query, context);
  EXPECT_EQ(1u, query.accepted.size());
}

TEST_F(QuadtreeTest, DrawsItemsInOrderAndRestoresStates) {
  View(recti(-200000, 10, 200000, 300000));
  ASSERT_TRUE(Cull());
  std::vector<std::string> drawn;
  JournalCanvas canvas;
  canvas.journal = &drawn;
  owner->journal.clear();
  TOverlayDrawContext draw;
  draw.canvas = &canvas;
  draw.lineTexture = 17;
  draw.styleValue = 5;
  ASSERT_TRUE(quadtree->DrawItems(draw));
  const std::vector<std::string> want = {"batch 4 1",         "enable 256",        "enable 32",
                                         "texture 17",        "colour ffffffff 1", "colour ff0000ff 1",
                                         "area 4",            "colour ff0000ff 1", "area 4",
                                         "flush",             "disable 256",       "disable 32"};
  EXPECT_EQ(want, drawn);
  EXPECT_EQ((std::vector<std::string>{"draw -421875,140625", "draw 140625,140625", "after draw"}), owner->journal);
  EXPECT_EQ(0u, canvas.on);
  // states on before stay on; a style value above 5 leaves texturing off
  drawn.clear();
  canvas.on = IOverlayCanvas::kBlendState;
  draw.styleValue = 6;
  ASSERT_TRUE(quadtree->DrawItems(draw));
  EXPECT_EQ(0, int(std::count(drawn.begin(), drawn.end(), "enable 32")));
  EXPECT_EQ(0, int(std::count(drawn.begin(), drawn.end(), "disable 256")));
  EXPECT_EQ(IOverlayCanvas::kBlendState, canvas.on);
}

TEST_F(QuadtreeTest, DrawingStopsAtTheFirstFailingItem) {
  View(recti(-200000, 10, 200000, 300000));
  ASSERT_TRUE(Cull());
  // make the first visible item fail
  const COverlayQuadtreeTilePtr& t = quadtree->GetVisibleTiles()[0];
  static_cast<TestItem*>(t->m_Items[0].get())->fails = true;
  JournalCanvas canvas;
  TOverlayDrawContext draw;
  draw.canvas = &canvas;
  owner->journal.clear();
  EXPECT_FALSE(quadtree->DrawItems(draw));
  EXPECT_EQ(1u, owner->journal.size());
}

}  // namespace
}  // namespace overlay_test
