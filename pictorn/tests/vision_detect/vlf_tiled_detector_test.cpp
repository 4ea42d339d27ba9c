// The tiled detector: quadrants from roll ranges, a planted pattern found at its scale and in
// each of the four orientations, regions and excluded rectangles, the fallback detection, the
// global hit distance, refusals and the stream forms.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "detect_fakes.h"
#include "ets_Shapes.h"
#include "vin_Init.h"
#include "vin_Layers.h"
#include "vin_Tracers.h"
#include "vcf_fixtures.h"
#include "vin_fixtures.h"
#include "vlf_Init.h"
#include "vlf_TiledDetector.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VlfTiledDetectorTest : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	const int kBack = 20, kSquare = 220, kCap = 120;

	/** the upright pattern at scale sA: a square of side 8 sA centred at ( cxA, cyA ), a cap of 8 sA x 4 sA above it */
	eim_ByteImage planted( int32 wA, int32 hA, float cxA, float cyA, float sA )
	{
		eim_ByteImage imgL( wA, hA, false );
		const float hL = 4.0f * sA;
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				const float uL = float( xL ) + 0.5f - cxA, vL = float( yL ) + 0.5f - cyA;
				int valueL = kBack;
				if( std::fabs( uL ) < hL && std::fabs( vL ) < hL ) valueL = kSquare;
				else if( std::fabs( uL ) < hL && vL < -hL && vL > -2.0f * hL ) valueL = kCap;
				imgL.pixel( xL, yL ) = uint8( valueL );
			}
		return imgL;
	}

	/** the centre of the square's pixels */
	ets_Float2DVec squareCentre( const eim_ByteImage& imgA )
	{
		double sxL = 0.0, syL = 0.0;
		int32 nL = 0;
		for( int32 yL = 0; yL < imgA.height(); yL++ )
			for( int32 xL = 0; xL < imgA.width(); xL++ )
				if( imgA.pixel( xL, yL ) == kSquare )
				{
					sxL += xL + 0.5;
					syL += yL + 0.5;
					nL++;
				}
		return ets_Float2DVec( float( sxL / nL ), float( syL / nL ) );
	}

	struct Tracers
	{
		ebs_ObjectPtr scan = ebs_ObjectPtr( ert_handOver( new SquareTracer() ) );
		ebs_ObjectPtr local = ebs_ObjectPtr( ert_handOver( new CentreTracer() ) );
		const SquareTracer& scanTracer() const { return static_cast< const SquareTracer& >( *scan ); }
	};

	/** the test tracers are held, not copied (they have no class of their own to be copied by) */
	void setUp( vlf_TiledDetector& dL, const Tracers& tA )
	{
		dL = vlf_TiledDetector();
		dL.scanTracerE.hold( tA.scan );
		dL.localTracerE.hold( tA.local );
		dL.tileSizeE = vlf_PatchSize( 2, 2 );
		dL.localLoggerE.collectDistanceE = 6.0f;
		dL.globalLoggerE.collectDistanceE = 30.0f;
	}

	/** the detection centre */
	ets_Float2DVec centre( const vlf_TiledDetector& dA, const vde_DetInfo& iA )
	{
		return ets_Float2DVec( iA.uls.x + float( dA.patchWidthE ) * iA.uls.z * 0.5f, iA.uls.y + float( dA.patchHeightE ) * iA.uls.z * 0.5f );
	}
}

TEST_F( VlfTiledDetectorTest, RollRangesEnableQuadrants )
{
	const struct Case
	{
		float start, width;
		bool q[ 4 ];
	} casesL[] = {
		{ -45.0f, 90.0f, { true, false, false, false } },
		{ 0.0f, 360.0f, { true, true, true, true } },
		// no sector holds more than 16 steps: the one with the most
		{ 40.0f, 10.0f, { true, false, false, false } },
		{ 40.0f, 30.0f, { false, false, false, true } },
		{ 180.0f, 10.0f, { false, false, true, false } },
		{ -90.0f, 1.0f, { false, true, false, false } },
		{ 20.0f, 60.0f, { true, false, false, true } },
	};
	for( const Case& cL : casesL )
	{
		vlf_TiledDetector dL;
		dL.setRollRange( cL.start, cL.width );
		ASSERT_EQ( dL.quadrantsE.size(), 4 );
		for( int32 qL = 0; qL < 4; qL++ ) EXPECT_EQ( dL.quadrantsE[ qL ], cL.q[ qL ] ) << cL.start << " + " << cL.width << " quadrant " << qL;
	}
}

