// The scene's side of the flat world map: what its world data ask of the
// scene, and the view the world data are culled with.
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

bool CSceneMgr::CullWorldData() {
  // A new detailed map brings its covered squares; the culling then
  // reloads the squares whose cover changed.
  CQTMapMgr* map = GetCurrentMap();
  const int32 id = map ? int32(map->GetMapId()) : -1;
  if (id != m_worldDataHost.coveredMapId) {
    m_worldDataHost.coveredMapId = id;
    m_worldMap.data.RebuildCoveredSquares();
  }
  bool changed = true;
  return m_worldMap.Culling(changed);
}

int32 CSceneMgr::TWorldDataHost::CoveringMapId() {
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  return map && m_pScene->m_bShowMapLayers ? int32(map->GetMapId()) : -1;
}

uint16* CSceneMgr::TWorldDataHost::CoveredSquares(uint32 level, uint32& count) {
  m_covered.clear();
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  const CTQ7MapInfo* info = map ? map->GetMapDB().GetMapInfo() : nullptr;
  if (info && level < info->GetSquareLevelCount()) {
    const uint16* squares = info->GetSquares(level);
    if (squares) m_covered.assign(squares, squares + info->GetSquareCount(level));
  }
  count = uint32(m_covered.size());
  return m_covered.empty() ? nullptr : m_covered.data();
}

void CSceneMgr::TWorldDataHost::GetResourceBase(tq7PWString& path) {
  if (tq7PSystem::GetAppResBasePath(path, tq7PSystem::ertRootA, false) == tq7PSystem::ertNone) path.Empty();
}

uint32 CSceneMgr::TWorldDataHost::AppVariant() {
  return tq7Platform::GetAppVariant();
}

bool CSceneMgr::TWorldDataHost::AtGlobeAltitude() {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsAboveAltitudeThreshold();
}

bool CSceneMgr::TWorldDataHost::LongitudeWrapSetting() {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsWrapAround();
}

TLanguageCode CSceneMgr::TWorldDataHost::MapLanguage() {
  TLanguageCode code;
  m_pScene->GetLanguage(code, false);
  return code;
}

void CSceneMgr::TWorldDataHost::RecordEngineError(int32 type, const char* source) {
  TQ7_LOG(TQ7_LOG_ERROR, "Engine error %d in %s", type, source);
}

bool CSceneMgr::TWorldDataHost::IsPointVisible(const vec2i& p) {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsPointVisible(p);
}

void CSceneMgr::TGlobeHost::SetEngineError(int32 code) {
  if (CStaticData::Exists() && CStaticData::GetEngineStatus()) CStaticData::GetEngineStatus()->SetErrorCode(code);
}

float CSceneMgr::TGlobeHost::GlobeAltitude() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetGlobeAltitude() : 0.0f;
}

float CSceneMgr::TGlobeHost::Altitude() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetAltitude() : 0.0f;
}

void CSceneMgr::TGlobeHost::HalfAngleTangents(float& left, float& right, float& up, float& down) {
  const recti v = Viewport();
  up = down = 0.57735f;
  left = right = v.Height() != 0 ? up * float(v.Width()) / float(v.Height()) : up;
}

vec2i CSceneMgr::TGlobeHost::CameraPosition() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetPosition() : vec2i(0, 0);
}

recti CSceneMgr::TGlobeHost::Viewport() {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r) return recti(0, 0, 0, 0);
  return r->GetViewportRect();
}

int32 CSceneMgr::TSatelliteHost::FreeViewOperation() {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsFreeViewMode() ? 1 : 0;
}

recti CSceneMgr::TSatelliteHost::ViewRect() {
  recti view;
  if (CMapController* mc = m_pScene->GetMapController()) mc->GetVisibleRect(view, false);
  return view;
}

bool CSceneMgr::TSatelliteHost::FlatView() {
  CMapController* mc = m_pScene->GetMapController();
  return !mc || mc->IsFlatView();
}

void CSceneMgr::TSatelliteHost::Footprint(vec2i points[5]) {
  const recti v = ViewRect();
  points[0] = vec2i(v.left, v.top), points[1] = vec2i(v.right, v.top), points[2] = vec2i(v.right, v.bottom);
  points[3] = vec2i(v.left, v.bottom), points[4] = points[0];
}

float CSceneMgr::TSatelliteHost::Pitch() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetTiltAngle() : 0.0f;
}

bool CSceneMgr::TSatelliteHost::IsRectVisible(const recti& r) {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsRectVisible(r, false);
}

void CSceneMgr::TWorldMapHost::LevelThresholds(float& altitude, float& nearAltitude, float& farAltitude,
                                               bool& fullNear) {
  CMapController* mc = m_pScene->GetMapController();
  altitude = mc ? mc->GetAltitude() : 0.f;
  nearAltitude = mc ? mc->WorldDetailAltitude() : 0.f;
  farAltitude = mc ? mc->FarAltitude() : 0.f;
  // A flat camera takes the whole near threshold.
  fullNear = mc && mc->GetCamera().IsFlatMode();
}

recti CSceneMgr::TWorldMapHost::ViewRect(int32 variant) {
  recti view;
  CMapController* mc = m_pScene->GetMapController();
  if (mc) mc->GetVisibleRect(view, variant != 0);
  return view;
}

void CSceneMgr::TWorldMapHost::CleanLabels() {
  if (m_pScene->m_pLabelMgr) m_pScene->m_pLabelMgr->ClearLabels();
}

vec2i CSceneMgr::TWorldMapHost::CountryPosition(bool useStoredPosition) {
  return useStoredPosition ? m_pScene->m_cursorPosition : m_pScene->m_ptMapCentre;
}

bool CSceneMgr::TWorldMapHost::IsPositionOnMap(const vec2i& position) {
  return m_pScene->IsPositionOnMap(nullptr, position);
}

int32 CSceneMgr::TWorldMapHost::FindMapByCountry(uint32 country) {
  bool found = false;
  const int32 index = m_pScene->m_pInstalledMaps ? m_pScene->m_pInstalledMaps->FindMapByCountry(country, found) : -1;
  return found ? index : -1;
}
