// Converter modules: the pre-template mode command, the choice of source (face or stored
// pre-template), which of the landmark and scorer modules run and what the score becomes, the
// round trip through a stored pre-template, the concatenating feature vector creator, and the
// plugin module's exchange with its parent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "epi_CommonDCR.h"
#include "recog_fakes.h"
#include "vcv_Converters.h"
#include "vcv_FeatureVectorCreator.h"
#include "vcv_Init.h"
#include "vde_ImageTrafo.h"
#include "vision_test_util.h"
#include "vpt_PreCues.h"
#include "toolkit_fakes.h"

using vision_test::errorOf;

namespace
{
	const float kRef[ 4 ][ 2 ] = { { -10, 0 }, { 10, 0 }, { 0, 8 }, { 0, 16 } };

	egp_SpatialGraph faceGraph( float dxA, float dyA )
	{
		egp_SpatialGraph gL;
		gL.setNodeCount( 4 );
		for( int32 iL = 0; iL < 4; iL++ )
		{
			gL.node( iL ).posE = ets_Float3DVec( dxA + kRef[ iL ][ 0 ], dyA + kRef[ iL ][ 1 ], 0 );
			gL.node( iL ).idE = iL;
		}
		return gL;
	}

	eim_ByteImage faceImage()
	{
		eim_ByteImage iL;
		iL.size( 40, 36 );
		for( int32 kL = 0; kL < iL.size(); kL++ ) iL.data()[ kL ] = uint8( 40 + ( kL * 7 ) % 150 );
		return iL;
	}

	vpt_SclPreCueCreator preCueCreator()
	{
		vpt_SclPreCueCreator cL;
		cL.refGraphE = faceGraph( 0, 0 );
		cL.refDistanceE = 20.0f;
		cL.refWidthE = 24.0f;
		cL.refHeightE = 28.0f;
		cL.sclThrE = 1.2f;
		return cL;
	}

	epi_CommonDCR faceCarrier( bool graphA = true, bool imageA = true )
	{
		epi_CommonDCR cL;
		if( imageA ) cL.set( epi_MAIN_BYTE_IMAGE, faceImage() );
		if( graphA ) cL.set( epi_MAIN_SPATIAL_GRAPH, faceGraph( 20, 14 ) );
		cL.approved( true );
		return cL;
	}

	/** the floats of the body of the template egm_CueCreator made */
	std::vector< float > cueBody( const epi_CommonDCR& cA )
	{
		const vcv_SdkCue& qL = static_cast< const vcv_SdkCue& >( cA.get( epi_MAIN_VISUAL_CUE ) );
		const float* fL = reinterpret_cast< const float* >( qL.words() + 5 );
		return std::vector< float >( fL, fL + 5 );
	}

	float storedScore( const epi_CommonDCR& cA ) { return static_cast< const ebs_FloatObj& >( cA.get( epi_CONFIDENCE ) ).valueE; }

	class ConverterTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			egm_init();
			rft_init();
			egm_ScoreModule::runsG = 0;
			egm_CueCreator::callsG = 0;
		}

		vcv_ConverterModule module( bool preCueCreatorA = true )
		{
			vcv_ConverterModule mL;
			mL.cueCreatorE = egm_CueCreator();
			if( preCueCreatorA ) mL.preCueCreatorE = preCueCreator();
			return mL;
		}

		void setMode( vcv_ConverterModule& mA, const char* modeA ) { mA.execute( "set pretemplate mode", const_cast< char* >( modeA ) ); }
	};
}

TEST_F( ConverterTest, PretemplateModeCommand )
{
	struct Case
	{
		const char* arg;
		bool preCueCreator;
		int32 mode; // the mode after the command
		const char* error;
	};
	const std::vector< Case > casesL = {
		{ "OUT", true, vcv_ConverterModule::OUT, "" },
		{ "out", false, vcv_ConverterModule::IN, "command = set pretemplate mode\nThis mode is not supported by this converter module." },
		{ "In", false, vcv_ConverterModule::IN, "" },
		{ "restore", false, vcv_ConverterModule::RESTORE, "" },
		{ "off", true, vcv_ConverterModule::OFF, "" },
		{ "offline", true, vcv_ConverterModule::IN, "Invalid argument (offline), \"in\"|\"out\"|\"off\"|\"restore\" expected." },
		{ "restore-it", true, vcv_ConverterModule::IN, "Invalid argument (restore-)" },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.arg );
		vcv_ConverterModule mL = module( cL.preCueCreator );
		mL.processModeE = vcv_ConverterModule::IN;
		const std::string eL = errorOf( [ & ] { setMode( mL, cL.arg ); } );
		if( *cL.error == 0 )
		{
			EXPECT_EQ( eL, "" );
		}
		else
		{
			EXPECT_NE( eL.find( "const void* vcv_ConverterModule::execute( const ebs_String& commandA, const void* argPtrA ):\n" ), std::string::npos ) << eL;
			EXPECT_NE( eL.find( cL.error ), std::string::npos ) << eL;
		}
		EXPECT_EQ( mL.processModeE, cL.mode );
	}

	vcv_ConverterModule mL = module();
	EXPECT_TRUE( mL.canExecute( "get template id" ) );
	EXPECT_EQ( *static_cast< uint32* >( mL.execute( "get template id", nullptr ) ), 21u );
	vcv_ConverterModule emptyL;
	EXPECT_EQ( *static_cast< uint32* >( emptyL.execute( "get template id", nullptr ) ), 0xFFFFFFFFu );
}

