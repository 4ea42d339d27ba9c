/*
 * Compresses 8-bit images, a single plane or a U and V pair, with loss: blocks of 8 x 8 pixels
 * pass an integer cosine transform, are quantised in zig-zag order and become short byte records,
 * which a Huffman coder then packs. Decoding takes the same path backwards. The step tables come
 * from a vpi_JpvParam through setParam, which must run before a block is handled; blocks outside a
 * central ellipse can take other AC steps. The tables, work blocks and bufferE belong to the coder
 * and are overwritten by its calls, so one coder must not serve two threads at once.
 */
#include "vpi_Jpv.h"

#include <cmath>
#if defined( __SSE2__ )
#include <emmintrin.h>
#endif
#if defined( __x86_64__ ) && defined( __GNUC__ )
#include <immintrin.h>
// Depends on compiler and architecture alone: it compiles the AVX2 code in, while avx2G decides at
// run time whether that code is used.
#define VPI_JPV_AVX2 1
#endif

#include "ert_Error.h"
#include "vcf_StreamFields.h"
#include "vpi_Coders.h"
#include "vpi_Init.h"

// Maps a rank in the scan to a row-major place: rank 2 is place 8, row 1 and column 0. High
// frequencies come last, so the values that quantise to 0 tend to gather at the end, where a
// record leaves them out.
const int32 vpi_zigZagG[ 64 ] = { 0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                  41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                  30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };

namespace
{
	// The signatures open the error texts; decodeBlock reports under the name of decodePlane too.
	const char* const decodePlaneSigG = "void vpi_Jpv::decodePlane( const ebs_ByteArr& inA, eim_ByteImage& imageA )";
	const char* const decodeUVSigG = "void vpi_Jpv::decodeUV( const ebs_ByteArr& inA, eim_UVByteImage& imageA )";
	const char* const tableSigG = "void vpi_jpvQuantTable( const vpi_JpvParam& paramA, int32* tableA )";

	/** one-dimensional forward transform of x[ 0 ], x[ s ], ... into X[ 0 ], X[ t ], ... */
	[[gnu::always_inline]] inline void fdct1( const int32* xA, int32 sA, int32* outA, int32 tA )
	{
		// The inputs are folded into sums and differences of mirrored pairs: the sums give the
		// even outputs, the differences the odd ones. The weights are cosines times 256, such as
		// 181 for 0.7071, and adding 128 before the shift by 8 rounds.
		const int32 x0 = xA[ 0 ], x1 = xA[ sA ], x2 = xA[ 2 * sA ], x3 = xA[ 3 * sA ];
		const int32 x4 = xA[ 4 * sA ], x5 = xA[ 5 * sA ], x6 = xA[ 6 * sA ], x7 = xA[ 7 * sA ];
		const int32 s07 = x0 + x7, s16 = x1 + x6, s25 = x2 + x5, s34 = x3 + x4;
		const int32 t07 = x0 - x7, t16 = x1 - x6, t25 = x2 - x5, t34 = x3 - x4;
		const int32 aL = s07 + s34, bL = s16 + s25, cL = s07 - s34, dL = s16 - s25;
		// The first output is the plain sum without a weight, so eight samples of 100 give 800.
		// The inverse makes up for this gain with its own weights.
		outA[ 0 ] = aL + bL;
		outA[ 4 * tA ] = ( 181 * ( aL - bL ) + 128 ) >> 8;
		outA[ 2 * tA ] = ( 236 * cL + 98 * dL + 128 ) >> 8;
		outA[ 6 * tA ] = ( 98 * cL - 236 * dL + 128 ) >> 8;
		outA[ tA ] = ( 251 * t07 + 213 * t16 + 142 * t25 + 50 * t34 + 128 ) >> 8;
		outA[ 3 * tA ] = ( 213 * t07 - 50 * t16 - 251 * t25 - 142 * t34 + 128 ) >> 8;
		outA[ 5 * tA ] = ( 142 * t07 - 251 * t16 + 50 * t25 + 213 * t34 + 128 ) >> 8;
		outA[ 7 * tA ] = ( 50 * t07 - 142 * t16 + 213 * t25 - 251 * t34 + 128 ) >> 8;
	}

	/** the inverse, in 64-bit arithmetic (stored values of any size stay defined);
	 *  in 32 bits when the coefficients are small enough for no sum to overflow */
	template< class T > [[gnu::always_inline]] inline void idct1( const T* xA, int32 sA, T* outA, int32 tA )
	{
		const T X0 = xA[ 0 ], X1 = xA[ sA ], X2 = xA[ 2 * sA ], X3 = xA[ 3 * sA ];
		const T X4 = xA[ 4 * sA ], X5 = xA[ 5 * sA ], X6 = xA[ 6 * sA ], X7 = xA[ 7 * sA ];
		// The weights hold the scale that the forward transform leaves out: 32 / 256 is 1/8 for
		// the first input, the others are near a quarter of a cosine. An input of 800 alone gives
		// ( 32 * 800 + 128 ) >> 8 = 100 in each output.
		const T e0 = 32 * X0, e4 = 45 * X4, fL = 59 * X2 + 24 * X6, gL = 24 * X2 - 59 * X6;
		const T o0 = 62 * X1 + 53 * X3 + 35 * X5 + 12 * X7;
		const T o1 = 53 * X1 - 12 * X3 - 62 * X5 - 35 * X7;
		const T o2 = 35 * X1 - 62 * X3 + 12 * X5 + 53 * X7;
		const T o3 = 12 * X1 - 35 * X3 + 53 * X5 - 62 * X7;
		// Outputs i and 7 - i share their even part and differ in the sign of the odd part, so
		// four even and four odd sums serve all eight.
		outA[ 0 ] = ( e0 + e4 + fL + o0 + 128 ) >> 8;
		outA[ 7 * tA ] = ( e0 + e4 + fL - o0 + 128 ) >> 8;
		outA[ tA ] = ( e0 - e4 + gL + o1 + 128 ) >> 8;
		outA[ 6 * tA ] = ( e0 - e4 + gL - o1 + 128 ) >> 8;
		outA[ 2 * tA ] = ( e0 - e4 - gL + o2 + 128 ) >> 8;
		outA[ 5 * tA ] = ( e0 - e4 - gL - o2 + 128 ) >> 8;
		outA[ 3 * tA ] = ( e0 + e4 - fL + o3 + 128 ) >> 8;
		outA[ 4 * tA ] = ( e0 + e4 - fL - o3 + 128 ) >> 8;
	}

	/** the one-dimensional transform down each of the eight columns at once */
	template< class T, class F > void columns( const T* __restrict inA, T* __restrict outA, F oneA )
	{
		// Both strides are 8, so a column is read and written in place of its number. The
		// __restrict pointers promise the compiler that the blocks do not overlap.
		for( int32 lL = 0; lL < 8; lL++ ) oneA( inA + lL, 8, outA + lL, 8 );
	}

	template< class T > void transpose( const T* __restrict inA, T* __restrict outA )
	{
		// Input and output must be different blocks, as __restrict states; a transpose within one
		// block would read places already overwritten.
		for( int32 rL = 0; rL < 8; rL++ )
			for( int32 cL = 0; cL < 8; cL++ ) outA[ 8 * cL + rL ] = inA[ 8 * rL + cL ];
	}

	/** both passes of a two-dimensional transform (each input row into an
	 *  output column, then each output row), on transposed blocks: inA holds
	 *  the input transposed and outA receives the result transposed. Every
	 *  pass then runs down the columns, where the compiler can use vectors. */
	template< class T, class F > void twoPassesTransposed( const T* inA, T* outA, F oneA )
	{
		// As the input is transposed, this first pass covers the rows of the true block and the
		// second its columns. Both passes round, so exchanging them could change low bits of the
		// result.
		T passL[ 64 ], turnedL[ 64 ];
		columns( inA, passL, oneA );
		transpose( passL, turnedL );
		columns( turnedL, outA, oneA );
	}

