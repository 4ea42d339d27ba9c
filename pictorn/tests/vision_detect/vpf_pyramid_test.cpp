// Pose features and the pyramid detector: roll tables over quarter turns, mirroring, the
// planted icon found per pose channel with its pose and graph id, channel scale ranges, the
// mirrored channel, stream forms and refusals.

#include <cmath>
#include <string>

#include "vbf_fixtures.h"
#include "vpf_Init.h"
#include "vpf_PyramidDetector.h"
#include "vpf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using vpf_fixtures::eyeBand;

namespace
{
	class VpfPyramidTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vpf_init();
			imageE = vbf_fixtures::planted( 80, 60, vpf_fixtures::kPlantX, vpf_fixtures::kPlantY );
		}
		eim_ByteImage imageE;
	};

	egp_SpatialGraph eyes( float leftXA, float rightXA, int32 leftIdA = 0, int32 rightIdA = 1 )
	{
		egp_SpatialGraph gL;
		gL.addNode().idE = leftIdA;
		gL.addNode().idE = rightIdA;
		gL.setNodePos( 0, ets_Float3DVec( leftXA, 10, 0 ) );
		gL.setNodePos( 1, ets_Float3DVec( rightXA, 10, 0 ) );
		return gL;
	}

	/** one pose of the eye-band feature: tilt, pan and roll in degrees, its graph's eyes at x 8 and 18 */
	vpf_PyramidSatFeature poseOf( const vpf_Feature& featureA, float tiltA, float panA, float rollA = 0.0f )
	{
		vpf_PyramidSatFeature pL;
		pL.mainFeatureRefE = featureA;
		pL.mainPoseListE.append( ets_Float3DVec( tiltA, panA, rollA ) );
		pL.mainGraphListE.append() = eyes( 8, 18 );
		return pL;
	}

	vpf_PoseFeature channelOf( int32 posesA )
	{
		vpf_PoseFeature cL;
		for( int32 iL = 0; iL < posesA; iL++ ) cL.pyramidFeatureListE.append() = poseOf( eyeBand(), 5.0f, 10.0f * float( iL ) );
		cL.refGraphE = eyes( 8, 16 );
		cL.hitLimitE = 1;
		return cL;
	}

	vpf_PyramidSatDetector detector( const ebs_Object& featureA )
	{
		vpf_PyramidSatDetector dL;
		dL.featureE = featureA;
		dL.maxDefScaleE = 1.3f;
		return dL;
	}

	vpf_RectFeature turned( vpf_RectFeature fA, int32 quarterTurnsA, bool mirrorA = false )
	{
		if( mirrorA ) fA.mirrorX();
		for( int32 tL = 0; tL < quarterTurnsA; tL++ ) fA.rotateRight90();
		for( int32 tL = 0; tL < -quarterTurnsA; tL++ ) fA.rotateLeft90();
		return fA;
	}

	/** an asymmetric feature, so that turns and mirrors show */
	vpf_RectFeature corner()
	{
		vpf_RectFeature fL = eyeBand();
		vpf_fixtures::addRect( fL, 1, 2, 5, 3, 0.5f );
		fL.cntArrE[ 0 ] = 3;
		return fL;
	}
}

