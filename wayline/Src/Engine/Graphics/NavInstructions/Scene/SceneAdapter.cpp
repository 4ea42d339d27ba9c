/*
 * Lets the top-level controller reach the engine's scene through the INavInstructionsScene
 * interface, without knowing the scene manager. Connect registers the controller with the scene
 * and Disconnect takes it out again; the adapter owns neither of them. The other calls look up the
 * label manager, renderer, map controller or navigation service at the moment of the call and fall
 * back to a neutral value when it is absent. If the scene may go first, Forget has to be called
 * before the adapter is destroyed.
 */
#include "Engine/Graphics/NavInstructions/Scene/SceneAdapter.h"

#include <cutils/properties.h>

#include <algorithm>
#include <cmath>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Platform/Timers.h"

// Keeps the scene from holding a controller that it was given through this adapter. After Forget
// there is no controller left here, and the scene is not touched.
CNavInstructionsSceneAdapter::~CNavInstructionsSceneAdapter() { Disconnect(); }

void CNavInstructionsSceneAdapter::Connect(CNavInstructionsRenderer* controller) {
  m_controller = controller;
  m_scene.SetNavInstructions(controller);
}

// Clears the scene's pointer only if it is still this adapter's controller, so one that was
// connected later by someone else stays in place. A second call does nothing.
void CNavInstructionsSceneAdapter::Disconnect() {
  // m_controller has to be tested first: after Forget the scene may be gone, and the short circuit
  // keeps m_scene from being used.
  if (m_controller && m_scene.GetNavInstructions() == m_controller) m_scene.SetNavInstructions(nullptr);
  m_controller = nullptr;
}

tq7Api::IMapService* CNavInstructionsSceneAdapter::GetDrawnMapService() {
  CMapService* current = m_scene.GetCurrentMapService();
  return current ? static_cast<tq7Api::IMapService*>(current) : nullptr;
}

double CNavInstructionsSceneAdapter::GetDpi() {
  CLabelMgr* labels = m_scene.GetLabelMgr();
  return labels ? double(labels->GetDpi()) : 0.0;
}

bool CNavInstructionsSceneAdapter::HasLabelManager() { return m_scene.GetLabelMgr() != nullptr; }

// A negative id or an unknown text gives an empty string. The sign is checked before the cast,
// which would turn -1 into a very large id.
tq7PWString CNavInstructionsSceneAdapter::GetUIString(int32 id) {
  const wchar* text = id >= 0 ? m_scene.GetUIString(uint32(id)) : nullptr;
  return text ? tq7PWString(text) : tq7PWString();
}

int32 CNavInstructionsSceneAdapter::GetUnitSystem() { return GetDistanceUnitSetting(); }

void CNavInstructionsSceneAdapter::EnableRenderStates(uint32 states) {
  if (IEngineRenderer* r = m_scene.GetRenderer()) r->EnableState(states);
}

void CNavInstructionsSceneAdapter::DisableRenderStates(uint32 states) {
  if (IEngineRenderer* r = m_scene.GetRenderer()) r->DisableState(states);
}

void CNavInstructionsSceneAdapter::BeginTextBatch() {
  if (IEngineRenderer* r = m_scene.GetRenderer()) r->BeginTextBatch();
}

void CNavInstructionsSceneAdapter::EndTextBatch() {
  if (IEngineRenderer* r = m_scene.GetRenderer()) r->EndTextBatch();
}

// 0xFFFFFFFF stands for "no texture" when there is no label manager or the icon id is negative; 0
// would not tell the caller that.
uint32 CNavInstructionsSceneAdapter::GetIconTextureId(int32 icon, int32 width, int32 height) {
  CLabelMgr* labels = m_scene.GetLabelMgr();
  if (!labels || icon < 0) return 0xFFFFFFFFu;
  return uint32(labels->GetIconTextureId(uint32(icon), vec2i(width, height), false));
}

bool CNavInstructionsSceneAdapter::HasNavigationService() { return m_scene.GetNavigationService() != nullptr; }

int32 CNavInstructionsSceneAdapter::GetAudioState() {
  CJSRServer* server = m_scene.GetJSRServer();
  tq7Api::Audio::Prompt* audio = server ? server->GetAudio() : nullptr;
  TQ7_ASSERT_TEXT(audio != nullptr, "pAudio");
  // 1 while speech can be output: an output that is not busy.
  return audio && audio->IsIdle() ? 1 : 0;
}

// Both a navigation service and a followed route are needed; kNoRoute must not reach GetRouteType
// as if it were an index.
int32 CNavInstructionsSceneAdapter::GetCurrentRouteType() {
  CNavigationService* service = m_scene.GetNavigationService();
  const uint32 route = m_scene.GetNavigationSys().GetRouteIndex();
  if (!service || route == CNavigationSys::kNoRoute) return 0;
  return service->GetRouteType(route);
}

// The timer's value is divided by 1000 to give milliseconds, so 5,000,000 becomes 5,000; the
// fraction is cut off.
int64 CNavInstructionsSceneAdapter::NowMs() { return int64(tq7PEmulTimer::Now() / 1000); }

tq7PWString CNavInstructionsSceneAdapter::GetManufacturer() {
  // property_get needs a buffer of PROPERTY_VALUE_MAX bytes. With the empty default, a device
  // without the property yields an empty name.
  char value[PROPERTY_VALUE_MAX] = {0};
  property_get("ro.product.manufacturer", value, "");
  return tq7PWString(value);
}

bool CNavInstructionsSceneAdapter::IsApplicationControllerActive() { return ApplicationController::getInstance() != nullptr; }

bool CNavInstructionsSceneAdapter::IsWorldMapShown() { return m_scene.GetWorldMapFlag(); }

bool CNavInstructionsSceneAdapter::IsPlaceBeyondHorizon(double latitude, double longitude) {
  CMapController* mc = m_scene.GetMapController();
  if (!mc || mc->IsFlatView()) return false;
  // Written as "not within" so that a NaN fails too, since comparisons with NaN are false. The
  // limits also keep the conversion below inside int32: 360 degrees become 36,000,000 units, and
  // 13.5 degrees become 1,350,000.
  if (!(std::fabs(latitude) <= 90.0) || !(std::fabs(longitude) <= 360.0)) return false;
  // map units: degrees x 100,000
  const vec2i place(int32(std::lround(longitude * 100000.0)), int32(std::lround(latitude * 100000.0)));
  return mc->IsPointBeyondHorizon(place, 6);
}

// A horizon line above the top of the screen is negative and counts as no sky, so the caller never
// gets a negative height.
int32 CNavInstructionsSceneAdapter::GetSkyHeight() {
  const CHorizonData& horizon = m_scene.GetHorizon();
  return horizon.IsActive() ? std::max<int32>(0, horizon.GetHorizonLine()) : 0;
}

void CNavInstructionsSceneAdapter::LaunchScreen(int32 screen, int32 x, int32 y) {
  (void)x, (void)y;
  mvc::ControllerLauncher::Instance().CreateController(screen);
}
