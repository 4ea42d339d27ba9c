// The detector interface and the detector module: commands, frames in and detections
// out, stream forms and the attachment of shared data.

#include <string>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "epi_CommonDCR.h"
#include "esm_MemStream.h"
#include "detect_fakes.h"
#include "vde_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class DetectorModuleTest : public testing::Test
	{
	protected:
		void SetUp() override { eit_init(); }

		/** a module around a fake detector with the scripted detections; every flag set */
		static vde_DetectorModule module( std::initializer_list< vde_DetInfo > scriptA = {}, bool allowA = true )
		{
			eit_FakeDetector detL;
			for( const vde_DetInfo& dL : scriptA ) detL.scriptE.append( dL );
			vde_DetectorModule mL;
			mL.detectorE = detL;
			mL.allowRollChangeE = mL.allowPanChangeE = mL.allowTiltChangeE = allowA;
			mL.allowSensitivityChangeE = mL.allowMaxObjectsChangeE = allowA;
			return mL;
		}
		static eit_FakeDetector& fake( vde_DetectorModule& mA ) { return static_cast< eit_FakeDetector& >( *mA.detectorE.ptr() ); }
	};

	vde_DetInfo det( float xA, float yA, float sA, float actA )
	{
		return vde_DetInfo( ets_Float3DVec( xA, yA, sA ), actA, 1.0f, 2.0f, 3.0f );
	}

	epi_CommonDCR frame()
	{
		epi_CommonDCR cL;
		eim_ByteImage( 64, 48, false ) >> cL;
		return cL;
	}

	const char* const noMatchG = "virtual void* epi_Module::execute( const ebs_String& commandA, void* ): no function matches command '%s'";

	std::string noMatch( const char* commandA )
	{
		char bufL[ 256 ];
		snprintf( bufL, sizeof( bufL ), noMatchG, commandA );
		return std::string( "ert_Error " ) + bufL;
	}
}

TEST_F( DetectorModuleTest, CommandsReachTheDetectorWithTheirArgumentsMended )
{
	struct Case
	{
		const char* command;
		std::vector< float > arg;
		const char* call;
		std::vector< float > expected;
	} casesL[] = {
		{ "set range", { 20, 10 }, "range", { 20, 20 } },
		{ "set scale range", { 10, 40 }, "range", { 10, 40 } },
		{ "set roll", { 30 }, "roll", { -30, 60 } },
		{ "set roll", { -30 }, "roll", { 30, 0 } },
		{ "set roll", { 0 }, "roll", { 0, 0 } },
		{ "set roll range", { -10, 50 }, "roll", { -10, 60 } },
		{ "set pan range", { 10, 5 }, "pan", { 10, 0 } },
		{ "set tilt range", { -20, 20 }, "tilt", { -20, 40 } },
		{ "set sensitivity", { 2 }, "sensitivity", { 2 } },
		{ "set max objects", { 3 }, "max objects", { 3 } },
	};
	for( const Case& cL : casesL )
	{
		vde_DetectorModule mL = module();
		EXPECT_TRUE( mL.canExecute( cL.command ) ) << cL.command;
		std::vector< float > argL = cL.arg;
		EXPECT_EQ( mL.execute( cL.command, static_cast< void* >( argL.data() ) ), nullptr );
		ASSERT_EQ( fake( mL ).callsE.size(), size_t( 1 ) ) << cL.command;
		EXPECT_EQ( fake( mL ).callsE[ 0 ].what, cL.call );
		EXPECT_EQ( fake( mL ).callsE[ 0 ].args, cL.expected ) << cL.command << " " << cL.arg[ 0 ];
	}
}

TEST_F( DetectorModuleTest, DisabledAndUnknownCommandsAreRefusedAlikeByBothCalls )
{
	vde_DetectorModule mL = module( {}, false );
	float argL[ 2 ] = { 1, 2 };
	for( const char* commandL : { "set roll", "set roll range", "set pan range", "set tilt range", "set sensitivity", "set max objects",
	                              "set quality", "set smoothness" } )
	{
		EXPECT_FALSE( mL.canExecute( commandL ) ) << commandL;
		EXPECT_EQ( errorOf( [ & ] { mL.execute( commandL, static_cast< void* >( argL ) ); } ), noMatch( commandL ) );
	}
	EXPECT_TRUE( fake( mL ).callsE.empty() );
	// the always-answered ones stay answered
	EXPECT_TRUE( mL.canExecute( "set range" ) );
	EXPECT_TRUE( mL.canExecute( "set region" ) );
	EXPECT_NE( errorOf( [ & ] { mL.execute( "set range", nullptr ); } ).find( "no argument given for command 'set range'" ), std::string::npos );
}

