// Scanning an integral image with a feature, overlap removal and the local search.

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "ege_Cluster2D.h"
#include "erf_Feature.h"
#include "erf_Init.h"
#include "erf_Scan.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class ScanTest : public InitAllTest
	{
	};

	eim_IntImage blank( int32 wA, int32 hA )
	{
		eim_IntImage iL;
		iL.size( wA, hA );
		iL.fill( 0 );
		return iL;
	}
}

TEST_F( ScanTest, ScanFindsThePeakAndRemovesOverlaps )
{
	PeakFeature fL( 21, 13, 3.0f );
	erf_ScanParam pL( 0.1f, 10.0f, 12.0f, 1.25f ); // scales 1.0 and 1.25 ... below 1.2: only 1.0
	ets_Float3DVecArr posL;
	ebs_FloatArr actL;
	int32 nL = scan( blank( 64, 48 ), fL, pL, posL, actL, 0.25f, false );
	ASSERT_EQ( nL, 1 );
	EXPECT_FLOAT_EQ( posL[ 0 ].x, 21.0f );
	EXPECT_FLOAT_EQ( posL[ 0 ].y, 13.0f );
	EXPECT_FLOAT_EQ( posL[ 0 ].z, 1.0f );
	EXPECT_FLOAT_EQ( actL[ 0 ], 3.0f );
	// every window of positive activity is kept at threshold 1
	nL = scan( blank( 64, 48 ), fL, pL, posL, actL, 1.0f, false );
	EXPECT_EQ( nL, 13 ); // |dx| + |dy| < 3 on the step-1 grid
	EXPECT_EQ( actL.size(), 13 );
	EXPECT_FLOAT_EQ( posL[ 0 ].y, 11.0f ); // scan order: first row first
}

TEST_F( ScanTest, ScanFallbacks )
{
	ets_Float3DVecArr posL;
	ebs_FloatArr actL;
	erf_ScanParam pL( 0.1f, 10.0f, 12.0f, 1.25f );

	PeakFeature oneRefL( 5, 5, 3.0f );
	oneRefL.refClusterE.size( 1 );
	EXPECT_EQ( scan( blank( 64, 48 ), oneRefL, pL, posL, actL, 0.25f, false ), 0 );
	EXPECT_EQ( posL.size(), 0 );

	// an image smaller than the patch: the untouched best window
	PeakFeature fL( 5, 5, 3.0f );
	ASSERT_EQ( scan( blank( 15, 40 ), fL, pL, posL, actL, 0.25f, true ), 1 );
	EXPECT_FLOAT_EQ( posL[ 0 ].x, 0.0f );
	EXPECT_FLOAT_EQ( posL[ 0 ].z, 1.0f );
	EXPECT_EQ( actL[ 0 ], -3.4028235e38f );
	EXPECT_EQ( fL.callsE, 0 );

	// nothing positive: the best grid window, refined around it when dense
	PeakFeature lowL( 23, 17, -1.0f );
	erf_ScanParam coarseL( 0.5f, 10.0f, 12.0f, 1.25f ); // grid step 5, dense radius 5
	ASSERT_EQ( scan( blank( 64, 48 ), lowL, coarseL, posL, actL, 0.25f, false ), 1 );
	EXPECT_FLOAT_EQ( posL[ 0 ].x, 25.0f );
	EXPECT_FLOAT_EQ( posL[ 0 ].y, 15.0f );
	ASSERT_EQ( scan( blank( 64, 48 ), lowL, coarseL, posL, actL, 0.25f, true ), 1 );
	EXPECT_FLOAT_EQ( posL[ 0 ].x, 23.0f );
	EXPECT_FLOAT_EQ( posL[ 0 ].y, 17.0f );
	EXPECT_FLOAT_EQ( actL[ 0 ], -1.0f );
}

