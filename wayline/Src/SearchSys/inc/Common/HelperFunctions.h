// Text helpers of the road network shared by routing, guidance and search.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/deque.h"

class IRoadNetworkReader;
class CWGS84Utils;

// One name part of a road (a road number or a name) with its order number.
struct CRoadInfoRecord {
  tq7PWString m_wszText;
  int32 m_nOrder = 0;
  typedef tq7std::deque<CRoadInfoRecord> list;
};

class CHelperFunctions {
 public:
  // Rewrites a link name in place for display and, with a list, collects
  // its name parts. Returns the cut position, -1 for an empty name.
  static int32 _ProcessLinkName(tq7PWString& name, IRoadNetworkReader* reader, uint8 roadType, int64 drawId,
                                uint16 flags, const wchar* countryISO3, CRoadInfoRecord::list* parts);
  // The point at a percentage of a shape's length from its first point
  // (local units); the segment it lies on through segment.
  static vec2i _GetPointFromPercent(CWGS84Utils* geo, const vec2i* points, int32 count, double percent, bool, bool,
                                    int32* segment, bool);
  // "%.2f %s  %.2f %s": longitude in degrees with E or W, latitude with N or S.
  static void GetPositionText(const vec2i& mapPosition, tq7PWString& out);
  // Removes everything up to the later of the first '}' and the first '>',
  // with the spaces after it.
  static void StripNamePrefix(tq7PWString& text);
};
