/*
 * Keeps one or two map services on one screen and switches them between plain map, split view and
 * full-screen AR. The wanted state is a TViewState (mode, orientation, follow state): toggles,
 * rotations and navigation events build a new one, ChangeViewState stores it and ApplyViewState
 * turns the difference into a call that shows one or two services. These lay out the rectangles,
 * drive the camera and switch AR mode. What needs a usable surface is noted in the service's
 * record when there is none, and carried out by OnDirectRenderingStatusChanged once the screen has
 * started.
 */
#include "Engine/TQ7CommonUi/AugRealController.h"

#include <algorithm>

#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/Timers.h"
#include "Platform/stl_bind.h"

namespace {

typedef CTQ7CommonUiAugRealController Controller;
typedef bool (ITQ7AugRealListener::*Notification)(tq7Api::IMapService*);

// The listeners' bool results are not used, so a listener cannot stop the others from being told.
void Notify(const Controller::ListenerSet& listeners, Notification what, tq7Api::IMapService* ms) {
  for (ITQ7AugRealListener* l : listeners) (l->*what)(ms);
}

ITopLevelScreenServices* TopLevel() { return ITopLevelScreenServices::Instance(); }

// Decides between acting at once and leaving a pending mark in the record.
bool SurfaceUsable(tq7Api::IScreen* screen) { return screen && screen->IsRenderingActive(); }

const int32 kShowBuildings = 25;
// Together these two numbers address the one map layer whose zoom limits StartARMode lifts and
// StopARMode puts back.
const int32 kLayerGroup = 3, kLayerCode = 12;

}  // namespace

// Returns the pointer by reference, so that GetInstance and DestroyInstance can assign to it.
CTQ7CommonUiAugRealController*& CTQ7CommonUiAugRealController::Instance() {
  static CTQ7CommonUiAugRealController* instance = nullptr;
  return instance;
}

CTQ7CommonUiAugRealController* CTQ7CommonUiAugRealController::GetInstance() {
  if (!Instance()) Instance() = new CTQ7CommonUiAugRealController();
  return Instance();
}

void CTQ7CommonUiAugRealController::DestroyInstance() {
  // The pointer is still set while the destructor runs, so a listener told from there that calls
  // GetInstance gets this object and does not create a second controller.
  delete Instance();
  Instance() = nullptr;
}

bool CTQ7CommonUiAugRealController::HasInstance() { return Instance() != nullptr; }

CTQ7CommonUiAugRealController::~CTQ7CommonUiAugRealController() {
  for (MapServiceData* r : m_mapServices) {
    tq7Api::IMapService* ms = r->mapService;
    ms->StopRendering();
    Notify(m_listeners, &ITQ7AugRealListener::OnStopRendering, ms);
    // Sent before the area is detached and the service released, so listeners can still use ms
    // here.
    Notify(m_listeners, &ITQ7AugRealListener::OnMapServiceDestroyed, ms);
    if (ms == m_mainMapService) {
      if (TopLevel()) TopLevel()->ClearMainMapService();
      m_mainMapService = nullptr;
    }
    // Asked again because listeners have run since the first stop, and the area is about to be
    // detached.
    if (ms->IsRendering()) ms->StopRendering();
    ms->DetachRenderingArea();
    ms->Release();
    delete r;
  }
  m_mapServices.clear();
  if (tq7Api::ITQ7CommonUiNavigation* nav = Navigation()) {
    nav->RemoveOperationStatusListener(this);
    nav->RemoveGuidanceEventListener(this);
  }
  if (m_screen) m_screen->RemovePropertiesListener(this);
  m_listeners.clear();
  // Withdraws a screen update posted by SetScreen, which would otherwise run on the deleted
  // controller.
  tq7PEmulTimer::CancelCalls(this);
}

tq7Api::ITQ7CommonUiNavigation* CTQ7CommonUiAugRealController::Navigation() {
  return TopLevel() ? TopLevel()->GetNavigation() : nullptr;
}

void CTQ7CommonUiAugRealController::OnRedrawRequested(tq7Api::IMapService* service) {
  if (m_screen) m_screen->RequestRender(service);
}

// --- registration -----------------------------------------------------------

