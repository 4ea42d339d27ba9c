/*
 * Implements an ordered list of plane points: conversion, streaming, in-place geometric edits,
 * grids and, in alt(), the fit of a transform from one cluster onto another. Point loops shared
 * with the 3-D cluster run through the templates of ege_ClusterOps.h. alt() pairs points by index:
 * it takes both centroids from center(), gathers sums of centred products, derives a matrix for
 * the requested kind and computes the translation last. The helpers in the unnamed namespace serve
 * alt() alone.
 */
#include "ege_Cluster2D.h"

#include <algorithm>
#include <cmath>

#include "ebs_Arrays.h"
#include "ege_Cluster3D.h"
#include "ege_ClusterOps.h"
#include "ege_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

const ebs_ClassId& ege_Cluster2D::classId() const { return ege_cid( ege_Cluster2D_ID ); }

ebs_Object& ege_Cluster2D::operator=( const ebs_Object& objectA )
{
	// isKindOf() also accepts derived classes, of which only the points are taken here. The 3-D
	// branch drops z.
	if( objectA.isKindOf( ege_cid( ege_Cluster2D_ID ) ) ) return operator=( static_cast< const ege_Cluster2D& >( objectA ) );
	if( objectA.isKindOf( ege_cid( ege_Cluster3D_ID ) ) ) return operator=( static_cast< const ege_Cluster3D& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& ege_Cluster2D::operator=( const ebs_Object& objectA )", objectA, classId() );
}

ege_Cluster2D& ege_Cluster2D::operator=( const ege_Cluster2D& clusterA )
{
	ege_copyPoints( *this, clusterA );
	return *this;
}

ege_Cluster2D& ege_Cluster2D::operator=( const ege_Cluster3D& clusterA )
{
	size( clusterA.size() );
	for( int32 iL = 0; iL < clusterA.size(); iL++ ) dataE[ iL ] = ets_Float2DVec( clusterA[ iL ].x, clusterA[ iL ].y );
	return *this;
}

bool ege_Cluster2D::operator==( const ebs_Object& objectA ) const
{
	// Class ids must match exactly, so a derived cluster never equals a plain one even with the
	// same points; the match also makes the cast valid.
	if( objectA.classId().idE != classId().idE ) return false;
	return ege_samePoints( *this, static_cast< const ege_Cluster2D& >( objectA ) );
}

esm_OutStream& ege_Cluster2D::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The version is 1.00 in text and 100 in binary; read() checks it against 100 before it takes
	// the points, so both must change together.
	if( outA.isText() ) outA.write( "1.00 " );
	else outA.write( int32( 100 ) );
	ege_writePoints( outA, *this );
	return outA;
}

esm_InStream& ege_Cluster2D::read( esm_InStream& inA )
{
	clear();
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// a point takes 8 bytes in binary and at least "(0,0)" in text
	ege_readPoints( inA, *this, 5, 8, "esm_InStream& ege_Cluster2D::read( esm_InStream& inA )" );
	return inA;
}

ets_Float2DVec ege_Cluster2D::center() const
{
	// An empty cluster returns early, which keeps 1 / size() below from dividing by zero.
	if( size() == 0 ) return ets_Float2DVec();
	float xL = 0.0f, yL = 0.0f;
	for( int32 iL = 0; iL < size(); iL++ )
	{
		xL += dataE[ iL ].x;
		yL += dataE[ iL ].y;
	}
	float fL = 1.0f / float( size() );
	return ets_Float2DVec( xL * fL, yL * fL );
}

void ege_Cluster2D::translate( const ets_Float2DVec& vecA )
{
	for( int32 iL = 0; iL < size(); iL++ ) dataE[ iL ] += vecA;
}

void ege_Cluster2D::scale( float factorA, const ets_Float2DVec& centerA )
{
	for( int32 iL = 0; iL < size(); iL++ )
	{
		// Factor 1 changes nothing, 0 collapses the points onto the centre and a negative factor
		// mirrors them through it. With centre 2 and factor 3, x = 5 becomes 2 + 3 * 3 = 11.
		dataE[ iL ].x = centerA.x + ( dataE[ iL ].x - centerA.x ) * factorA;
		dataE[ iL ].y = centerA.y + ( dataE[ iL ].y - centerA.y ) * factorA;
	}
}

