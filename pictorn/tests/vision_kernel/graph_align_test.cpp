// Graphs paired by node id: alignment, pose, warps, similarity, the least-squares matrix,
// warping like a reference pair, and the metric / rigid-fit / map services.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "egp_Alignment.h"
#include "egp_Init.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class GraphAlignTest : public InitAllTest
	{
	};

	// The default group has just the top bit set; tests that select nodes by group give their own
	// bits.
	struct Node { int32 idE; float xE, yE, zE; uint32 bitsE = 0x80000000u; };

	// Nodes keep the order of the list, so list position is node index, while idE is independent
	// of it. The cast relies on the graph creating egp_SpatialNode objects behind the base
	// reference that addNode() returns.
	egp_SpatialGraph graph( std::initializer_list< Node > nodesA )
	{
		egp_SpatialGraph gL;
		for( const Node& nL : nodesA )
		{
			egp_SpatialNode& sL = static_cast< egp_SpatialNode& >( gL.addNode() );
			sL.idE = nL.idE;
			sL.posE = ets_Float3DVec( nL.xE, nL.yE, nL.zE );
			sL.groupBFE = nL.bitsE;
		}
		return gL;
	}

	// every node of gA through x' = m x + t (2D part only; z kept)
	egp_SpatialGraph moved( const egp_SpatialGraph& gA, float m11A, float m12A, float m21A, float m22A, float txA, float tyA )
	{
		egp_SpatialGraph rL( gA );
		for( int32 iL = 0; iL < rL.nodeCount(); iL++ )
		{
			// pL refers into the copied graph. The new vector is complete before it is assigned,
			// so the y row still sees the old x. Ids and group bits are kept, so the result still
			// pairs with gA.
			ets_Float3DVec& pL = rL.node( iL ).posE;
			pL = ets_Float3DVec( m11A * pL.x + m12A * pL.y + txA, m21A * pL.x + m22A * pL.y + tyA, pL.z );
		}
		return rL;
	}

	const egp_SpatialGraph& face()
	{
		// Index and id coincide here, which lets tests use either. The z values differ, so the
		// model is not flat and a depth scale can be determined from it.
		static const egp_SpatialGraph gL = graph( { { 0, 30, 40, 5 }, { 1, 70, 40, 5 }, { 2, 50, 60, 12 }, { 3, 35, 80, 2 }, { 4, 65, 80, 2 }, { 5, 50, 20, -4 } } );
		return gL;
	}

	// Compares x and y only; where z matters the caller checks it separately.
	void expectXY( const egp_SpatialGraph& gA, int32 iA, double xA, double yA, double tolA )
	{
		EXPECT_NEAR( gA.node( iA ).posE.x, xA, tolA ) << "node " << iA;
		EXPECT_NEAR( gA.node( iA ).posE.y, yA, tolA ) << "node " << iA;
	}
}

TEST_F( GraphAlignTest, MatchingUsesCommonNonNegativeIds )
{
	egp_SpatialGraph aL = graph( { { 7, 0, 0, 0 }, { -1, 5, 5, 0 }, { 3, 1, 0, 0 }, { 9, 2, 2, 0 } } );
	egp_SpatialGraph bL = graph( { { 3, 10, 0, 0 }, { -1, 50, 50, 0 }, { 4, 0, 0, 0 }, { 7, 0, 10, 0 } } );
	ebs_IntArr i1L, i2L;
	// Pairs come out in the order of the first graph: id 7 as ( 0, 3 ), then id 3 as ( 2, 0 ). Id
	// -1 occurs in both graphs but marks a node without a partner, and 9 and 4 occur in one graph
	// only.
	egp_matchNodes( aL, bL, i1L, i2L );
	ASSERT_EQ( i1L.size(), 2 );
	EXPECT_EQ( i1L[ 0 ], 0 );
	EXPECT_EQ( i2L[ 0 ], 3 );
	EXPECT_EQ( i1L[ 1 ], 2 );
	EXPECT_EQ( i2L[ 1 ], 0 );

	// The only id these graphs share with the others is -1, so nothing is paired: the similarity
	// is exactly 0 and the alignment exactly the identity, without an error.
	egp_SpatialGraph otherL = graph( { { 20, 1, 1, 0 }, { 21, 4, 4, 0 }, { -1, 0, 0, 0 } } );
	egp_SpatialGraph negL = graph( { { -1, 9, 9, 0 }, { 22, 3, 3, 0 } } );
	EXPECT_EQ( egp_sim( aL, otherL ), 0.0f );
	ets_Float2DAlt idL = egp_alt( otherL, negL, ets_LINEAR );
	EXPECT_EQ( idL.mat.a11, 1.0f );
	EXPECT_EQ( idL.mat.a12, 0.0f );
	EXPECT_EQ( idL.vec, ets_Float2DVec() );
}

