// One traffic event along a calculated route, as the route walk finds it
// and the navigation service keeps it with the route.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"

class CRoutingEngine;

// One traffic event along a route.
struct TRouteTrafficEvent {
  int32 iconId = 0;
  tq7PWString text;
  uint32 type = 0, code = 0, eventId = 0;
  tq7PWString detailsUrl;
  const CRoutingEngine* route = nullptr;
  uint32 mapId = 0;
  int32 firstLinkId = -1, firstTileId = -1;
  int32 lastLinkId = -1, lastTileId = -1;
  int32 firstIndex = -1;  // path index of its first link
  // The middle of the event along the route, with its path index and
  // heading; the start (first link's reference point) and the end (the
  // reference point of the first link after it), map units.
  vec2i position{-1, -1};
  int32 positionIndex = -1;
  int32 heading = 0;
  vec2i start{-1, -1}, end{-1, -1};
  double latitude = 0, longitude = 0, altitude = 0;
  int32 length = 0;               // metres
  int32 delay = 0;                // seconds, -1 for a blocked road
  uint32 distanceToEnd = 0;       // metres, at least the length
  double box[4] = {0, 0, 0, 0};   // left, top, right, bottom in degrees
  recti area;                     // map units
  int32 speedClass = 0;
  int32 level = 0;
};

