// The face finders: the slant fan of "set roll", faces out best first with graph, box and pose,
// the one-carrier rule, roll handled by the module on turned images, and the stream form.

#include <cmath>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "epi_CommonDCR.h"
#include "esm_MemStream.h"
#include "detect_fakes.h"
#include "vbf_fixtures.h"
#include "vbf_Detector.h"
#include "vbf_Init.h"
#include "vcf_PrecisionDetector.h"
#include "vcf_Init.h"
#include "vfr_FaceFinder.h"
#include "vfr_MultiPose.h"
#include "vpf_PyramidDetector.h"
#include "vfr_Init.h"
#include "vpf_Init.h"
#include "vpf_fixtures.h"
#include "vpf_SatDetector.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Works on finders around a scripted detector, so that what the finder itself does to
	// detections, fan and region can be checked with exact numbers. Tests that need a real
	// detector call that library's init function themselves.
	class VdeFaceFinderTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			eit_init();
			vfr_init();
			vcf_init();
		}

		// The scripted detections are what the fake reports. With refuseRollA set it declines to
		// handle roll, so the finder has to turn the images itself.
		static vfr_VdeFaceFinder finder( std::initializer_list< vde_DetInfo > scriptA = {}, bool refuseRollA = false )
		{
			eit_FakeDetector detL;
			detL.refuseRollE = refuseRollA;
			for( const vde_DetInfo& dL : scriptA ) detL.scriptE.append( dL );
			vfr_VdeFaceFinder mL;
			// Assigning puts a copy of the detector into the finder. Calls are recorded there and
			// not in detL, so tests read them through fake().
			mL.detectorE = detL;
			return mL;
		}
		// The cast is not checked; use it only with finders made by finder().
		static eit_FakeDetector& fake( vfr_VdeFaceFinder& mA ) { return static_cast< eit_FakeDetector& >( *mA.detectorE.ptr() ); }
	};

	// Position and scale share one vector, with the scale as its third component. The angles 1, 2
	// and 3 differ so that a swapped pair shows; the last one is the roll.
	vde_DetInfo det( float xA, float yA, float sA, float actA )
	{
		return vde_DetInfo( ets_Float3DVec( xA, yA, sA ), actA, 1.0f, 2.0f, 3.0f );
	}

	// A temporary copy is moved into the carrier, which leaves the caller's image as it is.
	// Without an argument the frame is a blank 64 x 48 image.
	epi_CommonDCR frame( const eim_ByteImage& imageA = eim_ByteImage( 64, 48, true ) )
	{
		epi_CommonDCR cL;
		eim_ByteImage( imageA ) >> cL;
		return cL;
	}

	/** every carrier of one frame, up to and with the first one not approved */
	std::vector< epi_CommonDCR > faces( const epi_Module& mA, const epi_CommonDCR& frameA )
	{
		// The closing carrier is part of the returned list, so two faces normally give three
		// elements. The limit of 20 ends the loop if approval never stops; then the last element
		// is an approved one.
		mA.in( frameA );
		std::vector< epi_CommonDCR > outL;
		for( int32 iL = 0; iL < 20; iL++ )
		{
			outL.push_back( mA.out() );
			if( !outL.back().approved() ) break;
		}
		return outL;
	}

	// Error texts are compared together with this signature, so it has to follow a change of
	// execute().
	const char* const execSigG = "const void* vfr_VdeFaceFinder::execute( const ebs_String& commandA, const void* argPtrA )";
}

