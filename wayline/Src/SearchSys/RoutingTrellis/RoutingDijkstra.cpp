#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"

#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Common/WGS84Utils.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
const uint32 kBit31 = 0x80000000u;
const uint32 kKeepFlags = 0xF0000000u;
const uint32 kUsedFlag = 0x08000000u;
const uint32 kTrafficFlag = 0x10000000u;
const uint32 kTraceLength = 10;

int64 LinkIdOf(uint32 tile, uint32 word) { return int64(uint64(tile) << 32 | (word & 0x7FFFFFFFu)); }
bool KeyBelow(uint32 a, uint32 b) { return int32(a - b) < 0; }
SSetlEdge* Parent(const SSetlEdge* e, bool forward) {
  TEdgeLink p = kEdgeNone;
  uint32 c = 0;
  if (!e->GetState(forward ? 1 : 0, p, c)) return reinterpret_cast<SSetlEdge*>(kEdgeNone);
  return reinterpret_cast<SSetlEdge*>(p);
}
bool IsMissing(const SSetlEdge* p) { return reinterpret_cast<TEdgeLink>(p) == kEdgeNone; }
}  // namespace

// ---- queues -------------------------------------------------------------------------

bool CRoutingDijkstra::HeapPush(tq7std::vector<SQueuedEdge>& q, const SQueuedEdge& e) {
  if (q.size() == q.capacity()) {
    const uint32 n = q.size();
    if (!q.reserve(n < 1000 ? n + (n > 1 ? n : 1) : n + 1000)) return false;
  }
  if (!q.push_back(e)) return false;
  uint32 i = q.size() - 1;
  while (i > 0) {
    const uint32 p = i / 2;
    if (!KeyBelow(q[i].nKey, q[p].nKey)) break;
    const SQueuedEdge t = q[i];
    q[i] = q[p];
    q[p] = t;
    i = p;
  }
  return true;
}

SQueuedEdge CRoutingDijkstra::HeapPop(tq7std::vector<SQueuedEdge>& q) {
  const SQueuedEdge top = q[0];
  q[0] = q[q.size() - 1];
  q.pop_back();
  const uint32 n = q.size();
  uint32 i = 0;
  for (;;) {
    // The root has the single child 1; node i > 0 has 2i and 2i + 1.
    const uint32 l = i == 0 ? 1 : 2 * i, r = i == 0 ? 0 : 2 * i + 1;
    uint32 best = i;
    if (l < n && KeyBelow(q[l].nKey, q[best].nKey)) best = l;
    if (r != 0 && r < n && KeyBelow(q[r].nKey, q[best].nKey)) best = r;
    if (best == i) break;
    const SQueuedEdge t = q[i];
    q[i] = q[best];
    q[best] = t;
    i = best;
  }
  return top;
}

bool CRoutingDijkstra::Push(bool forward, const SQueuedEdge& e) {
  tq7std::vector<SQueuedEdge>& q = m_arrQueue[forward ? 1 : 0];
  if (!HeapPush(q, e)) {
    // A queue that cannot grow would lose the edge: stop instead.
    q.clear_failed();
    ROUTING_LOG_E("Routing: queue growth failed at %d entries, aborting route", int32(q.size()));
    m_pInfo->nError.store(eRoutingNoMemory);
    return false;
  }
  if (q.size() > m_nPeakQueue) m_nPeakQueue = q.size();
  return true;
}

// ---- set-up -------------------------------------------------------------------------

bool CRoutingDijkstra::Init(const TSetup& s) {
  m_pReader = s.reader;
  m_pStart = s.start;
  m_pDest = s.destination;
  m_pPrefs = s.prefs;
  m_pInfo = s.info;
  m_nLeg = s.leg;
  m_pProgress = s.progress;
  m_bMissingTile = s.missingTileFails ? 1 : 0;
  m_pTraffic = s.traffic;
  CWGS84Utils* geo = s.reader ? s.reader->GetWGS84() : nullptr;
  // Half the crow-fly distance at 50 km/h, in sixteenths of a second.
  m_Estimate.Init(s.reader, this, *s.start, *s.destination, s.vehicleType == 2 || s.vehicleType == 3 || s.routeType == 1);
  const double metres =
      geo ? CWGS84Utils::GetSphereDistM(m_Estimate.GetStart(), m_Estimate.GetDestination()) : 0.0;
  m_nExpectedCost = uint32(metres * 0.5 / 1000.0 / 50.0 * 3600.0 * 16.0);
  if (m_nExpectedCost == 0) m_nExpectedCost = 1;
  m_nLargestCost = 0;
  if (m_pProgress) {
    m_pProgress->nPeriod = 1200;
    m_pProgress->nCounter = 0;
    m_pProgress->nPass1Share = 80;
    m_pProgress->nPass2Share = 10;
  }
  m_Levels.Init(*s.start, *s.destination, int32(s.vehicleType), s.reader ? s.reader->GetUpperLevelCount() : 0,
                s.reader);
  m_Restrictions.Init(s.vehicleType, s.routeType, s.departureTime, uint32(metres));
  m_Cost.Init(s.prefs, s.vehicleType, s.routeType, s.traffic, s.roadblocks, s.reader ? s.reader->GetFormatVersion() : 0,
              &m_Restrictions);
  // Alternatives: the count and the caps of the vehicle and route type.
  m_nAltCount = s.alternatives >= 2 ? s.alternatives : 1;
  m_bAltWanted = m_nAltCount > 1 ? 1 : 0;
  AlternativeCaps(s.vehicleType, s.routeType, m_nOwnCostCap, m_nLimitCap);
  // The length cap is set for every vehicle type (the walking types too).
  m_nLengthCap = 300000;
  m_nMarked = 0;
  m_nRejected = 0;
  m_nUFClimbs = 0;
  m_bUFUsable = s.vehicleType != 2 ? 1 : 0;
  if (!m_UF.SetInfo(s.reader)) {
    Fail(eRoutingNoMemory);
    return false;
  }
  m_Table.SetGrowthAllowed(true);
  return true;
}

