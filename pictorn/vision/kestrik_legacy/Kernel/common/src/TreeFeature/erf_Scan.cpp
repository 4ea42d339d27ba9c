/*
 * Slides a feature's window over an integral image and returns where it responds. Both full scans
 * go through scanCodes(), which walks mirror codes, scales and grid positions, collects windows
 * with positive activity and thins them with removeOverlaps(); without such a window it gives back
 * the single best one. localSearch() works apart from this, around an expected centre at one fixed
 * scale. The full scans return window corners in x and y, localSearch() a window centre, and z is
 * the scale in both.
 */
#include "erf_Scan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "eim_NumImages.h"
#include "ege_Cluster2D.h"

namespace
{
	const char* const erf_scanSigG =
		"int32 scan( const eim_IntImage& imageA, const erf_ScanFeature& featureA, const erf_ScanParam& paramA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA, float overlapThrA, bool denseA )";

	// a window coordinate of a float: truncated, NaN as 0 and saturated at +-2^29, so that a
	// far or broken position gives an empty window range and the range arithmetic cannot overflow
	int32 toWindowInt( float vA )
	{
		// Must come before the clamp, which NaN would get past, and converting NaN to int32 is
		// undefined. The bound is 2^29, so two saturated values add up to 2^30, still within
		// int32.
		if( std::isnan( vA ) ) return 0;
		return int32( std::clamp( vA, -536870912.0f, 536870912.0f ) );
	}

	// nearest integer, halves away from zero
	int32 roundToInt( float vA ) { return toWindowInt( std::round( vA ) ); }

	// no carried entries
	struct NoCarry
	{
		int32 size() const { return 0; }
	};

	// Overwrites entry toA with entry lastA in all parallel arrays, so they stay in step. It does
	// not shrink them: the caller counts down its own length and sets the sizes at the end. With
	// NoCarry the pointer is null and is not dereferenced.
	template< class C > void moveLast( ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA, C* carriedA, int32 toA, int32 lastA )
	{
		posArrA[ toA ] = posArrA[ lastA ];
		actArrA[ toA ] = actArrA[ lastA ];
		if constexpr( !std::is_same_v< C, NoCarry > ) ( *carriedA )[ toA ] = ( *carriedA )[ lastA ];
	}

	// Thins the windows in place until no two of them overlap. An entry that reaches its turn
	// drops the weaker ones it overlaps, and goes itself if an overlapping one is at least as
	// strong, so of two equals the later stays. It drops weaker ones even when it then goes
	// itself. The order of the entries is not kept.
	template< class C > int32 removeOverlapsOf( float thrA, int32 wA, int32 hA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA, C* carriedA )
	{
		int32 nL = posArrA.size();
		auto overlapL = [ & ]( int32 iA, int32 jA )
		{
			const ets_Float3DVec& pL = posArrA[ iA ];
			const ets_Float3DVec& qL = posArrA[ jA ];
			float pwL = float( wA ) * pL.z, phL = float( hA ) * pL.z, qwL = float( wA ) * qL.z, qhL = float( hA ) * qL.z;
			float ixL = std::min( pL.x + pwL, qL.x + qwL ) - std::max( pL.x, qL.x );
			float iyL = std::min( pL.y + phL, qL.y + qhL ) - std::max( pL.y, qL.y );
			float interL = ixL > 0.0f && iyL > 0.0f ? ixL * iyL : 0.0f;
			// The shared area is measured against the smaller window, so a small window inside a
			// large one counts as full overlap. For two 20 x 20 windows shifted by 10 in x, 200 is
			// shared out of 400: they overlap at thrA 0.4 (200 > 160) but not at 0.5 (200 > 200
			// fails).
			return interL > thrA * std::min( pwL * phL, qwL * qhL );
		};
		int32 iL = 0;
		while( iL < nL )
		{
			bool keepL = true;
			// Runs downwards so that the last entry, moved into a freed place jL, has already been
			// compared with iL.
			for( int32 jL = nL - 1; jL > iL; jL-- )
			{
				if( !overlapL( iL, jL ) ) continue;
				if( actArrA[ jL ] < actArrA[ iL ] ) moveLast( posArrA, actArrA, carriedA, jL, --nL );
				else keepL = false;
			}
			// After a removal iL stays put, because the entry moved into its place has not had its
			// turn yet.
			if( keepL ) iL++;
			else moveLast( posArrA, actArrA, carriedA, iL, --nL );
		}
		posArrA.size( nL );
		actArrA.size( nL );
		if constexpr( !std::is_same_v< C, NoCarry > ) carriedA->size( nL );
		return nL;
	}

