// Satellite square keys and their zones. A square key is a uint64
// x | y << 29 | level << 58 (29-bit column and row, 6-bit level). The
// levels form four groups; a zone is one square at its group's first level
// with all its descendants down to the group's last level, and it is kept
// in one zone file, deepest level first.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CSatQTreeZones {
 public:
  struct TGroup {
    uint32 first, last, squares;
  };
  enum : uint32 { kGroups = 4, kMaxLevel = 18 };
  // The square grid's world rectangle in map units: level L has 6 x 2^L
  // columns from the west edge and 3 x 2^L rows from the south edge.
  enum : int64 { kWorldLeft = -18000000, kWorldTop = -9000000, kWorldRight = 18003840, kWorldBottom = 9001920 };
  static constexpr int64 kWorldWidth = kWorldRight - kWorldLeft;
  static constexpr int64 kWorldHeight = kWorldBottom - kWorldTop;

  CSatQTreeZones();

  static uint64 MakeKey(uint32 x, uint32 y, uint32 level) {
    return uint64(x & 0x1FFFFFFF) | uint64(y & 0x1FFFFFFF) << 29 | uint64(level & 63) << 58;
  }
  static void SplitKey(uint64 key, uint32& x, uint32& y, uint32& level) {
    x = uint32(key & 0x1FFFFFFF);
    y = uint32((key >> 29) & 0x1FFFFFFF);
    level = uint32(key >> 58);
  }
  static uint32 LevelOf(uint64 key) { return uint32(key >> 58); }

  // The side of a level's squares in 16.16 map units (0 past the deepest level).
  static int64 SquareSize(uint32 level) {
    return level > kMaxLevel ? 0 : (kWorldWidth * 65536) / (int64(6) << level);
  }
  // The square's rectangle in map units, moved east by offset (0, or minus
  // or plus one world width for the wrapped copies).
  static recti SquareRect(uint64 key, int64 offset);

  // Squares per zone of every group and their largest value.
  void ComputeZoneSizes();
  // The group of a level: 0 for 13 and deeper, 3 up to 2, 2 below 7, else 1.
  static uint32 GroupOf(uint32 level);
  const TGroup& Group(uint32 i) const { return m_groups[i < kGroups ? i : 0]; }
  uint32 GetLargestZone() const { return m_nLargest; }
  // The zone key of a square and its index inside the zone; false for a
  // level deeper than the last group's.
  bool GetZoneKey(uint64 key, uint64& zone, uint32& index) const;
  // Squares of the zone's group.
  uint32 SquaresPerZone(uint64 zone) const { return Group(GroupOf(LevelOf(zone))).squares; }

 private:
  TGroup m_groups[kGroups];
  uint32 m_nLargest = 0;
};
