// The face model renderer: the choice of mode, flat shading checked pixel by pixel against the
// numpy rasterisation's owners, the texture mode reproducing its own texture, the mirror
// substitution of reversed texture triangles, the symmetric morph, errors and the stream form.
// The parametric face is drawn as surface, textured (from the astronaut photo when the sample
// photos are there, else a synthetic face) and as symmetric morph into PNG files in the build
// folder.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_NumImages.h"
#include "face_mesh_fixture.h"
#include "png_sheet.h"
#include "sample_photo.h"
#include "python_oracle.h"
#include "vision_test_util.h"
#include "vtp_Init.h"
#include "vtp_Raster.h"
#include "vtp_Renderer.h"

using vision_test::errorOf;

namespace
{
	class RendererTest : public testing::Test
	{
	protected:
		void SetUp() override { vtp_init(); }
	};

	using vision_test::writePng;

	/** the astronaut photo, or an empty image when the sample photos are not there */
	eim_RGBByteImage astronaut() { return sample_photo::read< eim_RGBByteImage >( "astronaut.png", PNG_FORMAT_RGB ); }

	/** a synthetic colour face: a warm oval with darker eyes and mouth, left side brighter */
	eim_RGBByteImage syntheticFace( int32 sideA, float cxA, float cyA, float aA, float bA )
	{
		eim_RGBByteImage iL;
		iL.size( sideA, sideA );
		for( int32 yL = 0; yL < sideA; yL++ )
			for( int32 xL = 0; xL < sideA; xL++ )
			{
				const float uL = ( float( xL ) + 0.5f - cxA ) / aA, vL = ( float( yL ) + 0.5f - cyA ) / bA;
				float sL = uL * uL + vL * vL < 1.0f ? 1.0f - 0.3f * uL : 0.3f;
				for( float exL : { -0.4f, 0.4f } )
					if( ( uL - exL ) * ( uL - exL ) + ( vL + 0.25f ) * ( vL + 0.25f ) < 0.012f ) sL = 0.25f;
				if( std::fabs( uL ) < 0.25f && std::fabs( vL - 0.5f ) < 0.05f ) sL = 0.4f;
				iL.data()[ yL * sideA + xL ] = ebs_RGBByte{ uint8( std::min( 255.0f, 220 * sL ) ), uint8( 170 * sL ), uint8( 140 * sL ) };
			}
		return iL;
	}

	/** a model of two triangles of one square: triangle 1 is triangle 0's mirror */
	vtp_Model mirrorPair( const std::vector< ets_Float3DVec >& refA )
	{
		vtp_Model mL;
		const float pL[ 4 ][ 2 ] = { { 0, 0 }, { 8, 0 }, { 8, 8 }, { 0, 8 } };
		for( int32 iL = 0; iL < 4; iL++ )
		{
			mL.posArrE.append( ets_Float3DVec( pL[ iL ][ 0 ], pL[ iL ][ 1 ], 0 ) );
			mL.idArrE.append( -1 );
			mL.refArrE.append( refA[ size_t( iL ) ] );
		}
		mL.symMapE.append( 3 ); // 0 <-> 3, 1 <-> 2: triangle (0, 1, 2) mirrors to (3, 2, 1)
		mL.symMapE.append( 2 );
		mL.symMapE.append( 1 );
		mL.symMapE.append( 0 );
		mL.triagArrE.append( ets_Int3DVec( 0, 1, 2 ) );
		eim_ByteImage tL;
		tL.size( 16, 16 );
		for( int32 kL = 0; kL < tL.size(); kL++ ) tL.data()[ kL ] = 200;
		mL.textureE = tL;
		return mL;
	}
}

