// One match candidate of a position: a segment of a road link that the fix
// may lie on, as the road-network reader and the route spline processor
// append it to the engine's candidate table and the smoother costs it.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Common/HelperFunctions.h"

enum { kGPS_NUM_MATCH_LINKS = 600 };

// Bits of TLinkMapMatchInfo::nFlags.
enum : uint8 {
  eMatchOnRouteForward = 0x01,  // on the route and in its direction
  eMatchLinkOrder = 0x02,       // travel follows the link's point order
  eMatchNotGood = 0x04,         // taken from the route; on the current match: not a good match
  eMatchLinkForward = 0x08,
  eMatchLinkBackward = 0x10,
};

struct TLinkMapMatchInfo {
  int32 nDistance = TQ7INT_MAX;   // metres from the fix to its projection
  int32 nTileID = -1;
  int32 nLinkID = -1;             // link record in its tile; -1 none
  int32 nStringTileID = -1;
  int32 nNameRecord = -1;
  vec2i ptStart = {0, 0};         // frame units, in the direction of travel
  vec2i ptEnd = {0, 0};
  vec2i ptProjection = {0, 0};    // foot point of the fix
  double dHeading = 0.0;          // bearing start -> end, 0 <= h < 360
  int32 nPathLinkID = TQ7INT_MAX; // TQ7INT_MAX: not on the route
  int32 nCost = TQ7INT_MAX;       // TQ7INT_MAX: not scored
  uint8 nByteA = 0;
  int32 nAdminArea = -1;
  uint16 nAttributes = 0;
  int16 nShapeSeg = 0;            // in the link's own point order
  int16 nRouteStreetSegment = 0;  // in the route's part of the link (its street)
  uint8 nByteB = 0;
  uint8 nRoadClass = 0;
  uint8 nFlags = 0;
  CRoadInfoRecord::list roadInfo;

  // Back to an unused entry (the road info is left for the next fill).
  void Clear() {
    nCost = TQ7INT_MAX;
    nPathLinkID = TQ7INT_MAX;
    nLinkID = -1;
  }
  // Exchanges two entries without copying their road info.
  void SwapWith(TLinkMapMatchInfo& o) {
    roadInfo.swap(o.roadInfo);
    Swap(nDistance, o.nDistance), Swap(nTileID, o.nTileID), Swap(nLinkID, o.nLinkID);
    Swap(nStringTileID, o.nStringTileID), Swap(nNameRecord, o.nNameRecord);
    Swap(ptStart, o.ptStart), Swap(ptEnd, o.ptEnd), Swap(ptProjection, o.ptProjection);
    Swap(dHeading, o.dHeading), Swap(nPathLinkID, o.nPathLinkID), Swap(nCost, o.nCost);
    Swap(nByteA, o.nByteA), Swap(nAdminArea, o.nAdminArea), Swap(nAttributes, o.nAttributes);
    Swap(nShapeSeg, o.nShapeSeg), Swap(nRouteStreetSegment, o.nRouteStreetSegment), Swap(nByteB, o.nByteB);
    Swap(nRoadClass, o.nRoadClass), Swap(nFlags, o.nFlags);
  }
  template <class T>
  static void Swap(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
  }
  bool SameLink(const TLinkMapMatchInfo& o) const { return nLinkID == o.nLinkID && nTileID == o.nTileID; }
};
