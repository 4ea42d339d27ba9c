// Points in time (microseconds since 1970-01-01 UTC), calendar records and
// the ISO-like text form.
#pragma once
#include "Platform/TQ7Types.h"

class tq7PWString;

struct TQ7SystemTime {
  int16 year = 0;
  int16 month = 0;      // 1-12
  int16 dayOfWeek = 0;  // 0 = Sunday
  int16 day = 0;
  int16 hour = 0;
  int16 minute = 0;
  int16 second = 0;
  int16 millisecond = 0;
};

class tq7PTime {
 public:
  tq7PTime() : m_value(0) {}
  explicit tq7PTime(int64 value) : m_value(value) {}

  int64 GetValue() const { return m_value; }
  void SetValue(int64 value) { m_value = value; }

  void SetNowUTC();
  // The local wall-clock time counted as if it were UTC.
  void SetNowLocal();
  // Clamps the fields into range (years from 1601, February 29 in every
  // fourth year) and converts them as UTC.
  void FromFields(uint32 year, uint32 month, int32 day, uint32 hour, uint32 minute, uint32 second,
                  uint32 ms);
  void FromSystemTime(const TQ7SystemTime& st);
  int32 ToSystemTime(TQ7SystemTime& out) const;
  // "%d-%d-%dT%d:%d:%d" of the UTC fields, no zero padding.
  void ToIsoText(tq7PWString& out) const;
  // "yyyy-mm-ddThh:mm:ss[Z|+..|-..]"; 0 when a separator is missing.
  static int32 ParseIsoText(const wchar* text, TQ7SystemTime& out);
  // fromEpoch 1: 1970-01-01 plus seconds; otherwise now (UTC) plus seconds.
  void SetSecondsAfter(int32 seconds, int32 fromEpoch);
  void FromSeconds(const int32& seconds) { m_value = int64(seconds) * 1000000; }
  int32 GetSeconds() const { return static_cast<int32>(m_value / 1000000); }
  static int16 GetUTCOffsetMinutes();

  // The wall clock, microseconds since 1970 (UTC).
  static int64 NowMicros();

 private:
  int64 m_value;
};

// A stopwatch for up to 128 intervals.
class tq7PChronometer {
 public:
  enum { kSlots = 128 };
  tq7PChronometer() { Reset(); }
  void Reset() {
    m_position = 0;
    m_running = 0;
  }
  void Start();
  void Stop();
  bool IsRunning() const { return m_running != 0; }
  // unit 0 microseconds, 1 milliseconds, other values seconds.
  double GetCurrent(int32 unit) const;
  // 0 (after an Assert) for an interval not measured yet.
  double GetInterval(uint32 index, int32 unit) const;
  uint32 GetCount() const { return m_position; }

 private:
  uint64 m_slots[kSlots];
  uint32 m_position;
  uint8 m_running;
};
