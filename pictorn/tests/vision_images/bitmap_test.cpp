/*
 * Checks the bitmap class egr_Bitmap from memory layout through conversion, scaled copying,
 * drawing and block moves to its stream forms, then its object wrapper, foreign memory and the
 * graphics pointer. The tests share library initialisation and no bitmap: each builds its own,
 * mostly through greyBitmap, acts on it and turns it back into plain values with rowsOf or into
 * bytes with written. Refusals are compared as text, since errorOf yields the message of a thrown
 * error and an empty string when nothing is thrown. Padding at the line ends is a recurring
 * concern, because pixel values ignore it while the binary form and operator== include it.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "egr_Bitmap.h"
#include "egr_Init.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "esm_MemStream.h"
#include "test_graphics.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;

namespace
{
	class BitmapTest : public ::testing::Test
	{
	protected:
		// Runs once before the first test of the suite, so no test may rely on state that another
		// one left in a bitmap.
		static void SetUpTestSuite() { egr_init(); }
	};

	/** a grey bitmap from rows of values */
	egr_Bitmap greyBitmap( const std::vector< std::vector< int > >& rowsA, int32 alignA = 2 )
	{
		egr_Bitmap bL;
		// The first row fixes the width, so rowsA needs at least one row and no later row may be
		// longer. create comes first because pixel writes into the buffer it lays out; padding
		// bytes are not set here.
		bL.create( egr_BYTE_GRAY, int32( rowsA[ 0 ].size() ), int32( rowsA.size() ), alignA );
		for( size_t yL = 0; yL < rowsA.size(); yL++ )
			for( size_t xL = 0; xL < rowsA[ yL ].size(); xL++ ) bL.pixel( int32( xL ), int32( yL ), uint32( rowsA[ yL ][ xL ] ) );
		return bL;
	}

	// Reads through pixel, so the result depends on neither alignment nor padding and two bitmaps
	// of different layout can be compared. 32-bit values with the top bit set turn negative in the
	// int, equally on both sides of a comparison.
	std::vector< std::vector< int > > rowsOf( const egr_Bitmap& bA )
	{
		std::vector< std::vector< int > > rL( size_t( bA.height() ), std::vector< int >( size_t( bA.width() ) ) );
		for( int32 yL = 0; yL < bA.height(); yL++ )
			for( int32 xL = 0; xL < bA.width(); xL++ ) rL[ size_t( yL ) ][ size_t( xL ) ] = int( bA.pixel( xL, yL ) );
		return rL;
	}

	std::string written( const egr_Bitmap& bA, esm_IOType ioTypeA )
	{
		esm_OutMemStream outL( ioTypeA );
		bA.write( outL );
		int64 nL = outL.tellp();
		// The length is passed explicitly because binary forms contain zero bytes, at which a
		// plain C string would end.
		return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( nL ) );
	}
}

TEST_F( BitmapTest, LayoutOfLinesFollowsWidthDepthAndAlignment )
{
	struct Case { egr_PixelType type; int32 width, align, bytesPerLine; };
	// A line takes its bits rounded up to whole bytes, then up to a multiple of 2^align bytes. 10
	// mask pixels need 2 bytes and take 4 at exponent 2; 3 pixels of 16 bits need 6 and take 8;
	// one 32-bit pixel at exponent 4 takes 16. A width of 0 gives a line of 0 bytes.
	const Case casesL[] =
	{
		{ egr_BYTE_GRAY, 3, 2, 4 }, { egr_BYTE_GRAY, 3, 0, 3 }, { egr_BIT_MASK, 10, 2, 4 }, { egr_BIT_MASK, 10, 0, 2 },
		{ egr_SHORT_565_RGB, 3, 2, 8 }, { egr_SHORT_555_RGB, 2, 3, 8 }, { egr_LONG_RGB, 3, 0, 12 }, { egr_LONG_ARGB, 1, 4, 16 },
		{ egr_BYTE_GRAY, 0, 2, 0 },
	};
	for( const Case& cL : casesL )
	{
		egr_Bitmap bL;
		bL.create( cL.type, cL.width, 2, cL.align );
		EXPECT_EQ( bL.bytesPerLine(), cL.bytesPerLine ) << cL.type << " w " << cL.width << " a " << cL.align;
		EXPECT_EQ( bL.bitsPerPixel(), egr_bitsPerPixel( cL.type ) );
		EXPECT_EQ( bL.clipXMax(), cL.width );
		EXPECT_EQ( bL.clipYMax(), 2 );
	}

	egr_Bitmap maskL;
	maskL.create( egr_BIT_MASK, 10, 1, 2 );
	// One line of 10 bits fills 4 bytes at exponent 2. It is cleared first, since setting one bit
	// leaves the others of its byte alone and the checks below compare the whole byte.
	memset( maskL.data(), 0, 4 );
	// Mask pixels run from the high bit down: x = 9 is byte 1, bit 0x80 >> 1 = 0x40. A value other
	// than 0 sets the bit, so the 7 written here reads back as 1.
	maskL.pixel( 9, 0, 7 );
	EXPECT_EQ( maskL.data()[ 1 ], 0x40 );
	EXPECT_EQ( maskL.pixel( 9, 0 ), 1u );
	maskL.pixel( 9, 0, 0 );
	EXPECT_EQ( maskL.data()[ 1 ], 0 );

	egr_Bitmap emptyL;
	EXPECT_EQ( emptyL.width(), 0 );
	EXPECT_EQ( emptyL.pixelType(), egr_LONG_RGB );
	EXPECT_EQ( emptyL.alignExp(), 2 );
	EXPECT_EQ( emptyL.classId().id(), egr_Bitmap_ID );
}