	template< class T, class F > void twoPasses( const T* inA, T* outA, F oneA )
	{
		T inTL[ 64 ], outTL[ 64 ];
		// The two extra transposes let callers keep row-major blocks on both sides; code that
		// already holds transposed blocks calls twoPassesTransposed and saves them.
		transpose( inA, inTL );
		twoPassesTransposed( inTL, outTL, oneA );
		transpose( outTL, outA );
	}

	/** the transforms as function objects, for the passes to inline them */
	struct Fdct
	{
		[[gnu::always_inline]] void operator()( const int32* xA, int32 sA, int32* outA, int32 tA ) const { fdct1( xA, sA, outA, tA ); }
	};
	template< class T > struct Idct
	{
		[[gnu::always_inline]] void operator()( const T* xA, int32 sA, T* outA, int32 tA ) const { idct1( xA, sA, outA, tA ); }
	};
	const Fdct fdctL;
	const Idct< int64 > idct64L;
	const Idct< int32 > idct32L;

	void idct8x8( const int64* inA, int64* outA ) { twoPasses( inA, outA, idct64L ); }

	/** coefficients below this size keep every sum of both inverse passes
	 *  within 32 bits: a pass weighs its inputs by at most 322 in all */
	const int64 smallCoefficientG = int64( 1 ) << 22;

	/** where the zig-zag scan's coefficients lie in a transposed block */
	struct TransposedZigZag
	{
		int32 atE[ 64 ];
		TransposedZigZag()
		{
			// Row and column are exchanged: rank 1 is row-major place 1 (row 0, column 1) and
			// lands at 8, while rank 2, place 8, lands at 1. Place 0, the DC, stays where it is.
			for( int32 kL = 0; kL < 64; kL++ ) atE[ kL ] = 8 * ( vpi_zigZagG[ kL ] % 8 ) + vpi_zigZagG[ kL ] / 8;
		}
	};
	const TransposedZigZag zigZagTG;

	void putInt32( uint8* pA, int32 vA )
	{
		// The shift works on the unsigned value, so a negative number gives its two's complement
		// bytes. The byte order is fixed here and does not depend on the processor.
		for( int32 iL = 0; iL < 4; iL++ ) pA[ iL ] = uint8( uint32( vA ) >> ( 8 * iL ) );
	}

	int32 getInt32( const uint8* pA )
	{
		return int32( uint32( pA[ 0 ] ) | uint32( pA[ 1 ] ) << 8 | uint32( pA[ 2 ] ) << 16 | uint32( pA[ 3 ] ) << 24 );
	}
}

#if defined( VPI_JPV_AVX2 )
namespace
{
	/** The same 32-bit passes eight lanes at a time on processors with AVX2: each of the
	 *  eight vectors holds one row of a transposed block, so that a pass down the columns
	 *  is the one-dimensional transform across the vectors, lane by lane, in the same
	 *  operations and order as fdct1 and idct1. */
	using V8 = __m256i;

	__attribute__( ( target( "avx2" ), always_inline ) ) inline V8 times( V8 aA, int32 cA ) { return _mm256_mullo_epi32( aA, _mm256_set1_epi32( cA ) ); }
	__attribute__( ( target( "avx2" ), always_inline ) ) inline V8 rounded8( V8 aA )
	{
		// The shift is arithmetic, so halves round upwards for both signs: 128 gives 1 and -128
		// gives 0, as in the scalar passes.
		return _mm256_srai_epi32( _mm256_add_epi32( aA, _mm256_set1_epi32( 128 ) ), 8 );
	}

	__attribute__( ( target( "avx2" ), always_inline ) ) inline void transpose8( V8* rA )
	{
		// Three rounds of interleaving, by 32 bits, 64 bits and 128-bit halves. The unpack
		// instructions work within each half of a vector, so after two rounds uL[ 0 ] holds
		// columns 0 and 4, uL[ 1 ] columns 1 and 5, and so on.
		V8 tL[ 8 ], uL[ 8 ];
		_Pragma( "GCC unroll 8" ) for( int32 iL = 0; iL < 8; iL += 2 )
		{
			tL[ iL ] = _mm256_unpacklo_epi32( rA[ iL ], rA[ iL + 1 ] );
			tL[ iL + 1 ] = _mm256_unpackhi_epi32( rA[ iL ], rA[ iL + 1 ] );
		}
		_Pragma( "GCC unroll 8" ) for( int32 iL = 0; iL < 8; iL += 4 )
		{
			uL[ iL ] = _mm256_unpacklo_epi64( tL[ iL ], tL[ iL + 2 ] );
			uL[ iL + 1 ] = _mm256_unpackhi_epi64( tL[ iL ], tL[ iL + 2 ] );
			uL[ iL + 2 ] = _mm256_unpacklo_epi64( tL[ iL + 1 ], tL[ iL + 3 ] );
			uL[ iL + 3 ] = _mm256_unpackhi_epi64( tL[ iL + 1 ], tL[ iL + 3 ] );
		}
		_Pragma( "GCC unroll 8" ) for( int32 iL = 0; iL < 4; iL++ )
		{
			// 0x20 joins the low halves of both vectors into column i, 0x31 the high halves into
			// column i + 4.
			rA[ iL ] = _mm256_permute2x128_si256( uL[ iL ], uL[ iL + 4 ], 0x20 );
			rA[ iL + 4 ] = _mm256_permute2x128_si256( uL[ iL ], uL[ iL + 4 ], 0x31 );
		}
	}

	__attribute__( ( target( "avx2" ), always_inline ) ) inline void fdctPass( V8* vA )
	{
		// The pass works in place: the sums and differences are taken from all eight vectors
		// before the first result overwrites one. Moving a store up would spoil the later terms.
		const V8 s07 = _mm256_add_epi32( vA[ 0 ], vA[ 7 ] ), s16 = _mm256_add_epi32( vA[ 1 ], vA[ 6 ] );
		const V8 s25 = _mm256_add_epi32( vA[ 2 ], vA[ 5 ] ), s34 = _mm256_add_epi32( vA[ 3 ], vA[ 4 ] );
		const V8 t07 = _mm256_sub_epi32( vA[ 0 ], vA[ 7 ] ), t16 = _mm256_sub_epi32( vA[ 1 ], vA[ 6 ] );
		const V8 t25 = _mm256_sub_epi32( vA[ 2 ], vA[ 5 ] ), t34 = _mm256_sub_epi32( vA[ 3 ], vA[ 4 ] );
		const V8 aL = _mm256_add_epi32( s07, s34 ), bL = _mm256_add_epi32( s16, s25 );
		const V8 cL = _mm256_sub_epi32( s07, s34 ), dL = _mm256_sub_epi32( s16, s25 );
		vA[ 0 ] = _mm256_add_epi32( aL, bL );
		vA[ 4 ] = rounded8( times( _mm256_sub_epi32( aL, bL ), 181 ) );
		vA[ 2 ] = rounded8( _mm256_add_epi32( times( cL, 236 ), times( dL, 98 ) ) );
		vA[ 6 ] = rounded8( _mm256_sub_epi32( times( cL, 98 ), times( dL, 236 ) ) );
		vA[ 1 ] = rounded8( _mm256_add_epi32( _mm256_add_epi32( _mm256_add_epi32( times( t07, 251 ), times( t16, 213 ) ), times( t25, 142 ) ),
		                                      times( t34, 50 ) ) );
		vA[ 3 ] = rounded8( _mm256_sub_epi32( _mm256_sub_epi32( _mm256_sub_epi32( times( t07, 213 ), times( t16, 50 ) ), times( t25, 251 ) ),
		                                      times( t34, 142 ) ) );
		vA[ 5 ] = rounded8( _mm256_add_epi32( _mm256_add_epi32( _mm256_sub_epi32( times( t07, 142 ), times( t16, 251 ) ), times( t25, 50 ) ),
		                                      times( t34, 213 ) ) );
		vA[ 7 ] = rounded8( _mm256_sub_epi32( _mm256_add_epi32( _mm256_sub_epi32( times( t07, 50 ), times( t16, 142 ) ), times( t25, 213 ) ),
		                                      times( t34, 251 ) ) );
	}

