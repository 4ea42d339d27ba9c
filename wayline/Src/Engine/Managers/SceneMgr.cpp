// The scene manager's life, start-up, per-view state, map choice and small
// services.
#include "Engine/Managers/SceneMgr.h"

#include <InstalledMapsListener.h>
#include <OffboardListener.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/Managers/SceneCityModels.h"
#include "Platform/Streams/MemStream.h"
#include "Engine/Managers/SceneHeldActions.h"
#include "Engine/Managers/SceneLabelKinds.h"
#include "Engine/Managers/SceneRoadLabels.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/StringRes/LanguageFile.h"
#include "Icon/IconService.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace {
// Gives null for a null label manager, so HandWaypointRelay() and GetNavigationService() can pass
// on whatever they hold, and a null clears the service's link.
IRouteWaypointLabels* WaypointRelay(CLabelMgr* labels) { return labels ? labels->GetWaypointRelay() : nullptr; }

// The navigation service (when there is one) reaches the label manager's
// waypoint labels through labels (null: none).
void HandWaypointRelay(CSceneMgr& scene, CLabelMgr* labels) {
  // A navigation service that is not found here gets its relay later:
  // CSceneMgr::GetNavigationService() sets waypointLabels anew each time it hands the service out.
  CJSRServer* server = scene.GetJSRServer();
  if (CNavigationService* nav = server && server->GetClient() ? server->GetClient()->GetNavigationService(false) : nullptr)
    nav->waypointLabels = WaypointRelay(labels);
}
}  // namespace

// The text goes in as an argument of "%s", so a percent sign in a message is printed and not read
// as a format.
void CSceneMgr::Log(const char* text) {
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, "CSceneMgr", kLogPath, 0, "E").Write("%s", text);
}

// Connects the parts and opens no map or folder; that is left to Init(). The map scene gets the
// addresses of this object's own members, so nothing has to be released for them, but the scene
// must stay at one address for as long as the map scene uses them.
CSceneMgr::CSceneMgr(CEngine* engine, int32 stringArgument)
    : m_mapScene(u""), m_uiStrings(stringArgument), m_resStrings(stringArgument), m_pEngine(engine) {
  tq7PSystem::GetCurrentLanguage(m_language);
  m_mapScene.SetMapLanguage(m_language);
  m_mapScene.SetBuildingsLoader(&m_buildingsLoader);
  m_mapScene.SetTileViews(&m_buildingsLoader);
  m_mapScene.SetTileArrivals(&m_tileArrivals);
  m_mapScene.SetRedrawSink(&m_sceneRedraw);
  m_mapScene.SetVehicleFix(&m_vehicleFix);
  m_mapScene.SetRouteTiles(&m_routeTiles);
  m_mapResExtScene.SetOwnLoader(&m_buildingsLoader);
  m_horizon.SetView(&m_skyView);
  for (auto& cache : m_geometry.smallCache)
    for (auto& entry : cache) entry.x = int32(0x80000001u);
  for (auto& cache : m_geometry.largeCache)
    for (auto& entry : cache) entry.x = int32(0x80000001u);
  // One source serves the whole process, so a scene made later takes the place of this one. The
  // destructor allows for that by comparing before it clears.
  TQ7SetCountryNameSource(&m_countryNames);
  m_pLabelSource = MakeSceneLabelSource(this);
}

// The order matters: the timer calls and the info tool lose their way back to the scene first,
// then Release() deletes the label manager and the maps. The road label host, the label pass host
// and the label source go last, so they outlive the label manager.
CSceneMgr::~CSceneMgr() {
  // Withdraws the country names only if they are still this scene's. Clearing without the test
  // would take away the source of a scene made after this one.
  if (TQ7GetCountryNameSource() == &m_countryNames) TQ7SetCountryNameSource(nullptr);
  // Deferred redraw requests must not reach a scene that is gone.
  tq7PEmulTimer::CancelCalls(this);
  // the info tool belongs to the view state and may outlive the scene
  if (m_pInfoTool) m_pInfoTool->SetHost(nullptr);
  Release();
  // The imagery's cache leaves the storage's list while both still exist; as members, they are
  // destroyed only after this body has ended.
  if (m_worldMap.satellite) m_onlineDataStorage.UnregisterStorage(&m_worldMap.satellite->Cache());
  delete m_pRoadLabelHost;
  delete m_pLabelPassHost;
  delete m_pLabelSource;
}

const wchar* CSceneMgr::TCountryNames::GetCountryName(uint32 stringId) {
  // Without a language file the strings give their placeholder, and an id
  // outside the file an empty text: neither names the country.
  const wchar* text = m_strings.GetLocalizedString(stringId);
  // The placeholder is recognised by its address, not by its characters, so a copy of the text
  // would pass as a country name.
  if (!text || !*text || text == CLanguageFile::PlaceholderText()) return nullptr;
  return text;
}

// Made at the first request and then kept until the destructor; Release() does not delete it, and
// the caller must not either. The label pass host below is handled in the same way.
CSceneRoadLabelHost* CSceneMgr::GetRoadLabelHost() {
  if (!m_pRoadLabelHost) m_pRoadLabelHost = new CSceneRoadLabelHost(this);
  return m_pRoadLabelHost;
}

ILabelPassHost* CSceneMgr::GetLabelPassHost() {
  if (!m_pLabelPassHost) m_pLabelPassHost = new CScenePassHost(this);
  return m_pLabelPassHost;
}

// The label manager becomes the scene's own, and Release() deletes it. Everything that points to
// the label manager is set here: the map scene's label sink, the navigation service's waypoint
// relay and the info tool's link. With null, the sink and the relay are cleared.
void CSceneMgr::SetLabelMgr(CLabelMgr* labelMgr) {
  m_pLabelMgr = labelMgr;
  m_mapScene.SetLabelSink(labelMgr);
  HandWaypointRelay(*this, labelMgr);
  ConnectInfoTool();
}

// Called when either side changes, by SetLabelMgr() for a new label manager and by
// RestoreViewState() for another view's info tool, so the two may come in any order. A null info
// tool is passed on too, which takes the old one away from the label manager.
void CSceneMgr::ConnectInfoTool() {
  if (m_pInfoTool) m_pInfoTool->SetHost(&m_infoToolHost);
  if (m_pLabelMgr) m_pLabelMgr->SetInfoTool(m_pInfoTool);
}

void CSceneMgr::RaiseLabelRefreshDeadline(int64 untilMs) {
  if (m_pEngine) m_pEngine->RaiseLabelRefreshDeadline(untilMs);
}

void CSceneMgr::TInfoToolHost::PickOverlays(CInfoToolMgr& tool) {
  C3DCamera* camera = m_pScene->GetCamera();
  if (m_pScene->m_pMapOverlays && camera) m_pScene->m_pMapOverlays->Pick(&tool, GetCursor(), *camera);
}

void CSceneMgr::TInfoToolHost::CollectExtensionLandmarks(const recti& mapBox, CInfoToolMgr& tool) {
  CMapResExtMgr& extras = m_pScene->m_mapResExtMgr;
  CJSRServer* server = m_pScene->GetJSRServer();
  CJSRClient* client = server ? server->GetClient() : nullptr;
  if (!client || !extras.CanPick()) return;
  // The box comes in map units and the pick works in world units, 32 to one map unit: a left edge
  // of 1000 becomes 32000.
  const recti pick(mapBox.left * 32, mapBox.top * 32, mapBox.right * 32, mapBox.bottom * 32);
  // The icon rectangle with its margin for named places; on the screen
  // metrics' variant, the marker-sized one for places with the default icon
  // once the marker has a size (an empty rectangle holds no place: the tap's
  // box tests them then).
  recti names, plain;
  tool.GetObjectIconRect(m_pScene, names, false, true);
  const bool marker = GetDeviceKind() == 48 && tool.GetMarkerPixelSize() > 0;
  if (marker) tool.GetObjectIconRect(m_pScene, plain, true, false);
  tq7std::vector<CLandmarkItem*> items;
  extras.Pick(pick, &names, marker ? &plain : nullptr, tool.GetPickCount(), items);
  for (CLandmarkItem* item : items) {
    CJSRLandmark landmark;
    // An item counts only when FillInfo() returns 0; others are left out without an error. The
    // store id is set afterwards, from the item itself, and the tool gets the local landmark, not
    // the item.
    if (item->FillInfo(client->GetLandmarkStoreMgr(), landmark) == 0) {
      landmark.SetStoreId(item->GetStoreId());
      tool.AddLandmark(landmark);
    }
  }
}

