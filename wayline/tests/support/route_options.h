// Route options whose seven values the tests (and harnesses) set and read:
// avoid motorways, avoid toll roads, avoid ferries, driving mode, car type,
// use traffic, avoid turn-around instructions, in this order.
#pragma once
#include <vector>

#include "SearchSys/inc/Common/RoutePreferences.h"

namespace wayline_test {

class SettableRouteOptions : public tq7Api::IRoutePreferences {
 public:
  uint8 GetAvoidMotorways() const override { return uint8(v[0]); }
  uint8 GetAvoidTollRoads() const override { return uint8(v[1]); }
  uint8 GetAvoidFerries() const override { return uint8(v[2]); }
  int32 GetDrivingMode() const override { return v[3]; }
  int32 GetCarType() const override { return v[4]; }
  uint8 GetUseTraffic() const override { return uint8(v[5]); }
  uint8 GetAvoidTurnAroundInstructions() const override { return uint8(v[6]); }
  void SetAvoidMotorways(uint8 x) override { v[0] = x; }
  void SetAvoidTollRoads(uint8 x) override { v[1] = x; }
  void SetAvoidFerries(uint8 x) override { v[2] = x; }
  void SetDrivingMode(int32 x) override { v[3] = x; }
  void SetCarType(int32 x) override { v[4] = x; }
  void SetUseTraffic(uint8 x) override { v[5] = x; }
  void SetAvoidTurnAroundInstructions(uint8 x) override { v[6] = x; }
  std::vector<int32> v = std::vector<int32>(7, 0);
};

}  // namespace wayline_test
