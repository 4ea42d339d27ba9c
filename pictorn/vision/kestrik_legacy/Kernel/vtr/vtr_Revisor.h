#ifndef VTR_REVISOR_H
#define VTR_REVISOR_H

#include "ebs_Object.h"
#include "vde_DetInfo.h"
#include "vde_Pose.h"

class eim_Image;
class egp_SpatialGraph;
class vde_Detector;

/** Re-measures a tracked face graph in a new frame; returns the confidence of the result
 *  (above 0: the out graph holds the revised graph). */
class vtr_Revisor : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual bool usesDetector() const { return false; }
	virtual vde_Detector* detector() const { return nullptr; }
	virtual void setDetector( vde_Detector* ) {}
	virtual float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const = 0;
	virtual bool setSensitivity( float ) { return false; }
	/** shared data handed on to the revisor's parts (a null pointer is passed by) */
	void attachSharedData( ebs_Object* dataPtrA ) { if( dataPtrA != nullptr ) useSharedData( *dataPtrA ); }
	void detachSharedData( ebs_Object* dataPtrA ) { if( dataPtrA != nullptr ) releaseSharedData( *dataPtrA ); }
	virtual void useSharedData( const ebs_Object& ) {}
	virtual void releaseSharedData( const ebs_Object& ) {}
};

/** Re-measures a graph by running the detector in a window around it, at the graph's size
 *  and pose. */
class vtr_ScanRevisor : public vtr_Revisor
{
public:
	vtr_ScanRevisor() = default;
	vtr_ScanRevisor( const vtr_ScanRevisor& revisorA ) : ert_RefCounter(), vtr_Revisor() { operator=( revisorA ); }
	vtr_ScanRevisor& operator=( const vtr_ScanRevisor& revisorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	bool usesDetector() const override { return true; }
	vde_Detector* detector() const override { return detectorPtrE; }
	void setDetector( vde_Detector* detectorPtrA ) override { detectorPtrE = detectorPtrA; }
	/** the detector scans the box of the graph for a face of the graph's size (within the size
	 *  ratio) and pose (within the roll and pan widths): 0 without detections, -1 when the first
	 *  is negative, else the strongest detection's graph and confidence */
	float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;
	bool setSensitivity( float sensitivityA ) override { sensitivityE = sensitivityA; return true; }

	vde_BoxParam boxParamE;
	vde_RefDistance refDistanceE;
	float sizeRatioE = 0.0f;
	float rollRangeE = 0.0f;
	float panRangeE = 0.0f;
	float sensitivityE = 0.0f;

	// run-time state
	vde_Detector* detectorPtrE = nullptr;
	mutable vde_DetInfoArr detectionsE;
};

#endif