TEST_F( VlfTiledDetectorTest, APlantedPatternIsFoundAtItsScaleAndPlace )
{
	const Tracers tL;
	vlf_TiledDetector dL;
	setUp( dL, tL );
	const struct Case
	{
		float cx, cy, s;
	} casesL[] = { { 40.0f, 37.0f, 1.0f }, { 51.0f, 46.0f, 2.0f }, { 60.0f, 58.0f, 4.0f } };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( "scale " + std::to_string( cL.s ) );
		const eim_ByteImage imgL = planted( 112, 100, cL.cx, cL.cy, cL.s );
		vde_DetInfoArr infoL;
		ASSERT_EQ( dL.process( imgL, infoL ), 1 );
		EXPECT_GT( infoL[ 0 ].act, 0.0f );
		EXPECT_NEAR( centre( dL, infoL[ 0 ] ).x, cL.cx, 0.6f * cL.s );
		EXPECT_NEAR( centre( dL, infoL[ 0 ] ).y, cL.cy, 0.6f * cL.s );
		EXPECT_NEAR( std::log2( infoL[ 0 ].uls.z ), std::log2( cL.s ), 0.55f );
		EXPECT_NEAR( infoL[ 0 ].roll, 0.0f, 0.01f );
	}
}

TEST_F( VlfTiledDetectorTest, EachQuadrantFindsItsTurnedPatternAndReportsTheRoll )
{
	const Tracers tL;
	vlf_TiledDetector dL;
	setUp( dL, tL );
	const eim_ByteImage uprightL = planted( 90, 70, 30.0f, 41.0f, 1.5f );
	const float rollL[ 4 ] = { 0.0f, -90.0f, 180.0f, 90.0f };
	const int32 inverseL[ 4 ] = { 0, 3, 2, 1 };
	// the roll ranges of the single quadrants
	const float startL[ 4 ] = { -45.0f, 225.0f, 135.0f, 45.0f };
	for( int32 qL = 0; qL < 4; qL++ )
	{
		SCOPED_TRACE( "quadrant " + std::to_string( qL ) );
		dL.setRollRange( startL[ qL ], 90.0f );
		for( int32 kL = 0; kL < 4; kL++ ) ASSERT_EQ( dL.quadrantsE[ kL ], kL == qL );
		// the image that the quadrant's rotation turns upright
		eim_ByteImage imgL;
		vlf_rotateQuadrant( uprightL, inverseL[ qL ], imgL );
		const ets_Float2DVec trueL = squareCentre( imgL );
		vde_DetInfoArr infoL;
		ASSERT_EQ( dL.process( imgL, infoL ), 1 );
		EXPECT_GT( infoL[ 0 ].act, 0.0f );
		EXPECT_NEAR( centre( dL, infoL[ 0 ] ).x, trueL.x, 1.0f );
		EXPECT_NEAR( centre( dL, infoL[ 0 ] ).y, trueL.y, 1.0f );
		EXPECT_NEAR( std::remainder( infoL[ 0 ].roll - rollL[ qL ], 360.0f ), 0.0f, 0.05f ) << infoL[ 0 ].roll;
		EXPECT_NEAR( infoL[ 0 ].tilt, 0.0f, 0.05f );
		EXPECT_NEAR( infoL[ 0 ].pan, 0.0f, 0.05f );
		// the upright pattern is not found in a turned quadrant
		if( qL != 0 )
		{
			ASSERT_EQ( dL.process( uprightL, infoL ), 1 );
			EXPECT_EQ( infoL[ 0 ].act, -1.0f );
		}
	}
}

