// Selective merging of two landmark graphs and the head pose from two model nodes.

#include <cmath>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "vlf_Graphs.h"
#include "vlf_Init.h"
#include "vlf_Records.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VlfGraphsTest : public testing::Test
	{
	protected:
		void SetUp() override { vlf_init(); }
	};

	struct Node
	{
		int32 id;
		float x, y, z;
	};

	egp_SpatialGraph graphOf( std::initializer_list< Node > nodesA, float matScaleA = 1.0f )
	{
		egp_SpatialGraph gL;
		for( const Node& nL : nodesA )
		{
			egp_SpatialNode& sL = static_cast< egp_SpatialNode& >( gL.addNode() );
			sL.idE = nL.id;
			sL.posE = ets_Float3DVec( nL.x, nL.y, nL.z );
		}
		gL.principalMatE = ets_Float3DMat( matScaleA, 0, 0, 0, matScaleA, 0, 0, 0, matScaleA );
		return gL;
	}

	std::vector< Node > nodesOf( const egp_SpatialGraph& gA )
	{
		std::vector< Node > nL;
		for( int32 iL = 0; iL < gA.nodeCount(); iL++ ) nL.push_back( { gA.node( iL ).idE, gA.node( iL ).posE.x, gA.node( iL ).posE.y, gA.node( iL ).posE.z } );
		return nL;
	}

	// Compares exactly, which works because the merged positions in the test are small whole
	// numbers. Both operators stand in Node's own namespace, where the vector comparison and the
	// test output look them up.
	bool operator==( const Node& aA, const Node& bA ) { return aA.id == bA.id && aA.x == bA.x && aA.y == bA.y && aA.z == bA.z; }
	std::ostream& operator<<( std::ostream& oA, const Node& nA ) { return oA << nA.id << ":(" << nA.x << "," << nA.y << "," << nA.z << ")"; }

	ebs_IntArr ids( std::initializer_list< int32 > idsA )
	{
		ebs_IntArr aL;
		for( int32 iL : idsA ) aL.append( iL );
		return aL;
	}

	/** a non-planar face model: eyes, nose base and tip (2 -> 3 points along z), mouth */
	egp_SpatialGraph model()
	{
		// Nodes 2 and 3 share x and y and differ by 2 in z, so the line between them is the z
		// axis, which the pose test relies on.
		return graphOf( { { 0, -3, -2, 0 }, { 1, 3, -2, 0 }, { 2, 0, 1, 0 }, { 3, 0, 1, 2 }, { 4, 0, 4, -0.5f } } );
	}

	/** the model turned about y by thetaA, scaled by 2 and moved */
	egp_SpatialGraph turned( const egp_SpatialGraph& gA, double thetaA )
	{
		egp_SpatialGraph oL = gA;
		for( int32 iL = 0; iL < oL.nodeCount(); iL++ )
		{
			// Read from gA, the graph before the move. At angle 0 node 3 at ( 0, 1, 2 ) goes to (
			// 2 x 0 + 50, 2 x 1 + 40, 2 x 2 + 7 ) = ( 50, 42, 11 ).
			const ets_Float3DVec pL = gA.node( iL ).posE;
			oL.setNodePos( iL, ets_Float3DVec( float( 2 * ( std::cos( thetaA ) * pL.x + std::sin( thetaA ) * pL.z ) + 50 ), 2 * pL.y + 40,
			                                   float( 2 * ( -std::sin( thetaA ) * pL.x + std::cos( thetaA ) * pL.z ) + 7 ) ) );
		}
		return oL;
	}
}

TEST_F( VlfGraphsTest, MergerTakesTheChosenNodesAndBlendsTheSharedOnes )
{
	const egp_SpatialGraph g1L = graphOf( { { 1, 0, 0, 0 }, { 2, 2, 0, 0 }, { 3, 4, 4, 0 } }, 1.0f );
	const egp_SpatialGraph g2L = graphOf( { { 2, 4, 2, 0 }, { 3, 8, 8, 2 }, { 5, 1, 1, 1 } }, 3.0f );
	struct Case
	{
		// ids1 picks nodes from the first graph, ids2 from the second. In the second case id 2 is
		// picked from both and lands halfway between ( 2, 0, 0 ) and ( 4, 2, 0 ) at ( 3, 1, 0 ),
		// while id 3 is picked from the first alone and keeps that position although both graphs
		// have it.
		ebs_IntArr ids1, ids2;
		// Balance 0 takes the first graph and 1 the second, with a linear blend between. The
		// matrices have 1 and 3 on the diagonal, so 0.25 gives 0.75 x 1 + 0.25 x 3 = 1.5.
		float matBalance, nodeBalance;
		std::vector< Node > nodes;
		float matDiagonal;
	} casesL[] = {
		{ ids( {} ), ids( {} ), 0.25f, 0.5f, {}, 1.5f }, // no nodes, still the blended matrix
		{ ids( { 3, 1, 2 } ), ids( { 2, 5 } ), 0.0f, 0.5f, { { 1, 0, 0, 0 }, { 2, 3, 1, 0 }, { 3, 4, 4, 0 }, { 5, 1, 1, 1 } }, 1.0f },
		{ ids( { 2 } ), ids( { 2, 3 } ), 1.0f, 0.0f, { { 2, 2, 0, 0 }, { 3, 8, 8, 2 } }, 3.0f },
		{ ids( { 9 } ), ids( { 5 } ), 0.5f, 0.5f, { { 5, 1, 1, 1 } }, 2.0f }, // ids missing from a graph are skipped
	};
	for( const Case& cL : casesL )
	{
		vlf_SelectiveGraphMerger mL;
		mL.idArr1E = cL.ids1;
		mL.idArr2E = cL.ids2;
		mL.matBalanceE = cL.matBalance;
		mL.nodeBalanceE = cL.nodeBalance;
		egp_SpatialGraph outL = mL.merge( g1L, g2L );
		EXPECT_EQ( nodesOf( outL ), cL.nodes ) << cL.matBalance << " " << cL.nodeBalance;
		EXPECT_FLOAT_EQ( outL.principalMatE.a22, cL.matDiagonal );
		EXPECT_FLOAT_EQ( outL.principalMatE.a12, 0.0f );
		// merging into the first input gives the same
		egp_SpatialGraph intoL = g1L;
		// The output is also the first input, so merge must not clear it before the nodes are
		// read.
		mL.merge( intoL, g2L, intoL );
		EXPECT_EQ( nodesOf( intoL ), cL.nodes );
	}

	vlf_SelectiveGraphMerger mL;
	mL.idArr1E = ids( { 1, 2 } );
	mL.nodeBalanceE = 0.25f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vlf_SelectiveGraphMerger backL = fromData< vlf_SelectiveGraphMerger >( toText( mL, typeL ), typeL );
		EXPECT_EQ( toText( backL ), toText( mL ) );
	}
	// every text field is optional
	vlf_SelectiveGraphMerger partL = fromData< vlf_SelectiveGraphMerger >( "vlf_SelectiveGraphMerger 1.00 node balance = 0.75" );
	EXPECT_FLOAT_EQ( partL.nodeBalanceE, 0.75f );
	EXPECT_FLOAT_EQ( partL.matBalanceE, 0.0f );
	EXPECT_EQ( partL.idArr1E.size(), 0 );
}

