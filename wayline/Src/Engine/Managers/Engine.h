// The map engine object: owner of the scene manager, the renderer, the
// label manager and the online connections, and the frame clock of the map
// (a repeating 5 ms emulated timer whose ticks pace, update and draw frames).
// One engine serves every map service; the per-view fields move in and out
// of each service's view record.
#pragma once
#include "Engine/Gps/GpsSys.h"
#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Platform/TQ7Time.h"
#include "Platform/Timers.h"
#include "Platform/stl/vector.h"

class CMarkerOverlayRegistry;

// A listener of the engine's online news: a map's file arrived, a map
// tile's data arrived (with the zone file that holds it, may be null), the
// online state changed.
class IEngineListener {
 public:
  virtual ~IEngineListener() {}
  virtual void OnMapInitialized(uint32 mapId) = 0;
  virtual void OnTileLoaded(uint32 mapId, uint32 tileId, const wchar* zoneFile) = 0;
  virtual void OnOnlineStateChanged(bool online) = 0;
};

class CEngine : public tq7PTimer::PTimerObserver, public tq7Alloc {
 public:
  enum { kTimerIntervalMs = 5, kFrameDurations = 5 };
  enum { kStartupAnimating = 0, kStartupLayers = 1, kStartupDone = 2 };
  static constexpr const char* kLogPath = "Engine/Managers/Engine";

  // Makes and initialises the engine; null (and nothing kept) on failure.
  static void Create(CEngine*& out, tq7Api::CServicesManager* manager);
  static void DestroyInstance();
  // The maker of the renderer Init creates (the GL library names the OpenGL
  // ES renderer's; a test may name a recording one). Without a maker Init
  // fails.
  static void SetRendererMaker(IEngineRenderer::TMaker maker);
  static IEngineRenderer::TMaker GetRendererMaker();

  explicit CEngine(tq7Api::CServicesManager* manager);
  ~CEngine() override;
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;
  bool Init();

  // The timer's expiry: one tick.
  void OnTimer() override { TimerEvent(); }
  void OnTimerDestroyed() override {}
  void TimerEvent();

  bool StartAutoUpdateMode();
  void StopAutoUpdateMode();
  void PauseAutoUpdateMode() { m_bPauseRequested = true; }
  void ResumeAutoUpdateMode();
  bool IsAutoUpdateRunning() { return m_autoUpdateTimer.IsActive(); }
  // False when an open file could not be suspended.
  bool Suspend();
  void Resume();

  bool UpdateFrame(bool primary);
  bool Render(bool allDataLoaded);
  void RequestRedraw(int32 level);
  void SetViewport(int32 x, int32 y, int32 width, int32 height);
  void ApplyRendererOptions();
  // Applies the host's answers to the OpenGL requirements (requirement 8).
  void ApplyOpenGLRequirements();
  bool StartRendering(int32 mode);
  void StopRendering();
  void EndFreeView();

  // Per-view state.
  bool CreateViewState(TMapViewState& record, int32 x, int32 y, int32 width, int32 height);
  void SaveViewState(TMapViewState& record, bool flag);
  void LoadViewState(TMapViewState& record, uint32 mapId);
  void ReleaseViewState();
  // A map service leaves its rendering area: its saved view is dropped.
  void DiscardViewState(TMapViewState& record);

  // Online state and listeners.
  void SetOnlineState(bool online);
  void DisconnectOffboard();
  bool IsOffboardConnected() const;
  static bool GetSatelliteModeBit();
  void AddListener(IEngineListener* listener);
  void RemoveListener(IEngineListener* listener);
  void NotifyMapInstalled(uint32 mapId);
  void NotifyTileLoaded(uint32 mapId, uint32 tileId, const wchar* zoneFile);

  // Engine resource files.
  bool AllResourcesAvailable();
  bool AreResourcesOnMemoryCard();

  void SetCallbackInProgress(bool on) { m_bCallbackInProgress = on; }
  bool NoCallbackInProgress() const { return !m_bCallbackInProgress; }

