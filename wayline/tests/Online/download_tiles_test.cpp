// The tile download: the town's map opened online with no tiles of its own,
// its tiles fetched in one chunked transfer into zone files and read back
// through the map; refusals, hostile tile headers and a full disk; and what
// the map's own tile disk cache has the map do (read new records, end its
// marks, keep used zones, ask for missing tiles, share its lock).
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/Utils/HTTPOffboardDownloadTiles.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "MapWriter.h"
#include "online_fixture.h"
#include "support/scene_redraw_requests.h"

namespace {

using namespace online_test;

std::string U32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// One reply chunk: flags, then the tile record (size, position, level, data).
std::string Chunk(const std::string& record, bool second = false) { return U32(second ? 0x80 : 0) + record; }

std::string ChunkJson(const std::string& payload, bool lzma = false) {
  return std::string("[\"") + (lzma ? "z" : "p") + "\", \"" + wayline_test::Hex(payload) + "\"]";
}

// The bytes of a plain chunk on the wire: its mark, payload size and kind.
size_t FramedSize(const std::string& payload) {
  size_t varint = 1;
  for (size_t v = payload.size(); v >= 0x80; v >>= 7) ++varint;
  return 5 + varint + 1 + payload.size();
}

class DownloadTilesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    GoOnline();
    town.WriteTo(root);
    // the map is online only: none of its zone files is here
    for (auto& z : town.zoneFiles) ASSERT_EQ(0, unlink(ZonePath(z.first).c_str()));
    scene.reset(new CMapScene(tq7PWString(root.c_str()).GetString()));
    map = scene->GetMultiMapMgr().CreateMap(town.options.mapId);
    ASSERT_NE(nullptr, map);
    host.openMap = map;
    host.openMapId = town.options.mapId;
    // as the engine wires its scene to its online connection
    scene->SetOffboard(offboard.get());
  }
  void TearDown() override {
    if (scene) scene->GetMultiMapMgr().ReleaseMap(town.options.mapId);
    scene.reset();
    offboard.reset();
    OnlineTest::TearDown();
  }
  std::string ZonePath(uint32 zone) { return folder + std::to_string(town.options.mapId) + "_" + std::to_string(zone) + ".dat1"; }
  // The stored record of a town tile as the writer made it.
  std::string Record(const mapwriter::TownTile& t) {
    const mapwriter::Bytes& z = town.zoneFiles.at(t.zone);
    uint32 size = t.empty ? 9 : t.size;
    return std::string(z.begin() + t.fileOffset, z.begin() + t.fileOffset + size);
  }
  std::vector<const mapwriter::TownTile*> Tiles() {
    std::vector<const mapwriter::TownTile*> out;
    for (auto& t : town.tiles)
      if (!t.empty) out.push_back(&t);
    return out;
  }
  bool Stored(const mapwriter::TownTile& t) {
    uint32 index = 0, zone = map->GetMapDB().GetZones().GetZone(t.id, &index);
    return map->GetMapDB().GetDiskCache()->GetTileOffset(zone, index) != -1;
  }
  // The bytes of a zone file at a stored tile's record.
  std::string StoredRecord(const mapwriter::TownTile& t, uint32 size) {
    uint32 index = 0, zone = map->GetMapDB().GetZones().GetZone(t.id, &index);
    int32 offset = 0;
    uint32 region = 0, fileSize = 0;
    tq7PStream* s = map->GetMapDB().GetDiskCache()->GetTileDataInfo(zone, index, offset, region, fileSize);
    if (!s) return std::string();
    std::string out(size, '\0');
    s->Seek(offset, 0);
    out.resize(s->Read(&out[0], size));
    return out;
  }

  // A picture of the map's tiles for a person to look at: one band per
  // level 0..depth, one cell per tile, coloured by where its bytes are:
  // blue a region file, green the zone file, grey an empty tile, black none.
  void DumpZoneGrid(const std::string& name) {
    const uint32 depth = map->GetMapDB().GetMBV()->QTREE_LEVELS, side = 128;
    const uint32 width = side, height = side * (depth + 1);
    std::vector<uint8> rgb(size_t(width) * height * 3, 255);
    TTilesDiskCache* cache = map->GetMapDB().GetDiskCache();
    for (uint32 level = 0; level <= depth; ++level) {
      const uint32 n = 1u << level, cell = side / n ? side / n : 1;
      for (uint32 y = 0; y < n && y * cell < side; ++y)
        for (uint32 x = 0; x < n && x * cell < side; ++x) {
          uint32 id = TQ7MakeTileId(x, y, level), index = 0;
          uint32 zone = map->GetMapDB().GetZones().GetZone(id, &index);
          int32 offset = 0;
          uint32 region = 0, size = 0;
          tq7PStream* s = cache->GetTileDataInfo(zone, index, offset, region, size);
          uint32 first = 0;
          if (s && s->Seek(offset, 0)) s->ReadUInt32(&first);
          const uint8 colour[3] = {uint8(!s ? 0 : first == 9 ? 160 : region == TTilesDiskCache::kOwnFile ? 40 : 40),
                                   uint8(!s ? 0 : first == 9 ? 160 : region == TTilesDiskCache::kOwnFile ? 180 : 80),
                                   uint8(!s ? 0 : first == 9 ? 160 : region == TTilesDiskCache::kOwnFile ? 60 : 200)};
          for (uint32 j = 0; j + 1 < cell || (cell == 1 && j < 1); ++j)
            for (uint32 i = 0; i + 1 < cell || (cell == 1 && i < 1); ++i) {
              size_t at = (size_t(level * side + y * cell + j) * width + x * cell + i) * 3;
              for (int k = 0; k < 3; ++k) rgb[at + k] = colour[k];
            }
        }
    }
    mkdir(WAYLINE_ONLINE_DUMP_DIR, 0755);
    std::string path = std::string(WAYLINE_ONLINE_DUMP_DIR) + "/" + name + ".png";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png && info && !setjmp(png_jmpbuf(png))) {
      png_init_io(png, f);
      png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (uint32 r = 0; r < height; ++r) png_write_row(png, &rgb[size_t(r) * width * 3]);
      png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    fclose(f);
  }

  mapwriter::Town town;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* map = nullptr;
};

