// The Andorra map written from the OpenStreetMap extract with its keyword
// index (written once per program into a temporary folder), and a location
// engine bound to it through the installed maps list and the real map
// manager.
#pragma once
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "InstalledOsmMap.h"
#include "OsmMap.h"
#include "Platform/LanguageCode.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/UIString.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "SearchSys/inc/Routing/RoutingServices.h"
#include "support/holding_progress.h"
#include "support/installed_maps.h"

namespace andorra_search {

struct Written {
  osmroads::Network net;
  std::unique_ptr<osmmap::OsmMap> map;
  std::string root;
  ~Written() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

// The written maps: the plain one, one with the extract's administrative
// areas (their names on the records), one with the address points listed
// under their cities' keys; each written once, in a folder of its own.
enum EVariant { kPlain, kAdmins, kCityKeyedAddressPoints };
inline const Written& Andorra(EVariant variant = kPlain) {
  static std::unique_ptr<Written> written[3];
  std::unique_ptr<Written>& w = written[variant];
  const bool admins = variant == kAdmins;
  if (!w) {
    w.reset(new Written);
    const std::string path = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
    w->net = osmroads::Read(path);
    w->net.places = osmroads::ReadPlaces(path, &w->net.addresses);
    if (admins) w->net.admins = osmroads::ReadAdminAreas(path);
    osmmap::Options o;
    o.country = uint8_t(CountryIndexFromIso3("AND"));
    o.keywordIndex = true;
    o.addressPointsInCityKeys = variant == kCityKeyedAddressPoints;
    w->map.reset(new osmmap::OsmMap(w->net, o));
    char tmpl[] = "/tmp/wayline_search_mapXXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    w->root = tmpl;
    w->map->WriteTo(w->root);
  }
  return *w;
}

// The location engine on the Andorra map installed under a root folder;
// strings: the map's interface strings (may be null).
struct AndorraEngine {
  using Host = osmmap::RectangleWorldHost;
  ~AndorraEngine() { Unbind(); }
  // True when bound.
  bool Bind(const std::string& root, IUIString* strings, EVariant variant = kPlain) {
    const osmmap::OsmMap& m = *Andorra(variant).map;
    host.country = m.options.country;
    const std::string online = root + "/Data/Temporary/Tiles/", maps = root + "/Data/Maps/";
    host.online.assign(online.begin(), online.end());
    host.land = recti(m.west, m.south, m.west + osmmap::OsmMap::kSide, m.south + osmmap::OsmMap::kSide);
    list = CInstalledMapsList::Create(&host, tq7PWString(std::u16string(maps.begin(), maps.end()).c_str()));
    if (!list || !list->Reload(true, nullptr)) return false;
    scene.reset(new CMapScene(std::u16string(root.begin(), root.end()).c_str()));
    scene->SetInstalledMaps(list);
    map = scene->GetMultiMapMgr().CreateMap(m.options.mapId);
    if (!map) return false;
    mapId = map->GetMapId();
    reader.reset(new C3DFile(mapId, 0));
    if (!reader->InitPrivate(map, strings, false) || !wayline_test::InstallMapReader(mapId, reader.get())) return false;
    engine = CLocationEngine::Create();
    if (!engine->Init(nullptr, nullptr, mapId, false)) return false;
    engine->SetCategoryFilter(0xFFFFFFFFu, true);
    return true;
  }
  void Unbind() {
    if (engine) CLocationEngine::Destroy(engine);
    engine = nullptr;
    wayline_test::RemoveMapReader(mapId);
    reader.reset();
    if (scene) scene->SetInstalledMaps(nullptr);
    scene.reset();
    if (list) CInstalledMapsList::Destroy(list);
    list = nullptr;
  }
  // A free-text request for addresses and points of interest around
  // Andorra la Vella.
  static CLocationEngine::TRequest FreeText(const std::string& text) {
    CLocationEngine::TRequest q;
    q.type = CLocationEngine::eKindFullText;
    q.query.AssignUTF8(text.c_str());
    q.datasetFlags = 3;
    q.position = vec2i(kCentreX, kCentreY);
    return q;
  }
  // Runs a search to its end; false when it does not start.
  bool Run(const CLocationEngine::TRequest& q) {
    wayline_test::HoldingProgress finished;
    if (!engine->StartSearch(q, &finished)) return false;
    finished.WaitEnded();
    // the worker marks the search ended next to its progress end and does
    // not touch the progress after it
    while (engine->IsSearching()) std::this_thread::yield();
    return true;
  }

  static constexpr int32 kCentreX = 152180, kCentreY = 4250630;  // Andorra la Vella
  Host host;
  CInstalledMapsList* list = nullptr;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* map = nullptr;
  uint32 mapId = 0;
  std::unique_ptr<C3DFile> reader;
  CLocationEngine* engine = nullptr;
};

}  // namespace andorra_search
