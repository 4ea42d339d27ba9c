// Network images: windows of bundled maps, dot products and maxima, the float-to-int8
// quantisation, vector views, arrays assigned from collections, and the stream forms
// (with the sizes and counts a stream gives checked against what it holds).

#include <cmath>
#include <limits>
#include <string>

#include "ebs_Collections.h"
#include "eim_NumImages.h"
#include "vin_Images.h"
#include "vin_Init.h"
#include "vin_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vin_fixtures;

namespace
{
	class VinImagesTest : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	vin_Image imageOf( int32 wA, int32 hA, std::initializer_list< float > valuesA )
	{
		vin_Image iL;
		iL.size( wA, hA, 0.0f );
		int32 kL = 0;
		for( float vL : valuesA ) iL.data()[ kL++ ] = vL;
		return iL;
	}

	template< class T > T roundTrip( const T& objA, esm_IOType typeA ) { return fromData< T >( toText( objA, typeA ), typeA ); }
}

TEST_F( VinImagesTest, QuantisationPicksTheExponentOfTheLargestMagnitude )
{
	struct Case
	{
		std::initializer_list< float > values;
		int32 exp;
		std::initializer_list< int > quantised;
	};
	const Case casesL[] = {
		{ { -0.5f, 0.25f }, -7, { -64, 32 } },
		{ { 1.0f, -1.0f }, -6, { 64, -64 } },
		{ { 100.0f, 3.0f }, 0, { 100, 3 } },
		{ { 300.0f, -10.0f }, 2, { 75, -2 } }, // -2.5 ties to even
		{ { 0.0f, 0.0f }, 0, { 0, 0 } },
		{ { 0.75f, 0.0f }, -7, { 96, 0 } },
	};
	for( const Case& cL : casesL )
	{
		vin_Int8Image qL;
		qL = imageOf( int32( cL.values.size() ), 1, cL.values );
		EXPECT_EQ( qL.expE, cL.exp );
		int32 kL = 0;
		for( int vL : cL.quantised ) EXPECT_EQ( int( qL.at( kL++, 0 ) ), vL ) << "value " << kL - 1 << " of exp " << cL.exp;
	}
}

TEST_F( VinImagesTest, QuantisationRefusesInfiniteValues )
{
	vin_Int8Image qL;
	vin_Image iL = imageOf( 3, 1, { 0.99f, -1.0f, 0.5f } );
	qL = iL;
	EXPECT_EQ( qL.expE, -6 );
	EXPECT_EQ( int( qL.at( 0, 0 ) ), 63 );
	EXPECT_EQ( int( qL.at( 1, 0 ) ), -64 );
	vin_Image infL = imageOf( 2, 1, { 1.0f, std::numeric_limits< float >::infinity() } );
	EXPECT_NE( errorOf( [ & ] { qL = infL; } ).find( "infinite" ), std::string::npos );
	// through the object assignment too
	vin_Int8Image q2L;
	static_cast< ebs_Object& >( q2L ) = static_cast< const ebs_Object& >( iL );
	EXPECT_TRUE( q2L == qL );
}

TEST_F( VinImagesTest, SubImagesCheckTheirWindow )
{
	vin_Image iL;
	iL.size( 10, 2, 0.0f );
	for( int32 kL = 0; kL < 20; kL++ ) iL.data()[ kL ] = float( kL );
	vin_Image sL;
	const std::string errL = errorText( [ & ] { iL.getSubImage( vin_Offset( -1, 0 ), vin_ImageSize( 0, 0 ), sL ); } );
	EXPECT_EQ( errL,
	           "void vin_Image::getSubImage( const vin_Offset& offsetA, const vin_ImageSize& sizeA, vin_Image& imageA ) const:\n"
	           "offset (-1,0) and area (0,0) does not fit into image (10,2)" );
	// bundle 2, step (2, 1), 3 x 1 pixels: columns 0-1, 4-5, 8-9 of an area of 10 x 1
	iL.getSubImage( vin_Offset( 0, 1 ), ets_Int2DVec( 2, 1 ), vin_ImageSize( 3, 1 ), 2, sL );
	ASSERT_EQ( sL.width(), 6 );
	ASSERT_EQ( sL.height(), 1 );
	const float wantL[] = { 10, 11, 14, 15, 18, 19 };
	for( int32 kL = 0; kL < 6; kL++ ) EXPECT_EQ( sL.data()[ kL ], wantL[ kL ] );
	EXPECT_NE( errorOf( [ & ] { iL.getSubImage( vin_Offset( 1, 0 ), ets_Int2DVec( 2, 1 ), vin_ImageSize( 3, 1 ), 2, sL ); } ).find( "area (10,1)" ), std::string::npos );
	// the int8 forms copy the exponent and check the same way
	vin_Int8Image qL, q2L;
	qL.size( 10, 2, 3, -5 );
	qL.getSubImage( vin_Offset( 2, 1 ), vin_ImageSize( 4, 1 ), q2L );
	EXPECT_EQ( q2L.expE, -5 );
	EXPECT_EQ( q2L.width(), 4 );
	EXPECT_NE( errorOf( [ & ] { qL.getSubImage( vin_Offset( 7, 0 ), vin_ImageSize( 4, 1 ), q2L ); } ).find( "does not fit" ), std::string::npos );
}

