/*
 * Judges edges that both searches have reached: a meeting's route cost is worked out, manoeuvres
 * across the meeting point are tested, and a meeting that passes becomes a candidate. The cost
 * test runs first because it mostly needs only the entry's own figures, while the restriction test
 * reads link records along the chain. A meeting that equals or beats the best total also tightens
 * the bounds, and those bounds only fall until Init resets them. Init must come before the first
 * meeting.
 */
#include "SearchSys/RoutingTrellis/RoutingDjkMeetCollector.h"

#include "SearchSys/RoutingTrellis/RoutingCostModel.h"
#include "SearchSys/RoutingTrellis/SetlEdgeChain.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/src/Routing/RoutingLog.h"

using trellis::IsMissing;
using trellis::Parent;

// The pointers are borrowed and must outlive the computation. The shared-link setting is not reset
// here, so a value set before Init still holds after it.
void CRoutingDjkMeetCollector::Init(IRoadNetworkReader* reader, CRoutingDjkAlternativeGen* generator,
                                    CRoutingRestrictions* restrictions, const CRutCostEstimator* estimate,
                                    const CRoutingCostModel* cost) {
  m_pReader = reader;
  m_pGenerator = generator;
  m_pRestrictions = restrictions;
  m_pEstimate = estimate;
  m_pCost = cost;
  m_bAltWanted = generator && generator->IsAlternativesRequested() ? 1 : 0;
  m_candidates.clear();
  m_nForwardBound = m_nBackwardBound = m_nBestTotal = m_nTotalLimit = kNone;
  // The kept answer goes by the entry's address alone, so it must be dropped here: a table slot
  // used again in a later search could otherwise return an old verdict.
  m_pLastTested = nullptr;
  m_bLastTestResult = true;
}

bool CRoutingDjkMeetCollector::ReadLink(uint32 tile, uint32 word, TLinkRoutingData& out) const {
  return m_pReader && m_pReader->ReadLinkRouteData(&out, trellis::LinkIdOf(tile, word), nullptr);
}

bool CRoutingDjkMeetCollector::CheckTotal(const SSetlEdge* entry, uint32& total, bool& best) const {
  const SSetlEdgeExt* x = entry->Ext();
  if (!x) return false;
  const bool bothInitial = x->forwardPredecessor == kEdgeRoot && x->backwardPredecessor == kEdgeRoot;
  if (!m_bSharedLinkMeeting && bothInitial) return false;
  total = trellis::RouteCostOf(entry);
  // With a full link cost of 1000, a forward part of 700 and a backward part of 800, the total is
  // 700 + 800 - 1000 = 500, the stretch between the waypoints. Parts of 200 and 300 sum to less
  // than 1000 and are refused.
  if (bothInitial) {
    // Both initial edges: the two parts overlap by the whole link, so the
    // link's full cost comes off (the own cost is only the latest part);
    // parts that do not overlap (the direction leads away) are no route.
    TLinkRoutingData link;
    int32 traffic = -1;
    if (!m_pCost || !ReadLink(entry->nTileId, entry->nLink, link)) return false;
    const uint32 full = m_pCost->GetLinkCost(link, entry->DirectionBit(), traffic, true, false);
    const uint64 sum = uint64(x->forwardCost) + x->backwardCost;
    if (sum < full) return false;
    total = uint32(sum - full);
  }
  if (total >= m_nTotalLimit) return false;
  // A tie counts as best, so an equally cheap meeting is kept even when no alternatives are
  // wanted.
  best = total <= m_nBestTotal;
  return best || m_bAltWanted;
}

bool CRoutingDjkMeetCollector::OnMeet(SSetlEdge* entry, bool* outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  uint32 total = 0;
  bool best = false;
  if (!CheckTotal(entry, total, best)) return false;
  if (!CheckMeetRestrictions(entry)) return false;
  // The candidate is stored before the bounds move, so a failed store cannot lower them for a
  // route that was not kept.
  if (!AddCandidate(entry, total)) {
    if (outOfMemory) *outOfMemory = true;
    return false;
  }
  if (best) UpdateBounds(entry, total);
  return true;
}

