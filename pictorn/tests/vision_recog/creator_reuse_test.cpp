// The creators keep their scratch objects: after the first face, further faces of the same
// size allocate fewer objects than the first (only the kernel's own temporaries), and the same
// number on every call.

#include <cmath>

#include "alloc_counter.h"
#include "eim_ByteImage.h"
#include "recog_graph.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_GaborCreators.h"
#include "vfr_HighResCreator.h"
#include "vfr_Init.h"
#include "vision_test_util.h"

namespace
{
	eim_ByteImage texture()
	{
		// A fixed seed gives the same picture in every run. The first step takes 5 to 1222621274,
		// whose upper 16 bits are 18655; modulo 190 that leaves 35, so pixel 0 is 65. Values stay
		// within 30 ... 219.
		eim_ByteImage iL( 128, 128, true );
		uint32 sL = 5;
		for( int32 kL = 0; kL < 128 * 128; kL++ )
		{
			sL = sL * 1103515245u + 12345u;
			iL.data()[ kL ] = uint8( 30 + ( sL >> 16 ) % 190u );
		}
		return iL;
	}

	egp_SpatialGraph face()
	{
		egp_SpatialGraph gL = rft_graph( { { 0, { 44, 50 } }, { 1, { 84, 50 } }, { 2, { 64, 80 } }, { 3, { 64, 100 } } } );
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ ) gL.node( iL ).groupBFE = int32( 0x80000000u | ( 1u << 12 ) );
		return gL;
	}

	/** the allocations of each of four calls */
	std::vector< long > allocations( const vfr_FeatureVectorCreator& cA )
	{
		const eim_ByteImage imageL = texture();
		const egp_SpatialGraph faceL = face();
		ets_FloatVec vL;
		std::vector< long > countsL;
		for( int32 iL = 0; iL < 4; iL++ )
		{
			// The counter is reset before counting is switched on, and counting is off again
			// before push_back, so the growth of countsL is not charged to the creator.
			vision_test::allocationsG = 0;
			vision_test::countingG = true;
			cA.process( imageL, faceL, vL );
			vision_test::countingG = false;
			countsL.push_back( vision_test::allocationsG );
		}
		return countsL;
	}
}

TEST( VfrCreatorReuse, LaterCallsReuseTheScratchObjects )
{
	vfr_init();
	vfr_DirectFeatureVectorCreator directL;
	directL.refGraphE = face();
	// Matches the eyes of face(), which lie at x = 44 and x = 84, so the reference keeps its
	// scale.
	directL.eyeDistanceE = 40.0f;
	vfr_GaborFeatureVectorCreator gaborL;
	gaborL.refGraphE = face();
	gaborL.eyeDistanceE = 40.0f;
	gaborL.histEqualizationE = true;
	gaborL.gaborParamE.init( 3, 8, M_PI / 2, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 );
	vfr_HighResFeatureVectorCreator spectralL;
	spectralL.refGraphE = face();
	spectralL.eyeDistanceE = 40.0f;
	spectralL.frqProfileVecE.size( 6 );
	const vfr_FeatureVectorCreator* creatorsL[] = { &directL, &gaborL, &spectralL };
	for( const vfr_FeatureVectorCreator* cL : creatorsL )
	{
		const std::vector< long > nL = allocations( *cL );
		// Strictly fewer, not zero: the first call also builds the scratch objects. The two checks
		// below compare with call 1, so a creator that allocates a little more on each call fails.
		EXPECT_LT( nL[ 1 ], nL[ 0 ] ) << cL->classId().nameE;
		EXPECT_EQ( nL[ 2 ], nL[ 1 ] ) << cL->classId().nameE;
		EXPECT_EQ( nL[ 3 ], nL[ 1 ] ) << cL->classId().nameE;
	}
}
