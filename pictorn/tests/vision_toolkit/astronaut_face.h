#ifndef VISION_TOOLKIT_ASTRONAUT_FACE_H
#define VISION_TOOLKIT_ASTRONAUT_FACE_H

// The face of the astronaut sample photo (512 x 512): five landmarks read off the picture by
// hand (the eyes, the nose tip, the middle of the mouth, the chin), the same shape as a
// reference graph with the eyes 60 units apart, and a creator storing the face as a pre-cue.

#include <cmath>

#include "egp_SpatialGraph.h"
#include "vpt_PreCues.h"

namespace astronaut_face
{
	const int32 kNodes = 5;
	const float kLandmarks[ kNodes ][ 2 ] = { { 204, 101 }, { 246, 103 }, { 222, 128 }, { 224, 145 }, { 225, 175 } };

	inline egp_SpatialGraph graph( const float ( *pointsA )[ 2 ], int32 countA )
	{
		egp_SpatialGraph gL;
		gL.setNodeCount( countA );
		for( int32 iL = 0; iL < countA; iL++ )
		{
			gL.node( iL ).posE = ets_Float3DVec( pointsA[ iL ][ 0 ], pointsA[ iL ][ 1 ], 0 );
			gL.node( iL ).idE = iL;
		}
		return gL;
	}

	/** the landmarks in the photo's pixels */
	inline egp_SpatialGraph faceGraph() { return graph( kLandmarks, kNodes ); }

	/** the landmarks turned level, the eyes at (-30, 0) and (30, 0) */
	inline egp_SpatialGraph refGraph()
	{
		const float cxL = 0.5f * ( kLandmarks[ 0 ][ 0 ] + kLandmarks[ 1 ][ 0 ] ), cyL = 0.5f * ( kLandmarks[ 0 ][ 1 ] + kLandmarks[ 1 ][ 1 ] );
		const float dxL = kLandmarks[ 1 ][ 0 ] - kLandmarks[ 0 ][ 0 ], dyL = kLandmarks[ 1 ][ 1 ] - kLandmarks[ 0 ][ 1 ];
		const float sL = 60.0f / std::hypot( dxL, dyL );
		const float cL = dxL / std::hypot( dxL, dyL ), snL = dyL / std::hypot( dxL, dyL );
		float refL[ kNodes ][ 2 ];
		for( int32 iL = 0; iL < kNodes; iL++ )
		{
			const float xL = kLandmarks[ iL ][ 0 ] - cxL, yL = kLandmarks[ iL ][ 1 ] - cyL;
			refL[ iL ][ 0 ] = sL * ( cL * xL + snL * yL );
			refL[ iL ][ 1 ] = sL * ( -snL * xL + cL * yL );
		}
		return graph( refL, kNodes );
	}

	/** the compressed pre-cue creator of the default size (200 x 240) around the reference graph */
	inline vpt_JpvPreCueCreator preCueCreator()
	{
		vpt_JpvPreCueCreator cL;
		cL.refGraphE = refGraph();
		return cL;
	}
}

#endif
