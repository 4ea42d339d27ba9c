// The engine's route service: the table of route instances, each with its
// own routing engine, the calculation of an instance offline (queued in the
// command server, run on the instance engine's worker) or online (sent at
// once, its reply decoded part by part), the progress of the running
// computation and the reports to the request's listeners; the drawings of
// the shown routes, guidance's questions about the route it follows and the
// fly-over's simulation answers.
#pragma once
#include "Engine/Navigation/TripTour.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/MapOverlay/Traffic/RouteTraffic.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Engine/MapOverlay/Traffic/UserRoadblocks.h"
#include "Platform/Periphery/RouteTrafficEvent.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Routing/LinkDebugData.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "SearchSys/inc/Routing/RoutingServices.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/MapRes/RouteLabel.h"
#include "LandmarkApi.h"
#include "Engine/ApiImpl/TransferStatistics.h"
#include "ProgressListener.h"
#include "NavigationApi.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Navigation/InstructionDetails.h"

class CJSRClient;
class CRouteInstanceTable;
class IRouteAttachment;
struct TRouteInstance;
struct TLinkPathData;
struct TWaypointMatchData;
class tq7PBinMem;
struct TRouteDrawingEntry;
namespace tq7Api {
class IRoutesCollection;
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
class CSSWaypoints;
class IRouteCanvas;
namespace tq7Api {
class IProgressListener;
class INavigationListener;
class IRouteList;
class IRouteInstruction;
}  // namespace tq7Api
namespace tq7ApiImpl {
class CRouteImpl;
class CRouteListImpl;
}  // namespace tq7ApiImpl
class CJSRLandmark;
struct TPathSegmentData;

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

// The application's player of guidance instructions, asked by the
// navigation service whether it still plays the last one.
class IInstructionPlayer {
 public:
  virtual ~IInstructionPlayer() {}
  virtual bool IsPlayingInstruction() const = 0;
};

class CNavigationService : public tq7Api::IRoutingService,
                           public CQTMultiMapMgr::TMultiMapObserver,
                           public tq7Api::INavigationService,
                           public tq7Api::ISimulationService,
                           public tq7Api::IRouteSnapshot,
                           public tq7Api::IRouteSnapshotPreferences,
                           public IUpdateRouteDrawing,
                           public TOffboardDataTransferStatistics,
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
  // Stores the instance's route listener and marks its traffic for
  // refresh; false for an absent id.
  bool SetRouteListener(uint32 id, tq7Api::IRouteListener* listener);
  // The route listener of an instance of the engine's navigation service
  // hears the delay change value (its answer; false without listener).
  // A simulation's start posts it one second later with the route's total
  // delay.
  static bool NotifyRouteTrafficEvents(uint32 id, int32 value);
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
  // The installed map (loaded in the scene) on which every waypoint of the
  // list lies; kNoWaypointMap for an empty list or when no map holds all.
  enum : uint32 { kNoWaypointMap = 2147483647u };
  uint32 GetMapForWaypoints(const tq7Api::ILandmarkList& waypoints);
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
  // The counters of the service's online requests.
  tq7Api::ITransferStatistics* GetTransferStatistics() override { return this; }
  void Release() override {}

  // Guidance and simulation (the public navigation and simulation
  // interfaces). A run owns the navigation listener, the guided-route
  // handle and the navigation system's route; it ends with a stop (the
  // listener hears -3), an error of guidance or the removal of its map.
  int32 StartNavigation(const tq7Api::ILandmarkList& waypoints, const tq7Api::IRoutePreferences& preferences,
                        tq7Api::IPositionProvider* positions, tq7Api::INavigationListener* navigationListener,
                        tq7Api::IProgressListener* progressListener) override;
  int StartNavigation(const tq7Api::IRoute& route, tq7Api::IPositionProvider* positions,
                      tq7Api::INavigationListener* navigationListener, tq7Api::IProgressListener* progressListener,
                      bool stopRunning) override;
  bool IsNavigationActive() override;
  int GetGuidedRoute(tq7Api::IRoute& route) override;
  void StopNavigation() override;
  int32 SetNavigationRoadBlock(int32 length, int32 startLink) override;
  int SetNavigationRoadBlock(const tq7Api::IRouteInstruction& instruction) override {
    return SetRouteRoadBlock(instruction);
  }
  int NavigationPlaceholder() override { return 0; }
  void RepeatVoiceInstruction() override;
  // 0x013290EF: the route snapshot interface; null for any other id.
  void* GetInterface(uint32 id) override;

  // The picture of the route guidance follows, drawn by its drawing's
  // snapshot renderer into the target's area (nothing outside the target);
  // without a followed route nothing is drawn. The preferences are the
  // renderer's (without a followed route: its defaults, and setters change
  // nothing). Every operation answers 0.
  int DrawRouteSnapshot(tq7Api::IRenderContext& target) override;
  void SetSnapshotUserData(void* data) override { m_pSnapshotUserData = data; }
  tq7Api::IRouteSnapshotPreferences* GetSnapshotPreferences() override { return this; }
  int SetSnapshotLineWidth(int32 width) override;
  int GetSnapshotLineWidth(int32& width) override;
  int SetSnapshotBorderWidth(int32 width) override;
  int GetSnapshotBorderWidth(int32& width) override;
  int SetSnapshotRouteColors(uint32 lineColor, uint32 borderColor) override;
  int GetSnapshotRouteColors(uint32& lineColor, uint32& borderColor) override;
  int SetSnapshotTrackColors(uint32 lineColor, uint32 borderColor) override;
  int GetSnapshotTrackColors(uint32& lineColor, uint32& borderColor) override;
  int SetSnapshotBackground(bool transparent, uint32 color) override;
  int GetSnapshotBackground(bool& transparent, uint32& color) override;

