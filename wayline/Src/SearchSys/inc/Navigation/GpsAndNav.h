// The per-position guidance engine (tq7GpsAndNav), the interface through
// which it calls its host (INavigationEng) and the facade the navigation
// system drives it through (CGpsAndNavEng).
#pragma once
#include "Engine/Gps/AdvancedLocation.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "SearchSys/inc/Routing/SignDetail.h"
#include "SearchSys/inc/Navigation/MatchCandidate.h"
#include "SearchSys/inc/Navigation/Smoother.h"

template <class Engine>
class CMatchInfo;
class IMatchInfo;
struct TFollowCar;
class CRoutingEngine;
class CSmoother;
struct TRoutePreferences;
class IRoadNetworkReader;
class IReader;
class IUIString;
namespace tq7Api {
class IRoutePreferences;
namespace Audio {
class IPrompt;
}
}  // namespace tq7Api

// What the engine asks of and tells its host, in slot order.
class INavigationEng {
 public:
  virtual ~INavigationEng() {}
  virtual void UpdateNavigationDisplay() = 0;
  virtual bool ComputeRoute(int32 mode, bool flag1, bool recalculation) = 0;
  virtual int32 GetRouteCalculationState() = 0;
  virtual bool IsRouteCalculationIdle() = 0;
  virtual void OnRouteCalculated(int32 result) = 0;
  virtual void OnRoadAlarmStarted() = 0;
  virtual void OnRoadAlarmEnded() = 0;
  virtual bool IsMapControllerFlagSet() = 0;
  virtual bool IsMapServiceInViewMode1or4() = 0;
  virtual int32 GetMapServiceSetting() = 0;
  virtual bool GetLastFixTime(uint64* out) = 0;
  virtual bool GetLastFixPosition(vec2i* out) = 0;
  virtual bool IsMapServiceFlagSet() = 0;
  virtual bool QueryRouteInstance(uint32 id, float* value, void* pair) = 0;
  virtual void OnSunrise() = 0;
  virtual void OnSunset() = 0;
  virtual void CheckSpeedAlarms() = 0;
};

