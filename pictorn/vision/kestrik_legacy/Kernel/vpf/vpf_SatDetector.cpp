/*
 * Finds objects by sliding a fixed-size patch over ever smaller copies of a byte image and scoring
 * the windows with feature objects. The detector's init() sets up the scanner and the channel
 * list. For each scale the scanner then resamples its source, builds summed-area tables of pixels
 * and squared pixels, and hands every channel the window positions. Raw activities of zero or more
 * count as hits; they are thinned by overlap and hit limit, then turned into confidences and image
 * coordinates. Scanner position, tables and scratch buffers are changed through const methods, so
 * one scanner or detector can serve one scan at a time.
 */
#include "vpf_SatDetector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined( __x86_64__ ) || defined( __i386__ )
#include <immintrin.h>
// Gates the AVX2 code at compile time. Those functions carry their own target attribute, so the
// rest of the file needs no AVX2 flag, and satAvx2() decides at run time whether they are called.
#define VPF_SAT_AVX2 1
#endif

#include "ebs_Init.h"
#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vbf_Detector.h"
#include "vbf_Scanner.h"
#include "vcf_StreamFields.h"
#include "vpf_Init.h"
#include "vpf_PyramidDetector.h"

namespace
{
	const ebs_ClassId& collectionId() { return ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ]; }
}
bool vpf_isCollection( const ebs_Object* oA ) { return oA != nullptr && oA->isKindOf( collectionId() ); }
bool vpf_isFeature( const ebs_Object* oA ) { return oA != nullptr && oA->isKindOf( vpf_classId( vpf_Feature_ID ) ); }

// Returns the object itself when it is no collection, otherwise its first element, and null for an
// empty reference or an empty collection. The pointer is borrowed from refA and must not outlive
// what refA holds.
const ebs_Object* vpf_firstOf( const ebs_ObjectRef& refA )
{
	const ebs_Object* oL = refA.ptr();
	if( !vpf_isCollection( oL ) ) return oL;
	const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *oL );
	return cL.size() > 0 ? &cL.object( 0 ) : nullptr;
}

// Inverse of vpf_SatScanner::position() along one axis. With border 2 and scale 1.5, window 7 has
// position (7 - 2) * 1.5 = 7.5, and here rint(7.5 / 1.5) + 2 gives 7 again.
int32 vpf_windowCoord( float vA, float scaleA, int32 borderA )
{
	const float rL = std::rint( vA / scaleA );
	// Converting a float outside the int64 range is undefined, so NaN, infinity (a zero scale,
	// say) and huge values become 0 and the result is just the border.
	const int64 iL = std::isfinite( rL ) && std::fabs( rL ) < 4e18f ? int64( rL ) : 0;
	// Keeps the low 16 bits as a signed number: -1 stays -1, but 40000 wraps to -25536, so the
	// range is -32768 to 32767 before the border is added.
	return borderA + int32( int16( uint16( uint64( iL ) & 0xffffu ) ) );
}

// Reads one object and unwraps detectors: with graphA set it takes the detector's reference graph,
// otherwise its feature. A plain graph or feature is taken as it is, and other kinds throw.
void vpf_readFeatureRef( esm_InStream& inA, const char* labelA, ebs_ObjectRef& refA, const char* sigA, bool graphA, bool pyramidA )
{
	ebs_ObjectRef tL;
	vcf_stream::object( inA, labelA, tL );
	// Cleared before the null test, so that reading a null object leaves an empty reference and
	// not the previous one.
	refA = ebs_ObjectRef();
	const ebs_Object* oL = tL.ptr();
	if( oL == nullptr ) return;
	const ebs_ClassId& detL = vpf_classId( vpf_SatDetector_ID );
	// a pyramid detector holds the same fields
	const auto isDetector = [ & ]( const ebs_Object& oA ) { return oA.isKindOf( detL ) || ( pyramidA && oA.isKindOf( vpf_classId( vpf_PyramidSatDetector_ID ) ) ); };
	if( graphA )
	{
		if( isDetector( *oL ) ) refA = static_cast< const vpf_SatDetector& >( *oL ).refGraphE;
		else if( oL->isKindOf( egp_cid( egp_SpatialGraph_ID ) ) ) refA = tL;
		else throw ert_Error( "%s:\nreading feature object (%s)", sigA, oL->classId().nameE );
		return;
	}
	if( isDetector( *oL ) ) refA = static_cast< const vpf_SatDetector& >( *oL ).featureE;
	else if( vpf_isCollection( oL ) )
	{
		// A collection is rebuilt element by element with detectors replaced by their features.
		// Other elements pass through unchecked here; vpf_SatFeature::read() runs
		// vpf_checkFeatures() afterwards to catch wrong kinds.
		const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *oL );
		ebs_ObjectArr arrL;
		for( int32 iL = 0; iL < cL.size(); iL++ )
		{
			const ebs_Object& eL = cL.object( iL );
			if( isDetector( eL ) )
			{
				const ebs_Object* fL = static_cast< const vpf_SatDetector& >( eL ).featureE.ptr();
				// A detector without a feature would leave a gap in the list and a null pointer to
				// copy from, so it is refused.
				if( fL == nullptr ) throw ert_Error( "%s:\nreading feature object (%s)", sigA, eL.classId().nameE );
				arrL.append() = *fL;
			}
			else arrL.append() = eL;
		}
		refA = arrL;
	}
	else if( vpf_isFeature( oL ) ) refA = tL;
	else throw ert_Error( "%s:\nreading feature object (%s)", sigA, oL->classId().nameE );
}

// Guards the later static_casts to vpf_Feature. An empty reference and an empty collection pass;
// elements of a collection are tested as features themselves and not searched any deeper.
void vpf_checkFeatures( const ebs_ObjectRef& refA, const char* sigA )
{
	const ebs_Object* oL = refA.ptr();
	if( oL == nullptr ) return;
	if( !vpf_isCollection( oL ) )
	{
		if( !vpf_isFeature( oL ) ) throw ert_Error( "%s:\nreading feature object (%s)", sigA, oL->classId().nameE );
		return;
	}
	const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *oL );
	for( int32 iL = 0; iL < cL.size(); iL++ )
		if( !vpf_isFeature( &cL.object( iL ) ) ) throw ert_Error( "%s:\nreading feature object (%s)", sigA, cL.object( iL ).classId().nameE );
}

// Swaps rectangle features for their compact form, either the single object or the elements of a
// collection. Other kinds keep their place, so indices into the collection still match.
void vpf_compactRef( ebs_ObjectRef& refA )
{
	const ebs_Object* oL = refA.ptr();
	if( oL == nullptr ) return;
	if( oL->isKindOf( vpf_classId( vpf_RectFeature_ID ) ) )
	{
		// The compact object is complete before refA is assigned; oL points at what refA holds and
		// may not be used after this line.
		refA = vpf_CompactRectFeature( *oL );
		return;
	}
	if( !vpf_isCollection( oL ) ) return;
	const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *oL );
	ebs_ObjectArr arrL;
	for( int32 iL = 0; iL < cL.size(); iL++ )
	{
		const ebs_Object& eL = cL.object( iL );
		if( eL.isKindOf( vpf_classId( vpf_RectFeature_ID ) ) ) arrL.append() = vpf_CompactRectFeature( eL );
		else arrL.append() = eL;
	}
	refA = arrL;
}

float vpf_confidence( float activityA )
{
	// The factor 0.01 is applied in float before widening, so an activity of 100 enters the
	// function as about 1.0.
	return float( vpf_tanhHalf( double( activityA * 0.01f ) ) );
}

#ifdef VPF_SAT_AVX2
namespace
{
	bool satAvx2()
	{
		// A function-local static queries the processor once; later calls only read the stored
		// answer.
		static const bool hasL = __builtin_cpu_supports( "avx2" );
		return hasL;
	}

	/** the two source rows blended with weight aA (of 2^16), kept to 1/64, eight columns at a
	 *  time in the same integer operations as the column-by-column loop; the columns done */
	__attribute__( ( target( "avx2" ) ) ) uint64 blendRows8( const uint8* pA, const uint8* qA, uint32 aA, uint64 widthA, uint16* lineA )
	{
		const __m256i wpL = _mm256_set1_epi32( int32( 65536u - aA ) ), wqL = _mm256_set1_epi32( int32( aA ) );
		uint64 cL = 0;
		// Handles whole groups of eight only, so no byte past widthA is read. The caller finishes
		// the remaining widthA % 8 columns starting from the returned index.
		for( ; cL + 8 <= widthA; cL += 8 )
		{
			const __m256i pL = _mm256_cvtepu8_epi32( _mm_loadl_epi64( reinterpret_cast< const __m128i* >( pA + cL ) ) );
			const __m256i qL = _mm256_cvtepu8_epi32( _mm_loadl_epi64( reinterpret_cast< const __m128i* >( qA + cL ) ) );
			// The weights add up to 65536, so the sum is at most 255 * 65536 and fits 32 bits.
			// Dropping 10 of the 16 fraction bits leaves 64ths: 100 and 200 blended half and half
			// give 9600, which is 150 * 64.
			const __m256i vL = _mm256_srli_epi32( _mm256_add_epi32( _mm256_mullo_epi32( wpL, pL ), _mm256_mullo_epi32( wqL, qL ) ), 10 );
			// the values are below 2^16: packed without saturating
			const __m128i packedL = _mm_packus_epi32( _mm256_castsi256_si128( vL ), _mm256_extracti128_si256( vL, 1 ) );
			_mm_storeu_si128( reinterpret_cast< __m128i* >( lineA + cL ), packedL );
		}
		return cL;
	}
}
#endif

