// An OpenStreetMap test map written into a temporary folder and opened as
// the device opens an installed map: the installed-maps list reads the
// region file and the server maps list, the scene takes the list, the map
// manager opens the map and its location file at the map's middle is
// selected, so that the map reader serves the region file's location index.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "OsmMap.h"

namespace osmmap {

// The host of the installed-maps list: the online folder, and a world map
// whose one land is a rectangle of one country (255: none).
struct RectangleWorldHost : CInstalledMapsList::IHost {
  std::u16string online;
  recti land;
  uint8 country = 255;
  const wchar* GetOnlineFolder() override { return online.c_str(); }
  int32 GetCountryAt(const vec2i& p, int32 radius) override {
    return p.x >= land.left - radius && p.x <= land.right + radius && p.y >= land.top - radius &&
                   p.y <= land.bottom + radius
               ? country
               : 255;
  }
};

class InstalledOsmMap {
 public:
  // Writes the map; Open() opens it.
  explicit InstalledOsmMap(const osmroads::Network& net, const Options& o = Options()) : written(net, o) {
    char tmpl[] = "/tmp/wayline_osm_installedXXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    root = tmpl;
    written.WriteTo(root);
  }
  ~InstalledOsmMap() {
    scene.reset();
    list.reset();
    std::filesystem::remove_all(root);
  }
  // The list, the scene and the map; null when a step fails.
  CQTMapMgr* Open() {
    const std::string online = root + "/Data/Temporary/Tiles/", maps = root + "/Data/Maps/";
    host.online.assign(online.begin(), online.end());
    host.land = recti(written.west, written.south, written.west + OsmMap::kSide, written.south + OsmMap::kSide);
    host.country = written.options.country;
    list.reset(CInstalledMapsList::Create(&host, tq7PWString(std::u16string(maps.begin(), maps.end()).c_str())));
    if (!list || !list->Reload(true, nullptr) || list->GetCount() != 1) return nullptr;
    scene.reset(new CMapScene(std::u16string(root.begin(), root.end()).c_str()));
    scene->SetInstalledMaps(list.get());
    map = scene->GetMultiMapMgr().CreateMap(written.options.mapId);
    if (!map) return nullptr;
    CMultiFileLocations& locations = map->GetMapDB().GetLocations();
    const vec2i middle(written.west + OsmMap::kSide / 2, written.south + OsmMap::kSide / 2);
    if (!locations.Build(0xFFFFFFFFu, middle) || locations.GetCount() != 1) return nullptr;
    locations.GetSections(0);
    return map;
  }

  OsmMap written;
  std::string root;
  RectangleWorldHost host;
  struct ListDeleter {
    void operator()(CInstalledMapsList* l) const { CInstalledMapsList::Destroy(l); }
  };
  std::unique_ptr<CInstalledMapsList, ListDeleter> list;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* map = nullptr;
};

}  // namespace osmmap
