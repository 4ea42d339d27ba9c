// The block transform codec: the integer transforms against direct sums of
// cosines, the zig-zag order against a diagonal walk, steps, block records
// (the worked 200 and 128 blocks), DC prediction from the source's DC
// values, the quality ellipse, whole images and two-channel images, the
// parameter objects of both libraries and damaged streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "esm_MemStream.h"
#include "vision_test_util.h"
#include "vpi_Coders.h"
#include "vpi_Jpv.h"
#include "vpt_Init.h"
#include "vpt_Jpv.h"

using vision_test::errorOf;

namespace
{
	class BlockCodec : public testing::Test
	{
	protected:
		void SetUp() override { vpt_init(); }
	};

	std::vector< int > vecOf( const ebs_ByteArr& aA, int32 fromA = 0, int32 toA = -1 )
	{
		std::vector< int > vL;
		for( int32 iL = fromA; iL < ( toA < 0 ? aA.size() : toA ); iL++ ) vL.push_back( aA[ iL ] );
		return vL;
	}

	eim_ByteImage flat( int32 wA, int32 hA, uint8 valueA )
	{
		eim_ByteImage imgL( wA, hA, true );
		for( int32 iL = 0; iL < wA * hA; iL++ ) imgL.pixels()[ iL ] = valueA;
		return imgL;
	}

	/** a smooth picture with some texture */
	eim_ByteImage picture( int32 wA, int32 hA, uint32 seedA )
	{
		std::mt19937 randomL( seedA );
		eim_ByteImage imgL( wA, hA, true );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				const double vL = 128 + 60 * std::sin( xL * 0.11 ) * std::cos( yL * 0.07 ) + 30.0 * ( xL + yL ) / ( wA + hA ) +
				                  double( randomL() % 9 ) - 4;
				imgL.pixel( xL, yL ) = uint8( std::lround( std::min( 255.0, std::max( 0.0, vL ) ) ) );
			}
		return imgL;
	}

	double psnr( const eim_ByteImage& aA, const eim_ByteImage& bA )
	{
		double sL = 0;
		for( int32 iL = 0; iL < aA.width() * aA.height(); iL++ )
		{
			const double dL = double( aA.pixels()[ iL ] ) - bA.pixels()[ iL ];
			sL += dL * dL;
		}
		return sL == 0 ? 99.0 : 10 * std::log10( 255.0 * 255.0 * aA.width() * aA.height() / sL );
	}
}

TEST_F( BlockCodec, TransformsFollowTheCosineSums )
{
	std::mt19937 randomL( 2 );
	const double piL = 3.14159265358979323846;
	for( int32 trialL = 0; trialL < 50; trialL++ )
	{
		int32 xL[ 64 ], cL[ 64 ], backL[ 64 ];
		for( int32& vL : xL ) vL = int32( randomL() % 256 ) - 128;
		vpi_fdct8x8( xL, cL );
		double largestL = 0;
		double exactL[ 64 ];
		for( int32 hL = 0; hL < 8; hL++ )
			for( int32 vL = 0; vL < 8; vL++ )
			{
				double sL = 0;
				for( int32 rL = 0; rL < 8; rL++ )
					for( int32 kL = 0; kL < 8; kL++ )
						sL += xL[ 8 * rL + kL ] * std::cos( ( 2 * kL + 1 ) * hL * piL / 16 ) * std::cos( ( 2 * rL + 1 ) * vL * piL / 16 );
				exactL[ 8 * hL + vL ] = sL;
				largestL = std::max( largestL, std::fabs( sL ) );
			}
		for( int32 iL = 0; iL < 64; iL++ ) EXPECT_NEAR( exactL[ iL ], cL[ iL ], 0.01 * largestL + 4 ) << trialL << " " << iL;
		// the inverse: x = X0 / 8 + 1/4 sum Xk cos(...) per dimension, and back near the samples
		vpi_idct8x8( cL, backL );
		for( int32 rL = 0; rL < 8; rL++ )
			for( int32 kL = 0; kL < 8; kL++ )
			{
				double sL = 0;
				for( int32 hL = 0; hL < 8; hL++ )
					for( int32 vL = 0; vL < 8; vL++ )
						sL += ( hL ? 0.25 : 0.125 ) * ( vL ? 0.25 : 0.125 ) * cL[ 8 * hL + vL ] *
						      std::cos( ( 2 * kL + 1 ) * hL * piL / 16 ) * std::cos( ( 2 * rL + 1 ) * vL * piL / 16 );
				EXPECT_NEAR( sL, backL[ 8 * rL + kL ], 4 ) << trialL;  // 8-bit approximations of the cosines
				EXPECT_NEAR( xL[ 8 * rL + kL ], backL[ 8 * rL + kL ], 4 ) << trialL;
			}
	}
	// a coefficient alone decodes to its cosine picture
	int32 oneL[ 64 ] = {}, pictureL[ 64 ];
	oneL[ 8 * 1 + 0 ] = 1024;  // horizontal frequency 1
	vpi_idct8x8( oneL, pictureL );
	for( int32 rL = 0; rL < 8; rL++ )
		for( int32 kL = 0; kL < 8; kL++ )
			EXPECT_NEAR( 1024 / 4.0 / 8 * std::cos( ( 2 * kL + 1 ) * piL / 16 ) * 8 / 8, pictureL[ 8 * rL + kL ] / 1.0, 2.5 );
}

