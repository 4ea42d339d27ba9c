/*
 * Estimates route costs from both ends of a route. SSetlEdge yields the cost reached so far in a
 * direction, and CRutCostEstimator adds a great-circle remainder to the end still to be reached,
 * in metres or scaled time, using the end points cached by Init. The free functions at the end
 * compare links by the grid distance of their tiles.
 */
#include "SearchSys/inc/Common/RouteEstimates.h"

#include <cmath>

#include "Engine/MapRes/MapFormat.h"
#include "SearchSys/inc/Common/WGS84Utils.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {

// uint32 of a double with saturation (NaN and negatives 0).
uint32 SaturateU32(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return uint32(v);
}

}  // namespace

// An extension record holds both directions; without one, the edge has a single inline
// predecessor, and the flags tell which direction it serves and carry its cost. On false the
// outputs stay untouched.
bool SSetlEdge::GetState(int32 d, TEdgeLink& predecessor, uint32& cost) const {
  if (const SSetlEdgeExt* x = Ext()) {
    predecessor = d ? x->forwardPredecessor : x->backwardPredecessor;
    cost = d ? x->forwardCost : x->backwardCost;
    return true;
  }
  if (nFlags & (d ? kForwardInline : kBackwardInline)) {
    predecessor = state;
    cost = nFlags & kCostMask;
    return true;
  }
  return false;
}

uint32 SSetlEdge::GetCost(int32 d) const {
  TEdgeLink p;
  uint32 cost;
  return GetState(d, p, cost) ? cost : 0xFFFFFFFFu;
}

bool CRutCostEstimator::Init(IRoadNetworkReader* reader, void* routeObject, const TWayPoint& start,
                             const TWayPoint& destination, bool distanceMode) {
  m_pReader = reader;
  m_pRouteObject = routeObject;
  // Waypoints hold their positions in map units (as matching and the route
  // updates set them), the frame of the links' node positions too.
  m_ptStart = start.GetPosition();
  m_ptDestination = destination.GetPosition();
  m_sphereStart = CWGS84Utils::SpherePoint(m_ptStart);
  m_sphereDestination = CWGS84Utils::SpherePoint(m_ptDestination);
  m_nStraightKm = SaturateU32(CWGS84Utils::GetSphereDistM(m_ptStart, m_ptDestination) / 1000.0);
  m_nStartRef = uint32(start.m_nLinkTileId);
  m_nDestinationRef = uint32(destination.m_nLinkTileId);
  m_bDistanceMode = distanceMode;
  return true;
}

uint32 CRutCostEstimator::DistanceTerm(double metres) const {
  const uint32 whole = SaturateU32(metres);
  if (m_bDistanceMode) return whole;
  // Time is in sixteenths of a second: 1000 m at 90 km/h takes 40 s and gives 640.
  return SaturateU32(double(whole) / (double(m_nSpeed) / 3.6)) << 4;
}

uint32 CRutCostEstimator::EstimateLink(int32 d, const TLinkRoutingData& link, uint32 cost, bool atEnd) const {
  const vec2i& point = atEnd ? link.ptLastNode : link.ptFirstNode;
  return cost + DistanceTerm(CWGS84Utils::GetSphereDistM(point, d == 1 ? m_sphereDestination : m_sphereStart));
}

bool CRutCostEstimator::EstimateEdge(const SSetlEdge& edge, uint32& forward, uint32& backward) const {
  forward = backward = 0;
  if (!m_pReader) return false;
  TLinkRoutingData link;
  if (!m_pReader->ReadLinkRouteData(&link, edge.LinkId(), nullptr)) return false;
  const SSetlEdgeExt* x = edge.Ext();
  // Half the link's own cost is taken off both directions, but only an extension record knows that
  // cost.
  const uint32 half = x ? x->linkCost >> 1 : 0;
  const bool bit = edge.DirectionBit();
  forward = edge.GetCost(1) - half;
  backward = edge.GetCost(0) - half;
  forward += DistanceTerm(CWGS84Utils::GetSphereDistM(bit ? link.ptLastNode : link.ptFirstNode, m_sphereDestination));
  backward += DistanceTerm(CWGS84Utils::GetSphereDistM(bit ? link.ptFirstNode : link.ptLastNode, m_sphereStart));
  if (forward >= 0x7FFFFFFFu) forward = 0;
  if (backward >= 0x7FFFFFFFu) backward = 0;
  return true;
}

uint32 CRutCostEstimator::GetDetourPercent(uint32 bestSeconds, const TLinkRoutingData& link) const {
  if (m_bDistanceMode) return 10;
  const uint32 km = m_nStraightKm;
  uint32 p;
  if (km == 0) {
    p = 100;
  } else {
    // The straight-line distance over the best time gives an average speed, and low speeds allow
    // larger detours. With 60 km in 3600 s, v is 60 and the distance bands give 20 percent; zero
    // seconds counts as the highest speed.
    const uint32 v = bestSeconds ? SaturateU32(double(km) / (double(bestSeconds) / 3600.0)) : 0xFFFFFFFFu;
    if (v < 5)
      p = 100;
    else if (v < 35)
      p = 40;
    else if (v < 45)
      p = 30;
    else if (v < 55)
      p = 25;
    else if (km < 3)
      p = 35;
    else if (km < 10)
      p = 30;
    else if (km < 50)
      p = 25;
    else if (km < 100)
      p = 20;
    else if (km < 150)
      p = 15;
    else
      p = 10;
  }
  return (link.wAttributes & 0xE000) == 0xA000 ? p * 2 : p;
}

bool TQ7TileGridDistance(const int64& linkA, const int64& linkB, uint32& distance, bool euclidean) {
  uint32 ca, ra, la, cb, rb, lb;
  TQ7DecodeTileId(uint32(uint64(linkA) >> 32), ca, ra, la);
  TQ7DecodeTileId(uint32(uint64(linkB) >> 32), cb, rb, lb);
  if (la != lb) {
    distance = 0xFFFFFFFFu;
    return false;
  }
  const int32 dx = int32(ca > cb ? ca - cb : cb - ca);
  const int32 dy = int32(ra > rb ? ra - rb : rb - ra);
  // The added one makes links in the same tile 1 apart; 3 columns and 4 rows give 8 without
  // euclidean.
  distance = (euclidean ? uint32(vec2i(dx, dy).Length()) : uint32(dx + dy)) + 1;
  return true;
}

uint32 TQ7EstimateTileDistance(const int64& linkA, const int64& linkB, bool euclidean) {
  uint32 d;
  // Tiles that cannot be compared yield the largest value that still fits a signed 32-bit integer,
  // not the grid function's 0xFFFFFFFF.
  return TQ7TileGridDistance(linkA, linkB, d, euclidean) ? d : 0x7FFFFFFFu;
}
