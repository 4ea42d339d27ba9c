// Bit templates of faces: bit vectors, binarised images with their patch access and
// search, weighted bit-vector arrays with their exported template and its relator, and
// the piecewise-linear logistic function they share.

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ebs_Arrays.h"
#include "vfh_BitCues.h"
#include "vfh_Fermi.h"
#include "vfh_Init.h"
#include "recog_values.h"
#include "vision_test_util.h"

using namespace vision_test;
using recog_values::floats;

namespace
{
	// Checks the bit cues against slow, direct calculations and hand-computed values. Seeded
	// helpers build reproducible bit vectors, noise images and weighted vector arrays, which the
	// tests binarise, cut into patches, compare, export and stream. The array tests connect the
	// parts: an exported template goes to the relator, whose score passes through vfh_fermi like
	// that of the object form. vfh_init() runs once, before the first test of the suite.
	class BitCueTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { vfh_init(); }
	};

	vfh_BitCue randomBits( int32 nA, uint32 seedA )
	{
		std::mt19937 genL( seedA );
		ebs_FloatArr aL;
		aL.size( nA );
		// The lowest generator bit picks the sign, and assign() turns positive values into ones. A
		// given seed reproduces the same cue.
		for( int32 iL = 0; iL < nA; iL++ ) aL[ iL ] = ( genL() & 1u ) != 0 ? 1.0f : -1.0f;
		vfh_BitCue cL;
		cL.assign( aL );
		return cL;
	}

	eim_ByteImage noiseImage( int32 wA, int32 hA, uint32 seedA )
	{
		eim_ByteImage imgL;
		imgL.size( wA, hA );
		std::mt19937 genL( seedA );
		for( int32 iL = 0; iL < wA * hA; iL++ ) imgL.data()[ iL ] = uint8( genL() & 0xFF );
		return imgL;
	}

	/** sizeA vectors of subA bits in blocks of blockA words, weights 0.25 (i + 1) */
	vfh_BitVecArrCue bitVecArr( int32 sizeA, int32 subA, int32 blockA, uint32 seedA )
	{
		vfh_BitVecArrCue cL;
		cL.sizeE = sizeA;
		cL.subSizeE = subA;
		cL.blockSizeE = blockA;
		cL.fermiCenterE = 1.5f;
		cL.fermiFactorE = 3.0f;
		cL.wgtArrE.size( sizeA );
		// Three vectors weigh 0.25 + 0.5 + 0.75 = 1.5, exactly the fermi centre set above, so a
		// three-vector cue compared with itself lands on fermi( 0 ) = 0.5, where the curve is
		// steep and small differences show.
		for( int32 iL = 0; iL < sizeA; iL++ ) cL.wgtArrE[ iL ] = 0.25f * float( iL + 1 );
		// Vector i occupies blockA consecutive words starting at i * blockA.
		cL.dataE.size( sizeA * blockA );
		std::mt19937 genL( seedA );
		for( int32 iL = 0; iL < cL.dataE.size(); iL++ ) cL.dataE[ iL ] = int32( genL() );
		return cL;
	}

	std::vector< uint32 > exported( const vfh_BitVecArrCue& cueA )
	{
		std::vector< uint32 > aL( size_t( cueA.exportArrSize() ) );
		cueA.exportArr( aL.data(), int32( aL.size() ) );
		return aL;
	}
}

