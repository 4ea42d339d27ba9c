// The zone definition of a map: which zone (zone file) holds a tile and the
// tile's index inside it. Four level ranges, each zone holding a subtree of
// its range's levels.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CMapBaseValues;

template <typename Key>
class CQTreeZonesDef;

template <>
class CQTreeZonesDef<unsigned int> : public tq7Alloc {
 public:
  struct TRange {
    uint32 first = 0, last = 0, tiles = 0;
  };
  virtual ~CQTreeZonesDef() {}
  virtual uint32 MakeTileId(uint32 column, uint32 row, uint32 level) const;
  virtual void DecodeTileId(uint32 id, uint32& column, uint32& row, uint32& level) const;

  // Ranges from the map's number of levels; false for 5 or fewer.
  bool InitLevels(uint32 levels);
  // The range record used for a tile of level l.
  const TRange& RangeOf(uint32 level) const;
  // The zone tile (zone id) of a tile.
  uint32 GetZoneKey(uint32 tileId) const;
  // The zone id and, when asked, the index of the tile inside its zone.
  uint32 GetZone(uint32 tileId, uint32* indexInZone) const;
  uint32 GetTilesPerZone(uint32 zoneId) const;
  uint32 GetLargestZone() const { return m_largest; }
  const TRange& GetRange(uint32 i) const { return m_ranges[i]; }
  bool IsInitialized() const { return m_levels != 0; }

 private:
  TRange m_ranges[4];
  uint32 m_levels = 0, m_largest = 0;
};

class CQTreeZones : public CQTreeZonesDef<unsigned int> {
 public:
  bool Init(const CMapBaseValues* mbv);
};
