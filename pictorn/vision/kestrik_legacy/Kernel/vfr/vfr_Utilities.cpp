#include "vfr_Utilities.h"

#include <cmath>

#include "eim_NumImages.h"

namespace
{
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
	const float mL = float( meanOf( pL, wL * hL ) );
	const double slopeL = 8.0 / rL;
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
	const double sigmaL = varL > 0.0 ? std::sqrt( varL ) : 0.0;
	const float scaleL = sigmaL > 0.0 ? float( 1.0 / sigmaL ) : 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) pL[ iL ] = ( pL[ iL ] - float( muL ) ) * scaleL;
}