TEST_F( BitCueTest, FermiAtItsKnotsAndOutside )
{
	EXPECT_EQ( vfh_fermi( 0.0f ), 0.5f );
	EXPECT_FLOAT_EQ( vfh_fermi( -10.0f ), float( 1.0 / ( 1.0 + std::exp( 10.0 ) ) ) );
	// The end value 10 already gets the upper constant; the true logistic value there would be
	// about 0.99995. At -10, by contrast, the true value is still returned.
	EXPECT_EQ( vfh_fermi( 10.0f ), 0.99999f );
	EXPECT_EQ( vfh_fermi( -10.5f ), 0.00001f );
	// The 40 knots run from -10 to 9.5 in steps of 0.5.
	for( int32 kL = 0; kL < 40; kL++ )
	{
		const double xL = -10.0 + 0.5 * kL;
		EXPECT_NEAR( vfh_fermi( float( xL ) ), 1.0 / ( 1.0 + std::exp( -xL ) ), 3e-7 ) << xL;
		// half way the line between the knots
		const double midL = 0.5 * ( 1.0 / ( 1.0 + std::exp( -xL ) ) + 1.0 / ( 1.0 + std::exp( -xL - 0.5 ) ) );
		// Between 0 and 0.5 the line gives 0.56123 where the logistic function gives 0.56218, so
		// the tolerance of 3e-7 distinguishes interpolation from the exact curve.
		EXPECT_NEAR( vfh_fermi( float( xL + 0.25 ) ), midL, 3e-7 ) << xL;
	}
}

TEST_F( BitCueTest, BitVectorsFromFloatsAndTheirSimilarity )
{
	vfh_BitCue cL;
	cL = static_cast< const ebs_Object& >( floats( { 0.5f, 0.0f, -1.0f, 2.0f } ) );
	EXPECT_EQ( cL.sizeE, 4 );
	ASSERT_EQ( cL.bitArrE.size(), 1 );
	// Only values above zero set a bit, the first value going to bit 0: 0.5 sets bit 0, 2.0 sets
	// bit 3, and 0.0 counts as not positive.
	EXPECT_EQ( cL.bitArrE[ 0 ], 0b1001 );

	// a 100-bit cue against its own first 64 bits
	const vfh_BitCue longL = randomBits( 100, 3 );
	vfh_BitCue shortL = longL;
	shortL.sizeE = 64;
	// The two words kept must retain their contents, since the next check expects full agreement
	// over the 64 bits both cues have.
	shortL.bitArrE.size( 2, true );
	EXPECT_EQ( longL.sim( shortL ), 1.0f );
	vfh_BitCue flippedL = longL;
	flippedL.bitArrE[ 1 ] ^= 0x7;
	// Word 3 holds bits 96 to 99 of the 100, so its lowest bit still counts. With the three flips
	// in word 1, 4 bits differ and 96 of 100 agree.
	flippedL.bitArrE[ 3 ] ^= 0x1;
	EXPECT_FLOAT_EQ( longL.sim( flippedL ), 96.0f / 100.0f );
	EXPECT_EQ( vfh_BitCue().sim( vfh_BitCue() ), 0.0f ) << "two empty cues";
	EXPECT_NE( errorOf( [ & ] { longL.sim( vfh_BitImgCue() ); } ).find( "cueA (vfh_BitImgCue) must be vfh_BitCue" ), std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vfh_BitCue backL = fromData< vfh_BitCue >( toText( longL, typeL ), typeL );
		EXPECT_EQ( backL.sizeE, 100 );
		EXPECT_EQ( backL.sim( longL ), 1.0f );
	}
	std::string textL = toText( shortL );
	const size_t atL = textL.find( "size =    64" );
	ASSERT_NE( atL, std::string::npos );
	// 65 bits would need a third word while the data still lists two, so reading must refuse the
	// record.
	textL.replace( atL, 12, "size =    65" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfh_BitCue >( textL ); } ).find( "does not fit 2 words" ), std::string::npos );
}