	__attribute__( ( target( "avx2" ), always_inline ) ) inline void idctPass( V8* vA )
	{
		// The even and odd parts are complete before vA is written, since the results replace the
		// inputs. Weights and rounding match idct1, so both forms give the same samples.
		const V8 e0 = times( vA[ 0 ], 32 ), e4 = times( vA[ 4 ], 45 );
		const V8 fL = _mm256_add_epi32( times( vA[ 2 ], 59 ), times( vA[ 6 ], 24 ) );
		const V8 gL = _mm256_sub_epi32( times( vA[ 2 ], 24 ), times( vA[ 6 ], 59 ) );
		const V8 o0 = _mm256_add_epi32( _mm256_add_epi32( _mm256_add_epi32( times( vA[ 1 ], 62 ), times( vA[ 3 ], 53 ) ), times( vA[ 5 ], 35 ) ),
		                                times( vA[ 7 ], 12 ) );
		const V8 o1 = _mm256_sub_epi32( _mm256_sub_epi32( _mm256_sub_epi32( times( vA[ 1 ], 53 ), times( vA[ 3 ], 12 ) ), times( vA[ 5 ], 62 ) ),
		                                times( vA[ 7 ], 35 ) );
		const V8 o2 = _mm256_add_epi32( _mm256_add_epi32( _mm256_sub_epi32( times( vA[ 1 ], 35 ), times( vA[ 3 ], 62 ) ), times( vA[ 5 ], 12 ) ),
		                                times( vA[ 7 ], 53 ) );
		const V8 o3 = _mm256_sub_epi32( _mm256_add_epi32( _mm256_sub_epi32( times( vA[ 1 ], 12 ), times( vA[ 3 ], 35 ) ), times( vA[ 5 ], 53 ) ),
		                                times( vA[ 7 ], 62 ) );
		// The four even parts, for the output pairs 0 and 7, 1 and 6, 2 and 5, 3 and 4.
		const V8 pL = _mm256_add_epi32( _mm256_add_epi32( e0, e4 ), fL ), qL = _mm256_add_epi32( _mm256_sub_epi32( e0, e4 ), gL );
		const V8 rL = _mm256_sub_epi32( _mm256_sub_epi32( e0, e4 ), gL ), sL = _mm256_sub_epi32( _mm256_add_epi32( e0, e4 ), fL );
		vA[ 0 ] = rounded8( _mm256_add_epi32( pL, o0 ) );
		vA[ 7 ] = rounded8( _mm256_sub_epi32( pL, o0 ) );
		vA[ 1 ] = rounded8( _mm256_add_epi32( qL, o1 ) );
		vA[ 6 ] = rounded8( _mm256_sub_epi32( qL, o1 ) );
		vA[ 2 ] = rounded8( _mm256_add_epi32( rL, o2 ) );
		vA[ 5 ] = rounded8( _mm256_sub_epi32( rL, o2 ) );
		vA[ 3 ] = rounded8( _mm256_add_epi32( sL, o3 ) );
		vA[ 4 ] = rounded8( _mm256_sub_epi32( sL, o3 ) );
	}

	__attribute__( ( target( "avx2" ), always_inline ) ) inline void load8( const int32* inA, V8* vA )
	{
		_Pragma( "GCC unroll 8" ) for( int32 kL = 0; kL < 8; kL++ ) vA[ kL ] = _mm256_loadu_si256( reinterpret_cast< const V8* >( inA + 8 * kL ) );
	}

	__attribute__( ( target( "avx2" ), always_inline ) ) inline void store8( const V8* vA, int32* outA )
	{
		_Pragma( "GCC unroll 8" ) for( int32 kL = 0; kL < 8; kL++ ) _mm256_storeu_si256( reinterpret_cast< V8* >( outA + 8 * kL ), vA[ kL ] );
	}

	__attribute__( ( target( "avx2" ) ) ) void fdctTransposedAvx2( const int32* inA, int32* outA )
	{
		// The same sequence as twoPassesTransposed, held in registers. The function is compiled
		// for AVX2 whatever the rest of the file is built for, so it may be called only after
		// avx2G has been tested.
		V8 vL[ 8 ];
		load8( inA, vL );
		fdctPass( vL );
		transpose8( vL );
		fdctPass( vL );
		store8( vL, outA );
	}

	__attribute__( ( target( "avx2" ) ) ) void idctTransposedAvx2( const int32* inA, int32* outA )
	{
		V8 vL[ 8 ];
		load8( inA, vL );
		idctPass( vL );
		transpose8( vL );
		idctPass( vL );
		store8( vL, outA );
	}

	/** a whole block of 8-bit pixels (eight rows strideA apart) less 128, held transposed,
	 *  through both forward passes */
	__attribute__( ( target( "avx2" ) ) ) void fdctPixelsAvx2( const uint8* rowA, int64 strideA, int32* outA )
	{
		// The pixels arrive as rows, so one transpose comes before the first pass; from there on
		// the steps equal those of fdctTransposedAvx2.
		V8 vL[ 8 ];
		const V8 halfL = _mm256_set1_epi32( 128 );
		// Eight bytes are loaded from each of eight rows, whatever the image width, so the caller
		// must pass a block that lies wholly inside the image.
		_Pragma( "GCC unroll 8" ) for( int32 rL = 0; rL < 8; rL++ )
			vL[ rL ] = _mm256_sub_epi32( _mm256_cvtepu8_epi32( _mm_loadl_epi64( reinterpret_cast< const __m128i* >( rowA + rL * strideA ) ) ),
			                             halfL );
		transpose8( vL );
		fdctPass( vL );
		transpose8( vL );
		fdctPass( vL );
		store8( vL, outA );
	}

	/** ( multipliersA[ i ] * valuesA[ i ] + 32768 ) >> 16 for the 64 values */
	__attribute__( ( target( "avx2" ) ) ) void quantizeAvx2( const int32* multipliersA, const int32* valuesA, int32* outA )
	{
		const V8 halfL = _mm256_set1_epi32( 32768 );
		_Pragma( "GCC unroll 8" ) for( int32 iL = 0; iL < 64; iL += 8 )
		{
			// Just the low 32 bits of a product are kept, so multiplier times value plus 32768 has
			// to fit in 32 bits; encodeRecord explains why its values do.
			const V8 pL = _mm256_mullo_epi32( _mm256_loadu_si256( reinterpret_cast< const V8* >( multipliersA + iL ) ),
			                                  _mm256_loadu_si256( reinterpret_cast< const V8* >( valuesA + iL ) ) );
			_mm256_storeu_si256( reinterpret_cast< V8* >( outA + iL ), _mm256_srai_epi32( _mm256_add_epi32( pL, halfL ), 16 ) );
		}
	}

	/** whether the processor has AVX2 (made with the library's statics, so the processor
	 *  detection is run first) */
	const bool avx2G = []
	{
		__builtin_cpu_init();
		return bool( __builtin_cpu_supports( "avx2" ) );
	}();
}
#endif

