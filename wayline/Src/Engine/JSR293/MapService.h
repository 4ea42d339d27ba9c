// The map service: the engine-side object behind one map view of the public
// interface. It owns the view's per-view engine state (moved in and out of
// the engine when another map service becomes current), selects and follows
// its map, observes the map manager and the landmark stores, keeps the
// landmark display modes, lays out its on-map elements when a rendering
// context first arrives, and posts progress notifications to the listener
// of its running operation on the next timer tick.
#pragma once
#include "Engine/MapRes/DrawnPaths.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/Standins/LandmarkStoresSelection.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

struct TMapViewState;
class CEngine;
class CSceneMgr;
class CJSRClient;
class CLayerMgr;
struct TLayerHost;
class CMapService;

namespace tq7ApiImpl {
class CRoutesCollection;
}
namespace tq7Api {
class IProgressListener;
class IMapServiceListener;
class IOpenGLContext;
class ICamera;
}  // namespace tq7Api

// The fade levels the application map service keeps for the scene.
struct TMapServiceFades {
  int16 showValue = 0;
  int16 showStart = 0;
  int16 showDirection = 1;
  uint32 showDuration = 0;
  bool showRunning = false;
  uint64 showStartUs = 0;
  int16 transitionValue = 0;
  uint32 transitionDuration = 0;
  bool transitionRunning = false;
  uint64 transitionStartUs = 0;
};

// Per landmark store, how its landmarks show on one map view.
class TLandmarkDisplayCustomization {
 public:
  typedef int32 TDisplayMode;
  struct TEntry {
    int32 storeId;
    int32 categoryId;
    TDisplayMode mode;
  };
  explicit TLandmarkDisplayCustomization(CMapService* owner) : m_pOwner(owner) {}
  TDisplayMode GetDisplayMode(int32 storeId) const;
  // Sets the store's mode (one entry per store, sorted by store id) and
  // lets the owner redraw when it shows the store.
  void SetDisplayMode(int32 storeId, TDisplayMode mode);
  // Every store reads the new default; the table empties.
  void SetDefaultDisplayMode(TDisplayMode mode);
  const tq7std::vector<TEntry>& GetEntries() const { return m_table; }
  bool Failed() const { return m_table.failed(); }

 private:
  uint32 LowerBound(int32 storeId, int32 categoryId) const;

  tq7std::vector<TEntry> m_table;
  TDisplayMode m_default = 0;
  CMapService* m_pOwner;
};

