// The navigation control's side of the waypoints manager for tests (the
// navigation control itself is not built yet): the route definition's
// flags, the running guidance or simulation, the current route's totals,
// the position service's last known position, and a metric distance text.
#pragma once
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/TQ7CommonUi/TQ7WaypointsMgr.h"

namespace wayline_test {

class WaypointsOwnerDouble : public tq7CommonUi::IWaypointsOwner {
 public:
  bool IsStartGiven() override { return startGiven; }
  bool IsSecondFlagSet() override { return secondFlag; }
  bool IsNavigating() override { return navigating; }
  bool IsSimulating() override { return simulating; }
  // 1 with the totals while a route exists, else 0 (nothing written).
  int32 GetRouteTotals(int32& length, int32& time, int32& delay) override {
    if (!hasRoute) return 0;
    length = routeLength;
    time = routeTime;
    delay = 0;
    return 1;
  }
  const tq7Api::IPosition* GetLastKnownPosition() override { return hasPosition ? &position : nullptr; }
  // Kilometres with one decimal from 1000 m on, else metres.
  void FormatDistance(int32 metres, tq7PWString& value, tq7PWString& unit) override {
    if (metres >= 1000) {
      value.Format(u"%d.%d", metres / 1000, metres % 1000 / 100);
      unit = u"km";
    } else {
      value.Format(u"%d", metres);
      unit = u"m";
    }
  }
  // The last known position at these coordinates (valid).
  void SetPosition(double latitude, double longitude) {
    position.Coordinates().GetCoordinates().Set(latitude, longitude, 0);
    position.SetValid(true);
    hasPosition = true;
  }

  bool startGiven = false, secondFlag = true, navigating = false, simulating = false;
  bool hasRoute = false;
  int32 routeLength = 0, routeTime = 0;
  bool hasPosition = false;
  tq7ApiImpl::TPositionImpl position;
};

}  // namespace wayline_test
