/*
 * Checks eim_ByteImage by pixel values, exact error texts and exact stream bytes. Small images are
 * built from literal rows or a seeded generator, passed through one operation, and turned back
 * into rows of ints for comparison. Where a result is too large to write out, a plain
 * pixel-by-pixel model in the test computes the expected image: one for rescaling, one for the
 * float warp and two for the 16.16 fixed-point warp. The models are compared for equality without
 * tolerance, so their rounding constants and order of arithmetic are part of what is tested.
 * Library setup runs once, before the first test.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egr_Bitmap.h"
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "eim_NumImages.h"
#include "eim_Resample.h"
#include "esm_MemStream.h"
#include "test_graphics.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;

namespace
{
	class ByteImageTest : public ::testing::Test
	{
	protected:
		// GoogleTest calls this once for the whole suite, not before each test, so the tests share
		// whatever state eim_init sets up and must not depend on a fresh start.
		static void SetUpTestSuite() { eim_init(); }
	};

	using Rows = std::vector< std::vector< int > >;

	// The width comes from the first row, so there must be at least one row and none may be longer
	// than the first; a shorter row would leave its last pixels unset. Values are cut to eight
	// bits, so 256 would become 0.
	eim_ByteImage imageOf( const Rows& rowsA )
	{
		eim_ByteImage iL( int32( rowsA[ 0 ].size() ), int32( rowsA.size() ), false );
		for( size_t yL = 0; yL < rowsA.size(); yL++ )
			for( size_t xL = 0; xL < rowsA[ yL ].size(); xL++ ) iL.pixel( int32( xL ), int32( yL ) ) = uint8( rowsA[ yL ][ xL ] );
		return iL;
	}

	// Pixels are widened to int so that a failed comparison prints numbers instead of characters.
	// The outer index is y, and an image of height 0 gives an empty list.
	Rows rowsOf( const eim_ByteImage& iA )
	{
		Rows rL( size_t( iA.height() ), std::vector< int >( size_t( iA.width() ) ) );
		for( int32 yL = 0; yL < iA.height(); yL++ )
			for( int32 xL = 0; xL < iA.width(); xL++ ) rL[ size_t( yL ) ][ size_t( xL ) ] = iA.pixel( xL, yL );
		return rL;
	}

	// The standard fixes the output sequence of mt19937, and the low eight bits of each number are
	// taken, so a seed names the same image on each run and platform.
	eim_ByteImage randomImage( int32 wA, int32 hA, unsigned seedA )
	{
		std::mt19937 rngL( seedA );
		eim_ByteImage iL( wA, hA, false );
		for( int32 kL = 0; kL < iL.size(); kL++ ) iL.data()[ kL ] = uint8( rngL() );
		return iL;
	}

	std::string bytesOf( esm_OutMemStream& outA )
	{
		return std::string( reinterpret_cast< const char* >( outA.data() ), size_t( outA.tellp() ) );
	}

	// Returns the packed patches without their 8-byte header. The header is a 16-bit width, a
	// 16-bit height and a 32-bit count of the bytes that follow, which is why the count is fetched
	// at offset 4 and must equal the length less 8.
	std::string patchStream( const eim_ByteImage& iA )
	{
		esm_OutMemStream outL( esm_IO_BINARY );
		iA.writeCompressed( outL, eim_4x4_PATCH );
		std::string sL = bytesOf( outL );
		int32 nL;
		memcpy( &nL, sL.data() + 4, 4 );
		EXPECT_EQ( size_t( nL ), sL.size() - 8 );
		return sL.substr( 8 );
	}

	// Takes the matrix first and the shift last, the reverse of the constructor's order. The map
	// leads from source to destination: with a shift of -2, -1, destination pixel (0, 0) shows
	// source pixel (2, 1).
	ets_Float2DAlt alt( float a11A, float a12A, float a21A, float a22A, float txA, float tyA )
	{
		return ets_Float2DAlt( ets_Float2DVec( txA, tyA ), ets_Float2DMat( a11A, a12A, a21A, a22A ) );
	}
}

TEST_F( ByteImageTest, SizesFillAndCopies )
{
	eim_ByteImage eL;
	// Filling an image without pixels has to be harmless and must not give it a size.
	eL.fill( 7 );
	EXPECT_EQ( eL.size(), 0 );
	EXPECT_EQ( eL.compressionType(), eim_4x4_PATCH );
	eim_ByteImage iL( 3, 2, true );
	EXPECT_TRUE( iL.shrinkMode() );
	iL.fill( 7 );
	EXPECT_EQ( rowsOf( iL ), ( Rows{ { 7, 7, 7 }, { 7, 7, 7 } } ) );
	EXPECT_EQ( iL.type(), 1 );
	iL.compressionType( eim_UNCOMPRESSED );
	eim_ByteImage cL( static_cast< const eim_Image& >( iL ) );
	EXPECT_TRUE( cL == static_cast< const eim_Image& >( iL ) );
	EXPECT_EQ( cL.compressionType(), eim_UNCOMPRESSED );
	// Clearing gives up the pixels and their memory but keeps the compression type, which is a
	// setting of the image and not part of its contents.
	cL.clear();
	EXPECT_EQ( cL.width(), 0 );
	EXPECT_EQ( cL.allocatedSize(), 0 );
	EXPECT_EQ( cL.compressionType(), eim_UNCOMPRESSED );
	// 65536 x 65536 is 2 to the power 32, which wraps to 0 in 32 bits, so a check made on the
	// wrapped product would accept it as an empty image.
	EXPECT_THAT( errorOf( [ & ] { cL.size( 65536, 65536 ); } ), HasSubstr( "invalid image size 65536 x 65536" ) );
	EXPECT_THAT( errorOf( [ & ] { cL.size( -1, 5 ); } ), HasSubstr( "invalid image size" ) );

	ebs_IntObj intL( 2 );
	EXPECT_EQ( errorOf( [ & ] { iL = static_cast< const ebs_Object& >( intL ); } ),
	           "ert_Error ebs_Object& eim_ByteImage::operator=( const ebs_Object& objectA ):\ncannot convert ebs_IntObj into eim_ByteImage" );
}

TEST_F( ByteImageTest, ArithmeticWrapsAround )
{
	struct Case { int p, q; int sum, difference, product; };
	// Results are kept modulo 256: 100 + 200 = 300 gives 44, 100 - 200 = -100 gives 156, and 100 *
	// 200 = 20000 = 78 * 256 + 32 gives 32.
	const Case casesL[] = { { 100, 200, 44, 156, 32 }, { 0, 0, 0, 0, 0 }, { 255, 1, 0, 254, 255 }, { 16, 16, 32, 0, 0 } };
	for( const Case& cL : casesL )
	{
		eim_ByteImage aL = imageOf( { { cL.p } } ), bL = imageOf( { { cL.q } } );
		// The operators change their left side, so each one gets its own copy of the first
		// operand.
		eim_ByteImage sL( aL ), dL( aL ), mL( aL );
		sL += bL;
		dL -= bL;
		mL *= bL;
		EXPECT_EQ( sL.data()[ 0 ], cL.sum );
		EXPECT_EQ( dL.data()[ 0 ], cL.difference );
		EXPECT_EQ( mL.data()[ 0 ], cL.product );
	}
	eim_ByteImage aL( 2, 2, false ), bL( 2, 1, false );
	EXPECT_EQ( errorOf( [ & ] { aL -= bL; } ), "ert_RangeError eim_Image& eim_ByteImage::operator-=( const eim_Image& imageA ): sizes do not fit" );
}

TEST_F( ByteImageTest, SectionCopiesReplicateEdges )
{
	eim_ByteImage srcL = imageOf( { { 9, 8, 7, 6 }, { 5, 4, 3, 2 }, { 1, 2, 3, 4 }, { 50, 60, 70, 80 } } );
	eim_ByteImage dL;
	// The right and bottom bounds are exclusive, so columns -1, 0 and 1 of row 0 are asked for.
	// Column -1 repeats column 0, giving 9, 9, 8, and the destination takes the size of the
	// section.
	dL.copy( srcL, ets_IntRect( -1, 0, 2, 1 ) );
	EXPECT_EQ( rowsOf( dL ), ( Rows{ { 9, 9, 8 } } ) );
	// Columns 4 and 5 repeat column 3, and row 4 repeats row 3, so both directions run past the
	// source at the same time.
	dL.copy( srcL, ets_IntRect( 3, 2, 6, 5 ) );
	EXPECT_EQ( rowsOf( dL ), ( Rows{ { 4, 4, 4 }, { 80, 80, 80 }, { 80, 80, 80 } } ) );

	eim_ByteImage tL( 4, 4, false );
	tL.fill( 0 );
	// With a target position the destination keeps its size and the copy is clipped to it. At -2,
	// -2 the first two source columns and rows fall outside, so pixel (0, 0) receives source pixel
	// (2, 2), which is 3, and pixels not covered keep their zeros.
	tL.copy( -2, -2, srcL, ets_IntRect( 0, 0, 4, 4 ) );
	EXPECT_EQ( rowsOf( tL ), ( Rows{ { 3, 4, 0, 0 }, { 70, 80, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } ) );
	tL.copy( ets_Int2DVec( 3, 3 ), srcL );
	EXPECT_EQ( tL.pixel( 3, 3 ), 9 );
	// Source and target overlap by one pixel. Row 0 holds 3, 4, 0, 0 and must become 3, 3, 4, 0; a
	// plain left-to-right copy would read the 3 it had just written and give 3, 3, 3, 0.
	tL.copy( 1, 0, tL, ets_IntRect( 0, 0, 2, 1 ) ); // from itself
	EXPECT_EQ( rowsOf( tL )[ 0 ], ( std::vector< int >{ 3, 3, 4, 0 } ) );
	// The form without a target position resizes the destination to the section, so it refuses an
	// image as its own source.
	EXPECT_THAT( errorOf( [ & ] { tL.copy( tL, ets_IntRect( 0, 0, 1, 1 ) ); } ), HasSubstr( "destination and source is the same image" ) );
}

TEST_F( ByteImageTest, RescaleHalvesThenInterpolates )
{
	eim_ByteImage srcL( 8, 8, false );
	// The values differ along both axes, so swapped axes would show, and the largest, 77, fits a
	// byte.
	for( int32 yL = 0; yL < 8; yL++ )
		for( int32 xL = 0; xL < 8; xL++ ) srcL.pixel( xL, yL ) = uint8( 10 * xL + yL );
	eim_ByteImage dL;
	ets_IntRect rL = dL.rescale( srcL, 4, 4 );
	EXPECT_EQ( rL.vecMax.x, 8 );
	// one halving per axis: rounded pair means of pair means
	for( int32 yL = 0; yL < 4; yL++ )
		for( int32 xL = 0; xL < 4; xL++ )
		{
			// Rounding happens twice, and the order matters for exact results. For target pixel
			// (0, 0), row 0 gives (0 + 10 + 1) >> 1 = 5, row 1 gives (1 + 11 + 1) >> 1 = 6, and
			// together they give (5 + 6 + 1) >> 1 = 6.
			int32 r0L = ( srcL.pixel( 2 * xL, 2 * yL ) + srcL.pixel( 2 * xL + 1, 2 * yL ) + 1 ) >> 1;
			int32 r1L = ( srcL.pixel( 2 * xL, 2 * yL + 1 ) + srcL.pixel( 2 * xL + 1, 2 * yL + 1 ) + 1 ) >> 1;
			EXPECT_EQ( dL.pixel( xL, yL ), ( r0L + r1L + 1 ) >> 1 );
		}

	// Halving nine columns leaves four pairs and one column over. The returned rectangle reports
	// the part of the source really used, so its right bound is 8 and not 9.
	eim_ByteImage nineL( 9, 8, false );
	nineL.fill( 3 );
	ets_IntRect r9L = dL.rescale( nineL, 4, 4 );
	EXPECT_EQ( std::vector< int >( { r9L.vecMin.x, r9L.vecMin.y, r9L.vecMax.x, r9L.vecMax.y } ), std::vector< int >( { 0, 0, 8, 8 } ) );
	EXPECT_EQ( dL.width(), 4 );

	// enlarging: corners meet
	dL.rescale( imageOf( { { 0, 100, 200 } } ), 5, 1 );
	// First and last target pixels sit on the first and last source pixels, so the step is (3 - 1)
	// / (5 - 1) = 0.5 and the odd target pixels are means of two neighbours.
	EXPECT_EQ( rowsOf( dL ), ( Rows{ { 0, 50, 100, 150, 200 } } ) );
	// an empty section gives zeros, a zero target size an empty image
	dL.rescale( srcL, ets_IntRect( 2, 2, 2, 5 ), 3, 2 );
	EXPECT_EQ( rowsOf( dL ), ( Rows{ { 0, 0, 0 }, { 0, 0, 0 } } ) );
	dL.rescale( srcL, 0, 3 );
	EXPECT_EQ( dL.size(), 0 );
}

namespace
{
	struct BlendCase { int32 sw, sh, w, h; };

	/** the pixels of a rescale of a random swA x shA image that differ from blending each
	 *  target pixel from its two source columns and rows: h = ( 1 - ax ) p0 + ax p1 per
	 *  source row, then h1 ay + h0 ( 1 - ay ), toward zero */
	int32 pixelsOffThePixelByPixelBlend( const BlendCase& cA, std::mt19937& rngA )
	{
		// The generator is handed in by reference and runs on from case to case, so adding,
		// removing or reordering cases changes the pixels of those that follow.
		eim_ByteImage srcL( cA.sw, cA.sh, false );
		for( int32 iL = 0; iL < cA.sw * cA.sh; iL++ ) srcL.data()[ iL ] = uint8( rngA() );
		eim_ByteImage dL;
		dL.rescale( srcL, cA.w, cA.h );
		// A result of the wrong size counts as wholly wrong, and returning here keeps the loops
		// below from reading outside it.
		if( dL.width() != cA.w || dL.height() != cA.h ) return cA.w * cA.h;
		// Source positions and weights are taken from eim_axisSamples; what the model works out
		// for itself is the blend of the four pixels.
		const std::vector< eim_AxisSample > colsL = eim_axisSamples( cA.w, cA.sw ), rowsL = eim_axisSamples( cA.h, cA.sh );
		int32 wrongL = 0;
		for( int32 yL = 0; yL < cA.h; yL++ )
			for( int32 xL = 0; xL < cA.w; xL++ )
			{
				const eim_AxisSample& cxL = colsL[ size_t( xL ) ];
				const eim_AxisSample& cyL = rowsL[ size_t( yL ) ];
				auto hL = [ & ]( int32 rA ) { return ( 1.0f - cxL.a ) * float( srcL.pixel( cxL.i0, rA ) ) + cxL.a * float( srcL.pixel( cxL.i1, rA ) ); };
				// The result is compared for equality, so the sum keeps exactly this order of
				// float operations: another order can differ in the last bit and, next to a whole
				// number, change the byte. The conversion cuts the fraction off, so 127.5 becomes
				// 127.
				const uint8 wantL = uint8( uint32( hL( cyL.i1 ) * cyL.a + hL( cyL.i0 ) * ( 1.0f - cyL.a ) ) );
				wrongL += dL.pixel( xL, yL ) != wantL;
			}
		return wrongL;
	}
}