uint32 CRoutingDijkstra::GetDiffThreshold(uint32 routeLength) const {
  const uint32 p = uint32(uint64(routeLength) * 30 / 100);
  return p < m_nLengthCap ? p : m_nLengthCap;
}

bool CRoutingDijkstra::Fail(uint32 code) {
  m_pInfo->nError.store(code);
  return false;
}

bool CRoutingDijkstra::ReadLink(uint32 tile, uint32 word, TLinkRoutingData& out) const {
  return m_pReader && m_pReader->ReadLinkRouteData(&out, LinkIdOf(tile, word), nullptr);
}

bool CRoutingDijkstra::ComputeRoute() {
  if (!m_pInfo || !m_pReader || !m_pStart || !m_pDest) return false;
  m_bToggle = 1;
  m_Table.SetInitialSize(m_Levels.GetSettleLimit());
  m_Table.SetLoadFactor(0.7);
  if (!m_Table.MoveToNextHT()) {
    ROUTING_LOG_E("Not enough memory for route, aborting operation");
    return Fail(eRoutingNoMemory);
  }
  m_pInfo->nError.store(eRoutingOk);
  if (!InsertInitialEdges()) {
    ROUTING_LOG_E("Inserting initial edges failed, aborting routing");
    return false;
  }
  if (!DoDijkstra()) return false;
  return PrepareCandidates();
}

// ---- initial edges ------------------------------------------------------------------

bool CRoutingDijkstra::CheckSameLinkWaypoints() {
  m_bSharedLinkMeeting = 1;
  if (m_pStart->m_nLinkId != m_pDest->m_nLinkId || m_pStart->m_nLinkTileId != m_pDest->m_nLinkTileId) return true;
  if (m_Cost.GetVehicleType() == 2) return true;
  if (!ReadLink(uint32(m_pStart->m_nLinkTileId), uint32(m_pStart->m_nLinkId), m_Link)) return false;
  const double a = m_pStart->m_nDistFromStart, b = m_pDest->m_nDistFromStart;
  const uint8 w = m_Restrictions.GetOneWay(m_Link);
  if ((a < b && w == 2) || (a >= b && w == 1)) m_bSharedLinkMeeting = 0;
  return true;
}

bool CRoutingDijkstra::ReadWaypointLink(const TWayPoint& wp, uint16& flags) {
  flags = 0;
  if (!ReadLink(uint32(wp.m_nLinkTileId), uint32(wp.m_nLinkId), m_Link)) return false;
  const CRoutingCostModel::TAccess a = m_Cost.GetAccessFlags(m_Link);
  if (a.lacksAccess) flags |= 7;
  if (a.restricted) flags |= 2;
  if (a.avoided) flags |= 4;
  return true;
}

bool CRoutingDijkstra::InsertInitialEdge(bool forward, const TWayPoint& wp, bool along, uint16 flags) {
  int32 traffic = -1;
  const uint32 full = m_Cost.GetLinkCost(m_Link, along, traffic, forward, false);
  const bool toEnd = forward == along;
  const double total = wp.m_nDistTotal;
  const double part = total > 0 ? (toEnd ? wp.m_nDistToEnd : wp.m_nDistFromStart) / total : 0.0;
  SQueuedEdge e;
  e.nCost = uint32(double(full) * part);
  e.nKey = e.nCost;
  e.nTileId = uint32(wp.m_nLinkTileId);
  e.nLink = (uint32(wp.m_nLinkId) & 0x7FFFFFFFu) | (along ? kBit31 : 0);
  e.nFlags = flags;
  e.nClass = m_Link.uiLayer;
  return Push(forward, e);
}

