// Radial-basis-function warps of the plane and of space: exact carrying of source points,
// the affine-only cases, widths, stream forms and the kernel weights against a numpy solve.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ege_Init.h"
#include "ege_RBFMap.h"
#include "esm_MemStream.h"
#include "vision_init_all.h"
#include "python_oracle.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// The tests fit warps to small point sets and compare them with known destinations, with the
	// plain affine fit or with weights solved by numpy. A warp is an affine part plus kernel
	// weights that carry what the affine part leaves over, so many tests work with that residual.
	// map2 builds a planar map that is not yet initialised; init() or the first map() computes the
	// weights, so coefficients are read only after one of them. The space warp is filled through
	// its fields instead.
	class RBFTest : public InitAllTest
	{
	};

	ege_Cluster2D cluster( std::initializer_list< std::pair< float, float > > pointsA )
	{
		ege_Cluster2D cL;
		for( auto pL : pointsA ) cL.append( ets_Float2DVec( pL.first, pL.second ) );
		return cL;
	}

	// The function-local static is built on the first call, not before main, and the reference
	// stays valid for the rest of the run.
	const ege_Cluster2D& source()
	{
		static const ege_Cluster2D sL = cluster( { { 0, 0 }, { 10, 1 }, { 9, 12 }, { -2, 8 }, { 4, 5 }, { 14, 6 } } );
		return sL;
	}

	// the source moved by an affine map plus a non-affine wobble
	ege_Cluster2D destination()
	{
		ege_Cluster2D dL;
		for( int32 iL = 0; iL < source().size(); iL++ )
		{
			ets_Float2DVec pL = source()[ iL ];
			// The sine of y and cosine of x cannot be absorbed by an affine fit, so the residuals
			// and weights do not vanish. Point ( 0, 0 ) goes to ( 3, 0 ), where the affine terms
			// alone would give ( 3, -1 ).
			dL.append( ets_Float2DVec( 1.1f * pL.x - 0.2f * pL.y + 3.0f + std::sin( pL.y ), 0.3f * pL.x + 0.9f * pL.y - 1.0f + std::cos( pL.x ) ) );
		}
		return dL;
	}

	// Passing true with the clusters marks the map as not initialised, so the solve waits for
	// init() or map() and sees all the settings made here.
	ege_RBFMap2D map2( ege_RBFType typeA, ets_AltType altA, const ege_Cluster2D& srcA, const ege_Cluster2D& dstA, float sigmaA = 1.0f )
	{
		ege_RBFMap2D mL;
		mL.type( typeA );
		mL.altType( altA );
		mL.sigmaE = sigmaA;
		mL.srcCluster( srcA, true );
		mL.dstCluster( dstA, true );
		return mL;
	}

	::testing::AssertionResult close( const ets_Float2DVec& aA, const ets_Float2DVec& bA, double tolA )
	{
		// A NaN distance compares false with the tolerance and therefore counts as a failure.
		double dL = std::hypot( aA.x - bA.x, aA.y - bA.y );
		if( dL <= tolA ) return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "( " << aA.x << ", " << aA.y << " ) vs ( " << bA.x << ", " << bA.y << " )";
	}

	/** numpy's kernel weights for the residuals of the affine part */
	std::vector< std::vector< double > > numpyWeights( const ege_RBFMap2D& mA, const char* kindA )
	{
		// Writes one line per source point, its x y and the destination minus its affine image,
		// and has the script solve for the weights that reproduce these residuals. The result is
		// one row of x weights and one of y weights.
		TempDir dirL;
		std::ostringstream outL;
		// Nine significant digits are enough to give back any float exactly, so rounding in the
		// file adds nothing to the comparison.
		outL.precision( 9 );
		for( int32 iL = 0; iL < mA.srcClusterE.size(); iL++ )
		{
			ets_Float2DVec aL = mA.alt() * mA.srcClusterE[ iL ];
			ets_Float2DVec rL = mA.dstClusterE[ iL ] - aL;
			outL << mA.srcClusterE[ iL ].x << " " << mA.srcClusterE[ iL ].y << " " << rL.x << " " << rL.y << "\n";
		}
		std::string fileL = dirL.write( "residuals.txt", outL.str() );
		return pythonRows( "rbf_weights.py", fileL + " " + kindA + " " + std::to_string( mA.sigmaE ) );
	}

	const ege_RBFType ALL_KINDS[] = { ege_RBF_IDENTITY, ege_RBF_LINEAR, ege_RBF_THIN_PLATE_SPLINE, ege_RBF_GAUSSIAN, ege_RBF_GAUSSIAN_AUTO,
	                                  ege_RBF_GAUSSIAN_AUTO_LOCAL, ege_RBF_TRANS_FUNC, ege_RBF_ONE_SIDE_CUBIC_SPLINE, ege_RBF_HAIRY,
	                                  ege_RBF_HAIRY_AUTO, ege_RBF_HAIRY_AUTO_LOCAL };
}

