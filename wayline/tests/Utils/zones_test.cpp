// The zone definition, the zone files of the tile disk cache and the block
// keys of the map read cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/Utils/QTreeZones.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "MapWriter.h"
#include "platform_fixture.h"

using namespace mapwriter;

namespace {
class ZonesTest : public testing_platform::PlatformTest {};
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
}  // namespace

TEST_F(ZonesTest, RangesAndIndexes) {
  CQTreeZones z;
  CMapBaseValues mbv;
  for (uint8 levels : {0, 5}) {
    mbv.QTREE_LEVELS = levels;
    EXPECT_FALSE(z.Init(&mbv)) << int(levels);
  }
  mbv.QTREE_LEVELS = 6;
  ASSERT_TRUE(z.Init(&mbv));
  EXPECT_EQ(21u, z.GetLargestZone());
  // the writer's zones are worked out independently: both must agree
  for (uint32 level = 0; level <= 6; ++level)
    for (uint32 y = 0; y < (1u << level) && y < 8; ++y)
      for (uint32 x = 0; x < (1u << level) && x < 8; ++x) {
        uint32 index = 0;
        uint32 zone = z.GetZone(TQ7MakeTileId(x, y, level), &index);
        ZoneOf w = ZoneOfTile(x, y, level, 6);
        EXPECT_EQ(w.zone, zone);
        EXPECT_EQ(w.index, index);
        EXPECT_EQ(w.tiles, z.GetTilesPerZone(zone));
        EXPECT_EQ(zone, z.GetZoneKey(TQ7MakeTileId(x, y, level)));
      }
  // the zone of levels 0..2: 0-15 level 2, 16-19 level 1, 20 the root
  uint32 index = 0;
  z.GetZone(0x80, &index);
  EXPECT_EQ(20u, index);
  mbv.QTREE_LEVELS = 9;
  ASSERT_TRUE(z.Init(&mbv));
  EXPECT_EQ((1u << 6) + (1u << 4) + (1u << 2) + 1, z.GetRange(0).tiles);  // levels 6..9
}

TEST_F(ZonesTest, ZoneFilesOfTheTown) {
  Town town;
  char tmpl[] = "/tmp/wayline_zonesXXXXXX";
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  std::string folder = town.WriteTo(tmpl);
  CMapBaseValues mbv;
  mbv.QTREE_LEVELS = 6;
  CQTreeZones zones;
  ASSERT_TRUE(zones.Init(&mbv));
  TTilesDiskCache cache(Wide(folder).c_str(), town.options.mapId, 3);
  ASSERT_TRUE(cache.SetupIndex(600, 1, 0.7f));
  cache.Init(nullptr, &zones);
  // the zones are known from the folder's zone files
  ASSERT_TRUE(cache.SetMap(town.options.mapId));
  for (auto& t : town.tiles) {
    uint32 index = 0;
    uint32 zone = zones.GetZone(t.id, &index);
    int32 offset = 5;
    uint32 region = 0, size = 0;
    ASSERT_NE(nullptr, cache.GetTileDataInfo(zone, index, offset, region, size)) << t.id;
    EXPECT_EQ(int32(t.fileOffset + 5), offset);
    EXPECT_EQ(uint32(TTilesDiskCache::kOwnFile), region);
    EXPECT_EQ(town.zoneFiles.at(zone).size(), size);
  }
  // a tile of a stored zone that is not stored, and a zone without a file
  int32 offset = 0;
  uint32 region = 0, size = 0;
  uint32 index = 0;
  uint32 zone = zones.GetZone(TQ7MakeTileId(3, 3, 2), &index);
  EXPECT_EQ(nullptr, cache.GetTileDataInfo(zone, index, offset, region, size));
  EXPECT_EQ(-1, cache.GetTileOffset(zone, index));
  zone = zones.GetZone(TQ7MakeTileId(1, 1, 6), &index);
  EXPECT_EQ(nullptr, cache.GetTileDataInfo(zone, index, offset, region, size));
  std::system((std::string("rm -rf ") + tmpl).c_str());
}

TEST_F(ZonesTest, BlockKeys) {
  TTilesDiskCache disk(u"/nowhere/", 7, 5);
  TMultiFileCache cache;
  cache.SetDiskCache(&disk);
  TReadDescriptor d;
  d.zone = 0x12345678;
  EXPECT_EQ(0x1234567800000000ull | (uint64(5 + 32 * 255) << 19) | 0x7FFFF, cache.BlockKey(d, 255, 0x7FFFF));
  EXPECT_EQ(0x1234567800000000ull | (uint64(5 + 32 * 3) << 19) | 9, cache.BlockKey(d, 3, 9));
  cache.BlockKey(d, 256, 1);
  cache.BlockKey(d, 0, 1u << 19);
  EXPECT_EQ(2, log->Count("nZone < ( 1 << 19 ) && nLocation < ( 1 << 8 )"));
}
