// Waypoint passage: a reached waypoint is announced and taken off the
// routing engine's list, the route is renumbered so that guidance goes on
// to the next waypoint, and the destination ends guidance.
#include "Engine/Standins/Prompt.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Routing/PRRouting.h"

bool tq7GpsAndNav::OnWaypointReached() {
  CGPSInfo& g = m_gpsInfo;
  CSSWaypoints* list = m_pRouting ? m_pRouting->GetWaypoints() : nullptr;
  const int32 n = list ? list->GetCount() : 0;
  if (n == 0 || !g.bWaypointReached) return true;
  if (m_pPrompt) {
    m_pPrompt->Clear();
    m_pPrompt->AddSoundId(n > 1 ? 5 : 6);
    m_pPrompt->Play();
  }
  if (m_pNavSys) m_pNavSys->OnRouteCalculated(n - 1);
  if (n > 1) {
    list->DeleteWaypoint(0, false);
    for (int32 i = 0; i < list->GetCount(); ++i) {
      TWayPoint* w = list->GetWaypoint(i);
      if (w && w->m_nWaypointNum > 0) --w->m_nWaypointNum;
    }
  }
  if (n - 1 == 0) {
    if (m_pSmoother) m_pSmoother->ResetForRoute();
    g.match.nPathLinkID = TQ7INT_MAX;
    m_bNavigationActive = 0;
    g.bWaypointReached = 0;
    return true;
  }
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  const int32 nLinks = int32(links.size()), nSegments = int32(segments.size());
  int32 nearest = g.match.nPathLinkID;
  if (nearest != TQ7INT_MAX && nearest >= 0 && nearest < nLinks) {
    // Renumber the waypoints ahead. Every index is range-checked and each
    // pass must move forward, so a route with inconsistent indexes ends the
    // walk instead of looping.
    int32 t = links[uint32(nearest)].m_nPathTurnID;
    if (t >= 0 && t < nSegments && segments[uint32(t)].m_nTurnID == eTurnWaypoint) ++t;
    for (int32 guard = 0; t >= 0 && t < nSegments - 1 && guard < nSegments; ++guard) {
      int32 wpSeg = segments[uint32(t)].m_nNextWpSeg;
      if (wpSeg <= t || wpSeg >= nSegments) break;
      int32 w = segments[uint32(wpSeg)].m_nLinkArrayID;
      if (w < 0 || w >= nLinks) break;
      for (int32 k : {w, w - 1}) {
        if (k < 0 || (k == w - 1 && w < 1)) continue;
        TLinkPathData& l = links[uint32(k)];
        TQ7_ASSERT(l.m_nWayPointNum != TQ7SHORT_MAX);
        if (l.m_nWayPointNum != TQ7SHORT_MAX) --l.m_nWayPointNum;
      }
      int32 after = w - 1 >= 0 ? links[uint32(w - 1)].m_nPathTurnID : nSegments;
      if (after <= t) break;
      t = after;
    }
    for (int32 k = nearest + 1; k < nLinks; ++k) links[uint32(k)].m_nWayPointNum = TQ7SHORT_MAX;
    if (nearest > 1) {
      int32 first = links[uint32(nearest)].m_nPathTurnID;
      int32 s = first + 1;
      while (s < nSegments - 1 && segments[uint32(s)].m_nTurnID != eTurnStart &&
             segments[uint32(s)].m_nTurnID != eTurnWaypoint)
        ++s;
      if (s >= nSegments) s = nSegments - 1;
      int32 down = segments[uint32(s)].m_nLinkArrayID;
      if (segments[uint32(s)].m_nTurnID == eTurnWaypoint && s == nSegments - 1) --down;
      if (down < 0) down = 0;
      for (int32 k = nearest; k >= down && k >= 0; --k) links[uint32(k)].m_nPathTurnID = s;
      if (links[uint32(nearest)].m_nLinkOffset == links[uint32(nearest - 1)].m_nLinkOffset)
        g.match.nPathLinkID = nearest - 1;
    }
  }
  if (m_pSmoother) m_pSmoother->ForgetMatchedPoint();
  m_navInfo.nDistToWaypoint = uint32(TQ7INT_MAX);
  g.nNextTurnSegID = TQ7INT_MAX;
  g.bWaypointReached = 0;
  return true;
}