TEST_F(DownloadTilesTest, TheTownsTilesArriveInOneTransfer) {
  std::vector<const mapwriter::TownTile*> tiles = Tiles();
  ASSERT_GE(tiles.size(), 4u);
  const mapwriter::TownTile* omitted = tiles.back();
  std::vector<uint32> ids;
  std::string chunks;
  for (size_t i = 0; i < tiles.size(); ++i) {
    ids.push_back(tiles[i]->id);
    if (tiles[i] == omitted) continue;
    if (!chunks.empty()) chunks += ", ";
    chunks += ChunkJson(Chunk(Record(*tiles[i])), i % 2 == 1);  // every other one LZMA
  }
  ids.push_back(tiles[0]->id);  // asked twice, sent once
  std::reverse(ids.begin(), ids.end());
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"split\": 7, \"chunks\": [" + chunks + "]}]"));
  tq7std::vector<uint32> list1, list2;
  for (uint32 id : ids) list1.push_back(id);
  ASSERT_TRUE(offboard->DownloadTileIds(town.options.mapId, list1, list2, &host.statistics, Observer()));
  ASSERT_TRUE(Done());
  EXPECT_EQ(1, succeeded);
  EXPECT_EQ(0, *result);
  // the request: map, version (none online), the ids ascending, once each
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("/tilemap_terra6", r[0].path);
  std::vector<Field> f = Fields(r[0].body);
  ASSERT_EQ(3u, f.size());
  EXPECT_EQ(town.options.mapId, f[0].value);
  EXPECT_EQ(0xFFFFFFFFu, f[1].value);
  EXPECT_EQ(0x1Au, f[2].tag);
  std::set<uint32> unique(ids.begin(), ids.end());
  std::string packed;
  for (uint32 id : unique) {
    uint32 v = id;
    for (; v >= 0x80; v >>= 7) packed += char(v | 0x80);
    packed += char(v);
  }
  EXPECT_EQ(packed, f[2].bytes);
  // every tile sent is in its zone file and read back through the map
  ASSERT_TRUE(TickUntil([&] { return Stored(*tiles[0]) && Stored(*omitted); }));
  for (const mapwriter::TownTile* t : tiles) {
    SCOPED_TRACE(t->id);
    EXPECT_TRUE(map->IsTileDataAvailable(t->id));
    if (t == omitted) {
      EXPECT_EQ(9u, uint32(uint8(StoredRecord(*t, 4)[0])));  // the empty record
      continue;
    }
    EXPECT_EQ(Record(*t), StoredRecord(*t, t->size));
    CQTreeNode* n = map->GetNode(t->id, true, false);
    ASSERT_NE(nullptr, n);
    EXPECT_TRUE(n->IsHeaderRead());
  }
  DumpZoneGrid("tiles_arrived");
}

