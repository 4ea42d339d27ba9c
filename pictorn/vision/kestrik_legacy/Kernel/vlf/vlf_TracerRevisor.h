#ifndef VLF_TRACERREVISOR_H
#define VLF_TRACERREVISOR_H

#include "ebs_ObjectRef.h"
#include "vtr_Revisor.h"

/** Revises a tracked graph with tracers: a window aligned with the main tracer's reference graph
 *  is cut around the old graph, the tracer moves and poses a way point in it, and the reference
 *  graph is placed at the result. */
class vlf_TracerRevisor : public vtr_Revisor
{
public:
	vlf_TracerRevisor() = default;
	vlf_TracerRevisor( const vlf_TracerRevisor& rA ) : ert_RefCounter(), vtr_Revisor() { operator=( rA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the confidence c / (c + 1) of the main step, or -1 when it failed (the out graph is then left alone) */
	float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;
	void useSharedData( const ebs_Object& dataA ) override;
	void releaseSharedData( const ebs_Object& dataA ) override;
	virtual vlf_TracerRevisor& operator=( const vlf_TracerRevisor& rA );

	ebs_ObjectRef mainTracerRefE;
	ebs_ObjectRef postTracerRefE;
	int32 minStageE = -1;
};

#endif
