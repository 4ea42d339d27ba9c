#ifndef VISION_TOOLKIT_FACE_MESH_FIXTURE_H
#define VISION_TOOLKIT_FACE_MESH_FIXTURE_H

// A small parametric face mesh for the face-model tests: a grid over an ellipse, bulging
// towards the viewer (smaller z nearer) like half an ellipsoid, every triangle facing the
// viewer, mirror nodes across the vertical middle line, and the landmark ids of the test face
// graph at the eyes (0, 1), the nose tip (2) and the mouth (3).

#include <cmath>

#include "egp_SpatialGraph.h"
#include "vtp_Mesh.h"

namespace face_fixture
{
	/** landmark positions in the unit frame (u right, v down, both in [-1, 1]) */
	inline const float ( &landmarks() )[ 4 ][ 2 ]
	{
		static const float lL[ 4 ][ 2 ] = { { -0.4f, -0.25f }, { 0.4f, -0.25f }, { 0.0f, 0.1f }, { 0.0f, 0.5f } };
		return lL;
	}

	/** a (2 n + 1)^2 grid clipped to the ellipse, centred at (cx, cy), half width a, half height
	 *  b, bulge depth d */
	inline vtp_Mesh faceMesh( float cxA, float cyA, float aA, float bA, float dA, int32 nA = 6 )
	{
		vtp_Mesh mL;
		const int32 sL = 2 * nA + 1;
		std::vector< int32 > indexL( size_t( sL * sL ), -1 );
		for( int32 jL = 0; jL < sL; jL++ )
			for( int32 iL = 0; iL < sL; iL++ )
			{
				const float uL = float( iL - nA ) / float( nA );
				const float vL = float( jL - nA ) / float( nA );
				const float rL = uL * uL + vL * vL;
				if( rL > 1.05f ) continue;
				indexL[ size_t( jL * sL + iL ) ] = mL.nodeCount();
				mL.posArrE.append( ets_Float3DVec( cxA + aA * uL, cyA + bA * vL, -dA * std::sqrt( std::max( 0.0f, 1.05f - rL ) ) ) );
				mL.idArrE.append( -1 );
				mL.symMapE.append( -1 );
			}
		for( int32 jL = 0; jL < sL; jL++ )
			for( int32 iL = 0; iL < sL; iL++ )
			{
				const int32 kL = indexL[ size_t( jL * sL + iL ) ];
				if( kL < 0 ) continue;
				const int32 mirrorL = indexL[ size_t( jL * sL + ( sL - 1 - iL ) ) ];
				mL.symMapE[ kL ] = mirrorL;
				if( iL + 1 >= sL || jL + 1 >= sL ) continue;
				const int32 rL = indexL[ size_t( jL * sL + iL + 1 ) ];
				const int32 dL = indexL[ size_t( ( jL + 1 ) * sL + iL ) ];
				const int32 rdL = indexL[ size_t( ( jL + 1 ) * sL + iL + 1 ) ];
				if( rL >= 0 && rdL >= 0 ) mL.triagArrE.append( ets_Int3DVec( kL, rL, rdL ) );
				if( rdL >= 0 && dL >= 0 ) mL.triagArrE.append( ets_Int3DVec( kL, rdL, dL ) );
			}
		// the landmark ids at the nearest nodes
		for( int32 lL = 0; lL < 4; lL++ )
		{
			const float xL = cxA + aA * landmarks()[ lL ][ 0 ], yL = cyA + bA * landmarks()[ lL ][ 1 ];
			int32 bestL = 0;
			float bestDL = 1e30f;
			for( int32 kL = 0; kL < mL.nodeCount(); kL++ )
			{
				const float dxL = mL.posArrE[ kL ].x - xL, dyL = mL.posArrE[ kL ].y - yL;
				if( dxL * dxL + dyL * dyL < bestDL )
				{
					bestDL = dxL * dxL + dyL * dyL;
					bestL = kL;
				}
			}
			mL.idArrE[ bestL ] = lL;
		}
		return mL;
	}

	/** the face graph of the landmarks of a face at (cx, cy) of half width a and half height b,
	 *  with the depth of the mesh's bulge d (0: a flat graph) */
	inline egp_SpatialGraph faceGraph( float cxA, float cyA, float aA, float bA, float dA = 0.0f )
	{
		egp_SpatialGraph gL;
		gL.setNodeCount( 4 );
		for( int32 lL = 0; lL < 4; lL++ )
		{
			gL.node( lL ).idE = lL;
			const float uL = landmarks()[ lL ][ 0 ], vL = landmarks()[ lL ][ 1 ];
			gL.node( lL ).posE = ets_Float3DVec( cxA + aA * uL, cyA + bA * vL, -dA * std::sqrt( std::max( 0.0f, 1.05f - uL * uL - vL * vL ) ) );
		}
		return gL;
	}
}

#endif