void ege_Cluster2D::rotate( float angleA, const ets_Float2DVec& centerA )
{
	// The angle is in radians; a positive one turns the x axis towards the y axis, so (1,0) turned
	// by pi/2 about the origin becomes (0,1).
	float cL = std::cos( angleA ), sL = std::sin( angleA );
	for( int32 iL = 0; iL < size(); iL++ )
	{
		// Both offsets are taken before either coordinate is written, because the new y needs the
		// old x.
		float dxL = dataE[ iL ].x - centerA.x;
		float dyL = dataE[ iL ].y - centerA.y;
		dataE[ iL ].x = centerA.x + dxL * cL - dyL * sL;
		dataE[ iL ].y = centerA.y + dxL * sL + dyL * cL;
	}
}

void ege_Cluster2D::rescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float tgtWidthA, float tgtHeightA )
{
	if( !object2DA.isKindOf( ege_cid( ege_Cluster2D_ID ) ) )
		throw ert_Error( "ege_Cluster2D::rescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, int32 tgtWidthA, int32 tgtHeightA ): object2DA '%s' is not an ege_Cluster2D ",
		                 object2DA.classId().nameE );
	// Working from a copy lets object2DA be this very cluster. The copy holds points only,
	// whatever class the source has.
	const ege_Cluster2D srcL( static_cast< const ege_Cluster2D& >( object2DA ) );
	// Maps the section onto (0,0) to (tgtWidthA, tgtHeightA); its width and height must not be 0.
	// With a section from (10,20) to (110,70) and a 200 by 100 target both factors are 2, so
	// (60,45) becomes (100,50).
	float fxL = tgtWidthA / ( sectionA.vecMax.x - sectionA.vecMin.x );
	float fyL = tgtHeightA / ( sectionA.vecMax.y - sectionA.vecMin.y );
	size( srcL.size() );
	for( int32 iL = 0; iL < srcL.size(); iL++ )
		dataE[ iL ] = ets_Float2DVec( ( srcL[ iL ].x - sectionA.vecMin.x ) * fxL, ( srcL[ iL ].y - sectionA.vecMin.y ) * fyL );
}

void ege_Cluster2D::invRescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float srcWidthA, float srcHeightA )
{
	if( !object2DA.isKindOf( ege_cid( ege_Cluster2D_ID ) ) )
		throw ert_Error( "ege_Cluster2D::invRescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, int32 srcWidthA, int32 srcHeightA ): object2DA '%s' is not an ege_Cluster2D ",
		                 object2DA.classId().nameE );
	const ege_Cluster2D srcL( static_cast< const ege_Cluster2D& >( object2DA ) );
	// The inverse of rescale() for the same section and size: with a section from (10,20) to
	// (110,70) and 200 by 100 both factors are 0.5, and (100,50) returns to (60,45). Here
	// srcWidthA and srcHeightA are the divisors and must not be 0.
	float fxL = ( sectionA.vecMax.x - sectionA.vecMin.x ) / srcWidthA;
	float fyL = ( sectionA.vecMax.y - sectionA.vecMin.y ) / srcHeightA;
	size( srcL.size() );
	for( int32 iL = 0; iL < srcL.size(); iL++ )
		dataE[ iL ] = ets_Float2DVec( sectionA.vecMin.x + fxL * srcL[ iL ].x, sectionA.vecMin.y + fyL * srcL[ iL ].y );
}

void ege_Cluster2D::map( const ets_VectorMap2D& mapA )
{
	// Each point is passed to the map as input and output at once, so a map has to finish reading
	// its input before it writes the result.
	ege_mapPoints( *this, mapA );
}

void ege_Cluster2D::append( const ets_Float2DVec& vecA )
{
	// Full storage is doubled before the point is added: 4 points in 4 places grow to 8 places and
	// then hold 5 points, so repeated appends seldom reallocate.
	ege_appendPoint< ege_Cluster2D, ets_Float2DVec >( *this, vecA );
}

void ege_Cluster2D::append( const ege_Cluster2D& clusterA )
{
	// The template copies its source first, so a cluster can be appended to itself: 3 points
	// become 6. The point type is named here because it can't be deduced from the arguments.
	ege_appendPoints< ege_Cluster2D, ets_Float2DVec >( *this, clusterA );
}

void ege_Cluster2D::grid( float x0A, float y0A, int32 nxA, int32 nyA, float dxA, float dyA )
{
	clear();
	// Points are stored row by row with x running fastest: for nxA = 3, column 2 of row 1 has
	// index 1 * 3 + 2 = 5. The product nxA * nyA must fit in an int32.
	size( nxA * nyA );
	for( int32 jL = 0; jL < nyA; jL++ )
		for( int32 iL = 0; iL < nxA; iL++ ) dataE[ jL * nxA + iL ] = ets_Float2DVec( x0A + iL * dxA, y0A + jL * dyA );
}

