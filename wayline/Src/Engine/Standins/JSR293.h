// Stand-in of the map, navigation and alarm services: the list of map
// services with the current one, the navigation service and the per-service
// answers the engine and the scene read.
#pragma once
#include <string>

#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/Standins/Standins.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/DString.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Routing/RoutingServices.h"

class CNavigationInfo;
class CRoutingEngine;
namespace tq7ApiImpl {
struct TPositionImpl;
}

// The route drawing data of a route instance and the label manager as
// they reach it (Engine/MapRes).
class CRouteDrawingData;
class IRouteWaypointLabels;

class CTrafficManager;

// A route instance of the navigation service: the map it was computed on and its route.
struct TRouteInstanceData {
  uint32 id;
  uint32 mapId;
  CRoutingEngine* routing;
};

class CNavigationService : public IUpdateRouteDrawing {
 public:
  // The routing engines' observer: a waypoint change of a route's engine
  // rebuilds the waypoints of that route's drawing data (a new GPS
  // waypoint leaves them), their labels going through waypointLabels (the
  // scene's label manager, null without one). Other engines change nothing.
  void UpdateWaypoints(CRoutingEngine* engine, TWpDraw event) override;
  void UpdateRoute(CRoutingEngine* engine, int32 kind) override {
    (void)engine;
    standin::Record("CNavigationService::UpdateRoute %d", kind);
  }
  IRouteWaypointLabels* waypointLabels = nullptr;

  // The route instance of the id, or null.
  TRouteInstanceData* GetRouteInstanceData(uint32 id) {
    for (auto& r : routeInstances)
      if (r.id == id) return &r;
    return nullptr;
  }
  void CheckTrafficOnAllRoutes(CTrafficManager* manager, bool flag) {
    standin::Record("CNavigationService::CheckTrafficOnAllRoutes %d %d", manager ? 1 : 0, flag ? 1 : 0);
  }
  tq7std::vector<TRouteInstanceData> routeInstances;

  void DrawRoute() { standin::Record("CNavigationService::DrawRoute"); }
  void DrawRouteSymbols() { standin::Record("CNavigationService::DrawRouteSymbols"); }
  void UpdateRouteDrawing() { standin::Record("CNavigationService::UpdateRouteDrawing"); }
  void OnTick() { ++ticks; }
  // Guidance running and route activity (a route shown or animated), as the
  // vehicle arrow asks.
  bool IsGuidanceActive() const { return guidanceActive; }
  bool HasRouteActivity() const { return routeActivity; }
  bool guidanceActive = false, routeActivity = false;
  // Any of the three simulation flags.
  bool IsSimulating() const { return simulationFlags[0] || simulationFlags[1] || simulationFlags[2]; }
  void RefreshOnlineRoutes() { standin::Record("CNavigationService::RefreshOnlineRoutes"); }
  int ticks = 0;
  uint8 simulationFlags[3] = {0, 0, 0};
  TQ7::TAdvancedLocation simulatedLocation;

