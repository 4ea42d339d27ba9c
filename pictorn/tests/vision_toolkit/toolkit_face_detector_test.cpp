// The photo engine's face detector over the real toolkit: the face finder around the stand-in
// face model (OpenCV's frontal-face cascade converted into the precision detector) handed to
// the detector as a model blob, run on a real photo beside OpenCV's own detector; the faces'
// boxes, landmarks and poses drawn on the photo for a look (toolkit_faces_astronaut.png in the
// build folder).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editing/mobile/face_detection/face_detection_core.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "photo.h"
#include "toolkit_fakes.h"
#include "tracking_cv.h"
#include "vfr_FaceFinder.h"

using orvane_editing_core::CompactFaceParams;

namespace
{
	float iou( const CompactFaceParams& faceA, const haar_xml::Box& bA )
	{
		const auto& boxL = faceA.detector_bounding_box();
		const float ax0L = float( boxL.corner1().x() ), ay0L = float( boxL.corner1().y() );
		const float ax1L = float( boxL.corner2().x() ), ay1L = float( boxL.corner2().y() );
		const float x0L = std::max( ax0L, float( bA.x ) ), y0L = std::max( ay0L, float( bA.y ) );
		const float x1L = std::min( ax1L, float( bA.x + bA.w ) ), y1L = std::min( ay1L, float( bA.y + bA.h ) );
		const float interL = std::max( 0.0f, x1L - x0L ) * std::max( 0.0f, y1L - y0L );
		const float unionL = ( ax1L - ax0L ) * ( ay1L - ay0L ) + float( bA.w * bA.h ) - interL;
		return unionL > 0.0f ? interL / unionL : 0.0f;
	}

	/** the shipped face model's finder as the engine's module data */
	orvane_editing_mobile::FaceModuleData faceModules()
	{
		const vfr_VdeFaceFinder finderL = haar_convert::faceFinder( haar_convert::convert( haar_convert::frontalFacePath() ) );
		const std::string blobL = egm_binaryBlob( finderL );
		orvane_editing_mobile::FaceModuleData modulesL;
		modulesL.blobs[ orvane_editing_mobile::FaceModuleData::kFaceFinder ].assign( blobL.begin(), blobL.end() );
		return modulesL;
	}

	/** grey pixels as colour pixels (g, g, g): luminance g, neutral chroma */
	std::vector< uint8_t > greyRgb( const std::vector< uint8_t >& greyA )
	{
		std::vector< uint8_t > rgbL;
		rgbL.reserve( greyA.size() * 3 );
		for( uint8_t gL : greyA ) rgbL.insert( rgbL.end(), { gL, gL, gL } );
		return rgbL;
	}
}

