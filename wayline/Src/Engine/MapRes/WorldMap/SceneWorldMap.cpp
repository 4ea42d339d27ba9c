#include "Engine/MapRes/WorldMap/SceneWorldMap.h"

namespace {
constexpr int32 kExactLanguage = 12;
}

CSceneWorldMap::~CSceneWorldMap() {
  for (TState* state : m_Saved) state->owner = nullptr;
  satellite.reset();
}

CSceneWorldMap::TState::~TState() {
  if (owner) {
    owner->DiscardState(*this, true);
    return;
  }
  delete data.squares;
  if (satellite) delete satellite->squares;
  delete satellite;
}

void CSceneWorldMap::Forget(TState* state) {
  for (size_t i = 0; i < m_Saved.size(); ++i)
    if (m_Saved[i] == state) {
      m_Saved.erase(m_Saved.begin() + long(i));
      break;
    }
  state->owner = nullptr;
}

std::vector<CSatelliteData::TViewState*> CSceneWorldMap::SavedImagery() const {
  std::vector<CSatelliteData::TViewState*> out;
  for (TState* state : m_Saved)
    if (state->satellite) out.push_back(state->satellite);
  return out;
}

void CSceneWorldMap::SaveState(TState& state) {
  data.SaveState(state.data);
  state.globe = IsGlobeMode();
  if (satellite) {
    if (!state.satellite) state.satellite = new CSatelliteData::TViewState();
    satellite->SaveViewState(*state.satellite);
  }
  if (state.owner != this) {
    if (state.owner) state.owner->Forget(&state);
    state.owner = this;
    m_Saved.push_back(&state);
  }
}

void CSceneWorldMap::RestoreState(TState& state) {
  data.RestoreState(state.data);
  if (state.globe != IsGlobeMode()) sphere.SetActive(state.globe);
  if (satellite && state.satellite) satellite->RestoreViewState(*state.satellite);
}

void CSceneWorldMap::DiscardState(TState& state, bool release) {
  data.DiscardState(state.data, state.data.level, release);
  if (state.satellite) {
    if (satellite) {
      satellite->ReleaseViewState(state.satellite, release);
    } else {
      delete state.satellite->squares;
      delete state.satellite;
      state.satellite = nullptr;
    }
  }
  if (state.owner == this) Forget(&state);
}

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
    if (newLanguage) {
      // the labels handed over point into the records about to go
      m_pScene->CleanLabels();
      RebuildGlobeLabels();
    }
    return sphere.Culling();
  }
  const recti imageryView = m_pScene->ViewRect(0), dataView = m_pScene->ViewRect(1);
  if (ImageryShown() && !satellite->UpdateSquares(imageryView, changed)) return false;
  return data.Culling(dataView);
}

bool CSceneWorldMap::ToggleDebugDrawing() {
  const bool was = m_bDebugDrawing;
  m_bDebugDrawing = !was;
  if (was && satellite && m_pScene) {
    bool ready = false;
    satellite->UpdateSquares(m_pScene->ViewRect(0), ready);
  }
  return was;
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
  ReleaseImagerySquares();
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

bool CSceneWorldMap::EnableImagery() { return !satellite || satellite->ReloadSquares(true); }

void CSceneWorldMap::ReleaseImagerySquares() {
  if (satellite) satellite->ReleaseAllSquares(SavedImagery());
}

void CSceneWorldMap::ReleaseImagery() {
  if (!satellite) return;
  // The saved lists go first: closing the imagery empties its pool.
  if (satellite->GetInitCount() == 1) ReleaseImagerySquares();
  satellite->Init(false);
}

void CSceneWorldMap::FollowView() {
  if (!satellite) return;
  satellite->UpdateLevel();
  satellite->ClearAllPending();
  satellite->RequestBaseSquares();
}
