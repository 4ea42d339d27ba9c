// The patch-cascade detector with a real-face stand-in model: OpenCV's frontal-face Haar
// cascade converted into rectangle atoms, run on sample photos beside OpenCV's own detector.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "esm_FStream.h"
#include "egp_SpatialGraph.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "photo.h"
#include "vcf_fixtures.h"
#include "vcf_Init.h"
#include "vcf_Image3C.h"
#include "vcf_PrecisionDetector.h"
#include "vcf_RectCascade8.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace detect_photo;

namespace
{
	class RealFaceTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vcf_init();
			vpf_init();
		}
	};

	const vcf_RectFeature& converted( haar_convert::Stats* statsA = nullptr )
	{
		static haar_convert::Stats statsL;
		static vcf_RectFeature featureL = haar_convert::convert( haar_convert::frontalFacePath(), &statsL );
		if( statsA != nullptr ) *statsA = statsL;
		return featureL;
	}

	vcf_PrecisionDetector detector()
	{
		const vde_DetectorModule mL = haar_convert::standInModule( converted() );
		return static_cast< const vcf_PrecisionDetector& >( mL.detector() );
	}

	std::vector< haar_xml::Box > openCvFaces( const Grey& greyA )
	{
		return haar_xml::detect( haar_convert::frontalFacePath(), greyA.data, greyA.cols, greyA.rows, 1.1, 3, 24 );
	}

	std::vector< ets_FloatRect > ourFaces( const Grey& greyA )
	{
		vde_DetInfoArr outL;
		detector().process( toImage( greyA ), ets_IntRect(), outL );
		std::vector< ets_FloatRect > facesL;
		for( int32 iL = 0; iL < outL.size(); iL++ )
			if( outL[ iL ].act > 0 ) facesL.push_back( outL[ iL ].window( converted().patchWidth(), converted().patchHeight() ) );
		return facesL;
	}

	/** the approved detections of the summed-area-table detector with the converted cascade: a
	 *  face needs twenty raw hits (the astronaut's face merges over forty, the false ones of the
	 *  sample photos a dozen at most) */
	std::vector< ets_FloatRect > satFaces( const Grey& greyA )
	{
		static const vpf_RectFeature cascadeL = haar_convert::toSatCascade( haar_convert::frontalFacePath() );
		vpf_SatDetector dL;
		dL.featureE = cascadeL;
		dL.scaleStepE = 1.1f;
		dL.hitLimitE = 20;
		dL.minContrastE = 1.0f;
		eim_ByteImage imageL( greyA.cols, greyA.rows, true );
		std::copy( greyA.data.begin(), greyA.data.end(), imageL.data() );
		vde_DetInfoArr outL;
		dL.process( imageL, outL );
		std::vector< ets_FloatRect > facesL;
		for( int32 iL = 0; iL < outL.size(); iL++ )
			if( outL[ iL ].act > 0 ) facesL.push_back( outL[ iL ].window( cascadeL.patchWidthE, cascadeL.patchHeightE ) );
		return facesL;
	}

	/** the photo with OpenCV's faces framed white and the approved detections framed black,
	 *  written into the working folder for a look by eye */
	void dumpPng( const std::string& nameA, Grey greyA, const std::vector< haar_xml::Box >& cvA, const std::vector< ets_FloatRect >& oursA )
	{
		for( const ets_FloatRect& rL : oursA ) greyA.frame( int( rL.vecMin.x ), int( rL.vecMin.y ), int( rL.vecMax.x ), int( rL.vecMax.y ), 0 );
		for( const haar_xml::Box& bL : cvA ) greyA.frame( bL.x, bL.y, bL.x + bL.w - 1, bL.y + bL.h - 1, 255 );
		EXPECT_TRUE( writeGrey( nameA, greyA ) ) << nameA;
	}

	float iou( const ets_FloatRect& aA, const haar_xml::Box& bA )
	{
		ets_FloatRect bL( float( bA.x ), float( bA.y ), float( bA.x + bA.w ), float( bA.y + bA.h ) );
		ets_FloatRect iL = aA.intersection( bL );
		float wL = std::max( 0.0f, iL.vecMax.x - iL.vecMin.x ), hL = std::max( 0.0f, iL.vecMax.y - iL.vecMin.y );
		float interL = wL * hL;
		return interL / ( ( aA.vecMax.x - aA.vecMin.x ) * ( aA.vecMax.y - aA.vecMin.y ) + float( bA.w * bA.h ) - interL );
	}
}

TEST_F( RealFaceTest, EveryStumpOfTheCascadeBecomesAnAtom )
{
	haar_convert::Stats sL;
	const vcf_RectFeature& fL = converted( &sL );
	EXPECT_EQ( sL.stages, 22 );
	EXPECT_EQ( sL.stumps, 2135 );
	EXPECT_EQ( fL.atoms(), 2135 );
	EXPECT_GT( sL.negated, 0 );
	// half a step: the larger leaf takes at least 16 int8 steps (the first stage's weight, at
	// 1.9^-21 of the last one's, leaves its leaves fewer than the 127 of the later stages)
	EXPECT_LE( sL.maxLeafError, 0.5 / 16 );
	// the stages weigh more and more, and their weighted thresholds are summed
	EXPECT_EQ( fL.stages(), 22 );
	// the converted model streams both ways
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vcf_RectFeature backL = fromData< vcf_RectFeature >( toText( fL, typeL ), typeL );
		EXPECT_EQ( backL.atoms(), 2135 );
		EXPECT_TRUE( toText( backL, typeL ) == toText( fL, typeL ) );
	}
}