// Bilinear shrinking in integers. stepA is the distance between output samples in source pixels,
// in units of 1/65536: 98304 means 1.5. The result gets a border of fillA on all four sides, and
// lineA is a row buffer the caller can reuse between calls.
void vpf_resampleImage( const eim_ByteImage& srcA, uint32 stepA, int32 borderWA, int32 borderHA, uint8 fillA, eim_ByteImage& dstA,
                        std::vector< uint16 >& lineA )
{
	const uint64 srcWL = uint64( srcA.width() ), srcHL = uint64( srcA.height() );
	// A zero step or an empty source gives size 0, which leaves just the border. For 100 source
	// pixels and step 98304 this yields 6553600 / 98304 = 66.
	uint64 wL = stepA > 0 ? ( srcWL << 16 ) / stepA : 0, hL = stepA > 0 ? ( srcHL << 16 ) / stepA : 0;
	// Keeps the size strictly below the exact quotient. At step 65536 a 100 pixel row first gives
	// 100, the product equals 100 << 16, and the output becomes 99 wide.
	if( wL != 0 && uint64( stepA ) * wL >= ( srcWL << 16 ) ) wL--;
	if( hL != 0 && uint64( stepA ) * hL >= ( srcHL << 16 ) ) hL--;
	const int32 outWL = int32( wL ) + 2 * borderWA, outHL = int32( hL ) + 2 * borderHA;
	lineA.assign( size_t( srcWL ) + 1, 0 );
	dstA = eim_ByteImage( outWL, outHL, true );
	uint8* dL = dstA.data();
	// Fills the interior as well as the border; the loops below then overwrite the interior.
	std::fill( dL, dL + size_t( outWL ) * size_t( outHL ), fillA );
	const uint8* sL = srcA.data();
	// each output column's two source columns and weight, the same for every row
	struct Column
	{
		uint32 ixE, ix1E, wE;
	};
	std::vector< Column > columnsL( static_cast< size_t >( wL ) );
	for( uint64 kL = 0; kL < wL; kL++ )
	{
		const uint64 fxL = kL * stepA;
		// An empty source row means wL is 0 and this loop does not run, so srcWL - 1 cannot wrap
		// around here.
		const uint64 ixL = std::min( fxL >> 16, srcWL - 1 ), ix1L = std::min( ixL + 1, srcWL - 1 );
		columnsL[ size_t( kL ) ] = { uint32( ixL ), uint32( ix1L ), uint32( fxL & 0xffffu ) };
	}
	for( uint64 rL = 0; rL < hL; rL++ )
	{
		const uint64 fyL = rL * stepA;
		// the sample beyond the last row or column is the last one
		const uint64 iyL = std::min( fyL >> 16, srcHL - 1 ), iy1L = std::min( iyL + 1, srcHL - 1 );
		const uint32 aL = uint32( fyL & 0xffffu );
		const uint8* pL = sL + iyL * srcWL;
		const uint8* qL = sL + iy1L * srcWL;
		uint64 cL = 0;
#ifdef VPF_SAT_AVX2
		if( satAvx2() ) cL = blendRows8( pL, qL, aL, srcWL, lineA.data() );
#endif
		// Starts where blendRows8 stopped, or at 0 without AVX2. Shift and weights must stay equal
		// to those in blendRows8, or results would differ between processors and between columns.
		for( ; cL < srcWL; cL++ ) lineA[ size_t( cL ) ] = uint16( ( ( 65536u - aL ) * pL[ cL ] + aL * qL[ cL ] ) >> 10 );
		uint8* outL = dL + ( rL + uint64( borderHA ) ) * uint64( outWL ) + uint64( borderWA );
		const uint16* lineL = lineA.data();
		for( uint64 kL = 0; kL < wL; kL++ )
		{
			const Column& cL = columnsL[ size_t( kL ) ];
			// The shift of 22 removes the 16 weight bits and the 6 fraction bits left by the row
			// blend: 9600 * 65536 >> 22 is 150. The largest sum, 65536 * 16320, still fits 32
			// bits, and the result is truncated, not rounded.
			outL[ kL ] = uint8( ( ( 65536u - cL.wE ) * lineL[ cL.ixE ] + cL.wE * lineL[ cL.ix1E ] ) >> 22 );
		}
	}
}

// ---------------------------------------------------------------- vpf_SatScanner

const ebs_ClassId& vpf_SatScanner::classId() const { return vpf_classId( vpf_SatScanner_ID ); }

ebs_Object& vpf_SatScanner::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_SatScanner::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_SatScanner& >( objectA ) );
	return *this;
}

// Copies the scan settings only. Image, tables, scale and position stay as they were in the
// target, so an image has to be assigned before the new settings take effect.
void vpf_SatScanner::assign( const vpf_SatScanner& sA )
{
	if( &sA == this ) return;
	patchWidthE = sA.patchWidthE;
	patchHeightE = sA.patchHeightE;
	minScaleE = sA.minScaleE;
	maxScaleE = sA.maxScaleE;
	scaleStepE = sA.scaleStepE;
	borderWidthE = sA.borderWidthE;
	borderHeightE = sA.borderHeightE;
}

// Drops images and tables but keeps the settings. An image must be assigned again before the
// scanner is used for windows.
void vpf_SatScanner::clear()
{
	sourceE = eim_ByteImage();
	workImageE = eim_ByteImage();
	sumE.clear();
	sqrE.clear();
	lineE.clear();
	workWidthE = workHeightE = 0;
}

// Field order and labels must match read(). The padding after the equals sign only lines up the
// values in text; read() names the same labels without it.
esm_OutStream& vpf_SatScanner::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width =   ", patchWidthE );
	vcf_stream::field( outA, "patch height =  ", patchHeightE );
	vcf_stream::field( outA, "min scale =     ", minScaleE );
	vcf_stream::field( outA, "max scale =     ", maxScaleE );
	vcf_stream::field( outA, "scale step =    ", scaleStepE );
	vcf_stream::field( outA, "border width =  ", borderWidthE );
	vcf_stream::field( outA, "border height = ", borderHeightE );
	return outA;
}

esm_InStream& vpf_SatScanner::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "min scale =", minScaleE );
	vcf_stream::field( inA, "max scale =", maxScaleE );
	vcf_stream::field( inA, "scale step =", scaleStepE );
	vcf_stream::field( inA, "border width =", borderWidthE );
	vcf_stream::field( inA, "border height =", borderHeightE );
	return inA;
}