TEST_F( ByteImageTest, EnlargingMatchesThePixelByPixelBlend )
{
	// Enlarging (no halving): widths around the eight- and 32-pixel batches and the row's last
	// bytes; eight target columns read at most eight source columns here
	std::mt19937 rngL( 7 );
	// The target widths include 31 and 33, on either side of 32, and widths such as 37, 65 and 101
	// that leave a remainder after whole batches. A source one pixel wide has no second column to
	// blend with.
	for( const BlendCase& cL : { BlendCase{ 128, 128, 512, 512 }, BlendCase{ 5, 3, 37, 9 }, BlendCase{ 9, 7, 31, 33 }, BlendCase{ 33, 2, 200, 65 },
	                             BlendCase{ 1, 4, 3, 4 }, BlendCase{ 64, 64, 65, 640 }, BlendCase{ 2, 2, 8, 8 }, BlendCase{ 100, 3, 101, 3 } } )
		EXPECT_EQ( pixelsOffThePixelByPixelBlend( cL, rngL ), 0 ) << cL.sw << "x" << cL.sh << " to " << cL.w << "x" << cL.h;
}

TEST_F( ByteImageTest, ReducingByLessThanHalfMatchesThePixelByPixelBlend )
{
	// Reductions by less than half are blended without halving: eight target columns then read
	// up to 16 source columns, or more as the step nears two, the last ones the row's last
	std::mt19937 rngL( 11 );
	// Each case stays below a factor of two on both axes; 1000 to 501, about 1.996, comes closest.
	// At two or more the image would first be halved, and the model, which blends straight from
	// the source, would no longer apply.
	for( const BlendCase& cL : { BlendCase{ 200, 50, 150, 40 }, BlendCase{ 31, 9, 17, 5 }, BlendCase{ 256, 256, 150, 130 }, BlendCase{ 199, 3, 100, 2 },
	                             BlendCase{ 17, 17, 9, 16 }, BlendCase{ 1000, 3, 501, 2 }, BlendCase{ 64, 8, 63, 8 } } )
		EXPECT_EQ( pixelsOffThePixelByPixelBlend( cL, rngL ), 0 ) << cL.sw << "x" << cL.sh << " to " << cL.w << "x" << cL.h;
}