TEST_F( RealFaceTest, AstronautFaceIsFoundBesideOpenCvsDetector )
{
	Grey greyL = loadGrey( photoDir() + "/astronaut.png" );
	ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	const std::vector< haar_xml::Box > cvL{ openCvFace( greyL ) };
	ASSERT_GT( cvL[ 0 ].w, 0 );
	std::vector< ets_FloatRect > oursL = ourFaces( greyL );
	int32 matchingL = 0;
	for( const ets_FloatRect& rL : oursL )
		if( iou( rL, cvL[ 0 ] ) >= 0.5f ) matchingL++;
	EXPECT_EQ( matchingL, 1 ) << "OpenCV face " << cvL[ 0 ].x << "," << cvL[ 0 ].y << " " << cvL[ 0 ].w << ", ours " << oursL.size();
	EXPECT_EQ( oursL.size(), 1u );
	dumpPng( "real_face_astronaut.png", greyL, cvL, oursL );
	std::printf( "astronaut: OpenCV (%d, %d, %d x %d); ours %zu approved\n", cvL[ 0 ].x, cvL[ 0 ].y, cvL[ 0 ].w, cvL[ 0 ].h, oursL.size() );
	for( const ets_FloatRect& rL : oursL )
		std::printf( "  ours (%.1f, %.1f)-(%.1f, %.1f) IoU %.2f\n", rL.vecMin.x, rL.vecMin.y, rL.vecMax.x, rL.vecMax.y, iou( rL, cvL[ 0 ] ) );
}

TEST_F( RealFaceTest, TheSummedAreaTableDetectorFindsTheAstronautWithTheSameCascade )
{
	Grey greyL = loadGrey( photoDir() + "/astronaut.png" );
	ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	const std::vector< haar_xml::Box > cvL{ openCvFace( greyL ) };
	ASSERT_GT( cvL[ 0 ].w, 0 );
	const std::vector< ets_FloatRect > facesL = satFaces( greyL );
	// one detection lies on OpenCV's face: inside it, at a smaller scale (the window is normalised
	// by the whole patch, OpenCV's by the patch without its outer ring)
	int32 matchingL = 0;
	for( const ets_FloatRect& rL : facesL )
	{
		const float cxL = 0.5f * ( rL.vecMin.x + rL.vecMax.x ), cyL = 0.5f * ( rL.vecMin.y + rL.vecMax.y );
		if( iou( rL, cvL[ 0 ] ) >= 0.4f && cxL > float( cvL[ 0 ].x ) && cxL < float( cvL[ 0 ].x + cvL[ 0 ].w ) && cyL > float( cvL[ 0 ].y ) &&
		    cyL < float( cvL[ 0 ].y + cvL[ 0 ].h ) )
			matchingL++;
	}
	EXPECT_EQ( matchingL, 1 ) << "OpenCV face " << cvL[ 0 ].x << "," << cvL[ 0 ].y << " " << cvL[ 0 ].w << ", ours " << facesL.size();
	// the weighted stages come close to OpenCV's per-stage rejection, the hit limit does the rest
	EXPECT_EQ( facesL.size(), 1u );
	dumpPng( "sat_detector_astronaut.png", greyL, cvL, facesL );
	for( const ets_FloatRect& rL : facesL )
		std::printf( "  SAT detector (%.1f, %.1f)-(%.1f, %.1f) IoU %.2f\n", rL.vecMin.x, rL.vecMin.y, rL.vecMax.x, rL.vecMax.y, iou( rL, cvL[ 0 ] ) );
	std::printf( "  SAT detector: %zu detections, %d on OpenCV's face\n", facesL.size(), matchingL );
}

TEST_F( RealFaceTest, NoDetectionWhereOpenCvFindsNoFace )
{
	// OpenCV finds a face in the gravel, ours need not
	for( const char* nameL : { "brick.png", "grass.png", "gravel.png", "coffee.png", "chelsea.png" } )
	{
		Grey greyL = loadGrey( photoDir() + "/" + nameL );
		ASSERT_FALSE( greyL.empty() ) << nameL;
		const size_t cvL = openCvFaces( greyL ).size(), oursL = ourFaces( greyL ).size(), satL = satFaces( greyL ).size();
		std::printf( "%s: OpenCV %zu, ours %zu detections, the summed-area-table detector %zu\n", nameL, cvL, oursL, satL );
		if( cvL == 0 )
		{
			EXPECT_EQ( oursL, 0u ) << nameL;
			EXPECT_EQ( satL, 0u ) << nameL;
		}
	}
}

