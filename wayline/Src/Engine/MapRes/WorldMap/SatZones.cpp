/*
 * Maps a square key to the zone that holds it and to its index there, using level groups whose
 * sizes the constructor computes, and turns a key into a world rectangle.
 */
#include "Engine/MapRes/WorldMap/SatZones.h"

CSatQTreeZones::CSatQTreeZones() : m_groups{{13, 18, 0}, {7, 12, 0}, {3, 6, 0}, {0, 2, 0}} { ComputeZoneSizes(); }

void CSatQTreeZones::ComputeZoneSizes() {
  m_nLargest = 0;
  for (TGroup& g : m_groups) {
    g.squares = uint32(((uint64(1) << (2 * (g.last - g.first + 1))) - 1) / 3);
    if (g.squares > m_nLargest) m_nLargest = g.squares;
  }
}

uint32 CSatQTreeZones::GroupOf(uint32 level) {
  if (level >= 13) return 0;
  if (level <= 2) return 3;
  return level < 7 ? 2 : 1;
}

bool CSatQTreeZones::GetZoneKey(uint64 key, uint64& zone, uint32& index) const {
  uint32 x, y, level;
  SplitKey(key, x, y, level);
  const TGroup& g = m_groups[GroupOf(level)];
  if (level > g.last) return false;
  const uint32 d = level - g.first;
  const uint32 m = (1u << d) - 1;
  zone = MakeKey(x >> d, y >> d, g.first);
  const uint32 coarser = uint32(((uint64(1) << (2 * (g.last - level))) - 1) / 3);
  // Deeper levels come first. In group 13 to 18, level 18 takes 0 to 1023, level 17 starts at 1 *
  // 4^5 = 1024, and the zone square itself gets 341 * 4 = 1364, the last of 1365.
  index = coarser * (1u << (2 * (d + 1))) + ((y & m) << d) + (x & m);
  return true;
}

recti CSatQTreeZones::SquareRect(uint64 key, int64 offset) {
  uint32 x, y, level;
  SplitKey(key, x, y, level);
  const int64 s = SquareSize(level);
  auto edge = [s](uint32 n) { return (s * int64(n) + 32768) >> 16; };
  return recti(int32(edge(x) + kWorldLeft + offset), int32(edge(y) + kWorldTop), int32(edge(x + 1) + kWorldLeft + offset),
               int32(edge(y + 1) + kWorldTop));
}
