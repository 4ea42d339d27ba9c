// Path tracing of the bidirectional search: the two parent chains become
// path link records with their connected-link information.
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/PRRoutingSearch.h"
#include "SearchSys/src/Routing/RoutingLog.h"

using namespace routing_search;

namespace {
enum { kMAX_CONNECTED_LINKS = 60 };
}  // namespace

void CRoutingEngine::ReportPhaseProgress(int32 leg, int32 phase, int32 percent) {
  TRoutingProgress* pr = m_pProgress;
  if (!pr || !pr->nPairs || !pr->nSearchShare || !pr->pListener) return;
  const float share = float(TQ7RoundHalfAway(float(pr->nSearchShare) / float(pr->nPairs)));
  const float p1 = float(pr->nPass1Share), p2 = float(pr->nPass2Share);
  int32 value = 0;
  if (phase == 0) {
    value = TQ7RoundHalfAway(share * p1 / 100.0f * percent / 100.0f);
  } else if (phase == 1) {
    value = TQ7RoundHalfAway(share * p1 / 100.0f) + TQ7RoundHalfAway(share * p2 / 100.0f * percent / 100.0f);
  } else if (phase == 2) {
    value = TQ7RoundHalfAway(share * (p1 + p2) / 100.0f) + TQ7RoundHalfAway(share * p2 / 100.0f * percent / 100.0f);
  }
  int32 base = int32(share) * leg, cap = int32(share) * (leg + 1);
  pr->pListener->SetProgress(base + value < cap ? base + value : cap);
}

