// Where a position lies on the main map's screen, for screens that open
// beside a place on the map.
#pragma once
#include "Platform/TQ7Types.h"

namespace mvc {

// The screen point of (latitude, longitude) on the main map's current view
// as PackScreenPosition packs it; (0, 0) without a main map or when the view
// cannot place it.
int64 MainMapScreenPosition(double latitude, double longitude);

}  // namespace mvc
