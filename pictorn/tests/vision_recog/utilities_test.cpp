// The recognition library's class table and its shared routines: eye distance, image
// fingerprint, fade to mean and standardisation.

#include <cmath>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "vfr_FaceFinder.h"
#include "vfr_Init.h"
#include "vfr_Utilities.h"
#include "epi_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// One row of a test graph: the list order becomes the node order, which the eye walk depends
	// on.
	struct Node
	{
		int32 id;
		float x, y;
	};

	// Nodes share the depth 7, so it cancels in a distance and the expected values follow from x
	// and y alone.
	egp_SpatialGraph graph( std::initializer_list< Node > nodesA )
	{
		egp_SpatialGraph gL;
		for( const Node& nL : nodesA )
		{
			egp_SpatialNode& sL = static_cast< egp_SpatialNode& >( gL.addNode() );
			sL.idE = nL.id;
			sL.posE = ets_Float3DVec( nL.x, nL.y, 7.0f );
		}
		return gL;
	}

	eim_ByteImage black( int32 wA, int32 hA )
	{
		eim_ByteImage iL( wA, hA, true );
		std::fill( iL.data(), iL.data() + int64( wA ) * hA, uint8( 0 ) );
		return iL;
	}

	eim_FloatImage floats( int32 wA, int32 hA, float valueA )
	{
		eim_FloatImage iL;
		iL.size( wA, hA );
		std::fill( iL.data(), iL.data() + wA * hA, valueA );
		return iL;
	}

	/** w x h image whose pixel ( x, y ) is x + 10 y + 1 */
	eim_ByteImage ramp( int32 wA, int32 hA )
	{
		eim_ByteImage iL( wA, hA, true );
		// The cast wraps above 255, but a 4 x 4 ramp stays clear of that: its last pixel (3,3) is
		// 3 + 30 + 1 = 34.
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) iL.data()[ yL * wA + xL ] = uint8( xL + 10 * yL + 1 );
		return iL;
	}
}

TEST( VfrClassTable, FactoryBuildsItsClassesAndNamesTheOthers )
{
	vfr_init();
	ebs_ObjectPtr finderL( ert_handOver( vfr_create( vfr_VdeFaceFinder_ID ) ) );
	EXPECT_STREQ( finderL->classId().nameE, "vfr_VdeFaceFinder" );
	// The low 12 bits of a class id are its index in the library's class array.
	EXPECT_TRUE( finderL->isKindOf( epi_classIdArrG[ epi_Module_ID & 0xFFF ] ) );
	// The delete matters if creation succeeds against expectation: the object is then freed and
	// the text comparison fails.
	EXPECT_EQ( errorOf( [] { delete vfr_create( 0x401002 ); } ),
	           "ert_Error ebs_Object* vfr_create( uint32 classIdA ): creation of class 'vfr_BckImgMDC' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete vfr_create( 0x401000 ); } ),
	           "ert_Error ebs_Object* vfr_create( uint32 classIdA ): creation of class 'vfr_NoClass' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete vfr_create( 0x40103A ); } ),
	           "ert_Error ebs_Object* vfr_create( uint32 classIdA ): cannot create class of type number '4198458' class is not registred" );
}

// Id 0 is the left eye and id 1 the right. The first case gives (13,4) - (10,0) = (3,4), length 5.
// A missing eye gives -1, which no real distance can equal.
TEST( VfrUtilities, EyeDistanceUsesTheLatestEyeNodesAndTellsAMissingOne )
{
	struct Case
	{
		const char* what;
		egp_SpatialGraph g;
		float expected;
	} casesL[] = {
		{ "eyes after other nodes", graph( { { 5, 0, 0 }, { 7, 9, 9 }, { 1, 13, 4 }, { 0, 10, 0 } } ), 5.0f },
		{ "later left eye replaces the earlier", graph( { { 0, 100, 100 }, { 0, 0, 0 }, { 1, 6, 8 } } ), 10.0f },
		{ "the pair stops the walk", graph( { { 0, 0, 0 }, { 1, 3, 4 }, { 0, 50, 50 } } ), 5.0f },
		{ "no right eye", graph( { { 0, 0, 0 }, { 2, 3, 4 } } ), -1.0f },
		{ "no nodes", graph( {} ), -1.0f },
	};
	for( const Case& cL : casesL ) EXPECT_FLOAT_EQ( vfr_eyeDistance( cL.g ), cL.expected ) << cL.what;
	const egp_SpatialGraph gL = graph( { { 4, 0, 0 }, { 9, 1, 1 } } );
	EXPECT_EQ( vfr_nodeId( gL, 1 ), 9 );
	// Two nodes have the indexes 0 and 1, so 2 is the first index past the end.
	EXPECT_NE( errorOf( [ & ] { vfr_nodeId( gL, 2 ); } ).find( "node index 2 out of range" ), std::string::npos );
}

