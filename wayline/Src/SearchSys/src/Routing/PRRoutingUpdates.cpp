// Changes of a finished route while it is driven: passed segments dropped,
// the route description rebuilt past a reached waypoint, the start
// waypoint taken out of the list and put back, with the segment
// indexes and waypoint numbers of links, segments, list and guidance kept
// consistent.
#include <cmath>

#include "Platform/System.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {

// Distance of a waypoint link at its speed in whole seconds (0 km/h counts
// as 1 m/s).
uint32 WaypointLinkSeconds(const TLinkPathData& l) {
  double mps = l.m_nLinkSpeed ? l.m_nLinkSpeed * 1000.0 / 3600.0 : 1.0;
  return uint32(std::lround(double(l.m_nLinkDist) / mps));
}

}  // namespace

vec2i CRoutingEngine::StartLinkMapPoint(const TLinkPathData& link) const {
  const vec2i& p = link.m_ptLinkFirstPoint;
  if (link.m_bFirstPointMapUnits) return p;
  return m_pDBReader ? m_pDBReader->ToMap(p) : p;
}

vec2i CRoutingEngine::StartLinkLocalPoint(const TLinkPathData& link) const {
  const vec2i& p = link.m_ptLinkFirstPoint;
  if (!link.m_bFirstPointMapUnits) return p;
  return m_pDBReader ? m_pDBReader->ToLocal(p) : p;
}

void CRoutingEngine::LinkSegmentReferences(CPathLinkArray& links, CPathSegmentArray& segments, int32 from) {
  const int32 nLinks = int32(links.size()), nSegments = int32(segments.size());
  if (from < 0 || from >= nSegments) return;
  // Each segment's next waypoint segment (the last segment when none
  // follows).
  int32 next = nSegments - 1;
  for (int32 s = nSegments - 1; s >= from; --s) {
    if (segments[uint32(s)].m_nTurnID == eTurnWaypoint) next = s;
    segments[uint32(s)].m_nNextWpSeg = next;
  }
  // The segment each link leads to: the links from one segment's link down
  // to the next segment's link (not included) lead to the next segment;
  // the links before the start segment's lead to segment 0 and the
  // destination link to the last segment.
  if (from == 0)
    for (int32 i = nLinks - 1; i > segments[0].m_nLinkArrayID && i >= 0; --i) links[uint32(i)].m_nPathTurnID = 0;
  for (int32 k = from + 1; k < nSegments; ++k) {
    const int32 first = segments[uint32(k - 1)].m_nLinkArrayID, last = segments[uint32(k)].m_nLinkArrayID;
    for (int32 i = first; i > last; --i)
      if (i >= 0 && i < nLinks) links[uint32(i)].m_nPathTurnID = k;
  }
  const int32 lastLink = segments[uint32(nSegments - 1)].m_nLinkArrayID;
  if (lastLink >= 0 && lastLink < nLinks) links[uint32(lastLink)].m_nPathTurnID = nSegments - 1;
}

void CRoutingEngine::RebuildRouteDescription(int32 segment) {
  LinkSegmentReferences(m_ArrPathLinks, m_ArrPathSegments, segment);
}

void CRoutingEngine::DropPassedSegments(int32 n) {
  if (m_ArrPathLinks.empty() || m_ArrPathSegments.empty()) return;
  const uint32 start = m_ArrPathLinks.size() - 1;
  const vec2i p = StartLinkLocalPoint(m_ArrPathLinks[start]);
  const uint32 segments = m_ArrPathSegments.size();
  // Segment 1 already reached: its position (local units) lies at the start
  // link's first point, taken in local units whichever frame the record
  // holds (the route drawing converts it to map units).
  if (n == 0 && segments >= 2 && m_ArrPathSegments[1].m_ptLocalPos == p) n = 1;
  // Segment 0 is rebuilt below: at least one segment stays.
  if (n > int32(segments) - 1) n = int32(segments) - 1;
  if (n >= 1) {
    for (uint32 i = 0; i < m_ArrPathLinks.size(); ++i) {
      int32& id = m_ArrPathLinks[i].m_nPathTurnID;
      id = id - n < 1 ? 1 : id - n;
    }
    for (uint32 i = uint32(n); i < segments; ++i) m_ArrPathSegments[i].m_nNextWpSeg -= n;
    for (int32 i = 0; i < n; ++i) m_ArrPathSegments.pop_front();
    // Guidance's own indexes of the next turn, of the turn after it and of
    // a frozen next turn name the same segments as before: the next fill
    // compares the next turn it finds with the stored one to tell a passed
    // turn (and announce the following one afresh). An index not set
    // (TQ7INT_MAX, or -1 for no following turn) stays as it is.
    if (m_pGpsAndNav) {
      CGPSInfo& g = m_pGpsAndNav->GetProgress();
      for (int32* s : {&g.nNextTurnSegID, &g.nNextNextTurnSegID, &g.nFrozenNextTurnSegID}) {
        if (*s == TQ7INT_MAX || *s < 0) continue;
        *s -= n;
        if (*s < 1) *s = 1;
      }
    }
  }
  TPathSegmentData& seg = m_ArrPathSegments[0];
  seg.m_nTime = 0;
  seg.m_nDist = 0;
  const TLinkPathData& first = m_ArrPathLinks[start];
  for (int32 k = int32(start); k >= 0; --k) {
    const TLinkPathData& l = m_ArrPathLinks[uint32(k)];
    if (l.m_nPathTurnID != first.m_nPathTurnID && l.m_nLinkLength == int32(l.m_nLinkDist)) break;
    if (l.m_nWayPointNum == TQ7SHORT_MAX) {
      seg.m_nDist += uint32(l.m_nLinkLength);
      seg.m_nTime += l.m_nLinkTime;
    } else {
      seg.m_nDist += l.m_nLinkDist;
      seg.m_nTime += l.m_nLinkTime + WaypointLinkSeconds(l);
    }
  }
  if (m_pGPSWaypoint) m_pGPSWaypoint->SetPosition(StartLinkMapPoint(first));
  seg.m_ptLocalPos = p;
  seg.m_nLinkArrayID = int32(start);
  seg.m_nCumulateTime = 0;
  seg.m_nCumulateDist = 0;
  seg.m_nTurnID = eTurnStart;
  CAbstractGeometryRecord& g = seg.m_AbstractGeometry;
  g.Clear();
  g.m_nGeometryKind = CAbstractGeometryRecord::eWaypoint;
  CAbstractGeometryItemRecord item;
  item.m_nLineStyle = 2;
  item.m_nFromClock = -1;
  item.m_nToClock = 12;
  item.m_nCount = 1;
  g.m_arrItems.push_back(item);
  if (g.m_arrItems.failed()) {
    g.m_arrItems.clear_failed();
    ROUTING_LOG_E("m_AbstractGeometry.m_arrItems.push_back() failed! STL allocation error!");
  }
  seg.m_wszName.Empty();
  seg.m_nRAExitNumber = -1;
  if (m_pRouteObserver) m_pRouteObserver->UpdateRoute(this, 3);
}

