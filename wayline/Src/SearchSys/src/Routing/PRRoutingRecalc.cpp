// Recalculation with a radius: the cut of the old route, its trimming, the
// temporary target on the first kept link, and the search, segments and
// merge of the near part.
#include <cstdlib>

#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
const uint16 kManoeuvreBits = ePathLinkTurnMark | ePathLinkManoeuvre;
}  // namespace

// Widens the radius by the distance from the route start to the link stored as the rejoin link.
// With links of 300 m and 500 m before it, a radius of 2000 becomes 2800. If no rejoin link is set
// or it is not met in the range, the radius is returned unchanged.
int32 CRoutingEngine::RecalcRadiusFromStart(int32 radius) const {
  if (m_RoutingInfo.nRejoinLinkId == TQ7INT_MAX) return radius;
  int64 d = 0;
  // The links are stored from the destination back to the start, so the last element is the first
  // one driven.
  for (int32 i = int32(m_ArrPathLinks.size()) - 1; i >= 0; --i) {
    // Tested before the link's own length is added, so a link that begins at exactly 50000 m is
    // still compared.
    if (d > 50000) break;
    const TLinkPathData& l = m_ArrPathLinks[uint32(i)];
    if (l.m_nLinkOffset == m_RoutingInfo.nRejoinLinkId && l.m_nTileID == m_RoutingInfo.nRejoinTileId)
      return int32(radius + d);
    d += l.m_nLinkDist;
  }
  return radius;
}

// Walks from the route start towards the destination and returns the first link where the old
// route may be cut. The links from nLink to the end of the array are dropped, nLink included, so
// the first kept link is nLink - 1.
CRoutingEngine::TRecalcCut CRoutingEngine::FindRecalcCut(int32 radius) const {
  TRecalcCut cut;
  const int32 S = int32(m_ArrPathLinks.size());
  auto link = [this](int32 i) -> const TLinkPathData& { return m_ArrPathLinks[uint32(i)]; };
  auto legStart = [this](int32 segment) {
    return segment >= 0 && segment < int32(m_ArrPathSegments.size()) &&
           m_ArrPathSegments[uint32(segment)].m_nTurnID == eTurnStart;
  };
  int64 d = 0;
  for (int32 i = S - 1; i >= 0; --i) {
    const TLinkPathData& l = link(i);
    d += l.m_nLinkDist;
    bool candidate = d >= radius;
    // Never inside or beside a manoeuvre.
    for (int32 j = i - 1; j <= i + 1; ++j)
      if (j >= 0 && j < S && (link(j).m_nLinkFlags & kManoeuvreBits)) candidate = false;
    // Both neighbours must lead to the same manoeuvre as this link, which keeps the cut away from
    // the change between two manoeuvres.
    if ((i - 1 >= 0 && link(i - 1).m_nPathTurnID != l.m_nPathTurnID) ||
        (i + 1 < S && link(i + 1).m_nPathTurnID != l.m_nPathTurnID))
      candidate = false;
    // Up to 9999 m the cut is allowed only close behind such a change: link i + 1 must be the
    // first one driven with its turn id. From 10000 m on, links further along the same stretch
    // qualify too.
    if (i + 2 < S && link(i + 2).m_nPathTurnID == link(i + 1).m_nPathTurnID && d <= 9999) candidate = false;
    // At a leg start the new part ends at the waypoint.
    if (i + 1 < S && link(i + 1).m_nPathTurnID != l.m_nPathTurnID && legStart(l.m_nPathTurnID)) {
      // This applies whatever the radius or the candidate test says, because the near part must
      // not run past the waypoint.
      cut.nLink = i;
      cut.nSegment = l.m_nPathTurnID;
      cut.bAtWaypoint = true;
      return cut;
    }
    // The last link of the route was reached without a cut, so nothing is kept and the search goes
    // to the first waypoint.
    if (i == 0) {
      cut.nLink = 0;
      cut.nSegment = 0;
      cut.bAtWaypoint = true;
      return cut;
    }
    if (!candidate) continue;
    // A link driven twice is not cut on its later passage.
    for (int32 j = i + 1; j < S && candidate; ++j)
      if (link(j).m_nLinkOffset == l.m_nLinkOffset && link(j).m_nTileID == l.m_nTileID) candidate = false;
    if (!candidate) continue;
    // At least 6,000 m of the old route before the next leg start.
    int64 ahead = 0;
    // The sum includes link i itself. With links of 2500 m the third one reaches 7500 and the cut
    // is taken; if a leg start comes at the second, the sum stops at 5000 and the outer loop tries
    // the next link.
    for (int32 j = i; j >= 0; --j) {
      ahead += link(j).m_nLinkDist;
      if (ahead > 5999) {
        cut.nLink = i;
        cut.nSegment = 0;
        cut.bAtWaypoint = false;
        return cut;
      }
      if (legStart(link(j).m_nPathTurnID)) break;
    }
  }
  // Reached only for an empty link array, since link 0 ends the loop above.
  return cut;
}

