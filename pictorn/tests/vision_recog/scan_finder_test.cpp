// The scan-feature face finder: the scan parameter from module and feature, faces best first
// with their reference graph, the one-carrier rule, the slant fan with borders, and the stream form.

#include <cmath>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "erf_Init.h"
#include "square_finder.h"
#include "vfr_FaceFinder.h"
#include "vfr_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class FaceFinderTest : public testing::Test
	{
	protected:
		void SetUp() override { vfr_init(); }

		static vfr_FaceFinder finder()
		{
			vfr_FaceFinder mL;
			mL.featureE = squareModel();
			return mL;
		}
	};

	epi_CommonDCR frame( const eim_ByteImage& imageA )
	{
		epi_CommonDCR cL;
		eim_ByteImage( imageA ) >> cL;
		cL.approved( true );
		return cL;
	}

	std::vector< epi_CommonDCR > faces( const epi_Module& mA, const epi_CommonDCR& frameA )
	{
		mA.in( frameA );
		std::vector< epi_CommonDCR > outL;
		for( int32 iL = 0; iL < 20; iL++ )
		{
			outL.push_back( mA.out() );
			if( !outL.back().approved() ) break;
		}
		return outL;
	}
}

TEST_F( FaceFinderTest, TheModuleRangeReplacesTheFeaturesMaximum )
{
	struct Case
	{
		float minEye, maxEye;
		float wantMin, wantMax;
	} casesL[] = {
		{ 30, 50, 30, 50 },
		{ 10, 20, 24, 24 },    // the feature's minimum 24 holds, the maximum follows it
		{ 0, 10000, 24, 10000 },
	};
	for( const Case& cL : casesL )
	{
		vfr_FaceFinder mL = finder();
		mL.minEyeDistanceE = cL.minEye;
		mL.maxEyeDistanceE = cL.maxEye;
		mL.init();
		EXPECT_EQ( mL.scanParam().minRefDistanceE, cL.wantMin ) << cL.minEye;
		EXPECT_EQ( mL.scanParam().maxRefDistanceE, cL.wantMax ) << cL.maxEye;
	}
	vfr_FaceFinder mL = finder();
	mL.init();
	float rangeL[] = { 80, 20 };
	mL.execute( "set range", rangeL );
	EXPECT_EQ( mL.minEyeDistanceE, 80.0f );
	EXPECT_EQ( mL.maxEyeDistanceE, 80.0f );
	mL.init();
	EXPECT_EQ( mL.scanParam().minRefDistanceE, 80.0f );

	vfr_FaceFinder emptyL;
	EXPECT_EQ( errorOf( [ & ] { emptyL.init(); } ), "ert_Error void vfr_FaceFinder::init() const:\n: Wrong or missing scan feature" );
	EXPECT_NE( errorOf( [ & ] { emptyL.execute( "x", ebs_ObjectList() ); } ).find( ":\nFunction is not implemented" ), std::string::npos );
	float zeroL = 0.0f;
	EXPECT_NE( errorOf( [ & ] { emptyL.execute( "set roll", &zeroL ); } ).find( "module is not configured for roll adjustment (slantStepAngleDegE == 0)" ),
	           std::string::npos );
	EXPECT_FALSE( emptyL.canExecute( "set region" ) );
}