TEST_F( BlockCodec, ZigZagIsTheDiagonalWalk )
{
	// the JPEG walk over (row, column) of an 8 x 8 grid, applied to index 8 h + v with v the row
	std::vector< int32 > walkL;
	for( int32 sL = 0; sL < 15; sL++ )
		for( int32 kL = 0; kL <= sL; kL++ )
		{
			const int32 rowL = sL % 2 == 0 ? sL - kL : kL, colL = sL - rowL;
			if( rowL < 8 && colL < 8 ) walkL.push_back( 8 * rowL + colL );
		}
	ASSERT_EQ( 64u, walkL.size() );
	for( int32 kL = 0; kL < 64; kL++ ) EXPECT_EQ( walkL[ size_t( kL ) ], vpi_zigZagG[ kL ] ) << kL;
	EXPECT_EQ( 8, vpi_zigZagG[ 2 ] );  // scan position 1 is vertical frequency 1 (index 1), then 8
}

TEST_F( BlockCodec, StepsOfTheParameter )
{
	vpi_JpvParam pL;
	int32 dL[ 64 ], qL[ 64 ];
	vpi_jpvDequantTable( pL, dL );
	vpi_jpvQuantTable( pL, qL );
	EXPECT_EQ( 50, dL[ 0 ] );
	EXPECT_EQ( 1310, qL[ 0 ] );
	for( int32 iL = 1; iL < 64; iL++ )
	{
		EXPECT_EQ( 10 + 7 * ( iL % 8 + iL / 8 ), dL[ iL ] );
		EXPECT_EQ( 65536 / dL[ iL ], qL[ iL ] );
	}
	// ties to even in single precision
	pL.floorE = 0.5f;
	pL.factorE = 1.0f;
	pL.baseE = 2.0f;
	vpi_jpvDequantTable( pL, dL );
	EXPECT_EQ( 2, dL[ 0 ] );  // 2.5
	EXPECT_EQ( 2, dL[ 1 ] );  // 1.5
	EXPECT_EQ( 2, dL[ 2 ] );  // 2.5
	EXPECT_EQ( 4, dL[ 3 ] );  // 3.5
	// a step that rounds to 0 is refused before any division
	pL.floorE = 0.4f;
	pL.factorE = 0.0f;
	EXPECT_NE( std::string::npos, errorOf( [ & ] { vpi_jpvQuantTable( pL, qL ); } ).find( "invalid step" ) );
}

