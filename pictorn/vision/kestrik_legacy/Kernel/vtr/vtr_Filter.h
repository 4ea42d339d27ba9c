#ifndef VTR_FILTER_H
#define VTR_FILTER_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"

/** Smooths a tracked face's graph over time. */
class vtr_Filter : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual void reset() {}
	/** the filtered graph of a measurement; returns the confidence */
	virtual float process( float confidenceA, double timeStampA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const = 0;
	/** the graph the filter expects at a time; returns the last confidence */
	virtual float predict( double timeA, egp_SpatialGraph& outGraphA ) const = 0;
	virtual void smoothness( float ) {}
};

/** Fits the in-plane similarity motion carrying a centred reference graph onto the measured
 *  graph, filters its translation, log scale and roll one by one and moves the reference by
 *  the filtered motion. Measurements are weighted by smoothness / confidence. */
class vtr_RigidPlanarFilter : public vtr_Filter
{
public:
	vtr_RigidPlanarFilter() = default;
	vtr_RigidPlanarFilter( const vtr_RigidPlanarFilter& filterA ) : ert_RefCounter(), vtr_Filter() { operator=( filterA ); }
	vtr_RigidPlanarFilter& operator=( const vtr_RigidPlanarFilter& filterA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the scalar filters start afresh at the next measurement */
	void reset() override { resetPendingE = true; }
	float process( float confidenceA, double timeStampA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;
	float predict( double timeA, egp_SpatialGraph& outGraphA ) const override;
	void smoothness( float smoothnessA ) override;

	ebs_ObjectRef refGraphE;
	ebs_ObjectRef xFilterE;
	ebs_ObjectRef yFilterE;
	ebs_ObjectRef scaleFilterE;
	ebs_ObjectRef rollFilterE;
	float smoothnessE = 1.0f;

	// state
	mutable bool resetPendingE = true;
	mutable float lastConfE = 0.0f;
	mutable double lastTimeE = 0.0;
	/** x, y, log scale, roll (radians) */
	mutable float motionE[ 4 ] = { 0.0f, 0.0f, 0.0f, 0.0f };

private:
	/** the centred reference graph in outGraphA */
	void centredReference( egp_SpatialGraph& outGraphA, const char* signatureA ) const;
	/** outGraphA moved by the current motion */
	void rebuild( egp_SpatialGraph& outGraphA ) const;
};

#endif
