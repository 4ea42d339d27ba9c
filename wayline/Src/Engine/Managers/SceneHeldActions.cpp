/*
 * Serves as the host that held zoom, move and camera actions question and command. Each call looks
 * up the scene's current map controller again and forwards to it, so no controller pointer is held
 * between calls; without one, commands do nothing and queries give fixed answers. The scene builds
 * this object on demand and hands out only the inner action object, which was given this host and
 * the engine's command bits.
 */
#include "Engine/Managers/SceneHeldActions.h"

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"

CMapController* CSceneHeldActions::Controller() const { return m_pScene->GetMapController(); }

bool CSceneHeldActions::IsAnimating() {
  CMapController* mc = Controller();
  return mc && mc->IsAnimating();
}

void CSceneHeldActions::StopAnimation() {
  if (CMapController* mc = Controller()) mc->StepAnimation(true);
}

// Without a controller both zoom limits count as reached, so a caller that asks first finds no
// room to zoom either way.
bool CSceneHeldActions::AtZoomInLimit() {
  CMapController* mc = Controller();
  return !mc || mc->IsAtZoomInLimit();
}

bool CSceneHeldActions::AtZoomOutLimit() {
  CMapController* mc = Controller();
  return !mc || mc->IsAtZoomOutLimit();
}

float CSceneHeldActions::GetAltitude() {
  CMapController* mc = Controller();
  return mc ? mc->GetAltitude() : 0.f;
}

float CSceneHeldActions::GetAltitudeThreshold() {
  CMapController* mc = Controller();
  return mc ? mc->GetGlobeAltitude() : 0.f;
}

float CSceneHeldActions::GetTilt() {
  CMapController* mc = Controller();
  // The fallback of 90 lies above the 0 that GetMinTilt falls back to, so the pair stays in order
  // without a controller.
  return mc ? mc->GetCamera().GetTiltAngle() : 90.f;
}

float CSceneHeldActions::GetMinTilt() {
  CMapController* mc = Controller();
  return mc ? mc->GetMinTiltAngle() : 0.f;
}

void CSceneHeldActions::SetTiltSetup(float tilt) {
  if (CMapController* mc = Controller()) mc->SetTiltSetting(tilt, false, false, false);
}

void CSceneHeldActions::SetMotionParameters(const double values[9]) {
  if (CMapController* mc = Controller()) mc->SetStepParameters(values);
}

// The gesture zoom runs on the scene's zoom action and its touch points.
void CSceneHeldActions::BeginGestureZoom() { m_pScene->StartZoomAction(2); }

void CSceneHeldActions::UpdateVisibility() {
  CMapController* mc = Controller();
  if (!mc) return;
  // The altitude is read once so that the layers and the map resource extensions decide visibility
  // from the same value.
  const float altitude = mc->GetAltitude();
  if (CLayerMgr* layers = m_pScene->GetLayerMgr()) layers->UpdateVisibility(altitude, mc->GetCamera().GetMode() == 1);
  m_pScene->GetMapResExtMgr().UpdateVisibility(altitude);
}

bool CSceneHeldActions::HasMapAndRenderer() {
  return m_pScene->GetCurrentMap() != nullptr && m_pScene->GetRenderer() != nullptr;
}

void CSceneHeldActions::RequestFullRedraw() { m_pScene->SetRedrawFlags(3); }

void CSceneHeldActions::ViewMove(int32 mode) {
  if (CMapController* mc = Controller()) mc->KeyMove(mode);
}

void CSceneHeldActions::ZoomStep(bool in) {
  if (CMapController* mc = Controller()) mc->ZoomStep(in);
}

void CSceneHeldActions::CameraStep(int32 mode) {
  if (CMapController* mc = Controller()) mc->RotateStep(mode, 1.0f);
}

void CSceneHeldActions::RequestRedraw() { m_pScene->SetRedrawFlags(3); }

CHeldMapActions* CSceneMgr::GetHeldMapActions() {
  // Creation waits for the engine, because the actions need its command bits; until then the
  // answer is null and the next call tries again.
  if (!m_pHeldActions && m_pEngine) m_pHeldActions = new CSceneHeldActions(this, m_pEngine->GetCameraCommandBits());
  return m_pHeldActions ? &m_pHeldActions->Actions() : nullptr;
}