void CRoutingDijkstra::QueueWaypoint(bool forward, const TWayPoint& wp, uint8 dir, uint16 flags) {
  const bool walking = !m_bUFUsable;
  if (dir < 2 || walking) InsertInitialEdge(forward, wp, true, flags);
  if (walking || dir == 0 || dir == 2) InsertInitialEdge(forward, wp, false, flags);
}

bool CRoutingDijkstra::InsertInitialEdges() {
  uint16 flags = 0;
  if (!CheckSameLinkWaypoints() || !ReadWaypointLink(*m_pStart, flags)) return false;
  QueueWaypoint(true, *m_pStart, m_pInfo->nStartDir, flags);
  m_pInfo->bStartRestricted = (flags & 7) ? 1 : 0;
  m_pInfo->bStartLinkBit4 = (m_Link.wAttributes & 0x0010) ? 1 : 0;
  if (!ReadWaypointLink(*m_pDest, flags)) return false;
  QueueWaypoint(false, *m_pDest, m_pInfo->nDestDir, flags);
  m_pInfo->bDestRestricted = (flags & 7) ? 1 : 0;
  return m_pInfo->nError.load() == eRoutingOk;
}

// ---- main loop ----------------------------------------------------------------------

bool CRoutingDijkstra::DoDijkstra() {
  tq7std::vector<SQueuedEdge>& fq = m_arrQueue[1];
  tq7std::vector<SQueuedEdge>& bq = m_arrQueue[0];
  bool byRule = false;
  while (fq.size() > 0 && bq.size() > 0) {
    bool forward = m_bToggle != 0;
    const bool fReached = m_nForwardBound != kNone && fq[0].nKey >= m_nForwardBound;
    const bool bReached = m_nBackwardBound != kNone && bq[0].nKey >= m_nBackwardBound;
    if (m_nForwardBound != kNone && fReached != bReached) forward = !fReached;
    m_bToggle = forward ? 0 : 1;
    if (m_bMissingTile && m_nRejected > 0) return Fail(eRoutingTileMissing);
    if (fReached && bReached) {
      byRule = true;
      break;
    }
    const SQueuedEdge q = HeapPop(m_arrQueue[forward ? 1 : 0]);
    SSetlEdge* settled = nullptr;
    if (SettleLink(forward, q, settled) && settled && settled->IsExtended()) {
      const SSetlEdgeExt* x = settled->Ext();
      if ((forward ? x->backwardCost : x->forwardCost) < kTrellisImpassable) OnMeet(settled);
    }
    if (m_pInfo->bUserExit.load()) m_pInfo->nError.store(eRoutingCancelledTrellis);
    if (m_pInfo->nError.load() != eRoutingOk) return false;
  }
  if (!byRule && m_arrCandidates.size() == 0)
    m_pInfo->nError.store(m_nRejected ? eRoutingTileMissing : eRoutingNoRoute);
  if (m_pInfo->nError.load() != eRoutingOk) return false;
  if (m_arrCandidates.size() > 0) return true;
  ROUTING_LOG_E("Routing: No Path Found");
  return Fail(eRoutingNoRoute);
}

void CRoutingDijkstra::ReportProgress(uint32 cost) {
  TRoutingProgress* pr = m_pProgress;
  if (!pr) return;
  if (++pr->nCounter < pr->nPeriod) return;
  pr->nCounter = 0;
  if (cost <= m_nLargestCost) return;
  m_nLargestCost = cost;
  if (cost > m_nExpectedCost || !pr->pListener || !pr->nSearchShare || !pr->nPairs) return;
  const uint32 percent = uint32(double(cost) / m_nExpectedCost * 100.0);
  const double share = double(pr->nSearchShare) / pr->nPairs;
  const int32 value = TQ7RoundHalfAway(m_nLeg * share + (percent % 100) * share / 100.0);
  pr->pListener->SetProgress(value < int32(pr->nSearchShare) ? value : int32(pr->nSearchShare));
}

// ---- settling -----------------------------------------------------------------------