TEST_F( BitCueTest, BinarisationAgainstWindowSums )
{
	const eim_ByteImage imgL = noiseImage( 45, 21, 7 );
	// Radius 30 gives a 61 x 61 window, larger than the whole 45 x 21 image, so clipping on all
	// sides is covered.
	for( int32 rL : { 0, 1, 3, 30 } )
	{
		vfh_BitImgCue cL;
		cL.create( imgL, rL );
		EXPECT_EQ( cL.widthE, 45 );
		EXPECT_EQ( cL.rowWords(), 2 );
		int32 onesL = 0;
		for( int32 yL = 0; yL < 21; yL++ )
		{
			for( int32 xL = 0; xL < 45; xL++ )
			{
				int64 sL = 0;
				for( int32 vL = yL - rL; vL <= yL + rL; vL++ )
					for( int32 uL = xL - rL; uL <= xL + rL; uL++ )
						if( uL >= 0 && vL >= 0 && uL < 45 && vL < 21 ) sL += imgL.data()[ vL * 45 + uL ];
				// The pixel is compared with the window mean without dividing. Pixels outside
				// count as 0 but the full window area is still used: at a corner with radius 1,
				// nine times the pixel stands against the sum of just four.
				const bool expectL = int64( 2 * rL + 1 ) * ( 2 * rL + 1 ) * imgL.data()[ yL * 45 + xL ] > sL;
				ASSERT_EQ( cL.bit( xL, yL ), expectL ) << rL << " at " << xL << "," << yL;
				onesL += expectL ? 1 : 0;
			}
			for( int32 xL = 45; xL < 64; xL++ ) ASSERT_FALSE( cL.bit( xL, yL ) ) << "bits beyond the width stay 0";
		}
		if( rL == 0 ) { EXPECT_EQ( onesL, 0 ) << "no pixel is brighter than itself"; }
	}
	// a constant image: ones exactly where the window leaves the image
	eim_ByteImage flatL;
	flatL.size( 40, 36 );
	flatL.fill( 90 );
	vfh_BitImgCue cL;
	cL.create( flatL, 2 );
	for( int32 yL = 0; yL < 36; yL++ )
		for( int32 xL = 0; xL < 40; xL++ )
			EXPECT_EQ( cL.bit( xL, yL ), xL < 2 || yL < 2 || xL >= 38 || yL >= 34 ) << xL << "," << yL;
}

TEST_F( BitCueTest, PatchesAndTheirRange )
{
	vfh_BitImgCue cL;
	cL.create( noiseImage( 64, 40, 11 ), 2 );
	const int32 wbL = cL.bitWidth(), hL = cL.rows();
	uint32 patchL[ 32 ];
	// The last column where 32 bits still fit; the patch ends exactly at the image's edge.
	cL.getPatch32( wbL - 32, 3, patchL );
	for( int32 iL = 0; iL < 32; iL++ )
		for( int32 kL = 0; kL < 32; kL++ ) ASSERT_EQ( ( ( patchL[ iL ] >> kL ) & 1u ) != 0, cL.bit( wbL - 32 + kL, 3 + iL ) );
	// Columns 13 to 44 straddle a word boundary, so patch rows have to be joined from two words.
	cL.getPatch32( 13, 8, patchL );
	for( int32 iL = 0; iL < 32; iL++ )
		for( int32 kL = 0; kL < 32; kL++ ) ASSERT_EQ( ( ( patchL[ iL ] >> kL ) & 1u ) != 0, cL.bit( 13 + kL, 8 + iL ) );
	EXPECT_EQ( cL.err32( 13, 8, patchL ), 0u );
	// Flips bits 0, 28 and 29 of one row, hence a distance of 3.
	patchL[ 5 ] ^= 0x30000001u;
	EXPECT_EQ( cL.err32( 13, 8, patchL ), 3u );

	const std::string p32L = "void vfh_BitImgCue::getPatch32( int32 xA, int32 yA, uint32* arrA ) const:";
	// 33 + 32 = 65 exceeds the 64 columns, and in the next check 9 + 32 = 41 exceeds the 40 rows.
	EXPECT_NE( errorOf( [ & ] { cL.getPatch32( wbL - 31, 0, patchL ); } ).find( p32L + "xA (33) is out of range" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { cL.getPatch32( 0, hL - 31, patchL ); } ).find( p32L + "yA (9) is out of range" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { cL.getPatch32( -1, -1, patchL ); } ).find( "yA (-1)" ), std::string::npos ) << "y is checked first";

	uint32 p16L[ 8 ];
	cL.getPatch16( 21, 5, p16L );
	for( int32 iL = 0; iL < 8; iL++ )
		for( int32 kL = 0; kL < 16; kL++ )
		{
			// A 16 x 16 patch packs two rows into one word: the low half holds row 5 + 2 i, the
			// high half the row below it. Eight words thus cover 16 rows.
			ASSERT_EQ( ( ( p16L[ iL ] >> kL ) & 1u ) != 0, cL.bit( 21 + kL, 5 + 2 * iL ) );
			ASSERT_EQ( ( ( p16L[ iL ] >> ( 16 + kL ) ) & 1u ) != 0, cL.bit( 21 + kL, 6 + 2 * iL ) );
		}
	EXPECT_EQ( cL.err16( 21, 5, p16L ), 0u );
	cL.getPatch16( wbL - 16, hL - 16, p16L );
	EXPECT_NE( errorOf( [ & ] { cL.err16( wbL - 15, 0, p16L ); } ).find( "xA (49) is out of range" ), std::string::npos ) << "err16 checks its range too";
}

