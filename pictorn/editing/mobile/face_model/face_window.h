#ifndef PICTORN_FACE_MODEL_FACE_WINDOW_H
#define PICTORN_FACE_MODEL_FACE_WINDOW_H

// The face window the converted cascades scan with (24 x 24 unless the cascade
// was trained on another size): its eyes and the precision detector set up
// around one face feature.

#include "egp_SpatialGraph.h"
#include "vcf_Feature.h"
#include "vcf_PrecisionDetector.h"

namespace face_window
{
	/** the eyes of a face window of widthA x heightA pixels: ids 0 and 1 at a third and two
	 *  thirds of the width, 10 / 24 of the height down ((8, 10) and (16, 10) in 24 x 24) */
	inline egp_SpatialGraph eyeGraph( float widthA = 24, float heightA = 24 )
	{
		egp_SpatialGraph refL;
		refL.addNode().idE = 0;
		refL.addNode().idE = 1;
		refL.setNodePos( 0, ets_Float3DVec( widthA / 3, heightA * 10 / 24, 0 ) );
		refL.setNodePos( 1, ets_Float3DVec( widthA * 2 / 3, heightA * 10 / 24, 0 ) );
		return refL;
	}

	/** a detector scanning with the face feature in its own window size (scan step 2 by default,
	 *  roll deviation 20), the eyes of the reference graph as in eyeGraph, the ref distance their
	 *  distance */
	inline vcf_PrecisionDetector faceDetector( const vcf_Feature& featureA, float minVarianceA = 20, float transDevA = 1 )
	{
		vcf_PrecisionDetector dL;
		const int32 wL = featureA.patchWidth(), hL = featureA.patchHeight();
		dL.patchSizeE = vcf_PatchSize( wL, hL );
		dL.refDistanceE = float( wL ) / 3;
		dL.minDistanceE = float( wL ) / 3;
		dL.maxDistanceE = 1000;
		dL.scaleStepE = 1.1f;
		dL.borderWidthE = dL.borderHeightE = 2;
		dL.overlapThrE = 0.3f;
		dL.minVarianceE = minVarianceA;
		dL.outlierRollDevE = 30;
		dL.outlierLogScaleDevE = 0.1f;
		dL.outlierCenterDevE = 0.5f;
		dL.downscaleExpE = 10;
		dL.mainChannelsE.featureListE.append( featureA );
		vcf_Feature& fL = static_cast< vcf_Feature& >( dL.mainChannelsE.featureListE.object( dL.mainChannelsE.featureListE.size() - 1 ) );
		vcf_Specs specsL = fL.specs();
		specsL.transDevE = transDevA; // scan step 2 x trans dev
		specsL.rollDevE = 20;
		fL.specs( specsL );
		dL.refGraphE = eyeGraph( float( wL ), float( hL ) );
		return dL;
	}
}

#endif