TEST_F( VpfPyramidTest, RollTablesTurnThePosesByQuarterTurns )
{
	// three poses, no roll range: step 30, only angle 0 lies strictly inside ( -15, 15 )
	vpf_PoseFeature threeL = channelOf( 3 );
	threeL.setRoll( 0.0f, 0.0f );
	ASSERT_EQ( threeL.rollTable().size(), 1 );
	const vpf_PyramidSatFeature& zeroL = static_cast< const vpf_PyramidSatFeature& >( threeL.rollTable().object( 0 ) );
	EXPECT_EQ( zeroL.rollAngle(), 0.0f );
	EXPECT_EQ( zeroL.mainPoseListE[ 0 ].y, 0.0f );

	// two poses over the whole circle: all eight angles; -180 is pose 0 turned left twice
	vpf_PoseFeature twoL;
	twoL.pyramidFeatureListE.append() = poseOf( corner(), 0.0f, 0.0f );
	twoL.pyramidFeatureListE.append() = poseOf( turned( corner(), 0, true ), 0.0f, 20.0f );
	twoL.setRoll( -180.0f, 360.0f );
	const ebs_ObjectArr& tableL = twoL.rollTable();
	ASSERT_EQ( tableL.size(), 8 );
	const int32 turnsL[ 8 ] = { -2, -2, -1, -1, 0, 0, 1, 1 };
	for( int32 iL = 0; iL < 8; iL++ )
	{
		const vpf_PyramidSatFeature& fL = static_cast< const vpf_PyramidSatFeature& >( tableL.object( iL ) );
		EXPECT_FLOAT_EQ( fL.rollAngle(), -180.0f + 45.0f * float( iL ) ) << iL;
		EXPECT_EQ( fL.mainPoseListE[ 0 ].y, iL % 2 == 0 ? 0.0f : 20.0f ) << iL;
		EXPECT_EQ( toText( fL.mainSet().object( 0 ) ), toText( turned( corner(), turnsL[ iL ], iL % 2 == 1 ) ) ) << iL;
	}
	// a narrower range: -45 .. 45 with step 45 keeps -45, 0, 45
	twoL.setRoll( -45.0f, 90.0f );
	EXPECT_EQ( twoL.rollTable().size(), 3 );
	// an empty list or a foreign entry is refused
	vpf_PoseFeature emptyL;
	EXPECT_NE( errorOf( [ & ] { emptyL.init(); } ).find( "void vpf_PoseFeature::init() const\n:empty pyramidFeatureList\n" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { emptyL.patchWidth(); } ).find( "int32 vpf_PoseFeature::patchWidth() const\n:empty pyramidFeatureList\n" ), std::string::npos );
	emptyL.pyramidFeatureListE.append() = eyeBand();
	EXPECT_NE( errorOf( [ & ] { emptyL.init(); } ).find( ":only vpf_PyramidSatFeature is supported\n" ), std::string::npos );
}

TEST_F( VpfPyramidTest, MirroringSwapsSidesAndTurnsByTheRoll )
{
	// a pose rolled by 45 turns right once after the mirror, -45 left once, 30 not at all
	struct Case
	{
		float roll;
		int32 turns;
	} casesL[] = { { 45.0f, 1 }, { -45.0f, -1 }, { 30.0f, 0 }, { 90.0f, 2 }, { 360.0f, 0 },
		// a stored roll of no real pose: its turns saturate (and four turns are none), or none for NaN
		{ 3e15f, 3 }, { -3e15f, 0 }, { std::nanf( "" ), 0 } };
	for( const Case& cL : casesL )
	{
		vpf_PyramidSatFeature fL = poseOf( corner(), 5.0f, 12.0f, cL.roll );
		fL.mirrorX();
		EXPECT_EQ( toText( *fL.mainFeatureRefE.ptr() ), toText( turned( corner(), cL.turns, true ) ) ) << cL.roll;
		EXPECT_EQ( fL.mainPoseListE[ 0 ].y, -12.0f );
		const egp_SpatialGraph& gL = static_cast< const egp_SpatialGraph& >( fL.mainGraphListE.object( 0 ) );
		// the eyes at 8 and 18 trade places: id 0 now at 24 - 8, id 1 at 24 - 18
		EXPECT_EQ( gL.node( 0 ).idE, 1 );
		EXPECT_FLOAT_EQ( gL.node( 0 ).posE.x, 16.0f );
		EXPECT_EQ( gL.node( 1 ).idE, 0 );
		EXPECT_FLOAT_EQ( gL.node( 1 ).posE.x, 6.0f );
	}

	// a pose feature mirrored twice is itself again; ref id 1 follows when ref id 2 is 45
	vpf_PoseFeature pL = channelOf( 2 );
	pL.pyramidFeatureListE.object( 0 ) = poseOf( corner(), 5.0f, 10.0f );
	pL.refGraphE = eyes( 8, 16, 0, 240 );
	pL.refId1E = 1;
	pL.refId2E = 45;
	const std::string beforeL = toText( pL );
	pL.mirrorXFlagE = true;
	pL.mirrorX();
	EXPECT_EQ( pL.refId1E, 0 );
	EXPECT_FALSE( pL.mirrorXFlagE );
	EXPECT_EQ( pL.refGraphE.node( 1 ).idE, 241 );
	EXPECT_NE( toText( pL ), beforeL );
	pL.mirrorX();
	EXPECT_EQ( toText( pL ), beforeL );

	// mismatched lists are refused before anything turns
	vpf_PyramidSatFeature badL = poseOf( eyeBand(), 0, 0 );
	ebs_ObjectArr twoL;
	twoL.append() = eyeBand();
	twoL.append() = eyeBand();
	badL.mainFeatureRefE = twoL;
	EXPECT_NE( errorOf( [ & ] { badL.init(); } ).find( "void vpf_PyramidSatFeature::init() const:\n mismatch in main feature size with pose and/or graph \n" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { badL.mirrorX(); } ).find( "mismatch in main feature size" ), std::string::npos );
	badL.mainFeatureRefE = ebs_ObjectRef();
	EXPECT_NE( errorOf( [ & ] { badL.init(); } ).find( ":\n no main feature attached\n" ), std::string::npos );

	// features of another size than the window (they would read past it) are refused
	vpf_RectFeature smallL;
	smallL.patchWidthE = smallL.patchHeightE = 30;
	vpf_PyramidSatFeature preL = poseOf( eyeBand(), 0, 0 );
	preL.preFeatureRefE = smallL;
	EXPECT_NE( errorOf( [ & ] { preL.init(); } ).find( " feature sizes differ (30 x 30, 24 x 24)" ), std::string::npos );
	vpf_SatFeature satL;
	satL.mainFeatureRefE = eyeBand();
	satL.preFeatureRefE = smallL;
	EXPECT_NE( errorOf( [ & ] { satL.init(); } ).find( "feature sizes differ" ), std::string::npos );
	vpf_RectFeature wideL = eyeBand();
	wideL.patchWidthE = 30;
	wideL.idxArrE.clear();
	wideL.wgtArrE.clear();
	wideL.cntArrE[ 0 ] = 0;
	vpf_PoseFeature turnL;
	turnL.pyramidFeatureListE.append() = poseOf( wideL, 0, 0 );
	turnL.setRoll( 90.0f, 0.0f );
	EXPECT_NE( errorOf( [ & ] { turnL.init(); } ).find( "only square features can be turned by a quarter" ), std::string::npos );
	turnL.pyramidFeatureListE.append() = poseOf( eyeBand(), 0, 0 );
	turnL.setRoll( 0.0f, 0.0f );
	EXPECT_NE( errorOf( [ & ] { turnL.init(); } ).find( ":pose sizes differ" ), std::string::npos );
}

