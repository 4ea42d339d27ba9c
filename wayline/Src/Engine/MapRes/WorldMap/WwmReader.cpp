/*
 * Reads a world map database, laid out as a version number, a header of 32-bit words and the data
 * blocks those words point to. Map layers are cut into squares: a presence bitmap and a table of
 * block sizes locate a square's block, which is copied into the shared m_Buffer and decoded
 * through a cursor into points, nodes or raw bytes. Reads go to whichever database m_pCurrent
 * names, the main file or an optional secondary held in memory, and switching between them drops
 * the cached tables and page. Open must come first, since the header it loads drives the other
 * lookups. Names are resolved separately, from a list of language variants to an offset in the
 * string data.
 */
#include "Engine/MapRes/WorldMap/WwmReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/Streams/MemStream.h"

// A cursor over bytes of a block; every read fails past the end.
class CTQ7WwmReader::TCursor {
 public:
  TCursor(const uint8* p, uint32 n) : m_p(p), m_n(n) {}
  uint32 Used() const { return m_at; }
  bool Byte(uint32& v) {
    if (m_at >= m_n) return false;
    v = m_p[m_at++];
    return true;
  }
  bool U16(uint32& v) { return Raw(2, v); }
  // Compact unsigned: the low 2 bits of the first byte + 1 bytes, v >> 2.
  bool CompactRaw(uint32& v) { return m_at < m_n && Raw((m_p[m_at] & 3) + 1, v); }
  // Example: bytes 05 01 have low bits 01, so two bytes are taken as 0x0105 = 261, and 261 >> 2
  // gives 65.
  bool Compact(uint32& v) {
    if (!CompactRaw(v)) return false;
    v >>= 2;
    return true;
  }
  // Bit 2 is the sign and the magnitude starts at bit 3. Example: the single byte 0x2C has low
  // bits 00, the sign bit set and 0x2C >> 3 = 5, so it reads as -5.
  bool Signed(int32& out) {
    uint32 v;
    if (!CompactRaw(v)) return false;
    out = int32(v >> 3);
    if (v & 4) out = -out;
    return true;
  }
  // Short form: lengths 1, 2, 3 as given, 0 for 4 bytes; raw value.
  bool ShortRaw(uint32& v) {
    if (m_at >= m_n) return false;
    const uint32 len = m_p[m_at] & 3;
    return Raw(len ? len : 4, v);
  }

 private:
  // Little-endian read of len bytes. m_at never exceeds m_n, so the subtraction cannot wrap,
  // whereas m_at + len could. On failure neither the position nor v changes.
  bool Raw(uint32 len, uint32& v) {
    if (m_n - m_at < len) return false;
    v = 0;
    for (uint32 i = 0; i < len; ++i) v |= uint32(m_p[m_at + i]) << (8 * i);
    m_at += len;
    return true;
  }
  const uint8* m_p;
  uint32 m_n;
  uint32 m_at = 0;
};

namespace {
typedef CTQ7WwmReader::TCursor TCursor;

const uint32 kVersions[] = {230004, 230007, 230008, 230009, 240001, 240002, 250001};

// The header words of one layer: its data, square-size tables and bitmaps.
struct TLayerWords {
  uint32 data, tables, bitmaps;
};
// Gives the first header word of each group. A group holds three words per level, so level l
// starts at 3 * l: for waters at level 1 the size table's offset is word 83 and its count word 84,
// while the bitmap's offset is word 92 and its size word 94. Nodes have room for one level only,
// as their groups lie three words apart.
bool WordsOf(uint32 layer, TLayerWords& w) {
  switch (layer) {
    case CTQ7WwmReader::kLands: w = {17, 26, 35}; return true;
    case CTQ7WwmReader::kBorders: w = {44, 53, 62}; return true;
    case CTQ7WwmReader::kWaters: w = {71, 80, 89}; return true;
    case CTQ7WwmReader::kFlaggedWaters: w = {98, 107, 116}; return true;
    case CTQ7WwmReader::kNodes: w = {125, 128, 131}; return true;
    case CTQ7WwmReader::kTextures: w = {146, 155, 164}; return true;
    default: return false;
  }
}

// Whether a coordinate computed from the file fits map units.
bool Fits(int64 v) { return v >= INT32_MIN && v <= INT32_MAX; }

// n points: the first square-relative, the others as differences; appended
// in map units from (x0, y0). False when the bytes end or a point leaves the
// 32-bit range.
bool ReadPoints(TCursor& c, uint32 n, int64 x0, int64 y0, std::vector<vec2i>& out) {
  // The running sum starts at zero on each call, so the first point read is relative to the square
  // even when the caller has already put corner points into the list. Sums are kept in 64 bits and
  // checked before they are narrowed.
  out.reserve(out.size() + n);
  int64 x = 0, y = 0;
  for (uint32 i = 0; i < n; ++i) {
    if (i == 0) {
      uint32 ux, uy;
      if (!c.Compact(ux) || !c.Compact(uy)) return false;
      x = ux;
      y = uy;
    } else {
      int32 dx, dy;
      if (!c.Signed(dx) || !c.Signed(dy)) return false;
      x += dx;
      y += dy;
    }
    if (!Fits(x0 + x) || !Fits(y0 + y)) return false;
    out.emplace_back(int32(x0 + x), int32(y0 + y));
  }
  return true;
}

void LogBuffer(const char* where) {
  TQ7_LOG(TQ7_LOG_ERROR, " All purpose buffer memory allocation error in %s!", where);
}
}  // namespace

