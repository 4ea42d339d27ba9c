/*
 * Builds small objects with fixed contents and returns them as one list of owning pointers.
 * pixelObjects() fills each object as a local, and held() puts a heap copy of it on the list, so
 * the local can still be built into later, larger objects. The order therefore matters: the
 * rectangle filter and the shape map go into the pose channel, the pyramid detector and the local
 * detector. Array lengths follow from the patch and table sizes set just before them and must
 * change with them.
 */
#ifndef VPF_SEED_OBJECTS_H
#define VPF_SEED_OBJECTS_H

// Small filled pixel features, a pixel sequence, a sample, an eigen shape map and a pose channel
// of the pyramid detector: every array as long as the reader checks, for damaged-stream tests
// and fuzz seeds.

#include <vector>

#include "ebs_ObjectRef.h"
#include "vpf_EigenShapeMap.h"
#include "vpf_LocalDetector.h"
#include "vpf_PixelFeatures.h"
#include "vpf_PyramidDetector.h"
#include "vpf_Sequence.h"

namespace vpf_seeds
{
	template< class T > ebs_ObjectPtr held( const T& objA ) { return ebs_ObjectPtr( ert_handOver( new T( objA ) ) ); }

	// Repeats after seven entries and starts at -1: ramp( 9, 0.5f ) gives -1, -0.5, 0, 0.5, 1,
	// 1.5, 2, -1, -0.5.
	inline ebs_FloatArr ramp( int32 nA, float stepA )
	{
		ebs_FloatArr aL;
		for( int32 iL = 0; iL < nA; iL++ ) aL.append( float( iL % 7 ) * stepA - 1.0f );
		return aL;
	}

