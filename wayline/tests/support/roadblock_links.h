// The links of the user's roadblocks as the online route request carries
// them: 8 bytes each, little-endian, (tile << 32) | (link offset << 1) |
// direction; and a route's path link keyed the same way.
#pragma once
#include <set>

#include "Engine/MapOverlay/Traffic/UserRoadblocks.h"
#include "Platform/Streams/MemStream.h"
#include "SearchSys/inc/Routing/PathArrays.h"

namespace wayline_test {

inline std::set<uint64> RoadblockLinkKeys(CUserRoadblocks& blocks) {
  tq7PBinMem out;
  blocks.WriteRoadblockLinks(out);
  out.SeekToBegin();
  std::set<uint64> keys;
  uint8 b[8];
  while (out.Read(b, 8) == 8) {
    uint64 key = 0;
    for (int i = 7; i >= 0; --i) key = key << 8 | b[i];
    keys.insert(key);
  }
  return keys;
}

inline uint64 PathLinkKey(const TLinkPathData& l) {
  return (uint64(uint32(l.m_nTileID)) << 32) | (uint32(l.m_nLinkOffset) << 1) | ((l.m_nLinkFlags >> 1) & 1u);
}

}  // namespace wayline_test