CTQ7WwmReader::CTQ7WwmReader() : m_PreferredLanguage("eng") { std::memset(m_CountryCache, 0xFF, sizeof m_CountryCache); }

CTQ7WwmReader::~CTQ7WwmReader() { Close(); }

bool CTQ7WwmReader::IsVersionSupported(uint32 version) {
  return std::find(std::begin(kVersions), std::end(kVersions), version) != std::end(kVersions);
}

// The texts are indexed by the values stored in m_nError, so their order is part of the contract:
// 4, set by Open for an unknown version, must stay the fifth entry. Codes outside the table read
// as "Unknown error".
void CTQ7WwmReader::GetErrorText(int32 code, tq7PAString& text) {
  static const char* const kTexts[] = {"None",
                                       "WWM database already open",
                                       "Could not open the file for read",
                                       "Could not access version information in database file",
                                       "World wide map database version not supported",
                                       "Unknown error",
                                       "Could not load  square base table",
                                       "Could not load nodes square main table",
                                       "Could not load nodes data",
                                       "Could not load country borders square base table",
                                       "Could not load country borders square main table",
                                       "Could not load country borders data",
                                       "Could not load lands square base table",
                                       "Could not load lands square main table",
                                       "Could not load lands data",
                                       "Could not load waters square base table",
                                       "Could not load waters square main table",
                                       "Could not load waters data",
                                       "Could not load map string"};
  text.Assign(code >= 0 && code < int32(sizeof kTexts / sizeof *kTexts) ? kTexts[code] : "Unknown error");
}

void CTQ7WwmReader::ReportError(bool reset) {
  tq7PAString text;
  GetErrorText(m_nError, text);
  TQ7_LOG(TQ7_LOG_ERROR, "%s", text.GetString());
  if (reset) m_nError = 0;
}

// Words outside the header read as 0, and without a secondary database the main header answers
// whatever mainDatabase says.
uint32 CTQ7WwmReader::Header(uint32 word, bool mainDatabase) const {
  if (word >= kHeaderWords) return 0;
  return (mainDatabase || !m_second.stream ? m_main : m_second).header[word];
}

// Also serves as the cleanup for a failed Open, so it has to cope with a half-opened state. It
// leaves m_nError alone. The cache reset matters because m_File is the same object on the next
// Open and the cached page is recognised by its stream pointer: without the reset, bytes of the
// old file could be served for the new one.
void CTQ7WwmReader::Close() {
  m_File.Close();
  delete m_pSecondStream;
  m_pSecondStream = nullptr;
  m_main = TDatabase();
  m_second = TDatabase();
  m_pCurrent = &m_main;
  m_Strings.clear();
  m_Pairs.clear();
  ResetTableCache();
  m_Buffer.clear();
  m_Buffer.shrink_to_fit();
}

bool CTQ7WwmReader::Open(const wchar* path) {
  if (m_main.stream) {
    m_nError = 1;
    return false;
  }
  if (!path || !m_File.Open(path, 2, 0, 0)) {
    m_nError = 2;
    return false;
  }
  m_main.stream = &m_File;
  // The size has to be known before the first ReadBytes, which refuses any offset at or past it.
  m_File.SeekToEnd();
  m_main.size = m_File.GetPosition();
  SelectDatabase(true);
  uint8 v[4];
  if (ReadBytes(v, 0, 4) != 4) {
    Close();
    m_nError = 3;
    return false;
  }
  m_main.version = uint32(v[0]) | uint32(v[1]) << 8 | uint32(v[2]) << 16 | uint32(v[3]) << 24;
  if (!IsVersionSupported(m_main.version)) {
    Close();
    m_nError = 4;
    return false;
  }
  if (!ReadHeader(m_main)) {
    Close();
    m_nError = 5;
    return false;
  }
  // The main database's strings are kept in memory while it is open.
  const uint64 from = m_main.header[137];
  // Word 137 is the offset of the strings and word 139 their length; a length of 0 means they run
  // to the end of the file. The lines below clip the range to the file, so an offset past the end
  // gives an empty string block rather than an error.
  uint64 n = m_main.header[139] ? m_main.header[139] : (m_main.size > from ? m_main.size - from : 0);
  if (from >= m_main.size) n = 0;
  n = std::min<uint64>(n, m_main.size - std::min(from, m_main.size));
  m_Strings.resize(size_t(n));
  if (n && ReadBytes(m_Strings.data(), from, uint32(n)) != n) {
    Close();
    m_nError = 5;
    return false;
  }
  if ((m_main.header[144] && !Read_StringsOff_NodePositonOff_Pairs()) ||
      (m_main.header[141] && !ReadLanguages(m_main))) {
    Close();
    return false;
  }
  m_pCurrent = &m_main;
  return true;
}

bool CTQ7WwmReader::ReadHeader(TDatabase& db) {
  uint8 raw[4 * kHeaderWords];
  // ReadBytes works on m_pCurrent, so it is pointed at db for this one read and put back. The
  // table cache can stay, because only bytes are read here and the page cache checks the stream
  // itself.
  TDatabase* was = m_pCurrent;
  m_pCurrent = &db;
  const bool ok = ReadBytes(raw, 4, sizeof raw) == sizeof raw;
  m_pCurrent = was;
  if (!ok) return false;
  for (uint32 i = 0; i < kHeaderWords; ++i)
    db.header[i] = uint32(raw[4 * i]) | uint32(raw[4 * i + 1]) << 8 | uint32(raw[4 * i + 2]) << 16 |
                   uint32(raw[4 * i + 3]) << 24;
  return true;
}

