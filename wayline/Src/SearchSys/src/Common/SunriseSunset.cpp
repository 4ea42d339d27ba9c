// Night test and sunrise and sunset times on top of the solar position
// calculator, with the searches over neighbouring days for the polar cases.
#include "SearchSys/inc/Common/SunriseSunset.h"

#include <cmath>

namespace {

// Each end has 0.001 of an hour of slack, so -0.0005 still counts as a time of day. Anything
// further out is read as "no such event on this day", and the polar handling rests on that.
bool IsValidHour(double h) { return h >= -0.001 && h <= 24.001; }

// h within [from, to]; a span whose start lies after its end runs over
// midnight.
bool InSpan(double h, double from, double to) {
  if (from <= to) return h >= from && h <= to;
  // With a span from 22.0 to 4.0, 23.5 matches the first half and 2.0 the second, while 12.0
  // matches neither.
  return (h >= from && h <= 24.0) || (h >= 0.0 && h <= to);
}

bool IsLeapYear(int32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32 DaysInMonth(int32 year, int32 month) {
  static const int32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  return kDays[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

struct TDay {
  int32 year;
  int32 month;
  int32 day;
};

// Month and year have to change before the day is looked up, because the new day is the length of
// the month stepped into: 1 March 2024 becomes 29 February 2024.
void StepBack(TDay& d) {
  if (--d.day >= 1) return;
  if (--d.month < 1) {
    d.month = 12;
    --d.year;
  }
  d.day = DaysInMonth(d.year, d.month);
}

void StepForward(TDay& d) {
  if (++d.day <= DaysInMonth(d.year, d.month)) return;
  d.day = 1;
  if (++d.month > 12) {
    d.month = 1;
    ++d.year;
  }
}

// The day's request at 12:00 in the zone.
bool ComputeDay(TSunRequest& request, const TDay& d) {
  // Only the time is replaced; place, zone and the rise and set flag stay as the caller set them.
  request.time.FromFields(uint32(d.year), uint32(d.month), d.day, 12, 0, 0, 0);
  return ComputeSunPosition(request);
}

// Each unit is cut off, not rounded, and the remainder is passed down: 6.5625 gives hour 6, then
// 33.75 minutes, then 45 seconds. A slightly negative time that IsValidHour lets through is raised
// to midnight of the same day.
void SetTime(TQ7SystemTime& out, const TDay& d, double hours) {
  out.year = int16(d.year);
  out.month = int16(d.month);
  out.day = int16(d.day);
  if (hours < 0) hours = 0;
  double whole = std::floor(hours);
  double fraction = (hours - whole) * 60.0;
  out.hour = int16(whole);
  out.minute = int16(std::floor(fraction));
  fraction = (fraction - std::floor(fraction)) * 60.0;
  out.second = int16(std::floor(fraction));
  fraction = (fraction - std::floor(fraction)) * 1000.0;
  out.millisecond = int16(std::floor(fraction));
}

// Moves day by day (at most 5 times) until the chosen time is valid.
void FindEvent(TSunRequest& request, TDay day, bool rise, bool forward, TQ7SystemTime& out) {
  // The request must already hold the result for the given day, since the loop computes only
  // neighbouring days.
  double value = rise ? request.sunrise : request.sunset;
  for (int32 tries = 0; !IsValidHour(value) && tries < 5; ++tries) {
    if (forward)
      StepForward(day);
    else
      StepBack(day);
    // A failed computation leaves the last values, which are invalid.
    ComputeDay(request, day);
    value = rise ? request.sunrise : request.sunset;
  }
  // If no day had the event, the output is the last day tried at 00:00:00.
  SetTime(out, day, IsValidHour(value) ? value : 0.0);
}

}  // namespace

// On failure the result fields of the request stay as they were, and the rise, transit and set
// fields change only when they were asked for. Milliseconds play no part in the calculation.
bool ComputeSunPosition(TSunRequest& r) {
  TQ7SystemTime st;
  if (r.time.ToSystemTime(st) != 1) return false;
  TQ7SpaData spa;
  spa.year = st.year;
  spa.month = st.month;
  spa.day = st.day;
  spa.hour = st.hour;
  spa.minute = st.minute;
  spa.second = st.second;
  spa.timezone = r.timeZone;
  spa.delta_t = 66.184;
  spa.longitude = r.longitude;
  spa.latitude = r.latitude;
  spa.elevation = r.elevation;
  spa.pressure = 1013.25;
  spa.temperature = 8.5;
  spa.slope = 0;
  spa.azm_rotation = 0;
  spa.atmos_refract = 0.5667;
  spa.function = r.withRiseAndSet ? SPA_ZA_RTS : SPA_ZA;
  if (TQ7SolarPosition(spa) != 0) return false;
  r.zenith = spa.zenith;
  r.azimuth = spa.azimuth;
  if (r.withRiseAndSet) {
    r.sunrise = spa.sunrise;
    r.transit = spa.suntransit;
    r.sunset = spa.sunset;
  }
  return true;
}

// Everything is computed in zone 0, so rise, transit and set are UTC hours that may wrap over
// midnight for places far from Greenwich. A failed computation is answered as "not night".
bool IsNightAt(double latitude, double longitude, float elevation, const tq7PTime& time) {
  TSunRequest r;
  r.latitude = latitude;
  r.longitude = longitude;
  r.elevation = elevation;
  r.time = time;
  r.timeZone = 0;
  r.withRiseAndSet = true;
  if (!ComputeSunPosition(r)) return false;
  if (IsValidHour(r.sunrise) && IsValidHour(r.sunset)) {
    TQ7SystemTime st;
    time.ToSystemTime(st);
    const double h = st.hour + st.minute / 60.0 + st.second / 3600.0 + st.millisecond / 3600000.0;
    // Daylight is tested in two halves, each with its own wrap. With sunrise 18.0, transit 0.0 and
    // sunset 6.0, 20.0 falls in the first half, 3.0 in the second, and 12.0 in neither, which is
    // night.
    const bool morning = InSpan(h, r.sunrise, r.transit);
    const bool afternoon = InSpan(h, r.transit, r.sunset);
    return !morning && !afternoon;
  }
  // With no valid rise and set, as in polar day or night, the sun's height decides: a zenith angle
  // above 90 degrees puts it below the horizon.
  return r.zenith > 90.0;
}

bool IsNightNow(double latitude, double longitude, float elevation) {
  tq7PTime now;
  now.SetNowUTC();
  return IsNightAt(latitude, longitude, elevation, now);
}

bool GetSunriseSunset(const TQ7SystemTime& date, const ISunPlace& place, TQ7SystemTime& sunrise,
                      TQ7SystemTime& sunset) {
  TSunRequest r;
  r.latitude = place.GetLatitude();
  r.longitude = place.GetLongitude();
  r.elevation = place.GetElevation();
  // The zone is the nearest multiple of 15 degrees, taken on the absolute value so that east and
  // west round alike: 10 degrees gives 17.5 / 15, cut to 1, and -100 gives -7.
  const double zone = std::trunc((std::fabs(r.longitude) + 7.5) / 15.0);
  r.timeZone = r.longitude < 0 ? -zone : zone;
  r.withRiseAndSet = true;
  const TDay day = {date.year, date.month, date.day};
  if (!ComputeDay(r, day)) return false;
  // FindEvent overwrites the request while it steps, so the sunset search needs the date's own
  // values back.
  const TSunRequest first = r;
  // Sunrise is sought backwards and sunset forwards, so a date without either gets an earlier
  // sunrise and a later sunset.
  FindEvent(r, day, true, false, sunrise);
  r = first;
  FindEvent(r, day, false, true, sunset);
  return true;
}
