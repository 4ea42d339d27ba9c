/*
 * Implements an 8-bit grey image held as packed rows: conversion from other images and bitmaps,
 * arithmetic, section copies, rescaling, rotation, warps and stream forms. Most methods size the
 * image first and then fill it, so those that accept the image itself as source save its pixels
 * beforehand. Several inner loops have an AVX2 form beside a plain one; both must yield identical
 * bytes, because the vector form hands its remainders to the plain one. Stored floats are mostly
 * truncated and wrap to their low 8 bits, while the interpolating warps round.
 */
#include "eim_ByteImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <cstring>
#if defined( __x86_64__ )
#include <xmmintrin.h>
#endif
#if defined( __x86_64__ ) && defined( __GNUC__ )
#include <immintrin.h>
#endif
#include "egr_Bitmap.h"
#include "ert_Functions.h"
#include "egr_Init.h"
#include "eim_ColorImages.h"
#include "eim_SegmLCByteImage.h"
#include "eim_MultiImages.h"
#include "eim_NumImages.h"
#include "eim_Init.h"
#include "eim_Resample.h"
#include "ebs_Scalars.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	inline int32 mini( int32 aA, int32 bA ) { return aA < bA ? aA : bA; }
	inline int32 maxi( int32 aA, int32 bA ) { return aA > bA ? aA : bA; }
	inline int32 clampi( int32 vA, int32 loA, int32 hiA ) { return vA < loA ? loA : ( vA > hiA ? hiA : vA ); }

	/** luminance of 8-bit red, green and blue in 16.16 */
	inline uint8 luminance( uint32 rA, uint32 gA, uint32 bA )
	{
		// The three weights add up to 65536, so equal channels come out unchanged: white gives
		// 255. Adding 32768 rounds to nearest. Pure red gives ( 19596 * 255 + 32768 ) >> 16 = 76.
		return uint8( ( 38469u * gA + 19596u * rA + 7471u * bA + 32768u ) >> 16 );
	}

	/** the luminance of pixelsA interleaved RGB pixels, pixel by pixel */
	void rgbToGreyPixels( const uint8* __restrict srcA, uint8* __restrict dstA, size_t pixelsA )
	{
		for( size_t iL = 0; iL < pixelsA; iL++ ) dstA[ iL ] = luminance( srcA[ 3 * iL ], srcA[ 3 * iL + 1 ], srcA[ 3 * iL + 2 ] );
	}

#if defined( __x86_64__ ) && defined( __GNUC__ )
	/** the byte shuffle that gathers channel cA of 16 interleaved pixels from the kA-th of their
	 *  three 16-byte loads (0x80: a byte from another load, left zero) */
	__attribute__( ( target( "avx2" ) ) ) inline __m128i channelShuffle( int32 cA, int32 kA )
	{
		alignas( 16 ) uint8 mL[ 16 ];
		for( int32 iL = 0; iL < 16; iL++ )
		{
			// Position of the wanted byte within the 48 bytes. For channel 1 and load 1, pixel 5
			// has its byte at 16 and gets index 0, while pixels 0 to 4 lie in load 0 and get 0x80.
			// Each byte is thus non-zero in at most one load, and the three can be joined with OR.
			const int32 sL = 3 * iL + cA;
			mL[ iL ] = sL / 16 == kA ? uint8( sL % 16 ) : uint8( 0x80 );
		}
		return _mm_load_si128( reinterpret_cast< const __m128i* >( mL ) );
	}

	/** the same luminance 32 pixels at a time, 16 in each 128-bit lane: the channels gathered by
	 *  byte shuffles, then per pixel 19596 r + 19235 g and 19234 g + 7471 b as two 16-bit
	 *  multiply-adds (the green weight 38469 split in two, as it does not fit a signed 16-bit
	 *  factor), plus 32768, the high 16 bits: exactly luminance(). The packs work within each
	 *  lane, which keeps the pixels in order. */
	__attribute__( ( target( "avx2" ) ) ) void rgbToGreyAvx2( const uint8* __restrict srcA, uint8* __restrict dstA, size_t pixelsA )
	{
		__m256i shuffleL[ 3 ][ 3 ];
		for( int32 cL = 0; cL < 3; cL++ )
			for( int32 kL = 0; kL < 3; kL++ ) shuffleL[ cL ][ kL ] = _mm256_broadcastsi128_si256( channelShuffle( cL, kL ) );
		// The low half of each 32-bit weight multiplies the first operand of the unpack and the
		// high half the second, so the order of red and green here must match the unpack calls
		// below.
		const __m256i rgWeightsL = _mm256_set1_epi32( ( 19235 << 16 ) | 19596 );
		const __m256i gbWeightsL = _mm256_set1_epi32( ( 7471 << 16 ) | 19234 );
		const __m256i halfL = _mm256_set1_epi32( 32768 );
		const __m256i zeroL = _mm256_setzero_si256();
		size_t iL = 0;
		for( ; iL + 32 <= pixelsA; iL += 32 )
		{
			const uint8* pL = srcA + 3 * iL;
			__m256i aL[ 3 ];
			// The low lane takes bytes 0 to 47, pixels 0 to 15, and the high lane bytes 48 to 95,
			// pixels 16 to 31. Exactly the 96 bytes of this round are read, nothing past the row
			// data.
			for( int32 kL = 0; kL < 3; kL++ )
				aL[ kL ] = _mm256_inserti128_si256( _mm256_castsi128_si256( _mm_loadu_si128( reinterpret_cast< const __m128i* >( pL + 16 * kL ) ) ),
				                                    _mm_loadu_si128( reinterpret_cast< const __m128i* >( pL + 48 + 16 * kL ) ), 1 );
			__m256i chL[ 3 ];
			for( int32 cL = 0; cL < 3; cL++ )
				chL[ cL ] = _mm256_or_si256( _mm256_or_si256( _mm256_shuffle_epi8( aL[ 0 ], shuffleL[ cL ][ 0 ] ), _mm256_shuffle_epi8( aL[ 1 ], shuffleL[ cL ][ 1 ] ) ),
				                             _mm256_shuffle_epi8( aL[ 2 ], shuffleL[ cL ][ 2 ] ) );
			__m256i wordsL[ 2 ];
			for( int32 hL = 0; hL < 2; hL++ )
			{
				const __m256i rL = hL == 0 ? _mm256_unpacklo_epi8( chL[ 0 ], zeroL ) : _mm256_unpackhi_epi8( chL[ 0 ], zeroL );
				const __m256i gL = hL == 0 ? _mm256_unpacklo_epi8( chL[ 1 ], zeroL ) : _mm256_unpackhi_epi8( chL[ 1 ], zeroL );
				const __m256i bL = hL == 0 ? _mm256_unpacklo_epi8( chL[ 2 ], zeroL ) : _mm256_unpackhi_epi8( chL[ 2 ], zeroL );
				const __m256i loL = _mm256_srli_epi32( _mm256_add_epi32( _mm256_add_epi32( _mm256_madd_epi16( _mm256_unpacklo_epi16( rL, gL ), rgWeightsL ),
				                                                                           _mm256_madd_epi16( _mm256_unpacklo_epi16( gL, bL ), gbWeightsL ) ), halfL ), 16 );
				const __m256i hiL = _mm256_srli_epi32( _mm256_add_epi32( _mm256_add_epi32( _mm256_madd_epi16( _mm256_unpackhi_epi16( rL, gL ), rgWeightsL ),
				                                                                           _mm256_madd_epi16( _mm256_unpackhi_epi16( gL, bL ), gbWeightsL ) ), halfL ), 16 );
				// The sums are at most 255 after the shift, so neither this pack nor the one to
				// bytes saturates.
				wordsL[ hL ] = _mm256_packus_epi32( loL, hiL );
			}
			_mm256_storeu_si256( reinterpret_cast< __m256i* >( dstA + iL ), _mm256_packus_epi16( wordsL[ 0 ], wordsL[ 1 ] ) );
		}
		// The last pixels, fewer than 32, follow the plain path, which gives the same values.
		rgbToGreyPixels( srcA + 3 * iL, dstA + iL, pixelsA - iL );
	}
#endif

	/** the luminance of pixelsA interleaved RGB pixels: 32 at a time on processors with AVX2,
	 *  else pixel by pixel */
	void rgbToGrey( const uint8* __restrict srcA, uint8* __restrict dstA, size_t pixelsA )
	{
#if defined( __x86_64__ ) && defined( __GNUC__ )
		if( __builtin_cpu_supports( "avx2" ) )
		{
			rgbToGreyAvx2( srcA, dstA, pixelsA );
			return;
		}
#endif
		rgbToGreyPixels( srcA, dstA, pixelsA );
	}

	/** one target row of a bilinear rescale from the horizontal blends of its two source rows:
	 *  blend1 * ayA + blend0 * ( 1 - ayA ), toward zero. The blends of bytes with weights in
	 *  [ 0, 1 ] lie in [ 0, 256 ), where the conversion to int32 equals the one to uint32 */
	void blendRowsPixels( const float* __restrict blend0A, const float* __restrict blend1A, float ayA, uint8* __restrict outA, int32 fromA, int32 widthA )
	{
		const float byL = 1.0f - ayA;
		// Blends of 10 in the upper and 20 in the lower row with weight 0.25 give 12.5, stored as
		// 12.
		for( int32 iL = fromA; iL < widthA; iL++ ) outA[ iL ] = uint8( uint32( blend1A[ iL ] * ayA + blend0A[ iL ] * byL ) );
	}

#if defined( __x86_64__ ) && defined( __GNUC__ )
	/** blendRowsPixels 32 pixels at a time: the same float multiplies and addition in each lane,
	 *  truncated, then packed to bytes (the values fit both saturating packs unchanged) */
	__attribute__( ( target( "avx2" ) ) ) inline __m256i blendEight( const float* blend0A, const float* blend1A, __m256 ayA, __m256 byA )
	{
		return _mm256_cvttps_epi32( _mm256_add_ps( _mm256_mul_ps( _mm256_loadu_ps( blend1A ), ayA ), _mm256_mul_ps( _mm256_loadu_ps( blend0A ), byA ) ) );
	}

	__attribute__( ( target( "avx2" ) ) ) void blendRowsAvx2( const float* __restrict blend0A, const float* __restrict blend1A, float ayA, uint8* __restrict outA, int32 widthA )
	{
		const __m256 ayL = _mm256_set1_ps( ayA ), byL = _mm256_set1_ps( 1.0f - ayA );
		int32 iL = 0;
		for( ; iL + 32 <= widthA; iL += 32 )
		{
			// Packing leaves the pixels in groups of four, 0-3, 8-11, 16-19, 24-27 in the low half
			// and 4-7, 12-15, 20-23, 28-31 in the high half. The index list 0, 4, 1, 5, 2, 6, 3, 7
			// below interleaves the two halves back into ascending order.
			const __m256i loL = _mm256_packs_epi32( blendEight( blend0A + iL, blend1A + iL, ayL, byL ), blendEight( blend0A + iL + 8, blend1A + iL + 8, ayL, byL ) );
			const __m256i hiL = _mm256_packs_epi32( blendEight( blend0A + iL + 16, blend1A + iL + 16, ayL, byL ), blendEight( blend0A + iL + 24, blend1A + iL + 24, ayL, byL ) );
			// the packs work within 128-bit halves: each four pixels' bytes come back in order
			const __m256i bytesL = _mm256_permutevar8x32_epi32( _mm256_packus_epi16( loL, hiL ), _mm256_setr_epi32( 0, 4, 1, 5, 2, 6, 3, 7 ) );
			_mm256_storeu_si256( reinterpret_cast< __m256i* >( outA + iL ), bytesL );
		}
		blendRowsPixels( blend0A, blend1A, ayA, outA, iL, widthA );
	}

#endif

	// Determined once when the program starts. rescale reads it both to build the column batches
	// and to choose the row functions, so the two decisions cannot disagree.
	const bool useAvx2G =
#if defined( __x86_64__ ) && defined( __GNUC__ )
		__builtin_cpu_supports( "avx2" );
