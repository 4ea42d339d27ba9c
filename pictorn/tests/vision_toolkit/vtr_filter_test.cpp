// The tracks' scalar Kalman filter, beside a textbook filter in numpy.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "python_oracle.h"
#include "toolkit_doubles.h"
#include "esm_MemStream.h"
#include "vtr_Init.h"
#include "ert_Error.h"
#include "vtr_Filter.h"
#include "vtr_ScalarFilter.h"

#include <cmath>

using vision_test::RecordingFilter;

namespace
{
	// Checks the scalar Kalman filter and the planar and rigid graph filters that hold scalar
	// filters in their slots. The scalar filter is fed uneven time steps and compared with rows
	// from a Python script. The graph filters get a reference graph and a copy of it with known
	// scale, roll and translation, and the rebuilt graph is measured against that copy by node
	// distance. Without scalar filters the motion must come back as measured; with them a jump
	// must be followed only in part. Settings are also written and read back in both stream forms.
	struct Measurement
	{
		double t;
		float z, w;
	};

	// The settings are written before reset(), so the returned filter takes its next measurement
	// as the first one.
	vtr_KalmanScalarFilter filter( ets_Float3DVec pA, ets_Float3DVec qA, float rA )
	{
		vtr_KalmanScalarFilter fL;
		fL.pInitE = pA;
		fL.qE = qA;
		fL.rE = rA;
		fL.reset();
		return fL;
	}

	/** a face-like reference graph (not centred) */
	egp_SpatialGraph referenceGraph()
	{
		egp_SpatialGraph gL;
		const float ptsL[ 4 ][ 2 ] = { { 10, 10 }, { 30, 10 }, { 20, 25 }, { 20, 35 } };
		for( int32 iL = 0; iL < 4; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( ptsL[ iL ][ 0 ], ptsL[ iL ][ 1 ], 0 );
		}
		return gL;
	}

	/** the centred reference moved by scale, roll (radians) and translation */
	egp_SpatialGraph moved( float scaleA, float rollA, float txA, float tyA )
	{
		egp_SpatialGraph gL = referenceGraph();
		// The centre is taken before the loop, because the loop overwrites the positions it is
		// computed from.
		const ets_Float3DVec cL = gL.center( 0xFFFFFFFFu );
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			const ets_Float3DVec pL = gL.node( iL ).posE;
			const float xL = pL.x - cL.x, yL = pL.y - cL.y;
			// Rotates and scales about the centre, then translates, so the old centre lands on (
			// txA, tyA ). With scale 2, roll 0.5 and translation ( 100, 50 ), a node at offset (
			// 1, 0 ) goes to about ( 101.76, 50.96 ).
			gL.node( iL ).posE = ets_Float3DVec( scaleA * ( std::cos( rollA ) * xL - std::sin( rollA ) * yL ) + txA,
			                                     scaleA * ( std::sin( rollA ) * xL + std::cos( rollA ) * yL ) + tyA, 0 );
		}
		return gL;
	}

	// Pairs nodes by index, so bA needs at least as many nodes as aA. Only x and y count: a
	// difference in depth goes unnoticed, also in the 3D test. An empty aA gives 0.
	float maxDistance( const egp_SpatialGraph& aA, const egp_SpatialGraph& bA )
	{
		float dL = 0.0f;
		for( int32 iL = 0; iL < aA.nodeCount(); iL++ )
		{
			const ets_Float3DVec pL = aA.node( iL ).posE, qL = bA.node( iL ).posE;
			dL = std::max( dL, std::hypot( pL.x - qL.x, pL.y - qL.y ) );
		}
		return dL;
	}

}