TEST_F( BlockCodec, BlockRecordsAndTheWorkedExamples )
{
	vpi_Jpv jpvL;
	struct Case
	{
		uint8 value;
		std::vector< int > record;
		int32 dc;
	} casesL[] = {
		{ 200, { 0x80, 0x7F, 0xDC }, 4608 },
		{ 128, { 0x80, 0x80 }, 0 },
		{ 0, { 0x80, 0x7F, 0x49 }, -8192 },  // -8192 * 1310 + 32768 >> 16 = -163, stored 0x7F5D: high 0x7F
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( int( cL.value ) );
		const eim_ByteImage imgL = flat( 8, 8, cL.value );
		ebs_ByteArr recordL;
		const int32 dcL = jpvL.encodeBlock( 0, 0, imgL.pixels(), 0, 0, 8, 8, recordL );
		EXPECT_EQ( cL.dc, dcL );
		if( cL.value != 0 )
		{
			EXPECT_EQ( cL.record, vecOf( recordL ) );
		}
		eim_ByteImage backL = flat( 8, 8, 7 );
		const int32 rebuiltL = jpvL.decodeBlock( 0, 0, backL.pixels(), 0, 0, 8, 8, recordL );
		const int32 valueL = int32( ( int64( cL.dc ) * 1310 + 32768 ) >> 16 );
		EXPECT_EQ( valueL * 50, rebuiltL );
		for( int32 iL = 0; iL < 64; iL++ ) EXPECT_NEAR( cL.value, backL.pixels()[ iL ], 1 );
	}
	// 200: decoding gives 4600 and exactly 200 everywhere
	ebs_ByteArr planeL;
	jpvL.encodePlane( flat( 8, 8, 200 ), planeL );
	EXPECT_EQ( ( std::vector< int >{ 8, 0, 0, 0, 8, 0, 0, 0, 0x80, 0x7F, 0xDC } ), vecOf( planeL ) );
	eim_ByteImage backL;
	jpvL.decodePlane( planeL, backL );
	for( int32 iL = 0; iL < 64; iL++ ) EXPECT_EQ( 200, backL.pixels()[ iL ] );
	// a record with every value stored: 2 + 64 + 64 bytes
	ebs_ByteArr fullL;
	fullL.size( 130 );
	fullL[ 0 ] = 128 + 64;
	fullL[ 1 ] = 128 - 64;
	for( int32 iL = 2; iL < 130; iL++ ) fullL[ iL ] = uint8( 0x81 );
	ebs_ByteArr fullPlaneL;
	fullPlaneL.size( 8 + 130 );
	for( int32 iL = 0; iL < 8; iL++ ) fullPlaneL[ iL ] = planeL[ iL ];
	for( int32 iL = 0; iL < 130; iL++ ) fullPlaneL[ 8 + iL ] = fullL[ iL ];
	EXPECT_EQ( "", errorOf( [ & ] { jpvL.decodePlane( fullPlaneL, backL ); } ) );
	fullPlaneL.size( 8 + 129, true );
	EXPECT_NE( "", errorOf( [ & ] { jpvL.decodePlane( fullPlaneL, backL ); } ) );
}

TEST_F( BlockCodec, RecordsEndAtTheirLastByteThatIsNotTheMiddle )
{
	// Each run of a record is cut after its last byte that is not 0x80: the first byte written
	// of each run (its last value) differs from 0x80, and the record holds 2 + both runs.
	vpi_Jpv jpvL;
	std::mt19937 rngL( 11 );
	int32 longL = 0;
	for( int32 tL = 0; tL < 300; tL++ )
	{
		const int32 amplitudeL = 1 + int32( rngL() % 256 ), baseL = int32( rngL() % 256 );
		eim_ByteImage imgL = flat( 8, 8, 0 );
		for( int32 iL = 0; iL < 64; iL++ )
			imgL.pixels()[ iL ] = uint8( std::clamp( baseL + int32( rngL() % uint32( amplitudeL ) ) - amplitudeL / 2, 0, 255 ) );
		const int32 extraL = int32( rngL() % 6 ) - 1;
		ebs_ByteArr recordL;
		jpvL.encodeBlock( int32( rngL() % 4096 ) - 2048, extraL, imgL.pixels(), 0, 0, 8, 8, recordL );
		ASSERT_GE( recordL.size(), 2 );
		const int32 nhL = int32( recordL[ 0 ] ) - 128, nlL = 128 - int32( recordL[ 1 ] );
		ASSERT_EQ( recordL.size(), 2 + nhL + nlL ) << tL;
		if( nhL > 0 )
		{
			EXPECT_NE( recordL[ 2 ], 0x80 ) << tL;
		}
		if( nlL > 0 )
		{
			EXPECT_NE( recordL[ 2 + nhL ], 0x80 ) << tL;
		}
		longL += nlL > 32;
	}
	EXPECT_GT( longL, 0 ); // the blocks reach long runs too
}

