#ifndef VISION_TOOLKIT_TRACKING_SCENE_H
#define VISION_TOOLKIT_TRACKING_SCENE_H

// Frame sequences of the tracking tests and benchmarks: the astronaut sample photo moved by
// known offsets (OpenCV's warpAffine), its face graph, a Gabor flow for it and a multi-face
// tracker over the stand-in face model.

#include <cmath>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "photo.h"
#include "tracking_cv.h"
#include "vtr_Flow.h"
#include "vtr_Revisor.h"
#include "vtr_Track.h"
#include "vtr_Tracker.h"

namespace tracking_scene
{
	struct Scene
	{
		detect_photo::Grey grey;
		haar_xml::Box face{ 0, 0, 0, 0 };
	};

	/** the astronaut photo and OpenCV's face box in it */
	inline const Scene& scene()
	{
		static Scene sL = [] {
			Scene s;
			s.grey = detect_photo::loadGrey( detect_photo::photoDir() + "/astronaut.png" );
			if( !s.grey.empty() ) s.face = detect_photo::openCvFace( s.grey );
			return s;
		}();
		return sL;
	}

	/** the photo moved by (dx, dy) and turned by rollA degrees about the face centre */
	inline eim_ByteImage moved( double dxA, double dyA, double rollA = 0.0 )
	{
		const Scene& sL = scene();
		const std::vector< uint8_t > pixelsL = tracking_cv::moved( sL.grey.data, sL.grey.cols, sL.grey.rows, dxA, dyA, rollA,
		                                                             sL.face.x + sL.face.w * 0.5, sL.face.y + sL.face.h * 0.5 );
		eim_ByteImage imgL( sL.grey.cols, sL.grey.rows, false );
		for( int32 yL = 0; yL < sL.grey.rows; yL++ )
			for( int32 xL = 0; xL < sL.grey.cols; xL++ ) imgL.pixel( xL, yL ) = pixelsL[ size_t( yL ) * size_t( sL.grey.cols ) + size_t( xL ) ];
		return imgL;
	}

	/** two eyes and the mouth of a face box */
	inline egp_SpatialGraph faceGraph( const haar_xml::Box& bA )
	{
		egp_SpatialGraph gL;
		const float ptsL[ 3 ][ 2 ] = { { 0.32f, 0.4f }, { 0.68f, 0.4f }, { 0.5f, 0.78f } };
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( float( bA.x ) + ptsL[ iL ][ 0 ] * float( bA.w ), float( bA.y ) + ptsL[ iL ][ 1 ] * float( bA.h ), 0.0f );
		}
		return gL;
	}

	/** a flow on a 64 x 64 work image with the eyes 24 pixels apart and a 5 x 5 grid of points; precision 4 gives
	 *  the finest kernels 19 x 19 masks, about five times their width (precision 1 cuts them to 5 x 5 pixels,
	 *  whose phases then see only a third to a half of a shift) */
	inline vtr_GaborFlow gaborFlow( int32 iterationsA = 3, float thrA = 0.5f )
	{
		vtr_GaborFlow fL;
		fL.gaborParamE.init( 3, 8, 3.14159265 / 2, 1 / std::sqrt( 2.0 ), 2 * 3.14159265, 4.0 );
		fL.refGraphE = faceGraph( haar_xml::Box{ 0, 0, 60, 60 } );
		fL.refDistanceE.set( 0, 1, 24.0f );
		fL.workWidthE = 64;
		fL.yOffsE = 0;
		fL.initClusterE.grid( 12.0f, 12.0f, 5, 5, 10.0f );
		fL.dispIterationsE = iterationsA;
		fL.simThrE = thrA;
		fL.confOffsetE = 0.0f;
		return fL;
	}

	inline ets_Float2DVec centre( const egp_SpatialGraph& gA )
	{
		const ets_Float3DVec cL = gA.center( 0xFFFFFFFFu );
		return ets_Float2DVec( cL.x, cL.y );
	}

	/** the stand-in face model as the detector; Gabor-flow tracks, re-anchored by detections every 0.2 s */
	inline vtr_MultiTracker standInTracker()
	{
		vtr_MultiTracker mL;
		const vde_DetectorModule moduleL = haar_convert::standInModule( haar_convert::convert( haar_convert::frontalFacePath() ) );
		mL.detectorE = moduleL.detector();
		vtr_StdTrack tL;
		vtr_ScanRevisor rL;
		rL.sizeRatioE = 2.0f;
		rL.boxParamE.scale = 3.0f;
		tL.revisorE = rL;
		vtr_GaborFlow fL = gaborFlow();
		// the detector's graph: the two eyes
		egp_SpatialGraph eyesL;
		for( int32 iL = 0; iL < 2; iL++ ) eyesL.addNode().idE = iL;
		eyesL.setNodePos( 0, ets_Float3DVec( 8, 10, 0 ) );
		eyesL.setNodePos( 1, ets_Float3DVec( 16, 10, 0 ) );
		fL.refGraphE = eyesL;
		fL.yOffsE = -8;
		tL.flowE = fL;
		tL.graphSimThrE = vtr_Range( 0.9f, 0.9f );
		tL.revisionIntervalE = vtr_Range( 10.0f, 10.0f );
		mL.trackE = tL;
		mL.matchThrE = 0.3f;
		mL.identityThrE = 0.8f;
		mL.detectionIntervalE = vtr_Range( 0.2f, 0.2f );
		mL.scaleRangeE = vtr_Range( 25.0f, 200.0f );
		mL.rollRangeE = vtr_Range( -20.0f, 20.0f );
		return mL;
	}
}

#endif