#else
		false;
#endif

	void blendRows( const float* __restrict blend0A, const float* __restrict blend1A, float ayA, uint8* __restrict outA, int32 widthA )
	{
#if defined( __x86_64__ ) && defined( __GNUC__ )
		if( useAvx2G ) return blendRowsAvx2( blend0A, blend1A, ayA, outA, widthA );
#endif
		blendRowsPixels( blend0A, blend1A, ayA, outA, 0, widthA );
	}

	/** the horizontal blends of one source row of widthA bytes at the columns' samples:
	 *  ( 1 - a ) p0 + a p1, the row's bytes first converted to float once each (the
	 *  conversions are exact, and the columns of an enlargement sample each byte many times) */
	void blendColumns( const uint8* __restrict rowA, int32 rowWidthA, const int32* __restrict i0A, const int32* __restrict i1A,
					   const float* __restrict aA, const float* __restrict bA, float* __restrict valuesA, float* __restrict outA, int32 widthA )
	{
		// valuesA is scratch space of at least rowWidthA floats and is overwritten for each source
		// row.
		for( int32 iL = 0; iL < rowWidthA; iL++ ) valuesA[ iL ] = float( rowA[ iL ] );
		for( int32 iL = 0; iL < widthA; iL++ ) outA[ iL ] = bA[ iL ] * valuesA[ i0A[ iL ] ] + aA[ iL ] * valuesA[ i1A[ iL ] ];
	}

	/** The columns of a rescale in batches of eight for blendColumnsAvx2: per batch the first
	 *  source index it reads, the way it reads its values (from one 8-float window at that
	 *  index, from two such windows one after the other, or column by column where the batch
	 *  spans more than 16 source columns) and the columns' two indices relative to the first.
	 *  A rescale's steps stay below two source columns (it halves before), so eight columns
	 *  span at most 16. */
	struct ColumnBatches
	{
		enum Kind : int32 { ONE_WINDOW, TWO_WINDOWS, BY_COLUMN };
		// first and kind have one entry per batch, index0 and index1 eight.
		std::vector< int32 > first, kind, index0, index1;

		ColumnBatches( const int32* i0A, const int32* i1A, int32 widthA )
		{
			// Just whole batches are described; blendColumnsAvx2 finishes the last widthA % 8
			// columns by itself. A width of 0 gives no batches, which is how rescale skips this
			// work without AVX2.
			const size_t nL = size_t( widthA / 8 );
			first.resize( nL );
			kind.resize( nL );
			index0.resize( 8 * nL );
			index1.resize( 8 * nL );
			for( size_t bL = 0; bL < nL; bL++ )
			{
				const int32* b0L = i0A + 8 * bL;
				const int32* b1L = i1A + 8 * bL;
				// The lowest and highest source column of the batch are searched over both index
				// lists, without assuming that they ascend.
				int32 loL = b0L[ 0 ], hiL = b1L[ 0 ];
				for( int32 kL = 0; kL < 8; kL++ )
				{
					loL = mini( loL, mini( b0L[ kL ], b1L[ kL ] ) );
					hiL = maxi( hiL, maxi( b0L[ kL ], b1L[ kL ] ) );
				}
				// A window covers eight neighbouring floats, so the spread must stay below 8 for
				// one and below 16 for two. Columns 10 to 17 differ by 7 and fit one window; 10 to
				// 24 differ by 14 and need two.
				kind[ bL ] = hiL - loL < 8 ? ONE_WINDOW : ( hiL - loL < 16 ? TWO_WINDOWS : BY_COLUMN );
				first[ bL ] = loL;
				for( int32 kL = 0; kL < 8; kL++ )
				{
					index0[ 8 * bL + size_t( kL ) ] = b0L[ kL ] - first[ bL ];
					index1[ 8 * bL + size_t( kL ) ] = b1L[ kL ] - first[ bL ];
				}
			}
		}
	};

#if defined( __x86_64__ ) && defined( __GNUC__ )
	/** the values at indicesA (each below 16) of the 16 floats from pA on */
	__attribute__( ( target( "avx2" ) ) ) inline __m256 fromTwoWindows( const float* pA, __m256i indicesA )
	{
		// The permutation looks at the low three bits of an index only, so index 11 fetches
		// element 3 from both windows; its bit 3 is set, and the blend keeps the one from the
		// second window.
		const __m256 loL = _mm256_permutevar8x32_ps( _mm256_loadu_ps( pA ), indicesA );
		const __m256 hiL = _mm256_permutevar8x32_ps( _mm256_loadu_ps( pA + 8 ), indicesA );
		// bit 3 of an index, moved to the sign bit, picks the second window
		return _mm256_blendv_ps( loL, hiL, _mm256_castsi256_ps( _mm256_slli_epi32( indicesA, 28 ) ) );
	}

	/** blendColumns eight columns at a time: the same float multiplies and addition in each
	 *  lane. valuesA has room for 16 floats past the row's last. */
	__attribute__( ( target( "avx2" ) ) ) void blendColumnsAvx2( const uint8* __restrict rowA, int32 rowWidthA, const ColumnBatches& batchesA,
	                                                              const int32* __restrict i0A, const int32* __restrict i1A,
	                                                              const float* __restrict aA, const float* __restrict bA,
	                                                              float* __restrict valuesA, float* __restrict outA, int32 widthA )
	{
		int32 iL = 0;
		// Eight bytes are loaded per round, and the row's last few are converted singly so that
		// the source is not read past its end.
		for( ; iL + 8 <= rowWidthA; iL += 8 )
			_mm256_storeu_ps( valuesA + iL, _mm256_cvtepi32_ps( _mm256_cvtepu8_epi32( _mm_loadl_epi64( reinterpret_cast< const __m128i* >( rowA + iL ) ) ) ) );
		for( ; iL < rowWidthA; iL++ ) valuesA[ iL ] = float( rowA[ iL ] );
		const size_t nL = batchesA.first.size();
		for( size_t bL = 0; bL < nL; bL++ )
		{
			const __m256i j0L = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( batchesA.index0.data() + 8 * bL ) );
			const __m256i j1L = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( batchesA.index1.data() + 8 * bL ) );
			// A window starting near the end of the row runs into the spare floats behind it. No
			// index points there, as indices come from real columns, but the memory must exist.
			const float* pL = valuesA + batchesA.first[ bL ];
			const size_t cL = 8 * bL;
			__m256 v0L, v1L;
			if( batchesA.kind[ bL ] == ColumnBatches::ONE_WINDOW )
			{
				const __m256 wL = _mm256_loadu_ps( pL );
				v0L = _mm256_permutevar8x32_ps( wL, j0L );
				v1L = _mm256_permutevar8x32_ps( wL, j1L );
			}
			else if( batchesA.kind[ bL ] == ColumnBatches::TWO_WINDOWS )
			{
				v0L = fromTwoWindows( pL, j0L );
				v1L = fromTwoWindows( pL, j1L );
			}
			else
			{
				// Too wide for two windows: the batch is computed column by column from the
				// absolute indices with the same formula.
				for( size_t kL = cL; kL < cL + 8; kL++ ) outA[ kL ] = bA[ kL ] * valuesA[ i0A[ kL ] ] + aA[ kL ] * valuesA[ i1A[ kL ] ];
				continue;
			}
			_mm256_storeu_ps( outA + cL, _mm256_add_ps( _mm256_mul_ps( _mm256_loadu_ps( bA + cL ), v0L ), _mm256_mul_ps( _mm256_loadu_ps( aA + cL ), v1L ) ) );
		}
		// Columns after the last whole batch.
		for( int32 cL = int32( 8 * nL ); cL < widthA; cL++ ) outA[ cL ] = bA[ cL ] * valuesA[ i0A[ cL ] ] + aA[ cL ] * valuesA[ i1A[ cL ] ];
	}
#endif

	/** a float stored in 8 bits: toward zero into uint32 (negative and NaN 0, beyond the range the largest), low 8 bits */
	inline uint8 truncated( float vA )
	{
		// The negated test sends NaN to 0 along with zero and negative values. Further down 300.7
		// becomes 300 and keeps its low 8 bits, 44.
		if( !( vA > 0.0f ) ) return 0;
		// This is 2 to the 32nd, the first float that no longer fits a uint32; converting it would
		// be undefined.
		if( vA >= 4294967296.0f ) return 0xFF;
		return uint8( uint32( vA ) );
	}

	/** the byte of a numeric image's pixel: floats truncated, complex values by their magnitude, integers by their low 8 bits */
	uint8 numericByte( const eim_Image& imageA, int32 indexA )
	{
		// Meant for the types 2, 3, 10 and 11. The default branch casts without a check, so a
		// caller has to make sure that any other type has been turned away.
		switch( imageA.type() )
		{
			case 2: return truncated( static_cast< const eim_FloatImage& >( imageA ).data()[ indexA ] );
			case 3: return truncated( static_cast< const eim_ComplexImage& >( imageA ).data()[ indexA ].abs() );
			case 10: return uint8( static_cast< const eim_IntImage& >( imageA ).data()[ indexA ] );
			default: return uint8( static_cast< const eim_ShortImage& >( imageA ).data()[ indexA ] );
		}
	}

	const char* const compressionNamesG[ 3 ] = { nullptr, "eim_UNCOMPRESSED", "eim_4x4_PATCH" };

	/** the worst case of one coded patch: two header bytes and sixteen full bytes */
	const int32 MAX_PATCH_BYTES = 18;
}

// ---------------------------------------------------------------------------
// compression types

constexpr ebs_EnumNames< eim_CompressionType > ebs_EnumText< eim_CompressionType >::namesS( compressionNamesG, 0,
	"const ebs_String& operator>>( const ebs_String& stringA, eim_CompressionType& compressionTypeA ): could not parse '%s'",
	"ebs_String& operator<<( ebs_String& stringA, eim_CompressionType compressionTypeA ): undefined compression type" );

ebs_String eim_compressionTypeName( eim_CompressionType compressionTypeA ) { return ebs_enumName( compressionTypeA ); }

// ---------------------------------------------------------------------------

eim_ByteImage::eim_ByteImage() : compressionTypeE( eim_4x4_PATCH )
{
}

// The copy starts with a reference count of its own and takes pixels, size and compression type
// through the assignment.
eim_ByteImage::eim_ByteImage( const eim_ByteImage& imageA )
	: ert_RefCounter(), eim_TmplImage< uint8 >(), eim_Image(), compressionTypeE( eim_4x4_PATCH )
{
	operator=( static_cast< const eim_Image& >( imageA ) );
}

eim_ByteImage::eim_ByteImage( const eim_Image& imageA ) : compressionTypeE( eim_4x4_PATCH )
{
	operator=( imageA );
}

eim_ByteImage::eim_ByteImage( int32 widthA, int32 heightA, bool shrinkA ) : compressionTypeE( eim_4x4_PATCH )
{
	size( widthA, heightA );
	exactFitE = shrinkA;
}

eim_ByteImage::~eim_ByteImage()
{
}

const ebs_ClassId& eim_ByteImage::classId() const
{
	return eim_cid( eim_ByteImage_ID );
}

void eim_ByteImage::size( int32 widthA, int32 heightA )
{
	sizePixels( widthA, heightA, "void eim_ByteImage::size( int32 widthA, int32 heightA )" );
}

// The extents are reset with the array, since the other methods derive row offsets and loop limits
// from them.
void eim_ByteImage::clear()
{
	ert_TmplArr< uint8 >::clear();
	widthE = 0;
	heightE = 0;
}

void eim_ByteImage::fill( uint8 valueA )
{
	// An empty image may have no storage, so memset is not called for it.
	if( sizeE > 0 ) memset( dataE, valueA, size_t( sizeE ) );
}