TEST_F( BlockCodec, WholeBlocksDecodeAsTheirCutEdges )
{
	// A block decoded whole and the same record decoded as a block cut by the image's edge
	// (7 x 7, 8 x 5, 3 x 8) give the same pixels, with the clamps at 0 and 255 (blocks of
	// extreme pixels overshoot once quantised).
	vpi_Jpv jpvL;
	std::mt19937 rngL( 5 );
	int32 clampedL = 0;
	for( int32 tL = 0; tL < 200; tL++ )
	{
		eim_ByteImage imgL = flat( 8, 8, 0 );
		const bool extremeL = tL % 2 == 0;
		for( int32 iL = 0; iL < 64; iL++ ) imgL.pixels()[ iL ] = uint8( extremeL ? ( rngL() % 2 ) * 255 : rngL() % 256 );
		ebs_ByteArr recordL;
		const int32 extraL = int32( rngL() % 4 ) - 1;
		jpvL.encodeBlock( 0, extraL, imgL.pixels(), 0, 0, 8, 8, recordL );
		eim_ByteImage wholeL = flat( 8, 8, 7 );
		jpvL.decodeBlock( 0, extraL, wholeL.pixels(), 0, 0, 8, 8, recordL );
		for( int32 iL = 0; iL < 64; iL++ ) clampedL += wholeL.pixels()[ iL ] == 0 || wholeL.pixels()[ iL ] == 255;
		for( const auto& [ wL, hL ] : { std::pair< int32, int32 >{ 7, 7 }, { 8, 5 }, { 3, 8 } } )
		{
			std::vector< uint8 > cutL( size_t( wL * hL ), 7 );
			jpvL.decodeBlock( 0, extraL, cutL.data(), 0, 0, wL, hL, recordL );
			for( int32 yL = 0; yL < hL; yL++ )
				for( int32 xL = 0; xL < wL; xL++ )
					ASSERT_EQ( int( cutL[ size_t( yL * wL + xL ) ] ), int( wholeL.pixels()[ yL * 8 + xL ] ) ) << tL << " " << wL << "x" << hL << " at " << xL << "," << yL;
		}
	}
	EXPECT_GT( clampedL, 0 );
}

TEST_F( BlockCodec, PredictionTakesTheSourceBlocksDc )
{
	// two flat blocks side by side: 100 | 150; the second predicts from the first's unpredicted DC
	eim_ByteImage imgL( 16, 8, true );
	for( int32 yL = 0; yL < 8; yL++ )
		for( int32 xL = 0; xL < 16; xL++ ) imgL.pixel( xL, yL ) = uint8( xL < 8 ? 100 : 150 );
	vpi_Jpv jpvL;
	ebs_ByteArr planeL;
	jpvL.encodePlane( imgL, planeL );
	const int32 dc1L = 64 * ( 100 - 128 ), dc2L = 64 * ( 150 - 128 );
	const int32 v1L = int32( ( int64( dc1L ) * 1310 + 32768 ) >> 16 );
	const int32 predictionL = ( dc1L + 1 ) >> 1;
	const int32 v2L = int32( ( int64( dc2L - predictionL ) * 1310 + 32768 ) >> 16 );
	ASSERT_NE( v1L * 50, dc1L ) << "a reconstructed DC would predict otherwise";
	const uint16 s1L = uint16( v1L + 0x8080 ), s2L = uint16( v2L + 0x8080 );
	std::vector< int > wantL = { 16, 0, 0, 0, 8, 0, 0, 0 };
	for( uint16 sL : { s1L, s2L } )
	{
		const bool highL = ( sL >> 8 ) != 0x80, lowL = ( sL & 0xFF ) != 0x80;
		wantL.push_back( 128 + highL );
		wantL.push_back( 128 - lowL );
		if( highL ) wantL.push_back( sL >> 8 );
		if( lowL ) wantL.push_back( sL & 0xFF );
	}
	EXPECT_EQ( wantL, vecOf( planeL ) );
	eim_ByteImage backL;
	jpvL.decodePlane( planeL, backL );
	EXPECT_NEAR( 100, backL.pixel( 3, 3 ), 1 );
	EXPECT_NEAR( 150, backL.pixel( 12, 3 ), 1 );
}

