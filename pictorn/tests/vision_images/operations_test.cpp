#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "eim_BackgrSuppr.h"
#include "eim_ImageInfo.h"
#include "eim_Operations.h"
#include "esm_MemStream.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;

namespace
{
	class OperationsTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { eim_init(); }
	};

	ets_FloatVec kernel( std::vector< float > valuesA )
	{
		ets_FloatVec kL;
		kL.size( int32( valuesA.size() ) );
		for( size_t iL = 0; iL < valuesA.size(); iL++ ) kL[ int32( iL ) ] = valuesA[ iL ];
		return kL;
	}

	eim_FloatImage floats( int32 wA, int32 hA, std::vector< float > valuesA )
	{
		eim_FloatImage fL;
		fL.size( wA, hA );
		for( size_t iL = 0; iL < valuesA.size(); iL++ ) fL.data()[ iL ] = valuesA[ iL ];
		return fL;
	}

	// the rectangle x0..x1, y0..y1 as a polygon, clockwise from its top left corner
	ets_IntPolygon rectangle( int32 x0A, int32 y0A, int32 x1A, int32 y1A )
	{
		ets_IntPolygon pL;
		pL.size( 4 );
		pL[ 0 ] = ets_Int2DVec( x0A, y0A );
		pL[ 1 ] = ets_Int2DVec( x1A, y0A );
		pL[ 2 ] = ets_Int2DVec( x1A, y1A );
		pL[ 3 ] = ets_Int2DVec( x0A, y1A );
		return pL;
	}

	template< class T > std::string textOf( const T& objA )
	{
		esm_OutMemStream outL( esm_IO_ASCII );
		objA.write( outL );
		return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	}

	template< class T > T roundTrip( const T& objA, esm_IOType ioA )
	{
		esm_OutMemStream outL( ioA );
		objA.write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), ioA );
		T rL;
		rL.read( inL );
		return rL;
	}
}

TEST_F( OperationsTest, Camera )
{
	eim_Camera cL;
	double fcL = 320.0 / ( 2.0 * std::tan( 0.2513274122871835 ) );
	EXPECT_NEAR( fcL, 623.5, 0.5 );
	const double expectL[ 9 ] = { fcL, 0, -160, 0, -fcL, -120, 0, 0, -1 };
	for( int32 iL = 0; iL < 9; iL++ ) EXPECT_DOUBLE_EQ( cL.projectionMatrixE.aE[ iL ], expectL[ iL ] ) << iL;
	EXPECT_EQ( cL.baseWidthE, 0.08 );
	EXPECT_EQ( errorOf( [ & ] { cL.computeProjectionMatrix( 10, 10, 0.0 ); } ),
	           "ert_RangeError void eim_Camera::computeProjectionMatrix( double, double, double ): horizontal visual angle is zero" );
	EXPECT_DOUBLE_EQ( cL.projectionMatrixE.aE[ 0 ], fcL );
	eim_Camera dL;
	dL.baseWidthE = 0.080004;
	EXPECT_TRUE( cL == dL );
	dL.baseWidthE = 0.0802;
	EXPECT_FALSE( cL == dL );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_TRUE( roundTrip( dL, ioL ) == dL ) << ioL;
}

// the version stands on the line of the first field, as in the model files these records come from
TEST_F( OperationsTest, ParameterRecordsTextLayout )
{
	eim_ToneDownBckSpp tL;
	EXPECT_THAT( textOf( tL ), HasSubstr( "1.00 tone decrease factor per pixel = 0.8\npixel average type = PixelAvgBackground\n" ) );
	EXPECT_THAT( textOf( eim_Camera() ), HasSubstr( "1.00 projection matrix:\n" ) );
	eim_BoundaryExtractor bL;
	EXPECT_THAT( textOf( bL ), HasSubstr( "eim_BoundaryExtractor version = 1.00 \nmax arc error = 2" ) );
}

