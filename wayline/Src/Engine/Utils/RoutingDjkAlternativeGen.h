// The alternative-route generator of the Trellis route search: how many
// routes are wanted, how far the search runs past the best meeting, the
// order of the meeting candidates, the acceptance limits derived from the
// best route, the best route's meeting edge, how much of a candidate's
// route is not shared with the routes already produced, the choice of the
// next alternative and the marking of every route handed out. It reads the
// search's settled-edge table and the meeting collector's candidates.
#pragma once
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"
#include "SearchSys/RoutingTrellis/RutHashTable.h"

class CRoutingDjkMeetCollector;

// A meeting of the two searches: the edge's key (tile id, link word) and the
// cost of the whole route through it.
struct SMeetEdge {
  uint32 key0 = 0;
  uint32 key1 = 0;
  uint32 cost = 0;
};

class CRoutingDjkAlternativeGen {
 public:
  CRoutingDjkAlternativeGen();
  ~CRoutingDjkAlternativeGen() {}
  CRoutingDjkAlternativeGen(const CRoutingDjkAlternativeGen&) = delete;
  CRoutingDjkAlternativeGen& operator=(const CRoutingDjkAlternativeGen&) = delete;

  // routeCount below 2 is kept as 1 (no alternatives); costMode 1 (a
  // vehicle) takes the larger caps, capVariant (the fastest route) chooses
  // between its two sets.
  void Init(uint32 routeCount, bool capVariant, uint32 costMode);
  bool SetSearchData(CRutHashTable* table, CRoutingDjkMeetCollector* meetCollector);
  bool IsAlternativesRequested() const { return routeCount > 1; }
  // How far the search goes on past a meeting of this cost.
  uint32 GetSearchCostBound(uint32 cost) const;
  // After the search: sorts the candidates, sets the limits from the
  // cheapest one, looks its edge up and removes it. False without
  // candidates or when its edge is not in the table.
  bool GenerateRoutes_Start();
  // The settled edge of the next acceptable alternative (removed from the
  // candidates), or null when no further candidate can be one.
  SSetlEdge* GenerateRoutes_GetAlt();
  // Sets the flag on the edge and along both of its chains up to a record
  // that has it; false (logged) when a chain breaks off.
  bool GenerateRoutes_GetAlt_MarkWithFlag(SSetlEdge* edge, uint32 flag);
  // Marks the route through the edge as produced; the new count of routes.
  uint32 Mark(SSetlEdge* edge);
  // The cost of the route through the edge that is not shared with routes
  // already produced.
  uint32 GetUnsharedCost(const SSetlEdge* edge) const;
  // How much two routes of this length must differ: the smaller of
  // unsharedPercent percent of it and alternativeCap.
  uint32 GetDiffThreshold(uint32 routeLength) const;

  // x percent of c (truncated).
  static uint32 Percent(uint32 c, uint32 x) { return uint32(uint64(c) * x / 100u); }

  uint32 minUnsharedCost;
  uint32 maxCostLater;
  uint32 maxCostFirst;
  uint32 routesProduced;
  CRutHashTable* settledEdges;
  CRoutingDjkMeetCollector* collector;
  SSetlEdge* bestEdge;
  uint32 routeCount;
  uint32 unsharedPercent;
  uint32 searchExtendPercent;
  uint32 unsharedCap;
  uint32 alternativeCap;
  uint32 laterPercent;
  uint32 firstPercent;
  uint32 extraCap;
};

typedef bool (*MeetEdgeLess)(const SMeetEdge& a, const SMeetEdge& b);
bool MeetEdgeCostLess(const SMeetEdge& a, const SMeetEdge& b);
// In-place heap sort of [first, last).
void SortMeetEdges(tq7std::deque<SMeetEdge>::iterator first, tq7std::deque<SMeetEdge>::iterator last,
                   MeetEdgeLess less);
