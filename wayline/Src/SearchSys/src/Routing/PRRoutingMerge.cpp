// Joining a recalculated near part to the kept part of a route.
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {

bool Among(uint32 kind, std::initializer_list<uint32> kinds) {
  for (uint32 k : kinds)
    if (k == kind) return true;
  return false;
}

void Add(uint32& counter) {
  if (counter < 15) ++counter;
}

// The side roads on one side of a link (its flags) for a manoeuvre of the
// kind: the turns towards that side count them, the exit of that side only
// under the link's side rule.
void CountSide(uint8 sideFlags, uint16 linkFlags, uint32 kind, std::initializer_list<uint32> turns, uint32 exitKind,
               uint32& first, uint32& second) {
  if (!sideFlags) return;
  if (Among(kind, turns)) {
    Add(first);
    if (sideFlags & 0x01) Add(second);
  } else if (kind == exitKind && (linkFlags & ePathLinkSideRule)) {
    Add(first);
  }
}

// One link's own side roads added to the two counters (kept at 15).
void CountSideRoad(const TLinkPathData& link, uint32 kind, uint32& first, uint32& second) {
  CountSide(link.m_nSideRoadFlags1, link.m_nLinkFlags, kind,
            {eTurnRight, eTurnBearRight, eTurnSharpRight, eTurnLeaveRoundaboutRight, eTurnRightLeft, eTurnKeepRight},
            eTurnExitRight, first, second);
  CountSide(link.m_nSideRoadFlags2, link.m_nLinkFlags, kind,
            {eTurnLeft, eTurnBearLeft, eTurnSharpLeft, eTurnLeaveRoundaboutLeft, eTurnLeftRight, eTurnKeepLeft},
            eTurnExitLeft, first, second);
}

}  // namespace

