// Composed attributes: the attributes collected from a carrier, attribute vectors of
// selections, the scoring module and the combined binary classifier.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "tracking_fakes.h"
#include "vcl_Modules.h"
#include "vcl_Scoring.h"
#include "vde_Pose.h"
#include "vision_test_util.h"
#include "vop_Init.h"
#include "vop_ScalarOps.h"
#include "vop_ScriptSclOp.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	// Follows a face carrier on its way to a single score: vcl_getAllAttributes gathers named
	// floats from it, vcl_attrVec picks some of them in the order of a selection, and a scalar map
	// turns that vector into one number. The first two tests check these steps alone, the next two
	// the scorer module that joins them and its stream form. The last one applies the same kind of
	// map to the scores of several binary classifiers. The builders below use small round values,
	// so the expected sums can be redone by hand.
	class Scoring : public testing::Test
	{
	protected:
		void SetUp() override
		{
			efg_init();
			vop_init();
		}
	};

	/** a selection entry */
	ebs_ObjectSSet entry( const char* typeA, const ebs_Object* mapA = nullptr, const float* defaultA = nullptr )
	{
		// "type" names the attribute, "map" an operation on its value and "default" the value used
		// when the attribute is absent. A null pointer leaves the key out altogether, and without
		// a default the attribute is required.
		ebs_ObjectSSet eL;
		eL.set( ebs_String( "type" ), ebs_StringObj( ebs_String( typeA ) ) );
		if( mapA != nullptr ) eL.set( ebs_String( "map" ), *mapA );
		if( defaultA != nullptr ) eL.set( ebs_String( "default" ), ebs_FloatObj( *defaultA ) );
		return eL;
	}

	// Makes the same kind of set that a carrier holds under epi_ATTRIBUTES, so it serves both as
	// carrier content and as direct input to vcl_attrVec.
	ebs_ObjectSSet attributes( std::initializer_list< std::pair< const char*, float > > listA )
	{
		ebs_ObjectSSet sL;
		for( const auto& pL : listA ) sL.set( ebs_String( pL.first ), ebs_FloatObj( pL.second ) );
		return sL;
	}

	/** a face carrier: graph with eyes (ids 0 and 1, 30 pixels apart) turned by a pose, earlier attributes */
	epi_CommonDCR faceCarrier( bool eyesA = true )
	{
		epi_CommonDCR dL;
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			// Without eyes the ids become 2, 3 and 4 while the positions stay, so a missing eye
			// distance is due to the ids alone.
			nL.idE = eyesA ? iL : iL + 2;
			// The comparisons count as 0 or 1: the nodes lie at (10, 20), (40, 20) and (10, 40),
			// which puts nodes 0 and 1 exactly 30 apart.
			nL.posE = ets_Float3DVec( 10.0f + 30.0f * float( iL == 1 ), 20.0f + 20.0f * float( iL == 2 ), 0.0f );
		}
		// The three angles come back as tilt 5, pan -10 and roll 15.
		gL.principalMatE = vde_poseMat( ets_Float3DVec( 5.0f, -10.0f, 15.0f ), 0 );
		dL.set( epi_MAIN_SPATIAL_GRAPH, gL );
		dL.set( epi_MAIN_BYTE_IMAGE, eim_ByteImage( 8, 8, false ) );
		// The bracketed name is there on purpose of the scorer test: it must pass where certain
		// other bracketed tags are refused.
		dL.set( epi_ATTRIBUTES, attributes( { { "smile", 0.8f }, { "<anger>", 0.1f } } ) );
		return dL;
	}

	// Order matters: entry i fills element i of the attribute vector, and the map's weight i is
	// applied to it.
	ebs_ObjectArr selection( std::initializer_list< ebs_ObjectSSet > entriesA )
	{
		ebs_ObjectArr aL;
		aL.size( int32( entriesA.size() ) );
		int32 iL = 0;
		for( const ebs_ObjectSSet& eL : entriesA ) aL.set( iL++, eL );
		return aL;
	}

	// The result is the weighted sum plus the offset. Weights { 1, 0.01 } and offset 0.1 on the
	// vector (0.8, 30) give 0.8 + 0.3 + 0.1 = 1.2.
	vop_LinSclMap linear( std::initializer_list< float > weightsA, float offsA )
	{
		vop_LinSclMap mL;
		mL.vecE.size( int32( weightsA.size() ) );
		int32 iL = 0;
		for( float wL : weightsA ) mL.vecE[ iL++ ] = wL;
		mL.offsE = offsA;
		return mL;
	}
}

