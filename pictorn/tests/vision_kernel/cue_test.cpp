// Float and compact cues, the fermi mapping, exported word templates and their similarity.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "egc_Fermi.h"
#include "evc_Cue.h"
#include "evc_FloatCue.h"
#include "evc_Init.h"
#include "cue_fixtures.h"
#include "python_oracle.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class CueTest : public InitAllTest
	{
	};

	/** an exported array of the given blocks */
	std::vector< uint32 > cueArrBlock( const std::vector< std::vector< uint32 > >& blocksA )
	{
		// The header is four words: byte size, class id, block count and checksum. The size can be
		// filled in only after the blocks are appended, and the checksum only after the size,
		// since it covers it.
		std::vector< uint32 > wL = { 0, evc_CueArr_ID, uint32( blocksA.size() ), 0 };
		for( const auto& bL : blocksA ) wL.insert( wL.end(), bL.begin(), bL.end() );
		wL[ 0 ] = uint32( 4 * wL.size() );
		reseal( wL, 3 );
		return wL;
	}
}

TEST_F( CueTest, FermiMatchesTheLogisticAtItsKnotsAndIsLinearBetween )
{
	auto rowsL = pythonRows( "fermi_knots.py", "" );
	ASSERT_EQ( rowsL.size(), 41u );
	// Neighbouring knots are 0.5 apart, so xL + 0.25 is a segment's middle, where a linear piece
	// must give the mean of its two end values. The loop stops one row early because each segment
	// needs its right neighbour.
	for( size_t kL = 0; kL + 1 < rowsL.size(); kL++ )
	{
		float xL = float( rowsL[ kL ][ 0 ] );
		EXPECT_EQ( fermi( xL ), float( rowsL[ kL ][ 1 ] ) ) << "x = " << xL;
		float midL = 0.5f * ( float( rowsL[ kL ][ 1 ] ) + float( rowsL[ kL + 1 ][ 1 ] ) );
		EXPECT_NEAR( fermi( xL + 0.25f ), midL, 2e-7 ) << "x = " << xL + 0.25f;
		// continuous at the knots from the left
		if( kL > 0 )
		{
			// The first knot is left out because the function jumps there: the logistic at -10 is
			// about 4.5e-5, while anything below -10 gives the constant 1e-5, a gap wider than the
			// 2e-5 tolerance.
			EXPECT_NEAR( fermi( xL - 1e-5f ), float( rowsL[ kL ][ 1 ] ), 2e-5 );
		}
	}
	EXPECT_EQ( fermi( -10.0001f ), 0.00001f );
	EXPECT_EQ( fermi( -1e30f ), 0.00001f );
	// The upper constant already holds at 10 itself, whereas the lower one starts only below -10.
	EXPECT_EQ( fermi( 10.0f ), 0.99999f );
	EXPECT_EQ( fermi( 1e30f ), 0.99999f );
	// NaN must land on the lower constant, so a broken correlation reads as no similarity and does
	// not spread.
	EXPECT_EQ( fermi( std::nanf( "" ) ), 0.00001f );
}