TEST_F( DetectorModuleTest, ScanRegionIsCheckedAndPassedToEveryScan )
{
	vde_DetectorModule mL = module( { det( 0, 0, 1, 1 ) } );
	int32 badL[ 4 ] = { 10, 20, 5, 30 };
	EXPECT_EQ( errorOf( [ & ] { mL.execute( "set region", static_cast< void* >( badL ) ); } ),
	           "ert_Error const void* vde_DetectorModule::execute( const ebs_String& commandA, const void* argPtrA ):\n"
	           "Invalid scan region: xMin = 10, yMin = 20, xMax = 5, yMax = 30" );
	EXPECT_TRUE( mL.scanRegionE == ets_IntRect( 0, 0, 0, 0 ) );
	int32 goodL[ 4 ] = { 4, 6, 40, 30 };
	mL.execute( "set region", static_cast< void* >( goodL ) );
	mL.in( frame() );
	int32 wholeL[ 4 ] = { 0, 0, 0, 0 };
	mL.execute( "set region", static_cast< void* >( wholeL ) );
	mL.in( frame() );
	ASSERT_EQ( fake( mL ).regionsE.size(), size_t( 2 ) );
	EXPECT_TRUE( fake( mL ).regionsE[ 0 ] == ets_IntRect( 4, 6, 40, 30 ) );
	EXPECT_TRUE( fake( mL ).regionsE[ 1 ] == ets_IntRect( 0, 0, 0, 0 ) );
}

TEST_F( DetectorModuleTest, DetectionsComeOutStrongestFirstOneCarrierEach )
{
	vde_DetectorModule mL = module( { det( 5, 6, 1, 0.5f ), det( 10, 12, 2, -0.2f ), det( 1, 2, 1.5f, 0.9f ) } );
	epi_CommonDCR inL = frame();
	inL.set( epi_ATTRIBUTES, ebs_FloatArr() ); // an old result that must not travel on
	mL.in( inL );

	epi_CommonDCR firstL = mL.out();
	ASSERT_TRUE( firstL.approved() );
	EXPECT_FLOAT_EQ( firstL.confidence(), float( ( double( 0.9f ) + 1.0 ) * 0.5 ) );
	EXPECT_TRUE( firstL.boundingBox() == ets_FloatRect( 1, 2, 1 + 24 * 1.5f, 2 + 24 * 1.5f ) );
	const ebs_FloatArr& poseL = static_cast< const ebs_FloatArr& >( firstL.get( epi_POSE_INFO ) );
	ASSERT_EQ( poseL.size(), 3 );
	EXPECT_EQ( poseL[ 0 ], 1.0f );
	EXPECT_EQ( poseL[ 2 ], 3.0f );
	const egp_SpatialGraph& graphL = firstL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	ASSERT_EQ( graphL.nodeCount(), 3 );
	EXPECT_TRUE( graphL.node( 1 ).posE == ets_Float3DVec( 1 + 24 * 1.5f, 2, 0 ) );
	EXPECT_EQ( firstL.spatialGraph( epi_TOOLKIT_GRAPH ).nodeCount(), 3 );
	EXPECT_TRUE( firstL.contains( epi_MAIN_BYTE_IMAGE ) );
	EXPECT_FALSE( firstL.contains( epi_ATTRIBUTES ) );
	EXPECT_TRUE( inL.contains( epi_ATTRIBUTES ) ) << "the incoming carrier is left alone";

	epi_CommonDCR secondL = mL.out();
	EXPECT_TRUE( secondL.approved() );
	EXPECT_FLOAT_EQ( secondL.confidence(), 0.75f );
	EXPECT_TRUE( firstL.boundingBox() == ets_FloatRect( 1, 2, 1 + 24 * 1.5f, 2 + 24 * 1.5f ) ) << "a handed-out carrier keeps its detection";

	epi_CommonDCR thirdL = mL.out();
	EXPECT_FALSE( thirdL.approved() );
	EXPECT_FLOAT_EQ( thirdL.confidence(), 0.4f );
	EXPECT_FALSE( mL.out().approved() );
}

