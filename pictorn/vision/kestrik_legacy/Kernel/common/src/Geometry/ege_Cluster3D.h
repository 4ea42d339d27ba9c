#ifndef EGE_CLUSTER3D_H
#define EGE_CLUSTER3D_H

#include "ege_Objects.h"
#include "ets_SmallMats.h"

class ege_Cluster2D;

/** An ordered set of points in space. */
class ege_Cluster3D : public ege_Object3D, public ert_TmplArr< ets_Float3DVec >
{
	typedef ert_TmplArr< ets_Float3DVec > ArrT;

public:
	ege_Cluster3D() {}
	ege_Cluster3D( const ege_Cluster3D& clusterA ) : ert_RefCounter(), ege_Object3D(), ArrT() { operator=( clusterA ); }
	~ege_Cluster3D() override { ArrT::clear(); }

	using ArrT::operator[];
	using ArrT::size;
	using ege_Object3D::paint;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }

	ets_Float3DVec center() const override;
	void translate( const ets_Float3DVec& vecA ) override;
	void scale( float factorA, const ets_Float3DVec& centerA ) override;
	void map( const ets_VectorMap3D& mapA ) override;

	virtual void size( int32 sizeA ) { ArrT::size( sizeA ); }
	virtual void append( const ets_Float3DVec& vecA );
	virtual void append( const ege_Cluster3D& clusterA );
	virtual void grid( float x0A, float y0A, float z0A, int32 nxA, int32 nyA, int32 nzA, float dxA, float dyA, float dzA );
	virtual void grid( float x0A, float y0A, float z0A, int32 nxA, int32 nyA, int32 nzA, float stepA )
	{
		grid( x0A, y0A, z0A, nxA, nyA, nzA, stepA, stepA, stepA );
	}
	virtual void copyPoint( int32 indexA, const ege_Cluster3D& clusterA, int32 srcIndexA );

	ege_Cluster3D& operator=( const ege_Cluster3D& clusterA );
	ege_Cluster3D& operator=( const ege_Cluster2D& clusterA );

	/** the transform of the given kind that carries these points onto clusterA's */
	ets_Float3DAlt alt( const ege_Cluster3D& clusterA, ets_AltType altTypeA ) const;
};

/** weak-perspective pose of a 3D model: a scaled rotation whose first two output
 *  coordinates carry srcA's points onto dstA's; the depth is 0 at srcA's centroid */
ets_Float3DAlt ege_rigidAlt( const ege_Cluster3D& srcA, const ege_Cluster2D& dstA );

#endif
