// The engine-side owner of guidance: binds the guidance engine to the map
// under the vehicle, runs it on every location, publishes the position with
// its status, reports route results to the navigation service, tracks day
// and night and tells the alarm services whether a usable fix exists.
#pragma once
#include <cfloat>
#include <memory>

#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/ApiImpl/PositionService.h"
#include "Engine/Navigation/NavigationArrow.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Sound/IPrompt.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/TripStatistics.h"

class CSceneMgr;
class CRenderer;
class CJSRClient;
class CNavigationService;
class CRoutingEngine;
struct TMapViewState;
namespace tq7Api {
class IRoutePreferences;
}

class CNavigationSys;

// What draws the navigation system's symbols (the vehicle arrow) in the
// screen layer of a frame: the GL side of the scene puts one in.
class INavigationSymbolsDrawer {
 public:
  virtual ~INavigationSymbolsDrawer() {}
  virtual void DrawSymbols(CNavigationSys& nav) = 0;
};

class CNavigationSys : public INavigationEng, public IFollowCarSource, public tq7Alloc {
 public:
  static constexpr uint32 kNoRoute = 0xFFFFFFFFu;

  CNavigationSys();
  ~CNavigationSys() override;
  CNavigationSys(const CNavigationSys&) = delete;
  CNavigationSys& operator=(const CNavigationSys&) = delete;

  bool Init(CSceneMgr* scene, tq7Api::Audio::IPrompt* prompt);
  bool InitGpsAndNav(uint32 mapId);
  // The guidance engine lets go of the map it reads (the scene is about to
  // release every map, which would leave it reading a freed map); the map
  // under the vehicle is bound again at the next fix.
  void ReleaseEngineMap();
  void SetRoutingObj(CRoutingEngine* routing, uint32 routeIndex, CJSRClient* client, uint32 mapId);
  void GpsDataUpdated(const TQ7::TAdvancedLocation& location, bool bindMap);
  void SetNavigationActive(bool active);