TEST_F( BitCueTest, BestMatchFindsTheFirstMinimum )
{
	vfh_BitImgCue cL;
	cL.create( noiseImage( 96, 64, 13 ), 3 );
	uint32 patchL[ 32 ];
	cL.getPatch32( 20, 11, patchL );
	int32 xL = -1, yL = -1;
	// The patch was cut from (20, 11), which lies inside this search window, so a distance of 0 is
	// reachable.
	EXPECT_EQ( cL.bestMatch32( 10, 5, 20, 12, patchL, xL, yL ), 0u );
	EXPECT_EQ( xL, 20 );
	EXPECT_EQ( yL, 11 );

	// an all-zero image: every candidate has distance 0; the first in row-major order wins
	vfh_BitImgCue flatL;
	eim_ByteImage zeroL;
	zeroL.size( 64, 48 );
	zeroL.fill( 0 );
	flatL.create( zeroL, 0 );
	uint32 zerosL[ 32 ] = {};
	EXPECT_EQ( flatL.bestMatch32( 3, 4, 5, 5, zerosL, xL, yL ), 0u );
	EXPECT_EQ( xL, 3 );
	EXPECT_EQ( yL, 4 );
	// The marker values show that an empty search leaves the output position untouched; callers
	// must look at the returned maximum before using it.
	xL = yL = -7;
	EXPECT_EQ( flatL.bestMatch32( 3, 4, 0, 5, zerosL, xL, yL ), 0xFFFFFFFFu ) << "an empty window";
	EXPECT_EQ( xL, -7 );
	// a window starting left of and above the image is bounded by the places a patch fits
	EXPECT_EQ( flatL.bestMatch32( -30, -30, 1000, 1000, zerosL, xL, yL ), 0u );
	EXPECT_EQ( xL, 0 );
	EXPECT_EQ( flatL.bestMatch16( -30, -30, 1000, 1000, zerosL, xL, yL ), 0u );
	uint32 p16L[ 8 ];
	cL.getPatch16( 40, 30, p16L );
	EXPECT_EQ( cL.bestMatch16( 36, 26, 9, 9, p16L, xL, yL ), 0u );
	// Only the distance at the reported place is checked, so an equal patch found earlier in the
	// window would be accepted as well.
	EXPECT_EQ( cL.err16( xL, yL, p16L ), 0u );
}

