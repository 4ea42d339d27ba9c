// The guidance states: the route computation is started from the position,
// what the routing engine reports is turned into failure prompts and
// reports, a complete route is announced and accepted (or found much longer
// than what remained), the route is followed, and stopping navigation puts
// everything back.
#include <cmath>

#include "Engine/QTMap/IReader.h"
#include "Sound/IPrompt.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Navigation/SpeakTurns.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {
// Both 0 and TQ7INT_MAX count as no value, since StartRouteComputing puts the smallest distance
// and time at TQ7INT_MAX until a route gives them a number.
bool IsSet(int32 v) { return v != 0 && v != TQ7INT_MAX; }
}  // namespace

// Clears the progress towards the next turn but leaves the smallest and the remaining distances
// and times alone, because EvaluateNewRoute still weighs a new route against them after
// DoGPSNavigation has called this.
void tq7GpsAndNav::ApplyProgressReset() {
  CGPSInfo& g = m_gpsInfo;
  g.bWaypointReached = 0;
  g.nNextTurnSegID = TQ7INT_MAX;
  RestartProgressTimer();
  g.bNextTurnFrozen = 0;
  g.bNoticeBPending = 0;
  g.nDistD = 0;
  g.nDistToNextTurn = g.nTimeToNextTurn = 0;
  g.nDistC = 0;
  for (uint8& c : g.arrTurnCounts) c = 0;
  g.bNoFollowingTurn = 0;
  g.nLinkRemaining = -1;
  g.bEventBeforeTurn = 0;
  g.nLastPromptMs = 0;
  g.bThenAnnounced = 0;
  g.bLaneFlag1 = 0;
}

// The first routable waypoint settles the answer. A null routing engine, a null list and an empty
// list give false, so a true result also tells the callers that m_pRouting and its list can be
// used.
bool tq7GpsAndNav::HasUsableWaypoint() const {
  CSSWaypoints* list = m_pRouting ? m_pRouting->GetWaypoints() : nullptr;
  for (int32 i = 0, n = list ? list->GetCount() : 0; i < n; ++i)
    if (m_pRouting->IsWaypointRoutable(list->GetWaypoint(i))) return true;
  return false;
}

// Leaves bWaypointsComputing untouched: callers that give up switch it off themselves, and
// StartRouteComputing keeps it on after ResetUTurnWaitingState has raised it.
void tq7GpsAndNav::ClearRouteRequest() {
  if (!m_pRouting) return;
  TRoutingInfo& r = m_pRouting->GetRoutingInfo();
  r.nLookAhead = 0;
  r.nRecalcRadius = r.nRejoinLinkId = r.nRejoinTileId = TQ7INT_MAX;
  r.nError.store(0);
}

// True means the position was reported as off the map and DoGPSNavigation ends its pass there. It
// acts only in state 0 with a routable waypoint, and m_pPrompt must be set by then, which
// DoGPSNavigation checks at its start.
bool tq7GpsAndNav::ReportOffMap() {
  if (!m_bOffMap || m_gpsInfo.nGuidanceState != 0 || !HasUsableWaypoint()) return false;
  m_pPrompt->AddSoundId(7);
  ClearRouteRequest();
  m_pRouting->GetRoutingInfo().bWaypointsComputing = 0;
  m_pPrompt->Play();
  if (m_pNavSys) m_pNavSys->OnRouteCalculated(-2);
  return true;
}

// The wait is not a guidance state of its own: nGuidanceState stays as it is, and a start time
// other than 0 marks the wait as on. ResetUTurnWaitingState ends it by putting the time back to 0.
void tq7GpsAndNav::SwitchToUTurnWaitingState() {
  TQ7_LOG(0, "Enter U Turn waiting state");
  if (m_pSmoother) m_pSmoother->ResetForRoute();
  m_gpsInfo.nUTurnWaitStartMs = NowMs();
  m_gpsInfo.bUTurnPrompted = 0;
}

