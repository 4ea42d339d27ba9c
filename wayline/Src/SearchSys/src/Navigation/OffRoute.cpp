// Leaving the route: the off-route decision (wait for a U-turn or
// recalculate), the U-turn prompt and the end of the wait, and the
// recalculation from the position with its radius, start link, U-turn
// direction and distance offset.
#include <algorithm>
#include <cmath>

#include "Sound/IPrompt.h"
#include "Platform/Logger.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {
bool IsSet(int32 v) { return v != 0 && v != TQ7INT_MAX; }
constexpr uint16 kUTurnPrompt = 60;
}  // namespace

int32 tq7GpsAndNav::GetDirectDistanceToWaypoint() const {
  CSSWaypoints* list = m_pRouting ? m_pRouting->GetWaypoints() : nullptr;
  if (!list || list->GetCount() == 0) return -1;
  const vec2i at(int32(m_ptCurrent.x), int32(m_ptCurrent.y));
  return vec2i::Distance(at, list->GetWaypoint(0)->GetPosition());
}

void tq7GpsAndNav::MarkNewGpsStart(const vec2i& at) {
  // A failed computation marks the waypoint list as asked already, so that
  // the same request is not computed again. A start at another place is
  // another request, although the list itself is the same.
  CSSWaypoints* list = m_pRouting ? m_pRouting->GetWaypoints() : nullptr;
  const TWayPoint* gps = m_pRouting ? m_pRouting->GetGPSWaypoint() : nullptr;
  if (list && gps && gps->GetPosition() != at) list->SetChanged(true);
}

void tq7GpsAndNav::InsertGpsWaypoint(const vec2i& at) {
  MarkNewGpsStart(at);
  CBaseWaypoint gps;
  gps.SetPosition(at);
  m_pRouting->GetWaypoints()->InsertGPSWaypoint(gps);
}

bool tq7GpsAndNav::UpdateOffRouteState(int32 nearest) {
  CGPSInfo& g = m_gpsInfo;
  bFollowsRoute = nearest != TQ7INT_MAX ? 1 : 0;
  if (!m_pRouting) return true;
  int32& state = g.nGuidanceState;
  if (m_pRouting->IsRouteAvailable(true) && (state == 3 || state == 4 || state == 9)) state = 5;
  const bool usable = m_nFixStatus != 0 || m_nFixQuality >= 2 || m_bFixValid;
  if (!m_pSmoother || !m_pSmoother->IsMovingReliably() || !g.IsMatchingReliable() || !usable ||
      (state != 5 && state != 7))
    return true;
  tq7Api::IRoutePreferences* prefs = GetRoutePreferences();
  const bool transport = HasTransportPreference();
  TRoutingInfo& r = m_pRouting->GetRoutingInfo();

  if (nearest == TQ7INT_MAX) {
    state = (transport && !(prefs && prefs->GetUTurnValue() == 1)) ? 3 : 4;
  } else if (!(g.match.nFlags & 1)) {
    // On a route link against its direction or off its course.
    if (r.bUTurnWait) {
      SwitchToUTurnWaitingState();
    } else if (!transport) {
      state = 4;
      g.bFullRecalc = 1;
    } else {
      state = 3;
    }
  }

  if (g.nUTurnWaitStartMs == 0) {
    // Close to the waypoint turning round is shorter than any new route.
    const int32 d = GetDirectDistanceToWaypoint();
    if (state == 4 && d >= 0 && d < 200 && g.nUTurnFlag == 0) state = 3;
    return true;
  }

  // A U-turn wait runs: the prompt at its start and 8 to 9 s later, the
  // end from 16 s on.
  r.bWaypointsComputing = 0;
  const uint32 s = (NowMs() - g.nUTurnWaitStartMs) / 1000u;
  if (g.bUTurnPrompted && s != 8 && s != 9) {
    if (s > 15) {
      g.nRemainingDist = g.nRemainingTime = 0;
      ResetUTurnWaitingState();
    }
  } else if (m_pPrompt && !m_pPrompt->IsBusy()) {
    m_pPrompt->Clear();
    m_pPrompt->AddSoundId(kUTurnPrompt);
    m_pPrompt->Play();
    if (!g.bUTurnPrompted) {
      g.nUTurnWaitStartMs = NowMs();
      g.bUTurnPrompted = 1;
    }
  }
  return true;
}