  bool IsNavigationActive() const { return m_pEngine && m_pEngine->GetEngine()->IsNavigationActive(); }
  bool IsNavigationInactive() const { return !m_pEngine->GetEngine()->IsNavigationActive(); }
  float GetSpeed() const { return m_pEngine->GetSpeedKmh(); }
  // 1 when the engine's speed is valid / when it has no recent fix (the
  // position is lost); 0 without an engine. The altitude the engine wants
  // for the current speed (its look-ahead distance), 0 without one.
  int32 IsSpeedKnown() const { return m_pEngine && m_pEngine->GetEngine()->IsSpeedValid() ? 1 : 0; }
  int32 IsPositionLost() const { return m_pEngine && m_pEngine->HasNoRecentFix() ? 1 : 0; }
  float GetSpeedAltitude() const { return m_pEngine ? m_pEngine->GetLookAheadDistance() : 0.0f; }
  bool IsGuidanceRunning() const;
  bool HasGpsFix(bool requireOnMap) const;
  bool HasUsablePosition() const;
  bool IsPositionOffMap() const { return m_pEngine && m_pEngine->IsPositionOffMap(); }
  int32 GetNearestPathLinkIndex() const;
  // The vehicle's segment on that path link, in its road link's stored point
  // order; -1 without an engine.
  int32 GetNearestPathLinkSegment() const;
  float GetLookAheadDistance() const { return m_pEngine ? m_pEngine->GetLookAheadDistance() : 0.0f; }
  void GetCurrentPosition(vec2i* out) const;
  void GetCurrentPositionExact(vec2d* out) const;
  int32 GetEngineMapId() const { return m_pEngine ? m_pEngine->GetMapId() : -1; }
  uint32 GetRouteIndex() const { return m_nRouteIndex; }
  // The GPS-and-navigation engine's guidance flag: 1 while guidance runs on
  // a route, 0 otherwise or without an engine.
  int32 IsNavPaused() const { return IsNavigationActive() ? 1 : 0; }
  // The navigation system's mode, set by the screens (0 after the map view
  // mode changes).
  void SetMode(int32 mode) { m_nMode = mode; }
  int32 GetMode() const { return m_nMode; }
  // The index, in the guided route's path links, of the link the position
  // is matched to (0x7fffffff off the route); -1 without an engine.
  int32 GetNavState() const { return GetNearestPathLinkIndex(); }
  CJSRClient* GetClient() const { return m_pClient; }
  CGpsAndNavEng* GetGpsAndNav() const { return m_pEngine; }
  const TNavInfo* GetGuidanceRecord() const { return &m_navInfo; }
  const TNavInfo* GetGuidanceInfo() const { return &m_navInfo; }
  CNavigationInfo* GetNavigationInfo() const { return m_pInstruction; }
  tq7Api::IRoutePreferences* GetRoutePreferences() const { return m_pRoutePreferences; }
  CRouteDrawingData* GetRouteDrawingData() const;
  // The guided route's turn arrow (turn arrow A of its current view) built
  // for guidance's next turn; true when its instruction or its box changed.
  bool UpdateNextTurnArrow();
  bool IsBoundRouteAvailable() const;
  // The selected match candidate's path link and shape segment.
  bool GetSelectedMatch(int32* pathLink, int32* segment) const;
  bool SpeakCurrentInstruction();
  void RequestRouteEventRefresh() { m_pEngine->RequestRouteEventRefresh(); }
  // The guided route's traffic changed: guidance looks at its events again.
  void OnRouteTrafficChanged() {
    if (m_pEngine) m_pEngine->RequestRouteEventRefresh();
  }
  void RequestRouteRecalculation() { m_pEngine->RequestRouteRecalculation(); }
  // Nothing without an engine.
  void SetRoutePreferenceValue(int32 value) {
    if (m_pEngine) m_pEngine->SetRoutePreferenceValue(&value);
  }
  void AttachRouting(CRoutingEngine* routing) { m_pEngine->AttachRouting(routing); }
  // A road limit in km/h in metres per second (-1 unknown); on roads of
  // countries that sign miles per hour the limit is first rounded to a
  // multiple of 5 mph.
  float GetRoadSpeedLimitMs(int32 kmh) const;
  const tq7ApiImpl::TPositionImpl& GetPosition() const { return m_position; }
  int32 GetNightFlag() const { return m_nNight; }
  bool IsRoadAlarmOn() const { return m_bRoadAlarm; }
  TTravelStatistics& GetTripStatistics() { return m_trip; }
  void ResetEngineMatching(int32 keepPosition);
  void ResetMatcher(uint32 mode, bool forgetPosition);
  void SetEngineLocationSource(int32 value);
  int32 ResetMatching() { return m_pEngine ? m_pEngine->ResetMatching() : 0; }
  bool IsFollowingRoute() const;
  CSmoother* GetSmoother() const { return m_pEngine->GetEngine()->GetSmoother(); }
  bool TakeSplineChanged();
  bool HasSpline() const;
  bool IsRouteStraightAhead(uint32 metres) const;
  bool HasHeadingChanged() const;
  // Rotates (x, y) about the centre by the angle of sinA and cosA in 1/1024
  // steps and tells whether the point then lies below the centre in map
  // terms (a larger y).
  static bool IsRotatedPointAbove(const vec2i& centre, int32 x, int32 y, float sinA, float cosA);
  // Direction to the first waypoint as shown: heading in radians, bearing
  // to the waypoint in degrees; the result lies in 0..360.
  static float WaypointDirection(double headingRadians, float bearing);
  // Whether point lies ahead of the reference position in the direction
  // whose cosine and sine are c and s (the alarms' ahead test).
  static bool IsPointAhead(const vec2i& reference, const vec2i& point, float c, float s);
  // The path link whose first point is nearest to point among links
  // first..last (the earlier one on ties): ranges of ten links or more are
  // narrowed around the nearest of five samples, the rest is scanned; 0 for
  // an empty range. distance is the map distance between two map points.
  // A block of cells (one map or camera point as two doubles each): a half
  // or the whole of the thread's scratch buffer when it is large enough and
  // free, otherwise allocated; given back when the block goes.
  class TScratchBlock {
   public:
    TScratchBlock() {}
    ~TScratchBlock() { Release(); }
    TScratchBlock(const TScratchBlock&) = delete;
    TScratchBlock& operator=(const TScratchBlock&) = delete;
    double* GetCells() const { return m_cells; }
    uint32 GetByteSize() const { return m_bytes; }
    uint32 GetCellCount() const { return m_bytes / 16; }
    bool IsScratch() const { return m_handle != 0; }
    void Release();