TEST_F( RBFTest, TwoPointsGiveTheAffineFitForEveryKind )
{
	// Both pairs are 5 apart and the second difference ( -3, 4 ) is ( 4, 3 ) turned by 90 degrees,
	// so a rotation plus the shift ( 1, 1 ) fits exactly. Nothing is left for a kernel to carry: (
	// 7, -2 ) goes to ( 2, 7 ) + ( 1, 1 ) = ( 3, 8 ) for every kind.
	ege_Cluster2D sL = cluster( { { 0, 0 }, { 4, 3 } } );
	ege_Cluster2D dL = cluster( { { 1, 1 }, { -2, 5 } } );
	ets_Float2DAlt wantL = sL.alt( dL, ets_RIGID );
	for( ege_RBFType kL : ALL_KINDS )
	{
		ege_RBFMap2D mL = map2( kL, ets_RIGID, sL, dL, 3.0f );
		for( ets_Float2DVec pL : { ets_Float2DVec( 0, 0 ), ets_Float2DVec( 7, -2 ), ets_Float2DVec( 2, 9 ) } )
			EXPECT_TRUE( close( mL.map( pL ), wantL * pL, 1e-5 ) ) << ets_string( kL ).cStr();
	}
}

TEST_F( RBFTest, SourcePointsLandOnTheirDestinations )
{
	struct Case { ege_RBFType typeE; ets_AltType altE; float sigmaE; };
	// The affine part varies for the linear kernel and the kernel varies over mostly linear fits.
	// Whatever residual an affine type leaves, the weights must make up for it. The identity kind
	// and the two kinds with local widths are not in this list.
	const Case casesL[] = {
		{ ege_RBF_LINEAR, ets_TRANS, 1 }, { ege_RBF_LINEAR, ets_TRANS_SCALE, 1 }, { ege_RBF_LINEAR, ets_RIGID, 1 },
		{ ege_RBF_LINEAR, ets_LINEAR, 1 }, { ege_RBF_LINEAR, ets_RIGID_MIRROR, 1 }, { ege_RBF_THIN_PLATE_SPLINE, ets_LINEAR, 1 },
		{ ege_RBF_GAUSSIAN, ets_LINEAR, 4 }, { ege_RBF_GAUSSIAN_AUTO, ets_LINEAR, 1 },
		{ ege_RBF_TRANS_FUNC, ets_LINEAR, 8 }, { ege_RBF_ONE_SIDE_CUBIC_SPLINE, ets_LINEAR, 9 }, { ege_RBF_HAIRY, ets_LINEAR, 2 },
		{ ege_RBF_HAIRY_AUTO, ets_TRANS, 1 },
	};
	ege_Cluster2D dL = destination();
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::string( ets_string( cL.typeE ).cStr() ) + " " + ets_string( cL.altE ).cStr() );
		ege_RBFMap2D mL = map2( cL.typeE, cL.altE, source(), dL, cL.sigmaE );
		ege_Cluster2D outL;
		mL.map( source(), outL );
		// Asserted, because the loop indexes both clusters by this size.
		ASSERT_EQ( outL.size(), source().size() );
		for( int32 iL = 0; iL < outL.size(); iL++ ) EXPECT_TRUE( close( outL[ iL ], dL[ iL ], 2e-3 ) ) << iL;
	}
}

TEST_F( RBFTest, KernelWeightsAgreeWithNumpy )
{
	struct Case { ege_RBFType typeE; const char* kindE; float sigmaE; };
	const Case casesL[] = {
		{ ege_RBF_LINEAR, "linear", 1 }, { ege_RBF_THIN_PLATE_SPLINE, "thin_plate", 1 }, { ege_RBF_GAUSSIAN, "gaussian", 5 }, { ege_RBF_HAIRY, "hairy", 3 },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.kindE );
		ege_RBFMap2D mL = map2( cL.typeE, ets_LINEAR, source(), destination(), cL.sigmaE );
		// The weights are read directly from the map below, so they must have been computed first.
		mL.init();
		std::vector< std::vector< double > > refL = numpyWeights( mL, cL.kindE );
		ASSERT_EQ( refL.size(), 2u );
		ASSERT_EQ( refL[ 0 ].size(), size_t( source().size() ) );
		for( int32 iL = 0; iL < source().size(); iL++ )
		{
			// The tolerance is relative for large weights and absolute near zero: a weight of 50
			// may differ by 0.051, one of 0 by 0.001.
			EXPECT_NEAR( mL.xCoeffsE[ iL ], refL[ 0 ][ size_t( iL ) ], 1e-3 * ( 1 + std::fabs( refL[ 0 ][ size_t( iL ) ] ) ) );
			EXPECT_NEAR( mL.yCoeffsE[ iL ], refL[ 1 ][ size_t( iL ) ], 1e-3 * ( 1 + std::fabs( refL[ 1 ][ size_t( iL ) ] ) ) );
		}
	}
}