TEST_F( BitmapTest, BadLayoutsAreRefused )
{
	egr_Bitmap bL;
	EXPECT_THAT( errorOf( [ & ] { bL.create( egr_BYTE_GRAY, -1, 2, 2 ); } ), HasSubstr( "invalid size" ) );
	EXPECT_THAT( errorOf( [ & ] { bL.create( egr_BYTE_GRAY, 2, 2, 40 ); } ), HasSubstr( "alignment exponent" ) );
	// 65536 x 65536 pixels of 4 bytes are 2^34 bytes; computed in 32 bits the product would wrap
	// to 0 and look harmless, so the size has to be checked in a wider type.
	EXPECT_THAT( errorOf( [ & ] { bL.create( egr_LONG_RGB, 65536, 65536, 2 ); } ), HasSubstr( "too large" ) );
	// A refused create leaves the bitmap empty, so no width is ever recorded without memory behind
	// it.
	EXPECT_EQ( bL.width(), 0 );
}

TEST_F( BitmapTest, PixelTypeNamesAndBits )
{
	EXPECT_STREQ( egr_string( egr_SHORT_565_RGB ).cStr(), "egr_SHORT_565_RGB" );
	EXPECT_EQ( egr_pixelType( "egr_LONG_ARGB" ), egr_LONG_ARGB );
	EXPECT_EQ( errorOf( [] { egr_string( egr_PixelType( 9 ) ); } ),
	           "ert_Error ebs_String egr_string( egr_PixelType pixelTypeA ): invalid type number '9'" );
	EXPECT_EQ( errorOf( [] { egr_pixelType( "egr_RGB" ); } ),
	           "ert_Error egr_PixelType egr_pixelType( const ebs_String& stringA ): invalid string 'egr_RGB'" );
	EXPECT_THAT( errorOf( [] { egr_bitsPerPixel( egr_PixelType( 6 ) ); } ),
	             HasSubstr( "ert_NotImplementedError int32 egr_bitsPerPixel( egr_PixelType pixelTypeA ): not implemented for pixel type" ) );
}

TEST_F( BitmapTest, ComposeAndDecompose )
{
	struct Case { egr_PixelType type; uint8 r, g, b, a; uint32 pixel; };
	// Channels lose their low bits when packed: for 565, 0xFF >> 3 = 31 goes to bit 11, 0x04 >> 2
	// = 1 to bit 5 and 0x10 >> 3 = 2 to bit 0, together 0xF822. The two mask rows mark the
	// threshold: three channels of 128 give 0, one step more in red gives 1. LONG_RGB drops the
	// alpha passed in.
	const Case composeL[] =
	{
		{ egr_BIT_MASK, 128, 128, 128, 0, 0 }, { egr_BIT_MASK, 129, 128, 128, 0, 1 },
		{ egr_BYTE_GRAY, 10, 20, 31, 0, 20 }, { egr_SHORT_555_RGB, 0xFF, 0x08, 0x10, 0, 0x7C22 },
		{ egr_SHORT_565_RGB, 0xFF, 0x04, 0x10, 0, 0xF822 }, { egr_LONG_RGB, 1, 2, 3, 4, 0x010203 },
		{ egr_LONG_ARGB, 1, 2, 3, 4, 0x04010203 },
	};
	for( const Case& cL : composeL ) EXPECT_EQ( egr_compose( cL.type, cL.r, cL.g, cL.b, cL.a ), cL.pixel ) << cL.type;
	// An unknown type composes to 0 without an error, whereas egr_decompose throws for one.
	EXPECT_EQ( egr_compose( egr_PixelType( 7 ), 1, 2, 3, 4 ), 0u );

	// Unpacking shifts the channels back up without filling the low bits, so a full 5-bit red
	// returns as 0xF8 and not 0xFF. Types without alpha report 255, and LONG_RGB does so even when
	// its top byte holds 0x7F.
	const Case decomposeL[] =
	{
		{ egr_BIT_MASK, 255, 255, 255, 255, 1 }, { egr_BIT_MASK, 0, 0, 0, 255, 0 }, { egr_BYTE_GRAY, 9, 9, 9, 255, 9 },
		{ egr_SHORT_555_RGB, 0xF8, 0x08, 0x10, 255, 0x7C22 }, { egr_SHORT_565_RGB, 0xF8, 0x04, 0x10, 255, 0xF822 },
		{ egr_LONG_RGB, 1, 2, 3, 255, 0x7F010203 }, { egr_LONG_ARGB, 1, 2, 3, 0x7F, 0x7F010203 },
	};
	for( const Case& cL : decomposeL )
	{
		uint8 rL, gL, bL, aL;
		egr_decompose( cL.type, cL.pixel, rL, gL, bL, aL );
		EXPECT_EQ( std::vector< int >( { rL, gL, bL, aL } ), std::vector< int >( { cL.r, cL.g, cL.b, cL.a } ) ) << cL.type;
	}
	uint8 xL;
	EXPECT_THAT( errorOf( [ & ] { egr_decompose( egr_PixelType( 8 ), 0, xL, xL, xL, xL ); } ), HasSubstr( "unknown pixel type" ) );
}

