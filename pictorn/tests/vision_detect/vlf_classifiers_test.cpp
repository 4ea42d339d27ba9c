// Branches of feature trees and the patch classifiers: the decision rule, shifted windows
// and their penalties, switches over feature collections, the symmetric and the
// multi-class forms, the polynomial regression map, refused inputs and the stream forms.

#include <cmath>
#include <string>

#include "detect_fakes.h"
#include "ebs_Collections.h"
#include "eim_ByteImage.h"
#include "vcf_fixtures.h"
#include "vlf_Classifiers.h"
#include "vlf_Init.h"
#include "vlf_MultiClassifier.h"
#include "vlf_PatchTrafo.h"
#include "vop_LogitSclOp.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	class VlfClassifiersTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vlf_init();
			eit_init();
		}
	};

	egp_SpatialGraph iconGraph()
	{
		egp_SpatialGraph gL;
		const float nodesL[ 3 ][ 2 ] = { { 8, 10 }, { 16, 10 }, { 12, 18 } };
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( nodesL[ iL ][ 0 ], nodesL[ iL ][ 1 ], 0 );
		}
		return gL;
	}

	/** a picture of the ( possibly inverted ) icon at scale 2 and its graph */
	eim_ByteImage picture( bool invertedA, egp_SpatialGraph& graphA )
	{
		eim_ByteImage imgL( 80, 80, false );
		for( int32 yL = 0; yL < 80; yL++ )
			for( int32 xL = 0; xL < 80; xL++ )
			{
				const int32 uL = ( xL - 16 ) / 2, vL = ( yL - 16 ) / 2;
				const int vL2 = xL >= 16 && yL >= 16 && uL < 24 && vL < 24 ? icon( uL, vL ) : 190;
				imgL.pixel( xL, yL ) = uint8( invertedA ? 230 - vL2 : vL2 );
			}
		graphA = iconGraph();
		for( int32 iL = 0; iL < 3; iL++ ) graphA.setNodePos( iL, ets_Float3DVec( 2 * graphA.node( iL ).posE.x + 16, 2 * graphA.node( iL ).posE.y + 16, 0 ) );
		return imgL;
	}

	/** a classifier of the icon: 24 x 24 patch with a border, the transform of the icon graph */
	vlf_BinClassifier classifier( const vlf_Feature& featureA, int32 borderA )
	{
		vlf_BinClassifier cL;
		cL.tagE = "icon";
		cL.patchSizeE = vlf_PatchSize( 24, 24 );
		cL.borderE = borderA;
		vde_RefDistance dL;
		dL.set( 0, 1, 8 );
		vlf_PatchImageTrafo tL( iconGraph(), false, 24 + 2 * borderA, 24 + 2 * borderA, dL, ets_Float2DVec( 0, 0.667f ) );
		tL.depthFitE = false;
		cL.patchTrafoE = tL;
		cL.featureE = featureA;
		cL.stageBaseE = 0.5f;
		return cL;
	}

	const eit_ScriptedFeature& heldFeature( const ebs_ObjectRef& refA ) { return static_cast< const eit_ScriptedFeature& >( *refA.ptr() ); }
}