// The route-progress block of the engine.
struct CGPSInfo {
  static constexpr double kNoValue = 2147483647.0;
  double arrHeadings[3] = {kNoValue, kNoValue, kNoValue};
  int32 nHeadings = 0;
  double arrSpeeds[2] = {kNoValue, kNoValue};
  int32 nSpeeds = 0;
  int32 arrMatchCosts[4] = {TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX};
  int32 nMatchCosts = 0;
  int32 nReliableCost = 50;
  double arrAccuracies[4] = {-1.0, -1.0, -1.0, -1.0};
  int32 nAccuracies = 0;
  TLinkMapMatchInfo match;
  TLinkMapMatchInfo arrCandidates[kGPS_NUM_MATCH_LINKS];
  int32 nFreeMatchLinkID = 0;
  double dFixHeading = 0.0;  // the heading given to the matching
  int32 arrRoadFlags[6] = {0, 0, 0, 0, 0, 0};
  // The address of the position: 19 texts (1 the street name) and values.
  enum { kAddressTexts = 19 };
  tq7PWString arrAddress[kAddressTexts];
  int32 arrAddressValues[3] = {TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX};
  uint8 nAddressLevel = 0;
  int32 nAddressArea = -1, nAddressCount = 0;
  uint32 nUTurnWaitStartMs = 0;  // 0: not waiting for a U-turn
  uint8 bUTurnPrompted = 0;
  int8 nRoadClass = -1;
  uint8 nSpeedLimit = 255;  // km/h of the current link, 255 unknown
  int32 nUTurnFlag = 0;
  int32 bSignalLost = 0, bSignalLostHandled = 0;
  int32 nMovingThreshold = 5;  // km/h
  int32 bHeadingStable = 0;
  int32 nGuidanceState = 0, nAnnounceState = 0;
  int32 bRouteStart = 0, bRouteAccepted = 0;
  uint64 nRouteStartMs = 0;
  // now, medium, far given, lane flag 2, -, follow the road given
  uint8 arrAnnounced[6] = {0, 0, 0, 0, 0, 0};
  uint8 bThenAnnounced = 0;
  uint64 nLastPromptMs = 0;
  uint8 bLaneFlag1 = 0;
  int32 nNextTurnSegID = TQ7INT_MAX;
  int32 nNextNextTurnSegID = -1;
  int32 bNextTurnFrozen = 0;
  int32 nFrozenNextTurnSegID = TQ7INT_MAX;
  uint8 bRouteEventRefresh = 0;
  // Filled by the navigation information step.
  int32 nDistToNextTurn = 0, nTimeToNextTurn = 0, nDistNextToFollowing = TQ7INT_MAX;
  int32 nDistToWaypoint = -1, nTimeToWaypoint = -1;
  int32 nRemainingDist = 0, nRemainingTime = 0;
  int32 nSmallestDist = TQ7INT_MAX, nSmallestTime = TQ7INT_MAX;
  int32 nLinkRemaining = -1;  // metres left on the current path link; negative past its waypoint
  int32 nDistA = 0, nDistB = 0, nDistC = 0, nDistD = TQ7INT_MAX;
  uint8 arrTurnCounts[4] = {0, 0, 0, 0};  // next first/second, following first/second
  int8 nRoadClassAfterTurn = 127;
  uint8 bNextRoadFlag1 = 0, bNextRoadFlag2 = 0;
  int32 nPathLinkBit0 = 0, nPathLinkBit2 = 0;
  uint8 bWaypointReached = 0, bNoFollowingTurn = 0;
  uint8 bNoticeAPending = 0, bNoticeBPending = 0;
  uint8 bNextRamp = 0, bFollowingRamp = 0;
  uint8 bEventBeforeTurn = 0;
  uint8 bFastRoadB = 0;           // the road after the next turn stays fast up to the following one
  int32 nNextTurnPathLink = -1;   // first path link after the next turn
  // The guidance state machine.
  int32 nUTurnCounter = 0;
  int32 bFirstRoute = 0;       // the first route's notice is still to be given
  // No route accepted since guidance started: the acceptance of the first
  // one rebuilds the match's candidate table (made from the road network
  // before there was a route). Survives a progress reset, so a recalculated
  // route (a detour) keeps the table matched to the route before it.
  uint8 bMatchFirstRoute = 1;
  int32 bRouteSeen = 0;        // the routing engine reported a complete route
  int32 bFullRecalc = 0;       // the last route came out clearly longer
  int32 nLongerRoutes = 0;     // routes that came out longer
  uint8 bNoticeBCheck = 0;
  // Forgets what was known of the road after the next turn.
  void ClearNextRoad() {
    bNextRamp = bFollowingRamp = 0;
    nRoadClassAfterTurn = 127;
    bNextRoadFlag1 = bNextRoadFlag2 = 0;
  }
  // The newest history heading, or no value.
  double NewestHeading() const { return nHeadings ? arrHeadings[nHeadings - 1] : kNoValue; }
  void ClearAddress() {
    for (tq7PWString& t : arrAddress) t.Empty();
    for (int32& v : arrAddressValues) v = TQ7INT_MAX;
    nAddressLevel = 0;
    nAddressArea = -1;
    nAddressCount = 0;
  }
  void ClearHeadings() {
    for (double& h : arrHeadings) h = kNoValue;
    nHeadings = 0;
  }
  // Each of the four match costs within the threshold.
  bool IsMatchingReliable() const {
    if (nMatchCosts < 4) return false;
    for (int32 c : arrMatchCosts)
      if (c > nReliableCost) return false;
    return true;
  }
};

// The values of a turn copied from its segment, with its two turn counts.
struct TNavTurnValues {
  int32 nValue = 0;
  uint8 nByte = 0;
  int32 nCountA = 0, nCountB = 0;
};

