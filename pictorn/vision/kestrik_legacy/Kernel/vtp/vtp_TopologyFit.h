#ifndef VTP_TOPOLOGYFIT_H
#define VTP_TOPOLOGYFIT_H

#include "ebs_ObjectRef.h"
#include "vde_Pose.h"
#include "vtp_Topology.h"

/** Fits a face topology to 2D observations of its nodes: a rigid pose (a scaled 3D rotation of
 *  the mean shape) from a few small least-squares problems over accumulated sums, then the most
 *  probable 3D shape from one linear system. As a pose estimator it gives the head pose of a graph. */
class vtp_TopologyFit : public vde_PoseEstimator
{
public:
	vtp_TopologyFit() = default;
	vtp_TopologyFit( const vtp_TopologyFit& fitA );
	explicit vtp_TopologyFit( const ebs_Object& objectA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using vde_PoseEstimator::process;
	/** the head pose of a face graph: the rigid matrix with its scale removed */
	void process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const override;

	/** copies the topology and the settings, not the working topology */
	virtual vtp_TopologyFit& operator=( const vtp_TopologyFit& fitA );

	/** the shape of the full pairwise model (3n floats into pA); the prior energy of it, or FLT_MAX for a singular system */
	float fit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatVec& pA ) const;
	/** the same with the isotropic model (pA unchanged on a singular system) */
	float isotropicFit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatVec& pA ) const;
	/** the rigid fit: rigidA receives the scaled rotation to apply to the topology */
	float fit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, int32 iterationsA, ets_Float3DMat& rigidA ) const;
	ets_Float3DMat rigidMat( const vtp_Detection& detectionA ) const;
	/** each graph node whose id the topology has becomes an observation of the default deviation */
	ets_Float3DMat rigidMat( const egp_SpatialGraph& graphA ) const;
	/** the complete fit of the stored topology: rigid matrix into rigidA, the fitted shape as graphA; the shape fit's value */
	float fit( const vtp_Detection& detectionA, ets_Float3DMat& rigidA, egp_SpatialGraph& graphA );

	ebs_ObjectRef topologyE;
	float defaultStdDevE = 1.0f;
	int32 rigidIterationsE = 10;
	bool isotropicFitE = false;

	/** the rotated copy of the topology of the last complete fit (not copied, not written) */
	vtp_Topology workTopologyE;

private:
	const vtp_Topology& storedTopology( const char* sigA ) const;
};

#endif