TEST( ToolkitFaceDetector, FindsTheAstronautThroughTheToolkit )
{
	egm_init();
	const detect_photo::Grey greyL = detect_photo::loadGrey( detect_photo::photoDir() + "/astronaut.png" );
	ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	const std::vector< haar_xml::Box > cvL{ detect_photo::openCvFace( greyL ) };
	ASSERT_GT( cvL[ 0 ].w, 0 );

	orvane_editing_mobile::FaceDetector detectorL;
	detectorL.Initialize( faceModules(), orvane_editing_mobile::FaceDetectorOptions() );
	ASSERT_TRUE( detectorL.initialized() );
	const std::vector< uint8_t > rgbL = greyRgb( greyL.data );
	std::vector< CompactFaceParams > facesL;
	std::vector< int32_t > idsL;
	ASSERT_TRUE( detectorL.DetectOrTrack( rgbL.data(), greyL.cols, greyL.rows, 0.0, &facesL, &idsL, nullptr ) );
	ASSERT_FALSE( facesL.empty() );
	ASSERT_EQ( idsL.size(), facesL.size() );

	int32 foundL = -1;
	float bestL = 0.0f;
	for( size_t iL = 0; iL < facesL.size(); iL++ )
	{
		EXPECT_GE( facesL[ iL ].detection_confidence(), 0.1f );
		EXPECT_EQ( idsL[ iL ], -1 ); // the finder follows no tracks
		const float oL = iou( facesL[ iL ], cvL[ 0 ] );
		if( oL > bestL )
		{
			bestL = oL;
			foundL = int32( iL );
		}
	}
	ASSERT_GE( foundL, 0 );
	const auto& boxL = facesL[ size_t( foundL ) ].detector_bounding_box();
	std::printf( "astronaut through the toolkit: %zu faces; OpenCV (%d, %d, %d x %d); best face %d: (%d, %d)-(%d, %d), confidence %.3f, "
	             "IoU %.2f, roll %.1f\n",
	             facesL.size(), cvL[ 0 ].x, cvL[ 0 ].y, cvL[ 0 ].w, cvL[ 0 ].h, foundL + 1, boxL.corner1().x(), boxL.corner1().y(),
	             boxL.corner2().x(), boxL.corner2().y(), facesL[ size_t( foundL ) ].detection_confidence(), bestL,
	             facesL[ size_t( foundL ) ].roll_angle() );
	// one face, OpenCV's (the merged box, its raw hits weighed by their confidence, runs about a
	// seventh wider than OpenCV's 98 pixels)
	EXPECT_EQ( facesL.size(), 1u );
	EXPECT_GE( bestL, 0.75f );

	// the faces on the photo: the best one green with its pose, the others yellow with their confidence
	tracking_cv::DrawnFrame drawnL;
	drawnL.grey = greyL.data;
	for( size_t iL = 0; iL < facesL.size(); iL++ )
	{
		const CompactFaceParams& fL = facesL[ iL ];
		const auto& bL = fL.detector_bounding_box();
		char labelL[ 96 ];
		if( int32( iL ) == foundL )
			std::snprintf( labelL, sizeof( labelL ), "%.2f roll %.1f pan %.1f tilt %.1f", double( fL.detection_confidence() ), double( fL.roll_angle() ),
			               double( fL.pan_angle() ), double( fL.tilt_angle() ) );
		else
			std::snprintf( labelL, sizeof( labelL ), "%.2f", double( fL.detection_confidence() ) );
		tracking_cv::DrawnTrack tL{ {}, float( bL.corner1().x() ), float( bL.corner1().y() ), float( bL.corner2().x() ), float( bL.corner2().y() ), labelL,
		                            int32( iL ) == foundL };
		for( const auto& lL : fL.landmarks() )
		{
			tL.points.push_back( float( lL.point().x() ) );
			tL.points.push_back( float( lL.point().y() ) );
		}
		drawnL.tracks.push_back( tL );
	}
	EXPECT_TRUE( tracking_cv::writeTrackedFrames( "toolkit_faces_astronaut.png", { drawnL }, greyL.cols, greyL.rows, 0, 0, greyL.cols, greyL.rows, 1 ) );
	int pngWidthL = 0, pngHeightL = 0;
	ASSERT_TRUE( tracking_cv::pngSize( "toolkit_faces_astronaut.png", pngWidthL, pngHeightL ) );
	EXPECT_EQ( pngWidthL, greyL.cols );
	EXPECT_EQ( pngHeightL, greyL.rows );
	std::printf( "faces through the toolkit drawn in toolkit_faces_astronaut.png (%zu landmarks on the best face)\n",
	             size_t( facesL[ size_t( foundL ) ].landmarks_size() ) );
}

TEST( ToolkitFaceDetector, NoFaceOnPhotosWhereOpenCvFindsNone )
{
	// with both roll ranges the engine asks for (upright photos and photos whose orientation is
	// estimated)
	egm_init();
	const orvane_editing_mobile::FaceModuleData modulesL = faceModules();
	for( const char* nameL : { "coffee.png", "chelsea.png" } )
	{
		const detect_photo::Grey greyL = detect_photo::loadGrey( detect_photo::photoDir() + "/" + nameL );
		ASSERT_FALSE( greyL.empty() ) << nameL;
		ASSERT_TRUE( haar_xml::detect( haar_convert::frontalFacePath(), greyL.data, greyL.cols, greyL.rows, 1.1, 3, 24 ).empty() ) << nameL;
		const std::vector< uint8_t > rgbL = greyRgb( greyL.data );
		for( float rollL : { 45.0f, 180.0f } )
		{
			orvane_editing_mobile::FaceDetectorOptions optionsL;
			optionsL.max_roll = rollL;
			orvane_editing_mobile::FaceDetector detectorL;
			detectorL.Initialize( modulesL, optionsL );
			ASSERT_TRUE( detectorL.initialized() );
			std::vector< CompactFaceParams > facesL;
			ASSERT_TRUE( detectorL.DetectOrTrack( rgbL.data(), greyL.cols, greyL.rows, 0.0, &facesL, nullptr, nullptr ) );
			EXPECT_TRUE( facesL.empty() ) << nameL << " roll range " << rollL << ": " << facesL.size() << " faces";
		}
	}
}

