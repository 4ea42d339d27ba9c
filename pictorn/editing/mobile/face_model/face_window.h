#ifndef PICTORN_FACE_MODEL_FACE_WINDOW_H
#define PICTORN_FACE_MODEL_FACE_WINDOW_H

// The 24 x 24 face window the converted cascades scan with: its eyes and the
// precision detector set up around one face feature.

#include "egp_SpatialGraph.h"
#include "vcf_Feature.h"
#include "vcf_PrecisionDetector.h"

namespace face_window
{
	/** the eyes of the 24 x 24 face window: ids 0 and 1 at (8, 10) and (16, 10) */
	inline egp_SpatialGraph eyeGraph()
	{
		egp_SpatialGraph refL;
		refL.addNode().idE = 0;
		refL.addNode().idE = 1;
		refL.setNodePos( 0, ets_Float3DVec( 8, 10, 0 ) );
		refL.setNodePos( 1, ets_Float3DVec( 16, 10, 0 ) );
		return refL;
	}

	/** a detector scanning with the 24 x 24 face feature (scan step 2 by default, roll deviation 20),
	 *  eyes of the reference graph at (8, 10) and (16, 10) */
	inline vcf_PrecisionDetector faceDetector( const vcf_Feature& featureA, float minVarianceA = 20, float transDevA = 1 )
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
		dL.mainChannelsE.featureListE.append( featureA );
		vcf_Feature& fL = static_cast< vcf_Feature& >( dL.mainChannelsE.featureListE.object( dL.mainChannelsE.featureListE.size() - 1 ) );
		vcf_Specs specsL = fL.specs();
		specsL.transDevE = transDevA; // scan step 2 x trans dev
		specsL.rollDevE = 20;
		fL.specs( specsL );
		dL.refGraphE = eyeGraph();
		return dL;
	}
}

#endif
