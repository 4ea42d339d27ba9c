#ifndef VISION_DETECT_VCF_FIXTURES_H
#define VISION_DETECT_VCF_FIXTURES_H

// The hand-set face model of the patch-cascade tests: a 24 x 24 icon (background 190,
// eyes of 40, a mouth of 60) and four rectangle atoms in two stages tuned to it.

#include <functional>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "egp_SpatialGraph.h"
#include "vcf_Feature.h"
#include "vcf_Image3C.h"
#include "vcf_PrecisionDetector.h"
#include "vlf_Compact.h"
#include "../../editing/mobile/face_model/face_window.h"

namespace vcf_fixtures
{
	typedef std::function< int( int32, int32 ) > Pixels;

	/** a grey window of the size (channels 1 and 2 at 128) with its integral images */
	struct Window
	{
		vcf_Image3C image;
		eim_IntImage sum, sqr;
		vcf_Patch patch;

		Window( int32 wA, int32 hA, const Pixels& pixA )
		{
			image.size( wA, hA );
			for( int32 yL = 0; yL < hA; yL++ )
				for( int32 xL = 0; xL < wA; xL++ )
				{
					image.pixel( xL, yL )[ 0 ] = uint8( pixA( xL, yL ) );
					image.pixel( xL, yL )[ 1 ] = image.pixel( xL, yL )[ 2 ] = 128;
				}
			image.integralImages( sum, sqr );
			patch.widthE = wA;
			patch.heightE = hA;
			patch.imgWidthE = wA;
			patch.imgHeightE = hA;
			patch.intWidthE = ( wA + 1 ) * 4;
			patch.sumPtrE = sum.pixels();
			patch.sqrPtrE = sqr.pixels();
		}
	};

	/** the window turned right, left, upside down, mirrored left-right and top-bottom, with the feature move that matches */
	template< class FeatureT > struct WindowMoveOf
	{
		const char* name;
		std::function< void( FeatureT& ) > apply;
		Pixels pixels;
	};

	template< class FeatureT > std::vector< WindowMoveOf< FeatureT > > windowMovesOf( const Pixels& origA, int32 nA )
	{
		return {
			{ "roll 90", []( FeatureT& fA ) { fA.roll( 90 ); }, [ = ]( int32 xA, int32 yA ) { return origA( yA, nA - 1 - xA ); } },
			{ "roll -90", []( FeatureT& fA ) { fA.roll( -90 ); }, [ = ]( int32 xA, int32 yA ) { return origA( nA - 1 - yA, xA ); } },
			{ "roll 180", []( FeatureT& fA ) { fA.roll( 180 ); }, [ = ]( int32 xA, int32 yA ) { return origA( nA - 1 - xA, nA - 1 - yA ); } },
			{ "roll 270", []( FeatureT& fA ) { fA.roll( 270 ); }, [ = ]( int32 xA, int32 yA ) { return origA( nA - 1 - yA, xA ); } },
			{ "mirror 0", []( FeatureT& fA ) { fA.mirror( 0 ); }, [ = ]( int32 xA, int32 yA ) { return origA( nA - 1 - xA, yA ); } },
			{ "mirror 90", []( FeatureT& fA ) { fA.mirror( 90 ); }, [ = ]( int32 xA, int32 yA ) { return origA( xA, nA - 1 - yA ); } },
		};
	}

	/** the icon of the hand-set model: eyes at (6, 8) and (14, 8), a mouth at (8, 17) */
	inline int icon( int32 xA, int32 yA )
	{
		if( yA >= 8 && yA < 12 && ( ( xA >= 6 && xA < 10 ) || ( xA >= 14 && xA < 18 ) ) ) return 40;
		if( yA >= 17 && yA < 19 && xA >= 8 && xA < 16 ) return 60;
		return 190;
	}

	inline vcf_RectData atom( int32 shapeA, int32 xA, int32 yA, int32 wA, int32 hA, uint16 weightA )
	{
		vcf_RectData dL;
		dL.x = uint8( xA );
		dL.y = uint8( yA );
		dL.w = uint8( wA );
		dL.h = uint8( hA );
		dL.shapeColor = uint8( shapeA << 2 );
		dL.argWeight = weightA;
		dL.argOffset = 8 << 24;
		dL.actShift = 16;
		for( int32 bL = 0; bL < 16; bL++ ) dL.actArr[ bL ] = int8( ( bL - 8 ) * 16 );
		return dL;
	}

