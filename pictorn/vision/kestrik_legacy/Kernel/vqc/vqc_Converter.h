#ifndef VQC_CONVERTER_H
#define VQC_CONVERTER_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "epi_Module.h"
#include "ets_FloatVec.h"
#include "vqc_Init.h"

/** the pre-cue modes of the converter */
enum vqc_PreCueMode
{
	vqc_PRE_CUE_OFF = 0,
	vqc_PRE_CUE_OUT = 1,
	vqc_PRE_CUE_IN = 2,
	vqc_PRE_CUE_RESTORE = 3
};

/** the calibrated 3D reference shape of the face (68 landmarks) that the default pre-cue
 *  creator is built on, read from the text the library holds */
egp_SpatialGraph* vqc_createMasterGraph();
/** that text (egp_SpatialGraph text form, three comment lines first) */
const char* vqc_masterGraphText();

/** Turns the landmarked face of a carrier into a quantised template (the main visual cue), or
 *  stores a compact pre-cue of it, or makes the template from or restores the face of a stored
 *  pre-cue. */
class vqc_Converter : public epi_Module
{
public:
	vqc_Converter() {}
	vqc_Converter( const vqc_Converter& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void outProcess() const override {}
	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	/** "get template id": the cue format id; "set pretemplate mode": off, out, in or restore */
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	void copy( const epi_Module& moduleA ) override;

	/** an epi_Module run on the carrier first, or nothing */
	ebs_ObjectRef lmRefE;
	/** a vcv_FeatureVectorCreator */
	ebs_ObjectRef featureVectorCreatorRefE;
	/** a vqc_Quantizer */
	ebs_ObjectRef qtzRefE;
	int32 cueFormatIdE = 0;
	/** a vqc_Relator for the inv norm, or nothing */
	ebs_ObjectRef normRelatorRefE;
	bool setConfidenceE = false;
	int32 preCueModeE = vqc_PRE_CUE_OFF;
	/** an evc_PreCueCreator, or nothing */
	ebs_ObjectRef preCueCreatorE;
};

#endif
