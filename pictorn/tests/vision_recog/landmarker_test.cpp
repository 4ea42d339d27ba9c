// The landmarker module: the refined graph and its confidence power, pose, the toolkit layout
// warped onto the face, and the stream forms with the former detector list; the bit-feature
// landmarker around real local scan detectors, alone and as a list.

#include <cmath>
#include <string>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "detect_fakes.h"
#include "vbf_local_scene.h"
#include "vde_LocalDetector.h"
#include "vfr_Init.h"
#include "vfr_Landmarker.h"
#include "recog_graph.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// SetUp runs before every test of the fixture, so within one process both init calls are
	// repeated and have to tolerate that.
	class LandmarkerTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			eit_init();
			vfr_init();
		}
	};

	// Builds the input for the tests around the fake detector: nodes 0, 1 and 2 form a triangle
	// with small whole coordinates. Adding the detector's whole-number shift stays exact in float,
	// so the tests can compare refined positions with == instead of a tolerance.
	epi_CommonDCR frame()
	{
		epi_CommonDCR cL;
		eim_ByteImage( 160, 120, false ) >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, rft_graph( { { 0, { 40, 50 } }, { 1, { 80, 50 } }, { 2, { 60, 90 } } } ) );
		return cL;
	}

	// The fake detector reports confA and moves the nodes by (2, -1), so node 0 goes from (40, 50)
	// to (42, 49). With the default expA of 1 the reported confidence passes through unchanged.
	vfr_VdeLandmarker landmarker( float confA, float expA = 1.0f )
	{
		vfr_VdeLandmarker mL;
		mL.detectorE = eit_FakeLocalDetector( confA, 2.0f, -1.0f );
		mL.confExpE = expA;
		return mL;
	}

	/** a layout in its own frame: the three face nodes and a node of its own (id 9) */
	egp_SpatialGraph layout() { return rft_graph( { { 0, { 0, 0 } }, { 1, { 20, 0 } }, { 2, { 10, 20 } }, { 9, { 2, 16 } } } ); }

	/** the warped layout: all four nodes, the three shared ones on the face's */
	void expectLayoutOnFace( const egp_SpatialGraph& tA, const egp_SpatialGraph& gA )
	{
		// The count comes first because the loop indexes the nodes. A failing ASSERT leaves only
		// this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
		ASSERT_EQ( tA.nodeCount(), 4 );
		for( int32 iL = 0; iL < 3; iL++ )
		{
			// Nodes are matched by index, not by id. That works because layout() and the face
			// graphs list the shared ids 0, 1 and 2 in the same order at the front.
			EXPECT_NEAR( tA.node( iL ).posE.x, gA.node( iL ).posE.x, 1e-3 ) << iL;
			EXPECT_NEAR( tA.node( iL ).posE.y, gA.node( iL ).posE.y, 1e-3 ) << iL;
		}
	}
}

