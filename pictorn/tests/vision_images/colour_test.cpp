/*
 * Checks the colour side of the image library: conversion between RGB, YUV and grey, saturated
 * arithmetic, pasting, rescaling, warping, and exchange with bitmaps, streams and a graphics
 * target. The tests build small images whose pixels follow a formula, run one operation and
 * compare single pixels with values worked out by hand or by a simple reference loop. Refused
 * operations go through errorOf, whose text is matched in whole or in part, so the wording of the
 * library's messages is part of what is tested. No test depends on another; what they share is the
 * library initialisation done by the fixture.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "egr_Bitmap.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "esm_MemStream.h"
#include "test_graphics.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;

namespace
{
	class ColourTest : public ::testing::Test
	{
	protected:
		// gtest calls this once, before the first test of the suite, so the library is initialised
		// before any image is built.
		static void SetUpTestSuite() { eim_init(); }
	};

	// The casts keep the low eight bits, so 256 would become 0; callers mask or limit their values
	// first.
	ebs_RGBByte rgb( int rA, int gA, int bA )
	{
		ebs_RGBByte cL;
		cL.r = uint8( rA );
		cL.g = uint8( gA );
		cL.b = uint8( bA );
		return cL;
	}

	// Widening to int makes a failed comparison print all three channels as numbers instead of
	// characters.
	std::vector< int > channels( const ebs_RGBByte& cA ) { return { cA.r, cA.g, cA.b }; }

	/** an RGB image whose pixel (x, y) is (10x + y, 100 + y, 7) */
	eim_RGBByteImage ramp( int32 wA, int32 hA )
	{
		eim_RGBByteImage iL;
		iL.size( wA, hA );
		// Red wraps at 256, so in wide ramps it is a sawtooth: x = 26, y = 0 gives 260 & 0xFF = 4.
		// Green is not masked and stays in range up to y = 155.
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) iL.pixel( xL, yL ) = rgb( ( 10 * xL + yL ) & 0xFF, 100 + yL, 7 );
		return iL;
	}
}

TEST_F( ColourTest, ColourFormulas )
{
	// r2, g2, b2 is the colour expected after going to YUV and back, which need not equal the
	// input: (200, 100, 50) returns with blue 51, and pure red, whose v is at the byte limit 255,
	// returns as (220, 17, 0).
	struct Case { int r, g, b; int y, u, v; int r2, g2, b2; };
	const Case casesL[] =
	{
		{ 255, 255, 255, 255, 128, 128, 255, 255, 255 }, { 0, 0, 0, 0, 128, 128, 0, 0, 0 },
		{ 200, 100, 50, 124, 92, 195, 200, 100, 51 }, { 255, 0, 0, 76, 91, 255, 220, 17, 0 },
	};
	for( const Case& cL : casesL )
	{
		int yL = eim_rgbToY( cL.r, cL.g, cL.b ), uL = eim_rgbToU( cL.r, cL.g, cL.b ), vL = eim_rgbToV( cL.r, cL.g, cL.b );
		EXPECT_EQ( std::vector< int >( { yL, uL, vL } ), std::vector< int >( { cL.y, cL.u, cL.v } ) );
		EXPECT_EQ( channels( eim_yuvToRgb( yL, uL, vL ) ), std::vector< int >( { cL.r2, cL.g2, cL.b2 } ) );
	}
	// Chrominance is centred on 128, so y = u = v = 128 gives plain grey, while zero chrominance
	// is far from neutral and yields green 125 even at y = 0. Red and blue must stop at 0 or 255
	// here instead of wrapping.
	EXPECT_EQ( channels( eim_yuvToRgb( 0, 0, 0 ) ), std::vector< int >( { 0, 125, 0 } ) );
	EXPECT_EQ( channels( eim_yuvToRgb( 255, 255, 255 ) ), std::vector< int >( { 255, 131, 255 } ) );
	EXPECT_EQ( channels( eim_yuvToRgb( 128, 128, 128 ) ), std::vector< int >( { 128, 128, 128 } ) );
}

