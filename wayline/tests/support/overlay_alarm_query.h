// An alarm query of the alarm service's kind over a rectangle (its reference
// position, radius, direction and whether it wants route distances as a test
// sets; it records the icons it accepts up to a limit), and the alarm
// context it is asked in: along a route or not, route distances twice the
// position's y, straight distances in the map's Manhattan metric.
#pragma once
#include <cstdlib>
#include <utility>
#include <vector>

#include "Engine/MapOverlay/OverlayQuadtree.h"

namespace overlay_test {

// An alarm query of the alarm service's kind over a rectangle.
class AreaAlarmQuery : public IOverlayAlarmQuery {
 public:
  recti GetRect() override { return rect; }
  vec2i GetReferencePosition() override { return ref; }
  bool WantsRouteDistance() override { return alongRoute; }
  double GetRadius() override { return radius; }
  void GetDirection(float& c, float& s) override { c = dirC, s = dirS; }
  bool AcceptsLayer(int32, int32) override { return true; }
  bool Accept(const IOverlayIconPtr& icon, float distance) override {
    accepted.emplace_back(icon->m_X, int64(distance));
    return int(accepted.size()) < acceptLimit;
  }
  recti rect = recti(-1000000, -1000000, 1000000, 1000000);
  vec2i ref = vec2i(0, 0);
  bool alongRoute = false;
  double radius = 1e9;
  float dirC = 0, dirS = 1;  // north
  int acceptLimit = 1000;
  std::vector<std::pair<int32, int64>> accepted;
};

class RouteAlarmContext : public IOverlayAlarmContext {
 public:
  bool FollowsRoute() override { return route; }
  bool RouteDistance(const vec2i& p, int32& d) override { return d = p.y * 2, routeOk; }
  bool StraightDistance(const vec2i& a, const vec2i& b, int32& d) override {
    if (!map) return false;
    d = std::abs(a.x - b.x) + std::abs(a.y - b.y);
    return true;
  }
  bool IsAhead(const vec2i& r, const vec2i& p, float c, float s) override {
    return (p.x - r.x) * c + (p.y - r.y) * s > 0;
  }
  bool route = false, routeOk = true, map = true;
};

}  // namespace overlay_test
