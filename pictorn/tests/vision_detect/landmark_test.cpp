// Local detectors (sequence, parallel array with its fusion methods, pose-gated detector
// with the mirrored try) and the landmarker module.

#include <cmath>
#include <string>

#include "ebs_Collections.h"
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
	class LandmarkTest : public testing::Test
	{
	protected:
		void SetUp() override { eit_init(); }
	};

	/** nodes 1 at (0, 0) and 2 at (10, 0), the pose of the angles (convention 0) */
	egp_SpatialGraph face( ets_Float3DVec poseA = ets_Float3DVec() )
	{
		egp_SpatialGraph gL;
		gL.addNode().idE = 1;
		gL.addNode().idE = 2;
		gL.setNodePos( 0, ets_Float3DVec( 0, 0, 0 ) );
		gL.setNodePos( 1, ets_Float3DVec( 10, 0, 0 ) );
		gL.principalMatE = vde_poseMat( poseA, 0 );
		return gL;
	}

	eit_FakeLocalDetector local( float confA, float dxA, float dyA = 0.0f, int32 extraA = -1 )
	{
		eit_FakeLocalDetector dL( confA, dxA, dyA );
		dL.extraIdE = extraA;
		return dL;
	}

	vde_LocalDetectorPrlArr parallel( const char* methodA, std::initializer_list< eit_FakeLocalDetector > detsA )
	{
		ebs_ObjectList listL;
		for( const eit_FakeLocalDetector& dL : detsA ) listL.append( dL );
		vde_LocalDetectorPrlArr aL;
		aL.arrE = listL;
		aL.fusionMethodE = methodA;
		return aL;
	}

	const eim_ByteImage& image()
	{
		static eim_ByteImage imageL( 40, 30, false );
		return imageL;
	}
}

TEST_F( LandmarkTest, SequenceRefinesStepByStepAndAveragesTheConfidences )
{
	vde_LocalDetectorSequence seqL;
	seqL.sequenceE.append( local( 0.6f, 1, 0 ) );
	seqL.sequenceE.append( local( 0.2f, 0, 2 ) );
	egp_SpatialGraph gL = face();
	EXPECT_FLOAT_EQ( seqL.process( image(), gL, gL ), 0.4f );
	EXPECT_TRUE( gL.node( 1 ).posE == ets_Float3DVec( 11, 2, 0 ) );
	EXPECT_FLOAT_EQ( vde_LocalDetectorSequence().process( image(), gL, gL ), 0.0f );

	seqL.sequenceE.append( ets_IntRect() );
	EXPECT_NE( errorOf( [ & ] { seqL.process( image(), gL, gL ); } ).find( "sequenceE[2] is ets_IntRect (must be vde_LocalDetector)" ), std::string::npos );

	vde_LocalDetectorSequence centresL;
	eit_FakeLocalDetector aL, bL;
	aL.centerE = ets_Float2DVec( 10, 20 );
	bL.centerE = ets_Float2DVec( 0, -40 );
	centresL.sequenceE.append( aL );
	centresL.sequenceE.append( bL );
	EXPECT_FLOAT_EQ( centresL.poseCenter().x, 5.0f );
	EXPECT_FLOAT_EQ( centresL.poseCenter().y, -10.0f );
}

