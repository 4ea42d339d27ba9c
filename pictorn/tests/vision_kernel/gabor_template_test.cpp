// Quantised jet templates (compact and packed), their integer relator and the displacement relators.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "egc_CompactCueArr.h"
#include "egc_Init.h"
#include "egc_Relators.h"
#include "evc_CueArr.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Checks templates of quantised jets in compact and bit-packed form, and the relators that
	// compare them. Seeded float jets are the common source: they are assigned to a compact array,
	// packed further into a reduced array, and sent through word exports and text or binary
	// streams, with the values compared after each trip. Damaged words and mismatched banks have
	// to be refused with a given message. The integer relator is then measured against the float
	// one on the same jets.
	class GaborTemplateTest : public InitAllTest
	{
	};

	const double piG = 3.14159265358979323846;

	// Each parameter can be varied alone, which the mismatch cases use to get banks that differ in
	// a single property.
	egc_GaborParam bank( int32 levelsA = 5, int32 dirsA = 8, double maximumA = piG / 2, double factorA = 1 / std::sqrt( 2.0 ) )
	{
		egc_GaborParam pL;
		pL.init( levelsA, dirsA, maximumA, factorA, 2 * piG, 1.0 );
		return pL;
	}

	/** countA seeded unit jets of the bank */
	egc_APhHomCueArr jets( const egc_GaborParam& pA, int32 countA, unsigned seedA )
	{
		egc_APhHomCueArr aL;
		aL.init( countA, pA );
		// Seeded once for the whole array, so for one bank and seed a shorter array equals the
		// start of a longer one. Banks of equal size get the same values too, even if their
		// frequencies differ.
		srand( seedA );
		egc_APhCue jL;
		jL.gaborParamE = pA;
		jL.size( pA.size() );
		for( int32 cL = 0; cL < countA; cL++ )
		{
			for( int32 iL = 0; iL < jL.size(); iL++ )
			{
				jL[ iL ].abs = 0.2f + float( rand() % 1000 ) / 1000.0f;
				jL[ iL ].phase.valueE = uint16( rand() & 0xFFFF );
			}
			jL.normalize();
			aL.cue( cL, jL );
		}
		return aL;
	}

	/** the jets with every phase advanced by the carrier of one displacement (kx dx - ky dy) */
	egc_APhHomCueArr shifted( const egc_APhHomCueArr& arrA, double dxA, double dyA )
	{
		egc_APhHomCueArr aL = arrA;
		const egc_GaborParam& pL = arrA.gaborParam();
		for( int32 cL = 0; cL < aL.size(); cL++ )
		{
			// A copy, so the phases can be changed before the jet is written back.
			egc_APhCue jL = static_cast< const egc_APhCue& >( aL.cue( cL ) );
			for( int32 iL = 0; iL < jL.size(); iL++ )
			{
				double phiL = pL.kArrE[ iL ].x * dxA - pL.kArrE[ iL ].y * dyA;
				// A full turn is 65536 phase steps, and the masks make the sum wrap. An advance of
				// -pi / 2 is -16384 steps, masked to 49152; from phase 20000 that gives 69152,
				// stored as 3616, which is 20000 - 16384.
				jL[ iL ].phase.valueE = uint16( jL[ iL ].phase.valueE + uint16( int32( std::lrint( phiL * 65536 / ( 2 * piG ) ) ) & 0xFFFF ) );
			}
			aL.cue( cL, jL );
		}
		return aL;
	}

	std::vector< uint32 > exported( const evc_Cue& cueA )
	{
		// Sizes count 32-bit words, not bytes, and the buffer must have its full size before
		// exportArr writes to it.
		std::vector< uint32 > wL( size_t( cueA.exportSize() ) );
		cueA.exportArr( wL.data(), int32( wL.size() ) );
		return wL;
	}

	// Shared start of the import errors; the tests append the line that names the reason.
	const char* const compactImportG = "ert_Error int32 egc_APhCompactCueArr::importArr( const uint32* arrA, int32 arrSizeA ):\n";
}

