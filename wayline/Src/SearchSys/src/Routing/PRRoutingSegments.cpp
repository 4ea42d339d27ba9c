// Path segment building: the path link array becomes the route's segment
// list with a leg start and an arrival per leg, distances and times. The
// turn decision at each link answers "no manoeuvre" until the turn
// analysis is part of the engine; lanes, next street names and junction
// geometry are steps that succeed without changing the segments.
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
const double kNoAngle = 2147483647.0;
int32 Round(double v) { return TQ7RoundHalfAway(double(float(v))); }
}  // namespace

bool CRoutingEngine::BuildPathSegments(CPathLinkArray& arrPathLinks, CPathSegmentArray& arrPathSegments) {
  if (!m_pWorkBuffer || !m_pDBReader) {
    ROUTING_LOG_E("BuildPathSegments: failed to reallocate data buffer!");
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  m_nLinkPoints = 0;
  recti route;
  const int32 n = int32(arrPathLinks.size());
  TLinkAllData* link = m_pDBReader->GetReadingBuffers()->GetLinkBuffer();
  TPathSegmentData* work = new TPathSegmentData();
  if (!work) {
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  uint32 cumDist = 0, cumTime = 0, lastDist = 0, lastTime = 0;
  bool expectStart = true;
  TWayPoint* legStart = nullptr;
  auto waypoint = [this](int16 number) -> TWayPoint* {
    if (number == int16(32767) && m_RoutingInfo.bGPSMode) return m_pGPSWaypoint;
    if (!m_pWaypoints) return nullptr;
    for (int32 i = 0; i < m_pWaypoints->GetCount(); ++i)
      if (m_pWaypoints->GetWaypoint(i)->m_nWaypointNum == uint16(number)) return m_pWaypoints->GetWaypoint(i);
    return nullptr;
  };
  auto append = [&](TPathSegmentData& seg) -> bool {
    if (m_nSegmentFailAfter >= 0 && int32(arrPathSegments.size()) >= m_nSegmentFailAfter) {
      arrPathSegments.clear_failed();
      ROUTING_LOG_E("arrPathSegments.push_back() failed! STL allocation error!");
      m_RoutingInfo.nError.store(eRoutingNoMemory);
      return false;
    }
    if (!arrPathSegments.push_back(seg)) {
      arrPathSegments.clear_failed();
      ROUTING_LOG_E("arrPathSegments.push_back() failed! STL allocation error!");
      m_RoutingInfo.nError.store(eRoutingNoMemory);
      return false;
    }
    seg.Reset();
    return true;
  };
  bool ok = true;
  TRoutingProgress* pr = m_pProgress;
  for (int32 i = n - 1; i >= 0 && ok; --i) {
    TLinkPathData& rec = arrPathLinks[uint32(i)];
    if (m_RoutingInfo.bUserExit.load()) {
      ROUTING_LOG_E("User exit");
      m_RoutingInfo.nError.store(eRoutingCancelled);
      ok = false;
      break;
    }
    if (rec.m_nLinkLength == 0) {
      ROUTING_LOG_E("BuildPathSegments(): Divide by 0!");
      rec.m_nLinkLength = 1;
    }
    if (pr && pr->pListener) {
      int32 p = TQ7RoundHalfAway(float(n - 1 - i) / float(n) * 100.0f);
      int32 value = pr->nSearchShare + TQ7RoundHalfAway(float(p) / 100.0f * float(pr->nBuildShare));
      pr->pListener->SetProgress(value >= 100 ? 100 : value);
    }
    rec.m_nLinkDist = TQ7INT_MAX;
    rec.m_nSideRoadFlags1 = rec.m_nSideRoadFlags2 = 0;
    rec.m_nLinkFlags &= uint16(~(0x0001 | 0x0004 | 0x0010 | 0x2000));
    rec.m_nLinkType = uint8((rec.m_nLinkType & 0xF0) | 0x0F);
    link->Reset();
    uint32 size = 0;
    if (m_pDBReader->ReadLinkDraw(nullptr, uint32(rec.m_nLinkOffset), link, nullptr, size, 2, uint32(rec.m_nTileID)) !=
        0) {
      ROUTING_LOG_E("BuildPathSegments(): GetLinkDrawData(%i) failed! ", rec.m_nLinkOffset);
      ok = false;
      break;
    }
    if (link->nLanes) rec.m_nLinkFlags |= 0x2000 | 0x0010;
    rec.m_nTileID = int32(link->nTileId);
    rec.m_nLinkType = uint8((rec.m_nLinkType & 0xF0) | (link->nRoadType & 0x0F));
    m_nLinkPoints += uint32(link->nNumPoints);
    const bool against = (rec.m_nLinkFlags & 0x0002) != 0;
    const double speed = rec.m_nLinkSpeed ? rec.m_nLinkSpeed * 1000.0 / 3600.0 : 1.0;
    // The driven part of the link.
    int32 driven = rec.m_nLinkLength;
    bool start = false, arrival = false, sameLinkLeg = false;
    TWayPoint* w = nullptr;
    if (rec.m_nWayPointNum != TQ7SHORT_MAX || i == n - 1) {
      // The route's first link without a leg start yet: the GPS waypoint
      // (number 32767) in GPS mode.
      w = rec.m_nWayPointNum != TQ7SHORT_MAX ? waypoint(rec.m_nWayPointNum)
                                             : (legStart ? legStart : waypoint(int16(TQ7SHORT_MAX)));
      TQ7_ASSERT_TEXT(w != nullptr, "pWayPoint1 != NULL");
      if (!w) {
        ok = false;
        break;
      }
      const double total = w->m_nDistTotal != 0 ? w->m_nDistTotal : 1.0;
      auto partial = [&](double d) { return Round(d / total * rec.m_nLinkLength); };
      if (expectStart) {
        start = true;
        legStart = w;
        expectStart = false;
        const TLinkPathData* next = i > 0 ? &arrPathLinks[uint32(i - 1)] : nullptr;
        if (next && next->m_nWayPointNum != TQ7SHORT_MAX && next->m_nLinkOffset == rec.m_nLinkOffset &&
            next->m_nTileID == rec.m_nTileID) {
          // The leg ends on its start link.
          TWayPoint* w2 = waypoint(next->m_nWayPointNum);
          sameLinkLeg = true;
          rec.m_nNumConLinks = 0;
          double d = w2 ? std::abs(w->m_nDistFromStart - w2->m_nDistFromStart) : 0;
          driven = partial(d);
        } else {
          driven = partial(against ? w->m_nDistFromStart : w->m_nDistToEnd);
        }
      } else {
        arrival = true;
        expectStart = true;
        const TLinkPathData& prev = arrPathLinks[uint32(i + 1)];
        bool repeat = prev.m_nLinkOffset == rec.m_nLinkOffset && prev.m_nTileID == rec.m_nTileID;
        driven = repeat ? 0 : partial(against ? w->m_nDistToEnd : w->m_nDistFromStart);
        if (repeat) sameLinkLeg = true;
      }
    }
    // Driven points and rectangle.
    recti bounds;
    for (int32 pt = 0; pt < link->nNumPoints; ++pt) bounds.ExtendByPoint(link->arrPoints[uint32(pt)]);
    bounds.Normalize();
    bounds.left -= 1;
    bounds.top -= 1;
    bounds.right += 1;
    bounds.bottom += 1;
    rec.m_rcLinkBounds = bounds;
    route.Union(bounds);
    if (link->nNumPoints > 0)
      rec.m_ptLinkFirstPoint = against ? link->arrPoints[uint32(link->nNumPoints - 1)] : link->arrPoints[0];
    const uint32 t = uint32(TQ7RoundHalfAway(driven / speed));
    if (start) {
      work->Reset();
      work->m_wszName = w->GetIconId() == TWayPoint::kGPSIcon ? tq7PWString() : w->GetText(0);
      work->m_nTurnID = eTurnStart;
      work->m_ptLocalPos = w->m_vMatchPos;
      work->m_dTurnAngle = kNoAngle;
      work->m_nLinkArrayID = i;
      work->m_nCumulateDist = cumDist;
      work->m_nCumulateTime = cumTime;
      if (!append(*work)) {
        ok = false;
        break;
      }
      lastDist = cumDist;
      lastTime = cumTime;
    }
    if (arrival) {
      const uint32 linkTime = rec.m_nLinkTime;
      cumDist += uint32(driven);
      cumTime += t + (sameLinkLeg ? 0 : linkTime);
      rec.m_nLinkTime += t;
      rec.m_nLinkDist = uint32(driven);
      if (!arrPathSegments.empty()) {
        TPathSegmentData& previous = arrPathSegments[arrPathSegments.size() - 1];
        previous.m_nDist = cumDist - lastDist;
        previous.m_nTime = cumTime - lastTime;
      }
      work->Reset();
      work->m_wszName = w->GetText(0);
      work->m_nTurnID = eTurnWaypoint;
      work->m_ptLocalPos = w->m_vMatchPos;
      work->m_nCumulateDist = cumDist;
      work->m_nCumulateTime = cumTime;
      work->m_nLinkArrayID = i;
      work->m_dTurnAngle = kNoAngle;
      if (!append(*work)) {
        ok = false;
        break;
      }
      lastDist = cumDist;
      lastTime = cumTime;
      continue;
    }
    // No manoeuvre at this link: accumulate it.
    cumDist += uint32(driven);
    cumTime += t + rec.m_nLinkTime;
    rec.m_nLinkTime += uint32(TQ7RoundHalfAway(rec.m_nLinkLength / speed));
    rec.m_nLinkDist = uint32(rec.m_nLinkLength);
  }
  if (ok) {
    // Next waypoint segment of every segment, and the segment of every link.
    int32 next = int32(arrPathSegments.size()) - 1;
    for (int32 s = int32(arrPathSegments.size()) - 1; s >= 0; --s) {
      if (arrPathSegments[uint32(s)].m_nTurnID == eTurnWaypoint) next = s;
      arrPathSegments[uint32(s)].m_nNextWpSeg = next;
      TQ7_ASSERT_TEXT(arrPathSegments[uint32(s)].m_nLinkArrayID >= 0, "arrPathSegments[n].m_nLinkArrayID >= 0");
    }
    int32 seg = 0;
    for (int32 i = n - 1; i >= 0; --i) {
      while (seg + 1 < int32(arrPathSegments.size()) && arrPathSegments[uint32(seg + 1)].m_nLinkArrayID >= i &&
             arrPathSegments[uint32(seg)].m_nLinkArrayID > i)
        ++seg;
      arrPathLinks[uint32(i)].m_nPathTurnID = seg;
      arrPathLinks[uint32(i)].m_nSideRoadCounts = 0;
    }
    for (int32 i = 0; m_pWaypoints && i < m_pWaypoints->GetCount(); ++i) {
      TWayPoint* w = m_pWaypoints->GetWaypoint(i);
      if (!w->m_bRoutingPossible) continue;
      route.ExtendByPoint(w->m_vLocalPos);
      route.ExtendByPoint(w->m_vMatchPos);
    }
    route.Normalize();
    m_rcRoute = route;
    m_nCurrentTurn = 0;
  }
  delete work;
  return ok;
}