TEST_F( RendererTest, SurfaceShadingAgainstTheOracle )
{
	vtp_Mesh meshL = face_fixture::faceMesh( 32, 30, 24, 26, 18, 5 );
	// one triangle turned away
	std::swap( meshL.triagArrE[ 7 ].y, meshL.triagArrE[ 7 ].z );
	vtp_Renderer rL;
	rL.lightVecE = ets_Float3DVec( 0.5f, -1.0f, 2.0f );
	eim_RGBByteImage iL;
	rL.renderSurface( meshL, iL, 64, 60 );

	const std::string fileL = testing::TempDir() + "renderer_oracle_in.txt";
	{
		std::ofstream outL( fileL );
		outL.precision( 9 );
		outL << 64 << " " << 60 << "\n";
		for( int32 tL = 0; tL < meshL.triagArrE.size(); tL++ )
		{
			const ets_Triangle3D triL = meshL.triangle( tL );
			outL << triL.p1.x << " " << triL.p1.y << " " << triL.p1.z << " " << triL.p2.x << " " << triL.p2.y << " " << triL.p2.z << " " << triL.p3.x << " " << triL.p3.y << " " << triL.p3.z << "\n";
		}
	}
	const std::vector< std::vector< double > > rowsL = vision_test::pythonRows( "raster_oracle.py", fileL );
	ASSERT_EQ( rowsL.size(), 4u );
	const float lenL = std::sqrt( 0.25f + 1.0f + 4.0f );
	int32 checkedL = 0;
	for( int32 kL = 0; kL < 64 * 60; kL++ )
	{
		if( rowsL[ 1 ][ size_t( kL ) ] != 0.0 ) continue;
		const int32 ownerL = int32( rowsL[ 0 ][ size_t( kL ) ] );
		ebs_RGBByte wantL = rL.backgroundColorE;
		if( ownerL >= 0 )
		{
			const ets_Float3DVec nL = vtp_unitNormal( meshL.triangle( ownerL ) );
			const float sL = std::max( ( 0.5f * nL.x - nL.y + 2.0f * nL.z ) / lenL, 0.2f );
			const uint8 vL = vtp_byte( std::min( 255.0f * sL, 255.0f ) );
			wantL = nL.z > 0.0f ? ebs_RGBByte{ vL, vL, vL } : rL.fallbackColorE;
		}
		const ebs_RGBByte gotL = iL.data()[ kL ];
		ASSERT_TRUE( std::abs( int( gotL.r ) - int( wantL.r ) ) <= 1 && gotL.g == gotL.r ) << "pixel " << kL % 64 << ", " << kL / 64 << ": " << int( gotL.r ) << " " << int( wantL.r );
		checkedL++;
	}
	EXPECT_GT( checkedL, 64 * 60 * 8 / 10 );

	// the grey target gets the grey value; render inside lights the turned triangle too
	eim_ByteImage gL;
	rL.renderSurface( meshL, gL, 64, 60 );
	EXPECT_EQ( gL.data()[ 0 ], 128 );
	const auto fallbacks = [ & ]( const eim_RGBByteImage& imageA ) {
		int32 nL = 0;
		for( int32 kL = 0; kL < imageA.size(); kL++ ) nL += imageA.data()[ kL ] == rL.fallbackColorE ? 1 : 0;
		return nL;
	};
	rL.renderInsideE = true;
	eim_RGBByteImage insideL;
	rL.renderSurface( meshL, insideL, 64, 60 );
	EXPECT_GT( fallbacks( iL ), fallbacks( insideL ) + 10 );
}

