// The revisors, tracks and trackers of the tracking library over a scripted detector, flow
// and revisor.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "detect_fakes.h"
#include "egp_Alignment.h"
#include "eim_ByteImage.h"
#include "esm_MemStream.h"
#include "tracking_fakes.h"
#include "vision_test_util.h"
#include "vtr_Filter.h"
#include "vtr_Init.h"
#include "vtr_ScalarFilter.h"
#include "vtr_Track.h"
#include "vtr_Tracker.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	// gtest builds a new fixture for each test, so no tracker, script or image carries over from
	// one test to the next.
	class Tracking : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// SetUp runs before each test, so both init functions are called many times in one
			// process and have to bear that.
			efg_init();
			eit_init();
		}

		// No test writes pixels into this image. The expected numbers come from the scripted
		// detections and from the fields set on the fakes.
		eim_ByteImage imageE = eim_ByteImage( 64, 64, false );
	};

	// The list order is kept, and tests rely on it: ties go to the earlier detection and new
	// tracks are numbered in this order. An empty list stands for a run that finds nothing.
	vde_DetInfoArr dets( std::initializer_list< vde_DetInfo > listA )
	{
		vde_DetInfoArr aL;
		for( const vde_DetInfo& dL : listA ) aL.append( dL );
		return aL;
	}

	// The cast is unchecked, so refA must be filled and really hold a T. The result is writable
	// even through a const ref, which is how tests change a fake after it was put in place. It
	// must not be used once the ref is given another object.
	template< class T > T& held( const ebs_ObjectRef& refA ) { return static_cast< T& >( *refA.ptr() ); }

	/** the node 0 position of a graph */
	ets_Float2DVec corner( const egp_SpatialGraph& gA ) { return ets_Float2DVec( gA.node( 0 ).posE.x, gA.node( 0 ).posE.y ); }

	/** a standard track over the fake flow and revisor */
	vtr_StdTrack track( float simLowA = 0.9f, float simHighA = 0.9f, float revisionA = 1.0f )
	{
		// Equal range ends leave one possible value for the threshold and one for the interval, so
		// the numbers expected below do not depend on where in its range a track picks.
		vtr_StdTrack tL;
		tL.revisorE = efg_Revisor();
		tL.flowE = efg_Flow();
		tL.graphSimThrE = vtr_Range( simLowA, simHighA );
		tL.revisionIntervalE = vtr_Range( revisionA, revisionA );
		return tL;
	}

	// The objects in the refs outlive this function's locals, so a test reaches the detector and
	// the prototype through held() and not through variables of its own.
	vtr_MultiTracker multiTracker( std::vector< vde_DetInfoArr > scriptA )
	{
		vtr_MultiTracker mL;
		eit_FakeDetector dL;
		dL.runScriptsE = std::move( scriptA );
		mL.detectorE = dL;
		mL.trackE = track();
		mL.matchThrE = 0.5f;
		mL.identityThrE = 0.9f;
		// Both ends are 0.1 s, so the time to the next detection is the same at every quality.
		mL.detectionIntervalE = vtr_Range( 0.1f, 0.1f );
		return mL;
	}

	std::vector< int32 > ids( const vde_TrackInfoArr& aA )
	{
		// The ids stay in the order of the report, so comparing with a literal vector checks order
		// and count as well as the values.
		std::vector< int32 > idsL;
		for( int32 iL = 0; iL < aA.size(); iL++ ) idsL.push_back( aA[ iL ].idE );
		return idsL;
	}
}

TEST_F( Tracking, EveryCreatableClassComesFromTheFactory )
{
	const std::vector< std::pair< uint32, const char* > > casesL = {
		{ 0x429003, "vtr_StdTracker" }, { 0x429005, "vtr_KalmanScalarFilter" }, { 0x429006, "vtr_RigidFilter" }, { 0x429007, "vtr_GaborFlow" },
		{ 0x42900A, "vtr_ScanRevisor" }, { 0x42900B, "vtr_Range" }, { 0x42900D, "vtr_MultiTracker" }, { 0x42900E, "vtr_StdTrack" },
		{ 0x42900F, "vtr_RigidPlanarFilter" } };
	for( const auto& cL : casesL )
	{
		// The ref is built from the class id alone, so this goes through the factory. Reading the
		// name back from the object shows that the id leads to the right class and not merely to
		// some object.
		ebs_ObjectRef rL( ebs_classId( cL.first ) );
		ASSERT_FALSE( rL.isEmpty() ) << cL.second;
		EXPECT_STREQ( rL->classId().nameE, cL.second );
	}
	// These ids must be refused with an exception. The delete matters only if vtr_create returns
	// after all, and then keeps the object from leaking.
	for( uint32 idL : { 0x429001u, 0x429009u, 0x42900Cu } )
		EXPECT_NE( errorOf( [ & ] { delete vtr_create( idL ); } ).find( "is disabled or not implemented" ), std::string::npos ) << idL;
}

// ---------------------------------------------------------------- scan revisor