void CTQ7CommonUiAugRealController::SetScreen(tq7Api::IScreen* screen) {
  if (tq7Api::ITQ7CommonUiNavigation* nav = Navigation()) {
    nav->AddOperationStatusListener(this);
    nav->AddGuidanceEventListener(this);
    // Taken over directly, not through ChangeViewState, so registering a screen causes no view
    // transition.
    m_current.followState = nav->GetOperationStatus();
  }
  // m_screen changes only when the posted call runs; until then the controller goes on working
  // with the former screen.
  tq7PEmulTimer::CallLater(0, tq7std::bind(this, &CTQ7CommonUiAugRealController::UpdateScreen, screen));
}

void CTQ7CommonUiAugRealController::AddListener(ITQ7AugRealListener* listener) {
  // Null and listeners already present are ignored, so one RemoveListener is enough however often
  // a listener was added.
  if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
    m_listeners.push_back(listener);
}

void CTQ7CommonUiAugRealController::RemoveListener(ITQ7AugRealListener* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

// --- map services and rectangles ---------------------------------------------

tq7Api::IMapService* CTQ7CommonUiAugRealController::GetMapServiceAt(int32 i) const {
  return i >= 0 && i < GetMapServiceCount() ? m_mapServices[i]->mapService : nullptr;
}

CTQ7CommonUiAugRealController::MapServiceData* CTQ7CommonUiAugRealController::Find(tq7Api::IMapService* ms) const {
  for (MapServiceData* r : m_mapServices)
    if (r->mapService == ms) return r;
  return nullptr;
}

tq7Api::TScreenRect CTQ7CommonUiAugRealController::GetViewportRect(int32 i) {
  const MapServiceData* r = GetRecord(i);
  if (!r || !r->renderingArea) {
    TQ7_ASSERT(false);
    return tq7Api::TScreenRect();
  }
  return r->renderingArea->GetRect();
}

tq7Api::TScreenRect CTQ7CommonUiAugRealController::ViewportOf(tq7Api::IMapService* ms) {
  MapServiceData* r = ms ? Find(ms) : nullptr;
  if (!r || !r->renderingArea) {
    TQ7_ASSERT(false);
    return tq7Api::TScreenRect();
  }
  return r->renderingArea->GetRect();
}

int32 CTQ7CommonUiAugRealController::GetViewportWidth(tq7Api::IMapService* ms) { return ViewportOf(ms).width; }

void CTQ7CommonUiAugRealController::GetViewportOrigin(tq7Api::IMapService* ms, int32& x, int32& y) {
  const tq7Api::TScreenRect r = ViewportOf(ms);
  x = r.x;
  y = r.y;
}

int32 CTQ7CommonUiAugRealController::GetViewportHeight(tq7Api::IMapService* ms) { return ViewportOf(ms).height; }

void CTQ7CommonUiAugRealController::GetViewportWidths(int32* main, int32* second) {
  // A null pointer skips the look-up, so a caller with a single map service can pass null for
  // second and avoid the assertion in GetViewportRect.
  if (main) *main = GetViewportRect(0).width;
  if (second) *second = GetViewportRect(1).width;
}

vec2i CTQ7CommonUiAugRealController::GetScreenSize() {
  vec2i size;
  if (m_screen) m_screen->GetSize(&size.x, &size.y);
  return size;
}

tq7Api::TScreenRect CTQ7CommonUiAugRealController::FullRect() {
  const vec2i size = GetScreenSize();
  tq7Api::TScreenRect r;
  r.width = size.x;
  r.height = size.y;
  return r;
}

tq7Api::TScreenRect CTQ7CommonUiAugRealController::SplitRect(bool main) {
  const vec2i size = GetScreenSize();
  // On a screen 1000 wide s is 330: the main map gets 330 and the camera view the remaining 670,
  // so rounding leaves no gap. With the camera on the left the camera view starts at 0 and the map
  // at 670; otherwise the map starts at 0 and the camera view at 330.
  const int32 s = int32(float(size.x) * 0.33f);
  tq7Api::TScreenRect r;
  r.height = size.y;
  if (main) {
    r.x = m_cameraOnTheLeft ? size.x - s : 0;
    r.width = s;
  } else {
    r.x = m_cameraOnTheLeft ? 0 : s;
    r.width = size.x - s;
  }
  return r;
}

void CTQ7CommonUiAugRealController::Layout(MapServiceData* record, const tq7Api::TScreenRect& rect) {
  record->UpdateScreen(m_screen, rect, m_listeners);
}

// Moves a map service to a new screen or rectangle: rendering is stopped, the GL context
// exchanged, the area attached and rendering started again, in that order. An empty rectangle
// hides the service, which then stays stopped.
void CTQ7CommonUiAugRealController::MapServiceData::UpdateScreen(tq7Api::IScreen* newScreen,
                                                                 const tq7Api::TScreenRect& rect,
                                                                 const ListenerSet& listeners) {
  if (!renderingArea) return;
  TQ7_LOG(TQ7_LOG_DEBUG,
          "CTQ7CommonUiAugRealController::MapServiceData::UpdateScreen(): viewport.width = %d, viewport.height = %d",
          rect.width, rect.height);
  // Spares an unchanged service the stop and restart, which listeners would also be told about.
  if (newScreen == screen && rect == renderingArea->GetRect()) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiAugRealController::MapServiceData::UpdateScreen(): same viewport, exit");
    return;
  }
  screen = newScreen;
  if (!mapService) return;
  const bool secondary = renderingArea->IsSharing();
  const bool visible = rect.width >= 1 && rect.height >= 1;
  // Read before rendering stops, so that AR mode can be set again at the end.
  const bool wasAR = mapService->IsAugmentedRealityMode();
  if (mapService->IsRendering()) {
    mapService->StopRendering();
    Notify(listeners, &ITQ7AugRealListener::OnStopRendering, mapService);
  }
  if (secondary) mapService->DetachRenderingArea();
  renderingArea->SetContext(newScreen, newScreen ? newScreen->CreateGLContext(rect) : nullptr);
  // A hidden service ends here without AR mode being set again. OnDirectRenderingStatusChanged
  // skips it too, because its rectangle is empty.
  if (!visible) return;
  // Without a usable surface the attachment is left to OnDirectRenderingStatusChanged.
  if (SurfaceUsable(newScreen))
    mapService->AttachRenderingArea(renderingArea, 0);
  else
    pendingAttach = true;
  if (newScreen && newScreen->IsStarted()) {
    mapService->StartRendering(false, nullptr);
    Notify(listeners, &ITQ7AugRealListener::OnStartRendering, mapService);
  }
  if (wasAR) mapService->SetAugmentedRealityMode(true, false);
  if (!secondary && TopLevel()) TopLevel()->ScheduleNavDisplayRefresh();
}