TEST_F( LandmarkerTest, ConfidenceIsThePowerOfTheDetectorsAndTheCarrierIsAlwaysApproved )
{
	struct Case
	{
		// The expected value is the signed power conf ^ exp. The 0.8 squared case is computed in
		// double from 0.8f and then narrowed, since 0.8f is not exactly 0.8. A negative base with
		// a fractional exponent has no real power and is expected as 0.
		float conf, exp, expected;
	} casesL[] = {
		{ 0.8f, 1.0f, 0.8f },
		{ 0.8f, 2.0f, float( std::pow( double( 0.8f ), 2.0 ) ) },
		{ 0.25f, 0.5f, 0.5f },
		{ -0.5f, 1.0f, -0.5f },  // whole powers keep the sign rules
		{ -0.5f, 2.0f, 0.25f },
		{ -0.5f, 1.5f, 0.0f },   // would be NaN
		{ 0.0f, 3.0f, 0.0f },
	};
	for( const Case& cL : casesL )
	{
		vfr_VdeLandmarker mL = landmarker( cL.conf, cL.exp );
		epi_CommonDCR inL = frame();
		// The carrier goes in unapproved, and the next line lets the module work on it all the
		// same. The approval seen on the output must therefore come from the module.
		inL.approved( false );
		mL.processApprovedOnlyE = false;
		const epi_CommonDCR outL = mL.in( inL ).out();
		EXPECT_TRUE( outL.approved() ) << cL.conf;
		EXPECT_FLOAT_EQ( outL.confidence(), cL.expected ) << cL.conf << " ^ " << cL.exp;
		const ebs_ObjectSSet& attrL = static_cast< const ebs_ObjectSSet& >( outL.get( epi_ATTRIBUTES ) );
		// The attribute holds the value after the power, the same number as the carrier's
		// confidence and not the detector's raw one.
		EXPECT_FLOAT_EQ( attrL.toFloat( "lm-conf" ), cL.expected );
		// the graph is refined in place
		EXPECT_TRUE( outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).node( 1 ).posE == ets_Float3DVec( 82, 49, 0 ) );
	}
}

TEST_F( LandmarkerTest, PoseAndLayoutAreWrittenOnlyWhenConfigured )
{
	// without a layout graph an earlier toolkit graph stays, and no pose is made up
	vfr_VdeLandmarker plainL = landmarker( 0.5f );
	epi_CommonDCR inL = frame();
	// Node id 42 marks this graph. It occurs in neither the face graph nor the layout, so finding
	// it afterwards proves that the toolkit graph was not rewritten.
	inL.set( epi_TOOLKIT_GRAPH, rft_graph( { { 42, { 1, 2 } } } ) );
	epi_CommonDCR outL = plainL.in( inL ).out();
	EXPECT_EQ( outL.spatialGraph( epi_TOOLKIT_GRAPH ).node( 0 ).idE, 42 );
	EXPECT_FALSE( outL.contains( epi_POSE_INFO ) );

	vfr_VdeLandmarker mL = landmarker( 0.5f );
	eit_FakePoseEstimator poseL;
	// Three different angles, so that the check of element 1 against 10 also notices a changed
	// order.
	poseL.anglesE = ets_Float3DVec( 5, 10, 15 );
	mL.poseEstimatorE = poseL;
	mL.sdkGraphE = layout();
	outL = mL.in( frame() ).out();
	const ebs_FloatArr& infoL = static_cast< const ebs_FloatArr& >( outL.get( epi_POSE_INFO ) );
	ASSERT_EQ( infoL.size(), 3 );
	EXPECT_NEAR( infoL[ 1 ], 10.0f, 1e-3 );
	const egp_SpatialGraph& gL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	const egp_SpatialGraph& tL = outL.spatialGraph( epi_TOOLKIT_GRAPH );
	// the shared nodes land on the refined face nodes; the layout's own node follows (scale 2)
	ASSERT_NO_FATAL_FAILURE( expectLayoutOnFace( tL, gL ) );
	// Nodes 0 and 1 are 20 apart in the layout and 40 apart on the face, which gives scale 2. The
	// layout's origin lands on refined node 0 at (42, 49), so node 9 at (2, 16) goes to (42 + 2 *
	// 2, 49 + 2 * 16) = (46, 81).
	EXPECT_NEAR( tL.node( 3 ).posE.x, 46.0f, 1e-2 );
	EXPECT_NEAR( tL.node( 3 ).posE.y, 81.0f, 1e-2 );
	EXPECT_TRUE( tL.principalMatE == gL.principalMatE );

	// turned by the face's pose first: out of the image plane the layout's own node moves
	mL.depthSdkGraphE = true;
	poseL.anglesE = ets_Float3DVec( 0, 50, 0 );
	// The estimator is attached again after its angles changed, so the test does not depend on
	// whether the module keeps its own copy.
	mL.poseEstimatorE = poseL;
	const epi_CommonDCR depthL = mL.in( frame() ).out();
	const egp_SpatialGraph& dL = depthL.spatialGraph( epi_TOOLKIT_GRAPH );
	// The shared nodes stay pinned to the refined face even with the turn. Its effect can be seen
	// only on node 9, which has no partner on the face and must leave the x of 46 found above by
	// more than half a pixel.
	EXPECT_NEAR( dL.node( 0 ).posE.x, 42.0f, 1e-3 );
	EXPECT_GT( std::fabs( dL.node( 3 ).posE.x - 46.0f ), 0.5f ) << dL.node( 3 ).posE.x << " " << dL.node( 3 ).posE.y;
}