// Starts a scan: checks the settings, crops or copies the image into sourceE, then builds the work
// image of the smallest scale and moves to the first window. Positions reported later are relative
// to the cropped region.
void vpf_SatScanner::assign( const eim_ByteImage& imageA, const ets_IntRect& regionA ) const
{
	const char* sigL = "void vpf_SatScanner::assign( const eim_ByteImage& imageA, const ets_IntRect& regionA ) const";
	// A NaN passes this comparison and is caught by the isfinite test that follows.
	if( minScaleE < 1.0f ) throw ert_Error( "%s:\nminScaleE == %f < 1.0 is not allowed", sigL, double( minScaleE ) );
	// a step of 1 or less would never leave the scale loop
	if( !( scaleStepE > 1.0f ) || !std::isfinite( minScaleE ) ) throw ert_Error( "%s:\nscale step %f must be greater than 1", sigL, double( scaleStepE ) );
	if( patchWidthE < 1 || patchHeightE < 1 || borderWidthE < 0 || borderHeightE < 0 || borderWidthE > 1024 )
		throw ert_Error( "%s:\ninvalid patch %i x %i or border %i x %i", sigL, patchWidthE, patchHeightE, borderWidthE, borderHeightE );
	// A region without area means the whole image. The product is taken in 64 bits so that large
	// sides cannot overflow to zero.
	if( int64( regionA.width() ) * regionA.height() == 0 ) sourceE = imageA;
	else
	{
		const ets_IntRect rL( std::max( regionA.vecMin.x, 0 ), std::max( regionA.vecMin.y, 0 ), std::min( regionA.vecMax.x, imageA.width() ),
		                      std::min( regionA.vecMax.y, imageA.height() ) );
		const int32 wL = std::max( rL.width(), 0 ), hL = std::max( rL.height(), 0 );
		sourceE = eim_ByteImage( wL, hL, true );
		for( int32 yL = 0; yL < hL; yL++ )
			std::copy( imageA.data() + ( rL.vecMin.y + yL ) * imageA.width() + rL.vecMin.x, imageA.data() + ( rL.vecMin.y + yL ) * imageA.width() + rL.vecMin.x + wL,
			           sourceE.data() + yL * wL );
	}
	scaleE = minScaleE;
	// Must be computed before the halving below, since it needs the full-size source. A 640 x 480
	// source with a 20 x 20 patch gives min(640 / 21, 480 / 21), about 22.86.
	effMaxScaleE = std::min( float( sourceE.width() ) / float( patchWidthE + 1 ), float( sourceE.height() ) / float( patchHeightE + 1 ) );
	// A negative maxScaleE stands for no limit beyond the one set by the image size.
	if( maxScaleE >= 0.0f ) effMaxScaleE = std::min( effMaxScaleE, maxScaleE );
	halvingsE = 0;
	// Large scales are reached by halving first, leaving at most a factor of 2 for the resampler.
	// Scale 5 passes 5 > 2 and 5 > 4, stops at 5 > 8, and leaves 5 / 4 = 1.25.
	while( scaleE > std::ldexp( 1.0f, halvingsE + 1 ) )
	{
		vbf_halveImage( sourceE );
		halvingsE++;
	}
	createWorkImage();
	resetPosition();
}

// Rebuilds the work image and both tables for the current scaleE. Callers must have brought
// halvingsE in step with scaleE and must reset the position afterwards, because the size of the
// work image changes.
void vpf_SatScanner::createWorkImage() const
{
	if( borderHeightE >= 32 ) throw ert_Error( "%s:\n borderHeightE >= 32", "void vpf_SatScanner::createWorkImage() const" );
	// The part of the scale not yet covered by halvings, in 1/65536 units: scale 5 after two
	// halvings gives 1.25 * 65536 = 81920.
	const uint32 tL = uint32( ( scaleE / std::ldexp( 1.0f, halvingsE ) ) * 65536.0f );
	vpf_resampleImage( sourceE, tL, borderWidthE, borderHeightE, 128, workImageE, lineE );
	workWidthE = workImageE.width();
	workHeightE = workImageE.height();
	regionE.set( 0, 0, workWidthE, workHeightE );
	const uint8* dL = workImageE.data();
	// Table rows are one entry longer than image rows. Entry (x, y) sums the pixels left of x and
	// above y, so windows touching the top or left edge need no special case.
	const int32 twL = workWidthE + 1;
	// every entry is written below: the first row and column zero, the rest running sums (the
	// tables are not cleared first)
	sumE.resize( size_t( twL ) * size_t( workHeightE + 1 ) );
	sqrE.resize( sumE.size() );
	std::fill( sumE.begin(), sumE.begin() + twL, 0u );
	std::fill( sqrE.begin(), sqrE.begin() + twL, 0u );
	for( int32 yL = 0; yL < workHeightE; yL++ )
	{
		uint32 runL = 0, runQL = 0;
		const uint8* pL = dL + size_t( yL ) * size_t( workWidthE );
		uint32* sRowL = sumE.data() + size_t( yL + 1 ) * size_t( twL );
		uint32* qRowL = sqrE.data() + size_t( yL + 1 ) * size_t( twL );
		sRowL[ 0 ] = qRowL[ 0 ] = 0;
		for( int32 xL = 0; xL < workWidthE; xL++ )
		{
			runL += pL[ xL ];
			// These sums may wrap at 2^32 over a large image. Window sums taken from four corners
			// are still exact as long as the window's own sum fits 32 bits, which holds for
			// squared bytes in patches of up to 66051 pixels.
			runQL += uint32( pL[ xL ] ) * pL[ xL ];
			sRowL[ xL + 1 ] = sRowL[ xL + 1 - twL ] + runL;
			qRowL[ xL + 1 ] = qRowL[ xL + 1 - twL ] + runQL;
		}
	}
}

// Steps along the row, then to the start of a later row. Start columns run from vecMin.x up to,
// but not including, vecMax.x - patchWidthE: width 30 and patch 20 give columns 0 to 9. After a
// false return the position is past the end, so resetPosition() or goTo() must come before the
// next window is read.
bool vpf_SatScanner::next( int32 stepA ) const
{
	xE += stepA;
	if( xE >= regionE.vecMax.x - patchWidthE )
	{
		yE += stepA;
		if( yE >= regionE.vecMax.y - patchHeightE ) return false;
		xE = regionE.vecMin.x;
	}
	return true;
}

void vpf_SatScanner::resetPosition() const
{
	xE = regionE.vecMin.x;
	yE = regionE.vecMin.y;
}

// Jumps to a window of the work image, border included in the coordinates. On a false return the
// old position is kept, so callers must test the result before scoring.
bool vpf_SatScanner::goTo( int32 xA, int32 yA ) const
{
	if( regionE.vecMin.x != 0 || regionE.vecMin.y != 0 || regionE.vecMax.x != workWidthE || regionE.vecMax.y != workHeightE )
		throw ert_Error( "%s:\nThis function may not be used when a (sub-) scan region was specified", "bool vpf_SatScanner::goTo( int32 xA, int32 yA ) const" );
	if( xA < 0 || yA < 0 || xA > workWidthE - patchWidthE || yA >= workHeightE - patchHeightE ) return false;
	xE = xA;
	yE = yA;
	return true;
}

// Takes a position as position() returns it, with the scale in z. The scale is changed first
// because the conversion to window coordinates uses the new scaleE; if the window then turns out
// to be out of range, the new scale stays in force.
bool vpf_SatScanner::goTo( const ets_Float3DVec& ulsA ) const
{
	if( ulsA.z != scaleE && !goToScale( ulsA.z ) ) return false;
	return goTo( vpf_windowCoord( ulsA.x, scaleE, borderWidthE ), vpf_windowCoord( ulsA.y, scaleE, borderHeightE ) );
}

// Continues halving the source already in sourceE, which cannot be undone. That is why scales may
// only grow until a new image is assigned.
void vpf_SatScanner::toScale( float scaleA ) const
{
	scaleE = scaleA;
	while( scaleE > std::ldexp( 1.0f, halvingsE + 1 ) )
	{
		vbf_halveImage( sourceE );
		halvingsE++;
	}
	createWorkImage();
	resetPosition();
}

// Returns false without touching the work image when the next scale would reach or pass the limit,
// so the tables of the last scale remain usable.
bool vpf_SatScanner::nextScale() const
{
	const float sL = scaleE * scaleStepE;
	if( sL >= effMaxScaleE ) return false;
	toScale( sL );
	return true;
}

bool vpf_SatScanner::goToScale( float scaleA ) const
{
	if( scaleA == scaleE ) return true;
	if( scaleA < scaleE ) throw ert_Error( "%s:\nscaleA < scaleE: This function can only handle increasing scales", "bool vpf_SatScanner::goToScale( float scaleA ) const" );
	// A scale equal to the limit is accepted here, whereas nextScale() stops on reaching it.
	if( scaleA > effMaxScaleE ) return false;
	toScale( scaleA );
	return true;
}

// Scores the window at the current position. Flat windows give -1, which callers treat as no hit,
// without evaluating the feature.
float vpf_SatScanner::windowActivity( const vpf_Feature& featureA, float contrastLimitA ) const
{
	const int32 wL = workWidthE + 1;
	const int32 pL = xE + yE * wL, hOffL = patchHeightE * wL;
	const uint32* sL = sumE.data() + pL;
	const uint32* qL = sqrE.data() + pL;
	// Top left minus top right minus bottom left plus bottom right. Intermediate wrap-around
	// cancels in unsigned arithmetic.
	const uint32 sumL = sL[ 0 ] - sL[ patchWidthE ] - sL[ hOffL ] + sL[ hOffL + patchWidthE ];
	const uint32 sqrL = qL[ 0 ] - qL[ patchWidthE ] - qL[ hOffL ] + qL[ hOffL + patchWidthE ];
	const float nL = float( patchWidthE * patchHeightE );
	// With n pixels this is n * n times the variance, so the limit must be in the same units (see
	// scanChannels). For n = 400 and deviation 10 it is 16000000, and n / sqrt of it is 0.1, the
	// inverse deviation passed on.
	const float vL = nL * float( sqrL ) - float( sumL ) * float( sumL );
	if( !( vL > contrastLimitA ) ) return -1.0f;
	return featureA.activity( sL, wL, nL / std::sqrt( vL ) );
}

