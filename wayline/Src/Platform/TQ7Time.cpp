/*
 * Converts between microsecond counts, calendar records and ISO-like text, and measures intervals
 * with the same wall clock. Parsing checks only that each number fits its field; calendar ranges
 * are enforced later, when FromSystemTime hands the record to FromFields. Local time is the UTC
 * count shifted by the zone's offset.
 */
#include "Platform/TQ7Time.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "Platform/DString.h"
#include "Platform/System.h"

namespace {

// The local wall-clock time of a UTC instant, counted as UTC.
int64 LocalOf(int64 utcMicros) {
  time_t secs = static_cast<time_t>(utcMicros / 1000000);
  int64 micros = utcMicros % 1000000;
  // Division truncates toward zero, so an instant before 1970 can leave a negative remainder.
  // Borrowing a second repairs it: -1 becomes second -1 plus 999999 microseconds.
  if (micros < 0) {
    micros += 1000000;
    --secs;
  }
  tm local;
  localtime_r(&secs, &local);
  // timegm reads the local fields as UTC, so the result differs from the input by exactly the
  // zone's offset; GetUTCOffsetMinutes relies on this.
  return int64(timegm(&local)) * 1000000 + micros;
}

double InUnit(uint64 micros, int32 unit) {
  if (unit == 0) return double(micros);
  if (unit == 1) return double(micros) / 1000.0;
  return double(micros) / 1000000.0;
}

// Decimal digits from s into a field of the system-time record; s is left
// behind them. -1 when the number does not fit the field.
int32 ReadNumber(const wchar*& s) {
  int32 v = 0;
  for (; *s >= u'0' && *s <= u'9'; ++s) {
    // After an overflow v stays -1 while the remaining digits are still consumed: 40000 gives -1.
    // Without any digits the result is 0.
    if (v >= 0) v = v * 10 + (*s - u'0');
    if (v > INT16_MAX) v = -1;
  }
  return v;
}

}  // namespace

void tq7PTime::SetNowUTC() { m_value = NowMicros(); }

void tq7PTime::SetNowLocal() { m_value = LocalOf(NowMicros()); }

void tq7PTime::FromFields(uint32 year, uint32 month, int32 day, uint32 hour, uint32 minute,
                          uint32 second, uint32 ms) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1601) year = 1601;
  if (month == 0) month = 1;
  if (month > 12) month = 12;
  // The month has to be clamped before it indexes kDays, and the length known before the day is
  // clamped: day 31 of February 2023 becomes 28.
  int32 length = kDays[month - 1] + ((month == 2 && year % 4 == 0) ? 1 : 0);
  if (day <= 0) day = 1;  // a negative day is treated like 0
  if (day > length) day = length;
  if (hour > 23) hour = 23;
  if (minute > 59) minute = 59;
  if (second > 59) second = 59;
  if (ms > 999) ms = 999;
  tm t{};
  t.tm_year = int(year) - 1900;
  t.tm_mon = int(month) - 1;
  t.tm_mday = day;
  t.tm_hour = int(hour);
  t.tm_min = int(minute);
  t.tm_sec = int(second);
  t.tm_isdst = -1;
  m_value = int64(timegm(&t)) * 1000000 + int64(ms) * 1000;
}

void tq7PTime::FromSystemTime(const TQ7SystemTime& st) {
  // Negative fields become 0 before the cast; as uint32 an hour of -1 would be clamped to 23
  // instead.
  FromFields(uint32(st.year < 0 ? 0 : st.year), uint32(st.month < 0 ? 0 : st.month), st.day,
             uint32(st.hour < 0 ? 0 : st.hour), uint32(st.minute < 0 ? 0 : st.minute),
             uint32(st.second < 0 ? 0 : st.second), uint32(st.millisecond < 0 ? 0 : st.millisecond));
}

int32 tq7PTime::ToSystemTime(TQ7SystemTime& out) const {
  time_t secs = static_cast<time_t>(m_value / 1000000);
  tm t{};
  gmtime_r(&secs, &t);
  out.year = int16(t.tm_year + 1900);
  out.month = int16(t.tm_mon + 1);
  out.dayOfWeek = int16(t.tm_wday);
  out.day = int16(t.tm_mday);
  out.hour = int16(t.tm_hour);
  out.minute = int16(t.tm_min);
  out.second = int16(t.tm_sec);
  out.millisecond = int16((m_value % 1000000) / 1000);
  if (out.millisecond < 0) out.millisecond = 0;
  return 1;
}

void tq7PTime::ToIsoText(tq7PWString& out) const {
  TQ7SystemTime st;
  ToSystemTime(st);
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%dT%d:%d:%d", st.year, st.month, st.day, st.hour, st.minute,
                st.second);
  out.AssignUTF8(text);
}

int32 tq7PTime::ParseIsoText(const wchar* text, TQ7SystemTime& out) {
  if (!text) return 0;
  const wchar* s = text;
  static const wchar kSeparators[5] = {u'-', u'-', u'T', u':', u':'};
  int16* fields[5] = {&out.year, &out.month, &out.day, &out.hour, &out.minute};
  for (int i = 0; i < 5; ++i) {
    const wchar* sep = s;
    while (*sep && *sep != kSeparators[i]) ++sep;
    // On failure the fields before this one are already stored in out, so it must not be used
    // after a 0.
    if (!*sep) return 0;
    const wchar* digits = s;
    const int32 value = ReadNumber(digits);
    if (value < 0) return 0;
    *fields[i] = int16(value);
    s = sep + 1;
  }
  // Reading stops at the first non-digit, so a fraction or zone suffix is ignored; dayOfWeek and
  // millisecond keep their old values.
  const wchar* digits = s;
  const int32 second = ReadNumber(digits);
  if (second < 0) return 0;
  out.second = int16(second);
  return 1;
}

void tq7PTime::SetSecondsAfter(int32 seconds, int32 fromEpoch) {
  if (fromEpoch == 1) {
    m_value = int64(seconds) * 1000000;
  } else {
    m_value = NowMicros() + int64(seconds) * 1000000;
  }
}

int16 tq7PTime::GetUTCOffsetMinutes() {
  int64 utc = NowMicros();
  int64 d = LocalOf(utc) - utc;
  // Both branches push the value away from zero before the truncating division: 19800000 ms gives
  // 330, -18000000 ms gives -300.
  int64 minutes = d >= 1000 ? (d / 1000 + 100) / 60000 : (d / 1000 - 100) / 60000;
  return int16(minutes);
}

void tq7PChronometer::Start() {
  if (m_position >= kSlots) return;
  // A slot holds the start time while its interval runs; Stop replaces it with the duration and
  // moves on. Starting again without Stop restarts the same slot.
  m_slots[m_position] = uint64(tq7PTime::NowMicros());
  m_running = 1;
}

void tq7PChronometer::Stop() {
  if (!m_running) return;
  m_slots[m_position] = uint64(tq7PTime::NowMicros()) - m_slots[m_position];
  ++m_position;
  m_running = 0;
}

double tq7PChronometer::GetCurrent(int32 unit) const {
  if (!m_running) return 0.0;
  return InUnit(uint64(tq7PTime::NowMicros()) - m_slots[m_position], unit);
}

double tq7PChronometer::GetInterval(uint32 index, int32 unit) const {
  if (index >= m_position) {
    TQ7_ASSERT_TEXT(false, "nInterval < m_nCurrPos");
    return 0.0;
  }
  return InUnit(m_slots[index], unit);
}
