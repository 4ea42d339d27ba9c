// Pose angles and rotations in both conventions, scaled rotations, and the reference
// distance of two graph nodes.

#include <cmath>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "vde_Init.h"
#include "vde_Pose.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Runs vde_init() before each test body, so a test can use the library's types and streams at
	// once.
	class PoseTest : public testing::Test
	{
	protected:
		void SetUp() override { vde_init(); }
	};

	// A 3 x 3 matrix in double, indexed a[ row ][ column ]. It keeps the expected values
	// independent of the float matrices under test, so a shared rounding or sign error cannot
	// hide.
	struct M
	{
		double a[ 3 ][ 3 ];
		M operator*( const M& bA ) const
		{
			// The braces zero the result, which the += below relies on.
			M rL{};
			for( int i = 0; i < 3; i++ )
				for( int j = 0; j < 3; j++ )
					for( int k = 0; k < 3; k++ ) rL.a[ i ][ j ] += a[ i ][ k ] * bA.a[ k ][ j ];
			return rL;
		}
	};

	double rad( double dA ) { return dA * M_PI / 180.0; }
	M rotX( double tA ) { return M{ { { 1, 0, 0 }, { 0, cos( tA ), -sin( tA ) }, { 0, sin( tA ), cos( tA ) } } }; }
	M rotY( double tA ) { return M{ { { cos( tA ), 0, sin( tA ) }, { 0, 1, 0 }, { -sin( tA ), 0, cos( tA ) } } }; }
	M rotZ( double tA ) { return M{ { { cos( tA ), -sin( tA ), 0 }, { sin( tA ), cos( tA ), 0 }, { 0, 0, 1 } } }; }

	/** the rotation of the angles (degrees) as a product of turns about the axes */
	M reference( double xA, double yA, double zA, int conventionA )
	{
		double aL = rad( xA ), bL = rad( yA ), cL = rad( zA );
		// The rightmost factor acts first on a column vector: convention 0 turns about x, then y,
		// then z, convention 1 about y, then x, then z. The x and y angles enter negated, z does
		// not, so (0, 0, 90) takes the x axis to the y axis in both. With x or y at 0 the two
		// conventions agree.
		return conventionA == 0 ? rotZ( cL ) * rotY( -bL ) * rotX( -aL ) : rotZ( cL ) * rotX( -aL ) * rotY( -bL );
	}

	double maxDiff( const ets_Float3DMat& mA, const M& rA )
	{
		// Lists the named members row by row, so that index i belongs to row i / 3 and column i %
		// 3: i = 5 is a23 and is compared with a[ 1 ][ 2 ].
		const float vL[ 9 ] = { mA.a11, mA.a12, mA.a13, mA.a21, mA.a22, mA.a23, mA.a31, mA.a32, mA.a33 };
		double dL = 0;
		for( int i = 0; i < 9; i++ ) dL = std::max( dL, std::fabs( double( vL[ i ] ) - rA.a[ i / 3 ][ i % 3 ] ) );
		return dL;
	}
}

TEST_F( PoseTest, AnglesGoToRotationsAndBackInBothConventions )
{
	int32 countL = 0;
	// The x and y angles stay inside +-90 and z inside +-180, where a rotation has a single set of
	// angles; beyond that the way back could rightly return another set for the same matrix.
	for( int convL = 0; convL < 2; convL++ )
		for( double xL : { -88.5, -60.0, -15.0, 0.0, 7.0, 45.0, 88.5 } )
			for( double yL : { -88.5, -30.0, 0.0, 12.5, 70.0, 88.5 } )
				for( double zL : { -179.0, -90.0, -5.0, 0.0, 33.0, 120.0, 179.0 } )
				{
					ets_Float3DMat mL = vde_poseMat( ets_Float3DVec( float( xL ), float( yL ), float( zL ) ), convL );
					// The matrix is compared with the reference before it is turned back. A round
					// trip alone would pass if both directions shared the same wrong sign or
					// order.
					EXPECT_LT( maxDiff( mL, reference( xL, yL, zL, convL ) ), 1e-6 ) << convL << ": " << xL << " " << yL << " " << zL;
					ets_Float3DVec vL = vde_poseVec( mL, convL );
					// near 90 degrees the float matrix holds the angles less precisely
					double tolL = ( std::fabs( xL ) > 80 || std::fabs( yL ) > 80 ) ? 0.05 : 1e-3;
					EXPECT_NEAR( vL.x, xL, tolL ) << convL << ": " << xL << " " << yL << " " << zL;
					EXPECT_NEAR( vL.y, yL, tolL ) << convL << ": " << xL << " " << yL << " " << zL;
					EXPECT_NEAR( vL.z, zL, tolL ) << convL << ": " << xL << " " << yL << " " << zL;
					countL++;
				}
	// Confirms that the full grid ran: 2 conventions, 7 x angles, 6 y angles and 7 z angles, 588
	// round trips.
	EXPECT_EQ( countL, 2 * 7 * 6 * 7 );
}

