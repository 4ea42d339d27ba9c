/*
 * Reads the constants of one map and refuses a block that is cut short, damaged or out of range.
 * SetDefaults puts in the values that stand for "not given", and Read then takes the fields in
 * file order, so Read relies on the defaults being in place. CheckedReader folds the bytes it
 * reads into an XOR value that must equal the byte closing the block. Optional values come in
 * numbered groups, which ApplyExtension spreads over the extension fields and the class limits.
 */
#include "Engine/MapRes/MapBaseValues.h"

#include <cmath>
#include <cstring>

#include "Platform/Logger.h"
#include "Platform/Streams/Stream.h"

// All ones in PAIRS means that the file gave no such pair, since Read overwrites just the pairs it
// finds. LOCATION_ID_BASE copies pair 7 and so has to follow the loop.
void CMapBaseValues::SetDefaults() {
  MAP_STAMP = 0;
  REF_LONGITUDE = REF_LATITUDE = 0;
  GEO_VALUE_1 = GEO_VALUE_2 = GEO_VALUE_3 = GEO_VALUE_4 = 0;
  std::memset(RAW_BLOCK, 0, sizeof RAW_BLOCK);
  MAP_BUILDER_VERSION = FORMAT_VALUE_A = FORMAT_VALUE_B = 0;
  for (auto& p : PAIRS) p.first = p.second = ~uint64(0);
  TILE_COUNTRIES_SIZE = ~uint64(0);
  LOCATION_ID_BASE = PAIRS[7];
  BASE_BYTE_1 = 0;
  WGS84_PARAM_X = WGS84_PARAM_Y = 0;
  BASE_VALUE_1 = BASE_VALUE_2 = 0;
  LANE_COUNT_A = LANE_COUNT_B = 0;
  LINK_MAX_LANE_PATTERN = LINK_MAX_LANE_FIG_PATTERN = LINK_MAX_LANE_CON_PATTERN = 0;
  std::memset(CON_SCHEME_VALUES, 0, sizeof CON_SCHEME_VALUES);
  RECORDS9.clear();
  BASE_VALUE_3 = BASE_VALUE_4 = 0;
  std::memset(BASE_VALUE_5_12, 0, sizeof BASE_VALUE_5_12);
  DEFAULT_CLASS_LIMIT = 0;
  // 0xFFFF marks a limit that no extension has set; Read then puts DEFAULT_CLASS_LIMIT in its
  // place.
  CLASS_LIMIT_LOW = CLASS_LIMIT_HIGH = 0xFFFF;
  BASE_WORD_1 = BASE_WORD_2 = BASE_WORD_3 = BASE_WORD_4 = 0;
  BASE_VALUE_13 = BASE_VALUE_14 = BASE_VALUE_15 = BASE_VALUE_16 = BASE_VALUE_17 = 0;
  LINK_MAX_SHAPE_POINTS = 0;
  std::memset(MAP_RECT, 0, sizeof MAP_RECT);
  QTREE_LEVELS = 0xFF;
  QTREE_GRID_COLUMNS = QTREE_GRID_ROWS = 0;
  std::memset(LEVEL_VALUES, 0, sizeof LEVEL_VALUES);
  CHECK_VALUE = 0;
  EXT_1_0 = EXT_6_HIGH = EXT_5_0 = EXT_6_1 = EXT_8_1 = 0xFFFFFFFFu;
  EXT_2_0 = EXT_2_1 = EXT_2_2 = EXT_3_HIGH = EXT_5_2 = EXT_5_3 = EXT_7_HIGH = EXT_8_0 = EXT_13_0 = 0;
  EXT_18_HIGH = EXT_19_LOW = EXT_19_HIGH = 0;
  std::memset(EXT_20, 0, sizeof EXT_20);
  LOCAL_LINK_LEVEL_OFFSET = LOCAL_LINK_KIND = EXT_LEVEL_6 = MAP_STRING_LEVEL = EXT_LEVEL_18 = 0;
  EXT_BYTE_3 = 15;
  EXT_BYTE_1 = 11;
  EXT_BYTE_2 = 15;
}

int32 CMapBaseValues::CheckBuilderVersion(uint16 version) {
  if (version <= 100) return -1;
  if (version >= 108) return 1;
  return 0;
}