TEST_F( FaceFinderTest, ASquareComesOutWithItsGraphAndBoxThenTheFrameEnds )
{
	const vfr_FaceFinder mL = finder();
	const std::vector< epi_CommonDCR > outL = faces( mL, frame( squares( 120, 100, { { 40, 30, 30 } } ) ) );
	ASSERT_EQ( outL.size(), 2u );
	ASSERT_TRUE( outL[ 0 ].approved() );
	EXPECT_GT( outL[ 0 ].confidence(), 0.5f );
	const ets_FloatRect& bL = static_cast< const ets_FloatRect& >( outL[ 0 ].get( epi_TOOLKIT_BOUNDING_BOX ) );
	// the feature's minimum reference distance 24 asks for scale 1.5 at least: the square of 30
	// fills the patch's 16 inner pixels at the next scale, 1.875
	// on the scan grid: the window holds the square
	EXPECT_LE( bL.vecMin.x, 40.0f );
	EXPECT_LE( bL.vecMin.y, 30.0f );
	EXPECT_GE( bL.vecMax.x, 70.0f );
	EXPECT_GE( bL.vecMax.y, 60.0f );
	EXPECT_NEAR( bL.vecMax.x - bL.vecMin.x, 45.0f, 0.01f );
	const egp_SpatialGraph& gL = outL[ 0 ].spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	ASSERT_EQ( gL.nodeCount(), 2 );
	EXPECT_EQ( gL.node( 0 ).idE, 10 );
	EXPECT_EQ( gL.node( 1 ).idE, 11 );
	EXPECT_EQ( uint32( gL.node( 0 ).groupBFE ), 0x80000008u );
	// the reference points (4, 12) and (20, 12) at the window's scale
	EXPECT_NEAR( gL.node( 0 ).posE.x - bL.vecMin.x, 7.5f, 0.01f );
	EXPECT_NEAR( gL.node( 1 ).posE.x - bL.vecMin.x, 37.5f, 0.01f );
	EXPECT_NEAR( gL.node( 1 ).posE.y - bL.vecMin.y, 22.5f, 0.01f );
	EXPECT_EQ( outL[ 0 ].spatialGraph( epi_TOOLKIT_GRAPH ).nodeCount(), 2 );
	EXPECT_FALSE( outL[ 1 ].approved() );
}

TEST_F( FaceFinderTest, TheIncomingCarriersOwnGraphIsNotOverwritten )
{
	// the emitted carriers share the incoming items: a graph the frame already holds stays its own
	epi_CommonDCR inL = frame( squares( 120, 100, { { 40, 30, 30 } } ) );
	egp_SpatialGraph earlierL;
	egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( earlierL.addNode() );
	nL.idE = 77;
	inL.set( epi_MAIN_SPATIAL_GRAPH, earlierL );
	const vfr_FaceFinder mL = finder();
	const std::vector< epi_CommonDCR > outL = faces( mL, inL );
	ASSERT_TRUE( outL[ 0 ].approved() );
	EXPECT_EQ( outL[ 0 ].spatialGraph( epi_MAIN_SPATIAL_GRAPH ).node( 0 ).idE, 10 );
	ASSERT_EQ( inL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).nodeCount(), 1 );
	EXPECT_EQ( inL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).node( 0 ).idE, 77 );
}

TEST_F( FaceFinderTest, ABlankImageGivesExactlyOneCarrierBelowOneHalf )
{
	const vfr_FaceFinder mL = finder();
	const std::vector< epi_CommonDCR > outL = faces( mL, frame( squares( 80, 60, {} ) ) );
	ASSERT_EQ( outL.size(), 1u );
	EXPECT_FALSE( outL[ 0 ].approved() );
	EXPECT_LE( outL[ 0 ].confidence(), 0.5f );
	EXPECT_TRUE( outL[ 0 ].contains( epi_TOOLKIT_BOUNDING_BOX ) );
	// the frame came in approved; after its one carrier nothing comes out approved
	EXPECT_FALSE( mL.out().approved() );
}

