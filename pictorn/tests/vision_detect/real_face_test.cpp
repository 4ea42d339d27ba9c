// The patch-cascade detector with a real-face stand-in model: OpenCV's frontal-face Haar
// cascade converted into rectangle atoms, run on sample photos beside OpenCV's own detector.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "egp_SpatialGraph.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "vcf_fixtures.h"
#include "vcf_Init.h"
#include "vcf_PrecisionDetector.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class RealFaceTest : public testing::Test
	{
	protected:
		void SetUp() override { vcf_init(); }
	};

	std::string photoDir()
	{
		if( const char* dL = std::getenv( "PICTORN_PHOTO_CACHE" ) ) return dL;
		if( const char* dL = std::getenv( "XDG_CACHE_HOME" ) ) return std::string( dL ) + "/pictorn-photos";
		if( const char* dL = std::getenv( "HOME" ) ) return std::string( dL ) + "/.cache/pictorn-photos";
		return ".";
	}

	struct Grey
	{
		int cols = 0, rows = 0;
		std::vector< uint8_t > data;
		bool empty() const { return data.empty(); }
		uint8_t at( int yA, int xA ) const { return data[ size_t( yA ) * size_t( cols ) + size_t( xA ) ]; }
	};

	/** the grey plane of a PNG photo; empty when it cannot be read */
	Grey loadGrey( const std::string& pathA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		if( !png_image_begin_read_from_file( &imgL, pathA.c_str() ) ) return Grey();
		imgL.format = PNG_FORMAT_GRAY;
		Grey gL;
		gL.cols = int( imgL.width );
		gL.rows = int( imgL.height );
		gL.data.resize( size_t( gL.cols ) * size_t( gL.rows ) );
		if( !png_image_finish_read( &imgL, nullptr, gL.data.data(), gL.cols, nullptr ) ) return Grey();
		return gL;
	}

	eim_SegmLCByteImage toImage( const Grey& greyA )
	{
		ebs_ObjectPtr yL( ert_handOver( new eim_ByteImage( greyA.cols, greyA.rows, false ) ) );
		ebs_ObjectPtr uvL( ert_handOver( new eim_UVByteImage( greyA.cols, greyA.rows, false ) ) );
		eim_ByteImage& yImgL = static_cast< eim_ByteImage& >( *yL );
		eim_UVByteImage& uvImgL = static_cast< eim_UVByteImage& >( *uvL );
		for( int32 vL = 0; vL < greyA.rows; vL++ )
			for( int32 uL = 0; uL < greyA.cols; uL++ )
			{
				yImgL.pixel( uL, vL ) = greyA.at( vL, uL );
				uvImgL.pixel( uL, vL ).u = uvImgL.pixel( uL, vL ).v = 128;
			}
		eim_SegmLCByteImage imageL;
		imageL.imagePtr( yL, uvL );
		return imageL;
	}

	const vcf_RectFeature& converted( haar_convert::Stats* statsA = nullptr )
	{
		static haar_convert::Stats statsL;
		static vcf_RectFeature featureL = haar_convert::convert( haar_convert::frontalFacePath(), &statsL );
		if( statsA != nullptr ) *statsA = statsL;
		return featureL;
	}

	vcf_PrecisionDetector detector()
	{
		vcf_PrecisionDetector dL = vcf_fixtures::faceDetector( converted(), 1 );
		dL.internalSensitivityE = -2; // three raw hits per face, as OpenCV's three neighbours
		return dL;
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
			if( outL[ iL ].act > 0 ) facesL.push_back( outL[ iL ].window( 24, 24 ) );
		return facesL;
	}

	/** the photo with OpenCV's faces framed white and the approved detections framed black,
	 *  written into the working folder for a look by eye */
	void dumpPng( const std::string& nameA, Grey greyA, const std::vector< haar_xml::Box >& cvA, const std::vector< ets_FloatRect >& oursA )
	{
		auto frameL = [ & ]( int x0A, int y0A, int x1A, int y1A, uint8_t vA ) {
			for( int yL = std::max( 0, y0A ); yL <= std::min( greyA.rows - 1, y1A ); yL++ )
				for( int xL = std::max( 0, x0A ); xL <= std::min( greyA.cols - 1, x1A ); xL++ )
					if( yL == y0A || yL == y1A || xL == x0A || xL == x1A ) greyA.data[ size_t( yL ) * size_t( greyA.cols ) + size_t( xL ) ] = vA;
		};
		for( const ets_FloatRect& rL : oursA ) frameL( int( rL.vecMin.x ), int( rL.vecMin.y ), int( rL.vecMax.x ), int( rL.vecMax.y ), 0 );
		for( const haar_xml::Box& bL : cvA ) frameL( bL.x, bL.y, bL.x + bL.w - 1, bL.y + bL.h - 1, 255 );
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		imgL.width = png_uint_32( greyA.cols );
		imgL.height = png_uint_32( greyA.rows );
		imgL.format = PNG_FORMAT_GRAY;
		EXPECT_TRUE( png_image_write_to_file( &imgL, nameA.c_str(), 0, greyA.data.data(), greyA.cols, nullptr ) ) << nameA;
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
	EXPECT_EQ( sL.stages, 25 );
	EXPECT_EQ( sL.stumps, 2913 );
	EXPECT_EQ( fL.atoms(), 2913 );
	EXPECT_GT( sL.negated, 0 );
	EXPECT_LE( sL.maxLeafError, 0.5 / 64 ); // half a step: the larger leaf takes at least 64 int8 steps
	// the stage thresholds are summed, so they need not rise but end at the total
	EXPECT_EQ( fL.stages(), 25 );
	// the converted model streams both ways
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vcf_RectFeature backL = fromData< vcf_RectFeature >( toText( fL, typeL ), typeL );
		EXPECT_EQ( backL.atoms(), 2913 );
		EXPECT_TRUE( toText( backL, typeL ) == toText( fL, typeL ) );
	}
}

