// The maps route calculation reads the traffic of links from: links keyed
// {tile key, link key} (link key = link id * 2 + direction) with {id, value}
// entries, and event infos keyed on the event id. Their nodes come from a
// block allocator.
#pragma once
#include "Platform/TQ7Types.h"
#include "Engine/MapOverlay/Traffic/BlockAllocator.h"

struct TTrafficLinkKey {
  uint32 tile;
  uint32 link;
  bool operator<(const TTrafficLinkKey& o) const { return tile != o.tile ? tile < o.tile : link < o.link; }
  bool operator==(const TTrafficLinkKey& o) const { return tile == o.tile && link == o.link; }
};

// id: event, flow or roadblock id; value: a speed or a roadblock value.
struct TTrafficLinkValue {
  uint32 id;
  uint32 value;
};

typedef TBlockMap<TTrafficLinkKey, TTrafficLinkValue> TTrafficLinkMap;
// Event id to {code: bits 0-15, type: bits 16-23, class: bits 24-31}.
typedef TBlockMap<uint32, uint32> TTrafficEventMap;

inline uint32 PackTrafficEventInfo(uint32 code, uint32 type, uint32 cls) {
  return (code & 0xFFFFu) | ((type & 0xFFu) << 16) | ((cls & 0xFFu) << 24);
}
inline uint32 TrafficEventCode(uint32 info) { return info & 0xFFFFu; }
inline uint32 TrafficEventType(uint32 info) { return (info >> 16) & 0xFFu; }
inline uint32 TrafficEventClass(uint32 info) { return info >> 24; }
