// Solar position: Julian dates, the sun's apparent right ascension and
// declination, sidereal time, topocentric zenith and azimuth with
// refraction, and the rise-transit-set interpolation over three days.
#include "SearchSys/inc/Common/SolarPosition.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const double kSunRadius = 0.26667;

double Rad(double d) { return d * kPi / 180.0; }
double Deg(double r) { return r * 180.0 / kPi; }

double Limit360(double d) {
  d = std::fmod(d, 360.0);
  return d < 0 ? d + 360.0 : d;
}

double Limit180pm(double d) {
  d = Limit360(d);
  return d > 180.0 ? d - 360.0 : d;
}

double LimitZeroToOne(double v) {
  v -= std::floor(v);
  return v;
}

double JulianDay(int32 year, int32 month, int32 day, int32 hour, int32 minute, double second, double dut1,
                 double tz) {
  double dayDecimal = day + (hour - tz + (minute + (second + dut1) / 60.0) / 60.0) / 24.0;
  if (month < 3) {
    month += 12;
    year--;
  }
  double jd = std::floor(365.25 * (year + 4716.0)) + std::floor(30.6001 * (month + 1)) + dayDecimal - 1524.5;
  if (jd > 2299160.0) {
    double a = std::floor(year / 100.0);
    jd += 2 - a + std::floor(a / 4);
  }
  return jd;
}

struct TSunCoords {
  double ra;    // apparent right ascension, degrees
  double dec;   // apparent declination, degrees
  double nutationLongitude;  // degrees
  double obliquity;          // true obliquity, degrees
};

TSunCoords SunAt(double jde) {
  const double t = (jde - 2451545.0) / 36525.0;
  const double l0 = 280.46646 + t * (36000.76983 + 0.0003032 * t);
  const double m = Rad(357.52911 + t * (35999.05029 - 0.0001537 * t));
  const double c = (1.914602 - t * (0.004817 + 0.000014 * t)) * std::sin(m) +
                   (0.019993 - 0.000101 * t) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
  const double omega = Rad(125.04452 - 1934.136261 * t);
  const double nutLon = -0.00478 * std::sin(omega);
  const double lambda = Rad(l0 + c - 0.00569 + nutLon);
  const double eps0 = 23.4392911 - t * (0.0130042 + t * (1.64e-7 - 5.04e-7 * t));
  const double eps = eps0 + 0.00256 * std::cos(omega);
  TSunCoords s;
  s.ra = Limit360(Deg(std::atan2(std::cos(Rad(eps)) * std::sin(lambda), std::cos(lambda))));
  s.dec = Deg(std::asin(std::sin(Rad(eps)) * std::sin(lambda)));
  s.nutationLongitude = nutLon;
  s.obliquity = eps;
  return s;
}

// Apparent sidereal time at Greenwich, degrees, for a Julian date in UT.
double SiderealTime(double jd, const TSunCoords& sun) {
  const double t = (jd - 2451545.0) / 36525.0;
  double nu0 = 280.46061837 + 360.98564736629 * (jd - 2451545.0) + t * t * (0.000387933 - t / 38710000.0);
  return Limit360(nu0) + sun.nutationLongitude * std::cos(Rad(sun.obliquity));
}

double Elevation(double latitude, double dec, double hourAngle) {
  return Deg(std::asin(std::sin(Rad(latitude)) * std::sin(Rad(dec)) +
                       std::cos(Rad(latitude)) * std::cos(Rad(dec)) * std::cos(Rad(hourAngle))));
}

int32 Validate(const TQ7SpaData& s) {
  if (s.year < -2000 || s.year > 6000) return 1;
  if (s.month < 1 || s.month > 12) return 2;
  if (s.day < 1 || s.day > 31) return 3;
  if (s.hour < 0 || s.hour > 24) return 4;
  if (s.minute < 0 || s.minute > 59) return 5;
  if (s.second < 0 || s.second >= 60) return 6;
  if (s.pressure < 0 || s.pressure > 5000) return 12;
  if (s.temperature <= -273 || s.temperature > 6000) return 13;
  if (std::fabs(s.delta_ut1) >= 1) return 17;
  if (s.hour == 24 && (s.minute > 0 || s.second > 0)) return 5;
  if (std::fabs(s.delta_t) > 8000) return 7;
  if (std::fabs(s.timezone) > 18) return 8;
  if (std::fabs(s.longitude) > 180) return 9;
  if (std::fabs(s.latitude) > 90) return 10;
  if (std::fabs(s.atmos_refract) > 5) return 16;
  if (s.elevation < -6500000) return 11;
  if (s.function != SPA_ZA && s.function != SPA_ZA_RTS) return 15;
  return 0;
}