TEST_F( CueTest, FloatCuesCompareOverTheShorterLengthWithTheLongerPartialNorm )
{
	evc_FloatCue aL = floatCue( { 0.5f, 0.5f, 0.5f, 0.5f } );
	aL.fermiCenterE = 0.2f;
	aL.fermiFactorE = 10.0f;
	evc_FloatCue bL = floatCue( { 0.5f, 0.5f, 0.5f, 0.5f } );
	bL.fermiCenterE = 0.4f;
	bL.fermiFactorE = 2.0f;
	// Both vectors have length 1 and a dot product of 1. The two centers are averaged to 0.3 and
	// the two factors to 6, giving fermi( 4.2 ); using one side's parameters alone would give
	// another value, such as ( 1 - 0.2 ) * 10 = 8.
	EXPECT_FLOAT_EQ( aL.sim( bL ), fermi( ( 1.0f - 0.3f ) * 6.0f ) );

	// Only the longer cue's norm over the shared components divides the product, sqrt( 25 ) = 5;
	// the shorter cue's own norm, sqrt( 5 ), is not used. With the default center 0 and factor 20
	// the argument is 2.2 * 20 = 44, which lies in the flat upper range.
	evc_FloatCue shortL = floatCue( { 1.0f, 2.0f, 0.0f, 0.0f } );
	evc_FloatCue longL = floatCue( { 3.0f, 4.0f, 0.0f, 0.0f, 7.0f, 9.0f } );
	// p = 11, q = 25 (the 6-long vector over the first 4 components)
	EXPECT_FLOAT_EQ( shortL.sim( longL ), fermi( 11.0f / 5.0f * 20.0f ) );
	EXPECT_FLOAT_EQ( longL.sim( shortL ), shortL.sim( longL ) );
	// A zero norm over the shared components yields exactly 0 with no division, and without the
	// mapping, as fermi( 0 ) would be 0.5.
	evc_FloatCue zeroHeadL = floatCue( { 0.0f, 0.0f, 0.0f, 0.0f, 7.0f, 9.0f } );
	EXPECT_EQ( shortL.sim( zeroHeadL ), 0.0f );

	ets_FloatVec vL;
	shortL.vec( longL, vL );
	ASSERT_EQ( vL.size(), 4 );
	// vec gives the products component by component over the shorter length, here 2 * 4 = 8.
	EXPECT_EQ( vL[ 1 ], 8.0f );

	evc_FloatCue otherFormatL = floatCue( { 0.5f, 0.5f, 0.5f, 0.5f }, 3 );
	EXPECT_EQ( errorOf( [ & ] { aL.sim( otherFormatL ); } ),
	           "ert_Error float evc_FloatCue::sim( const evc_Cue& cueA ) const:\nCues have incompatible formats" );
	EXPECT_EQ( errorOf( [ & ] { aL.vec( otherFormatL, vL ); } ),
	           "ert_Error void evc_FloatCue::vec( const evc_Cue& cueA, ets_FloatVec& vecA ) const:\nCues have incompatible formats" );
	evc_CompactCue compactL;
	EXPECT_EQ( errorOf( [ & ] { aL.sim( compactL ); } ),
	           "ert_Error float evc_FloatCue::sim( const evc_Cue& cueA ) const:\ncannot compare with evc_CompactCue" );
}

TEST_F( CueTest, QuantisingScalesByTheLargestMagnitudeAndPacksTwosComplement )
{
	evc_CompactCue cL;
	cL.create( floatCue( { 0.5f, -1.0f, 0.25f }, 9 ), 4 );
	EXPECT_EQ( cL.sizeE, 3 );
	EXPECT_EQ( cL.bitsE, 4 );
	EXPECT_EQ( cL.formatId(), 9 );
	// Despite its name the field is not the reciprocal of the vector's length but of the total
	// scale to sixteen bits: 7 / 1.0 for the four-bit code, times 2^( 16 - 4 ) = 4096.
	EXPECT_FLOAT_EQ( cL.invNormE, 1.0f / ( 7.0f * 4096.0f ) );
	// Four bits allow magnitudes up to 7, so the scale is 7 / 1.0. 0.5 becomes 3.5, which rounds
	// to the even 4; -1 becomes -7, and 0.25 becomes 1.75 and then 2.
	EXPECT_EQ( cL.value( 0 ), 4 );
	EXPECT_EQ( cL.value( 1 ), -7 );
	EXPECT_EQ( cL.value( 2 ), 2 );
	ASSERT_EQ( cL.dataE.size(), 1 );
	// The first value sits in the lowest bits, and -7 is stored as 16 - 7 = 9. Three values of
	// four bits fill 12 bits, so one 16-bit word is enough.
	EXPECT_EQ( uint16( cL.dataE[ 0 ] ), 0x294u );   // 4 | 9 << 4 | 2 << 8

	// values that straddle word boundaries come back for every width
	std::vector< float > vL = seeded( 37, 5 );
	// At width 3, for example, value 5 occupies bits 15 to 17 and so spans two 16-bit words. Width
	// 2 leaves only the codes -1, 0 and 1.
	for( int32 bitsL : { 2, 3, 5, 7, 11, 13, 16 } )
	{
		evc_CompactCue qL;
		qL.create( floatCue( vL ), bitsL );
		float mL = 0;
		for( float xL : vL ) mL = std::max( mL, std::fabs( xL ) );
		float scaleL = float( ( 1 << ( bitsL - 1 ) ) - 1 ) / mL;
		for( int32 iL = 0; iL < 37; iL++ ) EXPECT_EQ( qL.value( iL ), int32( lrintf( vL[ size_t( iL ) ] * scaleL ) ) ) << bitsL;
	}

	evc_CompactCue zeroL;
	zeroL.create( floatCue( { 0.0f, 0.0f, 0.0f } ), 8 );
	// An all-zero vector has no largest magnitude to divide by, so the factor is set to 0 and its
	// correlations come out as 0.
	EXPECT_EQ( zeroL.invNormE, 0.0f );
	EXPECT_EQ( zeroL.value( 2 ), 0 );

	// The limit keeps the sum inside the int32 that rawCorrl returns: a product of two 16-bit
	// codes over 4096 is at most 262128, and 4096 of those stay below 2^30.
	EXPECT_EQ( errorOf( [ & ] { cL.create( floatCue( std::vector< float >( 4097, 0.1f ) ), 8 ); } ),
	           "ert_Error void evc_CompactCue::create( const evc_FloatCue& cueA, int32 bitsA )\ncueA is too large (possibile overflow in similarity function)" );
	EXPECT_EQ( errorOf( [ & ] { cL.create( floatCue( std::vector< float >( 4096, 0.1f ) ), 8 ); } ), "" );
	for( int32 bitsL : { 1, 17 } )
		EXPECT_EQ( errorOf( [ & ] { cL.create( floatCue( { 1.0f } ), bitsL ); } ),
		           "ert_Error void evc_CompactCue::create( const evc_FloatCue& cueA, int32 bitsA )\nbitsA > 16 or bitsA < 2 not supported" );
	EXPECT_EQ( cL.sizeE, 4096 );   // a refused create leaves the cue as it was

	evc_CompactCue sizedL;
	sizedL.sizeE = 100;
	sizedL.bitsE = 4;
	// The size follows from sizeE and bitsE alone, even with no data held: 400 bits need 13 words
	// of 32 bits, and the header takes 10.
	EXPECT_EQ( sizedL.exportSize(), 23 );
}