TEST_F( DetectorModuleTest, ABoxTheFrameAlreadyHoldsStaysTheFramesOwn )
{
	// the handed-out carriers share the frame's items; a box that came with the frame (from an
	// earlier stage) must not take the detections' boxes
	vde_DetectorModule mL = module( { det( 5, 6, 1, 0.5f ), det( 1, 2, 1.5f, 0.9f ) } );
	epi_CommonDCR inL = frame();
	const ets_FloatRect earlierL( 40, 30, 50, 44 );
	inL.set( epi_TOOLKIT_BOUNDING_BOX, earlierL );
	mL.in( inL );
	const epi_CommonDCR firstL = mL.out();
	const epi_CommonDCR secondL = mL.out();
	EXPECT_TRUE( inL.boundingBox() == earlierL );
	EXPECT_TRUE( firstL.boundingBox() == ets_FloatRect( 1, 2, 1 + 24 * 1.5f, 2 + 24 * 1.5f ) );
	EXPECT_TRUE( secondL.boundingBox() == ets_FloatRect( 5, 6, 5 + 24, 6 + 24 ) );
}

TEST_F( DetectorModuleTest, FramesWithoutAnAcceptedDetectionGiveAtMostOneCarrier )
{
	struct Case
	{
		std::vector< float > acts;
		std::vector< bool > approvals; // of every detection carrier handed out
	} casesL[] = {
		{ { -0.5f, -0.1f, -0.3f }, { false } }, // only the best rejected candidate
		{ { 0.0f, 0.0f }, { false, false } },    // act 0: all come out, none approved
		{ {}, {} },
		{ { 0.2f, -0.1f }, { true, false } },
	};
	for( const Case& cL : casesL )
	{
		vde_DetectorModule mL = module();
		for( float aL : cL.acts ) fake( mL ).scriptE.append( det( 0, 0, 1, aL ) );
		mL.in( frame() );
		std::vector< bool > approvalsL;
		while( mL.nextE < mL.orderE.size() ) approvalsL.push_back( mL.out().approved() );
		EXPECT_EQ( approvalsL, cL.approvals ) << cL.acts.size();
		EXPECT_FALSE( mL.out().approved() );
	}
}

TEST_F( DetectorModuleTest, ColourImageIsBuiltOnlyWhenAskedAndAChromaPlaneIsThere )
{
	for( bool passL : { false, true } )
	{
		vde_DetectorModule mL = module( { det( 0, 0, 1, 1 ) } );
		mL.passColorImageE = passL;
		epi_CommonDCR inL = frame();
		mL.in( inL );
		inL.set( epi_MAIN_UV_IMAGE, eim_UVByteImage( 32, 24, false ) );
		mL.in( inL );
		ASSERT_EQ( fake( mL ).imageClassesE.size(), size_t( 2 ) );
		EXPECT_EQ( fake( mL ).imageClassesE[ 0 ], "eim_ByteImage" );
		EXPECT_EQ( fake( mL ).imageClassesE[ 1 ], passL ? "eim_SegmLCByteImage" : "eim_ByteImage" );
	}
}

TEST_F( DetectorModuleTest, MissingOrWrongDetectorIsReported )
{
	vde_DetectorModule mL;
	EXPECT_NE( errorOf( [ & ] { mL.in( frame() ); } ).find( "void vde_DetectorModule::inProcess() const:\ndetector is missing" ), std::string::npos );
	mL.detectorE = ets_IntRect();
	EXPECT_NE( errorOf( [ & ] { mL.in( frame() ); } ).find( "incorrect detector attached (ets_IntRect); must be vde_Detector" ), std::string::npos );
}

TEST_F( DetectorModuleTest, StreamFormsKeepEveryFieldAndAttachTheSharedData )
{
	vde_DetectorModule mL = module( { det( 3, 4, 1, 0.6f ) } );
	mL.passColorImageE = true;
	mL.allowPanChangeE = false;
	mL.scanRegionE.set( 1, 2, 30, 40 );
	mL.sharedDataE = ets_FloatRect( 1, 1, 2, 2 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		std::string dataL = toText( mL, typeL );
		esm_InMemStream inL( dataL.data(), int64( dataL.size() ), typeL );
		ebs_ObjectPtr readL( ert_handOver( vde_create( vde_DetectorModule_ID ) ) );
		readL->read( inL );
		vde_DetectorModule& backL = static_cast< vde_DetectorModule& >( *readL );
		EXPECT_TRUE( backL.passColorImageE );
		EXPECT_FALSE( backL.allowPanChangeE );
		EXPECT_TRUE( backL.allowMaxObjectsChangeE );
		EXPECT_TRUE( backL.scanRegionE == ets_IntRect( 1, 2, 30, 40 ) );
		ASSERT_FALSE( backL.sharedDataE.isEmpty() );
		EXPECT_EQ( fake( backL ).sharedE, backL.sharedDataE.ptr() );
		EXPECT_EQ( fake( backL ).scriptE.size(), 1 );
		EXPECT_EQ( toText( backL, typeL ), dataL );

		vde_DetectorModule copyL( backL );
		EXPECT_NE( copyL.detectorE.ptr(), backL.detectorE.ptr() );
		EXPECT_EQ( fake( copyL ).sharedE, copyL.sharedDataE.ptr() );
	}
}

