// Toolkit templates: the word layout of both headers, the cue that holds them (views, copies,
// import and export of damaged words, stream forms), the scored cue, and the two relators with
// their header checks, read through the toolkit's carrier and relator wrappers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ebs_Arrays.h"
#include "epi_CommonDCR.h"
#include "esm_MemStream.h"
#include "vcv_Init.h"
#include "vcv_Templates.h"
#include "vision_test_util.h"
#include "vtk/vtk_DCR.h"
#include "vtk/vtk_GeneralModule.h"
#include "vtk/vtk_Init.h"

using vision_test::errorOf;

namespace
{
	const char* const kBuildSig = "test";

	std::vector< uint32 > build( uint32 idA, const std::vector< uint8 >& bodyA, bool compactA )
	{
		ebs_IntArr wL;
		vcv_buildTemplate( idA, bodyA.data(), int32( bodyA.size() ), compactA, wL, kBuildSig );
		const uint32* pL = reinterpret_cast< const uint32* >( wL.data() );
		return std::vector< uint32 >( pL, pL + wL.size() );
	}

	uint32 wordSum( const std::vector< uint32 >& wA )
	{
		uint32 sL = 0;
		for( uint32 vL : wA ) sL += vL;
		return sL;
	}

	class TemplateTest : public testing::Test
	{
	protected:
		void SetUp() override { vtk_init(); }
	};

	/** the parent's similarity: records its arguments, answers the sum of the first bytes */
	struct Parent
	{
		uint32 id = 0;
		int32 size1 = -1;
		int32 size2 = -1;
		int calls = 0;
	};

	float parentSim( void* contextA, uint32 idA, const void* body1A, int32 size1A, const void* body2A, int32 size2A )
	{
		Parent& pL = *static_cast< Parent* >( contextA );
		pL.id = idA;
		pL.size1 = size1A;
		pL.size2 = size2A;
		pL.calls++;
		const uint8 aL = size1A > 0 ? *static_cast< const uint8* >( body1A ) : 0;
		const uint8 bL = size2A > 0 ? *static_cast< const uint8* >( body2A ) : 0;
		return float( aL + bL );
	}

	std::string pluginError( vcv_RelatorPluginRelator& rA, const std::vector< uint32 >& aA, const std::vector< uint32 >& bA )
	{
		return errorOf( [ & ] { rA.sim( aA.data(), int32( aA.size() ), bA.data(), int32( bA.size() ) ); } );
	}
}

TEST_F( TemplateTest, NormalAndCompactLayouts )
{
	const std::vector< uint32 > nL = build( 77, { 1, 2, 3, 4, 5 }, false );
	ASSERT_EQ( nL.size(), 7u );
	EXPECT_EQ( nL[ 0 ], 28u );
	EXPECT_EQ( nL[ 1 ], 0x42E008u );
	EXPECT_EQ( nL[ 2 ], 77u );
	EXPECT_EQ( nL[ 3 ], 5u );
	EXPECT_EQ( nL[ 5 ], 0x04030201u );
	EXPECT_EQ( nL[ 6 ], 0x00000005u ); // three zero bytes of padding
	EXPECT_EQ( wordSum( nL ), 0xFFFFFFFFu );

	const std::vector< uint32 > cL = build( 9, { 1, 2, 3, 4, 5, 6, 7, 8 }, true );
	ASSERT_EQ( cL.size(), 5u );
	EXPECT_EQ( cL[ 0 ], 20u );
	EXPECT_EQ( cL[ 1 ], 9u );
	EXPECT_EQ( wordSum( cL ), 0xFFFFFFFFu );

	EXPECT_NE( errorOf( [] { build( 9, { 1, 2, 3, 4, 5, 6 }, true ); } ).find( "(currently 6 bytes) must be a multiple of 4 bytes." ), std::string::npos );
	// an empty body is a header alone
	EXPECT_EQ( build( 1, {}, false ).size(), 5u );
}

TEST_F( TemplateTest, ImportTakesDamagedWordsCreateRefusesThem )
{
	std::vector< uint32 > wL = build( 5, { 9, 9, 9, 9 }, false );
	wL[ 5 ] ^= 1u; // the sum is off by one now
	vcv_SdkCue cL;
	EXPECT_EQ( cL.importArr( wL.data(), int32( wL.size() ) ), 6 );
	EXPECT_EQ( cL.exportArrSize(), 6 );
	EXPECT_EQ( cL.formatId(), 4 );
	vcv_SdkCue dL;
	EXPECT_NE( errorOf( [ & ] { dL.create( wL.data(), true ); } ).find(
	           "void vcv_SdkCue::create( const void* dataPtrA, bool copyA ):\nconsistency check failed\n" ), std::string::npos );
	// a length word beyond the array, and an array too short for export
	EXPECT_EQ( cL.importArr( wL.data(), 5 ), -1 );
	std::vector< uint32 > outL( 5 );
	EXPECT_EQ( cL.exportArr( outL.data(), 5 ), -1 );
	EXPECT_EQ( vcv_SdkCue().exportArrSize(), 0 );
	EXPECT_EQ( vcv_SdkCue().formatId(), -1 );
}

