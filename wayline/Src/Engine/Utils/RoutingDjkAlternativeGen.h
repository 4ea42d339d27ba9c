// The alternative-route generator's own state: how many routes are wanted,
// how far the search runs past the best meeting, the order of the meeting
// candidates, the acceptance limits derived from the best route, the best
// route's meeting edge and how much of a candidate's route is not shared
// with the routes already produced. The route search owns the rest.
#pragma once
#include "Engine/Standins/RoutingDjk.h"
#include "Platform/TQ7Types.h"

class CRoutingDjkAlternativeGen {
 public:
  CRoutingDjkAlternativeGen();
  ~CRoutingDjkAlternativeGen() {}

  // routeCount below 2 is kept as 1 (no alternatives); costMode 1 takes the
  // larger caps (capVariant chooses between its two sets).
  void Init(uint32 routeCount, bool capVariant, uint32 costMode);
  bool SetSearchData(CRutHashTable* table, CRoutingDjkMeetCollector* meetCollector);
  bool IsAlternativesRequested() const { return routeCount > 1; }
  // How far the search goes on past a meeting of this cost.
  uint32 GetSearchCostBound(uint32 cost) const;
  // After the search: sorts the candidates, sets the limits from the
  // cheapest one, looks its edge up and removes it. False without
  // candidates or when its edge is not in the table.
  bool GenerateRoutes_Start();
  // The cost of the route through the edge that is not shared with routes
  // already produced (edges marked with SSetlEdge::eCostFlags).
  uint32 GetUnsharedCost(const SSetlEdge* edge) const;

  // The settled edge of a key, or null.
  static SSetlEdge* FindSettledEdge(const CRutHashTable& table, uint32 key0, uint32 key1);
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
  // The route search's cap on a produced route's unshared share; no cap
  // (all ones) until cost mode 1 sets one.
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