TEST_F( VlfClassifiersTest, BranchesFollowTheThresholdOfTheRunningActivity )
{
	struct Case
	{
		float incoming, thr;
		bool hasPos, hasNeg;
		int32 status;
		const char* taken;
	} casesL[] = {
		{ 1, 6, true, true, 1, "pos" },    // 1 + 5 = 6 equals the threshold: pos
		{ 1, 6.5f, true, true, -1, "neg" },
		{ 1, 6, false, true, 0, "" },      // no pos subtree: the branch's own status
		{ 1, 7, true, false, -1, "" },
	};
	for( const Case& cL : casesL )
	{
		vlf_Branch bL;
		bL.evalE = eit_ScriptedFeature( 1, 0, 5.0f );
		bL.thrE = cL.thr;
		if( cL.hasPos ) bL.posE = eit_ScriptedFeature( 2, 1, 0.5f );
		if( cL.hasNeg ) bL.negE = eit_ScriptedFeature( 3, -1, -0.5f );
		vlf_Patch pL;
		vlf_Opinion oL;
		oL.activityE = cL.incoming;
		EXPECT_EQ( bL.evaluate( pL, oL ), cL.status ) << cL.thr;
		EXPECT_EQ( cL.hasPos ? heldFeature( bL.posE ).evaluationsE : 0, std::string( cL.taken ) == "pos" ? 1 : 0 );
		EXPECT_EQ( cL.hasNeg ? heldFeature( bL.negE ).evaluationsE : 0, std::string( cL.taken ) == "neg" ? 1 : 0 );
	}
	vlf_Branch emptyL;
	vlf_Opinion oL;
	oL.statusE = 7;
	EXPECT_EQ( emptyL.evaluate( vlf_Patch(), oL ), 7 );

	vlf_Branch bL;
	bL.evalE = eit_ScriptedFeature( 1, 0, 5.0f );
	bL.thrE = 2;
	bL.posE = eit_ScriptedFeature( 2, 0, 0.25f );
	EXPECT_FLOAT_EQ( bL.activity( vlf_Patch() ), 0.25f ); // the pos subtree set the last activity
	bL.roll( 90 );
	bL.mirror( 0 );
	EXPECT_EQ( heldFeature( bL.evalE ).movesE, ( std::vector< float >{ 90.0f, 1000.0f } ) );
	EXPECT_EQ( heldFeature( bL.posE ).movesE, ( std::vector< float >{ 90.0f, 1000.0f } ) );
	EXPECT_EQ( bL.patchWidth(), 24 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( toText( fromData< vlf_Branch >( toText( bL, typeL ), typeL ) ), toText( bL ) );
	vlf_Branch wrongL;
	wrongL.posE = vlf_Specs();
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_Branch >( toText( wrongL ) ); } ).find( "invalid feature (vlf_Specs); must inherit vlf_Feature" ), std::string::npos );
}

TEST_F( VlfClassifiersTest, ClassifiersAverageTheShiftedWindowsOfTheNormalisedPatch )
{
	egp_SpatialGraph graphL;
	eim_ByteImage imageL = picture( false, graphL );
	// border 0: one window; border 2: 25 windows
	for( int32 borderL : { 0, 2 } )
	{
		vlf_BinClassifier cL = classifier( eit_ScriptedFeature( 5, 0, 3.0f ), borderL );
		EXPECT_FLOAT_EQ( cL.process( imageL, graphL ), 3.0f );
		EXPECT_EQ( heldFeature( cL.featureE ).evaluationsE, ( 2 * borderL + 1 ) * ( 2 * borderL + 1 ) );
	}
	// a window rejected after 3 of 5 stages with confidence c counts c x base^2
	eit_ScriptedFeature rejectingL( 5, -1, 8.0f );
	rejectingL.passedE = 3;
	vlf_BinClassifier cL = classifier( rejectingL, 0 );
	EXPECT_FLOAT_EQ( cL.process( imageL, graphL ), 8.0f * 0.25f );
	cL.confOperatorE = vop_LogitSclOp( 2, -1, 0, 1 );
	EXPECT_FLOAT_EQ( cL.process( imageL, graphL ), float( 1.0 / ( 1.0 + std::exp( -( 2.0 * 2.0 - 1.0 ) ) ) ) );

	// the icon model scores its icon above the inverted one
	egp_SpatialGraph invGraphL;
	eim_ByteImage invertedL = picture( true, invGraphL );
	vlf_BinClassifier modelL = classifier( compactIconModel(), 1 );
	EXPECT_GT( modelL.process( imageL, graphL ), modelL.process( invertedL, invGraphL ) + 10.0f );
	EXPECT_STREQ( modelL.classTag(), "icon" );

	// the symmetric form: positive minus negative
	vlf_BinSymClassifier symL;
	static_cast< vlf_PatchClassifier& >( symL ) = static_cast< const vlf_PatchClassifier& >( classifier( eit_ScriptedFeature(), 1 ) );
	symL.posFeatureE = eit_ScriptedFeature( 4, 0, 5.0f );
	symL.negFeatureE = eit_ScriptedFeature( 4, 0, 1.5f );
	EXPECT_FLOAT_EQ( symL.process( imageL, graphL ), 3.5f );
	symL.negFeatureE = eit_ScriptedFeature( 3, 0, 1.5f );
	EXPECT_NE( errorOf( [ & ] { symL.process( imageL, graphL ); } ).find( ":\nactive stages mismatch" ), std::string::npos );
}