// The next route event: kind -1 is none.
struct TNavRouteEvent {
  int32 nKind = -1;
  int32 arrValues[6] = {TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX};
  int32 nWord1 = 0, nWord2 = 0;
  recti rcBounds;
  int8 nClass = 4;
  int8 nByte = 0;
  int32 nValue = 0;
};

// What the navigation system's route-instance query fills for the route
// event ahead of a path link: the event (its first value is its length in
// metres) and its text.
struct TRouteEventReply {
  TNavRouteEvent event;
  tq7PWString text;
};

// The navigation information record: what the screens, the instruction
// object and the spoken turns read of the route ahead.
struct TNavInfo {
  CSignDetailRecord signpost;
  CAbstractGeometryRecord nextJunction;
  int32 nReserved = 0;
  TNavTurnValues next;
  CAbstractGeometryRecord followingJunction;
  TNavTurnValues following;
  tq7PWString wszCurrentCountry;
  tq7PWString wszCurrentStreet;
  tq7std::vector<CRoadInfoRecord> arrCurrentNames;
  uint8 nCurrentNamesByte = 0;
  // The smoother's address record of the position: CGPSInfo::kAddressTexts
  // texts in the order of a waypoint's texts (1 the street); null when none.
  const tq7PWString* pCurrentAddress = nullptr;
  tq7PWString wszNextCountry;
  tq7PWString wszNextStreet;
  tq7std::vector<CRoadInfoRecord> arrNextNames;
  uint8 nNextNamesByte = 0;
  tq7PWString wszNextText3;
  int32 nCurrentRoadClass = 0;
  int32 nNextExitNumber = 0;
  uint32 nTimeToWaypoint = 0, nDistToWaypoint = 0;
  uint32 nTimeToDestination = 0, nDistToDestination = 0;
  int32 nNextType = 0;
  uint8 nNextCount = 0, nFollowingCount = 0;
  int32 nFollowingType = 0;
  int32 nDistToNextTurn = 0, nTimeToNextTurn = 0, nDistNextToFollowing = 0;
  int32 arrSegmentWords[2] = {0, 0};
  uint8 bNoRoute = 0;
  uint8 bFillFailed = 0;
  uint8 bNoticeA = 0, bNoticeB = 0;
  int32 nBearingToWaypoint = 0;
  int32 nStraightDistance = 0;
  uint8 bNoPositionSource = 0;
  uint8 bPoorGps = 0;
  uint8 bLinkData = 1;
  CLaneDetailsRecord lanes;
  uint8 nLaneByte = 0;
  int16 nLaneWord = 0;
  int32 nLaneValue = -1;
  tq7PWString wszNextInstruction;
  tq7PWString wszNextDestination;
  tq7PWString wszRouteEvent;
  TNavRouteEvent routeEvent;
  int32 nFills = 0;
  void Clear() { *this = TNavInfo(); }
  bool HasLanes() const { return !lanes.m_arrItems.empty(); }
};

class tq7GpsAndNav : public tq7Alloc {
 public:
  static constexpr double kNoValue = 2147483647.0;

  tq7GpsAndNav();
  virtual ~tq7GpsAndNav();
  // Null when memory is exhausted.
  static tq7GpsAndNav* Create();

  // reader null: the shared reader of map id -1 and no work buffer.
  bool Init(IReader* reader, IUIString* strings, INavigationEng* navSys, void* routing,
            tq7Api::Audio::IPrompt* const prompt);
  bool SetMapReader(IReader* reader);
  void SetRoutingObj(void* routing);
  void AttachRouting(void* routing);
  void Reset(bool full, bool keepPosition);
  void ResetProgress(bool full);
  void RestartSmoothing(uint32 mode, bool forgetPosition);
  int32 ResetMatching();
  int32 ProcessLocation(TQ7::TAdvancedLocation* location);

