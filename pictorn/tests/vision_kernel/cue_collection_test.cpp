// Cue arrays, id and object cues, relators and the external template cues.

#include <random>
#include <string>
#include <vector>

#include "egc_Fermi.h"
#include "cue_fixtures.h"
#include "evc_Cue.h"
#include "evc_CueArr.h"
#include "evc_CueInfo.h"
#include "evc_FloatCue.h"
#include "evc_Init.h"
#include "evc_Relator.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class CueCollectionTest : public InitAllTest
	{
	};

	// Equal seed, bits and length give equal cues, so tests can rebuild a cue instead of keeping
	// it. Cues of different bit depths can still be compared with each other.
	evc_CompactCue compactCue( unsigned seedA, int32 bitsA = 8, int nA = 24 )
	{
		evc_CompactCue cL;
		cL.create( floatCue( seeded( nA, seedA ) ), bitsA );
		return cL;
	}

	// Counts its calls through the context pointer and returns the sum of word 3 of both
	// templates, a value that shows the result came from here and not from a real similarity.
	float similarityCallback( void* contextA, const uint32* t1A, const uint32* t2A )
	{
		++*static_cast< int* >( contextA );
		return float( t1A[ 3 ] + t2A[ 3 ] );
	}
}

TEST_F( CueCollectionTest, CueArraysExportAndImportNestedTemplates )
{
	evc_CueArr emptyL;
	// The smallest block has four words: size in bytes, class id, member count and checksum. The
	// checksum brings the sum to 0xFFFFFFFF: 0x10 + 0x15007 + 0 = 0x15017, and 0xFFFFFFFF -
	// 0x15017 = 0xFFFEAFE8.
	EXPECT_EQ( exported( emptyL ), ( std::vector< uint32 >{ 16, 0x15007, 0, 0xFFFEAFE8u } ) );
	evc_CompactCue probeL = compactCue( 1 );
	std::vector< uint32 > probeW = exported( probeL );
	// With no member to compare, the similarity is 0 and no error is raised.
	EXPECT_EQ( evc_sim( probeW.data(), exported( emptyL ).data() ), 0.0f );

	// 0, 1 and 3 members, one of them an array itself
	evc_CueArr oneL;
	oneL.append( compactCue( 2, 4 ) );
	evc_CueArr threeL;
	threeL.append( compactCue( 3, 16 ) );
	threeL.append( oneL );
	threeL.append( compactCue( 4, 6 ) );
	for( const evc_CueArr* arrL : { &emptyL, &oneL, &threeL } )
	{
		std::vector< uint32 > wL = exported( *arrL );
		EXPECT_TRUE( evc_checkSum( wL.data() ) );
		evc_CueArr backL;
		// The target starts with one member of its own, so the size check below shows that
		// importArr replaces the content and doesn't append to it.
		backL.append( compactCue( 9 ) );
		EXPECT_EQ( backL.importArr( wL.data(), int32( wL.size() ) ), int32( wL.size() ) );
		EXPECT_EQ( backL.size(), arrL->size() );
		// Exporting again must give the same words, which compares nested members and checksums
		// without looking into them.
		EXPECT_EQ( exported( backL ), wL );
	}
	std::vector< uint32 > threeW = exported( threeL );
	// On templates, an array counts by its best member, and a nested array is searched too: the
	// candidates are members 0 and 2 and the single cue inside oneL. This differs from sim on cue
	// objects, which averages.
	float bestL = std::max( probeL.sim( threeL.cue( 0 ) ), std::max( probeL.sim( oneL.cue( 0 ) ), probeL.sim( threeL.cue( 2 ) ) ) );
	EXPECT_NEAR( evc_sim( probeW.data(), threeW.data() ), bestL, 1e-5 );

	// The length is in words. Three are too few even for an empty array, which takes four.
	std::vector< uint32 > smallL( 3 );
	EXPECT_EQ( errorOf( [ & ] { threeL.exportArr( smallL.data(), 3 ); } ),
	           "ert_Error int32 evc_CueArr::exportArr( uint32* arrA, int32 arrSizeA ) const:\nbuffer too small" );
}

