#ifndef RECOG_GALLERY_H
#define RECOG_GALLERY_H

#include <cmath>
#include <random>
#include <vector>

#include "recog_fakes.h"

/** A synthetic gallery of kA identities x mA variants: unit vectors of dimA components near one
 *  random centre per identity (noise noiseA per component); the relator holds their cosines.
 *  Cue i belongs to identity i / mA. */
inline rft_MatrixRelator rft_galleryRelator( int32 kA, int32 mA, int32 dimA, uint32 seedA, double noiseA )
{
	std::mt19937 genL( seedA );
	std::normal_distribution< double > normL( 0.0, 1.0 );
	std::vector< std::vector< double > > vL;
	for( int32 iL = 0; iL < kA; iL++ )
	{
		std::vector< double > cL( static_cast< size_t >( dimA ) );
		for( double& xL : cL ) xL = normL( genL );
		for( int32 jL = 0; jL < mA; jL++ )
		{
			std::vector< double > pL( static_cast< size_t >( dimA ) );
			double lenL = 0.0;
			for( int32 dL = 0; dL < dimA; dL++ ) lenL += ( pL[ size_t( dL ) ] = cL[ size_t( dL ) ] + noiseA * normL( genL ) ) * pL[ size_t( dL ) ];
			for( double& xL : pL ) xL /= std::sqrt( lenL );
			vL.push_back( pL );
		}
	}
	const int32 nL = kA * mA;
	rft_MatrixRelator rL( nL, 0.0f );
	for( int32 iL = 0; iL < nL; iL++ )
		for( int32 jL = iL + 1; jL < nL; jL++ )
		{
			double sL = 0.0;
			for( int32 dL = 0; dL < dimA; dL++ ) sL += vL[ size_t( iL ) ][ size_t( dL ) ] * vL[ size_t( jL ) ][ size_t( dL ) ];
			rL.set( iL, jL, float( sL ) );
		}
	return rL;
}

#endif
