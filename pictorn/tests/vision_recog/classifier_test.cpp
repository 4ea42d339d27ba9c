// Classifiers of the face template library: the threshold cascade, a region feature read on a
// feature vector as a grey image, and the module scoring a region of the aligned face.

#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "erf_Feature.h"
#include "kernel_doubles.h"
#include "ets_FloatVec.h"
#include "recog_fakes.h"
#include "recog_graph.h"
#include "vfh_Classifiers.h"
#include "vfh_Init.h"
#include "recog_values.h"
#include "vision_test_util.h"

using namespace vision_test;
using recog_values::vec;
using recog_values::floats;

namespace
{
	class ClassifierTest : public ::testing::Test
	{
	protected:
		// Runs once before the first test of the suite, so the tests share a single vfh_init()
		// call.
		static void SetUpTestSuite() { vfh_init(); }
	};

	// One stage needs one entry in each of the three arrays: map() refuses a cascade whose
	// threshold counts differ from its stage count, as the fewL case shows.
	vfh_ClassifierCascade oneStage( const ets_FloatVec& stageA, float ltA, float utA )
	{
		vfh_ClassifierCascade cL;
		cL.clArrE.append() = static_cast< const ebs_Object& >( stageA );
		cL.ltArrE = floats( { ltA } );
		cL.utArrE = floats( { utA } );
		return cL;
	}
}

