// Shared state and helpers of the bidirectional search and its tracing.
#pragma once
#include "SearchSys/inc/Routing/PRRouting.h"

namespace routing_search {
// Manoeuvres of several links one side keeps track of at a time.
const uint32 kSEARCH_MAX_CHAINS = 32;
// Slots of each table whose filling is listed for emptying them again
// (a search filling more empties the whole table).
const uint32 kSEARCH_FILLED_ROOM = 12288;
// A stored reference: negative values name a second entry of the link.
inline int64 Plain(int64 ref) { return ref < 0 ? ~ref : ref; }
inline int64 IdOf(const TLinkRoutingData& r) { return (int64(r.nTileId) << 32) | r.dwLinkOffset; }
// Side (0 start node, 1 end node) at which id is among the connected links of r; -1 when not.
inline int32 ConnectedSide(const TLinkRoutingData& r, int64 id) {
  id = Plain(id);
  for (uint32 i = 0; i < r.arrConnected.size(); ++i)
    if (Plain(r.arrConnected[i].nLinkId) == id) return i < r.nConnectedAtStart ? 0 : 1;
  return -1;
}
}  // namespace routing_search

// The state of one leg's search.
struct CRoutingEngine::TSearch {
  // A manoeuvre of several links whose entry link this side has expanded
  // from the entry's target: refused when the side goes on to its first link.
  struct TChain {
    int64 first, entryLink, target;
    int32 links;  // first link to entry link, both counted
  };
  struct TSide {
    CLinkPQ pq;
    CRoutingHashTable table;
    uint32 popped[4];
    bool cut3, cut2, cut1;
    uint32 ufCount;
    int64 ufLength;
    int32 minDist, minUFDist;
    TChain chains[routing_search::kSEARCH_MAX_CHAINS];
    uint32 nChains;
    void RememberChain(int64 first, int64 entryLink, int64 target, int32 links);
  };
  TSide side[2];
  TWayPoint* wp[2];
  int64 wpId[2];
  uint32 wpTile[2];
  int32 fromPrio[2], toPrio[2];
  uint8 allowed[2];   // allowed direction on the waypoint's link: 0 both, 1 along, 2 against
  // The waypoint stands at the link's start (index 0) or end node (1): the
  // node's other links are reached there whatever the link's one-way state.
  bool atNode[2][2];
  bool startRule, destRule;
  bool longRoute;
  uint32 limit3, limit2, limit1, ufDensityCount, longDivisor;
  uint32 mu;
  bool met, reached;
  int64 meetFwd, meetBwd;  // meeting link, seek positions
  int32 reachedSide;
  int32 nUFLev;
  int32 corridor;
  bool corridorOn;
  // Tiles spanned by the two waypoints' tiles, one more on every side
  // (valid false: the reader gives no grid positions).
  bool rectValid;
  int32 rectLeft, rectTop, rectRight, rectBottom;
  int32 tileKm;  // metric distance between the two waypoints' tiles
  int32 maxProgress;
  int32 leg;
  int32 pass;
  bool destAdjacentBlocked;
  TLinkInfo* expandedInfo = nullptr;  // table entry of the link being expanded
  // Both tables held only empty slots when the pass began, apart from the
  // slots their lists name.
  bool tablesEmptied = false;
  TLinkRoutingData* rec;  // expanded, neighbour, restriction, spare
};

