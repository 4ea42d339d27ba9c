#ifndef VFR_CONVERTERS_H
#define VFR_CONVERTERS_H

#include "ebs_ObjectRef.h"
#include "egc_GaborParam.h"
#include "egc_HomCueArr.h"
#include "egc_Spc.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_Operations.h"
#include "epi_Module.h"
#include "ets_FloatVec.h"

class evc_FloatCue;

/** Turns the landmarked face of a carrier into a cue of Gabor jets at the nodes of a reference
 *  graph, stored with the carrier's image id as its main visual cue. */
class vfr_Converter : public epi_Module
{
public:
	vfr_Converter();
	vfr_Converter( const vfr_Converter& moduleA );
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	void inProcess() const override;
	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	void copy( const epi_Module& moduleA ) override;

	/** cue format id overlay, with the mapper's key 4 OR-ed in */
	int32 currentTemplateId() const;
	/** retired cue forms: they throw */
	ebs_ObjectRef createCpsCue( const ebs_ObjectCollection& mapArrA, const ets_FloatVec& vecA ) const;
	ebs_ObjectRef createCscCue( const ebs_ObjectCollection& mapArrA, const ets_FloatVec& vecA ) const;

	ebs_ObjectRef lmRefE;
	ebs_ObjectRef refGraphE;
	float scaleFactorE = 1.0f;
	int32 workWidthE = 128;
	bool histEqualizationE = true;
	egc_GaborParam gaborParamE;
	bool createAbsFloatCueE = false;
	bool createCplFloatCueE = false;
	int32 subSpaceDimE = -1;
	int32 cueBitsE = 32;
	int32 cueFormatIdOverlayE = 0;
	ebs_ObjectRef cueMapperRefE;
	bool centerGraphE = false;
	ebs_ObjectRef imageProjectorRefE;
	int32 ipjSubDimE = -1;
	int32 templateIdE = 0;

private:
	mutable egp_SpatialGraph inGraphE;
	mutable egp_SpatialGraph refE;
	mutable ege_RBFMap2D mapE;
	mutable eim_ByteImage workE;
	mutable eim_HistEqualization equalizerE;
	mutable egc_APhSpcCueImg cueImageE;
	mutable egc_APhHomCueArr jetsE;
	mutable ets_FloatVec vecE;
	mutable ets_FloatVec projE;
	mutable ets_FloatVec partE;

	/** the image projectors' vectors of the working image, each normalised, in order */
	void projectorVector( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const;
};

/** Turns the landmarked face of a carrier into a cue through a feature vector creator. */
class vfr_AdvancedConverter : public epi_Module
{
public:
	vfr_AdvancedConverter();
	vfr_AdvancedConverter( const vfr_AdvancedConverter& moduleA );
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	void copy( const epi_Module& moduleA ) override;

	ebs_ObjectRef lmRefE;
	ebs_ObjectRef creatorE;
	ebs_ObjectRef cueMapperRefE;
	int32 outDimE = -1;
	int32 cueBitsE = 8;
	int32 cueFormatIdE = 0;
	float fermiCenterE = -1.0f;
	float fermiFactorE = -1.0f;
	bool setConfidenceE = false;
	bool normalizeVecE = true;
	bool createObjectCueE = false;
	bool createConfCueE = false;
	int32 templateIdE = 0;

private:
	mutable ets_FloatVec vecE;
};

/** the cue mapper's maps (key 1) applied to vecA and its fermi center and factor (keys 2, 3)
 *  put into cueA; the mapper must be an object set, else an error led by sigA */
void vfr_applyCueMapper( const ebs_Object& mapperA, ets_FloatVec& vecA, evc_FloatCue& cueA, const char* sigA );

#endif