// The map's own write path (what the download writes through) reaches its
// tile disk cache: a tile started, written and ended is cached and its zone
// file holds the record; a tile given up is not cached.
TEST_F(DownloadTilesTest, TilesWrittenThroughTheMapAreInItsTileDiskCache) {
  std::vector<const mapwriter::TownTile*> tiles = Tiles();
  ASSERT_GE(tiles.size(), 2u);
  CMapDB& db = map->GetMapDB();
  const mapwriter::TownTile* t = tiles[0];
  const std::string record = Record(*t);
  ASSERT_GE(record.size(), 4u);
  EXPECT_FALSE(db.IsTileCached(t->id));
  const uint8* bytes = reinterpret_cast<const uint8*>(record.data());
  const uint32 recordSize = uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24;
  const int32 start = db.NewTileStart(t->id, recordSize, false);
  ASSERT_GE(start, 0);
  uint32 size = uint32(record.size());
  ASSERT_TRUE(db.NewTileData(t->id, uint32(start), bytes, size, false, start));
  db.EndTileData();
  // the map hears of it on the timer thread
  ASSERT_TRUE(TickUntil([&] { return db.IsTileCached(t->id); }));
  EXPECT_EQ(record, StoredRecord(*t, t->size));
  db.CancelTileData(tiles[1]->id, 0);
  EXPECT_FALSE(db.IsTileCached(tiles[1]->id));
}

TEST_F(DownloadTilesTest, RefusedDownloadsTellTheObserver) {
  tq7std::vector<uint32> one, none;
  one.push_back(Tiles()[0]->id);
  // a download is running: -10
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"hold\": true, \"chunks\": []}]"));
  ASSERT_TRUE(offboard->DownloadTileIds(town.options.mapId, one, none, nullptr, Observer()));
  ASSERT_EQ(1, server->WaitHeld(1));
  EXPECT_FALSE(offboard->DownloadTileIds(town.options.mapId, one, none, nullptr, Observer()));
  EXPECT_EQ(1, failed);
  EXPECT_EQ(-10, *result);
  server->Release(true);
  ASSERT_TRUE(TickUntil([this] { return succeeded == 1; }));
  struct Case {
    const char* name;
    uint32 mapId;
    bool address;
    bool owner;
    int32 code;
  } cases[] = {
      {"map not open", 99, true, true, -39},
      {"no tiles address", town.options.mapId, false, true, -24},
      {"the pool refuses", town.options.mapId, true, false, -21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failed = 0;
    host.addresses[1] = {c.address ? server->Base() : ""};
    if (!c.owner) pool->UnregisterOwner(tq7Online::kOwnerTiles);
    EXPECT_FALSE(offboard->DownloadTileIds(c.mapId, one, none, nullptr, Observer()));
    EXPECT_EQ(1, failed);
    EXPECT_EQ(c.code, *result);
    pool->RegisterOwner(tq7Online::kOwnerTiles);
  }
  // offline, or the storage not writable: refused without a word
  failed = 0;
  offboard->Disconnect();
  EXPECT_FALSE(offboard->DownloadTileIds(town.options.mapId, one, none, nullptr, Observer()));
  EXPECT_EQ(0, failed);
  EXPECT_EQ(1u, server->Requests().size());
}

// Tile headers come from the network: tiles the map cannot have, sizes past
// their chunk or any sane size, and data past the declared size end the
// transfer with -6; no later tile of it is stored.
TEST_F(DownloadTilesTest, HostileTileHeadersAreRefused) {
  const mapwriter::TownTile* good = Tiles()[0];
  const mapwriter::TownTile* later = Tiles()[1];
  auto record = [](uint32 size, uint32 x, uint32 y, uint32 level, uint32 data) {
    return U32(size) + U32(x | y << 16) + char(level) + std::string(data, 'd');
  };
  struct Case {
    const char* name;
    std::string chunk;
  } cases[] = {
      {"level past 12", Chunk(record(20, 0, 0, 13, 11))},
      {"level past the map's depth", Chunk(record(20, 0, 0, 7, 11))},
      {"column outside the level", Chunk(record(20, 4, 0, 2, 11))},
      {"row outside the level", Chunk(record(20, 0, 64, 6, 11))},
      {"size past any sane size", Chunk(record(0x7FFFFE00u, 1, 1, 2, 11))},
      {"size past the chunk", Chunk(record(5000, 1, 1, 2, 11))},
      {"data past the size", Chunk(record(20, 1, 1, 2, 600))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    succeeded = failed = 0;
    std::string chunks = ChunkJson(Chunk(Record(*good))) + ", " + ChunkJson(c.chunk) + ", " +
                         ChunkJson(Chunk(Record(*later)));
    ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"chunks\": [" + chunks + "]}]"));
    tq7std::vector<uint32> ids, none;
    ids.push_back(good->id);
    ids.push_back(later->id);
    ASSERT_TRUE(offboard->DownloadTileIds(town.options.mapId, ids, none, nullptr, Observer()));
    ASSERT_TRUE(Done());
    EXPECT_EQ(1, failed);
    EXPECT_EQ(HTTP_IO_ERROR, *result);
    TickFor(5);
    EXPECT_FALSE(Stored(*later));
    EXPECT_EQ(Record(*good), StoredRecord(*good, good->size));
    tq7Platform::Get()->GetThreadsPool()->Wait(storage.get());
    for (int i = 0; i < 5 && storage->GetState() != COnlineDataStorage::kReadWrite; ++i)
      TickAfter(COnlineDataStorage::kTimerPeriodMs);
    ASSERT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
  }
}

