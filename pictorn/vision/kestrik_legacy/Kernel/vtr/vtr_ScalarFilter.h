#ifndef VTR_SCALARFILTER_H
#define VTR_SCALARFILTER_H

#include "ebs_Object.h"
#include "ets_Vectors.h"

/** Smooths one value over time. */
class vtr_ScalarFilter : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual void reset() = 0;
	virtual float process( double timeA, float valueA ) = 0;
	/** the base ignores the weight */
	virtual float process( double timeA, float valueA, float weightA );
	virtual float predict( double timeA ) const = 0;
};

/** A two-state (value and rate) Kalman filter; the weight scales the measurement noise. */
class vtr_KalmanScalarFilter : public vtr_ScalarFilter
{
public:
	vtr_KalmanScalarFilter() = default;
	vtr_KalmanScalarFilter( const vtr_KalmanScalarFilter& filterA ) : ert_RefCounter(), vtr_ScalarFilter() { operator=( filterA ); }
	/** copies the settings; the state starts afresh */
	vtr_KalmanScalarFilter& operator=( const vtr_KalmanScalarFilter& filterA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the next update starts the filter at its measurement */
	void reset() override;
	float process( double timeA, float valueA ) override { return process( timeA, valueA, 1.0f ); }
	float process( double timeA, float valueA, float weightA ) override;
	/** x + v (t - t_last) */
	float predict( double timeA ) const override;

	ets_Float3DVec pInitE;
	ets_Float3DVec qE;
	float rE = 0.0f;

	// state
	float xE = 0.0f;
	float vE = 0.0f;
	double tLastE = 0.0;
	float p00E = 0.0f;
	float p11E = 0.0f;
	float p01E = 0.0f;
};

#endif