   private:
    friend class CNavigationSys;
    double* m_cells = nullptr;
    uint32 m_bytes = 0;
    uint32 m_handle = 0;
  };
  // size in bytes, or in cells when sizeIsCount; false when no memory.
  static bool GetScratchBuffer(TScratchBlock& out, uint32 size, bool sizeIsCount, bool zero);
  // The last request to show a route instruction; route and pending entry
  // 2147483647 when none is pending.
  struct TCentringRequest {
    static constexpr int32 kNone = 2147483647;
    bool hasRect = false;
    int32 route = kNone;
    int32 pendingEntry = kNone;
    int32 entry = kNone;
    int32 levelIndex = -1;
    vec2i screenPoint{0, 0};
    recti screenRect;
    int32 animation = 0;
    tq7Api::IProgressListener* listener = nullptr;
    vec2i mapPoint{kNone, kNone};
    vec2i cameraStart{kNone, kNone};
  };
  // The user's pan while a request waits for its map data: the camera start
  // is taken at the first check without animation; a move of 3 units or more
  // in either coordinate (no animation running) drops the request. Not for
  // product 48. True when the request was dropped (the caller resets the
  // route's highlighted instruction).
  static bool CancelPendingOnPan(TCentringRequest& request, const vec2i& camera, bool animating,
                                 uint32 productCode);
  // Progress of a request's camera animation: while it runs the listener
  // hears the progress, once it has ended completion (0) and the listener is
  // dropped. Only with a listener, an animation kind and a map controller.
  static void ReportCentringAnimation(tq7Api::IProgressListener*& listener, int32 animation, bool hasController,
                                      bool animating, int32 progress);
  // A request to show a traffic event of a route.
  struct TTrafficEventCenteringInfo {
    int32 routeInstanceId;
    int32 pathIndex;  // path link of the event
    float cameraAngle;
    vec2i mapPoint;     // event position, map units
    vec2i screenPoint;  // where the event is to appear
    float cameraAltitude;
    int32 animate;  // 0 = no animation
    tq7Api::IProgressListener* listener;
  };
  // -1, -1, 0, no points, altitude 200, no animation, no listener.
  static void ResetCenteringInfo(TTrafficEventCenteringInfo& info);
  // A traffic event on a route: the route and its path link, the stored
  // camera angle, the position and the extent (west, south, east, north) in
  // degrees.
  struct TRouteTrafficEvent {
    int32 route = -1;
    int32 pathLink = -1;
    float angle = 0.0f;
    double longitude = 0.0, latitude = 0.0;
    double extent[4] = {0.0, 0.0, 0.0, 0.0};
  };
  // Moves the map to instruction `entry` of a route, directly or by flying
  // along the route from the instruction shown before; true when the camera
  // was set in motion. A request whose map data is not loaded yet is
  // repeated by UpdateFrame.
  bool ShowRouteDescOnMap(int32 route, int32 entry, int32 levelIndex, const vec2i* screenPoint, const recti* screenRect,
                          int32 animation, tq7Api::IProgressListener* listener);
  bool CenterOnRouteTrafficEvent(const TTrafficEventCenteringInfo& info);
  bool CenterOnTrafficEvent(const TRouteTrafficEvent& event, int32 levelIndex, const recti& screenRect,
                            int32 animation, tq7Api::IProgressListener* listener);
  const TCentringRequest& GetCentringRequest() const { return m_centring; }
  const TTrafficEventCenteringInfo& GetLastTrafficRequest() const { return m_lastTraffic; }
  typedef float (*MapDistanceFn)(void* context, const vec2i& a, const vec2i& b);
  static int32 FindNearestRoutePoint(const vec2i& point, const CPathLinkArray& links, int32 last, int32 first,
                                     MapDistanceFn distance, void* context);

