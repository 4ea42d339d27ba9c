/*
 * Finds a route by growing one search from the start and one from the destination until they meet,
 * then reads routes back from the predecessor links. Init must succeed before ComputeRoute, which
 * queues the waypoint links, runs the loop and prepares the alternatives; GetRouteEdges then gives
 * one route per call. A queued edge becomes a label in a settled-edge table used by both
 * directions, and its neighbours go back into that direction's queue. m_Link is a shared scratch
 * record: settling fills it, and the expansion that follows relies on it. Fatal errors travel
 * through m_pInfo->nError, since many methods also return false for an ordinary refusal.
 */
#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"

#include "SearchSys/RoutingTrellis/SetlEdgeChain.h"

#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Common/WGS84Utils.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
// The top bit of a link word is the driving direction, set for along the link, while the lower 31
// bits name the link. The two directions of one link are therefore separate edges in the queues
// and in the table.
const uint32 kBit31 = 0x80000000u;
const uint32 kKeepFlags = 0xF0000000u;
const uint32 kTrafficFlag = 0x10000000u;
using trellis::IsMissing;
using trellis::LinkIdOf;
using trellis::Parent;

// The signed difference keeps the order right across a wrap of the 32-bit key: 0xFFFFFFFF against
// 1 gives -2, so it counts as below. This holds only while two keys in a queue differ by less than
// 2^31.
bool KeyBelow(uint32 a, uint32 b) { return int32(a - b) < 0; }
}  // namespace

// ---- queues -------------------------------------------------------------------------

bool CRoutingDijkstra::HeapPush(tq7std::vector<SQueuedEdge>& q, const SQueuedEdge& e) {
  // Room is made before the push so that a failed growth leaves the heap as it was. Capacity
  // doubles below 1000 entries and then grows by 1000: 600 becomes 1200, 1200 becomes 2200.
  if (q.size() == q.capacity()) {
    const uint32 n = q.size();
    if (!q.reserve(n < 1000 ? n + (n > 1 ? n : 1) : n + 1000)) return false;
  }
  if (!q.push_back(e)) return false;
  uint32 i = q.size() - 1;
  while (i > 0) {
    // This layout gives the root one child: node 1 hangs under 0, nodes 2 and 3 under 1, nodes 4
    // and 5 under 2. HeapPop computes its children from the same scheme, so the two must change
    // together.
    const uint32 p = i / 2;
    if (!KeyBelow(q[i].nKey, q[p].nKey)) break;
    const SQueuedEdge t = q[i];
    q[i] = q[p];
    q[p] = t;
    i = p;
  }
  return true;
}

// The queue must not be empty, because q[0] is read at once; DoDijkstra checks both sizes before
// each pop. The last entry moves to the root and sinks past smaller children.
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

// False means the search cannot go on, and nError is then already set. Callers that ignore the
// result must look at nError later, as InsertInitialEdges does.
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
  // Each search is expected to cover about half the way. For 10 km that is 5 km at 50 km/h, or 360
  // seconds, which gives 5760.
  m_nExpectedCost = uint32(metres * 0.5 / 1000.0 / 50.0 * 3600.0 * 16.0);
  // ReportProgress divides by this value, and waypoints at the same place, or a missing reader,
  // would give zero.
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
  // Alternatives: the count, the caps of the fastest route, the vehicles'
  // cost mode; the generator reads the table and the collector's candidates.
  const bool vehicle = s.vehicleType != 2 && s.vehicleType != 3;
  m_AltGen.Init(s.alternatives, s.routeType == 0, vehicle ? 1 : 0);
  // A table handed in by the caller is used in place of the own one. Either way it is reset here,
  // so labels of an earlier search do not survive Init.
  m_pTable = s.table ? s.table : &m_OwnTable;
  m_pTable->Reset();
  m_Chains.Bind(s.reader, this, const_cast<TRoutePreferences*>(s.prefs), m_pTable, &m_arrQueue[1], &m_arrQueue[0],
                this);
  m_AltGen.SetSearchData(m_pTable, &m_Meet);
  m_Meet.Init(s.reader, &m_AltGen, &m_Restrictions, &m_Estimate, &m_Cost);
  m_pLastGiven = nullptr;
  m_nRejected = 0;
  m_nUFClimbs = 0;
  // Cleared for pedestrians only. QueueWaypoint reads it as its walking test.
  m_bUFUsable = s.vehicleType != 2 ? 1 : 0;
  if (!m_UF.SetInfo(s.reader)) {
    Fail(eRoutingNoMemory);
    return false;
  }
  m_pTable->SetGrowthAllowed(true);
  return true;
}

