// CMapBaseValues: the constants of one map, read from the first block of the
// map file and checked with an 8-bit XOR check byte.
#pragma once
#include "Engine/MapRes/MapFormat.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

class tq7PStream;

class CMapBaseValues : public tq7Alloc {
 public:
  enum { kPairs = 24, kRecord9Size = 9 };
  struct TPair {
    uint64 first, second;
  };
  struct TRecord9 {
    uint8 bytes[kRecord9Size];
  };

  CMapBaseValues() { SetDefaults(); }
  // Every field to its default value.
  void SetDefaults();
  // Reads the section from the stream position; true when it was read whole
  // and its check byte matched. A map deeper than 12 levels is refused.
  bool Read(tq7PStream& stream);
  // 0 accepted (101..107), -1 too old, 1 too new.
  static int32 CheckBuilderVersion(uint16 version);

  // Maximum size of one link record in bytes.
  uint32 MaxLinkRecordSize() const {
    return LINK_MAX_SHAPE_POINTS * 10 + LANE_COUNT_A * 16 + LANE_COUNT_B * 6 + 20;
  }
  // Level of the local link data.
  uint32 LocalLinkLevel() const { return uint32(QTREE_LEVELS) - LOCAL_LINK_LEVEL_OFFSET; }

  // The road-network readers' names (see MapFormat.h).
  // True when the origin is a position on the earth (longitude within
  // +-180, latitude within +-90 degrees) and the extent a rectangle no
  // larger than the world: the frame of the road-network reader fits int32.
  bool HasValidFrame() const;
  double GetOriginLongitude() const { return REF_LONGITUDE; }
  double GetOriginLatitude() const { return REF_LATITUDE; }
  double GetMapScale() const { return GEO_VALUE_1; }
  uint32 GetLevel0Columns() const { return BASE_VALUE_1; }
  uint8 GetMaxLaneCount() const { return LANE_COUNT_A; }
  uint8 GetMaxSignCount() const { return LANE_COUNT_B; }
  uint16 GetMaxLinkRecordSize() const { return BASE_WORD_1; }
  uint16 GetMaxRoutingRecordSize() const { return BASE_WORD_2; }
  uint16 GetMaxDrawingRecordSize() const { return BASE_WORD_3; }
  uint16 GetMaxUpperLevelRecordSize() const { return BASE_WORD_4; }
  uint32 GetTileBlockSizeBound1() const { return EXT_1_0; }
  uint32 GetTileBlockSizeBound2() const { return EXT_5_0; }
  uint16 GetFormatVersion() const { return FORMAT_VALUE_A; }
  uint32 GetMaxUpperLevelComponents() const { return BASE_VALUE_17; }
  int8 GetUpperLevelDepth() const { return int8(EXT_LEVEL_6); }
  uint8 GetUpperLevelCount() const { return EXT_LEVEL_18; }
  uint16 GetMaxLocationRecordSize() const { return uint16(EXT_19_LOW); }
  uint64 GetLocationIndexSize() const { return PAIRS[9].first; }

  uint64 MAP_STAMP;
  double REF_LONGITUDE, REF_LATITUDE;
  double GEO_VALUE_1, GEO_VALUE_2, GEO_VALUE_3, GEO_VALUE_4;
  uint8 RAW_BLOCK[122];
  uint16 MAP_BUILDER_VERSION;
  uint16 FORMAT_VALUE_A, FORMAT_VALUE_B;
  TPair PAIRS[kPairs];
  uint64 TILE_COUNTRIES_SIZE;  // second value of pair 4
  TPair LOCATION_ID_BASE;      // pair 7
  uint8 BASE_BYTE_1;
  uint32 WGS84_PARAM_X, WGS84_PARAM_Y;
  uint32 BASE_VALUE_1, BASE_VALUE_2;
  uint8 LANE_COUNT_A, LANE_COUNT_B;
  uint32 LINK_MAX_LANE_PATTERN, LINK_MAX_LANE_FIG_PATTERN, LINK_MAX_LANE_CON_PATTERN;
  uint16 CON_SCHEME_VALUES[9][3];
  tq7std::vector<TRecord9> RECORDS9;
  uint32 BASE_VALUE_3, BASE_VALUE_4;
  uint32 BASE_VALUE_5_12[8];
  uint16 DEFAULT_CLASS_LIMIT, CLASS_LIMIT_LOW, CLASS_LIMIT_HIGH;
  uint16 BASE_WORD_1;
  uint32 BASE_VALUE_13, BASE_VALUE_14;
  uint16 BASE_WORD_2;
  uint32 LINK_MAX_SHAPE_POINTS;
  uint32 BASE_VALUE_15, BASE_VALUE_16;
  int32 MAP_RECT[4];
  uint16 BASE_WORD_3;
  uint8 QTREE_LEVELS;
  uint32 BASE_VALUE_17;
  uint16 QTREE_GRID_COLUMNS, QTREE_GRID_ROWS;
  uint16 BASE_WORD_4;
  uint32 LEVEL_VALUES[kMaxQTreeLevels + 1];
  uint8 CHECK_VALUE;

  // Extension fields.
  uint32 EXT_1_0;
  uint8 EXT_BYTE_1;
  uint32 EXT_2_0, EXT_2_1, EXT_2_2;
  uint8 LOCAL_LINK_LEVEL_OFFSET, LOCAL_LINK_KIND;
  uint32 EXT_3_HIGH;
  uint32 EXT_5_0;
  uint8 EXT_BYTE_2;
  uint32 EXT_5_2, EXT_5_3;
  uint8 EXT_LEVEL_6;
  uint32 EXT_6_HIGH, EXT_6_1;
  uint8 EXT_BYTE_3;
  uint8 MAP_STRING_LEVEL;
  uint32 EXT_7_HIGH;
  uint32 EXT_8_0, EXT_8_1;
  uint32 EXT_13_0;
  uint8 EXT_LEVEL_18;
  uint32 EXT_18_HIGH;
  uint32 EXT_19_LOW, EXT_19_HIGH;
  uint32 EXT_20[4];

 private:
  void ApplyExtension(uint32 group, uint32 slot, uint32 v);
};