// Converts by source type: bytes are copied together with their compression type, RGB becomes
// luminance, a type 9 image gives its yImage, and numeric types go through numericByte. An unknown
// type throws before this image is resized and leaves it as it was.
eim_Image& eim_ByteImage::operator=( const eim_Image& imageA )
{
	if( &imageA == this ) return *this;
	switch( imageA.type() )
	{
		case 1:
		{
			const eim_ByteImage& srcL = dynamic_cast< const eim_ByteImage& >( imageA );
			compressionTypeE = srcL.compressionTypeE;
			size( srcL.widthE, srcL.heightE );
			if( sizeE > 0 ) memcpy( dataE, srcL.dataE, size_t( sizeE ) );
			return *this;
		}
		case 6:
		{
			const eim_RGBByteImage& srcL = dynamic_cast< const eim_RGBByteImage& >( imageA );
			size( srcL.widthE, srcL.heightE );
			static_assert( sizeof( ebs_RGBByte ) == 3, "RGB pixels are three packed bytes" );
			// The pixels are read as a plain byte sequence, which the assertion above on the pixel
			// size makes possible.
			if( sizeE > 0 ) rgbToGrey( reinterpret_cast< const uint8* >( srcL.data() ), dataE, size_t( sizeE ) );
			return *this;
		}
		case 9:
			return operator=( static_cast< const eim_Image& >( dynamic_cast< const eim_SegmLCByteImage& >( imageA ).yImage() ) );
		case 2: case 3: case 10: case 11:
		{
			size( imageA.width(), imageA.height() );
			for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = numericByte( imageA, iL );
			return *this;
		}
		default:
			throw ert_Error( "eim_Image& eim_ByteImage::operator=( const eim_Image& imageA ): attempt to copy an unknown type" );
	}
}

// Sorts the object by its class: an image goes to the image assignment, a pre-image writes its
// byte image into this one, and a bitmap object is imported. Anything else throws.
ebs_Object& eim_ByteImage::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( eim_cid( eim_Image_ID ) ) ) return operator=( dynamic_cast< const eim_Image& >( objectA ) );
	if( objectA.isKindOf( eim_cid( eim_PreImage_ID ) ) )
	{
		dynamic_cast< const eim_PreImage& >( objectA ).getByteImage( *this );
		return *this;
	}
	if( objectA.isKindOf( ebs_classId( egr_BitmapObj_ID ) ) )
	{
		importBitmap( dynamic_cast< const egr_BitmapObj& >( objectA ) );
		return *this;
	}
	throw ert_Error( "%s:\ncannot convert %s into %s", "ebs_Object& eim_ByteImage::operator=( const ebs_Object& objectA )",
	                 objectA.classId().nameE, "eim_ByteImage" );
}

// Size and pixels decide, after the base comparison; the compression type is not compared here.
// Two empty images of the same size are equal without touching their storage.
bool eim_ByteImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) ) return false;
	const eim_ByteImage& oL = dynamic_cast< const eim_ByteImage& >( imageA );
	if( oL.widthE != widthE || oL.heightE != heightE ) return false;
	return sizeE == 0 || memcmp( dataE, oL.dataE, size_t( sizeE ) ) == 0;
}

namespace
{
	enum ArithOp { ADD, SUB, MUL };

	// Shared body of the three operators. Both images must have the same size, and byte, float and
	// integer operands are accepted. Results wrap to 8 bits: 200 + 100 gives 44, 10 - 20 gives 246
	// and 20 * 20 gives 144.
	eim_Image& arithmetic( eim_ByteImage& thisA, const eim_Image& imageA, ArithOp opA )
	{
		static const char* const sigsL[ 3 ] =
		{
			"eim_Image& eim_ByteImage::operator+=( const eim_Image& imageA )",
			"eim_Image& eim_ByteImage::operator-=( const eim_Image& imageA )",
			"eim_Image& eim_ByteImage::operator*=( const eim_Image& imageA )",
		};
		static const char* const verbsL[ 3 ] = { "add", "subtract", "multiply with" };
		if( imageA.width() != thisA.widthE || imageA.height() != thisA.heightE )
			throw ert_RangeError( "%s: sizes do not fit", sigsL[ opA ] );
		int32 typeL = imageA.type();
		if( typeL != 1 && typeL != 2 && typeL != 10 )
			throw ert_Error( "%s: attempt to %s an unknown type", sigsL[ opA ], verbsL[ opA ] );
		uint8* pL = thisA.data();
		int32 nL = thisA.size();
		for( int32 iL = 0; iL < nL; iL++ )
		{
			uint32 aL = pL[ iL ];
			// A product with a float image is formed in float and truncated afterwards, so 100 *
			// 1.5 gives 150. Truncating the factor first, as addition and subtraction do, would
			// give 100.
			if( typeL == 2 && opA == MUL )
			{
				pL[ iL ] = truncated( float( aL ) * static_cast< const eim_FloatImage& >( imageA ).data()[ iL ] );
				continue;
			}
			// Both operands are read before the pixel is written, so an image can be combined with
			// itself.
			uint32 bL = typeL == 1 ? static_cast< const eim_ByteImage& >( imageA ).data()[ iL ] : numericByte( imageA, iL );
			pL[ iL ] = uint8( opA == ADD ? aL + bL : opA == SUB ? aL - bL : aL * bL );
		}
		return thisA;
	}
}

eim_Image& eim_ByteImage::operator+=( const eim_Image& imageA ) { return arithmetic( *this, imageA, ADD ); }
eim_Image& eim_ByteImage::operator-=( const eim_Image& imageA ) { return arithmetic( *this, imageA, SUB ); }
eim_Image& eim_ByteImage::operator*=( const eim_Image& imageA ) { return arithmetic( *this, imageA, MUL ); }

// ---------------------------------------------------------------------------
// bitmaps

void eim_ByteImage::importBitmap( const egr_Bitmap& bitmapA )
{
	// An unsupported pixel type throws before size is called, so the image keeps its pixels in
	// that case.
	egr_PixelType typeL = bitmapA.pixelType();
	if( !egr_isPixelType( typeL ) )
		throw ert_NotImplementedError( "void eim_ByteImage::importBitmap( const egr_Bitmap& bitmapA ): import of bitmaps of pixel type '%i' is not implemented",
		                               int32( typeL ) );
	size( bitmapA.width(), bitmapA.height() );
	for( int32 yL = 0; yL < heightE; yL++ )
	{
		uint8* dL = dataE + int64( yL ) * widthE;
		if( typeL == egr_BYTE_GRAY )
		{
			// Copied row by row through line, because a bitmap's rows can be padded while this
			// image's are packed.
			if( widthE > 0 ) memcpy( dL, bitmapA.line( yL ), size_t( widthE ) );
			continue;
		}
		for( int32 xL = 0; xL < widthE; xL++ )
		{
			uint32 pL = bitmapA.pixel( xL, yL );
			switch( typeL )
			{
				case egr_BIT_MASK: dL[ xL ] = pL != 0 ? 255 : 0; break;
				// Each 5-bit channel is moved to the top of a byte, with the low bits left zero,
				// so full white becomes 248 rather than 255. In the 565 form below green has 6
				// bits and reaches 252.
				case egr_SHORT_555_RGB: dL[ xL ] = luminance( ( pL & 0x7C00 ) >> 7, ( pL & 0x3E0 ) >> 2, ( pL & 0x1F ) << 3 ); break;
				case egr_SHORT_565_RGB: dL[ xL ] = luminance( ( pL & 0xF800 ) >> 8, ( pL & 0x7E0 ) >> 3, ( pL & 0x1F ) << 3 ); break;
				default: dL[ xL ] = luminance( ( pL >> 16 ) & 255, ( pL >> 8 ) & 255, pL & 255 ); break;
			}
		}
	}
}

// Fills bitmapA in the pixel type it already has. A bitmap of the right size with data is reused;
// otherwise it is created anew with its present row alignment.
egr_Bitmap& eim_ByteImage::convertTo( egr_Bitmap& bitmapA ) const
{
	egr_PixelType typeL = bitmapA.pixelType();
	if( !egr_isPixelType( typeL ) )
		throw ert_NotImplementedError( "egr_Bitmap& eim_ByteImage::convertTo( egr_Bitmap& bitmapA ) const: export of image to pixeltype '%i' is not implemented",
		                               int32( typeL ) );
	if( bitmapA.width() != widthE || bitmapA.height() != heightE || bitmapA.data() == nullptr )
		bitmapA.create( typeL, widthE, heightE, bitmapA.alignExp() );
	for( int32 yL = 0; yL < heightE; yL++ )
	{
		const uint8* sL = dataE + int64( yL ) * widthE;
		if( typeL == egr_BYTE_GRAY )
		{
			if( widthE > 0 ) memcpy( bitmapA.line( yL ), sL, size_t( widthE ) );
			continue;
		}
		for( int32 xL = 0; xL < widthE; xL++ )
		{
			uint32 pL = sL[ xL ], vL;
			switch( typeL )
			{
				case egr_BIT_MASK: vL = pL != 0 ? 1 : 0; break;
				// The top five bits of the grey go into all three channels: 200 gives 25 in each.
				// The 565 form below keeps six bits for green.
				case egr_SHORT_555_RGB: vL = ( ( pL & 0xF8 ) << 7 ) | ( ( pL & 0xF8 ) << 2 ) | ( pL >> 3 ); break;
				case egr_SHORT_565_RGB: vL = ( ( pL & 0xF8 ) << 8 ) | ( ( pL & 0xFC ) << 3 ) | ( pL >> 3 ); break;
				case egr_LONG_RGB: vL = pL * 0x010101; break;
				// The remaining type has a fourth byte, which is set to 255.
				default: vL = 0xFF000000 | ( pL * 0x010101 ); break;
			}
			bitmapA.pixel( xL, yL, vL );
		}
	}
	return bitmapA;
}

void eim_ByteImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	if( sizeE == 0 ) return;
	egr_Bitmap bitmapL;
	// The bitmap works directly on this image's pixels, hence the const_cast, and is needed just
	// for the drawing call.
	bitmapL.attach( const_cast< uint8* >( dataE ), egr_BYTE_GRAY, widthE, heightE, 0 );
	graphicsA.drawBitmap( xA, yA, widthE, heightE, bitmapL, 0, 0, widthE, heightE );
}

void eim_ByteImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const
{
	if( sizeE == 0 ) return;
	// The image is scaled into a temporary first, which is then painted at its own size. A target
	// width or height of 0 leaves the temporary empty, and nothing is drawn.
	eim_ByteImage tmpL;
	tmpL.rescale( *this, widthA, heightA );
	tmpL.paint( graphicsA, xA, yA );
}

// ---------------------------------------------------------------------------
// section copies and scaling

