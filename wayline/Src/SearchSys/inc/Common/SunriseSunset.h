// Day and night at a place: the night test that switches the map colours,
// and the times of sunrise and sunset of a day.
#pragma once
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/SolarPosition.h"

struct TSunRequest {
  double latitude = 0;
  double longitude = 0;  // east positive
  float elevation = 0;
  tq7PTime time;          // UTC, or the wall clock of the time zone below
  double timeZone = 0;    // hours east of UTC
  bool withRiseAndSet = false;
  double zenith = 0;
  double azimuth = 0;
  double sunrise = 6.0;
  double sunset = 18.0;
  double transit = 12.0;
};

// A place as the public interfaces hand it over.
class ISunPlace {
 public:
  virtual ~ISunPlace() {}
  virtual double GetLatitude() const = 0;
  virtual double GetLongitude() const = 0;
  virtual float GetElevation() const = 0;
};

// False when the time does not split into calendar fields or the calculator
// refuses the input; the outputs then keep their values.
bool ComputeSunPosition(TSunRequest& request);
// time in UTC.
bool IsNightAt(double latitude, double longitude, float elevation, const tq7PTime& time);
bool IsNightNow(double latitude, double longitude, float elevation);
// date: year, month and day. sunrise and sunset get their calendar fields
// set (day of week untouched) in the place's nearest whole-hour time zone.
bool GetSunriseSunset(const TQ7SystemTime& date, const ISunPlace& place, TQ7SystemTime& sunrise,
                      TQ7SystemTime& sunset);