TEST_F( CueTest, IntegerCorrelationMatchesTheValuesScaledToSixteenBits )
{
	std::vector< float > aL = seeded( 50, 1 );
	std::vector< float > bL = seeded( 50, 2 );
	for( int32 bits1L : { 4, 6, 8, 16, 5 } )
		for( int32 bits2L : { 4, 8, 16, 3 } )
		{
			evc_CompactCue c1L, c2L;
			c1L.create( floatCue( aL ), bits1L );
			c2L.create( floatCue( bL ), bits2L );
			int64 expectL = 0;
			for( int32 iL = 0; iL < 50; iL++ )
			{
				// Codes of any width are first raised to sixteen bits, so a four-bit 7 counts as 7
				// * 4096 = 28672 and cues of different widths can be compared.
				int64 pL = int64( c1L.value( iL ) * ( 1 << ( 16 - bits1L ) ) ) * ( c2L.value( iL ) * ( 1 << ( 16 - bits2L ) ) );
				// Every product is rounded on its own before it is added, with halves going up:
				// 2048 gives 1, and -6144, which is -1.5 * 4096, gives -1. Rounding the finished
				// sum, or truncating towards zero, would give other totals.
				expectL += int64( std::floor( ( double( pL ) + 2048.0 ) / 4096.0 ) );
			}
			EXPECT_EQ( evc_CompactCue::rawCorrl( reinterpret_cast< const uint16* >( c1L.dataE.data() ), 50, uint32( bits1L ),
			                                     reinterpret_cast< const uint16* >( c2L.dataE.data() ), 50, uint32( bits2L ) ),
			           expectL ) << bits1L << " " << bits2L;
		}
	// 16-bit codes of normalised vectors give back the float correlation
	evc_FloatCue fL = floatCue( aL );
	fL.vecE.normalize();
	evc_FloatCue gL = floatCue( bL );
	gL.vecE.normalize();
	double dotL = 0;
	for( int32 iL = 0; iL < 50; iL++ ) dotL += double( fL.vecE[ iL ] ) * gL.vecE[ iL ];
	evc_CompactCue q1L, q2L;
	q1L.create( fL, 16 );
	q2L.create( gL, 16 );
	// rawSim takes both scales out again through invNormE, so only the quantisation error remains
	// for the tolerance to cover.
	EXPECT_NEAR( q1L.rawSim( q2L ), dotL, 1e-3 );
	EXPECT_FLOAT_EQ( q1L.sim( q2L ), fermi( float( q1L.rawSim( q2L ) ) * 20.0f ) );

	evc_CompactCue shortL;
	// Unlike float cues, compact cues are not compared over the shorter length; 50 values against
	// 1 is an error.
	shortL.create( floatCue( { 1.0f } ), 16 );
	EXPECT_EQ( errorOf( [ & ] { q1L.sim( shortL ); } ),
	           "ert_Error int32 evc_CompactCue::rawCorrl( const uint16* data1A, uint32 size1A, uint32 bits1A, const uint16* data2A, uint32 size2A, uint32 bits2A ):\n"
	           "Comparing cues of different sizes is currently not supported\n" );
	evc_FloatCue notCompactL;
	EXPECT_EQ( errorOf( [ & ] { q1L.sim( notCompactL ); } ),
	           "ert_Error float evc_CompactCue::sim( const evc_Cue& cueA ) const:\ncannot compare with evc_FloatCue\n"
	           "The templates were probably generated by incompatible converter modules" );
}

