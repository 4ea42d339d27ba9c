/*
 * Fills one map information object from either of two sources: a stream read field by field
 * (FillOffboardInfo), or a length-prefixed record that LoadFromStream copies into m_record and
 * LoadFromBuffer parses by its version number. Both paths call Release first, so nothing of an
 * earlier load remains. Counts are checked against the bytes left before storage is sized. The
 * record loaders share helpers for the parts that the two versions place in a different order. The
 * getters only look up what was loaded and answer zero, null or an empty list where there is
 * nothing.
 */
#include "Engine/MapRes/MapInfo.h"

#include "Engine/MapRes/LinkRecord.h"
#include "Engine/QTMap/MapPolygons.h"
#include "Platform/Logger.h"
#include "Platform/Streams/Stream.h"
#include "Platform/System.h"

namespace {
// A u16 count and that many UTF-16 units; used counts the work area.
bool ReadText(tq7PStream& s, tq7PWString& out, uint32& used) {
  uint16 n = 0;
  if (!s.ReadUInt16(&n)) return false;
  // The terminator counts as a unit and the sum is rounded up to a multiple of 4: 5 units give (6
  // * 2 + 3) & ~3 = 12 bytes, an empty text gives 4. The caller passes the same counter for each
  // text, so the limit holds for their total.
  used += ((uint32(n) + 1) * 2 + 3) & ~3u;
  if (used > CTQ7MapInfo::kWorkAreaSize) return false;
  if (s.GetSize() - s.GetPosition() < uint64(n) * 2) return false;
  out.Empty();
  for (uint32 i = 0; i < n; ++i) {
    uint16 c = 0;
    if (!s.ReadUInt16(&c)) return false;
    out.AppendChar(wchar(c));
  }
  return true;
}

}  // namespace

// The versioned record's fields, bounded by the record's end.
struct CTQ7MapInfo::TRecordReader {
  TQ7MapBytes in;
  explicit TRecordReader(const TQ7MapBytes& b) : in(b) {}
  // Low byte first. A short record yields 0, which looks like a real value, so callers test in.ok
  // after a group of reads.
  uint32 U32() {
    if (!in.Need(4)) return 0;
    uint32 v = uint32(in.pos[0]) | uint32(in.pos[1]) << 8 | uint32(in.pos[2]) << 16 | uint32(in.pos[3]) << 24;
    in.pos += 4;
    return v;
  }
  // The lowest bit is the sign and the others the magnitude: 6 gives 3, 7 gives -3.
  int32 CompactSM() {
    uint32 v = in.Compact();
    int32 m = int32(v >> 1);
    return (v & 1) ? -m : m;
  }
  // Zero-terminated 8-bit characters; kept into out when out is given.
  void Narrow(tq7PWString* out) {
    // With a null out the characters are still consumed, so the reader ends up behind the text
    // either way.
    if (out) out->Empty();
    while (in.ok) {
      uint8 c = in.U8();
      if (!in.ok || c == 0) return;
      if (out) out->AppendChar(wchar(c));
    }
  }
  // A count (u16 or u8) and that many bytes.
  void ByteList(bool wide, tq7std::vector<uint8>* out) {
    uint32 n = wide ? in.U16() : in.U8();
    Bytes(n, out);
  }
  void Blob(tq7std::vector<uint8>* out) { Bytes(U32(), out); }
  void Bytes(uint32 n, tq7std::vector<uint8>* out) {
    // Tested before the resize, so a count larger than the rest of the record never leads to an
    // allocation.
    if (!in.Need(n)) return;
    if (out) {
      out->clear();
      if (!out->resize(n)) {
        in.ok = false;
        return;
      }
      for (uint32 i = 0; i < n; ++i) (*out)[i] = in.pos[i];
    }
    in.pos += n;
  }
};

namespace {
// The empty list of an unknown list number; never destroyed, so that it
// does not free into the memory manager after that is gone at exit.
const tq7std::vector<uint8>& NoList() {
  static const tq7std::vector<uint8>* empty = new tq7std::vector<uint8>();
  return *empty;
}

// Ascending insertion sort that keeps duplicates; the binary search in HasCountry depends on this
// order.
void SortBytes(tq7std::vector<uint8>& v) {
  for (uint32 i = 1; i < v.size(); ++i)
    for (uint32 j = i; j > 0 && v[j] < v[j - 1]; --j) {
      uint8 t = v[j];
      v[j] = v[j - 1];
      v[j - 1] = t;
    }
}
}  // namespace

