// Walking the parent chains of settled edges: the parent of a record in one
// direction, the mark of edges on a route already handed out.
#pragma once
#include "SearchSys/inc/Common/RouteEstimates.h"

namespace trellis {

// Bit 27 of a record's flags: the edge lies on a route already handed out.
constexpr uint32 kUsedFlag = 0x08000000u;

// The missing-parent value: the record holds nothing for that direction.
inline bool IsMissing(const SSetlEdge* p) { return reinterpret_cast<TEdgeLink>(p) == kEdgeNone; }

// The parent in the direction (null for a search root, the missing value
// when the record has no state there).
inline SSetlEdge* Parent(const SSetlEdge* e, bool forward) {
  TEdgeLink p = kEdgeNone;
  uint32 c = 0;
  if (!e->GetState(forward ? 1 : 0, p, c)) return reinterpret_cast<SSetlEdge*>(kEdgeNone);
  return reinterpret_cast<SSetlEdge*>(p);
}

// The cost of the whole route through a record met by both searches
// (forward plus backward less the link's own cost, counted in both); all
// bits for a record of one search only.
inline uint32 RouteCostOf(const SSetlEdge* e) {
  const SSetlEdgeExt* x = e->Ext();
  if (!x) return 0xFFFFFFFFu;
  return x->forwardCost + x->backwardCost - x->linkCost;
}

inline int64 LinkIdOf(uint32 tile, uint32 word) { return int64(uint64(tile) << 32 | (word & 0x7FFFFFFFu)); }

}  // namespace trellis