// A zone file that cannot be written (its name leads to /dev/full): -6,
// later tiles refused, the tiles not received marked failed, the storage
// cleans up.
TEST_F(DownloadTilesTest, AFullDiskEndsTheTransfer) {
  std::vector<const mapwriter::TownTile*> tiles = Tiles();
  const mapwriter::TownTile* first = tiles[0];
  uint32 zone = map->GetMapDB().GetZones().GetZone(first->id, nullptr);
  ASSERT_EQ(0, symlink("/dev/full", ZonePath(zone).c_str()));
  std::string chunks;
  tq7std::vector<uint32> ids, none;
  for (const mapwriter::TownTile* t : tiles) {
    if (!chunks.empty()) chunks += ", ";
    chunks += ChunkJson(Chunk(Record(*t)));
    ids.push_back(t->id);
  }
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"chunks\": [" + chunks + "]}]"));
  ASSERT_TRUE(offboard->DownloadTileIds(town.options.mapId, ids, none, nullptr, Observer()));
  ASSERT_TRUE(Done());
  EXPECT_EQ(1, failed);
  EXPECT_EQ(HTTP_IO_ERROR, *result);
  TickFor(5);
  for (const mapwriter::TownTile* t : tiles) EXPECT_FALSE(Stored(*t)) << t->id;
  EXPECT_FALSE(Exists(ZonePath(zone)));
  DumpZoneGrid("full_disk");
  // the -6 started the storage's clean-up
  EXPECT_NE(COnlineDataStorage::kReadWrite, storage->GetState());
  tq7Platform::Get()->GetThreadsPool()->Wait(storage.get());
}

// Releasing the map while its tiles are being downloaded ends the transfer
// before the map's tile disk cache goes: once in the middle of a tile's
// bytes, once with the transfer about to link a second block under the
// map's lock, which the releasing caller holds.
TEST_F(DownloadTilesTest, ReleasingTheMapEndsItsTileTransfers) {
  const mapwriter::TownTile* a = Tiles()[0];
  const mapwriter::TownTile* b = Tiles()[1];
  const std::string secondData(600, 'S');
  const std::string firstA = Chunk(Record(*a)), firstB = Chunk(Record(*b));
  const std::string secondA = Chunk(U32(uint32(secondData.size())) + U32(a->column | a->row << 16) +
                                        char(a->level) + secondData,
                                    true);
  struct Case {
    const char* name;
    bool underMapLock;
  } cases[] = {{"in the middle of a tile", false}, {"at a second block's link", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    succeeded = failed = 0;
    const uint32 zone = map->GetMapDB().GetZones().GetZone(a->id, nullptr);
    tq7std::vector<uint32> first, second;
    first.push_back(a->id);
    if (c.underMapLock) {
      second.push_back(a->id);
      ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"chunks\": [" + ChunkJson(firstA) + ", " +
                                                        ChunkJson(secondA) + "]}]"));
    } else {
      first.push_back(b->id);
      const size_t held = FramedSize(firstA) + 40;
      ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"hold_after\": " + std::to_string(held) +
                                                        ", \"chunks\": [" + ChunkJson(firstA) + ", " +
                                                        ChunkJson(firstB) + "]}]"));
    }
    tq7PCriticalSection& mapLock = scene->GetMapDataLock();
    if (c.underMapLock) mapLock.Lock();
    ASSERT_TRUE(offboard->DownloadTileIds(town.options.mapId, first, second, nullptr, Observer()));
    if (c.underMapLock) {
      // the second block's bytes are in the zone file: its link comes next
      ASSERT_TRUE(TickUntil([&] { return ReadFile(ZonePath(zone)).find(secondData) != std::string::npos; }));
    } else {
      ASSERT_EQ(1, server->WaitHeld(1));
    }
    scene->GetMultiMapMgr().ReleaseMap(town.options.mapId);
    if (c.underMapLock) mapLock.Unlock();
    host.openMap = nullptr;
    server->Release(true);
    ASSERT_TRUE(Done());
    EXPECT_EQ(1, failed);
    EXPECT_EQ(HTTP_CANCELLED, *result);
    if (c.underMapLock) {
      // the first record's link fields were not written
      const std::string file = ReadFile(ZonePath(zone));
      const size_t at = file.find(Record(*a));
      ASSERT_NE(std::string::npos, at);
      EXPECT_EQ(Record(*a).substr(TTilesDiskCache::kLinkOffset, 8), file.substr(at + TTilesDiskCache::kLinkOffset, 8));
    }
    // the transfer has ended: the map opened again downloads at once
    map = scene->GetMultiMapMgr().CreateMap(town.options.mapId);
    ASSERT_NE(nullptr, map);
    host.openMap = map;
    succeeded = failed = 0;
    tq7std::vector<uint32> again, none;
    again.push_back(b->id);
    ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"chunks\": [" + ChunkJson(firstB) + "]}]"));
    ASSERT_TRUE(offboard->DownloadTileIds(town.options.mapId, again, none, nullptr, Observer()));
    ASSERT_TRUE(Done());
    EXPECT_EQ(1, succeeded);
    ASSERT_TRUE(TickUntil([&] { return Stored(*b); }));
    EXPECT_EQ(Record(*b), StoredRecord(*b, b->size));
  }
}

}  // namespace