TEST_F( FaceFinderTest, ADiamondIsFoundOnTheFanAndItsGraphTurnedBack )
{
	// the square turned by 45 degrees about the picture's centre
	const int32 wL = 120, hL = 100;
	const eim_ByteImage uprightL = squares( wL, hL, { { 45, 35, 30 } } );
	ets_Float2DAlt turnL;
	turnL.rotation( float( M_PI / 4 ), ets_Float2DVec( float( wL / 2 ), float( hL / 2 ) ) );
	eim_ByteImage turnedL;
	turnedL.warp( uprightL, turnL, wL, hL );

	vfr_FaceFinder mL = finder();
	// one slant step of 45 degrees turns the diamond back into an upright square
	mL.fanE.startE = 45;
	mL.fanE.stepE = 45;
	mL.fanE.stepsE = 1;
	const std::vector< epi_CommonDCR > outL = faces( mL, frame( turnedL ) );
	ASSERT_GE( outL.size(), 1u );
	ASSERT_TRUE( outL[ 0 ].approved() );
	const egp_SpatialGraph& gL = outL[ 0 ].spatialGraph( epi_TOOLKIT_GRAPH );
	ASSERT_EQ( gL.nodeCount(), 2 );
	// the reference points turned by -45 degrees about the window centre
	const float dxL = gL.node( 1 ).posE.x - gL.node( 0 ).posE.x, dyL = gL.node( 1 ).posE.y - gL.node( 0 ).posE.y;
	// 16 patch pixels apart at the window's scale (the unturned box is 24 patch pixels wide)
	const ets_FloatRect& bL = static_cast< const ets_FloatRect& >( outL[ 0 ].get( epi_TOOLKIT_BOUNDING_BOX ) );
	EXPECT_NEAR( std::sqrt( dxL * dxL + dyL * dyL ), 16.0f * ( bL.vecMax.x - bL.vecMin.x ) / 24.0f, 0.01f );
	EXPECT_NEAR( std::atan2( dyL, dxL ), -M_PI / 4, 1e-4 );
	// on the scan grid the middle of the two lies near the diamond's centre
	EXPECT_NEAR( ( gL.node( 0 ).posE.x + gL.node( 1 ).posE.x ) * 0.5f, 60.0f, 4.0f );
	EXPECT_NEAR( ( gL.node( 0 ).posE.y + gL.node( 1 ).posE.y ) * 0.5f, 50.0f, 4.0f );
}

TEST_F( FaceFinderTest, ScanBordersSwapNearAQuarterTurn )
{
	const eim_ByteImage imageL = squares( 100, 60, {} );
	struct Case
	{
		float degrees;
		int32 bx, by;
	} casesL[] = {
		{ 0, 10, 5 },
		{ 90, 5, 10 },    // the work image is 60 x 100: bx from the height, by from the width
		{ -90, 5, 10 },
		{ 180, 10, 5 },
	};
	for( const Case& cL : casesL )
	{
		vfr_SlantView vL;
		vL.assign( imageL, float( cL.degrees * M_PI / 180.0 ) );
		int32 bxL = -1, byL = -1;
		vL.borders( 10, 5, bxL, byL );
		EXPECT_EQ( bxL, cL.bx ) << cL.degrees;
		EXPECT_EQ( byL, cL.by ) << cL.degrees;
	}
	vfr_SlantView vL;
	vL.assign( imageL, float( M_PI / 2 ) );
	EXPECT_EQ( vL.workE.width(), 60 );
	EXPECT_EQ( vL.workE.height(), 100 );
}