bool CRoutingEngine::TrimPassedRoute(bool atWaypoint, int32 n, int32 segment) {
  TQ7_ASSERT_TEXT(segment >= 0, "nPathSegArrayID >= 0");
  // Links are removed at the end of the array, where the route starts, so the link indexes held by
  // the kept segments stay valid.
  for (int32 k = 0; k < n && m_ArrPathLinks.size() > 0; ++k) m_ArrPathLinks.pop_back();
  TQ7_ASSERT_TEXT(m_ArrPathLinks.size() > 0, "m_ArrPathLinks.size() > 0");
  int32 K = segment;
  int64 d = 0, t = 0;
  if (!atWaypoint) {
    const int32 size = int32(m_ArrPathLinks.size());
    if (size == 0) {
      K = segment;
    } else {
      // Inside a leg the first kept link tells which manoeuvre comes next; the segments before it
      // are dropped, and d and t collect what remains to be driven up to it.
      K = m_ArrPathLinks[uint32(size - 1)].m_nPathTurnID;
      for (int32 i = size - 1; i >= 0 && m_ArrPathLinks[uint32(i)].m_nPathTurnID == K; --i) {
        d += m_ArrPathLinks[uint32(i)].m_nLinkDist;
        t += m_ArrPathLinks[uint32(i)].m_nLinkTime;
      }
    }
  }
  if (K < 0) K = 0;
  if (K > int32(m_ArrPathSegments.size())) K = int32(m_ArrPathSegments.size());
  // Read before the erasing below, which moves the segments to new indexes.
  const int64 C = K < int32(m_ArrPathSegments.size()) ? m_ArrPathSegments[uint32(K)].m_nCumulateDist : 0;
  const int64 U = K < int32(m_ArrPathSegments.size()) ? m_ArrPathSegments[uint32(K)].m_nCumulateTime : 0;
  for (int32 k = 0; k < K; ++k) m_ArrPathSegments.erase(0u);
  for (uint32 i = 0; i < m_ArrPathSegments.size(); ++i) {
    TPathSegmentData& s = m_ArrPathSegments[i];
    s.m_nNextWpSeg -= K;
    if (s.m_nCumulateDist != 0) {
      // Counts the totals from the new start. If segment K stood at 12000 m and 3000 m of links
      // remain before it, K becomes 3000 and a later segment at 20000 becomes 11000. Totals that
      // are zero are left alone, and a negative result is held at zero.
      const int64 cd = int64(s.m_nCumulateDist) - (C - d), ct = int64(s.m_nCumulateTime) - (U - t);
      s.m_nCumulateDist = uint32(cd > 0 ? cd : 0);
      s.m_nCumulateTime = uint32(ct > 0 ? ct : 0);
    }
  }
  // The turn ids are indexes into the segment array and must move by the K segments erased at its
  // front.
  for (uint32 i = 0; i < m_ArrPathLinks.size(); ++i) m_ArrPathLinks[i].m_nPathTurnID -= K;
  return true;
}

