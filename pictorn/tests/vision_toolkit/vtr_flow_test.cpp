// The Gabor flow and the trackers on real photos: the astronaut sample photo moved by known
// offsets (OpenCV's warpAffine) into short frame sequences.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "egc_Jets.h"
#include "egc_Spc.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "photo.h"
#include "tracking_fakes.h"
#include "tracking_scene.h"
#include "vde_DetInfo.h"
#include "vcf_Init.h"
#include "vision_test_util.h"
#include "vtr_Flow.h"
#include "vtr_Revisor.h"
#include "vtr_Track.h"
#include "vtr_Tracker.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

using namespace tracking_scene;

namespace
{
	class RealTracking : public testing::Test
	{
	protected:
		void SetUp() override
		{
			efg_init();
			vcf_init();
			if( scene().grey.empty() ) GTEST_SKIP() << "sample photos missing (scripts/setup extracts them)";
			ASSERT_GT( scene().face.w, 0 ) << "OpenCV finds no face in the astronaut photo";
		}
	};
}

TEST_F( RealTracking, GaborFlowFollowsAShiftedAndTurnedFace )
{
	const vtr_GaborFlow fL = gaborFlow();
	const egp_SpatialGraph g0L = faceGraph( scene().face );
	fL.init( moved( 0, 0 ), g0L );
	const ets_Float2DVec c0L = centre( g0L );
	// small steps per frame, as a face moves in a video: the flow follows within a fraction of a pixel
	const double stepsL[][ 3 ] = { { 2, 1, 0 }, { 4, 2, 0 }, { 6, 2, 1 }, { 8, 3, 2 }, { 10, 4, 3 } };
	egp_SpatialGraph outL;
	auto rollOf = []( const egp_SpatialGraph& gA ) {
		return std::atan2( gA.node( 1 ).posE.y - gA.node( 0 ).posE.y, gA.node( 1 ).posE.x - gA.node( 0 ).posE.x ) * 180.0 / M_PI;
	};
	double lastXL = 0.0;
	for( const auto& sL : stepsL )
	{
		const float cL = fL.process( moved( sL[ 0 ], sL[ 1 ], sL[ 2 ] ), outL );
		const ets_Float2DVec cNowL = centre( outL );
		EXPECT_GT( cNowL.x - c0L.x, lastXL ) << sL[ 0 ];
		EXPECT_NEAR( cNowL.x - c0L.x, sL[ 0 ], 0.5 ) << sL[ 0 ];
		EXPECT_NEAR( cNowL.y - c0L.y, sL[ 1 ], 0.5 ) << sL[ 1 ];
		EXPECT_GT( cL, 0.8f );
		lastXL = cNowL.x - c0L.x;
	}
	// once the face holds still the flow stays on it, roll included
	for( int32 iL = 0; iL < 6; iL++ ) fL.process( moved( 10, 4, 3 ), outL );
	EXPECT_NEAR( centre( outL ).x - c0L.x, 10.0, 0.4 );
	EXPECT_NEAR( centre( outL ).y - c0L.y, 4.0, 0.4 );
	EXPECT_GT( rollOf( outL ), 0.5 );
	EXPECT_LT( rollOf( outL ), 3.5 );
	// a frame where the face has gone elsewhere matches less well
	EXPECT_LT( fL.process( moved( 120, 80 ), outL ), fL.process( moved( 10, 4, 3 ), outL ) );
}

TEST_F( RealTracking, GaborFlowMovesNoPointThatDidNotConverge )
{
	const egp_SpatialGraph g0L = faceGraph( scene().face );
	const eim_ByteImage shiftedL = moved( 3, 2 );
	// a threshold above every similarity: the points stay, the graph with them
	const vtr_GaborFlow highL = gaborFlow( 3, 2.0f );
	highL.init( moved( 0, 0 ), g0L );
	egp_SpatialGraph outL;
	highL.process( shiftedL, outL );
	EXPECT_NEAR( centre( outL ).x, centre( g0L ).x, 1e-3 );
	// no iterations: the similarity for the test is 0, so only a threshold of 0 lets them converge (where they are)
	for( float thrL : { 0.0f, 0.1f } )
	{
		const vtr_GaborFlow zeroL = gaborFlow( 0, thrL );
		zeroL.init( moved( 0, 0 ), g0L );
		zeroL.process( shiftedL, outL );
		EXPECT_NEAR( centre( outL ).x, centre( g0L ).x, 1e-3 ) << thrL;
	}
	// a threshold of 0 with iterations follows the face
	const vtr_GaborFlow lowL = gaborFlow( 3, 0.0f );
	lowL.init( moved( 0, 0 ), g0L );
	lowL.process( shiftedL, outL );
	EXPECT_NEAR( centre( outL ).x - centre( g0L ).x, 3.0, 1.5 );
}