  // Queries.
  vec2d GetCurrentPosition() const { return m_ptCurrent; }
  double GetPositionAccuracy() const { return m_dAccuracy; }
  double GetHeadingAccuracy() const { return m_dHeadingAccuracy; }
  bool GetHeading(double* radians, bool preferSensor) const;
  bool HasSpeedOrHeading() const { return m_bSpeedValid || m_bHeadingValid; }
  bool IsHeadingValid() const { return m_bHeadingValid != 0; }
  bool IsSpeedValid() const { return m_bSpeedValid != 0; }
  float GetSpeedKmh() const { return float(m_dSpeed); }
  bool HasNoRecentFix() const { return m_bRecentFix == 0; }
  bool HasLostFix() const { return m_nFixStatus == 0 && m_bRecentFix == 1; }
  bool IsPositionOffMap() const { return m_bOffMap != 0; }
  bool IsMoving() const { return m_gpsInfo.NewestHeading() != kNoValue && m_dSpeed > m_gpsInfo.nMovingThreshold; }
  bool HasSensorHeading() const { return m_dSensorHeading != kNoValue; }
  int32 GetNearestPathLinkIndex() const { return m_gpsInfo.match.nPathLinkID; }
  // The matched segment of that path link's road link, counted in the road
  // link's stored point order (segment i runs from point i to point i + 1).
  int32 GetNearestPathLinkSegment() const { return m_gpsInfo.match.nShapeSeg; }
  int32 GetCurrentLinkId() const { return m_gpsInfo.match.nLinkID; }
  int32 GetMapId() const { return m_nMapId; }
  float GetLookAheadDistance() const { return m_fLookAhead; }
  void SetLookAheadDistance(float metres) { m_fLookAhead = metres; }
  bool IsNavigationActive() const { return m_bNavigationActive != 0; }
  // Stores the flag (1); false also stops guidance: the route is reset
  // (its waypoints kept), states and counters go back to their start
  // values and matching starts afresh (0).
  int32 SetNavigationActive(bool active);
  // km/h of the current link; -1 without a link, on road classes from 11
  // on, or when the link has no limit.
  int32 GetSpeedLimit() const;
  // The frozen next turn while it is held, else the next turn.
  int32 GetNextTurnSegmentIndex() const {
    return m_gpsInfo.bNextTurnFrozen ? m_gpsInfo.nFrozenNextTurnSegID : m_gpsInfo.nNextTurnSegID;
  }
  // The route to follow is there (complete: also handed out).
  bool IsRouteAvailable(bool complete) const;
  // Guidance state 7 on the route of a complete route.
  bool IsGuiding() const;
  // Runs the spoken-turn decision once unless the prompt is busy; answers
  // whether it was busy.
  bool SpeakTurnsNow();
  // The route preferences' transport value is set.
  bool HasTransportPreference() const;
  void SetRoutePreferenceValue(int32 value);
  tq7Api::IRoutePreferences* GetRoutePreferences() const;
  // Announcements start again: route start now, nothing announced yet.
  void RestartProgressTimer();
  // The next fill asks for the route event again.
  void RequestRouteEventRefresh() { m_gpsInfo.bRouteEventRefresh = 1; }
  // The next guidance step recalculates the whole route.
  void RequestRouteRecalculation() { m_gpsInfo.nGuidanceState = 8; }
  IMatchInfo* GetMatchInfo() const;
  // The smoother publishes its candidates into the view after each match.
  CMatchInfo<tq7GpsAndNav>* GetMatchView() const { return m_pMatchInfo; }
  tq7Api::Audio::IPrompt* GetAudioPrompt() const { return m_pPrompt; }
  // Steps of the navigation information. A passed turn freezes the next
  // turn (from storedNext, the turn of the previous position) until it is
  // behind; then the announcements start again.
  void UpdateFrozenNextTurn(int32 next, int32 storedNext, int32 storedDist);
  // The exit-count distance D and fast-road flag B from the path links
  // around the next turn.
  void WalkLinksForSpokenTurns(int32 nearest, bool poorGps);
  // Guidance state 5 becomes 6 once the vehicle moves steadily on the route.
  void LeaveRouteStartState();
  // The lane list of the next turn N (on path link P) for the position and
  // its lane advice text.
  void FillLanes(int32 next, int32 pathLink);
  // The signpost details of the next turn.
  void FillSignposts(int32 next);
  // The record's items of the next and of the following turn.
  void FillTurnItems(int32 next, int32 following);
  // Product code 48 shows turn counts only for a few kinds of turn.
  void ApplyProductCodeCounts();
  // Asks for the next route event once the known one lies behind or a
  // refresh was requested.
  void RefreshRouteEvent(int32 nearest, int32 destDist);
  // The route event ahead, from the navigation system (distance < 0: none).
  const TRouteEventReply& GetRouteEvent() const { return m_routeEvent; }
  float GetRouteEventDistance() const { return m_fRouteEventDist; }
  // Units of spoken distances: 0 metric, 1 miles and yards, 2 miles and feet.
  // The engine's unit system, read through the routing engine's preferences
  // when they are bound to the common settings; the set value otherwise.
  void SetSpokenUnitSystem(int32 units) { m_nUnitSystem = units; }
  int32 GetSpokenUnitSystem() const;
  CSmoother* GetSmoother() const { return m_pSmoother; }
  CRoutingEngine* GetRouting() const { return m_pRouting; }
  IRoadNetworkReader* GetReader() const { return m_pReader; }
  CGPSInfo& GetProgress() { return m_gpsInfo; }
  const TNavInfo& GetNavInfo() const { return m_navInfo; }
  TNavInfo& NavInfo() { return m_navInfo; }
  int32 GetFixStatus() const { return m_nFixStatus; }
  // Fills the navigation information record from the match and the route;
  // false without a routing engine or work buffer, or when the current
  // link cannot be read.
  bool FillNavInfo();
  // The guidance step after the record is filled: routing engine status,
  // route announcement and acceptance, waypoint passage, spoken turns.
  void DoGPSNavigation();
  // Accepts the computed route (state 6 -> 7) unless it is much longer than
  // what remained (states 3 or 4); always true.
  bool EvaluateNewRoute();
  // Starts the route computation from the current position; false when no
  // waypoint can be routed to although the list was to be computed (the
  // failure is announced and reported -2).
  bool StartRouteComputing();
  // Ends a running U-turn wait; true.
  bool ResetUTurnWaitingState();
  // Announces a reached waypoint (5) or the destination (6), takes it off
  // the list and renumbers the route; always true.
  bool OnWaypointReached();
  // After a waypoint: the links behind the vehicle and the segments passed
  // are taken off the route (a complete route only).
  void DropPassedLeg();
  // The route part of the record emptied; full also forgets the route event.
  void ResetNavInfo(bool full);
  // The off-route decision for the nearest path link (TQ7INT_MAX: none):
  // U-turn waiting (state 3) or recalculation (4), the U-turn prompt and the
  // end of the wait; true.
  bool UpdateOffRouteState(int32 nearest);
  // Starts the recalculation from the position in states 3, 4 and 8; true.
  bool HandleRouteRecalculation();
  // The radius of a partial recalculation in metres, TQ7INT_MAX for a full
  // one.
  int32 ComputeRecalculationDistance();
  // Map units from the position to the first waypoint; -1 without one.
  int32 GetDirectDistanceToWaypoint() const;
  // The look-ahead target of a speed in km/h.
  static float LookAheadTarget(float kmh);

