#ifndef VLF_SINGLELOCALDETECTOR_H
#define VLF_SINGLELOCALDETECTOR_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "vde_LocalDetector.h"

/** Relocates a whole landmark graph with one cascade: windows of a normalised patch over a
 *  series of scales vote for the centre and scale that place the reference graph. */
class vlf_SingleLocalDetector : public vde_LocalDetector
{
public:
	vlf_SingleLocalDetector() = default;
	vlf_SingleLocalDetector( const vlf_SingleLocalDetector& dA ) : ert_RefCounter(), vde_LocalDetector() { operator=( static_cast< const ebs_Object& >( dA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using vde_LocalDetector::process;
	float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;

	/** the patch image at scale sA: halved by octaves, then resampled in 16.16 fixed point,
	 *  with its integral images */
	void setScale( float sA ) const;

	ebs_ObjectRef imageTrafoE;
	ebs_ObjectRef featureE;
	float stageBaseE = 0.0f;
	float minScaleE = 0.0f;
	float maxScaleE = 0.0f;
	float scaleStepE = 0.0f;
	int32 strideE = 0;
	int32 denseStageDropE = -1;
	ebs_ObjectRef refGraphE;
	ebs_ObjectRef graphMergerE;
	ebs_ObjectRef confMapE;

	// working state
	mutable eim_ByteImage octaveE;
	mutable eim_ByteImage scaledE;
	mutable eim_IntImage sumE, squareE;
	mutable ebs_IntArr rowE;
	mutable float scaleE = 1.0f;
	mutable int32 octaveIndexE = 0;
	/** windows evaluated by the last process */
	mutable int64 evaluationsE = 0;
};

#endif