class CMapService : public CQTMultiMapMgr::TMultiMapObserver,
                    public tq7Api::ILandmarkStoreListener,
                    public TLandmarkStoresSelection::IObserver,
                    public CPathsCollection::IOwner,
                    public tq7Alloc {
 public:
  enum : uint32 { kNoMapRecord = 0x7fffffffu };
  enum : int32 { kHighestZoomLevel = 95, kReselectRadius = 20000, kDataStateRadius = 5000 };
  enum : uint32 { kScaleBar = 1, kFrameRate = 2, kCompass = 4 };
  enum : uint16 { kPendingFocus = 16, kPendingZoomRange = 32, kPendingTilt = 64 };

  // A service of the client: registers with the client's landmark store
  // manager and the scene's map manager and shows the built-in store. The
  // default form (no client, no engine) registers nowhere.
  CMapService(CJSRClient* client, CEngine* engine, tq7Api::IMapServiceListener* listener);
  CMapService() : CMapService(nullptr, nullptr, nullptr) {}
  ~CMapService() override;
  CMapService(const CMapService&) = delete;
  CMapService& operator=(const CMapService&) = delete;

  // The per-view layer manager and the marker overlays: 0, -14 when one
  // cannot be made, -36 when the engine's resource files are missing.
  int32 InitInstance();

  // ---- The object.
  tq7Api::IMapServiceListener* SetMapServiceListener(tq7Api::IMapServiceListener* listener);
  tq7Api::IMapServiceListener* GetMapServiceListener() const { return m_pMapServiceListener; }
  int32 GetMinTiltAngle() const { return -90; }
  int32 GetMaxTiltAngle() const { return 90; }
  int32 GetHighestZoomLevel() const { return kHighestZoomLevel; }
  CMapServiceMarkerOverlayCollection* GetMarkerOverlays() const { return m_pMarkerOverlays; }
  CPathsCollection& GetPaths() { return m_DisplayedPaths; }
  TLandmarkStoresSelection& GetLandmarkStores() { return m_LandmarkStores; }
  TLandmarkDisplayCustomization& GetLandmarkDisplayCustomization() { return m_LandmarkDisplay; }
  CJSRClient* GetClient() const { return m_pClient; }
  CLayerMgr* GetLayerMgr() const { return m_pLayerMgr; }
  // The view's own record (the engine state of this view while another is current).
  TMapViewState& GetViewState() { return *viewState; }

  // The public release: the labels of every service of the client go, then
  // the client removes and destroys this service.
  void Release();
  // The camera frame source of the augmented-reality view, stored as is.
  void SetCamera(tq7Api::ICamera* camera);

  // ---- The rendering context (the least form the view switch needs).
  int32 AttachRenderingArea(tq7Api::IOpenGLContext* context, int32 surfaceOrientation, int32 width,
                            int32 height);
  void DetachRenderingArea();
  bool HasRenderingContext() const { return m_pContext != nullptr; }
  int32 GetSurfaceOrientation() const { return m_nSurfaceOrientation; }
  // Rendering start (kind-1 notification, in the host's rendering list) and stop.
  int32 StartRendering(tq7Api::IProgressListener* listener);
  void StopRendering();
  int32 GetRenderingState() const { return m_nRenderingState; }

  // ---- The current view.
  void SetAsCurrent(int32 mode);
  void ActivateView();
  void DeactivateView();
  bool IsCurrent() const;
  // Redraw now when current, else when the record is next loaded.
  void RequestRedraw(uint32 bits);
  // Latitude and longitude (degrees) projected by this view's camera; map
  // units are the degrees times 100000, truncated toward zero.
  static bool GeoToScreen(vec2i& out, CMapService* service, double latitude, double longitude);

  // ---- Map selection and map-data events.
  int32 SetMap(uint32 mapId);
  int32 RequestPendingMap();
  void SelectMapAtViewCentre();
  void OnMapRemoved(uint32 mapId) override;
  void ReplaceRemovedMap();
  void PurgeLabels();
  int32 GetMapDataState(int32 mode);
  void NotifyMapDataState(int32 mode);
  void OnMapDataChanged(const recti* area, int32 flag, int32 mode);
  uint32 GetMapId() const { return m_nMapId; }
  // The routes the service shows on its map (none: null); the service
  // does not own them.
  tq7ApiImpl::CRoutesCollection* GetRoutesCollection() { return m_pRoutesCollection; }
  void SetRoutesCollection(tq7ApiImpl::CRoutesCollection* routes) { m_pRoutesCollection = routes; }
  uint32 GetPendingMapId() const { return m_nPendingMapId; }
  uint32 GetRemovedMapId() const { return m_nRemovedMapId; }
  int32 GetDataNotificationState() const { return m_nDataNotificationState; }
  bool HasPendingOnlineRequest() const { return m_nPendingMapId != 0; }
  // The map waited for (0 none): SetMap records it while online.
  void SetPendingMapId(uint32 mapId) { m_nPendingMapId = mapId; }
  // The map point of the view centre; false when the view has none.
  bool GetViewCentre(vec2i& point);

  // ---- Observers and the host's calls.
  void Redraw();
  void OnLandmarkStoreUpdated(int32 storeId);
  void OnLandmarkAdded(int32 storeId, int32 itemId) override;
  void OnStoreItemUpdated(int32 storeId, int32 itemId) override;
  void OnStoreItemRemoved(int32 storeId, int32 itemId) override;
  void OnCategoryAdded(int32, int32) override {}
  void OnStoreAdded(int32 storeId) override;
  void OnStoreRemoved(int32 storeId) override;
  void OnCategoriesChanged() override;
  void RefreshPaths() override { Redraw(); }
  // The landmark item refreshed last (tests: the store and item id; -1 none).
  int32 lastRefreshedLandmark = -1;

  // ---- Rendering set-up and progress.
  int32 SetUpRenderingArea(int32 width, int32 height);
  // The size of the measuring fonts: density x factor, truncated, + 2.
  static int32 FontSizeFor(double density, int32 factor);
  void ApplyPendingSettings();
  int32 RenderFrameNow();
  void SetProgressListener(tq7Api::IProgressListener* listener) { m_pProgressListener = listener; }
  tq7Api::IProgressListener* GetProgressListener() const { return m_pProgressListener; }
  // Kind 1 posts NotifyStart(true) and keeps the listener; any other kind
  // posts NotifyComplete(error) and forgets it. Posted for the next tick.
  void NotifyProgressListener(int32 kind, int32 error);
  void NotifyProgress();
  // Screen element areas {x, y, width, height} by the element's flag (1
  // scale bar, 2 frame-rate text, 4 compass); zeros for another value.
  static int32 ElementIndex(uint32 flag) { return flag == 1 ? 0 : flag == 2 ? 1 : flag == 4 ? 2 : -1; }
  void GetElementArea(uint32 flag, int32 out[4]) const {
    const int32 e = ElementIndex(flag);
    for (int i = 0; i < 4; ++i) out[i] = e >= 0 ? m_ElementArea[e][i] : 0;
  }
  void SetElementArea(uint32 flag, const int32 area[4]) {
    const int32 e = ElementIndex(flag);
    for (int i = 0; e >= 0 && i < 4; ++i) m_ElementArea[e][i] = area[i];
  }
  bool IsElementShown(uint32 flag) const { return (m_nScreenElements & flag) != 0; }
  // A customisation given before the view has a camera, kept for the set-up.
  struct TPendingSettings {
    int32 focusMode = 0;
    vec2i focus[2];
    int32 zoomRange[2] = {0, 0};
    float tilt = 0.0f;
    uint16 mask = 0;
  };
  TPendingSettings& GetPendingSettings() { return m_PendingSettings; }
  // The replayed customisations (tests read the order): 16, 32, 64.
  tq7std::vector<int32> replayedSettings;

  // ---- Members the engine and the scene read (their own work names them).
  bool IsRouteAnimating() const { return routeAnimation; }
  bool IsAugmentedReality() const { return augmentedReality; }
  bool GetSchemePreference() const { return schemePreference; }
  bool IsShowingTimedWatermark() const {
    uint32 low = variant & 0xFFFF;
    return watermarkFlags && low != 16 && low != 32;
  }
  bool IsShowingWatermark() const { return watermarkFlags; }
  uint8 GetWatermarkAlpha() const { return watermarkAlpha; }
  uint32 GetRenderingStarts() const { return renderingStarts; }
  bool WantsFollowOnStart() const { return followOnStart; }
  int32 GetScreenRotation() const { return screenRotation; }
  int32 GetTilesInViewStatus(bool /*flag*/) const { return tilesInViewStatus; }
  // The engine's per-frame call: the frame hook of the tests, then the
  // map-data notification.
  void OnFrameDrawn(bool allLoaded);
  struct TSpeedAlarm {
    int32 x = 0, y = 0;
    tq7PWString text;
    uint32 color = 0xFFFFFFFFu;
    bool shown = false;
  };
  const TSpeedAlarm& GetSpeedAlarm() const { return speedAlarm; }
  TSpeedAlarm speedAlarm;
  void SetMapId(const vec2i& point, int32 id);
  void ResetViewState();

  bool schemePreference = false;
  bool routeAnimation = false;
  bool augmentedReality = false;
  bool watermarkFlags = false;
  uint32 variant = 0;
  uint8 watermarkAlpha = 255;
  uint32 renderingStarts = 1;
  bool followOnStart = false;
  int32 screenRotation = 0;  // 0 to 3, quarter turns
  int32 tilesInViewStatus = 0;
  bool navigationDisplay = false;
  int32 viewMode = 0;      // 1 and 4 follow the vehicle
  int32 settingValue = 0;  // handed to guidance as its look-ahead switch
  bool followCar = false;
  bool specialView = false;
  double shownHeading = 0.0;            // the heading handed in by guidance (radians)
  float arrowAnchor[2] = {0.5f, 0.5f};  // where a moving arrow is held (fractions)
  TMapServiceFades fades;
  int framesDrawn = 0;
  void (*frameHook)(void*) = nullptr;
  void* frameHookArg = nullptr;
  // The record the view switch moves (this service's own unless a test
  // points it at another).
  TMapViewState* viewState = nullptr;
  // The map a service made without an engine shows when it becomes current.
  uint32 viewMapId = 1;
  // Stored preferences the first set-up writes.
  int32 m_bNightColors = 0;
  int32 m_nUserOption5 = 0;
  uint32 m_nScreenElements = 0;

 private:
  CEngine* Engine() const;
  CSceneMgr* Scene() const;
  bool IsOnline() const;
  // Leaves the current service for this one (false: already current).
  CMapService* EnterView();
  void LeaveView(CMapService* previous);
  void ReleaseViewState();

  CJSRClient* m_pClient;
  CEngine* m_pEngine;
  CSceneMgr* m_pSceneMgr;
  tq7Api::IMapServiceListener* m_pMapServiceListener;
  tq7Api::IProgressListener* m_pProgressListener = nullptr;
  tq7Api::IOpenGLContext* m_pContext = nullptr;
  TMapViewState* m_pOwnViewState = nullptr;
  CLayerMgr* m_pLayerMgr = nullptr;
  TLayerHost* m_pLayerHost = nullptr;  // the view's display record
  CMapServiceMarkerOverlayCollection* m_pMarkerOverlays = nullptr;
  TLandmarkDisplayCustomization m_LandmarkDisplay{this};
  TLandmarkStoresSelection m_LandmarkStores;
  CPathsCollection m_DisplayedPaths{this};
  TPendingSettings m_PendingSettings;
  int32 m_ElementArea[3][4] = {};
  uint32 m_nMapId = 0;
  tq7ApiImpl::CRoutesCollection* m_pRoutesCollection = nullptr;
  uint32 m_nPendingMapId = 0;
  uint32 m_nRemovedMapId = 0;
  int32 m_nRenderingState = 0;
  int32 m_nSurfaceOrientation = 0;
  int32 m_nDataNotificationState = 0;
  bool m_bNotifying = false;
  bool m_bSetUpDone = false;  // the saved view of a previous attach exists
  tq7PTime m_WatermarkShownTime;
  uint8 m_nWatermarkAlpha = 255;
};

// Makes a map service the engine's current one for the scope's life and
// restores the previous one at its end.
class CMapServiceScope {
 public:
  explicit CMapServiceScope(CMapService* service);
  ~CMapServiceScope();
  CMapServiceScope(const CMapServiceScope&) = delete;
  CMapServiceScope& operator=(const CMapServiceScope&) = delete;

 private:
  CMapService* m_pService;
  CMapService* m_pPrevious;
};
