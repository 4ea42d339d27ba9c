#include "SearchSys/inc/Navigation/TripStatistics.h"

#include <cmath>

#include "Platform/Services/Numeric.h"

void TTravelStatistics::ResetGuided() {
  m_fGuidedDistance = 0.0f;
  m_nGuidedTime = 0;
  m_fGuidedAverage = 0.0f;
}

void TTravelStatistics::AddSample(const TTripSample& sample, bool guiding) {
  if (!m_nEnabled || !sample.bValid) return;
  float s = sample.fSpeed;
  if (s > m_fMaximumSpeed) m_fMaximumSpeed = s;
  if (m_bFirstSample) {
    m_tLastSample = sample.tTime;
    m_bFirstSample = 0;
    return;
  }
  if (m_nRestart) {
    m_tLastSample = sample.tTime;
    m_nRestart = 0;
    return;
  }
  // Whole milliseconds; a fix time that does not move forward adds nothing
  // (a clock stepping back would otherwise lower the totals).
  int64 delta = (sample.tTime.GetValue() - m_tLastSample.GetValue()) / 1000;
  if (delta < 0) m_tLastSample = sample.tTime;  // the clock was put back: count from here
  if (delta <= 0) return;
  float d = s * float(delta) / 1000.0f;  // metres
  m_fTotalDistance += d;
  m_nTotalTime += int32(delta);
  m_fAverageSpeed = m_fTotalDistance / (float(m_nTotalTime) / 1000.0f);
  if (guiding) {
    m_nGuidedTime += int32(delta);
    m_fGuidedDistance += d;
    m_fGuidedAverage = m_fGuidedDistance / (float(m_nGuidedTime) / 1000.0f);
  }
  m_tLastSample = sample.tTime;
}

int32 TTravelStatistics::GetGuidedDistance() const {
  return TQ7SaturateToInt32(m_fGuidedDistance < 0 ? m_fGuidedDistance - 0.5f : m_fGuidedDistance + 0.5f);
}

void CTimedSpread::Reset() {
  m_dDuration = 1000.0;
  m_dRemaining = -1.0;
  m_dPerMs = 2147483647.0;
}

void CTimedSpread::Start(double amount, double durationMs) {
  m_tLastStep.SetNowUTC();
  m_dDuration = durationMs == 0.0 ? 1.0 : durationMs;
  m_dPerMs = amount / m_dDuration;
  m_dRemaining = std::fabs(amount);
}

double CTimedSpread::Step() {
  if (!IsActive() || m_dRemaining <= 0.0) return 0.0;
  tq7PTime now;
  now.SetNowUTC();
  int64 elapsed = (now.GetValue() - m_tLastStep.GetValue()) / 1000;
  m_tLastStep = now;
  double step = m_dPerMs * double(elapsed);
  // A step that comes late (frames held back) hands out what is left, never
  // more than the amount started with.
  if (std::fabs(step) > m_dRemaining) step = step < 0 ? -m_dRemaining : m_dRemaining;
  m_dRemaining -= std::fabs(step);
  return step;
}

namespace tq7Calendar {
namespace {
int32 Year(uint32 w) { return int16(w & 0xFFFF); }
int32 Month(uint32 w) { return int16(w >> 16); }
int32 Day(uint32 w) { return int16(w >> 16); }
const int32 kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}  // namespace

bool IsLeapYear(int32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32 MonthLength(int32 month, int32 year) {
  if (month < 1 || month > 12) return 31;
  return kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int32 DayOfWeek(int32 day, int32 month, int32 year) {
  // Days from 1970-01-01 (a Thursday) of the proleptic Gregorian calendar.
  int32 y = year - (month <= 2 ? 1 : 0);
  int32 era = (y >= 0 ? y : y - 399) / 400;
  int32 yoe = y - era * 400;
  int32 mp = (month + 9) % 12;
  int32 doy = (153 * mp + 2) / 5 + day - 1;
  int32 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64 days = int64(era) * 146097 + doe - 719468;
  return int32(((days + 4) % 7 + 7) % 7);
}

bool IsEasterSunday(uint32 yearMonth, uint32 dayOfWeekDay) {
  int32 year = Year(yearMonth), month = Month(yearMonth), day = Day(dayOfWeekDay);
  int32 a = year % 19, b = year % 4, c = year % 7;
  int32 m = 15, n = 6;
  if (year > 1752) {
    int32 k = year / 100, p = (13 + 8 * k) / 25, q = k / 4;
    m = (15 - p + k - q) % 30;
    n = (4 + k - q) % 7;
  }
  int32 d = (19 * a + m) % 30;
  int32 e = (2 * b + 4 * c + 6 * d + n) % 7;
  if (year > 1752 && e == 6 && (d == 29 || (d == 28 && a >= 11))) {
    // Gauss's corrections: 26 April becomes 19 April, 25 April 18 April.
    d -= 7;
  }
  if (month == 3) return day == 22 + d + e;
  if (month == 4) return day == d + e - 9;
  return false;
}

int32 WeekOfYear(int32 day, int32 month, int32 year) {
  int32 dayOfYear = day;
  for (int32 m = 1; m < month && m <= 12; ++m) dayOfYear += MonthLength(m, year);
  int32 weekday = (DayOfWeek(day, month, year) + 6) % 7;  // 0 = Monday
  int32 week = (dayOfYear - weekday + 9) / 7;             // ISO: the week holding the Thursday
  if (week < 1) return 1;
  return week > 52 ? 52 : week;
}

bool MatchesWeekOfYear(int32 n, uint32 yearMonth, uint32 dayOfWeekDay, bool fromYearEnd, bool isStartBound) {
  int32 w = WeekOfYear(Day(dayOfWeekDay), Month(yearMonth), Year(yearMonth));
  if (fromYearEnd) w = 53 - w;
  return isStartBound ? w >= n : w <= n;
}

bool MatchesWeekOfMonth(int32 n, uint32 yearMonth, uint32 dayOfWeekDay, bool fromMonthEnd, bool isStartBound) {
  int32 day = Day(dayOfWeekDay);
  // Counted from the end with the month's real length, so that the last
  // week of a month holds exactly its last seven days.
  int32 q = fromMonthEnd ? (MonthLength(Month(yearMonth), Year(yearMonth)) - day) / 7 : (day - 1) / 7;
  return isStartBound ? q + 1 >= n : q < n;
}

void LocalDateTimeIn(TQ7SystemTime* out, int32 seconds) {
  if (!out) return;
  tq7PTime t;
  t.SetNowLocal();
  t.SetValue(t.GetValue() + int64(seconds) * 1000000);
  t.ToSystemTime(*out);
}

void DateTimeFromSeconds(TQ7SystemTime* out, int32 seconds, int32 extraSeconds, int32 addLocalOffset) {
  if (!out) return;
  int64 total = int64(seconds) + extraSeconds;
  if (addLocalOffset == 1) total += int64(tq7PTime::GetUTCOffsetMinutes()) * 60;
  tq7PTime t(total * 1000000);
  t.ToSystemTime(*out);
}
}  // namespace tq7Calendar
