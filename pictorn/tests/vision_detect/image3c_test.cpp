// The three-channel working image: conversions from colour images, its stream form and
// the integral images, checked by brute force and against OpenCV's integral.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "cv_reference.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_NumImages.h"
#include "eim_SegmLCByteImage.h"
#include "ets_Shapes.h"
#include "ets_Vectors.h"
#include "vcf_Image3C.h"
#include "vcf_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class Image3CTest : public testing::Test
	{
	protected:
		void SetUp() override { vcf_init(); }
	};

	// Fills all three channels from a seeded generator, so a failure repeats with the same pixels.
	// The bright form yields 250 to 255 only, which makes the sums of squares grow as fast as
	// possible. The colour format is not set here.
	vcf_Image3C randomImage( int32 wA, int32 hA, uint32 seedA, bool brightA = false )
	{
		std::mt19937 rngL( seedA );
		vcf_Image3C imageL;
		imageL.size( wA, hA );
		for( int32 iL = 0; iL < imageL.dataE.size(); iL++ ) imageL.dataE[ iL ] = brightA ? uint8( 250 + rngL() % 6 ) : uint8( rngL() % 256 );
		return imageL;
	}
}

TEST_F( Image3CTest, IntegralImagesHoldTheSumsOfEveryChannel )
{
	vcf_Image3C imageL = randomImage( 13, 9, 7 );
	eim_IntImage sumL, sqrL;
	imageL.integralImages( sumL, sqrL );
	// Integral images have one more column and row than the picture and four entries per pixel: 13
	// x 9 pixels give 14 * 4 entries in each of 10 rows.
	ASSERT_EQ( sumL.width(), 14 * 4 );
	ASSERT_EQ( sumL.height(), 10 );
	std::vector< int > cvSumL;
	std::vector< double > cvSqrL;
	cv_reference::integral3( imageL.dataE.data(), 13, 9, cvSumL, cvSqrL );
	for( int32 yL = 0; yL <= 9; yL++ )
		for( int32 xL = 0; xL <= 13; xL++ )
		{
			for( int32 cL = 0; cL < 3; cL++ )
			{
				// Entry ( x, y ) covers the pixels strictly left of x and above y, so column 0 and
				// row 0 must be zero. The sums are 64 bits wide to keep the reference itself from
				// overflowing.
				int64 bruteL = 0, bruteSqL = 0;
				for( int32 vL = 0; vL < yL; vL++ )
					for( int32 uL = 0; uL < xL; uL++ )
					{
						int64 pL = imageL.pixel( uL, vL )[ cL ];
						bruteL += pL;
						bruteSqL += pL * pL;
					}
				ASSERT_EQ( sumL.pixel( xL * 4 + cL, yL ), bruteL ) << xL << " " << yL << " " << cL;
				ASSERT_EQ( sqrL.pixel( xL * 4 + cL, yL ), bruteSqL );
				// OpenCV packs three entries per pixel where the tested images have four. Channel
				// 1 at ( 2, 1 ) is entry ( 14 + 2 ) * 3 + 1 = 49 here, but entry 2 * 4 + 1 = 9 of
				// row 1 there.
				const size_t cvAtL = size_t( ( yL * 14 + xL ) * 3 + cL );
				ASSERT_EQ( sumL.pixel( xL * 4 + cL, yL ), cvSumL[ cvAtL ] );
				ASSERT_EQ( double( sqrL.pixel( xL * 4 + cL, yL ) ), cvSqrL[ cvAtL ] );
			}
			// The fourth entry of each pixel belongs to no channel and must be written as zero,
			// not left undefined.
			ASSERT_EQ( sumL.pixel( xL * 4 + 3, yL ), 0 );
			ASSERT_EQ( sqrL.pixel( xL * 4 + 3, yL ), 0 );
		}
}