void eim_ByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA )
{
	// Source and target areas may overlap within one image, and rows written early would be read
	// again later; the copy prevents this.
	if( &imageA == this )
	{
		eim_ByteImage copyL( *this );
		copy( xA, yA, copyL, sectionA );
		return;
	}
	if( imageA.type() == 2 )
	{
		// a float source: the truncated values, edges replicated the same way
		eim_ByteImage bytesL;
		bytesL.size( imageA.width(), imageA.height() );
		for( int32 iL = 0; iL < bytesL.sizeE; iL++ ) bytesL.dataE[ iL ] = numericByte( imageA, iL );
		copy( xA, yA, bytesL, sectionA );
		return;
	}
	if( imageA.type() != 1 )
		throw ert_NotImplementedError( "void eim_ByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ): cannot copy from '%s'",
		                               imageA.classId().nameE );
	const eim_ByteImage& srcL = dynamic_cast< const eim_ByteImage& >( imageA );
	// Offset from source to target coordinates. With xA = 5 and a section starting at column 2 it
	// is 3, so source column 2 lands in column 5.
	int32 dxL = xA - sectionA.vecMin.x, dyL = yA - sectionA.vecMin.y;
	ets_IntRect targetL( sectionA.vecMin.x + dxL, sectionA.vecMin.y + dyL, sectionA.vecMax.x + dxL, sectionA.vecMax.y + dyL );
	// The section is clipped against this image but not against the source; where it reaches
	// beyond the source, border pixels are repeated.
	targetL = targetL.intersection( ets_IntRect( 0, 0, widthE, heightE ) );
	if( targetL.width() <= 0 || targetL.height() <= 0 ) return;
	if( srcL.widthE <= 0 || srcL.heightE <= 0 ) return; // nothing to replicate
	for( int32 tyL = targetL.vecMin.y; tyL < targetL.vecMax.y; tyL++ )
	{
		// Target rows above or below the source repeat its first or last row.
		int32 syL = clampi( tyL - dyL, 0, srcL.heightE - 1 );
		const uint8* sRowL = srcL.dataE + int64( syL ) * srcL.widthE;
		uint8* dRowL = dataE + int64( tyL ) * widthE;
		// the columns left of the source repeat its first pixel, those right of it its last
		const int64 x0L = targetL.vecMin.x, x1L = targetL.vecMax.x;
		// Splits the row into a left fill, a copied part and a right fill. With an offset of 3, a
		// source 4 wide and target columns 0 to 9, columns 0 to 2 repeat the first pixel, 3 to 6
		// are copied and 7 to 9 repeat the last. The clamping keeps x0L <= inL <= outL <= x1L even
		// if the source lies wholly to one side.
		const int64 inL = std::min( std::max( int64( dxL ), x0L ), x1L );
		const int64 outL = std::min( std::max( int64( dxL ) + srcL.widthE, inL ), x1L );
		if( inL > x0L ) std::memset( dRowL + x0L, sRowL[ 0 ], size_t( inL - x0L ) );
		if( outL > inL ) std::memcpy( dRowL + inL, sRowL + ( inL - dxL ), size_t( outL - inL ) );
		if( x1L > outL ) std::memset( dRowL + outL, sRowL[ srcL.widthE - 1 ], size_t( x1L - outL ) );
	}
}

void eim_ByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA )
{
	copy( xA, yA, imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ) );
}

// Makes this image exactly the section, then copies it to the origin. The image itself is refused
// as source, since resizing comes first and would lose the pixels. The type is checked before that
// as well.
void eim_ByteImage::copy( const eim_Image& imageA, const ets_IntRect& sectionA )
{
	if( &imageA == this )
		throw ert_Error( "void eim_ByteImage::copy( const eim_Image& imageA, const ets_IntRect& sectionA ): destination and source is the same image" );
	if( imageA.type() != 1 && imageA.type() != 2 )
		throw ert_NotImplementedError( "void eim_ByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA ): cannot copy from '%s'",
		                               imageA.classId().nameE );
	size( sectionA.width(), sectionA.height() );
	copy( 0, 0, imageA, sectionA );
}

namespace
{
	// The averages run in whole blocks of 16 with unaliased pointers, which the
	// compiler turns into vector code; the rest pixel by pixel.

	/** dA[ x ] = the rounded-up mean of sA[ 2x ] and sA[ 2x + 1 ] */
	void averagePairs( const uint8* __restrict sA, uint8* __restrict dA, int32 nA )
	{
		int32 xL = 0;
		for( ; xL + 16 <= nA; xL += 16 )
			for( int32 kL = 0; kL < 16; kL++ ) dA[ xL + kL ] = uint8( ( sA[ 2 * ( xL + kL ) ] + sA[ 2 * ( xL + kL ) + 1 ] + 1 ) >> 1 );
		for( ; xL < nA; xL++ ) dA[ xL ] = uint8( ( sA[ 2 * xL ] + sA[ 2 * xL + 1 ] + 1 ) >> 1 );
	}

	/** dA[ x ] = the rounded-up mean of aA[ x ] and bA[ x ] */
	void averageRows( const uint8* __restrict aA, const uint8* __restrict bA, uint8* __restrict dA, int32 nA )
	{
		int32 xL = 0;
		for( ; xL + 16 <= nA; xL += 16 )
			for( int32 kL = 0; kL < 16; kL++ ) dA[ xL + kL ] = uint8( ( aA[ xL + kL ] + bA[ xL + kL ] + 1 ) >> 1 );
		for( ; xL < nA; xL++ ) dA[ xL ] = uint8( ( aA[ xL ] + bA[ xL ] + 1 ) >> 1 );
	}

	/** one halving step across the rows (pixel pairs of a row) into dstA */
	void halveWidth( const eim_ByteImage& srcA, eim_ByteImage& dstA )
	{
		// Integer division drops the last column of an odd width: 7 columns become 3.
		int32 wL = srcA.width() / 2, hL = srcA.height();
		dstA.size( wL, hL );
		for( int32 yL = 0; yL < hL; yL++ )
		{
			const uint8* sL = srcA.data() + int64( yL ) * srcA.width();
			uint8* dL = dstA.data() + int64( yL ) * wL;
			averagePairs( sL, dL, wL );
		}
	}

	/** one halving step across the columns (pairs of rows) into dstA */
	void halveHeight( const eim_ByteImage& srcA, eim_ByteImage& dstA )
	{
		// As with the width, the last row of an odd height is dropped.
		int32 wL = srcA.width(), hL = srcA.height() / 2;
		dstA.size( wL, hL );
		for( int32 yL = 0; yL < hL; yL++ )
		{
			const uint8* s0L = srcA.data() + int64( 2 * yL ) * wL;
			const uint8* s1L = s0L + wL;
			uint8* dL = dstA.data() + int64( yL ) * wL;
			averageRows( s0L, s1L, dL, wL );
		}
	}

}

ets_IntRect eim_ByteImage::rescale( const eim_Image& imageA, int32 widthA, int32 heightA )
{
	return rescale( imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ), widthA, heightA );
}

// Scales in two stages: halvings with averaging while the source is larger than the target, then
// bilinear interpolation. The rectangle returned is the section, with its right and lower ends
// reduced by what the halvings report. An empty section yields a zeroed image of the target size,
// and a target without pixels an empty one.
ets_IntRect eim_ByteImage::rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA )
{
	ets_IntRect resultL( sectionA );
	if( sectionA.isEmpty() )
	{
		size( widthA, heightA );
		fill( 0 );
		return resultL;
	}
	if( widthA == 0 || heightA == 0 )
	{
		size( 0, 0 );
		return resultL;
	}
	// The work image is a member and is kept between calls, so repeated rescaling can reuse it.
	if( workImageE.isNull() || workImageE->type() != 1 ) workImageE.create( eim_ImageType( 1 ) );
	eim_ByteImage& workL = static_cast< eim_ByteImage& >( *workImageE );
	// From here on the pixels come from the work image, which is why imageA may be this very image
	// although it is resized below.
	workL.copy( imageA, sectionA ); // byte and float sources; others are refused here

	if( sectionA.width() > widthA ) resultL.vecMax.x -= eim_halveAlternating( *this, workL, widthA, true, halveWidth );
	if( sectionA.height() > heightA ) resultL.vecMax.y -= eim_halveAlternating( *this, workL, heightA, false, halveHeight );
	// When the size already fits after the halvings, the pixels are taken over without
	// interpolation.
	if( workL.widthE == widthA && workL.heightE == heightA )
	{
		compressionTypeE = workL.compressionTypeE;
		size( widthA, heightA );
		memcpy( dataE, workL.dataE, size_t( sizeE ) );
		return resultL;
	}

	int32 wL = workL.widthE, hL = workL.heightE;
	size( widthA, heightA );
	// The horizontal blends of a source row are the same for every target row that samples
	// it: each is found once and kept while the target rows still sample it (the same float
	// operations in the same order as blending per pixel).
	const uint8* __restrict srcL = workL.dataE;
	uint8* __restrict dstL = dataE;
	// One entry per target column and row: the two source indices i0 and i1 and the weight a of
	// the second.
	const std::vector< eim_AxisSample > columnsL = eim_axisSamples( widthA, wL ), rowsL = eim_axisSamples( heightA, hL );
	// the blends of two rows, the columns' weights and their complements, a source row in float
	std::vector< float > blendsL( 4 * size_t( widthA ) + size_t( wL ) + 16 );
	std::vector< int32 > indicesL( 2 * size_t( widthA ) );
	// One allocation is cut into four arrays of widthA floats and the float row of wL. The 16
	// extra floats at its end are those that the AVX2 windows may read past the row, so the float
	// row has to stay last.
	float* blend0L = blendsL.data();
	float* blend1L = blend0L + widthA;
	float* weightsL = blend1L + widthA;
	float* complementsL = weightsL + widthA;
	float* valuesL = complementsL + widthA;
	int32* i0L = indicesL.data();
	int32* i1L = i0L + widthA;
	for( int32 iL = 0; iL < widthA; iL++ )
	{
		i0L[ iL ] = columnsL[ size_t( iL ) ].i0;
		i1L[ iL ] = columnsL[ size_t( iL ) ].i1;
		weightsL[ iL ] = columnsL[ size_t( iL ) ].a;
		complementsL[ iL ] = 1.0f - columnsL[ size_t( iL ) ].a;
	}
	// Source rows currently held in blend0L and blend1L; -1 matches no row, so the first target
	// row computes both.
	int32 row0L = -1, row1L = -1;
#if defined( __x86_64__ ) && defined( __GNUC__ )
	const ColumnBatches batchesL( i0L, i1L, useAvx2G ? widthA : 0 );
	auto blendRow = [ & ]( int32 yA, float* outA )
	{
		if( useAvx2G ) blendColumnsAvx2( srcL + int64( yA ) * wL, wL, batchesL, i0L, i1L, weightsL, complementsL, valuesL, outA, widthA );
		else blendColumns( srcL + int64( yA ) * wL, wL, i0L, i1L, weightsL, complementsL, valuesL, outA, widthA );
	};
#else
	auto blendRow = [ & ]( int32 yA, float* outA ) { blendColumns( srcL + int64( yA ) * wL, wL, i0L, i1L, weightsL, complementsL, valuesL, outA, widthA ); };
#endif
	for( int32 jL = 0; jL < heightA; jL++ )
	{
		const eim_AxisSample& sL = rowsL[ size_t( jL ) ];
		if( sL.i0 != row0L )
		{
			// Going down, the lower source row of one target row often becomes the upper of the
			// next. After sampling rows 3 and 4, a target row on 4 and 5 swaps the buffers and
			// computes row 5 alone. The row numbers have to be swapped along with the pointers, or
			// a stale blend would be used.
			if( sL.i0 == row1L )
			{
				std::swap( blend0L, blend1L );
				std::swap( row0L, row1L );
			}
			else
			{
				blendRow( sL.i0, blend0L );
				row0L = sL.i0;
			}
		}
		if( sL.i1 != row1L )
		{
			blendRow( sL.i1, blend1L );
			row1L = sL.i1;
		}
		const float ayL = sL.a;
		uint8* outL = dstL + int64( jL ) * widthA;
		blendRows( blend0L, blend1L, ayL, outL, widthA );
	}
	return resultL;
}

// Swaps each row's ends inwards; the middle column of an odd width stays in place.
void eim_ByteImage::mirrorX()
{
	for( int32 yL = 0; yL < heightE; yL++ )
	{
		uint8* rL = dataE + int64( yL ) * widthE;
		for( int32 xL = 0; xL < widthE / 2; xL++ ) std::swap( rL[ xL ], rL[ widthE - 1 - xL ] );
	}
}

// Swaps whole rows from the outside in; the middle row of an odd height stays in place.
void eim_ByteImage::mirrorY()
{
	for( int32 yL = 0; yL < heightE / 2; yL++ )
	{
		uint8* aL = dataE + int64( yL ) * widthE;
		uint8* bL = dataE + int64( heightE - 1 - yL ) * widthE;
		for( int32 xL = 0; xL < widthE; xL++ ) std::swap( aL[ xL ], bL[ xL ] );
	}
}

// ---------------------------------------------------------------------------
// rotation and warps