  // The fields the routing engine reads and writes (it also keeps the
  // next-turn, following-turn and frozen-turn segment indexes of the
  // progress block in step when it drops passed segments).
  uint8 bFollowsRoute = 0;
  int32 nCurrentLink = TQ7INT_MAX;  // index in the path link array
  int32 nNextTurnLink = TQ7INT_MAX;  // path link of the next turn
  uint32 nTotalDist = 0;
  uint32 nTotalTime = 0;

 private:
  bool RunGuidanceStep(int32 matched);
  bool UpdatePositionState(bool adjustLookAhead);
  void ClearPositionState();
  void ClearCandidates();
  void FillNextTurn(int32 pathLink, int32 next, double fromStart, double toEnd, double total);
  // Parts of the navigation information: the straight line without a
  // route, the prediction correction.
  void FillWithoutRoute(bool poorGps);
  void FinishNavInfo(bool onRoute);
  // Progress on the route forgotten: nothing reached or announced, the
  // announcements start again now.
  void ApplyProgressReset();
  bool HasUsableWaypoint() const;
  void ClearRouteRequest();
  // Queues one failure prompt; reports -2 when the position is off the
  // map with a destination in state 0 (answers whether it did).
  bool ReportOffMap();
  void SwitchToUTurnWaitingState();
  // Puts the position (or the matched point) in as the routing engine's GPS
  // waypoint and logs it.
  void InsertGpsWaypoint(const vec2i& at);
  // A start elsewhere than the GPS waypoint's makes the waypoint list count
  // as changed.
  void MarkNewGpsStart(const vec2i& at);
  // The spoken-turn decision: one run of the spoken-turn builder over the
  // guidance state.
  void DecideSpokenTurns();
  static uint32 NowMs();

