// What the link-labelling Dijkstra search of route calculation offers its
// helpers: the hash table of settled edges, the queued edge, the pool of
// extended edge records and the relax operation. The search itself builds on
// these; until it exists the relax operation offers nothing.
#pragma once
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"
#include "SearchSys/RoutingTrellis/RutHashTable.h"
#include "SearchSys/inc/Common/RouteEstimates.h"

// A transition from a settled edge into the next link.
struct SEdgeTransition {
  SSetlEdge* from = nullptr;
  const TLinkRoutingData* fromLink = nullptr;
  const TConnectedLink* connection = nullptr;  // the to-link's entry in fromLink
  uint32 toTileId = 0;
  uint32 toLink = 0;  // bit 31: direction bit
  uint8 flags[2] = {0, 0};
};

// An edge waiting in a queue of the search.
struct SQueuedEdge {
  SSetlEdge* predecessor = nullptr;  // null for a search root
  uint32 nTileId = 0;
  uint32 nLink = 0;
  uint32 nCost = 0;
};

class CRoutingDijkstra {
 public:
  virtual ~CRoutingDijkstra() {}
  // Checks the transition, prices the to-link and queues it.
  virtual bool Relax(int32 direction, const SEdgeTransition& t, uint32 extraCost) {
    (void)direction;
    (void)t;
    (void)extraCost;
    return false;
  }
  // Extended edge records; nothing is freed before the search ends.
  tq7std::deque<SSetlEdgeExt>& GetExtPool() { return m_extPool; }

 private:
  tq7std::deque<SSetlEdgeExt> m_extPool;
};
