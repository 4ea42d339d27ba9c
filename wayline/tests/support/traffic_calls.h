// Requests for traffic routing data made by other parts of the engine, seen
// on their way in: a test program that links wayline_test_traffic_calls has
// CTrafficManager::DownloadRoutingData routed through this stand-in by the
// linker (--wrap), which notes the request and then makes it.
#pragma once
#include <cstdint>

#include "Platform/Imaging/Vector.h"

namespace wayline_test {

struct RoutingDataRequests {
  uint32_t count = 0;
  vec2i last;      // the position of the last request
  bool lastForce = false;
};

RoutingDataRequests RoutingDataRequestsSeen();

}  // namespace wayline_test