namespace
{
	/** both forward passes of a transposed block (see twoPassesTransposed), with AVX2 where
	 *  the processor has it */
	void fdctTransposed( const int32* inA, int32* outA )
	{
#if defined( VPI_JPV_AVX2 )
		// Both branches give equal coefficients, so the choice of processor does not show in the
		// encoded stream.
		if( avx2G )
		{
			fdctTransposedAvx2( inA, outA );
			return;
		}
#endif
		twoPassesTransposed( inA, outA, fdctL );
	}

	/** both inverse passes in 32 bits of a transposed block of small coefficients */
	void idctTransposed32( const int32* inA, int32* outA )
	{
#if defined( VPI_JPV_AVX2 )
		// The caller vouches for the range: a coefficient of 2^22 or more in size could overflow
		// in either branch.
		if( avx2G )
		{
			idctTransposedAvx2( inA, outA );
			return;
		}
#endif
		twoPassesTransposed( inA, outA, idct32L );
	}
}

void vpi_fdct8x8( const int32* samplesA, int32* coefficientsA )
{
	// The public form takes and returns row-major blocks. No offset is subtracted here, and the DC
	// is the sum of the 64 samples: a block of ones gives 64.
	int32 inTL[ 64 ], outTL[ 64 ];
	transpose( samplesA, inTL );
	fdctTransposed( inTL, outTL );
	transpose( outTL, coefficientsA );
}

void vpi_idct8x8( const int32* coefficientsA, int32* samplesA )
{
	// With sizes below 2^22, the first pass sums to less than 322 * 2^22 = 1350565888 and leaves
	// at most about 5275648 after the shift; the second then stays near 1698758656, below 2^31.
	// Larger coefficients take the 64-bit route.
	bool smallL = true;
	for( int32 iL = 0; iL < 64; iL++ ) smallL &= coefficientsA[ iL ] < smallCoefficientG && coefficientsA[ iL ] > -smallCoefficientG;
	if( smallL )
	{
		int32 inTL[ 64 ], outTL[ 64 ];
		transpose( coefficientsA, inTL );
		idctTransposed32( inTL, outTL );
		transpose( outTL, samplesA );
		return;
	}
	int64 inL[ 64 ], outL[ 64 ];
	for( int32 iL = 0; iL < 64; iL++ ) inL[ iL ] = coefficientsA[ iL ];
	idct8x8( inL, outL );
	for( int32 iL = 0; iL < 64; iL++ ) samplesA[ iL ] = int32( outL[ iL ] );
}

// ---------------------------------------------------------------- tables

void vpi_jpvDequantTable( const vpi_JpvParam& paramA, int32* tableA )
{
	for( int32 iL = 0; iL < 64; iL++ )
	{
		// The DC has a step of its own; for the others the step grows with row plus column. With
		// floor 2 and factor 3, place 10 (row 1, column 2) gets 2 + 3 * 3 = 11.
		const float stepL = iL == 0 ? paramA.floorE + paramA.baseE : paramA.floorE + float( iL % 8 + iL / 8 ) * paramA.factorE;
		const float roundedL = std::nearbyint( stepL );
		// The comparisons are written negated so that a NaN fails them as well. The range keeps
		// 65536 / step between 1 and 65536: a step of 0 could not be divided by, and one above
		// 65536 would give a multiplier of 0.
		if( !( roundedL >= 1.0f ) || !( roundedL <= 65536.0f ) )
			throw ert_Error( "%s:\ninvalid step %f of coefficient %i", tableSigG, double( stepL ), iL );
		tableA[ iL ] = int32( roundedL );
	}
}

void vpi_jpvQuantTable( const vpi_JpvParam& paramA, int32* tableA )
{
	// The steps are built in tableA and replaced by their reciprocals in 16-bit fixed point: step
	// 10 becomes 6553, and step 1 becomes 65536.
	vpi_jpvDequantTable( paramA, tableA );
	for( int32 iL = 0; iL < 64; iL++ ) tableA[ iL ] = 65536 / tableA[ iL ];
}

// ---------------------------------------------------------------- coder

void vpi_JpvCoder::setParam( const vpi_JpvParam& paramA )
{
	// Fills the tables without the exponent; an invalid step throws from here.
	vpi_jpvDequantTable( paramA, dequantE );
	for( int32 iL = 0; iL < 64; iL++ ) quantE[ iL ] = 65536 / dequantE[ iL ];
	// Marks the AC tables as stale. Without it the next block with the same exponent as before
	// would keep the steps of the previous parameters.
	acExpE = acNoExpE;
}

void vpi_JpvCoder::acTables( int32 extraExpA )
{
	// Neighbouring blocks mostly share their exponent, so the tables are rebuilt only when it
	// changes.
	if( extraExpA == acExpE ) return;
	acExpE = extraExpA;
	// an exponent outside 0 .. 31 leaves no AC value
	const bool acL = extraExpA >= 0 && extraExpA <= 31;
	// The DC is left out: it is scaled by quantE[ 0 ] and dequantE[ 0 ], so the exponent does not
	// coarsen it.
	for( int32 kL = 1; kL < 64; kL++ )
	{
		// The base tables are row-major and the AC tables transposed, so the two sides use
		// different indices. With multiplier 6553, step 10 and exponent 2, the multiplier becomes
		// ( 6553 + 2 ) >> 2 = 1638 and the step 40.
		const int32 zL = vpi_zigZagG[ kL ];
		acQuantE[ zigZagTG.atE[ kL ] ] = !acL ? 0
		                      : int32( ( int64( quantE[ zL ] ) + ( extraExpA > 0 ? int64( 1 ) << ( extraExpA - 1 ) : 0 ) ) >> extraExpA );
		acDequantE[ zigZagTG.atE[ kL ] ] = acL ? int64( dequantE[ zL ] ) << extraExpA : 0;
	}
	// whether every AC coefficient a record can give stays below smallCoefficientG
	acSmallE = true;
	// A stored value lies between -0x8080 and 0x7F7F, so 0x8080 = 32896 is the largest size. Steps
	// up to 127 pass (127 * 32896 = 4177792, below 4194304); a single step of 128 sends the blocks
	// to the general path in decodeBlock.
	for( int32 iL = 1; iL < 64; iL++ ) acSmallE &= acDequantE[ iL ] * 0x8080 < smallCoefficientG;
	// The 32-bit copy is filled with zeros when the steps are too large; decodeBlock reads it only
	// if acSmallE holds.
	for( int32 iL = 0; iL < 64; iL++ ) acDequant32E[ iL ] = acSmallE ? int32( acDequantE[ iL ] ) : 0;
}

int32 vpi_JpvCoder::encodeBlock( int32 predictionA, int32 extraExpA, const uint8* pixelsA, int32 bxA, int32 byA, int32 wA,
                                 int32 hA, ebs_ByteArr& recordA )
{
	// The longest record: two counts, 64 high bytes and 64 low bytes.
	uint8 recordL[ 130 ];
	int32 dcL = 0;
	const int32 sizeL = encodeRecord( predictionA, extraExpA, pixelsA, bxA, byA, wA, hA, recordL, dcL );
	recordA.size( sizeL );
	for( int32 iL = 0; iL < sizeL; iL++ ) recordA[ iL ] = recordL[ iL ];
	return dcL;
}