  // Fields other parts read and set.
  CSceneMgr* GetSceneMgr() const { return m_pSceneMgr; }
  IEngineRenderer* GetRenderer() const { return m_pRenderer; }
  CMapController* GetMapController() const { return m_pMapController; }
  void SetMapController(CMapController* controller) { m_pMapController = controller; }
  CJSRServer* GetJSRServer() const { return m_pJSRServer; }
  // Also the static data's link when this is the process's engine.
  void SetJSRServer(CJSRServer* server);
  HTTPOffboard* GetOffboard() const { return m_pOffboard; }
  OverlaysOffboard* GetOverlaysOffboard() const { return m_pOverlaysOffboard; }
  // The marker overlays' managers of every map service.
  CMarkerOverlayRegistry* GetOverlays() const { return m_pOverlays; }
  CSensorSys& GetSensorSys() { return m_sensorSys; }
  CCommonSettingsImpl& GetCommonSettings() { return m_commonSettings; }
  tq7Api::CServicesManager* GetServicesManager() const { return m_pServicesManager; }
  void SetRedraw() { m_bRedraw = true; }
  bool NeedsRedraw() const { return m_bRedraw; }
  int32 GetRedrawLevel() const { return m_nRedrawLevel; }
  void SetRedrawLevel(int32 level) { m_nRedrawLevel = level; }
  // The next frame is drawn however soon after the last one it comes (a
  // frame asked for explicitly is not paced away).
  void ForceNextFrame() { m_bFrameForced = true; }
  int32 GetStartupState() const { return m_nStartupState; }
  uint8 GetCameraFade() const { return m_nCameraFade; }
  float GetCameraAlpha() const { return m_fCameraAlpha; }
  bool IsSkippingFrame() const { return m_bSkipFrame; }
  bool IsRenderingActive() const { return m_bRenderingActive; }
  bool IsPauseRequested() const { return m_bPauseRequested; }
  bool IsSuspended() const { return m_bSuspended; }
  bool IsDownloadNotified() const { return m_bDownloadNotified; }
  int32 GetWidth() const { return m_nWidth; }
  int32 GetHeight() const { return m_nHeight; }
  uint32 GetCameraCommands() const { return m_nCameraCommands; }
  // The set the scene's held actions write (bit 14: gesture zoom, not
  // carried out here).
  uint32* GetCameraCommandBits() { return &m_nCameraCommands; }
  // Label fades keep frames coming until the deadline (ms since 1970).
  void RaiseLabelRefreshDeadline(int64 untilMs);
  int64 GetLabelRefreshDeadline() const { return m_nLabelRefreshDeadline; }
  const int32* GetFrameDurations() const { return m_frameDurations; }
  int32 GetFrameDurationCount() const { return m_nFrameDurations; }
  // The idle gap of steady mode in ms: a tenth of the average stored frame
  // duration, rounded, at most 30.
  int32 GetIdleGapMs() const;
  // Milliseconds of the pacing clock (the timer service's clock).
  static int64 NowMs();
  static uint64 NowUs();