TEST_F( BitmapTest, ImportConvertsEveryPixel )
{
	struct Case { egr_PixelType from; uint32 in; egr_PixelType to; bool alpha; uint32 out; };
	// With the alpha flag set, the alpha byte of an ARGB source is taken as a grey value:
	// 0x84FF8040 becomes grey 0x84, in 565 0x8430, while without the flag its colours give 0xFC08.
	// For a mask target a grey value other than 0 sets the bit. ARGB to RGB without the flag keeps
	// the whole word, alpha byte included.
	const Case casesL[] =
	{
		{ egr_BYTE_GRAY, 3, egr_BIT_MASK, false, 1 }, { egr_BYTE_GRAY, 0, egr_BIT_MASK, false, 0 },
		{ egr_LONG_RGB, 0x01000000, egr_BIT_MASK, false, 0 }, { egr_LONG_RGB, 0x000100, egr_BIT_MASK, false, 1 },
		{ egr_LONG_ARGB, 0x01000000, egr_BIT_MASK, true, 1 }, { egr_SHORT_555_RGB, 0x1234, egr_SHORT_555_RGB, false, 0x1234 },
		{ egr_BIT_MASK, 1, egr_SHORT_565_RGB, false, 0xFFFF }, { egr_BYTE_GRAY, 0xFF, egr_SHORT_565_RGB, false, 0xFFFF },
		{ egr_BYTE_GRAY, 0x84, egr_SHORT_565_RGB, false, 0x8430 }, { egr_LONG_RGB, 0xFF8040, egr_SHORT_565_RGB, false, 0xFC08 },
		{ egr_LONG_ARGB, 0x84FF8040, egr_SHORT_565_RGB, true, 0x8430 }, { egr_LONG_ARGB, 0x84FF8040, egr_SHORT_565_RGB, false, 0xFC08 },
		{ egr_BIT_MASK, 1, egr_LONG_RGB, false, 0xFFFFFF }, { egr_BYTE_GRAY, 0x12, egr_LONG_RGB, false, 0x121212 },
		{ egr_SHORT_555_RGB, 0x7C22, egr_LONG_RGB, false, 0xF80810 }, { egr_SHORT_565_RGB, 0xF822, egr_LONG_RGB, false, 0xF80410 },
		{ egr_LONG_ARGB, 0x80123456, egr_LONG_RGB, true, 0x808080 }, { egr_LONG_ARGB, 0x80123456, egr_LONG_RGB, false, 0x80123456 },
	};
	for( const Case& cL : casesL )
	{
		egr_Bitmap srcL, dstL;
		// The source is packed tightly and the target padded to 4 bytes, so the two line lengths
		// can differ, as 3 against 4 bytes for grey to mask. Pixel ( 2, 1 ), the last one, is
		// reached only if each side advances by its own line length.
		srcL.create( cL.from, 3, 2, 0 );
		for( int32 yL = 0; yL < 2; yL++ )
			for( int32 xL = 0; xL < 3; xL++ ) srcL.pixel( xL, yL, cL.in );
		dstL.import( srcL, cL.to, 2, cL.alpha );
		ASSERT_EQ( dstL.pixelType(), cL.to );
		EXPECT_EQ( dstL.width(), 3 );
		EXPECT_EQ( dstL.alignExp(), 2 );
		EXPECT_EQ( dstL.pixel( 2, 1 ), cL.out ) << cL.from << " -> " << cL.to;
	}

	egr_Bitmap argbL, greyL = greyBitmap( { { 1, 2 } } );
	argbL.create( egr_LONG_ARGB, 2, 2, 2 );
	EXPECT_EQ( errorOf( [ & ] { greyL.import( argbL, egr_BYTE_GRAY, 2, false ); } ),
	           "ert_NotImplementedError import( const egr_Bitmap&, egr_PixelType, int32, bool ): conversion of bitmap from type 'egr_LONG_ARGB' to 'egr_BYTE_GRAY' not implemented" );
	// The unsupported pair is refused before the target is touched: type and pixels of greyL
	// survive the error.
	EXPECT_EQ( rowsOf( greyL ), ( std::vector< std::vector< int > >{ { 1, 2 } } ) ); // unchanged
	// The same pair is converted in the table above with the alpha flag set; without it there is
	// no rule for the mask bit.
	EXPECT_THAT( errorOf( [ & ] { greyL.import( argbL, egr_BIT_MASK, 2, false ); } ), HasSubstr( "from type 'egr_LONG_ARGB' to 'egr_BIT_MASK'" ) );

	// same type and alignment: plain copy, also into itself
	egr_Bitmap copyL;
	copyL.import( greyL, egr_BYTE_GRAY, 2, false );
	EXPECT_TRUE( copyL == greyL );
	// Source and target are one object and the type changes, so the grey pixels must be read
	// before the wider buffer replaces them. Grey 2 becomes 0x020202.
	greyL.import( greyL, egr_LONG_RGB, 2, false );
	EXPECT_EQ( greyL.pixel( 1, 0 ), 0x020202u );
}

