// The quadtree map: tile ids, the tiles of a rectangle, the collected-tile
// lists and tile caches per thread kind.
#include <thread>

#include "Engine/Camera/MapController.h"
#include "Engine/MapRes/MapDB.h"
#include "qtmap_fixture.h"
#include "support/busy_entry_cache.h"

using namespace mapwriter;

namespace {
std::vector<uint32> Sorted(const CQTMap::TQTNodeIDVector& ids) {
  std::vector<uint32> v;
  for (uint32 i = 0; i < ids.size(); ++i) v.push_back(ids[i]);
  std::sort(v.begin(), v.end());
  return v;
}
std::vector<uint32> DetailedTown() {
  std::vector<uint32> v;
  for (uint32 r : {18u, 19u})
    for (uint32 c : {42u, 43u}) v.push_back(TQ7MakeTileId(c, r, 6));
  std::sort(v.begin(), v.end());
  return v;
}
}  // namespace

TEST_F(TownTest, TileIds) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  uint32 c = 0, r = 0, l = 0;
  struct Case {
    uint32 id, c, r, l;
  } cases[] = {{0x80, 0, 0, 0}, {0xFF, 15, 7, 0}, {0x943, 3, 5, 2}, {0x80000000u, 0, 0, 12}};
  for (auto& k : cases) {
    EXPECT_EQ(k.l, map->DecodeTileId(k.id, c, r, l)) << k.id;
    EXPECT_EQ(k.c, c);
    EXPECT_EQ(k.r, r);
    EXPECT_EQ(k.l, map->GetLevel(k.id));
    EXPECT_EQ(k.id, map->MakeTileId(k.c, k.r, k.l));
  }
  uint32 detailed = TQ7MakeTileId(43, 19, 6);
  EXPECT_EQ(detailed, map->GetAncestorTileId(detailed, 0));
  EXPECT_EQ(TQ7MakeTileId(21, 9, 5), map->GetAncestorTileId(detailed, 1));
  EXPECT_EQ(town->stringTile, map->GetStringLevelTileId(detailed));
  EXPECT_EQ(0xFFFFFFFFu, map->GetStringLevelTileId(TQ7MakeTileId(21, 9, 5)));
  vec2i inside(Town::kWest + 42 * 1600 + 5, Town::kSouth + 19 * 1600 + 7);
  EXPECT_EQ(TQ7MakeTileId(42, 19, 6), map->GetTileId(inside, 0xFFFFFFFFu));
  EXPECT_EQ(TQ7MakeTileId(21, 9, 5), map->GetTileId(inside, 5));
  EXPECT_TRUE(map->IsPositionDataAvailable(inside, 6));
  EXPECT_FALSE(map->IsPositionDataAvailable(vec2i(Town::kWest + 5, Town::kSouth + 5), 6));
  recti cell;
  map->GetGridCellRect(0, 0, cell);
  EXPECT_TRUE(cell == *map->GetMapRect());
}

TEST_F(TownTest, TilesOfARectangle) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  recti town1(1068000, 4929600, 1069800, 4931400);
  CQTMap::TQTNodeIDVector ids;
  ASSERT_TRUE(map->GetIntRectNodes_Offbrd(town1, 6, &ids, false));
  EXPECT_EQ(DetailedTown(), Sorted(ids));
  // outside the map: nothing, and success
  CQTMap::TQTNodeIDVector none;
  ASSERT_TRUE(map->GetIntRectNodes_Offbrd(recti(0, 0, 100, 100), 6, &none, false));
  EXPECT_EQ(0u, none.size());
  // touching the map's edge is inside
  const recti* m = map->GetMapRect();
  CQTMap::TQTNodeIDVector edge;
  ASSERT_TRUE(map->GetIntRectNodes_Offbrd(recti(m->left - 50, m->top - 50, m->left, m->top), 0, &edge, false));
  EXPECT_EQ(1u, edge.size());
  // node form: pinned on request, pending nodes skipped on request
  CQTMap::TQTNodeVector nodes;
  ASSERT_TRUE(map->GetIntRectNodes_Offbrd(town1, 6, &nodes, true, true));
  ASSERT_EQ(4u, nodes.size());
  for (CQTreeNode* n : nodes) {
    EXPECT_TRUE(n->GetStatus() & kTS_Pinned);
    n->ClearStatus(kTS_Pinned);
  }
}

