// Twin templates of one face: the two-stage mapping of the twin relators, the exported twin
// template and its array comparison, the relators of one part, and the converter of twins.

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
#include "vfh_Twins.h"
#include "vqc_Converter.h"
#include "vqc_Cue.h"
#include "vqc_Init.h"
#include "vqc_Quantizer.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Google Test calls SetUpTestSuite once before the first test of the suite, so the tests share
	// one initialisation and set up no library state of their own.
	class TwinCueTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			rft_init();
			vfh_init();
			vqc_init();
		}
	};

	// The three sections join without a jump: s1 from 0 to 0.3 maps linearly to 0 to 0.25, the
	// band from 0.3 to 0.7 to 0.25 to 0.75, and the rest up to 1 to 0.75 to 1. The expected values
	// in the tests below are worked from these numbers, so changing one here changes them too.
	vfh_TwinMapping bandMapping()
	{
		vfh_TwinMapping mL;
		mL.ls1ThrE = 0.3f;
		mL.us1ThrE = 0.7f;
		mL.ls1BoundE = 0.0f;
		mL.us1BoundE = 1.0f;
		mL.minSimE = 0.0f;
		mL.lthSimE = 0.25f;
		mL.uthSimE = 0.75f;
		mL.maxSimE = 1.0f;
		mL.wgt1E = 0.5f;
		mL.wgt2E = 0.5f;
		mL.ls2BoundE = 0.0f;
		mL.us2BoundE = 1.0f;
		return mL;
	}

	// Two vectors of 32 bits with equal weights, hence one data word each. The product is formed
	// in uint32 because it may wrap: with seed 3 the second word becomes 0xD0369CD3, where the
	// same product in int32 would overflow with undefined behaviour.
	vfh_BitVecArrCue bitVecArr( uint32 seedA )
	{
		vfh_BitVecArrCue cL;
		cL.sizeE = 2;
		cL.subSizeE = 32;
		cL.blockSizeE = 1;
		cL.fermiCenterE = 0.0f;
		cL.fermiFactorE = 1.0f;
		cL.wgtArrE.size( 2 );
		cL.wgtArrE[ 0 ] = 0.5f;
		cL.wgtArrE[ 1 ] = 0.5f;
		cL.dataE.size( 2 );
		cL.dataE[ 0 ] = int32( 0x12345678u * seedA );
		cL.dataE[ 1 ] = int32( 0x9ABCDEF1u * seedA );
		return cL;
	}

	// A null pointer leaves that reference of the twin empty, which is how the tests build twins
	// with a missing part.
	vfh_TwinCue twin( const evc_Cue* c1A, const evc_Cue* c2A )
	{
		vfh_TwinCue tL;
		if( c1A != nullptr ) tL.cue1RefE = static_cast< const ebs_Object& >( *c1A );
		if( c2A != nullptr ) tL.cue2RefE = static_cast< const ebs_Object& >( *c2A );
		return tL;
	}

	// exportArrSize() counts 32 bit words, not bytes, and exportArr refuses a shorter buffer, so
	// the vector gets its full size first.
	std::vector< uint32 > exported( const vfh_TwinCue& cueA )
	{
		std::vector< uint32 > aL( size_t( cueA.exportArrSize() ) );
		cueA.exportArr( aL.data(), int32( aL.size() ) );
		return aL;
	}
}

TEST_F( TwinCueTest, TwoStageMapping )
{
	const vfh_TwinMapping mL = bandMapping();
	// Linear in the lower section: 0.25 * 0.15 / 0.3 = 0.125. The second similarity of 9 would
	// shift the result if it were used outside the band.
	EXPECT_FLOAT_EQ( mL.map( 0.15f, true, 9.0f ), 0.125f ) << "below the band relator 1 decides";
	EXPECT_FLOAT_EQ( mL.map( 0.85f, true, 9.0f ), 0.875f );
	EXPECT_FLOAT_EQ( mL.map( -0.5f, false, 0.0f ), 0.0f ) << "clamped to ls 1 bound";
	EXPECT_FLOAT_EQ( mL.map( 1.5f, false, 0.0f ), 1.0f );
	// In the band both similarities are weighted into c = 0.5 * s1 + 0.5 * s2. The ends of its
	// range come from the same weights: lo = 0.5 * 0.3 + 0.5 * 0 and hi = 0.5 * 0.7 + 0.5 * 1.
	// With s2 = 1, c is 0.75 and the result about 0.679.
	EXPECT_FLOAT_EQ( mL.map( 0.5f, true, 0.5f ), 0.5f ) << "lo 0.15, hi 0.85, c 0.5";
	EXPECT_FLOAT_EQ( mL.map( 0.5f, true, 1.0f ), 0.25f + 0.5f * ( 0.75f - 0.15f ) / 0.7f );
	// Without a second similarity s1 alone is stretched over the band, from 0.3 to 0.7, which
	// gives 0.625 here.
	EXPECT_FLOAT_EQ( mL.map( 0.6f, false, 0.0f ), 0.25f + 0.5f * 0.3f / 0.4f ) << "no second similarity";
	EXPECT_TRUE( mL.decided( 0.15f ) );
	EXPECT_FALSE( mL.decided( 0.5f ) );
}