void CTQ7CommonUiAugRealController::UpdateScreen(tq7Api::IScreen* screen) {
  m_screen = screen;
  // A null screen is stored, but the map services keep their present layout.
  if (!screen) return;
  screen->SetPropertiesListener(this);
  // Stored without a transition; the layout below already uses the new screen's size.
  m_current.orientation = screen->GetOrientation();
  TQ7_LOG(TQ7_LOG_DEBUG,
          "CTQ7CommonUiAugRealController::UpdateScreen(): nRegisteredMapServices = %d, isSplitView = %d, "
          "IsARModeEnabled() = %d",
          GetMapServiceCount(), int(IsSplitView()), int(IsAnyMapServiceInARMode()));
  if (m_mapServices.empty()) {
    // The first screen brings the first map service into being, over the whole area.
    CreateMapService(FullRect());
    return;
  }
  if (m_mapServices.size() >= 2 && IsSplitView()) {
    Layout(m_mapServices[0], SplitRect(true));
    Layout(m_mapServices[1], SplitRect(false));
  } else {
    Layout(m_mapServices[0], FullRect());
  }
  // Done after the layout, when the services already have their contexts on this screen.
  if (IsAnyMapServiceInARMode()) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiAugRealController::UpdateScreen(): RestartCamera()");
    screen->RestartCamera(this);
  }
}

