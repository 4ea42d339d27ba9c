// The render image transform: the texture downscale from the face size, the mirror decision,
// the pose-normalised face (the reference nodes the target distance apart about the image
// centre) written as a PNG file into the build folder, errors and the stream form.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "astronaut_face.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "face_mesh_fixture.h"
#include "sample_photo.h"
#include "vision_test_util.h"
#include "vtp_Init.h"
#include "vtp_RenderImageTrafo.h"
#include "vtp_Renderer.h"

using vision_test::errorOf;

namespace
{
	class RenderTrafoTest : public testing::Test
	{
	protected:
		void SetUp() override { vtp_init(); }
	};

	/** the astronaut photo, or an empty image when the sample photos are not there */
	eim_ByteImage astronautGrey() { return sample_photo::read< eim_ByteImage >( "astronaut.png", PNG_FORMAT_GRAY ); }

	eim_ByteImage syntheticGrey( int32 sideA )
	{
		eim_ByteImage iL;
		iL.size( sideA, sideA );
		for( int32 yL = 0; yL < sideA; yL++ )
			for( int32 xL = 0; xL < sideA; xL++ ) iL.data()[ yL * sideA + xL ] = uint8( 40 + ( xL * 3 + yL * 5 ) % 180 );
		return iL;
	}

	vtp_RenderImageTrafo trafo()
	{
		vtp_RenderImageTrafo tL;
		tL.refMeshE = face_fixture::faceMesh( 0, 0, 1, 1.3f, 0.7f, 8 );
		tL.rendererE = vtp_Renderer();
		tL.targetDistanceE.set( 0, 1, 40.0f );
		tL.widthE = 96;
		tL.heightE = 112;
		return tL;
	}

	float distance( const egp_SpatialGraph& gA, int32 id1A, int32 id2A )
	{
		const ets_Float3DVec dL = gA.node( gA.nodeIndex( id1A ) ).posE - gA.node( gA.nodeIndex( id2A ) ).posE;
		return std::sqrt( dL.x * dL.x + dL.y * dL.y + dL.z * dL.z );
	}
}

TEST_F( RenderTrafoTest, TextureDownscale )
{
	vtp_RenderImageTrafo tL = trafo();
	tL.targetDistanceE.set( 0, 1, 40.0f );
	struct Case
	{
		float eyeDistance;
		int32 downscale;
	};
	// eyes 0.8 a apart in the fixture graph
	for( const Case& cL : { Case{ 80.0f, 1 }, Case{ 160.0f, 2 }, Case{ 320.0f, 4 }, Case{ 20.0f, 1 } } )
		EXPECT_EQ( tL.downscale( face_fixture::faceGraph( 100, 100, cL.eyeDistance / 0.8f, 60 ) ), cL.downscale ) << cL.eyeDistance;
	// a reference node missing: the measured distance counts as 1
	tL.targetDistanceE.set( 0, 9, 0.1f );
	EXPECT_EQ( tL.downscale( face_fixture::faceGraph( 100, 100, 50, 60 ) ), 5 );
}

TEST_F( RenderTrafoTest, MirrorDecision )
{
	vtp_RenderImageTrafo tL = trafo();
	egp_SpatialGraph leftL = face_fixture::faceGraph( 100, 100, 50, 60 );
	egp_SpatialGraph rightL = leftL;
	leftL.principalMatE = vde_poseMat( ets_Float3DVec( 0, -15, 0 ), 1 );
	rightL.principalMatE = vde_poseMat( ets_Float3DVec( 0, 15, 0 ), 1 );
	EXPECT_FALSE( tL.mirrored( leftL, -100.0f ) );
	tL.mirrorPanLimitE = 10.0f;
	EXPECT_TRUE( tL.mirrored( leftL, 0.0f ) );
	EXPECT_FALSE( tL.mirrored( rightL, 0.0f ) );
	tL.mirrorLightLimitE = 3.0f;
	EXPECT_TRUE( tL.mirrored( rightL, -5.0f ) );
	EXPECT_FALSE( tL.mirrored( rightL, 5.0f ) );
}