  // Route calculations and their reports. Every call is journalled; the
  // answers are the fields below, so a test can answer on a later tick.
  int32 FindMapIdAtPosition(int32 x, int32 y, int32 radius) {
    standin::Record("CNavigationService::FindMapIdAtPosition %d %d %d", x, y, radius);
    return mapAtPosition;
  }
  int32 RouteCalculation(uint32 route, int32 mode, int32 priority, bool recalculation, bool flag) {
    standin::Record("CNavigationService::RouteCalculation %u %d %d %d %d", route, mode, priority,
                    recalculation ? 1 : 0, flag ? 1 : 0);
    return calculationResult;
  }
  void OnRouteCalculationFailed(int32 result, uint32 route) {
    standin::Record("CNavigationService::OnRouteCalculationFailed %d %u", result, route);
  }
  void OnRouteCalculationDone(int32 code, bool finished) {
    standin::Record("CNavigationService::OnRouteCalculationDone %d %d", code, finished ? 1 : 0);
  }
  void OnRouteUpdated(uint32 route, int32 x, int32 y) {
    standin::Record("CNavigationService::OnRouteUpdated %u %d %d", route, x, y);
  }
  void OnRouteFinished(uint32 route) { standin::Record("CNavigationService::OnRouteFinished %u", route); }
  // Calculation status of a route instance: 2 while it is being calculated.
  int32 GetCalculationStatus(uint32 route) const {
    (void)route;
    return calculationStatus;
  }
  // The type the route instance reports.
  int32 GetRouteType(uint32 route) const {
    (void)route;
    return routeType;
  }
  void SetRouteDrawingLink(uint32 route, int32 link) {
    standin::Record("CNavigationService::SetRouteDrawingLink %u %d", route, link);
  }
  void OffRoute(bool off) {
    if (offRoute != int32(off)) standin::Record("CNavigationService::OffRoute %d", off ? 1 : 0);
    offRoute = off ? 1 : 0;
    ++offRouteReports;
  }
  void CheckBetterRouteValidity() { standin::Record("CNavigationService::CheckBetterRouteValidity"); }
  // The guidance instruction reaches the service's listeners.
  void PublishInstruction(CNavigationInfo* info) {
    lastInstruction = info;
    ++instructionsPublished;
  }
  // The route instance's driven track: a repeat of the last point is
  // skipped.
  void AppendDrivenTrack(uint32 route, int32 x, int32 y) {
    (void)route;
    if (!drivenTrack.empty() && drivenTrack.back() == vec2i(x, y)) return;
    drivenTrack.push_back(vec2i(x, y));
  }
  bool HasDrivenTrackRecorder(uint32 route) const {
    (void)route;
    return trackRecorder;
  }
  bool HasRouteDisplayListener(uint32 route) const {
    (void)route;
    return routeDisplayListener;
  }
  void RefreshRouteDisplay(uint32 route) { standin::Record("CNavigationService::RefreshRouteDisplay %u", route); }
  void SetFlyOverWaypointDistance(uint32 metres) {
    standin::Record("CNavigationService::SetFlyOverWaypointDistance %u", metres);
  }
  bool QueryRouteInstance(uint32 id, float* value, void* pair) {
    (void)pair;
    standin::Record("CNavigationService::QueryRouteInstance %u", id);
    if (value) *value = routeEventDistance;
    return routeEventAnswer;
  }
  CRouteDrawingData* GetRouteDrawingData(uint32 route) {
    (void)route;
    return drawingData;
  }
  // The routing engine of a route instance (null when absent).
  CRoutingEngine* GetRouteEngine(uint32 route) const {
    (void)route;
    return routeEngine;
  }

  // The instructions of the route description: path link, map position,
  // orientation and whether a turn arrow shows them; false for an unknown
  // entry.
  struct TTurnInstructionInfo {
    int32 link = -1;
    vec2d position;
    float orientation = 0.0f;
    bool arrow = false;
  };
  bool GetTurnInstructionInfo(uint32 route, int32 entry, TTurnInstructionInfo* out) const {
    (void)route;
    if (entry < 0 || uint32(entry) >= turnInstructions.size()) return false;
    *out = turnInstructions[uint32(entry)];
    return true;
  }
  // The map rectangle of the route's highlighted item; false without one.
  bool GetHighlightedItemRect(uint32 route, recti* rect) const {
    (void)route;
    if (!hasHighlightedItem) return false;
    *rect = highlightedItemRect;
    return true;
  }
  void ResetHighlightedInstruction(uint32 route) {
    standin::Record("CNavigationService::ResetHighlightedInstruction %u", route);
  }
  bool IsRouteBeingCalculated(uint32 route) const { return GetCalculationStatus(route) == 2; }
  tq7std::vector<TTurnInstructionInfo> turnInstructions;
  // What a simulated journey takes of the bound route: its waypoint list
  // (none when hasWaypointList is false) and start heading in degrees.
  struct TRouteWaypoint {
    vec2i point;
    std::u16string name;
  };
  bool hasWaypointList = true;
  tq7std::vector<TRouteWaypoint> waypointList;
  float startHeading = 0.0f;
  void ResetWaypointList() { standin::Record("CNavigationService::ResetWaypointList"); }
  void StopRouteCalculation() { standin::Record("CNavigationService::StopRouteCalculation"); }
  void OnSimulationStopped() { standin::Record("CNavigationService::OnSimulationStopped"); }
  bool hasHighlightedItem = false;
  recti highlightedItemRect;