TEST_F( LandmarkerTest, MissingOrWrongPartsAreReported )
{
	// The expected text starts with the module's name and the signature of the throwing method, so
	// an error with the same words from another place would not match.
	const std::string leadL = "In module 'vfr_VdeLandmarker':\n-> ert_Error void vfr_VdeLandmarker::inProcess() const:\n";
	vfr_VdeLandmarker noneL;
	EXPECT_NE( errorOf( [ & ] { noneL.in( frame() ); } ).find( leadL + "detector is missing" ), std::string::npos );
	vfr_VdeLandmarker wrongL;
	// Attaching an object of an unsuitable class succeeds. The class is checked when a carrier is
	// processed, which is why only the in() call sits inside errorOf.
	wrongL.detectorE = ebs_FloatObj( 1.0f );
	EXPECT_NE( errorOf( [ & ] { wrongL.in( frame() ); } ).find( leadL + "Incorrect detector attached 'ebs_FloatObj'" ), std::string::npos );
	// A valid detector is attached here, so processing gets past the detector checks and the
	// message has to come from the pose estimator.
	vfr_VdeLandmarker poseL = landmarker( 0.5f );
	poseL.poseEstimatorE = ebs_IntObj( 1 );
	EXPECT_NE( errorOf( [ & ] { poseL.in( frame() ); } ).find( leadL + "Incorrect pose estimator attached 'ebs_IntObj'" ), std::string::npos );
}

