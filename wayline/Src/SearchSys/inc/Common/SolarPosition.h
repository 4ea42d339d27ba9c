// The solar position calculator: the sun's zenith and azimuth seen from a
// place at a moment, and the day's sunrise, transit and sunset, following
// the structure and the inputs of the published Solar Position Algorithm.
// The sun's coordinates come from the compact solar theory (about 0.01
// degrees), which keeps rise and set times within seconds of the full
// periodic-term series.
#pragma once
#include "Platform/TQ7Types.h"

struct TQ7SpaData {
  // inputs
  int32 year = 2000;   // -2000 .. 6000
  int32 month = 1;     // 1 .. 12
  int32 day = 1;       // 1 .. 31
  int32 hour = 0;      // 0 .. 24
  int32 minute = 0;    // 0 .. 59
  double second = 0;   // 0 .. < 60
  double delta_ut1 = 0;
  double delta_t = 0;       // seconds, TT - UT
  double timezone = 0;      // hours east of UTC
  double longitude = 0;     // degrees, east positive
  double latitude = 0;      // degrees
  double elevation = 0;     // metres
  double pressure = 1013.25;   // mbar
  double temperature = 15;     // degrees Celsius
  double slope = 0;            // degrees
  double azm_rotation = 0;     // degrees
  double atmos_refract = 0.5667;  // degrees, at sunrise and sunset
  // 0: zenith and azimuth; 2: also sunrise, transit and sunset.
  int32 function = 0;
  // outputs
  double zenith = 0;   // topocentric, degrees
  double azimuth = 0;  // eastward from north, degrees
  double sunrise = 0;     // local hours; -99999 when the sun neither rises nor sets
  double suntransit = 0;  // local hours; -99999 with the above
  double sunset = 0;      // local hours; -99999 with the above
};

enum { SPA_ZA = 0, SPA_ZA_RTS = 2 };

// 0 on success; otherwise the number of the first input found out of range
// (outputs untouched).
int32 TQ7SolarPosition(TQ7SpaData& spa);
