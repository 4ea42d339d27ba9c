/*
 * Scores image windows with boosted rectangle filters over summed-area tables, and estimates roll
 * by trying turned copies of such features. Each filter sums weighted boxes, and the rounded
 * distance to its threshold picks an entry of a small table; these entries add up, and a running
 * total below a stage threshold rejects the window with a negative score. The float form rebuilds
 * corner offsets, stages and packed filters on demand for a table stride, so code that changes its
 * arrays must drop these caches. The compact form holds the same cascade as one run of 16-bit
 * words, made from the float form and evaluated in integers.
 */
#include "vpf_RectFeature.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined( __x86_64__ ) || defined( __i386__ )
#include <immintrin.h>
// Defined on x86 targets alone; elsewhere activities() scores window by window. The vector
// function carries its own target attribute, so the rest needs no AVX2, and hasAvx2() decides at
// run time.
#define VPF_RECT_AVX2 1
#endif

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"
#include "vpf_Init.h"

namespace
{
	/** entries at or below this value close no stage */
	const float noStageG = -1e20f;
	const char* conversionSigG = "vpf_CompactRectFeature& vpf_CompactRectFeature::operator=( const vpf_RectFeature& rectFeatureA )";

	// Box sum from the corners top-left, top-right, bottom-left, bottom-right. The subtraction is
	// done unsigned, so a table that has wrapped past 2^32 still gives the right box as long as
	// the box itself fits a signed 32-bit value.
	inline int32 cornerSum( const uint32* tA, const int32* oA )
	{
		return int32( tA[ oA[ 0 ] ] - tA[ oA[ 1 ] ] - tA[ oA[ 2 ] ] + tA[ oA[ 3 ] ] );
	}
}

// ---------------------------------------------------------------- vpf_RectFeature

const ebs_ClassId& vpf_RectFeature::classId() const { return vpf_classId( vpf_RectFeature_ID ); }

ebs_Object& vpf_RectFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_RectFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_RectFeature& >( objectA ) );
	return *this;
}

void vpf_RectFeature::assign( const vpf_RectFeature& fA )
{
	if( &fA == this ) return;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	tblSizeE = fA.tblSizeE;
	idxArrE = fA.idxArrE;
	cntArrE = fA.cntArrE;
	wgtArrE = fA.wgtArrE;
	thrArrE = fA.thrArrE;
	actArrE = fA.actArrE;
	rejArrE = fA.rejArrE;
	prpTrnFprE = fA.prpTrnFprE;
	prpTrnFnrE = fA.prpTrnFnrE;
	prpTstFprE = fA.prpTstFprE;
	prpTstFnrE = fA.prpTstFnrE;
	cachedStrideE = fA.cachedStrideE;
	offsetsE = fA.offsetsE;
	stagesBuiltE = fA.stagesBuiltE;
	stageFiltersE = fA.stageFiltersE;
	stageThrE = fA.stageThrE;
	// The packed filters are not copied; the next packFilters() call builds them again from the
	// copied arrays.
	packedStrideE = -1;
	packableE = true;
	packedE.clear();
}

esm_OutStream& vpf_RectFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::field( outA, "tbl size =     ", tblSizeE );
	vcf_stream::object( outA, "idx arr =      ", idxArrE );
	vcf_stream::object( outA, "cnt arr =      ", cntArrE );
	vcf_stream::object( outA, "wgt arr =      ", wgtArrE );
	vcf_stream::object( outA, "thr arr =      ", thrArrE );
	vcf_stream::object( outA, "act arr =      ", actArrE );
	vcf_stream::object( outA, "rej arr =      ", rejArrE );
	vcf_stream::field( outA, "prp trn fpr =  ", prpTrnFprE );
	vcf_stream::field( outA, "prp trn fnr =  ", prpTrnFnrE );
	vcf_stream::field( outA, "prp tst fpr =  ", prpTstFprE );
	vcf_stream::field( outA, "prp tst fnr =  ", prpTstFnrE );
	return outA;
}

esm_InStream& vpf_RectFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "tbl size =", tblSizeE );
	vcf_stream::object( inA, "idx arr =", idxArrE );
	vcf_stream::object( inA, "cnt arr =", cntArrE );
	vcf_stream::object( inA, "wgt arr =", wgtArrE );
	vcf_stream::object( inA, "thr arr =", thrArrE );
	vcf_stream::object( inA, "act arr =", actArrE );
	vcf_stream::object( inA, "rej arr =", rejArrE );
	// Streams of a version below 101 lack these four values, and the members then keep what they
	// held before the read.
	if( versionL >= 101 )
	{
		vcf_stream::field( inA, "prp trn fpr =", prpTrnFprE );
		vcf_stream::field( inA, "prp trn fnr =", prpTrnFnrE );
		vcf_stream::field( inA, "prp tst fpr =", prpTstFprE );
		vcf_stream::field( inA, "prp tst fnr =", prpTstFnrE );
	}
	// The caches describe the arrays held before, so they go before anything can evaluate the new
	// ones.
	dropCaches();
	checkIntegrity( "esm_InStream& vpf_RectFeature::read( esm_InStream& inA )" );
	return inA;
}