void eim_ByteImage::rotate( const eim_Image& imageA, float angleA, int32 xA, int32 yA )
{
	if( !imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) ) throw ert_Error( "rotate: only eim_ByteImage allowed as first argument" );
	const eim_ByteImage* srcPtrL = &dynamic_cast< const eim_ByteImage& >( imageA );
	eim_ByteImage copyL;
	// The target is resized and overwritten while the source is still being read, so an image
	// rotated into itself is copied first.
	if( srcPtrL == this )
	{
		copyL = *this;
		srcPtrL = &copyL;
	}
	const eim_ByteImage& srcL = *srcPtrL;
	int32 wL = srcL.widthE, hL = srcL.heightE;
	size( wL, hL );
	if( sizeE == 0 ) return;
	// The centre of rotation is moved into the image if it lies outside.
	float cxL = float( mini( maxi( xA, 0 ), wL - 1 ) ), cyL = float( mini( maxi( yA, 0 ), hL - 1 ) );
	float cL = float( std::cos( double( angleA ) ) ), sL = float( std::sin( double( angleA ) ) );
	// The remainder keeps the sign of the dividend in C++, so -1 % 10 is -1 and needs the width
	// added to become 9.
	auto wrap = []( int32 vA, int32 nA ) { vA %= nA; return vA < 0 ? vA + nA : vA; };
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			// Works backwards: for each target pixel it finds the source position, which is the
			// centre plus the turned offset from the centre. Every target pixel gets a value this
			// way, with no gaps. At angle 0 the position is the pixel itself.
			float xsL = sL * cyL + ( 1.0f - cL ) * cxL - sL * float( yL ) + cL * float( xL );
			float ysL = ( 1.0f - cL ) * cyL - sL * cxL + cL * float( yL ) + sL * float( xL );
			// the source continues periodically
			float fx0L = std::floor( xsL ), fy0L = std::floor( ysL );
			float axL = xsL - fx0L, ayL = ysL - fy0L;
			int32 x0L = wrap( int32( fx0L ), wL ), y0L = wrap( int32( fy0L ), hL );
			// The right and lower neighbours wrap as well, so the last column is blended with the
			// first.
			int32 x1L = x0L + 1 == wL ? 0 : x0L + 1, y1L = y0L + 1 == hL ? 0 : y0L + 1;
			const uint8* r0L = srcL.dataE + int64( y0L ) * wL;
			const uint8* r1L = srcL.dataE + int64( y1L ) * wL;
			double vL = double( ayL * ( axL * float( r1L[ x1L ] ) + ( 1.0f - axL ) * float( r1L[ x0L ] ) ) ) +
			            ( 1.0 - double( ayL ) ) * double( axL * float( r0L[ x1L ] ) + ( 1.0f - axL ) * float( r0L[ x0L ] ) );
			// A weighted mean of bytes stays below 256, so the cast merely drops the fraction.
			dataE[ int64( yL ) * wL + xL ] = uint8( uint32( vL ) );
		}
}

namespace
{
	/** lrintf( vA ) without the call into the C library: on x86-64 the same single conversion
	 *  (rounding to nearest even, the integer indefinite beyond the range) that the library runs */
	inline long roundedLong( float vA )
	{
#if defined( __x86_64__ )
		return _mm_cvtss_si64( _mm_set_ss( vA ) );
#else
		return lrintf( vA );
#endif
	}

	/** the float sampling of warp and warpInverse, clamped to the border */
	inline uint8 sampleClamped( const eim_ByteImage& srcA, float uA, float vA )
	{
		int32 wL = srcA.width(), hL = srcA.height();
		const uint8* pL = srcA.data();
		// Finds the lower neighbour by rounding: 3.2 and 3.7 both give 3. With 0.5 in place of
		// 0.49999 a whole coordinate such as 3.0 would give 2.5, a tie that rounds to the even 2.
		int32 x0L = int32( roundedLong( uA - 0.49999f ) ), y0L = int32( roundedLong( vA - 0.49999f ) );
		float axL = uA - float( x0L ), ayL = vA - float( y0L );
		auto p = [ & ]( int32 xA, int32 yA ) { return float( pL[ int64( yA ) * wL + xA ] ); };
		// No complete pair of rows is available here, which includes the last row itself. The
		// border row is used alone, blended along x, and beyond a corner the corner pixel is
		// returned.
		if( y0L < 0 || y0L >= hL - 1 )
		{
			int32 rowL = y0L < 0 ? 0 : hL - 1;
			if( x0L < 0 ) return pL[ int64( rowL ) * wL ];
			if( x0L >= wL - 1 ) return pL[ int64( rowL ) * wL + wL - 1 ];
			return uint8( roundedLong( ( 1.0f - axL ) * p( x0L, rowL ) + axL * p( x0L + 1, rowL ) ) );
		}
		// Left or right of the source the border column is blended along y.
		if( x0L < 0 || x0L >= wL - 1 )
		{
			int32 colL = x0L < 0 ? 0 : wL - 1;
			return uint8( roundedLong( ( 1.0f - ayL ) * p( colL, y0L ) + ayL * p( colL, y0L + 1 ) ) );
		}
		return uint8( roundedLong( ( ( 1.0f - axL ) * p( x0L, y0L + 1 ) + axL * p( x0L + 1, y0L + 1 ) ) * ayL +
		                      ( ( 1.0f - axL ) * p( x0L, y0L ) + axL * p( x0L + 1, y0L ) ) * ( 1.0f - ayL ) ) );
	}

#if defined( __x86_64__ ) && defined( __GNUC__ )
	/** eight rows of warp at once on processors with AVX2, one row in each lane: each lane's u and
	 *  v run along its row with the same additions as pixel by pixel, and a pixel whose four
	 *  neighbours lie inside the source (and whose two 4-byte reads stay inside its data) is
	 *  blended in the lanes with the same float operations, in the same order, as sampleClamped
	 *  (the target has no fused multiply-add); every other pixel goes through sampleClamped */
	__attribute__( ( target( "avx2" ) ) ) void warpEightRows( const eim_ByteImage& srcA, const ets_Float2DAlt& invA, int32 y0A,
	                                                           uint8* dstA, int32 widthA )
	{
		const ets_Float2DMat& mL = invA.mat;
		const int32 wL = srcA.width(), hL = srcA.height();
		const uint8* pL = srcA.data();
		const int64 lastReadL = int64( wL ) * hL - int64( wL ) - 4; // the upper row's read ends 4 bytes on
		const __m256 rowsL = _mm256_add_ps( _mm256_set1_ps( float( y0A ) ), _mm256_setr_ps( 0, 1, 2, 3, 4, 5, 6, 7 ) );
		// The start of each row uses the same products and additions as the plain loop in warp, so
		// a row comes out the same whichever of the two computes it.
		__m256 uL = _mm256_add_ps( _mm256_set1_ps( invA.vec.x ), _mm256_mul_ps( _mm256_set1_ps( mL.a12 ), rowsL ) );
		__m256 vL = _mm256_add_ps( _mm256_set1_ps( invA.vec.y ), _mm256_mul_ps( _mm256_set1_ps( mL.a22 ), rowsL ) );
		const __m256 stepUL = _mm256_set1_ps( mL.a11 ), stepVL = _mm256_set1_ps( mL.a21 );
		const __m256 nearHalfL = _mm256_set1_ps( 0.49999f ), oneL = _mm256_set1_ps( 1.0f );
		const __m256i lastXL = _mm256_set1_epi32( wL - 1 ), lastYL = _mm256_set1_epi32( hL - 1 ), minusOneL = _mm256_set1_epi32( -1 );
		const __m256i widthL = _mm256_set1_epi32( wL ), byteL = _mm256_set1_epi32( 0xFF );
		// Held within int32 for the lane comparison. For a source with too few pixels the limit is
		// -1, no offset is below it, and sampleClamped does all the work.
		const __m256i readLimitL = _mm256_set1_epi32( int32( lastReadL < 0 ? -1 : ( lastReadL > 0x7FFFFFFF ? 0x7FFFFFFF : lastReadL ) ) );
		// Offsets are computed in 32-bit lanes; a source with more pixels than that can address is
		// sampled entirely by sampleClamped.
		const bool fitsL = int64( wL ) * hL <= 0x7FFFFFFF;
		// The coordinates advance by repeated addition, as in the plain loop. Computing them as
		// start plus xL times step would round differently and change pixels.
		for( int32 xL = 0; xL < widthA; xL++, uL = _mm256_add_ps( uL, stepUL ), vL = _mm256_add_ps( vL, stepVL ) )
		{
			const __m256i x0L = _mm256_cvtps_epi32( _mm256_sub_ps( uL, nearHalfL ) ), y0L = _mm256_cvtps_epi32( _mm256_sub_ps( vL, nearHalfL ) );
			const __m256i offsetL = _mm256_add_epi32( _mm256_mullo_epi32( y0L, widthL ), x0L );
			// Strict comparisons on both sides: x0L runs from 0 to wL - 2 and y0L from 0 to hL -
			// 2, so the right and lower neighbours exist.
			__m256i insideL = _mm256_and_si256( _mm256_and_si256( _mm256_cmpgt_epi32( x0L, minusOneL ), _mm256_cmpgt_epi32( lastXL, x0L ) ),
			                                    _mm256_and_si256( _mm256_cmpgt_epi32( y0L, minusOneL ), _mm256_cmpgt_epi32( lastYL, y0L ) ) );
			insideL = _mm256_and_si256( insideL, _mm256_cmpgt_epi32( readLimitL, offsetL ) );
			const int32 maskL = fitsL ? _mm256_movemask_ps( _mm256_castsi256_ps( insideL ) ) : 0;
			alignas( 32 ) int32 outL[ 8 ];
			if( maskL != 0 )
			{
				// Lanes outside get offset 0, and the gather mask keeps them from loading
				// anything.
				const __m256i safeL = _mm256_and_si256( offsetL, insideL );
				const __m256i upperL = _mm256_mask_i32gather_epi32( _mm256_setzero_si256(), reinterpret_cast< const int* >( pL ), safeL, insideL, 1 );
				const __m256i lowerL = _mm256_mask_i32gather_epi32( _mm256_setzero_si256(), reinterpret_cast< const int* >( pL + wL ), safeL, insideL, 1 );
				// Each gather loads four bytes, of which the lowest is the pixel at x0L and the
				// next its right neighbour; the other two are ignored.
				const __m256 p00L = _mm256_cvtepi32_ps( _mm256_and_si256( upperL, byteL ) );
				const __m256 p10L = _mm256_cvtepi32_ps( _mm256_and_si256( _mm256_srli_epi32( upperL, 8 ), byteL ) );
				const __m256 p01L = _mm256_cvtepi32_ps( _mm256_and_si256( lowerL, byteL ) );
				const __m256 p11L = _mm256_cvtepi32_ps( _mm256_and_si256( _mm256_srli_epi32( lowerL, 8 ), byteL ) );
				const __m256 axL = _mm256_sub_ps( uL, _mm256_cvtepi32_ps( x0L ) ), ayL = _mm256_sub_ps( vL, _mm256_cvtepi32_ps( y0L ) );
				const __m256 bxL = _mm256_sub_ps( oneL, axL );
				const __m256 lowRowL = _mm256_add_ps( _mm256_mul_ps( bxL, p01L ), _mm256_mul_ps( axL, p11L ) );
				const __m256 highRowL = _mm256_add_ps( _mm256_mul_ps( bxL, p00L ), _mm256_mul_ps( axL, p10L ) );
				const __m256 blendL = _mm256_add_ps( _mm256_mul_ps( lowRowL, ayL ), _mm256_mul_ps( highRowL, _mm256_sub_ps( oneL, ayL ) ) );
				_mm256_store_si256( reinterpret_cast< __m256i* >( outL ), _mm256_cvtps_epi32( blendL ) );
			}
			// Lanes not marked inside get their value here. This also fills outL completely when
			// the block above was skipped, so no entry is used unset.
			if( maskL != 0xFF )
			{
				alignas( 32 ) float usL[ 8 ], vsL[ 8 ];
				_mm256_store_ps( usL, uL );
				_mm256_store_ps( vsL, vL );
				for( int32 rL = 0; rL < 8; rL++ )
					if( !( maskL >> rL & 1 ) ) outL[ rL ] = sampleClamped( srcA, usL[ rL ], vsL[ rL ] );
			}
			for( int32 rL = 0; rL < 8; rL++ ) dstA[ int64( rL ) * widthA + xL ] = uint8( outL[ rL ] );
		}
	}
#endif
}