TEST_F( ScanTest, MirroredScanCarriesTheCodes )
{
	PeakFeature fL( 21, 13, 0.75f );
	erf_ScanParam pL( 0.1f, 10.0f, 12.0f, 1.25f );
	ebs_IntArr codesL;
	codesL.append( 0 );
	codesL.append( 1 ); // adds 0.5 to every activity
	ets_Float3DVecArr posL;
	ebs_FloatArr actL;
	ebs_IntArr gotL;
	int32 nL = scanMirrored( blank( 64, 48 ), fL, pL, codesL, posL, actL, gotL, 1.0f, false );
	EXPECT_EQ( nL, 1 + 5 ); // code 0: the peak only; code 1: |dx| + |dy| <= 1
	ASSERT_EQ( gotL.size(), nL );
	EXPECT_EQ( gotL[ 0 ], 0 );
	EXPECT_EQ( gotL[ nL - 1 ], 1 );
	nL = scanMirrored( blank( 64, 48 ), fL, pL, codesL, posL, actL, gotL, 0.25f, false );
	ASSERT_EQ( nL, 1 );
	EXPECT_EQ( gotL[ 0 ], 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], 1.25f );
}

TEST_F( ScanTest, LaddersThatCannotClimbAreRefused )
{
	ets_Float3DVecArr posL;
	ebs_FloatArr actL;
	erf_ScanParam pL( 0.1f, 10.0f, 12.0f, 1.25f );
	PeakFeature flatL( 5, 5, 3.0f );
	flatL.prefE.scaleStepFactorE = 1.0f;
	EXPECT_NE( errorOf( [ & ] { scan( blank( 64, 48 ), flatL, pL, posL, actL, 0.25f, false ); } ).find( "give no scale ladder" ), std::string::npos );
	PeakFeature zeroL( 5, 5, 3.0f );
	zeroL.prefE.minRefDistanceE = 0.0f;
	EXPECT_NE( errorOf( [ & ] { scan( blank( 64, 48 ), zeroL, pL, posL, actL, 0.25f, false ); } ).find( "start scale 0" ), std::string::npos );
	// with coinciding reference points the ladder is the single scale 1
	PeakFeature sameL( 5, 5, 3.0f );
	sameL.refClusterE[ 1 ] = sameL.refClusterE[ 0 ];
	sameL.prefE.minRefDistanceE = 0.0f;
	ASSERT_EQ( scan( blank( 64, 48 ), sameL, pL, posL, actL, 0.25f, false ), 1 );
	EXPECT_EQ( actL[ 0 ], -3.4028235e38f ) << "scale 1 is not below the max scale 1";
	EXPECT_EQ( sameL.callsE, 0 );
}

TEST_F( ScanTest, OverlapRemoval )
{
	struct Case
	{
		const char* name;
		std::initializer_list< ets_Float3DVec > pos;
		std::initializer_list< float > act;
		float thr;
		std::initializer_list< float > keptAct; // survivors, in order
	} casesL[] = {
		{ "higher wins", { { 0, 0, 1 }, { 4, 0, 1 } }, { 1.0f, 2.0f }, 0.25f, { 2.0f } },
		{ "equal: the later stays", { { 0, 0, 1 }, { 4, 0, 1 } }, { 1.0f, 1.0f }, 0.25f, { 1.0f } },
		{ "small overlap kept", { { 0, 0, 1 }, { 13, 0, 1 } }, { 1.0f, 2.0f }, 0.25f, { 1.0f, 2.0f } },
		{ "threshold 1 keeps all", { { 0, 0, 1 }, { 0, 0, 1 }, { 1, 1, 1 } }, { 1.0f, 2.0f, 3.0f }, 1.0f, { 1.0f, 2.0f, 3.0f } },
		{ "inside a larger window", { { 0, 0, 3 }, { 8, 8, 1 }, { 100, 0, 1 } }, { 5.0f, 1.0f, 0.5f }, 0.5f, { 5.0f, 0.5f } },
		{ "swap with last", { { 0, 0, 1 }, { 50, 0, 1 }, { 2, 0, 1 } }, { 1.0f, 7.0f, 3.0f }, 0.25f, { 3.0f, 7.0f } },
	};
	for( const Case& cL : casesL )
	{
		ets_Float3DVecArr posL;
		ebs_FloatArr actL;
		ebs_IntArr tagL;
		int32 kL = 0;
		for( const ets_Float3DVec& pL : cL.pos ) posL.append( pL );
		for( float aL : cL.act )
		{
			actL.append( aL );
			tagL.append( 100 + kL++ );
		}
		ebs_FloatArr sameL = actL;
		int32 nL = removeOverlaps( cL.thr, 16, 16, posL, actL, tagL );
		ASSERT_EQ( nL, int32( cL.keptAct.size() ) ) << cL.name;
		ASSERT_EQ( tagL.size(), nL );
		int32 iL = 0;
		for( float aL : cL.keptAct )
		{
			EXPECT_FLOAT_EQ( actL[ iL ], aL ) << cL.name;
			EXPECT_FLOAT_EQ( sameL[ tagL[ iL ] - 100 ], aL ) << cL.name << ": carried entry out of step";
			iL++;
		}
	}
	// equal activities: the survivor is the later window (index j)
	ets_Float3DVecArr posL;
	ebs_FloatArr actL;
	posL.append( ets_Float3DVec( 0, 0, 1 ) );
	posL.append( ets_Float3DVec( 4, 0, 1 ) );
	actL.append( 1.0f );
	actL.append( 1.0f );
	ASSERT_EQ( removeOverlaps( 0.25f, 16, 16, posL, actL ), 1 );
	EXPECT_FLOAT_EQ( posL[ 0 ].x, 4.0f );
}