TEST_F( FaceFinderTest, StreamFormsRoundTripAndImplausibleBordersAreRefused )
{
	vfr_FaceFinder mL = finder();
	mL.minEyeDistanceE = 12;
	mL.borderFractionE = 0.25f;
	mL.denseScanE = true;
	mL.fanE.stepE = 15;
	mL.fanE.startE = -30;
	mL.fanE.stepsE = 5;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mL, tL );
		const vfr_FaceFinder backL = fromData< vfr_FaceFinder >( dataL, tL );
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_EQ( backL.fanE.stepsE, 5 );
		EXPECT_EQ( backL.borderFractionE, 0.25f );
	}
	const std::string textL = toText( mL );
	EXPECT_NE( textL.find( "\n1.00\nscan feature =" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\nscan image border fraction =   0.25" ), std::string::npos ) << textL;
	EXPECT_NE( errorOf( [ & ] {
		std::string damagedL = textL;
		fromData< vfr_FaceFinder >( damagedL.replace( damagedL.find( "0.25" ), 4, "-0.1" ) );
	} ).find( "scan image border fraction -0.1 out of range (0 ... 1)" ),
	           std::string::npos );
	// every slant step scans the whole image again: a count beyond a turn in degrees is refused
	vfr_FaceFinder manyL = finder();
	manyL.fanE.stepsE = 361;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_NE( errorOf( [ & ] { fromData< vfr_FaceFinder >( toText( manyL, tL ), tL ); } ).find( "slant steps 361 out of range (at most 360)" ), std::string::npos );
	// a turn by no number is refused before it sizes a work image
	vfr_FaceFinder nanL = finder();
	nanL.fanE.startE = NAN;
	nanL.fanE.stepsE = 1;
	EXPECT_NE( errorOf( [ & ] { nanL.in( frame( squares( 40, 30, {} ) ) ); } ).find( "slant angle is not finite" ), std::string::npos );
	for( const char* badL : { "2", "nan" } )
	{
		std::string damagedL = textL;
		damagedL.replace( damagedL.find( "0.25" ), 4, badL );
		EXPECT_NE( errorOf( [ & ] { fromData< vfr_FaceFinder >( damagedL ); } ), "" ) << badL;
	}
}

TEST_F( FaceFinderTest, ASlantFanThatOnlyRepeatsItsTurnsIsRefused )
{
	// every step turns and scans the whole image again
	struct Case
	{
		float start, step;
		int32 steps;
		bool reads;
	} casesL[] = {
		{ -30, 15, 5, true },
		{ -180, 1, 360, true },         // a whole turn, degree by degree
		{ -300, 300, 3, true },         // "set roll step range" 300, 180: a turn and a step of 300
		{ 30, -15, 5, true },           // a fan turning the other way
		{ 45, 1e30f, 1, true },         // one step: its angle is the start alone
		{ 0, 1.58456e29f, 321, false }, // the angles of a step far beyond a turn
		{ 0, 3, 300, false },           // two and a half turns
		{ 0, 0, 319, false },           // the same image 319 times
		{ 0, -0.0f, 2, false },
		{ 0, 3.58732e-43f, 256, false }, // turns too small to turn a view
		{ 0, 0.005f, 3, false },
		{ 0, 0.006f, 3, true },          // just above a ten-thousandth of a radian
		{ 0, NAN, 3, false },
		{ 0, INFINITY, 2, false },
	};
	for( const Case& cL : casesL )
	{
		vfr_FaceFinder mL = finder();
		mL.fanE.startE = cL.start;
		mL.fanE.stepE = cL.step;
		mL.fanE.stepsE = cL.steps;
		for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			// the text form writes no number it could read back
			if( tL == esm_IO_ASCII && !std::isfinite( cL.step ) ) continue;
			const std::string errorL = errorOf( [ & ] {
				const vfr_FaceFinder backL = fromData< vfr_FaceFinder >( toText( mL, tL ), tL );
				EXPECT_EQ( backL.fanE.stepsE, cL.steps );
			} );
			if( cL.reads )
				EXPECT_EQ( errorL, "" ) << cL.step << " x " << cL.steps;
			else
				EXPECT_NE( errorL.find( "slant fan of " + std::to_string( cL.steps ) + " steps" ), std::string::npos ) << cL.step << " x " << cL.steps << ": " << errorL;
		}
	}
	// the widest fan "set roll step range" makes is read back
	vfr_FaceFinder wideL = finder();
	wideL.fanE.setRollStepRange( 300.0f, 180.0f, "test" );
	ASSERT_EQ( wideL.fanE.stepsE, 3 );
	EXPECT_EQ( fromData< vfr_FaceFinder >( toText( wideL ) ).fanE.startE, -300.0f );
}