TEST_F( VpfPyramidTest, APoseChannelFindsTheIconWithItsPose )
{
	vpf_PoseFeature cL = channelOf( 1 );
	cL.pyramidFeatureListE.object( 0 ) = poseOf( eyeBand(), 5.0f, 10.0f );
	vpf_PyramidSatDetector dL = detector( cL );
	ebs_ObjectList graphsL;
	graphsL.append() = eyes( 1, 2 );
	dL.setGraphId( 0, graphsL );
	ASSERT_EQ( graphsL.size(), 2 );
	vde_DetInfoArr infoL;
	ASSERT_GE( dL.pyramidProcess( 0, imageE, infoL ), 1 );
	EXPECT_NEAR( infoL[ 0 ].uls.x, float( vpf_fixtures::kPlantX ), 2.0f );
	EXPECT_NEAR( infoL[ 0 ].uls.y, float( vpf_fixtures::kPlantY ), 2.0f );
	EXPECT_GT( infoL[ 0 ].act, 0.0f );
	EXPECT_EQ( infoL[ 0 ].tilt, 5.0f );
	EXPECT_EQ( infoL[ 0 ].pan, 10.0f );
	// the hit names the pose's graph in the shared list, not the channel
	EXPECT_EQ( infoL[ 0 ].gdx, 1 );
	// process over all channels marks hits with the channel instead
	vde_DetInfoArr allL;
	ASSERT_GE( dL.process( imageE, allL ), 1 );
	EXPECT_EQ( allL[ 0 ].gdx, 0 );
	EXPECT_FLOAT_EQ( allL[ 0 ].uls.x, infoL[ 0 ].uls.x );

	// a weight scales the pose's activity
	vpf_PoseFeature wL = cL;
	static_cast< vpf_PyramidSatFeature& >( wL.pyramidFeatureListE.object( 0 ) ).mainWeightArrE.append( 0.5f );
	vde_DetInfoArr weightedL;
	detector( wL ).pyramidProcess( 0, imageE, weightedL );
	ASSERT_GE( weightedL.size(), 1 );
	EXPECT_NEAR( std::atanh( weightedL[ 0 ].act ), 0.5 * std::atanh( infoL[ 0 ].act ), 1e-4 );

	// the icon turned right is found by the quarter-turned copy with roll 90
	vpf_PyramidSatDetector rL = detector( cL );
	EXPECT_TRUE( rL.setRollRange( -180.0f, 360.0f ) );
	vde_DetInfoArr turnedL;
	rL.pyramidProcess( 0, vpf_fixtures::turnedRight( imageE ), turnedL );
	ASSERT_GE( turnedL.size(), 1 );
	EXPECT_NEAR( turnedL[ 0 ].uls.x, float( 60 - vpf_fixtures::kPlantY - 24 ), 2.0f );
	EXPECT_NEAR( turnedL[ 0 ].uls.y, float( vpf_fixtures::kPlantX ), 2.0f );
	EXPECT_FLOAT_EQ( turnedL[ 0 ].roll, 90.0f );

	// a channel that is no pose feature is refused
	vpf_SatFeature satL;
	satL.mainFeatureRefE = eyeBand();
	vde_DetInfoArr noneL;
	EXPECT_NE( errorOf( [ & ] { detector( satL ).pyramidProcess( 0, imageE, noneL ); } ).find( "int32 vpf_PyramidSatDetector::pyramidProcess( const eim_ByteImage& imageA, vde_DetInfoArr& infoArrA ) const only support vpf_PoseFeature\n" ),
	           std::string::npos );
}