// Creates a map service for rect. The first one becomes the main service; a later one is given the
// main service's routes, so both maps hold the same ones.
void CTQ7CommonUiAugRealController::CreateMapService(const tq7Api::TScreenRect rect) {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::IMapService* ms = nullptr;
  if (!manager || manager->Produce(ms, this) != 0 || !ms) return;
  const bool hadMain = m_mainMapService != nullptr;
  if (hadMain) {
    tq7Api::IMapServicePreferences* from = m_mainMapService->GetPreferences();
    tq7Api::IMapServicePreferences* to = ms->GetPreferences();
    tq7Api::IRoutesCollection* routes = from ? from->GetRoutesCollection() : nullptr;
    tq7Api::IRoutesCollection* target = to ? to->GetRoutesCollection() : nullptr;
    if (routes && target)
      for (int32 i = 0; i < routes->GetCount(); ++i)
        if (const tq7Api::IRoute* route = routes->GetRoute(i)) target->AddRoute(*route, 0, 0, 0, 0, -1, nullptr, 0, 0, 0);
  } else {
    m_mainMapService = ms;
  }
  tq7Api::IScreenGLContext* context = m_screen ? m_screen->CreateGLContext(rect) : nullptr;
  if (!context) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiAugRealController::CreateMapService(): could not create context!");
    return;
  }
  TQ7::OpenGLContextDecorator* area = new TQ7::OpenGLContextDecorator(m_screen, context, hadMain);
  MapServiceData* record = area ? new MapServiceData(ms, area, m_screen) : nullptr;
  if (!record) {
    if (area) delete area;
    return;
  }
  ms->AttachRenderingArea(area, 0);
  // Listed before the listeners are told, so that a listener can already ask for the new service's
  // viewport.
  m_mapServices.push_back(record);
  Notify(m_listeners, &ITQ7AugRealListener::OnMapServiceCreated, ms);
  // On a screen that has not started, rendering begins later in OnDirectRenderingStatusChanged.
  if (m_screen->IsStarted()) {
    ms->StartRendering(false, nullptr);
    Notify(m_listeners, &ITQ7AugRealListener::OnStartRendering, ms);
  }
}

void CTQ7CommonUiAugRealController::HandToService(tq7Api::IMapService* ms) {
  ms->SetCamera(m_screen ? m_screen->GetCamera() : nullptr);
}

// Shows the split view: record 0 is the plain map, record 1 the AR view. The second service is
// created on first use and afterwards only laid out again.
void CTQ7CommonUiAugRealController::ShowTwoMapServices() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiAugRealController::ShowTwoMapServices()");
  if (!m_screen || m_mapServices.empty()) {
    TQ7_ASSERT(false);
    return;
  }
  // Must be set before the first SplitRect, which reads it. Any side other than 1 puts the camera
  // on the left; without stored preferences it is on the right.
  m_cameraOnTheLeft = TopLevel() && TopLevel()->HasUiPreferences() && TopLevel()->GetCameraSide() != 1;
  Layout(m_mapServices[0], SplitRect(true));
  if (m_mapServices.size() >= 2)
    Layout(m_mapServices[1], SplitRect(false));
  else
    CreateMapService(SplitRect(false));
  // CreateMapService reports no failure, so the count shows whether the second service came into
  // being.
  if (m_mapServices.size() != 2) {
    TQ7_ASSERT(false);
    return;
  }
  tq7Api::IMapService* main = m_mapServices[0]->mapService;
  tq7Api::IMapService* second = m_mapServices[1]->mapService;
  // The automatic zoom (the preferences' first stored switch).
  if (tq7Api::IMapServicePreferences* prefs = main->GetPreferences()) prefs->SetUserOption1(1);
  HandToService(second);
  tq7Api::ICamera* camera = m_screen->GetCamera();
  // Read before StartCamera: the view fades in only when the camera was not running yet.
  const bool fading = !camera || !camera->IsRunning();
  m_screen->StartCamera(this);
  if (SurfaceUsable(m_screen)) {
    StopARMode(main, false);
    StartARMode(second, fading);
    if (TopLevel()) TopLevel()->RefreshMapServiceDisplay();
  } else {
    // Action 1 starts AR mode and 2 stops it; OnDirectRenderingStatusChanged carries it out with
    // the fading stored here.
    m_mapServices[0]->pendingARAction = 2;
    m_mapServices[0]->pendingARFading = false;
    m_mapServices[1]->pendingARAction = 1;
    m_mapServices[1]->pendingARFading = fading;
  }
}

