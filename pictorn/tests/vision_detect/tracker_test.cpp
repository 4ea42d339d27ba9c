// The tracker module: commands, one carrier per track (accepted tracks first), time
// stamps, pose from the graph's matrix, and the stream forms.

#include <string>

#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "esm_MemStream.h"
#include "detect_fakes.h"
#include "vde_Init.h"
#include "vde_Pose.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Each test builds its own module around an eit_FakeTracker. Tests fill its scriptE with the
	// tracks it is to report, then read callsE and timesE to see what the module passed on.
	class TrackerModuleTest : public testing::Test
	{
	protected:
		void SetUp() override { eit_init(); }

		// One argument sets seven permission flags together. The fake is created here and held
		// through trackerE, so a test reaches it again with fake().
		static vde_TrackerModule module( bool allowA = true )
		{
			vde_TrackerModule mL;
			mL.trackerE = eit_FakeTracker();
			mL.allowRegionChangeE = mL.allowRollChangeE = mL.allowPanChangeE = mL.allowTiltChangeE = allowA;
			mL.allowSensitivityChangeE = mL.allowSmoothnessChangeE = mL.allowQualityChangeE = allowA;
			return mL;
		}
		// The cast is unchecked, so call this only while trackerE holds an eit_FakeTracker, as
		// after module() or after reading such a module back.
		static eit_FakeTracker& fake( vde_TrackerModule& mA ) { return static_cast< eit_FakeTracker& >( *mA.trackerE.ptr() ); }
	};

	/** a track with a two-node graph around (cxA, 50) turned by the pose */
	vde_TrackInfo track( int32 idA, float confA, float cxA = 50.0f, ets_Float3DVec poseA = ets_Float3DVec() )
	{
		vde_TrackInfo tL;
		tL.idE = idA;
		tL.confE = confA;
		tL.graphE.addNode();
		tL.graphE.addNode();
		// The nodes lie 10 to either side of the centre, which is where the expected box comes
		// from: for cxA = 50 they sit at 40 and 60, and the box runs from 45 to 55.
		tL.graphE.setNodePos( 0, ets_Float3DVec( cxA - 10, 50, 0 ) );
		tL.graphE.setNodePos( 1, ets_Float3DVec( cxA + 10, 50, 0 ) );
		// The pose is stored only as a matrix, so a test that reads angles from a carrier also
		// checks that the module recovers them from it.
		tL.graphE.principalMatE = vde_poseMat( poseA, 1 );
		return tL;
	}

	// The frame carries no acquisition time, box or track id. Tests that need one set it before
	// calling in().
	epi_CommonDCR frame()
	{
		epi_CommonDCR cL;
		eim_ByteImage( 64, 48, false ) >> cL;
		return cL;
	}
}

