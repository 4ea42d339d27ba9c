#ifndef VISION_KERNEL_SQUARE_FINDER_H
#define VISION_KERNEL_SQUARE_FINDER_H

// A hand-made object finder for bright squares on a dark field, and images of such squares.

#include "eim_ByteImage.h"
#include "epi_RFObjectFinder.h"
#include "erf_Cascade.h"
#include "erf_DoubleBox.h"

namespace vision_test
{
	struct Square
	{
		int32 x, y, size;
	};

	inline eim_ByteImage squares( int32 wA, int32 hA, std::initializer_list< Square > squaresA )
	{
		eim_ByteImage iL;
		iL.size( wA, hA );
		for( int32 kL = 0; kL < wA * hA; kL++ ) iL.data()[ kL ] = 20;
		for( const Square& qL : squaresA )
			for( int32 yL = qL.y; yL < qL.y + qL.size; yL++ )
				for( int32 xL = qL.x; xL < qL.x + qL.size; xL++ ) iL.pixel( xL, yL ) = 220;
		return iL;
	}

	// 24 x 24 patch whose square fills pixels 4..19: each edge strip just inside must be brighter
	// than the strip just outside, and the centre brighter than each outer strip
	inline erf_CascadeFeature squareModel()
	{
		erf_DbfCentipede cL;
		cL.patchWidthE = cL.patchHeightE = 24;
		const int32 pairsL[][ 8 ] = {
			{ 3, 3, 19, 5, 3, 1, 19, 3 },     // top: inside rows 4..5, outside rows 2..3
			{ 3, 17, 19, 19, 3, 19, 19, 21 }, // bottom
			{ 3, 3, 5, 19, 1, 3, 3, 19 },     // left
			{ 17, 3, 19, 19, 19, 3, 21, 19 }, // right
			{ 7, 7, 15, 15, 3, 0, 19, 3 },    // centre against the outer strips
			{ 7, 7, 15, 15, 3, 20, 19, 23 },
			{ 7, 7, 15, 15, 0, 3, 3, 19 },
			{ 7, 7, 15, 15, 20, 3, 23, 19 },
		};
		for( const auto& pL : pairsL ) cL.appendPair( pL, pL + 4, 1.0f, 100.0f, -100.0f );
		erf_CascadeFeature fL;
		fL.patchWidthE = fL.patchHeightE = 24;
		fL.refClusterE.append( ets_Float2DVec( 4, 12 ) );
		fL.refClusterE.append( ets_Float2DVec( 20, 12 ) );
		fL.refIdArrE.append( 10 );
		fL.refIdArrE.append( 11 );
		fL.scanParamE = erf_ScanParam( 1.0f / 16.0f, 24.0f, 80.0f, 1.25f );
		fL.append( cL, 0.0f );
		return fL;
	}

	inline epi_RFObjectFinder finder()
	{
		epi_RFObjectFinder mL;
		mL.featureRefE = squareModel();
		mL.scanParamE = erf_ScanParam( 1.0f / 16.0f, 24.0f, 80.0f, 1.25f );
		return mL;
	}

}

#endif