TEST_F( VinImagesTest, WindowDotsAndMaxima )
{
	vin_Image iL = imageOf( 4, 3, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } );
	vin_Image kL = imageOf( 2, 2, { 1, -1, 2, 0.5f } );
	// rows (6, 7) and (10, 11) at offset (1, 1)
	EXPECT_EQ( iL.dotAt( vin_Offset( 1, 1 ), kL ), 6.0f - 7.0f + 20.0f + 5.5f );
	EXPECT_EQ( iL.maxAt( vin_Offset( 0, 0 ), ets_Int2DVec( 2, 2 ), vin_ImageSize( 2, 2 ) ), 11.0f );
	vin_Image nanL = imageOf( 2, 1, { std::nanf( "" ), std::nanf( "" ) } );
	EXPECT_EQ( nanL.maxAt( vin_Offset( 0, 0 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 2, 1 ) ), -3.4028235e38f );
	EXPECT_TRUE( nanL.hasNaN() );
	vin_Int8Image qL, wL;
	qL = imageOf( 4, 1, { -1.0f, 0.5f, 0.25f, 1.0f } );
	wL = imageOf( 4, 1, { 1.0f, 1.0f, -1.0f, 0.5f } );
	EXPECT_EQ( qL.dot( wL ), -64 * 64 + 32 * 64 - 16 * 64 + 64 * 32 );
	EXPECT_EQ( int( qL.maxAt( vin_Offset( 0, 0 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 4, 1 ) ) ), 64 );
	ets_FloatVec vL;
	qL.toVec( vL );
	EXPECT_EQ( vL[ 0 ], -1.0f );
	EXPECT_EQ( vL[ 2 ], 0.25f );
	EXPECT_EQ( errorText( [ & ] { iL += kL; } ), "vin_Image& vin_Image::operator+=( const vin_Image& imageA ):\nimages differ in size (12 vs. 4)" );
}

TEST_F( VinImagesTest, VectorViews )
{
	ets_FloatVec vL( 6 );
	for( int32 kL = 0; kL < 6; kL++ ) vL[ kL ] = float( kL );
	vin_Image iL;
	iL.refFromVec( 3, 2, vL );
	EXPECT_FALSE( iL.ownData() );
	EXPECT_EQ( iL.at( 2, 1 ), 5.0f );
	vL[ 5 ] = 9.0f;
	EXPECT_EQ( iL.at( 2, 1 ), 9.0f );
	ets_FloatVec fiveL( 5 );
	EXPECT_EQ( errorText( [ & ] { iL.refFromVec( 2, 3, fiveL ); } ),
	           "vin_Image& vin_Image::refFromVec( int32 wA, int32 hA, const ets_FloatVec& vecA ):\n vector size (5) differs from required size (2x3)" );
}

TEST_F( VinImagesTest, ArraysTakeCollectionsOfFloatImages )
{
	ebs_ObjectList listL;
	eim_FloatImage aL, bL;
	aL.size( 2, 1 );
	aL.data()[ 0 ] = 1.5f;
	aL.data()[ 1 ] = -2.0f;
	bL.size( 1, 3 );
	bL.fill( 0.25f );
	listL.append() = aL;
	listL.append() = bL;
	listL.append();
	vin_ImageArr arrL;
	arrL = static_cast< const ebs_Object& >( listL );
	ASSERT_EQ( arrL.size(), 3 );
	EXPECT_EQ( arrL[ 0 ].width(), 2 );
	EXPECT_EQ( arrL[ 0 ].at( 1, 0 ), -2.0f );
	EXPECT_EQ( arrL[ 1 ].height(), 3 );
	EXPECT_EQ( arrL[ 2 ].size(), 0 );
	EXPECT_EQ( arrL.min(), -2.0f );
	EXPECT_EQ( arrL.max(), 1.5f );
	// an int8 array quantises the images of a float array
	vin_Int8ImageArr qL;
	arrL.size( 2 );
	arrL.toInt8( qL );
	EXPECT_EQ( qL[ 0 ].expE, -5 );
	EXPECT_EQ( int( qL[ 0 ].at( 1, 0 ) ), -64 );
	EXPECT_EQ( int( qL[ 0 ].at( 0, 0 ) ), 48 );
	// an int8 array takes int8 images and network images, not other float images
	vin_Int8ImageArr q2L;
	EXPECT_NE( errorOf( [ & ] { q2L = static_cast< const ebs_Object& >( listL ); } ).find( "cannot convert class 'eim_FloatImage&' into 'vin_Int8Image&'" ),
	           std::string::npos );
	ebs_ObjectList netListL;
	netListL.append() = arrL[ 0 ];
	netListL.append() = qL[ 1 ];
	q2L = static_cast< const ebs_Object& >( netListL );
	ASSERT_EQ( q2L.size(), 2 );
	EXPECT_TRUE( q2L[ 0 ] == qL[ 0 ] );
	EXPECT_TRUE( q2L[ 1 ] == qL[ 1 ] );
	EXPECT_NE( errorOf( [ & ] { arrL = static_cast< const ebs_Object& >( vin_ImageSize( 1, 2 ) ); } ).find( "cannot convert class 'vin_ImageSize&' into 'vin_ImageArr&'" ),
	           std::string::npos );
}

