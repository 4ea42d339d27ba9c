#include "Engine/Managers/SceneMapResExt.h"

#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapResExt/Buildings.h"

bool CSceneMapResExt::GetViewRect(recti& rect) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!mc) return false;
  mc->GetVisibleRect(rect, false);
  return true;
}

bool CSceneMapResExt::HasCurrentMap() { return m_pScene && m_pScene->GetCurrentMap() != nullptr; }

float CSceneMapResExt::GetCameraDistance(float x, float height, float y) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!mc) return 0.0f;
  const vec2i& p = mc->GetPosition();
  double dx = double(x) - p.x, dy = double(y) - p.y, dz = double(height) - mc->GetAltitude();
  return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

CSceneBuildingsLoader& CSceneBuildingsLoader::Get() {
  static CSceneBuildingsLoader loader;
  return loader;
}

bool CSceneBuildingsLoader::LoadBuildings(CQTMapMgr* map, tq7PStream* section, uint32 size, CBuildingDataset*& out) {
  return CBuildingDataset::LoadBuildingsRes(map, section, size, out);
}

void CSceneBuildingsLoader::DestroyBuildings(CBuildingDataset* dataset) { delete dataset; }