TEST_F( VdeFaceFinderTest, SetRollBuildsTheFanInWholeStepsRoundedHalfToEven )
{
	// With n = angle / step rounded, the fan has 2n + 1 steps from -n * step. 30 by 15 gives n =
	// 2, so 5 steps from -30; 400 is cut to 180 first, n = 12, so 25 steps from -180. If n is 0
	// the fan is cleared to 0 steps instead of a single one.
	struct Case
	{
		float step, angle;
		int32 steps;
		float start;
		const char* error;
	} casesL[] = {
		{ 15, 30, 5, -30, nullptr },
		{ 15, 7, 0, 0, nullptr },         // 7/15 rounds to 0: upright only
		{ 15, 400, 25, -180, nullptr },   // limited to 180
		{ 20, 30, 5, -40, nullptr },      // 1.5 -> 2
		{ 20, 50, 5, -40, nullptr },      // 2.5 -> 2
		{ 20, 10, 0, 0, nullptr },        // 0.5 -> 0
		{ 0, 0, 0, 0, nullptr },          // a = 0 clears the fan before the step is asked
		{ 0, 5, 7, 9, "module is not configured for roll adjustment (slantStepAngleDegE == 0)" },
		{ 15, -1, 7, 9, "roll angle must be positive or zero" },
		{ 15, NAN, 7, 9, "roll angle must be positive or zero" },
	};
	// The NAN row matters because a plain test for angle < 0 is false for it; the check has to
	// refuse whatever is not zero or more.
	for( const Case& cL : casesL )
	{
		vfr_VdeFaceFinder mL = finder();
		mL.fanE.stepE = cL.step;
		// 7 and 9 are marks that no accepted row produces. Where they are still there after the
		// call, the refused command has left the fan alone.
		mL.fanE.stepsE = 7;
		mL.fanE.startE = 9;
		// The command takes the address of a float, so the angle needs a variable of its own.
		float aL = cL.angle;
		ASSERT_TRUE( mL.canExecute( "set roll" ) );
		const std::string errL = errorOf( [ & ] { mL.execute( "set roll", &aL ); } );
		if( cL.error != nullptr ) EXPECT_EQ( errL, std::string( "ert_Error " ) + execSigG + ":\n" + cL.error ) << cL.angle;
		else EXPECT_EQ( errL, "" ) << cL.angle;
		EXPECT_EQ( mL.fanE.stepsE, cL.steps ) << cL.step << " " << cL.angle;
		EXPECT_EQ( mL.fanE.startE, cL.start ) << cL.step << " " << cL.angle;
	}

	vfr_VdeFaceFinder mL = finder();
	float badStepL[] = { 0, 30 }, goodL[] = { 10, 30 };
	EXPECT_EQ( errorOf( [ & ] { mL.execute( "set roll step range", badStepL ); } ), std::string( "ert_Error " ) + execSigG + ":\nroll step must be positive" );
	// The refused command leaves the default step of 22.5 in place.
	EXPECT_EQ( mL.fanE.stepE, 22.5f );
	// Step and angle are set together: 30 / 10 = 3, so 7 steps from -30.
	mL.execute( "set roll step range", goodL );
	EXPECT_EQ( mL.fanE.stepE, 10.0f );
	EXPECT_EQ( mL.fanE.stepsE, 7 );
	EXPECT_EQ( mL.fanE.startE, -30.0f );
}

TEST_F( VdeFaceFinderTest, CommandsReachTheDetectorAndMaxObjectsOnlyAPrecisionDetector )
{
	vfr_VdeFaceFinder mL = finder();
	// The lower bound lies above the upper one. The detector gets 80 and 80, so the finder raises
	// the maximum to the minimum instead of refusing the range.
	float rangeL[] = { 80, 20 }, sensL = 2.0f;
	mL.execute( "set range", rangeL );
	mL.execute( "set sensitivity", &sensL );
	const auto& callsL = fake( mL ).callsE;
	ASSERT_EQ( callsL.size(), 2u );
	EXPECT_EQ( callsL[ 0 ].what, "range" );
	EXPECT_EQ( callsL[ 0 ].args, std::vector< float >( { 80, 80 } ) );
	EXPECT_EQ( callsL[ 1 ].what, "sensitivity" );
	// The command exists only while the detector supports it, so canExecute() depends on what is
	// attached, not on the finder's class alone.
	EXPECT_FALSE( mL.canExecute( "set max objects" ) );
	EXPECT_NE( errorOf( [ & ] { mL.execute( "set max objects", &sensL ); } ).find( "no function matches command 'set max objects'" ), std::string::npos );

	vfr_VdeFaceFinder pL;
	pL.detectorE = vcf_PrecisionDetector();
	EXPECT_TRUE( pL.canExecute( "set max objects" ) );

	// The order is xMin, yMin, xMax, yMax. The first array has xMin 5 above xMax 1 and is refused,
	// and the region keeps its zeros.
	int32 badL[] = { 5, 0, 1, 9 }, goodL[] = { 1, 2, 30, 40 };
	EXPECT_EQ( errorOf( [ & ] { mL.execute( "set region", badL ); } ),
	           std::string( "ert_Error " ) + execSigG + ":\nInvalid scan region: xMin = 5, yMin = 0, xMax = 1, yMax = 9" );
	EXPECT_EQ( mL.scanRegionE.vecMax.x, 0 );
	mL.execute( "set region", goodL );
	EXPECT_EQ( mL.scanRegionE.vecMax.y, 40 );
}

