// The tile disk cache's own zone files: tiles written piece by piece and
// read back, empty tiles and second blocks, damaged files, the zone files
// adopted at set-map, the storage's clean-up questions and a full disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Engine/MapRes/MapFormat.h"
#include "Engine/Utils/QTreeZones.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Streams/Stream.h"
#include "platform_fixture.h"

namespace {

using Bytes = std::string;

uint32 U32(const Bytes& b, size_t at) {
  return uint32(uint8(b[at])) | uint32(uint8(b[at + 1])) << 8 | uint32(uint8(b[at + 2])) << 16 |
         uint32(uint8(b[at + 3])) << 24;
}
void PutU32(Bytes& b, size_t at, uint32 v) {
  for (int k = 0; k < 4; ++k) b[at + k] = char(v >> (8 * k));
}

// A tile record as the service sends it: size, position, level, data.
Bytes Record(uint32 x, uint32 y, uint32 level, uint32 size) {
  Bytes r(size, '\0');
  PutU32(r, 0, size);
  PutU32(r, 4, (x & 0xFFFF) | (y << 16));
  r[8] = char(level);
  for (uint32 i = 9; i < size; ++i) r[i] = char((i * 7 + level) % 251);
  return r;
}

class TileCacheTest : public testing_platform::PlatformTest {
 protected:
  enum : uint32 { kMap = 7, kLevels = 10 };
  void SetUp() override {
    PlatformTest::SetUp();
    char dir[] = "/tmp/tilecacheXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    folder = std::string(dir) + "/";
    ASSERT_TRUE(zones.InitLevels(kLevels));
    Make();
  }
  void TearDown() override {
    delete cache;
    cache = nullptr;
    EXPECT_EQ(0, std::system(("rm -rf '" + folder + "'").c_str()));
    PlatformTest::TearDown();
  }
  void Make() {
    delete cache;
    std::u16string wide(folder.begin(), folder.end());
    cache = new TTilesDiskCache(wide.c_str(), kMap, 1);
    ASSERT_TRUE(cache->SetupIndex(600, 1, 0.7f));
    // (no map: what the map hears is shown over a real map's cache)
    ASSERT_TRUE(cache->Init(nullptr, &zones));
    ASSERT_TRUE(cache->SetMap(kMap));
  }
  uint32 Zone(uint32 tile, uint32* index = nullptr) { return zones.GetZone(tile, index); }
  std::string ZonePath(uint32 zone, uint32 mapId = kMap) {
    return folder + std::to_string(mapId) + "_" + std::to_string(zone) + ".dat1";
  }
  static Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(b.data(), std::streamsize(b.size()));
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  // Stores the payload the way the download hands it over: the start, then
  // pieces of `piece` bytes of which whole blocks are written, the rest
  // with the last piece. The record start, -1 on failure.
  int32 Store(uint32 tile, const Bytes& payload, bool second, uint32 piece = 700,
              std::vector<uint32>* written = nullptr) {
    int32 start = cache->NewTileStart(tile, uint32(payload.size()), second);
    if (start < 0) return -1;
    uint32 at = uint32(start), done = 0;
    Bytes pending;
    while (done < payload.size()) {
      uint32 n = std::min<uint32>(piece, uint32(payload.size()) - done);
      pending += payload.substr(done, n);
      done += n;
      uint32 size = uint32(pending.size());
      if (!cache->NewTileData(tile, at, reinterpret_cast<const uint8*>(pending.data()), size, second, -1)) return -1;
      if (written) written->push_back(size);
      at += size;
      pending.erase(0, size);
    }
    uint32 size = uint32(pending.size());
    if (!cache->NewTileData(tile, at, reinterpret_cast<const uint8*>(pending.data()), size, second, start)) {
      cache->TileFailed(tile, second);
      return -1;
    }
    return start;
  }
  // The bytes of a stored tile read through the cache.
  Bytes Read(uint32 tile, uint32 length, uint32* region = nullptr) {
    uint32 index = 0, zone = Zone(tile, &index);
    int32 offset = 0;
    uint32 r = 0, size = 0;
    tq7PStream* s = cache->GetTileDataInfo(zone, index, offset, r, size);
    if (!s) return Bytes();
    if (region) *region = r;
    Bytes out(length, '\0');
    s->Seek(offset, 0);
    out.resize(s->Read(&out[0], length));
    return out;
  }