TEST_F( DetectorModuleTest, OlderTextFormsKeepTheDefaultsOfLaterFields )
{
	vde_DetectorModule mL = module( { det( 3, 4, 1, 0.6f ) } );
	std::string textL = toText( mL );
	auto cutL = [ & ]( const char* labelA )
	{
		size_t atL = textL.find( labelA );
		ASSERT_NE( atL, std::string::npos ) << labelA;
		textL.erase( atL, textL.find( '\n', atL ) + 1 - atL );
	};
	cutL( "shared data =" );
	cutL( "scan region =" );
	cutL( "allow max objects change =" );
	size_t verL = textL.find( "1.02" );
	ASSERT_NE( verL, std::string::npos );
	textL.replace( verL, 4, "1.00" );
	vde_DetectorModule backL = fromData< vde_DetectorModule >( textL );
	EXPECT_FALSE( backL.allowMaxObjectsChangeE );
	EXPECT_TRUE( backL.allowRollChangeE );
	EXPECT_TRUE( backL.sharedDataE.isEmpty() );
	EXPECT_TRUE( backL.scanRegionE == ets_IntRect( 0, 0, 0, 0 ) );

	textL.replace( verL, 4, "1.03" );
	EXPECT_NE( errorOf( [ & ] { fromData< vde_DetectorModule >( textL ); } ).find( "newer than version number '102'" ), std::string::npos );
}

TEST_F( DetectorModuleTest, ACarrierThatIsNotProcessedYieldsNoStaleDetections )
{
	vde_DetectorModule mL = module( { det( 0, 0, 1, 0.5f ), det( 30, 0, 1, 0.4f ) } );
	ASSERT_TRUE( mL.processApprovedOnly() );
	mL.in( frame() );
	EXPECT_TRUE( mL.out().approved() ); // the second detection of this frame is never asked for
	epi_CommonDCR skippedL = frame();
	skippedL.approved( false );
	mL.in( skippedL );
	EXPECT_FALSE( mL.out().approved() );
	EXPECT_EQ( fake( mL ).regionsE.size(), size_t( 1 ) ) << "the detector did not run for the skipped carrier";
}

using vision_test::BareDetector;
using vision_test::BareLocalDetector;

TEST_F( DetectorModuleTest, AClassOverridingNeitherFormOfAPairIsRefusedNotRecursedInto )
{
	BareDetector detL;
	eim_ByteImage imageL( 8, 8, false );
	vde_DetInfoArr infoL;
	EXPECT_NE( errorOf( [ & ] { detL.process( imageL, infoL ); } ).find( ":\nfunction is not implemented in vde_Detector" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { detL.setRange( 1, 2 ); } ).find( "void vde_Detector::setRange( float minDistA, float maxDistA ):\nfunction is not implemented" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { detL.adjustRange( 1, 2 ); } ).find( "function is not implemented" ), std::string::npos );
	// and the guard is released after the refusal
	EXPECT_NE( errorOf( [ & ] { detL.process( imageL, infoL ); } ).find( "function is not implemented" ), std::string::npos );

	BareLocalDetector localL;
	egp_SpatialGraph graphL;
	EXPECT_NE( errorOf( [ & ] { localL.process( imageL, graphL, graphL ); } ).find( "function is not implemented in vde_LocalDetector" ), std::string::npos );

	// the fakes override one form each and run
	eit_FakeDetector fakeL;
	EXPECT_EQ( fakeL.process( imageL, infoL ), 0 );
	EXPECT_EQ( fakeL.adjustRange( 1, 2 ), 1 );
	eit_FakeLocalDetector fakeLocalL( 0.5f );
	EXPECT_EQ( fakeLocalL.process( static_cast< const eim_Image& >( imageL ), graphL, graphL ), 0.5f );
}