  int StartSimulation(const tq7Api::ILandmarkList& waypoints, const tq7Api::IRoutePreferences& preferences,
                      tq7Api::INavigationListener* navigationListener,
                      tq7Api::IProgressListener* progressListener) override;
  int StartSimulation(const tq7Api::IRoute& route, tq7Api::INavigationListener* navigationListener,
                      tq7Api::IProgressListener* progressListener, bool stopRunning) override;
  bool IsSimulationActive() override;
  int GetSimulatedRoute(tq7Api::IRoute& route) override;
  void StopSimulation() override;
  // -1 follows the road speeds; other negative speeds -15; 0 is stored as
  // 0.0001 and anything above 1000 as 1000.
  int SetSimulationSpeed(double speed) override;
  double GetSimulationSpeed() override { return m_tripTour.GetFixedSpeed(); }
  int GetMaxSimulationSpeedFactor() override { return m_tripTour.GetMaxSpeedLevel(); }
  int GetSimulationSpeedFactor() override { return m_tripTour.GetSpeedLevel(); }
  int SetSimulationSpeedFactor(int factor) override;
  int PauseSimulation() override;
  int ResumeSimulation() override;
  bool IsSimulationPaused() override { return m_tripTour.IsPaused(); }
  int32 SetSimulationRoadBlock(int32 length, int32 startLink) override;
  int SetSimulationRoadBlock(const tq7Api::IRouteInstruction& instruction) override {
    return SetRouteRoadBlock(instruction);
  }
  int SimulationPlaceholder() override { return 0; }

  // The route the run follows (kNoRoute without one).
  uint32 GetGuidedRouteId() const;
  // The last off-route state passed to the listener (true at every start).
  bool GetOffRouteFlag() const { return m_bOffRoute; }

  // Guidance notifications, called by the navigation system on the engine
  // thread; each reaches the run's listener (none without one).
  void NotifyNavigationInfo(const CNavigationInfo* info);
  // Passed on only when it changes the off-route flag.
  void OffRoute(bool offRoute);
  // The instance's first waypoint as a landmark (its side as the property
  // "landmark_orientation = "); the destination also ends the run's
  // listener and drops the better-route candidate.
  void NotifyWaypointReached(uint32 id);
  void NotifyDestinationReached(uint32 id);
  void NotifyRouteUpdated(uint32 id);
  void NotifyRouteRecalculated(uint32 id);
  // The end of guidance: error 0 after a waypoint or the destination, else
  // a public code (the guided instance stopped, the listener told and
  // forgotten); dropRoute: the navigation system lets go of the route.
  void StopNavigationWithError(int32 error, bool dropRoute);
  // Replaces the landmark's first text property that starts with key by
  // key + value, or adds it.
  static void SetLandmarkProperty(CJSRLandmark* landmark, const tq7PWString& key, const tq7PWString& value);

  // The instructions of a computed route (index 0 the first). The texts
  // are the fallback text when the instruction or its text is missing.
  // 0 and the record; -15 for an absent instance or instruction, -10 while
  // the instance computes.
  int32 GetInstructionData(TPathSegmentData*& record, uint32 id, uint32 index);
  // Arrivals name their waypoint: at an intermediate one the name and a
  // period, at the destination the text, the name and a period; the
  // guided route's first instruction at the start begins with the current
  // position's name.
  void GetTurnInstruction(tq7PWString& text, uint32 id, uint32 index);
  void GetFollowRoadInstruction(tq7PWString& text, uint32 id, uint32 index);
  void GetLaneInstruction(tq7PWString& text, uint32 id, uint32 index);
  void GetSignpostInstruction(tq7PWString& text, uint32 id, uint32 index);
  // Left unchanged while the instance computes.
  void GetRouteSummaryText(tq7PWString& text, uint32 id);
  // The summary text (kind 0) at an instruction: a segment's name.
  void GetInstructionSummaryText(tq7PWString& text, uint32 id, uint32 index) {
    TakeInstructionText(text, 0, id, index);
  }
  void GetInstructionStreetName(tq7PWString& text, uint32 id, uint32 index);
  static void GetWaypointName(const CBaseWaypoint& waypoint, tq7PWString& text, bool completeAddress);
  // Bit 0 always, bit 1 unless the destination, bit 2 lanes at a manoeuvre
  // point, bit 3 a signpost; 0 on failure.
  uint32 GetInstructionFlags(uint32 id, uint32 index);
  bool GetInstructionLinkRange(uint32 id, uint32 index, int32& first, int32& last);
  // -1 on failure; exit: the roundabout exit (-1 on failure).
  int32 GetInstructionIconId(uint32 id, uint32 index, int32& exit);
  // The voice's base prompts, 24 and the manoeuvre's prompts; false (and
  // none) for an absent instruction.
  bool GetInstructionPromptIds(tq7std::vector<uint16>& ids, uint32 id, uint32 index);
  bool IsStartInstruction(uint32 id, uint32 index);
  // The instruction's signpost (parsed from its sign texts) and the next
  // street's name; both empty (the name the fallback text) when the
  // instruction is absent.
  void GetInstructionSignpost(CSignpostDetails& signpost, tq7PWString& nextStreet, uint32 id, uint32 index);
  // The lanes at the instruction's manoeuvre point and their advice text;
  // none (and the fallback text) without lanes or manoeuvre point.
  void GetInstructionLaneInfo(tq7std::vector<CLaneDetailsRecord>& lanes, tq7PWString& text, uint32 id,
                              uint32 index);
  // The junction picture of the instruction (cleared when absent).
  void GetInstructionGeometry(CAbstractGeometry& geometry, uint32 id, uint32 index);
  // The manoeuvre point in degrees (latitude, longitude, height); invalid
  // coordinates when absent or while the instance computes.
  void GetInstructionPosition(tq7ApiImpl::TCoordinates& position, uint32 id, uint32 index);
  // The turn of a path position and its manoeuvre point (map units, y the
  // height); false when the position has no turn.
  bool GetTurnPoint(uint32 id, int32 position, int32& turn, vec3& point);
  // From the instruction to the one that ends its leg; -1 on failure.
  int32 GetDistanceToNextWaypoint(uint32 id, uint32 index);
  int32 GetTimeToNextWaypoint(uint32 id, uint32 index);
  int32 GetDistanceToDestination(uint32 id, uint32 index);
  int32 GetTimeToDestination(uint32 id, uint32 index);
  int32 GetInstructionDistanceFromStart(uint32 id, uint32 index);
  int32 GetInstructionTimeFromStart(uint32 id, uint32 index);
  // The prompts every instruction's list begins with (the current voice's
  // base list; none until the voices are read).
  tq7std::vector<uint16> instructionPromptBase;