TEST_F( RendererTest, ModeChoiceAndErrors )
{
	vtp_Model modelL = mirrorPair( { { 0, 0, 0 }, { 8, 0, 0 }, { 8, 8, 0 }, { 0, 8, 0 } } );
	vtp_Renderer rL;
	eim_ByteImage textureL, surfaceL, offL;
	rL.renderToImage( modelL, textureL, 8, 8 );
	EXPECT_EQ( textureL.data()[ 8 * 1 + 6 ], 200 ); // drawn from the texture
	rL.renderSurface( modelL, surfaceL, 8, 8 );
	rL.showTextureE = false;
	rL.renderToImage( modelL, offL, 8, 8 );
	ASSERT_EQ( offL.size(), surfaceL.size() );
	EXPECT_EQ( std::memcmp( offL.data(), surfaceL.data(), size_t( offL.size() ) ), 0 );
	EXPECT_NE( surfaceL.data()[ 8 * 1 + 6 ], 200 );

	eim_FloatImage floatL;
	EXPECT_NE( errorOf( [ & ] { rL.renderSurface( modelL, floatL, 8, 8 ); } ).find( "type of imageA (eim_FloatImage) not supported" ), std::string::npos );
	EXPECT_EQ( floatL.width(), 8 ); // resized before the refusal
	EXPECT_NE( errorOf( [ & ] { rL.renderToImage( egp_SpatialGraph(), surfaceL, 8, 8 ); } ).find( "cannot render object 'egp_SpatialGraph'" ), std::string::npos );
	egp_SpatialGraph notImageL;
	EXPECT_NE( errorOf( [ & ] { rL.render( modelL, notImageL, 8, 8 ); } ).find( "cannot render to egp_SpatialGraph" ), std::string::npos );
	vtp_Model bareL = modelL;
	bareL.textureE.release();
	rL.showTextureE = true;
	EXPECT_NE( errorOf( [ & ] { rL.renderTexture( bareL, surfaceL, 8, 8 ); } ).find( "model has no texture" ), std::string::npos );
}

TEST_F( RendererTest, MirrorSubstitutionOfReversedTextureTriangles )
{
	// the own texture triangle (0, 1, 2) reversed with nt.z = -3; node 3 places the mirror
	// triangle (3, 2, 1) so that ntm.z is -5 (its side seen better) or 4
	struct Case
	{
		float y3;
		float ntm;
		bool fromTexture;
	};
	for( const Case& cL : { Case{ 8.0f, -5.0f, true }, Case{ -1.0f, 4.0f, false } } )
	{
		SCOPED_TRACE( cL.ntm );
		vtp_Model mL = mirrorPair( { { 0, 0, 0 }, { 0, 3, 0 }, { 1, 0, 0 }, { 0, cL.y3, 0 } } );
		ets_Triangle3D ownL, mirL;
		ownL.set( ets_Int3DVec( 0, 1, 2 ), mL.refArrE );
		mirL.set( ets_Int3DVec( 3, 2, 1 ), mL.refArrE );
		ASSERT_FLOAT_EQ( vtp_triagNormal( ownL ).z, -3.0f );
		ASSERT_FLOAT_EQ( vtp_triagNormal( mirL ).z, cL.ntm );
		vtp_Renderer rL;
		rL.interpolateReversedE = false;
		rL.lightColorE = ebs_RGBByte{ 10, 10, 10 };
		rL.textureRenderMethodE = 1;
		eim_ByteImage iL;
		rL.renderToImage( mL, iL, 8, 8 );
		if( cL.fromTexture )
		{
			EXPECT_EQ( iL.data()[ 8 * 1 + 6 ], 200 );
		}
		else
		{
			EXPECT_LE( iL.data()[ 8 * 1 + 6 ], 10 );
		}
		// render reversed draws a reversed texture triangle from the texture
		rL.renderReversedE = true;
		eim_ByteImage reversedL;
		rL.renderToImage( mL, reversedL, 8, 8 );
		EXPECT_EQ( reversedL.data()[ 8 * 1 + 6 ], 200 );
		// method 0 without the mirror flag keeps the own reversed triangle; with it, the mirror
		rL.renderReversedE = false;
		rL.textureRenderMethodE = 0;
		rL.mirrorTextureE = true;
		eim_ByteImage mirroredL;
		rL.renderToImage( mL, mirroredL, 8, 8 );
		if( cL.ntm < 0.0f )
		{
			EXPECT_EQ( mirroredL.data()[ 8 * 1 + 6 ], 200 );
		}
		else
		{
			EXPECT_LE( mirroredL.data()[ 8 * 1 + 6 ], 10 );
		}
	}
}