TEST_F( RealFaceTest, OpenCvNormalisesByTheInnerWindowAndTheAtomsTakeItsLeaves )
{
	const haar_xml::Cascade cL = haar_xml::read( haar_convert::frontalFacePath() );
	const vcf_RectFeature& fL = converted();
	const int32 sideL = cL.width;
	ASSERT_EQ( cL.height, sideL );
	const std::vector< double > weightsL = haar_convert::stageWeights( cL );
	Grey astronautL = loadGrey( photoDir() + "/astronaut.png" ), brickL = loadGrey( photoDir() + "/brick.png" );
	ASSERT_FALSE( astronautL.empty() || brickL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	// sample windows: the astronaut's face (OpenCV's box sampled down), plain crops of two
	// photos, a ramp and a noisy window
	struct Sample
	{
		const char* name;
		vcf_fixtures::Pixels pixels;
	} samplesL[] = {
		{ "face", [ & ]( int32 xA, int32 yA ) { return int( astronautL.at( 66 + yA * 95 / sideL, 177 + xA * 95 / sideL ) ); } },
		{ "astronaut crop", [ & ]( int32 xA, int32 yA ) { return int( astronautL.at( 300 + yA, 310 + xA ) ); } },
		{ "brick crop", [ & ]( int32 xA, int32 yA ) { return int( brickL.at( 100 + yA, 120 + xA ) ); } },
		{ "ramp", []( int32 xA, int32 yA ) { return 20 + 7 * xA + 2 * yA; } },
		{ "noise", []( int32 xA, int32 yA ) { return int( ( uint32( xA * 7919 + yA * 104729 ) * 2654435761u ) >> 24 ); } },
	};
	size_t flippedL = 0, decisionsL = 0;
	double maxSigmaGapL = 0.0;
	for( const Sample& sL : samplesL )
	{
		SCOPED_TRACE( sL.name );
		std::vector< uint8_t > windowL( size_t( sideL * sideL ) );
		double sumL = 0, sqrL = 0, innerSumL = 0, innerSqrL = 0;
		for( int32 yL = 0; yL < sideL; yL++ )
			for( int32 xL = 0; xL < sideL; xL++ )
			{
				const double vL = sL.pixels( xL, yL );
				windowL[ size_t( yL * sideL + xL ) ] = uint8_t( vL );
				sumL += vL, sqrL += vL * vL;
				if( xL >= 1 && xL < sideL - 1 && yL >= 1 && yL < sideL - 1 ) innerSumL += vL, innerSqrL += vL * vL;
			}
		// OpenCV: area x sd of the window without its outer ring of pixels
		const double innerL = double( ( sideL - 2 ) * ( sideL - 2 ) ), areaL = double( sideL * sideL );
		const double innerNormL = std::sqrt( innerL * innerSqrL - innerSumL * innerSumL );
		const double patchNormL = innerL * std::sqrt( sqrL / areaL - ( sumL / areaL ) * ( sumL / areaL ) );
		vcf_fixtures::Window wL( sideL, sideL, sL.pixels );
		const int32 kL = int32( std::lround( 16384.0f / std::sqrt( fL.variance( wL.patch ) ) ) );
		size_t atomL = 0;
		for( size_t stL = 0; stL < 3; stL++ )
			for( const haar_xml::Stump& kS : cL.stages[ stL ].stumps )
			{
				double responseL = 0.0;
				for( const haar_xml::Rect& rL : cL.features[ kS.feature ] )
					for( int32 yL = rL.y; yL < rL.y + rL.h; yL++ )
						for( int32 xL = rL.x; xL < rL.x + rL.w; xL++ ) responseL += rL.weight * windowL[ size_t( yL * sideL + xL ) ];
				const double cvL = haar_xml::normalisedResponse( cL, kS.feature, windowL, 1e-7 );
				ASSERT_NEAR( cvL, responseL / innerNormL, 1e-5 ) << "stump " << atomL;
				// our atom normalises by the sd of the whole patch: where both norms put the
				// response on the same side of the stump's threshold, it takes OpenCV's leaf
				const double oursL = responseL / patchNormL;
				maxSigmaGapL = std::max( maxSigmaGapL, std::fabs( oursL - cvL ) );
				const double weightL = weightsL[ stL ];
				const double leafL = weightL * ( cvL < kS.threshold ? kS.left : kS.right ), otherL = weightL * ( cvL < kS.threshold ? kS.right : kS.left );
				const double actL = fL.atomsE[ atomL ].activity( wL.patch, kL );
				decisionsL++;
				if( ( oursL < kS.threshold ) != ( cvL < kS.threshold ) )
				{
					flippedL++;
				}
				else if( std::fabs( oursL - kS.threshold ) > 1e-3 )
				{
					EXPECT_LT( std::fabs( actL - leafL ), std::fabs( actL - otherL ) ) << "stump " << atomL << " response " << cvL << " thr " << kS.threshold;
				}
				atomL++;
			}
	}
	std::printf( "normalisation: %zu of %zu stump decisions differ by the patch sd (largest response gap %.4f)\n", flippedL, decisionsL, maxSigmaGapL );
	EXPECT_LT( flippedL * 10, decisionsL );
}

TEST_F( RealFaceTest, StandInModelIsWrittenWithTheLicenceNoticeBesideIt )
{
	const std::string modelL = testing::TempDir() + "frontalface_stand_in.vde";
	haar_convert::writeStandIn( haar_convert::frontalFacePath(), modelL );
	std::ifstream noticeInL( haar_convert::noticePath( modelL ) );
	std::stringstream noticeL;
	noticeL << noticeInL.rdbuf();
	for( const char* partL : { "frontalface_stand_in.vde", "haarcascade_frontalface_alt.xml", "License Agreement", "Redistribution and use",
	                           "possibility of such damage." } )
		EXPECT_NE( noticeL.str().find( partL ), std::string::npos ) << partL;
	EXPECT_EQ( noticeL.str().find( "<opencv_storage" ), std::string::npos );

	// read back as the application loads a module: the same module, scanning the converted cascade
	vde_DetectorModule backL;
	{
		esm_InFStream inL( ert_String( modelL.c_str() ), esm_IO_BINARY );
		ASSERT_TRUE( inL.isOpen() );
		backL.read( inL );
	}
	EXPECT_TRUE( toText( backL, esm_IO_BINARY ) == toText( haar_convert::standInModule( converted() ), esm_IO_BINARY ) );
	EXPECT_TRUE( backL.passColorImageE );
	const vcf_PrecisionDetector& dL = static_cast< const vcf_PrecisionDetector& >( backL.detector() );
	EXPECT_EQ( static_cast< const vcf_Feature& >( dL.mainChannelsE.featureListE.object( 0 ) ).atoms(), 2135 );

	struct Notice
	{
		const char *model, *notice;
	} namesL[] = { { "out/a.vde", "out/a.LICENSE.txt" }, { "out.d/model", "out.d/model.LICENSE.txt" }, { "m.bin", "m.LICENSE.txt" } };
	for( const Notice& nL : namesL ) EXPECT_EQ( haar_convert::noticePath( nL.model ), nL.notice );
	// a file without the leading comment has no notice to carry
	const std::string bareL = testing::TempDir() + "bare_cascade.xml";
	std::ofstream( bareL ) << "<?xml version=\"1.0\"?>\n<opencv_storage><cascade/></opencv_storage>\n<!-- late -->\n";
	EXPECT_THROW( haar_convert::licenceNotice( bareL ), std::runtime_error );
}

namespace
{
	/** a window of the given size over a working image and its integral images, moved with at() */
	struct WindowOver
	{
		vcf_Patch patchE;
		eim_IntImage& sumE;
		eim_IntImage& sqrE;
		WindowOver( int32 widthA, int32 heightA, const vcf_Image3C& workA, eim_IntImage& sumA, eim_IntImage& sqrA )
		: sumE( sumA ), sqrE( sqrA )
		{
			patchE.widthE = widthA;
			patchE.heightE = heightA;
			patchE.imgWidthE = workA.widthE;
			patchE.imgHeightE = workA.heightE;
			patchE.intWidthE = ( workA.widthE + 1 ) * 4;
		}
		void at( int32 xA, int32 yA )
		{
			patchE.xE = xA;
			patchE.yE = yA;
			patchE.sumPtrE = sumE.pixels() + int64( yA ) * patchE.intWidthE + int64( xA ) * 4;
			patchE.sqrPtrE = sqrE.pixels() + int64( yA ) * patchE.intWidthE + int64( xA ) * 4;
		}
	};

	struct PhotoDetection
	{
		float x, y, s, act;
		int32 gdx, hit;
	};

	/** the detections the face model's detector returns on the photo (a single one of act -1 is
	 *  the best window seen where none is approved) */
	std::vector< PhotoDetection > detections( const std::string& nameA, float preTransDevA = 0.0f )
	{
		const Grey greyL = loadGrey( photoDir() + "/" + nameA );
		std::vector< PhotoDetection > outL;
		if( greyL.empty() ) return outL;
		vde_DetInfoArr infoL;
		vcf_PrecisionDetector dL = detector();
		if( preTransDevA > 0.0f )
		{
			vcf_Feature& preL = static_cast< vcf_Feature& >( dL.preChannelsE.featureListE.object( 0 ) );
			vcf_Specs specsL = preL.specs();
			specsL.transDevE = preTransDevA;
			preL.specs( specsL );
		}
		dL.process( toImage( greyL ), ets_IntRect(), infoL );
		for( int32 iL = 0; iL < infoL.size(); iL++ )
			outL.push_back( { infoL[ iL ].uls.x, infoL[ iL ].uls.y, infoL[ iL ].uls.z, infoL[ iL ].act, infoL[ iL ].gdx, infoL[ iL ].hit } );
		return outL;
	}
}

TEST_F( RealFaceTest, FaceModelDetectionsOnSamplePhotos )
{
	// positions, scales, confidences and hit counts of the scan that evaluated the windows around
	// each pre-scan position one by one
	// (with a pre-scan every second position, the neighbourhoods of the positions overlap)
	struct Case
	{
		const char* photo;
		float preTransDev;
		std::vector< PhotoDetection > expected;
	} casesL[] = {
#include "real_face_detections.inc"
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::string( cL.photo ) + ", pre-scan trans dev " + std::to_string( cL.preTransDev ) );
		const std::vector< PhotoDetection > gotL = detections( cL.photo, cL.preTransDev );
		ASSERT_EQ( gotL.size(), cL.expected.size() );
		for( size_t iL = 0; iL < gotL.size(); iL++ )
		{
			EXPECT_EQ( gotL[ iL ].x, cL.expected[ iL ].x ) << iL;
			EXPECT_EQ( gotL[ iL ].y, cL.expected[ iL ].y ) << iL;
			EXPECT_EQ( gotL[ iL ].s, cL.expected[ iL ].s ) << iL;
			EXPECT_EQ( gotL[ iL ].act, cL.expected[ iL ].act ) << iL;
			EXPECT_EQ( gotL[ iL ].gdx, cL.expected[ iL ].gdx ) << iL;
			EXPECT_EQ( gotL[ iL ].hit, cL.expected[ iL ].hit ) << iL;
		}
	}
}