// When bit 2 of the main header's word 173 is set, the secondary's level 1 words are copied over
// its level 0 words, so a level 0 request to it gets level 1 data. For lands, words 20 to 22
// replace words 17 to 19. The grid words 0, 3, 11 and 14 move too, which keeps the square size in
// step with the data. Must run after ReadHeader and before any table is loaded.
void CTQ7WwmReader::AdjustSecondaryHeader() {
  if (!(m_main.header[173] & 4)) return;
  uint32* h = m_second.header;
  h[0] = h[1];
  h[3] = h[4];
  h[11] = h[12];
  h[14] = h[15];
  for (uint32 w : {17u, 26u, 35u, 44u, 53u, 62u, 71u, 80u, 89u, 98u, 107u, 116u})
    for (uint32 i = 0; i < 3; ++i) h[w + i] = h[w + 3 + i];
}

// Replaces any earlier secondary with a copy of the stream's bytes, so the caller's stream is not
// used after the return. True does not mean that a secondary is present: an empty, oversized or
// unsupported one also returns true and leaves only the main database. False is returned only when
// the version cannot be read.
bool CTQ7WwmReader::OpenSecondaryStream(tq7PStream* stream) {
  const bool mainWasCurrent = m_pCurrent == &m_main;
  m_second = TDatabase();
  SelectDatabase(true);
  const uint64 n = stream ? stream->GetSize() : 0;
  if (n == 0) return true;
  if (n > tq7PBinMem::kMaxBytes) return true;
  if (!m_pSecondStream) m_pSecondStream = new tq7PBinMem();
  if (!m_pSecondStream || !m_pSecondStream->SetSize(n)) return true;
  stream->SeekToBegin();
  if (stream->Read(m_pSecondStream->GetData(), uint32(n)) != n) return true;
  m_second.stream = m_pSecondStream;
  m_second.size = n;
  // The main database is current at this point, so this is a real switch and clears the page
  // cache. That is needed because m_pSecondStream is reused: the same pointer may now hold
  // different bytes.
  SelectDatabase(false);
  uint8 v[4];
  if (ReadBytes(v, 0, 4) != 4) {
    // A stream too short for its version is no database; the main one
    // stays open.
    m_second = TDatabase();
    SelectDatabase(true);
    m_nError = 3;
    return false;
  }
  m_second.version = uint32(v[0]) | uint32(v[1]) << 8 | uint32(v[2]) << 16 | uint32(v[3]) << 24;
  bool ok = IsVersionSupported(m_second.version) && ReadHeader(m_second);
  if (ok) {
    AdjustSecondaryHeader();
    ok = !m_second.header[141] || ReadLanguages(m_second);
  }
  if (!ok) {
    // An unusable secondary is dropped; the main database stays.
    m_second = TDatabase();
    SelectDatabase(true);
    return true;
  }
  // If the secondary was current before the call, the new one stays selected.
  if (mainWasCurrent) SelectDatabase(true);
  return true;
}

void CTQ7WwmReader::ResetTableCache() {
  m_nTableKey = 0xFFFFFFFFu;
  m_Sizes.clear();
  m_Bitmap.clear();
  m_pPageStream = nullptr;
  m_nPageBytes = 0;
}

// Falls back to the main database when there is no secondary, so callers that need to know which
// one they got compare m_pCurrent with &m_main. The cached tables are keyed by layer and level but
// not by database, hence the reset on each real switch.
void CTQ7WwmReader::SelectDatabase(bool mainDatabase) {
  TDatabase* want = mainDatabase || !m_second.stream ? &m_main : &m_second;
  if (want == m_pCurrent) return;
  ResetTableCache();
  m_pCurrent = want;
}

// Copies through a single cached page and crosses page borders as needed. If kPage were 1000, 300
// bytes at offset 900 would take 100 from page 0 and 200 from the page at 1000. On failure, got
// holds what was copied before it.
bool CTQ7WwmReader::ReadFrom(tq7PStream* stream, uint64 size, void* to, uint64 offset, uint32 n, uint32& got) {
  got = 0;
  uint8* out = static_cast<uint8*>(to);
  while (got < n) {
    const uint64 at = offset + got;
    const uint64 page = at / kPage * kPage;
    if (page >= size) return false;
    if (m_pPageStream != stream || m_nPageStart != page || m_nPageBytes == 0) {
      const uint32 want = uint32(std::min<uint64>(kPage, size - page));
      // The page is disowned before it is overwritten, so a failed seek or read cannot leave
      // partial bytes that a later call would take for a valid page.
      m_pPageStream = nullptr;
      if (!stream->Seek(int64(page), 0) || stream->Read(m_Page, want) != want) return false;
      m_pPageStream = stream;
      m_nPageStart = page;
      m_nPageBytes = want;
    }
    const uint32 in = uint32(at - page);
    if (in >= m_nPageBytes) return false;
    const uint32 take = std::min(n - got, m_nPageBytes - in);
    std::memcpy(out + got, m_Page + in, take);
    got += take;
  }
  return true;
}

// Clips the request to the end of the database and returns the bytes actually read. A short count
// is normal near the end: callers that need the full size compare it, the others hand the count to
// a cursor, which then fails if it runs out.
uint32 CTQ7WwmReader::ReadBytes(void* to, uint64 offset, uint32 size) {
  TDatabase& db = *m_pCurrent;
  if (!db.stream || offset >= db.size) return 0;
  size = uint32(std::min<uint64>(size, db.size - offset));
  uint32 got = 0;
  ReadFrom(db.stream, db.size, to, offset, size, got);
  return got;
}

