// The tracks' scalar Kalman filter, beside a textbook filter in numpy.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "python_oracle.h"
#include "esm_MemStream.h"
#include "vtr_Init.h"
#include "vtr_ScalarFilter.h"

namespace
{
	struct Measurement
	{
		double t;
		float z, w;
	};

	vtr_KalmanScalarFilter filter( ets_Float3DVec pA, ets_Float3DVec qA, float rA )
	{
		vtr_KalmanScalarFilter fL;
		fL.pInitE = pA;
		fL.qE = qA;
		fL.rE = rA;
		fL.reset();
		return fL;
	}
}

TEST( TrackFilter, KalmanFilterFollowsTheTextbookFilter )
{
	vtr_init();
	const std::vector< Measurement > seqL = { { 0.0, 10, 1 }, { 0.1, 12, 1 }, { 0.25, 11, 2 }, { 0.3, 15, 0.5f }, { 0.5, 16, 1 }, { 0.9, 13, 4 }, { 1.0, 14, 1 } };
	struct Setting
	{
		ets_Float3DVec p, q;
		float r;
	};
	const Setting settingsL[] = { { { 1, 1, 0 }, { 0.5f, 2, 0.1f }, 3 }, { { 10, 0.1f, 0.5f }, { 0.01f, 0.01f, 0 }, 0.5f }, { { 0, 0, 0 }, { 1, 1, 0 }, 1 } };
	for( const Setting& sL : settingsL )
	{
		vtr_KalmanScalarFilter fL = filter( sL.p, sL.q, sL.r );
		std::ostringstream argsL;
		argsL.precision( 9 );
		argsL << sL.p.x << " " << sL.p.y << " " << sL.p.z << " " << sL.q.x << " " << sL.q.y << " " << sL.q.z << " " << sL.r;
		std::vector< float > xL, predL;
		for( const Measurement& mL : seqL )
		{
			argsL << " " << mL.t << " " << mL.z << " " << mL.w;
			xL.push_back( fL.process( mL.t, mL.z, mL.w ) );
			predL.push_back( fL.predict( mL.t + 1.0 ) );
		}
		const std::vector< std::vector< double > > rowsL = vision_test::pythonRows( "../vision_toolkit/kalman_oracle.py", argsL.str() );
		ASSERT_EQ( rowsL.size(), seqL.size() ) << "numpy oracle missing";
		for( size_t iL = 0; iL < seqL.size(); iL++ )
		{
			ASSERT_EQ( rowsL[ iL ].size(), 3u );
			EXPECT_NEAR( xL[ iL ], rowsL[ iL ][ 0 ], 1e-3 ) << "step " << iL;
			EXPECT_NEAR( predL[ iL ], rowsL[ iL ][ 2 ], 1e-3 ) << "step " << iL;
		}
		// the first update after a reset returns the measurement
		EXPECT_EQ( xL[ 0 ], seqL[ 0 ].z );
	}
}

TEST( TrackFilter, WithoutMeasurementNoiseTheFilterFollowsTheMeasurements )
{
	vtr_init();
	vtr_KalmanScalarFilter fL = filter( { 1, 1, 0 }, { 0.1f, 0.1f, 0 }, 0 );
	for( int iL = 0; iL < 6; iL++ ) EXPECT_NEAR( fL.process( 0.1 * iL, float( iL * iL ) ), float( iL * iL ), 1e-5 * ( 1 + iL * iL ) ) << iL;
	// a weight of zero with noise is the same
	vtr_KalmanScalarFilter gL = filter( { 1, 1, 0 }, { 0.1f, 0.1f, 0 }, 5 );
	gL.process( 0.0, 1.0f );
	EXPECT_FLOAT_EQ( gL.process( 1.0, 7.0f, 0.0f ), 7.0f );

	// a reset starts afresh at the next measurement
	fL.reset();
	EXPECT_EQ( fL.process( 9.0, -3.0f ), -3.0f );
	EXPECT_EQ( fL.predict( 12.0 ), -3.0f );
}

TEST( TrackFilter, KalmanSettingsStreamAndCopy )
{
	vtr_init();
	const vtr_KalmanScalarFilter fL = filter( { 1, 2, 3 }, { 4, 5, 6 }, 7 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( typeL );
		fL.write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), typeL );
		vtr_KalmanScalarFilter backL;
		backL.read( inL );
		EXPECT_EQ( backL.pInitE.y, 2.0f );
		EXPECT_EQ( backL.qE.z, 6.0f );
		EXPECT_EQ( backL.rE, 7.0f );
	}
	ebs_Object* createdL = vtr_create( vtr_KalmanScalarFilter_ID );
	ASSERT_NE( createdL, nullptr );
	*createdL = fL;
	EXPECT_EQ( static_cast< vtr_KalmanScalarFilter* >( createdL )->rE, 7.0f );
	delete createdL;
}