TEST_F( ConverterTest, SourceOfTheTemplate )
{
	// a stored pre-template of the face
	vcv_ConverterModule outL = module();
	setMode( outL, "out" );
	outL.in( faceCarrier() );
	epi_CommonDCR storedL = outL.out();
	ASSERT_TRUE( storedL.contains( epi_PRE_CUE ) );
	EXPECT_FALSE( storedL.contains( epi_MAIN_VISUAL_CUE ) );
	const ebs_ObjectRef preL( storedL.get( epi_PRE_CUE ) );

	struct Case
	{
		const char* name;
		int32 mode;
		bool graph, image, pre;
		const char* error;
	};
	const char* const noUseL = "data carrier contains no useful information for this module";
	const std::vector< Case > casesL = {
		{ "face", vcv_ConverterModule::OFF, true, true, false, "" },
		{ "face beside a pre-template", vcv_ConverterModule::OFF, true, true, true, "" },
		{ "pre-template alone", vcv_ConverterModule::OFF, false, false, true, "" },
		{ "pre-template and graph", vcv_ConverterModule::OFF, true, false, true, noUseL },
		{ "pre-template and image", vcv_ConverterModule::OUT, false, true, true, noUseL },
		{ "graph alone", vcv_ConverterModule::OFF, true, false, false, noUseL },
		{ "image alone", vcv_ConverterModule::OUT, false, true, false, noUseL },
		{ "nothing", vcv_ConverterModule::OFF, false, false, false, noUseL },
		{ "mode in without pre-template", vcv_ConverterModule::IN, true, true, false, "pretemplate expected" },
		{ "mode restore without pre-template", vcv_ConverterModule::RESTORE, true, true, false, "pretemplate expected" },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		vcv_ConverterModule mL = module();
		mL.processModeE = cL.mode;
		epi_CommonDCR dL = faceCarrier( cL.graph, cL.image );
		if( cL.pre ) dL.set( epi_PRE_CUE, *preL.ptr() );
		const std::string eL = errorOf( [ & ] { mL.in( dL ); } );
		if( *cL.error == 0 )
		{
			EXPECT_EQ( eL, "" );
		}
		else
		{
			EXPECT_NE( eL.find( std::string( "void vcv_ConverterModule::inProcess() const:\n" ) + cL.error ), std::string::npos ) << eL;
		}
	}

	// restore gives the stored face back and drops the pre-template
	vcv_ConverterModule restoreL = module();
	setMode( restoreL, "restore" );
	epi_CommonDCR rL;
	rL.set( epi_PRE_CUE, *preL.ptr() );
	rL.approved( true );
	restoreL.in( rL );
	const epi_CommonDCR backL = restoreL.out();
	EXPECT_FALSE( backL.contains( epi_PRE_CUE ) );
	ASSERT_TRUE( backL.contains( epi_MAIN_BYTE_IMAGE ) );
	ASSERT_TRUE( backL.contains( epi_MAIN_SPATIAL_GRAPH ) );
	EXPECT_EQ( backL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).nodeCount(), 4 );

	// mode in: the template from the stored face (a normalised crop of the reference size)
	vcv_ConverterModule inL = module();
	setMode( inL, "in" );
	inL.in( storedL );
	const epi_CommonDCR tL = inL.out();
	ASSERT_TRUE( tL.contains( epi_MAIN_VISUAL_CUE ) );
	EXPECT_FALSE( tL.contains( epi_PRE_CUE ) );
	EXPECT_EQ( cueBody( tL )[ 3 ], 4.0f );
}