bool CRoutingDijkstra::SettleLink(bool forward, const SQueuedEdge& q, SSetlEdge*& settled) {
  settled = nullptr;
  const bool walking = IsPedestrian();
  // 1. Limits and the upper-level pre-check.
  if (!walking && m_Levels.IsRefused(forward, q.nClass)) return false;
  const bool ufTile = m_pReader->IsUpperLevelTile(q.nTileId);
  if (ufTile && m_Table.GetChunkCount()) {
    const SSetlEdge* e = m_Table.Find(q.nTileId, q.nLink);
    if (e && e->GetCost(forward ? 1 : 0) <= q.nCost) return false;
  }
  // 2. The link record.
  if (!ReadLink(q.nTileId, q.nLink, m_Link)) return false;
  if (m_Link.dwLinkOffset == 0x7FFFFFFFu) {
    ++m_nRejected;
    return false;
  }
  m_Levels.CountSettled(forward, q.nClass);
  ReportProgress(q.nCost);
  // 3. Upper-level links known invalid or with components out of reach.
  if (ufTile && !m_UF.VerifyUFLink(m_Link, true)) {
    ++m_nRejected;
    return false;
  }
  // 4. The side the link was entered from, and the driving direction.
  bool enteredAlong = false;
  int32 connected = -1;
  if (!q.predecessor) {
    enteredAlong = forward ? (q.nLink & kBit31) != 0 : (q.nLink & kBit31) == 0;
  } else if (ufTile && (!m_pReader->IsUpperLevelTile(q.predecessor->nTileId) ||
                        (q.predecessor->nLink & 3) != (q.nLink & 3))) {
    // Entered from another network level: the climb gave the direction.
    enteredAlong = (q.nLink & kBit31) != 0;
  } else {
    const uint32 pTile = q.predecessor->nTileId, pWord = q.predecessor->nLink & 0x7FFFFFFFu;
    for (uint32 k = 0; k < m_Link.arrConnected.size(); ++k) {
      const TConnectedLink& c = m_Link.arrConnected[k];
      if (uint32(uint64(c.nLinkId) >> 32) == pTile && (uint32(c.nLinkId) & 0x7FFFFFFFu) == pWord) {
        connected = int32(k);
        enteredAlong = k < m_Link.nConnectedAtStart;
        break;
      }
    }
    // A turn back on the same link (a dead end) keeps the flipped direction
    // it was queued with, in either search.
    if (connected < 0)
      enteredAlong = (pTile == q.nTileId && pWord == (q.nLink & 0x7FFFFFFFu))
                         ? ((q.nLink & kBit31) != 0) == forward
                         : false;
  }
  SQueuedEdge edge = q;
  edge.nLink = (q.nLink & 0x7FFFFFFFu) | (enteredAlong == forward ? kBit31 : 0);
  const bool along = (edge.nLink & kBit31) != 0;
  // 5. Costs.
  uint32 cost = q.nCost;
  if (!q.predecessor) {
    m_nOwnCost = q.nCost;
  } else {
    int32 traffic = -1;
    m_nOwnCost = m_Cost.GetLinkCost(m_Link, along, traffic, forward);
    cost = q.nCost + m_nOwnCost;
    if (m_Cost.HasTraffic() && m_pTraffic) {
      const SSetlEdge* p = q.predecessor;
      const int32 pt = m_pTraffic->GetSpeed(p->nLink & 0x7FFFFFFFu, p->nTileId, (p->nLink & kBit31) != 0, 0xFF, 1);
      const bool flag = forward ? (m_Link.uiLayer == 0 || m_Link.dwLinkOffset != m_Link.dwRequestedWord)
                                : (p->nFlags & kTrafficFlag) != 0;
      cost += m_Cost.GetTrafficTransitionPenalty(pt, traffic, forward, flag);
    }
  }
  // 6. Turn cost charged at settling (backward turns, ferry boarding).
  const uint32 settleTurn =
      connected >= 0 ? m_Cost.GetSettleTurnCost(forward, &m_Link.arrConnected[uint32(connected)], (q.nFlags & 8) != 0,
                                                 CRoutingCostModel::IsFerry(m_Link))
                     : 0;
  // 7.
  m_Restrictions.SetElapsedCost(forward, q.nCost);
  // 8. One-way and access stretches.
  uint16 passed = 0;
  if (!walking) {
    if (m_Cost.IsWrongWay(forward, m_Link, enteredAlong)) return false;
    const CRoutingCostModel::TAccess a = m_Cost.GetAccessFlags(m_Link);
    if (a.lacksAccess) {
      if (!(q.nFlags & 1)) return false;
      passed = uint16(q.nFlags & 7);
    } else {
      if (a.restricted) {
        if (!(q.nFlags & 2)) return false;
        passed |= 2;
      }
      if (a.avoided) {
        if (!(q.nFlags & 4)) return false;
        passed |= 4;
      }
    }
  }
  // 9.
  SSetlEdge* entry = nullptr;
  const uint32 total = cost + settleTurn;
  if (!CreateSetlEdge(forward, edge, entry, total)) return false;
  settled = entry;
  // 10. Stored, never expanded.
  if (total > m_nLinkCostCutoff) return true;
  // 11.
  ExpandLink(forward, edge, entry, enteredAlong, passed, settleTurn);
  return true;
}

