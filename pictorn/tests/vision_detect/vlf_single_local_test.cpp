// The single local detector: a displaced landmark graph moved back onto the face by the
// votes of one cascade over a series of scales, the scale pyramid, neighbourhood
// evaluation, zero weights, merging, refused settings and the stream forms.

#include <cmath>
#include <string>

#include "detect_fakes.h"
#include "eim_ByteImage.h"
#include "vcf_fixtures.h"
#include "vlf_Graphs.h"
#include "vlf_Init.h"
#include "vlf_PatchTrafo.h"
#include "vlf_SingleLocalDetector.h"
#include "vop_LogitSclOp.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	class VlfSingleLocalTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vlf_init();
			eit_init();
		}
	};

	egp_SpatialGraph graphAt( float scaleA, float dxA, float dyA ) { return iconGraphAt( scaleA, dxA, dyA ); }
	eim_ByteImage picture() { return iconPicture(); }

	/** a 48 x 48 patch of the face at scale 2 around the graph, the icon model voting from 1.5 to 2.7 */
	vlf_SingleLocalDetector detector( const vlf_Feature& featureA )
	{
		vde_RefDistance dL;
		dL.set( 0, 1, 16 );
		vlf_PatchImageTrafo tL( graphAt( 1, 0, 0 ), false, 48, 48, dL, ets_Float2DVec( 0, 0 ) );
		tL.depthFitE = false;
		vlf_SingleLocalDetector sL;
		sL.imageTrafoE = tL;
		sL.featureE = featureA;
		sL.stageBaseE = 0.5f;
		sL.minScaleE = 1.5f;
		sL.maxScaleE = 2.7f;
		sL.scaleStepE = 1.1f;
		sL.strideE = 1;
		sL.refGraphE = graphAt( 1, 0, 0 );
		return sL;
	}
}

TEST_F( VlfSingleLocalTest, DisplacedGraphsAreMovedBackOntoTheFace )
{
	const eim_ByteImage imageL = picture();
	const egp_SpatialGraph truthL = graphAt( 2, 30, 20 );
	struct Case
	{
		float scale, dx, dy;
	} casesL[] = { { 2.0f, 0, 0 }, { 2.0f, 3, 2 }, { 2.2f, -4, 1 }, { 2.1f, -2, -3 } };
	for( const Case& cL : casesL )
	{
		const egp_SpatialGraph startL = graphAt( cL.scale, 30 + cL.dx, 20 + cL.dy );
		vlf_SingleLocalDetector dL = detector( compactIconModel() );
		egp_SpatialGraph outL;
		const float confL = dL.process( imageL, startL, outL );
		EXPECT_GT( confL, 0.0f );
		ASSERT_EQ( outL.nodeCount(), 3 );
		// the hand-set icon cascade accepts a spread of windows, a little more of them below the
		// true scale, so the votes land within three pixels and clearly nearer than the start
		for( int32 iL = 0; iL < 3; iL++ )
		{
			const double beforeL = std::hypot( startL.node( iL ).posE.x - truthL.node( iL ).posE.x, startL.node( iL ).posE.y - truthL.node( iL ).posE.y );
			const double afterL = std::hypot( outL.node( iL ).posE.x - truthL.node( iL ).posE.x, outL.node( iL ).posE.y - truthL.node( iL ).posE.y );
			EXPECT_LT( afterL, 3.0 ) << cL.scale << " " << cL.dx << " " << cL.dy << " node " << iL;
			if( beforeL > 3.0 )
			{
				EXPECT_LT( afterL, 0.7 * beforeL ) << cL.scale << " " << cL.dx << " " << cL.dy << " node " << iL;
			}
		}
	}
}