TEST_F( LandmarkTest, ParallelArrayFusesByItsMethod )
{
	struct Case
	{
		vde_LocalDetectorPrlArr arr;
		float conf;
		int32 nodes;
		float node0x;
	} casesL[] = {
		{ parallel( "", { local( 0.3f, 1 ), local( 0.7f, 2 ) } ), 0.7f, 2, 2 },
		{ parallel( "max conf", { local( -0.3f, 1 ), local( -0.1f, 2 ) } ), 0.0f, 2, 0 }, // the input graph
		{ parallel( "append nodes", { local( 0.2f, 1 ), local( 0.4f, 3 ) } ), 0.3f, 4, 1 },
		{ parallel( "fuse graphs", { local( 1, 4 ), local( 3, 8, 0, 9 ), local( -1, 50 ) } ), 2.0f, 3, 7 }, // (4 + 3 * 8) / 4
		{ parallel( "fuse graphs", { local( 0, 4 ), local( -2, 8 ) } ), 0.0f, 2, 0 }, // nothing fused: the input graph
	};
	for( Case& cL : casesL )
	{
		egp_SpatialGraph outL;
		EXPECT_FLOAT_EQ( cL.arr.process( image(), face(), outL ), cL.conf ) << cL.arr.fusionMethodE.cStr();
		ASSERT_EQ( outL.nodeCount(), cL.nodes ) << cL.arr.fusionMethodE.cStr();
		EXPECT_FLOAT_EQ( outL.node( 0 ).posE.x, cL.node0x ) << cL.arr.fusionMethodE.cStr();
	}
	// a node only one graph has keeps its position; the matrices are weighted alike
	egp_SpatialGraph fusedL;
	parallel( "fuse graphs", { local( 1, 4 ), local( 3, 8, 0, 9 ) } ).process( image(), face(), fusedL );
	EXPECT_TRUE( fusedL.node( 2 ).posE == ets_Float3DVec( 108, 100, 0 ) );
	EXPECT_EQ( fusedL.node( 2 ).idE, 9 );
	EXPECT_FLOAT_EQ( fusedL.principalMatE.a11, 1.0f );

	const char* sigL = "float vde_LocalDetectorPrlArr::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const:\n";
	egp_SpatialGraph outL;
	EXPECT_NE( errorOf( [ & ] { parallel( "vote", { local( 1, 1 ) } ).process( image(), face(), outL ); } )
	               .find( std::string( sigL ) + "Unhandled fusion method 'vote'" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { parallel( "", {} ).process( image(), face(), outL ); } ).find( "array is empty" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vde_LocalDetectorPrlArr().process( image(), face(), outL ); } ).find( "array is empty" ), std::string::npos );
	vde_LocalDetectorPrlArr wrongL;
	wrongL.arrE = ets_IntRect();
	EXPECT_NE( errorOf( [ & ] { wrongL.process( image(), face(), outL ); } ).find( "wrong array object (ets_IntRect)" ), std::string::npos );
	ebs_ObjectList mixedL;
	mixedL.append( local( 1, 1 ) );
	mixedL.append( ets_IntRect() );
	wrongL.arrE = mixedL;
	EXPECT_NE( errorOf( [ & ] { wrongL.process( image(), face(), outL ); } ).find( "array contains wrong detector object (ets_IntRect)" ),
	           std::string::npos );
}

TEST_F( LandmarkTest, PoseDetectorRunsOnlyNearItsPoseAndTriesTheMirroredFace )
{
	vde_LocalPoseDetector poseL;
	eit_FakeLocalDetector innerL = local( 0.5f, 3 );
	innerL.centerE = ets_Float2DVec( 0, -20 );
	poseL.detectorE = innerL;
	poseL.tiltDevE = 10;
	poseL.panDevE = 5;
	ebs_IntArr mapL;
	mapL.size( 2 );
	mapL[ 0 ] = 1;
	mapL[ 1 ] = 2;
	poseL.nodeIdMapE = mapL;
	const eit_FakeLocalDetector& usedL = static_cast< const eit_FakeLocalDetector& >( *poseL.detectorE.ptr() );

	// tilt too far off: the input graph, the detector never asked
	egp_SpatialGraph outL;
	EXPECT_EQ( poseL.process( image(), face( ets_Float3DVec( 30, -20, 0 ) ), outL ), 0.0f );
	EXPECT_EQ( usedL.callsE, 0 );
	EXPECT_TRUE( outL.node( 1 ).posE == ets_Float3DVec( 10, 0, 0 ) );

	// the pan of the face matches
	EXPECT_FLOAT_EQ( poseL.process( image(), face( ets_Float3DVec( 2, -18, 0 ) ), outL ), 0.5f );
	EXPECT_FLOAT_EQ( outL.node( 0 ).posE.x, 3.0f );

	// the mirrored face matches only with pan symmetry; ids and pose come back unmirrored
	egp_SpatialGraph inL = face( ets_Float3DVec( 0, 20, 0 ) );
	EXPECT_EQ( poseL.process( image(), inL, outL ), 0.0f );
	poseL.enforcePanSymmetryE = true;
	EXPECT_FLOAT_EQ( poseL.process( image(), inL, outL ), 0.5f );
	EXPECT_EQ( outL.node( 0 ).idE, 1 );
	EXPECT_EQ( outL.node( 1 ).idE, 2 );
	EXPECT_FLOAT_EQ( outL.node( 0 ).posE.x, 3.0f );
	EXPECT_NEAR( vde_poseVec( outL.principalMatE, 0 ).y, 20.0f, 1e-3 );
	EXPECT_FLOAT_EQ( poseL.poseCenter().y, 0.0f );

	// a mirrored graph swaps the paired ids and the sign of the pan
	egp_SpatialGraph mL = face( ets_Float3DVec( 0, 20, 0 ) );
	poseL.mirrorNodeIds( mL );
	EXPECT_EQ( mL.node( 0 ).idE, 2 );
	EXPECT_EQ( mL.node( 1 ).idE, 1 );
	EXPECT_NEAR( vde_poseVec( mL.principalMatE, 0 ).y, -20.0f, 1e-3 );

	vde_LocalPoseDetector emptyL;
	EXPECT_NE( errorOf( [ & ] { emptyL.process( image(), inL, outL ); } ).find( "Missing or incorrect detector object" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { emptyL.mirrorNodeIds( mL ); } ).find( "invalid node id map" ), std::string::npos );
}