// A screen triangle that faces away, with a reversed texture triangle, is drawn flat in the
// textured modes: the fallback colour, or with render inside the colour its own normal lights
// (turned away from the light here, so only the ambient part)
TEST_F( RendererTest, FlatColourOfATurnedTriangleInTheTexturedModes )
{
	// node 3 places the mirror triangle (3, 1, 2) so that it is reversed in the texture too
	vtp_Model mL = mirrorPair( { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 3, 0 }, { 0, -1, 0 } } );
	mL.triagArrE[ 0 ] = ets_Int3DVec( 0, 2, 1 );
	ASSERT_LT( vtp_unitNormal( mL.triangle( 0 ) ).z, 0.0f );
	ets_Triangle3D texL;
	texL.set( mL.triagArrE[ 0 ], mL.refArrE );
	ASSERT_LT( vtp_triagNormal( texL ).z, 0.0f );
	struct Case
	{
		int32 method;
		bool inside;
		uint8 want;
	};
	for( const Case& cL : { Case{ 0, false, 96 }, Case{ 0, true, 40 }, Case{ 2, false, 96 }, Case{ 2, true, 40 } } )
	{
		SCOPED_TRACE( testing::Message() << "method " << cL.method << ", inside " << cL.inside );
		vtp_Renderer rL;
		rL.interpolateReversedE = false;
		rL.lightVecE = ets_Float3DVec( 0, 0, 1 );
		rL.lightColorE = ebs_RGBByte{ 200, 200, 200 };
		rL.textureRenderMethodE = cL.method;
		rL.renderInsideE = cL.inside;
		eim_ByteImage iL;
		rL.renderToImage( mL, iL, 8, 8 );
		EXPECT_EQ( int( iL.data()[ 8 * 1 + 6 ] ), int( cL.want ) );
	}
}

TEST_F( RendererTest, TexturedFaceReproducesItsPhoto )
{
	const eim_RGBByteImage astronautL = astronaut();
	const bool photoL = astronautL.width() == 512;
	// the face mesh over the photo's face, or over a synthetic face
	const float cxL = photoL ? 225.0f : 64.0f, cyL = photoL ? 125.0f : 64.0f, aL = photoL ? 44.0f : 40.0f, bL = photoL ? 62.0f : 48.0f;
	const eim_RGBByteImage photoImageL = photoL ? astronautL : syntheticFace( 128, 64, 64, 40, 48 );
	const vtp_Mesh meshL = face_fixture::faceMesh( cxL, cyL, aL, bL, 30.0f, 8 );
	vtp_Model modelL;
	modelL.create( meshL, photoImageL, true, 1 );
	// drawn where the texture was taken: every textured pixel is its texture pixel
	const int32 wL = modelL.texture()->width(), hL = modelL.texture()->height();
	vtp_Renderer rL;
	eim_RGBByteImage outL;
	rL.renderTexture( modelL, outL, wL, hL );
	const eim_RGBByteImage& texL = static_cast< const eim_RGBByteImage& >( *modelL.texture() );
	int32 sameL = 0, drawnL = 0;
	for( int32 kL = 0; kL < outL.size(); kL++ )
	{
		if( outL.data()[ kL ] == rL.backgroundColorE ) continue;
		drawnL++;
		const ebs_RGBByte aP = outL.data()[ kL ], bP = texL.data()[ kL ];
		sameL += std::abs( int( aP.r ) - int( bP.r ) ) <= 1 && std::abs( int( aP.g ) - int( bP.g ) ) <= 1 && std::abs( int( aP.b ) - int( bP.b ) ) <= 1 ? 1 : 0;
	}
	EXPECT_GT( drawnL, wL * hL / 2 );
	EXPECT_GT( sameL, drawnL * 99 / 100 );

	// turned and drawn larger: surface, texture and symmetric morph for a look
	vtp_Model turnedL = modelL;
	const ets_Float3DVec centreL = turnedL.center();
	ets_Float3DMat rotL;
	rotL.rotation( ets_Float3DVec( 0.0f, 0.5f, 0.0f ) );
	turnedL.transform( rotL, &centreL );
	turnedL.scale( 2.0f, &centreL );
	// a fraction of a pixel off the centres, so that no grid row of the face falls on a pixel centre
	turnedL.translate( ets_Float3DVec( 128.123f - centreL.x, 128.377f - centreL.y, 0.0f ) );
	for( int32 methodL : { -1, 0, 2 } )
	{
		vtp_Renderer sL;
		sL.showTextureE = methodL >= 0;
		sL.textureRenderMethodE = std::max( methodL, 0 );
		sL.backgroundSmoothingE = methodL == 2;
		eim_RGBByteImage pL;
		sL.renderToImage( turnedL, pL, 256, 256 );
		const char* nameL = methodL < 0 ? "vtp_face_surface.png" : ( methodL == 0 ? "vtp_face_texture.png" : "vtp_face_morph.png" );
		EXPECT_TRUE( writePng( nameL, pL ) );
	}
}

