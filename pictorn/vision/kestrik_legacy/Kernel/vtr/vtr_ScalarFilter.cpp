/*
 * Smooths a single number over time with a Kalman filter whose state is a value and its speed.
 * process predicts the state at the new time and corrects it by the measurement; predict only
 * extrapolates. A negative tLastE marks a filter that has not started, which reset brings about.
 */
#include "vtr_ScalarFilter.h"

#include <limits>

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vtr_Init.h"

ebs_Object& vtr_ScalarFilter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_ScalarFilter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

const ebs_ClassId& vtr_ScalarFilter::classId() const
{
	return vtr_classIdArrG[ vtr_ScalarFilter_ID & 0xFFF ];
}

// Default for filters without weighting: the weight is dropped.
float vtr_ScalarFilter::process( double timeA, float valueA, float )
{
	return process( timeA, valueA );
}

// Copies the noise settings, not the running state.
vtr_KalmanScalarFilter& vtr_KalmanScalarFilter::operator=( const vtr_KalmanScalarFilter& filterA )
{
	pInitE = filterA.pInitE;
	qE = filterA.qE;
	rE = filterA.rE;
	return *this;
}

ebs_Object& vtr_KalmanScalarFilter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vtr_KalmanScalarFilter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_KalmanScalarFilter& >( objectA ) );
}

const ebs_ClassId& vtr_KalmanScalarFilter::classId() const
{
	return vtr_classIdArrG[ vtr_KalmanScalarFilter_ID & 0xFFF ];
}

esm_OutStream& vtr_KalmanScalarFilter::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "p init = " );
	pInitE.write( outA );
	if( outA.isText() ) outA.write( "\nq =      " );
	qE.write( outA );
	if( outA.isText() ) outA.write( "\nr =      " );
	outA.write( rE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vtr_KalmanScalarFilter::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "p init =" );
	pInitE.read( inA );
	if( inA.isText() ) inA.expect( "q =" );
	qE.read( inA );
	if( inA.isText() ) inA.expect( "r =" );
	inA.read( rE );
	return inA;
}

void vtr_KalmanScalarFilter::reset()
{
	// Measurement times must not be negative, or process would take the filter as not started. The
	// other state needs no clearing, as the first measurement overwrites it.
	tLastE = -double( std::numeric_limits< float >::max() );
}

float vtr_KalmanScalarFilter::process( double timeA, float valueA, float weightA )
{
	// The first measurement passes unfiltered and starts with speed 0.
	if( tLastE < 0.0 )
	{
		vE = 0.0f;
		tLastE = timeA;
		xE = valueA;
		p00E = pInitE.x;
		p11E = pInitE.y;
		p01E = pInitE.z;
		return valueA;
	}
	const float dtL = float( timeA - tLastE );
	// Variance of the predicted value; the sum is formed in double and then rounded to float.
	const float aL = float( double( p00E ) + double( qE.x ) + 2.0 * double( dtL ) * double( p01E ) + double( dtL ) * double( dtL ) * double( p11E ) );
	const float bL = p01E + qE.z + dtL * p11E;
	const float cL = p11E + qE.y;
	const float xpL = xE + vE * dtL;
	// A larger weight means less trust in the measurement. With aL 3, rE 1 and prediction 10, a
	// value of 14 gives 13 at weight 1 but 11 at weight 9.
	const float sL = aL + weightA * rE;
	// Without any variance the gains become 0 and the prediction stands, instead of a division by
	// zero.
	const float gL = sL > 0.0f ? 1.0f / sL : 0.0f;
	const float k0L = aL * gL, k1L = bL * gL;
	const float yL = valueA - xpL;
	xE = xpL + k0L * yL;
	// The same error corrects the speed, through the covariance of value and speed.
	vE = vE + k1L * yL;
	p00E = aL - k0L * aL;
	p11E = cL - k1L * bL;
	p01E = bL - k0L * bL;
	tLastE = timeA;
	return xE;
}

float vtr_KalmanScalarFilter::predict( double timeA ) const
{
	// Changes no state. Value 13 and speed 2 give 14 half a time unit later.
	return float( double( xE ) + double( vE ) * ( timeA - tLastE ) );
}
