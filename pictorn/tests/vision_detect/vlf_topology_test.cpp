// The topology layers: a displaced icon graph moved back by per-node cascades through the
// topology fit, which also places the node without features, the stage weights and their cut-off, the elliptical
// search, mirrored features for the other side, nodes without features, refusals and the
// braces stream forms.

#include <cmath>
#include <functional>
#include <string>

#include "detect_fakes.h"
#include "ebs_Collections.h"
#include "eim_ByteImage.h"
#include "detect_png.h"
#include "vcf_fixtures.h"
#include "vlf_Compact.h"
#include "vlf_Init.h"
#include "vlf_Topology.h"
#include "vtp_TopologyFit.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	class VlfTopologyTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vlf_init();
			eit_init();
		}
	};

	/** the icon's eyes and mouth as a flat model about its centre (any scale: the layers scale it) */
	vtp_Topology iconTopology() { return eit_topology( iconGraphAt( 0.5f, -6, -6 ) ); }

	ebs_IntAssoc eyeNames()
	{
		ebs_IntAssoc aL;
		aL.add( "Left eye", 0 );
		aL.add( "Right eye", 1 );
		aL.add( "Mouth", 2 );
		return aL;
	}

	/** one layer with the given features per node id, eyes 16 px apart (the icon at scale 2) */
	vlf_LocalTopologyLayer layer( std::initializer_list< std::pair< int32, const vlf_Feature* > > featuresA )
	{
		vlf_LocalTopologyLayer lL;
		lL.topologyFitE = vtp_TopologyFit();
		lL.refDistanceE.set( 0, 1, 16 );
		for( const auto& fL : featuresA ) lL.featureSetE.set( int64( fL.first ), *fL.second );
		return lL;
	}

	vlf_LocalTopologyLayerDetector detector( const vlf_LocalTopologyLayer& layerA )
	{
		vlf_LocalTopologyLayerDetector dL;
		dL.topologyE = iconTopology();
		dL.idAssocE = eyeNames();
		dL.layerArrE.append() = layerA;
		dL.initFeatures();
		return dL;
	}

	/** the eyes searched by a dark centre cell in a bright ring; the mouth has no feature */
	vlf_LocalTopologyLayer iconLayer()
	{
		static const vlf_CompactRectFeature eyeL = blobFeature( 6, 8, 8, 24, 24 );
		return layer( { { 0, &eyeL }, { 1, &eyeL } } );
	}

	egp_SpatialGraph uprightGraph( float scaleA, float dxA, float dyA )
	{
		egp_SpatialGraph gL = iconGraphAt( scaleA, dxA, dyA );
		gL.principalMatE = ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 );
		return gL;
	}
}