// Needs at least one kept link. The target is placed where the old route enters the first kept
// link, so the near part ends where the kept part begins.
bool CRoutingEngine::PlaceRecalcTarget(TWayPoint& target) {
  const TLinkPathData F = m_ArrPathLinks[m_ArrPathLinks.size() - 1];
  TLinkAllData* link = m_pDBReader->GetReadingBuffers()->GetLinkBuffer();
  uint32 size = 0;
  // The reader tells a missing tile apart from an unreadable link.
  if (!m_pDBReader->IsTileAvailable(uint32(F.m_nTileID))) {
    ROUTING_LOG_E("Execute(): Tile missing to complete route calculation");
    m_RoutingInfo.nError.store(eRoutingTileMissing);
    return false;
  }
  if (m_pDBReader->ReadLinkDraw(nullptr, uint32(F.m_nLinkOffset), link, nullptr, size, 2, uint32(F.m_nTileID)) != 0) {
    ROUTING_LOG_E("Execute(): GetLinkDrawData(%i) failed! ", F.m_nLinkOffset);
    m_RoutingInfo.nError.store(eRoutingCancelled);
    return false;
  }
  if (link->dwRouteOffset == -1) {
    ROUTING_LOG_E("Execute(): GetRoutingOffset(%i) failed! ", int32(link->dwDrawOffset));
    m_RoutingInfo.nError.store(eRoutingTileMissing);
    return false;
  }
  // Driven against its stored direction, the link is entered at its last point, so the distance
  // from the start is the full length and the one to the end is 0. Driven along it, the values are
  // the other way round.
  const bool against = (F.m_nLinkFlags & ePathLinkAgainst) != 0;
  target.ClearMatch();
  target.m_nLinkId = link->dwRouteOffset;
  target.m_nLinkTileId = int32(link->nTileId);
  target.m_nDistTotal = F.m_nLinkLength;
  const int32 last = link->nNumPoints > 0 ? link->nNumPoints - 1 : 0;
  if (link->arrPoints.size() > 0)
    target.m_vMatchPos = against ? link->arrPoints[uint32(last) < link->arrPoints.size() ? uint32(last) : 0]
                                 : link->arrPoints[0];
  target.m_vLocalPos = target.m_vMatchPos;
  target.SetPosition(m_pDBReader->ToMap(target.m_vMatchPos));  // positions: map units
  target.m_nDistFromStart = against ? F.m_nLinkLength : 0;
  target.m_nDistToEnd = against ? 0 : F.m_nLinkLength;
  target.m_nWaypointNum = 32767;
  target.m_bRoutingPossible = 1;
  // Fixes the arrival direction to the one in which the kept route drives this link.
  m_RoutingInfo.nDestDir = against ? 2 : 1;
  return true;
}

// The old route must be cut and trimmed first, because the target is read from the first link that
// is left. The search then fills local arrays, and the kept route receives them only in the merge.
bool CRoutingEngine::ExecuteRecalculation() {
  const int32 radius = std::abs(m_RoutingInfo.nRecalcRadius);
  ROUTING_LOG_I("Recalculation radius %i", radius);
  TQ7_ASSERT_TEXT(m_RoutingInfo.bGPSMode, "m_RoutingInfo.bGPSMode");
  m_RoutingInfo.nRecalcRadius = RecalcRadiusFromStart(radius);
  const TRecalcCut cut = FindRecalcCut(m_RoutingInfo.nRecalcRadius);
  // Index 0 means that no link of the old route is kept, so its segments go as well.
  if (cut.nLink == 0) {
    m_ArrPathLinks.clear();
    m_ArrPathSegments.clear();
  } else {
    TrimPassedRoute(cut.bAtWaypoint, int32(m_ArrPathLinks.size()) - cut.nLink, cut.nSegment);
  }
  TWayPoint* target = nullptr;
  TWayPoint temporary;
  if (cut.bAtWaypoint) {
    target = m_pWaypoints && m_pWaypoints->GetCount() > 0 ? m_pWaypoints->GetWaypoint(0) : nullptr;
    if (!target) {
      m_RoutingInfo.nError.store(eRoutingNoRoute);
      return false;
    }
  } else {
    if (!PlaceRecalcTarget(temporary)) return false;
    target = &temporary;
  }
  TWayPoint* w1 = m_pGPSWaypoint;
  if (!w1 || !w1->m_bRoutingPossible) {
    ROUTING_LOG_E("Execute(): pWayPoint1->m_bRoutingPossible == false!");
    m_RoutingInfo.nError.store(eRoutingNoRoute);
    return false;
  }
  w1->m_nWaypointNum = 32767;
  CWGS84Utils* geo = m_pDBReader->GetWGS84();
  // From here on the field holds the direct distance between the two matched points instead of the
  // radius, and it is set before the search starts.
  m_RoutingInfo.nRecalcRadius = geo ? geo->GetFlatDistM(w1->m_vMatchPos, target->m_vMatchPos) : 0;
  CPathLinkArray links;
  CPathSegmentArray segments;
  if (!Execute_DoMultiSearchPath(0, links, w1, target)) return false;
  if (!links.empty() && !BuildPathSegments(links, segments)) {
    ROUTING_LOG_E("BuildPathSegments() failed!");
    m_RoutingInfo.nError.store(eRoutingCancelled);
    return false;
  }
  if (!ReroutingMerge(links, segments, cut.bAtWaypoint)) {
    ROUTING_LOG_E("ReroutingMerge() failed!");
    m_RoutingInfo.nError.store(eRoutingCancelled);
    return false;
  }
  return true;
}
