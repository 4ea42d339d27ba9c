// The camera flights along route points that the program started: how many,
// and the point count of the last one.
#pragma once

namespace wayline_test {

struct RouteFlights {
  int started = 0;
  int lastPoints = 0;
};
// The flights the running test started.
const RouteFlights& SeenRouteFlights();

}  // namespace wayline_test
