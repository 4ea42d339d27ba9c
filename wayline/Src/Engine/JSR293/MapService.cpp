#include "Engine/JSR293/MapService.h"

#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"

#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/MapResExt/MapResExtMgr.h"

#include <algorithm>
#include <cmath>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/EngineMapServiceLink.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/Managers/LayerHost.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace {

const wchar kSource[] = u"Engine/JSR293/MapService";

CJSRServer* Server() { return CStaticData::Exists() ? CStaticData::GetJSRServer() : nullptr; }

CMapService* CurrentService() {
  CJSRServer* server = Server();
  return server ? server->GetCurrentMapService() : nullptr;
}

// The installed map covering the point within the radius, else the first
// one; 0 when the list is empty, kNoMapRecord for a record out of range.
uint32 MapAtOrFirst(CInstalledMapsList* list, const vec2i* point, int32 radius) {
  if (!list || list->GetCount() == 0) return 0;
  int32 index = point ? list->FindMapAtPosition(*point, radius) : -1;
  if (index < 0) index = list->GetFirstMapIndex();
  return list->GetMapId(index);
}

}  // namespace

// ---------------------------------------------------------------------------
// Landmark display modes

uint32 TLandmarkDisplayCustomization::LowerBound(int32 storeId, int32 categoryId) const {
  uint32 low = 0, high = m_table.size();
  while (low < high) {
    const uint32 mid = low + (high - low) / 2;
    const TEntry& e = m_table[mid];
    const bool less = e.storeId < storeId || (e.storeId == storeId && e.categoryId < categoryId);
    if (less)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

TLandmarkDisplayCustomization::TDisplayMode TLandmarkDisplayCustomization::GetDisplayMode(int32 storeId) const {
  const uint32 at = LowerBound(storeId, -1);
  if (at < m_table.size() && m_table[at].storeId == storeId && m_table[at].categoryId == -1) return m_table[at].mode;
  return m_default;
}

void TLandmarkDisplayCustomization::SetDisplayMode(int32 storeId, TDisplayMode mode) {
  const uint32 first = LowerBound(storeId, -1);
  // The next store's range starts at the lower bound of {storeId + 1, -1};
  // the largest id has no next store.
  const uint32 last = storeId == TQ7INT_MAX ? m_table.size() : LowerBound(storeId + 1, -1);
  if (last - first == 1) {
    m_table[first].mode = mode;
  } else {
    if (last > first) m_table.erase(m_table.begin() + first, m_table.begin() + last);
    TEntry entry{storeId, -1, mode};
    m_table.insert(m_table.begin() + first, entry);
  }
  if (m_pOwner) m_pOwner->OnLandmarkStoreUpdated(storeId);
}

void TLandmarkDisplayCustomization::SetDefaultDisplayMode(TDisplayMode mode) {
  m_default = mode;
  m_table.clear();
}

// ---------------------------------------------------------------------------
// The object

CMapService::CMapService(CJSRClient* client, CEngine* engine, tq7Api::IMapServiceListener* listener)
    : m_pClient(client),
      m_pEngine(engine),
      m_pSceneMgr(engine ? engine->GetSceneMgr() : nullptr),
      m_pMapServiceListener(listener),
      m_LandmarkStores(client ? &client->GetLandmarkStoreMgr() : nullptr) {
  if (client) {
    m_pOwnViewState = new TMapViewState();
    viewState = m_pOwnViewState;
  }
  // A service of the client starts in view mode 4; the default form (a
  // view without a client) in 0, not following the vehicle.
  viewMode = client ? 4 : 0;
  m_LandmarkStores.SetObserver(this);
  m_DisplayedRoutes.Attach(this);
  if (client) client->GetLandmarkStoreMgr().AddListener(this);
  if (m_pSceneMgr) m_pSceneMgr->GetMultiMapMgr().AddObserver(this);
  ShowWatermark();
  if (client) m_LandmarkStores.AddStore(client->GetLandmarkStoreMgr().GetMapDisplayStoreId());
  m_bNotifying = false;
  // The service's own id among the compass feed's consumers.
  static int32 s_nextSensorUserId = 0x100;
  m_nSensorUserId = s_nextSensorUserId++;
}

CMapService::~CMapService() {
  tq7PEmulTimer::CancelCalls(this);
  // The routes drop the drawing state they keep for this view, then the
  // handles go.
  for (int32 i = 0; i < m_DisplayedRoutes.GetCount(); ++i)
    if (CRouteDrawingData* drawing = DrawingOf(m_DisplayedRoutes.Route(i))) drawing->RemoveMapService(this);
  m_DisplayedRoutes.Clear();
  m_DisplayedRoutes.Attach(nullptr);
  if (HasRenderingContext()) DetachRenderingArea();
  if (m_pClient) m_pClient->GetLandmarkStoreMgr().RemoveListener(this);
  m_heldStores.ReleaseAll();
  if (m_pSceneMgr) m_pSceneMgr->GetMultiMapMgr().RemoveObserver(this);
  if (CJSRServer* server = Server()) {
    server->RemoveActiveMapService(this);
    if (server->GetCurrentMapService() == this) SetCurrentEngineMapService(server, nullptr);
  }
  UnlinkEngineMapService(this);
  if (m_nMapId && m_pSceneMgr) m_pSceneMgr->GetMultiMapMgr().ReleaseMap(m_nMapId);
  if (m_pOwnViewState) {
    if (m_pEngine && m_pEngine->GetMapController() == m_pOwnViewState->mapController)
      m_pEngine->SetMapController(nullptr);
    if (m_pSceneMgr) m_pSceneMgr->DiscardViewState(*m_pOwnViewState);
    delete m_pOwnViewState->infoTool;
    delete m_pOwnViewState->mapController;
    m_pOwnViewState->mapController = nullptr;
    delete m_pOwnViewState;
    m_pOwnViewState = nullptr;
  }
  delete m_pRenderStyleMgr;
  m_pRenderStyleMgr = nullptr;
  delete m_pLayerMgr;
  m_pLayerMgr = nullptr;
  if (TLayerHost::Current() == m_pLayerHost) TLayerHost::Current() = nullptr;
  delete m_pLayerHost;
  m_pLayerHost = nullptr;
  delete m_pMarkerOverlays;
  m_pMarkerOverlays = nullptr;
}

int32 CMapService::InitInstance() {
  if (m_pEngine && !m_pEngine->AllResourcesAvailable()) {
    TQ7_LOG(TQ7_LOG_ERROR, "Resource file not found");
    return -36;
  }
  if (!m_pLayerHost) m_pLayerHost = new TLayerHost();
  if (!m_pLayerHost) return -14;
  if (CStaticData::Exists() && CStaticData::GetMapService() == this) TLayerHost::Current() = m_pLayerHost;
  // A colour scheme's fade runs on the engine's clock: without one it would
  // hold the old colours for good.
  m_pLayerHost->clockMs = [] { return uint64(tq7PEmulTimer::Now() / 1000); };
  // the map's own points of interest are shown by the service's selection
  m_pLayerHost->landmarkStores = &m_LandmarkStores;
  // layer names that are not fixed texts come from the scene's UI strings
  if (CSceneMgr* scene = m_pSceneMgr) {
    m_pLayerHost->stringResources = [scene](uint32 id) { return scene->GetUIString(id); };
    // colour and zoom-limit changes redraw the scene
    m_pLayerHost->redraw = [scene](uint32 flags) {
      CEngine* engine = scene->SetRedrawFlags(flags);
      if (!flags && engine) engine->RequestRedraw(1);
    };
    m_pLayerHost->refreshMap = [scene] { scene->RefreshCurrentMap(); };
    m_pLayerHost->updateExtensions = [scene](float altitude) { scene->GetMapResExtMgr().UpdateVisibility(altitude); };
  }
  // the layer visibilities file lies under the application's resource base
  // folders (for reading and for writing)
  for (bool write : {false, true}) {
    tq7PWString base;
    tq7PSystem::GetAppResBasePath(base, tq7PSystem::EResourceType(0), write);
    std::u16string folder(base.GetString() ? base.GetString() : u"");
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder.push_back(u'/');
    (write ? m_pLayerHost->resourceBaseWrite : m_pLayerHost->resourceBase) = folder;
  }
  if (!m_pLayerMgr) m_pLayerMgr = new CLayerMgr(m_pLayerHost);
  if (!m_pLayerMgr || !m_pLayerMgr->Init(true)) return -14;
  // the line widths of every zoom step from the built-in layers
  m_pLayerMgr->UpdateAllWidthsWorkingBuffers();
  if (m_pOwnViewState) m_pOwnViewState->layerMgr = m_pLayerMgr;
  if (!m_pRenderStyleMgr) m_pRenderStyleMgr = new CRenderStyleMgr(m_pLayerHost);
  if (!m_pRenderStyleMgr) return -14;
  // the 3D buildings' zoom limit switches the style's area layers
  m_pLayerHost->renderStyles = m_pRenderStyleMgr;
  if (m_pOwnViewState) m_pOwnViewState->renderStyleMgr = m_pRenderStyleMgr;
  if (!m_pMarkerOverlays) m_pMarkerOverlays = new CMapServiceMarkerOverlayCollection(this);
  if (!m_pMarkerOverlays) return -14;
  // the layers' zoom-limit setters update the view from now on, while the
  // engine has a map controller
  m_pLayerHost->hasMapController = [] {
    CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
    return engine && engine->GetMapController();
  };
  // the style's area names: every kind from the detailed level of the map
  // the scene shows on, coarser tiles only some kinds
  m_pLayerHost->areaLabelThreshold = [] {
    CQTMap* map = CStaticData::Exists() ? CStaticData::GetQTMap() : nullptr;
    return map ? int32(map->GetDepth()) : -1;
  };
  m_pLayerHost->initialised = true;
  return 0;
}

tq7Api::IMapServiceListener* CMapService::SetMapServiceListener(tq7Api::IMapServiceListener* listener) {
  tq7Api::IMapServiceListener* previous = m_pMapServiceListener;
  m_pMapServiceListener = listener;
  return previous;
}

CEngine* CMapService::Engine() const { return m_pEngine; }
CSceneMgr* CMapService::Scene() const { return m_pSceneMgr; }
bool CMapService::IsOnline() const { return m_pEngine && m_pEngine->IsOffboardConnected(); }

void CMapService::Release() {
  if (CJSRServer* server = Server()) server->PurgeMapServiceLabels();
  TQ7_LOG(TQ7_LOG_INFO, "CMapService::Release - %p", static_cast<void*>(this));
  if (m_pClient) m_pClient->ReleaseMapService(this);
}

void CMapService::SetCamera(tq7Api::ICamera* camera) {
  if (CAugReal* ar = m_pSceneMgr ? m_pSceneMgr->GetAugReal() : nullptr) ar->SetCamera(camera);
}

bool CMapService::SetAugmentedRealityMode(bool on, bool flag) {
  if (!m_pContext || !m_pSceneMgr || on == m_bAugmentedRealityMode) return false;
  CMapServiceScope scope(this);
  const int32 switched = m_pSceneMgr->SwitchAugmentedRealityCamera(on, flag ? 1 : 0);
  if (switched != 0) m_bAugmentedRealityMode = on;
  return switched == 1;
}

void* CMapService::QueryInterface(int32 interfaceId) {
  switch (interfaceId) {
    case kMapCustomizationId:
      return static_cast<tq7Api::IMapCustomization*>(&m_Customization);
    case kMapControlsId:
      return static_cast<tq7Api::IMapControls*>(this);
    case kRouteAnimationId:
      return static_cast<tq7Api::IRouteAnimation*>(this);
    case kMapDebugDetailsId:
      return static_cast<tq7Api::IMapDebugDetails*>(this);
    default:
      return nullptr;
  }
}

CMapController* CMapService::Controller() const {
  if (!m_pEngine || !viewState) return nullptr;
  return IsCurrent() ? m_pEngine->GetMapController() : viewState->mapController;
}

// ---------------------------------------------------------------------------
// The rendering area

int32 CMapService::FailAttach(int32 type) {
  TQ7_RAISE(type, 0, kSource);
  const int32 code = type == 7 ? -36 : type == 1 || type == 2 ? -14 : type == 0 ? -15 : -1;
  if (type == 1 || type == 2) ReleaseViewRecord(true);
  if (!IsViewRecordSetUp()) {
    ReleaseViewRecord(false);
    TakeBackContext();
    m_pContext = nullptr;
    if (CJSRServer* server = Server()) SetCurrentEngineMapService(server, nullptr);
  } else {
    DetachRenderingArea();
  }
  return code;
}

int32 CMapService::AttachRenderingArea(tq7Api::IOpenGLContext* area, int32 surfaceOrientation) {
  const int32* rect = area ? area->GetDrawingArea() : nullptr;
  // Sizes below 1 never reach the viewport or the view record.
  if (!rect || rect[2] < 1 || rect[3] < 1) return -15;
  if (m_pEngine && !m_pEngine->AllResourcesAvailable()) return FailAttach(7);
  tq7Api::IOpenGLContext* previous = m_pContext;
  m_pContext = area;
  m_nSurfaceOrientation = surfaceOrientation;
  LendContext(previous);
  const int32 width = rect[2], height = rect[3];
  if (viewState && !IsViewRecordSetUp()) {
    if (!SetUpViewRecord(width, height)) return FailAttach(1);
    if (m_SavedView.zoomLevel == -1) {
      vec2i at;
      if (CMapController* mc = viewState->mapController)
        at = vec2i(mc->GetCamera().GetPosition().x / 32, mc->GetCamera().GetPosition().z / 32);
      SetMapId(at, 0);
    }
  }
  // The view's record carries the surface into the scene whenever the view
  // is loaded.
  if (viewState) viewState->surfaceAttached = true;
  CMapServiceScope scope(this);
  if (m_pSceneMgr) {
    m_pSceneMgr->SetSurfaceAttached(true);
    // The watermark is placed anew on the area's size (a turned device's
    // surface puts it at the new bottom).
    m_pSceneMgr->ResetWatermarkPosition();
  }
  if (m_pEngine) {
    const bool swap = (m_nScreenOrientation & 1) != 0;
    m_pEngine->SetViewport(rect[0], rect[1], swap ? height : width, swap ? width : height);
  }
  if (!previous)
    if (CJSRServer* server = Server()) server->AddAttachedView();
  const bool locked = IsPositionLocked();
  if (m_SavedView.zoomLevel != -1) RestoreSavedView(width, height);
  if (CMapController* mc = Controller()) mc->UpdateView(false);
  if (locked) ShowCurrentPosition(false, nullptr, -1);
  if (m_pSceneMgr) m_pSceneMgr->ForgetZoomValue();
  ApplyPendingSettings();
  TQ7_LOG(TQ7_LOG_INFO, "AttachRenderingArea - MapService(0x%x) - pRenderingArea(0x%x) !",
          uint32(reinterpret_cast<uintptr_t>(this)), uint32(reinterpret_cast<uintptr_t>(area)));
  return 0;
}

void CMapService::SaveView() {
  CMapController* mc = Controller();
  if (!mc || !m_pSceneMgr) return;
  TSavedView& v = m_SavedView;
  tq7ApiImpl::TCoordinates cursor;
  if (GetCursorPosition(cursor) == 0) {
    v.longitude = int32(std::lround(cursor.GetLongitude() * 100000.0));
    v.latitude = int32(std::lround(cursor.GetLatitude() * 100000.0));
  }
  const recti viewport = m_pEngine && m_pEngine->GetRenderer() ? m_pEngine->GetRenderer()->GetViewportRect() : recti();
  const int32 w = viewport.right - viewport.left, h = viewport.bottom - viewport.top;
  const vec2i& c = m_pSceneMgr->GetCursorPosition();
  v.cursorX = w > 0 ? float(c.x) / float(w) : 0.5f;
  v.cursorY = h > 0 ? float(c.y) / float(h) : 0.5f;
  v.zoomLevel = GetZoomLevel();
  v.flatView = mc->IsFlatView() ? 1 : 0;
  v.tilt = float(GetTiltAngle());
  v.heading = mc->GetCamera().GetAngleDegrees(C3DCamera::eAxeY);
  v.cursorMode = m_pSceneMgr->IsCursorVisible();
  v.mapId = m_nMapId;
  v.satelliteMode = m_pSceneMgr->GetSatelliteMode();
  mc->GetScreenLine(v.referencePoints[0], v.referencePoints[1]);
  // The default line follows the screen height: only a given one is kept.
  v.referenceLine = mc->IsScreenLineSet();
  uint32 from = 0, to = 0;
  mc->GetFadeTransparency(from, to);
  v.percentages[0] = uint8(from);
  v.percentages[1] = uint8(to);
}

void CMapService::RestoreSavedView(int32 width, int32 height) {
  CMapServiceScope scope(this);
  TSavedView& v = m_SavedView;
  CInstalledMapsList* installed = m_pSceneMgr ? m_pSceneMgr->GetInstalledMaps() : nullptr;
  const bool byPosition = v.mapId == 0xFFFFFFFFu || !installed || installed->FindMapIndex(v.mapId) == -1;
  if (!byPosition) SetMap(v.mapId);
  if (m_pSceneMgr) m_pSceneMgr->ShowCursor(true);
  const vec2i anchor(int32(std::lround(double(width) * v.cursorX)), int32(std::lround(double(height) * v.cursorY)));
  const tq7ApiImpl::TCoordinates place(v.latitude / 100000.0, v.longitude / 100000.0, 0);
  const double tilt = v.tilt, heading = v.heading;
  SetCenterEx(place, &heading, &tilt, v.zoomLevel, anchor, 0, nullptr);
  SetCursorScreenPosition(anchor, 0);
  if (CMapController* mc = Controller()) {
    if (v.flatView) mc->SetFlatView(false);
    mc->SetHeadingDegrees(v.heading, false, false);
    if (v.referenceLine) mc->SetScreenLine(v.referencePoints[0], v.referencePoints[1]);
    // (The controller takes each percentage's opacity with it.)
    mc->SetFadeTransparency(v.percentages[0], v.percentages[1]);
  }
  if (m_pSceneMgr) {
    m_pSceneMgr->SetSatelliteMode(v.satelliteMode);
    if (!v.cursorMode) m_pSceneMgr->ShowCursor(false);
  }
  v.zoomLevel = -1;
}

void CMapService::DetachRenderingArea() {
  if (!m_pContext) return;
  m_Customization.ResetScaleBarText();
  CJSRServer* server = Server();
  // The view record saved while the surface goes lets go of the marks of
  // the labels it takes (the record is released below: the map's points
  // are labelled afresh by the next view that shows them).
  if (m_pSceneMgr) m_pSceneMgr->SetKeepLabelsOnStop(false);
  {
    CMapServiceScope scope(this);
    SaveView();
  }
  if (IsRendering()) {
    StopRendering();
  } else if (IsCurrent()) {
    DeactivateView();
    if (m_pSceneMgr)
      if (CLabelMgr* labels = m_pSceneMgr->GetLabelMgr()) labels->RemarkLabels();
    // The view's engine state is in its record: the engine lets go of it.
    if (m_pEngine) m_pEngine->ReleaseViewState();
    if (server) SetCurrentEngineMapService(server, nullptr);
    TakeBackContext();
  }
  if (m_pSceneMgr) m_pSceneMgr->SetKeepLabelsOnStop(true);
  ReleaseViewRecord(true);
  if (m_nMapId && m_pSceneMgr) m_pSceneMgr->GetMultiMapMgr().ReleaseMap(m_nMapId);
  m_nMapId = 0;
  m_nPendingMapId = 0;
  m_pProgressListener = nullptr;
  if (server) server->RemoveAttachedView();
  if (!server || server->GetAttachedViews() == 0) {
    // The last area: the renderer lets go of its GL objects, with this
    // area as the context when the scene has none.
    const bool borrowed = m_pSceneMgr && !m_pSceneMgr->GetGLContext();
    if (borrowed) m_pSceneMgr->SetGLContext(m_pContext);
    if (m_pEngine && m_pEngine->GetRenderer()) m_pEngine->GetRenderer()->ResetContext();
    if (borrowed) m_pSceneMgr->SetGLContext(nullptr);
    if (m_pSceneMgr) m_pSceneMgr->SetSurfaceAttached(false);
  }
  TakeBackContext();
  m_pContext = nullptr;
  // The views still attached place their labels again, each in turn.
  if (server) server->PurgeMapServiceLabels();
  TQ7_LOG(TQ7_LOG_INFO, "DetachRenderingArea - MapService %p !", static_cast<void*>(this));
}

void CMapService::ResetRenderingArea() {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  TQ7_LOG(TQ7_LOG_INFO, "ResetRenderingArea - MapService %p!", static_cast<void*>(this));
  const bool borrowed = m_pSceneMgr && !m_pSceneMgr->GetGLContext();
  if (borrowed) m_pSceneMgr->SetGLContext(m_pContext);
  if (m_pEngine && m_pEngine->GetRenderer()) m_pEngine->GetRenderer()->ResetContext();
  if (borrowed) m_pSceneMgr->SetGLContext(nullptr);
  m_bContextResetPending = true;
}

bool CMapService::IsViewRecordSetUp() const { return viewState && viewState->width != 0; }

void CMapService::ReleaseViewRecord(bool keepMapId) {
  if (!keepMapId) {
    if (m_nMapId && m_pSceneMgr) m_pSceneMgr->GetMultiMapMgr().ReleaseMap(m_nMapId);
    m_nMapId = 0;
  }
  if (!m_pOwnViewState) return;
  TMapViewState& v = *m_pOwnViewState;
  if (m_pEngine) {
    if (m_pEngine->GetMapController() == v.mapController) m_pEngine->SetMapController(nullptr);
    m_pEngine->DiscardViewState(v);
  }
  delete v.infoTool;
  v.infoTool = nullptr;
  delete v.mapController;
  v.mapController = nullptr;
  // The record starts again from its defaults, keeping the view's layers.
  const bool shown = viewState == m_pOwnViewState;
  delete m_pOwnViewState;
  m_pOwnViewState = new TMapViewState();
  m_pOwnViewState->layerMgr = m_pLayerMgr;
  m_pOwnViewState->renderStyleMgr = m_pRenderStyleMgr;
  if (shown) viewState = m_pOwnViewState;
}

int32 CMapService::StartRendering(bool playStartUpAnimation, tq7Api::IProgressListener* listener) {
  ShowWatermark();
  if (!m_pContext) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error, Invalid map service");
    return -15;
  }
  if (IsRendering()) return 0;
  CMapService* noted = CurrentService();
  if (playStartUpAnimation) SetProgressListener(listener);
  int32 result = 0;
  {
    CMapServiceScope scope(this);
    NotifyProgressListener(1, 0);
    if (m_bContextResetPending) {
      m_bContextResetPending = false;
      if (m_pEngine && m_pEngine->GetRenderer()) m_pEngine->GetRenderer()->MakeCurrent();
    }
    if (m_pEngine) m_pEngine->StartRendering(playStartUpAnimation ? 1 : 0);
    CJSRServer* server = Server();
    if (server && !server->AddActiveMapService(this)) {
      TQ7_RAISE(1, 0, kSource);
      // The engine's last error tells a refused input from the rest.
      const TEngineStatus* status = CStaticData::Exists() ? CStaticData::GetEngineStatus() : nullptr;
      result = status && status->GetMessageIndex() == 9 ? -36 : -1;
    } else {
      if (UsesCompass(viewMode)) SetCompassConsumer(true);
      m_nRenderingState = 1;
      // The rendering view stays current after the scope.
      if (server) SetCurrentEngineMapService(server, this);
    }
  }
  // The scope's end took the view's overlays (and, without a previous
  // service, its engine state) out again: the view that is current now has
  // them back.
  if (noted == this) {
    if (m_pMarkerOverlays) m_pMarkerOverlays->AttachOverlays();
  } else if (IsCurrent()) {
    ActivateView();
  }
  TQ7_LOG(TQ7_LOG_INFO, "StartRendering - MapService(0x%x)!", uint32(reinterpret_cast<uintptr_t>(this)));
  return result;
}

void CMapService::RenderOneFrame() {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  if (!IsRendering() && m_pEngine && !m_pEngine->IsRenderingActive()) m_pEngine->StartRendering(0);
  RenderFrameNow();
}

void CMapService::StopRendering() {
  if (m_pContext && IsRendering()) {
    CMapService* noted = CurrentService();
    {
      CMapServiceScope scope(this);
      StopMapAnimation();
      // While the surface goes (the scene keeps no labels then), the labels
      // of maps no longer loaded go and the others are marked again.
      if (m_pSceneMgr && !m_pSceneMgr->KeepsLabelsOnStop())
        if (CLabelMgr* labels = m_pSceneMgr->GetLabelMgr()) labels->RemarkLabels();
      if (m_pEngine) m_pEngine->StopRendering();
    }
    if (noted == this || noted == nullptr) {
      // The view's engine state goes back into its record and the engine
      // lets go of it.
      DeactivateView();
      if (m_pEngine) m_pEngine->ReleaseViewState();
      TakeBackContext();
    }
    // (The mode may have been changed without SetViewMode meanwhile.)
    if (m_bCompassConsumer) SetCompassConsumer(false);
    if (CJSRServer* server = Server()) {
      server->RemoveActiveMapService(this);
      if (server->GetCurrentMapService() == this) SetCurrentEngineMapService(server, nullptr);
    }
    m_nRenderingState = 0;
    TQ7_LOG(TQ7_LOG_INFO, "StopRendering - MapService(0x%x)!", uint32(reinterpret_cast<uintptr_t>(this)));
  }
  HideWatermark();
}

void CMapService::SetCompassConsumer(bool on) {
  if (!m_pEngine) return;
  m_pEngine->GetSensorSys().SetCompassUser(on, m_nSensorUserId);
  m_bCompassConsumer = on;
}

int32 CMapService::SetViewport(const int32 rect[4]) {
  if (!m_pContext) return -15;
  if (!rect || rect[2] == 0 || rect[3] == 0) return -15;
  CMapServiceScope scope(this);
  IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!renderer) return -15;
  const bool swap = (m_nScreenOrientation & 1) != 0;
  const int32 w = swap ? rect[3] : rect[2], h = swap ? rect[2] : rect[3];
  // The cursor goes to the centre of the viewport before the change.
  const recti& before = renderer->GetViewportRect();
  if (m_pSceneMgr)
    m_pSceneMgr->SetCursorPosition(vec2i((before.right - before.left) / 2, (before.bottom - before.top) / 2));
  renderer->SetViewport(rect[0], rect[1], w, h, w, h);
  return 0;
}