TEST_F( TwinCueTest, ExportedTwinTemplates )
{
	const vfh_TwinCue emptyL;
	// The layout is the size in bytes, the class id, the two parts and a closing word that brings
	// the sum to all ones. A missing part still takes one zero word, so the empty twin has 5
	// words, or 20 bytes.
	EXPECT_EQ( exported( emptyL ), ( std::vector< uint32 >{ 20u, vfh_TwinCue_ID, 0u, 0u, ~( 20u + vfh_TwinCue_ID ) } ) );

	const vfh_BitVecArrCue aL = bitVecArr( 1 ), bL = bitVecArr( 3 );
	const vfh_TwinCue tL = twin( &aL, &bL );
	const std::vector< uint32 > wL = exported( tL );
	ASSERT_EQ( wL.size(), size_t( 2 + aL.exportArrSize() + bL.exportArrSize() + 1 ) );
	uint32 sumL = 0;
	for( uint32 vL : wL ) sumL += vL;
	EXPECT_EQ( sumL, 0xFFFFFFFFu ) << "the words of a twin sum to all ones, as those of its parts";
	std::vector< uint32 > shortL( wL.size() - 1 );
	EXPECT_NE( errorOf( [ & ] { tL.exportArr( shortL.data(), int32( shortL.size() ) ); } ).find( "arrSizeA < exportArrSize()" ), std::string::npos );

	vfh_TwinRelator relL;
	relL.mappingE = bandMapping();
	relL.rel1RefE = static_cast< const ebs_Object& >( vfh_BitVecArrCueRelator() );
	EXPECT_NE( errorOf( [ & ] { relL.sim( wL.data(), int32( wL.size() ), wL.data(), int32( wL.size() ) ); } ).find( "no relator 2 assigned" ), std::string::npos );
	relL.rel2RefE = static_cast< const ebs_Object& >( vfh_BitVecArrCueRelator() );
	// the array form gives what the cue form gives through the bit-vector relators of the parts
	const float s1L = vfh_BitVecArrCueRelator().sim( wL.data() + 2, aL.exportArrSize(), wL.data() + 2, aL.exportArrSize() );
	// Each part is compared with itself, and both parts have the same settings, so s1L serves as
	// the second similarity too. The offset of 2 above skips the size and class id of the twin to
	// reach its first part.
	const float expectL = relL.mappingE.map( s1L, true, s1L );
	EXPECT_FLOAT_EQ( relL.sim( wL.data(), int32( wL.size() ), wL.data(), int32( wL.size() ) ), expectL );

	// The errors below are compared as whole strings, so the signature must match the reported
	// text character by character.
	const std::string sigL = "float vfh_TwinRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const:\n";
	struct Case { int32 word; uint32 value; int32 size; const char* message; };
	// A word of -1 leaves the data unchanged and tests the size argument alone. Word 2 is the
	// first word of part 1, its size in bytes; 4000 would be 1000 words, far beyond the template.
	// The closing word is not adjusted to a changed word, yet the last case must still report the
	// class ids.
	const Case casesL[] = {
		{ -1, 0, 1, "inconsistent cue data" },
		{ -1, 0, int32( wL.size() ) - 1, "inconsistent cue data" },
		{ 2, 4000, int32( wL.size() ), "inconsistent cue data" },
		{ 1, vfh_BitCue_ID, int32( wL.size() ), "cues have different class ids" },
	};
	for( const Case& cL : casesL )
	{
		std::vector< uint32 > bL2 = wL;
		if( cL.word >= 0 ) bL2[ size_t( cL.word ) ] = cL.value;
		EXPECT_EQ( errorOf( [ & ] { relL.sim( wL.data(), int32( wL.size() ), bL2.data(), cL.size ); } ), "ert_Error " + sigL + cL.message ) << cL.message;
	}
	// A twin may be exported without its first part, but it can't be compared, since the mapping
	// starts from the first similarity.
	const std::vector< uint32 > e2L = exported( twin( nullptr, &bL ) );
	EXPECT_EQ( errorOf( [ & ] { relL.sim( wL.data(), int32( wL.size() ), e2L.data(), int32( e2L.size() ) ); } ), "ert_Error " + sigL + "cue1 of either twin cue is empty" );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_EQ( exported( fromData< vfh_TwinCue >( toText( tL, typeL ), typeL ) ), wL );
		EXPECT_FLOAT_EQ( fromData< vfh_TwinRelator >( toText( relL, typeL ), typeL ).sim( wL.data(), int32( wL.size() ), wL.data(), int32( wL.size() ) ), expectL );
	}
}

