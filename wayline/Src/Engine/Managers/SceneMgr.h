// The scene manager: the root of everything the map engine shows. It owns
// the scene's data (strings, installed maps, the current map, world map,
// navigation system, extension resources, overlays, screen-layer objects),
// follows the current map service through the per-view record, turns its
// state into frames and offers small services to the rest of the engine.
#pragma once
#include <cfloat>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/Managers/SceneLabelStyles.h"
#include "Engine/Managers/SceneMapResExt.h"
#include "Engine/Managers/SceneSurfaces.h"
#include "Engine/Managers/SceneVBOScene.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/TransferStatistics.h"
#include <string>
#include <vector>

#include "Platform/TQ7MemMgr.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Graphics/OpenGLStatus.h"
#include <UICustomizationApi.h>
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/ApiImpl/PositionService.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/RoadLabeller.h"
#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/MapRes/3DCityModels.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/ScenePaths.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/Navigation/HorizonData.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/MapRes/WorldMap/SceneWorldMap.h"
#include "Engine/Managers/ScaleBar.h"
#include "Engine/ColorSchemeRes/ListInstalledColorSchemes.h"
#include "SearchSys/inc/Common/SolarPosition.h"
#include "OpenGLContext.h"
#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl/deque.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Common/UIString.h"

namespace tq7Api {
class IInstalledMapsListener;
}
class CSceneRoadLabelHost;
class CSceneCityModelsHost;
class CSceneHeldActions;
class CHeldMapActions;
class ICityModelsRenderer;
class IRouteCanvas;
class IRouteLabelRenderer;
class IScreenOverlays;
class CEngine;
class tq7POffscreen;
class ITrafficServices;
class CTraffic;


class CSceneMgr : public IUIString, public tq7PThreadSafe, public tq7Alloc {
 public:
  enum { kColorCache = 42 };
  // The area layer of the waters ("W030"), whose colour the frame is cleared with.
  enum { kWaterAreaLayer = 9 };
  enum : uint32 { kUnsetCoordinate = 0x7FFFFFFF };
  static constexpr const char* kLogPath = "Engine/Managers/SceneMgr";

  CSceneMgr(CEngine* engine, int32 stringArgument);
  ~CSceneMgr() override;

  // IUIString
  void GetLanguage(TLanguageCode& out, bool insist) override;
  void GetInterfaceLanguage(TLanguageCode& out) override { out = m_language; }
  void GetResourceLanguage(TLanguageCode& out) override;
  const wchar* GetUIString(uint32 id) override;
  // The string resources of the user interface and of the voice.
  CStringResourceManager& GetUIStrings() { return m_uiStrings; }
  CStringResourceManager& GetVoiceStrings() { return m_resStrings; }

  // Key actions.
  virtual void StartZoomAction(int32 kind);
  virtual void StopZoomAction();
  virtual void StartMoveAction(int32 direction);
  virtual void StopMoveAction();
  virtual void StartTurnAction(int32 kind);
  virtual void StopTurnAction(int32 redraw);
  tq7PCriticalSection* GetCriticalSection() override { return &m_lock; }

  // Start-up.
  bool Init();
  bool LateInit();
  bool InitExtras();
  bool InitNavSys(void* prompt);

  // Per view.
  bool CreateViewState(TMapViewState& record, uint32 width, uint32 height);
  void SaveViewState(TMapViewState& record, bool flag);
  void RestoreViewState(TMapViewState& record);
  void ReleaseViewState();
  // A map service drops its saved view: the world map's saved squares go
  // back to their pools.
  void DiscardViewState(TMapViewState& record);
  bool SelectMap(uint32 mapId);
  bool ReleaseMap(bool centreOnMap);
  bool ReloadMaps();
  bool SwitchToOnlineData();
  // 1 while the maps are those of the online map service (after a switch to
  // online data), 0 otherwise.
  uint32 GetOnlineDataMode() const { return m_nOnlineDataMode; }
  void LeaveOnlineData() { m_nOnlineDataMode = 0; }
  // Has the online map service fetch the map's file (its highest file
  // number); false when the request cannot start.
  bool InitOnlineMap(uint32 mapId, const HTTPOffboard::TOperationObserver& observer);
  bool IsPositionOnMap(CQTMapMgr* map, const vec2i& position);
  bool IsOnlineIdle() const;
  bool HasMapFile(uint32 mapId) const;
  // The installed-maps list holds the map on the device (its file or a
  // loaded region of it); a map only listed by the online service is not.
  bool IsMapInstalled(uint32 mapId) const;
  // Asks the online map service for the map's file; false when the request
  // cannot start.
  bool RequestOnlineMap(uint32 mapId);
  void LoadLayerColors();
  const uint32* GetColorCache() const { return m_colorCache; }
  void SetPoiIconSize(int32 w, int32 h);
  void SetPoiPlateSize(int32 w, int32 h);

  // Drawing (the redraw mask, the frame update, the layers and the screen
  // layer).
  CEngine* SetRedrawFlags(uint32 flags);
  void SetRedrawFlagsLater(uint32 delayMs, uint32 flags);
  bool UpdateScene(bool& redraw, bool& allDataLoaded);
  bool CullScene(bool& allDataLoaded);
  void UpdateViewData(bool force);
  virtual bool DrawScene();
  // The current map's tiles through its own culling and drawing (with a
  // vertex-buffer renderer).
  bool CullMapTiles();
  bool DrawMapTiles();
  // The one-way arrows of the roads of classes 0 to 10, last map layer.
  void DrawStreetDirections();
  // The map data take the layer manager's colours of the layers they draw
  // with (the one-way arrows, the route lines), once a frame.
  void SyncMapLayerColours();
  // The end-of-frame layer (the renderer draws it in screen mode).
  virtual bool DrawScreenLayer(bool screenshot);
  void DrawWatermark();
  void ResetWatermarkPosition();
  void SetWatermarkRect(const recti& rect, int32 fontSize, bool centred);
  void StartShowFade(bool show);
  void StartTransitionFade(int32 durationMs);
  // The current view's colours go to night (or day) over durationMs (0 at
  // once): the level moves from where it is; nothing restarts when it is
  // already there with no transition running.
  void StartNightColorTransition(bool night, int32 durationMs);
  // One step of the running transition (each drawn frame); true while it
  // runs.
  bool AdvanceNightColorTransition();
  // One frame of a colour scheme's fade; false once it has ended.
  bool AdvanceColorSchemeFade();
  void AdvanceShowFade();
  void AdvanceTransitionFade();
  int16 GetShowFadeLevel() const;
  int16 GetTransitionFadeLevel() const;
  bool CursorMove();
  void ShowCursor(bool visible);
  bool OnViewportChanged();
  void SetMapCentre(const vec2i& point);
  bool GetMapCentre(vec2i& world, bool globe);
  // Moves the view centre into the view rectangle (force: even when it lies
  // inside already).
  virtual void UpdateMapCentreDefault(bool force);
  // The cursor goes to the middle of the view rectangle unless it lies
  // inside it (unset without a renderer).
  void KeepCursorInView();
  bool IsCameraModeZero() const;
  bool GetLayerVisibility(uint32 group, int32 layer, uint32 zoom) const;
  void UpdateScreenGeometry();
  void BuildDirectionTables();
  void InvalidateGeometryCaches(float start, float length);
  const TScreenGeometry& GetGeometry() const { return m_geometry; }
  static void ComputeAlarmArea(int32 x, int32 y, int32 length, float cosHeading, float sinHeading,
                               recti& bounds, tq7std::vector<vec2i>& outline);