TEST_F( Image3CTest, SquareSumsWrapButWindowDifferencesStayExact )
{
	// 255^2 * 200 * 200 overflows 32 bits; a window's four-corner difference does not
	vcf_Image3C imageL = randomImage( 200, 200, 3, true );
	eim_IntImage sumL, sqrL;
	imageL.integralImages( sumL, sqrL );
	const int32 x0L = 150, y0L = 170, wL = 24, hL = 24;
	uint64 bruteL = 0;
	for( int32 vL = y0L; vL < y0L + hL; vL++ )
		for( int32 uL = x0L; uL < x0L + wL; uL++ ) bruteL += uint64( imageL.pixel( uL, vL )[ 1 ] ) * imageL.pixel( uL, vL )[ 1 ];
	// Reading the entries as uint32 makes the subtraction work modulo 2^32, where a wrapped corner
	// cancels out. The result is exact as long as the window's own sum fits: 24 * 24 * 255^2 is at
	// most 37454400.
	auto qL = [ & ]( int32 xA, int32 yA ) { return uint32( sqrL.pixel( xA * 4 + 1, yA ) ); };
	uint32 windowL = qL( x0L + wL, y0L + hL ) - qL( x0L, y0L + hL ) - qL( x0L + wL, y0L ) + qL( x0L, y0L );
	EXPECT_EQ( uint64( windowL ), bruteL );
}

TEST_F( Image3CTest, ConvertsColourImagesAndRefusesOthers )
{
	eim_RGBByteImage rgbL;
	rgbL.size( 3, 2 );
	rgbL.pixel( 2, 1 ).r = 10;
	rgbL.pixel( 2, 1 ).g = 20;
	rgbL.pixel( 2, 1 ).b = 30;
	vcf_Image3C imageL;
	// The cast selects the assignment from ebs_Object, which has to find out the source's class at
	// run time.
	imageL = static_cast< const ebs_Object& >( rgbL );
	ASSERT_EQ( imageL.widthE, 3 );
	EXPECT_EQ( imageL.pixel( 2, 1 )[ 0 ], 10 );
	EXPECT_EQ( imageL.pixel( 2, 1 )[ 2 ], 30 );

	// Luminance and chroma are separate objects that the colour image takes by pointer. The
	// luminance plane is used again below with a chroma plane of another size.
	ebs_ObjectPtr yL( ert_handOver( new eim_ByteImage( 4, 2, false ) ) );
	ebs_ObjectPtr uvL( ert_handOver( new eim_UVByteImage( 4, 2, false ) ) );
	static_cast< eim_ByteImage& >( *yL ).pixel( 3, 1 ) = 77;
	static_cast< eim_UVByteImage& >( *uvL ).pixel( 3, 1 ).u = 88;
	static_cast< eim_UVByteImage& >( *uvL ).pixel( 3, 1 ).v = 99;
	eim_SegmLCByteImage lcL;
	lcL.imagePtr( yL, uvL );
	imageL = static_cast< const ebs_Object& >( lcL );
	ASSERT_EQ( imageL.widthE, 4 );
	EXPECT_EQ( imageL.pixel( 3, 1 )[ 0 ], 77 );
	EXPECT_EQ( imageL.pixel( 3, 1 )[ 1 ], 88 );
	EXPECT_EQ( imageL.pixel( 3, 1 )[ 2 ], 99 );

	// half-size chroma would be read past its end at luminance positions
	ebs_ObjectPtr smallUvL( ert_handOver( new eim_UVByteImage( 2, 1, false ) ) );
	eim_SegmLCByteImage halfL;
	halfL.imagePtr( yL, smallUvL );
	EXPECT_NE( errorOf( [ & ] { imageL = static_cast< const ebs_Object& >( halfL ); } ), "" );
	EXPECT_NE( errorOf( [ & ] { imageL = static_cast< const ebs_Object& >( eim_ByteImage( 2, 2, false ) ); } )
	               .find( "ebs_Object& vcf_Image3C::operator=( const ebs_Object& objectA ):\ncannot convert class 'eim_ByteImage&' into 'vcf_Image3C&'" ),
	           std::string::npos );
}

TEST_F( Image3CTest, StreamFormRoundTripsAndChecksItsSize )
{
	vcf_Image3C imageL = randomImage( 5, 4, 11 );
	// randomImage() leaves the format alone, so it is set here to have a known value to find again
	// after the round trip.
	imageL.colorFormatE = 3;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vcf_Image3C backL = fromData< vcf_Image3C >( toText( imageL, typeL ), typeL );
		EXPECT_EQ( backL.widthE, 5 );
		EXPECT_EQ( backL.colorFormatE, 3 );
		ASSERT_EQ( backL.dataE.size(), imageL.dataE.size() );
		EXPECT_TRUE( std::equal( backL.dataE.data(), backL.dataE.data() + backL.dataE.size(), imageL.dataE.data() ) );
	}
	std::string textL = toText( imageL );
	size_t atL = textL.find( "width =" );
	ASSERT_NE( atL, std::string::npos );
	// Only the width line is changed, up to its line end. The data still holds 5 * 4 * 3 = 60
	// bytes while 6 x 4 pixels would need 72, so reading must fail instead of trusting the header.
	textL.replace( atL, textL.find( '\n', atL ) - atL, "width = 6" );
	EXPECT_NE( errorOf( [ & ] { fromData< vcf_Image3C >( textL ); } ).find( "6 x 4 pixels do not match 60 data bytes" ), std::string::npos );
}

