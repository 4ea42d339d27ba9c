// Tile nodes: the 73-byte headers read through the map database and the
// zone files, empty tiles, tiles outside the world, damaged headers.
#include "Engine/MapRes/MapDB.h"
#include "Platform/Streams/MemStream.h"
#include "qtmap_fixture.h"

using namespace mapwriter;

// Checks how tile headers become nodes, and what a node reports when its header is missing,
// damaged or describes an empty tile. Apart from the record-writer test, each test writes the
// generated town to disk, opens it as a map and asks for nodes by tile id. The generator's own
// tile list holds the expected values. Failures show in the node's status bits, in its unread
// header and in log lines, so the tests compare these together. Changes to the files come before
// Open, except where a late arrival is being tested.
TEST_F(TownTest, HeadersOfTheTown) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  for (auto& t : town->tiles) {
    CQTreeNode* n = map->GetNode(t.id, true, false);
    ASSERT_NE(nullptr, n) << t.id;
    ASSERT_TRUE(n->IsHeaderRead()) << t.id;
    EXPECT_EQ(t.level, n->GetLevel());
    // Level 0 is kind 0, level 6 is kind 2, and the levels between are kind 1.
    EXPECT_EQ(t.level == 0 ? 0 : (t.level == 6 ? 2 : 1), n->GetLevelKind());
    recti want;
    map->GetTileRect(t.column, t.row, t.level, want);
    if (t.level > 0) {
      EXPECT_TRUE(want == n->GetRect());
    }
    if (t.empty) {
      EXPECT_TRUE(n->GetStatus() & kTS_Empty);
      // All ones means "no such section"; zero would read as a real position in the file.
      for (uint32 b : {n->m_roadBase, n->m_areaBase, n->m_nodeBase, n->m_detailedBase, n->m_buildingMarker,
                       n->m_stringBase, n->m_adminBase})
        EXPECT_EQ(0xFFFFFFFFu, b);
      continue;
    }
    EXPECT_TRUE(n->GetStatus() & kTS_FromOnlineCache);
    EXPECT_EQ(t.bases[kStrings], n->m_stringBase);
    EXPECT_EQ(t.offsets[kStrings], n->m_stringOffset);
    EXPECT_EQ(t.bases[kNodes], n->m_nodeBase);
    // A section's size is the gap to the start of the next one, here nodes up to admin. The
    // detailed section comes last, so it runs to the end of the tile.
    EXPECT_EQ(t.offsets[kAdmin] - t.offsets[kNodes], n->m_nodeSize);
    EXPECT_EQ(t.size - t.offsets[kDetailed], n->m_detailedSize);
    IReader::ITileData* d = map->GetTileData(t.id, false);
    ASSERT_TRUE(d->IsValid());
    EXPECT_EQ(t.bases[kStrings], d->GetOffset(kTT_Strings));
    EXPECT_EQ(t.bases[kNodes], d->GetOffset(kTT_Nodes));
    if (t.level == 6) {
      EXPECT_TRUE(d->IsDetailed());
      EXPECT_EQ(t.bases[kDetailed], d->GetOffset(kTT_Links));
      EXPECT_EQ(11u, d->GetInfo(kTT_Links));
      EXPECT_EQ(0xFFFFFFFFu, n->m_buildingMarker);
    } else {
      EXPECT_EQ(0xFFFFFFFFu, d->GetOffset(kTT_Links));
    }
    recti r = d->GetRect();
    // The two rectangles run in opposite vertical directions: the node's bottom is the tile data's
    // top.
    EXPECT_EQ(n->GetRect().bottom, r.top);
    EXPECT_EQ(0xFFFFFFFFu, d->GetSize(7));
  }
  EXPECT_GE(log->Count("Resource type 7 is not processed!"), 1);
  // a tile the map has no data for: no tile, its header unread
  CQTreeNode* none = map->GetNode(TQ7MakeTileId(1, 1, 6), true, false);
  ASSERT_NE(nullptr, none);
  EXPECT_TRUE(none->GetStatus() & kTS_NoTile);
  EXPECT_FALSE(none->IsHeaderRead());
  // a node still unread yields 0 bytes from a node-addressed kind, not -1
  uint8 buf[8];
  EXPECT_EQ(0, map->GetMapDB().ReadMapData_Offbrd(none->GetTileId(), buf, 0, 4, kMDT_Nodes, false, false, nullptr));
}

