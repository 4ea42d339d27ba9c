#ifndef VDE_POSE_H
#define VDE_POSE_H

#include "ebs_Object.h"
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