namespace
{
	/** a colour image of full-size chroma whose three planes come from the functions */
	template< class F > eim_SegmLCByteImage colourImage( int32 wA, int32 hA, F valueA )
	{
		ebs_ObjectPtr yL( ert_handOver( new eim_ByteImage( wA, hA, false ) ) );
		ebs_ObjectPtr uvL( ert_handOver( new eim_UVByteImage( wA, hA, false ) ) );
		for( int32 vL = 0; vL < hA; vL++ )
			for( int32 uL = 0; uL < wA; uL++ )
			{
				// valueA's channel 0 becomes luminance, 1 becomes u and 2 becomes v, the order in
				// which a working pixel lists them. Tests can therefore compare channel c directly
				// with valueA( x, y, c ).
				static_cast< eim_ByteImage& >( *yL ).pixel( uL, vL ) = uint8( valueA( uL, vL, 0 ) );
				static_cast< eim_UVByteImage& >( *uvL ).pixel( uL, vL ).u = uint8( valueA( uL, vL, 1 ) );
				static_cast< eim_UVByteImage& >( *uvL ).pixel( uL, vL ).v = uint8( valueA( uL, vL, 2 ) );
			}
		eim_SegmLCByteImage imageL;
		imageL.imagePtr( yL, uvL );
		return imageL;
	}

	// A repeatable pattern that differs by position and channel, so shifted or swapped pixels show
	// up. For example ( 5, 4 ) in channel 0 gives ( 185 + 364 + 0 + 20 % 17 ) % 256 = 552 % 256 =
	// 40.
	int pseudo( int32 xA, int32 yA, int32 cA ) { return ( xA * 37 + yA * 91 + cA * 53 + ( xA * yA ) % 17 ) % 256; }
}

TEST_F( Image3CTest, ScaleOneCopiesATileInsideTheImage )
{
	eim_SegmLCByteImage srcL = colourImage( 40, 30, pseudo );
	vcf_Image3C workL;
	// The tile's maximum corner is exclusive: 5 to 25 and 4 to 20 give 20 x 16 pixels.
	ets_Float3DVec tL = workL.create( srcL, 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 5, 4, 25, 20 ), 1.0f, 1, 0.0f );
	ASSERT_EQ( workL.widthE, 20 );
	ASSERT_EQ( workL.heightE, 16 );
	EXPECT_EQ( workL.colorFormatE, 3 );
	// create() returns where the working image's top-left pixel lies in picture coordinates, with
	// the scale as third component.
	EXPECT_TRUE( tL == ets_Float3DVec( 5, 4, 1 ) );
	for( int32 vL = 0; vL < 16; vL++ )
		for( int32 uL = 0; uL < 20; uL++ )
			for( int32 cL = 0; cL < 3; cL++ ) ASSERT_EQ( workL.pixel( uL, vL )[ cL ], pseudo( uL + 5, vL + 4, cL ) ) << uL << " " << vL;
}

TEST_F( Image3CTest, TilesPastTheEdgeGetMarginsThatFadeToGrey )
{
	// A constant 200 lets every margin value be worked out by hand from its distance to grey 128.
	eim_SegmLCByteImage srcL = colourImage( 20, 20, []( int32, int32, int32 ) { return 200; } );
	vcf_Image3C workL;
	// two columns and three rows beyond the top-left corner, halved source with its origin at (100, 50)
	ets_Float3DVec tL = workL.create( srcL, 1, ets_Int2DVec( 100, 50 ), ets_IntRect( 96, 44, 120, 70 ), 2.0f, 1, 0.0f );
	EXPECT_EQ( workL.widthE, 12 );
	EXPECT_EQ( workL.heightE, 13 );
	EXPECT_FLOAT_EQ( tL.x, 100.0f - 2 * 2.0f );
	EXPECT_FLOAT_EQ( tL.y, 50.0f - 3 * 2.0f );
	// With softening 0 the margin is plain grey right up to the border; ( 2, 3 ) is the first
	// pixel inside the source.
	EXPECT_EQ( workL.pixel( 0, 0 )[ 0 ], 128 );
	EXPECT_EQ( workL.pixel( 1, 5 )[ 2 ], 128 );
	EXPECT_EQ( workL.pixel( 2, 3 )[ 0 ], 200 );

	// softening 0.5: each margin step halves the distance to grey
	workL.create( srcL, 1, ets_Int2DVec( 100, 50 ), ets_IntRect( 96, 44, 120, 70 ), 2.0f, 1, 0.5f );
	// Row 2 touches the source: 128 + ( 200 - 128 ) * 0.5 = 164.
	EXPECT_EQ( workL.pixel( 5, 2 )[ 1 ], 164 );
	// The same step in 17-bit fixed point: 32768 * 2 is one half, and 2 * 4194304 is half of grey
	// 128. It gives 19136512 >> 17 = 146, midway between 164 and 128.
	EXPECT_EQ( workL.pixel( 5, 1 )[ 1 ], ( 32768 * 2 * 164 + 2 * 4194304 ) >> 17 );
	EXPECT_EQ( workL.pixel( 2, 2 )[ 1 ], 164 ); // the first inner column uses the pixel below alone
}

