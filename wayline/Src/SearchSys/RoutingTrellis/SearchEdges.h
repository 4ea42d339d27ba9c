// The edges of the link-labelling search that its helpers exchange: a
// transition out of a settled edge and an edge waiting in a queue.
#pragma once
#include "SearchSys/inc/Common/LinkRecords.h"
#include "SearchSys/inc/Common/RouteEstimates.h"

// A transition from a settled edge into the next link.
struct SEdgeTransition {
  SSetlEdge* from = nullptr;
  const TLinkRoutingData* fromLink = nullptr;
  const TConnectedLink* connection = nullptr;  // the to-link's entry in fromLink
  uint32 toTileId = 0;
  uint32 toLink = 0;  // bit 31: direction bit
  uint8 flags[2] = {0, 0};
};

// An edge waiting in a queue of the search.
struct SQueuedEdge {
  SSetlEdge* predecessor = nullptr;  // null for a search root
  uint32 nTileId = 0;
  uint32 nLink = 0;
  uint32 nCost = 0;   // up to the start of the link in search direction
  uint32 nKey = 0;    // cost plus estimate
  uint16 nFlags = 0;  // 1 restricted access, 2 access restriction, 4 avoided, 8 parent is a ferry
  uint8 nClass = 0;   // road class; 255 - level for upper-level links
};