TEST_F( VlfClassifiersTest, SwitchesPickOneFeatureOfTheCollection )
{
	egp_SpatialGraph graphL;
	eim_ByteImage imageL = picture( false, graphL );
	ebs_ObjectArr featuresL;
	featuresL.append() = eit_ScriptedFeature( 1, 0, 1.0f );
	featuresL.append() = eit_ScriptedFeature( 1, 0, 2.0f );
	vlf_BinClassifier cL = classifier( eit_ScriptedFeature(), 0 );
	cL.featureE = featuresL;
	cL.featureSwitchE = eit_FixedSwitch( 1 );
	EXPECT_FLOAT_EQ( cL.process( imageL, graphL ), 2.0f );
	for( int32 indexL : { -1, 2 } )
	{
		cL.featureSwitchE = eit_FixedSwitch( indexL );
		EXPECT_NE( errorOf( [ & ] { cL.process( imageL, graphL ); } ).find( ":\nindex " + std::to_string( indexL ) + " out of range" ), std::string::npos );
	}
	cL.featureSwitchE = vlf_Specs();
	EXPECT_NE( errorOf( [ & ] { cL.process( imageL, graphL ); } ).find( ":\ninvalid switch vlf_Specs" ), std::string::npos );
	cL.featureSwitchE = eit_FixedSwitch( 0 );
	cL.featureE = eit_ScriptedFeature();
	EXPECT_NE( errorOf( [ & ] { cL.process( imageL, graphL ); } ).find( ":\ninvalid feature (ebs_ObjectCollection required when switchE is defined)" ),
	           std::string::npos );

	struct Bad
	{
		std::function< void( vlf_BinClassifier& ) > change;
		const char* message;
	} badL[] = {
		{ []( vlf_BinClassifier& cA ) { cA.patchTrafoE.release(); }, ":\npatch trafo missing" },
		{ []( vlf_BinClassifier& cA ) { cA.patchTrafoE = vlf_Specs(); }, ":\ninvalid patch trafo" },
		{ []( vlf_BinClassifier& cA ) { cA.featureE.release(); }, ":\nfeature missing" },
		{ []( vlf_BinClassifier& cA ) { cA.featureE = vlf_Specs(); }, ":\ninvalid feature" },
	};
	for( const Bad& bL : badL )
	{
		vlf_BinClassifier dL = classifier( eit_ScriptedFeature(), 0 );
		bL.change( dL );
		EXPECT_NE( errorOf( [ & ] { dL.process( imageL, graphL ); } ).find( bL.message ), std::string::npos ) << bL.message;
	}
	eim_UVByteImage uvL( 10, 10, false );
	vlf_BinClassifier dL = classifier( eit_ScriptedFeature(), 0 );
	EXPECT_NE( errorOf( [ & ] { dL.process( uvL, graphL ); } ).find( "float vlf_BinClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const:\nimageA must be eim_ByteImage" ),
	           std::string::npos );
}