namespace
{
	/** the lengths of the high and low bytes of the 64 stored values up to and with the last
	 *  one that is not 0x80 (0 when all are): with SSE2 from two 64-bit masks of the bytes that
	 *  differ, sixteen values' bytes compared at a time */
	void storedLengths( const uint16* storedA, int32& nhA, int32& nlA )
	{
#if defined( __SSE2__ )
		const __m128i lowL = _mm_set1_epi16( 0xFF ), halfL = _mm_set1_epi8( char( 0x80 ) );
		uint64 highMaskL = 0, lowMaskL = 0;
		for( int32 iL = 0; iL < 64; iL += 16 )
		{
			const __m128i aL = _mm_loadu_si128( reinterpret_cast< const __m128i* >( storedA + iL ) );
			const __m128i bL = _mm_loadu_si128( reinterpret_cast< const __m128i* >( storedA + iL + 8 ) );
			// High and low bytes are moved into the low half of their 16-bit lanes first, so the
			// values are at most 255 and the saturating pack leaves them unchanged.
			const __m128i highL = _mm_packus_epi16( _mm_srli_epi16( aL, 8 ), _mm_srli_epi16( bL, 8 ) );
			const __m128i lowBytesL = _mm_packus_epi16( _mm_and_si128( aL, lowL ), _mm_and_si128( bL, lowL ) );
			highMaskL |= uint64( uint32( ~_mm_movemask_epi8( _mm_cmpeq_epi8( highL, halfL ) ) ) & 0xFFFFu ) << iL;
			lowMaskL |= uint64( uint32( ~_mm_movemask_epi8( _mm_cmpeq_epi8( lowBytesL, halfL ) ) ) & 0xFFFFu ) << iL;
		}
		// The highest set bit gives the length: with bits 0 and 5 set there are 58 leading zeros,
		// and 64 - 58 = 6. A mask of 0 is treated apart because __builtin_clzll is undefined for
		// it.
		nhA = highMaskL == 0 ? 0 : 64 - __builtin_clzll( highMaskL );
		nlA = lowMaskL == 0 ? 0 : 64 - __builtin_clzll( lowMaskL );
#else
		nhA = nlA = 0;
		// Runs from the last value backwards and stops once both lengths are known; a length still
		// 0 at the end means that all its bytes are 0x80.
		for( int32 kL = 63; kL >= 0 && ( nhA == 0 || nlA == 0 ); kL-- )
		{
			if( nhA == 0 && ( storedA[ kL ] >> 8 ) != 0x80 ) nhA = kL + 1;
			if( nlA == 0 && ( storedA[ kL ] & 0xFF ) != 0x80 ) nlA = kL + 1;
		}
#endif
	}
}

int32 vpi_JpvCoder::encodeRecord( int32 predictionA, int32 extraExpA, const uint8* pixelsA, int32 bxA, int32 byA, int32 wA,
                                  int32 hA, uint8* outA, int32& dcA )
{
	// the samples and coefficients are held transposed (see twoPassesTransposed)
	const bool wholeL = 8 * int64( bxA ) + 8 <= wA && 8 * int64( byA ) + 8 <= hA;
#if defined( VPI_JPV_AVX2 )
	// This shortcut goes from pixels to coefficients without samplesE. It reads eight full rows of
	// eight bytes, hence the condition that the block is whole.
	if( wholeL && avx2G )
		fdctPixelsAvx2( pixelsA + int64( 8 * byA ) * wA + 8 * bxA, wA, coefficientsE );
	else
#endif
	{
		if( wholeL )
		{
			const uint8* rowL = pixelsA + int64( 8 * byA ) * wA + 8 * bxA;
			for( int32 rL = 0; rL < 8; rL++, rowL += wA )
				for( int32 cL = 0; cL < 8; cL++ ) samplesE[ 8 * cL + rL ] = int32( rowL[ cL ] ) - 128;
		}
		else
		{
			// the edge pixels repeat into the part of the block beyond the image
			for( int32 rL = 0; rL < 8; rL++ )
			{
				// In an image 20 pixels wide, block 2 starts at column 16, and its columns 4 to 7
				// all read column 19. Repeating the edge avoids a jump that would cost extra
				// coefficients.
				const int32 yL = std::min( 8 * byA + rL, hA - 1 );
				for( int32 cL = 0; cL < 8; cL++ )
				{
					const int32 xL = std::min( 8 * bxA + cL, wA - 1 );
					samplesE[ 8 * cL + rL ] = int32( pixelsA[ int64( yL ) * wA + xL ] ) - 128;
				}
			}
		}
		fdctTransposed( samplesE, coefficientsE );
	}
	// Has to come before the quantising below, which reads acQuantE for this block's exponent.
	acTables( extraExpA );
	const int32 dcL = coefficientsE[ 0 ];
	uint16 storedL[ 64 ];
	// The DC is stored as its quantised difference from the prediction. The bias 0x8080 turns 0
	// into two bytes of 0x80 and keeps differences from -128 to 127 in the low byte alone: -1
	// becomes 0x807F, 3 becomes 0x8083.
	storedL[ 0 ] = uint16( ( ( int64( dcL - predictionA ) * quantE[ 0 ] + 32768 ) >> 16 ) + 0x8080 );
	// The AC values in coefficient order first, where the compiler can use
	// vectors: a coefficient of 8-bit samples is at most 8192 in size and a
	// multiplier at most 65536, so every product stays within 32 bits.
	int32 quantizedL[ 64 ];
#if defined( VPI_JPV_AVX2 )
	if( avx2G ) quantizeAvx2( acQuantE, coefficientsE, quantizedL );
	else
#endif
		for( int32 iL = 0; iL < 64; iL++ ) quantizedL[ iL ] = ( acQuantE[ iL ] * coefficientsE[ iL ] + 32768 ) >> 16;
	// Puts the values into scan order, which the tail cutting relies on. It starts at 1, as the DC
	// is already stored.
	for( int32 kL = 1; kL < 64; kL++ ) storedL[ kL ] = uint16( quantizedL[ zigZagTG.atE[ kL ] ] + 0x8080 );
	int32 nhL = 0, nlL = 0;
	storedLengths( storedL, nhL, nlL );
	// The two counts are biased in opposite directions, so an empty block is the pair 128, 128. A
	// DC difference of 200 with no AC is stored as 0x8148 and gives the record 129, 127, 0x81,
	// 0x48.
	outA[ 0 ] = uint8( 128 + nhL );
	outA[ 1 ] = uint8( 128 - nlL );
	int32 posL = 2;
	// The high bytes come first, then the low bytes, both from the last value back to the DC;
	// decodeBlock walks them in the same order.
	for( int32 kL = nhL - 1; kL >= 0; kL-- ) outA[ posL++ ] = uint8( storedL[ kL ] >> 8 );
	for( int32 kL = nlL - 1; kL >= 0; kL-- ) outA[ posL++ ] = uint8( storedL[ kL ] );
	dcA = dcL;
	return posL;
}

