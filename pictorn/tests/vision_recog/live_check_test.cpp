// The live check: the spread score of two projection rings, frames scoring 0 until the rings
// are full, "reset", and the stream form with its refused sizes.

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "ebs_Collections.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "ets_Alts.h"
#include "vfr_Init.h"
#include "vfr_LiveCheck.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Makes one vector of length 1 per value, the form in which projections are kept. Both levels
	// are sized before they are written, since indexing does not grow them here.
	ets_FloatVecArr ring( std::initializer_list< float > valuesA )
	{
		ets_FloatVecArr rL;
		rL.size( int32( valuesA.size() ) );
		int32 iL = 0;
		for( float vL : valuesA )
		{
			rL[ iL ].size( 1 );
			rL[ iL++ ][ 0 ] = vL;
		}
		return rL;
	}

	// The ids equal the node indices, and the whole triangle is moved by (dxA, dyA) without
	// changing its shape.
	egp_SpatialGraph face( float dxA, float dyA )
	{
		egp_SpatialGraph gL;
		const float ptsL[ 3 ][ 2 ] = { { 40, 50 }, { 80, 50 }, { 60, 90 } };
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( ptsL[ iL ][ 0 ] + dxA, ptsL[ iL ][ 1 ] + dyA, 0 );
		}
		return gL;
	}

	/** a textured 128 x 128 frame and the face graph moved by a frame-dependent jitter */
	epi_CommonDCR frame( int32 indexA )
	{
		// The generator is seeded anew in each call, so all frames carry the same pixels and
		// features can differ only through the position of the graph.
		std::mt19937 rngL( 17 );
		eim_ByteImage iL( 128, 128, true );
		// The remainder is 0 ... 169, so the values lie in 40 ... 209 and fit into a byte.
		for( int32 kL = 0; kL < 128 * 128; kL++ ) iL.data()[ kL ] = uint8( 40 + rngL() % 170u );
		epi_CommonDCR cL;
		eim_ByteImage( iL ) >> cL;
		// Frames 0 to 3 are moved by (0, 0), (1, 1), (2, 2) and (0, 0.5). All four differ, so the
		// ring of four filled below holds differing features.
		cL.set( epi_MAIN_SPATIAL_GRAPH, face( float( indexA % 3 ), float( ( indexA * 7 ) % 5 ) * 0.5f ) );
		cL.approved( true );
		return cL;
	}

	// Maps a feature of length dimA to a single number with the repeating weights -2, -1, 0, 1, 2
	// times weightA. A weight of 0 maps every feature to the same number, which makes a ring
	// without spread.
	ets_FloatAlt projection( int32 dimA, float weightA )
	{
		ets_FloatAlt aL;
		aL.mat = ets_FloatMat( dimA, 1 );
		for( int32 kL = 0; kL < dimA; kL++ ) aL.mat[ 0 ][ kL ] = weightA * float( ( kL % 5 ) - 2 );
		aL.vec.size( 1 );
		aL.vec[ 0 ] = 0.0f;
		return aL;
	}
}

TEST( VfrLiveCheck, SpreadScoreIsALogisticOfTheSpreadDifference )
{
	struct Case
	{
		ets_FloatVecArr a, b;
		float fermi;
		double expected;
	} casesL[] = {
		// spread of ( 0, 0.1, 0.2 ): ( 0.01 + 0 + 0.01 ) / 2 = 0.01
		{ ring( { 0.0f, 0.1f, 0.2f } ), ring( { 1, 1, 1 } ), 500, 1.0 / ( 1.0 + std::exp( -5.0 ) ) },
		{ ring( { 1, 1, 1 } ), ring( { 0.0f, 0.1f, 0.2f } ), 500, 1.0 / ( 1.0 + std::exp( 5.0 ) ) },
		{ ring( { 3, 5, 9 } ), ring( { 3, 5, 9 } ), 500, 0.5 },
	};
	// The score is 1 / ( 1 + exp( -fermi * ( spread a - spread b ) ) ). In the first case 500 *
	// 0.01 = 5 gives about 0.993; swapping the rings gives the complement, about 0.007, and equal
	// rings give 0.5.
	for( const Case& cL : casesL ) EXPECT_NEAR( vfr_LiveCheckModule::spreadScore( cL.a, cL.b, 3, cL.fermi ), cL.expected, 1e-6 );
}

