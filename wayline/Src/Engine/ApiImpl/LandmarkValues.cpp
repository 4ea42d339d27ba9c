#include "Engine/ApiImpl/LandmarkValues.h"

#include <ctime>
#include <new>
#include <string>

#include "Platform/DString.h"
#include "Platform/Files/CompactInt.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/Stream.h"
#include "Platform/System.h"

namespace tq7ApiImpl {

namespace {

// The 1-bit-tag 16-bit compact form: value << 1, bit 0 set when a second
// byte follows.
bool WriteC16(tq7PStream& s, uint32 value) {
  if (value >= 32768) return false;
  if (value < 128) return s.WriteUInt8(uint8(value << 1)) != 0;
  uint32 raw = (value << 1) | 1;
  uint8 b[2] = {uint8(raw), uint8(raw >> 8)};
  return s.Write(b, 2) == 2;
}

int64 FloorDiv(int64 a, int64 b) {
  int64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

int32 WriteLandmarkString(tq7PStream& s, const tq7Api::IString& text) {
  uint32 n = uint32(text.GetLength());
  std::string utf8;
  if (n) {
    int32 bytes = TQ7WideToUTF8(text.GetBuffer(), int32(n), nullptr, 0);
    if (bytes < 0) return 0;
    utf8.resize(size_t(bytes) + 1);
    TQ7WideToUTF8(text.GetBuffer(), int32(n), &utf8[0], bytes);
    utf8.resize(size_t(bytes));
  }
  if (utf8.size() >= (1u << 30)) return 0;
  if (!TQ7WriteCompactInt(s, int32(utf8.size()), false)) return 0;
  return utf8.empty() || s.Write(utf8.data(), uint32(utf8.size())) == utf8.size() ? 1 : 0;
}

int32 ReadLandmarkString(tq7PStream& s, tq7Api::IString& out) {
  uint32 n;
  if (!TQ7ReadCompactInt(s, &n, false)) return 0;
  if (n == 0) {
    out.Set(u"");
    return 1;
  }
  // The length comes from the file (records in clusters have no known
  // size): the text is read in pieces, so that a length beyond the record
  // fails at its end without sizing a buffer by it.
  std::string utf8;
  char piece[4096];
  for (uint32 left = n; left;) {
    uint32 k = left < sizeof piece ? left : uint32(sizeof piece);
    if (s.Read(piece, k) != k) return 0;
    utf8.append(piece, k);
    left -= k;
  }
  return out.SetUTF8(utf8.c_str()) == 0 ? 1 : 0;
}

// --- address ---

void TAddressInfoImpl::Trim() {
  for (TStringImpl& f : m_fields) {
    tq7PWString text(f.Wide());
    text.TrimRight();
    text.TrimLeft();
    f.Assign(text.GetString());
  }
}

int TAddressInfoImpl::Deserialize(tq7PStream& stream) {
  for (TStringImpl& f : m_fields)
    if (!ReadLandmarkString(stream, f)) return 0;
  return 1;
}

int TAddressInfoImpl::Serialize(tq7PStream& stream) const {
  for (const TStringImpl& f : m_fields)
    if (!WriteLandmarkString(stream, f)) return 0;
  return 1;
}

int TAddressInfoImpl200::Deserialize(tq7PStream& stream) {
  for (uint32 i = 0; i < kStoredCount; ++i)
    if (!ReadLandmarkString(stream, *GetFieldValue(int32(FieldOf(i))))) return 0;
  return 1;
}

// --- time ---

void TTimeImpl::Split(int64 value, int32 f[7]) {
  // Seconds rounded down and the microseconds left, without a product that
  // could leave the 64-bit range near its ends.
  int64 secs = value / 1000000;
  int64 micros = value % 1000000;
  if (micros < 0) {
    micros += 1000000;
    --secs;
  }
  time_t t = time_t(secs);
  tm parts{};
  gmtime_r(&t, &parts);
  f[0] = parts.tm_year + 1900;
  f[1] = parts.tm_mon + 1;
  f[2] = parts.tm_mday;
  f[3] = parts.tm_hour;
  f[4] = parts.tm_min;
  f[5] = parts.tm_sec;
  f[6] = int32(micros / 1000);
}

int64 TTimeImpl::Build(const int32 in[7]) {
  static const int32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int32 year = in[0] < 1601 ? 1601 : in[0];
  int32 month = in[1] < 1 ? 1 : (in[1] > 12 ? 12 : in[1]);
  const int32 length = kDays[month - 1] + ((month == 2 && year % 4 == 0) ? 1 : 0);
  const int32 day = in[2] > length ? length : in[2];
  const int32 hour = in[3] > 23 ? 23 : in[3];
  const int32 minute = in[4] > 59 ? 59 : in[4];
  const int32 second = in[5] > 59 ? 59 : in[5];
  const int32 ms = in[6] > 999 ? 999 : in[6];
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Fields counted back from the first day (day 0 or hour -1 of
  // 1601-01-01) stay at that day: a time before 1601 could not be stored
  // and read back as itself, its year would be clamped on reading.
  static const int64 kFirst = int64(-11644473600) * 1000000;  // 1601-01-01 00:00 UTC
  const int64 value = int64(timegm(&t)) * 1000000 + int64(ms) * 1000;
  return value < kFirst ? kFirst : value;
}

void TTimeImpl::SetFieldAt(int32 i, int32 v) {
  int32 f[7];
  Split(m_value, f);
  f[i] = int16(v);
  m_value = Build(f);
}

void TTimeImpl::Set(int32 year, int32 month, int32 day, int32 hour, int32 minute, int32 second, int32 ms) {
  // As unsigned 16-bit numbers: a negative field becomes its maximum, and
  // a day 0 becomes 1.
  tq7PTime t;
  t.FromFields(uint16(year), uint16(month), int32(uint16(day)), uint16(hour), uint16(minute), uint16(second),
               uint16(ms));
  m_value = t.GetValue();
}

void TTimeImpl::Assign(const tq7Api::ITime& other) {
  if (&other == this) {
    m_value = FloorDiv(m_value, 1000) * 1000;
    return;
  }
  if (const TTimeImpl* same = dynamic_cast<const TTimeImpl*>(&other)) {
    // From 1601-01-01 up to the end of year 65535 the seven fields of a
    // split come back as themselves: the value to the millisecond. Other
    // values take the fields of one split, instead of a split per field.
    static const int64 kFirst = int64(-11644473600) * 1000000;  // 1601-01-01 00:00 UTC
    static const int64 kPast = int64(2005949145600) * 1000000;  // 65536-01-01 00:00 UTC
    if (same->m_value >= kFirst && same->m_value < kPast) {
      m_value = FloorDiv(same->m_value, 1000) * 1000;
      return;
    }
    int32 f[7];
    Split(same->m_value, f);
    Set(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    return;
  }
  Set(other.GetYear(), other.GetMonth(), other.GetDay(), other.GetHour(), other.GetMinute(), other.GetSecond(),
      other.GetMillisecond());
}

void TTimeImpl::SetNowUTC() {
  tq7PTime t;
  t.SetNowUTC();
  m_value = t.GetValue();
}

int32 TTimeImpl::SetNowLocal() {
  tq7PTime t;
  t.SetNowLocal();
  m_value = t.GetValue();
  return 1;
}

int TTimeImpl::Serialize(tq7PStream& stream) const {
  int32 f[7] = {0, 0, 0, 0, 0, 0, 0};
  // "Not set" is stored as seven zeros, as landmark records always held it.
  if (m_value != 0) Split(m_value, f);
  for (int32 v : f)
    if (v < 0 || !WriteC16(stream, uint32(v))) return 0;
  return 1;
}

int TTimeImpl::Deserialize(tq7PStream& stream) {
  int32 f[7];
  bool zero = true;
  for (int32& v : f) {
    uint16 x;
    if (!TQ7ReadCompactInt16(stream, &x, false)) return 0;
    v = x;
    zero = zero && x == 0;
  }
  m_value = zero ? 0 : Build(f);
  return 1;
}

}  // namespace tq7ApiImpl

namespace tq7ApiImpl {

bool TContactInfoImpl::CheckIndex(int index) const {
  const bool ok = unsigned(index) < m_fields.size();
  TQ7_ASSERT_TEXT(ok, "(unsigned)index<m_fields.size()");
  return ok;
}

int TContactInfoImpl::Assign(const tq7Api::IContactInfo& other) {
  if (&other == this) return 0;
  Clear();
  for (int i = 0; i < other.Count(); ++i)
    if (int r = AddField(other.GetType(i), other.GetValue(i), other.GetLabel(i))) return r;
  return 0;
}

int TContactInfoImpl::GetType(int index) const { return CheckIndex(index) ? m_fields[unsigned(index)]->Type : -1; }

const tq7Api::IString& TContactInfoImpl::GetLabel(int index) const {
  return CheckIndex(index) ? m_fields[unsigned(index)]->Label : m_empty;
}

const tq7Api::IString& TContactInfoImpl::GetValue(int index) const {
  return CheckIndex(index) ? m_fields[unsigned(index)]->Value : m_empty;
}

int TContactInfoImpl::SetField(int index, int type, const tq7Api::IString& value, const tq7Api::IString& label) {
  if (!CheckIndex(index)) return -12;
  TEntry& e = *m_fields[unsigned(index)];
  e.Type = type;
  e.Value.Assign(value.GetBuffer(), value.GetLength());
  e.Label.Assign(label.GetBuffer(), label.GetLength());
  return 0;
}

int TContactInfoImpl::SetField(int index, int type, const tq7PWString& value, const wchar* label) {
  const TStringImpl v(value.GetString()), l(label ? label : u"");
  return SetField(index, type, v, l);
}

int TContactInfoImpl::AddField(int type, const tq7Api::IString& value, const tq7Api::IString& label) {
  TEntry* e = new (std::nothrow) TEntry();
  if (!e) return -14;
  e->Type = type;
  e->Value.Assign(value.GetBuffer(), value.GetLength());
  e->Label.Assign(label.GetBuffer(), label.GetLength());
  if (!m_fields.push_back(e)) {
    delete e;
    return -14;
  }
  return 0;
}

int TContactInfoImpl::RemoveField(int index) {
  if (index >= Count()) return -12;
  if (index < 0) return 0;
  delete m_fields[unsigned(index)];
  for (unsigned i = unsigned(index); i + 1 < m_fields.size(); ++i) m_fields[i] = m_fields[i + 1];
  m_fields.pop_back();
  return 0;
}

void TContactInfoImpl::Clear() {
  for (uint32 i = 0; i < m_fields.size(); ++i) delete m_fields[i];
  m_fields.clear();
}

int TContactInfoImpl::Deserialize(tq7PStream& stream) {
  Clear();
  uint32 count = 0;
  if (!TQ7ReadCompactInt(stream, &count, false)) return 0;
  for (uint32 i = 0; i < count; ++i) {
    TStringImpl label, value;
    uint32 type = 0;
    if (!ReadLandmarkString(stream, label) || !ReadLandmarkString(stream, value) ||
        !TQ7ReadCompactInt(stream, &type, false))
      return 0;
    if (AddField(int32(type), value, label) != 0) return 0;
  }
  return 1;
}

int TContactInfoImpl::Serialize(tq7PStream& stream) const {
  if (!TQ7WriteCompactInt(stream, int32(m_fields.size()), false)) return 0;
  for (uint32 i = 0; i < m_fields.size(); ++i) {
    const TEntry& e = *m_fields[i];
    if (!WriteLandmarkString(stream, e.Label) || !WriteLandmarkString(stream, e.Value) ||
        !TQ7WriteCompactInt(stream, e.Type, false))
      return 0;
  }
  return 1;
}

}  // namespace tq7ApiImpl