TEST_F( RealFaceTest, AstronautFaceIsFoundBesideOpenCvsDetector )
{
	Grey greyL = loadGrey( photoDir() + "/astronaut.png" );
	ASSERT_FALSE( greyL.empty() ) << "sample photos missing (scripts/setup extracts them)";
	std::vector< haar_xml::Box > cvL = openCvFaces( greyL );
	ASSERT_EQ( cvL.size(), 1u );
	std::vector< ets_FloatRect > oursL = ourFaces( greyL );
	int32 matchingL = 0;
	for( const ets_FloatRect& rL : oursL )
		if( iou( rL, cvL[ 0 ] ) >= 0.5f ) matchingL++;
	EXPECT_EQ( matchingL, 1 ) << "OpenCV face " << cvL[ 0 ].x << "," << cvL[ 0 ].y << " " << cvL[ 0 ].w << ", ours " << oursL.size();
	dumpPng( "real_face_astronaut.png", greyL, cvL, oursL );
	std::printf( "astronaut: OpenCV (%d, %d, %d x %d); ours %zu approved\n", cvL[ 0 ].x, cvL[ 0 ].y, cvL[ 0 ].w, cvL[ 0 ].h, oursL.size() );
	for( const ets_FloatRect& rL : oursL )
		std::printf( "  ours (%.1f, %.1f)-(%.1f, %.1f) IoU %.2f\n", rL.vecMin.x, rL.vecMin.y, rL.vecMax.x, rL.vecMax.y, iou( rL, cvL[ 0 ] ) );
}

TEST_F( RealFaceTest, FalseDetectionsOnFaceFreePhotosAreReportedSideBySide )
{
	// no claim either way: both detectors' counts are reported, ours must merely run
	for( const char* nameL : { "brick.png", "grass.png", "gravel.png" } )
	{
		Grey greyL = loadGrey( photoDir() + "/" + nameL );
		ASSERT_FALSE( greyL.empty() ) << nameL;
		std::printf( "%s: OpenCV %zu, ours %zu false detections\n", nameL, openCvFaces( greyL ).size(), ourFaces( greyL ).size() );
	}
}
