/*
 * Provides throwing defaults for operations a feature class does not offer, plus shared helpers
 * for integral images, patch geometry, box mirroring and scan reference data. integral builds each
 * output row from the running sum of the source row and the output row above, repeating edge
 * pixels in the borders. prefixRow handles the pixels between the borders in blocks with AVX2 or
 * SSE2 and finishes with a scalar loop. These paths yield the same wrapping 32-bit sums and hand
 * the running sum on through runA, so they must run from left to right.
 */
#include "erf_Feature.h"

#include <algorithm>
#if defined( __SSE2__ )
#include <emmintrin.h>
#endif
#if defined( __x86_64__ ) && defined( __GNUC__ )
#include <immintrin.h>
#endif

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "erf_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

const ebs_ClassId& erf_cid( uint32 idA )
{
	// The low 12 bits are the table index: 0x1F00B gives entry 11. There is no bounds check, so
	// the index must lie within the table.
	return erf_classIdArrG[ idA & 0xFFF ];
}

// ---------------------------------------------------------------- erf_Feature

const ege_Cluster2D& erf_Feature::refCluster() const
{
	// classId() is virtual, so the message names the actual class that lacks the function, as in
	// the other defaults below.
	throw ert_Error( "const ege_Cluster2D& erf_Feature::refCluster() const:\nFunction is not available in %s", classId().nameE );
}

const ebs_IntArr& erf_Feature::refIdArr() const
{
	throw ert_Error( "const ebs_IntArr& erf_Feature::refIdArr() const:\nFunction is not available in %s", classId().nameE );
}

int32 erf_Feature::patchWidth() const
{
	throw ert_Error( "int32 erf_Feature::patchWidth() const:\nFunction is not available in %s", classId().nameE );
}

int32 erf_Feature::patchHeight() const
{
	throw ert_Error( "int32 erf_Feature::patchHeight() const:\nFunction is not available in %s", classId().nameE );
}

void erf_Feature::paint( eim_FloatImage& ) const
{
	throw ert_Error( "void erf_Feature::paint( eim_FloatImage& ) const:\nFunction is not available in %s", classId().nameE );
}

float erf_Feature::activity( const eim_IntImage&, int32, int32, float, uint32 ) const
{
	throw ert_Error( "float erf_Feature::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const:\nFunction is not available in %s\n",
	                 classId().nameE );
}

float erf_Feature::activity( const eim_IntImage&, float ) const
{
	throw ert_Error( "float erf_Feature::activity( const eim_IntImage& patchA, float scaleA ) const:\nFunction is not available in %s\n", classId().nameE );
}

// ---------------------------------------------------------------- erf_ScanFeature

void erf_ScanFeature::paint( eim_FloatImage& ) const
{
	throw ert_Error( "void erf_ScanFeature::paint( eim_FloatImage& imageA ) const:\nFunction is not available in %s", classId().nameE );
}

const erf_ScanParam& erf_ScanFeature::preferredScanParam() const
{
	throw ert_Error( "const erf_ScanParam& erf_ScanFeature::preferredScanParam() const:\nFunction is not available in %s", classId().nameE );
}

// ---------------------------------------------------------------- erf_ScanParam

const ebs_ClassId& erf_ScanParam::classId() const { return erf_cid( erf_ScanParam_ID ); }

erf_ScanParam& erf_ScanParam::operator=( const erf_ScanParam& paramA )
{
	refGridBaseE = paramA.refGridBaseE;
	minRefDistanceE = paramA.minRefDistanceE;
	maxRefDistanceE = paramA.maxRefDistanceE;
	scaleStepFactorE = paramA.scaleStepFactorE;
	return *this;
}

ebs_Object& erf_ScanParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& erf_ScanParam::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	// The cast selects the typed overload above; without it the call would resolve to this
	// function again and never end.
	return operator=( static_cast< const erf_ScanParam& >( objectA ) );
}

bool erf_ScanParam::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( classId() );
}

esm_OutStream& erf_ScanParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() )
	{
		outA.write( "ref grid base =     " ).write( refGridBaseE );
		outA.write( "\nmin ref distance =  " ).write( minRefDistanceE );
		outA.write( "\nmax ref distance =  " ).write( maxRefDistanceE );
		outA.write( "\nscale step factor = " ).write( scaleStepFactorE ).write( "\n" );
		return outA;
	}
	// The binary form is unlabelled, so read must take the four values in this order.
	return outA.write( refGridBaseE ).write( minRefDistanceE ).write( maxRefDistanceE ).write( scaleStepFactorE );
}

