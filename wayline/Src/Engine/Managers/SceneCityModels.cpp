/*
 * Answers the 3D city models' questions about map, camera and redraw from the scene's present
 * state. Nothing but the storage root is kept between calls: the current map and the map
 * controller are fetched anew each time, so a change of map needs no notice here. Without them the
 * answers are neutral, such as false, zero or an empty list. DrawCityModels starts the drawing
 * once models, host and renderer are there.
 */
#include "Engine/Managers/SceneCityModels.h"

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/System.h"

CSceneCityModelsHost::CSceneCityModelsHost(CSceneMgr* scene) : m_pScene(scene) {}

const wchar* CSceneCityModelsHost::GetStorageRoot() {
  // The second lookup runs only if the first finds nothing. A found path is reused, while an empty
  // m_root makes the next call search again.
  if (m_root.GetLength() == 0 &&
      tq7PSystem::GetAppResBasePath(m_root, tq7PSystem::ertRootB, true) == tq7PSystem::ertNone &&
      tq7PSystem::GetAppResBasePath(m_root, tq7PSystem::ertRootB, false) == tq7PSystem::ertNone)
    return u"";
  return m_root.GetString();
}

bool CSceneCityModelsHost::GetMapGeometry(recti& rect, int32& columns, int32& deepestLevel) {
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  if (!map) return false;
  rect = *map->GetMapRect();
  columns = int32(map->GetColumns());
  deepestLevel = int32(map->GetDepth());
  return columns > 0;
}

// A redraw already asked for: the models wait for the next frame.
bool CSceneCityModelsHost::IsBusy() { return m_pScene->GetRedrawMask() != 0; }

float CSceneCityModelsHost::GetAltitude() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetAltitude() : 0.f;
}

vec2i CSceneCityModelsHost::GetCameraPosition() {
  CMapController* mc = m_pScene->GetMapController();
  if (!mc) return vec2i();
  const vec3 p = mc->GetCamera().GetPositionF();
  // The ground plane is x and z; the height p.y is dropped and fractions are cut towards zero.
  return vec2i(int32(p.x), int32(p.z));
}

bool CSceneCityModelsHost::IsBoxVisible(const recti& box) {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsRectVisible(box, false);
}

// Detail ranges 0, 1 and 2 are the tilted view's level lines 1, 2 and 3.
bool CSceneCityModelsHost::IsBeyondRange(const recti& box, int32 range) {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->GetTileDisplay().IsRectBeyond(range + 1, box, CMapController::eHorizonVariable, false);
}

void CSceneCityModelsHost::GetVisibleTiles(std::vector<TVisibleTile>& out) {
  out.clear();
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  if (!map) return;
  for (const CQTreeNode* node : map->GetVisibleTiles())
    if (node) out.push_back({node->GetTileId(), {0, 0}});
}

// Only bit 0 counts: modes 1 and 3 give 1, modes 0 and 2 give 0.
int32 CSceneCityModelsHost::GetTerrainMode() { return int32(m_pScene->GetSatelliteMode() & 1u); }

void CSceneCityModelsHost::RequestRedraw() { m_pScene->SetRedrawFlags(3); }

void CSceneMgr::DrawCityModels() {
  if (m_pCityModels && m_pCityModelsHost && m_pCityModelsHost->GetRenderer()) m_pCityModels->Render();
}