TEST_F( GraphAlignTest, SimilarityOfPositionsAsTheyAre )
{
	EXPECT_FLOAT_EQ( egp_sim( face(), face() ), 1.0f );
	egp_SpatialGraph shiftedL = moved( face(), 1, 0, 0, 1, 3, 4 );
	// The shift ( 3, 4 ) moves each node by 5, and the similarity is spread / ( distance + spread
	// ). It is measured relative to the size of the graph: a spread of 20 would give 20 / 25 =
	// 0.8. No alignment is done first, or the shift would not count.
	float spreadL = face().cluster2D( 0xFFFFFFFFu ).spread();
	EXPECT_NEAR( egp_sim( face(), shiftedL ), spreadL / ( 5.0f + spreadL ), 1e-5 );
	EXPECT_LT( egp_sim( face(), shiftedL ), 1.0f );
	// one common node: no similarity
	EXPECT_EQ( egp_sim( face(), graph( { { 2, 50, 60, 0 } } ) ), 0.0f );
}

TEST_F( GraphAlignTest, AlignmentsOverReorderedGraphs )
{
	// the destination lists the nodes in another order and has extra nodes
	const float cL = std::cos( 0.3f ), sL = std::sin( 0.3f );
	egp_SpatialGraph dstL = moved( face(), 1.5f * cL, -1.5f * sL, 1.5f * sL, 1.5f * cL, 12, -7 );
	egp_SpatialGraph shuffledL = graph( { { 40, 0, 0, 0 } } );
	// After the extra node with id 40, ids 4, 1, 5, 0, 3, 2 land on indices 1 to 6. Pairing by
	// index instead of id would give a wrong map. The assignment in the loop copies the whole
	// node, id included.
	for( int32 iL : { 4, 1, 5, 0, 3, 2 } )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( shuffledL.addNode() );
		nL = dstL.node( iL );
	}
	ets_Float2DAlt aL = egp_alt( face(), shuffledL, ets_RIGID );
	EXPECT_NEAR( aL.mat.a11, 1.5f * cL, 1e-4 );
	EXPECT_NEAR( aL.mat.a21, 1.5f * sL, 1e-4 );
	EXPECT_NEAR( aL.vec.x, 12, 1e-3 );
	EXPECT_NEAR( aL.vec.y, -7, 1e-3 );

	ets_Float3DAlt a3L = egp_alt3D( face(), face(), ets_RIGID );
	EXPECT_NEAR( a3L.mat.a11, 1.0f, 1e-5 );
	EXPECT_NEAR( a3L.mat.a33, 1.0f, 1e-5 );

	// the pose of the spatial model seen in the shuffled image graph
	ets_Float3DAlt poseL = egp_rigidAlt( face(), shuffledL );
	EXPECT_NEAR( poseL.mat.a11, 1.5f * cL, 1e-3 );
	EXPECT_NEAR( poseL.mat.a12, -1.5f * sL, 1e-3 );
	EXPECT_NEAR( poseL.mat.a33, 1.5f, 1e-3 );

	// a warp whose source nodes land on the destination nodes
	egp_SpatialGraph bentL( shuffledL );
	// Index 3 holds id 5, the partner of face().node( 5 ). Shifting this node alone cannot be
	// expressed by a rigid alignment, so the radial part of the warp has to make up the rest for
	// the node to land on its target.
	bentL.node( 3 ).posE.x += 2.0f;
	ege_RBFMap2D mL = egp_rbfMap2D( face(), bentL, ets_RIGID, ege_RBF_LINEAR );
	EXPECT_TRUE( mL.initialized() );
	ets_Float2DVec pL = mL.map( ets_Float2DVec( face().node( 5 ).posE.x, face().node( 5 ).posE.y ) );
	EXPECT_NEAR( pL.x, bentL.node( 3 ).posE.x, 1e-3 );
	EXPECT_NEAR( pL.y, bentL.node( 3 ).posE.y, 1e-3 );
	ege_RBFMap3D m3L;
	egp_rbfMap3D( face(), face(), m3L, ets_LINEAR, ege_RBF_LINEAR );
	// The probe is not a node of the graph, so the map has to be the identity between the nodes
	// too, not merely at them.
	EXPECT_LT( ( m3L.map( ets_Float3DVec( 1, 2, 3 ) ) - ets_Float3DVec( 1, 2, 3 ) ).norm(), 1e-3 );
}