TEST_F( BitmapTest, CopyNearestConvertsAndSamples )
{
	struct Case { egr_PixelType from; uint32 in; egr_PixelType to; uint32 out; };
	// The rules differ from those of import. Grey becomes a mask bit from 0x80 up, not from 1, and
	// an ARGB source gives a mask bit by its alpha, again from 0x80. ARGB to RGB clears the alpha
	// byte. Sources without alpha arrive opaque in ARGB, and a set mask bit becomes opaque black,
	// 0xFF000000.
	const Case casesL[] =
	{
		{ egr_BIT_MASK, 1, egr_BYTE_GRAY, 0xFF }, { egr_BIT_MASK, 1, egr_SHORT_555_RGB, 0x7FFF }, { egr_BIT_MASK, 1, egr_LONG_ARGB, 0xFF000000 },
		{ egr_BIT_MASK, 0, egr_LONG_RGB, 0 }, { egr_BYTE_GRAY, 0x80, egr_BIT_MASK, 1 }, { egr_BYTE_GRAY, 0x7F, egr_BIT_MASK, 0 },
		{ egr_BYTE_GRAY, 0x84, egr_SHORT_555_RGB, 0x4210 }, { egr_BYTE_GRAY, 0x12, egr_LONG_ARGB, 0xFF121212 },
		{ egr_SHORT_555_RGB, 0x7C1F, egr_SHORT_565_RGB, 0xF81F }, { egr_SHORT_565_RGB, 0xF83F, egr_SHORT_555_RGB, 0xFC1F },
		{ egr_SHORT_565_RGB, 0xF822, egr_LONG_ARGB, 0xFFF80410 }, { egr_LONG_RGB, 0xFF8040, egr_SHORT_555_RGB, 0x7E08 },
		{ egr_LONG_RGB, 0x123456, egr_LONG_ARGB, 0xFF123456 }, { egr_LONG_ARGB, 0x80123456, egr_LONG_RGB, 0x123456 },
		{ egr_LONG_ARGB, 0x80000000, egr_BIT_MASK, 1 }, { egr_LONG_ARGB, 0x7F000000, egr_BIT_MASK, 0 },
	};
	for( const Case& cL : casesL )
	{
		egr_Bitmap srcL, dstL;
		srcL.create( cL.from, 2, 1, 2 );
		srcL.pixel( 0, 0, cL.in );
		srcL.pixel( 1, 0, cL.in );
		dstL.create( cL.to, 4, 2, 2 );
		memset( dstL.data(), 0, size_t( dstL.bytesPerLine() * 2 ) );
		// Two equal source pixels are stretched to 4 x 2, so the target pixel ( 3, 1 ) checked
		// below needs both the column and the line sampling to stay inside the source.
		dstL.copyNearest( 0, 0, 4, 2, srcL, 0, 0, 2, 1 );
		EXPECT_EQ( dstL.pixel( 3, 1 ), cL.out ) << cL.from << " -> " << cL.to;
	}

	// columns are lrint( c * dx - 0.49999 ): 4 -> 2 takes columns 0 and 2
	egr_Bitmap srcL = greyBitmap( { { 10, 20, 30, 40 } } ), dstL = greyBitmap( { { 0, 0, 0 } } );
	// Subtracting slightly less than a half keeps lrint off exact ties: column 1 lies at 1 * 2 -
	// 0.49999 = 1.50001 and rounds to 2. With a full half, a source position of 1 would give 0.5,
	// which rounds to the even 0. Writing starts at target column 1, so column 0 keeps its 0.
	dstL.copyNearest( 1, 0, 2, 1, srcL, 0, 0, 4, 1 );
	EXPECT_EQ( rowsOf( dstL ), ( std::vector< std::vector< int > >{ { 0, 10, 30 } } ) );

	// equal sizes and types: a plain copy at the target origin
	dstL.copyNearest( 1, 0, 2, 1, srcL, 2, 0, 2, 1 );
	EXPECT_EQ( rowsOf( dstL ), ( std::vector< std::vector< int > >{ { 0, 30, 40 } } ) );

	struct Bad { egr_PixelType from, to; const char* text; };
	// The pairs served are not those of import: LONG_RGB to BIT_MASK is refused here although
	// import converts it. Code that swaps one call for the other has to check its pixel types.
	const Bad badL[] =
	{
		{ egr_SHORT_555_RGB, egr_BYTE_GRAY, "Cannot convert from egr_SHORT_555_RGB to egr_BYTE_GRAY" },
		{ egr_SHORT_565_RGB, egr_BIT_MASK, "Cannot convert from egr_SHORT_565_RGB to egr_BIT_MASK" },
		{ egr_LONG_RGB, egr_BIT_MASK, "Cannot convert from egr_LONG_RGB to egr_BIT_MASK" },
		{ egr_LONG_ARGB, egr_BYTE_GRAY, "Cannot convert from egr_LONG_ARGB to egr_BYTE_GRAY" },
	};
	for( const Bad& bL : badL )
	{
		egr_Bitmap sL, tL;
		sL.create( bL.from, 2, 2, 2 );
		tL.create( bL.to, 3, 3, 2 );
		EXPECT_EQ( errorOf( [ & ] { tL.copyNearest( 0, 0, 3, 3, sL, 0, 0, 2, 2 ); } ), std::string( "ert_Error " ) + bL.text );
	}
}

