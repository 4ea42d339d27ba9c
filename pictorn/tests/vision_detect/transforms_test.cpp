// The downscaling image transform: crops, 2 x 2 and larger box means on grey and RGB
// images, the graph moved along, the stream form, and refused inputs.

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "vde_ImageTrafo.h"
#include "vde_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class TransformTest : public testing::Test
	{
	protected:
		void SetUp() override { vde_init(); }
	};

	// Neighbouring pixels differ by 7 across and 13 down, modulo 256, so a crop that is off by one
	// pixel gives other values. Pixel (10, 20) is 330 & 255 = 74.
	eim_ByteImage ramp( int32 wA, int32 hA )
	{
		eim_ByteImage imageL( wA, hA, false );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) imageL.pixel( xL, yL ) = uint8( ( 7 * xL + 13 * yL ) & 0xFF );
		return imageL;
	}

	/** numpy's rounded box means of the values (width x height x channels) */
	std::vector< int > numpyMeans( const std::vector< int >& valuesA, int wA, int hA, int cA, int fA, int& outWA, int& outHA )
	{
		// The directory object stays alive until the function returns, so the file is still there
		// while the script reads it.
		TempDir dirL;
		std::ostringstream sL;
		// The input is one header line with width, height, channels and factor, followed by the
		// values separated by blanks.
		sL << wA << " " << hA << " " << cA << " " << fA << "\n";
		for( int vL : valuesA ) sL << vL << " ";
		std::string fileL = dirL.write( "image.txt", sL.str() );
		std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_DETECT_TEST_DIR + "/box_mean.py " + fileL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		std::vector< int > outL;
		// If the script cannot be started the result is empty and the sizes keep the caller's
		// values, here 0, so the caller's comparisons fail.
		if( pipeL == nullptr ) return outL;
		// The script prints the size first. Anything else on its output gives -1, which matches no
		// image size.
		if( fscanf( pipeL, "%d %d", &outWA, &outHA ) != 2 ) outWA = outHA = -1;
		int vL;
		while( fscanf( pipeL, "%d", &vL ) == 1 ) outL.push_back( vL );
		pclose( pipeL );
		return outL;
	}
}

TEST_F( TransformTest, CropMovesTheGraphIntoTheRegion )
{
	eim_ByteImage inL = ramp( 160, 240 );
	egp_SpatialGraph graphL;
	graphL.addNode();
	graphL.setNodePos( 0, ets_Float3DVec( 10, 20, 4 ) );
	graphL.addNode();
	graphL.setNodePos( 1, ets_Float3DVec( 60, 100, 0 ) );
	// The upper limits are exclusive: 10 to 110 gives 100 columns, the last one being column 109.
	// Factor 1 leaves the cropping as the only effect, so the nodes move by (-10, -20) and keep
	// their z.
	vde_DownscaleImageTrafo trafoL( ets_IntRect( 10, 20, 110, 220 ), 1 );
	eim_ByteImage outL;
	egp_SpatialGraph outGraphL;
	trafoL.process( inL, graphL, outL, outGraphL );
	ASSERT_EQ( outL.width(), 100 );
	ASSERT_EQ( outL.height(), 200 );
	EXPECT_EQ( outL.pixel( 0, 0 ), inL.pixel( 10, 20 ) );
	EXPECT_EQ( outL.pixel( 99, 199 ), inL.pixel( 109, 219 ) );
	EXPECT_TRUE( outGraphL.node( 0 ).posE == ets_Float3DVec( 0, 0, 4 ) );
	EXPECT_TRUE( outGraphL.node( 1 ).posE == ets_Float3DVec( 50, 80, 0 ) );

	// a region reaching past the image is clipped; one beside it gives an empty image
	vde_DownscaleImageTrafo clipL( ets_IntRect( 150, 230, 400, 400 ), 2 );
	// Clipped to the 160 x 240 image the region is 10 x 10, which factor 2 halves to 5 x 5. This
	// call uses the form of process() without an output graph.
	clipL.process( inL, graphL, outL );
	EXPECT_EQ( outL.width(), 5 );
	EXPECT_EQ( outL.height(), 5 );
	// The first region lies outside the image, the second has its limits reversed. Both must give
	// an empty result instead of an error, and outL still holds the 5 x 5 image, so it has to be
	// resized as well.
	for( ets_IntRect rL : { ets_IntRect( 500, 500, 600, 600 ), ets_IntRect( 20, 20, 10, 10 ) } )
	{
		vde_DownscaleImageTrafo offL( rL, 3 );
		offL.process( inL, graphL, outL );
		EXPECT_EQ( outL.width(), 0 );
		EXPECT_EQ( outL.height(), 0 );
	}
}