TEST_F( ColourTest, GreyAndColourAssignments )
{
	eim_RGBByteImage cL;
	cL.size( 4, 1 );
	cL.pixel( 0, 0 ) = rgb( 255, 255, 255 );
	cL.pixel( 1, 0 ) = rgb( 255, 0, 0 );
	cL.pixel( 2, 0 ) = rgb( 0, 255, 0 );
	cL.pixel( 3, 0 ) = rgb( 0, 0, 255 );
	eim_ByteImage gL( cL );
	EXPECT_EQ( std::vector< int >( gL.data(), gL.data() + 4 ), std::vector< int >( { 255, 76, 150, 29 } ) );
	// Going back from grey copies the one value into all three channels, so the red pixel returns
	// as 76, 76, 76.
	eim_RGBByteImage backL( gL );
	EXPECT_EQ( channels( backL.pixel( 1, 0 ) ), std::vector< int >( { 76, 76, 76 } ) );

	eim_UVByteImage uvL;
	// The cast selects the operator= that takes the base class, which has to judge the source by
	// its actual type at run time.
	EXPECT_EQ( errorOf( [ & ] { uvL = static_cast< const eim_Image& >( gL ); } ),
	           "ert_Error eim_Image& eim_UVByteImage::operator=( const eim_Image& imageA ): attempt to copy an unhandled type \"ByteImage\"" );
	EXPECT_EQ( errorOf( [ & ] { cL = static_cast< const eim_Image& >( uvL ); } ),
	           "ert_Error eim_Image& eim_RGBByteImage::operator=( const eim_Image& imageA ): attempt to copy an unhandled type" );

	eim_ImagePtr pL;
	pL.create( eim_ImageType( 6 ) );
	EXPECT_EQ( pL->type(), 6 );
	// The same pointer is filled again, this time by class id; type() moving from 6 to 8 shows
	// that the first image was replaced.
	pL.create( ebs_classId( eim_UVByteImage_ID ) );
	EXPECT_EQ( pL->type(), 8 );
}

// every colour once, over 4099 x 4094 pixels (whole groups of 32 and a remainder at the end),
// against the luminance in 16.16 computed here pixel by pixel
TEST_F( ColourTest, GreyOfEveryColourIsTheRoundedLuminance )
{
	// The height is rounded up: 4093 rows hold 16777207 pixels, nine short of 2^24. The 4094th row
	// leaves 4090 pixels to spare, and the mask below makes them repeat the first colours.
	const int32 widthL = 4099, heightL = ( ( 1 << 24 ) + widthL - 1 ) / widthL;
	eim_RGBByteImage cL;
	cL.size( widthL, heightL );
	for( int32 iL = 0; iL < widthL * heightL; iL++ )
	{
		const uint32 vL = uint32( iL ) & 0xFFFFFFu;
		cL.data()[ iL ] = rgb( int( vL >> 16 ), int( ( vL >> 8 ) & 0xFF ), int( vL & 0xFF ) );
	}
	eim_ByteImage gL( cL );
	int32 wrongL = 0, firstL = -1;
	for( int32 iL = 0; iL < widthL * heightL; iL++ )
	{
		const ebs_RGBByte& pL = cL.data()[ iL ];
		// The weights add up to 65536, so white stays exactly 255, and 32768 is one half in 16.16,
		// which rounds to nearest. Pure green: 38469 * 255 + 32768 = 9842363, shifted to 150.
		const uint32 expectedL = ( 38469u * pL.g + 19596u * pL.r + 7471u * pL.b + 32768u ) >> 16;
		// Mismatches are counted and only the first index is kept, so a broken conversion gives
		// one message rather than millions. The increment runs only for a wrong pixel because &&
		// stops early.
		if( gL.data()[ iL ] != expectedL && wrongL++ == 0 ) firstL = iL;
	}
	EXPECT_EQ( wrongL, 0 ) << "first at pixel " << firstL;
}

