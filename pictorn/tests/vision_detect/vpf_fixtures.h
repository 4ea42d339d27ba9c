#ifndef VPF_FIXTURES_H
#define VPF_FIXTURES_H

// Pixel-feature fixtures on the planted icon of vbf_fixtures.h: a rectangle feature that
// measures the icon's cheeks against its eye band, and a picture turned by a quarter.

#include "eim_ByteImage.h"
#include "vpf_RectFeature.h"

namespace vpf_fixtures
{
	/** the icon's top-left corner in the planted test pictures */
	inline const int32 kPlantX = 30, kPlantY = 20;

	inline void addRect( vpf_RectFeature& fA, int32 xA, int32 yA, int32 wA, int32 hA, float weightA )
	{
		const int32 lL = fA.patchWidthE + 1;
		for( int32 oL : { yA * lL + xA, yA * lL + xA + wA, ( yA + hA ) * lL + xA, ( yA + hA ) * lL + xA + wA } ) fA.idxArrE.append( int16( oL ) );
		fA.wgtArrE.append( weightA );
	}

	/** the icon's cheeks (rows 12..15) against its eye band (rows 8..11), in eighths of a deviation:
	 *  activity index - 8, so windows from one deviation of contrast on are hits */
	inline vpf_RectFeature eyeBand()
	{
		vpf_RectFeature fL;
		fL.patchWidthE = 24;
		fL.patchHeightE = 24;
		fL.tblSizeE = 32;
		fL.cntArrE.append( 2 );
		addRect( fL, 4, 12, 16, 4, 8.0f / 64.0f );
		addRect( fL, 4, 8, 16, 4, -8.0f / 64.0f );
		fL.thrArrE.append( 0.0f );
		for( int32 iL = 0; iL < 32; iL++ ) fL.actArrE.append( float( iL - 8 ) );
		return fL;
	}

	/** the picture turned right by a quarter */
	inline eim_ByteImage turnedRight( const eim_ByteImage& imgA )
	{
		const int32 wL = imgA.width(), hL = imgA.height();
		eim_ByteImage outL( hL, wL, true );
		for( int32 yL = 0; yL < wL; yL++ )
			for( int32 xL = 0; xL < hL; xL++ ) outL.data()[ yL * hL + xL ] = imgA.data()[ ( hL - 1 - xL ) * wL + yL ];
		return outL;
	}
}

#endif