TEST_F( LandmarkTest, IdMapPairsLeftAndRightNodesAndIsBuiltWhenRead )
{
	ebs_IntAssoc assocL;
	assocL.add( "Left eye", 3 );
	assocL.add( "Right eye", 7 );
	assocL.add( "nose", 5 );
	assocL.add( "Left ear", 11 );
	vde_LocalPoseDetector poseL;
	ebs_IntArr mapL = poseL.idMap( assocL );
	ASSERT_EQ( mapL.size(), 2 );
	EXPECT_EQ( mapL[ 0 ], 3 );
	EXPECT_EQ( mapL[ 1 ], 7 );

	ebs_IntAssoc badL;
	badL.add( "Left####", 1 );
	EXPECT_NE( errorOf( [ & ] { poseL.idMap( badL ); } ).find( "partial string '####' is used as indentifyer in node registry" ), std::string::npos );

	poseL.nodeIdMapE = assocL;
	poseL.detectorE = local( 1, 0 );
	poseL.panDevE = 4.5f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vde_LocalPoseDetector backL = fromData< vde_LocalPoseDetector >( toText( poseL, typeL ), typeL );
		ASSERT_FALSE( backL.nodeIdMapE.isEmpty() );
		ASSERT_STREQ( backL.nodeIdMapE->classId().nameE, "ebs_IntArr" );
		EXPECT_EQ( static_cast< const ebs_IntArr& >( *backL.nodeIdMapE.ptr() ).size(), 2 );
		EXPECT_EQ( backL.panDevE, 4.5f );
	}
}

TEST_F( LandmarkTest, LandmarkerRefinesTheFaceAndAddsItsResults )
{
	vde_LandmarkerModule mL;
	mL.moduleId( 7 );
	mL.localDetectorE = local( 0.3f, 1, 1 );
	mL.confMapE = eit_DoubleOp();
	mL.boxParamE = vde_BoxParam();
	mL.lightEstimatorE = eit_FakeLightEstimator();

	epi_CommonDCR cL;
	image() >> cL;
	cL.set( epi_MAIN_SPATIAL_GRAPH, face( ets_Float3DVec( 4, -6, 8 ) ) );
	cL.approved( false );
	mL.processApprovedOnly( false );
	mL.in( cL );
	epi_CommonDCR outL = mL.out();
	EXPECT_TRUE( outL.approved() );
	EXPECT_FLOAT_EQ( outL.confidence(), 0.6f );
	const ebs_ObjectSSet& attrL = static_cast< const ebs_ObjectSSet& >( outL.get( epi_ATTRIBUTES ) );
	EXPECT_FLOAT_EQ( static_cast< const ebs_FloatObj& >( *attrL.objectRef( ebs_String( "lm-conf" ) ).ptr() ).valueE, 0.6f );
	EXPECT_EQ( static_cast< const ebs_IntObj& >( outL.get( epi_LM_ID ) ).valueE, 7 );
	EXPECT_TRUE( outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).node( 1 ).posE == ets_Float3DVec( 11, 1, 0 ) );
	EXPECT_TRUE( outL.spatialGraph( epi_TOOLKIT_GRAPH ).node( 1 ).posE == ets_Float3DVec( 11, 1, 0 ) );
	EXPECT_TRUE( outL.boundingBox() == ets_FloatRect( 3.5f, -1.5f, 8.5f, 3.5f ) ); // centre (6, 1), spread 5
	const ets_FloatVec& lightL = static_cast< const ets_FloatVec& >( outL.get( epi_LIGHT_INFO ) );
	EXPECT_EQ( lightL[ 0 ], 2.0f );
	EXPECT_EQ( lightL[ 1 ], 40.0f );
	// without a pose estimator the pose is that of the graph as it came, read in convention 1
	ets_Float3DVec expectedL = vde_poseVec( vde_poseMat( ets_Float3DVec( 4, -6, 8 ), 0 ), 1 );
	const ets_FloatVec& poseL = static_cast< const ets_FloatVec& >( outL.get( epi_POSE_INFO ) );
	ASSERT_EQ( poseL.size(), 3 );
	EXPECT_FLOAT_EQ( poseL[ 0 ], expectedL.x );
	EXPECT_FLOAT_EQ( poseL[ 2 ], expectedL.z );

	eit_FakePoseEstimator estL;
	estL.anglesE = ets_Float3DVec( 5, 10, 15 );
	mL.poseEstimatorE = estL;
	mL.confMapE.release();
	mL.in( cL );
	outL = mL.out();
	EXPECT_FLOAT_EQ( outL.confidence(), 0.3f );
	const ets_FloatVec& pose2L = static_cast< const ets_FloatVec& >( outL.get( epi_POSE_INFO ) );
	EXPECT_NEAR( pose2L[ 0 ], 5.0f, 1e-3 );
	EXPECT_NEAR( pose2L[ 1 ], 10.0f, 1e-3 );
	EXPECT_NEAR( pose2L[ 2 ], 15.0f, 1e-3 );
}