bool CTQ7WwmReader::ReadLanguages(TDatabase& db) {
  db.languages.clear();
  const uint32 size = db.header[142];
  if (size > kBufferLimit) return false;
  std::vector<uint8> raw(size);
  TDatabase* was = m_pCurrent;
  m_pCurrent = &db;
  const bool ok = ReadBytes(raw.data(), db.header[140], size) == size;
  m_pCurrent = was;
  if (!ok) return false;
  TCursor c(raw.data(), size);
  uint32 count;
  if (!c.U16(count)) return false;
  for (uint32 i = 0; i < count; ++i) {
    uint32 w;
    if (!c.U16(w)) return false;
    char text[24];
    int n = 0;
    // Three 5-bit letters are packed above the low bit, which tells whether more parts follow.
    // Example: 0x234C splits into 4, 13, 6 and a clear low bit, giving "eng" alone. The longest
    // text built here is 14 characters plus the terminator, within the 24 of the array.
    text[n++] = char(((w >> 11) & 31) + 'a');
    text[n++] = char(((w >> 6) & 31) + 'a');
    text[n++] = char(((w >> 1) & 31) + 'a');
    if (w & 1) {
      uint32 r;
      if (!c.U16(r)) return false;
      const char a = char(((r >> 11) & 31) + 'A'), b = char(((r >> 6) & 31) + 'A'), d = char(((r >> 1) & 31) + 'A');
      if (!(a == 'A' && b == 'A' && d == 'Q')) {
        text[n++] = '-';
        text[n++] = a;
        text[n++] = b;
        text[n++] = d;
      }
      if (r & 1) {
        uint32 s, t;
        if (!c.U16(s) || !c.Byte(t)) return false;
        text[n++] = '-';
        text[n++] = char(((t >> 1) & 31) + 'a');
        text[n++] = char((s >> 10) + 'a');
        text[n++] = char(((s >> 5) & 31) + 'a');
        text[n++] = char((s & 31) + 'A');
        text[n++] = '-';
        text[n++] = (t & 1) ? '1' : '2';
      }
    }
    text[n] = 0;
    TLanguageCode code;
    // The code is added whatever Parse returns, because variants refer to languages by their
    // position in this list and a skipped entry would shift all later ones.
    TLanguageCode::Parse(text, &code);
    db.languages.push_back(code);
  }
  return true;
}

// Whole squares across the map width at this level; levels above 2 count as 2. Zero signals an
// unusable header, and callers must test for it before dividing by it. The width is taken in 64
// bits because the difference of two 32-bit edges can overflow.
uint32 CTQ7WwmReader::SquaresPerRow(uint32 level) const {
  const TDatabase& db = *m_pCurrent;
  const int64 side = int32(db.header[3 + std::min(level, 2u)]);
  const int64 width = int64(int32(db.header[8])) - int32(db.header[6]);
  return side > 0 && width > 0 ? uint32(width / side) : 0;
}

// Squares are numbered row by row from the corner in words 6 and 7. With 10 per row, square 23 is
// column 3, row 2, so its corner lies 3 sides along x and 2 sides along y from there.
bool CTQ7WwmReader::SquareCorner(uint32 square, uint32 level, int64& x0, int64& y0, int64& side) const {
  const uint32 perRow = SquaresPerRow(level);
  const uint32* h = m_pCurrent->header;
  side = int32(h[3 + std::min(level, 2u)]);
  if (!perRow) return false;
  x0 = int64(int32(h[6])) + int64(square % perRow) * side;
  y0 = int64(int32(h[7])) + int64(square / perRow) * side;
  // The square's rectangle comes from the header: it must fit map units.
  return Fits(x0) && Fits(y0) && Fits(x0 + side) && Fits(y0 + side);
}

// Fills m_Sizes with one block size per stored square. The first byte selects how sizes are
// packed, and an entry takes at most 4 bytes, which gives the upper bound read here. Reading fewer
// bytes is fine as long as count entries decode. Overwrites m_Buffer.
bool CTQ7WwmReader::ReadSquareBase(uint32 offset, uint32 count) {
  m_Sizes.clear();
  const uint64 bytes = 1 + 4 * uint64(count);
  if (bytes > kBufferLimit) {
    LogBuffer("ReadSquareBase");
    return false;
  }
  if (m_Buffer.size() < bytes) m_Buffer.resize(size_t(bytes));
  const uint32 got = ReadBytes(m_Buffer.data(), offset, uint32(bytes));
  if (got == 0) return false;
  TCursor c(m_Buffer.data(), got);
  uint32 mode;
  c.Byte(mode);
  if (mode > 2) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  m_Sizes.reserve(count);
  for (uint32 i = 0; i < count; ++i) {
    uint32 v;
    if (mode == 0) {
      if (!c.Byte(v)) return false;
    } else if (mode == 1) {
      uint32 first;
      if (!c.Byte(first)) return false;
      v = first;
      // A set low bit means the size fits in this byte. Example: 0x0B gives 5, while 02 01 has the
      // bit clear and gives 0x0102 >> 1 = 129.
      if (!(first & 1)) {
        uint32 second;
        if (!c.Byte(second)) return false;
        v |= second << 8;
      }
      v >>= 1;
    } else {
      if (!c.ShortRaw(v)) return false;
      v >>= 2;
    }
    m_Sizes.push_back(v);
  }
  return true;
}