// Raises bWaypointsComputing even when no wait was on. StartRouteComputing zeroes the start time
// before it calls this, so the exit message is not logged on that path.
bool tq7GpsAndNav::ResetUTurnWaitingState() {
  if (m_gpsInfo.nUTurnWaitStartMs != 0) TQ7_LOG(0, "Exit U Turn waiting state!");
  m_gpsInfo.nUTurnWaitStartMs = 0;
  if (m_pRouting) m_pRouting->GetRoutingInfo().bWaypointsComputing = 1;
  return true;
}

// Switching on only sets the flag; the computation itself starts in a later DoGPSNavigation pass.
// Switching off drops the route, the progress, the smoother's route data and the candidates, so
// that nothing of the old route is matched by the next guidance.
int32 tq7GpsAndNav::SetNavigationActive(bool active) {
  m_bNavigationActive = active ? 1 : 0;
  if (active) return 1;
  if (m_pRouting) m_pRouting->ResetRoute(true, true);
  ResetProgress(false);
  CGPSInfo& g = m_gpsInfo;
  g.bMatchFirstRoute = 0;
  if (m_pSmoother) m_pSmoother->ResetForRoute();
  ClearCandidates();
  return 0;
}

// False is returned in one case only: waypoints are waiting and none can be routed to. True
// therefore does not prove that a computation was started; it also comes back when there was
// nothing to compute.
bool tq7GpsAndNav::StartRouteComputing() {
  CGPSInfo& g = m_gpsInfo;
  CSSWaypoints* list = m_pRouting->GetWaypoints();
  TRoutingInfo& r = m_pRouting->GetRoutingInfo();
  if (HasUsableWaypoint()) {
    // Kept because the next line overwrites the state. A start out of state 1 continues an earlier
    // guidance, so bFirstRoute becomes 0 and the first-route notice is not spoken again.
    const int32 before = g.nGuidanceState;
    g.nGuidanceState = g.nAnnounceState = g.nUTurnCounter = 0;
    g.nUTurnWaitStartMs = 0;
    g.bUTurnPrompted = 0;
    g.nRemainingDist = g.nRemainingTime = 0;
    // The smallest values start at the top so that the first route replaces them, while the
    // remaining values start at 0, which EvaluateNewRoute reads as having no earlier route to
    // compare with.
    g.nSmallestDist = g.nSmallestTime = TQ7INT_MAX;
    g.nDistToWaypoint = g.nTimeToWaypoint = -1;
    g.bNoticeAPending = 0;
    g.bFirstRoute = before == 1 ? 0 : 1;
    g.bNoticeBCheck = 1;
    g.bFullRecalc = g.nLongerRoutes = 0;
    ApplyProgressReset();
    ResetUTurnWaitingState();

    g.match.nPathLinkID = TQ7INT_MAX;
    ClearRouteRequest();
    r.bGPSMode = 1;
    const vec2i at(int32(std::lround(m_ptCurrent.x)), int32(std::lround(m_ptCurrent.y)));
    InsertGpsWaypoint(at);
    TQ7_LOG(2, "GPS waypoint (%d,%d)", int32(m_ptCurrent.x), int32(m_ptCurrent.y));

    if (list->GetCount() > 0) {
      // State 2 means a route is awaited. It also keeps the next passes of DoGPSNavigation from
      // starting another computation, since they do so only below state 2.
      g.nGuidanceState = 2;
      r.nStartDir = 0;
      if (m_pSmoother) m_pSmoother->ResetForRoute();
      ClearCandidates();
      g.match.nPathLinkID = TQ7INT_MAX;
      // EvaluateNewRoute uses this up when it accepts the route, so that the matched point is
      // forgotten once per start.
      g.bMatchFirstRoute = 1;
      if (m_pNavSys) m_pNavSys->ComputeRoute(m_nLocationKind == 3 ? 2 : 1, false, false);
    }
    return true;
  }
  if (r.bWaypointsComputing && list && list->GetCount() > 0) {
    // Waypoints to compute, none of them reachable.
    ClearRouteRequest();
    // The prompt is tied to state 0 and the state moves on to 2, so that it is not repeated at
    // each pass. The report to m_pNavSys below is made whatever the state was.
    if (g.nGuidanceState == 0) {
      m_pPrompt->Clear();
      m_pPrompt->AddSoundId(1);
      m_pPrompt->AddSoundId(7);
      m_pPrompt->Play();
      g.nGuidanceState = 2;
    }
    if (m_pNavSys) m_pNavSys->OnRouteCalculated(-2);
    return false;
  }
  return true;
}