bool CRoutingDijkstra::CreateSetlEdge(bool forward, const SQueuedEdge& q, SSetlEdge*& entry, uint32 cost) {
  bool found = false;
  entry = m_Table.FindOrInsert(q.nTileId, q.nLink, found);
  if (!entry) {
    ROUTING_LOG_E("Failed To Insert Edge - Aborting route");
    const tq7Api::IRoutePreferences* o = m_pPrefs ? m_pPrefs->pOptions : nullptr;
    Fail(IsPedestrian() ? eRoutingGaveUp : (o && o->GetAvoidMotorways()) ? eRoutingTableFull2 : eRoutingTableFull);
    return false;
  }
  const int32 d = forward ? 1 : 0;
  if (found && entry->GetCost(d) <= cost) return false;
  const TEdgeLink parent = reinterpret_cast<TEdgeLink>(q.predecessor);
  const uint32 keep = entry->nFlags & kKeepFlags;
  // Inline costs keep 24 bits; anything above is never expanded anyway.
  const uint32 inlineCost = cost > SSetlEdge::kCostMask ? SSetlEdge::kCostMask : cost;
  const uint32 otherInline = forward ? SSetlEdge::kBackwardInline : SSetlEdge::kForwardInline;
  if (SSetlEdgeExt* x = entry->Ext()) {
    (forward ? x->forwardPredecessor : x->backwardPredecessor) = parent;
    (forward ? x->forwardCost : x->backwardCost) = cost;
  } else if (found && (entry->nFlags & otherInline)) {
    SSetlEdgeExt ext;
    const TEdgeLink otherParent = entry->state;
    const uint32 otherCost = entry->nFlags & SSetlEdge::kCostMask;
    ext.forwardPredecessor = forward ? parent : otherParent;
    ext.backwardPredecessor = forward ? otherParent : parent;
    ext.forwardCost = forward ? cost : otherCost;
    ext.backwardCost = forward ? otherCost : cost;
    ext.linkCost = 0;
    ext.chainIndex = 0;
    if (!m_extPool.push_back(ext)) {
      m_extPool.clear_failed();
      ROUTING_LOG_E("Routing: edge extension store full, aborting route");
      Fail(eRoutingNoMemory);
      return false;
    }
    entry->state = reinterpret_cast<TEdgeLink>(&m_extPool.back());
    entry->nFlags = keep | SSetlEdge::kExtended;
  } else {
    entry->state = parent;
    entry->nFlags = keep | inlineCost | (forward ? SSetlEdge::kForwardInline : SSetlEdge::kBackwardInline);
  }
  if (SSetlEdgeExt* x = entry->Ext()) x->linkCost = m_nOwnCost;
  if (!(m_Link.uiLayer != 0 && m_Link.dwLinkOffset == m_Link.dwRequestedWord)) entry->nFlags |= kTrafficFlag;
  return true;
}

void CRoutingDijkstra::ExpandLink(bool forward, const SQueuedEdge& q, SSetlEdge* entry, bool enteredAlong,
                                  uint16 flags, uint32 settleTurn) {
  // 1. The searches have met here.
  if (q.predecessor && entry->GetCost(forward ? 0 : 1) != kNone && CheckMeetRestrictions(entry)) return;
  // 2.
  m_Restrictions.PairOpposite(m_Link);
  // 3. Sides: the one-way rule, then away from the side entered.
  bool startSide = true, endSide = true;
  m_Cost.GetExpandSides(forward, m_Link, startSide, endSide);
  if (enteredAlong)
    startSide = false;
  else
    endSide = false;
  // 4. Onto the upper level.
  QueueUFLink(forward, q, enteredAlong, settleTurn);
  if (m_pInfo->nError.load() != eRoutingOk) return;
  // 5.
  if (!startSide && !endSide) return;
  // 6. The neighbours.
  const uint16 out = uint16((flags & 0xFF) | (CRoutingCostModel::IsFerry(m_Link) ? 8 : 0));
  const uint32 nStart = m_Link.nConnectedAtStart;
  const uint32 n = m_Link.arrConnected.size();
  // Copies: queuing may read restriction entries of this record only.
  const TLinkRoutingData& link = m_Link;
  bool any = false;
  if (startSide)
    for (uint32 k = 0; k < nStart && k < n; ++k) {
      any = true;
      if (!QueueLink(forward, entry, out, link.arrConnected[k], true, 0) && m_pInfo->nError.load()) return;
    }
  if (endSide)
    for (uint32 k = nStart; k < n; ++k) {
      any = true;
      if (!QueueLink(forward, entry, out, link.arrConnected[k], false, 0) && m_pInfo->nError.load()) return;
    }
  // 7. A dead end near the start of a direction: turn back on the link.
  const TDirectionLevels& rec = m_Levels.Record(forward);
  if (!any && q.predecessor && m_arrQueue[forward ? 1 : 0].size() <= 10 &&
      rec.arrCounts[TDirectionLevels::kTotal] <= 99) {
    TConnectedLink self;
    self.nLinkId = int64(uint64(q.nTileId) << 32 | ((q.nLink ^ kBit31)));
    self.uiLayer = m_Link.uiLayer;
    self.nTurnTime = kUTurnSeconds;
    QueueLink(forward, entry, out, self, (q.nLink & kBit31) == 0, kUTurnCost);
  }
}

