/*
 * Offers stateless helpers for the recognition steps: two filters rewrite a float image in place,
 * two lookups read a landmark graph, and one function condenses a byte image into a 32-bit number.
 * The helpers do not call one another; only the fade uses the local mean.
 */
#include "vfr_Utilities.h"

#include <algorithm>
#include <cmath>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"

namespace
{
	// Sums in double so that many small float additions lose little precision; zero elements give
	// 0.0 instead of a division by zero.
	double meanOf( const float* pA, int32 nA )
	{
		double sL = 0.0;
		for( int32 iL = 0; iL < nA; iL++ ) sL += pA[ iL ];
		return nA > 0 ? sL / nA : 0.0;
	}
}

void vfr_fadeToMean( eim_FloatImage& imageA )
{
	const int32 wL = imageA.width();
	const int32 hL = imageA.height();
	const int32 rL = wL / 2;
	if( rL < 1 || hL < 1 ) return;
	float* pL = imageA.data();
	// The mean must be taken before the loop, since the loop overwrites the pixels it is computed
	// from.
	const float mL = float( meanOf( pL, wL * hL ) );
	const double slopeL = 8.0 / rL;
	// For width 64 this gives rL 32, slopeL 0.25 and r0L 24: the weight is about 0.998 at the
	// centre, 0.5 at distance 24 and about 0.12 at distance 32. Height does not enter the radius.
	const int32 r0L = rL - wL / 8;
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			const double dxL = rL - xL, dyL = hL / 2 - yL;
			const double dL = std::sqrt( dxL * dxL + dyL * dyL );
			const float gL = float( 1.0 / ( std::exp( ( dL - r0L ) * slopeL ) + 1.0 ) );
			float& vL = pL[ yL * wL + xL ];
			vL = gL * vL + mL * ( 1.0f - gL );
		}
}

void vfr_standardize( eim_FloatImage& imageA )
{
	const int32 nL = imageA.width() * imageA.height();
	float* pL = imageA.data();
	double sL = 0.0, qL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		sL += pL[ iL ];
		qL += double( pL[ iL ] ) * pL[ iL ];
	}
	if( nL == 0 ) return;
	const double muL = sL / nL;
	const double varL = qL / nL - muL * muL;
	// Rounding can leave the variance of a nearly constant image slightly negative, so sqrt is
	// reached for positive values only.
	const double sigmaL = varL > 0.0 ? std::sqrt( varL ) : 0.0;
	const float scaleL = sigmaL > 0.0 ? float( 1.0 / sigmaL ) : 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) pL[ iL ] = ( pL[ iL ] - float( muL ) ) * scaleL;
}

int32 vfr_nodeId( const egp_SpatialGraph& graphA, int32 indexA )
{
	if( indexA < 0 || indexA >= graphA.nodeCount() )
		throw ert_Error( "%s:\nnode index %i out of range", "int32 vfr_nodeId( const egp_SpatialGraph& graphA, int32 indexA )", indexA );
	return graphA.node( indexA ).idE;
}

float vfr_eyeDistance( const egp_SpatialGraph& graphA )
{
	bool leftL = false, rightL = false;
	float x0L = 0.0f, y0L = 0.0f, x1L = 0.0f, y1L = 0.0f;
	for( int32 iL = 0; iL < graphA.nodeCount() && !( leftL && rightL ); iL++ )
	{
		const egp_SpatialNode& nL = graphA.node( iL );
		if( nL.idE == 0 )
		{
			x0L = nL.posE.x;
			y0L = nL.posE.y;
			leftL = true;
		}
		else if( nL.idE == 1 )
		{
			x1L = nL.posE.x;
			y1L = nL.posE.y;
			rightL = true;
		}
	}
	if( !( leftL && rightL ) ) return -1.0f;
	const float dxL = x1L - x0L, dyL = y1L - y0L;
	return std::sqrt( dxL * dxL + dyL * dyL );
}

uint32 vfr_imageFingerprint( const eim_ByteImage& imageA, int32 samplesA )
{
	const int32 wL = imageA.width(), hL = imageA.height();
	// fewer than one sample would divide by zero: sample every pixel then
	const int32 nL = std::max( 1, int32( std::sqrt( double( std::max( samplesA, 1 ) ) ) ) );
	// For 100 by 100 pixels and samplesA 100, nL is 10 and both steps are 10. With samplesA 1 or
	// less the steps span the whole image, so one pixel is read.
	const int32 stepXL = std::max( 1, wL / nL ), stepYL = std::max( 1, hL / nL );
	uint32 aL = uint32( wL ), bL = uint32( hL );
	const uint8* pL = imageA.data();
	for( int32 yL = 0; yL < hL; )
	{
		const uint8* rowL = pL + int64( yL ) * wL;
		for( int32 xL = 0; xL < wL; xL += stepXL ) aL += rowL[ xL ];
		yL += stepYL;
		if( yL >= hL ) break;
		rowL = pL + int64( yL ) * wL;
		// Every second sampled row starts half a step further right and feeds the other sum.
		for( int32 xL = stepXL / 2; xL < wL; xL += stepXL ) bL += rowL[ xL ];
		yL += stepYL;
	}
	// Only the low 16 bits of each sum survive: bL fills the lower half, aL the upper.
	const uint32 resultL = ( bL & 0xFFFFu ) + aL * 65536u;
	return resultL == 0 ? 1u : resultL;
}