// ---------------------------------------------------------------------------
// The current view

bool CMapService::IsCurrent() const { return CurrentService() == this; }

void CMapService::SetAsCurrent(int32 mode) {
  if (CJSRServer* server = Server()) SetCurrentEngineMapService(server, this);
  if (m_pEngine && viewState) m_pEngine->LoadViewState(*viewState, mode == 1 ? m_nMapId : 0);
  // Every shown route draws with the state it keeps for this view.
  for (int32 i = 0; i < m_DisplayedRoutes.GetCount(); ++i)
    if (CRouteDrawingData* drawing = DrawingOf(m_DisplayedRoutes.Route(i))) drawing->SetCurrentState(this);
}

CRouteDrawingData* CMapService::DrawingOf(const tq7Api::IRoute* route) {
  const tq7ApiImpl::CRouteImpl* handle = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(route);
  if (!handle || !handle->GetNavService()) return nullptr;
  return handle->GetNavService()->GetRoute(handle->GetRouteIndex());
}

void CMapService::LendContext(tq7Api::IOpenGLContext* previous) {
  if (!m_pSceneMgr || !m_pContext) return;
  tq7Api::IOpenGLContext* now = m_pSceneMgr->GetGLContext();
  // A scene without a context of its own (the host gave none at the start)
  // draws on the rendering area of the view in front; a context the host
  // gave stays.
  if (!now || (m_bLendsContext && now == previous)) {
    m_pSceneMgr->SetGLContext(m_pContext);
    m_bLendsContext = true;
  }
}