TEST_F( VlfGraphsTest, PoseComesFromTheDirectionBetweenTwoModelNodes )
{
	vlf_TwoPointPoseEstimator eL;
	eL.graph1E = model();
	eL.graph2E = model();
	eL.id1E = 2; // nose base
	eL.id2E = 3; // nose tip: the direction is the model's z axis
	const double pi = std::acos( -1.0 );
	for( double degL : { 0.0, 30.0, -20.0 } )
	{
		const double tL = degL * pi / 180.0;
		ets_Float3DMat mL;
		eL.process( turned( model(), tL ), mL );
		// d = ( sin t, 0, cos t ): rows ( 0, 1, 0 ) x d, d x ( 1, 0, 0 ) and d
		const double wantL[ 9 ] = { std::cos( tL ), 0, -std::sin( tL ), 0, std::cos( tL ), 0, std::sin( tL ), 0, std::cos( tL ) };
		// Listed row by row to match wantL. The second row has length cos t, 0.866 at 30 degrees,
		// because the cross products are expected without normalising. The scale of 2 and the
		// shift of the turned graph must leave no trace.
		const float gotL[ 9 ] = { mL.a11, mL.a12, mL.a13, mL.a21, mL.a22, mL.a23, mL.a31, mL.a32, mL.a33 };
		for( int32 iL = 0; iL < 9; iL++ ) EXPECT_NEAR( gotL[ iL ], wantL[ iL ], 2e-3 ) << degL << " @" << iL;
	}

	// spheric z: the depth comes from the model distance; none left when the image distance exceeds it
	vlf_TwoPointPoseEstimator flatL;
	flatL.graph1E = model();
	egp_SpatialGraph shiftedL = model();
	for( int32 iL = 0; iL < shiftedL.nodeCount(); iL++ ) shiftedL.setNodePos( iL, shiftedL.node( iL ).posE + ets_Float3DVec( -6, 0, 0 ) );
	flatL.graph2E = shiftedL; // its node 1 lies where node 0 of the first model lies: distance 0
	flatL.id1E = 0;
	flatL.id2E = 1;
	flatL.sphericZCorrectionE = true;
	ets_Float3DMat mL;
	flatL.process( turned( model(), 0.0 ), mL );
	// Nodes 0 and 1 of the input graph lie 2 x 6 = 12 apart in x against a model distance of 0, so
	// d is ( 1, 0, 0 ). The third row is d itself and the first, ( 0, 1, 0 ) x d, is ( 0, 0, -1 ).
	EXPECT_NEAR( mL.a31, 1.0f, 1e-4 );
	EXPECT_NEAR( mL.a33, 0.0f, 1e-4 );
	EXPECT_NEAR( mL.a13, -1.0f, 1e-4 );

	vlf_TwoPointPoseEstimator missingL;
	EXPECT_NE( errorOf( [ & ] { missingL.process( model(), mL ); } ).find( ":\nmissing or incorrect graph 1" ), std::string::npos );
	missingL.graph1E = model();
	// An object of the wrong class is reported like a missing graph. The graphs are tested before
	// the nodes, so each step here settles one complaint to reach the next.
	missingL.graph2E = vlf_Specs();
	EXPECT_NE( errorOf( [ & ] { missingL.process( model(), mL ); } ).find( ":\nmissing or incorrect graph 2" ), std::string::npos );
	missingL.graph2E = model();
	missingL.id2E = 42;
	EXPECT_NE( errorOf( [ & ] { missingL.process( model(), mL ); } ).find( ":\nnode 42 of graph 2 missing" ), std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vlf_TwoPointPoseEstimator backL = fromData< vlf_TwoPointPoseEstimator >( toText( eL, typeL ), typeL );
		EXPECT_EQ( toText( backL ), toText( eL ) );
		ets_Float3DMat aL, bL;
		// At 0.3 rad a13 is about -0.296, a value that depends on the graphs and ids read back.
		backL.process( turned( model(), 0.3 ), aL );
		eL.process( turned( model(), 0.3 ), bL );
		EXPECT_FLOAT_EQ( aL.a13, bL.a13 );
	}
}