TEST_F( TrackerModuleTest, CommandsReachTheTrackerOnlyWhenEnabled )
{
	// The argument is passed as a bare pointer, so arg must hold as many floats as the command
	// reads. Expected values are what the tracker receives: pan -5 to 25 becomes start -5 and
	// width 30, and roll 20 becomes start -20 and width 40. Reversed limits give no negative
	// width: tilt 5 to -5 becomes 5 and 0. For "range" the second value is a limit, lifted from 10
	// to 30.
	struct Case
	{
		const char* command;
		std::vector< float > arg;
		const char* call;
		std::vector< float > expected;
	} casesL[] = {
		{ "set range", { 30, 10 }, "range", { 30, 30 } },
		{ "set roll", { 20 }, "roll", { -20, 40 } },
		{ "set roll", { -15 }, "roll", { 15, 0 } },
		{ "set pan range", { -5, 25 }, "pan", { -5, 30 } },
		{ "set tilt range", { 5, -5 }, "tilt", { 5, 0 } },
		{ "set sensitivity", { -1 }, "sensitivity", { -1 } },
		{ "set smoothness", { 0.3f }, "smoothness", { 0.3f } },
		{ "set quality", { 1 }, "quality", { 1 } },
	};
	for( const Case& cL : casesL )
	{
		// A new module for each case keeps callsE free of earlier calls, so entry 0 belongs to
		// this command.
		vde_TrackerModule mL = module();
		// A mutable copy is needed because the data of the const case cannot be cast to void*.
		std::vector< float > argL = cL.arg;
		EXPECT_TRUE( mL.canExecute( cL.command ) );
		mL.execute( cL.command, static_cast< void* >( argL.data() ) );
		// This has to stop the test on failure, since the next checks index entry 0.
		ASSERT_EQ( fake( mL ).callsE.size(), size_t( 1 ) ) << cL.command;
		EXPECT_EQ( fake( mL ).callsE[ 0 ].what, cL.call );
		EXPECT_EQ( fake( mL ).callsE[ 0 ].args, cL.expected ) << cL.command;
	}

	vde_TrackerModule mL = module();
	// The region is read as four int32 values, unlike the float arguments above, though the fake
	// records it as floats.
	int32 regionL[ 4 ] = { 1, 2, 3, 4 };
	mL.execute( "set region", static_cast< void* >( regionL ) );
	EXPECT_EQ( fake( mL ).callsE.back().args, ( std::vector< float >{ 1, 2, 3, 4 } ) );
	// The first value, 5, lies past the third, 3, so the region is reversed in x and must be
	// refused.
	int32 badL[ 4 ] = { 5, 2, 3, 4 };
	EXPECT_NE( errorOf( [ & ] { mL.execute( "set region", static_cast< void* >( badL ) ); } )
	               .find( "const void* vde_TrackerModule::execute( const ebs_String& commandA, const void* argPtrA ):\nInvalid scan region: xMin = 5" ),
	           std::string::npos );
	// The table above shows that 1 itself is accepted, so the upper limit is inclusive.
	float badQualityL = 1.5f;
	EXPECT_NE( errorOf( [ & ] { mL.execute( "set quality", &badQualityL ); } ).find( "quality out of range (allowed range is 0.0 ... 1.0)" ),
	           std::string::npos );

	vde_TrackerModule offL = module( false );
	// The list also holds "set max objects", for which module() sets no flag. The region array
	// serves as a dummy argument for all of them.
	for( const char* commandL : { "set roll", "set region", "set quality", "set smoothness", "set sensitivity", "set max objects" } )
	{
		// canExecute() and execute() must agree: a command reported as unavailable has to fail
		// when it is run anyway.
		EXPECT_FALSE( offL.canExecute( commandL ) ) << commandL;
		EXPECT_NE( errorOf( [ & ] { offL.execute( commandL, static_cast< void* >( regionL ) ); } )
		               .find( std::string( "no function matches command '" ) + commandL + "'" ),
		           std::string::npos );
	}
	EXPECT_TRUE( fake( offL ).callsE.empty() );
}