TEST_F( ClassifierTest, CascadeStagesRejectAcceptAndAverage )
{
	const vfh_ClassifierCascade cL = oneStage( vec( { 1.0f } ), 0.0f, 1.0f );
	// With thresholds 0 and 1, a score s between them gives s - 0.5. Outside, the answer starts at
	// -0.5 or 0.5 and moves on by a quarter of the distance: -0.2 gives -0.5 - 0.2 / 4 = -0.55,
	// and 1.4 gives 0.5 + 0.4 / 4 = 0.6.
	struct Case { float s, expect; };
	for( const Case& caseL : { Case{ 0.5f, 0.0f }, Case{ -0.2f, -0.55f }, Case{ 1.4f, 0.6f }, Case{ 1.0f, 0.5f } } )
		EXPECT_FLOAT_EQ( cL.map( vec( { caseL.s } ) ), caseL.expect ) << caseL.s;
	EXPECT_EQ( vfh_ClassifierCascade().map( vec( { 1 } ) ), 0.0f ) << "no stages";

	// a rejecting first stage: the second is never evaluated
	vfh_ClassifierCascade twoL = cL;
	// The raw pointer is kept to read callsE later, which works because the cascade evaluates this
	// very instance.
	rft_LinearScalarMap* countL = new rft_LinearScalarMap( 0.0f, 0.0f ); // a stage that must not be reached
	twoL.clArrE.append().hold( ebs_ObjectPtr( ert_handOver( countL ) ) );
	// Both threshold arrays have to grow with the second stage. A score of 0 lies halfway between
	// -1 and 1, which matches the 0.5 this stage contributes to the mean below.
	twoL.ltArrE = floats( { 0.0f, -1.0f } );
	twoL.utArrE = floats( { 1.0f, 1.0f } );
	EXPECT_FLOAT_EQ( twoL.map( vec( { -1.0f } ) ), -0.75f );
	EXPECT_EQ( countL->callsE, 0 );
	// both passed: the mean of 0.25 and 0.5, less 0.5
	EXPECT_FLOAT_EQ( twoL.map( vec( { 0.25f } ) ), ( 0.25f + 0.5f ) / 2.0f - 0.5f );
	EXPECT_EQ( countL->callsE, 1 );

	vfh_ClassifierCascade longL = oneStage( vec( { 1.0f, 2.0f, 3.0f } ), 0.0f, 1.0f );
	EXPECT_NE( errorOf( [ & ] { longL.map( vec( { 1.0f } ) ); } ).find( "stage 0 has 3 weights for 1 values" ), std::string::npos );
	vfh_ClassifierCascade fewL = cL;
	fewL.utArrE.size( 0 );
	EXPECT_NE( errorOf( [ & ] { fewL.map( vec( { 1.0f } ) ); } ).find( "1 stages need as many thresholds" ), std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_FLOAT_EQ( fromData< vfh_ClassifierCascade >( toText( cL, typeL ), typeL ).map( vec( { 1.4f } ) ), 0.6f );
	// Writing does not check the counts, so the uneven cascade can be turned into text and has to
	// be caught by the reader.
	std::string textL = toText( fewL );
	EXPECT_NE( errorOf( [ & ] { fromData< vfh_ClassifierCascade >( textL ); } ).find( "thresholds" ), std::string::npos ) << "refused when read";
	// registered with the base ebs_Object, but a scalar map by its C++ type
	ebs_ObjectRef refL;
	refL = static_cast< const ebs_Object& >( cL );
	EXPECT_NE( dynamic_cast< const ets_ScalarMap* >( refL.ptr() ), nullptr );
}

TEST_F( ClassifierTest, RegionFeatureOnAVector )
{
	vfh_RFScalarMap mL;
	// A 3 x 1 feature; with the last argument true the fake answers from the integral image
	// instead of with its fixed 0.0.
	FixedFeature* fL = new FixedFeature( 3, 1, 0.0f, true );
	mL.featureE.hold( ebs_ObjectPtr( ert_handOver( fL ) ) );
	// pixels 0, 128 (127.5 to even) and 255: the integral's last element is their sum
	EXPECT_EQ( mL.map( vec( { -0.3f, 0.5f, 2.0f } ) ), 383.0f );
	EXPECT_EQ( fL->lastWidthE, 3 );
	vfh_RFScalarMap bigL;
	bigL.featureE.hold( ebs_ObjectPtr( ert_handOver( new FixedFeature( 24, 24, 0.0f, true ) ) ) );
	// 24 x 24 pixels need 576 values, so 575 is one short.
	EXPECT_EQ( errorOf( [ & ] { bigL.map( ets_FloatVec( 575 ) ); } ),
	           "ert_Error float vfh_RFScalarMap::map( const ets_FloatVec& vecA ) const:\nvector size differs from feature size" );
	EXPECT_NE( errorOf( [ & ] { vfh_RFScalarMap().map( vec( { 1 } ) ); } ).find( "region feature missing" ), std::string::npos );
}

TEST_F( ClassifierTest, RegionClassifierConfidence )
{
	eim_ByteImage imgL( 64, 64, true );
	imgL.fill( 100 );
	const egp_SpatialGraph faceL = rft_graph( { { 0, { 20, 20 } }, { 1, { 44, 20 } }, { 2, { 32, 44 } } } );
	// Answers from -1 to 1 become confidences from 0 to 1: 0.5 gives ( 0.5 + 1 ) / 2 = 0.75.
	for( float answerL : { -1.0f, 1.0f, 0.5f } )
	{
		vfh_RegionClassifier mL;
		mL.refGraphE = static_cast< const ebs_Object& >( faceL );
		// The arguments are two corners: 40 - 10 = 30 wide and 30 - 10 = 20 high, the size given
		// to the feature below.
		mL.refRegionE = ets_IntRect( 10, 10, 40, 30 );
		FixedFeature* fL = new FixedFeature( 30, 20, answerL, false );
		mL.featureE.hold( ebs_ObjectPtr( ert_handOver( fL ) ) );
		epi_CommonDCR cL;
		imgL >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, faceL );
		cL.approved( true );
		const epi_CommonDCR outL = mL.in( cL ).out();
		EXPECT_FLOAT_EQ( outL.confidence(), ( answerL + 1.0f ) * 0.5f );
		EXPECT_EQ( fL->lastWidthE, 30 ) << "the region image is x2 - x1 wide";
	}
	vfh_RegionClassifier emptyL;
	// Graph and feature are set so that the default region of 0 x 0 is the one thing left to
	// refuse.
	emptyL.refGraphE = static_cast< const ebs_Object& >( faceL );
	emptyL.featureE.hold( ebs_ObjectPtr( ert_handOver( new FixedFeature( 1, 1, 0.0f, false ) ) ) );
	epi_CommonDCR cL;
	imgL >> cL;
	cL.set( epi_MAIN_SPATIAL_GRAPH, faceL );
	cL.approved( true );
	EXPECT_NE( errorOf( [ & ] { emptyL.in( cL ); } ).find( "ref region 0 x 0 is empty" ), std::string::npos );
}