  int32 mapAtPosition = -1;
  int32 calculationResult = 0;
  int32 calculationStatus = 0;
  int32 routeType = 0;
  int32 offRoute = -1;
  int32 offRouteReports = 0;
  CNavigationInfo* lastInstruction = nullptr;
  int32 instructionsPublished = 0;
  bool trackRecorder = false;
  bool routeDisplayListener = false;
  tq7std::vector<vec2i> drivenTrack;
  float routeEventDistance = 0.0f;
  bool routeEventAnswer = false;
  CRouteDrawingData* drawingData = nullptr;
  CRoutingEngine* routeEngine = nullptr;
};

// The position service of a location-API client: told every published
// position.
class CPositionService {
 public:
  void Publish(const tq7ApiImpl::TPositionImpl& position, int32 sourceState, bool emulator);
  int32 published = 0;
  int32 lastStatus = -1;
  int32 lastSourceState = -1;
  bool lastEmulator = false;
};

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

namespace tq7Api {
class IProgressListener;
}

class CMapService {
 public:
  void SetProgressListener(tq7Api::IProgressListener* l) { progressListener = l; }
  tq7Api::IProgressListener* progressListener = nullptr;
  void NotifyProgressListener(int32 value, const wchar*) {
    standin::Record("CMapService::NotifyProgressListener %d", value);
  }
  void OnFrameDrawn(bool allLoaded) {
    ++framesDrawn;
    standin::Record("CMapService::OnFrameDrawn %d", allLoaded ? 1 : 0);
    if (frameHook) frameHook(frameHookArg);
  }
  bool IsRouteAnimating() const { return routeAnimation; }
  bool IsAugmentedReality() const { return augmentedReality; }
  // The map service's preference that keeps the user's colour scheme while navigating.
  bool GetSchemePreference() const { return schemePreference; }
  bool schemePreference = false;
  // The two watermark flags are set and the variant is not a permanent one.
  bool IsShowingTimedWatermark() const {
    uint32 low = variant & 0xFFFF;
    return watermarkFlags && low != 16 && low != 32;
  }
  bool IsShowingWatermark() const { return watermarkFlags; }
  uint8 GetWatermarkAlpha() const { return watermarkAlpha; }
  bool HasPendingOnlineRequest() const { return pendingOnline; }
  uint32 GetRenderingStarts() const { return renderingStarts; }
  bool WantsFollowOnStart() const { return followOnStart; }
  int32 GetScreenRotation() const { return screenRotation; }
  int32 GetTilesInViewStatus(bool /*flag*/) const { return tilesInViewStatus; }
  // Screen element areas (x, y, width, height) and the shown-elements mask.
  void GetElementArea(int32 element, int32 out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = element >= 0 && element < 8 ? elementAreas[element][i] : 0;
  }
  bool IsElementShown(uint32 flag) const { return (shownElements & flag) != 0; }
  // The speed-alarm sign as the map service shows it: screen position,
  // speed text, plate colour and whether it is shown.
  struct TSpeedAlarm {
    int32 x = 0, y = 0;
    tq7PWString text;
    uint32 color = 0xFFFFFFFFu;
    bool shown = false;
  };
  const TSpeedAlarm& GetSpeedAlarm() const { return speedAlarm; }
  TSpeedAlarm speedAlarm;
  int32 elementAreas[8][4] = {};
  uint32 shownElements = 0xFFFFFFFFu;

  bool routeAnimation = false;
  bool augmentedReality = false;
  bool watermarkFlags = false;
  uint32 variant = 0;
  uint8 watermarkAlpha = 255;
  bool pendingOnline = false;
  uint32 renderingStarts = 1;
  bool followOnStart = false;
  int32 screenRotation = 0;  // 0 to 3, quarter turns
  int32 tilesInViewStatus = 0;
  bool navigationDisplay = false;
  int32 viewMode = 0;      // 1 and 4 follow the vehicle
  int32 settingValue = 0;  // handed to guidance as its look-ahead switch
  bool followCar = false;
  bool specialView = false;                // the map service's special-view state
  // Selects the map at a point (id -1: the one found there).
  void SetMapId(const vec2i& point, int32 id) {
    standin::Record("CMapService::SetMapId %d %d %d", point.x, point.y, id);
  }
  void ResetViewState() { standin::Record("CMapService::ResetViewState"); }
  double shownHeading = 0.0;               // the heading handed in by guidance (radians)
  float arrowAnchor[2] = {0.5f, 0.5f};     // where a moving arrow is held (fractions)
  TMapServiceFades fades;
  int framesDrawn = 0;
  // Called after each drawn frame (tests).
  void (*frameHook)(void*) = nullptr;
  void* frameHookArg = nullptr;
};