TEST_F( TrackerModuleTest, TracksComeOutAcceptedFirstWithTheirIdsBoxesAndPoses )
{
	vde_TrackerModule mL = module();
	// The rejected track is scripted first on purpose, so the order 3, 9, 7 can only come from the
	// module moving it to the end.
	fake( mL ).scriptE.append( track( 7, -0.5f, 20 ) );
	fake( mL ).scriptE.append( track( 3, 0.6f, 50, ets_Float3DVec( 10, -20, 30 ) ) );
	fake( mL ).scriptE.append( track( 9, 0.2f, 80 ) );
	epi_CommonDCR inL = frame();
	// 12.5 has an exact binary form, so the time can be compared without a tolerance.
	inL.acquisitionTime( 12.5 );
	mL.in( inL );
	ASSERT_EQ( fake( mL ).timesE.size(), size_t( 1 ) );
	EXPECT_EQ( fake( mL ).timesE[ 0 ], 12.5 );

	std::vector< int32 > idsL;
	std::vector< bool > approvedL;
	std::vector< epi_CommonDCR > carriersL;
	for( int32 iL = 0; iL < 3; iL++ )
	{
		epi_CommonDCR cL = mL.out();
		idsL.push_back( cL.trackID() );
		approvedL.push_back( cL.approved() );
		carriersL.push_back( cL );
	}
	// the rejected first track no longer hides the accepted ones after it
	EXPECT_EQ( idsL, ( std::vector< int32 >{ 3, 9, 7 } ) );
	EXPECT_EQ( approvedL, ( std::vector< bool >{ true, true, false } ) );
	// Tracker confidence is mapped from -1 ... 1 to 0 ... 1 by (c + 1) / 2: 0.6 gives 0.8 and -0.5
	// gives 0.25.
	EXPECT_FLOAT_EQ( carriersL[ 0 ].confidence(), 0.8f );
	EXPECT_FLOAT_EQ( carriersL[ 2 ].confidence(), 0.25f );
	// default box: spread 10 about the centre, square
	EXPECT_TRUE( carriersL[ 0 ].boundingBox() == ets_FloatRect( 45, 45, 55, 55 ) );
	const ebs_FloatArr& poseL = static_cast< const ebs_FloatArr& >( carriersL[ 0 ].get( epi_POSE_INFO ) );
	ASSERT_EQ( poseL.size(), 3 );
	// The angles have been through a matrix and back, so they are compared with a small tolerance.
	EXPECT_NEAR( poseL[ 0 ], 10.0f, 1e-3 );
	EXPECT_NEAR( poseL[ 1 ], -20.0f, 1e-3 );
	EXPECT_NEAR( poseL[ 2 ], 30.0f, 1e-3 );
	// Track 9 is centred on 80, so its first node is at 70. This shows that each carrier holds its
	// own track's graph.
	EXPECT_EQ( carriersL[ 1 ].spatialGraph( epi_TOOLKIT_GRAPH ).node( 0 ).posE.x, 70.0f );

	// Once the three tracks are used up, out() still returns a carrier, but an unapproved one with
	// confidence 0.
	epi_CommonDCR endL = mL.out();
	EXPECT_FALSE( endL.approved() );
	EXPECT_EQ( endL.confidence(), 0.0f );

	// no acquisition time: -1
	mL.in( frame() );
	EXPECT_EQ( fake( mL ).timesE.back(), -1.0 );
	vde_TrackerModule emptyL = module();
	emptyL.in( frame() );
	epi_CommonDCR noneL = emptyL.out();
	EXPECT_FALSE( noneL.approved() );
	EXPECT_EQ( noneL.confidence(), 0.0f );
}

TEST_F( TrackerModuleTest, ABoxAndTrackIdTheFrameAlreadyHoldsStayTheFramesOwn )
{
	// the handed-out carriers share the frame's items: what came with the frame stays as it was
	vde_TrackerModule mL = module();
	fake( mL ).scriptE.append( track( 3, 0.6f, 50 ) );
	fake( mL ).scriptE.append( track( 9, 0.2f, 30 ) );
	epi_CommonDCR inL = frame();
	const ets_FloatRect earlierL( 1, 2, 3, 4 );
	// Both items are set before in(), so the module meets entries of the same kind that it writes
	// itself.
	inL.set( epi_TOOLKIT_BOUNDING_BOX, earlierL );
	inL.set( epi_TRACK_ID, ebs_IntObj( 42 ) );
	mL.in( inL );
	const epi_CommonDCR firstL = mL.out();
	const epi_CommonDCR secondL = mL.out();
	// The frame is checked after both carriers were taken, because writing a track's values into a
	// shared item would show up here.
	EXPECT_TRUE( inL.boundingBox() == earlierL );
	EXPECT_EQ( inL.trackID(), 42 );
	EXPECT_EQ( firstL.trackID(), 3 );
	EXPECT_TRUE( firstL.boundingBox() == ets_FloatRect( 45, 45, 55, 55 ) );
	EXPECT_EQ( secondL.trackID(), 9 );
}