TEST_F( VinImagesTest, StreamForms )
{
	vin_Int8Image qL;
	qL.size( 2, 1, 0, -3 );
	qL.at( 0, 0 ) = 5;
	qL.at( 1, 0 ) = -3;
	const std::string textL = toText( qL );
	EXPECT_NE( textL.find( "exp =    -3\n" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "   5   -3 \n" ), std::string::npos ) << textL;
	vin_Image iL = imageOf( 3, 2, { 1.5f, -2, 3, 0.125f, 5, 6 } );
	vin_Region rL;
	rL.offsetE = ets_Int2DVec( 3, -4 );
	rL.sizeE = vin_ImageSize( 7, 8 );
	vin_ImageArr arrL;
	arrL.size( 2 );
	arrL[ 0 ] = iL;
	vin_Int8ImageArr qArrL;
	qArrL.size( 1 );
	qArrL[ 0 ] = qL;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_TRUE( roundTrip( qL, tL ) == qL );
		EXPECT_TRUE( roundTrip( iL, tL ) == iL );
		const vin_Region r2L = roundTrip( rL, tL );
		EXPECT_EQ( r2L.offsetE.y, -4 );
		EXPECT_TRUE( r2L.sizeE.equals( rL.sizeE ) );
		const vin_ImageArr a2L = roundTrip( arrL, tL );
		ASSERT_EQ( a2L.size(), 2 );
		EXPECT_TRUE( a2L[ 0 ] == iL );
		EXPECT_EQ( a2L[ 1 ].size(), 0 );
		const vin_Int8ImageArr q2L = roundTrip( qArrL, tL );
		ASSERT_EQ( q2L.size(), 1 );
		EXPECT_TRUE( q2L[ 0 ] == qL );
	}
	// labels in any order, absent ones kept
	const vin_ImageSize sL = fromData< vin_ImageSize >( "vin_ImageSize 1.00 { h = 4 w = 3 }" );
	EXPECT_EQ( sL.w, 3 );
	EXPECT_EQ( sL.h, 4 );
	EXPECT_NE( errorOf( [] { fromData< vin_ImageSize >( "vin_ImageSize 1.00 { w = 3 depth = 2 }" ); } ).find( "'}' expected" ), std::string::npos );
	// a hand-typed int8 image
	const vin_Int8Image hL = fromData< vin_Int8Image >( "vin_Int8Image 1.00 {\n height = 2\n width = 2\n exp = -7\n 1 -2\n 127 -128\n}" );
	EXPECT_EQ( hL.expE, -7 );
	EXPECT_EQ( int( hL.at( 0, 1 ) ), 127 );
	EXPECT_EQ( int( hL.at( 1, 1 ) ), -128 );
	EXPECT_NE( errorOf( [] { fromData< vin_ImageSize >( "vin_ImageSize 1.01 { w = 3 }" ); } ), "" );
}

TEST_F( VinImagesTest, StreamSizesAreCheckedAgainstTheData )
{
	// an int8 image of 1000 x 1000 with four value bytes, an array of 2^40 images
	std::string imgL = toText( vin_Int8Image(), esm_IO_BINARY );
	imgL = imgL.substr( 0, imgL.size() - 12 ) + bytes( { 0xE8, 3, 0, 0, 0xE8, 3, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4 } );
	EXPECT_NE( errorOf( [ & ] { fromData< vin_Int8Image >( imgL, esm_IO_BINARY ); } ).find( "invalid image size 1000 x 1000" ), std::string::npos );
	std::string arrL = toText( vin_ImageArr(), esm_IO_BINARY );
	arrL = arrL.substr( 0, arrL.size() - 8 ) + bytes( { 0, 0, 0, 0, 0, 1, 0, 0 } );
	EXPECT_NE( errorOf( [ & ] { fromData< vin_ImageArr >( arrL, esm_IO_BINARY ); } ).find( "invalid element count" ), std::string::npos );
	EXPECT_NE( errorOf( [] { fromData< vin_Int8Image >( "vin_Int8Image 1.00 { width = 100000 height = 100000 }" ); } ).find( "invalid image size" ), std::string::npos );
}
