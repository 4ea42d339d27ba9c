#ifndef EPI_POSEEST_H
#define EPI_POSEEST_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "epi_Enums.h"
#include "epi_Module.h"
#include "ets_Shapes.h"

/** Head pose from the landmark graph: a scale times a rotation, written into the output graph's
 *  principal matrix, from triangles of a 3D reference graph (scaled orthographic projection) or,
 *  when no triangle serves, by least squares. */
class epi_PoseEst : public epi_Module
{
public:
	epi_PoseEst() {}
	epi_PoseEst( const epi_PoseEst& estA ) : ert_RefCounter(), epi_Module( estA ) { operator=( estA ); }
	epi_PoseEst& operator=( const epi_PoseEst& estA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the reference graph loaded and kept inline */
	void loadFileRefs() override;
	/** drops the reference graph and everything prepared from it */
	void clear() override;
	void inProcess() const override;

	/** the angles ( about z, y, x ) of a scaled rotation, as the pose is split into head angles */
	static void angles( const ets_Float3DMat& matA, double& alphaA, double& betaA, double& gammaA );
	/** whether the last call found a pose */
	bool success() const { return successE; }

	epi_DCRID inGraphIdE = epi_MAIN_SPATIAL_GRAPH;
	epi_DCRID outGraphIdE = epi_MAIN_SPATIAL_GRAPH;
	ebs_BitField selectGroupMaskE = 0xFFFFFFFFu;
	ebs_BitField evaluationGroupMaskE = 0xFFFFFFFFu;
	epi_PoseEstMode poseEstModeE = epi_LINEAR_RANSAC;
	ebs_ObjectFRef refGraphE;
	ets_Int3DVecArr triangleArrE;
	float maxAvgNodeDeviationE = 0.0f;

private:
	const egp_SpatialGraph& refGraph() const;
	void linearRansacInit() const;
	void linearRansac( egp_SpatialGraph& outA ) const;
	void leastSquares( egp_SpatialGraph& outA ) const;

	mutable bool preparedE = false;
	mutable bool successE = false;
	mutable ets_Float3DMatArr frontalArrE;
	mutable ets_Float2DVecArr u1ArrE;
	mutable ets_Float2DVecArr u2ArrE;
	mutable ebs_IntArr nodeMapE;
};

#endif