// Parents are collected nearest first, then written in reverse, so the trace reads in driving
// order. At most 10 + 1 + 10 entries are written, and the caller's array must hold 21.
uint32 CRoutingDjkMeetCollector::GetTrace(SSetlEdge* entry, SSetlEdge** trace, uint32& at) const {
  uint32 n = 0;
  SSetlEdge* fwd[kTraceLength];
  uint32 nf = 0;
  for (SSetlEdge* p = Parent(entry, true); nf < kTraceLength && p && !IsMissing(p); p = Parent(p, true)) fwd[nf++] = p;
  for (uint32 i = nf; i-- > 0;) trace[n++] = fwd[i];
  at = n;
  trace[n++] = entry;
  uint32 nb = 0;
  for (SSetlEdge* p = Parent(entry, false); nb < kTraceLength && p && !IsMissing(p); p = Parent(p, false), ++nb)
    trace[n++] = p;
  return n;
}

bool CRoutingDjkMeetCollector::CheckTraceLink(SSetlEdge* const* trace, uint32 i, uint32 n) {
  if (i + 1 >= n) return true;  // no next entry: passes
  const SSetlEdge* cur = trace[i];
  const SSetlEdge* next = trace[i + 1];
  TLinkRoutingData link;
  // An unreadable record refuses nothing; the step counts as allowed.
  if (!ReadLink(cur->nTileId, cur->nLink, link)) return true;
  // Elements before the current one, nearest first.
  const SSetlEdge* before[2 * kTraceLength + 1];
  uint32 nBefore = 0;
  for (uint32 j = i; j-- > 0;) before[nBefore++] = trace[j];
  for (const TRestrictionEntry& e : link.arrRestrictions)
    if (m_pRestrictions->Matches(e, next->nTileId, next->nLink, true, nullptr, true, before, nBefore, false))
      return false;
  return true;
}

bool CRoutingDjkMeetCollector::CheckMeetRestrictions(SSetlEdge* entry) {
  if (entry == m_pLastTested) return m_bLastTestResult;
  m_pLastTested = entry;
  m_bLastTestResult = true;
  if (!m_pRestrictions) return true;
  SSetlEdge* trace[2 * kTraceLength + 1];
  uint32 at = 0;
  const uint32 n = GetTrace(entry, trace, at);
  // A manoeuvre starting before the meeting can end only a limited number of links after it. With
  // a longest multi-link restriction of 3, the entry and the three links after it are tested,
  // never more than 10 positions.
  uint32 positions = m_pRestrictions->GetLongestMultiLink() + 1;
  if (positions > kTraceLength) positions = kTraceLength;
  for (uint32 i = at; i < n && i < at + positions; ++i) {
    if (!CheckTraceLink(trace, i, n)) {
      m_bLastTestResult = false;
      return false;
    }
  }
  return true;
}

bool CRoutingDjkMeetCollector::AddCandidate(const SSetlEdge* entry, uint32 total) {
  SMeetEdge c;
  c.key0 = entry->nTileId;
  c.key1 = entry->nLink;
  c.cost = total;
  if (m_candidates.push_back(c)) return true;
  m_candidates.clear_failed();
  ROUTING_LOG_E("Routing: meeting list full, aborting route");
  return false;
}

void CRoutingDjkMeetCollector::UpdateBounds(const SSetlEdge* entry, uint32 total) {
  if (total < m_nBestTotal) m_nBestTotal = total;
  // While alternatives are wanted, meetings dearer than the generator's
  // bound over the best route can give none of them.
  if (m_bAltWanted && m_pGenerator) {
    const uint32 limit = m_pGenerator->GetSearchCostBound(m_nBestTotal);
    // The limit must stay above the best total, since CheckTotal refuses totals that reach it and
    // would turn away ties with the best.
    if (limit > m_nBestTotal && limit < m_nTotalLimit) m_nTotalLimit = limit;
  }
  UpdateBoundsHeuristic(entry);
}

void CRoutingDjkMeetCollector::UpdateBoundsHeuristic(const SSetlEdge* entry) {
  TLinkRoutingData link;
  uint32 a = 0, b = 0;
  if (!m_pEstimate || !m_pCost) return;
  if (!ReadLink(entry->nTileId, entry->nLink, link) || !m_pEstimate->EstimateEdge(*entry, a, b)) return;
  // Uses the best total that UpdateBounds has just lowered. Outside distance mode, 16 cost units
  // make one second, so 28800 becomes 1800.
  const uint32 seconds = m_pCost->IsDistanceMode() ? m_nBestTotal : m_nBestTotal / 16;
  const uint32 p = m_pEstimate->GetDetourPercent(seconds, link);
  const uint32 fb = CRutCostEstimator::Bound(a, p), bb = CRutCostEstimator::Bound(b, p);
  if (fb < m_nForwardBound) m_nForwardBound = fb;
  if (bb < m_nBackwardBound) m_nBackwardBound = bb;
}