// The notice shown with the map of number 14140.
static const wchar s_approvalNotice[] = u"ISBN 978-0-00-000000-0, map approval No. 0000-000";

CTQ7MapInfo::~CTQ7MapInfo() { Release(); }

// Leaves m_record alone: it is the input of LoadFromBuffer, and LoadFromStream clears it itself.
// The outlines pointer is reset after the delete because the destructor calls Release again.
void CTQ7MapInfo::Release() {
  m_name.Empty();
  m_notice.Empty();
  for (auto& t : m_texts) t.Empty();
  m_valueB = m_valueC = 0;
  m_kind = m_valueE = 0;
  m_valueD = m_valueF = m_valueG = m_valueH = 0;
  m_version = m_numberA = 0;
  m_trailing[0] = m_trailing[1] = 0;
  m_countries.clear();
  m_list2.clear();
  m_list3.clear();
  m_list4.clear();
  m_blob1.clear();
  m_blob2.clear();
  m_box = recti();
  m_hasSquares = false;
  m_squares.clear();
  delete m_pPolygons;
  m_pPolygons = nullptr;
}

const wchar* CTQ7MapInfo::GetText(uint32 k) const { return k >= 1 && k <= 8 ? m_texts[k].GetString() : nullptr; }

const tq7std::vector<uint8>& CTQ7MapInfo::GetList(uint32 k) const {
  switch (k) {
    case 1: return m_countries;
    case 2: return m_list2;
    case 3: return m_list3;
    case 4: return m_list4;
    default: return NoList();
  }
}

// The || chain reads in stream order and stops at the first failure, so fields cannot be regrouped
// freely. This source has no version, outlines, blobs or lists 2 to 4, and texts 3 and 8 are not
// in it either; they keep the empty state from Release. On false, the fields read so far stay set.
bool CTQ7MapInfo::FillOffboardInfo(tq7PStream& s) {
  Release();
  uint32 used = 0;
  if (!ReadText(s, m_texts[1], used) || !s.ReadUInt16(&m_valueB) || !s.ReadUInt8(&m_kind) ||
      !s.ReadUInt16(&m_valueC) || !ReadText(s, m_name, used) || !ReadText(s, m_texts[2], used) ||
      !s.ReadUInt32(&m_valueD) || !s.ReadUInt8(&m_valueE) || !ReadText(s, m_notice, used))
    return false;
  for (uint32 k = 4; k <= 7; ++k)
    if (!ReadText(s, m_texts[k], used)) return false;
  uint16 count = 0;
  if (!s.ReadUInt16(&count) || s.GetSize() - s.GetPosition() < count) return false;
  used += (uint32(count) + 3) & ~3u;
  if (used > kWorkAreaSize || !m_countries.resize(count)) return false;
  if (count && s.Read(m_countries.data(), count) != count) return false;
  SortBytes(m_countries);
  int32 box[4];
  for (auto& v : box)
    if (!s.ReadInt32(&v)) return false;
  m_box = recti(box[0], box[1], box[2], box[3], true);
  uint32 flag = 0;
  uint8 levels = 0;
  if (!s.ReadUInt32(&flag) || !s.ReadUInt8(&levels)) return false;
  // Levels and counts follow whatever the flag is, so they are read in any case; with another flag
  // GetSquareCount still reports 0.
  m_hasSquares = flag == 1;
  if (!m_squares.resize(levels)) return false;
  // levels is a uint8, so at most 255 entries are used. The counts of all levels come before the
  // squares of the first one, hence two loops.
  uint16 counts[256];
  for (uint32 l = 0; l < levels; ++l)
    if (!s.ReadUInt16(&counts[l])) return false;
  for (uint32 l = 0; l < levels; ++l) {
    if (s.GetSize() - s.GetPosition() < uint64(counts[l]) * 2) return false;
    used += (uint32(counts[l]) * 2 + 3) & ~3u;
    if (used > kWorkAreaSize || !m_squares[l].resize(counts[l])) return false;
    for (uint32 i = 0; i < counts[l]; ++i)
      if (!s.ReadUInt16(&m_squares[l][i])) return false;
  }
  return true;
}

// The length does not include its own four bytes. With whole false the load ends after the
// outlines.
bool CTQ7MapInfo::LoadFromStream(tq7PStream& s, const bool& whole) {
  Release();
  m_record.clear();
  uint32 length = 0;
  if (!s.ReadUInt32(&length)) return false;
  // the record must hold its version and fit the work area
  if (length < 4 || length > kWorkAreaSize || s.GetSize() - s.GetPosition() < length) return false;
  if (!m_record.resize(length) || s.Read(m_record.data(), length) != length) return false;
  return LoadFromBuffer(whole) == kMapInfoOk;
}