// Fixes the layout of the compact form, both in memory and as words, and the order in which a
// single jet is checked.
TEST_F( GaborTemplateTest, CompactArraysQuantiseAndRoundTripThroughWords )
{
	egc_GaborParam pL = bank();
	egc_APhHomCueArr homL = jets( pL, 3, 1 );
	egc_APhCompactCueArr cL;
	cL = homL;
	EXPECT_EQ( cL.size(), 3 );
	EXPECT_EQ( cL.blockSizeE, 40 );
	EXPECT_EQ( cL.levelsE, 5 );
	EXPECT_EQ( cL.directionsE, 8 );
	const egc_APhCue& j1L = static_cast< const egc_APhCue& >( homL.cue( 1 ) );
	for( int32 iL = 0; iL < 40; iL++ )
	{
		// Values are stored in pairs, magnitude first and then phase, so jet 1 starts at pair 40.
		// Magnitude 1.0 stands for 16384, and 0.25 becomes 4096. The phase keeps its 16 bits but
		// is read as signed: 0xC000 appears as -16384.
		EXPECT_EQ( cL.values()[ 2 * ( 40 + iL ) ], int16( std::lrintf( j1L[ iL ].abs * 16384.0f ) ) );
		EXPECT_EQ( cL.values()[ 2 * ( 40 + iL ) + 1 ], int16( j1L[ iL ].phase.valueE ) );
	}
	std::vector< uint32 > wL = exported( cL );
	// 3 jets x 40 pairs are 240 values of 16 bits, two to a word, which makes 120 words after a
	// header of 12. Word 0 holds the total of 132 and word 11 the 240.
	ASSERT_EQ( wL.size(), size_t( 12 + 120 ) );
	EXPECT_EQ( wL[ 0 ], 132u );
	EXPECT_EQ( wL[ 1 ], 0x16020u );
	EXPECT_EQ( wL[ 11 ], 240u );
	egc_APhCompactCueArr backL;
	EXPECT_EQ( backL.importArr( wL.data(), int32( wL.size() ) ), 132 );
	EXPECT_EQ( backL.maximumE, cL.maximumE );
	EXPECT_EQ( backL.factorE, cL.factorE );
	EXPECT_EQ( backL.sigmaE, cL.sigmaE );
	EXPECT_EQ( std::vector< int16 >( backL.values(), backL.values() + 240 ), std::vector< int16 >( cL.values(), cL.values() + 240 ) );
	// stream forms
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		egc_APhCompactCueArr readL = fromData< egc_APhCompactCueArr >( toText( cL, tL ), tL );
		EXPECT_EQ( readL.cuesE, 3 );
		EXPECT_EQ( std::vector< int16 >( readL.values(), readL.values() + 240 ), std::vector< int16 >( cL.values(), cL.values() + 240 ) );
	}

	// a single jet: its size is checked before the index, and only abs-phase jets are taken
	egc_GaborParam smallL = bank( 2, 4 );
	egc_APhCue otherL = static_cast< const egc_APhCue& >( jets( smallL, 1, 2 ).cue( 0 ) );
	// Index 7 is wrong as well, so the message shows which check comes first. The next call has a
	// fitting jet and reaches the index check.
	EXPECT_EQ( errorOf( [ & ] { cL.cue( 7, otherL ); } ),
	           "ert_Error void egc_APhCompactCueArr::cue( int32 indexA, const evc_Cue& cueA ) const:\ncueA (egc_APhCue) has incorrect gabor parameter" );
	EXPECT_EQ( errorOf( [ & ] { cL.cue( 7, homL.cue( 0 ) ); } ),
	           "ert_Error void egc_APhCompactCueArr::cue( int32 indexA, const evc_Cue& cueA ) const:\nindexA (7) is out of range [ 0, 2 ]" );
	egc_AbsCue absL;
	EXPECT_EQ( errorOf( [ & ] { cL.cue( 0, absL ); } ),
	           "ert_Error void egc_APhCompactCueArr::cue( int32 indexA, const evc_Cue& cueA ) const:\ncueA (egc_AbsCue) must be egc_APhCue" );
	// The integers are not kept as an egc_APhCue that a reference could point to; reading a single
	// jet is refused.
	EXPECT_EQ( errorOf( [ & ] { cL.cue( 0 ); } ), "ert_Error const evc_Cue& egc_APhCompactCueArr::cue( int32 indexA ) const:\nFunction is not implemented" );
}