	inline vcf_RectFeature faceModel()
	{
		vcf_RectFeature fL;
		fL.patchWidthE = fL.patchHeightE = 24;
		fL.invAreaE = 1.0f / 576.0f;
		fL.minVarianceE = 20;
		fL.stageSizeArrE.size( 2 );
		fL.stageSizeArrE[ 0 ] = fL.stageSizeArrE[ 1 ] = 2;
		fL.rejThrArrE.size( 2 );
		fL.rejThrArrE[ 0 ] = 30;
		fL.rejThrArrE[ 1 ] = 70;
		fL.specsE.colorFormatE = 1;
		fL.atomsE = { atom( 3, 6, 4, 4, 4, 64 ), atom( 3, 14, 4, 4, 4, 64 ), atom( 0, 2, 8, 4, 4, 64 ), atom( 4, 8, 15, 8, 2, 64 ) };
		fL.resetActiveStages();
		return fL;
	}

	/** one graded rect atom of the type in the middle of a patch: bins 8 + response, activity ( bin - 8 ) x 16, the stage from 40 on */
	inline vlf_CompactRectFeature blobFeature( int32 typeA, int32 cellWA, int32 cellHA, int32 patchWA, int32 patchHA )
	{
		vlf_CompactRectFeature fL;
		fL.patchWidthE = patchWA;
		fL.patchHeightE = patchHA;
		fL.invAreaE = 1.0f / float( patchWA * patchHA );
		fL.minVarianceE = 20;
		fL.stageSizeArrE.size( 1 );
		fL.stageSizeArrE[ 0 ] = 1;
		fL.rejThrArrE.size( 1 );
		fL.rejThrArrE[ 0 ] = 40;
		vlf_CompactRectData aL;
		aL.type( typeA );
		aL.w = uint8( cellWA );
		aL.h = uint8( cellHA );
		// centred in the patch, so the window centre is the pattern's centre
		aL.x = uint8( ( patchWA - aL.extentWidth() ) / 2 );
		aL.y = uint8( ( patchHA - aL.extentHeight() ) / 2 );
		aL.argWeight = 4;
		aL.argOffset = 8 << 24;
		aL.actShift = 16;
		for( int32 bL = 0; bL < 16; bL++ ) aL.actArr[ bL ] = int8( ( bL - 8 ) * 16 );
		fL.atomsE = { aL };
		fL.resetActiveStages();
		return fL;
	}

	/** a patch cascade carried over field for field into a compact rect cascade */
	inline vlf_CompactRectFeature compactOf( const vcf_RectFeature& vA )
	{
		vlf_CompactRectFeature fL;
		fL.patchWidthE = vA.patchWidthE;
		fL.patchHeightE = vA.patchHeightE;
		fL.invAreaE = vA.invAreaE;
		fL.minVarianceE = vA.minVarianceE;
		fL.stageSizeArrE = vA.stageSizeArrE;
		fL.rejThrArrE = vA.rejThrArrE;
		for( const vcf_RectData& aL : vA.atomsE )
		{
			vlf_CompactRectData cL;
			static_cast< vcf_RectData& >( cL ) = aL;
			fL.atomsE.push_back( cL );
		}
		fL.resetActiveStages();
		return fL;
	}

	/** the hand-set icon model of the patch-cascade tests as a compact rect cascade */
	inline vlf_CompactRectFeature compactIconModel() { return compactOf( faceModel() ); }

	/** eyes and mouth of the icon */
	inline const float kIconNodes[ 3 ][ 2 ] = { { 8, 10 }, { 16, 10 }, { 12, 18 } };

	inline egp_SpatialGraph iconGraphAt( float scaleA, float dxA, float dyA )
	{
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( kIconNodes[ iL ][ 0 ] * scaleA + dxA, kIconNodes[ iL ][ 1 ] * scaleA + dyA, 0 );
		}
		return gL;
	}

	/** the icon at scale 2 with its top-left corner at ( 30, 20 ) on a quiet background */
	inline eim_ByteImage iconPicture()
	{
		eim_ByteImage imgL( 120, 100, false );
		for( int32 yL = 0; yL < 100; yL++ )
			for( int32 xL = 0; xL < 120; xL++ )
			{
				const int32 uL = ( xL - 30 ) / 2, vL = ( yL - 20 ) / 2;
				imgL.pixel( xL, yL ) = uint8( xL >= 30 && yL >= 20 && uL < 24 && vL < 24 ? icon( uL, vL ) : 120 + ( xL * 7 + yL * 3 ) % 5 );
			}
		return imgL;
	}

	// the face window of the converted cascades
	using face_window::eyeGraph;
	using face_window::faceDetector;
}

#endif
