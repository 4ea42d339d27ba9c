// A place on the ground at sea level, at the latitude and longitude a test
// gives.
#pragma once
#include "SearchSys/inc/Common/SunriseSunset.h"

namespace wayline_test {

struct SeaLevelPlace : ISunPlace {
  SeaLevelPlace(double latitude, double longitude) : lat(latitude), lon(longitude) {}
  double lat, lon;
  double GetLatitude() const override { return lat; }
  double GetLongitude() const override { return lon; }
  float GetElevation() const override { return 0; }
};

}  // namespace wayline_test
