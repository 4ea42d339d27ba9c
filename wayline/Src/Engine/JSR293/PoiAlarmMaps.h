// The maps and tiles the map-POI alarm finder searches, over the scene
// manager: the installed maps list finds the map under the position, the
// multi-map manager keeps it open, its quadtree gives the detailed tiles
// and each tile's node data its points of interest.
#pragma once
#include <map>
#include <utility>
#include <vector>

#include "Engine/MapRes/MapPOIAlarm.h"
#include "Engine/QTMap/QTMultiMapMgr.h"

class CSceneMgr;
class CQTMapMgr;

class CScenePoiAlarmMaps : public IPoiAlarmMaps, public CQTMultiMapMgr::TMultiMapObserver {
 public:
  explicit CScenePoiAlarmMaps(CSceneMgr& scene);
  ~CScenePoiAlarmMaps() override;
  CScenePoiAlarmMaps(const CScenePoiAlarmMaps&) = delete;
  CScenePoiAlarmMaps& operator=(const CScenePoiAlarmMaps&) = delete;

  // The finder told when the multi-map manager removes a map.
  void SetFinder(CMapPoiAlarm* finder) { m_pFinder = finder; }

  uint32 FindMapAtPosition(const vec2i& position) override;
  bool OpenMap(uint32 id) override;
  void ReleaseMap(uint32 id) override;
  bool HasMap(uint32 id) override;
  void TrimMemory(double factor) override;
  bool GetTiles(uint32 map, const recti& area, std::vector<TTile>& out) override;
  bool LoadNodes(uint32 map, uint32 tile, const std::vector<TMapPoi>*& pois) override;
  bool FreeNodesIfAlone(uint32 map, uint32 tile) override;
  int32 GetMapKind(uint32 map) override;

  void OnMapRemoved(uint32 mapId) override;

 private:
  CQTMapMgr* Map(uint32 id);
  void ForgetMap(uint32 id);

  CSceneMgr& m_scene;
  CMapPoiAlarm* m_pFinder = nullptr;
  // The points of the tiles read, per map and tile.
  std::map<std::pair<uint32, uint32>, std::vector<TMapPoi>> m_points;
};