TEST_F( RealFaceTest, WindowsEvaluatedTogetherMatchTheWindowByWindowScan )
{
	// every window of sample photos (but for a sparse pattern of holes, so that the runs of eight
	// have gaps), handed over in a shuffled order, against scanEvaluate one window at a time
	vcf_RectFeature featureL = converted();
	// at the scale of the photo and at one where the face fills the window
	struct Case
	{
		const char* photo;
		float scale;
	} casesL[] = { { "astronaut.png", 1.0f }, { "astronaut.png", 4.0f }, { "grace_hopper.png", 9.0f }, { "coffee.png", 1.0f }, { "brick.png", 1.5f } };
	size_t passedL = 0;
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::string( cL.photo ) + " at scale " + std::to_string( cL.scale ) );
		const Grey greyL = loadGrey( photoDir() + "/" + cL.photo );
		ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
		vcf_Image3C workL;
		workL.create( toImage( greyL ), 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 0, 0, greyL.cols, greyL.rows ), cL.scale, 1, 0.0f );
		eim_IntImage sumL, sqrL;
		workL.integralImages( sumL, sqrL );
		const int32 intWidthL = ( workL.widthE + 1 ) * 4;
		featureL.prepareScan( intWidthL );
		vcf_ScanPlanes planesL;
		planesL.build( sumL.pixels(), intWidthL, workL.heightE + 1, 1, 0, featureL.scanChannels() );
		featureL.prepareRowScan( &planesL );
		WindowOver windowL( featureL.patchWidth(), featureL.patchHeight(), workL, sumL, sqrL );
		vcf_Patch& patchL = windowL.patchE;
		std::vector< int32 > xsL, ysL;
		for( int32 yL = 0; yL + patchL.heightE <= workL.heightE; yL++ )
			for( int32 xL = 0; xL + patchL.widthE <= workL.widthE; xL++ )
			{
				// with holes, and some windows given twice (as neighbourhoods of pre-scan
				// positions overlap when the scan step is below three)
				if( ( xL * 7 + yL * 3 ) % 11 == 0 ) continue;
				xsL.push_back( xL ), ysL.push_back( yL );
				if( ( xL * 5 + yL ) % 13 == 0 ) xsL.push_back( xL ), ysL.push_back( yL );
			}
		// handed over in bands of five rows, shuffled within each band (as the detector hands over
		// a pre-scan row's windows, but out of order), and all at once shuffled over the photo
		uint32 seedL = 12345;
		auto shuffleL = [ & ]( size_t fromA, size_t toA )
		{
			for( size_t iL = toA - fromA; iL > 1; iL-- )
			{
				seedL = seedL * 1103515245u + 12345u;
				const size_t jL = ( seedL >> 8 ) % iL;
				std::swap( xsL[ fromA + iL - 1 ], xsL[ fromA + jL ] );
				std::swap( ysL[ fromA + iL - 1 ], ysL[ fromA + jL ] );
			}
		};
		std::vector< vcf_Opinion > bandsL( xsL.size() ), togetherL( xsL.size() );
		for( size_t iL = 0; iL < xsL.size(); )
		{
			size_t endL = iL;
			while( endL < xsL.size() && ysL[ endL ] < ysL[ iL ] + 5 ) endL++;
			shuffleL( iL, endL );
			windowL.at( 0, 0 );
			featureL.scanEvaluateWindows( patchL, xsL.data() + iL, ysL.data() + iL, int32( endL - iL ), bandsL.data() + iL );
			EXPECT_EQ( patchL.sumPtrE, sumL.pixels() );
			iL = endL;
		}
		const std::vector< int32 > bandXsL = xsL, bandYsL = ysL;
		shuffleL( 0, xsL.size() );
		windowL.at( 0, 0 );
		featureL.scanEvaluateWindows( patchL, xsL.data(), ysL.data(), int32( xsL.size() ), togetherL.data() );
		auto oneByOneL = [ & ]( int32 xA, int32 yA )
		{
			windowL.at( xA, yA );
			vcf_Opinion oneL;
			oneL.reset();
			featureL.scanEvaluate( patchL, oneL );
			return oneL;
		};
		auto sameL = []( const vcf_Opinion& aA, const vcf_Opinion& bA )
		{
			return aA.activityE == bA.activityE && aA.confidenceE == bA.confidenceE && aA.stageE == bA.stageE && aA.stagesE == bA.stagesE &&
			       aA.statusE == bA.statusE;
		};
		size_t bandDifferentL = 0;
		for( size_t iL = 0; iL < bandXsL.size(); iL++ )
			if( !sameL( bandsL[ iL ], oneByOneL( bandXsL[ iL ], bandYsL[ iL ] ) ) && bandDifferentL++ == 0 )
				ADD_FAILURE() << "band window " << bandXsL[ iL ] << ", " << bandYsL[ iL ];
		EXPECT_EQ( bandDifferentL, 0u );
		size_t differentL = 0;
		for( size_t iL = 0; iL < xsL.size(); iL++ )
		{
			const vcf_Opinion oneL = oneByOneL( xsL[ iL ], ysL[ iL ] );
			const vcf_Opinion& tL = togetherL[ iL ];
			if( oneL.statusE == 0 ) passedL++;
			if( !sameL( tL, oneL ) && differentL++ == 0 )
				ADD_FAILURE() << "window " << xsL[ iL ] << ", " << ysL[ iL ] << ": activity " << tL.activityE << " / " << oneL.activityE << ", confidence "
				              << tL.confidenceE << " / " << oneL.confidenceE << ", stage " << tL.stageE << " / " << oneL.stageE << ", status "
				              << tL.statusE << " / " << oneL.statusE;
		}
		EXPECT_EQ( differentL, 0u );
	}
	// the faces reach the cascade's end
	EXPECT_GT( passedL, 0u );
}

