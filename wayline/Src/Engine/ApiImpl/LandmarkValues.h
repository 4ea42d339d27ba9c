// The engine's value types behind the public landmark interfaces (with the
// coordinates and areas of Engine/ApiImpl/Values): the address (19
// fields plus one further text; the older 18-field form of stored 2.0
// records), the time stamp and the contact entries.
#pragma once
#include "LandmarkApi.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Platform/stl/vector.h"

namespace tq7ApiImpl {

// Fields 0 to 18 and one further text kept beyond them.
class TAddressInfoImpl : public tq7Api::IAddressInfo {
 public:
  const tq7Api::IString& GetField(uint32 index) const override { return index < kFieldCount ? m_fields[index] : m_extra; }
  int32 SetField(uint32 index, const tq7Api::IString& text) override {
    if (index >= kFieldCount) return -12;
    m_fields[index].SetN(text.GetBuffer(), text.GetLength());
    return 0;
  }
  TStringImpl& Field(uint32 index) { return index < kFieldCount ? m_fields[index] : m_extra; }
  TStringImpl& Extra() { return m_extra; }
  void Clear() {
    for (TStringImpl& f : m_fields) f.Set(u"");
    m_extra.Set(u"");
  }
  void CopyFields(const tq7Api::IAddressInfo& o) {
    for (uint32 i = 0; i < kFieldCount; ++i) SetField(i, o.GetField(i));
  }

 private:
  TStringImpl m_fields[kFieldCount];
  TStringImpl m_extra;
};

// The address of stored 2.0 records: 18 texts, fields 0 to 11 and 13 to 18.
class TAddressInfoImpl200 {
 public:
  enum : uint32 { kStoredCount = 18 };
  // The field index of stored text i.
  static uint32 FieldOf(uint32 i) { return i < 12 ? i : i + 1; }
  TStringImpl texts[kStoredCount];
  void CopyInto(TAddressInfoImpl& address) const {
    for (uint32 i = 0; i < kStoredCount; ++i) address.SetField(FieldOf(i), texts[i]);
  }
};

class TTimeImpl : public tq7Api::ITime {
 public:
  int32 GetYear() const override { return v[0]; }
  int32 GetMonth() const override { return v[1]; }
  int32 GetDay() const override { return v[2]; }
  int32 GetHour() const override { return v[3]; }
  int32 GetMinute() const override { return v[4]; }
  int32 GetSecond() const override { return v[5]; }
  int32 GetMillisecond() const override { return v[6]; }
  void Set(int32 year, int32 month, int32 day, int32 hour, int32 minute, int32 second, int32 ms) override {
    v[0] = year;
    v[1] = month;
    v[2] = day;
    v[3] = hour;
    v[4] = minute;
    v[5] = second;
    v[6] = ms;
  }
  void Copy(const tq7Api::ITime& o) {
    Set(o.GetYear(), o.GetMonth(), o.GetDay(), o.GetHour(), o.GetMinute(), o.GetSecond(), o.GetMillisecond());
  }
  // Time value 0: every field 0.
  bool IsZero() const {
    for (int32 x : v)
      if (x) return false;
    return true;
  }
  void Reset() { Set(0, 0, 0, 0, 0, 0, 0); }
  int32 v[7] = {0, 0, 0, 0, 0, 0, 0};
};

class TContactInfoImpl : public tq7Api::IContactInfo {
 public:
  struct TEntry {
    TStringImpl label, value;
    int32 kind = 0;
  };
  TContactInfoImpl() {}
  TContactInfoImpl(const TContactInfoImpl& o) : tq7Api::IContactInfo() { Copy(o); }
  TContactInfoImpl& operator=(const TContactInfoImpl& o) {
    if (this != &o) Copy(o);
    return *this;
  }
  ~TContactInfoImpl() override { Clear(); }
  uint32 GetCount() const override { return m_entries.size(); }
  const tq7Api::IString* GetLabel(uint32 i) const override { return i < m_entries.size() ? &m_entries[i]->label : nullptr; }
  const tq7Api::IString* GetValue(uint32 i) const override { return i < m_entries.size() ? &m_entries[i]->value : nullptr; }
  int32 GetKind(uint32 i) const override { return i < m_entries.size() ? m_entries[i]->kind : 0; }
  int32 Add(const tq7Api::IString& label, const tq7Api::IString& value, int32 kind) override {
    TEntry* e = new TEntry();
    e->label.SetN(label.GetBuffer(), label.GetLength());
    e->value.SetN(value.GetBuffer(), value.GetLength());
    e->kind = kind;
    if (!m_entries.push_back(e)) {
      delete e;
      return -14;
    }
    return 0;
  }
  void Clear() override {
    for (uint32 i = 0; i < m_entries.size(); ++i) delete m_entries[i];
    m_entries.clear();
  }
  void Copy(const tq7Api::IContactInfo& o) {
    if (&o == this) return;
    Clear();
    for (uint32 i = 0; i < o.GetCount(); ++i) Add(*o.GetLabel(i), *o.GetValue(i), o.GetKind(i));
  }

 private:
  tq7std::vector<TEntry*> m_entries;
};

}  // namespace tq7ApiImpl