TEST_F( CueCollectionTest, FaultyArrayTemplatesAreRefused )
{
	const std::string sigL = "ert_Error int32 evc_CueArr::importArr( const uint32* arrA, int32 arrSizeA ):\n";
	evc_CueArr twoL;
	twoL.append( compactCue( 5 ) );
	twoL.append( compactCue( 6 ) );
	const std::vector< uint32 > goodL = exported( twoL );
	// The array header fills words 0 to 3, so the first member starts at word 4 with its own size
	// in bytes. A member of 136 bytes has 34 words and puts the second one at 4 + 34 = 38.
	const size_t secondL = 4 + goodL[ 4 ] / 4;
	// One faulty block: word wordE is overwritten with valueE, and the length passed is cut by
	// shortenE words. A wordE of 0 means that nothing is overwritten.
	struct Case
	{
		const char* whatE;
		size_t wordE;
		uint32 valueE;
		int32 shortenE;
		std::string errorE;
	};
	// The edited blocks aren't resealed, so their sums are wrong as well. The expected texts
	// therefore also fix the order of reporting: size, class, count and nesting faults come ahead
	// of a checksum mismatch. Adding 8 bytes to the last member takes it two words past the end.
	const Case casesL[] = {
		{ "size beyond the buffer", 0, 0, 1, sigL + "Buffer too small\n" },
		{ "another class", 1, evc_CompactCue_ID, 0, sigL + "Object id mismatch (detected id is of object evc_CompactCue)\n" },
		{ "count beyond the block", 2, 0xFFFFFFFFu, 0, sigL + "Corrupt data" },
		{ "nested size 0", 4, 0, 0, sigL + "Corrupt data" },
		{ "nested size beyond the block", secondL, goodL[ secondL ] + 8, 0, sigL + "Corrupt data" },
		{ "nested relator", 5, evc_Relator_ID, 0, sigL + "Data Corrupt\n" },
		{ "nested unknown class", 5, 0x15FFF, 0, sigL + "Data Corrupt\n" },
	};
	for( const Case& cL : casesL )
	{
		std::vector< uint32 > wL = goodL;
		if( cL.wordE != 0 ) wL[ cL.wordE ] = cL.valueE;
		evc_CueArr arrL;
		// Shortening the stated length, and not the vector, leaves the memory itself complete
		// while the importer is told of one word less.
		EXPECT_EQ( errorOf( [ & ] { arrL.importArr( wL.data(), int32( wL.size() ) - cL.shortenE ); } ), cL.errorE ) << cL.whatE;
	}
	// a nested template with a broken checksum fails its own test; the entries before it stay
	std::vector< uint32 > wL = goodL;
	// Flipping the lowest bit changes the sum by one and leaves sizes and ids intact, so the
	// import reaches the second member before it fails.
	wL[ secondL + 12 ] ^= 1;
	evc_CueArr arrL;
	EXPECT_EQ( errorOf( [ & ] { arrL.importArr( wL.data(), int32( wL.size() ) ); } ),
	           "ert_Error int32 evc_CompactCue::importArr( const uint32* arrA, int32 arrSizeA ):\nChecksum error" );
	// The member whose import threw already has its place in the array, so the size is 2. Only the
	// first entry is compared, as only that one was read completely.
	ASSERT_EQ( arrL.size(), 2 );
	EXPECT_EQ( exported( arrL.cue( 0 ) ), exported( twoL.cue( 0 ) ) );
}