  CQTreeZones zones;
  TTilesDiskCache* cache = nullptr;
  std::string folder;
};

TEST_F(TileCacheTest, StoredTilesAreReadBackFromTheirZoneFiles) {
  struct Case {
    uint32 x, y, level, size;
  } cases[] = {
      {0, 0, 0, 100}, {1, 0, 1, 512}, {3, 2, 2, 1500}, {5, 7, 3, 40},
      {20, 30, 5, 3000}, {40, 21, 6, 700}, {600, 400, 10, 2049},
  };
  std::vector<std::pair<uint32, int32>> stored;
  std::map<uint32, uint32> perZone;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    uint32 tile = TQ7MakeTileId(c.x, c.y, c.level);
    std::vector<uint32> written;
    int32 start = Store(tile, Record(c.x, c.y, c.level, c.size), false, 700, &written);
    ASSERT_GE(start, 0);
    stored.push_back({tile, start});
    // whole blocks until the last piece
    for (uint32 w : written) EXPECT_EQ(0u, w % 512) << w;
    uint32 index = 0, zone = Zone(tile, &index);
    Bytes file = ReadFile(ZonePath(zone));
    const uint32 table = (zones.GetTilesPerZone(zone) * 4 + 511) / 512 * 512;
    EXPECT_EQ(0u, uint32(start) % 512);
    EXPECT_GE(uint32(start), table);
    EXPECT_EQ(0u, file.size() % 512);
    EXPECT_EQ(uint32(start), U32(file, index * 4));
    // the zone's other entries: the tiles stored in it before
    uint32 entries = 0;
    for (uint32 i = 0; i < zones.GetTilesPerZone(zone); ++i) entries += U32(file, i * 4) != 0;
    EXPECT_EQ(++perZone[zone], entries);
    EXPECT_EQ(Record(c.x, c.y, c.level, c.size), file.substr(start, c.size));
  }
  // 341 tiles in a zone of five levels: a table of three blocks
  EXPECT_EQ(341u, zones.GetTilesPerZone(Zone(TQ7MakeTileId(600, 400, 10))));
  EXPECT_EQ(1536u, uint32(stored.back().second));
  // the map is to hear of them once the batch ends
  cache->EndBatch();
  EXPECT_EQ(7u, cache->GetPendingUpdates());
  cache->ReloadUpdatedZones();
  EXPECT_EQ(0u, cache->GetPendingUpdates());
  for (const Case& c : cases) {
    uint32 region = 0;
    EXPECT_EQ(Record(c.x, c.y, c.level, c.size), Read(TQ7MakeTileId(c.x, c.y, c.level), c.size, &region));
    EXPECT_EQ(uint32(TTilesDiskCache::kOwnFile), region);
  }
  // a new cache of the same folder adopts the files
  Make();
  EXPECT_EQ(Record(600, 400, 10, 2049), Read(TQ7MakeTileId(600, 400, 10), 2049));
  EXPECT_EQ(Bytes(), Read(TQ7MakeTileId(601, 400, 10), 10));
}