TEST_F( PoseTest, AnglesAtRightAnglesAreNudgedOffThem )
{
	// x and y are what the library is given, usedX and usedY the angles whose exact rotation it
	// must return. For 90 that is 89.991, whose cosine is about 1.6e-4, far above the 1e-6
	// allowed, so a missing nudge shows. The last row, 45, checks that ordinary angles stay
	// untouched.
	struct Case
	{
		float x, y;
		double usedX, usedY;
	} casesL[] = {
		{ 90, 0, 90 * 0.9999, 0 },
		{ 180, 0, 180 * 0.9999, 0 }, // the cosine is negative, not small: still nudged
		{ 0, 90, 0, 90 * 0.9999 },
		{ 0, -90, 0, -90 * 0.9999 },
		{ 0, 270, 0, 270 * 1.0001 }, // a negative cosine near zero moves outward
		{ 45, 0, 45, 0 },
	};
	// The z angle is 10 throughout, so the nudge is also checked while a further turn is mixed
	// into the matrix.
	for( int convL = 0; convL < 2; convL++ )
		for( const Case& cL : casesL )
			EXPECT_LT( maxDiff( vde_poseMat( ets_Float3DVec( cL.x, cL.y, 10 ), convL ), reference( cL.usedX, cL.usedY, 10, convL ) ), 1e-6 )
				<< convL << ": " << cL.x << " " << cL.y;
}

TEST_F( PoseTest, IdentityScaleAndUnknownConventions )
{
	ets_Float3DMat idL;
	idL.toIdentity();
	for( int convL = 0; convL < 2; convL++ )
		EXPECT_TRUE( vde_poseVec( idL, convL ) == ets_Float3DVec( 0, 0, 0 ) );

	ets_Float3DMat twiceL = idL;
	// Doubling the identity gives a pure scale: the angles must stay 0 and the factor must appear
	// as the fourth element, after x, y and z.
	twiceL *= 2.0f;
	ets_FloatVec rL = vde_rigidVec( twiceL, 0 );
	// Stops the test here on a wrong size, since the elements are indexed next.
	ASSERT_EQ( rL.size(), 4 );
	EXPECT_EQ( rL[ 0 ], 0.0f );
	EXPECT_EQ( rL[ 2 ], 0.0f );
	EXPECT_FLOAT_EQ( rL[ 3 ], 2.0f );

	ets_FloatVec vL( 4 );
	vL[ 0 ] = 20;
	vL[ 1 ] = -35;
	vL[ 2 ] = 100;
	vL[ 3 ] = 1.5f;
	for( int convL = 0; convL < 2; convL++ )
	{
		// Angles and scale share one matrix, so the scale of 1.5 has to be separated from the
		// rotation before the angles can be read back.
		ets_FloatVec backL = vde_rigidVec( vde_rigidMat( vL, convL ), convL );
		for( int32 iL = 0; iL < 4; iL++ ) EXPECT_NEAR( backL[ iL ], vL[ iL ], 1e-3 ) << convL << " " << iL;
	}

	// An error text holds the signature of the refusing function, then a colon, a line break and
	// the reason; the checks search for parts of it.
	EXPECT_NE( errorOf( [ & ] { vde_poseMat( ets_Float3DVec(), 2 ); } ).find( "vde_EulerConvention conventionA ):\nunhandled convention '2'" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vde_poseVec( idL, -1 ); } ).find( "unhandled convention '-1'" ), std::string::npos );
	// The error must name vde_rigidVec itself, the function the caller used.
	EXPECT_NE( errorOf( [ & ] { vde_rigidVec( idL, 3 ); } ).find( "ets_FloatVec vde_rigidVec(" ), std::string::npos );
	ets_FloatVec shortL( 3 );
	// Size and convention are both wrong here, and the size must be reported, which fixes the
	// order of the two checks. The next call passes a vector of full size and so gets as far as
	// the convention.
	EXPECT_NE( errorOf( [ & ] { vde_rigidMat( shortL, 7 ); } ).find( ":\nrigidVecA.size() < 4" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vde_rigidMat( vL, 7 ); } ).find( "unhandled convention '7'" ), std::string::npos );
	ets_FloatVec fL = vde_floatVec( ets_Float3DVec( 1, 2, 3 ) );
	ASSERT_EQ( fL.size(), 3 );
	EXPECT_EQ( fL[ 2 ], 3.0f );
}

