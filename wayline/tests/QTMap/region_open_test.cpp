// The town opens from its region file alone: the installed maps list writes
// the map file and the level-0 zone from the region into the online folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "qtmap_fixture.h"
#include "support/online_folder_host.h"

using namespace mapwriter;

using Host = wayline_test::OnlineFolderHost;

class RegionOpenTest : public TownTest {};

TEST_F(RegionOpenTest, TheTownOpensFromItsRegionFile) {
  Write();
  // only the region file: the online map file and zone files go
  for (auto& z : town->zoneFiles) std::remove((folder + ZoneName(z.first)).c_str());
  std::remove((folder + MapName()).c_str());
  std::string maps = root + "/Data/Maps/";
  {
    Bytes region = town->Region();
    std::ofstream f(maps + "town.cmap", std::ios::binary);
    f.write(reinterpret_cast<const char*>(region.data()), std::streamsize(region.size()));
  }
  Host host;
  host.folder = Wide(folder);
  CInstalledMapsList* list = CInstalledMapsList::Create(&host, tq7PWString(Wide(maps).c_str()));
  ASSERT_TRUE(list->Reload(true, nullptr));
  EXPECT_EQ(1u, list->GetRegionCount());
  EXPECT_EQ(0, list->FindEntry(7, 100));
  if (std::getenv("MAPS_DEMO_LIST")) {
    // the installed maps of this root, one line each
    for (uint32 i = 0; i < list->GetCount(); ++i) {
      const CInstalledMapsList::TMapEntry* e = list->GetEntry(i);
      std::string countries;
      for (uint16 pair : e->pairs) {
        if (!countries.empty()) countries += ",";
        countries += CountryIso3FromIndex(pair & 0xFF);
      }
      std::printf("installed map: id %u, version %u, countries %s, %s (root %s)\n", e->mapId, e->version,
                  countries.empty() ? "-" : countries.c_str(), e->onDevice ? "on device" : "not on device",
                  root.c_str());
    }
    std::fflush(stdout);
  }
  std::ifstream written(folder + "7_100.map");
  EXPECT_TRUE(written.good());
  CQTMapMgr* map = Open(7);
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(std::u16string(u"Town"), std::u16string(map->GetMapDB().GetMapInfo()->GetName()));
  // the level-0 tile is served from the zone file made from the region
  CQTreeNode* top = map->GetNode(128, true, false);
  ASSERT_NE(nullptr, top);
  EXPECT_TRUE(top->IsHeaderRead());
  // A map that goes lets its region files go: the file is closed, and a
  // later use opens it again.
  scene->SetInstalledMaps(list);
  CInstalledMapsList::TRegion* region = list->GetRegion(0, true);
  ASSERT_NE(nullptr, region);
  ASSERT_NE(nullptr, region->file);
  scene->GetMultiMapMgr().ReleaseMap(7);
  EXPECT_EQ(nullptr, scene->GetMultiMapMgr().GetMap(7));
  EXPECT_EQ(nullptr, region->file);
  ASSERT_NE(nullptr, list->GetRegion(0, true));
  EXPECT_NE(nullptr, region->file);
  scene->SetInstalledMaps(nullptr);
  CInstalledMapsList::Destroy(list);
}