TEST_F( VlfTopologyTest, DisplacedGraphsAreMovedOntoTheIcon )
{
	const eim_ByteImage imageL = iconPicture();
	const egp_SpatialGraph truthL = iconGraphAt( 2, 30, 20 );
	struct Case
	{
		float scale, dx, dy;
	} casesL[] = { { 2.0f, 33, 18 }, { 2.0f, 27, 23 }, { 1.9f, 31, 21 }, { 2.1f, 29, 19 }, { 2.0f, 30, 20 } };
	for( const Case& cL : casesL )
	{
		vlf_LocalTopologyLayerDetector dL = detector( iconLayer() );
		egp_SpatialGraph outL;
		const float confL = dL.process( imageL, uprightGraph( cL.scale, cL.dx, cL.dy ), outL );
		EXPECT_GT( confL, 1.0f );
		ASSERT_EQ( outL.nodeCount(), 3 );
		for( int32 iL = 0; iL < 2; iL++ )
		{
			EXPECT_NEAR( outL.node( iL ).posE.x, truthL.node( iL ).posE.x, 1.0 ) << cL.dx << " " << cL.dy << " node " << iL;
			EXPECT_NEAR( outL.node( iL ).posE.y, truthL.node( iL ).posE.y, 1.0 ) << cL.dx << " " << cL.dy << " node " << iL;
		}
		// the mouth is not measured: the model places it below the eyes, away from where the given graph had it
		EXPECT_NEAR( outL.node( 2 ).posE.x, truthL.node( 2 ).posE.x, 1.0 ) << cL.dx << " " << cL.dy;
		EXPECT_NEAR( outL.node( 2 ).posE.y, truthL.node( 2 ).posE.y, 1.0 ) << cL.dx << " " << cL.dy;
		// an upright pose with rows of unit length
		EXPECT_NEAR( outL.principalMatE.a11, 1.0f, 1e-3 );
		EXPECT_NEAR( outL.principalMatE.a22, 1.0f, 1e-3 );
		EXPECT_NEAR( outL.principalMatE.a12, 0.0f, 1e-3 );
	}
	{
		// the graph before (blue) and after (red) on the icon
		vlf_LocalTopologyLayerDetector dL = detector( iconLayer() );
		const egp_SpatialGraph startL = uprightGraph( 2.0f, 33, 18 );
		egp_SpatialGraph endL;
		dL.process( imageL, startL, endL );
		std::vector< detect_png::Mark > marksL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			marksL.push_back( { startL.node( iL ).posE.x, startL.node( iL ).posE.y, -1, -1, 60, 60, 255 } );
			marksL.push_back( { endL.node( iL ).posE.x, endL.node( iL ).posE.y, -1, -1, 255, 40, 40 } );
		}
		EXPECT_TRUE( detect_png::writeMarked( std::string( VISION_DETECT_OUT_DIR ) + "/topology_graph_before_after.png", imageL, marksL ) );
	}
	// two layers: the second starts where the first ended
	vlf_LocalTopologyLayerDetector twoL = detector( iconLayer() );
	twoL.layerArrE.append() = iconLayer();
	twoL.initFeatures();
	egp_SpatialGraph outL;
	twoL.process( imageL, uprightGraph( 2.0f, 34, 17 ), outL );
	for( int32 iL = 0; iL < 2; iL++ ) EXPECT_NEAR( outL.node( iL ).posE.x, truthL.node( iL ).posE.x, 1.0 ) << iL;

	// layer by layer on one record set: each layer's records are taken in its own frame and
	// kept in the image's, so both layers' records of an eye lie on that eye
	vlf_LocalTopologyLayer lL = iconLayer();
	lL.initFeatures( true, eyeNames() );
	vtp_Detection detL;
	egp_SpatialGraph gL = uprightGraph( 2.1f, 33, 18 );
	lL.process( imageL, iconTopology(), gL, detL );
	lL.process( imageL, iconTopology(), gL, detL );
	EXPECT_EQ( detL.detectionsE, 4 );
	EXPECT_EQ( detL.positionsE, 2 );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		ASSERT_EQ( detL.records( iL ).size(), 10 );
		for( int32 kL = 0; kL < 10; kL += 5 )
		{
			EXPECT_NEAR( detL.records( iL )[ kL ], truthL.node( iL ).posE.x, 1.5 ) << "eye " << iL << " record " << kL / 5;
			EXPECT_NEAR( detL.records( iL )[ kL + 1 ], truthL.node( iL ).posE.y, 1.5 ) << "eye " << iL << " record " << kL / 5;
		}
	}
}