TEST_F( Tracking, ScanRevisorScansAtTheGraphsSizeAndPose )
{
	// The scan window is derived from the incoming graph: the distance between nodes 0 and 1 gives
	// the size, and the graph's pose gives the middle of the roll and pan intervals.
	vtr_ScanRevisor rL;
	rL.refDistanceE.set( 0, 1, 0.0f );
	rL.sizeRatioE = 4.0f;
	rL.rollRangeE = 20.0f;
	rL.panRangeE = 30.0f;
	eit_FakeDetector dL;
	// One entry is used up per process call that reaches the detector. The first holds a tie at
	// 0.7, the second is empty, and the third has only a negative confidence.
	dL.runScriptsE = { dets( { efg_det( 5, 5, 1, 0.2f ), efg_det( 9, 7, 2, 0.7f ), efg_det( 1, 1, 1, 0.7f ) } ), dets( {} ), dets( { efg_det( 0, 0, 1, -0.5f ) } ) };
	egp_SpatialGraph inL = efg_graph( 10, 10, 2 ); // nodes 0 and 1 are 48 pixels apart
	// As the expected values below show, the 10 is the pan and the 5 is the roll of this pose.
	inL.principalMatE = vde_poseMat( ets_Float3DVec( 0, 10, 5 ), 1 );
	egp_SpatialGraph outL;
	// This call comes before setDetector on purpose. It fails before any script entry is used, so
	// the next call still sees the first entry.
	EXPECT_EQ( errorOf( [ & ] { rL.process( imageE, inL, outL ); } ),
	           "ert_Error float vtr_ScanRevisor::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const:\nno detector specified" );
	EXPECT_TRUE( rL.usesDetector() );
	// The revisor works on this very object, not on a copy: the calls logged in dL are read back
	// below. dL therefore has to live as long as the revisor uses it.
	rL.setDetector( &dL );
	EXPECT_EQ( rL.detector(), &dL );

	// the strongest detection, the first on ties
	EXPECT_FLOAT_EQ( rL.process( imageE, inL, outL ), 0.7f );
	// The graph at ( 9, 7 ) with scale 2 won over the one at ( 1, 1 ), which has the same
	// confidence but comes later.
	EXPECT_FLOAT_EQ( egp_sim( outL, efg_graph( 9, 7, 2 ) ), 1.0f );
	// The limits lie a factor of 2 to either side of the distance 48, which makes them 96 / 24 = 4
	// apart, the size ratio.
	EXPECT_EQ( dL.last( "range" ), ( std::vector< float >{ 24.0f, 96.0f } ) );
	ASSERT_EQ( dL.last( "roll" ).size(), 2u );
	// Angles are passed as start and extent. Roll 5 with a range of 20 starts at 5 - 10 = -5 and
	// spans 20, so it ends at 15. Pan 10 with a range of 30 starts at 10 - 15 = -5.
	EXPECT_NEAR( dL.last( "roll" )[ 0 ], 5.0f - 10.0f, 1e-3 );
	EXPECT_FLOAT_EQ( dL.last( "roll" )[ 1 ], 20.0f );
	EXPECT_NEAR( dL.last( "pan" )[ 0 ], 10.0f - 15.0f, 1e-3 );
	// Tilt and sensitivity were left at their defaults, and the empty logs show that the
	// detector's own settings were not touched for them.
	EXPECT_TRUE( dL.last( "tilt" ).empty() );
	EXPECT_TRUE( dL.last( "sensitivity" ).empty() );
	// nothing found, then a rejected first detection
	EXPECT_EQ( rL.process( imageE, inL, outL ), 0.0f );
	// A best confidence below zero is reported as -1, not as the detection's own -0.5. It thus
	// differs from the 0 that stands for nothing found.
	EXPECT_EQ( rL.process( imageE, inL, outL ), -1.0f );

	// the default ratio of 0 and a graph without the reference nodes are refused
	rL.sizeRatioE = 0.0f;
	EXPECT_NE( errorOf( [ & ] { rL.process( imageE, inL, outL ); } ).find( "size ratio (0) must be greater than 0" ), std::string::npos );
	rL.sizeRatioE = 4.0f;
	// The ratio is valid again, so only the distance can be refused now. The graph has no node 7,
	// and its distance to node 0 comes out as -1.
	rL.refDistanceE.set( 0, 7, 0.0f );
	EXPECT_NE( errorOf( [ & ] { rL.process( imageE, inL, outL ); } ).find( "reference distance of the graph (-1) is not positive" ), std::string::npos );
}