// Sum A starts at the width and fills the high half of the result, B starts at the height and
// fills the low half. In the finer grid A = 4 + 10 + 90 = 104 from rows 0 and 2, and B = 4 + 50 +
// 130 = 184 from rows 1 and 3.
TEST( VfrUtilities, FingerprintSamplesTheInterleavedGridExactly )
{
	struct Case
	{
		const char* what;
		eim_ByteImage image;
		int32 samples;
		uint32 expected;
	} casesL[] = {
		// 2 x 2 grid, steps 2: A = 4 + p(0,0) + p(2,0), B = 4 + p(1,2) + p(3,2)
		{ "ramp 4 x 4, 4 samples", ramp( 4, 4 ), 4, 50u + 8u * 65536u },
		// finer than the image: steps 1, rows 0 and 2 into A, rows 1 and 3 into B
		{ "ramp 4 x 4, 100 samples", ramp( 4, 4 ), 100, 184u + 104u * 65536u },
		// fewer than one sample: one grid cell, pixel (0,0) only
		{ "ramp 4 x 4, no samples", ramp( 4, 4 ), 0, 4u + 5u * 65536u },
		{ "black 640 x 480", black( 640, 480 ), 32000, 480u + 640u * 65536u },
		{ "black 3 x 70000 keeps the low half of B", black( 3, 70000 ), 32000, ( 70000u & 0xFFFFu ) + 3u * 65536u },
		{ "empty image is never 0", black( 0, 0 ), 32000, 1u },
	};
	for( const Case& cL : casesL ) EXPECT_EQ( vfr_imageFingerprint( cL.image, cL.samples ), cL.expected ) << cL.what;
}

TEST( VfrUtilities, FadeToMeanBlendsBeyondThreeEighthsOfTheWidth )
{
	// 16 x 16: R = 8, slope 1, r0 = 6; one bright pixel at the centre, mean 1
	eim_FloatImage iL = floats( 16, 16, 0.0f );
	// 256 spread over 256 pixels makes the mean exactly 1, so the faded part of a pixel adds 1
	// minus its weight.
	iL.data()[ 8 * 16 + 8 ] = 256.0f;
	vfr_fadeToMean( iL );
	const double wCentreL = 1.0 / ( std::exp( -6.0 ) + 1.0 );
	EXPECT_NEAR( iL.data()[ 8 * 16 + 8 ], wCentreL * 256.0 + ( 1.0 - wCentreL ), 1e-3 );
	// (2, 8) lies on the half-value radius
	EXPECT_NEAR( iL.data()[ 8 * 16 + 2 ], 0.5, 1e-5 );
	// The corner is sqrt(8 * 8 + 8 * 8), about 11.3, from the centre. Its weight is near 0.005, so
	// the black pixel ends close to the mean.
	const double wCornerL = 1.0 / ( std::exp( std::sqrt( 128.0 ) - 6.0 ) + 1.0 );
	EXPECT_NEAR( iL.data()[ 0 ], 1.0 - wCornerL, 1e-5 );

	// a single column has no disc: unchanged, no NaN
	eim_FloatImage thinL = floats( 1, 4, 0.0f );
	for( int32 kL = 0; kL < 4; kL++ ) thinL.data()[ kL ] = float( kL );
	vfr_fadeToMean( thinL );
	for( int32 kL = 0; kL < 4; kL++ ) EXPECT_EQ( thinL.data()[ kL ], float( kL ) );
}

TEST( VfrUtilities, StandardizeGivesZeroMeanUnitDeviationAndZerosForAConstant )
{
	eim_FloatImage iL = floats( 2, 2, 0.0f );
	const float vL[] = { 1, 2, 3, 4 };
	std::copy( vL, vL + 4, iL.data() );
	vfr_standardize( iL );
	// The squared deviations 2.25, 0.25, 0.25 and 2.25 sum to 5 and are divided by 4, not by 3.
	// The first value becomes -1.5 / 1.118, about -1.342.
	const double sL = std::sqrt( 1.25 );
	for( int32 kL = 0; kL < 4; kL++ ) EXPECT_NEAR( iL.data()[ kL ], ( vL[ kL ] - 2.5 ) / sL, 1e-6 );

	// A constant image has deviation 0, and dividing by it would give NaN; the result must be
	// exact zeros.
	eim_FloatImage cL = floats( 3, 3, 42.0f );
	vfr_standardize( cL );
	for( int32 kL = 0; kL < 9; kL++ ) EXPECT_EQ( cL.data()[ kL ], 0.0f );
}