TEST_F( VdeFaceFinderTest, FacesComeOutBestFirstWithGraphBoxAndPose )
{
	// The script is deliberately not in order of activity, with the worst detection first, so the
	// order of the faces has to come from the finder.
	vfr_VdeFaceFinder mL = finder( { det( 1, 2, 1.0f, -0.5f ), det( 10, 4, 2.0f, 0.6f ), det( 30, 6, 1.0f, 0.2f ) } );
	mL.placeGraphListE = true;
	const std::vector< epi_CommonDCR > outL = faces( mL, frame() );
	ASSERT_EQ( outL.size(), 3u );
	// Confidence is ( activity + 1 ) / 2: 0.6 gives 0.8, 0.2 gives 0.6 and -0.5 gives 0.25.
	// Activities below zero thus land under 0.5 and come out not approved.
	EXPECT_FLOAT_EQ( outL[ 0 ].confidence(), 0.8f );
	EXPECT_FLOAT_EQ( outL[ 1 ].confidence(), 0.6f );
	EXPECT_FLOAT_EQ( outL[ 2 ].confidence(), 0.25f );
	EXPECT_FALSE( outL[ 2 ].approved() );
	const ets_FloatRect& boxL = static_cast< const ets_FloatRect& >( outL[ 0 ].get( epi_TOOLKIT_BOUNDING_BOX ) );
	EXPECT_EQ( boxL.vecMin.x, 10.0f );
	// The window is 24 pixels at scale 1, so scale 2 makes it 48 wide and high.
	EXPECT_EQ( boxL.vecMax.x, 10.0f + 48.0f );
	EXPECT_EQ( boxL.vecMax.y, 4.0f + 48.0f );
	const ebs_FloatArr& poseL = static_cast< const ebs_FloatArr& >( outL[ 0 ].get( epi_POSE_INFO ) );
	ASSERT_EQ( poseL.size(), 4 );
	EXPECT_EQ( poseL[ 0 ], 1.0f );
	EXPECT_EQ( poseL[ 2 ], 3.0f );
	EXPECT_EQ( poseL[ 3 ], 1.0f );
	// the fake's own graph: top corners and bottom centre of the window
	const egp_SpatialGraph& gL = outL[ 0 ].spatialGraph( epi_TOOLKIT_GRAPH );
	ASSERT_EQ( gL.nodeCount(), 3 );
	// The right top corner lies at 10 + 48 = 58 and the bottom at 4 + 48 = 52. The second check
	// reads the main graph, which holds the same placement as the toolkit graph.
	EXPECT_EQ( gL.node( 1 ).posE.x, 58.0f );
	EXPECT_EQ( outL[ 0 ].spatialGraph( epi_MAIN_SPATIAL_GRAPH ).node( 2 ).posE.y, 52.0f );
	// the graph list holds the approved faces only, in emission order
	const ebs_ObjectList& listL = static_cast< const ebs_ObjectList& >( outL[ 1 ].get( epi_GRAPH_LIST ) );
	// The list is read from the second carrier and still holds both approved faces, so it covers
	// the frame and not just the face it comes with. Entry 1 is the face at x = 30.
	ASSERT_EQ( listL.size(), 2 );
	EXPECT_EQ( static_cast< const egp_SpatialGraph& >( listL.object( 1 ) ).node( 0 ).posE.x, 30.0f );
}

TEST_F( VdeFaceFinderTest, ANegativeBestGivesExactlyOneCarrierNotApproved )
{
	vfr_VdeFaceFinder mL = finder( { det( 1, 2, 1.0f, -0.9f ), det( 5, 6, 1.0f, -0.3f ) } );
	const std::vector< epi_CommonDCR > outL = faces( mL, frame() );
	// Only the better of the two comes out, with ( -0.3 + 1 ) / 2 = 0.35. The one at -0.9 is
	// dropped, as a frame without an approved face gives one carrier.
	ASSERT_EQ( outL.size(), 1u );
	EXPECT_FALSE( outL[ 0 ].approved() );
	EXPECT_FLOAT_EQ( outL[ 0 ].confidence(), 0.35f );
	// Asking again after the end goes on giving carriers that are not approved.
	EXPECT_FALSE( mL.out().approved() );

	// a blank frame without any detection gives no face at all
	vfr_VdeFaceFinder emptyL = finder();
	const std::vector< epi_CommonDCR > noneL = faces( emptyL, frame() );
	// One carrier comes out here too, so a caller's loop ends the same way with or without
	// detections, but it has no box. Check contains() before get().
	ASSERT_EQ( noneL.size(), 1u );
	EXPECT_FALSE( noneL[ 0 ].approved() );
	EXPECT_FALSE( noneL[ 0 ].contains( epi_TOOLKIT_BOUNDING_BOX ) );
}