// Keeps the tables of one layer and level. The key is invalidated first and set only at the end,
// so a failed load is never mistaken for a cached one. A zero offset for the table or bitmap is
// not an error: the vector stays empty and the layer's squares read as having no data.
bool CTQ7WwmReader::LoadTables(uint32 layer, uint32 level, uint32 tableWord, uint32 bitmapWord, uint32 count) {
  const uint32 key = layer | level << 8;
  if (key == m_nTableKey) return true;
  m_nTableKey = 0xFFFFFFFFu;
  m_Sizes.clear();
  m_Bitmap.clear();
  const uint32* h = m_pCurrent->header;
  if (h[tableWord] && !ReadSquareBase(h[tableWord], count)) return false;
  const uint32 bitmapOffset = h[bitmapWord], bitmapSize = h[bitmapWord + 2];
  if (bitmapOffset && bitmapSize) {
    // The bitmap's size comes from the file: it must lie inside it.
    if (uint64(bitmapOffset) + bitmapSize > m_pCurrent->size) return false;
    m_Bitmap.assign(bitmapSize, 0);
    if (ReadBytes(m_Bitmap.data(), bitmapOffset, bitmapSize) != bitmapSize) return false;
  }
  m_nTableKey = key;
  return true;
}

// Only squares whose bit is set have an entry in m_Sizes, so the entry number is the count of set
// bits before the square, and the offset is the sum of the sizes before that entry. Example: with
// bitmap byte 00001101 and sizes 10, 20, 30, square 3 has two set bits before it, so its block
// starts at 30 and is 30 long. False means nothing is stored for the square; a broken block
// returns true with fault set.
bool CTQ7WwmReader::FindSquareBlock(uint32 square, uint32 dataOffset, uint64& offset, uint32& size, bool& fault) {
  fault = false;
  if (square / 8 >= m_Bitmap.size() || !(m_Bitmap[square / 8] >> (square & 7) & 1)) return false;
  uint32 k = 0;
  for (uint32 i = 0; i < square / 8; ++i) k += uint32(__builtin_popcount(m_Bitmap[i]));
  k += uint32(__builtin_popcount(m_Bitmap[square / 8] & ((1u << (square & 7)) - 1)));
  if (k >= m_Sizes.size()) return false;
  uint64 at = 0;
  for (uint32 i = 0; i < k; ++i) at += m_Sizes[i];
  size = m_Sizes[k];
  offset = dataOffset + at;
  // A block of size 0, or one that does not lie inside the file, is broken.
  fault = size == 0 || offset + size > m_pCurrent->size;
  return true;
}

// An empty square returns true with a null block, so callers must test both. The block points into
// m_Buffer and is valid only until the next call that fills that buffer, such as another block, a
// size table or a name lookup.
bool CTQ7WwmReader::ReadBlock(uint32 layer, uint32 square, uint32 level, const uint8*& block, uint32& size) {
  block = nullptr;
  size = 0;
  TLayerWords w;
  if (!WordsOf(layer, w)) return false;
  const uint32 l = layer == kNodes ? 0 : std::min(level, 2u);
  const uint32* h = m_pCurrent->header;
  const uint32 count = layer == kTextures ? h[w.data + 3 * l + 1] : h[w.tables + 3 * l + 1];
  if (!LoadTables(layer, l, w.tables + 3 * l, w.bitmaps + 3 * l, count)) return false;
  uint64 offset;
  bool fault;
  if (!FindSquareBlock(square, h[w.data + 3 * l], offset, size, fault)) return true;
  if (fault) return false;
  if (m_Buffer.size() < size) m_Buffer.resize(size);
  if (ReadBytes(m_Buffer.data(), offset, size) != size) return false;
  block = m_Buffer.data();
  return true;
}