  CRoutingEngine* m_pRouting = nullptr;
  int32 m_nUnitSystem = 0;
  IRoadNetworkReader* m_pReader = nullptr;
  int32 m_nMapId = -1;
  INavigationEng* m_pNavSys = nullptr;
  tq7Api::Audio::IPrompt* m_pPrompt = nullptr;
  CSmoother* m_pSmoother = nullptr;
  CMatchInfo<tq7GpsAndNav>* m_pMatchInfo = nullptr;
  uint8* m_pWorkBuffer = nullptr;
  uint32 m_nBufferSize = 0;

  double m_dLatitude = kNoValue, m_dLongitude = kNoValue;
  int32 m_nFixStatus = -1, m_nFixQuality = -1, m_nSatellites = 0, m_nLocationKind = 0;
  double m_dHeading = kNoValue, m_dSensorHeading = kNoValue, m_dSpeed = 0.0;
  uint8 m_bFixValid = 0, m_bSpeedValid = 0, m_bHeadingValid = 0;
  double m_dAccuracy = -1.0, m_dHeadingAccuracy = -1.0;

  CGPSInfo m_gpsInfo;
  vec2d m_ptCurrent = {kNoValue, kNoValue};
  int32 m_bOffMap = 0;
  int32 m_bRecentFix = 0;
  // A recalculation asked and not yet delivered (the old route stands aside).
  bool m_bAwaitingRoute = false;
  uint32 m_nLastFixMs = 0;
  float m_fLookAhead = 400.0f;
  uint8 m_nLastRoadFlag = 0;
  uint32 m_nLastRoadFlagMs = 0;
  uint8 m_bNavigationActive = 0;
  TNavInfo m_navInfo;
  TRouteEventReply m_routeEvent;
  float m_fRouteEventDist = -1.0f;
  TGpsPositionEx m_smootherIn, m_smootherOut;
};

