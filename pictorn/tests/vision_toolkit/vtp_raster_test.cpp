// The renderer's triangle scan and coverage post-pass: small images worked out by hand (span
// ends, ties of depth, degenerate and clipped triangles, both post-pass steps), and random
// triangles against a numpy rasterisation of pixel centres with depth (OpenCV's polygon fill as
// a second opinion); the random scene is written as a PNG file into the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "egr_Bitmap.h"
#include "png_sheet.h"
#include "python_oracle.h"
#include "vtp_Raster.h"

namespace
{
	ets_Triangle3D triangle( float x0A, float y0A, float z0A, float x1A, float y1A, float z1A, float x2A, float y2A, float z2A )
	{
		ets_Triangle3D tL;
		tL.p1 = ets_Float3DVec( x0A, y0A, z0A );
		tL.p2 = ets_Float3DVec( x1A, y1A, z1A );
		tL.p3 = ets_Float3DVec( x2A, y2A, z2A );
		return tL;
	}

	/** the owner of every pixel of a w x h scan of the triangles in order (-1 for none) */
	std::vector< int32 > owners( const std::vector< ets_Triangle3D >& trisA, int32 wA, int32 hA, eim_FloatImage* depthPtrA = nullptr )
	{
		eim_FloatImage depthL;
		vtp_initDepth( depthL, wA, hA );
		std::vector< int32 > oL( size_t( wA * hA ), -1 );
		for( size_t iL = 0; iL < trisA.size(); iL++ )
			vtp_scanTriangle( trisA[ iL ], depthL, wA, hA, [ & ]( int32 xA, float ycA, float ) { oL[ size_t( int32( ycA ) * wA + xA ) ] = int32( iL ); } );
		if( depthPtrA != nullptr ) *depthPtrA = depthL;
		return oL;
	}

	/** rows of '.' and the owner's digit */
	std::string picture( const std::vector< int32 >& oA, int32 wA )
	{
		std::string sL;
		for( size_t iL = 0; iL < oA.size(); iL++ )
		{
			sL += oA[ iL ] < 0 ? '.' : char( '0' + oA[ iL ] );
			if( int32( iL % size_t( wA ) ) == wA - 1 ) sL += '\n';
		}
		return sL;
	}

	eim_ByteImage row( const std::vector< int >& valuesA )
	{
		eim_ByteImage iL;
		iL.size( int32( valuesA.size() ), 1 );
		for( size_t kL = 0; kL < valuesA.size(); kL++ ) iL.data()[ kL ] = uint8( valuesA[ kL ] );
		return iL;
	}

	std::vector< int > values( const eim_ByteImage& iA ) { return std::vector< int >( iA.data(), iA.data() + iA.size() ); }
}

TEST( RasterTest, SpanEndsRoundHalfToEven )
{
	// a left edge standing at x = 2.5, then at x = 3.5, right corner at (8, 4): rows 4 to 7 below it
	const std::string atHalfL = picture( owners( { triangle( 2.5f, 0, 0, 2.5f, 8, 0, 8, 4, 0 ) }, 8, 8 ), 8 );
	EXPECT_EQ( atHalfL.substr( 5 * 9, 8 ), "..0000.." ) << atHalfL;
	const std::string atThreeHalfL = picture( owners( { triangle( 3.5f, 0, 0, 3.5f, 8, 0, 8, 4, 0 ) }, 8, 8 ), 8 );
	EXPECT_EQ( atThreeHalfL.substr( 5 * 9, 8 ), "....00.." ) << atThreeHalfL;

	// an axis-aligned square of two triangles covers exactly its pixels; centres on the diagonal
	// go by the rounding of the span ends (3.5 and 5.5 up, 4.5 down)
	const std::vector< int32 > sqL = owners( { triangle( 2, 2, 0, 6, 2, 0, 6, 6, 0 ), triangle( 2, 2, 0, 6, 6, 0, 2, 6, 0 ) }, 8, 8 );
	EXPECT_EQ( picture( sqL, 8 ),
	           "........\n"
	           "........\n"
	           "..0000..\n"
	           "..1100..\n"
	           "..1100..\n"
	           "..1111..\n"
	           "........\n"
	           "........\n" );
}