TEST_F( CueTest, CompactTemplatesExportImportAndCompareAsWords )
{
	evc_FloatCue fL = floatCue( seeded( 100, 3 ), 7 );
	fL.fermiCenterE = 0.25f;
	fL.fermiFactorE = -3.5f;
	evc_CompactCue cL;
	cL.create( fL, 4 );
	std::vector< uint32 > wL = exported( cL );
	// A header of 10 words is followed by 100 * 4 bits, which round up to 13 words.
	ASSERT_EQ( wL.size(), 23u );
	EXPECT_EQ( wL[ 0 ], 92u );
	EXPECT_EQ( wL[ 1 ], 0x15010u );
	EXPECT_EQ( wL[ 2 ], 0u );
	EXPECT_EQ( wL[ 3 ], 7u );
	// Center and factor are exported as fixed-point numbers with 16 fractional bits: 0.25 * 65536
	// = 16384 and -3.5 * 65536 = -229376. The latter has to be read as signed.
	EXPECT_EQ( wL[ 4 ], 16384u );
	EXPECT_EQ( int32( wL[ 5 ] ), -229376 );
	EXPECT_EQ( wL[ 7 ], 100u );
	EXPECT_EQ( wL[ 8 ], 4u );
	EXPECT_TRUE( evc_checkSum( wL.data() ) );

	evc_CompactCue backL;
	// importArr returns the number of words it consumed, which equals the template's export size.
	EXPECT_EQ( backL.importArr( wL.data(), int32( wL.size() ) ), 23 );
	EXPECT_EQ( backL.exportSize(), 23 );
	EXPECT_EQ( backL.formatId(), 7 );
	EXPECT_EQ( backL.fermiFactorE, -3.5f );
	for( int32 iL = 0; iL < 100; iL++ ) EXPECT_EQ( backL.value( iL ), cL.value( iL ) );
	// Exporting an imported cue must reproduce every word, including the scale and checksum words
	// that are not checked singly above.
	EXPECT_EQ( exported( backL ), wL );

	// the word form agrees with the object form
	evc_CompactCue otherL;
	otherL.create( floatCue( seeded( 100, 4 ), 7 ), 8 );
	std::vector< uint32 > w2L = exported( otherL );
	EXPECT_NEAR( evc_sim( wL.data(), w2L.data() ), backL.sim( otherL ), 1e-5 );
	EXPECT_NEAR( evc_sim( wL.data(), int32( wL.size() ), wL.data(), int32( wL.size() ) ), backL.sim( backL ), 1e-5 );

	// soft mapping of a correlation of 1, and the clamp
	EXPECT_FLOAT_EQ( evc_CompactCue::mapSim( 1.0f, 0.0f, 20.0f, evc_SM_SOFT_FERMI_SIM ), 0.1f + 0.9f * 0.99999f );
	// The raw mapping ignores center and factor and clamps to 0 to 1; through the fermi mapping
	// the first result would stop at 0.99999.
	EXPECT_EQ( evc_CompactCue::mapSim( 1.5f, 0.0f, 20.0f, evc_SM_RAW_SIM ), 1.0f );
	EXPECT_EQ( evc_CompactCue::mapSim( -1.5f, 0.0f, 20.0f, evc_SM_RAW_SIM ), 0.0f );
	// An unknown mapping value quietly gives 0, while an unknown name passed to evc_simMapType
	// raises an error.
	EXPECT_EQ( evc_CompactCue::mapSim( 0.3f, 0.0f, 20.0f, evc_SimMapType( 7 ) ), 0.0f );
	EXPECT_STREQ( evc_name( evc_SM_SOFT_FERMI_SIM ), "evc_SM_SOFT_FERMI_SIM" );
	EXPECT_EQ( evc_simMapType( "evc_SM_RAW_SIM" ), evc_SM_RAW_SIM );
	EXPECT_EQ( errorOf( [] { evc_simMapType( "soft" ); } ),
	           "ert_Error evc_SimMapType evc_simMapType( const char* nameA ): could not parse 'soft'" );
}