TEST_F( Tracking, ScanRevisorStreamsAndReadsItsFirstVersion )
{
	vtr_ScanRevisor rL;
	rL.refDistanceE.set( 2, 3, 40.0f );
	rL.sizeRatioE = 2.0f;
	rL.rollRangeE = 10.0f;
	rL.panRangeE = 20.0f;
	rL.sensitivityE = 0.5f;
	// The setter overwrites the 0.5 from the line above, so reading back 0.25 shows that it
	// changes the field that is streamed.
	EXPECT_TRUE( rL.setSensitivity( 0.25f ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// The values have exact binary forms, so they can be compared without a tolerance after
		// the text form too.
		const vtr_ScanRevisor backL = fromData< vtr_ScanRevisor >( toText( rL, typeL ), typeL );
		EXPECT_EQ( backL.refDistanceE.id2E, 3 );
		EXPECT_EQ( backL.refDistanceE.valueE, 40.0f );
		EXPECT_EQ( backL.sizeRatioE, 2.0f );
		EXPECT_EQ( backL.panRangeE, 20.0f );
		EXPECT_EQ( backL.sensitivityE, 0.25f );
	}
	const std::string textL = toText( rL );
	EXPECT_NE( textL.find( "size ratio =   2\n" ), std::string::npos ) << textL;
	// the first version has no reference distance
	std::string oldL = textL;
	// An older stream is made from the current text: the version number is lowered, and the entry
	// that version did not have is cut out up to the start of the next one.
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	const size_t fromL = oldL.find( "ref distance =" ), toL = oldL.find( "size ratio =" );
	oldL.erase( fromL, toL - fromL );
	const vtr_ScanRevisor oldRevisorL = fromData< vtr_ScanRevisor >( oldL );
	// Without the entry the reader falls back to nodes 0 and 1 and a value of 0, while the fields
	// after the gap are still read in step.
	EXPECT_EQ( oldRevisorL.refDistanceE.id1E, 0 );
	EXPECT_EQ( oldRevisorL.refDistanceE.id2E, 1 );
	EXPECT_EQ( oldRevisorL.refDistanceE.valueE, 0.0f );
	EXPECT_EQ( oldRevisorL.sizeRatioE, 2.0f );
	// The cast picks the assignment that takes any ebs_Object and checks the class at run time.
	// Its message names the source class first and then the target.
	EXPECT_EQ( errorOf( [] { vtr_ScanRevisor sL; sL = static_cast< const ebs_Object& >( vtr_Range() ); } ),
	           "ert_Error ebs_Object& vtr_ScanRevisor::operator=( const ebs_Object& objectA ) : cannot convert class 'vtr_Range&' into 'vtr_ScanRevisor&'" );
}

// ---------------------------------------------------------------- tracks

TEST_F( Tracking, TrackBaseRefusesWhatItDoesNotImplement )
{
	efg_BareTrack bL;
	EXPECT_EQ( errorOf( [ & ] { bL.confidence(); } ), "ert_Error float vtr_Track::confidence() const:\nfunction is not implemented in vtr_Track" );
	EXPECT_NE( errorOf( [ & ] { bL.process( imageE, 0.0 ); } ).find( "function is not implemented in vtr_Track" ), std::string::npos );
	// This one has a harmless default in the base class: an exception here, outside errorOf, would
	// fail the test.
	bL.attachSharedData( nullptr );
}

TEST_F( Tracking, TrackFollowsItsFlowUntilTheRevisionIsDue )
{
	// The interval is 1 s. The flow adds 2 pixels a frame and the revisor 50, so the corner's x
	// tells which of the two moved the graph.
	vtr_StdTrack tL = track( 0.9f, 0.9f, 1.0f );
	held< efg_Flow >( tL.flowE ).dxE = 2.0f;
	held< efg_Revisor >( tL.revisorE ).dxE = 50.0f;
	held< efg_Revisor >( tL.revisorE ).confE = 0.8f;
	eit_FakeDetector dL;
	// The detector pointer arrives with init, so process is refused until init has run.
	EXPECT_EQ( errorOf( [ & ] { tL.process( imageE, 0.0 ); } ), "ert_Error float vtr_StdTrack::process( const eim_Image& imageA, double timeA ):\nno detector pointer set" );
	// The start values are confidence 0.5, time 0 and id 7. init also hands the detector on to the
	// revisor and starts the flow once.
	tL.init( &dL, imageE, efg_graph( 10, 10, 1 ), 0.5f, 0.0, 7 );
	EXPECT_EQ( held< efg_Revisor >( tL.revisorE ).detectorPtrE, &dL );
	EXPECT_EQ( held< efg_Flow >( tL.flowE ).initsE, 1 );
	// the flow's confidence times the detection's
	EXPECT_FLOAT_EQ( tL.process( imageE, 0.5 ), 0.5f );
	EXPECT_FLOAT_EQ( corner( tL.graph() ).x, 12.0f );
	// Exactly 1.0 s has passed, which is not yet more than the interval, so the flow alone moves
	// the corner, from 12 to 14.
	EXPECT_FLOAT_EQ( tL.process( imageE, 1.0 ), 0.5f );
	EXPECT_EQ( held< efg_Revisor >( tL.revisorE ).callsE, 0 );
	// past the interval the revisor re-measures; its far graph is adopted and the flow restarts
	EXPECT_FLOAT_EQ( tL.process( imageE, 1.5 ), 0.8f );
	EXPECT_EQ( held< efg_Revisor >( tL.revisorE ).callsE, 1 );
	// The flow first moves the corner from 14 to 16, and the revisor adds its 50 to that. The
	// confidence is now the revisor's 0.8 and is not multiplied by the old 0.5.
	EXPECT_FLOAT_EQ( corner( tL.graph() ).x, 66.0f );
	EXPECT_EQ( held< efg_Flow >( tL.flowE ).initsE, 2 );
	const vde_TrackInfo infoL = tL.trackInfo();
	EXPECT_EQ( infoL.idE, 7 );
	EXPECT_FLOAT_EQ( infoL.confE, 0.8f );
	// a failing flow sends the track to the revisor at once
	held< efg_Flow >( tL.flowE ).confsE = { -1.0f };
	held< efg_Revisor >( tL.revisorE ).confE = -1.0f;
	// Only 0.1 s has passed since the revision at 1.5, so it is the flow's failure and not the
	// clock that calls the revisor. As the revisor fails too, the track reports -1.
	EXPECT_EQ( tL.process( imageE, 1.6 ), -1.0f );
	EXPECT_EQ( held< efg_Revisor >( tL.revisorE ).callsE, 2 );
	// without a revisor a track cannot start
	vtr_StdTrack bareL;
	EXPECT_EQ( errorOf( [ & ] { bareL.init( &dL, imageE, efg_graph( 0, 0, 1 ), 1.0f, 0.0, 0 ); } ),
	           "ert_Error void vtr_StdTrack::init( vde_Detector* detectorPtrA, const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA, int32 idA ):\nno revisor\n" );
}

TEST_F( Tracking, InjectionReanchorsOnlyADifferentOrFailingTrack )
{
	// The interval of 10 s is longer than this test runs, so no revision can get in between. What
	// changes the track is inject alone.
	vtr_StdTrack tL = track( 0.8f, 0.8f, 10.0f );
	eit_FakeDetector dL;
	tL.init( &dL, imageE, efg_graph( 10, 10, 1 ), 0.9f, 0.0, 0 );
	// a detection of the same place leaves the track alone, its revision time too
	tL.inject( imageE, efg_graph( 10.5f, 10, 1 ), 0.3f, 5.0 );
	// A shift of half a pixel stays above the similarity threshold of 0.8. The confidence of 0.3,
	// the graph and the time 5.0 are then all ignored.
	EXPECT_FLOAT_EQ( tL.confidence(), 0.9f );
	EXPECT_FLOAT_EQ( corner( tL.graph() ).x, 10.0f );
	EXPECT_EQ( tL.lastRevisionTimeE, 0.0 );
	// a far one re-anchors it
	tL.inject( imageE, efg_graph( 40, 10, 1 ), 0.3f, 5.0 );
	// The new confidence is taken although it is lower than the old 0.9, since it belongs to the
	// place the track stands at now. The flow has to start again from there.
	EXPECT_FLOAT_EQ( tL.confidence(), 0.3f );
	EXPECT_FLOAT_EQ( corner( tL.graph() ).x, 40.0f );
	EXPECT_EQ( tL.lastRevisionTimeE, 5.0 );
	EXPECT_EQ( held< efg_Flow >( tL.flowE ).initsE, 2 );
	// a failing track takes even a close detection
	tL.confE = -1.0f;
	// The shift is half a pixel, as in the first injection, but a negative confidence makes the
	// track take the detection whatever the similarity.
	tL.inject( imageE, efg_graph( 40.5f, 10, 1 ), 0.6f, 6.0 );
	EXPECT_FLOAT_EQ( tL.confidence(), 0.6f );
}

TEST_F( Tracking, AFilteredGraphTooFarFromTheMeasurementIsDiscarded )
{
	// a filter whose reference graph is another face: its output never resembles the track's
	vtr_StdTrack tL = track( 0.95f, 0.95f, 10.0f );
	vtr_RigidPlanarFilter fL;
	fL.refGraphE = efg_graph( 0, 0, 1 );
	// Only the x filter is replaced, since the flow moves the graph along x alone. Each part is
	// complete before it goes into the next, so the nested refs receive configured objects.
	vtr_KalmanScalarFilter kL;
	kL.pInitE = ets_Float3DVec( 1, 1, 1 );
	kL.qE = ets_Float3DVec( 0, 0, 0 );
	kL.rE = 1e6f;
	fL.xFilterE = kL;
	tL.filterE = fL;
	held< efg_Flow >( tL.flowE ).dxE = 10.0f;
	eit_FakeDetector dL;
	tL.init( &dL, imageE, efg_graph( 10, 10, 1 ), 1.0f, 0.0, 0 );
	// The flow carries the corner from 10 to 20 and then to 30, in steps too large for the slow x
	// filter to follow.
	tL.process( imageE, 0.1 );
	tL.process( imageE, 0.2 );
	// the filter lags the jumps, so its graph is dropped and the measured one kept
	EXPECT_FLOAT_EQ( corner( tL.graph() ).x, 30.0f );
	// a still face passes through the filter
	held< efg_Flow >( tL.flowE ).dxE = 0.0f;
	tL.process( imageE, 0.3 );
	tL.process( imageE, 0.4 );
	// The measured corner now stays at 30, so the reported graph has to lie within half a pixel of
	// it.
	EXPECT_NEAR( corner( tL.graph() ).x, 30.0f, 0.5f );
}

TEST_F( Tracking, TrackStreamsAndPassesItsSmoothnessToItsFilter )
{
	// The ends differ here, so a reader that swapped or merged minimum and maximum would show up.
	vtr_StdTrack tL = track( 0.2f, 0.7f, 0.5f );
	tL.filterE = vtr_RigidPlanarFilter();
	tL.qualityE = 0.25f;
	// Setting the field does not touch the filter attached above. The filter read back below has
	// the value because it is handed on while streaming.
	tL.smoothnessE = 0.75f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vtr_StdTrack backL = fromData< vtr_StdTrack >( toText( tL, typeL ), typeL );
		EXPECT_EQ( backL.qualityE, 0.25f );
		EXPECT_EQ( backL.graphSimThrE.maxE, 0.7f );
		EXPECT_EQ( held< vtr_RigidPlanarFilter >( backL.filterE ).smoothnessE, 0.75f );
		EXPECT_STREQ( backL.flowE->classId().nameE, "efg_Flow" );
	}
	EXPECT_NE( toText( tL ).find( "graph sim thr =     " ), std::string::npos );
	// Unlike the bare field, this call reaches the attached filter at once.
	tL.smoothness( 0.5f );
	EXPECT_EQ( held< vtr_RigidPlanarFilter >( tL.filterE ).smoothnessE, 0.5f );
	ebs_Object dataL;
	// The revisor gets the pointer itself. Nobody takes ownership: dataL is a local variable.
	tL.attachSharedData( &dataL );
	EXPECT_EQ( held< efg_Revisor >( tL.revisorE ).sharedE, &dataL );
}

