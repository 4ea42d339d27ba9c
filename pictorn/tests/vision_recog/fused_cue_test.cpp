// Fused templates: several templates of one face exported as one array, compared component by
// component with a weighted mean that leaves out negative similarities, and the converter
// collecting the templates of several converters.

#include <string>
#include <vector>

#include "ebs_Arrays.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "evc_CueArr.h"
#include "recog_fakes.h"
#include "recog_graph.h"
#include "vfh_BitCues.h"
#include "vfh_Init.h"
#include "vfr_Fused.h"
#include "vfr_Init.h"
#include "vfr_Relators.h"
#include "vqc_Converter.h"
#include "vqc_Init.h"
#include "vqc_Quantizer.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class FusedCueTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			rft_init();
			vfh_init();
			vqc_init();
		}
	};

	/** one vector of blockA words: an export of blockA + 10 words */
	vfh_BitVecArrCue bitVecArr( int32 blockA, uint32 seedA )
	{
		vfh_BitVecArrCue cL;
		cL.sizeE = 1;
		cL.subSizeE = 32 * blockA;
		cL.blockSizeE = blockA;
		cL.fermiFactorE = 1.0f;
		cL.wgtArrE.size( 1 );
		cL.wgtArrE[ 0 ] = 1.0f;
		cL.dataE.size( blockA );
		for( int32 iL = 0; iL < blockA; iL++ ) cL.dataE[ iL ] = int32( 0x9E3779B9u * uint32( iL + 1 ) * seedA );
		return cL;
	}

	vfr_FusedCue fused( std::initializer_list< const evc_Cue* > cuesA )
	{
		vfr_FusedCue fL;
		for( const evc_Cue* cL : cuesA ) fL.cueArrE.append() = static_cast< const ebs_Object& >( *cL );
		return fL;
	}

	std::vector< uint32 > exported( const evc_Cue& cueA )
	{
		std::vector< uint32 > aL( size_t( cueA.exportSize() ) );
		cueA.exportArr( aL.data(), int32( aL.size() ) );
		return aL;
	}

	/** a relator answering the cues' own similarity plus offA */
	vfr_ScalarMapRelator offsetRelator( float offA )
	{
		vfr_ScalarMapRelator rL;
		rL.simOffsetE = offA;
		return rL;
	}

	vfr_FusedRelator relator( std::initializer_list< std::pair< float, float > > offsetAndWeightA )
	{
		vfr_FusedRelator rL;
		rL.weightArrE.size( int32( offsetAndWeightA.size() ) );
		int32 iL = 0;
		for( const auto& pL : offsetAndWeightA )
		{
			rL.relatorArrE.append() = static_cast< const ebs_Object& >( offsetRelator( pL.first ) );
			rL.weightArrE[ iL++ ] = pL.second;
		}
		return rL;
	}
}

