// The traffic on a calculated route: the route walked link by link against
// the traffic routing data of its map's traffic manager into the route's
// traffic events, its delay list and total delay and the traffic colouring
// bits of its path links; distances, times and points along the route; the
// delay comparison of two routes. Free functions without state.
#pragma once
#include "Platform/DString.h"
#include "Platform/Periphery/RouteTrafficEvent.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Routing/PathArrays.h"

class CRoutingEngine;
class CRouteDrawingData;
class CTrafficManager;

typedef tq7std::vector<TRouteTrafficEvent> TRouteTrafficEvents;

struct TRouteDelayEntry {
  uint32 index;
  uint32 delay;  // 1/32 s, all bits set for a blocked link
};
typedef tq7std::deque<TRouteDelayEntry> TRouteDelays;

enum : uint16 {
  kPathLinkTrafficShift = 14,
  kPathLinkTrafficMask = 0xC000,
};
enum : uint32 { kBlockedDelay = 0xFFFFFFFFu };

// The walk of a route from startIndex (-1: its first link) against the
// traffic: its events, the tiles it crosses and its delay list (each may be
// null); totalDelay the sum of the reported delays in seconds, -1 when one
// blocks the road. 0, -1 for missing input or an unusable route, -14 when
// the event list refused an element.
int32 CollectRouteTrafficEvents(TRouteTrafficEvents* events, CRoutingEngine* route, CTrafficManager* traffic,
                                CRouteDrawingData* drawing, int32& totalDelay, int32 minDelay,
                                tq7std::set<uint32>* tiles, TRouteDelays* delays, int32 startIndex);

// Extends area by point, widened by a tenth on each side, into the event's
// box (degrees); the event's coordinates at point and its speed class (0
// when blocked).
void SetTrafficEventArea(TRouteTrafficEvent& event, const vec2i& point, recti& area, int32 speedClass);

// The point distance metres along the route from the start of path link
// index; (-1, -1) and foundIndex -1 off the route.
vec2i GetPointAlongRoute(CPathLinkArray& path, int32 index, int32 distance, CRouteDrawingData* drawing,
                         int32& foundIndex, int32* heading);

// Distance (metres) and travel time from path link index to the destination.
uint32 GetRouteDistanceToEnd(CRoutingEngine* route, CRouteDrawingData* drawing, int32 index);
// The same for a path element: from the start of element index (elements
// run from the destination back to the start) to the destination.
inline uint32 GetPathElementDistanceToDestination(CRoutingEngine* route, CRouteDrawingData* drawing, int32 index) {
  return GetRouteDistanceToEnd(route, drawing, index);
}
uint32 GetRouteTimeToEnd(CRoutingEngine* route, int32 index);

// The point reached after seconds at speed km/h from path link index (at
// least 100 m ahead); index moves with it. Index 0 gives fallback.
vec2i GetPointAheadOnRoute(CPathLinkArray& path, CRouteDrawingData* drawing, const vec2i& fallback, float speed,
                           uint32 seconds, int32& index);

// (B - A) in seconds over the entries up to index; an infinite A gives the
// most negative value, an infinite B the most positive.
int32 CompareRouteDelays(const TRouteDelays& a, const TRouteDelays& b, uint32 index);

// The link of A at indexA looked for in B: its place in both, true. Else
// B's first link looked for on A ahead of indexA: true when found there.
bool MatchRouteLink(const CPathLinkArray& a, const CPathLinkArray& b, int32 indexA, int32& foundA, int32& foundB);

// Where two routes part, walking both from (indexA, indexB) towards their
// ends while they take the same links: the first differing path indexes
// and the distance (metres) and time from each to its route's end.
struct TRouteDivergence {
  int32 indexA = -1, indexB = -1;
  uint32 distanceA = 0, timeA = 0, distanceB = 0, timeB = 0;
};
// False when either route ends first.
bool FindRouteDivergence(CRoutingEngine* a, CRoutingEngine* b, CRouteDrawingData* drawingA,
                         CRouteDrawingData* drawingB, int32 indexA, int32 indexB, TRouteDivergence& out);

// The index in path of the link guidance is on (the link currentIndex of
// the guided route's path current); the path's last index (its start) when
// there is none or path does not hold it.
int32 FindCurrentRouteIndex(const CPathLinkArray& path, const CPathLinkArray* current, int32 currentIndex);
// The same with the engine's guided route and its position link.
int32 FindCurrentRouteIndex(const CPathLinkArray& path);

// The traffic pass of the navigation service names these operations by
// what it asks of them.
//
// One route's events, traffic tiles, delay list (from startIndex towards
// the destination, -1 all links) and total delay in seconds; 0 on success.
inline int32 BuildRouteTrafficEvents(TRouteTrafficEvents* events, CRoutingEngine* route, CTrafficManager* traffic,
                                     CRouteDrawingData* drawing, int32& totalDelay, int32 lookAhead,
                                     tq7std::set<uint32>* tiles, TRouteDelays* delays, int32 startIndex) {
  return CollectRouteTrafficEvents(events, route, traffic, drawing, totalDelay, lookAhead, tiles, delays, startIndex);
}
// The change of the summed delays at or below startIndex from the old
// table to the new one, in seconds: 0x7FFFFFFF when the new one blocks,
// 0x80000000 when the old one did, else (new - old) / 32 towards 0.
inline int32 GetRouteDelayChange(const TRouteDelays& previous, const TRouteDelays& current, int32 startIndex) {
  return CompareRouteDelays(previous, current, uint32(startIndex));
}
// The index on path of the guided route's position link (searched from
// the destination side); path's last index when there is none.
inline int32 FindGuidedLinkOnRoute(const CPathLinkArray& path) { return FindCurrentRouteIndex(path); }
// Where a better route starts: the link reached from index after seconds at
// speed km/h (at least 100 m) and the drawing's point there; position for
// index 0.
inline vec2i FindBetterRouteStart(CPathLinkArray& path, CRouteDrawingData* drawing, const vec2i& position,
                                  float speed, uint32 seconds, int32& index) {
  return GetPointAheadOnRoute(path, drawing, position, speed, seconds, index);
}