TEST_F( Scoring, AttributesOfAFaceCarrier )
{
	epi_CommonDCR dL = faceCarrier();
	ets_FloatVec lightL;
	lightL.size( 4 );
	// The values are 0.25, 0.5, 0.75 and 1, all different, so a mix-up of components would show:
	// "light-z" is the third, "light-a" the fourth.
	for( int32 iL = 0; iL < 4; iL++ ) lightL[ iL ] = 0.25f * float( iL + 1 );
	dL.set( epi_LIGHT_INFO, lightL );
	dL.set( epi_AGE, ebs_FloatObj( 31.0f ) );
	// The output set starts with a foreign entry, because the call must replace the set's content
	// and not add to it.
	ebs_ObjectSSet aL = attributes( { { "stale", 1.0f } } );
	vcl_getAllAttributes( dL, aL );
	EXPECT_FALSE( aL.contains( ebs_String( "stale" ) ) );
	// The angles are recovered from a matrix, hence the wider tolerance than for values that are
	// passed on or simply subtracted.
	EXPECT_NEAR( aL.toFloat( ebs_String( "tilt" ) ), 5.0f, 1e-3 );
	EXPECT_NEAR( aL.toFloat( ebs_String( "pan" ) ), -10.0f, 1e-3 );
	EXPECT_NEAR( aL.toFloat( ebs_String( "roll" ) ), 15.0f, 1e-3 );
	EXPECT_FLOAT_EQ( aL.toFloat( ebs_String( "eye-dist" ) ), 30.0f );
	EXPECT_FLOAT_EQ( aL.toFloat( ebs_String( "light-z" ) ), 0.75f );
	EXPECT_FLOAT_EQ( aL.toFloat( ebs_String( "light-a" ) ), 1.0f );
	EXPECT_FLOAT_EQ( aL.toFloat( ebs_String( "age" ) ), 31.0f );
	// Attributes already in the carrier are taken over next to the computed ones.
	EXPECT_FLOAT_EQ( aL.toFloat( ebs_String( "smile" ) ), 0.8f );
	// without nodes 0 and 1 no eye distance; a short light vector is refused
	vcl_getAllAttributes( faceCarrier( false ), aL );
	EXPECT_TRUE( aL.contains( ebs_String( "roll" ) ) );
	// aL still held an "eye-dist" of 30 from the first call, so this also shows that nothing is
	// carried over between calls.
	EXPECT_FALSE( aL.contains( ebs_String( "eye-dist" ) ) );
	lightL.size( 3 );
	dL.set( epi_LIGHT_INFO, lightL );
	EXPECT_EQ( errorOf( [ & ] { vcl_getAllAttributes( dL, aL ); } ),
	           "ert_Error void vcl_getAllAttributes( const epi_CommonDCR& dcrA, ebs_ObjectSSet& outSetA ):\ninvalid light vector" );
}

