// Waypoint passage: a reached waypoint is announced and taken off the
// routing engine's list, the route is renumbered so that guidance goes on
// to the next waypoint, and the destination ends guidance.
#include "Sound/IPrompt.h"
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
  // The number the reached waypoint carries on the route's links, read
  // before the report: at the destination the report ends guidance, and the
  // route with its waypoint list may be gone when it returns.
  const TWayPoint* reached = list->GetWaypoint(0);
  const int32 reachedNum = reached ? int32(reached->m_nWaypointNum) : 0;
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
    // Reached from a link before the one the leg arrives on (its distance
    // counted over the links between is under 20 m): guidance goes on as at
    // the waypoint, from the arrival link. Left on the link before, the
    // leg's arrival would stay ahead on the route and be reached once more,
    // as the destination.
    if (links[uint32(nearest)].m_nWayPointNum != reachedNum)
      for (int32 k = nearest - 1; k >= 0; --k)
        if (links[uint32(k)].m_nWayPointNum == reachedNum) {
          nearest = k;
          g.match.nPathLinkID = k;
          break;
        }
    // The links of the reached waypoint (the end of the leg driven and the
    // start of the next, often two parts of one map link) lose its mark
    // before the numbers ahead move down onto it: a mark left there would
    // name the next waypoint and be reached as soon as it is matched.
    for (int32 k = 0; k < nLinks; ++k)
      if (links[uint32(k)].m_nWayPointNum == reachedNum) links[uint32(k)].m_nWayPointNum = TQ7SHORT_MAX;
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
    // Past the waypoint the links from the nearest one down to the first
    // leg start or waypoint segment after its next turn (the link before
    // the destination's when that is the destination) lead to that
    // segment; the route description is then rebuilt from the segment the
    // nearest link led to, so that the links ahead of it name their own
    // manoeuvres again. Where the nearest link and the one before it are
    // two parts of one map link, guidance goes on from the second part.
    if (nearest > 1) {
      const int32 initial = links[uint32(nearest)].m_nPathTurnID;
      int32 s = nSegments - 1;
      const int32 after = initial >= 0 && initial < nSegments ? initial + 1 : nSegments;
      for (int32 i = after; i < nSegments; ++i)
        if (segments[uint32(i)].m_nTurnID == eTurnStart || segments[uint32(i)].m_nTurnID == eTurnWaypoint) {
          s = i;
          break;
        }
      if (s >= 0) {
        int32 w = segments[uint32(s)].m_nLinkArrayID;
        if (segments[uint32(s)].m_nTurnID == eTurnWaypoint && s == nSegments - 1) --w;
        for (int32 k = nearest; k >= w && k >= 0; --k) links[uint32(k)].m_nPathTurnID = s;
      }
      if (links[uint32(nearest)].m_nLinkOffset == links[uint32(nearest - 1)].m_nLinkOffset)
        g.match.nPathLinkID = nearest - 1;
      if (initial != 0) m_pRouting->RebuildRouteDescription(initial);
    }
    // The part of a map link before the waypoint would still match the
    // vehicle past it and count the next waypoint's distance from there:
    // the passed leg goes.
    DropPassedLeg();
  }
  if (m_pSmoother) m_pSmoother->ForgetMatchedPoint();
  m_navInfo.nDistToWaypoint = uint32(TQ7INT_MAX);
  g.nNextTurnSegID = TQ7INT_MAX;
  g.bWaypointReached = 0;
  return true;
}

void tq7GpsAndNav::DropPassedLeg() {
  // The route now starts where the vehicle is, on the next leg: the links
  // behind it go (the matcher would otherwise keep the vehicle on the part
  // of a map link before the waypoint, which the part after it repeats)
  // and the passed segments with them, the next leg's start becoming the
  // route's start segment.
  if (!m_pRouting->IsRouteAvailable(true)) return;
  CPathLinkArray& links = m_pRouting->GetPathLinkArray();
  CPathSegmentArray& segments = m_pRouting->GetPathSegmentArray();
  const int32 keep = m_gpsInfo.match.nPathLinkID;
  if (keep == TQ7INT_MAX || keep < 0 || keep >= int32(links.size()) - 1 || segments.size() < 2) return;
  while (int32(links.size()) - 1 > keep) m_pRouting->RemoveLastPathLink();
  const int32 nSegments = int32(segments.size());
  int32 k = 0;
  for (int32 i = 1; i < nSegments; ++i)
    if (segments[uint32(i)].m_nLinkArrayID > keep) k = i;
  if (k + 1 < nSegments - 1 && segments[uint32(k + 1)].m_nTurnID == eTurnStart) ++k;
  m_pRouting->DropPassedSegments(k);
}