namespace
{
	/** an instruction-set version of the eight-window rect cascade */
	struct CascadeVersion
	{
		const char* name;
		bool ( *supported )();
		void ( *run )( const vcf_RectFeature&, const int32*, const int32*, uint32, vcf_Opinion* );
	};

	class RealFaceCascadeVersionTest : public RealFaceTest, public testing::WithParamInterface< CascadeVersion >
	{
	};

	void PrintTo( const CascadeVersion& versionA, std::ostream* outA )
	{
		*outA << versionA.name;
	}
}

INSTANTIATE_TEST_SUITE_P( Versions, RealFaceCascadeVersionTest,
                          testing::Values( CascadeVersion{ "Avx2", &vcf_RectCascade8::avx2Supported, &vcf_RectCascade8::avx2 },
                                           CascadeVersion{ "Avx512Vl", &vcf_RectCascade8::avx512VlSupported, &vcf_RectCascade8::avx512Vl } ),
                          []( const testing::TestParamInfo< CascadeVersion >& infoA ) { return std::string( infoA.param.name ); } );

TEST_P( RealFaceCascadeVersionTest, EightWindowsMatchTheWindowByWindowScan )
{
	// the version of the eight-window cascade on runs of eight windows along every row of sample
	// photos, against scanEvaluate() one window at a time; on planes of one entry per pixel (the
	// scan of the neighbourhoods) and of the pre-scan's step and phase, with the whole cascade and
	// with its first stages only
	const CascadeVersion& vL = GetParam();
	if( !vL.supported() ) GTEST_SKIP() << "the processor does not run the " << vL.name << " version";
	struct Case
	{
		const char* photo;
		float scale;
		int32 step;
		int32 phase;
		int32 stages;
	} casesL[] = { { "astronaut.png", 1.0f, 1, 0, 0 },  { "astronaut.png", 4.0f, 1, 0, 0 }, { "grace_hopper.png", 9.0f, 2, 1, 0 },
	               { "coffee.png", 1.0f, 3, 1, 0 },     { "brick.png", 1.5f, 1, 0, 0 },     { "astronaut.png", 2.0f, 2, 0, 6 } };
	size_t passedL = 0, rejectedL = 0, flatL = 0;
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::string( cL.photo ) + " at scale " + std::to_string( cL.scale ) + ", step " + std::to_string( cL.step ) + ", phase " +
		              std::to_string( cL.phase ) + ", stages " + std::to_string( cL.stages ) );
		const Grey greyL = loadGrey( photoDir() + "/" + cL.photo );
		ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
		vcf_RectFeature featureL = converted();
		if( cL.stages > 0 ) featureL.activeStages( cL.stages );
		ASSERT_GT( featureL.activeStages(), 0 );
		vcf_Image3C workL;
		workL.create( toImage( greyL ), 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 0, 0, greyL.cols, greyL.rows ), cL.scale, 1, 0.0f );
		eim_IntImage sumL, sqrL;
		workL.integralImages( sumL, sqrL );
		const int32 intWidthL = ( workL.widthE + 1 ) * 4;
		featureL.prepareScan( intWidthL );
		vcf_ScanPlanes planesL;
		planesL.build( sumL.pixels(), intWidthL, workL.heightE + 1, cL.step, cL.phase, featureL.scanChannels() );
		featureL.prepareRowScan( &planesL );
		WindowOver windowL( featureL.patchWidth(), featureL.patchHeight(), workL, sumL, sqrL );
		vcf_Patch& patchL = windowL.patchE;
		auto placeL = [ & ]( int32 xA, int32 yA ) { windowL.at( xA, yA ); };
		// a lane left out keeps this opinion
		vcf_Opinion untouchedL;
		untouchedL.activityE = 1234.5f;
		untouchedL.confidenceE = -77.25f;
		untouchedL.stageE = 91;
		untouchedL.stagesE = 92;
		untouchedL.statusE = 93;
		size_t differentL = 0;
		const int32 runL = 8 * cL.step;
		for( int32 yL = 0; yL + patchL.heightE <= workL.heightE; yL++ )
			for( int32 x0L = cL.phase; x0L + 7 * cL.step + patchL.widthE <= workL.widthE; x0L += runL )
			{
				int32 kL[ 8 ];
				uint32 liveL = 0;
				vcf_Opinion oneL[ 8 ], togetherL[ 8 ];
				for( int32 jL = 0; jL < 8; jL++ )
				{
					const int32 xL = x0L + jL * cL.step;
					placeL( xL, yL );
					oneL[ jL ].reset();
					featureL.scanEvaluate( patchL, oneL[ jL ] );
					const float varL = featureL.variance( patchL );
					kL[ jL ] = 0;
					togetherL[ jL ] = untouchedL;
					// a flat window has no contrast factor; some others are left out so that
					// the lanes vary
					if( varL < featureL.minVarianceE || !( varL > 0.0f ) )
					{
						flatL++;
						continue;
					}
					if( ( xL * 7 + yL * 3 ) % 11 == 0 ) continue;
					kL[ jL ] = int32( std::lround( 16384.0f / std::sqrt( varL ) ) );
					togetherL[ jL ].reset();
					liveL |= 1u << jL;
				}
				if( liveL == 0 ) continue;
				vL.run( featureL, planesL.dataE.data() + int64( yL ) * planesL.widthE + ( x0L - cL.phase ) / cL.step, kL, liveL, togetherL );
				for( int32 jL = 0; jL < 8; jL++ )
				{
					const vcf_Opinion& expectedL = ( ( liveL >> jL ) & 1u ) != 0 ? oneL[ jL ] : untouchedL;
					const vcf_Opinion& tL = togetherL[ jL ];
					if( ( liveL >> jL ) & 1u ) ( expectedL.statusE == 0 ? passedL : rejectedL )++;
					const bool sameL = tL.activityE == expectedL.activityE && tL.confidenceE == expectedL.confidenceE && tL.stageE == expectedL.stageE &&
					                   tL.stagesE == expectedL.stagesE && tL.statusE == expectedL.statusE;
					if( !sameL && differentL++ == 0 )
						ADD_FAILURE() << "window " << x0L + jL * cL.step << ", " << yL << ( ( liveL >> jL ) & 1u ? " (live)" : " (left out)" ) << ": activity "
						              << tL.activityE << " / " << expectedL.activityE << ", confidence " << tL.confidenceE << " / " << expectedL.confidenceE
						              << ", stage " << tL.stageE << " / " << expectedL.stageE << ", stages " << tL.stagesE << " / " << expectedL.stagesE
						              << ", status " << tL.statusE << " / " << expectedL.statusE;
				}
			}
		EXPECT_EQ( differentL, 0u );
		featureL.prepareRowScan( nullptr );
	}
	// windows reach the cascade's end, others are turned away on the way, flat ones occur
	EXPECT_GT( passedL, 0u );
	EXPECT_GT( rejectedL, 0u );
	EXPECT_GT( flatL, 0u );
}