TEST_F( ByteImageTest, RescaleTakesAFloatSourceAsItsTruncatedBytes )
{
	eim_FloatImage floatL;
	floatL.size( 9, 6 );
	eim_ByteImage bytesL( 9, 6, false );
	for( int32 iL = 0; iL < 54; iL++ )
	{
		// The fraction of 0.75 separates cutting off from rounding: 212.75 has to count as 212,
		// where rounding would give 213. The largest value still fits a byte, so no clamping is
		// involved.
		floatL.data()[ iL ] = float( iL * 4 ) + 0.75f;
		bytesL.data()[ iL ] = uint8( iL * 4 );
	}
	struct Case { ets_IntRect section; int32 w, h; };
	// The first section is halved on both axes, the second is reduced in width but enlarged in
	// height, and the third starts two columns left of the source, so edge repetition is also
	// compared for float pixels.
	for( const Case& cL : { Case{ ets_IntRect( 0, 0, 9, 6 ), 4, 3 }, Case{ ets_IntRect( 1, 1, 8, 5 ), 5, 7 }, Case{ ets_IntRect( -2, 0, 6, 6 ), 3, 3 } } )
	{
		eim_ByteImage fromFloatL, fromBytesL;
		ets_IntRect rfL = fromFloatL.rescale( floatL, cL.section, cL.w, cL.h );
		ets_IntRect rbL = fromBytesL.rescale( bytesL, cL.section, cL.w, cL.h );
		EXPECT_EQ( rowsOf( fromFloatL ), rowsOf( fromBytesL ) ) << cL.w << "x" << cL.h;
		EXPECT_EQ( rfL.vecMax.x, rbL.vecMax.x );
		EXPECT_EQ( rfL.vecMax.y, rbL.vecMax.y );
	}
	eim_IntImage intsL;
	intsL.size( 2, 2 );
	eim_ByteImage dL;
	EXPECT_THAT( errorOf( [ & ] { dL.rescale( intsL, 1, 1 ); } ), HasSubstr( "cannot copy from 'eim_IntImage'" ) );
	// an empty section needs no pixels of the source
	dL.rescale( intsL, ets_IntRect( 1, 1, 1, 2 ), 2, 1 );
	EXPECT_EQ( rowsOf( dL ), ( Rows{ { 0, 0 } } ) );
}