// Windows left in the row from the current column, following the bounds of next(). It is at least
// 1 because the scan loops always score the window they stand on.
int32 vpf_SatScanner::rowWindows() const { return std::max( regionE.vecMax.x - patchWidthE - xE, 1 ); }

#ifdef VPF_SAT_AVX2
namespace
{
	/** the exact float of each unsigned lane (its halves are exact, their sum rounded once) */
	__attribute__( ( target( "avx2" ) ) ) inline __m256 unsignedToFloat( __m256i vA )
	{
		// The conversion instruction reads lanes as signed, so 3000000000 would come out negative.
		// Split into 45776 * 65536 + 24064, both halves are small positive numbers.
		const __m256 hiL = _mm256_mul_ps( _mm256_cvtepi32_ps( _mm256_srli_epi32( vA, 16 ) ), _mm256_set1_ps( 65536.0f ) );
		return _mm256_add_ps( hiL, _mm256_cvtepi32_ps( _mm256_and_si256( vA, _mm256_set1_epi32( 0xFFFF ) ) ) );
	}

	/** the window sums of eight neighbouring windows from their table corners */
	__attribute__( ( target( "avx2" ) ) ) inline __m256i boxSums8( const uint32* tA, int32 pwA, int32 hOffA )
	{
		// Loads eight entries at each corner without any alignment demand. The caller must make
		// sure that the last of the eight windows still lies within the row.
		const __m256i aL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( tA ) );
		const __m256i bL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( tA + pwA ) );
		const __m256i cL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( tA + hOffA ) );
		const __m256i dL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( tA + hOffA + pwA ) );
		return _mm256_add_epi32( _mm256_sub_epi32( _mm256_sub_epi32( aL, bL ), cL ), dL );
	}

	/** the contrast test and inverse deviations of windows 0 .. countA & ~7 of a row, as the
	 *  window-by-window loop computes them (the same float operations, lane by lane); the
	 *  windows done */
	__attribute__( ( target( "avx2" ) ) ) int32 windowDeviations8( const uint32* sA, const uint32* qA, int32 pwA, int32 hOffA, float nA, float limitA,
	                                                               int32 countA, uint8* activeA, float* invDevA, float* outA )
	{
		const __m256 nL = _mm256_set1_ps( nA ), limitL = _mm256_set1_ps( limitA ), minusOneL = _mm256_set1_ps( -1.0f );
		int32 iL = 0;
		for( ; iL + 8 <= countA; iL += 8 )
		{
			const __m256 sumL = unsignedToFloat( boxSums8( sA + iL, pwA, hOffA ) ), sqrL = unsignedToFloat( boxSums8( qA + iL, pwA, hOffA ) );
			const __m256 vL = _mm256_sub_ps( _mm256_mul_ps( nL, sqrL ), _mm256_mul_ps( sumL, sumL ) );
			// An ordered comparison: a NaN lane counts as inactive, as it does in the scalar test.
			const __m256 activeL = _mm256_cmp_ps( vL, limitL, _CMP_GT_OQ );
			// Inactive lanes may hold the root of a negative number or a division by zero. Masking
			// them turns these into 0.0, the value the scalar loop stores.
			_mm256_storeu_ps( invDevA + iL, _mm256_and_ps( activeL, _mm256_div_ps( nL, _mm256_sqrt_ps( vL ) ) ) );
			// Active lanes keep what outA already held, so outA must be a readable buffer of
			// countA entries even before any score is written.
			_mm256_storeu_ps( outA + iL, _mm256_blendv_ps( minusOneL, _mm256_loadu_ps( outA + iL ), activeL ) );
			const uint32 maskL = uint32( _mm256_movemask_ps( activeL ) );
			for( int32 jL = 0; jL < 8; jL++ ) activeA[ iL + jL ] = uint8( ( maskL >> jL ) & 1u );
		}
		return iL;
	}
}
#endif

// Row version of windowActivity() for countA windows starting at the current position, which it
// does not move. countA may not exceed rowWindows(). Contrast is settled for the whole row first,
// then the feature gets the mask and inverse deviations in one call.
void vpf_SatScanner::windowActivities( const vpf_Feature& featureA, float contrastLimitA, int32 countA, float* outA ) const
{
	const int32 wL = workWidthE + 1;
	const int32 pL = xE + yE * wL, hOffL = patchHeightE * wL;
	const uint32* sL = sumE.data() + pL;
	const uint32* qL = sqrE.data() + pL;
	const float nL = float( patchWidthE * patchHeightE );
	invDevE.resize( size_t( countA ) );
	activeE.resize( size_t( countA ) );
	int32 iL = 0;
#ifdef VPF_SAT_AVX2
	if( satAvx2() ) iL = windowDeviations8( sL, qL, patchWidthE, hOffL, nL, contrastLimitA, countA, activeE.data(), invDevE.data(), outA );
#endif
	// Finishes the windows left over from the groups of eight, or does all of them without AVX2.
	// The expressions must stay in step with windowDeviations8 so that a window's score does not
	// depend on its place in the row.
	for( ; iL < countA; iL++ )
	{
		const uint32 sumL = sL[ iL ] - sL[ iL + patchWidthE ] - sL[ iL + hOffL ] + sL[ iL + hOffL + patchWidthE ];
		const uint32 sqrL = qL[ iL ] - qL[ iL + patchWidthE ] - qL[ iL + hOffL ] + qL[ iL + hOffL + patchWidthE ];
		const float vL = nL * float( sqrL ) - float( sumL ) * float( sumL );
		const bool activeL = vL > contrastLimitA;
		activeE[ size_t( iL ) ] = activeL ? 1 : 0;
		invDevE[ size_t( iL ) ] = activeL ? nL / std::sqrt( vL ) : 0.0f;
		if( !activeL ) outA[ iL ] = -1.0f;
	}
	featureA.activities( sL, wL, invDevE.data(), activeE.data(), countA, outA );
}

// Maps the window back to source coordinates by removing the border and multiplying by the scale.
// Windows starting in the border get negative coordinates. The scale travels along in z, where
// goTo() and the roll refinement expect it.
ets_Float3DVec vpf_SatScanner::position() const
{
	return ets_Float3DVec( float( xE - borderWidthE ) * scaleE, float( yE - borderHeightE ) * scaleE, scaleE );
}

// Number of start positions at step 1, matching next(). Zero means the patch no longer fits, and
// the detector's scale loop ends on it.
int32 vpf_SatScanner::scanArea() const
{
	return std::max( regionE.width() - patchWidthE, 0 ) * std::max( regionE.height() - patchHeightE, 0 );
}

// Estimates the roll of one window from the tables of the current scale, so it has to be called
// before the scanner moves on to another scale.
float vpf_SatScanner::angDeg( const vpf_RollEstimator& estimatorA, int32 xA, int32 yA, float rollMidDegA, float rollRangeDegA ) const
{
	if( xA < 0 || yA < 0 || xA > workWidthE - patchWidthE || yA > workHeightE - patchHeightE )
		throw ert_Error( "%s:\nxA (%i) or yA (%i) out of range",
		                 "float vpf_SatScanner::angDeg( const vpf_RollEstimator& estimatorA, int32 xA, int32 yA, float rollMidDegA, float rollRangeDegA ) const", xA, yA );
	const int32 wL = workWidthE + 1;
	const int32 pL = xA + yA * wL, hOffL = patchHeightE * wL;
	const uint32* sL = sumE.data() + pL;
	const uint32* qL = sqrE.data() + pL;
	const float nL = float( patchWidthE * patchHeightE );
	const float meanL = float( sL[ 0 ] - sL[ patchWidthE ] - sL[ hOffL ] + sL[ hOffL + patchWidthE ] ) / nL;
	const float varL = float( qL[ 0 ] - qL[ patchWidthE ] - qL[ hOffL ] + qL[ hOffL + patchWidthE ] ) / nL - meanL * meanL;
	// Rounding can push the variance of a flat window slightly below zero. Such windows get
	// deviation 0 and an inverse deviation of 0, which avoids a root of a negative number and a
	// division by zero.
	const float devL = varL > 0.0f ? std::sqrt( varL ) : 0.0f;
	return estimatorA.estimate( sL, wL, devL > 0.0f ? 1.0f / devL : 0.0f, rollMidDegA, rollRangeDegA, nullptr );
}

// ---------------------------------------------------------------- vpf_SatFeature

const ebs_ClassId& vpf_SatFeature::classId() const { return vpf_classId( vpf_SatFeature_ID ); }

ebs_Object& vpf_SatFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_SatFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_SatFeature& >( objectA ) );
	return *this;
}