void CMapService::TakeBackContext() {
  if (m_bLendsContext && m_pSceneMgr && m_pSceneMgr->GetGLContext() == m_pContext) m_pSceneMgr->SetGLContext(nullptr);
  m_bLendsContext = false;
}

void CMapService::ActivateView() {
  LendContext(nullptr);
  LoadViewFromRecord();
}

void CMapService::PublishPoiFilter() {
  if (!m_pSceneMgr || !IsCurrent()) return;
  const int32 store = CLandmarkStoreMgr::kMapPoiId, first = 256;
  const bool filtered = m_LandmarkStores.IsStoreSelected(store) != 0;
  CMapScene& scene = m_pSceneMgr->GetMapScene();
  for (int32 c = 0; c < CMapScene::kPoiCategories; ++c)
    scene.SetPoiCategoryHidden(uint8(c), filtered && m_LandmarkStores.IsCategorySelected(store, first + c) != 1);
  // the tiles' points of interest culled again by the new filter
  if (CQTMapMgr* map = m_pSceneMgr->GetCurrentMap()) map->RequestRefresh();
  m_pSceneMgr->SetRedrawFlags(3);
}

void CMapService::ApplyCursorShown() {
  IScreenOverlays* overlays = m_pSceneMgr ? m_pSceneMgr->GetScreenOverlays() : nullptr;
  if (overlays && m_nCursorShown >= 0 && IsCurrent()) overlays->SetCursorShown(m_nCursorShown != 0);
}

