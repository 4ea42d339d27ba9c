// The three-channel working image: conversions from colour images, its stream form and
// the integral images, checked by brute force and against OpenCV's integral.

#include <algorithm>
#include <random>
#include <string>

#include "cv_reference.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_NumImages.h"
#include "eim_SegmLCByteImage.h"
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
				const size_t cvAtL = size_t( ( yL * 14 + xL ) * 3 + cL );
				ASSERT_EQ( sumL.pixel( xL * 4 + cL, yL ), cvSumL[ cvAtL ] );
				ASSERT_EQ( double( sqrL.pixel( xL * 4 + cL, yL ) ), cvSqrL[ cvAtL ] );
			}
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
	imageL = static_cast< const ebs_Object& >( rgbL );
	ASSERT_EQ( imageL.widthE, 3 );
	EXPECT_EQ( imageL.pixel( 2, 1 )[ 0 ], 10 );
	EXPECT_EQ( imageL.pixel( 2, 1 )[ 2 ], 30 );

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
	textL.replace( atL, textL.find( '\n', atL ) - atL, "width = 6" );
	EXPECT_NE( errorOf( [ & ] { fromData< vcf_Image3C >( textL ); } ).find( "6 x 4 pixels do not match 60 data bytes" ), std::string::npos );
}