TEST_F( OperationsTest, HistogramEqualization )
{
	eim_HistEqualization hL;
	eim_ByteImage iL( 3, 2, false ), oL;
	iL.fill( 7 );
	hL.equalize( iL, oL );
	EXPECT_EQ( std::vector< int >( oL.data(), oL.data() + 6 ), std::vector< int >( 6, 255 ) );

	const uint8 pixL[ 6 ] = { 0, 0, 10, 10, 20, 30 };
	for( int32 kL = 0; kL < 6; kL++ ) iL.data()[ kL ] = pixL[ kL ];
	hL.equalize( iL, iL ); // in place
	EXPECT_EQ( std::vector< int >( iL.data(), iL.data() + 6 ), std::vector< int >( { 85, 85, 170, 170, 212, 255 } ) );

	for( int32 kL = 0; kL < 6; kL++ ) iL.data()[ kL ] = pixL[ kL ];
	hL.equalize( iL, ets_IntRect( 0, 0, 2, 1 ), oL ); // the histogram of pixels 0 and 0 only
	EXPECT_EQ( std::vector< int >( oL.data(), oL.data() + 6 ), std::vector< int >( { 255, 255, 255, 255, 255, 255 } ) );
	hL.equalize( iL, ets_IntRect( 1, 1, 1, 2 ), oL );
	EXPECT_TRUE( oL == static_cast< const eim_Image& >( iL ) );

	ets_FloatPolygon flatL;
	hL.equalize( iL, flatL, oL );
	EXPECT_TRUE( oL == static_cast< const eim_Image& >( iL ) );

	eim_FloatImage fL;
	EXPECT_EQ( errorOf( [ & ] { hL.equalize( fL, oL ); } ),
	           "ert_Error eim_HistEqualization::equalize( const eim_Image&, eim_Image& ): image type \"FloatImage\" not supported" );
	EXPECT_TRUE( hL.supports( iL.classId(), iL.classId() ) );
	EXPECT_FALSE( hL.supports( iL.classId(), fL.classId() ) );
	ebs_ObjectRef resultL = hL.process( iL );
	EXPECT_EQ( static_cast< const eim_ByteImage& >( *static_cast< eim_Image* >( dynamic_cast< eim_Image* >( resultL.ptr() ) ) ).data()[ 5 ], 255 );
}

TEST_F( OperationsTest, SeparableConvolution )
{
	eim_Sep2DConvolution cL;
	cL.xKernelE = kernel( { 1, 2, 3 } );
	cL.yKernelE = kernel( { 1 } );
	eim_FloatImage outL;
	cL.process( floats( 3, 1, { 1, 1, 1 } ), outL );
	EXPECT_EQ( std::vector< float >( outL.data(), outL.data() + 3 ), std::vector< float >( { 5, 6, 3 } ) );

	cL.xKernelE = kernel( { 0, 1, 0 } );
	cL.yKernelE = kernel( { 0, 1, 0 } );
	eim_FloatImage inL = floats( 3, 3, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } );
	cL.process( inL, outL );
	EXPECT_TRUE( outL == static_cast< const eim_Image& >( inL ) );
	cL.xKernelE = kernel( { 1, 1, 1, 1, 1 } );
	cL.process( inL, outL );
	EXPECT_EQ( std::vector< float >( outL.data(), outL.data() + 9 ), std::vector< float >( 9, 0.0f ) );

	// the grouped sums equal plain correlation within float rounding
	std::mt19937 rngL( 3 );
	std::uniform_real_distribution< float > dL( -1.0f, 1.0f );
	std::vector< float > kvL( 9 ), pixL( 40 * 3 );
	for( float& vL : kvL ) vL = dL( rngL );
	for( float& vL : pixL ) vL = dL( rngL );
	cL.xKernelE = kernel( kvL );
	cL.yKernelE = kernel( { 1 } );
	eim_FloatImage bigL = floats( 40, 3, pixL );
	cL.process( bigL, outL );
	for( int32 yL = 0; yL < 3; yL++ )
		for( int32 xL = 0; xL < 40; xL++ )
		{
			double sL = 0;
			for( int32 jL = 0; jL < 9; jL++ )
			{
				int32 iL = xL + jL - 4;
				if( iL >= 0 && iL < 40 ) sL += double( kvL[ size_t( jL ) ] ) * bigL.pixel( iL, yL );
			}
			EXPECT_NEAR( outL.pixel( xL, yL ), sL, 1e-5 ) << xL << "," << yL;
		}

	eim_ByteImage byteL;
	EXPECT_THAT( errorOf( [ & ] { cL.process( byteL, outL ); } ), HasSubstr( ":inImageA (eim_ByteImage) must be eim_FloatImage\n" ) );
	EXPECT_EQ( errorOf( [ & ] { (void)( cL == static_cast< const ebs_Object& >( cL ) ); } ),
	           "ert_NotImplementedError eim_Sep2DConvolution::operator==( const ebs_Object& objectA ) const\n" );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		eim_Sep2DConvolution rL = roundTrip( cL, ioL );
		EXPECT_EQ( rL.xKernelE.size(), 9 ) << ioL;
		EXPECT_NEAR( rL.xKernelE[ 8 ], cL.xKernelE[ 8 ], 1e-5 ) << ioL; // the text form keeps six digits
	}
	eim_Sep2DConvolution evenL;
	evenL.xKernelE = kernel( { 1, 2 } );
	esm_OutMemStream outS( esm_IO_BINARY );
	evenL.write( outS );
	esm_InMemStream inS( outS.data(), outS.tellp(), esm_IO_BINARY );
	eim_Sep2DConvolution readL;
	EXPECT_THAT( errorOf( [ & ] { readL.read( inS ); } ), HasSubstr( "kernels must have an odd length (2, 0)" ) );
}