TEST_F( LandmarkTest, LandmarkerWarpsTheSdkGraphOntoTheRefinedFace )
{
	// face nodes 1..4 (not in one plane); the sdk graph holds them turned by 30 degrees about z,
	// halved and shifted, plus a node 9 of its own
	const float ptsL[][ 3 ] = { { 0, 0, 0 }, { 10, 0, 2 }, { 5, 8, -3 }, { 4, 3, 6 } };
	egp_SpatialGraph faceL, sdkL;
	const double cL30 = std::cos( M_PI / 6 ), sL30 = std::sin( M_PI / 6 );
	auto similarL = [ & ]( float xA, float yA, float zA ) {
		return ets_Float3DVec( float( 0.5 * ( cL30 * xA - sL30 * yA ) + 20 ), float( 0.5 * ( sL30 * xA + cL30 * yA ) - 7 ), 0.5f * zA + 3 );
	};
	for( int32 iL = 0; iL < 4; iL++ )
	{
		faceL.addNode().idE = iL + 1;
		faceL.setNodePos( iL, ets_Float3DVec( ptsL[ iL ][ 0 ], ptsL[ iL ][ 1 ], ptsL[ iL ][ 2 ] ) );
		sdkL.addNode().idE = iL + 1;
		sdkL.setNodePos( iL, similarL( ptsL[ iL ][ 0 ], ptsL[ iL ][ 1 ], ptsL[ iL ][ 2 ] ) );
	}
	sdkL.addNode().idE = 9;
	sdkL.setNodePos( 4, similarL( 2, -4, 1 ) );
	faceL.principalMatE = vde_poseMat( ets_Float3DVec( 3, 4, 5 ), 0 );

	vde_LandmarkerModule mL;
	mL.localDetectorE = local( 0.4f, 1, 2 ); // moves every face node by (1, 2)
	mL.sdkGraphE = sdkL;
	epi_CommonDCR cL;
	image() >> cL;
	cL.set( epi_MAIN_SPATIAL_GRAPH, faceL );
	mL.in( cL );
	epi_CommonDCR outL = mL.out();
	const egp_SpatialGraph& tL = outL.spatialGraph( epi_TOOLKIT_GRAPH );
	ASSERT_EQ( tL.nodeCount(), 5 );
	const float expectedL[][ 3 ] = { { 1, 2, 0 }, { 11, 2, 2 }, { 6, 10, -3 }, { 5, 5, 6 }, { 3, -2, 1 } };
	for( int32 iL = 0; iL < 5; iL++ )
	{
		EXPECT_EQ( tL.node( iL ).idE, iL < 4 ? iL + 1 : 9 );
		EXPECT_NEAR( tL.node( iL ).posE.x, expectedL[ iL ][ 0 ], 2e-3 ) << iL;
		EXPECT_NEAR( tL.node( iL ).posE.y, expectedL[ iL ][ 1 ], 2e-3 ) << iL;
		EXPECT_NEAR( tL.node( iL ).posE.z, expectedL[ iL ][ 2 ], 2e-3 ) << iL;
	}
	EXPECT_TRUE( tL.principalMatE == faceL.principalMatE );
	// the stored sdk graph itself is not moved
	EXPECT_TRUE( static_cast< const egp_SpatialGraph& >( *mL.sdkGraphE.ptr() ).node( 4 ).posE == similarL( 2, -4, 1 ) );
}

