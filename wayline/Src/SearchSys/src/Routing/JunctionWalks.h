// Walks from a junction shared by the turn analysis and the junction
// pictures: round a roundabout (where the route entered the ring, the ring's
// arms with their distances along it), and along two roads that leave a
// junction with the same heading.
#pragma once
#include <vector>

#include "SearchSys/inc/Routing/PRRouting.h"

namespace junctions {

// One link at a junction or a roundabout node.
struct TAGLinkInfo {
  int32 nLinkOffset = -1;
  int32 nTileID = 0;
  // At a junction: the link's heading; on a roundabout: metres along the
  // ring from the entry (negative on the inner side).
  double dValue = 0;
  bool bCarriageway = false, bInnerLinkA = false, bInnerLinkB = false, bRoundabout = false, bOneWay = false;
  bool bNoExit = false, bClosed = false;
  int32 nStep = 0;  // on a roundabout: the node (from 1 after the entry) where the road joins
  bool Inner() const { return bInnerLinkA || bInnerLinkB; }
  bool SameLink(const TAGLinkInfo& o) const { return nLinkOffset == o.nLinkOffset && nTileID == o.nTileID; }
};

// Where the route entered the roundabout that link belongs to: checks that
// the ring closes going forward, then walks it backwards to the road the
// ring was entered by. An entry carriageway (a road that cannot be left onto
// from the ring) lets the walk go on to the next road feeding a node; the
// entrance then lies halfway between the two nodes (its dValue, in metres
// behind the node). On success link names the ring link that starts where
// the entrance joins (once round without a road: link as it was, no
// entrance link). False on a failed read, a link off the ring, a ring that
// does not close, or a backward walk that finds no way on.
bool GetAGRoundaboutEntrance(CRoutingEngine& engine, TLinkPathData& link, TAGLinkInfo& entrance);

// The arms of the roundabout of link, walking once round from where the
// route entered it: each road that joins the ring (not the entrance road),
// with its distance along the ring from the entry in dValue (negative for
// roads on the inner side) and the node it was found at in nStep; an entry
// carriageway pulls the exit carriageway found at the same node halfway
// towards itself. Gives the circumference, negative where traffic drives on
// the left (the ring is driven clockwise); 0.0 on any failure.
double GetAGRoundaboutLinksAndDistance(CRoutingEngine& engine, std::vector<TAGLinkInfo>& list,
                                       const TLinkPathData& link, TAGLinkInfo& entrance);

// Two roads that leave the node where path link L begins with the same
// heading are told apart where they end: angleRoute becomes the route's turn
// at the end of L (onto link L - 1), angleSibling the turn of the only other
// road leaving that node (the route's inbound link aside) onto the only road
// at its far end. False (the angles untouched) when L is the first or the
// last link, a read fails, or either node has not exactly one such road.
bool ResolveCoincidentClippingGeometry(CRoutingEngine& engine, double& angleSibling, double& angleRoute,
                                       const CPathLinkArray& links, int32 L);

}  // namespace junctions
