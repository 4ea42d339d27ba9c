#ifndef VISION_DETECT_VCF_FIXTURES_H
#define VISION_DETECT_VCF_FIXTURES_H

// The hand-set face model of the patch-cascade tests: a 24 x 24 icon (background 190,
// eyes of 40, a mouth of 60) and four rectangle atoms in two stages tuned to it.

#include "egp_SpatialGraph.h"
#include "vcf_Feature.h"
#include "vcf_PrecisionDetector.h"

namespace vcf_fixtures
{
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

	/** a detector scanning with the 24 x 24 face feature (scan step 2, roll deviation 20),
	 *  eyes of the reference graph at (8, 10) and (16, 10) */
	inline vcf_PrecisionDetector faceDetector( vcf_RectFeature featureA, float minVarianceA )
	{
		vcf_PrecisionDetector dL;
		dL.patchSizeE = vcf_PatchSize( 24, 24 );
		dL.refDistanceE = 8;
		dL.minDistanceE = 8;
		dL.maxDistanceE = 1000;
		dL.scaleStepE = 1.1f;
		dL.borderWidthE = dL.borderHeightE = 2;
		dL.overlapThrE = 0.3f;
		dL.minVarianceE = minVarianceA;
		dL.outlierRollDevE = 30;
		dL.outlierLogScaleDevE = 0.1f;
		dL.outlierCenterDevE = 0.5f;
		dL.downscaleExpE = 10;
		featureA.specsE.transDevE = 1; // scan step 2
		featureA.specsE.rollDevE = 20;
		dL.mainChannelsE.featureListE.append( featureA );
		egp_SpatialGraph refL;
		refL.addNode().idE = 0;
		refL.addNode().idE = 1;
		refL.setNodePos( 0, ets_Float3DVec( 8, 10, 0 ) );
		refL.setNodePos( 1, ets_Float3DVec( 16, 10, 0 ) );
		dL.refGraphE = refL;
		return dL;
	}
}

#endif