// The turned feature sets are not copied. Clearing initializedE makes init() rebuild them from the
// copied references at the next scan.
void vpf_SatFeature::assign( const vpf_SatFeature& fA )
{
	if( &fA == this ) return;
	preScanStrideE = fA.preScanStrideE;
	preScanActivityE = fA.preScanActivityE;
	graphRefE = fA.graphRefE;
	preFeatureRefE = fA.preFeatureRefE;
	mainFeatureRefE = fA.mainFeatureRefE;
	rollEstimatorRefE = fA.rollEstimatorRefE;
	rollStartE = fA.rollStartE;
	rollExtentE = fA.rollExtentE;
	initializedE = false;
}

esm_OutStream& vpf_SatFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vcf_stream::field( outA, "pre scan stride =     ", preScanStrideE );
	vcf_stream::field( outA, "pre scan activity =   ", preScanActivityE );
	vcf_stream::object( outA, "graph ref =           ", graphRefE );
	vcf_stream::object( outA, "pre feature ref =     ", preFeatureRefE );
	vcf_stream::object( outA, "main feature ref =    ", mainFeatureRefE );
	vcf_stream::object( outA, "roll estimator ref =  ", rollEstimatorRefE );
	return outA;
}

// The refusals after the fields are read let graph(), init() and scan() cast the references
// without testing their kinds again.
esm_InStream& vpf_SatFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_SatFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	vcf_stream::field( inA, "pre scan stride =", preScanStrideE );
	vcf_stream::field( inA, "pre scan activity =", preScanActivityE );
	// In text form an entry may also be a detector, whose graph or feature is then taken; the
	// binary form must hold the objects themselves.
	if( inA.isText() )
	{
		vpf_readFeatureRef( inA, "graph ref =", graphRefE, sigL, true, false );
		vpf_readFeatureRef( inA, "pre feature ref =", preFeatureRefE, sigL, false, false );
		vpf_readFeatureRef( inA, "main feature ref =", mainFeatureRefE, sigL, false, false );
	}
	else
	{
		vcf_stream::object( inA, "graph ref =", graphRefE );
		vcf_stream::object( inA, "pre feature ref =", preFeatureRefE );
		vcf_stream::object( inA, "main feature ref =", mainFeatureRefE );
	}
	// Streams before version 101 have no estimator. Clearing first keeps an object that is read
	// into a second time from holding on to its old one.
	rollEstimatorRefE = ebs_ObjectRef();
	if( versionL >= 101 ) vcf_stream::object( inA, "roll estimator ref =", rollEstimatorRefE );
	if( preScanStrideE > 1 && preFeatureRefE.isEmpty() ) throw ert_Error( "%s:\npreScanStrideE > 1 but no pre feature attached", sigL );
	vpf_checkFeatures( preFeatureRefE, sigL );
	vpf_checkFeatures( mainFeatureRefE, sigL );
	if( !graphRefE.isEmpty() && !graphRefE->isKindOf( egp_cid( egp_SpatialGraph_ID ) ) ) throw ert_Error( "%s:\nreading feature object (%s)", sigL, graphRefE->classId().nameE );
	if( !rollEstimatorRefE.isEmpty() && !rollEstimatorRefE->isKindOf( vpf_classId( vpf_RollEstimator_ID ) ) )
		throw ert_Error( "%s:\nreading feature object (%s)", sigL, rollEstimatorRefE->classId().nameE );
	initializedE = false;
	return inA;
}

int32 vpf_SatFeature::patchWidth() const
{
	const ebs_Object* fL = vpf_firstOf( mainFeatureRefE );
	if( !vpf_isFeature( fL ) ) throw ert_Error( "%s:\nmain feature missing", "int32 vpf_SatFeature::patchWidth() const" );
	return static_cast< const vpf_Feature* >( fL )->patchWidth();
}

int32 vpf_SatFeature::patchHeight() const
{
	const ebs_Object* fL = vpf_firstOf( mainFeatureRefE );
	if( !vpf_isFeature( fL ) ) throw ert_Error( "%s:\nmain feature missing", "int32 vpf_SatFeature::patchHeight() const" );
	return static_cast< const vpf_Feature* >( fL )->patchHeight();
}

const egp_SpatialGraph& vpf_SatFeature::graph() const
{
	if( graphRefE.isEmpty() ) throw ert_Error( "%s:\nno graph available", "const egp_SpatialGraph& vpf_SatFeature::graph() const" );
	return static_cast< const egp_SpatialGraph& >( *graphRefE.ptr() );
}

bool vpf_SatFeature::supportsRoll() const { return vpf_isCollection( mainFeatureRefE.ptr() ); }

float vpf_SatFeature::activity( const uint8*, int32, float, float ) const
{
	throw ert_Error( "%s:\nfunction is not implemented", "float vpf_SatFeature::activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const" );
}

// Number of features covering one quarter turn, or 0 for a single feature without roll handling.
// init(), rollSet() and scan() choose their path by this value.
int32 vpf_SatFeature::rollFeatures() const
{
	const ebs_Object* oL = mainFeatureRefE.ptr();
	if( oL == nullptr ) throw ert_Error( "%s:\nno main feature attached", "int32 vpf_SatFeature::rollFeatures() const" );
	return vpf_isCollection( oL ) ? static_cast< const ebs_ObjectCollection& >( *oL ).size() : 0;
}

// Builds the features for the wanted roll range from n features spaced 90 / n degrees apart.
// init() calls this only for n above 0, which the division below relies on.
void vpf_SatFeature::rollSet( const ebs_ObjectRef& refA, ebs_ObjectArr& setA, bool anglesA ) const
{
	const char* sigL = "void vpf_SatFeature::init() const";
	const int32 nL = rollFeatures();
	// scan() pairs pre and main features by index, so both collections need the same number of
	// steps.
	if( !vpf_isCollection( refA.ptr() ) || static_cast< const ebs_ObjectCollection& >( *refA.ptr() ).size() != nL )
		throw ert_Error( "%s:\npre and main features differ in their roll steps", sigL );
	const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *refA.ptr() );
	const float stepL = 90.0f / float( nL );
	setA.clear();
	// Angles are recorded only in the pass over the main features. Filling them for the pre
	// features too would break the match between anglesE and mainSetE.
	if( anglesA ) anglesE.clear();
	for( int32 kL = -2 * nL; kL < 2 * nL; kL++ )
	{
		const float aL = float( kL ) * stepL;
		// Half a step of slack on both sides, bounds excluded. With n = 3, start -45 and extent
		// 90, angles must lie between -60 and 60, which leaves -30, 0 and 30.
		if( !( rollStartE - stepL * 0.5f < aL && aL < rollStartE + rollExtentE + stepL * 0.5f ) ) continue;
		// Splits the angle into quarter turns and a base feature, with qL = 2 meaning no turn. For
		// n = 3 and -30 degrees, kL is -1 and iL is 5, so qL = 1 and eL = 2: the 60 degree feature
		// turned left once.
		const int32 iL = kL + 2 * nL, qL = iL / nL, eL = iL % nL;
		ebs_ObjectRef& entryL = setA.append();
		entryL = cL.object( eL );
		vpf_Feature& fL = static_cast< vpf_Feature& >( *entryL.ptr() );
		for( int32 tL = 0; tL < qL - 2; tL++ ) fL.rotateRight90();
		for( int32 tL = 0; tL < 2 - qL; tL++ ) fL.rotateLeft90();
		if( anglesA ) anglesE.append( aL );
	}
}

// Builds the feature sets on first use and after any change that clears initializedE. The flag is
// set last, so a throw on the way leaves the object to be rebuilt by the next call.
void vpf_SatFeature::init() const
{
	if( initializedE ) return;
	const int32 nL = rollFeatures();
	preSetE.clear();
	mainSetE.clear();
	anglesE.clear();
	if( nL == 0 )
	{
		if( rollStartE != 0.0f || rollExtentE != 0.0f )
			throw ert_Error( "%s:\nSatFeature is not configured for roll handling", "void vpf_SatFeature::init() const" );
		// a main feature without roll steps takes a single pre feature, not a set of turned ones
		if( vpf_isCollection( preFeatureRefE.ptr() ) )
			throw ert_Error( "%s:\npre and main features differ in their roll steps", "void vpf_SatFeature::init() const" );
		if( !preFeatureRefE.isEmpty() ) preSetE.append() = *preFeatureRefE.ptr();
		mainSetE.append() = *mainFeatureRefE.ptr();
		// A single angle of 0 keeps anglesE as long as mainSetE, since scan() indexes both with
		// the same counter.
		anglesE.append( 0.0f );
	}
	else
	{
		rollSet( mainFeatureRefE, mainSetE, true );
		if( !preFeatureRefE.isEmpty() ) rollSet( preFeatureRefE, preSetE, false );
	}
	// every entry, turned or not, evaluates windows of the scanner's size (so turned ones must be square)
	const int32 pwL = patchWidth(), phL = patchHeight();
	for( const ebs_ObjectArr* setL : { &preSetE, &mainSetE } )
		for( int32 iL = 0; iL < setL->size(); iL++ )
		{
			const vpf_Feature& fL = static_cast< const vpf_Feature& >( setL->object( iL ) );
			if( fL.patchWidth() != pwL || fL.patchHeight() != phL )
				throw ert_Error( "%s:\nfeature sizes differ (%i x %i, %i x %i)", "void vpf_SatFeature::init() const", fL.patchWidth(), fL.patchHeight(), pwL, phL );
		}
	initializedE = true;
}