// One pass handles the engine's status, starts a computation when the state is below 2, takes a
// complete route from state 2 to 6 and through EvaluateNewRoute to 7, and then speaks the turns.
// Several of these steps can happen in a single pass, because each one tests the state the step
// before it left.
void tq7GpsAndNav::DoGPSNavigation() {
  CGPSInfo& g = m_gpsInfo;
  // Guidance ends with the navigation-active flag (destination reached or
  // navigation stopped), whatever the routing engine has pending.
  if (!m_bNavigationActive || !m_pRouting || !m_pPrompt) return;
  const bool voiceView = m_pNavSys && m_pNavSys->IsMapServiceInViewMode1or4();
  const bool transport = HasTransportPreference();
  // The item count is used below to tell whether this pass added anything, so the prompt has to
  // start empty.
  m_pPrompt->Clear();

  // What the routing engine reports.
  const uint32 status = m_pRouting->GetError();
  if (g.nGuidanceState < 2 || m_pRouting->IsComputing()) {
    if (ReportOffMap()) return;
  } else {
    switch (status) {
      case 0:
      case 5:
      case 15:
        if (ReportOffMap()) return;
        break;
      case 2:
        // State 1 is below 2, so the start block further down can begin a new computation in this
        // same pass.
        g.nGuidanceState = 1;
        break;
      case 1:
        if (g.nGuidanceState == 2 && !g.bRouteSeen) {
          // With nUTurnFlag set, three such reports are let by (the counter goes 1, 2, 3) and the
          // failure is spoken at the fourth. Without the flag it is spoken at once.
          if (g.nUTurnFlag == 0 || g.nUTurnCounter > 2) {
            m_pPrompt->AddSoundId(1);
            m_pPrompt->AddSoundId(7);
          } else {
            ++g.nUTurnCounter;
          }
        } else if (g.nUTurnCounter < 3) {
          if (g.nGuidanceState == 2 || g.nUTurnFlag || !voiceView) {
            g.nUTurnCounter = 3;
            m_pPrompt->AddSoundId(1);
            m_pPrompt->AddSoundId(7);
          } else if (++g.nUTurnCounter % 3 == 0) {
            // Reached at the third report in a row that gets here: the counter goes 1, 2, 3, and 3
            // % 3 is 0. Later reports find the counter at 3 and take the branch below, which sets
            // state 1 when nUTurnFlag is 0.
            SwitchToUTurnWaitingState();
          }
        } else if (g.nUTurnFlag == 0) {
          g.nGuidanceState = 1;
        }
        break;
      case 17:
        // Cancelled: the failure prompt, without a route-status report.
        m_pPrompt->AddSoundId(1);
        m_pPrompt->AddSoundId(1);
        break;
      default:
        m_pPrompt->AddSoundId(1);
        break;
    }
    // Sound 1 in first place marks a failure, as every failure case above adds it first. The
    // request is then cleared, and state 0 allows a new start further down in this pass if the fix
    // conditions hold.
    if (m_pPrompt->GetItemsCount() > 0 && m_pPrompt->GetItem(0) == 1) {
      const int32 offMap = m_bOffMap;
      ClearRouteRequest();
      m_pRouting->GetRoutingInfo().bWaypointsComputing = 0;
      m_pPrompt->Play();
      m_bOffMap = offMap;
      if (status != 17 && m_pNavSys) m_pNavSys->OnRouteCalculated(-4);
      g.nGuidanceState = 0;
    }
  }

  const bool complete = m_pRouting->IsRouteAvailable(true);
  if (!m_bOffMap && m_bRecentFix && (!m_bFixValid || m_bSpeedValid || m_bHeadingValid) && g.nGuidanceState < 2) {
    // A complete route that is already there is adopted instead of computed again: state 2 sends
    // it through the same announcement and acceptance below.
    if (complete) {
      TQ7_LOG(5, "New API navigation");
      g.nGuidanceState = 2;
      if (m_pNavSys) m_pNavSys->GetRouteCalculationState();
    } else if (!StartRouteComputing()) {
      return;
    }
  }

  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  if (complete && !segments.empty()) {
    g.bRouteSeen = 1;
    // The segments carry running totals from the start, so the last one holds the length and the
    // time of the whole route.
    const int32 L = int32(segments[uint32(segments.size() - 1)].m_nCumulateDist);
    const int32 T = int32(segments[uint32(segments.size() - 1)].m_nCumulateTime);
    if (g.nSmallestDist == TQ7INT_MAX) g.nSmallestDist = L;
    if (g.nSmallestTime == TQ7INT_MAX) g.nSmallestTime = T;
    if (g.nGuidanceState == 5 || g.nGuidanceState == 7) {
      if (g.nAnnounceState == 0) g.nAnnounceState = 2;
      OnWaypointReached();
      // OnWaypointReached can end the navigation, after which the rest of the pass must not guide
      // any more.
      if (!m_bNavigationActive) return;
    }
    if (g.nGuidanceState == 2) {
      m_pPrompt->AddSoundId(3);
      const TRoutingInfo& r = m_pRouting->GetRoutingInfo();
      g.bNoticeAPending = !r.arrNotices[1];
      if (g.bFirstRoute) {
        if (r.arrNotices[0]) m_pPrompt->AddSoundId(8);
        g.bFirstRoute = 0;
      }
      uint8& direction = m_pRouting->GetRoutingInfo().nStartDir;
      if (m_nLocationKind != 3 && !transport) {
        // Leave in the direction of travel when the position lies against
        // the route's first link.
        direction = 0;
        // Bit 0 of the match flags leaves the direction at 0. With bit 0 clear, flags of 2 give
        // direction 1 and flags of 0 give direction 2, and either one leads to state 4 instead of
        // 6.
        if (g.IsMatchingReliable() && !(g.match.nFlags & 1)) direction = (g.match.nFlags & 2) ? 1 : 2;
      }
      g.nGuidanceState = (m_nLocationKind == 3 || direction == 0) ? 6 : 4;
    }
    if (!g.bRouteAccepted) {
      // The unsigned subtraction lets 0 stand for not set: 0 - 1 wraps to the largest value, so
      // any length is taken. With 5000 remaining, only a length up to 4999 replaces it.
      if (uint32(L) <= uint32(g.nRemainingDist) - 1u) g.nRemainingDist = L;
      if (uint32(T) <= uint32(g.nRemainingTime) - 1u) g.nRemainingTime = T;
      if (L < g.nSmallestDist) g.nSmallestDist = L;
      if (T < g.nSmallestTime) g.nSmallestTime = T;
    }
    if (g.nGuidanceState == 6) {
      // Has to come before EvaluateNewRoute, which fills the progress fields through FillNavInfo
      // when it accepts the route; a reset afterwards would wipe them.
      ApplyProgressReset();
      EvaluateNewRoute();
    }
    if (g.nGuidanceState == 7 && g.bFirstRoute) {
      if (m_pRouting->GetRoutingInfo().arrNotices[0]) m_pPrompt->AddSoundId(8);
      g.bFirstRoute = 0;
    }
    if (g.nGuidanceState == 3 && voiceView && g.nAnnounceState != 2 && g.nAnnounceState != 3) {
      if (++g.nUTurnCounter % 3 == 0) SwitchToUTurnWaitingState();
    }
    // What this pass collected is played before the clear below, which leaves DecideSpokenTurns an
    // empty prompt.
    if (m_pPrompt->GetItemsCount() > 0) m_pPrompt->Play();
    HandleRouteRecalculation();
    m_pPrompt->Clear();
  }

  // The spoken turns.
  if (!g.bSignalLost && voiceView &&
      ((g.nGuidanceState == 7 && (g.bHeadingStable || m_dSpeed > g.nMovingThreshold)) || g.nAnnounceState == 2 ||
       g.nAnnounceState == 3) &&
      !m_pPrompt->IsBusy())
    DecideSpokenTurns();
}