TEST_F( Scoring, AttributeVectorsMapOrDefaultTheirEntries )
{
	const ebs_ObjectSSet attrL = attributes( { { "smile", 0.8f }, { "roll", -10.0f } } );
	vop_LinInterpSclOp rampL;
	const float halfL = 0.5f;
	// A map may be given as script text with x standing for the attribute: abs( -10 ) * 2 = 20.
	const ebs_StringObj scriptL( ebs_String( "abs(x) * 2" ) );
	const ets_FloatVec vL = vcl_attrVec( attrL, selection( { entry( "smile" ), entry( "roll", &scriptL ), entry( "beard", nullptr, &halfL ) } ) );
	// The elements are indexed right after this, so a wrong size has to stop the test here.
	ASSERT_EQ( vL.size(), 3 );
	EXPECT_FLOAT_EQ( vL[ 0 ], 0.8f );
	EXPECT_FLOAT_EQ( vL[ 1 ], 20.0f );
	EXPECT_FLOAT_EQ( vL[ 2 ], 0.5f );
	// A ready operator object is accepted in place of text: 0.8 + 1 = 1.8.
	vop_ScriptSclOp opL;
	opL.stringE = "x + 1";
	EXPECT_FLOAT_EQ( vcl_attrVec( attrL, selection( { entry( "smile", &opL ) } ) )[ 0 ], 1.8f );

	// The number in the message is the zero-based place in the selection; "beard" has neither a
	// value nor a default.
	EXPECT_EQ( errorOf( [ & ] { vcl_attrVec( attrL, selection( { entry( "smile" ), entry( "beard" ) } ) ); } ),
	           "ert_Error ets_FloatVec vcl_attrVec( const ebs_ObjectSSet& attrSetA, const ebs_ObjectCollection& selectionA ):\n"
	           "Selection '1': Required attribute 'beard' not found.\nThere is pobably a missing module in the preceding pipeline.\n" );
	// A plain number is neither script text nor a scalar operator, so it cannot serve as a map.
	const ebs_FloatObj wrongL( 1.0f );
	EXPECT_EQ( errorOf( [ & ] { vcl_attrVec( attrL, selection( { entry( "smile", &wrongL ) } ) ); } ),
	           "ert_Error ets_FloatVec vcl_attrVec( const ebs_ObjectSSet& attrSetA, const ebs_ObjectCollection& selectionA ):\n"
	           "Selection '0' (smile): 'map' contains invalid operator (ebs_FloatObj)" );
	// Filled by hand, since selection() takes nothing but ebs_ObjectSSet entries.
	ebs_ObjectArr plainL;
	plainL.size( 1 );
	plainL.set( 0, ebs_FloatObj( 2.0f ) );
	EXPECT_NE( errorOf( [ & ] { vcl_attrVec( attrL, plainL ); } ).find( "selection '0' must be ebs_ObjectSSet" ), std::string::npos );
}

TEST_F( Scoring, ScorerModuleScoresTheSelectedAttributes )
{
	vcl_ScorerModule mL;
	// No carrier has been set yet: the settings are checked before the input, and the selection
	// before the map.
	EXPECT_EQ( errorOf( [ & ] { mL.inProcess(); } ), "ert_Error void vcl_ScorerModule::inProcess() const:\nmissing or invalid attrSelectionE" );
	mL.attrSelectionE = selection( { entry( "smile" ), entry( "eye-dist" ) } );
	EXPECT_EQ( errorOf( [ & ] { mL.inProcess(); } ), "ert_Error void vcl_ScorerModule::inProcess() const:\nmissing or invalid scalarMapE" );
	mL.scalarMapE = linear( { 1.0f, 0.01f }, 0.1f );
	mL.scoreTagE = "quality";
	mL.commonDCRE = faceCarrier();
	mL.inProcess();
	// 1 * 0.8 for the smile, 0.01 * 30 for the eye distance and the offset 0.1.
	EXPECT_FLOAT_EQ( mL.commonDCRE.confidence(), 0.8f + 0.3f + 0.1f );
	EXPECT_FLOAT_EQ( static_cast< const ebs_ObjectSSet& >( mL.commonDCRE.get( epi_ATTRIBUTES ) ).toFloat( ebs_String( "quality" ) ), 1.2f );
	// an empty tag: the confidence only
	mL.scoreTagE = "";
	epi_CommonDCR bareL = faceCarrier();
	bareL.remove( epi_ATTRIBUTES );
	// The smile went with the removed attributes and would now be refused as missing. The eye
	// distance is computed from the graph, so it is still there: 0.01 * 30 = 0.3.
	mL.attrSelectionE = selection( { entry( "eye-dist" ) } );
	mL.scalarMapE = linear( { 0.01f }, 0.0f );
	mL.commonDCRE = bareL;
	mL.inProcess();
	EXPECT_FLOAT_EQ( mL.commonDCRE.confidence(), 0.3f );
	// With no tag to write, the module must not create an attribute set either.
	EXPECT_FALSE( mL.commonDCRE.contains( epi_ATTRIBUTES ) );
	// tags of retired models are refused, other bracketed names pass
	for( const char* oldL : { "<joy>", "<surprise>", "<sorrow>" } )
	{
		epi_CommonDCR dL = faceCarrier();
		// The cast reference leads into the carrier's own set, so the tag joins the existing
		// attributes. The selection asks for "eye-dist" only; the mere presence of the tag is
		// enough for the refusal.
		static_cast< ebs_ObjectSSet& >( dL.get( epi_ATTRIBUTES ) ).set( ebs_String( oldL ), ebs_FloatObj( 1.0f ) );
		mL.commonDCRE = dL;
		// Position 0 means that the message begins with this text; what follows it is left open.
		EXPECT_EQ( errorOf( [ & ] { mL.inProcess(); } ).find( "ert_Error void vcl_ScorerModule::inProcess() const:\nDetected an old tag from module BCLjoy_100.emd" ), 0u ) << oldL;
	}
}