TEST_F( ByteImageTest, MirrorsRotationAndFloatWarp )
{
	eim_ByteImage iL = imageOf( { { 1, 2, 3 } } );
	iL.mirrorX();
	EXPECT_EQ( rowsOf( iL ), ( Rows{ { 3, 2, 1 } } ) );
	// mirrorY swaps rows, so a single row stays as it is.
	iL.mirrorY();
	EXPECT_EQ( rowsOf( iL ), ( Rows{ { 3, 2, 1 } } ) );
	eim_ByteImage tL = imageOf( { { 1, 2 }, { 3, 4 }, { 5, 6 } } );
	tL.mirrorY();
	EXPECT_EQ( rowsOf( tL ), ( Rows{ { 5, 6 }, { 3, 4 }, { 1, 2 } } ) );

	eim_ByteImage srcL = randomImage( 7, 5, 3 ), rL;
	rL.rotate( srcL, 0.0f, 3, 2 );
	EXPECT_EQ( rowsOf( rL ), rowsOf( srcL ) );
	rL.rotate( rL, 0.0f, ets_Int2DVec( 30, -4 ) ); // in place, clamped centre
	EXPECT_EQ( rowsOf( rL ), rowsOf( srcL ) );

	eim_ByteImage wL;
	wL.warp( srcL, alt( 1, 0, 0, 1, 0, 0 ), 7, 5 );
	EXPECT_EQ( rowsOf( wL ), rowsOf( srcL ) );
	// The result has the requested size of 3 x 2, not the size of the source, and starts at source
	// pixel (2, 1) because the map moves the source by -2, -1.
	wL.warp( srcL, alt( 1, 0, 0, 1, -2, -1 ), 3, 2 ); // a shifted window
	EXPECT_EQ( rowsOf( wL ), ( Rows{ { srcL.pixel( 2, 1 ), srcL.pixel( 3, 1 ), srcL.pixel( 4, 1 ) }, { srcL.pixel( 2, 2 ), srcL.pixel( 3, 2 ), srcL.pixel( 4, 2 ) } } ) );
	eim_ByteImage emptyL;
	wL.warp( emptyL, alt( 1, 0, 0, 1, 0, 0 ), 2, 2 );
	EXPECT_EQ( rowsOf( wL ), ( Rows{ { 0, 0 }, { 0, 0 } } ) );
	eim_ByteImage halfL;
	// Destination column x reads source position x - 0.5. Column 0 falls at -0.5 and takes the
	// edge value 0; column 1 falls halfway between 0 and 100 and becomes 50.
	halfL.warp( imageOf( { { 0, 100 }, { 0, 100 } } ), alt( 1, 0, 0, 1, 0.5f, 0 ), 2, 2 );
	EXPECT_EQ( rowsOf( halfL ), ( Rows{ { 0, 50 }, { 0, 50 } } ) );

	ets_Float2DAlt identityL = alt( 1, 0, 0, 1, 0, 0 );
	eim_ByteImage invL;
	invL.warpInverse( srcL, identityL, 7, 5 );
	EXPECT_EQ( rowsOf( invL ), rowsOf( srcL ) );
}

TEST_F( ByteImageTest, FixedPointWarp )
{
	eim_ByteImage srcL = randomImage( 16, 12, 7 ), dL;
	ebs_ByteArr bufL;
	eim_warpByteImage( dL, srcL, alt( 1, 0, 0, 1, 0, 0 ), 16, 12, bufL, 0.0f, true );
	EXPECT_EQ( rowsOf( dL ), rowsOf( srcL ) );
	eim_warpByteImage( dL, srcL, alt( 1, 0, 0, 1, 0, 0 ), 16, 12, bufL, 0.0f, false );
	EXPECT_EQ( rowsOf( dL ), rowsOf( srcL ) );
	// A matrix of zeros has no inverse, so no destination pixel can be traced back to the source.
	// The expected result is a black image of the requested size, not an error.
	eim_warpByteImage( dL, srcL, alt( 0, 0, 0, 0, 3, 3 ), 5, 4, 0.0f, true );
	EXPECT_EQ( rowsOf( dL ), Rows( 4, std::vector< int >( 5, 0 ) ) );

	// in place
	eim_ByteImage inPlaceL( srcL );
	// Source and destination are the same object while the width shrinks from 16 to 15, so the
	// check compares with the untouched srcL.
	eim_warpByteImage( inPlaceL, inPlaceL, alt( 1, 0, 0, 1, -1, 0 ), 15, 12, bufL, 0.0f, true );
	EXPECT_EQ( inPlaceL.pixel( 0, 5 ), srcL.pixel( 1, 5 ) );

	// half a pixel to the right: the means of neighbours, column 0 clamped
	eim_ByteImage rowL = imageOf( { { 10, 20, 41, 0 }, { 10, 20, 41, 0 } } );
	eim_warpByteImage( dL, rowL, alt( 1, 0, 0, 1, 0.5f, 0 ), 4, 2, 0.0f, true );
	// Halves round up here: (20 + 41) / 2 = 30.5 gives 31 and (41 + 0) / 2 = 20.5 gives 21. The
	// float warp's model rounds with lrint, which in the default mode takes such ties to the even
	// number, 30 and 20.
	EXPECT_EQ( rowsOf( dL )[ 0 ], ( std::vector< int >{ 10, 15, 31, 21 } ) );
}

namespace
{
	/** the float warp pixel by pixel: u and v from the inverse map, advanced by one addition a
	 *  pixel along each row; the four neighbours blended where they all lie inside, a blend along
	 *  the edge row or column, the corner pixel beyond both; rounded to nearest */
	Rows floatWarpModel( const eim_ByteImage& srcA, const ets_Float2DAlt& altA, int32 wA, int32 hA )
	{
		ets_Float2DAlt invL( altA );
		invL.invert();
		const ets_Float2DMat& mL = invL.mat;
		const int32 swL = srcA.width(), shL = srcA.height();
		auto pL = [ & ]( int32 xA, int32 yA ) { return float( srcA.pixel( xA, yA ) ); };
		Rows outL( size_t( hA ), std::vector< int >( size_t( wA ), 0 ) );
		for( int32 yL = 0; yL < hA; yL++ )
		{
			// Each row starts from a fresh product, while along the row the steps are added up.
			// The float rounding errors gathered this way are part of the expected result, so
			// computing u as start + a11 * x would not be equivalent.
			float uL = invL.vec.x + mL.a12 * float( yL ), vL = invL.vec.y + mL.a22 * float( yL );
			for( int32 xL = 0; xL < wA; xL++, uL += mL.a11, vL += mL.a21 )
			{
				const float uvL[ 2 ] = { uL, vL };
				// Works as a floor made from rounding to nearest: 2.7 - 0.49999 rounds to 2, and
				// -0.5 gives -1. Subtracting a full 0.5 would turn 3.0 into the tie 2.5, which
				// rounds to the even 2. Just below a whole number the index may already be the
				// next one, with a very slightly negative weight.
				const int32 ixL = int32( std::lrint( uvL[ 0 ] - 0.49999f ) ), iyL = int32( std::lrint( uvL[ 1 ] - 0.49999f ) );
				const float axL = uvL[ 0 ] - float( ixL ), ayL = uvL[ 1 ] - float( iyL );
				// Inside means that the right or lower neighbour exists too, so the last column
				// and row already belong to the edge cases. In a source one pixel wide or high
				// that direction is never inside.
				const bool xInL = ixL >= 0 && ixL < swL - 1, yInL = iyL >= 0 && iyL < shL - 1;
				float oL;
				if( !yInL )
				{
					const int32 rL = iyL < 0 ? 0 : shL - 1;
					oL = xInL ? ( 1.0f - axL ) * pL( ixL, rL ) + axL * pL( ixL + 1, rL ) : pL( ixL < 0 ? 0 : swL - 1, rL );
				}
				else if( !xInL )
				{
					const int32 cL = ixL < 0 ? 0 : swL - 1;
					oL = ( 1.0f - ayL ) * pL( cL, iyL ) + ayL * pL( cL, iyL + 1 );
				}
				else
				{
					const float lowL = ( 1.0f - axL ) * pL( ixL, iyL + 1 ) + axL * pL( ixL + 1, iyL + 1 );
					const float highL = ( 1.0f - axL ) * pL( ixL, iyL ) + axL * pL( ixL + 1, iyL );
					oL = lowL * ayL + highL * ( 1.0f - ayL );
				}
				outL[ size_t( yL ) ][ size_t( xL ) ] = int( std::lrint( oL ) );
			}
		}
		return outL;
	}
}