TEST_F( BlockCodec, WholeImagesAndTheQualityEllipse )
{
	vpi_Jpv jpvL;
	struct Case
	{
		int32 w, h;
	} sizesL[] = { { 1, 1 }, { 8, 8 }, { 13, 21 }, { 64, 48 }, { 100, 37 } };
	for( const Case& sL : sizesL )
	{
		SCOPED_TRACE( std::to_string( sL.w ) + "x" + std::to_string( sL.h ) );
		const eim_ByteImage imgL = picture( sL.w, sL.h, uint32( sL.w ) );
		ebs_ByteArr codeL;
		jpvL.encode( imgL, codeL );
		eim_ByteImage backL;
		jpvL.decode( codeL, backL );
		ASSERT_EQ( sL.w, backL.width() );
		ASSERT_EQ( sL.h, backL.height() );
		EXPECT_GT( psnr( imgL, backL ), sL.w * sL.h == 1 ? 40.0 : 30.0 );
	}
	// no pixels: the 8-byte header only
	ebs_ByteArr planeL;
	jpvL.encodePlane( eim_ByteImage( 0, 5, true ), planeL );
	EXPECT_EQ( ( std::vector< int >{ 0, 0, 0, 0, 5, 0, 0, 0 } ), vecOf( planeL ) );
	// radius 0 with an exponent of 32: blocks off the centre keep only their DC
	const eim_ByteImage imgL = picture( 64, 64, 5 );
	jpvL.paramE.radiusE = 0;
	jpvL.paramE.outDownExpE = 32;
	ebs_ByteArr codeL;
	jpvL.encode( imgL, codeL );
	eim_ByteImage backL;
	jpvL.decode( codeL, backL );
	for( int32 byL = 0; byL < 8; byL++ )
		for( int32 bxL = 0; bxL < 8; bxL++ )
		{
			int32 loL = 255, hiL = 0;
			for( int32 yL = 8 * byL; yL < 8 * byL + 8; yL++ )
				for( int32 xL = 8 * bxL; xL < 8 * bxL + 8; xL++ )
				{
					loL = std::min< int32 >( loL, backL.pixel( xL, yL ) );
					hiL = std::max< int32 >( hiL, backL.pixel( xL, yL ) );
				}
			EXPECT_LE( hiL - loL, 1 ) << bxL << "," << byL;
		}
	// a larger exponent costs quality outside, with the full ellipse nothing changes
	const eim_ByteImage testL = picture( 64, 64, 6 );
	double psnrL[ 3 ];
	const int32 expsL[ 3 ] = { 0, 2, 4 };
	for( int32 kL = 0; kL < 3; kL++ )
	{
		jpvL.paramE.radiusE = 50;
		jpvL.paramE.outDownExpE = expsL[ kL ];
		jpvL.encode( testL, codeL );
		jpvL.decode( codeL, backL );
		psnrL[ kL ] = psnr( testL, backL );
	}
	EXPECT_GT( psnrL[ 0 ], psnrL[ 1 ] );
	EXPECT_GT( psnrL[ 1 ], psnrL[ 2 ] );
}

TEST_F( BlockCodec, TwoChannelImages )
{
	eim_UVByteImage uvL( 20, 12, true );
	const eim_ByteImage uL = picture( 20, 12, 1 ), vL = picture( 20, 12, 2 );
	for( int32 iL = 0; iL < 240; iL++ )
	{
		uvL.pixels()[ iL ].u = uL.pixels()[ iL ];
		uvL.pixels()[ iL ].v = vL.pixels()[ iL ];
	}
	vpi_Jpv jpvL;
	ebs_ByteArr codeL;
	jpvL.encodeUV( uvL, codeL );
	// the container: U's stream length as a biased word, U's stream, V's stream
	const ebs_ByteArr containerL = vpi_huffmanDecode( codeL );
	ebs_ByteArr uPlaneL, vPlaneL;
	jpvL.encodePlane( uL, uPlaneL );
	jpvL.encodePlane( vL, vPlaneL );
	EXPECT_EQ( uPlaneL.size(), vpi_loadWord( containerL.data(), 1 ) );
	EXPECT_EQ( vecOf( uPlaneL ), vecOf( containerL, 4, 4 + uPlaneL.size() ) );
	EXPECT_EQ( vecOf( vPlaneL ), vecOf( containerL, 4 + uPlaneL.size() ) );
	eim_UVByteImage backL;
	jpvL.decodeUV( codeL, backL );
	ASSERT_EQ( 20, backL.width() );
	eim_ByteImage bu( 20, 12, true ), bv( 20, 12, true );
	for( int32 iL = 0; iL < 240; iL++ )
	{
		bu.pixels()[ iL ] = backL.pixels()[ iL ].u;
		bv.pixels()[ iL ] = backL.pixels()[ iL ].v;
	}
	EXPECT_GT( psnr( uL, bu ), 30.0 );
	EXPECT_GT( psnr( vL, bv ), 30.0 );
	// a U length beyond the data, and a V plane of another size
	auto recode = [ & ]( const ebs_ByteArr& containerA ) { return vpi_huffmanEncode( containerA ); };
	ebs_ByteArr badL = containerL;
	vpi_storeWord( containerL.size(), badL.data(), 1 );
	EXPECT_NE( std::string::npos, errorOf( [ & ] { jpvL.decodeUV( recode( badL ), backL ); } ).find( "invalid U plane size" ) );
	ebs_ByteArr otherL;
	jpvL.encodePlane( picture( 20, 11, 3 ), otherL );
	badL.size( 4 + uPlaneL.size() + otherL.size(), true );
	for( int32 iL = 0; iL < otherL.size(); iL++ ) badL[ 4 + uPlaneL.size() + iL ] = otherL[ iL ];
	vpi_storeWord( uPlaneL.size(), badL.data(), 1 );
	EXPECT_NE( std::string::npos, errorOf( [ & ] { jpvL.decodeUV( recode( badL ), backL ); } ).find( "differs from U plane" ) );
}