// Decodes areas until the block is used up. Each pass consumes at least one byte or fails, so the
// loop ends. The entry is appended before it is decoded, so on false the list may end with a
// partly filled area.
template <typename List>
bool CTQ7WwmReader::ReadAreaLayer(List& list, uint32 layer, uint32 square, uint32 level, bool mainDatabase) {
  SelectDatabase(mainDatabase);
  const uint8* block;
  uint32 size;
  if (!ReadBlock(layer, square, level, block, size)) return false;
  if (!block) return true;
  const uint32 l = std::min(level, 2u);
  const uint32* h = m_pCurrent->header;
  int64 x0, y0, side;
  if (!SquareCorner(square, l, x0, y0, side)) return false;
  const bool compactMain = m_pCurrent == &m_main && (m_main.header[173] & 4);
  const bool triangulated = (layer == kLands || layer == kWaters) && (h[173] & 1);
  TCursor c(block, size);
  while (c.Used() < size) {
    list.emplace_back();
    CSquareData::TArea& a = list.back();
    uint32 cls = 0;
    // The class byte is missing from borders when the main database has bit 2 of word 173 set.
    // Where it is present for borders it must still be read to keep the cursor aligned, although
    // only lands store it, as the country.
    if (layer == kLands || (layer == kBorders && !compactMain)) {
      if (!c.Byte(cls)) return false;
    }
    if (layer == kBorders) {
      uint32 count;
      if (!c.Compact(count)) return false;
      // The count comes from the file and ReadPoints reserves memory for it at once, so it is
      // limited before the call.
      if (uint64(count) * 8 >= kBufferLimit + 1) {
        LogBuffer("ReadAreaData");
        return false;
      }
      if (!ReadPoints(c, count, x0, y0, a.points)) return false;
    } else {
      uint32 head;
      if (!c.CompactRaw(head)) return false;
      // The raw value is kept because its low bits carry more than the length: bit 2 announces a
      // corner byte, bit 3 a name offset, and the point count starts at bit 4.
      const uint32 count = head >> 4;
      if (uint64(count) * 20 >= kBufferLimit + 1) {
        LogBuffer("ReadAreaData");
        return false;
      }
      uint32 corners = 0, first = 0;
      if (head & 4) {
        uint32 cb;
        if (!c.Byte(cb)) return false;
        // The low two bits give the number of square corners that open the ring, with 0 standing
        // for 4, and the next two the code of the first one. Seven zero bits mean no corners.
        // Example: 0x0A gives 2 corners starting at code 2, which is the left top, followed by the
        // left bottom.
        if (cb & 0x7F) {
          corners = (cb & 3) ? (cb & 3) : 4;
          first = (cb >> 2) & 3;
        }
        if (cb & 0x80) {
          if (!c.Signed(a.anchorX) || !c.Signed(a.anchorY)) return false;
        }
      }
      if (head & 8) {
        uint32 name;
        if (!c.Compact(name)) return false;
        a.nameOffset = int32(name);
      }
      // The square's corners counter-clockwise, by their codes.
      const int32 l0 = int32(x0), b0 = int32(y0), r0 = int32(x0 + side), t0 = int32(y0 + side);
      const vec2i ring[4] = {{l0, b0}, {r0, b0}, {r0, t0}, {l0, t0}};
      // In a corner code bit 0 means right and bit 1 means top, so codes 2 and 3 are swapped
      // against the ring's counter-clockwise order.
      static const uint32 kRingOf[4] = {0, 1, 3, 2};
      // A count of 0 stands for an area that covers the whole square; the fifth point repeats the
      // first to close the ring.
      if (count == 0) {
        for (uint32 i = 0; i < 5; ++i) a.points.push_back(ring[i % 4]);
      } else {
        // The ring needs a point before its closing one.
        if (count < 2 || corners + 1 > count) return false;
        for (uint32 i = 0; i < corners; ++i) a.points.push_back(ring[(kRingOf[first] + i) % 4]);
        // The count includes the corners and the closing point, and neither is stored. With count
        // 6 and 2 corners, 3 points are read and the closing one is appended. The check above
        // keeps this subtraction from wrapping and ensures that front() exists.
        if (!ReadPoints(c, count - 1 - corners, x0, y0, a.points)) return false;
        a.points.push_back(a.points.front());
        // The ring has count - 1 distinct points and so splits into count - 3 triangles of three
        // indexes each: count 6 gives 5 points, 3 triangles and 9 indexes. The test also keeps
        // count - 3 from wrapping for smaller rings.
        if (triangulated && count > 3) {
          a.indexes.reserve(3 * (count - 3));
          for (uint32 i = 0; i < 3 * (count - 3); ++i) {
            uint32 v;
            if (!c.Compact(v)) return false;
            a.indexes.push_back(uint16(v));
          }
          a.flags |= CSquareData::TArea::kTriangulated;
        }
      }
    }
    if (layer == kFlaggedWaters) a.flags |= CSquareData::TArea::kLabelOnly;
    if constexpr (std::is_same<List, CSquareData::TLands>::value) list.back().country = int32(cls);
    a.UpdateBounds();
  }
  return true;
}

bool CTQ7WwmReader::ReadBorders(CSquareData::TAreas& list, uint32 square, uint32 level, bool mainDatabase) {
  return ReadAreaLayer(list, kBorders, square, level, mainDatabase);
}
bool CTQ7WwmReader::ReadLands(CSquareData::TLands& list, uint32 square, uint32 level, bool mainDatabase) {
  return ReadAreaLayer(list, kLands, square, level, mainDatabase);
}
bool CTQ7WwmReader::ReadWaters(CSquareData::TAreas& list, uint32 square, uint32 level, bool mainDatabase) {
  return ReadAreaLayer(list, kWaters, square, level, mainDatabase);
}
bool CTQ7WwmReader::ReadFlaggedWaters(CSquareData::TAreas& list, uint32 square, uint32 level, bool mainDatabase) {
  return ReadAreaLayer(list, kFlaggedWaters, square, level, mainDatabase);
}

// Coordinates stay relative to the node's square; callers that know the square add its corner. The
// record has no length field, so a reader can reach the next node only by decoding this one in
// full.
bool CTQ7WwmReader::DecodeNode(TCursorRef c, TNode& n) {
  uint32 x, y, population;
  if (!c.Byte(n.country) || !c.ShortRaw(x) || !c.ShortRaw(y) || !c.ShortRaw(population) || !c.Compact(n.nameOffset)) {
    return false;
  }
  n.x = x >> 2;
  n.y = y >> 2;
  n.population = population >> 3;
  n.flag = (population >> 2) & 1;
  return true;
}

bool CTQ7WwmReader::Read_StringsOff_NodePositonOff_Pairs() {
  m_Pairs.clear();
  const uint32 count = m_main.header[144];
  if (count > kMaxPairs) {
    TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error in string offsets reading!");
    return false;
  }
  // Each pair is two compact numbers of at most 4 bytes.
  std::vector<uint8> raw(8 * size_t(count));
  // The size is an upper bound, so a read cut short by the end of the file is accepted if all
  // pairs still decode. Otherwise the list is cleared, leaving no partial result.
  const uint32 got = ReadBytes(raw.data(), m_main.header[143], uint32(raw.size()));
  TCursor c(raw.data(), got);
  m_Pairs.reserve(count);
  for (uint32 i = 0; i < count; ++i) {
    uint32 text, node;
    if (!c.Compact(text) || !c.Compact(node)) {
      m_Pairs.clear();
      return false;
    }
    m_Pairs.emplace_back(text, node);
  }
  return true;
}

