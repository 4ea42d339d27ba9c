#ifndef VLF_GRAPHS_H
#define VLF_GRAPHS_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "egp_Alignment.h"
#include "egp_SpatialGraph.h"
#include "vde_Pose.h"

/** Merges two landmark graphs of one face: chosen nodes of each, shared ones blended, and
 *  the blended principal matrix. */
class vlf_SelectiveGraphMerger : public egp_GraphMerger
{
public:
	vlf_SelectiveGraphMerger() = default;
	vlf_SelectiveGraphMerger( const vlf_SelectiveGraphMerger& mA ) : ert_RefCounter(), egp_GraphMerger() { operator=( mA ); }
	vlf_SelectiveGraphMerger& operator=( const vlf_SelectiveGraphMerger& mA );
	using egp_GraphMerger::operator=;
	using egp_GraphMerger::merge;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** in text each field is optional */
	esm_InStream& read( esm_InStream& inA ) override;
	/** an input may also be the output */
	void merge( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A, egp_SpatialGraph& outGraphA ) const override;

	ebs_IntArr idArr1E;
	ebs_IntArr idArr2E;
	float matBalanceE = 0.0f;
	float nodeBalanceE = 0.5f;
};

/** A head pose from the direction between a node of each of two 3D model graphs, both
 *  aligned rigidly onto the detected graph. */
class vlf_TwoPointPoseEstimator : public vde_PoseEstimator
{
public:
	vlf_TwoPointPoseEstimator() = default;
	vlf_TwoPointPoseEstimator( const vlf_TwoPointPoseEstimator& eA ) : ert_RefCounter(), vde_PoseEstimator() { operator=( eA ); }
	vlf_TwoPointPoseEstimator& operator=( const vlf_TwoPointPoseEstimator& eA );
	using vde_PoseEstimator::process;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** rows ( 0, 1, 0 ) x d, d x ( 1, 0, 0 ) and d for the unit direction d */
	void process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const override;

	ebs_ObjectRef graph1E;
	ebs_ObjectRef graph2E;
	int32 id1E = 0;
	int32 id2E = 0;
	bool sphericZCorrectionE = false;
};

#endif
