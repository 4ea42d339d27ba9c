// The textured face model: texture samplers, making a model from a mesh and a photo, the
// light fit (recovering a light that shaded the texture), the light estimator's choice of
// downscale, and the stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_NumImages.h"
#include "face_mesh_fixture.h"
#include "vision_test_util.h"
#include "vtp_Init.h"
#include "vtp_Model.h"
#include "vtp_Raster.h"

using vision_test::errorOf;

namespace
{
	class ModelTest : public testing::Test
	{
	protected:
		void SetUp() override { vtp_init(); }
	};

	eim_ByteImage grey( int32 wA, int32 hA, uint8 valueA )
	{
		eim_ByteImage iL;
		iL.size( wA, hA );
		for( int32 kL = 0; kL < iL.size(); kL++ ) iL.data()[ kL ] = valueA;
		return iL;
	}

	/** the texture of a mesh lit by lightA (direction, ambient): every triangle flat at l . n + a */
	eim_ByteImage shaded( const vtp_Mesh& meshA, int32 wA, int32 hA, const float ( &lightA )[ 4 ] )
	{
		eim_ByteImage iL = grey( wA, hA, 0 );
		for( int32 tL = 0; tL < meshA.triagArrE.size(); tL++ )
		{
			const ets_Triangle3D triL = meshA.triangle( tL );
			const ets_Float3DVec nL = vtp_unitNormal( triL );
			const float vL = lightA[ 0 ] * nL.x + lightA[ 1 ] * nL.y + lightA[ 2 ] * nL.z + lightA[ 3 ];
			vtp_scanSpans( triL, wA, hA, [ & ]( int32 yA, float, int32 x0A, int32 x1A ) {
				for( int32 xL = x0A; xL < x1A; xL++ ) iL.data()[ yA * wA + xL ] = vtp_byte( vL );
			} );
		}
		return iL;
	}
}

TEST_F( ModelTest, Samplers )
{
	eim_ByteImage iL;
	iL.size( 4, 3 );
	for( int32 kL = 0; kL < 12; kL++ ) iL.data()[ kL ] = uint8( 10 * kL );
	EXPECT_FLOAT_EQ( vtp_floatPixel( iL, ets_Float2DVec( 1.5f, 1.5f ) ), 50.0f );
	EXPECT_FLOAT_EQ( vtp_floatPixel( iL, ets_Float2DVec( 2.0f, 1.5f ) ), 55.0f );
	EXPECT_FLOAT_EQ( vtp_floatPixel( iL, ets_Float2DVec( 2.0f, 1.0f ) ), 35.0f );
	// held 0.51 inside the image
	EXPECT_FLOAT_EQ( vtp_floatPixel( iL, ets_Float2DVec( -7.0f, 1.5f ) ), vtp_floatPixel( iL, ets_Float2DVec( 0.51f, 1.5f ) ) );
	EXPECT_FLOAT_EQ( vtp_floatPixel( iL, ets_Float2DVec( 99.0f, 99.0f ) ), vtp_floatPixel( iL, ets_Float2DVec( 3.49f, 2.49f ) ) );

	eim_RGBByteImage cL;
	cL.size( 2, 2 );
	for( int32 kL = 0; kL < 4; kL++ ) cL.data()[ kL ] = ebs_RGBByte{ uint8( 30 * kL ), 60, 90 };
	const ets_Float3DVec vL = vtp_rgbVec( cL, ets_Float2DVec( 1.0f, 1.0f ) );
	EXPECT_FLOAT_EQ( vL.x, 45.0f );
	EXPECT_FLOAT_EQ( vL.y, 60.0f );
	EXPECT_NEAR( vtp_floatPixel( cL, ets_Float2DVec( 1.0f, 1.0f ) ), ( 45.0f + 60.0f + 90.0f ) * 0.33333f, 1e-4 );

	const ets_Float3DVec zL = vtp_rgbVec( grey( 1, 5, 9 ), ets_Float2DVec( 0.5f, 2.5f ) );
	EXPECT_EQ( zL.x, 0.0f );
	EXPECT_EQ( vtp_floatPixel( grey( 5, 1, 9 ), ets_Float2DVec( 2.5f, 0.5f ) ), 0.0f );
	eim_FloatImage fL;
	fL.size( 4, 4 );
	EXPECT_NE( errorOf( [ & ] { vtp_rgbVec( fL, ets_Float2DVec( 1, 1 ) ); } ).find( "eim_ByteImage or eim_RGBByteImage required" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vtp_floatPixel( fL, ets_Float2DVec( 1, 1 ) ); } ).find( "float vtp_floatPixel( const eim_Image& imageA, const ets_Float2DVec& posA ):\neim_ByteImage or eim_RGBByteImage required" ), std::string::npos );
}