	// the scan over the mirror codes of mirrorsA (null: the plain form without mirror code)
	int32 scanCodes( const eim_IntImage& imageA, const erf_ScanFeature& featureA, const erf_ScanParam& paramA, const ebs_IntArr* mirrorsA, ets_Float3DVecArr& posArrA,
	                 ebs_FloatArr& actArrA, ebs_IntArr* mirrorResultsA, float overlapThrA, bool denseA )
	{
		// The results are emptied first, so a feature with fewer than two reference points returns
		// 0 with empty arrays.
		posArrA.size( 0 );
		actArrA.size( 0 );
		if( mirrorResultsA != nullptr ) mirrorResultsA->size( 0 );
		const ege_Cluster2D& refL = featureA.refCluster();
		if( refL.size() < 2 ) return 0;
		const float dL = std::hypot( refL[ 1 ].x - refL[ 0 ].x, refL[ 1 ].y - refL[ 0 ].y );
		// Distances between the first two reference points become scales when divided by dL. If
		// the points coincide, all three scales are 1, the ladder has no step below sMaxL, and the
		// result is the start value of bestL with activity -FLT_MAX.
		const float sMinL = dL > 0.0f ? paramA.minRefDistanceE / dL : 1.0f;
		const float sMaxL = dL > 0.0f ? paramA.maxRefDistanceE / dL : 1.0f;
		const erf_ScanParam& prefL = featureA.preferredScanParam();
		// Start and step of the ladder come from the feature, while paramA sets the range and the
		// grid. With start 0.5, factor 1.5 and a range of 1 to 2, the scales tried are 1.125 and
		// 1.6875.
		const float fL = prefL.scaleStepFactorE;
		const float startL = dL > 0.0f ? prefL.minRefDistanceE / dL : 1.0f;
		const int32 pwL = featureA.patchWidth(), phL = featureA.patchHeight();
		// a ladder that cannot climb would never end
		if( !( fL > 1.0f ) || !( startL > 0.0f ) || pwL <= 0 || phL <= 0 || !std::isfinite( sMaxL ) )
			throw ert_Error( "%s:\nscan parameters of '%s' give no scale ladder: scale step factor %g, start scale %g, patch %i x %i, max scale %g", erf_scanSigG,
			                 featureA.classId().nameE, double( fL ), double( startL ), pwL, phL, double( sMaxL ) );
		const int32 wL = imageA.width(), hL = imageA.height();

		ets_Float3DVec bestL( 0.0f, 0.0f, 1.0f );
		float bestActL = -FLT_MAX;
		int32 bestMirrorL = 0;
		const int32 codesL = mirrorsA != nullptr ? mirrorsA->size() : 1;
		for( int32 cL = 0; cL < codesL; cL++ )
		{
			const uint32 codeL = mirrorsA != nullptr ? uint32( ( *mirrorsA )[ cL ] ) : 0;
			float sL = startL;
			while( sL < sMinL ) sL *= fL;
			for( ; sL < sMaxL; sL *= fL )
			{
				const int32 spwL = roundToInt( float( pwL ) * sL ), sphL = roundToInt( float( phL ) * sL );
				// Scales only grow from here, so no later window would fit either.
				if( spwL > wL || sphL > hL ) break;
				// At least one pixel, or the loops below would not advance. Scale 2, grid base
				// 0.05 and distance 20 give a step of 2.
				const int32 stepL = std::max( 1, roundToInt( sL * paramA.refGridBaseE * dL ) );
				// The bound is exclusive because a box reads its far corner at yL + sphL, which
				// must be at most hL - 1. An image 100 high with a window of 20 allows yL up to
				// 79.
				for( int32 yL = 0; yL < hL - sphL; yL += stepL )
					for( int32 xL = 0; xL < wL - spwL; xL += stepL )
					{
						float aL = mirrorsA != nullptr ? featureA.activity( imageA, xL, yL, sL, codeL ) : featureA.activity( imageA, xL, yL, sL );
						if( aL > 0.0f )
						{
							posArrA.append( ets_Float3DVec( float( xL ), float( yL ), sL ) );
							actArrA.append( aL );
							if( mirrorResultsA != nullptr ) mirrorResultsA->append( int32( codeL ) );
							// Once there is a detection, the best window below zero is no longer
							// needed; this value keeps the other branch from being taken again.
							bestActL = FLT_MAX;
						}
						else if( aL > bestActL )
						{
							bestActL = aL;
							bestL = ets_Float3DVec( float( xL ), float( yL ), sL );
							bestMirrorL = int32( codeL );
						}
					}
			}
		}

		if( posArrA.size() == 0 )
		{
			// This is the grid step before its lower limit of 1. If it is 0, the grid has already
			// visited every pixel and a dense pass could find nothing new.
			const int32 rL = roundToInt( bestL.z * paramA.refGridBaseE * dL );
			if( denseA && rL > 0 )
			{
				const int32 bxL = int32( bestL.x ), byL = int32( bestL.y );
				const float sL = bestL.z;
				const int32 spwL = roundToInt( float( pwL ) * sL ), sphL = roundToInt( float( phL ) * sL );
				// Tries single pixels around the best grid window, from rL before it to rL - 1
				// after it, at the same scale and mirror code.
				for( int32 yL = std::max( 0, byL - rL ); yL < std::min( byL + rL, hL - sphL ); yL++ )
					for( int32 xL = std::max( 0, bxL - rL ); xL < std::min( bxL + rL, wL - spwL ); xL++ )
					{
						float aL = mirrorsA != nullptr ? featureA.activity( imageA, xL, yL, sL, uint32( bestMirrorL ) ) : featureA.activity( imageA, xL, yL, sL );
						if( aL > bestActL )
						{
							bestActL = aL;
							bestL = ets_Float3DVec( float( xL ), float( yL ), sL );
						}
					}
			}
			posArrA.append( bestL );
			actArrA.append( bestActL );
			if( mirrorResultsA != nullptr ) mirrorResultsA->append( bestMirrorL );
			return 1;
		}
		// The shared area cannot exceed the smaller window, so from a threshold of 1 on nothing
		// would be removed.
		if( overlapThrA >= 1.0f ) return posArrA.size();
		if( mirrorResultsA != nullptr ) return removeOverlaps( overlapThrA, pwL, phL, posArrA, actArrA, *mirrorResultsA );
		return removeOverlaps( overlapThrA, pwL, phL, posArrA, actArrA );
	}
}