TEST_F( TemplateTest, ViewsCopiesAndStreamForms )
{
	const std::vector< uint32 > wL = build( 3, { 1, 2, 3, 4, 5, 6, 7, 8 }, false );
	vcv_SdkCue viewL;
	viewL.create( wL.data(), false );
	EXPECT_EQ( viewL.words(), wL.data() );
	EXPECT_EQ( viewL.data().size(), 0 );
	// a copy of a view owns its words
	vcv_SdkCue copyL( viewL );
	EXPECT_NE( copyL.words(), wL.data() );
	ASSERT_EQ( copyL.exportArrSize(), 7 );
	EXPECT_EQ( std::memcmp( copyL.words(), wL.data(), 28 ), 0 );

	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string sL = vision_test::toText( viewL, tL );
		if( tL == esm_IO_ASCII )
		{
			EXPECT_NE( sL.find( "data = " ), std::string::npos ) << sL;
		}
		const vcv_SdkCue rL = vision_test::fromData< vcv_SdkCue >( sL, tL );
		ASSERT_EQ( rL.exportArrSize(), 7 );
		EXPECT_EQ( std::memcmp( rL.words(), wL.data(), 28 ), 0 );
	}

	// from an external cue: a checked copy
	evc_ExtCue extL( wL.data() );
	vcv_SdkCue fromExtL;
	fromExtL = static_cast< const ebs_Object& >( extL );
	EXPECT_EQ( fromExtL.exportArrSize(), 7 );
	EXPECT_NE( errorOf( [ & ] { fromExtL = static_cast< const ebs_Object& >( ebs_IntArr() ); } ).find( "cannot convert class" ), std::string::npos );

	// a stored template whose length word claims more words than it holds is cut to its words
	const std::string damagedL = "vcv_SdkCue 1.00 { data = ebs_IntArr size = 2 ( 4000, 1 ) }";
	const vcv_SdkCue shortL = vision_test::fromData< vcv_SdkCue >( damagedL );
	EXPECT_EQ( shortL.exportArrSize(), 2 );
}

TEST_F( TemplateTest, ScoredCueComparesTheHeldCues )
{
	const std::vector< uint32 > aL = build( 8, { 10, 0, 0, 0 }, true );
	const std::vector< uint32 > bL = build( 8, { 32, 0, 0, 0 }, true );
	vcv_SdkCue caL;
	caL.create( aL.data(), true );
	vcv_SdkCue cbL;
	cbL.create( bL.data(), true );
	vcv_ScoredCue saL;
	saL.cueRefE = caL;
	saL.scoreE = 0.25f;
	vcv_ScoredCue sbL;
	sbL.cueRefE = cbL;

	Parent pL;
	vcv_RelatorPluginRelator rL;
	rL.compactHeaderE = true;
	rL.connect( &pL, &parentSim );
	EXPECT_EQ( saL.sim( sbL, rL ), 42.0f );
	EXPECT_EQ( saL.sim( cbL, rL ), 42.0f );

	const vcv_ScoredCue backL = vision_test::fromData< vcv_ScoredCue >( vision_test::toText( saL ) );
	EXPECT_EQ( backL.scoreE, 0.25f );
	EXPECT_EQ( backL.sim( sbL, rL ), 42.0f );
	EXPECT_NE( vision_test::toText( saL ).find( "score =   " ), std::string::npos );
}