TEST_F( RenderTrafoTest, PoseNormalisedFace )
{
	const eim_ByteImage photoL = astronautGrey();
	const bool astronautL = photoL.width() == 512;
	const eim_ByteImage inL = astronautL ? photoL : syntheticGrey( 200 );
	egp_SpatialGraph graphL = astronautL ? astronaut_face::faceGraph() : face_fixture::faceGraph( 100, 100, 50, 60 );
	vtp_RenderImageTrafo tL = trafo();
	eim_ByteImage outL;
	egp_SpatialGraph outGraphL;
	tL.process( inL, graphL, outL, outGraphL );
	ASSERT_EQ( outL.width(), 96 );
	ASSERT_EQ( outL.height(), 112 );
	// the reference nodes the target distance apart, the face centred
	EXPECT_NEAR( distance( outGraphL, 0, 1 ), 40.0f, 0.01f );
	const ets_Float3DVec& e0L = outGraphL.node( outGraphL.nodeIndex( 0 ) ).posE;
	const ets_Float3DVec& e1L = outGraphL.node( outGraphL.nodeIndex( 1 ) ).posE;
	EXPECT_NEAR( 0.5f * ( e0L.x + e1L.x ), 48.0f, 8.0f );
	EXPECT_LT( 0.5f * ( e0L.y + e1L.y ), 56.0f );
	EXPECT_NEAR( outGraphL.principalMatE.det(), 1.0f, 1e-4 );
	int32 drawnL = 0;
	for( int32 kL = 0; kL < outL.size(); kL++ ) drawnL += outL.data()[ kL ] != 128 ? 1 : 0;
	EXPECT_GT( drawnL, outL.size() / 4 );
	png_image imgL{};
	imgL.version = PNG_IMAGE_VERSION;
	imgL.width = 96;
	imgL.height = 112;
	imgL.format = PNG_FORMAT_GRAY;
	EXPECT_NE( png_image_write_to_file( &imgL, "vtp_pose_normalised_face.png", 0, outL.data(), 96, nullptr ), 0 );

	// the three-argument form gives the same image; a turned pose keeps the reference distance
	eim_ByteImage sameL;
	tL.process( inL, graphL, sameL );
	EXPECT_EQ( std::memcmp( sameL.data(), outL.data(), size_t( outL.size() ) ), 0 );
	tL.targetPoseE = ets_Float3DVec( 0, 0, 20 );
	tL.process( inL, graphL, outL, outGraphL );
	EXPECT_NEAR( distance( outGraphL, 0, 1 ), 40.0f, 0.01f );

	// width 0: an empty image
	tL.widthE = 0;
	tL.process( inL, graphL, outL, outGraphL );
	EXPECT_EQ( outL.size(), 0 );
}

TEST_F( RenderTrafoTest, ErrorsAndStreamForm )
{
	const eim_ByteImage inL = syntheticGrey( 200 );
	const egp_SpatialGraph graphL = face_fixture::faceGraph( 100, 100, 50, 60 );
	eim_ByteImage outL;
	vtp_RenderImageTrafo tL = trafo();
	tL.refMeshE.release();
	EXPECT_NE( errorOf( [ & ] { tL.process( inL, graphL, outL ); } ).find( "refMeshE not defined" ), std::string::npos );
	tL = trafo();
	tL.rendererE.release();
	EXPECT_NE( errorOf( [ & ] { tL.process( inL, graphL, outL ); } ).find( "missing or invalid rendererE" ), std::string::npos );
	tL = trafo();
	tL.targetDistanceE.set( 0, 1, 0.0f );
	EXPECT_NE( errorOf( [ & ] { tL.process( inL, graphL, outL ); } ).find( "target distance 0 is not above 0" ), std::string::npos );
	tL = trafo();
	tL.targetDistanceE.set( 0, 7, 40.0f );
	EXPECT_NE( errorOf( [ & ] { tL.process( inL, graphL, outL ); } ).find( "id2 (7) not in mesh" ), std::string::npos );

	tL = trafo();
	tL.mirrorPanLimitE = 12.0f;
	tL.targetOffsetE = ets_Float2DVec( 3, -4 );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vtp_RenderImageTrafo rL = vision_test::fromData< vtp_RenderImageTrafo >( vision_test::toText( tL, ioL ), ioL );
		EXPECT_EQ( rL.mirrorPanLimitE, 12.0f );
		EXPECT_EQ( rL.targetOffsetE.y, -4.0f );
		EXPECT_EQ( rL.heightE, 112 );
		EXPECT_EQ( rL.targetDistanceE.valueE, 40.0f );
		EXPECT_FALSE( rL.rendererE.isEmpty() );
	}
	EXPECT_NE( vision_test::toText( tL ).find( "mirror light limit = " ), std::string::npos );
	EXPECT_NE( errorOf( [] { vision_test::fromData< vtp_RenderImageTrafo >( "vtp_RenderImageTrafo 1.00 { depth = 3 }" ); } ).find( "'}' expected" ), std::string::npos );
}
