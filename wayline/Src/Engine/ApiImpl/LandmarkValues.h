// The engine's value types behind the public landmark interfaces (with the
// coordinates and areas of Engine/ApiImpl/Values): the address (19
// fields; the older 18-field form of stored 2.0 records), the time stamp
// and the contact entries.
#pragma once
#include "LandmarkApi.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/ApiImpl/Values/SockSerializable.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl/vector.h"

namespace tq7ApiImpl {

// The landmark records' text field: a compact unsigned byte count, then
// that many UTF-8 bytes. 1 on success, 0 on a failed read or write.
int32 WriteLandmarkString(tq7PStream& s, const tq7Api::IString& text);
int32 ReadLandmarkString(tq7PStream& s, tq7Api::IString& out);

// Fields 0 to 18; a bad index reads as an empty text that nothing writes.
class TAddressInfoImpl : public tq7Api::IAddressInfo, public ISockSerializable {
 public:
  TAddressInfoImpl() {}
  explicit TAddressInfoImpl(const tq7Api::IAddressInfo& other) { Assign(other); }
  TAddressInfoImpl(const TAddressInfoImpl& other) : tq7Api::IAddressInfo(), ISockSerializable() { Assign(other); }
  TAddressInfoImpl& operator=(const TAddressInfoImpl& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ~TAddressInfoImpl() override {}

  void Assign(const tq7Api::IAddressInfo& other) override {
    if (&other == this) return;
    for (uint32 i = 0; i < kFieldCount; ++i) SetField(i, other.GetField(i));
  }
  // The same copy from an address of this kind: each field's string taken
  // directly, without the interface's calls for each.
  void Assign(const TAddressInfoImpl& other) {
    if (&other == this) return;
    for (uint32 i = 0; i < kFieldCount; ++i) m_fields[i] = other.m_fields[i];
  }
  const tq7Api::IString& GetField(uint32 index) const override { return index < kFieldCount ? m_fields[index] : m_spare; }
  int32 SetField(uint32 index, const tq7Api::IString& text) override {
    if (index >= kFieldCount) return -12;
    m_fields[index].Assign(text);
    return 0;
  }
  // The field's string, null for an index outside 0..18.
  TStringImpl* GetFieldValue(int32 index) { return index >= 0 && index < int32(kFieldCount) ? &m_fields[index] : nullptr; }
  const TStringImpl* GetFieldValue(int32 index) const {
    return index >= 0 && index < int32(kFieldCount) ? &m_fields[index] : nullptr;
  }
  // Sets a field from the value's buffer; a bad index is ignored.
  void SetFieldValue(const tq7Api::IString& value, int32 index) {
    if (TStringImpl* f = GetFieldValue(index)) f->Assign(value.GetBuffer(), value.GetLength());
  }
  // The engine's writable field; a bad index gives a scratch text that
  // GetField never shows.
  TStringImpl& Field(uint32 index) {
    if (index < kFieldCount) return m_fields[index];
    m_scratch.Assign(u"");
    return m_scratch;
  }
  void Clear() {
    // a field that holds an empty text already stays as it is
    for (TStringImpl& f : m_fields)
      if (!f.GetBuffer() || f.GetBuffer()[0] != 0) f.Assign(u"");
  }
  // Removes leading and trailing white space from every field.
  void Trim();
  void CopyFields(const tq7Api::IAddressInfo& o) { Assign(o); }

  // The 19 fields in index order, each a landmark string; stops with 0 at
  // the first failed read or write (the fields read so far keep their new
  // values).
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;

 private:
  TStringImpl m_fields[kFieldCount];
  TStringImpl m_spare;    // always empty
  TStringImpl m_scratch;  // writes through Field() with a bad index
};

// The address of stored 2.0 records: 18 texts, fields 0 to 11 and 13 to
// 18 (field 12 stays empty). Written in the current form only.
class TAddressInfoImpl200 : public TAddressInfoImpl {
 public:
  enum : uint32 { kStoredCount = 18 };
  // The field index of stored text i.
  static uint32 FieldOf(uint32 i) { return i < 12 ? i : i + 1; }
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream&) const override { return 0; }
};

// A point in time: microseconds since 1970-01-01 00:00 UTC, 0 for "not
// set".
class TTimeImpl : public tq7Api::ITime, public ISockSerializable {
 public:
  TTimeImpl() {}
  explicit TTimeImpl(const tq7Api::ITime& other) { Assign(other); }
  TTimeImpl(const TTimeImpl& other) : tq7Api::ITime(), ISockSerializable(), m_value(other.m_value) {}
  TTimeImpl& operator=(const TTimeImpl& other) {
    m_value = other.m_value;
    return *this;
  }
  ~TTimeImpl() override {}

