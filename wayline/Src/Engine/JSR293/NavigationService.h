// The engine's route service: the table of route instances, each with its
// own routing engine, the calculation of an instance offline (queued in the
// command server, run on the instance engine's worker) or online (sent at
// once, its reply decoded part by part), the progress of the running
// computation and the reports to the request's listeners. The operations
// further down (drawing, guidance display, simulation answers) keep their
// journalled bodies until their own work lands.
#pragma once
#include "Engine/Navigation/TripTour.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include <mutex>
#include <string>

#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/MapOverlay/Traffic/UserRoadblocks.h"
#include "Engine/Standins/Standins.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Routing/RoutingServices.h"

class CJSRClient;
class CRouteInstanceTable;
class tq7PBinMem;
namespace tq7Api {
class IRoutePreferences;
class IRouteListener;
}  // namespace tq7Api
class CNavigationInfo;
class CRoutingEngine;
class CRouteDrawingData;
class IRouteWaypointLabels;
class CTrafficManager;
class tq7PBinMem;
namespace tq7Api {
class IProgressListener;
class INavigationListener;
}  // namespace tq7Api

// Route calculation results; 0 success, 1 to 18 failures.
typedef int32 TAlgErrors;
typedef int32 TRouteCalcMode;

// The progress of the computation on a routing worker. Every increase
// counts (step 0); the counts are written by the worker and read by the
// engine thread.
class CRouteProgress : public IProgress {
 public:
  CRouteProgress() { m_nMinStep = 0; }
};

class CNavigationService : public CQTMultiMapMgr::TMultiMapObserver, public IUpdateRouteDrawing, public tq7Alloc {
 public:
  enum : uint32 { kNoRoute = 0xFFFFFFFFu };
  CNavigationService();
  ~CNavigationService() override;
  CNavigationService(const CNavigationService&) = delete;
  CNavigationService& operator=(const CNavigationService&) = delete;
  bool Init(CJSRClient* client);

  // The public code of a calculation result (-1 above 18).
  static int32 PublicCode(TAlgErrors error);

  // Route instances.
  CRouteInstanceTable* GetRouteInstances() const { return m_pRouteInstances; }
  // A new instance (its engine bound to no map); its id or kNoRoute.
  uint32 NewRouteInstance(tq7Api::IProgressListener* listener);
  // The routing engine of an instance; null for an absent id.
  CRoutingEngine* GetRouteInstanceData(uint32 id) const;
  tq7Api::IRoutePreferences* GetRouteInstance(uint32 id) const;
  tq7Api::IRouteListener* GetRouteListener(uint32 id) const;
  // Status of an instance: 0 idle, 1 queued, 2 computing; -1 absent.
  int32 GetStatus(uint32 id) const;
  int32 DropBetterRouteCandidate(uint32 id);
  bool StopGuidanceOnRoute(uint32 id);
  int32 DeleteRouteFromStore(uint32 id);
  // A map goes: the guided route on it ends (NavigationError(-13)), every
  // instance on it is stopped and deleted, guidance leaves the map.
  void OnMapRemoved(uint32 mapId) override;

  // Calculation.
  TAlgErrors RouteCalculation(uint32 id, TRouteCalcMode mode, tq7Api::TCommandPriority priority, bool reRoute,
                              bool reportToListener);
  bool AreWaypointsInMap(uint32 id);
  bool StartRouteCalculation_Offline(uint32 id);
  bool StartRouteCalculation_Online(uint32 id, CRoutingEngine* engine, bool fromRequest);
  int32 GetCommandStatus(int32 type, uint32 id);
  // Called by the online service on its worker for each part of the reply
  // and once with null data at its end.
  bool OnlineRouteResponseUpdated(uint32 id, const uint8* data, uint32 size);
  void OnOnlineRouteReceived(uint32 id);
  int32 StopRouteInstance(uint32 id, TAlgErrors error, tq7Api::IProgressListener* listener, bool record);
  void NotifyRouteResult(uint32 id, tq7Api::IProgressListener* listener);
  void ReportRouteFailure(uint32 id, TAlgErrors error);
  void FailForNoConnection(uint32 id, tq7Api::IProgressListener* listener);
  bool CancelRouteComputing(uint32 id);
  bool IsRouteInstanceReady(uint32 id, bool alsoQueued) const;
  bool EndRouteComputing(uint32 id);

  CRouteProgress& GetRouteProgress() { return m_routeProgress; }
  // The route fly-over, made with the engine's scene.
  CTripTour& GetTripTour() { return m_tripTour; }
  int32 GetLastProgressPercent() const { return m_nLastProgress; }
  void SetNavigationListener(tq7Api::INavigationListener* l) { m_pNavigationListener = l; }
  tq7Api::INavigationListener* GetNavigationListener() const { return m_pNavigationListener; }
  int32 GetLastNavigationError() const { return m_nLastNavigationError; }
  CUserRoadblocks& GetUserRoadblocks() { return m_userRoadblocks; }
  // Deferred work bound to this service (cancelled at destruction).
  void CallLater(uint32 delayMs, void (CNavigationService::*fn)(uint32), uint32 id);

  // The routing engines' observer: a waypoint change of an instance's
  // engine rebuilds the waypoints of that route's drawing data (a new GPS
  // waypoint leaves them), their labels going through waypointLabels (the
  // scene's label manager, null without one). Other engines change nothing.
  void UpdateWaypoints(CRoutingEngine* engine, TWpDraw event) override;

  void UpdateRoute(CRoutingEngine* engine, int32 kind) override {
    (void)engine;
    standin::Record("CNavigationService::UpdateRoute %d", kind);
  }
  IRouteWaypointLabels* waypointLabels = nullptr;


  void CheckTrafficOnAllRoutes(CTrafficManager* manager, bool flag) {
    standin::Record("CNavigationService::CheckTrafficOnAllRoutes %d %d", manager ? 1 : 0, flag ? 1 : 0);
  }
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
  void OnRouteCalculationDone(int32 code, bool finished) {
    standin::Record("CNavigationService::OnRouteCalculationDone %d %d", code, finished ? 1 : 0);
  }
  void OnRouteUpdated(uint32 route, int32 x, int32 y) {
    standin::Record("CNavigationService::OnRouteUpdated %u %d %d", route, x, y);
  }
  void OnRouteFinished(uint32 route) { standin::Record("CNavigationService::OnRouteFinished %u", route); }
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
  bool IsRouteBeingCalculated(uint32 route) const { return GetStatus(route) == 2; }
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

 private:
  // The listener calls, bracketed by the engine's callback flag.
  void NotifyStart(tq7Api::IProgressListener* l, bool offline);
  void NotifyComplete(tq7Api::IProgressListener* l, int32 code);
  void NotifyProgress(tq7Api::IProgressListener* l, int32 percent);
  void SendNavigationError(int32 code);
  bool IsGuidedRoute(uint32 id) const;
  // The rejected online reply, on the tick thread.
  void OnOnlineRouteRejected(uint32 id);

  CJSRClient* m_pClient = nullptr;
  CRouteInstanceTable* m_pRouteInstances = nullptr;
  CTripTour m_tripTour;
  CQTMultiMapMgr* m_pMaps = nullptr;  // the map manager this service observes
  CRouteProgress m_routeProgress;
  int32 m_nLastProgress = -1;
  tq7Api::INavigationListener* m_pNavigationListener = nullptr;
  int32 m_nLastNavigationError = 0;
  CUserRoadblocks m_userRoadblocks;
  // Guards the table and the instance decoders against the online worker.
  mutable std::recursive_mutex m_tableLock;
};