TEST_F( ConverterTest, WhichModulesRunAndTheScore )
{
	vcv_ConverterModule outL = module();
	setMode( outL, "out" );
	outL.in( faceCarrier() );
	const ebs_ObjectRef preL( outL.out().get( epi_PRE_CUE ) );
	egm_ScoreModule lmL;
	lmL.confE = 0.9f;
	egm_ScoreModule scorerL;
	scorerL.confE = 0.3f;

	struct Case
	{
		const char* name;
		int32 mode;
		int32 creatorId; // template id of the cue creator (the pre-template was made with 21)
		bool lm, scorer;
		const char* tag;
		const char* attribute; // value stored under "q" (null: no attribute list)
		int32 runs;
		float score;
	};
	const std::vector< Case > casesL = {
		{ "face, no modules", vcv_ConverterModule::OFF, 21, false, false, "", nullptr, 0, 0.7f },
		{ "face, landmarks", vcv_ConverterModule::OFF, 21, true, false, "", nullptr, 1, 0.9f },
		{ "face, landmarks and scorer", vcv_ConverterModule::OFF, 21, true, true, "", nullptr, 2, 0.3f },
		{ "face, tag present", vcv_ConverterModule::OFF, 21, true, false, "q", "0.45", 1, 0.45f },
		{ "face, tag absent from the list", vcv_ConverterModule::OFF, 21, true, false, "r", "0.45", 1, 0.7f },
		{ "face, tag with empty value", vcv_ConverterModule::OFF, 21, true, false, "q", "", 1, 0.7f },
		{ "face, tag without list", vcv_ConverterModule::OFF, 21, true, false, "q", nullptr, 1, 0.9f },
		{ "stored, same template id", vcv_ConverterModule::IN, 21, true, false, "", nullptr, 0, 0.7f },
		{ "stored, same id and a tag", vcv_ConverterModule::IN, 21, true, false, "q", nullptr, 0, 0.7f },
		{ "stored, other template id", vcv_ConverterModule::IN, 22, true, false, "", nullptr, 1, 0.9f },
		{ "stored, scorer", vcv_ConverterModule::IN, 21, true, true, "", nullptr, 2, 0.3f },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		egm_ScoreModule::runsG = 0;
		vcv_ConverterModule mL = module();
		egm_CueCreator creatorL;
		creatorL.templateIdE = cL.creatorId;
		mL.cueCreatorE = creatorL;
		if( cL.lm ) mL.lmRefE = lmL;
		if( cL.scorer ) mL.scorerRefE = scorerL;
		mL.scoreTagE = cL.tag;
		mL.processModeE = cL.mode;
		epi_CommonDCR dL = cL.mode == vcv_ConverterModule::OFF ? faceCarrier() : epi_CommonDCR();
		if( cL.mode != vcv_ConverterModule::OFF ) dL.set( epi_PRE_CUE, *preL.ptr() );
		if( cL.attribute != nullptr )
		{
			ebs_ObjectSSet aL;
			aL.set( ebs_String( "q" ), ebs_StringObj( ebs_String( cL.attribute ) ) );
			dL.set( epi_ATTRIBUTES, aL );
		}
		dL.approved( true );
		mL.in( dL );
		const epi_CommonDCR rL = mL.out();
		EXPECT_EQ( egm_ScoreModule::runsG, cL.runs );
		EXPECT_FLOAT_EQ( storedScore( rL ), cL.score );
		EXPECT_FLOAT_EQ( cueBody( rL )[ 4 ], cL.score ); // the creator was handed the score
	}
}

TEST_F( ConverterTest, ColourFacesAndCueCreatorErrors )
{
	// a colour face: the creator that wants luminance and chrominance gets them as one image
	epi_CommonDCR dL = faceCarrier();
	eim_UVByteImage uvL;
	uvL.size( 20, 18 );
	dL.set( epi_MAIN_UV_IMAGE, uvL );
	vcv_ConverterModule mL = module();
	egm_CueCreator creatorL;
	creatorL.imageClassE = 0x4015; // eim_SegmLCByteImage
	mL.cueCreatorE = creatorL;
	mL.in( dL );
	EXPECT_EQ( egm_CueCreator::lastImageClassG, 0x4015u );
	mL.cueCreatorE = egm_CueCreator();
	mL.in( dL );
	EXPECT_EQ( egm_CueCreator::lastImageClassG, 0x4005u );

	vcv_ConverterModule noCreatorL;
	EXPECT_NE( errorOf( [ & ] { noCreatorL.in( faceCarrier() ); } ).find( "cue creator missing" ), std::string::npos );
	noCreatorL.cueCreatorE = egm_ScoreModule();
	EXPECT_NE( errorOf( [ & ] { noCreatorL.in( faceCarrier() ); } ).find( "incorrect cue creator 'egm_ScoreModule'" ), std::string::npos );
	vcv_ConverterModule badPreL = module( false );
	badPreL.preCueCreatorE = egm_ScoreModule();
	EXPECT_NE( errorOf( [ & ] { badPreL.in( faceCarrier() ); } ).find( "incorrect precue creator 'egm_ScoreModule'" ), std::string::npos );
	vcv_ConverterModule outL = module( false );
	outL.processModeE = vcv_ConverterModule::OUT;
	EXPECT_NE( errorOf( [ & ] { outL.in( faceCarrier() ); } ).find( "pre cue creator missing" ), std::string::npos );
}

