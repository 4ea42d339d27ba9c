#pragma once

#include "SearchSys/inc/Routing/RoutingServices.h"

namespace wayline_test {

// The routing engine's traffic: no speeds known (-1); a download wait ends
// at once with 0 while the traffic arrives, with -29 (timed out) for a zero
// timeout or when a test says it does not arrive; the last timeout waited
// for is kept.
class RouteTraffic : public ITrafficHelper {
 public:
  int32 WaitForDownload(int32 timeoutMs) override {
    waited = timeoutMs;
    return !arrives || timeoutMs < 1 ? -29 : 0;
  }
  int32 GetSpeed(uint32, uint32, bool, uint8, int32) override { return -1; }
  bool arrives = true;
  int32 waited = 0;
};

// No road blocked by the user; a blocked road would cost 500000 in distance
// mode and 72000 otherwise.
class OpenRoads : public IUserRoadblocks {
 public:
  int32 IsBlocked(uint32, uint32, bool) override { return 0; }
  int32 GetBlockedCost(int32 distanceMode) override { return distanceMode ? 500000 : 72000; }
};

}  // namespace wayline_test
