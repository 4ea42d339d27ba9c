/*
 * Turns a landmark into its stored bytes and back, copies and clears it, and keeps its entrance
 * points, rounded map position and tagged numbers. Copy and Deserialize both start from Clear, so
 * whatever they do not fill holds a cleared value. Serialize and Deserialize walk the same fields
 * in the same order; a change to one needs the same change in the other, and old records must stay
 * readable. The tagged values live inside the extra texts, so replacing or clearing those texts
 * replaces or drops the values too. The integer position is a cache over the coordinates, with 0,
 * 0 meaning not computed yet.
 */
#include "Engine/JSR293/Landmarks/JSRLandmark.h"

#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>

#include "Platform/Files/CompactInt.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"

namespace {

using tq7ApiImpl::TStringImpl;

// Adds half a unit away from zero, then lets the cast cut the fraction: -12.5 becomes -13.0, then
// -13. The limits are tested first because casting a double outside the int32 range is undefined.
int32 RoundAway(double v) {
  double r = v > 0 ? v + 0.5 : v - 0.5;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return int32(-2147483647 - 1);
  return int32(r);
}

// The coordinates' 12-byte stream form.
bool WriteCoords(tq7PStream& s, const tq7Api::ICoordinates& c) { return tq7ApiImpl::TCoordinates::Write(s, c) != 0; }
bool ReadCoords(tq7PStream& s, tq7Api::ICoordinates& c) { return tq7ApiImpl::TCoordinates::Read(s, c) != 0; }

// The 1-bit-tag 16-bit compact form: value << 1, bit 0 set when a second
// byte follows.
bool WriteC16(tq7PStream& s, uint32 value) {
  // One of the 16 bits is the tag, so 32767 is the largest value that fits. 100 goes out as the
  // single byte 0xC8; 300 gives raw 601 (0x0259), written low byte first as 0x59 0x02.
  if (value >= 32768) return false;
  if (value < 128) return s.WriteUInt8(uint8(value << 1)) != 0;
  uint32 raw = (value << 1) | 1;
  uint8 b[2] = {uint8(raw), uint8(raw >> 8)};
  return s.Write(b, 2) == 2;
}


// Hexadecimal digit value, or -1.
int HexValue(wchar c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

const tq7Api::IIcon* Innermost(const tq7Api::IIcon* icon) {
  while (icon && icon->GetKind() == tq7Api::kIconKindContainer)
    icon = static_cast<const tq7Api::CIconContainer*>(icon)->Held();
  return icon;
}

// The icon held when it is a plain database icon (no derived kind), which a
// clear or a copy renumbers in place instead of replacing.
tq7Api::IconImpl* PlainIcon(const tq7Api::IIcon* icon) {
  return icon && typeid(*icon) == typeid(tq7Api::IconImpl)
             ? static_cast<tq7Api::IconImpl*>(const_cast<tq7Api::IIcon*>(icon))
             : nullptr;
}

}  // namespace

// --- entrances ---

uint32 CEntranceLocations::GetKind(int32 index) const {
  return index >= 0 && index < Count() ? m_entries[uint32(index)].kind : 0;
}

const tq7Api::ICoordinates* CEntranceLocations::GetCoordinates(int32 index) const {
  // The pointer leads into the array: an Add that grows it, or a Clear, leaves it dangling.
  return index >= 0 && index < Count() ? &m_entries[uint32(index)].position : nullptr;
}

bool CEntranceLocations::Add(uint32 kind, const tq7Api::ICoordinates& position) {
  if (m_entries.size() >= uint32(kMaxStored)) return false;
  // Room is reserved by hand so that a failed allocation comes back as false. Capacity goes 4, 8,
  // 16 and so on up to 256, which covers the 255 entries allowed.
  if (m_entries.size() == m_entries.capacity()) {
    uint32 n = m_entries.size();
    uint32 grown = n == 0 ? 4 : (n < 1000 ? n * 2 : n + 1000);
    if (!m_entries.reserve(grown)) {
      m_growthFailed = true;
      return false;
    }
  }
  TEntry e{kind, tq7ApiImpl::TCoordinates()};
  e.position.Assign(position);
  if (!m_entries.push_back(e)) {
    m_growthFailed = true;
    return false;
  }
  return true;
}

bool CEntranceLocations::Assign(const tq7Api::ILandmark::IEntranceLocations& other) {
  // Must come before Clear, which would otherwise empty the very list being copied.
  if (&other == this) return true;
  Clear();
  for (int32 i = 0; i < other.Count(); ++i) {
    const tq7Api::ICoordinates* p = other.GetCoordinates(i);
    if (!p) {
      TQ7_ASSERT_TEXT(false, "position != NULL");
      return false;
    }
    // On failure the entries copied so far stay in the list.
    if (!Add(other.GetKind(i), *p)) return false;
  }
  return true;
}

bool CEntranceLocations::Serialize(tq7PStream& s) const {
  if (m_entries.size() > uint32(kMaxStored)) return false;
  if (!s.WriteUInt8(uint8(m_entries.size()))) return false;
  for (uint32 i = 0; i < m_entries.size(); ++i)
    if (!s.WriteUInt8(uint8(m_entries[i].kind)) || !WriteCoords(s, m_entries[i].position)) return false;
  return true;
}

bool CEntranceLocations::Deserialize(tq7PStream& s) {
  Clear();
  uint8 n;
  if (!s.ReadUInt8(&n)) return false;
  for (uint32 i = 0; i < n; ++i) {
    tq7ApiImpl::TCoordinates none;
    // The entry is added blank and then read in place, so a stream that ends early leaves a partly
    // filled last entry. The record's Deserialize therefore reads into a local list first.
    if (!Add(0, none)) return false;
    uint8 kind;
    if (!s.ReadUInt8(&kind) || !ReadCoords(s, m_entries[i].position)) return false;
    m_entries[i].kind = kind;
  }
  return true;
}

// --- the record ---

CJSRLandmark::CJSRLandmark() { m_icon.Attach(new tq7Api::IconImpl()); }

// The result flags and class are taken over here because Assign leaves them alone.
CJSRLandmark::CJSRLandmark(const CJSRLandmark& other)
    : tq7Api::ILandmark(), dbrecord(), tq7Alloc(), resultFlags(other.resultFlags), resultClass(other.resultClass) {
  m_icon.Attach(new tq7Api::IconImpl());
  Assign(other);
}

CJSRLandmark::~CJSRLandmark() {
  delete m_pEntrances;
  m_pEntrances = nullptr;
}

void CJSRLandmark::SetIcon(const tq7Api::IIcon& icon) {
  const tq7Api::IIcon* inner = Innermost(&icon);
  tq7Api::IconImpl* held = PlainIcon(m_icon.Held());
  // Between two plain database icons only the number changes and the held object stays. Any other
  // icon is cloned; the clone is made before Attach replaces the held icon, so passing the
  // record's own icon works. An empty container gives a fresh default icon.
  if (held && PlainIcon(inner)) {
    held->SetId(inner->GetId());
    return;
  }
  m_icon.Attach(inner ? inner->Clone() : new tq7Api::IconImpl());
}

tq7PWString CJSRLandmark::GetIconFilePath() const {
  const tq7Api::IIcon* icon = Innermost(&m_icon);
  // The kind test is what makes the cast below valid.
  if (!icon || icon->GetKind() != tq7Api::kIconKindFile) return tq7PWString();
  return static_cast<const tq7Api::IconFileImpl*>(icon)->GetPath();
}

void CJSRLandmark::SetIconFile(const wchar* path) {
  uint32 n = path ? TQ7StrLen(path) : 0;
  // A null path still makes a file icon, with an empty path.
  m_icon.Attach(new tq7Api::IconFileImpl(path ? path : u"", n));
}

tq7Api::ILandmark::IEntranceLocations* CJSRLandmark::GetEntranceLocations() {
  // Made on first request, while FindEntranceLocations answers null until then. The record owns
  // the list, and Clear deletes it, so a pointer kept across a Clear or a Copy into this record is
  // dangling.
  if (!m_pEntrances) m_pEntrances = new CEntranceLocations();
  return m_pEntrances;
}

// Leaves m_id, resultFlags and resultClass untouched. A record filled by Deserialize thus keeps
// the id it had before, and a content copy keeps the target's id.
void CJSRLandmark::Clear() {
  m_name.Set(u"");
  m_description.Set(u"");
  m_additional.Set(u"");
  m_storeId = -1;
  m_secondaryId = -1;
  m_area.Invalidate();
  if (tq7Api::IconImpl* held = PlainIcon(m_icon.Held())) held->SetId(0xFFFFFFFFu);
  else m_icon.Attach(new tq7Api::IconImpl());
  m_address.Clear();
  m_time.Reset();
  m_contacts.Clear();
  m_extraTexts.Clear();
  m_coordinates.Invalidate();
  m_x = m_y = 0;
  kind = 5;
  poiType = 0xFF;
  value1 = value2 = -1;
  category = -1;
  delete m_pEntrances;
  m_pEntrances = nullptr;
}

// With identity false the store id and secondary id end as -1, set by Clear, and are not kept from
// before. ownId reads the source's m_id directly; otherwise the virtual GetId is asked, which a
// derived record may answer differently.
void CJSRLandmark::Copy(const tq7Api::ILandmark& otherI, bool identity, bool flags, bool ownId) {
  if (&otherI == this) return;
  // Every landmark of the engine is this record (or derived from it).
  const CJSRLandmark& other = static_cast<const CJSRLandmark&>(otherI);
  // Also zeroes the cached integer position, which is not copied but computed again from the new
  // coordinates.
  Clear();
  m_name = other.m_name;
  m_description = other.m_description;
  if (identity) {
    m_storeId = other.GetStoreId();
    m_secondaryId = other.GetSecondaryId();
    m_id = ownId ? other.m_id : other.GetId();
  }
  m_coordinates.Assign(other.m_coordinates);
  other.m_area.GetBoundingRectangle(m_area);
  SetIcon(other.m_icon);
  m_address = other.m_address;
  m_additional = other.m_additional;
  m_time.Copy(other.m_time);
  m_contacts.Assign(other.m_contacts);
  other.GetExtraTexts(m_extraTexts);
  poiType = other.poiType;
  value1 = other.value1;
  value2 = other.value2;
  category = other.category;
  kind = other.kind;
  if (flags) {
    resultFlags = other.resultFlags;
    resultClass = other.resultClass;
  }
  // The list is created only when there is something to put in it, so a source with an empty list
  // gives a copy with none.
  if (other.m_pEntrances && other.m_pEntrances->Count() > 0) GetEntranceLocations()->Assign(*other.m_pEntrances);
}

CJSRLandmark& CJSRLandmark::Assign(const CJSRLandmark& other) {
  Copy(other, true, false, true);
  return *this;
}

void CJSRLandmark::GetExtraTexts(tq7Api::IList<tq7Api::IString>& out) const {
  // The record's own list as target would be emptied by Clear before it was read.
  if (&out == &m_extraTexts) return;
  out.Clear();
  for (uint32 i = 0; i < m_extraTexts.GetCount(); ++i) {
    const tq7Api::IString* t = m_extraTexts.GetAt(i);
    TStringImpl copy;
    copy.SetN(t->GetBuffer(), t->GetLength());
    out.Add(copy);
  }
}

void CJSRLandmark::SetExtraTexts(const tq7Api::IList<tq7Api::IString>& texts) {
  if (&texts == &m_extraTexts) return;
  m_extraTexts.Clear();
  for (uint32 i = 0; i < texts.GetCount(); ++i) {
    const tq7Api::IString* t = texts.GetAt(i);
    TStringImpl copy;
    // A null element is stored as an empty text, which keeps the count and the positions of the
    // others.
    if (t) copy.SetN(t->GetBuffer(), t->GetLength());
    m_extraTexts.Add(copy);
  }
}

void CJSRLandmark::InvalidateCoordinates() {
  m_coordinates.Invalidate();
  m_x = m_y = 0;
}

vec2i CJSRLandmark::GetIntCoordinates() const {
  // Longitude 19.04045 gives x 1904045. A place that rounds to 0, 0 is simply computed again on
  // each call. Code that changes m_coordinates must zero both values, as SetQualifiedCoordinates
  // does, or the old position is returned.
  if (m_x == 0 && m_y == 0) {
    m_x = RoundAway(m_coordinates.GetCoordinates().GetLongitude() * 100000.0);
    m_y = RoundAway(m_coordinates.GetCoordinates().GetLatitude() * 100000.0);
  }
  return vec2i(m_x, m_y);
}

void CJSRLandmark::GetIntBoundingBox(recti& out) const {
  // The box is a single point with no width or height.
  vec2i p = GetIntCoordinates();
  out.left = out.right = p.x;
  out.top = out.bottom = p.y;
}

CJSRLandmark::CLmkForeignTblKey CJSRLandmark::GetForeignKey() const {
  vec2i p = GetIntCoordinates();
  // The key contains the position, so moving the landmark changes its key; an unset id of -1
  // becomes 0xFFFFFFFF.
  return CLmkForeignTblKey{uint32(m_id), p.x, p.y};
}

// --- byte form ---

int32 CJSRLandmark::WriteString(tq7PStream& s, const tq7Api::IString& text) {
  return tq7ApiImpl::WriteLandmarkString(s, text);
}

int32 CJSRLandmark::ReadString(tq7PStream& s, TStringImpl& out) { return tq7ApiImpl::ReadLandmarkString(s, out); }

// The ids, kind, poiType, value1, value2, category and the result fields are not part of the
// bytes.
int32 CJSRLandmark::Serialize(tq7PStream& s, int version) const {
  if (version == kFormat20) return 0;
  // Both counts are checked before the first write, so a refused record leaves the stream
  // untouched. A failure further down leaves a partial record behind.
  if (m_pEntrances && m_pEntrances->Count() > CEntranceLocations::kMaxStored) return 0;
  if (m_extraTexts.GetCount() > uint32(kMaxExtraTexts)) return 0;
  if (!WriteString(s, m_name) || !WriteString(s, m_description)) return 0;
  if (!WriteCoords(s, m_coordinates.GetCoordinates()) || !s.WriteDouble(m_coordinates.GetHorizontalAccuracy()) ||
      !s.WriteDouble(m_coordinates.GetVerticalAccuracy()))
    return 0;
  if (!WriteCoords(s, m_area.TopLeft()) || !WriteCoords(s, m_area.BottomRight())) return 0;
  // Only a database icon with a set id keeps its number. A file icon is written as kNoIconId, and
  // its path is lost.
  const tq7Api::IIcon* icon = Innermost(&m_icon);
  uint32 iconId = icon && icon->GetKind() == tq7Api::kIconKindDb && icon->GetId() != 0xFFFFFFFFu ? icon->GetId()
                                                                                             : uint32(kNoIconId);
  if (!s.WriteUInt32(iconId)) return 0;
  if (!m_address.Serialize(s)) return 0;
  if (!WriteString(s, m_additional)) return 0;
  if (!m_time.Serialize(s)) return 0;
  if (!m_contacts.Serialize(s)) return 0;
  // No list and an empty list give the same single zero byte.
  if (m_pEntrances) {
    if (!m_pEntrances->Serialize(s)) return 0;
  } else if (!s.WriteUInt8(0)) {
    return 0;
  }
  if (!WriteC16(s, m_extraTexts.GetCount())) return 0;
  for (uint32 i = 0; i < m_extraTexts.GetCount(); ++i)
    if (!WriteString(s, *m_extraTexts.GetAt(i))) return 0;
  return 1;
}

// Only format 2.0 is treated apart; 2.1 is read exactly like the current layout. On failure the
// fields read so far remain in the record.
int32 CJSRLandmark::Deserialize(tq7PStream& s, int version) {
  Clear();
  bool v20 = version == kFormat20;
  if (!ReadString(s, m_name) || !ReadString(s, m_description)) return 0;
  double hAcc, vAcc;
  if (!ReadCoords(s, m_coordinates.GetCoordinates()) || !s.ReadDouble(&hAcc) || !s.ReadDouble(&vAcc)) return 0;
  m_coordinates.SetHorizontalAccuracy(hAcc);
  m_coordinates.SetVerticalAccuracy(vAcc);
  if (!ReadCoords(s, m_area.TopLeft()) || !ReadCoords(s, m_area.BottomRight())) return 0;
  uint32 iconId;
  if (!s.ReadUInt32(&iconId)) return 0;
  // The id of a 2.0 record is still read, to move the stream past it, and then replaced. kNoIconId
  // is not translated back: such a record ends up with a database icon numbered 6005.
  tq7Api::IconImpl icon(v20 ? uint32(kNoIconId) : iconId);
  SetIcon(icon);
  // With this flag set, reading ends here as a success: address, texts, time, contacts and
  // entrances stay cleared, and the stream stands before the address, not at the end of the
  // record.
  if (CStaticData::Exists() && CStaticData::GetLandmarkFlag()) return 1;
  if (v20) {
    tq7ApiImpl::TAddressInfoImpl200 old;
    if (!old.Deserialize(s)) return 0;
    m_address.Assign(old);
  } else if (!m_address.Deserialize(s)) {
    return 0;
  }
  if (!ReadString(s, m_additional)) return 0;
  if (!m_time.Deserialize(s)) return 0;
  if (!m_contacts.Deserialize(s)) return 0;
  if (!v20) {
    CEntranceLocations read;
    if (!read.Deserialize(s)) return 0;
    // Skipping an empty list leaves m_pEntrances null.
    if (read.Count() > 0 && !GetEntranceLocations()->Assign(read)) return 0;
  }
  uint16 raw;
  if (!TQ7ReadCompactInt16(s, &raw, false)) return 0;
  int16 count = int16(raw);
  for (int32 i = 0; i < count; ++i) {
    TStringImpl t;
    if (!ReadString(s, t) || m_extraTexts.Add(t) != 0) return 0;
  }
  return 1;
}

// --- tagged values ---

namespace {

// Index of the last extra text that begins with key, or -1.
int32 FindKeyed(const tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl>& list, const wchar* key) {
  uint32 klen = TQ7StrLen(key);
  // Searched from the end, so of several texts with the same key the last one counts. The match is
  // by prefix: a key also finds a text whose own key merely begins with it.
  for (int32 i = int32(list.GetCount()) - 1; i >= 0; --i) {
    const tq7Api::IString* t = list.GetAt(uint32(i));
    if (uint32(t->GetLength()) >= klen && TQ7StrNCmp(t->GetBuffer(), key, klen) == 0) return i;
  }
  return -1;
}

}  // namespace

// An entry is its key followed by tag and hexadecimal number pairs. With key "K" and tag ";n=", 26
// gives "K;n=1a"; setting 255 then cuts the five characters from position 1 and appends, giving
// "K;n=ff". A tag must not begin with a hexadecimal digit, or it would be read as part of the
// number before it.
int32 CJSRLandmark::SetTaggedValue(const wchar* key, const wchar* tag, uint32 value) {
  int32 at = FindKeyed(m_extraTexts, key);
  if (at < 0) {
    // Happens before the value is looked at, so removing a value under an unknown key still adds a
    // text with the bare key.
    m_extraTexts.Add(TStringImpl(key));
    at = int32(m_extraTexts.GetCount()) - 1;
  }
  TStringImpl* entry = m_extraTexts.At(at);
  tq7PWString text(entry->GetBuffer());
  int32 pos = text.FindString(tag, 1);
  if (pos >= 1) {
    uint32 end = uint32(pos) + TQ7StrLen(tag);
    while (end < text.GetLength() && HexValue(text[end]) >= 0) ++end;
    text.Delete(uint32(pos), end - uint32(pos));
  }
  // 0xFFFFFFFF only removes the tag, which matches the -1 that GetTaggedValue gives for a missing
  // one.
  if (value != 0xFFFFFFFFu) {
    text.Append(tag);
    static const char16_t kDigits[] = u"0123456789abcdef";
    // 32 bits need at most eight digits. They come out lowest first and are appended in reverse;
    // the do loop makes 0 write one digit.
    wchar digits[9];
    int n = 0;
    do {
      digits[n++] = kDigits[value & 15];
      value >>= 4;
    } while (value);
    while (n) text.AppendChar(digits[--n]);
  }
  entry->Set(text.GetString());
  return 1;
}

int32 CJSRLandmark::GetTaggedValue(const wchar* key, const wchar* tag) const {
  int32 at = FindKeyed(m_extraTexts, key);
  if (at < 0) return -1;
  tq7PWString text(m_extraTexts.GetAt(at)->GetBuffer());
  int32 pos = text.FindString(tag, 1);
  if (pos < 1) return -1;
  // For "K;n=1a" v goes 1, then 26. A tag without digits gives 0, and beyond eight digits the
  // highest are shifted out.
  uint32 v = 0;
  for (uint32 i = uint32(pos) + TQ7StrLen(tag); i < text.GetLength(); ++i) {
    int h = HexValue(text[i]);
    if (h < 0) break;
    v = (v << 4) | uint32(h);
  }
  return int32(v);
}

int32 CJSRLandmark::GetHashTagNumber() const {
  for (uint32 i = 0; i < m_extraTexts.GetCount(); ++i) {
    const tq7Api::IString* t = m_extraTexts.GetAt(i);
    const wchar* b = t->GetBuffer();
    // The first text of three or more characters starting with "##" decides: "##123ab" gives 123,
    // and "##x" gives 0, not -1.
    if (t->GetLength() >= 3 && b[0] == u'#' && b[1] == u'#') {
      int32 v = 0;
      for (uint32 k = 2; k < uint32(t->GetLength()) && b[k] >= u'0' && b[k] <= u'9'; ++k) v = v * 10 + (b[k] - u'0');
      return v;
    }
  }
  return -1;
}

int64 CJSRLandmark::GetTimeValue() const { return m_time.GetValue(); }

// The remainder takes the sign of the value, so the cut goes toward zero: 1234567 becomes 1234000,
// and -1500 becomes -1000.
void CJSRLandmark::SetTimeValue(int64 value) {
  if (value == 0) {
    m_time.Reset();
    return;
  }
  // To the millisecond, as the stored form keeps it.
  m_time.SetTime(tq7PTime(value - value % 1000));
}
