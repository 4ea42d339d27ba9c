/*
 * Feeds the POI alarm search with maps, tiles and points taken from the scene's multi-map manager.
 * A position gives a map id, the opened map gives the tiles of an area, and each tile's node data
 * is copied into TMapPoi records. The copies stay in m_points, keyed by map id and tile id, and
 * callers get pointers into that cache. Entries go when a tile is freed, a map is released or the
 * manager reports a map removed, so such a pointer must not be kept across those calls.
 */
#include "Engine/JSR293/PoiAlarmMaps.h"

#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/BlockAlloc.h"
#include "Platform/TQ7Platform.h"

namespace {
const uint32 kTextCapacity = 256;
}

// The scene is held by reference and used again in the destructor to take the observer off, so it
// must outlive this object.
CScenePoiAlarmMaps::CScenePoiAlarmMaps(CSceneMgr& scene) : m_scene(scene) {
  m_scene.GetMultiMapMgr().AddObserver(this);
}

CScenePoiAlarmMaps::~CScenePoiAlarmMaps() { m_scene.GetMultiMapMgr().RemoveObserver(this); }

// Answers 0 for "no map": no installed list, no hit (index -1), or a map that is listed but not on
// the device.
uint32 CScenePoiAlarmMaps::FindMapAtPosition(const vec2i& position) {
  CInstalledMapsList* maps = m_scene.GetInstalledMaps();
  const int32 index = maps ? maps->FindMapAtPosition(position, 5000) : -1;
  const CInstalledMapsList::TMapEntry* entry = index < 0 ? nullptr : maps->GetEntry(uint32(index));
  return entry && entry->onDevice ? entry->mapId : 0;
}

bool CScenePoiAlarmMaps::OpenMap(uint32 id) { return m_scene.GetMultiMapMgr().CreateMap(id) != nullptr; }

void CScenePoiAlarmMaps::ReleaseMap(uint32 id) {
  // The points read for the alarms go with the reference: the map may be
  // destroyed by its release.
  ForgetMap(id);
  m_scene.GetMultiMapMgr().ReleaseMap(id);
}

bool CScenePoiAlarmMaps::HasMap(uint32 id) { return Map(id) != nullptr; }

void CScenePoiAlarmMaps::TrimMemory(double factor) {
  if (tq7PBlockAllocMgr* mgr = tq7Platform::GetBlockAllocMgr()) mgr->Trim(float(factor), 0);
}

CQTMapMgr* CScenePoiAlarmMaps::Map(uint32 id) { return m_scene.GetMultiMapMgr().GetMap(id); }

// The result is cleared first, so a false answer leaves it empty rather than holding tiles of an
// earlier call.
bool CScenePoiAlarmMaps::GetTiles(uint32 id, const recti& area, std::vector<TTile>& out) {
  out.clear();
  CQTMapMgr* map = Map(id);
  if (!map) return false;
  CQTMap::TQTNodeVector nodes;
  if (!map->GetIntRectNodes_Offbrd(area, map->GetDepth(), &nodes, false, false)) return false;
  for (CQTreeNode* node : nodes)
    if (node) out.push_back(TTile{node->GetTileId(), node->GetRect()});
  return true;
}

// True with pois left null means that the tile loaded but has no node data; false means that the
// map or tile could not be had. The pointer stays good while other tiles are added, since std::map
// does not move its elements.
bool CScenePoiAlarmMaps::LoadNodes(uint32 id, uint32 tile, const std::vector<TMapPoi>*& pois) {
  pois = nullptr;
  CQTMapMgr* map = Map(id);
  CQTreeNode* node = map ? map->GetNode(tile, true, false) : nullptr;
  if (!node) return false;
  if (!node->LoadNodes(map)) return false;
  const CNodTileData* data = node->GetNodes();
  if (!data) return true;
  // The node is loaded above even when the points are already cached; only the conversion is
  // skipped.
  auto found = m_points.find({id, tile});
  if (found == m_points.end()) {
    std::vector<TMapPoi> points;
    wchar name[kTextCapacity], detail[kTextCapacity];
    for (uint32 type = 11; type <= 12; ++type) {
      const CNodData* list = data->GetNodes(type);
      for (uint32 i = 0; list && i < data->GetNodeCount(type); ++i) {
        const CNodData& n = list[i];
        TMapPoi p;
        p.position = n.GetPosition();
        p.nodeType = uint8(type);
        p.flags = uint8(n.flags);
        p.value = n.value;
        p.category = n.category;
        n.GetNameAndDetail(map, 1, name, nullptr, kTextCapacity);
        // Ends the text up front, so that a call which writes nothing does not leave the previous
        // point's detail in the buffer.
        detail[0] = 0;
        n.GetString(detail, kTextCapacity, map, false);
        p.name = name;
        p.detail = detail;
        points.push_back(std::move(p));
      }
    }
    found = m_points.emplace(std::make_pair(id, tile), std::move(points)).first;
  }
  pois = &found->second;
  return true;
}

// The cached points go whatever the answer, so pointers from LoadNodes for this tile are dead even
// after false. The node itself is released only if it holds node data and no roads, areas or
// buildings.
bool CScenePoiAlarmMaps::FreeNodesIfAlone(uint32 id, uint32 tile) {
  m_points.erase({id, tile});
  CQTMapMgr* map = Map(id);
  CQTreeNode* node = map ? map->FindCachedNode(tile, false) : nullptr;
  if (!node || !node->GetNodes() || node->GetRoads() || node->GetAreas() || node->GetBuildings()) return false;
  node->ReleaseResources();
  return true;
}

int32 CScenePoiAlarmMaps::GetMapKind(uint32 id) {
  CQTMapMgr* map = Map(id);
  CTQ7MapInfo* info = map ? map->GetMapDB().GetMapInfo() : nullptr;
  return info ? int32(info->GetKind()) : 0;
}

void CScenePoiAlarmMaps::ForgetMap(uint32 id) {
  // erase gives the next element, so the iterator is advanced only when nothing was erased.
  for (auto i = m_points.begin(); i != m_points.end();)
    i = i->first.first == id ? m_points.erase(i) : std::next(i);
}

void CScenePoiAlarmMaps::OnMapRemoved(uint32 mapId) {
  // The points go before the finder is told, so it cannot meet cached points of the removed map
  // during its callback.
  ForgetMap(mapId);
  if (m_pFinder) m_pFinder->OnMapsChanged();
}