TEST_F( BlockCodec, DamagedPlaneStreams )
{
	vpi_Jpv jpvL;
	ebs_ByteArr planeL;
	jpvL.encodePlane( picture( 24, 16, 4 ), planeL );
	eim_ByteImage backL;
	// every cut of the stream is refused
	for( int32 cutL = 0; cutL < planeL.size(); cutL++ )
	{
		ebs_ByteArr partL = planeL;
		partL.size( cutL, true );
		EXPECT_NE( "", errorOf( [ & ] { jpvL.decodePlane( partL, backL ); } ) ) << cutL;
	}
	struct Case
	{
		const char* what;
		std::vector< int > stream;
		const char* error;
	} casesL[] = {
		{ "negative width", { 0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0, 0x80, 0x80 }, "invalid image size" },
		// a huge size stated in eight bytes is refused before the image is sized
		{ "size beyond the records", { 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0x80 }, "plane stream cut short" },
		{ "high count above 64", { 8, 0, 0, 0, 8, 0, 0, 0, 0xC1, 0x80 }, "invalid block record" },
		{ "low count above 64", { 8, 0, 0, 0, 8, 0, 0, 0, 0x80, 0x3F }, "invalid block record" },
	};
	for( const Case& cL : casesL )
	{
		ebs_ByteArr inL;
		inL.size( int32( cL.stream.size() ) );
		for( size_t iL = 0; iL < cL.stream.size(); iL++ ) inL[ int32( iL ) ] = uint8( cL.stream[ iL ] );
		EXPECT_NE( std::string::npos, errorOf( [ & ] { jpvL.decodePlane( inL, backL ); } ).find( cL.error ) ) << cL.what;
	}
}

TEST_F( BlockCodec, ParameterObjectsOfBothLibraries )
{
	vpi_JpvParam pL;
	pL.floorE = 12.5f;
	pL.radiusE = 80;
	pL.outDownExpE = 3;
	const std::string textL = vision_test::toText( pL );
	for( const char* labelL : { "floor =  12.5", "factor = 7", "base =   40", "radius = 80", "out down exp = 3" } )
		EXPECT_NE( std::string::npos, textL.find( labelL ) ) << labelL << " in\n" << textL;
	EXPECT_TRUE( pL == vision_test::fromData< vpi_JpvParam >( textL ) );
	EXPECT_TRUE( pL == vision_test::fromData< vpi_JpvParam >( vision_test::toText( pL, esm_IO_BINARY ), esm_IO_BINARY ) );
	vpi_Jpv jpvL;
	jpvL.paramE = pL;
	const std::string jpvTextL = vision_test::toText( jpvL );
	EXPECT_NE( std::string::npos, jpvTextL.find( "param = " ) );
	EXPECT_TRUE( jpvL == vision_test::fromData< vpi_Jpv >( jpvTextL ) );
	// the pre-cue library's twins: the same fields under their own classes
	vpt_Jpv twinL;
	twinL.paramE.radiusE = 80;
	const std::string twinTextL = vision_test::toText( twinL );
	EXPECT_NE( std::string::npos, twinTextL.find( "vpt_JpvParam" ) ) << twinTextL;
	EXPECT_TRUE( twinL == vision_test::fromData< vpt_Jpv >( twinTextL ) );
	EXPECT_EQ( std::string( "ert_Error ebs_Object& vpi_JpvParam::operator=( const ebs_Object& objectA ) : cannot convert class "
	                        "'vpt_JpvParam&' into 'vpi_JpvParam&'" ),
	           errorOf( [ & ] { static_cast< ebs_Object& >( pL ) = static_cast< const ebs_Object& >( twinL.paramE ); } ) );
	EXPECT_NE( std::string::npos,
	           errorOf( [ & ] { static_cast< ebs_Object& >( twinL ) = static_cast< const ebs_Object& >( jpvL ); } )
	               .find( "vpt_Jpv::operator=" ) );
	// same coding in both libraries
	ebs_ByteArr aL, bL;
	const eim_ByteImage imgL = picture( 16, 16, 8 );
	jpvL.paramE = vpi_JpvParam();
	jpvL.encode( imgL, aL );
	vpt_Jpv otherL;
	otherL.encode( imgL, bL );
	EXPECT_EQ( vecOf( aL ), vecOf( bL ) );
}