TEST_F( Image3CTest, ShrinkingAveragesAreasAndEnlargingInterpolates )
{
	eim_SegmLCByteImage srcL = colourImage( 24, 18, pseudo );
	vcf_Image3C halfL;
	halfL.create( srcL, 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 0, 0, 24, 18 ), 2.0f, 1, 0.0f );
	ASSERT_EQ( halfL.widthE, 12 );
	ASSERT_EQ( halfL.heightE, 9 );
	for( int32 vL = 0; vL < 9; vL++ )
		for( int32 uL = 0; uL < 12; uL++ )
			for( int32 cL = 0; cL < 3; cL++ )
			{
				// At scale 2 each pixel is the rounded mean of a 2 x 2 block. Channel 0 at ( 0, 0
				// ) averages 0, 37, 91 and 129: ( 257 + 2 ) >> 2 = 64.
				int sumL = pseudo( 2 * uL, 2 * vL, cL ) + pseudo( 2 * uL + 1, 2 * vL, cL ) + pseudo( 2 * uL, 2 * vL + 1, cL ) + pseudo( 2 * uL + 1, 2 * vL + 1, cL );
				ASSERT_EQ( halfL.pixel( uL, vL )[ cL ], ( sumL + 2 ) >> 2 ) << uL << " " << vL << " " << cL;
			}

	// a flat picture stays flat at any scale, shrunk by uneven steps or enlarged
	eim_SegmLCByteImage flatL = colourImage( 30, 21, []( int32, int32, int32 cA ) { return 90 + 40 * cA; } );
	for( float sL : { 0.5f, 0.75f, 1.5f, 2.6f } )
	{
		vcf_Image3C workL;
		workL.create( flatL, 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 0, 0, 30, 21 ), sL, 1, 0.0f );
		// A partial last column is dropped: 30 / 2.6 is about 11.5 and gives 11 columns. The pixel
		// check below allows one grey level for rounding of the weights.
		EXPECT_EQ( workL.widthE, int32( std::floor( 30 / double( sL ) ) ) ) << sL;
		for( int32 iL = 0; iL < workL.widthE * workL.heightE; iL++ )
			for( int32 cL = 0; cL < 3; cL++ ) ASSERT_NEAR( workL.dataE[ 3 * iL + cL ], 90 + 40 * cL, 1 ) << "scale " << sL << " at " << iL;
	}

	// enlarging a ramp keeps it rising
	eim_SegmLCByteImage rampL = colourImage( 16, 4, []( int32 xA, int32, int32 ) { return 10 * xA; } );
	vcf_Image3C bigL;
	bigL.create( rampL, 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 0, 0, 16, 4 ), 0.5f, 1, 0.0f );
	ASSERT_EQ( bigL.widthE, 32 );
	for( int32 uL = 1; uL < 32; uL++ ) EXPECT_GE( bigL.pixel( uL, 3 )[ 0 ], bigL.pixel( uL - 1, 3 )[ 0 ] ) << uL;
	// The ramp runs from 0 to 150, so the outermost enlarged pixels must stay within half a source
	// step of those ends.
	EXPECT_LE( bigL.pixel( 0, 0 )[ 0 ], 5 );
	EXPECT_GE( bigL.pixel( 31, 0 )[ 0 ], 145 );
}