TEST_F( CueTest, FaultyCompactTemplatesAreRefusedInOrder )
{
	evc_CompactCue cL;
	cL.create( floatCue( seeded( 20, 6 ), 2 ), 6 );
	const std::vector< uint32 > goodL = exported( cL );
	const std::string sigL = "ert_Error int32 evc_CompactCue::importArr( const uint32* arrA, int32 arrSizeA ):\n";

	// Each case overwrites one word of a valid template. Resealing afterwards lets the fault get
	// past the checksum and reach the check it is meant for; sizeLessE instead understates the
	// buffer length by that many words.
	struct Case
	{
		const char* nameE;
		size_t wordE;
		uint32 valueE;
		bool resealE;
		int32 sizeLessE;
		const char* errorE;
	};
	// Word 1 is the class id, 2 the export format, 7 the number of values, 8 the bits per value
	// and 9 the checksum. A count of 4000 at six bits would need 750 data words where the template
	// has 4, and 0xFFFFFFF0 reads as -16.
	const Case casesL[] =
	{
		{ "short buffer", 0, goodL[ 0 ], true, 1, "Corrupt data" },
		{ "bad checksum", 4, goodL[ 4 ] + 1, false, 0, "Checksum error" },
		{ "other class", 1, evc_FloatCue_ID, true, 0, "Format Error (Different object associated)" },
		{ "export format 1", 2, 1, true, 0, "Format Error (Unsupported export format number)" },
		{ "bits 17", 8, 17, true, 0, "Corrupt data" },
		{ "bits 1", 8, 1, true, 0, "Corrupt data" },
		{ "size beyond the data", 7, 4000, true, 0, "Corrupt data" },
		{ "negative size", 7, 0xFFFFFFF0u, true, 0, "Corrupt data" },
	};
	for( const Case& kL : casesL )
	{
		std::vector< uint32 > wL = goodL;
		wL[ kL.wordE ] = kL.valueE;
		if( kL.resealE ) reseal( wL, 9 );
		evc_CompactCue targetL;
		targetL.create( floatCue( { 1.0f, 2.0f } ), 8 );
		EXPECT_EQ( errorOf( [ & ] { targetL.importArr( wL.data(), int32( wL.size() ) - kL.sizeLessE ); } ), sigL + kL.errorE ) << kL.nameE;
		EXPECT_EQ( targetL.sizeE, 2 ) << kL.nameE;   // a failed import changes nothing
		// Faults in the count or the width must also be caught when the words are compared
		// directly without an import, and evc_sim reports them with a message of its own.
		if( kL.wordE == 7 || kL.wordE == 8 )
		{
			std::vector< uint32 > otherL = goodL;
			EXPECT_EQ( errorOf( [ & ] { evc_sim( wL.data(), otherL.data() ); } ),
			           "ert_Error float evc_CompactCue::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ):\nCorrupt cue data" )
				<< kL.nameE;
		}
	}
	// Both templates are well formed here and differ only in the format id, 2 against 5, so
	// nothing but the comparability check can refuse them.
	std::vector< uint32 > otherFormatL = goodL;
	otherFormatL[ 3 ] = 5;
	reseal( otherFormatL, 9 );
	EXPECT_EQ( errorOf( [ & ] { evc_sim( goodL.data(), otherFormatL.data() ); } ),
	           "ert_Error float evc_CompactCue::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ):\nCues are not comparable" );
	std::vector< uint32 > smallL( 5 );
	EXPECT_EQ( errorOf( [ & ] { cL.exportArr( smallL.data(), 5 ); } ),
	           "ert_Error int32 evc_CompactCue::exportArr( uint32* arrA, int32 arrSizeA ) const:\nbuffer too small" );
}