namespace {
// The tile ids of a packed field of a tile request (3: tiles, 4: second
// blocks), in the order sent.
std::vector<uint32> AskedIds(const std::string& body, uint32 field) {
  std::vector<uint32> out;
  for (const Field& f : Fields(body)) {
    if (f.tag != (field << 3 | 2)) continue;
    size_t i = 0;
    uint64 v;
    while (i < f.bytes.size() && ReadVarint(f.bytes, i, v)) out.push_back(uint32(v));
  }
  return out;
}
}  // namespace

// The map's own download: the tiles it misses with their zone tile added
// once (never one pending or on the device), second blocks alone, and the
// marks of what it asked; a refused request marks nothing and asks for a
// redraw, after which the same tiles are asked again.
TEST_F(DownloadTilesTest, TheMapAsksForItsTilesWithTheirZoneTiles) {
  // two deepest-level tiles of one zone whose zone tile is another tile
  std::vector<const mapwriter::TownTile*> deep;
  for (const mapwriter::TownTile& tile : town.tiles) {
    const mapwriter::TownTile* t = &tile;
    const uint32 zone = map->GetMapDB().GetZones().GetZoneKey(t->id);
    if (zone != t->id && (deep.empty() || map->GetMapDB().GetZones().GetZoneKey(deep[0]->id) == zone))
      deep.push_back(t);
  }
  ASSERT_GE(deep.size(), 2u);
  const uint32 zone = map->GetMapDB().GetZones().GetZoneKey(deep[0]->id);
  CQTreeNode* a = map->GetNode(deep[0]->id, false, false);
  CQTreeNode* b = map->GetNode(deep[1]->id, false, false);
  CQTreeNode* z = map->GetNode(zone, false, false);
  ASSERT_TRUE(a && b && z);
  ASSERT_FALSE(map->IsTileDataAvailable(zone));
  const std::string held = "[{\"status\": 200, \"hold\": true, \"chunks\": []}]";
  // the scene manager's frame, which draws again after the delay
  wayline_test::SceneRedrawRequests redraws;
  scene->SetRedrawSink(&redraws);

  struct Case {
    const char* name;
    bool zonePending;
    std::vector<uint32> asked;
  } cases[] = {
      {"zone tile added once", false, {zone, a->GetTileId(), b->GetTileId()}},
      {"zone tile pending", true, {a->GetTileId(), b->GetTileId()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->Clear();
    ASSERT_TRUE(server->Script("/tilemap_terra6", held));
    if (c.zonePending) z->SetStatus(kTS_Pending);
    CQTMap::TQTNodeVector nodes, none;
    nodes.push_back(a);
    nodes.push_back(b);
    ASSERT_TRUE(map->DownloadTiles(&nodes, &none, true, false));
    ASSERT_EQ(1, server->WaitHeld(1));
    std::vector<ServerRequest> r = server->Requests();
    ASSERT_EQ(1u, r.size());
    std::vector<uint32> want = c.asked;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, AskedIds(r[0].body, 3));
    EXPECT_TRUE(AskedIds(r[0].body, 4).empty());
    for (CQTreeNode* n : nodes) EXPECT_TRUE(n->GetStatus() & kTS_Pending) << n->GetTileId();
    // while it runs the connection takes no other: nothing more is marked,
    // and what the running request asked stays marked
    CQTMap::TQTNodeVector other;
    CQTreeNode* more = nullptr;
    for (const mapwriter::TownTile& t : town.tiles)
      if (!more && t.id != a->GetTileId() && t.id != b->GetTileId() && t.id != zone) more = map->GetNode(t.id, false, false);
    ASSERT_NE(nullptr, more);
    ASSERT_FALSE(more->GetStatus() & kTS_Pending);
    other.push_back(more);
    other.push_back(b);
    redraws.asked.clear();
    EXPECT_FALSE(map->DownloadTiles(&other, &none, false, false));
    EXPECT_FALSE(more->GetStatus() & kTS_Pending);
    EXPECT_TRUE(b->GetStatus() & kTS_Pending) << "still asked by the running request";
    EXPECT_EQ((std::vector<std::pair<uint32, uint32>>{{50, 3}}), redraws.asked);
    server->Release(true);
    // the empty reply ends every asked tile: none stays pending
    ASSERT_TRUE(TickUntil([&] {
      for (CQTreeNode* n : {a, b}) if (n->GetStatus() & kTS_Pending) return false;
      return true;
    }));
    z->ClearStatus(kTS_Pending);
  }

  // second blocks alone: field 4 only, marked as requested
  server->Clear();
  ASSERT_TRUE(server->Script("/tilemap_terra6", held));
  CQTreeNode* s = map->GetNode(deep[0]->id, false, false);
  ASSERT_NE(nullptr, s);
  CQTMap::TQTNodeVector empty, second;
  second.push_back(s);
  ASSERT_TRUE(map->DownloadTiles(&empty, &second, true, false));
  ASSERT_EQ(1, server->WaitHeld(1));
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_TRUE(AskedIds(r[0].body, 3).empty());
  EXPECT_EQ(std::vector<uint32>{s->GetTileId()}, AskedIds(r[0].body, 4));
  EXPECT_TRUE(s->GetStatus() & kTS_SecondaryPending);
  EXPECT_FALSE(s->GetStatus() & kTS_Pending);
  server->Release(true);
  ASSERT_TRUE(TickUntil([&] { return !(s->GetStatus() & kTS_SecondaryPending); }));
  scene->SetRedrawSink(nullptr);
}

// Tiles collected for a rectangle while online: those the map lacks leave
// the collected list and are asked for at once; once the reply has ended
// them the download list is pruned.
TEST_F(DownloadTilesTest, CollectedTilesTheMapLacksAreAskedFor) {
  const mapwriter::TownTile* t = Tiles()[0];
  CQTreeNode* node = map->GetNode(t->id, false, false);
  ASSERT_NE(nullptr, node);
  recti rect = node->GetRect();
  rect = recti(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
  ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"hold\": true, \"chunks\": []}]"));
  map->ClearCollectedTiles();
  uint32 count = 0;
  ASSERT_EQ(1, map->CollectVisibleTiles(rect, count, true, true));
  EXPECT_EQ(0u, count) << "nothing of it is on the device";
  ASSERT_FALSE(map->GetDownloadList().empty());
  ASSERT_EQ(1, server->WaitHeld(1));
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  std::vector<uint32> want;
  for (CQTreeNode* n : map->GetDownloadList()) {
    EXPECT_TRUE(n->GetStatus() & kTS_Pending) << n->GetTileId();
    want.push_back(n->GetTileId());
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, AskedIds(r[0].body, 3));
  EXPECT_FALSE(map->PruneFinishedDownloads()) << "all still pending";
  server->Release(true);
  ASSERT_TRUE(TickUntil([&] { return map->PruneFinishedDownloads(); }));
}