TEST_F( TransformTest, BlockMeansRoundAsSpecifiedForSmallBlocks )
{
	// The cases sit on both sides of the rounding limit. For factor 2 a sum of 1 gives (1 + 2) >>
	// 2 = 0 and a sum of 2 gives 1; for factor 3 the result changes between 13 / 9 = 1.44 and 14 /
	// 9 = 1.56.
	struct Case
	{
		int32 f;
		std::vector< int > block; // row by row, f x f
		int expected;
	} casesL[] = {
		{ 2, { 1, 2, 3, 4 }, 3 }, // (10 + 2) >> 2
		{ 2, { 0, 0, 0, 1 }, 0 },
		{ 2, { 0, 0, 1, 1 }, 1 }, // half rounds up
		{ 3, { 1, 1, 1, 1, 1, 1, 1, 1, 5 }, 1 }, // 13 / 9
		{ 3, { 1, 1, 1, 1, 1, 1, 1, 1, 6 }, 2 }, // 14 / 9
		{ 4, { 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0 }, 4 },
	};
	for( const Case& cL : casesL )
	{
		// the block at the top left of an image one pixel larger than the block
		eim_ByteImage inL( cL.f + 1, cL.f + 1, false );
		// The spare row and column are filled with 200, so reading even one pixel beyond the block
		// would raise these small means visibly.
		for( int32 iL = 0; iL < inL.size(); iL++ ) inL.pixels()[ iL ] = 200;
		for( int32 iL = 0; iL < cL.f * cL.f; iL++ ) inL.pixel( iL % cL.f, iL / cL.f ) = uint8( cL.block[ size_t( iL ) ] );
		eim_ByteImage outL;
		// A default region stands for the whole image, unlike the reversed one in the crop test.
		// The incomplete blocks at the right and bottom are dropped, so 3 / 2, 4 / 3 and 5 / 4 all
		// leave one pixel.
		vde_DownscaleImageTrafo( ets_IntRect(), cL.f ).process( inL, egp_SpatialGraph(), outL );
		ASSERT_EQ( outL.width(), 1 );
		ASSERT_EQ( outL.height(), 1 );
		EXPECT_EQ( int( outL.pixel( 0, 0 ) ), cL.expected ) << "factor " << cL.f;
	}
}

TEST_F( TransformTest, GreyAndColourMeansAgreeWithNumpy )
{
	// The generator has a fixed seed and its raw output is reduced with %, so every platform tests
	// the same pixels; the standard distributions do not promise that.
	std::mt19937 rngL( 35 );
	for( int32 fL : { 1, 2, 3, 5 } )
		for( int32 cL : { 1, 3 } )
		{
			// Neither side is divisible by 2, 3 or 5, so those factors leave incomplete blocks.
			// Factor 5 has 4 x 3 full blocks, with three columns and two rows left over.
			const int32 wL = 23, hL = 17;
			std::vector< int > valuesL( size_t( wL * hL * cL ) );
			for( int& vL : valuesL ) vL = int( rngL() % 256 );
			std::vector< int > gotL;
			int32 outWL = 0, outHL = 0;
			egp_SpatialGraph graphL;
			graphL.addNode();
			graphL.setNodePos( 0, ets_Float3DVec( 12, 9, 6 ) );
			egp_SpatialGraph outGraphL;
			vde_DownscaleImageTrafo trafoL( ets_IntRect(), fL );
			if( cL == 1 )
			{
				eim_ByteImage inL( wL, hL, false );
				for( int32 iL = 0; iL < wL * hL; iL++ ) inL.pixels()[ iL ] = uint8( valuesL[ size_t( iL ) ] );
				eim_ByteImage outL;
				trafoL.process( inL, graphL, outL, outGraphL );
				outWL = outL.width();
				outHL = outL.height();
				gotL.assign( outL.pixels(), outL.pixels() + outL.size() );
			}
			else
			{
				eim_RGBByteImage inL;
				inL.size( wL, hL );
				for( int32 iL = 0; iL < wL * hL; iL++ )
				{
					// The values are interleaved: channel k of pixel i is at 3 * i + k. The result
					// is flattened in the same order below, so it can be compared directly with
					// the script's output.
					inL.pixels()[ iL ].r = uint8( valuesL[ size_t( 3 * iL ) ] );
					inL.pixels()[ iL ].g = uint8( valuesL[ size_t( 3 * iL + 1 ) ] );
					inL.pixels()[ iL ].b = uint8( valuesL[ size_t( 3 * iL + 2 ) ] );
				}
				eim_RGBByteImage outL;
				trafoL.process( inL, graphL, outL, outGraphL );
				outWL = outL.width();
				outHL = outL.height();
				for( int32 iL = 0; iL < outL.size(); iL++ )
				{
					gotL.push_back( outL.pixels()[ iL ].r );
					gotL.push_back( outL.pixels()[ iL ].g );
					gotL.push_back( outL.pixels()[ iL ].b );
				}
			}
			// These start at 0, so a script that did not run cannot match the real output size.
			int npWL = 0, npHL = 0;
			std::vector< int > expectedL = numpyMeans( valuesL, wL, hL, cL, fL, npWL, npHL );
			EXPECT_EQ( outWL, npWL ) << "factor " << fL << " channels " << cL;
			EXPECT_EQ( outHL, npHL );
			if( fL == 2 )
			{
				// 2 x 2 blocks round halves up, numpy to even: they differ by at most one
				ASSERT_EQ( gotL.size(), expectedL.size() );
				// A block with sum 2 has the mean 0.5, which the transform rounds to 1 and numpy
				// to 0.
				for( size_t iL = 0; iL < gotL.size(); iL++ ) EXPECT_LE( std::abs( gotL[ iL ] - expectedL[ iL ] ), 1 ) << iL;
			}
			else
			{
				// Blocks of 1, 9 or 25 pixels have an odd count, so a mean never ends in exactly
				// one half. Both rounding rules then agree and the results must be identical.
				EXPECT_EQ( gotL, expectedL ) << "factor " << fL << " channels " << cL;
			}
			// Node positions are divided by the factor without a half-pixel shift, and z is scaled
			// like x: factor 5 turns 12 into 2.4 and 6 into 1.2.
			EXPECT_FLOAT_EQ( outGraphL.node( 0 ).posE.x, 12.0f / float( fL ) );
			EXPECT_FLOAT_EQ( outGraphL.node( 0 ).posE.z, float( 6.0 / fL ) );
		}
}

