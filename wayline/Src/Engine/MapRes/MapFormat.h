// Choices of the map file format that every reader shares.
//
// - REF_LONGITUDE and REF_LATITUDE are the west and north edges of the map
//   rectangle: record coordinates count x east from the left edge and y south
//   from the top edge.
// - The names under which the road-network readers know base values, and the
//   base value that holds each (CMapBaseValues offers both names):
//     map origin longitude / latitude   REF_LONGITUDE / REF_LATITUDE
//     map scale                          GEO_VALUE_1
//     level-0 column count               BASE_VALUE_1
//     attribute preset table (9 x 3)     CON_SCHEME_VALUES
//     largest lane / sign count          LANE_COUNT_A / LANE_COUNT_B
//     largest link record size           BASE_WORD_1
//     largest routing record size        BASE_WORD_2
//     largest drawing record size        BASE_WORD_3
//     largest upper-level record size    BASE_WORD_4
//     largest point count of a link      LINK_MAX_SHAPE_POINTS
//     tile-block size bounds             EXT_1_0, EXT_5_0 (all bits: none)
//     format version                     FORMAT_VALUE_A
//     largest upper-level components     BASE_VALUE_17
//     upper-level depth / count          EXT_LEVEL_6 / EXT_LEVEL_18
//     largest location record size       EXT_19_LOW
//     location index size                first value of pair 9
//     tile-country section size          second value of pair 4
// - The link block of a detailed tile starts with a header of eleven short
//   numbers; its byte size is kept at tile header offset 65 (GetInfo(2)).
//   Link offsets of the road records count from the first record, section
//   positions of the road tile data from the section start.
#pragma once
#include "Platform/TQ7Types.h"

enum : uint8 {
  kSendMBV = 0x04,
  kSendDecoder = 0x08,
  kSendBuildings = 0x10,
  kSendMMD = 0x20,
  kSendMapInfo = 0x40,
};

enum : uint32 {
  kMaxQTreeLevels = 12,
  kTileHeaderSize = 73,
  kEmptyTileSize = 9,
  kTileHeaderLinkHeaderSizeAt = 65,
  kNoTile = 0xFFFFFFFFu,
};

// Map data kinds of CMapDB::ReadMapData_Offbrd.
enum TMapDataTypes : uint32 {
  kMDT_Roads = 1,
  kMDT_DetailedLinks = 2,
  kMDT_LocalLinks = 3,
  kMDT_Nodes = 5,
  kMDT_Areas = 6,
  kMDT_Strings = 7,
  kMDT_Location8 = 8,
  kMDT_Location9 = 9,
  kMDT_Location10 = 10,
  kMDT_Admin = 18,
  kMDT_RegionAdminStrings = 19,
  kMDT_Location23 = 23,
  kMDT_TileBlock = 24,
  kMDT_LocationStrings = 25,
  kMDT_RegionRaw = 26,
  kMDT_RegionRawAux = 27,
};

// A quadtree tile id: from the top bit, 2k zero bits, a marker bit, the row
// (15 - k bits) and the column (16 - k bits) of a tile of level 12 - k.
typedef uint32 TTileId;

// Tile ids: level L, column c, row r -> (1 << (7 + 2L)) | (r << (4 + L)) | c.
inline uint32 TQ7MakeTileId(uint32 column, uint32 row, uint32 level) {
  return (1u << (7 + 2 * level)) | (row << (4 + level)) | column;
}
// 12 minus the 2-bit shifts until bit 31 is set.
inline uint32 TQ7TileLevel(uint32 id) {
  uint32 shifts = 0;
  while (shifts < 12 && !(id & 0x80000000u)) {
    id <<= 2;
    ++shifts;
  }
  return 12 - shifts;
}
inline void TQ7DecodeTileId(uint32 id, uint32& column, uint32& row, uint32& level) {
  level = TQ7TileLevel(id);
  column = id & ((1u << (level + 4)) - 1);
  row = (id >> (level + 4)) & ((1u << (level + 3)) - 1);
}
