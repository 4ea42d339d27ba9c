#include "Engine/MapRes/WorldMap/SceneWorldMap.h"

namespace {
constexpr int32 kExactLanguage = 12;
}

CSceneWorldMap::~CSceneWorldMap() { satellite.reset(); }

bool CSceneWorldMap::Init(IScene* scene, CWorldData::IScene* dataHost, CWorldSphere::IScene* globeHost) {
  m_pScene = scene;
  if (m_pScene) m_Language = m_pScene->MapLanguage();
  return data.Init(dataHost) && sphere.Init(globeHost);
}

void CSceneWorldMap::UpdateLevel() {
  uint32 level = 1;
  if (m_pScene && m_pScene->HasController()) {
    float altitude = 0, nearAltitude = 0, farAltitude = 0;
    bool fullNear = false;
    m_pScene->LevelThresholds(altitude, nearAltitude, farAltitude, fullNear);
    if (altitude <= nearAltitude * (fullNear ? 1.0f : 0.6f))
      level = 0;
    else if (altitude >= farAltitude)
      level = 2;
  }
  data.SetLevel(level, true);
}

bool CSceneWorldMap::SetGlobeMode(bool on) {
  if (m_pScene) m_pScene->CleanLabels();
  if (!on) {
    sphere.SetActive(false);
    return true;
  }
  if (sphere.IsActive()) return true;
  sphere.SetActive(true);
  RebuildGlobeLabels();
  return true;
}

bool CSceneWorldMap::LanguageChanged() {
  const TLanguageCode now = m_pScene->MapLanguage();
  if (TLanguageCode::MatchScore(now, m_Language) == kExactLanguage) return false;
  m_Language = now;
  return true;
}

bool CSceneWorldMap::Culling(bool& changed) {
  changed = true;
  if (!m_pScene) return true;
  const bool newLanguage = LanguageChanged();
  if (IsGlobeMode()) {
    if (newLanguage) RebuildGlobeLabels();
    return sphere.Culling();
  }
  const recti imageryView = m_pScene->ViewRect(0), dataView = m_pScene->ViewRect(1);
  if (ImageryShown() && !satellite->UpdateSquares(imageryView, changed)) return false;
  return data.Culling(dataView);
}

bool CSceneWorldMap::ImageryShown() { return satellite && satellite->GetModeBits(); }

bool CSceneWorldMap::Render() {
  if (!m_pScene) return true;
  if (IsGlobeMode()) return sphere.Render();
  if (satellite && !satellite->Render()) return false;
  return data.Render();
}

void CSceneWorldMap::CollectLabels() {
  if (!m_pScene) return;
  if (IsGlobeMode())
    sphere.CollectLabels();
  else
    data.CollectLabels();
}

bool CSceneWorldMap::RebuildGlobeLabels() {
  CSquareData::TNodes nodes;
  if (!data.GetGlobeNodes(nodes)) return false;
  if (m_pScene) m_Language = m_pScene->MapLanguage();
  return sphere.SetLabels(nodes);
}

void CSceneWorldMap::ReleaseSquares() {
  data.ReleaseAll();
  if (satellite) satellite->ReleaseAllSquares({});
}

int32 CSceneWorldMap::GetCountryMapIndex(bool useStoredPosition) {
  if (IsGlobeMode() || !m_pScene) return -1;
  const vec2i position = m_pScene->CountryPosition(useStoredPosition);
  if (m_pScene->IsPositionOnMap(position)) return -1;
  const int32 country = data.GetCountryAt(position, 0);
  return country < 0 ? -1 : m_pScene->FindMapByCountry(uint32(country));
}

bool CSceneWorldMap::StartImagery(CSatelliteData::IScene* host, const wchar* folder) {
  if (!satellite) satellite.reset(new CSatelliteData(host, folder));
  return satellite->Init(true);
}

void CSceneWorldMap::EnableImagery() {
  if (satellite) satellite->ReloadSquares(true);
}

void CSceneWorldMap::ReleaseImagery() {
  if (satellite) satellite->Init(false);
}

void CSceneWorldMap::FollowView() {
  if (!satellite) return;
  satellite->UpdateLevel();
  satellite->ClearAllPending();
  satellite->RequestBaseSquares();
}
