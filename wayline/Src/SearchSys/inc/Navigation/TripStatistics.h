// Trip statistics, the timed spread of a correction and the calendar rules
// of time-dependent restrictions.
#pragma once
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"

// One location as the statistics read it: validity, speed in metres per
// second and the fix time.
struct TTripSample {
  bool bValid = true;
  float fSpeed = 0.0f;
  tq7PTime tTime;
};

// Distance, time and speeds of the trip, in total and while a route is followed.
class TTravelStatistics {
 public:
  void Enable() { m_nEnabled = 1; }
  void ResetGuided();
  void AddSample(const TTripSample& sample, bool guiding);
  int32 GetGuidedDistance() const;
  int32 GetGuidedTimeSeconds() const { return m_nGuidedTime / 1000; }

  float GetTotalDistance() const { return m_fTotalDistance; }
  float GetGuidedDistanceExact() const { return m_fGuidedDistance; }
  int32 GetTotalTime() const { return m_nTotalTime; }     // milliseconds
  int32 GetGuidedTime() const { return m_nGuidedTime; }   // milliseconds
  float GetAverageSpeed() const { return m_fAverageSpeed; }        // metres per second
  float GetGuidedAverageSpeed() const { return m_fGuidedAverage; }  // metres per second
  float GetMaximumSpeed() const { return m_fMaximumSpeed; }

 private:
  float m_fTotalDistance = 0.0f;
  float m_fGuidedDistance = 0.0f;
  int32 m_nTotalTime = 0;
  int32 m_nGuidedTime = 0;
  float m_fAverageSpeed = 0.0f;
  float m_fGuidedAverage = 0.0f;
  float m_fMaximumSpeed = 0.0f;
  uint8 m_bFirstSample = 1;
  tq7PTime m_tLastSample;
  int32 m_nEnabled = 0;
  int32 m_nRestart = 0;  // set, the next sample only takes its time (nothing sets it)
};

// Hands out an amount evenly over a period, step by step.
class CTimedSpread {
 public:
  CTimedSpread() { Reset(); }
  void Reset();
  void Start(double amount, double durationMs);
  double Step();
  double GetRemaining() const { return m_dRemaining; }
  bool IsActive() const { return m_dPerMs != 2147483647.0; }

 private:
  double m_dDuration = 1000.0;
  double m_dRemaining = -1.0;
  double m_dPerMs = 2147483647.0;
  tq7PTime m_tLastStep;
};

// Calendar rules. The words are the first two 32-bit words of a
// TQ7SystemTime: year with month, day of week with day of month.
namespace tq7Calendar {
inline uint32 YearMonthWord(const TQ7SystemTime& t) { return uint16(t.year) | (uint32(uint16(t.month)) << 16); }
inline uint32 DayWord(const TQ7SystemTime& t) { return uint16(t.dayOfWeek) | (uint32(uint16(t.day)) << 16); }

bool IsLeapYear(int32 year);
int32 MonthLength(int32 month, int32 year);
// 0 = Sunday.
int32 DayOfWeek(int32 day, int32 month, int32 year);
// Easter Sunday: the Julian rule up to 1752, the Gregorian rule from 1753.
bool IsEasterSunday(uint32 yearMonth, uint32 dayOfWeekDay);
// ISO-8601 week, 1 for days before week 1 and at most 52.
int32 WeekOfYear(int32 day, int32 month, int32 year);
bool MatchesWeekOfYear(int32 n, uint32 yearMonth, uint32 dayOfWeekDay, bool fromYearEnd, bool isStartBound);
// Week of the month (day - 1) / 7 + 1, from the month's end (days - day) / 7 + 1.
bool MatchesWeekOfMonth(int32 n, uint32 yearMonth, uint32 dayOfWeekDay, bool fromMonthEnd, bool isStartBound);
// Local wall-clock time plus seconds.
void LocalDateTimeIn(TQ7SystemTime* out, int32 seconds);
// 1970-01-01 plus seconds (plus the local offset when addLocalOffset is 1) plus extraSeconds.
void DateTimeFromSeconds(TQ7SystemTime* out, int32 seconds, int32 extraSeconds, int32 addLocalOffset);
}  // namespace tq7Calendar