  // Queries.
  IEngineRenderer* GetRenderer() const;
  CMapController* GetMapController() const;
  // Puts the camera over a map point at an altitude with the current
  // angles (north up when asked) and redraws the scene.
  void MoveCameraTo(const vec2i& mapPoint, float altitude, bool northUp);
  CNavigationService* GetNavigationService();
  // The route followers: objects that want the guided route's pieces kept
  // some metres ahead of the vehicle (not owned; a follower leaves before
  // it goes). The look-ahead is the largest of their distances, truncated,
  // 0 without followers.
  class IRouteFollower {
   public:
    virtual ~IRouteFollower() {}
    virtual double GetLookAheadDistance() = 0;
  };
  void AddRouteFollower(IRouteFollower* follower);
  void RemoveRouteFollower(IRouteFollower* follower);
  int32 GetRouteLookAhead() const;
  HTTPOffboard* GetOffboard() const;
  CJSRServer* GetJSRServer() const;
  virtual CMapService* GetCurrentMapService() const;
  // The icon as a width x height 32-bit image from the installed icon
  // service; false when it gives none.
  virtual bool GetIconImage(uint32 iconId, int32 width, int32 height, tq7POffscreen& out) const;
  CMapService* GetAppMapService() const;
  CSceneWorldMap& GetWorldMap() { return m_worldMap; }
  // The flat world map's view: the map controller's visible rectangle.
  bool CullWorldData();
  CHorizonData& GetHorizon() { return m_horizon; }
  // The screen overlays the overlay pass draws (the GL ones, made with the
  // GL renderer: CScreenOverlays); none until they are set.
  void SetScreenOverlays(IScreenOverlays* overlays) { m_pScreenOverlays = overlays; }
  IScreenOverlays* GetScreenOverlays() const { return m_pScreenOverlays; }
  // Clears the shown speed alarm.
  void ResetSpeedAlarm();
  CMapResExtMgr& GetMapResExtMgr() { return m_mapResExtMgr; }
  CNavigationSys& GetNavigationSys() { return m_navSys; }
  CEngine* GetEngine() const { return m_pEngine; }
  // A label fade keeps frames coming until untilMs (nothing without an
  // engine).
  void RaiseLabelRefreshDeadline(int64 untilMs);
  CQTMultiMapMgr& GetMultiMapMgr() { return m_mapScene.GetMultiMapMgr(); }
  // What the map data use of the scene: map-data lock, online folder, map
  // language, map creation.
  CMapScene& GetMapScene() { return m_mapScene; }
  // The drawing sides of the maps (culling, drawing, reload requests).
  COnlineDataStorage& GetOnlineDataStorage() { return m_onlineDataStorage; }
  COverlayQuadtreesManager* GetMapOverlays() const { return m_pMapOverlays; }
  // Where the overlay quadtrees draw their items (the renderer's canvas;
  // not owned; null: they are not drawn).
  void SetOverlayCanvas(IOverlayCanvas* canvas) { m_pOverlayCanvas = canvas; }
  IOverlayCanvas* GetOverlayCanvas() const { return m_pOverlayCanvas; }
  // What the route pass draws the displayed routes on (the GL side's route
  // canvas; none without it).
  void SetRouteCanvas(IRouteCanvas* canvas) { m_pRouteCanvas = canvas; }
  // The GL side's drawing of the globe (null: the globe draws nothing).
  void SetGlobeCanvas(CWorldSphere::ICanvas* canvas) { m_pGlobeCanvas = canvas; }
  IRouteCanvas* GetRouteCanvas() const { return m_pRouteCanvas; }
  // What the shown routes' labels draw through (the GL side's; none: no
  // route labels are drawn).
  void SetRouteLabelRenderer(IRouteLabelRenderer* renderer) { m_pRouteLabelRenderer = renderer; }
  IRouteLabelRenderer* GetRouteLabelRenderer() const { return m_pRouteLabelRenderer; }
  // The current map service's drawn paths (their strips drawn on the GL
  // side's; none: the paths are culled but not drawn).
  CScenePaths& GetPaths() { return m_paths; }
  // The view the displayed routes are culled and drawn for: the map
  // controller's.
  IRouteView* GetRouteView() { return &m_routeViewHost; }
  // The alarm step of the overlay quadtrees: their icons in the query's
  // area checked against it, distances on the current map.
  void CollectOverlayAlarms(IOverlayAlarmQuery& query);
  // What the alarm checks use of the scene: the navigation service's
  // distance along the route guidance follows (matched within 25 map
  // units), the straight distance on the current map and the guidance's
  // ahead test.
  class TOverlayAlarmContext : public IOverlayAlarmContext {
   public:
    explicit TOverlayAlarmContext(CSceneMgr* scene) : m_pScene(scene) {}
    bool FollowsRoute() override;
    bool RouteDistance(const vec2i& point, int32& distance) override;
    bool StraightDistance(const vec2i& a, const vec2i& b, int32& distance) override;
    bool IsAhead(const vec2i& reference, const vec2i& point, float c, float s) override;