// The one handle of the navigation system on the engine.
class CGpsAndNavEng : public tq7Alloc {
 public:
  // Null when the engine cannot be made.
  static CGpsAndNavEng* Make();
  virtual ~CGpsAndNavEng();
  virtual bool Create();
  virtual bool Init(IReader* reader, IUIString* strings, INavigationEng* navSys, void* routing,
                    tq7Api::Audio::IPrompt* prompt) {
    return m_pEngine->Init(reader, strings, navSys, routing, prompt);
  }
  virtual bool SetMapReader(IReader* reader) { return m_pEngine->SetMapReader(reader); }
  virtual vec2d GetCurrentPosition() { return m_pEngine->GetCurrentPosition(); }
  virtual double GetPositionAccuracy() { return m_pEngine->GetPositionAccuracy(); }
  virtual double GetHeadingAccuracy() { return m_pEngine->GetHeadingAccuracy(); }
  virtual bool GetHeading(double* radians, bool preferSensor) { return m_pEngine->GetHeading(radians, preferSensor); }
  virtual bool HasSpeedOrHeading() { return m_pEngine->HasSpeedOrHeading(); }
  virtual bool IsHeadingValid() { return m_pEngine->IsHeadingValid(); }
  virtual float GetLookAheadDistance();
  virtual float GetSpeedKmh() { return m_pEngine->GetSpeedKmh(); }
  virtual int32 GetSpeedLimit() { return m_pEngine->GetSpeedLimit(); }
  virtual int32 GetNextTurnSegmentIndex(int32* out) {
    *out = m_pEngine->GetNextTurnSegmentIndex();
    return *out;
  }
  virtual void Reset(bool keepPosition) { m_pEngine->Reset(true, keepPosition); }
  virtual void ResetProgress() { m_pEngine->ResetProgress(true); }
  virtual int32 GetNearestPathLinkIndex() { return m_pEngine->GetNearestPathLinkIndex(); }
  virtual int32 GetCurrentLinkId() { return m_pEngine->GetCurrentLinkId(); }
  virtual int32 ResetMatching() { return m_pEngine->ResetMatching(); }
  virtual int32 SetNavigationActive(bool active) { return m_pEngine->SetNavigationActive(active); }
  virtual bool IsNavigationActive() { return m_pEngine->IsNavigationActive(); }
  virtual bool IsRouteAvailable(bool complete) { return m_pEngine->IsRouteAvailable(complete); }
  virtual int32 ProcessLocation(TQ7::TAdvancedLocation* location) { return m_pEngine->ProcessLocation(location); }
  virtual bool IsPositionOffMap() { return m_pEngine->IsPositionOffMap(); }
  virtual const TNavInfo* GetNavInfo() { return &m_pEngine->GetNavInfo(); }
  virtual bool IsSmootherStateFlagSet();
  virtual bool HasLostFix() { return m_pEngine->HasLostFix(); }
  virtual bool HasNoRecentFix() { return m_pEngine->HasNoRecentFix(); }
  virtual bool IsMoving() { return m_pEngine->IsMoving(); }
  virtual bool HasSensorHeading() { return m_pEngine->HasSensorHeading(); }
  virtual void RestartSmoothing(uint32 mode, bool forgetPosition) { m_pEngine->RestartSmoothing(mode, forgetPosition); }
  virtual bool SpeakTurnsNow() { return m_pEngine->SpeakTurnsNow(); }
  virtual IMatchInfo* GetMatchInfo() { return m_pEngine->GetMatchInfo(); }
  virtual void SetRoutingObj(void* routing) { m_pEngine->SetRoutingObj(routing); }
  virtual void AttachRouting(void* routing) { m_pEngine->AttachRouting(routing); }
  virtual bool IsGuiding() { return m_pEngine->IsGuiding(); }
  // A value of the position source, kept by the smoother.
  void SetLocationSource(int32 value);

  int32 GetMapId() const { return m_pEngine ? m_pEngine->GetMapId() : -1; }
  tq7GpsAndNav* GetEngine() const { return m_pEngine; }
  void RestartProgressTimer() { m_pEngine->RestartProgressTimer(); }
  CSmoother* GetSmoother() const { return m_pEngine->GetSmoother(); }
  bool TakeSplineChanged();
  bool HasSpline();
  bool IsRouteStraightAhead(uint32 metres);
  bool HasHeadingChanged();
  bool ComputeFollowCarInfo(TFollowCar* info);
  double* SetPredictionTime(int32 ms);
  void RequestRouteEventRefresh() { m_pEngine->RequestRouteEventRefresh(); }
  void RequestRouteRecalculation() { m_pEngine->RequestRouteRecalculation(); }
  // Nothing without an engine.
  void SetRoutePreferenceValue(const int32* value) {
    if (m_pEngine) m_pEngine->SetRoutePreferenceValue(*value);
  }

 private:
  CGpsAndNavEng() {}
  tq7GpsAndNav* m_pEngine = nullptr;
};
