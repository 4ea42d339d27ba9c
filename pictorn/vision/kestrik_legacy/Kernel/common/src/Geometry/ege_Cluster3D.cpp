/*
 * Implements the ordered list of space points, the counterpart of ege_Cluster2D with one more
 * coordinate. Copying, comparing, appending, mapping and point streaming go through the templates
 * of ege_ClusterOps.h, while centre, scaling and grids are written out here. Reading has to follow
 * the order of writing: the ege_Object3D part with its own version, then this class's version,
 * then the points.
 */
#include "ege_Cluster3D.h"

#include "ebs_Arrays.h"
#include "ege_Cluster2D.h"
#include "ege_ClusterOps.h"
#include "ege_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

const ebs_ClassId& ege_Cluster3D::classId() const { return ege_cid( ege_Cluster3D_ID ); }

ebs_Object& ege_Cluster3D::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ege_cid( ege_Cluster3D_ID ) ) ) return operator=( static_cast< const ege_Cluster3D& >( objectA ) );
	if( objectA.isKindOf( ege_cid( ege_Cluster2D_ID ) ) ) return operator=( static_cast< const ege_Cluster2D& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& ege_Cluster3D::operator=( const ebs_Object& objectA )", objectA, classId() );
}

ege_Cluster3D& ege_Cluster3D::operator=( const ege_Cluster3D& clusterA )
{
	ege_copyPoints( *this, clusterA );
	return *this;
}

ege_Cluster3D& ege_Cluster3D::operator=( const ege_Cluster2D& clusterA )
{
	size( clusterA.size() );
	// The value of z is left to the ets_Float3DVec constructor that takes a plane point.
	for( int32 iL = 0; iL < clusterA.size(); iL++ ) dataE[ iL ] = ets_Float3DVec( clusterA[ iL ] );
	return *this;
}

bool ege_Cluster3D::operator==( const ebs_Object& objectA ) const
{
	// Requires the identical class, so a derived cluster and a plain one are unequal whatever
	// their points.
	if( objectA.classId().idE != classId().idE ) return false;
	return ege_samePoints( *this, static_cast< const ege_Cluster3D& >( objectA ) );
}

esm_OutStream& ege_Cluster3D::write( esm_OutStream& outA ) const
{
	ege_Object3D::write( outA );
	// The label must stay the same as the one read() expects, apart from the number that follows
	// it.
	if( outA.isText() ) outA.write( "version nr. of ege_Cluster3D = 1.00 \n" );
	else outA.write( int32( 100 ) );
	ege_writePoints( outA, *this );
	return outA;
}

esm_InStream& ege_Cluster3D::read( esm_InStream& inA )
{
	ege_Object3D::read( inA );
	if( inA.isText() ) inA.expect( "version nr. of ege_Cluster3D =" );
	ebs_version( inA, classId(), 100, true );
	// A point takes at least 7 characters in text, "(0,0,0)", and 12 bytes in binary, three 4-byte
	// floats; the count read is checked against these minimums.
	ege_readPoints( inA, *this, 7, 12, "esm_InStream& ege_Cluster3D::read( esm_InStream& inA )" );
	return inA;
}

ets_Float3DVec ege_Cluster3D::center() const
{
	if( size() == 0 ) return ets_Float3DVec();
	// The sum relies on the default constructor setting all coordinates to 0.
	ets_Float3DVec sL;
	for( int32 iL = 0; iL < size(); iL++ ) sL += dataE[ iL ];
	sL *= 1.0f / float( size() );
	return sL;
}

void ege_Cluster3D::translate( const ets_Float3DVec& vecA )
{
	for( int32 iL = 0; iL < size(); iL++ ) dataE[ iL ] += vecA;
}

void ege_Cluster3D::scale( float factorA, const ets_Float3DVec& centerA )
{
	for( int32 iL = 0; iL < size(); iL++ )
	{
		// The offset from centerA is scaled, so a point at the centre stays put.
		ets_Float3DVec dL = dataE[ iL ] - centerA;
		dL *= factorA;
		dataE[ iL ] = centerA + dL;
	}
}

void ege_Cluster3D::map( const ets_VectorMap3D& mapA )
{
	ege_mapPoints( *this, mapA );
}

void ege_Cluster3D::append( const ets_Float3DVec& vecA )
{
	ege_appendPoint< ege_Cluster3D, ets_Float3DVec >( *this, vecA );
}

void ege_Cluster3D::append( const ege_Cluster3D& clusterA )
{
	ege_appendPoints< ege_Cluster3D, ets_Float3DVec >( *this, clusterA );
}

void ege_Cluster3D::grid( float x0A, float y0A, float z0A, int32 nxA, int32 nyA, int32 nzA, float dxA, float dyA, float dzA )
{
	clear();
	size( nxA * nyA * nzA );
	// x runs fastest, then y, then z: with nxA = 4 and nyA = 3, the point i = 1, j = 2, k = 1 has
	// index ( 1 * 3 + 2 ) * 4 + 1 = 21.
	for( int32 kL = 0; kL < nzA; kL++ )
		for( int32 jL = 0; jL < nyA; jL++ )
			for( int32 iL = 0; iL < nxA; iL++ )
				dataE[ ( kL * nyA + jL ) * nxA + iL ] = ets_Float3DVec( x0A + iL * dxA, y0A + jL * dyA, z0A + kL * dzA );
}

void ege_Cluster3D::copyPoint( int32 indexA, const ege_Cluster3D& clusterA, int32 srcIndexA )
{
	ege_copyPoint( *this, indexA, clusterA, srcIndexA, "void ege_Cluster3D::copyPoint( int32 indexA, const ege_Cluster3D& clusterA, int32 srcIndexA )" );
}