void CMapService::LoadViewFromRecord() {
  SetAsCurrent(1);
  ApplyCursorShown();
  PublishPoiFilter();
  m_Customization.PublishStyle();
  if (m_pMarkerOverlays) m_pMarkerOverlays->AttachOverlays();
  // A service made without an engine loads its view into the process's
  // engine, with the map it shows (none until it has one).
  if (!m_pEngine)
    if (CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr)
      if (viewState) engine->LoadViewState(*viewState, m_nMapId);
}

void CMapService::DeactivateView() {
  SaveViewToRecord();
}

void CMapService::SaveViewToRecord() {
  CEngine* engine = m_pEngine ? m_pEngine : CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  if (engine && viewState) engine->SaveViewState(*viewState, false);
  if (m_pMarkerOverlays) m_pMarkerOverlays->DetachOverlays();
}

CMapService* CMapService::EnterView() {
  CMapService* previous = CurrentService();
  if (previous == this) return this;
  if (previous) previous->DeactivateView();
  ActivateView();
  return previous;
}

void CMapService::LeaveView(CMapService* previous) {
  if (previous == this) return;
  DeactivateView();
  if (previous) previous->ActivateView();
}

CMapServiceScope::CMapServiceScope(CMapService* service) : m_pService(service), m_pPrevious(CurrentService()) {
  if (m_pPrevious == m_pService) return;
  if (m_pPrevious) m_pPrevious->DeactivateView();
  m_pService->ActivateView();
}