TEST_F(TileCacheTest, EmptyTilesAndSecondBlocks) {
  const uint32 tile = TQ7MakeTileId(41, 22, 6);
  uint32 index = 0, zone = Zone(tile, &index);
  // an omitted tile: the empty record, padded
  const uint32 empty = TQ7MakeTileId(82, 44, 7);  // in the same zone
  int32 e = cache->NewTileStart(empty, 0, false);
  ASSERT_GE(e, 0);
  uint32 none = 0;
  ASSERT_TRUE(cache->NewTileData(empty, uint32(e), nullptr, none, false, e));
  Bytes file = ReadFile(ZonePath(zone));
  Bytes record = file.substr(e, 512);
  ASSERT_EQ(512u, record.size());
  EXPECT_EQ(9u, U32(record, 0));
  EXPECT_EQ(82u | 44u << 16, U32(record, 4));
  EXPECT_EQ(7, record[8]);
  EXPECT_EQ(Bytes(503, '\0'), record.substr(9));

  // a second block: its own record, linked from the first one
  int32 first = Store(tile, Record(41, 22, 6, 800), false);
  ASSERT_GE(first, 0);
  Bytes extra(1300, 'x');
  int32 second = Store(tile, extra, true, 600);
  ASSERT_GE(second, 0);
  file = ReadFile(ZonePath(zone));
  EXPECT_EQ(extra, file.substr(second, extra.size()));
  EXPECT_EQ(uint32(second - first), U32(file, first + 25));
  EXPECT_EQ(1300u, U32(file, first + 29));
  EXPECT_EQ(uint32(first), U32(file, index * 4));  // the table keeps the first block
  // an empty second block: length 0xFFFFFFFF
  const uint32 other = TQ7MakeTileId(83, 44, 7);
  ASSERT_EQ(zone, Zone(other));
  int32 o = Store(other, Record(83, 44, 7, 100), false);
  int32 o2 = cache->NewTileStart(other, 0, true);
  ASSERT_GE(o2, 0);
  ASSERT_TRUE(cache->NewTileData(other, uint32(o2), nullptr, none, true, o2));
  file = ReadFile(ZonePath(zone));
  EXPECT_EQ(0xFFFFFFFFu, U32(file, o + 29));
  cache->ReloadUpdatedZones();

  // a second block of a tile whose first block is not stored fails
  const uint32 lone = TQ7MakeTileId(82, 45, 7);
  EXPECT_EQ(-1, Store(lone, extra, true));
  const uint32 elsewhere = TQ7MakeTileId(200, 100, 8);  // a zone without a file
  EXPECT_EQ(-1, cache->NewTileStart(elsewhere, 100, true));
  EXPECT_FALSE(Exists(ZonePath(Zone(elsewhere))));
  cache->TileFailed(elsewhere, true);
  EXPECT_EQ(2u, cache->GetPendingUpdates()) << "both failures are for the map to hear";
  cache->ReloadUpdatedZones();
  EXPECT_GE(log->Count("NewTileStart error"), 1);
  EXPECT_GE(log->Count("NewZoneData failed"), 1);
}