// Checks that the parallel arrays agree, so that the evaluation loops can walk them without bounds
// tests. Throws on the first mismatch and changes nothing.
void vpf_RectFeature::checkIntegrity( const char* signatureA ) const
{
	// The table has one row and one column more than the patch. Its size is capped at 32767
	// entries so that each corner offset fits the 16-bit values written by moveCorners(); the
	// product is taken in 64 bits because the sizes are still unchecked here.
	if( patchWidthE < 0 || patchHeightE < 0 || ( int64( patchWidthE ) + 1 ) * ( int64( patchHeightE ) + 1 ) > 32767 )
		throw ert_Error( "%s:\ninvalid patch size %i x %i", signatureA, patchWidthE, patchHeightE );
	int64 rectsL = 0;
	for( int32 kL = 0; kL < cntArrE.size(); kL++ )
	{
		if( cntArrE[ kL ] < 0 ) throw ert_Error( "%s:\nnegative rectangle count", signatureA );
		rectsL += cntArrE[ kL ];
	}
	const int64 filtersL = cntArrE.size();
	// Four corners and one weight per rectangle, one threshold and tblSizeE table entries per
	// filter. Reject entries are either absent or one per filter.
	if( 4 * rectsL != idxArrE.size() || rectsL != wgtArrE.size() || thrArrE.size() != filtersL ||
	    ( filtersL > 0 && tblSizeE < 1 ) || int64( actArrE.size() ) != filtersL * std::max( tblSizeE, 0 ) ||
	    ( rejArrE.size() != 0 && rejArrE.size() != filtersL ) )
		throw ert_Error( "%s:\narrays do not fit %lli filters", signatureA, static_cast< long long >( filtersL ) );
	const int32 limitL = ( patchWidthE + 1 ) * ( patchHeightE + 1 );
	for( int32 iL = 0; iL < idxArrE.size(); iL++ )
		if( idxArrE[ iL ] < 0 || idxArrE[ iL ] >= limitL ) throw ert_Error( "%s:\noffset %i outside the patch table", signatureA, idxArrE[ iL ] );
}

// Must follow any change to the filter arrays: the offset cache is otherwise keyed on stride and
// array size alone, and would not notice new values. The stride -1 matches no real table, so the
// next call rebuilds.
void vpf_RectFeature::dropCaches()
{
	cachedStrideE = -1;
	offsetsE.clear();
	stagesBuiltE = false;
	packedStrideE = -1;
	packableE = true;
	packedE.clear();
}

// Groups filters into stages, each closed by a reject entry above noStageG. Entries { -1e30, 0.5,
// -1e30, 1.2 } give two stages of two filters with thresholds 0.5 and 1.2. Filters after the last
// closing entry belong to no stage and are not evaluated by the staged paths.
void vpf_RectFeature::buildStages() const
{
	if( stagesBuiltE ) return;
	stageFiltersE.clear();
	stageThrE.clear();
	int32 countL = 0;
	for( int32 kL = 0; kL < rejArrE.size(); kL++ )
	{
		countL++;
		if( rejArrE[ kL ] > noStageG )
		{
			stageFiltersE.push_back( countL );
			stageThrE.push_back( rejArrE[ kL ] );
			countL = 0;
		}
	}
	stagesBuiltE = true;
}

namespace
{
	/** sA rounded to the nearest whole number, ties to even (as std::rint in the default
	 *  rounding mode): below 2^22 in magnitude by adding and taking away 1.5 x 2^23, whose float
	 *  sum has whole-number steps; larger values and NaN through std::rint */
	inline float roundedToWhole( float sA )
	{
		// The negated comparison sends NaN to std::rint as well.
		if( !( std::fabs( sA ) < 4194304.0f ) ) return std::rint( sA );
		const float cL = 12582912.0f;
		// For 2.5 the sum 12582914.5 lies between two floats one apart and goes to the even
		// 12582914, which leaves 2. The two steps must stay separate: folding the constants away
		// would return sA unrounded.
		const float tL = sA + cL;
		return tL - cL;
	}

	/** the table entry of a filter for its sum: the rounded sum above the threshold, clamped to the table */
	inline float plainActivation( const float* thrA, const float* actA, int32 tblSizeA, int32 kA, float sumA )
	{
		const float vL = roundedToWhole( sumA - thrA[ kA ] );
		int32 iL = 0;
		// The upper clamp is made on the float, before the conversion, because converting a float
		// beyond the int32 range is undefined.
		if( vL > 0.0f ) iL = vL >= float( tblSizeA - 1 ) ? tblSizeA - 1 : int32( vL ); // NaN takes the first entry too
		return actA[ kA * tblSizeA + iL ];
	}
}

// With int16IndexA the rounded index wraps to 16 bits before it is clamped: 40000 becomes -25536
// and takes the first table entry, where the plain path takes the last one. tableActivity() uses
// the wrapping form, the stride-based activity() the plain one.
float vpf_RectFeature::activation( int32 kA, float sumA, bool int16IndexA ) const
{
	if( !int16IndexA ) return plainActivation( thrArrE.data(), actArrE.data(), tblSizeE, kA, sumA );
	const float vL = std::rint( sumA - thrArrE[ kA ] );
	// the rounded index taken as a signed 16-bit value before clamping
	const int64 rL = std::isfinite( vL ) && std::fabs( vL ) < 4e18f ? int64( vL ) : 0;
	int32 iL = int32( int16( uint16( uint64( rL ) & 0xffffu ) ) );
	iL = std::min( std::max( iL, 0 ), tblSizeE - 1 );
	return actArrE[ kA * tblSizeE + iL ];
}