  // A drive along landmarks without a route beforehand: the route is
  // calculated (progress 0-50 %), then simulated (50-100 %).
  class CWaypointSimulation : public tq7Api::IProgressListener {
   public:
    explicit CWaypointSimulation(CNavigationService* owner) : m_pOwner(owner) {}
    ~CWaypointSimulation() override;
    CWaypointSimulation(const CWaypointSimulation&) = delete;
    CWaypointSimulation& operator=(const CWaypointSimulation&) = delete;
    int Start(const tq7Api::ILandmarkList& landmarks, const tq7Api::IRoutePreferences& preferences,
              tq7Api::INavigationListener* navigationListener, tq7Api::IProgressListener* progressListener);
    // notCalculating: false when the route was still being calculated
    // (then all is ended here).
    void Cancel(bool& notCalculating);
    void NotifyStart(bool value) override;
    void NotifyProgress(int value) override;
    void NotifyStatusChanged() override;
    void NotifyComplete(int code, const tq7Api::IString* message) override;
    // 0 idle, 1 calculating, 2 simulating.
    int32 GetState() const { return m_nState; }

   private:
    void ClearRoutes();
    CNavigationService* m_pOwner;
    tq7ApiImpl::CRouteListImpl* m_pRoutes = nullptr;
    tq7Api::INavigationListener* m_pNavigationListener = nullptr;
    tq7Api::IProgressListener* m_pProgressListener = nullptr;
    int32 m_nState = 0;
  };
  CWaypointSimulation& GetWaypointSimulation() { return m_waypointSimulation; }

  // Release: one reference more or less (the last one deletes the
  // instance); false for an absent instance.
  bool ReferenceRouteInstance(uint32 id, bool add);
  bool AddRouteReference(uint32 id) { return ReferenceRouteInstance(id, true); }
  bool ReleaseRouteReference(uint32 id) { return ReferenceRouteInstance(id, false); }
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
  // Asks the online map service for the map tiles around the waypoints of
  // an online route that the map lacks (once the instance exists, the
  // service is connected and the map opens).
  void DownloadRouteMapTiles(uint32 id, uint32 mapId);
  // The result of that request: a busy service (-10) is asked again 100 ms
  // later with the same map; any other code ends the matter.
  void RetryRouteTilesDownload(uint32 id, uint32 mapId, std::shared_ptr<int32> result);
  // Whether a computed better-route candidate is worth proposing instead of
  // the guided route: the candidate must take up the guided route ahead
  // of the position; the outputs are its remaining time, its traffic delay
  // and the time gain.
  bool CompareRouteVsBetterRoute(int32 guidedId, int32 candidateId, uint32& candidateTime, uint32& candidateDelay,
                                 int32& timeGain);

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
  // The map's description of the link nearest to position (map units), or
  // of the link tileId/routeOffset when neither is 0xFFFFFFFF, read by the
  // service's spare routing engine on the map found within 250,000 units.
  // False without a map there or when the link cannot be read.
  bool MatchLinkDebug(const vec2i& position, TLinkDebugData& data, uint32 tileId, uint32 routeOffset);
  CRoutingEngine* GetSpareRoutingEngine() const { return m_pSpareEngine; }

  // The stretch where two routes differ. The arrays run from the
  // destination (index 0) to the start. The routes must share their
  // destination and a start link (the start of one found on the other);
  // firstA/firstB are the first links, counted from the destination, in
  // which they differ, lastA/lastB the first ones counted from the start
  // pair. 0 when they differ, -15 when they are the same or share no start.
  static int32 FindRouteDifference(const CPathLinkArray& a, const CPathLinkArray& b, int32& firstA, int32& firstB,
                                   int32& lastA, int32& lastB);
  // The box of the links of two displayed routes where they differ (the
  // link boxes of both stretches); the result of FindRouteDifference, -15
  // also when a route has no engine, drawing or links. bounds is left as it
  // is unless the routes differ.
  int32 GetRouteDifferenceBounds(uint32 routeA, uint32 routeB, recti& bounds) const;

