#include "ege_BallCluster.h"

#include <cmath>
#include <vector>

#include "ebs_Arrays.h"
#include "egr_Bitmap.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_SmallMats.h"
#include "ege_Init.h"

// ---------------------------------------------------------------- ege_BallCluster2D

ebs_Object& ege_BallCluster2D::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ege_cid( ege_Cluster2D_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ege_BallCluster2D::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const ege_Cluster2D& >( objectA ) );
}

ege_Cluster2D& ege_BallCluster2D::operator=( const ege_Cluster2D& clusterA )
{
	if( &clusterA == this ) return *this;
	if( clusterA.isKindOf( classId() ) )
	{
		// radii first, then the points (whose resizing keeps radius storage of that size)
		radiusArrE = static_cast< const ege_BallCluster2D& >( clusterA ).radiusArrE;
		ege_Cluster2D::operator=( clusterA );
		radiusArrE = static_cast< const ege_BallCluster2D& >( clusterA ).radiusArrE;
		return *this;
	}
	return ege_Cluster2D::operator=( clusterA );
}

const ebs_ClassId& ege_BallCluster2D::classId() const
{
	return ege_cid( ege_BallCluster2D_ID );
}

esm_OutStream& ege_BallCluster2D::write( esm_OutStream& outA ) const
{
	ege_Cluster2D::write( outA );
	if( outA.isText() ) outA.write( "ege_BallCluster2D version = 1.00 \nradius arr = " );
	else outA.write( int32( 100 ) );
	radiusArrE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& ege_BallCluster2D::read( esm_InStream& inA )
{
	clear();
	ege_Cluster2D::read( inA );
	ebs_version( inA, classId(), 100 );
	if( inA.isText() ) inA.expect( "radius arr =" );
	radiusArrE.read( inA );
	if( radiusArrE.size() != size() )
		throw ert_Error( "esm_InStream& ege_BallCluster2D::read( esm_InStream& inA ): %i radii for %i points", radiusArrE.size(), size() );
	return inA;
}

void ege_BallCluster2D::clear()
{
	ege_Cluster2D::clear();
	radiusArrE.clear();
}

void ege_BallCluster2D::paint( egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	egr_GraphicsPtr gL = graphicsA.cloneGraphics();
	const egr_Graphics& cL = gL.isNull() ? graphicsA : *gL;
	cL.setColor( 0, 255, 0 );
	for( int32 iL = 0; iL < size(); iL++ )
		cL.drawCircle( int32( std::floor( ( *this )[ iL ].x + 0.5 ) ) + xA, int32( std::floor( ( *this )[ iL ].y + 0.5 ) ) + yA, int32( radiusArrE[ iL ] ) );
}

void ege_BallCluster2D::scale( float factorA, const ets_Float2DVec& centerA )
{
	radiusArrE *= factorA;
	ege_Cluster2D::scale( factorA, centerA );
}

void ege_BallCluster2D::rescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float tgtWidthA, float tgtHeightA )
{
	radiusArrE *= ( tgtWidthA / ( sectionA.vecMax.x - sectionA.vecMin.x ) + tgtHeightA / ( sectionA.vecMax.y - sectionA.vecMin.y ) ) / 2.0f;
	ege_Cluster2D::rescale( object2DA, sectionA, tgtWidthA, tgtHeightA );
}

void ege_BallCluster2D::invRescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float srcWidthA, float srcHeightA )
{
	radiusArrE *= ( ( sectionA.vecMax.x - sectionA.vecMin.x ) / srcWidthA + ( sectionA.vecMax.y - sectionA.vecMin.y ) / srcHeightA ) / 2.0f;
	ege_Cluster2D::invRescale( object2DA, sectionA, srcWidthA, srcHeightA );
}

void ege_BallCluster2D::map( const ets_VectorMap2D& mapA )
{
	const ets_Float2DMat* matL = dynamic_cast< const ets_Float2DMat* >( &mapA );
	if( const ets_Float2DAlt* altL = dynamic_cast< const ets_Float2DAlt* >( &mapA ) ) matL = &altL->mat;
	if( matL != nullptr )
	{
		// a mirroring map has a negative determinant: its area factor is the absolute value
		radiusArrE *= std::sqrt( std::fabs( matL->a11 * matL->a22 - matL->a12 * matL->a21 ) );
	}
	ege_Cluster2D::map( mapA );
}

void ege_BallCluster2D::size( int32 sizeA )
{
	ege_Cluster2D::size( sizeA );
	if( sizeA < 0 ) sizeA = 0;
	if( radiusArrE.allocatedSize() >= sizeA && !radiusArrE.exactFit() )
	{
		radiusArrE.ert_TmplArr< float >::size( sizeA, true );
		return;
	}
	radiusArrE.ert_TmplArr< float >::size( sizeA, false );
	for( int32 iL = 0; iL < sizeA; iL++ ) radiusArrE[ iL ] = 0.0f;
}