esm_InStream& erf_ScanParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	if( textL ) inA.expect( "ref grid base =" );
	inA.read( refGridBaseE );
	if( textL ) inA.expect( "min ref distance =" );
	inA.read( minRefDistanceE );
	if( textL ) inA.expect( "max ref distance =" );
	inA.read( maxRefDistanceE );
	if( textL ) inA.expect( "scale step factor =" );
	inA.read( scaleStepFactorE );
	return inA;
}

// ---------------------------------------------------------------- integral images

void integral( const eim_ByteImage& srcA, eim_IntImage& dstA )
{
	integral( srcA, dstA, 0, 0 );
}

namespace
{
	/** outA[ i ] = aboveA[ i ] + runA + rowA[ 0 ] + ... + rowA[ i ] (aboveA null: no row above) for
	 *  nA pixels in wrapping 32-bit sums; runA ends as the running sum of the row. Sixteen pixels
	 *  at a time where SSE2 is there: prefix sums of eight 16-bit values in three shifted adds,
	 *  then the running sum added, so that the running sum's chain is one add per eight pixels. */
#if defined( __x86_64__ ) && defined( __GNUC__ )
	/** the same sums sixteen pixels at a time on processors with AVX2: the 16-bit prefix sums
	 *  of each eight pixels in one register's two lanes, each half then widened and added to
	 *  the running sum; returns the pixels done */
	template< bool aboveT > __attribute__( ( target( "avx2" ) ) ) int64 prefixRowAvx2( const uint8* rowA, const uint32* aboveA, uint32* outA, int64 nA, uint32& runA )
	{
		int64 iL = 0;
		const __m256i lastL = _mm256_set1_epi32( 7 );
		__m256i runL = _mm256_set1_epi32( int( runA ) );
		for( ; iL + 16 <= nA; iL += 16 )
		{
			__m256i sL = _mm256_cvtepu8_epi16( _mm_loadu_si128( reinterpret_cast< const __m128i* >( rowA + iL ) ) );
			// Each step adds a copy shifted by 1, 2 and then 4 values: 1, 2, 3, 4 becomes 1, 3, 5,
			// 7 and then 1, 3, 6, 10. The shifts stay inside a 128-bit lane, so each lane holds
			// the prefix sums of its own eight pixels.
			sL = _mm256_add_epi16( sL, _mm256_slli_si256( sL, 2 ) );
			sL = _mm256_add_epi16( sL, _mm256_slli_si256( sL, 4 ) );
			sL = _mm256_add_epi16( sL, _mm256_slli_si256( sL, 8 ) ); // at most 8 * 255 in each lane
			const __m256i loL = _mm256_cvtepu16_epi32( _mm256_castsi256_si128( sL ) );
			const __m256i hiL = _mm256_cvtepu16_epi32( _mm256_extracti128_si256( sL, 1 ) );
			// Uses the running sum from before these eight pixels, so it has to precede the update
			// on the next line.
			__m256i firstL = _mm256_add_epi32( loL, runL );
			// Element 7 is the total of the eight pixels; it is spread to all elements so the next
			// group can add it directly.
			runL = _mm256_add_epi32( runL, _mm256_permutevar8x32_epi32( loL, lastL ) );
			__m256i secondL = _mm256_add_epi32( hiL, runL );
			runL = _mm256_add_epi32( runL, _mm256_permutevar8x32_epi32( hiL, lastL ) );
			if( aboveT )
			{
				firstL = _mm256_add_epi32( firstL, _mm256_loadu_si256( reinterpret_cast< const __m256i* >( aboveA + iL ) ) );
				secondL = _mm256_add_epi32( secondL, _mm256_loadu_si256( reinterpret_cast< const __m256i* >( aboveA + iL + 8 ) ) );
			}
			_mm256_storeu_si256( reinterpret_cast< __m256i* >( outA + iL ), firstL );
			_mm256_storeu_si256( reinterpret_cast< __m256i* >( outA + iL + 8 ), secondL );
		}
		// All elements of runL are equal, so the lowest one is enough.
		runA = uint32( _mm_cvtsi128_si32( _mm256_castsi256_si128( runL ) ) );
		return iL;
	}
#endif

