// The tracer revisor: failed and counted main steps, the confidence c / (c + 1), the reference
// graph placed at the tracer's result and mapped back into the image, the post tracer, refusals
// and the stream form.

#include <cmath>
#include <string>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "vcf_fixtures.h"
#include "vin_Init.h"
#include "vin_Tracers.h"
#include "vin_fixtures.h"
#include "vlf_TracerRevisor.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vin_fixtures;

namespace
{
	class VlfTracerRevisorTest : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	eim_ByteImage flat() { return flatImage( 60, 50 ); }

	/** a tracer on a 12 x 10 window whose outputs are the targets on the flat image (activity first, then x and y shifts) */
	vin_NetTracer tracer( std::initializer_list< float > targetsA, float rejThrA )
	{
		const vin_FullLayer lL = flatOutputs( targetsA, vin_ImageSize( 12, 10 ), 5, 5 );
		vin_NetTracer tL;
		tL.netE = lL;
		tL.actIndexE = 0;
		if( targetsA.size() >= 3 )
		{
			tL.xIndexE = 1;
			tL.yIndexE = 2;
		}
		tL.rejThrE = rejThrA;
		tL.refGraph( vcf_fixtures::iconGraphAt( 0.25f, -3.0f, -3.5f ) );
		return tL;
	}

	vlf_TracerRevisor revisor( const vlf_Tracer& mainA, int32 minStageA = -1 )
	{
		vlf_TracerRevisor rL;
		rL.mainTracerRefE = mainA;
		rL.minStageE = minStageA;
		return rL;
	}

	void expectGraph( const egp_SpatialGraph& gotA, const egp_SpatialGraph& wantA, float dxA )
	{
		ASSERT_EQ( gotA.nodeCount(), wantA.nodeCount() );
		for( int32 iL = 0; iL < wantA.nodeCount(); iL++ )
		{
			EXPECT_NEAR( gotA.node( iL ).posE.x, wantA.node( iL ).posE.x + dxA, 1e-3f ) << iL;
			EXPECT_NEAR( gotA.node( iL ).posE.y, wantA.node( iL ).posE.y, 1e-3f ) << iL;
		}
	}
}

TEST_F( VlfTracerRevisorTest, FailedStepsLeaveTheGraphAndCountedOnesPlaceIt )
{
	const egp_SpatialGraph inL = vcf_fixtures::iconGraphAt( 0.25f, 27.0f, 20.0f );
	const egp_SpatialGraph untouchedL = vcf_fixtures::iconGraphAt( 1.0f, 0.0f, 0.0f );
	// output -0.5 against threshold 0: rejected at stage 0
	egp_SpatialGraph outL = untouchedL;
	EXPECT_EQ( revisor( tracer( { -0.5f }, 0.0f ) ).process( flat(), inL, outL ), -1.0f );
	expectGraph( outL, untouchedL, 0.0f );
	// with min stage 0 the step counts: c = 1 / 1.5
	const float cL = 1.0f / 1.5f;
	EXPECT_NEAR( revisor( tracer( { -0.5f }, 0.0f ), 0 ).process( flat(), inL, outL ), cL / ( cL + 1.0f ), 1e-5f );
	expectGraph( outL, inL, 0.0f );
	// a shift of 2 moves the placed graph by 2 in the image
	EXPECT_GT( revisor( tracer( { 0.5f, 2.0f, 0.0f }, -1.0f ) ).process( flat(), inL, outL ), 0.0f );
	expectGraph( outL, inL, 2.0f );
}

TEST_F( VlfTracerRevisorTest, ConfidenceAfterTwoStagesAndThePostTracer )
{
	const egp_SpatialGraph inL = vcf_fixtures::iconGraphAt( 0.25f, 27.0f, 20.0f );
	// stage 1: activity 0.25 over -1 adds 2.25; stage 2: 0.5 over 0.25 adds 1.25: confidence 3.5, c = 1.5
	vin_TracerSequence sL;
	sL.tracerArrE.append() = tracer( { 0.25f }, -1.0f );
	sL.tracerArrE.append() = tracer( { 0.25f }, 0.25f - 1e-4f );
	sL.sampleSizeE = vlf_PatchSize( 12, 10 );
	sL.refGraphRefE = vcf_fixtures::iconGraphAt( 0.25f, -3.0f, -3.5f );
	vlf_TracerRevisor rL = revisor( sL );
	egp_SpatialGraph outL;
	EXPECT_NEAR( rL.process( flat(), inL, outL ), 0.6f, 1e-3f );
	// a post tracer moves the graph but leaves the result
	rL.postTracerRefE = tracer( { 0.5f, -1.5f, 0.0f }, -1.0f );
	EXPECT_NEAR( rL.process( flat(), inL, outL ), 0.6f, 1e-3f );
	expectGraph( outL, inL, -1.5f );
}

TEST_F( VlfTracerRevisorTest, RefusalsAndStreams )
{
	const egp_SpatialGraph inL = vcf_fixtures::iconGraphAt( 0.25f, 27.0f, 20.0f );
	egp_SpatialGraph outL;
	eim_FloatImage floatL;
	floatL.size( 60, 50 );
	vlf_TracerRevisor rL = revisor( tracer( { 0.5f }, -1.0f ) );
	EXPECT_EQ( errorOf( [ & ] { rL.process( floatL, inL, outL ); } ),
	           "ert_Error float vtr_Revisor::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const:"
	           "imageA (eim_FloatImage) must be eim_ByteImage\n" );
	vlf_TracerRevisor emptyL;
	EXPECT_NE( errorOf( [ & ] { emptyL.process( flat(), inL, outL ); } ), "" );
	vin_NetTracer noGraphL = tracer( { 0.5f }, -1.0f );
	noGraphL.refGraphRefE.release();
	EXPECT_NE( errorOf( [ & ] { revisor( noGraphL ).process( flat(), inL, outL ); } ).find( "no ref graph specified" ), std::string::npos );
	rL.minStageE = 3;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vlf_TracerRevisor backL = fromData< vlf_TracerRevisor >( toText( rL, tL ), tL );
		EXPECT_EQ( backL.minStageE, 3 );
		egp_SpatialGraph gL;
		EXPECT_GT( backL.process( flat(), inL, gL ), 0.0f );
	}
	EXPECT_NE( toText( rL ).find( "\tmin stage =       3\n" ), std::string::npos ) << toText( rL );
	EXPECT_NE( errorOf( [] { fromData< vlf_TracerRevisor >( "vlf_TracerRevisor 1.00 { main tracer ref = vin_ImageSize 1.00 { } }" ); } ).find( "is not a vlf_Tracer" ),
	           std::string::npos );
}