TEST_F( ColourTest, SaturatedArithmetic )
{
	eim_RGBByteImage aL, bL;
	aL.size( 1, 1 );
	bL.size( 1, 1 );
	aL.pixel( 0, 0 ) = rgb( 200, 10, 100 );
	bL.pixel( 0, 0 ) = rgb( 100, 20, 100 );
	// Sum and difference work on copies with pixels of their own, so aL keeps its values for both.
	// Red 200 + 100 stops at 255 and green 10 - 20 stops at 0.
	eim_RGBByteImage sL( aL ), dL( aL );
	sL += bL;
	dL -= bL;
	EXPECT_EQ( channels( sL.pixel( 0, 0 ) ), std::vector< int >( { 255, 30, 200 } ) );
	EXPECT_EQ( channels( dL.pixel( 0, 0 ) ), std::vector< int >( { 100, 0, 0 } ) );
	eim_ByteImage gL( 1, 1, false );
	EXPECT_EQ( errorOf( [ & ] { aL += gL; } ), "ert_Error eim_Image& eim_RGBByteImage::operator+=( const eim_Image& imageA ): attempt to add an unhandled type" );
	eim_RGBByteImage wideL;
	wideL.size( 2, 1 );
	EXPECT_THAT( errorOf( [ & ] { aL -= wideL; } ), HasSubstr( "ert_RangeError eim_Image& eim_RGBByteImage::operator-=( const eim_Image& imageA ): sizes do not fit" ) );
	EXPECT_THAT( errorOf( [ & ] { aL *= bL; } ), HasSubstr( "not implemented for 'eim_RGBByteImage'" ) );
}

TEST_F( ColourTest, PastesReplicateEdges )
{
	eim_RGBByteImage srcL = ramp( 10, 10 );
	eim_RGBByteImage dL;
	dL.size( 10, 10 );
	dL.fill( rgb( 1, 1, 1 ) );
	{
		// A paste that misses the destination altogether, here columns -20 to -11, is reported as
		// printed text and not thrown, and leaves the destination untouched. The ASSERT on the
		// count protects the access to texts()[ 0 ].
		vision_test::PrintCapture captureL;
		dL.copy( -20, 0, srcL, ets_IntRect( 0, 0, 10, 10 ) );
		ASSERT_EQ( captureL.texts().size(), 1u );
		EXPECT_EQ( captureL.texts()[ 0 ], "eim_RGBByteImage::copy( int32, int32, const eim_Image& ): no section shared by destination and source rectangle" );
	}
	EXPECT_EQ( channels( dL.pixel( 0, 0 ) ), std::vector< int >( { 1, 1, 1 } ) );
	// Destination (x, y) takes source (x + 5, y + 5). Pixel (5, 5) would need source (10, 10),
	// which does not exist, so it keeps its old value: this form of copy clips and does not
	// replicate.
	dL.copy( -5, -5, srcL, ets_IntRect( 0, 0, 10, 10 ) );
	EXPECT_EQ( channels( dL.pixel( 0, 0 ) ), channels( srcL.pixel( 5, 5 ) ) );
	EXPECT_EQ( channels( dL.pixel( 4, 4 ) ), channels( srcL.pixel( 9, 9 ) ) );
	EXPECT_EQ( channels( dL.pixel( 5, 5 ) ), std::vector< int >( { 1, 1, 1 } ) );

	eim_RGBByteImage edgeL;
	// Without a target position the destination takes the size of the rectangle, whose upper
	// bounds are exclusive: 13 - 8 = 5 columns. Columns 2 to 4 repeat source column 9.
	edgeL.copy( srcL, ets_IntRect( 8, 0, 13, 1 ) ); // three columns past the right edge
	ASSERT_EQ( edgeL.width(), 5 );
	for( int32 xL = 2; xL < 5; xL++ ) EXPECT_EQ( channels( edgeL.pixel( xL, 0 ) ), channels( srcL.pixel( 9, 0 ) ) );
	EXPECT_EQ( channels( edgeL.pixel( 0, 0 ) ), channels( srcL.pixel( 8, 0 ) ) );
	EXPECT_THAT( errorOf( [ & ] { edgeL.copy( edgeL, ets_IntRect( 0, 0, 1, 1 ) ); } ), HasSubstr( "destination and source is the same image" ) );
	eim_ByteImage gL( 2, 2, false );
	EXPECT_THAT( errorOf( [ & ] { dL.copy( 0, 0, gL ); } ), HasSubstr( "source image type unknown" ) );

	// the chrominance image pastes the same way
	eim_UVByteImage uvL( 3, 1, false ), uvDstL;
	for( int32 xL = 0; xL < 3; xL++ ) uvL.pixel( xL, 0 ) = ebs_UVByte{ uint8( xL ), uint8( 10 * xL ) };
	// One column lies outside on each side, so the source columns used are 0, 0, 1, 2, 2, and the
	// last v is 10 * 2 = 20.
	uvDstL.copy( uvL, ets_IntRect( -1, 0, 4, 1 ) );
	ASSERT_EQ( uvDstL.width(), 5 );
	EXPECT_EQ( uvDstL.pixel( 0, 0 ).u, 0 );
	EXPECT_EQ( uvDstL.pixel( 4, 0 ).v, 20 );
	EXPECT_THAT( errorOf( [ & ] { uvDstL.copy( 0, 0, gL ); } ), HasSubstr( ": source image (eim_ByteImage) not handled" ) );
	uvDstL.mirrorX();
	EXPECT_EQ( uvDstL.pixel( 0, 0 ).v, 20 );
}