TEST_F( RealFaceTest, PreScanRowsMatchThePreScanWindowByWindow )
{
	// the pre-scan of a row's positions together against preEvaluate() at each position: with the
	// planes of the scan step (eight positions at a time), without planes (one at a time), and
	// with a variance floor that turns some windows away before the cascade
	struct Case
	{
		const char* photo;
		float scale;
		float transDev;
		float minVariance;
		bool planes;
	} casesL[] = { { "astronaut.png", 1.0f, 1.5f, 0.0f, true },  { "astronaut.png", 2.5f, 1.0f, 0.0f, true },
	               { "coffee.png", 1.0f, 1.5f, 400.0f, true },   { "brick.png", 1.5f, 0.5f, 0.0f, true },
	               { "grace_hopper.png", 1.0f, 1.5f, 0.0f, false }, { "astronaut.png", 1.0f, 1.0f, 900.0f, false } };
	size_t passedL = 0, rejectedL = 0;
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::string( cL.photo ) + " at scale " + std::to_string( cL.scale ) + ", trans dev " + std::to_string( cL.transDev ) +
		              ", variance floor " + std::to_string( cL.minVariance ) + ( cL.planes ? ", planes" : ", no planes" ) );
		const Grey greyL = loadGrey( photoDir() + "/" + cL.photo );
		ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
		vcf_PrecisionDetector dL = detector();
		vcf_Feature& preL = static_cast< vcf_Feature& >( dL.preChannelsE.featureListE.object( 0 ) );
		vcf_Specs specsL = preL.specs();
		specsL.transDevE = cL.transDev;
		preL.specs( specsL );
		dL.init();
		const vcf_ChannelArr& channelsL = dL.preChannelsE;
		ASSERT_GT( channelsL.size(), 0 );
		const int32 stepL = channelsL.channel( 0 ).transRange(), halfL = stepL / 2;
		vcf_Image3C workL;
		workL.create( toImage( greyL ), 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 0, 0, greyL.cols, greyL.rows ), cL.scale, 1, 0.0f );
		eim_IntImage sumL, sqrL;
		workL.integralImages( sumL, sqrL );
		const int32 intWidthL = ( workL.widthE + 1 ) * 4;
		vcf_ScanPlanes planesL;
		planesL.build( sumL.pixels(), intWidthL, workL.heightE + 1, stepL, halfL );
		for( int32 iL = 0; iL < channelsL.size(); iL++ )
		{
			channelsL.channel( iL ).prepareScan( intWidthL );
			channelsL.channel( iL ).prepareRowScan( cL.planes ? &planesL : nullptr );
		}
		WindowOver windowL( dL.patchWidth(), dL.patchHeight(), workL, sumL, sqrL );
		vcf_Patch& patchL = windowL.patchE;
		auto placeL = [ & ]( int32 xA, int32 yA ) { windowL.at( xA, yA ); };
		const int32 xmaxL = workL.widthE - patchL.widthE - halfL;
		size_t differentL = 0;
		for( int32 yL = halfL; yL <= workL.heightE - patchL.heightE - halfL; yL += stepL )
		{
			// the whole row, and a row cut short of a multiple of eight positions
			const int32 positionsL = ( xmaxL - halfL ) / stepL + 1;
			const int32 countL = yL % 2 == 0 ? positionsL : std::max( 0, positionsL - 3 );
			placeL( halfL, yL );
			channelsL.preEvaluateRow( patchL, stepL, countL, cL.minVariance );
			EXPECT_EQ( patchL.xE, halfL );
			std::vector< std::vector< int32 > > rowL( static_cast< size_t >( countL ) );
			for( int32 pL = 0; pL < countL; pL++ )
			{
				const int32 activeL = channelsL.selectPassed( pL );
				for( int32 aL = 0; aL < activeL; aL++ ) rowL[ size_t( pL ) ].push_back( channelsL.activeIndex( aL ) );
			}
			for( int32 pL = 0; pL < countL; pL++ )
			{
				placeL( halfL + pL * stepL, yL );
				std::vector< int32 > oneL;
				const int32 activeL = channelsL.preEvaluate( patchL, cL.minVariance );
				for( int32 aL = 0; aL < activeL; aL++ ) oneL.push_back( channelsL.activeIndex( aL ) );
				( oneL.empty() ? rejectedL : passedL )++;
				if( oneL != rowL[ size_t( pL ) ] && differentL++ == 0 )
					ADD_FAILURE() << "position " << halfL + pL * stepL << ", " << yL << ": " << rowL[ size_t( pL ) ].size() << " channels together, "
					              << oneL.size() << " one by one";
			}
			// beyond the row's positions nothing is active
			EXPECT_EQ( channelsL.selectPassed( countL ), 0 );
		}
		EXPECT_EQ( differentL, 0u );
		for( int32 iL = 0; iL < channelsL.size(); iL++ ) channelsL.channel( iL ).prepareRowScan( nullptr );
	}
	// both outcomes occur
	EXPECT_GT( passedL, 0u );
	EXPECT_GT( rejectedL, 0u );
}

