#ifndef VDE_NODESEARCH_H
#define VDE_NODESEARCH_H

#include "ebs_Arrays.h"
#include "ege_Cluster2D.h"
#include "egp_SpatialGraph.h"
#include "ets_Alts.h"

/** The frame of a landmark search around a graph: the input graph aligned onto the reference
 *  graph, the node positions the reference expects there, and the work image that holds them
 *  with the search margins. */
struct vde_NodeSearchFrame
{
	/** image pixels to work-image pixels */
	ets_Float2DAlt alt;
	/** the expected node positions in the work image */
	ege_Cluster2D expected;
	/** the reference graph laid onto the input, in the work image */
	egp_SpatialGraph graph;
	int32 width = 0;
	int32 height = 0;
};

/** every node of the graph moved through the map (depth kept) */
void vde_mapNodes( egp_SpatialGraph& graphA, const ets_VectorMap2D& mapA );

/** the frame for the nodes (reference-graph coordinates) of refA on inA; the work image spans
 *  the expected positions with marginXA and marginYA on every side; sigA leads the error of a
 *  region too large for a work image */
vde_NodeSearchFrame vde_nodeSearchFrame( const egp_SpatialGraph& inA, const egp_SpatialGraph& refA, const ege_Cluster2D& nodesA, float marginXA,
                                         float marginYA, const char* sigA );

/** The found positions turned into the frame's graph, back in image pixels, and the search's
 *  confidence: with outlierDistanceA > 0 the finds farther than it from the rigid motion of the
 *  expected positions lose their activity (-1); the graph follows the finds (all of them, the
 *  undetected at their expected place, when resetUndetectedA; else the better half and every
 *  responding one); with keepInputNodesA the input nodes the graph lacks are added. The
 *  confidence is the share of responding nodes less what their mean activity lacks of 1. */
float vde_followNodes( vde_NodeSearchFrame& frameA, ege_Cluster2D& foundA, ebs_FloatArr& actA, float outlierDistanceA, bool resetUndetectedA,
                       const egp_SpatialGraph& inA, bool keepInputNodesA );

#endif