TEST_F( ColourTest, RescaleHalvesAndResamples )
{
	eim_RGBByteImage srcL = ramp( 101, 50 ), dL;
	// The returned rectangle is the source area really used: 25 columns at a factor of 4 cover
	// 100, so the 101st column is left out.
	ets_IntRect rL = dL.rescale( srcL, 25, 50 );
	EXPECT_EQ( rL.vecMax.x, 100 );
	EXPECT_EQ( rL.vecMax.y, 50 );
	ASSERT_EQ( dL.width(), 25 );
	// two halvings: ((p0 + p1 + 1) >> 1 + (p2 + p3 + 1) >> 1 + 1) >> 1 for red
	int r01L = ( srcL.pixel( 0, 3 ).r + srcL.pixel( 1, 3 ).r + 1 ) >> 1, r23L = ( srcL.pixel( 2, 3 ).r + srcL.pixel( 3, 3 ).r + 1 ) >> 1;
	// Row 3 holds red 3, 13, 23, 33. The pairs give 8 and 28, and their rounded mean is 18.
	EXPECT_EQ( dL.pixel( 0, 3 ).r, ( r01L + r23L + 1 ) >> 1 );

	eim_RGBByteImage lineL;
	lineL.size( 3, 1 );
	lineL.pixel( 0, 0 ) = rgb( 0, 0, 0 );
	lineL.pixel( 1, 0 ) = rgb( 100, 10, 1 );
	lineL.pixel( 2, 0 ) = rgb( 200, 20, 3 );
	dL.rescale( lineL, 5, 2 ); // a one-row source is used with weight 1
	// The five columns span the source from first to last pixel, so column 1 lies at 1 * 2 / 4 =
	// 0.5, halfway between the first two pixels. Blue 0.5 comes out as 0.
	EXPECT_EQ( channels( dL.pixel( 1, 1 ) ), std::vector< int >( { 50, 5, 0 } ) );
	EXPECT_EQ( channels( dL.pixel( 4, 0 ) ), std::vector< int >( { 200, 20, 3 } ) );
	eim_ByteImage gL( 2, 2, false );
	EXPECT_THAT( errorOf( [ & ] { dL.rescale( gL, 1, 1 ); } ), HasSubstr( "only color image types are supported" ) );
}