TEST_F( OperationsTest, BoundaryExtractor )
{
	eim_BoundaryExtractor aL, bL;
	bL.maxArcErrorE = 5.0f;
	EXPECT_TRUE( aL == static_cast< const ebs_Object& >( bL ) );
	EXPECT_EQ( aL.filterE.pixel( 1, 1 ), 1.0f );
	EXPECT_EQ( aL.filterE.pixel( 0, 2 ), -0.125f );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( roundTrip( bL, ioL ).maxArcErrorE, 5.0f ) << ioL;
	esm_OutMemStream outL( esm_IO_ASCII );
	bL.write( outL );
	EXPECT_THAT( std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) ), HasSubstr( "eim_BoundaryExtractor version = 1.00 \nmax arc error = 5" ) );
}

TEST_F( OperationsTest, ImageInfo )
{
	eim_ImageInfo iL;
	EXPECT_EQ( iL.sequenceNumberE, -1 );
	EXPECT_EQ( iL.principalMatrixE.a11, 1.0f );
	EXPECT_EQ( iL.principalMatrixE.a12, 0.0f );
	EXPECT_FALSE( iL.backgroundSuppressionE );
	EXPECT_EQ( iL.infoKind(), 106 );
	iL.imageTagE = "face 1";
	iL.idE = 7;
	iL.boundingPolygonE.size( 1 );
	iL.confidenceE = 100.0;
	iL.acquisitionTimeE.secondsE = 1000000000.0;
	eim_ImageInfo jL( iL );
	jL.confidenceE = 100.005;
	EXPECT_TRUE( iL == static_cast< const ebs_Object& >( jL ) );
	jL.confidenceE = 100.02;
	EXPECT_FALSE( iL == static_cast< const ebs_Object& >( jL ) );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		eim_ImageInfo rL = roundTrip( iL, ioL );
		EXPECT_STREQ( rL.imageTagE.cStr(), "face 1" ) << ioL;
		EXPECT_EQ( rL.idE, 7 ) << ioL;
		EXPECT_EQ( rL.boundingPolygonE.size(), 1 ) << ioL;
		EXPECT_EQ( rL.sequenceNumberE, -1 ) << ioL;
		EXPECT_TRUE( rL.cameraParamE == iL.cameraParamE ) << ioL;
	}
	iL.clear();
	EXPECT_EQ( iL.imageTagE.length(), 0 );
	EXPECT_EQ( iL.boundingPolygonE.size(), 0 );
	EXPECT_EQ( iL.idE, 7 );
	EXPECT_EQ( iL.confidenceE, 100.0 );
}