   private:
    CSceneMgr* m_pScene;
  };
  // The application's live traffic (its preferences and counters); null
  // until made.
  CTraffic* GetTraffic() const { return m_pTraffic; }
  // The services list as the maps' traffic managers ask it (not owned; null:
  // no traffic service), and whether the scene shows the traffic layers of
  // its maps: always (a map view's own switch hides it there).
  ITrafficServices* GetTrafficServices() const { return m_pTrafficServices; }
  void SetTrafficServices(ITrafficServices* services) { m_pTrafficServices = services; }
  bool IsTrafficDisplayed() const { return true; }
  // The current map service shows routes (its routes observer keeps it).
  bool AreRoutesDisplayed() const { return m_bRoutesDisplayed; }
  // The navigation view of the current view (set with its request word 1,
  // cleared alone) and its display switch; both follow the view state.
  bool IsNavigationView() const { return m_bNavigationView; }
  void SetNavigationView(bool on) {
    m_bNavigationView = on;
    if (on) m_nNavigationViewRequest = 1;
  }
  int32 GetNavigationViewRequest() const { return m_nNavigationViewRequest; }
  bool GetDisplaySwitch() const { return m_bDisplaySwitch; }
  // While a run's vehicle is shown, the camera follows its position and
  // turns with its heading. A screen that shows something else over a
  // running simulation (the route choice) clears the position flag; the end
  // of a run and the return to its display set both. Both start set.
  bool IsFollowingVehicle() const { return m_bFollowVehicle; }
  bool IsFollowingHeading() const { return m_bFollowHeading; }
  void SetFollowFlags() { m_bFollowVehicle = m_bFollowHeading = true; }
  // The vehicle's heading (degrees) with whether it is known, and its speed
  // (km/h), as last known: a restored last known position sets them and a
  // saved one takes the heading back.
  double GetHeading() const { return m_dHeading; }
  bool IsHeadingKnown() const { return m_bHeadingKnown; }
  void SetHeading(double degrees) {
    m_dHeading = degrees;
    m_bHeadingKnown = true;
  }
  float GetSpeedKmh() const { return m_fSpeedKmh; }
  void SetSpeedKmh(float kmh) { m_fSpeedKmh = kmh; }
  void ClearFollowFlag() { m_bFollowVehicle = false; }
  void SetDisplaySwitch(bool on) { m_bDisplaySwitch = on; }
  void SetRoutesDisplayed(bool on) { m_bRoutesDisplayed = on; }
  void SetTraffic(CTraffic* traffic) { m_pTraffic = traffic; }
  CInstalledMapsList* GetInstalledMaps() const { return m_pInstalledMaps; }
  // Told after the installed maps were read again (not owned; may be null).
  void SetInstalledMapsListener(tq7Api::IInstalledMapsListener* listener) { m_pInstalledMapsListener = listener; }
  // Called when installed content may have gone (region files deleted by the
  // installed maps list): the content manager forgets the vanished items.
  class IContentRefresh {
   public:
    virtual ~IContentRefresh() {}
    virtual void RefreshContent() = 0;
  };
  void SetContentRefresh(IContentRefresh* refresh) { m_pContentRefresh = refresh; }
  tq7Api::IInstalledMapsListener* GetInstalledMapsListener() const { return m_pInstalledMapsListener; }
  CQTMapMgr* GetCurrentMap() const { return m_mapScene.GetCurrentMap(); }
  // A map's rectangle, quadtree depth and tile sizes as the base map of a
  // view's controller (the sizes stay the map's).
  static CMapController::TBaseMap BaseMapOf(const CQTMapMgr& map);
  // The drawing side of the current map; null without a current map.
  // The renderer that builds and draws the map tiles' vertex buffers (its
  // builder thread included; not owned). With one, the frame culls the
  // current map's tiles and draws them from their buffers; null: neither.
  void SetMapVBORenderer(IVBORenderer* renderer);
  // Where the map's one-way arrows are drawn (the renderer's canvas).
  void SetStreetArrowCanvas(IStreetArrowCanvas* canvas);
  // The textures the building blocks are drawn with (not owned; null:
  // untextured).
  void SetBuildingTextures(IBuildingTextures* textures);
  // The render-style and route answers the map tiles cull and label with,
  // put into the map scene when a map is opened.
  void InstallMapServices();
  // The GL side's drawing of the buildings' 3D landmarks (null: none drawn).
  void SetLandmarkDrawer(ILandmarkDrawer* drawer) { m_mapResExtScene.SetLandmarkDrawer(drawer); }
  // The scene's side of the extension map resources.
  CSceneMapResExt& GetMapResExtScene() { return m_mapResExtScene; }
  // The scene's side of the vertex-buffer builders (layers, widths, colours,
  // controller), brought up to date from the scene before each use.
  CSceneVBOScene& GetVBOScene() { return m_vboScene; }
  void UpdateVBOScene();
  CLabelMgr* GetLabelMgr() const { return m_pLabelMgr; }
  // The info tool of the view the scene holds (null without one).
  CInfoToolMgr* GetInfoTool() const { return m_pInfoTool; }
  CRenderStyleMgr* GetRenderStyleMgr() const { return m_pRenderStyleMgr; }
  // Hands the view's altitude to the render styles' host and updates them.
  void UpdateRenderStyle(const CMapController& mc);
  // Copies the renderer's density, the camera's screen height, mode and
  // angles and the held zoom and move into the view record of the layers
  // and render styles; true when the held zoom or move started or ended.
  bool FillLayerView(const CMapController& mc);
  // The scene's own state asks for a render-style update although the
  // camera stands still (the render styles were reset by a switch of the
  // navigation view).
  bool IsViewUpdateNeeded() const { return m_pRenderStyleMgr && m_pRenderStyleMgr->IsUpdateDue(); }
  // The margin (pixels) the view's footprint is widened by for culling: the
  // band around the screen that the labels are placed into, so that the
  // tiles of labels reaching into the screen are at hand.
  int32 GetCullMarginPx() const;
  // The longitude scale of the camera the scene's scale-dependent data was
  // last made for (0: none yet).
  float GetCachedLonScale() const { return m_fCachedLonScale; }
  // The screen point the view turns and tilts about (x or y 0x7FFFFFFF:
  // none, the view's centre).
  void SetPivotPoint(int32 x, int32 y);
  vec2i GetPivotPoint() const { return m_tPivotPoint; }
  void UpdateScale(float lonScale) { m_fCachedLonScale = lonScale; }
  // What the road labeller reads of the scene (made on first use; null
  // without memory).
  CSceneRoadLabelHost* GetRoadLabelHost();
  // What the label pass reads of the scene (made on first use; null without
  // memory).
  virtual ILabelPassHost* GetLabelPassHost();
  // Where the label collection finds its labels: the current map's visible
  // tiles, the scene's own label kinds and the overlays (made with the
  // scene, as the tile jobs ask it from the workers; null without memory).
  virtual ILabelSource* GetLabelSource() { return m_pLabelSource; }
  // The label manager, which also takes the tile collectors' label items.
  void SetLabelMgr(CLabelMgr* labelMgr);
  CAugReal* GetAugReal() const { return m_pAugReal; }
  // The city models the scene made in its initialisation (owned). They draw
  // through the renderer side set by the owner of the GL renderer.
  CCityModels* GetCityModels() const { return m_pCityModels; }
  void SetCityModelsRenderer(ICityModelsRenderer* renderer);
  // Draws the loaded city models when a renderer side is set.
  void DrawCityModels();
  // The held zoom, move and camera actions (made on first use; null without
  // an engine or memory). Their bits are the engine's camera commands.
  CHeldMapActions* GetHeldMapActions();
  // The surface renderer the scene made in its initialisation with the
  // maker the GL side named (owned; null: none).
  CSurfaceRenderer* GetSurfaceRenderer() const { return m_pSurfaceRenderer; }
  // Makes the surface renderer anew with the maker named (none: the scene
  // has none); a failure is logged and the scene goes on without one.
  void MakeSurfaceRenderer();
  tq7Api::ITQ7UICustomization* GetNavInstructions() const { return m_pNavInstructions; }
  void SetNavInstructions(tq7Api::ITQ7UICustomization* r) { m_pNavInstructions = r; }
  bool IsMapAnimating() const;
  bool IsControllerGlobeTarget() const;
  int32 GetScreenRotation() const;
  bool IsInitialised() const { return m_bInitialised; }

