#ifndef VFR_MULTI_POSE_H
#define VFR_MULTI_POSE_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "epi_Module.h"
#include "ets_Shapes.h"
#include "vde_DetInfo.h"
#include "vfr_FaceFinder.h"

class vpf_PyramidSatDetector;

/** Finds faces in several head poses with one multi-channel pyramid detector (one pose per
 *  channel), prefers frontal hits, merges the poses' overlapping hits and emits one carrier per
 *  face, best first. */
class vfr_MultiPoseFaceDetector : public epi_Module
{
public:
	vfr_MultiPoseFaceDetector();
	vfr_MultiPoseFaceDetector( const vfr_MultiPoseFaceDetector& moduleA );
	using epi_Module::copy;
	using epi_Module::execute;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void freeWorkMemory() override;
	void reset() override { initializedE = false; }

	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	void inProcess() const override;
	void outProcess() const override;

	/** the channels' reference graphs, once per setting */
	void init() const;

	/** frontal hits (tilt and pan 0) get their confidence times frontalFactorA; then, best first,
	 *  each hit overlapping an already kept one (28 x 28 windows) is dropped, or with takeOverA a
	 *  positive hit of pan 0 replaces a kept turned one in place */
	static void mergeHits( vde_DetInfoArr& hitsA, float frontalFactorA, float overlapThrA, bool takeOverA );

	ebs_ObjectRef detectorRefE;
	ebs_FloatArr refDistanceScaleE;
	float overlapThrE;
	float frontalFactorE;
	vfr_SlantFan fanE;
	ets_IntRect scanRegionE;
	bool frontalTakeOverE;
	float minRefDistanceE;
	float maxRefDistanceE;

	// working data
	mutable bool initializedE;
	mutable int32 channelsE;
	mutable ebs_ObjectList graphListE;
	mutable vde_DetInfoArr hitsE;
	mutable vde_DetInfoArr channelHitsE;
	mutable ebs_IntArr orderE;
	mutable int32 nextE;
	mutable epi_CommonDCR savedE;

private:
	vpf_PyramidSatDetector& detector() const;
};

#endif