// ---------------------------------------------------------------- single-face tracker

TEST_F( Tracking, SingleFaceTrackerReportsItsFaceAsIdZeroAndNothingWhenLost )
{
	vtr_StdTracker sL;
	vde_TrackInfoArr outL;
	// A tracker without a detector reports no faces instead of throwing.
	EXPECT_EQ( sL.process( imageE, -1.0, outL ), 0 );
	eit_FakeDetector dL;
	dL.runScriptsE = { dets( { efg_det( 10, 10, 1, 0.4f ), efg_det( 30, 10, 1, 0.9f ) } ), dets( {} ) };
	sL.detectorE = dL;
	sL.flowE = efg_Flow();
	sL.revisorE = efg_Revisor();
	sL.graphSimThrE = vtr_Range( 0.9f, 0.9f );
	// With quality 1 the interval is 0.05 s. The frame after a detection is 1/30 = 0.033 s later
	// and not due, the second is 0.067 s later and due.
	sL.detectionIntervalE = vtr_Range( 0.05f, 10.0f );
	sL.revisionIntervalE = vtr_Range( 10.0f, 10.0f );
	sL.scaleRangeE = vtr_Range( 20.0f, 80.0f );
	sL.rollRangeE = vtr_Range( -15.0f, 15.0f );
	sL.sensitivityE = 0.5f;
	sL.sensitivityOffsetE = 0.25f;
	held< efg_Flow >( sL.flowE ).dxE = 1.0f;
	// The reference stays valid until detectorE is given another object near the end of the test,
	// and it is not used after that.
	const eit_FakeDetector& heldL = held< eit_FakeDetector >( sL.detectorE );

	// the strongest detection becomes the face
	EXPECT_EQ( sL.process( imageE, -1.0, outL ), 1 );
	ASSERT_EQ( outL.size(), 1 );
	EXPECT_EQ( outL[ 0 ].idE, 0 );
	EXPECT_FLOAT_EQ( outL[ 0 ].confE, 0.9f );
	EXPECT_FLOAT_EQ( corner( outL[ 0 ].graphE ).x, 30.0f );
	EXPECT_EQ( heldL.last( "range" ), ( std::vector< float >{ 20.0f, 80.0f } ) );
	// The tracker keeps roll as minimum and maximum, but the detector takes start and extent: -15
	// to 15 becomes -15 and 30. The scale range goes through as it is.
	EXPECT_EQ( heldL.last( "roll" ), ( std::vector< float >{ -15.0f, 30.0f } ) );
	// The offset is added to the sensitivity: 0.5 + 0.25 = 0.75.
	EXPECT_EQ( heldL.last( "sensitivity" ), ( std::vector< float >{ 0.75f } ) );
	// quality 1: the detection interval's minimum; one frame (1/30 s) later no detection is due
	sL.process( imageE, -1.0, outL );
	EXPECT_EQ( heldL.runsE, 1 );
	EXPECT_FLOAT_EQ( corner( outL[ 0 ].graphE ).x, 31.0f );
	// Three negative stamps have been passed so far, yet the clock stands at two steps of 1/30 s.
	EXPECT_NEAR( sL.currentTimeE, 2.0 / 30.0, 1e-9 );
	// the next detection finds nothing: the face is lost, and while it is lost every call detects
	EXPECT_EQ( sL.process( imageE, -1.0, outL ), 0 );
	EXPECT_EQ( outL.size(), 0 );
	EXPECT_EQ( sL.confE, 0.0 );
	EXPECT_EQ( heldL.runsE, 2 );
	EXPECT_EQ( sL.process( imageE, -1.0, outL ), 0 );
	// This run is past the end of the script and still finds nothing, so the fake goes on with its
	// last entry.
	EXPECT_EQ( heldL.runsE, 3 );
	// with quality 0 the detection interval's maximum (10 s) applies
	sL.reset();
	EXPECT_TRUE( sL.setQuality( 0.0f ) );
	// Setting the run count back also rewinds the script, so the next detection finds the faces
	// again. The field can be written through a const reference because the fake declares it
	// mutable.
	heldL.runsE = 0;
	EXPECT_EQ( sL.process( imageE, 0.0, outL ), 1 );
	// All three stamps lie within 10 s of the detection at 0.0, so the flow alone carries the
	// face. At 10.5 the detector runs again, meets the empty entry, and the face is lost.
	for( double tL : { 1.0, 5.0, 9.5 } ) EXPECT_EQ( sL.process( imageE, tL, outL ), 1 );
	EXPECT_EQ( heldL.runsE, 1 );
	EXPECT_EQ( sL.process( imageE, 10.5, outL ), 0 );
	EXPECT_EQ( heldL.runsE, 2 );

	EXPECT_EQ( errorOf( [ & ] { sL.setQuality( 1.5f ); } ), "ert_Error bool vtr_StdTracker::setQuality( float qualityA ):\nquality out of range (allowed range is 0.0 ... 1.0)" );
	// The refused value left the old quality in place.
	EXPECT_EQ( sL.qualityE, 0.0f );
	// The false does not mean that the call had no effect: the value is stored all the same.
	EXPECT_FALSE( sL.setSmoothness( 0.5f ) );
	EXPECT_EQ( sL.smoothnessE, 0.5f );
	// The ref takes an object of any class, so a wrong one is noticed only when process needs a
	// detector.
	sL.detectorE = vtr_Range();
	EXPECT_EQ( errorOf( [ & ] { sL.process( imageE, 0.0, outL ); } ),
	           "ert_Error int32 vtr_StdTracker::process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const:\nwrong detector (vtr_Range) attached" );
}