// turns, scales, mirrors and shifts that leave the source on every side, over heights that
// are and are not multiples of eight rows and sources whose last row is met
TEST_F( ByteImageTest, FloatWarpMatchesThePixelByPixelSampling )
{
	// The one-column and the one-row image have no place where four neighbours exist, so their
	// pixels come from the edge and corner branches alone.
	const eim_ByteImage srcL = randomImage( 37, 29, 11 ), thinL = randomImage( 1, 9, 4 ), flatL = randomImage( 12, 1, 5 );
	const double turnL = 0.5235987755982988; // 30 degrees
	const float cosL = float( std::cos( turnL ) ), sinL = float( std::sin( turnL ) );
	// The mirrored cases need a shift of size minus one to land in view: with x' = 36 - x, the 37
	// columns map onto 0 to 36. The shift by -60 makes the destination read source columns 60 to
	// 96, beyond the last one, 36, so the result consists of right-edge values.
	const struct
	{
		const eim_ByteImage* src;
		ets_Float2DAlt alt;
		int32 w, h;
	} casesL[] = { { &srcL, alt( 1, 0, 0, 1, 0.5f, 0.25f ), 37, 29 },
	               { &srcL, alt( cosL, -sinL, sinL, cosL, 12.0f, -6.0f ), 41, 33 },
	               { &srcL, alt( 0.7f, 0, 0, 0.7f, 3.3f, 1.1f ), 30, 24 },
	               { &srcL, alt( 1.9f, 0.2f, -0.1f, 1.7f, -20.0f, -9.0f ), 64, 40 },
	               { &srcL, alt( -1, 0, 0, 1, 36.0f, 0 ), 37, 29 },
	               { &srcL, alt( 1, 0, 0, -1, 0, 28.0f ), 37, 29 },
	               { &srcL, alt( 0, 1, -1, 0, 28.0f, 0 ), 29, 37 },
	               { &srcL, alt( 1, 0, 0, 1, -60.0f, 0 ), 37, 29 },
	               { &srcL, alt( 1, 0, 0, 1, 0.3f, 0.6f ), 40, 32 },             // the last rows and columns met
	               { &srcL, alt( 1e-9f, 0, 0, 1e-9f, 0, 0 ), 16, 16 },           // far beyond every side
	               { &thinL, alt( 0.9f, 0, 0, 0.9f, 0.2f, 0.1f ), 5, 16 },
	               { &flatL, alt( 0.9f, 0, 0, 0.9f, 0.2f, 0.1f ), 16, 8 } };
	for( const auto& cL : casesL )
	{
		eim_ByteImage dL;
		dL.warp( *cL.src, cL.alt, cL.w, cL.h );
		EXPECT_EQ( rowsOf( dL ), floatWarpModel( *cL.src, cL.alt, cL.w, cL.h ) ) << cL.alt.mat.a11 << " " << cL.alt.mat.a12 << " " << cL.alt.vec.x;
	}
}

namespace
{
	/** the 16.16 bilinear warp pixel by pixel, each pixel with its edge cases: the inverse map's
	 *  coefficients in 16.16, the four neighbours where they all lie inside, a blend along the
	 *  edge row or column, the corner pixel beyond both */
	Rows bilinearWarpModel( const eim_ByteImage& srcA, const ets_Float2DAlt& altA, int32 wA, int32 hA )
	{
		ets_Float2DAlt invL( altA );
		invL.invert();
		// Turns a coefficient into 16.16, so 0.5 becomes 32768 and 1 becomes 65536. Values beyond
		// the 32-bit range are held at its ends, and the result is widened to 64 bits so that the
		// products with x and y below cannot overflow.
		auto fixedL = []( float vA ) { return int64( ebs_saturateTruncated( double( vA ) * 65536.0 + 0.5, INT32_MIN, INT32_MAX ) ); };
		const int64 aL = fixedL( invL.mat.a11 ), bL = fixedL( invL.mat.a12 ), cL = fixedL( invL.mat.a21 ), dL = fixedL( invL.mat.a22 );
		const int64 txL = fixedL( invL.vec.x ), tyL = fixedL( invL.vec.y );
		const int32 swL = srcA.width(), shL = srcA.height();
		auto pL = [ & ]( int64 xA, int64 yA ) { return uint32( srcA.pixel( int32( xA ), int32( yA ) ) ); };
		Rows outL( size_t( hA ), std::vector< int >( size_t( wA ), 0 ) );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				// In whole numbers a product equals the repeated sum exactly, so unlike the float
				// model this one may compute each position directly.
				const int64 uL = txL + bL * yL + aL * xL, vL = tyL + dL * yL + cL * xL;
				// The shift rounds toward minus infinity, which keeps the fraction non-negative:
				// -0.5 is -32768 and gives index -1 with fraction 32768. A division by 65536 would
				// give index 0 and hide that the pixel lies left of the source.
				const int64 ixL = uL >> 16, iyL = vL >> 16;
				const uint32 fxL = uint32( uL & 0xFFFF ), fyL = uint32( vL & 0xFFFF );
				const bool xInL = ixL >= 0 && ixL < swL - 1, yInL = iyL >= 0 && iyL < shL - 1;
				int& oL = outL[ size_t( yL ) ][ size_t( xL ) ];
				if( xInL && yInL )
				{
					// Shifting by 12 keeps four extra bits for the second blend and leaves room in
					// 32 bits: at most 4080 * 65536 there. With 10 and 20 at half weight the row
					// gives (983040 + 2048) >> 12 = 240, which is 15 * 16; the final shift by 20
					// takes the 16 out again. The added constants are half of each divisor.
					const uint32 topL = ( fxL * pL( ixL + 1, iyL ) + ( 65536 - fxL ) * pL( ixL, iyL ) + 0x800 ) >> 12;
					const uint32 botL = ( fxL * pL( ixL + 1, iyL + 1 ) + ( 65536 - fxL ) * pL( ixL, iyL + 1 ) + 0x800 ) >> 12;
					oL = int( ( fyL * botL + ( 65536 - fyL ) * topL + 0x80000 ) >> 20 );
				}
				else if( !yInL )
				{
					const int64 rL = iyL < 0 ? 0 : shL - 1;
					// Along an edge a single blend is left, so it rounds once: 20 and 41 at half
					// weight give (1998848 + 32768) >> 16 = 31.
					oL = xInL ? int( ( fxL * pL( ixL + 1, rL ) + ( 65536 - fxL ) * pL( ixL, rL ) + 0x8000 ) >> 16 ) : int( pL( ixL < 0 ? 0 : swL - 1, rL ) );
				}
				else
				{
					const int64 colL = ixL < 0 ? 0 : swL - 1;
					oL = int( ( fyL * pL( colL, iyL + 1 ) + ( 65536 - fyL ) * pL( colL, iyL ) + 0x8000 ) >> 16 );
				}
			}
		return outL;
	}
}

