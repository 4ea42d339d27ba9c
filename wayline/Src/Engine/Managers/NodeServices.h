// What node culling asks of guidance and of the map overlays, libraries the
// map data do not link: the route POIs are kept to, and whether online
// overlay data replace a tile's own fuel-station and parking nodes.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class INodeServices {
 public:
  virtual ~INodeServices() {}
  // The current map view keeps parkings to the route, the navigation
  // service exists, guidance follows a route and is running.
  virtual bool IsRouteShown() = 0;
  // The current map view's POI name filter (null or empty: none).
  virtual const wchar* GetPoiNameFilter() { return nullptr; }
  // Whether p (map units) lies within distance map units of the followed
  // route's drawn links.
  virtual bool IsNearRoute(const vec2i& p, int32 distance) = 0;
  // The overlay manager's data stamp, and whether it covers one of the
  // countries of a zero-terminated country list.
  virtual uint32 GetOverlayDataStamp() = 0;
  virtual bool CoversCountry(const uint8* countries) = 0;
};