int32 scan( const eim_IntImage& imageA, const erf_ScanFeature& featureA, const erf_ScanParam& paramA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA,
            float overlapThrA, bool denseA )
{
	return scanCodes( imageA, featureA, paramA, nullptr, posArrA, actArrA, nullptr, overlapThrA, denseA );
}

int32 scanMirrored( const eim_IntImage& imageA, const erf_ScanFeature& featureA, const erf_ScanParam& paramA, const ebs_IntArr& mirrorArrA, ets_Float3DVecArr& posArrA,
                    ebs_FloatArr& actArrA, ebs_IntArr& mirrorResultArrA, float overlapThrA, bool denseA )
{
	return scanCodes( imageA, featureA, paramA, &mirrorArrA, posArrA, actArrA, &mirrorResultArrA, overlapThrA, denseA );
}

int32 removeOverlaps( float thrA, int32 patchWidthA, int32 patchHeightA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA )
{
	return removeOverlapsOf< NoCarry >( thrA, patchWidthA, patchHeightA, posArrA, actArrA, nullptr );
}

int32 removeOverlaps( float thrA, int32 patchWidthA, int32 patchHeightA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA, ebs_IntArr& carriedArrA )
{
	return removeOverlapsOf( thrA, patchWidthA, patchHeightA, posArrA, actArrA, &carriedArrA );
}