// The verdict is left in nGuidanceState, not in the return value, which is always true. The caller
// comes with state 6; if no test moves it, the route is accepted with state 7, otherwise it stays
// at 3 or 4.
bool tq7GpsAndNav::EvaluateNewRoute() {
  CGPSInfo& g = m_gpsInfo;
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  if (segments.empty()) return true;
  const int32 L = int32(segments[uint32(segments.size() - 1)].m_nCumulateDist);
  const int32 T = int32(segments[uint32(segments.size() - 1)].m_nCumulateTime);
  tq7Api::IRoutePreferences* prefs = GetRoutePreferences();
  const int32 optimisation = prefs ? prefs->GetDrivingMode() : 0;
  const int32 transportValue = prefs ? prefs->GetCarType() : 0;
  const bool kind3 = m_nLocationKind == 3;

  // Against the smallest remaining route seen.
  if (transportValue != 0 || g.bFullRecalc || kind3) {
    // The flag is used up here, so the route that follows a full recalculation is not measured
    // against the smallest values again.
    g.bFullRecalc = 0;
  } else {
    if (IsSet(g.nSmallestTime) && g.nSmallestTime < T) {
      if (optimisation == 0) ++g.nLongerRoutes;
      // With a smallest time of 1000, a route of 1180 passes and one of 1181 goes to state 4. A
      // smaller excess is only counted, and just for the measure the driving mode optimises.
      if (T - g.nSmallestTime > 180) g.nGuidanceState = 4, g.bFullRecalc = 1;
    }
    if (IsSet(g.nSmallestDist) && g.nSmallestDist < L) {
      if (optimisation == 1) ++g.nLongerRoutes;
      if (L - g.nSmallestDist >= 1001) g.nGuidanceState = 4, g.bFullRecalc = 1;
    }
    // Five slightly longer routes together have the same effect as a single one over the limit.
    if (!g.bFullRecalc && g.nLongerRoutes >= 5) g.nGuidanceState = 4, g.bFullRecalc = 1;
  }

  // Against what remained of the route before.
  const bool nearWaypoint = g.nDistToWaypoint >= 0 && g.nDistToWaypoint < 200;
  // The later lines win: on road class 4 and 150 m before a waypoint the limits are 18 and 300,
  // not 180 and 3000.
  int32 timeLimit = 600, lengthLimit = 10000;
  if (g.nRoadClass > 3) timeLimit = 180, lengthLimit = 3000;
  if (nearWaypoint) timeLimit = 18, lengthLimit = 300;
  bool muchLonger;
  // Time decides in driving mode 0 with car type 0 or 1, otherwise length. With 1200 remaining and
  // a limit of 600, a time of 1800 still passes and 1801 is much longer.
  if (optimisation == 0 && (transportValue == 0 || transportValue == 1))
    muchLonger = !kind3 && g.nRemainingTime != 0 && T > g.nRemainingTime && T - g.nRemainingTime > timeLimit;
  else
    muchLonger = !kind3 && g.nRemainingDist != 0 && L > g.nRemainingDist && L - g.nRemainingDist > lengthLimit;
  if (muchLonger && g.nUTurnCounter < 3 && g.nUTurnFlag == 0 && (!prefs || prefs->GetUTurnValue() == 0)) {
    ++g.nLongerRoutes;
    // Overrides a state 4 set above. DoGPSNavigation goes on counting passes while the state is 3.
    g.nGuidanceState = 3;
    g.bFullRecalc = 1;
  }

  if (g.nGuidanceState == 6) {
    if (g.nAnnounceState != 5) g.nAnnounceState = 2;
    g.bRouteAccepted = 1;
    g.nGuidanceState = 7;
    // Taken over even when larger than before, unlike the minimum kept in DoGPSNavigation: from
    // here on the accepted route is the reference.
    g.nRemainingDist = L;
    g.nRemainingTime = T;
    g.nUTurnCounter = 0;
    g.nUTurnWaitStartMs = 0;
    g.bUTurnPrompted = 0;
    g.bNoticeBPending = g.arrRoadFlags[5] != 0;
    if (g.match.nPathLinkID != TQ7INT_MAX) {
      // The stored event belongs to the replaced route, whose distances no longer apply, so it is
      // dropped before FillNavInfo runs.
      m_navInfo.routeEvent = TNavRouteEvent();
      RequestRouteEventRefresh();
    }
    FillNavInfo();
    // The first route of a guidance started from no guidance: the candidate
    // table of this fix's match was made before there was a route (from the
    // road network alone), and it would stand until the vehicle is 100 m on.
    // It is rebuilt at the next fix, from the route's own path links, its
    // start link included. A recalculated route (a detour) keeps the table.
    if (g.bMatchFirstRoute && m_pSmoother) m_pSmoother->ForgetMatchedPoint();
    g.bMatchFirstRoute = 0;
  }
  return true;
}