namespace
{
	/** the one-dimensional transforms written out plainly, as the codec defines them */
	template< class T > void plainForward( const T* xA, int32 sA, T* outA, int32 tA )
	{
		T xL[ 8 ];
		for( int32 iL = 0; iL < 8; iL++ ) xL[ iL ] = xA[ iL * sA ];
		const T s07 = xL[ 0 ] + xL[ 7 ], s16 = xL[ 1 ] + xL[ 6 ], s25 = xL[ 2 ] + xL[ 5 ], s34 = xL[ 3 ] + xL[ 4 ];
		const T t07 = xL[ 0 ] - xL[ 7 ], t16 = xL[ 1 ] - xL[ 6 ], t25 = xL[ 2 ] - xL[ 5 ], t34 = xL[ 3 ] - xL[ 4 ];
		const T aL = s07 + s34, bL = s16 + s25, cL = s07 - s34, dL = s16 - s25;
		outA[ 0 ] = aL + bL;
		outA[ 4 * tA ] = ( 181 * ( aL - bL ) + 128 ) >> 8;
		outA[ 2 * tA ] = ( 236 * cL + 98 * dL + 128 ) >> 8;
		outA[ 6 * tA ] = ( 98 * cL - 236 * dL + 128 ) >> 8;
		outA[ tA ] = ( 251 * t07 + 213 * t16 + 142 * t25 + 50 * t34 + 128 ) >> 8;
		outA[ 3 * tA ] = ( 213 * t07 - 50 * t16 - 251 * t25 - 142 * t34 + 128 ) >> 8;
		outA[ 5 * tA ] = ( 142 * t07 - 251 * t16 + 50 * t25 + 213 * t34 + 128 ) >> 8;
		outA[ 7 * tA ] = ( 50 * t07 - 142 * t16 + 213 * t25 - 251 * t34 + 128 ) >> 8;
	}

	template< class T > void plainInverse( const T* xA, int32 sA, T* outA, int32 tA )
	{
		T X[ 8 ];
		for( int32 iL = 0; iL < 8; iL++ ) X[ iL ] = xA[ iL * sA ];
		const T e0 = 32 * X[ 0 ], e4 = 45 * X[ 4 ], fL = 59 * X[ 2 ] + 24 * X[ 6 ], gL = 24 * X[ 2 ] - 59 * X[ 6 ];
		const T o0 = 62 * X[ 1 ] + 53 * X[ 3 ] + 35 * X[ 5 ] + 12 * X[ 7 ];
		const T o1 = 53 * X[ 1 ] - 12 * X[ 3 ] - 62 * X[ 5 ] - 35 * X[ 7 ];
		const T o2 = 35 * X[ 1 ] - 62 * X[ 3 ] + 12 * X[ 5 ] + 53 * X[ 7 ];
		const T o3 = 12 * X[ 1 ] - 35 * X[ 3 ] + 53 * X[ 5 ] - 62 * X[ 7 ];
		outA[ 0 ] = ( e0 + e4 + fL + o0 + 128 ) >> 8;
		outA[ 7 * tA ] = ( e0 + e4 + fL - o0 + 128 ) >> 8;
		outA[ tA ] = ( e0 - e4 + gL + o1 + 128 ) >> 8;
		outA[ 6 * tA ] = ( e0 - e4 + gL - o1 + 128 ) >> 8;
		outA[ 2 * tA ] = ( e0 - e4 - gL + o2 + 128 ) >> 8;
		outA[ 5 * tA ] = ( e0 - e4 - gL - o2 + 128 ) >> 8;
		outA[ 3 * tA ] = ( e0 + e4 - fL + o3 + 128 ) >> 8;
		outA[ 4 * tA ] = ( e0 + e4 - fL - o3 + 128 ) >> 8;
	}

	/** each row of the block, then each column, in 64-bit arithmetic */
	template< class F > void plainBlock( const int32* inA, int32* outA, F oneA )
	{
		int64 inL[ 64 ], tmpL[ 64 ], outL[ 64 ];
		for( int32 iL = 0; iL < 64; iL++ ) inL[ iL ] = inA[ iL ];
		for( int32 lL = 0; lL < 8; lL++ ) oneA( inL + 8 * lL, 1, tmpL + lL, 8 );
		for( int32 lL = 0; lL < 8; lL++ ) oneA( tmpL + 8 * lL, 1, outL + 8 * lL, 1 );
		for( int32 iL = 0; iL < 64; iL++ ) outA[ iL ] = int32( outL[ iL ] );
	}