// Group and slot form one case key: Read passes slots 0 to 4, so group * 8 + slot is unique, as in
// group 2, slot 3 giving 19. A combination without a case is dropped, its bytes already consumed
// by Read.
void CMapBaseValues::ApplyExtension(uint32 group, uint32 slot, uint32 v) {
  switch (group * 8 + slot) {
    case 1 * 8 + 0: EXT_1_0 = v; break;
    case 1 * 8 + 1: EXT_BYTE_1 = uint8(v); break;
    case 2 * 8 + 0: EXT_2_0 = v; break;
    case 2 * 8 + 1: EXT_2_1 = v; break;
    case 2 * 8 + 2: EXT_2_2 = v; break;
    case 2 * 8 + 3:
      CLASS_LIMIT_LOW = uint16(v & 0xFFFF);
      CLASS_LIMIT_HIGH = uint16(v >> 16);
      break;
    case 3 * 8 + 0:
      // A value of 0x10D splits into kind 1 (bits 0 and 1), level offset 3 (bits 2 to 7) and a
      // high part of 1. With 12 quadtree levels LocalLinkLevel then gives 9.
      LOCAL_LINK_LEVEL_OFFSET = uint8((v >> 2) & 0x3F);
      LOCAL_LINK_KIND = uint8(v & 3);
      EXT_3_HIGH = v >> 8;
      break;
    case 5 * 8 + 0: EXT_5_0 = v; break;
    case 5 * 8 + 1: EXT_BYTE_2 = uint8(v); break;
    case 5 * 8 + 2: EXT_5_2 = v; break;
    case 5 * 8 + 3: EXT_5_3 = v; break;
    case 6 * 8 + 0:
      EXT_LEVEL_6 = uint8(v);
      EXT_6_HIGH = v >> 8;
      break;
    case 6 * 8 + 1: EXT_6_1 = v; break;
    case 6 * 8 + 2: EXT_BYTE_3 = uint8(v); break;
    case 7 * 8 + 0:
      MAP_STRING_LEVEL = uint8(v);
      EXT_7_HIGH = v >> 8;
      break;
    case 8 * 8 + 0: EXT_8_0 = v; break;
    case 8 * 8 + 1: EXT_8_1 = v; break;
    case 13 * 8 + 0: EXT_13_0 = v; break;
    case 18 * 8 + 0:
      EXT_LEVEL_18 = uint8(v);
      EXT_18_HIGH = v >> 8;
      break;
    case 19 * 8 + 0:
      EXT_19_LOW = v & 0xFFFF;
      EXT_19_HIGH = v >> 16;
      break;
    default:
      // Slot 4 can occur too, as the mask in Read has five bits, but EXT_20 holds four values.
      if (group == 20 && slot < 4) EXT_20[slot] = v;
      break;
  }
}

namespace {
// Reads of the checked part: every byte goes into the check value.
struct CheckedReader {
  tq7PStream& s;
  uint8 check = 0;
  bool ok = true;
  // A short read clears ok for good: later calls leave the stream alone and Get returns 0, so Read
  // can test ok at a few points instead of after each field.
  bool Raw(void* out, uint32 n) {
    if (!ok) return false;
    if (s.Read(out, n) != n) return ok = false;
    const uint8* p = static_cast<const uint8*>(out);
    for (uint32 i = 0; i < n; ++i) check ^= p[i];
    return true;
  }
  // Builds the value from its lowest byte up, which makes the result independent of the machine's
  // byte order.
  template <typename T>
  T Get() {
    uint8 b[sizeof(T)] = {};
    Raw(b, sizeof(T));
    uint64 v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64(b[i]) << (8 * i);
    return T(v);
  }
  // A stored 1350000000000 becomes 13.5.
  double Fixed() { return double(Get<int64>()) / 1e11; }
};
}  // namespace

// NaN fails every comparison and would pass the range tests, hence isfinite first. The 64-bit
// differences keep corners such as -2000000000 and 2000000000 from overflowing. An extent of zero
// width or height is accepted.
bool CMapBaseValues::HasValidFrame() const {
  if (!std::isfinite(REF_LONGITUDE) || !std::isfinite(REF_LATITUDE)) return false;
  if (std::fabs(REF_LONGITUDE) > 180.0 || std::fabs(REF_LATITUDE) > 90.0) return false;
  const int64 width = int64(MAP_RECT[2]) - MAP_RECT[0], height = int64(MAP_RECT[3]) - MAP_RECT[1];
  return width >= 0 && height >= 0 && width <= 36000000 && height <= 18000000;
}