bool CRoutingEngine::RemoveStartWaypoint() {
  if (!m_pWaypoints) return false;
  // Nothing changes on a route without links (checked before the list is
  // touched, so a refused call leaves the start in the list).
  if (m_ArrPathLinks.empty() || m_ArrPathSegments.empty()) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  if (m_pWaypoints->GetCount() >= 1 && m_pGPSWaypoint) *m_pGPSWaypoint = *m_pWaypoints->GetWaypoint(0);
  m_pWaypoints->SetRoutingEngine(this);
  m_pWaypoints->DeleteWaypoint(0, false);
  const int32 count = m_pWaypoints->GetCount();
  for (int32 i = 0; i < count; ++i) m_pWaypoints->GetWaypoint(i)->m_nWaypointNum = uint16(i);

  // The radius grows five times for a destination on a low road type; the
  // road type of the destination link alone decides.
  const uint8 t = m_ArrPathLinks[0].m_nLinkType & 14;
  int32& radius = m_RoutingInfo.nRecalcRadius;
  // No radius (TQ7INT_MAX) stays none; a large radius saturates.
  if (t < 2 && radius != TQ7INT_MAX) radius = radius > TQ7INT_MAX / 5 ? TQ7INT_MAX - 1 : radius * 5;

  if (m_ArrPathLinks[0].m_nWayPointNum != int16(count - 1)) {
    for (uint32 i = 0; i < m_ArrPathLinks.size(); ++i) {
      int16& num = m_ArrPathLinks[i].m_nWayPointNum;
      if (num == TQ7SHORT_MAX) continue;
      num = num == 0 ? int16(TQ7SHORT_MAX) : int16(num - 1);
    }
  }
  if (m_pGpsAndNav) {
    const TPathSegmentData& last = m_ArrPathSegments[m_ArrPathSegments.size() - 1];
    m_pGpsAndNav->nTotalDist = last.m_nCumulateDist;
    m_pGpsAndNav->nTotalTime = last.m_nCumulateTime;
  }
  return true;
}

bool CRoutingEngine::RestoreStartWaypoint() {
  if (m_ArrPathLinks.empty() || !m_pWaypoints) return false;
  if (m_pGPSWaypoint) m_pGPSWaypoint->ResetBase();
  m_pWaypoints->SetRoutingEngine(this);
  const uint32 start = m_ArrPathLinks.size() - 1;
  CBaseWaypoint w;
  w.m_nWptFlags = CBaseWaypoint::eFlagUpdateTexts;
  w.SetPosition(StartLinkMapPoint(m_ArrPathLinks[start]));
  m_pWaypoints->InsertWaypoint(w, 0, false);
  for (int32 i = 0; i < m_pWaypoints->GetCount(); ++i) m_pWaypoints->GetWaypoint(i)->m_nWaypointNum = uint16(i);
  for (uint32 i = 0; i < m_ArrPathLinks.size(); ++i) {
    int16& num = m_ArrPathLinks[i].m_nWayPointNum;
    if (num != TQ7SHORT_MAX) ++num;
  }
  m_ArrPathLinks[start].m_nWayPointNum = 0;
  RefreshWaypointNames();
  return true;
}