// turns, scales, mirrors and shifts that leave the source on every side: the rows' inside
// stretches and their edges give the pixel-by-pixel values
TEST_F( ByteImageTest, FixedPointWarpMatchesThePixelByPixelSampling )
{
	const eim_ByteImage srcL = randomImage( 37, 29, 11 );
	const double turnL = 0.5235987755982988; // 30 degrees
	const float cosL = float( std::cos( turnL ) ), sinL = float( std::sin( turnL ) );
	const struct
	{
		ets_Float2DAlt alt;
		int32 w, h;
	} casesL[] = { { alt( 1, 0, 0, 1, 0.5f, 0.25f ), 37, 29 },
	               { alt( cosL, -sinL, sinL, cosL, 12.0f, -6.0f ), 41, 33 },
	               { alt( 0.7f, 0, 0, 0.7f, 3.3f, 1.1f ), 30, 24 },
	               { alt( 1.9f, 0.2f, -0.1f, 1.7f, -20.0f, -9.0f ), 64, 40 },
	               { alt( -1, 0, 0, 1, 36.0f, 0 ), 37, 29 },
	               { alt( 1, 0, 0, -1, 0, 28.0f ), 37, 29 },
	               { alt( 0, 1, -1, 0, 28.0f, 0 ), 29, 37 },
	               { alt( 1, 0, 0, 1, -60.0f, 0 ), 37, 29 } };
	// One buffer serves cases of different sizes, so what an earlier warp left in it must not
	// influence a later one.
	ebs_ByteArr bufL;
	for( const auto& cL : casesL )
	{
		eim_ByteImage dL;
		eim_warpByteImage( dL, srcL, cL.alt, cL.w, cL.h, bufL, 0.0f, true );
		EXPECT_EQ( rowsOf( dL ), bilinearWarpModel( srcL, cL.alt, cL.w, cL.h ) ) << cL.alt.mat.a11 << " " << cL.alt.mat.a12 << " " << cL.alt.vec.x;
	}
}

namespace
{
	/** an independent model of the reduced warp: box halvings, then the 16.16 bilinear sampling */
	Rows reducedWarpModel( const eim_ByteImage& srcA, float scaleA, int32 wA, int32 hA, float maxStepA )
	{
		ets_Float2DAlt invL( ets_Float2DVec( 0, 0 ), ets_Float2DMat( scaleA, 0, 0, scaleA ) );
		invL.invert();
		int64 aL = int32( double( invL.mat.a11 ) * 65536.0 + 0.5 ), dL = aL;
		// Counts the halvings needed until one destination step covers no more than maxStepA
		// source pixels. Scale 0.25 has step 262144, which two halvings bring to 65536, exactly 1.
		// Scale 0.3 starts at 218453 and also needs two, since 109226 is still above the limit; it
		// ends at 54613.
		int32 nL = 0;
		while( ( aL >> nL ) > int64( maxStepA * 65536.0f ) ) nL++;
		// the destination corners cover the whole source here
		int32 bwL = srcA.width(), bhL = srcA.height();
		// Copied into ints so that the sum of four pixels, up to 1020, does not wrap.
		std::vector< int > pL( srcA.data(), srcA.data() + srcA.size() );
		for( int32 kL = 0; kL < nL; kL++ )
		{
			std::vector< int > qL;
			// Four pixels are averaged with one rounding, unlike rescale, which rounds pairs and
			// then pairs of pairs: 0, 1 over 0, 0 gives (1 + 2) >> 2 = 0 here and 1 there. An odd
			// last row or column would be dropped.
			for( int32 yL = 0; yL < bhL / 2; yL++ )
				for( int32 xL = 0; xL < bwL / 2; xL++ )
					qL.push_back( ( pL[ size_t( 2 * yL * bwL + 2 * xL ) ] + pL[ size_t( 2 * yL * bwL + 2 * xL + 1 ) ] +
					                pL[ size_t( ( 2 * yL + 1 ) * bwL + 2 * xL ) ] + pL[ size_t( ( 2 * yL + 1 ) * bwL + 2 * xL + 1 ) ] + 2 ) >> 2 );
			pL = qL;
			bwL /= 2;
			bhL /= 2;
		}
		// The image is now smaller by the same power of two, so the steps must shrink with it to
		// point at the same places.
		aL >>= nL;
		dL >>= nL;
		Rows rL( size_t( hA ), std::vector< int >( size_t( wA ), 0 ) );
		auto p = [ & ]( int64 xA, int64 yA ) { return int64( pL[ size_t( yA * bwL + xA ) ] ); };
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				int64 uL = aL * xL, vL = dL * yL;
				int64 ixL = uL >> 16, iyL = vL >> 16, fxL = uL & 0xFFFF, fyL = vL & 0xFFFF;
				// Clamping is needed only to the right and below, since the scale is positive and
				// there is no shift, so positions never become negative.
				int64 cxL = std::min< int64 >( ixL, bwL - 1 ), cyL = std::min< int64 >( iyL, bhL - 1 );
				int64 vOut;
				if( ixL < bwL - 1 && iyL < bhL - 1 )
				{
					int64 topL = ( fxL * p( ixL + 1, iyL ) + ( 65536 - fxL ) * p( ixL, iyL ) + 0x800 ) >> 12;
					int64 botL = ( fxL * p( ixL + 1, iyL + 1 ) + ( 65536 - fxL ) * p( ixL, iyL + 1 ) + 0x800 ) >> 12;
					vOut = ( fyL * botL + ( 65536 - fyL ) * topL + 0x80000 ) >> 20;
				}
				else if( iyL >= bhL - 1 )
					vOut = ixL < bwL - 1 ? ( fxL * p( ixL + 1, cyL ) + ( 65536 - fxL ) * p( ixL, cyL ) + 0x8000 ) >> 16 : p( cxL, cyL );
				else
					vOut = ( fyL * p( cxL, iyL + 1 ) + ( 65536 - fyL ) * p( cxL, iyL ) + 0x8000 ) >> 16;
				rL[ size_t( yL ) ][ size_t( xL ) ] = int( vOut );
			}
		return rL;
	}
}

TEST_F( ByteImageTest, FixedPointWarpReducesLargeShrinks )
{
	eim_ByteImage srcL = randomImage( 64, 48, 11 ), dL;
	ebs_ByteArr bufL;
	for( float scaleL : { 0.25f, 0.3f, 0.125f } )
	{
		int32 wL = int32( 64 * scaleL ), hL = int32( 48 * scaleL );
		// The 1.0f is the largest step allowed before the source is reduced and has to agree with
		// the limit passed to the model below.
		eim_warpByteImage( dL, srcL, alt( scaleL, 0, 0, scaleL, 0, 0 ), wL, hL, bufL, 1.0f, true );
		EXPECT_EQ( rowsOf( dL ), reducedWarpModel( srcL, scaleL, wL, hL, 1.0f ) ) << scaleL;
	}
	// without the reduction the same shrink samples the full image
	eim_warpByteImage( dL, srcL, alt( 0.25f, 0, 0, 0.25f, 0, 0 ), 16, 12, bufL, 0.0f, false );
	EXPECT_EQ( dL.pixel( 3, 2 ), srcL.pixel( 12, 8 ) );
}

