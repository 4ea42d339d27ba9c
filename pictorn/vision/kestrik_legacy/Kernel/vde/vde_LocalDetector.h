#ifndef VDE_LOCALDETECTOR_H
#define VDE_LOCALDETECTOR_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ege_RBFMap.h"
#include "ebs_Scalars.h"
#include "ebs_String.h"
#include "egp_SpatialGraph.h"
#include "epi_Module.h"
#include "ets_Vectors.h"

class eim_Image;
class eim_ByteImage;

/** Refines a landmark graph on an image; the in and out graph may be one object.
 *  process() on a general image and on a byte image call each other: a detector
 *  overrides one of them. */
class vde_LocalDetector : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
	/** the pose (tilt, pan) in degrees the detector is made for */
	virtual ets_Float2DVec poseCenter() const;
	virtual float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const;
	virtual float process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const;
	// neutral defaults of the detectors that know more
	virtual ets_Float2DVec tiltPan() const { return poseCenter(); }
	virtual int32 confidences( ebs_FloatArr& confArrA ) const { confArrA.size( 0 ); return 0; }
};

/** Local detectors run one after another, each refining the previous result. */
class vde_LocalDetectorSequence : public vde_LocalDetector
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float2DVec poseCenter() const override;
	using vde_LocalDetector::process;
	float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;

	ebs_ObjectList sequenceE;
};

/** Local detectors run side by side on the same graph, their results fused. */
class vde_LocalDetectorPrlArr : public vde_LocalDetector
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float2DVec poseCenter() const override;
	using vde_LocalDetector::process;
	float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;

	ebs_ObjectRef arrE;
	/** "" or "max conf", "append nodes", "fuse graphs" */
	ebs_String fusionMethodE;
};

/** A local detector used only for faces near its pose; it may also try the mirrored face. */
class vde_LocalPoseDetector : public vde_LocalDetector
{
public:
	vde_LocalPoseDetector() : enforcePanSymmetryE( false ), tiltDevE( 0.0f ), panDevE( 0.0f ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float2DVec poseCenter() const override;
	using vde_LocalDetector::process;
	float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;

	/** the ids of mirrored node pairs ("Left ..." and "Right ..."), left then right */
	ebs_IntArr idMap( const ebs_IntAssoc& assocA ) const;
	/** swaps the ids of paired nodes and mirrors the pan of the graph's pose */
	void mirrorNodeIds( egp_SpatialGraph& graphA ) const;

	ebs_ObjectRef detectorE;
	ebs_ObjectRef nodeIdMapE;
	bool enforcePanSymmetryE;
	float tiltDevE;
	float panDevE;
};

/** Refines the face graph of a carrier and adds pose, light, toolkit graph, box,
 *  confidence and attributes. */
class vde_LandmarkerModule : public epi_Module
{
public:
	vde_LandmarkerModule() : allowColorE( false ) {}
	vde_LandmarkerModule( const vde_LandmarkerModule& moduleA );
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void inProcess() const override;

	bool allowColorE;
	ebs_ObjectRef localDetectorE;
	ebs_ObjectRef poseEstimatorE;
	ebs_ObjectRef lightEstimatorE;
	ebs_ObjectRef confMapE;
	ebs_ObjectRef sdkGraphE;
	ebs_ObjectRef boxParamE;
	/** working map from the sdk graph onto the face graph, refitted on every call */
	mutable ege_RBFMap3D warpMapE;
};

#endif