TEST_F( Tracking, SingleFaceTrackerStreamsWithAndWithoutItsRegion )
{
	vtr_StdTracker sL;
	sL.detectorE = eit_FakeDetector();
	sL.filterE = vtr_RigidPlanarFilter();
	sL.regionE.set( 1, 2, 30, 40 );
	sL.tiltRangeE = vtr_Range( -5.0f, 5.0f );
	sL.sensitivityOffsetE = 0.125f;
	sL.smoothnessE = 0.375f;
	sL.frameRateE = 25.0f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vtr_StdTracker backL = fromData< vtr_StdTracker >( toText( sL, typeL ), typeL );
		// A maximum of 40 and not 42 shows that the last two numbers are the far corner and not a
		// width and height.
		EXPECT_EQ( backL.regionE.vecMax.y, 40 );
		EXPECT_EQ( backL.tiltRangeE.minE, -5.0f );
		EXPECT_EQ( backL.sensitivityOffsetE, 0.125f );
		EXPECT_EQ( backL.frameRateE, 25.0f );
		EXPECT_EQ( held< vtr_RigidPlanarFilter >( backL.filterE ).smoothnessE, 0.375f );
	}
	std::string textL = toText( sL );
	EXPECT_NE( textL.find( "detector sensitivity offset = 0.125\n" ), std::string::npos ) << textL;
	// The region entry is optional in the text. Cutting it out leaves the region at zero, and the
	// scale range that follows is read as usual.
	const size_t fromL = textL.find( "region =" ), toL = textL.find( "scale range =" );
	textL.erase( fromL, toL - fromL );
	EXPECT_EQ( fromData< vtr_StdTracker >( textL ).regionE.vecMax.y, 0 );
}