TEST_F( VpfPyramidTest, MirroredChannelsAndChannelScales )
{
	vpf_PoseFeature cL = channelOf( 1 );
	cL.pyramidFeatureListE.object( 0 ) = poseOf( corner(), 5.0f, 10.0f );
	cL.mirrorXFlagE = true;
	vpf_PyramidSatDetector dL = detector( cL );
	ASSERT_EQ( dL.channels(), 2 );
	const vpf_PoseFeature& mL = static_cast< const vpf_PoseFeature& >( dL.channel( 1 ) );
	const vpf_PyramidSatFeature& mpL = static_cast< const vpf_PyramidSatFeature& >( mL.pyramidFeatureListE.object( 0 ) );
	EXPECT_EQ( toText( *mpL.mainFeatureRefE.ptr() ), toText( turned( corner(), 0, true ) ) );
	EXPECT_EQ( mpL.mainPoseListE[ 0 ].y, -10.0f );
	// in a collection the mirrored copies follow all channels
	ebs_ObjectArr bothL;
	bothL.append() = cL;
	vpf_SatFeature satL;
	satL.mainFeatureRefE = eyeBand();
	bothL.append() = satL;
	vpf_PyramidSatDetector cdL = detector( bothL );
	ASSERT_EQ( cdL.channels(), 3 );
	EXPECT_TRUE( cdL.channel( 2 ).isKindOf( vpf_classId( vpf_PoseFeature_ID ) ) );
	EXPECT_EQ( cdL.setChannelParameter( 1, 40.0f, 60.0f ), 0.0f );

	// eyes 8 apart in the reference graph: scales from object distances
	cL.mirrorXFlagE = false;
	cL.refGraphE = eyes( 4, 24 );
	cL.refDistanceScaleFactorE = 2.0f;
	cL.hitLimitE = 4;
	vpf_PyramidSatDetector sL = detector( cL );
	// d = 20: min 2 * 40 / 20 = 4 above max 60 / 20 = 3, so both are 3
	EXPECT_FLOAT_EQ( sL.setChannelParameter( 0, 40.0f, 60.0f ), 20.0f );
	EXPECT_FLOAT_EQ( sL.minScale(), 3.0f );
	EXPECT_FLOAT_EQ( sL.maxScale(), 3.0f );
	EXPECT_EQ( sL.hitLimitE, 4 );
	// no maximum: the detector's max def scale; the minimum never below 1
	sL.setChannelParameter( 0, 10.0f, 0.0f );
	EXPECT_FLOAT_EQ( sL.minScale(), 1.0f );
	EXPECT_FLOAT_EQ( sL.maxScale(), 1.3f );
	EXPECT_FLOAT_EQ( sL.scanner().maxScaleE, 1.3f );
	cL.refId2E = 7;
	vpf_PyramidSatDetector lostL = detector( cL );
	EXPECT_NE( errorOf( [ & ] { lostL.setChannelParameter( 0, 40.0f, 60.0f ); } ).find( ":\nCould not determine reference distance in reference graph" ), std::string::npos );

	// compact channels need the contrast limit
	vpf_PyramidSatDetector compL = detector( cL );
	compL.compactFeaturesE = true;
	EXPECT_NE( errorOf( [ & ] { compL.channels(); } ).find( "void vpf_PyramidSatDetector::setupFeature() const:\nUse of compact features but minContrastE < 1.0When using compact features keep the contrast limit at or above 1.0 to avoid overflow" ),
	           std::string::npos );
}

