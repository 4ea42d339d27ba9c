#ifndef EGE_BALLCLUSTER_H
#define EGE_BALLCLUSTER_H

#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "ets_FloatVec.h"

/** A 2D cluster whose points carry a radius each (radius i belongs to point i). */
class ege_BallCluster2D : public ege_Cluster2D
{
public:
	ege_BallCluster2D() {}
	ege_BallCluster2D( const ege_BallCluster2D& clusterA ) : ert_RefCounter(), ege_Cluster2D() { operator=( clusterA ); }
	using ege_Cluster2D::paint;
	using ege_Cluster2D::scale;
	using ege_Cluster2D::operator==;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** removes all points and radii */
	void clear() override;

	/** a green circle per point (radius truncated) on a clone of the target */
	void paint( egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	void scale( float factorA, const ets_Float2DVec& centerA ) override;
	void rescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float tgtWidthA, float tgtHeightA ) override;
	void invRescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float srcWidthA, float srcHeightA ) override;
	/** radii times the square root of the map's area factor (linear maps), then the points */
	void map( const ets_VectorMap2D& mapA ) override;

	ege_Cluster2D& operator=( const ege_Cluster2D& clusterA ) override;
	void size( int32 sizeA ) override;
	void append( const ets_Float2DVec& vecA ) override;
	void append( const ege_Cluster2D& clusterA ) override;
	void grid( float x0A, float y0A, int32 nxA, int32 nyA, float dxA, float dyA ) override;
	void grid( int32 nxA, int32 nyA, const ets_FloatRect& rectA ) override;
	void copyPoint( int32 indexA, const ege_Cluster2D& clusterA, int32 srcIndexA ) override;
	virtual void scale( float factorA ) { scale( factorA, center() ); }

	ege_BallCluster2D& operator=( const ege_BallCluster2D& clusterA ) { operator=( static_cast< const ege_Cluster2D& >( clusterA ) ); return *this; }
	using ege_Cluster2D::size;

	ets_FloatVec radiusArrE;
};

/** Whole clusters in one streamable array: "<class> version = 1.00", "size = n ( c0, c1, ... )". */
template< class C > class ege_TmplClusterArr : public ert_TmplArr< C >, public ebs_Object
{
	typedef ert_TmplArr< C > ArrT;

public:
	ege_TmplClusterArr() {}
	ege_TmplClusterArr( const ege_TmplClusterArr& arrA ) : ert_RefCounter(), ArrT( arrA ), ebs_Object() {}
	using ArrT::size;
	using ArrT::operator[];

	/** an array of this class is copied; any other class is refused */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** removes every cluster */
	void clear() override { ArrT::clear(); }
	ege_TmplClusterArr& operator=( const ege_TmplClusterArr& arrA ) { if( &arrA != this ) ArrT::operator=( arrA ); return *this; }
};

class ege_Cluster2DArr : public ege_TmplClusterArr< ege_Cluster2D >
{
public:
	ege_Cluster2DArr() {}
	ege_Cluster2DArr( const ege_Cluster2DArr& arrA ) : ert_RefCounter(), ege_TmplClusterArr< ege_Cluster2D >( arrA ) {}
	using ege_TmplClusterArr< ege_Cluster2D >::operator=;
	ege_Cluster2DArr& operator=( const ege_Cluster2DArr& arrA ) { ege_TmplClusterArr< ege_Cluster2D >::operator=( arrA ); return *this; }
	const ebs_ClassId& classId() const override;
};

class ege_Cluster3DArr : public ege_TmplClusterArr< ege_Cluster3D >
{
public:
	ege_Cluster3DArr() {}
	ege_Cluster3DArr( const ege_Cluster3DArr& arrA ) : ert_RefCounter(), ege_TmplClusterArr< ege_Cluster3D >( arrA ) {}
	using ege_TmplClusterArr< ege_Cluster3D >::operator=;
	ege_Cluster3DArr& operator=( const ege_Cluster3DArr& arrA ) { ege_TmplClusterArr< ege_Cluster3D >::operator=( arrA ); return *this; }
	const ebs_ClassId& classId() const override;
};

#endif