TEST_F( RealFaceTest, SummedAreaRowsMatchTheWindowByWindowActivity )
{
	// every window of a level, a row's windows evaluated together against windowActivity one
	// window at a time: the same activities to the bit, rejections and contrast refusals included
	static const vpf_RectFeature cascadeL = haar_convert::toSatCascade( haar_convert::frontalFacePath() );
	struct Case
	{
		const char* photo;
		float scale;
		float limit;
	} casesL[] = { { "astronaut.png", 1.0f, 1.0f },      { "astronaut.png", 2.3f, 1.0f }, { "grace_hopper.png", 1.6f, 1.0f },
	               { "coffee.png", 1.0f, 2.0e6f },        { "brick.png", 1.2f, 1.0f },     { "astronaut.png", 3.0f, 4.0e5f } };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::string( cL.photo ) + " at scale " + std::to_string( cL.scale ) + ", limit " + std::to_string( cL.limit ) );
		const Grey greyL = loadGrey( photoDir() + "/" + cL.photo );
		ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
		eim_ByteImage imageL( greyL.cols, greyL.rows, true );
		std::copy( greyL.data.begin(), greyL.data.end(), imageL.data() );
		vpf_SatScanner sL;
		sL.patchWidthE = cascadeL.patchWidthE;
		sL.patchHeightE = cascadeL.patchHeightE;
		sL.borderWidthE = sL.borderHeightE = 2;
		sL.maxScaleE = -1.0f;
		sL.assign( imageL, ets_IntRect() );
		ASSERT_TRUE( sL.goToScale( cL.scale ) );
		std::vector< float > togetherL, oneByOneL;
		sL.resetPosition();
		do
		{
			const int32 nL = sL.rowWindows();
			const size_t atL = togetherL.size();
			togetherL.resize( atL + size_t( nL ), 7.0f );
			sL.windowActivities( cascadeL, cL.limit, nL, togetherL.data() + atL );
			for( int32 iL = 0; iL < nL; iL++ )
			{
				if( iL > 0 ) sL.next( 1 );
				oneByOneL.push_back( sL.windowActivity( cascadeL, cL.limit ) );
			}
		} while( sL.next( 1 ) );
		ASSERT_EQ( togetherL.size(), oneByOneL.size() );
		size_t differentL = 0, refusedL = 0, acceptedL = 0;
		for( size_t iL = 0; iL < togetherL.size(); iL++ )
		{
			if( std::memcmp( &togetherL[ iL ], &oneByOneL[ iL ], sizeof( float ) ) != 0 && differentL++ == 0 )
				ADD_FAILURE() << "window " << iL << ": " << togetherL[ iL ] << " together, " << oneByOneL[ iL ] << " alone";
			refusedL += oneByOneL[ iL ] == -1.0f ? 1 : 0;
			acceptedL += oneByOneL[ iL ] >= 0.0f ? 1 : 0;
		}
		EXPECT_EQ( differentL, 0u ) << togetherL.size() << " windows";
		// the cases reach both the contrast refusal and the rejections of the stages
		EXPECT_GT( refusedL, 0u );
		EXPECT_LT( refusedL, togetherL.size() );
		std::printf( "  %s at %.1f: %zu windows, %zu below the contrast limit, %zu through every stage\n", cL.photo, double( cL.scale ), togetherL.size(),
		             refusedL, acceptedL );
	}
}
