#ifndef VCF_RECT_CASCADE8_H
#define VCF_RECT_CASCADE8_H

// For the vision library's own use: the rect cascade on eight windows at once, in its
// instruction-set versions. vcf_RectFeature runs the widest one the processor has.

#include "vcf_Feature.h"

#if defined( __x86_64__ )
struct vcf_RectCascade8
{
	/** whether the processor runs avx2() */
	static bool avx2Supported();
	/** whether the processor runs avx512Vl() */
	static bool avx512VlSupported();

	/** featureA's active stages on eight windows of one row, their sums side by side at baseA
	 *  plus the offsets of the planes featureA was prepared for (prepareScan() and
	 *  prepareRowScan() done, the planes still alive); kA: the eight windows' contrast factors,
	 *  round( 16384 / sqrt( variance ) ). Lane j's opinion (stage and stages counted on from
	 *  what opinionsA[ j ] holds) is what scanEvaluate() gives for window j; the opinions of
	 *  lanes whose bit in liveA is clear are left as they are. */
	static void avx2( const vcf_RectFeature& featureA, const int32* baseA, const int32* kA, uint32 liveA, vcf_Opinion* opinionsA );
	/** avx2() with AVX-512VL instructions: the same results */
	static void avx512Vl( const vcf_RectFeature& featureA, const int32* baseA, const int32* kA, uint32 liveA, vcf_Opinion* opinionsA );
	/** the widest version the processor runs (at least AVX2) */
	static void run( const vcf_RectFeature& featureA, const int32* baseA, const int32* kA, uint32 liveA, vcf_Opinion* opinionsA );
};
#endif

#endif
