// The POI alarm's service of a vehicle driving east along a straight route
// on y = 0 from x = 1000: the alarm area, distances along the route and
// straight, and every alarm landmark it hands out.
#pragma once
#include <gtest/gtest.h>

#include <vector>
#include <set>
#include <cmath>

#include "Engine/MapRes/MapPOIAlarm.h"

namespace wayline_test {

struct StraightRouteAlarmService : IPoiAlarmService {
  vec2i position{1000, 0};
  double c = 1, s = 0;
  std::vector<vec2i> area{{0, -5000}, {20000, -5000}, {20000, 5000}, {0, 5000}};
  double alarmDistance = 5000;
  bool alongRoute = false, wants = true;
  std::set<uint32> hiddenLayers;
  std::vector<int32> tolerances;
  std::vector<TPoiAlarmLandmark> landmarks;  // every one handed out

  bool WantsMapPois() override { return wants; }
  vec2i GetPosition() override { return position; }
  void GetDirection(double& cc, double& ss) override { cc = c, ss = s; }
  const std::vector<vec2i>& GetAlarmArea() override { return area; }
  bool IsLayerSelected(uint32 store, uint32 layer) override {
    return store == 0x6000000 && !hiddenLayers.count(layer);
  }
  double GetAlarmDistance() override { return alarmDistance; }
  bool MeasureAlongRoute() override { return alongRoute; }
  bool RouteDistanceTo(const vec2i& p, int32 tolerance, int32& d) override {
    tolerances.push_back(tolerance);
    if (std::abs(p.y) >= tolerance) return false;
    d = p.x - position.x;
    return true;
  }
  int32 StraightDistanceTo(const vec2i& p) override {
    return int32(std::lround(std::hypot(double(p.x - position.x), double(p.y - position.y))));
  }
  TPoiAlarmLandmark* NewAlarmLandmark(int32 kind, int32 d) override {
    EXPECT_EQ(6, kind);
    landmarks.emplace_back();
    landmarks.back().distance = d;
    return &landmarks.back();
  }
  int32 GetCategoryIcon(uint8 category) override { return 9000 + category; }
};

}  // namespace wayline_test
