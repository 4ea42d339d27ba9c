// Points-of-interest blocks of a tile as the map stores them, for tests
// that write them into a tile of the writer's town (TownOptions::nodeBlocks).
#pragma once
#include <map>
#include <vector>

#include "support/mapwriter/MapWriter.h"

namespace wayline_test {

using mapwriter::Bytes;

struct PoiSpec {
  uint32 x = 0, y = 0;
  int category = -1, category2 = -1;
  uint32 name = 0;
  std::vector<uint32> further;
  uint32 value = 0;   // classes 11 and 12: shifted past the second-position bit
  bool second = false;
  uint16 a = 0, b = 0;  // second position codes
};

inline PoiSpec At(uint32 x, uint32 y, int category = -1) {
  PoiSpec p;
  p.x = x;
  p.y = y;
  p.category = category;
  return p;
}

inline Bytes PoiRecord(uint8 cls, const PoiSpec& p) {
  Bytes out;
  mapwriter::PutShort(out, uint16(p.x << 1 | (p.category >= 0)));
  mapwriter::PutShort(out, uint16(p.y << 1 | (p.category2 >= 0)));
  if (p.category >= 0) mapwriter::PutU8(out, uint8(p.category));
  if (p.category2 >= 0) mapwriter::PutU8(out, uint8(p.category2));
  mapwriter::PutCompactU(out, p.name << 2 | uint32(p.further.size()));
  for (uint32 f : p.further) mapwriter::PutCompactU(out, f);
  const bool place = cls == 11 || cls == 12;
  mapwriter::PutShort(out, uint16(place ? (p.value << 1 | p.second) : p.value));
  if (place && p.second) {
    mapwriter::PutShort(out, p.a);
    mapwriter::PutShort(out, p.b);
  }
  return out;
}

// A block of records per class (classes not given have none).
inline Bytes PoiBlock(const std::map<uint8, std::vector<PoiSpec>>& classes) {
  Bytes out;
  for (uint8 cls = 0; cls <= 12; ++cls) {
    auto it = classes.find(cls);
    const size_t n = it == classes.end() ? 0 : it->second.size();
    mapwriter::PutShort(out, uint16(n));
    for (size_t i = 0; i < n; ++i) {
      const Bytes r = PoiRecord(cls, it->second[i]);
      out.insert(out.end(), r.begin(), r.end());
    }
  }
  return out;
}

}  // namespace wayline_test