TEST_F( VlfTopologyTest, StageWeightsVotesAndTheEllipticalSearch )
{
	// a scripted feature with the same verdict everywhere: its votes are the window count
	// x activity x base^missing stages, centred on the node; the prior adds the input activity
	const eim_ByteImage imageL( 200, 200, false );
	struct Case
	{
		int32 stages, passed, status, scanW, scanH;
		int32 windows;
		double weight;
		/** the vote's shift of the node: the odd frame height puts the node half a pixel off the rows */
		float dy;
	} casesL[] = {
		{ 12, 12, 0, 12, 12, 117, 1.0, 0.0f },            // rows +-6 of widths 13, 13, 13, 11, 9, 5, 1
		{ 12, 4, -1, 12, 12, 117, std::pow( 0.3, 8 ), 0.0f }, // 8 missing stages still vote
		{ 12, 3, -1, 12, 12, 117, 0.0, 0.0f },            // 9 missing stages do not
		{ 12, 12, 0, 12, 0, 13, 1.0, 0.0f },              // no search height: the node's row only
		{ 12, 12, 0, 0, 0, 1, 1.0, 0.0f },
		{ 12, 12, 0, 4, 1, 5 + 2, 1.0, 7.0f / 15.0f },    // hy = 1: e = 2 leaves the centre column above and below
	};
	for( const Case& cL : casesL )
	{
		eit_ScriptedFeature fL( cL.stages, cL.status, 2.0f );
		fL.passedE = cL.passed;
		vlf_LocalTopologyLayer lL = layer( { { 2, &fL } } );
		lL.scanWidthE = cL.scanW;
		lL.scanHeightE = cL.scanH;
		lL.initFeatures( true, eyeNames() );
		vtp_Detection detL;
		egp_SpatialGraph gL = uprightGraph( 2.0f, 60, 60 );
		const float confL = lL.process( imageL, iconTopology(), gL, detL );
		const eit_ScriptedFeature& usedL = static_cast< const eit_ScriptedFeature& >( *lL.workingFeaturesE[ 2 ][ 0 ] );
		EXPECT_EQ( usedL.evaluationsE, cL.windows ) << cL.scanW << " x " << cL.scanH;
		EXPECT_NEAR( confL, 1.0 + cL.windows * 2.0 * cL.weight, 1e-3 ) << cL.passed;
		// the eyes have no features: no measurement; the mouth one, centred on its node
		ASSERT_EQ( detL.idArrE.size(), 3 );
		EXPECT_EQ( detL.records( 0 ).size(), 0 );
		EXPECT_EQ( detL.records( 1 ).size(), 0 );
		ASSERT_EQ( detL.records( 2 ).size(), 5 );
		EXPECT_EQ( detL.detectionsE, 1 );
		EXPECT_EQ( detL.positionsE, 1 );
		// the votes are centred on the node (rows dy = -0.5, 0.5, 1.5 with weights 2, 10, 2 and the prior's 1 at 0 in the odd frame)
		EXPECT_NEAR( gL.node( 2 ).posE.x, 84.0f, 1e-3 );
		EXPECT_NEAR( gL.node( 2 ).posE.y, 96.0f + cL.dy, 1e-3 ) << cL.scanW << " x " << cL.scanH << " passed " << cL.passed;
		// the record is kept in image coordinates, where the fit put the only measured node
		EXPECT_NEAR( detL.records( 2 )[ 0 ], gL.node( 2 ).posE.x, 1e-3 );
		EXPECT_NEAR( detL.records( 2 )[ 1 ], gL.node( 2 ).posE.y, 1e-3 );
		// the eyes keep the model's offsets from the mouth (the icon at scale 2)
		EXPECT_NEAR( gL.node( 0 ).posE.x - gL.node( 2 ).posE.x, -8.0f, 1e-3 );
		EXPECT_NEAR( gL.node( 1 ).posE.y - gL.node( 2 ).posE.y, -16.0f, 1e-3 );
	}
}

TEST_F( VlfTopologyTest, TurnedFeaturesServeTheMirroredNode )
{
	eit_ScriptedFeature turnedL, frontalL;
	vlf_Specs sL;
	sL.panE = 30;
	turnedL.specs( sL );
	for( bool mirrorL : { true, false } )
	{
		vlf_LocalTopologyLayer lL = layer( { { 0, &turnedL }, { 2, &frontalL } } );
		lL.initFeatures( mirrorL, eyeNames() );
		ASSERT_EQ( lL.workingFeaturesE[ 0 ].size(), 1u );
		EXPECT_EQ( lL.workingFeaturesE[ 2 ].size(), 1u ) << "a frontal feature is not copied";
		if( !mirrorL )
		{
			EXPECT_EQ( lL.workingFeaturesE.count( 1 ), 0u );
			continue;
		}
		ASSERT_EQ( lL.workingFeaturesE[ 1 ].size(), 1u );
		const eit_ScriptedFeature& copyL = static_cast< const eit_ScriptedFeature& >( *lL.workingFeaturesE[ 1 ][ 0 ] );
		EXPECT_EQ( copyL.specs().panE, -30.0f );
		EXPECT_EQ( copyL.movesE, std::vector< float >( { 1000.0f } ) );
	}
	// features away from the head pose do not vote: pan 30 against an upright graph
	vlf_LocalTopologyLayer lL = layer( { { 0, &turnedL } } );
	lL.maxPanDevE = 20;
	lL.initFeatures( false, eyeNames() );
	vtp_Detection detL;
	egp_SpatialGraph gL = uprightGraph( 2.0f, 60, 60 );
	lL.process( eim_ByteImage( 200, 200, false ), iconTopology(), gL, detL );
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( *lL.workingFeaturesE[ 0 ][ 0 ] ).evaluationsE, 0 );
	EXPECT_EQ( detL.detectionsE, 0 );
}