TEST_F( ModelTest, CreateFromAMeshAndAPhoto )
{
	const vtp_Mesh meshL = face_fixture::faceMesh( 40, 30, 20, 24, 10 );
	vtp_Model mL;
	mL.create( meshL, grey( 80, 64, 100 ), false, 2 );
	ASSERT_EQ( mL.nodeCount(), meshL.nodeCount() );
	EXPECT_FLOAT_EQ( mL.posArrE[ 5 ].x, meshL.posArrE[ 5 ].x / 2 );
	EXPECT_FLOAT_EQ( mL.posArrE[ 5 ].z, meshL.posArrE[ 5 ].z / 2 );
	EXPECT_FLOAT_EQ( mL.principalAltE.mat.a11, 0.5f );
	EXPECT_EQ( mL.refArrE.size(), mL.posArrE.size() );
	EXPECT_EQ( mL.refArrE[ 7 ].y, mL.posArrE[ 7 ].y );
	EXPECT_EQ( mL.texturePrincipalAltE.mat.a22, 0.5f );
	ASSERT_NE( mL.texture(), nullptr );
	EXPECT_EQ( mL.texture()->width(), 40 );

	// cropped to the part of the mesh inside the photo
	vtp_Model cL;
	cL.create( face_fixture::faceMesh( 70, 30, 20, 24, 10 ), grey( 80, 64, 100 ), true, 1 );
	EXPECT_EQ( cL.texture()->width(), 30 );
	EXPECT_EQ( cL.texture()->height(), 48 );
	EXPECT_FLOAT_EQ( cL.posArrE[ 0 ].x, face_fixture::faceMesh( 70, 30, 20, 24, 10 ).posArrE[ 0 ].x - 50.0f );
	vtp_Model outL;
	outL.create( face_fixture::faceMesh( 300, 30, 20, 24, 10 ), grey( 80, 64, 100 ), true, 1 );
	EXPECT_EQ( outL.texture()->width() * outL.texture()->height(), 0 );
	EXPECT_NE( errorOf( [ & ] { outL.create( meshL, grey( 8, 8, 1 ), false, 0 ); } ).find( "downscaleA < 1" ), std::string::npos );

	// editing keeps the texture positions parallel to the nodes
	vtp_Model eL = mL;
	const ets_Float3DVec lastL = eL.refArrE[ eL.refArrE.size() - 1 ];
	ASSERT_TRUE( eL.removeNode( 3 ) );
	EXPECT_EQ( eL.refArrE.size(), eL.nodeCount() );
	EXPECT_EQ( eL.refArrE[ 3 ].x, lastL.x );
	eL.splitTriag( 0, ets_Float3DVec( 1, 2, 3 ), 9 );
	EXPECT_EQ( eL.refArrE.size(), eL.nodeCount() );
	// a mesh source replaces only the mesh part
	eL = static_cast< const ebs_Object& >( meshL );
	EXPECT_EQ( eL.posArrE[ 5 ].x, meshL.posArrE[ 5 ].x );
	EXPECT_NE( eL.texture(), nullptr );
}

TEST_F( ModelTest, LightOfTheTexture )
{
	const vtp_Mesh meshL = face_fixture::faceMesh( 48, 48, 40, 44, 30, 8 );
	// a uniformly grey face: no direction, the grey as ambient
	vtp_Model uL;
	uL.create( meshL, grey( 96, 96, 120 ), false, 1 );
	const ets_FloatVec gL = uL.light( false );
	EXPECT_NEAR( gL[ 0 ], 0.0f, 1e-3 );
	EXPECT_NEAR( gL[ 1 ], 0.0f, 1e-3 );
	EXPECT_NEAR( gL[ 2 ], 0.0f, 1e-2 );
	EXPECT_NEAR( gL[ 3 ], 120.0f, 1e-2 );

	// a face shaded by a known light gives it back (up to the bytes' rounding)
	const float lightL[ 4 ] = { 30.0f, -20.0f, 60.0f, 70.0f };
	vtp_Model sL;
	sL.create( meshL, shaded( meshL, 96, 96, lightL ), false, 1 );
	const ets_FloatVec fL = sL.light( false );
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_NEAR( fL[ iL ], lightL[ iL ], 1.0f ) << iL;
	// relative to an identity pose: the same
	const ets_FloatVec rL = sL.light( true );
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_FLOAT_EQ( rL[ iL ], fL[ iL ] );
	// the pose turned by a quarter about z and scaled by 2: the direction in the face's frame
	vtp_Model tL = sL;
	tL.principalAltE.mat = ets_Float3DMat( 0, -2, 0, 2, 0, 0, 0, 0, 2 );
	const ets_FloatVec qL = tL.light( true );
	EXPECT_NEAR( qL[ 0 ], fL[ 1 ], 1e-3 );
	EXPECT_NEAR( qL[ 1 ], -fL[ 0 ], 1e-3 );
	EXPECT_NEAR( qL[ 3 ], fL[ 3 ], 1e-6 );

	// no triangle facing the viewer: nothing on the right-hand side
	vtp_Model bL = uL;
	for( int32 kL = 0; kL < bL.triagArrE.size(); kL++ ) std::swap( bL.triagArrE[ kL ].y, bL.triagArrE[ kL ].z );
	const ets_FloatVec zL = bL.light( false );
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_EQ( zL[ iL ], 0.0f );

	vtp_Model noTextureL;
	EXPECT_NE( errorOf( [ & ] { noTextureL.light( false ); } ).find( "ets_FloatVec vtp_Model::light() const:\nmissing texture" ), std::string::npos );
	noTextureL.textureE = eim_FloatImage();
	EXPECT_NE( errorOf( [ & ] { noTextureL.light( false ); } ).find( "invalid texture" ), std::string::npos );
}