TEST_F( ColourTest, Warps )
{
	eim_RGBByteImage srcL = ramp( 6, 4 ), dL;
	ets_Float2DAlt idL( ets_Float2DVec( 0, 0 ), ets_Float2DMat( 1, 0, 0, 1 ) );
	dL.warp( srcL, idL, 6, 4 );
	EXPECT_TRUE( dL == static_cast< const eim_Image& >( srcL ) );

	eim_RGBByteImage rowL;
	rowL.size( 4, 1 );
	rowL.pixel( 0, 0 ) = rgb( 10, 0, 0 );
	rowL.pixel( 1, 0 ) = rgb( 21, 1, 2 );
	rowL.pixel( 2, 0 ) = rgb( 40, 4, 3 );
	rowL.pixel( 3, 0 ) = rgb( 0, 0, 0 );
	// The offset moves the picture right by half a pixel, so column x is the mean of source
	// columns x - 1 and x. Column 0 has no left neighbour and keeps the edge value 10. Exact
	// halves go to the even number, as the values below show.
	dL.warp( rowL, ets_Float2DAlt( ets_Float2DVec( 0.5f, 0 ), ets_Float2DMat( 1, 0, 0, 1 ) ), 4, 1 );
	EXPECT_EQ( channels( dL.pixel( 0, 0 ) ), std::vector< int >( { 10, 0, 0 } ) );
	EXPECT_EQ( channels( dL.pixel( 1, 0 ) ), std::vector< int >( { 16, 0, 1 } ) ); // 15.5 -> 16, 0.5 -> 0, 1.0
	EXPECT_EQ( channels( dL.pixel( 2, 0 ) ), std::vector< int >( { 30, 2, 2 } ) ); // 30.5 -> 30, 2.5 -> 2, 2.5 -> 2
	eim_ByteImage gL( srcL );
	dL.warp( gL, idL, 6, 4 );
	EXPECT_EQ( channels( dL.pixel( 2, 1 ) ), std::vector< int >( 3, gL.pixel( 2, 1 ) ) );
	eim_ByteImage greyWarpL;
	greyWarpL.warp( srcL, idL, 6, 4 ); // a colour source warps its luminance
	EXPECT_TRUE( greyWarpL == static_cast< const eim_Image& >( gL ) );
	eim_UVByteImage uvL;
	EXPECT_EQ( errorOf( [ & ] { dL.warp( uvL, idL, 1, 1 ); } ), "ert_Error warp: only eim_RGBByteImage or eim_ByteImage allowed as first argument" );
}