// Zone files damaged on purpose: what their tables do not hold properly is
// not stored.
TEST_F(TileCacheTest, DamagedZoneFilesHoldNothingBeyondThem) {
  const uint32 tile = TQ7MakeTileId(1, 1, 2);
  uint32 index = 0, zone = Zone(tile, &index);
  ASSERT_GE(Store(tile, Record(1, 1, 2, 600), false), 0);
  ASSERT_GE(Store(TQ7MakeTileId(0, 1, 2), Record(0, 1, 2, 50), false), 0);
  Bytes good = ReadFile(ZonePath(zone));
  struct Case {
    const char* name;
    uint32 entry;   // written at the tile's table entry
    size_t cutTo;   // the file cut to this size (0: kept)
    bool stored;
  } cases[] = {
      {"intact", U32(good, index * 4), 0, true},
      {"entry 0", 0, 0, false},
      {"entry all ones", 0xFFFFFFFFu, 0, false},
      {"entry past the end", uint32(good.size()) + 512, 0, false},
      {"short table", U32(good, index * 4), 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    PutU32(b, index * 4, c.entry);
    if (c.cutTo) b.resize(c.cutTo);
    WriteFile(ZonePath(zone), b);
    cache->ReleaseZone(zone);
    EXPECT_EQ(c.stored, !Read(tile, 600).empty());
    EXPECT_EQ(c.stored ? int32(c.entry) : -1, cache->GetTileOffset(zone, index));
  }
  EXPECT_GE(log->Count("Error loading zone"), 2);
}

TEST_F(TileCacheTest, SetMapAdoptsZoneFilesAndDeletesBadNames) {
  const uint32 tile = TQ7MakeTileId(2, 3, 3);
  ASSERT_GE(Store(tile, Record(2, 3, 3, 300), false), 0);
  const uint32 zone = Zone(tile);
  Bytes file = ReadFile(ZonePath(zone));
  const std::string kept[] = {ZonePath(zone, 8), folder + "7_9.map", folder + "7_12.dat1.old"};
  const std::string gone[] = {folder + "7_x.dat1", folder + "junk.dat1", folder + "_5.dat1", folder + "7_.dat1"};
  for (const std::string& p : kept) WriteFile(p, file);
  for (const std::string& p : gone) WriteFile(p, file);
  Make();
  for (const std::string& p : kept) EXPECT_TRUE(Exists(p)) << p;
  for (const std::string& p : gone) EXPECT_FALSE(Exists(p)) << p;
  EXPECT_EQ(Record(2, 3, 3, 300), Read(tile, 300));
  EXPECT_GE(log->Count("online cache memory size"), 1);
}

TEST_F(TileCacheTest, CleanUpMayDeleteOnlyWhatTheCacheGivesUp) {
  const uint32 deep = TQ7MakeTileId(100, 60, 8), mid = TQ7MakeTileId(4, 4, 4), root = TQ7MakeTileId(0, 0, 0);
  for (uint32 t : {deep, mid, root}) {
    uint32 x = 0, y = 0, l = 0;
    TQ7DecodeTileId(t, x, y, l);
    ASSERT_GE(Store(t, Record(x, y, l, 100), false), 0);
  }
  cache->ReloadUpdatedZones();
  const uint32 level0 = Zone(root), level1 = TQ7MakeTileId(1, 1, 1);
  struct Case {
    const char* name;
    std::string file;
    bool cont;     // the storage may go on deleting it
    bool deleted;  // deleted by the cache itself
  } cases[] = {
      {"not a zone file name", folder + "7_a.dat1", true, false},
      {"another map's deep zone", ZonePath(Zone(deep), 8), true, false},
      {"another map's level-0 zone", ZonePath(level0, 8), false, false},
      {"another map's level-1 zone", ZonePath(level1, 8), false, false},
      {"this map's level-0 zone", ZonePath(level0), false, false},
      {"this map's unknown zone", ZonePath(Zone(TQ7MakeTileId(9, 9, 6))), false, true},
      {"this map's zone being read", ZonePath(Zone(deep)), false, false},
  };
  Read(deep, 10);  // its file is open for reading
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Exists(c.file)) WriteFile(c.file, "x");
    bool cont = true;
    EXPECT_EQ(c.deleted, cache->CanDeleteFile(tq7PWString(c.file.c_str()), &cont));
    EXPECT_EQ(c.cont, cont);
    EXPECT_EQ(!c.deleted, Exists(c.file));
  }
  // given up: not read (a zone whose tiles the map uses is shown over a
  // real map); the zone leaves the cache
  cache->ReleaseZone(Zone(deep));
  cache->ReleaseZone(Zone(mid));
  for (uint32 t : {deep, mid}) {
    bool cont = true;
    EXPECT_TRUE(cache->CanDeleteFile(tq7PWString(ZonePath(Zone(t)).c_str()), &cont));
    EXPECT_FALSE(cont);
    EXPECT_FALSE(Exists(ZonePath(Zone(t))));
    EXPECT_EQ(Bytes(), Read(t, 10));
  }
  EXPECT_EQ(Bytes(Record(0, 0, 0, 100)), Read(root, 100));
}

// A full disk for real: the zone file's name leads to /dev/full. Nothing is
// left shorter than its offset table, and the storage will hear of it.
TEST_F(TileCacheTest, AFullDiskLeavesNoShortZoneFile) {
  const uint32 tile = TQ7MakeTileId(10, 10, 6);
  const uint32 zone = Zone(tile);
  ASSERT_EQ(0, symlink("/dev/full", ZonePath(zone).c_str()));
  EXPECT_EQ(-1, Store(tile, Record(10, 10, 6, 2000), false));
  EXPECT_FALSE(Exists(ZonePath(zone)));
  EXPECT_TRUE(cache->HasDiskError());
  EXPECT_GE(log->Count("NewTileStart error"), 1);
  // a record beyond any sane size is refused before the file grows
  EXPECT_EQ(-1, cache->NewTileStart(tile, 0xFFFFFE00u, false));
  EXPECT_FALSE(Exists(ZonePath(zone)));
  // the next tile of the zone is stored once there is room again
  EXPECT_GE(Store(tile, Record(10, 10, 6, 2000), false), 0);
  cache->ReloadUpdatedZones();
  EXPECT_FALSE(cache->HasDiskError());
  EXPECT_EQ(Record(10, 10, 6, 2000), Read(tile, 2000));
}

}  // namespace
