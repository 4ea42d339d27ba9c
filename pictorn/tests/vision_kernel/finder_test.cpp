// The object finder in a carrier pipeline: bright squares found best first with their graph,
// box and confidence, the range command, the image border and the stream form.

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "epi_RFObjectFinder.h"
#include "erf_Cascade.h"
#include "erf_DoubleBox.h"
#include "erf_Slant.h"
#include "png_sheet.h"
#include "square_finder.h"
#include "test_graphics.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class FinderTest : public InitAllTest
	{
	};

	struct Hit
	{
		bool approved;
		float confidence;
		ets_FloatRect box;
		egp_SpatialGraph graph;
	};

	std::vector< Hit > run( const epi_RFObjectFinder& finderA, const eim_ByteImage& imageA )
	{
		epi_CommonDCR dcrL;
		imageA >> dcrL;
		finderA.in( dcrL );
		std::vector< Hit > hitsL;
		for( int32 iL = 0; iL < 10; iL++ )
		{
			epi_CommonDCR outL = finderA.out();
			hitsL.push_back( { outL.approved(), outL.confidence(), outL.boundingBox(), outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ) } );
			if( !outL.approved() ) break;
		}
		return hitsL;
	}

	// the image with each approved hit's box (white) and graph painted over it, written as
	// vision-finder-<case>.png with the confidences in vision-finder-<case>.txt
	void writeSheet( const std::string& caseA, const eim_ByteImage& imageA, const std::vector< Hit >& hitsA )
	{
		BitmapGraphics gL( imageA.width(), imageA.height() );
		imageA.paint( gL, 0, 0 );
		std::ofstream tableL( "vision-finder-" + caseA + ".txt" );
		for( const Hit& hL : hitsA )
		{
			tableL << ( hL.approved ? "approved" : "not approved" ) << " confidence " << hL.confidence << " box " << hL.box.vecMin.x << " "
			       << hL.box.vecMin.y << " " << hL.box.vecMax.x << " " << hL.box.vecMax.y << "\n";
			if( !hL.approved ) continue;
			ets_IntRect rL( hL.box );
			gL.setColor( 255, 255, 255 );
			gL.drawRect( rL.vecMin.x, rL.vecMin.y, rL.width(), rL.height() );
			hL.graph.paint( gL, 0, 0 );
		}
		EXPECT_TRUE( writePngSheet( gL.bitmap(), "vision-finder-" + caseA + ".png" ) );
		// what the sheet shows: a dark field pixel, the box outline and the graph's nodes (green, group bit 3 only)
		const ets_IntRect firstL( hitsA[ 0 ].box );
		EXPECT_EQ( gL.bitmap().pixel( 0, 0 ), 0x141414u );
		EXPECT_EQ( gL.bitmap().pixel( firstL.vecMin.x + 1, firstL.vecMin.y ), 0xFFFFFFu );
		const ets_Float3DVec& nL = hitsA[ 0 ].graph.node( 0 ).posE;
		EXPECT_EQ( gL.bitmap().pixel( int32( std::floor( nL.x + 0.5 ) ), int32( std::floor( nL.y + 0.5 ) ) ), 0x00FF00u );
	}
}

TEST_F( FinderTest, FindsBrightSquaresBestFirst )
{
	const Square squaresL[] = { { 40, 40, 24 }, { 150, 60, 32 }, { 220, 150, 48 } };
	epi_RFObjectFinder mL = finder();
	const eim_ByteImage imageL = squares( 320, 240, { squaresL[ 0 ], squaresL[ 1 ], squaresL[ 2 ] } );
	std::vector< Hit > hitsL = run( mL, imageL );
	writeSheet( "three-squares", imageL, hitsL );
	// three approved hits, then the end: a carrier that is not approved
	ASSERT_EQ( hitsL.size(), 4u );
	EXPECT_FALSE( hitsL[ 3 ].approved );
	hitsL.pop_back();
	bool foundL[ 3 ] = { false, false, false };
	for( size_t hL = 0; hL < hitsL.size(); hL++ )
	{
		const Hit& tL = hitsL[ hL ];
		EXPECT_TRUE( tL.approved );
		if( hL > 0 )
		{
			EXPECT_LE( tL.confidence, hitsL[ hL - 1 ].confidence ) << "best first";
		}
		// the square covers the middle two thirds of the box, to one step of the scale ladder
		ets_Float2DVec cL = tL.box.center();
		float sideL = ( tL.box.vecMax.x - tL.box.vecMin.x ) * 16.0f / 24.0f;
		for( int32 qL = 0; qL < 3; qL++ )
		{
			const Square& sL = squaresL[ qL ];
			const float tolL = 0.125f * float( sL.size ); // about the grid step and the plateau of equal responses
			if( std::fabs( cL.x - ( sL.x + sL.size * 0.5f ) ) < tolL && std::fabs( cL.y - ( sL.y + sL.size * 0.5f ) ) < tolL &&
			    std::fabs( sideL - float( sL.size ) ) < 0.25f * float( sL.size ) )
				foundL[ qL ] = true;
		}
		// the graph: the two reference points of the feature, scaled into the box
		ASSERT_EQ( tL.graph.nodeCount(), 2 );
		EXPECT_EQ( tL.graph.node( 0 ).idE, 10 );
		EXPECT_EQ( uint32( tL.graph.node( 1 ).groupBFE ), 0x80000008u );
		float sL = ( tL.box.vecMax.x - tL.box.vecMin.x ) / 24.0f;
		EXPECT_NEAR( tL.graph.node( 1 ).posE.x, tL.box.vecMin.x + 20.0f * sL, 1e-3 );
		EXPECT_NEAR( tL.graph.node( 1 ).posE.y, tL.box.vecMin.y + 12.0f * sL, 1e-3 );
	}
	EXPECT_TRUE( foundL[ 0 ] && foundL[ 1 ] && foundL[ 2 ] ) << foundL[ 0 ] << foundL[ 1 ] << foundL[ 2 ];
	EXPECT_FALSE( mL.out().approved() );

	// the same model through the text and binary forms finds the same hits
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_RFObjectFinder backL = fromData< epi_RFObjectFinder >( toText( mL, tL ), tL );
		EXPECT_EQ( toText( backL ), toText( mL ) );
		std::vector< Hit > againL = run( backL, squares( 320, 240, { squaresL[ 0 ], squaresL[ 1 ], squaresL[ 2 ] } ) );
		ASSERT_EQ( againL.size(), hitsL.size() + 1 );
		for( size_t hL = 0; hL < hitsL.size(); hL++ ) EXPECT_TRUE( againL[ hL ].box.isEqual( hitsL[ hL ].box ) );
	}
}