CMapServiceScope::~CMapServiceScope() {
  if (m_pPrevious == m_pService) return;
  m_pService->DeactivateView();
  if (m_pPrevious) m_pPrevious->ActivateView();
}

bool CMapService::ContainsPoint(int32 x, int32 y) {
  const int* area = m_pContext ? m_pContext->GetDrawingArea() : nullptr;
  if (!area) return false;
  return x >= area[0] && y >= area[1] && x - area[0] < area[2] && y - area[1] < area[3];
}

void CMapService::SetSceneMode(uint8 mode) {
  if (mode == m_nSceneMode) return;
  m_nSceneMode = mode;
  RequestRedraw(3);
}

void CMapService::RequestRedraw(uint32 bits) {
  if (IsCurrent()) {
    if (m_pSceneMgr) m_pSceneMgr->SetRedrawFlags(bits);
    return;
  }
  if (!viewState) return;
  viewState->redraw = true;
  viewState->redrawMask |= bits;
}

bool CMapService::GeoToScreen(vec2i& out, CMapService* service, double latitude, double longitude) {
  if (!service) return false;
  CMapServiceScope scope(service);
  const vec2i point(int32(longitude * 100000.0), int32(latitude * 100000.0));
  CEngine* engine = service->m_pEngine;
  CMapController* mc = engine ? engine->GetMapController() : nullptr;
  return mc && mc->GetCamera().TransformToScreen(point, out);
}