TEST_F( ScanTest, LocalSearch )
{
	eim_IntImage iL = blank( 80, 60 );
	float actL = 0.0f;
	// grid step 1: no climbing, one evaluation per box position
	// (the box of corners is x 28..35, y 19..24)
	PeakFeature fL( 30, 28, 5.0f );
	ets_Float3DVec cL = localSearch( iL, fL, ets_Float3DVec( 40, 30, 1 ), ets_Float2DVec( 4, 3 ), ets_Float2DVec( 1, 1 ), &actL );
	EXPECT_EQ( fL.callsE, 8 * 6 );
	EXPECT_FLOAT_EQ( cL.x, 30.0f + 8.0f );
	EXPECT_FLOAT_EQ( cL.y, 24.0f + 8.0f ) << "the box row nearest to the peak";
	EXPECT_FLOAT_EQ( actL, 5.0f - 4.0f );

	// a coarse grid, then hill climbing to the peak
	PeakFeature gL( 33, 19, 5.0f );
	cL = localSearch( iL, gL, ets_Float3DVec( 40, 30, 1 ), ets_Float2DVec( 10, 10 ), ets_Float2DVec( 4, 4 ), &actL );
	EXPECT_FLOAT_EQ( cL.x, 33.0f + 8.0f );
	EXPECT_FLOAT_EQ( cL.y, 19.0f + 8.0f );
	EXPECT_FLOAT_EQ( actL, 5.0f );

	// an empty box: the centre of corner (0, 0) and -1
	PeakFeature hL( 3, 3, 5.0f );
	cL = localSearch( blank( 10, 10 ), hL, ets_Float3DVec( 5, 5, 1 ), ets_Float2DVec( 2, 2 ), ets_Float2DVec( 1, 1 ), &actL );
	EXPECT_FLOAT_EQ( cL.x, 8.0f );
	EXPECT_FLOAT_EQ( cL.y, 8.0f );
	EXPECT_FLOAT_EQ( actL, -1.0f );
	EXPECT_EQ( hL.callsE, 0 );

	// a centre far outside the image or not a number: an empty box as well
	for( float centreL : { 1e30f, -1e30f, std::nanf( "" ) } )
	{
		PeakFeature kL( 3, 3, 5.0f );
		cL = localSearch( iL, kL, ets_Float3DVec( centreL, centreL, 1 ), ets_Float2DVec( 2, 2 ), ets_Float2DVec( 1, 1 ), &actL );
		EXPECT_FLOAT_EQ( actL, -1.0f ) << centreL;
		EXPECT_EQ( kL.callsE, 0 ) << centreL;
	}
}