// Scores the window whose table origin is iPatchA, in a table with iWidthA entries per row.
// Without reject entries the result is the plain sum of table entries. With them it is the mean
// margin over the stage thresholds, or a negative value for a rejected window.
float vpf_RectFeature::activity( const uint32* iPatchA, int32 iWidthA, float invDevA ) const
{
	const int32 nL = filters();
	if( nL == 0 ) return 0.0f;
	const int32 w1L = patchWidthE + 1;
	if( iWidthA != cachedStrideE || int32( offsetsE.size() ) != idxArrE.size() )
	{
		offsetsE.resize( size_t( idxArrE.size() ) );
		for( int32 iL = 0; iL < idxArrE.size(); iL++ )
		{
			const int32 oL = idxArrE[ iL ];
			// Stored offsets assume rows of patchWidthE + 1 entries and are stretched to the
			// stride of the image table. With a patch width of 24, offset 53 is row 2, column 3;
			// at stride 321 it becomes 296 * 2 + 53 = 645, which is 2 * 321 + 3.
			offsetsE[ size_t( iL ) ] = ( iWidthA - w1L ) * ( oL / w1L ) + oL;
		}
		cachedStrideE = iWidthA;
	}
	const int32* oL = offsetsE.data();
	const float* wL = wgtArrE.data();
	if( rejArrE.size() == 0 )
	{
		float totalL = 0.0f;
		for( int32 kL = 0; kL < nL; kL++ )
		{
			float sL = 0.0f;
			// Here invDevA scales each rectangle, while the staged loop below scales the finished
			// sum. The two round differently in float, so merging them could move a value across a
			// table step.
			for( int32 rL = 0; rL < cntArrE[ kL ]; rL++, oL += 4, wL++ ) sL += float( cornerSum( iPatchA, oL ) ) * *wL * invDevA;
			totalL += plainActivation( thrArrE.data(), actArrE.data(), tblSizeE, kL, sL );
		}
		return totalL;
	}
	buildStages();
	// Reject entries that close no stage leave nothing to evaluate.
	if( stageFiltersE.empty() ) return 0.0f;
	float tL = 0.0f, uL = 0.0f;
	int32 kL = 0;
	for( size_t gL = 0; gL < stageFiltersE.size(); gL++ )
	{
		for( int32 fL = 0; fL < stageFiltersE[ gL ]; fL++, kL++ )
		{
			float sL = 0.0f;
			for( int32 rL = 0; rL < cntArrE[ kL ]; rL++, oL += 4, wL++ ) sL += float( cornerSum( iPatchA, oL ) ) * *wL;
			tL += plainActivation( thrArrE.data(), actArrE.data(), tblSizeE, kL, sL * invDevA );
		}
		// The score tells the stage of rejection: -1 for the first, -0.5 for the second, about
		// -0.33 for the third. The total tL runs on across stages and is not reset, so each
		// threshold is compared with the sum over all filters so far.
		if( tL < stageThrE[ gL ] ) return float( -1.0 / double( gL + 1 ) );
		uL += tL - stageThrE[ gL ];
	}
	return uL / float( stageFiltersE.size() );
}

// Prepares the cascade for stagedCascade8() and returns whether it fits: two-entry tables, at
// least one stage and at most three rectangles per filter. The answer is remembered with the
// stride, so a cascade that does not fit is not examined again for each row.
bool vpf_RectFeature::packFilters( int32 iWidthA ) const
{
	if( packedStrideE == iWidthA ) return packableE;
	packedStrideE = iWidthA;
	packedE.clear();
	buildStages();
	packableE = tblSizeE == 2 && rejArrE.size() != 0 && !stageFiltersE.empty();
	const int32 w1L = patchWidthE + 1;
	int32 kL = 0, rectL = 0;
	for( size_t gL = 0; packableE && gL < stageFiltersE.size(); gL++ )
		for( int32 fL = 0; packableE && fL < stageFiltersE[ gL ]; fL++, kL++ )
		{
			// Zeroed first, so slots of unused rectangles hold defined values.
			PackedFilter pL = {};
			pL.rectsE = cntArrE[ kL ];
			if( pL.rectsE > 3 )
			{
				packableE = false;
				break;
			}
			for( int32 rL = 0; rL < pL.rectsE; rL++, rectL++ )
			{
				for( int32 cL = 0; cL < 4; cL++ )
				{
					const int32 oL = idxArrE[ 4 * rectL + cL ];
					pL.offE[ 4 * rL + cL ] = ( iWidthA - w1L ) * ( oL / w1L ) + oL;
				}
				pL.wgtE[ rL ] = wgtArrE[ rectL ];
			}
			pL.thrE = thrArrE[ kL ];
			pL.lowE = actArrE[ 2 * kL ];
			pL.highE = actArrE[ 2 * kL + 1 ];
			packedE.push_back( pL );
		}
	// Drops the filters packed before one with too many rectangles was met, so that a partial
	// cascade is never kept.
	if( !packableE ) packedE.clear();
	return packableE;
}

#ifdef VPF_RECT_AVX2
namespace
{
	/** the staged two-entry cascade on the eight windows at tA .. tA + 7 (one row), as
	 *  vpf_RectFeature::activity computes it window by window: the same float operations in the
	 *  same order, lane by lane. A filter's rounded index exceeds 0 exactly when its difference
	 *  to the threshold exceeds one half (ties to even round 0.5 to 0, NaN takes the first entry). */
	__attribute__( ( target( "avx2" ) ) ) void stagedCascade8( const uint32* tA, const vpf_RectFeature::PackedFilter* filtersA, const int32* stageFiltersA,
	                                                           const float* stageThrA, int32 stagesA, const float* invDevA, uint32 activeA,
	                                                           float* outA )
	{
		const vpf_RectFeature::PackedFilter* fL = filtersA;
		const __m256 invL = _mm256_loadu_ps( invDevA );
		const __m256 halfL = _mm256_set1_ps( 0.5f );
		__m256 tL = _mm256_setzero_ps(), uL = _mm256_setzero_ps();
		// One bit per window still in the cascade. Windows that start inactive are never written
		// to outA.
		uint32 aliveL = activeA;
		for( int32 gL = 0; gL < stagesA; gL++ )
		{
			for( int32 jL = 0; jL < stageFiltersA[ gL ]; jL++, fL++ )
			{
				__m256 sL = _mm256_setzero_ps();
				for( int32 rL = 0; rL < fL->rectsE; rL++ )
				{
					const int32* oL = fL->offE + 4 * rL;
					// Neighbouring windows differ by one table entry, so one load at a corner
					// offset yields that corner for all eight. The table must therefore be
					// readable seven entries beyond the last corner, for inactive windows too.
					const __m256i aL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( tA + oL[ 0 ] ) );
					const __m256i bL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( tA + oL[ 1 ] ) );
					const __m256i cL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( tA + oL[ 2 ] ) );
					const __m256i dL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( tA + oL[ 3 ] ) );
					const __m256i cornerL = _mm256_add_epi32( _mm256_sub_epi32( _mm256_sub_epi32( aL, bL ), cL ), dL );
					sL = _mm256_add_ps( sL, _mm256_mul_ps( _mm256_cvtepi32_ps( cornerL ), _mm256_set1_ps( fL->wgtE[ rL ] ) ) );
				}
				// Multiply and subtract stay separate operations; a fused one would round once
				// instead of twice and could differ from the scalar score.
				const __m256 dL = _mm256_sub_ps( _mm256_mul_ps( sL, invL ), _mm256_set1_ps( fL->thrE ) );
				const __m256 aboveL = _mm256_cmp_ps( dL, halfL, _CMP_GT_OQ );
				tL = _mm256_add_ps( tL, _mm256_blendv_ps( _mm256_set1_ps( fL->lowE ), _mm256_set1_ps( fL->highE ), aboveL ) );
			}
			const __m256 thrL = _mm256_set1_ps( stageThrA[ gL ] );
			// The ordered comparison is false for NaN, like the scalar < in activity(). The mask
			// keeps a window that failed earlier from being given the score of a later stage.
			const uint32 failL = uint32( _mm256_movemask_ps( _mm256_cmp_ps( tL, thrL, _CMP_LT_OQ ) ) ) & aliveL;
			if( failL != 0 )
			{
				const float rejectL = float( -1.0 / double( gL + 1 ) );
				for( int32 iL = 0; iL < 8; iL++ )
					if( ( failL >> iL ) & 1u ) outA[ iL ] = rejectL;
				// Rejected lanes go on being computed, but their results are ignored; the block
				// ends early once no window is left.
				aliveL &= ~failL;
				if( aliveL == 0 ) return;
			}
			uL = _mm256_add_ps( uL, _mm256_sub_ps( tL, thrL ) );
		}
		float resL[ 8 ];
		_mm256_storeu_ps( resL, _mm256_div_ps( uL, _mm256_set1_ps( float( stagesA ) ) ) );
		// Windows rejected on the way already hold their negative score, so just the survivors are
		// stored.
		for( int32 iL = 0; iL < 8; iL++ )
			if( ( aliveL >> iL ) & 1u ) outA[ iL ] = resL[ iL ];
	}

	bool hasAvx2()
	{
		static const bool hasL = __builtin_cpu_supports( "avx2" );
		return hasL;
	}
}
#endif