TEST_F( VlfSingleLocalTest, ScalesNeighboursWeightsAndMerging )
{
	const eim_ByteImage imageL = picture();
	const egp_SpatialGraph startL = graphAt( 2, 30, 20 );
	// scale 3 from octave 0: halved once (48 -> 24), then resampled by 1.5 (24 / 1.5 = 16 exactly, so 15)
	vlf_SingleLocalDetector dL = detector( eit_ScriptedFeature( 2, 0, 1.0f ) );
	egp_SpatialGraph outL;
	dL.minScaleE = 3.0f;
	dL.maxScaleE = 3.1f;
	dL.process( imageL, startL, outL );
	EXPECT_EQ( dL.octaveIndexE, 1 );
	EXPECT_EQ( dL.scaledE.width(), 15 );

	// one scale on the 48 x 48 patch (resampled at 1 it is 47 wide: the exact division drops a
	// column): stride 1 never looks at neighbours; stride 2 with a large dense stage drop
	// evaluates the 8 neighbours of every grid window
	struct Case
	{
		int32 stride, drop;
		int64 evaluations;
	} casesL[] = { { 1, 100, 24 * 24 }, { 2, -1, 11 * 11 }, { 2, 100, 9 * 11 * 11 }, { 3, 0, 9 * 8 * 8 } };
	for( const Case& cL : casesL )
	{
		vlf_SingleLocalDetector sL = detector( eit_ScriptedFeature( 2, 0, 1.0f ) );
		sL.minScaleE = 1.0f;
		sL.maxScaleE = 1.05f;
		sL.strideE = cL.stride;
		sL.denseStageDropE = cL.drop;
		sL.process( imageL, startL, outL );
		EXPECT_EQ( sL.evaluationsE, cL.evaluations ) << cL.stride << " " << cL.drop;
	}

	// no weight anywhere: the reference graph at scale 1 around vote ( 0, 0 ), mapped back
	vlf_SingleLocalDetector zeroL = detector( eit_ScriptedFeature( 2, -1, 0.0f ) );
	EXPECT_EQ( zeroL.process( imageL, startL, outL ), 0.0f );
	// the patch maps back to the image at scale 2 / 2 = 1 about the graph's centroid
	const float cxL = 30 + 2 * 12, cyL = 20 + 2 * 38.0f / 3.0f;
	EXPECT_NEAR( outL.node( 0 ).posE.x, cxL + ( 8 - 12 ) - 24, 0.05f );
	EXPECT_NEAR( outL.node( 0 ).posE.y, cyL + ( 10 - 12 ) - 24, 0.05f );

	// with a merger that keeps only the input's nodes the input comes back
	vlf_SingleLocalDetector mergedL = detector( compactIconModel() );
	vlf_SelectiveGraphMerger mL;
	for( int32 iL = 0; iL < 3; iL++ ) mL.idArr1E.append( iL );
	mergedL.graphMergerE = mL;
	const egp_SpatialGraph offL = graphAt( 2, 33, 22 );
	mergedL.process( imageL, offL, outL );
	EXPECT_FLOAT_EQ( outL.node( 1 ).posE.x, offL.node( 1 ).posE.x );
	// and the confidence through its map
	vlf_SingleLocalDetector mappedL = detector( eit_ScriptedFeature( 2, 0, 2.0f ) );
	mappedL.confMapE = vop_LogitSclOp( 1, 0, 0, 1 );
	EXPECT_FLOAT_EQ( mappedL.process( imageL, startL, outL ), float( 1.0 / ( 1.0 + std::exp( -2.0 ) ) ) );
}

TEST_F( VlfSingleLocalTest, RefusesMissingPartsAndEndlessSettingsAndStreamsBothWays )
{
	const eim_ByteImage imageL = picture();
	const egp_SpatialGraph startL = graphAt( 2, 30, 20 );
	egp_SpatialGraph outL;
	struct Bad
	{
		std::function< void( vlf_SingleLocalDetector& ) > change;
		const char* message;
	} badL[] = {
		{ []( vlf_SingleLocalDetector& dA ) { dA.imageTrafoE.release(); }, ":\nmissing or invalid image trafo" },
		{ []( vlf_SingleLocalDetector& dA ) { dA.featureE = vlf_Specs(); }, ":\nmissing or invalid feature" },
		{ []( vlf_SingleLocalDetector& dA ) { dA.confMapE = vlf_Specs(); }, ":\ninvalid confidence map" },
		{ []( vlf_SingleLocalDetector& dA ) { dA.minScaleE = 0; }, "min scale (0) must be positive" },
		{ []( vlf_SingleLocalDetector& dA ) { dA.scaleStepE = 1; }, "scale step (1) above 1" },
		{ []( vlf_SingleLocalDetector& dA ) { dA.strideE = 0; }, "stride (0) at least 1" },
		{ []( vlf_SingleLocalDetector& dA ) { dA.scaleStepE = 1.0001f; }, "are more than 4096" },
		{ []( vlf_SingleLocalDetector& dA ) { dA.minScaleE = 1e-4f; }, "(more than 8192 a side)" },
	};
	for( const Bad& bL : badL )
	{
		vlf_SingleLocalDetector dL = detector( compactIconModel() );
		bL.change( dL );
		EXPECT_NE( errorOf( [ & ] { dL.process( imageL, startL, outL ); } ).find( bL.message ), std::string::npos ) << bL.message;
	}

	vlf_SingleLocalDetector dL = detector( compactIconModel() );
	dL.denseStageDropE = 2;
	dL.graphMergerE = vlf_SelectiveGraphMerger();
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( toText( fromData< vlf_SingleLocalDetector >( toText( dL, typeL ), typeL ) ), toText( dL ) );
	// dense stage drop and graph merger may be left out of the text
	std::string textL = toText( detector( compactIconModel() ) );
	const size_t atL = textL.find( "dense stage drop =" );
	textL.erase( atL, textL.find( '\n', atL ) + 1 - atL );
	const size_t mL = textL.find( "graph merger =" );
	textL.erase( mL, textL.find( '\n', mL ) + 1 - mL );
	vlf_SingleLocalDetector backL = fromData< vlf_SingleLocalDetector >( textL );
	EXPECT_EQ( backL.denseStageDropE, -1 );
	EXPECT_TRUE( backL.graphMergerE.isEmpty() );
}
