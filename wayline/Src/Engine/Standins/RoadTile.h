// The road-tile links that street-name chains are built from, until the
// road tile data is built: a flag byte, the points, the name id, the link
// id, the bounding-box point indices and the link's name entries.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/vector.h"

struct TLinkName {
  int32 firstWord = 0;  // -1 marks the entry the chain takes its name from
  tq7PWString text;
};

struct CLink {
  enum : uint8 { kShown = 0x01, kReversed = 0x80 };
  uint8 flags = 0;
  uint16 nPoints = 0;
  int32 nameId = -1;
  int32 linkId = 0;
  const vec2i* points = nullptr;
  int16 bbox[4] = {0, 0, 0, 0};  // point indices of left, top, right, bottom
  tq7std::vector<TLinkName> names;

  const vec2i& First() const { return points[0]; }
  const vec2i& Last() const { return points[nPoints - 1]; }
  // The valid name entries; their count.
  int32 FillValidNames(tq7std::vector<const TLinkName*>& out) const {
    out.clear();
    for (uint32 i = 0; i < names.size(); ++i)
      if (!names[i].text.IsEmpty()) out.push_back(&names[i]);
    return int32(out.size());
  }
};

// One road class of a tile: its links in storage order.
struct TRoadClass {
  CLink* links = nullptr;
  int32 count = 0;
};