// Scores countA neighbouring windows of one row, window iL starting at iPatchA + iL. Entries of
// outA whose activeA flag is 0 are left untouched. With 19 windows and a packable cascade, two
// blocks of eight go through the vector code and the last three through activity().
void vpf_RectFeature::activities( const uint32* iPatchA, int32 iWidthA, const float* invDevA, const uint8* activeA, int32 countA, float* outA ) const
{
	int32 iL = 0;
#ifdef VPF_RECT_AVX2
	// The cheap tests come first, so that filters are not packed for a row that cannot use them.
	if( countA >= 8 && hasAvx2() && packFilters( iWidthA ) )
	{
		const int32 stagesL = int32( stageFiltersE.size() );
		for( ; iL + 8 <= countA; iL += 8 )
		{
			uint32 maskL = 0;
			for( int32 jL = 0; jL < 8; jL++ ) maskL |= activeA[ iL + jL ] != 0 ? 1u << jL : 0u;
			if( maskL != 0 ) stagedCascade8( iPatchA + iL, packedE.data(), stageFiltersE.data(), stageThrE.data(), stagesL, invDevA + iL, maskL, outA + iL );
		}
	}
#endif
	for( ; iL < countA; iL++ )
		if( activeA[ iL ] != 0 ) outA[ iL ] = activity( iPatchA + iL, iWidthA, invDevA[ iL ] );
}

// Scores a table of exactly the patch, whose rows have patchWidthE + 1 entries, so the stored
// offsets apply unchanged. Unlike the staged paths it tests the total after each filter and counts
// filters, not stages: a rejection at the fourth filter gives -0.25. Scores of accepted windows
// are likewise divided by the number of filters.
float vpf_RectFeature::tableActivity( const uint32* tableA, float invDevA ) const
{
	const int32 nL = filters();
	if( nL == 0 ) return 0.0f;
	std::vector< int32 > cornersL( size_t( idxArrE.size() ) );
	for( int32 iL = 0; iL < idxArrE.size(); iL++ ) cornersL[ size_t( iL ) ] = idxArrE[ iL ];
	const int32* oL = cornersL.data();
	const float* wL = wgtArrE.data();
	float tL = 0.0f;
	for( int32 kL = 0; kL < nL; kL++ )
	{
		float sL = 0.0f;
		for( int32 rL = 0; rL < cntArrE[ kL ]; rL++, oL += 4, wL++ ) sL += float( cornerSum( tableA, oL ) ) * *wL * invDevA;
		tL += activation( kL, sL, true );
		if( rejArrE.size() != 0 && tL < rejArrE[ kL ] ) return float( -1.0 / double( kL + 1 ) );
	}
	if( rejArrE.size() == 0 ) return tL;
	return ( tL - rejArrE[ nL - 1 ] ) / float( nL );
}

// Builds the summed table of the pixel patch in the reused buffer scratchE, which calls on one
// object therefore share. The average is not used.
float vpf_RectFeature::activity( const uint8* patchA, int32 imageWidthA, float, float invDevA ) const
{
	if( filters() == 0 ) return 0.0f;
	scratchE.resize( size_t( patchWidthE + 1 ) * size_t( patchHeightE + 1 ) );
	vpf_patchTable( patchA, imageWidthA, patchWidthE, patchHeightE, scratchE.data() );
	return tableActivity( scratchE.data(), invDevA );
}

// Sends each corner through moveA( row, column ), which returns its new offset, then reorders the
// four so that they are again top-left, top-right, bottom-left, bottom-right. Without the
// reordering a quarter turn or a mirroring would flip the sign of the box sum. Rows and columns
// are split with the present patch width, so callers swap width and height afterwards.
template< class MoveT > void vpf_RectFeature::moveCorners( MoveT moveA, const int32 orderA[ 4 ] )
{
	const int32 w1L = patchWidthE + 1;
	for( int32 iL = 0; iL + 3 < idxArrE.size(); iL += 4 )
	{
		int32 movedL[ 4 ];
		for( int32 jL = 0; jL < 4; jL++ ) movedL[ jL ] = moveA( idxArrE[ iL + jL ] / w1L, idxArrE[ iL + jL ] % w1L );
		for( int32 jL = 0; jL < 4; jL++ ) idxArrE[ iL + jL ] = int16( movedL[ orderA[ jL ] ] );
	}
	dropCaches();
}