  // Once per frame: a pending route-instruction request is dropped when the
  // user panned or repeated once its map data is there, the listeners of
  // the centrings hear their animation; the arrow takes the last fix while
  // none is recent (or the engine position while it is hidden) and
  // prepares itself.
  void UpdateFrame();
  // A frame of the globe view: only a centring on a route item goes on (a
  // flight that ends in the globe range is still heard to end).
  void UpdateGlobeFrame() { UpdatePendingCentring(); }
  // The heading of the engine (the sensor's when preferSensor), corrected
  // for the map projection when correct; false when it has none.
  bool GetHeading(double* out, bool preferSensor, bool correct);
  void AdjustHeadingForProjection(double* heading);
  // The following car's values: the smoother's follow-car point with its
  // headings corrected for the projection, the next manoeuvre of the
  // guidance record and the map camera's placement; false without a
  // guidance engine or a map controller.
  bool GetFollowCar(TFollowCar* info, TFollowCarTurn* turn, TFollowCarCamera* camera) override;
  // The map rotation: the vehicle heading in the map service's heading-up
  // views, else the controller's own rotation.
  float GetViewRotation();
  // Centres the map on the vehicle (the last fix while none is recent);
  // always true.
  bool CenterOnCurrentPosition(int32 animation, int32 levelIndex, bool useInstalledMap, float* tilt, int32 tiltIndex);
  // Moves the camera to a position in map units; nothing outside
  // -18000000..18000000 x -9000000..9000000.
  void CenterMapOnPosition(const vec2d& position, int32 animation, int32 levelIndex, bool useInstalledMap,
                           float* tilt, int32 tiltIndex);
  // Draws the arrow through the GL renderer when an engine exists.
  void DrawNavigationArrow(CRenderer& renderer);
  void HideNavigationArrow() { m_arrow.SetMapPosition(TQ7INT_MAX, TQ7INT_MAX); }
  // The symbols of the screen layer: the vehicle arrow, through the drawer
  // of the scene's GL side (nothing without one).
  void DrawSymbols() {
    if (m_pSymbolsDrawer) m_pSymbolsDrawer->DrawSymbols(*this);
  }
  void SetSymbolsDrawer(INavigationSymbolsDrawer* drawer) { m_pSymbolsDrawer = drawer; }
  INavigationSymbolsDrawer* GetSymbolsDrawer() const { return m_pSymbolsDrawer; }
  bool IsDisplayActive() const { return m_bDisplayActive; }
  int32 GetArrowFixKind() const { return m_nArrowFixKind; }
  // The navigation part of the scene's saved view: the arrow's position
  // (the centring state and the display cache join it once they exist).
  void SaveState(TMapViewState* record) const;
  void RestoreState(const TMapViewState* record);
  CNavigationArrow* GetArrow() { return &m_arrow; }

  // What the engine asks of its host.
  // After each processed location: moves the arrow and the camera, or
  // clears the display when no fix is recent.
  void UpdateNavigationDisplay() override;
  bool ComputeRoute(int32 mode, bool flag1, bool recalculation) override;
  int32 GetRouteCalculationState() override;
  bool IsRouteCalculationIdle() override;
  void OnRouteCalculated(int32 result) override;
  void OnRoadAlarmStarted() override;
  void OnRoadAlarmEnded() override;
  bool IsMapControllerFlagSet() override;
  bool IsMapServiceInViewMode1or4() override;
  int32 GetMapServiceSetting() override;
  bool GetLastFixTime(uint64* out) override;
  bool GetLastFixPosition(vec2i* out) override;
  bool IsMapServiceFlagSet() override;
  bool QueryRouteInstance(uint32 id, float* value, void* pair) override;
  void OnSunrise() override;
  void OnSunset() override;
  void CheckSpeedAlarms() override;