TEST_F(TownTest, CollectVisibleTilesReusesItsList) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  recti view(1068900, 4931300, 1068000, 4929600);  // not normalised
  uint32 count = 0;
  ASSERT_EQ(1, map->CollectVisibleTiles(view, count, false, false));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(DetailedTown(), Sorted(map->CollectedTiles()));
  // the same rectangle again: only filtered, no descent through the tree
  ASSERT_TRUE(map->ResizeTileCache(true, false));
  ASSERT_EQ(1, map->CollectVisibleTiles(view, count, false, false));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(0u, map->GetTileCache(true).UsedCount());
  // a smaller one inside: filtered to the tiles it touches
  ASSERT_EQ(1, map->CollectVisibleTiles(recti(1068000, 4929600, 1068100, 4929700), count, false, false));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(TQ7MakeTileId(42, 18, 6), map->CollectedTiles()[0]);
  // outside the map: empty
  ASSERT_EQ(1, map->CollectVisibleTiles(recti(0, 0, 10, 10), count, false, false));
  EXPECT_EQ(0u, count);
  // by index; past the end the tile data is not valid
  ASSERT_EQ(1, map->CollectVisibleTiles(view, count, false, false));
  EXPECT_TRUE(map->GetTileData(3, true)->IsValid());
  EXPECT_FALSE(map->GetTileData(4, true)->IsValid());
  EXPECT_EQ(0xFFFFFFFFu, map->GetTileData(4, true)->GetTileId());
  recti b;
  map->GetTileBounds(0, b, true);
  EXPECT_EQ(1600, b.right - b.left);
}

TEST_F(TownTest, CollectDetailedTilesAppends) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  recti r(1068000, 4929600, 1069800, 4931400);
  uint32 count = 0;
  map->ClearCollectedTiles();
  ASSERT_EQ(1, map->CollectDetailedTiles(r, count, true));
  EXPECT_EQ(4u, count);
  ASSERT_EQ(1, map->CollectDetailedTiles(r, count, true));
  EXPECT_EQ(8u, count);
  // unchecked: every tile of the rectangle, also those without data
  map->ClearCollectedTiles();
  ASSERT_EQ(1, map->CollectDetailedTiles(recti(Town::kWest, Town::kSouth, Town::kWest + 3200, Town::kSouth + 1600),
                                         count, false));
  EXPECT_EQ(2u, count);
  map->ClearCollectedTiles();
  ASSERT_EQ(1, map->CollectDetailedTiles(recti(Town::kWest, Town::kSouth, Town::kWest + 3200, Town::kSouth + 1600),
                                         count, true));
  EXPECT_EQ(0u, count);
}

TEST_F(TownTest, TileCacheSizing) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(10007u, map->GetTileCache(true).BucketCount());
  EXPECT_EQ(5003u, map->GetTileCache(true).EntryCount());
  EXPECT_EQ(0u, map->GetTileCache(false).EntryCount());
  EXPECT_EQ(0, log->Count("Tile cache elements"));
}

TEST_F(TownTest, CachesPerThreadKind) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  uint32 id = TQ7MakeTileId(42, 18, 6);
  uint32 mainUsed = 0;
  auto worker = [&](bool own, uint32* otherUsed, uint32* count) {
    tq7PForeignThreadScope scope;
    if (own) {
      EXPECT_TRUE(map->ResizeFileCaches(50, 10, 0, 0, true));
    }
    CQTreeNode* n = map->GetNode(id, true, false);
    EXPECT_NE(nullptr, n);
    *otherUsed = map->GetTileCache(false).UsedCount();
    uint32 c = 0;
    map->CollectVisibleTiles(recti(1068000, 4929600, 1068100, 4929700), c, false, false);
    *count = map->CollectedTiles().size();
  };
  uint32 otherUsed = 0, count = 0;
  std::thread t1(worker, true, &otherUsed, &count);
  t1.join();
  EXPECT_EQ(5003u, map->GetTileCache(false).EntryCount());
  EXPECT_GE(otherUsed, 1u);
  EXPECT_EQ(1u, count);
  // the worker's list and nodes are its own
  EXPECT_EQ(0u, map->CollectedTiles().size());
  mainUsed = map->GetTileCache(true).UsedCount();
  EXPECT_EQ(nullptr, map->FindCachedNode(id, true));
  // given back: workers use the main cache again
  std::thread t2([&] {
    tq7PForeignThreadScope scope;
    EXPECT_TRUE(map->ResizeFileCaches(50, 10, 0, 0, false));
  });
  t2.join();
  EXPECT_EQ(0u, map->GetTileCache(false).EntryCount());
  std::thread t3(worker, false, &otherUsed, &count);
  t3.join();
  EXPECT_GT(map->GetTileCache(true).UsedCount(), mainUsed);
  EXPECT_NE(nullptr, map->FindCachedNode(id, true));
}