// Without a camera the answer is false and world keeps its old content, so a caller must test the
// result before using the point.
bool CSceneMgr::TInfoToolHost::ScreenToWorld(const vec2& screen, vec2i& world) {
  C3DCamera* camera = m_pScene->GetCamera();
  return camera && camera->TransformToWorldS(screen, world, 0);
}

bool CSceneMgr::TInfoToolHost::WorldToScreen(const vec2i& world, vec2& screen) {
  C3DCamera* camera = m_pScene->GetCamera();
  return camera && camera->TransformToScreenS(world, screen);
}

vec2i CSceneMgr::TInfoToolHost::GetMapCentre() {
  // the scene's centre is in map units, the info tool's in world units
  vec2i centre;
  return m_pScene->GetMapCentre(centre, false) ? centre * 32 : vec2i(0, 0);
}

float CSceneMgr::TInfoToolHost::GetDensity() {
  IEngineRenderer* r = m_pScene->GetRenderer();
  return r ? float(r->GetDensityFactor()) : 1.0f;
}

bool CSceneMgr::TInfoToolHost::IsLargeSymbolMode() {
  return m_pScene->m_pLabelMgr && m_pScene->m_pLabelMgr->IsLargeSymbolMode();
}

// Takes down what Init() built, in an order where users go before the things they use: the map
// scene drops each pointer before its object is deleted. Each deleted pointer is set to null, so
// when the destructor calls this after an earlier call, nothing is deleted twice.
void CSceneMgr::Release() {
  delete m_pAugReal;
  m_pAugReal = nullptr;
  m_bInitialised = false;
  m_mapScene.SetInstalledMaps(nullptr);
  m_mapScene.SetOnlineStorage(nullptr);
  delete m_pInstalledMaps;
  m_pInstalledMaps = nullptr;
  delete m_pColorSchemes;
  m_pColorSchemes = nullptr;
  m_mapScene.SetLabelSink(nullptr);
  delete m_pLabelMgr;
  m_pLabelMgr = nullptr;
  // The navigation service is not the scene's and lives on, so it must lose the relay it got from
  // the label manager deleted just above. The server is reached through the engine, which must
  // therefore still exist if the scene has one.
  HandWaypointRelay(*this, nullptr);
  delete m_pSurfaceRenderer;
  m_pSurfaceRenderer = nullptr;
  // The city models were built on their host, so they are deleted before it.
  delete m_pCityModels;
  m_pCityModels = nullptr;
  delete m_pCityModelsHost;
  m_pCityModelsHost = nullptr;
  delete m_pHeldActions;
  m_pHeldActions = nullptr;
  ReleaseLayersDefaultData();
  ReleaseAllMaps();
  delete m_pMapOverlays;
  m_pMapOverlays = nullptr;
}

// ---------------------------------------------------------------------------
// IUIString

void CSceneMgr::GetLanguage(TLanguageCode& out, bool insist) {
  out = m_language;
  (void)insist;
}

void CSceneMgr::GetResourceLanguage(TLanguageCode& out) { out = m_language; }

const wchar* CSceneMgr::GetUIString(uint32 id) { return m_uiStrings.GetString(id); }

// ---------------------------------------------------------------------------
// Data folders

bool CSceneMgr::GetStringFolder(tq7PWString& out) {
  // Unlike the maps and the colour schemes, the strings are looked for under one base path only;
  // there is no second try.
  if (tq7PSystem::GetAppResBasePath(out, tq7PSystem::ertRootA, false) == tq7PSystem::ertNone) return false;
  return tq7PFiles::AppendPath(out, u"Data\\StringRes\\") != 0;
}

bool CSceneMgr::GetMapsFolder(tq7PWString& out) {
  // The second lookup runs only if the first found nothing, so a path found with true stays in
  // out. False is returned when both fail.
  if (tq7PSystem::GetAppResBasePath(out, tq7PSystem::ertRootB, true) == tq7PSystem::ertNone &&
      tq7PSystem::GetAppResBasePath(out, tq7PSystem::ertRootB, false) == tq7PSystem::ertNone)
    return false;
  return tq7PFiles::AppendPath(out, u"Data\\Maps\\") != 0;
}

bool CSceneMgr::GetColorSchemesFolder(tq7PWString& out) const {
  uint32 variant = tq7Platform::GetAppVariant();
  // Variant 0x00300010 has 16 in its low half and 0x300000 in its high half, so preferCard is
  // false and both lookups below ask the same question. For other variants the first lookup is
  // made with true and the second is the fallback.
  bool preferCard = !((variant & 0xFFFF) == 16 && (variant & 0xFFFF0000u) == 0x300000);
  if (tq7PSystem::GetAppResBasePath(out, tq7PSystem::ertRootB, preferCard) == tq7PSystem::ertNone &&
      tq7PSystem::GetAppResBasePath(out, tq7PSystem::ertRootB, false) == tq7PSystem::ertNone)
    return false;
  return tq7PFiles::AppendPath(out, u"Data\\ColorSchemes\\") != 0;
}

// ---------------------------------------------------------------------------
// Start-up

bool CSceneMgr::Init() {
  // The steps build on each other: the online storage comes first because the map scene, the
  // satellite data and the overlays use it, and the strings come before the colour schemes, which
  // take them. A failed step returns false at once and leaves what was made so far in the members,
  // where Release() finds it. Without a services manager the progress reports do nothing.
  tq7Api::CServicesManager* manager = m_pEngine ? m_pEngine->GetServicesManager() : nullptr;
  auto progress = [manager](int32 value) {
    if (manager) manager->SetInitProgress(value);
  };
  progress(23);
  m_onlineDataStorage.SetHost(&m_onlineStorageHost);
  if (!m_onlineDataStorage.Init()) {
    Log("Online data manager initialization failed");
    return false;
  }
  m_onlineDataStorage.RegisterExtension(u"*.dat1");
  CSatelliteData::RegisterFileMask(m_onlineDataStorage);
  m_mapScene.SetOnlineStorage(&m_onlineDataStorage);
  // Maps open from the online data folder the storage chose, where the
  // installed maps list puts the map files of the regions it loads.
  m_mapScene.SetOnlineDataFolder(m_onlineDataStorage.GetPath().GetString());
  tq7PWString strings;
  GetStringFolder(strings);
  m_resStrings.SetLanguageFolder(strings.GetString());
  // The UI strings are required: if their folder cannot be set, start-up ends here, and error code
  // -36 is recorded when the static data exist.
  if (!m_uiStrings.SetLanguageFolder(strings.GetString())) {
    Log("String resources manager initialization failed!");
    if (TEngineStatus* status = CStaticData::Exists() ? CStaticData::GetEngineStatus() : nullptr)
      status->SetErrorCode(-36);
    return false;
  }
  tq7PWString maps;
  GetMapsFolder(maps);
  progress(25);
  m_pInstalledMaps = CInstalledMapsList::Create(&m_installedMapsHost, maps);
  if (!m_pInstalledMaps) {
    Log("Init of the list with installed maps failed!");
    return false;
  }
  // The map scene only borrows the list. Release() therefore hands it null before deleting the
  // list.
  m_mapScene.SetInstalledMaps(m_pInstalledMaps);
  progress(27);
  // A failed reload is logged and start-up goes on with the list as it is; only a list that could
  // not be created ends it.
  if (!m_pInstalledMaps->Reload(true, nullptr)) Log("Loading of the installed map names failed!");
  tq7PWString schemes;
  GetColorSchemesFolder(schemes);
  m_pColorSchemes = CInstalledColorSchemesList::Create(schemes, &m_uiStrings);
  if (!m_pColorSchemes) {
    Log("Init of the list with installed color schemes failed!");
    return false;
  }
  m_pColorSchemes->Reload();
  UpdateMapCentreDefault(false);
  // ReleaseAllMaps() ends with the multi map manager's Init(), so it stands before the sizing of
  // that manager's file caches.
  ReleaseAllMaps();
  if (!GetMultiMapMgr().ResizeFileCaches(50, 10)) return false;
  if (!InitWorldMap()) {
    Log("World map init failed!");
    return false;
  }
  MakeSurfaceRenderer();
  uint32 variant = tq7Platform::GetAppVariant();
  // The compass is set up only when there are screen overlays. InitCompass() gets false for
  // variants with 48 in their low 16 bits and true for the others.
  if (m_pScreenOverlays && !m_pScreenOverlays->InitCompass((variant & 0xFFFF) != 48)) {
    Log("Compass renderer init failed");
    return false;
  }
  if (!InitLayersDefaultData()) {
    Log("Layers manager init default data failed");
    return false;
  }
  m_pAugReal = new CAugReal(this);
  if (!m_pAugReal || !m_pAugReal->Init()) {
    Log("Init(): Failed initializing m_pAugReal!");
    return false;
  }
  m_pMapOverlays = new COverlayQuadtreesManager();
  if (!m_pMapOverlays || !m_pMapOverlays->Init(&m_onlineDataStorage)) {
    Log("Init(): Failed allocating m_pMapOverlays!");
    return false;
  }
  // SetCityModelsRenderer() may have made the host before Init() ran, with a renderer already in
  // it. A second host would lose that renderer, so one is made only if none is there.
  if (!m_pCityModelsHost) m_pCityModelsHost = new CSceneCityModelsHost(this);
  if (m_pCityModelsHost && !m_pCityModels) m_pCityModels = new CCityModels(m_pCityModelsHost);
  // Set after the last step, so a start-up that stopped halfway does not count as initialised.
  m_bInitialised = true;
  return true;
}

