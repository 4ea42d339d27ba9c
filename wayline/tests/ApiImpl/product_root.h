// A resource root the product start runs over: string resources, the world
// map, the globe's texture and an empty read-only icon database under each
// base folder; the Andorra map is written by the tests that route.
#pragma once
#include <string>
#include <vector>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Platform/Streams/FileStream.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Icon/IconDatabase.h"
#include "OsmMap.h"
#include "Platform/LanguageCode.h"
#include "Platform/Startup/StaticData.h"
#include "support/generated_icons.h"
#include "support/service_host.h"
#include "support/world_around_andorra.h"

namespace apiimpl_test {

// An icon database with its icon table holding a solid-colour icon of
// each id (none by default; the platform is started for the writing when
// it is not running).
inline bool WriteIconDb(const std::string& path, const std::vector<uint32>& ids = {}) {
  wayline_test::MakeFile(path);
  const bool own = !CStaticData::Exists();
  if (own && CStaticData::Create(nullptr) != 1) return false;
  bool ok;
  {
    tq7PWString p(path.c_str());
    dbDatabase db;
    ok = db.Create(p.GetString(), nullptr, 0);
    tq7Api::Icon::DB::Table table(tq7Api::Icon::DB::gReadOnlyResId);
    ok = ok && table.Create(db, u"icons", 15, true, false, 0, 0, false) &&
         wayline_test::InsertSolidIcons(table, ids) && table.Flush();
    table.Close();
    ok = db.Close(true) && ok;
  }
  if (own) CStaticData::Destroy();
  return ok;
}

// The country of the Andorra maps the tests write (the engine's country
// table index of "AND"), which the test world maps give the land round the
// principality.
inline uint8_t AndorraCountry() { return uint8_t(CountryIndexFromIso3("AND")); }

struct RootParts {
  bool worldMap = true;
  bool iconDb = true;
};

inline bool FillProductRoot(const std::string& base, RootParts parts = RootParts()) {
  wayline_test::WriteEngineResources(base, parts.worldMap);
  // the world map's lands and seas round the Pyrenees, the land round the
  // principality Andorra's, the country of the Andorra maps (WriteAndorraMap)
  if (parts.worldMap)
    wayline_test::WriteFile(base + "Data/Res/WWM.mmd", wwm_test::WorldAroundAndorra::Build(AndorraCountry()));
  return !parts.iconDb || WriteIconDb(base + "Data/Res/Icon.db");
}

// The Andorra map (id 20) with the extract's places, addresses and
// administrative areas and the keyword index the offline search reads (its
// country Andorra), made once per program.
// The same map in another base-values format (from 364 on the routes take
// the Trellis search).
// With a street-name step, the network read goes through it and the street
// names carry the ways' names in the other languages (Way::names).
inline osmmap::OsmMap MakeAndorraKeywordMap(uint16_t formatVersion = osmmap::Options().formatVersion,
                                            void (*streetNames)(osmroads::Network&) = nullptr) {
  const std::string path = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
  osmroads::Network n = osmroads::Read(path);
  n.places = osmroads::ReadPlaces(path, &n.addresses);
  n.admins = osmroads::ReadAdminAreas(path);
  if (streetNames) streetNames(n);
  osmmap::Options o;
  o.mapId = 20;
  o.country = AndorraCountry();
  o.keywordIndex = true;
  o.formatVersion = formatVersion;
  o.streetNameVariants = streetNames != nullptr;
  return osmmap::OsmMap(n, o);
}
inline const osmmap::OsmMap& AndorraKeywordMap() {
  static const osmmap::OsmMap written = MakeAndorraKeywordMap();
  return written;
}

// Writes the Andorra map (id 20, its country Andorra) into the maps folder
// of the started product, installs it in the scene's installed-maps list and
// opens it: null when it cannot be installed or opened. With keywordIndex
// the map is the one given, else AndorraKeywordMap().
inline CQTMapMgr* WriteAndorraMap(tq7Api::CServicesManager& m, bool keywordIndex = false,
                                  const osmmap::OsmMap* keywordMap = nullptr) {
  CSceneMgr& scene = *m.GetEngine()->GetSceneMgr();
  std::string mapsRoot = tq7PAString(scene.GetMapScene().GetOnlineDataFolder()).GetString();
  const std::string tail = "Data/Temporary/Tiles/";
  if (mapsRoot.size() <= tail.size()) return nullptr;
  mapsRoot.resize(mapsRoot.size() - tail.size());
  const std::string path = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
  osmmap::Options o;
  o.mapId = 20;
  o.country = AndorraCountry();
  if (keywordIndex) {
    (keywordMap ? *keywordMap : AndorraKeywordMap()).WriteTo(mapsRoot);
  } else {
    static const osmroads::Network net = osmroads::Read(path);
    osmmap::OsmMap(net, o).WriteTo(mapsRoot);
  }
  // The installed-maps list takes the written region (the map search reads
  // its location index through the list, the scene finds the map at a
  // position through it), the written list as the server's.
  CInstalledMapsList* installed = scene.GetInstalledMaps();
  tq7PBinFile list;
  const tq7PWString listPath((mapsRoot + "Data/Temporary/Tiles/MapsListBackup.txt").c_str());
  if (!installed) return nullptr;
  wayline_test::MoveWrittenRegions(mapsRoot + "Data/Maps/", wayline_test::Text(installed->GetFolder()));
  if (!list.Open(listPath.GetString(), 2, 4096, 0) || !list.IsOpen()) return nullptr;
  const bool reloaded = installed->Reload(true, &list);
  list.Close();
  if (!reloaded || installed->FindMapIndex(20) < 0) return nullptr;
  return scene.GetMultiMapMgr().CreateMap(20);
}

// The product started over filled phone and card roots.
class StartedProduct : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
    ASSERT_EQ(0, StartProduct());
    m = Manager();
    ASSERT_NE(nullptr, m);
  }
  tq7Api::CServicesManager* m = nullptr;
};

}  // namespace apiimpl_test
