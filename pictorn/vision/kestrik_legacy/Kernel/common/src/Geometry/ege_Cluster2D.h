#ifndef EGE_CLUSTER2D_H
#define EGE_CLUSTER2D_H

#include "ege_Objects.h"
#include "ets_SmallMats.h"

class ege_Cluster3D;

/** An ordered set of points in the plane; point i of one cluster corresponds to point i
 *  of another in every alignment. */
class ege_Cluster2D : public ege_Object2D, public ert_TmplArr< ets_Float2DVec >
{
	typedef ert_TmplArr< ets_Float2DVec > ArrT;

public:
	ege_Cluster2D() {}
	ege_Cluster2D( const ege_Cluster2D& clusterA ) : ert_RefCounter(), ege_Object2D(), ArrT() { operator=( clusterA ); }
	explicit ege_Cluster2D( const ege_Cluster3D& clusterA ) { operator=( clusterA ); }
	~ege_Cluster2D() override { ArrT::clear(); }

	using ArrT::operator[];
	using ArrT::size;
	using ege_Object2D::paint;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }

	ets_Float2DVec center() const override;
	void translate( const ets_Float2DVec& vecA ) override;
	void scale( float factorA, const ets_Float2DVec& centerA ) override;
	void rotate( float angleA, const ets_Float2DVec& centerA ) override;
	void rescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float tgtWidthA, float tgtHeightA ) override;
	void invRescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float srcWidthA, float srcHeightA ) override;
	void map( const ets_VectorMap2D& mapA ) override;

	virtual ege_Cluster2D& operator=( const ege_Cluster2D& clusterA );
	virtual void size( int32 sizeA ) { ArrT::size( sizeA ); }
	virtual void append( const ets_Float2DVec& vecA );
	virtual void append( const ege_Cluster2D& clusterA );
	virtual void grid( float x0A, float y0A, int32 nxA, int32 nyA, float dxA, float dyA );
	virtual void grid( int32 nxA, int32 nyA, const ets_FloatRect& rectA );
	virtual void grid( float x0A, float y0A, int32 nxA, int32 nyA, float stepA ) { grid( x0A, y0A, nxA, nyA, stepA, stepA ); }
	virtual void copyPoint( int32 indexA, const ege_Cluster2D& clusterA, int32 srcIndexA );

	ege_Cluster2D& operator=( const ege_Cluster3D& clusterA );

	/** (min x, min y) to (max x, max y); all 0 for an empty cluster */
	ets_FloatRect boundingBox() const;
	/** root mean square distance from the centroid; 0 for fewer than 2 points */
	float spread() const;
	/** the transform of the given kind that carries these points onto clusterA's */
	ets_Float2DAlt alt( const ege_Cluster2D& clusterA, ets_AltType altTypeA ) const;
};

#endif