TEST_F( BitmapTest, CopyInterpolatedGreyMeetsTheCorners )
{
	egr_Bitmap srcL = greyBitmap( { { 0, 100 }, { 200, 44 } } ), dstL;
	dstL.create( egr_BYTE_GRAY, 3, 3, 2 );
	// Grey steps by ( 2 - 1 ) / ( 3 - 1 ) = 0.5 source pixels, so the outer target pixels equal
	// the source corners exactly. The centre is the mean of the rows' middles: ( 50 + 122 ) / 2 =
	// 86.
	dstL.copyInterpolated( 0, 0, 3, 3, srcL, 0, 0, 2, 2 );
	EXPECT_EQ( rowsOf( dstL ), ( std::vector< std::vector< int > >{ { 0, 50, 100 }, { 100, 86, 72 }, { 200, 122, 44 } } ) );

	// a source region inside a larger source, written at an offset
	egr_Bitmap bigL = greyBitmap( { { 9, 9, 9 }, { 9, 0, 100 }, { 9, 200, 44 } } ), outL = greyBitmap( { { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, { 1, 1, 1, 1 } } );
	// The 9s around the source region and the 1s around the target region show a read or write
	// outside the given rectangles.
	outL.copyInterpolated( 1, 1, 3, 3, bigL, 1, 1, 2, 2 );
	EXPECT_EQ( rowsOf( outL ), ( std::vector< std::vector< int > >{ { 1, 1, 1, 1 }, { 1, 0, 50, 100 }, { 1, 100, 86, 72 }, { 1, 200, 122, 44 } } ) );
}

TEST_F( BitmapTest, CopyInterpolatedColourAndConversion )
{
	egr_Bitmap srcL, dstL;
	srcL.create( egr_LONG_RGB, 2, 2, 2 );
	srcL.pixel( 0, 0, 0x000000 );
	srcL.pixel( 1, 0, 0x640000 ); // red 100
	srcL.pixel( 0, 1, 0x000000 );
	srcL.pixel( 1, 1, 0x640000 );
	dstL.create( egr_LONG_RGB, 4, 4, 2 );
	// Colour advances by a quarter of a source pixel per target column, so red runs 0, 25, 50, 75.
	// The last column stops short of the source's 100, unlike the grey to grey case, where the
	// corners are met.
	dstL.copyInterpolated( 0, 0, 4, 4, srcL, 0, 0, 2, 2 );
	for( int32 yL = 0; yL < 4; yL++ )
		for( int32 xL = 0; xL < 4; xL++ ) EXPECT_EQ( dstL.pixel( xL, yL ), uint32( 25 * xL ) << 16 ) << xL << "," << yL;

	// a grey source into an RGB target is converted first
	egr_Bitmap greyL = greyBitmap( { { 0, 100 }, { 0, 100 } } );
	dstL.copyInterpolated( 0, 0, 4, 4, greyL, 0, 0, 2, 2 );
	EXPECT_EQ( dstL.pixel( 2, 0 ), 0x323232u );

	// a 555 target is left alone
	egr_Bitmap s555L, d555L;
	s555L.create( egr_SHORT_555_RGB, 2, 2, 2 );
	// The source is filled with a pattern and the target with 0, so a single pixel written would
	// show. The call returns without an error, and a caller gets no sign that nothing was copied.
	memset( s555L.data(), 0x11, size_t( s555L.bytesPerLine() * 2 ) );
	d555L.create( egr_SHORT_555_RGB, 3, 3, 2 );
	memset( d555L.data(), 0, size_t( d555L.bytesPerLine() * 3 ) );
	d555L.copyInterpolated( 0, 0, 3, 3, s555L, 0, 0, 2, 2 );
	EXPECT_EQ( d555L.pixel( 1, 1 ), 0u );
}

TEST_F( BitmapTest, DrawingShapes )
{
	using Rows = std::vector< std::vector< int > >;
	// Gives every shape a fresh 5 x 5 bitmap, so one drawing can't hide the result of another.
	auto blank = [] { return greyBitmap( Rows( 5, std::vector< int >( 5, 0 ) ) ); };

	egr_Bitmap rL = blank();
	// The arguments are x, y, width, height and value. The rectangle spans columns -1 to 2, so its
	// right side is at column 2, and the left side is dropped, not moved to the clip edge.
	rL.drawRect( -1, 1, 4, 3, 7 ); // over the left clip edge: no left side
	EXPECT_EQ( rowsOf( rL ), ( Rows{ { 0, 0, 0, 0, 0 }, { 7, 7, 7, 0, 0 }, { 0, 0, 7, 0, 0 }, { 7, 7, 7, 0, 0 }, { 0, 0, 0, 0, 0 } } ) );

	egr_Bitmap r2L = blank();
	r2L.drawRect( 1, 1, 3, 3, 7 );
	EXPECT_EQ( rowsOf( r2L ), ( Rows{ { 0, 0, 0, 0, 0 }, { 0, 7, 7, 7, 0 }, { 0, 7, 0, 7, 0 }, { 0, 7, 7, 7, 0 }, { 0, 0, 0, 0, 0 } } ) );

	egr_Bitmap r3L = blank();
	r3L.drawRect( 6, 1, 3, 3, 7 ); // entirely outside the clip rectangle
	EXPECT_EQ( rowsOf( r3L ), rowsOf( blank() ) );

	egr_Bitmap fL = blank();
	fL.fillRect( 3, -2, 5, 4, 2 );
	EXPECT_EQ( rowsOf( fL ), ( Rows{ { 0, 0, 0, 2, 2 }, { 0, 0, 0, 2, 2 }, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } } ) );

	egr_Bitmap lL = blank();
	// Both end points belong to a line, and later lines overwrite earlier ones. The last one rises
	// one row in two columns: it takes columns 0 and 1 in row 0, column 2 in row 1 and columns 3
	// and 4 in row 2.
	lL.drawLine( 4, 0, 0, 4, 1 );
	lL.drawLine( -3, 2, 9, 2, 2 );
	lL.drawLine( 0, 0, 4, 2, 3 );
	EXPECT_EQ( rowsOf( lL ), ( Rows{ { 3, 3, 0, 0, 1 }, { 0, 0, 3, 1, 0 }, { 2, 2, 2, 3, 3 }, { 0, 1, 0, 0, 0 }, { 1, 0, 0, 0, 0 } } ) );

	egr_Bitmap oL = blank();
	oL.fillOval( 0, 0, 5, 5, 1 );
	EXPECT_EQ( rowsOf( oL ), ( Rows{ { 0, 1, 1, 1, 0 }, { 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 1 }, { 0, 1, 1, 1, 0 } } ) );
	egr_Bitmap o2L = blank();
	o2L.drawOval( 0, 0, 5, 5, 1 );
	EXPECT_EQ( rowsOf( o2L ), ( Rows{ { 0, 1, 1, 1, 0 }, { 1, 0, 0, 0, 1 }, { 1, 0, 0, 0, 1 }, { 1, 0, 0, 0, 1 }, { 0, 1, 1, 1, 0 } } ) );

	egr_Bitmap pL = blank();
	pL.drawPixel( 4, 4, 9 );
	// x = 5 is one past the last column, where the line has padding bytes, and x = -1 lies before
	// the buffer. drawPixel has to drop both.
	pL.drawPixel( 5, 4, 9 );
	pL.drawPixel( -1, 0, 9 );
	EXPECT_EQ( pL.pixel( 4, 4 ), 9u );

	egr_Bitmap cL = blank();
	// The last two arguments are exclusive upper bounds, not a width and height: columns and rows
	// 1 and 2 are painted, 3 is not.
	cL.clip( 1, 1, 3, 3 );
	cL.fillRect( 0, 0, 5, 5, 4 );
	EXPECT_EQ( rowsOf( cL ), ( Rows{ { 0, 0, 0, 0, 0 }, { 0, 4, 4, 0, 0 }, { 0, 4, 4, 0, 0 }, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } } ) );

	// 32-bit drawing writes the whole value
	egr_Bitmap wL;
	wL.create( egr_LONG_ARGB, 2, 2, 2 );
	wL.fillRect( 0, 0, 2, 2, 0x80FF0102 );
	EXPECT_EQ( wL.pixel( 1, 1 ), 0x80FF0102u );
}

