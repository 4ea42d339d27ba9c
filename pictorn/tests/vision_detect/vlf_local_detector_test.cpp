// The local detector: a displaced landmark graph refined node by node by cascades that
// search around each scan node, the node scan's grid and neighbourhood, node selection,
// the confidence, kept input nodes, refusals and the stream forms.

#include <cmath>
#include <string>

#include "detect_fakes.h"
#include "ebs_Collections.h"
#include "eim_ByteImage.h"
#include "vcf_fixtures.h"
#include "vlf_Compact.h"
#include "vlf_Init.h"
#include "vlf_LocalDetector.h"
#include "vde_Pose.h"
#include "eim_ColorImages.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	class VlfLocalDetectorTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vlf_init();
			eit_init();
		}
	};

	/** the icon's eyes (a dark 8 x 8 centre cell in a bright ring) and mouth (dark middle band) at scale 2 */
	vlf_LocalDetector detector()
	{
		vlf_LocalDetector dL;
		dL.patchSizeE = vlf_PatchSize( 24, 24 );
		dL.scanWidthE = dL.scanHeightE = 12;
		dL.refGraphE = iconGraphAt( 2, 0, 0 );
		for( int32 iL = 0; iL < 3; iL++ ) dL.scanNodesE.append( ets_Float2DVec( 2 * kIconNodes[ iL ][ 0 ], 2 * kIconNodes[ iL ][ 1 ] ) );
		dL.tagsE = { ebs_String( "Left eye" ), ebs_String( "Right eye" ), ebs_String( "Mouth" ) };
		ebs_ObjectArr featuresL;
		featuresL.append() = blobFeature( 6, 8, 8, 24, 24 );
		featuresL.append() = blobFeature( 6, 8, 8, 24, 24 );
		featuresL.append() = blobFeature( 4, 24, 4, 24, 24 ); // a dark band of 4 rows between bright ones
		dL.featureArrE = featuresL;
		return dL;
	}
}

TEST_F( VlfLocalDetectorTest, DisplacedGraphsAreRefinedNodeByNode )
{
	const eim_ByteImage imageL = iconPicture();
	const egp_SpatialGraph truthL = iconGraphAt( 2, 30, 20 );
	struct Case
	{
		float scale, dx, dy;
	} casesL[] = { { 2.0f, 0, 0 }, { 2.0f, 3, -2 }, { 2.1f, -2, 3 }, { 1.9f, 2, 2 } };
	for( const Case& cL : casesL )
	{
		vlf_LocalDetector dL = detector();
		egp_SpatialGraph outL;
		const float confL = dL.process( imageL, iconGraphAt( cL.scale, 30 + cL.dx, 20 + cL.dy ), outL );
		EXPECT_GT( confL, 0.0f );
		EXPECT_LT( confL, 1.0f );
		ASSERT_EQ( outL.nodeCount(), 3 );
		for( int32 iL = 0; iL < 3; iL++ )
		{
			EXPECT_NEAR( outL.node( iL ).posE.x, truthL.node( iL ).posE.x, 1.0f ) << cL.scale << " " << cL.dx << " " << cL.dy << " node " << iL;
			EXPECT_NEAR( outL.node( iL ).posE.y, truthL.node( iL ).posE.y, 1.0f ) << cL.scale << " " << cL.dx << " " << cL.dy << " node " << iL;
		}
		ebs_FloatArr confsL;
		EXPECT_EQ( dL.confidences( confsL ), 3 );
		EXPECT_GT( confsL[ 0 ], 0.0f );
	}
}

TEST_F( VlfLocalDetectorTest, NodeScanGridNeighbourhoodAndUndetectedNodes )
{
	const eim_ByteImage imageL = iconPicture();
	const egp_SpatialGraph startL = iconGraphAt( 2, 30, 20 );
	egp_SpatialGraph outL;
	// a node whose windows are all rejected with confidence 0 keeps its scan position
	vlf_LocalDetector dL = detector();
	static_cast< ebs_ObjectArr& >( *dL.featureArrE.ptr() )[ 2 ] = eit_ScriptedFeature( 1, -1, 0.0f );
	dL.process( imageL, startL, outL );
	EXPECT_FALSE( dL.foundE[ 2 ] );
	EXPECT_EQ( dL.confE[ 2 ], 0.0f );
	EXPECT_TRUE( dL.foundE[ 0 ] );

	// windows counted per node: stride 1 scans the whole ( scan + 1 )^2 block; stride 4 a sparse
	// grid, and with every window above the dense threshold each grid point's 5 x 5 block
	struct Case
	{
		int32 stride;
		float denseThr;
	} casesL[] = { { 1, -1.0f }, { 4, 1e9f }, { 4, -1.0f } };
	std::vector< int32 > countsL;
	for( const Case& cL : casesL )
	{
		vlf_LocalDetector sL = detector();
		ebs_ObjectArr& fL = static_cast< ebs_ObjectArr& >( *sL.featureArrE.ptr() );
		for( int32 iL = 0; iL < 3; iL++ ) fL[ iL ] = eit_ScriptedFeature( 2, 0, 1.0f );
		sL.strideE = cL.stride;
		sL.denseConfThrE = cL.denseThr;
		sL.process( imageL, startL, outL );
		countsL.push_back( static_cast< const eit_ScriptedFeature& >( sL.featuresE.object( 0 ) ).evaluationsE );
	}
	EXPECT_EQ( countsL[ 0 ], 13 * 13 );
	EXPECT_EQ( countsL[ 2 ], 25 * countsL[ 1 ] );
}