bool CRoutingDijkstra::CheckTurnRestrictions(bool forward, SSetlEdge* entry, uint16 flags, const TConnectedLink& n,
                                             uint32& extra) {
  if ((flags & 1) || IsPedestrian()) return true;
  const uint32 tile = uint32(uint64(n.nLinkId) >> 32), word = uint32(n.nLinkId);
  for (const TRestrictionEntry& e : m_Link.arrRestrictions) {
    if (e.wFlags & eRestrMultiLink) m_Restrictions.NoteMultiLink(uint32(e.wFlags >> 12));
    if (!m_Restrictions.Matches(e, tile, word, forward, entry, forward, nullptr, 0, false)) continue;
    if (!m_Restrictions.IsActive(e)) continue;
    if (e.wFlags & eRestrPenalty)
      extra += kPenaltyCost;
    else
      return false;
  }
  return true;
}

bool CRoutingDijkstra::QueueLink(bool forward, SSetlEdge* entry, uint16 flags, const TConnectedLink& n, bool atStart,
                                 uint32 extra) {
  if (!IsPedestrian() && m_Levels.IsRefused(forward, n.uiLayer)) return false;
  if (!CheckTurnRestrictions(forward, entry, flags, n, extra)) return false;
  const uint32 parentCost = entry->GetCost(forward ? 1 : 0);
  SQueuedEdge e;
  e.nCost = extra + parentCost + m_Cost.GetQueueTurnCost(forward, n);
  e.nKey = m_Estimate.EstimateLink(forward ? 1 : 0, m_Link, e.nCost, !atStart);
  e.nTileId = uint32(uint64(n.nLinkId) >> 32);
  e.nLink = uint32(n.nLinkId);
  e.predecessor = entry;
  e.nFlags = flags;
  e.nClass = n.uiLayer;
  return Push(forward, e);
}

bool CRoutingDijkstra::QueueUFLink(bool forward, const SQueuedEdge& q, bool enteredAlong, uint32 extra) {
  const uint32 r = q.nClass;
  if (r > 5 || !q.predecessor || (q.nFlags & 7) || !m_Levels.IsUFEnabled() || IsPedestrian()) return false;
  if (int32(m_Levels.Record(forward).nSwitchMark) > int32(255 - r)) return false;
  // the upper-level link that contains this one (the parent link the map
  // reader decodes), in the upper-level tile over the link's tile
  if (m_Link.dwUFIndex == 0xFFFFFFFFu) return false;
  const uint64 uf = uint64(m_pReader->GetUFTileId(m_Link.nTileId)) << 32 | (m_Link.dwUFIndex & 0x7FFFFFFFu);
  bool entersAlong = false, connected = false;
  if (!m_UF.GetLinkUFRelationship(m_Link, enteredAlong, uf, entersAlong, connected) || !connected) return false;
  if (!m_UF.VerifyUFLink()) return false;
  const TLinkRoutingData& u = m_UF.GetUFLinkRecord();
  SQueuedEdge e;
  e.nKey = q.nKey;
  e.nCost = q.nCost + extra;
  e.nTileId = u.nTileId;
  // the upper-level link's id (its record holds its composed offset)
  e.nLink = (u.dwRequestedWord & 0x7FFFFFFFu) | (entersAlong ? kBit31 : 0);
  e.predecessor = q.predecessor;  // the UF link takes the detailed link's place
  e.nFlags = uint16(q.nFlags & 7);
  e.nClass = m_UF.GetUFRoadClass();
  ++m_nUFClimbs;
  return Push(forward, e);
}

// ---- meeting collector --------------------------------------------------------------

uint32 CRoutingDijkstra::TotalOf(const SSetlEdge* e) const {
  const SSetlEdgeExt* x = e->Ext();
  if (!x) return kNone;
  return x->forwardCost + x->backwardCost - x->linkCost;
}

bool CRoutingDijkstra::OnMeet(SSetlEdge* entry) {
  const SSetlEdgeExt* x = entry->Ext();
  if (!x) return false;
  if (!m_bSharedLinkMeeting && x->forwardPredecessor == kEdgeRoot && x->backwardPredecessor == kEdgeRoot) return false;
  uint32 total = TotalOf(entry);
  if (x->forwardPredecessor == kEdgeRoot && x->backwardPredecessor == kEdgeRoot) {
    // Both initial edges: the two parts overlap by the whole link, so the
    // link's full cost comes off (the own cost is only the latest part);
    // parts that do not overlap (the direction leads away) are no route.
    TLinkRoutingData link;
    int32 traffic = -1;
    if (!ReadLink(entry->nTileId, entry->nLink, link)) return false;
    const uint32 full = m_Cost.GetLinkCost(link, (entry->nLink & kBit31) != 0, traffic, true, false);
    const uint64 sum = uint64(x->forwardCost) + x->backwardCost;
    if (sum < full) return false;
    total = uint32(sum - full);
  }
  if (total >= m_nTotalLimit) return false;
  const bool best = total <= m_nBestTotal;
  if (!best && !m_bAltWanted) return false;
  if (!CheckMeetRestrictions(entry)) return false;
  SMeetCandidate c;
  c.nTileId = entry->nTileId;
  c.nLink = entry->nLink;
  c.nTotal = total;
  if (!m_arrCandidates.push_back(c)) {
    m_arrCandidates.clear_failed();
    ROUTING_LOG_E("Routing: meeting list full, aborting route");
    return Fail(eRoutingNoMemory);
  }
  if (best) UpdateBounds(entry, total);
  return true;
}