TEST_F( LandmarkerTest, StreamFormsAndTheFormerDetectorList )
{
	vfr_VdeLandmarker mL = landmarker( 0.3f, 2.0f );
	mL.sdkGraphE = layout();
	mL.depthSdkGraphE = true;
	mL.allowColorE = true;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mL, tL );
		const vfr_VdeLandmarker backL = fromData< vfr_VdeLandmarker >( dataL, tL );
		// The read module is written again and compared with the first output. This covers the
		// attached objects and the fields that have no check of their own below.
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_EQ( backL.confExpE, 2.0f );
		EXPECT_TRUE( backL.depthSdkGraphE );
	}

	// a 1.00 module whose detector is a list of local detectors reads as a sequence in list order
	vfr_VdeLandmarker oldL;
	ebs_ObjectList listL;
	listL.append( eit_FakeLocalDetector( 0.1f, 1, 0 ) );
	listL.append( eit_FakeLocalDetector( 0.2f, 0, 3 ) );
	oldL.detectorE = listL;
	// Older data is made from current text by lowering the version number and removing the fields
	// that version does not have. The label lists below must therefore follow the written format.
	std::string textL = toText( oldL );
	const size_t vL = textL.find( "1.05" );
	ASSERT_NE( vL, std::string::npos ) << textL;
	textL.replace( vL, 4, "1.00" );
	for( const char* goneL : { "pose estimator =", "depth sdk graph =", "conf exp =", "allow color =" } )
	{
		const size_t atL = textL.find( goneL );
		// Erases from the label up to and including the line's newline. The + 1 takes in the
		// newline, so no empty line remains for the reader to trip over. This works only for
		// fields written on one line.
		textL.erase( atL, textL.find( '\n', atL ) + 1 - atL );
	}
	const vfr_VdeLandmarker readL = fromData< vfr_VdeLandmarker >( textL );
	// The class is asserted before the cast below, because static_cast checks nothing and a wrong
	// class would give undefined behaviour instead of a failed test.
	ASSERT_TRUE( readL.detectorE->isKindOf( vde_LocalDetectorSequence().classId() ) );
	const vde_LocalDetectorSequence& seqL = static_cast< const vde_LocalDetectorSequence& >( *readL.detectorE.ptr() );
	ASSERT_EQ( seqL.sequenceE.size(), 2 );
	// The two detectors differ in confidence, 0.1 and 0.2, so these values show that the list
	// order was kept.
	EXPECT_EQ( static_cast< const eit_FakeLocalDetector& >( seqL.sequenceE.object( 0 ) ).confE, 0.1f );
	EXPECT_EQ( static_cast< const eit_FakeLocalDetector& >( seqL.sequenceE.object( 1 ) ).confE, 0.2f );
	// the sequence runs both, one after the other
	const epi_CommonDCR outL = readL.in( frame() ).out();
	// The shifts add up: node 0 goes from (40, 50) by (1, 0) and then by (0, 3) to (41, 53).
	EXPECT_TRUE( outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).node( 0 ).posE == ets_Float3DVec( 41, 53, 0 ) );

	// any other list element is refused while reading
	listL.append( ebs_FloatObj( 2.0f ) );
	oldL.detectorE = listL;
	std::string badL = toText( oldL );
	// Version 1.01 is used this time, which already has the conf exp field. Its label is therefore
	// missing from the list below, unlike in the 1.00 case.
	badL.replace( badL.find( "1.05" ), 4, "1.01" );
	for( const char* goneL : { "pose estimator =", "depth sdk graph =", "allow color =" } )
	{
		const size_t atL = badL.find( goneL );
		badL.erase( atL, badL.find( '\n', atL ) + 1 - atL );
	}
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_VdeLandmarker >( badL ); } )
	               .find( "esm_InStream& vfr_VdeLandmarker::read( esm_InStream& inA ):\nInvalid detector object (ebs_FloatObj)" ),
	           std::string::npos );
}

namespace
{
	using namespace vbf_local_scene;

	/** the planted scene with the face graph at rest */
	epi_CommonDCR sceneFrame( const eim_ByteImage& imageA )
	{
		epi_CommonDCR cL;
		eim_ByteImage( imageA ) >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, graphOf() );
		cL.approved( true );
		return cL;
	}

	/** a local scan detector whose first missingA nodes carry patterns from another image */
	vbf_LocalScanDetector sceneDetector( const eim_ByteImage& imageA, int32 missingA )
	{
		const vbf_BitParam paramL( 1, 0 );
		const ebs_ObjectArr rightL = featuresAt( boxBits( imageA, paramL ), kShifts );
		// These features come from an image planted with 99 as last argument, whereas the tests
		// search one planted with 11. Such a pattern is not expected to be found there.
		const ebs_ObjectArr wrongL = featuresAt( boxBits( vbf_fixtures::planted( 90, 80, -1, 0, 99 ), paramL ), kShifts );
		ebs_ObjectArr featuresL;
		// With missingA = 1 node 0 gets the foreign pattern and nodes 1 and 2 the right ones. With
		// 0 all three can be found, with 3 none.
		for( int32 iL = 0; iL < 3; iL++ ) featuresL.append() = ( iL < missingA ? wrongL : rightL ).object( iL );
		vbf_LocalScanDetector dL;
		describe( dL, featuresL, paramL );
		return dL;
	}

	// Compares nodes from fromA onwards with their rest position plus the planted shift. With
	// fromA = 3 the loop does nothing and only the node count is checked.
	void expectAtShifts( const egp_SpatialGraph& gA, int32 fromA )
	{
		ASSERT_EQ( gA.nodeCount(), 3 );
		for( int32 iL = fromA; iL < 3; iL++ )
		{
			EXPECT_NEAR( gA.node( iL ).posE.x, kNodes[ iL ][ 0 ] + float( kShifts[ iL ][ 0 ] ), 1e-3f ) << iL;
			EXPECT_NEAR( gA.node( iL ).posE.y, kNodes[ iL ][ 1 ] + float( kShifts[ iL ][ 1 ] ), 1e-3f ) << iL;
		}
	}
}