TEST_F( VlfTopologyTest, Refusals )
{
	const eim_ByteImage imageL( 100, 100, false );
	egp_SpatialGraph outL;
	vtp_Detection detL;
	struct Bad
	{
		std::function< void() > run;
		const char* message;
	} badL[] = {
		{ [ & ] { vlf_LocalTopologyLayer lL = iconLayer(); egp_SpatialGraph gL = uprightGraph( 2, 0, 0 ); lL.process( imageL, iconTopology(), gL, detL ); },
		  ":\nno working features available (was initFeatures() executed?)" },
		{ [ & ]
		  {
			  vlf_LocalTopologyLayer lL = iconLayer();
			  lL.stageBaseE = 1.0f;
			  lL.initFeatures( true, eyeNames() );
			  egp_SpatialGraph gL = uprightGraph( 2, 0, 0 );
			  lL.process( imageL, iconTopology(), gL, detL );
		  },
		  "stage base (1) must lie in (0, 1)" },
		{ [ & ]
		  {
			  vlf_LocalTopologyLayer lL = iconLayer();
			  lL.refDistanceE.set( 0, 7, 16 );
			  lL.initFeatures( true, eyeNames() );
			  egp_SpatialGraph gL = uprightGraph( 2, 0, 0 );
			  lL.process( imageL, iconTopology(), gL, detL );
		  },
		  "void vtp_Topology::scale( const vde_RefDistance& refDistanceA ):\nrefernce nodes (0,7) not found" },
		{ [ & ]
		  {
			  vlf_LocalTopologyLayer lL = iconLayer();
			  lL.featureSetE.set( int64( 5 ), eyeNames() );
			  lL.initFeatures( true, eyeNames() );
		  },
		  ":\nunhandled feature (ebs_IntAssoc)" },
		{ [ & ]
		  {
			  vlf_LocalTopologyLayerDetector dL;
			  dL.layerArrE.append() = iconLayer();
			  dL.initFeatures();
		  },
		  "void vlf_LocalTopologyLayerDetector::initFeatures():\nmissing or incorrect idAssocE" },
		{ [ & ]
		  {
			  // a graph a million times the model: the warp's fixed-point steps would overflow
			  vlf_LocalTopologyLayerDetector dL = detector( iconLayer() );
			  dL.process( imageL, uprightGraph( 1e6f, 40, 40 ), outL );
		  },
		  ":\nthe graph cannot be aligned for the warp" },
		{ [ & ]
		  {
			  vlf_LocalTopologyLayerDetector dL = detector( iconLayer() );
			  dL.topologyE = eyeNames();
			  dL.process( imageL, uprightGraph( 2, 0, 0 ), outL );
		  },
		  ":\nmissing or incorrect topologyE" },
	};
	for( const Bad& bL : badL )
	{
		const std::string errorL = errorOf( bL.run );
		EXPECT_NE( errorL.find( bL.message ), std::string::npos ) << errorL;
	}
}

TEST_F( VlfTopologyTest, BracesStreamForms )
{
	vlf_LocalTopologyLayer lL = iconLayer();
	lL.scanWidthE = 10;
	lL.stageBaseE = 0.4f;
	lL.replaceDetectionsE = true;
	const vlf_LocalTopologyLayerDetector dL = detector( lL );
	const eim_ByteImage imageL = iconPicture();
	egp_SpatialGraph expectedL;
	const float confL = dL.process( imageL, uprightGraph( 2.0f, 32, 19 ), expectedL );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( dL, typeL );
		const vlf_LocalTopologyLayerDetector rL = fromData< vlf_LocalTopologyLayerDetector >( dataL, typeL );
		EXPECT_EQ( toText( rL, typeL ), dataL );
		// read prepares the features
		egp_SpatialGraph outL;
		EXPECT_FLOAT_EQ( rL.process( imageL, uprightGraph( 2.0f, 32, 19 ), outL ), confL );
		EXPECT_EQ( toText( outL ), toText( expectedL ) );
	}
	// fields in any order, the missing ones at their defaults
	const vlf_LocalTopologyLayer partL =
	    fromData< vlf_LocalTopologyLayer >( "vlf_LocalTopologyLayer 1.00 {\n precision = 50\n scan height = 8\n reset detection = true\n}\n" );
	EXPECT_EQ( partL.precisionE, 50.0f );
	EXPECT_EQ( partL.scanHeightE, 8 );
	EXPECT_EQ( partL.scanWidthE, 12 );
	EXPECT_TRUE( partL.resetDetectionE );
	EXPECT_EQ( partL.stageBaseE, 0.3f );
	EXPECT_NE( errorOf( [] { fromData< vlf_LocalTopologyLayer >( "vlf_LocalTopologyLayer 1.00 {\n colour = 3\n}\n" ); } ).find( "'}' expected" ), std::string::npos );
	EXPECT_NE( errorOf( [] { fromData< vlf_LocalTopologyLayer >( "vlf_LocalTopologyLayer 1.00 {\n scan width = 5000\n}\n" ); } ).find( "outside [0, 4096]" ),
	           std::string::npos );
}
