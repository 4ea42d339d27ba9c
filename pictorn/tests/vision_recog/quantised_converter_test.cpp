// The quantised converter module: the template of a landmarked face on the carrier, the
// pre-cue modes (store a pre-cue, make the template from one, restore the face from one),
// the commands and the stream form with its version ladder; the built-in reference shape.

#include <cmath>
#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "recog_fakes.h"
#include "recog_graph.h"
#include "vfr_Utilities.h"
#include "vpt_PreCues.h"
#include "vqc_Converter.h"
#include "vqc_Cue.h"
#include "vqc_Init.h"
#include "vqc_Quantizer.h"
#include "vqc_Relator.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class QuantisedConverterTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			rft_init();
			vqc_init();
		}
	};

	egp_SpatialGraph faceGraph() { return rft_graph( { { 0, { 40, 50 } }, { 1, { 80, 50 } }, { 2, { 60, 90 } } } ); }

	/** a textured 128 x 128 face carrier */
	epi_CommonDCR frame()
	{
		eim_ByteImage iL( 128, 128, true );
		uint32 sL = 7;
		for( int32 kL = 0; kL < 128 * 128; kL++ )
		{
			sL = sL * 1103515245u + 12345u;
			iL.data()[ kL ] = uint8( 40 + ( sL >> 16 ) % 170u );
		}
		epi_CommonDCR cL;
		iL >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, faceGraph() );
		cL.approved( true );
		return cL;
	}

	vqc_Quantizer quantizer( int32 nA )
	{
		vqc_Quantizer qL;
		qL.qtmExpE = 4;
		qL.idxArrE.size( nA );
		qL.thrArrE.size( nA * 15 );
		for( int32 kL = 0; kL < nA; kL++ )
		{
			qL.idxArrE[ kL ] = kL;
			for( int32 tL = 0; tL < 15; tL++ ) qL.thrArrE[ kL * 15 + tL ] = float( tL + 1 );
		}
		return qL;
	}

	/** a converter around a creator answering 0, 1, ..., 15 (repeated) with confidence 0.6 */
	vqc_Converter converter()
	{
		vqc_Converter mL;
		rft_FixedCreator fL = rft_FixedCreator::filled( 64, 0.0f, 0.6f );
		for( int32 iL = 0; iL < 64; iL++ ) fL.vecE[ iL ] = float( iL % 16 );
		mL.featureVectorCreatorRefE = static_cast< const ebs_Object& >( fL );
		mL.qtzRefE = static_cast< const ebs_Object& >( quantizer( 64 ) );
		mL.cueFormatIdE = 0x33;
		return mL;
	}

	/** the reference shape scaled by 20 about the image centre: a face the pre-cue creator can scale */
	egp_SpatialGraph masterFace()
	{
		egp_SpatialGraph* mL = vqc_createMasterGraph();
		egp_SpatialGraph gL = *mL;
		delete mL;
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			const ets_Float3DVec pL = gL.node( iL ).posE;
			gL.setNodePos( iL, ets_Float3DVec( 64.0f + 20.0f * pL.x, 64.0f + 20.0f * pL.y, 20.0f * pL.z ) );
		}
		return gL;
	}

	const vqc_Cue& templateOf( const epi_CommonDCR& cA ) { return static_cast< const vqc_Cue& >( cA.get( epi_MAIN_VISUAL_CUE ) ); }
}