TEST_F( PoseTest, ReferenceDistanceUsesTheFirstNodesOfTheTwoIds )
{
	egp_SpatialGraph graphL;
	const float ptsL[][ 3 ] = { { 0, 0, 0 }, { 3, 4, 0 }, { 30, 40, 0 } };
	// Id 1 occurs twice, at distances 5 and 50 from id 0, so the result tells which of the two
	// nodes was taken.
	const int32 idsL[] = { 0, 1, 1 };
	for( int32 iL = 0; iL < 3; iL++ )
	{
		graphL.addNode().idE = idsL[ iL ];
		graphL.setNodePos( iL, ets_Float3DVec( ptsL[ iL ][ 0 ], ptsL[ iL ][ 1 ], ptsL[ iL ][ 2 ] ) );
	}
	// A default object already measures between ids 0 and 1, as the 5 shows before any set().
	vde_RefDistance refL;
	EXPECT_FLOAT_EQ( refL.distance( graphL ), 5.0f );
	// Swapping the ids keeps the distance, and the third argument, 8, must not replace the
	// measured 5.
	refL.set( 1, 0, 8.0f );
	EXPECT_FLOAT_EQ( refL.distance( graphL ), 5.0f );
	refL.set( 1, 1, 8.0f ); // one node answers both ids only for the first
	EXPECT_FLOAT_EQ( refL.distance( graphL ), -1.0f );
	// No node has id 9; a missing node gives -1, which no real distance can be.
	refL.set( 0, 9, 8.0f );
	EXPECT_FLOAT_EQ( refL.distance( graphL ), -1.0f );

	// Three different values, so that fields swapped or lost by the stream would show.
	refL.set( 4, 7, 2.5f );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vde_RefDistance backL = fromData< vde_RefDistance >( toText( refL, typeL ), typeL );
		EXPECT_EQ( backL.id1E, 4 );
		EXPECT_EQ( backL.id2E, 7 );
		EXPECT_EQ( backL.valueE, 2.5f );
	}
	EXPECT_NE( toText( refL ).find( "vde_RefDistance 1.00\nid1 =   4\nid2 =   7\nvalue = 2.5" ), std::string::npos ) << toText( refL );
}

TEST_F( PoseTest, PoseEstimatorBaseNamesItsClassWhenAskedToEstimate )
{
	vde_PoseEstimator estL;
	egp_SpatialGraph graphL;
	ets_Float3DMat mL;
	eim_ByteImage imageL( 4, 4, false );
	// The null entry selects the overload without an image. Both calls must report the signature
	// of that overload, also when an image was passed.
	for( const eim_Image* imgL : { static_cast< const eim_Image* >( &imageL ), static_cast< const eim_Image* >( nullptr ) } )
	{
		std::string eL = imgL == nullptr ? errorOf( [ & ] { estL.process( graphL, mL ); } ) : errorOf( [ & ] { estL.process( *imgL, graphL, mL ); } );
		EXPECT_NE( eL.find( "void vde_PoseEstimator::process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const:\n"
		                    "function is not implemented in vde_PoseEstimator" ),
		           std::string::npos );
	}
}

