// A navigation service for guidance that computes nothing and shows
// nothing: for tests that only look at what the engine makes of positions.
#pragma once
#include "SearchSys/inc/Navigation/GpsAndNav.h"

namespace nav_test {

class QuietHost : public INavigationEng {
 public:
  void UpdateNavigationDisplay() override {}
  bool ComputeRoute(int32, bool, bool) override { return false; }
  int32 GetRouteCalculationState() override { return 0; }
  bool IsRouteCalculationIdle() override { return true; }
  void OnRouteCalculated(int32) override {}
  void OnRoadAlarmStarted() override {}
  void OnRoadAlarmEnded() override {}
  bool IsMapControllerFlagSet() override { return false; }
  bool IsMapServiceInViewMode1or4() override { return false; }
  int32 GetMapServiceSetting() override { return 1; }
  bool GetLastFixTime(uint64*) override { return false; }
  bool GetLastFixPosition(vec2i*) override { return false; }
  bool IsMapServiceFlagSet() override { return false; }
  bool QueryRouteInstance(uint32, float*, void*) override { return false; }
  void OnSunrise() override {}
  void OnSunset() override {}
  void CheckSpeedAlarms() override {}
};

}  // namespace nav_test