void eim_ByteImage::warp( const eim_Image& imageA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA )
{
	// warp fills a target of widthA by heightA pixels by following the inverse of altA back into
	// the source. Byte and RGB images are accepted.
	bool colourL = imageA.isKindOf( eim_cid( eim_RGBByteImage_ID ) );
	if( !imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) && !colourL )
		throw ert_Error( "warp: only eim_RGBByteImage or eim_ByteImage allowed as first argument" );
	eim_ByteImage copyL;
	const eim_ByteImage* srcPtrL = &copyL;
	// The copy serves two purposes: it converts colour to grey, and it preserves the pixels when
	// the image is warped into itself.
	if( colourL || &imageA == this ) copyL = imageA; // a colour source warps its luminance
	else srcPtrL = &dynamic_cast< const eim_ByteImage& >( imageA );
	const eim_ByteImage& srcL = *srcPtrL;
	size( widthA, heightA );
	// Without source pixels there is no border to clamp to, so the target is set to zero.
	if( srcL.widthE == 0 || srcL.heightE == 0 )
	{
		fill( 0 );
		return;
	}
	ets_Float2DAlt invL( altA );
	// altA maps source to target, while sampling needs the opposite direction.
	invL.invert();
	const ets_Float2DMat& mL = invL.mat;
	int32 yL = 0;
#if defined( __x86_64__ ) && defined( __GNUC__ )
	static const bool avx2L = __builtin_cpu_supports( "avx2" );
	// Whole groups of eight rows are done here, and yL carries on to the plain loop below for the
	// remaining ones.
	if( avx2L )
		for( ; yL + 8 <= heightA; yL += 8 ) warpEightRows( srcL, invL, yL, dataE + int64( yL ) * widthA, widthA );
#endif
	for( ; yL < heightA; yL++ )
	{
		float uL = invL.vec.x + mL.a12 * float( yL ), vL = invL.vec.y + mL.a22 * float( yL );
		uint8* dL = dataE + int64( yL ) * widthA;
		for( int32 xL = 0; xL < widthA; xL++, uL += mL.a11, vL += mL.a21 ) dL[ xL ] = sampleClamped( srcL, uL, vL );
	}
}

void eim_ByteImage::warpInverse( const eim_Image& imageA, const ets_VectorMap2D& mapA, int32 widthA, int32 heightA )
{
	// Unlike warp, this takes a map that already leads from target to source coordinates, so
	// nothing is inverted. Only byte images are accepted, and an image warped into itself is
	// copied first.
	if( !imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) ) throw ert_Error( "warpInverse: only eim_ByteImage allowed as first argument" );
	const eim_ByteImage* srcPtrL = &dynamic_cast< const eim_ByteImage& >( imageA );
	eim_ByteImage copyL;
	if( srcPtrL == this )
	{
		copyL = *this;
		srcPtrL = &copyL;
	}
	const eim_ByteImage& srcL = *srcPtrL;
	size( widthA, heightA );
	if( srcL.widthE == 0 || srcL.heightE == 0 )
	{
		fill( 0 ); // as warp does
		return;
	}
	ets_Float2DVec outL;
	for( int32 yL = 0; yL < heightA; yL++ )
		for( int32 xL = 0; xL < widthA; xL++ )
		{
			// The map is evaluated for every target pixel, as it need not be linear and cannot be
			// stepped along the row.
			mapA.map( ets_Float2DVec( float( xL ), float( yL ) ), outL );
			dataE[ int64( yL ) * widthA + xL ] = sampleClamped( srcL, outL.x, outL.y );
		}
}

namespace
{
	// (a coordinate beyond 16.16 bits, or no number, is held at the limits, or 0)
	inline int32 toFixed( float vA ) { return ebs_saturateTruncated( double( vA ) * 65536.0 + 0.5, INT32_MIN, INT32_MAX ); }
}

// Warps an image of C interleaved channels in 16.16 fixed point. If maxStepA is positive and the
// warp skips source pixels in larger steps, the needed part of the source is first halved into
// bufferA. sizeDstA sizes the target and returns its pixels; it is called once the source no
// longer depends on the target's storage, so inPlaceA must be true if both share it. altA has to
// be invertible.
template< int32 C > void eim_fixedPointWarp( const uint8* srcA, int32 srcWidthA, int32 srcHeightA, bool inPlaceA, const ets_Float2DAlt& altA,
                                             int32 widthA, int32 heightA, ebs_ByteArr& bufferA, float maxStepA, bool bilinearA,
                                             const std::function< uint8*() >& sizeDstA )
{
	ets_Float2DAlt invL( altA );
	invL.invert();
	// One source pixel is 65536, so a step of 1.5 is 98304. The values are kept in 64 bits because
	// they are multiplied by whole widths and heights below.
	int64 aL = toFixed( invL.mat.a11 ), bL = toFixed( invL.mat.a12 ), cL = toFixed( invL.mat.a21 ), dL = toFixed( invL.mat.a22 );
	int64 txL = toFixed( invL.vec.x ), tyL = toFixed( invL.vec.y );

	const uint8* srcL = srcA;
	int32 wL = srcWidthA, hL = srcHeightA;
	bool reducedL = false;
	if( maxStepA > 0.0f )
	{
		auto absL = []( int64 vA ) { return vA < 0 ? -vA : vA; };
		// The smaller of the largest steps along a target row and along a target column decides,
		// so the source is not reduced more than the less shrunken direction allows.
		int64 stepL = std::min( std::max( absL( aL ), absL( cL ) ), std::max( absL( bL ), absL( dL ) ) );
		// Each halving also halves the step. A step of 4.0 with maxStepA 1.5 goes to 2.0 and then
		// 1.0, hence two halvings; the next loop takes halvings back if fewer than 2 pixels would
		// remain.
		int64 limitL = int64( uint32( maxStepA * 65536.0f ) );
		int32 nL = 0;
		while( nL < 62 && ( stepL >> nL ) > limitL ) nL++;
		while( nL > 0 && ( ( wL >> nL ) < 2 || ( hL >> nL ) < 2 ) ) nL--;
		if( nL > 0 )
		{
			// only the part of the source that the destination corners need is reduced
			int64 usL[ 4 ] = { txL, txL + aL * widthA, txL + bL * heightA, txL + aL * widthA + bL * heightA };
			int64 vsL[ 4 ] = { tyL, tyL + cL * widthA, tyL + dL * heightA, tyL + cL * widthA + dL * heightA };
			int64 uMinL = *std::min_element( usL, usL + 4 ), uMaxL = *std::max_element( usL, usL + 4 );
			int64 vMinL = *std::min_element( vsL, vsL + 4 ), vMaxL = *std::max_element( vsL, vsL + 4 );
			auto clampL = []( int64 vA, int64 hiA ) { return int32( vA < 0 ? 0 : ( vA > hiA ? hiA : vA ) ); };
			// The margin of 2 covers the right neighbour and the exclusive end: for a largest u of
			// 10.5 the end is 12, so columns 10 and 11 are included.
			int32 x0L = clampL( uMinL >> 16, wL ), x1L = clampL( ( uMaxL >> 16 ) + 2, wL );
			int32 y0L = clampL( vMinL >> 16, hL ), y1L = clampL( ( vMaxL >> 16 ) + 2, hL );
			while( nL > 0 && ( ( ( x1L - x0L ) >> nL ) < 2 || ( ( y1L - y0L ) >> nL ) < 2 ) ) nL--;
			if( nL > 0 )
			{
				// The first halving reads the source and writes the buffer, which leaves the
				// source untouched. Each result is the rounded mean of a 2 by 2 block, and an odd
				// last column or row is dropped.
				int32 bwL = ( x1L - x0L ) / 2, bhL = ( y1L - y0L ) / 2;
				bufferA.size( bwL * bhL * C );
				uint8* bufL = bufferA.data();
				for( int32 yL = 0; yL < bhL; yL++ )
				{
					const uint8* s0L = srcL + ( int64( y0L + 2 * yL ) * wL + x0L ) * C;
					const uint8* s1L = s0L + int64( wL ) * C;
					for( int32 xL = 0; xL < bwL; xL++ )
						for( int32 kL = 0; kL < C; kL++ )
							bufL[ ( yL * bwL + xL ) * C + kL ] = uint8( ( s0L[ 2 * xL * C + kL ] + s0L[ ( 2 * xL + 1 ) * C + kL ] + s1L[ 2 * xL * C + kL ] +
							                                              s1L[ ( 2 * xL + 1 ) * C + kL ] + 2 ) >> 2 );
				}
				// Further halvings run within the buffer. This works because the target index yL *
				// nwL + xL is never ahead of the block being read, which starts at 2 * yL * bwL +
				// 2 * xL.
				for( int32 stepKL = 1; stepKL < nL; stepKL++ )
				{
					int32 nwL = bwL / 2, nhL = bhL / 2;
					for( int32 yL = 0; yL < nhL; yL++ )
					{
						const uint8* s0L = bufL + ( 2 * yL ) * bwL * C;
						const uint8* s1L = s0L + bwL * C;
						for( int32 xL = 0; xL < nwL; xL++ )
							for( int32 kL = 0; kL < C; kL++ )
								bufL[ ( yL * nwL + xL ) * C + kL ] = uint8( ( s0L[ 2 * xL * C + kL ] + s0L[ ( 2 * xL + 1 ) * C + kL ] + s1L[ 2 * xL * C + kL ] +
								                                              s1L[ ( 2 * xL + 1 ) * C + kL ] + 2 ) >> 2 );
					}
					bwL = nwL;
					bhL = nhL;
				}
				// The map has to follow the reduced source: its steps shrink by the same power of
				// two.
				aL >>= nL;
				bL >>= nL;
				cL >>= nL;
				dL >>= nL;
				// The origin is moved to the start of the reduced part before scaling. An offset
				// of 10.0 with x0L = 8 and one halving becomes ( 10 - 8 ) / 2 = 1.0.
				txL = ( txL - int64( x0L ) * 65536 ) >> nL;
				tyL = ( tyL - int64( y0L ) * 65536 ) >> nL;
				srcL = bufL;
				wL = bwL;
				hL = bhL;
				reducedL = true;
			}
		}
	}
	// A reduced source already lives in the buffer. Otherwise an in-place warp needs a full copy,
	// as sizing the target may release or overwrite the pixels.
	if( !reducedL && inPlaceA )
	{
		bufferA.size( wL * hL * C );
		memcpy( bufferA.data(), srcL, size_t( wL ) * size_t( hL ) * C );
		srcL = bufferA.data();
	}

	// This may resize the source image itself, so srcL must not point into it any more when
	// inPlaceA is set.
	uint8* outL = sizeDstA();
	auto p = [ & ]( int32 xA, int32 yA, int32 kA ) { return uint32( srcL[ ( int64( yA ) * wL + xA ) * C + kA ] ); };
	// the pixels whose four bilinear neighbours all lie inside the source: an interval of x
	// for each row, as u and v are linear in x
	const int64 uHiL = ( int64( wL ) - 1 ) * 65536, vHiL = ( int64( hL ) - 1 ) * 65536;
	// Solves the two range conditions for x. With u starting at -2.5, a step of 1.0 and a source
	// 10 wide, u is 0.5 at x = 3 and 8.5 at x = 11, so the interval is 3 up to but not including
	// 12, cut to the target width.
	auto insideL = [ & ]( int64 u0A, int64 v0A, int32& fromA, int32& toA )
	{
		int64 loL = 0, hiL = widthA;
		// Division in C++ truncates towards zero, but the bounds need rounding down: -5 / 2 must
		// give -3, not -2.
		auto floorDiv = []( int64 nA, int64 dA ) { return nA / dA - ( ( nA % dA != 0 ) && ( ( nA < 0 ) != ( dA < 0 ) ) ? 1 : 0 ); };
		// 0 <= s0A + stepA * x < endA
		auto limit = [ & ]( int64 s0A, int64 stepA, int64 endA )
		{
			if( stepA == 0 )
			{
				// The coordinate is the same for the whole row, so either all of its pixels
				// qualify or none.
				if( !( s0A >= 0 && s0A < endA ) ) hiL = loL;
				return;
			}
			if( stepA > 0 )
			{
				loL = std::max( loL, -floorDiv( s0A, stepA ) );
				hiL = std::min( hiL, -floorDiv( s0A - endA, stepA ) );
			}
			else
			{
				// With a falling coordinate the two limits change roles: the lower one ends the
				// interval and the upper one starts it.
				hiL = std::min( hiL, floorDiv( s0A, -stepA ) + 1 );
				loL = std::max( loL, floorDiv( s0A - endA, -stepA ) + 1 );
			}
		};
		limit( u0A, aL, uHiL );
		limit( v0A, cL, vHiL );
		fromA = int32( std::min< int64 >( std::max< int64 >( loL, 0 ), widthA ) );
		toA = int32( std::min< int64 >( std::max< int64 >( hiL, fromA ), widthA ) );
	};
	for( int32 yL = 0; yL < heightA; yL++ )
	{
		// Each row starts from a product rather than a running sum, and in integers both would
		// agree exactly.
		int64 uL = txL + bL * yL, vL = tyL + dL * yL;
		uint8* rowL = outL + int64( yL ) * widthA * C;
		int32 fromL = 0, toL = 0;
		if( bilinearA ) insideL( uL, vL, fromL, toL );
		for( int32 xL = 0; xL < widthA; xL++, uL += aL, vL += cL )
		{
			uint8* oL = rowL + xL * C;
			// Entered at most once per row, at the start of the inner interval. Without bilinear
			// sampling the interval stays empty and this is skipped.
			if( xL == fromL && toL > fromL )
			{
				// no edge tests: the same sums as the general case below
				for( ; xL < toL; xL++, uL += aL, vL += cL )
				{
					const uint32 fxL = uint32( uL & 0xFFFF ), fyL = uint32( vL & 0xFFFF );
					const uint8* s0L = srcL + ( ( vL >> 16 ) * wL + ( uL >> 16 ) ) * C;
					const uint8* s1L = s0L + int64( wL ) * C;
					uint8* dL2 = rowL + xL * C;
					for( int32 kL = 0; kL < C; kL++ )
					{
						// Four extra bits are kept after the horizontal blend and removed in the
						// vertical one, with rounding in both. Pixels 100 and 200 at fraction 0.5
						// give 2400, which is 150 * 16; two equal rows then give ( 65536 * 2400 +
						// 0x80000 ) >> 20 = 150. All sums fit 32 bits.
						const uint32 topL = ( fxL * s0L[ C + kL ] + ( 65536 - fxL ) * s0L[ kL ] + 0x800 ) >> 12;
						const uint32 botL = ( fxL * s1L[ C + kL ] + ( 65536 - fxL ) * s1L[ kL ] + 0x800 ) >> 12;
						dL2[ kL ] = uint8( ( fyL * botL + ( 65536 - fyL ) * topL + 0x80000 ) >> 20 );
					}
				}
				// The inner loop has advanced xL, uL and vL. If pixels remain, the current one is
				// the first past the interval and is handled by the general code below; if not,
				// going on would write past the row.
				if( xL >= widthA ) break;
				oL = rowL + xL * C;
			}
			if( !bilinearA )
			{
				// Nearest pixel with halves rounded up: 2.5 gives ( 5 + 1 ) >> 1 = 3, while 2.4
				// gives ( 4 + 1 ) >> 1 = 2. The value is limited to int32 before the narrowing
				// cast and then clamped to the source.
				int32 ixL = clampi( int32( std::max< int64 >( std::min< int64 >( ( ( uL >> 15 ) + 1 ) >> 1, INT32_MAX ), INT32_MIN ) ), 0, wL - 1 );
				int32 iyL = clampi( int32( std::max< int64 >( std::min< int64 >( ( ( vL >> 15 ) + 1 ) >> 1, INT32_MAX ), INT32_MIN ) ), 0, hL - 1 );
				for( int32 kL = 0; kL < C; kL++ ) oL[ kL ] = uint8( p( ixL, iyL, kL ) );
				continue;
			}
			// The shift rounds down, so -0.25 has the whole part -1 and counts as outside, while
			// the masked fraction stays positive at 0.75.
			int64 ixL = uL >> 16, iyL = vL >> 16;
			uint32 fxL = uint32( uL & 0xFFFF ), fyL = uint32( vL & 0xFFFF );
			bool xInL = ixL >= 0 && ixL < wL - 1, yInL = iyL >= 0 && iyL < hL - 1;
			for( int32 kL = 0; kL < C; kL++ )
			{
				if( xInL && yInL )
				{
					int32 xiL = int32( ixL ), yiL = int32( iyL );
					uint32 topL = ( fxL * p( xiL + 1, yiL, kL ) + ( 65536 - fxL ) * p( xiL, yiL, kL ) + 0x800 ) >> 12;
					uint32 botL = ( fxL * p( xiL + 1, yiL + 1, kL ) + ( 65536 - fxL ) * p( xiL, yiL + 1, kL ) + 0x800 ) >> 12;
					oL[ kL ] = uint8( ( fyL * botL + ( 65536 - fyL ) * topL + 0x80000 ) >> 20 );
				}
				else if( !yInL )
				{
					// Above or below the source, or on its last row, one border row is used:
					// blended along x inside the width, and the corner pixel beyond it.
					int32 rL = iyL < 0 ? 0 : hL - 1;
					if( xInL )
					{
						int32 xiL = int32( ixL );
						oL[ kL ] = uint8( ( fxL * p( xiL + 1, rL, kL ) + ( 65536 - fxL ) * p( xiL, rL, kL ) + 0x8000 ) >> 16 );
					}
					else oL[ kL ] = uint8( p( ixL < 0 ? 0 : wL - 1, rL, kL ) );
				}
				else
				{
					// Beside the source, or on its last column, the border column is blended along
					// y.
					int32 colL = ixL < 0 ? 0 : wL - 1, yiL = int32( iyL );
					oL[ kL ] = uint8( ( fyL * p( colL, yiL + 1, kL ) + ( 65536 - fyL ) * p( colL, yiL, kL ) + 0x8000 ) >> 16 );
				}
			}
		}
	}
}