  // Displayed route drawings, in id order.
  bool SyncRouteDrawings(uint32* ids, uint32 count, bool dropOthers);
  CRouteDrawingData* CreateRouteDrawing(uint32 id);
  CRouteDrawingData* GetRoute(uint32 id) const;
  bool HasRouteDrawing(const CRouteDrawingData* drawing) const;
  // The drawing's route rectangle (made again first with update when passed
  // links left the route); empty without a drawing.
  recti GetRouteDrawingBounds(uint32 id, bool update) const;
  // Whether the displayed route's drawing was built; false without one.
  bool IsRouteDrawingReady(uint32 id) const;
  // The object kept with the displayed route (owned by its entry); null.
  IRouteAttachment* GetRouteDrawingExtra(uint32 id) const;
  // The displayed route's polyline: point `index` in map units and its
  // path link (1), 0 without a drawing or outside the polyline.
  int32 GetRouteDrawingPoint(uint32 id, uint32 index, vec2i& point, int32& link) const;
  // The tile level of the drawing's path links, or with culling of the
  // tiles it culls with; -1 without a drawing or before it was built.
  int32 GetRouteDrawingLevel(uint32 id, bool culling) const;
  // The polyline index where the driven part ends: at the guided position's
  // path link while guidance runs on this route, else 0; 0 without drawing.
  int32 GetRouteDrawingProgressIndex(uint32 id) const;
  // The number of path links drawn, or with points of the polyline's
  // points; 0 without a drawing.
  uint32 GetRouteDrawingSize(uint32 id, bool points) const;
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
  // The traffic culling's question: the drawing data of a displayed route
  // holds links of the tile.
  bool HasRouteLinksInTile(uint32 tileId) const { return IsTileOnDisplayedRoute(int32(tileId)); }
  bool CheckRouteAnimation();
  // The drawing animation of a displayed route: started on the route's
  // drawing with the duration and the listener (nothing without a drawing),
  // the route remembered as the animated one; the stop ends it on that
  // route's drawing (the listener told the status) and forgets the route.
  void StartRouteAnimation(uint32 routeId, int32 mode, tq7Api::IProgressListener* listener);
  void StopRouteAnimation();
  uint32 GetAnimatedRoute() const { return m_nAnimatedRoute; }
  // The view the route drawings are made for and culled by: the scene's,
  // which answers from the camera of the map service in front.
  IRouteView* RouteView();
  // Draws the routes of the current map service that have a drawing, the
  // route given by mainId last (on top); the routes drawn.
  int32 RenderDisplayedRoutes(IRouteCanvas* canvas, const CRouteDrawingData::TRouteFrame& frame, uint32 mainId);

  int32 GetRouteMapId(uint32 id) const;
  // Look-ups of an instance's engine (an absent instance: false, null, -1).
  bool HasFlaggedLinks(uint32 id) const;
  // Whether an available route takes a ferry: a path link of road class 9
  // or 10 (the low four bits of its class byte).
  bool ContainsFerry(uint32 id) const;
  IWaypointsEng* GetRouteWaypoints(uint32 id) const;
  int32 GetRouteIdOfEngine(const CRoutingEngine* engine) const;
  bool GetRouteWaypointData(uint32 id, int32 index, TWaypointMatchData& data) const;
  bool IsRouteAvailable(uint32 id, bool complete) const;
  // Whether guidance follows a route (the navigation system's route index)
  // that is available (complete: with its complete-route flag) and drawn.
  bool FollowsRoute(bool complete) const;
  // The distance in metres along route id from the vehicle to the point of
  // the route pieces ahead nearest `point`, matched within tolerance map
  // units; while guidance follows the route its pieces are brought up to
  // the vehicle's path link first. False when the route is missing, has no
  // drawing or does not pass within the tolerance of the point.
  bool GetRouteDistanceToPoint(uint32 id, const vec2i& point, int32& distance, int32 tolerance) const;
  CPathLinkArray* GetRoutePathLinks(uint32 id) const;
  // The instance's waypoints as landmarks added to the list; false when the
  // instance or its engine is absent.
  bool GetWaypointLandmarks(uint32 id, tq7Api::ILandmarkList& landmarks) const;
  // A changed traffic tile: the instances crossing it look at their traffic
  // again (and those whose area holds it arm their better-route search).
  void OnTrafficTileUpdated(uint32 tileKey);
  // The trip tour as guidance and the sensors see it: whether it runs, its
  // simulated location, the distance to the next waypoint guidance gives it.
  bool IsTripTourFlagSet() const { return m_tripTour.IsRunning(); }
  const TQ7::TAdvancedLocation& GetTripTourLocation() const { return m_tripTour.GetLocation(); }
  void SetTripTourGuidanceValue(int32 metres) { m_tripTour.SetWaypointDistance(metres); }

  // Legs of a computed route (the parts between consecutive waypoints):
  // their area (degrees), whether a link carries flag bit 12, distance
  // (metres), time (seconds) and name (the summary text of the leg's first
  // instruction); the instructions of a leg; the points of a leg from its
  // start waypoint's manoeuvre along the drawn shape of its links to its
  // end's (latitude, longitude). False for an absent or computing instance
  // or a leg out of range. The public route and segment objects read them.
  struct TRouteLeg {
    uint32 leg = 0;
    double top = 0, left = 0, bottom = 0, right = 0;
    bool flagged = false;
    int32 distance = 0, time = 0;
    tq7PWString name;
  };
  bool FillRouteSegments(tq7std::vector<TRouteLeg>& legs, uint32 id);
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
  // The voice of guidance: while a drive runs, the engine's finished
  // prompts come here (unless another output was set) and go to the drive's
  // listener as an instruction to play, numbered from 1, when the listener
  // allows sounds. While that call lasts, the instruction's sound is
  // GetInstructionSound(number); the player reports whether it still plays.
  int32 PlayInstruction(const tq7Api::ISound& sound);
  bool IsInstructionPlaying() const { return m_pInstructionPlayer && m_pInstructionPlayer->IsPlayingInstruction(); }
  tq7Api::Audio::IPromptOutput* GetVoiceOutput() { return &m_voiceOutput; }
  const tq7Api::ISound* GetInstructionSound(int32 number) const {
    return number == m_nInstruction ? m_pInstructionSound : nullptr;
  }
  int32 GetInstructionCount() const { return m_nInstruction; }
  void SetInstructionPlayer(IInstructionPlayer* player) { m_pInstructionPlayer = player; }
  IInstructionPlayer* GetInstructionPlayer() const { return m_pInstructionPlayer; }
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

