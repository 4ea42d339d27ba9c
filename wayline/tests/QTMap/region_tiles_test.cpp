// Detailed tiles of an online map served from the zone tables of its
// installed region files: each tile from the first region (in list order)
// that holds it, full or bitmap tables alike, and the map's own zone file
// only for what the regions lack.
#include <cstdio>
#include <map>

#include "Engine/Utils/QTreeZones.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Streams/Stream.h"
#include "installed_town_fixture.h"

using namespace mapwriter;

class RegionTilesTest : public InstalledTownTest {};

TEST_F(RegionTilesTest, EachTileComesFromTheFirstRegionHoldingIt) {
  // three stored tiles below level 0
  std::vector<const TownTile*> picked;
  for (const TownTile& t : town->tiles)
    if (!t.empty && t.level > 0 && picked.size() < 3) picked.push_back(&t);
  ASSERT_EQ(3u, picked.size());
  const TownTile &a = *picked[0], &b = *picked[1], &c = *picked[2];
  for (auto& z : town->zoneFiles) std::remove((folder + ZoneName(z.first)).c_str());
  for (uint32 content : {1u, 2u}) {
    RegionSpec r = town->RegionSpecOf();
    r.contentId = content;
    r.zones[c.zone].second.erase(c.index);  // only the own file has it
    if (content == 1) {
      r.zones[b.zone].second.erase(b.index);  // the first region lacks b
      r.bitmapZones.insert(a.zone);
      r.bitmapZones.insert(b.zone);
    }
    PutRegion(std::to_string(content) + ".cmap", r);
  }
  Load();
  TTilesDiskCache* cache = db().GetDiskCache();
  ASSERT_NE(nullptr, cache);
  ASSERT_EQ(2u, list->GetRegionCount());
  // only c's zone has a file of its own, adopted when the map's caches are
  // set up again
  WriteFile(ZoneName(c.zone), town->zoneFiles.at(c.zone));
  ASSERT_TRUE(cache->SetMap(7));
  // the folder is listed in name order: the region with content 1 first
  ASSERT_EQ(1u, list->GetRegion(0, false)->contentId);
  struct Case {
    const TownTile* tile;
    uint32 content;  // 0: the zone's own file
  } cases[] = {{&a, 1}, {&b, 2}, {&c, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tile->id);
    int32 offset = 0;
    uint32 region = 0, size = 0;
    tq7PStream* s = cache->GetTileDataInfo(k.tile->zone, k.tile->index, offset, region, size);
    ASSERT_NE(nullptr, s);
    if (k.content == 0) {
      EXPECT_EQ(uint32(TTilesDiskCache::kOwnFile), region);
    } else {
      ASSERT_NE(nullptr, list->GetRegion(region, false));
      EXPECT_EQ(k.content, list->GetRegion(region, false)->contentId);
    }
    const Bytes& z = town->zoneFiles.at(k.tile->zone);
    std::string want(z.begin() + k.tile->fileOffset, z.begin() + k.tile->fileOffset + k.tile->size);
    std::string got(k.tile->size, '\0');
    ASSERT_TRUE(s->Seek(offset, 0));
    ASSERT_EQ(k.tile->size, s->Read(&got[0], k.tile->size));
    EXPECT_EQ(want, got);
    // and the map reads its header through the block cache
    CQTreeNode* n = map->GetNode(k.tile->id, true, false);
    ASSERT_NE(nullptr, n);
    EXPECT_TRUE(n->IsHeaderRead());
    EXPECT_TRUE(map->IsTileDataAvailable(k.tile->id));
  }
}
