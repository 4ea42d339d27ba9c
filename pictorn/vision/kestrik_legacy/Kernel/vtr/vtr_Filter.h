#ifndef VTR_FILTER_H
#define VTR_FILTER_H

#include <array>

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

/** what the two motion filters share: operations, the reference graph, the filters of
 *  translation, scale and roll, the smoothness and the run-time state */
#define VTR_MOTION_FILTER_COMMON( NameA ) \
	NameA() = default; \
	NameA( const NameA& filterA ) : ert_RefCounter(), vtr_Filter() { operator=( filterA ); } \
	NameA& operator=( const NameA& filterA ); \
	ebs_Object& operator=( const ebs_Object& objectA ) override; \
	const ebs_ClassId& classId() const override; \
	esm_OutStream& write( esm_OutStream& outA ) const override; \
	esm_InStream& read( esm_InStream& inA ) override; \
	/** the scalar filters start afresh at the next measurement */ \
	void reset() override { resetPendingE = true; } \
	float process( float confidenceA, double timeStampA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override; \
	float predict( double timeA, egp_SpatialGraph& outGraphA ) const override; \
	void smoothness( float smoothnessA ) override; \
	ebs_ObjectRef refGraphE; \
	ebs_ObjectRef xFilterE; \
	ebs_ObjectRef yFilterE; \
	ebs_ObjectRef scaleFilterE; \
	ebs_ObjectRef rollFilterE; \
	float smoothnessE = 1.0f; \
	mutable bool resetPendingE = true; \
	mutable float lastConfE = 0.0f; \
	mutable double lastTimeE = 0.0;

/** Fits the 3D similarity motion carrying a centred reference graph onto the measured graph,
 *  filters its translation, log scale and tilt, pan and roll one by one and moves the reference
 *  by the filtered motion. Measurements are weighted by smoothness / confidence. */
class vtr_RigidFilter : public vtr_Filter
{
public:
	VTR_MOTION_FILTER_COMMON( vtr_RigidFilter )
	ebs_ObjectRef panFilterE;
	ebs_ObjectRef tiltFilterE;
	/** x, y, log scale, tilt, pan, roll (degrees) */
	mutable float motionE[ 6 ] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

private:
	/** the references in stream order */
	std::array< ebs_ObjectRef*, 7 > fields() { return { &refGraphE, &xFilterE, &yFilterE, &scaleFilterE, &rollFilterE, &panFilterE, &tiltFilterE }; }
	std::array< const ebs_ObjectRef*, 7 > fields() const { return { &refGraphE, &xFilterE, &yFilterE, &scaleFilterE, &rollFilterE, &panFilterE, &tiltFilterE }; }
	void rebuild( egp_SpatialGraph& outGraphA ) const;
};

/** Fits the in-plane similarity motion carrying a centred reference graph onto the measured
 *  graph, filters its translation, log scale and roll one by one and moves the reference by
 *  the filtered motion. Measurements are weighted by smoothness / confidence. */
class vtr_RigidPlanarFilter : public vtr_Filter
{
public:
	VTR_MOTION_FILTER_COMMON( vtr_RigidPlanarFilter )
	/** x, y, log scale, roll (radians) */
	mutable float motionE[ 4 ] = { 0.0f, 0.0f, 0.0f, 0.0f };

private:
	/** the references in stream order */
	std::array< ebs_ObjectRef*, 5 > fields() { return { &refGraphE, &xFilterE, &yFilterE, &scaleFilterE, &rollFilterE }; }
	std::array< const ebs_ObjectRef*, 5 > fields() const { return { &refGraphE, &xFilterE, &yFilterE, &scaleFilterE, &rollFilterE }; }
	/** outGraphA moved by the current motion */
	void rebuild( egp_SpatialGraph& outGraphA ) const;
};

#endif