TEST_F( ConverterTest, StreamForms )
{
	vcv_ConverterModule mL = module();
	mL.presetScoreE = 0.25f;
	mL.scoreTagE = "quality";
	mL.lmRefE = egm_ScoreModule();
	mL.processModeE = vcv_ConverterModule::RESTORE;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string sL = vision_test::toText( mL, tL );
		const vcv_ConverterModule rL = vision_test::fromData< vcv_ConverterModule >( sL, tL );
		EXPECT_EQ( rL.presetScoreE, 0.25f );
		EXPECT_STREQ( rL.scoreTagE.cStr(), "quality" );
		EXPECT_EQ( rL.processModeE, vcv_ConverterModule::RESTORE );
		EXPECT_FALSE( rL.lmRefE.isEmpty() );
		EXPECT_FALSE( rL.preCueCreatorE.isEmpty() );
		if( tL == esm_IO_ASCII )
		{
			EXPECT_NE( sL.find( "preset score =    " ), std::string::npos );
			EXPECT_NE( sL.find( "pre cue creator = " ), std::string::npos );
			// the older form lacks preset score, scorer and tag
			std::string oldL = sL;
			oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
			oldL.erase( oldL.find( "preset score" ), oldL.find( "lm ref" ) - oldL.find( "preset score" ) );
			oldL.erase( oldL.find( "scorer ref" ), oldL.find( "cue creator" ) - oldL.find( "scorer ref" ) );
			const vcv_ConverterModule oL = vision_test::fromData< vcv_ConverterModule >( oldL );
			EXPECT_EQ( oL.presetScoreE, 0.7f );
			EXPECT_EQ( oL.scoreTagE.length(), 0 );
			EXPECT_EQ( oL.processModeE, vcv_ConverterModule::RESTORE );
			// an unknown mode
			std::string badL = sL;
			badL.replace( badL.find( "process mode =    3" ), 19, "process mode =    9" );
			EXPECT_NE( errorOf( [ & ] { vision_test::fromData< vcv_ConverterModule >( badL ); } ).find( "process mode 9 is unknown" ), std::string::npos );
		}
	}
}

TEST_F( ConverterTest, ConcatenatedFeatureVectors )
{
	vcv_FvcCatArr catL;
	catL.arrE.append() = rft_FixedCreator( { 1, 2 }, 0.4f );
	catL.arrE.append() = rft_FixedCreator( { 3 }, 0.8f );
	ets_FloatVec vL;
	EXPECT_FLOAT_EQ( catL.process( faceImage(), faceGraph( 0, 0 ), vL ), 0.6f );
	ASSERT_EQ( vL.size(), 3 );
	EXPECT_EQ( vL[ 0 ], 1.0f );
	EXPECT_EQ( vL[ 1 ], 2.0f );
	EXPECT_EQ( vL[ 2 ], 3.0f );
	EXPECT_EQ( vcv_FvcCatArr().process( faceImage(), faceGraph( 0, 0 ), vL ), 0.0f );
	EXPECT_EQ( vL.size(), 0 );
}

namespace
{
	struct Host
	{
		int inputs = 0;
		int32 width = -1;
		bool toolkitGraph = false;
		int32 id = 0x5151;
		std::vector< uint8 > body = { 1, 2, 3, 4, 5 };
		float score = 0.66f;
	};

	void hostInput( void* contextA, const epi_CommonDCR& carrierA )
	{
		Host& hL = *static_cast< Host* >( contextA );
		hL.inputs++;
		hL.width = carrierA.contains( epi_MAIN_BYTE_IMAGE ) ? static_cast< const eim_Image& >( carrierA.get( epi_MAIN_BYTE_IMAGE ) ).width() : -1;
		hL.toolkitGraph = carrierA.contains( epi_TOOLKIT_GRAPH );
	}

	float hostCue( void* contextA, int32& idA, ebs_ByteArr& dataA )
	{
		Host& hL = *static_cast< Host* >( contextA );
		idA = hL.id;
		dataA.size( int32( hL.body.size() ) );
		for( size_t iL = 0; iL < hL.body.size(); iL++ ) dataA[ int32( iL ) ] = hL.body[ iL ];
		return hL.score;
	}
}