bool CRoutingDijkstra::Fail(uint32 code) {
  m_pInfo->nError.store(code);
  return false;
}

bool CRoutingDijkstra::ReadLink(uint32 tile, uint32 word, TLinkRoutingData& out) const {
  return m_pReader && m_pReader->ReadLinkRouteData(&out, LinkIdOf(tile, word), nullptr);
}

// The settled-edge table, sized for the links the search may settle, gets its
// first chunk before anything is inserted.
bool CRoutingDijkstra::InitMembers() {
  m_pTable->SetInitialSize(m_Levels.GetSettleLimit());
  m_pTable->SetLoadFactor(0.7);
  if (m_pTable->MoveToNextHT()) return true;
  ROUTING_LOG_E("Not enough memory for route, aborting operation");
  return Fail(eRoutingNoMemory);
}

bool CRoutingDijkstra::ComputeRoute() {
  if (!m_pInfo || !m_pReader || !m_pStart || !m_pDest) return false;
  m_bToggle = 1;
  if (!InitMembers()) return false;
  // The error is cleared after InitMembers, which reports its own failure, and before the initial
  // edges, whose queue failures must stay visible to the loop.
  m_pInfo->nError.store(eRoutingOk);
  if (!InsertInitialEdges()) {
    ROUTING_LOG_E("Inserting initial edges failed, aborting routing");
    return false;
  }
  if (!DoDijkstra()) return false;
  return m_AltGen.GenerateRoutes_Start();
}

// ---- initial edges ------------------------------------------------------------------

bool CRoutingDijkstra::CheckSameLinkWaypoints() {
  // With both waypoints on one link the searches could meet there at once. That is forbidden when
  // the one-way state runs against the needed direction: start at 30 m, destination at 80 m and
  // state 2 force a way round. Equal distances are treated like a start beyond the destination.
  // Pedestrians skip the test.
  m_Meet.SetSharedLinkMeeting(true);
  if (m_pStart->m_nLinkId != m_pDest->m_nLinkId || m_pStart->m_nLinkTileId != m_pDest->m_nLinkTileId) return true;
  if (m_Cost.GetVehicleType() == 2) return true;
  if (!ReadLink(uint32(m_pStart->m_nLinkTileId), uint32(m_pStart->m_nLinkId), m_Link)) return false;
  const double a = m_pStart->m_nDistFromStart, b = m_pDest->m_nDistFromStart;
  const uint8 w = m_Restrictions.GetOneWay(m_Link);
  if ((a < b && w == 2) || (a >= b && w == 1)) m_Meet.SetSharedLinkMeeting(false);
  return true;
}

// Leaves the waypoint's record in m_Link, where InsertInitialEdge expects it. The flags are passes
// for the stretch the waypoint stands on: 1 for no access, 2 for restricted, 4 for avoided. A link
// without access grants all three.
bool CRoutingDijkstra::ReadWaypointLink(const TWayPoint& wp, uint16& flags) {
  flags = 0;
  if (!ReadLink(uint32(wp.m_nLinkTileId), uint32(wp.m_nLinkId), m_Link)) return false;
  const CRoutingCostModel::TAccess a = m_Cost.GetAccessFlags(m_Link);
  if (a.lacksAccess) flags |= 7;
  if (a.restricted) flags |= 2;
  if (a.avoided) flags |= 4;
  return true;
}

// Only the part of the link between the waypoint and the side the search leaves by is charged. On
// a 200 m link costing 160, with the waypoint 50 m from its start, the forward search driving
// along pays for 150 m, or 120, and the backward search for the same driving direction pays for 50
// m, or 40. A link of zero length costs nothing.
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