namespace tq7Api {
// Hears the alarm events of one alarm service.
class IAlarmListener {
 public:
  virtual ~IAlarmListener() {}
  virtual void OnGpsAvailability(bool available) = 0;
  virtual void OnRoadAlarm(bool started) = 0;
  virtual void OnDayNight(bool night) = 0;
};
}  // namespace tq7Api

// One alarm service of a location-API client. GPS availability reaches the
// listener only when it changed.
class CAlarmService {
 public:
  void SetGpsAvailable(bool available) {
    if (lastAvailable == int32(available)) return;
    lastAvailable = available ? 1 : 0;
    if (listener) listener->OnGpsAvailability(available);
  }
  void RoadAlarm(bool started) {
    if (listener) listener->OnRoadAlarm(started);
  }
  void DayNight(bool night) {
    if (listener) listener->OnDayNight(night);
  }
  tq7Api::IAlarmListener* listener = nullptr;
  int32 lastAvailable = -1;

  // Speed alarms. Limits in m/s, negative = none; the tolerance in km/h
  // over a road limit, asked for limits up to 60 km/h or above.
  int32 GetTolerance(bool upTo60) const { return upTo60 ? toleranceUpTo60 : toleranceAbove60; }
  void RaiseOverLimit(float limitMs) {
    state = 1;
    lastLimitMs = limitMs;
    ++overLimitEvents;
  }
  void RaiseSecondSpeed(float speedMs) {
    state = 2;
    lastSecondMs = speedMs;
    ++secondSpeedEvents;
  }
  // The normal event is heard only on the change from a raised one.
  void ReturnToNormal() {
    if (state != 0) ++normalEvents;
    state = 0;
  }
  float fixedLimitMs = -1.0f;
  float secondSpeedMs = -1.0f;
  int32 toleranceUpTo60 = 0, toleranceAbove60 = 0;
  int32 state = 0;  // 0 normal, 1 over the limit, 2 second speed
  float lastLimitMs = 0.0f, lastSecondMs = 0.0f;
  int32 overLimitEvents = 0, secondSpeedEvents = 0, normalEvents = 0;
};

class CJSRClient {
 public:
  // The client's navigation services: index 0 the calculating one, index 1
  // the one that holds the route for display (the same recorder here).
  CNavigationService* GetNavigationServiceAt(uint32 index) {
    (void)index;
    return nav;
  }
  tq7std::vector<CAlarmService*> alarms;
  CPositionService* GetPositionService(uint32 index) { return index == 0 ? position : nullptr; }
  CPositionService* position = nullptr;
  CNavigationService* GetNavigationService(bool create) {
    if (!nav && create) nav = &ownNav;
    return nav;
  }
  bool SwitchToOnlineServices() { return standin::Call("CJSRClient::SwitchToOnlineServices"); }
  CNavigationService* nav = nullptr;
  CNavigationService ownNav;
};

// The platform audio object: state 1 while speech can be output.
class CJSRAudio {
 public:
  int32 GetState() const { return state; }
  int32 state = 0;
};

class CJSRServer {
 public:
  CJSRAudio* GetAudio() { return &audio; }
  uint32 GetMapServiceCount() const { return services.size(); }
  CMapService* GetCurrentMapService() const { return current; }
  // The application's own map service (the first one).
  CMapService* GetAppMapService() const { return services.size() ? services[0] : nullptr; }
  bool IsFirst(const CMapService* s) const { return services.size() && services[0] == s; }
  bool IsLast(const CMapService* s) const { return services.size() && services[services.size() - 1] == s; }
  // Makes the next map service current (round robin).
  void NextMapService() {
    ++rotations;
    if (!rotate || services.size() < 2) return;
    uint32 i = 0;
    while (i < services.size() && services[i] != current) ++i;
    current = services[(i + 1) % services.size()];
  }
  void ReleaseCommandQueue() { standin::Record("CJSRServer::ReleaseCommandQueue"); }
  void NotifyMapsReloaded() { standin::Record("CJSRServer::NotifyMapsReloaded"); }
  void UpdateScene() { standin::Record("CJSRServer::UpdateScene"); }
  CJSRClient* GetClient() { return &client; }

  tq7std::vector<CMapService*> services;
  CMapService* current = nullptr;
  bool rotate = false;
  int rotations = 0;
  CJSRClient client;
  CJSRAudio audio;
};
