#ifndef VDE_POSE_H
#define VDE_POSE_H

#include <utility>
#include <vector>

#include "ebs_Object.h"
#include "egp_Alignment.h"
#include "ebs_ObjectRef.h"
#include "ets_FloatVec.h"
#include "ets_SmallMats.h"
#include "ets_Vectors.h"

class egp_SpatialGraph;
class eim_Image;
class eim_ByteImage;

/** the order of the three pose angles; 0 and 1 are defined */
typedef int32 vde_EulerConvention;

/** rotation of the pose angles (degrees) in the convention */
ets_Float3DMat vde_poseMat( const ets_Float3DVec& poseVecA, vde_EulerConvention conventionA );
/** the pose angles (degrees) of a rotation in the convention */
ets_Float3DVec vde_poseVec( const ets_Float3DMat& poseMatA, vde_EulerConvention conventionA );
/** scale rigidVecA[ 3 ] times the rotation of the angles rigidVecA[ 0 .. 2 ] */
ets_Float3DMat vde_rigidMat( const ets_FloatVec& rigidVecA, vde_EulerConvention conventionA );
/** angles and scale (cube root of the determinant) of a scaled rotation */
ets_FloatVec vde_rigidVec( const ets_Float3DMat& rigidMatA, vde_EulerConvention conventionA );
ets_FloatVec vde_floatVec( const ets_Float3DVec& vecA );

/** Estimates the pose of a landmark graph. */
class vde_PoseEstimator : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
	virtual void process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const;
	virtual void process( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const;
	virtual void process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const;
};

/** The pose of a landmark graph from the rigid fit of a 3D reference graph (the face model). */
class vde_LinearPoseEstimator : public vde_PoseEstimator
{
public:
	vde_LinearPoseEstimator() {}
	vde_LinearPoseEstimator( const vde_LinearPoseEstimator& estA ) : ert_RefCounter(), vde_PoseEstimator(), refGraphE( estA.refGraphE ) {}
	vde_LinearPoseEstimator& operator=( const vde_LinearPoseEstimator& estA ) { refGraphE = estA.refGraphE; return *this; }
	using vde_PoseEstimator::process;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the rotation (scale removed) that carries the reference graph onto graphA */
	void process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const override;

	ebs_ObjectRef refGraphE;
};

/** outA := the nodes ( id, position ) in order with the principal matrix ( 1 - b ) m1 + b m2 */
void vde_setMergedGraph( const ets_Float3DMat& m1A, const ets_Float3DMat& m2A, float matBalanceA,
                         const std::vector< std::pair< int32, ets_Float3DVec > >& nodesA, egp_SpatialGraph& outA );

/** Merges two landmark graphs: shared nodes are blended, unmatched ones kept as configured. */
class vde_StdGraphMerger : public egp_GraphMerger
{
public:
	vde_StdGraphMerger() : useUnmatched1E( true ), useUnmatched2E( false ), matBalanceE( 0.0f ), nodeBalanceE( 0.5f ) {}
	vde_StdGraphMerger( const vde_StdGraphMerger& mA )
		: ert_RefCounter(), egp_GraphMerger(), useUnmatched1E( mA.useUnmatched1E ), useUnmatched2E( mA.useUnmatched2E ),
		  matBalanceE( mA.matBalanceE ), nodeBalanceE( mA.nodeBalanceE ) {}
	vde_StdGraphMerger& operator=( const vde_StdGraphMerger& mA );
	using egp_GraphMerger::operator=;
	using egp_GraphMerger::merge;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void merge( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A, egp_SpatialGraph& outGraphA ) const override;

	bool useUnmatched1E;
	bool useUnmatched2E;
	float matBalanceE;
	float nodeBalanceE;
};

/** Estimates the lighting of a face. */
class vde_LightEstimator : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
	virtual ets_FloatVec estimate( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const = 0;
};

/** The distance that two graph nodes, named by their ids, should have. */
class vde_RefDistance : public ebs_Object
{
public:
	vde_RefDistance() : id1E( 0 ), id2E( 1 ), valueE( 0.0f ) {}
	vde_RefDistance( const vde_RefDistance& refA ) : ert_RefCounter(), ebs_Object(), id1E( refA.id1E ), id2E( refA.id2E ), valueE( refA.valueE ) {}
	vde_RefDistance& operator=( const vde_RefDistance& refA ) { set( refA.id1E, refA.id2E, refA.valueE ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void set( int32 id1A, int32 id2A, float valueA ) { id1E = id1A; id2E = id2A; valueE = valueA; }
	/** the distance of the first nodes with the two ids; -1 when either is missing */
	float distance( const egp_SpatialGraph& graphA ) const;

	int32 id1E;
	int32 id2E;
	float valueE;
};

#endif