TEST_F( FinderTest, NothingFoundGivesOneUnapprovedHit )
{
	epi_RFObjectFinder mL = finder();
	std::vector< Hit > hitsL = run( mL, squares( 120, 100, {} ) );
	ASSERT_EQ( hitsL.size(), 1u );
	EXPECT_FALSE( hitsL[ 0 ].approved );
	EXPECT_FLOAT_EQ( hitsL[ 0 ].confidence, 0.5f ); // best activity 0 on a uniform image
}

TEST_F( FinderTest, ImageBorderKeepsPositionsInImageCoordinates )
{
	epi_RFObjectFinder plainL = finder();
	epi_RFObjectFinder borderL = finder();
	borderL.borderFractionE = 0.1f;
	eim_ByteImage imageL = squares( 200, 100, { { 80, 30, 32 } } );
	std::vector< Hit > aL = run( plainL, imageL ), bL = run( borderL, imageL );
	EXPECT_EQ( borderL.borderX(), 20 );
	EXPECT_EQ( borderL.borderY(), 10 );
	ASSERT_GE( aL.size(), 1u );
	ASSERT_GE( bL.size(), 1u );
	EXPECT_NEAR( aL[ 0 ].box.center().x, bL[ 0 ].box.center().x, 2.0f );
	EXPECT_NEAR( aL[ 0 ].box.center().y, bL[ 0 ].box.center().y, 2.0f );
}

TEST_F( FinderTest, SetRange )
{
	epi_RFObjectFinder mL = finder();
	EXPECT_TRUE( mL.canExecute( "set range" ) );
	EXPECT_FALSE( mL.canExecute( "set roll" ) );
	float rangeL[ 2 ] = { 10.0f, 60.0f };
	EXPECT_EQ( mL.execute( "set range", static_cast< void* >( rangeL ) ), nullptr );
	EXPECT_FLOAT_EQ( mL.scanParamE.minRefDistanceE, 24.0f ) << "raised to the feature's preferred min";
	EXPECT_FLOAT_EQ( mL.scanParamE.maxRefDistanceE, 60.0f );
	float badL[ 2 ] = { 40.0f, 20.0f };
	EXPECT_EQ( errorOf( [ & ] { mL.execute( "set range", static_cast< void* >( badL ) ); } ),
	           "ert_Error ebs_ObjectPtr epi_RFObjectFinder::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )\nFunction 'set range'\nmaxRefDistanceL < minRefDistanceL" );
	EXPECT_FLOAT_EQ( mL.scanParamE.maxRefDistanceE, 60.0f );
	ebs_ObjectList oneL;
	oneL.append() = ebs_FloatObj();
	EXPECT_NE( errorOf( [ & ] { mL.execute( "set range", oneL ); } ).find( "Two float arguments needed: (min distance, max distance)" ), std::string::npos );
}