 private:
  void ReleaseEngine();
  bool MakeRoutingEngine(const char* failure);
  // The common settings of the scene's engine (null without a scene).
  tq7Api::ICommonSettings* EngineCommonSettings() const;
  void DestroyRouting();
  CNavigationService* SceneNavigationService() const;
  CNavigationService* ClientNavigationService(uint32 index) const;
  void TellAlarmServices(int32 what, bool value);
  int32 PositionStatus(TQ7::TAdvancedLocation& c);
  void CheckDayAndNight(const TQ7::TAdvancedLocation& c);
  void HandInstruction();
  void UpdateCurrentRoad();
  void UpdateNextInstruction(const TQ7::TAdvancedLocation& location, const TQ7::TAdvancedLocation& c);
  void UpdateRouteProgress();
  bool SegmentProgress(int32 c, int32* passed, int32* first, vec2i* point) const;
  bool MakeRoutePreferences();
  CRoutingEngine* BoundRouting() const;

  CSceneMgr* m_pScene = nullptr;
  CGpsAndNavEng* m_pEngine = nullptr;
  TNavInfo m_navInfo;
  CNavigationInfo* m_pInstruction = nullptr;
  CNavigationArrow m_arrow;
  INavigationArrowView* m_pArrowView = nullptr;
  INavigationSymbolsDrawer* m_pSymbolsDrawer = nullptr;
  void AttachArrowView();
  void ReleaseArrowView();
  // The display cache of the last camera move.
  double m_dCachedHeading = DBL_MAX;
  vec2i m_ptCachedPosition = {TQ7INT_MAX, TQ7INT_MAX};
  float m_fCachedLookAhead = FLT_MAX;
  bool m_bCachedFlag = false;
  bool m_bDisplayActive = false;
  int32 m_nArrowFixKind = -1;
  void RequestDisplayRedraw(uint32 reason);
  // Centring on route items.
  TCentringRequest m_centring;
  TTrafficEventCenteringInfo m_lastTraffic;
  struct TCentringMove;
  bool MoveToRouteItem(TCentringMove& m);
  void UpdatePendingCentring();
  TTravelStatistics m_trip;
  tq7Api::Audio::IPrompt* m_pPrompt = nullptr;
  CRoutingEngine* m_pRouting = nullptr;
  tq7Api::IRoutePreferences* m_pRoutePreferences = nullptr;
  uint32 m_nRouteIndex = kNoRoute;
  int32 m_nMode = 0;
  CJSRClient* m_pClient = nullptr;
  tq7ApiImpl::TPositionImpl m_position;
  bool m_bRoadAlarm = false;
  int32 m_nNight = 0;
  tq7PChronometer m_sunClock;
  vec2i m_ptCurrent = {0, 0};
  vec2i m_ptLastMapCheck = {TQ7INT_MAX, TQ7INT_MAX};
};

// What guidance keeps of one map view while another view is current: its
// centring requests (a pending instruction stays with its view) and the
// display cache of its last camera move.
struct TNavigationViewState {
  TNavigationViewState() { CNavigationSys::ResetCenteringInfo(lastTraffic); }
  CNavigationSys::TCentringRequest centring;
  CNavigationSys::TTrafficEventCenteringInfo lastTraffic;
  double cachedHeading = DBL_MAX;
  vec2i cachedPosition = {TQ7INT_MAX, TQ7INT_MAX};
  float cachedLookAhead = FLT_MAX;
  bool cachedFlag = false;
  bool displayActive = false;
  // The arrow's next turn and its following car's follow state (none until
  // the view is saved with a car).
  vec2i arrowNextTurn = {TQ7INT_MAX, TQ7INT_MAX};
  std::shared_ptr<TFollowCarState> followCar;
};