bool CSceneMgr::InitWorldMap() { return m_worldMap.Init(&m_worldMapHost, &m_worldDataHost, &m_globeHost); }

bool CSceneMgr::LateInit() {
  // To be called once Init() has made the world map. The steps stop at the first failure; the
  // horizon and the navigation instructions are optional and are passed over when their objects
  // are missing.
  if (!m_worldMap.LateInit()) {
    Log("World map late init failed!");
    return false;
  }
  // the sky draws on the screen overlays' renderer
  if (m_pScreenOverlays) m_pScreenOverlays->InitHorizon(m_horizon);
  if (!m_navSys.GetArrow()->LateInit(&m_navSys)) {
    Log("CNavigationArrow LateInit failed");
    return false;
  }
  if (m_pNavInstructions && !m_pNavInstructions->Initialize()) {
    Log("CNavInstructionsRenderer Initialize failed");
    return false;
  }
  return true;
}

bool CSceneMgr::InitExtras() {
  // If resource 3 is already there, the extras count as set up and are not initialised again. A
  // failure is only logged and the method still returns true, so the engine starts without the
  // extras.
  if (!m_mapResExtMgr.GetResource(3) && !m_mapResExtMgr.Init()) Log("Error initializing extras databases");
  return true;
}

bool CSceneMgr::InitNavSys(void* prompt) {
  // The cast from void* checks and adjusts nothing, so the caller must have passed exactly an
  // IPrompt pointer. A pointer to a derived class has to be converted to IPrompt before it becomes
  // void*.
  if (!m_navSys.Init(this, static_cast<tq7Api::Audio::IPrompt*>(prompt))) {
    Log("initNavSys: failed navigation sys initialization!");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Per view

bool CSceneMgr::CreateViewState(TMapViewState& record, uint32 width, uint32 height) {
  // Fills a new record and does not make it current; that is the work of RestoreViewState(). The
  // first centre is the middle of the view, halved downwards: a width of 1081 gives 540. Besides
  // the record, the scene's own stored view for augmented reality and its zoom value are reset.
  record.mapCentre.x = int32(width >> 1);
  record.mapCentre.y = int32(height >> 1);
  record.cursorVisible = false;
  record.zoomAction = TKeyAction();
  record.moveAction = TKeyAction();
  // 4 for moving and 8 for turning are the values at rest, the same ones that StopMoveAction() and
  // StopTurnAction() put back.
  record.moveAction.value = 4;
  record.turnAction = TKeyAction();
  record.turnAction.value = 8;
  record.dragging = false;
  record.cameraCommands = 0;
  record.showMapLayers = false;
  record.mapModeChosen = false;
  record.mapScale = 0.0;
  record.redrawMask = 0;
  record.arFade = false;
  // FLT_MAX means that nothing is stored. SwitchAugmentedRealityCamera() tests for it when it goes
  // back to the map and then uses default values.
  m_storedArView[0] = m_storedArView[1] = FLT_MAX;
  // The satellite mode is read from the record as the caller passed it. Imagery is started before
  // the info tool is made, so a failure here leaves no tool behind.
  if ((record.satelliteMode & 3u) && !StartImagery()) return false;
  CInfoToolMgr* info = new CInfoToolMgr(m_pEngine);
  if (!info) return false;
  info->SetHost(&m_infoToolHost);
  // The record holds the info tool, and the scene starts to use it only when RestoreViewState()
  // copies the pointer.
  record.infoTool = info;
  m_fZoomValue = 0.0f;
  // a new view's sky: on, nothing computed yet
  record.horizon = THorizonState();
  return true;
}

void CSceneMgr::SaveViewState(TMapViewState& record, bool flag) {
  // A capture for a new view takes the label geometry only: the label items
  // stay the current view's record's alone (two records naming the same
  // items would leave one of them naming deleted ones once the other view
  // clears its labels).
  if (m_pLabelMgr) m_pLabelMgr->SaveLabelState(record.labels, flag);
  // A capture for a new view (flag) takes the landmarks' visibility only:
  // the items stay the current view's.
  if (auto* landmarks = static_cast<CLandmarkRes*>(m_mapResExtMgr.GetResource(CLandmarkRes::kKind)))
    landmarks->SaveState(record.landmarks, flag);
  m_mapResExtMgr.SaveState(record.extensions, flag);
  if (CTrafficManager* traffic = GetCurrentMap() ? GetCurrentMap()->GetTrafficManager() : nullptr) {
    // The slot is made at the first save or restore that finds a traffic manager; a record that
    // never met one stays without it.
    if (!record.trafficCulling) record.trafficCulling = std::make_shared<TOverlayCullingSlot>();
    if (record.trafficCulling) traffic->SaveViewState(*record.trafficCulling, flag);
  }
  record.showMapLayers = m_bShowMapLayers;
  record.mapModeChosen = m_bMapModeChosen;
  record.satelliteMode = m_nSatelliteMode;
  record.zoomAction = m_zoomAction;
  record.moveAction = m_moveAction;
  record.turnAction = m_turnAction;
  record.dragging = m_bDragging;
  record.mapCentre = m_ptMapCentre;
  record.cursorVisible = m_bCursorVisible;
  record.mapScale = m_dMapScale;
  record.redrawMask = m_nRedrawMask;
  record.arFade = m_bArFade;
  record.storedArView[0] = m_storedArView[0];
  record.storedArView[1] = m_storedArView[1];
  m_worldMap.SaveState(record.worldMap);
  record.visibleTiles.clear();
  if (CQTMapMgr* map = GetCurrentMap()) {
    // 1 says that a map was current and the tile list was taken from it, even if that list is
    // empty; 0 says that there was no map.
    record.visibleNodes = 1;
    for (const CQTreeNode* tile : map->GetVisibleTiles())
      if (tile) record.visibleTiles.push_back(TMapViewState::TSavedTile{tile->GetTileId(), tile});
    // Sorted by tile id, so the list does not depend on the order in which the map keeps its
    // visible tiles. The tile pointers are borrowed from the map and hold only while it keeps
    // those tiles.
    std::sort(record.visibleTiles.begin(), record.visibleTiles.end(),
              [](const TMapViewState::TSavedTile& a, const TMapViewState::TSavedTile& b) { return a.id < b.id; });
    record.layer16Visible = m_pLayerMgr && m_pLayerMgr->IsVisible(3, 16);
  } else {
    record.visibleNodes = 0;
  }
  m_horizon.Save(record.horizon, false);
  m_navSys.SaveState(&record);
  record.geometry = m_geometry;
  // A new view starts without the navigation view and the display switch.
  record.navigationView = !flag && m_bNavigationView;
  record.navigationViewRequest = flag ? 0 : m_nNavigationViewRequest;
  record.displaySwitch = !flag && m_bDisplaySwitch;
}

void CSceneMgr::RestoreViewState(TMapViewState& record) {
  if (m_pLabelMgr) m_pLabelMgr->RestoreLabelState(record.labels);
  // The landmarks' own view part comes after the resources' bytes, so that
  // it is the record's visibility they show.
  m_mapResExtMgr.RestoreState(record.extensions);
  if (CTrafficManager* traffic = GetCurrentMap() ? GetCurrentMap()->GetTrafficManager() : nullptr) {
    if (!record.trafficCulling) record.trafficCulling = std::make_shared<TOverlayCullingSlot>();
    if (record.trafficCulling) traffic->RestoreViewState(*record.trafficCulling);
  }
  if (auto* landmarks = static_cast<CLandmarkRes*>(m_mapResExtMgr.GetResource(CLandmarkRes::kKind)))
    landmarks->LoadState(record.landmarks);
  m_bShowMapLayers = record.showMapLayers;
  m_bMapModeChosen = record.mapModeChosen;
  m_nSatelliteMode = record.satelliteMode;
  m_zoomAction = record.zoomAction;
  m_moveAction = record.moveAction;
  m_turnAction = record.turnAction;
  m_bDragging = record.dragging;
  m_ptMapCentre = record.mapCentre;
  m_bCursorVisible = record.cursorVisible;
  m_dMapScale = record.mapScale;
  m_nRedrawMask = record.redrawMask;
  m_bArFade = record.arFade;
  m_storedArView[0] = record.storedArView[0];
  m_storedArView[1] = record.storedArView[1];
  m_worldMap.RestoreState(record.worldMap);
  // The tool has to be in place before ConnectInfoTool(), which gives it its host and hands it to
  // the label manager.
  m_pInfoTool = record.infoTool;
  ConnectInfoTool();
  // SaveViewState() does not write these managers or the surface flag: they belong to the record's
  // view. The scene only borrows the managers, and ReleaseViewState() drops them without deleting
  // them.
  m_pLayerMgr = record.layerMgr;
  m_pRenderStyleMgr = record.renderStyleMgr;
  m_bSurfaceAttached = record.surfaceAttached;
  m_horizon.Restore(record.horizon);
  m_navSys.RestoreState(&record);
  m_geometry = record.geometry;
  m_bNavigationView = record.navigationView;
  m_nNavigationViewRequest = record.navigationViewRequest;
  m_bDisplaySwitch = record.displaySwitch;
}

void CSceneMgr::DiscardViewState(TMapViewState& record) {
  m_worldMap.DiscardState(record.worldMap, true);
  if (auto* landmarks = static_cast<CLandmarkRes*>(m_mapResExtMgr.GetResource(CLandmarkRes::kKind)))
    landmarks->ReleaseState(record.landmarks);
  // The record's info tool goes with it (its owner deletes it): the scene
  // lets go of it first when it is the one in use.
  if (record.infoTool && record.infoTool == m_pInfoTool) {
    if (m_pLabelMgr) m_pLabelMgr->SetInfoTool(nullptr);
    m_pInfoTool->SetHost(nullptr);
    m_pInfoTool = nullptr;
  }
}

void CSceneMgr::ReleaseViewState() {
  // The view's info tool and managers are let go, not deleted. From here until the next
  // RestoreViewState() the layer and render style managers are null, which is why the methods that
  // use them test for it.
  if (m_pLabelMgr) {
    m_pLabelMgr->SetInfoTool(nullptr);
    m_pLabelMgr->DestroyCountryLabels();
    m_pLabelMgr->ClearNameIndex();
  }
  if (m_pInfoTool) m_pInfoTool->SetHost(nullptr);
  m_pInfoTool = nullptr;
  m_pLayerMgr = nullptr;
  m_pRenderStyleMgr = nullptr;
}

void CSceneMgr::ReleaseAllMaps() {
  // Guidance reads the map under the vehicle: it lets go first.
  m_navSys.ReleaseEngineMap();
  // The buildings resource must forget the map's dataset before the maps go. The test needs the
  // current map, so it stands before ClearCurrentMap().
  if (GetCurrentMap()) PushBuildings(nullptr);
  m_mapScene.ClearCurrentMap();
  // The second stream belongs to a map's data, so the world map's reader drops it before the multi
  // map manager starts over.
  m_worldMap.data.SetSecondaryStream(nullptr);
  GetMultiMapMgr().Init();
}

void CSceneMgr::PushBuildings(CBuildingDataset* dataset) {
  if (!m_buildingsLoader.PushCurrent(dataset)) Log("The buildings of the current map could not be set");
}

CMapController::TBaseMap CSceneMgr::BaseMapOf(const CQTMapMgr& map) {
  CMapController::TBaseMap base;
  // Map units are 100000 to a degree. A rectangle with left 1000000, right 1200000, top 4800000
  // and bottom 5000000 has its centre at 1100000, 4900000, which gives lon 11 and lat 49. Its
  // offsets are then o1 -100000, o3 100000, o2 -100000 and o4 100000. The sums are made in 64 bits
  // so that two large int32 edges cannot overflow.
  const recti& r = *map.GetMapRect();
  const int32 cx = int32((int64(r.left) + r.right) / 2), cy = int32((int64(r.top) + r.bottom) / 2);
  base.lon = cx / 100000.0;
  base.lat = cy / 100000.0;
  base.o1 = r.left - cx;
  base.o3 = r.right - cx;
  base.o2 = cy - r.bottom;
  base.o4 = cy - r.top;
  base.qtDepth = int32(map.GetDepth());
  base.tileSizes = map.GetTileSizes();
  return base;
}

void CSceneMgr::DropCurrentMap() {
  if (CQTMapMgr* map = GetCurrentMap()) {
    map->Detach();
    // The id is read while the map is still held, and ReleaseMap() comes last because the map may
    // go with it. Before that, the map scene, the world map's reader, the map controller and the
    // buildings resource all let go of the map or its data. Without a current map nothing happens.
    uint32 mapId = map->GetMapId();
    m_mapScene.ClearCurrentMap();
    m_worldMap.data.SetSecondaryStream(nullptr);
    if (CMapController* mc = GetMapController()) mc->SetBaseMap(nullptr);
    PushBuildings(nullptr);
    // the scene's reference to the map it showed goes
    GetMultiMapMgr().ReleaseMap(mapId);
  }
}

bool CSceneMgr::SelectMap(uint32 mapId) {
  CQTMapMgr* current = GetCurrentMap();
  // Choosing the map already shown changes nothing. For another map the old one is dropped before
  // the new one is created, so a failed CreateMap() returns false with no current map left.
  if (current && current->GetMapId() == mapId) return true;
  DropCurrentMap();
  CQTMapMgr* map = GetMultiMapMgr().CreateMap(mapId);
  if (!map) return false;
  m_mapScene.SetCurrentMap(map);
  InstallMapServices();
  // Both pointers start as null, so a map that brings no buildings or no world data clears the
  // earlier ones in the calls below.
  CBuildingDataset* buildings = nullptr;
  tq7PBinMem* worldData = nullptr;
  GetMultiMapMgr().GetMapData(mapId, &worldData, &buildings);
  PushBuildings(buildings);
  m_mapResExtMgr.ResetDatasets(false);
  // The reset comes before the map's index and its second stream are set, so that they are written
  // to a world map already cleared of the old one.
  m_worldMap.Reset();
  m_worldMap.worldIndex = int32(mapId);
  // The map's own world-map data join the world map's reader (a map
  // without them leaves the reader with the world-wide file alone).
  m_worldMap.data.SetSecondaryStream(worldData);
  if (CMapController* mc = GetMapController()) {
    // set up again over the new map's base map
    mc->Init(1);
    mc->DecideGlobeOrMap();
  }
  // The counterpart of Detach() in DropCurrentMap(). It comes last, when the services, the
  // buildings, the world data and the controller are already set for the new map.
  map->Attach();
  return true;
}

bool CSceneMgr::ReleaseMap(bool centreOnMap) {
  // The labels go while the map is still current. Memory is compacted only after the map has been
  // dropped, when there is something to gain.
  if (m_pLabelMgr) m_pLabelMgr->ClearLabels();
  m_worldMap.Reset();
  DropCurrentMap();
  if (tq7PSystem* system = tq7PSystem::Get()) system->CompactMemory();
  if (CMapController* mc = GetMapController()) {
    mc->Init(1);
    // Despite its name the flag moves the view to no point: it sets the zoom value to 1400000 and
    // turns the map to the north, unless the camera looks straight down.
    if (centreOnMap) {
      mc->SetZoomValue(1400000.0f);
      if (!mc->GetCamera().IsStraightDown()) mc->RotateToNorth(false);
    }
  }
  m_mapResExtMgr.ResetDatasets(false);
  return true;
}

bool CSceneMgr::ReloadMaps() {
  if (!GetMultiMapMgr().HasMapsToReload()) return false;
  // A map service whose pending map cannot be asked for leaves the reload
  // to the next list reload.
  if (CJSRServer* server = GetJSRServer())
    if (CJSRClient* client = server->GetClient()) {
      // This has to come before the request for the pending maps. If that request fails, the
      // method returns without reaching FinishReload(), so the new maps are not taken over
      // halfway.
      client->ReselectMaps();
      if (!client->RequestPendingMaps()) return false;
    }
  if (m_pInstalledMaps) m_pInstalledMaps->ReloadIds();
  GetMultiMapMgr().FinishReload();
  // The labels of maps no longer loaded go.
  if (CJSRServer* server = GetJSRServer()) server->PurgeMapServiceLabels();
  return true;
}

bool CSceneMgr::SwitchToOnlineData() {
  CJSRServer* server = GetJSRServer();
  // The client switches its services first. If it refuses, nothing has been released yet and the
  // maps stay as they were.
  if (!server || !server->GetClient() || !server->GetClient()->SwitchToOnlineServices()) return false;
  ReleaseAllMaps();
  if (m_worldMap.satellite) {
    m_worldMap.ReleaseImagerySquares();
    m_worldMap.satellite->ReloadSquares(true);
  }
  GetMultiMapMgr().Reload();
  // every overlay starts over on the online data
  if (m_pMapOverlays) m_pMapOverlays->Reset(m_pEngine->GetOverlays());
  SetRedrawFlags(3);
  m_nOnlineDataMode = 1;
  return true;
}

bool CSceneMgr::InitOnlineMap(uint32 mapId, const HTTPOffboard::TOperationObserver& observer) {
  HTTPOffboard* offboard = GetOffboard();
  if (!offboard || !m_pInstalledMaps) return false;
  const int32 number = m_pInstalledMaps->GetMaxFileNumber(mapId, false);
  // A negative number means that the list has no file for this map. It must be caught here,
  // because the cast to uint32 below would turn -1 into 4294967295.
  if (number < 0) return false;
  return offboard->InitMap(mapId, uint32(number), &m_transferStatistics, observer);
}

bool CSceneMgr::TVehicleFix::GetFixedPosition(vec2i& position) {
  CNavigationSys& nav = m_pScene->GetNavigationSys();
  // Without a fix the answer is false and position is left untouched.
  if (!nav.HasGpsFix(false)) return false;
  nav.GetCurrentPosition(&position);
  return true;
}

bool CSceneMgr::TRouteTiles::UsesTile(uint32 tileId) {
  CNavigationService* nav = m_pScene->GetNavigationService();
  return nav && nav->HasRouteLinksInTile(tileId);
}

// Read by the tiles' culling jobs while the frame waits for them.
void CSceneMgr::TRouteTiles::GetGuidedLinks(uint32 tileId, tq7std::vector<int32>& positions) {
  // Cleared even when there is no route, so a caller that uses the same vector for several tiles
  // does not keep the links of the last one.
  positions.clear();
  const CRouteDrawingData* route = m_pScene->GetNavigationSys().GetRouteDrawingData();
  const CPathLinkArray* links = route ? route->GetPathLinks() : nullptr;
  if (!links) return;
  for (uint32 i = 0; i < links->size(); ++i) {
    // For the wanted tile, offset 0x10 is kept, while 0x40000010 has bit 30 set and is left out.
    const TLinkPathData& l = (*links)[i];
    // (an offset with bit 30 names no link record of the tile)
    if (uint32(l.m_nTileID) == tileId && !(uint32(l.m_nLinkOffset) & 0x40000000u)) positions.push_back(l.m_nLinkOffset);
  }
  // The result is in ascending order, not in route order. A link that the route uses twice appears
  // twice.
  std::sort(positions.begin(), positions.end());
}

void CSceneMgr::TTileArrivals::OnTileArrived(uint32 mapId, uint32 tileId, const wchar* zoneFile) {
  if (m_pScene->m_pEngine) m_pScene->m_pEngine->NotifyTileLoaded(mapId, tileId, zoneFile);
}

// The map services that show an area of them look at their data again.
void CSceneMgr::TTileArrivals::OnAreasArrived(const tq7std::vector<recti>& areas) {
  CJSRServer* server = m_pScene->GetJSRServer();
  if (!server) return;
  for (uint32 i = 0; i < areas.size(); ++i) server->BroadcastToMapServices(&areas[i], false, 1);
}

bool CSceneMgr::IsPositionOnMap(CQTMapMgr* map, const vec2i& position) {
  // Null stands for the current map; if there is none either, the answer is false.
  if (!map) map = GetCurrentMap();
  return map && m_mapScene.IsPositionOnMap(map->GetMapId(), position);
}

const wchar* CSceneMgr::TInstalledMapsHost::GetOnlineFolder() {
  return m_pScene->m_onlineDataStorage.GetPath().GetString();
}

bool CSceneMgr::TInstalledMapsHost::WaitUntilCommandsFinished() {
  CJSRServer* server = m_pScene->GetJSRServer();
  // Without a server there are no commands to wait for, which counts as finished.
  return !server || server->WaitUntilIsFinished(0);
}

void CSceneMgr::TInstalledMapsHost::OnListReloaded() {
  if (tq7Api::IInstalledMapsListener* listener = m_pScene->m_pInstalledMapsListener) listener->OnInstalledMapsReloaded();
}

void CSceneMgr::TInstalledMapsHost::RefreshContent() {
  if (IContentRefresh* refresh = m_pScene->m_pContentRefresh) refresh->RefreshContent();
}

void CSceneMgr::TInstalledMapsHost::DropMap(uint32 mapId) { m_pScene->GetMultiMapMgr().RemoveMap(mapId); }

bool CSceneMgr::TInstalledMapsHost::IsOnline() { return m_pScene->m_pEngine && m_pScene->m_pEngine->IsOffboardConnected(); }

bool CSceneMgr::TInstalledMapsHost::ShowMapId(uint32 mapId) {
  CMapService* service = m_pScene->GetCurrentMapService();
  // True means that this call changed the map. A service already showing mapId gives false, and
  // after SetMap() the id is read back, so a service that ended up with another map gives false
  // too.
  if (!service || service->GetMapId() == mapId) return false;
  return service->SetMap(mapId) == 1 && service->GetMapId() == mapId;
}

uint32 CSceneMgr::TOnlineStorageHost::GetOnlineStorageLimit() {
  return m_pScene->m_pEngine ? m_pScene->m_pEngine->GetCommonSettings().GetOnlineStorageLimit() : 0;
}

void CSceneMgr::TOnlineStorageHost::OnOnlineModeFailed(int32 reason) {
  CEngine* engine = m_pScene->m_pEngine;
  HTTPOffboard* offboard = engine ? engine->GetOffboard() : nullptr;
  tq7Api::IOffboardListener* listener = offboard ? offboard->offboardListener : nullptr;
  if (!listener) return;
  // The engine's flag is up for exactly as long as the listener runs, so it has to be taken down
  // right after the call. OnlineModeAction() brackets its listener in the same way.
  engine->SetCallbackInProgress(true);
  listener->OnOnlineModeFailed(reason);
  engine->SetCallbackInProgress(false);
}

void CSceneMgr::TInstalledMapsHost::OnOnlineModeFailed(int32 reason) {
  // Both hosts report through one method, so the listener is looked up and the callback flag
  // handled in a single place.
  m_pScene->m_onlineStorageHost.OnOnlineModeFailed(reason);
}

void CSceneMgr::TInstalledMapsHost::GoOffline() {
  CEngine* engine = m_pScene->m_pEngine;
  if (!engine) return;
  // The setting is changed before the connection is closed, so the services are already disallowed
  // when it ends. Disconnect() alone leaves the setting as it is.
  engine->GetCommonSettings().SetAllowOffboardServices(false);
  Disconnect();
}

void CSceneMgr::TInstalledMapsHost::Disconnect() {
  CEngine* engine = m_pScene->m_pEngine;
  if (HTTPOffboard* offboard = engine ? engine->GetOffboard() : nullptr) offboard->Disconnect();
}

bool CSceneMgr::TInstalledMapsHost::OnlineModeAction(CInstalledMapsList::TOnlineModeAction action,
                                                     const tq7std::vector<tq7PWString>& countries) {
  CEngine* engine = m_pScene->m_pEngine;
  HTTPOffboard* offboard = engine ? engine->GetOffboard() : nullptr;
  tq7Api::IOffboardListener* listener = offboard ? offboard->offboardListener : nullptr;
  // With nobody to ask, the action counts as accepted.
  if (!listener) return true;
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> list;
  for (const tq7PWString& code : countries)
    if (tq7Api::IString* item = list.AddNew()) item->Assign(code.GetString(), int(code.GetLength()));
  engine->SetCallbackInProgress(true);
  // The cast passes the bare number on, so the list's TOnlineModeAction and the listener's must
  // give the same numbers to the same actions.
  const bool accepted = listener->OnlineModeAction(tq7Api::IOffboardListener::TOnlineModeAction(action), list);
  engine->SetCallbackInProgress(false);
  return accepted;
}

void CSceneMgr::TInstalledMapsHost::RegionBoxChanged(const recti& box) {
  if (CJSRServer* server = m_pScene->GetJSRServer()) server->BroadcastToMapServices(&box, false, 1);
}

bool CSceneMgr::TInstalledMapsHost::RefreshTileCache() {
  CQTMultiMapMgr& maps = m_pScene->GetMultiMapMgr();
  if (!maps.ReconnectDataSources()) return false;
  // The result is kept and returned at the end, so the client's removed maps are restored even
  // when the upper levels could not be read again. A failed reconnection, on the other hand, ends
  // the method before either step.
  const bool upperLevels = maps.ReloadUFData();
  CJSRServer* server = m_pScene->GetJSRServer();
  if (CJSRClient* client = server ? server->GetClient() : nullptr) client->RestoreRemovedMaps();
  return upperLevels;
}

int32 CSceneMgr::TInstalledMapsHost::GetShownMapId() {
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  return map ? int32(map->GetMapId()) : -1;
}

int32 CSceneMgr::TInstalledMapsHost::GetCountryAt(const vec2i& p, int32 radius) {
  return m_pScene->m_worldMap.data.GetCountryAt(p, radius);
}

bool CSceneMgr::IsOnlineIdle() const {
  if (AnyKeyActionRunning() || m_bDragging) return false;
  CMapController* mc = GetMapController();
  if (mc && mc->IsFreeViewMode()) return false;
  return m_pEngine->IsOffboardConnected() && m_onlineDataStorage.GetState() == 1;
}

bool CSceneMgr::HasMapFile(uint32 mapId) const {
  return m_pInstalledMaps && m_pInstalledMaps->GetMaxFileNumber(mapId, true) != -1;
}

bool CSceneMgr::IsMapInstalled(uint32 mapId) const {
  if (!m_pInstalledMaps) return false;
  for (uint32 i = 0; i < m_pInstalledMaps->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* e = m_pInstalledMaps->GetEntry(i);
    // The search goes on past an entry that has the right id but is not on the device, since
    // another entry may carry the same map. HasMapFile() is the looser question: it asks only for
    // a file number.
    if (e && e->mapId == mapId && e->onDevice) return true;
  }
  return false;
}

bool CSceneMgr::RequestOnlineMap(uint32 mapId) { return InitOnlineMap(mapId, HTTPOffboard::TOperationObserver()); }

void CSceneMgr::LoadLayerColors() {
  if (!m_pLayerMgr) return;
  const CLayerMgr& l = *m_pLayerMgr;
  // The place in the cache is the only key, so the order of these lines must match its readers.
  // Slots 0 and 1 hold single colours, 2 to 12 and 13 to 23 the two colours of layers 0 to 10 in
  // group 0, and 24 to 39 the sixteen entries of group 3: 40 in all.
  uint32 n = 0;
  // The colour in effect, 0 when the layer lacks it.
  auto colour = [&l](uint32 group, uint32 layer, uint32 kind) {
    uint32 c = 0;
    return l.GetLayerColor(CLayerMgr::ELayerGroup(group), layer, false, c, CLayer::EProperty(kind)) ? c : 0u;
  };
  m_colorCache[n++] = colour(5, 3, 1);
  m_colorCache[n++] = colour(0, 11, 1);
  for (uint32 e = 0; e <= 10; ++e) m_colorCache[n++] = colour(0, e, 0);
  for (uint32 e = 0; e <= 10; ++e) m_colorCache[n++] = colour(0, e, 1);
  for (uint32 e = 0; e < 16; ++e) {
    // Three entries take another layer than their own number. With e = 2, slot 26 gets the colour
    // of layer 6. With e = 11, slot 35 gets layer 11 but property 0, and with e = 15, slot 39 gets
    // the same layer with property 1.
    uint32 layer = e == 2 ? 6 : e == 13 ? 14 : e == 15 ? 11 : e;
    m_colorCache[n++] = colour(3, layer, e == 11 ? 0 : 1);
  }
}

// The world map's lands are drawn over the waters' colour: the seas are
// where no land lies.
uint32 CSceneMgr::GetBackgroundColor() const {
  uint32 c = 0;
  if (m_pLayerMgr && m_pLayerMgr->GetLayerColor(CLayerMgr::eAreas, kWaterAreaLayer, false, c, CLayer::eColor1)) return c;
  return 0xFF000000u;
}

void CSceneMgr::SetPoiIconSize(int32 w, int32 h) {
  // The size is scaled once, here, and the fraction is cut off: 25 at a density of 1.5 gives 37. A
  // density that changes later has no effect until the size is set again.
  double f = GetRenderer() ? GetRenderer()->GetDensityFactor() : 1.0;
  m_szPoiIcon.x = int32(w * f);
  m_szPoiIcon.y = int32(h * f);
}

void CSceneMgr::SetPoiPlateSize(int32 w, int32 h) {
  double f = GetRenderer() ? GetRenderer()->GetDensityFactor() : 1.0;
  m_szPoiPlate.x = int32(w * f);
  m_szPoiPlate.y = int32(h * f);
}

// ---------------------------------------------------------------------------
// Key actions

void CSceneMgr::StartZoomAction(int32 kind) { m_zoomAction = TKeyAction{true, 0, kind}; }

// The zoom action keeps its last value, while moving and turning go back to their values at rest.
void CSceneMgr::StopZoomAction() {
  m_zoomAction.running = false;
  m_zoomAction.stopRequest = 0;
  SetRedrawFlags(3);
}

void CSceneMgr::StartMoveAction(int32 direction) { m_moveAction = TKeyAction{true, 0, direction}; }

void CSceneMgr::StopMoveAction() {
  m_moveAction.running = false;
  m_moveAction.value = 4;
  SetRedrawFlags(3);
  m_moveAction.stopRequest = 0;
}

void CSceneMgr::StartTurnAction(int32 kind) { m_turnAction = TKeyAction{true, 0, kind}; }

void CSceneMgr::StopTurnAction(int32 redraw) {
  m_turnAction.running = false;
  m_turnAction.value = 8;
  // Only the value 1 asks for a redraw here; the other two actions ask for one whenever they stop.
  if (redraw == 1) SetRedrawFlags(3);
  m_turnAction.stopRequest = 0;
}

void CSceneMgr::RequestActionStop(int32 which) {
  // The index is 0 for zoom, 1 for move and 2 for turn; other numbers are ignored. This only
  // leaves a mark: the action goes on running until its own stop method is called.
  TKeyAction* actions[3] = {&m_zoomAction, &m_moveAction, &m_turnAction};
  if (which >= 0 && which < 3) actions[which]->stopRequest = 1;
}

bool CSceneMgr::AnyKeyActionRunning() const {
  return m_zoomAction.running || m_moveAction.running || m_turnAction.running;
}

bool CSceneMgr::IsInMotion() const { return AnyKeyActionRunning() || IsMapAnimating(); }

// ---------------------------------------------------------------------------
// Queries

bool CSceneMgr::GetIconImage(uint32 iconId, int32 width, int32 height, tq7POffscreen& out) const {
  tq7Api::Icon::Service* service = tq7Api::Icon::InstalledService();
  // The image stays the icon service's. Its whole area is copied into out at 32 bits, so the
  // caller's picture does not depend on it.
  const tq7POffscreen* image = service ? service->GetIconImage(tq7Api::IconImpl(iconId), width, height, 32) : nullptr;
  if (!image) return false;
  const recti all(0, 0, image->GetWidth(), image->GetHeight());
  return out.CopyFrom(*image, tq7POffscreen::ptMemory, 32, false, &all, tq7POffscreen::clrTypeRGB, 4);
}

IEngineRenderer* CSceneMgr::GetRenderer() const { return m_pEngine ? m_pEngine->GetRenderer() : nullptr; }
CMapController* CSceneMgr::GetMapController() const { return m_pEngine ? m_pEngine->GetMapController() : nullptr; }

void CSceneMgr::SetPivotPoint(int32 x, int32 y) {
  m_tPivotPoint = vec2i(x, y);
  if (CMapController* mc = GetMapController()) mc->MarkPivotStale();
}

void CSceneMgr::MoveCameraTo(const vec2i& mapPoint, float altitude, bool northUp) {
  CMapController* mc = GetMapController();
  if (!mc) return;
  mc->MoveCameraTo(mapPoint, altitude, northUp);
  SetRedrawFlags(3);
}
HTTPOffboard* CSceneMgr::GetOffboard() const { return m_pEngine ? m_pEngine->GetOffboard() : nullptr; }
CJSRServer* CSceneMgr::GetJSRServer() const { return m_pEngine ? m_pEngine->GetJSRServer() : nullptr; }

C3DCamera* CSceneMgr::GetCamera() const {
  // A view camera that has been set goes before the map controller's. The result is null when
  // there is neither, so callers must test it. Methods that change the controller's own camera
  // take it from the controller instead.
  if (m_pViewCamera) return m_pViewCamera;
  CMapController* mc = GetMapController();
  return mc ? &mc->GetCamera() : nullptr;
}

void CSceneMgr::MakeSurfaceRenderer() {
  delete m_pSurfaceRenderer;
  // Set to null before the maker is asked for, because the method may return right after that and
  // must not leave a pointer to the deleted renderer. Having no maker is no error: the scene then
  // has no surface renderer.
  m_pSurfaceRenderer = nullptr;
  TSurfaceRendererMaker make = GetSurfaceRendererMaker();
  if (!make) return;
  m_pSurfaceRenderer = make(m_surfaceHost);
  if (!m_pSurfaceRenderer)
    Log("Error creating surface renderer!");
  else if (!m_pSurfaceRenderer->Init())
    Log("Error initializing surface renderer!");
}

void CSceneMgr::SetCityModelsRenderer(ICityModelsRenderer* renderer) {
  // The renderer may arrive before Init() has run, so the host is made here if needed and Init()
  // takes it over.
  if (!m_pCityModelsHost) m_pCityModelsHost = new CSceneCityModelsHost(this);
  if (m_pCityModelsHost) m_pCityModelsHost->SetRenderer(renderer);
}

void CSceneMgr::ResetCityModels() {
  if (m_pCityModels) m_pCityModels->Reset();
}

CMapService* CSceneMgr::GetCurrentMapService() const {
  CJSRServer* server = GetJSRServer();
  return server ? server->GetCurrentMapService() : nullptr;
}

CMapService* CSceneMgr::GetAppMapService() const {
  CJSRServer* server = GetJSRServer();
  return server ? server->GetAppMapService() : nullptr;
}

CNavigationService* CSceneMgr::GetNavigationService() {
  CJSRServer* server = GetJSRServer();
  CNavigationService* nav = server && server->GetClient() ? server->GetClient()->GetNavigationService(true) : nullptr;
  // its routes' waypoint changes reach the label manager of the moment
  if (nav) nav->waypointLabels = WaypointRelay(m_pLabelMgr);
  return nav;
}

void CSceneMgr::AddRouteFollower(IRouteFollower* follower) {
  // Null and followers already listed are passed over, so one RemoveRouteFollower() is enough
  // however often a follower was added. The list does not own its followers; each must be removed
  // before it is deleted, since GetRouteLookAhead() calls them all.
  if (follower && std::find(m_routeFollowers.begin(), m_routeFollowers.end(), follower) == m_routeFollowers.end())
    m_routeFollowers.push_back(follower);
}

void CSceneMgr::RemoveRouteFollower(IRouteFollower* follower) {
  m_routeFollowers.erase(std::remove(m_routeFollowers.begin(), m_routeFollowers.end(), follower),
                         m_routeFollowers.end());
}

int32 CSceneMgr::GetRouteLookAhead() const {
  // The largest wish wins: followers asking for 300 and 800 give 800. Starting at 0 makes that the
  // answer for an empty list and the floor for negative distances.
  int32 most = 0;
  for (IRouteFollower* f : m_routeFollowers) most = std::max(most, int32(f->GetLookAheadDistance()));
  return most;
}

bool CSceneMgr::IsMapAnimating() const {
  CMapController* mc = GetMapController();
  return mc && mc->IsFreeViewMode();
}

bool CSceneMgr::IsControllerGlobeTarget() const {
  CMapController* mc = GetMapController();
  return mc && mc->IsInGlobeRange();
}

void CSceneMgr::GetGLSurfaceSize(int32& w, int32& h) const {
  w = h = 0;
  if (m_pGLContext) m_pGLContext->GetSize(w, h);
}

int32 CSceneMgr::GetScreenRotation() const {
  CMapService* app = GetAppMapService();
  return app ? app->GetScreenRotation() : 0;
}

// ---------------------------------------------------------------------------
// View modes

void CSceneMgr::ShowMapLayers() {
  if (m_bShowMapLayers) return;
  if (m_pLabelMgr) m_pLabelMgr->RemoveWorldLabels();
  m_bShowMapLayers = true;
}

void CSceneMgr::HideMapLayers() {
  if (!m_bShowMapLayers) return;
  if (m_pLabelMgr) m_pLabelMgr->RemoveWorldLabels();
  // The selection is cleared only on this way out. UpdateMapLayersShown() changes the same flag
  // and removes the world labels, but leaves the selected landmark alone.
  if (m_pInfoTool) m_pInfoTool->SetSelectedLandmark(nullptr);
  m_bShowMapLayers = false;
}

bool CSceneMgr::UpdateNavigationScheme() {
  CMapService* app = GetAppMapService();
  const bool ar = app && app->IsAugmentedRealityMode();
  // Augmented reality overrules both the forced scheme and active guidance.
  const bool wanted = (m_bNavSchemeForced || m_navSys.IsNavigationActive()) && !ar;
  if (app && !app->GetUseMapColorSchemeDuringNavigation() && m_pLayerMgr) {
    CColorScheme& schemes = m_pLayerMgr->GetColorScheme();
    if (!wanted) {
      // Goes back only from a scheme that this method loaded itself. In augmented reality the
      // navigation scheme stays loaded and is given up at the first call after that mode has
      // ended, if it is still not wanted then.
      if (!ar && m_bNavSchemeActive) {
        // An empty name stands for the built-in look, so the default is loaded. The default also
        // serves when the scheme is overridden or the former one no longer loads.
        if (!m_previousScheme.IsEmpty() && !m_bSchemeOverride) {
          tq7ApiImpl::TStringImpl name;
          name.Assign(m_previousScheme.GetString());
          if (schemes.Load(name) != CColorScheme::kOk) schemes.LoadDefault();
        } else {
          schemes.LoadDefault();
        }
        m_bNavSchemeActive = false;
        if (GetCurrentMap()) GetCurrentMap()->RequestRefresh();
      }
    } else if (!m_bNavSchemeActive) {
      tq7PWString folder;
      tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootA, false);
      folder.AppendUTF8("Data/Res/");
      tq7PSystem* system = tq7PSystem::Get();
      // If the file is missing or does not load, m_bNavSchemeActive stays false, so the next call
      // tries again.
      if (system && system->FindFile(folder, u"Navigation.lgd") == 1) {
        // (the built-in look in force is given back as such, whatever file
        // was loaded before it)
        const TLayerHost* host = m_pLayerMgr->Host();
        const tq7PWString present(host && host->builtInScheme ? u"" : schemes.GetName().GetBuffer());
        tq7ApiImpl::TStringImpl path;
        path.Assign(folder.GetString());
        // a file that does not load leaves the present scheme in force and
        // the scheme to go back to as it was
        if (schemes.Load(path) == CColorScheme::kOk) {
          m_previousScheme = present;
          m_bNavSchemeActive = true;
          if (GetCurrentMap()) GetCurrentMap()->RequestRefresh();
        }
      }
    }
  }
  CMapController* mc = GetMapController();
  // The render style also depends on the height: at 1500 it is still on, just above it is off,
  // even while the navigation colours stay loaded.
  const bool style = wanted && mc && mc->GetAltitude() <= 1500.0f;
  if (!m_pRenderStyleMgr) return false;
  // The return value speaks of the render style alone. Colours that were switched above, with a
  // style that SetNavigationView() did not take as new, still give false.
  if (!m_pRenderStyleMgr->SetNavigationView(style)) return false;
  if (GetCurrentMap()) GetCurrentMap()->RequestRefresh();
  if (CRoadLabeller* roads = m_pLabelMgr ? m_pLabelMgr->GetLineLabeller() : nullptr) roads->Reset();
  return true;
}

void CSceneMgr::SetSatelliteMode(uint32 mode) {
  if (mode == m_nSatelliteMode) return;
  const uint32 old = m_nSatelliteMode;
  // Bits 0 and 1 of the old mode tell whether imagery was running. From mode 2 it is only enabled
  // again; from 0 or 4 it has to be started.
  const bool running = (old & 3u) != 0;
  m_nSatelliteMode = mode;
  // Modes 1 to 3 need imagery and mode 0 releases it. Other values pass both branches, so imagery
  // is neither started nor released for them. After a failure the method returns before labels and
  // squares are cleared, so the view stays as it was.
  if (mode >= 1 && mode <= 3) {
    // Imagery that does not come up (or whose squares cannot be read again)
    // leaves the mode as it was.
    if (running ? !m_worldMap.EnableImagery() : !StartImagery()) {
      m_nSatelliteMode = old;
      return;
    }
  } else if (mode == 0) {
    m_worldMap.ReleaseImagery();
  }
  if (m_pLabelMgr) m_pLabelMgr->ClearLabels();
  // The flat world squares are read again for the new mode; the imagery
  // keeps its squares (switched on again above, they were read anew).
  m_worldMap.data.ReleaseAll();
  SetRedrawFlags(3);
  m_pEngine->SetRedraw();
  if (GetCurrentMap()) GetCurrentMap()->RequestRefresh();
}

namespace {
constexpr double kPi = 3.14159265358979323846;
// Camera limits: x, altitude, z minimum and maximum, then the angles.
void WriteCameraLimits(C3DCamera& camera, float minAltitude) {
  // Three minimums, then three maximums, in the order x, altitude, z. At 100000 map units to a
  // degree, 1.8e7 is 180 degrees and 9e6 is 90, so the camera can reach the whole world.
  const float pos[6] = {-1.8e7f, minAltitude, -9e6f, 1.8e7f, 6e7f, 9e6f};
  const float angles[6] = {-90, -360, -360, 90, 360, 360};
  camera.SetPositionLimits(pos);
  camera.SetAngleLimits(angles);
}
}  // namespace

bool CSceneMgr::StartUpAnimation() {
  CMapController* mc = GetMapController();
  if (!mc) return false;
  // Brings the controller's view up to date before its target and altitude are read as the end of
  // the flight.
  mc->UpdateView(false);
  vec2i target = mc->GetTargetPosition();
  float endAltitude = mc->GetAltitude();
  float startX = -18000000.0f;
  if (!GetCurrentMap()) {
    startX = -9000000.0f;
    if (mc->HasTargetPosition()) {
      // Without a map the flight must not end lower than level value 58, but a higher end is kept.
      endAltitude = std::max(endAltitude, mc->GetLevelValue(58));
    } else {
      tq7PLogRecord::Begin(TQ7_LOG_ERROR, "CSceneMgr", kLogPath, 0, "E").Write("IMSICountryCode = %d", 0);
      endAltitude = mc->GetLevelValue(51);
      target = vec2i(18171664, 4258170);
    }
  }
  const float from[3] = {startX, mc->GetLevelValue(17), 9000000.0f};
  const float to[3] = {float(target.x), endAltitude, float(target.y)};
  mc->StartUpFlight(from, to);
  // The flight is entered as a zoom action, so AnyKeyActionRunning() is true and IsOnlineIdle()
  // false until StopZoomAction() is called.
  m_zoomAction.running = true;
  m_zoomAction.stopRequest = 0;
  m_zoomAction.value = 0;
  return true;
}

bool CSceneMgr::SetGlobeMode(bool globe) {
  CMapController* mc = GetMapController();
  if (!m_worldMap.SetGlobeMode(globe)) return false;
  const bool cameraMode1 = mc && mc->GetCamera().GetMode() == 1;
  // Turning the globe on decides this flag afresh; turning it off leaves it as it was. With the
  // camera in mode 1, SetGlobeMode(true) sets it and returns below without starting the globe
  // flight.
  if (globe) m_bMapModeChosen = cameraMode1 || IsControllerGlobeTarget();
  if (m_bMapModeChosen || (mc && mc->IsAnimatingToMapView())) return true;
  if (mc) {
    if (globe)
      mc->StartGlobeFlight();
    else if (cameraMode1)
      mc->StartFollow();
  }
  UpdateMapCentreDefault(false);
  return true;
}

bool CSceneMgr::CanShowMapLayers() const {
  const uint32 variant = tq7Platform::GetAppVariant();
  // Variants with 48 in their low 16 bits, such as 0x00300030, show the layers at once. The others
  // need a controller that has reached the detail level and a current map whose visible tiles are
  // loaded.
  if ((variant & 0xFFFF) == 48) return true;
  CMapController* mc = GetMapController();
  CQTMapMgr* map = GetCurrentMap();
  return mc && mc->IsDetailLevelReached() && map && map->AreVisibleTilesLoaded();
}

void CSceneMgr::UpdateMapLayersShown() {
  const bool shown = CanShowMapLayers();
  if (shown == m_bShowMapLayers) return;
  if (m_pLabelMgr) m_pLabelMgr->RemoveWorldLabels();
  m_bShowMapLayers = shown;
}

int32 CSceneMgr::SwitchAugmentedRealityCamera(bool on, int32 flag) {
  (void)flag;
  // 0 is returned only when there is no map controller; in both directions the switch itself gives
  // 1.
  CMapController* mc = GetMapController();
  if (!mc) return 0;
  mc->EndFreeView();
  C3DCamera& camera = mc->GetCamera();
  const vec3i eye = camera.GetPosition();
  const vec2i centre(camera.GetScreenWidth() / 2, camera.GetScreenHeight() / 2);
  if (on) {
    // The tilt is stored in radians: 45 degrees become about 0.785, and camera mode 1 counts as a
    // right angle. Both values are taken before the limits and the position change, because they
    // are what the way back restores.
    m_storedArView[0] = camera.GetMode() == 1 ? float(kPi / 2) : float(mc->GetTiltAngle() * kPi / 180);
    m_storedArView[1] = mc->GetAltitude();
    WriteCameraLimits(camera, 0.001f);
    mc->SetMinTiltAngle(-30);
    mc->SetCloseZoom(true);
    // World units become map units, so 3200 gives 100. The eye's own place is filled in first, so
    // gps holds a real point even if GetCurrentPosition() does not change it.
    vec2i gps(eye.x / 32, eye.z / 32);
    m_navSys.GetCurrentPosition(&gps);
    mc->SetCameraPosition(gps, mc->GetARAltitude(), centre, 0, nullptr, false, false);
    if (m_pAugReal) m_pAugReal->ResetVanishingPoint(3);
    m_bArFade = false;
  } else {
    m_bArFade = false;
    // The ordinary limits return before the camera is placed, so SetCameraPosition() at the end
    // already works under them.
    WriteCameraLimits(camera, 2.0f);
    mc->SetMinTiltAngle(15);
    mc->SetCloseZoom(false);
    mc->SetForcedFovAngle(0);
    CMapService* service = GetCurrentMapService();
    const bool route = service && service->IsRouteAnimating();
    vec2i pos(eye.x / 32, eye.z / 32);
    float heading = camera.GetAngle(C3DCamera::eAxeY);
    // While a route is animated, the view returns to the vehicle and takes its heading, turned
    // from degrees into radians. Otherwise it returns to the ground point under the screen's
    // pivot, or to the place below the eye if that point cannot be found.
    if (route) {
      m_navSys.GetCurrentPosition(&pos);
      double h = 0;
      if (m_navSys.GetHeading(&h, false, true)) heading = float(h * kPi / 180);
    } else {
      vec2i world;
      if (camera.TransformToWorld(mc->GetScreenPivot(), world)) pos = world;
    }
    // With nothing stored, the tilt is 0.5 radians, about 29 degrees. The altitude is then the
    // controller's default, or, if that is not above 0, sin(0.5) * 160, about 76.7.
    const float tilt = m_storedArView[0] != FLT_MAX ? m_storedArView[0] : 0.5f;
    float altitude = m_storedArView[1];
    if (altitude == FLT_MAX) altitude = mc->GetDefaultAltitude() > 0 ? mc->GetDefaultAltitude() : std::sin(tilt) * 160;
    const float angles[3] = {tilt, heading, 0};
    mc->SetCameraPosition(pos, altitude, centre, 0, angles, false, false);
  }
  m_pEngine->SetRedraw();
  SetRedrawFlags(1);
  return 1;
}
