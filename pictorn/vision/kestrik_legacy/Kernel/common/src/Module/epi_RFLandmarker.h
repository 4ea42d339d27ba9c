#ifndef EPI_RFLANDMARKER_H
#define EPI_RFLANDMARKER_H

#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "epi_Module.h"

class erf_LocalFeatureSet;

/** Refines the carrier's coarse object graph: every local feature is searched near the place the
 *  graph predicts, the reference shape is fitted to the best findings (optionally corrected by a
 *  shape model) and the refined graph is stored with a confidence. */
class epi_RFLandmarker : public epi_Module
{
public:
	epi_RFLandmarker() {}
	epi_RFLandmarker( const epi_RFLandmarker& markerA ) : ert_RefCounter(), epi_Module( markerA ) { assign( markerA ); }
	epi_RFLandmarker& operator=( const epi_RFLandmarker& markerA ) { return assign( markerA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { free(); }
	void loadFileRefs() override;
	void inProcess() const override;
	virtual epi_RFLandmarker& assign( const epi_RFLandmarker& markerA );
	/** drops the referenced objects */
	void free();

	/** activity of every local of the last run */
	const ebs_FloatArr& activities() const { return actArrE; }

	ebs_ObjectRef featureRefE;
	ebs_ObjectRef pcaMapRefE;
	int32 dimPcaSubSpaceE = 6;
	ebs_ObjectRef outGraphRefE;
	ebs_ObjectRef sdkGraphRefE;
	int32 workWidthE = -1;
	float workEyeDistanceE = -1.0f;
	bool softConfidenceE = false;
	/** not streamed */
	bool shapeFitE = true;
	bool shapeCorrectionE = true;

private:
	const erf_LocalFeatureSet& features() const;
	float place( const erf_LocalFeatureSet& setA, const egp_SpatialGraph& graphA, egp_SpatialGraph& resultA ) const;
	void correctShape( egp_SpatialGraph& graphA ) const;
	void store( uint32 idA, const ebs_ObjectRef& templateA, const egp_SpatialGraph& resultA, bool workFrameA ) const;

	mutable eim_ByteImage workImageE;
	mutable eim_IntImage integralE;
	mutable egp_SpatialGraph graphE;
	mutable ege_RBFMap2D mapE;
	mutable ets_Float2DAlt invAltE;
	mutable ebs_FloatArr actArrE;
};

#endif