  // The routing engines' route callback: the instance's displayed drawing
  // rebuilds what it draws for the mode (the run's listener hears the
  // update); except for mode 3 the engine's current (GPS) waypoint takes
  // the route's first path link (the array's last) and is matched on it.
  // An engine of no instance, or an instance without drawing, changes
  // nothing.
  void UpdateRoute(CRoutingEngine* engine, int32 kind) override;
  IRouteWaypointLabels* waypointLabels = nullptr;

  // The number separators of the host's locale, given after start-up
  // (narrow texts; empty until then).
  void SetNumberSeparators(const char* decimal, const char* grouping) {
    m_decimalSeparator = decimal ? decimal : "";
    m_groupingSeparator = grouping ? grouping : "";
  }
  const std::string& GetDecimalSeparator() const { return m_decimalSeparator; }
  const std::string& GetGroupingSeparator() const { return m_groupingSeparator; }


  // Traffic on the routes (NavigationServiceTraffic.cpp). The traffic pass
  // of a map's manager: every displayed, calculated car route of the map
  // walked against its traffic into its events, tiles, delays and total
  // delay (the guided one from its position link); a redraw when the events
  // changed and guidance told. Fresh: the traffic request it follows
  // succeeded.
  bool CheckTrafficOnAllRoutes(CTrafficManager* manager, bool fresh);
  // One route's new traffic taken: the events and items exchanged and the
  // total stored; on changed events a redraw, the route listener told the
  // delay change (its answer decides whether the delays are taken) and
  // guidance told; on a stale pass (not fresh) that sees the guided route's
  // delay grow by the minimum time gain, the better-route search armed.
  void ApplyRouteTraffic(uint32 id, CRouteInstanceTable::TTrafficEvents& events, tq7std::set<uint32>& items,
                         const TRouteDelays& delays, uint32 total, int32 start, bool guided, bool fresh,
                         CTrafficManager* manager);
  // A better route for the guided instance computed from the point 30 s
  // ahead through the waypoints still ahead; false only when its waypoint
  // list cannot be made (the pass ends).
  bool StartBetterRouteSearch(uint32 id, int32 positionLink, const vec2i& position, float speed);
  // What the traffic managers ask of the routes (the object the managers of
  // the scene's maps take; owned by the service).
  CTrafficManager::IRouteTraffic* GetRouteTraffic();
  // 1 when an instance is calculated (strict: completely).
  int32 HasReadyRoute(bool strict) const;
  // The current position while guidance follows the newest instance, else
  // its first waypoint; (0, 0) without one.
  vec2i GetTrafficReferencePosition() const;
  // The detailed traffic tiles crossed by the displayed car routes of the
  // manager's map, each route from its start until it first leaves area
  // (detailed tile columns and rows, end exclusive).
  void CollectRouteTiles(const recti& area, CTrafficManager* manager, tq7std::set<uint32>& tiles) const;
  // A traffic tile of the map changed: the routes crossing it look again.
  void OnTrafficTileChanged(uint32 tileKey);
  // The first traffic event of the guided route whose distance to the
  // destination is at most remaining (metres); false when nothing is
  // guided or remaining is 0 (out untouched), true when none is ahead (out
  // then holds the defaults: distance 0x7FFFFFFF, places 0x7FFFFFFF, level
  // 4).
  bool GetNextRouteTrafficEvent(uint32 remaining, TRouteTrafficEvent& out, bool& found) const;
  // A copy of the traffic events the instance keeps; false when absent.
  bool GetRouteTrafficEvents(uint32 id, tq7std::vector<TRouteTrafficEvent>& out) const;
  // A new list the caller owns with copies of the instance's events; while
  // guidance follows it with a remaining distance, only those still ahead
  // (IsTrafficEventAhead). 0 (an empty list for an absent instance), -14
  // without memory (out null).
  int32 GetRouteTrafficEvents(uint32 id, tq7Api::IList<tq7Api::IRouteTrafficEvent>*& out) const;
  // Link tests over a route (instruction -1) or one instruction's links
  // (from its first path link towards the start, up to the previous
  // instruction's; instruction 0 to the start): toll links, and ferry or
  // car-train links (kinds 9 and 10). False for a route not calculated,
  // queued or computing, or an instruction out of range.
  bool HasTollLinksInRange(uint32 id, int32 instruction) const;
  bool HasLinkKindInRange(uint32 id, int32 instruction) const;
  // The route's total traffic delay in seconds from path link startLink
  // (-1 its start) with delays below lookAhead left out: 0, -1 without
  // engine, map or traffic manager (delay 0).
  int32 ComputeRouteTrafficDelay(CRoutingEngine* engine, uint32 id, int32 startLink, int32 lookAhead,
                                 uint32& delay);
  // -1 without engine; 0 leaving delay as it is when the map is not open or
  // has no traffic manager; else the delay at the route listener's
  // look-ahead (30 without listener).
  int32 GetRouteTrafficDelay(uint32 id, uint32& delay);
  // The route's events; while guidance follows it with a remaining
  // distance, only those whose end (distance to the destination less the
  // length, 0 at the least) is at most that far.
  bool GetRouteTrafficEventsAhead(uint32 id, tq7std::vector<TRouteTrafficEvent>& out) const;
  static bool IsTrafficEventAhead(const TRouteTrafficEvent& event, uint32 remaining);
  static bool IsTrafficEventAhead(const tq7Api::IRouteTrafficEvent& event, uint32 remaining);
  // Guidance cannot go on: the guided route stopped and dropped, the
  // navigation system given no route, the listener told -2 and forgotten.
  void AbortGuidance();
  // The instance's progress listener hears a start and a completion (0).
  void NotifyImmediateCompletion(uint32 id);
  // An instance of a car route (types 0 and 1), using traffic when asked.
  bool HasTrafficRoutes(bool onlyWithTrafficUse) const;
  // The two texts the instruction texts use.
  void SetInstructionStrings(const tq7PWString& first, const tq7PWString& second);
  // The scene's route drawing of a frame: the routes the current map
  // service shows, on the scene's route canvas (the GL side's; none:
  // nothing is drawn), at the widths of
  // the render style's first route layer, the guided route on top; the
  // routes drawn.
  int32 DrawRoute();
  // The labels of the shown routes: one per route the current map service
  // shows with a label, placed each frame where the routes differ, without
  // overlaps, keeping last frame's places when it can, and drawn.
  class CRouteLabelMgr : public tq7Api::IProgressListener {
   public:
    // What the manager takes of the scene each frame.
    class IHost {
     public:
      virtual ~IHost() {}
      // The current map service's map id (0 counts as -1) and its routes.
      virtual int32 GetMapId() = 0;
      virtual tq7Api::IRoutesCollection* GetRoutes() = 0;
      // The scene's traffic object's two values of a route; false when
      // the scene has no traffic object.
      virtual bool GetRouteTrafficValues(uint32 route, int32& a, int32& b) = 0;
      virtual int32 GetDpi() = 0;
      virtual void SetLabelFont(int32 height) = 0;
      virtual int32 GetTextWidth(const tq7PWString& text) = 0;
      virtual int32 GetFontHeight() = 0;
      // The view in screen units (left, top, right, bottom).
      virtual rectf GetViewRect() = 0;
      // One of the scene's two layout flags is up.
      virtual bool IsLayoutDone() = 0;
      virtual void SetRedrawFlags(uint32 flags) = 0;
      virtual IRouteLabelRenderer* GetLabelRenderer() = 0;
    };
    explicit CRouteLabelMgr(CNavigationService* owner) : m_pOwner(owner), m_pHost(SceneHost()) {}
    // The engine's scene (the default host).
    static IHost* SceneHost();
    // A new host: the labels made for the old one (its renderer holds
    // their textures) are dropped first, while that renderer still exists.
    void SetHost(IHost* host);
    IHost* GetHost() const { return m_pHost; }
    // Once per frame (nothing without a host).
    void Update();
    void NotifyStart(bool) override { m_bLabelsReady = false; }
    void NotifyProgress(int) override {}
    void NotifyStatusChanged() override {}
    void NotifyComplete(int, const tq7Api::IString*) override;
    bool AreLabelsReady() const { return m_bLabelsReady; }
    bool HaveTextsChanged() const { return m_bTextsChanged; }
    // Placements tried by the last search (at most kMaxTries a frame).
    uint32 GetTries() const { return m_nTries; }
    static const uint32 kMaxTries = 20000;
    // The font height of a density: 4 mm plus 2 pixels.
    static int32 FontHeightForDpi(int32 dpi);
    // Boxes whose edges touch overlap; inside: no edge outside the view.
    static bool BoxesOverlap(const rectf& a, const rectf& b);
    static bool BoxInside(const rectf& box, const rectf& view);