int32 removeOverlaps( float thrA, int32 patchWidthA, int32 patchHeightA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA, ebs_FloatArr& carriedArrA )
{
	return removeOverlapsOf( thrA, patchWidthA, patchHeightA, posArrA, actArrA, &carriedArrA );
}

// Range and step are given at scale 1 and grow with centreA.z. For centre x 100, scale 2, patch
// width 20 and range 5, the corners tried run from 70 to 89, if the image allows them.
ets_Float3DVec localSearch( const eim_IntImage& imageA, const erf_Feature& featureA, const ets_Float3DVec& centreA, const ets_Float2DVec& rangeA,
                            const ets_Float2DVec& stepA, float* activityA )
{
	const float sL = centreA.z;
	const int32 pwL = featureA.patchWidth(), phL = featureA.patchHeight();
	const int32 spwL = roundToInt( float( pwL ) * sL ), sphL = roundToInt( float( phL ) * sL );
	const int32 rxL = roundToInt( sL * rangeA.x ), ryL = roundToInt( sL * rangeA.y );
	const int32 x0L = std::max( 0, toWindowInt( centreA.x - float( rxL ) - float( spwL / 2 ) ) );
	const int32 x1L = std::min( toWindowInt( centreA.x + float( rxL ) - float( spwL / 2 ) ), imageA.width() - spwL );
	const int32 y0L = std::max( 0, toWindowInt( centreA.y - float( ryL ) - float( sphL / 2 ) ) );
	const int32 y1L = std::min( toWindowInt( centreA.y + float( ryL ) - float( sphL / 2 ) ), imageA.height() - sphL );
	const int32 dxL = std::max( 1, roundToInt( stepA.x * sL ) ), dyL = std::max( 1, roundToInt( stepA.y * sL ) );

	// Only an activity above -1 is taken. If the range is empty or no window exceeds this, the
	// corner stays at (0, 0) and the reported activity is -1.
	float bestActL = -1.0f;
	int32 bxL = 0, byL = 0;
	for( int32 yL = y0L; yL < y1L; yL += dyL )
		for( int32 xL = x0L; xL < x1L; xL += dxL )
		{
			float aL = featureA.activity( imageA, xL, yL, sL );
			if( aL > bestActL )
			{
				bestActL = aL;
				bxL = xL;
				byL = yL;
			}
		}
	// With both steps at 1, every pixel in the range has been tried already. Otherwise the best
	// grid point climbs to its best neighbour, one pixel per axis in a round, until none is better
	// or 25 rounds are done.
	if( dxL != 1 || dyL != 1 )
	{
		for( int32 roundL = 0; roundL < 25; roundL++ )
		{
			// The centre is held for the whole round, so all its neighbours within the range are
			// compared even after bxL and byL have moved.
			const int32 cxL = bxL, cyL = byL;
			bool improvedL = false;
			for( int32 yL = std::max( y0L, cyL - 1 ); yL < std::min( y1L, cyL + 2 ); yL++ )
				for( int32 xL = std::max( x0L, cxL - 1 ); xL < std::min( x1L, cxL + 2 ); xL++ )
				{
					if( xL == cxL && yL == cyL ) continue;
					float aL = featureA.activity( imageA, xL, yL, sL );
					if( aL > bestActL )
					{
						bestActL = aL;
						bxL = xL;
						byL = yL;
						improvedL = true;
					}
				}
			if( !improvedL ) break;
		}
	}
	if( activityA != nullptr ) *activityA = bestActL;
	// Adds half of the unrounded window size, so the centre can have a fraction: corner 93 with
	// patch width 15 at scale 1 gives 100.5.
	return ets_Float3DVec( float( bxL ) + float( pwL ) * sL * 0.5f, float( byL ) + float( phL ) * sL * 0.5f, sL );
}