TEST_F( GraphAlignTest, LeastSquaresMatrix )
{
	ets_Float3DVecArr srcL, dstL;
	ets_Float3DMat rotL;
	// The destination is 2 R p + ( 5, -1 ) with z set to 0. Only a matrix is returned, so the
	// shift must drop out by centring both arrays; otherwise it would distort the entries compared
	// below.
	rotL.zRotation( 0.4f );
	for( int32 iL = 0; iL < face().nodeCount(); iL++ )
	{
		srcL.append( face().node( iL ).posE );
		ets_Float3DVec qL = rotL * face().node( iL ).posE;
		qL *= 2.0f;
		dstL.append( ets_Float3DVec( qL.x + 5.0f, qL.y - 1.0f, 0.0f ) );
	}
	// a flat destination: the third row is rebuilt as that of 2 R
	ets_Float3DMat flatL = egp_transformMat( srcL, dstL, false );
	EXPECT_EQ( flatL.a33, 0.0f );
	// With the flag, the first two rows, perpendicular and of length 2, determine the third as (
	// 0, 0, 2 ).
	ets_Float3DMat mL = egp_transformMat( srcL, dstL, true );
	EXPECT_NEAR( mL.a11, 2.0f * rotL.a11, 1e-3 );
	EXPECT_NEAR( mL.a12, 2.0f * rotL.a12, 1e-3 );
	EXPECT_NEAR( mL.a31, 0.0f, 1e-3 );
	EXPECT_NEAR( mL.a33, 2.0f, 1e-3 );

	// identical source points: singular moments, the third row stays zero instead of NaN
	ets_Float3DVecArr sameL, farL;
	for( int32 iL = 0; iL < 3; iL++ )
	{
		sameL.append( ets_Float3DVec( 1, 1, 1 ) );
		farL.append( ets_Float3DVec( float( iL ), 0, 0 ) );
	}
	// Once centred, the sources are all zero, so the moment matrix cannot be inverted. Exact zeros
	// are expected, since any comparison with NaN would fail.
	ets_Float3DMat zL = egp_transformMat( sameL, farL, true );
	EXPECT_EQ( zL.a31, 0.0f );
	EXPECT_EQ( zL.a32, 0.0f );
	EXPECT_EQ( zL.a33, 0.0f );
	// Empty arrays are accepted and give zeros, whereas arrays of unequal length raise an error.
	ets_Float3DMat emptyL = egp_transformMat( ets_Float3DVecArr(), ets_Float3DVecArr(), true );
	EXPECT_EQ( emptyL.a11, 0.0f );
	EXPECT_EQ( emptyL.a33, 0.0f );

	ets_Float3DVecArr fourL( sameL );
	fourL.append( ets_Float3DVec() );
	EXPECT_EQ( errorOf( [ & ] { egp_transformMat( sameL, fourL, false ); } ), "ert_Error egp_transformMat(): position arrays have different size" );
}