// Starts from a good export of 2 jets with 8 pairs each, 32 values in 28 words, and spoils one
// property at a time, so each error has a single cause.
TEST_F( GaborTemplateTest, CompactImportRefusesDamagedWordArrays )
{
	egc_APhCompactCueArr cL;
	cL = jets( bank( 2, 4 ), 2, 3 );
	std::vector< uint32 > goodL = exported( cL );
	struct Case
	{
		// Each case overwrites word wordE with valueE, passes sizeE as the buffer length and
		// expects the message to end in tailE. nameE labels a failure.
		const char* nameE;
		int32 wordE;
		uint32 valueE;
		int32 sizeE;
		const char* tailE;
	};
	int32 nL = int32( goodL.size() );
	const Case casesL[] = {
		{ "word 0 past the buffer", 0, uint32( nL + 1 ), nL, "Buffer too small\n" },
		{ "newer version", 2, 101, nL, "Version mismatch\n" },
		{ "odd value count", 11, 31, nL, "Data corrupt\n" },
		{ "value count of another node count", 11, 24, nL, "Data corrupt\n" },
		{ "values past word 0", 0, uint32( nL - 1 ), nL, "Data corrupt\n" },
		{ "block size not levels x directions", 3, 9, nL, "Data corrupt\n" },
		{ "unknown class", 1, 0x16009, nL, "Object id mismatch (detected id is of object egc_APhHomCueArr)\n" },
	};
	for( const Case& kL : casesL )
	{
		std::vector< uint32 > wL = goodL;
		wL[ size_t( kL.wordE ) ] = kL.valueE;
		egc_APhCompactCueArr tL;
		// A fresh array for each case, so nothing carries over from an earlier import.
		EXPECT_EQ( errorOf( [ & ] { tL.importArr( wL.data(), kL.sizeE ); } ), std::string( compactImportG ) + kL.tailE ) << kL.nameE;
	}
	// a buffer shorter than word 0 says so before anything else is read
	egc_APhCompactCueArr tL;
	// Here the words are intact and just the stated buffer length is one short, unlike the first
	// case, where word 0 itself is raised.
	EXPECT_EQ( errorOf( [ & ] { tL.importArr( goodL.data(), nL - 1 ); } ), std::string( compactImportG ) + "Buffer too small\n" );
	EXPECT_EQ( errorOf( [ & ] { cL.exportArr( goodL.data(), nL - 1 ); } ),
	           "ert_Error int32 egc_APhCompactCueArr::exportArr( uint32* arrA, int32 arrSizeA ) const:\nbuffer too small" );
}