namespace {

using namespace online_test;

// The map's own tile disk cache, as its map database hands it over, and
// the map that hears of what it stores.
class MapTileCacheTest : public DownloadTilesTest {
 protected:
  TTilesDiskCache* Cache() { return map->GetMapDB().GetDiskCache(); }
  // The stored record of t written through the cache in pieces of 300
  // bytes, whole blocks first; the record start, -1 on failure.
  int32 Store(uint32 tile, const std::string& payload, bool second) {
    TTilesDiskCache* cache = Cache();
    const int32 start = cache->NewTileStart(tile, uint32(payload.size()), second);
    if (start < 0) return -1;
    uint32 at = uint32(start), done = 0;
    std::string pending;
    while (done < payload.size()) {
      const uint32 n = std::min<uint32>(300, uint32(payload.size()) - done);
      pending += payload.substr(done, n);
      done += n;
      uint32 size = uint32(pending.size());
      if (!cache->NewTileData(tile, at, reinterpret_cast<const uint8*>(pending.data()), size, second, -1)) return -1;
      at += size;
      pending.erase(0, size);
    }
    uint32 size = uint32(pending.size());
    if (!cache->NewTileData(tile, at, reinterpret_cast<const uint8*>(pending.data()), size, second, start))
      return -1;
    return start;
  }
  uint32 Zone(uint32 tile) { return map->GetMapDB().GetZones().GetZone(tile, nullptr); }
  // Two tiles with data in one zone.
  std::pair<const mapwriter::TownTile*, const mapwriter::TownTile*> TwoOfAZone() {
    std::vector<const mapwriter::TownTile*> tiles = Tiles();
    for (size_t i = 0; i < tiles.size(); ++i)
      for (size_t j = i + 1; j < tiles.size(); ++j)
        if (Zone(tiles[i]->id) == Zone(tiles[j]->id)) return {tiles[i], tiles[j]};
    return {nullptr, nullptr};
  }
  // The tile's block as the map reads it through its block cache.
  std::string ReadThroughTheMap(const mapwriter::TownTile& t) {
    std::string out(t.size, '\0');
    uint32 location = 0;
    const int32 n = map->ReadTileBlock(t.id, reinterpret_cast<uint8*>(&out[0]), t.size, &location);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
  }
};

// A stored tile reaches the map on the timer thread: its node's header is
// read from it. A tile stored again lands behind its first record, in a
// block the map has read before: the map reads the new record from the
// file, not the block it kept.
TEST_F(MapTileCacheTest, TheMapReadsTheTilesItsCacheStores) {
  const mapwriter::TownTile* t = nullptr;
  for (const mapwriter::TownTile* c : Tiles())
    if (!t || c->size > t->size) t = c;
  ASSERT_NE(nullptr, t);
  CQTreeNode* node = map->GetNode(t->id, false, false);
  ASSERT_NE(nullptr, node);
  EXPECT_FALSE(node->IsHeaderRead());
  const std::string record = Record(*t);
  const int32 first = Store(t->id, record, false);
  ASSERT_LE(0, first);
  Cache()->EndBatch();
  ASSERT_TRUE(TickUntil([&] { return node->IsHeaderRead(); }));
  EXPECT_TRUE(record == ReadThroughTheMap(*t));
  const int32 again = Store(t->id, record, false);
  ASSERT_GT(again, first);
  Cache()->EndBatch();
  ASSERT_TRUE(TickUntil([&] { return Cache()->GetPendingUpdates() == 0; }));
  TickFor(5);
  EXPECT_TRUE(record == ReadThroughTheMap(*t)) << "the record stored again, not the block kept";
}

// A tile's second block ends the node's second-block mark; a tile the
// cache gave up ends its pending mark, so that the map may ask again.
TEST_F(MapTileCacheTest, SecondBlocksAndFailedTilesEndTheMapsMarks) {
  std::vector<const mapwriter::TownTile*> tiles = Tiles();
  ASSERT_GE(tiles.size(), 2u);
  const mapwriter::TownTile& t = *tiles.back();
  CQTreeNode* node = map->GetNode(t.id, false, false);
  ASSERT_NE(nullptr, node);
  ASSERT_LE(0, Store(t.id, Record(t), false));
  Cache()->EndBatch();
  ASSERT_TRUE(TickUntil([&] { return node->IsHeaderRead(); }));
  node->SetStatus(kTS_SecondaryPending);
  ASSERT_LE(0, Store(t.id, std::string(700, 'x'), true));
  Cache()->EndBatch();
  EXPECT_TRUE(TickUntil([&] { return !(node->GetStatus() & kTS_SecondaryPending); }));

  const mapwriter::TownTile& other = *tiles.front();
  CQTreeNode* asked = map->GetNode(other.id, false, false);
  ASSERT_NE(nullptr, asked);
  asked->SetStatus(kTS_Pending);
  Cache()->TileFailed(other.id, false);
  Cache()->EndBatch();
  EXPECT_TRUE(TickUntil([&] { return !(asked->GetStatus() & kTS_Pending); }));
  EXPECT_FALSE(asked->IsHeaderRead());
}

// The storage's clean-up may not take a zone file whose tiles the map has
// loaded; once the map let them go, the cache deletes the file itself and
// the map no longer finds the tile's data.
TEST_F(MapTileCacheTest, TheCleanUpLeavesTheZonesTheMapUses) {
  const mapwriter::TownTile* t = nullptr;
  for (const mapwriter::TownTile* c : Tiles())
    if (c->level >= 2 && (!t || c->size > t->size)) t = c;
  ASSERT_NE(nullptr, t);
  const uint32 zone = Zone(t->id);
  CQTreeNode* node = map->GetNode(t->id, false, false);
  ASSERT_NE(nullptr, node);
  // the whole town stored: a tile's roads need its parents'
  for (const mapwriter::TownTile* c : Tiles()) ASSERT_LE(0, Store(c->id, Record(*c), false));
  Cache()->EndBatch();
  ASSERT_TRUE(TickUntil([&] { return node->IsHeaderRead(); }));
  ASSERT_TRUE(node->LoadResources_Offbrd(map));
  ASSERT_TRUE(node->HasResources());
  Cache()->ReleaseZone(zone);  // its file no longer open for reading
  const tq7PWString name(ZonePath(zone).c_str());
  bool cont = true;
  EXPECT_FALSE(Cache()->CanDeleteFile(name, &cont));
  EXPECT_FALSE(cont);
  EXPECT_TRUE(Exists(ZonePath(zone))) << "in use";
  node->ReleaseResources();
  cont = true;
  EXPECT_TRUE(Cache()->CanDeleteFile(name, &cont));
  EXPECT_FALSE(cont);
  EXPECT_FALSE(Exists(ZonePath(zone)));
  EXPECT_FALSE(map->IsTileDataAvailable(t->id));
}

// Once the storage is writable again after a clean-up, the map's cache
// has the map ask again for the tiles its view misses, which the storage
// kept from being asked for meanwhile; not while the connection is down.
TEST_F(MapTileCacheTest, AWritableStorageHasTheMapAskForTheTilesItMisses) {
  for (bool connected : {false, true}) {
    SCOPED_TRACE(connected ? "connected" : "offline");
    if (offboard->GetState() != HTTPOffboard::kConnected) {
      ASSERT_TRUE(offboard->Connect());
      ASSERT_TRUE(Connected());
    }
    // the map opened with the scene's storage, as the engine opens it
    scene->GetMultiMapMgr().ReleaseMap(town.options.mapId);
    scene->SetOnlineStorage(storage.get());
    map = scene->GetMultiMapMgr().CreateMap(town.options.mapId);
    ASSERT_NE(nullptr, map);
    host.openMap = map;
    server->Clear();
    storage->CleanUp();
    ASSERT_EQ(COnlineDataStorage::kReadOnly, storage->GetState());
    CMapController view;
    view.SetView(*map->GetMapRect(), 4);
    bool loaded = true;
    ASSERT_TRUE(map->Culling(loaded, view));
    EXPECT_FALSE(loaded);
    ASSERT_FALSE(map->GetMissingTiles().empty());
    std::vector<uint32> missing;
    for (CQTreeNode* n : map->GetMissingTiles()) {
      EXPECT_FALSE(n->GetStatus() & kTS_Pending) << "not asked while the storage is read-only";
      missing.push_back(n->GetTileId());
    }
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    EXPECT_TRUE(server->Requests().empty());
    ASSERT_TRUE(server->Script("/tilemap_terra6", "[{\"status\": 200, \"hold\": true, \"chunks\": []}]"));
    if (!connected) offboard->Disconnect();
    tq7Platform::Get()->GetThreadsPool()->Wait(storage.get());
    for (int i = 0; i < 5 && storage->GetState() != COnlineDataStorage::kReadWrite; ++i)
      TickAfter(COnlineDataStorage::kTimerPeriodMs);
    ASSERT_EQ(COnlineDataStorage::kReadWrite, storage->GetState());
    if (connected) {
      ASSERT_EQ(1, server->WaitHeld(1));
      std::vector<ServerRequest> r = server->Requests();
      ASSERT_EQ(1u, r.size());
      EXPECT_EQ(missing, AskedIds(r[0].body, 3));
      server->Release(true);
      ASSERT_TRUE(TickUntil([&] {
        for (CQTreeNode* n : map->GetMissingTiles())
          if (n->GetStatus() & kTS_Pending) return false;
        return true;
      }));
    } else {
      TickFor(20);
      EXPECT_TRUE(server->Requests().empty());
    }
  }
}

// Writers on their own thread link second blocks under the map's lock
// (the scene's map-data lock) while the map reads and takes in the stored
// tiles under it: one lock order, no deadlock.
TEST_F(MapTileCacheTest, WritersAndTheMapShareTheLocks) {
  std::vector<const mapwriter::TownTile*> tiles = Tiles();
  ASSERT_GE(tiles.size(), 2u);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int round = 0; round < 10; ++round)
      for (const mapwriter::TownTile* t : tiles) {
        Store(t->id, Record(*t), false);
        Store(t->id, std::string(700, char(round)), true);
        Cache()->EndBatch();
      }
    done = true;
  });
  uint32 reads = 0;
  while (!done) {
    {
      tq7PAutoLock g(scene->GetMapDataLock());
      reads += !StoredRecord(*tiles[reads % tiles.size()], 9).empty();
    }
    TickAfter(1);
  }
  writer.join();
  ASSERT_TRUE(TickUntil([&] { return Cache()->GetPendingUpdates() == 0; }));
  for (const mapwriter::TownTile* t : tiles) {
    SCOPED_TRACE(t->id);
    const std::string head = StoredRecord(*t, 33);
    ASSERT_EQ(33u, head.size());
    EXPECT_EQ(U32(700), head.substr(29, 4)) << "the second block linked";
  }
}

}  // namespace