TEST_F( GraphAlignTest, WarpLikeAReferencePair )
{
	// The last argument of warpSimilarXY() is a group mask: for 0x1 nodes 0 to 2 steer the warp
	// and node 3 does not.
	egp_SpatialGraph refL = graph( { { 0, 0, 0, 0, 0x1u }, { 1, 10, 0, 0, 0x1u }, { 2, 0, 10, 0, 0x1u }, { 3, 10, 10, 0, 0x2u } } );
	egp_SpatialGraph warpedL( refL );
	warpedL.node( 0 ).posE = ets_Float3DVec( 3, 4, 0 );

	// one group node: the whole graph moves by its displacement
	egp_SpatialGraph oneL = graph( { { 0, 0, 0, 0, 0x1u }, { 1, 10, 0, 0, 0x2u } } );
	egp_SpatialGraph oneWarpedL( oneL );
	oneWarpedL.node( 0 ).posE = ets_Float3DVec( 3, 4, 0 );
	egp_SpatialGraph outL;
	outL.warpSimilarXY( face(), oneL, oneWarpedL, 0x1u );
	ASSERT_EQ( outL.nodeCount(), face().nodeCount() );
	for( int32 iL = 0; iL < outL.nodeCount(); iL++ )
	{
		expectXY( outL, iL, face().node( iL ).posE.x + 3, face().node( iL ).posE.y + 4, 1e-4 );
		EXPECT_EQ( outL.node( iL ).posE.z, face().node( iL ).posE.z );
	}

	// the reference itself: each group node lands on its warped position
	egp_SpatialGraph selfL;
	selfL.warpSimilarXY( refL, refL, warpedL, 0x1u );
	// Stops before node 3, which lies outside the group and so has no prescribed target.
	for( int32 iL = 0; iL < 3; iL++ ) expectXY( selfL, iL, warpedL.node( iL ).posE.x, warpedL.node( iL ).posE.y, 1e-3 );

	// two group nodes turned by 90 degrees about their midpoint: a similarity for everything
	egp_SpatialGraph pairL = graph( { { 0, 0, 0, 0, 0x1u }, { 1, 10, 0, 0, 0x1u }, { 2, 5, 5, 0, 0x2u } } );
	egp_SpatialGraph pairWarpedL( pairL );
	// ( 0, 0 ) goes to ( 5, -5 ) and ( 10, 0 ) to ( 5, 5 ), so the midpoint ( 5, 0 ) stays. Node 2
	// has the offset ( 0, 5 ) from it, which turns into ( -5, 0 ) and puts the node at ( 0, 0 ).
	pairWarpedL.node( 0 ).posE = ets_Float3DVec( 5, -5, 0 );
	pairWarpedL.node( 1 ).posE = ets_Float3DVec( 5, 5, 0 );
	egp_SpatialGraph turnedL;
	turnedL.warpSimilarXY( pairL, pairL, pairWarpedL, 0x1u );
	expectXY( turnedL, 2, 0, 0, 1e-4 );

	// collinear references: degenerate, identity plus the blended displacements
	PrintCapture printL;
	// All nodes lie on y = 0, so nothing determines how y should map. The default group bit is
	// covered by the mask with all bits set. As the graph is warped to itself the displacements
	// are zero, and node 2 must stay at ( 2, 0 ).
	egp_SpatialGraph lineL = graph( { { 0, 0, 0, 0 }, { 1, 1, 0, 0 }, { 2, 2, 0, 0 } } );
	egp_SpatialGraph degL;
	degL.warpSimilarXY( lineL, lineL, lineL, 0xFFFFFFFFu );
	ASSERT_EQ( PrintCapture::texts().size(), 1u );
	EXPECT_EQ( PrintCapture::texts()[ 0 ], "egp_SpatialGraph::warpSimilar(): refGraph is degenerate" );
	expectXY( degL, 2, 2, 0, 1e-5 );

	// Four nodes against two: the reference and its warped form must correspond node by node.
	EXPECT_EQ( errorOf( [ & ] { egp_SpatialGraph().warpSimilarXY( face(), refL, oneL, 1 ); } ),
	           "ert_Error egp_SpatialGraph::warpSimilarXY(): refGraph and warpedRefGraph have different topologies" );
}