TEST_F(TownTest, NoGridMeansNoMap) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  int32 rect[4] = {0, 0, 100, 100};
  EXPECT_FALSE(map->InitMap(rect, 0, 1, 6));
  EXPECT_EQ(1, log->Count("Domain is too small!"));
  EXPECT_EQ(nullptr, map->GetNode(0x80, true, false));
  EXPECT_TRUE(map->AreVisibleTilesLoaded());
}

TEST_F(TownTest, ChildrenOrder) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  // with pending tiles included every child is listed, in the walk's order
  CQTMap::TQTNodeIDVector ids;
  ASSERT_TRUE(map->GetIntRectNodes_Offbrd(*map->GetMapRect(), 1, &ids, true));
  ASSERT_EQ(4u, ids.size());
  EXPECT_EQ(TQ7MakeTileId(1, 1, 1), ids[0]);
  EXPECT_EQ(TQ7MakeTileId(1, 0, 1), ids[1]);
  EXPECT_EQ(TQ7MakeTileId(0, 0, 1), ids[2]);
  EXPECT_EQ(TQ7MakeTileId(0, 1, 1), ids[3]);
  // only the pin of the walk's path is set while it runs
  EXPECT_FALSE(map->GetGridNode(0, 0)->GetStatus() & kTS_Pinned);
}

namespace {
using Entry9 = wayline_test::BusyEntry;
using BusyCache = wayline_test::BusyEntryCache;
}  // namespace

TEST_F(TownTest, CacheReuseSkipsBusyEntries) {
  BusyCache cache;
  ASSERT_TRUE(cache.Resize(2, 0.5f));  // 5 buckets, 2 entries
  ASSERT_EQ(2u, cache.EntryCount());
  bool isNew = false;
  Entry9* a = cache.Get(1, isNew);
  ASSERT_TRUE(a && isNew);
  Entry9* b = cache.Get(2, isNew);
  ASSERT_TRUE(b && isNew);
  a->busy = true;
  // key 1 is the least recently used but busy: key 3 takes key 2's entry
  cache.Get(1, isNew);
  cache.Get(2, isNew);
  EXPECT_FALSE(isNew);
  Entry9* c = cache.Get(3, isNew);
  EXPECT_EQ(b, c);
  EXPECT_EQ(nullptr, cache.Find(2, false));
  EXPECT_EQ(a, cache.Find(1, false));
  c->busy = true;
  EXPECT_EQ(nullptr, cache.Get(4, isNew));  // every entry busy: none
  cache.Unbind(a);
  EXPECT_EQ(nullptr, cache.Find(1, false));
  EXPECT_EQ(a, cache.Get(4, isNew));
}