TEST_F(TownTest, CachedNodesAllocateNothing) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  uint32 id = TQ7MakeTileId(42, 18, 6);
  ASSERT_NE(nullptr, map->GetNode(id, true, false));
  // Loading a neighbour first makes the lookups below find a node that was not the latest one
  // loaded.
  map->GetNode(TQ7MakeTileId(43, 19, 6), true, false);
  uint32 before = mm()->GetUsage();
  uint32 reads = scene->GetMultiMapMgr().GetMainCache()->GetReads();
  for (int i = 0; i < 10; ++i) ASSERT_NE(nullptr, map->GetNode(id, true, false));
  EXPECT_EQ(before, mm()->GetUsage());
  EXPECT_EQ(reads, scene->GetMultiMapMgr().GetMainCache()->GetReads());
  EXPECT_EQ(map->GetNode(id, true, false), map->FindCachedNode(id, false));
  EXPECT_EQ(nullptr, map->FindCachedNode(TQ7MakeTileId(2, 2, 6), false));
}

TEST_F(TownTest, WrongIdentityStaysUnread) {
  Write();
  const TownTile* t = town->Tile(TQ7MakeTileId(43, 18, 6));
  ASSERT_NE(nullptr, t);
  // Overwrites the column in the header with 44, low byte first, while the tile asked for is
  // column 43.
  Patch(ZoneName(t->zone), t->fileOffset + 4, Bytes{44, 0});
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  CQTreeNode* n = map->GetNode(t->id, true, false);
  ASSERT_NE(nullptr, n);
  EXPECT_FALSE(n->IsHeaderRead());
  EXPECT_FALSE(n->GetStatus() & kTS_NoTile);
  // The grid id packs the row above the low 16 bits: row 18, column 44 gives 1179692.
  EXPECT_EQ(1, log->Count("Invalid grid index m_TileData.m_uiID(" + std::to_string(int32(t->id)) +
                          ") != nTileGridId(" + std::to_string((18 << 16) | 44) + ")"));
  // asked again, it is read again (and refused again)
  map->GetNode(t->id, true, false);
  EXPECT_EQ(2, log->Count("Invalid grid index"));
}

TEST_F(TownTest, UnorderedOffsetsAreRefused) {
  Write();
  const uint32 size = town->Tile(town->stringTile)->size;
  // Each case overwrites one 32-bit offset, at byte `at` of the header. The value size + 1 lies
  // past the tile's end, and 10 falls inside the 73-byte header itself.
  struct Case {
    size_t at;
    uint32 value;
  } cases[] = {{41, 1000000}, {57, size + 1}, {33, 10}};
  for (auto& c : cases) {
    // Restores intact files, so that each case has only its own damage.
    Write();
    const TownTile* t = town->Tile(town->stringTile);
    Bytes v;
    PutU32(v, c.value);
    Patch(ZoneName(t->zone), t->fileOffset + c.at, v);
    CQTMapMgr* map = Open();
    ASSERT_NE(nullptr, map);
    CQTreeNode* n = map->GetNode(t->id, true, false);
    ASSERT_NE(nullptr, n);
    EXPECT_FALSE(n->IsHeaderRead()) << c.at;
    scene->GetMultiMapMgr().RemoveMap(7);
  }
}