TEST_F( VdeFaceFinderTest, RollGoesToTheDetectorWhenItHandlesRoll )
{
	vfr_VdeFaceFinder mL = finder( { det( 1, 2, 1.0f, 0.5f ) } );
	mL.fanE.stepE = 15;
	float aL = 30;
	// The fan becomes 5 steps from -30 to 30.
	mL.execute( "set roll", &aL );
	mL.scanRegionE = ets_IntRect( 2, 2, 40, 30 );
	mL.in( frame() );
	const auto& callsL = fake( mL ).callsE;
	ASSERT_EQ( callsL.size(), 1u );
	EXPECT_EQ( callsL[ 0 ].what, "roll" );
	// The detector is given the start angle and the whole span, ( 5 - 1 ) * 15 = 60, not the step
	// or the end angle.
	EXPECT_EQ( callsL[ 0 ].args, std::vector< float >( { -30, 60 } ) );
	// One pass over the image is enough when the detector covers the roll itself, and the scan
	// region is handed on with it.
	ASSERT_EQ( fake( mL ).regionsE.size(), 1u );
	EXPECT_EQ( fake( mL ).regionsE[ 0 ].vecMax.x, 40 );
}

TEST_F( VdeFaceFinderTest, ExternalRollRefusesColourAndSubRegions )
{
	struct Case
	{
		bool colour;
		ets_IntRect region;
		const char* error;
	} casesL[] = {
		{ true, ets_IntRect( 0, 0, 0, 0 ), "Detectors with external roll handling do not support color. Set allowColorE = false" },
		{ false, ets_IntRect( 0, 0, 10, 10 ), "Detectors with external roll handling do not support scan-sub-regions. Set region to (0,0,0,0)" },
		{ false, ets_IntRect( 5, 5, 5, 40 ), nullptr },   // no area: the whole image
		// sides wider than an int
		{ false, ets_IntRect( -2000000000, 0, 2000000000, 10 ), "Detectors with external roll handling do not support scan-sub-regions. Set region to (0,0,0,0)" },
		{ false, ets_IntRect( -2000000000, 5, 2000000000, 5 ), nullptr },
	};
	// For the widest region xMax - xMin is 4000000000, which as a 32 bit int would wrap to
	// -294967296 and pass for an empty region. The test for an area therefore has to work without
	// that difference, or in a wider type.
	for( const Case& cL : casesL )
	{
		// The second argument makes the detector refuse roll, which sends the finder down the path
		// of turning images.
		vfr_VdeFaceFinder mL = finder( { det( 4, 4, 1.0f, 0.5f ) }, true );
		mL.fanE.stepE = 15;
		mL.fanE.startE = -15;
		mL.fanE.stepsE = 3;
		mL.allowColorE = cL.colour;
		mL.scanRegionE = cL.region;
		const std::string errL = errorOf( [ & ] { mL.in( frame() ); } );
		if( cL.error != nullptr )
		{
			EXPECT_NE( errL.find( std::string( "void vfr_VdeFaceFinder::inProcess() const:\n" ) + cL.error ), std::string::npos ) << errL;
			// in() has failed, so there are no passes or detections to look at.
			continue;
		}
		EXPECT_EQ( errL, "" );
		// three turned images, the upright one unchanged in size
		ASSERT_EQ( fake( mL ).regionsE.size(), 3u );
		// The scripted detection carries a roll of 3, yet only the angles of the fan may appear:
		// the finder puts in the angle of the image in which the face was found.
		std::vector< float > rollsL;
		for( int32 iL = 0; iL < mL.detectionsE.size(); iL++ ) rollsL.push_back( mL.detectionsE[ iL ].roll );
		EXPECT_FALSE( rollsL.empty() );
		for( float rL : rollsL ) EXPECT_TRUE( rL == 15.0f || rL == 0.0f || rL == -15.0f ) << rL;
	}
}