TEST_F( VlfClassifiersTest, StreamFormsIncludingTheEarlyOneWithoutTransformAndOperator )
{
	vlf_BinClassifier cL = classifier( compactIconModel(), 1 );
	cL.confOperatorE = vop_LogitSclOp( 0.01f, 0, 0, 1 );
	cL.featureSwitchE = eit_FixedSwitch( 0 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( toText( fromData< vlf_BinClassifier >( toText( cL, typeL ), typeL ) ), toText( cL ) );
	vlf_BinSymClassifier sL;
	sL.posFeatureE = compactIconModel();
	sL.negFeatureE = compactIconModel();
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( toText( fromData< vlf_BinSymClassifier >( toText( sL, typeL ), typeL ) ), toText( sL ) );

	// version 1.00 names the reference graph and distance, and the confidence factor and offset
	const std::string earlyL = "vlf_BinClassifier 1.00 tag = \"eyes\" patch size = ( 24, 24 ) border = 1 ref graph = ebs_ObjectRef to " + toText( iconGraph() ) +
	                           " ref distance = 8 feature = ebs_ObjectRef to " + toText( compactIconModel() ) +
	                           " stage base = 0.5 conf factor = 2 conf offset = 0.25";
	vlf_BinClassifier oldL = fromData< vlf_BinClassifier >( earlyL );
	ASSERT_FALSE( oldL.patchTrafoE.isEmpty() );
	const vlf_PatchImageTrafo& tL = static_cast< const vlf_PatchImageTrafo& >( *oldL.patchTrafoE.ptr() );
	EXPECT_FLOAT_EQ( tL.refDistanceE.valueE, 8.0f );
	EXPECT_EQ( tL.widthE, 26 );
	ASSERT_FALSE( oldL.confOperatorE.isEmpty() );
	const vop_LogitSclOp& opL = static_cast< const vop_LogitSclOp& >( *oldL.confOperatorE.ptr() );
	EXPECT_FLOAT_EQ( opL.factorE, 2.0f );
	EXPECT_FLOAT_EQ( opL.offsetE, -0.75f );
	EXPECT_TRUE( oldL.featureSwitchE.isEmpty() );
	// the early form still classifies
	egp_SpatialGraph graphL;
	eim_ByteImage imageL = picture( false, graphL );
	const float scoreL = oldL.process( imageL, graphL );
	EXPECT_GT( scoreL, 0.5f );
	EXPECT_LE( scoreL, 1.0f );
	// an early form whose border no patch can be cut with is refused, also where twice the border overflows
	for( const char* borderL : { "2000000000", "-3", "3000" } )
	{
		std::string badL = earlyL;
		badL.replace( badL.find( "border = 1" ), 10, std::string( "border = " ) + borderL );
		EXPECT_THROW( fromData< vlf_BinClassifier >( badL ), ert_Error ) << borderL;
	}
}

namespace
{
	ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL( int32( valuesA.size() ) );
		int32 iL = 0;
		for( float fL : valuesA ) vL[ iL++ ] = fL;
		return vL;
	}

	vlf_MclRegSclMap linearMap( std::initializer_list< float > coeffsA )
	{
		vlf_MclRegSclMap mL;
		mL.orderE = 1;
		mL.vecE = vec( coeffsA );
		mL.minOutE = -100;
		mL.maxOutE = 100;
		return mL;
	}

	vlf_MultiClassifier multi( std::initializer_list< float > actsA, int32 tagsA )
	{
		const vlf_BinClassifier frameL = classifier( eit_ScriptedFeature(), 1 );
		vlf_MultiClassifier mL;
		mL.patchSizeE = frameL.patchSizeE;
		mL.borderE = frameL.borderE;
		mL.patchTrafoE = frameL.patchTrafoE;
		mL.stageBaseE = 0.5f;
		ebs_ObjectArr featuresL;
		for( float aL : actsA ) featuresL.append() = eit_ScriptedFeature( 2, 0, aL );
		mL.featureArrE = featuresL;
		mL.confFactorE = 1;
		for( int32 iL = 0; iL < tagsA; iL++ ) mL.tagsE.push_back( ebs_String( ( "class " + std::to_string( iL ) ).c_str() ) );
		return mL;
	}
}