TEST_F( FinderTest, SlantDetectorTurnsTheGraph )
{
	epi_RFObjectFinder mL = finder();
	erf_SlantDetector dL;
	dL.patchWidthE = dL.patchHeightE = 24;
	dL.append( static_cast< const erf_CascadeFeature& >( *mL.featureRefE.ptr() ).stage( 0 ), float( M_PI / 2 ), "upright" );
	mL.slantDetectorRefE = dL;
	// with a border, a square at the left edge is found by a window starting left of the image; the
	// angle is estimated where that window lies in the extended integral image
	const struct
	{
		float border;
		Square square;
	} casesL[] = { { 0.0f, { 80, 30, 32 } }, { 0.1f, { 2, 12, 32 } } };
	for( const auto& cL : casesL )
	{
		const float borderL = cL.border;
		mL.borderFractionE = borderL;
		std::vector< Hit > hitsL = run( mL, squares( 200, 100, { cL.square } ) );
		ASSERT_GE( hitsL.size(), 2u );
		const Hit& tL = hitsL[ 0 ];
		const float sL = ( tL.box.vecMax.x - tL.box.vecMin.x ) / 24.0f;
		const float cxL = tL.box.vecMin.x + 12.0f * sL, cyL = tL.box.vecMin.y + 12.0f * sL;
		// the two reference points, level in the patch, now stand one above the other
		EXPECT_NEAR( tL.graph.node( 0 ).posE.x, cxL, 1e-3 ) << "border " << borderL;
		EXPECT_NEAR( tL.graph.node( 0 ).posE.y, cyL - 8.0f * sL, 1e-3 ) << "border " << borderL;
		EXPECT_NEAR( tL.graph.node( 1 ).posE.y, cyL + 8.0f * sL, 1e-3 ) << "border " << borderL;
		if( borderL > 0.0f )
		{
			EXPECT_LT( tL.box.vecMin.x, 0.0f ) << "the window starts left of the image";
		}
	}

	// the finder refuses references of the wrong kind when reading
	epi_RFObjectFinder badL = finder();
	badL.slantDetectorRefE = ebs_IntArr();
	std::string dataL = toText( badL );
	EXPECT_NE( errorOf( [ & ] { fromData< epi_RFObjectFinder >( dataL ); } ).find( "slant detector ref holds a 'ebs_IntArr', not a slant detector" ), std::string::npos );
}

TEST_F( FinderTest, MirroredScanHandsOutTheCodes )
{
	epi_RFObjectFinder mL = finder();
	mL.mirrorArrE.append( 0 );
	mL.mirrorArrE.append( 1 );
	std::vector< Hit > hitsL = run( mL, squares( 200, 100, { { 80, 30, 32 } } ) );
	// the square model is symmetric: one hit survives the overlap removal, then the end
	ASSERT_EQ( hitsL.size(), 2u );
	EXPECT_TRUE( hitsL[ 0 ].approved );
	EXPECT_FALSE( hitsL[ 1 ].approved );
}

TEST_F( FinderTest, LoadingFileReferencesReachesFeatureAndSlantDetector )
{
	epi_RFObjectFinder mL;
	mL.loadFileRefs(); // nothing held: nothing to load
	mL.featureRefE.hold( ebs_ObjectPtr( ert_handOver( new LoadCounting< erf_CascadeFeature >() ) ) );
	mL.slantDetectorRefE.hold( ebs_ObjectPtr( ert_handOver( new LoadCounting< erf_SlantDetector >() ) ) );
	mL.loadFileRefs();
	EXPECT_EQ( LoadCounting< erf_CascadeFeature >::loadsS, 1 );
	EXPECT_EQ( LoadCounting< erf_SlantDetector >::loadsS, 1 );
}

TEST_F( FinderTest, OverlappingWeakerHitIsNotHandedOut )
{
	// a feature answering from a script: first every window the scan asks for is noted, then two
	// neighbouring windows of one scale answer 0.8 and 0.5 and every other -1
	std::vector< ScanWindow >& askedS = ScriptedCascade::askedS;
	std::vector< std::pair< ScanWindow, float > >& scriptS = ScriptedCascade::scriptS;
	epi_RFObjectFinder mL = finder();
	mL.featureRefE.hold( ebs_ObjectPtr( ert_handOver( new ScriptedCascade( squareModel() ) ) ) );
	const eim_ByteImage imageL = squares( 120, 100, {} );
	std::vector< Hit > noneL = run( mL, imageL );
	ASSERT_EQ( noneL.size(), 1u );
	EXPECT_FALSE( noneL[ 0 ].approved );
	ASSERT_GE( askedS.size(), 2u );
	ASSERT_EQ( askedS[ 0 ].scale, askedS[ 1 ].scale );
	scriptS = { { askedS[ 0 ], 0.5f }, { askedS[ 1 ], 0.8f } };
	std::vector< Hit > hitsL = run( mL, imageL );
	ASSERT_EQ( hitsL.size(), 2u );
	EXPECT_TRUE( hitsL[ 0 ].approved );
	EXPECT_FLOAT_EQ( hitsL[ 0 ].confidence, 0.9f );
	EXPECT_FLOAT_EQ( hitsL[ 0 ].box.vecMin.x, float( askedS[ 1 ].x ) );
	EXPECT_FALSE( hitsL[ 1 ].approved ) << "the 0.5 window overlaps the 0.8 one";
}