TEST_F( LandmarkerTest, BitFeatureLandmarkerMovesTheGraphOntoTheFoundLandmarks )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 90, 80, -1, 0, 11 );
	// The three detectors find 3, 2 and 0 of the 3 nodes, which gives the confidences 1, 2/3 and 0
	// used below. The list of the first and the last is expected at (1 + 0) / 2 = 0.5.
	const vbf_LocalScanDetector allL = sceneDetector( imgL, 0 ), oneLostL = sceneDetector( imgL, 1 ), noneL = sceneDetector( imgL, 3 );

	// the detector that finds nothing leaves the graph where the other put it
	ebs_ObjectList bothL;
	bothL.append( allL );
	bothL.append( noneL );
	const struct Case
	{
		const char* what;
		ebs_ObjectRef detector;
		float confidence;
		// Index of the first node expected at its shifted place. The nodes before it are not
		// compared, except for 3, where the whole graph must still be at rest.
		int32 firstMoved;
	} casesL[] = {
		{ "single detector", ebs_ObjectRef( allL ), 1.0f, 0 },
		{ "one node lost", ebs_ObjectRef( oneLostL ), 2.0f / 3.0f, 1 },
		{ "list: mean of the confidences", ebs_ObjectRef( bothL ), 0.5f, 0 },
		{ "empty list", ebs_ObjectRef( ebs_ObjectList() ), 0.0f, 3 },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.what );
		vfr_VbfLandmarker mL;
		mL.processApprovedOnlyE = false;
		mL.detectorE = cL.detector;
		epi_CommonDCR inL = sceneFrame( imgL );
		// As with the other landmarker, an unapproved carrier must come out approved. Here this
		// holds even for the empty list, whose confidence is 0.
		inL.approved( false );
		inL.set( epi_TOOLKIT_GRAPH, rft_graph( { { 42, { 1, 2 } } } ) );
		const epi_CommonDCR outL = mL.in( inL ).out();
		EXPECT_TRUE( outL.approved() );
		EXPECT_NEAR( outL.confidence(), cL.confidence, 1e-6f );
		const egp_SpatialGraph& gL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		expectAtShifts( gL, cL.firstMoved );
		if( cL.firstMoved == 3 )
		{
			for( int32 iL = 0; iL < 3; iL++ ) EXPECT_TRUE( gL.node( iL ).posE == graphOf().node( iL ).posE ) << iL;
		}
		// without a layout graph an earlier toolkit graph stays
		EXPECT_EQ( outL.spatialGraph( epi_TOOLKIT_GRAPH ).node( 0 ).idE, 42 );
	}

	// the layout warped onto the refined nodes; its own node follows
	vfr_VbfLandmarker mL;
	mL.detectorE = allL;
	mL.sdkGraphE = layout();
	const epi_CommonDCR outL = mL.in( sceneFrame( imgL ) ).out();
	const egp_SpatialGraph& gL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	const egp_SpatialGraph& tL = outL.spatialGraph( epi_TOOLKIT_GRAPH );
	ASSERT_NO_FATAL_FAILURE( expectLayoutOnFace( tL, gL ) );
	EXPECT_EQ( tL.node( 3 ).idE, 9 );
	// Node 9 has x = 2 in the layout, between nodes 0 and 1 at x = 0 and 20. After the warp it
	// must still lie between the two refined nodes.
	EXPECT_GT( tL.node( 3 ).posE.x, gL.node( 0 ).posE.x );
	EXPECT_LT( tL.node( 3 ).posE.x, gL.node( 1 ).posE.x );
	// the layout itself is untouched
	EXPECT_TRUE( static_cast< const egp_SpatialGraph& >( *mL.sdkGraphE.ptr() ).node( 1 ).posE == ets_Float3DVec( 20, 0, 0 ) );
}

