/*
 * Chooses alternative routes from the meetings that a two-sided search has collected.
 * GenerateRoutes_Start sorts the candidates, takes the cheapest off the list and derives the
 * limits from its cost. GenerateRoutes_GetAlt then pops candidates until one is cheap enough and
 * shares little enough with the routes already handed out. That test reads the flags that Mark
 * sets, so a route has to be marked before the next one is asked for. Init and SetSearchData come
 * first.
 */
#include "Engine/Utils/RoutingDjkAlternativeGen.h"

#include <algorithm>

#include "SearchSys/RoutingTrellis/RoutingDjkMeetCollector.h"
#include "SearchSys/RoutingTrellis/SetlEdgeChain.h"
#include "SearchSys/src/Routing/RoutingLog.h"

using trellis::IsMissing;
using trellis::Parent;

namespace {

// The cost of the edge's chain in one direction up to the first record on a
// produced route (the whole chain when there is none; a record without
// state for the direction ends the walk).
uint32 UnsharedPart(const SSetlEdge* edge, bool forward) {
  // If the edge costs 900 in this direction and the first flagged record 400, then 500 is
  // unshared. A flagged edge gives 0 at once.
  const int32 d = forward ? 1 : 0;
  for (const SSetlEdge* r = edge; r && !IsMissing(r); r = Parent(r, forward))
    if (r->nFlags & trellis::kUsedFlag) return edge->GetCost(d) - r->GetCost(d);
  return edge->GetCost(d);
}

// Restores the max-heap below i: the larger child moves up until neither child is greater.
void SiftDown(tq7std::deque<SMeetEdge>::iterator first, int32 i, int32 n, MeetEdgeLess less) {
  for (;;) {
    const int32 left = 2 * i + 1;
    if (left >= n) return;
    int32 child = left;
    if (left + 1 < n && less(*(first + left), *(first + (left + 1)))) child = left + 1;
    if (!less(*(first + i), *(first + child))) return;
    std::swap(*(first + i), *(first + child));
    i = child;
  }
}

}  // namespace

bool MeetEdgeCostLess(const SMeetEdge& a, const SMeetEdge& b) { return a.cost < b.cost; }

void SortMeetEdges(tq7std::deque<SMeetEdge>::iterator first, tq7std::deque<SMeetEdge>::iterator last,
                   MeetEdgeLess less) {
  const int32 n = last - first;
  if (n < 2) return;
  for (int32 i = n / 2 - 1; i >= 0; --i) SiftDown(first, i, n, less);
  // The greatest remaining element goes to the end, so the list comes out ascending. Equal costs
  // may change their order.
  for (int32 end = n - 1; end > 0; --end) {
    std::swap(*first, *(first + end));
    SiftDown(first, 0, end, less);
  }
}

CRoutingDjkAlternativeGen::CRoutingDjkAlternativeGen()
    : minUnsharedCost(0),
      maxCostLater(0),
      maxCostFirst(0),
      routesProduced(0),
      settledEdges(nullptr),
      collector(nullptr),
      bestEdge(nullptr),
      routeCount(5),
      unsharedPercent(30),
      searchExtendPercent(20),
      unsharedCap(0),
      // Walking and cycling keep the vehicles' cap on how much two routes
      // must differ.
      alternativeCap(300000),
      laterPercent(10),
      firstPercent(20),
      extraCap(0) {}

void CRoutingDjkAlternativeGen::Init(uint32 count, bool capVariant, uint32 costMode) {
  if (count < 2) {
    routeCount = 1;
  } else {
    routeCount = count;
    searchExtendPercent = 20;
  }
  if (costMode == 1) {
    unsharedCap = capVariant ? 172800 : 300000;
    extraCap = capVariant ? 28800 : 10000;
    alternativeCap = 300000;
  } else {
    unsharedCap = 2000;
    extraCap = 5000;
  }
  routesProduced = 0;
}

