#ifndef VISION_DETECT_VBF_LOCAL_SCENE_H
#define VISION_DETECT_VBF_LOCAL_SCENE_H

// A three-node landmark scene for the local scan detectors: the nodes on a planted-noise image,
// one pattern feature per node cut at a chosen displacement, and a detector described over them.

#include <string>

#include "ebs_Collections.h"
#include "egp_SpatialGraph.h"
#include "vbf_LocalDetector.h"
#include "vbf_LocalScanner.h"
#include "vbf_fixtures.h"

namespace vbf_local_scene
{
	// three nodes; patch 10 x 10 and scan 8 x 8 give search margins of 10 pixels around them
	inline const float kNodes[ 3 ][ 2 ] = { { 30, 28 }, { 62, 30 }, { 45, 57 } };
	inline const int32 kPatch = 10, kScan = 8;

	inline egp_SpatialGraph graphOf( float dxA = 0.0f, float dyA = 0.0f )
	{
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( kNodes[ iL ][ 0 ] + dxA, kNodes[ iL ][ 1 ] + dyA, 0 );
		}
		return gL;
	}

	/** the bits of the search box of the graph at rest: the image part ( 20, 18 ) .. ( 72, 67 ) */
	inline vbf_fixtures::Bits boxBits( const eim_ByteImage& imgA, const vbf_BitParam& pA )
	{
		eim_ByteImage boxL( 52, 49, false );
		for( int32 yL = 0; yL < 49; yL++ )
			for( int32 xL = 0; xL < 52; xL++ ) boxL.pixel( xL, yL ) = imgA.pixel( 20 + xL, 18 + yL );
		vbf_LocalScanner sL;
		sL.patchWidthE = sL.patchHeightE = kPatch;
		sL.assignImage( boxL, pA );
		vbf_fixtures::Bits bL;
		bL.w = sL.bitWidth();
		bL.h = sL.bitHeight();
		for( int32 yL = 0; yL < bL.h; yL++ )
			for( int32 xL = 0; xL < bL.w; xL++ ) bL.bits.push_back( sL.bit( xL, yL ) );
		return bL;
	}

	/** per node the pattern of the patch centred at the node moved by ( dx, dy ) (box coordinates) */
	inline ebs_ObjectArr featuresAt( const vbf_fixtures::Bits& bA, const int32 ( *shiftA )[ 2 ] )
	{
		ebs_ObjectArr fL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			const int32 xL = int32( kNodes[ iL ][ 0 ] ) - 20 + shiftA[ iL ][ 0 ] - kPatch / 2;
			const int32 yL = int32( kNodes[ iL ][ 1 ] ) - 18 + shiftA[ iL ][ 1 ] - kPatch / 2;
			fL.append() = vbf_fixtures::patternFeature( bA, xL, yL, 0, kPatch, kPatch );
		}
		return fL;
	}

	template< class D > void describe( D& dA, const ebs_ObjectArr& featuresA, const vbf_BitParam& pA )
	{
		dA.patchWidthE = dA.patchHeightE = kPatch;
		dA.scanWidthE = dA.scanHeightE = kScan;
		dA.refGraphE = graphOf();
		dA.nodesE.size( 0 );
		dA.nodeNamesE.clear();
		dA.nodeLabelsE.clear();
		for( int32 iL = 0; iL < 3; iL++ )
		{
			dA.nodesE.append( ets_Float2DVec( kNodes[ iL ][ 0 ], kNodes[ iL ][ 1 ] ) );
			dA.nodeNamesE.push_back( ebs_String( ( "node" + std::to_string( iL ) ).c_str() ) );
			dA.nodeLabelsE.push_back( ebs_String( "eye" ) );
		}
		dA.featureArrE = featuresA;
		dA.bitParamE = pA;
	}

	inline const int32 kShifts[ 3 ][ 2 ] = { { 2, -1 }, { -3, 2 }, { 1, 3 } };

}

#endif