TEST_F( OperationsTest, ToneDownBorderAndRectangle )
{
	eim_ToneDownBckSpp tL;
	EXPECT_EQ( tL.toneDecFactorE, 0.8 );
	EXPECT_EQ( tL.pixelAvgTypeE, PixelAvgBackground );
	EXPECT_NEAR( tL.suppressionDistance(), 10.3189, 1e-4 );
	EXPECT_THAT( errorOf( [ & ] { static_cast< eim_BackgrSuppr& >( tL ).toneDecFactor(); } ), HasSubstr( "double eim_BackgrSuppr::toneDecFactor(): not implemented" ) );

	// border form, w = 1 on 4 x 4: the average of pixels (1, 1) and (1, 2); only the outer ring fades
	eim_ByteImage iL( 4, 4, false );
	for( int32 kL = 0; kL < 16; kL++ ) iL.data()[ kL ] = uint8( 10 * kL );
	eim_ByteImage oL;
	tL.suppress( iL, 1, oL );
	double aL = ( iL.pixel( 1, 1 ) + iL.pixel( 1, 2 ) ) / 2.0;
	EXPECT_EQ( tL.avgGrayValueE, aL );
	for( int32 yL = 0; yL < 4; yL++ )
		for( int32 xL = 0; xL < 4; xL++ )
		{
			bool outerL = xL == 0 || yL == 0 || xL == 3 || yL == 3;
			int expectL = outerL ? int( uint32( ( 1.0 - 0.8 ) * aL + 0.8 * iL.pixel( xL, yL ) ) ) : iL.pixel( xL, yL );
			EXPECT_EQ( oL.pixel( xL, yL ), expectL ) << xL << "," << yL;
		}
	eim_ByteImage uniformL( 6, 6, false ), uL;
	uniformL.fill( 90 );
	tL.suppress( uniformL, 2, uL );
	EXPECT_TRUE( uL == static_cast< const eim_Image& >( uniformL ) );
	tL.suppress( iL, 0, oL );
	EXPECT_TRUE( oL == static_cast< const eim_Image& >( iL ) );

	// rectangle form: inside the inner rectangle nothing changes, its border fades by f, one pixel further by f^2
	eim_FloatImage fL;
	fL.size( 8, 8 );
	fL.fill( 100.0f );
	fL.pixel( 0, 0 ) = 0.0f;
	eim_FloatImage rL;
	tL.suppress( fL, ets_IntRect( 2, 2, 7, 7 ), 1, rL );
	// inner rectangle (3, 3)-(6, 6): the average ring is the rectangle's border at d = 1
	EXPECT_EQ( rL.pixel( 4, 4 ), 100.0f );
	EXPECT_FLOAT_EQ( rL.pixel( 3, 4 ), 100.0f ); // the average of a uniform ring is the pixel value itself
	EXPECT_FLOAT_EQ( rL.pixel( 0, 0 ), float( ( 1.0 - 0.8 * 0.8 * 0.8 * 0.8 ) * 100.0 ) ); // three pixels out: f^4
	EXPECT_FLOAT_EQ( rL.pixel( 2, 4 ), float( ( 1.0 - 0.8 * 0.8 ) * 100.0 + 0.8 * 0.8 * 100.0 ) );
	tL.suppress( fL, ets_IntRect( 2, 2, 3, 7 ), 3, rL ); // narrower than 2 pixels: only the copy
	EXPECT_TRUE( rL == static_cast< const eim_Image& >( fL ) );
	eim_ShortImage sL;
	sL.size( 4, 4 );
	eim_ShortImage s2L;
	EXPECT_THAT( errorOf( [ & ] { tL.suppress( sL, 1, s2L ); } ), HasSubstr( "unsupported image type \"ShortImage\"" ) );

	tL.toneDecFactor( 0.5 );
	tL.pixelAvgTypeE = PixelAvgNodes;
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		eim_ToneDownBckSpp backL = roundTrip( tL, ioL );
		EXPECT_EQ( backL.toneDecFactorE, 0.5 ) << ioL;
		EXPECT_EQ( backL.pixelAvgTypeE, PixelAvgNodes ) << ioL;
	}
	{
		vision_test::PrintCapture captureL;
		esm_OutMemStream outL( esm_IO_BINARY );
		eim_Camera().write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), esm_IO_BINARY );
		eim_ToneDownBckSpp oldL;
		oldL.read( inL );
		EXPECT_EQ( captureL.texts(), std::vector< std::string >{ "esm_InStream& eim_ToneDownBckSpp::read( esm_InStream& inA ): old format detected" } );
		EXPECT_EQ( oldL.toneDecFactorE, 0.8 );
	}
	EXPECT_STREQ( eim_pixelAvgTypeName( PixelAvgNodes ).cStr(), "PixelAvgNodes" );
	eim_PixelAvgType pL;
	EXPECT_THAT( errorOf( [ & ] { ebs_String( "Nodes" ) >> pL; } ), HasSubstr( "could not parse 'Nodes'" ) );
}

