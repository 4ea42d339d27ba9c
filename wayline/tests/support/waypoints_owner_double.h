// The navigation control as its waypoints manager sees it while a drive or a
// calculated route is only pretended: the real control (route definition,
// distance texts) with the running simulation or guidance, the current
// route's totals and the position service's last known position set by the
// test.
#pragma once
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"

namespace wayline_test {

class WaypointsOwnerDouble : public tq7Api::CTQ7CommonUiNavigation {
 public:
  bool IsNavigating(bool strict) override { return navigating || tq7Api::CTQ7CommonUiNavigation::IsNavigating(strict); }
  bool IsSimulating(bool strict) override { return simulating || tq7Api::CTQ7CommonUiNavigation::IsSimulating(strict); }
  // 1 with the totals while a route exists, else 0 (nothing written), as
  // the control answers without a current route.
  int32 GetRouteTotals(int32* length, int32* time, int32* delay, const tq7Api::IRoute* route) override {
    if (!hasRoute) return tq7Api::CTQ7CommonUiNavigation::GetRouteTotals(length, time, delay, route);
    if (length) *length = routeLength;
    if (time) *time = routeTime;
    if (delay) *delay = 0;
    return 1;
  }
  const tq7Api::IPosition* GetLastKnownPosition() override { return hasPosition ? &position : nullptr; }
  // The last known position at these coordinates (valid).
  void SetPosition(double latitude, double longitude) {
    position.Coordinates().GetCoordinates().Set(latitude, longitude, 0);
    position.SetValid(true);
    hasPosition = true;
  }
  void SetFlags(bool startGiven, bool secondFlag) {
    GetRouteDefinition().startGiven = startGiven;
    GetRouteDefinition().secondFlag = secondFlag;
  }

  bool navigating = false, simulating = false;
  bool hasRoute = false;
  int32 routeLength = 0, routeTime = 0;
  bool hasPosition = false;
  tq7ApiImpl::TPositionImpl position;
};

}  // namespace wayline_test
