// Guidance and the map overlays as node culling sees them, answering as the
// scene's node services do: a followed route whose drawn links end at the
// vertical line x = routeEdge (points west of it are near; no route by
// default), the current view's POI name filter (an empty filter is none),
// and the online overlay's data stamp and covered country (none by default).
#pragma once
#include <climits>

#include "Engine/Managers/NodeServices.h"

namespace wayline_test {

struct NodeServicesDouble : INodeServices {
  bool IsRouteShown() override { return routeShown; }
  bool IsNearRoute(const vec2i& p, int32 distance) override {
    asked = distance;
    return p.x < routeEdge;
  }
  const wchar* GetPoiNameFilter() override { return filter && *filter ? filter : nullptr; }
  uint32 GetOverlayDataStamp() override { return stamp; }
  bool CoversCountry(const uint8* countries) override {
    if (!covered) return false;
    for (const uint8* c = countries; *c; ++c)
      if (*c == covered) return true;
    return false;
  }

  // The view shows POIs along the route only, and guidance follows one.
  bool routeShown = false;
  int32 routeEdge = INT_MIN;
  // The distance of the last question of nearness (-1: none asked).
  int32 asked = -1;
  uint32 stamp = 0;
  uint8 covered = 0;  // 0: the overlay covers no country
  const wchar* filter = nullptr;
};

}  // namespace wayline_test