TEST_F( OperationsTest, ToneDownFactorsWithoutAFiniteDistance )
{
	// a factor of 1 gives an infinite suppression distance, one below zero an undefined one
	eim_ByteImage iL( 8, 6, false );
	for( int32 yL = 0; yL < 6; yL++ )
		for( int32 xL = 0; xL < 8; xL++ ) iL.pixel( xL, yL ) = uint8( xL + 10 * yL );
	const ets_IntPolygon boxL = rectangle( 2, 2, 5, 4 );
	struct Case
	{
		double factor;
		double polygonAverage;
	} casesL[] = {
		{ 0.5, ( 25 + 55 + 41 + 2 ) / 4.0 },  // 3.32 pixels out along each vertex's normal: (5,2), (5,5), (1,4), (2,0)
		{ 1.0, ( 20 + 5 + 47 + 52 ) / 4.0 },  // to the border the normal points at: (0,2), (5,0), (7,4), (2,5)
		{ -0.5, ( 20 + 5 + 40 + 2 ) / 4.0 },  // the moved coordinate at 0: (0,2), (5,0), (0,4), (2,0)
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.factor );
		eim_ToneDownBckSpp tL;
		tL.toneDecFactor( cL.factor );
		tL.pixelAvgTypeE = PixelAvgBackground;
		EXPECT_EQ( tL.compAvgGrayValue( iL, boxL ), cL.polygonAverage );
		// the border form samples its ring at most the ring's width in, at the border itself for an undefined distance
		eim_ByteImage oL;
		tL.suppress( iL, 2, oL );
		const double ringL = tL.avgGrayValueE;
		const int32 depthL = cL.factor == 0.5 ? 2 : 0;
		EXPECT_EQ( ringL, tL.computeAvgBackgroundGrayValue( iL, depthL ) );
	}
}