// Takes a snapshot of the guidance fields and the navigation record into s, lets CSpeakTurns work
// on it, and copies back the announcement fields alone.
void tq7GpsAndNav::DecideSpokenTurns() {
  CGPSInfo& g = m_gpsInfo;
  if (!m_pPrompt || !m_pRouting) return;
  TNavInfo& r = m_navInfo;
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  const int32 nSegments = int32(segments.size());
  TSpeakState s;
  s.speedKmh = m_dSpeed;
  s.dist = g.nDistToNextTurn;
  // TQ7INT_MAX stands for no following turn, and the kind and the exits of that turn are filled in
  // below only when the gap is a real one.
  s.gap = g.bNoFollowingTurn || g.nNextNextTurnSegID < 0 ? TQ7INT_MAX : g.nDistNextToFollowing;
  s.nextKind = g.nNextTurnSegID == TQ7INT_MAX ? 0 : r.nNextType;
  s.followingKind = s.gap == TQ7INT_MAX ? 0 : r.nFollowingType;
  s.roadClass = g.nRoadClass < 0 ? 4 : uint8(g.nRoadClass);
  s.roadClassAfter = g.nRoadClassAfterTurn < 0 ? 4 : uint8(g.nRoadClassAfterTurn);
  s.nextFirstCount = g.arrTurnCounts[0];
  s.nextSecondCount = g.arrTurnCounts[1];
  s.followingFirstCount = g.arrTurnCounts[2];
  s.followingSecondCount = g.arrTurnCounts[3];
  // The exit of the next turn is its own segment word: a roundabout's entry
  // carries the exit to take (its following segment, the exit, carries none).
  s.nextSegmentExit = r.arrSegmentWords[0] > 0 ? r.arrSegmentWords[0] : TQ7INT_MAX;
  const int32 following = g.nNextNextTurnSegID;
  if (s.gap != TQ7INT_MAX && following >= 0 && following < nSegments) {
    const int32 e = segments[uint32(following)].m_nRAExitNumber;
    s.followingExit1 = s.followingExit2 = e > 0 ? e : TQ7INT_MAX;
  }
  s.nextRoadFlag1 = g.bNextRoadFlag1 != 0;
  s.nextRoadFlag2 = g.bNextRoadFlag2 != 0;
  s.wideSpacing = g.arrRoadFlags[1] != 0;
  s.fastRoadA = g.arrRoadFlags[2] != 0;
  s.exitLane = g.arrRoadFlags[4] != 0;
  s.fastRoadB = g.bFastRoadB != 0;
  s.ramp = g.bNextRamp != 0;
  s.followingRamp = g.bFollowingRamp != 0;
  s.textToSpeech = m_pPrompt->IsTextSupported();
  CSSWaypoints* wps = m_pRouting->GetWaypoints();
  s.waypoints = wps ? wps->GetCount() : 0;
  s.unitSystem = GetSpokenUnitSystem();
  if (const TLanguageCode* language = m_pPrompt->GetLanguage()) {
    TLanguageCode deu, ron;
    TLanguageCode::Parse("deu", &deu);
    TLanguageCode::Parse("ron", &ron);
    s.german = TLanguageCode::GetMatchScore(*language, deu) > 3;
    s.romanian = TLanguageCode::GetMatchScore(*language, ron) > 3;
    s.language = language;
  }
  s.laneAdvice = CSpeakTurns::GetLaneAdviceSound(r.lanes, s.nextKind);
  s.signalLost = g.bSignalLost != 0;
  s.laneFlag1 = g.bLaneFlag1 != 0;
  s.distA = g.nDistA;
  s.distB = g.nDistB;
  s.distD = g.nDistD;
  s.routeAttribute = m_pRouting->GetRoutingInfo().arrNotices[1] != 0;
  s.nowMs = NowMs();
  s.signpost = &r.signpost;
  // The road numbers of the road after the next turn choose among the
  // signpost's route numbers; its spoken form gives the route numbers
  // spoken when the signpost names none.
  tq7std::vector<uint32> roadNumberIds;
  for (uint32 i = 0; i < r.arrNextNames.size(); ++i)
    if (!roadNumberIds.push_back(uint32(r.arrNextNames[i].m_nOrder))) break;
  // s holds plain pointers to this local list and into m_navInfo, so both must stay unchanged
  // until Run has returned. An empty list has no element 0 to point to, hence the null.
  s.roadNumberIds = roadNumberIds.empty() ? nullptr : &roadNumberIds[0];
  s.roadNumberCount = int32(roadNumberIds.size());
  s.routeNumbers = &r.wszNextText3;
  s.reader = m_pReader;
  s.productCode = int32(tq7Platform::GetProductCode());
  // Maps of kinds 3 and 13 take smaller corrections of exit and ramp
  // distances.
  IReader* map = m_pReader ? m_pReader->GetReader() : nullptr;
  const int32 mapKind = map ? map->GetMapKind() : 0;
  s.specialMapKind = mapKind == 3 || mapKind == 13;

  // The announcement fields go to the run and come back with what it
  // changed.
  TSpeakMemory mem;
  // One list of fields serves both directions, so a field added to it is both handed over and
  // brought back. The unary plus makes decltype yield a plain value type for the cast (int for a
  // uint8) instead of a reference.
  auto exchange = [&](bool toRun) {
    auto one = [toRun](auto& engineField, auto& runField) {
      if (toRun) {
        runField = decltype(+runField)(engineField);
      } else {
        engineField = decltype(+engineField)(runField);
      }
    };
    for (int32 i = 0; i < 6; ++i) one(g.arrAnnounced[i], mem.given[i]);
    one(g.bThenAnnounced, mem.thenGiven);
    one(g.bRouteStart, mem.routeStart);
    one(g.nRouteStartMs, mem.routeStartMs);
    one(g.nLastPromptMs, mem.lastPromptMs);
    one(g.nAnnounceState, mem.announceState);
    one(r.bNoticeA, mem.noticeA);
    one(g.bNoticeAPending, mem.noticeAPending);
    one(r.bNoticeB, mem.noticeB);
    one(g.bNoticeBPending, mem.noticeBPending);
    one(g.bNoticeBCheck, mem.noticeBCheck);
  };
  exchange(true);
  CSpeakTurns run(s, &mem);
  run.SetPrompt(m_pPrompt);
  run.Run();
  // Without this second exchange the changes would be lost together with mem, and the next pass
  // would not know what has been announced.
  exchange(false);
}