TEST_F( ConverterTest, PluginModuleExchangesWithItsParent )
{
	vcv_ConverterPluginModule mL;
	EXPECT_NE( errorOf( [ & ] { mL.in( faceCarrier() ); } ).find( "This plugin has no connection to a parent implementation." ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { mL.out(); } ).find( "cue callback not set" ), std::string::npos );

	Host hL;
	mL.connect( &hL, &hostInput, &hostCue );
	// nothing pending: an empty, unapproved carrier
	const epi_CommonDCR emptyL = mL.out();
	EXPECT_FALSE( emptyL.approved() );
	EXPECT_FALSE( emptyL.contains( epi_MAIN_VISUAL_CUE ) );

	epi_CommonDCR dL = faceCarrier();
	dL.set( epi_PRE_CUE, vpt_SclPreCue() );
	mL.in( dL );
	EXPECT_EQ( hL.inputs, 1 );
	EXPECT_EQ( hL.width, 40 );
	EXPECT_EQ( mL.pending(), 1 );
	const epi_CommonDCR rL = mL.out();
	EXPECT_TRUE( rL.approved() );
	EXPECT_FALSE( rL.contains( epi_PRE_CUE ) );
	EXPECT_TRUE( rL.contains( epi_MAIN_BYTE_IMAGE ) ); // the module's carrier with one pending
	EXPECT_FLOAT_EQ( storedScore( rL ), 0.66f );
	const vcv_SdkCue& cL = static_cast< const vcv_SdkCue& >( rL.get( epi_MAIN_VISUAL_CUE ) );
	ASSERT_EQ( cL.exportArrSize(), 7 );
	EXPECT_EQ( cL.words()[ 2 ], 0x5151u );
	EXPECT_EQ( mL.pending(), 0 );

	// two pending carriers: the first answer comes in an otherwise empty carrier
	mL.in( dL );
	mL.in( dL );
	const epi_CommonDCR twoL = mL.out();
	EXPECT_FALSE( twoL.contains( epi_MAIN_BYTE_IMAGE ) );
	EXPECT_TRUE( twoL.contains( epi_MAIN_VISUAL_CUE ) );
	EXPECT_TRUE( mL.out().contains( epi_MAIN_BYTE_IMAGE ) );

	// a compact header needs whole words
	mL.compactHeaderE = true;
	mL.in( dL );
	EXPECT_NE( errorOf( [ & ] { mL.out(); } ).find( "(currently 5 bytes) must be a multiple of 4 bytes." ), std::string::npos );
	hL.body = { 1, 2, 3, 4 };
	EXPECT_EQ( static_cast< const vcv_SdkCue& >( mL.out().get( epi_MAIN_VISUAL_CUE ) ).exportArrSize(), 4 );

	// a copy keeps the connection
	vcv_ConverterPluginModule copyL( mL );
	copyL.in( dL );
	EXPECT_EQ( hL.inputs, 5 );
}

TEST_F( ConverterTest, PluginModuleImageTransform )
{
	Host hL;
	vcv_ConverterPluginModule mL;
	mL.connect( &hL, &hostInput, &hostCue );
	mL.imageTrafoRefE = vde_DownscaleImageTrafo( ets_IntRect( 0, 0, 40, 36 ), 2 );
	mL.in( faceCarrier() );
	EXPECT_EQ( hL.width, 20 );
	EXPECT_TRUE( hL.toolkitGraph );
	EXPECT_NE( errorOf( [ & ] { mL.in( faceCarrier( false, true ) ); } ).find( "data carrier has no graph" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { mL.in( faceCarrier( true, false ) ); } ).find( "data carrier has no image" ), std::string::npos );
	mL.imageTrafoRefE = egm_ScoreModule();
	EXPECT_NE( errorOf( [ & ] { mL.in( faceCarrier() ); } ).find( "wrong image trafo object attached (egm_ScoreModule)" ), std::string::npos );

	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vcv_ConverterPluginModule sL;
		sL.compactHeaderE = true;
		sL.imageTrafoRefE = vde_DownscaleImageTrafo( ets_IntRect( 0, 0, 8, 8 ), 2 );
		const vcv_ConverterPluginModule rL = vision_test::fromData< vcv_ConverterPluginModule >( vision_test::toText( sL, tL ), tL );
		EXPECT_TRUE( rL.compactHeaderE );
		EXPECT_FALSE( rL.imageTrafoRefE.isEmpty() );
	}
}