bool CRoutingEngine::TracePath(TSearch& s, CPathLinkArray& arrPathLinks) {
  // The leg in driving order: start link, forward chain, backward chain,
  // destination link.
  tq7std::vector<int64> chain;
  const uint32 guard = s.side[0].table.GetCapacity() + 2;
  if (!(s.reached && s.reachedSide == 1)) {
    int64 x = s.meetFwd;
    uint32 steps = 0;
    while (Plain(x) != s.wpId[0]) {
      TLinkInfo* info = s.side[0].table.Lookup(x, false);
      TQ7_ASSERT_TEXT(info && info->nIndex != TQ7INT64_MAX, "pLinkInfo->nIndex != TQ7INT64_MAX");
      if (!info || info->nIndex != x || ++steps > guard) {
        ROUTING_LOG_E("The hash table insertion operation failed: (pLinkInfo == NULL), position %d", 16);
        m_RoutingInfo.nError.store(eRoutingTableFull2);
        return false;
      }
      TQ7_ASSERT_TEXT(info->nParent != TQ7INT_MAX, "nDadRouteSeekPosition != TQ7INT_MAX");
      if (!chain.push_back(Plain(x))) {
        m_RoutingInfo.nError.store(eRoutingNoMemory);
        return false;
      }
      x = info->nParent;
    }
  }
  const uint32 forwardCount = chain.size();
  // The forward half was collected from the meeting link back to the start.
  for (uint32 i = 0, j = chain.size(); i + 1 < j; ++i, --j) {
    int64 t = chain[i];
    chain[i] = chain[j - 1];
    chain[j - 1] = t;
  }
  if (!(s.reached && s.reachedSide == 0)) {
    int64 y = s.meetBwd;
    uint32 steps = 0;
    while (Plain(y) != s.wpId[1]) {
      TLinkInfo* info = s.side[1].table.Lookup(y, false);
      if (!info || info->nIndex != y || ++steps > guard) {
        ROUTING_LOG_E("The hash table insertion operation failed: (pLinkInfo == NULL), position %d", 17);
        m_RoutingInfo.nError.store(eRoutingTableFull2);
        return false;
      }
      if (!chain.push_back(Plain(y))) {
        m_RoutingInfo.nError.store(eRoutingNoMemory);
        return false;
      }
      y = info->nParent;
    }
  }
  tq7std::vector<int64> leg;
  if (!leg.push_back(s.wpId[0])) {
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  for (uint32 i = 0; i < chain.size(); ++i) leg.push_back(chain[i]);
  leg.push_back(s.wpId[1]);
  if (leg.failed()) {
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  tq7std::vector<int64> detailed;
  uint32 forwardEnd = 1;
  if (!ExpandUFLinks(leg, detailed, forwardCount, &forwardEnd)) return false;
  return PlaceLeg(detailed, s.wp[0], s.wp[1], s.leg, arrPathLinks, forwardEnd);
}

bool CRoutingEngine::ExpandUFLinks(const tq7std::vector<int64>& leg, tq7std::vector<int64>& out, uint32 forwardLast,
                                  uint32* forwardEnd) {
  // Every upper-level link between the two waypoint links becomes the
  // detailed links composing it, in driving order: the map lists them in
  // the UF link's stored order, reversed when the UF link is driven
  // against it (the link after it joins it at its start node).
  tq7std::vector<int64> local;
  int64* components = m_pUFComponents;
  const uint32 capacity = m_pDBReader->GetUFComponentCapacity();
  TLinkRoutingData uf;
  const uint32 n = leg.size();
  for (uint32 i = 0; i < n; ++i) {
    const int64 id = leg[i];
    if (i == 0 || i + 1 == n || !m_pDBReader->IsUpperLevelTile(uint32(uint64(id) >> 32))) {
      if (!out.push_back(id)) break;
      if (forwardEnd && i == forwardLast) *forwardEnd = out.size();
      continue;
    }
    if (!components) {
      if (!local.resize(capacity ? capacity : 1)) break;
      components = local.begin();
    }
    // A failed read is logged where it fails; the route's code stays.
    bool missing = false;
    if (!ReadSearchLink(uf, id, 20, missing) || missing) return false;
    // The buffer holds the map's largest component count.
    const uint32 count = m_pDBReader->ReadUFComposedData(TQ7ComposedRecordId(uf), components, nullptr);
    if (count == 0xFFFFFFFFu || count == 0 || count > (capacity ? capacity : 1)) return false;
    const bool against = ConnectedSide(uf, leg[i + 1]) == 0;
    for (uint32 c = 0; c < count; ++c)
      if (!out.push_back(components[against ? count - 1 - c : c])) break;
    if (out.failed()) break;
    if (forwardEnd && i == forwardLast) *forwardEnd = out.size();
  }
  if (out.failed() || local.failed()) {
    out.clear_failed();
    m_RoutingInfo.nError.store(eRoutingNoMemory);
    return false;
  }
  return true;
}

bool CRoutingEngine::PlaceLeg(const tq7std::vector<int64>& leg, TWayPoint* start, TWayPoint* dest, int32 legIndex,
                              CPathLinkArray& arrPathLinks, uint32 forwardEnd) {
  // Records of the leg's reads, their lists grown once for the whole leg.
  TLinkRoutingData cur, prev, next, conRecord;
  const uint32 n = leg.size();
  const bool singleLink = n == 2 && leg[0] == leg[1];
  if (m_pProgress) {
    m_pProgress->nPeriod = 10;
    m_pProgress->nCounter = 0;
  }
  int64 lengthSum = 0;
  int32 lastPercent = 0;
  // Systems of profile 48 keep no turn times on the route's links.
  const bool noTurnTimes = tq7PSystem::Get() && tq7PSystem::Get()->GetProfileCode() == 48;
  for (uint32 i = 0; i < n; ++i) {
    if (m_RoutingInfo.bUserExit.load()) {
      ROUTING_LOG_E("User exit");
      m_RoutingInfo.nError.store(eRoutingCancelled);
      return false;
    }
    bool missing = false;
    if (!ReadSearchLink(cur, leg[i], 20, missing) || missing) return false;
    if (i + 1 < n && !ReadSearchLink(next, leg[i + 1], 21, missing)) return false;
    // Driving direction: against when the next link connects at the start
    // node; the destination link from the link driven before it.
    bool against;
    if (singleLink) {
      against = start->m_nDistFromStart > dest->m_nDistFromStart;
    } else if (i + 1 < n) {
      against = ConnectedSide(cur, IdOf(next)) == 0;
    } else {
      against = ConnectedSide(cur, leg[i - 1]) != 0;
    }
    TLinkPathData rec;
    rec.m_nLinkOffset = int32(cur.dwLinkOffset);
    rec.m_nTileID = int32(cur.nTileId);
    rec.m_nLinkLength = cur.nLength;
    rec.m_nWayPointNum = i == 0 ? int16(start->m_nWaypointNum) : i + 1 == n ? int16(dest->m_nWaypointNum)
                                                                               : int16(TQ7SHORT_MAX);
    rec.m_nLinkTime = 0;
    if (i > 0 && !singleLink && !noTurnTimes)
      rec.m_nLinkTime = uint32(GetTurnCost(cur, leg[i - 1], prev.uiLayer, 1, 0));
    rec.m_nLinkSpeed = uint8(int32(GetLinkCostFactor(cur, 0, VehicleClassMask(), nullptr, 1)));
    rec.m_nLinkType = 127;
    rec.m_nLinkDist = 0;
    // Every traced link may be walked by the look-ahead along the route; the
    // rerouting merge takes the mark off the link where it rejoins.
    rec.m_nLinkFlags = ePathLinkWalkable;
    if (against) rec.m_nLinkFlags |= 0x0002;
    if (!IsLinkOpen(cur, 1) || (m_nVehicleType != 2 && !HasThroughTraffic(cur, 1))) rec.m_nLinkFlags |= 0x0020;
    if (cur.wAttributes & eRouteAttrToll) rec.m_nLinkFlags |= 0x1000;
    // Connected links at the exit node.
    rec.m_nConLinkInfoIndex = m_ArrConLinkInfo.size();
    rec.m_nNumConLinks = 0;
    const bool leg1Start = singleLink && i == 0;
    const uint32 from = against ? 0 : cur.nConnectedAtStart;
    const uint32 to = against ? cur.nConnectedAtStart : uint32(cur.arrConnected.size());
    if (!leg1Start && !singleLink && to - from > 1) {
      uint32 stored = 0;
      for (uint32 c = from; c < to; ++c) {
        TQ7_ASSERT_TEXT(stored < kMAX_CONNECTED_LINKS, "nNumConLinks <= kMAX_CONNECTED_LINKS");
        if (stored >= kMAX_CONNECTED_LINKS) break;
        const int64 cid = Plain(cur.arrConnected[c].nLinkId);
        TConLinkInfo info;
        info.m_nLinkOffset = int32(uint32(cid));
        info.m_nTileID = int32(uint32(uint64(cid) >> 32));
        info.m_nFlags = 0;
        const uint16 cls = VehicleClassMask();
        for (uint32 e = 0; e < cur.arrRestrictions.size(); ++e) {
          const TRestrictionEntry& r = cur.arrRestrictions[e];
          if ((r.wFlags & eRestrTimed) || ((int64(r.dwWord1) << 32) | r.dwWord0) != cid) continue;
          if ((r.wFlags & 0x0150) != 0x0010) continue;
          uint8 suppressed = 0;
          if (!IsRestrictionSuppressed(cur, conRecord, &suppressed, 1, int32(e), VehicleAccessBit(), cls, m_bMapKind2) ||
              suppressed)
            continue;
          if (r.wFlags & eRestrInfoOnly) {
            info.m_nFlags |= 0x04;
          } else if (r.wFlags & cls) {
            info.m_nFlags |= 0x01;
          }
          break;
        }
        if (ReadSearchLink(conRecord, cid, 22, missing) && !missing) {
          const int32 at = ConnectedSide(conRecord, IdOf(cur));
          const uint8 ow = GetOneWay(conRecord, 1);
          if ((ow == 1 && at != 0) || (ow == 2 && at == 0)) info.m_nFlags |= 0x02;
          if (conRecord.nLength < 20) {
            if (conRecord.nConnectedAtStart == 0 || conRecord.nConnectedAtEnd == 0) info.m_nFlags |= 0x08;
            const uint32 far = at == 0 ? conRecord.nConnectedAtEnd : conRecord.nConnectedAtStart;
            if (conRecord.arrRestrictions.size() == 2 && (conRecord.arrRestrictions[0].wFlags & 0x0004) && far == 1)
              info.m_nFlags |= 0x10;
          }
        }
        if (!m_ArrConLinkInfo.push_back(info)) {
          m_ArrConLinkInfo.clear_failed();
          ROUTING_LOG_E("m_ArrConLinkInfo.push_back() failed! STL allocation error!");
          m_RoutingInfo.nError.store(eRoutingNoMemory);
          return false;
        }
        ++stored;
      }
      rec.m_nNumConLinks = uint8(stored);
    }
    if (!arrPathLinks.push_front(rec)) {
      arrPathLinks.clear_failed();
      ROUTING_LOG_E("arrPathLinks.push_back() failed! STL allocation error!");
      m_RoutingInfo.nError.store(eRoutingNoMemory);
      return false;
    }
    if (i > 0 && i + 1 < n) {
      // Progress of the tracing of each half, in steps of ten links: the
      // forward half as phase 1, the backward half as phase 2, each with
      // its own length over half the leg.
      if (i == forwardEnd) {
        lengthSum = 0;
        lastPercent = 0;
      }
      if (m_pProgress && m_pProgress->nCounter < m_pProgress->nPeriod) {
        ++m_pProgress->nCounter;
      } else if (m_pProgress) {
        m_pProgress->nCounter = 0;
        if (m_nLegDistance != 0) {
          lengthSum += cur.nLength;
          int32 percent = TQ7RoundHalfAway(double(lengthSum) / (m_nLegDistance * 0.5) * 100);
          if (percent > 100) percent = 100;
          if (percent < lastPercent) percent = lastPercent;
          lastPercent = percent;
          ReportPhaseProgress(legIndex, i < forwardEnd ? 1 : 2, percent);
        }
      }
    }
    prev = cur;
  }
  return true;
}