TEST_F( GraphAlignTest, StandardRigidFit )
{
	egp_StdRigidFit fitL;
	std::string textL = toText( fitL );
	EXPECT_NE( textL.find( "limit src to xy = false\nlimit dst to xy = false\n" ), std::string::npos ) << textL;
	size_t cutL = textL.find( "limit src" );
	// A text that ends before the two flag lines is still readable; both flags then come out
	// false.
	egp_StdRigidFit bareL = fromData< egp_StdRigidFit >( textL.substr( 0, cutL ) );
	EXPECT_FALSE( bareL.limitSrcToXYE );
	EXPECT_FALSE( bareL.limitDstToXYE );
	// Only one flag is set, so a reader that swaps the two would be caught. The setting stays in
	// force for the fits below.
	fitL.limitDstToXYE = true;
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		egp_StdRigidFit backL = fromData< egp_StdRigidFit >( toText( fitL, ioL ), ioL );
		EXPECT_FALSE( backL.limitSrcToXYE );
		EXPECT_TRUE( backL.limitDstToXYE );
	}

	// destination only: the spatial model's pose seen in the image
	const float cL = std::cos( 0.5f ), sL = std::sin( 0.5f );
	egp_SpatialGraph imageL = moved( face(), 2 * cL, -2 * sL, 2 * sL, 2 * cL, 1, 2 );
	// With the destination limited to x and y, the z values that moved() carried over must not
	// influence the pose; a33 follows the planar scale of 2.
	ets_Float3DAlt poseL = fitL.alt( face(), imageL );
	EXPECT_NEAR( poseL.mat.a21, 2 * sL, 1e-3 );
	EXPECT_NEAR( poseL.mat.a33, 2.0f, 1e-3 );
	// both limited: the plane fit with z scaled like x and y
	fitL.limitSrcToXYE = true;
	// The planar fit knows nothing about depth, so z gets the common scale and no shift.
	ets_Float3DAlt planeL = fitL.alt( face(), imageL );
	EXPECT_NEAR( planeL.mat.a11, 2 * cL, 1e-4 );
	EXPECT_NEAR( planeL.mat.a33, 2.0f, 1e-4 );
	EXPECT_EQ( planeL.vec.z, 0.0f );
	// neither: the spatial rigid fit
	egp_StdRigidFit spaceL;
	ets_Float3DAlt selfL = spaceL.alt( face(), face() );
	EXPECT_NEAR( selfL.mat.a22, 1.0f, 1e-5 );

	// Leaves only the source limited, the one combination of the flags that is refused.
	fitL.limitDstToXYE = false;
	EXPECT_EQ( errorOf( [ & ] { fitL.alt( face(), imageL ); } ),
	           "ert_Error ets_Float3DAlt egp_StdRigidFit::alt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA ) const:\nlimitSrcToXYE && !limitDstToXYE is not implemented" );
}

TEST_F( GraphAlignTest, MetricAndMapServices )
{
	std::unique_ptr< ebs_Object > metricL( egp_create( egp_StdGraphMetric_ID ) );
	// The reference points into the object owned by metricL and is valid only as long as that
	// pointer lives.
	const egp_GraphMetric& mL = static_cast< const egp_GraphMetric& >( *metricL );
	egp_SpatialGraph shiftedL = moved( face(), 1, 0, 0, 1, 3, 4 );
	EXPECT_FLOAT_EQ( mL.value( face(), shiftedL ), egp_sim( face(), shiftedL ) );
	egp_RawGraph rawL;
	// The interface accepts any egp_Graph, so an unsuitable graph type is rejected at run time.
	EXPECT_EQ( errorOf( [ & ] { mL.sim( face(), rawL ); } ),
	           "ert_Error float egp_StdGraphMetric::sim( const egp_Graph& graph1A, const egp_Graph& graph2A ) const:\nboth graphs must be egp_SpatialGraph" );
	// The text ends with the version number: the metric has no parameters to store after it.
	EXPECT_EQ( toText( mL ).substr( toText( mL ).size() - 5 ), "1.00\n" );

	egp_SpatialMap mapL;
	egp_SpatialGraph outL;
	// The base class can be instantiated, but its map() only raises an error; usable maps have to
	// override it.
	EXPECT_EQ( errorOf( [ & ] { mapL.map( face(), outL ); } ),
	           "ert_Error void egp_SpatialMap::map( const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const:\nFunction is not implemented in egp_SpatialMap" );
	// The cast selects the overload for general graphs, whose message names the actual class of
	// the argument.
	EXPECT_EQ( errorOf( [ & ] { mapL.map( static_cast< const egp_Graph& >( rawL ), outL ); } ),
	           "ert_Error void egp_SpatialMap::map( const egp_Graph& inGraphA, egp_SpatialGraph& outGraphA ) const:\nMapping egp_RawGraph -> egp_SpatialGraph not implemented in egp_SpatialMap" );
	egp_StdRigidFit fitL;
	// Called through the base type to reach the generic assignment instead of the one for
	// egp_StdRigidFit.
	EXPECT_EQ( errorOf( [ & ] { fitL.operator=( static_cast< const ebs_Object& >( mL ) ); } ),
	           "ert_Error ebs_Object& egp_StdRigidFit::operator=( const ebs_Object& objectA ) : cannot convert class 'egp_StdGraphMetric&' into 'egp_StdRigidFit&'" );
	// The refused assignment must leave the target unchanged. Comparing with a foreign class, in
	// contrast, simply yields false.
	EXPECT_TRUE( fitL == egp_StdRigidFit() );
	EXPECT_FALSE( fitL == static_cast< const ebs_Object& >( mL ) );
	EXPECT_EQ( errorOf( [] { egp_create( egp_RigidFit_ID ); } ).find( "disabled or not implemented" ) != std::string::npos, true );
}