TEST_F( TemplateTest, PluginRelatorChecksHeaders )
{
	Parent pL;
	const std::vector< uint32 > n1L = build( 0x12340001, { 1, 2, 3, 4, 5 }, false );
	const std::vector< uint32 > n2L = build( 0x12340002, { 7 }, false );
	const std::vector< uint32 > c1L = build( 0x12340001, { 1, 2, 3, 4 }, true );
	const std::vector< uint32 > c2L = build( 0x12340002, { 7, 0, 0, 0 }, true );
	const std::vector< uint32 > c1LongL = build( 0x12340001, { 1, 2, 3, 4, 5, 6, 7, 8 }, true );
	std::vector< uint32 > longBodyL = n2L;
	longBodyL[ 3 ] = 9; // claims 9 body bytes in one body word
	std::vector< uint32 > c1OddL = c1L;
	c1OddL[ 0 ] = uint32( c1OddL.size() * 4 + 3 ); // three bytes more than its words hold

	struct Case
	{
		const char* name;
		bool connected;
		bool compact;
		uint32 mask;
		std::vector< uint32 > a;
		std::vector< uint32 > b;
		const char* error; // empty: compared
	};
	const std::vector< Case > casesL = {
		{ "not connected", false, false, 0xFFFFFFFF, n1L, n1L, "This plugin has no connection to a parent implementation." },
		{ "one word each", true, false, 0xFFFFFFFF, { 4 }, { 4 }, "Incorrect cue formet" },
		{ "one short side", true, false, 0xFFFFFFFF, n1L, { 4 }, "Incorrect cue formet" },
		{ "shorter than the normal header", true, false, 0xFFFFFFFF, { 16, 0x42E008, 1, 0 }, n1L, "Incorrect cue formet" },
		{ "length word beyond the array", true, false, 0xFFFFFFFF, { 400, 0x42E008, 1, 0, 0 }, n1L, "Corrupt cue data (size mismatch)" },
		{ "length word below the header", true, true, 0xFFFFFFFF, { 4, 1, 0 }, c1L, "Corrupt cue data (size mismatch)" },
		{ "compact length word a few bytes past the array", true, true, 0xFFFF0000, c1OddL, c2L, "Corrupt cue data (size mismatch)" },
		{ "ids differ", true, false, 0xFFFFFFFF, n1L, n2L, "Cues are not comparable. Cue IDs differ (305397761 vs. 305397762)" },
		{ "ids differ in the masked-off bits", true, false, 0xFFFF0000, n1L, n2L, "" },
		{ "compact relator, one normal header", true, true, 0xFFFFFFFF, n1L, c1L, "Cues are not comparable" },
		{ "compact relator, normal headers", true, true, 0xFFFFFFFF, n1L, n1L, "Template id (4382728) appears to be incorrect." },
		{ "normal relator, compact headers", true, false, 0xFFFF0000, c1LongL, c1LongL, "Cue relates to different object (class id mismatch)" },
		{ "compact headers", true, true, 0xFFFF0000, c1L, c2L, "" },
		{ "body beyond the array", true, false, 0xFFFF0000, n1L, longBodyL, "cue 2 body size exceeds allocated size" },
		{ "body beyond the first array", true, false, 0xFFFF0000, longBodyL, n1L, "cue 1 body size exceeds allocated size" },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		vcv_RelatorPluginRelator rL;
		rL.compactHeaderE = cL.compact;
		rL.idMaskE = cL.mask;
		if( cL.connected ) rL.connect( &pL, &parentSim );
		const std::string eL = pluginError( rL, cL.a, cL.b );
		if( std::string( cL.error ).empty() )
		{
			EXPECT_EQ( eL, "" );
		}
		else
		{
			EXPECT_NE( eL.find( cL.error ), std::string::npos ) << eL;
		}
	}

	// what the parent receives
	vcv_RelatorPluginRelator rL;
	rL.idMaskE = 0xFFFF0000;
	rL.connect( &pL, &parentSim );
	EXPECT_EQ( rL.sim( n1L.data(), 7, n2L.data(), 6 ), 8.0f );
	EXPECT_EQ( pL.id, 0x12340001u );
	EXPECT_EQ( pL.size1, 5 );
	EXPECT_EQ( pL.size2, 1 );
	rL.compactHeaderE = true;
	EXPECT_EQ( rL.sim( c1L.data(), 4, c2L.data(), 4 ), 8.0f );
	EXPECT_EQ( pL.size1, 4 );
}

TEST_F( TemplateTest, PluginRelatorParentStreamsAndCues )
{
	Parent pL;
	vcv_RelatorPluginRelator parentL;
	parentL.connect( &pL, &parentSim );
	vcv_RelatorPluginRelator rL;
	EXPECT_FALSE( rL.isConnected() );
	EXPECT_NE( errorOf( [ & ] { rL.setParent( nullptr ); } ).find( "void vcv_RelatorPluginRelator::setParent( const ebs_Object* objectPtrA ):\nobjectPtrA == NULL" ), std::string::npos );
	vcv_SdkCueRelator otherL;
	EXPECT_NE( errorOf( [ & ] { rL.setParent( &otherL ); } ).find( "object is 'vcv_SdkCueRelator' but must be 'vcv_RelatorPluginRelator'" ), std::string::npos );
	rL.setParent( &parentL );
	EXPECT_TRUE( rL.isConnected() );

	rL.compactHeaderE = true;
	rL.idMaskE = 0xFF00;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcv_RelatorPluginRelator backL = vision_test::fromData< vcv_RelatorPluginRelator >( vision_test::toText( rL, tL ), tL );
		EXPECT_TRUE( backL.compactHeaderE );
		EXPECT_EQ( backL.idMaskE, 0xFF00u );
		EXPECT_FALSE( backL.isConnected() ); // the connection is not stored
	}
	// labels in any order; an unknown one ends the block
	const vcv_RelatorPluginRelator anyL = vision_test::fromData< vcv_RelatorPluginRelator >(
		"vcv_RelatorPluginRelator 1.00 { id mask = 255 compact header = 1 }" );
	EXPECT_EQ( anyL.idMaskE, 255u );
	EXPECT_TRUE( anyL.compactHeaderE );
	EXPECT_NE( errorOf( [] { vision_test::fromData< vcv_RelatorPluginRelator >( "vcv_RelatorPluginRelator 1.00 { colour = 1 }" ); } ).find( "'}' expected" ), std::string::npos );

	// cues of another class are refused by both relators
	const std::vector< uint32 > wL = build( 1, { 3, 0, 0, 0 }, true );
	vcv_SdkCue cL;
	cL.create( wL.data(), false );
	vcv_ScoredCue notSdkL;
	EXPECT_NE( errorOf( [ & ] { rL.sim( cL, notSdkL ); } ).find( "incorrect cue (vcv_SdkCue, vcv_ScoredCue)" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { otherL.sim( notSdkL, cL ); } ).find( "incorrect cue (vcv_ScoredCue, vcv_SdkCue)" ), std::string::npos );
	EXPECT_TRUE( rL.acceptsCue1( cL.classId() ) );
	EXPECT_FALSE( rL.acceptsCue2( notSdkL.classId() ) );
	EXPECT_EQ( rL.sim( cL, cL ), 6.0f );
}