TEST_F( CueTest, ArraysOfTemplatesGiveTheBestNestedSimilarity )
{
	const std::string sigL = "ert_Error float evc_sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ):\n";
	std::vector< uint32 > emptyL = cueArrBlock( {} );
	// The checksum makes the words add up to 0xFFFFFFFF: 16 + 0x15007 is 0x15017, whose complement
	// is 0xFFFEAFE8.
	EXPECT_EQ( emptyL, ( std::vector< uint32 >{ 16, 0x15007, 0, 0xFFFEAFE8u } ) );
	EXPECT_TRUE( evc_checkSum( emptyL.data() ) );
	EXPECT_FALSE( evc_checkSum( nullptr ) );

	std::vector< float > probeL = seeded( 30, 10 );
	evc_CompactCue probeC;
	probeC.create( floatCue( probeL ), 8 );
	std::vector< uint32 > probeW = exported( probeC );
	// An empty array is valid and matches nothing, so the result is 0 and not an error.
	EXPECT_EQ( evc_sim( probeW.data(), emptyL.data() ), 0.0f );

	// three members, the second close to the probe
	std::vector< std::vector< uint32 > > membersL;
	std::vector< float > simsL;
	for( int kL = 0; kL < 3; kL++ )
	{
		std::vector< float > vL = kL == 1 ? probeL : seeded( 30, unsigned( 20 + kL ) );
		if( kL == 1 ) vL[ 0 ] += 0.3f;
		evc_CompactCue mL;
		// The last member uses four bits against the probe's eight, so the search also has to
		// handle mixed widths within one array.
		mL.create( floatCue( vL ), kL == 2 ? 4 : 8 );
		membersL.push_back( exported( mL ) );
		simsL.push_back( probeC.sim( mL ) );
	}
	std::vector< uint32 > arrL = cueArrBlock( membersL );
	EXPECT_TRUE( evc_checkSum( arrL.data() ) );
	float bestL = std::max( simsL[ 0 ], std::max( simsL[ 1 ], simsL[ 2 ] ) );
	EXPECT_NEAR( evc_sim( probeW.data(), arrL.data() ), bestL, 1e-5 );
	EXPECT_NEAR( evc_sim( arrL.data(), probeW.data() ), bestL, 1e-5 );
	// The members now lie at two depths, and the first appears twice; the best value must be the
	// same as for the flat array.
	std::vector< uint32 > nestedL = cueArrBlock( { cueArrBlock( { membersL[ 0 ] } ), arrL } );
	EXPECT_NEAR( evc_sim( nestedL.data(), probeW.data() ), bestL, 1e-5 );

	// faulty nesting: a nested size of 0, one larger than the rest, a count beyond the blocks
	std::vector< uint32 > zeroL = cueArrBlock( { membersL[ 0 ] } );
	// Word 4 is the byte size of the first nested block, directly after the four-word header. A
	// size of 0 would not advance a walk over the blocks, and 4 bytes more would carry it one word
	// past the end.
	zeroL[ 4 ] = 0;
	std::vector< uint32 > overL = cueArrBlock( { membersL[ 0 ] } );
	overL[ 4 ] += 4;
	std::vector< uint32 > countL = cueArrBlock( { membersL[ 0 ] } );
	countL[ 2 ] = 0xFFFFFFFFu;
	for( const auto* wL : { &zeroL, &overL, &countL } )
	{
		// The overload with explicit sizes is used so that the true vector length bounds the
		// search, whichever side holds the faulty array.
		EXPECT_EQ( errorOf( [ & ] { evc_sim( probeW.data(), int32( probeW.size() ), wL->data(), int32( wL->size() ) ); } ),
		           sigL + "Corrupt data" );
		EXPECT_EQ( errorOf( [ & ] { evc_sim( wL->data(), int32( wL->size() ), probeW.data(), int32( probeW.size() ) ); } ),
		           sigL + "Corrupt data" );
	}

	EXPECT_EQ( errorOf( [ & ] { evc_sim( probeW.data(), 1, probeW.data(), int32( probeW.size() ) ); } ), sigL + "Corrupt data" );
	std::vector< uint32 > floatBlockL = { 16, evc_FloatCue_ID, 0, 0 };
	reseal( floatBlockL, 3 );
	const std::string unsupportedL = sigL + "Cannot compare cues (unsupported format)\nPlease check if you loaded the correct relator module for this cue type\n";
	EXPECT_EQ( errorOf( [ & ] { evc_sim( probeW.data(), floatBlockL.data() ); } ), unsupportedL );
	EXPECT_EQ( errorOf( [ & ] { evc_sim( floatBlockL.data(), probeW.data() ); } ), unsupportedL );

	// Both buffers are sealed in the same way, so length alone decides: 65536 words are refused
	// and 65535 accepted. Word 0 has to be rewritten before resealing because it states the byte
	// size.
	std::vector< uint32 > bigL( 65536, 0 );
	bigL[ 0 ] = 4 * 65536;
	reseal( bigL, 1 );
	EXPECT_FALSE( evc_checkSum( bigL.data() ) );
	bigL.pop_back();
	bigL[ 0 ] = 4 * 65535;
	reseal( bigL, 1 );
	EXPECT_TRUE( evc_checkSum( bigL.data() ) );
}