void ege_Cluster2D::grid( int32 nxA, int32 nyA, const ets_FloatRect& rectA )
{
	// n columns span n - 1 steps, so the outer ones lie on the rectangle's edges: width 10 with 5
	// columns gives step 2.5. A single column has step 0 and sits at vecMin.x, which also avoids
	// dividing by 0.
	float dxL = nxA >= 2 ? ( rectA.vecMax.x - rectA.vecMin.x ) / float( nxA - 1 ) : 0.0f;
	float dyL = nyA >= 2 ? ( rectA.vecMax.y - rectA.vecMin.y ) / float( nyA - 1 ) : 0.0f;
	grid( rectA.vecMin.x, rectA.vecMin.y, nxA, nyA, dxL, dyL );
}

void ege_Cluster2D::copyPoint( int32 indexA, const ege_Cluster2D& clusterA, int32 srcIndexA )
{
	// Replaces an existing point and never grows the cluster; an index outside either cluster
	// throws ert_RangeError.
	ege_copyPoint( *this, indexA, clusterA, srcIndexA, "void ege_Cluster2D::copyPoint( int32 indexA, const ege_Cluster2D& clusterA, int32 srcIndexA )" );
}

ets_FloatRect ege_Cluster2D::boundingBox() const
{
	if( size() == 0 ) return ets_FloatRect();
	// Starting from the first point instead of zeros keeps the origin out of the box: (3,4) and
	// (5,1) give (3,1) to (5,4).
	ets_FloatRect rL( dataE[ 0 ].x, dataE[ 0 ].y, dataE[ 0 ].x, dataE[ 0 ].y );
	for( int32 iL = 1; iL < size(); iL++ )
	{
		rL.vecMin.x = std::min( rL.vecMin.x, dataE[ iL ].x );
		rL.vecMin.y = std::min( rL.vecMin.y, dataE[ iL ].y );
		rL.vecMax.x = std::max( rL.vecMax.x, dataE[ iL ].x );
		rL.vecMax.y = std::max( rL.vecMax.y, dataE[ iL ].y );
	}
	return rL;
}

float ege_Cluster2D::spread() const
{
	if( size() < 2 ) return 0.0f;
	ets_Float2DVec cL = center();
	float sL = 0.0f;
	for( int32 iL = 0; iL < size(); iL++ ) sL += float( ( dataE[ iL ] - cL ).norm2() );
	// The mean divides by n, not n - 1: (0,0) and (2,0) have centre (1,0) and squared distances 1
	// + 1, giving sqrt( 2 / 2 ) = 1.
	return float( std::sqrt( double( sL ) / double( size() ) ) );
}

namespace
{
	// Sums and determinants smaller than this in magnitude count as zero before they're used as
	// divisors. The bound is absolute, so it doesn't scale with the coordinates.
	const float ege_TINY = 1e-20f;

	/** M = s * [[c, -s], [s, c]] or the reflection [[c, s], [s, -c]] */
	ets_Float2DMat ege_rotation( float cA, float sA, bool mirrorA, float scaleA )
	{
		if( mirrorA ) return ets_Float2DMat( scaleA * cA, scaleA * sA, scaleA * sA, -scaleA * cA );
		return ets_Float2DMat( scaleA * cA, -scaleA * sA, scaleA * sA, scaleA * cA );
	}

	/** the cosine and sine of the angle whose tangent is numA / denA (0, 1 when denA is 0) */
	void ege_halfAngle( float numA, float denA, float& cA, float& sA )
	{
		if( std::fabs( denA ) < ege_TINY )
		{
			cA = 0.0f;
			sA = 1.0f;
			return;
		}
		float rL = numA / denA;
		// Both roots are non-negative, so the signs of the angle are lost and the caller has to
		// try them: 3 / 4 and -3 / 4 both give cosine 0.8 and sine 0.6.
		cA = float( std::sqrt( 1.0 / ( double( rL ) * rL + 1.0 ) ) );
		sA = float( std::sqrt( 1.0 - double( cA ) * cA ) );
	}