TEST_F( Image3CTest, CreateRefusesOtherImagesAndColourFormats )
{
	vcf_Image3C workL;
	// A plain grey image has no chroma plane to fill the other two channels from.
	EXPECT_NE( errorOf( [ & ] { workL.create( eim_ByteImage( 8, 8, false ), 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 0, 0, 8, 8 ), 1.0f, 1, 0.0f ); } )
	               .find( "void vcf_Image3C::create( .... ):\nunhandled image format" ),
	           std::string::npos );
	eim_SegmLCByteImage srcL = colourImage( 8, 8, pseudo );
	// The source is acceptable this time, so only the colour format argument, 0 instead of the 1
	// used elsewhere, can cause the refusal.
	EXPECT_NE( errorOf( [ & ] { workL.create( srcL, 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 0, 0, 8, 8 ), 1.0f, 0, 0.0f ); } )
	               .find( "void vcf_Image3C::create( .... ):\nunhandled color format" ),
	           std::string::npos );
	// a tile beside the image is all margin and reads nothing of it
	workL.create( srcL, 0, ets_Int2DVec( 0, 0 ), ets_IntRect( 50, 50, 60, 58 ), 1.0f, 1, 0.7f );
	for( int32 iL = 0; iL < workL.dataE.size(); iL++ ) ASSERT_EQ( workL.dataE[ iL ], 128 );
}

namespace
{
	/** FNV-1a of the working image's size and bytes */
	uint64_t fingerprint( const vcf_Image3C& imageA )
	{
		uint64_t hL = 1469598103934665603ull;
		auto addL = [ & ]( uint8_t bA ) { hL = ( hL ^ bA ) * 1099511628211ull; };
		// The size goes in first, so equal bytes in another shape give another value. Shifting out
		// the bytes, lowest first, keeps the result independent of the machine's byte order.
		for( int32 vL : { imageA.widthE, imageA.heightE } )
			for( int32 kL = 0; kL < 4; kL++ ) addL( uint8_t( uint32( vL ) >> ( 8 * kL ) ) );
		for( int32 iL = 0; iL < imageA.dataE.size(); iL++ ) addL( imageA.dataE[ iL ] );
		return hL;
	}

	uint32 noisePixel( int32 xA, int32 yA, int32 cA )
	{
		// Multiplying in uint32 wraps by definition, and the top eight bits of the product give a
		// value from 0 to 255. Neighbouring pixels differ irregularly, so a slightly wrong
		// averaging weight is likely to change bytes.
		return ( uint32( xA * 7919 + yA * 104729 + cA * 31337 ) * 2654435761u ) >> 24;
	}
}

TEST_F( Image3CTest, ShrunkTilesKeepTheirAreaAveragesToTheByte )
{
	// the working images of a noisy picture shrunk by uneven steps, tiles inside and across the
	// edge, as the area averages of every block, cut pixels counted for both blocks, gave them
	const eim_SegmLCByteImage srcL = colourImage( 301, 211, []( int32 xA, int32 yA, int32 cA ) { return int( noisePixel( xA, yA, cA ) ); } );
	// The included rows fill these members by position, so their order must stay scale, tile,
	// expected value.
	struct Case
	{
		float scale;
		ets_IntRect tile;
		uint64_t expected;
	} casesL[] = {
#include "image3c_fingerprints.inc"
	};
	for( const Case& cL : casesL )
	{
		vcf_Image3C workL;
		// Softening 0.3 brings the faded margins of tiles across the edge into the fingerprint as
		// well.
		workL.create( srcL, 0, ets_Int2DVec( 0, 0 ), cL.tile, cL.scale, 1, 0.3f );
		EXPECT_EQ( fingerprint( workL ), cL.expected ) << "scale " << cL.scale << " tile " << cL.tile.vecMin.x << "," << cL.tile.vecMin.y;
	}
}

