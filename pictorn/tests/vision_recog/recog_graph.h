#ifndef RECOG_GRAPH_H
#define RECOG_GRAPH_H

#include <initializer_list>
#include <utility>

#include "egp_SpatialGraph.h"

/** a graph of the (id, position) nodes in list order */
inline egp_SpatialGraph rft_graph( std::initializer_list< std::pair< int32, ets_Float2DVec > > nodesA )
{
	egp_SpatialGraph gL;
	for( const auto& nL : nodesA )
	{
		egp_SpatialNode& sL = static_cast< egp_SpatialNode& >( gL.addNode() );
		sL.idE = nL.first;
		sL.posE = ets_Float3DVec( nL.second.x, nL.second.y, 0 );
	}
	return gL;
}

#endif