TEST_F( QuantisedConverterTest, TemplateOfTheCarrierFace )
{
	vqc_Converter mL = converter();
	epi_CommonDCR inL = frame();
	inL.set( epi_PRE_CUE, vpt_SclPreCue() );
	const epi_CommonDCR outL = mL.in( inL ).out();
	ASSERT_TRUE( outL.contains( epi_MAIN_VISUAL_CUE ) );
	EXPECT_FALSE( outL.contains( epi_PRE_CUE ) ) << "a template replaces an earlier pre-cue";
	EXPECT_FALSE( outL.contains( epi_CONFIDENCE ) );
	const vqc_Cue& cL = templateOf( outL );
	EXPECT_EQ( cL.formatIdE, 0x33 );
	EXPECT_EQ( cL.invNormE, 1.0f );
	EXPECT_EQ( cL.imageStampE, vfr_imageFingerprint( static_cast< const eim_ByteImage& >( inL.get( epi_MAIN_BYTE_IMAGE ) ), 32000 ) );
	for( int32 kL = 0; kL < 64; kL++ ) ASSERT_EQ( cL.quantum( kL ), uint32( kL % 16 ) );

	// inv norm from a relator, confidence on request
	ebs_FloatArr wL;
	wL.size( 64 );
	for( int32 kL = 0; kL < 64; kL++ ) wL[ kL ] = 1.0f;
	ebs_ObjectSet setL;
	setL.set( 0, wL );
	setL.set( 1, ebs_IntObj( 4 ) );
	vqc_Relator relL;
	relL.dataE = static_cast< const ebs_Object& >( setL );
	relL = vqc_Relator( relL );
	mL.normRelatorRefE = static_cast< const ebs_Object& >( relL );
	mL.setConfidenceE = true;
	const epi_CommonDCR out2L = mL.in( frame() ).out();
	// 64 quanta, four of each level: sum of ( x - 7.5 )^2 = 4 x 340
	EXPECT_FLOAT_EQ( templateOf( out2L ).invNormE, float( 1.0 / std::sqrt( 4.0 * 340.0 ) ) );
	EXPECT_FLOAT_EQ( out2L.confidence(), 0.6f );

	const std::string leadL = "In module 'vqc_Converter':\n-> ert_Error void vqc_Converter::inProcess() const:\n";
	mL.normRelatorRefE = static_cast< const ebs_Object& >( vqc_AdvancedRelator() );
	EXPECT_NE( errorOf( [ & ] { mL.in( frame() ); } ).find( leadL + "normRelatorRefE must be NULL or vqc_Relator" ), std::string::npos );
	vqc_Converter noneL;
	EXPECT_NE( errorOf( [ & ] { noneL.in( frame() ); } ).find( leadL + "wrong or missing feature vector creator" ), std::string::npos );
	noneL.featureVectorCreatorRefE = mL.featureVectorCreatorRefE;
	EXPECT_NE( errorOf( [ & ] { noneL.in( frame() ); } ).find( leadL + "wrong or missing vector quantizer" ), std::string::npos );
	epi_CommonDCR emptyL = frame();
	emptyL.remove( epi_MAIN_SPATIAL_GRAPH );
	EXPECT_NE( errorOf( [ & ] { noneL.in( emptyL ); } ).find( leadL + "data carrier contains no useful information for this module" ), std::string::npos );
}

TEST_F( QuantisedConverterTest, PreCueModes )
{
	vqc_Converter mL = converter();
	ASSERT_EQ( errorOf( [ & ] { mL.execute( "set pretemplate mode", const_cast< char* >( "OUT" ) ); } ), "" );
	EXPECT_EQ( mL.preCueModeE, vqc_PRE_CUE_OUT );
	ASSERT_FALSE( mL.preCueCreatorE.isEmpty() ) << "the default pre-cue creator";
	const vpt_SclPreCueCreator& crL = static_cast< const vpt_SclPreCueCreator& >( *mL.preCueCreatorE.ptr() );
	EXPECT_EQ( crL.refDistanceE, 60.0f );
	EXPECT_EQ( crL.refWidthE, 200.0f );
	EXPECT_EQ( crL.refHeightE, 240.0f );
	EXPECT_EQ( crL.sclThrE, 1.2f );
	EXPECT_EQ( static_cast< const egp_SpatialGraph& >( *crL.refGraphE.ptr() ).nodeCount(), 68 );

	epi_CommonDCR inL = frame();
	inL.set( epi_MAIN_SPATIAL_GRAPH, masterFace() );
	inL.set( epi_MAIN_VISUAL_CUE, vqc_Cue() );
	ASSERT_EQ( errorOf( [ & ] { mL.in( inL ); } ), "" );
	const epi_CommonDCR outL = mL.in( inL ).out();
	EXPECT_FALSE( outL.contains( epi_MAIN_VISUAL_CUE ) ) << "out makes no template and drops an earlier one";
	ASSERT_TRUE( outL.contains( epi_PRE_CUE ) );

	// only the pre-cue: mode off restores the face in a scratch carrier and makes the template
	// (a carrier handed to a module shares its items with the module's own, so each run gets a new one)
	ebs_ObjectRef preCueL;
	preCueL = outL.get( epi_PRE_CUE );
	auto preOnlyL = [ & ]( bool withCueA )
	{
		epi_CommonDCR cL;
		cL.set( epi_PRE_CUE, *preCueL.ptr() );
		if( withCueA ) cL.set( epi_MAIN_VISUAL_CUE, vqc_Cue() );
		cL.approved( true );
		return cL;
	};
	mL.execute( "set pretemplate mode", const_cast< char* >( "off" ) );
	ASSERT_EQ( errorOf( [ & ] { mL.in( preOnlyL( false ) ); } ), "" );
	const epi_CommonDCR tmplL = mL.in( preOnlyL( false ) ).out();
	ASSERT_TRUE( tmplL.contains( epi_MAIN_VISUAL_CUE ) );
	EXPECT_FALSE( tmplL.contains( epi_PRE_CUE ) );
	EXPECT_FALSE( tmplL.contains( epi_MAIN_BYTE_IMAGE ) ) << "the restored face stays in the scratch carrier";
	mL.execute( "set pretemplate mode", const_cast< char* >( "in" ) );
	EXPECT_TRUE( mL.in( preOnlyL( false ) ).out().contains( epi_MAIN_VISUAL_CUE ) );
	EXPECT_NE( errorOf( [ & ] { mL.in( frame() ); } ).find( "pretemplate expected" ), std::string::npos );

	mL.execute( "set pretemplate mode", const_cast< char* >( "restoreXYZ" ) );
	EXPECT_EQ( mL.preCueModeE, vqc_PRE_CUE_RESTORE );
	ASSERT_EQ( errorOf( [ & ] { mL.in( preOnlyL( true ) ); } ), "" );
	const epi_CommonDCR backL = mL.in( preOnlyL( true ) ).out();
	EXPECT_TRUE( backL.contains( epi_MAIN_BYTE_IMAGE ) );
	EXPECT_TRUE( backL.contains( epi_MAIN_SPATIAL_GRAPH ) );
	EXPECT_FALSE( backL.contains( epi_PRE_CUE ) );
	EXPECT_FALSE( backL.contains( epi_MAIN_VISUAL_CUE ) );
	EXPECT_EQ( backL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).nodeCount(), 68 );

	EXPECT_NE( errorOf( [ & ] { mL.execute( "set pretemplate mode", const_cast< char* >( "outside" ) ); } )
	               .find( "const void* vqc_Converter::execute( const ebs_String& commandA, const void* argPtrA ):\ncommand = set pretemplate mode\n"
	                      "Invalid argument (outside), \"off\"|\"out\"|\"in\"|\"restore\" expected." ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { mL.execute( "set pretemplate mode", nullptr ); } ), "" );
	EXPECT_EQ( *static_cast< int32* >( mL.execute( "get template id", nullptr ) ), 0x33 );
	EXPECT_TRUE( mL.canExecute( "set pretemplate mode" ) );
}