namespace
{
	// Adds the nodes in list order, so a node's index is its place in the list and not its id. The
	// tests below use this to give two graphs the same ids in different orders.
	egp_SpatialGraph graphOf( std::initializer_list< std::pair< int32, ets_Float3DVec > > nodesA )
	{
		egp_SpatialGraph gL;
		for( const auto& nL : nodesA )
		{
			egp_SpatialNode& sL = static_cast< egp_SpatialNode& >( gL.addNode() );
			sL.idE = nL.first;
			sL.posE = nL.second;
		}
		return gL;
	}
}

TEST_F( PoseTest, LinearPoseEstimatorRecoversTheTurnOfTheModel )
{
	// a model in space, turned, scaled by 2.5 and moved: the estimate is the turn alone
	egp_SpatialGraph modelL = graphOf( { { 0, { -30, -20, 5 } }, { 1, { 30, -20, 5 } }, { 2, { 0, 0, 25 } }, { 3, { -15, 30, 0 } },
	                                     { 4, { 15, 30, 0 } }, { 5, { 0, -45, -10 } } } );
	vde_LinearPoseEstimator estL;
	// The model must be set before process(), which refuses to run without it, as checked further
	// down.
	estL.refGraphE = modelL;
	for( const ets_Float3DVec& anglesL : { ets_Float3DVec( 0, 0, 0 ), ets_Float3DVec( 10, -20, 15 ), ets_Float3DVec( -25, 30, -40 ) } )
	{
		M rL = reference( anglesL.x, anglesL.y, anglesL.z, 0 );
		egp_SpatialGraph faceL;
		// Running backwards gives the same id a different index in the two graphs, so an estimator
		// pairing nodes by index would fail.
		for( int32 iL = modelL.nodeCount() - 1; iL >= 0; iL-- ) // other order, and a node the model lacks
		{
			const ets_Float3DVec& pL = modelL.node( iL ).posE;
			double qL[ 3 ];
			// Row times vector, then the scale. With angles 0, node 0 at (-30, -20, 5) lands at
			// (-75 + 160, -50 + 120) = (85, 70) and its depth is dropped, so the estimate has to
			// recover the turn from x and y together with the model's depths.
			for( int32 kL = 0; kL < 3; kL++ ) qL[ kL ] = 2.5 * ( rL.a[ kL ][ 0 ] * pL.x + rL.a[ kL ][ 1 ] * pL.y + rL.a[ kL ][ 2 ] * pL.z );
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( faceL.addNode() );
			nL.idE = modelL.node( iL ).idE;
			nL.posE = ets_Float3DVec( float( qL[ 0 ] + 160 ), float( qL[ 1 ] + 120 ), 0.0f ); // the image keeps x and y only
		}
		static_cast< egp_SpatialNode& >( faceL.addNode() ).idE = 42;
		ets_Float3DMat mL;
		estL.process( faceL, mL );
		EXPECT_LT( maxDiff( mL, rL ), 2e-3 ) << anglesL.x << " " << anglesL.y << " " << anglesL.z;
		eim_ByteImage imageL( 4, 4, false );
		ets_Float3DMat m2L;
		estL.process( static_cast< const eim_Image& >( imageL ), faceL, m2L );
		// Exact equality: the picture has no influence on the result, only the graph has.
		EXPECT_TRUE( m2L == mL );
	}

	ets_Float3DMat mL;
	EXPECT_NE( errorOf( [ & ] { vde_LinearPoseEstimator().process( modelL, mL ); } )
	               .find( "void vde_LinearPoseEstimator::process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const:\n"
	                      "ref graph missing" ),
	           std::string::npos );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vde_LinearPoseEstimator bL = fromData< vde_LinearPoseEstimator >( toText( estL, typeL ), typeL );
		// The graph pointer is dereferenced next, so a lost model must end the test here.
		ASSERT_FALSE( bL.refGraphE.isEmpty() );
		EXPECT_EQ( static_cast< const egp_SpatialGraph& >( *bL.refGraphE.ptr() ).nodeCount(), 6 );
	}
	EXPECT_NE( toText( estL ).find( "ref graph = " ), std::string::npos );

}