TEST_F( Image3CTest, AtScaleOneTilesAreTheSourcePixelsFramedInFlatGrey )
{
	// working pixel ( u, v ) of a tile at scale 1 is source pixel ( tile x + u, tile y + v ); off
	// the source, and in the channels not resampled, it is grey 128
	const eim_SegmLCByteImage srcL = colourImage( 41, 29, []( int32 xA, int32 yA, int32 cA ) { return int( noisePixel( xA, yA, cA ) ); } );
	// In order: the whole picture, a tile inside it, one over the top-left corner, one over the
	// bottom-right corner, and one reaching past all four sides.
	const ets_IntRect tilesL[] = { ets_IntRect( 0, 0, 41, 29 ), ets_IntRect( 5, 3, 30, 20 ), ets_IntRect( -7, -4, 20, 15 ), ets_IntRect( 20, 10, 50, 40 ),
	                               ets_IntRect( -3, -2, 45, 33 ) };
	for( const ets_IntRect& tL : tilesL )
		for( int32 nL : { 1, 3 } )
		{
			SCOPED_TRACE( "tile " + std::to_string( tL.vecMin.x ) + "," + std::to_string( tL.vecMin.y ) + " channels " + std::to_string( nL ) );
			vcf_Image3C workL;
			// The last argument is the number of leading channels to resample.
			workL.create( srcL, 0, ets_Int2DVec( 0, 0 ), tL, 1.0f, 1, 0.0f, nL );
			ASSERT_EQ( workL.widthE, tL.width() );
			ASSERT_EQ( workL.heightE, tL.height() );
			for( int32 vL = 0; vL < workL.heightE; vL++ )
				for( int32 uL = 0; uL < workL.widthE; uL++ )
				{
					const int32 xL = tL.vecMin.x + uL, yL = tL.vecMin.y + vL;
					// The bounds are tested before noisePixel() is asked, so positions off the
					// source expect grey and not a pattern value.
					const bool insideL = xL >= 0 && yL >= 0 && xL < 41 && yL < 29;
					for( int32 cL = 0; cL < 3; cL++ )
						ASSERT_EQ( int( workL.pixel( uL, vL )[ cL ] ), insideL && cL < nL ? int( noisePixel( xL, yL, cL ) ) : 128 )
						    << "pixel " << uL << "," << vL << " channel " << cL;
				}
		}
}

TEST_F( Image3CTest, ChannelsLeftOutStayGreyAndSumToZero )
{
	// a scan that reads fewer channels gets the same leading channels; the others are grey in the
	// working image and zero in the integral images
	const eim_SegmLCByteImage srcL = colourImage( 97, 64, []( int32 xA, int32 yA, int32 cA ) { return int( noisePixel( xA, yA, cA ) ); } );
	// The scales cover enlarging, plain copying and two strengths of shrinking, since a channel
	// count has to be respected in each of them.
	for( float sL : { 0.6f, 1.0f, 1.7f, 3.2f } )
	{
		vcf_Image3C allL;
		// Without a channel count all three channels are made; this full result is the reference
		// for the reduced ones.
		allL.create( srcL, 0, ets_Int2DVec( 0, 0 ), ets_IntRect( -5, 3, 90, 70 ), sL, 1, 0.0f );
		eim_IntImage allSumL, allSqrL;
		allL.integralImages( allSumL, allSqrL );
		for( int32 nL : { 1, 2 } )
		{
			SCOPED_TRACE( "scale " + std::to_string( sL ) + ", channels " + std::to_string( nL ) );
			vcf_Image3C someL;
			someL.create( srcL, 0, ets_Int2DVec( 0, 0 ), ets_IntRect( -5, 3, 90, 70 ), sL, 1, 0.0f, nL );
			ASSERT_EQ( someL.widthE, allL.widthE );
			ASSERT_EQ( someL.heightE, allL.heightE );
			for( int32 iL = 0; iL < allL.widthE * allL.heightE; iL++ )
				for( int32 cL = 0; cL < 3; cL++ )
					ASSERT_EQ( someL.dataE[ 3 * iL + cL ], cL < nL ? allL.dataE[ 3 * iL + cL ] : 128 ) << "pixel " << iL << " channel " << cL;
			eim_IntImage sumL, sqrL;
			// The sums are taken from the full image on purpose. Its left-out channels hold real
			// pixels, so zeros can only come from integralImages() skipping them.
			allL.integralImages( sumL, sqrL, nL );
			ASSERT_EQ( sumL.width(), allSumL.width() );
			ASSERT_EQ( sumL.height(), allSumL.height() );
			for( int32 iL = 0; iL < sumL.width() * sumL.height(); iL++ )
			{
				// The row width is a multiple of four, so iL % 4 is the channel in every row. With
				// two channels entries 0 and 1 are kept; entry 3 is never kept, as nL stays below
				// 3.
				const bool keptL = iL % 4 < nL;
				ASSERT_EQ( sumL.pixels()[ iL ], keptL ? allSumL.pixels()[ iL ] : 0 ) << "entry " << iL;
				ASSERT_EQ( sqrL.pixels()[ iL ], keptL ? allSqrL.pixels()[ iL ] : 0 ) << "entry " << iL;
			}
		}
	}
}