TEST_F( BitmapTest, DrawingOnBitMasksWarns )
{
	// Has to exist before the first drawing call, since the refusals on masks are printed and not
	// thrown. Each of the three calls leaves one text and no changed bit.
	vision_test::PrintCapture captureL;
	egr_Bitmap mL;
	mL.create( egr_BIT_MASK, 8, 1, 0 );
	mL.data()[ 0 ] = 0;
	mL.fillRect( 0, 0, 8, 1, 1 );
	mL.drawLine( 0, 0, 7, 0, 1 );
	mL.move( 0, 0, 4, 1, 1, 0 );
	EXPECT_EQ( mL.data()[ 0 ], 0 );
	ASSERT_EQ( captureL.texts().size(), 3u );
	EXPECT_EQ( captureL.texts()[ 0 ], "void egr_Bitmap::fillRect( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA ): drawing on 1 bit bitmaps not supported" );
	EXPECT_THAT( captureL.texts()[ 2 ], HasSubstr( "moving on 1 bit bitmaps not supported" ) );
}

TEST_F( BitmapTest, MoveShiftsBlocksInsideTheClip )
{
	using Rows = std::vector< std::vector< int > >;
	egr_Bitmap bL = greyBitmap( { { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 10, 11, 12 }, { 13, 14, 15, 16 } } );
	bL.move( 0, 0, 3, 3, 1, 1 ); // overlapping, bottom up
	EXPECT_EQ( rowsOf( bL ), ( Rows{ { 1, 2, 3, 4 }, { 5, 1, 2, 3 }, { 9, 5, 6, 7 }, { 13, 9, 10, 11 } } ) );
	// Columns 1 to 3 of { 5, 1, 2, 3 } go one to the left. The column left behind is not cleared,
	// hence the second 3 at the end.
	bL.move( 1, 1, 3, 1, -1, 0 ); // same line, overlapping
	EXPECT_EQ( rowsOf( bL )[ 1 ], ( std::vector< int >{ 1, 2, 3, 3 } ) );
	Rows beforeL = rowsOf( bL );
	bL.move( 0, 0, 4, 4, 0, 0 );
	bL.move( 0, 0, 4, 4, 9, 0 ); // nothing stays inside
	EXPECT_EQ( rowsOf( bL ), beforeL );
	// The 5 x 5 block is cut to the 2 x 2 pixels that exist from ( 2, 2 ) on: 6 7 and 10 11 land
	// in the top left corner, the rest stays.
	bL.move( 2, 2, 5, 5, -2, -2 ); // clipped source block, top down
	EXPECT_EQ( rowsOf( bL )[ 0 ], ( std::vector< int >{ 6, 7, 3, 4 } ) );
	EXPECT_EQ( rowsOf( bL )[ 1 ], ( std::vector< int >{ 10, 11, 3, 3 } ) );
}

TEST_F( BitmapTest, TextFormIsExact )
{
	egr_Bitmap bL = greyBitmap( { { 1, 2 }, { 255, 0 } } );
	// Only real pixels are listed: the lines are padded to 4 bytes, but two values appear per row.
	// The spaces before the line ends belong to the format.
	EXPECT_EQ( written( bL, esm_IO_ASCII ),
	           "egr_Bitmap version = 1.00 \n"
	           "width =              2\n"
	           "height =             2\n"
	           "pixel type =         egr_BYTE_GRAY\n"
	           "alignment exponent = 2\n"
	           "array =              1 2 \n255 0 \n" );
}

TEST_F( BitmapTest, StreamFormsRoundTripEveryPixelType )
{
	const egr_PixelType typesL[] = { egr_BIT_MASK, egr_BYTE_GRAY, egr_SHORT_555_RGB, egr_SHORT_565_RGB, egr_LONG_RGB, egr_LONG_ARGB };
	for( egr_PixelType tL : typesL )
		for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			egr_Bitmap bL;
			bL.create( tL, 5, 3, tL == egr_BYTE_GRAY ? 3 : 2 );
			// Padding is cleared because the binary form stores it and operator== compares it;
			// left undefined, it would make the bytes depend on chance.
			memset( bL.data(), 0, size_t( bL.bytesPerLine() * 3 ) );
			// The multiplication spreads the pixel number over 32 bits, and the shift keeps as
			// many top bits as the type has, so each value fits: 1 bit for a mask, all 32 for the
			// long types.
			for( int32 yL = 0; yL < 3; yL++ )
				for( int32 xL = 0; xL < 5; xL++ ) bL.pixel( xL, yL, uint32( 0x9E3779B9u * uint32( 7 * yL + xL + 1 ) ) >> ( 32 - bL.bitsPerPixel() ) );
			std::string sL = written( bL, ioL );
			// The header is five 4-byte integers, 20 bytes, followed by the full lines with their
			// padding.
			if( ioL == esm_IO_BINARY ) { EXPECT_EQ( sL.size(), size_t( 20 + 3 * bL.bytesPerLine() ) ); }
			esm_InMemStream inL( sL.data(), int64( sL.size() ), ioL );
			egr_Bitmap rL;
			rL.read( inL );
			EXPECT_EQ( rowsOf( rL ), rowsOf( bL ) ) << tL << " io " << ioL;
			EXPECT_EQ( rL.pixelType(), tL );
			EXPECT_EQ( rL.alignExp(), bL.alignExp() );
			if( ioL == esm_IO_BINARY ) { EXPECT_TRUE( rL == bL ); } // padding included
		}
}