void vpf_RectFeature::rotateRight90()
{
	const int32 pwL = patchWidthE, phL = patchHeightE;
	// The old bottom-left corner becomes the top-left one. In a patch 4 wide and 3 high, offset 7
	// (row 1, column 2) moves to row 2, column 2 of rows with 4 entries, which is offset 10.
	const int32 orderL[ 4 ] = { 2, 0, 3, 1 };
	moveCorners( [ & ]( int32 rA, int32 cA ) { return cA * ( phL + 1 ) + ( phL - rA ); }, orderL );
	patchWidthE = phL;
	patchHeightE = pwL;
}

void vpf_RectFeature::rotateLeft90()
{
	const int32 pwL = patchWidthE, phL = patchHeightE;
	// The old top-right corner becomes the top-left one. In the same 4 x 3 patch, offset 7 moves
	// to row 2, column 1, which is offset 9.
	const int32 orderL[ 4 ] = { 1, 3, 0, 2 };
	moveCorners( [ & ]( int32 rA, int32 cA ) { return ( pwL - cA ) * ( phL + 1 ) + rA; }, orderL );
	patchWidthE = phL;
	patchHeightE = pwL;
}

void vpf_RectFeature::mirrorX()
{
	const int32 pwL = patchWidthE;
	const int32 orderL[ 4 ] = { 1, 0, 3, 2 };
	moveCorners( [ & ]( int32 rA, int32 cA ) { return rA * ( pwL + 1 ) + ( pwL - cA ); }, orderL );
}

void vpf_RectFeature::mirrorY()
{
	const int32 pwL = patchWidthE, phL = patchHeightE;
	const int32 orderL[ 4 ] = { 2, 3, 0, 1 };
	moveCorners( [ & ]( int32 rA, int32 cA ) { return ( phL - rA ) * ( pwL + 1 ) + cA; }, orderL );
}

// ---------------------------------------------------------------- vpf_RollEstimator

const ebs_ClassId& vpf_RollEstimator::classId() const { return vpf_classId( vpf_RollEstimator_ID ); }

ebs_Object& vpf_RollEstimator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_RollEstimator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA != this )
	{
		featureArrE = static_cast< const vpf_RollEstimator& >( objectA ).featureArrE;
		// The work feature may be of another class than the new features, so it is created anew
		// when next needed.
		workE = ebs_ObjectPtr();
	}
	return *this;
}

esm_OutStream& vpf_RollEstimator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "feature arr = ", featureArrE );
	return outA;
}

esm_InStream& vpf_RollEstimator::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_RollEstimator::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "feature arr =", featureArrE );
	for( int32 iL = 0; iL < featureArrE.size(); iL++ )
	{
		const ebs_Object* oL = featureArrE.objectPtr( iL ).ptr();
		if( oL == nullptr || !oL->isKindOf( vpf_classId( vpf_Feature_ID ) ) ) throw ert_Error( "%s:\nelement %i is not a vpf_Feature", sigL, iL );
		// angleActivity() copies each feature into a single work object made from the class of the
		// first, which requires one class throughout.
		if( oL->classId().idE != featureArrE.object( 0 ).classId().idE ) throw ert_Error( "%s:\nthe features differ in class", sigL );
	}
	workE = ebs_ObjectPtr();
	return inA;
}

// Activity for angle index iA, from 0 to 4 * nL - 1: the quotient by the number of features gives
// the quarter turns, the remainder the feature. With three features, index 7 is feature 1 turned
// by 180 degrees.
float vpf_RollEstimator::angleActivity( int32 iA, const uint32* iPatchA, int32 iWidthA, float invDevA ) const
{
	const int32 nL = featureArrE.size();
	const int32 qL = iA / nL;
	if( qL == 0 ) return static_cast< const vpf_Feature& >( featureArrE.object( iA ) ).activity( iPatchA, iWidthA, invDevA );
	if( workE.isNull() ) workE.create( featureArrE.object( 0 ).classId() );
	vpf_Feature& wL = static_cast< vpf_Feature& >( *workE );
	// Assigned afresh on each call, so the turn starts from the unturned feature and not from the
	// result of the last one.
	wL = featureArrE.object( iA - qL * nL );
	if( qL == 1 ) wL.rotateRight90();
	else if( qL == 2 )
	{
		wL.rotateRight90();
		wL.rotateRight90();
	}
	else wL.rotateLeft90();
	return wL.activity( iPatchA, iWidthA, invDevA );
}

// Returns the angle of the strongest activity among those closer to rollMidA than half of
// rollRangeA; on equal activity the lower index wins. If no angle qualifies, as with a range of 0,
// it returns 0 and reports -FLT_MAX through bestActA, by which a caller can tell this from a real
// angle of 0.
float vpf_RollEstimator::estimate( const uint32* iPatchA, int32 iWidthA, float invDevA, float rollMidA, float rollRangeA, float* bestActA ) const
{
	float bestL = -FLT_MAX, angleL = 0.0f;
	const int32 nL = featureArrE.size();
	// without features no angle is a candidate
	const float stepL = nL > 0 ? 90.0f / float( nL ) : 0.0f;
	for( int32 iL = 0; iL < 4 * nL; iL++ )
	{
		float aL = float( iL ) * stepL;
		// Angles run from -180 up to but not including 180. With three features the step is 30
		// degrees, and index 7 gives 210, hence -150.
		if( aL >= 180.0f ) aL -= 360.0f;
		float dL = std::fabs( aL - rollMidA );
		// Distance the short way round: from -180 to a middle of 170 the difference is 350, so the
		// distance is 10.
		if( dL > 180.0f ) dL = 360.0f - dL;
		if( !( dL < rollRangeA * 0.5f ) ) continue;
		const float actL = angleActivity( iL, iPatchA, iWidthA, invDevA );
		if( actL > bestL )
		{
			bestL = actL;
			angleL = aL;
		}
	}
	if( bestActA != nullptr ) *bestActA = bestL;
	return angleL;
}