// Gives the whole screen to the main record. With isFollowMeModeEnabled it becomes the AR view and
// the camera runs; without it the camera stops and the plain map remains.
void CTQ7CommonUiAugRealController::ShowOneMapService(bool isFollowMeModeEnabled, bool fading, bool restartCamera) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiAugRealController::ShowOneMapService(): isFollowMeModeEnabled = %d, fading = %d",
          int(isFollowMeModeEnabled), int(fading));
  for (size_t i = 1; i < m_mapServices.size(); ++i) {
    // The empty rectangle stops and hides a further service without deleting it, so the next split
    // view can use it again.
    Layout(m_mapServices[i], tq7Api::TScreenRect());
    StopARMode(m_mapServices[i]->mapService, false);
  }
  if (m_mapServices.empty())
    CreateMapService(FullRect());
  else
    Layout(m_mapServices[0], FullRect());
  if (m_mapServices.empty() || !m_screen) return;
  MapServiceData* first = m_mapServices[0];
  if (!isFollowMeModeEnabled) {
    m_screen->StopCamera();
    if (SurfaceUsable(m_screen)) {
      StopARMode(first->mapService, fading);
      if (TopLevel()) TopLevel()->RefreshMapServiceDisplay();
    } else {
      first->pendingARAction = 2;
      first->pendingARFading = fading;
    }
    // Written here as well as by ChangeViewState, so a transition that asked for mode 1 or 2 but
    // ended on this path, or a direct call from ExitARMode, leaves the state at plain map.
    m_current.mode = 0;
    return;
  }
  if (restartCamera)
    m_screen->RestartCamera(this);
  else
    m_screen->StartCamera(this);
  if (SurfaceUsable(m_screen)) {
    StartARMode(first->mapService, fading);
    if (TopLevel()) TopLevel()->RefreshMapServiceDisplay();
  } else {
    first->pendingARAction = 1;
    first->pendingARFading = fading;
  }
  // Set directly, since going through ChangeViewState would start another transition from within
  // this one.
  m_current.followState = 1;
  first->mapService->ShowCurrentPosition(false, nullptr, -1);
  HandToService(first->mapService);
}

void CTQ7CommonUiAugRealController::DetachAllRenderingAreas() {
  for (MapServiceData* r : m_mapServices) {
    r->mapService->DetachRenderingArea();
    // Lets OnDirectRenderingStatusChanged attach the area again before it next starts this
    // service.
    r->pendingAttach = true;
  }
}

void CTQ7CommonUiAugRealController::ResetAllRenderingAreas() {
  for (MapServiceData* r : m_mapServices) {
    r->mapService->ResetRenderingArea();
    r->pendingAttach = true;
  }
}

void CTQ7CommonUiAugRealController::SetRedrawMark(tq7Api::IMapService* ms, bool on) {
  if (MapServiceData* r = Find(ms)) r->redrawMark = on;
}

// --- AR mode ----------------------------------------------------------------

bool CTQ7CommonUiAugRealController::ShowBuildings() {
  tq7Api::ITQ7CommonUiSettings* settings = TopLevel() ? TopLevel()->GetCommonUiSettings() : nullptr;
  bool on = false;
  // A missing settings object, a failed read and a stored false all count as off.
  return settings && settings->GetBool(int(kShowBuildings), on) && on;
}

bool CTQ7CommonUiAugRealController::StartARMode(tq7Api::IMapService* ms, bool fading) {
  if (!ms) return false;
  // Already in AR mode: the layer limits must not be saved again, since by now they may hold the
  // lifted values, and listeners are not told twice.
  if (ms->IsAugmentedRealityMode()) return true;
  if (CTQ7NavLayoutMgr* layout = TopLevel() ? TopLevel()->GetNavLayout() : nullptr) layout->SetDisplayMode(2);
  if (!ms->SetAugmentedRealityMode(true, fading))
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiAugRealController::StartARMode(): start AR MODE failed!");
  if (ShowBuildings()) {
    tq7Api::IMapServicePreferences* prefs = ms->GetPreferences();
    if (tq7Api::IMapLayers* layers = prefs ? prefs->GetMapLayers() : nullptr) {
      if (MapServiceData* record = Find(ms)) {
        // Saved before the three calls below overwrite them with -1. The order is zoom, zooming,
        // moving, and StopARMode reads them back by the same indices.
        record->buildingLimits[0] = layers->GetZoomLimit(kLayerGroup, kLayerCode);
        record->buildingLimits[1] = layers->GetZoomingZoomLimit(kLayerGroup, kLayerCode);
        record->buildingLimits[2] = layers->GetMovingZoomLimit(kLayerGroup, kLayerCode);
        record->buildingLimitsSaved = true;
      }
      layers->SetZoomingZoomLimit(kLayerGroup, kLayerCode, -1);
      layers->SetMovingZoomLimit(kLayerGroup, kLayerCode, -1);
      layers->SetZoomLimit(kLayerGroup, kLayerCode, -1);
    }
  }
  Notify(m_listeners, &ITQ7AugRealListener::OnStartARMode, ms);
  return true;
}