   private:
    void ComputeCandidates(const std::vector<TRouteDrawingEntry*>& entries);
    void AddCandidates(TRouteDrawingEntry* e, int32 from, int32 to, int32 levels);
    // false: stop the whole search.
    bool Search(const std::vector<TRouteDrawingEntry*>& entries, size_t k, uint32 score);
    bool BoxAt(const CRouteLabel& label, int32 candidate, int32 anchor, rectf& out) const;

    CNavigationService* m_pOwner;
    IHost* m_pHost;
    const std::vector<TRouteDrawingEntry*>* m_pRoutes = nullptr;
    uint32 m_nBestScore = 0, m_nMaxScore = 0, m_nBestKept = 0, m_nTries = 0;
    rectf m_view;
    bool m_bLabelsReady = false, m_bTextsChanged = false, m_bFound = false;
  };
  CRouteLabelMgr& GetRouteLabels() { return m_routeLabels; }
  // The label of a shown route (null without one).
  CRouteLabel* FindRouteLabel(uint32 id) const;
  // The scene's per-frame label call.
  void DrawRouteSymbols() { m_routeLabels.Update(); }
  // The scene's per-frame calls: the displayed routes of the current map
  // service get their state, culling and style.
  void UpdateRouteDrawing() {
    UpdateRouteDrawingsState();
    UpdateRouteDrawingsStyle();
  }
  void OnTick() { CheckRouteAnimation(); }
  // Guidance running (the navigation system active, on a real drive or a
  // fly-over) and route activity (the fly-over's running, moving or paused
  // state), as the vehicle arrow asks.
  bool IsGuidanceActive();
  bool HasRouteActivity() { return IsSimulationActive(); }
  // A simulation run: the fly-over started, moving or paused.
  bool IsSimulating() { return IsSimulationActive(); }
  // The engine went online.
  void RefreshOnlineRoutes() { OnConnectionRestored(); }
  // Every instance on a map with traffic details has its traffic marked
  // for refresh; the guided route's waypoints are matched again.
  void OnConnectionRestored();
  // A new language: the road names of every finished route are read again
  // from its map, and every route's texts are built again when next read
  // (the instruction objects drop what they kept). A route being computed
  // takes the new language from the map as it finishes.
  void RebuildRouteTexts();
  uint32 GetTextsGeneration() const { return m_textsGeneration.load(); }
  TQ7::TAdvancedLocation simulatedLocation;