  // State read and set by the engine and the map services.
  const TKeyAction& GetZoomAction() const { return m_zoomAction; }
  const TKeyAction& GetMoveAction() const { return m_moveAction; }
  const TKeyAction& GetTurnAction() const { return m_turnAction; }
  void RequestActionStop(int32 which);  // 0 zoom, 1 move, 2 turn
  bool AnyKeyActionRunning() const;
  // A key action or a map animation running.
  bool IsInMotion() const;
  bool IsIdle() const { return !IsInMotion(); }
  bool IsDragging() const { return m_bDragging; }
  // Touch drags: a drag moves the map by a screen delta or from one screen
  // point to another and keeps the moves of its last 500 ms; a drag ended
  // within 100 ms of its last move goes on as a fling.
  struct TDragSample {
    float distance;  // pixels
    float time;      // ms since the drag began
  };
  void BeginDrag();
  void EndDrag() { m_bDragging = false; }
  bool DragBy(int32 dx, int32 dy);
  bool DragTo(const vec2i& from, const vec2i& to);
  void RecordDragSample(float dx, float dy);
  float GetDragSpeed() const;  // pixels per second
  void SetFlingVector(int32 x, int32 y);
  const vec2i& GetFlingVector() const { return m_flingVector; }
  void StartFling(tq7Api::IProgressListener* listener);
  const tq7std::deque<TDragSample>& GetDragSamples() const { return m_dragSamples; }
  bool IsSurfaceAttached() const { return m_bSurfaceAttached; }
  void SetSurfaceAttached(bool on) { m_bSurfaceAttached = on; }
  bool IsGlobeMode() const { return m_worldMap.IsGlobeMode(); }
  // The world map to the globe view or away from it, with the controller's
  // flight when the map mode was not chosen; false when the globe cannot start.
  bool SetGlobeMode(bool globe);
  // The fly-in when rendering starts; false without a map controller.
  bool StartUpAnimation();
  // The detailed map layers follow the detail level and the loaded tiles.
  void UpdateMapLayersShown();
  bool CanShowMapLayers() const;
  // The camera of the augmented-reality view on or off (camera limits,
  // tilt, zoom factor, camera position); 0 without a map controller, 1
  // otherwise. The flag is not used.
  int32 SwitchAugmentedRealityCamera(bool on, int32 flag);
  bool ShowsMapLayers() const { return m_bShowMapLayers; }
  bool IsCursorVisible() const { return m_bCursorVisible; }
  // The map fades over the camera picture: kept with the view, cleared when
  // the augmented-reality camera is switched on or off.
  bool GetArFade() const { return m_bArFade; }
  bool IsNavSchemeActive() const { return m_bNavSchemeActive; }
  const tq7PWString& GetPreviousScheme() const { return m_previousScheme; }
  // The navigation colour scheme and render style of the view: checked on
  // every view update; true when the render style changed.
  bool UpdateNavigationScheme();
  // The detailed map layers drawn or not (world-map labels removed on a change).
  void ShowMapLayers();
  void HideMapLayers();
  uint32 GetRedrawMask() const { return m_nRedrawMask; }
  // Asks the current map (when there is one) to refresh its data.
  void RefreshCurrentMap();
  uint32 GetSatelliteMode() const { return m_nSatelliteMode; }
  // Satellite imagery: 0 off, 1 to 3 on (larger modes are only stored).
  void SetSatelliteMode(uint32 mode);
  const vec2i& GetMapCentrePoint() const { return m_ptMapCentre; }
  // 1 / n of the map's scale 1 : n (from the controller's map units per
  // pixel and the renderer's density, UpdateViewData).
  double GetMapScale() const { return m_dMapScale; }
  // Metres per map unit (a hundred-thousandth of a degree of latitude).
  static constexpr double kMetresPerMapUnit = 1.1113294444444444;
  // Distance, duration and scale-bar texts (unit systems 0 metric, 1 miles
  // with yards, 2 miles with feet).
  void FormatDistance(tq7PWString& out, uint32 metres, int32 unitSystem);
  void FormatDuration(tq7PWString& out, uint32 seconds);
  bool GetScaleBarText(int32 dpi, int32 unitSystem, bool noRatio, tq7PAString& out, uint8& barPixels,
                       int32 maxBarPixels);
  float GetZoomValue() const { return m_fZoomValue; }
  // The next view update takes the camera's altitude as a change (an
  // attached surface recomputes its layers' visibility).
  void ForgetZoomValue() { m_fZoomValue = 0.0f; }
  const float* GetStoredArView() const { return m_storedArView; }
  CLayerMgr* GetLayerMgr() const { return m_pLayerMgr; }
  const vec2i& GetWatermarkPosition() const { return m_ptWatermark; }
  const vec2i& GetGlobePosition() const { return m_globePosition; }
  TOffboardDataTransferStatistics& GetTransferStatistics() { return m_transferStatistics; }
  bool KeepsLabelsOnStop() const { return m_bKeepLabelsOnStop; }
  void SetKeepLabelsOnStop(bool on) { m_bKeepLabelsOnStop = on; }

  // What the renderer reads of the scene: the host's GL context, the device
  // DPI, the view's fade (0 to 1) and opacity, the world-map and overlay-test
  // flags and the background colour (0xAABBGGRR) that clear a frame, and the
  // camera of the view being drawn (a view state's own, else the map
  // controller's).
  tq7Api::IOpenGLContext* GetGLContext() const { return m_pGLContext; }
  // The cursor's screen position (pixels inside the view).
  void SetCursorPosition(const vec2i& p) { m_cursorPosition = p; }
  const vec2i& GetCursorPosition() const { return m_cursorPosition; }
  // Pixel size of the GL surface the context draws into (0 x 0 without a
  // context).
  void GetGLSurfaceSize(int32& w, int32& h) const;
  void SetGLContext(tq7Api::IOpenGLContext* context) { m_pGLContext = context; }
  int32 GetDpiX() const { return m_nDpiX; }
  int32 GetDpiY() const { return m_nDpiY; }
  void SetDpi(int32 x, int32 y) { m_nDpiX = x; m_nDpiY = y; }
  // The map view's opacity: opaque (nothing makes it see-through).
  uint8 GetViewOpacity() const { return 255; }
  // The world map drawn alone (the globe, or the detailed map's layers
  // not shown), as the last drawn frame found it.
  bool GetWorldMapFlag() const { return m_worldMap.worldView; }
  // The 2D view asked for while the camera stood at the globe altitude
  // (where it always looks straight down): the view counts as 2D there.
  bool Is2DAboveThreshold() const { return m_b2DAboveThreshold; }
  void Set2DAboveThreshold(bool on) { m_b2DAboveThreshold = on; }
  // The colour the frame is cleared with: the waters' colour in effect in
  // the view's layer manager (black without one).
  virtual uint32 GetBackgroundColor() const;
  C3DCamera* GetCamera() const;
  void SetCamera(C3DCamera* camera) { m_pViewCamera = camera; }
  // The GL context was lost: the 3-D city models drop their loaded tiles.
  virtual void ResetCityModels();

