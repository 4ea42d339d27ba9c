// The keyword search's window on the map files: target maps, the keyword
// index's records and the location records.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapFormat.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/AddressRecord.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Common/UIString.h"

namespace {
// All bits set means "none" in several roles: an absent section, a read that belongs to no tile,
// no country for Build, a link without an administrative area.
const uint32 kNone = 0xFFFFFFFFu;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where adding 0.5 and
// flooring would give -2.
int32 RoundHalfAway(double v) { return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Null while no map is open, so callers test the result or treat it as missing data.
IMultiFileLocations* LocationsOf(CSSearchEngine* e) {
  return e->reader && e->reader->GetReader() ? e->reader->GetReader()->GetMultiFileLocations() : nullptr;
}

// Reads the numbers of a location record, never past its end.
struct TRecordBytes {
  // The next byte to read. ReadAddressNode also takes p less the start of its buffer as the number
  // of bytes used so far.
  const uint8* p;
  const uint8* end;
  // Stays false after the first failed read, so a caller may read several numbers in a row and
  // test once. Until that test the values must not be used, as a failed read gives 0 or an
  // incomplete number.
  bool ok = true;
  TRecordBytes(const uint8* data, uint32 size) : p(data), end(data + size) {}
  uint8 Byte() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  // 1 to 4 bytes, the low two bits of the first the count less one; the
  // value is the number shifted right by 2.
  uint32 Packed() {
    // The bytes 0x05 0x01 have low bits 01, so two bytes count: 0x0105 is 261, and shifted right
    // by 2 it gives 65. Four bytes leave 30 bits for the value. A number cut by the end of the
    // data consumes nothing.
    if (p >= end) {
      ok = false;
      return 0;
    }
    const uint32 n = (*p & 3u) + 1;
    if (uint32(end - p) < n) {
      ok = false;
      return 0;
    }
    uint32 v = 0;
    for (uint32 i = 0; i < n; ++i) v |= uint32(p[i]) << (8 * i);
    p += n;
    return v >> 2;
  }
  // 1 or 2 bytes, two when bit 0 of the first is set; the value shifted right by 1.
  uint32 Short() {
    // 0x03 0x02 gives (3 + 512) >> 1 = 257. One byte reaches 127, two bytes 32767.
    const uint32 a = Byte();
    if (!(a & 1)) return a >> 1;
    return (a | uint32(Byte()) << 8) >> 1;
  }
  // Base-128, low bits first, at most 5 bytes.
  uint32 Varint() {
    // 0x85 0x01 gives 5 + (1 << 7) = 133. A fifth byte that still has its top bit set marks the
    // data as bad, which bounds the loop on damaged input.
    uint32 v = 0;
    for (uint32 shift = 0; shift < 35; shift += 7) {
      const uint8 c = Byte();
      if (!ok) return 0;
      v |= uint32(c & 0x7F) << shift;
      if (!(c & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  uint32 Left() const { return uint32(end - p); }
  // A packed number whose value bits hold a two's complement number.
  int32 SignedPacked() {
    // The byte count has to be taken before Packed moves p, because it tells where the sign bit
    // lies. The byte 0xFC is one byte long with value 63 in 6 bits; shifting left and back by 26
    // spreads the sign and gives -1.
    const uint32 n = p < end ? (*p & 3u) + 1 : 0;
    const uint32 v = Packed();
    if (!ok) return 0;
    const uint32 bits = 8 * n - 2;
    return int32(v << (32 - bits)) >> (32 - bits);
  }
};

// The house-number text of n in a side's number format.
void FormatNumber(const TLocAddressRecord::TSide& side, uint32 n, tq7PWString& out) {
  // A side without a format prints the plain number.
  wchar text[TLocAddressRecord::kNumberChars + TLocAddressRecord::kFormatChars] = {};
  TQ7FormatHouseNumber(side.wszFormat[0] ? side.wszFormat : u"%d", n, text, sizeof text / sizeof text[0]);
  out.Assign(text);
}

// The step of a side's numbering scheme: 1 for "M", 2 for "O" and "E", 0
// (no numbers) for any other letter.
uint32 SchemeStep(const TLocAddressRecord::TSide& side) {
  // The result is also a divisor in NumberPercent and in the parity test, so callers leave out a
  // side whose step is 0.
  const wchar c = side.wszScheme[0];
  return c == u'M' ? 1 : (c == u'O' || c == u'E') ? 2 : 0;
}

// The percent of number n along a side from first to last (step s).
uint8 NumberPercent(uint32 first, uint32 last, uint32 n, uint32 s) {
  // Spreads the numbers evenly with a gap at both ends, so the first and last house do not sit on
  // the junctions. From 10 to 20 in steps of 2, span is 5 and number 14 is 2 steps in: 100 / 7 * 3
  // = 42.9, so 43; number 10 gets 14 and number 20 gets 86. The distance is counted from first, so
  // a side whose numbers fall along the link works too. The step must not be 0.
  const uint32 lo = first < last ? first : last, hi = first < last ? last : first;
  const uint64 span = uint64(hi - lo) / s;
  const uint64 from = (first > n ? uint64(first) - n : uint64(n) - first) / s;
  const double p = 100.0 / double(span + 2) * double(from + 1);
  const double r = p < 0 ? -std::floor(-p + 0.5) : std::floor(p + 0.5);
  return uint8(r > 255 ? 255 : r);
}

// The leading integer of a token's text (0 without digits).
uint32 LeadingNumber(const wchar* s) {
  // "12a" gives 12. A number beyond 32 bits gives 0xFFFFFFFF, which ScanNumber and
  // PlaceHouseNumber take as no number; the test after each digit also keeps the 64-bit sum from
  // overflowing.
  uint64 v = 0;
  for (; s && *s >= u'0' && *s <= u'9'; ++s) {
    v = v * 10 + uint32(*s - u'0');
    if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return uint32(v);
}

// The number a token's lower-cased text gives in a side's lower-cased
// number format (its text before the number taken as it stands); false
// when the text does not fit the format.
bool ScanNumber(const TLocAddressRecord::TSide& side, const tq7PWString& text, uint32& value) {
  // With the format "A%d" the text "a12b" gives 12: the part before the percent sign must agree,
  // case aside, and what follows the digits is not compared. A text shorter than that prefix fails
  // at its terminator, which cannot equal a format character.
  tq7PWString format(side.wszFormat[0] ? side.wszFormat : u"%d"), typed(text.GetString());
  format.MakeLower();
  typed.MakeLower();
  const int32 at = format.Find(u'%');
  if (at < 0) return false;
  const wchar* t = typed.GetString();
  const wchar* f = format.GetString();
  for (int32 i = 0; i < at; ++i, ++t)
    if (*t != f[i]) return false;
  if (*t < u'0' || *t > u'9') return false;
  value = LeadingNumber(t);
  return value != 0xFFFFFFFFu;
}

// Put together byte by byte, so neither the buffer's alignment nor the machine's byte order
// matters.
uint32 LE32(const uint8* b) { return uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24; }

// Every folded keyword of the query (words, not country or code tokens) at
// the start of a word of name.
// Whether a keyword, folded and trimmed, begins a word of the folded text
// (at its start or after a space or a separator or joining mark; anywhere
// with anywhere set); true for an empty keyword.
bool BeginsAWord(const tq7PWString& folded, const tq7PWString& keyword, bool anywhere) {
  // Works on a copy because the folding and trimming change the text in place.
  tq7PWString key(keyword.GetString());
  if (key.GetBuffer()) TQ7StrNormalizeForSearch(key.GetBuffer(), false);
  key.TrimLeft();
  key.TrimRight();
  if (key.IsEmpty()) return true;
  const wchar* s = folded.GetString();
  // A hit inside a word does not end the search. For the keyword "ma" in "gamma ma" the hit at 3
  // follows an m and is passed over; the one at 6 follows a space and counts.
  for (int32 at = folded.FindString(key.GetString()); at >= 0; at = folded.FindString(key.GetString(), uint32(at) + 1))
    if (at == 0 || anywhere || s[at - 1] == u' ' || s[at - 1] == CSKeywordTokens::kSeparatorMark ||
        s[at - 1] == CSKeywordTokens::kJoinMark)
      return true;
  return false;
}

// Number, country and code tokens have no say here, so a query made up of those alone matches
// whatever the name is. A single word that does not fit refuses the name.
bool MatchRegionName(CSKeywordTokens* tokens, const tq7PWString& folded) {
  for (uint32 i = 0; tokens && i < tokens->MainCount(); ++i) {
    const TKeywordToken& t = tokens->Main(i);
    if (!(t.flags & TKeywordToken::kWord) ||
        (t.flags & (TKeywordToken::kCountry | TKeywordToken::kIndexCode | TKeywordToken::kNumeric)))
      continue;
    if (!BeginsAWord(folded, t.text, (t.flags & TKeywordToken::kCjk) != 0)) return false;
  }
  return true;
}
}  // namespace

// The bits of dx take the even places and those of dy the odd ones: dx 3 and dy 1 give 5 + 2 = 7.
// The low 16 bits of each enter the code; higher ones are dropped.
uint32 CSSearchMaps::Interleave(int32 dx, int32 dy) {
  const uint32 x = uint32(dx), y = uint32(dy);
  uint32 c = 0;
  for (uint32 k = 0; k < 16; ++k) c |= ((x >> k) & 1u) << (2 * k) | ((y >> k) & 1u) << (2 * k + 1);
  return c;
}

// The axes are compared while still spread over their own bits, which works because spreading
// keeps the order of two values. The two differences then swap places, y to the even bits and x to
// the odd ones. Cell 7 against cell 0 has differences 2 and 5, giving 1 | 2 = 3. The result serves
// for ranking and is not a count of cells.
uint32 CSSearchMaps::CellDistance(uint32 cell, uint32 reference) {
  const uint32 cx = cell & 0x55555555u, cy = cell & 0xAAAAAAAAu;
  const uint32 rx = reference & 0x55555555u, ry = reference & 0xAAAAAAAAu;
  const uint32 ddy = cy > ry ? cy - ry : ry - cy, ddx = cx > rx ? cx - rx : rx - cx;
  return ((ddy >> 1) & 0x55555555u) | ((ddx >> 1) & 0x2AAAAAAAu);
}

// Fills the target list with one record for each map that has a box, nearest to the reference
// point first. From then on a map number means an index into this sorted list, and the record's
// file field leads back to the reader's own number.
bool CSSearchMaps::CollectFiles() {
  CSSearchEngine& e = *m_pEngine;
  IMultiFileLocations* locations = LocationsOf(&e);
  const vec2i reference(e.referenceX, e.referenceY);
  if (!locations || !locations->Build(e.country < 0 ? kNone : uint32(e.country), reference)) {
    TQ7_LOG(TQ7_LOG_INFO, "Error detecting valid target maps, search aborted");
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  m_targets.clear();
  for (uint32 i = 0; i < locations->GetCount(); ++i) {
    recti box;
    if (!locations->GetLocationBox(int32(i), box)) continue;
    // The corners are put in order first, as a box may have its top above or below its bottom in
    // value, and widened to 64 bits so that the sums below cannot overflow.
    const int64 left = std::min(box.left, box.right), right = std::max(box.left, box.right);
    const int64 top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
    TSearchMapRecord r;
    r.file = i;
    r.mapId = e.reader->GetReader()->GetMapId();
    const int64 cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Maps that hold the reference point get at most 0x7FFFFFFE, the others count up from
    // 0x7FFFFFFF, so a containing map sorts first. Among containing maps a small one with a near
    // centre wins: a box of 100 by 100 with its centre 10 to the side gives 100 + 100 + 10 = 210.
    // The right and bottom edges do not belong to the box.
    if (left <= reference.x && reference.x < right && top <= reference.y && reference.y < bottom) {
      const int64 d = (right - left) + (bottom - top) + std::llabs(cx - reference.x) + std::llabs(cy - reference.y);
      r.distance = d > 0x7FFFFFFE ? 0x7FFFFFFEu : uint32(d);
    } else {
      r.distance = 0x7FFFFFFFu + uint32(vec2i::FastDistance(vec2i(int32(cx), int32(cy)), reference));
    }
    if (!m_targets.push_back(r)) return false;
  }
  if (m_targets.size() == 0) {
    TQ7_LOG(TQ7_LOG_INFO, "No valid target maps, search aborted");
    e.error = CSSearchEngine::eErrInvalid;
    return false;
  }
  TQ7_LOG(TQ7_LOG_INFO, "Valid target maps = %u", m_targets.size());
  // Insertion by neighbour swaps; the strict comparison leaves maps of equal distance in file
  // order.
  for (uint32 i = 1; i < m_targets.size(); ++i)
    for (uint32 j = i; j > 0 && m_targets[j].distance < m_targets[j - 1].distance; --j) {
      TSearchMapRecord t = m_targets[j];
      m_targets[j] = m_targets[j - 1];
      m_targets[j - 1] = t;
    }
  return true;
}

// Loads the state that GroupOf, ReadBaseIndexRecord and the cell distances depend on, so it has to
// succeed before those are used for a map. The bounds, key count, block size, cell size and
// reference cell all belong to the map selected last.
bool CSSearchMaps::SelectMap(int32 map) {
  CSSearchEngine& e = *m_pEngine;
  IMultiFileLocations* locations = LocationsOf(&e);
  if (!locations || map < 0 || uint32(map) >= m_targets.size()) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const int32 file = int32(m_targets[uint32(map)].file);
  if (!locations->Select(file) || !locations->GetGroupBounds(file, m_bounds)) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const IMultiFileLocations::TSections& s = locations->GetSections(file);
  // A key record is one 4-byte offset, so the section's size gives the number of keys; an absent
  // section counts as no keys.
  m_keyCount = s.sectionB[1] == kNone ? 0 : s.sectionB[1] / 4;
  m_keyBlockSize = s.sectionC[1] == kNone ? 0 : s.sectionC[1];
  m_current = map;
  // the cells are the deepest tiles; the origin the map's west and north edges
  const CMapBaseValues* base = e.reader->MapBaseValues();
  m_cellSize = 0;
  // A tile of level 0 is halved once per level. A map 4096 wide with 2 columns and 3 levels has
  // cells of (4096 / 2) >> 3 = 256. The limit on the levels keeps the shift and its result
  // meaningful.
  if (base && base->GetLevel0Columns() && base->QTREE_LEVELS < 31) {
    const int64 width = int64(base->MAP_RECT[2]) - base->MAP_RECT[0];
    const int64 side = (width / base->GetLevel0Columns()) >> base->QTREE_LEVELS;
    m_cellSize = side > 0 && side < 0x7FFFFFFF ? uint32(side) : 0;
  }
  // A cell size of 0 would be a divisor just below. Passing this test also proves that base is not
  // null.
  if (m_cellSize == 0) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const int64 dx = (int64(e.referenceX) - base->MAP_RECT[0]) / int64(m_cellSize);
  const int64 dy = (int64(e.referenceY) - base->MAP_RECT[3]) / int64(m_cellSize);
  m_referenceCell = Interleave(int32(dx), int32(dy));
  return true;
}

// The bounds do not ascend by index: the order of the tests, 0 1 2 5 6 7 4 3, is the order of the
// groups in the location block, which is why 7 comes before 5. The first bound above n decides, so
// reordering the tests changes the groups. A number equal to a bound belongs to the group after
// it.
uint8 CSSearchMaps::GroupOf(uint32 n) const {
  const uint32* b = m_bounds;
  if (n < b[0]) return 1;
  if (n < b[1]) return 2;
  if (n < b[2]) return 3;
  if (n < b[5]) return 4;
  if (n < b[6]) return 7;
  if (n < b[7]) return 5;
  if (n < b[4]) return 6;
  if (n < b[3]) return 8;
  return 9;
}

// A record runs from its own offset to the next record's. It opens with the compressed key, which
// is decoded just to learn its length, its first character and where the entry list starts. With
// offsets 100 and 160 and a key of 9 bytes, offset becomes 109 and length 51.
bool CSSearchMaps::ReadBaseIndexRecord(uint32 record, uint32& offset, uint32& length, uint32& keyLength,
                                       bool& codeKey) {
  CSSearchEngine& e = *m_pEngine;
  IReader* r = e.reader->GetReader();
  uint8 word[4];
  if (record >= m_keyCount ||
      r->ReadMapData(word, record * 4, 4, kMDT_Location9, kNone, false) != IReader::kRME_Success) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  offset = LE32(word);
  // The last record has no successor, so it ends with the key block.
  uint32 end = m_keyBlockSize;
  if (record + 1 < m_keyCount) {
    if (r->ReadMapData(word, record * 4 + 4, 4, kMDT_Location9, kNone, false) != IReader::kRME_Success) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    end = LE32(word);
  }
  // offsets ascend and stay inside the key block
  if (offset >= m_keyBlockSize || end < offset || end > m_keyBlockSize) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  CReadingBuffers* rb = e.reader->GetReadingBuffers();
  CReadingBuffersLock lock(rb, CReadingBuffers::EBUF_RECORD);
  uint8* buffer = rb ? rb->GetBuffer(CReadingBuffers::EBUF_RECORD) : nullptr;
  const CHuffman* tree = e.reader->GetDecodeTrees().second;
  const uint32 room = buffer ? rb->GetBufferSize(CReadingBuffers::EBUF_RECORD) : 0;
  const CMapBaseValues* base = e.reader->MapBaseValues();
  // The key at the front is all that is needed here, so the read is limited to the longest record
  // and to this record's own end.
  uint32 want = (base ? base->GetMaxLocationRecordSize() : 0) + 1u;
  if (want > end - offset) want = end - offset;
  // The compressed bytes and the decoded text share one buffer, the text behind the bytes, hence
  // room for twice the input and a little more.
  if (!buffer || !tree || !tree->IsLoaded() || want == 0 || room < 2 * want + 2 ||
      r->ReadMapData(buffer, offset, want, kMDT_Location10, kNone, false) != IReader::kRME_Success) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  uint8* text = buffer + want;
  const uint32 capacity = room - want - 1;
  // Clears one byte more than the decoder is allowed to fill, so the text has a terminator for
  // strlen even at full length.
  std::memset(text, 0, capacity + 1);
  TQ7BitReader bits(buffer, want);
  tree->DecodePairs(bits, text, capacity);
  // The entry list starts on a whole byte, so the bits left over after the key count as used.
  bits.AlignByte();
  const uint32 used = bits.pos / 8;
  if (!bits.ok || used > end - offset) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  keyLength = uint32(std::strlen(reinterpret_cast<const char*>(text)));
  codeKey = text[0] == '.';
  offset += used;
  length = end - offset;
  return true;
}

// data points into the shared data buffer, which ReadLocation fills as well: entries still wanted
// must be used up or copied before a location is read. A list longer than the buffer arrives in
// part, so the caller has to go by read and ask again from offset + read. A length of 0 succeeds
// without a read.
bool CSSearchMaps::ReadMainIndex(uint32 offset, uint32 length, uint8*& data, uint32& read) {
  CSSearchEngine& e = *m_pEngine;
  data = static_cast<uint8*>(e.buffers->GetBuffer(CAlgorithmsBuffer::EBUF_DATA));
  const uint32 size = e.buffers->GetBufferSize(CAlgorithmsBuffer::EBUF_DATA);
  read = length < size ? length : size;
  if (!data || (read && e.reader->GetReader()->ReadMapData(data, offset, read, kMDT_Location10, kNone, false) !=
                            IReader::kRME_Success)) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  return true;
}

const wchar* CSSearchMaps::CurrentKeywords() const {
  return m_current >= 0 && uint32(m_current) < m_targets.size() ? m_targets[uint32(m_current)].keywords.GetString()
                                                                 : nullptr;
}

// The location's order field serves as a memory between the names of one record. A value from 2 to
// 255 is the variant an earlier name matched, and later names are read in it; with another value
// the name is matched afresh and its variant stored. ReadLocation overwrites the field once the
// record is done.
const wchar* CSSearchMaps::ReadNameVariant(uint32 offset, uint32 tile, TLocationData* location) {
  IReader* r = m_pEngine->reader->GetReader();
  // a later name of the location: in the variant its first name matched
  if (location && location->order >= 2 && location->order < 256) {
    uint8 pick = uint8(location->order);
    uint8* languages = &pick;
    return r->ReadString(offset, false, tile, nullptr, &languages);
  }
  // the name variant that the query's keywords match (the plain name otherwise)
  uint32 selector = 0;
  const wchar* name = r->ReadMatchingString(CurrentKeywords(), -1, nullptr, offset, tile, &selector);
  if (location) location->order = selector >= 2 && selector < 256 ? int32(selector) : 0;
  return name;
}

// Offsets in the records count from the start of the location strings, so the base is added first.
// The name is appended, and the label stays as it is when no name can be read.
void CSSearchMaps::ReadLinkNames(uint32 offset, tq7PWString& label, TLocationData* location) {
  IMultiFileLocations* locations = LocationsOf(m_pEngine);
  const uint32 base = locations ? locations->GetStringBase() : 0;
  const wchar* name = ReadNameVariant(base + offset, kNone, location);
  // the map's strings keep their part-type digit
  if (name && *name >= u'0' && *name <= u'9') ++name;
  if (name) label.Append(name);
}

int32 CSSearchMaps::AreaCode() const {
  // Country 5 in map 3 gives 5 + 3 * 256 = 773. Cutting the map id to 23 bits keeps the sign bit
  // clear, so the value is not negative even while locationMap is -1.
  return int32(uint32(m_pEngine->country & 0xFF) | (uint32(m_pEngine->locationMap) & 0x7FFFFF) << 8);
}

// The caller's label itself is marked and cut, so code that goes on using m_label, such as the
// house-number prefix, works with the changed text.
void CSSearchMaps::SetLocationLabel(TLocationData& location, tq7PWString& label) {
  if (TQ7StrHasRightToLeft(label.GetString())) label.AppendChar(wchar(0x200F));
  if (label.GetLength() > kMaxLabel) label.Truncate(kMaxLabel);
  location.name.Assign(label.GetString());
}

// Takes the link's shape, finds the point at the location's percent and moves it sideways. The
// link, its tile, the percent and the side in value1 have to be set in the location before the
// call.
bool CSSearchMaps::ComputeLocationInfo(vec3& point, const TLocationData& location, bool, bool useStoredPosition) {
  CSSearchEngine& e = *m_pEngine;
  const uint32 tile = uint32(location.TileId());
  IReader::ITileData* td = e.reader->GetReader()->GetTileData(tile, false);
  if (useStoredPosition || !td || !td->IsValid() || td->GetSize(kTT_Links) == 0) {
    point = vec3(float(location.X()), 0.0f, float(location.Y()));
    return true;
  }
  const CMapBaseValues* base = e.reader->MapBaseValues();
  const uint32 capacity = base ? base->LINK_MAX_SHAPE_POINTS : 0;
  tq7std::vector<vec2i> points;
  int32 count = 0;
  uint16 roadKind = 0;
  if (capacity && points.resize(capacity)) {
    // in the buffers' order: the shape read takes the main buffer as well
    CReadingBuffersLock mainLock(e.reader->GetReadingBuffers(), CReadingBuffers::EBUF_MAIN);
    CReadingBuffersLock lock(e.reader->GetReadingBuffers(), CReadingBuffers::EBUF_LINK);
    count = e.reader->GetLinkDrawPoints(uint32(location.LinkIndex()), false, &points[0], &roadKind, tile, false);
  }
  if (count < 1) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkPointForPrecent(): GetLinkDrawData(%i) failed! ", location.LinkIndex());
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const int32 percent = location.LinkPercent() > 100 ? 100 : location.LinkPercent();
  int32 segment = 0;
  // Also gives the segment on which the point lies, which the sideways move needs for its
  // direction.
  const vec2i p = CHelperFunctions::_GetPointFromPercent(e.reader->GetWGS84(), &points[0], count, percent, false,
                                                         location.value1 == 2, &segment, false);
  // Shape points count from the map's origin with y growing downwards, so x is added to the origin
  // and y taken from it. The map's y goes into z.
  point = vec3(float(p.x + RoundHalfAway(e.reader->GetOriginX())), 0.0f,
               float(RoundHalfAway(e.reader->GetOriginY()) - p.y));
  if (count >= 2 && (location.value1 == 1 || location.value1 == 2)) {
    static const int32 kWidths[11] = {9, 11, 11, 9, 9, 7, 7, 7, 7, 7, 9};
    const uint32 roadClass = roadKind & 0x0F;
    const float w = float(roadClass < 11 ? kWidths[roadClass] : kWidths[7]);
    // Keeps s + 1 inside the points, also when the point found is the very last one.
    const int32 s = segment < 0 ? 0 : (segment >= count - 1 ? count - 2 : segment);
    float dx = float(points[uint32(s + 1)].x - points[uint32(s)].x);
    float dy = float(points[uint32(s + 1)].y - points[uint32(s)].y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two equal points give no direction and would divide by zero; the location then stays on the
    // middle of the street.
    if (length > 0) {
      const float sign = location.value1 == 1 ? 1.0f : -1.0f;
      // Moves at right angles to the segment. For dx 10, dy 0 and width 9, side 1 adds 4.5 to z
      // and side 2 takes 4.5 away.
      point.x += sign * dy / length * w / 2;
      point.z += sign * dx / length * w / 2;
    }
  }
  return true;
}

// The number is the record's byte offset in the location block. Its first byte picks the reader:
// bit 0 clear is a street, otherwise the upper seven bits are the type, so 0x1D is type 14, an
// address point. The read overwrites the data buffer, including index entries left there by
// ReadMainIndex. A failed read gives error 1, damaged contents error 12.
bool CSSearchMaps::ReadLocation(uint32 number, TLocationData& location, uint8 options) {
  CSSearchEngine& e = *m_pEngine;
  location = TLocationData::Blank();
  // Starts with no link and with the low flag byte empty; bit 0 of that byte is set later once a
  // position on a link or a house number is found.
  location.values[3] = -1;
  location.value2 &= ~0xFFu;
  IMultiFileLocations* locations = LocationsOf(&e);
  const uint32 blockSize = locations ? locations->GetSections(-1).sectionD[1] : kNone;
  const CMapBaseValues* base = e.reader->MapBaseValues();
  uint32 want = base ? base->GetMaxLocationRecordSize() : 0;
  uint8* data = static_cast<uint8*>(e.buffers->GetBuffer(CAlgorithmsBuffer::EBUF_DATA));
  const uint32 room = e.buffers->GetBufferSize(CAlgorithmsBuffer::EBUF_DATA);
  // A record does not tell its length beforehand, so the longest possible one is read, cut at the
  // end of the block and at the buffer's size.
  if (blockSize != kNone && number < blockSize && want > blockSize - number) want = blockSize - number;
  if (want > room) want = room;
  if (!data || blockSize == kNone || number >= blockSize || want == 0 ||
      e.reader->GetReader()->ReadMapData(data, number, want, kMDT_Location8, kNone, false) != IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_INFO, "ReadLocationData: ReadMapData failed to read LSD record(%i)", int32(number));
    e.error = CSSearchEngine::eErrRead;
    return false;
  }
  location.SetGroup(GroupOf(number));
  const uint8 b = data[0];
  const uint8 type = uint8(b >> 1);
  // A street record keeps flags in its first byte and is passed whole; the others start after it.
  // An address point also gets the rest of the buffer as work room, so that reading its nodes
  // leaves the record intact.
  const bool ok = !(b & 1)     ? ReadLocationStreet(data, want, location, options)
                  : type == 14 ? ReadLocationAddress(data + 1, want - 1, data + want, room - want, location, options)
                               : ReadLocationNode(data + 1, want - 1, type, location, options);
  // the matched variant was the record's while it was read; the distance is
  // the result set's
  location.order = 0x7FFFFFFF;
  return ok;
}

// Reads position, name and first link, then does one of three further jobs: the walk to the
// crossing streets, the listing of the street's house numbers, or the placing of a typed number.
// The record and tile of the first link stay in local variables because the area data may replace
// them in the location.
bool CSSearchMaps::ReadLocationStreet(const uint8* data, uint32 size, TLocationData& location, uint8 options) {
  CSSearchEngine& e = *m_pEngine;
  TRecordBytes in(data, size);
  const uint8 b = in.Byte();
  // The upper four bits hold the number of links; with bit 1 set they become the high part and a
  // byte follows. 0x12 and then 0x34 give 0x134, which is 308 links.
  uint32 count = b >> 4;
  if (b & 2) count = in.Byte() | count << 8;
  const uint32 name = in.Packed() >> 2;
  const uint32 px = in.Packed(), py = in.Packed();
  if (!in.ok) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const int32 ox = int32(e.reader->GetOriginX()), oy = int32(e.reader->GetOriginY());
  // The stored position counts right and down from the map's origin.
  location.SetPosition(int32(int64(ox) + px), int32(int64(oy) - py));
  location.SetType(TLocationData::kTypeStreet);
  if (options == kOptArea) return true;
  uint32 record = 0, tileIndex = 0;
  if (count) {
    // The link's record number and a category bit share one value, the bit lowest.
    const uint32 w = in.Packed();
    tileIndex = in.Packed();
    if (!in.ok) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    record = w >> 1;
    location.values[3] = int32(record);
    location.values[4] = int32(e.reader->GetGridTileId(tileIndex));
    if (options & kOptArea) location.SetCategory(uint8(w & 1));
  }
  m_label.Empty();
  if (name) ReadLinkNames(name, m_label, &location);
  CleanStreetName(m_label);
  // the names of the first link's administrative areas after the name
  // (not for a crossing walk, whose names are compared as they stand)
  if ((options & kOptNames) && !(options & kOptCrossings) && count && !AppendAdminNames(record, tileIndex, m_label))
    return false;
  SetLocationLabel(location, m_label);
  if (options & kOptArea) {
    // the area data: the step's city or zip, its country and map, and the
    // place kind over the street's level (the next step's context)
    location.values[3] = int32(e.place);
    location.values[4] = AreaCode();
    location.SetSubType(uint8(e.placeKind * 16 + 4));
  }
  if ((options & kOptCrossings) && count && e.results) {
    // the street's name as its first link gives it, then the walk over its links
    const uint32 tile = e.reader->GetGridTileId(tileIndex);
    TLocationData first;
    // The walk tells links of the same street by an exact comparison of names, so the street's own
    // name has to come from a link through the same function as theirs.
    if (!ReadCrossedLink(record, tile, first)) return false;
    if (!first.name.IsEmpty()) location.name.Assign(first.name.GetString());
    return CheckLinkCrossings(record, tile, location.name);
  }
  // the house numbers of the street listed, or the typed house number
  // placed on the first of its links whose numbers hold it
  const bool list = (options & kOptHouseNumbers) && e.results;
  // Listing goes before placing when both options are set.
  const bool place = !list && (options & kOptAddress) && e.tokens && e.tokens->numericCount;
  if (!count || !(list || place)) return true;
  for (uint32 k = 0; k < count; ++k) {
    if (k) {
      // The first link is absolute and the later ones are steps from the one before, the tile step
      // signed. From record 100 and tile index 7, the steps 3 and 0xFF lead to 103 and 6. The
      // steps must be read for links without house numbers too, or the following links would be
      // wrong.
      record += (b & 4) ? in.Byte() : in.Packed();
      tileIndex += uint32((b & 8) ? int32(int8(in.Byte())) : in.SignedPacked());
      if (!in.ok) {
        e.error = CSSearchEngine::eErrData;
        return false;
      }
    }
    const uint32 tile = e.reader->GetGridTileId(tileIndex);
    TLinkAllData link;
    TLocAddressRecord address;
    if (!ReadStreetLink(record, tile, kRLT_ADDRESS, link, address)) return false;
    // A link without an address record has no numbers to offer.
    if (link.nAddressRecord < 0) continue;
    if (e.CheckCancel()) return false;
    if (list) {
      ListHouseNumbers(address, record, tile);
      continue;
    }
    uint32 side = 0, value = 0;
    if (!PlaceHouseNumber(address, side, value)) continue;
    const TLocAddressRecord::TSide& s = address.side[side - 1];
    tq7PWString number;
    FormatNumber(s, value, number);
    // The label reads "<12> Carrer Major", with the number written in the side's own format.
    tq7PWString label(u"<");
    label.Append(number.GetString());
    label.Append(u"> ");
    label.Append(m_label.GetString());
    if (label.GetLength() > kMaxPrefixed) label.Truncate(kMaxPrefixed);
    location.name.Assign(label.GetString());
    location.values[3] = int32(record);
    location.values[4] = int32(tile);
    location.value1 = int32(side);
    const uint32 step = SchemeStep(s);
    // PlaceHouseNumber accepts sides with a step of 1 or 2, so the division in NumberPercent has a
    // divisor.
    location.SetLinkPercent(NumberPercent(s.nFirst, s.nLast, value, step));
    vec3 at;
    // Comes after side and percent are stored, as both are read from the location.
    if (!ComputeLocationInfo(at, location, false, false)) return false;
    location.SetPosition(int32(at.x), int32(at.z));
    location.value2 |= 1;  // has a position on its link
    return true;
  }
  // A typed number found on none of the links is no failure: the street itself remains the
  // location.
  return true;
}

// A tile that is present but has no nodes passes, so callers still have to check the base and the
// size.
bool CSSearchMaps::NodeBlockOf(uint32 tile, uint32& base, uint32& size) {
  IReader::ITileData* td = m_pEngine->reader->GetReader()->GetTileData(tile, false);
  if (!td || !td->IsValid()) {
    TQ7_LOG(TQ7_LOG_INFO, "ReadMapData(): Tile is missing(%i)", int32(tile));
    m_pEngine->error = CSSearchEngine::eErrData;
    return false;
  }
  base = td->GetOffset(kTT_Nodes);
  size = td->GetSize(kTT_Nodes);
  return true;
}

bool CSSearchMaps::ReadStreetLink(uint32 record, uint32 tile, uint32 what, TLinkAllData& link,
                                  TLocAddressRecord& address) {
  CSSearchEngine& e = *m_pEngine;
  // Emptied first, so that a reused address cannot show the numbers of an earlier link.
  TLocAddressRecord::Reset(&address);
  uint32 size = 0;
  if (e.reader->ReadLinkDraw(nullptr, record, &link, &address, size, what, tile) != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "ReadLocation data : Route record at index %i and tile %i could not be read! ",
            int32(record), int32(tile));
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  return true;
}

bool CSSearchMaps::AppendAdminNames(uint32 record, uint32 tileIndex, tq7PWString& label) {
  CSSearchEngine& e = *m_pEngine;
  const uint32 tile = e.reader->GetGridTileId(tileIndex);
  TLinkAllData link;
  TLocAddressRecord address;
  if (!ReadStreetLink(record, tile, kRLT_ADMIN, link, address)) return false;
  // A link outside the administrative areas leaves the label as it is and counts as a success.
  if (link.dwAdminRef == kNone) return true;
  AppendAreaNames(link.dwAdminRef, tile, label);
  return true;
}

void CSSearchMaps::AppendAreaNames(uint32 area, uint32 tile, tq7PWString& label) {
  CSSearchEngine& e = *m_pEngine;
  tq7PWString names;
  uint16 country = 0, levels = 0x1F;
  if (!e.reader->GetReader()->GetAdminAreaName(area, e.reader->GetStringTileId(tile, false), names, country, levels,
                                               true, true, false) ||
      names.GetLength() <= 2)
    return;  // no names: the label stays the street's
  // "[a; b; ISO]" (the reader gives the names without their plain-name mark)
  label.AppendChar(u' ');
  label.Append(names.GetString());
}

// The first auxiliary token is taken as the beginning of the wanted number. For odd numbers from 1
// to 15 and a typed "1", the numbers 1, 11, 13 and 15 are handed over; with nothing typed the
// whole side is.
void CSSearchMaps::ListHouseNumbers(const TLocAddressRecord& address, uint32 record, uint32 tile) {
  CSSearchEngine& e = *m_pEngine;
  CSKeywordTokens* t = e.tokens;
  const wchar* typed = t && t->AuxCount() && t->Aux(0).text.GetString() ? t->Aux(0).text.GetString() : u"";
  const uint32 typedLength = TQ7StrLen(typed);
  for (uint32 sd = 1; sd <= 2; ++sd) {
    const TLocAddressRecord::TSide& s = address.side[sd - 1];
    const uint32 step = SchemeStep(s);
    if (!step) continue;
    const uint64 lo = s.nFirst < s.nLast ? s.nFirst : s.nLast;
    uint64 hi = s.nFirst < s.nLast ? s.nLast : s.nFirst;
    // the numbers of one side, at most kMaxNumbersASide of them
    if ((hi - lo) / step >= kMaxNumbersASide) hi = lo + uint64(step) * (kMaxNumbersASide - 1);
    tq7PWString text;
    for (uint64 n = lo; n <= hi; n += step) {
      FormatNumber(s, uint32(n), text);
      if (typedLength && (text.GetLength() < typedLength ||
                          std::char_traits<wchar>::compare(text.GetString(), typed, typedLength) != 0))
        continue;
      // Refusal means that the records are full and this key is not below the largest kept. The
      // numbers ascend, so the rest of the side would be refused as well; the other side still
      // gets its turn.
      if (!e.results->AddHouseNumber(text.GetString(), uint8(sd), NumberPercent(s.nFirst, s.nLast, uint32(n), step),
                                     record, tile, uint32(n)))
        break;
    }
  }
}

// Tries the numeric keywords in their order and stops at the first that fits a side. The caller
// has made sure that tokens exist.
bool CSSearchMaps::PlaceHouseNumber(const TLocAddressRecord& address, uint32& side, uint32& value) {
  CSKeywordTokens& t = *m_pEngine->tokens;
  for (uint32 i = 0; i < t.MainCount(); ++i) {
    const TKeywordToken& k = t.Main(i);
    if (!(k.flags & TKeywordToken::kNumeric)) continue;
    uint32 fit = 0, fitValue = 0;
    for (uint32 sd = 1; sd <= 2; ++sd) {
      const TLocAddressRecord::TSide& s = address.side[sd - 1];
      const uint32 step = SchemeStep(s);
      if (!step) continue;
      uint32 v = 0;
      // A side of kind N is not matched against its format. There, and where the format does not
      // fit, the keyword's leading digits are used instead, except for a range member.
      bool scanned = s.wszKind[0] != u'N' && ScanNumber(s, k.text, v);
      if (!scanned && !(k.flags & TKeywordToken::kRangeMember)) {
        v = LeadingNumber(k.text.GetString());
        scanned = v != 0xFFFFFFFFu && k.text[0] >= u'0' && k.text[0] <= u'9';
      }
      if (!scanned) continue;
      const uint32 lo = s.nFirst < s.nLast ? s.nFirst : s.nLast, hi = s.nFirst < s.nLast ? s.nLast : s.nFirst;
      // The number must lie within the side and in its rhythm: with step 2 and first number 11,
      // number 14 fails since 14 % 2 differs from 11 % 2. With step 1 the second test has no
      // effect.
      if (v < lo || v > hi || v % step != s.nFirst % step) continue;
      fit = sd;  // a fit of side 2 is taken even when side 1 fitted
      fitValue = v;
    }
    if (!fit) continue;
    if (k.flags & TKeywordToken::kRangeMember) {
      // a range member placed only where the side's format gives its text
      const TLocAddressRecord::TSide& s = address.side[fit - 1];
      tq7PWString formatted, typed(k.text.GetString());
      FormatNumber(s, fitValue, formatted);
      formatted.MakeLower();
      typed.MakeLower();
      // A mismatch here ends the search on this link; later keywords are not tried.
      if (s.wszKind[0] == u'%' && TQ7StrCmp(formatted.GetString(), typed.GetString()) != 0) return false;
    }
    side = fit;
    value = fitValue;
    return true;
  }
  return false;
}

// Type 15 is a named area described by the location record alone. The other types point to a node
// in a tile, whose record gives the position, the category and the name.
bool CSSearchMaps::ReadLocationNode(const uint8* data, uint32 size, uint8 type, TLocationData& location,
                                    uint8 options) {
  CSSearchEngine& e = *m_pEngine;
  TRecordBytes in(data, size);
  const uint32 nodeOffset = in.Packed(), tileIndex = in.Packed();
  if (!in.ok) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  IReader* r = e.reader->GetReader();
  const uint32 tile = e.reader->GetGridTileId(tileIndex);
  location.SetType(type);
  location.values[4] = int32(tile);
  if (type == 15) {
    const uint32 name = in.Packed();
    if (!in.ok) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    m_label.Empty();
    ReadLinkNames(name, m_label, &location);
    // The comparison uses a folded copy, so the label keeps the spelling meant for display.
    tq7PWString folded(m_label.GetString());
    if (folded.GetBuffer()) TQ7StrNormalizeForSearch(folded.GetBuffer(), false);
    folded.TrimLeft();
    folded.TrimRight();
    location.name.Empty();
    // An area whose name does not fit the keywords is returned as a success with an empty name, so
    // the caller has to look at the name.
    if (!MatchRegionName(e.tokens, folded)) return true;
    // the country's code where the search names the country
    IMultiFileLocations* locations = LocationsOf(&e);
    tq7PWString code;
    if (locations && e.country >= 0 && locations->GetCountryCode(uint8(e.country), code)) {
      m_label.Append(u"[;;;;");
      m_label.Append(code.GetString());
      m_label.Append(u"]");
    }
    SetLocationLabel(location, m_label);
    location.SetCategory(0);
    recti box;
    r->GetTileBounds(tile, box, false);
    // A named area has no position of its own and takes the middle of its tile, summed in 64 bits
    // against overflow.
    location.SetPosition(int32((int64(box.left) + box.right) / 2), int32((int64(box.top) + box.bottom) / 2));
    if (options & kOptArea) {
      location.SetSubType(1);
      // For type 15 the record's first number is stored as the area value, as no node is read.
      location.values[3] = int32(nodeOffset);
      location.values[4] = AreaCode();
    }
    return true;
  }
  // The record's last number has a meaning for types below 9 and is read just when area data is
  // wanted; leaving it unread disturbs nothing, as no number after it is needed.
  if ((options & kOptArea) && type < 9) {
    location.values[3] = int32(in.Packed());
    location.SetSubType(type < 8 ? 2 : 3);
    location.values[4] = AreaCode();
  }
  uint32 nodeBase = kNone, nodeSize = 0;
  if (!NodeBlockOf(tile, nodeBase, nodeSize)) return false;
  uint8 record[kNodeRecordMax];
  uint32 want = kNodeRecordMax;
  // Limits the read to the tile's node block. An offset outside the block leaves nothing to read
  // and ends in the error below.
  if (nodeBase == kNone || nodeOffset >= nodeSize) want = 0;
  else if (want > nodeSize - nodeOffset) want = nodeSize - nodeOffset;
  if (want == 0 || r->ReadMapData(record, nodeBase + nodeOffset, want, kMDT_Nodes, tile, false) != IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_INFO, "ReadMapData(): Failed to read node record(%i)", int32(nodeOffset));
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  TNodeAllData node;
  node.nClass = type;
  uint32 position = 0;
  if (e.reader->ReadNodeRecord(record, want, position, &node, tile) != kRME_OK) {
    TQ7_LOG(TQ7_LOG_INFO, "ReadMapData(): Failed to read node record(%i)", int32(nodeOffset));
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  const recti& mapRect = e.reader->GetMapRect();
  // Node positions count right and down from the map's top left corner.
  location.SetPosition(mapRect.left + node.ptPosition.x, mapRect.top - node.ptPosition.y);
  if (type == 11 || type == 12) {
    uint8 category = node.nValue1, sub = node.nValue2;
    // Values from 129 up belong in value4, less 128, instead of being a subcategory: 130 gives
    // value4 2 and subcategory 0.
    if (sub >= 129) {
      location.value4 = uint8(sub + 128);
      sub = 0;
    }
    location.SetCategory(category);
    if (!(options & kOptArea)) location.SetSubType(sub);
  }
  // the name from the node's string tile
  m_label.Empty();
  // The node's names may lie in another tile than the node, so their offset is added to the string
  // block of that tile.
  const uint32 stringTile = e.reader->GetStringTileId(tile, false);
  IReader::ITileData* strings = r->GetTileData(stringTile, false);
  const uint32 stringBase = strings ? strings->GetOffset(kTT_Strings) : 0;
  // the name variant that the query's keywords match (the plain name otherwise)
  if (node.dwMainRef != kNone)
    if (const wchar* name = ReadNameVariant(stringBase + node.dwMainRef, stringTile, &location))
      m_label.Append(name + (*name >= u'0' && *name <= u'9' ? 1 : 0));
  // These two types get up to two more label lines, each begun by a carriage return: the text of
  // the category and that of the subcategory. A value out of range or without a text adds no line.
  if (type == 11 || type == 12) {
    IUIString* ui = e.reader->GetUIString();
    const uint8 category = location.Category(), sub = location.SubType();
    if (ui && category < 88)
      if (const wchar* c = ui->GetUIString(197u + category)) {
        m_label.AppendChar(u'\r');
        m_label.Append(c);
      }
    if (ui && sub >= 1 && sub <= 53)
      if (const wchar* c = ui->GetUIString(73u + sub)) {
        m_label.AppendChar(u'\r');
        m_label.Append(c);
      }
  }
  SetLocationLabel(location, m_label);
  return true;
}

// An address point is spread over several nodes, the first given in full and the others as steps.
// Without the address or house-number option the first node is enough.
bool CSSearchMaps::ReadLocationAddress(const uint8* data, uint32 size, uint8* work, uint32 room,
                                       TLocationData& location, uint8 options) {
  CSSearchEngine& e = *m_pEngine;
  TRecordBytes in(data, size);
  const uint8 f = in.Byte();
  uint32 count = f >> 3;
  // The low five bits of the count come from the flag byte and a further byte adds the higher
  // ones: 0x0B followed by 2 gives 1 + 2 * 32 = 65.
  if (f & 1) count |= uint32(in.Byte()) << 5;
  uint32 offset = in.Packed(), tileIndex = in.Packed();
  if (!in.ok) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  location.SetType(14);
  const bool all = (options & (kOptAddress | kOptHouseNumbers)) != 0;
  // Left over from an earlier record it would end this one after its first node.
  m_houseNumbersRefused = false;
  for (uint32 k = 0;;) {
    if (!ReadAddressNode(e.reader->GetGridTileId(tileIndex), offset, work, room, location, options)) return false;
    // A 0 in values[3] is ReadAddressNode's sign that the typed number is placed. The refusal flag
    // ends the record too, since the result set takes no more.
    if (!all || location.values[3] == 0 || m_houseNumbersRefused || ++k >= count) return true;
    if (e.CheckCancel()) return false;
    offset += (f & 2) ? in.Byte() : in.Packed();
    tileIndex += uint32((f & 4) ? int32(int8(in.Byte())) : in.SignedPacked());
    if (!in.ok) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
  }
}

// Reads a node's head (position, count, area, names) and then its house numbers one after the
// other. The node's bytes may exceed the work room, so they come in pieces: at is the offset in
// the node block of the first byte held, read the number of bytes held.
bool CSSearchMaps::ReadAddressNode(uint32 tile, uint32 offset, uint8* work, uint32 room, TLocationData& location,
                                   uint8 options) {
  CSSearchEngine& e = *m_pEngine;
  IReader* r = e.reader->GetReader();
  uint32 nodeBase = kNone, nodeSize = 0;
  if (!NodeBlockOf(tile, nodeBase, nodeSize)) return false;
  // reads the node's bytes from at on, as many as the work room holds
  uint32 at = offset, read = 0;
  auto fill = [&]() {
    read = 0;
    if (nodeBase != kNone && at < nodeSize) read = std::min(nodeSize - at, room);
    if (read == 0 || r->ReadMapData(work, nodeBase + at, read, kMDT_Nodes, tile, false) != IReader::kRME_Success) {
      TQ7_LOG(TQ7_LOG_INFO, "ReadMapData(): Failed to read node record(%i)", int32(at));
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    return true;
  };
  if (!fill()) return false;
  TRecordBytes in(work, read);
  const uint32 x = in.Short(), y = in.Short();
  const uint8 a = in.Byte();
  uint32 count = 0;
  // With the top bit clear, the low five bits are part of the count: 0x43 and a varint of 2 give 3
  // + 1 + 64 = 68. With it set, those bits tell which of five names are present and the count
  // follows on its own, less one.
  if (!(a & 0x80)) count = (a & 31u) + 1 + ((a & 0x40) ? in.Varint() * 32u : 0u);
  else count = ((a & 0x40) ? in.Varint() : in.Byte()) + 1u;
  if (a & 0x20) {
    // Has to be read even when no area data is wanted, because the names follow it. An odd value
    // is a place kind and an even one the place itself: 7 gives the subtype 3 * 16 + 4 = 52.
    const uint32 place = in.Packed();
    if (options & kOptArea) {
      if (place & 1) {
        location.SetSubType(uint8((place >> 1) * 16 + 4));
        location.values[3] = -1;
      } else {
        location.values[3] = int32(place >> 1);
      }
    }
  }
  uint32 names[5] = {0, 0, 0, 0, 0}, nameCount = 0;
  if (a & 0x80) {
    for (uint32 bit = 0; bit < 5; ++bit)
      if (a & (1u << bit)) names[nameCount++] = in.Packed();
  } else {
    names[nameCount++] = in.Packed();
  }
  const uint32 area = in.Short();
  // each house number takes at least three bytes of the node data
  if (!in.ok || count == 0 || uint64(count) * 3 > uint64(nodeSize - at) - uint64(in.p - work)) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  recti box;
  r->GetTileBounds(tile, box, false);
  // The node counts right and down from the tile's top left corner, whichever way round the bounds
  // are given.
  const int32 left = std::min(box.left, box.right), top = std::max(box.top, box.bottom);
  int32 px = left + int32(x), py = top - int32(y);
  location.SetPosition(px, py);
  if (options & kOptNames) {
    m_label.Empty();
    for (uint32 k = 0; k < nameCount; ++k) {
      // The names form one line each. Just the first is cleaned and followed by its area names.
      if (k) m_label.AppendChar(u'\r');
      ReadLinkNames(names[k], m_label, &location);
      if (k) continue;
      CleanStreetName(m_label);
      // the first line's area names, as a street's label has them
      AppendAreaNames(area, tile, m_label);
    }
    SetLocationLabel(location, m_label);
  }
  const bool list = (options & kOptHouseNumbers) && e.results;
  const bool place = !list && (options & kOptAddress) && e.tokens && e.tokens->numericCount;
  // When no number is wanted, a node with several still reads its first one, whose position
  // replaces the node's; a node with a single number keeps its own.
  const uint32 numbers = (options & (kOptAddress | kOptHouseNumbers)) ? count : count >= 2 ? 1 : 0;
  CSKeywordTokens* t = e.tokens;
  const wchar* typed = t && t->AuxCount() && t->Aux(0).text.GetString() ? t->Aux(0).text.GetString() : u"";
  const uint32 typedLength = TQ7StrLen(typed);
  // Marks the number as not yet placed; a match below turns it into 0.
  if (place) location.values[3] = -1;
  tq7PWString text;
  for (uint32 k = 0; k < numbers; ++k) {
    // an entry takes up to 8 bytes: one cut by the end of the bytes read is read again
    if (in.Left() < 8 && at + read < nodeSize) {
      // Moves the window on to the first unread byte, so the entry cut off stands at the start of
      // the refilled buffer.
      at += uint32(in.p - work);
      if (!fill()) return false;
      in = TRecordBytes(work, read);
    }
    const uint32 textOffset = in.Packed();
    // Each position is a step from the one before, so entries that are passed over must be added
    // up as well.
    px += int32(in.Short());
    py += int32(in.Short());
    if (!in.ok) {
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    location.SetPosition(px, py);
    if (!list && !place) continue;
    text.Empty();
    ReadLinkNames(textOffset, text, &location);
    if (list) {
      if (typedLength && (text.GetLength() < typedLength ||
                          std::char_traits<wchar>::compare(text.GetString(), typed, typedLength) != 0))
        continue;
      if (!e.results->AddHouseNumberShort(text.GetString(), uint32(px), uint32(py), LeadingNumber(text.GetString()))) {
        m_houseNumbersRefused = true;
        return true;
      }
      continue;
    }
    tq7PWString lower(text.GetString());
    lower.MakeLower();
    for (uint32 i = 0; i < t->MainCount(); ++i) {
      const TKeywordToken& k2 = t->Main(i);
      if (!(k2.flags & TKeywordToken::kNumeric)) continue;
      tq7PWString key(k2.text.GetString());
      key.MakeLower();
      const uint32 n = key.GetLength();
      // The typed text has to begin the number, so a typed 12 is placed on 12a too. The first
      // entry that fits is taken, in the node's order.
      if (!n || lower.GetLength() < n || std::char_traits<wchar>::compare(lower.GetString(), key.GetString(), n) != 0)
        continue;
      tq7PWString label(u"<");
      label.Append(text.GetString());
      label.Append(u"> ");
      label.Append(location.name.GetString() ? location.name.GetString() : u"");
      if (label.GetLength() > kMaxPrefixed) label.Truncate(kMaxPrefixed);
      location.name.Assign(label.GetString());
      location.values[3] = 0;
      location.value2 |= 1;  // the typed house number placed
      return true;
    }
  }
  return true;
}

void CSSearchMaps::AppendLinkName(const tq7PWString& names, tq7PWString& label) {
  // a link's names are parts "<type digit>text" joined by commas; its name
  // is the first part that is no road number (type 2), else its first part
  const wchar* s = names.GetString();
  if (!s || !*s) return;
  const wchar* chosen = nullptr;
  uint32 chosenLength = 0;
  for (const wchar* part = s; *part;) {
    const wchar* end = part;
    // a part begins with its type digit and a text that begins with no digit or comma
    auto digit = [](wchar c) { return c >= u'0' && c <= u'9'; };
    while (*end && !(end[0] == u',' && digit(end[1]) && end[2] && !digit(end[2]) && end[2] != u',')) ++end;
    const bool typed = *part >= u'0' && *part <= u'9';
    const wchar* text = part + (typed ? 1 : 0);
    // The first part is taken at once and gives way to a later one just while it is a road number.
    // In "2N340,0Carrer Major" the second part replaces the first and the name is "Carrer Major";
    // after that no further part can replace it.
    if (!chosen || (typed && *part != u'2' && *chosen == u'2')) {
      chosen = part;
      chosenLength = uint32(end - text);
    }
    part = *end ? end + 1 : end;
  }
  // The text is not empty here, so the loop has run at least once and chosen is set.
  const wchar* text = chosen + (*chosen >= u'0' && *chosen <= u'9' ? 1 : 0);
  tq7PWString name;
  name.AssignN(text, chosenLength);
  CleanStreetName(name);
  label.Append(name.GetString());
}

// For "12,14,Carrer Major" cut moves to 3 and then to 6, where no digit follows, and "Carrer
// Major" remains. A number without a comma after it, as in "21 de Maig", is left in place.
void CSSearchMaps::CleanStreetName(tq7PWString& name) {
  // a leading list of comma-separated numbers ("12,14,Carrer Major") is no part of the name
  const wchar* s = name.GetString();
  if (!s) return;
  uint32 cut = 0, at = 0;
  for (;;) {
    uint32 k = at;
    while (s[k] == u' ') ++k;
    const uint32 digits = k;
    while (s[k] >= u'0' && s[k] <= u'9') ++k;
    if (k == digits) break;
    while (s[k] == u' ') ++k;
    if (s[k] != u',') break;
    at = k + 1;
    cut = at;
  }
  if (!cut) return;
  while (s[cut] == u' ') ++cut;
  bool numbersOnly = true;
  for (uint32 k = cut; s[k] && numbersOnly; ++k) numbersOnly = s[k] == u' ' || (s[k] >= u'0' && s[k] <= u'9');
  // "12,14" would leave just "14", and "12," nothing at all, so such a name stays whole.
  if (numbersOnly) return;  // numbers alone stay the name
  // The rest is copied before the assignment because s points into the name's own text.
  tq7PWString rest(s + cut);
  name = rest;
}

// Builds its text in m_label, so a label prepared there by the caller is lost.
bool CSSearchMaps::ReadCrossedLink(uint32 record, uint32 tile, TLocationData& location) {
  CSSearchEngine& e = *m_pEngine;
  TLinkAllData link;
  TLocAddressRecord address;
  if (!ReadStreetLink(record, tile, kRLT_NAME | kRLT_TEXTS, link, address)) return false;
  location = TLocationData::Blank();
  location.SetType(TLocationData::kTypeStreet);
  location.values[3] = int32(record);
  location.values[4] = int32(e.reader->GetStringTileId(tile, false));
  m_label.Empty();
  AppendLinkName(link.wszName, m_label);
  SetLocationLabel(location, m_label);
  return true;
}

// Without crossing words each name passes, which lists the street's crossings in full. The
// separators are marked after folding, so a word after a hyphen also counts as the beginning of a
// word.
bool CSSearchMaps::MatchCrossingTokens(const tq7PWString& name) const {
  CSKeywordTokens* t = m_pEngine->tokens;
  if (!t) return true;
  tq7PWString folded(name.GetString());
  if (folded.GetBuffer()) TQ7StrNormalizeForSearch(folded.GetBuffer(), false);
  CSKeywordTokens::MarkSeparators(folded);
  for (uint32 i = 0; i < t->AuxCount(); ++i) {
    const TKeywordToken& k = t->Aux(i);
    if ((k.flags & TKeywordToken::kCrossing) && !BeginsAWord(folded, k.text, false)) return false;
  }
  return true;
}

// Spreads from link to link over the links that carry the street's name. A neighbour of another
// name is a candidate crossing and is not walked any further.
bool CSSearchMaps::CheckLinkCrossings(uint32 record, uint32 tile, const tq7PWString& streetName) {
  CSSearchEngine& e = *m_pEngine;
  CSSearchResults& results = *e.results;
  if (results.IsCandidateTableFull()) return true;
  const int32 ox = RoundHalfAway(e.reader->GetOriginX()), oy = RoundHalfAway(e.reader->GetOriginY());
  // the street's links met so far; the walk goes on from each in turn
  struct TLink {
    uint32 record, tile;
  };
  tq7std::vector<TLink> walk;
  walk.push_back(TLink{record, tile});
  // A link is known by its tile in the upper and its record in the lower 32 bits: tile 2, record 5
  // is 0x200000005. The starting link is noted first, so its neighbours do not lead back to it.
  results.RememberLink(uint64(tile) << 32 | record);
  const CMapBaseValues* base = e.reader->MapBaseValues();
  tq7std::vector<vec2i> points;
  if (!base || !base->LINK_MAX_SHAPE_POINTS || !points.resize(base->LINK_MAX_SHAPE_POINTS)) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  for (uint32 next = 0; next < walk.size(); ++next) {
    // A copy and not a reference, since adding to walk below may move its contents.
    const TLink at = walk[next];
    TLinkRoutingData route;
    uint32 size = 0;
    int32 count = 0;
    // A failed route read leaves count at 0, so the one test after the block covers both reads.
    // The buffer locks end with the block, before the connected links are read.
    if (e.reader->ReadLinkRoute(nullptr, at.record, &route, size, 0, at.tile) == kRME_OK) {
      // the link's shape: its first point is its start junction, its last its end
      CReadingBuffersLock mainLock(e.reader->GetReadingBuffers(), CReadingBuffers::EBUF_MAIN);
      CReadingBuffersLock lock(e.reader->GetReadingBuffers(), CReadingBuffers::EBUF_LINK);
      uint16 roadKind = 0;
      count = e.reader->GetLinkDrawPoints(at.record, false, &points[0], &roadKind, at.tile, false);
    }
    if (count < 1) {
      TQ7_LOG(TQ7_LOG_ERROR, "ReadLocation data : Route record at index %i and tile %i could not be read! ",
              int32(at.record), int32(at.tile));
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    for (uint32 c = 0; c < route.arrConnected.size(); ++c) {
      const int64 raw = route.arrConnected[c].nLinkId;
      // A negative id is the complement of the link's id: -6 stands for 5. Without this the same
      // link could be met under two ids.
      const uint64 id = uint64(raw < 0 ? ~raw : raw);
      // False also when the table is full; the walk then takes up no new links and runs out over
      // those already listed.
      if (!results.RememberLink(id)) continue;
      TLocationData crossed;
      if (!ReadCrossedLink(uint32(id), uint32(id >> 32), crossed)) return false;
      if (crossed.name.IsEmpty()) continue;
      // The same name means the street goes on, so the link is queued and its own neighbours are
      // looked at later.
      if (TQ7StrCmp(crossed.name.GetString(), streetName.GetString()) == 0) {
        walk.push_back(TLink{uint32(id), uint32(id >> 32)});
        continue;
      }
      if (!MatchCrossingTokens(crossed.name)) continue;
      // The connected links are listed with those at the start junction first, so the place in the
      // list tells which end of the shape they meet.
      const vec2i& junction = c < route.nConnectedAtStart ? points[0] : points[uint32(count - 1)];
      crossed.SetPosition(junction.x + ox, oy - junction.y);
      crossed.value2 |= 1;
      // Full records end the walk as a success, with the crossings found so far.
      if (!results.AddCrossingName(crossed)) return true;
    }
    if (e.CheckCancel()) return false;
  }
  return true;
}