	uint64 fnv( uint64 hA, const uint8* pA, int32 nA )
	{
		for( int32 iL = 0; iL < nA; iL++ ) hA = ( hA ^ pA[ iL ] ) * 1099511628211ull;
		return hA;
	}
}

TEST_F( BlockCodec, TransformsEqualThePlainPassesExactly )
{
	std::mt19937 randomL( 11 );
	// samples: random, the extremes, a checkerboard, a ramp
	std::vector< std::vector< int32 > > samplesL;
	for( int32 kL = 0; kL < 200; kL++ )
	{
		std::vector< int32 > sL( 64 );
		for( int32& vL : sL ) vL = int32( randomL() % 256 ) - 128;
		samplesL.push_back( sL );
	}
	samplesL.push_back( std::vector< int32 >( 64, -128 ) );
	samplesL.push_back( std::vector< int32 >( 64, 127 ) );
	std::vector< int32 > boardL( 64 ), rampL( 64 );
	for( int32 iL = 0; iL < 64; iL++ )
	{
		boardL[ iL ] = ( iL / 8 + iL % 8 ) % 2 ? 127 : -128;
		rampL[ iL ] = 4 * iL - 128;
	}
	samplesL.push_back( boardL );
	samplesL.push_back( rampL );
	const auto forwardL = []( const int64* xA, int32 sA, int64* outA, int32 tA ) { plainForward( xA, sA, outA, tA ); };
	const auto inverseL = []( const int64* xA, int32 sA, int64* outA, int32 tA ) { plainInverse( xA, sA, outA, tA ); };
	for( size_t kL = 0; kL < samplesL.size(); kL++ )
	{
		int32 gotL[ 64 ], wantL[ 64 ];
		vpi_fdct8x8( samplesL[ kL ].data(), gotL );
		plainBlock( samplesL[ kL ].data(), wantL, forwardL );
		EXPECT_EQ( std::vector< int32 >( wantL, wantL + 64 ), std::vector< int32 >( gotL, gotL + 64 ) ) << "forward " << kL;
	}
	// coefficients: small ones (the 32-bit passes), sizes near the 32-bit limit of the passes
	// and large ones (the 64-bit passes, kept to 32 bits at the end)
	for( const int32 rangeL : { 2048, 1 << 16, ( 1 << 22 ) - 1, 1 << 26, 0x7FFFFFFF } )
		for( int32 kL = 0; kL < 60; kL++ )
		{
			int32 coefL[ 64 ], gotL[ 64 ], wantL[ 64 ];
			for( int32& vL : coefL ) vL = int32( int64( randomL() ) % ( 2 * int64( rangeL ) + 1 ) - rangeL );
			vpi_idct8x8( coefL, gotL );
			plainBlock( coefL, wantL, inverseL );
			EXPECT_EQ( std::vector< int32 >( wantL, wantL + 64 ), std::vector< int32 >( gotL, gotL + 64 ) ) << "inverse " << rangeL << " " << kL;
		}
}

TEST_F( BlockCodec, StreamsAndPicturesStayByteForByte )
{
	// the coded streams and decoded pictures of a fixed set of pictures and parameters, as
	// this coder first wrote them (any change of a coded byte or a decoded pixel shows here)
	struct Case
	{
		int32 w, h, radius, exp;
	} casesL[] = { { 256, 256, 100, 0 }, { 100, 37, 100, 0 }, { 61, 83, 50, 2 }, { 64, 64, 0, 32 }, { 7, 5, 100, 0 } };
	uint64 streamsL = 1469598103934665603ull, picturesL = 1469598103934665603ull;
	for( const Case& cL : casesL )
	{
		vpi_Jpv jpvL;
		jpvL.paramE.radiusE = cL.radius;
		jpvL.paramE.outDownExpE = cL.exp;
		// texture strong enough for large coefficients beside the smooth picture
		eim_ByteImage imgL = picture( cL.w, cL.h, uint32( cL.w * 3 + cL.h ) );
		for( int32 iL = 0; iL < cL.w * cL.h; iL += 7 ) imgL.pixels()[ iL ] = uint8( iL * 31 );
		ebs_ByteArr codeL;
		jpvL.encode( imgL, codeL );
		streamsL = fnv( streamsL, codeL.data(), codeL.size() );
		eim_ByteImage backL;
		jpvL.decode( codeL, backL );
		picturesL = fnv( picturesL, backL.pixels(), backL.width() * backL.height() );
	}
	EXPECT_EQ( 9778942670798121082ull, streamsL );
	EXPECT_EQ( 6024115235395516460ull, picturesL );
}