	float ege_residual( const ege_Cluster2D& pA, const ege_Cluster2D& qA, const ets_Float2DAlt& altA )
	{
		float eL = 0.0f;
		// Sum of squared distances left after the transform; both clusters must have the same
		// size, which alt() has checked.
		for( int32 iL = 0; iL < pA.size(); iL++ ) eL += float( ( altA * pA[ iL ] - qA[ iL ] ).norm2() );
		return eL;
	}
}

ets_Float2DAlt ege_Cluster2D::alt( const ege_Cluster2D& clusterA, ets_AltType altTypeA ) const
{
	int32 nL = size();
	if( clusterA.size() != nL )
		throw ert_Error( "ets_Float2DAlt ege_Cluster2D::alt( const ege_Cluster2D& clusterA, ets_AltType altTypeA ) const: clusterA.size() = '%i' differs from size() = '%i' ",
		                 clusterA.size(), nL );
	ets_Float2DAlt altL;
	altL.toIdentity();
	if( nL == 0 ) return altL;
	ets_AltType typeL = altTypeA;
	// Too few points can't fix the richer kinds, so the request is lowered: one point gives only a
	// translation, and two, always collinear, give at most a rotation with scale.
	if( nL == 1 && ( typeL == ets_TRANS_SCALE || typeL == ets_RIGID || typeL == ets_LINEAR || typeL == ets_RIGID_MIRROR ) ) typeL = ets_TRANS;
	if( nL == 2 && ( typeL == ets_LINEAR || typeL == ets_RIGID_MIRROR ) ) typeL = ets_RIGID;
	if( typeL == ets_IDENTITY ) return altL;

	const ege_Cluster2D& pL = *this;
	const ege_Cluster2D& qL = clusterA;
	ets_Float2DVec cL = pL.center();
	ets_Float2DVec dL = qL.center();
	float saL = 0.0f, sbL = 0.0f, sxxL = 0.0f, sxyL = 0.0f, syxL = 0.0f, syyL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float2DVec aL = pL[ iL ] - cL;
		ets_Float2DVec bL = qL[ iL ] - dL;
		// After centring, the translation drops out of the fit. saL and sbL measure the spread of
		// each cluster; sxyL, for instance, sums source x times target y.
		saL += aL.x * aL.x + aL.y * aL.y;
		sbL += bL.x * bL.x + bL.y * bL.y;
		sxxL += aL.x * bL.x;
		sxyL += aL.x * bL.y;
		syxL += aL.y * bL.x;
		syyL += aL.y * bL.y;
	}
	// The scale is the ratio of the two spreads, independent of the rotation: saL = 2 and sbL = 8
	// give 2. The ets_RIGID kinds apply it too, so they aren't free of scaling.
	float sL = std::fabs( saL ) < ege_TINY ? float( std::sqrt( double( sbL ) / 1e-20 ) ) : float( std::sqrt( double( sbL ) / double( saL ) ) );

	ets_Float2DMat mL( 1.0f, 0.0f, 0.0f, 1.0f );
	switch( typeL )
	{
		case ets_TRANS:
			break;
		case ets_TRANS_SCALE:
			mL = ets_Float2DMat( sL, 0.0f, 0.0f, sL );
			break;
		case ets_RIGID:
		case ets_RIGID_MIRROR:
		{
			float c0L = 0.0f, s0L = 0.0f;
			ege_halfAngle( sxyL - syxL, sxxL + syyL, c0L, s0L );
			// The four sign choices for the unsigned cosine and sine; the score below picks the
			// right one.
			const float candL[ 4 ][ 2 ] = { { c0L, s0L }, { c0L, -s0L }, { -c0L, s0L }, { -c0L, -s0L } };
			float bestL = -3.4028235e38f;
			int32 bestIndexL = 0;
			bool mirrorL = false;
			for( int32 kL = 0; kL < 4; kL++ )
			{
				// This equals the sum of dot products between target points and rotated source
				// points; at a fixed scale the largest sum means the smallest squared error. For
				// (1,0), (-1,0) onto (0,1), (0,-1), sxyL is 2 and the others 0, so cosine 0 and
				// sine 1 win with score 2.
				float scoreL = candL[ kL ][ 0 ] * ( sxxL + syyL ) + candL[ kL ][ 1 ] * ( sxyL - syxL );
				if( scoreL > bestL || kL == 0 )
				{
					bestL = scoreL;
					bestIndexL = kL;
				}
			}
			float cL0 = candL[ bestIndexL ][ 0 ], sL0 = candL[ bestIndexL ][ 1 ];
			if( typeL == ets_RIGID_MIRROR )
			{
				float c1L = 0.0f, s1L = 0.0f;
				ege_halfAngle( -sxyL - syxL, syyL - sxxL, c1L, s1L );
				const float reflL[ 4 ][ 2 ] = { { -c1L, -s1L }, { -c1L, s1L }, { c1L, -s1L }, { c1L, s1L } };
				for( int32 kL = 0; kL < 4; kL++ )
				{
					float scoreL = reflL[ kL ][ 0 ] * ( sxxL - syyL ) + reflL[ kL ][ 1 ] * ( sxyL + syxL );
					// bestL still holds the best rotation's score, so a reflection is taken only
					// when it's strictly better.
					if( scoreL > bestL )
					{
						bestL = scoreL;
						cL0 = reflL[ kL ][ 0 ];
						sL0 = reflL[ kL ][ 1 ];
						mirrorL = true;
					}
				}
			}
			mL = ege_rotation( cL0, sL0, mirrorL, sL );
			break;
		}
		case ets_LINEAR:
		{
			float axxL = 0.0f, axyL = 0.0f, ayyL = 0.0f, bxxL = 0.0f, bxyL = 0.0f, byxL = 0.0f, byyL = 0.0f;
			for( int32 iL = 0; iL < nL; iL++ )
			{
				ets_Float2DVec aL = pL[ iL ] - cL;
				// Subtracting cL instead of dL shifts all target points alike; since the aL add up
				// to 0, the products below are unchanged apart from rounding.
				ets_Float2DVec bL = qL[ iL ] - cL;
				axxL += aL.x * aL.x;
				axyL += aL.x * aL.y;
				ayyL += aL.y * aL.y;
				bxxL += aL.x * bL.x;
				bxyL += aL.x * bL.y;
				byxL += aL.y * bL.x;
				byyL += aL.y * bL.y;
			}
			float detL = axxL * ayyL - axyL * axyL;
			// Solves the 2 by 2 normal equations by the inverse of the source moments. For
			// collinear points the determinant is about 0; mL then stays the identity and only the
			// translation is fitted.
			if( std::fabs( detL ) >= ege_TINY )
				mL = ets_Float2DMat( ( bxxL * ayyL - byxL * axyL ) / detL, ( byxL * axxL - bxxL * axyL ) / detL,
				                     ( bxyL * ayyL - byyL * axyL ) / detL, ( byyL * axxL - bxyL * axyL ) / detL );
			break;
		}
		case ets_RIGID_L2:
		case ets_RIGID_MIRROR_L2:
		{
			if( std::fabs( saL ) >= ege_TINY )
			{
				// Least squares over rotation and scale together, unlike ets_RIGID, whose scale
				// comes from the spreads. (1,0), (-1,0) onto (0,2), (0,-2) give saL = 2, sxyL = 4,
				// alphaL = 0 and betaL = -2, a quarter turn with scale 2.
				float alphaL = ( sxxL + syyL ) / saL;
				float betaL = ( syxL - sxyL ) / saL;
				mL = ets_Float2DMat( alphaL, betaL, -betaL, alphaL );
			}
			if( typeL == ets_RIGID_MIRROR_L2 )
			{
				ets_Float2DMat m2L( 1.0f, 0.0f, 0.0f, 1.0f );
				if( std::fabs( saL ) >= ege_TINY )
				{
					float gammaL = ( sxxL - syyL ) / saL;
					float deltaL = ( syxL + sxyL ) / saL;
					m2L = ets_Float2DMat( gammaL, deltaL, deltaL, -gammaL );
				}
				ets_Float2DAlt t1L, t2L;
				t1L.set( dL - mL * cL, mL );
				t2L.set( dL - m2L * cL, m2L );
				// Written as a negation so that a tie goes to the mirrored matrix.
				if( !( ege_residual( pL, qL, t1L ) < ege_residual( pL, qL, t2L ) ) ) mL = m2L;
			}
			break;
		}
		default:
			throw ert_Error( "ets_Float2DAlt ege_Cluster2D::alt( const ege_Cluster2D& clusterA, ets_AltType altTypeA ) const: altType '%s' is not handled",
			                 ets_string( typeL ).cStr() );
	}
	// The translation sends the source centroid exactly onto the target centroid: scale 2 with
	// centroids (1,1) and (5,5) gives (3,3).
	altL.set( dL - mL * cL, mL );
	return altL;
}