bool CTQ7CommonUiAugRealController::StopARMode(tq7Api::IMapService* ms, bool fading) {
  if (!ms) return false;
  if (!ms->IsAugmentedRealityMode()) return true;
  if (!ms->SetAugmentedRealityMode(false, fading))
    TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiAugRealController::StopARMode(): stop AR MODE failed!");
  Notify(m_listeners, &ITQ7AugRealListener::OnStopARMode, ms);
  MapServiceData* record = Find(ms);
  // Only the main service gets its limits back. The flag keeps StopARMode from writing limits that
  // were never read, as when the buildings setting was off at the start.
  if (ms == m_mainMapService && record && record->buildingLimitsSaved) {
    tq7Api::IMapServicePreferences* prefs = ms->GetPreferences();
    if (tq7Api::IMapLayers* layers = prefs ? prefs->GetMapLayers() : nullptr) {
      layers->SetZoomingZoomLimit(kLayerGroup, kLayerCode, record->buildingLimits[1]);
      layers->SetMovingZoomLimit(kLayerGroup, kLayerCode, record->buildingLimits[2]);
      layers->SetZoomLimit(kLayerGroup, kLayerCode, record->buildingLimits[0]);
      record->buildingLimitsSaved = false;
    }
  }
  return true;
}

bool CTQ7CommonUiAugRealController::IsARModeOn(tq7Api::IMapService* ms) {
  return ms && ms->IsAugmentedRealityMode();
}

bool CTQ7CommonUiAugRealController::IsAnyMapServiceInARMode() {
  for (MapServiceData* r : m_mapServices)
    if (r->mapService->IsAugmentedRealityMode()) return true;
  return false;
}

bool CTQ7CommonUiAugRealController::IsSplitView() {
  // Judged by the second service's actual AR mode, not by m_current, so a second service that is
  // kept but hidden does not count as split view.
  return m_mapServices.size() >= 2 && m_mapServices[1]->mapService->IsAugmentedRealityMode();
}

bool CTQ7CommonUiAugRealController::IsFollowMeModeEnabled() {
  if (!m_mainMapService) return false;
  return m_mainMapService->IsPositionLocked() || (TopLevel() && TopLevel()->IsFollowFlagSet());
}

bool CTQ7CommonUiAugRealController::IsARToggleAvailable() {
  tq7Api::ITQ7CommonUiNavigation* nav = Navigation();
  if (!nav || nav->IsGuidanceRunning(false) != 1) return false;
  // A navigation object can only have come from an existing top level, so TopLevel() needs no
  // check here.
  CTQ7NavLayoutMgr* layout = TopLevel()->GetNavLayout();
  return !(layout && layout->IsARToggleBlocked());
}

int32 CTQ7CommonUiAugRealController::GetARToggleIconId() const {
  const int32 mode = m_current.mode;
  if (mode < 0 || mode > 2) return -1;
  if (m_current.orientation == 1) return mode == 0 ? 22068 : 22067;
  // Mode 0 gives 22069, mode 1 gives 22068 and mode 2 gives 22067. Orientation 2 needs three icons
  // because only there does the toggle go through all three modes.
  if (m_current.orientation == 2) return 22069 - mode;
  return -1;
}

void CTQ7CommonUiAugRealController::HideMainMapInfoBubbles() {
  if (m_mainMapService && TopLevel()) TopLevel()->CloseInfoBubbles();
}

void CTQ7CommonUiAugRealController::StopFollowingMainMap() {
  if (!m_mainMapService) return;
  m_mainMapService->UnlockPosition();
  if (tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get()) views->StopFollowing();
}

// --- view-state transitions --------------------------------------------------

void CTQ7CommonUiAugRealController::RefreshMenu() {
  mvc::IMenuRefresh* menu = mvc::IMenuRefresh::Live();
  if (menu && menu->GetState() != 1) menu->refresh();
}

void CTQ7CommonUiAugRealController::ChangeViewState(const TViewState& next) {
  m_previous = m_current;
  m_current = next;
  // Both arguments refer to members, so what ShowOneMapService writes into m_current during the
  // transition is kept afterwards.
  ApplyViewState(m_previous, m_current);
  RefreshMenu();
}

