// The solar position calculator: the sun's zenith and azimuth seen from a
// place at a moment, the incidence on a tilted surface, the equation of time
// and the day's sunrise, transit and sunset, following the published Solar
// Position Algorithm (Earth periodic terms, nutation, aberration, topocentric
// parallax and refraction).
#pragma once
#include "Platform/TQ7Types.h"

struct TQ7SpaData {
  // inputs
  int32 year = 2000;   // -2000 .. 6000
  int32 month = 1;     // 1 .. 12
  int32 day = 1;       // 1 .. 31
  int32 hour = 0;      // 0 .. 24
  int32 minute = 0;    // 0 .. 59
  int32 second = 0;    // 0 .. 59
  double delta_t = 0;       // seconds, TT - UT
  double timezone = 0;      // hours east of UTC
  double longitude = 0;     // degrees, east positive
  double latitude = 0;      // degrees
  double elevation = 0;     // metres
  double pressure = 1013.25;   // mbar
  double temperature = 15;     // degrees Celsius
  double slope = 0;            // degrees, of the surface from the horizontal
  double azm_rotation = 0;     // degrees, of the surface from south, east negative
  double atmos_refract = 0.5667;  // degrees, at sunrise and sunset
  int32 function = 0;          // SPA_ZA .. SPA_ALL

  // intermediate values
  double jd = 0;    // Julian day
  double jc = 0;    // Julian century
  double jde = 0;   // Julian ephemeris day
  double jce = 0;   // Julian ephemeris century
  double jme = 0;   // Julian ephemeris millennium
  double l = 0;     // heliocentric longitude, degrees
  double b = 0;     // heliocentric latitude, degrees
  double r = 0;     // Earth radius vector, AU
  double theta = 0;  // geocentric longitude, degrees
  double beta = 0;   // geocentric latitude, degrees
  double x0 = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0;  // nutation arguments, degrees
  double del_psi = 0;      // nutation in longitude, degrees
  double del_epsilon = 0;  // nutation in obliquity, degrees
  double epsilon0 = 0;     // mean obliquity, arc seconds
  double epsilon = 0;      // true obliquity, degrees
  double del_tau = 0;      // aberration correction, degrees
  double lamda = 0;        // apparent sun longitude, degrees
  double nu0 = 0;          // mean sidereal time at Greenwich, degrees
  double nu = 0;           // apparent sidereal time at Greenwich, degrees
  double alpha = 0;        // geocentric right ascension, degrees
  double delta = 0;        // geocentric declination, degrees
  double h = 0;            // observer hour angle, degrees
  double xi = 0;           // equatorial horizontal parallax, degrees
  double del_alpha = 0;    // parallax in right ascension, degrees
  double delta_prime = 0;  // topocentric declination, degrees
  double alpha_prime = 0;  // topocentric right ascension, degrees
  double h_prime = 0;      // topocentric hour angle, degrees
  double e0 = 0;           // topocentric elevation without refraction, degrees
  double del_e = 0;        // refraction correction, degrees
  double e = 0;            // topocentric elevation, degrees

  // results
  double zenith = 0;         // topocentric, degrees
  double azimuth_astro = 0;  // westward from south, degrees
  double azimuth = 0;        // eastward from north, degrees
  double incidence = 0;      // on the surface, degrees (SPA_ZA_INC, SPA_ALL)
  double eot = 0;            // equation of time, minutes (SPA_ZA_RTS, SPA_ALL)
  double srha = 0;        // sunrise hour angle, degrees
  double ssha = 0;        // sunset hour angle, degrees
  double sta = 0;         // sun transit altitude, degrees
  double suntransit = 0;  // local hours; -99999 when the sun neither rises nor sets
  double sunrise = 0;     // local hours; -99999 with the above
  double sunset = 0;      // local hours; -99999 with the above
};

enum { SPA_ZA = 0, SPA_ZA_INC = 1, SPA_ZA_RTS = 2, SPA_ALL = 3 };

// Makes the periodic-term and nutation tables available; answers 1.
int32 LoadSpaData();
// The tables are constant: nothing to release.
void UnloadSpaData();

// 0, or the code of the first input found out of range (17: the tables are
// not set up).
int32 TQ7SpaValidate(const TQ7SpaData& spa);
// Validates, then fills the outputs for the function code and answers 0;
// an invalid record answers its code with the outputs untouched.
extern "C" int32 TQ7SolarPosition(TQ7SpaData& spa);