// On false the fields read so far keep their new values, so the object must not serve as a map's
// constants.
bool CMapBaseValues::Read(tq7PStream& stream) {
  // The stamp is read outside CheckedReader and is not covered by the check byte.
  uint8 stamp[8];
  if (stream.Read(stamp, 8) != 8) return false;
  MAP_STAMP = 0;
  for (int i = 0; i < 8; ++i) MAP_STAMP |= uint64(stamp[i]) << (8 * i);
  CheckedReader r{stream};
  REF_LONGITUDE = r.Fixed();
  REF_LATITUDE = r.Fixed();
  GEO_VALUE_1 = r.Fixed();
  GEO_VALUE_2 = r.Fixed();
  GEO_VALUE_3 = r.Fixed();
  GEO_VALUE_4 = r.Fixed();
  r.Raw(RAW_BLOCK, sizeof RAW_BLOCK);
  MAP_BUILDER_VERSION = r.Get<uint16>();
  FORMAT_VALUE_B = r.Get<uint16>();
  FORMAT_VALUE_A = r.Get<uint16>();
  uint8 pairs = r.Get<uint8>();
  for (uint32 i = 0; i < pairs && r.ok; ++i) {
    uint8 k = r.Get<uint8>();
    uint64 first = r.Get<uint64>();
    uint64 second = r.Get<uint64>();
    // A pair number of 24 or more is still read in full, which keeps the following fields aligned.
    if (k < kPairs) PAIRS[k] = TPair{first, second};
    uint8 mask = r.Get<uint8>();
    for (uint32 bit = 0; bit < 5 && r.ok; ++bit) {
      // Only set bits have a value in the stream: mask 5 brings two, for slots 0 and 2.
      if (!(mask & (1u << bit))) continue;
      uint32 v = r.Get<uint32>();
      if (r.ok) ApplyExtension(k, bit, v);
    }
  }
  TILE_COUNTRIES_SIZE = PAIRS[4].second;
  LOCATION_ID_BASE = PAIRS[7];
  BASE_BYTE_1 = r.Get<uint8>();
  WGS84_PARAM_X = r.Get<uint32>();
  WGS84_PARAM_Y = r.Get<uint32>();
  BASE_VALUE_1 = r.Get<uint32>();
  BASE_VALUE_2 = r.Get<uint32>();
  LANE_COUNT_A = r.Get<uint8>();
  LANE_COUNT_B = r.Get<uint8>();
  LINK_MAX_LANE_PATTERN = r.Get<uint32>();
  LINK_MAX_LANE_FIG_PATTERN = r.Get<uint32>();
  LINK_MAX_LANE_CON_PATTERN = r.Get<uint32>();
  for (auto& row : CON_SCHEME_VALUES)
    for (auto& v : row) v = r.Get<uint16>();
  // With a lane count of 0 the stream lacks even the record count, so reading it anyway would
  // shift the later fields.
  if (LANE_COUNT_A != 0 && r.ok) {
    uint16 count = r.Get<uint16>();
    if (!r.ok || !RECORDS9.resize(count)) return false;
    for (uint32 i = 0; i < count && r.ok; ++i) r.Raw(RECORDS9[i].bytes, kRecord9Size);
  }
  BASE_VALUE_3 = r.Get<uint32>();
  BASE_VALUE_4 = r.Get<uint32>();
  for (auto& v : BASE_VALUE_5_12) v = r.Get<uint32>();
  DEFAULT_CLASS_LIMIT = r.Get<uint16>();
  BASE_WORD_1 = r.Get<uint16>();
  // This has to wait until both the extensions and the default limit have been read.
  if (CLASS_LIMIT_LOW == 0xFFFF) CLASS_LIMIT_LOW = DEFAULT_CLASS_LIMIT;
  if (CLASS_LIMIT_HIGH == 0xFFFF) CLASS_LIMIT_HIGH = DEFAULT_CLASS_LIMIT;
  BASE_VALUE_13 = r.Get<uint32>();
  BASE_VALUE_14 = r.Get<uint32>();
  BASE_WORD_2 = r.Get<uint16>();
  LINK_MAX_SHAPE_POINTS = r.Get<uint32>();
  BASE_VALUE_15 = r.Get<uint32>();
  BASE_VALUE_16 = r.Get<uint32>();
  for (auto& v : MAP_RECT) v = r.Get<int32>();
  BASE_WORD_3 = r.Get<uint16>();
  // The replacement changes what GetMaxDrawingRecordSize returns, not the check value, which
  // already holds the stored bytes.
  if (BASE_WORD_3 == 129) BASE_WORD_3 = 1465;
  QTREE_LEVELS = r.Get<uint8>();
  if (!r.ok) return false;
  // LEVEL_VALUES, the sizes per level and the tile ids hold 13 levels.
  if (QTREE_LEVELS > kMaxQTreeLevels) return false;
  BASE_VALUE_17 = r.Get<uint32>();
  QTREE_GRID_COLUMNS = r.Get<uint16>();
  QTREE_GRID_ROWS = r.Get<uint16>();
  BASE_WORD_4 = r.Get<uint16>();
  // One value more than QTREE_LEVELS: 12 levels fill indexes 0 to 12.
  for (uint32 i = 0; i <= QTREE_LEVELS; ++i) LEVEL_VALUES[i] = r.Get<uint32>();
  if (!r.ok) return false;
  uint8 check = 0;
  // Read straight from the stream, because going through the checked reader would fold the check
  // byte into the value it is compared with.
  if (stream.Read(&check, 1) != 1) return false;
  if (check != r.check) {
    TQ7_LOG(TQ7_LOG_ERROR, "CRC check failed! Map base values section is corupted!");
    return false;
  }
  CHECK_VALUE = r.check;
  if (!HasValidFrame()) {
    // Every frame of the map (tile grid, reader coordinates) is derived
    // from the origin and the extent: a map where they are out of range is
    // refused when it opens.
    TQ7_LOG(TQ7_LOG_ERROR, "Map base values: origin (%f, %f) or extent (%d, %d, %d, %d) out of range", REF_LONGITUDE,
            REF_LATITUDE, MAP_RECT[0], MAP_RECT[1], MAP_RECT[2], MAP_RECT[3]);
    return false;
  }
  return true;
}
