// The national-datum conversion: published WGS-84 to GCJ-02 points, the
// box outside which positions are refused, and the state block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Engine/Gps/NationalDatum.h"

namespace {

// Rounds to the nearest unit, so the input is off by half a unit at most. Degrees must not be
// negative, as the result is unsigned.
uint32_t Units(double degrees) { return uint32_t(std::llround(degrees * kDatumUnitsPerDegree)); }

struct Converted {
  int32_t status;
  double lat, lon;
};

// Takes latitude first, while the converter wants longitude first for both its inputs and its
// outputs. The outputs start at zero, so they are defined even if a refused call leaves them
// unwritten; check status before using lat and lon.
Converted Convert(uintptr_t* state, double lat, double lon) {
  uint32_t outLon = 0, outLat = 0;
  Converted c;
  c.status = wgtochina_lb_static(state, Units(lon), Units(lat), 10, kDatumGpsWeek, 0, &outLon, &outLat);
  c.lat = outLat / kDatumUnitsPerDegree;
  c.lon = outLon / kDatumUnitsPerDegree;
  return c;
}

TEST(NationalDatum, ReproducesPublishedPoints) {
  struct Case {
    const char* place;
    double lat, lon, gcjLat, gcjLon;
  } cases[] = {
      {"Shanghai", 31.1774276, 121.5272106, 31.17530398364597, 121.531541859215},
      {"Shenzhen", 22.543847, 113.912316, 22.540796131694766, 113.9171764808363},
      {"Beijing", 39.911954, 116.377817, 39.91334545536069, 116.38404722455657},
      {"Beijing", 39.915, 116.404, 39.91640428150164, 116.41024449916938},
  };
  // Zero means no block yet: the first conversion stores one here, later calls reuse it, and the
  // test frees it with std::free.
  uintptr_t state = 0;
  for (const Case& c : cases) {
    Converted r = Convert(&state, c.lat, c.lon);
    ASSERT_EQ(kDatumOk, r.status) << c.place;
    EXPECT_NEAR(c.gcjLat, r.lat, 1e-6) << c.place;
    EXPECT_NEAR(c.gcjLon, r.lon, 1e-6) << c.place;
  }
  EXPECT_NE(0u, state);
  std::free(reinterpret_cast<void*>(state));
}

// Inverting by fixed-point iteration comes back to the start within 1e-6
// degree: the unit is fine enough for the shifts of a few hundred metres.
TEST(NationalDatum, ConvertedPointsRoundTrip) {
  uintptr_t state = 0;
  // A fixed seed repeats the same points on each run; latitudes 18 to 53 and longitudes 75 to 135
  // stay inside the accepted box.
  srand(37);
  for (int i = 0; i < 200; ++i) {
    double lat = 18.0 + 35.0 * rand() / RAND_MAX;
    double lon = 75.0 + 60.0 * rand() / RAND_MAX;
    Converted target = Convert(&state, lat, lon);
    ASSERT_EQ(kDatumOk, target.status);
    double gLat = target.lat, gLon = target.lon;
    double wLat = gLat, wLon = gLon;
    // Each pass adds the error still left. At Shanghai the guess would start about 0.0043 degrees
    // too far east; the first pass takes off the shift found there, leaving only the small
    // difference between two neighbouring shifts.
    for (int k = 0; k < 8; ++k) {
      Converted c = Convert(&state, wLat, wLon);
      wLat += gLat - c.lat;
      wLon += gLon - c.lon;
    }
    EXPECT_NEAR(lat, wLat, 1e-6) << i;
    EXPECT_NEAR(lon, wLon, 1e-6) << i;
  }
  std::free(reinterpret_cast<void*>(state));
}

TEST(NationalDatum, OutsideTheBoxAndWithoutStateIsRefused) {
  uintptr_t state = 0;
  // The cases close in on each edge of the box: the western one, for example, lies between 72.003
  // (refused) and 72.005 (accepted).
  struct Case {
    double lat, lon;
    int32_t status;
  } cases[] = {
      {52.5, 4.9, kDatumOutside},     {31.0, 72.003, kDatumOutside}, {31.0, 137.8348, kDatumOutside},
      {0.8292, 110.0, kDatumOutside}, {55.8272, 110.0, kDatumOutside}, {0.83, 72.005, kDatumOk},
      {55.827, 137.834, kDatumOk},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, Convert(&state, c.lat, c.lon).status) << c.lat << " " << c.lon;
  uint32_t a, b;
  EXPECT_EQ(kDatumNoState, wgtochina_lb_static(nullptr, Units(116.0), Units(39.0), 0, kDatumGpsWeek, 0, &a, &b));
  // The first call made the block; initialising again keeps it.
  uintptr_t before = state;
  EXPECT_EQ(kDatumOk, IniCasm(&state, 5));
  EXPECT_EQ(before, state);
  std::free(reinterpret_cast<void*>(state));
}

}  // namespace