// ---------------------------------------------------------------- multi-face tracker

TEST_F( Tracking, MultiTrackerNumbersNewFacesAndKeepsTheirIds )
{
	vtr_MultiTracker mL = multiTracker( { dets( { efg_det( 0, 0, 1, 0.9f ), efg_det( 40, 0, 1, 0.8f ), efg_det( 80, 0, 1, 0.7f ) } ) } );
	vde_TrackInfoArr outL;
	EXPECT_EQ( mL.process( imageE, -1.0, outL ), 3 );
	EXPECT_EQ( ids( outL ), ( std::vector< int32 >{ 0, 1, 2 } ) );
	EXPECT_FLOAT_EQ( outL[ 1 ].confE, 0.8f );
	const eit_FakeDetector& dL = held< eit_FakeDetector >( mL.detectorE );
	// negative stamps advance by 1/30 s; detection is due after 0.1 s
	for( int32 iL = 0; iL < 3; iL++ ) mL.process( imageE, -1.0, outL );
	EXPECT_EQ( dL.runsE, 1 );
	mL.process( imageE, -1.0, outL );
	EXPECT_EQ( dL.runsE, 2 );
	EXPECT_NEAR( mL.currentTimeE, 5.0 / 30.0, 1e-9 );
	EXPECT_EQ( ids( outL ), ( std::vector< int32 >{ 0, 1, 2 } ) );
	// a stamp before the current time starts over
	EXPECT_EQ( mL.process( imageE, 0.0, outL ), 3 );
	EXPECT_EQ( dL.runsE, 3 );
	EXPECT_EQ( ids( outL ), ( std::vector< int32 >{ 0, 1, 2 } ) );
}

TEST_F( Tracking, MultiTrackerMatchesDropsAndAddsTracks )
{
	// frame 1: two faces; frame 2 (detection due): the first moved a little, the second gone, a new one
	vtr_MultiTracker mL = multiTracker( { dets( { efg_det( 0, 0, 1, 0.9f ), efg_det( 40, 0, 1, 0.8f ) } ),
	                                      dets( { efg_det( 100, 0, 1, 0.6f ), efg_det( 1, 0, 1, 0.7f ) } ) } );
	vde_TrackInfoArr outL;
	mL.process( imageE, 0.0, outL );
	EXPECT_EQ( mL.process( imageE, 1.0, outL ), 2 );
	// The new face stands first in the script but is reported second, after the surviving track.
	// Id 1 went with the lost face and is not given out again, so the new one gets 2.
	EXPECT_EQ( ids( outL ), ( std::vector< int32 >{ 0, 2 } ) );
	EXPECT_FLOAT_EQ( corner( outL[ 1 ].graphE ).x, 100.0f );
	// the matched track kept its own close graph
	EXPECT_FLOAT_EQ( corner( outL[ 0 ].graphE ).x, 0.0f );
	EXPECT_EQ( mL.nextIdE, 3 );
}

TEST_F( Tracking, MultiTrackerWithoutTracksReportsRawDetections )
{
	vtr_MultiTracker mL = multiTracker( { dets( { efg_det( 5, 0, 1, -0.5f ), efg_det( 50, 0, 1, 0.5f ) } ) } );
	vde_TrackInfoArr outL;
	// The return value is not the size of the array here: 1 is returned for two entries. An id of
	// -1 marks an entry with no track behind it, so confE has to be checked for each.
	EXPECT_EQ( mL.process( imageE, -1.0, outL ), 1 );
	EXPECT_EQ( mL.trackCount(), 0 );
	ASSERT_EQ( outL.size(), 2 );
	EXPECT_EQ( ids( outL ), ( std::vector< int32 >{ -1, -1 } ) );
	EXPECT_FLOAT_EQ( outL[ 0 ].confE, -0.5f );
	EXPECT_FLOAT_EQ( corner( outL[ 1 ].graphE ).x, 50.0f );
}

