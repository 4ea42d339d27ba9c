// Writers of the traffic records the tests store and feed: upper-level (UF)
// and roadblock (RB) routing records, with their uint32 length and value.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Files/CompactInt.h"
#include "Platform/Streams/MemStream.h"

namespace traffic_test {

inline std::string Bytes(tq7PBinMem& m) {
  return std::string(reinterpret_cast<const char*>(m.GetData()), size_t(m.GetSize()));
}

inline std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

// The record around a body: uint32 length (of value and body), uint32 value.
inline std::string Record(const std::string& body, uint32_t value = 0x1234) {
  return U32(uint32_t(body.size() + 4)) + U32(value) + body;
}

// One link of an upper-level record: speeds against (bit 0, link key id * 2
// + 1) and along (bit 1, id * 2); -1 for none.
struct UFLink {
  uint32_t id;
  int against, along;
};

// An upper-level body: uint16 count, per link compact(delta << 2 | bits)
// then the speeds (against first).
inline std::string UFBody(const std::vector<UFLink>& links) {
  tq7PBinMem m;
  m.WriteUInt16(uint16_t(links.size()));
  uint32_t last = 0;
  for (const UFLink& l : links) {
    const uint32_t bits = (l.against >= 0 ? 1u : 0u) | (l.along >= 0 ? 2u : 0u);
    TQ7WriteCompactInt(m, int32(((l.id - last) << 2) | bits), false);
    last = l.id;
    if (l.against >= 0) m.WriteUInt8(uint8_t(l.against));
    if (l.along >= 0) m.WriteUInt8(uint8_t(l.along));
  }
  return Bytes(m);
}

// A roadblock group: a tile key and its links {id, bits} (bit 0 blocks id * 2
// + 1, bit 1 id * 2), ascending ids.
struct RBGroup {
  uint32_t tile;
  std::vector<std::pair<uint32_t, uint32_t>> links;
};

// A roadblock body: uint16 group count; the first tile key as a uint32, the
// others as compact3 deltas; uint16 link count, compact(delta << 2 | bits).
inline std::string RBBody(const std::vector<RBGroup>& groups) {
  tq7PBinMem m;
  m.WriteUInt16(uint16_t(groups.size()));
  uint32_t lastTile = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g == 0)
      m.WriteUInt32(groups[g].tile);
    else
      TQ7WriteCompactInt3(m, int32(groups[g].tile - lastTile), false);
    lastTile = groups[g].tile;
    m.WriteUInt16(uint16_t(groups[g].links.size()));
    uint32_t last = 0;
    for (const auto& l : groups[g].links) {
      TQ7WriteCompactInt(m, int32(((l.first - last) << 2) | l.second), false);
      last = l.first;
    }
  }
  return Bytes(m);
}

}  // namespace traffic_test
