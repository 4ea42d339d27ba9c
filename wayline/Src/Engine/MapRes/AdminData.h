// TAdminData: one administrative area, country block or country block entry
// as the readers of the map hand it on; the tile record of an area as read.
#pragma once
#include "Platform/TQ7Types.h"

enum { kNUM_ADM_PARENT_LEVELS = 4, kADM_LEVELS = 5 };

struct TAdminData {
  enum { kNameUnits = 128, kLevelNameUnits = 512 };
  wchar name[kNameUnits] = {};
  wchar levelNames[kLevelNameUnits] = {};
  uint32 value0 = 0;
  uint32 entryOffset = 0;
  uint32 recordSize = 0;
  uint32 subValue = 0;
  uint32 level = 0;
  uint32 packed = 0xFFFFFFFFu;
  uint32 country = 0;
  uint8 attribute = 0;
  uint8 type = 0;
  uint8 flags = 0;
  uint32 first = 0, second = 0;
  uint8 mask = 0;
  uint8 smallValue = 0;
};

// A tile's administrative area record, decoded.
struct TAdminRecord {
  uint8 type = 0;      // the type byte, or the first byte of the record without one
  bool hasType = false;
  uint8 country = 0;
  uint8 parents = 0;   // P
  uint8 mask = 0;      // M: bit k = level k is named
  int32 ownLevel = -1; // the highest set bit of M (-1 when M is 0)
  // string offsets (tile string base added) per level, -1 when absent
  int64 names[kADM_LEVELS] = {-1, -1, -1, -1, -1};
};
