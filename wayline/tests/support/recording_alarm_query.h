// An overlay alarm query over a rectangle around a reference position: the
// rectangle, the radius, the direction it faces (north unless a test turns
// it), the layers it takes (every one unless a test names one) and whether
// it wants distances along the route are what a test sets. It keeps the
// (group, layer) pairs it was asked about and each icon it accepts (the
// icon's x and the distance), and refuses more once it holds acceptLimit.
//
// Beside it, the alarm context it is asked in: along a route or not, route
// distances twice the position's y, straight distances in the map's
// Manhattan metric, none without a map.
#pragma once
#include <cstdlib>
#include <utility>
#include <vector>

#include "Engine/MapOverlay/OverlayQuadtree.h"

namespace wayline_test {

class RecordingAlarmQuery : public IOverlayAlarmQuery {
 public:
  recti GetRect() override { return rect; }
  vec2i GetReferencePosition() override { return ref; }
  bool WantsRouteDistance() override { return alongRoute; }
  double GetRadius() override { return radius; }
  void GetDirection(float& c, float& s) override { c = dirC, s = dirS; }
  bool AcceptsLayer(int32 group, int32 layer) override {
    asked.emplace_back(group, layer);
    return acceptedLayer < 0 || layer == acceptedLayer;
  }
  bool Accept(const IOverlayIconPtr& icon, float distance) override {
    accepted.emplace_back(icon->m_X, double(distance));
    return int(accepted.size()) < acceptLimit;
  }
  recti rect = recti(-1000000, -1000000, 1000000, 1000000);
  vec2i ref = vec2i(0, 0);
  bool alongRoute = false;
  double radius = 1e9;
  float dirC = 0, dirS = 1;  // north
  int32 acceptedLayer = -1;  // -1: every layer
  int acceptLimit = 1000;
  std::vector<std::pair<int32, int32>> asked;      // (group, layer)
  std::vector<std::pair<int32, double>> accepted;  // (icon x, distance)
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

}  // namespace wayline_test
