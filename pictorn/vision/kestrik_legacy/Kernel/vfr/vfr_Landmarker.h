#ifndef VFR_LANDMARKER_H
#define VFR_LANDMARKER_H

#include "ebs_ObjectRef.h"
#include "ege_RBFMap.h"
#include "epi_Module.h"

/** Refines the face graph of a carrier with a local detector, may estimate the head pose, and
 *  warps a toolkit layout graph onto the refined graph. */
class vfr_VdeLandmarker : public epi_Module
{
public:
	vfr_VdeLandmarker();
	vfr_VdeLandmarker( const vfr_VdeLandmarker& moduleA );
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void inProcess() const override;

	ebs_ObjectRef detectorE;
	ebs_ObjectRef poseEstimatorE;
	/** toolkit layout graph */
	ebs_ObjectRef sdkGraphE;
	/** turn the layout graph by the face's pose before warping */
	bool depthSdkGraphE;
	float confExpE;
	bool allowColorE;

private:
	mutable ege_RBFMap2D mapE;
};

/** Refines the face graph of a carrier with a bit-feature local detector, or with a list of them
 *  run one after another, and warps a toolkit layout graph onto the refined graph. */
class vfr_VbfLandmarker : public epi_Module
{
public:
	vfr_VbfLandmarker() = default;
	vfr_VbfLandmarker( const vfr_VbfLandmarker& moduleA );
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void inProcess() const override;

	/** a vbf_LocalDetector or a collection of them */
	ebs_ObjectRef detectorE;
	/** toolkit layout graph */
	ebs_ObjectRef sdkGraphE;

private:
	mutable ege_RBFMap2D mapE;
};

#endif