TEST_F( VpfPyramidTest, StreamFormsAndAssignments )
{
	vpf_PoseFeature cL = channelOf( 2 );
	cL.rollEstimatorRefE = vpf_RollEstimator();
	cL.mirrorXFlagE = true;
	cL.refDistanceScaleFactorE = 1.5f;
	vpf_PyramidSatDetector dL = detector( cL );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_EQ( toText( fromData< vpf_PoseFeature >( toText( cL, tL ), tL ), tL ), toText( cL, tL ) );
		const vpf_PyramidSatFeature& fL = static_cast< const vpf_PyramidSatFeature& >( cL.pyramidFeatureListE.object( 0 ) );
		EXPECT_EQ( toText( fromData< vpf_PyramidSatFeature >( toText( fL, tL ), tL ), tL ), toText( fL, tL ) );
		const vpf_PyramidSatDetector backL = fromData< vpf_PyramidSatDetector >( toText( dL, tL ), tL );
		EXPECT_EQ( toText( backL, tL ), toText( dL, tL ) );
		EXPECT_EQ( backL.channels(), 2 );
	}
	// version 1.01 of the pose feature has no mirror flag and no scale factor
	std::string textL = toText( cL );
	textL.replace( textL.find( "1.02" ), 4, "1.01" );
	textL.erase( textL.find( "mirror X flag" ) );
	const vpf_PoseFeature oldL = fromData< vpf_PoseFeature >( textL );
	EXPECT_FALSE( oldL.mirrorXFlagE );
	EXPECT_EQ( oldL.refDistanceScaleFactorE, 1.0f );
	// a pyramid feature read in text may name a detector in place of its feature
	const vpf_PyramidSatFeature& fL = static_cast< const vpf_PyramidSatFeature& >( cL.pyramidFeatureListE.object( 0 ) );
	std::string fTextL = toText( fL );
	const std::string mainL = toText( *fL.mainFeatureRefE.ptr() );
	fTextL.replace( fTextL.find( mainL ), mainL.size(), toText( detector( eyeBand() ) ) );
	EXPECT_EQ( toText( *fromData< vpf_PyramidSatFeature >( fTextL ).mainFeatureRefE.ptr() ), mainL );

	// assignment from a summed-area-table detector takes its parameters and patch size
	vpf_SatDetector satL;
	satL.featureE = cL;
	satL.hitLimitE = 6;
	satL.minContrastE = 2.0f;
	vpf_PyramidSatDetector aL;
	aL = static_cast< const ebs_Object& >( satL );
	EXPECT_EQ( aL.hitLimitE, 6 );
	EXPECT_EQ( aL.patchWidthE, 24 );
	EXPECT_EQ( aL.channels(), 2 );
	EXPECT_NE( errorOf( [ & ] { aL = static_cast< const ebs_Object& >( vpf_RollEstimator() ); } ).find( "ebs_Object& vpf_PyramidSatDetector::operator=( const ebs_Object& objectA ) : cannot convert class 'vpf_RollEstimator&' into 'vpf_PyramidSatDetector&'" ),
	           std::string::npos );
	// a pre-scan stride without a pre feature, a pose feature holding something else
	vpf_PyramidSatFeature preL = fL;
	preL.preScanStrideE = 2;
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_PyramidSatFeature >( toText( preL ) ); } ).find( ":\npreScanStrideE > 1 but no pre feature attached" ), std::string::npos );
	vpf_PoseFeature wrongL = cL;
	wrongL.pyramidFeatureListE.append() = eyeBand();
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_PoseFeature >( toText( wrongL ) ); } ), "" );
	EXPECT_NE( errorOf( [ & ] { cL.activity( nullptr, 0, 0.0f, 0.0f ); } ).find( ":\nfunction is not implemented" ), std::string::npos );
}