TEST_F( VlfLocalDetectorTest, PoseKeptNodesRefusalsAndStreamForms )
{
	const eim_ByteImage imageL = iconPicture();
	egp_SpatialGraph startL = iconGraphAt( 2, 30, 20 );
	egp_SpatialNode& extraL = static_cast< egp_SpatialNode& >( startL.addNode() );
	extraL.idE = 7;
	extraL.posE = ets_Float3DVec( 5, 6, 0 );
	vlf_LocalDetector dL = detector();
	dL.keepInputNodesE = true;
	vlf_Specs specsL;
	specsL.tiltE = 5;
	specsL.panE = -10;
	dL.specsE = specsL;
	egp_SpatialGraph outL;
	dL.process( imageL, startL, outL );
	ASSERT_EQ( outL.nodeCount(), 4 );
	EXPECT_EQ( outL.node( 3 ).idE, 7 );
	EXPECT_FLOAT_EQ( outL.node( 3 ).posE.x, 5.0f );
	EXPECT_NEAR( vde_poseVec( outL.principalMatE, 0 ).y, -10.0f, 1e-3 );
	EXPECT_FLOAT_EQ( dL.tiltPan().x, 5.0f );
	EXPECT_EQ( &dL.feature( "Mouth" ), &static_cast< const vlf_Feature& >( dL.featuresE.object( 2 ) ) );

	vlf_LocalDetector badL = detector();
	EXPECT_NE( errorOf( [ & ] { badL.feature( "Nose" ); } ).find( ":\ncould not find tag 'Nose'" ), std::string::npos );
	eim_UVByteImage uvL( 10, 10, false );
	EXPECT_NE( errorOf( [ & ] { badL.process( uvL, startL, outL ); } ).find( ":\neim_UVByteImage is not handled in vlf_LocalDetector" ), std::string::npos );
	badL.shapeMapE = vlf_Specs();
	EXPECT_NE( errorOf( [ & ] { badL.process( imageL, startL, outL ); } ).find( ":\nwrong shape map attached (vlf_Specs)" ), std::string::npos );
	vlf_LocalDetector wrongL = detector();
	wrongL.featureArrE = vlf_Specs();
	EXPECT_NE( errorOf( [ & ] { wrongL.init(); } ).find( ":\nfeatureArrE contains wrong object (vlf_Specs)" ), std::string::npos );
	vlf_LocalDetector noneL;
	EXPECT_NE( errorOf( [ & ] { noneL.specs(); } ).find( ":\ndetector has no features" ), std::string::npos );

	// both stream forms; version 1.00 has no stride and dense threshold
	vlf_LocalDetector sL = detector();
	sL.strideE = 2;
	sL.outlierDistanceE = 3;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vlf_LocalDetector backL = fromData< vlf_LocalDetector >( toText( sL, typeL ), typeL );
		EXPECT_EQ( toText( backL ), toText( sL ) );
		EXPECT_STREQ( backL.tagsE[ 2 ].cStr(), "Mouth" );
	}
	std::string oldL = toText( sL );
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	for( const char* labelL : { "stride =", "dense conf thr =" } )
	{
		const size_t atL = oldL.find( labelL );
		oldL.erase( atL, oldL.find( '\n', atL ) + 1 - atL );
	}
	EXPECT_EQ( fromData< vlf_LocalDetector >( oldL ).strideE, 1 );
	// sizes that would span a huge search region are refused on reading
	std::string wideL = toText( sL );
	wideL.replace( wideL.find( "scan width =" ), std::string( "scan width =                 12" ).size(), "scan width = 100000" );
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_LocalDetector >( wideL ); } ).find( "outside [0, 4096]" ), std::string::npos ) << wideL.substr( 0, 300 );
	// the scan-data form: a local detector named as a feature gives its own feature of that tag
	const std::string dataL = "vlf_LocalDetector 1.01 patch size = ( 24, 24 ) scan width = 8 scan height = 8 stride = 1 dense conf thr = 0 "
	                          "interpolated warping = true warp scale threshold = 2 ref graph = ebs_ObjectRef to " +
	                          toText( iconGraphAt( 2, 0, 0 ) ) + " scan data: \"Left eye\" ( 16, 20 ) feature = ebs_ObjectRef to " + toText( detector() ) +
	                          " \"Nose\" ( 24, 28 ) end_of_data stage base = 0.5 outlier distance = -1 reset undetected positions = false "
	                          "keep input nodes = false specs = ebs_ObjectRef to NULL shape map = ebs_ObjectRef to NULL";
	vlf_LocalDetector scanL = fromData< vlf_LocalDetector >( dataL );
	ASSERT_EQ( scanL.tagsE.size(), 2u );
	EXPECT_EQ( toText( scanL.feature( "Left eye" ) ), toText( detector().feature( "Left eye" ) ) );
	EXPECT_NE( errorOf( [ & ] { scanL.feature( "Nose" ); } ).find( ":\nno feature for tag 'Nose' available" ), std::string::npos );
}
