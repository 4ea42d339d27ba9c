// The settled edges of the link-labelling Dijkstra search (one link in one
// direction, with a label per search direction) and the search's lower cost
// estimates and bounds.
#pragma once
#include <cstdint>

#include "Platform/Imaging/Vector.h"
#include "SearchSys/inc/Common/LinkRecords.h"
#include "SearchSys/inc/Common/RoadNetwork.h"

class TWayPoint;

// Predecessors are pointer-sized: 0 marks a search root, all bits none.
typedef uintptr_t TEdgeLink;
constexpr TEdgeLink kEdgeRoot = 0;
constexpr TEdgeLink kEdgeNone = ~TEdgeLink(0);

struct SSetlEdgeExt {
  TEdgeLink forwardPredecessor = kEdgeNone;
  TEdgeLink backwardPredecessor = kEdgeNone;
  uint32 forwardCost = 0xFFFFFFFFu;
  uint32 backwardCost = 0xFFFFFFFFu;
  uint32 linkCost = 0;  // the link's own cost, counted in both costs
  uint16 chainIndex = 0;  // 1-based chain that marked the edge, 0 none
};

struct SSetlEdge {
  enum : uint32 {
    kDirectionBit = 0x80000000u,  // in nLink
    kCostMask = 0x00FFFFFFu,
    kExtended = 1u << 24,
    kForwardInline = 1u << 25,
    kBackwardInline = 1u << 26,
    kOwnFlags = 0xF0000000u,  // route calculation's, kept by every operation here
  };
  uint32 nTileId = 0;
  uint32 nLink = 0xFFFFFFFFu;  // bits 0-30 link, bit 31 direction
  // Inline: the predecessor; extended: the SSetlEdgeExt.
  TEdgeLink state = kEdgeNone;
  uint32 nFlags = 0;

  bool IsExtended() const { return (nFlags & kExtended) != 0; }
  SSetlEdgeExt* Ext() const { return IsExtended() ? reinterpret_cast<SSetlEdgeExt*>(state) : nullptr; }
  // The state in direction d (1 forward, 0 backward): false when it has none.
  bool GetState(int32 d, TEdgeLink& predecessor, uint32& cost) const;
  // The cost in direction d, all bits when there is no state.
  uint32 GetCost(int32 d) const;
  int64 LinkId() const { return int64(uint64(nTileId) << 32 | (nLink & 0x7FFFFFFFu)); }
  bool DirectionBit() const { return (nLink & kDirectionBit) != 0; }
};

class CRutCostEstimator {
 public:
  enum : uint32 { kEstimateSpeed = 120 };
  CRutCostEstimator() {}
  ~CRutCostEstimator() {}

  // Start and destination in absolute map units from the waypoints; the
  // straight-line distance in whole kilometres. True.
  bool Init(IRoadNetworkReader* reader, void* routeObject, const TWayPoint& start, const TWayPoint& destination,
            bool distanceMode);
  // cost plus the estimate from the link's end (atEnd) or start to the
  // destination (d = 1) or the start (d = 0).
  uint32 EstimateLink(int32 d, const TLinkRoutingData& link, uint32 cost, bool atEnd) const;
  // Both searches' estimated costs of a meeting edge; false when its link
  // cannot be read.
  bool EstimateEdge(const SSetlEdge& edge, uint32& forward, uint32& backward) const;
  // The allowance in percent over a bound after a first route of
  // bestSeconds.
  uint32 GetDetourPercent(uint32 bestSeconds, const TLinkRoutingData& link) const;
  // e + e * percent * 2 / 100 in uint32.
  static uint32 Bound(uint32 e, uint32 percent) { return e + e * percent * 2 / 100; }
  // The distance term: metres in distance mode, else 1/16 s at 120 km/h.
  uint32 DistanceTerm(double metres) const;

  uint32 GetStraightKm() const { return m_nStraightKm; }
  const vec2i& GetStart() const { return m_ptStart; }
  const vec2i& GetDestination() const { return m_ptDestination; }
  uint32 GetStartRef() const { return m_nStartRef; }
  uint32 GetDestinationRef() const { return m_nDestinationRef; }

 private:
  uint32 m_nStraightKm = 0;
  uint32 m_nSpeed = kEstimateSpeed;
  uint32 m_nStartRef = 0;
  uint32 m_nDestinationRef = 0;
  bool m_bDistanceMode = false;
  vec2i m_ptStart{0, 0};
  vec2i m_ptDestination{0, 0};
  CWGS84Utils::TSpherePoint m_sphereStart, m_sphereDestination;
  IRoadNetworkReader* m_pReader = nullptr;
  void* m_pRouteObject = nullptr;
};

// Tiles between the tiles of two 64-bit link ids (tile id in the high word):
// |dx| + |dy| + 1, or the fast Euclidean length + 1; false (distance all
// bits) when the levels differ.
bool TQ7TileGridDistance(const int64& linkA, const int64& linkB, uint32& distance, bool euclidean);
// The grid distance, 0x7FFFFFFF when the levels differ.
uint32 TQ7EstimateTileDistance(const int64& linkA, const int64& linkB, bool euclidean);
