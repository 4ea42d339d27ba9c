// A time of the application's own class: another implementation of the
// time interface, handing its value over only through the interface's
// seven fields (it keeps its value in an engine time and answers every
// call through it).
#pragma once
#include "Engine/ApiImpl/LandmarkValues.h"

namespace wayline_test {

class FieldsOnlyTime : public tq7Api::ITime {
 public:
  explicit FieldsOnlyTime(int64 value) { m_time.SetTime(tq7PTime(value)); }
  void Assign(const tq7Api::ITime& o) override { m_time.Assign(o); }
  bool IsValid() const override { return m_time.IsValid(); }
  void SetNowUTC() override { m_time.SetNowUTC(); }
  int32 SetNowLocal() override { return m_time.SetNowLocal(); }
  int64 GetMillisecondsSince1970() const override { return m_time.GetMillisecondsSince1970(); }
  void SetMillisecondsSince1970(int64 v) override { m_time.SetMillisecondsSince1970(v); }
  int32 GetYear() const override { return m_time.GetYear(); }
  void SetYear(int32 v) override { m_time.SetYear(v); }
  int32 GetMonth() const override { return m_time.GetMonth(); }
  void SetMonth(int32 v) override { m_time.SetMonth(v); }
  int32 GetDay() const override { return m_time.GetDay(); }
  void SetDay(int32 v) override { m_time.SetDay(v); }
  int32 GetHour() const override { return m_time.GetHour(); }
  void SetHour(int32 v) override { m_time.SetHour(v); }
  int32 GetMinute() const override { return m_time.GetMinute(); }
  void SetMinute(int32 v) override { m_time.SetMinute(v); }
  int32 GetSecond() const override { return m_time.GetSecond(); }
  void SetSecond(int32 v) override { m_time.SetSecond(v); }
  int32 GetMillisecond() const override { return m_time.GetMillisecond(); }
  void SetMillisecond(int32 v) override { m_time.SetMillisecond(v); }
  void Reset() override { m_time.Reset(); }
  void Set(int32 y, int32 mo, int32 d, int32 h, int32 mi, int32 s, int32 ms) override {
    m_time.Set(y, mo, d, h, mi, s, ms);
  }

 private:
  tq7ApiImpl::TTimeImpl m_time;
};

}  // namespace wayline_test