TEST( VfrLiveCheck, FramesScoreZeroUntilTheRingsAreFullAndAfterReset )
{
	vfr_init();
	vfr_LiveCheckModule mL;
	mL.refGraphE = face( 0, 0 );
	mL.bufSizeE = 4;
	mL.gaborParamE.init( 3, 8, M_PI / 2, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 );
	// without analysers every frame scores 0
	for( int32 iL = 0; iL < 5; iL++ )
	{
		mL.in( frame( iL ) );
		EXPECT_EQ( mL.commonDCR().confidence(), 0.0f ) << iL;
	}
	// 3 nodes, 3 levels x 8 directions each
	const int32 dimL = mL.featureE.size();
	ASSERT_EQ( dimL, 3 * 24 );
	double normL = 0.0;
	for( int32 kL = 0; kL < dimL; kL++ ) normL += double( mL.featureE[ kL ] ) * mL.featureE[ kL ];
	EXPECT_NEAR( normL, 1.0, 1e-5 );

	struct Case
	{
		float weight0, weight1;
		const char* what;
	} casesL[] = { { 1, 1, "equal" }, { 1, 0, "second flat" } };
	for( const Case& cL : casesL )
	{
		ebs_ObjectSet setL;
		setL.set( 0, projection( dimL, cL.weight0 ) );
		setL.set( 1, projection( dimL, cL.weight1 ) );
		mL.analyzerRefE = setL;
		// Without the reset the second case would begin with the rings filled by the first, and
		// its first three frames would not be sure to score 0.
		mL.execute( "reset", nullptr );
		for( int32 iL = 0; iL < 4; iL++ )
		{
			mL.in( frame( iL ) );
			const float sL = mL.commonDCR().confidence();
			// Frames 0 to 2 leave the rings of size 4 unfilled; frame 3 is the first to be scored.
			if( iL < 3 )
			{
				EXPECT_EQ( sL, 0.0f ) << cL.what << " " << iL;
			}
			else if( cL.weight0 == cL.weight1 )
			{
				EXPECT_FLOAT_EQ( sL, 0.5f ) << cL.what;
			}
			else
			{
				// The second projection is constant, so its spread is 0 while the moving graph
				// gives the first one a positive spread. The logistic of a positive difference
				// lies above 0.5.
				EXPECT_GT( sL, 0.5f ) << cL.what;
			}
		}
	}
	ebs_ObjectSet oneL;
	oneL.set( 0, projection( dimL, 1 ) );
	// Both ids, 0 and 1, are needed. A set with one projection raises an error instead of scoring
	// 0 as the module without analysers does.
	mL.analyzerRefE = oneL;
	EXPECT_NE( errorOf( [ & ] { mL.in( frame( 0 ) ); } ).find( "id '1' is not contained" ), std::string::npos );
	EXPECT_TRUE( mL.canExecute( "reset" ) );
	EXPECT_FALSE( mL.canExecute( "set roll" ) );
}

TEST( VfrLiveCheck, StreamFormsRoundTripAndRefuseUnusableSizes )
{
	vfr_LiveCheckModule mL;
	mL.refGraphE = face( 0, 0 );
	mL.bufSizeE = 7;
	mL.fermiFactorE = 250.0f;
	mL.workWidthE = 96;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mL, tL );
		const vfr_LiveCheckModule backL = fromData< vfr_LiveCheckModule >( dataL, tL );
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_EQ( backL.bufSizeE, 7 );
	}
	const std::string textL = toText( mL );
	ASSERT_NE( textL.find( "\n1.01\nref graph =" ), std::string::npos ) << textL;
	struct Case
	{
		// The text to replace is matched with its padding, so a change in how numbers are aligned
		// makes the ASSERT in the loop fail instead of testing unmodified data.
		const char* from;
		const char* to;
		const char* error;
	} casesL[] = {
		{ "buf size =          7", "buf size =          1", "buf size 1 must be 2 or more" },
		{ "buf size =          7", "buf size =          0", "buf size 0 must be 2 or more" },
		{ "buf size =          7", "buf size =          2000000000", "buf size 2000000000 above 10000" },
		{ "work width =        96", "work width =        0", "work width 0 out of range (1 ... 4096)" },
		{ "work width =        96", "work width =        100000", "work width 100000 out of range (1 ... 4096)" },
	};
	for( const Case& cL : casesL )
	{
		std::string dL = textL;
		ASSERT_NE( dL.find( cL.from ), std::string::npos ) << textL;
		dL.replace( dL.find( cL.from ), strlen( cL.from ), cL.to );
		EXPECT_NE( errorOf( [ & ] { fromData< vfr_LiveCheckModule >( dL ); } ).find( cL.error ), std::string::npos ) << cL.to;
	}
	// 1.00 data has no fermi factor and keeps 500
	std::string oldL = textL.substr( 0, textL.find( "\nfermi factor" ) + 1 );
	// The text was cut before the fermi factor line, and now the version is lowered to match. The
	// module was written with 250, so reading 500 shows that the default is used.
	oldL.replace( oldL.find( "\n1.01\n" ), 6, "\n1.00\n" );
	EXPECT_EQ( fromData< vfr_LiveCheckModule >( oldL ).fermiFactorE, 500.0f );
}