namespace
{
	/** vpf_scanAllWindows with the scoring inlined */
	template< class ScoreT > void scanAllWindowsWith( const vpf_SatScanner& sA, const vpf_Feature& featureA, float limitA, const ScoreT& scoreA )
	{
		// Visits windows in the same order as a plain next() loop but scores them a row at a time.
		// The buffer is kept across rows to avoid repeated allocation.
		std::vector< float > actL;
		sA.resetPosition();
		do
		{
			const int32 nL = sA.rowWindows();
			if( nL == 1 )
			{
				scoreA( sA.windowActivity( featureA, limitA ) );
				// In a do-while loop this jumps to the condition, so the scanner still advances.
				continue;
			}
			actL.resize( size_t( nL ) );
			sA.windowActivities( featureA, limitA, nL, actL.data() );
			for( int32 iL = 0; iL < nL; iL++ )
			{
				// The scores are already known, but scoreA may ask the scanner for position(), so
				// the scanner has to stand on window iL. The step out of the row's last window is
				// left to the loop condition.
				if( iL > 0 ) sA.next( 1 );
				scoreA( actL[ size_t( iL ) ] );
			}
		} while( sA.next( 1 ) );
	}
}

void vpf_SatFeature::rollPass( const vpf_SatScanner& sA, const vpf_Feature* preA, const vpf_Feature& mainA, float angleA, float limitA,
                               vde_DetInfoArr& hitsA, vde_DetInfo& bestA ) const
{
	// Reads the position from the scanner, so it must run while the scanner still stands on the
	// scored window. The best window is tracked even when its score is negative, which lets the
	// detector report something when there are no hits.
	auto record = [ & ]( float aA ) __attribute__( ( noinline ) )
	{
		if( aA >= 0.0f ) hitsA.append( vde_DetInfo( sA.position(), aA, 0.0f, 0.0f, angleA ) );
		if( aA > bestA.act ) bestA = vde_DetInfo( sA.position(), aA, 0.0f, 0.0f, angleA );
	};
	// most windows are neither a hit nor the best so far: their test stays in the scan's loop
	auto take = [ & ]( float aA )
	{
		if( aA >= 0.0f || aA > bestA.act ) record( aA );
	};
	if( preScanStrideE < 2 || preA == nullptr )
	{
		scanAllWindowsWith( sA, mainA, limitA, take );
		return;
	}
	vpf_scanWindows( sA, preScanStrideE, preA, preScanActivityE, limitA, [ & ]() { take( sA.windowActivity( mainA, limitA ) ); } );
}

// Coarse-to-fine scan: the pre feature is tried on a grid of strideA, and around each grid point
// that passes, the block of strideA x strideA windows is handed to scoreA. Without a pre feature
// or with a stride below 2, scoreA sees every window.
void vpf_scanWindows( const vpf_SatScanner& sA, int32 strideA, const vpf_Feature* preA, float preActivityA, float limitA,
                      const std::function< void() >& scoreA )
{
	sA.resetPosition();
	if( strideA < 2 || preA == nullptr )
	{
		do scoreA();
		while( sA.next( 1 ) );
		return;
	}
	const int32 pL = strideA, halfL = pL >> 1;
	// With stride 4 the grid points are 2, 6, 10 and so on, and point 6 covers columns 4 to 7.
	// Neighbouring blocks do not overlap, so a window is scored at most once.
	for( int32 yL = halfL; yL <= sA.workHeightE - sA.patchHeightE - halfL; yL += pL )
		for( int32 xL = halfL; xL <= sA.workWidthE - sA.patchWidthE - halfL; xL += pL )
		{
			// goTo() has to come first, because windowActivity() reads the window at the current
			// position.
			if( !sA.goTo( xL, yL ) || !( sA.windowActivity( *preA, limitA ) > preActivityA ) ) continue;
			for( int32 dyL = 0; dyL < pL; dyL++ )
				for( int32 dxL = 0; dxL < pL; dxL++ )
					if( sA.goTo( xL + dxL - halfL, yL + dyL - halfL ) ) scoreA();
		}
}

// Form for callers outside this file. Scans in here use the template directly and save an indirect
// call per window.
void vpf_scanAllWindows( const vpf_SatScanner& sA, const vpf_Feature& featureA, float limitA, const std::function< void( float ) >& scoreA )
{
	scanAllWindowsWith( sA, featureA, limitA, scoreA );
}

void vpf_mirrorGraph( egp_SpatialGraph& gA, float widthA )
{
	for( int32 iL = 0; iL < gA.nodeCount(); iL++ )
	{
		egp_SpatialNode& nL = gA.node( iL );
		// Reflects the node within the patch: for width 20, x = 5 becomes 15. Ids 0 and 1 change
		// places, as do 240 and 241 (481 - 240 = 241); other ids stay.
		nL.posE.x = widthA - nL.posE.x;
		if( nL.idE == 0 || nL.idE == 1 ) nL.idE = 1 - nL.idE;
		else if( nL.idE == 240 || nL.idE == 241 ) nL.idE = 481 - nL.idE;
	}
}

// Scores all windows of the scanner's current scale for each roll angle. hitsA is emptied first,
// while bestA is only ever improved, so the caller can carry it across scales and channels.
void vpf_SatFeature::scan( const vpf_SatScanner& sA, float rollStartA, float rollExtentA, float overlapThrA, float limitA, vde_DetInfoArr& hitsA,
                           vde_DetInfo& bestA ) const
{
	// The feature sets depend on the roll range, so a changed range forces a rebuild; repeated
	// calls with the same range reuse the sets.
	if( rollStartA != rollStartE || rollExtentA != rollExtentE )
	{
		rollStartE = rollStartA;
		rollExtentE = rollExtentA;
		initializedE = false;
	}
	init();
	hitsA.clear();
	for( int32 jL = 0; jL < mainSetE.size(); jL++ )
	{
		const vpf_Feature* preL = jL < preSetE.size() ? static_cast< const vpf_Feature* >( preSetE.objectPtr( jL ).ptr() ) : nullptr;
		rollPass( sA, preL, static_cast< const vpf_Feature& >( mainSetE.object( jL ) ), anglesE[ jL ], limitA, hitsA, bestA );
	}
	if( hitsA.size() == 0 ) return;
	// Done before the roll refinement so that the estimator runs only for the hits that survive.
	hitsA.suppressOverlaps( overlapThrA, sA.patchWidthE, sA.patchHeightE );
	const int32 nL = rollFeatures();
	if( rollEstimatorRefE.isEmpty() || nL < 1 ) return;
	const vpf_RollEstimator& eL = static_cast< const vpf_RollEstimator& >( *rollEstimatorRefE.ptr() );
	for( int32 iL = 0; iL < hitsA.size(); iL++ )
	{
		vde_DetInfo& hL = hitsA[ iL ];
		const float sL = hL.uls.z;
		// The hit is converted back to window coordinates with its own scale, which is still the
		// one the tables were built for. The search range is one roll step around the hit's angle,
		// 30 degrees for three features.
		hL.roll = sA.angDeg( eL, vpf_windowCoord( hL.uls.x, sL, sA.borderWidthE ), vpf_windowCoord( hL.uls.y, sL, sA.borderHeightE ), hL.roll, 90.0f / float( nL ) );
	}
}

// Converts the references, not the built sets, so the sets must be built again before the next
// scan.
void vpf_SatFeature::makeCompact()
{
	vpf_compactRef( preFeatureRefE );
	vpf_compactRef( mainFeatureRefE );
	initializedE = false;
}

void vpf_SatFeature::mirrorX()
{
	if( mainFeatureRefE.isEmpty() ) throw ert_Error( "vpf_SatFeature::mirrorX(): no main feature" );
	initializedE = false;
	init();
	for( int32 iL = 0; iL < preSetE.size(); iL++ ) static_cast< vpf_Feature& >( preSetE.object( iL ) ).mirrorX();
	for( int32 iL = 0; iL < mainSetE.size(); iL++ ) static_cast< vpf_Feature& >( mainSetE.object( iL ) ).mirrorX();
	if( graphRefE.isEmpty() ) return;
	vpf_mirrorGraph( static_cast< egp_SpatialGraph& >( *graphRefE.ptr() ), float( static_cast< const vpf_Feature& >( mainSetE.object( 0 ) ).patchWidth() ) );
}