TEST_F( VlfTiledDetectorTest, RegionsExclusionsAndTheFallbackDetection )
{
	const Tracers tL;
	vlf_TiledDetector dL;
	setUp( dL, tL );
	const eim_ByteImage imgL = planted( 100, 90, 62.0f, 55.0f, 1.0f );
	vde_DetInfoArr infoL;

	// a region around the pattern: results in image coordinates, also when the region leaves the image
	for( const ets_IntRect& rL : { ets_IntRect( 30, 25, 95, 88 ), ets_IntRect( 30, 25, 140, 130 ) } )
	{
		ASSERT_EQ( dL.process( imgL, rL, infoL ), 1 );
		EXPECT_NEAR( centre( dL, infoL[ 0 ] ).x, 62.0f, 0.6f );
		EXPECT_NEAR( centre( dL, infoL[ 0 ] ).y, 55.0f, 0.6f );
	}

	// an excluded rectangle over the pattern: its grid points are not judged and nothing is found;
	// the single fallback detection lies at the best grid point with confidence -1
	dL.addExcludedRect( ets_IntRect( 40, 30, 85, 75 ) );
	static_cast< SquareTracer& >( *tL.scan ).forget();
	ASSERT_EQ( dL.process( imgL, infoL ), 1 );
	EXPECT_EQ( infoL[ 0 ].act, -1.0f );
	// at scale 1 the grid is 2 x 2 from ( 0, 0 ): the grid points on the rectangle are not judged,
	// all others are
	int32 fullScaleL = 0;
	for( size_t iL = 0; iL < tL.scanTracer().visitedE.size(); iL++ )
	{
		if( tL.scanTracer().widthsE[ iL ] != 100 ) continue;
		const ets_Float2DVec& pL = tL.scanTracer().visitedE[ iL ];
		EXPECT_FALSE( pL.x >= 40.0f && pL.x < 85.0f && pL.y >= 30.0f && pL.y < 75.0f ) << pL.x << ", " << pL.y;
		fullScaleL++;
	}
	EXPECT_EQ( fullScaleL, 51 * 46 - 23 * 23 );
	dL.clearItems();
	ASSERT_EQ( dL.process( imgL, infoL ), 1 );
	EXPECT_GT( infoL[ 0 ].act, 0.0f );

	// a blank image: exactly one detection, at -1
	const eim_ByteImage blankL = planted( 60, 50, -100.0f, -100.0f, 1.0f );
	ASSERT_EQ( dL.process( blankL, infoL ), 1 );
	EXPECT_EQ( infoL[ 0 ].act, -1.0f );

	// a threshold from the sensitivity operator removes a weak cluster
	dL.sensSclOpE.hold( ebs_ObjectPtr( ert_handOver( new eit_DoubleOp() ) ) );
	dL.adjustSensitivity( 50.0f );
	ASSERT_EQ( dL.process( imgL, infoL ), 1 );
	EXPECT_EQ( infoL[ 0 ].act, -1.0f );
	dL.adjustSensitivity( 0.0f );
	ASSERT_EQ( dL.process( imgL, infoL ), 1 );
	EXPECT_GT( infoL[ 0 ].act, 0.0f );
}

TEST_F( VlfTiledDetectorTest, ScaleRangeFollowsTheDistances )
{
	const Tracers tL;
	vlf_TiledDetector dL;
	setUp( dL, tL );
	const eim_ByteImage imgL = planted( 64, 64, 20.0f, 30.0f, 1.0f );
	vde_DetInfoArr infoL;
	// the largest x judged: near the image width at scale 1, beyond it when the image is enlarged
	auto largestX = [ & ]()
	{
		static_cast< SquareTracer& >( *tL.scan ).forget();
		dL.process( imgL, infoL );
		float maxL = 0.0f;
		for( const ets_Float2DVec& pL : tL.scanTracer().visitedE ) maxL = std::max( maxL, pL.x );
		return maxL;
	};
	// unlimited: the min image size (0.7 x tile) limits the scales, down to a one-tile image
	dL.maxDistanceE = -1.0f;
	EXPECT_EQ( largestX(), 64.0f );
	EXPECT_EQ( tL.scanTracer().widthsE.back(), 1 );
	// a maximum distance of 10 with reference distance 10 keeps scale 1 only
	dL.setRange( 10.0f, 10.0f );
	EXPECT_EQ( largestX(), 64.0f );
	EXPECT_EQ( tL.scanTracer().visitedE.size(), size_t( 33 * 33 ) );
	// a minimum of 5 (scale 0.5) with two scales per octave also scans the image enlarged:
	// phase 0 from k = -2 (128 pixels), phase 1 from k = -1 (90 pixels)
	dL.setRange( 5.0f, 10.0f );
	EXPECT_EQ( largestX(), 128.0f );
	std::vector< int32 > widthsL = tL.scanTracer().widthsE;
	widthsL.erase( std::unique( widthsL.begin(), widthsL.end() ), widthsL.end() );
	EXPECT_EQ( widthsL, ( std::vector< int32 >{ 128, 64, 90 } ) );
	// changes within 0.1 keep the stored range
	dL.setRange( 5.05f, 10.05f );
	EXPECT_EQ( dL.minDistanceE, 5.0f );
}