TEST_F( BitCueTest, BitVectorArrayTemplate )
{
	const vfh_BitVecArrCue cL = bitVecArr( 3, 40, 2, 21 );
	const std::vector< uint32 > tL = exported( cL );
	// Three header words are followed by three sizes, two fermi values, three weights and 3 * 2
	// data words, which makes 17; one more word completes the 18.
	ASSERT_EQ( tL.size(), size_t( 3 + 6 + 9 ) );
	// The first word gives the template's length in bytes, not in words.
	EXPECT_EQ( tL[ 0 ], 4u * 18u );
	EXPECT_EQ( tL[ 1 ], vfh_BitVecArrCue_ID );
	EXPECT_EQ( tL[ 2 ], 0u );
	EXPECT_EQ( ( std::vector< uint32 >( tL.begin() + 3, tL.begin() + 6 ) ), ( std::vector< uint32 >{ 3, 40, 2 } ) );
	EXPECT_EQ( tL[ 6 ], uint32( 1.5 * 65636 ) ) << "the stored scale 65636";
	EXPECT_EQ( tL[ 7 ], uint32( 3.0 * 65636 ) );
	EXPECT_EQ( tL[ 8 ], 1u << 28 ) << "0.25 x 2^30";
	EXPECT_EQ( tL[ 10 ], 3u << 28 );
	EXPECT_EQ( tL[ 11 ], uint32( cL.dataE[ 0 ] ) );
	uint32 sumL = 0;
	for( uint32 wL : tL ) sumL += wL;
	// The unsigned sum wraps modulo 2^32; all words together must give all ones, so a changed
	// field alters the total.
	EXPECT_EQ( sumL, 0xFFFFFFFFu );
	std::vector< uint32 > shortL( tL.size() - 1 );
	EXPECT_NE( errorOf( [ & ] { cL.exportArr( shortL.data(), int32( shortL.size() ) ); } ).find( ":\narrSizeA < exportArrSize()" ), std::string::npos );

	// against itself: fermi( ( sum of the stored weights 2^-30 - c ) f ), c and f decoded with 2^-16
	vfh_BitVecArrCueRelator relL;
	const double cDecL = double( int32( tL[ 6 ] ) ) / 65536.0, fDecL = double( tL[ 7 ] ) / 65536.0;
	const float expectL = vfh_fermi( float( ( 1.5 - cDecL ) * fDecL ) );
	EXPECT_FLOAT_EQ( relL.sim( tL.data(), int32( tL.size() ), tL.data(), int32( tL.size() ) ), expectL );
	EXPECT_FLOAT_EQ( cL.sim( cL ), vfh_fermi( ( 1.5f - 1.5f ) * 3.0f ) ) << "the object form keeps the float fields";

	// one differing bit in vector 1 (weight 0.5, 40 bits)
	vfh_BitVecArrCue otherL = cL;
	// Vectors take two words, so word 2 begins vector 1. One of its 40 bits now differs, which
	// costs 0.5 / 40 = 0.0125 of the weighted sum: 1.5 becomes 1.4875, and the fermi argument
	// becomes -0.0125 * 3 = -0.0375.
	otherL.dataE[ 2 ] ^= 1 << 4;
	const std::vector< uint32 > t2L = exported( otherL );
	EXPECT_FLOAT_EQ( relL.sim( tL.data(), int32( tL.size() ), t2L.data(), int32( t2L.size() ) ), vfh_fermi( float( ( 1.5 - 0.5 / 40 - cDecL ) * fDecL ) ) );
	EXPECT_FLOAT_EQ( cL.sim( otherL ), vfh_fermi( ( 1.5f - 0.5f / 40.0f - 1.5f ) * 3.0f ) );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( exported( fromData< vfh_BitVecArrCue >( toText( cL, typeL ), typeL ) ), tL );
}