TEST_F( RealTracking, GaborFlowTracksTheLuminanceOfASegmentedImage )
{
	const vtr_GaborFlow byteL = gaborFlow(), segmL = gaborFlow();
	const egp_SpatialGraph g0L = faceGraph( scene().face );
	byteL.init( moved( 0, 0 ), g0L );
	segmL.init( detect_photo::toImage( scene().grey ), g0L );
	egp_SpatialGraph aL, bL;
	const eim_ByteImage nextL = moved( 3, 1 );
	eim_SegmLCByteImage nextSegmL = detect_photo::toImage( scene().grey );
	nextSegmL.yImage() = nextL;
	EXPECT_EQ( byteL.process( nextL, aL ), segmL.process( nextSegmL, bL ) );
	EXPECT_EQ( centre( aL ).x, centre( bL ).x );
	// other image classes are refused, before anything changes
	const eim_FloatImage floatL;
	EXPECT_EQ( errorOf( [ & ] { byteL.process( floatL, aL ); } ),
	           "ert_Error float vtr_GaborFlow::process( const eim_Image& imageA, egp_SpatialGraph& outGraphA ) const:\neim_ByteImage or eim_SegmLCByteImage required" );
	EXPECT_EQ( byteL.process( nextL, aL ), segmL.process( nextSegmL, bL ) );
}

TEST_F( RealTracking, GaborFlowRefusesMissingReferences )
{
	vtr_GaborFlow fL = gaborFlow();
	const egp_SpatialGraph g0L = faceGraph( scene().face );
	egp_SpatialGraph outL;
	EXPECT_NE( errorOf( [ & ] { fL.process( moved( 0, 0 ), outL ); } ).find( "flow not initialised" ), std::string::npos );
	fL.refDistanceE.set( 0, 9, 24.0f );
	EXPECT_NE( errorOf( [ & ] { fL.init( moved( 0, 0 ), g0L ); } ).find( "reference distance in the reference graph is -1" ), std::string::npos );
	fL.refGraphE.release();
	EXPECT_EQ( errorOf( [ & ] { fL.init( moved( 0, 0 ), g0L ); } ),
	           "ert_Error void vtr_GaborFlow::init( const eim_Image& imageA, const egp_SpatialGraph& inGraphA ) const:\nno reference graph" );
}

TEST_F( RealTracking, GaborFlowStreamsAndReadsItsFirstVersion )
{
	vtr_GaborFlow fL = gaborFlow( 4, 0.25f );
	fL.trackTypeE = ets_TRANS_SCALE;
	fL.yOffsE = 6;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vtr_GaborFlow backL = fromData< vtr_GaborFlow >( toText( fL, typeL ), typeL );
		EXPECT_EQ( backL.dispIterationsE, 4 );
		EXPECT_EQ( backL.simThrE, 0.25f );
		EXPECT_EQ( backL.yOffsE, 6 );
		EXPECT_EQ( backL.trackTypeE, ets_TRANS_SCALE );
		EXPECT_EQ( backL.initClusterE.size(), 25 );
		EXPECT_EQ( backL.refDistanceE.valueE, 24.0f );
		EXPECT_EQ( backL.gaborParamE.size(), 24 );
		// nothing read beyond the flow's own data
		vtr_StdTrack trackL;
		trackL.revisorE = vtr_ScanRevisor();
		trackL.flowE = fL;
		EXPECT_EQ( static_cast< const vtr_GaborFlow& >( *fromData< vtr_StdTrack >( toText( trackL, typeL ), typeL ).flowE.ptr() ).trackTypeE, ets_TRANS_SCALE );
	}
	const std::string textL = toText( fL );
	EXPECT_NE( textL.find( "track type =      ets_TRANS_SCALE\n" ), std::string::npos ) << textL;
	// the first version: a plain reference distance value and no motion kind
	std::string oldL = textL;
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	const size_t fromL = oldL.find( "ref distance =" ), toL = oldL.find( "work width =" );
	oldL.replace( fromL, toL - fromL, "ref distance = 30\n" );
	oldL.erase( oldL.find( "track type =" ) );
	const vtr_GaborFlow oldFlowL = fromData< vtr_GaborFlow >( oldL );
	EXPECT_EQ( oldFlowL.refDistanceE.id1E, 0 );
	EXPECT_EQ( oldFlowL.refDistanceE.id2E, 1 );
	EXPECT_EQ( oldFlowL.refDistanceE.valueE, 30.0f );
	EXPECT_EQ( oldFlowL.trackTypeE, ets_RIGID );
}