TEST_F( LandmarkerTest, BitFeatureLandmarkerRefusalsAndStreamForms )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 90, 80, -1, 0, 11 );
	const std::string leadL = "In module 'vfr_VbfLandmarker':\n-> ert_Error void vfr_VbfLandmarker::inProcess() const:\n";
	ebs_ObjectList mixedL;
	// The usable detector stands first on purpose. If members were checked one by one while
	// running, it would already have moved the graph before the second was refused.
	mixedL.append( sceneDetector( imgL, 0 ) );
	mixedL.append( ebs_FloatObj( 1.0f ) );
	const struct Case
	{
		ebs_ObjectRef detector;
		const char* message;
	} casesL[] = {
		{ ebs_ObjectRef(), "detector is missing" },
		{ ebs_ObjectRef( ebs_IntObj( 3 ) ), "Incorrect detector attached 'ebs_IntObj'" },
		{ ebs_ObjectRef( eit_FakeLocalDetector( 0.5f, 1, 0 ) ), "Incorrect detector attached 'eit_FakeLocalDetector'" },
		// refused before any member ran
		{ ebs_ObjectRef( mixedL ), "Incorrect detector attached 'ebs_FloatObj'" },
	};
	for( const Case& cL : casesL )
	{
		vfr_VbfLandmarker mL;
		mL.detectorE = cL.detector;
		epi_CommonDCR inL = sceneFrame( imgL );
		const std::string errL = errorOf( [ & ] { mL.in( inL ); } );
		EXPECT_NE( errL.find( leadL + cL.message ), std::string::npos ) << errL;
		// The input's node 0 must still be at rest after the refusal, so an error leaves no
		// half-refined graph on the carrier.
		EXPECT_TRUE( inL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).node( 0 ).posE == graphOf().node( 0 ).posE ) << cL.message;
	}
	vfr_VdeLandmarker otherL;
	vfr_VbfLandmarker mL;
	// The cast to ebs_Object selects the assignment that takes any object and tests its class at
	// run time. Without it the compiler would judge the two unrelated types itself.
	EXPECT_NE( errorOf( [ & ] { mL = static_cast< const ebs_Object& >( otherL ); } ).find( "cannot convert class 'vfr_VdeLandmarker&' into 'vfr_VbfLandmarker&'" ),
	           std::string::npos );

	ebs_ObjectList listL;
	listL.append( sceneDetector( imgL, 0 ) );
	listL.append( sceneDetector( imgL, 3 ) );
	mL.detectorE = listL;
	mL.sdkGraphE = layout();
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mL, tL );
		const vfr_VbfLandmarker backL = fromData< vfr_VbfLandmarker >( dataL, tL );
		EXPECT_EQ( toText( backL, tL ), dataL );
		// the read module does what the written one does
		const epi_CommonDCR outL = backL.in( sceneFrame( imgL ) ).out();
		// The read list must again hold one detector that finds everything and one that finds
		// nothing: (1 + 0) / 2 = 0.5.
		EXPECT_NEAR( outL.confidence(), 0.5f, 1e-6f );
		EXPECT_EQ( outL.spatialGraph( epi_TOOLKIT_GRAPH ).nodeCount(), 4 );
	}
	EXPECT_NE( toText( mL ).find( "vfr_VbfLandmarker" ), std::string::npos );
	EXPECT_NE( toText( mL ).find( "sdk graph =" ), std::string::npos );
	// the factory makes it
	const ebs_ObjectPtr madeL( ert_handOver( vfr_create( vfr_VbfLandmarker_ID ) ) );
	EXPECT_EQ( madeL->classId().idE, vfr_VbfLandmarker_ID );
}