bool CRoutingDjkAlternativeGen::SetSearchData(CRutHashTable* table, CRoutingDjkMeetCollector* meetCollector) {
  settledEdges = table;
  collector = meetCollector;
  return true;
}

uint32 CRoutingDjkAlternativeGen::GetSearchCostBound(uint32 cost) const {
  return cost + (routeCount == 0 ? 0 : Percent(cost, searchExtendPercent));
}

uint32 CRoutingDjkAlternativeGen::GetDiffThreshold(uint32 routeLength) const {
  return std::min(Percent(routeLength, unsharedPercent), alternativeCap);
}

bool CRoutingDjkAlternativeGen::GenerateRoutes_Start() {
  if (!collector || collector->GetCandidates().empty()) return false;
  tq7std::deque<SMeetEdge>& list = collector->GetCandidates();
  SortMeetEdges(list.begin(), list.end(), &MeetEdgeCostLess);
  const SMeetEdge best = list.front();
  const uint32 c = best.cost;
  // For a best cost of 100000 with costMode 1, capVariant and the constructor's percentages, a
  // candidate needs 30000 unshared (below the cap of 172800). It may cost 120000 at first (20000
  // is below 28800) and 110000 later.
  minUnsharedCost = std::min(Percent(c, unsharedPercent), unsharedCap);
  maxCostLater = c + std::min(Percent(c, laterPercent), extraCap);
  maxCostFirst = c + std::min(Percent(c, firstPercent), extraCap);
  bestEdge = settledEdges ? settledEdges->Find(best.key0, best.key1) : nullptr;
  list.pop_front();
  return bestEdge != nullptr;
}

SSetlEdge* CRoutingDjkAlternativeGen::GenerateRoutes_GetAlt() {
  if (!collector || !settledEdges) return nullptr;
  tq7std::deque<SMeetEdge>& list = collector->GetCandidates();
  while (!list.empty()) {
    const SMeetEdge c = list.front();
    list.pop_front();
    SSetlEdge* e = settledEdges->Find(c.key0, c.key1);
    if (!e) continue;
    // The list is sorted: past the limit no later candidate can pass.
    if (trellis::RouteCostOf(e) > (routesProduced < 2 ? maxCostFirst : maxCostLater)) return nullptr;
    // A candidate that shares too much is gone for good, since marking further routes can only add
    // shared parts.
    if (GetUnsharedCost(e) >= minUnsharedCost) return e;
  }
  return nullptr;
}

bool CRoutingDjkAlternativeGen::GenerateRoutes_GetAlt_MarkWithFlag(SSetlEdge* edge, uint32 flag) {
  for (int32 d = 1; d >= 0; --d) {
    for (SSetlEdge* p = d == 1 ? edge : Parent(edge, false); p; p = Parent(p, d == 1)) {
      if (IsMissing(p) || p->GetCost(d) == 0xFFFFFFFFu) {
        ROUTING_LOG_V(d ? "Found edge which meets but has no forward parent"
                        : "Found edge which meets but has no back parent");
        return false;
      }
      // From a flagged record onwards the chain already belongs to an earlier marking, so the walk
      // can stop. The edge itself does not stop it, so its chain is followed even when the edge
      // was flagged before.
      if (p != edge && (p->nFlags & flag)) break;
      p->nFlags |= flag;
    }
  }
  return true;
}

uint32 CRoutingDjkAlternativeGen::Mark(SSetlEdge* edge) {
  GenerateRoutes_GetAlt_MarkWithFlag(edge, trellis::kUsedFlag);
  return ++routesProduced;
}

uint32 CRoutingDjkAlternativeGen::GetUnsharedCost(const SSetlEdge* edge) const {
  if (!edge) return 0;
  const uint32 total = UnsharedPart(edge, true) + UnsharedPart(edge, false);
  const SSetlEdgeExt* x = edge->Ext();
  const uint32 own = x ? x->linkCost : 0;
  // Both directions count the edge's own link, so it is taken off once: 500 + 700 - 100 = 1100.
  // The test keeps the unsigned result from wrapping.
  return total > own ? total - own : 0;
}