TEST_F( RealTracking, MultiTrackerKeepsTheAstronautsIdWhileTheFaceMoves )
{
	vtr_MultiTracker mL = standInTracker();
	const haar_xml::Box& faceL = scene().face;
	const float cxL = float( faceL.x ) + float( faceL.w ) * 0.5f, cyL = float( faceL.y ) + float( faceL.h ) * 0.5f;
	int32 idL = -2;
	ets_Float2DVec firstL;
	double secondsL = 0.0;
	// the frames with their tracks, eye distance x 2 wide boxes a little below the eyes
	std::vector< tracking_cv::DrawnFrame > drawnL;
	vde_BoxParam boxL;
	boxL.scale = 4.0f;
	boxL.offset = ets_Float2DVec( 0.0f, 0.25f );
	for( int32 kL = 0; kL < 12; kL++ )
	{
		const double dxL = 1.5 * kL, dyL = 0.75 * kL;
		eim_SegmLCByteImage frameL = detect_photo::toImage( scene().grey );
		frameL.yImage() = moved( dxL, dyL );
		vde_TrackInfoArr outL;
		const auto startL = std::chrono::steady_clock::now();
		mL.process( frameL, -1.0, outL );
		secondsL += std::chrono::duration< double >( std::chrono::steady_clock::now() - startL ).count();
		// the track on the astronaut's face
		int32 atL = -1;
		for( int32 iL = 0; iL < outL.size(); iL++ )
		{
			const ets_Float2DVec cL = centre( outL[ iL ].graphE );
			if( std::fabs( cL.x - ( cxL + float( dxL ) ) ) < faceL.w * 0.25f && std::fabs( cL.y - ( cyL + float( dyL ) ) ) < faceL.h * 0.4f ) atL = iL;
		}
		ASSERT_GE( atL, 0 ) << "frame " << kL;
		// one face in the photo: one track, no second one on the background or on the face
		EXPECT_EQ( outL.size(), 1 ) << "frame " << kL;
		EXPECT_GE( outL[ atL ].idE, 0 ) << "frame " << kL;
		if( idL == -2 ) idL = outL[ atL ].idE;
		EXPECT_EQ( outL[ atL ].idE, idL ) << "frame " << kL;
		// the eyes keep their place on the face within a few pixels
		if( kL > 0 )
		{
			const ets_Float2DVec cL = centre( outL[ atL ].graphE );
			if( kL == 1 ) firstL = ets_Float2DVec( cL.x - float( dxL ), cL.y - float( dyL ) );
			EXPECT_NEAR( cL.x - float( dxL ), firstL.x, 4.0 ) << "frame " << kL;
			EXPECT_NEAR( cL.y - float( dyL ), firstL.y, 4.0 ) << "frame " << kL;
		}
		std::printf( "frame %2d: %d tracks, astronaut id %d at (%.1f, %.1f)\n", kL, outL.size(), outL[ atL ].idE, double( centre( outL[ atL ].graphE ).x ),
		             double( centre( outL[ atL ].graphE ).y ) );
		tracking_cv::DrawnFrame dL;
		dL.grey.assign( frameL.yImage().data(), frameL.yImage().data() + frameL.yImage().size() );
		for( int32 iL = 0; iL < outL.size(); iL++ )
		{
			const egp_SpatialGraph& gL = outL[ iL ].graphE;
			const ets_FloatRect rL = boxL.box( gL );
			tracking_cv::DrawnTrack tL{ {}, rL.vecMin.x, rL.vecMin.y, rL.vecMax.x, rL.vecMax.y, "id " + std::to_string( outL[ iL ].idE ), iL == atL };
			for( int32 nL = 0; nL < gL.nodeCount(); nL++ )
			{
				tL.points.push_back( gL.node( nL ).posE.x );
				tL.points.push_back( gL.node( nL ).posE.y );
			}
			dL.tracks.push_back( tL );
		}
		drawnL.push_back( dL );
	}
	std::printf( "tracked 12 frames at %.1f frames/s\n", 12.0 / secondsL );
	// a look at the tracked frames: the face's surroundings, four frames a row
	const int32 wL = std::min( int32( faceL.w * 2 ), scene().grey.cols ), hL = std::min( int32( faceL.h * 2 ), scene().grey.rows );
	const int32 x0L = std::clamp( int32( faceL.x + faceL.w / 2 ) - wL / 2 + 8, 0, scene().grey.cols - wL );
	const int32 y0L = std::clamp( int32( faceL.y + faceL.h / 2 ) - hL / 2, 0, scene().grey.rows - hL );
	EXPECT_TRUE( tracking_cv::writeTrackedFrames( "tracked_astronaut.png", drawnL, scene().grey.cols, scene().grey.rows, x0L, y0L, wL, hL, 4 ) );
	int32 pngWidthL = 0, pngHeightL = 0;
	ASSERT_TRUE( tracking_cv::pngSize( "tracked_astronaut.png", pngWidthL, pngHeightL ) );
	EXPECT_EQ( pngWidthL, 4 * wL + 3 * 4 );
	EXPECT_EQ( pngHeightL, 3 * hL + 2 * 4 );
	std::printf( "tracked frames written to tracked_astronaut.png\n" );
}

