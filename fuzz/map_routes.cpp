// Whole maps over fuzzed bytes, bound to a routing engine and routed over.
// The test town of the map writer is written once into the scratch folder;
// each input replaces one of its files, the map is opened, a routing engine
// binds the map's shared road-network reader to it (which checks the map's
// base values) and, when it binds, searches routes between halfway points
// of town streets and builds their segments.
//
// First byte % 3:
//   0  the rest is the map file;
//   1  the second byte picks one of the town's zone files, the rest
//      replaces it;
//   2  the next 32 bytes are the frame of the map's base values (origin
//      longitude and latitude as doubles, the extent as four int32),
//      written into the town's base values and map file.
// The next byte (of the whole input, wrapped) picks the street pairs.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "wayline_fuzz.h"

namespace {

struct Setup {
  std::string root, folder, mapName;
  std::unique_ptr<mapwriter::Town> town;
};

const Setup& Town() {
  static Setup s = [] {
    Setup t;
    t.root = fuzz::WaylinePlatform() + "route_town";
    t.town.reset(new mapwriter::Town());
    t.folder = t.town->WriteTo(t.root);
    char name[32];
    std::snprintf(name, sizeof name, "%u_%04u.map", t.town->options.mapId, t.town->options.version);
    t.mapName = name;
    return t;
  }();
  return s;
}

void Put(const std::string& path, const uint8_t* data, size_t size) { fuzz::WriteFile(path, data, size); }
void Put(const std::string& path, const mapwriter::Bytes& b) { fuzz::WriteFile(path, b.data(), b.size()); }

// A waypoint halfway on street i, when its routing record reads.
bool HalfwayOn(CRoutingEngine* engine, const mapwriter::TownStreet& s, uint16 number, TWayPoint& w) {
  TLinkRoutingData r;
  const int64 id = int64((uint64(s.tile) << 32) | s.offset);
  if (!engine->GetMapReader()->ReadLinkRouteData(&r, id, nullptr)) return false;
  w = TWayPoint();
  w.m_nLinkId = int32(s.offset);
  w.m_nLinkTileId = int32(s.tile);
  w.m_nDistTotal = r.nLength;
  w.m_nDistFromStart = 0.5 * r.nLength;
  w.m_nDistToEnd = 0.5 * r.nLength;
  w.m_vLocalPos = r.ptFirstNode;
  w.m_vMatchPos = r.ptFirstNode;
  w.m_bRoutingPossible = 1;
  w.m_nWaypointNum = number;
  return true;
}

void OpenAndRoute(const Setup& s, uint8_t pick) {
  std::u16string root = fuzz::Wide(s.root);
  CMapScene scene(root.c_str());
  const uint32 id = s.town->options.mapId;
  CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(id);
  if (!map) return;
  CRoutingEngine* engine = CRoutingEngine::Create();
  if (engine && engine->Init(map, nullptr, map->GetMapId(), nullptr, nullptr)) {
    engine->SetRouteType(1, 0);
    C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 400000, false);
    const auto& streets = s.town->streets;
    const size_t n = streets.size();
    for (size_t k = 0; k < 2 && n >= 2; ++k) {
      const size_t a = (pick + 7 * k) % n, b = (pick / 3 + 5 * k + 1) % n;
      TWayPoint w[2];
      if (!HalfwayOn(engine, streets[a], 0, w[0]) || !HalfwayOn(engine, streets[b], 1, w[1])) continue;
      CSSWaypoints* list = engine->GetWaypoints();
      list->DeleteAllWaypoints();
      list->SetRoutingEngine(nullptr);
      bool listed = true;
      for (int32 i = 0; i < 2 && listed; ++i) listed = list->InsertWaypoint(CBaseWaypoint(), i, true);
      list->SetRoutingEngine(engine);
      if (!listed) continue;
      for (int32 i = 0; i < 2; ++i) *list->GetWaypoint(i) = w[i];
      if (engine->DoSearchPath(0, engine->GetPathLinkArray(), &w[0], &w[1], 0))
        engine->BuildPathSegments(engine->GetPathLinkArray(), engine->GetPathSegmentArray());
    }
  }
  if (engine) CRoutingEngine::Destroy(engine);
  scene.GetMultiMapMgr().ReleaseMap(id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Setup& s = Town();
  if (size < 3 || size > 1 << 16) return 0;
  const uint8_t pick = data[size - 1];
  switch (data[0] % 3) {
    case 0:
      Put(s.folder + s.mapName, data + 1, size - 1);
      OpenAndRoute(s, pick);
      Put(s.folder + s.mapName, s.town->mapFile);
      break;
    case 1: {
      auto zone = s.town->zoneFiles.begin();
      std::advance(zone, data[1] % s.town->zoneFiles.size());
      char name[32];
      std::snprintf(name, sizeof name, "%u_%u.dat1", s.town->options.mapId, zone->first);
      Put(s.folder + name, data + 2, size - 2);
      OpenAndRoute(s, pick);
      Put(s.folder + name, zone->second);
      break;
    }
    default: {
      // The frame of the base values from the input: origin longitude and
      // latitude (two doubles), the extent (four int32); checked again.
      uint8_t frame[32] = {};
      std::memcpy(frame, data + 1, size - 1 < sizeof frame ? size - 1 : sizeof frame);
      mapwriter::BaseValues base = s.town->base;
      std::memcpy(&base.refLongitude, frame, 8);
      std::memcpy(&base.refLatitude, frame + 8, 8);
      std::memcpy(base.rect, frame + 16, 16);
      mapwriter::MapFileBlocks blocks = s.town->blocks;
      blocks.baseValues = base.Serialize();
      Put(s.folder + s.mapName, mapwriter::MapFile(blocks));
      OpenAndRoute(s, pick);
      Put(s.folder + s.mapName, s.town->mapFile);
      break;
    }
  }
  return 0;
}