void ZenithAzimuth(TQ7SpaData& s) {
  const double jd = JulianDay(s.year, s.month, s.day, s.hour, s.minute, s.second, s.delta_ut1, s.timezone);
  const TSunCoords sun = SunAt(jd + s.delta_t / 86400.0);
  const double h = Limit360(SiderealTime(jd, sun) + s.longitude - sun.ra);
  const double e0 = Elevation(s.latitude, sun.dec, h);
  double de = 0;
  if (e0 >= -(kSunRadius + s.atmos_refract))
    de = (s.pressure / 1010.0) * (283.0 / (273.0 + s.temperature)) * 1.02 /
         (60.0 * std::tan(Rad(e0 + 10.3 / (e0 + 5.11))));
  s.zenith = 90.0 - (e0 + de);
  const double gamma = Deg(std::atan2(std::sin(Rad(h)), std::cos(Rad(h)) * std::sin(Rad(s.latitude)) -
                                                            std::tan(Rad(sun.dec)) * std::cos(Rad(s.latitude))));
  s.azimuth = Limit360(Limit360(gamma) + 180.0);
}

double Interpolate(double n, const double v[3], bool wrapping) {
  double a = v[1] - v[0];
  double b = v[2] - v[1];
  if (wrapping) {
    if (std::fabs(a) >= 2.0) a = LimitZeroToOne(a);
    if (std::fabs(b) >= 2.0) b = LimitZeroToOne(b);
  }
  const double c = b - a;
  return v[1] + n * (a + b + c * n) / 2.0;
}

double DayFractionToLocalHours(double fraction, double tz) { return 24.0 * LimitZeroToOne(fraction + tz / 24.0); }

void RiseTransitSet(TQ7SpaData& s) {
  const double jd0 = JulianDay(s.year, s.month, s.day, 0, 0, 0, 0, 0);
  double ra[3], dec[3];
  TSunCoords today{};
  for (int i = 0; i < 3; ++i) {
    const TSunCoords c = SunAt(jd0 + i - 1);
    ra[i] = c.ra;
    dec[i] = c.dec;
    if (i == 1) today = c;
  }
  const double nu = SiderealTime(jd0, today);
  const double h0Prime = -(kSunRadius + s.atmos_refract);
  double m[3];
  m[0] = (ra[1] - s.longitude - nu) / 360.0;
  const double phi = Rad(s.latitude);
  const double arg = (std::sin(Rad(h0Prime)) - std::sin(phi) * std::sin(Rad(dec[1]))) /
                     (std::cos(phi) * std::cos(Rad(dec[1])));
  if (std::fabs(arg) > 1.0) {
    s.sunrise = s.suntransit = s.sunset = -99999;
    return;
  }
  const double h0 = Deg(std::acos(arg));
  m[1] = LimitZeroToOne(m[0] - h0 / 360.0);
  m[2] = LimitZeroToOne(m[0] + h0 / 360.0);
  m[0] = LimitZeroToOne(m[0]);
  double hPrime[3], decPrime[3], height[3];
  for (int i = 0; i < 3; ++i) {
    const double nuI = nu + 360.985647 * m[i];
    const double n = m[i] + s.delta_t / 86400.0;
    const double raI = Interpolate(n, ra, true);
    decPrime[i] = Interpolate(n, dec, true);
    hPrime[i] = Limit180pm(nuI + s.longitude - raI);
    height[i] = Elevation(s.latitude, decPrime[i], hPrime[i]);
  }
  const double transit = m[0] - hPrime[0] / 360.0;
  const double rise = m[1] + (height[1] - h0Prime) /
                                 (360.0 * std::cos(Rad(decPrime[1])) * std::cos(phi) * std::sin(Rad(hPrime[1])));
  const double set = m[2] + (height[2] - h0Prime) /
                                (360.0 * std::cos(Rad(decPrime[2])) * std::cos(phi) * std::sin(Rad(hPrime[2])));
  s.suntransit = DayFractionToLocalHours(transit, s.timezone);
  s.sunrise = DayFractionToLocalHours(rise, s.timezone);
  s.sunset = DayFractionToLocalHours(set, s.timezone);
}

}  // namespace

int32 TQ7SolarPosition(TQ7SpaData& spa) {
  int32 error = Validate(spa);
  if (error) return error;
  ZenithAzimuth(spa);
  if (spa.function == SPA_ZA_RTS) RiseTransitSet(spa);
  return 0;
}