// Mode 0 is the plain map, mode 1 is AR (split view in orientation 2, otherwise full screen) and
// mode 2 is full-screen AR. The branches compare old and new state in that sense, and the order
// matters: follow state 2 is tested before the general change between two AR states.
void CTQ7CommonUiAugRealController::ApplyViewState(const TViewState& o, const TViewState& n) {
  const bool oAR = o.mode == 1 || o.mode == 2, nAR = n.mode == 1 || n.mode == 2;
  const bool sameOrientation = o.orientation == n.orientation;
  if (oAR && !nAR) {
    if (sameOrientation) ShowOneMapService(false, false, false);
  } else if (oAR && nAR && n.followState == 2) {
    // In follow state 2 only the split view may stay in AR, as it still shows a plain map; in the
    // same orientation any other AR view falls back to the plain map.
    if (n.mode == 1 && n.orientation == 2)
      SwitchARLayout(o, n);
    else if (sameOrientation)
      ShowOneMapService(false, false, false);
  } else if (oAR && nAR) {
    SwitchARLayout(o, n);
  } else if (nAR) {
    if (!sameOrientation) return;
    if (n.mode == 1 && n.orientation == 2)
      ShowTwoMapServices();
    else
      ShowOneMapService(true, true, false);
  } else if (!sameOrientation && !m_mapServices.empty()) {
    // A rotated plain map only needs the new screen size.
    Layout(m_mapServices[0], FullRect());
  }
}

void CTQ7CommonUiAugRealController::SwitchARLayout(const TViewState& o, const TViewState& n) {
  tq7Api::ICamera* c = m_screen ? m_screen->GetCamera() : nullptr;
  // Both camera values are read first, because the calls below stop or start the camera.
  const bool fading = c ? !c->IsRunning() : true;
  const bool restart = c ? !c->IsCropEnabled() : false;
  if (o.orientation == n.orientation) {
    // Without a rotation the only change of layout is from split view to full-screen AR.
    if (n.orientation == 2 && n.mode == 2 && o.mode != 2) ShowOneMapService(true, fading, restart);
    return;
  }
  if (restart && m_screen) m_screen->StopCamera();
  // Turning from orientation 1 to 2 in mode 1 opens the split view; turning back gives the single
  // AR view.
  if (o.orientation == 1 && n.mode == 1)
    ShowTwoMapServices();
  else
    ShowOneMapService(true, fading, false);
}

void CTQ7CommonUiAugRealController::ToggleARMode() {
  TViewState next = m_current;
  if (next.mode == 2) {
    next.mode = 0;
  } else if (next.mode == 1) {
    if (next.orientation == 2) {
      next.mode = 2;
      // Follow state 2 would make ApplyViewState leave AR for the plain map instead of showing it
      // full screen.
      next.followState = 1;
    } else {
      next.mode = 0;
    }
  } else if (next.mode == 0) {
    // In orientation 2 repeated toggling goes 0, 1, 2, 0; in any other it goes 0, 1, 0.
    next.mode = 1;
  }
  ChangeViewState(next);
}

void CTQ7CommonUiAugRealController::SetFollowState(int32 state) {
  if (m_statusUpdatesSuspended || state == m_current.followState) return;
  TViewState next = m_current;
  next.followState = state;
  ChangeViewState(next);
}

void CTQ7CommonUiAugRealController::OnOperationStatusChanged() {
  tq7Api::ITQ7CommonUiNavigation* nav = Navigation();
  if (m_statusUpdatesSuspended || !nav) return;
  const int32 status = nav->GetOperationStatus();
  // An unchanged status would otherwise run a whole transition and refresh the menu for nothing.
  if (status == m_current.followState) return;
  TViewState next = m_current;
  next.followState = status;
  ChangeViewState(next);
  if (TopLevel()) TopLevel()->UpdateInstructionLayout();
}

void CTQ7CommonUiAugRealController::ExitARMode() {
  if (IsAnyMapServiceInARMode() && !m_statusUpdatesSuspended) {
    // Must come before ShowOneMapService, which sets the current mode to 0.
    m_savedMode = m_current.mode;
    ShowOneMapService(false, false, false);
  }
  RefreshMenu();
}

void CTQ7CommonUiAugRealController::RestoreARMode() {
  // A negative value means that nothing is saved. While some service is in AR mode the saved value
  // is kept for a later call.
  if (m_savedMode < 0 || m_savedMode == m_current.mode || IsAnyMapServiceInARMode()) return;
  TViewState next = m_current;
  next.mode = m_savedMode;
  ChangeViewState(next);
  // Used up, so a second call does not bring AR back once more.
  m_savedMode = -1;
}

