#ifndef VCF_PRECISIONDETECTOR_H
#define VCF_PRECISIONDETECTOR_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "eim_NumImages.h"
#include "eim_SegmLCByteImage.h"
#include "vcf_ChannelArr.h"
#include "vcf_Image3C.h"
#include "vcf_Records.h"
#include "vde_Detector.h"

/** The whole-image patch-cascade detector: scans a colour image over scales and tiles with
 *  pose-specific cascades and merges overlapping hits into detections. */
class vcf_PrecisionDetector : public vde_Detector
{
public:
	vcf_PrecisionDetector();
	vcf_PrecisionDetector( const vcf_PrecisionDetector& detA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 patchWidth() const override { return patchSizeE.widthE; }
	int32 patchHeight() const override { return patchSizeE.heightE; }
	const egp_SpatialGraph& refGraph() const override;
	using vde_Detector::process;
	int32 process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const override;
	/** takes the range only when a bound moves by more than 0.1 */
	int32 adjustRange( float minDistA, float maxDistA ) override;
	int32 adjustRollRange( float minRollA, float widthA ) override;
	int32 adjustSensitivity( float sensitivityA ) override;
	int32 adjustMaxObjects( float maxObjectsA ) override;
	/** an exclusion rectangle (source coordinates) */
	int32 addItem( const ebs_Object& objectA ) override;
	int32 clearItems() override;
	using vde_Detector::createGraph;
	bool createGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA ) const override;

	/** prepares the derived state after a change */
	void init() const;
	/** the merged detection of one group of raw detections */
	vde_DetInfo weightedAverage( const vde_DetInfoArr& rawA, const ebs_IntArr& indexArrA, int32 offsetA, int32 sizeA ) const;

	// parameters
	vcf_PatchSize patchSizeE;
	float minDistanceE, maxDistanceE;
	float minRollE, maxRollE;
	int32 internalSensitivityE, externalSensitivityE;
	float minVarianceE;
	float scaleStepE;
	int32 borderWidthE, borderHeightE;
	int32 splitSizeE;
	int32 downscaleExpE;
	float borderSofteningE;
	float overlapThrE;
	float outlierRollDevE, outlierLogScaleDevE, outlierCenterDevE;
	ebs_ObjectRef refGraphE;
	float refDistanceE;
	vcf_ChannelArr preChannelsE;
	vcf_ChannelArr mainChannelsE;
	ebs_ObjectRef panMapE, tiltMapE;
	float maxObjectsE;
	float detectionsPerObjectE;

	// derived state
	mutable bool preparedE;
	mutable float minScaleE, maxScaleE;
	mutable int32 minGroupSizeE;
	mutable float rollStartE, rollRangeE;

	// working state of one scan
	ebs_ObjectList exclusionsE;
	mutable vcf_Image3C workE;
	mutable eim_IntImage sumE, sqrE;
	mutable eim_SegmLCByteImage halvedE;
	mutable vde_DetInfoArr rawE;
	mutable vde_DetInfo bestE;

private:
	void copyParameters( const vcf_PrecisionDetector& detA );
	void record( const vcf_Opinion& opinionA, const vcf_Feature& channelA, int32 indexA, const ets_Float3DVec& altA, int32 xA, int32 yA ) const;
};

#endif