// Only peeks at the version; the loader chosen reads the record again from its first byte.
// Clearing the fields of an earlier load is left to the caller.
ERR_RESULT CTQ7MapInfo::LoadFromBuffer(const bool& whole) {
  uint32 version = m_record.size() >= 4 ? uint32(m_record[0]) | uint32(m_record[1]) << 8 |
                                              uint32(m_record[2]) << 16 | uint32(m_record[3]) << 24
                                        : 0;
  if (version == kVersion9) return LoadVersion204_0009(whole);
  if (version == kVersion8) return LoadVersion204_0008(whole);
  TQ7_LOG(TQ7_LOG_ERROR, "MET version %d not supported", int32(version));
  return kMapInfoVersionNotSupported;
}

// Text 2 to text 7 (kept on a whole load).
void CTQ7MapInfo::ReadMiddle(TRecordReader& r, bool keep) {
  // Text 2 is stored ahead of text 1. Numbers are stored even when keep is false, and m_numberA
  // has to be set here before ReadTail compares it.
  r.Narrow(keep ? &m_texts[2] : nullptr);
  m_numberA = r.U32();
  r.Narrow(keep ? &m_texts[1] : nullptr);
  m_valueB = r.in.U16();
  m_kind = r.in.U8();
  m_valueC = r.in.U16();
  for (uint32 k = 3; k <= 6; ++k) r.Narrow(keep ? &m_texts[k] : nullptr);
  m_valueD = r.U32();
  m_valueE = r.in.U8();
  m_valueF = r.U32();
  m_valueG = r.U32();
  m_valueH = r.U32();
  r.Narrow(keep ? &m_texts[7] : nullptr);
}

// The notice to blob 2 (texts, lists and blobs kept on a whole load).
void CTQ7MapInfo::ReadTail(TRecordReader& r, bool keep) {
  r.ByteList(false, keep ? &m_list3 : nullptr);
  r.ByteList(false, keep ? &m_list4 : nullptr);
  r.Narrow(keep ? &m_notice : nullptr);
  r.Narrow(keep ? &m_texts[8] : nullptr);
  r.in.Skip(2 + 2 + 2);  // two ignored bytes, two empty text lists
  int32 box[4];
  for (auto& v : box) v = r.CompactSM();
  // Replaces the notice just read, and does so with keep false too. It must come after the Narrow
  // call above, which would otherwise overwrite it.
  if (m_numberA == kApprovedMapNumber) {
    m_notice.Empty();
    m_notice.Append(s_approvalNotice);
  }
  m_box = recti(box[0], box[1], box[2], box[3], true);
  uint32 zero = r.in.Compact();
  TQ7_ASSERT_TEXT(zero == 0, "nTempVal == 0");
  r.Blob(keep ? &m_blob1 : nullptr);
  r.Blob(keep ? &m_blob2 : nullptr);
}

// A flag other than 1 ends the section at once, with no level count after it. Here each level's
// count stands directly before its squares.
bool CTQ7MapInfo::ReadSquares(TRecordReader& r) {
  uint32 flag = r.U32();
  m_hasSquares = flag == 1;
  if (!m_hasSquares) return r.in.ok;
  uint32 levels = r.U32();
  // at most 255 levels, each at least its u32 count
  if (!r.in.ok || levels > 255 || levels > r.in.Left() / 4 || !m_squares.resize(levels)) return false;
  for (uint32 l = 0; l < levels && r.in.ok; ++l) {
    uint32 count = r.U32();
    // Each square takes four bytes, so 40 bytes left allow at most 10. Only the low 16 bits are
    // kept: 65537 becomes 1.
    if (count > r.in.Left() / 4 || !m_squares[l].resize(count)) return false;
    for (uint32 i = 0; i < count; ++i) m_squares[l][i] = uint16(r.U32());
  }
  return r.in.ok;
}

bool CTQ7MapInfo::ReadOutlines(TRecordReader& r) {
  uint32 n = r.in.Compact();
  if (!r.in.ok) return false;
  // No outlines is a valid record; m_pPolygons is then left as it was.
  if (n == 0) return true;
  // every outlined country takes at least three bytes
  if (n > r.in.Left() / 3) return false;
  delete m_pPolygons;
  m_pPolygons = new CMapPolygons(n);
  if (!m_pPolygons || m_pPolygons->GetCountryCount() != n) return false;
  uint32 consumed = 0;
  // The outlines are parsed straight from m_record at the reader's offset; the consumed size then
  // moves the reader to the field behind them. After a failure the object stays owned and Release
  // frees it.
  if (!m_pPolygons->Load(this, m_record.data(), m_record.size(), uint32(r.in.pos - m_record.data()), &consumed))
    return false;
  r.in.pos += consumed;
  return true;
}