// Similarity of cue objects in collections is a mean: member by member for two collections, over
// the whole collection for a single cue.
TEST_F( CueCollectionTest, CollectionsAverageOverElementPairs )
{
	evc_CueArr fiveL;
	evc_CueArr threeL;
	std::vector< float > simsL;
	for( int iL = 0; iL < 5; iL++ )
	{
		evc_FloatCue aL = floatCue( { 0.1f * float( iL ), 0.2f } );
		evc_FloatCue bL = floatCue( { 0.3f, -0.1f * float( iL ) } );
		fiveL.append( aL );
		if( iL < 3 )
		{
			threeL.append( bL );
			simsL.push_back( aL.sim( bL ) );
		}
	}
	// Members pair by index up to the shorter length: 0-0, 1-1 and 2-2. The sum is divided by 3,
	// and the last two members of fiveL don't count.
	EXPECT_FLOAT_EQ( fiveL.sim( threeL ), ( simsL[ 0 ] + simsL[ 1 ] + simsL[ 2 ] ) / 3.0f );
	evc_FloatCue singleL = floatCue( { 1.0f, 0.0f } );
	float sumL = 0.0f;
	// Against a single cue, each of the five members is compared with it, so the divisor is 5.
	for( int iL = 0; iL < 5; iL++ ) sumL += fiveL.cue( iL ).sim( singleL );
	EXPECT_FLOAT_EQ( fiveL.sim( singleL ), sumL / 5.0f );
	// through a relator the same
	evc_Relator relL;
	EXPECT_FLOAT_EQ( fiveL.sim( threeL, relL ), fiveL.sim( threeL ) );

	evc_CueArr emptyL;
	EXPECT_EQ( emptyL.sim( threeL ), 0.0f );
	ets_Float2DVec vL( 5.0f, 5.0f );
	EXPECT_EQ( emptyL.disp( threeL, vL ), 0.0f );
	// The displacement is reset to zero even when there is nothing to compare, so the caller's old
	// (5, 5) can't be taken for a result.
	EXPECT_EQ( vL, ets_Float2DVec( 0.0f, 0.0f ) );
	// Valid indices run from 0 to 4. A result of 0 from rfind with start 0 means the text begins
	// with the error's class name.
	EXPECT_EQ( errorOf( [ & ] { fiveL.cue( 5 ); } ).rfind( "ert_RangeError", 0 ), 0u );

	// streams keep the mixed members
	evc_CueArr mixedL;
	mixedL.append( compactCue( 7 ) );
	mixedL.append( floatCue( { 0.5f } ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		evc_CueArr backL = fromData< evc_CueArr >( toText( mixedL, typeL ), typeL );
		EXPECT_TRUE( backL == mixedL );
		// The stream carries each member's class, so a float cue comes back as one beside a
		// compact cue.
		EXPECT_STREQ( backL.cue( 1 ).classId().nameE, "evc_FloatCue" );
	}
	// The cast selects the assignment from a general object, which checks the class at run time.
	// Without it, the class would already be known at compile time.
	EXPECT_EQ( errorOf( [ & ] { mixedL = static_cast< const ebs_Object& >( singleL ); } ),
	           "ert_Error ebs_Object& evc_CueArr::operator=( const ebs_Object& objectA ) : cannot convert class 'evc_FloatCue&' into 'evc_CueArr&'" );
}

TEST_F( CueCollectionTest, IdAndObjectCuesHoldTheirContent )
{
	evc_IdCue idL;
	idL.idE = 17;
	evc_FloatCue fL = floatCue( { 0.6f, 0.8f }, 3 );
	// Assigning a general object fills the held cue and leaves idE alone. The format id is then
	// answered by the held cue, hence 3.
	idL = static_cast< const ebs_Object& >( fL );
	EXPECT_EQ( idL.idE, 17 );
	EXPECT_EQ( idL.formatId(), 3 );
	fL.vecE[ 0 ] = 0.0f; // the id cue holds its own copy
	// The vector has squared length 0.36 + 0.64 = 1, so comparing the held copy with an equal cue
	// gives the expected fermi( 20 ). The change to fL above must not show here.
	EXPECT_FLOAT_EQ( idL.sim( floatCue( { 0.6f, 0.8f }, 3 ) ), fermi( 20.0f ) );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		evc_IdCue backL = fromData< evc_IdCue >( toText( idL, typeL ), typeL );
		EXPECT_TRUE( backL == idL );
	}
	EXPECT_NE( toText( idL ).find( "evc_IdCue version = 1.00" ), std::string::npos ) << toText( idL );

	// an empty id cue has nothing to compare
	evc_IdCue emptyL;
	EXPECT_NE( errorOf( [ & ] { emptyL.sim( fL ); } ).find( "holds no cue" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { emptyL.formatId(); } ).find( "holds no cue" ), std::string::npos );
	evc_Relator relL;
	// A relator is an ebs_Object but not a cue, so the class test has to refuse it although the
	// call compiles.
	EXPECT_EQ( errorOf( [ & ] { idL = static_cast< const ebs_Object& >( relL ); } ),
	           "ert_Error ebs_Object& evc_IdCue::operator=( const ebs_Object& objectA ) : cannot convert class 'evc_Relator&' into 'evc_IdCue&'" );

	evc_ObjectCue objL;
	objL.objRefE = relL;
	evc_ObjectCue copyL;
	copyL = objL;
	// Copying an object cue copies the object it refers to. Two cues sharing one object would let
	// a change through one show up in the other.
	EXPECT_NE( copyL.objRefE.ptr(), objL.objRefE.ptr() );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_TRUE( fromData< evc_ObjectCue >( toText( objL, typeL ), typeL ) == objL );
	// The error comes even for equal contents, because an object cue only carries its object and
	// defines no similarity.
	EXPECT_NE( errorOf( [ & ] { objL.sim( copyL ); } ).find( "cannot compute similarity" ), std::string::npos );
}