TEST_F( TwinCueTest, CueFormsAndPartRelators )
{
	vfh_BitCue a1L, b1L, a2L, b2L;
	// The empty vector assigned here must be fully replaced by the 10 values assigned below, or
	// the expected 0.9 would not come out.
	a1L.assign( ebs_FloatArr() );
	ebs_FloatArr fL;
	fL.size( 10 );
	for( int32 iL = 0; iL < 10; iL++ ) fL[ iL ] = iL < 5 ? 1.0f : -1.0f;
	a1L.assign( fL );
	fL[ 0 ] = -1.0f; // 9 of 10 bits agree
	b1L.assign( fL );
	fL[ 1 ] = -1.0f;
	a2L.assign( fL );
	b2L = a2L;
	const vfh_TwinCue aL = twin( &a1L, &a2L ), bL = twin( &b1L, &b2L ), onlyFirstL = twin( &b1L, nullptr );
	// The plain cue comparison averages the pairs present in both twins: 0.95 for two pairs, and
	// 0.9 when only the first pair exists.
	EXPECT_FLOAT_EQ( aL.sim( bL ), 0.5f * ( 0.9f + 1.0f ) );
	EXPECT_FLOAT_EQ( aL.sim( onlyFirstL ), 0.9f );

	vfh_TwinRelator relL;
	relL.mappingE = bandMapping();
	// With the usual threshold of 0.7 a first similarity of 0.9 would be decided at once. Raising
	// it to 0.95 puts 0.9 into the band, so the second cues matter: about 0.735 with them and
	// 0.712 without. No part relators are assigned, so this cue form has to work without them.
	relL.mappingE.us1ThrE = 0.95f;
	EXPECT_FLOAT_EQ( relL.sim( aL, bL ), relL.mappingE.map( 0.9f, true, 1.0f ) ) << "in the band the second cues count";
	EXPECT_FLOAT_EQ( relL.sim( aL, onlyFirstL ), relL.mappingE.map( 0.9f, false, 0.0f ) );
	EXPECT_NE( errorOf( [ & ] { relL.sim( aL, a1L ); } ).find( "cue2A (vfh_BitCue) must be vfh_TwinCue" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { relL.sim( vfh_TwinCue(), aL ); } ).find( "cue1 of either vfh_TwinCue is empty" ), std::string::npos );

	vfh_TwinCue1Relator r1L;
	vfh_TwinCue2Relator r2L;
	EXPECT_FLOAT_EQ( r1L.sim( aL, bL ), 0.9f );
	EXPECT_FLOAT_EQ( r2L.sim( aL, bL ), 1.0f );
	EXPECT_EQ( r2L.sim( aL, onlyFirstL ), -1.0f ) << "a missing second cue";
	EXPECT_NE( errorOf( [ & ] { r1L.sim( a1L, aL ); } ).find( "cue1A (vfh_BitCue) must be vfh_TwinCue" ), std::string::npos );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_FLOAT_EQ( fromData< vfh_TwinCue2Relator >( toText( r2L, typeL ), typeL ).sim( aL, bL ), 1.0f );
}