// ---------------------------------------------------------------- vpf_CompactRectFeature

const ebs_ClassId& vpf_CompactRectFeature::classId() const { return vpf_classId( vpf_CompactRectFeature_ID ); }

ebs_Object& vpf_CompactRectFeature::operator=( const ebs_Object& objectA )
{
	// The compact test comes first; a plain rectangle feature is not copied but converted, which
	// can throw when its values do not fit 16 bits.
	if( objectA.isKindOf( classId() ) ) assign( static_cast< const vpf_CompactRectFeature& >( objectA ) );
	else if( objectA.isKindOf( vpf_classId( vpf_RectFeature_ID ) ) ) operator=( static_cast< const vpf_RectFeature& >( objectA ) );
	else ebs_throwCannotConvert( "ebs_Object& vpf_CompactRectFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

void vpf_CompactRectFeature::assign( const vpf_CompactRectFeature& fA )
{
	if( &fA == this ) return;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	tblSizeE = fA.tblSizeE;
	dataE = fA.dataE;
	actAdjustE = fA.actAdjustE;
}

esm_OutStream& vpf_CompactRectFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::field( outA, "tbl size =     ", tblSizeE );
	vcf_stream::object( outA, "data =         ", dataE );
	vcf_stream::field( outA, "act adjust =   ", actAdjustE );
	return outA;
}

esm_InStream& vpf_CompactRectFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 101, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "tbl size =", tblSizeE );
	vcf_stream::object( inA, "data =", dataE );
	vcf_stream::field( inA, "act adjust =", actAdjustE );
	checkIntegrity( "esm_InStream& vpf_CompactRectFeature::read( esm_InStream& inA )" );
	return inA;
}

// Walks the words as activity() will: scale and stage count; per stage a filter count; per filter
// a rectangle count, five words per rectangle (x, y, width, height, weight), a threshold and
// tblSizeE table entries. Empty data is accepted and scores 0.
void vpf_CompactRectFeature::checkIntegrity( const char* signatureA ) const
{
	if( patchWidthE < 0 || patchHeightE < 0 || patchWidthE > 4096 || patchHeightE > 4096 )
		throw ert_Error( "%s:\ninvalid patch size %i x %i", signatureA, patchWidthE, patchHeightE );
	const int32 nL = dataE.size();
	if( nL == 0 ) return;
	auto fail = [ & ]() { throw ert_Error( "%s:\ndata does not hold a cascade for the patch of %i x %i", signatureA, patchWidthE, patchHeightE ); };
	if( nL < 2 || dataE[ 1 ] < 0 ) fail();
	int64 pL = 2;
	// Reads the next word and throws at the end of the data, so a false count cannot lead the walk
	// outside the array.
	auto word = [ & ]() -> int32 { if( pL >= nL ) fail(); return dataE[ int32( pL++ ) ]; };
	const int32 stagesL = dataE[ 1 ];
	for( int32 gL = 0; gL < stagesL; gL++ )
	{
		const int32 fL = word();
		if( fL < 0 ) fail();
		for( int32 kL = 0; kL < fL; kL++ )
		{
			if( tblSizeE < 1 ) fail();
			const int32 rL = word();
			if( rL < 0 ) fail();
			for( int32 iL = 0; iL < rL; iL++ )
			{
				const int32 xL = word(), yL = word(), wL = word(), hL = word();
				word();
				// A box may end exactly at the patch edge, since the table has one more row and
				// column than the patch.
				if( xL < 0 || yL < 0 || wL < 0 || hL < 0 || xL + wL > patchWidthE || yL + hL > patchHeightE ) fail();
			}
			word();
			if( pL + tblSizeE > nL ) fail();
			pL += tblSizeE;
		}
	}
	// Words left over mean that the counts and the data do not belong together.
	if( pL != nL ) fail();
}

float vpf_CompactRectFeature::activity( const uint32* iPatchA, int32 iWidthA, float invDevA ) const
{
	const int32 nL = dataE.size();
	if( nL < 2 || dataE[ 1 ] <= 0 ) return 0.0f;
	const int16* dL = dataE.data();
	// The inverse deviation in fixed point, kept as a signed 16-bit value: 0.05 with scale 16384
	// gives 819. A product beyond 32767 wraps.
	const int32 sL = int16( uint16( uint32( lrintf( invDevA * float( dL[ 0 ] ) ) ) ) );
	const int32 stagesL = dL[ 1 ];
	const int16* pL = dL + 2;
	const int32 tblL = tblSizeE;
	int32 totalL = 0, accL = 0;
	for( int32 gL = 0; gL < stagesL; gL++ )
	{
		const int32 filtersL = *pL++;
		for( int32 kL = 0; kL < filtersL; kL++ )
		{
			const int32 rectsL = *pL++;
			uint32 sumL = 0;
			for( int32 rL = 0; rL < rectsL; rL++, pL += 5 )
			{
				const int32 xL = pL[ 0 ], yL = pL[ 1 ], wL = pL[ 2 ], hL = pL[ 3 ];
				const uint32* topL = iPatchA + yL * iWidthA;
				const uint32* botL = iPatchA + ( yL + hL ) * iWidthA;
				const uint32 boxL = botL[ xL + wL ] - topL[ xL + wL ] + topL[ xL ] - botL[ xL ];
				sumL += uint32( int32( pL[ 4 ] ) ) * boxL;
			}
			const int32 tL = *pL++;
			// Weights carry a factor 1024 and the scale 16384, so 2^24 stands for one table step.
			// A box of 100 with weight 1 (1024), scale 819 and threshold 2 (stored as 1536) gives
			// 83865600 - 25165824 = 58699776, and the shift yields index 3. The arithmetic is
			// modulo 2^32, so before clamping the index lies in -128 to 127.
			int32 idxL = int32( uint32( sL ) * sumL - uint32( tL ) * 16384u ) >> 24;
			idxL = idxL < 0 ? 0 : ( idxL >= tblL ? tblL - 1 : idxL );
			totalL += pL[ idxL ];
			pL += tblL;
		}
		// The stage thresholds are already folded into the tables, so each stage compares with 0.
		if( totalL < 0 ) return -1.0f / float( gL + 1 );
		accL += totalL;
	}
	// The mean over the stages is an integer division that drops the fraction; actAdjustE then
	// undoes the scaling of the table entries.
	return float( accL / stagesL ) * actAdjustE;
}

