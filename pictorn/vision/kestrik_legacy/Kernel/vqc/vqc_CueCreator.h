#ifndef VQC_CUE_CREATOR_H
#define VQC_CUE_CREATOR_H

#include "ebs_ObjectRef.h"
#include "evc_Cue.h"
#include "vcv_CueCreator.h"
#include "vqc_Init.h"

/** Feature vector creator, quantiser and (optionally) the relator whose raw self-similarity
 *  sets the inv norm: makes vqc_Cue or vqc_AdvancedCue templates. */
class vqc_CueCreator : public vcv_CueCreator
{
public:
	vqc_CueCreator() {}
	vqc_CueCreator( const vqc_CueCreator& creatorA ) : ert_RefCounter(), vcv_CueCreator() { operator=( creatorA ); }
	virtual vqc_CueCreator& operator=( const vqc_CueCreator& creatorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	uint32 cueClassId() const override { return cuePidE; }
	uint32 imageClassId() const override;
	int32 cueFormatId() const override { return cueFormatIdE; }
	/** fills cueA (of the cue class) with the face's template; returns scoreA */
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA, evc_Cue& cueA ) const override;

	/** a vcv_FeatureVectorCreator */
	ebs_ObjectRef fvcE;
	/** a vqc_Quantizer */
	ebs_ObjectRef qtzE;
	/** a vqc_Relator or vqc_AdvancedRelator, or nothing */
	ebs_ObjectRef relE;
	int32 cueFormatIdE = 0;
	uint32 cuePidE = vqc_Cue_ID;
};

#endif