  // The data folders.
  static bool GetStringFolder(tq7PWString& out);
  static bool GetMapsFolder(tq7PWString& out);
  bool GetColorSchemesFolder(tq7PWString& out) const;
  CInstalledColorSchemesList* GetInstalledColorSchemes() { return m_pColorSchemes; }

 private:
  std::vector<IRouteFollower*> m_routeFollowers;
  void Release();
  bool InitWorldMap();
  void FireRedrawFlags(uint32 flags) { SetRedrawFlags(flags); }
  void Log(const char* text);
  // Closes every map and starts the file caches again.
  void ReleaseAllMaps();
  // The current map is left and the scene's reference to it released.
  void DropCurrentMap();
  // The buildings resource's current dataset (the current map's, or null).
  void PushBuildings(CBuildingDataset* dataset);

  // What the online data storage asks of the scene: the common settings'
  // storage limit, the scene's redraw and the application's online
  // listener.
  class TOnlineStorageHost : public COnlineDataStorage::THost {
   public:
    explicit TOnlineStorageHost(CSceneMgr* scene) : m_pScene(scene) {}
    uint32 GetOnlineStorageLimit() override;
    // Posted to the engine's timer thread (the storage's clean-up job asks
    // from a worker).
    void SetRedrawFlags(uint32 flags) override { m_pScene->SetRedrawFlagsLater(0, flags); }
    // The application's online listener hears it, the call marked as a
    // callback of the engine.
    void OnOnlineModeFailed(int32 reason) override;

   private:
    CSceneMgr* m_pScene;
  };
  // (before the storage: it outlives the storage's last clean-up job)
  TOnlineStorageHost m_onlineStorageHost{this};
  COnlineDataStorage m_onlineDataStorage;
  bool m_bDragging = false;
  bool m_bFollowVehicle = true, m_bFollowHeading = true;
  double m_dHeading = 0.0;
  bool m_bHeadingKnown = false;
  float m_fSpeedKmh = 0.0f;
  void AfterDragMove(CMapController& mc, bool layerFlag);
  tq7PChronometer m_dragWatch;
  tq7std::deque<TDragSample> m_dragSamples;
  vec2i m_flingVector = vec2i(0, 0);
  tq7PChronometer m_flingWatch;
  TLanguageCode m_language;
  bool m_bInitialised = false;
  TKeyAction m_zoomAction;
  TKeyAction m_moveAction;
  TKeyAction m_turnAction;
  bool m_bShowMapLayers = true;
  bool m_bMapModeChosen = true;
  vec2i m_ptMapCentre;
  bool m_bCursorVisible = false;
  double m_dMapScale = 1.0;
  vec2i m_szPoiIcon{20, 20};
  vec2i m_szPoiPlate{0, 0};
  uint32 m_nRedrawMask = 0;
  // What the installed maps list asks of the scene.
  class TInstalledMapsHost : public CInstalledMapsList::IHost {
   public:
    explicit TInstalledMapsHost(CSceneMgr* scene) : m_pScene(scene) {}
    const wchar* GetOnlineFolder() override;
    int32 GetShownMapId() override;
    int32 GetCountryAt(const vec2i& p, int32 radius) override;
    // The command server's queue and its running command are waited for.
    bool WaitUntilCommandsFinished() override;
    void OnListReloaded() override;
    void RefreshContent() override;
    // The open maps of the id go (their files are about to be deleted).
    void DropMap(uint32 mapId) override;
    // The engine's online map service is connected.
    bool IsOnline() override;
    // The current map service switches to the map when it shows another.
    bool ShowMapId(uint32 mapId) override;
    // The application's online listener answers (true without one), the
    // call marked as a callback of the engine.
    bool OnlineModeAction(CInstalledMapsList::TOnlineModeAction action,
                          const tq7std::vector<tq7PWString>& countries) override;
    // The application's online listener hears that the online mode failed
    // (2: the server's maps list is empty), the call marked as a callback of
    // the engine.
    void OnOnlineModeFailed(int32 reason) override;
    // Online services are forbidden and the online connection closes.
    void GoOffline() override;
    // The online connection closes.
    void Disconnect() override;
    // The active map services hear that the region's data are there.
    void RegionBoxChanged(const recti& box) override;
    // The regions changed: the open maps take the upper-level parts of the
    // region files now there, their tile disk caches take their data sources
    // again, and the client's map services that lost their map choose
    // another.
    bool RefreshTileCache() override;

   private:
    CSceneMgr* m_pScene;
  };
  TInstalledMapsHost m_installedMapsHost{this};
  IContentRefresh* m_pContentRefresh = nullptr;
  // What the world map's data ask of the scene: the resource folder, the
  // map controller's thresholds and view, the scene's lock, the area
  // layers' colours, and the drawing of the lands, waters and borders on
  // the ground through the scene's renderer.
  class TWorldDataHost : public CWorldData::IScene {
   public:
    explicit TWorldDataHost(CSceneMgr* scene) : m_pScene(scene) {}
    void GetResourceBase(tq7PWString& path) override;
    uint32 AppVariant() override;
    void DropWorldLabels() override;
    // The current map's own world-map database (its map file's block, kept
    // by the multi-map manager); null without one.
    tq7PStream* SecondaryWorldStream() override;
    // The current map while the map layers are shown.
    int32 CoveringMapId() override;
    bool HasDetailedMap() override { return m_pScene->GetCurrentMap() != nullptr; }
    // A copy of the current map's covered squares of the level.
    uint16* CoveredSquares(uint32 level, uint32& count) override;
    // The map camera below the controller's world-detail altitude (lands
    // in one colour there); without a controller, as low as can be.
    bool BelowFlatColourAltitude() override;
    bool AtGlobeAltitude() override;
    // The map camera's longitude-wrap flag (each square draws its own copies).
    void SetLongitudeWrap(bool on) override;
    bool LongitudeWrapSetting() override;
    TLanguageCode MapLanguage() override;
    void Lock() override { m_pScene->m_lock.Lock(); }
    void Unlock() override { m_pScene->m_lock.Unlock(); }
    void RecordEngineError(int32 type, const char* source) override;
    void CollectSquareLabels(CSquareData& square, CTQ7WwmReader& reader) override;
    // Every shape is drawn as it comes.
    void BeginBatch(bool) override {}
    void FlushBatch() override {}
    bool ViewLocked() override { return m_pScene->IsMapAnimating(); }
    bool ToScreen(const vec2i& p, vec2& screen) override;
    bool IsPointVisible(const vec2i& p) override;
    bool ImageryShown() override { return m_pScene->m_worldMap.ImageryShown(); }
    void SetColour(uint32 rgba) override;
    // "BGND", "W030" and "BRD3": area layers 0, 9 and 14 (white for others).
    uint32 LayerColour(const char* layer) override;
    uint8 Transparency() override { return m_pScene->GetViewOpacity(); }
    void SetBlending(bool on) override;
    void SetTexturing(bool on) override;
    int32 CreateTexture(const tq7POffscreen& bitmap) override;
    void BindTexture(int32 id) override;
    void DeleteTexture(int32 id) override;
    void DrawArea(const vec2i* points, uint32 n, const uint16* indexes, uint32 nIndexes, const vec2* uv,
                  bool filled) override;
    void DrawStrip(const vec2i* points, const vec2* uv, uint32 n) override;