TEST_F( CueCollectionTest, CuePointersCreateCuesOnly )
{
	evc_CuePtr pL;
	pL.create( evc_cid( evc_IdCue_ID ) );
	ASSERT_FALSE( pL.isNull() );
	// the pointer is the only owner: releasing it frees the cue
	EXPECT_EQ( pL->refCount(), 1 );
	// Copying the pointer shares the cue and raises the count to 2; no second cue is made.
	evc_CuePtr qL( pL );
	EXPECT_EQ( pL->refCount(), 2 );
	// create lets go of the shared cue and takes a new one, so pL keeps its id cue and is its only
	// owner again.
	qL.create( evc_cid( evc_CueArr_ID ) );
	EXPECT_EQ( pL->refCount(), 1 );
	EXPECT_EQ( errorOf( [ & ] { pL.create( evc_cid( evc_Relator_ID ) ); } ),
	           "ert_Error evc_CuePtr& evc_CuePtr::create( const ebs_ClassId& classIdA ): classIdA 'evc_Relator' is not a cue" );
	// The refused create leaves the pointer with the cue it held before.
	EXPECT_STREQ( pL->classId().nameE, "evc_IdCue" );
}

TEST_F( CueCollectionTest, RelatorsCheckTemplatesAndPassComparisonsOn )
{
	evc_Relator relL;
	// The text marks whether a report was written: it has to survive a passed check and be
	// replaced by a failed one.
	ebs_String reportL = "untouched";
	EXPECT_FALSE( relL.isConsistent( nullptr, &reportL ) );
	EXPECT_STREQ( reportL.cStr(), "Template pointer is NULL\n" );
	// The sizes sit on both sides of the accepted range of 128 to 32768 words, which is 512 to
	// 131072 bytes.
	for( uint32 wordsL : { 127u, 128u, 32768u, 32769u } )
	{
		std::vector< uint32 > wL( wordsL, 0 );
		wL[ 0 ] = 4 * wordsL;
		// Resealing through word 1 keeps the sum correct, so in the first check only the size can
		// be at fault.
		reseal( wL, 1 );
		reportL = "untouched";
		bool sizeOkL = wordsL >= 128 && wordsL <= 32768;
		EXPECT_EQ( relL.isConsistent( wL.data(), &reportL ), sizeOkL ) << wordsL;
		EXPECT_STREQ( reportL.cStr(), sizeOkL ? "untouched" : "Suspect corruption: Template header contains incorrect size value.\n" ) << wordsL;
		// The status is 0 for 127 and 32769 words too: it looks at the sum, not at the size range
		// that isConsistent checks.
		EXPECT_EQ( relL.templateStatus( wL.data() ), 0 );
		// Word 5 is 0 here, so subtracting 1 wraps to 0xFFFFFFFF and lowers the total by one.
		wL[ 5 ] -= 1; // sums to 0xFFFFFFFE
		EXPECT_EQ( relL.templateStatus( wL.data() ), 10 );
		EXPECT_EQ( relL.templateStatus( wL.data(), int32( wordsL ) ), 10 );
		// Outside the size range the size message comes first, so the checksum message can only be
		// expected for accepted sizes.
		if( sizeOkL )
		{
			// The report pointer is optional; a failed check without one just returns false.
			EXPECT_FALSE( relL.isConsistent( wL.data(), nullptr ) );
			EXPECT_FALSE( relL.isConsistent( wL.data(), &reportL ) );
			EXPECT_STREQ( reportL.cStr(), "Suspect corruption: Checksum test failed\n" );
		}
	}

	evc_CompactCue aL = compactCue( 11 );
	evc_CompactCue bL = compactCue( 12 );
	// The plain relator passes the call on to the cues, so the results must be bit-identical and
	// no tolerance is used.
	EXPECT_EQ( relL.sim( aL, bL ), aL.sim( bL ) );
	EXPECT_EQ( aL.sim( bL, relL ), aL.sim( bL ) );
	std::vector< uint32 > aW = exported( aL );
	std::vector< uint32 > bW = exported( bL );
	EXPECT_EQ( relL.sim( aW.data(), int32( aW.size() ), bW.data(), int32( bW.size() ) ), evc_sim( aW.data(), bW.data() ) );
	EXPECT_TRUE( relL.acceptsCue1( evc_cid( evc_IdCue_ID ) ) );
	EXPECT_FALSE( relL.acceptsCue2( evc_cid( evc_Relator_ID ) ) );

	// collection and array relators give one similarity per element
	evc_CueArr arrL;
	// bL goes in first, so the order of the results can be told from the order in which the cues
	// were made.
	arrL.append( bL );
	arrL.append( aL );
	ebs_FloatArr simsL;
	evc_CueCollectionRelator collRelL;
	collRelL.simArr( aL, arrL, simsL );
	ASSERT_EQ( simsL.size(), 2 );
	EXPECT_EQ( simsL[ 0 ], aL.sim( bL ) );
	EXPECT_EQ( simsL[ 1 ], aL.sim( aL ) );
	collRelL.simArr( aL, evc_CueArr(), simsL );
	// The output array takes the collection's size on each call, here 0, and keeps nothing of the
	// two earlier values.
	EXPECT_EQ( simsL.size(), 0 );
	EXPECT_EQ( errorOf( [ & ] { collRelL.simArrIgnoreId(); } ),
	           "ert_NotImplementedError ebs_FloatArr& evc_CueCollectionRelator::simArrIgnoreId(): not available in evc_CueCollectionRelator" );
	evc_ArrRelator arrRelL;
	arrRelL.simArr( aL, arrL.arrE, simsL );
	EXPECT_EQ( simsL[ 1 ], aL.sim( aL ) );
}