// ---------------------------------------------------------------- vpf_SatDetector

const ebs_ClassId& vpf_SatDetector::classId() const { return vpf_classId( vpf_SatDetector_ID ); }

ebs_Object& vpf_SatDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_SatDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_SatDetector& >( objectA ) );
	return *this;
}

// Copies settings and references but neither scanner nor channel list. The cleared flag makes the
// next init() derive both anew.
void vpf_SatDetector::assign( const vpf_SatDetector& dA )
{
	if( &dA == this ) return;
	patchWidthE = dA.patchWidthE;
	patchHeightE = dA.patchHeightE;
	minDefScaleE = dA.minDefScaleE;
	maxDefScaleE = dA.maxDefScaleE;
	scaleStepE = dA.scaleStepE;
	overlapThrE = dA.overlapThrE;
	borderWidthE = dA.borderWidthE;
	borderHeightE = dA.borderHeightE;
	refGraphE = dA.refGraphE;
	refId1E = dA.refId1E;
	refId2E = dA.refId2E;
	hitLimitE = dA.hitLimitE;
	featureE = dA.featureE;
	compactFeaturesE = dA.compactFeaturesE;
	minContrastE = dA.minContrastE;
	minScaleE = dA.minScaleE;
	maxScaleE = dA.maxScaleE;
	rollStartE = dA.rollStartE;
	rollExtentE = dA.rollExtentE;
	initializedE = false;
}

void vpf_SatDetector::clear()
{
	scannerE.clear();
	rawE.clear();
	initializedE = false;
}

// The scale limits and the roll range set at run time are not written. After reading, the default
// scales apply until setRange() is called.
esm_OutStream& vpf_SatDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 106, true );
	vbf_writeScanFields( outA, 20, patchWidthE, patchHeightE, minDefScaleE, maxDefScaleE, scaleStepE, overlapThrE );
	vcf_stream::field( outA, "border width =      ", borderWidthE );
	vcf_stream::field( outA, "border height =     ", borderHeightE );
	vcf_stream::object( outA, "ref graph =         ", refGraphE );
	vcf_stream::field( outA, "ref id 1 =          ", refId1E );
	vcf_stream::field( outA, "ref id 2 =          ", refId2E );
	vcf_stream::field( outA, "hit limit =         ", hitLimitE );
	vcf_stream::object( outA, "feature =           ", featureE );
	vcf_stream::field( outA, "compact features =  ", compactFeaturesE );
	vcf_stream::field( outA, "min contrast =      ", minContrastE );
	return outA;
}

// Running init() right away refuses inconsistent sizes at load time. A detector without a feature
// can still be read, since its patch size may not be known yet.
esm_InStream& vpf_SatDetector::read( esm_InStream& inA )
{
	readFields( inA, "esm_InStream& vpf_SatDetector::read( esm_InStream& inA )" );
	if( !featureE.isEmpty() ) init();
	return inA;
}

// Fields of older versions must be consumed even when their values are dropped, or the fields
// after them would be read from the wrong place. Fields an older version lacks keep the values the
// object had before.
void vpf_SatDetector::readFields( esm_InStream& inA, const char* sigL )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 106, true );
	vbf_readScanFields( inA, patchWidthE, patchHeightE, minDefScaleE, maxDefScaleE, scaleStepE, overlapThrE );
	vcf_stream::field( inA, "border width =", borderWidthE );
	vcf_stream::field( inA, "border height =", borderHeightE );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	vcf_stream::field( inA, "ref id 1 =", refId1E );
	vcf_stream::field( inA, "ref id 2 =", refId2E );
	if( versionL < 106 )
	{
		bool preFilterL = false;
		vcf_stream::field( inA, "pre filter =", preFilterL );
		if( preFilterL ) throw ert_Error( "%s:\npre filter: deprecated functionality", sigL );
	}
	// Both values are read only to move past them. For version 101 the order is pre filter, these
	// two, hit limit, pre feature, feature.
	if( versionL <= 101 )
	{
		int32 strideL = 0;
		float activityL = 0.0f;
		vcf_stream::field( inA, "pre scan stride =", strideL );
		vcf_stream::field( inA, "pre scan activity =", activityL );
	}
	if( versionL >= 101 ) vcf_stream::field( inA, "hit limit =", hitLimitE );
	if( versionL <= 101 )
	{
		ebs_ObjectRef preL;
		vcf_stream::object( inA, "pre feature =", preL );
		if( !preL.isEmpty() ) throw ert_Error( "%s:\npre-feature definition was moved to class vpf_SatFeature", sigL );
	}
	vcf_stream::object( inA, "feature =", featureE );
	if( versionL == 103 )
	{
		ebs_ObjectRef r45L;
		vcf_stream::object( inA, "feature r45 =", r45L );
	}
	if( versionL >= 105 )
	{
		vcf_stream::field( inA, "compact features =", compactFeaturesE );
		vcf_stream::field( inA, "min contrast =", minContrastE );
	}
	vpf_checkFeatures( featureE, sigL );
	if( !refGraphE.isEmpty() && !refGraphE->isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
		throw ert_Error( "%s:\nreading feature object (%s)", sigL, refGraphE->classId().nameE );
	// -1 marks the scale limits as not set, so initScanner() falls back on the defaults just read.
	minScaleE = maxScaleE = -1.0f;
	initializedE = false;
}

// An explicit size wins and -1 means take it from the first feature. Without a usable feature the
// result is 0, not an error.
int32 vpf_SatDetector::patchWidth() const
{
	if( patchWidthE != -1 ) return patchWidthE;
	const ebs_Object* fL = vpf_firstOf( featureE );
	return vpf_isFeature( fL ) ? static_cast< const vpf_Feature* >( fL )->patchWidth() : 0;
}

int32 vpf_SatDetector::patchHeight() const
{
	if( patchHeightE != -1 ) return patchHeightE;
	const ebs_Object* fL = vpf_firstOf( featureE );
	return vpf_isFeature( fL ) ? static_cast< const vpf_Feature* >( fL )->patchHeight() : 0;
}

const egp_SpatialGraph& vpf_SatDetector::refGraph() const
{
	if( refGraphE.isEmpty() ) throw ert_Error( "%s:\nno graph available", "const egp_SpatialGraph& vpf_SatDetector::refGraph() const" );
	return static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
}

// A channel's own graph comes first; channel 0 alone may fall back on the detector's reference
// graph. init() is needed because it fills the channel list.
const egp_SpatialGraph& vpf_SatDetector::refGraph( int32 indexA ) const
{
	const char* sigL = "const egp_SpatialGraph& vpf_SatDetector::refGraph( int32 indexA ) const";
	init();
	if( indexA < 0 || indexA >= featureArrE.size() ) throw ert_Error( "%s:\nindexA is out of range", sigL );
	const vpf_Feature& fL = static_cast< const vpf_Feature& >( featureArrE.object( indexA ) );
	if( fL.hasGraph() ) return fL.graph();
	if( indexA == 0 ) return refGraph();
	throw ert_Error( "%s:\nindexed feature has no graph", sigL );
}

// Turns distances in the image into scales by dividing by the distance between the two reference
// nodes. With a reference distance of 20, a range of 40 to 200 becomes scales 2 to 10.
void vpf_SatDetector::setRange( float minDistA, float maxDistA )
{
	const float dL = refGraphE.isEmpty() ? -1.0f : vbf_refDistance( refGraph(), refId1E, refId2E );
	// Written as a negated comparison so that a missing graph (-1), a zero distance and NaN are
	// all refused before the division.
	if( !( dL > 0.0f ) ) throw ert_Error( "%s:\nCould not determine reference distance in reference graph", "void vpf_SatDetector::setRange( float minDistA, float maxDistA )" );
	maxScaleE = maxDistA / dL;
	// The lower limit is held at 1 or more because the scanner refuses scales below that.
	minScaleE = std::max( 1.0f, std::min( minDistA / dL, maxScaleE ) );
	initializedE = false;
}

// Only the first feature is asked whether it handles roll. If it does not, the range is reset to
// zero and the caller learns this from the false result.
bool vpf_SatDetector::setRollRange( float startA, float extentA )
{
	initializedE = false;
	const ebs_Object* fL = vpf_firstOf( featureE );
	if( vpf_isFeature( fL ) && static_cast< const vpf_Feature* >( fL )->supportsRoll() )
	{
		rollStartE = startA;
		rollExtentE = extentA;
		return true;
	}
	rollStartE = rollExtentE = 0.0f;
	return false;
}