TEST_F( PoseTest, GraphMergerBlendsSharedNodesAndKeepsTheChosenUnmatchedOnes )
{
	// Ids 1 and 2 are shared but stand in different orders; 3 exists only in the first graph and 7
	// only in the second, one unmatched node for each switch.
	egp_SpatialGraph g1L = graphOf( { { 1, { 0, 0, 0 } }, { 2, { 10, 0, 0 } }, { 3, { 0, 10, 4 } } } );
	egp_SpatialGraph g2L = graphOf( { { 7, { 50, 50, 0 } }, { 2, { 20, 10, 0 } }, { 1, { 4, 4, 8 } } } );
	g1L.principalMatE = vde_poseMat( ets_Float3DVec( 0, 0, 0 ), 0 );
	// The diagonals are 1 and 3, so the blended one is 1 + 2 * matBal: 1, 2 and 3 for balances of
	// 0, 0.5 and 1.
	g2L.principalMatE = ets_Float3DMat( 3, 0, 0, 0, 3, 0, 0, 0, 3 );
	// A balance is the share of the second graph. With nodeBal 0.25, id 2 moves from (10, 0, 0) a
	// quarter of the way to (20, 10, 0) and ends at (12.5, 2.5, 0). Unmatched nodes keep their
	// position whatever the balance. The expected order, ascending ids, is checked as well.
	struct Case
	{
		bool un1, un2;
		float matBal, nodeBal;
		std::vector< std::pair< int32, ets_Float3DVec > > nodes;
		float diag;
	} casesL[] = {
		{ true, false, 0.0f, 0.5f, { { 1, { 2, 2, 4 } }, { 2, { 15, 5, 0 } }, { 3, { 0, 10, 4 } } }, 1.0f },
		{ false, true, 0.5f, 0.25f, { { 1, { 1, 1, 2 } }, { 2, { 12.5f, 2.5f, 0 } }, { 7, { 50, 50, 0 } } }, 2.0f },
		{ true, true, 1.0f, 1.0f, { { 1, { 4, 4, 8 } }, { 2, { 20, 10, 0 } }, { 3, { 0, 10, 4 } }, { 7, { 50, 50, 0 } } }, 3.0f },
	};
	for( const Case& kL : casesL )
	{
		vde_StdGraphMerger mL;
		mL.useUnmatched1E = kL.un1;
		mL.useUnmatched2E = kL.un2;
		mL.matBalanceE = kL.matBal;
		mL.nodeBalanceE = kL.nodeBal;
		egp_SpatialGraph outL = mL.merge( g1L, g2L );
		// The loop below indexes the expected nodes by the result's count, so the counts must
		// agree first.
		ASSERT_EQ( outL.nodeCount(), int32( kL.nodes.size() ) ) << kL.matBal;
		for( int32 iL = 0; iL < outL.nodeCount(); iL++ )
		{
			EXPECT_EQ( outL.node( iL ).idE, kL.nodes[ iL ].first );
			EXPECT_TRUE( outL.node( iL ).posE == kL.nodes[ iL ].second ) << kL.matBal << " node " << iL;
		}
		EXPECT_FLOAT_EQ( outL.principalMatE.a11, kL.diag );
		EXPECT_FLOAT_EQ( outL.principalMatE.a12, 0.0f );
		// merging into one of the inputs gives the same graph
		egp_SpatialGraph inPlaceL = g1L;
		// The output is also the first input, so the merge must not overwrite nodes or the matrix
		// before it has read them.
		mL.merge( inPlaceL, g2L, inPlaceL );
		EXPECT_TRUE( inPlaceL == outL ) << kL.matBal;
	}

	vde_StdGraphMerger mL;
	// False here and 0.25 below differ from the defaults, true and 0, that the partial text at the
	// end brings out; a field missing from the stream would therefore break the equality.
	mL.useUnmatched1E = false;
	mL.useUnmatched2E = true;
	mL.matBalanceE = 0.25f;
	mL.nodeBalanceE = 0.75f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_TRUE( fromData< vde_StdGraphMerger >( toText( mL, typeL ), typeL ) == mL );
	}
	// every text line is optional: the missing ones keep their defaults
	vde_StdGraphMerger partL = fromData< vde_StdGraphMerger >( "vde_StdGraphMerger 1.00\nuse unmatched 2 = true\nnode balance = 0.9\n", esm_IO_ASCII );
	EXPECT_TRUE( partL.useUnmatched1E );
	EXPECT_TRUE( partL.useUnmatched2E );
	EXPECT_EQ( partL.matBalanceE, 0.0f );
	EXPECT_EQ( partL.nodeBalanceE, 0.9f );
}