TEST_F( RBFTest, IdentityWarpAndCompactKernels )
{
	// source equal to destination: identity affine part, zero weights
	ege_RBFMap2D idL = map2( ege_RBF_LINEAR, ets_LINEAR, source(), source() );
	// This call also initialises the map, so it has to stay before the weights are read.
	EXPECT_TRUE( close( idL.map( ets_Float2DVec( 3.5f, -7 ) ), ets_Float2DVec( 3.5f, -7 ), 1e-4 ) );
	for( int32 iL = 0; iL < source().size(); iL++ ) EXPECT_NEAR( idL.xCoeffsE[ iL ], 0.0f, 1e-5 );

	// a width below every distance: K = I, the weights are the residuals, far points move affinely
	ege_RBFMap2D tL = map2( ege_RBF_TRANS_FUNC, ets_LINEAR, source(), destination(), 0.5f );
	// The closest two source points are sqrt( 41 ), about 6.4, apart, far more than the width of
	// 0.5. Each point is then reached by its own kernel only.
	ets_Float2DAlt aL = tL.alt();
	for( int32 iL = 0; iL < source().size(); iL++ )
	{
		ets_Float2DVec rL = destination()[ iL ] - aL * source()[ iL ];
		EXPECT_NEAR( tL.xCoeffsE[ iL ], rL.x, 1e-5 );
		EXPECT_NEAR( tL.yCoeffsE[ iL ], rL.y, 1e-5 );
	}
	// The nearest source point is ( 10, 1 ), 29 away, so no kernel reaches this point.
	ets_Float2DVec farL( 30, -20 );
	EXPECT_TRUE( close( tL.map( farL ), aL * farL, 1e-5 ) );
}