TEST_F( ByteImageTest, PatchCodecExamples )
{
	struct Case { Rows rows; std::string stream; };
	// A patch is written as its bit depth, its smallest value and then the differences from it,
	// highest bit first. For 5, 6, 7 the differences 0, 1, 2 need two bits each, and 00 01 10
	// filled up with zeros makes 0x18. A flat patch has depth 0 and no difference bytes. The
	// lengths are given explicitly because the streams contain zero bytes.
	const Case casesL[] =
	{
		{ { { 10, 12, 11, 10 }, { 13, 15, 16, 17 }, { 10, 10, 10, 10 }, { 11, 12, 13, 14 } }, std::string( "\x03\x0A\x08\x87\x77\x00\x02\x9C", 8 ) },
		{ { { 5, 6, 7 } }, std::string( "\x02\x05\x18", 3 ) },
		{ { { 9, 9, 9, 9 }, { 9, 9, 9, 9 }, { 9, 9, 9, 9 }, { 9, 9, 9, 9 } }, std::string( "\x00\x09", 2 ) },
		{ { { 0, 255 } }, std::string( "\x08\x00\x00\xFF", 4 ) },
	};
	for( const Case& cL : casesL ) EXPECT_EQ( patchStream( imageOf( cL.rows ) ), cL.stream );

	eim_ByteImage fiveL = randomImage( 5, 5, 5 );
	std::string sL = patchStream( fiveL );
	// A 5 x 5 image splits into patches of 16, 4, 4 and 1 pixels. Each costs two bytes plus at
	// most one byte per pixel, and the single pixel has no differences, hence 18 + 6 + 6 + 2.
	EXPECT_LE( sL.size(), size_t( 18 + 6 + 6 + 2 ) );
	// the last patch is the single corner pixel: depth 0 and its value
	EXPECT_EQ( sL.substr( sL.size() - 2 ), std::string( 1, '\0' ) + char( fiveL.pixel( 4, 4 ) ) );
	esm_OutMemStream outL( esm_IO_BINARY );
	fiveL.write( outL );
	esm_InMemStream inL( outL.data(), outL.tellp(), esm_IO_BINARY );
	eim_ByteImage rL;
	rL.read( inL );
	EXPECT_EQ( rowsOf( rL ), rowsOf( fiveL ) );
	// Nothing may be left over, since a following object in the same stream would otherwise be
	// read from the wrong place.
	EXPECT_EQ( inL.remaining(), 0 );

	EXPECT_EQ( errorOf( [ & ] { fiveL.writeCompressed( outL, eim_UNCOMPRESSED ); } ),
	           "ert_Error esm_OutStream& eim_ByteImage::writeCompressed( esm_OutStream& outA, eim_CompressionType compressionTypeA ) const : unsupported compression type 'eim_UNCOMPRESSED'" );
}

TEST_F( ByteImageTest, DamagedPatchStreamsAreErrors )
{
	// Builds the 8-byte header by hand, with the count given apart from the data, so that a case
	// can announce more or fewer bytes than it supplies.
	auto block = []( int16 wA, int16 hA, int32 nA, const std::string& bytesA )
	{
		std::string sL( reinterpret_cast< const char* >( &wA ), 2 );
		sL.append( reinterpret_cast< const char* >( &hA ), 2 ).append( reinterpret_cast< const char* >( &nA ), 4 );
		return sL + bytesA;
	};
	struct Case { std::string data; const char* text; };
	// The first case needs two bytes plus 16 * 3 bits, eight in all, but has three. The count of
	// 100 exceeds the eight bytes present, and a depth of 9 exceeds a byte's width. In the last
	// case two bytes can describe at most one flat patch of 16 pixels, far from 32000 x 32000.
	const Case casesL[] =
	{
		{ block( 4, 4, 3, std::string( "\x03\x0A\x08", 3 ) ), "the patch stream ends before the last pixel" },
		{ block( 4, 4, -1, "" ), "invalid patch stream size -1" },
		{ block( 4, 4, 100, std::string( 8, '\0' ) ), "invalid patch stream size 100" },
		{ block( 4, 4, 2, std::string( "\x09\x00", 2 ) ), "invalid patch depth 9" },
		{ block( -3, 4, 2, std::string( "\x00\x00", 2 ) ), "invalid image size -3 x 4" },
		{ block( 32000, 32000, 2, std::string( "\x00\x00", 2 ) ), "cannot hold 32000 x 32000 pixels" },
	};
	for( const Case& cL : casesL )
	{
		esm_InMemStream inL( cL.data.data(), int64( cL.data.size() ), esm_IO_BINARY );
		eim_ByteImage iL;
		EXPECT_THAT( errorOf( [ & ] { iL.readCompressed( inL ); } ), HasSubstr( cL.text ) );
	}
}

TEST_F( ByteImageTest, StreamForms )
{
	eim_ByteImage iL = imageOf( { { 1, 2, 3 }, { 40, 50, 255 } } );
	esm_OutMemStream textL( esm_IO_ASCII );
	iL.write( textL );
	std::string tL = bytesOf( textL );
	// Text output names the compression type but still writes the pixels as plain numbers, each
	// followed by a space, the last one of a row too.
	EXPECT_THAT( tL, HasSubstr( "eim_ByteImage version = 1.01\ncompression type = eim_4x4_PATCH\nwidth = 3\nheight = 2\n1 2 3 \n40 50 255 \n" ) );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY, esm_IO_BINARY_V4 } )
		for( eim_CompressionType cL : { eim_UNCOMPRESSED, eim_4x4_PATCH } )
		{
			iL.compressionType( cL );
			esm_OutMemStream outL( ioL );
			iL.write( outL );
			// The stream does not announce its own form, so the reader has to be opened with the
			// form used for writing.
			esm_InMemStream inL( outL.data(), outL.tellp(), ioL );
			eim_ByteImage rL;
			rL.read( inL );
			EXPECT_EQ( rowsOf( rL ), rowsOf( iL ) ) << ioL << " " << cL;
			EXPECT_EQ( rL.compressionType(), cL );
		}

	// a version 1.00 binary image has no compression byte outside the V4 form
	esm_OutMemStream oldL( esm_IO_BINARY );
	eim_cid( eim_ByteImage_ID ).write( oldL );
	oldL.write( int32( 100 ) ).write( int32( 2 ) ).write( int32( 1 ) ).write( uint8( 7 ) ).write( uint8( 8 ) );
	esm_InMemStream oldInL( oldL.data(), oldL.tellp(), esm_IO_BINARY );
	eim_ByteImage oL;
	oL.read( oldInL );
	EXPECT_EQ( rowsOf( oL ), ( Rows{ { 7, 8 } } ) );

	// damaged sizes are refused before allocation
	esm_OutMemStream hugeL( esm_IO_BINARY );
	eim_cid( eim_ByteImage_ID ).write( hugeL );
	// 50000 x 50000 is 2.5 billion pixels, more than a signed 32-bit count can hold, although each
	// side alone looks plausible.
	hugeL.write( int32( 101 ) ).write( uint8( 1 ) ).write( int32( 50000 ) ).write( int32( 50000 ) );
	esm_InMemStream hugeInL( hugeL.data(), hugeL.tellp(), esm_IO_BINARY );
	EXPECT_THAT( errorOf( [ & ] { oL.read( hugeInL ); } ), HasSubstr( "invalid image size 50000 x 50000" ) );

	// picture streams
	esm_OutMemStream pgmL( esm_IO_PGM );
	iL.write( pgmL );
	// The literal needs no explicit length because none of its bytes is zero; a pixel of 0 in the
	// image would cut the expected string short.
	EXPECT_EQ( bytesOf( pgmL ), std::string( "P5\n#\n3 2\n255\n\x01\x02\x03\x28\x32\xFF" ) );
	esm_InMemStream pgmInL( pgmL.data(), pgmL.tellp(), esm_IO_PGM );
	eim_ByteImage pL;
	pL.read( pgmInL );
	EXPECT_EQ( rowsOf( pL ), rowsOf( iL ) );
	esm_OutMemStream ppmL( esm_IO_PPM );
	iL.write( ppmL );
	EXPECT_NE( bytesOf( ppmL ).substr( 0, 2 ), "P6" ); // the object form
	esm_OutMemStream bmpL( esm_IO_BMP );
	iL.write( bmpL );
	esm_InMemStream bmpInL( bmpL.data(), bmpL.tellp(), esm_IO_BMP );
	pL.read( bmpInL );
	EXPECT_EQ( rowsOf( pL ), rowsOf( iL ) );
}