// ---------------------------------------------------------------------------
// Map selection and map-data events

bool CMapService::IsNavigationViewShown() const {
  if (!HasRenderingContext()) return false;
  if (IsCurrent()) return m_pSceneMgr && m_pSceneMgr->IsNavigationView();
  return viewState && viewState->navigationView;
}

int32 CMapService::SetMap(uint32 mapId) {
  if (mapId == m_nMapId) return 1;
  CSceneMgr* scene = m_pSceneMgr;
  if (!scene) return 0;
  if (IsNavigationViewShown() && scene->GetNavigationSys().IsGuidanceRunning()) {
    const int32 guided = scene->GetNavigationSys().GetEngineMapId();
    if (guided > 0) {
      mapId = uint32(guided);
      if (mapId == m_nMapId) return 1;
    }
  }
  if (scene->IsMapInstalled(mapId)) {
    m_nPendingMapId = 0;
    CQTMultiMapMgr& maps = scene->GetMultiMapMgr();
    const bool hadMap = m_nMapId != 0;
    if (m_nMapId) {
      // The old map's tiles go with its reference; the scene keeps the
      // tile lists of the current view, a saved view keeps none here.
      maps.ReleaseMap(m_nMapId);
    }
    m_nMapId = mapId;
    if (!maps.CreateMap(mapId)) {
      m_nMapId = 0;
      return 0;
    }
    if (Server() && !IsCurrent()) {
      m_nRemovedMapId = 0;
      return 1;
    }
    scene->SelectMap(mapId);
    // The current view's labels of the old map go with its tiles.
    if (hadMap)
      if (CLabelMgr* labels = scene->GetLabelMgr()) labels->PurgeLabels();
  } else if (IsOnline()) {
    m_nPendingMapId = mapId;
    if (mapId != 0 && HasRenderingContext() && !scene->IsMapInstalled(mapId)) scene->RequestOnlineMap(mapId);
  }
  m_nRemovedMapId = 0;
  return 1;
}