TEST_F( BitmapTest, BinaryFormIsCheckedBeforeAllocation )
{
	// Builds a raw stream: version, width, height, pixel type and alignment exponent as 4-byte
	// integers in the machine's byte order, then extraA bytes of value 5. Nothing is checked, so
	// contradictory headers can be made.
	auto binary = []( int32 vA, int32 wA, int32 hA, int32 tA, int32 aA, int32 extraA )
	{
		std::string sL;
		for( int32 iL : { vA, wA, hA, tA, aA } ) sL.append( reinterpret_cast< const char* >( &iL ), 4 );
		sL.append( size_t( extraA ), '\x05' );
		return sL;
	};
	struct Case { std::string data; const char* text; };
	// 40000 x 40000 grey pixels are 1.6e9 bytes: that passes the size limit and is refused only
	// because 16 bytes follow, which must be noticed before memory is requested. In the third row
	// 4 * 1734672389 * 1330405234 is about 9.231e18, just above the signed 64-bit maximum of
	// 9.223e18, so a wrapped product would be negative and pass a plain upper limit. The last row
	// is one byte short of 4 x 4.
	const Case casesL[] =
	{
		{ binary( 100, 40000, 40000, 1, 2, 16 ), "the stream ends before" },
		{ binary( 100, 65536, 65536, 1, 2, 16 ), "too large" },
		{ binary( 100, 1734672389, 1330405234, 5, 2, 16 ), "too large" },  // line bytes x height beyond 64 bits
		{ binary( 100, 2000000000, 1, 5, 0, 16 ), "too large" },
		{ binary( 100, -4, 2, 1, 2, 16 ), "invalid bitmap layout" },
		{ binary( 100, 2, 2, 1, 31, 16 ), "invalid bitmap layout" },
		{ binary( 100, 2, 2, 7, 2, 16 ), "cannot read pixel array of type '7'" },
		{ binary( 101, 2, 2, 1, 2, 16 ), "higher version number" },
		{ binary( 100, 4, 4, 1, 2, 15 ), "the stream ends" },
	};
	for( const Case& cL : casesL )
	{
		esm_InMemStream inL( cL.data.data(), int64( cL.data.size() ), esm_IO_BINARY );
		egr_Bitmap bL;
		EXPECT_THAT( errorOf( [ & ] { bL.read( inL ); } ), HasSubstr( cL.text ) );
	}
	std::string goodL = binary( 100, 4, 4, 1, 2, 16 );
	esm_InMemStream okL( goodL.data(), int64( goodL.size() ), esm_IO_BINARY );
	egr_Bitmap bL;
	bL.read( okL );
	EXPECT_EQ( bL.pixel( 3, 3 ), 5u );
	// a side of 0 holds no pixels: the other side reads as 0 too (a fuzzer's 0 x 69402624 bitmap
	// took minutes to write back in text form)
	for( const std::string& emptyL : { binary( 100, 0, 69402624, 1, 2, 0 ), binary( 100, 2000000000, 0, 1, 2, 0 ) } )
	{
		esm_InMemStream inL( emptyL.data(), int64( emptyL.size() ), esm_IO_BINARY );
		egr_Bitmap eL;
		eL.read( inL );
		EXPECT_EQ( eL.width(), 0 );
		EXPECT_EQ( eL.height(), 0 );
		EXPECT_THAT( written( eL, esm_IO_ASCII ), HasSubstr( "width =              0\nheight =             0\n" ) );
	}
}

TEST_F( BitmapTest, WriteAndReadByIoType )
{
	egr_Bitmap greyL = greyBitmap( { { 1, 2 } } ), rgbL;
	rgbL.create( egr_LONG_RGB, 1, 1, 2 );
	struct Case { esm_IOType io; const egr_Bitmap* bitmap; const char* text; };
	// write chooses the format by the io type of the stream, which written passes on. The picture
	// formats also depend on the pixel type: PGM refuses the RGB bitmap and PPM the grey one, each
	// naming the type it was given.
	const Case casesL[] =
	{
		{ esm_IO_PNG, &greyL, "ert_NotImplementedError" }, { esm_IO_GIF, &greyL, "ert_NotImplementedError esm_OutStream& egr_Bitmap::write(esm_OutStream& outA ) const: GIF format is not supported yet " },
		{ esm_IO_JPG, &greyL, "ert_NotImplementedError esm_OutStream& egr_Bitmap::writeJpg( esm_OutStream& outA, int32 qualityA ) const: not implemented for given io type" },
		{ esm_IOType( 9 ), &greyL, "esm_Error egr_Bitmap::write( esm_OutStream& outA ) const:\nCreation of LZW image types is diabled" },
		{ esm_IO_BINARY_V4, &greyL, "esm_Error egr_Bitmap::write( esm_OutStream& outA ) const: unsupported io type" },
		{ esm_IO_PCX, &greyL, "esm_Error egr_Bitmap::write( esm_OutStream& outA ) const: unsupported io type" },
		{ esm_IOType( 40 ), &greyL, "esm_Error egr_Bitmap::write( esm_OutStream& outA ) const: unsupported io type" },
		{ esm_IO_PGM, &rgbL, "ert_Error esm_OutStream& egr_Bitmap::write( esm_OutStream& outA ) const: pgm format does not support writing bitmap of pixeltype 'egr_LONG_RGB'" },
		{ esm_IO_PPM, &greyL, "egr_BYTE_GRAY" },
	};
	for( const Case& cL : casesL ) EXPECT_THAT( errorOf( [ & ] { written( *cL.bitmap, cL.io ); } ), HasSubstr( cL.text ) ) << cL.io;
	esm_OutMemStream tiffL( esm_IO_TIFF );
	EXPECT_THAT( errorOf( [ & ] { greyL.writeTiff( tiffL, true ); } ),
	             HasSubstr( "esm_Error esm_OutStream& egr_Bitmap::writeTiff( esm_OutStream& outA, bool lzwCmprA ) const:\nCreation of LZW image types is diabled" ) );

	struct ReadCase { esm_IOType io; const char* text; };
	const ReadCase readL[] =
	{
		{ esm_IO_GIF, "ert_NotImplementedError esm_InStream& egr_Bitmap::read(  esm_InStream& inA ): not implemented for GIF format" },
		{ esm_IO_PNG, "ert_NotImplementedError esm_InStream& egr_Bitmap::read( esm_InStream& inA ): not implemented for PNG format" },
		{ esm_IO_JPG, "ert_NotImplementedError esm_InStream& egr_Bitmap::read(  esm_InStream& inA ): not implemented for given io type" },
		{ esm_IO_PGM, "ert_NotImplementedError esm_InStream& egr_Bitmap::read( esm_InStream& inA ): not implemented for io type esm_IO_PGM" },
		{ esm_IO_PPM, "ert_NotImplementedError esm_InStream& egr_Bitmap::read( esm_InStream& inA ): not implemented for io type esm_IO_PPM" },
	};
	// A well-formed PPM text, so the refusals below come from the io type and not from damaged
	// content. sizeof counts the closing zero byte as well.
	const char dataL[] = "P3\n1 1\n255\n0 0 0\n";
	for( const ReadCase& cL : readL )
	{
		esm_InMemStream inL( dataL, sizeof( dataL ), cL.io );
		egr_Bitmap bL;
		EXPECT_EQ( errorOf( [ & ] { bL.read( inL ); } ), cL.text );
	}
}