TEST_F( ByteImageTest, BitmapExchange )
{
	struct Case { egr_PixelType type; uint32 pixel; int grey; };
	// Colours are weighted 0.299, 0.587 and 0.114 and rounded: full green gives 149.7, so 150.
	// Short formats widen a channel by shifting, so full red in 555 is 31 * 8 = 248 and gives 74
	// instead of 76. The alpha byte 0x11 does not affect the grey value.
	const Case importL[] =
	{
		{ egr_BIT_MASK, 1, 255 }, { egr_BYTE_GRAY, 77, 77 }, { egr_SHORT_555_RGB, 0x7C00, 74 }, { egr_SHORT_565_RGB, 0x07E0, 148 },
		{ egr_LONG_RGB, 0xFFFFFF, 255 }, { egr_LONG_RGB, 0xFF0000, 76 }, { egr_LONG_RGB, 0x00FF00, 150 }, { egr_LONG_ARGB, 0x110000FF, 29 },
	};
	for( const Case& cL : importL )
	{
		egr_BitmapObj bL;
		// Nine pixels put the last one of a bit mask into a second byte, and with most of the
		// formats the row is longer than its pixels because of padding.
		bL.create( cL.type, 9, 2, 2 );
		memset( bL.data(), 0, size_t( bL.bytesPerLine() * 2 ) );
		bL.pixel( 8, 1, cL.pixel );
		eim_ByteImage iL;
		iL = static_cast< const ebs_Object& >( bL );
		EXPECT_EQ( iL.width(), 9 );
		EXPECT_EQ( iL.pixel( 8, 1 ), cL.grey ) << cL.type;
		// The left neighbour must stay black, which would fail if a pixel were read at the wrong
		// bit or byte position.
		EXPECT_EQ( iL.pixel( 7, 1 ), 0 );
	}
	struct Export { egr_PixelType type; int grey; uint32 pixel; };
	// For the mask any value but 0 sets the bit, so 3 gives 1. Grey 0x84 is 132: five bits keep 16
	// and six bits keep 33, which pack to 0x4210 and 0x8430. The ARGB form gets full opacity in
	// its top byte.
	const Export exportL[] =
	{
		{ egr_BIT_MASK, 3, 1 }, { egr_BIT_MASK, 0, 0 }, { egr_BYTE_GRAY, 200, 200 }, { egr_SHORT_555_RGB, 0x84, 0x4210 },
		{ egr_SHORT_565_RGB, 0x84, 0x8430 }, { egr_LONG_RGB, 0x12, 0x121212 }, { egr_LONG_ARGB, 0x12, 0xFF121212 },
	};
	for( const Export& eL : exportL )
	{
		eim_ByteImage iL( 10, 1, false );
		iL.fill( uint8( eL.grey ) );
		egr_Bitmap bL;
		// The bitmap starts with another size on purpose: conversion must resize it to 10 x 1 yet
		// keep its pixel type and row alignment.
		bL.create( eL.type, 3, 3, 0 );
		iL.convertTo( bL );
		EXPECT_EQ( bL.width(), 10 );
		EXPECT_EQ( bL.alignExp(), 0 );
		EXPECT_EQ( bL.pixel( 9, 0 ), eL.pixel ) << eL.type;
	}
}

TEST_F( ByteImageTest, PaintHandsTheSurfaceAGreyBitmap )
{
	vision_test::RecordingGraphics gL;
	eim_ByteImage eL;
	eL.paint( gL, 1, 1 );
	// An empty image must not reach the drawing surface at all, not even as a call of size 0.
	EXPECT_TRUE( gL.calls.empty() );
	eim_ByteImage iL = imageOf( { { 1, 2, 3 }, { 4, 5, 6 } } );
	iL.paint( gL, 5, 7 );
	// A fatal assertion, because the next line would read outside the list if no call had been
	// recorded.
	ASSERT_EQ( gL.calls.size(), 1u );
	EXPECT_EQ( gL.calls[ 0 ].args(), ( std::vector< int >{ 5, 7, 3, 2, 0, 0, 3, 2, egr_BYTE_GRAY, 0 } ) );
	EXPECT_EQ( gL.pixels(), ( std::vector< int >{ 1, 2, 3, 4, 5, 6 } ) );
	iL.paint( gL, ets_IntRect( 2, 3, 8, 4 ) ); // scaled to 6 x 1
	ASSERT_EQ( gL.calls.size(), 2u );
	EXPECT_EQ( gL.calls[ 1 ].w, 6 );
	EXPECT_EQ( gL.calls[ 1 ].h, 1 );
}

TEST_F( ByteImageTest, CompressionTypeNames )
{
	// Starts with the other value, so the comparison shows that parsing really stored a result.
	eim_CompressionType tL = eim_UNCOMPRESSED;
	ebs_String( "eim_4x4_PATCH" ) >> tL;
	EXPECT_EQ( tL, eim_4x4_PATCH );
	EXPECT_STREQ( eim_compressionTypeName( eim_UNCOMPRESSED ).cStr(), "eim_UNCOMPRESSED" );
	// The full name is required; the part after the prefix is not accepted as a short form.
	EXPECT_EQ( errorOf( [ & ] { ebs_String( "PATCH" ) >> tL; } ),
	           "ert_Error const ebs_String& operator>>( const ebs_String& stringA, eim_CompressionType& compressionTypeA ): could not parse 'PATCH'" );
	EXPECT_EQ( errorOf( [] { eim_compressionTypeName( eim_CompressionType( 0 ) ); } ),
	           "ert_Error ebs_String& operator<<( ebs_String& stringA, eim_CompressionType compressionTypeA ): undefined compression type" );
}
