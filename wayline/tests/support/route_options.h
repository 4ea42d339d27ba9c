// The seven values of route preferences as one vector, in this order: avoid
// motorways, avoid toll roads, avoid ferries, driving mode, car type, use
// traffic, avoid turn-around instructions.
#pragma once
#include <vector>

#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"

namespace wayline_test {

inline std::vector<int32> RouteOptionValues(const tq7Api::IRoutePreferences& p) {
  return {p.GetAvoidMotorways(), p.GetAvoidTollRoads(), p.GetAvoidFerries(),
          p.GetDrivingMode(),    p.GetCarType(),        p.GetUseTraffic(),
          p.GetAvoidTurnAroundInstructions()};
}

inline void SetRouteOptionValues(tq7Api::IRoutePreferences& p, const std::vector<int32>& v) {
  p.SetAvoidMotorways(v.at(0) != 0);
  p.SetAvoidTollRoads(v.at(1) != 0);
  p.SetAvoidFerries(v.at(2) != 0);
  p.SetDrivingMode(v.at(3));
  p.SetCarType(v.at(4));
  p.SetUseTraffic(v.at(5) != 0);
  p.SetAvoidTurnAroundInstructions(v.at(6) != 0);
}

}  // namespace wayline_test
