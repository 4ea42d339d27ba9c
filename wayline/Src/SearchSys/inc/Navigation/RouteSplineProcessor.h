// The route spline processor as the position smoother uses it, with the
// least behaviour until the spline along the route is built: it finds no
// route segments (matching falls back to the road network), keeps no
// spline and answers success to the spline steps.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CRoutingEngine;
class IRoadNetworkReader;
struct CGPSInfo;
struct TLinkMapMatchInfo;

class CRouteSplineProcessor : public tq7Alloc {
 public:
  void SetSources(CRoutingEngine* routing, IRoadNetworkReader* reader) {
    m_pRouting = routing;
    m_pReader = reader;
  }
  // Appends the route's segments near p to the table; 1 on success.
  int32 FindNearestRoutesSegments(const vec2i&, CGPSInfo&, int32) { return 1; }
  int32 UpdateSpline(const TLinkMapMatchInfo&) { return 1; }
  int32 MatchOnSpline(const TLinkMapMatchInfo&, const vec2d&) { return 1; }
  void Reset(int32) { m_nState = 0; }
  void InvalidateSpline() {}
  bool HasState(uint32 bits) const { return (m_nState & bits) != 0; }
  bool HasSpline() const { return false; }
  bool UpdateEstimate() { return false; }
  bool IsRouteStraightAhead(uint32) const { return false; }
  bool TakeSplineChanged() { return false; }
  uint32 GetChainCount() const { return 0; }

 private:
  CRoutingEngine* m_pRouting = nullptr;
  IRoadNetworkReader* m_pReader = nullptr;
  uint32 m_nState = 0;
};