TEST_F( CueTest, CuesStreamAndAreCreatedByClassId )
{
	evc_FloatCue fL = floatCue( { 0.5f, -2.0f }, 4 );
	fL.fermiCenterE = 0.125f;
	evc_CompactCue cL;
	cL.create( fL, 6 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		evc_FloatCue f2L = fromData< evc_FloatCue >( toText( fL, typeL ), typeL );
		EXPECT_EQ( f2L.formatIdE, 4 );
		EXPECT_EQ( f2L.fermiCenterE, 0.125f );
		EXPECT_EQ( f2L.vecE[ 1 ], -2.0f );
		evc_CompactCue c2L = fromData< evc_CompactCue >( toText( cL, typeL ), typeL );
		// Comparing the exported words covers the codes, the scale, the format id and the fermi
		// parameters at once.
		EXPECT_EQ( exported( c2L ), exported( cL ) );
	}
	std::string textL = toText( cL );
	EXPECT_NE( textL.find( "bits =     6\n" ), std::string::npos ) << textL;

	// a stream whose size does not fit its data is refused
	evc_CompactCue badL = cL;
	// 1000 values of six bits would need 375 words of 16 bits, but the cue holds data for only two
	// values.
	badL.sizeE = 1000;
	EXPECT_NE( errorOf( [ & ] { fromData< evc_CompactCue >( toText( badL ) ); } ).find( "do not fit the data" ), std::string::npos );

	ebs_ObjectPtr pL( ert_handOver( evc_create( evc_CompactCue_ID ) ) );
	EXPECT_STREQ( pL->classId().nameE, "evc_CompactCue" );
	ebs_ObjectPtr qL( ert_handOver( evc_create( evc_FloatCue_ID ) ) );
	EXPECT_TRUE( qL->isKindOf( evc_cid( evc_Cue_ID ) ) );
	// The two failures differ: 0x15001 is a registered class that cannot be created, whereas
	// 0x1501D, 86045 in decimal, is not registered at all.
	EXPECT_EQ( errorOf( [] { evc_create( 0x15001 ); } ),
	           "ert_Error ebs_Object* evc_create( uint32 classIdA ): creation of class 'evc_Cue' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { evc_create( 0x1501D ); } ),
	           "ert_Error ebs_Object* evc_create( uint32 classIdA ): cannot create class of type number '86045' class is not registred" );
	// The cast to the base class selects the generic assignment, which checks the class at run
	// time and refuses a float cue.
	EXPECT_EQ( errorOf( [ & ] { cL = static_cast< const ebs_Object& >( fL ); } ),
	           "ert_Error ebs_Object& evc_CompactCue::operator=( const ebs_Object& objectA ) : cannot convert class 'evc_FloatCue&' into 'evc_CompactCue&'" );
}
