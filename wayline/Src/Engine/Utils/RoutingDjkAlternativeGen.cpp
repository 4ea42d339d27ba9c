#include "Engine/Utils/RoutingDjkAlternativeGen.h"

#include <algorithm>

namespace {

const uint32 kNoCost = 0xFFFFFFFFu;

uint32 ForwardCost(const SSetlEdge& e) {
  if (e.flags & SSetlEdge::eForwardInline) return e.flags & SSetlEdge::eCostMask;
  if ((e.flags & SSetlEdge::eExtension) && e.link.extension) return e.link.extension->forwardCost;
  return kNoCost;
}

uint32 BackwardCost(const SSetlEdge& e) {
  if (e.flags & SSetlEdge::eBackwardInline) return e.flags & SSetlEdge::eCostMask;
  if ((e.flags & SSetlEdge::eExtension) && e.link.extension) return e.link.extension->backwardCost;
  return kNoCost;
}

// A record without data for the direction ends the chain.
const SSetlEdge* ForwardParent(const SSetlEdge& e) {
  if (e.flags & SSetlEdge::eForwardInline) return e.link.parent;
  if ((e.flags & SSetlEdge::eExtension) && e.link.extension) return e.link.extension->forwardParent;
  return nullptr;
}

const SSetlEdge* BackwardParent(const SSetlEdge& e) {
  if (e.flags & SSetlEdge::eBackwardInline) return e.link.parent;
  if ((e.flags & SSetlEdge::eExtension) && e.link.extension) return e.link.extension->backwardParent;
  return nullptr;
}

uint32 OwnCost(const SSetlEdge& e) {
  return (e.flags & SSetlEdge::eExtension) && e.link.extension ? e.link.extension->ownCost : 0;
}

// The cost of the edge's chain in one direction up to the first record on a
// produced route (the whole chain when there is none).
uint32 UnsharedPart(const SSetlEdge* edge, uint32 (*cost)(const SSetlEdge&),
                    const SSetlEdge* (*parent)(const SSetlEdge&)) {
  for (const SSetlEdge* r = edge; r; r = parent(*r))
    if (r->flags & SSetlEdge::eCostFlags) return cost(*edge) - cost(*r);
  return cost(*edge);
}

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
      alternativeCap(0xFFFFFFFFu),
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

SSetlEdge* CRoutingDjkAlternativeGen::FindSettledEdge(const CRutHashTable& table, uint32 key0, uint32 key1) {
  for (uint32 c = 0; c < table.coreCount; ++c) {
    const CRutHTCore& core = table.cores[c];
    const uint32 n = core.count;
    if (!n || !core.slots) continue;
    uint32 h = (key1 ^ (key0 << 16)) % n;
    // Cores of one or two slots have no double-hashing step: they are probed in turn.
    const uint32 step = n > 2 ? (n - 2) - (h % (n - 2)) : 1;
    for (uint32 probes = 0; probes < n; ++probes) {
      SSetlEdge& slot = core.slots[h];
      if (slot.key1 == 0xFFFFFFFFu) break;
      if (slot.key1 == key1 && slot.key0 == key0) return &slot;
      h += step;
      if (h >= n) h -= n;
    }
  }
  return nullptr;
}

bool CRoutingDjkAlternativeGen::GenerateRoutes_Start() {
  if (!collector || collector->candidates.empty()) return false;
  tq7std::deque<SMeetEdge>& list = collector->candidates;
  SortMeetEdges(list.begin(), list.end(), &MeetEdgeCostLess);
  const SMeetEdge best = list.front();
  const uint32 c = best.cost;
  minUnsharedCost = std::min(Percent(c, unsharedPercent), unsharedCap);
  maxCostLater = c + std::min(Percent(c, laterPercent), extraCap);
  maxCostFirst = c + std::min(Percent(c, firstPercent), extraCap);
  bestEdge = settledEdges ? FindSettledEdge(*settledEdges, best.key0, best.key1) : nullptr;
  list.pop_front();
  return bestEdge != nullptr;
}

uint32 CRoutingDjkAlternativeGen::GetUnsharedCost(const SSetlEdge* edge) const {
  if (!edge) return 0;
  const uint32 total = UnsharedPart(edge, &ForwardCost, &ForwardParent) + UnsharedPart(edge, &BackwardCost, &BackwardParent);
  const uint32 own = OwnCost(*edge);
  return total > own ? total - own : 0;
}