TEST_F(TownTest, TilesOfAViewLevelOfDetail) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  CMapController view;
  view.SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
  CQTreeNode* root = map->GetGridNode(0, 0);
  // headers are read between passes, as the culling does for pending tiles
  CQTreeNode::TNodeList list;
  bool allLoaded = true;
  bool pending = true;
  int passes = 0;
  while (pending && passes < 10) {
    for (CQTreeNode* n : list) n->ClearStatus(kTS_InPlaceOfChildren | kTS_WithChildren);
    list.clear();
    allLoaded = true;
    ASSERT_TRUE(root->CollectLODTiles(map, view, list, &allLoaded));
    if (passes == 0) {
      // the first pass: the root stands in for children whose headers are not read
      EXPECT_TRUE(root->GetStatus() & kTS_InPlaceOfChildren);
      EXPECT_EQ(root, list.back());
    }
    pending = false;
    for (CQTreeNode* n : list)
      if (!n->IsHeaderRead()) {
        pending = true;
        map->GetNode(n->GetTileId(), true, false);
      }
    ++passes;
  }
  ASSERT_FALSE(pending);
  EXPECT_TRUE(allLoaded);
  EXPECT_GT(passes, 1);
  EXPECT_FALSE(root->GetStatus() & kTS_InPlaceOfChildren);
  std::vector<uint32> detailed;
  bool stringTileWithChildren = false;
  for (CQTreeNode* n : list) {
    if (n->GetLevel() == 6) detailed.push_back(n->GetTileId());
    if (n->GetTileId() == town->stringTile) stringTileWithChildren = (n->GetStatus() & kTS_WithChildren) != 0;
    EXPECT_TRUE(n->IsHeaderRead());
  }
  std::sort(detailed.begin(), detailed.end());
  EXPECT_EQ(DetailedTown(), detailed);
  EXPECT_TRUE(stringTileWithChildren);
  // a coarser display level stops the walk there
  view.SetView(recti(1068000, 4929600, 1068900, 4931300), 3);
  list.clear();
  ASSERT_TRUE(root->CollectLODTiles(map, view, list, &allLoaded));
  // the level-3 tile was only walked through so far: pending, the root stands in
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(TQ7MakeTileId(5, 2, 3), list[0]->GetTileId());
  EXPECT_FALSE(list[0]->IsHeaderRead());
  EXPECT_EQ(root, list[1]);
  map->GetNode(list[0]->GetTileId(), true, false);
  root->ClearStatus(kTS_InPlaceOfChildren);
  list.clear();
  ASSERT_TRUE(root->CollectLODTiles(map, view, list, &allLoaded));
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(TQ7MakeTileId(5, 2, 3), list[0]->GetTileId());
  // nothing in view: nothing chosen
  view.SetView(recti(0, 0, 10, 10), 6);
  list.clear();
  ASSERT_TRUE(root->CollectLODTiles(map, view, list, &allLoaded));
  EXPECT_TRUE(list.empty());
}

TEST_F(TownTest, DownloadOrder) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  // the camera over the town's south-west detailed tile
  scene->SetCamera(Town::kWest + 42 * 1600 + 800, Town::kSouth + 18 * 1600 + 800, 0.7f);
  CQTMap::TQTNodeVector nodes;
  const uint32 ids[] = {TQ7MakeTileId(60, 60, 6), TQ7MakeTileId(43, 19, 6), TQ7MakeTileId(0, 7, 4),
                        TQ7MakeTileId(42, 18, 6), TQ7MakeTileId(7, 7, 3), TQ7MakeTileId(43, 18, 6)};
  for (uint32 id : ids) nodes.push_back(map->GetNode(id, false, false));
  map->SortByCameraDistance(nodes);
  // a coarser tile comes first however far it is; then nearer first
  EXPECT_EQ(TQ7MakeTileId(7, 7, 3), nodes[0]->GetTileId());
  EXPECT_EQ(TQ7MakeTileId(0, 7, 4), nodes[1]->GetTileId());
  EXPECT_EQ(TQ7MakeTileId(42, 18, 6), nodes[2]->GetTileId());
  EXPECT_EQ(TQ7MakeTileId(60, 60, 6), nodes[5]->GetTileId());
  // the horizontal factor makes east-west distances count less
  CQTMap::TQTNodeVector two;
  two.push_back(map->GetNode(TQ7MakeTileId(42, 19, 6), false, false));  // 1600 north
  two.push_back(map->GetNode(TQ7MakeTileId(43, 18, 6), false, false));  // 1600 east
  map->SortByCameraDistance(two);
  EXPECT_EQ(TQ7MakeTileId(43, 18, 6), two[0]->GetTileId());
  // finished downloads leave the list
  CQTMap::TQTNodeVector& list = map->GetDownloadList();
  list.push_back(nodes[0]);
  list.push_back(nodes[1]);
  nodes[0]->SetStatus(kTS_Pending);
  EXPECT_TRUE(map->PruneFinishedDownloads());
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(nodes[0], list[0]);
  EXPECT_FALSE(map->PruneFinishedDownloads());
  nodes[0]->ClearStatus(kTS_Pending);
}

TEST_F(TownTest, TileStatusInTheView) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  CQTreeNode* n = map->GetNode(TQ7MakeTileId(42, 18, 6), true, false);
  ASSERT_NE(nullptr, n);
  CMapController view;
  recti around = n->GetRect();  // a view's right and bottom edges are not in it
  around.right += 1;
  around.bottom += 1;
  view.SetView(around, 6);
  EXPECT_EQ(0, n->GetTileStatus(view));  // all four corners in view
  recti half = n->GetRect();
  half.right -= 800;
  view.SetView(half, 6);
  EXPECT_EQ(1, n->GetTileStatus(view));
}