	inline std::vector< ebs_ObjectPtr > pixelObjects()
	{
		std::vector< ebs_ObjectPtr > sL;
		vpf_PixelFeature pixL;
		pixL.patchWidthE = 4;
		pixL.patchHeightE = 3;
		// One threshold and one weight for each of the 4 x 3 = 12 pixels.
		pixL.thrArrE = ramp( 12, 0.3f );
		pixL.wgtArrE = ramp( 12, 0.5f );
		sL.push_back( held( pixL ) );
		vpf_NdpFeature ndpL;
		ndpL.patchWidthE = 3;
		ndpL.patchHeightE = 2;
		ndpL.hSizeE = 4;
		ndpL.thrE = -2.0f;
		ndpL.facE = 1.5f;
		// 3 x 2 pixels times hSizeE 4 makes 24 weights.
		ndpL.wgtArrE = ramp( 24, 0.25f );
		sL.push_back( held( ndpL ) );
		vpf_LogisticFeature logL;
		logL.patchWidthE = 3;
		logL.patchHeightE = 3;
		for( int32 iL = 0; iL < 9; iL++ ) logL.dataE.append( uint8( 20 * iL ) );
		logL.ffcE = 0.01f;
		logL.sumE = 0.5f;
		logL.thrE = 0.2f;
		sL.push_back( held( logL ) );
		vpf_FourierFeature fouL;
		fouL.patchWidthE = fouL.patchHeightE = 8;
		fouL.tblSizeE = 3;
		// 32 is half of the 8 x 8 pixels; actArrE holds tblSizeE 3 times as many, 96.
		fouL.facArrE = ramp( 32, 0.4f );
		fouL.thrArrE = ramp( 32, 0.1f );
		fouL.actArrE = ramp( 96, 0.2f );
		sL.push_back( held( fouL ) );
		vpf_GlpFeature glpL;
		glpL.patchWidthE = 6;
		glpL.patchHeightE = 5;
		glpL.widthE = 3;
		glpL.heightE = 2;
		glpL.tblSizeE = 4;
		glpL.idxArrE.append( 0 );
		// Row 3, column 3 of a patch 6 wide, offset 21. A 3 x 2 window there covers columns 3 to 5
		// and rows 3 to 4, just inside the 6 x 5 patch.
		glpL.idxArrE.append( int16( 3 * 6 + 3 ) );
		// Two positions times 3 x 2 pixels make 12 bytes; the last is 200 - 143 = 57, so none
		// wraps.
		for( int32 iL = 0; iL < 12; iL++ ) glpL.ptcArrE.append( uint8( 200 - 13 * iL ) );
		glpL.facArrE = ramp( 2, 1.0f );
		glpL.thrArrE = ramp( 2, 0.5f );
		// Two positions times tblSizeE 4.
		glpL.actArrE = ramp( 8, 0.3f );
		sL.push_back( held( glpL ) );
		vpf_Sequence seqL;
		seqL.patchWidthE = 4;
		seqL.patchHeightE = 3;
		seqL.featureArrE.append() = pixL;
		seqL.featureArrE.append() = logL;
		seqL.accThrArrE.append( 5.0f );
		seqL.rejThrArrE.append( -1.0f );
		seqL.normalizedOutputE = true;
		sL.push_back( held( seqL ) );
		vpf_Sample smpL;
		for( int32 iL = 0; iL < 12; iL++ ) smpL.dataE.append( uint8( 7 * iL ) );
		smpL.avgE = 12.5f;
		smpL.invDevE = 0.25f;
		sL.push_back( held( smpL ) );
		vpf_EigenShapeMap mapL;
		// The x and y of three nodes in turn; the graph and the mean shape are both filled from
		// it, so they agree.
		const float xyL[ 6 ] = { 0, 0, 10, 0, 5, 8 };
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( mapL.refGraphE.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( xyL[ 2 * iL ], xyL[ 2 * iL + 1 ], 0 );
			mapL.avgE.append( xyL[ 2 * iL ] );
			mapL.avgE.append( xyL[ 2 * iL + 1 ] );
		}
		// Three nodes with two coordinates each give six dimensions, the length of avgE.
		mapL.eigenMatE.toIdentity( 6 );
		mapL.subDimE = 2;
		sL.push_back( held( mapL ) );

		// a 4 x 4 rectangle filter in one pose of a pose channel with a roll estimator
		vpf_RectFeature rectL;
		rectL.patchWidthE = rectL.patchHeightE = 4;
		rectL.tblSizeE = 2;
		rectL.cntArrE.append( 1 );
		// With rows of 4 + 1 entries these offsets are the corners (0,0), (2,0), (0,2) and (2,2)
		// of a 2 x 2 square.
		for( int16 oL : { 0, 2, 10, 12 } ) rectL.idxArrE.append( oL );
		rectL.wgtArrE.append( 0.25f );
		rectL.thrArrE.append( 0.5f );
		// Two entries, as tblSizeE is 2.
		rectL.actArrE.append( -1.0f );
		rectL.actArrE.append( 1.0f );
		rectL.rejArrE.append( 0.0f );
		vpf_PyramidSatFeature poseL;
		poseL.mainFeatureRefE = rectL;
		poseL.preFeatureRefE = rectL;
		poseL.preScanStrideE = 2;
		poseL.mainPoseListE.append( ets_Float3DVec( 0, 20, 45 ) );
		poseL.mainGraphListE.append() = mapL.refGraphE;
		poseL.mainWeightArrE.append( 0.5f );
		sL.push_back( held( poseL ) );
		vpf_PoseFeature channelL;
		channelL.pyramidFeatureListE.append() = poseL;
		channelL.refGraphE = mapL.refGraphE;
		// The graph's node ids run from 0 to 2, so this names its last node.
		channelL.refId2E = 2;
		channelL.mirrorXFlagE = true;
		vpf_RollEstimator estimatorL;
		estimatorL.featureArrE.append() = rectL;
		channelL.rollEstimatorRefE = estimatorL;
		sL.push_back( held( channelL ) );
		vpf_PyramidSatDetector pyramidL;
		pyramidL.featureE = channelL;
		pyramidL.maxDefScaleE = 1.5f;
		pyramidL.compactFeaturesE = true;
		pyramidL.minContrastE = 1.0f;
		sL.push_back( held( pyramidL ) );

		// a local detector of three nodes with the 4 x 4 filter and the shape map
		vpf_LocalDetector localL;
		localL.patchWidthE = localL.patchHeightE = 4;
		localL.scanWidthE = localL.scanHeightE = 3;
		localL.refGraphE = mapL.refGraphE;
		ebs_ObjectArr nodeFeaturesL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			// Node, feature, tag and both label lists each grow by one per pass and stay equally
			// long.
			localL.nodesE.append( ets_Float2DVec( xyL[ 2 * iL ], xyL[ 2 * iL + 1 ] ) );
			nodeFeaturesL.append() = rectL;
			localL.nodeTagsE.push_back( "n" );
			localL.secondLabelsE.push_back( "" );
			localL.thirdLabelsE.push_back( "" );
		}
		localL.featureArrE = nodeFeaturesL;
		localL.shapeMapE = mapL;
		localL.outlierDistanceE = 2.0f;
		sL.push_back( held( localL ) );
		sL.push_back( held( vpf_LocalScanner() ) );
		return sL;
	}
}

#endif
