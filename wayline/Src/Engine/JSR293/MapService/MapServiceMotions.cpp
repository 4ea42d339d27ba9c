// The map service's motions that run for as long as the caller holds them
// (a zoom, a camera motion or a turn, started and stopped by the caller and
// stepped by the engine once per frame), one tilt step, and whether the sun
// is up at a place.
#include <cmath>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/HeldMapActions.h"
#include "LandmarkApi.h"
#include "SearchSys/inc/Common/SunriseSunset.h"

CHeldMapActions* CMapService::HeldActions() const {
  return m_pContext && m_pSceneMgr ? m_pSceneMgr->GetHeldMapActions() : nullptr;
}

void CMapService::StartContinuousZoom(int32 kind) {
  CHeldMapActions* held = HeldActions();
  if (!held) return;
  CMapServiceScope scope(this);
  held->StartZoom(kind);
}

bool CMapService::IsContinuousZoomRunning() const {
  const CHeldMapActions* held = HeldActions();
  return held && held->Zoom().active;
}

bool CMapService::IsContinuousZoom2Running() const {
  const CHeldMapActions* held = HeldActions();
  return held && held->Zoom().active && held->Zoom().mode == 2;
}

void CMapService::StopContinuousZoom() {
  CHeldMapActions* held = HeldActions();
  if (!held) return;
  CMapServiceScope scope(this);
  held->StopZoom();
}

void CMapService::SwitchCursorModeOn() {
  if (!m_pSceneMgr->IsCursorVisible()) m_pSceneMgr->ShowCursor(true);
}

void CMapService::StartCameraMotion(int32 kind) {
  CHeldMapActions* held = HeldActions();
  if (!held) return;
  CMapServiceScope scope(this);
  SwitchCursorModeOn();
  if (m_pSceneMgr->IsGlobeMode()) {
    // Over the globe the camera turns about the earth instead.
    if (kind == 2 || kind == 3) m_pSceneMgr->StartTurnAction(kind);
    return;
  }
  if (kind >= 0 && kind < 8) held->StartCamera(kind);
}

bool CMapService::IsCameraMotionRunning() const {
  const CHeldMapActions* held = HeldActions();
  return held && held->Camera().active;
}

void CMapService::StopCameraMotion() {
  CHeldMapActions* held = HeldActions();
  if (!held) return;
  CMapServiceScope scope(this);
  if (m_pSceneMgr->IsGlobeMode())
    StopTurn();
  else
    held->StopCamera();
}

void CMapService::StartContinuousRotation(int32 kind) {
  if (!HeldActions()) return;
  CMapServiceScope scope(this);
  SwitchCursorModeOn();
  m_pSceneMgr->StartTurnAction(kind);
}

bool CMapService::IsContinuousRotationRunning() const {
  return HeldActions() && m_pSceneMgr->GetTurnAction().running;
}

void CMapService::StopContinuousRotation() {
  if (!HeldActions()) return;
  CMapServiceScope scope(this);
  StopTurn();
}

void CMapService::StopTurn() {
  if (m_pSceneMgr->GetTurnAction().running) m_pSceneMgr->StopTurnAction(1);
}

void CMapService::TiltStep(int32 up) {
  if (m_pContext) tq7Api::StepTiltAngle(*this, up != 0);
}

bool CMapService::IsDaylight(const tq7Api::ICoordinates& pos, const tq7Api::ITime* time) const {
  if (!m_pContext) return false;
  const double latitude = pos.GetLatitude(), longitude = pos.GetLongitude();
  if (!(std::fabs(latitude) <= 90.0) || !(std::fabs(longitude) <= 180.0)) return false;
  TSunRequest request;
  request.latitude = latitude;
  request.longitude = longitude;
  if (time)
    request.time.SetValue(time->GetMillisecondsSince1970() * 1000);
  else
    request.time.SetNowUTC();
  // Without the solar tables (or for a time outside the calendar) the
  // calculator answers nothing: no daylight then.
  if (!ComputeSunPosition(request)) return false;
  return !IsNightAt(latitude, longitude, 0.0f, request.time);
}