TEST_F( ColourTest, BitmapsAndFiles )
{
	egr_Bitmap maskL;
	// Nine one-bit pixels reach into a second byte. The high bit is the leftmost pixel, so 0x80 in
	// both bytes sets pixels 0 and 8, and set bits import as white.
	maskL.create( egr_BIT_MASK, 9, 1, 2 );
	maskL.data()[ 0 ] = 0x80;
	maskL.data()[ 1 ] = 0x80;
	eim_RGBByteImage iL;
	iL = maskL;
	EXPECT_EQ( channels( iL.pixel( 0, 0 ) ), std::vector< int >( { 255, 255, 255 } ) );
	EXPECT_EQ( channels( iL.pixel( 1, 0 ) ), std::vector< int >( { 0, 0, 0 } ) );
	EXPECT_EQ( channels( iL.pixel( 8, 0 ) ), std::vector< int >( { 255, 255, 255 } ) );
	EXPECT_EQ( errorOf( [ & ] { iL.convertTo( maskL ); } ),
	           "ert_NotImplementedError egr_Bitmap& eim_RGBByteImage::convertTo( egr_Bitmap& bitmapA ) const: export of image to pixeltype 'egr_BIT_MASK' is not implemented" );

	struct Case { egr_PixelType type; uint32 in; std::vector< int > rgb; uint32 out; };
	const Case casesL[] =
	{
		{ egr_SHORT_555_RGB, 0x7C1F, { 248, 0, 248 }, 0x7C1F }, { egr_SHORT_565_RGB, 0x07E0, { 0, 252, 0 }, 0x07E0 },
		{ egr_LONG_ARGB, 0xFF102030, { 16, 32, 48 }, 0x102030 }, { egr_BYTE_GRAY, 77, { 77, 77, 77 }, 77 },
	};
	for( const Case& cL : casesL )
	{
		egr_Bitmap bL;
		bL.create( cL.type, 1, 1, 2 );
		bL.pixel( 0, 0, cL.in );
		iL = bL;
		EXPECT_EQ( channels( iL.pixel( 0, 0 ) ), cL.rgb ) << cL.type;
		egr_Bitmap outL;
		outL.create( cL.type, 3, 3, 2 );
		iL.convertTo( outL );
		EXPECT_EQ( outL.pixel( 0, 0 ), cL.out ) << cL.type;
	}

	eim_RGBByteImage srcL = ramp( 3, 2 );
	esm_OutMemStream ppmL( esm_IO_PPM );
	srcL.write( ppmL );
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( ppmL.data() ), 2 ), "P6" );
	// The reader is given exactly the tellp() bytes written and the same io type, since that type
	// selects the format on both sides.
	esm_InMemStream ppmInL( ppmL.data(), ppmL.tellp(), esm_IO_PPM );
	eim_RGBByteImage backL;
	backL.read( ppmInL );
	EXPECT_TRUE( backL == static_cast< const eim_Image& >( srcL ) );
	esm_OutMemStream pgmL( esm_IO_PGM );
	EXPECT_THAT( errorOf( [ & ] { srcL.write( pgmL ); } ), HasSubstr( "pgm format does not support" ) );

	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( ioL );
		srcL.write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), ioL );
		eim_RGBByteImage rL;
		rL.read( inL );
		EXPECT_TRUE( rL == static_cast< const eim_Image& >( srcL ) ) << ioL;
	}
	esm_OutMemStream textL( esm_IO_ASCII );
	srcL.write( textL );
	// The length is passed explicitly so that the string does not depend on a terminating zero in
	// the stream buffer.
	EXPECT_THAT( std::string( reinterpret_cast< const char* >( textL.data() ), size_t( textL.tellp() ) ),
	             HasSubstr( "width = 3\nheight = 2\n[r = 0, g = 100, b = 7], [r = 10, g = 100, b = 7], [r = 20, g = 100, b = 7]\n" ) );

	eim_UVByteImage uvL( 2, 1, false );
	uvL.pixel( 0, 0 ) = ebs_UVByte{ 1, 2 };
	uvL.pixel( 1, 0 ) = ebs_UVByte{ 3, 4 };
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY, esm_IO_PPM } )
	{
		esm_OutMemStream outL( ioL );
		uvL.write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), ioL );
		eim_UVByteImage rL;
		rL.read( inL );
		EXPECT_TRUE( rL == static_cast< const eim_Image& >( uvL ) ) << ioL;
	}
	// damaged sizes are refused before allocation
	esm_OutMemStream badL( esm_IO_BINARY );
	eim_cid( eim_UVByteImage_ID ).write( badL );
	// The stream ends after the two sizes. Two bytes for each of 40000 * 40000 pixels would be
	// 3.2e9 bytes, more than an int32 can count.
	badL.write( int32( 100 ) ).write( int32( 40000 ) ).write( int32( 40000 ) );
	esm_InMemStream badInL( badL.data(), badL.tellp(), esm_IO_BINARY );
	EXPECT_THAT( errorOf( [ & ] { uvL.read( badInL ); } ), HasSubstr( "invalid image size 40000 x 40000" ) );

	vision_test::RecordingGraphics gL;
	srcL.paint( gL );
	// Without a rectangle the image is drawn at its own 3 x 2; with one, the recorded call has the
	// rectangle's 6 x 4. Width and height are packed as w * 1000 + h, and comparing whole vectors
	// also checks that there were just two calls.
	srcL.paint( gL, ets_IntRect( 0, 0, 6, 4 ) );
	std::vector< int > typesL, sizesL;
	for( const vision_test::BitmapCall& cL : gL.calls )
	{
		typesL.push_back( cL.pixelType );
		sizesL.push_back( cL.w * 1000 + cL.h );
	}
	EXPECT_EQ( typesL, std::vector< int >( { egr_LONG_RGB, egr_LONG_RGB } ) );
	EXPECT_EQ( sizesL, std::vector< int >( { 3002, 6004 } ) );
}