float vpf_CompactRectFeature::activity( const uint8*, int32, float, float ) const
{
	throw ert_Error( "%s:\nfunction is not available", "float vpf_CompactRectFeature::activity( const uint8* patchA,\tint32 imageWidthA, float avgA, float invDevA ) const" );
}

// Hands the words of each rectangle to moveA for change in place. Counts, thresholds and tables
// stay as they are, so the layout and length of the data do not change. The walk has no bounds
// tests and relies on data that fits tblSizeE.
template< class MoveT > void vpf_CompactRectFeature::moveRects( const char* signatureA, MoveT moveA )
{
	if( dataE.size() == 0 ) throw ert_Error( "%s:\nFeature is empty", signatureA );
	int16* dL = dataE.data();
	int32 pL = 2;
	const int32 stagesL = dL[ 1 ];
	for( int32 gL = 0; gL < stagesL; gL++ )
	{
		const int32 filtersL = dL[ pL++ ];
		for( int32 kL = 0; kL < filtersL; kL++ )
		{
			const int32 rectsL = dL[ pL++ ];
			for( int32 rL = 0; rL < rectsL; rL++, pL += 5 ) moveA( dL + pL );
			pL += 1 + tblSizeE;
		}
	}
}

void vpf_CompactRectFeature::rotateRight90()
{
	const int32 pwL = patchWidthE, phL = patchHeightE;
	moveRects( "void vpf_CompactRectFeature::rotateRight90()", [ & ]( int16* rA )
	{
		// Copied out first, because the assignments overwrite values that later ones need. In a
		// patch 4 wide and 3 high, the box x 1, y 0, 2 x 1 becomes x 2, y 1, 1 x 2.
		const int16 xL = rA[ 0 ], yL = rA[ 1 ], wL = rA[ 2 ], hL = rA[ 3 ];
		rA[ 0 ] = int16( phL - yL - hL );
		rA[ 1 ] = xL;
		rA[ 2 ] = hL;
		rA[ 3 ] = wL;
	} );
	patchWidthE = phL;
	patchHeightE = pwL;
}

void vpf_CompactRectFeature::rotateLeft90()
{
	const int32 pwL = patchWidthE, phL = patchHeightE;
	moveRects( "void vpf_CompactRectFeature::rotateLeft90()", [ & ]( int16* rA )
	{
		const int16 xL = rA[ 0 ], yL = rA[ 1 ], wL = rA[ 2 ], hL = rA[ 3 ];
		rA[ 0 ] = yL;
		// The right edge becomes the top: the box x 1, y 0, 2 x 1 in a 4 x 3 patch moves to x 0, y
		// 1, 1 x 2.
		rA[ 1 ] = int16( pwL - xL - wL );
		rA[ 2 ] = hL;
		rA[ 3 ] = wL;
	} );
	patchWidthE = phL;
	patchHeightE = pwL;
}

void vpf_CompactRectFeature::mirrorX()
{
	const int32 pwL = patchWidthE;
	// The new left edge is the old right edge measured from the other side: in a patch 4 wide, x 0
	// with width 1 becomes x 3.
	moveRects( "void vpf_CompactRectFeature::mirrorX()", [ & ]( int16* rA ) { rA[ 0 ] = int16( pwL - rA[ 0 ] - rA[ 2 ] ); } );
}

void vpf_CompactRectFeature::mirrorY()
{
	const int32 phL = patchHeightE;
	moveRects( "void vpf_CompactRectFeature::mirrorY()", [ & ]( int16* rA ) { rA[ 1 ] = int16( phL - rA[ 1 ] - rA[ 3 ] ); } );
}