// Covers packing at the full and at reduced widths, codes that cross a word boundary, and the
// refusal of widths that cannot be used.
TEST_F( GaborTemplateTest, ReducedArraysPackCodesIntoWords )
{
	egc_APhCompactCueArr cL;
	cL = jets( bank(), 4, 4 );
	// default widths: lossless below 16384
	egc_APhReducedCueArr rL;
	rL = cL;
	// 4 jets x 40 codes x ( 14 + 16 ) bits are 4800 bits, exactly 150 words; the + 31 rounds a
	// partial word up.
	EXPECT_EQ( rL.words().size(), ( 4 * 40 * 30 + 31 ) / 32 );
	egc_APhCompactCueArr backL;
	backL = rL;
	EXPECT_EQ( std::vector< int16 >( backL.values(), backL.values() + 320 ), std::vector< int16 >( cL.values(), cL.values() + 320 ) );
	// through the words: a compact array imports a reduced export
	std::vector< uint32 > wL = exported( rL );
	// Two fields share each of these words: magnitude bits below phase bits in word 3, levels
	// below directions in word 4.
	EXPECT_EQ( wL[ 3 ], 14u | ( 16u << 16 ) );
	EXPECT_EQ( wL[ 4 ], 5u | ( 8u << 16 ) );
	egc_APhCompactCueArr viaL;
	viaL.importArr( wL.data(), int32( wL.size() ) );
	EXPECT_EQ( viaL.blockSizeE, 40 );
	EXPECT_EQ( std::vector< int16 >( viaL.values(), viaL.values() + 320 ), std::vector< int16 >( cL.values(), cL.values() + 320 ) );

	// fewer bits: rounded half up to the coarser steps
	egc_APhReducedCueArr r2L;
	// The widths are set before the assignment because the assignment does the packing with them.
	r2L.absBitsE = 8;
	r2L.phsBitsE = 10;
	r2L = cL;
	egc_APhCompactCueArr c2L;
	c2L = r2L;
	for( int32 iL = 0; iL < 160; iL++ )
	{
		int32 mL = cL.values()[ 2 * iL ], qL = cL.values()[ 2 * iL + 1 ];
		// Both parts lose 6 bits here, 14 to 8 and 16 to 10. Magnitude 1000: 1000 >> 5 = 31, plus
		// 1 is 32, halved is 16, and unpacking gives 16 << 6 = 1024. The mask lets a phase close
		// to a full turn round up to 0: -1 becomes ( -1 + 1 ) >> 1 = 0.
		int32 mExpL = ( ( ( mL >> 5 ) + 1 ) >> 1 ) & 0xFF, qExpL = ( ( ( qL >> 5 ) + 1 ) >> 1 ) & 0x3FF;
		EXPECT_EQ( c2L.values()[ 2 * iL ], int16( mExpL << 6 ) ) << iL;
		EXPECT_EQ( c2L.values()[ 2 * iL + 1 ], int16( uint16( qExpL << 6 ) ) ) << iL;
	}

	// a 30-bit code that starts at bit 30 of word 0 continues in word 1; a magnitude of 1.0 saturates
	egc_APhCompactCueArr handL;
	egc_GaborParam oneL;
	// One level with two directions makes two codes, few enough to write the packed words out by
	// hand.
	oneL.init( 1, 2, 1.0, 0.5, 2 * piG, 1.0 );
	handL.init( 1, oneL );
	egc_APhCue jL;
	jL.gaborParamE = oneL;
	jL.size( 2 );
	jL[ 0 ] = ebs_AbsPhase( 1.0f, ebs_Phase( 0x1234 ) );
	jL[ 1 ] = ebs_AbsPhase( 0.0f, ebs_Phase( 0xBEEF ) );
	handL.cue( 0, jL );
	// 16384 needs 15 bits, one more than the widest packed magnitude, so packing has to limit it
	// to 16383. Cutting off the top bit would turn the largest magnitude into 0.
	EXPECT_EQ( handL.values()[ 0 ], 16384 );
	egc_APhReducedCueArr handRL;
	handRL = handL;
	ASSERT_EQ( handRL.words().size(), 2 );
	// The magnitude fills the low 14 bits and the phase follows above it. Code 0 is 0x048D3FFF.
	uint32 code0L = 0x3FFFu | ( 0x1234u << 14 ), code1L = 0u | ( 0xBEEFu << 14 );
	// Code 0 takes bits 0 ... 29, so the two lowest bits of code 1 go to the top of word 0 and its
	// other 28 bits to word 1, here 0x0BEEF000.
	EXPECT_EQ( uint32( handRL.words()[ 0 ] ), code0L | ( ( code1L & 3u ) << 30 ) );
	EXPECT_EQ( uint32( handRL.words()[ 1 ] ), code1L >> 2 );
	int16 outL[ 4 ];
	handRL.extractCues( outL, 4 );
	EXPECT_EQ( outL[ 0 ], 16383 );
	EXPECT_EQ( uint16( outL[ 1 ] ), 0x1234 );
	EXPECT_EQ( uint16( outL[ 3 ] ), 0xBEEF );
	// Two codes unpack to four values; a target of three is refused before it could be overrun.
	EXPECT_EQ( errorOf( [ & ] { handRL.extractCues( outL, 3 ); } ),
	           "ert_Error void egc_APhReducedCueArr::extractCues( int16* arrA, int32 arrSizrA ) const:\narrSizeA 3 is too small (4 required)\n" );

	// widths outside 1 ... 14 and 1 ... 16 are refused
	struct Bits
	{
		int16 absE;
		int16 phsE;
		const char* tailE;
	};
	for( const Bits& bL : { Bits{ 0, 16, "absBitsE = '0' is out of allowed range [1,14]" }, Bits{ 15, 16, "absBitsE = '15' is out of allowed range [1,14]" },
	                        Bits{ 14, 0, "phsBitsE = '0' is out of allowed range [1,16]" }, Bits{ 14, 17, "phsBitsE = '17' is out of allowed range [1,16]" } } )
	{
		egc_APhReducedCueArr badL;
		badL.absBitsE = bL.absE;
		badL.phsBitsE = bL.phsE;
		// Setting a bad width raises nothing by itself; the assignment that would pack with it
		// does.
		EXPECT_EQ( errorOf( [ & ] { badL = cL; } ),
		           std::string( "ert_Error egc_APhReducedCueArr& egc_APhReducedCueArr::operator=( const egc_APhCompactCueArr& aphCompactCueArrA ):\n" ) + bL.tailE );
	}
	// and so are stored widths out of range or too few words for the codes
	for( uint32 word3L : { 0u | ( 16u << 16 ), 15u | ( 16u << 16 ), 14u | ( 17u << 16 ) } )
	{
		// The code words stay good and just the width word changes, so the widths have to be
		// checked on their own. Both kinds of array read this export and both must refuse it.
		std::vector< uint32 > badL = wL;
		badL[ 3 ] = word3L;
		egc_APhCompactCueArr tL;
		EXPECT_EQ( errorOf( [ & ] { tL.importArr( badL.data(), int32( badL.size() ) ); } ), std::string( compactImportG ) + "Data corrupt\n" ) << word3L;
		egc_APhReducedCueArr t2L;
		EXPECT_NE( errorOf( [ & ] { t2L.importArr( badL.data(), int32( badL.size() ) ); } ).find( "Data corrupt" ), std::string::npos ) << word3L;
	}
	std::vector< uint32 > manyL = wL;
	// The widths are valid again, but the header now calls for more codes than the words that
	// follow can hold.
	manyL[ 9 ] = 0x10000000;
	egc_APhCompactCueArr tL;
	EXPECT_EQ( errorOf( [ & ] { tL.importArr( manyL.data(), int32( manyL.size() ) ); } ), std::string( compactImportG ) + "Data corrupt\n" );

	// a stream with widths that cannot be unpacked is refused
	std::string textL = toText( r2L );
	size_t atL = textL.find( "phs bits =   10" );
	ASSERT_NE( atL, std::string::npos );
	// Both strings have the same layout, so the rest of the text is untouched. 17 is one above the
	// widest phase.
	textL.replace( atL, 15, "phs bits =   17" );
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhReducedCueArr >( textL ); } ).find( "words for 4 cues of 5 x 8 values" ), std::string::npos );

	// stream forms round-trip
	for( esm_IOType tyL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		egc_APhReducedCueArr readL = fromData< egc_APhReducedCueArr >( toText( r2L, tyL ), tyL );
		// The widths come from the stream: a new array would have 14 and 16.
		EXPECT_EQ( readL.absBitsE, 8 );
		EXPECT_EQ( readL.phsBitsE, 10 );
		ASSERT_EQ( readL.words().size(), r2L.words().size() );
		for( int32 iL = 0; iL < readL.words().size(); iL++ ) EXPECT_EQ( readL.words()[ iL ], r2L.words()[ iL ] );
		// For the text form the widths and code words are compared; for the binary form the
		// complete export, header included, must match as well.
		if( tyL == esm_IO_BINARY )
		{
			EXPECT_EQ( exported( readL ), exported( r2L ) );
		}
	}
}