  // What guidance and the fly-over ask of the route they follow.
  // The id of the installed map whose country the world map has at (x, y)
  // within the radius (map units), -1 when none.
  int32 FindMapIdAtPosition(int32 x, int32 y, int32 radius);
  // The route instance's type (its engine's driving mode: 0 fastest, 1
  // shortest, 2 the route's own stored speeds); -1 for an absent instance.
  int32 GetRouteType(uint32 route) const;
  // The shown drawing of the route follows the vehicle's path link and its
  // segment there (stored point order of the road link) while guidance runs
  // on the route (else it shows no vehicle, -1).
  void SetRouteDrawingLink(uint32 route, int32 link, int32 segment);
  // Called from the guidance loop: a candidate that went is forgotten; one
  // the vehicle can no longer reach is withdrawn from the listener (once),
  // the guided route's traffic marked for refresh.
  void CheckBetterRouteValidity();
  // Remaining distance (metres) and time (seconds) of an instance: live
  // while guided; for the guided route's candidate the live value plus the
  // candidate's own from where the routes part less the guided route's
  // there; else the whole route's. 0 when absent, computing or empty.
  uint32 GetRemainingDistance(uint32 id) const { return GetRemainingValue(id, false); }
  uint32 GetRemainingTime(uint32 id) const { return GetRemainingValue(id, true); }
  // The route's driven track (the fix in degrees): the snapshot renderer of
  // the route's shown drawing records it (a repeat of the last point skipped).
  void AppendDrivenTrack(uint32 route, double latitude, double longitude);
  // Whether the route has a shown drawing whose snapshot records the track.
  bool HasDrivenTrackRecorder(uint32 route) const;
  // The route's display listens to the vehicle: the map services that keep
  // a drawing state for the route (they show it). The refresh asks each of
  // them for a redraw (reason 3) of the route at the new position.
  bool HasRouteDisplayListener(uint32 route) const;
  void RefreshRouteDisplay(uint32 route);
  // Guidance's distance to the next waypoint while the fly-over drives.
  void SetFlyOverWaypointDistance(uint32 metres) { m_tripTour.SetWaypointDistance(int32(metres)); }
  // Guidance's question for the traffic event ahead of path link nearest of
  // the guided route: its distance to the destination and the event record
  // with its text (a TRouteEventReply); false when none is ahead.
  bool QueryRouteInstance(uint32 nearest, float* value, void* reply);
  // The displayed drawing of the route (null without one).
  CRouteDrawingData* GetRouteDrawingData(uint32 route) const { return GetRoute(route); }

  // The instructions of the route description (entry: the instruction's
  // index, 0 the first): the path link of its manoeuvre, its map point,
  // the route's bearing there (radians, 0 north, clockwise; 0 where the
  // route's links give none) and whether a turn arrow can show it: its
  // link is one of the route's path links (a waypoint's point need not be
  // a link's first point, so its link is the one a flight ends on); false
  // for an absent or computing route or an entry out of range.
  struct TTurnInstructionInfo {
    int32 link = -1;
    vec2d position;
    float orientation = 0.0f;
    bool arrow = false;
  };
  bool GetTurnInstructionInfo(uint32 route, int32 entry, TTurnInstructionInfo* out) const;
  // The route's highlighted instruction: the one the instruction arrow of
  // the route's current view shows (its index, -1 without one) and its
  // map rectangle; false without one.
  int32 GetHighlightedItemIndex(uint32 route) const;
  bool GetHighlightedItemRect(uint32 route, recti* rect) const;
  // The instruction arrow of the route's current view is taken down (the
  // view redrawn); nothing without a shown drawing.
  void ResetHighlightedInstruction(uint32 route);
  bool IsRouteBeingCalculated(uint32 route) const { return GetStatus(route) == 2; }
  // What a simulated journey takes of the route: its engine's waypoint
  // list (null for an absent instance) and the heading (degrees, clockwise
  // from north) of its first drawn stretch, 0 without a drawing.
  CSSWaypoints* GetRouteWaypointList(uint32 route) const;
  float GetRouteStartHeading(uint32 route) const;
  // A journey from the first leg: the list's guidance state goes back to
  // the route's start.
  void ResetWaypointList(uint32 route);
  // Cancels the run of the instance on its routing worker (the progress
  // listener told -3 as for a cancel); nothing while it does not compute.
  void StopRouteCalculation(uint32 route);
  // The fly-over stopped: every instance's engine binds to its map again
  // (the waypoints matched anew), the drawings are built again and the
  // scene is redrawn (reason 3).
  void OnSimulationStopped();

