// An overlay alarm query over a rectangle around a reference position,
// facing north: the radius, the layers it takes (every one unless a test
// names one) and whether it wants distances along the route are what a
// test sets. It takes every icon offered, keeping the icon's x and the
// distance, and keeps the (group, layer) pairs it was asked about.
#pragma once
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
  void GetDirection(float& c, float& s) override { c = 0, s = 1; }
  bool AcceptsLayer(int32 group, int32 layer) override {
    asked.emplace_back(group, layer);
    return acceptedLayer < 0 || layer == acceptedLayer;
  }
  bool Accept(const IOverlayIconPtr& icon, float distance) override {
    accepted.emplace_back(icon->m_X, double(distance));
    return true;
  }
  recti rect;
  vec2i ref;
  bool alongRoute = false;
  double radius = 1e12;
  int32 acceptedLayer = -1;  // -1: every layer
  std::vector<std::pair<int32, int32>> asked;  // (group, layer)
  std::vector<std::pair<int32, double>> accepted;  // (icon x, distance)
};

}  // namespace wayline_test