TEST( RasterTest, DepthTiesDegenerateAndClippedTriangles )
{
	// the same triangle twice at the same depth: the first keeps every pixel
	const ets_Triangle3D tL = triangle( 0, 0, 5, 8, 0, 5, 0, 8, 5 );
	const std::vector< int32 > tieL = owners( { tL, tL }, 8, 8 );
	for( int32 oL : tieL ) EXPECT_NE( oL, 1 );
	// a nearer copy wins
	const std::vector< int32 > nearL = owners( { tL, triangle( 0, 0, 4, 8, 0, 4, 0, 8, 4 ) }, 8, 8 );
	EXPECT_EQ( nearL[ 0 ], 1 );

	// two corners on one spot within the relative tolerance: nothing
	const std::vector< int32 > degL = owners( { triangle( 1, 1, 0, 1.00005f, 1, 0, 6, 6, 0 ) }, 8, 8 );
	for( int32 oL : degL ) EXPECT_EQ( oL, -1 );
	// partly outside: clipped; wholly outside: nothing
	const std::vector< int32 > clipL = owners( { triangle( -4, -4, 0, 30, -4, 0, -4, 30, 0 ) }, 8, 8 );
	for( int32 oL : clipL ) EXPECT_EQ( oL, 0 );
	for( const ets_Triangle3D& outL : { triangle( 9, 0, 0, 12, 0, 0, 9, 8, 0 ), triangle( 0, -9, 0, 8, -9, 0, 0, -1, 0 ), triangle( -9, 0, 0, -1, 0, 0, -9, 8, 0 ) } )
		for( int32 oL : owners( { outL }, 8, 8 ) ) EXPECT_EQ( oL, -1 );

	// the depth of a tilted plane at the pixel centres, z = 1 + x / 2
	eim_FloatImage depthL;
	owners( { triangle( 0, 0, 1, 8, 0, 5, 0, 8, 1 ) }, 8, 8, &depthL );
	EXPECT_FLOAT_EQ( depthL.data()[ 0 ], 1.25f );
	EXPECT_FLOAT_EQ( depthL.data()[ 8 * 2 + 3 ], 2.75f );
	EXPECT_EQ( depthL.data()[ 63 ], 3.4028235e38f );
}

TEST( RasterTest, GreyValues )
{
	EXPECT_EQ( vtp_grey( ebs_RGBByte{ 255, 255, 255 } ), 255 );
	EXPECT_EQ( vtp_grey( ebs_RGBByte{ 10, 10, 10 } ), 10 );
	EXPECT_EQ( vtp_grey( ebs_RGBByte{ 255, 0, 0 } ), 76 );
	EXPECT_EQ( vtp_grey( ebs_RGBByte{ 0, 0, 255 } ), 29 );
	EXPECT_EQ( vtp_byte( 2.5f ), 2 );
	EXPECT_EQ( vtp_byte( 3.5f ), 4 );
	EXPECT_EQ( vtp_byte( 300.0f ), 255 );
	EXPECT_EQ( vtp_byte( -4.0f ), 0 );
}

TEST( RasterTest, PostPassFillsReversedRuns )
{
	vtp_PostPass pL;
	pL.background = ebs_RGBByte{ 50, 50, 50 };
	pL.interpolateReversed = true;
	struct Case
	{
		const char* name;
		std::vector< int > mask, image, expected;
	};
	const std::vector< Case > casesL = {
		{ "whole row", { 2, 2, 2, 2 }, { 1, 2, 3, 4 }, { 50, 50, 50, 50 } },
		{ "at the left border", { 2, 2, 0, 1 }, { 1, 2, 77, 4 }, { 77, 77, 77, 4 } },
		{ "at the right border", { 1, 0, 2, 2 }, { 9, 33, 1, 2 }, { 9, 33, 33, 33 } },
		{ "between texture", { 1, 2, 2, 1 }, { 10, 0, 0, 40 }, { 10, 18, 32, 40 } },
		{ "texture on the left only", { 1, 2, 2, 0 }, { 10, 0, 0, 40 }, { 10, 10, 10, 40 } },
		{ "texture on the right only", { 0, 2, 2, 1 }, { 10, 0, 0, 40 }, { 10, 40, 40, 40 } },
		{ "between flat pixels", { 0, 2, 2, 0 }, { 10, 0, 0, 40 }, { 10, 50, 50, 40 } },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		eim_ByteImage iL = row( cL.image );
		vtp_postPass( pL, row( cL.mask ), iL );
		EXPECT_EQ( values( iL ), cL.expected );
	}
	// off: nothing changes
	pL.interpolateReversed = false;
	eim_ByteImage iL = row( { 1, 2, 3, 4 } );
	vtp_postPass( pL, row( { 2, 2, 2, 2 } ), iL );
	EXPECT_EQ( values( iL ), ( std::vector< int >{ 1, 2, 3, 4 } ) );
}

TEST( RasterTest, PostPassFadesTheBackground )
{
	vtp_PostPass pL;
	pL.background = ebs_RGBByte{ 0, 0, 0 };
	pL.backgroundSmoothing = true;
	eim_ByteImage iL = row( { 5, 5, 5, 100, 100, 5, 5, 5, 5 } );
	vtp_postPass( pL, row( { 0, 0, 0, 1, 1, 0, 0, 0, 1 } ), iL );
	// 99 %, 98.01 %, 97.03 % of the face's edge, the right fade running over the later run
	EXPECT_EQ( values( iL ), ( std::vector< int >{ 97, 98, 99, 100, 100, 99, 98, 97, 96 } ) );
	for( const std::vector< int >& maskL : { std::vector< int >{ 1, 0, 0, 1 }, std::vector< int >{ 0, 0, 0, 0 } } )
	{
		eim_ByteImage uL = row( { 5, 6, 7, 8 } );
		vtp_postPass( pL, row( maskL ), uL );
		EXPECT_EQ( values( uL ), ( std::vector< int >{ 5, 6, 7, 8 } ) );
	}

	// the colour variant fades every component towards the background colour
	pL.background = ebs_RGBByte{ 200, 0, 100 };
	eim_RGBByteImage cL;
	cL.size( 3, 1 );
	cL.data()[ 2 ] = ebs_RGBByte{ 100, 100, 100 };
	vtp_postPass( pL, row( { 0, 0, 1 } ), cL );
	EXPECT_EQ( cL.data()[ 1 ].r, 101 ); // 200 - 0.99 * 100
	EXPECT_EQ( cL.data()[ 1 ].g, 99 );
	EXPECT_EQ( cL.data()[ 1 ].b, 100 );
	EXPECT_EQ( cL.data()[ 0 ].r, 102 ); // 200 - 0.9801 * 100 = 101.99
}