TEST_F( RBFTest, AutomaticWidthIsWrittenWithTheMap )
{
	ege_Cluster2D gridL;
	gridL.grid( 0, 0, 3, 3, 1.0f );
	ege_Cluster2D movedL( gridL );
	// Moving one point out of nine cannot be followed by an affine map, so the fit leaves
	// residuals to carry.
	movedL[ 4 ] += ets_Float2DVec( 0.2f, 0.1f );
	ege_RBFMap2D mL = map2( ege_RBF_GAUSSIAN_AUTO, ets_LINEAR, gridL, movedL, 7.0f );
	mL.init();
	// The 7 handed to map2 is replaced by the grid spacing, and the text written afterwards must
	// show the computed width.
	EXPECT_FLOAT_EQ( mL.sigmaE, 1.0f );
	std::string textL = toText( mL );
	EXPECT_NE( textL.find( "ege_RBFMap2D version = 1.01 \n" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\ntype = ege_RBF_GAUSSIAN_AUTO\nalt type = ets_LINEAR\nsigma = 1" ), std::string::npos ) << textL;

	// local widths: each point's smallest squared distance to the points before it
	ege_RBFMap2D lL = map2( ege_RBF_GAUSSIAN_AUTO_LOCAL, ets_LINEAR, cluster( { { 0, 0 }, { 3, 0 }, { 3, 1 }, { 10, 0 } } ),
	                        cluster( { { 0, 0 }, { 3, 0 }, { 3, 2 }, { 10, 0 } } ) );
	lL.init();
	// Point 2 at ( 3, 1 ) has squared distances 10 and 1 to the points before it, hence 1. Point 3
	// at ( 10, 0 ) has 100, 49 and 50, hence 49. Point 0 has none before it and is expected to
	// hold the same 9 as point 1.
	ASSERT_EQ( lL.localSigma2ArrE.size(), 4 );
	EXPECT_FLOAT_EQ( lL.localSigma2ArrE[ 0 ], 9.0f );
	EXPECT_FLOAT_EQ( lL.localSigma2ArrE[ 1 ], 9.0f );
	EXPECT_FLOAT_EQ( lL.localSigma2ArrE[ 2 ], 1.0f );
	EXPECT_FLOAT_EQ( lL.localSigma2ArrE[ 3 ], 49.0f );
}

TEST_F( RBFTest, CoincidentPointsKeepTheMapAffine )
{
	// Points 1 and 2 coincide and share a destination, so the pairs do not contradict each other,
	// but their distance of zero gives no usable width. The three distinct points still fix the
	// affine part.
	ege_Cluster2D sL = cluster( { { 0, 0 }, { 5, 0 }, { 5, 0 }, { 0, 5 } } );
	ege_Cluster2D dL = cluster( { { 1, 0 }, { 6, 1 }, { 6, 1 }, { 1, 5 } } );
	for( ege_RBFType kL : { ege_RBF_GAUSSIAN_AUTO, ege_RBF_GAUSSIAN_AUTO_LOCAL } )
	{
		// The capture has to exist before map() runs, since the message is printed during the
		// initialisation that map() triggers.
		PrintCapture printL;
		ege_RBFMap2D mL = map2( kL, ets_LINEAR, sL, dL );
		ets_Float2DVec pL = mL.map( ets_Float2DVec( 2, 2 ) );
		EXPECT_TRUE( std::isfinite( pL.x ) && std::isfinite( pL.y ) );
		EXPECT_TRUE( close( pL, mL.alt() * ets_Float2DVec( 2, 2 ), 1e-6 ) );
		ASSERT_FALSE( PrintCapture::texts().empty() );
		EXPECT_EQ( PrintCapture::texts()[ 0 ], "ege_RBFMap2D::init: coincident source points; the map stays affine.\n" );
	}
}

TEST_F( RBFTest, SettersTrackInitialisation )
{
	ege_RBFMap2D mL = map2( ege_RBF_LINEAR, ets_LINEAR, source(), destination() );
	mL.init();
	// Neither passing false with the cluster nor setting the type it already has discards the
	// computed weights.
	mL.srcCluster( source(), false );
	mL.type( ege_RBF_LINEAR );
	EXPECT_TRUE( mL.initialized() );
	// The same points passed with true do discard them: the flag decides, not a comparison of the
	// points.
	mL.srcCluster( source(), true );
	EXPECT_FALSE( mL.initialized() );
	mL.map( ets_Float2DVec( 1, 1 ) );
	EXPECT_TRUE( mL.initialized() );
	mL.altType( ets_RIGID );
	EXPECT_FALSE( mL.initialized() );

	// The setters take the undefined type without complaint; the error appears only in init(),
	// which is why just that call is wrapped.
	ege_RBFMap2D badL = map2( ege_RBFType( 12 ), ets_LINEAR, source(), destination() );
	EXPECT_EQ( errorOf( [ & ] { badL.init(); } ), "ert_Error estimateRBFTransform: undefined radial basis function type '12'" );
	ege_RBFMap2D unevenL = map2( ege_RBF_LINEAR, ets_LINEAR, source(), cluster( { { 1, 1 } } ) );
	EXPECT_EQ( errorOf( [ & ] { unevenL.init(); } ),
	           "ert_Error void ege_RBFMap2D::init() const: source and destination clusters have incompatible size '6' '1'" );
	EXPECT_EQ( errorOf( [] { ets_string( ege_RBFType( 0 ) ); } ), "ert_Error ets_string( ege_RBFType ): invalid type number '0'" );
	ege_Cluster2D cL;
	// The cast to the base class selects the general assignment, which checks the class at run
	// time.
	EXPECT_EQ( errorOf( [ & ] { ege_RBFMap2D().operator=( static_cast< const ebs_Object& >( cL ) ); } ),
	           "ert_Error ebs_Object& ege_RBFMap2D::operator=( const ebs_Object& objectA ): cannot convert class 'ege_Cluster2D&' into 'ege_RBFMap2D&'" );
}

TEST_F( RBFTest, StreamFormsRoundTrip )
{
	ege_RBFMap2D mL = map2( ege_RBF_THIN_PLATE_SPLINE, ets_RIGID, source(), destination(), 2.5f );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ege_RBFMap2D backL = fromData< ege_RBFMap2D >( toText( mL, ioL ), ioL );
		// On the second pass mL has been initialised by the map() call below while backL has not,
		// so equality must ignore that state.
		EXPECT_TRUE( backL == mL );
		// A map that has been read starts uninitialised, and its weights are solved again on first
		// use.
		EXPECT_FALSE( backL.initialized() );
		EXPECT_TRUE( close( backL.map( ets_Float2DVec( 3, 3 ) ), mL.map( ets_Float2DVec( 3, 3 ) ), 1e-5 ) );
	}
	std::string textL = toText( mL );
	size_t posL = textL.find( "ege_RBF_THIN_PLATE_SPLINE" );
	ASSERT_NE( posL, std::string::npos );
	textL.replace( posL, strlen( "ege_RBF_THIN_PLATE_SPLINE" ), "ege_RBF_CUBIC" );
	EXPECT_NE( errorOf( [ & ] { fromData< ege_RBFMap2D >( textL ); } ).find( "ege_RBFType( ebs_String stringA ): invalid string 'ege_RBF_CUBIC'" ),
	           std::string::npos );

	// a type read from damaged data as the smallest int32 has no name (a fuzzing find)
	EXPECT_EQ( errorOf( [] { ets_string( ege_RBFType( INT32_MIN ) ); } ), "ert_Error ets_string( ege_RBFType ): invalid type number '-2147483648'" );

	// The factory hands over a raw pointer; the unique_ptr takes ownership and deletes the object.
	std::unique_ptr< ebs_Object > createdL( ege_create( ege_RBFMap3D_ID ) );
	EXPECT_STREQ( createdL->classId().nameE, "ege_RBFMap3D" );
}

TEST_F( RBFTest, SpaceWarpCarriesPointsAndRecomputesAfterRead )
{
	ege_Cluster3D sL, dL;
	for( int32 iL = 0; iL < 7; iL++ )
	{
		// Products and remainders scatter the seven points so that they are distinct and not in
		// one plane: index 3 gives ( 0, 12, 8 ), as 9 % 5 = 4.
		ets_Float3DVec pL( float( iL % 3 ) * 4.0f, float( iL * iL % 5 ) * 3.0f, float( iL % 2 ) * 5.0f + float( iL ) );
		sL.append( pL );
		dL.append( ets_Float3DVec( pL.x + std::sin( pL.y ), 2.0f * pL.y, pL.z - std::cos( pL.x ) ) );
	}
	ege_RBFMap3D mL;
	mL.srcClusterE = sL;
	mL.dstClusterE = dL;
	mL.init();
	for( int32 iL = 0; iL < sL.size(); iL++ )
	{
		ets_Float3DVec qL = mL.map( sL[ iL ] );
		EXPECT_LT( ( qL - dL[ iL ] ).norm(), 2e-3 ) << iL;
	}
	ege_RBFMap3D copyL( mL );
	EXPECT_TRUE( copyL == mL );
	EXPECT_LT( ( copyL.map( ets_Float3DVec( 1, 2, 3 ) ) - mL.map( ets_Float3DVec( 1, 2, 3 ) ) ).norm(), 1e-5 );

	// three points: affine only
	ege_RBFMap3D fewL;
	for( int32 iL = 0; iL < 3; iL++ )
	{
		fewL.srcClusterE.append( sL[ iL ] );
		fewL.dstClusterE.append( dL[ iL ] );
	}
	fewL.init();
	ets_Float3DVec pL( 2, 2, 2 );
	// Three pairs leave no kernel part, so map() must equal altE alone even away from the given
	// points.
	EXPECT_LT( ( fewL.map( pL ) - fewL.altE * pL ).norm(), 1e-6 );

	// a map initialised for four points reads a stream with seven: its weights are
	// recomputed for the new points before use
	ege_RBFMap3D smallL;
	for( int32 iL = 0; iL < 4; iL++ )
	{
		// The destinations are shifted by 1 in z, so this map differs from mL in its affine part
		// as well as in its number of points.
		smallL.srcClusterE.append( sL[ iL ] );
		smallL.dstClusterE.append( dL[ iL ] + ets_Float3DVec( 0, 0, 1 ) );
	}
	smallL.init();
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		std::string dataL = toText( mL, ioL );
		if( ioL == esm_IO_ASCII ) { EXPECT_NE( dataL.find( "ege_RBFMap3D version = 1.01 \n" ), std::string::npos ); }
		// Each format starts from a fresh copy that is already initialised for four points. If
		// read() kept that state, map() would use old weights with the seven new points and miss
		// the destinations.
		ege_RBFMap3D readL( smallL );
		esm_InMemStream inL( dataL.data(), int64( dataL.size() ), ioL );
		readL.read( inL );
		for( int32 iL = 0; iL < sL.size(); iL++ ) EXPECT_LT( ( readL.map( sL[ iL ] ) - dL[ iL ] ).norm(), 2e-3 ) << iL;
	}
}