TEST_F( Tracking, MultiTrackerDropsTheLaterOfTwoTracksOnOneFace )
{
	// matching needs a similarity of 0.99, so the second detection of the face makes a track of its own
	vtr_MultiTracker mL = multiTracker( { dets( { efg_det( 0, 0, 1, 0.9f ), efg_det( 0.5f, 0, 1, 0.8f ), efg_det( 60, 0, 1, 0.7f ) } ) } );
	mL.identityThrE = 0.9f;
	vde_TrackInfoArr outL;
	EXPECT_EQ( mL.process( imageE, 0.0, outL ), 2 );
	// The second track had its id before it was found to be on the same face, so dropping it
	// leaves a gap and the far face keeps 2.
	EXPECT_EQ( ids( outL ), ( std::vector< int32 >{ 0, 2 } ) );
	EXPECT_EQ( mL.trackCount(), 2 );
}

TEST_F( Tracking, BlindRegionsKeepConfidentTracksTheDetectorCannotSee )
{
	// Both rounds run the same script, in which the second frame no longer shows the first face.
	// Only the detector's blind flag differs, so it alone decides whether track 0 survives.
	for( bool blindL : { false, true } )
	{
		vtr_MultiTracker mL = multiTracker( { dets( { efg_det( 0, 0, 1, 0.9f ) } ), dets( { efg_det( 60, 0, 1, 0.8f ) } ) } );
		held< eit_FakeDetector >( mL.detectorE ).blindE = blindL;
		mL.blindRegionE = vde_BoxParam();
		vde_TrackInfoArr outL;
		mL.process( imageE, 0.0, outL );
		mL.process( imageE, 1.0, outL );
		const eit_FakeDetector& dL = held< eit_FakeDetector >( mL.detectorE );
		ASSERT_EQ( dL.blindRunsE.size(), 2u );
		// No track exists when the first detection runs, so there is no region to ask about. The
		// second run passes one, for the single track of frame 1.
		EXPECT_EQ( dL.blindRunsE[ 0 ].size(), 0u );
		if( blindL )
		{
			EXPECT_EQ( ids( outL ), ( std::vector< int32 >{ 0, 1 } ) );
			ASSERT_EQ( dL.blindRunsE[ 1 ].size(), 1u );
			EXPECT_FALSE( dL.blindRunsE[ 1 ][ 0 ].isEmpty() );
		}
		else EXPECT_EQ( ids( outL ), ( std::vector< int32 >{ 1 } ) );
	}
}

TEST_F( Tracking, MultiTrackerSettersCheckAndReachThePrototype )
{
	vtr_MultiTracker mL = multiTracker( {} );
	EXPECT_EQ( errorOf( [ & ] { mL.setQuality( 1.5f ); } ), "ert_Error bool vtr_MultiTracker::setQuality( float qualityA ):\nquality out of range (allowed range is 0.0 ... 1.0)" );
	EXPECT_EQ( mL.qualityE, 1.0f );
	EXPECT_EQ( errorOf( [ & ] { mL.setSmoothness( -0.1f ); } ),
	           "ert_Error bool vtr_MultiTracker::setSmoothness( float smoothnessA ):\nsmoothness out of range (allowed range is 0.0 ... 1.0)" );
	EXPECT_TRUE( mL.setQuality( 0.25f ) );
	EXPECT_TRUE( mL.setSmoothness( 0.75f ) );
	EXPECT_EQ( held< vtr_StdTrack >( mL.trackE ).qualityE, 0.25f );
	EXPECT_EQ( held< vtr_StdTrack >( mL.trackE ).smoothnessE, 0.75f );
	EXPECT_TRUE( mL.setRollRange( -10.0f, 30.0f ) );
	// The second argument of setRollRange is an extent: -10 + 30 = 20.
	EXPECT_EQ( mL.rollRangeE.maxE, 20.0f );
	EXPECT_TRUE( mL.setRange( 10.0f, 90.0f ) );
	// setRange, in contrast, takes the upper limit itself.
	EXPECT_EQ( mL.scaleRangeE.maxE, 90.0f );
	ebs_Object dataL;
	mL.attachSharedData( &dataL );
	EXPECT_EQ( mL.sharedDataPtrE, &dataL );
	mL.detachSharedData( &dataL );
	EXPECT_EQ( mL.sharedDataPtrE, nullptr );
	// a tracker without a prototype cannot make tracks
	mL.trackE.release();
	held< eit_FakeDetector >( mL.detectorE ).runScriptsE = { dets( { efg_det( 0, 0, 1, 0.9f ) } ) };
	vde_TrackInfoArr outL;
	EXPECT_NE( errorOf( [ & ] { mL.process( imageE, 0.0, outL ); } ).find( "no track prototype" ), std::string::npos );
}