	template< bool aboveT > int64 prefixRow( const uint8* rowA, const uint32* aboveA, uint32* outA, int64 nA, uint32& runA )
	{
		int64 iL = 0;
#if defined( __x86_64__ ) && defined( __GNUC__ )
		// Tested at run time, once, because prefixRowAvx2 is compiled for AVX2 regardless of the
		// build flags and must not run on a processor without it.
		static const bool avx2L = __builtin_cpu_supports( "avx2" );
		// Leaves fewer than 16 pixels, so the SSE2 loop then has nothing to do and the scalar loop
		// takes the rest.
		if( avx2L ) iL = prefixRowAvx2< aboveT >( rowA, aboveA, outA, nA, runA );
#endif
#if defined( __SSE2__ )
		const __m128i zeroL = _mm_setzero_si128();
		__m128i runL = _mm_set1_epi32( int( runA ) );
		auto storeL = [ & ]( int64 atA, __m128i sumsA )
		{
			if( aboveT ) sumsA = _mm_add_epi32( sumsA, _mm_loadu_si128( reinterpret_cast< const __m128i* >( aboveA + atA ) ) );
			_mm_storeu_si128( reinterpret_cast< __m128i* >( outA + atA ), sumsA );
		};
		for( ; iL + 16 <= nA; iL += 16 )
		{
			const __m128i bytesL = _mm_loadu_si128( reinterpret_cast< const __m128i* >( rowA + iL ) );
			for( int32 hL = 0; hL < 2; hL++ )
			{
				// Interleaving with zeros widens the bytes to 16 bits, the lower eight pixels
				// first and then the upper eight.
				__m128i sL = hL == 0 ? _mm_unpacklo_epi8( bytesL, zeroL ) : _mm_unpackhi_epi8( bytesL, zeroL );
				sL = _mm_add_epi16( sL, _mm_slli_si128( sL, 2 ) );
				sL = _mm_add_epi16( sL, _mm_slli_si128( sL, 4 ) );
				sL = _mm_add_epi16( sL, _mm_slli_si128( sL, 8 ) ); // at most 8 * 255
				const __m128i loL = _mm_unpacklo_epi16( sL, zeroL ), hiL = _mm_unpackhi_epi16( sL, zeroL );
				storeL( iL + 8 * hL, _mm_add_epi32( loL, runL ) );
				storeL( iL + 8 * hL + 4, _mm_add_epi32( hiL, runL ) );
				// 0xFF copies the top element of hiL, the total of these eight pixels, to all four
				// places.
				runL = _mm_add_epi32( runL, _mm_shuffle_epi32( hiL, 0xFF ) );
			}
		}
		runA = uint32( _mm_cvtsi128_si32( runL ) );
#endif
		// Takes what the blocks leave: of 35 pixels, 32 are done above and 3 here. Without SSE2 it
		// does the whole row.
		for( ; iL < nA; iL++ )
		{
			runA += rowA[ iL ];
			outA[ iL ] = aboveT ? aboveA[ iL ] + runA : runA;
		}
		return nA;
	}
}

void integral( const eim_ByteImage& srcA, eim_IntImage& dstA, uint32 borderXA, uint32 borderYA )
{
	const int32 wL = srcA.width(), hL = srcA.height();
	// Computed in 64 bits, since a width plus two 32-bit borders can exceed the 32-bit size
	// checked next.
	const int64 dwL = int64( wL ) + 2 * int64( borderXA ), dhL = int64( hL ) + 2 * int64( borderYA );
	if( dwL > 0x7FFFFFFF || dhL > 0x7FFFFFFF )
		throw ert_Error( "void integral( const eim_ByteImage& srcA, eim_IntImage& dstA, uint32 borderXA, uint32 borderYA ): border too large" );
	dstA.size( int32( dwL ), int32( dhL ) );
	if( dwL == 0 || dhL == 0 ) return;
	uint32* dL = reinterpret_cast< uint32* >( dstA.data() );
	// A source without pixels has no edge to repeat, so the bordered result is filled with zeros.
	if( wL == 0 || hL == 0 )
	{
		std::fill( dL, dL + dwL * dhL, 0u );
		return;
	}
	const uint8* sL = srcA.data();
	const int64 bxL = borderXA, byL = borderYA;
	// Rows go from top to bottom because each one reads the finished output row above it. With
	// height 3 and a vertical border of 2 the source rows used are 0, 0, 0, 1, 2, 2, 2.
	for( int64 yL = 0; yL < dhL; yL++ )
	{
		// the source row, replicated at the top and bottom
		int64 syL = std::clamp< int64 >( yL - byL, 0, hL - 1 );
		const uint8* rowL = sL + syL * wL;
		uint32* outL = dL + yL * dwL;
		const uint32* aboveL = yL > 0 ? outL - dwL : nullptr;
		uint32 runL = 0;
		int64 xL = 0;
		// left border, the row itself, right border
		auto segmentL = [ & ]( int64 endA, auto valueA )
		{
			// Tested outside the loops, so the first row, which has nothing above it, costs no
			// check per pixel.
			if( aboveL != nullptr )
				for( ; xL < endA; xL++ )
				{
					runL += valueA( xL );
					outL[ xL ] = aboveL[ xL ] + runL;
				}
			else
				for( ; xL < endA; xL++ )
				{
					runL += valueA( xL );
					outL[ xL ] = runL;
				}
		};
		// Repeats the first pixel and leaves xL at bxL, where the row itself starts. With a border
		// of 1, the row 5, 7 sums to 5, 10, 17, 24 in the first output row.
		segmentL( bxL, [ & ]( int64 ) { return uint32( rowL[ 0 ] ); } );
		// Both pointers are moved past the left border because prefixRow counts from 0; its return
		// value wL brings xL to the right border.
		if( aboveL != nullptr ) xL += prefixRow< true >( rowL, aboveL + bxL, outL + bxL, wL, runL );
		else xL += prefixRow< false >( rowL, nullptr, outL + bxL, wL, runL );
		segmentL( dwL, [ & ]( int64 ) { return uint32( rowL[ wL - 1 ] ); } );
	}
}