TEST_F( BitCueTest, BitVectorArrayChecks )
{
	const std::vector< uint32 > tL = exported( bitVecArr( 3, 40, 2, 21 ) );
	const int32 nL = int32( tL.size() );
	vfh_BitVecArrCueRelator relL;
	const std::string sigL = "float vfh_BitVecArrCueRelator::sim( const uint32* arr1A, int32 size1A, const uint32* arr2A, int32 size2A ) const:\n";
	struct Case { int32 word; uint32 value; int32 size2; const char* message; };
	// Word -1 leaves the template intact and varies only the size passed in. In the third case the
	// length word says 17 words and so does the size, so the template is consistent in itself and
	// the comparison between the two cues is reached.
	const Case casesL[] = {
		{ -1, 0, 8, "inconsistent cue data" },
		{ -1, 0, nL - 1, "inconsistent cue data" },
		{ 0, 4u * 17u, 17, "cues have different size" },
		{ 1, vfh_BitCue_ID, nL, "cues have different class ids" },
		{ 2, 1, nL, "cues have different format ids" },
		{ 3, 2, nL, "cues have different size values" },
		{ 4, 41, nL, "cues have different sub size values" },
		{ 5, 3, nL, "cues have different block size values" },
		{ 6, 1, nL, "cues have different fermi center values" },
		{ 7, 1, nL, "cues have different fermi factor values" },
	};
	for( const Case& cL : casesL )
	{
		std::vector< uint32 > bL = tL;
		if( cL.word >= 0 ) bL[ size_t( cL.word ) ] = cL.value;
		EXPECT_EQ( errorOf( [ & ] { relL.sim( tL.data(), nL, bL.data(), cL.size2 ); } ), "ert_Error " + sigL + cL.message ) << cL.message;
	}
	std::vector< uint32 > foreignL = tL;
	// Here the first template is the foreign one, which gives a different message from the table's
	// case, where only the second has another class id.
	foreignL[ 1 ] = vfh_BitCue_ID;
	EXPECT_EQ( errorOf( [ & ] { relL.sim( foreignL.data(), nL, tL.data(), nL ); } ), "ert_Error " + sigL + "cues have incorrect class id" );
	// both templates claim blocks they do not hold
	for( auto changeL : { std::pair< int32, uint32 >{ 4, 65 }, std::pair< int32, uint32 >{ 5, 3 }, std::pair< int32, uint32 >{ 3, 5 } } )
	{
		// The altered copy is passed on both sides, so the comparisons between cues cannot catch
		// it. 65 bits need three words in blocks of two; blocks of three need 9 data words and
		// five vectors need 10, where only 6 are present.
		std::vector< uint32 > bL = tL;
		bL[ size_t( changeL.first ) ] = changeL.second;
		const std::string eL = errorOf( [ & ] { relL.sim( bL.data(), nL, bL.data(), nL ); } );
		EXPECT_TRUE( eL == "ert_Error " + sigL + "size32 > blockSize" || eL == "ert_Error " + sigL + "inconsistent cue data" ) << eL;
	}
	std::vector< uint32 > hugeL = tL;
	// This count times two words per block exceeds the range of int32, so a size computed in 32
	// bits could wrap and slip past the length check.
	hugeL[ 3 ] = 0x7FFFFFFF;
	EXPECT_EQ( errorOf( [ & ] { relL.sim( hugeL.data(), nL, hugeL.data(), nL ); } ), "ert_Error " + sigL + "inconsistent cue data" );

	const vfh_BitVecArrCue cL = bitVecArr( 3, 40, 2, 21 );
	vfh_BitVecArrCue otherL = bitVecArr( 3, 41, 2, 21 );
	const std::string objSigL = "float vfh_BitVecArrCue::sim( const evc_Cue& cueA ) const:\n";
	EXPECT_NE( errorOf( [ & ] { cL.sim( otherL ); } ).find( objSigL + " sub size of both cues differ" ), std::string::npos );
	// The left cue sets the number of vectors: three need six data words and this one has four,
	// hence the error. With the sides swapped, two vectors need four words and the longer cue has
	// enough.
	otherL = bitVecArr( 2, 40, 2, 21 );
	EXPECT_NE( errorOf( [ & ] { cL.sim( otherL ); } ).find( objSigL + " cueL.dataE is inconsistent" ), std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { otherL.sim( cL ); } ), "" ) << "the smaller count of vectors is compared";
	EXPECT_NE( errorOf( [ & ] { cL.sim( vfh_BitCue() ); } ).find( objSigL + " cueA (vfh_BitCue) must be vfh_BitVecArrCue" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vfh_BitVecArrCue xL; xL = static_cast< const ebs_Object& >( vfh_BitCue() ); } )
	               .find( "ebs_Object& vfh_BitVecArrCue::operator=( const ebs_Object& objectA ):\ncannot convert class 'vfh_BitCue&' into 'vfh_BitVecArrCue&'" ),
	           std::string::npos );
}