TEST_F( Tracking, MultiTrackerStreamsAndHandsItsSettingsToThePrototype )
{
	vtr_MultiTracker mL = multiTracker( { dets( { efg_det( 0, 0, 1, 0.9f ) } ) } );
	// The fields are set directly, past the setters, so the prototype read back below can have
	// these values only through streaming.
	mL.qualityE = 0.5f;
	mL.smoothnessE = 0.25f;
	mL.regionE.set( 0, 0, 320, 240 );
	mL.blindRegionE = vde_BoxParam();
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vtr_MultiTracker backL = fromData< vtr_MultiTracker >( toText( mL, typeL ), typeL );
		EXPECT_EQ( backL.matchThrE, 0.5f );
		EXPECT_EQ( backL.regionE.vecMax.x, 320 );
		EXPECT_FALSE( backL.blindRegionE.isEmpty() );
		EXPECT_EQ( held< vtr_StdTrack >( backL.trackE ).qualityE, 0.5f );
		EXPECT_EQ( held< vtr_StdTrack >( backL.trackE ).smoothnessE, 0.25f );
	}
	EXPECT_NE( toText( mL ).find( "identity graph sim thr =      0.9\n" ), std::string::npos ) << toText( mL );
	EXPECT_EQ( errorOf( [ & ] { mL = static_cast< const ebs_Object& >( vtr_Range() ); } ),
	           "ert_Error ebs_Object& vtr_MultiTracker::operator=( const ebs_Object& objectA ) : cannot convert class 'vtr_Range&' into 'vtr_MultiTracker&'" );
}

TEST_F( Tracking, PlainSimilarityOfGraphPairs )
{
	const egp_SpatialGraph aL = efg_graph( 0, 0, 1 );
	// Equal graphs have a pair distance of 0, which leaves spread / spread = 1.
	EXPECT_FLOAT_EQ( vtr_plainSim( aL, aL ), 1.0f );
	// the same shape 10 pixels on: spread / ( 10 + spread ), the spread about the centroid (12, 8)
	const egp_SpatialGraph bL = efg_graph( 10, 0, 1 );
	// The spread is the root mean square distance of the three nodes from their centroid. Each
	// node of bL is 10 pixels from its partner, so the pair distance is 10.
	double s2L = 0.0;
	for( int32 iL = 0; iL < 3; iL++ ) s2L += std::pow( aL.node( iL ).posE.x - 12.0, 2 ) + std::pow( aL.node( iL ).posE.y - 8.0, 2 );
	const double spreadL = std::sqrt( s2L / 3.0 );
	EXPECT_NEAR( vtr_plainSim( aL, bL ), spreadL / ( 10.0 + spreadL ), 1e-5 );
	// the smaller spread counts
	const egp_SpatialGraph halfL = efg_graph( 6, 4, 0.5f );
	EXPECT_NEAR( vtr_plainSim( aL, halfL ), vtr_plainSim( halfL, aL ), 1e-6 );
	EXPECT_NEAR( vtr_plainSim( aL, halfL ), 0.5f, 1e-6 ); // pair distance and smaller spread are both half the larger spread
	// Empty graphs give 0 and not 1, so two missing graphs never count as the same face.
	EXPECT_EQ( vtr_plainSim( egp_SpatialGraph(), egp_SpatialGraph() ), 0.0f );
	egp_SpatialGraph twoL;
	for( int32 iL = 0; iL < 2; iL++ ) static_cast< egp_SpatialNode& >( twoL.addNode() ).idE = iL;
	EXPECT_EQ( errorOf( [ & ] { vtr_plainSim( aL, twoL ); } ), "ert_Error float vtr_plainSim( const egp_SpatialGraph& g1A, const egp_SpatialGraph& g2A ):\ngraphs differ in size" );
}

TEST_F( Tracking, TrackerModuleDrivesTheMultiTracker )
{
	vde_TrackerModule moduleL;
	moduleL.trackerE = multiTracker( { dets( { efg_det( 0, 0, 1, 0.9f ) } ) } );
	moduleL.allowQualityChangeE = moduleL.allowSmoothnessChangeE = true;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( typeL );
		// Writing through a ref lets the empty ref below rebuild the object, class included, from
		// the stream.
		ebs_ObjectRef( moduleL ).write( outL );
		// The input stream reads the bytes held by outL, which therefore has to stay alive beside
		// it.
		esm_InMemStream inL( outL.data(), outL.tellp(), typeL );
		ebs_ObjectRef backL;
		backL.read( inL );
		ASSERT_FALSE( backL.isEmpty() ) << typeL;
		const vtr_MultiTracker& trackerL = held< vtr_MultiTracker >( held< vde_TrackerModule >( backL ).trackerE );
		EXPECT_EQ( trackerL.identityThrE, 0.9f ) << typeL;
	}
	float qualityL = 0.25f, badL = 1.5f, smoothL = 0.5f;
	// Arguments are passed by address, so the variable must have the type that the command reads.
	moduleL.execute( "set quality", &qualityL );
	moduleL.execute( "set smoothness", &smoothL );
	const vtr_MultiTracker& trackerL = held< vtr_MultiTracker >( moduleL.trackerE );
	EXPECT_EQ( trackerL.qualityE, 0.25f );
	EXPECT_EQ( held< vtr_StdTrack >( trackerL.trackE ).smoothnessE, 0.5f );
	// The tracker's own range check is what refuses the value, and its message passes through the
	// module. trackerL refers to the live tracker, so the next line sees that 0.25 was kept.
	EXPECT_NE( errorOf( [ & ] { moduleL.execute( "set quality", &badL ); } ).find( "quality out of range (allowed range is 0.0 ... 1.0)" ), std::string::npos );
	EXPECT_EQ( trackerL.qualityE, 0.25f );
}
