#ifndef VISION_DETECT_VBF_FIXTURES_H
#define VISION_DETECT_VBF_FIXTURES_H

// Bit-image fixtures: noisy grey images with the 24 x 24 icon planted, the box-contrast bits
// of an image computed with OpenCV's box filter, and a full feature whose pattern is the
// planted icon's own bit image.

#include <random>
#include <vector>

#include "cv_reference.h"
#include "eim_ByteImage.h"
#include "vbf_Feature.h"
#include "vcf_fixtures.h"

namespace vbf_fixtures
{
	/** noise in [60, 200] with the icon at ( xA, yA ) (none when xA < 0) */
	inline eim_ByteImage planted( int32 wA, int32 hA, int32 xA, int32 yA, uint32 seedA = 5 )
	{
		std::mt19937 rngL( seedA );
		eim_ByteImage imgL( wA, hA, true );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				int vL = 60 + int( rngL() % 141u );
				if( xA >= 0 && xL >= xA && xL < xA + 24 && yL >= yA && yL < yA + 24 ) vL = vcf_fixtures::icon( xL - xA, yL - yA );
				imgL.data()[ yL * wA + xL ] = uint8( vL );
			}
		return imgL;
	}

	/** the box-contrast bits of an image as it is (no resampling): bit ( x, y ) is set when
	 *  the inner box mean is above the outer one, the outside counted as 0 */
	struct Bits
	{
		int32 w = 0, h = 0;
		std::vector< bool > bits;
		bool at( int32 xA, int32 yA ) const { return xA >= 0 && yA >= 0 && xA < w && yA < h && bits[ size_t( yA * w + xA ) ]; }
	};

	inline Bits oracleBits( const std::vector< uint8_t >& pixA, int32 wA, int32 hA, int32 outerA, int32 innerA )
	{
		std::vector< int > outerL, innerL;
		cv_reference::boxSums( pixA.data(), wA, hA, outerA, outerL );
		cv_reference::boxSums( pixA.data(), wA, hA, innerA, innerL );
		Bits bL;
		bL.w = wA;
		bL.h = hA;
		bL.bits.resize( size_t( wA * hA ) );
		const int64 aoL = int64( 2 * outerA + 1 ) * ( 2 * outerA + 1 ), aiL = int64( 2 * innerA + 1 ) * ( 2 * innerA + 1 );
		for( size_t iL = 0; iL < bL.bits.size(); iL++ ) bL.bits[ iL ] = aoL * innerL[ iL ] > aiL * outerL[ iL ];
		return bL;
	}

	/** the pixels of the image part ( 0, 0 ) .. ( wA, hA ), every stepA-th pixel */
	inline std::vector< uint8_t > sampled( const eim_ByteImage& imgA, int32 wA, int32 hA, int32 stepA )
	{
		std::vector< uint8_t > pL;
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) pL.push_back( imgA.data()[ stepA * yL * imgA.width() + stepA * xL ] );
		return pL;
	}

	/** one stage matching the hA rows x wA columns at ( xA, yA ) of the bits exactly: +1, else -1 */
	inline vbf_FullFeature patternFeature( const Bits& bitsA, int32 xA, int32 yA, int16 thrA = 0, int32 wA = 24, int32 hA = 24 )
	{
		vbf_FullFeature fL;
		fL.patchWidthE = wA;
		fL.patchHeightE = hA;
		for( int32 cL = 0; cL < wA; cL++ )
		{
			uint32 wL = 0;
			for( int32 bL = 0; bL < hA; bL++ )
				if( bitsA.at( xA + cL, yA + bL ) ) wL |= 1u << bL;
			fL.mpArrE.append( int32( hA >= 32 ? 0xffffffffu : ( 1u << hA ) - 1u ) );
			fL.mpArrE.append( int32( wL ) );
		}
		fL.thrArrE.append( thrA );
		fL.ffcArrE.append( 1.0f );
		return fL;
	}
}

#endif