TEST( RasterTest, RandomTrianglesAgainstTheOracle )
{
	const int32 wL = 64, hL = 48;
	std::mt19937 rngL( 76 );
	std::uniform_real_distribution< float > xyL( -10.0f, 74.0f );
	std::uniform_real_distribution< float > zL( 0.0f, 100.0f );
	std::vector< ets_Triangle3D > trisL;
	for( int32 iL = 0; iL < 12; iL++ )
		trisL.push_back( triangle( xyL( rngL ), xyL( rngL ) * 0.75f, zL( rngL ), xyL( rngL ), xyL( rngL ) * 0.75f, zL( rngL ), xyL( rngL ), xyL( rngL ) * 0.75f, zL( rngL ) ) );
	const std::string fileL = testing::TempDir() + "raster_oracle_in.txt";
	{
		std::ofstream outL( fileL );
		outL.precision( 9 );
		outL << wL << " " << hL << "\n";
		for( const ets_Triangle3D& tL : trisL )
			outL << tL.p1.x << " " << tL.p1.y << " " << tL.p1.z << " " << tL.p2.x << " " << tL.p2.y << " " << tL.p2.z << " " << tL.p3.x << " " << tL.p3.y << " " << tL.p3.z << "\n";
	}
	const std::vector< std::vector< double > > rowsL = vision_test::pythonRows( "raster_oracle.py", fileL );
	ASSERT_EQ( rowsL.size(), 4u );
	for( const std::vector< double >& rL : rowsL ) ASSERT_EQ( rL.size(), size_t( wL * hL ) );

	eim_FloatImage depthL;
	const std::vector< int32 > oL = owners( trisL, wL, hL, &depthL );
	int32 comparedL = 0, coveredL = 0, agreeCvL = 0, alsoCvL = 0;
	for( int32 kL = 0; kL < wL * hL; kL++ )
	{
		if( rowsL[ 1 ][ size_t( kL ) ] != 0.0 ) continue;
		comparedL++;
		ASSERT_EQ( oL[ size_t( kL ) ], int32( rowsL[ 0 ][ size_t( kL ) ] ) ) << "pixel " << kL % wL << ", " << kL / wL;
		if( oL[ size_t( kL ) ] >= 0 )
		{
			coveredL++;
			alsoCvL += rowsL[ 3 ][ size_t( kL ) ] != 0.0 ? 1 : 0;
			EXPECT_NEAR( depthL.data()[ kL ], rowsL[ 2 ][ size_t( kL ) ], 1e-3 * ( 1.0 + std::fabs( rowsL[ 2 ][ size_t( kL ) ] ) ) );
		}
		agreeCvL += ( oL[ size_t( kL ) ] >= 0 ) == ( rowsL[ 3 ][ size_t( kL ) ] != 0.0 ) ? 1 : 0;
	}
	EXPECT_GT( comparedL, wL * hL * 9 / 10 );
	EXPECT_GT( coveredL, 500 );
	// the polygon fill also takes the pixels its edges touch: it covers what the scan covers and
	// a rim more
	EXPECT_GT( alsoCvL, coveredL * 99 / 100 );
	EXPECT_GT( agreeCvL, comparedL * 85 / 100 );

	// the scene for a look: each triangle in its own colour, darker when farther
	egr_Bitmap bL;
	bL.create( egr_LONG_RGB, wL * 4, hL * 4, 2 );
	for( int32 yL = 0; yL < hL * 4; yL++ )
		for( int32 xL = 0; xL < wL * 4; xL++ )
		{
			const int32 kL = ( yL / 4 ) * wL + xL / 4;
			const int32 ownerL = oL[ size_t( kL ) ];
			uint8 rL = 0, gL = 0, blL = 0;
			if( ownerL >= 0 )
			{
				const float shadeL = 1.0f - depthL.data()[ kL ] / 120.0f;
				rL = uint8( float( 80 + ( ownerL * 53 ) % 176 ) * shadeL );
				gL = uint8( float( 80 + ( ownerL * 97 ) % 176 ) * shadeL );
				blL = uint8( float( 80 + ( ownerL * 31 ) % 176 ) * shadeL );
			}
			bL.pixel( xL, yL, egr_compose( egr_LONG_RGB, rL, gL, blL, 255 ) );
		}
	EXPECT_TRUE( vision_test::writePngSheet( bL, "vtp_raster_scene.png" ) );
}