TEST_F( VdeFaceFinderTest, ATurnedIconIsFoundOnTheFanWithItsRollAndGraph )
{
	vpf_init();
	// The 24 pixel icon is centred at 48 + 12 = 60 and 38 + 12 = 50, the centre of the 120 x 100
	// picture. Turning about that point leaves the icon's centre in place, which onIcon below
	// relies on.
	const int32 wL = 120, hL = 100, pxL = 48, pyL = 38;
	const float thetaL = 30.0f;
	const eim_ByteImage uprightL = vbf_fixtures::planted( wL, hL, pxL, pyL );
	// the picture turned by 30 degrees about its centre, same size (the icon stays inside)
	ets_Float2DAlt turnL;
	turnL.rotation( float( thetaL * M_PI / 180.0 ), ets_Float2DVec( float( wL / 2 ), float( hL / 2 ) ) );
	eim_ByteImage turnedL;
	turnedL.warp( uprightL, turnL, wL, hL );

	vpf_SatDetector dL;
	dL.featureE = vpf_fixtures::eyeBand();
	dL.maxDefScaleE = 1.3f;
	egp_SpatialGraph refL;
	// The eyes are given in the coordinates of the 24 pixel window, not of the picture; the
	// planted corner is added where they are compared.
	const float eyesL[ 2 ][ 2 ] = { { 8, 10 }, { 16, 10 } };
	for( int32 iL = 0; iL < 2; iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( refL.addNode() );
		nL.idE = iL;
		nL.posE = ets_Float3DVec( eyesL[ iL ][ 0 ], eyesL[ iL ][ 1 ], 0 );
	}
	dL.refGraphE = refL;
	vfr_VdeFaceFinder mL;
	mL.detectorE = dL;
	mL.fanE.stepE = 15;
	// 30 degrees is a whole step of this fan, -30 + 4 * 15, so the angle of the picture is met
	// exactly and the roll can be compared without a tolerance.
	float aL = 30;
	mL.execute( "set roll", &aL );
	ASSERT_EQ( mL.fanE.stepsE, 5 );

	// the turned picture's empty corners give hits of their own: take the best face on the icon
	const auto onIcon = [ & ]( const std::vector< epi_CommonDCR >& facesA ) {
		// Returns the first match, which is also the best one because faces come out best first,
		// or -1 if none is near the icon. The closing carrier may have no box and is passed over.
		for( size_t iL = 0; iL < facesA.size(); iL++ )
		{
			if( !facesA[ iL ].contains( epi_TOOLKIT_BOUNDING_BOX ) ) continue;
			const ets_FloatRect& bL = static_cast< const ets_FloatRect& >( facesA[ iL ].get( epi_TOOLKIT_BOUNDING_BOX ) );
			// Centres are compared, not corners, since the centre stays put under the turn; 4
			// pixels allow for the detector's scan grid.
			const float cxL = ( bL.vecMin.x + bL.vecMax.x ) * 0.5f, cyL = ( bL.vecMin.y + bL.vecMax.y ) * 0.5f;
			if( std::fabs( cxL - float( pxL + 12 ) ) < 4.0f && std::fabs( cyL - float( pyL + 12 ) ) < 4.0f ) return int( iL );
		}
		return -1;
	};
	const std::vector< epi_CommonDCR > outL = faces( mL, frame( turnedL ) );
	const int bestL = onIcon( outL );
	ASSERT_GE( bestL, 0 );
	ASSERT_TRUE( outL[ size_t( bestL ) ].approved() );
	const ebs_FloatArr& poseL = static_cast< const ebs_FloatArr& >( outL[ size_t( bestL ) ].get( epi_POSE_INFO ) );
	EXPECT_EQ( poseL[ 2 ], thetaL );
	const egp_SpatialGraph& gL = outL[ size_t( bestL ) ].spatialGraph( epi_TOOLKIT_GRAPH );
	ASSERT_EQ( gL.nodeCount(), 2 );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		// turnL leads from the upright picture to the turned one, so applying it to the planted
		// eyes gives where the finder has to report them. A graph left in the coordinates of the
		// turned-back image would miss by more than the tolerance.
		const ets_Float2DVec wantL = turnL * ets_Float2DVec( float( pxL ) + eyesL[ iL ][ 0 ], float( pyL ) + eyesL[ iL ][ 1 ] );
		EXPECT_NEAR( gL.node( iL ).posE.x, wantL.x, 2.5f ) << iL;
		EXPECT_NEAR( gL.node( iL ).posE.y, wantL.y, 2.5f ) << iL;
	}

	// upright only, the turned icon scores lower than on its own step
	vfr_VdeFaceFinder uL( mL );
	uL.fanE.stepsE = 0;
	const std::vector< epi_CommonDCR > upL = faces( uL, frame( turnedL ) );
	const int upBestL = onIcon( upL );
	// Upright, the icon may also be missed altogether, and that is accepted. Only a hit there has
	// to score lower.
	if( upBestL >= 0 )
	{
		EXPECT_LT( upL[ size_t( upBestL ) ].confidence(), outL[ size_t( bestL ) ].confidence() );
	}
}