int32 tq7GpsAndNav::ComputeRecalculationDistance() {
  CGPSInfo& g = m_gpsInfo;
  int32 radius = g.nGuidanceState == 3 ? 6000 : 2000;
  if (!g.bFullRecalc) return radius;
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  if (!segments.empty()) {
    const int32 L = int32(segments[uint32(segments.size() - 1)].m_nCumulateDist);
    const int32 T = int32(segments[uint32(segments.size() - 1)].m_nCumulateTime);
    if (IsSet(g.nSmallestTime) && T - g.nSmallestTime > 180)
      radius = std::max(radius, int32(std::lround(double(T - g.nSmallestTime) * 13.88888888888889 * 10.0)));
    if (IsSet(g.nSmallestDist) && L - g.nSmallestDist > 1000) radius = std::max(radius, (L - g.nSmallestDist) * 15);
  }
  if (g.nLongerRoutes >= 5 && g.nUTurnWaitStartMs == 0) {
    TQ7_LOG(4, "Warning: full route recalculation triggered");
    g.nLongerRoutes = 0;
    g.nRemainingDist = g.nRemainingTime = 0;
    if (g.nGuidanceState == 3) g.nGuidanceState = 4;
    return TQ7INT_MAX;
  }
  int32 value = std::max((g.match.nFlags & 1) ? radius : 50000, 10000);
  bool forget = g.nRoadClass > 3;
  if (g.nRoadClass < 3 && value > 100000) value = 100000, forget = true;
  if (g.nRoadClass == 3 && value > 20000) forget = true;
  if (g.nDistToWaypoint < value) forget = true;
  if (forget) g.nSmallestDist = g.nSmallestTime = TQ7INT_MAX;
  return value;
}

bool tq7GpsAndNav::HandleRouteRecalculation() {
  CGPSInfo& g = m_gpsInfo;
  int32& state = g.nGuidanceState;
  if ((state != 3 && state != 4 && state != 8) || !m_pRouting || m_bOffMap) return true;
  const bool onLink = g.match.nLinkID != -1;
  vec2i start(int32(std::lround(m_ptCurrent.x)), int32(std::lround(m_ptCurrent.y)));
  if (onLink && m_pReader) {
    start = vec2i(int32(std::lround(m_pReader->GetOriginX() + g.match.ptProjection.x)),
                  int32(std::lround(m_pReader->GetOriginY() - g.match.ptProjection.y)));
  }
  MarkNewGpsStart(start);
  // Not while a run is under way; one routable waypoint is enough.
  if (!m_pRouting->CanComputeRoute(false, false, false, true)) return true;
  if (g.bRouteAccepted && (!g.IsMatchingReliable() || !m_pSmoother || !m_pSmoother->IsMovingReliably())) return true;

  const bool offRouteStart = (state == 3 || state == 4) && g.match.nPathLinkID == TQ7INT_MAX;
  g.match.nPathLinkID = TQ7INT_MAX;
  m_navInfo.routeEvent = TNavRouteEvent();
  ApplyProgressReset();
  ClearRouteRequest();
  TRoutingInfo& r = m_pRouting->GetRoutingInfo();
  r.bGPSMode = 1;

  InsertGpsWaypoint(start);
  TQ7_LOG(2, "GPS waypoint (%d,%d)", start.x, start.y);

  int32 radius;
  if (state == 8) {
    // a full recalculation: no route to keep to
    m_pRouting->SetRefRouteId(~uint64(0));
    state = 9;
    g.bFullRecalc = 1;
    radius = TQ7INT_MAX;
  } else {
    radius = ComputeRecalculationDistance();
  }
  if (onLink && g.arrHeadings[0] != CGPSInfo::kNoValue && (state == 4 || (state == 9 && g.nUTurnFlag)))
    r.nStartDir = (g.match.nFlags & 2) ? 1 : 2;
  if (m_pSmoother && m_pSmoother->TakeJumpFlag()) {
    // Far from the last position: nothing of the old route is near.
    r.nStartDir = 0;
    radius = TQ7INT_MAX;
  }
  if (g.nAnnounceState == 0) {
    r.nRejoinLinkId = g.match.nLinkID;
    r.nRejoinTileId = g.match.nTileID;
  } else {
    g.nAnnounceState = 1;
  }
  r.nRecalcRadius = radius;
  if (r.nStartDir != 0) {
    double v = m_dSpeed / 3.6;
    v *= (m_dSpeed >= 50.0 || g.arrRoadFlags[2]) ? 5.0 : 2.0;
    r.nLookAhead = m_dSpeed > g.nMovingThreshold ? int32(std::lround(v)) + 80 : 0;
  }
  m_pSmoother->ResetForRoute();
  ClearCandidates();
  g.match.nPathLinkID = TQ7INT_MAX;
  r.bPending = 0;
  if (m_pNavSys) {
    // The route guided so far is no answer to this request: a computation
    // that starts later (queued behind other commands) must not find the car
    // matched on the old route, so guidance waits, off its route, until the
    // new route is delivered. A request refused leaves the old route.
    m_pRouting->SetRouteDelivered(false);
    m_bAwaitingRoute = m_pNavSys->ComputeRoute(m_nLocationKind == 3 ? 2 : 1, offRouteStart, true);
    if (!m_bAwaitingRoute) m_pRouting->SetRouteDelivered(true);
  }
  return true;
}
