// The test town installed as the guidance engine's map of id -1, for tests
// that run the navigation system inside the scene (whose headers cannot see
// the road-network double's).
#pragma once

class CRoutingEngine;
class CRouteDrawingData;

namespace nav_test {

class GuidanceMap {
 public:
  // With attachFails the guidance engine cannot bind to the map.
  explicit GuidanceMap(bool attachFails = false, unsigned mapId = 0xFFFFFFFFu);
  ~GuidanceMap();
  GuidanceMap(const GuidanceMap&) = delete;
  GuidanceMap& operator=(const GuidanceMap&) = delete;
  // A routing engine over the town with a calculated and delivered route
  // across it (owned by the map; null when the run failed).
  CRoutingEngine* RoutedEngine();
  // Positions outside the town's tiles count as on the map (the guidance
  // engine's off-map test) when covered.
  void SetWorldCovered(bool covered);
  // The routed engine's last path link: its first point in driving order
  // and the destination's matched point (town frame: x east, y south);
  // false without a route.
  bool LastStretch(int& fromX, int& fromY, int& toX, int& toY);
  // The first point in driving order of the routed engine's path link
  // (0 the last); false without it.
  bool PathLinkFirstPoint(int index, int& x, int& y);
  // Waypoints left in the routed engine's list (-1 without a route).
  int WaypointCount();
  // The route's total length (m) and time (s); false without a route.
  bool RouteTotals(int& metres, int& seconds);
  // Makes the route's totals these (its last segment's sums).
  void SetRouteTotals(int metres, int seconds);
  // What the routed engine reports to guidance: its computation status,
  // whether the route is handed out, and the first route's notice.
  void SetRoutingStatus(unsigned status);
  void SetRouteDelivered(bool delivered);
  void SetFirstRouteNotice(bool notice);
  // The recalculation request guidance wrote into the routed engine:
  // radius, distance offset and U-turn direction.
  void RecalculationRequest(int& radius, int& offset, int& direction);
  // The routed engine's route prepared for drawing (owned by the map; null
  // without a route).
  CRouteDrawingData* RouteDrawing();
  // Whether the routed engine's waypoints can be routed to.
  void SetWaypointsRoutable(bool routable);

 private:
  struct Impl;
  Impl* m_p;
};

}  // namespace nav_test