TEST( ToolkitFaceDetector, AQuarterTurnedFaceReachesTheRecordWithItsRoll )
{
	// The frontal model's channels cover the four quarter turns (the finder's roll range is set to
	// 180 degrees as for a photo whose orientation is estimated); the roll of the channel that finds
	// the face reaches the face record, pan and tilt stay those of the frontal model (0).
	egm_init();
	const detect_photo::Grey greyL = detect_photo::loadGrey( detect_photo::photoDir() + "/astronaut.png" );
	ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	const std::vector< haar_xml::Box > cvL{ detect_photo::openCvFace( greyL ) };
	ASSERT_GT( cvL[ 0 ].w, 0 );
	const orvane_editing_mobile::FaceModuleData modulesL = faceModules();
	orvane_editing_mobile::FaceDetectorOptions optionsL;
	optionsL.max_roll = 180.0f;

	// upright and turned a quarter clockwise (x' = H - 1 - y, y' = x): OpenCV's box turned with it
	const int wL = greyL.cols, hL = greyL.rows;
	std::vector< uint8_t > turnedL( greyL.data.size() );
	for( int yL = 0; yL < hL; yL++ )
		for( int xL = 0; xL < wL; xL++ ) turnedL[ size_t( xL ) * size_t( hL ) + size_t( hL - 1 - yL ) ] = greyL.at( yL, xL );
	const haar_xml::Box& bL = cvL[ 0 ];
	struct Case
	{
		const char* name;
		const std::vector< uint8_t >* grey;
		int cols, rows;
		haar_xml::Box box;
		float roll;
	} casesL[] = { { "upright", &greyL.data, wL, hL, bL, 0.0f }, { "quarter turn", &turnedL, hL, wL, { hL - bL.y - bL.h, bL.x, bL.h, bL.w }, 90.0f } };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		orvane_editing_mobile::FaceDetector detectorL;
		detectorL.Initialize( modulesL, optionsL );
		ASSERT_TRUE( detectorL.initialized() );
		const std::vector< uint8_t > rgbL = greyRgb( *cL.grey );
		std::vector< CompactFaceParams > facesL;
		ASSERT_TRUE( detectorL.DetectOrTrack( rgbL.data(), cL.cols, cL.rows, 0.0, &facesL, nullptr, nullptr ) );
		const CompactFaceParams* bestL = nullptr;
		float bestIouL = 0.0f;
		for( const CompactFaceParams& fL : facesL )
			if( iou( fL, cL.box ) > bestIouL ) bestIouL = iou( fL, cL.box ), bestL = &fL;
		ASSERT_NE( bestL, nullptr );
		EXPECT_GE( bestIouL, 0.5f );
		ASSERT_TRUE( bestL->has_roll_angle() && bestL->has_pan_angle() && bestL->has_tilt_angle() );
		const float dL = std::fabs( std::remainder( bestL->roll_angle() - cL.roll, 360.0f ) );
		EXPECT_LE( dL, 1.0f ) << "roll " << bestL->roll_angle();
		EXPECT_EQ( bestL->pan_angle(), 0.0f );
		EXPECT_EQ( bestL->tilt_angle(), 0.0f );
		std::printf( "%s: %zu faces, best IoU %.2f, roll %.1f\n", cL.name, facesL.size(), double( bestIouL ), double( bestL->roll_angle() ) );
	}
}
