#ifndef VTP_TOPOLOGY_H
#define VTP_TOPOLOGY_H

#include <vector>

#include "egp_SpatialGraph.h"
#include "ets_SmallMats.h"
#include "vde_Pose.h"

/** A 3D landmark model: node ids and positions (the model graph). */
class vtp_Topology : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the node ids in model order */
	ebs_IntArr ids() const;
	/** scales the model about the origin so that the two reference nodes lie the reference distance apart */
	void scale( const vde_RefDistance& refDistanceA );
	/** the model as a graph */
	const egp_SpatialGraph& graph() const { return modelE; }

	egp_SpatialGraph modelE;
};

/** The measurements of a topology fit: per model node the measured positions with their
 *  inverse covariances, and the 2D alignment the measurements are taken in. */
class vtp_Detection : public ebs_Object
{
public:
	struct Measurement
	{
		float x, y;
		/** the inverse of the covariance ( xx, xy; xy, yy ) */
		float ixx, ixy, iyy;
	};

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	/** sets the node ids and clears every measurement */
	void ids( const ebs_IntArr& idArrA );
	const ebs_IntArr& ids() const { return idArrE; }
	void reset();
	void reset( int32 nodeIndexA );
	void alt( const ets_Float2DAlt& altA ) { altE = altA; }
	const ets_Float2DAlt& alt() const { return altE; }
	/** a measured position; a covariance of determinant 0 is ignored */
	void add( int32 nodeIndexA, float xA, float yA, float xxA, float xyA, float yyA );
	const std::vector< Measurement >& measurements( int32 nodeIndexA ) const { return measurementsE[ size_t( nodeIndexA ) ]; }

	ebs_IntArr idArrE;
	std::vector< std::vector< Measurement > > measurementsE;
	ets_Float2DAlt altE;
};

/** Fits a topology to the measurements of a detection. */
class vtp_TopologyFit : public vde_PoseEstimator
{
public:
	const ebs_ClassId& classId() const override;
	/** the model pose as a rotation matrix and graphA (the placed model on entry) moved to the fit */
	virtual void fit( const vtp_Detection& detectionA, ets_Float3DMat& rotationA, egp_SpatialGraph& graphA ) const = 0;
};

#endif