// Checks the mean over nodes, the threshold, the bank comparison and the weights of the float
// relators, including arrays that are empty or of unequal length.
TEST_F( GaborTemplateTest, DisplacementRelatorsAverageNodeSimilarities )
{
	egc_GaborParam pL = bank();
	egc_APhHomCueArr aL = jets( pL, 3, 5 );
	egc_DispCueArrThrRelator rL;
	EXPECT_NEAR( rL.sim( aL, aL ), 1.0f, 1e-5 );
	// Above the highest similarity a node can reach, so each node counts as 0 and so does the
	// mean.
	rL.thresholdE = 1.01f;
	EXPECT_EQ( rL.sim( aL, aL ), 0.0f );
	rL.thresholdE = 0.0f;
	// a common small displacement is compensated
	EXPECT_GT( rL.sim( aL, shifted( aL, 0.8, -0.5 ) ), 0.98f );
	egc_APhHomCueArr emptyL;
	emptyL.init( 0, pL );
	// The mean over no nodes is 0 / 0. Callers have to expect NaN here, whereas the compact
	// relator returns 0.
	EXPECT_TRUE( std::isnan( rL.sim( emptyL, emptyL ) ) );

	// maxima differing by less than 0.01 % are the same bank
	egc_APhHomCueArr nearL = jets( bank( 5, 8, piG / 2 * 1.00005 ), 3, 5 );
	EXPECT_NO_THROW( rL.sim( aL, nearL ) );
	egc_APhHomCueArr fourL = jets( bank( 4, 8 ), 3, 5 );
	EXPECT_EQ( errorOf( [ & ] { rL.sim( aL, fourL ); } ),
	           "ert_Error float egc_DispCueArrThrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:cue1A and cue2A have different gabor parameters" );
	egc_AbsHomCueArr absL;
	// The magnitudes alone give no phase to estimate a displacement from, so this class is refused
	// as the first argument.
	absL = aL;
	EXPECT_EQ( errorOf( [ & ] { rL.sim( absL, aL ); } ),
	           "ert_Error float egc_DispCueArrThrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\ncue1A 'egc_AbsHomCueArr' is incompatible with relator.\nPossibly caused by invalid combination of modules." );
	// a second array with fewer jets is refused instead of read past its end
	egc_APhHomCueArr twoL = jets( pL, 2, 5 );
	EXPECT_NE( errorOf( [ & ] { rL.sim( aL, twoL ); } ).find( "cue2A has 2 jets, cue1A 3" ), std::string::npos );

	// weights (2, 0.5) on three nodes: weighted values meet the threshold, node 3 counts with weight 1
	egc_APhHomCueArr bL = shifted( aL, 1.5, -1.0 );
	// The node similarities are computed directly, 40 values per node, as a reference for the
	// weighted mean.
	std::vector< float > sL;
	ets_Float2DVec vL;
	for( int32 iL = 0; iL < 3; iL++ )
		sL.push_back( egc_phaseDisp( aL.valueArr().data() + iL * 40, bL.valueArr().data() + iL * 40, pL.kArrE.data(), pL.kNormArrE.data(), 40, vL ) );
	egc_DispCueArrThrWgtRelator wL;
	wL.nodeWeightArrE.size( 2 );
	wL.nodeWeightArrE[ 0 ] = 2.0f;
	wL.nodeWeightArrE[ 1 ] = 0.5f;
	// The divisor is the number of nodes, 3, and not the sum of weights, 3.5, so weights above 1
	// can lift the result beyond 1.
	EXPECT_FLOAT_EQ( wL.sim( aL, bL ), ( 2 * sL[ 0 ] + 0.5f * sL[ 1 ] + sL[ 2 ] ) / 3 );
	// Set just above the weighted value of the second node. That node then adds 0 but still counts
	// in the divisor of 3.
	wL.thresholdE = 0.5f * sL[ 1 ] + 1e-4f;
	float expectL = ( ( 2 * sL[ 0 ] >= wL.thresholdE ? 2 * sL[ 0 ] : 0.0f ) + ( sL[ 2 ] >= wL.thresholdE ? sL[ 2 ] : 0.0f ) ) / 3;
	EXPECT_FLOAT_EQ( wL.sim( aL, bL ), expectL );
	EXPECT_NE( errorOf( [ & ] { wL.sim( absL, aL ); } ).find( "is incompatible with relator" ), std::string::npos );

	// stream forms
	wL.thresholdE = 0.25f;
	egc_DispCueArrThrWgtRelator readL = fromData< egc_DispCueArrThrWgtRelator >( toText( wL ) );
	EXPECT_EQ( readL.thresholdE, wL.thresholdE );
	ASSERT_EQ( readL.nodeWeightArrE.size(), 2 );
	EXPECT_EQ( readL.nodeWeightArrE[ 1 ], 0.5f );
	EXPECT_EQ( fromData< egc_DispCueArrThrRelator >( toText( rL ) ).thresholdE, 0.0f );
}