TEST_F( TransformTest, RefusedFactorsAndImageFormats )
{
	eim_ByteImage inL = ramp( 8, 8 );
	eim_ByteImage outL;
	eim_RGBByteImage rgbL;
	// This is the signature with four arguments, while the calls below pass three, so the short
	// form has to forward to the long one for the messages to match.
	const char* sigL = "void vde_DownscaleImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const:\n";
	EXPECT_NE( errorOf( [ & ] { vde_DownscaleImageTrafo( ets_IntRect(), 0 ).process( inL, egp_SpatialGraph(), outL ); } )
	               .find( std::string( sigL ) + "factorE (0) must be larger 0" ),
	           std::string::npos );
	// Grey input with a colour output is refused; input and output must have the same format.
	EXPECT_NE( errorOf( [ & ] { vde_DownscaleImageTrafo( ets_IntRect(), 2 ).process( inL, egp_SpatialGraph(), rgbL ); } )
	               .find( std::string( sigL ) + "cannot handle image formats (eim_ByteImage) --> (eim_RGBByteImage)" ),
	           std::string::npos );

	vde_DownscaleImageTrafo trafoL;
	EXPECT_TRUE( trafoL.canProcess( inL.classId(), outL.classId() ) );
	EXPECT_TRUE( trafoL.canProcess( rgbL.classId(), rgbL.classId() ) );
	EXPECT_FALSE( trafoL.canProcess( inL.classId(), rgbL.classId() ) );
	vde_ImageTrafo baseL;
	// The base class accepts no formats, and its process() reports an error instead of leaving the
	// output untouched in silence.
	EXPECT_FALSE( baseL.canProcess( inL.classId(), outL.classId() ) );
	EXPECT_NE( errorOf( [ & ] { baseL.process( inL, egp_SpatialGraph(), outL ); } ).find( "function is not implemented in vde_ImageTrafo" ),
	           std::string::npos );
}

TEST_F( TransformTest, StreamFormReadsKeysInAnyOrder )
{
	vde_DownscaleImageTrafo trafoL( ets_IntRect( 1, 2, 30, 40 ), 3 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vde_DownscaleImageTrafo backL = fromData< vde_DownscaleImageTrafo >( toText( trafoL, typeL ), typeL );
		EXPECT_TRUE( backL.regionE == trafoL.regionE );
		EXPECT_EQ( backL.factorE, 3 );
	}
	// A repeated key is allowed and the last value wins, so the factor is 4. The region is not
	// mentioned and keeps its default.
	vde_DownscaleImageTrafo orderL = fromData< vde_DownscaleImageTrafo >( "vde_DownscaleImageTrafo 1.00 { factor = 2 factor = 4 }" );
	EXPECT_EQ( orderL.factorE, 4 );
	EXPECT_TRUE( orderL.regionE == ets_IntRect( 0, 0, 0, 0 ) );
	// An unknown key ends the list of keys, so the reader then looks for the closing brace and
	// reports that as missing. Data that stops early gives the same message.
	EXPECT_NE( errorOf( [] { fromData< vde_DownscaleImageTrafo >( "vde_DownscaleImageTrafo 1.00 { size = 2 }" ); } ).find( "'}' expected" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [] { fromData< vde_DownscaleImageTrafo >( "vde_DownscaleImageTrafo 1.00 { factor = 2" ); } ).find( "'}' expected" ),
	           std::string::npos );
}
