// What the position smoother shows of itself on the map overlay: the route
// chains it gathered, the spline through the current chain, and markers
// for the raw fix, the current record and the last output. Points are
// camera units (map units x 32).
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class ISmootherVisualInfo {
 public:
  enum TChainType : uint32 {
    eRouteChains = 0,
    eSpline = 1,
    eRawFixMarker = 2,
    eCurrentRecordMarker = 3,
    eLastOutputMarker = 4,
  };
  // Points owned by the smoother (or its route processor), valid until the
  // next call of the same kind.
  struct TBuffPoints {
    const vec2i* points = nullptr;
    uint32 count = 0;
  };

  virtual ~ISmootherVisualInfo() {}
  virtual uint32 GetChainCount(TChainType type) = 0;
  virtual bool GetChainPts(TChainType type, uint32 chain, TBuffPoints* points) = 0;
  virtual bool GetSplinePts(uint32 pathLink, TBuffPoints* points) = 0;
  virtual bool IsPathLinkInChain(uint32 pathLink) = 0;
};