TEST_F( ColourTest, ChrominanceWarpFollowsTheByteWarp )
{
	// each channel of the pair warps exactly like a byte image of that channel
	eim_UVByteImage uvL( 32, 24, false );
	eim_ByteImage uL( 32, 24, false ), vL( 32, 24, false );
	for( int32 iL = 0; iL < uvL.size(); iL++ )
	{
		// The two channels follow different sequences, starting at 0 and 5, so swapped or mixed
		// channels would show up in the comparison.
		uvL.data()[ iL ] = ebs_UVByte{ uint8( ( iL * 37 ) & 0xFF ), uint8( ( iL * 11 + 5 ) & 0xFF ) };
		uL.data()[ iL ] = uvL.data()[ iL ].u;
		vL.data()[ iL ] = uvL.data()[ iL ].v;
	}
	ets_Float2DAlt altL( ets_Float2DVec( 1.25f, -0.5f ), ets_Float2DMat( 0.3f, 0.05f, -0.04f, 0.28f ) );
	for( float stepL : { 0.0f, 1.0f } )
	{
		eim_UVByteImage outL;
		eim_ByteImage ouL, ovL;
		eim_filterWarp( outL, uvL, altL, 9, 7, stepL, true );
		eim_warpByteImage( ouL, uL, altL, 9, 7, stepL, true );
		eim_warpByteImage( ovL, vL, altL, 9, 7, stepL, true );
		// Stops the test before the loop could read past an output that is not 9 x 7.
		ASSERT_EQ( outL.size(), 63 );
		for( int32 iL = 0; iL < 63; iL++ )
		{
			EXPECT_EQ( outL.data()[ iL ].u, ouL.data()[ iL ] ) << stepL << " " << iL;
			EXPECT_EQ( outL.data()[ iL ].v, ovL.data()[ iL ] ) << stepL << " " << iL;
		}
	}
	eim_UVByteImage keptL( 2, 2, false );
	keptL.fill( ebs_UVByte{ 9, 9 } );
	// The refusal has to come before the destination is resized, which the unchanged width of 2
	// confirms.
	EXPECT_EQ( errorOf( [ & ] { eim_filterWarp( keptL, uvL, altL, 3, 3, 0.0f, false ); } ),
	           "ert_Error void eim_filterWarp( eim_UVByteImage& dstImageA, .... ):\nPixel replication is not implemented for this image type. Use interpolation." );
	EXPECT_EQ( keptL.width(), 2 );
	// A singular transform is not an error: the destination still takes the requested 3 x 2 size,
	// and the pixel checked is zero.
	eim_filterWarp( keptL, uvL, ets_Float2DAlt(), 3, 2, 0.0f, true ); // singular: pairs (0, 0)
	EXPECT_EQ( keptL.width(), 3 );
	// The parentheses around the braces are needed because the preprocessor would otherwise split
	// the macro argument at the comma.
	EXPECT_TRUE( keptL.pixel( 2, 1 ) == ( ebs_UVByte{ 0, 0 } ) );
}
