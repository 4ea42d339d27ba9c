// The label manager's side of a route's waypoint labels: it counts the
// removals and refreshes it is asked for.
#pragma once
#include "Engine/MapRes/RouteDrawingData.h"

namespace wayline_test {

struct WaypointLabelCalls : IRouteWaypointLabels {
  int removes = 0, refreshes = 0;
  void RemoveWaypointLabels(const void*) override { ++removes; }
  void RefreshWaypointLabels(const void*) override { ++refreshes; }
};

}  // namespace wayline_test