TEST( TrackFilter, KalmanFilterFollowsTheTextbookFilter )
{
	vtr_init();
	// The steps range from 0.05 to 0.4 and the weights from 0.5 to 4, so an error in the use of
	// either shows up.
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
		// Nine significant digits are enough to carry a float through text unchanged; the default
		// of six would feed the script slightly different settings.
		argsL.precision( 9 );
		// The script gets plain positional numbers: p, q, r, then one t z w triple per
		// measurement.
		argsL << sL.p.x << " " << sL.p.y << " " << sL.p.z << " " << sL.q.x << " " << sL.q.y << " " << sL.q.z << " " << sL.r;
		std::vector< float > xL, predL;
		for( const Measurement& mL : seqL )
		{
			argsL << " " << mL.t << " " << mL.z << " " << mL.w;
			xL.push_back( fL.process( mL.t, mL.z, mL.w ) );
			// Asked after process() of the same step, so the prediction reaches 1.0 beyond the
			// newest measurement.
			predL.push_back( fL.predict( mL.t + 1.0 ) );
		}
		const std::vector< std::vector< double > > rowsL = vision_test::pythonRows( "../vision_toolkit/kalman_oracle.py", argsL.str() );
		// Has to stop the test here, since the loop below indexes rowsL by the measurement count.
		ASSERT_EQ( rowsL.size(), seqL.size() ) << "numpy oracle missing";
		for( size_t iL = 0; iL < seqL.size(); iL++ )
		{
			ASSERT_EQ( rowsL[ iL ].size(), 3u );
			// Column 0 of a row is the filtered value and column 2 the prediction; column 1 is not
			// compared.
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
	// The values 0, 1, 4, 9, 16, 25 speed up all the time, so a filter that lagged would show. The
	// tolerance grows with the value: 1e-5 at 0, 2.6e-4 at 25.
	for( int iL = 0; iL < 6; iL++ ) EXPECT_NEAR( fL.process( 0.1 * iL, float( iL * iL ) ), float( iL * iL ), 1e-5 * ( 1 + iL * iL ) ) << iL;
	// a weight of zero with noise is the same
	vtr_KalmanScalarFilter gL = filter( { 1, 1, 0 }, { 0.1f, 0.1f, 0 }, 5 );
	// Uses up the first measurement, which would come back unchanged whatever its weight; only the
	// second call tests the weight.
	gL.process( 0.0, 1.0f );
	EXPECT_FLOAT_EQ( gL.process( 1.0, 7.0f, 0.0f ), 7.0f );

	// a reset starts afresh at the next measurement
	fL.reset();
	EXPECT_EQ( fL.process( 9.0, -3.0f ), -3.0f );
	// Three time units later the value is still -3: after a single measurement there is no rate to
	// extrapolate, and none is left from before the reset.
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
	// The caller owns the created object, hence the delete at the end.
	ebs_Object* createdL = vtr_create( vtr_KalmanScalarFilter_ID );
	ASSERT_NE( createdL, nullptr );
	*createdL = fL;
	EXPECT_EQ( static_cast< vtr_KalmanScalarFilter* >( createdL )->rE, 7.0f );
	delete createdL;
}

TEST( TrackFilter, PlanarFilterRebuildsTheMeasuredMotionAndSmoothsLaterOnes )
{
	vtr_init();
	vtr_RigidPlanarFilter fL;
	egp_SpatialGraph outL;
	std::string errorL;
	try
	{
		fL.process( 1.0f, 0.0, moved( 1, 0, 0, 0 ), outL );
	}
	catch( const ert_Error& errorA )
	{
		errorL = errorA.message();
	}
	// The message has the function's signature before the colon and line break. If nothing is
	// thrown, errorL stays empty and this fails too.
	EXPECT_NE( errorL.find( ":\nreference graph missing" ), std::string::npos ) << errorL;

	fL.refGraphE = referenceGraph();
	// predict before any measurement: 0 and the centred reference
	EXPECT_EQ( fL.predict( 0.0, outL ), 0.0f );
	EXPECT_LT( maxDistance( outL, moved( 1, 0, 0, 0 ) ), 1e-4f );

	// without scalar filters the measured motion comes back
	const egp_SpatialGraph inL = moved( 2.0f, 0.5f, 100, 50 );
	// The confidence passed in is returned.
	EXPECT_EQ( fL.process( 0.8f, 0.0, inL, outL ), 0.8f );
	EXPECT_LT( maxDistance( outL, inL ), 1e-3f );

	// with Kalman filters: the first measurement after a reset comes back unchanged, a jump
	// after it is followed only part of the way
	for( ebs_ObjectRef* rL : { &fL.xFilterE, &fL.yFilterE, &fL.scaleFilterE, &fL.rollFilterE } )
		*rL = filter( { 1, 1, 0 }, { 0.01f, 0.01f, 0 }, 1 );
	// With confidence 1 below, the scalar filters get the weight 1 / 1 = 1.
	fL.smoothness( 1.0f );
	fL.process( 1.0f, 0.0, inL, outL );
	EXPECT_LT( maxDistance( outL, inL ), 1e-3f );
	// Only the x translation differs from inL, 120 instead of 100, so each node jumps by exactly
	// 20 pixels along x.
	const egp_SpatialGraph jumpL = moved( 2.0f, 0.5f, 120, 50 );
	fL.process( 1.0f, 0.1, jumpL, outL );
	const float toJumpL = maxDistance( outL, jumpL ), toOldL = maxDistance( outL, inL );
	EXPECT_GT( toJumpL, 1.0f );
	EXPECT_GT( toOldL, 1.0f );
	// Holds only if the result lies on the line between the old and the new place: 8 pixels from
	// one would mean 12 from the other. A change in scale or roll, or an overshoot, would break
	// the sum.
	EXPECT_NEAR( toJumpL + toOldL, 20.0f, 1e-2f );
	// the prediction follows the filters' rates
	EXPECT_EQ( fL.predict( 0.2, outL ), 1.0f );
	EXPECT_GT( outL.center( 0xFFFFFFFFu ).x, 100.0f );
}

TEST( TrackFilter, PlanarFilterWeightsBySmoothnessOverConfidence )
{
	vtr_init();
	vtr_RigidPlanarFilter fL;
	fL.refGraphE = referenceGraph();
	fL.smoothness( 0.5f );
	RecordingFilter* recL = new RecordingFilter();
	// The slot takes over ownership of this very object, so recL can still read what it recorded,
	// but only while fL holds it.
	fL.xFilterE.hold( ebs_ObjectPtr( ert_handOver( recL ) ) );
	egp_SpatialGraph outL;
	for( float confL : { 0.25f, 2.0f, 0.0f, -1.0f } ) fL.process( confL, 0.0, moved( 1, 0, 3, 4 ), outL );
	// The weight is smoothness / confidence: 0.5 / 0.25 = 2 and 0.5 / 2 = 0.25. For a confidence
	// of 0 or below the smoothness itself is used, which avoids dividing by zero.
	EXPECT_EQ( recL->weightsE, ( std::vector< float >{ 2.0f, 0.25f, 0.5f, 0.5f } ) );

	// the stream forms keep the settings
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vtr_RigidPlanarFilter storedL;
		storedL.refGraphE = referenceGraph();
		storedL.rollFilterE = filter( { 1, 2, 3 }, { 4, 5, 6 }, 7 );
		storedL.smoothnessE = 0.3f;
		esm_OutMemStream outS( typeL );
		storedL.write( outS );
		esm_InMemStream inS( outS.data(), outS.tellp(), typeL );
		vtr_RigidPlanarFilter backL;
		backL.read( inS );
		EXPECT_EQ( backL.smoothnessE, 0.3f );
		ASSERT_FALSE( backL.rollFilterE.isEmpty() );
		EXPECT_EQ( static_cast< const vtr_KalmanScalarFilter* >( backL.rollFilterE.ptr() )->rE, 7.0f );
		// A slot that was empty when written has to be empty again after reading.
		EXPECT_TRUE( backL.xFilterE.isEmpty() );
		EXPECT_EQ( static_cast< const egp_SpatialGraph* >( backL.refGraphE.ptr() )->nodeCount(), 4 );
	}
}