  void Assign(const tq7Api::ITime& other) override;
  bool IsValid() const override { return m_value != 0; }
  void SetNowUTC() override;
  int32 SetNowLocal() override;
  int64 GetMillisecondsSince1970() const override { return m_value / 1000; }
  void SetMillisecondsSince1970(int64 ms) override { m_value = ms * 1000; }
  int32 GetYear() const override { return Field(0); }
  void SetYear(int32 v) override { SetFieldAt(0, v); }
  int32 GetMonth() const override { return Field(1); }
  void SetMonth(int32 v) override { SetFieldAt(1, v); }
  int32 GetDay() const override { return Field(2); }
  void SetDay(int32 v) override { SetFieldAt(2, v); }
  int32 GetHour() const override { return Field(3); }
  void SetHour(int32 v) override { SetFieldAt(3, v); }
  int32 GetMinute() const override { return Field(4); }
  void SetMinute(int32 v) override { SetFieldAt(4, v); }
  int32 GetSecond() const override { return Field(5); }
  void SetSecond(int32 v) override { SetFieldAt(5, v); }
  int32 GetMillisecond() const override { return Field(6); }
  void SetMillisecond(int32 v) override { SetFieldAt(6, v); }
  void Reset() override { Invalidate(); }
  void Set(int32 year, int32 month, int32 day, int32 hour, int32 minute, int32 second, int32 ms) override;

  void Invalidate() { m_value = 0; }
  // The value unchanged, all microseconds.
  void SetTime(const tq7PTime& t) { m_value = t.GetValue(); }
  int64 GetValue() const { return m_value; }
  void Copy(const tq7Api::ITime& o) { Assign(o); }
  bool IsZero() const { return m_value == 0; }

  // Seven compact numbers (year, month, day, hour, minute, second,
  // millisecond) of the UTC split; a time that is not set is stored as
  // seven zeros. Reading changes the value only when all seven were read.
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;

  // The UTC calendar fields of a value (floor division, so that times
  // before 1970 split correctly): year, month, day, hour, minute, second,
  // millisecond.
  static void Split(int64 value, int32 fields[7]);
  // The value of calendar fields, clamped from above (and year and month
  // from below); lower ends of day to millisecond count back.
  static int64 Build(const int32 fields[7]);

 private:
  int32 Field(int32 i) const {
    int32 f[7];
    Split(m_value, f);
    return f[i];
  }
  void SetFieldAt(int32 i, int32 v);
  int64 m_value = 0;
};

// The contact entries of a landmark, with their stream form: the entry
// count as a compact unsigned number, then per entry the label and the value
// (compact byte count and UTF-8 bytes each) and the type (compact unsigned).
class TContactInfoImpl : public tq7Api::IContactInfo, public ISockSerializable, public tq7Alloc {
 public:
  struct TEntry {
    TStringImpl Label, Value;
    int32 Type = 0;
  };
  TContactInfoImpl() {}
  explicit TContactInfoImpl(const tq7Api::IContactInfo& other) { Assign(other); }
  TContactInfoImpl(const TContactInfoImpl& o) : tq7Api::IContactInfo(), ISockSerializable(), tq7Alloc() { Assign(o); }
  TContactInfoImpl& operator=(const TContactInfoImpl& o) {
    Assign(o);
    return *this;
  }
  ~TContactInfoImpl() override { Clear(); }

  int Assign(const tq7Api::IContactInfo& other) override;
  int Count() const override { return int(m_fields.size()); }
  int GetType(int index) const override;
  const tq7Api::IString& GetLabel(int index) const override;
  const tq7Api::IString& GetValue(int index) const override;
  int SetField(int index, int type, const tq7Api::IString& value, const tq7Api::IString& label) override;
  int AddField(int type, const tq7Api::IString& value, const tq7Api::IString& label) override;
  int RemoveField(int index) override;
  void Clear() override;
  // Entries are read only when the whole count and every entry were; a
  // failed read keeps the entries read so far. 1 on success, else 0.
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;
  // As SetField with engine strings (a null label is empty).
  virtual int SetField(int index, int type, const tq7PWString& value, const wchar* label);
  using tq7Api::IContactInfo::AddField;

 private:
  // False (the assertion reported) for an index outside the entries.
  bool CheckIndex(int index) const;
  tq7std::vector<TEntry*> m_fields;
  // What an index outside the entries reads.
  TStringImpl m_empty;
};

}  // namespace tq7ApiImpl