// Converts the float cascade to 16-bit words, throwing when a value does not fit. The members are
// set at the very end, so a failed conversion leaves this feature as it was.
vpf_CompactRectFeature& vpf_CompactRectFeature::operator=( const vpf_RectFeature& rA )
{
	rA.checkIntegrity( conversionSigG );
	const int32 nL = rA.filters();
	// the stages: filters up to each closing reject entry
	std::vector< int32 > stagesL;
	int32 countL = 0, usedL = 0;
	for( int32 kL = 0; kL < rA.rejArrE.size(); kL++ )
	{
		countL++;
		if( !( rA.rejArrE[ kL ] < noStageG ) )
		{
			stagesL.push_back( countL );
			// Filters behind the last closing entry are in no stage and are left out of the data
			// and of the scale factors.
			usedL += countL;
			countL = 0;
		}
	}
	// The compact form can express no cascade without stages; a feature with no filters at all is
	// allowed and yields just the scale and a stage count of 0.
	if( nL > 0 && stagesL.empty() ) throw ert_Error( "%s:\nthe rectangle feature has no stages", conversionSigG );
	// thresholds folded into the tables
	std::vector< float > actL( rA.actArrE.data(), rA.actArrE.data() + rA.actArrE.size() );
	float pL = 0.0f;
	for( int32 kL = 0; kL < usedL; kL++ )
	{
		const float rL = rA.rejArrE[ kL ];
		if( rL < noStageG || rL == noStageG ) continue;
		// Adds the change of threshold to all entries of the closing filter, whichever one is
		// picked. Thresholds 0.5 and 1.2 add -0.5 and then -0.7, so after the second stage the
		// running total is lower by 1.2 and can be tested against 0.
		for( int32 iL = 0; iL < rA.tblSizeE; iL++ ) actL[ size_t( kL * rA.tblSizeE + iL ) ] += -rL - pL;
		pL = -rL;
	}
	float wmaxL = 0.0f;
	int32 rectsUsedL = 0;
	for( int32 kL = 0; kL < usedL; kL++ ) rectsUsedL += rA.cntArrE[ kL ];
	for( int32 iL = 0; iL < rectsUsedL; iL++ ) wmaxL = std::max( wmaxL, std::fabs( rA.wgtArrE[ iL ] ) );
	float wsL = 1.0f;
	int32 cL = 16384;
	// Weights are stored times 1024, and 31 * 1024 = 31744 still fits 16 bits. Larger ones are
	// scaled down and the scale word is raised to match: a maximum of 46.5 shrinks weights by 2/3
	// and gives 24576. A maximum of 62 would need 32768 and is refused.
	if( wmaxL > 31.0f )
	{
		wsL = 31.0f / wmaxL;
		const long cLong = lrintf( 16384.0f * wmaxL / 31.0f );
		// the scale word is a signed 16-bit value
		if( cLong > 32767 ) throw ert_Error( "%s:weight (%f) out of range", conversionSigG, double( wmaxL ) );
		cL = int32( cLong );
	}
	float amaxL = 0.0f;
	for( int32 iL = 0; iL < usedL * rA.tblSizeE; iL++ ) amaxL = std::max( amaxL, std::fabs( actL[ size_t( iL ) ] ) );
	// all-zero tables keep the scale 1
	const float ascaleL = amaxL > 0.0f ? 32000.0f / amaxL : 1.0f;

	// The length is counted beforehand in 64 bits, so that an excessive size is noticed before the
	// array is allocated. One stage with one filter of two rectangles and a two-entry table takes
	// 2 + 1 + 1 + 10 + 1 + 2 = 17 words.
	int64 lengthL = 2;
	{
		int32 kL = 0;
		for( int32 fL : stagesL )
		{
			lengthL += 1;
			for( int32 jL = 0; jL < fL; jL++, kL++ ) lengthL += 1 + 5 * int64( rA.cntArrE[ kL ] ) + 1 + rA.tblSizeE;
		}
	}
	if( lengthL > 0x7fffffff ) throw ert_Error( "%s:data size mismatch", conversionSigG );
	ebs_ShortArr dataL;
	dataL.size( int32( lengthL ) );
	int32 wL = 0;
	enum What { weight, threshold, activity, count };
	// Appends one word after checking that it fits 16 bits; whatA selects the error message and
	// valueA is the number it shows.
	auto put = [ & ]( long vA, What whatA, double valueA )
	{
		if( vA < -32767 || vA > 32767 )
		{
			if( whatA == weight ) throw ert_Error( "%s:weight (%f) out of range", conversionSigG, valueA );
			if( whatA == threshold ) throw ert_Error( "%s:threshold (%f) out of range", conversionSigG, valueA );
			if( whatA == activity ) throw ert_Error( "%s:activity (%f) out of range", conversionSigG, valueA );
			throw ert_Error( "%s:data size mismatch", conversionSigG );
		}
		if( wL >= dataL.size() ) throw ert_Error( "%s:data size mismatch", conversionSigG );
		dataL[ wL++ ] = int16( vA );
	};
	put( cL, weight, double( wmaxL ) );
	put( long( stagesL.size() ), count, 0.0 );
	const int32 lineL = rA.patchWidthE + 1;
	int32 kL = 0, rectL = 0;
	for( int32 fL : stagesL )
	{
		put( fL, count, 0.0 );
		for( int32 jL = 0; jL < fL; jL++, kL++ )
		{
			put( rA.cntArrE[ kL ], count, 0.0 );
			for( int32 iL = 0; iL < rA.cntArrE[ kL ]; iL++, rectL++ )
			{
				const int32 i0L = rA.idxArrE[ 4 * rectL ], i1L = rA.idxArrE[ 4 * rectL + 1 ], i2L = rA.idxArrE[ 4 * rectL + 2 ];
				// Turns corner offsets into a box. With rows of 25 entries, the corners 53, 58 and
				// 128 give x 3, y 2, width 5 and height 3.
				const int32 yL = i0L / lineL, xL = i0L - yL * lineL;
				put( xL, count, 0.0 );
				put( yL, count, 0.0 );
				put( i1L - i0L, count, 0.0 );
				put( ( i2L - i0L ) / lineL, count, 0.0 );
				const float scaledL = 1024.0f * wsL * rA.wgtArrE[ rectL ];
				// lrintf has no defined result for values beyond the range of long or for NaN;
				// both are replaced by 1000000000, which put() refuses with the proper message.
				put( std::fabs( scaledL ) < 1e9f ? lrintf( scaledL ) : 1000000000L, weight, double( scaledL ) );
			}
			// Taking away 512, half a step, makes the plain shift in activity() round to the
			// nearest index instead of down.
			const float tL = 1024.0f * rA.thrArrE[ kL ] - 512.0f;
			put( std::fabs( tL ) < 1e9f ? lrintf( tL ) : 1000000000L, threshold, double( tL ) );
			for( int32 iL = 0; iL < rA.tblSizeE; iL++ )
			{
				const float aL = ascaleL * actL[ size_t( kL * rA.tblSizeE + iL ) ];
				put( std::fabs( aL ) < 1e9f ? lrintf( aL ) : 1000000000L, activity, double( aL ) );
			}
		}
	}
	if( wL != dataL.size() ) throw ert_Error( "%s:data size mismatch", conversionSigG );
	patchWidthE = rA.patchWidthE;
	patchHeightE = rA.patchHeightE;
	tblSizeE = rA.tblSizeE;
	dataE = dataL;
	// Lets activity() return scores in the units of the float tables.
	actAdjustE = 1.0f / ascaleL;
	return *this;
}