TEST_F( ModelTest, LightEstimatorPicksTheDownscale )
{
	const vtp_Mesh unitL = face_fixture::faceMesh( 0, 0, 1, 1.1f, 0.7f, 8 );
	const float lightL[ 4 ] = { 25.0f, 10.0f, 50.0f, 80.0f };
	const vtp_Mesh placedL = face_fixture::faceMesh( 64, 64, 40, 44, 28, 8 );
	const eim_ByteImage photoL = shaded( placedL, 128, 128, lightL );
	vtp_LightEstimator eL;
	eL.meshE = unitL;
	struct Case
	{
		float value;
		int32 downscale;
	};
	// the eyes lie 0.8 x 40 = 32 apart
	std::vector< float > ambientL;
	for( const Case& cL : { Case{ 16.0f, 2 }, Case{ 21.3f, 1 }, Case{ 64.0f, 1 }, Case{ 10.0f, 3 } } )
	{
		SCOPED_TRACE( cL.value );
		eL.refDistanceE.set( 0, 1, cL.value );
		const ets_FloatVec vL = eL.estimate( photoL, face_fixture::faceGraph( 64, 64, 40, 44, 28 ) );
		vtp_Mesh mL( unitL );
		mL.adapt( face_fixture::faceGraph( 64, 64, 40, 44, 28 ) );
		vtp_Model modelL;
		modelL.create( mL, photoL, false, cL.downscale );
		const ets_FloatVec wL = modelL.light( false );
		for( int32 iL = 0; iL < 4; iL++ ) EXPECT_FLOAT_EQ( vL[ iL ], wL[ iL ] );
		ambientL.push_back( vL[ 3 ] );
	}
	// the downscale changes the texture and so the estimate: 2 differs from 1, two values of 1 agree
	EXPECT_NE( ambientL[ 0 ], ambientL[ 1 ] );
	EXPECT_EQ( ambientL[ 1 ], ambientL[ 2 ] );
	// a reference node missing, or a face far larger than the photo: no estimate
	eL.refDistanceE.set( 0, 7, 10.0f );
	const ets_FloatVec noneL = eL.estimate( photoL, face_fixture::faceGraph( 64, 64, 40, 44, 28 ) );
	EXPECT_EQ( noneL[ 3 ], 1.0f );
	EXPECT_EQ( noneL[ 0 ], 0.0f );
	eL.refDistanceE.set( 0, 1, 10.0f );
	EXPECT_EQ( eL.estimate( grey( 2, 2, 0 ), face_fixture::faceGraph( 64, 64, 40, 44, 28 ) )[ 3 ], 1.0f );

	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		eL.relativeE = true;
		const vtp_LightEstimator rL = vision_test::fromData< vtp_LightEstimator >( vision_test::toText( eL, tL ), tL );
		EXPECT_TRUE( rL.relativeE );
		EXPECT_EQ( rL.refDistanceE.valueE, 10.0f );
		EXPECT_FALSE( rL.meshE.isEmpty() );
	}
}

TEST_F( ModelTest, StreamForm )
{
	vtp_Model mL;
	mL.create( face_fixture::faceMesh( 20, 20, 10, 12, 6, 3 ), grey( 40, 40, 33 ), true, 2 );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vtp_Model rL = vision_test::fromData< vtp_Model >( vision_test::toText( mL, tL ), tL );
		EXPECT_EQ( rL.nodeCount(), mL.nodeCount() );
		EXPECT_EQ( rL.refArrE.size(), mL.refArrE.size() );
		ASSERT_NE( rL.texture(), nullptr );
		EXPECT_EQ( rL.texture()->width(), mL.texture()->width() );
		EXPECT_EQ( rL.texturePrincipalAltE.mat.a11, 0.5f );
	}
	// texture positions that do not match the nodes are refused
	vtp_Model dL = mL;
	dL.refArrE.size( 2 );
	EXPECT_NE( errorOf( [ & ] { vision_test::fromData< vtp_Model >( vision_test::toText( dL ) ); } ).find( "texture positions for" ), std::string::npos );
}