TEST_F(TownTest, TilesOutsideTheWorld) {
  TownOptions o;
  o.west = 17950000;  // the map reaches past 180 degrees east
  Write(o);
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  // Taken after Open, whose own reads must not count. The unchanged counter below shows that the
  // tile is ruled out without touching the files.
  uint32 reads = scene->GetMultiMapMgr().GetMainCache()->GetReads();
  CQTreeNode* n = map->GetNode(TQ7MakeTileId(1, 0, 1), true, false);
  ASSERT_NE(nullptr, n);
  EXPECT_TRUE(n->GetStatus() & kTS_NoTile);
  // The node still gets its rectangle although it has no tile.
  EXPECT_EQ(12000000, n->GetRect().top);
  EXPECT_EQ(12100000, n->GetRect().bottom);
  EXPECT_EQ(reads, scene->GetMultiMapMgr().GetMainCache()->GetReads());
}

TEST_F(TownTest, TopLevelReadFailure) {
  Write();
  const TownTile* l0 = town->Tile(0x80);
  Bytes z = town->zoneFiles.at(l0->zone);
  // Leaves 20 of the 73 header bytes. Without a readable level-0 tile the whole map fails to open,
  // unlike a bad header deeper down, which leaves just that node unread.
  z.resize(l0->fileOffset + 20);  // the level-0 header cut short
  WriteFile(ZoneName(l0->zone), z);
  EXPECT_EQ(nullptr, Open());
  EXPECT_EQ(1, log->Count("QTree creation failed"));
  EXPECT_EQ(1, log->Count("Offset table initialization failed!"));
}

TEST_F(TownTest, EmptyTileRecordWriters) {
  Write();
  tq7PBinMem m;
  ASSERT_TRUE(CQTreeNode::WriteEmptyTileRecord(&m, TQ7MakeTileId(3, 5, 2)));
  ASSERT_EQ(9u, m.GetSize());
  TileSpec s;
  s.column = 3;
  s.row = 5;
  s.level = 2;
  s.empty = true;
  EXPECT_EQ(TileRecord(s), Bytes(m.GetData(), m.GetData() + 9));
  tq7PBinMem h;
  h.SetSize(73);
  h.Seek(0, 0);
  ASSERT_TRUE(CQTreeNode::PatchTileHeader(&h, 4096, 0));
  EXPECT_EQ(4096u, GetU32(Bytes(h.GetData(), h.GetData() + 73), 25));
  // A last argument of 0 is stored as all ones, not as 0.
  EXPECT_EQ(0xFFFFFFFFu, GetU32(Bytes(h.GetData(), h.GetData() + 73), 29));
}

TEST_F(TownTest, ArrivingTileIsReadAgain) {
  Write();
  const TownTile* t = town->Tile(TQ7MakeTileId(42, 19, 6));
  std::string zone = ZoneName(t->zone);
  Bytes kept = town->zoneFiles.at(t->zone);
  // The zone must be gone before Open, so that the node first records the tile as absent.
  ASSERT_EQ(0, std::remove((folder + zone).c_str()));
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  CQTreeNode* n = map->GetNode(t->id, true, false);
  ASSERT_NE(nullptr, n);
  EXPECT_TRUE(n->GetStatus() & kTS_NoTile);
  EXPECT_FALSE(map->IsTileDataAvailable(t->id));
  // the zone file arrives; the tile disk cache forgets the zone, the blocks
  // of the zone are dropped, the map database is told
  WriteFile(zone, kept);
  CMapDB& db = map->GetMapDB();
  db.GetDiskCache()->ReleaseZone(t->zone);
  db.InvalidateTileData(t->zone, 0, uint32(kept.size()));
  // Stands in for a request under way; the reload must clear this bit as well as the no-tile bit.
  // The same node object is updated, so the pointer n stays usable.
  n->SetStatus(kTS_Pending);
  db.TileReloaded(t->id, false);
  EXPECT_TRUE(n->IsHeaderRead());
  EXPECT_FALSE(n->GetStatus() & (kTS_NoTile | kTS_Pending));
  EXPECT_EQ(3u, scene->GetRedrawFlags() & 3);
  EXPECT_TRUE(map->IsTileDataAvailable(t->id));
  // The secondary request has its own bit, cleared by the request's completion without another
  // reload.
  n->SetStatus(kTS_SecondaryPending);
  db.TileRequestDone(t->id, true);
  EXPECT_FALSE(n->GetStatus() & kTS_SecondaryPending);
}
