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
#include "Engine/MapRes/RouteDrawingData.h"
#include "LandmarkApi.h"
#include "Engine/Standins/NavigationServices.h"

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
class CBaseWaypoint;
class IWaypointsEng;
class CRouteDrawingSet;
class CMapService;
class IRouteCanvas;
namespace tq7Api {
class IProgressListener;
class INavigationListener;
class IRouteList;
class IRouteInstruction;
}  // namespace tq7Api
namespace tq7ApiImpl {
class CRouteImpl;
}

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

class CNavigationService : public CQTMultiMapMgr::TMultiMapObserver,
                           public tq7Api::IRoutingService,
                           public IUpdateRouteDrawing,
                           public tq7Alloc {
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

  // The public routing interface. CalculateRoute makes the instance (with
  // two alternatives for a two-waypoint car route of driving mode 0), binds
  // it to the map holding the landmarks and queues it; the completion fills
  // routes. internalRequest (the service's own searches): no alternatives,
  // and the list is handed over to the instance.
  int32 CalculateRoute(tq7Api::IRouteList& routes, const tq7Api::ILandmarkList& waypoints,
                       const tq7Api::IRoutePreferences& preferences, tq7Api::IProgressListener* listener,
                       tq7Api::TCommandPriority priority) override {
    return CalculateRoute(routes, waypoints, preferences, listener, priority, false);
  }
  int32 CalculateRoute(tq7Api::IRouteList& routes, const tq7Api::ILandmarkList& waypoints,
                       const tq7Api::IRoutePreferences& preferences, tq7Api::IProgressListener* listener,
                       tq7Api::TCommandPriority priority, bool internalRequest);
  // A null listener cancels nothing.
  void CancelRouteCalculation(tq7Api::IProgressListener* listener) override;
  int SetRouteRoadBlock(const tq7Api::IRouteInstruction& instruction) override;
  void ClearRoadBlocks() override;
  void Release() override {}

  // Release: one reference more or less (the last one deletes the
  // instance); false for an absent instance.
  bool ReferenceRouteInstance(uint32 id, bool add);
  // Route length (metres) and travel time (seconds) of an instance; 0
  // without route.
  int32 GetRouteLength(uint32 id) const;
  int32 GetRouteTime(uint32 id) const;
  // The request's result list ordering: whether route a comes before b by
  // the cost of 60 km/h (time t seconds, length d metres).
  static bool IsRouteNotCostlier(int32 ta, int32 da, int32 tb, int32 db);
  // Orders the list in place (heap sort) by cost, or by time plus traffic
  // delay when useTraffic.
  static void SortRouteList(tq7Api::IRouteList& list, bool useTraffic);
  void RemoveRouteDrawing(uint32 id);
  void RefreshAllRouteDrawings();
  // The map tiles around an online route's waypoints arrived: while the
  // instance is queued or computing this is asked again 500 ms later;
  // then the drawings are refreshed and the instance's waypoints matched
  // again. An instance gone meanwhile ends it.
  void OnRouteTilesDownloaded(uint32 id);

  // Map look-ups over the installed maps list (positions in map units;
  // 0x7FFFFFFF: no map).
  enum : uint32 { kNoMap = 0x7FFFFFFFu };
  // Adds the installed-map indexes found at the position and the four
  // corners of squares of half-size 5000, 10000, ... up to radius (the first
  // always); stops at the first half-size with a hit; false without any.
  static bool CollectMapsAroundPosition(tq7std::vector<int32>& indexes, const vec2i& position, int32 radius);
  // The map id of the most frequent index (a tie keeps the smaller); -1 none.
  static int32 FindMapForPosition(const vec2i& position, int32 radius);
  static uint32 FindMapForLandmarks(const tq7Api::ILandmarkList& landmarks);
  // The most frequent index of a set (a tie keeps the smaller); -1 empty.
  static int32 MostFrequentIndex(const tq7std::vector<int32>& indexes);

  // Displayed route drawings, in id order.
  bool SyncRouteDrawings(uint32* ids, uint32 count, bool dropOthers);
  CRouteDrawingData* CreateRouteDrawing(uint32 id);
  CRouteDrawingData* GetRoute(uint32 id) const;
  bool HasRouteDrawing(const CRouteDrawingData* drawing) const;
  // The ids of the list, in order.
  tq7std::vector<uint32> GetRouteDrawingIds() const;
  CRouteDrawingData* GetFirstRouteDrawing();
  CRouteDrawingData* GetNextRouteDrawing();
  void UpdateRouteDrawingsState();
  void UpdateRouteDrawingsStyle();
  // Whether a link (both ids) or a tile carries a route the current map
  // service shows.
  bool IsLinkOnDisplayedRoute(uint32 linkId, int32 tileId) const;
  bool IsTileOnDisplayedRoute(int32 tileId) const;
  bool CheckRouteAnimation();
  // The view the drawings' culling takes (the scene's, set by its owner).
  IRouteView* routeView = nullptr;
  // Draws the routes of the current map service that have a drawing, the
  // route given by mainId last (on top); the routes drawn.
  int32 RenderDisplayedRoutes(IRouteCanvas* canvas, const CRouteDrawingData::TRouteFrame& frame, uint32 mainId);

  int32 GetRouteMapId(uint32 id) const;

  // Legs of a computed route (the parts between consecutive waypoints):
  // their area (degrees), whether a link carries flag bit 12, distance
  // (metres) and time (seconds); the instructions of a leg; the points of a
  // leg from its start waypoint's manoeuvre to its end's (latitude,
  // longitude). False for an absent or computing instance or a leg out of
  // range.
  struct TRouteLeg {
    uint32 leg = 0;
    double top = 0, left = 0, bottom = 0, right = 0;
    bool flagged = false;
    int32 distance = 0, time = 0;
  };
  bool FillRouteSegments(tq7std::vector<TRouteLeg>& legs, uint32 id) const;
  bool FillLegInstructions(tq7std::vector<uint32>& instructions, uint32 id, uint32 leg) const;
  bool FillLegPoints(tq7std::vector<vec2d>& points, uint32 id, uint32 leg) const;
  // The leg nearest to a position (longitude, latitude degrees) where a new
  // waypoint would go: 0 for fewer than 3 waypoints of a route not guided;
  // -1 for an absent or computing instance or one without links.
  int32 FindWaypointInsertIndex(double longitude, double latitude, uint32 id) const;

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
  // The scene's per-frame calls: the displayed routes of the current map
  // service get their state, culling and style (journalled for the
  // scene's order).
  void UpdateRouteDrawing() {
    standin::Record("CNavigationService::UpdateRouteDrawing");
    UpdateRouteDrawingsState();
    UpdateRouteDrawingsStyle();
  }
  void OnTick() {
    ++ticks;
    CheckRouteAnimation();
  }
  // Guidance running and route activity (a route shown or animated), as the
  // vehicle arrow asks.
  bool IsGuidanceActive() const { return guidanceActive; }
  bool HasRouteActivity() const { return routeActivity; }
  bool guidanceActive = false, routeActivity = false;
  // Any of the three simulation flags.
  bool IsSimulating() const { return simulationFlags[0] || simulationFlags[1] || simulationFlags[2]; }
  // The engine went online (journalled for the engine's order).
  void RefreshOnlineRoutes() {
    standin::Record("CNavigationService::RefreshOnlineRoutes");
    OnConnectionRestored();
  }
  // Every instance on a map with traffic details has its traffic marked
  // for refresh; the guided route's waypoints are matched again.
  void OnConnectionRestored();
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
  // The displayed drawing of the route; without one the drawing a test
  // planted.
  CRouteDrawingData* GetRouteDrawingData(uint32 route) {
    CRouteDrawingData* shown = GetRoute(route);
    return shown ? shown : drawingData;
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
  // Deletes the instance and the alternatives its engine names.
  void DeleteWithAlternatives(uint32 id);
  bool MakeAlternatives(uint32 id, const tq7Api::IRoutePreferences& preferences,
                        tq7Api::IProgressListener* listener);
  void CopyPreferences(uint32 id, const tq7Api::IRoutePreferences& preferences);
  // Binds the instance's engine to its map (a map reference taken); false
  // when the map is open and the binding failed.
  bool BindToMap(uint32 id, bool rematch);
  void ShowRouteDrawing(uint32 id);
  void DestroyRouteDrawings();

  CJSRClient* m_pClient = nullptr;
  CRouteInstanceTable* m_pRouteInstances = nullptr;
  CTripTour m_tripTour;
  CQTMultiMapMgr* m_pMaps = nullptr;  // the map manager this service observes
  CRouteProgress m_routeProgress;
  int32 m_nLastProgress = -1;
  tq7Api::INavigationListener* m_pNavigationListener = nullptr;
  int32 m_nLastNavigationError = 0;
  CUserRoadblocks m_userRoadblocks;
  CRouteDrawingSet* m_pDrawings = nullptr;
  uint32 m_nAnimatedRoute = kNoRoute;
  uint32 m_nDeleting = kNoRoute;
  // Guards the table and the instance decoders against the online worker.
  mutable std::recursive_mutex m_tableLock;
};
