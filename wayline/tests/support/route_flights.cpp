// Counts the camera controller's flights along route points on their way to
// the controller, which flies them as it would without the count.
#include "support/route_flights.h"

#include <gtest/gtest.h>

class CMapController;

// CMapController::FlyAlongPoints(const double*, int, double, float, const float*)
extern "C" int __real__ZN14CMapController14FlyAlongPointsEPKdidfPKf(CMapController* self, const double* pts, int n,
                                                                    double length, float altitude,
                                                                    const float* angles);

namespace {
wayline_test::RouteFlights g_flights;
const ::testing::TestInfo* g_test = nullptr;

// The counts belong to the running test: a new test starts them at zero.
wayline_test::RouteFlights& Flights() {
  const ::testing::TestInfo* now = ::testing::UnitTest::GetInstance()->current_test_info();
  if (now != g_test) {
    g_test = now;
    g_flights = wayline_test::RouteFlights();
  }
  return g_flights;
}
}  // namespace

extern "C" int __wrap__ZN14CMapController14FlyAlongPointsEPKdidfPKf(CMapController* self, const double* pts, int n,
                                                                    double length, float altitude,
                                                                    const float* angles) {
  ++Flights().started;
  Flights().lastPoints = n;
  return __real__ZN14CMapController14FlyAlongPointsEPKdidfPKf(self, pts, n, length, altitude, angles);
}

namespace wayline_test {

const RouteFlights& SeenRouteFlights() { return Flights(); }

}  // namespace wayline_test
