#ifndef VLF_LOCALDETECTOR_H
#define VLF_LOCALDETECTOR_H

#include <vector>

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ebs_String.h"
#include "ege_Cluster2D.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "vde_LocalDetector.h"
#include "vlf_Feature.h"
#include "vlf_Records.h"

/** Refines a landmark graph: each scan node's own cascade searches a small window around
 *  it in the reference frame, and a radial-basis warp moves the reference graph onto the
 *  positions found. */
class vlf_LocalDetector : public vde_LocalDetector
{
public:
	vlf_LocalDetector() = default;
	vlf_LocalDetector( const vlf_LocalDetector& dA ) : ert_RefCounter(), vde_LocalDetector() { operator=( static_cast< const ebs_Object& >( dA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float2DVec tiltPan() const override;
	using vde_LocalDetector::process;
	float process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;
	int32 confidences( ebs_FloatArr& confArrA ) const override;

	void init() const;
	const vlf_Feature& feature( const ebs_String& tagA ) const;
	const vlf_Specs& specs() const;

	vlf_PatchSize patchSizeE;
	int32 scanWidthE = 0;
	int32 scanHeightE = 0;
	int32 strideE = 1;
	float denseConfThrE = 0.0f;
	bool interpolatedWarpingE = true;
	float warpScaleThresholdE = 2.0f;
	ebs_ObjectRef refGraphE;
	ege_Cluster2D scanNodesE;
	std::vector< ebs_String > tagsE;
	ebs_ObjectRef featureArrE;
	float stageBaseE = 0.5f;
	float outlierDistanceE = -1.0f;
	bool resetUndetectedPositionsE = false;
	bool keepInputNodesE = false;
	ebs_ObjectRef specsE;
	ebs_ObjectRef shapeMapE;

	// working state
	mutable bool initializedE = false;
	mutable ebs_ObjectArr featuresE;
	mutable eim_ByteImage workE;
	mutable eim_IntImage sumE, squareE;
	mutable ebs_ByteArr warpBufferE;
	mutable ebs_FloatArr confE;
	mutable std::vector< bool > foundE;

private:
	/** the found position of scan node iA around its scan position; its confidence and flag */
	ets_Float2DVec scanNode( int32 iA, const ets_Float2DVec& posA ) const;
};

#endif