bool CRoutingDijkstra::CheckMeetRestrictions(SSetlEdge* entry) {
  if (entry == m_pLastTested) return m_bLastTestResult;
  m_pLastTested = entry;
  m_bLastTestResult = true;
  // The trace: forward chain (nearest last), the entry, the backward chain.
  SSetlEdge* trace[2 * kTraceLength + 1];
  uint32 n = 0;
  SSetlEdge* fwd[kTraceLength];
  uint32 nf = 0;
  for (SSetlEdge* p = Parent(entry, true); nf < kTraceLength && p && !IsMissing(p); p = Parent(p, true)) fwd[nf++] = p;
  for (uint32 i = nf; i-- > 0;) trace[n++] = fwd[i];
  const uint32 at = n;
  trace[n++] = entry;
  uint32 nb = 0;
  for (SSetlEdge* p = Parent(entry, false); nb < kTraceLength && p && !IsMissing(p); p = Parent(p, false), ++nb)
    trace[n++] = p;
  uint32 positions = m_Restrictions.GetLongestMultiLink() + 1;
  if (positions > kTraceLength) positions = kTraceLength;
  TLinkRoutingData link;
  for (uint32 i = at; i < n && i < at + positions; ++i) {
    if (i + 1 >= n) break;
    const SSetlEdge* cur = trace[i];
    const SSetlEdge* next = trace[i + 1];
    if (!ReadLink(cur->nTileId, cur->nLink, link)) continue;
    // Elements before the current one, nearest first.
    const SSetlEdge* before[2 * kTraceLength + 1];
    uint32 nBefore = 0;
    for (uint32 j = i; j-- > 0;) before[nBefore++] = trace[j];
    for (const TRestrictionEntry& e : link.arrRestrictions) {
      if (m_Restrictions.Matches(e, next->nTileId, next->nLink, true, nullptr, true, before, nBefore, false)) {
        m_bLastTestResult = false;
        return false;
      }
    }
  }
  return true;
}

void CRoutingDijkstra::UpdateBounds(SSetlEdge* entry, uint32 total) {
  if (total < m_nBestTotal) m_nBestTotal = total;
  TLinkRoutingData link;
  uint32 a = 0, b = 0;
  if (!ReadLink(entry->nTileId, entry->nLink, link) || !m_Estimate.EstimateEdge(*entry, a, b)) return;
  const uint32 seconds = m_Cost.IsDistanceMode() ? m_nBestTotal : m_nBestTotal / 16;
  const uint32 p = m_Estimate.GetDetourPercent(seconds, link);
  const uint32 fb = CRutCostEstimator::Bound(a, p), bb = CRutCostEstimator::Bound(b, p);
  if (fb < m_nForwardBound) m_nForwardBound = fb;
  if (bb < m_nBackwardBound) m_nBackwardBound = bb;
}

// ---- routes -------------------------------------------------------------------------

void CRoutingDijkstra::AlternativeCaps(uint32 vehicleType, uint32 routeType, uint32& ownCostCap, uint32& limitCap) {
  const bool vehicle = vehicleType != 2 && vehicleType != 3;
  const bool fastest = routeType == 0;
  ownCostCap = vehicle ? (fastest ? 172800 : 300000) : 2000;
  limitCap = vehicle ? (fastest ? 28800 : 10000) : 5000;
}

void CRoutingDijkstra::AlternativeLimits(uint32 b, uint32 ownCostCap, uint32 limitCap, uint32& minOwnCost,
                                         uint32& firstLimit, uint32& laterLimit) {
  const uint32 own = uint32(uint64(b) * 30 / 100), later = uint32(uint64(b) * 10 / 100),
               first = uint32(uint64(b) * 20 / 100);
  minOwnCost = own < ownCostCap ? own : ownCostCap;
  laterLimit = b + (later < limitCap ? later : limitCap);
  firstLimit = b + (first < limitCap ? first : limitCap);
}