namespace
{
	/** a whole transposed block of samples (samplesA[ 8 * column + row ]) plus 128, clamped to
	 *  0 .. 255, into eight rows of pixelsA strideA apart. With SSE2 the saturating packs clamp:
	 *  to 16 bits, the saturating add of 128, then to bytes; the columns are turned into rows
	 *  as 16-bit values */
	void putBlock( const int32* samplesA, uint8* pixelsA, int64 strideA )
	{
#if defined( __SSE2__ )
		// Each register gets one column of the block, cut to 16 bits with saturation; a sample too
		// large for 16 bits stays at the end of the range and is clamped to 0 or 255 later.
		__m128i cL[ 8 ];
		for( int32 iL = 0; iL < 8; iL++ )
			cL[ iL ] = _mm_packs_epi32( _mm_loadu_si128( reinterpret_cast< const __m128i* >( samplesA + 8 * iL ) ),
										_mm_loadu_si128( reinterpret_cast< const __m128i* >( samplesA + 8 * iL + 4 ) ) );
		// 8 x 8 transpose of 16-bit values
		const __m128i a0L = _mm_unpacklo_epi16( cL[ 0 ], cL[ 1 ] ), a1L = _mm_unpackhi_epi16( cL[ 0 ], cL[ 1 ] );
		const __m128i a2L = _mm_unpacklo_epi16( cL[ 2 ], cL[ 3 ] ), a3L = _mm_unpackhi_epi16( cL[ 2 ], cL[ 3 ] );
		const __m128i a4L = _mm_unpacklo_epi16( cL[ 4 ], cL[ 5 ] ), a5L = _mm_unpackhi_epi16( cL[ 4 ], cL[ 5 ] );
		const __m128i a6L = _mm_unpacklo_epi16( cL[ 6 ], cL[ 7 ] ), a7L = _mm_unpackhi_epi16( cL[ 6 ], cL[ 7 ] );
		const __m128i b0L = _mm_unpacklo_epi32( a0L, a2L ), b1L = _mm_unpackhi_epi32( a0L, a2L );
		const __m128i b2L = _mm_unpacklo_epi32( a1L, a3L ), b3L = _mm_unpackhi_epi32( a1L, a3L );
		const __m128i b4L = _mm_unpacklo_epi32( a4L, a6L ), b5L = _mm_unpackhi_epi32( a4L, a6L );
		const __m128i b6L = _mm_unpacklo_epi32( a5L, a7L ), b7L = _mm_unpackhi_epi32( a5L, a7L );
		const __m128i rowsL[ 8 ] = { _mm_unpacklo_epi64( b0L, b4L ), _mm_unpackhi_epi64( b0L, b4L ), _mm_unpacklo_epi64( b1L, b5L ),
									 _mm_unpackhi_epi64( b1L, b5L ), _mm_unpacklo_epi64( b2L, b6L ), _mm_unpackhi_epi64( b2L, b6L ),
									 _mm_unpacklo_epi64( b3L, b7L ), _mm_unpackhi_epi64( b3L, b7L ) };
		const __m128i offsetL = _mm_set1_epi16( 128 );
		for( int32 rL = 0; rL < 8; rL += 2 )
		{
			// One pack handles two rows: row rL goes to the low eight bytes and the next to the
			// high eight. The saturating add matters for samples near 32767, which a wrapping add
			// would turn negative and so black.
			const __m128i bytesL = _mm_packus_epi16( _mm_adds_epi16( rowsL[ rL ], offsetL ), _mm_adds_epi16( rowsL[ rL + 1 ], offsetL ) );
			_mm_storel_epi64( reinterpret_cast< __m128i* >( pixelsA + rL * strideA ), bytesL );
			_mm_storel_epi64( reinterpret_cast< __m128i* >( pixelsA + ( rL + 1 ) * strideA ), _mm_srli_si128( bytesL, 8 ) );
		}
#else
		for( int32 rL = 0; rL < 8; rL++ )
			for( int32 cL = 0; cL < 8; cL++ )
			{
				const int64 vL = int64( samplesA[ 8 * cL + rL ] ) + 128;
				pixelsA[ rL * strideA + cL ] = uint8( vL < 0 ? 0 : vL > 255 ? 255 : vL );
			}
#endif
	}
}

int32 vpi_JpvCoder::decodeBlock( int32 predictionA, int32 extraExpA, uint8* pixelsA, int32 bxA, int32 byA, int32 wA,
                                 int32 hA, const uint8* recordA, int32 sizeA, int32& usedA )
{
	if( sizeA < 2 ) throw ert_Error( "%s:\nblock record cut short", decodePlaneSigG );
	// Undoes the opposite biases of the counts. The first byte must be 128 to 192 and the second
	// 64 to 128; anything else cannot come from encodeRecord.
	const int32 nhL = int32( recordA[ 0 ] ) - 128, nlL = 128 - int32( recordA[ 1 ] );
	if( nhL < 0 || nhL > 64 || nlL < 0 || nlL > 64 ) throw ert_Error( "%s:\ninvalid block record", decodePlaneSigG );
	// The length follows from the counts alone, and the caller uses it to find the next record. It
	// is checked against the remaining bytes before one of them is read.
	usedA = 2 + nhL + nlL;
	if( usedA > sizeA ) throw ert_Error( "%s:\nblock record cut short", decodePlaneSigG );
	uint16 storedL[ 64 ];
	// Values beyond a stored tail keep 0x80 in that byte. The high and low tails may differ in
	// length, so each loop below replaces its own byte and leaves the other.
	for( int32 kL = 0; kL < 64; kL++ ) storedL[ kL ] = 0x8080;
	const uint8* pL = recordA + 2;
	for( int32 kL = nhL - 1; kL >= 0; kL-- ) storedL[ kL ] = uint16( ( storedL[ kL ] & 0x00FF ) | uint16( *pL++ ) << 8 );
	for( int32 kL = nlL - 1; kL >= 0; kL-- ) storedL[ kL ] = uint16( ( storedL[ kL ] & 0xFF00 ) | *pL++ );
	acTables( extraExpA );
	// A block at the right or bottom edge shows only its part inside the image: at width 20, block
	// 2 writes four columns.
	const int32 colsL = std::min( wA - 8 * bxA, 8 ), rowsL = std::min( hA - 8 * byA, 8 );
	// Writes the visible part for 32-bit and 64-bit samples alike. The samples are transposed, so
	// the column picks the group of eight; adding 128 undoes the offset taken off before encoding.
	auto putL = [ & ]( const auto* samplesA )
	{
		for( int32 rL = 0; rL < rowsL; rL++ )
		{
			uint8* rowL = pixelsA + int64( 8 * byA + rL ) * wA + 8 * bxA;
			for( int32 cL = 0; cL < colsL; cL++ )
			{
				const int64 vL = int64( samplesA[ 8 * cL + rL ] ) + 128;
				rowL[ cL ] = uint8( vL < 0 ? 0 : vL > 255 ? 255 : vL );
			}
		}
	};
	// Needs 64 bits: a difference of 0x8080 with a step of 65536 is already 2155872256, beyond the
	// range of int32.
	const int64 dcL = int64( int32( storedL[ 0 ] ) - 0x8080 ) * dequantE[ 0 ] + predictionA;
	if( acSmallE && dcL < smallCoefficientG && dcL > -smallCoefficientG )
	{
		// every coefficient is small: all of it in 32 bits
		// the values beyond both stored tails are 0: the block's coefficients go into an
		// array that is all 0 between blocks, and the places written are cleared again after
		// the transform
		int32* inL = smallCoefficientsE;
		int32 samplesL[ 64 ];
		inL[ 0 ] = int32( dcL );
		// A value counts as stored if either of its bytes is, so the longer tail sets the end.
		const int32 storedCountL = std::max( nhL, nlL );
		for( int32 kL = 1; kL < storedCountL; kL++ )
		{
			const int32 atL = zigZagTG.atE[ kL ];
			inL[ atL ] = ( int32( storedL[ kL ] ) - 0x8080 ) * acDequant32E[ atL ];
		}
		idctTransposed32( inL, samplesL );
		// The same ranks as above are cleared. A return or a new write between the two loops that
		// skipped this would leave coefficients behind for the next block.
		inL[ 0 ] = 0;
		for( int32 kL = 1; kL < storedCountL; kL++ ) inL[ zigZagTG.atE[ kL ] ] = 0;
		// putBlock stores eight bytes in eight rows, so a clipped block, which would write outside
		// its image or into the next row, goes through putL.
		if( colsL == 8 && rowsL == 8 ) putBlock( samplesL, pixelsA + int64( 8 * byA ) * wA + 8 * bxA, wA );
		else putL( samplesL );
		return int32( dcL );
	}
	int64 coefL[ 64 ];
	// held transposed (see twoPassesTransposed)
	for( int32 kL = 0; kL < 64; kL++ ) coefL[ zigZagTG.atE[ kL ] ] = int32( storedL[ kL ] ) - 0x8080;
	// The DC is rebuilt apart, with its own step and the prediction; acDequantE is applied from
	// place 1 on.
	coefL[ 0 ] = coefL[ 0 ] * dequantE[ 0 ] + predictionA;
	// acSmallE judges the largest values a record could hold, this loop the ones it does hold. A
	// block with large steps but small values can therefore still use the faster 32-bit passes.
	bool smallL = coefL[ 0 ] < smallCoefficientG && coefL[ 0 ] > -smallCoefficientG;
	for( int32 iL = 1; iL < 64; iL++ )
	{
		coefL[ iL ] *= acDequantE[ iL ];
		smallL &= coefL[ iL ] < smallCoefficientG && coefL[ iL ] > -smallCoefficientG;
	}
	if( smallL )
	{
		int32 inL[ 64 ], samplesL[ 64 ];
		for( int32 iL = 0; iL < 64; iL++ ) inL[ iL ] = int32( coefL[ iL ] );
		idctTransposed32( inL, samplesL );
		putL( samplesL );
	}
	else
	{
		int64 samplesL[ 64 ];
		// Taken when a coefficient reaches 2^22 in size and the 32-bit sums could overflow.
		twoPassesTransposed( coefL, samplesL, idct64L );
		putL( samplesL );
	}
	// the DC the next predictions take, kept in 32 bits
	return int32( uint32( uint64( coefL[ 0 ] ) ) );
}