TEST_F( CueCollectionTest, CompactRelatorsMapAndClamp )
{
	evc_CompactCue aL = compactCue( 21 );
	evc_CompactCue bL = compactCue( 22 );
	std::vector< uint32 > aW = exported( aL );
	std::vector< uint32 > bW = exported( bL );
	// The raw value is computed once and mapped by mapSim for each type, so the loop tests the
	// relator's mapping and not the dot product.
	float rawL = aL.rawSim( bL );
	evc_CompactCueRelator relL;
	for( evc_SimMapType mapL : { evc_SM_RAW_SIM, evc_SM_STD_FERMI_SIM, evc_SM_SOFT_FERMI_SIM } )
	{
		relL.simMapE = mapL;
		float expectL = evc_CompactCue::mapSim( rawL, 0.0f, 20.0f, mapL );
		EXPECT_FLOAT_EQ( relL.sim( aL, bL ), expectL ) << evc_name( mapL );
		// The template path gets a tolerance of 1e-4, wider than the comparison of cue objects
		// above.
		EXPECT_NEAR( relL.sim( aW.data(), int32( aW.size() ), bW.data(), int32( bW.size() ) ), expectL, 1e-4 ) << evc_name( mapL );
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
			EXPECT_EQ( fromData< evc_CompactCueRelator >( toText( relL, typeL ), typeL ).simMapE, mapL );
	}
	relL.simMapE = evc_SM_RAW_SIM;
	// The raw map takes [ -1, 1 ] to [ 0, 1 ]. Quantized values can lift a cue's product with
	// itself slightly above 1: 1.02 would map to 1.01, which the relator cuts to 1.
	EXPECT_FLOAT_EQ( relL.sim( aL, aL ), std::min( 1.0f, ( aL.rawSim( aL ) + 1.0f ) * 0.5f ) );
	EXPECT_NE( toText( relL ).find( "sim map = evc_SM_RAW_SIM\n" ), std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { relL.sim( floatCue( { 1.0f } ), aL ); } ).find( "cannot compare with evc_FloatCue" ) != std::string::npos, true );
	EXPECT_NE( errorOf( [] { fromData< evc_CompactCueRelator >( "evc_CompactCueRelator 1.00 sim map = evc_SM_NONE\n" ); } ).find( "could not parse 'evc_SM_NONE'" ),
	           std::string::npos );
}