// ---------------------------------------------------------------- small geometry

float area( const ets_FloatRect& rectA )
{
	return rectA.area();
}

ets_Float3DVec patchCentre( const ets_Float3DVec& cornerA, int32 wA, int32 hA )
{
	// z is the scale. The half size is an integer division before scaling: x = 100, z = 2 and a
	// width of 25 give 100 + 2 * 12 = 124.
	return ets_Float3DVec( cornerA.x + cornerA.z * float( wA / 2 ), cornerA.y + cornerA.z * float( hA / 2 ), cornerA.z );
}

ets_Float3DVec patchCorner( const ets_Float3DVec& centreA, int32 wA, int32 hA )
{
	// Must halve exactly as patchCentre does, or converting there and back would shift odd-sized
	// patches.
	return ets_Float3DVec( centreA.x - centreA.z * float( wA / 2 ), centreA.y - centreA.z * float( hA / 2 ), centreA.z );
}

void erf_mirrorBox( int32* boxA, uint32 mirrorA, int32 wA, int32 hA )
{
	// Corners are pixel positions from 0 to wA - 1, so x becomes wA - 1 - x, and the two ends
	// trade places to keep the smaller one first. At width 24, the range 2 to 7 becomes 16 to 21.
	if( mirrorA & 1u )
	{
		int32 x0L = wA - 1 - boxA[ 2 ], x1L = wA - 1 - boxA[ 0 ];
		boxA[ 0 ] = x0L;
		boxA[ 2 ] = x1L;
	}
	if( mirrorA & 2u )
	{
		int32 y0L = hA - 1 - boxA[ 3 ], y1L = hA - 1 - boxA[ 1 ];
		boxA[ 1 ] = y0L;
		boxA[ 3 ] = y1L;
	}
	// Swapping the axes comes last, as the flips use wA and hA for the original axes. Code 5 on (
	// 2, 3, 7, 9 ) in a 24 x 24 patch first gives ( 16, 3, 21, 9 ), then ( 3, 16, 9, 21 ).
	// buildLayout refuses this bit for non-square patches.
	if( mirrorA & 4u )
	{
		std::swap( boxA[ 0 ], boxA[ 1 ] );
		std::swap( boxA[ 2 ], boxA[ 3 ] );
	}
}

void erf_checkFeatureArr( esm_InStream& inA, const char* signatureA, const ebs_ObjectArr& arrA )
{
	// Emptiness is tested first, so ptr() is not dereferenced for an empty element.
	for( int32 iL = 0; iL < arrA.size(); iL++ )
		if( arrA[ iL ].isEmpty() || !arrA[ iL ].ptr()->isKindOf( erf_cid( erf_Feature_ID ) ) )
			inA.error( "%s: element %i of feature arr is not a feature", signatureA, iL );
}

// ---------------------------------------------------------------- erf_ScanReference

void erf_ScanReference::assignReference( const erf_ScanReference& refA )
{
	refClusterE = refA.refClusterE;
	refIdArrE = refA.refIdArrE;
	patchWidthE = refA.patchWidthE;
	patchHeightE = refA.patchHeightE;
	scanParamE = refA.scanParamE;
}

bool erf_ScanReference::sameReference( const erf_ScanReference& refA ) const
{
	// The scan parameters are compared field by field, because operator== of erf_ScanParam looks
	// at the class alone.
	const erf_ScanParam& pL = scanParamE;
	const erf_ScanParam& qL = refA.scanParamE;
	return refClusterE == refA.refClusterE && refIdArrE == refA.refIdArrE && patchWidthE == refA.patchWidthE && patchHeightE == refA.patchHeightE &&
	       pL.refGridBaseE == qL.refGridBaseE && pL.minRefDistanceE == qL.minRefDistanceE && pL.maxRefDistanceE == qL.maxRefDistanceE &&
	       pL.scaleStepFactorE == qL.scaleStepFactorE;
}

void erf_ScanReference::clearReference()
{
	// Resets the reference points and patch size, while scanParamE keeps its values.
	refClusterE.size( 0 );
	refIdArrE.size( 0 );
	patchWidthE = patchHeightE = 0;
}