TEST_F( VdeFaceFinderTest, StreamFormsRoundTripAndOlderVersionsKeepDefaults )
{
	vfr_VdeFaceFinder mL = finder( { det( 1, 2, 1.0f, 0.5f ) } );
	mL.fanE.startE = -45;
	mL.fanE.stepE = 15;
	mL.fanE.stepsE = 7;
	mL.allowColorE = true;
	mL.placeGraphListE = true;
	mL.scanRegionE = ets_IntRect( 1, 2, 3, 4 );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mL, tL );
		const vfr_VdeFaceFinder backL = fromData< vfr_VdeFaceFinder >( dataL, tL );
		// Writing the read object again has to give the same data, which also covers fields that
		// are not compared one by one here.
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_EQ( backL.fanE.stepsE, 7 );
		EXPECT_EQ( backL.scanRegionE.vecMax.y, 4 );
	}
	const std::string textL = toText( mL );
	EXPECT_NE( textL.find( "\n1.04\ndetector =" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\nplace graph list into dcr =   true" ), std::string::npos ) << textL;
	// a 1.00 stream ends after the detector
	const std::string oldL = textL.substr( 0, textL.find( "\nslant start" ) + 1 ).replace( textL.find( "\n1.04\n" ), 6, "\n1.00\n" );
	// The cut keeps the newline before the slant fields, and the version is exchanged for one of
	// the same length. The reader must then not ask for the later fields, and leaves them at the
	// defaults checked below.
	const vfr_VdeFaceFinder oldM = fromData< vfr_VdeFaceFinder >( oldL );
	EXPECT_EQ( oldM.fanE.stepE, 22.5f );
	EXPECT_EQ( oldM.fanE.stepsE, 0 );
	EXPECT_FALSE( oldM.placeGraphListE );
	// The detector belongs to the oldest form too and has to be read in full.
	ASSERT_FALSE( oldM.detectorE.isEmpty() );
	EXPECT_STREQ( oldM.detectorE->classId().nameE, "eit_FakeDetector" );
	// Assigning an object of another class is refused with both class names in the text.
	EXPECT_EQ( errorOf( [ & ] { vfr_VdeFaceFinder bL; bL = ets_IntRect(); } ),
	           "ert_Error ebs_Object& vfr_VdeFaceFinder::operator=( const ebs_Object& objectA ) : cannot convert class 'ets_IntRect&' into 'vfr_VdeFaceFinder&'" );
}

namespace
{
	const int32 vbfPlantXG = 17, vbfPlantYG = 11;

	vfr_VbfFaceFinder vbfFinder( const eim_ByteImage& imageA )
	{
		// the scanner's scale-1 image leaves out the last column and row
		const vbf_fixtures::Bits bitsL = vbf_fixtures::oracleBits( vbf_fixtures::sampled( imageA, imageA.width() - 1, imageA.height() - 1, 1 ),
		                                                            imageA.width() - 1, imageA.height() - 1, 1, 0 );
		// The feature is built from the bits of the very image to be searched, at the planted
		// position, so the detector fits that window exactly.
		vbf_ScanDetector dL;
		dL.featureE = vbf_fixtures::patternFeature( bitsL, vbfPlantXG, vbfPlantYG );
		// The pair 1, 0 is the same as in the call of oracleBits above. The two belong together:
		// with other parameters the scanner would compute bits that the feature was not built
		// from.
		dL.bitParamE = vbf_BitParam( 1, 0 );
		dL.maxDefScaleE = 1.4f;
		egp_SpatialGraph refL;
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( refL.addNode() );
		nL.posE = ets_Float3DVec( 8, 10, 0 );
		dL.refGraphE = refL;
		vfr_VbfFaceFinder mL;
		mL.detectorE = dL;
		return mL;
	}
}

TEST_F( VdeFaceFinderTest, TheBitFeatureFinderEmitsThePlantedIconAndChecksItsDetector )
{
	vbf_init();
	const eim_ByteImage imageL = vbf_fixtures::planted( 64, 48, vbfPlantXG, vbfPlantYG );
	vfr_VbfFaceFinder mL = vbfFinder( imageL );
	const std::vector< epi_CommonDCR > outL = faces( mL, frame( imageL ) );
	// At least one face and the closing carrier.
	ASSERT_GE( outL.size(), 2u );
	ASSERT_TRUE( outL[ 0 ].approved() );
	const ets_FloatRect& bL = static_cast< const ets_FloatRect& >( outL[ 0 ].get( epi_TOOLKIT_BOUNDING_BOX ) );
	EXPECT_EQ( bL.vecMin.x, float( vbfPlantXG ) );
	EXPECT_EQ( bL.vecMin.y, float( vbfPlantYG ) );
	EXPECT_EQ( bL.vecMax.x, float( vbfPlantXG + 24 ) );
	EXPECT_GT( outL[ 0 ].confidence(), 0.5f );
	// The single reference node at x = 8 in the window comes out at 17 + 8 = 25, unscaled because
	// the hit is at scale 1.
	EXPECT_EQ( outL[ 0 ].spatialGraph( epi_TOOLKIT_GRAPH ).node( 0 ).posE.x, float( vbfPlantXG + 8 ) );
	EXPECT_FALSE( outL.back().approved() );

	// an upright-only slant step of 0 degrees finds the same window
	mL.fanE.stepE = 30;
	// A fan of one step starting at 0 covers 0 degrees only, whatever stepE is. It still goes
	// through the fan, unlike stepsE = 0.
	mL.fanE.startE = 0;
	mL.fanE.stepsE = 1;
	const std::vector< epi_CommonDCR > fanL = faces( mL, frame( imageL ) );
	ASSERT_TRUE( fanL[ 0 ].approved() );
	EXPECT_EQ( static_cast< const ets_FloatRect& >( fanL[ 0 ].get( epi_TOOLKIT_BOUNDING_BOX ) ).vecMin.x, float( vbfPlantXG ) );

	float zeroL = 0.0f;
	// With a step of 0 an angle of 0 is accepted and clears the fan, as in the other finder.
	mL.fanE.stepE = 0;
	mL.execute( "set roll", &zeroL );
	EXPECT_EQ( mL.fanE.stepsE, 0 );
	EXPECT_FALSE( mL.canExecute( "set region" ) );

	vfr_VbfFaceFinder emptyL;
	EXPECT_NE( errorOf( [ & ] { emptyL.in( frame() ); } ).find( "void vfr_VbfFaceFinder::inProcess() const:\ndetector is missing" ), std::string::npos );
	vfr_VbfFaceFinder wrongL;
	// The assignment takes any detector; its class is checked when a frame comes in.
	wrongL.detectorE = eit_FakeDetector();
	EXPECT_NE( errorOf( [ & ] { wrongL.in( frame() ); } )
	               .find( "incorrect detector attached (eit_FakeDetector); must inherit vbf_Detector\nYou might want to use vfr_VdeFaceFinder instead of this class\n" ),
	           std::string::npos );

	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mL, tL );
		EXPECT_EQ( toText( fromData< vfr_VbfFaceFinder >( dataL, tL ), tL ), dataL );
	}
	EXPECT_NE( toText( mL ).find( "\n1.01\ndetector =" ), std::string::npos );
}