TEST_F( CueCollectionTest, ExternalRelatorsPreferTheFunctionThenTheInnerRelator )
{
	std::vector< uint32 > aW = exported( compactCue( 31 ) );
	std::vector< uint32 > bW = exported( compactCue( 32 ) );
	// An external cue only stores the address, so aW and bW must outlive the cues and must not be
	// resized.
	evc_ExtCue aL( aW.data() );
	evc_ExtCue bL( bW.data() );
	EXPECT_FLOAT_EQ( aL.sim( bL ), evc_sim( aW.data(), bW.data() ) );

	evc_CompactCueRelator innerL;
	innerL.simMapE = evc_SM_RAW_SIM;
	evc_ExtRelator relL;
	// With neither a function nor an inner relator set, the comparison falls back to evc_sim.
	EXPECT_FLOAT_EQ( relL.sim( aL, bL ), evc_sim( aW.data(), bW.data() ) );
	relL.innerRelatorPtrE = &innerL;
	EXPECT_FLOAT_EQ( relL.sim( aL, bL ), innerL.sim( aW.data(), int32( aW.size() ), bW.data(), int32( bW.size() ) ) );
	int callsL = 0;
	// The inner relator stays set, so the result below shows that the function takes precedence.
	// contextE reaches the callback unchanged as its first argument.
	relL.simFPtrE = &similarityCallback;
	relL.contextE = &callsL;
	EXPECT_EQ( relL.sim( aL, bL ), float( aW[ 3 ] + bW[ 3 ] ) );
	EXPECT_EQ( callsL, 1 );

	// copies keep the relator's pointers but never a cue's template
	evc_ExtRelator copyL( relL );
	// The copy shares the inner relator by address, so innerL has to outlive both relators.
	EXPECT_EQ( copyL.innerRelatorPtrE, &innerL );
	evc_ExtCue cueCopyL( aL );
	EXPECT_EQ( cueCopyL.templatePtrE, nullptr );
	ebs_ObjectPtr cloneL = aL.clone();
	EXPECT_EQ( static_cast< evc_ExtCue* >( cloneL.ptr() )->templatePtrE, nullptr );
	evc_ExtCue assignedL( bW.data() );
	assignedL = aL;
	// Assignment leaves the target's own pointer in place; it neither takes over aL's template nor
	// becomes null.
	EXPECT_EQ( assignedL.templatePtrE, bW.data() );

	evc_CompactCue plainL = compactCue( 1 );
	EXPECT_EQ( errorOf( [ & ] { relL.imageStamp( plainL ); } ),
	           "ert_Error uint32 evc_ExtRelator::imageStamp( const evc_Cue& cueA ) const:\n cueA is 'evc_CompactCue' but must be evc_ExtCue" );
	EXPECT_EQ( relL.imageStamp( aL ), 0u );
	EXPECT_NE( errorOf( [ & ] { relL.sim( aL, evc_ExtCue() ); } ).find( "holds no template" ), std::string::npos );
	evc_ExtRelator bareL;
	// The consistency test is left to the inner relator. Without one it throws, while relL below
	// answers through innerL.
	EXPECT_EQ( errorOf( [ & ] { bareL.isConsistent( aW.data(), nullptr ); } ),
	           "ert_Error bool evc_ExtRelator::isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const;\t\n:deep consistency check not supported" );
	EXPECT_FALSE( relL.isConsistent( aW.data(), nullptr ) ); // 34 words: too short for the size test
}