TEST_F( TemplateTest, SdkRelatorHandsWordsToItsInnerRelator )
{
	Parent pL;
	vcv_RelatorPluginRelator innerL;
	innerL.compactHeaderE = true;
	innerL.connect( &pL, &parentSim );
	vcv_SdkCueRelator rL;
	EXPECT_NE( errorOf( [ & ] { rL.sim( nullptr, 0, nullptr, 0 ); } ).find( "no inner relator" ), std::string::npos );
	rL = static_cast< const ebs_Object& >( innerL );
	const std::vector< uint32 > aL = build( 4, { 20, 0, 0, 0 }, true );
	const std::vector< uint32 > bL = build( 4, { 22, 0, 0, 0 }, true );
	vcv_SdkCue caL;
	caL.create( aL.data(), true );
	vcv_SdkCue cbL;
	cbL.create( bL.data(), false );
	// the copy inside the reference keeps the connection
	EXPECT_EQ( rL.sim( caL, cbL ), 42.0f );

	// an external relator without an inner relator cannot be converted
	evc_ExtRelator extL;
	EXPECT_NE( errorOf( [ & ] { rL = static_cast< const ebs_Object& >( extL ); } ).find( "evc_ExtRelator::relL.simRelatorPtrE == NULL" ), std::string::npos );
	extL.innerRelatorPtrE = &innerL;
	vcv_SdkCueRelator fromExtL;
	fromExtL = static_cast< const ebs_Object& >( extL );
	EXPECT_EQ( fromExtL.sim( cbL, caL ), 42.0f );
	EXPECT_NE( errorOf( [ & ] { fromExtL = static_cast< const ebs_Object& >( caL ); } ).find( ":cannot convert class 'vcv_SdkCue&' into 'vcv_SdkCueRelator&'" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fromExtL.imageStamp( vcv_ScoredCue() ); } ).find( "incorrect cue (vcv_ScoredCue)" ), std::string::npos );
}

TEST_F( TemplateTest, ToolkitCarrierAndRelatorEndToEnd )
{
	// a stored relator blob, loaded by the toolkit's relator wrapper
	vcv_SdkCueRelator blobL;
	vcv_RelatorPluginRelator innerL;
	innerL.compactHeaderE = true;
	blobL.relatorRefE = innerL;
	const std::string textL = vision_test::toText( blobL );
	vtk_Relator relL;
	relL.read( textL.data(), uint32( textL.size() ) );
	ASSERT_TRUE( relL.isLoaded() );

	// the template of a carrier, read out through the toolkit's carrier
	const std::vector< uint32 > wL = build( 6, { 5, 6, 7, 8 }, true );
	epi_CommonDCR carrierL;
	vcv_SdkCue cueL;
	cueL.create( wL.data(), true );
	carrierL.set( epi_MAIN_VISUAL_CUE, cueL );
	vtk_DCR dcrL( carrierL );
	ASSERT_EQ( dcrL.templateSize(), 16u );
	std::vector< uint32 > outL( 4 );
	EXPECT_EQ( dcrL.getTemplate( outL.data(), 16 ), 4u );
	EXPECT_EQ( outL, wL );

	// the loaded relator is not connected to a parent
	const evc_Relator& rL = relL.relator();
	EXPECT_NE( errorOf( [ & ] { rL.sim( outL.data(), 4, wL.data(), 4 ); } ).find( "This plugin has no connection" ), std::string::npos );
}
