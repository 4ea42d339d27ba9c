// A place on the earth at a given latitude and longitude, at sea level.
#pragma once
#include "SearchSys/inc/Common/SunriseSunset.h"

namespace wayline_test {

struct SunPlace : ISunPlace {
  double lat, lon;
  SunPlace(double la, double lo) : lat(la), lon(lo) {}
  double GetLatitude() const override { return lat; }
  double GetLongitude() const override { return lon; }
  float GetElevation() const override { return 0; }
};

}  // namespace wayline_test