// The template's body stands in this .cpp, so a channel count used from another one has to be
// instantiated here. The single-channel form arises from the call below.
template void eim_fixedPointWarp< 2 >( const uint8*, int32, int32, bool, const ets_Float2DAlt&, int32, int32, ebs_ByteArr&, float, bool,
                                       const std::function< uint8*() >& );

void eim_warpByteImage( eim_ByteImage& dstA, const eim_ByteImage& srcA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA,
                        ebs_ByteArr& bufferA, float maxStepA, bool bilinearA )
{
	// A matrix with determinant zero has no inverse, and an empty source has nothing to sample;
	// both give a zeroed target of the requested size.
	if( srcA.width() == 0 || srcA.height() == 0 || altA.mat.det() == 0.0f )
	{
		dstA.size( widthA, heightA );
		dstA.fill( 0 );
		return;
	}
	// Comparing the addresses tells the template whether source and target share storage. The
	// target is sized inside the callback, not before, because the source pointer is taken from
	// srcA here.
	eim_fixedPointWarp< 1 >( srcA.data(), srcA.width(), srcA.height(), &dstA == &srcA, altA, widthA, heightA, bufferA, maxStepA, bilinearA,
	                         [ & ]() { dstA.size( widthA, heightA ); return dstA.data(); } );
}

void eim_warpByteImage( eim_ByteImage& dstA, const eim_ByteImage& srcA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA,
                        float maxStepA, bool bilinearA )
{
	// For callers that do not keep a buffer of their own; repeated warps can use the other
	// overload and pass the same buffer each time.
	ebs_ByteArr bufferL;
	eim_warpByteImage( dstA, srcA, altA, widthA, heightA, bufferL, maxStepA, bilinearA );
}

// ---------------------------------------------------------------------------
// stream forms

esm_OutStream& eim_ByteImage::writeCompressed( esm_OutStream& outA, eim_CompressionType compressionTypeA ) const
{
	// Patch form: the image is cut into patches of 4 by 4 pixels, each stored as a bit depth, its
	// minimum and the differences from the minimum packed at that depth. readCompressed is the
	// exact counterpart.
	const char* sigL = "esm_OutStream& eim_ByteImage::writeCompressed( esm_OutStream& outA, eim_CompressionType compressionTypeA ) const";
	// sizes are stored as int16: larger images would be written corrupted
	if( widthE > 32767 || heightE > 32767 )
		throw ert_Error( "%s : image of %i x %i pixels is too large for the patch form", sigL, widthE, heightE );
	outA.write( int16( widthE ) ).write( int16( heightE ) );
	if( compressionTypeA != eim_4x4_PATCH )
	{
		const char* nameL = compressionTypeA == eim_UNCOMPRESSED ? "eim_UNCOMPRESSED" : "undefined";
		throw ert_Error( "%s : unsupported compression type '%s'", sigL, nameL );
	}
	// Widths and heights are rounded up to whole patches: 10 by 6 pixels make 3 * 2 = 6 patches,
	// for which 108 bytes are reserved as the worst case.
	int64 patchesL = int64( ( widthE + 3 ) / 4 ) * ( ( heightE + 3 ) / 4 );
	ert_TmplArr< uint8 > bufL;
	bufL.size( int32( patchesL * MAX_PATCH_BYTES ) );
	int32 nL = 0;
	for( int32 y0L = 0; y0L < heightE; y0L += 4 )
		for( int32 x0L = 0; x0L < widthE; x0L += 4 )
		{
			// Patches at the right and lower edge are cut off at the image and store fewer pixels;
			// the reader cuts them in the same way.
			int32 xEndL = mini( x0L + 4, widthE ), yEndL = mini( y0L + 4, heightE );
			uint32 minL = 255, maxL = 0;
			for( int32 yL = y0L; yL < yEndL; yL++ )
				for( int32 xL = x0L; xL < xEndL; xL++ )
				{
					uint32 vL = dataE[ int64( yL ) * widthE + xL ];
					minL = vL < minL ? vL : minL;
					maxL = vL > maxL ? vL : maxL;
				}
			uint32 rangeL = maxL - minL;
			int32 bitsL = 8;
			// Counts the bits needed for the largest difference by shifting until its top bit is
			// reached: 20 is shifted three times, which leaves 5 bits.
			while( bitsL > 0 && ( rangeL & 0x80 ) == 0 )
			{
				rangeL = ( rangeL << 1 ) & 0xFF;
				bitsL--;
			}
			bufL[ nL++ ] = uint8( bitsL );
			bufL[ nL++ ] = uint8( minL );
			// All pixels of the patch are equal, and the two header bytes describe it completely.
			if( bitsL == 0 ) continue;
			uint32 accL = 0;
			// Values enter a 16-bit accumulator from the top. At 5 bits the first goes to shift 11
			// and the second to shift 6; then a full byte is written out, the rest moves up and
			// the third value goes to shift 9.
			int32 shiftL = 16 - bitsL;
			for( int32 yL = y0L; yL < yEndL; yL++ )
				for( int32 xL = x0L; xL < xEndL; xL++ )
				{
					accL |= ( dataE[ int64( yL ) * widthE + xL ] - minL ) << shiftL;
					if( shiftL <= 8 )
					{
						bufL[ nL++ ] = uint8( accL >> 8 );
						accL = ( accL << 8 ) & 0xFFFF;
						shiftL += 8;
					}
					shiftL -= bitsL;
				}
			// Writes the bits left over, so that each patch starts on a whole byte. A full patch
			// of 16 pixels takes exactly 2 * bitsL bytes and has none left; only patches cut at
			// the edge can need this.
			if( shiftL + bitsL <= 15 ) bufL[ nL++ ] = uint8( accL >> 8 );
		}
	// The byte count precedes the data, so the reader can check it and fetch all patches in one
	// piece.
	outA.write( nL );
	if( nL > 0 && outA._write( bufL.data(), nL ) < nL ) throw ert_Error( "%s : could not write the patch stream", sigL );
	return outA;
}