TEST( TrackFilter, RigidFilterRebuildsTheMeasured3DMotion )
{
	vtr_init();
	// a reference with depth, and the same turned about the view axis, scaled and moved
	egp_SpatialGraph refL;
	const float ptsL[ 5 ][ 3 ] = { { 10, 10, 0 }, { 30, 10, 0 }, { 20, 25, -8 }, { 20, 35, -2 }, { 20, 5, 4 } };
	for( int32 iL = 0; iL < 5; iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( refL.addNode() );
		nL.idE = iL;
		nL.posE = ets_Float3DVec( ptsL[ iL ][ 0 ], ptsL[ iL ][ 1 ], ptsL[ iL ][ 2 ] );
	}
	const ets_Float3DVec cL = refL.center( 0xFFFFFFFFu );
	// Builds each graph afresh from refL, so calls do not add up; only the x translation varies
	// between them.
	const auto measured = [ & ]( float txA )
	{
		egp_SpatialGraph gL = refL;
		const float sL = 1.5f, aL = 0.3f;
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			const ets_Float3DVec pL = refL.node( iL ).posE;
			const float xL = pL.x - cL.x, yL = pL.y - cL.y, zL = pL.z - cL.z;
			// Depth is scaled like x and y but neither turned nor shifted, as the roll is about
			// the view axis.
			gL.node( iL ).posE = ets_Float3DVec( sL * ( std::cos( aL ) * xL - std::sin( aL ) * yL ) + txA, sL * ( std::sin( aL ) * xL + std::cos( aL ) * yL ) + 40, sL * zL );
		}
		return gL;
	};
	vtr_RigidFilter fL;
	fL.refGraphE = refL;
	egp_SpatialGraph outL;
	EXPECT_EQ( fL.predict( 0.0, outL ), 0.0f );
	const egp_SpatialGraph inL = measured( 60 );
	EXPECT_EQ( fL.process( 0.5f, 0.0, inL, outL ), 0.5f );
	// the exponent 0.333 makes the rebuilt scale a little smaller than the measured one
	EXPECT_LT( maxDistance( outL, inL ), 0.05f );
	// Entry 5 of the motion is the roll in degrees: 0.3 radians are about 17.19.
	EXPECT_NEAR( fL.motionE[ 5 ], 0.3f * 180.0f / 3.1415927f, 1e-2f );

	for( ebs_ObjectRef* rL : { &fL.xFilterE, &fL.yFilterE, &fL.scaleFilterE, &fL.rollFilterE, &fL.panFilterE, &fL.tiltFilterE } )
		*rL = filter( { 1, 1, 0 }, { 0.01f, 0.01f, 0 }, 1 );
	fL.reset();
	fL.process( 1.0f, 0.0, inL, outL );
	EXPECT_LT( maxDistance( outL, inL ), 0.05f );
	const egp_SpatialGraph jumpL = measured( 80 );
	fL.process( 1.0f, 0.1, jumpL, outL );
	EXPECT_GT( maxDistance( outL, jumpL ), 1.0f );
	EXPECT_GT( maxDistance( outL, inL ), 1.0f );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outS( typeL );
		fL.write( outS );
		esm_InMemStream inS( outS.data(), outS.tellp(), typeL );
		vtr_RigidFilter backL;
		backL.read( inS );
		EXPECT_FALSE( backL.tiltFilterE.isEmpty() ) << typeL;
		egp_SpatialGraph againL;
		// fL had already followed part of the jump to 80 when it was written, yet the filter read
		// back returns inL at once: the settings travel through the stream, the running state does
		// not.
		backL.process( 0.5f, 0.0, inL, againL );
		EXPECT_LT( maxDistance( againL, inL ), 0.05f ) << typeL;
	}
}