// dir 0 queues both driving directions, 1 only along the link and 2 only against it; a pedestrian
// gets both whatever dir says. Push results are not passed on from here.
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
  // This must come before the destination is read, because ReadWaypointLink overwrites m_Link.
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
    // The searches take turns until one has a queue top at or above its bound; from then on the
    // other is served alone. With bounds 500 and 480 and tops 510 and 470, the backward search
    // runs next. Only when both have reached their bounds can no queued edge matter any more, and
    // the loop ends by rule.
    const uint32 forwardBound = m_Meet.GetForwardBound(), backwardBound = m_Meet.GetBackwardBound();
    const bool fReached = forwardBound != kNone && fq[0].nKey >= forwardBound;
    const bool bReached = backwardBound != kNone && bq[0].nKey >= backwardBound;
    if (forwardBound != kNone && fReached != bReached) forward = !fReached;
    m_bToggle = forward ? 0 : 1;
    // When a missing tile must fail the route, the first rejected link ends the search here, on
    // the turn after it was counted.
    if (m_bMissingTile && m_nRejected > 0) return Fail(eRoutingTileMissing);
    if (fReached && bReached) {
      byRule = true;
      break;
    }
    const SQueuedEdge q = HeapPop(m_arrQueue[forward ? 1 : 0]);
    SSetlEdge* settled = nullptr;
    // An edge normally becomes extended when the second direction labels it, so the costs of both
    // searches are at hand. The other direction's cost is still tested, as an extension alone does
    // not prove that it was reached.
    if (DoDijkstra_SettleLink(forward, q, settled) && settled && settled->IsExtended()) {
      const SSetlEdgeExt* x = settled->Ext();
      bool full = false;
      if ((forward ? x->backwardCost : x->forwardCost) < kTrellisImpassable && !m_Meet.OnMeet(settled, &full) && full)
        return Fail(eRoutingNoMemory);
    }
    // nError is read after each edge because settling reports a refused edge and a fatal failure
    // with the same false. A user's cancel goes through the same exit.
    if (m_pInfo->bUserExit.load()) m_pInfo->nError.store(eRoutingCancelledTrellis);
    if (m_pInfo->nError.load() != eRoutingOk) return false;
  }
  const bool met = !m_Meet.GetCandidates().empty();
  // A queue that ran dry without a meeting is blamed on missing data if links were rejected on the
  // way, otherwise on there being no route.
  if (!byRule && !met)
    m_pInfo->nError.store(m_nRejected ? eRoutingTileMissing : eRoutingNoRoute);
  if (m_pInfo->nError.load() != eRoutingOk) return false;
  if (met) return true;
  ROUTING_LOG_E("Routing: No Path Found");
  return Fail(eRoutingNoRoute);
}

// Does work only on one call in nPeriod, and only if the cost is a new maximum within the expected
// cost, so the bar does not run backwards within a leg's early part. With a search share of 80
// over 2 pairs, leg 1 at half the expected cost reports 40 + 20 = 60.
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