TEST_F( LandmarkTest, LandmarkerRefusesMissingOrWrongParts )
{
	epi_CommonDCR cL;
	image() >> cL;
	cL.set( epi_MAIN_SPATIAL_GRAPH, face() );
	struct Case
	{
		const char* part;
		const char* message;
	} casesL[] = {
		{ "none", "void vfr_VdeLandmarker::inProcess() const:\ndetector is missing" },
		{ "detector", "Incorrect detector attached 'ets_IntRect'" },
		{ "pose", "Incorrect pose estimator attached 'ets_IntRect'" },
		{ "light", "Incorrect light estimator attached 'ets_IntRect'" },
		{ "sdk", "Incorrect sdk graph attached 'ets_IntRect'" },
	};
	for( const Case& kL : casesL )
	{
		vde_LandmarkerModule mL;
		std::string partL = kL.part;
		std::string errL = errorOf( [ & ] {
			if( partL == "detector" ) mL.localDetectorE = ets_IntRect();
			else if( partL != "none" ) mL.localDetectorE = local( 1, 0 );
			if( partL == "pose" ) mL.poseEstimatorE = ets_IntRect();
			if( partL == "light" ) mL.lightEstimatorE = ets_IntRect();
			if( partL == "sdk" ) mL.sdkGraphE = ets_IntRect();
			mL.in( cL );
		} );
		EXPECT_NE( errL.find( kL.message ), std::string::npos ) << kL.part << ": " << errL;
	}
}

TEST_F( LandmarkTest, LandmarkerStreamFormIsAKeyedBlock )
{
	vde_LandmarkerModule mL;
	mL.allowColorE = true;
	mL.localDetectorE = local( 0.25f, 2 );
	mL.confMapE = eit_DoubleOp();
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		std::string dataL = toText( mL, typeL );
		vde_LandmarkerModule backL = fromData< vde_LandmarkerModule >( dataL, typeL );
		EXPECT_TRUE( backL.allowColorE );
		ASSERT_FALSE( backL.localDetectorE.isEmpty() );
		EXPECT_EQ( static_cast< const eit_FakeLocalDetector& >( *backL.localDetectorE.ptr() ).confE, 0.25f );
		EXPECT_FALSE( backL.confMapE.isEmpty() );
		EXPECT_TRUE( backL.poseEstimatorE.isEmpty() );
		EXPECT_EQ( toText( backL, typeL ), dataL );
	}
	std::string textL = toText( mL );
	size_t openL = textL.find( "{" );
	ASSERT_NE( openL, std::string::npos );
	std::string headL = textL.substr( 0, openL );
	// keys in any order, repeated ones: the last wins
	vde_LandmarkerModule keyedL = fromData< vde_LandmarkerModule >( headL + "{ allow color = true conf map = NULL allow color = false }" );
	EXPECT_FALSE( keyedL.allowColorE );
	EXPECT_TRUE( keyedL.confMapE.isEmpty() );
	EXPECT_NE( errorOf( [ & ] { fromData< vde_LandmarkerModule >( headL + "{ allow colour = true }" ); } ).find( "'}' expected" ), std::string::npos );

	// binary 1.00 has no light estimator
	esm_OutMemStream outL( esm_IO_BINARY );
	mL.epi_Module::write( outL );
	outL.write( int32( 100 ) );
	outL.write( true );
	mL.localDetectorE.write( outL );
	mL.poseEstimatorE.write( outL );
	mL.confMapE.write( outL );
	mL.sdkGraphE.write( outL );
	mL.boxParamE.write( outL );
	vde_LandmarkerModule oldL = fromData< vde_LandmarkerModule >( std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) ),
	                                                              esm_IO_BINARY );
	EXPECT_FALSE( oldL.confMapE.isEmpty() );
	EXPECT_TRUE( oldL.lightEstimatorE.isEmpty() );
	EXPECT_FALSE( oldL.localDetectorE.isEmpty() );
}