    // The map the covered squares were taken from.
    int32 coveredMapId = -1;

   private:
    CSceneMgr* m_pScene;
    std::vector<uint16> m_covered;
  };
  TWorldDataHost m_worldDataHost{this};
  // What the world map asks of the scene: the map language, the
  // controller's level thresholds and view, the label clean-up, the
  // position and installed map of a country.
  class TWorldMapHost : public CSceneWorldMap::IScene {
   public:
    explicit TWorldMapHost(CSceneMgr* scene) : m_pScene(scene) {}
    TLanguageCode MapLanguage() override { return m_pScene->m_worldDataHost.MapLanguage(); }
    bool HasController() override { return m_pScene->GetMapController() != nullptr; }
    void LevelThresholds(float& altitude, float& nearAltitude, float& farAltitude, bool& fullNear) override;
    recti ViewRect(int32 variant) override;
    void CleanLabels() override;
    vec2i CountryPosition(bool useStoredPosition) override;
    bool IsPositionOnMap(const vec2i& position) override;
    int32 FindMapByCountry(uint32 country) override;

   private:
    CSceneMgr* m_pScene;
  };
  TWorldMapHost m_worldMapHost{this};
  // What the globe asks of the scene: the map controller's altitudes,
  // position and heading, its camera's highest altitude and field of view,
  // the viewport. The earth is lit by the sun of the surface renderer (from
  // the north without one).
  class TGlobeHost : public CWorldSphere::IScene {
   public:
    explicit TGlobeHost(CSceneMgr* scene) : m_pScene(scene) {}
    void GetResourceBase(tq7PWString& path) override { m_pScene->m_worldDataHost.GetResourceBase(path); }
    void SetEngineError(int32 code) override;
    bool HasController() override { return m_pScene->GetMapController() != nullptr; }
    float GlobeAltitude() override;
    float Altitude() override;
    float MaxAltitude() override;
    void HalfAngles(float& up, float& down) override;
    void HalfAngleTangents(float& left, float& right, float& up, float& down) override;
    vec2i CameraPosition() override;
    float RotationAngle() override;
    recti Viewport() override;
    float MapViewHeight() override { return float(Viewport().Height()); }
    vec3 LightDirection() override;
    // The drawing goes to the globe canvas of the GL side; without one
    // (no GL renderer attached) nothing is drawn.
    int32 LoadTextureFile(const tq7PWString& path, bool png, uint32 bits) override {
      CWorldSphere::ICanvas* c = m_pScene->m_pGlobeCanvas;
      return c ? c->LoadTextureFile(path, png, bits) : 1;
    }
    void SetMatrices(const float* projection, const float* view) override {
      if (CWorldSphere::ICanvas* c = m_pScene->m_pGlobeCanvas) c->SetMatrices(projection, view);
    }
    void BindTexture(int32 id) override {
      if (CWorldSphere::ICanvas* c = m_pScene->m_pGlobeCanvas) c->BindTexture(id);
    }
    void SetLight(bool on, const vec3& direction) override {
      if (CWorldSphere::ICanvas* c = m_pScene->m_pGlobeCanvas) c->SetLight(on, direction);
    }
    void DrawStrip(const float* positions, const float* normals, const float* uv, uint32 n) override {
      if (CWorldSphere::ICanvas* c = m_pScene->m_pGlobeCanvas) c->DrawStrip(positions, normals, uv, n);
    }
    void DrawTriangles(const vec3* corners, const vec2* uv, const uint16* indexes, uint32 nIndexes) override {
      if (CWorldSphere::ICanvas* c = m_pScene->m_pGlobeCanvas) c->DrawTriangles(corners, uv, indexes, nIndexes);
    }
    // The globe's city names go to the label manager as world-sphere
    // labels at their screen position.
    void CleanLabels() override;
    void AddLabel(uint32 index, const tq7PWString& name, int32 population) override;

   private:
    CSceneMgr* m_pScene;
  };
  TGlobeHost m_globeHost{this};
  // What the satellite imagery asks of the scene: its mode bits, the map
  // controller's view, the online state, and the drawing of the squares it
  // has through the scene's renderer (textures of their images, quads on
  // the ground). Missing squares are asked of the engine's online
  // satellite service while the engine is connected, online services are
  // allowed, the view is not dragged freely and the engine is not
  // suspended.
  class TSatelliteHost : public CSatelliteData::IScene {
   public:
    explicit TSatelliteHost(CSceneMgr* scene) : m_pScene(scene) {}
    uint32 ModeBits() override { return m_pScene->m_nSatelliteMode; }
    bool HasController() override { return m_pScene->GetMapController() != nullptr; }
    int32 FreeViewOperation() override;
    recti ViewRect() override;
    bool FlatView() override;
    void Footprint(vec2i points[5]) override;
    uint32 ViewportWidth() override { return uint32(m_pScene->m_globeHost.Viewport().Width()); }
    uint32 ViewportHeight() override { return uint32(m_pScene->m_globeHost.Viewport().Height()); }
    // The camera's first orientation angle (degrees).
    float OrientationAngle() override;
    float Pitch() override;
    vec3 CameraEye() override;
    // The controller's zoom level, its horizon lines (off in a flat view)
    // and their test of a rectangle against line 1 or 2.
    int32 ZoomLevelIndex() override;
    bool HorizonTestOff() override;
    bool IsRectVisible(const recti& r) override;
    bool BeyondHorizon(const recti& r, int32 line) override;
    bool DownloadsAllowed() override;
    bool OnlineSwitchOn() override;
    int32 OnlineState() override;
    bool DownloadSquares(const TReqTilesList& keys) override;
    void CancelSatelliteTransfers() override;
    void SetRedrawFlags(uint32 flags) override { m_pScene->SetRedrawFlags(flags); }
    bool BroadcastChangedArea(const recti& area) override;
    void CleanUpStorage() override { m_pScene->m_onlineDataStorage.CleanUp(); }
    void RemoveElvHeader(uint64) override {}
    void DeleteTexture(uint32 id) override;
    bool ImageryGateOpen() override { return m_pScene->GetRenderer() != nullptr; }
    void SetFilledTriangles() override;
    void SetTexturing(bool on) override;
    uint32 LoadTexture(const tq7POffscreen& image, uint32 width, uint32 height) override;
    void SetActiveTexture(uint32 id) override;
    void DrawQuad(const vec3 vertices[4], const vec2* uv, uint32 colour) override;