TEST_F( RendererTest, SymmetricMorph )
{
	// a texture that is mirror-symmetric about the face's middle: the morph shows the texture
	const eim_RGBByteImage faceL = syntheticFace( 128, 64, 64, 40, 48 );
	eim_ByteImage greyL;
	greyL.size( 128, 128 );
	for( int32 yL = 0; yL < 128; yL++ )
		for( int32 xL = 0; xL < 128; xL++ ) greyL.data()[ yL * 128 + xL ] = uint8( 60 + std::abs( xL - 64 ) + yL / 2 );
	vtp_Model modelL;
	modelL.create( face_fixture::faceMesh( 64, 64, 40, 48, 30, 8 ), greyL, false, 1 );
	vtp_Renderer rL;
	rL.textureRenderMethodE = 2;
	eim_ByteImage morphL, plainL;
	rL.renderToImage( modelL, morphL, 128, 128 );
	rL.textureRenderMethodE = 0;
	rL.renderToImage( modelL, plainL, 128, 128 );
	int32 closeL = 0, drawnL = 0;
	for( int32 kL = 0; kL < plainL.size(); kL++ )
	{
		if( plainL.data()[ kL ] == 128 ) continue;
		drawnL++;
		closeL += std::abs( int( morphL.data()[ kL ] ) - int( plainL.data()[ kL ] ) ) <= 2 ? 1 : 0;
	}
	EXPECT_GT( drawnL, 3000 );
	EXPECT_GT( closeL, drawnL * 95 / 100 );
	(void)faceL;
}

TEST_F( RendererTest, StreamForm )
{
	vtp_Renderer rL;
	rL.backgroundColorE = ebs_RGBByte{ 1, 2, 3 };
	rL.lightVecE = ets_Float3DVec( 0, 0, 1 );
	rL.textureRenderMethodE = 2;
	rL.blendRatioE = 0.5f;
	rL.mirrorTextureE = true;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vtp_Renderer bL = vision_test::fromData< vtp_Renderer >( vision_test::toText( rL, tL ), tL );
		EXPECT_EQ( bL.backgroundColorE.b, 3 );
		EXPECT_EQ( bL.lightVecE.z, 1.0f );
		EXPECT_EQ( bL.textureRenderMethodE, 2 );
		EXPECT_EQ( bL.blendRatioE, 0.5f );
		EXPECT_TRUE( bL.mirrorTextureE );
	}
	const std::string textL = vision_test::toText( rL );
	EXPECT_NE( textL.find( "background color =      [r = 1, g = 2, b = 3]" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "texture render method = 2" ), std::string::npos );
	const vtp_Renderer partL = vision_test::fromData< vtp_Renderer >( "vtp_Renderer 1.00 { blend ratio = 2 mirror texture = true }" );
	EXPECT_EQ( partL.blendRatioE, 2.0f );
	EXPECT_EQ( partL.backgroundColorE.r, 128 );
	EXPECT_NE( errorOf( [] { vision_test::fromData< vtp_Renderer >( "vtp_Renderer 1.00 { blend rato = 2 }" ); } ).find( "'}' expected" ), std::string::npos );
}