// Reads what writeCompressed wrote. compressionTypeE must already hold the type taken from the
// stream, as read sets it; any type but the patch form throws.
esm_InStream& eim_ByteImage::readCompressed( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& eim_ByteImage::readCompressed( esm_InStream& inA )";
	int16 wL = 0, hL = 0;
	inA.read( wL ).read( hL );
	if( wL < 0 || hL < 0 ) inA.error( "%s: invalid image size %i x %i", sigL, int32( wL ), int32( hL ) );
	if( compressionTypeE != eim_4x4_PATCH )
	{
		const char* nameL = compressionTypeE == eim_UNCOMPRESSED ? "eim_UNCOMPRESSED" : "undefined";
		throw ert_Error( "%s: unsupported compression type '%s'", sigL, nameL );
	}
	int32 nL = 0;
	inA.read( nL );
	// A negative result of remaining() skips the comparison, and running short is then noticed by
	// the read itself.
	if( nL < 0 || ( inA.remaining() >= 0 && nL > inA.remaining() ) ) inA.error( "%s: invalid patch stream size %i", sigL, nL );
	// every patch takes at least its two header bytes
	if( int64( ( wL + 3 ) / 4 ) * ( ( hL + 3 ) / 4 ) * 2 > nL )
		inA.error( "%s: a patch stream of %i bytes cannot hold %i x %i pixels", sigL, nL, int32( wL ), int32( hL ) );
	ert_TmplArr< uint8 > bufL;
	bufL.size( nL );
	if( nL > 0 && inA._read( bufL.data(), nL ) < nL ) inA.error( "%s: the stream ends inside the patch stream", sigL );
	size( wL, hL );
	int32 posL = 0;
	auto next = [ & ]() -> uint32
	{
		// A bit depth larger than the data supports would otherwise lead past the end of the
		// buffer.
		if( posL >= nL ) throw ert_Error( "%s: the patch stream ends before the last pixel", sigL );
		return bufL[ posL++ ];
	};
	for( int32 y0L = 0; y0L < heightE; y0L += 4 )
		for( int32 x0L = 0; x0L < widthE; x0L += 4 )
		{
			int32 xEndL = mini( x0L + 4, widthE ), yEndL = mini( y0L + 4, heightE );
			int32 bitsL = int32( next() );
			uint32 minL = next();
			if( bitsL > 8 ) throw ert_Error( "%s: invalid patch depth %i", sigL, bitsL );
			// Depth 0 gives mask 0, so all pixels of the patch take the minimum.
			uint32 maskL = ( 1u << bitsL ) - 1;
			uint32 accL = 0;
			// Starting at -bitsL makes the first pixel fetch a byte. For depth 0 the shift stays
			// at 0 and no byte is fetched, matching the writer, which stores none.
			int32 shiftL = -bitsL;
			for( int32 yL = y0L; yL < yEndL; yL++ )
				for( int32 xL = x0L; xL < xEndL; xL++ )
				{
					if( shiftL < 0 )
					{
						// At 5 bits the first byte sets the shift to 3 and yields one value. The
						// shift then falls to -2, a second byte joins the remaining three bits,
						// and the next value is taken at shift 6.
						accL = ( ( accL << 8 ) & 0xFFFF ) | next();
						shiftL += 8;
					}
					dataE[ int64( yL ) * widthE + xL ] = uint8( ( ( accL >> shiftL ) & maskL ) + minL );
					shiftL -= bitsL;
				}
		}
	return inA;
}

void eim_ByteImage::readRaw( esm_InStream& inA )
{
	// readRaw takes the uncompressed form: width and height as int32, then the pixels in one
	// block.
	const char* sigL = "esm_InStream& eim_ByteImage::read( esm_InStream& inA )";
	int32 wL = 0, hL = 0;
	inA.read( wL ).read( hL );
	// Checked before any memory is requested: the pixel count must fit an int32 and, where the
	// remaining length is known, not exceed it.
	if( wL < 0 || hL < 0 || int64( wL ) * hL > 0x7FFFFFFF || ( inA.remaining() >= 0 && int64( wL ) * hL > inA.remaining() ) )
		inA.error( "%s: invalid image size %i x %i", sigL, wL, hL );
	eim_emptyWithoutPixels( wL, hL );
	size( wL, hL );
	if( sizeE > 0 && inA._read( dataE, sizeE ) < sizeE ) inA.error( "%s: the stream ends inside the pixels", sigL );
}

// Image file formats go through a grey bitmap. The library's own form writes the base part and
// version 101, then either labelled text or a type byte with raw or patch data.
esm_OutStream& eim_ByteImage::write( esm_OutStream& outA ) const
{
	int32 ioL = int32( outA.ioType() );
	if( ioL >= esm_IO_TIFF && ioL <= esm_IO_PGM )
	{
		egr_Bitmap bitmapL;
		bitmapL.create( egr_BYTE_GRAY, widthE, heightE, 2 );
		convertTo( bitmapL );
		return bitmapL.write( outA );
	}
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101 );
	if( outA.isText() )
	{
		outA.write( "compression type = " ) << compressionTypeE;
		outA.write( "\nwidth = " ).write( widthE );
		outA.write( "\nheight = " ).write( heightE );
		outA.write( "\n" );
		for( int32 yL = 0; yL < heightE; yL++ )
		{
			// Pixels are written as decimal numbers, each followed by a blank, and so take at
			// least two characters; read relies on this when it checks the size.
			for( int32 xL = 0; xL < widthE; xL++ ) outA.write( int32( dataE[ int64( yL ) * widthE + xL ] ) ).write( " " );
			outA.write( "\n" );
		}
		return outA;
	}
	// the patch form stores the sizes as int16: larger images go out uncompressed
	eim_CompressionType typeL = ( widthE > 32767 || heightE > 32767 ) ? eim_UNCOMPRESSED : compressionTypeE;
	// The type byte states the form actually written, which can differ from compressionTypeE for a
	// large image; read chooses its branch by it.
	outA.write( uint8( typeL ) );
	if( typeL == eim_UNCOMPRESSED )
	{
		outA.write( widthE ).write( heightE );
		if( sizeE > 0 && outA._write( dataE, sizeE ) < sizeE )
			throw ert_Error( "esm_OutStream& eim_ByteImage::write( esm_OutStream& outA ) const: could not write the pixels" );
		return outA;
	}
	return writeCompressed( outA, typeL );
}

// Accepts image files as well as the library's own text and binary forms, including those of
// versions up to 100. The version decides whether a compression type is present, and the stream
// type decides how an older binary body is laid out.
esm_InStream& eim_ByteImage::read( esm_InStream& inA )
{
	int32 ioL = int32( inA.ioType() );
	if( ioL >= esm_IO_TIFF && ioL <= esm_IO_PPM )
	{
		egr_Bitmap bitmapL;
		bitmapL.read( inA );
		importBitmap( bitmapL );
		return inA;
	}
	ebs_Object::read( inA );
	int32 versionL = 0;
	// Such streams hold the version as a bare int16, so it is read directly here and checked by
	// hand.
	if( inA.ioType() == esm_IO_BINARY_V4 && inA.oldBinary() )
	{
		int16 rawL = 0;
		inA.read( rawL );
		versionL = rawL;
		ebs_Version( 101 ).checkNewer( ebs_Version( versionL ), classId() );
	}
	else versionL = ebs_version( inA, classId(), 101 );

	if( inA.isText() )
	{
		// Versions up to 100 have no compression entry in text form; the image then keeps its
		// present type.
		if( versionL > 100 )
		{
			inA.expect( "compression type =" );
			inA.skipWhite();
			inA >> compressionTypeE;
		}
		int32 wL = 0, hL = 0;
		inA.expect( "width =" );
		inA.read( wL );
		inA.expect( "height =" );
		inA.read( hL );
		// A pixel takes at least a digit and a separator, hence the factor 2. The check keeps a
		// wrong size from causing a huge allocation.
		if( wL < 0 || hL < 0 || int64( wL ) * hL > 0x7FFFFFFF || ( inA.remaining() >= 0 && int64( wL ) * hL * 2 > inA.remaining() ) )
			inA.error( "esm_InStream& eim_ByteImage::read( esm_InStream& inA ): invalid image size %i x %i", wL, hL );
		eim_emptyWithoutPixels( wL, hL );
		size( wL, hL );
		for( int32 iL = 0; iL < sizeE; iL++ )
		{
			int32 vL = 0;
			inA.read( vL );
			// Numbers above 255 keep their low 8 bits.
			dataE[ iL ] = uint8( vL );
		}
		return inA;
	}
	if( versionL > 100 )
	{
		uint8 typeL = 0;
		inA.read( typeL );
		// Stored in the member so that readCompressed can check it and a later write uses the same
		// form. An unknown value ends in the exception thrown there.
		compressionTypeE = eim_CompressionType( typeL );
		if( typeL == eim_UNCOMPRESSED ) readRaw( inA );
		else readCompressed( inA );
		return inA;
	}
	// Older version in a V4 stream: a type byte is present, but the body is read as patch data.
	if( inA.ioType() == esm_IO_BINARY_V4 )
	{
		uint8 typeL = 0;
		inA.read( typeL );
		compressionTypeE = eim_CompressionType( typeL );
		readCompressed( inA );
		return inA;
	}
	// Other older binary streams have no type byte, and the size follows directly.
	readRaw( inA );
	return inA;
}

// ---------------------------------------------------------------------------
// scaled imports of numeric images

eim_ByteImage& eim_ByteImage::import( const eim_Image& imageA, int32 typeA, float minA, float maxA )
{
	// Maps minA to 0 and maxA to 255. typeA selects the real part (1), the imaginary part (2) or
	// the magnitude (3) of a complex image, given either as components or as magnitude and phase.
	const char* sigL = "eim_ByteImage& eim_ByteImage::import( const eim_Image& imageA, ebs_CmplConvType typeA, float minA, float maxA )";
	if( imageA.type() != 3 && imageA.type() != 4 ) throw ert_Error( "%s: only complex valued images allowed", sigL );
	if( typeA < 1 || typeA > 3 ) throw ert_Error( "%s: wrong conversion type", sigL );
	// The two limits must differ, as their difference is the divisor. For limits -1 and 1 the
	// scale is 127.5, so 0 becomes 127 and 1 becomes 255.
	float sL = 255.0f / ( maxA - minA );
	size( imageA.width(), imageA.height() );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		float vL;
		if( imageA.type() == 3 )
		{
			const ebs_Complex& zL = static_cast< const eim_ComplexImage& >( imageA ).data()[ iL ];
			vL = typeA == 1 ? zL.re : typeA == 2 ? zL.im : zL.abs();
		}
		else
		{
			const ebs_AbsPhase& aL = static_cast< const eim_AbsPhaseImage& >( imageA ).data()[ iL ];
			// Magnitude times cosine and sine of the phase recover the real and imaginary parts.
			vL = typeA == 1 ? aL.abs * aL.phase.cos() : typeA == 2 ? aL.abs * aL.phase.sin() : aL.abs;
		}
		// Values below minA become 0. Those above maxA are not held at 255 but keep the low 8 bits
		// of the scaled value, so 300 becomes 44.
		dataE[ iL ] = truncated( sL * ( vL - minA ) );
	}
	return *this;
}

eim_ByteImage& eim_ByteImage::import( const eim_ShortImage& imageA, float minA, float maxA )
{
	// Same linear mapping as for complex images, including the truncation: with limits 0 and 1000
	// a value of 500 becomes 127.
	float sL = 255.0f / ( maxA - minA );
	size( imageA.width(), imageA.height() );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = truncated( sL * ( float( imageA.data()[ iL ] ) - minA ) );
	return *this;
}