// Lists and outlines come before the middle and tail, so a load that is not whole stops early and
// leaves the box, the notice and the numbers as Release set them.
ERR_RESULT CTQ7MapInfo::LoadVersion204_0009(const bool& whole) {
  TRecordReader r(TQ7MapBytes(m_record.data(), m_record.size()));
  m_version = r.U32();
  r.Narrow(&m_name);
  r.ByteList(true, &m_countries);
  r.ByteList(true, &m_list2);
  if (!r.in.ok) return kMapInfoShortRecord;
  if (!ReadOutlines(r)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Map polygons loading failed");
    return kMapInfoOutlinesFailed;
  }
  if (!whole) return kMapInfoOk;
  ReadMiddle(r, true);
  ReadTail(r, true);
  if (!ReadSquares(r)) return kMapInfoShortRecord;
  m_trailing[0] = r.U32();
  m_trailing[1] = r.U32();
  return r.in.ok ? kMapInfoOk : kMapInfoShortRecord;
}

// The outlines come after the middle and tail, so even a load that is not whole walks through
// both; their numbers and the box get set, while their texts, lists and blobs are skipped.
ERR_RESULT CTQ7MapInfo::LoadVersion204_0008(const bool& whole) {
  TRecordReader r(TQ7MapBytes(m_record.data(), m_record.size()));
  m_version = r.U32();
  r.Narrow(&m_name);
  ReadMiddle(r, whole);
  r.ByteList(true, &m_countries);
  r.ByteList(true, &m_list2);
  ReadTail(r, whole);
  // Checked before the outlines so that a record cut short is reported as such and not as an
  // outline failure.
  if (!r.in.ok) return kMapInfoShortRecord;
  if (!ReadOutlines(r)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Map polygons loading failed");
    return kMapInfoOutlinesFailed;
  }
  if (!whole) return kMapInfoOk;
  return ReadSquares(r) ? kMapInfoOk : kMapInfoShortRecord;
}

uint32 CTQ7MapInfo::GetOutlineCountryCount() const { return m_pPolygons ? m_pPolygons->GetCountryCount() : 0; }
uint32 CTQ7MapInfo::GetRingCount(uint32 country, uint32 level) const {
  return m_pPolygons ? m_pPolygons->GetRingCount(country, level) : 0;
}
uint32 CTQ7MapInfo::GetTotalRings(uint32 level) const { return m_pPolygons ? m_pPolygons->GetTotalRings(level) : 0; }
uint32 CTQ7MapInfo::GetRingPointCount(uint32 country, uint32 level, uint32 ring) const {
  return m_pPolygons ? m_pPolygons->GetPointCount(country, level, ring) : 0;
}
uint32 CTQ7MapInfo::GetRingPoints(uint32 country, uint32 level, uint32 ring, vec2i* points) const {
  TQ7_ASSERT_TEXT(points != nullptr, "pPoints != NULL");
  return m_pPolygons && points ? m_pPolygons->GetPoints(country, level, ring, points) : 0;
}

// Halves the range [lo, hi), so the list must be ascending: FillOffboardInfo sorts it, a record
// has to store it that way.
bool CTQ7MapInfo::HasCountry(uint8 c) const {
  uint32 lo = 0, hi = m_countries.size();
  while (lo < hi) {
    uint32 mid = (lo + hi) / 2;
    if (m_countries[mid] == c) return true;
    if (m_countries[mid] < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  // 189 also counts as present when 188 is listed: for {10, 50, 188} the search for 189 fails and
  // the second one finds 188. The recursion is one deep, as 188 does not meet the condition.
  return c == 189 && HasCountry(188);
}

uint32 CTQ7MapInfo::GetSquareCount(uint32 level) const {
  if (!m_hasSquares || level >= m_squares.size()) {
    TQ7_ASSERT_TEXT(false, "nLevel < ds.m_unMapDetailedSquaresLevelsCount");
    return 0;
  }
  return m_squares[level].size();
}

// Null for a level with no squares as well as for one out of range; the latter also raises the
// assertion in GetSquareCount.
const uint16* CTQ7MapInfo::GetSquares(uint32 level) const {
  return GetSquareCount(level) ? m_squares[level].data() : nullptr;
}