bool CRoutingDijkstra::PrepareCandidates() {
  const uint32 n = m_arrCandidates.size();
  if (n == 0) return false;
  // Ascending totals (insertion into a sorted copy keeps equal totals in
  // meeting order).
  tq7std::vector<SMeetCandidate> sorted;
  if (!sorted.reserve(n)) return Fail(eRoutingNoMemory);
  for (uint32 i = 0; i < n; ++i) {
    const SMeetCandidate c = m_arrCandidates[i];
    uint32 at = sorted.size();
    sorted.push_back(c);
    while (at > 0 && sorted[at - 1].nTotal > c.nTotal) {
      sorted[at] = sorted[at - 1];
      --at;
    }
    sorted[at] = c;
  }
  m_arrCandidates.clear();
  for (uint32 i = 1; i < n; ++i) m_arrCandidates.push_back(sorted[i]);
  AlternativeLimits(sorted[0].nTotal, m_nOwnCostCap, m_nLimitCap, m_nMinOwnCost, m_nFirstLimit, m_nLaterLimit);
  m_pBestEdge = m_Table.Find(sorted[0].nTileId, sorted[0].nLink);
  return m_pBestEdge != nullptr;
}

uint32 CRoutingDijkstra::GetOwnCost(const SSetlEdge* entry) const {
  uint32 parts[2] = {0, 0};
  for (int32 d = 0; d < 2; ++d) {
    const uint32 c = entry->GetCost(d);
    uint32 marked = 0;
    for (const SSetlEdge* p = entry; p && !IsMissing(p); p = Parent(p, d == 1)) {
      if (p->nFlags & kUsedFlag) {
        marked = p->GetCost(d);
        break;
      }
    }
    parts[d] = c - marked;
  }
  const SSetlEdgeExt* x = entry->Ext();
  const uint32 sum = parts[0] + parts[1];
  if (!x) return sum;
  return sum > x->linkCost ? sum - x->linkCost : 0;
}

SSetlEdge* CRoutingDijkstra::NextAlternative() {
  while (m_arrCandidates.size() > 0) {
    const SMeetCandidate c = m_arrCandidates[0];
    m_arrCandidates.erase(0u);
    SSetlEdge* e = m_Table.Find(c.nTileId, c.nLink);
    if (!e) continue;
    const uint32 t = TotalOf(e);
    if (t > (m_nMarked < 2 ? m_nFirstLimit : m_nLaterLimit)) return nullptr;
    if (GetOwnCost(e) >= m_nMinOwnCost) return e;
  }
  return nullptr;
}

bool CRoutingDijkstra::MarkWithFlag(SSetlEdge* entry) {
  for (int32 d = 1; d >= 0; --d) {
    for (SSetlEdge* p = d == 1 ? entry : Parent(entry, false); p; p = Parent(p, d == 1)) {
      if (IsMissing(p) || p->GetCost(d) == kNone) {
        ROUTING_LOG_E(d ? "Found edge which meets but has no forward parent"
                        : "Found edge which meets but has no back parent");
        return false;
      }
      if (p != entry && (p->nFlags & kUsedFlag)) break;
      p->nFlags |= kUsedFlag;
    }
  }
  return true;
}

void CRoutingDijkstra::MarkRouteUsed() {
  if (!m_pLastGiven) return;
  MarkWithFlag(m_pLastGiven);
  ++m_nMarked;
}

bool CRoutingDijkstra::Compose(SSetlEdge* m, tq7std::deque<SPathEdgeInf>& out) {
  out.clear();
  uint32 c = m->GetCost(1);
  for (SSetlEdge* p = Parent(m, true); p; p = Parent(p, true)) {
    if (IsMissing(p)) {
      m_pInfo->nError.store(eRoutingCancelled);
      ROUTING_LOG_E("Loop in trace - Aborting route");
      return false;
    }
    SPathEdgeInf e;
    e.nTileId = p->nTileId;
    e.nLink = p->nLink;
    e.nCostStep = c - p->GetCost(1);
    c = p->GetCost(1);
    if (!out.push_front(e)) return Fail(eRoutingNoMemory);
  }
  c = m->GetCost(0);
  for (SSetlEdge* e = m; e; e = Parent(e, false)) {
    if (IsMissing(e)) return false;
    SPathEdgeInf step;
    step.nTileId = e->nTileId;
    step.nLink = e->nLink;
    step.nCostStep = c - e->GetCost(0);
    c = e->GetCost(0);
    if (!out.push_back(step)) return Fail(eRoutingNoMemory);
  }
  if (out.size() == 1 && !out.push_back(out[0])) return Fail(eRoutingNoMemory);
  return true;
}

bool CRoutingDijkstra::GetRouteEdges(bool best, tq7std::deque<SPathEdgeInf>& out) {
  SSetlEdge* m = best ? m_pBestEdge : NextAlternative();
  m_pLastGiven = m;
  if (!m) return false;
  return Compose(m, out);
}