TEST_F( BitmapTest, BitmapObjectHasHeaderOnlyInObjectForms )
{
	egr_BitmapObj objL;
	objL.bitmap() = greyBitmap( { { 3, 4, 5 } } );
	std::string textL = written( objL, esm_IO_ASCII );
	EXPECT_THAT( textL, ::testing::StartsWith( "egr_BitmapObj" ) );
	EXPECT_THAT( textL, HasSubstr( "egr_Bitmap version = 1.00" ) );
	// Each form is read into an object created by class id alone, the way a stream of unknown
	// objects is restored. BINARY_V4 works for the wrapper, although the bare egr_Bitmap refuses
	// to write it.
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY, esm_IO_BINARY_V4 } )
	{
		esm_OutMemStream outL( ioL );
		objL.write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), ioL );
		ebs_ObjectPtr ptrL;
		ptrL.create( ebs_classId( egr_BitmapObj_ID ) );
		ptrL->read( inL );
		EXPECT_TRUE( *ptrL == objL ) << ioL;
	}
	// picture streams carry the bare file
	std::string pgmL = written( objL, esm_IO_PGM );
	// No object header precedes the picture, and exactly three pixel bytes follow although the
	// bitmap's line is padded to 4.
	EXPECT_EQ( pgmL, std::string( "P5\n#\n3 1\n255\n\x03\x04\x05" ) );

	ebs_IntObj intL( 3 );
	EXPECT_EQ( errorOf( [ & ] { objL = static_cast< const ebs_Object& >( intL ); } ),
	           "ert_Error ebs_Object& egr_BitmapObj::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_IntObj&' into 'egr_BitmapObj&'" );
	// Comparing with an object of another class is simply false, while assigning one throws.
	EXPECT_FALSE( objL == static_cast< const ebs_Object& >( intL ) );

	egr_BitmapObj copyL;
	copyL = static_cast< const ebs_Object& >( objL );
	EXPECT_TRUE( copyL == objL );
	copyL.clear();
	// clear releases the pixels but keeps the dimensions, so a width above 0 doesn't prove that
	// there is data to read.
	EXPECT_EQ( copyL.data(), nullptr );
	EXPECT_EQ( copyL.width(), 3 );
}

TEST_F( BitmapTest, AttachUsesForeignMemory )
{
	uint8 memL[ 8 ] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	egr_Bitmap bL;
	// Width 3 at exponent 2 gives lines of 4 bytes, so two lines use all 8 bytes and pixel ( 2, 1
	// ) is memL[ 1 * 4 + 2 ] = 7. Writes go straight to memL, which must outlive its use by the
	// bitmap.
	bL.attach( memL, egr_BYTE_GRAY, 3, 2, 2 );
	EXPECT_FALSE( bL.ownsData() );
	EXPECT_EQ( bL.pixel( 2, 1 ), 7u );
	bL.pixel( 0, 0, 9 );
	EXPECT_EQ( memL[ 0 ], 9 );
	// The layout is the same as the attached one, yet create must not reuse the foreign memory:
	// the 1 written next leaves memL[ 0 ] at 9.
	bL.create( egr_BYTE_GRAY, 3, 2, 2 ); // owns a buffer of its own again
	EXPECT_TRUE( bL.ownsData() );
	bL.pixel( 0, 0, 1 );
	EXPECT_EQ( memL[ 0 ], 9 );
}

TEST_F( BitmapTest, GraphicsPointerAcceptsOnlySurfaces )
{
	egr_GraphicsPtr gL;
	ebs_ObjectPtr nullL;
	// A null pointer passes the class check and leaves gL null; only an object of a class other
	// than egr_Graphics is refused.
	gL = nullL;
	EXPECT_TRUE( gL.isNull() );
	ebs_ObjectPtr intL( ert_handOver( new ebs_IntObj( 1 ) ) );
	EXPECT_EQ( errorOf( [ & ] { gL = intL; } ),
	           "ert_Error egr_GraphicsPtr& egr_GraphicsPtr::operator=( const ebs_ObjectPtr& objectPtrA ): cannot convert class 'ebs_IntObj*' to 'egr_Graphics*'" );
	ebs_ObjectPtr surfaceL( ert_handOver( new vision_test::RecordingGraphics() ) );
	gL = surfaceL;
	// gL shares ownership with surfaceL, hence two references; assigning null gives back exactly
	// one, and the surface lives on through surfaceL.
	EXPECT_EQ( surfaceL->refCount(), 2 );
	gL = nullL;
	EXPECT_EQ( surfaceL->refCount(), 1 );
}