TEST_F( VlfTiledDetectorTest, AMatchedFilterNetworkFindsTheIconAsScanTracer )
{
	const vin_FullLayer netL = vin_fixtures::matchedIconFilter();
	const float peakL = 0.5f;

	vlf_Specs specsL;
	specsL.refDistanceE.valueE = 8.0f;
	for( bool int8L : { false, true } )
	{
		SCOPED_TRACE( int8L ? "int8" : "float" );
		vin_NetTracer tracerL;
		if( int8L ) tracerL.netE = *netL.convertToInt8().ptr();
		else tracerL.netE = netL;
		tracerL.actIndexE = 0;
		tracerL.rejThrE = 0.6f * peakL;
		tracerL.specsRefE = specsL;
		vlf_TiledDetector dL;
		dL.scanTracerE = tracerL;
		dL.localTracerE = tracerL;
		dL.tileSizeE = vlf_PatchSize( 2, 2 );
		dL.minDistanceE = 8.0f;
		dL.patchWidthE = dL.patchHeightE = 24;
		dL.localLoggerE.collectDistanceE = 6.0f;
		dL.globalLoggerE.collectDistanceE = 30.0f;
		// the icon at scale 2 with its top-left corner at ( 30, 20 )
		vde_DetInfoArr infoL;
		ASSERT_EQ( dL.process( vcf_fixtures::iconPicture(), infoL ), 1 );
		// a found cluster, not the fallback at -1
		EXPECT_GE( infoL[ 0 ].act, 0.0f );
		EXPECT_NEAR( infoL[ 0 ].uls.x, 30.0f, 3.0f );
		EXPECT_NEAR( infoL[ 0 ].uls.y, 20.0f, 3.0f );
		EXPECT_NEAR( std::log2( infoL[ 0 ].uls.z ), 1.0f, 0.3f );
	}
}