bool CRoutingEngine::ReroutingMerge(CPathLinkArray& newLinks, CPathSegmentArray& newSegments, bool atWaypoint) {
  const uint32 N = m_ArrPathLinks.size();
  const uint32 M = m_ArrPathSegments.size();
  const uint32 K = newSegments.size();
  // A merge needs a new part: its links, its last manoeuvre (segment K - 1)
  // and, inside, the first kept manoeuvre it leads to. Without them there is
  // nothing to join (and no segment -1 to write); the route is dropped.
  if (newLinks.size() == 0 || (N >= 1 && (K == 0 || (!atWaypoint && M == 0)))) {
    ROUTING_LOG_E("ReroutingMerge(): nothing to merge (%d new links, %d new segments, %d kept segments)",
                  int32(newLinks.size()), int32(K), int32(M));
    SetError(eRoutingCancelled);
    return false;
  }
  int32 nextTurn = 0, previousTurn = 0;
  uint32 recountKind = eTurnPending;
  if (N >= 1) {
    // 1. Inside: the kept start link takes the new part's values of it.
    uint32 c = 0;
    if (!atWaypoint) {
      while (c < newLinks.size() && newLinks[c].m_nPathTurnID < 0) ++c;
      TLinkPathData& F = m_ArrPathLinks[N - 1];
      const TLinkPathData& from = newLinks[0];
      F.m_nLinkFlags = uint16((F.m_nLinkFlags & ~ePathLinkAgainst) | (from.m_nLinkFlags & ePathLinkAgainst));
      F.m_nLinkDist = from.m_nLinkDist;
      F.m_nLinkTime = from.m_nLinkTime;
      F.m_ptLinkFirstPoint = from.m_ptLinkFirstPoint;
      F.m_bFirstPointMapUnits = from.m_bFirstPointMapUnits;
      F.m_rcLinkBounds = from.m_rcLinkBounds;
      F.m_nLinkFlags = uint16(F.m_nLinkFlags & ~ePathLinkWalkable);
      newLinks.erase(0u);
    }
    // 2. New segments get their new indexes.
    const int32 w = (!atWaypoint && M >= 1) ? m_ArrPathSegments[0].m_nNextWpSeg + 1 : 0;
    for (uint32 i = 0; i < K; ++i) {
      TPathSegmentData& s = newSegments[i];
      if (atWaypoint) {
        s.m_nLinkArrayID += int32(N);
      } else {
        s.m_nNextWpSeg += w;
        s.m_nLinkArrayID += int32(N) - 1;
      }
    }
    if (atWaypoint) newLinks[0].m_nPathTurnID = int32(K);
    // 3.
    TPathSegmentData& A = newSegments[K - 1];
    const uint32 CD = A.m_nCumulateDist, CT = A.m_nCumulateTime;
    // 4. Kept links lead to kept segments K on.
    for (uint32 i = 0; i < N; ++i)
      if (m_ArrPathLinks[i].m_nPathTurnID >= 0) m_ArrPathLinks[i].m_nPathTurnID += int32(K);
    // 5. Inside: the new tail leads to the first kept manoeuvre.
    uint32 D1 = 0, T1 = 0;
    if (!atWaypoint) {
      for (uint32 i = 0; i < c && i < newLinks.size(); ++i) {
        newLinks[i].m_nPathTurnID = int32(K);
        D1 += newLinks[i].m_nLinkDist;
        T1 += newLinks[i].m_nLinkTime;
      }
    }
    // 6. A's distance and time to the next manoeuvre.
    uint32 D2 = 0, T2 = 0;
    if (newLinks.size() > 0) {
      const int32 g = newLinks[0].m_nPathTurnID;
      for (int32 i = int32(N) - 1; i >= 0 && m_ArrPathLinks[uint32(i)].m_nPathTurnID == g; --i) {
        D2 += m_ArrPathLinks[uint32(i)].m_nLinkDist;
        T2 += m_ArrPathLinks[uint32(i)].m_nLinkTime;
      }
    }
    A.m_nDist = D2 + D1;
    A.m_nTime = T2 + T1;
    // 7. Kept segments count on from the new start.
    for (uint32 i = 0; i < M; ++i) {
      TPathSegmentData& s = m_ArrPathSegments[i];
      s.m_nNextWpSeg += int32(K);
      s.m_nCumulateDist += D1 + CD;
      s.m_nCumulateTime += T1 + CT;
    }
    // 8. The links between A and the first kept manoeuvre.
    if (!atWaypoint) {
      previousTurn = A.m_nLinkArrayID;
      nextTurn = m_ArrPathSegments[0].m_nLinkArrayID + 1;
      recountKind = m_ArrPathSegments[0].m_nTurnID;
    }
  }
  // 9. and 10. The copies: links at the end, segments at the front.
  for (uint32 i = 0; i < newLinks.size(); ++i) {
    if (!m_ArrPathLinks.push_back(newLinks[i])) {
      m_ArrPathLinks.clear_failed();
      ROUTING_LOG_E("m_ArrPathLinks.insert() failed! Stl allocation error!");
      SetError(eRoutingNoMemory);
      return false;
    }
  }
  for (uint32 i = K; i-- > 0;) {
    if (!m_ArrPathSegments.push_front(newSegments[i])) {
      m_ArrPathSegments.clear_failed();
      ROUTING_LOG_E("m_ArrPathSegments.insert() failed! Stl allocation error!");
      SetError(eRoutingNoMemory);
      return false;
    }
  }
  if (atWaypoint) return true;
  // 11. Side roads between A and the first kept manoeuvre, counted anew.
  TQ7_ASSERT_TEXT(nextTurn >= 0, "nNextTurnLinkArrayID >= 0");
  TQ7_ASSERT_TEXT(previousTurn < int32(m_ArrPathLinks.size()), "nPreviousTurnLinkArrayID < (int32)m_ArrPathLinks.size()");
  if (nextTurn > previousTurn) return true;
  uint32 first = 0, second = 0;
  for (int32 i = nextTurn; i <= previousTurn; ++i) {
    if (i < 0 || i >= int32(m_ArrPathLinks.size())) continue;
    TLinkPathData& link = m_ArrPathLinks[uint32(i)];
    link.m_nSideRoadCounts = uint8(first | second << 4);
    CountSideRoad(link, recountKind, first, second);
  }
  return true;
}