TEST_F( CueCollectionTest, CueInfosCountClustersFromOneAndClusterersConvert )
{
	evc_CueArr cuesL;
	for( int iL = 0; iL < 3; iL++ ) cuesL.append( compactCue( unsigned( 40 + iL ) ) );
	ebs_IntArr idsL;
	for( int32 idL : { 5, -1, 2 } ) idsL.append( idL );
	// Ids are stored one higher, so that 0 can stand for unassigned: 5 becomes 6, -1 becomes 0 and
	// 2 becomes 3.
	evc_CueInfoArr infoL( cuesL.arrE, idsL );
	ASSERT_EQ( infoL.size(), 3 );
	EXPECT_EQ( infoL[ 0 ].inClusterIdE, 6 );
	EXPECT_EQ( infoL[ 1 ].inClusterIdE, 0 );
	EXPECT_EQ( infoL[ 2 ].inClusterIdE, 3 );
	// The infos point at the cues in cuesL and hold no copies, so cuesL has to live as long as
	// infoL is used.
	EXPECT_EQ( infoL[ 2 ].cuePtrE, &cuesL.cue( 2 ) );
	infoL[ 0 ].outClusterIdE = 6;
	infoL[ 1 ].outClusterIdE = 1;
	infoL[ 2 ].outClusterIdE = 3;
	// Only entry 1 counts: it went in with 0 and came out with 1. The others keep the ids 6 and 3
	// they came with.
	EXPECT_EQ( infoL.newlyAssignedCount(), 1 );
	ebs_IntArr outL; // any size: it takes the array's
	outL.append( 9 );
	// The way back subtracts the one again: 6, 1 and 3 become 5, 0 and 2.
	infoL.convertOutClusterIdTo( outL );
	ASSERT_EQ( outL.size(), 3 );
	EXPECT_EQ( outL[ 0 ], 5 );
	EXPECT_EQ( outL[ 1 ], 0 );
	EXPECT_EQ( outL[ 2 ], 2 );
	ebs_IntArr twoL;
	twoL.append( 1 );
	twoL.append( 2 );
	EXPECT_EQ( errorOf( [ & ] { infoL.convertInClusterIdFrom( twoL ); } ),
	           "ert_Error void evc_CueInfoArr::convertInClusterIdFrom( const ebs_IntArr& idArrA ):\nsize mismatch" );
	// The size is checked before anything is written, so the refused call leaves the old ids.
	EXPECT_EQ( infoL[ 0 ].inClusterIdE, 6 );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_TRUE( fromData< evc_CueInfoArr >( toText( infoL, typeL ), typeL ) == infoL );
	// The fields are given in reverse order, so the reader must go by name and not by position.
	evc_CueInfo reversedL = fromData< evc_CueInfo >(
		"evc_CueInfo 1.00 {\n out confidence = 0.5\n out cluster id = 4\n in attract id = 3\n in repel id = 2\n in cluster id = -1\n}\n" );
	EXPECT_EQ( reversedL.inClusterIdE, -1 );
	EXPECT_EQ( reversedL.inRepelIdE, 2 );
	EXPECT_EQ( reversedL.inAttractIdE, 3 );
	EXPECT_EQ( reversedL.outClusterIdE, 4 );
	EXPECT_EQ( reversedL.outConfidenceE, 0.5f );
	// An unknown field name ends the list of fields, which is why the complaint is about the
	// missing brace.
	EXPECT_NE( errorOf( [] { fromData< evc_CueInfo >( "evc_CueInfo 1.00 {\n in cluster id = 1\n weight = 2\n}\n" ); } ).find( "'}' expected" ),
	           std::string::npos );
	EXPECT_NE( toText( reversedL ).find( "{\n\tin cluster id =     -1\n" ), std::string::npos ) << toText( reversedL );

	// a clusterer through the simple form
	OneClusterer clustererL;
	evc_Relator relL;
	// The simple form wraps the cues and ids in infos and converts back into idsL: 5 and 2
	// survive, and the unassigned -1 becomes cluster 0.
	EXPECT_EQ( clustererL.createClusters( cuesL.arrE, relL, idsL ), 1 );
	EXPECT_EQ( idsL[ 0 ], 5 );
	EXPECT_EQ( idsL[ 1 ], 0 );
	EXPECT_EQ( idsL[ 2 ], 2 );
	EXPECT_EQ( errorOf( [ & ] { clustererL.createClusters( cuesL.arrE, relL, twoL, -1.0f, 0 ); } ),
	           "ert_Error int32 evc_Clusterer::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, "
	           "float thrA = -1, int32 maxClusterSizeA = -1 ) const: maxClusterSizeA >= 0 is not supported in evc_Clusterer\n" );
	EXPECT_NE( errorOf( [ & ] { clustererL.assignClusters( cuesL.arrE, relL, idsL, 0.5f ); } ).find( "This function is not supported by the current clusterer module (evc_Clusterer)" ),
	           std::string::npos );
	// One thread and a limit of -1 are accepted because they ask for nothing beyond what the base
	// class does. Other values throw, as the lines below show.
	clustererL.setThreads( 1 );
	clustererL.setMemoryLimit( -1 );
	EXPECT_EQ( errorOf( [ & ] { clustererL.setThreads( 2 ); } ),
	           "ert_Error void evc_Clusterer::setThreads( int32 threadsA ):\nClusterer evc_Clusterer only supports one thread.\n" );
	EXPECT_NE( errorOf( [ & ] { clustererL.setMemoryLimit( 1000 ); } ).find( "Specifying a memory limit is not supported" ), std::string::npos );
}