TEST_F( TrackerModuleTest, MissingOrWrongTrackerIsReported )
{
	vde_TrackerModule mL;
	EXPECT_NE( errorOf( [ & ] { mL.in( frame() ); } ).find( "void vde_TrackerModule::inProcess() const:\ndetector is missing" ), std::string::npos );
	// The assignment itself succeeds with an object of the wrong class; the class is checked when
	// a frame comes in.
	mL.trackerE = eit_FakeDetector();
	EXPECT_NE( errorOf( [ & ] { mL.in( frame() ); } ).find( "incorrect tracker attached (eit_FakeDetector); must be vde_Tracker" ),
	           std::string::npos );
}

TEST_F( TrackerModuleTest, StreamFormsRoundTripAndOlderBinaryHasNoSharedData )
{
	vde_TrackerModule mL = module();
	// A single flag differs from the rest, so flags written and read in different orders would be
	// noticed.
	mL.allowPanChangeE = false;
	mL.boxParamE.scale = 1.5f;
	mL.sharedDataE = ets_FloatRect( 0, 0, 1, 1 );
	fake( mL ).scriptE.append( track( 4, 0.5f ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		std::string dataL = toText( mL, typeL );
		vde_TrackerModule backL = fromData< vde_TrackerModule >( dataL, typeL );
		EXPECT_FALSE( backL.allowPanChangeE );
		EXPECT_TRUE( backL.allowQualityChangeE );
		EXPECT_EQ( backL.boxParamE.scale, 1.5f );
		ASSERT_EQ( fake( backL ).scriptE.size(), 1 );
		EXPECT_EQ( fake( backL ).scriptE[ 0 ].idE, 4 );
		EXPECT_EQ( fake( backL ).scriptE[ 0 ].graphE.nodeCount(), 2 );
		// The pointers must be equal: after reading, the tracker has to refer to the module's own
		// shared object and not to another one of equal value.
		EXPECT_EQ( fake( backL ).sharedE, backL.sharedDataE.ptr() );
		// Writing the copy again must give identical data, which also covers fields not compared
		// one by one.
		EXPECT_EQ( toText( backL, typeL ), dataL );
	}

	// binary 1.01: no shared data reference after the tracker's
	vde_TrackerModule plainL = module();
	plainL.allowTiltChangeE = false;
	// The old layout is written by hand: module base, version, tracker reference, eight flags, box
	// parameters. The order and the width of each value must stay as they are, since binary data
	// has no keys to find a field by.
	esm_OutMemStream outL( esm_IO_BINARY );
	plainL.epi_Module::write( outL );
	outL.write( int32( 101 ) );
	plainL.trackerE.write( outL );
	for( bool flagL : { false, true, true, true, false, true, true, true } ) outL.write( flagL );
	plainL.boxParamE.write( outL );
	// Binary data can contain zero bytes, so the length comes from the write position and not from
	// a terminator.
	std::string oldL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	vde_TrackerModule oldModL = fromData< vde_TrackerModule >( oldL, esm_IO_BINARY );
	EXPECT_TRUE( oldModL.sharedDataE.isEmpty() );
	EXPECT_FALSE( oldModL.allowTiltChangeE );
	EXPECT_TRUE( oldModL.allowQualityChangeE );
	ASSERT_FALSE( oldModL.trackerE.isEmpty() );
	EXPECT_EQ( std::string( oldModL.trackerE->classId().nameE ), "eit_FakeTracker" );
}

TEST_F( TrackerModuleTest, ACarrierThatIsNotProcessedYieldsNoStaleTracks )
{
	vde_TrackerModule mL = module();
	fake( mL ).scriptE.append( track( 1, 0.5f ) );
	// Two tracks are scripted but only one is taken, which leaves the second waiting when the next
	// carrier arrives.
	fake( mL ).scriptE.append( track( 2, 0.5f ) );
	mL.in( frame() );
	EXPECT_TRUE( mL.out().approved() );
	epi_CommonDCR skippedL = frame();
	skippedL.approved( false );
	mL.in( skippedL );
	// The waiting track must be dropped, although the unapproved carrier never reached the
	// tracker; the single time stamp below confirms that.
	EXPECT_FALSE( mL.out().approved() );
	EXPECT_EQ( fake( mL ).timesE.size(), size_t( 1 ) );
}