// Checks the integer relator against itself, against the float relator and through exported words,
// then its refusals and its stream versions.
TEST_F( GaborTemplateTest, CompactRelatorComparesInFixedPoint )
{
	egc_GaborParam pL = bank();
	egc_APhHomCueArr aL = jets( pL, 4, 7 );
	egc_APhCompactCueArr cL, sL, dL;
	cL = aL;
	sL = shifted( aL, 0.7, 0.4 );
	dL = jets( pL, 4, 8 );
	egc_APhCompactCueArrRelator rL;
	// (the Q22 products truncate: about 0.5 % below 1 for jets of 40 values)
	EXPECT_NEAR( rL.sim( cL, cL ), 1.0f, 0.01 );
	EXPECT_GT( rL.sim( cL, sL ), 0.97f );
	// the magnitude correlation ignores phases altogether
	rL.useDispSimE = false;
	EXPECT_NEAR( rL.sim( cL, cL ), 1.0f, 2e-3 );
	// Exact equality holds because shifted() alters phases alone, so both templates have the same
	// quantised magnitudes.
	EXPECT_EQ( rL.sim( cL, sL ), rL.sim( cL, cL ) );
	rL.useDispSimE = true;
	// No similarity reaches 1.1, so the threshold removes each node.
	rL.thresholdE = 1.1f;
	EXPECT_EQ( rL.sim( cL, cL ), 0.0f );
	rL.thresholdE = 0.0f;

	// against the float displacement relator on the same jets: within the quantisation error
	egc_DispCueArrThrRelator floatL;
	egc_APhHomCueArr bL = jets( pL, 4, 8 );
	egc_APhHomCueArr shL = shifted( aL, 0.7, 0.4 );
	EXPECT_NEAR( rL.sim( cL, dL ), floatL.sim( aL, bL ), 0.02 );
	EXPECT_NEAR( rL.sim( cL, sL ), floatL.sim( aL, shL ), 0.02 );

	// templates that do not describe the same nodes and bank
	struct Mismatch
	{
		const char* nameE;
		egc_APhCompactCueArr arrE;
	};
	// Each entry departs from cL, 4 jets of 5 x 8 with maximum pi / 2 and factor 1 / sqrt( 2 ), in
	// the one property it is named after.
	std::vector< Mismatch > mL( 5 );
	mL[ 0 ].nameE = "node count";
	mL[ 0 ].arrE = jets( pL, 3, 7 );
	mL[ 1 ].nameE = "levels";
	mL[ 1 ].arrE = jets( bank( 4, 8 ), 4, 7 );
	mL[ 2 ].nameE = "directions";
	mL[ 2 ].arrE = jets( bank( 5, 4 ), 4, 7 );
	mL[ 3 ].nameE = "maximum";
	mL[ 3 ].arrE = jets( bank( 5, 8, 1.5 ), 4, 7 );
	mL[ 4 ].nameE = "factor";
	mL[ 4 ].arrE = jets( bank( 5, 8, piG / 2, 0.6 ), 4, 7 );
	for( const Mismatch& kL : mL )
		EXPECT_EQ( errorOf( [ & ] { rL.sim( cL, kL.arrE ); } ),
		           "ert_Error float egc_APhCompactCueArrRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\ncues don't match" )
		    << kL.nameE;

	// a packed template is close to its compact original
	egc_APhReducedCueArr redL;
	// Narrow widths make the packed values really differ from dL, so the comparison below allows
	// for a tolerance.
	redL.absBitsE = 8;
	redL.phsBitsE = 8;
	redL = dL;
	EXPECT_NEAR( rL.sim( cL, redL ), rL.sim( cL, dL ), 0.01 );

	// three templates in an exported cue array against one: the best of the three
	evc_CueArr galleryL;
	galleryL.size( 3 );
	galleryL.cue( 0, dL );
	galleryL.cue( 1, sL );
	galleryL.cue( 2, redL );
	std::vector< uint32 > gL = exported( galleryL ), oneL = exported( cL );
	// (the integer estimate is not symmetric: the shifts round towards minus infinity)
	float bestL = std::max( rL.sim( cL, dL ), std::max( rL.sim( cL, sL ), rL.sim( cL, redL ) ) );
	// Computed with the arguments swapped, since the two orders can give slightly different
	// values. Each call below is compared with the maximum for its own order.
	float bestBackL = std::max( rL.sim( dL, cL ), std::max( rL.sim( sL, cL ), rL.sim( redL, cL ) ) );
	// The shifted copy of cL has to win over the unrelated jets, which shows that the maximum is
	// not simply the first entry.
	EXPECT_EQ( bestL, rL.sim( cL, sL ) );
	EXPECT_EQ( rL.sim( oneL.data(), int32( oneL.size() ), gL.data(), int32( gL.size() ) ), bestL );
	EXPECT_EQ( rL.sim( gL.data(), int32( gL.size() ), oneL.data(), int32( oneL.size() ) ), bestBackL );
	EXPECT_EQ( rL.sim( galleryL, cL ), bestBackL );
	EXPECT_EQ( rL.sim( cL, galleryL ), bestL );
	// The last five words are missing while the array's header still states the full length, so
	// the relator has to notice before reading past the end.
	std::vector< uint32 > cutL( gL.begin(), gL.end() - 5 );
	EXPECT_NE( errorOf( [ & ] { rL.sim( oneL.data(), int32( oneL.size() ), cutL.data(), int32( cutL.size() ) ); } ).find( "Buffer too small" ), std::string::npos );
	// A bare header of 4 words with the id of a float jet array: well formed in length, but not a
	// template this relator can compare.
	std::vector< uint32 > homWordsL = { 4, 0x16009, 0, 0 };
	EXPECT_NE( errorOf( [ & ] { rL.sim( oneL.data(), int32( oneL.size() ), homWordsL.data(), 4 ); } ).find( "Cannot handle object egc_APhHomCueArr" ), std::string::npos );

	// templates without nodes compare as 0; a bank of another maximum gets its own kernel table
	egc_APhCompactCueArr noneL;
	noneL.init( 0, pL );
	EXPECT_EQ( rL.sim( noneL, noneL ), 0.0f );
	egc_APhCompactCueArr otherL, otherShiftL;
	egc_GaborParam qL = bank( 5, 8, 1.2 );
	otherL = jets( qL, 4, 9 );
	otherShiftL = shifted( jets( qL, 4, 9 ), 0.7, 0.4 );
	// rL has already worked with the bank of maximum pi / 2. A table left over from it would make
	// this result differ from that of the fresh relator.
	float afterL = rL.sim( otherL, otherShiftL );
	egc_APhCompactCueArrRelator freshL;
	EXPECT_EQ( afterL, freshL.sim( otherL, otherShiftL ) );

	// stream form 1.01; 1.00 carries no flag (it stays set), 1.02 is refused
	rL.thresholdE = 0.25f;
	// The opposite of the value a new relator has, so reading it back proves that the flag was
	// stored.
	rL.useDispSimE = false;
	egc_APhCompactCueArrRelator readL = fromData< egc_APhCompactCueArrRelator >( toText( rL ) );
	EXPECT_EQ( readL.thresholdE, 0.25f );
	EXPECT_FALSE( readL.useDispSimE );
	std::string oldL = "egc_APhCompactCueArrRelator egc_APhCompactCueArrRelator version = 1.00\nthreshold = 0.5\n";
	egc_APhCompactCueArrRelator old2L = fromData< egc_APhCompactCueArrRelator >( oldL );
	EXPECT_EQ( old2L.thresholdE, 0.5f );
	EXPECT_TRUE( old2L.useDispSimE );
	// The text differs from the accepted one in its version and is refused for that alone; 101 in
	// the message stands for 1.01.
	std::string newL = "egc_APhCompactCueArrRelator egc_APhCompactCueArrRelator version = 1.02\nthreshold = 0.5\n";
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhCompactCueArrRelator >( newL ); } ).find( "newer than version number '101'" ), std::string::npos );
}