TEST_F( VlfClassifiersTest, MultiClassifierSquashesOneScorePerClass )
{
	egp_SpatialGraph graphL;
	eim_ByteImage imageL = picture( false, graphL );
	vlf_MultiClassifier mL = multi( { 2.0f, 5.0f, 1.0f }, 3 );
	ebs_FloatArr valuesL;
	int32 bestL = -1;
	float valueL = -3.4028235e38f;
	EXPECT_FLOAT_EQ( mL.process( imageL, graphL, valuesL, &bestL, &valueL ), float( std::tanh( 2.5 ) ) );
	ASSERT_EQ( valuesL.size(), 3 );
	EXPECT_FLOAT_EQ( valuesL[ 0 ], float( std::tanh( 1.0 ) ) );
	EXPECT_FLOAT_EQ( valuesL[ 2 ], float( std::tanh( 0.5 ) ) );
	EXPECT_EQ( bestL, 1 );
	EXPECT_EQ( valueL, -3.4028235e38f ); // no class value map
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( static_cast< const ebs_ObjectArr& >( *mL.featureArrE.ptr() ).object( 0 ) ).evaluationsE, 9 );
	EXPECT_EQ( mL.classes(), 3 );
	EXPECT_STREQ( mL.tag( 2 ), "class 2" );

	// the class value and the confidence through their maps
	mL.classValMapE = linearMap( { 1, 1, 1 } );
	mL.confMapE = linearMap( { 0, 0, 2 } );
	const float confL = mL.process( imageL, graphL, valuesL, nullptr, &valueL );
	EXPECT_NEAR( valueL, std::tanh( 1.0 ) + std::tanh( 2.5 ) + std::tanh( 0.5 ), 1e-5 );
	EXPECT_NEAR( confL, 2 * std::tanh( 0.5 ), 1e-5 );

	// no squashing parameters: every class value 0 and the first class best
	vlf_MultiClassifier flatL = multi( { 2.0f, 5.0f }, 2 );
	flatL.confFactorE = 0;
	flatL.process( imageL, graphL, valuesL, &bestL, nullptr );
	EXPECT_EQ( valuesL[ 1 ], 0.0f );
	EXPECT_EQ( bestL, 0 );

	struct Bad
	{
		std::function< void( vlf_MultiClassifier& ) > change;
		const char* message;
	} badL[] = {
		{ []( vlf_MultiClassifier& mA ) { mA.tagsE.pop_back(); }, ":\nnumber of tags mismatch" },
		{ []( vlf_MultiClassifier& mA ) { mA.patchTrafoE.release(); }, ":\npatch trafo missing" },
		{ []( vlf_MultiClassifier& mA ) { mA.featureArrE.release(); }, ":\npositive feature missing" },
		{ []( vlf_MultiClassifier& mA ) { mA.featureArrE = eit_ScriptedFeature(); }, ":\ninvalid feature array" },
		{ []( vlf_MultiClassifier& mA ) { mA.featureArrE = ebs_ObjectArr(); }, ":\nno features available" },
		{ []( vlf_MultiClassifier& mA ) { static_cast< ebs_ObjectArr& >( *mA.featureArrE.ptr() ).append() = vlf_Specs(); }, ":\ninvalid feature" },
	};
	for( const Bad& bL : badL )
	{
		vlf_MultiClassifier dL = multi( { 1.0f, 2.0f, 3.0f }, 3 );
		bL.change( dL );
		EXPECT_NE( errorOf( [ & ] { dL.process( imageL, graphL, valuesL, nullptr, nullptr ); } ).find( bL.message ), std::string::npos ) << bL.message;
	}
	eim_UVByteImage uvL( 10, 10, false );
	EXPECT_NE( errorOf( [ & ] { mL.process( uvL, graphL, valuesL, nullptr, nullptr ); } ).find( ":\nimageA must be eim_ByteImage" ), std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vlf_MultiClassifier backL = fromData< vlf_MultiClassifier >( toText( mL, typeL ), typeL );
		EXPECT_EQ( toText( backL ), toText( mL ) );
		EXPECT_STREQ( backL.tag( 1 ), "class 1" );
	}
}

TEST_F( VlfClassifiersTest, RegressionMapIsAPolynomialPerElement )
{
	vlf_MclRegSclMap mL;
	mL.orderE = 2;
	EXPECT_FLOAT_EQ( mL.fPrd( vec( { 2 } ), vec( { 1, 1 } ) ), 6.0f );
	EXPECT_FLOAT_EQ( mL.fPrd( vec( { 2, -1 } ), vec( { 1, 1, 3, 0.5f } ) ), 6.0f - 3.0f + 0.5f );
	EXPECT_NE( errorOf( [ & ] { mL.fPrd( vec( { 2 } ), vec( { 1 } ) ); } ).find( ":\nrefVecA has incorrect size" ), std::string::npos );
	EXPECT_EQ( vlf_MclRegSclMap().map( ets_FloatVec() ), 0.0f ); // min out = max out = 0

	struct Case
	{
		float mapOffs;
		bool useExp;
		float fixOffs, minOut, maxOut, out;
	} casesL[] = {
		{ 1, false, 1, 0, 5, 1 },                            // 1 + 1 - 1
		{ 1, true, 1, 0, 5, 5 },                             // e^2 - 1 = 6.39, lowered to 5
		{ 1, true, 1, 0, 10, float( std::exp( 2.0 ) - 1 ) },
		{ 1, false, 1, 3, 5, 3 },                            // raised to the floor
	};
	for( const Case& cL : casesL )
	{
		vlf_MclRegSclMap rL = linearMap( { 1 } );
		rL.mapOffsE = cL.mapOffs;
		rL.useExpE = cL.useExp;
		rL.fixOffsE = cL.fixOffs;
		rL.minOutE = cL.minOut;
		rL.maxOutE = cL.maxOut;
		EXPECT_NEAR( rL.map( vec( { 1 } ) ), cL.out, 1e-5 ) << cL.useExp << " " << cL.minOut << " " << cL.maxOut;
	}
	vlf_MclRegSclMap rL = linearMap( { 1, 2 } );
	rL.useExpE = true;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( toText( fromData< vlf_MclRegSclMap >( toText( rL, typeL ), typeL ) ), toText( rL ) );
}