void vpi_JpvCoder::ellipse( const vpi_JpvParam& paramA, int32 wA, int32 hA )
{
	// Sizes are rounded up to whole blocks: 20 pixels take 3. The array is row by row, as both
	// plane loops index it.
	const int32 bwL = int32( ( int64( wA ) + 7 ) / 8 ), bhL = int32( ( int64( hA ) + 7 ) / 8 );
	blockExpE.size( bwL * bhL );
	if( bwL == 0 || bhL == 0 ) return;  // an image without pixels has no blocks
	// Height is stretched to the scale of the width by this ratio in 1/256, so that a circle test
	// gives an ellipse. At 160 x 80 the ratio is 512.
	const int64 aspectL = hA > 0 ? ( int64( wA ) * 256 ) / hA : 0;
	// wide enough for any stored radius
	const __int128 rL = __int128( wA ) * ( ( __int128( wA ) * paramA.radiusE * paramA.radiusE ) / 10000 );
	for( int32 byL = 0; byL < bhL; byL++ )
	{
		// Distances are doubled to keep block centres whole: the centre 8 * byL + 4 becomes 16 *
		// byL + 8, less hA for the middle of the image. At 160 x 80 the top row gives -72,
		// stretched to -144.
		const int64 dyL = ( aspectL * ( 16 * int64( byL ) + 8 - hA ) + 128 ) >> 8;
		const __int128 limitL = rL - __int128( dyL ) * dyL;
		for( int32 bxL = 0; bxL < bwL; bxL++ )
		{
			const int64 dxL = 16 * int64( bxL ) + 8 - wA;
			// The radius is a percentage of half the width. At width 160 and radius 50, rL is 160
			// * 40 = 6400, the square of 80, which is 40 pixels from the middle. A block exactly
			// on the limit still counts as inside.
			blockExpE[ byL * bwL + bxL ] = __int128( dxL ) * dxL > limitL ? paramA.outDownExpE : 0;
		}
	}
}

void vpi_JpvCoder::encodePlane( const vpi_JpvParam& paramA, const eim_ByteImage& imageA, ebs_ByteArr& outA )
{
	setParam( paramA );
	const int32 wL = imageA.width(), hL = imageA.height();
	const int32 bwL = int32( ( int64( wL ) + 7 ) / 8 ), bhL = int32( ( int64( hL ) + 7 ) / 8 );
	ebs_IntArr aboveL;
	if( bwL > 0 && bhL > 0 )
	{
		ellipse( paramA, wL, hL );
		// Holds the DC of the block above for each column; zeros stand for the missing row above
		// the image.
		aboveL.size( bwL );
		aboveL.fill( 0 );
	}
	// the records go straight into outA, sized for the longest records and
	// cut to what they took (its storage is kept for the next plane)
	ebs_ByteArr& streamL = outA;
	// 130 bytes are reserved for a block, the most encodeRecord can write, so the loop needs no
	// check for room. A plane without blocks is just the eight bytes of its size.
	streamL.size( bwL == 0 || bhL == 0 ? 8 : 8 + bwL * bhL * 130 );
	putInt32( streamL.data(), wL );
	putInt32( streamL.data() + 4, hL );
	if( bwL == 0 || bhL == 0 ) return;
	int32 posL = 8;
	for( int32 byL = 0; byL < bhL; byL++ )
	{
		int32 leftL = 0;
		for( int32 bxL = 0; bxL < bwL; bxL++ )
		{
			// The rounded mean of the DC above and to the left: 100 and 51 give 76. Neighbours
			// outside the image count as 0, so the first block is predicted as 0. The sum is
			// formed in 64 bits to avoid overflow.
			const int32 predictionL = int32( ( int64( aboveL[ bxL ] ) + leftL + 1 ) >> 1 );
			int32 dcL = 0;
			posL += encodeRecord( predictionL, blockExpE[ byL * bwL + bxL ], imageA.pixels(), bxL, byL, wL, hL,
			                      streamL.data() + posL, dcL );
			// The entry of this column now serves the row below, and leftL the next block.
			aboveL[ bxL ] = leftL = dcL;
		}
	}
	streamL.size( posL, true );
}

void vpi_JpvCoder::decodePlane( const vpi_JpvParam& paramA, const uint8* streamA, int32 sizeA, eim_ByteImage& imageA )
{
	if( sizeA < 8 ) throw ert_Error( "%s:\nplane stream cut short", decodePlaneSigG );
	const int32 wL = getInt32( streamA ), hL = getInt32( streamA + 4 );
	if( wL < 0 || hL < 0 ) throw ert_Error( "%s:\ninvalid image size %i x %i", decodePlaneSigG, wL, hL );
	// Worked out before the image is sized, so that a short stream with a huge stated size is
	// refused first. A 64 x 64 image has 64 blocks and needs at least 8 + 2 * 64 = 136 bytes.
	const int64 blocksL = int64( ( int64( wL ) + 7 ) / 8 ) * ( ( int64( hL ) + 7 ) / 8 );
	// every block takes at least its two count bytes
	if( 2 * blocksL > int64( sizeA ) - 8 ) throw ert_Error( "%s:\nplane stream cut short", decodePlaneSigG );
	// The parameters are not in the stream; the caller must give the ones used for encoding, or
	// the steps and the ellipse will not match.
	setParam( paramA );
	imageA.size( wL, hL );
	// Runs before the test for an empty image, a case it handles itself.
	ellipse( paramA, wL, hL );
	const int32 bwL = int32( ( int64( wL ) + 7 ) / 8 ), bhL = int32( ( int64( hL ) + 7 ) / 8 );
	if( bwL == 0 || bhL == 0 ) return;
	ebs_IntArr aboveL;
	aboveL.size( bwL );
	aboveL.fill( 0 );
	int32 posL = 8;
	for( int32 byL = 0; byL < bhL; byL++ )
	{
		int32 leftL = 0;
		for( int32 bxL = 0; bxL < bwL; bxL++ )
		{
			// The same formula and block order as in encodePlane; a change to one must be made in
			// the other.
			const int32 predictionL = int32( ( int64( aboveL[ bxL ] ) + leftL + 1 ) >> 1 );
			int32 usedL = 0;
			const int32 dcL = decodeBlock( predictionL, blockExpE[ byL * bwL + bxL ], imageA.pixels(), bxL, byL, wL, hL,
			                               streamA + posL, sizeA - posL, usedL );
			// Records carry no index or separator, so the position of a block is known only after
			// those before it are decoded.
			posL += usedL;
			aboveL[ bxL ] = leftL = dcL;
		}
	}
}

