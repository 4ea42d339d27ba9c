#pragma once
#include <map>
#include <set>

#include "SearchSys/inc/Routing/RoutingServices.h"

namespace wayline_test {

// The routing engine's traffic: the speeds the test gives by link word,
// none known (-1) for any other link; a download wait ends at once with 0
// while the traffic arrives, with -29 (timed out) for a zero timeout or
// when a test says it does not arrive; the last timeout waited for is kept.
class RouteTraffic : public ITrafficHelper {
 public:
  int32 WaitForDownload(int32 timeoutMs) override {
    waited = timeoutMs;
    return !arrives || timeoutMs < 1 ? -29 : 0;
  }
  int32 GetSpeed(uint32 linkWord, uint32, bool, uint8, int32) override {
    auto f = speeds.find(linkWord);
    return f == speeds.end() ? -1 : f->second;
  }
  std::map<uint32, int32> speeds;
  bool arrives = true;
  int32 waited = 0;
};

// No road blocked by the user but the links the test blocks (by link
// word); a blocked road costs 500000 in distance mode and 72000 otherwise.
class OpenRoads : public IUserRoadblocks {
 public:
  int32 IsBlocked(uint32 linkWord, uint32, bool) override { return blocked.count(linkWord) ? 1 : 0; }
  int32 GetBlockedCost(int32 distanceMode) override { return distanceMode ? 500000 : 72000; }
  std::set<uint32> blocked;
};

}  // namespace wayline_test