int32 CMapService::RequestPendingMap() {
  if (!HasRenderingContext() || !m_nPendingMapId || !m_pSceneMgr) return 1;
  if (m_pSceneMgr->IsMapInstalled(m_nPendingMapId)) return 1;
  return m_pSceneMgr->RequestOnlineMap(m_nPendingMapId) ? 1 : 0;
}

bool CMapService::GetViewCentre(vec2i& point) {
  if (!m_pSceneMgr) return false;
  if (IsCurrent() || !Server()) return m_pSceneMgr->GetMapCentre(point, false);
  CMapServiceScope scope(this);
  return m_pSceneMgr->GetMapCentre(point, false);
}

void CMapService::SelectMapAtViewCentre() {
  if (!HasRenderingContext() || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  CInstalledMapsList* installed = m_pSceneMgr->GetInstalledMaps();
  if (!installed || installed->GetCount() == 0) return;
  vec2i centre;
  const bool hasCentre = m_pSceneMgr->GetMapCentre(centre, false);
  const uint32 id = MapAtOrFirst(installed, hasCentre ? &centre : nullptr, kReselectRadius);
  // An index the list does not hold names no map.
  if (id < 1 || id == kNoMapRecord) return;
  SetMap(id);
}

void CMapService::OnMapRemoved(uint32 mapId) {
  if (mapId != m_nMapId || mapId == 0) return;
  m_nRemovedMapId = mapId;
  // The reference goes with the map the manager unloads.
  m_nMapId = 0;
}

void CMapService::ReplaceRemovedMap() {
  if (!m_nRemovedMapId) return;
  CInstalledMapsList* installed = m_pSceneMgr ? m_pSceneMgr->GetInstalledMaps() : nullptr;
  if (m_pSceneMgr->IsMapInstalled(m_nRemovedMapId)) {
    SetMap(m_nRemovedMapId);
  } else if (installed && installed->GetCount()) {
    vec2i centre;
    const bool hasCentre = GetViewCentre(centre);
    const uint32 id = MapAtOrFirst(installed, hasCentre ? &centre : nullptr, kReselectRadius);
    if (id >= 1 && id != kNoMapRecord) SetMap(id);
  }
  m_nRemovedMapId = 0;
}

void CMapService::PurgeLabels() {
  if (!HasRenderingContext() || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  if (CLabelMgr* labels = m_pSceneMgr->GetLabelMgr()) labels->PurgeLabels();
}

bool CMapService::HasTile(uint32 mapId, const CQTreeNode* tile) const {
  if (!tile || mapId == 0 || mapId != m_nMapId || !m_pSceneMgr) return false;
  if (Server() && !IsCurrent()) {
    // The tiles its view showed when it was current, by id; only the very
    // object counts.
    if (!viewState) return false;
    const tq7std::vector<TMapViewState::TSavedTile>& saved = viewState->visibleTiles;
    auto at = std::lower_bound(saved.begin(), saved.end(), tile->GetTileId(),
                               [](const TMapViewState::TSavedTile& t, uint32 id) { return t.id < id; });
    for (; at != saved.end() && at->id == tile->GetTileId(); ++at)
      if (at->node == tile) return true;
    return false;
  }
  CQTMapMgr* map = m_pSceneMgr->GetCurrentMap();
  if (!map || map->GetMapId() != mapId) return false;
  // The list is ordered by tile id.
  const CQTMap::TQTNodeVector& tiles = map->GetVisibleTiles();
  uint32 low = 0, high = tiles.size();
  while (low < high) {
    const uint32 mid = low + (high - low) / 2;
    if (tiles[mid]->GetTileId() < tile->GetTileId())
      low = mid + 1;
    else
      high = mid;
  }
  return low < tiles.size() && tiles[low] == tile;
}

bool CMapService::WasLayer16Visible() const { return viewState && viewState->layer16Visible; }

int32 CMapService::GetMapDataState(int32 mode) {
  const bool online = IsOnline();
  if (mode != 1) return online ? 1 : 2;
  if (online) return 0;
  CInstalledMapsList* installed = m_pSceneMgr ? m_pSceneMgr->GetInstalledMaps() : nullptr;
  vec2i centre;
  uint32 id = 0xFFFFFFFFu;
  if (installed && GetViewCentre(centre)) {
    const int32 index = installed->FindMapAtPosition(centre, kDataStateRadius);
    if (index >= 0) id = installed->GetMapId(index);
  }
  return id != 0xFFFFFFFFu && id == m_nMapId ? 0 : 2;
}

void CMapService::NotifyMapDataState(int32 mode) {
  if (!m_pMapServiceListener) return;
  const int32 state = GetMapDataState(mode);
  if (m_bNotifying) return;
  m_bNotifying = true;
  m_pMapServiceListener->OnFrameRendered(state);
  if (m_nDataNotificationState == 2) OnMapDataChanged(nullptr, 0, 0);
  m_bNotifying = false;
}

void CMapService::OnMapDataChanged(const recti* area, int32 flag, int32 mode) {
  CSceneMgr* scene = m_pSceneMgr;
  if (!scene) return;
  CMapServiceScope scope(this);
  const bool satellite = (scene->GetSatelliteMode() & 6) != 0;
  const bool online = IsOnline();
  if (!satellite && flag != 0) return;
  CMapController* mc = m_pEngine ? m_pEngine->GetMapController() : nullptr;
  // No area counts as visible, so a state of 1 can still reach 2.
  const bool visible = !area || (mc && mc->IsRectVisible(*area, false));
  if (m_pMapServiceListener) {
    if (mode == 1) {
      if (area && visible && m_nDataNotificationState == 0) m_nDataNotificationState = 2;
    } else {
      bool missing;
      bool decided = false;
      if (area && !visible && m_nRenderingState >= 1 && m_nDataNotificationState != 1) {
        decided = true;  // nothing to tell
      }
      if (!decided) {
        CQTMapMgr* drawing = scene->GetCurrentMap();
        if (!area && m_nDataNotificationState != 2)
          missing = true;
        else if (scene->IsGlobeMode() || !drawing)
          missing = false;
        else
          missing = !drawing->AreVisibleTilesLoaded();
        // Satellite squares without their data: squares of the view that
        // have neither their data nor a record in their zone file (offline,
        // never stored), or squares asked for and not yet arrived.
        CSatelliteData* imagery = scene->GetWorldMap().satellite.get();
        const bool satelliteMissing =
            satellite && imagery && (!imagery->AreSquaresStored() || !imagery->Pending().empty());
        bool stop = false;
        if (drawing && online) {
          if (drawing->AreVisibleTilesLoaded()) {
            if (m_nDataNotificationState == 1 && visible) {
              m_nDataNotificationState = 2;
              stop = true;
            } else {
              m_nDataNotificationState = 0;
            }
          } else {
            m_nDataNotificationState = 1;
          }
        } else {
          m_nDataNotificationState = 0;
        }
        if (stop) return;
        m_pMapServiceListener->OnMapDataStatus(missing || satelliteMissing ? (online ? 1 : 2) : 0);
      }
    }
  }
  if (m_nRenderingState >= 1) scene->SetRedrawFlags(3);
}

// ---------------------------------------------------------------------------
// Observers

void CMapService::Redraw() {
  if (!HasRenderingContext()) return;
  if (IsCurrent()) {
    RequestRedraw(3);
    return;
  }
  CMapServiceScope scope(this);
  RequestRedraw(3);
}

void CMapService::ResetLanguage() {
  Redraw();
}

void CMapService::OnLandmarkStoreUpdated(int32 storeId) {
  if (!HasRenderingContext() || !m_LandmarkStores.IsStoreSelected(storeId)) return;
  Redraw();
}

void CMapService::OnRoutesChanged() {
  if (!HasRenderingContext()) return;
  CMapServiceScope scope(this);
  if (m_pSceneMgr) m_pSceneMgr->SetRoutesDisplayed(true);
  RequestRedraw(3);
}

void CMapService::OnRouteRemoved(const tq7ApiImpl::CRouteImpl* route) {
  if (!HasRenderingContext()) return;
  CMapServiceScope scope(this);
  if (route) {
    if (CRouteDrawingData* drawing = DrawingOf(route))
      if (CLabelMgr* labels = m_pSceneMgr ? m_pSceneMgr->GetLabelMgr() : nullptr)
        labels->RemoveWaypointLabels(drawing, nullptr);
    if (viewState && viewState->infoTool) {
      ::CRouteImpl picked;
      picked.index = int32(route->GetRouteIndex());
      viewState->infoTool->RemoveRoute(&picked);
    }
  }
  if (m_pSceneMgr && m_DisplayedRoutes.GetCount() == 0) m_pSceneMgr->SetRoutesDisplayed(false);
  RequestRedraw(3);
}

void CMapService::OnLandmarkAdded(int32, int32) { Redraw(); }
void CMapService::OnCategoriesChanged() {
  m_heldStores.Sync(m_pClient ? &m_pClient->GetLandmarkStoreMgr() : nullptr, m_LandmarkStores);
  Redraw();
}
void CMapService::OnCategoryRemoved(CJSRLandmarkCategoryRecord*) {
  m_heldStores.Sync(m_pClient ? &m_pClient->GetLandmarkStoreMgr() : nullptr, m_LandmarkStores);
  if (!HasRenderingContext()) return;
  PurgeLabels();
  Redraw();
}
void CMapService::OnStoreItemRemoved(int32, int32) { RequestRedraw(3); }
void CMapService::OnStoreAdded(int32) { RequestRedraw(3); }
void CMapService::OnStoreRemoved(int32) { RequestRedraw(3); }

void CMapService::OnStoreItemUpdated(int32 storeId, int32 itemId) {
  // The drawn landmark items are the landmarks resource's while this view
  // is current (the changed landmark is read again into its item, and only
  // a refreshed item redraws); the view's saved state keeps only the
  // resource's visibility, so a shown store's change waits there as a
  // redraw of exactly reason 3.
  if (!HasRenderingContext() || !m_pSceneMgr) return;
  if (IsCurrent()) {
    if (!RefreshLandmarkItem(storeId, itemId)) return;
    m_pSceneMgr->SetRedrawFlags(3);
  } else if (viewState && m_LandmarkStores.IsStoreSelected(storeId)) {
    viewState->redraw = true;
    viewState->redrawMask = 3;
  }
}

bool CMapService::RefreshLandmarkItem(int32 storeId, int32 itemId) {
  CLandmarkRes* res = static_cast<CLandmarkRes*>(m_pSceneMgr->GetMapResExtMgr().GetResource(CLandmarkRes::kKind));
  CLandmarkItem* item = res ? res->FindItem(itemId, storeId) : nullptr;
  if (!item || !m_pClient) return false;
  tq7Api::ILandmarkStoreManager& stores = m_pClient->GetLandmarkStoreMgr();
  // A store the manager does not know (any more) leaves the item as drawn.
  tq7Api::ILandmarkStore* store = stores.OpenLandmarkStore(storeId);
  if (!store) return false;
  CJSRLandmark landmark;
  const bool read = store->GetLandmark(landmark, itemId) == 0;
  if (read) item->InitItem(landmark, storeId);
  stores.ReleaseLandmarkStore(store);
  return read;
}
