/*
 * Sets up a landmark search around a graph and turns the finds back into a graph.
 * vde_nodeSearchFrame aligns the input onto the reference, warps the reference onto it and shifts
 * the result so that the search region starts at the origin of a work image. With found positions
 * and activities in work-image pixels, vde_followNodes then bends the frame's graph after the
 * finds and takes it back to image pixels. That step rewrites frameA.graph, so a frame serves one
 * such call.
 */
#include "vde_NodeSearch.h"

#include <algorithm>
#include <cfloat>
#include <numeric>
#include <vector>

#include "ege_RBFMap.h"
#include "egp_Alignment.h"
#include "ert_Error.h"

void vde_mapNodes( egp_SpatialGraph& gA, const ets_VectorMap2D& mA )
{
	for( int32 iL = 0; iL < gA.nodeCount(); iL++ )
	{
		const ets_Float3DVec pL = gA.node( iL ).posE;
		ets_Float2DVec qL;
		mA.map( ets_Float2DVec( pL.x, pL.y ), qL );
		gA.setNodePos( iL, ets_Float3DVec( qL.x, qL.y, pL.z ) );
	}
}

vde_NodeSearchFrame vde_nodeSearchFrame( const egp_SpatialGraph& inA, const egp_SpatialGraph& refA, const ege_Cluster2D& nodesA, float mxA, float myA,
                                         const char* sigA )
{
	// the input in the reference frame, the expected positions through the warp of the reference onto it
	vde_NodeSearchFrame fL;
	fL.alt = egp_alt( inA, refA, ets_RIGID_MIRROR );
	egp_SpatialGraph workL = inA;
	vde_mapNodes( workL, fL.alt );
	const ege_RBFMap2D rbfL = egp_rbfMap2D( refA, workL, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	rbfL.map( nodesA, fL.expected );
	fL.graph = refA;
	vde_mapNodes( fL.graph, rbfL );

	// the search region and its work image
	const int32 nL = fL.expected.size();
	float x0L = FLT_MAX, y0L = FLT_MAX, x1L = -FLT_MAX, y1L = -FLT_MAX;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		x0L = std::min( x0L, fL.expected[ iL ].x );
		y0L = std::min( y0L, fL.expected[ iL ].y );
		x1L = std::max( x1L, fL.expected[ iL ].x );
		y1L = std::max( y1L, fL.expected[ iL ].y );
	}
	x0L -= mxA, x1L += mxA, y0L -= myA, y1L += myA;
	// a graph spread far apart would ask for a huge work image
	const float spanL = std::max( x1L - x0L, y1L - y0L );
	// The negated comparison also throws when spanL is NaN.
	if( !( spanL < 16384.0f ) ) throw ert_Error( "%s:\nthe search region of %g pixels is too large", sigA, double( spanL ) );
	const ets_Float2DVec cornerL( x0L, y0L );
	// expected, graph and alt have to lose the same corner, or the finds could not be taken back
	// through alt. With expected x from 10 to 110 and a margin of 20 the corner is -10, the width
	// 140, and the node at 10 lands at 20.
	for( int32 iL = 0; iL < nL; iL++ ) fL.expected[ iL ] = fL.expected[ iL ] - cornerL;
	vde_mapNodes( fL.graph, ets_Float2DAlt( ets_Float2DVec( -x0L, -y0L ), ets_Float2DMat( 1, 0, 0, 1 ) ) );
	fL.alt.vec = fL.alt.vec - cornerL;
	fL.width = int32( x1L - x0L );
	fL.height = int32( y1L - y0L );
	return fL;
}

float vde_followNodes( vde_NodeSearchFrame& frameA, ege_Cluster2D& foundA, ebs_FloatArr& actA, float outlierDistanceA, bool resetUndetectedA,
                       const egp_SpatialGraph& inA, bool keepInputNodesA )
{
	const ege_Cluster2D& expectedL = frameA.expected;
	const int32 nL = expectedL.size();
	if( outlierDistanceA > 0.0f )
	{
		// The fit takes in the whole of foundA, nodes with negative activity included.
		const ets_Float2DAlt bL = expectedL.alt( foundA, ets_RIGID_MIRROR );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const ets_Float2DVec dL = foundA[ iL ] - bL * expectedL[ iL ];
			if( double( dL.x ) * dL.x + double( dL.y ) * dL.y > double( outlierDistanceA ) * outlierDistanceA ) actA[ iL ] = -1.0f;
		}
	}

	// the nodes the warp follows
	ege_Cluster2D srcL, dstL;
	if( resetUndetectedA )
	{
		for( int32 iL = 0; iL < nL; iL++ )
			if( actA[ iL ] < 0.0f ) foundA[ iL ] = expectedL[ iL ];
		srcL = expectedL;
		dstL = foundA;
	}
	else
	{
		std::vector< int32 > orderL( static_cast< size_t >( nL ) );
		std::iota( orderL.begin(), orderL.end(), 0 );
		std::stable_sort( orderL.begin(), orderL.end(), [ & ]( int32 aA, int32 bA ) { return actA[ aA ] > actA[ bA ]; } );
		// Five nodes with activities 0.9, 0.4, -1, 0.7, -1 start at kL = 2 and the loop moves it
		// to 3, so nodes 0, 3 and 1 lead the warp.
		int32 kL = nL / 2;
		while( kL < nL && actA[ orderL[ size_t( kL ) ] ] >= 0.0f ) kL++;
		for( int32 jL = 0; jL < kL; jL++ )
		{
			srcL.append( expectedL[ orderL[ size_t( jL ) ] ] );
			dstL.append( foundA[ orderL[ size_t( jL ) ] ] );
		}
	}

	// quality: the share of responding nodes, less what their mean activity lacks of 1
	int32 mL = 0;
	double sumL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ )
		if( actA[ iL ] >= 0.0f )
		{
			mL++;
			sumL += actA[ iL ];
		}
	const double meanL = mL > 0 ? sumL / mL : 1.0;
	// Eight of ten nodes responding with a mean of 0.6 give ( 8 - 0.4 ) / 10 = 0.76; with none
	// responding meanL is 1 and the result 0.
	const float qualityL = nL > 0 ? float( ( double( mL ) - ( 1.0 - meanL ) ) / double( nL ) ) : 0.0f;

	if( srcL.size() > 0 )
	{
		ege_RBFMap2D moveL;
		moveL.type( ege_RBF_LINEAR );
		moveL.altType( ets_RIGID_MIRROR );
		moveL.srcCluster( srcL, true );
		moveL.dstCluster( dstL, true );
		moveL.init();
		vde_mapNodes( frameA.graph, moveL );
	}
	// moveL works in work-image pixels, so it has to run before the inverse of alt.
	ets_Float2DAlt invL = frameA.alt;
	invL.invert();
	vde_mapNodes( frameA.graph, invL );

	if( keepInputNodesA )
		for( int32 iL = 0; iL < inA.nodeCount(); iL++ )
		{
			bool hasL = false;
			// The node count grows with the additions, so an id that occurs twice in inA is added
			// once.
			for( int32 jL = 0; jL < frameA.graph.nodeCount() && !hasL; jL++ ) hasL = frameA.graph.node( jL ).idE == inA.node( iL ).idE;
			if( hasL ) continue;
			egp_SpatialNode& newL = static_cast< egp_SpatialNode& >( frameA.graph.addNode() );
			newL = inA.node( iL );
		}
	return qualityL;
}
