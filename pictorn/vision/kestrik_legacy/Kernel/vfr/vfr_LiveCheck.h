#ifndef VFR_LIVE_CHECK_H
#define VFR_LIVE_CHECK_H

#include "ebs_ObjectRef.h"
#include "egc_GaborParam.h"
#include "egc_HomCueArr.h"
#include "egc_Spc.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_Operations.h"
#include "epi_Module.h"
#include "ets_Matrices.h"

/** Judges whether a tracked face is live by how two projections of its Gabor jet amplitudes
 *  spread over the last frames; the score (0 ... 1) goes into the carrier's confidence. */
class vfr_LiveCheckModule : public epi_Module
{
public:
	vfr_LiveCheckModule();
	vfr_LiveCheckModule( const vfr_LiveCheckModule& moduleA );
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void loadFileRefs() override;
	void reset() override { frameE = 0; }

	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	void inProcess() const override;

	/** 1 / (1 + e^-((spread0 - spread1) fermiA)) of two full rings of nA vectors each, where a
	 *  ring's spread is the summed squared distance of its vectors to their mean over nA - 1 */
	static double spreadScore( const ets_FloatVecArr& ring0A, const ets_FloatVecArr& ring1A, int32 nA, float fermiA );

	ebs_ObjectRef refGraphE;
	float scaleFactorE;
	int32 workWidthE;
	bool histEqualizationE;
	egc_GaborParam gaborParamE;
	ebs_ObjectRef analyzerRefE;
	int32 bufSizeE;
	float fermiFactorE;

	// working data of the current track
	mutable egp_SpatialGraph faceE;
	mutable egp_SpatialGraph refE;
	mutable eim_ByteImage workE;
	mutable eim_HistEqualization equalizerE;
	mutable egc_APhSpcCueImg cueImageE;
	mutable egc_APhHomCueArr jetsE;
	mutable ets_FloatVec featureE;
	mutable ets_FloatVecArr ringE[ 2 ];
	mutable int32 frameE;
	mutable bool readyE;
};

#endif