TEST_F( VlfTiledDetectorTest, GlobalDistanceAndRefusals )
{
	vlf_TiledDetector dL;
	ets_FloatVec aL, bL;
	aL.size( 10 );
	bL.size( 10 );
	for( int32 iL = 0; iL < 10; iL++ ) aL[ iL ] = bL[ iL ] = 0.0f;
	aL[ 0 ] = 3.0f;
	aL[ 1 ] = 4.0f;
	aL[ 2 ] = 1.0f;
	bL[ 2 ] = 0.5f;
	aL[ 9 ] = 10.0f;
	EXPECT_FLOAT_EQ( dL.globalDev( vlf_Hit( aL, 1 ), vlf_Hit( bL, 1 ) ), 25.0f + 25.0f * std::exp2( -1.5f ) );
	ets_FloatVec shortL;
	shortL.size( 3 );
	for( const auto& pairL : { std::make_pair( shortL, bL ), std::make_pair( aL, ets_FloatVec() ) } )
		EXPECT_NE( errorOf( [ & ] { dL.globalDev( vlf_Hit( pairL.first, 1 ), vlf_Hit( pairL.second, 1 ) ); } ).find( "incorrect vector size" ), std::string::npos );

	const eim_ByteImage imgL = planted( 40, 40, 20.0f, 20.0f, 1.0f );
	vde_DetInfoArr infoL;
	EXPECT_NE( errorOf( [ & ] { dL.process( imgL, infoL ); } ).find( "no scan tracer" ), std::string::npos );
	const Tracers tL;
	vlf_TiledDetector eL;
	setUp( eL, tL );
	eL.localTracerE = vlf_Hit();
	EXPECT_NE( errorOf( [ & ] { eL.process( imgL, infoL ); } ).find( "local tracer vlf_Hit is not a vlf_Tracer" ), std::string::npos );
	setUp( eL, tL );
	eL.tileSizeE = vlf_PatchSize( 0, 4 );
	EXPECT_NE( errorOf( [ & ] { eL.process( imgL, infoL ); } ).find( "tile size 0 x 4 is not positive" ), std::string::npos );
	setUp( eL, tL );
	eL.scalesPerOctaveE = 0;
	EXPECT_NE( errorOf( [ & ] { eL.process( imgL, infoL ); } ).find( "scales per octave 0" ), std::string::npos );
	setUp( eL, tL );
	eL.stageBaseE = 1.0f;
	EXPECT_NE( errorOf( [ & ] { eL.process( imgL, infoL ); } ).find( "stage base" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { eL.addExcludedRect( vlf_Hit() ); } ).find( "excluded rectangle expected" ), std::string::npos );
}

TEST_F( VlfTiledDetectorTest, StreamForms )
{
	vlf_TiledDetector dL;
	dL.minDistanceE = 12.0f;
	dL.maxDistanceE = 80.0f;
	dL.setRollRange( -45.0f, 180.0f );
	dL.scalesPerOctaveE = 3;
	dL.tileSizeE = vlf_PatchSize( 8, 6 );
	vin_NetTracer scanL;
	scanL.actIndexE = 0;
	dL.scanTracerE = scanL;
	dL.localTracerE = vin_NetTracer();
	dL.localLoggerE.collectDistanceE = 4.0f;
	dL.globalLoggerE.pruneDistanceE = 7.0f;
	dL.minStageE = 2;
	dL.patchWidthE = 30;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( dL, typeL );
		const vlf_TiledDetector rL = fromData< vlf_TiledDetector >( dataL, typeL );
		EXPECT_EQ( toText( rL, typeL ), dataL );
		EXPECT_EQ( rL.scalesPerOctaveE, 3 );
		EXPECT_EQ( rL.tileSizeE.heightE, 6 );
		EXPECT_EQ( rL.localLoggerE.collectDistanceE, 4.0f );
		EXPECT_EQ( rL.quadrantsE.size(), 4 );
		EXPECT_EQ( rL.patchWidthE, 30 );
	}
	const std::string textL = toText( dL );
	for( const char* labelL : { "min distance = ", "quadrants = ", "scan tracer = ", "log2 scale to distance = ", "sens scl op = ", "shared data = " } )
		EXPECT_NE( textL.find( labelL ), std::string::npos ) << labelL;
	// the labels in any order, each optional; anything else ends the body with an error
	const vlf_TiledDetector oL = fromData< vlf_TiledDetector >( "vlf_TiledDetector 1.02 { stage base = 3 min distance = 7 }" );
	EXPECT_EQ( oL.stageBaseE, 3.0f );
	EXPECT_EQ( oL.minDistanceE, 7.0f );
	EXPECT_EQ( oL.maxDistanceE, -1.0f );
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_TiledDetector >( "vlf_TiledDetector 1.02 { stage bass = 3 }" ); } ).find( "'}' expected" ), std::string::npos );
	// a foreign object as a tracer is refused at read
	vlf_TiledDetector badL;
	badL.scanTracerE = vlf_Hit();
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_TiledDetector >( toText( badL ) ); } ).find( "vlf_Hit is not a vlf_Tracer" ), std::string::npos );
	// only a tiled detector is taken by the generic assignment
	vlf_TiledDetector cL;
	EXPECT_NE( errorOf( [ & ] { cL = static_cast< const ebs_Object& >( vlf_Hit() ); } ), "" );
}