TEST_F( FusedCueTest, ExportOfTwoComponents )
{
	const vfh_BitVecArrCue aL = bitVecArr( 30, 1 ), bL = bitVecArr( 14, 2 );
	ASSERT_EQ( aL.exportArrSize(), 40 );
	ASSERT_EQ( bL.exportArrSize(), 24 );
	const vfr_FusedCue fL = fused( { &aL, &bL } );
	const std::vector< uint32 > wL = exported( fL );
	ASSERT_EQ( wL.size(), 69u );
	EXPECT_EQ( wL[ 0 ], 276u );
	EXPECT_EQ( wL[ 1 ], vfr_FusedCue_ID );
	EXPECT_EQ( wL[ 3 ], 2u );
	EXPECT_EQ( wL[ 5 ], 160u ) << "the first component's own byte length";
	uint32 sumL = 0;
	for( uint32 vL : wL ) sumL += vL;
	EXPECT_EQ( sumL, 0xFFFFFFFFu );
	std::vector< uint32 > shortL( 68 );
	EXPECT_EQ( errorOf( [ & ] { fL.exportArr( shortL.data(), 68 ); } ),
	           "ert_Error int32 vfr_FusedCue::exportArr( uint32* arrA, int32 arrSizeA ) const:\ninsufficient external cue-memory allocated\n276 bytes required\n272 bytes allocated\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( exported( fromData< vfr_FusedCue >( toText( fL, typeL ), typeL ) ), wL );
}

TEST_F( FusedCueTest, WeightedMeanLeavesOutNegativeSimilarities )
{
	vfh_BitCue bL;
	bL.assign( ebs_FloatArr() );
	ebs_FloatArr fL;
	fL.size( 8 );
	for( int32 iL = 0; iL < 8; iL++ ) fL[ iL ] = 1.0f;
	bL.assign( fL );
	const vfr_FusedCue twoL = fused( { &bL, &bL } ), threeL = fused( { &bL, &bL, &bL } );
	// each component of identical bit cues: 1 + offset
	EXPECT_FLOAT_EQ( relator( { { -0.2f, 1.0f }, { -1.5f, 2.0f } } ).sim( twoL, twoL ), 0.8f ) << "the negative one is left out with its weight";
	EXPECT_FLOAT_EQ( relator( { { -1.1f, 1.0f }, { -1.2f, 2.0f } } ).sim( twoL, twoL ), 0.0f );
	EXPECT_FLOAT_EQ( relator( { { -0.5f, 1.0f }, { -0.2f, 3.0f }, { 0.0f, 1.0f } } ).sim( threeL, twoL ), ( 0.5f + 3.0f * 0.8f ) / 4.0f ) << "over 2 components";
	EXPECT_EQ( relator( { { 0.0f, 1.0f } } ).sim( twoL, vfr_FusedCue() ), 0.0f );
	EXPECT_FLOAT_EQ( twoL.sim( threeL ), 1.0f );
	EXPECT_EQ( twoL.sim( vfr_FusedCue() ), 0.0f );
	ets_FloatVec vL;
	relator( { { -0.2f, 1.0f }, { -1.5f, 2.0f } } ).vec( twoL, twoL, vL );
	ASSERT_EQ( vL.size(), 2 );
	EXPECT_FLOAT_EQ( vL[ 1 ], -1.0f ) << "weighted, negative values kept";
	EXPECT_NE( errorOf( [ & ] { relator( {} ).sim( twoL, bL ); } ).find( "Cannot compare vfr_FusedCue with vfh_BitCue" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { twoL.sim( bL ); } ).find( ":\n cueA (vfh_BitCue) is not vfr_FusedCue" ), std::string::npos );
}

TEST_F( FusedCueTest, ArrayComparisonAndItsChecks )
{
	const vfh_BitVecArrCue aL = bitVecArr( 3, 1 ), bL = bitVecArr( 2, 5 );
	const std::vector< uint32 > wL = exported( fused( { &aL, &bL } ) );
	const int32 nL = int32( wL.size() );
	vfr_FusedRelator rL;
	rL.relatorArrE.append() = static_cast< const ebs_Object& >( vfh_BitVecArrCueRelator() );
	rL.relatorArrE.append() = static_cast< const ebs_Object& >( vfh_BitVecArrCueRelator() );
	rL.weightArrE.size( 2 );
	rL.weightArrE[ 0 ] = 1.0f;
	rL.weightArrE[ 1 ] = 3.0f;
	const std::vector< uint32 > eaL = exported( aL ), ebL = exported( bL );
	const float saL = vfh_BitVecArrCueRelator().sim( eaL.data(), int32( eaL.size() ), eaL.data(), int32( eaL.size() ) );
	const float sbL = vfh_BitVecArrCueRelator().sim( ebL.data(), int32( ebL.size() ), ebL.data(), int32( ebL.size() ) );
	EXPECT_FLOAT_EQ( rL.sim( wL.data(), nL, wL.data(), nL ), ( saL + 3.0f * sbL ) / 4.0f );

	const std::string sigL = "ert_Error virtual float vfr_FusedRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const:\n";
	const std::vector< uint32 > threeL = exported( fused( { &aL, &bL, &bL } ) );
	struct Case { const std::vector< uint32 >* other; int32 size1, size2; const char* message; };
	std::vector< uint32 > foreignL = wL;
	foreignL[ 1 ] = vfh_BitCue_ID;
	std::vector< uint32 > badPartL = wL;
	badPartL[ 5 ] = 4000;
	const Case casesL[] = {
		{ &wL, 1, 1, "Incorrect cue formet" },
		{ &wL, nL, nL - 1, "Corrupt cue data" },
		{ &foreignL, nL, nL, "Cue relates to different object" },
		{ &threeL, nL, int32( threeL.size() ), "Number of fused cues differ" },
		{ &badPartL, nL, nL, "Corrupt cue data" },
	};
	for( const Case& cL : casesL )
		EXPECT_EQ( errorOf( [ & ] { rL.sim( wL.data(), cL.size1, cL.other->data(), cL.size2 ); } ), sigL + cL.message ) << cL.message;
	vfr_FusedRelator threeWeightsL = rL;
	threeWeightsL.weightArrE.size( 3, true );
	EXPECT_EQ( errorOf( [ & ] { threeWeightsL.sim( wL.data(), nL, wL.data(), nL ); } ), sigL + "Improper amount of weights" );
}

TEST_F( FusedCueTest, StreamVersionsAndConverter )
{
	vfr_FusedRelator rL = relator( { { 0.0f, 1.0f } } );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( fromData< vfr_FusedRelator >( toText( rL, typeL ), typeL ).weightArrE.size(), 1 );
	std::string oldL = toText( rL );
	oldL.replace( oldL.find( "1.03" ), 4, "1.00" );
	oldL.erase( oldL.rfind( "scl map" ) );
	EXPECT_EQ( fromData< vfr_FusedRelator >( oldL ).weightArrE.size(), 1 ) << "version 1.00 has no scl map";

	// the converter collects the cue of each converter
	auto converterL = []( int32 formatA )
	{
		vqc_Converter mL;
		mL.featureVectorCreatorRefE = static_cast< const ebs_Object& >( rft_FixedCreator::filled( 8, 2.0f, 0.5f ) );
		vqc_Quantizer qL;
		qL.qtmExpE = 4;
		qL.idxArrE.size( 8 );
		qL.thrArrE.size( 8 * 15 );
		for( int32 kL = 0; kL < 8; kL++ )
		{
			qL.idxArrE[ kL ] = kL;
			for( int32 tL = 0; tL < 15; tL++ ) qL.thrArrE[ kL * 15 + tL ] = float( tL + 1 );
		}
		mL.qtzRefE = static_cast< const ebs_Object& >( qL );
		mL.cueFormatIdE = formatA;
		return mL;
	};
	vfr_FusedConverter fcL;
	fcL.converterListE.append() = static_cast< const ebs_Object& >( converterL( 1 ) );
	fcL.converterListE.append() = static_cast< const ebs_Object& >( converterL( 2 ) );
	eim_ByteImage imgL( 32, 32, true );
	imgL.fill( 50 );
	epi_CommonDCR cL;
	imgL >> cL;
	cL.set( epi_MAIN_SPATIAL_GRAPH, rft_graph( { { 0, { 10, 10 } } } ) );
	cL.imageID( 8 );
	cL.approved( true );
	const epi_CommonDCR outL = fcL.in( cL ).out();
	const evc_IdCue& idL = static_cast< const evc_IdCue& >( outL.get( epi_MAIN_VISUAL_CUE ) );
	EXPECT_EQ( idL.idE, 8 );
	const vfr_FusedCue& fuL = static_cast< const vfr_FusedCue& >( *idL.cueCollectionRefE.ptr() );
	ASSERT_EQ( fuL.cueArrE.size(), 2 );
	EXPECT_EQ( static_cast< const vqc_Cue& >( fuL.component( 1 ) ).formatIdE, 2 );
	vfr_FusedConverter emptyL;
	const epi_CommonDCR out2L = emptyL.in( cL ).out();
	EXPECT_EQ( static_cast< const vfr_FusedCue& >( *static_cast< const evc_IdCue& >( out2L.get( epi_MAIN_VISUAL_CUE ) ).cueCollectionRefE.ptr() ).cueArrE.size(), 0 );
}