TEST_F( VdeFaceFinderTest, TheMultiPoseDetectorEmitsOneFrontalFaceForTwoPoseChannelsOnTheIcon )
{
	vpf_init();
	const eim_ByteImage imageL = vbf_fixtures::planted( 80, 60, vpf_fixtures::kPlantX, vpf_fixtures::kPlantY );
	// two channels, a turned and a frontal pose of the eye-band feature: both fire on the icon
	ebs_ObjectArr channelsL;
	// Channel 0 has the turned pose, channel 1 the frontal one. Only the second angle tells a
	// winner apart later: 10 for the turned channel, 0 for the frontal.
	const float posesL[ 2 ][ 2 ] = { { 5, 10 }, { 0, 0 } };
	for( int32 iL = 0; iL < 2; iL++ )
	{
		vpf_PyramidSatFeature pL;
		pL.mainFeatureRefE = vpf_fixtures::eyeBand();
		pL.mainPoseListE.append( ets_Float3DVec( posesL[ iL ][ 0 ], posesL[ iL ][ 1 ], 0.0f ) );
		egp_SpatialGraph gL;
		gL.addNode().idE = 0;
		// The node sits at x = 6 in the turned channel and at x = 8 in the frontal one, so the
		// graph that comes out shows which pose it was taken from.
		gL.setNodePos( 0, ets_Float3DVec( iL == 0 ? 6.0f : 8.0f, 10.0f, 0.0f ) );
		pL.mainGraphListE.append() = gL;
		// the frontal pose scores lower than the turned one before the frontal factor
		if( iL == 1 ) pL.mainWeightArrE.append( 0.6f );
		vpf_PoseFeature channelL;
		channelL.pyramidFeatureListE.append() = pL;
		// the channel's reference distance: eyes 8 pixels apart
		egp_SpatialGraph refL;
		refL.addNode().idE = 0;
		refL.addNode().idE = 1;
		refL.setNodePos( 0, ets_Float3DVec( 8, 10, 0 ) );
		refL.setNodePos( 1, ets_Float3DVec( 16, 10, 0 ) );
		channelL.refGraphE = refL;
		channelL.hitLimitE = 1;
		channelsL.append() = channelL;
	}
	vpf_PyramidSatDetector detL;
	detL.featureE = channelsL;
	detL.maxDefScaleE = 1.3f;
	vfr_MultiPoseFaceDetector mL;
	mL.detectorRefE = detL;

	const std::vector< epi_CommonDCR > outL = faces( mL, frame( imageL ) );
	ASSERT_GE( outL.size(), 1u );
	ASSERT_TRUE( outL[ 0 ].approved() );
	const ebs_FloatArr& poseL = static_cast< const ebs_FloatArr& >( outL[ 0 ].get( epi_POSE_INFO ) );
	// The frontal channel wins although its weight of 0.6 lowers its score, so the frontal factor
	// has to make up for that.
	EXPECT_EQ( poseL[ 0 ], 0.0f );
	EXPECT_EQ( poseL[ 1 ], 0.0f );
	EXPECT_EQ( poseL[ 3 ], 1.0f );
	const ets_FloatRect& bL = static_cast< const ets_FloatRect& >( outL[ 0 ].get( epi_TOOLKIT_BOUNDING_BOX ) );
	EXPECT_NEAR( bL.vecMin.x, float( vpf_fixtures::kPlantX ), 2.0f );
	// hitsE[ 0 ] is the hit behind the first face, and uls.z is its scale. The box is measured
	// against it, because the scale at which the icon is found is not fixed here.
	EXPECT_NEAR( bL.vecMax.x - bL.vecMin.x, 28.0f * ( mL.hitsE[ 0 ].uls.z ), 1e-3f );
	// the frontal pose's graph, placed on the window
	const egp_SpatialGraph& gL = outL[ 0 ].spatialGraph( epi_TOOLKIT_GRAPH );
	// One node, so this is the graph from mainGraphListE; the channel's refGraphE has two.
	ASSERT_EQ( gL.nodeCount(), 1 );
	// The offset scales with the window, 8 pixels at scale 1. The turned pose's graph would give
	// 6.
	EXPECT_NEAR( gL.node( 0 ).posE.x - bL.vecMin.x, 8.0f * mL.hitsE[ 0 ].uls.z, 1e-3f );
	// without the frontal factor the turned pose wins the icon
	vfr_MultiPoseFaceDetector plainL( mL );
	// A factor of 1 takes away the preference, and the unweighted turned channel comes first. This
	// shows that the result above is due to the factor and not to the order of the channels.
	plainL.frontalFactorE = 1.0f;
	const std::vector< epi_CommonDCR > plainOutL = faces( plainL, frame( imageL ) );
	ASSERT_TRUE( plainOutL[ 0 ].approved() );
	EXPECT_EQ( static_cast< const ebs_FloatArr& >( plainOutL[ 0 ].get( epi_POSE_INFO ) )[ 1 ], 10.0f );
	// the turned pose's hit on the same icon was merged away
	for( size_t iL = 1; iL < outL.size(); iL++ )
		if( outL[ iL ].approved() )
		{
			// Sums the shift of the corner in x and y. More than 10 pixels means another place in
			// the image, so a second approved face on the icon would fail here.
			const ets_FloatRect& oL = static_cast< const ets_FloatRect& >( outL[ iL ].get( epi_TOOLKIT_BOUNDING_BOX ) );
			EXPECT_GT( std::fabs( oL.vecMin.x - bL.vecMin.x ) + std::fabs( oL.vecMin.y - bL.vecMin.y ), 10.0f ) << iL;
		}
}
