// What the alternative-route generator reads of the route search: the
// settled-edge records and their table, and the meeting-edge collector's
// candidate list. The route search replaces this file with its own headers.
#pragma once
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

struct SSetlEdgeExt;

// A settled edge: its key, a link (an inline parent or the extension
// record) and flags: bits 0-23 a cost, 24 extension, 25 forward data inline,
// 26 backward data inline, 27 on a route already produced.
struct SSetlEdge {
  enum : uint32 {
    eCostMask = 0xFFFFFFu,
    eExtension = 1u << 24,
    eForwardInline = 1u << 25,
    eBackwardInline = 1u << 26,
    eCostFlags = 0x8000000u,
  };
  uint32 key0 = 0;
  uint32 key1 = 0xFFFFFFFFu;  // all ones: an empty slot
  union {
    SSetlEdge* parent;
    SSetlEdgeExt* extension;
  } link = {nullptr};
  uint32 flags = 0;
};

struct SSetlEdgeExt {
  SSetlEdge* forwardParent;
  SSetlEdge* backwardParent;
  uint32 forwardCost, backwardCost, ownCost;
};

// One core of the settled-edge table: open addressing over `count` slots.
struct CRutHTCore {
  SSetlEdge* slots;
  uint32 count;
};

struct CRutHashTable {
  CRutHTCore* cores;
  uint32 coreCount;
};

// A meeting of the two searches: the edge's key and the cost of the whole route through it.
struct SMeetEdge {
  uint32 key0, key1, cost;
};

class CRoutingDjkMeetCollector {
 public:
  tq7std::deque<SMeetEdge> candidates;
};