TEST_F( Scoring, ScorerModuleReadsItsBlockInAnyOrder )
{
	vcl_ScorerModule mL;
	mL.attrSelectionE = selection( { entry( "smile" ) } );
	mL.scalarMapE = linear( { 2.0f }, 0.0f );
	mL.scoreTagE = "quality";
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcl_ScorerModule backL = fromData< vcl_ScorerModule >( toText( mL, typeL ), typeL );
		EXPECT_STREQ( backL.scoreTagE.cStr(), "quality" ) << typeL;
		EXPECT_FALSE( backL.scalarMapE.isEmpty() );
		EXPECT_FALSE( backL.attrSelectionE.isEmpty() );
	}
	const std::string textL = toText( mL );
	const size_t mapL = textL.find( "scalar map =" ), tagL = textL.find( "score tag =" ), endL = textL.rfind( "}" );
	// These positions are used in substr and replace below, where npos would throw or cut the
	// wrong piece.
	ASSERT_TRUE( mapL != std::string::npos && tagL != std::string::npos && endL != std::string::npos ) << textL;
	// the score tag first, the scalar map left out
	const std::string reorderedL = textL.substr( 0, textL.find( "attr selection =" ) ) + textL.substr( tagL, endL - tagL ) +
	                               textL.substr( textL.find( "attr selection =" ), mapL - textL.find( "attr selection =" ) ) + textL.substr( endL );
	// The pieces are cut on the assumption that the block is written as selection, map, tag. The
	// new text holds the head, the tag, the selection and the closing brace.
	const vcl_ScorerModule partL = fromData< vcl_ScorerModule >( reorderedL );
	EXPECT_STREQ( partL.scoreTagE.cStr(), "quality" ) << reorderedL;
	// A key missing from the block is no error on reading; its member just stays empty.
	EXPECT_TRUE( partL.scalarMapE.isEmpty() );
	EXPECT_FALSE( partL.attrSelectionE.isEmpty() );
	std::string unknownL = textL;
	// Both names are nine characters long, so only the key changes. An unknown key ends the
	// reading of entries, and the reader then expects the closing brace.
	unknownL.replace( tagL, 9, "scare tag" );
	EXPECT_NE( errorOf( [ & ] { fromData< vcl_ScorerModule >( unknownL ); } ).find( "'}' expected" ), std::string::npos );
}

TEST_F( Scoring, MultiBinaryClassifierCombinesItsClassifiers )
{
	efg_BinClassifier aL, bL;
	aL.scoreE = 0.25f;
	bL.scoreE = 0.75f;
	vcl_MultiBinClassifier cL;
	cL.classifierArrE.size( 2 );
	cL.classifierArrE.set( 0, aL );
	vcl_BinClassifierModule moduleL;
	moduleL.classifierE = bL;
	// a whole binary module in the list stands for its classifier once read
	cL.classifierArrE.set( 1, moduleL );
	// The weights apply in list order: 1 * 0.25 + 2 * 0.75 + 0.5 = 2.25.
	cL.scalarMapE = linear( { 1.0f, 2.0f }, 0.5f );
	cL.classTagE = "happy";
	eim_ByteImage imageL( 8, 8, false );
	egp_SpatialGraph graphL;
	// Before a stream round trip the second element is still a module, which process() refuses;
	// the replacement takes place on reading only.
	EXPECT_NE( errorOf( [ & ] { cL.process( imageL, graphL ); } ).find( "is no vcl_BinClassifier" ), std::string::npos );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcl_MultiBinClassifier backL = fromData< vcl_MultiBinClassifier >( toText( cL, typeL ), typeL );
		// The list now holds the inner classifier itself, under its own class name.
		EXPECT_STREQ( backL.classifierArrE.object( 1 ).classId().nameE, "efg_BinClassifier" ) << typeL;
		EXPECT_FLOAT_EQ( backL.process( imageL, graphL ), 0.25f + 1.5f + 0.5f ) << typeL;
		EXPECT_STREQ( backL.classTag(), "happy" );
	}
	// With neither classifiers nor a map, process() has to fail; the test leaves the wording open.
	vcl_MultiBinClassifier noMapL;
	EXPECT_NE( errorOf( [ & ] { noMapL.process( imageL, graphL ); } ), "" );
}