void vpf_SatDetector::init() const
{
	if( initializedE ) return;
	// Has to run before buildChannels(), which checks the channels against the patch size stored
	// in the scanner.
	initScanner( classId().idE == vpf_PyramidSatDetector_ID ? "void vpf_PyramidSatDetector::init() const" : "void vpf_SatDetector::init() const" );
	buildChannels();
	initializedE = true;
}

void vpf_SatDetector::initScanner( const char* sigL ) const
{
	scannerE.minScaleE = minScaleE == -1.0f ? minDefScaleE : minScaleE;
	scannerE.maxScaleE = maxScaleE == -1.0f ? maxDefScaleE : maxScaleE;
	scannerE.scaleStepE = scaleStepE;
	scannerE.borderWidthE = borderWidthE;
	scannerE.borderHeightE = borderHeightE;
	const ebs_Object* firstL = vpf_firstOf( featureE );
	// An explicit size is used first, then that of the first feature. The checks below also refuse
	// an explicit size that contradicts the feature.
	const int32 pwL = patchWidthE != -1 ? patchWidthE : ( vpf_isFeature( firstL ) ? static_cast< const vpf_Feature* >( firstL )->patchWidth() : -1 );
	const int32 phL = patchHeightE != -1 ? patchHeightE : ( vpf_isFeature( firstL ) ? static_cast< const vpf_Feature* >( firstL )->patchHeight() : -1 );
	if( pwL == -1 ) throw ert_Error( "%s:\npatch width not specified", sigL );
	if( phL == -1 ) throw ert_Error( "%s:\npatch height not specified", sigL );
	if( vpf_isFeature( firstL ) && patchWidthE != -1 && static_cast< const vpf_Feature* >( firstL )->patchWidth() != patchWidthE )
		throw ert_Error( "%s:\npatch width inconsistent", sigL );
	if( vpf_isFeature( firstL ) && patchHeightE != -1 && static_cast< const vpf_Feature* >( firstL )->patchHeight() != patchHeightE )
		throw ert_Error( "%s:\npatch height inconsistent", sigL );
	scannerE.patchWidthE = pwL;
	scannerE.patchHeightE = phL;
}

void vpf_SatDetector::buildChannels() const
{
	const char* sigL = "void vpf_SatDetector::init() const";
	const int32 pwL = scannerE.patchWidthE, phL = scannerE.patchHeightE;
	featureArrE.clear();
	const ebs_Object* fL = featureE.ptr();
	if( fL != nullptr )
	{
		if( vpf_isCollection( fL ) ) featureArrE.assign( static_cast< const ebs_ObjectCollection& >( *fL ), 1 );
		else featureArrE.append() = *fL;
		// every channel evaluates windows of the scanner's size
		for( int32 kL = 0; kL < featureArrE.size(); kL++ )
		{
			const vpf_Feature& cL = static_cast< const vpf_Feature& >( featureArrE.object( kL ) );
			if( cL.patchWidth() != pwL || cL.patchHeight() != phL ) throw ert_Error( "%s:\npatch width inconsistent", sigL );
		}
		if( compactFeaturesE )
		{
			// A window that passes the contrast test has an inverse deviation below 1 /
			// minContrastE, so a limit of at least 1 keeps that factor below 1 for the compact
			// features.
			if( minContrastE < 1.0f )
				throw ert_Error( "%s:\nUse of compact features but minContrastE < 1.0When using compact features keep the contrast limit at or above 1.0 to avoid overflow", sigL );
			vpf_compactChannels( featureArrE );
		}
	}
}

// Converts the features held inside roll and pose channels. A channel of another kind is left as
// it is.
void vpf_compactChannels( ebs_ObjectArr& channelsA )
{
	for( int32 kL = 0; kL < channelsA.size(); kL++ )
	{
		ebs_Object& cL = channelsA.object( kL );
		if( cL.isKindOf( vpf_classId( vpf_SatFeature_ID ) ) ) static_cast< vpf_SatFeature& >( cL ).makeCompact();
		else if( cL.isKindOf( vpf_classId( vpf_PoseFeature_ID ) ) ) static_cast< vpf_PoseFeature& >( cL ).compactFeatures();
	}
}

int32 vpf_SatDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	return scanChannels( imageA, regionA, infoArrA, -1,
	                     "int32 vpf_SatDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const" );
}

// Common scan for all channels (channelA below 0) or a single one. The result is never empty: when
// nothing passes, it holds the best window seen with a negative activity, so callers must look at
// the activity and not just at the count.
int32 vpf_SatDetector::scanChannels( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA, int32 channelA,
                                     const char* sigL ) const
{
	init();
	ets_IntRect rL( 0, 0, 0, 0 );
	if( int64( regionA.width() ) * regionA.height() != 0 )
		rL.set( std::min( std::max( regionA.vecMin.x, 0 ), imageA.width() ), std::min( std::max( regionA.vecMin.y, 0 ), imageA.height() ),
		        std::min( std::max( regionA.vecMax.x, 0 ), imageA.width() ), std::min( std::max( regionA.vecMax.y, 0 ), imageA.height() ) );
	infoArrA.clear();
	// The lowest float lets the first scored window replace this entry, even one that scored -1.
	vde_DetInfo bestL( ets_Float3DVec( 0.0f, 0.0f, 0.0f ), -FLT_MAX );
	if( featureArrE.size() == 0 ) throw ert_Error( "%s:\nfeature missing", sigL );
	const int32 pwL = scannerE.patchWidthE, phL = scannerE.patchHeightE;
	// The squared product of pixel count and contrast, in the units windowActivity() compares
	// against: 400 pixels and contrast 10 give 4000 * 4000 = 16000000.
	const float limitL = float( pwL * phL ) * minContrastE * float( pwL * phL ) * minContrastE;
	// a region inside out leaves nothing to scan
	if( rL.width() >= 0 && rL.height() >= 0 )
	{
		scannerE.assign( imageA, rL );
		while( scannerE.scanArea() >= 1 )
		{
			for( int32 kL = channelA < 0 ? 0 : channelA; kL < ( channelA < 0 ? featureArrE.size() : channelA + 1 ); kL++ )
			{
				rawE.clear();
				const vpf_Feature& fL = static_cast< const vpf_Feature& >( featureArrE.object( kL ) );
				if( fL.isKindOf( vpf_classId( vpf_SatFeature_ID ) ) )
					static_cast< const vpf_SatFeature& >( fL ).scan( scannerE, rollStartE, rollExtentE, overlapThrE, limitL, rawE, bestL );
				else if( fL.isKindOf( vpf_classId( vpf_PoseFeature_ID ) ) )
					static_cast< const vpf_PoseFeature& >( fL ).scan( scannerE, rollStartE, rollExtentE, overlapThrE, limitL, rawE, bestL );
				else
				{
					// The lambda takes the position from the scanner, which scanAllWindowsWith
					// keeps on the window being scored.
					scanAllWindowsWith( scannerE, fL, limitL, [ & ]( float aA )
					{
						if( aA >= 0.0f ) rawE.append( vde_DetInfo( scannerE.position(), aA ) );
						if( aA > bestL.act ) bestL = vde_DetInfo( scannerE.position(), aA );
					} );
				}
				for( int32 iL = 0; iL < rawE.size(); iL++ )
				{
					// The channel index is stored only when all channels are scanned; for a single
					// channel, whatever the feature's scan put there is kept.
					if( channelA < 0 ) rawE[ iL ].gdx = kL;
					infoArrA.append( rawE[ iL ] );
				}
			}
			if( !scannerE.nextScale() ) break;
		}
	}
	// This pass compares hits from different scales and channels, which the per-scale suppression
	// inside scan() cannot see. A threshold of 1 or more turns it off.
	if( overlapThrE < 1.0f )
	{
		if( channelA < 0 ) infoArrA.suppressOverlaps( overlapThrE, pwL, phL );
		else infoArrA.suppressPoseOverlaps( overlapThrE, pwL, phL );
	}
	// The limit applies to raw activities, so it has to come before the conversion to confidences
	// below.
	infoArrA.removeLowHits( hitLimitE );
	if( infoArrA.size() == 0 )
	{
		// A best window of zero or more can get here when the hit limit removed it. Setting it to
		// -1 keeps it from looking like a hit.
		if( bestL.act >= 0.0f ) bestL.act = -1.0f;
		infoArrA.append( bestL );
	}
	for( int32 iL = 0; iL < infoArrA.size(); iL++ )
	{
		vde_DetInfo& dL = infoArrA[ iL ];
		dL.act = vpf_confidence( dL.act );
		// The scanner works relative to the cropped region, so its origin is added back; for the
		// whole image it is zero.
		dL.uls.x += float( rL.vecMin.x );
		dL.uls.y += float( rL.vecMin.y );
	}
	return infoArrA.size();
}
