#ifndef EIM_RESAMPLE_H
#define EIM_RESAMPLE_H

#include <vector>

#include "ert_Types.h"

/** Position of a bilinear rescale along an axis of length lA: the first index, the
 *  second index and the weight of the second. The last pixel is sampled from its left
 *  neighbour with full weight; an axis of one pixel samples that pixel alone. */
inline void eim_axisSample( float fA, int32 lA, int32& i0A, int32& i1A, float& aA )
{
	if( lA <= 1 )
	{
		i0A = i1A = 0;
		aA = 0.0f;
		return;
	}
	i0A = int32( fA );
	int32 nextL = int32( fA + 1.0f );
	aA = nextL == i0A ? 0.0f : ( fA + 1.0f ) - float( nextL );
	if( i0A >= lA - 1 )
	{
		i0A = lA - 2;
		aA = 1.0f;
	}
	if( i0A < 0 ) i0A = 0;
	i1A = i0A + 1;
}

/** the source step per target pixel of a bilinear rescale from sourceA to targetA pixels */
inline float eim_rescaleStep( int32 targetA, int32 sourceA )
{
	float sL = float( targetA ) / float( sourceA );
	if( sL != sL ) return 1.0f; // not a number
	if( sL < 1.0f ) return 1.0f / sL;
	if( sL > 1.0f ) return targetA > 1 ? float( sourceA - 1 ) / float( targetA - 1 ) : 0.0f;
	return 1.0f;
}

/** One target position of a bilinear rescale along an axis: the two source indices and the
 *  weight of the second. */
struct eim_AxisSample
{
	int32 i0, i1;
	float a;
};

/** the samples of the targetA positions of a bilinear rescale from sourceA pixels; positions
 *  accumulate their steps in float */
inline std::vector< eim_AxisSample > eim_axisSamples( int32 targetA, int32 sourceA )
{
	const float stepL = eim_rescaleStep( targetA, sourceA );
	std::vector< eim_AxisSample > samplesL( size_t( targetA > 0 ? targetA : 0 ) );
	float posL = 0.0f;
	for( eim_AxisSample& sL : samplesL )
	{
		eim_axisSample( posL, sourceA, sL.i0, sL.i1, sL.a );
		posL += stepL;
	}
	return samplesL;
}

/** Visits every pixel (i, j) of a widthA x heightA bilinear rescale from a sourceW x sourceH
 *  image: pixelA( i, j, x0, x1, fx, y0, y1, fy ) gets the two source columns and rows and the
 *  weights of the second ones. */
template< class F > void eim_resampleGrid( int32 widthA, int32 heightA, int32 sourceWA, int32 sourceHA, F pixelA )
{
	// every row samples the same columns: found once
	const std::vector< eim_AxisSample > columnsL = eim_axisSamples( widthA, sourceWA ), rowsL = eim_axisSamples( heightA, sourceHA );
	for( int32 jL = 0; jL < heightA; jL++ )
	{
		const eim_AxisSample& rL = rowsL[ size_t( jL ) ];
		for( int32 iL = 0; iL < widthA; iL++ )
		{
			const eim_AxisSample& cL = columnsL[ size_t( iL ) ];
			pixelA( iL, jL, cL.i0, cL.i1, cL.a, rL.i0, rL.i1, rL.a );
		}
	}
}

/** Halves along one axis (widthA) while the current image keeps at least twice targetA
 *  pixels. The steps alternate: the work image into dstA, dstA into the work image, and so
 *  on; the result always ends in the work image. Returns the mask whose bit k tells that
 *  step k dropped an odd last column (row), i.e. the section lines the result lost. */
template< class I, class S > int32 eim_halveAlternating( I& dstA, I& workA, int32 targetA, bool widthA, S stepA )
{
	int32 maskL = 0;
	bool inWorkL = true;
	for( int32 kL = 0; kL < 31; kL++ )
	{
		I& srcL = inWorkL ? workA : dstA;
		int32 nL = widthA ? srcL.width() : srcL.height();
		if( nL < 2 * targetA ) break;
		if( nL % 2 != 0 ) maskL |= 1 << kL;
		stepA( srcL, inWorkL ? dstA : workA );
		inWorkL = !inWorkL;
	}
	if( !inWorkL ) workA = dstA;
	return maskL;
}

#endif
