/*
 * Gives the camera and compass control a narrow view of the main map, the navigation and the
 * layout, all reached through the renderer. Each call looks up the main map service afresh, so a
 * change of main map needs no notice here. Queries fall back to a neutral value when the map or
 * the navigation is absent, and commands then do nothing. For a turn to north, the target angles
 * come from TakePendingNorthUpTarget or GetNorthUpTarget and go to StartNorthUp as heading first
 * and tilt second.
 */
#include "Engine/Graphics/NavInstructions/MapViewHost.h"

#include <MapCustomizationApi.h>

#include <cmath>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Icon/IconHandles.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Startup/StaticData.h"

namespace {
// The camera controller's levels lie 17 below the map service's.
const int32 kCameraLevelOffset = 17;
// The turn back to north, in milliseconds.
const int32 kNorthUpMs = 1000;
}  // namespace

// Null both without a main map service and for one that is not the engine's own class, so each
// user has to test it.
CMapService* CControllerMapViewHost::Map() { return dynamic_cast<CMapService*>(m_controller.Main()); }

// Only the engine's own map services take camera modes and rotations.
bool CControllerMapViewHost::HasMainMap() { return Map() != nullptr; }

// Reading the mode works with any map service, whereas SetCameraMode needs the engine's own; a
// mode set on another kind is dropped silently.
int32 CControllerMapViewHost::GetCameraMode() {
  tq7Api::IMapService* ms = m_controller.Main();
  return ms ? ms->GetViewMode() : 0;
}

void CControllerMapViewHost::SetCameraMode(int32 mode) {
  if (CMapService* ms = Map()) ms->SetViewMode(mode);
}

int32 CControllerMapViewHost::GetRotation() {
  CMapService* ms = Map();
  // Zero is also a real rotation; HasMainMap tells the two cases apart.
  return ms ? ms->GetRotation() : 0;
}

bool CControllerMapViewHost::IsFollowingPosition() {
  tq7Api::IMapService* ms = m_controller.Main();
  return ms && ms->IsPositionLocked();
}

void CControllerMapViewHost::StopFollowPosition() {
  if (tq7Api::IMapService* ms = m_controller.Main()) ms->UnlockPosition();
}

void CControllerMapViewHost::FollowPosition(tq7Api::IProgressListener* listener, int32 level) {
  // Without an engine map the listener is not handed on, so the caller must not count on hearing
  // from it.
  if (CMapService* ms = Map()) ms->ShowCurrentPosition(true, listener, level);
}

void CControllerMapViewHost::SetProgressListener(tq7Api::IProgressListener* listener) {
  if (CMapService* ms = Map()) ms->SetProgressListener(listener);
}

void CControllerMapViewHost::DropProgressListener(const tq7Api::IProgressListener* listener) {
  if (CMapService* ms = Map()) ms->ForgetProgressListener(listener);
}

bool CControllerMapViewHost::SetCompassImage(int32 iconId) {
  CMapService* ms = Map();
  tq7Api::IMapCustomization* custom =
      ms ? static_cast<tq7Api::IMapCustomization*>(ms->GetInterface(CMapService::kMapCustomizationId)) : nullptr;
  if (!custom) return false;
  // An icon the icon source does not know leaves the compass as it is.
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  tq7POffscreen probe;
  // The image is fetched only to learn whether the icon exists; the probe is then thrown away.
  // m_compassImage is written after this test, so it names the last icon that was really set.
  if (!scene || !scene->GetIconImage(uint32(iconId), 16, 16, probe)) return false;
  const tq7Api::IconImpl needle{uint32(iconId)};
  custom->SetCompassIcons(nullptr, &needle);
  m_compassImage = iconId;
  ms->RequestFrame(1);
  return true;
}

bool CControllerMapViewHost::CameraFollowFlag() {
  CMapService* ms = Map();
  return ms && ms->IsReturningToPosition();
}

int32 CControllerMapViewHost::CameraZoomLevel() {
  CMapService* ms = Map();
  // Level 0 of the map service is 17 for the camera controller. Without a map the answer is -1,
  // with no offset added.
  return ms ? ms->GetZoomLevel() + kCameraLevelOffset : -1;
}

void CControllerMapViewHost::StartNorthUp(const float angles[2]) {
  CMapService* ms = Map();
  tq7Api::IOpenGLContext* area = ms ? ms->GetRenderingArea() : nullptr;
  if (!area) return;
  int w = 0, h = 0;
  area->GetSize(w, h);
  // Rounded to whole degrees and brought into 0 to 359. The remainder keeps its sign in C++, so
  // -30.4 becomes -30 and then 330, while 725 becomes 5.
  const int32 heading = int32(std::lround(angles[0])) % 360;
  ms->SetRotationAt(vec2i(w / 2, h / 2), heading < 0 ? heading + 360 : heading, kNorthUpMs);
  // A difference of up to half a degree is left alone, so a target taken from the present tilt
  // causes no tilt change.
  if (std::fabs(angles[1] - ms->GetTiltAngle()) > 0.5) ms->SetTiltAngle(angles[1]);
}

bool CControllerMapViewHost::IsNavigating(bool strict) {
  tq7Api::ITQ7CommonUiNavigation* n = m_controller.GetNavigation();
  return n && n->IsNavigating(strict);
}

bool CControllerMapViewHost::IsSimulating(bool strict) {
  tq7Api::ITQ7CommonUiNavigation* n = m_controller.GetNavigation();
  return n && n->IsSimulating(strict);
}

bool CControllerMapViewHost::IsVehicleRoute() {
  // Transport type 0 is the vehicle route's (2 the pedestrian's).
  tq7Api::ITQ7CommonUiNavigation* n = m_controller.GetNavigation();
  // Starts as the pedestrian's type, so a call that leaves it unwritten does not pass for a
  // vehicle route.
  int32 type = 2;
  if (n) n->GetTransportType(&type);
  return n && type == 0;
}

bool CControllerMapViewHost::IsRouteOverviewShown() {
  tq7Api::ITQ7CommonUiNavigation* n = m_controller.GetNavigation();
  return n && n->IsRouteOverviewShown();
}

void CControllerMapViewHost::SetNavigationSysMode(int32 mode) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  if (scene) scene->GetNavigationSys().SetMode(mode);
}

// The step-by-step card gives way to the guidance layout when the map
// follows the position again.
void CControllerMapViewHost::NotifyNavLayoutFollow() {
  tq7Api::IMapService* ms = m_controller.Main();
  CTQ7NavLayoutMgr* layout = m_controller.GetNavLayout();
  // Limited to the step-by-step style, so that other styles keep their layout when following
  // starts.
  if (ms && layout && m_controller.GetStyleKind(ms) == eDSKStepByStep) layout->ShowGuidanceLayout();
}

void CControllerMapViewHost::UpdateLayout(bool reset) { m_controller.UpdateLayout(m_controller.Main(), reset); }

bool CControllerMapViewHost::TakePendingNorthUpTarget(float angles[2]) {
  return m_controller.TakePendingNorthUpTarget(angles);
}

// North at the view's present tilt.
void CControllerMapViewHost::GetNorthUpTarget(float angles[2]) {
  CMapService* ms = Map();
  angles[0] = 0;
  // Read at the moment of the call; a later tilt change is not followed. Without an engine map 90
  // is given, though StartNorthUp does nothing in that case.
  angles[1] = ms ? float(ms->GetTiltAngle()) : 90.0f;
}