TEST_F( QuantisedConverterTest, StreamsAndMasterGraph )
{
	vqc_Converter mL = converter();
	mL.setConfidenceE = true;
	mL.preCueModeE = vqc_PRE_CUE_IN;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vqc_Converter backL = fromData< vqc_Converter >( toText( mL, typeL ), typeL );
		EXPECT_EQ( backL.cueFormatIdE, 0x33 );
		EXPECT_TRUE( backL.setConfidenceE );
		EXPECT_EQ( backL.preCueModeE, vqc_PRE_CUE_IN );
		EXPECT_FALSE( backL.qtzRefE.isEmpty() );
	}
	std::string textL = toText( mL );
	const size_t verL = textL.find( "1.02" );
	ASSERT_NE( verL, std::string::npos );
	textL.replace( verL, 4, "1.00" );
	textL.erase( textL.find( "\nset confidence" ) + 1 );
	const vqc_Converter oldL = fromData< vqc_Converter >( textL );
	EXPECT_EQ( oldL.preCueModeE, vqc_PRE_CUE_OFF ) << "data of the first version";
	EXPECT_TRUE( oldL.preCueCreatorE.isEmpty() );
	EXPECT_FALSE( oldL.setConfidenceE );

	egp_SpatialGraph* gL = vqc_createMasterGraph();
	std::vector< int32 > idsL;
	for( int32 iL = 0; iL < gL->nodeCount(); iL++ )
	{
		idsL.push_back( gL->node( iL ).idE );
		EXPECT_LT( std::fabs( gL->node( iL ).posE.x ), 2.9f );
	}
	delete gL;
	std::vector< int32 > expectL;
	for( auto rangeL : std::vector< std::pair< int32, int32 > >{ { 0, 6 }, { 9, 13 }, { 43, 45 }, { 200, 203 }, { 210, 210 }, { 220, 227 }, { 230, 231 }, { 234, 235 },
	                                                            { 240, 247 }, { 300, 307 }, { 312, 316 }, { 8001, 8005 }, { 8011, 8015 }, { 8021, 8025 } } )
		for( int32 iL = rangeL.first; iL <= rangeL.second; iL++ ) expectL.push_back( iL );
	EXPECT_EQ( idsL, expectL );
}