TEST_F( TwinCueTest, ConverterOfTwins )
{
	// The two converters differ in format and value, so the checks below can tell which cue came
	// from which. Four bits give 16 levels and need 15 thresholds per element, stored element
	// after element, here 1 to 15.
	auto converterL = []( int32 formatA, float valueA )
	{
		vqc_Converter mL;
		mL.featureVectorCreatorRefE = static_cast< const ebs_Object& >( rft_FixedCreator::filled( 8, valueA, 0.5f ) );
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
	vfh_TwinConverter tL;
	tL.cnv1RefE = static_cast< const ebs_Object& >( converterL( 1, 3.0f ) );
	tL.cnv2RefE = static_cast< const ebs_Object& >( converterL( 2, 9.0f ) );
	eim_ByteImage imgL( 32, 32, true );
	imgL.fill( 77 );
	epi_CommonDCR cL;
	imgL >> cL;
	cL.set( epi_MAIN_SPATIAL_GRAPH, rft_graph( { { 0, { 10, 10 } }, { 1, { 20, 10 } } } ) );
	cL.imageID( 21 );
	cL.approved( true );
	const epi_CommonDCR outL = tL.in( cL ).out();
	ASSERT_TRUE( outL.contains( epi_MAIN_VISUAL_CUE ) );
	const evc_IdCue& idL = static_cast< const evc_IdCue& >( outL.get( epi_MAIN_VISUAL_CUE ) );
	EXPECT_EQ( idL.idE, 21 );
	const vfh_TwinCue& twinL = static_cast< const vfh_TwinCue& >( *idL.cueCollectionRefE.ptr() );
	// Both parts must be checked before the casts below, which dereference the pointers and do not
	// test the type.
	ASSERT_NE( twinL.cue1(), nullptr );
	ASSERT_NE( twinL.cue2(), nullptr );
	EXPECT_EQ( static_cast< const vqc_Cue* >( twinL.cue1() )->formatIdE, 1 );
	// Quantum 9 for the value 9.0 means that thresholds 1 to 9 count as reached, the equal one
	// included.
	EXPECT_EQ( static_cast< const vqc_Cue* >( twinL.cue2() )->quantum( 0 ), 9u );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_FALSE( fromData< vfh_TwinConverter >( toText( tL, typeL ), typeL ).cnv2RefE.isEmpty() );
}

TEST_F( TwinCueTest, ProbeAgainstACollection )
{
	ebs_FloatArr fL;
	fL.size( 10 );
	for( int32 iL = 0; iL < 10; iL++ ) fL[ iL ] = 1.0f;
	vfh_BitCue allL;
	allL.assign( fL );
	// Flipping nA of the 10 bits gives a similarity of 1 - nA / 10 to the probe. The array is
	// copied first, so fL keeps its ones for the next call.
	auto withFlipsL = [ & ]( int32 nA )
	{
		ebs_FloatArr gL = fL;
		for( int32 iL = 0; iL < nA; iL++ ) gL[ iL ] = -1.0f;
		vfh_BitCue cL;
		cL.assign( gL );
		return cL;
	};
	const vfh_BitCue f1L = withFlipsL( 1 ), f5L = withFlipsL( 5 ), f9L = withFlipsL( 9 );
	const vfh_TwinCue probeL = twin( &allL, &allL );
	ebs_ObjectArr arrL;
	arrL.append() = static_cast< const ebs_Object& >( twin( &f1L, &f5L ) );  // s1 0.9: decided
	arrL.append() = static_cast< const ebs_Object& >( twin( &f5L, &f9L ) );  // s1 0.5: band, s2 0.1
	arrL.append() = static_cast< const ebs_Object& >( twin( &f5L, nullptr ) ); // s1 0.5: band, no s2
	vfh_TwinArrRelator relL;
	relL.mappingE = bandMapping();
	relL.rel1RefE = static_cast< const ebs_Object& >( vfh_TwinCue1Relator() );
	EXPECT_NE( errorOf( [ & ] { ebs_FloatArr sL; relL.simArr( probeL, arrL, sL ); } ).find( ": rel2RefE must be evc_Relator" ), std::string::npos );
	relL.rel2RefE = static_cast< const ebs_Object& >( vfh_TwinCue2Relator() );
	ebs_FloatArr simsL;
	relL.simArr( probeL, arrL, simsL );
	ASSERT_EQ( simsL.size(), 3 );
	// Expected scores are about 0.917, 0.357 and 0.5. The first entry's second similarity of 0.5
	// has no effect, as 0.9 lies above the band. Taking the -1 of the third entry as a real
	// similarity would pull its score below 0.5.
	EXPECT_FLOAT_EQ( simsL[ 0 ], relL.mappingE.map( 0.9f, false, 0.0f ) );
	EXPECT_FLOAT_EQ( simsL[ 1 ], relL.mappingE.map( 0.5f, true, 0.1f ) );
	EXPECT_FLOAT_EQ( simsL[ 2 ], relL.mappingE.map( 0.5f, false, 0.0f ) ) << "-1 from the second relator: no second similarity";
	vfh_TwinArrRelator badL = relL;
	badL.rel1RefE = static_cast< const ebs_Object& >( vfh_BitCue() );
	// The refused call also receives simsL, and the loop below still compares with simsL[ 1 ], so
	// the relator must be checked before the output array is touched.
	EXPECT_NE( errorOf( [ & ] { badL.simArr( probeL, arrL, simsL ); } ).find( ": rel1RefE must either be evc_Relator or evc_ArrRelator" ), std::string::npos );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ebs_FloatArr backL;
		fromData< vfh_TwinArrRelator >( toText( relL, typeL ), typeL ).simArr( probeL, arrL, backL );
		EXPECT_FLOAT_EQ( backL[ 1 ], simsL[ 1 ] );
	}
}