TEST_F( RealTracking, MultiTrackerGoesOnWhenTheClipStartsAgain )
{
	// the moving clip played four times: at each restart the face jumps back by (-22.5, -11.25)
	// pixels, the flow loses it and its graph may turn far past the detector's roll range; the
	// tracker drops such a track and finds the face again, frame after frame
	vtr_MultiTracker mL = standInTracker();
	const haar_xml::Box& faceL = scene().face;
	const float cxL = float( faceL.x ) + float( faceL.w ) * 0.5f, cyL = float( faceL.y ) + float( faceL.h ) * 0.5f;
	std::vector< eim_ByteImage > clipL;
	for( int32 kL = 0; kL < 16; kL++ ) clipL.push_back( moved( 1.5 * kL, 0.75 * kL ) );
	eim_SegmLCByteImage frameL = detect_photo::toImage( scene().grey );
	int32 trackedL = 0;
	for( int32 nL = 0; nL < 64; nL++ )
	{
		const int32 kL = nL % 16;
		frameL.yImage() = clipL[ size_t( kL ) ];
		vde_TrackInfoArr outL;
		ASSERT_NO_THROW( mL.process( frameL, double( nL ) / 30.0, outL ) ) << "frame " << nL;
		EXPECT_LE( outL.size(), 1 ) << "frame " << nL;
		for( int32 iL = 0; iL < outL.size(); iL++ )
		{
			const ets_Float2DVec cL = centre( outL[ iL ].graphE );
			if( std::fabs( cL.x - ( cxL + 1.5f * float( kL ) ) ) < faceL.w * 0.25f && std::fabs( cL.y - ( cyL + 0.75f * float( kL ) ) ) < faceL.h * 0.4f ) trackedL++;
		}
	}
	// the face is lost at most for the few frames after each restart until the next detection
	EXPECT_GE( trackedL, 64 - 4 * 7 );
	std::printf( "astronaut tracked in %d of 64 frames\n", trackedL );
}