bool CTQ7WwmReader::ReadNodeAt(uint32 nodeOffset, TNode& n) {
  // The longest record is 17 bytes: one for the country and up to four for each of the other four
  // fields.
  uint8 raw[17];
  const uint32 got = ReadBytes(raw, uint64(m_main.header[125]) + nodeOffset, sizeof raw);
  TCursor c(raw, got);
  return DecodeNode(c, n);
}

bool CTQ7WwmReader::ReadSquareNodes(CSquareData::TNodes& list, uint32 square, uint32& count) {
  count = 0;
  SelectDatabase(true);
  const uint8* block;
  uint32 size;
  if (!ReadBlock(kNodes, square, 0, block, size)) return false;
  if (!block) return true;
  int64 x0, y0, side;
  if (!SquareCorner(square, 0, x0, y0, side)) return false;
  TCursor c(block, size);
  while (c.Used() < size) {
    TNode raw;
    if (!DecodeNode(c, raw)) return false;
    CSquareData::TNode n;
    if (!Fits(x0 + raw.x) || !Fits(y0 + raw.y)) return false;
    n.x = int32(x0 + raw.x);
    n.y = int32(y0 + raw.y);
    n.country = int32(raw.country);
    n.nameOffset = raw.nameOffset;
    // Population is stored in steps of 100000 and capped at 255. Example: 1250000 becomes 12,
    // while 25500000 and anything larger becomes 255.
    n.population = raw.population < 25500001 ? int32(raw.population / 100000) : 255;
    n.kind = raw.flag ? 0 : 1;
    list.push_back(n);
    ++count;
  }
  return true;
}

uint32 CTQ7WwmReader::NodeSquares() {
  // Squares past the presence bitmap hold nothing.
  const uint8* block;
  uint32 size;
  // The call is made for its side effect of loading the node tables. Square 0 itself may be
  // broken, so a failure counts only if the tables were not loaded either, which the key shows.
  // The main database must already be selected.
  if (!ReadBlock(kNodes, 0, 0, block, size) && m_nTableKey != kNodes) return 0;
  return uint32(std::min<uint64>(m_main.header[0], 8 * uint64(m_Bitmap.size())));
}

// Nodes are stored at level 0 only, so a coarser square is gathered from the level 0 squares
// beneath it. With sides 100 and 400 the ratio is 4, and square 5 in rows of 3 is column 2, row 1:
// columns 8 to 11 of rows 4 to 7 are read.
bool CTQ7WwmReader::ReadNodes(CSquareData::TNodes& list, uint32 square, uint32 level) {
  uint32 count;
  if (level == 0) return ReadSquareNodes(list, square, count);
  SelectDatabase(true);
  const uint32 l = level > 1 ? 2 : 1;
  const int32 side0 = int32(m_main.header[3]), side = int32(m_main.header[3 + l]);
  const uint32 perRow0 = SquaresPerRow(0), perRow = SquaresPerRow(l);
  if (side0 <= 0 || side < side0 || !perRow || !perRow0) return false;
  const uint64 r = uint64(side / side0);
  const uint64 col = square % perRow, row = square / perRow;
  const uint64 squares = NodeSquares(), rows0 = squares / perRow0 + 1;
  // Only the level-0 squares of the grid under the square are visited.
  for (uint64 j = row * r; j < std::min(row * r + r, rows0); ++j)
    for (uint64 i = col * r; i < std::min<uint64>(col * r + r, perRow0); ++i) {
      const uint64 sq = j * perRow0 + i;
      // Numbers only grow along a row, so the rest of this row is past the end as well.
      if (sq >= squares) break;
      if (!ReadSquareNodes(list, uint32(sq), count)) return false;
    }
  return true;
}

bool CTQ7WwmReader::ReadGlobeNodes(CSquareData::TNodes& list) {
  SelectDatabase(true);
  // A square's nodes are collected completely before any name is looked up, because the name
  // lookup overwrites m_Buffer, from which the nodes are decoded.
  CSquareData::TNodes square;
  wchar name[kNameUnits];
  const uint32 squares = NodeSquares();
  for (uint32 s = 0; s < squares; ++s) {
    square.clear();
    uint32 count;
    if (!ReadSquareNodes(square, s, count)) return false;
    for (CSquareData::TNode& n : square) {
      if (n.country != 0) continue;
      if (!ReadMultilanguageString(n.nameOffset, name, true, true)) return false;
      n.name.Assign(name);
      list.push_back(n);
    }
  }
  return true;
}

// A null result is explained by size: 0 for a square without a texture, 0xFFFFFFFF for a read
// failure. A returned pointer lies in m_Buffer, so it must be used or copied before the next read
// that fills it.
const uint8* CTQ7WwmReader::ReadTextureSquare(uint32 level, uint32 square, uint32& size) {
  SelectDatabase(true);
  const uint8* block;
  if (!ReadBlock(kTextures, square, level, block, size)) {
    size = 0xFFFFFFFFu;
    return nullptr;
  }
  if (!block) size = 0;
  return block;
}