void vpi_JpvCoder::encode( const vpi_JpvParam& paramA, const eim_ByteImage& imageA, ebs_ByteArr& outA )
{
	// bufferE keeps the plane stream between the two stages; its content lasts until the next call
	// that uses it.
	encodePlane( paramA, imageA, bufferE );
	vpi_huffmanEncode( bufferE, outA );
}

void vpi_JpvCoder::decode( const vpi_JpvParam& paramA, const ebs_ByteArr& inA, eim_ByteImage& imageA )
{
	vpi_huffmanDecode( inA, bufferE );
	// The image takes its size from the stream, whatever size it had before.
	decodePlane( paramA, bufferE.data(), bufferE.size(), imageA );
}

void vpi_JpvCoder::encodeUV( const vpi_JpvParam& paramA, const eim_UVByteImage& imageA, ebs_ByteArr& outA )
{
	const int32 wL = imageA.width(), hL = imageA.height();
	// The interleaved pairs are split into two planes, since encodePlane works on one byte per
	// pixel.
	eim_ByteImage uL( wL, hL, true ), vL( wL, hL, true );
	for( int32 iL = 0; iL < wL * hL; iL++ )
	{
		uL.pixels()[ iL ] = imageA.pixels()[ iL ].u;
		vL.pixels()[ iL ] = imageA.pixels()[ iL ].v;
	}
	// The streams need arrays of their own: the length of the U stream must be known before the V
	// stream can be placed in bufferE.
	ebs_ByteArr uStreamL, vStreamL;
	encodePlane( paramA, uL, uStreamL );
	encodePlane( paramA, vL, vStreamL );
	bufferE.size( 4 + uStreamL.size() + vStreamL.size() );
	// The length is stored in the biased form, unlike the plain width and height in a plane: 5
	// becomes the bytes 0x85, 0x80, 0x80, 0x80. With 10 bytes of U and 12 of V, V starts at 14 and
	// the container has 26 bytes.
	vpi_storeWord( uStreamL.size(), bufferE.data(), 1 );
	for( int32 iL = 0; iL < uStreamL.size(); iL++ ) bufferE[ 4 + iL ] = uStreamL[ iL ];
	for( int32 iL = 0; iL < vStreamL.size(); iL++ ) bufferE[ 4 + uStreamL.size() + iL ] = vStreamL[ iL ];
	vpi_huffmanEncode( bufferE, outA );
}

void vpi_JpvCoder::decodeUV( const vpi_JpvParam& paramA, const ebs_ByteArr& inA, eim_UVByteImage& imageA )
{
	vpi_huffmanDecode( inA, bufferE );
	if( bufferE.size() < 4 ) throw ert_Error( "%s:\ncontainer cut short", decodeUVSigG );
	const int32 sL = vpi_loadWord( bufferE.data(), 1 );
	// Comparing with size - 4 keeps the U stream inside the container; what remains after it goes
	// to the V plane.
	if( sL < 0 || sL > bufferE.size() - 4 ) throw ert_Error( "%s:\ninvalid U plane size %i", decodeUVSigG, sL );
	eim_ByteImage uL, vL;
	// Both calls read directly from bufferE. This works because decodePlane does not touch that
	// buffer; if it did, the pointers could be left dangling.
	decodePlane( paramA, bufferE.data() + 4, sL, uL );
	decodePlane( paramA, bufferE.data() + 4 + sL, bufferE.size() - 4 - sL, vL );
	// Each plane states its own size, and the loop below reads both with one index, so they have
	// to agree.
	if( vL.width() != uL.width() || vL.height() != uL.height() )
		throw ert_Error( "%s:\nV plane %i x %i differs from U plane %i x %i", decodeUVSigG, vL.width(), vL.height(),
		                 uL.width(), uL.height() );
	imageA.size( uL.width(), uL.height() );
	for( int32 iL = 0; iL < uL.width() * uL.height(); iL++ )
	{
		imageA.pixels()[ iL ].u = uL.pixels()[ iL ];
		imageA.pixels()[ iL ].v = vL.pixels()[ iL ];
	}
}

// ---------------------------------------------------------------- vpi_JpvParam

vpi_JpvParam::vpi_JpvParam( const vpi_JpvParam& pA ) : ert_RefCounter(), ebs_Object() { operator=( pA ); }

// Copies the five values and leaves the reference counter alone, as the references held belong to
// the object and not to its values.
vpi_JpvParam& vpi_JpvParam::operator=( const vpi_JpvParam& pA )
{
	floorE = pA.floorE;
	factorE = pA.factorE;
	baseE = pA.baseE;
	radiusE = pA.radiusE;
	outDownExpE = pA.outDownExpE;
	return *this;
}

const ebs_ClassId& vpi_JpvParam::classId() const { return vpi_classId( vpi_JpvParam_ID ); }

ebs_Object& vpi_JpvParam::operator=( const ebs_Object& objectA )
{
	// The class test has to come first, since the static_cast below checks nothing at run time.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpi_JpvParam::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vpi_JpvParam& >( objectA ) );
}

bool vpi_JpvParam::operator==( const ebs_Object& objectA ) const
{
	// An object of another class is unequal, not an error. The numbers are compared exactly,
	// without a tolerance, so a NaN makes an object differ even from itself.
	if( !objectA.isKindOf( classId() ) ) return false;
	const vpi_JpvParam& pL = static_cast< const vpi_JpvParam& >( objectA );
	return pL.floorE == floorE && pL.factorE == factorE && pL.baseE == baseE && pL.radiusE == radiusE &&
	       pL.outDownExpE == outDownExpE;
}

esm_OutStream& vpi_JpvParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The base part comes first, then version 100, then the fields; read takes them in the same
	// order with the same labels, so both must change together.
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "floor =  ", floorE );
	vcf_stream::field( outA, "factor = ", factorE );
	vcf_stream::field( outA, "base =   ", baseE );
	vcf_stream::field( outA, "radius = ", radiusE );
	vcf_stream::field( outA, "out down exp = ", outDownExpE );
	return outA;
}

esm_InStream& vpi_JpvParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// The numbers are taken as they come. Steps out of range are noticed later, when
	// vpi_jpvDequantTable builds a table from them.
	vcf_stream::field( inA, "floor =", floorE );
	vcf_stream::field( inA, "factor =", factorE );
	vcf_stream::field( inA, "base =", baseE );
	vcf_stream::field( inA, "radius =", radiusE );
	vcf_stream::field( inA, "out down exp =", outDownExpE );
	return inA;
}

// ---------------------------------------------------------------- vpi_Jpv

const ebs_ClassId& vpi_Jpv::classId() const { return vpi_classId( vpi_Jpv_ID ); }

ebs_Object& vpi_Jpv::operator=( const ebs_Object& objectA )
{
	// The whole assignment is left to assignChecked, which is given this operator's signature as
	// text.
	assignChecked( objectA, "ebs_Object& vpi_Jpv::operator=( const ebs_Object& objectA ) " );
	return *this;
}