TEST_F( OperationsTest, ToneDownPolygon )
{
	eim_ToneDownBckSpp tL;
	eim_ByteImage iL( 16, 16, false );
	for( int32 yL = 0; yL < 16; yL++ )
		for( int32 xL = 0; xL < 16; xL++ ) iL.pixel( xL, yL ) = uint8( 10 * xL + 5 * yL );
	const ets_IntPolygon squareL = rectangle( 5, 5, 10, 10 );
	eim_ByteImage oL;
	tL.suppress( iL, squareL, oL );
	double aL = tL.avgGrayValueE;
	EXPECT_GT( aL, 0.0 );
	for( int32 yL = 6; yL < 10; yL++ )
		for( int32 xL = 6; xL < 10; xL++ ) EXPECT_EQ( oL.pixel( xL, yL ), iL.pixel( xL, yL ) ) << xL << "," << yL;
	// far outside the fade has pulled the pixels towards the average
	for( auto pL : { ets_Int2DVec( 0, 7 ), ets_Int2DVec( 15, 7 ), ets_Int2DVec( 7, 0 ), ets_Int2DVec( 7, 15 ) } )
		EXPECT_LT( std::fabs( oL.pixel( pL.x, pL.y ) - aL ), std::fabs( iL.pixel( pL.x, pL.y ) - aL ) ) << pL.x << "," << pL.y;
	// the vertex order does not matter, and the in-place form gives the same
	ets_IntPolygon reversedL;
	reversedL.size( 4 );
	for( int32 kL = 0; kL < 4; kL++ ) reversedL[ kL ] = squareL[ 3 - kL ];
	eim_ByteImage rL;
	tL.suppress( iL, reversedL, rL );
	EXPECT_TRUE( rL == static_cast< const eim_Image& >( oL ) );
	eim_ByteImage inPlaceL( iL );
	tL.suppress( inPlaceL, squareL );
	EXPECT_TRUE( inPlaceL == static_cast< const eim_Image& >( oL ) );
	eim_FloatImage fL;
	fL.size( 2, 2 );
	EXPECT_THAT( errorOf( [ & ] { tL.suppress( fL, squareL ); } ), HasSubstr( "image type \"FloatImage\" not supported" ) );

	tL.pixelAvgTypeE = PixelAvgNodes;
	EXPECT_EQ( tL.compAvgGrayValue( iL, squareL ), ( iL.pixel( 5, 5 ) + iL.pixel( 10, 5 ) + iL.pixel( 10, 10 ) + iL.pixel( 5, 10 ) ) / 4.0 );
}

TEST_F( OperationsTest, ToneDownReadsOnlyAFadingFactor )
{
	// a pixel's own weight must fall with the distance: a stored factor of 0 or less, 1 or more, or no number
	// at all is refused (the suppression distance ln 0.1 / ln f would be no number, infinite or negative)
	const double badL[] = { -2.321229895735072e-185, -0.5, 0.0, 1.0, 1.5, 1e300, INFINITY, -INFINITY, NAN };
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		for( double fL : badL )
		{
			if( ioL == esm_IO_ASCII && !std::isfinite( fL ) ) continue; // the text form writes finite numbers only
			eim_ToneDownBckSpp tL;
			tL.toneDecFactorE = fL;
			EXPECT_THAT( errorOf( [ & ] { roundTrip( tL, ioL ); } ), HasSubstr( "tone decrease factor per pixel" ) ) << fL << " " << ioL;
		}
		for( double fL : { 0.001, 0.5, 0.8, 0.99 } )
		{
			eim_ToneDownBckSpp tL;
			tL.toneDecFactorE = fL;
			EXPECT_NEAR( roundTrip( tL, ioL ).toneDecFactorE, fL, 1e-6 ) << ioL;
		}
	}
}

TEST_F( OperationsTest, ToneDownPolygonKeepsAUniformImageFarFromAnEdge )
{
	// a box reaching past the left border on a tall image with a steep factor: far below the box the weights of
	// the rows' own values grow far above 1 and overflow; a uniform image faded towards its own average stays
	// as it was (the products neither cancel to 0 nor overflow into no number)
	eim_ToneDownBckSpp tL;
	tL.toneDecFactorE = 0.01;
	const ets_IntPolygon boxL = rectangle( -20, 0, 16, 20 );
	eim_FloatImage fL, foL;
	fL.size( 16, 400 );
	fL.fill( 13.0f );
	tL.suppress( fL, boxL, foL );
	ASSERT_EQ( tL.avgGrayValueE, 13.0 );
	eim_ByteImage bL( 16, 400, false ), boL;
	bL.fill( 13 );
	tL.suppress( bL, boxL, boL );
	for( int32 yL = 0; yL < 400; yL++ )
		for( int32 xL = 0; xL < 16; xL++ )
		{
			ASSERT_FLOAT_EQ( foL.pixel( xL, yL ), 13.0f ) << xL << "," << yL;
			ASSERT_GE( boL.pixel( xL, yL ), 12 ) << xL << "," << yL; // the weights below 1 may round down by one
			ASSERT_LE( boL.pixel( xL, yL ), 13 ) << xL << "," << yL;
		}
}