   private:
    CSceneMgr* m_pScene;
  };
  TSatelliteHost m_satelliteHost{this};
  // The map controller's view as the route drawings see it: visibility,
  // altitude, level and pixel scale, and the controller's route animation
  // with the drawing that owns it. An animation whose time ran out still
  // belongs to its owner, at progress 1, until the owner ends its free view
  // (the drawing's culling then reports the end).
  class TRouteViewHost : public IRouteView {
   public:
    explicit TRouteViewHost(CSceneMgr* scene) : m_pScene(scene) {}
    bool IsRectVisible(const recti& r) override;
    bool IsPointVisible(const vec2i& p) override;
    float GetAltitude() override;
    bool IsNearScreen(const vec2i& p) override;
    int32 GetLevel() override;
    float GetPixelScale() override;
    bool IsRouteAnimationOf(const void* owner) override;
    float GetRouteAnimationProgress() override;
    void EndFreeView() override;
    void StartRouteAnimation(const void* owner, int32 duration) override;
    void StopRouteAnimation() override;
    void RequestRedraw(const void*, uint32) override { m_pScene->SetRedrawFlags(3); }
    float GetMapDistance(const vec2i& a, const vec2i& b) override;
    int32 GetArFadeLevel() override;
    int32 GetDisplayVariant() override;

   private:
    // The controller's identifier of the drawings' animation.
    enum { kAnimationId = 1 };
    bool Running() const;
    CSceneMgr* m_pScene;
    const void* m_pAnimationOwner = nullptr;
  };
  TRouteViewHost m_routeViewHost{this};
  // The imagery started over the online data folder; its zone files take
  // part in the folder's clean-up.
  bool StartImagery();
  // What the info tool reads of the scene: its cursor, map centre, density,
  // symbol mode and icon sizes, and the label manager.
  class TInfoToolHost : public IInfoToolHost {
   public:
    explicit TInfoToolHost(CSceneMgr* scene) : m_pScene(scene) {}
    bool IsPickingOn() override { return true; }
    bool IsMapAnimating() override { return m_pScene->IsMapAnimating(); }
    vec2i GetCursor() override { return m_pScene->m_cursorPosition; }
    vec2i GetMapCentre() override;
    float GetDensity() override;
    bool IsLargeSymbolMode() override;
    vec2i GetPlateSize() override { return m_pScene->m_szPoiPlate; }
    vec2i GetIconSize() override { return m_pScene->m_szPoiIcon; }
    CLabelMgr* GetLabelMgr() override { return m_pScene->m_pLabelMgr; }
    // The overlay quadtrees pick at the cursor.
    void PickOverlays(CInfoToolMgr& tool) override;
    // The landmark items drawn in the box, best first, as the info tool's
    // landmarks (their stores' own records).
    void CollectExtensionLandmarks(const recti& mapBox, CInfoToolMgr& tool) override;
    // Screen points and the ground (world units) through the map camera.
    bool ScreenToWorld(const vec2& screen, vec2i& world) override;
    bool WorldToScreen(const vec2i& world, vec2& screen) override;
    void RaiseRefreshDeadline(int64 untilMs) override { m_pScene->RaiseLabelRefreshDeadline(untilMs); }
    // The device kind of the platform (the low word of the application variant).
    int32 GetDeviceKind() override;
    // The points of interest of the current map's visible tiles in the box,
    // as landmarks of the map-POI store; used receives their labels.
    int32 CollectMapPois(const vec2i& pointWorld, const recti& searchArea, const recti& pickRect, CInfoToolMgr& tool,
                         tq7std::vector<const TLabelItemBase*>& used) override;
    // The map's own points of interest need no shown label to be kept.
    int32 GetRegistryAnswer(int32 storeId) override;
    float GetLongitudeScale() override;
    // The landmark of a point label's map node; the marker of an overlay
    // label.
    bool GetNodeLandmark(const TLabelItemBase& label, CJSRLandmark& out) override;
    bool GetLabelMarker(const TLabelItemBase& label, CMarkerOverlayWrapper& out) override;
    // The street at the map centre: in the navigation view while the
    // navigation system reads the map under the centre; the nearest road
    // link of the current map's visible tiles with its names and house
    // number; the pick distance's scales; the road's line width.
    bool CanPickStreet() override;
    bool FindNearestLink(const vec2i& centreMap, int32 radius, TStreetHit& hit) override;
    TPickScale GetPickScale() override;
    float GetScaledLineWidth(int32 roadClass) override;
    // Addresses at the map centre: the view's map service answers
    // while it shows the navigation view.
    bool AllowsAddressPicking() override;
    void ReverseGeocode(const vec2i& centreWorld, CInfoToolMgr& tool) override;
    // The current position while the navigation system has a fix.
    bool GetGpsPosition(double& latitude, double& longitude) override;
    bool IsPointVisible(const vec2i& world) override;
    // The icon size of a map node type's point layer at a screen row (the
    // render style's size of the layer in the perspective of the row).
    int32 GetNodeIconSize(int32 group, int32 type, float screenY) override;
    int32 GetPointLayerIconSize(int32 layer, float screenY) override;
    // The screen elements the view's map service shows (scale bar,
    // frame-rate text, compass) are kept clear of the bubble.
    bool GetAvoidRects(tq7std::vector<recti>& rects) override;
    // The selected landmark's info bubble, drawn by the renderer.
    void DrawBubble(const tq7std::vector<tq7PWString>& lines, const vec2i& at, const tq7std::vector<recti>& avoid,
                    recti& outRect) override;
    // The routes the view's map service shows, as the navigation service
    // draws them: each measured from the point (map units) with its foot
    // point, path link and that link's instruction, and its route label's
    // box while the label is placed; the camera's map units per pixel, the
    // drawn width of the route lines (fill and border, map units) and the
    // navigation system's path link.
    void GetShownRoutes(const vec2i& pointWorld, tq7std::vector<TPickRoute>& out) override;
    TRouteScale GetRouteScale() override;
    bool HasView() override;
    // The view's map service tells its listener.
    void NotifySelectionChanged() override;
    // The pulse of a highlighted icon redraws the scene while it runs.
    void RaiseRedraw() override { m_pScene->SetRedrawFlags(3); }

   private:
    CSceneMgr* m_pScene;
  };
  TInfoToolHost m_infoToolHost{this};
  // Hands the current info tool to its host and to the label manager.
  void ConnectInfoTool();
  CInstalledMapsList* m_pInstalledMaps = nullptr;
  tq7Api::IInstalledMapsListener* m_pInstalledMapsListener = nullptr;
  CInstalledColorSchemesList* m_pColorSchemes = nullptr;
  // before the map scene: the maps it closes give their datasets back here
  CSceneBuildingsLoader m_buildingsLoader{&m_mapResExtScene, &m_mapResExtMgr};
  // before the map scene, which points to them until its maps are closed
  CSceneLabelStyles m_labelStyles{this};
  CSceneNodeServices m_nodeServices{this};
  CMapScene m_mapScene;
  CLayerMgr* m_pLayerMgr = nullptr;
  CRenderStyleMgr* m_pRenderStyleMgr = nullptr;
  CSceneMapResExt m_mapResExtScene{this};
  CSceneVBOScene m_vboScene;
  CMapResExtMgr m_mapResExtMgr{&m_mapResExtScene};
  CStringResourceManager m_uiStrings;
  CStringResourceManager m_resStrings;
  // The localized country names of the platform's country table, read from
  // the interface strings while this scene exists.
  struct TCountryNames : TQ7CountryNameSource {
    explicit TCountryNames(CStringResourceManager& strings) : m_strings(strings) {}
    const wchar* GetCountryName(uint32 stringId) override;
    CStringResourceManager& m_strings;
  } m_countryNames{m_uiStrings};
  CNavigationSys m_navSys;
  CInfoToolMgr* m_pInfoTool = nullptr;
  float m_fCachedLonScale = 0;
  vec2i m_tPivotPoint = vec2i(0x7FFFFFFF, 0x7FFFFFFF);
  CEngine* m_pEngine;
  uint32 m_nOnlineDataMode = 0;
  // Tile arrivals told to the engine's online listeners.
  class TTileArrivals : public ITileArrivals {
   public:
    explicit TTileArrivals(CSceneMgr* scene) : m_pScene(scene) {}
    void OnTileArrived(uint32 mapId, uint32 tileId, const wchar* zoneFile) override;
    void OnAreasArrived(const tq7std::vector<recti>& areas) override;

