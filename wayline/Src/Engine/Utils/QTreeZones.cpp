/*
 * Maps a tile to the zone that stores it, and to its place there, by splitting the quadtree's
 * levels into ranges. InitLevels sets the ranges up from the map's number of levels. After that
 * GetZone decodes a tile id, picks the range of its level and climbs to the ancestor tile that
 * names the zone.
 */
#include "Engine/Utils/QTreeZones.h"

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/System.h"

uint32 CQTreeZonesDef<unsigned int>::MakeTileId(uint32 column, uint32 row, uint32 level) const {
  return TQ7MakeTileId(column, row, level);
}

void CQTreeZonesDef<unsigned int>::DecodeTileId(uint32 id, uint32& column, uint32& row, uint32& level) const {
  TQ7DecodeTileId(id, column, row, level);
}

// Sums the tiles of a subtree that spans these levels: 3 to 5 gives (4^3 - 1) / 3 = 21.
static uint32 TilesOf(uint32 first, uint32 last) {
  return ((1u << (2 * (last - first + 1))) - 1) / 3;
}

bool CQTreeZonesDef<unsigned int>::InitLevels(uint32 levels) {
  m_levels = 0;
  if (levels <= 5 || levels > kMaxQTreeLevels) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  uint32 m = levels < 6 ? levels : 6;
  uint32 low = m >= 4 ? m - 3 : 1;
  // With 10 levels the tiles fall into the ranges 0 to 2, 3 to 5 and 6 to 10.
  m_ranges[0] = {m, levels, TilesOf(m, levels)};
  m_ranges[1] = {low, m - 1, TilesOf(low, m - 1)};
  m_ranges[2] = {0, 0, 1};
  m_ranges[3] = {0, low - 1, TilesOf(0, low - 1)};
  m_largest = 0;
  for (auto& r : m_ranges)
    if (r.tiles > m_largest) m_largest = r.tiles;
  m_levels = levels;
  return true;
}

const CQTreeZonesDef<unsigned int>::TRange& CQTreeZonesDef<unsigned int>::RangeOf(uint32 l) const {
  if (m_ranges[0].first <= l) return m_ranges[0];
  if (m_ranges[3].last < l) return m_ranges[1].first > l ? m_ranges[2] : m_ranges[1];
  return m_ranges[3];
}

uint32 CQTreeZonesDef<unsigned int>::GetZoneKey(uint32 tileId) const { return GetZone(tileId, nullptr); }

uint32 CQTreeZonesDef<unsigned int>::GetZone(uint32 tileId, uint32* indexInZone) const {
  uint32 c, r, l;
  DecodeTileId(tileId, c, r, l);
  const TRange& range = RangeOf(l);
  // A level outside the range (a damaged or foreign tile id) has no place
  // in a zone: index 0, and the shifts stay within the word.
  const bool inRange = l >= range.first && l <= range.last && l - range.first < 15;
  uint32 dl = inRange ? l - range.first : 0;
  if (indexInZone) {
    if (!inRange) {
      *indexInZone = 0;
    } else {
      uint32 mask = (1u << dl) - 1;
      // Deeper levels come first in a zone. In the range 3 to 5, level 5 takes the indexes 0 to
      // 15, level 4 takes 16 to 19 and level 3 takes 20. Column 5, row 2 of level 4 thus gets 0 +
      // 1 + 1 * 16 = 17.
      uint32 above = ((1u << (2 * (range.last - l))) - 1) / 3;
      *indexInZone = ((r & mask) << dl) + (c & mask) + above * (1u << (2 * (dl + 1)));
    }
  }
  return MakeTileId(c >> dl, r >> dl, range.first);
}

uint32 CQTreeZonesDef<unsigned int>::GetTilesPerZone(uint32 zoneId) const {
  uint32 c, r, l;
  DecodeTileId(zoneId, c, r, l);
  return RangeOf(l).tiles;
}

bool CQTreeZones::Init(const CMapBaseValues* mbv) { return mbv && InitLevels(mbv->QTREE_LEVELS); }