 private:
  void Log(int32 level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void ReportProgress(int32 value);
  void PaceFrame();
  void UpdateCameraFade();
  void RunCameraCommands();
  void FullRedraw(bool fadeMoving);
  void RaiseLevelOne();
  void RecordFrameDuration();
  bool IsFrameWanted(CMapService* current) const;

  // The online connection's view of the engine.
  class TOnlineHost : public HTTPOffboard::THost {
   public:
    explicit TOnlineHost(CEngine* engine) : m_pEngine(engine) {}
    bool GetServiceAddress(uint32 serviceId, int64 mapId, tq7PAString& out) override;
    uint32 GetServiceAddressCount(uint32 serviceId) override;
    uint32 GetAppVariant() override;
    bool AllowsOnlineServices() override;
    void SetOnlineState(bool online) override;
    bool ReloadMapList(tq7PStream* reply) override;
    void OnMapInitialised(uint32 mapId) override;
    COnlineDataStorage* GetStorage() override;
    TOffboardDataTransferStatistics* GetStatistics() override;
    bool CanOpenMap(uint32 mapId) override;
    CQTMapLoader* GetMap(uint32 mapId) override;
    // The scene's satellite data, once its imagery was started.
    ISatelliteSquareCache* GetSquareCache() override;
    // The navigation service's side of online routes and the client's maps.
    bool OnlineRouteResponseUpdated(uint32 routeId, const uint8* data, uint32 size) override;
    void OnOnlineRouteFailed(uint32 routeId, int32 code) override;
    void ReloadClientMaps() override;

   private:
    CEngine* m_pEngine;
  };

  // The services list as the maps' traffic managers ask it: the online
  // connection's addresses, the engine's online state and statistics.
  class TTrafficServices : public ITrafficServices {
   public:
    explicit TTrafficServices(CEngine* engine) : m_pEngine(engine) {}
    bool GetServiceUrl(uint32 kind, bool refresh, uint32 mapId, tq7PAString& out) override;
    bool HasServiceUrl(uint32 kind, const char* url, uint32 mapId) override;
    bool ReportUnavailable(const char* url, uint32 kind, int32 country, bool onlyIfAlternative) override;
    bool IsConnected() override { return m_pEngine->IsOffboardConnected(); }
    std::shared_ptr<TOffboardDataTransferStatistics> GetTrafficStatistics() override;

   private:
    CEngine* m_pEngine;
  };

  // What the view's controller asks of the engine's screen, scene, current
  // map service and navigation system, and what it tells them.
  class TControllerHost : public CMapController::IHost {
   public:
    explicit TControllerHost(CEngine* engine) : m_pEngine(engine) {}
    void GetScreen(int32& width, int32& height, float& dpi) override;
    vec2i GetPivotPoint() override;
    bool IsGlobeLocked() override { return false; }
    bool HasActiveMap() override;
    bool GetBaseMap(CMapController::TBaseMap& base) override;
    int32 GetCullMarginPx() override;
    bool IsTerrainEnabled() override;
    bool WorldDrawsGlobe() override { return IsGlobeState(); }
    bool GlobePointUnder(const vec2i& screen, vec2i& world) override;
    float GetCachedLonScale() override;
    void UpdateScale(float lonScale) override;
    bool IsViewUpdateNeeded() override;
    void RestartInfoToolTimer() override {}
    void SetRedrawFlags(uint32 flags) override;
    void UpdateRenderStyles(CMapController& controller) override;
    int32 GetRouteRows() override { return -1; }
    float GetDisplayScale() override;
    void OnHorizonChanged() override {}
    bool HasMapService() override { return Current() != nullptr; }
    uint32 GetAppVariant() override { return m_pEngine->m_onlineHost.GetAppVariant(); }
    bool IsFollowingPosition() override;
    bool IsAugmentedRealityView() override;
    void GetZoomRange(int32& minLevel, int32& maxLevel) override;
    int32 GetOrientationMode() override;
    int32 GetAutoZoomFlag() override;
    bool SelectMapAtPosition() override;
    int32 PickMapAtView(bool followOrAR) override;
    void ActivateMap(int32 index) override;
    void ClearLabelNodes() override {}
    void ZoomLevelChanged(int32) override {}
    void AnimationEnded(int32 result) override;
    void StartFollowPosition(int32 level) override;
    void LayersAtAltitude(float altitude, bool flatMode) override;
    bool IsGlobeState() override;
    void SetGlobeState(bool on) override;
    void ShowGlobe() override;
    void ShowMaps() override;
    void ChooseMapView() override;
    bool MapsCoverView() override;
    float GetSpeed() override;
    bool IsSpeedKnown() override;
    bool IsPositionLost() override;
    float GetSpeedAltitude() override;
    int32 GetDistanceToManoeuvre() override;

   private:
    CMapService* Current() const;
    CNavigationSys* Navigation() const;
    // The installed map under the vehicle (index, -1: none or no position).
    int32 InstalledMapUnderVehicle() const;
    // The current service shows the installed map of the index; true when
    // it switched to it.
    bool ShowInstalledMap(int32 index);
    CEngine* m_pEngine;
  };

  CCommonSettingsImpl m_commonSettings{this};
  TControllerHost m_controllerHost{this};
  TOnlineHost m_onlineHost{this};
  TTrafficServices m_trafficServices{this};
  int32 m_nWidth = 480;
  int32 m_nHeight = 640;
  int32 m_nViewMode = 0;
  bool m_bPauseRequested = false;
  IEngineRenderer* m_pRenderer = nullptr;
  CSensorSys m_sensorSys;
  bool m_bRedraw = false;
  int32 m_nRedrawLevel = 1;
  CSceneMgr* m_pSceneMgr = nullptr;
  bool m_bRenderingActive = false;
  tq7PEmulTimer m_autoUpdateTimer;
  int32 m_nStartupState = kStartupDone;
  CMapController* m_pMapController = nullptr;
  HTTPOffboard* m_pOffboard = nullptr;
  OverlaysOffboard* m_pOverlaysOffboard = nullptr;
  CMarkerOverlayRegistry* m_pOverlays = nullptr;
  bool m_bCallbackInProgress = false;
  bool m_bDownloadNotified = false;
  uint32 m_nCameraCommands = 0;
  bool m_bViewportPending = false;
  recti m_pendingViewport;
  CJSRServer* m_pJSRServer = nullptr;
  uint64 m_frameStart;  // microseconds of the pacing clock
  uint64 m_frameEnd;
  bool m_bSkipFrame = false;
  bool m_bFrameForced = false;
  tq7std::vector<IEngineListener*> m_listeners;
  bool m_bSuspended = false;
  uint8 m_nCameraFade = 255;
  uint8 m_nPrevCameraFade = 0;
  float m_fCameraAlpha = 0.0f;
  int32 m_frameDurations[kFrameDurations] = {-1, -1, -1, -1, -1};
  int32 m_nFrameDurations = 0;
  int64 m_nLabelRefreshDeadline = -1;
  float m_rotationSteps[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  tq7Api::CServicesManager* m_pServicesManager;
};