TEST_F( RealTracking, SingleFaceTrackerFollowsTheAstronautAsIdZero )
{
	// the multi-face tracker's detector, flow and revisor, held by the single-face tracker
	const vtr_MultiTracker multiL = standInTracker();
	const vtr_StdTrack& trackL = static_cast< const vtr_StdTrack& >( *multiL.trackE.ptr() );
	vtr_StdTracker sL;
	sL.detectorE = multiL.detectorE;
	sL.flowE = trackL.flowE;
	sL.revisorE = trackL.revisorE;
	sL.graphSimThrE = vtr_Range( 0.9f, 0.9f );
	sL.detectionIntervalE = vtr_Range( 0.2f, 0.2f );
	sL.revisionIntervalE = vtr_Range( 10.0f, 10.0f );
	sL.scaleRangeE = multiL.scaleRangeE;
	sL.rollRangeE = multiL.rollRangeE;
	ets_Float2DVec firstL;
	for( int32 kL = 0; kL < 10; kL++ )
	{
		const double dxL = 1.5 * kL, dyL = 0.75 * kL;
		eim_SegmLCByteImage frameL = detect_photo::toImage( scene().grey );
		frameL.yImage() = moved( dxL, dyL );
		vde_TrackInfoArr outL;
		ASSERT_EQ( sL.process( frameL, -1.0, outL ), 1 ) << "frame " << kL;
		ASSERT_EQ( outL.size(), 1 );
		EXPECT_EQ( outL[ 0 ].idE, 0 );
		EXPECT_GT( outL[ 0 ].confE, 0.0f );
		const ets_Float2DVec cL = centre( outL[ 0 ].graphE );
		if( kL == 0 ) firstL = cL;
		// the strongest face of the photo is the astronaut's, and it is followed within a few pixels
		EXPECT_NEAR( cL.x - float( dxL ), firstL.x, 4.0 ) << "frame " << kL;
		EXPECT_NEAR( cL.y - float( dyL ), firstL.y, 4.0 ) << "frame " << kL;
	}
	const haar_xml::Box& faceL = scene().face;
	EXPECT_NEAR( firstL.x, float( faceL.x ) + float( faceL.w ) * 0.5f, faceL.w * 0.25f );
}

TEST_F( RealTracking, GaborJetsMeasureTheShiftOfARealPhoto )
{
	// a 64 x 64 section of the face and the same section with its content moved by whole pixels:
	// the jets' phase displacement at the same places is the shift
	const vtr_GaborFlow fL = gaborFlow();
	const detect_photo::Grey& gL = scene().grey;
	const haar_xml::Box& bL = scene().face;
	struct Shift
	{
		int32 dx, dy;
	};
	for( Shift sL : { Shift{ 1, 0 }, Shift{ 0, 1 }, Shift{ 2, 1 }, Shift{ -1, 2 } } )
	{
		eim_ByteImage beforeL( 64, 64, false ), afterL( 64, 64, false );
		for( int32 yL = 0; yL < 64; yL++ )
			for( int32 xL = 0; xL < 64; xL++ )
			{
				beforeL.pixel( xL, yL ) = gL.at( bL.y + 20 + yL, bL.x + 20 + xL );
				afterL.pixel( xL, yL ) = gL.at( bL.y + 20 + yL - sL.dy, bL.x + 20 + xL - sL.dx );
			}
		egc_APhSpcCueImg beforeCuesL, afterCuesL;
		beforeCuesL.init( beforeL, fL.gaborParamE );
		afterCuesL.init( afterL, fL.gaborParamE );
		for( float xL : { 24.0f, 32.0f, 40.0f } )
		{
			const egc_APhCue jetL = static_cast< const egc_APhCue& >( beforeCuesL.cue( xL, 32.0f ) );
			ets_Float2DVec dL;
			EXPECT_GT( afterCuesL.disp( jetL, xL, 32.0f, dL ), 0.85f ) << sL.dx << ", " << sL.dy << " at " << xL;
			EXPECT_NEAR( dL.x, float( sL.dx ), 0.25f ) << sL.dx << ", " << sL.dy << " at " << xL;
			EXPECT_NEAR( dL.y, float( sL.dy ), 0.25f ) << sL.dx << ", " << sL.dy << " at " << xL;
		}
	}
}