// A name record is a count byte, then all the language numbers, then all the string offsets. An
// entry needs at most 6 bytes, so 20 per variant is ample, and a shorter read near the end of the
// file is accepted if everything decodes.
bool CTQ7WwmReader::InitMultilanguageStringHeader(uint32 nameOffset) {
  m_Variants.clear();
  const uint64 at = uint64(m_pCurrent->header[134]) + nameOffset;
  uint8 n = 0;
  if (ReadBytes(&n, at, 1) != 1 || n == 0) return false;
  const uint32 want = 20 * uint32(n);
  if (m_Buffer.size() < want) m_Buffer.resize(want);
  const uint32 got = ReadBytes(m_Buffer.data(), at + 1, want);
  TCursor c(m_Buffer.data(), got);
  m_Variants.resize(n);
  for (TVariant& v : m_Variants)
    if (!c.U16(v.language)) return false;
  uint32 offset = 0;
  for (uint32 i = 0; i < n; ++i) {
    if (i == 0) {
      if (!c.Compact(offset)) return false;
    } else {
      int32 d;
      if (!c.Signed(d)) return false;
      // Offsets after the first are signed differences, and unsigned wrap-around makes negative
      // ones work: 100, -20, +50 gives 100, 80, 130.
      offset += uint32(d);
    }
    m_Variants[i].offset = offset;
  }
  return true;
}

// Language numbers are 1-based positions in the database's language list, with 0 reserved for
// "qaa".
const TLanguageCode& CTQ7WwmReader::VariantLanguage(const std::vector<TLanguageCode>& languages, uint32 number) {
  static const TLanguageCode qaa("qaa", TLanguageCode::enLegacy);
  if (number == 0) return qaa;
  // A variant that names a language the database does not list is a fault
  // of the file; it is read as "qaa".
  if (languages.empty()) {
    TQ7_ASSERT_TEXT(false, "m_nNumberOfLanguages > 0");
    return qaa;
  }
  TQ7_ASSERT_TEXT(number <= languages.size(), "unIndex < m_nNumberOfLanguages && m_pHeaderRecords != NULL");
  return number <= languages.size() ? languages[number - 1] : qaa;
}

uint32 CTQ7WwmReader::ChooseLanguageOffset() const {
  // A single variant is taken without looking at its language, so a name with one form is shown
  // whatever the preference.
  if (m_Variants.size() == 1) return m_Variants[0].offset;
  const std::vector<TLanguageCode>& langs = m_pCurrent->languages;
  int32 best = -1;
  uint32 offset = m_Variants.empty() ? 0 : m_Variants[0].offset;
  for (const TVariant& v : m_Variants) {
    const TLanguageCode& code = VariantLanguage(langs, v.language);
    const int32 score = TLanguageCode::GetMatchScore(m_PreferredLanguage, code);
    // The strict comparison keeps the first of equally scored variants, and starting from -1 lets
    // a score of 0 win over nothing. A score of 12 or more ends the search at once.
    if (score > best) {
      best = score;
      offset = v.offset;
      if (score >= 12) break;
    }
  }
  return offset;
}

// Main strings come from the copy Open keeps in memory, secondary ones from its stream. The buffer
// out must hold kNameUnits characters. Text longer than kMaxStringBytes or kNameUnits is cut.
bool CTQ7WwmReader::ReadString(uint32 offset, wchar* out, bool mainDatabase, bool displayForm) {
  uint8 raw[kMaxStringBytes];
  uint32 got = 0;
  if (mainDatabase || !m_second.stream) {
    if (offset < m_Strings.size()) {
      got = uint32(std::min<size_t>(sizeof raw, m_Strings.size() - offset));
      std::memcpy(raw, m_Strings.data() + offset, got);
    }
  } else {
    got = ReadBytes(raw, uint64(m_second.header[137]) + offset, sizeof raw);
  }
  if (got == 0) return false;
  // Only the main database can hold UTF-8, and only when bit 2 of word 173 is set; otherwise the
  // text is read as two-byte little-endian units.
  const bool utf8 = (mainDatabase || !m_second.stream) && (m_main.header[173] & 4);
  uint32 n = 0;
  if (utf8) {
    uint32 len = 0;
    while (len < got && raw[len]) ++len;
    TQ7UTF8ToWideSized(reinterpret_cast<const char*>(raw), int32(len), out, kNameUnits);
  } else {
    // The bounds skip an odd last byte and leave room for the terminator.
    for (uint32 i = 0; i + 1 < got && n + 1 < kNameUnits; i += 2) {
      const wchar ch = wchar(raw[i] | raw[i + 1] << 8);
      if (!ch) break;
      out[n++] = ch;
    }
    out[n] = 0;
  }
  if (displayForm) {
    TQ7StrDropMarkedPrefix(out);
  } else {
    TQ7StrKeepMarkedPrefix(out);
  }
  return true;
}

// A missing name is not an error: out is emptied first, and true is returned for the offset
// 0xFFFFFFFF or when word 136 is 0.
bool CTQ7WwmReader::ReadMultilanguageString(uint32 nameOffset, wchar* out, bool mainDatabase, bool displayForm) {
  out[0] = 0;
  SelectDatabase(mainDatabase);
  if (nameOffset == 0xFFFFFFFFu || m_pCurrent->header[136] == 0) return true;
  if (!InitMultilanguageStringHeader(nameOffset)) return false;
  // The database actually selected is passed on, not the one requested, because SelectDatabase may
  // have fallen back to the main one, and the offset belongs to the database whose variants were
  // just read.
  return ReadString(ChooseLanguageOffset(), out, m_pCurrent == &m_main, displayForm);
}