 private:
  std::string m_decimalSeparator, m_groupingSeparator;
  // The listener calls, bracketed by the engine's callback flag.
  void NotifyStart(tq7Api::IProgressListener* l, bool offline);
  void NotifyComplete(tq7Api::IProgressListener* l, int32 code);
  void NotifyProgress(tq7Api::IProgressListener* l, int32 percent);
  void SendNavigationError(int32 code);
  bool IsGuidedRoute(uint32 id) const;
  uint32 GetRemainingValue(uint32 id, bool time) const;
  // Where the candidate takes up the guided route from the position link
  // (rule of the better-route validation); false when it cannot be reached.
  bool FindCandidateStart(uint32 guidedId, uint32 candidateId, int32 position, int32& guidedIndex,
                          int32& candidateIndex) const;
  bool HasLinksInRange(uint32 id, int32 instruction, bool (*test)(const TLinkPathData&)) const;
  // The rejected online reply, on the tick thread.
  void OnOnlineRouteRejected(uint32 id);
  // The route's two alternative instances (the route itself stays).
  void DeleteAlternatives(uint32 id);
  // Deletes the instance and the alternatives its engine names.
  void DeleteWithAlternatives(uint32 id);
  // The end of a better-route candidate's computation: kept as the guided
  // route's candidate when the comparison accepts it.
  void EndBetterRouteCandidate(uint32 id, uint32 parent);
  // The navigation listener's minimum time gain of a better route
  // (seconds); -1 without listener.
  int32 GetBetterRouteMinTimeGain() const;
  // The guided route's path link a better-route candidate starts on (its
  // parent's candidate start, clamped to the last link when asked); null
  // for an instance that is no candidate or a start out of range.
  const TLinkPathData* BetterRouteStartLink(uint32 id, bool clamp) const;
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
  // Made on the first link look-up outside any instance (owned). While it
  // is bound it holds a reference on its map (m_nSpareMapId), so the map
  // cannot close under it.
  CRoutingEngine* m_pSpareEngine = nullptr;
  int32 m_nSpareMapId = -1;
  void DestroySpareEngine();
  CTripTour m_tripTour;
  CQTMultiMapMgr* m_pMaps = nullptr;  // the map manager this service observes
  CRouteProgress m_routeProgress;
  int32 m_nLastProgress = -1;
  tq7Api::INavigationListener* m_pNavigationListener = nullptr;
  // The engine's voice this service became the output of (null: none).
  void BecomeVoiceOutput();
  tq7Api::Audio::Prompt* m_pVoice = nullptr;
  class CVoiceOutput : public tq7Api::Audio::IPromptOutput {
   public:
    explicit CVoiceOutput(CNavigationService& owner) : m_owner(owner) {}
    int32 Play(const tq7Api::ISound& sound) override { return m_owner.PlayInstruction(sound); }
    bool IsBusy() const override { return m_owner.IsInstructionPlaying(); }

   private:
    CNavigationService& m_owner;
  };
  CVoiceOutput m_voiceOutput{*this};
  const tq7Api::ISound* m_pInstructionSound = nullptr;
  int32 m_nInstruction = 0;
  IInstructionPlayer* m_pInstructionPlayer = nullptr;
  int32 m_nLastNavigationError = 0;
  CUserRoadblocks m_userRoadblocks;
  CRouteDrawingSet* m_pDrawings = nullptr;
  // The run's route (owned; a handle on kNoRoute when none).
  tq7ApiImpl::CRouteImpl* m_pGuidedRoute = nullptr;
  bool m_bOffRoute = true;
  void* m_pSnapshotUserData = nullptr;
  // The drawings' update reaches the run's listener.
  class CRouteUpdateRelay : public IRouteUpdateListener {
   public:
    explicit CRouteUpdateRelay(CNavigationService* owner) : m_pOwner(owner) {}
    void RouteUpdated() override;

   private:
    CNavigationService* m_pOwner;
  };
  CRouteUpdateRelay m_routeUpdateRelay{this};
  tq7PWString m_instructionFallback;
  tq7PWString m_instructionTexts[2];
  std::atomic<uint32> m_textsGeneration{0};
  // Whether the instance is the guided one at its start (guidance on, the
  // route complete).
  bool IsGuidedStartState(uint32 id);
  // The fallback, or the builder's text of a kind (false, with the error
  // logs, when the instruction or its text is missing).
  bool TakeInstructionText(tq7PWString& text, uint32 kind, uint32 id, uint32 index);
  CWaypointSimulation m_waypointSimulation{this};
  // Lets go of the run's route handle (the service's end).
  void ReleaseGuidedRoute();
  void SetGuidedRoute(const tq7ApiImpl::CRouteImpl* route);
  // The navigation system given no route, the sensors polled.
  void ClearNavigationRoute();
  // The instance of a run's route: 0, -11 without an engine, -15 for a
  // failed or incomplete computation.
  int32 RunnableRoute(uint32 id, CRoutingEngine*& engine);
  // The traffic of a run's start: the instance's map asked for the routing
  // area's traffic around position (when the map is open with a traffic
  // manager and the route is a car route), then the route listener told
  // that nothing changed yet.
  void RequestRunTraffic(uint32 id, const vec2i* position);
  // The roadblock ahead, retried every second while the guided route is
  // computed (length in metres, startLink -1 the vehicle's link).
  int32 AddRoadblockAhead(int32 length, int32 startLink, bool simulation);
  void RetryRoadblockAhead(uint32 packed);
  int32 m_nPendingBlockLength = 0, m_nPendingBlockLink = -1;
  // The route whose start waypoint a run took off its list (the vehicle
  // drives from it), given back when the run stops; kNoRoute when none.
  uint32 m_nStartTakenFrom = kNoRoute;
  void TakeRouteStart(uint32 id, CRoutingEngine* engine);
  void GiveRouteStartBack(uint32 id, CRoutingEngine* engine);
  uint32 m_nAnimatedRoute = kNoRoute;
  uint32 m_nDeleting = kNoRoute;
  // Guards the table and the instance decoders against the online worker.
  mutable std::recursive_mutex m_tableLock;
  // The routes as the traffic managers see them (made on first use).
  std::unique_ptr<CTrafficManager::IRouteTraffic> m_routeTraffic;
  CRouteLabelMgr m_routeLabels{this};
};