   private:
    CSceneMgr* m_pScene;
  };
  TTileArrivals m_tileArrivals{this};
  // The map data's delayed redraws go to this scene's frame.
  class TSceneRedraw : public ISceneRedraw {
   public:
    explicit TSceneRedraw(CSceneMgr* scene) : m_pScene(scene) {}
    void RedrawLater(uint32 delayMs, uint32 reasons) override { m_pScene->SetRedrawFlagsLater(delayMs, reasons); }

   private:
    CSceneMgr* m_pScene;
  };
  TSceneRedraw m_sceneRedraw{this};
  // The navigation system's position for the map data while it has a fix.
  class TVehicleFix : public IVehicleFix {
   public:
    explicit TVehicleFix(CSceneMgr* scene) : m_pScene(scene) {}
    bool GetFixedPosition(vec2i& position) override;

   private:
    CSceneMgr* m_pScene;
  };
  TVehicleFix m_vehicleFix{this};
  // The navigation service's routes hold the tiles they use.
  class TRouteTiles : public IRouteTiles {
   public:
    explicit TRouteTiles(CSceneMgr* scene) : m_pScene(scene) {}
    bool UsesTile(uint32 tileId) override;
    void GetGuidedLinks(uint32 tileId, tq7std::vector<int32>& positions) override;

   private:
    CSceneMgr* m_pScene;
  };
  TRouteTiles m_routeTiles{this};
  CLabelMgr* m_pLabelMgr = nullptr;
  IScreenOverlays* m_pScreenOverlays = nullptr;
  CScaleBar m_scaleBar;
  // What the sky reads of the view: the map controller's camera (its
  // frustum in camera units from the eye's ground point), the current map
  // service's night colours and the engine's camera fade as the sky's
  // alpha; the map's part of the screen goes to the labels.
  class TSkyView : public IHorizonView {
   public:
    explicit TSkyView(CSceneMgr* scene) : m_pScene(scene) {}
    bool IsHorizonForbidden() override { return false; }
    bool IsController3D() override;
    bool IsBandSuppressed() override { return false; }
    void GetFrustum(double corners[8][3], double* farDistance) override;
    float GetFirstScale() override;
    float GetSecondScale() override { return GetFirstScale(); }
    int32 GetLevel() override;
    void GetThirdAxis(double axis[3]) override;
    float GetViewWidth() override;
    float GetHeadingDegrees() override;
    bool GetDisplayOption() override { return false; }
    double ProjectScreenY(const int32 p[3]) override;
    void GetScreenSize(int32* width, int32* height) override;
    void SetMapRect(const recti& r) override;
    int32 GetDayNightPhase() override;
    int32 GetSkyAlpha() override;
    bool LoadSkyImage(const char* name, tq7POffscreen& image) override;

   private:
    const C3DCamera* Camera() const;
    CSceneMgr* m_pScene;
    recti m_mapRect;
  };
  TSkyView m_skyView{this};
  CHorizonData m_horizon;
  CScenePaths m_paths{*this};
  CCityModels* m_pCityModels = nullptr;
  CSceneCityModelsHost* m_pCityModelsHost = nullptr;
  CSceneHeldActions* m_pHeldActions = nullptr;
  tq7Api::ITQ7UICustomization* m_pNavInstructions = nullptr;
  // Unset until a renderer's view rectangle places it at its centre.
  vec2i m_cursorPosition{int32(kUnsetCoordinate), int32(kUnsetCoordinate)};
  CSceneWorldMap m_worldMap{&m_worldMapHost};
  CSceneSurfaceHost m_surfaceHost{this};
  CSurfaceRenderer* m_pSurfaceRenderer = nullptr;
  tq7PCriticalSection m_lock;
  uint32 m_nSatelliteMode = 0;
  bool m_bSurfaceAttached = false;
  vec2i m_globePosition;
  bool m_bNavSchemeActive = false;
  bool m_bNavSchemeForced = false;  // no operation sets it: the scheme follows the navigation
  tq7PWString m_previousScheme;
  // The camera altitude of the last layer visibility update.
  float m_fZoomValue = 0.0f;
  // The camera altitude the render styles were last updated for.
  float m_fStyleAltitude = -1.0f;
  CAugReal* m_pAugReal = nullptr;
  CSceneRoadLabelHost* m_pRoadLabelHost = nullptr;
  ILabelPassHost* m_pLabelPassHost = nullptr;
  ILabelSource* m_pLabelSource = nullptr;
  TScreenGeometry m_geometry;
  recti m_watermarkRect{-1, -1, -1, -1};
  vec2i m_ptWatermark{-1, -1};
  vec2i m_watermarkScreen{-1, -1};  // the screen size m_ptWatermark was placed on
  int32 m_nWatermarkFontSize = 10;
  bool m_bWatermarkCentred = true;
  bool m_bArFade = false;
  COverlayQuadtreesManager* m_pMapOverlays = nullptr;
  IOverlayCanvas* m_pOverlayCanvas = nullptr;
  IRouteCanvas* m_pRouteCanvas = nullptr;
  CWorldSphere::ICanvas* m_pGlobeCanvas = nullptr;
  IRouteLabelRenderer* m_pRouteLabelRenderer = nullptr;
  bool DrawMapOverlays();
  CTraffic* m_pTraffic = nullptr;
  ITrafficServices* m_pTrafficServices = nullptr;
  bool m_bRoutesDisplayed = false;
  bool m_bNavigationView = false;
  int32 m_nNavigationViewRequest = 0;
  bool m_bDisplaySwitch = false;
  float m_storedArView[2] = {FLT_MAX, FLT_MAX};
  uint32 m_colorCache[kColorCache] = {};
  TOffboardDataTransferStatistics m_transferStatistics;
  bool m_bKeepLabelsOnStop = true;
  bool m_bSchemeOverride = false;
  tq7Api::IOpenGLContext* m_pGLContext = nullptr;
  int32 m_nDpiX = 160, m_nDpiY = 160;
  bool m_b2DAboveThreshold = false;
  C3DCamera* m_pViewCamera = nullptr;
};