bool CRoutingDijkstra::DoDijkstra_SettleLink(bool forward, const SQueuedEdge& q, SSetlEdge*& settled) {
  // Stays null unless a new label is stored, which is how the main loop knows whether to look for
  // a meeting.
  settled = nullptr;
  const bool walking = IsPedestrian();
  // 1. Limits and the upper-level pre-check.
  if (!walking && m_Levels.IsRefused(forward, q.nClass)) return false;
  const bool ufTile = m_pReader->IsUpperLevelTile(q.nTileId);
  if (ufTile && m_pTable->GetChunkCount()) {
    const SSetlEdge* e = m_pTable->Find(q.nTileId, q.nLink);
    // q.nCost does not yet hold the link's own cost, so a label that is already as cheap cannot be
    // improved. Leaving here saves reading and checking the upper-level record.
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
  // Stays -1 for initial edges, climbs and turns back on the same link. No turn cost is charged at
  // settling for these.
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
  // enteredAlong is the search's own movement, whereas bit 31 must hold the driving direction,
  // which is opposite for the backward search. Entering at the link's end going backward means the
  // vehicle drives along it, so the bit is set. This also converts climbed edges, which arrive
  // with the entry side in that bit.
  edge.nLink = (q.nLink & 0x7FFFFFFFu) | (enteredAlong == forward ? kBit31 : 0);
  const bool along = (edge.nLink & kBit31) != 0;
  // 5. Costs.
  uint32 cost = q.nCost;
  // An initial edge already carries the cost of its part of the link. Other edges were queued with
  // the cost up to the node, so the link itself is added now.
  if (!q.predecessor) {
    m_nOwnCost = q.nCost;
  } else {
    int32 traffic = -1;
    m_nOwnCost = m_Cost.GetLinkCost(m_Link, along, traffic, forward);
    cost = q.nCost + m_nOwnCost;
    if (m_Cost.HasTraffic() && m_pTraffic) {
      // The flag describes the link that is driven second. That is this link for the forward
      // search, but the predecessor for the backward one, whose record is no longer loaded; its
      // stored kTrafficFlag holds the same condition, worked out when it was settled.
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
    // A waypoint standing at a node of its link (a free initial edge) is at
    // every link there: its one-way state does not bind the way out.
    const bool atWaypointNode = !q.predecessor && q.nCost == 0;
    if (!atWaypointNode && m_Cost.IsWrongWay(forward, m_Link, enteredAlong)) return false;
    const CRoutingCostModel::TAccess a = m_Cost.GetAccessFlags(m_Link);
    // Passes last only as long as the stretch they came from. A start on a restricted link gives
    // 2; a restricted neighbour accepts it and keeps it, an ordinary link drops it to 0, and a
    // later restricted link is then refused.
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
  if (!DoDijkstra_SettleLink_CreateSetlEdge(forward, edge, entry, total)) return false;
  settled = entry;
  // 10. Stored, never expanded.
  if (total > m_nLinkCostCutoff) return true;
  // 11.
  DoDijkstra_ExpandLink(forward, edge, entry, enteredAlong, passed, settleTurn);
  return true;
}

// Stores a label if it is cheaper than the one this direction has. An edge known to one direction
// keeps its parent in state and its cost in the low bits of nFlags; once the other direction
// arrives, both labels move to an SSetlEdgeExt.
bool CRoutingDijkstra::DoDijkstra_SettleLink_CreateSetlEdge(bool forward, const SQueuedEdge& q, SSetlEdge*& entry,
                                                            uint32 cost) {
  bool found = false;
  entry = m_pTable->FindOrInsert(q.nTileId, q.nLink, found);
  if (!entry) {
    ROUTING_LOG_E("Failed To Insert Edge - Aborting route");
    const tq7Api::IRoutePreferences* o = m_pPrefs ? m_pPrefs->pOptions : nullptr;
    Fail(IsPedestrian() ? eRoutingGaveUp : (o && o->GetAvoidMotorways()) ? eRoutingTableFull2 : eRoutingTableFull);
    return false;
  }
  const int32 d = forward ? 1 : 0;
  if (found && entry->GetCost(d) <= cost) {
    // Reached another way: a label on a manoeuvre chain is copied onto it.
    const SSetlEdgeExt* x = entry->Ext();
    if (x && x->chainIndex != 0) {
      // While the depth is raised, AddChain puts new chains on the pending list instead of
      // starting them inside this call. They run as soon as the depth is back at zero.
      ++m_nChainDepth;
      m_Chains.OnSettledAgain(d, q, entry, x->chainIndex);
      --m_nChainDepth;
      RunPendingChains();
    }
    return false;
  }
  const TEdgeLink parent = reinterpret_cast<TEdgeLink>(q.predecessor);
  const uint32 keep = entry->nFlags & kKeepFlags;
  // Inline costs keep 24 bits; anything above is never expanded anyway.
  const uint32 inlineCost = cost > SSetlEdge::kCostMask ? SSetlEdge::kCostMask : cost;
  const uint32 otherInline = forward ? SSetlEdge::kBackwardInline : SSetlEdge::kForwardInline;
  if (SSetlEdgeExt* x = entry->Ext()) {
    (forward ? x->forwardPredecessor : x->backwardPredecessor) = parent;
    (forward ? x->forwardCost : x->backwardCost) = cost;
  } else if (found && (entry->nFlags & otherInline)) {
    // The first label must be read out before state is overwritten with the extension's address.
    // The table keeps that address, so elements of m_extPool must not move while the table is in
    // use.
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
  // m_nOwnCost belongs to the link settled last, so it must be set before this method is called.
  // The direction that labels the edge later replaces the value.
  if (SSetlEdgeExt* x = entry->Ext()) x->linkCost = m_nOwnCost;
  if (!(m_Link.uiLayer != 0 && m_Link.dwLinkOffset == m_Link.dwRequestedWord)) entry->nFlags |= kTrafficFlag;
  return true;
}

void CRoutingDijkstra::DoDijkstra_ExpandLink(bool forward, const SQueuedEdge& q, SSetlEdge* entry, bool enteredAlong,
                                  uint16 flags, uint32 settleTurn) {
  // 1. The searches have met here.
  if (q.predecessor && entry->GetCost(forward ? 0 : 1) != kNone && m_Meet.CheckMeetRestrictions(entry)) return;
  // 2.
  m_Restrictions.PairOpposite(m_Link);
  // 3. Sides: the one-way rule, then away from the side entered.
  bool startSide = true, endSide = true;
  // (a free initial edge stands at its node: see DoDijkstra_SettleLink)
  if (q.predecessor || q.nCost != 0) m_Cost.GetExpandSides(forward, m_Link, startSide, endSide);
  // The search leaves by the side opposite to the one it entered: entered at the start, only the
  // end side stays open, and only if the one-way rule left it open.
  if (enteredAlong)
    startSide = false;
  else
    endSide = false;
  // 4. Onto the upper level.
  DoDijkstra_QueueUFLink(forward, q, enteredAlong, settleTurn);
  // A false from the climb mostly means that no upper-level link applies, so only nError shows a
  // queue failure.
  if (m_pInfo->nError.load() != eRoutingOk) return;
  // 5.
  if (!startSide && !endSide) return;
  // 6. The neighbours.
  const uint16 out = uint16((flags & 0xFF) | (CRoutingCostModel::IsFerry(m_Link) ? 8 : 0));
  // arrConnected lists the links at the start node first and those at the end node after them,
  // which is why one count splits it.
  const uint32 nStart = m_Link.nConnectedAtStart;
  const uint32 n = m_Link.arrConnected.size();
  // Copies: queuing may read restriction entries of this record only.
  const TLinkRoutingData& link = m_Link;
  bool any = false;
  if (startSide)
    for (uint32 k = 0; k < nStart && k < n; ++k) {
      any = true;
      if (!DoDijkstra_QueueLink(forward, link, entry, out, link.arrConnected[k], true, 0) && m_pInfo->nError.load()) return;
    }
  if (endSide)
    for (uint32 k = nStart; k < n; ++k) {
      any = true;
      if (!DoDijkstra_QueueLink(forward, link, entry, out, link.arrConnected[k], false, 0) && m_pInfo->nError.load()) return;
    }
  // 7. A dead end near the start of a direction: turn back on the link.
  const TDirectionLevels& rec = m_Levels.Record(forward);
  // any records that a neighbour exists, not that it was accepted, so a node where all turns are
  // banned does not cause a turn back. The two limits confine it to the first links of a search.
  if (!any && q.predecessor && m_arrQueue[forward ? 1 : 0].size() <= 10 &&
      rec.arrCounts[TDirectionLevels::kTotal] <= 99) {
    TConnectedLink self;
    // The flipped bit makes this the other driving direction of the same link. The link does not
    // appear among its own neighbours, so settling recognises it by tile and word and takes the
    // direction from this bit.
    self.nLinkId = int64(uint64(q.nTileId) << 32 | ((q.nLink ^ kBit31)));
    self.uiLayer = m_Link.uiLayer;
    self.nTurnTime = kUTurnSeconds;
    DoDijkstra_QueueLink(forward, m_Link, entry, out, self, (q.nLink & kBit31) == 0, kUTurnCost);
  }
}

// Returns false for a banned turn; penalties are added to extra and the turn stays allowed.
// Pedestrians and edges inside a stretch without access are not checked.
bool CRoutingDijkstra::DoDijkstra_CheckTurnRestrictions(bool forward, const TLinkRoutingData& from, SSetlEdge* entry,
                                                        uint16 flags, const TConnectedLink& n, uint32& extra) {
  if ((flags & 1) || IsPedestrian()) return true;
  const uint32 tile = uint32(uint64(n.nLinkId) >> 32), word = uint32(n.nLinkId);
  for (const TRestrictionEntry& e : from.arrRestrictions) {
    if (e.wFlags & eRestrMultiLink) m_Restrictions.NoteMultiLink(uint32(e.wFlags >> 12));
    if (!m_Restrictions.Matches(e, tile, word, forward, entry, forward, nullptr, 0, false)) continue;
    if (!m_Restrictions.IsActive(e)) continue;
    if (e.wFlags & eRestrPenalty) extra += kPenaltyCost;
    // Whether a multi-link entry applies depends on the edges before this one, and a label
    // remembers only one way in. The transition is therefore given to the chain store even when
    // the turn itself is refused below.
    if (e.wFlags & eRestrMultiLink) {
      SEdgeTransition t;
      t.from = entry;
      t.fromLink = &from;
      t.connection = &n;
      t.toTileId = tile;
      t.toLink = word;
      t.flags[0] = uint8(flags);
      t.flags[1] = uint8(flags >> 8);
      AddChain(forward ? 1 : 0, e, t);
    }
    if (!(e.wFlags & eRestrPenalty)) return false;
  }
  return true;
}

void CRoutingDijkstra::AddChain(int32 direction, const TRestrictionEntry& e, const SEdgeTransition& t) {
  if (m_nChainDepth != 0) {
    // The chain work under way reads into the store's own record: later.
    // Chains that meet chains again and again end at a bound (what is left
    // out only loses other ways into those labels).
    if (m_arrPendingChains.size() >= kMaxPendingChains) return;
    // The entry is copied, but the two pointers refer to a link record that may hold other data by
    // the time the chain runs, so they are cleared. If the list cannot grow, this chain is dropped
    // and the search continues.
    TPendingChain p{direction, e, t};
    p.transition.fromLink = nullptr;
    p.transition.connection = nullptr;
    if (!m_arrPendingChains.push_back(p)) m_arrPendingChains.clear_failed();
    return;
  }
  ++m_nChainDepth;
  m_Chains.AddChain(direction, e, t);
  --m_nChainDepth;
  RunPendingChains();
}

void CRoutingDijkstra::RunPendingChains() {
  if (m_nChainDepth != 0) return;
  ++m_nChainDepth;
  // Chains met while these run join the end of the list.
  for (uint32 i = 0; i < m_arrPendingChains.size(); ++i) {
    // Taken by value because AddChain can append to this list and move its elements. Finished
    // entries stay until the loop ends, so they count towards kMaxPendingChains too.
    const TPendingChain p = m_arrPendingChains[i];
    m_Chains.AddChain(p.direction, p.entry, p.transition);
  }
  m_arrPendingChains.clear();
  --m_nChainDepth;
}

// Queues a transition again from an edge that already has a label in this direction, with
// extraCost on top. It goes through DoDijkstra_QueueLink, so level limits and turn restrictions
// apply as in a normal expansion.
bool CRoutingDijkstra::Relax(int32 direction, const SEdgeTransition& t, uint32 extraCost) {
  if (!t.from || !t.fromLink || !t.connection || !m_pInfo || m_pInfo->nError.load() != eRoutingOk) return false;
  const bool forward = direction != 0;
  if (t.from->GetCost(direction) == kNone) return false;
  // The from-link's record as its own expansion sees it: entry pairs on the
  // same target in opposite roles are penalties.
  TLinkRoutingData from = *t.fromLink;
  // A copy that came out short of restriction entries could let a banned turn through, so the
  // transition is given up.
  if (from.arrRestrictions.size() != t.fromLink->arrRestrictions.size()) return false;
  m_Restrictions.PairOpposite(from);
  // The connection is found by address in the original record, and its index then selects the same
  // one in the copy. The index also tells which side of the link it is on.
  uint32 k = 0;
  while (k < t.fromLink->arrConnected.size() && &t.fromLink->arrConnected[k] != t.connection) ++k;
  if (k >= from.arrConnected.size()) return false;
  const uint16 flags = uint16(t.flags[0] | t.flags[1] << 8);
  return DoDijkstra_QueueLink(forward, from, t.from, flags, from.arrConnected[k], k < from.nConnectedAtStart,
                              extraCost);
}

// The queued cost reaches only as far as the new link: a parent at 800 with a turn cost of 24
// queues 824, and a link cost of 100 makes it 924 at settling. nKey, the estimate built on that
// cost, decides the order in the heap. False can be a refusal or a failed push.
bool CRoutingDijkstra::DoDijkstra_QueueLink(bool forward, const TLinkRoutingData& from, SSetlEdge* entry, uint16 flags,
                                            const TConnectedLink& n, bool atStart, uint32 extra) {
  if (!IsPedestrian() && m_Levels.IsRefused(forward, n.uiLayer)) return false;
  if (!DoDijkstra_CheckTurnRestrictions(forward, from, entry, flags, n, extra)) return false;
  const uint32 parentCost = entry->GetCost(forward ? 1 : 0);
  SQueuedEdge e;
  e.nCost = extra + parentCost + m_Cost.GetQueueTurnCost(forward, n);
  e.nKey = m_Estimate.EstimateLink(forward ? 1 : 0, from, e.nCost, !atStart);
  e.nTileId = uint32(uint64(n.nLinkId) >> 32);
  e.nLink = uint32(n.nLinkId);
  e.predecessor = entry;
  e.nFlags = flags;
  e.nClass = n.uiLayer;
  return Push(forward, e);
}

// Queues the upper-level link as a replacement for the detailed one, not as its successor. It
// starts from the same predecessor and the cost before the detailed link, so that link's own cost
// is not paid twice.
bool CRoutingDijkstra::DoDijkstra_QueueUFLink(bool forward, const SQueuedEdge& q, bool enteredAlong, uint32 extra) {
  const uint32 r = q.nClass;
  // Ordinary classes climb onto the finest upper level, and the links of an
  // upper level onto the next coarser one (the switch mark bounds how far).
  const bool upper = r >= 253;
  if ((r > 5 && !upper) || !q.predecessor || (q.nFlags & 7) || !m_Levels.IsUFEnabled() || IsPedestrian())
    return false;
  // Higher classes need a lower mark to climb. With a mark of 2, class 253 may still go up since
  // 255 - 253 is 2, but class 254 may not; class 3 may climb up to a mark of 252.
  if (int32(m_Levels.Record(forward).nSwitchMark) > int32(255 - r)) return false;
  // the upper-level link that contains this one (the parent link the map
  // reader decodes): in the upper-level tile over the link's tile, or for
  // an upper-level link in its own tile (all upper levels share the tiles)
  if (m_Link.dwUFIndex == 0xFFFFFFFFu) return false;
  const uint32 parentTile = upper ? m_Link.nTileId : m_pReader->GetUFTileId(m_Link.nTileId);
  const uint64 uf = uint64(parentTile) << 32 | (m_Link.dwUFIndex & 0x7FFFFFFFu);
  bool entersAlong = false, connected = false;
  if (!m_UF.GetLinkUFRelationship(m_Link, enteredAlong, uf, entersAlong, connected) || !connected) return false;
  if (!m_UF.VerifyUFLink()) return false;
  const TLinkRoutingData& u = m_UF.GetUFLinkRecord();
  SQueuedEdge e;
  e.nKey = q.nKey;
  // extra is the turn onto the detailed link. It has to be included here because settling a
  // climbed edge finds no connection to charge it from.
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

// ---- routes -------------------------------------------------------------------------

void CRoutingDijkstra::MarkRouteUsed() {
  // Refers to the route from the latest GetRouteEdges call. After Init, or when that call had no
  // route to give, nothing is marked.
  if (m_pLastGiven) m_AltGen.Mark(m_pLastGiven);
}

bool CRoutingDijkstra::Compose(SSetlEdge* m, tq7std::deque<SPathEdgeInf>& out) {
  out.clear();
  // The forward half is walked from the meeting edge back to the start and pushed to the front,
  // which puts it in driving order. Forward costs of 40, 100 and 180 at the meeting edge give
  // steps of 60 and 80 for the two edges before it.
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
  // The backward labels already lead towards the destination, so this half is appended. It begins
  // with the meeting edge itself, whose step is 0 because c starts at its own cost.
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
  // A route on a single edge is given twice, so a filled list has at least two entries, one for
  // each end.
  if (out.size() == 1 && !out.push_back(out[0])) return Fail(eRoutingNoMemory);
  return true;
}

bool CRoutingDijkstra::GetRouteEdges(bool best, tq7std::deque<SPathEdgeInf>& out) {
  SSetlEdge* m = best ? m_AltGen.bestEdge : m_AltGen.GenerateRoutes_GetAlt();
  // Stored before the null test so that a request without a result also clears the route
  // MarkRouteUsed would mark.
  m_pLastGiven = m;
  if (!m) return false;
  return Compose(m, out);
}