void ege_BallCluster2D::append( const ets_Float2DVec& vecA )
{
	// the radius storage grows like the point storage, keeping the values
	const int32 nL = size();
	if( radiusArrE.size() == radiusArrE.allocatedSize() )
	{
		radiusArrE.exactFit( false );
		radiusArrE.ert_TmplArr< float >::size( nL == 0 ? 1 : 2 * nL, true );
		radiusArrE.ert_TmplArr< float >::size( nL, true );
	}
	ege_Cluster2D::append( vecA );
	radiusArrE[ nL ] = 0.0f;
}

void ege_BallCluster2D::append( const ege_Cluster2D& clusterA )
{
	// copies first: the cluster may be this one
	std::vector< ets_Float2DVec > pointsL( clusterA.data(), clusterA.data() + clusterA.size() );
	std::vector< float > radiiL( pointsL.size(), 0.0f );
	if( clusterA.isKindOf( classId() ) )
	{
		const ets_FloatVec& rL = static_cast< const ege_BallCluster2D& >( clusterA ).radiusArrE;
		for( int32 iL = 0; iL < rL.size() && iL < int32( radiiL.size() ); iL++ ) radiiL[ size_t( iL ) ] = rL[ iL ];
	}
	for( size_t iL = 0; iL < pointsL.size(); iL++ )
	{
		append( pointsL[ iL ] );
		radiusArrE[ size() - 1 ] = radiiL[ iL ];
	}
}

void ege_BallCluster2D::grid( float x0A, float y0A, int32 nxA, int32 nyA, float dxA, float dyA )
{
	ege_Cluster2D::grid( x0A, y0A, nxA, nyA, dxA, dyA );
	for( int32 iL = 0; iL < radiusArrE.size(); iL++ ) radiusArrE[ iL ] = 0.0f;
}

void ege_BallCluster2D::grid( int32 nxA, int32 nyA, const ets_FloatRect& rectA )
{
	ege_Cluster2D::grid( nxA, nyA, rectA );
	for( int32 iL = 0; iL < radiusArrE.size(); iL++ ) radiusArrE[ iL ] = 0.0f;
}

void ege_BallCluster2D::copyPoint( int32 indexA, const ege_Cluster2D& clusterA, int32 srcIndexA )
{
	ege_Cluster2D::copyPoint( indexA, clusterA, srcIndexA );
	if( clusterA.isKindOf( classId() ) ) radiusArrE[ indexA ] = static_cast< const ege_BallCluster2D& >( clusterA ).radiusArrE[ srcIndexA ];
}

// ---------------------------------------------------------------- cluster arrays

template< class C > ebs_Object& ege_TmplClusterArr< C >::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
	{
		ebs_String sL;
		sL.format( "ebs_Object& %s::operator=( const ebs_Object& objectA )", classId().nameE );
		ebs_throwCannotConvert( sL.cStr(), objectA, classId() );
	}
	return operator=( static_cast< const ege_TmplClusterArr& >( objectA ) );
}

template< class C > bool ege_TmplClusterArr< C >::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const ege_TmplClusterArr& aL = static_cast< const ege_TmplClusterArr& >( objectA );
	if( aL.size() != size() ) return false;
	for( int32 iL = 0; iL < size(); iL++ )
		if( !( ( *this )[ iL ] == aL[ iL ] ) ) return false;
	return true;
}

template< class C > esm_OutStream& ege_TmplClusterArr< C >::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( !outA.isText() )
	{
		outA.write( int32( 100 ) ).write( size() );
		for( int32 iL = 0; iL < size(); iL++ ) ( *this )[ iL ].write( outA );
		return outA;
	}
	outA.write( classId().nameE ).write( " version = 1.00 \nsize = " ).write( size() ).write( " ( " );
	for( int32 iL = 0; iL < size(); iL++ )
	{
		if( iL > 0 ) outA.write( ", " );
		( *this )[ iL ].write( outA );
	}
	return outA.write( " )" );
}

template< class C > esm_InStream& ege_TmplClusterArr< C >::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "size =" );
	// a cluster takes at least its class id, version and count
	const int32 nL = ebs_readCount( inA, textL ? 16 : 12, "esm_InStream& ege_TmplClusterArr::read( esm_InStream& inA )" );
	ArrT::size( nL, false );
	if( textL ) inA.expect( "(" );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( textL && iL > 0 ) inA.expect( "," );
		( *this )[ iL ].read( inA );
	}
	if( textL ) inA.expect( ")" );
	return inA;
}

template class ege_TmplClusterArr< ege_Cluster2D >;
template class ege_TmplClusterArr< ege_Cluster3D >;

const ebs_ClassId& ege_Cluster2DArr::classId() const
{
	return ege_cid( ege_Cluster2DArr_ID );
}

const ebs_ClassId& ege_Cluster3DArr::classId() const
{
	return ege_cid( ege_Cluster3DArr_ID );
}