// --- screen events ------------------------------------------------------------

void CTQ7CommonUiAugRealController::OnScreenOrientationChanged() {
  if (!m_screen) return;
  const int32 orientation = m_screen->GetOrientation();
  if (orientation != m_current.orientation) {
    TQ7_LOG(TQ7_LOG_DEBUG,
            "CTQ7CommonUiAugRealController::OnScreenOrientationChanged(): oldScreenOrientation = %d, "
            "newScreenOrientation = %d",
            m_current.orientation, orientation);
    TViewState next = m_current;
    next.orientation = orientation;
    if (next.mode == 1 || next.mode == 2) {
      // With follow state 2, ApplyViewState would skip the new layout for most rotated AR views; 1
      // sends each of them to SwitchARLayout.
      next.followState = 1;
      if (TopLevel()) TopLevel()->CloseInfoBubbles();
    }
    ChangeViewState(next);
  }
  if (!TopLevel()) return;
  // Runs even when the orientation is unchanged, so the instructions are laid out again after
  // every such event.
  for (MapServiceData* r : m_mapServices) TopLevel()->RelayoutInstructions(r->mapService);
  TopLevel()->Relayout();
}

void CTQ7CommonUiAugRealController::OnScreenSizeChanged() {
  // Registering the same screen again posts an UpdateScreen, which lays out all visible services
  // for the new size.
  SetScreen(m_screen);
  if (TopLevel()) TopLevel()->Relayout();
}

// Brings every visible map service into line with the screen: stops them when it has stopped, and
// when it has started makes up for the attachments and AR changes noted while there was no usable
// surface.
void CTQ7CommonUiAugRealController::OnDirectRenderingStatusChanged() {
  if (!m_screen) return;
  const bool started = m_screen->IsStarted();
  for (int32 i = GetMapServiceCount() - 1; i >= 0; --i) {
    MapServiceData* r = m_mapServices[i];
    // Services hidden by an empty rectangle stay stopped and keep their pending marks.
    if (!r->renderingArea || r->renderingArea->GetRect().width == 0 || r->renderingArea->GetRect().height == 0)
      continue;
    tq7Api::IMapService* ms = r->mapService;
    if (!started) {
      if (ms->IsRendering()) {
        ms->StopRendering();
        Notify(m_listeners, &ITQ7AugRealListener::OnStopRendering, ms);
      }
      continue;
    }
    if (ms->IsRendering()) continue;
    TQ7_LOG(TQ7_LOG_DEBUG,
            "CTQ7CommonUiAugRealController::OnDirectRenderingStatusChanged(): mapServiceNr = %d, "
            "pendingAttachRenderingArea = %d, viewport.width = %d, viewport.height = %d",
            i, int(r->pendingAttach), r->renderingArea->GetRect().width, r->renderingArea->GetRect().height);
    // The area has to be attached and the AR mode settled before StartRendering, so that the first
    // frame is drawn in the right place and mode.
    if (r->pendingAttach) {
      ms->AttachRenderingArea(r->renderingArea, 0);
      r->pendingAttach = false;
    }
    if (r->pendingARAction == 1)
      StartARMode(ms, r->pendingARFading);
    else if (r->pendingARAction == 2)
      StopARMode(ms, r->pendingARFading);
    // Cleared so that the next start does not repeat an action that a later toggle may have
    // reversed.
    r->pendingARAction = 0;
    ms->StartRendering(false, nullptr);
    Notify(m_listeners, &ITQ7AugRealListener::OnStartRendering, ms);
    if (i == 1 && ms->IsAugmentedRealityMode()) TQ7::OpenGLContextDecorator::RequestRedraw();
  }
  if (started && TopLevel()) TopLevel()->RefreshMapServiceDisplay();
}

void CTQ7CommonUiAugRealController::OnBackgroundViewVisibilityChanged() {
  if (!m_screen || !TopLevel()) return;
  TopLevel()->SetViewVisibility(m_screen->IsBackgroundViewVisible(), m_screen->IsPopoverGridViewVisible());
  TopLevel()->RedrawAllMapServices();
}

// One handler serves both events, because it passes on the state of both views each time.
void CTQ7CommonUiAugRealController::OnPopoverGridViewVisibilityChanged() { OnBackgroundViewVisibilityChanged(); }
